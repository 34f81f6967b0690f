#include "turn/stars.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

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
#include "units/predicates.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/prefetch.h"
#include "world/randloc.h"
#include "world/rowscan.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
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
  // The owners' units lie mixed in the table, but each owner's mostly follow
  // one another by template: a run for each owner prices them once.
  std::array<abilityrun, MAXPLAYERS> runs;
  for (int32_t u = 0; u <= unitlast; u++) {
    // The records are read far apart: the next ones are asked for early.
    if (u + UNITSAHEAD < MAXUNITS) __builtin_prefetch(&unittab[u + UNITSAHEAD].hp);
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.owner < 0 || s.owner >= MAXPLAYERS) continue;
    gift[s.owner] += runability(u, FX_AUTOASTROLOGY, FXSUM, runs[s.owner]);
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
  // Only a terrain of forest or jungle can be a forest, and chopping one
  // square makes no other square one: those squares are picked down the
  // columns and chopped row by row, each asked in full when its turn comes.
  static rowscan woods;
  rowscanclear(woods, pl.y0 + pl.h);
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
      const int32_t t = squares[x][y].terrain;
      if (validterrain(t) && (terraintab[t].spec & (TSPEC_FOREST | TSPEC_JUNGLE))) rowscanmark(woods, x, y);
    }
  rowscanvisit(woods, [](int32_t x, int32_t y) {
    if (checktreq(TREQ_FORESTS, x, y) && rnd(100) < 15) chopsq(x, y);
  });
}

// A random living unit of the square, as randomunitonsq picks it, read from
// the square's own units: the horrors visit many squares in a month, and a
// pass over the whole unit table for each of them was most of the month's
// work.
static int32_t randomunithere(int32_t x, int32_t y) {
  static int32_t candidates[MAXRANDOMUNITS];
  int32_t count = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0 && count < MAXRANDOMUNITS; u = sqwalknext(u, x, y))
    candidates[count++] = u;
  return pickcandidate(candidates, count);
}

// The commanders standing on each square of the first w columns, in
// commander order, read once for a pass that moves and kills nobody: grc
// searches the whole commander table for every square it is asked about.
namespace {
struct comsquares {
  std::vector<std::pair<int32_t, int32_t>> at;  // (x * MAPH + y, commander), sorted
  bool made = false;
};
}  // namespace

// grc(x, y) from the kept commanders, read at the first question.
static int32_t randomcomhere(comsquares &cs, int32_t w, int32_t x, int32_t y) {
  if (!cs.made) {
    cs.made = true;
    cs.at.clear();
    for (int32_t c = 0; c <= comlast; c++) {
      const int32_t u = comtab[c].unr;
      if (u < 0 || u > unitlast) continue;
      const unit &s = unittab[u];
      if (s.hp >= 1 && s.x >= 0 && s.x < w && s.y >= 0 && s.y < MAPH) cs.at.emplace_back(s.x * MAPH + s.y, c);
    }
    std::sort(cs.at.begin(), cs.at.end());
  }
  static int32_t candidates[MAXCOMS];
  int32_t count = 0;
  const int32_t key = x * MAPH + y;
  auto it = std::lower_bound(cs.at.begin(), cs.at.end(), std::pair<int32_t, int32_t>(key, -1));
  for (; it != cs.at.end() && it->first == key; ++it) candidates[count++] = it->second;
  return pickcandidate(candidates, count);
}

void taintmonth() {
  if (taintleft <= 0) return;
  pophorrors(HORRORCHANCE_TAINTED);
  // Horrors mark the units that stand where the worlds touch.
  const int32_t w = planelast >= PLANE_VOID ? planes[PLANE_VOID].x0 : scanwidth;
  int32_t marked = 0;
  // Only the marks change below: no unit moves or dies.
  comsquares commanders;
  // Every square with units draws, but only a square with a gateway's portal
  // can be one: the others' draws decide nothing, so they are only counted,
  // and the generator is moved past them at once before the next draw that
  // matters.
  int64_t owed = 0;
  for (int32_t x = 0; x < w; x++) {
    prefetchcolumn(x + 1, worldh, offsetof(square, portal));
    for (int32_t y = 0; y < worldh; y++) {
      if (squnits[x][y] == 0) continue;
      const int16_t portal = squares[x][y].portal;
      if (portal != 4 && portal != -4) {
        owed++;
        continue;
      }
      skiprnd(owed);
      owed = 0;
      if (rnd(100) >= 50 || !checktreq(TREQ_VOIDGATEWAYS, x, y)) continue;
      const int32_t c = randomcomhere(commanders, w, x, y);
      const int32_t u = c >= 0 ? comtab[c].unr : randomunithere(x, y);
      if (u < 0 || unittab[u].owner == PL_HORRORS) continue;
      uint64_t &f = unittab[u].flags;
      if (!(f & UST_HORRORMARK)) {
        f |= UST_HORRORMARK;
      } else if (rnd(100) < 10) {
        f |= UST_GREATHORRORMARK;
      }
      marked++;
    }
  }
  skiprnd(owed);
  logdebug1("%d units horrormarked at terr %d\n", marked, TREQ_VOIDGATEWAYS);
  if (--taintleft == 0)
    worldnews(
        "The magic is no longer tainted and the horrors are no longer a major threat. Magic rituals can now be "
        "performed as usual.");
}

void taintbegins() {
  if (gameturn < 25) return;
  // An active Nexus makes taint three times rarer; the world is searched for
  // one only when the draw falls where that matters.
  const int32_t r = rnd(700);
  if (r >= 3 || (r >= 1 && nexusflag())) return;
  if (season != SEASON_WINTER || taintleft >= 1 || noevents) return;
  worldnews(
      "Horrors are drawing closer to our world and magic has become tainted. Performing any magical ritual is likely "
      "to attract horrors from the Void. Beware of using complex magic and stay away from places where the boundary "
      "between the worlds is thin.");
  taintleft = rolldieopenhalf(10) + 1;
}
