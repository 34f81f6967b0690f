#include "turn/stars.h"

#include <array>

#include "classes/classdata.h"
#include "classes/players.h"
#include "mapview/shownunit.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/worldroutines.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/planeshift.h"
#include "worldgen/popstr.h"

int16_t starmonths = 0, starcontrol = 0, starpower = 0;
int32_t starflags = 0;
int32_t hadesclose = 0;
int32_t taintleft = 0;

// Which slots read the stars by themselves: by their class, or by a living
// unit with the gift.
static void autoastrology() {
  std::array<int32_t, MAXPLAYERS> gift{};
  abilityrun run;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.owner < 0 || s.owner >= MAXPLAYERS) continue;
    gift[s.owner] += runability(u, FX_AUTOASTROLOGY, FXSUM, run);
  }
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    playertab[p].pflags &= ~PFLAG_AUTOASTROLOGY;
    if (getclassfx(playerclass[p], FX_AUTOASTROLOGY, 0) + gift[p] > 0) playertab[p].pflags |= PFLAG_AUTOASTROLOGY;
  }
}

void starreading() {
  if (--starmonths > 0) return;
  starmonths = static_cast<int16_t>(rolldieopenhalf(4));
  starcontrol = static_cast<int16_t>(rnd(3) - 1);
  if (rnd(100) < 33) {
    const int32_t r = rnd(5);
    starcontrol = static_cast<int16_t>(r - 2);
    // The darkest reading does not last as long, but a month at least.
    if (r == 0) starmonths = static_cast<int16_t>((starmonths > 2 ? starmonths : 2) - 1);
  }
  starpower = static_cast<int16_t>(rnd(3) - 1);
  if (rnd(100) < 33) starpower = static_cast<int16_t>(rnd(5) - 2);
  starflags = 0;
  if (rnd(100) < 10) starflags = STARFLAG_UNREADABLE;
  if (rnd(100) < 5) starflags = STARFLAG_WATERSTAR;
  autoastrology();
}

void horrormarks() { pophorrors(HORRORCHANCE); }

void hadesclosemonth() {
  if (hadesclose <= 0) return;
  hadesclose--;
  planeshiftmonsters(20, 40, "Dispossessed Spirit");
  if (hadesclose == 0)
    worldnews(
        "Hades has returned to normal alignment with Veltmark. Dispossessed spirits are no longer able to cross the "
        "Veil between Life and Death.");
}

void hadescomes() {
  if (gameturn < 37) return;
  if (rnd(1000) >= 2 || season != SEASON_AUTUMN || hadesclose >= 1) return;
  worldnews(
      "Hades, the realm of the dead, has shifted unusually close to the realm of the living. Dispossessed spirits are "
      "likely to appear in places where there has been much death and the Veil between worlds has become thin. There "
      "is no telling how long this anomalous conjunction will last.");
  hadesclose = rolldieopenhalf(10) + 1;
}

void hadesmonument() {
  if (gameturn < 49) return;
  if (rnd(1000) >= 8 || noevents) return;
  int32_t x, y;
  if (!randloc(PLANE_VELTMARK, TERR_OLDCASTLERUIN, x, y) || !onmap(x, y)) return;
  if (squares[x][y].owner != PL_INDEPENDENTS) return;
  int32_t cnr = -1;
  getshownunit(-1, x, y, -1, -1, &cnr);
  if (cnr < 0) return;
  changeloyalty(x, y, "", PL_INDEPENDENTS);
  msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "World News",
      "It is said that %s has started to construct the Monument of Hades. A construction that will draw the spirits "
      "of Hades to it and empower them to kill the living beings of Veltmark. This construction must be stopped if "
      "Veltmark is to survive.",
      fullcomname(cnr));
  popstr(PL_HADES, x, y, "Unfinished Monument", 100);
  setholdit(x, y, 1);
}

void hadesforests() {
  if (rnd(100) < 50) return;
  if (PLANE_HADES > planelast) return;
  const plane &pl = planes[PLANE_HADES];
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      if (checktreq(TREQ_FORESTS, x, y) && rnd(100) < 15) chopsq(x, y);
}

void taintmonth() {
  if (taintleft <= 0) return;
  pophorrors(HORRORCHANCE_TAINTED);
  // Horrors mark the units that stand where the worlds touch.
  const int32_t w = planelast >= PLANE_VOID ? planes[PLANE_VOID].x0 : scanwidth;
  int32_t marked = 0;
  for (int32_t x = 0; x < w; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (squnits[x][y] == 0) continue;
      if (rnd(100) >= 50 || !checktreq(TREQ_VOIDGATEWAYS, x, y)) continue;
      const int32_t c = grc(x, y);
      const int32_t u = c >= 0 ? comtab[c].unr : randomunitonsq(x, y, 0, 0, 0);
      if (u < 0 || unittab[u].owner == PL_HORRORS) continue;
      uint64_t &f = unittab[u].flags;
      if (!(f & UST_HORRORMARK)) {
        f |= UST_HORRORMARK;
      } else if (rnd(100) < 10) {
        f |= UST_GREATHORRORMARK;
      }
      marked++;
    }
  logdebug1("%d units horrormarked at terr %d\n", marked, TREQ_VOIDGATEWAYS);
  if (--taintleft == 0)
    worldnews(
        "The magic is no longer tainted and the horrors are no longer a major threat. Magic rituals can now be "
        "performed as usual.");
}

void taintbegins() {
  const int32_t nexus = nexusflag();
  if (gameturn < 25) return;
  if (rnd(700) >= (nexus ? 1 : 3) || season != SEASON_WINTER || taintleft >= 1 || noevents) return;
  worldnews(
      "Horrors are drawing closer to our world and magic has become tainted. Performing any magical ritual is likely "
      "to attract horrors from the Void. Beware of using complex magic and stay away from places where the boundary "
      "between the worlds is thin.");
  taintleft = rolldieopenhalf(10) + 1;
}
