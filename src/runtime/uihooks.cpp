#include "runtime/uihooks.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/log.h"

void (*boxmsghook)(const char *title, const char *text) = nullptr;
void (*showmsghook)(int ms, const char *text) = nullptr;

void boxmsg(const char *fmt, ...) {
  char text[LOGLINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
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
  char text[LOGLINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  showmsghook(ms, text);
}
