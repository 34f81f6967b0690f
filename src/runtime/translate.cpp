#include "runtime/translate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/mem.h"

char dumpstringspath[2500];

// Keys and texts lie in separate arrays so that the per-frame search scans
// nothing but integers. A null text marks a text that was only dumped.
static std::array<int32_t, MAXTRANSLATIONS> transkeys;
static std::array<char *, MAXTRANSLATIONS> transtexts;
static int32_t transcount = 0;

// One conversion specifier, reduced to what decides the arguments printf
// takes for it and the room its output takes. Flags and numeric widths may
// differ between languages, within bounds.
struct convspec {
  bool starwidth;
  bool starprecision;
  int32_t width;      // the digits given, 0 without them
  int32_t precision;  // likewise
  char length[3];
  char conversion;
};

constexpr int SPEC_BAD = -1;   // malformed, positional or %n
constexpr int SPEC_END = 0;    // no further specifier
constexpr int SPEC_FOUND = 1;

static bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

// Reads a width or precision at p: '*' or digits, whose value (0 for none,
// held at INT32_MAX) goes to count. Digits after a '*', or a '$' after
// digits, make it positional, which we never accept.
static bool readcount(const char *&p, bool *star, int32_t *count) {
  *count = 0;
  *star = *p == '*';
  if (*star) {
    p++;
    return !isdigitchar(*p);
  }
  int64_t value = 0;
  for (; isdigitchar(*p); p++) value = std::min<int64_t>(value * 10 + (*p - '0'), INT32_MAX);
  *count = static_cast<int32_t>(value);
  return *p != '$';
}

// Finds the next conversion specifier from p onwards and moves p past it.
static int nextspec(const char *&p, convspec *spec) {
  for (;;) {
    p = strchr(p, '%');
    if (p == nullptr) return SPEC_END;
    if (p[1] != '%') break;
    p += 2;
  }
  p++;
  while (*p != 0 && strchr("-+ #0", *p) != nullptr) p++;
  if (!readcount(p, &spec->starwidth, &spec->width)) return SPEC_BAD;
  spec->starprecision = false;
  spec->precision = 0;
  if (*p == '.') {
    p++;
    if (!readcount(p, &spec->starprecision, &spec->precision)) return SPEC_BAD;
  }
  int n = 0;
  if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l')) spec->length[n++] = *p++;
  if (*p != 0 && strchr("hljztL", *p) != nullptr) spec->length[n++] = *p++;
  spec->length[n] = 0;
  // %n writes through its argument, so a translation must never carry it.
  if (*p == 0 || strchr("diouxXeEfFgGaAcsp", *p) == nullptr) return SPEC_BAD;
  spec->conversion = *p++;
  return SPEC_FOUND;
}

// Whether a translation's width or precision stays within what the source
// itself asks for, or within a small bound.
static bool fieldfits(int32_t translated, int32_t source) { return translated <= std::max(source, MAXTRANSFIELD); }

// True when the translation takes exactly the arguments the source takes,
// and asks for no huge width or precision.
static bool specsmatch(const char *source, const char *translated) {
  const char *s = source;
  const char *t = translated;
  for (;;) {
    convspec a;
    convspec b;
    const int ra = nextspec(s, &a);
    const int rb = nextspec(t, &b);
    if (ra == SPEC_BAD || rb == SPEC_BAD || ra != rb) return false;
    if (ra == SPEC_END) return true;
    if (a.starwidth != b.starwidth || a.starprecision != b.starprecision || a.conversion != b.conversion ||
        strcmp(a.length, b.length) != 0 || !fieldfits(b.width, a.width) || !fieldfits(b.precision, a.precision))
      return false;
  }
}

// Length of the text as the table sees it: cut to the work buffer and without
// its trailing CR and LF.
static int keylength(const char *text) {
  int len = static_cast<int>(strnlen(text, TRANSBUF_SIZE - 1));
  while (len > 0 && (text[len - 1] == '\r' || text[len - 1] == '\n')) len--;
  return len;
}

// FNV-1a over the first len bytes.
static int32_t transkey(const char *text, int len) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < len; i++) {
    h ^= static_cast<uint8_t>(text[i]);
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

static int findkey(int32_t key) {
  for (int i = 0; i < transcount; i++)
    if (transkeys[i] == key) return i;
  return -1;
}

// Whether a text is worth a translator's time: it must hold a letter that is
// not a conversion character, and be more than a lone specifier.
static bool worthdumping(const char *text, int len) {
  if (len <= 1 || (len == 2 && text[0] == '%')) return false;
  for (int i = 0; i < len; i++) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter && (i == 0 || text[i - 1] != '%')) return true;
  }
  return false;
}

static void dumptext(const char *text, int len, int32_t key) {
  if (transcount >= MAXTRANSLATIONS) return;
  transkeys[transcount] = key;
  transtexts[transcount] = nullptr;
  transcount++;
  char line[TRANSBUF_SIZE + 1];
  memcpy(line, text, static_cast<size_t>(len));
  line[len] = '\n';
  appendfile(dumpstringspath, line, len + 1);
}

int translate(const char *source, char *output, int size) {
  if (size > 0) snprintf(output, static_cast<size_t>(size), "%s", source);
  const int len = keylength(source);
  const int32_t key = transkey(source, len);
  const int i = findkey(key);
  if (i >= 0) {
    // Different texts can share a key, so the specifiers are checked again.
    if (transtexts[i] == nullptr || !specsmatch(source, transtexts[i]) || size <= 0)
      return static_cast<int>(strlen(source));
    snprintf(output, static_cast<size_t>(size), "%s", transtexts[i]);
    return static_cast<int>(strlen(output));
  }
  if (dumpstringspath[0] != 0 && worthdumping(source, len)) dumptext(source, len, key);
  return static_cast<int>(strlen(source));
}

int addtranslation(const char *source, const char *translated) {
  const int len = keylength(source);
  if (!specsmatch(source, translated)) {
    logwarning("translation of '%.*s' refused: its conversion specifiers differ from the original's\n", len,
               source);
    return -1;
  }
  const int32_t key = transkey(source, len);
  int i = findkey(key);
  if (i < 0) {
    if (transcount >= MAXTRANSLATIONS) return -2;
    i = transcount++;
    transkeys[i] = key;
    transtexts[i] = nullptr;
  }
  const size_t textsize = strlen(translated) + 1;
  char *copy = static_cast<char *>(mymalloc(static_cast<int64_t>(textsize)));
  memcpy(copy, translated, textsize);
  if (transtexts[i] != nullptr) myfree(transtexts[i]);
  transtexts[i] = copy;
  return 0;
}

void cleartranslations() {
  for (int i = 0; i < transcount; i++) {
    if (transtexts[i] != nullptr) myfree(transtexts[i]);
    transtexts[i] = nullptr;
  }
  transcount = 0;
}

int translationcount() { return transcount; }
