/*
 * Drives doweaponattack with a made-up striker, victim and two weapons, and checks what it does to
 * units, wall pieces and empty cells, including follow-up weapons, sweeps, auras and explosions on
 * death. The fixture puts the two units side by side on a new field, a test adjusts templates or
 * weapons, and strike or a direct call starts the attack. Results are read from hit points, the
 * battle log and the captured debug output, where the number in parentheses after doweaponattack
 * is the depth in the chain. The weapon and monster tables are shared state that placing new units
 * does not reset, so the tests put back or overwrite what they change.
 */
#include "battle/weaponattack.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/aoe.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/hit.h"
#include "battle/weapon.h"
#include "battle/weaponhit.h"
#include "classes/players.h"
#include "rndscript.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t STRIKER = 1920;
// The higher of the two template numbers, which is why SetUp compares monlast with this one alone.
constexpr int32_t VICTIM = 1921;
constexpr int32_t WPN = 4982;     // the test weapon
constexpr int32_t NEXTWPN = 4983; // its follow-up

// What the debug log printed while f ran.
std::string debugof(const std::function<void()> &f) {
  // The debug lines are printed only while the level is raised, so it goes up before f runs and
  // back to 0 afterwards. GoogleTest allows one stdout capture at a time, so f must not call
  // debugof itself.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  f();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return out;
}

bool contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

// Compares whole battle log texts, not parts of them as contains does. batloglast is the index of
// the last entry, hence the inclusive bound.
bool logged(const char *text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (strcmp(batlog[i].text, text) == 0) return true;
  return false;
}

void testweapon(int32_t n, const char *name) {
  weapon &w = weapontab[n];
  // Wipes the whole entry first, so the fields not set below, such as the area and the sound
  // parameters, start at 0.
  memset(&w, 0, sizeof w);
  snprintf(w.name, sizeof w.name, "%s", name);
  w.trgrank = 1;
  w.range = 1;
  w.dmgtype = DT_SLASH;
  w.dmg = 6;
  // The two bits make blows predictable: the attacker's strength is not added, and the blow does
  // not depend on a roll to hit. Tests add further bits with |= to keep both.
  w.wspec = wspecbit("nostr") | WSPEC_SURESTRIKE;
  // Marks the end of the chain. It is not the negative form that starts a follow-up regardless of
  // damage, which is the follow-up's number negated.
  w.next = -1;
}

class WeaponAttack : public batworld {
 protected:
  // Store indices of the striker and its victim. Each fresh() replaces them, so a test must not
  // keep an old value across that call.
  int32_t att = -1, tgt = -1;
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(STRIKER, "Test Striker");
    plaintemplate(VICTIM, "Test Victim");
    montab[STRIKER].hp = 50;
    montab[VICTIM].hp = 100;
    montab[STRIKER].mor = montab[VICTIM].mor = 10;
    // Raises the last template number in use just far enough to include both test templates, and
    // leaves a higher one alone.
    if (monlast < VICTIM) monlast = VICTIM;
    playertab[0].team = playertab[1].team = 0;
    infight = 1;
    // Weapon attacks can also be started through this pointer, so it has to be set before a test
    // does damage.
    doweaponattackhook = doweaponattack;
    testweapon(WPN, "Test Blade");
    testweapon(NEXTWPN, "Test Spark");
    fresh();
  }
  void TearDown() override {
    infight = 0;
    // The explosion test sets this global, which must not carry over into a later test.
    hitdisintegrate = 0;
    batworld::TearDown();
  }
  // Gives a new field, two new units with known hit points and an empty battle log. It leaves
  // weapontab and montab alone: a weapon changed before the call keeps its settings, and an
  // ability given to a template stays until it is removed.
  void fresh() {
    emptyfield(40);
    att = stand(soldier(0, STRIKER), 10, 5);
    tgt = stand(soldier(1, VICTIM), 11, 5);
    unittab[att].hp = 50;
    unittab[tgt].hp = 100;
    clearbattlelog();
  }
  // Attacks with the test weapon, by default the victim's cell in melee at depth 0, and returns
  // the result of doweaponattack. The parameters are in a different order from that function's;
  // the -1 forces no area and the last 0 says that nobody has been hit yet.
  int32_t strike(int32_t col = 11, int32_t row = 5, int32_t level = 0, int32_t kind = 1, int64_t damage = 0) {
    return doweaponattack(att, WPN, damage, kind, col, row, -1, level, 0);
  }
};

TEST_F(WeaponAttack, UnitsAndPiecesOfTheArea) {
  struct areacase {
    const char *name;
    int32_t aoe;
    bool unitthere;
    bool unithit, piecehit;
  };
  const areacase cases[] = {
      {"a single blow strikes the unit, not the wall under it", 0, true, true, false},
      {"an area strikes both", 1, true, true, true},
      {"a single blow at a wall alone strikes the wall", 0, false, false, true},
  };
  for (const areacase &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    weapontab[WPN].aoe = c.aoe;
    const int32_t wall = piece(WALKPIECE, 11, 5);
    unittab[wall].hp = 40;
    // Only the cell's link to the victim is cut. The unit stays in the store with 100 hit points,
    // so the comparison below still works and must find it unharmed.
    if (!c.unitthere) batcell(11, 5)->unit = -1;
    const int32_t best = strike();
    EXPECT_EQ(unittab[tgt].hp < 100, c.unithit);
    EXPECT_EQ(unittab[wall].hp < 40, c.piecehit);
    EXPECT_GT(best, 0);
  }
  // An area strikes each unit once, however many of its cells it lists.
  fresh();
  batcell(11, 5)->unit = -1;
  // The 2x2 body fills several cells, so an area that lists cells can come upon the same unit
  // repeatedly. The count of strike lines in the debug output shows whether it was struck more
  // than once, which hit points alone would not.
  const int32_t big = stand(soldier(1, body(2, 2)), 12, 5);
  unittab[big].hp = 100;
  weapontab[WPN].aoe = AOEPICKENEMIES;
  const std::string out = debugof([&] { strike(12, 5); });
  size_t n = 0;
  for (size_t at = out.find("weaponhit Test Striker on Test Body 2x2"); at != std::string::npos;
       at = out.find("weaponhit Test Striker on Test Body 2x2", at + 1))
    n++;
  EXPECT_EQ(n, 1u);
}

TEST_F(WeaponAttack, NothingWithoutWeaponOrTarget) {
  EXPECT_EQ(doweaponattack(att, -1, 0, 1, 11, 5, -1, 0, 0), 0);
  // With AIMCELL the attacker has to find its own target, which is impossible without an attacker,
  // so the result is 0.
  EXPECT_EQ(doweaponattack(-1, WPN, 0, 1, AIMCELL, AIMCELL, -1, 0, 0), 0);
  EXPECT_EQ(doweaponattack(att, WPN, 0, 1, -1, -1, -1, 0, 0), 0);
  EXPECT_EQ(unittab[tgt].hp, 100);
  // Asked to aim, the attacker finds its neighbour.
  EXPECT_GT(doweaponattack(att, WPN, 0, 1, AIMCELL, AIMCELL, -1, 0, 0), 0);
  EXPECT_LT(unittab[tgt].hp, 100);
}

TEST_F(WeaponAttack, FollowUpsStartAfterDamageOrAlways) {
  struct nextcase {
    const char *name;
    // The sign is part of the meaning: a positive number starts the follow-up only if the first
    // weapon did damage, a negated one starts it either way.
    int32_t next;
    int64_t dmg;   // the first weapon's die
    bool empty;    // at an empty cell
    bool started;
  };
  const nextcase cases[] = {
      {"a follow-up after damage", NEXTWPN, 6, false, true},
      {"no follow-up without damage", NEXTWPN, 0, false, false},
      {"the always form without damage", -NEXTWPN, 0, false, true},
      {"the always form at an empty cell", -NEXTWPN, 6, true, true},
      {"no follow-up at an empty cell", NEXTWPN, 6, true, false},
  };
  for (const nextcase &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    weapontab[WPN].next = c.next;
    weapontab[WPN].dmg = c.dmg;
    // Column 12 is empty, so the first weapon does no damage there despite its die of 6, and only
    // the negated form goes on.
    const std::string out = debugof([&] { strike(c.empty ? 12 : 11, 5); });
    EXPECT_EQ(contains(out, "  make next weapon attack: Test Spark\n"), c.started);
    // The follow-up runs one level deeper than the weapon that started it, which is why its debug
    // line shows 1.
    EXPECT_EQ(contains(out, "doweaponattack(1) Test Striker"), c.started);
  }
}

TEST_F(WeaponAttack, FollowUpsCountTheUnitsAlreadyHit) {
  // A single-cell follow-up strikes a piece only while nobody was hit before
  // it in the chain.
  for (int32_t hits : {0, 2}) {
    SCOPED_TRACE(hits);
    fresh();
    batcell(11, 5)->unit = -1;
    // With 400 hit points the parapet outlasts the first weapon and is still there for the
    // follow-up to strike.
    unittab[piece(WALKPIECE, 11, 5)].hp = 400;
    // The area lets the first weapon strike the parapet whatever the count of earlier hits. The
    // follow-up keeps an area of 0, so it is the one that depends on the count.
    weapontab[WPN].aoe = 1;
    weapontab[WPN].next = -NEXTWPN;
    // The last argument is the number of units hit earlier in the chain; 2 stands in for a chain
    // that has already struck two.
    const std::string out = debugof([&] { doweaponattack(att, WPN, 0, 1, 11, 5, -1, 0, hits); });
    EXPECT_TRUE(contains(out, "weaponhit Test Striker on Test Parapet with Test Blade"));
    EXPECT_EQ(contains(out, "weaponhit Test Striker on Test Parapet with Test Spark"), hits == 0);
  }
}

TEST_F(WeaponAttack, ChainsThatNeverEndStop) {
  weapontab[WPN].next = WPN;
  // EXPECT_DEATH runs the strike in a child process, so the field and units here are untouched and
  // the second chain needs no fresh().
  EXPECT_DEATH(strike(), "weapon loop 1");
  weapontab[WPN].next = -NEXTWPN;
  // Two weapons that name each other in the negated form go on without needing damage. This chain
  // is stopped elsewhere than the first, hence the different message.
  weapontab[NEXTWPN].next = -WPN;
  EXPECT_DEATH(strike(), "getaoe");
}

TEST_F(WeaponAttack, SweepsCarryTheRestOn) {
  struct sweepcase {
    const char *name;
    uint64_t bit;
    int32_t firsthp;
    bool swept;
  };
  const sweepcase cases[] = {
      {"a killing sweep goes on", wspecbit("sweep"), 1, true},
      {"a sweep that kills nobody stops", wspecbit("sweep"), 100, false},
      {"a full sweep goes on anyway", wspecbit("fullsweep"), 100, true},
  };
  for (const sweepcase &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    weapontab[WPN].wspec |= c.bit;
    weapontab[WPN].dmg = 20;
    unittab[tgt].hp = static_cast<int16_t>(c.firsthp);
    // The second victim stands in the next row, beside the first and still next to the striker,
    // where the rest of the sweep can reach it.
    const int32_t other = stand(soldier(1, VICTIM), 11, 6);
    unittab[other].hp = 100;
    // The 5 is the damage handed in with the attack, on top of the weapon's own die of 20. A
    // victim with 1 hit point falls and a plain sweep goes on; one with 100 survives and stops it.
    const std::string out = debugof([&] { strike(11, 5, 0, 1, 5); });
    EXPECT_EQ(contains(out, "  sweeptarg = Test Victim, 11,6\n"), c.swept);
    EXPECT_EQ(unittab[other].hp < 100, c.swept);
  }
  // A blow that breaks a piece sweeps on as one that struck a unit.
  fresh();
  weapontab[WPN].wspec |= wspecbit("fullsweep");
  weapontab[WPN].dmg = 20;
  batcell(11, 5)->unit = -1;
  const int32_t wall = piece(WALKPIECE, 11, 5);
  unittab[wall].hp = 40;
  const int32_t beside = stand(soldier(1, VICTIM), 11, 6);
  unittab[beside].hp = 100;
  EXPECT_TRUE(contains(debugof([&] { strike(11, 5, 0, 1, 5); }), "  sweeptarg = Test Victim, 11,6\n"));
  EXPECT_LT(unittab[wall].hp, 40);
  EXPECT_LT(unittab[beside].hp, 100);
  // A deeper level does not sweep.
  fresh();
  weapontab[WPN].wspec |= wspecbit("fullsweep");
  stand(soldier(1, VICTIM), 11, 6);
  EXPECT_FALSE(contains(debugof([&] { strike(11, 5, 1, 1, 5); }), "sweeptarg"));
}

TEST_F(WeaponAttack, CratersAndSummonsOnEmptyCells) {
  weapontab[WPN].aoe = 1;
  // The parameters are a list in which the key comes first and its value follows in the next slot.
  weapontab[WPN].sndparams[0] = SNDKEY_CRATER;
  weapontab[WPN].sndparams[1] = 100;
  batcell(11, 5)->unit = -1;
  strike(12, 5);
  // The crater is looked up as terrain, a layer apart from the units, and must lie in the very
  // cell that was aimed at.
  const int32_t crater = getbatterr(12, 5, 0);
  ASSERT_GE(crater, 0);
  EXPECT_STREQ(montab[unittab[crater].mnr].name, "Small Crater");
  EXPECT_EQ(unittab[crater].bat[0], FACING_NONE);  // a crater faces neither way
  // A summoning weapon calls its beasts onto the cell.
  fresh();
  // The name is the only thing in this weapon that mentions a wolf, so it has to match the
  // monster's name after "Summon".
  snprintf(weapontab[WPN].name, sizeof weapontab[WPN].name, "Summon Wolf");
  weapontab[WPN].dmgtype = DT_SUMMON;
  weapontab[WPN].dmg = 1;
  weapontab[WPN].aoe = 1;
  strike(20, 12);
  int32_t wolf = -1;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].mnr >= 0 && strcmp(montab[unittab[u].mnr].name, "Wolf") == 0) wolf = u;
  ASSERT_GE(wolf, 0);
  EXPECT_EQ(unittab[wolf].owner, 0);
  int32_t col, row;
  ASSERT_EQ(findbatsquare(wolf, col, row), 1);
  // The wolf need not stand in the aimed cell itself: up to two steps, counted over columns and
  // rows together, are accepted.
  EXPECT_LE(std::abs(col - 20) + std::abs(row - 12), 2);
}

TEST_F(WeaponAttack, AurasStrikeBackWithTheirWeapons) {
  struct auracase {
    int32_t fx;
    int32_t weapon;
  };
  const auracase cases[] = {
      {fxid("fireaura"), WPN_HEATAURA},     {FX_SCOURGEAURA, WPN_SCOURGEAURA},
      {fxid("coldaura"), WPN_COLDAURA},     {fxid("shockaura"), WPN_SHOCKAURA},
      {fxid("slimeshield"), WPN_SLIMEAURA}, {fxid("poisonaura"), WPN_POISONAURA},
      {fxid("diseaseshield"), WPN_CAUSEDISEASE}, {fxid("acidblood"), WPN_ACIDBLOOD},
  };
  for (const auracase &c : cases) {
    SCOPED_TRACE(weapontab[c.weapon].name);
    fresh();
    // Set on the template after the units were placed, which works because abilities are looked up
    // through the template when the blow falls.
    montab[VICTIM].fx[0] = {c.fx, 2};
    // The roles are reversed here: the victim is named as the one striking, with the aura's
    // weapon, and the striker as its target.
    const std::string want = std::string("weaponhit Test Victim on Test Striker with ") + weapontab[c.weapon].name;
    EXPECT_TRUE(contains(debugof([&] { strike(); }), want));
    // Not against a missile, and not at a deeper level.
    fresh();
    EXPECT_FALSE(contains(debugof([&] { strike(11, 5, 0, 2); }), want));
    fresh();
    EXPECT_FALSE(contains(debugof([&] { strike(11, 5, 1); }), want));
    // Nor at an attacker that is helpless by the time it strikes.
    fresh();
    unittab[att].flags |= UST_ASLEEP;
    EXPECT_FALSE(contains(debugof([&] { strike(); }), want));
    // Clears the ability for the tests that follow; within the loop the next case would overwrite
    // it anyway.
    montab[VICTIM].fx[0] = {0, 0};
  }
}

TEST_F(WeaponAttack, CharmAndPetrificationAurasMeetTheAttacker) {
  montab[VICTIM].fx[0] = {fxid("seduceaura"), 1};
  strike();
  EXPECT_TRUE(logged("Test Striker is being charmed by Test Victim"));
  fresh();
  EXPECT_FALSE(contains(debugof([&] { strike(11, 5, 1); }), "Seduction Aura"));
  // A charmed attacker strikes no more.
  const uint32_t seed = seedwhere([&] {
    fresh();
    strike();
    return unittab[att].owner != 0;
  });
  seedrnd(seed);
  fresh();
  // The charm is settled before the blow: the attacker changes owner, the attack returns 0 and the
  // victim keeps all 100 hit points.
  EXPECT_EQ(strike(), 0);
  EXPECT_EQ(unittab[att].owner, 1);
  EXPECT_EQ(unittab[tgt].hp, 100);
  montab[VICTIM].fx[0] = {fxid("petriaura"), 1};
  fresh();
  strike();
  EXPECT_TRUE(logged("Test Striker is being petrified by Test Victim"));
  // The petrifying gaze spares no friend that comes for its bearer; the
  // charm spares them.
  const struct {
    int32_t aura;
    const char *line;
    bool met;
  } friends[] = {
      {fxid("petriaura"), "Test Striker is being petrified by Test Victim", true},
      {fxid("seduceaura"), "Test Striker is being charmed by Test Victim", false},
  };
  for (const auto &f : friends) {
    SCOPED_TRACE(f.line);
    montab[VICTIM].fx[0] = {f.aura, 1};
    fresh();
    // Giving the victim the striker's owner makes the two friends without moving either of them.
    unittab[tgt].owner = unittab[att].owner;
    strike();
    EXPECT_EQ(logged(f.line), f.met);
  }
  montab[VICTIM].fx[0] = {0, 0};
}

TEST_F(WeaponAttack, AcidBloodIsDrawnOnlyForAnAttackerStillAlive) {
  // The heat of the first aura kills the attacker: the acid blood that
  // would come last neither strikes nor draws its strength.
  randstate after[2];
  for (const bool acid : {false, true}) {
    SCOPED_TRACE(acid ? "with acid blood" : "without");
    memset(montab[VICTIM].fx, 0, sizeof montab[VICTIM].fx);
    montab[VICTIM].fx[0] = {fxid("fireaura"), 50};
    if (acid) montab[VICTIM].fx[1] = {fxid("acidblood"), 100};
    fresh();
    // With 1 hit point left, the striker is killed by the strength 50 heat aura before the acid's
    // turn comes.
    unittab[att].hp = 1;
    // Both passes start from the same seed after the units are placed, so any difference in the
    // final state comes from the attack alone.
    seedrnd(3);
    const std::string out = debugof([&] { strike(); });
    after[acid ? 1 : 0] = rndstate();
    EXPECT_LT(unittab[att].hp, 1);
    EXPECT_FALSE(contains(out, "with Acid Blood"));
  }
  // Comparing the whole generator state catches even a single extra draw for the acid, which the
  // log would not show.
  EXPECT_EQ(memcmp(&after[0], &after[1], sizeof after[0]), 0);
  // A living attacker meets it after the heat, with a drawn strength.
  montab[VICTIM].fx[0] = {fxid("fireaura"), 1};
  // The acid blood in the second slot is still there from the loop's last pass. The new striker
  // has 50 hit points and survives the weak heat, so both auras answer.
  fresh();
  const std::string out = debugof([&] { strike(); });
  const size_t heat = out.find("with Heat Aura"), acid = out.find("with Acid Blood");
  ASSERT_NE(heat, std::string::npos);
  ASSERT_NE(acid, std::string::npos);
  EXPECT_LT(heat, acid);
  EXPECT_LT(heat, out.find("causeacid 100 "));
  memset(montab[VICTIM].fx, 0, sizeof montab[VICTIM].fx);
}

TEST_F(WeaponAttack, SeveralAbilitiesAtOnceAnswerAsOneByOne) {
  const int32_t seduce = fxid("seduceaura"), fire = fxid("fireaura"), cold = fxid("coldaura");
  // The list holds fire twice and an id of 0, so the combined lookup must fill every slot by
  // position and not stop at a repeat or a zero.
  const int32_t ids[] = {seduce, fire, cold, FX_SCOURGEAURA, 0, fire, fxid("petriaura")};
  constexpr int32_t n = sizeof ids / sizeof ids[0];
  // Item 1 and the first blessing of player 1 are global tables that two of the cases overwrite,
  // so copies are kept to restore after each case.
  const itemdef keptitem = itemtab[1];
  const int32_t keptbless[2] = {playertab[1].blessfx[0][0], playertab[1].blessfx[0][1]};
  struct abilitycase {
    const char *name;
    std::vector<fxpair> fx;  // the victim template's list
    // Changes the placed victim or the tables it draws on. It has to run after fresh(), which
    // replaces the unit.
    std::function<void()> dress;
  };
  const abilitycase cases[] = {
      {"none", {}, [] {}},
      {"first pair counts", {{fire, 2}, {cold, -3}, {fire, 7}, {seduce, 1}}, [] {}},
      {"other ids between", {{5, 9}, {FX_SCOURGEAURA, 4}, {11, 1}, {cold, 6}}, [] {}},
      {"full list", std::vector<fxpair>(MAXMONFX, fxpair{cold, 5}), [] {}},
      {"extra slot", {{fire, 2}}, [&] { setextraability(tgt, cold, 4); }},
      {"item", {{fire, 2}},
       [&] {
         itemtab[1].fx[0] = {fire, 3};
         unittab[tgt].items[0] = 1;
       }},
      {"blessing", {{fire, 2}}, [&] {
         playertab[1].blessfx[0][0] = fire;
         playertab[1].blessfx[0][1] = 1;
       }},
  };
  for (const abilitycase &c : cases) {
    SCOPED_TRACE(c.name);
    memset(montab[VICTIM].fx, 0, sizeof montab[VICTIM].fx);
    // Copied over a list just cleared to zeros, so a short list ends in empty pairs, while the
    // full one has none left.
    std::copy(c.fx.begin(), c.fx.end(), montab[VICTIM].fx);
    fresh();
    c.dress();
    // Besides the victim, the lookups must agree for a unit without these abilities and for two
    // numbers outside the store, -1 and MAXUNITS.
    for (const int32_t unr : {tgt, att, -1, MAXUNITS}) {
      int32_t got[n];
      unitabilities(unr, ids, n, got);
      for (int32_t i = 0; i < n; i++) EXPECT_EQ(got[i], unitability(unr, ids[i], FXSUM, nullptr, 0, nullptr)) << i;
    }
    itemtab[1] = keptitem;
    playertab[1].blessfx[0][0] = keptbless[0];
    playertab[1].blessfx[0][1] = keptbless[1];
  }
  memset(montab[VICTIM].fx, 0, sizeof montab[VICTIM].fx);
}

TEST_F(WeaponAttack, LuckyStrikesDoubleOnce) {
  unittab[att].flags2 |= BONUS_LUCKYSTRIKE;
  doweaponattack(att, WPN, 5, 1, 11, 5, -1, 0, 0);
  EXPECT_TRUE(logged("Lucky strike doubling damage"));
  // The bonus is used up by the blow it doubles, so a second attack would find the flag gone.
  EXPECT_FALSE(unittab[att].flags2 & BONUS_LUCKYSTRIKE);
}

TEST_F(WeaponAttack, RangePenaltyHalvesFarBlows) {
  struct rangecase {
    const char *name;
    bool rangepen;
    int32_t col;
    const char *line;
    // Missiles unless a case says otherwise; the last two cases name their own kind.
    int32_t kind = 2;
  };
  const rangecase cases[] = {
      {"near", true, 11, "  level 0, dmg 9, scenery 0"},
      {"far with the penalty", true, 12, "  level 0, dmg 5, scenery 0"},
      {"far without it", false, 12, "  level 0, dmg 9, scenery 0"},
      // Assassins and effects reach across the field, so nothing is far.
      {"far for an assassin", true, 12, "  level 0, dmg 9, scenery 0", KIND_ASSASSIN},
      {"far for an effect", true, 12, "  level 0, dmg 9, scenery 0", KIND_EFFECT},
  };
  for (const rangecase &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    batcell(11, 5)->unit = -1;
    // Moves the same victim to the case's column, after the line above has taken it out of its old
    // cell.
    stand(tgt, c.col, 5);
    // Assigned outright instead of added with |=, because fresh() does not reset the weapon and
    // rangepen would otherwise linger into the case without it.
    weapontab[WPN].wspec = wspecbit("nostr") | (c.rangepen ? wspecbit("rangepen") : 0);
    EXPECT_TRUE(contains(debugof([&] { doweaponattack(att, WPN, 9, c.kind, c.col, 5, -1, 0, 0); }), c.line));
  }
}

TEST_F(WeaponAttack, TheDebugLineNamesTheAttack) {
  weapontab[WPN].look = 7;
  // Aims at an empty cell, so the target prints as "No one" with -1 for its numbers. The distance
  // is 13 - 10 = 3, and the other 3 is the area forced by the seventh argument.
  const std::string out = debugof([&] { doweaponattack(att, WPN, 0, 1, 13, 5, 3, 0, 0); });
  const std::string want = "doweaponattack(0) Test Striker[" + std::to_string(att) + "] on No one (u-1)[-1](13,5)" +
                           " with Test Blade, absdist 3, forceaoe 3, look 7\n";
  EXPECT_TRUE(contains(out, want)) << out;
}

TEST_F(WeaponAttack, FindBatSquareLooksInBothLayers) {
  int32_t col, row;
  EXPECT_EQ(findbatsquare(tgt, col, row), 1);
  EXPECT_EQ(col, 11);
  EXPECT_EQ(row, 5);
  const int32_t wall = piece(WALLPIECE, 3, 7);
  EXPECT_EQ(findbatsquare(wall, col, row), 1);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 7);
  // This soldier exists in the store but was not placed on the field: the result is 0 and both
  // coordinates are set to -1, so no stale position is left in them.
  EXPECT_EQ(findbatsquare(soldier(1), col, row), 0);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
}

TEST_F(WeaponAttack, DeathExplosionsStrikeThroughTheArea) {
  struct blastcase {
    int32_t fx;
    const char *text;
    int32_t weapon;
  };
  const blastcase cases[] = {
      {fxid("poisonexpl"), "Test Victim explodes in a toxic cloud", WPN_POISONEXPL},
      {fxid("fireexpl"), "Test Victim explodes in a huge fireball", WPN_FIREEXPL},
      {fxid("shardexpl"), "Test Victim explodes in a shower of shards", WPN_SHARDEXPL},
      {fxid("putridexpl"), "Test Victim explodes in a putrid cloud", WPN_PUTRIDEXPL},
      {fxid("mindexpl"), "Test Victim explodes in mental agony", WPN_MINDEXPL},
  };
  for (const blastcase &c : cases) {
    SCOPED_TRACE(c.text);
    // The first pass lets the victim die in the ordinary way and the second by disintegration,
    // which suppresses the message and the blast altogether.
    for (int disintegrate = 0; disintegrate <= 1; disintegrate++) {
      fresh();
      montab[VICTIM].fx[0] = {c.fx, 8};
      // A unit next to the dying victim gives the blast something to strike besides the striker on
      // the other side.
      const int32_t near = stand(soldier(0, VICTIM), 12, 5);
      unittab[near].hp = 100;
      std::string out = debugof([&] {
        hitdisintegrate = static_cast<uint8_t>(disintegrate);
        // The 1000 points far exceed the victim's 100, so it dies, and the blast starts from
        // inside this call.
        hit(tgt, 1000);
      });
      EXPECT_EQ(logged(c.text), disintegrate == 0);
      const std::string want = std::string("doweaponattack(8) Test Victim[") + std::to_string(tgt) + "]";
      EXPECT_EQ(contains(out, want), disintegrate == 0);
      EXPECT_EQ(contains(out, std::string("with ") + weapontab[c.weapon].name), disintegrate == 0);
      EXPECT_EQ(contains(out, "weaponhit Test Victim on "), disintegrate == 0);
    }
    montab[VICTIM].fx[0] = {0, 0};
  }
}

TEST_F(WeaponAttack, ReplaysAreTheSame) {
  struct outcome {
    std::vector<int32_t> hp;
    std::vector<std::string> log;
    int32_t best;
    randstate after;
  };
  // Builds the same crowded fight from nothing and returns all that can be compared. Weapon
  // settings survive between runs, but setting the area and the sweep bit again changes nothing.
  const auto run = [&] {
    fresh();
    std::vector<int32_t> units = {att, tgt};
    // Nine more victims in a block of 3 by 3 around (13,5) give the area and the sweep many
    // targets, whose order must be the same in both runs.
    for (int32_t c = 12; c <= 14; c++)
      for (int32_t r = 4; r <= 6; r++) {
        units.push_back(stand(soldier(1, VICTIM), c, r));
        unittab[units.back()].hp = 100;
      }
    weapontab[WPN].aoe = 9;
    weapontab[WPN].wspec |= wspecbit("sweep");
    // Seeded after the units are placed, so draws made while setting up cannot make the runs
    // differ.
    seedrnd(99);
    outcome o;
    o.best = doweaponattack(att, WPN, 4, 1, 12, 5, -1, 0, 0);
    for (int32_t u : units) o.hp.push_back(unittab[u].hp);
    for (int32_t i = 0; i <= batloglast; i++) o.log.push_back(batlog[i].text);
    o.after = rndstate();
    return o;
  };
  const outcome a = run(), b = run();
  EXPECT_EQ(a.hp, b.hp);
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.best, b.best);
  // Equal positions and state in the generator show that both runs drew equally often, even where
  // an extra draw would have left hit points and log alike.
  EXPECT_EQ(a.after.pos, b.after.pos);
  EXPECT_EQ(a.after.rot, b.after.rot);
  EXPECT_EQ(a.after.xr, b.after.xr);
}

}  // namespace
