#include "runtime/translate.h"
#include <cstring>
// PLACEHOLDER: being written.
char dumpstringspath[2500];
int translate(const char *source, char *output, int size) { strncpy(output, source, size); return 0; }
int addtranslation(const char *, const char *) { return 0; }
void cleartranslations() {}
int translationcount() { return 0; }
