/*
 * Turns '|'-separated text files into rows of trimmed strings and checks single fields of those
 * rows. readtable produces the rows, and the field functions then take a row only to name its file
 * and line in messages. Problems found in the content do not stop the run: they go to stderr
 * through one function that also raises the shared counter tableerrors. A true result from
 * readtable therefore does not mean that all rows were accepted.
 */
#include "tabletext.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t tableerrors = 0;

static void vreport(const char *where, const char *fmt, va_list ap) {
  char text[1000];
  // Longer messages are cut to 999 characters, and still count as one error.
  vsnprintf(text, sizeof text, fmt, ap);
  fprintf(stderr, "%s: %s\n", where, text);
  tableerrors++;
}

void rowerror(const tablerow &row, const char *field, const char *fmt, ...) {
  char where[600];
  snprintf(where, sizeof where, "%s:%d: %s", row.file, row.line, field);
  va_list ap;
  va_start(ap, fmt);
  vreport(where, fmt, ap);
  va_end(ap);
}

void fileerror(const char *file, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vreport(file, fmt, ap);
  va_end(ap);
}

static std::string trim(const std::string &text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r')) a++;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) b--;
  return text.substr(a, b - a);
}

std::vector<std::string> splitfield(const std::string &text, char separator) {
  std::vector<std::string> parts;
  // Without this test a blank text would give one empty piece instead of none.
  if (trim(text).empty()) return parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    // Empty pieces are kept, so columns hold their positions: "a||b" gives "a", "" and "b", and
    // "a|" gives "a" and "". Callers that split at blanks skip the empty pieces that repeated
    // blanks produce.
    parts.push_back(trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

bool readtable(const std::string &dir, const char *file, int32_t columns, std::vector<tablerow> &rows,
               bool lastholdsrest) {
  std::string path = dir + "/" + file;
  FILE *f = fopen(path.c_str(), "r");
  if (!f) {
    fileerror(file, "cannot read '%s': %s", path.c_str(), strerror(errno));
    return false;
  }
  char buffer[8192];
  int32_t line = 0;
  while (fgets(buffer, sizeof buffer, f)) {
    line++;
    std::string text = buffer;
    // A missing newline is accepted at the end of the file, for an unterminated last line.
    // Elsewhere it means that the line did not fit the buffer.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    else if (!feof(f)) {
      tablerow row{file, line, {}};
      rowerror(row, "line", "longer than %d characters", static_cast<int>(sizeof buffer) - 2);
      // Reads away the rest of the long line, so that its tail is not taken for a new row and
      // later line numbers stay right.
      while (fgets(buffer, sizeof buffer, f) && buffer[strlen(buffer) - 1] != '\n') {}
      continue;
    }
    std::string content = trim(text);
    if (content.empty() || content[0] == '#') continue;
    // The row keeps the caller's `file` pointer, not a copy, so that string must outlive the rows.
    tablerow row{file, line, splitfield(content, '|')};
    if (lastholdsrest && columns >= 1 && static_cast<int32_t>(row.cols.size()) > columns) {
      // Joins the surplus pieces back onto the last column. They are already trimmed, so with two
      // columns "a | b | c" gives "a" and "b|c".
      for (size_t k = columns; k < row.cols.size(); k++) row.cols[columns - 1] += "|" + row.cols[k];
      row.cols.resize(columns);
    }
    if (static_cast<int32_t>(row.cols.size()) != columns) {
      rowerror(row, "row", "%d columns, expected %d", static_cast<int>(row.cols.size()), columns);
      continue;
    }
    rows.push_back(row);
  }
  fclose(f);
  return true;
}

bool fieldint(const tablerow &row, const std::string &text, const char *field, int64_t lo, int64_t hi,
              int64_t &out) {
  if (text.empty()) {
    rowerror(row, field, "missing number");
    return false;
  }
  char *end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
  // otherwise be mistaken for one from this call.
  errno = 0;
  long long value = strtoll(text.c_str(), &end, 10);
  if (*end != 0 || errno == ERANGE) {
    rowerror(row, field, "'%s' is not a whole number", text.c_str());
    return false;
  }
  if (value < lo || value > hi) {
    rowerror(row, field, "%lld is out of range %lld..%lld", value, static_cast<long long>(lo),
             static_cast<long long>(hi));
    return false;
  }
  out = value;
  return true;
}

bool fieldname(const tablerow &row, const std::string &text, const char *field, int32_t size) {
  if (text.empty()) {
    rowerror(row, field, "empty name");
    return false;
  }
  // One byte of `size` is kept for the terminating zero: a size of 16 allows 15 characters.
  if (static_cast<int32_t>(text.size()) >= size) {
    rowerror(row, field, "'%s' is longer than %d characters", text.c_str(), size - 1);
    return false;
  }
  // Bytes outside ASCII fail too, whether char is signed (below ' ') or unsigned (above '~').
  for (char c : text)
    if (c < ' ' || c > '~' || c == '"' || c == '\\' || c == ';') {
      rowerror(row, field, "'%s' holds a character names may not use", text.c_str());
      return false;
    }
  return true;
}

bool fieldbits(const tablerow &row, const std::string &text, const char *field, const namedbits *table,
               int32_t count, uint64_t &out) {
  // Unlike the list functions, this one starts `out` afresh. After an unknown keyword it still
  // holds the bits of the known ones.
  out = 0;
  if (text == "-") return true;
  bool ok = true;
  for (const std::string &word : splitfield(text, ' ')) {
    if (word.empty()) continue;
    int32_t i = 0;
    while (i < count && word != table[i].name) i++;
    if (i == count) {
      rowerror(row, field, "unknown keyword '%s'", word.c_str());
      ok = false;
    } else {
      out |= table[i].bits;
    }
  }
  return ok;
}

bool fieldkeyword(const tablerow &row, const std::string &text, const char *field, const namedvalue *table,
                  int32_t count, int32_t &out) {
  // The match is exact and case-sensitive, and the first entry wins. `out` stays unchanged when
  // nothing matches.
  for (int32_t i = 0; i < count; i++)
    if (text == table[i].name) {
      out = table[i].value;
      return true;
    }
  rowerror(row, field, "unknown keyword '%s'", text.c_str());
  return false;
}
