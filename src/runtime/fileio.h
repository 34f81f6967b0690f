// Field writers and readers shared by the program's binary files: little-endian
// integers, compact integers and masked strings.
#pragma once
#include <cstdint>
#include <cstdio>

// Every byte of a masked string is XORed with this; the terminator is the mask.
constexpr uint8_t STRINGMASK = 0x5a;
constexpr int PUTSTRING_MAX = 9999;

int put_compactint(int32_t value, FILE *f);
int put_string(const char *text, FILE *f);

// Readers. Each returns 0 on success and -1 when the file ends first; a value
// that could not be read completely is left 0.
int get_int32(FILE *f, int32_t *value);
int get_int16(FILE *f, int16_t *value);
int get_uint16(FILE *f, uint16_t *value);
int get_compactint(FILE *f, int32_t *value);
// Reads a masked string, keeping at most size - 1 characters; -1 when the
// file ends before the terminator.
int get_string(FILE *f, char *buffer, int size);

// Little-endian writers; each returns the number of items written (1, or 0
// when the write failed).
int put_int32(int32_t value, FILE *f);
int put_int16(int16_t value, FILE *f);
