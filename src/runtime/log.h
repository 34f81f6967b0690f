// The one way out of the program, fatal errors, the log printers and the
// nested --times timers.
#pragma once
#include <cstdint>

constexpr int LOGLINE_SIZE = 9000;
constexpr int FATALTEXT_SIZE = 5000;
constexpr int TIMERLINE_SIZE = 500;
constexpr int MAXTIMERDEPTH = 8;

extern int32_t debuglevel;   // raised by every -d
extern uint8_t logstamp;     // prefix every log line with the millisecond stamp
extern uint8_t timingon;     // --times
extern int32_t timerdepth;   // -1 when no timer runs

// Steps of the exit routine that belong to the services above this layer:
// each service installs its own when it starts, so that the base layer links
// against none of them. Unset hooks are skipped.
extern void (*exithook_sound)();      // stops the audio device
extern void (*exithook_network)();    // disconnects from the game server
extern void (*exithook_workshop)();   // shuts the workshop wrapper down
extern void (*exithook_display)();    // closes the window on an orderly exit
// Also writes the text of a fatal error where the running service keeps its
// own log (the lobby server's).
extern void (*exithook_fatallog)(const char *text);

// Ends the program: an empty text is an orderly exit with code 0, any other
// text a fatal error that aborts after printing it.
[[noreturn]] void fatalexit(const char *text);
[[noreturn]] void fatalexitf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void fatalif(bool cond, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Milliseconds of the time of day, wrapping in 32 bits; only differences count.
int32_t msclock();

void logwarning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void logdebug1(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void logdebug2(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void logdebug3(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The --times pair around a timed routine.
void starttimer();
void stoptimer(const char *name);
