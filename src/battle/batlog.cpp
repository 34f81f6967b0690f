#include "battle/batlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/log.h"

// The lines live in a store several times the log's size. A full log moves
// its window on by one line to drop the oldest, and copies the window back to
// the start only when it reaches the store's end: one copy of the log per
// seven logs' worth of lines instead of one per line in a long battle, and
// none in most field battles.
constexpr int32_t BATLOGSTORELINES = 8 * MAXBATLOG;
static batlogline batlogstore[BATLOGSTORELINES];
batlogline *batlog = batlogstore;
int32_t batloglast = -1;
uint8_t batlogoff = 0;
int32_t batlogsel = -1;
int32_t batlogscroll = 0;
int32_t batlogorder = 0;
uint8_t batlogshow = 1;  // a watched battle opens with its log panel

void (*drawbattleloghook)() = nullptr;
void (*battlelogscreenhook)() = nullptr;

// The units of the last line, for the lines that follow it.
static int32_t lastactor = BATLOG_NOUNIT;
static int32_t lastvictim = BATLOG_NOUNIT;

void clearbattlelog() {
  batlog = batlogstore;
  batloglast = -1;
  lastactor = lastvictim = BATLOG_NOUNIT;
}

// The place of the next line; a full log drops its oldest line. Every line
// asks it, so it is written into each place that records one.
[[gnu::always_inline]] static inline batlogline &nextline() {
  if (batloglast >= MAXBATLOG - 1) {
    if (batlog + MAXBATLOG == batlogstore + BATLOGSTORELINES) {
      memmove(batlogstore, batlog + 1, sizeof batlog[0] * (MAXBATLOG - 1));
      batlog = batlogstore;
    } else {
      batlog++;
    }
    batloglast = MAXBATLOG - 2;
  }
  return batlog[++batloglast];
}

static void keepunits(batlogline &l, int32_t actor, int32_t victim, int32_t level) {
  l.level = static_cast<int16_t>(level);
  l.actor = actor;
  l.victim = victim;
  lastactor = actor;
  lastvictim = victim;
}

// Copies the n bytes, no more: the pieces of a line are a few characters
// long, and two overlapping copies of a fixed size cost less than a call.
static inline void copypiece(char *to, const char *from, size_t n) {
  if (n >= 16) {
    if (n > 32) {
      memcpy(to, from, n);
      return;
    }
    memcpy(to, from, 16);
    memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    memcpy(to, from, 8);
    memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    memcpy(to, from, 4);
    memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// The line of the format into out as vsnprintf writes it into a formatted
// line's room, then cut to size - 1 characters and at the first 0, when the
// format holds nothing but %s, %d and %%: battles write thousands of lines of
// such formats, and those are written here straight in one pass. False, with
// out left unfinished, for a format with anything else.
[[gnu::always_inline]] static inline bool formatplain(char *out, size_t size, const char *fmt, va_list ap) {
  char *o = out;
  char *const end = out + size - 1;
  const auto put = [&](const char *p, size_t len) {
    const auto room = static_cast<size_t>(end - o);
    if (len > room) len = room;
    copypiece(o, p, len);
    o += len;
  };
  for (const char *f = fmt; o < end;) {
    // Most formats start with a conversion or end with one, and then the
    // piece of text before it is empty without a search.
    const char *pct = *f == '%' || *f == 0 ? f : strchrnul(f, '%');
    put(f, static_cast<size_t>(pct - f));
    if (!*pct || o == end) break;
    if (pct[1] == 's') {
      const char *arg = va_arg(ap, const char *);
      if (!arg) arg = "(null)";
      put(arg, strlen(arg));
    } else if (pct[1] == 'd') {
      const int64_t v = va_arg(ap, int);
      uint64_t mag = static_cast<uint64_t>(v < 0 ? -v : v);
      char digits[24];
      size_t at = sizeof digits;
      do {
        digits[--at] = static_cast<char>('0' + mag % 10);
        mag /= 10;
      } while (mag != 0);
      if (v < 0) digits[--at] = '-';
      put(digits + at, sizeof digits - at);
    } else if (pct[1] == '%') {
      *o++ = '%';
    } else {
      // Output past the cut cannot change what is kept, so only a
      // conversion met before it comes here.
      return false;
    }
    f = pct + 2;
  }
  *o = 0;
  return true;
}

// The line of any format as vsnprintf writes it into a formatted line's
// room, cut to size - 1 characters.
static void formatfull(char *out, size_t size, const char *fmt, va_list ap) {
  char full[BATLOGLINE_SIZE];
  vsnprintf(full, sizeof full, fmt, ap);
  const size_t kept = strnlen(full, size - 1);
  memcpy(out, full, kept);
  out[kept] = 0;
}

// The line of the format into out, cut to size - 1 characters and at the
// first 0.
static void formatline(char *out, size_t size, const char *fmt, va_list ap) {
  va_list again;
  va_copy(again, ap);
  if (!formatplain(out, size, fmt, ap)) formatfull(out, size, fmt, again);
  va_end(again);
}

// Records a line given its format while the debug log is on: the log gets
// the line as formatted, the battle log its cut.
[[gnu::noinline]] static void recorddebug(int32_t actor, int32_t victim, int32_t level, const char *fmt,
                                          va_list ap) {
  char text[BATLOGLINE_SIZE];
  formatline(text, sizeof text, fmt, ap);
  logdebug1("bt%d: %s [unr %d][vic %d]\n", level, text, actor, victim);
  batlogline &l = nextline();
  const size_t kept = strnlen(text, sizeof l.text - 1);
  memcpy(l.text, text, kept);
  l.text[kept] = 0;
  keepunits(l, actor, victim, level);
}

void battlelogline(int32_t actor, int32_t victim, int32_t level, const char *fmt, ...) {
  if (batlogoff) return;
  if (actor == BATLOG_PREVIOUS) actor = lastactor;
  if (victim == BATLOG_PREVIOUS) victim = lastvictim;
  va_list ap;
  va_start(ap, fmt);
  if (debuglevel >= 1) {
    recorddebug(actor, victim, level, fmt, ap);
    va_end(ap);
    return;
  }
  // Without the debug log nothing reads a line beyond the log's cut, so it
  // is written straight into its place, here, where a line costs no calls
  // but those the text needs. A format the plain pass leaves starts over.
  batlogline &l = nextline();
  if (!formatplain(l.text, sizeof l.text, fmt, ap)) {
    va_end(ap);
    va_start(ap, fmt);
    formatfull(l.text, sizeof l.text, fmt, ap);
  }
  va_end(ap);
  keepunits(l, actor, victim, level);
}

void battlelogtext(int32_t level, const char *fmt, ...) {
  if (batlogoff) return;
  // Cut as battlelogline cuts its lines, which is all of the text any
  // reader ever sees.
  const bool general = level == BATLOG_GENERAL;
  const int32_t actor = general ? BATLOG_NOUNIT : lastactor, victim = general ? BATLOG_NOUNIT : lastvictim;
  va_list ap;
  va_start(ap, fmt);
  if (debuglevel >= 1) {
    recorddebug(actor, victim, level, fmt, ap);
  } else {
    batlogline &l = nextline();
    formatline(l.text, sizeof l.text, fmt, ap);
    keepunits(l, actor, victim, level);
  }
  va_end(ap);
}

int32_t batlogrelevance(int32_t i) {
  const int32_t s = batlogsel;
  if (s < 0) return 1;
  if (i < 0 || i > batloglast) return 0;
  const batlogline &l = batlog[i];
  const bool hasnext = i < batloglast;
  // An attack line is told by the line after it: who attacked, and whom
  // the attack hit.
  bool related = s == (l.actor == BATLOG_ATTACK && hasnext ? batlog[i + 1].actor : l.actor);
  if (l.actor == BATLOG_NOUNIT && l.victim == BATLOG_NOUNIT) related = true;
  int32_t relevance;
  if (l.victim == BATLOG_ATTACK && hasnext)
    relevance = s == batlog[i + 1].victim ? 2 : related ? 1 : 0;
  else
    relevance = s == l.victim ? 2 : related ? 1 : 0;
  // A spell line is told by the effects listed under it.
  if (relevance == 0 && l.victim == BATLOG_SPELL)
    for (int32_t k = i + 1; k <= batloglast && (batlog[k].level == BATLOG_RESULT || batlog[k].level == BATLOG_DETAIL);
         k++)
      if (batlog[k].victim == s) return 2;
  return relevance;
}

batlogstyle batloglinestyle(int32_t i) {
  batlogstyle st = {1, 1, 1, false, false};
  if (i < 0 || i > batloglast) return st;
  const int16_t level = batlog[i].level;
  const bool consequence = level >= BATLOG_RESULT && level <= 9;
  st.indented = consequence;
  if (level == BATLOG_GENERAL) st = {1, 1, 0.5f, false, false};
  else if (level == BATLOG_SPELLS) st = {0.6f, 1, 0.6f, false, false};
  else if (consequence) st = {0.8f, 0.8f, 0.8f, true, false};
  if (batlogorder == 1) return st;
  const int32_t relevance = batlogrelevance(i);
  st.hidden = relevance == 0;
  if (relevance == 2) {
    // A line about the selected unit being hit turns reddish.
    if (level == BATLOG_SPELLS) st = {0.6f, 0.5f, 0.3f, false, st.hidden};
    else if (level > BATLOG_GENERAL) {
      st.g /= 2;
      st.b /= 2;
    }
  }
  return st;
}

void drawbattlelog() {
  if (batlogshow && drawbattleloghook) drawbattleloghook();
}

void battlelogscreen() {
  if (battlelogscreenhook) battlelogscreenhook();
}
