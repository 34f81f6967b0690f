#include "worldgen/rivers.h"

#include <algorithm>
#include <cstring>

#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/rng.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

static constexpr int32_t COST_DETOUR = 100;   // a random fifth of the squares
static constexpr int32_t COST_CAVEWALL = 300;
static constexpr int32_t COST_OUTSIDEROCK = 200;
static constexpr int32_t COST_WATER = 1500;
static constexpr int32_t COST_PLANEEDGE = 500;

// Rock and magma: the ground that channels and magma rivers cut through.
static bool rockterrain(int32_t t) {
  return t == TERR_CAVEWALL || t == TERR_MAGMARIVER || t == TERR_MAGMA || t == TERR_MOISTCAVEWALL;
}

// Ground a river should not cross: water, nothing, and ground armies may not
// stand on.
static bool blocksriver(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  return t < 0 || issea(x, y) || terrainhas(t, TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED) ||
         terrainhas(t, TSPEC_NOSTART);
}

// A path is laid lazily: the distances from the target are settled nearest
// first (Dijkstra over one bucket per distance) only as far as the trace
// from the source needs them, and the cost of a square is worked out when
// the search first offers it a distance. The result is the same as costing
// every square of the world and spreading until nothing changes.

// What one call works with.
static struct {
  randstate start;    // the game generator when the call began
  int32_t type;       // RIVER_*
  uint32_t stamp;     // this call's number: scratch of other calls is stale
  int32_t level;      // every distance up to it is settled and has spread
  int32_t topqueued;  // the highest bucket that may hold entries
} path;

// Scratch of one square, valid only while stamp is the call's: its tentative
// distance and its cost, COST_UNKNOWN before it is worked out. COST_FROZEN
// marks a square the trace has taken: its distance is raised by
// RIVER_BACKTRACK after the whole spread in the rules, so nothing that is
// settled later may lower it, and it does not spread again. (As the trace
// runs now nothing is settled after its first step, unless everything is
// settled at once on level ground at RIVERDIST_UNREACHED: the first step
// settles up to the source's lowest neighbour and every later step goes
// down from there. The guard keeps the result exact all the same.)
struct rivercell {
  uint32_t stamp;
  int16_t dist;
  int16_t cost;
};
static constexpr int16_t COST_UNKNOWN = -1;
static constexpr int16_t COST_FROZEN = -2;
static rivercell rivercells[MAPW * MAPH];  // x * MAPH + y

static int32_t cellat(int32_t x, int32_t y) { return x * MAPH + y; }

static rivercell &cell(int32_t at) {
  rivercell &c = rivercells[at];
  if (c.stamp != path.stamp) c = rivercell{path.stamp, RIVERDIST_UNREACHED, COST_UNKNOWN};
  return c;
}

static int32_t distat(int32_t at) {
  const rivercell &c = rivercells[at];
  return c.stamp == path.stamp ? c.dist : RIVERDIST_UNREACHED;
}

// The buckets: singly linked lists in one pool of entries, 0 for none. A
// square settles at most once and then offers four neighbours, so the pool
// never holds more than four entries a square and the target's.
struct riverentry {
  int32_t at;
  int32_t next;
};
static riverentry queuepool[4 * MAPW * MAPH + 2];
static int32_t queueused;
static int32_t bucket[RIVERDIST_UNREACHED];  // first entry of each distance

// Whether each terrain blocks a river, -1 not yet asked: apart from a flood
// the answer hangs on the terrain alone, so a path asks once per terrain.
static int8_t blockingterrain[MAXTERRAINS];

static bool waterground(int32_t x, int32_t y) {
  const int32_t t = squares[x][y].terrain;
  if (rockterrain(t)) return false;
  if (t < 0 || t >= MAXTERRAINS || (squares[x][y].spec & SQ_FLOODED)) return blocksriver(x, y);
  if (blockingterrain[t] < 0) blockingterrain[t] = blocksriver(x, y);
  return blockingterrain[t];
}

// The first plane whose columns hold each column of the world, -1 none,
// filled once per call; the plane of a square starts looking there.
static int8_t firstplaneof[MAPW];

static void fillfirstplaneof() {
  memset(firstplaneof, -1, static_cast<size_t>(worldw));
  for (int32_t p = planelast; p >= 0; p--) {
    const plane &pl = planes[p];
    for (int32_t x = std::max(pl.x0, 0); x < std::min(pl.x0 + pl.w, worldw); x++)
      firstplaneof[x] = static_cast<int8_t>(p);
  }
}

// The first plane holding the square, -1 none: getplane.
static int32_t planeat(int32_t x, int32_t y) {
  const int32_t first = firstplaneof[x];
  if (first < 0) return -1;
  for (int32_t p = first; p <= planelast; p++) {
    const plane &pl = planes[p];
    if (x >= pl.x0 && x < pl.x0 + pl.w && y >= pl.y0 && y < pl.y0 + pl.h) return p;
  }
  return -1;
}

// How many of Cave Wall and Magma River each terrain is by name, -1 not yet
// asked in this call.
static int8_t rockname[MAXTERRAINS];

static int32_t rockat(int32_t x, int32_t y) {
  if (x < 0 || x >= worldw || x >= scanwidth || y < 0 || y >= worldh) return 0;
  const int32_t t = squares[x][y].terrain;
  if (t < 0 || t >= MAXTERRAINS) return 0;
  if (rockname[t] < 0)
    rockname[t] = static_cast<int8_t>(sameterrainname(t, TERR_CAVEWALL) + sameterrainname(t, TERR_MAGMARIVER));
  return rockname[t];
}

// Cave Wall and Magma River squares of the 3x3 block, within the square's
// plane.
static int32_t rockaround(int32_t x, int32_t y, int32_t p) {
  if (p < 0) return 0;
  const plane &pl = planes[p];
  int32_t n = 0;
  for (int32_t i = std::max(x - 1, pl.x0); i <= std::min(x + 1, pl.x0 + pl.w - 1); i++)
    for (int32_t j = std::max(y - 1, pl.y0); j <= std::min(y + 1, pl.y0 + pl.h - 1); j++) n += rockat(i, j);
  return n;
}

// The drawn part of the cost of entering a square: its two draws, made in
// scan order from the state at the start of the call.
static int32_t randomcost(int32_t x, int32_t y) {
  randstate s = rndstateafter(path.start, 2 * (int64_t{y} * worldw + x));
  int32_t c = 1 + rndfrom(s, 20);
  if (rndfrom(s, 100) < 20) c += COST_DETOUR;
  return c;
}

// The ground's part of the cost of entering the square.
static int32_t groundcost(int32_t x, int32_t y, int32_t type) {
  int32_t c = 0;
  const int32_t t = squares[x][y].terrain;
  const int32_t p = planeat(x, y);
  if (type == RIVER_OPENCAVE && (t == TERR_CAVEWALL || t == TERR_MOISTCAVEWALL)) c += COST_CAVEWALL;
  if (type == RIVER_CAVEROCK && rockaround(x, y, p) < 9) c += COST_OUTSIDEROCK;
  if (waterground(x, y)) c += COST_WATER;
  if (p >= 0) {
    const plane &pl = planes[p];
    if (x <= pl.x0 || x >= pl.x0 + pl.w - 1 || y == 0 || y >= pl.h - 1) c += COST_PLANEEDGE;
  }
  return c;
}

static bool spreadsfrom(int32_t at) {
  const int32_t x = at / MAPH, y = at % MAPH;
  return x >= 1 && x <= worldw - 2 && y >= 1 && y <= worldh - 2;
}

// The neighbour is offered distance d plus its cost.
static void offer(int32_t at, int32_t d) {
  rivercell &c = cell(at);
  if (c.cost == COST_FROZEN) return;
  if (c.cost == COST_UNKNOWN) {
    const int32_t x = at / MAPH, y = at % MAPH;
    c.cost = static_cast<int16_t>(randomcost(x, y) + groundcost(x, y, path.type));
  }
  const int32_t v = std::min(d + c.cost, RIVERDIST_CAP);
  if (v >= c.dist) return;
  c.dist = static_cast<int16_t>(v);
  // Edge squares take distances but pass none on, nor do squares at
  // RIVERDIST_UNREACHED or more: they need no bucket.
  if (v >= RIVERDIST_UNREACHED || !spreadsfrom(at)) return;
  queuepool[++queueused] = riverentry{at, bucket[v]};
  bucket[v] = queueused;
  path.topqueued = std::max(path.topqueued, v);
}

// Settles the next distance: each square of its bucket whose distance is
// still the bucket's offers it to its four neighbours. Offers only go to
// later buckets, and a square the trace has taken spreads no more. With no
// bucket left to process every distance below RIVERDIST_UNREACHED is
// settled at once.
static void settlenext() {
  const int32_t d = ++path.level;
  if (d > path.topqueued) {
    path.level = RIVERDIST_UNREACHED - 1;
    return;
  }
  for (int32_t e = bucket[d]; e != 0; e = queuepool[e].next) {
    const int32_t at = queuepool[e].at;
    const rivercell &c = rivercells[at];  // stamped when it was queued
    if (c.dist != d || c.cost == COST_FROZEN) continue;  // bettered since, or taken
    offer(at - MAPH, d);
    offer(at - 1, d);
    offer(at + 1, d);
    offer(at + MAPH, d);
  }
  bucket[d] = 0;
}

// West, north, south and east: the order in which the trace breaks ties.
static constexpr int32_t besidex[4] = {-1, 0, 0, 1}, besidey[4] = {0, -1, 1, 0};

// The lowest distance so far of the squares beside (x, y) on the world.
static int32_t lowestbeside(int32_t x, int32_t y) {
  int32_t lowest = RIVERDIST_CAP + 1;
  for (int32_t k = 0; k < 4; k++)
    if (onmap(x + besidex[k], y + besidey[k]))
      lowest = std::min(lowest, distat(cellat(x + besidex[k], y + besidey[k])));
  return lowest;
}

// Empties the buckets that the call did not reach.
static void clearqueue() {
  for (int32_t d = path.level + 1; d <= path.topqueued; d++) bucket[d] = 0;
  queueused = 0;
}

void mapmarkriver(int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t mark, int32_t type) {
  // The source must lie on a plane.
  const int32_t p = getplane(sx, sy);
  if (p < 0) fatalexit("mmr: bad plane");
  logdebug1("mapmarkriver %d,%d - %d,%d (plane %d (x=%d))\n", sx, sy, tx, ty, p, planes[p].x0);
  // Costs are worked out when first needed; the generator ends where
  // drawing two values for every square would leave it.
  path.start = rndstate();
  setrndstate(rndstateafter(path.start, 2 * int64_t{worldw} * worldh));
  path.type = type;
  if (++path.stamp == 0) {  // the counter wrapped: every old stamp could match again
    for (rivercell &c : rivercells) c.stamp = 0;
    path.stamp = 1;
  }
  fillfirstplaneof();
  memset(blockingterrain, -1, sizeof blockingterrain);
  if (type == RIVER_CAVEROCK) memset(rockname, -1, sizeof rockname);
  queueused = 0;
  path.topqueued = -1;
  // Worlds narrower or lower than three squares spread nothing:
  // every bucket counts as settled.
  const bool spreads = worldw >= 3 && worldh >= 3;
  path.level = spreads ? -1 : RIVERDIST_UNREACHED - 1;
  if (onmap(tx, ty)) {
    const int32_t at = cellat(tx, ty);
    cell(at).dist = 0;
    if (spreads && spreadsfrom(at)) {
      queuepool[++queueused] = riverentry{at, 0};
      bucket[0] = queueused;
      path.topqueued = 0;
    }
  }
  // Downhill from the source; every step raises the square it takes, so
  // the path climbs out of dips instead of swinging back, and always ends.
  int32_t x = sx, y = sy;
  for (;;) {
    // Distances are settled nearest first until one beside the square is:
    // the lowest then is final, and so is every other one equal to it,
    // because a square not yet settled ends above the settled level.
    // Distances of RIVERDIST_UNREACHED and more are final once everything
    // below is settled.
    while (path.level < RIVERDIST_UNREACHED - 1 && lowestbeside(x, y) > path.level) settlenext();
    int32_t best = -1, bestd = RIVERDIST_CHOOSABLE;
    for (int32_t k = 0; k < 4; k++)
      if (onmap(x + besidex[k], y + besidey[k]) && distat(cellat(x + besidex[k], y + besidey[k])) < bestd) {
        best = k;
        bestd = distat(cellat(x + besidex[k], y + besidey[k]));
      }
    if (best < 0) break;
    x += besidex[best];
    y += besidey[best];
    logdebug2("traversing river %d,%d %d\n", x, y, bestd);
    rivercell &c = cell(cellat(x, y));
    c.dist = static_cast<int16_t>(bestd + RIVER_BACKTRACK);
    c.cost = COST_FROZEN;
    if (iswatersq(x, y) == 1) {
      logdebug2("river has reached water\n");
      break;
    }
    markmap[x][y] = static_cast<int16_t>(mark);
    if (x == tx && y == ty) break;
  }
  clearqueue();
}

void makeriver(int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
  auto *kept = static_cast<int16_t *>(mymalloc(sizeof markmap));
  memcpy(kept, markmap, sizeof markmap);
  mapmarkriver(sx, sy, tx, ty, MARK_RIVER, RIVER_PLAIN);
  mm2t(MARK_RIVER, TERR_RIVER);
  memcpy(markmap, kept, sizeof markmap);
  myfree(kept);
}
