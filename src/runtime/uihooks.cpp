#include "runtime/uihooks.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/log.h"
#include "runtime/sound.h"
#include "runtime/translate.h"

void (*boxmsghook)(const char *title, const char *text) = nullptr;
int32_t (*boxconfirmhook)(const char *question) = nullptr;
void (*showmsghook)(int ms, const char *text) = nullptr;
void (*fadingmsghook)(int32_t sample, const char *text) = nullptr;
int32_t (*chooseunithook)(const char *title, int32_t x, int32_t y, int32_t mode, int32_t viewer) = nullptr;
uint8_t turnscreenrunning;
char statustext[STATUSTEXT_SIZE];

// Translations keep the original's conversion specifiers, so a translated
// format takes the same arguments.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

// The text of the translated format with the arguments.
static void translatedtext(char *text, int size, const char *fmt, va_list ap) {
  char format[TRANSBUF_SIZE];
  translate(fmt, format, sizeof format);
  vsnprintf(text, size, format, ap);
}

void boxmsg(const char *fmt, ...) {
  char text[LOGLINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  translatedtext(text, sizeof text, fmt, ap);
  va_end(ap);
  if (boxmsghook) {
    boxmsghook("", text);
  } else {
    printf("%s\n", text);
    fflush(stdout);
  }
}

int32_t boxconfirm(const char *question) {
  if (!boxconfirmhook) return 0;
  char text[LOGLINE_SIZE];
  translate(question, text, sizeof text);
  return boxconfirmhook(text) == 1 ? 1 : 0;
}

void showmsg(int ms, const char *fmt, ...) {
  // The frames of progress lines have no text form; they are called often
  // enough that their text is not even formatted then.
  if (!showmsghook && ms < 0 && ms != -3) return;
  char text[LOGLINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  translatedtext(text, sizeof text, fmt, ap);
  va_end(ap);
  if (ms == -3) {
    snprintf(statustext, sizeof statustext, "%s", text);
  } else if (showmsghook) {
    showmsghook(ms, text);
  } else {
    logdebug1("%s\n", text);
  }
}

void fadingmsg(int32_t sample, const char *fmt, ...) {
  if (!fadingmsghook) {
    playfx(sample, 0);
    return;
  }
  char text[FADINGTEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  translatedtext(text, sizeof text, fmt, ap);
  va_end(ap);
  fadingmsghook(sample, text);
}

int32_t chooseunit(const char *title, int32_t x, int32_t y, int32_t mode, int32_t viewer) {
  logdebug1("chooseunit %d %d\n", x, y);
  if (x < 0 || y < 0 || !chooseunithook) return -1;
  return chooseunithook(title, x, y, mode, viewer);
}
