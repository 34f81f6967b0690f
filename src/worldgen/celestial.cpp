#include "worldgen/celestial.h"

#include <algorithm>

#include "movement/pathfind.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/fx.h"
#include "world/ground.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "world/terrain.h"
#include "worldgen/blobs.h"
#include "worldgen/extraplanes.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"
#include "worldgen/raresquares.h"

constexpr int16_t TERR_SACREDSPRING = 222;
constexpr int16_t TERR_SKYSPIRE = 254;          // its top in the Sky
constexpr int16_t TERR_CLOUDCITY = 260;
constexpr int16_t TERR_CLOUDVILLAGE = 261;
constexpr int16_t TERR_CLOUDHAMLET = 262;
constexpr int16_t TERR_SKYRAINBOW = 263;        // the Sky's end of a rainbow
constexpr int16_t TERR_RAINBOW = 264;           // on the main world
constexpr int16_t TERR_BEANSTALK = 267;         // on the main world
constexpr int16_t TERR_SKYBEANSTALK = 268;
constexpr int16_t TERR_BEANSTALKCASTLE = 269;
constexpr int16_t TERR_UNSTABLECLOUDS = 305;
constexpr int16_t TERR_CLOUDFUNGUS = 308;
constexpr int16_t TERR_SKYFLOWERS = 309;
constexpr int16_t TERR_CLOUDCASTLE = 313;
constexpr int16_t TERR_CLOUDTOWER = 330;
constexpr int16_t TERR_CASTLEARCANUM = 337;

static void setterr(int32_t x, int32_t y, int32_t t) {
  if (onmap(x, y) && validterrain(t)) squares[x][y].terrain = static_cast<int16_t>(t);
}

static int32_t randombit() { return static_cast<int32_t>(rnddraw() & 1); }

void createcelestialplane() {
  // The plane, all Void at first.
  const int32_t p = addplane(planenames[PLANE_CELESTIAL], CELESTIAL_SIZE, CELESTIAL_SIZE);
  if (p != PLANE_CELESTIAL) fatalexit("wrong celestial plane");
  const int32_t x0 = planes[p].x0, y0 = planes[p].y0;
  logdebug1("creating celestial plane %d,%d %dx%d", x0, y0, CELESTIAL_SIZE, CELESTIAL_SIZE);
  for (int32_t x = x0; x < x0 + CELESTIAL_SIZE; x++)
    for (int32_t y = y0; y < y0 + CELESTIAL_SIZE; y++) setterr(x, y, TERR_VOID);
  // A sea with a plain inside it, grown from the centre.
  const int32_t cx = x0 + CELESTIAL_SIZE / 2, cy = y0 + CELESTIAL_SIZE / 2;
  markmapcave(cx, cy, TERR_VOID, 500, MARK_CEL_SEA);
  markmapcave(cx, cy, TERR_VOID, 250, MARK_CEL_PLAIN);
  mmct(MARK_CEL_SEA, TERR_VOID, TERR_SEA);
  mmct(MARK_CEL_PLAIN, TERR_VOID, TERR_PLAIN);
  // The plain grows by one ring.
  mmnbors(TERR_VOID, TERR_PLAIN, MARK_CEL_PLAIN);
  mmct(MARK_CEL_PLAIN, TERR_VOID, TERR_PLAIN);
  // Clouds around the sea, flames around the clouds.
  mmnborsvoid(TERR_SEA, MARK_CEL_CLOUDS, 2);
  mmct(MARK_CEL_CLOUDS, TERR_VOID, TERR_CLOUDS);
  mmnborsvoid(TERR_CLOUDS, MARK_CEL_FLAMES, 1);
  mmct(MARK_CEL_FLAMES, TERR_VOID, TERR_FLAMES);
  // The marks are cleared; the whole plane has one temperature.
  clearmarkmap();
  setfixtemp(x0, y0, CELESTIAL_SIZE, CELESTIAL_SIZE);
}

// From the centre outward while the land stays the centre's; the last such
// square becomes a Bronze Castle.
static void bronzecastle(int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t land) {
  for (int32_t i = 0; i < CELESTIAL_WALK; i++) {
    const int32_t t = sqterrain(cx + dx * i, cy + dy * i);
    if (t == land || t == TERR_BRONZECASTLE) continue;
    if (i > 0) setterr(cx + dx * (i - 1), cy + dy * (i - 1), TERR_BRONZECASTLE);
    return;
  }
}

// A ridge of Mountains diagonally across the plain.
static void ridge(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < CELESTIAL_WALK; i++) {
    const int32_t t = sqterrain(x + dx, y + dy);
    if (t != TERR_PLAIN && t != TERR_MOUNTAINS) {
      setterr(x, y, TERR_MOUNTAINS);
      return;
    }
    x += dx;
    y += dy;
    setterr(x, y, TERR_MOUNTAINS);
  }
}

// What a square of the Celestial plain becomes: the first draw that hits.
static int32_t celestialland() {
  if (rnd(100) < 20) return TERR_FOREST;
  if (rnd(100) < 20) return TERR_JUNGLE;
  if (rnd(100) < 4) return TERR_LAKE + randombit();
  if (rnd(100) <= 5) return TERR_FARM + randombit();
  if (rnd(100) < 6) return TERR_VILLAGE;
  if (rnd(100) < 3) return TERR_TOWN;
  if (rnd(100) == 0) return TERR_SACREDSPRING;
  return TERR_PLAIN;
}

void createcelestialspecterr() {
  const plane &pl = planes[PLANE_CELESTIAL];
  logdebug1("creating celestial spec terr %d,%d %dx%d", pl.x0, pl.y0, pl.w, pl.h);
  const int32_t cx = pl.x0 + pl.w / 2, cy = pl.y0 + pl.h / 2;
  // Bronze Castles at the ends of the plain.
  const int32_t land = sqterrain(cx, cy);
  bronzecastle(cx, cy, 1, 0, land);
  bronzecastle(cx, cy, -1, 0, land);
  bronzecastle(cx, cy, 0, 1, land);
  bronzecastle(cx, cy, 0, -1, land);
  // Ridges out to the four diagonals.
  static constexpr int32_t ridges[8][4] = {{0, 0, -1, -1}, {-1, 0, -1, -1}, {0, 0, 1, -1}, {1, 0, 1, -1},
                                           {0, 0, -1, 1},  {-1, 0, -1, 1},  {0, 0, 1, 1},  {1, 0, 1, 1}};
  for (const auto &r : ridges) ridge(cx + r[0], cy + r[1], r[2], r[3]);
  // The Divine Castle between two mountains.
  setterr(cx, cy, TERR_DIVINECASTLE);
  setterr(cx, cy - 1, TERR_MOUNTAINS);
  setterr(cx, cy + 1, TERR_MOUNTAINS);
  // The gateway.
  int32_t x, y;
  if (randloc(PLANE_CELESTIAL, TERR_PLAIN, x, y)) {
    setterr(x, y, TERR_GATEWAY);
    squares[x][y].portal = PORTAL_CELESTIALGATE;
  }
  // Forests, jungles, lakes, farms and settlements on the plain.
  for (y = pl.y0; y < pl.y0 + pl.h; y++)
    for (x = pl.x0; x < pl.x0 + pl.w; x++)
      if (sqterrain(x, y) == TERR_PLAIN) setterr(x, y, celestialland());
}

// An offset into a side of the Sky that keeps 5 squares from its edges.
static int32_t inneroffset(int32_t extent) { return extent - 10 > 1 ? 5 + rnd(extent - 10) : 5; }

static bool iscloud(int32_t t) {
  return t == TERR_CLOUDS || t == TERR_UNSTABLECLOUDS || t == TERR_DISPERSINGCLOUDS;
}

// A random neighbour of (x, y) that is Clouds becomes Cloud Forest.
static void spreadcloudforest(int32_t x, int32_t y) {
  const int32_t nx = x + rnd(3) - 1;
  const int32_t ny = y + rnd(3) - 1;
  if (sqterrain(nx, ny) == TERR_CLOUDS) setterr(nx, ny, TERR_CLOUDFOREST);
}

void createskyplane() {
  // The plane, as large as the main world below it.
  const plane &main = planes[PLANE_VELTMARK];
  const int32_t p = addplane(planenames[PLANE_SKY], main.w, main.h);
  if (p != PLANE_SKY) fatalexit("wrong sky plane");
  const int32_t x0 = planes[p].x0, y0 = planes[p].y0, w = planes[p].w, h = planes[p].h;
  logdebug1("creating sky plane %d,%d %dx%d", x0, y0, w, h);
  // Open sky, except over the Void.
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++)
      setterr(x0 + x, y0 + y, sqterrain(main.x0 + x, main.y0 + y) == TERR_VOID ? TERR_VOID : TERR_SKY);
  // Cloud banks.
  const int32_t banks = w * h / SKY_CLOUDAREA + static_cast<int32_t>(rnddraw() & 3);
  for (int32_t i = 0; i <= banks; i++) {
    const int32_t x = x0 + inneroffset(w);
    const int32_t y = y0 + inneroffset(h);
    markmapcave(x, y, TERR_SKY, rnd(25) + 2, MARK_SKY_CLOUDS);
    mmct(MARK_SKY_CLOUDS, -1, TERR_CLOUDS);
  }
  // No clouds over deserts.
  int32_t removed = 0;
  for (int32_t x = x0; x < x0 + w; x++)
    for (int32_t y = y0; y < y0 + h; y++) {
      if (!iscloud(sqterrain(x, y))) continue;
      int32_t bx = x, by = y;
      coordtoplane(PLANE_VELTMARK, bx, by);
      if (bx < 0 || squares[bx][by].ground != GR_SAND) continue;
      setterrain(x, y, TERR_SKY);
      removed++;
    }
  logdebug1("remove desert cloud: %d clouds removed", removed);
  // Cloud forests and thunder clouds.
  for (int32_t y = y0; y < y0 + h; y++)
    for (int32_t x = x0; x < x0 + w; x++) {
      const int32_t t = sqterrain(x, y);
      if (t == TERR_CLOUDS && rnd(100) <= 9) {
        setterr(x, y, TERR_CLOUDFOREST);
        const int32_t second = randombit();
        spreadcloudforest(x, y);
        if (second) spreadcloudforest(x, y);
      } else if (t == TERR_SKY && rnd(1000) <= 2) {
        setterr(x, y, TERR_THUNDERCLOUD);
      }
    }
  // The whole plane has one temperature; the marks are cleared.
  setfixtemp(x0, y0, w, h);
  clearmarkmap();
}

// A Cloud City must be able to send its armies down: a way for a swimming
// army from the square to the centre of the main world, or to the squares
// 10 columns west or east of it. World creation asks with the way cache off,
// as the Sky's squares change between the questions.
static bool reachesmainworld(int32_t x, int32_t y) {
  const plane &main = planes[PLANE_VELTMARK];
  const int32_t mx = main.x0 + main.w / 2, my = main.y0 + main.h / 2;
  for (const int32_t shift : {0, -SKY_CITYSHIFT, SKY_CITYSHIFT}) {
    const int32_t r = mtway(MV_WATER, x, y, mx + shift, my, SKY_CITYREACH);
    logdebug1("planeisreachable %d,%d -> pln %d = %d", x + shift, y, 0, r);
    if (r >= 0) return true;
  }
  return false;
}

// The ways up from the main world: the Sky's end of each, its portal and a
// bank of clouds around it.
static void waysup() {
  const plane &main = planes[PLANE_VELTMARK];
  for (int32_t y = main.y0; y < main.y0 + main.h; y++)
    for (int32_t x = main.x0; x < main.x0 + main.w; x++) {
      const int32_t t = sqterrain(x, y);
      int32_t skyterr, size;
      if (t == TERR_BEANSTALK) {
        skyterr = rnd(100) < 50 ? TERR_BEANSTALKCASTLE : TERR_SKYBEANSTALK;
        size = rnd(10);
        size += rnd(10) + 2;
      } else if (t == TERR_RAINBOW) {
        skyterr = TERR_SKYRAINBOW;
        size = static_cast<int32_t>(rnddraw() & 7) + 1;
      } else if (t == TERR_MOUNTAINSPIRE) {
        skyterr = TERR_SKYSPIRE;
        size = rnd(10);
        size += rnd(10) + 2;
      } else {
        continue;
      }
      int32_t sx = x, sy = y;
      coordtoplane(PLANE_SKY, sx, sy);
      linkportal(x, y, sx, sy, newportalnumber());
      terrblob(TERR_CLOUDS, sx, sy, size, TERR_SKY, SKY_BLOBDIST);
      setterr(sx, sy, skyterr);
    }
}

// What a square of clouds becomes; pendingcities counts the Cloud Cities
// owed to later squares.
static int32_t cloudsite(int32_t x, int32_t y, int32_t &pendingcities) {
  if (rnd(1000) < ruinchance) {
    if (rnd(100) > 49) return rnd(1000) < ruintemplechance ? TERR_MAGICLIBRARY : TERR_CLOUDS;
    return TERR_ANCIENTTEMPLE;
  }
  if (rnd(1000) < deathsitechance) return rnd(100) > 4 ? TERR_CLOUDGRAVEYARD : TERR_GALLOWS;
  if (rnd(1000) <= 49) return rnd(100) > 49 ? TERR_SKYFLOWERS : TERR_CLOUDFUNGUS;
  if (rnd(1000) < towerchance) return TERR_CLOUDTOWER;
  if (rnd(1000) >= villagechance) return TERR_CLOUDS;
  const int32_t city = rnd(1000) < citychance;
  if (city || pendingcities > 0) {
    if (reachesmainworld(x, y)) {
      pendingcities = std::max(pendingcities - 1, 0);
      return TERR_CLOUDCITY;
    }
    pendingcities += city;
  }
  return rnd(1000) <= 349 ? TERR_CLOUDVILLAGE : TERR_CLOUDHAMLET;
}

void createskyspecterr() {
  const plane &pl = planes[PLANE_SKY];
  logdebug1("sky plane specterr %d,%d %dx%d", pl.x0, pl.y0, pl.w, pl.h);
  int32_t pendingcities = rnd(1000) < citychance / 2 ? 1 : 0;
  // The ways up, then the ground classes they need.
  waysup();
  calcground(pl.x0, pl.y0, pl.w, pl.h, -1);
  // Settlements and sites on the clouds.
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      if (sqterrain(x, y) == TERR_CLOUDS) setterr(x, y, cloudsite(x, y, pendingcities));
  // The Cloud Castle.
  int32_t x, y;
  if (rnd(100) <= 19 && randloc(PLANE_SKY, TERR_CLOUDS, x, y) && x > 0) {
    setterr(x, y, TERR_CLOUDCASTLE);
    squares[x][y].portal = PORTAL_CLOUDCASTLE;
  }
  // A floating island with Castle Arcanum.
  if (rnd(100) <= 19 && randlocnbors(PLANE_SKY, TERR_SKY, TERR_SKY, 9, 100, x, y)) {
    terrblob(TERR_PLAIN, x, y, rnd(3) + 3, TERR_SKY, SKY_BLOBDIST);
    setterr(x, y, TERR_CASTLEARCANUM);
    for (const int16_t t : {TERR_VILLAGE, TERR_FOREST, TERR_ENCHANTEDLAKE})
      if (rnd(100) <= 74) terrblob(t, x, y, 1, TERR_PLAIN, 2);
  }
  // The ground classes follow the new sites.
  calcground(pl.x0, pl.y0, pl.w, pl.h, -1);
}
