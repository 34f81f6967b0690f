#include "battle/batlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/log.h"

// The lines live in a store twice the log's size. A full log moves its
// window on by one line to drop the oldest, and copies the window back to the
// start only when it reaches the store's end: one copy of the log per
// MAXBATLOG lines instead of one per line in a long battle.
static batlogline batlogstore[2 * MAXBATLOG];
batlogline *batlog = batlogstore;
int32_t batloglast = -1;
uint8_t batlogoff = 0;
int32_t batlogsel = -1;
int32_t batlogscroll = 0;
int32_t batlogorder = 0;
uint8_t batlogshow = 0;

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

static void recordline(int32_t actor, int32_t victim, int32_t level, const char *text) {
  if (actor == BATLOG_PREVIOUS) actor = lastactor;
  if (victim == BATLOG_PREVIOUS) victim = lastvictim;
  if (debuglevel >= 1) logdebug1("bt%d: %s [unr %d][vic %d]\n", level, text, actor, victim);
  // A full log drops its oldest line.
  if (batloglast >= MAXBATLOG - 1) {
    if (batlog + MAXBATLOG == batlogstore + 2 * MAXBATLOG) {
      memmove(batlogstore, batlog + 1, sizeof batlog[0] * (MAXBATLOG - 1));
      batlog = batlogstore;
    } else {
      batlog++;
    }
    batloglast = MAXBATLOG - 2;
  }
  batlogline &l = batlog[++batloglast];
  const size_t kept = strnlen(text, sizeof l.text - 1);
  memcpy(l.text, text, kept);
  l.text[kept] = 0;
  l.level = static_cast<int16_t>(level);
  l.actor = actor;
  l.victim = victim;
  lastactor = actor;
  lastvictim = victim;
}

// The line of the format into out, cut to size - 1 characters as vsnprintf
// cuts it. Battles write thousands of lines whose formats hold nothing but
// %s, %d and %%, and those are written here straight; any other format is
// left to vsnprintf.
static void formatline(char *out, size_t size, const char *fmt, va_list ap) {
  for (const char *f = strchr(fmt, '%'); f; f = strchr(f + 2, '%'))
    if (f[1] != 's' && f[1] != 'd' && f[1] != '%') {
      vsnprintf(out, size, fmt, ap);
      return;
    }
  size_t n = 0;
  const auto put = [&](const char *p, size_t len) {
    const size_t room = size - 1 - n;
    if (len > room) len = room;
    memcpy(out + n, p, len);
    n += len;
  };
  for (const char *f = fmt; *f && n < size - 1;) {
    const char *pct = strchr(f, '%');
    if (!pct) {
      put(f, strlen(f));
      break;
    }
    put(f, static_cast<size_t>(pct - f));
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
    } else {
      put("%", 1);
    }
    f = pct + 2;
  }
  out[n] = 0;
}

void battlelogline(int32_t actor, int32_t victim, int32_t level, const char *fmt, ...) {
  if (batlogoff) return;
  char text[BATLOGLINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  formatline(text, sizeof text, fmt, ap);
  va_end(ap);
  recordline(actor, victim, level, text);
}

void battlelogtext(int32_t level, const char *fmt, ...) {
  if (batlogoff) return;
  // Cut as battlelogline cuts its lines, which is all of the text any
  // reader ever sees.
  char text[BATLOGLINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  formatline(text, sizeof text, fmt, ap);
  va_end(ap);
  const int32_t who = level == BATLOG_GENERAL ? BATLOG_NOUNIT : BATLOG_PREVIOUS;
  recordline(who, who, level, text);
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
