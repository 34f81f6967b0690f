// Merchant caravans, the sealed chamber, the moving palace and internal strife.
#include "turn/merchants.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "turn/monthkeeperfixture.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// Terrains of the tests, by number.
constexpr int16_t PORT = 81, MOUNTAINS = 12;

class Merchants : public monthkeeper {};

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
  paint(x - 1, y - 1, 3, 3, TERR_DEEPSEA);
  paint(x, y, 1, 1, PORT);
  putunit(x, y, 0, MW_SOLDIER);
  ASSERT_NE(seedwhere([] { return rnd(350) < 2; }), 0u);
  wealthymerchant();
  EXPECT_EQ(news().size(), 1u);
  EXPECT_EQ(countnamedunits(-1, -1, "Merchant"), 0);
}

TEST_F(Merchants, AChamberOpensOnce) {
  constexpr int32_t x = 5, y = 7;
  paint(x, y, 1, 1, TERR_UNSEALEDCHAMBER);
  sealedchamber();
  EXPECT_EQ(countnamedunits(x, y, "God Vessel"), 3);
  std::vector<std::string> names;
  for (int32_t c = 0; c <= comlast; c++)
    if (comtab[c].unr >= 0 && unittab[comtab[c].unr].owner == PL_HORRORS)
      names.push_back(comtab[c].name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Serenity", "Harmony", "Tranquility"}));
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
  ASSERT_NE(seedwhere([] { return rnd(100) < 66 && rnd(100) >= 5; }), 0u);
  palacemoves();
  EXPECT_EQ(squares[x][y].terrain, TERR_PLAIN);
  EXPECT_EQ(squares[mx][my].terrain, TERR_PALACEONMOUNTAIN);
  EXPECT_EQ(squares[mx][my].spec & SQ_ACTIVE, 0u);
  EXPECT_EQ(squares[mx][my].owner, 0);
  EXPECT_EQ(squares[mx][my].gems[1], 4);
  EXPECT_EQ(unittab[u].x, mx);
  EXPECT_EQ(titles(), std::vector<std::string>{"Palace Moved"});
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
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    if (c.allied)
      ally(c.angry, c.victim);
    const int32_t a = putunit(x, y, c.angry, MW_SOLDIER);
    setextraability(a, FX_HATRED, 7);
    const int32_t v = putunit(x, y, c.victim, MW_SOLDIER);
    setextraability(v, FX_HATEDKIND, 7);
    ASSERT_NE(seedwhere([] { return rnd(100) < 15; }), 0u);
    runhatreds();
    EXPECT_EQ(unittab[v].hp <= 0, c.dies);
  }
}

} // namespace
