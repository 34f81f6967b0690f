// A summoning ritual cast end to end on a generated world, and cast again
// from the same seed with the same outcome.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "support/ritualfixture.h"
#include "units/followers.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/genworld.h"

namespace {

constexpr int32_t PATH = 501;
constexpr int32_t RIT = 5;

class RitualWorld : public actionworld {
 protected:
  void SetUp() override {
    actionworld::SetUp();
    setmonability(SCRYER, PATH, 2);
  }
};

// Everything a cast leaves: the units and their squares, and the log.
std::string castoutcome(int32_t su, int32_t rnr, uint32_t seed) {
  seedrnd(seed);
  std::string out = logof(1, [&] { EXPECT_EQ(executeritual(su, rnr, unittab[su].x, unittab[su].y, 100, 0), 1); });
  for (int32_t u = 0; u <= unitlast; u++)
    out += std::to_string(unittab[u].mnr) + "@" + std::to_string(unittab[u].x) + "," + std::to_string(unittab[u].y) +
           " o" + std::to_string(unittab[u].owner) + " f" + std::to_string(unittab[u].fol) + "\n";
  return out;
}

// A generated world with one commander on its first land square, casting a
// fixture ritual that calls animals; what the cast left.
std::string castonnewworld(uint32_t seed) {
  makenewworld(40, 30, 11, SOC_AGRICULTURAL);
  memset(unittab, 0, sizeof unittab);
  memset(comtab, 0, sizeof comtab);
  memset(squnits, 0, sizeof squnits);
  unitlast = comlast = -1;
  resetfollowercount(-1);
  int32_t x = -1, y = -1;
  for (int32_t yy = 5; yy < 25 && x < 0; yy++)
    for (int32_t xx = 5; xx < 35 && x < 0; xx++)
      if (squares[xx][yy].terrain >= 0 && !iswatersq(xx, yy)) {
        x = xx;
        y = yy;
      }
  EXPECT_GE(x, 0);
  const int32_t caster = comtab[actor(x, y, HUMAN, SCRYER)].unr;
  blankrituals(20);
  makeritual(RIT, "Call of the Wild", PATH, 1, {}, {{FX_FAILPLAYER, 24}, {FX_SPECPOW, 2}, {FX_SPECPOW, 1}});
  const std::string out = castoutcome(caster, RIT, seed);
  EXPECT_GT(unitlast, caster);
  for (int32_t u = caster + 1; u <= unitlast; u++) {
    EXPECT_EQ(unittab[u].x, x);
    EXPECT_EQ(unittab[u].y, y);
    EXPECT_EQ(unittab[u].owner, HUMAN);
  }
  return out;
}

TEST_F(RitualWorld, SummoningRitualOnAGeneratedWorld) {
  const std::string first = castonnewworld(77);
  EXPECT_NE(first.find("executeritual: Call of the Wild"), std::string::npos);
  EXPECT_NE(first.find("summoning2: "), std::string::npos);
  // The same seed and cast give the same units, squares and log.
  EXPECT_EQ(castonnewworld(77), first);
}

}  // namespace
