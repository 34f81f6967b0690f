#include "runtime/fileio.h"
// PLACEHOLDER: being written.
int put_compactint(int32_t, FILE *) { return 0; }
int put_string(const char *, FILE *) { return 0; }
int get_int32(FILE *, int32_t *) { return -1; }
int get_int16(FILE *, int16_t *) { return -1; }
int get_uint16(FILE *, uint16_t *) { return -1; }
int get_compactint(FILE *, int32_t *) { return -1; }
int get_string(FILE *, char *, int) { return -1; }
int put_int32(int32_t, FILE *) { return 0; }
int put_int16(int16_t, FILE *) { return 0; }
