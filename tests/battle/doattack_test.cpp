/*
 * Plays single turns of attack through doattack and checks what they leave behind: log lines, hit
 * points, reload counters and flags. The first tests set up one attacker beside one foe and cover
 * slot lookup, states that stop a unit, reloading, volleys, life force and casting. The later ones
 * run doattack against plain reference versions kept here, from the same seeded arrangement, and
 * compare a hash of log, units, field and generator. All of it works on global tables, so an
 * arrangement must be rebuilt and reseeded before each run, or the second run would start from
 * what the first one left.
 */
#include "battle/doattack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/advance.h"
#include "battle/aoe.h"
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
#include "runtime/sound.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t CASTER = 1927;
constexpr int32_t TARGET = 1928;
constexpr int32_t CLUB = 4987, AXE = 4988, SPEAR = 4989, ITEMBLADE = 4990;

// Wipes the entry and builds a close-range weapon. Sure strike and "nostr" are added whatever the
// caller passes, so tests need not script those parts of an attack. A damage of 0 makes a weapon
// that does not count as melee when a wielded one is put in its place.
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

// Compares whole lines, so a longer line that contains the text does not count. batloglast is the
// index of the last line, hence the <=.
bool logged(const std::string &text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (text == batlog[i].text) return true;
  return false;
}

// Leaves the debug level at 0. A test that needs a deeper level, as the volley test does, has to
// capture the output itself.
std::string debugof(const std::function<void()> &f) {
  debuglevel = 1;
  testing::internal::CaptureStdout();
  f();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return out;
}

// The attacker belongs to player 0 and the foe to player 1, put on different teams so that they
// are enemies. The foe's 400 hit points let it outlive the blows of a test, which keeps a target
// in reach for repeated turns.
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
    // Weapon blows and the judgement of spells go through hooks, so the real functions have to be
    // installed before doattack is called.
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
  // Makes a new pair on a new field at each call, standing in neighbouring columns so that a
  // weapon of range 1 reaches. The log is cleared last, so a test sees only lines from its own
  // turns.
  void place() {
    emptyfield(40);
    me = stand(soldier(0, CASTER), 10, 5);
    foe = stand(soldier(1, TARGET), 11, 5);
    unittab[foe].hp = 400;
    clearbattlelog();
  }
};

// A wielded weapon replaces the template's first melee weapon wherever that one appears, and no
// other. With club, spear, club and axe, the blade takes slots 0 and 2; the spear is not melee and
// the axe is a different weapon, so both stay. The slot's kind and value are kept in either case.
TEST_F(DoAttack, TheWieldedWeaponTakesTheMeleeSlots) {
  montab[CASTER].weapons[0] = {1, CLUB, 1};
  montab[CASTER].weapons[1] = {2, SPEAR, 2};
  montab[CASTER].weapons[2] = {1, CLUB, 3};
  montab[CASTER].weapons[3] = {1, AXE, 4};
  montab[CASTER].spec |= SPEC_ALLITEMSLOTS;
  const int32_t u = soldier(0, CASTER);
  // Searches for the first item slot that takes a weapon, instead of assuming where the template's
  // hand is.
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
    // Adds 100 while wielding, so a failure traced as 103 means slot 3 with the blade in hand.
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
  // With the club's damage at 0 the axe becomes the first melee weapon: slot 0 keeps the club and
  // slot 3 turns into the blade.
  unitattack(u, 0, kind, w, v);
  EXPECT_EQ(w, CLUB);
  unitattack(u, 3, kind, w, v);
  EXPECT_EQ(w, ITEMBLADE);
}

// The slot lookup as it first read, scanning every slot up to the one asked
// with the wielded weapon in hand: the reference the lookup answers as.
void unitattackasbefore(int32_t unr, int32_t n, int32_t &kind, int32_t &weapon, int64_t &value) {
  // These defaults are the answer for every refusal: bad unit, bad template, slot out of range, or
  // a list that ended before the slot asked.
  kind = 0;
  weapon = -1;
  value = 0;
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS || n < 0 ||
      n >= MAXMONATTACKS)
    return;
  const monster &t = montab[unittab[unr].mnr];
  const int32_t item = nthunititem(unr, IT_WEAPON, 0);
  const int32_t wielded = item >= 0 && item < MAXITEMS ? itemtab[item].wep : -1;
  // Remembers the first melee weapon met so far, -1 while there is none; it is this number that
  // later slots must repeat to be replaced.
  int64_t firstmelee = -1;
  int64_t w = -1;
  for (int32_t s = 0; s <= n; s++) {
    const monattack &m = t.weapons[s];
    // A kind of 0 or less ends the list, so slots behind a gap cannot be reached even if they are
    // filled.
    if (m.kind <= 0) return;
    w = m.wnr;
    // The table bounds are tested before the damage is read, because slots may hold weapon numbers
    // off the table. Such a slot neither becomes the first melee weapon nor is replaced.
    if (wielded >= 0 && m.kind == 1 && m.wnr >= 0 && m.wnr < MAXWEAPONS && weapontab[m.wnr].dmg != 0) {
      if (firstmelee < 0) firstmelee = m.wnr;
      if (m.wnr == firstmelee) w = wielded;
    }
  }
  // Kind and value come from the slot asked; the wielded weapon changes the weapon number alone.
  kind = static_cast<int32_t>(t.weapons[n].kind);
  weapon = static_cast<int32_t>(w);
  value = t.weapons[n].nbr;
}

// Compares the lookup with the full scan for every layout, with no item, with a blade, and with a
// weapon item that has no weapon number, which must replace nothing. Slots run from -1 to
// MAXMONATTACKS, one beyond each end.
TEST_F(DoAttack, SlotsReadAsTheFullScanReadThem) {
  constexpr int32_t HARMLESS = 4991;
  testweapon(HARMLESS, "Test Feather", 0);
  const int64_t none = -1, far = MAXWEAPONS + 5;
  struct layout {
    const char *name;
    std::vector<monattack> slots;
  };
  // Each layout aims at one rule of the scan. With the harmless weapon first, for example, the
  // blade must take slots 1 and 3, where the axe is, and leave 0 and 2 alone.
  const layout layouts[] = {
      {"melee, missile, the melee again, another melee",
       {{1, CLUB, 1}, {2, SPEAR, 2}, {1, CLUB, 3}, {1, AXE, 4}}},
      {"a harmless melee weapon first", {{1, HARMLESS, 1}, {1, AXE, 2}, {1, HARMLESS, 3}, {1, AXE, 4}}},
      {"no melee slot", {{2, SPEAR, 1}, {3, 4, 2}, {4, CLUB, 1}}},
      {"melee only after others", {{2, SPEAR, 1}, {1, AXE, 2}, {8, AXE, 3}, {1, AXE, 4}, {1, CLUB, 5}}},
      {"weapon numbers off the table", {{1, none, 1}, {1, far, 2}, {1, CLUB, 3}, {1, far, 4}, {1, CLUB, 1}}},
      {"a gap ends the list", {{1, CLUB, 1}, {0, AXE, 2}, {1, CLUB, 3}}},
      {"a negative kind ends the list", {{1, AXE, 1}, {-1, CLUB, 2}, {1, AXE, 3}}},
      {"every slot filled", std::vector<monattack>(MAXMONATTACKS, monattack{1, CLUB, 2})},
  };
  montab[CASTER].spec |= SPEC_ALLITEMSLOTS;
  const int32_t u = soldier(0, CASTER);
  int32_t hand = 0;
  while (hand < UNITITEMS && slottype(u, hand) != IT_WEAPON) hand++;
  ASSERT_LT(hand, UNITITEMS);
  const int32_t blade = makeitem(3, {}), bare = makeitem(4, {});
  itemtab[blade].type = itemtab[bare].type = IT_WEAPON;
  itemtab[blade].wep = ITEMBLADE;
  itemtab[bare].wep = -1;
  for (const layout &l : layouts) {
    // Shorter layouts need zeroed slots behind them, since a kind of 0 is what ends the list.
    memset(montab[CASTER].weapons, 0, sizeof montab[CASTER].weapons);
    for (size_t i = 0; i < l.slots.size(); i++) montab[CASTER].weapons[i] = l.slots[i];
    for (const int32_t item : {-1, blade, bare}) {
      unittab[u].items[hand] = static_cast<int16_t>(item);
      for (int32_t n = -1; n <= MAXMONATTACKS; n++) {
        SCOPED_TRACE(std::string(l.name) + ", item " + std::to_string(item) + ", slot " + std::to_string(n));
        int32_t kind, w, wantkind, wantw;
        int64_t v, wantv;
        unitattack(u, n, kind, w, v);
        unitattackasbefore(u, n, wantkind, wantw, wantv);
        EXPECT_EQ(kind, wantkind);
        EXPECT_EQ(w, wantw);
        EXPECT_EQ(v, wantv);
      }
    }
  }
}

// A stopped unit logs the reason, makes no attack and leaves its foe unhurt. Draws of 0 to 49 stop
// a confused or slimed unit, so 49 is the last that stops it and 50 the first that lets it act.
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
    // Takes the unit off its cell while it stays alive in the store, which is the state that the
    // last case describes.
    if (!c.onfield) batcell(10, 5)->unit = -1;
    // States that stop a unit without a draw leave the script untouched.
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
  // Slot 16 lies just past the end. The message names the slot and the item spell, -1 for an
  // attack that is no item spell.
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
    // Written afresh, so the reload bit of an earlier case does not add to this one.
    weapontab[CLUB].wspec = WSPEC_SURESTRIKE | wspecbit("nostr");
    if (c.bits) {
      // Finds the bits by their name in the table; a name that is missing would leave the weapon
      // without a reload and the case would fail on its counter.
      for (const namedbits &n : wspecnames)
        if (n.name == std::string_view(c.bits)) weapontab[CLUB].wspec |= n.bits;
    }
    montab[CASTER].weapons[0] = {1, CLUB, 1};
    doattack(me, 0, -1);
    EXPECT_TRUE(logged("Test Caster attacks with Test Club"));
    EXPECT_EQ(getreload(me, 0), c.after);
  }
}

// An attack with reload2 sets the counter to 2. Each of the next two turns spends one, hits
// nothing and logs the reloading; at 0 the following turn attacks again.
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
  // Arrivals are counted in the level 2 output, one deeper than debugof asks for.
  debuglevel = 2;
  testing::internal::CaptureStdout();
  doattack(me, 0, -1);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  // Each volley may strike the same unit again: three arrivals, none spared.
  int32_t arrived = 0;
  for (size_t at = out.find("arrived at"); at != std::string::npos; at = out.find("arrived at", at + 1)) arrived++;
  // An area of -3 means three volleys, each aimed at the one foe. Without the allowance for
  // repeated hits, the second and third would be reported as already flywhacked.
  EXPECT_EQ(arrived, 3);
  EXPECT_EQ(out.find("already flywhacked"), std::string::npos);
  EXPECT_LT(unittab[foe].hp, 400);
}

// The price is three times dearer with each level, within 1 and 9: levels 0 and 1 cost 1, level 2
// costs 3, level 3 and above 9.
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
  // A level 2 spell costs 3. From 10 the caster pays and keeps 7. From 2 nothing is taken. From 3
  // the payment fails too, yet hit points drop to 1: a failed payment can still cost blood.
  const paycase cases[] = {{2, 0, 2}, {10, 1, 7}, {3, 0, 1}};
  for (const paycase &c : cases) {
    SCOPED_TRACE(c.hp);
    emptyfield(40);
    // The caster stands alone, so there is no neighbour from whom life force could come.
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
  // Cleared before the next two calls, so that their zeros come from the empty amount and the
  // missing unit and not from a lifeless target.
  montab[TARGET].spec &= ~SPEC_INANIMATE;
  EXPECT_EQ(drainlifeforce(me, foe, 0), 0);
  EXPECT_EQ(drainlifeforce(me, -1, 5), 0);
  EXPECT_EQ(unittab[foe].hp, 400);
}

// The number of casts is the caster's level less the spell's, plus one, and at least one. At level
// 3 a level 1 spell is cast three times and a level 3 spell once.
TEST_F(DoAttack, ACasterCastsItsMemorisedSpellAtEachLevelAbove) {
  montab[CASTER].weapons[0] = {3, 1, 3};
  place();
  const int32_t spell = unittab[me].memspells[0];
  ASSERT_GE(spell, 0);
  unittab[me].memspells[1] = -1;  // the one spell it may choose
  // The sum below takes the slot's value 3 as the full level, which holds only without a path
  // bonus.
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
  // Bit 35 marks a turn that ended without a spell: clear after casting, set once the memory has
  // nothing to offer.
  EXPECT_EQ(unittab[me].flags2 & bit(35), 0u);
  // Without a memorised spell of the path it casts none, and says so.
  clearbattlelog();
  unittab[me].memspells[0] = -1;
  doattack(me, 0, -1);
  EXPECT_TRUE(logged("Test Caster casts no spell"));
  EXPECT_NE(unittab[me].flags2 & bit(35), 0u);
}

// Spell casting as it was when the choice of the spell and the aim of its
// first cast searched for targets each on its own: the reference that the
// casting must agree with, draw for draw and line for line.
namespace reference {

// The parameters are pairs of key and value, ended by a zero key. The bound i + 1 keeps a last
// unpaired entry from being read as a pair; a key not found counts as 0.
int32_t sndparam(int32_t w, int32_t key) {
  if (w < 0 || w >= MAXWEAPONS) return 0;
  const weapon &wp = weapontab[w];
  for (int32_t i = 0; i + 1 < WEAPONSNDPARAMS && wp.sndparams[i] != 0; i += 2)
    if (wp.sndparams[i] == key) return wp.sndparams[i + 1];
  return 0;
}

void display(int32_t ms) {
  if (batsteps.display) batsteps.display(ms);
}

bool slowlaunch(int32_t a) { return (a >= AOEWANDER && a <= 7999) || (a >= AOEBOUNCE && a <= 9900); }

void volley(int32_t unr, int32_t w, int64_t value, int32_t kind, int32_t tx, int32_t ty, int32_t aoe,
            int32_t areaarg) {
  clearvolley();
  if (tx < 0 || ty < 0) return;
  int32_t col, row;
  findbatunit(unr, col, row);
  const bool valid = w >= 0 && w < MAXWEAPONS;
  // Fly modes 6 and 7 differ in the lowest bit alone, which the mask drops. They send one missile
  // to the target cell; other modes send one to each cell of the area.
  if (valid && (weapontab[w].flymode & ~1) == 6) {
    addflywep(unr, w, value, kind, col, row, tx, ty, -1);
  } else {
    calcaoe(unr, tx, ty, aoe, 0);
    // getaoe gives the last index and not a count, so the loop includes n.
    const int32_t n = getaoe(0);
    for (int32_t i = 0; i <= n; i++) {
      addflywep(unr, w, value, kind, col, row, aoelist[0][i].col, aoelist[0][i].row, areaarg);
      // For these areas the missiles are moved on after each launch, so they set out one after
      // another instead of together.
      if (slowlaunch(aoe)) runflyweps(200);
    }
  }
  if (valid) playfx(weapontab[w].flysound, sndparam(w, SNDKEY_VOLUME) + sndparam(w, SNDKEY_EXTRAVOLUME));
  runflyweps(100);
}

int32_t abil(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

// Chooses a spell, then aims and casts it as often as the level allows. Any call of gettargetsq
// may draw from the generator, so the number and order of calls is part of the result: an aim left
// out or added here would shift all later draws and break the comparison. Returns twice the pace
// as the time to display.
int32_t castspells(int32_t unr, int32_t slot, int32_t itemspell, int32_t path, int64_t v) {
  unit &un = unittab[unr];
  int32_t pace = batpace;
  const int32_t level = pathlevelbonus(unr, path) + static_cast<int32_t>(v);
  int32_t s = -1, useful = 0, tx = -1, ty = -1;
  bool fresh = true;
  const bool fromslot = itemspell < 0;
  // The slot's reload counter doubles as memory for a spell prepared last turn: values from
  // PREPAREDSPELL up hold the spell's number added to it. With fresh false, the spell is now cast
  // and not prepared a second time.
  if (fromslot && getreload(unr, slot) >= PREPAREDSPELL) {
    s = getreload(unr, slot) - PREPAREDSPELL;
    fresh = false;
    useful = gettargetsq(unr, s, -1, 3, v, tx, ty);
    logdebug1("Continuing on spell %s, useful %d\n", spelltab[s].name, useful);
  } else if (fromslot) {
    const stillfield still;
    // Picks memorised spells at random until one has a useful target. If none does, the last pick
    // stays in s and is still tried below; s below 0 means that there was nothing to pick from.
    for (int32_t t = 0; t < SPELLTRIES; t++) {
      s = randommemspell(unr, path);
      if (s < 0) break;
      useful = gettargetsq(unr, s, -1, 3, v, tx, ty);
      if (useful > 0) break;
    }
  } else {
    s = itemspell;
    useful = gettargetsq(unr, s, -1, 3, v, tx, ty);
  }
  int32_t casts = 1;
  if (s >= 0) {
    // A spell above the caster's level still gets one cast: level 2 with a level 4 spell gives
    // max(1, -1).
    casts = std::max(1, level - spelltab[s].level + 1);
    logdebug1("nofspells %d (%d %d)\n", casts, level, spelltab[s].level);
  }
  for (int32_t c = 0; c < casts; c++) {
    useful = 0;
    if (s >= 0) {
      logdebug1("gettargetsq for spell %s\n", spelltab[s].name);
      // Lives until the end of this block, so it covers the tries of one aim and is gone before a
      // missile can change the field.
      const stillfield still;
      int32_t t = 0;
      for (; t < SPELLTRIES; t++) {
        useful = gettargetsq(unr, s, -1, 3, v, tx, ty);
        if (useful > 0) break;
      }
      logdebug1("  useful %d (tries %d)\n", useful, t);
    }
    // With no spell at all, the first failure ends the turn, since further casts could not differ.
    // With a spell in hand the loop goes on, and each failed aim logs its own line.
    if (useful <= 0) {
      logdebug1("spellattack path %d, level %d, no useful spell found\n", path, level);
      battlelogline(unr, BATLOG_NOUNIT, BATLOG_SPELLS, "%s casts no spell", fullunitname(unr));
      un.flags2 |= FLAGS2_NOSPELL;
      pace = batpace / 5;
      if (s < 0) break;
      continue;
    }
    // A two-round spell from a slot stops here in its first turn. Item spells skip this and are
    // cast at once, as they have no slot to keep the preparation in.
    if (fresh && fromslot && (spelltab[s].spec & SPELL_TWOROUNDS)) {
      battlelogline(unr, BATLOG_NOUNIT, BATLOG_SPELLS, "%s prepares to cast %s", fullunitname(unr),
                    spelltab[s].name);
      setreload(unr, slot, static_cast<int16_t>(PREPAREDSPELL + s));
      un.flags2 &= ~FLAGS2_NOSPELL;
      break;
    }
    un.flags2 &= ~FLAGS2_NOSPELL;
    const int32_t w = spelltab[s].wnr;
    const int32_t a = weapontab[w].aoe;
    // An area of -2 or less is a number of volleys: -3 gives three. Any other value gives one.
    int32_t k = a <= -2 ? -a : 1;
    logdebug1("spellattack path %d, level %d, spl %d, nratt %d at %d,%d\n", path, level, s, k, tx, ty);
    // A defiler pays for every spell, a scourge defiler just for those of the scourge path.
    const bool payer =
        abil(unr, fxid("defiler")) > 0 || (abil(unr, fxid("scourgedefiler")) > 0 && spelltab[s].path == PATH_SCOURGE);
    // The call itself takes the hit points, so it must be made once per cast and only for those
    // who pay. When it fails, no volley flies, but the pose, the display and the emptied slot
    // still follow.
    if (payer && !payspelllifeforce(unr, s)) {
      battlelogline(unr, BATLOG_NOUNIT, BATLOG_SPELLS, "%s failed to cast spell, not enough lifeforce",
                    fullunitname(unr));
      k = 0;
    } else {
      battlelogline(unr, BATLOG_SPELL, BATLOG_SPELLS, "%s casts %s", fullunitname(unr), spelltab[s].name);
    }
    display(pace);
    attackanim[unr] = ATTACKPOSE;
    if (k > 1) volleyrepeat = 1;
    const int64_t value = spelltab[s].aiflags;
    for (int32_t vn = 0; vn < k; vn++) {
      // The first volley uses the aim made above. Later ones aim again, since the volley before
      // may have changed the field, with fewer checks on success: after the last try they fly at
      // whatever target was left, and volley drops a negative one.
      if (vn > 0) {
        const stillfield still;
        int32_t t = 0;
        for (; t < VOLLEYRETRIES; t++) {
          useful = gettargetsq(unr, s, -1, 3, value, tx, ty);
          if (useful > 0) break;
        }
        logdebug1("  xspell useful %d (tries %d)\n", useful, t);
      }
      volley(unr, w, value, 3, tx, ty, a, a != 0 ? 1 : 0);
    }
    // Lets the missiles land before the slot is cleared and the next cast takes aim.
    runflyweps(-1);
    if (fromslot) setreload(unr, slot, 0);
    volleyrepeat = 0;
  }
  return pace * 2;
}

// doattack of a caster, by the reference casting.
void castattack(int32_t unr, int32_t slot, int32_t itemspell) {
  if (unittab[unr].hp < 1) return;
  const unit &un = unittab[unr];
  const char *why = nullptr;
  // The reasons are tested in a fixed order and the first one ends the testing. That keeps the
  // draws in step: a slimed unit already stopped by confusion makes no second draw.
  if (incapacitated(unr)) why = "%s is incapacitated";
  if (!why && (un.flags & UST_CONFUSED) && rnd(100) <= 49) why = "%s is confused";
  if (!why && (un.flags & UST_SLIMED) && rnd(100) <= 49) why = "%s is slimed";
  int32_t col, row;
  if (!why && !findbatunit(unr, col, row)) why = "%s is not on the battlefield";
  if (why) {
    battlelogline(unr, BATLOG_NOUNIT, BATLOG_EVENT, why, fullunitname(unr));
    return;
  }
  int32_t kind = 3, w = -1;
  int64_t value = 1;
  // For a caster's slot the weapon number that comes back is the path of magic. An item spell
  // takes its path from the spell table and keeps the value 1.
  if (itemspell < 0) unitattack(unr, slot, kind, w, value);
  else w = spelltab[itemspell].path;
  display(w < 0 ? 0 : castspells(unr, slot, itemspell, w, value));
}

// doattack of an armed unit able to act, its weapon neither reloading nor
// loading: every try of its aim is made.
void weaponturn(int32_t unr, int32_t slot, int32_t) {
  int32_t kind = 3, w = -1;
  int64_t v = 1;
  unitattack(unr, slot, kind, w, v);
  const weapon &wp = weapontab[w];
  int32_t tx = -1, ty = -1, useful = 0;
  {
    const stillfield still;
    // Repeats until an aim is useful or the tries run out, even when nothing could have changed in
    // between. doattack may skip such repeats, and the comparison shows that skipping them changes
    // nothing.
    for (int32_t t = 0; t < WEAPONTRIES && useful <= 0; t++) useful = gettargetsq(unr, -1, w, kind, v, tx, ty);
  }
  if (useful <= 0) {
    if (debuglevel >= 1) logdebug1("%s unable to attack with %s\n", unitname(unr), wp.name);
    return;
  }
  battlelogline(unr, BATLOG_ATTACK, BATLOG_EVENT, "%s attacks with %s", fullunitname(unr), wp.name);
  attackanim[unr] = ATTACKPOSE;
  const int32_t volleys = wp.aoe <= -2 ? -wp.aoe : 1;
  // Negative areas are volley counts, so the area itself becomes 0 for them; castspells passes its
  // value on as it is.
  const int32_t a = std::max(wp.aoe, 0);
  for (int32_t vn = 0; vn < volleys && tx >= 0 && ty >= 0; vn++) {
    volley(unr, w, v, kind, tx, ty, a, wp.aoe < 1 ? 0 : 1);
    // Aims for the volley to come, and not after the last one, which would cost a draw that
    // doattack does not make.
    if (vn + 1 < volleys) gettargetsq(unr, -1, w, kind, v, tx, ty);
  }
  runflyweps(-1);
  setreload(unr, slot, 0);
}

}  // namespace reference

// One run of the FNV-1a steps, xor before multiply, so the order of the bytes counts. Passing the
// result back in as h chains several blocks into a single hash.
uint64_t fnv(uint64_t h, const void *p, size_t n) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// The first spell of the path with all the bits, -1 none.
int32_t spellwith(int32_t path, uint32_t bits) {
  // The table ends at the entry whose path is SPELLEND. With bits of 0, the first spell of the
  // path fits.
  for (int32_t s = 0; s < MAXSPELLS && spelltab[s].path != SPELLEND; s++)
    if (spelltab[s].path == path && (spelltab[s].spec & bits) == bits) return s;
  return -1;
}

// The first line where the texts part.
std::string firstdifference(const std::string &a, const std::string &b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
  // Searches back from just before the difference, so that a line break at the very point of
  // difference does not count as the start of the line. Up to there both texts are equal, so the
  // start found in one holds for the other as well.
  const size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  return "at \"" + a.substr(start, a.find('\n', start) - start) + "\" against \"" +
         b.substr(start, b.find('\n', start) - start) + "\"";
}

struct castcase {
  const char *what;
  int32_t path, level;
  uint32_t seed;
  int32_t foes, friends;
  bool prepared;    // the slot holds a prepared two-round spell of the path
  bool itemspells;  // the caster also casts every spell of its memory as an item spell
};

// Lays out a seeded field, lets a given attack function play on it and hashes the outcome. Taking
// the function as a parameter puts doattack and the reference through identical steps.
class CastingSharesItsTargets : public DoAttack {
 protected:
  // A caster of the path and level among wounded friends and foes of
  // every footprint; the caster.
  int32_t arrange(const castcase &k) {
    // Emptying the store makes both runs hand out the same unit numbers. It also keeps leftovers
    // of the run before out of the hash, which reads the units byte by byte.
    memset(unittab, 0, sizeof unittab);
    unitlast = comlast = -1;
    montab[CASTER].weapons[0] = {3, k.path, k.level};
    montab[CASTER].weapons[1] = {0, 0, 0};
    emptyfield(40);
    memset(battlesummons, 0, sizeof(int16_t) * MAXMONSTERS);
    memset(attackanim, 0, sizeof(int16_t) * MAXUNITS);
    // Seeded before the first soldier is made, since the hit points below are drawn too and must
    // repeat in the second run.
    seedrnd(k.seed);
    const int32_t caster = stand(soldier(0, CASTER), 12, 6);
    for (int32_t i = 0; i < k.foes; i++) {
      // Five columns from 15 to 27 and rows 1, 5, 9; every fourth foe is 2 x 2, and steps of three
      // columns and four rows leave it room. Friends fill columns 2, 5 and 8 in the same way,
      // clear of the caster at 12,6.
      const int32_t u = stand(soldier(1, i % 4 == 3 ? body(2, 2) : TARGET), 15 + 3 * (i % 5), 1 + 4 * (i / 5));
      unittab[u].hp = static_cast<int16_t>(5 + rnd(60));
    }
    for (int32_t i = 0; i < k.friends; i++) {
      const int32_t u = stand(soldier(0, i % 3 == 2 ? body(1, 2) : TARGET), 2 + 3 * (i % 3), 1 + 4 * (i / 3));
      unittab[u].hp = static_cast<int16_t>(1 + rnd(40));
    }
    if (k.prepared) {
      const int32_t s = spellwith(k.path, SPELL_TWOROUNDS);
      // Stores the spell the way a first turn would have done, so the run starts in the second
      // round. A path without such a spell starts unprepared.
      if (s >= 0) setreload(caster, 0, static_cast<int16_t>(PREPAREDSPELL + s));
    }
    clearflyweps();
    clearbattlelog();
    return caster;
  }
  // Three turns of the caster's slot and its memory cast as item spells, by
  // the casting given; the print of the log, the units, the field and the
  // generator it leaves, and the debug lines.
  uint64_t turns(const castcase &k, void (*attack)(int32_t, int32_t, int32_t), std::string &debug) {
    // Arranged outside the capture, so the debug text holds lines of the turns alone.
    const int32_t me = arrange(k);
    debug = debugof([&] { castturns(me, k, attack); });
    return print();
  }
  // The same turns with the debug log off, as battles are fought.
  uint64_t quietturns(const castcase &k, void (*attack)(int32_t, int32_t, int32_t)) {
    castturns(arrange(k), k, attack);
    return print();
  }
  static void castturns(int32_t me, const castcase &k, void (*attack)(int32_t, int32_t, int32_t)) {
    int16_t memory[MAXMEMSPELLS];
    // Copied first, so the list of item spells stays the same even if the turns alter the caster's
    // memory. The first negative entry ends it.
    memcpy(memory, unittab[me].memspells, sizeof memory);
    for (int32_t turn = 0; turn < 3; turn++) attack(me, 0, -1);
    for (int32_t i = 0; k.itemspells && i < MAXMEMSPELLS && memory[i] >= 0; i++) attack(me, -1, memory[i]);
  }
  static uint64_t print() {
    uint64_t h = 1469598103934665603ull;
    for (int32_t i = 0; i <= batloglast; i++) h = fnv(h, batlog[i].text, strlen(batlog[i].text));
    h = fnv(h, unittab, sizeof(unit) * static_cast<size_t>(unitlast + 1));
    h = fnv(h, battlefield, sizeof battlefield);
    // The generator's state belongs to the print: a draw too many shows here even when it changed
    // nothing else.
    const randstate r = rndstate();
    return fnv(h, &r, sizeof r);
  }
};

const castcase castcases[] = {
    {"one level, few foes", 1, 1, 11, 3, 2, false, false},
    {"high level, many casts", 1, 4, 12, 9, 4, false, true},
    {"no foes at all", 1, 3, 13, 0, 5, false, true},
    {"no friends", 2, 3, 14, 10, 0, false, true},
    {"another path", 3, 3, 15, 7, 3, false, true},
    {"a prepared spell", 3, 4, 16, 8, 3, true, false},
    {"crowded field", 5, 4, 17, 15, 9, false, true},
    {"a lone caster", 6, 2, 18, 0, 0, false, true},
};

// Each case of the table on each of its paths.
template <class F>
void foreachcastpath(F each) {
  for (const castcase &k : castcases) {
    SCOPED_TRACE(k.what);
    // Steps of seven try several paths with the same arrangement: from path 1 come 1, 8, 15 and so
    // on, below SPELLPATHNAMES.
    for (int32_t path = k.path; path < SPELLPATHNAMES; path += 7) {
      SCOPED_TRACE(testing::Message() << "path " << path);
      castcase c = k;
      c.path = path;
      each(c);
    }
  }
}

TEST_F(CastingSharesItsTargets, CastsAsTheSeparateSearchesDid) {
  int32_t casts = 0, continued = 0;
  foreachcastpath([&](const castcase &c) {
    std::string before, now;
    const uint64_t old = turns(c, reference::castattack, before);
    // doattack runs second, so the battle log read below is its own. arrange resets everything
    // before it, so the order does not affect the hashes.
    const uint64_t fresh = turns(c, doattack, now);
    EXPECT_EQ(fresh, old);
    EXPECT_TRUE(now == before) << firstdifference(now, before);
    if (now.find("Continuing on spell") != std::string::npos) continued++;
    for (int32_t i = 0; i <= batloglast; i++)
      if (strstr(batlog[i].text, " casts ") && !strstr(batlog[i].text, "casts no spell")) casts++;
  });
  // The table reaches real casting, not just casters with nothing to do,
  // and prepared spells cast on.
  EXPECT_GT(casts, 20);
  EXPECT_GT(continued, 0);
  // Spells may have counted summons in this table; cleared so that later tests start without them.
  memset(battlesummons, 0, sizeof(int16_t) * MAXMONSTERS);
}

TEST_F(CastingSharesItsTargets, CastsAsEveryAimWasMadeWithTheDebugLogOff) {
  // Without the debug log an aim that found nothing without a draw is not
  // made again while the field holds still; casters with few or no targets
  // repeat such aims most.
  foreachcastpath([&](const castcase &c) {
    // Only the hash is compared, as there are no debug lines. It still covers the log of the
    // battle and the generator, so an aim wrongly skipped would show as a shifted draw.
    const uint64_t old = quietturns(c, reference::castattack);
    const uint64_t fresh = quietturns(c, doattack);
    EXPECT_EQ(fresh, old);
  });
  memset(battlesummons, 0, sizeof(int16_t) * MAXMONSTERS);
}

struct aimcase {
  const char *what;
  uint64_t wspec;
  int32_t range;
  int32_t foes;   // foes standing in a row from the column
  int32_t column;
};

class WeaponAiming : public CastingSharesItsTargets {
 protected:
  // An armed unit with the weapon and foes in a row; the unit.
  int32_t arm(const aimcase &k, uint32_t seed) {
    memset(unittab, 0, sizeof unittab);
    unitlast = comlast = -1;
    testweapon(SPEAR, "Test Spear", 3, k.wspec);
    weapontab[SPEAR].range = k.range;
    montab[CASTER].weapons[0] = {1, SPEAR, 1};
    montab[CASTER].weapons[1] = {0, 0, 0};
    emptyfield(40);
    memset(attackanim, 0, sizeof(int16_t) * MAXUNITS);
    seedrnd(seed);
    const int32_t me = stand(soldier(0, CASTER), 5, 6);
    for (int32_t i = 0; i < k.foes; i++) unittab[stand(soldier(1, TARGET), k.column + i, 6)].hp = 400;
    clearflyweps();
    clearbattlelog();
    return me;
  }
  // Three turns of the armed unit by the attack given; the print they leave
  // and the debug lines when asked for.
  uint64_t armedturns(const aimcase &k, uint32_t seed, void (*attack)(int32_t, int32_t, int32_t),
                      std::string *debug) {
    const int32_t me = arm(k, seed);
    const auto turns = [&] {
      for (int32_t turn = 0; turn < 3; turn++) attack(me, 0, -1);
    };
    // A null debug leaves the log off, which is what lets doattack skip repeated aims; with a
    // string given, each try is made and told.
    if (debug) *debug = debugof(turns);
    else turns();
    return print();
  }
};

const aimcase aimcases[] = {
    {"a foe in reach", 0, 1, 1, 6},
    {"no foe at all", 0, 1, 0, 6},
    {"foes out of reach", 0, 1, 3, 30},
    {"aiming at terrain by chance, a foe in reach", wspecbit("targterr") | WSPEC_TERRCHANCE, 1, 2, 6},
    {"aiming at terrain always", wspecbit("targterr"), 1, 2, 6},
    {"retrying at terrain, foes out of reach", WSPEC_TERRRETRY, 1, 2, 30},
    {"retrying at terrain by chance, foes out of reach", WSPEC_TERRRETRY | WSPEC_TERRCHANCE, 1, 2, 30},
    {"a long reach", 0, 12, 3, 14},
};

// Without the debug log an aim of a weapon that found nothing without a
// draw is not made again while the field holds still: the turns end as
// every try was made, draw for draw and line for line, and with the debug
// log on every try is made and told.
TEST_F(WeaponAiming, TurnsEndAsEveryTryWasMade) {
  int32_t attacks = 0, idle = 0;
  for (const aimcase &k : aimcases)
    for (uint32_t seed = 1; seed <= 6; seed++) {
      SCOPED_TRACE(testing::Message() << k.what << ", seed " << seed);
      // The two calls may be evaluated in either order. Each arranges its own field from the seed,
      // so neither depends on the other.
      EXPECT_EQ(armedturns(k, seed, doattack, nullptr), armedturns(k, seed, reference::weaponturn, nullptr));
      int32_t made = 0;
      // The log belongs to whichever run came last; equal prints mean that both logged the same,
      // so either serves for the count.
      for (int32_t i = 0; i <= batloglast; i++)
        if (strstr(batlog[i].text, " attacks with ")) made++;
      (made > 0 ? attacks : idle)++;
      std::string before, now;
      EXPECT_EQ(armedturns(k, seed, doattack, &now), armedturns(k, seed, reference::weaponturn, &before));
      EXPECT_TRUE(now == before) << firstdifference(now, before);
    }
  // The table reaches both units that attack and units that find nothing.
  EXPECT_GT(attacks, 0);
  EXPECT_GT(idle, 0);
}

}  // namespace
