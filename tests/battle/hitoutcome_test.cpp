/*
 * Checks hitoutcome, which turns the final value of a strike into its effect: damage, fear, charm,
 * sleep, summoning and the like. A test writes one weapon into a spare row with arm, puts a
 * striker and a victim side by side with fresh, and lets strike build the result record and pass
 * it on. Damage ends up in the ordinary hit code and so needs its wound roll scripted, while
 * effects without damage draw nothing unless a case says so. The order is SetUp, arm, fresh, any
 * change to the units, the scripted draws and then strike.
 */
#include "battle/hitoutcome.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/hit.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "rndscript.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t STRIKER = 1920;
constexpr int32_t VICTIM = 1921;
// One weapon row is used by all the tests, and arm overwrites it completely each time.
constexpr int32_t WPN = 4990;
// Keeps the wound roll of the hit code from succeeding, so a damaging strike has just the effect
// under test.
constexpr drawwant NOAFFLICTION = {200, 100, 199};

bool logged(const std::string &text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (text == batlog[i].text) return true;
  return false;
}

// The two unit indices of a strike. The plain name does not clash with the library's template,
// which is written with its std prefix here.
struct pair {
  int32_t att, tgt;
};

class HitOutcome : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(STRIKER, "Test Striker");
    plaintemplate(VICTIM, "Test Victim");
    montab[VICTIM].hp = 100;
    montab[VICTIM].spec = SPEC_ALLITEMSLOTS;
    if (monlast < VICTIM) monlast = VICTIM;
    playertab[0].team = playertab[1].team = 0;
    infight = 1;
    batsea = 0;
    // The summons are counted for the whole battle, so a count left by another test would bring
    // the limit closer.
    memset(battlesummons, 0, sizeof battlesummons);
  }
  // The striker belongs to player 0 and the victim to player 1, on neighbouring squares. The log
  // is emptied last, so that it holds only what the strike itself writes.
  pair fresh() {
    const pair p{stand(soldier(0, STRIKER), 10, 5), stand(soldier(1, VICTIM), 11, 5)};
    unittab[p.tgt].hp = 100;
    clearbattlelog();
    return p;
  }
  // The name is more than a label, because summoning, releasing and polymorph read the monster
  // from the words after their prefix.
  void arm(int32_t dt, const char *name = "Test Effect", uint64_t wspec = 0) {
    weapon &w = weapontab[WPN];
    memset(&w, 0, sizeof w);
    snprintf(w.name, sizeof w.name, "%s", name);
    w.dmgtype = dt;
    w.wspec = wspec;
    // Has to follow the memset, which leaves 0 here, and that is a row number like any other.
    w.next = -1;
  }
  // The target's square is looked up before the strike, since the effect may take the target off
  // the field. The count n is the number of creatures for summons and releases, and extra carries
  // the status bits for afflictions and blessings.
  int32_t strike(pair p, int32_t v, int32_t n = 1, int64_t extra = 0, int32_t *overflow = nullptr) {
    int32_t col, row;
    findbatsquare(p.tgt, col, row);
    const hitresult h{p.att, p.tgt, WPN, extra, v, n, col, row, unittab[p.att].mnr, weapontab[WPN].wspec, false, 0};
    return hitoutcome(h, overflow);
  }
};

// The value is a function of the pair because fear and corruption are measured against the
// victim's morale, which is known only once the unit exists. An empty line means that the log is
// not looked at.
struct outcomecase {
  const char *name;
  int32_t dt;
  const char *weaponname;
  std::function<void(pair)> setup;
  std::function<int32_t(pair)> value;  // the final value of the strike
  int64_t extra;
  std::vector<drawwant> draws;
  std::string line;
  std::function<bool(pair)> check;
};

// Fear and corruption both turn on the morale. Two above it causes panic, equal to it only fear,
// and two below is resisted; corruption succeeds at equal and is refused at one below. Deep
// sleepers of level 1 stay asleep after 1 damage without a further roll, while at level 6 a blow
// of 4 draws from six values and 0 to 2 wakes the unit.
TEST_F(HitOutcome, EachDamageType) {
  const auto morale = [](int32_t d) { return [d](pair p) { return getmorale(p.tgt) + d; }; };
  const auto fixed = [](int32_t v) { return [v](pair) { return v; }; };
  // Asks for all the given bits at once, so a mask of several bits is not met by one of them.
  const auto has = [](uint64_t b) { return [b](pair p) { return (unittab[p.tgt].flags & b) == b; }; };
  const std::vector<outcomecase> cases = {
      {"fear: panic", DT_FEAR, "Test Fear", nullptr, morale(2), 0, {}, "Test Victim runs away in fear",
       has(UST_PANICKED)},
      {"fear: afraid", DT_FEAR, "Test Fear", nullptr, morale(0), 0, {}, "Test Victim is afraid", has(UST_AFRAID)},
      {"fear: resisted", DT_FEAR, "Test Fear", nullptr, morale(-2), 0, {}, "Test Victim resists the fear",
       [](pair p) { return !(unittab[p.tgt].flags & (UST_AFRAID | UST_PANICKED)); }},
      {"fear: a nightmare", DT_FEAR, "Test Fear", [](pair p) { unittab[p.tgt].flags |= UST_ASLEEP; }, morale(5), 0, {},
       "Test Victim has a nightmare", [](pair p) { return !(unittab[p.tgt].flags & UST_PANICKED); }},
      {"poison", DT_POISON, "Test Venom", nullptr, fixed(5), 0, {}, "Test Victim is poisoned for 5 points",
       [](pair p) { return unittab[p.tgt].poison == 5; }},
      {"poison on the immune", DT_POISON, "Test Venom", [](pair) { montab[VICTIM].spec |= SPEC_POISONIMMUNE; },
       fixed(5), 0, {}, "Test Victim is poisoned for 5 points", [](pair p) { return unittab[p.tgt].poison == 0; }},
      {"an affliction", DT_AFFLICT, "Test Curse", nullptr, fixed(100), UST_CURSED, {}, "Test Victim is affected",
       has(UST_CURSED)},
      {"an affliction that cannot hold", DT_AFFLICT, "Test Plague",
       [](pair) { montab[VICTIM].spec |= SPEC_DISEASERES; }, fixed(100), UST_DISEASED, {}, "Test Victim is immune",
       [](pair p) { return !(unittab[p.tgt].flags & UST_DISEASED); }},
      {"a blessing", DT_BLESS, "Test Luck", nullptr, fixed(100), static_cast<int64_t>(bit(7)), {},
       "Test Victim is affected", [](pair p) { return (unittab[p.tgt].flags2 & bit(7)) != 0; }},
      {"charm", DT_CHARM, "Test Charm", nullptr, fixed(3), 0, {}, "Test Victim is charmed",
       [](pair p) { return unittab[p.tgt].owner == 0; }},
      {"enslaving", DT_ENSLAVE, "Test Slavery", nullptr, fixed(3), 0, {}, "Test Victim is enslaved",
       [](pair p) { return unittab[p.tgt].owner == 0; }},
      {"polymorph", DT_POLYMORPH, "Polymorph into Wolf", nullptr, fixed(3), 0, {}, "Test Victim is polymorphed",
       [](pair p) { return unittab[p.tgt].mnr == mn2n("Wolf", 0) && unittab[p.tgt].hp <= getmaxhp(p.tgt); }},
      {"polymorph into nothing known", DT_POLYMORPH, "Polymorph into No Such Beast", nullptr, fixed(3), 0, {},
       "Bad polymorph: Polymorph into No Such Beast", [](pair p) { return unittab[p.tgt].mnr == VICTIM; }},
      {"sleep", DT_SLEEP, "Test Sleep", nullptr, fixed(3), 0, {}, "Test Victim falls asleep", has(UST_ASLEEP)},
      {"paralysis", DT_PARALYZE, "Test Web", nullptr, fixed(3), 0, {}, "Test Victim is paralyzed", has(UST_PARALYZED)},
      {"petrification", DT_PETRIFY, "Test Gaze", nullptr, fixed(3), 0, {}, "Test Victim is petrified",
       has(UST_PETRIFIED)},
      {"swallowing", DT_SWALLOW, "Test Maw", nullptr, fixed(3), 0, {}, "Test Victim is swallowed",
       [](pair p) { return unittab[p.tgt].x == -4 && unittab[p.tgt].y == p.att && getbatunit(11, 5) == -1; }},
      {"mirror images", DT_MIRROR, "Test Mirror", nullptr, fixed(0), 0, {}, "Test Striker creates 1 mirror images",
       [](pair p) { return getextraability(p.att, FX_MIRRORIMAGES) == 1; }},
      {"corruption refused", DT_CORRUPT, "Test Bribe", nullptr, morale(-1), 0, {}, "Test Victim refused corruption attempt",
       [](pair p) { return unittab[p.tgt].owner == 1; }},
      {"corruption", DT_CORRUPT, "Test Bribe", nullptr, morale(0), 0, {}, "Test Victim is corrupted",
       [](pair p) { return unittab[p.tgt].owner == 0; }},
      {"banishment", DT_BANISH, "Test Banish", [](pair) { montab[VICTIM].spec |= SPEC_UNDEAD | SPEC_BANISHSURV; },
       fixed(3), 0, {}, "Test Victim is banished from this plane", [](pair p) { return unittab[p.tgt].x == -6; }},
      {"banishment that burns", DT_BANISH, "Test Banish", [](pair) { montab[VICTIM].spec |= SPEC_DEMONIC; }, fixed(3),
       0, {NOAFFLICTION}, "Test Victim is banished for 3 points of damage",
       [](pair p) { return unittab[p.tgt].hp == 97; }},
      {"healing up to half and one", DT_HEAL, "Test Balm", [](pair p) { unittab[p.tgt].hp = 10; }, fixed(90), 0, {},
       "", [](pair p) { return unittab[p.tgt].hp == getmaxhp(p.tgt) / 2 + 1; }},
      {"damage", DT_SLASH, "Test Blade", nullptr, fixed(7), 0, {NOAFFLICTION}, "Test Victim takes 7 points of damage",
       [](pair p) { return unittab[p.tgt].hp == 93; }},
      {"a fire that burns", DT_FIRE, "Test Fire", nullptr, fixed(7), 0, {NOAFFLICTION, {100, 0, 34}},
       "Test Victim takes 7 points of damage", has(UST_BURNING)},
      {"a cold that numbs", DT_COLD, "Test Frost", nullptr, fixed(7), 0, {NOAFFLICTION, {100, 0, 34}},
       "Test Victim takes 7 points of damage", has(UST_NUMBNESS)},
      {"a shock that stuns", DT_SHOCK, "Test Spark", [](pair) { montab[VICTIM].mr = 1; montab[VICTIM].str = 0; },
       fixed(7), 0, {NOAFFLICTION, {4, 0, 2}, {4, 0, 2}, {4, 0, 2}, {4, 0, 2}}, "Test Victim takes 7 points of damage",
       has(UST_STUNNED)},
      {"waking", DT_SLASH, "Test Blade", [](pair p) { unittab[p.tgt].flags |= UST_ASLEEP; }, fixed(3), 0,
       {NOAFFLICTION}, "Test Victim awakens", [](pair p) { return !(unittab[p.tgt].flags & UST_ASLEEP); }},
      {"a deep sleeper", DT_SLASH, "Test Blade",
       [](pair p) {
         unittab[p.tgt].flags |= UST_ASLEEP;
         giveability(VICTIM, fxid("deepsleeper"), 1);
       },
       fixed(1), 0, {NOAFFLICTION}, "Deep sleeper prevented Test Victim from awakening", has(UST_ASLEEP)},
      {"a deeper sleeper wakes", DT_SLASH, "Test Blade",
       [](pair p) {
         unittab[p.tgt].flags |= UST_ASLEEP;
         giveability(VICTIM, fxid("deepsleeper"), 6);
       },
       fixed(4), 0, {NOAFFLICTION, {6, 0, 2}}, "Test Victim awakens",
       [](pair p) { return !(unittab[p.tgt].flags & UST_ASLEEP); }},
      {"a sleeping berserker wakes calm", DT_SLASH, "Test Blade",
       [](pair p) {
         unittab[p.tgt].flags |= UST_ASLEEP;
         unittab[p.tgt].flags2 |= BONUS_BERSERK;
       },
       fixed(3), 0, {NOAFFLICTION}, "Test Victim awakens and is no longer enraged",
       [](pair p) { return !(unittab[p.tgt].flags2 & BONUS_BERSERK); }},
      {"sleep does not wake", DT_SLEEP, "Test Sleep", [](pair p) { unittab[p.tgt].flags |= UST_ASLEEP; }, fixed(3), 0,
       {}, "Test Victim falls asleep", has(UST_ASLEEP)},
  };
  for (const outcomecase &c : cases) {
    SCOPED_TRACE(c.name);
    // Some setups add resistances or abilities to the victim's template, which would otherwise
    // reach the next rows.
    SetUp();
    arm(c.dt, c.weaponname);
    const pair p = fresh();
    if (c.setup) c.setup(p);
    // Worked out after the setup, so that it rests on the morale the victim has when it is struck.
    const int32_t v = c.value(p);
    scriptdraws(c.draws);
    const randstate s = rndstate();
    // Each of these effects hands back the value it was given, even when the victim is immune or
    // resists.
    EXPECT_EQ(strike(p, v, 1, c.extra), v);
    // Rows with an empty list must not draw at all, and fire or cold that hurts draws twice, once
    // for the wound and once for burning or numbness.
    EXPECT_EQ(drawssince(s), static_cast<int32_t>(c.draws.size()));
    if (!c.line.empty()) {
      EXPECT_TRUE(logged(c.line)) << c.line;
    }
    EXPECT_TRUE(c.check(p));
    TearDown();
  }
}

// The victim is already at the ceiling, 51 of a maximum of 100. Healing 50 more must neither raise
// it nor write a line.
TEST_F(HitOutcome, HealingStopsAtHalfAndOne) {
  arm(DT_HEAL, "Test Balm");
  const pair p = fresh();
  unittab[p.tgt].hp = static_cast<int16_t>(getmaxhp(p.tgt) / 2 + 1);
  strike(p, 50);
  EXPECT_EQ(batloglast, -1);
  EXPECT_EQ(unittab[p.tgt].hp, getmaxhp(p.tgt) / 2 + 1);
}

// The count in battlesummons rises by one for each creature, so a strike with n at 2 adds two
// temporary wolves and brings it to 2.
TEST_F(HitOutcome, SummonsCountAgainstTheirLimit) {
  arm(DT_SUMMON, "Summon Wolf");
  const int32_t wolf = tmpl("Wolf");
  pair p = fresh();
  const int32_t before = unitlast;
  strike(p, 3, 2);
  EXPECT_EQ(unitlast, before + 2);
  EXPECT_EQ(unittab[unitlast].mnr, wolf);
  EXPECT_TRUE(unittab[unitlast].flags & UST_TEMPORARY);
  EXPECT_EQ(battlesummons[wolf], 2);
  EXPECT_TRUE(logged("Test Striker summons 2 Wolf"));

  // At the limit a summons fails half of the time, and then for good.
  battlesummons[wolf] = DEFAULTMAXSUMMONS;
  scriptdraws({{100, 0, 49}});
  strike(p, 3, 2);
  // The value -1 marks the kind as closed for the rest of the battle, which is why the next strike
  // makes no draw and no unit.
  EXPECT_EQ(battlesummons[wolf], -1);
  EXPECT_TRUE(logged("Summon Wolf failed\n"));
  const randstate s = rndstate();
  const int32_t after = unitlast;
  strike(p, 3, 2);
  EXPECT_EQ(drawssince(s), 0);
  EXPECT_EQ(unitlast, after);
  // Put back to the limit by hand, because -1 would stop the strike before it draws. This time 50
  // to 99 lets the summons through, and the count goes one past the limit.
  battlesummons[wolf] = DEFAULTMAXSUMMONS;
  scriptdraws({{100, 50, 99}});
  strike(p, 3, 1);
  EXPECT_EQ(battlesummons[wolf], DEFAULTMAXSUMMONS + 1);
}

// The second argument picks the sea creature in place of the land one, so the same weapon name
// gives two answers and the battle's own sea flag does not matter here. A name that fits no
// monster gives -1.
TEST_F(HitOutcome, TheSeaSendsItsOwnKin) {
  struct seacase {
    const char *weapon, *land, *sea;
  };
  for (const seacase c : {seacase{"Summon Snake", "Snake", "Water Snake"}, seacase{"Summon Wolf", "Wolf", "Sea Dog"},
                          seacase{"Summon Scorpion", "Scorpion", "Lobster"}}) {
    SCOPED_TRACE(c.weapon);
    EXPECT_EQ(summonedmonster(c.weapon, 0), tmpl(c.land));
    EXPECT_EQ(summonedmonster(c.weapon, 1), tmpl(c.sea));
  }
  EXPECT_EQ(summonedmonster("Summon No Such Beast", 0), -1);
}

// A good prefix with an unknown monster is only logged, and the fight goes on without a new unit.
// A missing prefix, by contrast, ends the program.
TEST_F(HitOutcome, AnUnknownSummonIsSkipped) {
  arm(DT_SUMMON, "Summon No Such Beast");
  const pair p = fresh();
  const int32_t before = unitlast;
  strike(p, 3, 2);
  EXPECT_EQ(unitlast, before);
  EXPECT_TRUE(logged("Bad summon: Summon No Such Beast\n"));
}

// The striker has 5 phantasms stored and releases 2, which leaves 3. The ability value of 2 picks
// the kind: the new unit's template must have the same value for being a phantasm.
TEST_F(HitOutcome, ReleasedPhantasms) {
  arm(DT_RELEASE, "Release Phantasms");
  const pair p = fresh();
  giveability(STRIKER, fxid("releasephant"), 2);
  setextraability(p.att, FX_STOREDPHANTASMS, 5);
  const int32_t before = unitlast;
  strike(p, 3, 2);
  EXPECT_EQ(unitlast, before + 2);
  EXPECT_EQ(monability(unittab[unitlast].mnr, fxid("phantasm")), 2);
  EXPECT_EQ(getextraability(p.att, FX_STOREDPHANTASMS), 3);
  EXPECT_TRUE(logged("Test Striker releases 2 phantasm"));
}

// The name is the bare monster, so there is no prefix to cut off. Each strike dies in a child
// process, so the same pair can be used for all three types.
TEST_F(HitOutcome, AMissingPrefixIsFatal) {
  const pair p = fresh();
  for (const auto &[dt, text] : {std::pair{DT_SUMMON, "bad summon"}, std::pair{DT_RELEASE, "bad release"},
                                 std::pair{DT_POLYMORPH, "bad polymorph"}}) {
    SCOPED_TRACE(text);
    arm(dt, "Wolf");
    EXPECT_DEATH(strike(p, 3), text);
  }
}

// A strike of 9 finds only 4 hit points to take. The striker heals those 4, from 5 to 9, and the 5
// left over are reported as overflow; counting the full 9 would heal too much.
TEST_F(HitOutcome, DrainHealsWhatTheBlowTook) {
  arm(DT_SLASH, "Test Leech", wspecbit("drain"));
  const pair p = fresh();
  unittab[p.att].hp = 5;
  unittab[p.tgt].hp = 4;
  int32_t overflow = 0;
  scriptdraws({NOAFFLICTION});
  strike(p, 9, 1, 0, &overflow);
  EXPECT_EQ(overflow, 5);
  EXPECT_EQ(unittab[p.att].hp, 9);
  EXPECT_TRUE(logged("Test Striker heals 4 hit points"));
  EXPECT_EQ(unittab[p.att].kills, 1);
}

// The victim has 2 hit points and takes 30, so it surely dies, and the weapon's special bit then
// decides whether it rises for the striker's player in a new form. Where the body does not suit,
// it stays dead under its old template.
TEST_F(HitOutcome, TheDeadRiseChanged) {
  struct risecase {
    const char *name;
    const char *wspec;
    std::function<void()> setup;
    const char *becomes;  // null: stays as it is
  };
  const std::vector<risecase> cases = {
      {"reanimated", "reanimate", nullptr, "Soulless"},
      {"a ghoul", "ghoulify", nullptr, "Ghoul"},
      {"a little ghoul", "ghoulify", [] { montab[VICTIM].spec |= SPEC_SMALLHUMANOID; }, "Little Ghoul"},
      {"no ghoul of the tiny", "ghoulify", [] { montab[VICTIM].spec |= SPEC_TINY; }, nullptr},
      {"dispossessed", "dispossess", nullptr, "Dispossessed Spirit"},
      {"no spirit of the mindless", "dispossess", [] { montab[VICTIM].mor = 99; }, nullptr},
      {"replicated", "replicate", nullptr, "Test Striker"},
      {"mutated", "mutate", nullptr, "Test Victim"},
      {"no mutation of the ethereal", "mutate", [] { montab[VICTIM].spec |= SPEC_ETHEREAL; }, nullptr},
  };
  for (const risecase &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    uint64_t bits = 0;
    // Finds the bits by the name of the special property. An unknown name would leave them at 0
    // and the victim would stay dead.
    for (const namedbits &n : wspecnames)
      if (strcmp(n.name, c.wspec) == 0) bits = n.bits;
    arm(DT_SLASH, "Test Blade", bits);
    if (c.setup) c.setup();
    const pair p = fresh();
    unittab[p.tgt].hp = 2;
    scriptdraws({NOAFFLICTION});
    strike(p, 30);
    if (c.becomes) {
      EXPECT_STREQ(montab[unittab[p.tgt].mnr].name, c.becomes);
      // For the mutated victim the name stays the same, so the change of owner and the hit points
      // are what prove that it rose.
      EXPECT_EQ(unittab[p.tgt].owner, 0);
      EXPECT_GE(unittab[p.tgt].hp, 1);
    } else {
      EXPECT_EQ(unittab[p.tgt].mnr, VICTIM);
      EXPECT_LT(unittab[p.tgt].hp, 1);
    }
    TearDown();
  }
}

// The target is a terrain piece, not a unit of the pair, so the record is built by hand with the
// tree's own square.
TEST_F(HitOutcome, ATreeComesAlive) {
  arm(DT_ANIMATE, "Test Awakening");
  const pair p = fresh();
  const int32_t tree = piece(tmpl("Tree"), 20, 8);
  int32_t col, row;
  findbatsquare(tree, col, row);
  const hitresult h{p.att, tree, WPN, 1, 3, 1, col, row, STRIKER, 0, false, 0};
  hitoutcome(h, nullptr);
  EXPECT_STREQ(montab[unittab[tree].mnr].name, "Animated Tree");
  EXPECT_EQ(unittab[tree].owner, 0);
  EXPECT_TRUE(unittab[tree].flags & UST_TEMPORARY);
  // The tree moves from one layer of the square to the other: the terrain entry is emptied and the
  // search for units finds it from now on. Left in both, it would stand there twice.
  EXPECT_EQ(batcell(20, 8)->terr, -1);
  EXPECT_TRUE(findbatunit(tree, col, row));
}

}  // namespace
