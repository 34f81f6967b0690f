/*
 * Converts integers and strings to and from their file form, with all multi-byte values built by
 * shifts so that the host's byte order does not matter. Writers go through putbytes or fputc,
 * readers through getbytes or fgetc. The compact form picks its width by value and reuses the
 * fixed-width functions after a marker byte.
 */
#include "runtime/fileio.h"

#include "runtime/log.h"

// The one-byte form cannot hold the two marker values, so it stops at -126.
constexpr int8_t COMPACT_INT16 = -127;  // 0x81: a 16-bit value follows
constexpr int8_t COMPACT_INT32 = -128;  // 0x80: a 32-bit value follows

// Writes n bytes as one item: 1 when they were all written, else 0.
static int putbytes(const uint8_t *bytes, int n, FILE *f) {
  return static_cast<int>(fwrite(bytes, static_cast<size_t>(n), 1, f));
}

// True when all n bytes could be read.
static bool getbytes(FILE *f, uint8_t *bytes, int n) {
  return fread(bytes, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

int put_int32(int32_t value, FILE *f) {
  const uint32_t u = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                            static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  return putbytes(bytes, 4, f);
}

int put_int16(int16_t value, FILE *f) {
  const uint16_t u = static_cast<uint16_t>(value);
  const uint8_t bytes[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
  return putbytes(bytes, 2, f);
}

// Examples in hex: 100 is stored as 64, 300 as 81 2C 01, and 70000 as 80 70 11 01 00. The value
// -127 takes the 16-bit form because its single byte would read as a marker.
int put_compactint(int32_t value, FILE *f) {
  if (value >= -126 && value <= 127) {
    const uint8_t byte = static_cast<uint8_t>(value);
    return putbytes(&byte, 1, f);
  }
  if (value >= INT16_MIN && value <= INT16_MAX) {
    const uint8_t marker = static_cast<uint8_t>(COMPACT_INT16);
    putbytes(&marker, 1, f);
    return put_int16(static_cast<int16_t>(value), f);
  }
  const uint8_t marker = static_cast<uint8_t>(COMPACT_INT32);
  putbytes(&marker, 1, f);
  return put_int32(value, f);
}

// No character of the text is 0, so no masked byte can equal the mask that ends the string.
int put_string(const char *text, FILE *f) {
  for (int i = 0; text[i] != 0; i++) {
    fputc(static_cast<uint8_t>(text[i]) ^ STRINGMASK, f);
    // 9999 characters pass; the 10,000th is fatal, after its byte was handed to the stream.
    if (i + 1 > PUTSTRING_MAX) fatalexit("put_string: string too long");
  }
  if (fputc(STRINGMASK, f) == EOF) fatalexit("Can't write to file! Disc full???");
  return 1;
}

int get_int32(FILE *f, int32_t *value) {
  uint8_t b[4];
  *value = 0;
  if (!getbytes(f, b, 4)) return -1;
  *value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  return 0;
}

int get_uint16(FILE *f, uint16_t *value) {
  uint8_t b[2];
  *value = 0;
  if (!getbytes(f, b, 2)) return -1;
  *value = static_cast<uint16_t>(b[0] | b[1] << 8);
  return 0;
}

// A failed read still sets u to 0, so the value is defined either way.
int get_int16(FILE *f, int16_t *value) {
  uint16_t u;
  const int result = get_uint16(f, &u);
  *value = static_cast<int16_t>(u);
  return result;
}

int get_compactint(FILE *f, int32_t *value) {
  uint8_t b;
  *value = 0;
  if (!getbytes(f, &b, 1)) return -1;
  const int8_t first = static_cast<int8_t>(b);
  if (first == COMPACT_INT32) return get_int32(f, value);
  if (first == COMPACT_INT16) {
    int16_t v16;
    const int result = get_int16(f, &v16);
    *value = v16;
    return result;
  }
  *value = first;
  return 0;
}

// Characters beyond the buffer are read and dropped, leaving the file just after the terminator
// for the next field. If the file ends early, the buffer still holds what was read, terminated.
int get_string(FILE *f, char *buffer, int size) {
  int len = 0;
  int result = -1;
  for (int c = fgetc(f); c != EOF; c = fgetc(f)) {
    if (c == STRINGMASK) {
      result = 0;
      break;
    }
    if (len < size - 1) buffer[len++] = static_cast<char>(c ^ STRINGMASK);
  }
  if (size > 0) buffer[len] = 0;
  return result;
}
