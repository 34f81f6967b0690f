#include "turn/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/textutil.h"
#include "world/squares.h"

message messages[MAXMSGS];
int32_t msglast = -1;

// Only a human at this machine and a defeated human on his last turn read
// messages.
static bool readsmessages(int32_t p) { return controller[p] == CTRL_HUMAN || controller[p] == CTRL_LASTTURN; }

// The lowest free record, -1 when the table is full.
static int32_t freemsgrecord() {
  for (int32_t n = 0; n <= msglast; n++)
    if (messages[n].to < 0) return n;
  return msglast + 1 < MAXMSGS ? msglast + 1 : -1;
}

int32_t msg(int32_t from, int32_t to, int32_t x, int32_t y, int32_t type, int32_t extra, const char *title,
            const char *fmt, ...) {
  char text[MSGTEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  fixgrammar(text, sizeof text);
  logdebug1("msg to %d: '%s'\n", to, text);
  if (!title) title = "";
  // The broadcast codes post one copy to each slot that they reach.
  const bool senderslot = from >= 0 && from < MAXPLAYERS;
  if (to == MSGTO_ALL) {
    for (int32_t i = 0; i < MAXPLAYERS; i++) msg(from, i, x, y, type, extra, title, "%s", text);
    return -1;
  }
  if (to == MSGTO_NOTALLIED) {
    for (int32_t i = 0; i < MAXPLAYERS; i++)
      if (!senderslot || !sameteam(i, from)) msg(-1, i, x, y, type, extra, title, "%s", text);
    return -1;
  }
  if (to == MSGTO_ALLBUTSENDER) {
    for (int32_t i = 0; i < MAXPLAYERS; i++)
      if (i != from) msg(-1, i, x, y, type, extra, title, "%s", text);
    return -1;
  }
  if (to < 0 || to >= MAXPLAYERS || !readsmessages(to)) return -1;
  // A full table loses the message.
  const int32_t n = freemsgrecord();
  if (n < 0) return -1;
  if (n > msglast) msglast = n;
  message &m = messages[n];
  m.to = static_cast<int16_t>(to);
  m.from = static_cast<int16_t>(from);
  m.x = x;
  m.y = y;
  m.type = static_cast<int16_t>(type);
  m.extra = extra;
  t2m(n, text);
  // deletemsgs released any earlier attachments of a free record.
  for (int32_t k = 0; k < MSGATTACHMENTS; k++) {
    m.attlen[k] = 0;
    m.att[k] = nullptr;
  }
  snprintf(m.title, sizeof m.title, "%s", title);
  return n;
}

int32_t t2m(int32_t n, const char *text) {
  if (n < 0) return n;
  fatalif(n >= MAXMSGS, "t2m");
  snprintf(messages[n].text, sizeof messages[n].text, "%s", text);
  return static_cast<int32_t>(strlen(text));
}

void areamsg(int32_t to, int32_t x, int32_t y, const char *fmt, ...) {
  char text[MSGTEXT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (to == MSGTO_ALL) {
    for (int32_t i = 0; i < MAXPLAYERS; i++) areamsg(i, x, y, "%s", text);
    return;
  }
  if (to < 0 || to >= MAXPLAYERS || !readsmessages(to)) return;
  if (x < 0 || y < 0 || x >= worldw || y >= worldh || squares[x][y].known[to] < 1) return;
  msg(-1, to, x, y, MSG_EVENT, 0, "Evil Times", "%s", text);
}

void worldnews(const char *text) {
  logdebug1("worldnews: %s\n", text);
  msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "World News", "%s", text);
}

// Frees one attachment slot of a record.
static void releaseattachment(message &m, int32_t k) {
  if (m.att[k]) myfree(m.att[k]);
  m.att[k] = nullptr;
  m.attlen[k] = 0;
}

void deletemsgs(int32_t player) {
  if (msglast < 0) return;
  for (int32_t n = 0; n <= msglast; n++) {
    message &m = messages[n];
    if (player != -1 && m.to != player) continue;
    m.to = -1;
    for (int32_t k = 0; k < MSGATTACHMENTS; k++) releaseattachment(m, k);
  }
  while (msglast >= 0 && messages[msglast].to == -1) msglast--;
}

void file2attachment(int32_t n, int32_t k, const char *path) {
  if (n < 0 || n > msglast || k < 0 || k >= MSGATTACHMENTS) return;
  // Only a plain file is taken: a pipe would hold the read, and a missing
  // file is no attachment.
  FILE *f = openplainfile(path, "rb");
  if (!f) return;
  fclose(f);
  message &m = messages[n];
  releaseattachment(m, k);
  m.att[k] = myloadmalloc(path);
  m.attlen[k] = static_cast<int32_t>(loadedlen);
}
