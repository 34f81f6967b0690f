#include "net/netclient.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/log.h"
#include "runtime/settings.h"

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

// The lobby server keeps a log of its own: a fatal error goes there too.
static void lobbyfatallog(const char *text) {
  if (!lobbyservermode) return;
  lobbylog("Något gick fel\n");
  lobbylog("%s\n", text);
}

void installnethooks() {
  exithook_network = disconnectfromserver;
  exithook_fatallog = lobbyfatallog;
}

void netclient() { logwarning("Network play is not available in this build.\n"); }
void netlobbyconnect() { logwarning("The lobby is not available in this build.\n"); }
void setupserver() { logwarning("The game server is not available in this build.\n"); }
