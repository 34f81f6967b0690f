// Merchant caravans, the sealed chamber, the moving palace and internal strife.
#include "turn/merchants.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "turn/monthkeeperfixture.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// Terrains of the tests, by number.
constexpr int16_t PORT = 81, MOUNTAINS = 12;

class Merchants : public monthkeeper {};

// Months 12 and 13 lie on either side of MERCHANT_FROMMONTH. The check is on draws rather than on
// merchants, because an early month must leave the generator untouched, while a later one draws
// even if nobody comes.
TEST_F(Merchants, NoMerchantDrawBeforeMonthThirteen) {
  for (const int32_t month : {12, 13}) {
    SCOPED_TRACE(month);
    again();
    gameturn = month;
    seedrnd(3);
    const randstate before = rndstate();
    wealthymerchant();
    EXPECT_EQ(drawssince(before) > 0, month >= MERCHANT_FROMMONTH);
  }
}

TEST_F(Merchants, AMerchantWithoutDryLandIsOnlyAnnounced) {
  constexpr int32_t x = 6, y = 6;
  // The sea is painted first and the port over its centre; the other way round the port would be
  // lost. All eight neighbours are then water, so a ship has nowhere to unload.
  paint(x - 1, y - 1, 3, 3, TERR_DEEPSEA);
  paint(x, y, 1, 1, PORT);
  putunit(x, y, 0, MW_SOLDIER);
  // The predicate repeats the first draw of wealthymerchant. No seedrnd follows, so the test
  // relies on seedwhere leaving the generator at the seed it found; 0 means that it found none.
  ASSERT_NE(seedwhere([] { return rnd(350) < 2; }), 0u);
  wealthymerchant();
  EXPECT_EQ(news().size(), 1u);
  EXPECT_EQ(countnamedunits(-1, -1, "Merchant"), 0);
}

// A caravan whose Merchant cannot be placed (here: a mod has renamed him)
// brings nobody, but its followers' counts are drawn all the same.
TEST_F(Merchants, AMissingMerchantStillDrawsHisFollowers) {
  constexpr int32_t x = 6, y = 6;
  constexpr int32_t TREQ_LANDING = -93;  // coast squares a ship can land at
  paint(x - 1, y - 1, 3, 3, TERR_DEEPSEA);
  paint(x, y, 1, 1, PORT);
  paint(x + 1, y, 1, 1, 0);  // one dry square by the port
  putunit(x, y, 0, MW_SOLDIER);
  const uint32_t seed = seedwhere([] { return rnd(350) < 2; });
  ASSERT_NE(seed, 0u);
  const int32_t merchant = mn2n("Merchant", 0);
  ASSERT_GE(merchant, 0);
  // The lookup by name now fails, though the template itself is still in the table.
  snprintf(montab[merchant].name, MONNAME_SIZE, "Nobody");
  // The draws of the landing, then the followers' in their order.
  seedrnd(seed);
  rnd(350);
  int32_t lx = -1, ly = -1;
  randloc(PLANE_VELTMARK, TREQ_LANDING, lx, ly);
  ASSERT_GE(lx, 1);
  bool landed = false;
  for (int32_t k = 0; k < MERCHANT_LANDTRIES && !landed; k++) {
    // rnd(3) - 1 gives -1, 0 or 1, so a try falls on the landing square or one of its neighbours.
    // The column is drawn before the row, and the loop ends at the first empty dry square, so the
    // number of draws depends on the seed.
    const int32_t tx = lx + rnd(3) - 1, ty = ly + rnd(3) - 1;
    landed = onmap(tx, ty) && squnits[tx][ty] == 0 && !(terraintab[squares[tx][ty].terrain].spec & TSPEC_WATER);
  }
  ASSERT_TRUE(landed);
  for (int32_t i = 0; i < 4; i++) rnd(100);
  for (int32_t i = 0; i < 4; i++) rolldieopen(5);
  const randstate expected = rndstate();
  seedrnd(seed);
  const int32_t last = unitlast;
  wealthymerchant();
  snprintf(montab[merchant].name, MONNAME_SIZE, "Merchant");
  EXPECT_EQ(unitlast, last);
  // Equal states mean that not one draw was added or left out.
  EXPECT_TRUE(rndstate() == expected);
}

TEST_F(Merchants, AChamberOpensOnce) {
  constexpr int32_t x = 5, y = 7;
  paint(x, y, 1, 1, TERR_UNSEALEDCHAMBER);
  sealedchamber();
  EXPECT_EQ(countnamedunits(x, y, "God Vessel"), 3);
  std::vector<std::string> names;
  // A commander record without a unit has a negative unr, which must be ruled out before it is
  // used as an index. The names are gathered in table order, so their order is tested as well.
  for (int32_t c = 0; c <= comlast; c++)
    if (comtab[c].unr >= 0 && unittab[comtab[c].unr].owner == PL_HORRORS)
      names.push_back(comtab[c].name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Serenity", "Harmony", "Tranquility"}));
  // A second opening would bring the count to six.
  sealedchamber();
  EXPECT_EQ(countnamedunits(x, y, "God Vessel"), 3);
}

TEST_F(Merchants, TheMovedPalaceSleeps) {
  constexpr int32_t x = 3, y = 3, mx = 11, my = 9;
  paint(x, y, 1, 1, TERR_PALACEOFDREAMS);
  paint(mx, my, 1, 1, MOUNTAINS);
  squares[x][y].owner = 0;
  squares[x][y].spec |= SQ_ACTIVE;
  squares[x][y].gems[1] = 4;
  const int32_t u = putunit(x, y, 0, MW_SOLDIER);
  // Both draws must succeed in this order: the first below 66, the second at least 5.
  ASSERT_NE(seedwhere([] { return rnd(100) < 66 && rnd(100) >= 5; }), 0u);
  palacemoves();
  EXPECT_EQ(squares[x][y].terrain, TERR_PLAIN);
  EXPECT_EQ(squares[mx][my].terrain, TERR_PALACEONMOUNTAIN);
  EXPECT_EQ(squares[mx][my].spec & SQ_ACTIVE, 0u);
  EXPECT_EQ(squares[mx][my].owner, 0);
  EXPECT_EQ(squares[mx][my].gems[1], 4);
  EXPECT_EQ(unittab[u].x, mx);
  EXPECT_EQ(titles(), std::vector<std::string>{"Palace Moved"});
  // The move cleared SQ_ACTIVE, so the palace has to stay where it is and no second title may
  // appear.
  palacemoves();
  EXPECT_EQ(squares[mx][my].terrain, TERR_PALACEONMOUNTAIN);
  EXPECT_EQ(titles().size(), 1u);
}

TEST_F(Merchants, HatredKillsOnlyWithinASide) {
  constexpr int32_t x = 4, y = 4;
  const struct {
    const char *name;
    int32_t angry, victim;
    bool allied, dies;
  } cases[] = {
      {"the same slot", 0, 0, false, true},
      {"an ally", 0, 1, true, true},
      {"an enemy", 0, 1, false, false},
      {"two independent slots", PL_INDEPENDENTS, PL_HORRORS, false, false},
  };
  // The alliance is made after again, which starts each case afresh.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    if (c.allied)
      ally(c.angry, c.victim);
    const int32_t a = putunit(x, y, c.angry, MW_SOLDIER);
    setextraability(a, FX_HATRED, 7);
    const int32_t v = putunit(x, y, c.victim, MW_SOLDIER);
    setextraability(v, FX_HATEDKIND, 7);
    // The seed makes the 15 % roll succeed in all four cases, so a victim who survives owes it to
    // his side and not to luck.
    ASSERT_NE(seedwhere([] { return rnd(100) < 15; }), 0u);
    runhatreds();
    // A dead unit's record can still be read here; hp of 0 or less marks the death.
    EXPECT_EQ(unittab[v].hp <= 0, c.dies);
  }
}

} // namespace
