/*
 * Finds the end of the terrain table and answers questions about a square's terrain, its
 * neighbourhood and its corpses. The flag queries rest on terrainlast, so countterrains has to run
 * once the table is filled. The neighbour counts share one 3x3 walk and differ only in the test
 * they hand it. The corpse functions turn a kind code into a list of array slots, which one sums
 * and the other draws from.
 */
#include "world/terrain.h"

#include <iterator>

#include "runtime/log.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/planes.h"

// Until countterrains runs no terrain number is valid, so terrainhas answers false for everything.
int32_t terrainlast = -1;

void countterrains() {
  // The search stops at the last record even without an end mark, so terrainlast is at most 998;
  // an end mark in record 0 leaves it at -1.
  int32_t t = 0;
  while (t < MAXTERRAINS - 1 && terraintab[t].gold != TERRAINEND_GOLD) t++;
  terrainlast = t - 1;
  indexterrainnames();
}

bool terrainhas(int32_t t, uint64_t bits) { return validterrain(t) && (terraintab[t].spec & bits) == bits; }

int64_t terrainprop(int32_t t, int64_t key) {
  if (t < 0 || t >= MAXTERRAINS) return 0;
  // Keys are stored as the mods wrote them: compared as unsigned 32-bit numbers.
  const int64_t wanted = static_cast<int64_t>(static_cast<uint32_t>(key));
  // The first match wins and key 0 ends the list, so asking for key 0 gives 0. A stored value of 0
  // looks the same to the caller as a missing key.
  for (const terrainproperty &pr : terraintab[t].props) {
    if (pr.key == 0) break;
    if (pr.key == wanted) return pr.value;
  }
  return 0;
}

const char *sqterrname(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) {
    logdebug3("bad terrname at %d,%d (%d*%d)", x, y, worldw, worldh);
    return "no terrain";
  }
  return terraintab[t].name;
}

// Counts the squares of the 3x3 block around (x, y) that lie in the world,
// have a terrain and pass the test.
template <typename F>
static int32_t count3x3(int32_t x, int32_t y, F test) {
  int32_t n = 0;
  for (int32_t i = x - 1; i <= x + 1; i++)
    for (int32_t j = y - 1; j <= y + 1; j++) {
      const int32_t t = sqterrain(i, j);
      if (t >= 0 && test(i, j, t)) n++;
    }
  return n;
}

int32_t waternbors(int32_t x, int32_t y) {
  return count3x3(x, y, [](int32_t, int32_t, int32_t t) { return terrainhas(t, TSPEC_WATER); });
}

int32_t landnbors(int32_t x, int32_t y) {
  return count3x3(x, y, [](int32_t, int32_t, int32_t t) { return !terrainhas(t, TSPEC_WATER); });
}

int32_t freshwaternbors(int32_t x, int32_t y) {
  return count3x3(x, y, [](int32_t, int32_t, int32_t t) {
    return t == TERR_LAKE || t == TERR_LAKE2 || t == TERR_RIVER || t == TERR_FROZENRIVER;
  });
}

int32_t passablenbors(int32_t x, int32_t y) {
  const int32_t p = getplane(x, y);
  return count3x3(x, y, [p](int32_t i, int32_t j, int32_t t) { return t != TERR_CAVEWALL && getplane(i, j) == p; });
}

int32_t countterrnear(int32_t x, int32_t y, int32_t r, int32_t t) {
  int32_t n = 0;
  for (int32_t i = x - r; i <= x + r; i++)
    for (int32_t j = y - r; j <= y + r; j++)
      if (onmap(i, j) && squares[i][j].terrain == t) n++;
  return n;
}

int32_t countnearbyany(int32_t x, int32_t y, int32_t r, int32_t treq) {
  int32_t n = 0;
  for (int32_t i = x - r; i <= x + r; i++)
    for (int32_t j = y - r; j <= y + r; j++)
      if (checktreq(treq, i, j)) n++;
  return n;
}

static constexpr int32_t CORPSES_ALL = -1;
static constexpr int32_t CORPSES_HUMANOID = -2;
static constexpr int32_t CORPSES_ANIMAL = -3;
// Each entry equals its own index, so kindsof can point at allkinds[kind] as a list of one.
static constexpr int8_t allkinds[] = {0, 1, 2, 3, 4, 5, 6, 7};
static constexpr int8_t humanoidkinds[] = {0, 1, 2, 6, 7};
static constexpr int8_t animalkinds[] = {3, 4, 5};

struct corpsekinds {
  const int8_t *kinds;
  int32_t count;
};

// The corpse kinds a kind code stands for; none for an unknown code.
static corpsekinds kindsof(int32_t kind) {
  switch (kind) {
    case CORPSES_ALL: return {allkinds, static_cast<int32_t>(std::size(allkinds))};
    case CORPSES_HUMANOID: return {humanoidkinds, static_cast<int32_t>(std::size(humanoidkinds))};
    case CORPSES_ANIMAL: return {animalkinds, static_cast<int32_t>(std::size(animalkinds))};
    default: break;
  }
  if (kind >= 0 && kind < CORPSEKINDS) return {&allkinds[kind], 1};
  return {nullptr, 0};
}

static bool inscan(int32_t x, int32_t y) { return x >= 0 && x < scanwidth && y >= 0 && y < worldh; }

int32_t sqcorpses(int32_t x, int32_t y, int32_t kind) {
  if (!inscan(x, y)) return 0;
  const corpsekinds set = kindsof(kind);
  int32_t n = 0;
  for (int32_t i = 0; i < set.count; i++) n += squares[x][y].corpses[set.kinds[i]];
  return n;
}

void removecorpses(int32_t x, int32_t y, int32_t kind, int32_t n) {
  const corpsekinds set = kindsof(kind);
  // An unknown kind is fatal even when n is 0 or the square is out of range, while sqcorpses just
  // counts 0 for it.
  if (set.count == 0) fatalexit("rd: bad ct");
  if (n <= 0 || !inscan(x, y)) return;
  int16_t *corpses = squares[x][y].corpses;
  int32_t taken = 0;
  // Takes in turn, so that no kind is emptied first: with 3 corpses of kind 0, 1 of kind 1 and n =
  // 3, the first pass takes one of each and the second one more of kind 0. A pass that takes
  // nothing means that the square has run out.
  for (int32_t pass = 0; pass < n; pass++) {
    const int32_t before = taken;
    for (int32_t i = 0; i < set.count && taken < n; i++)
      if (corpses[set.kinds[i]] > 0) {
        corpses[set.kinds[i]]--;
        taken++;
      }
    if (taken == n || taken == before) return;
  }
}
