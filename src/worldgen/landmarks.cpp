#include "worldgen/landmarks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/blobs.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

static constexpr int32_t TREQ_CAPITALS = -22;

static void put(int32_t x, int32_t y, int32_t t) {
  if (onmap(x, y) && validterrain(t)) squares[x][y].terrain = static_cast<int16_t>(t);
}

// The integer square root, rounded down.
static int32_t isqrt(int64_t v) {
  auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) r--;
  while ((r + 1) * (r + 1) <= v) r++;
  return static_cast<int32_t>(r);
}

// A landmark's square: dry land of Veltmark that no site has taken, or the
// top left of a 2 x 2 block of such squares (size 4).
static bool landmarksite(int32_t size, int32_t &x, int32_t &y) {
  return randloc2(PLANE_VELTMARK, RL2_DRYLAND, 0, size, -1, -1, x, y) == 1;
}

static void blob(int32_t x, int32_t y, int32_t spread, int32_t ta, int32_t tb, uint32_t flags) {
  const int32_t hc = LANDMARK_STRENGTH + rnd(60);
  const int32_t vc = LANDMARK_STRENGTH + rnd(60);
  specblob(x, y, hc, vc, spread, ta, tb, flags, 0);
}

static void putblock(int32_t x, int32_t y, const capitalblock &b) {
  put(x, y, b.terr[0]);
  put(x + 1, y, b.terr[1]);
  put(x, y + 1, b.terr[2]);
  put(x + 1, y + 1, b.terr[3]);
}

// Land a capital's founders clear: not water, not a site, not open already.
static bool clearable(int32_t x, int32_t y) {
  const square &sq = squares[x][y];
  const int32_t t = sq.terrain;
  if (t < 0 || terrainhas(t, TSPEC_WATER) || (sq.spec & SQ_FLOODED) || terrainhas(t, TSPEC_NOSTART)) return false;
  return t != TERR_PLAIN && t != TERR_TUNDRA && t != TERR_ROCKGROUND && t != TERR_DESERT && t != TERR_SAVANNA;
}

static void clearsquare(int32_t x, int32_t y) {
  if (!clearable(x, y)) return;
  const int32_t t = squares[x][y].terrain;
  if (terrainhas(t, TSPEC_MOUNTAIN)) put(x, y, TERR_MOUNTAINS);
  else if (terrainhas(t, TSPEC_FOREST)) put(x, y, TERR_FOREST);
  else if (squares[x][y].ground == GR_SNOW) put(x, y, TERR_TUNDRA);
  else if (squares[x][y].ground == GR_SAND) put(x, y, TERR_DESERT);
  else if (squares[x][y].ground == GR_SAVANNA) put(x, y, TERR_SAVANNA);
  else put(x, y, TERR_PLAIN);
  initcorpses(x, y);
  initgems(x, y);
}

void cleararea(int32_t x, int32_t y, int32_t count) {
  const plane &pl = planes[PLANE_VELTMARK];
  if (count < 1 || pl.w < 1 || pl.h < 1) return;
  count = std::min(count, CLEARAREA_SQUARES);
  int32_t seenx[CLEARAREA_SQUARES], seeny[CLEARAREA_SQUARES];
  int32_t seen = 0;
  auto visit = [&](int32_t vx, int32_t vy) {
    for (int32_t i = 0; i < seen; i++)
      if (seenx[i] == vx && seeny[i] == vy) return;
    seenx[seen] = vx;
    seeny[seen] = vy;
    seen++;
    clearsquare(vx, vy);
  };
  int32_t px = std::clamp(x, pl.x0, pl.x0 + pl.w - 1), py = std::clamp(y, pl.y0, pl.y0 + pl.h - 1);
  visit(px, py);
  for (int32_t step = 0; seen < count; step++) {
    if (step >= CLEARAREA_STEPS) {
      logdebug1("cleararea %d failed\n", count);
      return;
    }
    const bool alongx = rnd(2) == 0;
    const int32_t d = rnd(3) - 1;
    if (alongx) px = std::clamp(px + d, pl.x0, pl.x0 + pl.w - 1);
    else py = std::clamp(py + d, pl.y0, pl.y0 + pl.h - 1);
    visit(px, py);
  }
}

// A fallen capital lies near the middle of Veltmark: the first block within
// a fifth of the width of the centre, or the last one drawn.
static bool fallencapitalsite(int32_t &x, int32_t &y) {
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t cx = pl.x0 + pl.w / 2, cy = pl.y0 + pl.h / 2;
  for (int32_t i = 1; i <= FALLENCAPITAL_DRAWS; i++) {
    // No block anywhere: drawing again would not find one either.
    if (!landmarksite(4, x, y)) return false;
    const int64_t dx = x - cx, dy = y - cy;
    if (isqrt(dx * dx + dy * dy) <= pl.w / 5) return true;
  }
  return true;
}

static void fallencapital(int32_t society) {
  int32_t x, y;
  if (!fallencapitalsite(x, y)) return;
  putblock(x, y, society == SOC_BARBARIAN ? CAPITAL_PLUNDERED : CAPITAL_HAUNTED);
  if (society != SOC_FALLENEMPIRE) return;
  // The fallen empire's tombs stand beside its capital.
  const int32_t near[2][2] = {{x, y}, {x + 1, y + 1}};
  for (const auto &n : near) {
    int32_t px = n[0], py = n[1];
    if (randloc2(PLANE_VELTMARK, RL2_NEAR, 0, 1, -1, -1, px, py)) put(px, py, TERR_PYRAMIDS);
  }
}

// A landmark of chance pct in a blob of terrain t with the given spread.
static void blobmark(int32_t pct, int32_t t, int32_t spread, int32_t mark) {
  int32_t x, y;
  if (rnd(100) >= pct || !landmarksite(1, x, y)) return;
  blob(x, y, spread, t, t, 0);
  put(x, y, mark);
}

void placelandmarks(int32_t society) {
  auto sfx = [society](int32_t key) { return getsocietyfx(society, key); };
  int32_t x, y;
  // The royal castle amid its farms and hamlets.
  if (rnd(100) < sfx(SOCFX_KINGSCASTLE) && landmarksite(1, x, y)) {
    blob(x, y, ROYALFARMS_SPREAD, TERR_FARM, TERR_HAMLET, SQ_EL);
    put(x, y, TERR_KINGSCASTLE);
  }
  // A capital founded on land its founders clear.
  if (rnd(100) < sfx(SOCFX_CAPITAL) && landmarksite(1, x, y)) {
    cleararea(x, y, CLEARAREA_SQUARES);
    put(x, y, TERR_CAPITAL);
  }
  // The capital of four districts, or else the fallen one.
  if (rnd(100) < sfx(SOCFX_CAPITOLIUM)) {
    if (landmarksite(4, x, y)) putblock(x, y, CAPITAL_DISTRICTS);
  } else if (rnd(100) < sfx(SOCFX_FALLENCAPITAL)) {
    fallencapital(society);
  }
  // The rare sites of mountains and plains, gold mines and caves.
  blobmark(PALACE_PCT, TERR_MOUNTAINS, LANDMARK_SPREAD, TERR_MOUNTAINLORDPALACE);
  blobmark(MONUMENT_PCT, TERR_PLAIN, LANDMARK_SPREAD, TERR_MONUMENTOFORDER);
  blobmark(MANUFACTURY_PCT, TERR_MOUNTAINS, LANDMARK_SPREAD, TERR_HOBURGMANUFACTURY);
  blobmark(std::max(sfx(SOCFX_MINEGOLD), GOLDMINE_LEASTPCT), TERR_MOUNTAINS, LANDMARK_SPREAD, TERR_GOLDMINE);
  if (rnd(100) < std::max(sfx(SOCFX_KATABATIC), KATABATIC_LEASTPCT) && landmarksite(1, x, y)) {
    logdebug1("Katabatic cave %d,%d\n", x, y);
    blob(x, y, LANDMARK_SPREAD, TERR_ASHFIELD, TERR_ASHFIELD, 0);
    blob(x, y, CAVEMOUNTAINS_SPREAD, TERR_MOUNTAINS, TERR_MOUNTAINS, 0);
    put(x, y, TERR_KATABATIC);
  }
  // The ruins of a fallen empire around its capital.
  if (sfx(SOCFX_RUINS) > 0) createruins(sfx(SOCFX_RUINS));
}

bool findcapital(int32_t &x, int32_t &y) {
  x = y = -1;
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t cx = pl.x0 + pl.w / 2, cy = pl.y0 + pl.h / 2;
  if (checktreq(TREQ_CAPITALS, cx, cy)) {
    x = cx;
    y = cy;
    return true;
  }
  const int32_t p = getplane(cx, cy);
  if (p < 0) return false;
  const plane &home = planes[p];
  int32_t best = -1;
  for (int32_t i = home.x0; i < home.x0 + home.w; i++)
    for (int32_t j = home.y0; j < home.y0 + home.h; j++) {
      const int32_t d = std::max(std::abs(i - cx), std::abs(j - cy));
      if ((best >= 0 && d >= best) || !checktreq(TREQ_CAPITALS, i, j)) continue;
      best = d;
      x = i;
      y = j;
    }
  return best >= 0;
}

void createruins(int32_t percent) {
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t r = percent * pl.w;
  int32_t cx, cy;
  findcapital(cx, cy);
  logdebug1("createruins  rad %d  cap %d,%d\n", r / 100, cx, cy);
  if (cx <= 0) return;
  const int32_t reach = r / 200;
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
      const int32_t t = squares[x][y].terrain;
      if (t <= 0 || terrainhas(t, TSPEC_NOSTART)) continue;
      const int32_t ruin = ruinterrain(t);
      const int64_t dx = x - cx, dy = y - cy;
      if (ruin >= 0 && isqrt(dx * dx + dy * dy) <= reach) put(x, y, ruin);
    }
}
