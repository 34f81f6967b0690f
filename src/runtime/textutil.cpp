#include "runtime/textutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "runtime/mem.h"

float atantab[ATANTABSIZE];
int16_t isqrttab[ISQRTTABSIZE];

void initlookuptables() {
  for (int i = 0; i < ATANTABSIZE; i++) {
    const float ratio = static_cast<float>(i) / 10.0f;
    atantab[i] = static_cast<float>(std::atan(static_cast<double>(ratio)));
  }
  int16_t k = 0;
  for (int n = 0; n < ISQRTTABSIZE; n++) {
    while ((k + 1) * (k + 1) <= n) k++;
    isqrttab[n] = k;
  }
}

// Locale-free, so that bytes of UTF-8 texts never count as letters.
static bool isasciialnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

static bool isblankorbreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

static char asciilower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Removes count characters at position; both must lie within the text.
static void removechars(char *text, size_t position, size_t count) {
  memmove(text + position, text + position + count, strlen(text + position + count) + 1);
}

void deletechar(char *text, int fieldlength, int position) {
  if (position < 0) return;
  if (fieldlength == -1) {
    if (static_cast<size_t>(position) < strlen(text)) removechars(text, position, 1);
    return;
  }
  // A fixed field need not hold a terminator, so it is never read past its end.
  if (fieldlength < -1 || position >= fieldlength) return;
  if (static_cast<size_t>(position) >= strnlen(text, fieldlength)) return;
  memmove(text + position, text + position + 1, fieldlength - position - 1);
  text[fieldlength - 1] = 0;
}

void insertstring(char *buffer, int size, const char *text, int position) {
  if (position < 0 || size < 1 || text[0] == 0) return;
  const size_t length = strnlen(buffer, size - 1);
  const size_t at = std::min(static_cast<size_t>(position), length);
  const size_t room = static_cast<size_t>(size) - 1 - at;
  // The rest of the buffer and the inserted text are both copied out first:
  // the text may itself lie inside the buffer that is being rewritten.
  const size_t blocksize = static_cast<size_t>(size) + 100;
  char *rest = static_cast<char *>(mymalloc(blocksize));
  char *insert = static_cast<char *>(mymalloc(blocksize));
  const size_t restlength = length - at;
  memcpy(rest, buffer + at, restlength);
  const size_t insertlength = std::min(strlen(text), room);
  memcpy(insert, text, insertlength);
  memcpy(buffer + at, insert, insertlength);
  const size_t restkept = std::min(restlength, room - insertlength);
  memcpy(buffer + at + insertlength, rest, restkept);
  buffer[at + insertlength + restkept] = 0;
  myfree(insert);
  myfree(rest);
}

void replaceword(char *buffer, int size, const char *from, const char *to) {
  const size_t fromlength = strlen(from);
  if (size < 2 || fromlength == 0) return;
  const size_t tolength = strlen(to);
  size_t length = strlen(buffer);
  size_t position = 0;
  while (position + fromlength <= length) {
    const char *at = buffer + position;
    const bool whole = (position == 0 || !isasciialnum(at[-1])) && !isasciialnum(at[fromlength]);
    if (!whole || strncmp(at, from, fromlength) != 0) {
      position++;
      continue;
    }
    for (size_t i = 0; i < fromlength; i++) deletechar(buffer, -1, static_cast<int>(position));
    insertstring(buffer, size, to, static_cast<int>(position));
    // Going on after the replacement keeps a "to" that contains "from" from
    // being replaced again.
    position += tolength;
    length = strlen(buffer);
  }
}

// Copies count bytes of source into a buffer of the given size, cut to fit and
// terminated.
static void copycut(char *target, int size, const char *source, size_t count) {
  if (size < 1) return;
  const size_t kept = std::min(count, static_cast<size_t>(size) - 1);
  memcpy(target, source, kept);
  target[kept] = 0;
}

int splitstring(const char *text, const char *separator, char *first, int firstsize, char *second,
                int secondsize) {
  const char *found = separator[0] ? strstr(text, separator) : nullptr;
  if (!found) {
    copycut(first, firstsize, text, strlen(text));
    copycut(second, secondsize, "", 0);
    return 0;
  }
  // The second part goes first, so that first may be the text itself.
  const char *after = found + strlen(separator);
  copycut(second, secondsize, after, strlen(after));
  copycut(first, firstsize, text, found - text);
  return 1;
}

void fixfilename(char *text, int length) {
  if (length < 1) return;
  for (int i = 0; i < length; i++) {
    if (text[i] == 0) return;
    if (strchr(" %&*./:;?\\|~", text[i])) text[i] = '_';
  }
  text[length - 1] = 0;
}

static bool startswith(const char *text, const char *prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

static bool startswithnocase(const char *text, const char *prefix) {
  for (; *prefix; text++, prefix++) {
    if (asciilower(*text) != asciilower(*prefix)) return false;
  }
  return true;
}

static void trimtrailing(char *text) {
  size_t length = strlen(text);
  while (length > 0 && isblankorbreak(text[length - 1])) text[--length] = 0;
}

// Words that end in a lower-case 's' after "1 " yet are singular already.
static constexpr const char *singularwords[] = {"Cyclops", "Orders", "Maladies", "Serpentis",
                                                "Solaris"};
// A longer word than this is not a count noun and is left alone.
static constexpr size_t MAXSINGULARWORD = 99;

// Drops the plural 's' of a word that follows a lone "1 ".
static void singularafterone(char *buffer) {
  for (size_t i = 0; buffer[i]; i++) {
    if (buffer[i] != '1' || buffer[i + 1] != ' ') continue;
    if (i > 0 && isasciialnum(buffer[i - 1])) continue;
    const char *word = buffer + i + 2;
    const size_t length = strcspn(word, " ");
    if (length < 2 || length > MAXSINGULARWORD || word[length - 1] != 's') continue;
    const char before = word[length - 2];
    if (before < 'a' || before > 'z' || before == 's' || before == 'u') continue;
    bool exception = false;
    for (const char *singular : singularwords) {
      if (strlen(singular) == length && strncmp(word, singular, length) == 0) exception = true;
    }
    if (!exception) removechars(buffer, i + 2 + length - 1, 1);
  }
}

struct wordfix {
  const char *from;
  const char *to;
};
static constexpr wordfix wordfixes[] = {
    {"1 fire gems", "1 fire gem"},
    {"1 water gems", "1 water gem"},
    {"1 earth gems", "1 earth gem"},
    {"1 air gems", "1 air gem"},
    {"1 death gems", "1 death gem"},
    {"1 nature gems", "1 nature gem"},
    {"1 astral gems", "1 astral gem"},
    {"1 blood slaves", "1 blood slave"},
    {"1 Celestial Lions", "1 Celestial Lion"},
    {"1 exotic troops", "1 exotic troop"},
    {"1 Shedus", "1 Shedu"},
    {"1 Apkallus", "1 Apkallu"},
    {"1 Gurus", "1 Guru"},
    {"commander have", "commander has"},
    {"Celestial Lion have", "Celestial Lion has"},
    {"1 live", "1 life"},
};

void fixgrammar(char *buffer, int size) {
  if (size < 1) return;
  // Blanks and line breaks at both ends.
  trimtrailing(buffer);
  size_t lead = 0;
  while (isblankorbreak(buffer[lead])) lead++;
  if (lead > 0) removechars(buffer, 0, lead);

  // Doubled articles and a stray plus before a minus. The tests run one
  // after another on the text as each leaves it.
  for (size_t i = 0; buffer[i]; i++) {
    char *at = buffer + i;
    if (at[0] == '+' && at[1] == '-') removechars(buffer, i, 1);
    if (startswithnocase(at, " a the ")) removechars(buffer, i + 3, 4);
    if (startswithnocase(at, " the the ")) removechars(buffer, i + 5, 4);
    if (startswith(at, " the He ")) removechars(buffer, i, 4);
    if (startswith(at, " the She ")) removechars(buffer, i, 4);
    if (startswithnocase(at, " a boots ")) removechars(buffer, i + 1, 2);
  }

  // Singular after one.
  singularafterone(buffer);

  // Plurals and verbs that the general rule cannot see.
  for (const wordfix &fix : wordfixes) replaceword(buffer, size, fix.from, fix.to);

  // A list that began with its separator.
  if (buffer[0] == ',') {
    removechars(buffer, 0, 1);
    if (buffer[0] == ' ') removechars(buffer, 0, 1);
  }

  // The ends once more, and a trailing separator.
  trimtrailing(buffer);
  const size_t length = strlen(buffer);
  if (length > 0 && buffer[length - 1] == ',') buffer[length - 1] = 0;
}

float fastatan2(float x1, float y1, float x2, float y2) {
  const float dy = y2 - y1;
  const float dx = x2 - x1;
  if (!(dy > 0)) return std::atan2(dy, dx);
  // Steep angles, a vertical line included, are held at the table's last entry
  // rather than reaching pi/2.
  if (dx == 0) return atantab[ATANTABSIZE - 1];
  const float scaled = 10.0f * (dy / std::fabs(dx));
  float angle = atantab[ATANTABSIZE - 1];
  if (scaled < static_cast<float>(ATANTABSIZE - 1)) {
    const int i = static_cast<int>(scaled);
    const float f = scaled - static_cast<float>(i);
    angle = atantab[i] * (1.0f - f) + atantab[i + 1] * f;
  }
  return dx > 0 ? angle : std::numbers::pi_v<float> - angle;
}

int32_t isqrt(int32_t n) {
  if (n <= 0) return 0;
  if (n < ISQRTTABSIZE) return isqrttab[n];
  const int64_t wide = n;
  int64_t k = 0;
  while (k + 50 <= ISQRTMAX && (k + 50) * (k + 50) <= wide) k += 50;
  while (k + 1 <= ISQRTMAX && (k + 1) * (k + 1) <= wide) k++;
  return static_cast<int32_t>(k);
}
