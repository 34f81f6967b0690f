#include "net/netsync.h"

#include "classes/players.h"
#include "content/mods.h"
#include "net/packets.h"
#include "runtime/log.h"
#include "runtime/settings.h"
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
  fatalif(player < 0 || player >= MAXPLAYERS, "sb2s");
  if (!clientmode) return;
  const struct player &pl = playertab[player];
  smallpacket p;
  tcp_pb(p, PKT_BLESSINGS);
  tcp_ps(p, static_cast<int16_t>(player));
  tcp_ps(p, static_cast<int16_t>(pl.nbless));
  for (const auto &pair : pl.blessfx)
    for (int32_t v : pair) tcp_pi(p, v);
  tcp_ps(p, static_cast<int16_t>(pl.devotions));
  sendpacket(CONN_SERVER, p);
}

void sendmodvar(int32_t index) {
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
