/*
 * Packs a swap's four coordinates behind a kind byte, in the order x1, y1, x2, y2, for the server.
 */
#include "net/squarepackets.h"

#include <initializer_list>

#include "net/packets.h"
#include "runtime/log.h"
#include "runtime/settings.h"

void serverlocswap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!clientmode) return;
  smallpacket p;
  tcp_pb(p, PKT_LOCSWAP);
  for (int32_t v : {x1, y1, x2, y2}) tcp_pi(p, v);
  sendpacket(CONN_SERVER, p);
  logdebug1("serverlocswap\n");
}
