#include "runtime/textutil.h"
// PLACEHOLDER: being written.
float atantab[ATANTABSIZE];
int16_t isqrttab[ISQRTTABSIZE];
void initlookuptables() {}
void deletechar(char *, int, int) {}
void insertstring(char *, int, const char *, int) {}
void replaceword(char *, int, const char *, const char *) {}
int splitstring(const char *, const char *, char *, int, char *, int) { return 0; }
void fixfilename(char *, int) {}
void fixgrammar(char *, int) {}
float fastatan2(float, float, float, float) { return 0; }
int32_t isqrt(int32_t) { return 0; }
