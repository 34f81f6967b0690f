/*
 * Reports local changes of the world to the game server and sends units from the server to its
 * clients. The client senders return at once unless clientmode is set; otherwise they fill a
 * smallpacket, kind byte first, and hand it to CONN_SERVER. The server's unit packet has no fixed
 * length, so it is built in a recwriter and goes out through sendbytes. Terrain changes are
 * applied directly to the local squares.
 */
#include "net/netsync.h"

#include "classes/players.h"
#include "content/mods.h"
#include "net/fullunit.h"
#include "net/packets.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "units/unitstore.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"

int32_t alterterrainonserver(int32_t player, int32_t x, int32_t y, int32_t expected, int32_t expected2,
                             int32_t target) {
  if (target < 0 || target >= MAXTERRAINS) {
    logdebug1("*** bad to terr %d\n", target);
    return 0;
  }
  const int32_t t = sqterrain(x, y);
  // A negative terrain refuses the change even when expected is -1. A negative expected2 means no
  // second choice: with expected 3 and expected2 -1, a square of terrain 5 stays as it is and the
  // result is 0.
  if (t < 0 || (expected != -1 && t != expected && (expected2 < 0 || t != expected2))) return 0;
  setterrain(x, y, target);
  logdebug1("atos p%d (%d %d)\n", player, x, y);
  return 1;
}

void sendsquarealteration(int32_t, int32_t, int32_t) {}

void sendgroundchange(int32_t, int32_t, int32_t, int32_t) {}

void sendunitstoserver(int32_t, int32_t, const int32_t *) {}

void sendmovement(int32_t, int32_t, int32_t) {}

void deleteservershopitem(int32_t, int32_t) {}

void sendriches2server(int32_t) {}

void sendunittoserver(int32_t, int32_t) {}

void sendscrying(int32_t, int32_t, int32_t, int32_t) {}

void sendautorecupd(int32_t) {}

void sendkillunit(int32_t player, int32_t unr) {
  if (!clientmode || unr < 0) return;
  smallpacket p;
  tcp_pb(p, PKT_KILLUNIT);
  tcp_ps(p, static_cast<int16_t>(player));
  tcp_pi(p, unr);
  sendpacket(CONN_SERVER, p);
}

void sendblessings2server(int32_t player) {
  // Checked before clientmode, so a bad player number stops a game on one machine too.
  fatalif(player < 0 || player >= MAXPLAYERS, "sb2s");
  if (!clientmode) return;
  const struct player &pl = playertab[player];
  smallpacket p;
  tcp_pb(p, PKT_BLESSINGS);
  tcp_ps(p, static_cast<int16_t>(player));
  tcp_ps(p, static_cast<int16_t>(pl.nbless));
  // Every pair is sent whatever nbless says, so the layout does not depend on it.
  for (const auto &pair : pl.blessfx)
    for (int32_t v : pair) tcp_pi(p, v);
  tcp_ps(p, static_cast<int16_t>(pl.devotions));
  sendpacket(CONN_SERVER, p);
}

void sendmodvar(int32_t index) {
  // The index is checked here because it is used to read modvars below.
  if (!clientmode || index < 0 || index >= MODVARS) return;
  smallpacket p;
  tcp_pb(p, PKT_MODVAR);
  tcp_pi(p, index);
  tcp_pi(p, modvars[index]);
  sendpacket(CONN_SERVER, p);
}

void modifyserverench(int32_t player, int32_t type, int32_t x, int32_t y, int32_t extra, int32_t level) {
  if (!clientmode) return;
  smallpacket p;
  tcp_pb(p, PKT_ENCHLEVEL);
  for (int32_t v : {player, type, x, y, extra, level}) tcp_pi(p, v);
  sendpacket(CONN_SERVER, p);
  logdebug1("modifyserverench p%d, %d,%d, newattr %d\n", player, x, y, level);
}

void sendspecialaction(int32_t player, int32_t code, int32_t value) {
  if (!clientmode) return;
  smallpacket p;
  tcp_pb(p, PKT_SPECIALACTION);
  tcp_ps(p, static_cast<int16_t>(player));
  tcp_ps(p, static_cast<int16_t>(code));
  tcp_pi(p, value);
  sendpacket(CONN_SERVER, p);
}

void serversendunitsinsquare(int32_t x, int32_t y, int32_t player) {
  if (!servermode) return;
  logdebug1("serversendunitsinsquare %d,%d p%d\n", x, y, player);
  if (x < 0 || y < 0) return;
  // Every receiver gets the same packet, built once.
  recwriter w;
  w.byte(PKT_UNITS);
  w.i16(static_cast<int16_t>(player < 0 ? -1 : player));
  int32_t count = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp <= 0 || un.x != x || un.y != y || (player >= 0 && un.owner != player)) continue;
    // The unit number goes first, as the record itself names it only for a commander's unit.
    w.i32(u);
    net_putfullunit(u, w);
    count++;
  }
  // Stands where the next unit number would be; with no matching unit the packet is still sent,
  // holding just this end.
  w.i32(LISTEND);
  // A connection that serves several seats gets the packet once.
  bool served[MAXCONNECTIONS] = {};
  for (int32_t k = 0; k < MAXPLAYERS; k++) {
    const int32_t conn = playertab[k].connbr;
    // The range check on conn must come before served[conn] is read.
    if (controller[k] != CTRL_HUMAN || conn < 0 || conn >= MAXCONNECTIONS || served[conn]) continue;
    served[conn] = true;
    logdebug1("Sending player %d %d new units in square %d,%d to connection %d\n", k, count, x, y, conn);
    sendbytes(conn, w.data.data(), static_cast<int32_t>(w.data.size()));
  }
}
