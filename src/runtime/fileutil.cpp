#include "runtime/fileutil.h"
// PLACEHOLDER: being written.
int64_t loadedlen;
int fileexists(const char *) { return 0; }
int fileexistsf(const char *, ...) { return 0; }
int direxistsf(const char *, ...) { return 0; }
int64_t filesizef(const char *) { return 0; }
int direxistsexactf(const char *) { return 0; }
int fileexistsexactf(const char *) { return 0; }
void *myloadmalloc(const char *) { return nullptr; }
void *myloadmallocf(const char *) { return nullptr; }
void loadtextfile(const char *, char *, int) {}
int32_t freadint(FILE *) { return 0; }
uint32_t filechecksumf(const char *, ...) { return 0; }
uint32_t bufchecksum(const uint8_t *, int64_t) { return 0; }
void savefile(const char *, const void *, int64_t) {}
int savetextfile(const char *, const char *) { return 0; }
int mymkdir(const char *) { return 0; }
int expandpath(char *) { return 0; }
void setextension(char *, int, const char *) {}
int countfileswithext(const char *, const char *, const char *) { return 0; }
