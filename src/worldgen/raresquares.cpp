#include "worldgen/raresquares.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/blobs.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/worldterrains.h"

uint16_t villagechance = 100;
uint16_t citychance = 200;
uint16_t towerchance = 10;
uint16_t castlechance = 1;
int16_t ruinchance = 2;
uint16_t ruintemplechance = 400;
uint16_t deathsitechance = 7;
uint16_t battlefieldchance = 250;
uint16_t deadforestchance = 20;
uint16_t minechance = 140;
uint16_t swampchance = 50;
uint8_t hillsonmountains = 1;

static constexpr int32_t TREQ_SOUTH = -27;  // base temperature 50 or more
static constexpr int32_t KELP_MAXDIST = 25;
static constexpr int32_t PICK_REDRAWS = 1000;

// Mines of the mountains by the index drawn.
static int16_t mineterrain(int32_t m) {
  if (m <= 6) return TERR_COALMINE;
  if (m <= 11) return TERR_IRONMINE;
  if (m <= 13) return TERR_SILVERMINE;
  if (m == 14) return TERR_GOLDSTREAM;
  return TERR_ABANDONEDMINE;
}
static constexpr int32_t MINE_SILVER = 12;
static constexpr int32_t MINE_IRON = 7;
static constexpr int32_t MINE_ABANDONED = 15;
static constexpr int32_t MINE_LASTCOAL = 6;

static void put(int32_t x, int32_t y, int32_t t) {
  if (onmap(x, y) && validterrain(t)) squares[x][y].terrain = static_cast<int16_t>(t);
}

static int32_t sfx(int32_t key) { return getsocietyfx(mapsetup.society, key); }

// Dry ground that a farm or a site may take.
static bool usable(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  return t >= 0 && !issea(x, y) && !terrainhas(t, TSPEC_WATER) && !terrainhas(t, TSPEC_NOSTART) &&
         !(squares[x][y].spec & SQ_FLOODED);
}

static int32_t clampinner(int32_t v, int32_t size) { return std::max(1, std::min(v, size - 2)); }

// A square within radius of (x, y), kept one square inside the world and
// never (x, y) itself; true when it is usable. The redraws are bounded for a
// world too small to offer another square.
static bool picknear(int32_t x, int32_t y, int32_t radius, int32_t &nx, int32_t &ny) {
  for (int32_t i = 0; i < PICK_REDRAWS; i++) {
    nx = clampinner(x - radius + rnd(2 * radius + 1), worldw);
    ny = clampinner(y - radius + rnd(2 * radius + 1), worldh);
    if (nx != x || ny != y) return usable(nx, ny);
  }
  return false;
}

void putfarms(int32_t x, int32_t y, int32_t radius, int32_t count, int32_t farmpct, int32_t hamletpct) {
  for (int32_t i = 0; i < count; i++) {
    int32_t nx, ny;
    if (!picknear(x, y, radius, nx, ny)) continue;
    const int32_t r = rnd(100);
    const int32_t s = rnd(100);
    if (r < farmpct) put(nx, ny, (s & 1) ? TERR_FARM2 : TERR_FARM);
    else put(nx, ny, s < hamletpct ? TERR_HAMLET : TERR_VILLAGE);
  }
}

void putsites(int32_t x, int32_t y, int32_t radius, int32_t count, int32_t t) {
  for (int32_t i = 0; i < count; i++) {
    int32_t nx, ny;
    if (picknear(x, y, radius, nx, ny)) put(nx, ny, t);
  }
}

int32_t terrdist(int32_t x, int32_t y, int32_t t1, int32_t t2, int32_t t3, int32_t t4) {
  // Column by column outward from x: a column as far as the nearest square
  // found holds none nearer, so the search ends there.
  int32_t best = NOTERRDIST;
  for (int32_t d = 0; d < best && (x - d >= 0 || x + d < worldw); d++)
    for (int32_t side = 0; side < (d == 0 ? 1 : 2); side++) {
      const int32_t i = side == 0 ? x - d : x + d;
      if (i < 0 || i >= worldw) continue;
      for (int32_t j = 0; j < worldh; j++) {
        const int32_t t = squares[i][j].terrain;
        if ((i == x && j == y) || t < 0 || (t != t1 && t != t2 && t != t3 && t != t4)) continue;
        best = std::min(best, d + std::abs(j - y));
      }
    }
  return best;
}

// The surroundings of the seven special cities.
static constexpr int32_t SPECIALCITIES = 7;
static constexpr int32_t SITE_NONE = -1;
static constexpr int32_t SITE_GEMDEPOSIT = -2;  // a Gem Deposit of a kind drawn per site
struct specialcity {
  int32_t farmpct, hamletpct;
  int32_t outerfarms;  // the outer ring gets this many plus 0..2 tries
  int32_t siteradius, sitecount, site, siterounds;
};
static constexpr specialcity specialcities[SPECIALCITIES] = {
    {50, 50, 2, 0, 0, SITE_NONE, 0},           // City of Merchants
    {50, 50, 2, 2, 1, TERR_PYRAMIDS, 1},       // City of Scribes
    {80, 50, 4, 2, 2, TERR_FAIRYCIRCLE, 1},    // City of Herbalists
    {50, 50, 2, 2, 2, TERR_COALMINE, 1},       // City of Crafts
    {50, 50, 2, 2, 1, SITE_GEMDEPOSIT, 2},     // City of Gems & Marvels
    {50, 50, 2, 1, 1, TERR_GRAVEYARD, 1},      // Sacred City
    {50, 75, 2, 3, 1, TERR_BRIGANDLAIR, 1},    // City of Vice
};
static constexpr int32_t GEMSCITY = 4;

void makecity(int32_t x, int32_t y) {
  // A city, half the time one of the special cities.
  put(x, y, TERR_CITY);
  if (rnd(100) < 50) return;
  // The City of Gems & Marvels stands only in the hot south, where the
  // desert's gem deposits lie.
  int32_t k = rnd(SPECIALCITIES);
  while (k == GEMSCITY && !checktreq(TREQ_SOUTH, x, y)) k = rnd(SPECIALCITIES);
  // The special city with its farms, hamlets and sites around it.
  put(x, y, TERR_SPECIALCITY + k);
  const specialcity &c = specialcities[k];
  putfarms(x, y, 1, 1, c.farmpct, c.hamletpct);
  putfarms(x, y, 2, c.outerfarms + rnd(3), c.farmpct, c.hamletpct);
  for (int32_t i = 0; i < c.siterounds; i++)
    putsites(x, y, c.siteradius, c.sitecount, c.site == SITE_GEMDEPOSIT ? TERR_GEMDEPOSIT + rnd(4) : c.site);
}

// A village-sized settlement in the hot lands is a tribe's village half of
// the time.
static int32_t tribal(bool hot, int32_t t) {
  if (hot && rnd(1000) <= 499) return rnd(100) > 49 ? TERR_LIONVILLAGE : TERR_HYENAVILLAGE;
  return t;
}

// Settlements of open land; false when a warcamp or Hoburg village
// keeps death sites away.
static bool putsettlement(int32_t x, int32_t y, bool inland, bool cold, bool hot) {
  if (inland && !cold) {
    if (rnd(1000) >= villagechance) return true;
    if (rnd(1000) < citychance) {
      // Towns and cities keep their distance.
      if (terrdist(x, y, TERR_TOWN, TERR_CITY, TERR_CAPITOLIUM, -1) < TOWN_SPACING) return true;
      if (rnd(3) < 2) {
        put(x, y, TERR_TOWN);
        putfarms(x, y, 1, 1, 50, 50);
        putfarms(x, y, 2, rolldie(3), 50, 50);
      } else {
        makecity(x, y);
      }
      return true;
    }
    if (rnd(1000) < sfx(SOCFX_WARCAMPS)) {
      put(x, y, TERR_WARCAMP);
      return false;
    }
    if (rnd(1000) < sfx(SOCFX_HOBURGVILLAGES)) {
      put(x, y, TERR_HOBURGVILLAGE);
      return false;
    }
    const int32_t r = rnd(25);
    if (r >= 10 && r <= 17) put(x, y, tribal(hot, TERR_HAMLET));
    else if (r >= 18 && r <= 21) put(x, y, tribal(hot, TERR_VILLAGE));
    else if (r == 22 || r == 23) put(x, y, TERR_MARKETVILLAGE);
    else if (rnd(1000) < sfx(SOCFX_EERIEFARMS) + 10) put(x, y, TERR_EERIEFARM);
    else put(x, y, TERR_FARM + rnd(2));
  } else if (cold) {
    if (rnd(1000) >= villagechance) return true;
    const int32_t r = rnd(15);
    if (r <= 1) put(x, y, TERR_FARM + rnd(2));
    else if (r <= 5) put(x, y, TERR_HAMLET);
    else if (r <= 7) put(x, y, TERR_VILLAGE);
    else if (r == 8) put(x, y, TERR_MARKETVILLAGE);
    else put(x, y, TERR_TENTVILLAGE);
  } else if (rnd(500) < villagechance) {
    put(x, y, TERR_COASTALHAMLET);
  }
  return true;
}

// Now and then a site of the dead: an old battlefield, a graveyard or
// mausoleum, or gallows.
static void putdeathsite(int32_t x, int32_t y) {
  if (rnd(1000) >= deathsitechance) return;
  if (rnd(1000) < battlefieldchance) {
    put(x, y, TERR_OLDBATTLEFIELD);
  } else if (rnd(100) > 24) {
    if (rnd(100) > 9) put(x, y, rnd(100) > 19 ? TERR_GRAVEYARD : TERR_MAUSOLEUM);
    else put(x, y, TERR_SMALLGRAVEYARD);
  } else {
    put(x, y, TERR_GALLOWS);
  }
}

// Plain, Tundra and Savanna.
static void openland(int32_t x, int32_t y, bool inland, bool cold, bool hot) {
  if (rnd(1000) <= 16 && waternbors(x, y) == 0) put(x, y, TERR_LAKE + rnd(2));
  if (rnd(1000) <= 9 && !hot) put(x, y, TERR_FAIRYCIRCLE);
  if (putsettlement(x, y, inland, cold, hot)) putdeathsite(x, y);
}

// Swamps in the woods, dead forests and brigands.
static void forest(int32_t x, int32_t y, bool cold) {
  if ((cold && rnd(750) < swampchance) || (!cold && rnd(1250) < swampchance)) {
    const int32_t p = 40 + rnd(60);
    const int32_t q = 40 + rnd(60);
    specblob(x, y, p, q, rolldie(3), TERR_SWAMP, TERR_SWAMP, 0, 0);
    if (cold && rnd(100) <= 59) put(x, y, TERR_IRONBOG);
  }
  if (rnd(1000) < deadforestchance) put(x, y, TERR_DEADFOREST);
  if (rnd(1000) < (5 * sfx(SOCFX_BRIGANDS) + 500) / 100) put(x, y, TERR_BRIGANDLAIR);
}

static void mountains(int32_t x, int32_t y, int32_t plane) {
  const int32_t r = rnd(1000);
  if (hillsonmountains == 1 && r < 350 && plane != PLANE_CELESTIAL) put(x, y, TERR_HILLS);
  if (rnd(1000) < minechance) {
    int32_t m;
    if (plane == PLANE_CELESTIAL) m = rnd(100) < 20 ? MINE_SILVER : MINE_IRON;
    else m = rnd(15);
    if (rnd(1000) < sfx(SOCFX_ABANDONEDMINES) + 100 && m > MINE_LASTCOAL) m = MINE_ABANDONED;
    put(x, y, mineterrain(m));
  }
  if (rnd(1000) <= 4) put(x, y, TERR_MOUNTAINSPIRE);
}

static void sea(int32_t x, int32_t y) {
  if (rnd(1000) <= 49) terrblob(TERR_KELPFOREST, x, y, 1 + rnd(4), TERR_SEA, KELP_MAXDIST);
  if (rnd(1000) <= 14) put(x, y, TERR_REDCORALS + rnd(2));
  if (rnd(1000) <= 7) put(x, y, TERR_PEARLS);
}

static void deepsea(int32_t x, int32_t y) {
  if (rnd(1000) <= 4) put(x, y, TERR_DEEPSEAGEMS + rnd(4));
  if (rnd(1000) < std::max(ruinchance / 2, 1)) put(x, y, TERR_TEMPLEOFTHEDEEPS);
}

int32_t drawraresite(int32_t x, int32_t y) {
  for (int32_t i = 0; i < RARESITE_TRIES; i++) {
    const int32_t t = terrainlast <= 1 ? 0 : rnd(terrainlast);
    if (terrainhas(t, TSPEC_RARE) && (!terrainhas(t, TSPEC_UNIQUE) || terrdist(x, y, t, -1, -1, -1) > 999))
      return t;
  }
  logdebug1("*** putraresquare failed\n");
  return TERR_PLAIN;
}

static void jungle(int32_t x, int32_t y) {
  if (rnd(500) >= std::min<int32_t>(villagechance, 100)) return;
  if (rnd(100) == 0) put(x, y, TERR_SKULLCAVE);
  else if (rnd(100) > 39) put(x, y, rnd(100) > 49 ? TERR_SERPENTVILLAGE : TERR_SPIDERVILLAGE);
  else put(x, y, TERR_ATAVIVILLAGE);
}

static void desert(int32_t x, int32_t y) {
  if (rnd(1000) <= 49) put(x, y, TERR_GEMDEPOSIT + rnd(4));
  if (rnd(1000) < towerchance && terrdist(x, y, TERR_DESERTPALACE, -1, -1, -1) > 2) put(x, y, TERR_DESERTPALACE);
  if (rnd(2000) < villagechance && countnearby(x, y, TERR_OASIS, 2) == 0 &&
      terrdist(x, y, TERR_TRADINGPOST, -1, -1, -1) > 2)
    put(x, y, rnd(2000) < citychance ? TERR_TRADINGPOST : TERR_OASIS);
}

// A harbour on water with land on one side and open sea on the other.
static void putport(int32_t x, int32_t y) {
  struct side {
    int32_t (*coast)(int32_t, int32_t);
    int32_t dx, dy;  // toward the open sea
    int16_t port;
  };
  static constexpr side sides[] = {
      {coastwest, 1, 0, TERR_PORTWEST},
      {coasteast, -1, 0, TERR_PORTEAST},
      {coastnorth, 0, 1, TERR_PORTNORTH},
      {coastsouth, 0, -1, TERR_PORTSOUTH},
  };
  for (const side &s : sides) {
    const int32_t ox = x + s.dx, oy = y + s.dy;
    if (!s.coast(x, y) || iswatersq(ox, oy) == 0) continue;
    if (rnd(1000) >= villagechance || x >= planes[PLANE_VELTMARK].w - 1 ||
        searegionsize(ox, oy, PORT_SEAROOM) < PORT_SEAROOM)
      continue;
    if (rnd(1000) < citychance &&
        terrdist(x, y, TERR_PORTWEST, TERR_PORTEAST, TERR_PORTNORTH, TERR_PORTSOUTH) >= PORT_SPACING)
      put(x, y, s.port);
  }
}

// Pirates in the ports; towers, castles and ruins on the land.
static void landfeatures(int32_t x, int32_t y, int32_t plane, bool hot) {
  int32_t t = squares[x][y].terrain;
  if (t >= TERR_PORTWEST && t <= TERR_PORTSOUTH && rnd(100) < (25 * sfx(SOCFX_BRIGANDS) + 2500) / 100)
    put(x, y, t + TERR_PIRATEPORT_OFFSET);
  t = squares[x][y].terrain;
  if (t < 0 || terrainhas(t, TSPEC_WATER) || t == TERR_VOID || plane != PLANE_VELTMARK || issea(x, y)) return;
  if ((squares[x][y].spec & SQ_FLOODED) || terrainhas(t, TSPEC_NOSTART)) return;
  if (rnd(1000) < towerchance) put(x, y, rnd(100) > 59 ? TERR_WATCHTOWER : TERR_GUARDTOWER + rnd(2));
  else if (rnd(1000) < castlechance) put(x, y, TERR_CASTLE);
  if (rnd(1000) < ruinchance) {
    const bool temple = rnd(1000) < ruintemplechance;
    if (hot) put(x, y, temple ? TERR_SPHINX : TERR_ZIGGURAT);
    else put(x, y, temple ? TERR_ANCIENTTEMPLE : TERR_OLDCASTLERUIN);
  }
}

void putraresquare(int32_t x, int32_t y) {
  // Off the world only the port and the land features would look at the
  // square, and both pass it by.
  if (!onmap(x, y)) return;
  const int32_t t = squares[x][y].terrain;
  if (t == TERR_VOID) return;
  // The plane, the climate and whether the sea is near.
  const int32_t plane = getplane(x, y);
  const bool cold = squares[x][y].temp < 1, hot = squares[x][y].temp > 49;
  const bool inland = countnearby(x, y, TERR_SHALLOWSEA, 1) + countnearby(x, y, TERR_SEA, 1) < 2;
  // Each terrain gets its own sites, then a port where it fits; a river
  // gets neither.
  if (t != TERR_RIVER) {
    switch (t) {
      case TERR_PLAIN:
      case TERR_TUNDRA:
      case TERR_SAVANNA: openland(x, y, inland, cold, hot); break;
      case TERR_FOREST: forest(x, y, cold); break;
      case TERR_MOUNTAINS: mountains(x, y, plane); break;
      case TERR_SEA: sea(x, y); break;
      case TERR_DEEPSEA: deepsea(x, y); break;
      case TERR_RARESITE:
        // Three times in four the marker is plain land, made afresh.
        if (rnd(100) > 24) {
          put(x, y, TERR_PLAIN);
          putraresquare(x, y);
          return;
        }
        put(x, y, drawraresite(x, y));
        initsquare(x, y);
        break;
      case TERR_JUNGLE: jungle(x, y); break;
      case TERR_DESERT: desert(x, y); break;
      default: break;
    }
    putport(x, y);
  }
  landfeatures(x, y, plane, hot);
}
