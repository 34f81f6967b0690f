#include "net/enchpackets.h"

#include "magic/enchant.h"
#include "magic/rituals.h"
#include "net/packets.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "units/limits.h"
#include "units/names.h"

void createserverench(int32_t type, int32_t caster, int32_t owner, int32_t ritual, int32_t x, int32_t y,
                      int32_t spare, int32_t flags, int32_t level) {
  if (!clientmode) return;
  smallpacket p;
  tcp_pb(p, PKT_NEWENCH);
  for (int32_t v : {type, caster, owner, ritual, x, y, spare, flags, level}) tcp_pi(p, v);
  sendpacket(CONN_SERVER, p);
  logdebug1("createserverench %d\n", type);
}

void deleteserverench(int32_t owner, int32_t type, int32_t x, int32_t y) {
  if (!clientmode) return;
  smallpacket p;
  tcp_pb(p, PKT_DELENCH);
  for (int32_t v : {owner, type, x, y}) tcp_pi(p, v);
  sendpacket(CONN_SERVER, p);
  logdebug1("deleteserverench p%d, %d,%d, etype %d\n", owner, x, y, type);
}

int32_t servernewench(const uint8_t *bytes, int32_t length, int32_t *slot) {
  if (slot) *slot = -1;
  packetreader r = readpacket(bytes, length);
  const uint8_t kind = getbyte(r);
  int32_t f[NEWENCHFIELDS];
  for (int32_t &v : f) v = getint(r);
  if (r.overrun || kind != PKT_NEWENCH) {
    logwarning("*** enchantment request refused: %d bytes of kind %d\n", length, kind);
    return -1;
  }
  const int32_t type = f[0], caster = f[1], owner = f[2], ritual = f[3], x = f[4], y = f[5];
  // Any client could end the game with a ritual outside the table.
  if (ritual < 0 || ritual > ritlast) {
    logwarning("*** enchantment request refused: ritual %d (last %d)\n", ritual, ritlast);
    return -2;
  }
  if (caster >= MAXUNITS || type < 0) {
    logwarning("*** enchantment request refused: caster %d, type %d\n", caster, type);
    return -3;
  }
  logdebug1("createench p%d by %s at %d,%d, ritual %d\n", owner, fullunitname(caster), x, y, ritual);
  const int32_t made = newench(caster, type, x, y, f[7], f[6], ritual, f[8]);
  if (slot) *slot = made;
  return 1;
}
