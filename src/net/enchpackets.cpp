#include "net/enchpackets.h"

#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/fxsquares.h"
#include "magic/rituals.h"
#include "net/packets.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "units/limits.h"
#include "units/names.h"
#include "units/unitstore.h"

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

int32_t servernewench(int32_t connection, const uint8_t *bytes, int32_t length, int32_t *slot) {
  if (slot) *slot = -1;
  packetreader r = readpacket(bytes, length);
  const uint8_t kind = getbyte(r);
  int32_t f[NEWENCHFIELDS];
  for (int32_t &v : f) v = getint(r);
  if (r.overrun || kind != PKT_NEWENCH) {
    logwarning("*** enchantment request refused: %d bytes of kind %d\n", length, kind);
    return -1;
  }
  const int32_t type = f[0], caster = f[1], owner = f[2], ritual = f[3], x = f[4], y = f[5], level = f[8];
  // Any client could end the game with a ritual outside the table.
  if (ritual < 0 || ritual > ritlast) {
    logwarning("*** enchantment request refused: ritual %d (last %d)\n", ritual, ritlast);
    return -2;
  }
  if (caster >= MAXUNITS || type < 0) {
    logwarning("*** enchantment request refused: caster %d, type %d\n", caster, type);
    return -3;
  }
  // A client lays enchantments only through the rituals of its own units:
  // the caster must be a unit of a human seat that this connection holds,
  // or the enchantment would be made in another player's name.
  const int32_t seat = caster >= 0 && caster <= unitlast ? unittab[caster].owner : -1;
  if (seat < 0 || seat >= MAXPLAYERS || controller[seat] != CTRL_HUMAN || connection < 0 ||
      playertab[seat].connbr != connection) {
    logwarning("*** enchantment request refused: caster %d is not of a seat of connection %d\n", caster, connection);
    return -4;
  }
  // Rituals lay their enchantments at level 0 and raise them at most to the
  // highest level, on a real square or over the whole world.
  const bool square = (x >= 0 && y >= 0) || (x == ENCHAT_GLOBAL && y == ENCHAT_GLOBAL);
  if (level < 0 || level > ENCHLEVEL_MAX || !square) {
    logwarning("*** enchantment request refused: level %d at %d,%d\n", level, x, y);
    return -5;
  }
  logdebug1("createench p%d by %s at %d,%d, ritual %d\n", owner, fullunitname(caster), x, y, ritual);
  const int32_t made = newench(caster, type, x, y, f[7], f[6], ritual, level);
  if (slot) *slot = made;
  return 1;
}
