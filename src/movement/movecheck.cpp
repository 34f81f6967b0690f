#include "movement/movecheck.h"

#include <algorithm>
#include <cstdlib>

#include "classes/players.h"
#include "movement/pathfind.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/folindex.h"
#include "units/movetype.h"
#include "units/planetransit.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

// A unit whose strides through Hades cost less (the rule that grants it lies
// elsewhere).
static constexpr uint64_t BONUS_HADESSTRIDE = bit(25);
static constexpr int32_t HADESDISCOUNT_CHANCE = 75;  // percent, per try
static constexpr int32_t HADESDISCOUNT_FIRST = 2000;
static constexpr int32_t HADESDISCOUNT_SECOND = 1000;

// Step costs in mAP that the rules below name.
static constexpr int32_t MAP_DIGSTRAIGHT = 5000;
static constexpr int32_t MAP_PASSWALL = 3000;
static constexpr int32_t MAP_HARD = 2000;

// The commander's own unit, -1 for a bad or free commander.
static int32_t ownunit(int32_t cnr) {
  if (cnr < 0 || cnr > comlast) return -1;
  const int32_t unr = comtab[cnr].unr;
  return unr >= 0 && unr < MAXUNITS ? unr : -1;
}

static bool isdiagonal(int32_t dx, int32_t dy) { return std::abs(dx) == 1 && std::abs(dy) == 1; }

static uint64_t tspec(int32_t t) { return validterrain(t) ? terraintab[t].spec : 0; }

// The checks both start tests share, up to the dead unit; 0 refused.
static int32_t commanderready(int32_t cnr) {
  if (cnr < 0) {
    logdebug2("ms: cnr %d\n", cnr);
    return 0;
  }
  if (cnr > comlast) {
    logdebug2("ms: unr %d\n", -1);
    return 0;
  }
  const int32_t unr = comtab[cnr].unr;
  if (unr < 0 || unr >= MAXUNITS) {
    logdebug2("ms: unr %d\n", unr);
    return 0;
  }
  if (unittab[unr].hp <= 0) {
    logdebug2("ms: dead\n");
    return 0;
  }
  gapl(cnr);
  return 1;
}

static bool nowhere(const unit &u) { return u.x < 0 || u.y < 0; }
static bool inbattle(const unit &u) { return onmap(u.x, u.y) && squnits[u.x][u.y] < 0; }

int32_t maystartmove(int32_t cnr) {
  if (!commanderready(cnr)) return 0;
  const int32_t unr = comtab[cnr].unr;
  const unit &u = unittab[unr];
  if (u.apused >= appermonth(unr)) {
    logdebug2("ms: gap\n");
    return 0;
  }
  if (nowhere(u)) {
    logdebug2("ms: nowhere\n");
    return 0;
  }
  if (inbattle(u)) {
    logdebug2("ms: incmbt\n");
    return 0;
  }
  if (unitstatusflags(unr) & UST_INSANE) {
    logdebug2("ms: insane\n");
    return 0;
  }
  return 1;
}

int32_t maystartmove2(int32_t cnr) {
  if (!commanderready(cnr)) return 0;
  const int32_t unr = comtab[cnr].unr;
  const unit &u = unittab[unr];
  if (nowhere(u) || inbattle(u) || (unitstatusflags(unr) & UST_INSANE)) return 0;
  logdebug2("ms2: ok\n");
  return 1;
}

int32_t maymove(int32_t cnr) {
  if (!maystartmove(cnr)) return 0;
  if (gaplwu(cnr) < 1) {
    logdebug2("mm: gapwu\n");
    return 0;
  }
  return 1;
}

// May an army standing on land board the sea square (x, y): a living unit
// of the owner there carries passengers.
static bool mayboard(int32_t owner, int32_t x, int32_t y) {
  if (owner < 0 || owner >= MAXPLAYERS || squnits[x][y] == 0) return false;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y))
    if (unittab[u].owner == owner && unitability(u, FX_TRANSPORT, FXSUM, nullptr, 0, nullptr) > 0) return true;
  return false;
}

entrant entrantof(int32_t cnr, int64_t mt) {
  entrant e{cnr, ownunit(cnr), -1, -1, -1, -1, mt, false, false};
  if (e.unr >= 0) {
    const unit &u = unittab[e.unr];
    e.owner = u.owner;
    e.ux = u.x;
    e.uy = u.y;
    e.from = sqterrain(u.x, u.y);
    e.hadesstride = (u.flags2 & BONUS_HADESSTRIDE) != 0;
  }
  return e;
}

// canentersq for the entrant: the square's terrain in t (-1 none), or 0.
// Written out in its two callers, one of them run for every square a path
// search prices.
[[gnu::always_inline]] static inline int32_t canenter(const entrant &e, int32_t x, int32_t y, int32_t diagonalonly,
                                                      int32_t &t) {
  t = -1;
  if (x < 0 || y < 0 || x >= scanwidth || y >= worldh || x >= worldw) return 0;
  // sqterrain, read straight: the square lies on the map.
  t = squares[x][y].terrain;
  if (t >= MAXTERRAINS) t = -1;
  if (!validterrain(t)) return 0;
  const uint64_t to = terraintab[t].spec;

  // Where the mover stands.
  const bool diagonal = e.unr >= 0 && isdiagonal(x - e.ux, y - e.uy);
  const uint64_t m = e.mt == -1 ? armymovetype(e.cnr) : static_cast<uint64_t>(e.mt);

  // Walls are passed only by an army that passes walls, led by a commander
  // that does; a digging army meets them only on diagonal steps.
  if (terraintab[t].apcost == APCOST_WALL && (diagonalonly == 0 || diagonal)) {
    if (!(gmt(e.unr) & MV_PASSWALL) || !(m & MV_PASSWALL)) return 0;
  }

  // The sky is entered from outside it only in flight; within it an army
  // keeps going as it is.
  if (t == TERR_SKY && e.from != TERR_SKY && !(m & (MV_FLYING | MV_FLOAT))) return 0;
  if (m & (MV_FLYING | MV_FLOAT)) return 1;

  // A land army may board its owner's carrier at sea; otherwise water
  // without a footing drowns it.
  const bool swims = (m & (MV_WATER | MV_SHIPMOVE)) != 0;
  const bool fromland = !(tspec(e.from) & TSPEC_WATER);
  const bool boards = fromland && (to & TSPEC_WATER) && !swims && !(to & TSPEC_VOID) && mayboard(e.owner, x, y);
  if (!boards && (to & TSPEC_WATER) && !swims && !(to & TSPEC_NODROWN)) return 0;

  // An army bound to water lands only where ships dock.
  if ((to & (TSPEC_WATER | TSPEC_VOID | TSPEC_NODROWN)) || !(m & MV_NOLAND)) return 1;
  return (m & MV_SHIPMOVE) && (to & TSPEC_PORT) ? 1 : 0;
}

int32_t canentersq(int32_t cnr, int64_t mt, int32_t x, int32_t y, int32_t diagonalonly) {
  if (x < 0 || y < 0 || x >= scanwidth || y >= worldh || x >= worldw) return 0;
  if (!validterrain(sqterrain(x, y))) return 0;
  int32_t t;
  return canenter(entrantof(cnr, mt), x, y, diagonalonly, t);
}

int32_t armycanenter(int32_t cnr, int32_t x, int32_t y) {
  if (getplane(x, y) < 0) return 0;
  if (ownunit(cnr) < 0) return 0;
  // The commander and its followers in unit order, as a walk of the whole
  // table meets them, so that a unit without a template stops the game at
  // the same unit.
  const int32_t own = comtab[cnr].unr;
  auto tunnels = [](int32_t u) { return unittab[u].hp > 0 && (gmt(u) & MV_TUNNEL); };
  bool ownseen = own > unitlast, found = false;
  for (int32_t u = firstfollower(cnr); u >= 0 && u <= unitlast && !found; u = nextfollower(u)) {
    if (unittab[u].fol != cnr) continue;
    if (!ownseen && own <= u) {
      ownseen = true;
      if (own < u && tunnels(own)) {
        found = true;
        break;
      }
    }
    found = tunnels(u);
  }
  if (!ownseen && !found) found = tunnels(own);
  return canentersq(cnr, -1, x, y, found ? 1 : 0);
}

// The walking cost of terrain t: its action points in mAP changed by the
// army's way of walking and the snow penalty s.
static int32_t walkcost(uint64_t mt, uint64_t spec, int32_t ap, int32_t s) {
  const int32_t a = ap * MAPPERAP;
  int32_t c;
  if ((mt & MV_SWAMP) && (spec & TSPEC_SWAMP)) {
    c = a + s - 2 * MAPPERAP;
  } else if ((mt & MV_MOUNTAIN) && (spec & TSPEC_MOUNTAIN)) {
    if (mt & MV_HUGE) c = a + s - 2 * MAPPERAP;
    else if (!(mt & MV_SNOWWALKER)) c = a + s - MAPPERAP;
    else c = a - MAPPERAP;
  } else if (mt & MV_HUGE) {
    c = a + s - MAPPERAP;
  } else if (spec & TSPEC_MOUNTAIN) {
    if (mt & MV_MOUNTAINWALKER) c = a + s - MAPPERAP;
    else if (mt & MV_SNOWWALKER) c = a;
    else c = a + s;
  } else if (spec & TSPEC_DESERT) {
    c = (mt & (MV_DESERT | MV_HUGE)) ? a - MAPPERAP : a;
  } else if ((mt & (MV_SHIPMOVE | MV_ARMYONLY)) && (spec & TSPEC_WATER)) {
    c = MAPPERAP;
  } else {
    c = (mt & MV_SNOWWALKER) ? a : a + s;
  }
  return std::max(c, MAPPERAP);
}

int32_t mayentersquare(int32_t cnr, int32_t x, int32_t y, int32_t tunnel) {
  const int32_t unr = ownunit(cnr);
  if (unr < 0) return MAPPERAP;
  // A running search knows whether its own army is stationary.
  if (cnr == waycachecom ? waycachest != 0 : isst(unr) != 0) return MAPREFUSED;
  const uint64_t mt = cnr == waycachecom ? static_cast<uint64_t>(waycachemt) : armymovetype(cnr);
  return entrycost(entrantof(cnr, static_cast<int64_t>(mt)), x, y, tunnel);
}

int32_t entrycost(const entrant &e, int32_t x, int32_t y, int32_t tunnel) {
  if (e.unr < 0) return MAPPERAP;
  if (e.stationary) return MAPREFUSED;
  const uint64_t mt = static_cast<uint64_t>(e.mt);
  int32_t t;
  if (!canenter(e, x, y, tunnel, t)) {
    if (debuglevel >= 3) logdebug3("mayentersquare %d,%d failed (mt 0x%x)\n", x, y, static_cast<uint32_t>(mt));
    return MAPREFUSED;
  }
  const terrain &tt = terraintab[t];
  const int32_t ap = tt.apcost;
  if (ap == APCOST_LABYRINTH) return APCOST_LABYRINTH * MAPPERAP;

  // Striding through Hades may cost up to two points less.
  int32_t d = 0;
  if (e.hadesstride && getplane(x, y) == PLANE_HADES) {
    if (rnd(100) < HADESDISCOUNT_CHANCE) d = HADESDISCOUNT_FIRST;
    else if (rnd(100) < HADESDISCOUNT_CHANCE) d = HADESDISCOUNT_SECOND;
  }

  // Snow costs a point more, unless the terrain or the army ignores it; a
  // cheap square without snow needs no further pricing.
  int32_t s = 0;
  if (!(tt.spec & TSPEC_NOSNOWPEN) && !(mt & MV_SNOW) && issnowy(x, y)) s = MAPPERAP;
  if (s == 0 && ap == APCOST_CHEAP) return std::max(MAPPERAP - d, 0);

  if (tunnel == -1 && ap == APCOST_WALL) tunnel = cantunnel(e.cnr, 0);

  int32_t c;
  if (ap == APCOST_WALL) {
    if (tunnel >= 1 && !isdiagonal(x - e.ux, y - e.uy)) c = MAP_DIGSTRAIGHT;
    else c = (mt & MV_PASSWALL) ? MAP_PASSWALL : MAPPERAP;
  } else if (mt & MV_TELEPORT) {
    c = MAPPERAP;
  } else if (mt & MV_FLYING) {
    c = (tt.spec & TSPEC_HARDFLY) ? MAP_HARD : MAPPERAP;
  } else if (mt & (MV_FLOAT | MV_TERRAINFREE)) {
    c = (tt.spec & (TSPEC_MOUNTAIN | TSPEC_HARDFLY)) ? MAP_HARD : MAPPERAP;
  } else {
    c = walkcost(mt, tt.spec, ap, s);
  }

  // The markers that keep ways apart which cost the same.
  c = std::max(c - d, 0);
  if ((tt.spec & (TSPEC_WATER | TSPEC_MELTS)) && !(mt & (MV_WATER | MV_FLOAT))) c += MAPMARK_WATER;
  if (tt.spec & TSPEC_VOID) c += MAPMARK_VOID;
  return c;
}
