#include "turn/loners.h"

#include "classes/players.h"
#include "classes/teams.h"
#include "mapview/shownunit.h"
#include "movement/independents.h"
#include "movement/wanderers.h"
#include "runtime/log.h"
#include "runtime/uihooks.h"
#include "units/checker.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"

void moveloners(int32_t p) {
  logdebug1("moveplayerloners\n");
  // Every move marks the map's shown units stale; held, the map is marked
  // once for the moves that no question about it comes between.
  holddrawcache();
  resetdrawcache();
  clearindepmoved();
  // Each step counts both squares' armies anew; the running index lets that
  // read the two squares' units instead of walking the whole unit table.
  // Building it is a pass over the table too, so it starts at the first
  // loner: most players have none.
  bool indexed = false;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.owner != p || s.hp < 1 || s.x < 0 || s.y < 0 || s.mnr < 0) continue;
    if (!(montab[s.mnr].move & MV_LONER)) continue;
    if (!indexed) {
      startliveindex();
      indexed = true;
    }
    // A loner that is blocked gets more tries in the same month.
    for (int32_t t = 0; t < LONERTRIES; t++) lonermove(u);
    showmsg(-1, "%s", "");
  }
  if (indexed) stopliveindex();
  releasedrawcache();
  bc("exit moveplayerloners", debuglevel);
}

void movestrays(int32_t p) {
  logdebug1("moveplayerstupids\n");
  holddrawcache();
  resetdrawcache();
  clearindepmoved();
  // The independents' own strays moved in their turn.
  if (p >= 0 && p < PL_INDEPENDENTS) {
    for (int32_t x = 0; x < scanwidth; x++) {
      showmsg(-1, "%s", "");
      for (int32_t y = 0; y < worldh; y++) {
        if (squnits[x][y] == 0) continue;
        const int32_t d = squares[x][y].defender;
        const bool ours = d == p || (d >= 0 && d < MAXPLAYERS && playertab[p].team > 0 &&
                                     playertab[d].team == playertab[p].team);
        if (squnits[x][y] != -1 && !ours) continue;
        if (wandererat(x, y)) continue;
        if (countunitsbymove(p, x, y, MV_STUPID) >= 1 && !indepmoved[x][y]) moveindepsquare(p, x, y, MV_STUPID);
        if (countunitsbymove(p, x, y, MV_SEMISTUPID) >= 1 && !indepmoved[x][y])
          moveindepsquare(p, x, y, MV_SEMISTUPID);
      }
    }
  }
  releasedrawcache();
  bc("exit moveplayerstupids", debuglevel);
}
