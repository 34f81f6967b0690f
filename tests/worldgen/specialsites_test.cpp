/*
 * Runs the placers of rare sites, portals, sea sites, libraries, marvels and Ancient Forests on
 * small made worlds, and checks how many they put down and where. A test builds or repaints a
 * world, seeds the generators, sets the global chances and calls the placer, in that order, so
 * that a given seed repeats its result. The outcome is read from the shared squares array, from
 * the captured debug log, or from both where the two must agree. Rules that depend on luck are
 * tried over many seeds, with single runs checked for consistency and totals for frequency.
 */
#include "worldgen/specialsites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fullworld.h"
#include "genworld.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldlog.h"

namespace {

// The world parameters as a test sets them, put back afterwards.
class specialsites : public ::testing::Test {
 protected:
  // Writes back fixed numbers, not values saved before the test. GoogleTest calls this even after
  // a failed ASSERT has left the test body early, so changed chances do not leak into later tests.
  void TearDown() override {
    sitechance = 300;
    ancientforests = 25;
    libchance = 750;
    marvelchance = 200;
  }
};

int32_t raresquares(int32_t p) {
  int32_t n = 0;
  const plane &pl = planes[p];
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) n += terrainhas(squares[x][y].terrain, TSPEC_RARE);
  return n;
}

// Ten planes, of which plane 0 is w x h of terrain t, plane 8 deep sea and
// plane 9 the Void.
void tenplanes(int32_t w, int32_t h, int16_t t) {
  makeworld({{w, h, t},
             {8, 8, TERR_PLAIN},
             {8, 8, TERR_PLAIN},
             {8, 8, TERR_PLAIN},
             {8, 8, TERR_PLAIN},
             {8, 8, TERR_PLAIN},
             {8, 8, TERR_PLAIN},
             {8, 8, TERR_PLAIN},
             {8, 8, TERR_DEEPSEA},
             {8, 8, TERR_VOID}});
}

// Plane 0 back to one terrain, without portals, as makeworld left it.
void repaint(int16_t t) {
  for (int32_t p = 0; p <= planelast; p++) {
    const plane &pl = planes[p];
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
        // Only Veltmark gets its terrain back, while portals are cleared on every plane. A test
        // that leaves other terrain elsewhere, as strange portals do in the Void, has to repaint
        // that plane itself.
        if (p == PLANE_VELTMARK) squares[x][y].terrain = t;
        squares[x][y].portal = 0;
      }
  }
}

}  // namespace

// How many sites, libraries and marvels a world gets follows the area of
// Veltmark; with every chance certain each draw places one.
TEST_F(specialsites, CountsFollowTheArea) {
  struct areacase {
    int32_t w, h;
    int32_t sites;
    int32_t libsmin, libsmax;
    int32_t marvelsmin, marvelsmax;
  };
  // In these rows the expected sites equal the area divided by 600, rounded down and held between
  // 1 and 15: 2,640 gives 4, 400 would give 0 and is raised to 1, and 18,200 would give 30 and is
  // cut to 15.
  const areacase cases[] = {
      {20, 20, 1, 1, 1, 0, 1},    // 400 squares: at least one library
      {40, 28, 1, 1, 2, 0, 1},    // 1,120
      {60, 44, 4, 2, 3, 1, 2},    // 2,640
      {100, 60, 10, 5, 5, 4, 4},  // 6,000: libraries stop at five
      {130, 140, 15, 5, 5, 4, 4}, // 18,200: sites stop at fifteen, marvels at four
  };
  for (const areacase &c : cases) {
    for (uint32_t seed = 1; seed <= 6; seed++) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << seed);
      // Each seed needs a fresh world, since sites left from the previous one would be counted
      // again.
      makeworld({{c.w, c.h, TERR_PLAIN}});
      EXPECT_EQ(veltmarkarea(), c.w * c.h);
      seedworld(seed);
      sitechance = 1000;
      libchance = 1000;
      marvelchance = 1000;
      placespecialsites();
      // Counted before the libraries and marvels are placed, so that these cannot change the
      // number.
      const int32_t sites = raresquares(PLANE_VELTMARK);
      // Two draws may land on one square.
      EXPECT_LE(sites, c.sites);
      // Allows for two sites lost to shared squares, but never for none at all: 15 draws may leave
      // 13 sites, while a single draw must leave 1.
      EXPECT_GE(sites, std::max(1, c.sites - 2));
      const std::string log = capturedlog([] {
        placelibraries();
        placemarvels();
      });
      // What the log must say of one kind: many is the format of the line with the total, one that
      // of the line for each placed square, and lo and hi bound the total, both included.
      struct marvel {
        const char *many, *one;
        int16_t t;
        int32_t lo, hi;
      };
      const marvel kinds[] = {
          {"libraries %d", "library %d %d", TERR_MAGICLIBRARY, c.libsmin, c.libsmax},
          {"rainbows %d", "rainbow %d %d", TERR_RAINBOW, c.marvelsmin, c.marvelsmax},
          {"beanstalks %d", "beanstalk %d %d", TERR_BEANSTALK, c.marvelsmin, c.marvelsmax},
      };
      for (const marvel &k : kinds) {
        SCOPED_TRACE(k.many);
        const auto counts = loglines(log, k.many, 1);
        // The total must be logged exactly once; the ASSERT also guards the read of counts[0]
        // below.
        ASSERT_EQ(counts.size(), 1u) << log;
        const int32_t n = counts[0][0];
        EXPECT_GE(n, k.lo);
        EXPECT_LE(n, k.hi);
        const auto placed = loglines(log, k.one, 2);
        EXPECT_EQ(static_cast<int32_t>(placed.size()), n);
        for (const auto &at : placed) {
          EXPECT_EQ(getplane(at[0], at[1]), PLANE_VELTMARK);
          // Only beanstalks are also looked up on the map. For libraries and rainbows the logged
          // position is checked for its plane alone.
          if (k.t == TERR_BEANSTALK) {
            EXPECT_EQ(squares[at[0]][at[1]].terrain, k.t);
          }
        }
      }
    }
  }
}

TEST_F(specialsites, NoChanceNoSites) {
  makeworld({{60, 44, TERR_PLAIN}});
  seedworld(3);
  sitechance = 0;
  libchance = 0;
  marvelchance = 0;
  const std::string log = capturedlog([] {
    placespecialsites();
    placestrangeportals();
    placedeepseasites();
    placelibraries();
    placemarvels();
  });
  EXPECT_EQ(raresquares(PLANE_VELTMARK), 0);
  EXPECT_TRUE(loglines(log, "library %d %d", 2).empty()) << log;
  EXPECT_TRUE(loglines(log, "rainbow %d %d", 2).empty()) << log;
  // Sweeps all planes and catches any terrain the log checks above do not name, beanstalks among
  // them. ASSERT stops at the first changed square instead of reporting thousands.
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) ASSERT_EQ(squares[x][y].terrain, TERR_PLAIN);
}

// A strange portal leads to its twin, or one way into the Void beside a
// broken twin.
TEST_F(specialsites, StrangePortalsComeInPairs) {
  int32_t twoway = 0, oneway = 0;
  tenplanes(100, 60, TERR_PLAIN);  // larger than the area that makes them certain
  for (uint32_t seed = 1; seed <= 24; seed++) {
    SCOPED_TRACE(seed);
    repaint(TERR_PLAIN);
    // repaint leaves the Void's terrain alone, so a broken portal from the previous seed would
    // still stand there and be counted again.
    paint(planes[PLANE_VOID].x0, 0, 8, 8, TERR_VOID);
    seedworld(seed);
    sitechance = 500;
    placestrangeportals();
    std::vector<const square *> strange, broken, voidbroken;
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        const int32_t p = getplane(x, y);
        if (squares[x][y].terrain == TERR_STRANGEPORTAL) strange.push_back(&squares[x][y]);
        if (squares[x][y].terrain == TERR_BROKENPORTAL)
          (p == PLANE_VOID ? voidbroken : broken).push_back(&squares[x][y]);
        if (squares[x][y].terrain == TERR_STRANGEPORTAL || squares[x][y].terrain == TERR_BROKENPORTAL) {
          EXPECT_TRUE(p == PLANE_VELTMARK || p == PLANE_VOID) << p;
        }
      }
    // A square drawn on the edge row or column makes none.
    if (strange.empty()) {
      EXPECT_TRUE(broken.empty());
      EXPECT_TRUE(voidbroken.empty());
    } else if (strange.size() == 2) {
      // Both ends carry the same positive number, which makes the pair passable both ways.
      twoway++;
      EXPECT_TRUE(broken.empty());
      EXPECT_TRUE(voidbroken.empty());
      EXPECT_GT(strange[0]->portal, 0);
      EXPECT_EQ(strange[0]->portal, strange[1]->portal);
    } else {
      oneway++;
      ASSERT_EQ(strange.size(), 1u);
      ASSERT_EQ(broken.size(), 1u);
      ASSERT_EQ(voidbroken.size(), 1u);
      EXPECT_GT(strange[0]->portal, 0);
      // The end in the Void carries the negated number, say -5 for a portal numbered 5, and the
      // broken twin on Veltmark carries none.
      EXPECT_EQ(voidbroken[0]->portal, -strange[0]->portal);
      EXPECT_EQ(broken[0]->portal, 0);
    }
  }
  EXPECT_GT(twoway, oneway);
  EXPECT_GT(oneway, 0);
}

// Without the Void the broken twin stays, and nothing links it.
TEST_F(specialsites, StrangePortalsWithoutTheVoid) {
  int32_t broken = 0;
  makeworld({{100, 60, TERR_PLAIN}});
  for (uint32_t seed = 1; seed <= 24; seed++) {
    repaint(TERR_PLAIN);
    seedworld(seed);
    sitechance = 500;
    placestrangeportals();
    int32_t portals = 0, linked = 0;
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        broken += squares[x][y].terrain == TERR_BROKENPORTAL;
        portals += squares[x][y].terrain == TERR_STRANGEPORTAL || squares[x][y].terrain == TERR_BROKENPORTAL;
        linked += squares[x][y].portal != 0;
      }
    // A seed makes a whole pair or nothing. A working pair counts 2 portals and 2 linked, a
    // strange portal with its broken twin 2 and 0; a single linked square would be a portal that
    // leads nowhere.
    EXPECT_TRUE(portals == 0 || portals == 2) << portals;
    EXPECT_TRUE(linked == 0 || linked == 2) << linked;
  }
  // At least one seed must have made a broken twin, or the checks above would not have covered
  // that case.
  EXPECT_GT(broken, 0);
}

TEST_F(specialsites, SmallWorldsGetFewerStrangePortals) {
  int32_t made = 0;
  constexpr int32_t SEEDS = 100;
  makeworld({{25, 20, TERR_PLAIN}});  // 500 squares: one world in ten
  for (uint32_t seed = 1; seed <= SEEDS; seed++) {
    repaint(TERR_PLAIN);
    seedworld(seed);
    sitechance = 500;
    placestrangeportals();
    made += countonplane(PLANE_VELTMARK, TERR_STRANGEPORTAL) > 0;
  }
  EXPECT_GT(made, 0);
  // One world in ten means about 10 of the 100 seeds; the limit of 25 leaves room for chance yet
  // still fails if small worlds were treated like large ones.
  EXPECT_LT(made, SEEDS / 4);
}

TEST_F(specialsites, DeepSeaSitesAndTheMaelstromsLink) {
  struct seacase {
    const char *what;
    bool elemental;  // the Elemental Planes exist
  };
  // The second case shows that the Coral Towers need only deep sea on Veltmark, while the
  // Maelstrom needs both of its planes: without the Elemental Planes neither end is made.
  for (const seacase &c : {seacase{"whole world", true}, seacase{"main world alone", false}}) {
    SCOPED_TRACE(c.what);
    if (c.elemental) tenplanes(30, 20, TERR_DEEPSEA);
    else makeworld({{30, 20, TERR_DEEPSEA}});
    seedworld(2);
    sitechance = 1000;
    placedeepseasites();
    EXPECT_EQ(countonplane(PLANE_VELTMARK, TERR_CORALTOWERS), 1);
    int32_t main = 0, elemental = 0;
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        if (squares[x][y].terrain != TERR_MAELSTROM) {
          // No square other than a Maelstrom may hold a portal number after this placer.
          EXPECT_EQ(squares[x][y].portal, 0);
          continue;
        }
        if (getplane(x, y) == PLANE_VELTMARK) {
          main++;
          EXPECT_EQ(squares[x][y].portal, PORTAL_MAELSTROM);
        } else {
          elemental++;
          EXPECT_EQ(getplane(x, y), PLANE_ELEMENTAL);
          EXPECT_EQ(squares[x][y].portal, -PORTAL_MAELSTROM);
        }
      }
    EXPECT_EQ(main, c.elemental ? 1 : 0);
    EXPECT_EQ(elemental, c.elemental ? 1 : 0);
  }
}

namespace {

struct forestcase {
  const char *what;
  // A plain function pointer, so the lambdas in the table can capture nothing and work on the
  // global map.
  void (*paint)();
  int32_t forests;  // Ancient Forests placed
  int32_t min;      // the last logged least forest of the block, -1 none placed
};

// Searches all planes, not just Veltmark, so that a forest placed on the wrong plane is found and
// fails the plane check.
std::vector<std::pair<int32_t, int32_t>> ancientforestsof() {
  std::vector<std::pair<int32_t, int32_t>> at;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].terrain == TERR_ANCIENTFOREST) at.push_back({x, y});
  return at;
}

}  // namespace

// One or two Ancient Forests of a 40 x 28 Veltmark: the heart of the woods
// first, thinner woods only after long search, never near another one or a
// square without terrain.
TEST_F(specialsites, AncientForestsGrowInTheHeartOfTheWoods) {
  const forestcase cases[] = {
      {"all forest", [] { paint(0, 0, 40, 28, TERR_FOREST); }, 2, 8},
      {"a line of three trees", [] { paint(10, 10, 3, 1, TERR_FOREST); }, 1, 3},
      {"a block of nine beside a hole",
       [] {
         paint(10, 10, 3, 3, TERR_FOREST);
         // The middle of the nine, (11, 11), is only 3 steps from this hole, too near. A spot such
         // as (11, 10) is 4 steps away and has 6 forest squares in the 3 x 3 around it, hence the
         // expected least of 6.
         squares[11][14].terrain = -1;
       },
       1, 6},
      {"no forest", [] {}, 0, -1},
      {"forest only on another plane", [] { paint(40, 0, 10, 10, TERR_FOREST); }, 0, -1},
  };
  for (const forestcase &c : cases) {
    SCOPED_TRACE(c.what);
    // Plane 1 starts at x = 40, right of Veltmark, which is where the last case paints its forest.
    makeworld({{40, 28, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
    c.paint();
    const bool hole = squares[11][14].terrain < 0;
    seedworld(9);
    // Taken after seeding and before the placer runs, as the point from which the owed draws are
    // counted.
    const randstate start = rndstate();
    const std::string log = capturedlog([] { placeancientforests(); });
    const auto at = ancientforestsof();
    // A search that fails owes every draw of its squares, found or not.
    if (c.forests == 0) {
      // Two forests are tried, each with ANCIENTFOREST_DRAWS squares of two draws. A search that
      // gives up early must still leave the generator there, or everything drawn later in world
      // creation would change.
      const randstate owed = rndstateafter(start, int64_t{2} * ANCIENTFOREST_DRAWS * 2);
      EXPECT_EQ(randpos, owed.pos);
      EXPECT_EQ(randrot, owed.rot);
      EXPECT_EQ(randxor, owed.xr);
    }
    EXPECT_EQ(static_cast<int32_t>(at.size()), c.forests);
    const auto placed = loglines(log, "placerandomterrain %d, min %d", 2);
    // With no numbers to read, sscanf returns 0 for a line that differs too; loglines then drops
    // it because %n did not reach the end of the line.
    const auto failed = loglines(log, "placerandomterrain failed", 0);
    EXPECT_EQ(placed.size(), at.size()) << log;
    // Each of the two tries logs either a placement or a failure, so none may vanish silently.
    EXPECT_EQ(placed.size() + failed.size(), 2u) << log;
    if (c.min >= 0) {
      ASSERT_FALSE(placed.empty());
      EXPECT_EQ(placed.back()[0], TERR_ANCIENTFOREST);
      EXPECT_EQ(placed.back()[1], c.min);
    }
    for (size_t i = 0; i < at.size(); i++) {
      EXPECT_EQ(getplane(at[i].first, at[i].second), PLANE_VELTMARK);
      for (size_t j = 0; j < i; j++)
        EXPECT_GE(std::abs(at[i].first - at[j].first) + std::abs(at[i].second - at[j].second), ANCIENTFOREST_SPACING);
      if (hole) {
        EXPECT_GE(std::abs(at[i].first - 11) + std::abs(at[i].second - 14), ANCIENTFOREST_SPACING);
      }
    }
  }
}
