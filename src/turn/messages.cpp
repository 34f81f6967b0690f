#include "turn/messages.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/log.h"

void msg(int32_t, int32_t to, int32_t, int32_t, int32_t, int32_t, const char *, const char *fmt, ...) {
  char text[MSGTEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  logdebug1("msg to %d: '%s'\n", to, text);
}
