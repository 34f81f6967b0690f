// Reading the content tables of gamedata/: one record per line, columns
// separated by '|', '#' starting a comment line. Every problem is reported as
// "file:line: field: problem" and counted, so that one run lists them all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "units/fx.h"

struct tablerow {
  const char *file;   // the table's file name, for messages
  int32_t line;
  std::vector<std::string> cols;
};

extern int32_t tableerrors;

// Reports a problem of one field of a row.
void rowerror(const tablerow &row, const char *field, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// Reports a problem of a whole file.
void fileerror(const char *file, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The rows of a table file, each with exactly `columns` trimmed columns; a
// row with another count is reported and left out. With `lastholdsrest` the
// last column takes the rest of the line, separators included, for tables
// whose last column holds texts that may contain '|'. False when the file
// cannot be read.
bool readtable(const std::string &dir, const char *file, int32_t columns, std::vector<tablerow> &rows,
               bool lastholdsrest = false);

// Splits a text at a separator, trimming every piece; an empty text gives none.
std::vector<std::string> splitfield(const std::string &text, char separator);

// A whole decimal number (optionally signed) within [lo, hi].
bool fieldint(const tablerow &row, const std::string &text, const char *field, int64_t lo, int64_t hi,
              int64_t &out);
// A name that fits a buffer of `size` bytes and holds no character that the
// tables or the generated code reserve.
bool fieldname(const tablerow &row, const std::string &text, const char *field, int32_t size);
// Keywords separated by blanks, each OR-ing its bits; "-" stands for none.
bool fieldbits(const tablerow &row, const std::string &text, const char *field, const namedbits *table,
               int32_t count, uint64_t &out);
// One keyword of a value table.
bool fieldkeyword(const tablerow &row, const std::string &text, const char *field, const namedvalue *table,
                  int32_t count, int32_t &out);
