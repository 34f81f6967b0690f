#include "battle/roundactions.h"
#include "battle/turneffects.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/doattack.h"
#include "battle/fightloop.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "rndscript.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t FIGHTER = 1925;
constexpr int32_t SCARECROW = 1926;

bool logged(const std::string &text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (text == batlog[i].text) return true;
  return false;
}

class RoundActions : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(FIGHTER, "Test Fighter");
    plaintemplate(SCARECROW, "Test Scarecrow");
    if (monlast < SCARECROW) monlast = SCARECROW;
    playertab[0].team = 101;
    playertab[1].team = 102;
    clearbattlelog();
  }
  void TearDown() override {
    batround = 0;
    batsiege = 0;
    batindoors = 0;
    batworld::TearDown();
  }
};

TEST_F(RoundActions, SlotCodes) {
  struct slotcase {
    const char *what;
    int32_t round, siege, kind, cls, dist;
    bool closecombat, prevusable;
    int32_t prevkind;
    int32_t code;
  };
  const slotcase cases[] = {
      {"melee in reach", 0, 0, 1, -1, 2, false, false, 0, 1},
      {"melee too far", 0, 0, 1, -1, 5, false, false, 0, -1},
      {"melee after a bow", 0, 0, 1, 1, 2, false, false, 0, -2},
      {"bow after melee", 0, 0, 2, 0, 9, false, false, 0, -3},
      {"bow with an enemy adjacent", 0, 0, 2, -1, 2, false, false, 0, -6},
      {"special after a spell", 0, 0, 8, 2, 1, false, false, 0, -7},
      {"spell after melee", 0, 0, 3, 0, 9, false, false, 0, -5},
      {"spell of a close-combat mind", 0, 0, 3, -1, 2, true, false, 0, -9},
      {"after a usable kind 17", 0, 0, 2, -1, 9, false, true, 17, -19},
      {"pre-battle weapon in battle", 0, 0, 10, -1, 9, false, false, 0, -10},
      {"pre-battle weapon first", FIRSTROUND, 0, 10, -1, 9, false, false, 0, 1},
      {"bow before the battle", FIRSTROUND, 0, 2, -1, 9, false, false, 0, -10},
      {"assassin of the attackers first", FIRSTROUND, 0, 12, -1, 9, false, false, 0, 1},
      {"siege weapon in a siege's early rounds", -5, 1, 13, -1, 9, false, false, 0, 1},
      {"siege weapon outside a siege", -5, 0, 13, -1, 9, false, false, 0, -14},
      {"siege weapon in battle", 0, 1, 13, -1, 9, false, false, 0, -13},
      {"bow in a siege's early rounds", -5, 1, 2, -1, 9, false, false, 0, -15},
  };
  for (const slotcase &c : cases) {
    SCOPED_TRACE(c.what);
    batround = c.round;
    batsiege = c.siege;
    slotplan p{};
    p.kind = c.kind;
    p.weapon = 1;
    p.cls = c.cls;
    p.dist = c.dist;
    p.closecombat = c.closecombat;
    p.prevusable = c.prevusable;
    p.prevkind = c.prevkind;
    p.prepared = -1;
    p.slot = 1;
    p.attackerside = true;
    EXPECT_EQ(slotcode(p), c.code);
  }
}

TEST_F(RoundActions, ZappingHoldsBackAllButTheFreeSlots) {
  slotplan p{};
  p.cls = -1;
  p.dist = 2;
  p.prepared = -1;
  p.zapping = true;
  p.weapon = 1;
  for (int32_t k : {1, 2, 3, 5}) {
    p.kind = k;
    EXPECT_EQ(slotcode(p), -21) << k;
  }
  for (int32_t k : {4, 6}) {
    p.kind = k;
    EXPECT_GT(slotcode(p), 0) << k;
  }
}

TEST_F(RoundActions, TwoRoundSpellsKeepTheirSlot) {
  slotplan p{};
  p.cls = -1;
  p.dist = 9;
  p.kind = 15;
  p.weapon = 1;
  p.slot = 2;
  p.prepared = 2;
  EXPECT_GT(slotcode(p), 0);
  p.slot = 3;
  EXPECT_EQ(slotcode(p), -18);
  p.prepared = -1;
  p.singlefound = true;
  EXPECT_EQ(slotcode(p), -18);
}

TEST_F(RoundActions, TheShuffleDrawsOncePerEntry) {
  int32_t list[MAXBATTLELIST];
  for (int32_t n : {0, 1, 2, 7}) {
    SCOPED_TRACE(n);
    emptyfield(40);
    for (int32_t i = 0; i < n; i++) stand(soldier(i & 1), 3 + 2 * i, 4);
    const randstate s = rndstate();
    EXPECT_EQ(buildphaselist(list, MAXBATTLELIST), n);
    EXPECT_EQ(drawssince(s), n >= 2 ? n : 0);
  }
  // Burrowed units follow the ones on the grid.
  emptyfield(40);
  stand(soldier(0), 3, 3);
  const int32_t mole = soldier(1);
  unittab[mole].x = BURROWED1;
  ASSERT_EQ(buildphaselist(list, MAXBATTLELIST), 2);
  EXPECT_TRUE(list[0] == mole || list[1] == mole);
}

TEST_F(RoundActions, MoraleThresholds) {
  // The scarecrow frightens with fear 2 from next door; the roll is scripted
  // to 3, so v = 5.
  giveability(SCARECROW, fxid("fear"), 2);
  struct moralecase {
    int32_t morale;
    const char *line;
    uint64_t flag;
  };
  const moralecase cases[] = {
      {7, nullptr, 0},
      {6, "Test Fighter is afraid", UST_AFRAID},
      {3, "Test Fighter runs away in fear", UST_PANICKED},
  };
  for (const moralecase &c : cases) {
    SCOPED_TRACE(c.morale);
    emptyfield(40);
    clearbattlelog();
    montab[FIGHTER].mor = static_cast<int16_t>(c.morale);
    const int32_t u = stand(soldier(0, FIGHTER), 10, 5);
    stand(soldier(1, SCARECROW), 11, 5);
    unittab[u].flags = 0;
    scriptdraws({{7, 2, 2}});
    battlemorale();
    EXPECT_EQ(unittab[u].flags & (UST_AFRAID | UST_PANICKED), c.flag);
    if (c.line) {
      EXPECT_TRUE(logged(c.line));
    }
  }
}

TEST_F(RoundActions, TrapsSpareFliersAndTheDefenders) {
  struct trapcase {
    int32_t player;
    uint64_t move;
    bool sprung;
  };
  const trapcase cases[] = {{0, 0, true}, {1, 0, false}, {0, MV_FLYING, false}, {0, MV_FLOAT, false}};
  for (const trapcase &c : cases) {
    SCOPED_TRACE(c.player * 100 + static_cast<int32_t>(c.move));
    emptyfield(40);
    clearbattlelog();
    montab[FIGHTER].move = c.move;
    montab[FIGHTER].hp = 500;
    const int32_t u = stand(soldier(c.player, FIGHTER), 10, 5);
    unittab[u].hp = 500;
    batcell(10, 5)->flags |= BSQ_DECAYTRAP;
    battletraps();
    EXPECT_EQ((batcell(10, 5)->flags & BSQ_DECAYTRAP) == 0, c.sprung);
    EXPECT_EQ(logged("Test Fighter triggered a decay trap"), c.sprung);
  }
}

TEST_F(RoundActions, PlanningSetsInitiativeByWeapon) {
  const int32_t bow = [] {
    for (int32_t w = 1; w < MAXWEAPONS && weapontab[w].trgrank != WEAPONEND; w++)
      if (weapontab[w].range > 5 && weapontab[w].name[0] && weapontab[w].init >= 0) return w;
    return 1;
  }();
  montab[FIGHTER].weapons[0] = {2, bow, 1};
  const int32_t u = stand(soldier(0, FIGHTER), 2, 5);
  stand(soldier(1, FIGHTER), 30, 5);
  planactions();
  const uint8_t *b = batbytes(u);
  EXPECT_EQ(b[BATINITIATIVE], std::clamp(weapontab[bow].init, 0, MAXINIT));
  EXPECT_EQ(b[BATINITIATIVE + 1], 0xff);
  EXPECT_EQ(b[BATZAPMARK], 0);
  // A panicked unit plans nothing.
  unittab[u].flags |= UST_PANICKED;
  planactions();
  EXPECT_EQ(b[BATINITIATIVE], 0xff);
}

TEST_F(RoundActions, TheWeaponsStruckByNumberKeepTheirRows) {
  const struct {
    int32_t w;
    const char *name;
  } pinned[] = {{WPN_POISONCLOUD, "Poison Cloud"}, {WPN_FREEZE, "Freeze"},  {WPN_SHOCK, "Shock"},
                {WPN_FIRE, "Fire"},                {WPN_DANCE, "Hypnotizing Dance"},
                {WPN_IMMOLATIONAURA, "Immolation Aura"}, {WPN_CONFUSIONAURA, "Confusion Aura"},
                {WPN_DEPETRIFICATION, "Depetrification"}};
  for (const auto &p : pinned) EXPECT_STREQ(weapontab[p.w].name, p.name) << p.w;
  EXPECT_STREQ(weapontab[WPN_DECAY].name, "aff (mr)");
}

}  // namespace
