#include "runtime/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>
#include <unistd.h>

#include "runtime/dirs.h"
#include "runtime/settings.h"

int32_t debuglevel = 0;
uint8_t logstamp = 0;
uint8_t timingon = 0;
int32_t timerdepth = -1;

void (*exithook_sound)() = nullptr;
void (*exithook_network)() = nullptr;
void (*exithook_workshop)() = nullptr;
void (*exithook_display)() = nullptr;
void (*exithook_fatallog)(const char *text) = nullptr;

static int32_t timerstart[MAXTIMERDEPTH];

int32_t msclock() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<int32_t>(static_cast<uint32_t>(tv.tv_sec) * 1000u +
                              static_cast<uint32_t>(tv.tv_usec / 1000));
}

static void writestamp() {
  if (!logstamp) return;
  char stamp[16];
  snprintf(stamp, sizeof stamp, "%07d  ", msclock() & 0xffffff);
  fputs(stamp, stdout);
}

static void vlogdebug(int level, const char *fmt, va_list ap) {
  if (debuglevel < level) return;
  char line[LOGLINE_SIZE];
  vsnprintf(line, sizeof line, fmt, ap);
  writestamp();
  fputs(line, stdout);
  fflush(stdout);
}

void logdebug1(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vlogdebug(1, fmt, ap);
  va_end(ap);
}

void logdebug2(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vlogdebug(2, fmt, ap);
  va_end(ap);
}

void logdebug3(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vlogdebug(3, fmt, ap);
  va_end(ap);
}

void logwarning(const char *fmt, ...) {
  char line[LOGLINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  // The stamp goes with the line on the standard output, and only there.
  if (debuglevel > 0) {
    writestamp();
    fputs(line, stdout);
  }
  fputs(line, stderr);
  fflush(stdout);
}

void starttimer() {
  if (!timingon) return;
  timerdepth++;
  if (timerdepth >= 0 && timerdepth < MAXTIMERDEPTH) timerstart[timerdepth] = msclock();
}

void stoptimer(const char *name) {
  if (!timingon || timerdepth < 0) return;
  if (timerdepth < MAXTIMERDEPTH) {
    char line[TIMERLINE_SIZE];
    int indent = timerdepth * 2;
    snprintf(line, sizeof line, "%*s%s: %d ms\n", indent, "", name, msclock() - timerstart[timerdepth]);
    writestamp();
    fputs(line, stdout);
    fflush(stdout);
  }
  timerdepth--;
}

// The fatal text of the exit under way, kept while its clean-up runs: a
// failure inside the clean-up (a damaged sample block met when the sounds
// are released) calls the routine again.
static std::atomic<bool> exiting{false};
static char exittext[FATALTEXT_SIZE];
static bool reported = false;  // the exit's own report is written

// Writes the report in one call, so that a message from another thread
// cannot interleave.
static void writereport(const char *first, const char *second) {
  char report[2 * FATALTEXT_SIZE + 40];
  int n = second ? snprintf(report, sizeof report, "Något gick fel\n%s\n%s\n", first, second)
                 : snprintf(report, sizeof report, "Något gick fel\n%s\n", first);
  if (n > static_cast<int>(sizeof report) - 1) n = sizeof report - 1;
  if (write(STDERR_FILENO, report, n) < 0) {
    // Nothing is left to report the failure to.
  }
}

[[noreturn]] void fatalexit(const char *text) {
  if (text == nullptr) text = "";
  if (exiting.exchange(true)) {
    // Called again from the clean-up: nothing more is cleaned up, and the
    // failure that began the exit, if any and not yet reported, is reported
    // before this one.
    const char *first = exittext[0] && !reported ? exittext : nullptr;
    if (first && text[0]) writereport(first, text);
    else if (first || text[0]) writereport(first ? first : text, nullptr);
    else exit(0);
    abort();
  }
  snprintf(exittext, sizeof exittext, "%s", text);
  cleanuptemp();
  if (exithook_sound) exithook_sound();
  if (exithook_network) exithook_network();
  if (exithook_workshop) exithook_workshop();
  if (text[0] == 0) {
    if (exithook_display) exithook_display();
    fflush(stdout);
    exit(0);
  }
  logdebug1("Något gick fel\n");
  logdebug1("%s\n", text);
  fflush(stdout);
  writereport(text, nullptr);
  reported = true;
  if (exithook_fatallog) exithook_fatallog(text);
  abort();
}

[[noreturn]] void fatalexitf(const char *fmt, ...) {
  char text[FATALTEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  fatalexit(text);
}

void fatalif(bool cond, const char *fmt, ...) {
  if (!cond) return;
  char text[FATALTEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  fatalexit(text);
}
