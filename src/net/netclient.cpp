#include "net/netclient.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/log.h"

static int serversocket = -1;  // the connection to a game server, -1 none

void disconnectfromserver() {
  if (serversocket < 0) return;
  serversocket = -1;
}

void lobbylog(const char *fmt, ...) {
  char line[LOGLINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  logdebug1("%s", line);
}

void netclient() { logwarning("Network play is not available in this build.\n"); }
void netlobbyconnect() { logwarning("The lobby is not available in this build.\n"); }
void setupserver() { logwarning("The game server is not available in this build.\n"); }
