#include "battle/doattack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/flyweapons.h"
#include "battle/hit.h"
#include "battle/roundactions.h"
#include "battle/targeting.h"
#include "battle/weapon.h"
#include "battle/weaponattack.h"
#include "battle/weaponhit.h"
#include "classes/players.h"
#include "magic/spells.h"
#include "magic/spelltab.h"
#include "rndscript.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t CASTER = 1927;
constexpr int32_t TARGET = 1928;
constexpr int32_t CLUB = 4987, AXE = 4988, SPEAR = 4989, ITEMBLADE = 4990;

void testweapon(int32_t n, const char *name, int64_t dmg = 4, uint64_t wspec = 0) {
  weapon &w = weapontab[n];
  memset(&w, 0, sizeof w);
  snprintf(w.name, sizeof w.name, "%s", name);
  w.trgrank = 1;
  w.range = 1;
  w.init = 5;
  w.dmgtype = DT_SLASH;
  w.dmg = dmg;
  w.wspec = wspec | WSPEC_SURESTRIKE | wspecbit("nostr");
  w.next = -1;
}

bool logged(const std::string &text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (text == batlog[i].text) return true;
  return false;
}

std::string debugof(const std::function<void()> &f) {
  debuglevel = 1;
  testing::internal::CaptureStdout();
  f();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return out;
}

class DoAttack : public batworld {
 protected:
  int32_t me = -1, foe = -1;
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(CASTER, "Test Caster");
    plaintemplate(TARGET, "Test Target");
    if (monlast < TARGET) monlast = TARGET;
    montab[CASTER].hp = 10;
    montab[TARGET].hp = 400;
    playertab[0].team = 101;
    playertab[1].team = 102;
    testweapon(CLUB, "Test Club");
    testweapon(AXE, "Test Axe");
    testweapon(SPEAR, "Test Spear");
    testweapon(ITEMBLADE, "Test Item Blade");
    infight = 1;
    batpace = 0;
    doweaponattackhook = doweaponattack;
    spellusefulhook = spelluseful;
    clearflyweps();
    clearbattlelog();
  }
  void TearDown() override {
    infight = 0;
    spellusefulhook = nullptr;
    clearflyweps();
    batworld::TearDown();
  }
  void place() {
    emptyfield(40);
    me = stand(soldier(0, CASTER), 10, 5);
    foe = stand(soldier(1, TARGET), 11, 5);
    unittab[foe].hp = 400;
    clearbattlelog();
  }
};

TEST_F(DoAttack, TheWieldedWeaponTakesTheMeleeSlots) {
  montab[CASTER].weapons[0] = {1, CLUB, 1};
  montab[CASTER].weapons[1] = {2, SPEAR, 2};
  montab[CASTER].weapons[2] = {1, CLUB, 3};
  montab[CASTER].weapons[3] = {1, AXE, 4};
  montab[CASTER].spec |= SPEC_ALLITEMSLOTS;
  const int32_t u = soldier(0, CASTER);
  int32_t hand = 0;
  while (hand < UNITITEMS && slottype(u, hand) != IT_WEAPON) hand++;
  ASSERT_LT(hand, UNITITEMS);
  struct slotcase {
    bool wielding;
    int32_t slot, kind, weapon;
    int64_t value;
  };
  const slotcase cases[] = {
      {false, 0, 1, CLUB, 1},     {false, 3, 1, AXE, 4},         {false, 4, 0, -1, 0},
      {true, 0, 1, ITEMBLADE, 1}, {true, 1, 2, SPEAR, 2},        {true, 2, 1, ITEMBLADE, 3},
      {true, 3, 1, AXE, 4},       {true, 16, 0, -1, 0},
  };
  const int32_t item = makeitem(3, {});
  itemtab[item].type = IT_WEAPON;
  itemtab[item].wep = ITEMBLADE;
  for (const slotcase &c : cases) {
    SCOPED_TRACE(c.slot + (c.wielding ? 100 : 0));
    unittab[u].items[hand] = static_cast<int16_t>(c.wielding ? item : -1);
    int32_t kind, w;
    int64_t v;
    unitattack(u, c.slot, kind, w, v);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(w, c.weapon);
    EXPECT_EQ(v, c.value);
  }
  // A weaponless club is no melee weapon to replace.
  weapontab[CLUB].dmg = 0;
  unittab[u].items[hand] = static_cast<int16_t>(item);
  int32_t kind, w;
  int64_t v;
  unitattack(u, 0, kind, w, v);
  EXPECT_EQ(w, CLUB);
  unitattack(u, 3, kind, w, v);
  EXPECT_EQ(w, ITEMBLADE);
}

TEST_F(DoAttack, UnitsThatCannotAct) {
  montab[CASTER].weapons[0] = {1, CLUB, 1};
  struct actcase {
    uint64_t flags;
    int32_t roll;  // the first 0..99 draw, -1 none scripted
    bool onfield;
    const char *line;
  };
  const actcase cases[] = {
      {UST_ASLEEP, -1, true, "Test Caster is incapacitated"},
      {UST_PETRIFIED, -1, true, "Test Caster is incapacitated"},
      {UST_CONFUSED, 49, true, "Test Caster is confused"},
      {UST_SLIMED, 10, true, "Test Caster is slimed"},
      {0, -1, false, "Test Caster is not on the battlefield"},
  };
  for (const actcase &c : cases) {
    SCOPED_TRACE(c.line);
    place();
    unittab[me].flags = c.flags;
    if (!c.onfield) batcell(10, 5)->unit = -1;
    if (c.roll >= 0) scriptdraws({{100, c.roll, c.roll}});
    doattack(me, 0, -1);
    EXPECT_TRUE(logged(c.line));
    EXPECT_FALSE(logged("Test Caster attacks with Test Club"));
    EXPECT_EQ(unittab[foe].hp, 400);
  }
  // A confused unit whose draw is above 49 attacks.
  place();
  unittab[me].flags = UST_CONFUSED;
  scriptdraws({{100, 50, 50}});
  doattack(me, 0, -1);
  EXPECT_TRUE(logged("Test Caster attacks with Test Club"));
  // A slot beyond the last is refused.
  clearbattlelog();
  doattack(me, 16, -1);
  EXPECT_TRUE(logged("*** Test Caster attnr 16 too high (itemspell -1)"));
}

TEST_F(DoAttack, ReloadTimes) {
  struct reloadcase {
    const char *bits;
    int16_t after;
  };
  const reloadcase cases[] = {
      {nullptr, 0}, {"reload1", 1}, {"reload2", 2}, {"reload3", 3}, {"oneshot", ONESHOTRELOAD},
  };
  for (const reloadcase &c : cases) {
    SCOPED_TRACE(c.bits ? c.bits : "none");
    place();
    weapontab[CLUB].wspec = WSPEC_SURESTRIKE | wspecbit("nostr");
    if (c.bits) {
      for (const namedbits &n : wspecnames)
        if (n.name == std::string_view(c.bits)) weapontab[CLUB].wspec |= n.bits;
    }
    montab[CASTER].weapons[0] = {1, CLUB, 1};
    doattack(me, 0, -1);
    EXPECT_TRUE(logged("Test Caster attacks with Test Club"));
    EXPECT_EQ(getreload(me, 0), c.after);
  }
}

TEST_F(DoAttack, AReloadingWeaponSpendsItsTurns) {
  weapontab[CLUB].wspec |= wspecbit("reload2");
  montab[CASTER].weapons[0] = {1, CLUB, 1};
  place();
  doattack(me, 0, -1);
  for (int32_t turn = 0; turn < 2; turn++) {
    SCOPED_TRACE(turn);
    clearbattlelog();
    const int32_t hp = unittab[foe].hp;
    doattack(me, 0, -1);
    EXPECT_TRUE(logged("Test Caster reloads Test Club"));
    EXPECT_EQ(unittab[foe].hp, hp);
  }
  EXPECT_EQ(getreload(me, 0), 0);
  clearbattlelog();
  doattack(me, 0, -1);
  EXPECT_TRUE(logged("Test Caster attacks with Test Club"));
  // A counter on a weapon that never reloads is dropped at once.
  weapontab[CLUB].wspec &= ~wspecbit("reload2");
  setreload(me, 0, 2);
  const std::string out = debugof([&] { doattack(me, 0, -1); });
  EXPECT_NE(out.find("weapon Test Club cannot be unloaded, instaloading"), std::string::npos);
  EXPECT_EQ(getreload(me, 0), 0);
}

TEST_F(DoAttack, AVolleyWeaponFiresSeveralVolleys) {
  testweapon(SPEAR, "Test Spear", 1);
  weapontab[SPEAR].aoe = -3;
  montab[CASTER].weapons[0] = {1, SPEAR, 1};
  place();
  debuglevel = 2;
  testing::internal::CaptureStdout();
  doattack(me, 0, -1);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  // Each volley may strike the same unit again: three arrivals, none spared.
  int32_t arrived = 0;
  for (size_t at = out.find("arrived at"); at != std::string::npos; at = out.find("arrived at", at + 1)) arrived++;
  EXPECT_EQ(arrived, 3);
  EXPECT_EQ(out.find("already flywhacked"), std::string::npos);
  EXPECT_LT(unittab[foe].hp, 400);
}

TEST_F(DoAttack, LifeForcePrices) {
  const int32_t prices[][2] = {{0, 1}, {1, 1}, {2, 3}, {3, 9}, {5, 9}};
  for (const auto &p : prices) EXPECT_EQ(lifeforceprice(p[0]), p[1]) << p[0];
}

TEST_F(DoAttack, ADefilerPaysFromItsOwnBlood) {
  giveability(CASTER, fxid("defiler"), 2);
  int32_t spell = -1;
  for (int32_t s = 0; s < spellcount() && spell < 0; s++)
    if (spelltab[s].level == 2) spell = s;
  ASSERT_GE(spell, 0);
  struct paycase {
    int16_t hp;
    int32_t paid;
    int16_t after;
  };
  const paycase cases[] = {{2, 0, 2}, {10, 1, 7}, {3, 0, 1}};
  for (const paycase &c : cases) {
    SCOPED_TRACE(c.hp);
    emptyfield(40);
    me = stand(soldier(0, CASTER), 10, 5);
    unittab[me].hp = c.hp;
    EXPECT_EQ(payspelllifeforce(me, spell), c.paid);
    EXPECT_EQ(unittab[me].hp, c.after);
  }
}

TEST_F(DoAttack, NoLifeForceFromTheLifeless) {
  place();
  montab[TARGET].spec |= SPEC_INANIMATE;
  EXPECT_EQ(drainlifeforce(me, foe, 5), 0);
  montab[TARGET].spec &= ~SPEC_INANIMATE;
  EXPECT_EQ(drainlifeforce(me, foe, 0), 0);
  EXPECT_EQ(drainlifeforce(me, -1, 5), 0);
  EXPECT_EQ(unittab[foe].hp, 400);
}

TEST_F(DoAttack, ACasterCastsItsMemorisedSpellAtEachLevelAbove) {
  montab[CASTER].weapons[0] = {3, 1, 3};
  place();
  const int32_t spell = unittab[me].memspells[0];
  ASSERT_GE(spell, 0);
  unittab[me].memspells[1] = -1;  // the one spell it may choose
  ASSERT_EQ(pathlevelbonus(me, 1), 0);
  const int32_t casts = std::max(1, 3 - spelltab[spell].level + 1);
  const std::string out = debugof([&] { doattack(me, 0, -1); });
  char want[64];
  snprintf(want, sizeof want, "nofspells %d (3 %d)", casts, spelltab[spell].level);
  EXPECT_NE(out.find(want), std::string::npos);
  int32_t cast = 0;
  const std::string line = std::string("Test Caster casts ") + spelltab[spell].name;
  for (int32_t i = 0; i <= batloglast; i++)
    if (line == batlog[i].text) cast++;
  EXPECT_EQ(cast, casts);
  EXPECT_EQ(unittab[me].flags2 & bit(35), 0u);
  // Without a memorised spell of the path it casts none, and says so.
  clearbattlelog();
  unittab[me].memspells[0] = -1;
  doattack(me, 0, -1);
  EXPECT_TRUE(logged("Test Caster casts no spell"));
  EXPECT_NE(unittab[me].flags2 & bit(35), 0u);
}

}  // namespace
