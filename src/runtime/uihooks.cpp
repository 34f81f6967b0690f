#include "runtime/uihooks.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/log.h"
#include "runtime/translate.h"

void (*boxmsghook)(const char *title, const char *text) = nullptr;
void (*showmsghook)(int ms, const char *text) = nullptr;

// Translations keep the original's conversion specifiers, so a translated
// format takes the same arguments.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

void boxmsg(const char *fmt, ...) {
  char format[TRANSBUF_SIZE], text[LOGLINE_SIZE];
  translate(fmt, format, sizeof format);
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (boxmsghook) {
    boxmsghook("", text);
  } else {
    printf("%s\n", text);
    fflush(stdout);
  }
}

void showmsg(int ms, const char *fmt, ...) {
  if (!showmsghook) return;  // progress lines have no text form
  char format[TRANSBUF_SIZE], text[LOGLINE_SIZE];
  translate(fmt, format, sizeof format);
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  showmsghook(ms, text);
}
