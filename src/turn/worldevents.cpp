/*
 * Rolls for rare world events: drought, strange mist, Evil Times and the opening of gateways to
 * Inferno and the Primal Plane. Each public function draws its own chance, checks the turn, the
 * season or the counters of other events, and then changes squares, places units and sends news.
 * Drought, mist and Evil Times last through the shared counters droughtleft, mistleft and
 * eviltimesleft, which also keep some events from overlapping. A gateway has no counter here; it
 * lives in the portal field of its square. The local helpers pick a site or a cultist and give up
 * quietly when nothing suits.
 */
#include "turn/worldevents.h"

#include <cstdio>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/fireseasons.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/monthend.h"
#include "turn/skymist.h"
#include "turn/squareclean.h"
#include "turn/voidevents.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/names.h"
#include "units/squarequeries.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/conquest.h"
#include "world/ground.h"
#include "world/occupancy.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "world/vision.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"
#include "worldgen/worldterrains.h"

// unit.flags2: the unit stays where it is, as the gateway's devils do.
static constexpr uint64_t GATEHOLD = uint64_t{1} << 41;

void droughtstarts() {
  if (gameturn >= DROUGHT_FROMMONTH) {
    const int32_t r = rnd(600);
    // The roll passes 30 times in 600, or 5%, and counts only while the whole summer is still
    // ahead, so a summer gets one chance. A running mist or bumper harvest rules the drought out.
    if (r < 30 && season == SEASON_SUMMER && seasonleft == SEASONMONTHS &&
        bumperharvest <= 0 && mistleft <= 0) {
      worldnews("A drought has struck Veltmark. Income for all farms will be "
                "reduced this summer.");
      droughtleft = DROUGHT_MONTHS;
    }
  }
  // The mist counter runs down here on every call, whether or not a drought was possible. It drops
  // after the drought test, so a mist in its last month still blocks a drought.
  if (mistleft > 0)
    mistleft--;
}

void strangemist() {
  if (gameturn <= 25)
    return;
  // The chance is 3 in 1000. A mist that is still running blocks a new one only while its counter
  // is at STRANGEMIST_CALM or above.
  if (rnd(1000) >= 3 || droughtleft >= 1 || mistleft >= STRANGEMIST_CALM ||
      noevents)
    return;
  const plane &main = planes[PLANE_VELTMARK];
  for (int32_t y = main.y0; y < main.y0 + main.h; y++)
    for (int32_t x = main.x0; x < main.x0 + main.w; x++) {
      const int32_t t = squares[x][y].terrain;
      // The roll comes before the terrain tests, so every square of the plane uses one draw
      // whatever lies on it. About nine in ten of the squares that are neither void nor deep sea
      // get the mist flag.
      if (rnd(100) < 90 && t != TERR_VOID && t != TERR_DEEPSEA)
        squares[x][y].spec |= SQ_MIST;
    }
  if (planelast >= PLANE_SKY) {
    const plane &sky = planes[PLANE_SKY];
    for (int32_t y = sky.y0; y < sky.y0 + sky.h; y++)
      for (int32_t x = sky.x0; x < sky.x0 + sky.w; x++)
        if (rnd(100) < 60 && squares[x][y].terrain == TERR_SKY &&
            terrainlast >= TERR_DISPERSINGCLOUDS)
          squares[x][y].terrain = TERR_DISPERSINGCLOUDS;
    // The loop writes the terrain straight into the squares, so the ground is worked out once
    // afterwards for the whole sky plane.
    calcground(sky.x0, sky.y0, sky.w, sky.h, TERR_DISPERSINGCLOUDS);
  }
  mistleft = STRANGEMIST_MONTHS;
  worldnews("A strange mist has appeared. The entire continent is covered by "
            "this thick obscuring mist and it is "
            "almost impossible to know where you are going.");
}

// Any living undead on the square.
static bool undeadon(int32_t x, int32_t y) {
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 && s.x == x && s.y == y && (unitmonsterflags(u) & SPEC_UNDEAD))
      return true;
  }
  return false;
}

// A brigand proclaims himself king in an old castle ruin that nobody but
// brigands holds.
static void banditking() {
  int32_t x, y;
  randloc(PLANE_VELTMARK, TERR_OLDCASTLERUIN, x, y);
  // A column below 1 is taken to mean that no site was found; the other site searches here use the
  // same test.
  if (x < 1)
    return;
  const int32_t o = squares[x][y].owner;
  if (o >= 0 && o != PL_INDEPENDENTS)
    return;
  if (undeadon(x, y))
    return;
  // An empty ruin passes, while an occupied one needs at least one Brigand or Bandit in it.
  if (squnits[x][y] != 0 && countnamedunits(x, y, "Brigand") == 0 &&
      countnamedunits(x, y, "Bandit") == 0)
    return;
  populate(x, y, "Bandit King", POP_COMMANDER, PL_INDEPENDENTS, -1);
  populate(x, y, "Bandit", rolldiceopen(6, 3 * worldwilder()), PL_INDEPENDENTS,
           -1);
  setholdit(x, y, 1);
  worldnews("A Brigand has taken residence in an old castle ruin and "
            "proclaimed himself Champion of the Common "
            "People and King of all Veltmark. Obviously a false king, but "
            "brigands are flocking to his cause.");
}

// A free port becomes a haven for pirates.
static void piratehaven() {
  int32_t x, y;
  randloc(PLANE_VELTMARK, TREQ_COAST, x, y);
  if (x < 1)
    return;
  square &sq = squares[x][y];
  if (sq.defender != PL_INDEPENDENTS && sq.defender >= 0)
    return;
  if (sq.owner != PL_INDEPENDENTS && sq.owner >= 0)
    return;
  if (sq.terrain < TERR_PORTWEST || sq.terrain > TERR_PORTSOUTH)
    return;
  // The four-way port terrains are shifted by a fixed offset to their pirate form, which keeps the
  // direction of the port. If the terrain table does not reach that far the port keeps its look,
  // but the pirates still come and take it.
  if (terrainlast >= sq.terrain + TERR_PIRATEPORT_OFFSET)
    sq.terrain = static_cast<int16_t>(sq.terrain + TERR_PIRATEPORT_OFFSET);
  populate(x, y, "Pirate", rolldiceopen(6, 2 * worldwilder()), PL_INDEPENDENTS,
           -1);
  conqsq(x, y, PL_INDEPENDENTS);
  setholdit(x, y, 1);
  // The news names the port as players know it, not by its log label.
  char name[SQLABEL_SIZE];
  std::snprintf(name, sizeof name, "%s", sqdescr(-1, x, y));
  msg(-1, MSGTO_ALL, x, y, MSG_KNOWNEVENT, 0, "Evil Times",
      "%s has turned into a haven for pirates.", name);
}

// Brigands make a lair of an empty forest.
static void brigandlair() {
  int32_t x, y;
  randloc(PLANE_VELTMARK, TERR_FOREST, x, y);
  if (x < 1 || squnits[x][y] != 0)
    return;
  const int32_t t = squares[x][y].terrain;
  if (validterrain(t))
    logdebug1("eviltimes: new brigand lair at %s[%d,%d]\n", terraintab[t].name,
              x, y);
  else
    logdebug1("eviltimes: new brigand lair at noterr[%d,%d]\n", x, y);
  squares[x][y].terrain = TERR_BRIGANDLAIR;
  populate(x, y, "Bandit", rolldiceopen(6, 2 * worldwilder()), PL_INDEPENDENTS,
           -1);
  conqsq(x, y, PL_INDEPENDENTS);
  areamsg(MSGTO_ALL, x, y,
          "A new brigand lair has been discovered in a forest.");
}

void eviltimesmonth() {
  if (eviltimesleft <= 0)
    return;
  // The last month only brings the news of the end. A counter of 4 gives three months that may
  // bring an event, and the fourth call closes the Evil Times.
  if (eviltimesleft-- == 1) {
    worldnews("The Evil Times have come to an end.");
    return;
  }
  const int32_t first = rnd(100);
  if (first < 50 && randomnamedunitinrange(-1, "Bandit King", 0, 0, 0) < 0) {
    banditking();
    return;
  }
  // Pirates come when both rolls pass, 70% times 25%, or 17.5%. The lair reuses the first roll: a
  // value under 30 is also under 50, so this point is reached with it only when a Bandit King
  // already exists.
  if (rnd(100) >= 30 && rnd(100) < 25)
    piratehaven();
  else if (first < 30)
    brigandlair();
}

void eviltimesbegin() {
  if (gameturn < EVILTIMES_FROMMONTH)
    return;
  if (rnd(700) >= 4 || season != SEASON_AUTUMN || eviltimesleft >= 1)
    return;
  worldnews("Evil Times. There is a strong sense of evil all over the world of "
            "Veltmark. Murderers, bandits and "
            "brigands are thriving.");
  // The counter is set only when no Evil Times are running, so a new spell never lengthens an old
  // one.
  eviltimesleft = 3 + rolldieopen(3);
}

// The cultist of the ability who may open a gateway: one of the independents
// of the main world, else one of the Empire's; -1 none.
static int32_t gateopener(int32_t ability) {
  const int32_t u = findunitbyability(PL_INDEPENDENTS, PLANE_VELTMARK, -1, -1,
                                      ability, 1, 100, 1);
  if (u >= 0)
    return u;
  return findunitbyability(PL_EMPIRE, PLANE_VELTMARK, -1, -1, ability, 1, 100,
                           1);
}

// The opener stands on the main world, off its first row and column.
static bool openerplaced(int32_t u, int32_t &x, int32_t &y) {
  x = unittab[u].x;
  y = unittab[u].y;
  return getplane(x, y) == PLANE_VELTMARK && x >= 1 && y >= 1;
}

void infernogateway() {
  if (gameturn < GATEWAYS_FROMMONTH)
    return;
  if (rnd(100) >= 2)
    return;
  // The chance grows with the game's age and the size factor. A product of 50 passes 5% of the
  // time, which with the 2% roll above makes 0.1% a call; a product of zero or less never passes.
  if (rnd(1000) >= (gameturn - INFERNOGATE_MONTHBASE) * sizefactor || noevents)
    return;
  const int32_t u = gateopener(FX_MADCULTIST);
  int32_t x, y;
  if (u < 0 || !openerplaced(u, x, y))
    return;
  msg(-1, MSGTO_ALL, x, y, MSG_EVENT, 0, "World News",
      "A %s has found and opened an old gateway to Inferno. Veltmark risks "
      "getting overrun by devils and demons if "
      "this gateway isn't closed again.",
      unitname(u));
  setterrain(x, y, TERR_INFERNOGATEWAY);
  // The number lies between 1000 and 10999, which fits the 16-bit portal field. The far end gets
  // the same number, and that is what pairs the two squares.
  const int32_t number = 1000 + rnd(10000);
  squares[x][y].portal = static_cast<int16_t>(number);
  revealcircle(-1, x, y, 1, 0.5f);

  // The cult and its bound servants go over to Inferno with the devils
  // that come through.
  infernoconvert(x, y, FX_MADCULTIST);
  infernoconvert(x, y, FX_INFERNOBOUND);
  populate(x, y, "Devil", rolldieopenhalf(4) - 1, PL_INFERNO, -1);
  populate(x, y, "Fiend of Darkness", rolldieopenhalf(4), PL_INFERNO, -1);
  // This runs after the conversions and placements, so converted cultists standing here are held
  // along with the new devils.
  for (int32_t v = 0; v <= unitlast; v++) {
    unit &s = unittab[v];
    if (s.hp > 0 && s.owner == PL_INFERNO && s.x == x && s.y == y)
      s.flags2 |= GATEHOLD;
  }
  updatesqarmy(x, y);
  setholdit(x, y, 1);

  // The other end of the gateway, in the wastes of Inferno.
  int32_t ix, iy;
  if (randloc2(PLANE_INFERNO, RL2_DRYLAND, 0, 1, TERR_FROZENWASTE,
               TERR_INFERNALWASTE, ix, iy)) {
    setterrain(ix, iy, TERR_GATEWAYTOVELTMARK);
    squares[ix][iy].portal = static_cast<int16_t>(number);
  }
}

void primalgateway() {
  if (gameturn < GATEWAYS_FROMMONTH)
    return;
  if (rnd(100) >= 2)
    return;
  if (rnd(1000) >= (gameturn - PRIMALGATE_MONTHBASE) * sizefactor || noevents)
    return;
  const int32_t u = gateopener(FX_PRIMALCULT);
  if (u < 0)
    return;
  // Only one primal gate may stand in the main world at a time.
  if (countportals(-1, PLANE_VELTMARK, PORTAL_PRIMALGATE) > 0)
    return;
  int32_t x, y;
  if (!openerplaced(u, x, y) || !checktreq(TERR_ANCIENTFOREST, x, y))
    return;
  logdebug1("primalgate %s opens at %d,%d\n", fullunitname(u), x, y);
  char plural[PLURALNAME_SIZE];
  pluralname(2, unitname(u), plural);
  msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "World News",
      "A group of %s has found and foolishly opened a gateway to the Primal "
      "Plane. All Ancient Forest in Veltmark "
      "are now accessible from the Primal Plane and will attract beasts from "
      "there. Veltmark risks getting overrun "
      "by animals and primal beasts if this gateway isn't closed again.",
      plural);
  // The square keeps its forest terrain and gets a fixed marker instead of a pair number.
  // movewanderers counts this same marker to decide whether independent wanderers of kind 12 may
  // move while on the Primal Plane.
  squares[x][y].portal = PORTAL_PRIMALGATE;
  populate(x, y, "Sacred Moose", 2, PL_INDEPENDENTS, -1);
  updatesqarmy(x, y);
  setholdit(x, y, 1);
}
