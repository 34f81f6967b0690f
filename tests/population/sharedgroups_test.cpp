// The groups every plane shares: horror groups and their wet squares, the
// Void, the Celestial Plane's hosts and Agartha's cavern groups, each row
// reached by forcing its draw, with the counts the Parts' small strengths give.
#include "population/sharedgroups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classes/players.h"
#include "population/popengine.h"
#include "runtime/rng.h"
#include "world/terrain.h"
#include "worldgen/worldterrains.h"

#include "popworld.h"

using Sharedgroups = popworld;

namespace {

constexpr int32_t X = 6, Y = 6;

// A generator state whose next draw of rnd(n) shows v, then w (-1 any).
randstate firstdraws(int32_t n, int32_t v, int32_t w = -1) {
  // Both draws use the same n, which suits a group that draws its row and then draws again from
  // the same rows. The second is taken even when w is -1, and then ignored. With v 2 and w 4 the
  // state returned gives 2, then 4.
  for (uint32_t xr = 0; xr < 50; xr++)
    for (int32_t rot = 0; rot < RANDROTATIONS; rot++)
      for (int32_t pos = 0; pos < RANDTABSIZE; pos++) {
        const randstate start{pos, rot, xr * 7919u};
        randstate s = start;
        const int32_t a = static_cast<int32_t>(rnddrawfrom(s) % static_cast<uint32_t>(n));
        const int32_t b = static_cast<int32_t>(rnddrawfrom(s) % static_cast<uint32_t>(n));
        if (a == v && (w < 0 || b == w)) return start;
      }
  ADD_FAILURE() << "no state gives " << v << ", " << w;
  return {0, 0, 0};
}

struct count {
  const char *name;
  // In ForcedRowsPlaceTheirHosts, -1 asks for at least one creature without fixing the number.
  int32_t n;
};

}  // namespace

TEST_F(Sharedgroups, HorrorGroupsOfStrengthOnePlaceOneCreature) {
  const char *const names[10] = {"Horror Mantis",        "Horror Mantis",    "Soultorn",          "Soultorn",
                                 "Brass Claw Horror",    "Brass Claw Horror", "Spine Membrane Horror",
                                 "Float Cat Horror",     "Mind Slime Horror", "Gore Tide Horror"};
  // names is indexed by row, so it needs an entry for each of the HORRORROWS rows. Strength 1
  // keeps a row to a single creature; at strength 4, in the next test, row 2 gives two Soultorn.
  for (int32_t v = 0; v < HORRORROWS; v++) {
    SCOPED_TRACE(v);
    mainplane(12, 12, TERR_HILLS);
    setrndstate(firstdraws(HORRORROWS, v));
    const int32_t last = pophorrorgroup(X, Y, 1, PL_INDEPENDENTS);
    EXPECT_EQ(unitsof(X, Y), 1);
    EXPECT_EQ(unitsof(X, Y, names[v]), 1);
    // With one creature placed, the returned number is both that unit's and the last in the table.
    EXPECT_EQ(last, unitlast);
    EXPECT_EQ(unittab[last].owner, PL_INDEPENDENTS);
    EXPECT_FALSE(holds(X, Y));
  }
}

TEST_F(Sharedgroups, WetSquaresDrawTheSoultornRowsAgain) {
  struct wetcase {
    const char *what;
    int16_t terrain;
    uint32_t flags;
    int32_t first, second;
    count placed;
  };
  const wetcase cases[] = {
      {"sea", TERR_SEA, 0, 2, 4, {"Brass Claw Horror", 1}},
      {"flooded hills", TERR_HILLS, SQ_FLOODED, 3, 7, {"Float Cat Horror", 1}},
      {"sea, row 6 keeps its Soultorn", TERR_SEA, 0, 6, -1, {"Soultorn", 2}},
      {"dry hills keep the Soultorn", TERR_HILLS, 0, 2, 4, {"Soultorn", 2}},
  };
  for (const wetcase &c : cases) {
    SCOPED_TRACE(c.what);
    mainplane(12, 12, c.terrain);
    squares[X][Y].spec |= c.flags;
    // The second value is the redraw. On the sea a first 2 is a Soultorn row, so the 4 decides and
    // gives the Brass Claw Horror; on dry hills the 2 stands. Row 6 isn't drawn again, so its
    // second value is left open.
    setrndstate(firstdraws(HORRORROWS, c.first, c.second));
    pophorrorgroup(X, Y, 4, PL_HORRORS);
    EXPECT_EQ(unitsof(X, Y, c.placed.name), c.placed.n);
  }
  // Over many draws the sea never sees the Soultorn-only rows.
  for (uint32_t seed = 1; seed <= 200; seed++) {
    mainplane(4, 4, TERR_SEA);
    seedrnd(seed);
    // At strength 1 row 6 places a Spine Membrane Horror and no Soultorn, so a Soultorn here would
    // have to come from rows 2 and 3. Strength 4 would bring row 6's own Soultorn and spoil the
    // check.
    pophorrorgroup(1, 1, 1, PL_HORRORS);
    EXPECT_EQ(unitsof(1, 1, "Soultorn"), 0) << seed;
  }
  // A square off the map counts as wet.
  EXPECT_TRUE(popwetsquare(-1, 0));
}

TEST_F(Sharedgroups, ForcedRowsPlaceTheirHosts) {
  struct rowcase {
    const char *table;
    int32_t v, s;
    std::vector<count> counts;
    int32_t owner;
    bool held;
  };
  // Some strengths sit on either side of a threshold: celestial row 1 gains its Harbinger between
  // 1 and 2, and its Arch Angel between 4 and 5.
  const rowcase cases[] = {
      {"popcelestialgroup", 0, 1, {{"Spearman", 0}, {"Archer", 1}}, PL_CELESTIAL, true},
      {"popcelestialgroup", 1, 1, {{"Angel", 1}, {"Harbinger", 0}, {"Arch Angel", 0}}, PL_CELESTIAL, true},
      {"popcelestialgroup", 2, 1, {{"Archer", 0}, {"Swordsman", 1}, {"Angel", 1}}, PL_CELESTIAL, true},
      {"popcelestialgroup", 1, 2, {{"Angel", 1}, {"Harbinger", 1}, {"Arch Angel", 0}}, PL_CELESTIAL, true},
      {"popcelestialgroup", 1, 4, {{"Arch Angel", 0}}, PL_CELESTIAL, true},
      {"popcelestialgroup", 1, 5, {{"Arch Angel", 1}}, PL_CELESTIAL, true},
      {"popagarthagroup", 10, 1, {{"Umbral", 0}, {"Penumbral", 1}}, PL_INDEPENDENTS, true},
      {"popagarthagroup", 22, 1, {{"Naga Warrior", 0}, {"Naga", 1}}, PL_INDEPENDENTS, true},
      {"popagarthagroup", 0, 1, {{"Ancient Pale One", 0}, {"Ancient Commander", 1}, {"Cavern Guard", 1}},
       PL_INDEPENDENTS, true},
      {"popagarthagroup", 1, 2, {{"Pale One Commander", 1}, {"Pale One Soldier", 2}, {"Pale One", 4}},
       PL_INDEPENDENTS, true},
      {"popvoidgroup", 2, 1, {}, PL_HORRORS, true},
      {"popvoidgroup", 9, 1, {{"Displacer Beast", -1}}, PL_HORRORS, true},
      // The spiders' row holds before they arrive, so that they take the
      // square, and holds it again after their taking cleared the flag.
      {"popvoidgroup", 12, 1, {{"Phase Spider", -1}}, PL_HORRORS, true},
      {"popvoidgroup", 15, 1, {}, PL_HORRORS, true},
      {"popvoidgroup", 3, 1, {}, PL_HORRORS, false},
      {"popvoidgroup", 7, 1, {}, PL_HORRORS, false},
      {"popvoidgroup", 0, 1, {}, PL_HORRORS, false},
      {"popvoidgroup", 18, 1, {{"Ether Lord", 1}}, PL_INDEPENDENTS, false},
      {"popvoidgroup", 19, 1, {}, PL_HORRORS, false},
  };
  for (const rowcase &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.v) + " s " + std::to_string(c.s));
    mainplane(12, 12, TERR_HILLS);
    seedrnd(7);
    const int32_t t = poptablenamed(c.table);
    // Fatal, so that a negative index never reaches poprunrow.
    ASSERT_GE(t, 0);
    poprunrow(t, c.v, X, Y, c.s);
    for (const count &k : c.counts) {
      if (k.n < 0) {
        EXPECT_GT(unitsof(X, Y, k.name), 0) << k.name;
      } else {
        EXPECT_EQ(unitsof(X, Y, k.name), k.n) << k.name;
      }
    }
    // Several rows list no counts; this keeps them from passing with nothing placed, as the owner
    // loop below would.
    EXPECT_GT(unitsof(X, Y), 0);
    for (int32_t u = 0; u <= unitlast; u++) {
      if (unittab[u].hp <= 0) continue;
      EXPECT_EQ(unittab[u].owner, c.owner) << u;
    }
    EXPECT_EQ(holds(X, Y), c.held);
  }
}

TEST_F(Sharedgroups, HolyMenAndDreamHorrorsComeAlone) {
  // Four groups share one plane on neighbouring squares, X to X + 3, so each hold flag is read
  // from its own square. The horror and the holy men leave theirs clear, while the celestial and
  // Agartha groups set theirs.
  for (uint32_t seed = 1; seed <= 30; seed++) {
    SCOPED_TRACE(seed);
    mainplane(12, 12, TERR_HILLS);
    seedrnd(seed);
    popdreamhorror(X, Y);
    EXPECT_EQ(unitsof(X, Y), 1);
    popholymen(X + 1, Y);
    // An upper limit alone: a square left without holy men passes too.
    EXPECT_LE(unitsof(X + 1, Y), 5);
    EXPECT_FALSE(holds(X, Y));
    EXPECT_FALSE(holds(X + 1, Y));
    popcelestialgroup(X + 2, Y, 3);
    EXPECT_TRUE(holds(X + 2, Y));
    popagarthagroup(X + 3, Y, 3);
    EXPECT_TRUE(holds(X + 3, Y));
  }
}
