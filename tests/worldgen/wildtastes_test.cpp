// The terrain tastes of the templates at work on a whole world: armies of
// the independents set down without regard to their lands drift toward the
// squares they love or like. The world is the independents' benchmark world
// (the Enormous main world of seed 1 with all its planes, every third land
// square holding an army), peopled with the real wild templates in turn
// instead of its bandits, wolves and bears; it lives with the world tests
// because it is made like theirs.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "classes/players.h"
#include "fullworld.h"
#include "movement/independents.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr uint32_t WORLDSEED = 1;
constexpr uint32_t MOVESEED = 2424;
constexpr int32_t ARMYEVERY = 3;  // one land square in this many holds an army
constexpr int32_t PASSES = 12;
// Picture labels (the section's line in monstersprites.txt, counted from 1)
// of the families the population sets loose: folk ... horrors.
constexpr int32_t WILDLABELS[] = {2, 5, 6, 7, 8, 9, 10, 12, 14, 15};

// The picture label of a template: its sprite value as compiled in, which
// the compiled table still holds until the sprite file's labels resolve it.
int32_t picturelabel(int32_t m) {
  return (monsprorig[m] >= MONLABELSTEP ? monsprorig[m] : montab[m].spr) / MONLABELSTEP;
}

bool armyland(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  return t >= 0 && getplane(x, y) >= 0 && !terrainhas(t, TSPEC_WATER) && terraintab[t].apcost < 99;
}

// The wild templates that walk the land and say where they would be.
std::vector<int32_t> wildwalkers() {
  std::vector<int32_t> kinds;
  for (int32_t m = 0; m <= monlast; m++) {
    const monster &t = montab[m];
    bool wild = false;
    for (int32_t l : WILDLABELS) wild = wild || picturelabel(m) == l;
    const bool walks = !(t.move & (MV_STATIONARY | MV_IMMOBILE | MV_NOLAND | MV_STUPIDGROUP));
    const bool tastes = monability(m, fxid("lovesterr")) != 0 || monability(m, fxid("likesterr")) != 0 ||
                        (t.move & (MV_FOREST1 | MV_FOREST2 | MV_MOUNTAIN1 | MV_MOUNTAIN2 | MV_SWAMP1 | MV_SWAMP2 |
                                   MV_DESERT2 | MV_SAVANNA2 | MV_JUNGLE1 | MV_JUNGLE2 | MV_NORTH1 | MV_SOUTH1 |
                                   MV_SOUTH2 | MV_DEADFOREST1 | MV_DEADFOREST2 | MV_MINES1 | MV_ANCFOREST1));
    if (wild && walks && tastes && monability(m, fxid("unique")) == 0) kinds.push_back(m);
  }
  return kinds;
}

// Living units of the independents, and those on a square they love or like.
void tally(int32_t &units, int32_t &content) {
  units = content = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp < 1 || s.owner != PL_INDEPENDENTS || s.mnr < 0 || !onmap(s.x, s.y)) continue;
    units++;
    content += lovessq(u, s.x, s.y) || likessq(u, s.x, s.y);
  }
}

}  // namespace

TEST(WildTastes, IndependentsDriftTowardTheLandsTheyLove) {
  const mapsize &size = mapsizes[MAPSIZES - 1];
  makefullworld(size.w, size.h, WORLDSEED);
  unitlast = comlast = -1;
  const std::vector<int32_t> kinds = wildwalkers();
  ASSERT_GE(kinds.size(), 100u);
  int32_t land = 0, n = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (!armyland(x, y) || land++ % ARMYEVERY != 0) continue;
      const int32_t m = kinds[static_cast<size_t>(n) % kinds.size()];
      for (int32_t k = 0; k < 3 - n % 3; k++) newunit(x, y, PL_INDEPENDENTS, FOL_NONE, m);
      n++;
    }
  updateallsqarmies();
  seedrnd(MOVESEED);
  int32_t before = 0, contentbefore = 0;
  tally(before, contentbefore);
  ASSERT_GT(before, 0);
  for (int32_t pass = 0; pass < PASSES; pass++) moveallindependents(PL_INDEPENDENTS);
  int32_t after = 0, contentafter = 0;
  tally(after, contentafter);
  const double sharebefore = 100.0 * contentbefore / before, shareafter = 100.0 * contentafter / after;
  RecordProperty("units", after);
  RecordProperty("contentbefore", contentbefore);
  RecordProperty("contentafter", contentafter);
  RecordProperty("sharebefore", testing::PrintToString(sharebefore));
  RecordProperty("shareafter", testing::PrintToString(shareafter));
  EXPECT_EQ(after, before);
  EXPECT_GT(shareafter, sharebefore) << contentbefore << " of " << before << " before, " << contentafter << " of "
                                     << after << " after";
}
