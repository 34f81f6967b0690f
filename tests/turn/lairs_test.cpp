// What enchanted squares and lairs produce: summonings on friendly and
// foreign squares, pirates, brigands by the lair enchantments and kobolds.
#include "turn/lairs.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "magic/summoning.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "worldgen/placement.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t P = 0, Q = 1;
constexpr int32_t R = 5;  // the ritual whose record the tests shape
constexpr int16_t PIRATEPORT = 316, KOBOLDLAIR = 282;

// SetUp copies the record of ritual R before a test changes it, and TearDown writes it back. The
// table-driven tests call both once per case, on top of the framework's own calls, so shape has to
// come after SetUp. Shaped earlier, the altered record would be the one saved and restored.
class Lairs : public unitworld {
 protected:
  ritual saved{};
  void SetUp() override {
    unitworld::SetUp();
    saved = rittab[R];
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      controller[p] = CTRL_NONE;
      playerclass[p] = 0;
    }
    controller[P] = controller[Q] = CTRL_HUMAN;
    eviltimesleft = 0;
  }
  void TearDown() override {
    rittab[R] = saved;
    eviltimesleft = 0;
    unitworld::TearDown();
  }
  // The ritual with effects and summoning strings of the test's own.
  void shape(std::initializer_list<ritualeffect> fx, std::initializer_list<const char *> strings) {
    // The real ritual's effects and strings are cleared first, so entries that the test doesn't
    // fill can't summon anything of their own. The copies below don't check the index, so the
    // lists must fit the record.
    memset(rittab[R].fx, 0, sizeof rittab[R].fx);
    memset(rittab[R].strings, 0, sizeof rittab[R].strings);
    int32_t i = 0;
    for (const ritualeffect &e : fx) rittab[R].fx[i++] = e;
    i = 0;
    for (const char *s : strings) snprintf(rittab[R].strings[i++], RITUALSTRING_SIZE, "%s", s);
  }
};

int32_t ownedby(int32_t x, int32_t y, int32_t p, const char *name) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    // Fallen units can keep their place in the table, so hp decides who counts.
    if (un.hp > 0 && un.x == x && un.y == y && un.owner == p && strcmp(montab[un.mnr].name, name) == 0) n++;
  }
  return n;
}

TEST_F(Lairs, FriendlyAndHostileEnchantmentsSummonByTheirEffects) {
  struct enchcase {
    const char *what;
    int32_t squareowner;
    ritualeffect fx;
    int32_t wolves;
  };
  // Slot Q + 1 is neither P nor P's ally, so it stands for a lost square. The string "2*Wolf"
  // makes a successful summoning worth exactly two wolves.
  const enchcase cases[] = {
      {"own square, friendly summoning", P, {FX_ENCHSUMMON, 100}, 2},
      {"ally's square counts as own", Q, {FX_ENCHSUMMON, 100}, 2},
      {"lost square, friendly summoning stops", Q + 1, {FX_ENCHSUMMON, 100}, 0},
      {"lost square, attackers", Q + 1, {FX_ENCHATTACK, 100}, 2},
      {"own square, attackers never come", P, {FX_ENCHATTACK, 100}, 0},
  };
  for (const enchcase &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world for each case, or the wolves of one case would be counted in the next.
    SetUp();
    ally(P, Q);
    shape({c.fx}, {"2*Wolf"});
    squares[5][5].owner = static_cast<int8_t>(c.squareowner);
    putench(60, P, 5, 5, R);
    // A human player's turn draws its battles; the square's summonings are
    // never shown.
    static int32_t shown;
    // Static so that the lambda can use it without a capture; it keeps its value between cases and
    // is therefore set to zero here.
    shown = 0;
    summonviewhook = [](const summonview &) { shown++; };
    // The flag is raised so the test can see that enchantedsquares hands it back unchanged while
    // still showing nothing.
    batshow = 1;
    enchantedsquares(P);
    EXPECT_EQ(batshow, 1);
    batshow = 0;
    summonviewhook = nullptr;
    EXPECT_EQ(ownedby(5, 5, P, "Wolf"), c.wolves);
    EXPECT_EQ(shown, 0);
    TearDown();
  }
}

TEST_F(Lairs, NoPiratesWhileTenCaptainsLive) {
  shape({{FX_ENCHPIRATES, 1}}, {});
  paint(5, 5, 1, 1, PIRATEPORT);
  squares[5][5].owner = P;
  putench(60, P, 5, 5, R);
  for (int32_t i = 0; i < 10; i++) populate(20, 20, "Pirate Captain", POP_COMMANDER, P, -1);
  const int32_t before = unitlast;
  // One quiet month would prove little, so fifty are run. Nothing dies here, so unitlast would
  // rise if pirates landed.
  for (int32_t month = 0; month < 50; month++) enchantedsquares(P);
  EXPECT_EQ(unitlast, before);
}

TEST_F(Lairs, BrigandLairLevels) {
  struct lairs {
    const char *what;
    int32_t evil;
    int32_t least, most;  // spawns in 100 months
    int32_t band;         // most brigands at once
  };
  const lairs cases[] = {
      {"one enchantment of type 46: 40 %, 1 to 3", 0, 25, 55, 3},
      {"the same in Evil Times: 100 %, 1 to 4", 10, 100, 100, 4},
  };
  for (const lairs &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Ten is less than the 100 calls below, yet each of them must spawn, so the case relies on
    // lairspawns not counting the Evil Times down.
    eviltimesleft = c.evil;
    paint(5, 5, 1, 1, TERR_BRIGANDLAIR);
    squares[5][5].owner = P;
    squares[8][8].owner = P;
    // The enchantment lies on another square of P's, not on the lair itself.
    putench(46, P, 8, 8, R);
    int32_t spawns = 0, largest = 0;
    for (int32_t month = 0; month < 100; month++) {
      const int32_t before = ownedby(5, 5, P, "Brigand");
      lairspawns(P);
      // Earlier bands stay on the square, so a month's band is the growth: 5 brigands before and 8
      // after make a band of 3.
      const int32_t band = ownedby(5, 5, P, "Brigand") - before;
      if (band > 0) spawns++;
      largest = std::max(largest, band);
    }
    // At 40 % a hundred months give 40 spawns on average with a deviation of about 5, so 25 to 55
    // leaves three deviations on either side.
    EXPECT_GE(spawns, c.least);
    EXPECT_LE(spawns, c.most);
    // Equality asks for both things: the largest band is never exceeded, and it turns up at least
    // once.
    EXPECT_EQ(largest, c.band);
    TearDown();
  }
}

TEST_F(Lairs, AKoboldKingsLairBreedsByItsGems) {
  playerclass[P] = 27;
  paint(5, 5, 1, 1, KOBOLDLAIR);
  squares[5][5].owner = P;
  // With the other gems cleared, the brood depends on the two in gems[0] alone.
  memset(squares[5][5].gems, 0, sizeof squares[5][5].gems);
  squares[5][5].gems[0] = 2;
  lairspawns(P);
  EXPECT_EQ(ownedby(5, 5, P, "Red Kobold"), 3);
  // Units count from 0, so a last index of 2 means the three kobolds are all there is.
  EXPECT_EQ(unitlast, 2);
}

}  // namespace
