#include "net/serveractions.h"

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/priests.h"
#include "net/netsync.h"
#include "net/packets.h"
#include "runtime/log.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"

int32_t serverspecialaction(int32_t connection, const uint8_t *bytes, int32_t length) {
  packetreader r = readpacket(bytes, length);
  const uint8_t kind = getbyte(r);
  const int32_t player = getshort(r);
  const int32_t code = getshort(r);
  const int32_t value = getint(r);
  if (r.overrun || kind != PKT_SPECIALACTION) {
    logwarning("*** special action refused: %d bytes of kind %d\n", length, kind);
    return SPA_BADPACKET;
  }
  // A client may speak only for the human seats it holds; a seat left or
  // handed to the computer keeps its last connection number.
  if (player < 0 || player >= MAXPLAYERS || connection < 0 || controller[player] != CTRL_HUMAN ||
      playertab[player].connbr != connection) {
    logwarning("*** special action refused: player %d from connection %d\n", player, connection);
    return SPA_BADPLAYER;
  }
  logdebug1(" p %d starting %d\n", player, code);
  // The ceremonies need a priest of their level among the seat's commanders
  // on the server's own copy of the world.
  const int32_t needed = code == SPA_PRIESTSEAL ? SEALPRIEST
                         : code == SPA_CRUSADE || code == SPA_INQUISITION ? GREATPRIEST
                                                                           : 0;
  if (needed > 0 && seatpriestlevel(player) < needed) {
    logwarning("*** special action refused: p%d has no priest of level %d for %d\n", player, needed, code);
    return SPA_REFUSED;
  }
  switch (code) {
    case SPA_PRIESTSEAL:
    case SPA_ITEMSEAL:
      // The server counts the seal itself; the client's new count is only its view.
      if (sealsbroken >= MAXSEALS) return SPA_IGNORED;
      sealsbroken++;
      return SPA_APPLIED;
    case SPA_CRUSADE:
      // The same conditions the ceremony tests: an enemy target and no
      // Grand Master anywhere yet.
      if (value < 0 || value >= MAXPLAYERS || sameteam(player, value) ||
          countnamedunits(-1, -1, "Grand Master") > 0) {
        logwarning("*** special action refused: crusade of p%d against %d\n", player, value);
        return SPA_REFUSED;
      }
      startcrusade(player, value);
      return SPA_APPLIED;
    case SPA_INQUISITION:
      if (countnamedunits(-1, -1, "High Inquisitor") > 0) {
        logwarning("*** special action refused: inquisition of p%d\n", player);
        return SPA_REFUSED;
      }
      callinquisition(player);
      return SPA_APPLIED;
    default:
      return SPA_IGNORED;
  }
}
