#include "worldgen/elemental.h"

#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/ground.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/extraplanes.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"

constexpr int16_t TERR_BAALPRISON = 320;
constexpr int16_t TERR_ETERNALVAULT = 322;
constexpr int16_t TERR_ENCHANTEDCURRENT = 335;

// Property-2 values of the elemental gates.
constexpr int64_t GATE_FIRE = -9;
constexpr int64_t GATE_EARTH = -6;

static void setterr(int32_t x, int32_t y, int32_t t) {
  if (onmap(x, y) && validterrain(t)) squares[x][y].terrain = static_cast<int16_t>(t);
}

static void gateway(int32_t x, int32_t y, int32_t n) {
  setterr(x, y, TERR_GATEWAY);
  squares[x][y].portal = static_cast<int16_t>(n);
}

void createelementalplane() {
  // The plane, all Void at first.
  const int32_t p = addplane(planenames[PLANE_ELEMENTAL], ELEMENTAL_SIZE, ELEMENTAL_SIZE);
  if (p != PLANE_ELEMENTAL) fatalexit("wrong elemental plane");
  const int32_t x0 = planes[p].x0, y0 = planes[p].y0;
  logdebug1("creating elemental plane %d,%d %dx%d", x0, y0, ELEMENTAL_SIZE, ELEMENTAL_SIZE);
  for (int32_t x = x0; x < x0 + ELEMENTAL_SIZE; x++)
    for (int32_t y = y0; y < y0 + ELEMENTAL_SIZE; y++) setterr(x, y, TERR_VOID);
  // Fire, with a magma field and pools.
  markmapcave(x0 + 20, y0 + 20, TERR_VOID, ELEMENTAL_REGIONSIZE, MARK_EL_FIRE);
  mmct(MARK_EL_FIRE, TERR_VOID, TERR_FLAMES);
  markmapcave(x0 + 20, y0 + 26, TREQ_ANYWHERE, 33, MARK_EL_MAGMA);
  mmct(MARK_EL_MAGMA, -1, TERR_MAGMA);
  for (int32_t i = rnd(6) + 4; i > 0; i--) {
    const int32_t x = x0 + 13 + rnd(14);
    const int32_t y = y0 + 13 + rnd(14);
    markmapcave(x, y, TREQ_ANYWHERE, static_cast<int32_t>(rnddraw() & 3) + 1, MARK_EL_POOLS);
  }
  mmct(MARK_EL_POOLS, -1, TERR_MAGMA);
  gateway(x0 + 20, y0 + 20, PORTAL_NEXUSFIRE);
  // Air.
  markmapcave(x0 + 44, y0 + 20, TERR_VOID, ELEMENTAL_REGIONSIZE, MARK_EL_AIR);
  mmct(MARK_EL_AIR, TERR_VOID, TERR_CLOUDS);
  gateway(x0 + 44, y0 + 20, PORTAL_NEXUSAIR);
  // Earth, with caves in the rock.
  markmapcave(x0 + 20, y0 + 44, TERR_VOID, ELEMENTAL_REGIONSIZE, MARK_EL_EARTH);
  mmct(MARK_EL_EARTH, TERR_VOID, TERR_CAVEWALL);
  for (int32_t i = 0; i < 15; i++) {
    const int32_t x = x0 + 13 + rnd(14);
    const int32_t y = y0 + 37 + rnd(14);
    markmapcave(x, y, TREQ_ANYWHERE, rnd(6) + 2, MARK_EL_CAVES);
  }
  mmct(MARK_EL_CAVES, -1, TERR_ROCKGROUND);
  gateway(x0 + 20, y0 + 44, PORTAL_NEXUSEARTH);
  // Water, with an ice floe.
  markmapcave(x0 + 44, y0 + 44, TERR_VOID, ELEMENTAL_REGIONSIZE, MARK_EL_WATER);
  mmct(MARK_EL_WATER, TERR_VOID, TERR_DEEPSEA);
  markmapcave(x0 + 46, y0 + 46, TERR_DEEPSEA, 33, MARK_EL_ICE);
  mmct(MARK_EL_ICE, -1, TERR_FROZENWASTE);
  gateway(x0 + 44, y0 + 44, PORTAL_NEXUSWATER);
  // The Nexus: its four diagonal gateways lead to the regions, those
  // east and west to the Eternal Vault and the Prison of Ba'al.
  const int32_t cx = x0 + ELEMENTAL_CENTRE, cy = y0 + ELEMENTAL_CENTRE;
  static constexpr struct {
    int32_t dx, dy;
    int16_t terrain;
    int16_t portal;
  } nexus[] = {
      {0, 0, TERR_NEXUS, 0},
      {-1, -1, TERR_GATEWAY, PORTAL_NEXUSFIRE},
      {1, -1, TERR_GATEWAY, PORTAL_NEXUSAIR},
      {-1, 1, TERR_GATEWAY, PORTAL_NEXUSEARTH},
      {1, 1, TERR_GATEWAY, PORTAL_NEXUSWATER},
      {1, 0, TERR_ASHFIELD, 0},
      {-1, 0, TERR_ASHFIELD, 0},
      {0, 1, TERR_ASHFIELD, 0},
      {0, -1, TERR_ASHFIELD, 0},
      {2, 0, TERR_GATEWAY, PORTAL_VAULT},
      {-2, 0, TERR_GATEWAY, PORTAL_BAALPRISON},
      {0, 2, TERR_GATEWAY, PORTAL_NEXUSCENTRE},
      {0, -2, TERR_INACTIVEGATEWAY, 0},
      {-5, 0, TERR_GATEWAY, PORTAL_BAALPRISON},
      {-6, 0, TERR_DARKCITADEL, 0},
      {-7, 0, TERR_BAALPRISON, 0},
      {5, 0, TERR_GATEWAY, PORTAL_VAULT},
      {6, 0, TERR_ASHFIELD, 0},
      {7, 0, TERR_ETERNALVAULT, 0},
  };
  for (const auto &n : nexus) {
    setterr(cx + n.dx, cy + n.dy, n.terrain);
    if (n.portal) squares[cx + n.dx][cy + n.dy].portal = n.portal;
  }
  // The temperatures.
  settemp(x0, y0, ELEMENTAL_SIZE, ELEMENTAL_SIZE);
}

// Cloud Forest grows from a cloud over a few squares around it.
static void cloudforest(int32_t x, int32_t y) {
  setterr(x, y, TERR_CLOUDFOREST);
  for (int32_t i = rnd(3) + 1; i > 0; i--) {
    x += rnd(3) - 1;
    y += rnd(3) - 1;
    if (sqterrain(x, y) == TERR_CLOUDS) setterr(x, y, TERR_CLOUDFOREST);
  }
}

static void decorate(int32_t x, int32_t y) {
  switch (sqterrain(x, y)) {
    case TERR_ROCKGROUND:
      if (rnd(100) <= 9) {
        setterr(x, y, TERR_CRYSTALFOREST);
      } else if (rnd(100) <= 1) {
        setterr(x, y, TERR_DEEPGEM + static_cast<int32_t>(rnddraw() & 3));
      } else {
        const int32_t d = rnd(100);
        const int32_t e = rnd(100);
        if (d <= 1)
          setterr(x, y, (e & 1) ? TERR_DEEPIRON : TERR_DEEPSILVER);
        else if (e == 0)
          setterr(x, y, TERR_DEEPGOLD);
      }
      break;
    case TERR_CAVEWALL:
      if (rnd(100) <= 3) setterr(x, y, TERR_GIANTGEODE);
      break;
    case TERR_MAGMA:
      if (rnd(100) <= 4) setterr(x, y, TERR_PERPETUALERUPTION);
      break;
    case TERR_DEEPSEA:
      if (rnd(1000) <= 14) setterr(x, y, TERR_ENCHANTEDCURRENT);
      break;
    case TERR_CLOUDS:
      if (rnd(100) <= 9)
        cloudforest(x, y);
      else if (rnd(1000) <= 14)
        setterr(x, y, TERR_THUNDERCLOUD);
      break;
    default: break;
  }
}

// The elemental gate a site opens: its region's terrain and portal number.
struct elementalgate {
  const char *name;
  int16_t target;
  int16_t portal;
};
static constexpr elementalgate elementalgates[] = {
    {"firegate", TERR_FLAMES, PORTAL_FIREGATE},     // property -9
    {"watergate", TERR_DEEPSEA, PORTAL_WATERGATE},  // -8
    {"airgate", TERR_CLOUDS, PORTAL_AIRGATE},       // -7
    {"earthgate", TERR_ROCKGROUND, PORTAL_EARTHGATE},  // -6
};

// A random square of a plane with a terrain. The gates' target terrains
// (Flames, Deep Sea) could not pass the test for room of a start site, so
// none is asked for.
static bool gatetarget(int32_t plane, int32_t t, int32_t &x, int32_t &y) {
  return randloc2(plane, RL2_ANY, 0, 0, t, t, x, y) != 0;
}

// The gates a site of an upper plane opens into the planes beyond.
static void opengates(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  const int64_t gate = terrainprop(t, TPROP_GATE);
  const int64_t inactive = terrainprop(t, TPROP_INACTIVEGATE);
  int32_t gx, gy;
  if (gate >= GATE_FIRE && gate <= GATE_EARTH) {
    const elementalgate &g = elementalgates[gate - GATE_FIRE];
    const bool found = gatetarget(PLANE_ELEMENTAL, g.target, gx, gy);
    logdebug1("%s %d  %d,%d <-> %d,%d", g.name, t, x, y, gx, gy);
    if (found) {
      setterr(gx, gy, TERR_GATEWAY);
      linkportal(x, y, gx, gy, g.portal);
    }
  } else if (gate > 0 && gate < MAXPLANES) {
    const bool found = randloc2(static_cast<int32_t>(gate), RL2_ANY, 0, 1, TERR_CLOUDS, TERR_CLOUDS, gx, gy) != 0;
    logdebug1("somegate %d  %d,%d <-> %d,%d", t, x, y, gx, gy);
    if (found) {
      setterr(gx, gy, TERR_GATEWAY);
      createportal(x, y, gx, gy, 1);
    }
  }
  if (inactive > 0 && inactive < MAXPLANES) {
    const bool found =
        randloc2(static_cast<int32_t>(inactive), RL2_ANY, 0, 1, TERR_CLOUDS, TERR_CLOUDS, gx, gy) != 0;
    logdebug1("somegate %d  %d,%d <-> %d,%d", t, x, y, gx, gy);
    if (found) {
      setterr(gx, gy, TERR_INACTIVEGATEWAY);
      createportal(x, y, gx, gy, 0);
    }
  }
}

void createelementalspecterr() {
  const plane &pl = planes[PLANE_ELEMENTAL];
  logdebug1("creating elemental spec terr %d,%d %dx%d", pl.x0, pl.y0, pl.w, pl.h);
  // The twelve citadels, each on its element.
  static constexpr struct {
    int16_t on;
    int16_t citadel;
  } citadels[] = {
      {TERR_ROCKGROUND, 210}, {TERR_ROCKGROUND, 211}, {TERR_FLAMES, 212},  {TERR_FLAMES, 213},
      {TERR_MAGMA, 214},      {TERR_DEEPSEA, 218},    {TERR_DEEPSEA, 219}, {TERR_DEEPSEA, 220},
      {TERR_FROZENWASTE, TERR_FIMBULFORTRESS},        {TERR_CLOUDS, 215},  {TERR_CLOUDS, 216},
      {TERR_CLOUDS, 217},
  };
  for (const auto &c : citadels) {
    int32_t x, y;
    if (randloc(PLANE_ELEMENTAL, c.on, x, y)) setterr(x, y, c.citadel);
  }
  // Each element's own sites on its ground.
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) decorate(x, y);
  // The gates from the main world, the Celestial Plane, the Sky and Agartha.
  const int32_t xend = planes[PLANE_AGARTHA].x0 + planes[PLANE_AGARTHA].w;
  for (int32_t y = 0; y < planes[PLANE_VELTMARK].h; y++)
    for (int32_t x = planes[PLANE_VELTMARK].x0; x < xend; x++) opengates(x, y);
  // The thunder clouds placed here take their ground class.
  calcground(pl.x0, pl.y0, pl.w, pl.h, TERR_THUNDERCLOUD);
}
