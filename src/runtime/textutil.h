// In-place string operations on fixed buffers, the English clean-up pass and
// the arctangent and square-root lookup tables.
#pragma once
#include <cstdint>

constexpr int ATANTABSIZE = 200;
constexpr int ISQRTTABSIZE = 2500;
constexpr int32_t ISQRTMAX = 40000;  // isqrt never answers more

extern float atantab[ATANTABSIZE];
extern int16_t isqrttab[ISQRTTABSIZE];

void initlookuptables();  // atantab, then isqrttab
void deletechar(char *text, int fieldlength, int position);
void insertstring(char *buffer, int size, const char *text, int position);
void replaceword(char *buffer, int size, const char *from, const char *to);
int splitstring(const char *text, const char *separator, char *first, int firstsize, char *second,
                int secondsize);
void fixfilename(char *text, int length);
void fixgrammar(char *buffer, int size);
float fastatan2(float x1, float y1, float x2, float y2);
int32_t isqrt(int32_t n);
