#include "world/conquest.h"

#include "battle/battlestate.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/uihooks.h"
#include "turn/victory.h"
#include "units/checker.h"
#include "units/founditems.h"
#include "units/squarequeries.h"
#include "world/setterrain.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "worldgen/placement.h"

void checkconqsq(int32_t x, int32_t y) {
  if (!onmap(x, y) || x >= scanwidth || squnits[x][y] <= 0) return;
  square &sq = squares[x][y];
  // Only a square where somebody has fighting units can change hands.
  const int32_t f = strongestowner(x, y);
  if (f < 0) return;
  // The strongest army holds the square unless its side already does.
  if (sq.defender < 0 || sq.defender >= MAXPLAYERS || (sq.defender != f && !sameteam(sq.defender, f)))
    sq.defender = static_cast<int16_t>(f);
  // An enemy loses the square at once, an ally when it has nobody left here.
  const int32_t o = sq.owner;
  if ((o != f && !sameteam(o, f)) || ownermaxhp(o, x, y) <= 0) conqsq(x, y, f);
}

// Items lying on the square go to the conqueror's units, once.
static void finditems(int32_t x, int32_t y) {
  int16_t found[SQITEMS];
  int32_t n = 0;
  for (int32_t k = 0; k < SQITEMS && sqitems[x][y][k] != -1; k++) {
    found[n++] = sqitems[x][y][k];
    logdebug1("finditemsA %d %d = %d\n", x, y, sqitems[x][y][k]);
  }
  sqitems[x][y][0] = -1;
  // On the turn screen a fading line, in a box while battles are drawn, else a message.
  const int32_t mode = turnscreenrunning ? FOUND_FADING : batshow ? FOUND_BOX : FOUND_MESSAGE;
  for (int32_t k = 0; k < n; k++) {
    logdebug1("finditemsB %d %d = %d\n", x, y, found[k]);
    founditem(x, y, found[k], mode, 0);
  }
}

void conqsq(int32_t x, int32_t y, int32_t p) {
  logdebug2("conqsq %s by %d\n", sqname(x, y), p);
  if (!onmap(x, y) || p >= MAXPLAYERS) return;
  square &sq = squares[x][y];
  // Nobody's square that nobody wants, with nothing on it.
  if ((sq.owner == PL_INDEPENDENTS || sq.owner == -1) && !sqownable(-1, x, y) && (sq.spec & ~SQ_COLDBASE) == 0 &&
      sqitems[x][y][0] == -1) {
    logdebug2("conqsq - not necessary\n");
    return;
  }
  // A dormant computer player wakes up when it loses a square.
  const int32_t w = sq.owner;
  if (w >= 0 && p < MAXHUMANSLOTS && controller[w] == CTRL_DORMANT && p != w) controller[w] = CTRL_AI;
  if (p < 0) {
    // Taken by nobody, the square goes back to the independents.
    sq.defender = -1;
    setsqowner(x, y, PL_INDEPENDENTS);
    removedeadplayers();
  } else {
    // The conqueror breaks its enemies' enchantments, keeps the square when it
    // is worth owning, and finds the items lying there.
    sq.defender = static_cast<int16_t>(p);
    conquerench(p, x, y);
    if (sq.owner != p && !sameteam(sq.owner, p)) setsqowner(x, y, PL_INDEPENDENTS);
    if (sqownable(p, x, y)) setsqowner(x, y, p);
    removedeadplayers();
    if (p < MAXHUMANSLOTS && sqitems[x][y][0] != -1) finditems(x, y);
  }
  // The hold flag clears, the change is sent on, and incomes are reckoned anew.
  setholdit(x, y, 0);
  sendsquarealteration(p, x, y);
  resetincomecache();
  bc("exit conqsq", debuglevel);
}
