// The walk over the main world: which squares it leaves alone, which
// terrains have a case, the society's wild-land chances, the wandering
// groups, and that one generator state always gives the same world.
#include "population/mainworld/veltmark.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "population/popengine.h"
#include "population/poptables.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "worldgen/genworld.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/worldterrains.h"

#include "popworld.h"

using Veltmark = popworld;

namespace {

constexpr int16_t TERR_TRADETOWN = 355;

struct skipcase {
  const char *what;
  void (*set)(int32_t x, int32_t y);
  bool populated;
};

}  // namespace

TEST_F(Veltmark, SkippedSquaresAreLeftExactlyAsTheyWere) {
  // A volcano is always populated and held, so a volcano left alone was
  // skipped; Hills have no case and stay empty around it. 20 x 20 squares
  // bring no wandering groups.
  const skipcase cases[] = {
      {"a free volcano", [](int32_t, int32_t) {}, true},
      {"an owner that is nobody", [](int32_t x, int32_t y) { squares[x][y].owner = -1; }, true},
      {"the start flag", [](int32_t x, int32_t y) { squares[x][y].spec |= SQ_STARTAREA; }, false},
      {"owned by player 3", [](int32_t x, int32_t y) { squares[x][y].owner = 3; }, false},
      {"owned by the Empire", [](int32_t x, int32_t y) { squares[x][y].owner = 30; }, false},
      {"a unit on it", [](int32_t x, int32_t y) { populate(x, y, "Deer", 1, PL_INDEPENDENTS, -1); }, false},
      {"a pending battle", [](int32_t x, int32_t y) { squnits[x][y] = -1; }, false},
      {"Trade Town", [](int32_t x, int32_t y) { squares[x][y].terrain = TERR_TRADETOWN; }, false},
      {"a mod terrain", [](int32_t x, int32_t y) { squares[x][y].terrain = 600; }, false},
      {"no terrain", [](int32_t x, int32_t y) { squares[x][y].terrain = -1; }, false},
      {"Hills", [](int32_t x, int32_t y) { squares[x][y].terrain = TERR_HILLS; }, false},
      {"River", [](int32_t x, int32_t y) { squares[x][y].terrain = TERR_RIVER; }, false},
  };
  for (const skipcase &c : cases) {
    SCOPED_TRACE(c.what);
    mainplane(20, 20, TERR_HILLS);
    paint(5, 5, 1, 1, TERR_VOLCANO);
    c.set(5, 5);
    const square before = squares[5][5];
    const int32_t units = unitlast;
    populateveltmark();
    if (c.populated) {
      EXPECT_GT(unitsof(5, 5), 0);
      EXPECT_TRUE(holds(5, 5));
      continue;
    }
    EXPECT_EQ(unitlast, units);
    EXPECT_EQ(memcmp(&before, &squares[5][5], sizeof before), 0);
  }
}

TEST_F(Veltmark, TheWalkGoesRowsOuterColumnsInner) {
  // Every Enchanted Forest is populated, and none of its beasts is unique, so
  // the unit records list the squares in the order the walk reached them.
  // 20 x 20 brings no wandering groups.
  mainplane(20, 20, 8);
  populateveltmark();
  int32_t lastx = -1, lasty = -1, squaresseen = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp <= 0 || (un.x == lastx && un.y == lasty)) continue;
    EXPECT_TRUE(un.y > lasty || (un.y == lasty && un.x > lastx)) << un.x << "," << un.y;
    lastx = un.x;
    lasty = un.y;
    squaresseen++;
  }
  EXPECT_EQ(squaresseen, 400);
}

TEST_F(Veltmark, APlaneReachingOutsideTheWorldIsWalkedWhereItLies) {
  // A map file's rectangle of plane 0 that starts left of column 0 and ends
  // past the world: the squares inside get their case, nothing else is read.
  mainplane(20, 20, TERR_VOLCANO);
  planes[PLANE_VELTMARK].x0 = -5;
  planes[PLANE_VELTMARK].w = 40;
  planes[PLANE_VELTMARK].h = MAPH + 40;
  populateveltmark();
  for (int32_t x = 0; x < 20; x++) EXPECT_TRUE(holds(x, 0) && holds(x, 19)) << x;
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].hp <= 0) continue;
    EXPECT_TRUE(unittab[u].x >= 0 && unittab[u].x < 20 && unittab[u].y >= 0 && unittab[u].y < 20) << u;
  }
}

TEST_F(Veltmark, TheWildLandTerrainsHaveTheirCases) {
  const std::set<int32_t> wild = {0,   2,   4,   8,   10,  11,  12,  27,  36,  37,  44,  45,  46,  50,  68,  69, 97,
                                  98,  102, 107, 109, 115, 117, 119, 158, 178, 188, 221, 264, 311, 327, 328, 348};
  for (int32_t t : wild) {
    SCOPED_TRACE(t);
    EXPECT_GE(popterraintable(t), 0);
  }
  // Terrains without a case among the wild lands' neighbours.
  for (int32_t t : {1, 3, int32_t{TERR_RIVER}, int32_t{TERR_HILLS}, 116, 355}) {
    SCOPED_TRACE(t);
    EXPECT_LT(popterraintable(t), 0);
  }
}

namespace {

struct chancecase {
  int32_t p;
  float chance;
  int32_t lastpassing;  // the highest rnd(100) that passes
};

// A generator state whose next rnd(100) is v.
randstate statedrawing(int32_t v) {
  for (uint32_t seed = 1;; seed++) {
    seedrnd(seed);
    randstate s = rndstate();
    if (rndfrom(s, 100) == v) return rndstate();
  }
}

}  // namespace

TEST_F(Veltmark, TheSocietyScalesTheForestChanceAsAFloat) {
  const chancecase cases[] = {{50, 27.0f, 26}, {-25, 13.5f, 13}, {0, 18.0f, 17}, {-50, 9.0f, 8}, {25, 22.5f, 22}};
  for (const chancecase &c : cases) {
    SCOPED_TRACE(c.p);
    setpopwildfactor(c.p);
    EXPECT_EQ(popscaledchance(18), c.chance);
    // The draw at the edge passes, the next one does not.
    for (int32_t v : {c.lastpassing, c.lastpassing + 1}) {
      mainplane(5, 5, TERR_FOREST);
      const randstate s = statedrawing(v);
      setrndstate(s);
      popveltmarksquare(2, 2);
      EXPECT_EQ(unitsof(2, 2) > 0, v == c.lastpassing) << v;
      if (v > c.lastpassing) {
        EXPECT_EQ(drawssince(s), 1);
      }
    }
  }
  setpopwildfactor(0);
}

namespace {

struct wandercase {
  int32_t w, h, groups;
};

}  // namespace

TEST_F(Veltmark, OneWanderingGroupPerFiveHundredSquares) {
  const wandercase cases[] = {{20, 24, 0}, {20, 25, 1}, {100, 50, 10}, {30, 30, 1}, {50, 20, 2}};
  for (const wandercase &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    mainplane(c.w, c.h, TERR_HILLS);
    populateveltmark();
    // Each group stands on a square of its own: the draw takes empty squares only.
    int32_t occupied = 0;
    for (int32_t x = 0; x < c.w; x++)
      for (int32_t y = 0; y < c.h; y++) occupied += unitsof(x, y) > 0;
    EXPECT_EQ(occupied, c.groups);
  }
}

TEST_F(Veltmark, WanderersLandOnOwnedAndStartSquaresButNeverOnUnits) {
  struct landing {
    const char *what;
    void (*set)(int32_t x, int32_t y);
  };
  const landing cases[] = {
      {"owned by player 3", [](int32_t x, int32_t y) { squares[x][y].owner = 3; }},
      {"the start flag", [](int32_t x, int32_t y) { squares[x][y].spec |= SQ_STARTAREA; }},
      {"a held square", [](int32_t x, int32_t y) { squares[x][y].spec |= SQ_HOLD; }},
  };
  for (const landing &c : cases) {
    SCOPED_TRACE(c.what);
    // One group (20 x 25); the only dry land is two squares of Hills amid
    // rivers, and one of them holds a unit already.
    mainplane(20, 25, TERR_RIVER);
    paint(4, 4, 1, 1, TERR_HILLS);
    paint(9, 9, 1, 1, TERR_HILLS);
    populate(9, 9, "Deer", 1, PL_INDEPENDENTS, -1);
    c.set(4, 4);
    populateveltmark();
    EXPECT_GT(unitsof(4, 4), 0);
    EXPECT_FALSE(holds(4, 4));
    EXPECT_EQ(unitsof(9, 9), 1);
  }
}

TEST_F(Veltmark, IceAndFireWanderersOnlyWhereTheClimateFits) {
  // Neutral temperature: over many worlds, no ice or fire creature wanders.
  for (uint32_t seed = 1; seed <= 60; seed++) {
    SCOPED_TRACE(seed);
    mainplane(20, 25, TERR_HILLS);
    seedrnd(seed);
    popwanderers();
    for (const char *name : {"Ice Druid", "Ice Witch", "Fire Elemental"}) {
      int32_t n = 0;
      for (int32_t u = 0; u <= unitlast; u++) n += strcasecmp(montab[unittab[u].mnr].name, name) == 0;
      EXPECT_EQ(n, 0) << name;
    }
  }
}

namespace {

// FNV-1a over what the population writes: the unit and commander tables in
// record order, and every square's flags, owner and items.
uint64_t populationhash() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void *p, size_t n) {
    const auto *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(unittab, sizeof(unit) * static_cast<size_t>(unitlast + 1));
  mix(comtab, sizeof(com) * static_cast<size_t>(comlast + 1));
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      mix(&squares[x][y].spec, sizeof squares[x][y].spec);
      mix(&squares[x][y].owner, sizeof squares[x][y].owner);
      mix(sqitems[x][y], sizeof sqitems[x][y]);
    }
  return h;
}

uint64_t populatedworld(int32_t w) {
  makenewworld(48, 36, 7, SOC_DARKAGES);
  popworld::clearunits();
  countitems();
  mapsetup.indepstrength = w;
  seedrnd(4242);
  populateveltmark();
  EXPECT_GT(unitlast, 100);
  return populationhash();
}

}  // namespace

TEST_F(Veltmark, OneGeneratorStateGivesOneWorld) {
  const uint64_t first = populatedworld(1);
  EXPECT_EQ(populatedworld(1), first);
  EXPECT_NE(populatedworld(2), first);
}
