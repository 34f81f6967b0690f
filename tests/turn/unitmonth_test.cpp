// The monthly effects on a slot's units: healing and harm by where a unit
// stands, afflictions, insanity, the primal chance, training, the draws of
// the pass and the closing follower check.
#include "turn/unitmonth.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/spelltab.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t BODY = 1900, SPAWN = 1901, OTHER = 1902;
constexpr int32_t P = 0;
constexpr int32_t W = 20, H = 10;  // every plane of the fixture world

// Column of a square in a plane of the fixture world.
int32_t colof(int32_t plane, int32_t x) { return planes[plane].x0 + x; }

class UnitMonth : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    makeallplanes(W, H);
    monlast = OTHER;
    plaintemplate(BODY, "Test Body");
    plaintemplate(SPAWN, "Test Spawn");
    plaintemplate(OTHER, "Test Other");
    // With 25 hit points the shares do not come out even, which shows the rounding: a tenth is 2.5
    // and heals 3, a half is 12.5 and heals 13.
    montab[BODY].hp = 25;
    for (int32_t p = 0; p < MAXPLAYERS; p++) controller[p] = CTRL_NONE;
    controller[P] = CTRL_HUMAN;
    deletemsgs(-1);
  }
  void TearDown() override {
    deletemsgs(-1);
    unitworld::TearDown();
  }
  // A unit of the body template with 10 of its 25 hit points in a plane.
  int32_t wounded(int32_t plane, int32_t x = 5, int32_t y = 5) {
    const int32_t u = putunit(colof(plane, x), y, P, BODY);
    unittab[u].hp = 10;
    return u;
  }
};

// Gives the first spell with bit 16 in its spec, or -1. The table may end before MAXSPELLS, at an
// entry whose path is SPELLEND, so both limits are tested before the spec is read.
int32_t healspell() {
  for (int32_t s = 0; s < MAXSPELLS && spelltab[s].path != SPELLEND; s++)
    if (spelltab[s].spec & 16) return s;
  return -1;
}

TEST_F(UnitMonth, HealingAndHarmFollowWhereAndWhatTheUnitIs) {
  // The setup runs after the wounded unit is placed, so it can change the template, the unit or
  // the square under it. hp is what must be left after one pass that starts at 10.
  struct healcase {
    const char *what;
    int32_t plane;
    std::function<void(int32_t u)> setup;
    int32_t hp;
  };
  const int16_t desert = TERR_DESERT, forest = TERR_FOREST;
  // The numbers add healing and harm of the same pass. Melting 2 off snow gives 10 + 3 - 2 = 11,
  // and doubled in the desert 10 + 3 - 4 = 9. A loner with value 4 also ends at 10 + 3 - 4 = 9.
  const healcase cases[] = {
      {"ordinary template heals a tenth", PLANE_VELTMARK, [](int32_t) {}, 13},
      {"fast healer heals half", PLANE_VELTMARK, [](int32_t) { montab[BODY].spec = SPEC_FASTHEAL; }, 23},
      {"army with a healing spell heals half", PLANE_VELTMARK,
       [](int32_t u) {
         const int32_t s = healspell();
         // Inside a lambda this check leaves the lambda only. The pass still runs, and the case
         // then also fails on its hit points.
         ASSERT_GE(s, 0);
         unittab[u].spells[0] = static_cast<int16_t>(s);
         unittab[u].spells[1] = -1;
         // The weapon carries the path of the spell that was found, so the unit's magic fits the
         // spell whatever entry the table gives first.
         montab[BODY].weapons[0] = {3, spelltab[s].path, 3};
       },
       23},
      {"regeneration heals fully", PLANE_VELTMARK, [](int32_t) { montab[BODY].spec = SPEC_REGENERATION; }, 25},
      {"regeneration heals fully in Hades", PLANE_HADES, [](int32_t) { montab[BODY].spec = SPEC_REGENERATION; }, 25},
      {"Hades does not drain the resistant", PLANE_HADES, [](int32_t) { setmonability(BODY, fxid("hadesres"), 1); },
       10},
      {"Hades does not drain the undead, who heal", PLANE_HADES, [](int32_t) { montab[BODY].spec = SPEC_UNDEAD; }, 13},
      {"never-healing body", PLANE_VELTMARK, [](int32_t) { montab[BODY].spec = SPEC_NOHEAL; }, 10},
      {"never-healing body with falselife", PLANE_VELTMARK,
       [](int32_t) {
         montab[BODY].spec = SPEC_NOHEAL;
         setmonability(BODY, fxid("falselife"), 1);
       },
       13},
      {"never-healing body on its healing terrain", PLANE_VELTMARK,
       [forest](int32_t u) {
         montab[BODY].spec = SPEC_NOHEAL;
         setmonability(BODY, fxid("healonterr"), forest);
         paint(unittab[u].x, unittab[u].y, 1, 1, forest);
       },
       13},
      {"diseased undead neither suffers nor heals", PLANE_VELTMARK,
       [](int32_t u) {
         montab[BODY].spec = SPEC_UNDEAD;
         unittab[u].flags |= UST_DISEASED;
       },
       10},
      {"diseased undead fast healer heals a quarter", PLANE_VELTMARK,
       [](int32_t u) {
         // A healthy fast healer gets half of 25, which is 13. Disease halves that to 6.5, rounded
         // up to 7, so the unit ends at 17.
         montab[BODY].spec = SPEC_UNDEAD | SPEC_FASTHEAL;
         unittab[u].flags |= UST_DISEASED;
       },
       17},
      {"melting off snow", PLANE_VELTMARK, [](int32_t) { setmonability(BODY, fxid("melt"), 2); }, 11},
      {"melting doubled in the desert", PLANE_VELTMARK,
       [desert](int32_t u) {
         setmonability(BODY, fxid("melt"), 2);
         paint(unittab[u].x, unittab[u].y, 1, 1, desert);
       },
       9},
      {"melting stopped by a cold aura", PLANE_VELTMARK,
       [](int32_t) {
         setmonability(BODY, fxid("melt"), 2);
         setmonability(BODY, fxid("coldaura"), 1);
       },
       13},
      {"melting stopped by snow", PLANE_VELTMARK,
       [](int32_t u) {
         setmonability(BODY, fxid("melt"), 2);
         squares[unittab[u].x][unittab[u].y].ground = GR_SNOW;
       },
       13},
      {"damaging terrain", PLANE_VELTMARK,
       [forest](int32_t u) {
         setmonability(BODY, fxid("dmgonterr"), forest);
         setmonability(BODY, 1260, 2);
         paint(unittab[u].x, unittab[u].y, 1, 1, forest);
       },
       10},
      {"a loner among its kind", PLANE_VELTMARK,
       [](int32_t u) {
         setmonability(BODY, fxid("alone"), 4);
         // A second unit of the same template on the same square is what harms the loner.
         putunit(unittab[u].x, unittab[u].y, P, BODY);
       },
       9},
  };
  for (const healcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const int32_t u = wounded(c.plane);
    c.setup(u);
    mue(P);
    EXPECT_EQ(unittab[u].hp, c.hp);
    TearDown();
  }
}

TEST_F(UnitMonth, AFesteringWoundHalvesTheHealing) {
  const int32_t u = wounded(PLANE_VELTMARK);
  unittab[u].flags |= UST_FESTERING;
  mue(P);
  // A tenth of 25 is 3; halved with a coin for the remainder.
  EXPECT_GE(unittab[u].hp, 11);
  // No seed is set, so both outcomes of the coin are accepted: half of 3 is 1, or 2 with the
  // remainder.
  EXPECT_LE(unittab[u].hp, 12);
}

// Disease wounds a berserker without enraging it: the unit keeps the wound,
// never gaining a rage's extra hit points.
TEST_F(UnitMonth, DiseaseNeverEnragesABerserker) {
  // Remembers whether the disease struck at all. Without it the test would also pass if none of
  // the 16 seeds led to a wound, and the berserker's case would go untested.
  bool struck = false;
  for (uint32_t seed = 1; seed <= 16; seed++) {
    SCOPED_TRACE(seed);
    SetUp();
    montab[BODY].spec = SPEC_BERSERKER;
    const int32_t u = wounded(PLANE_VELTMARK);
    unittab[u].flags |= UST_DISEASED;
    seedrnd(seed);
    mue(P);
    // A diseased unit does not heal: it keeps 10, or 9 when struck.
    EXPECT_TRUE(unittab[u].hp == 10 || unittab[u].hp == 9) << unittab[u].hp;
    struck = struck || unittab[u].hp == 9;
    TearDown();
  }
  EXPECT_TRUE(struck);
}

TEST_F(UnitMonth, InsanityFollowsTheCommandersChance) {
  for (int16_t insanity : {0, 100}) {
    SCOPED_TRACE(insanity);
    SetUp();
    const int32_t c = putcom(colof(0, 5), 5, P, BODY);
    comtab[c].insanity = insanity;
    for (int32_t month = 0; month < 5; month++) {
      // The pass also tests the commander's sanity, which may change the value, so it is set again
      // before each month. At 0 and 100 the flag is certain and needs no seed.
      comtab[c].insanity = insanity;
      mue(P);
      EXPECT_EQ((unittab[comtab[c].unr].flags & UST_INSANE) != 0, insanity == 100);
    }
    TearDown();
  }
}

TEST_F(UnitMonth, ThePrimalChanceIsDrawnOnlyInThePrimalPlaneOrBesideAnOpenGate) {
  montab[BODY].spec = SPEC_ANIMAL;
  montab[BODY].mr = 0;
  struct primalcase {
    const char *what;
    int32_t plane;
    bool gate;
    int32_t extradraws;
  };
  const primalcase cases[] = {
      {"main world without a gate", PLANE_VELTMARK, false, 0},
      {"main world with a gate", PLANE_VELTMARK, true, 1},
      {"Primal Plane", PLANE_PRIMAL, false, 1},
      {"Sky", PLANE_SKY, true, 0},
  };
  // The first case sets the base for the others: its draw count is kept, and the rest must differ
  // from it by extradraws. It therefore has to stay a case without extra draws.
  int32_t plain = -1;
  for (const primalcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    montab[BODY].spec = SPEC_ANIMAL;
    montab[BODY].mr = 0;
    const int32_t u = putunit(colof(c.plane, 5), 5, P, BODY);
    // The gate lies in the main world in both cases that have one. A unit there draws once more,
    // while one in the Sky is not touched by it.
    if (c.gate) squares[colof(0, 2)][2].portal = 21;
    const randstate s = rndstate();
    mue(P);
    const int32_t draws = drawssince(s);
    if (plain < 0) plain = draws;
    EXPECT_EQ(draws, plain + c.extradraws);
    (void)u;
    TearDown();
  }
  // In the Primal Plane a quarter of the months make the unit primal.
  SetUp();
  montab[BODY].spec = SPEC_ANIMAL;
  montab[BODY].mr = 0;
  const int32_t u = putunit(colof(PLANE_PRIMAL, 5), 5, P, BODY);
  // At a quarter a month, 60 months without success are practically impossible, so the limit only
  // keeps a broken chance from looping for ever.
  for (int32_t month = 0; month < 60 && !(unittab[u].flags2 & BONUS_PRIMAL); month++) mue(P);
  EXPECT_TRUE(unittab[u].flags2 & BONUS_PRIMAL);
  // Half of 25 is 12.5 and is rounded down here: 25 + 12 = 37.
  EXPECT_EQ(unittab[u].hp, 37);  // a half more of the 25 hit points
}

// Draw counts are fixed because the game's random numbers form one stream: one draw more or less
// in the pass shifts the results of everything after it under the same seed.
TEST_F(UnitMonth, APlainUnitDrawsFourTimesAndACommanderTwiceMore) {
  struct drawcase {
    const char *what;
    std::function<void()> setup;
    int32_t draws;
  };
  // The base is 2 + 1 + 1 = 4 draws. A commander adds two for 6, a mother who spawns only away
  // from home saves one for 3, and the last three cases each add one for 5.
  const drawcase cases[] = {
      {"plain unit: two mother-spawn tests, corpse eating and ruin making",
       [] { putunit(colof(0, 5), 5, P, BODY); }, 4},
      {"commander: its insanity and its sanity", [] { putcom(colof(0, 5), 5, P, BODY); }, 6},
      {"mother spawns only away from home: one failing test",
       [] {
         setmonability(BODY, 33, 1);
         putunit(colof(0, 5), 5, P, BODY);
       },
       3},
      {"temporary insanity",
       [] {
         const int32_t u = putunit(colof(0, 5), 5, P, BODY);
         unittab[u].flags |= UST_TEMPINSANITY;
       },
       5},
      {"homeplane at home",
       [] {
         setmonability(BODY, fxid("homeplane"), 2);
         putunit(colof(0, 5), 5, P, BODY);
       },
       5},
      {"graveyard robber on a graveyard",
       [] {
         setmonability(BODY, 1280, 1);
         paint(colof(0, 5), 5, 1, 1, 16);
         putunit(colof(0, 5), 5, P, BODY);
       },
       5},
  };
  for (const drawcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.setup();
    // Saved after the setup, so that draws made while placing units are not counted.
    const randstate s = rndstate();
    mue(P);
    EXPECT_EQ(drawssince(s), c.draws);
    TearDown();
  }
}

TEST_F(UnitMonth, AUnitPlacedDuringThePassWithAHigherNumberIsHandledInIt) {
  // Followers are placed by name, so the spawn has a name of the table.
  snprintf(montab[SPAWN].name, MONNAME_SIZE, "Halberdier");
  setmonability(BODY, fxid("spawnmon"), 100);
  const int32_t u = putunit(colof(0, 5), 5, P, BODY);
  mue(P);
  // The spawn took the number right after its maker, ahead of the running pass. Its experience of
  // 1 is the point every handled unit gains, so the pass must have read its upper limit anew after
  // the spawn.
  ASSERT_EQ(unitlast, u + 1);
  EXPECT_STREQ(montab[unittab[u + 1].mnr].name, "Halberdier");
  EXPECT_EQ(unittab[u + 1].xp, 1);
}

// The pupil gains 1 for the month and 5 from the trainer, 6 in all, while the trainer does not
// train himself. The unit with morale 99 gains nothing, and the stranger is not in the slot the
// pass is run for.
TEST_F(UnitMonth, ExperienceAndArmyTraining) {
  setmonability(BODY, 29, 5);
  const int32_t trainer = putunit(colof(0, 5), 5, P, BODY);
  const int32_t pupil = putunit(colof(0, 5), 5, P, OTHER);
  const int32_t mindless = putunit(colof(0, 5), 5, P, SPAWN);
  const int32_t stranger = putunit(colof(0, 5), 5, P + 1, OTHER);
  montab[SPAWN].mor = 99;
  mue(P);
  EXPECT_EQ(unittab[trainer].xp, 1);
  EXPECT_EQ(unittab[pupil].xp, 6);
  EXPECT_EQ(unittab[mindless].xp, 0);
  EXPECT_EQ(unittab[stranger].xp, 0);
}

// All three followers belong to P, whose pass is run. The dead commander is P's own as well, so
// only his death can release the orphan, and only the foreign owner the turncoat.
TEST_F(UnitMonth, FollowersOfAForeignOrDeadCommanderAreReleased) {
  const int32_t mine = putcom(colof(0, 5), 5, P, BODY);
  const int32_t theirs = putcom(colof(0, 6), 6, P + 1, BODY);
  const int32_t dead = putcom(colof(0, 7), 7, P, BODY);
  const int32_t loyal = putunit(colof(0, 5), 5, P, OTHER, mine);
  const int32_t turncoat = putunit(colof(0, 6), 6, P, OTHER, theirs);
  const int32_t orphan = putunit(colof(0, 7), 7, P, OTHER, dead);
  // He dies after the orphan has been attached to him; a commander's death alone does not clear
  // the links of his followers.
  unittab[comtab[dead].unr].hp = 0;
  mue(P);
  EXPECT_EQ(unittab[loyal].fol, mine);
  EXPECT_EQ(unittab[turncoat].fol, FOL_NONE);
  EXPECT_EQ(unittab[orphan].fol, FOL_NONE);
}

TEST_F(UnitMonth, ThePassAnswersAsTheUnitRulesForEveryKindOfUnit) {
  // Templates with what regeneration, the maximum and the attributes depend
  // on; units of one template in different states, asked in turn, so that
  // an answer kept for one state would show up in another.
  constexpr int32_t HPBONUS = 20;
  setmonability(BODY, fxid("varregen"), 2);
  setmonability(BODY, HPBONUS, 4);
  setmonability(BODY, fxid("melt"), 1);
  montab[SPAWN].spec = SPEC_REGENERATION;
  montab[OTHER].spec = SPEC_NOHEAL;
  setmonability(OTHER, fxid("hadesres"), 1);
  const int32_t regenring = makeitem(1, {{fxid("varregen"), 3}}, 0, 0, BONUS_REGENERATES);
  const int32_t holy = makeitem(2, {{HPBONUS, 2}}, SPEC_HOLY);
  const int32_t blessed = P + 1;
  bless(blessed, HPBONUS, 5);
  bless(blessed, fxid("varregen"), 1);
  // One row is a unit and its state. An item of -1 and an extra ability with id 0 mean none, and
  // the loop that places the units skips both.
  struct unitcase {
    const char *what;
    int32_t mnr, owner;
    uint64_t flags, flags2;
    int16_t xp;
    int32_t item;
    fxpair extra;
  };
  const unitcase cases[] = {
      {"plain", BODY, P, 0, 0, 0, -1, {0, 0}},
      {"plain with a chest wound", BODY, P, UST_CHESTWOUND, 0, 0, -1, {0, 0}},
      {"plain and never healing", BODY, P, UST_NEVERHEAL | UST_DISEASED, 0, 0, -1, {0, 0}},
      {"plain and primal", BODY, P, 0, BONUS_PRIMAL, 0, -1, {0, 0}},
      {"plain champion", BODY, P, 0, BONUS_CHAMPION, 0, -1, {0, 0}},
      {"plain with experience", BODY, P, 0, 0, XPSTEP1, -1, {0, 0}},
      {"plain with more experience", BODY, P, 0, 0, XPSTEP3, -1, {0, 0}},
      {"plain again", BODY, P, 0, 0, 0, -1, {0, 0}},
      {"with a regenerating item", BODY, P, 0, 0, 0, regenring, {0, 0}},
      {"with a holy item", BODY, blessed, 0, 0, 0, holy, {0, 0}},
      {"with an extra ability", BODY, P, 0, 0, 0, -1, {HPBONUS, 3}},
      {"of a blessed owner", BODY, blessed, 0, BONUS_BLESSABLE, 0, -1, {0, 0}},
      {"of a blessed owner, not blessable", BODY, blessed, 0, 0, 0, -1, {0, 0}},
      {"regenerating template", SPAWN, P, 0, 0, 0, -1, {0, 0}},
      {"regenerating template, regenerating state", SPAWN, P, 0, BONUS_REGENERATES, 0, -1, {0, 0}},
      {"never-healing template", OTHER, P, 0, 0, 0, -1, {0, 0}},
      {"never-healing template with falselife", OTHER, P, 0, 0, 0, -1, {fxid("falselife"), 1}},
      {"never-healing template, regenerating state", OTHER, P, 0, BONUS_REGENERATES, 0, -1, {0, 0}},
  };
  // Runs parallel to the cases: units[k] was built from cases[k]. All units are placed before the
  // first question, so nothing but the questions happens between two answers.
  int32_t units[std::size(cases)];
  for (size_t k = 0; k < std::size(cases); k++) {
    const unitcase &c = cases[k];
    const int32_t u = putunit(colof(0, 5), 5, c.owner, c.mnr);
    unit &un = unittab[u];
    un.flags = c.flags;
    un.flags2 = c.flags2;
    un.xp = c.xp;
    for (int16_t &item : un.items) item = -1;
    if (c.item >= 0) un.items[0] = static_cast<int16_t>(c.item);
    if (c.extra.id != 0) setextraability(u, c.extra.id, c.extra.value);
    units[k] = u;
  }
  // A pass of a slot without units starts the records afresh.
  mue(P + 2);
  // The list also holds ids that no template, item or blessing here was given, so that a missing
  // ability is compared as well.
  const int32_t ids[] = {HPBONUS, fxid("varregen"), fxid("melt"), fxid("hadesres"), fxid("falselife"), 0, 1999};
  // The first round may work an answer out, and the second finds the records that the other units'
  // questions have left behind. Both must agree with the plain unit rules.
  for (int32_t round = 0; round < 2; round++)
    for (size_t k = 0; k < std::size(cases); k++) {
      SCOPED_TRACE(cases[k].what);
      const int32_t u = units[k];
      EXPECT_EQ(monthmaxhp(u), getmaxhp(u));
      EXPECT_EQ(monthregeneration(u), getregeneration(u));
      for (int32_t id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(monthability(u, id, FXSUM), unitability(u, id, FXSUM, nullptr, 0, nullptr));
        EXPECT_EQ(monthability(u, id, FXBEST), unitability(u, id, FXBEST, nullptr, 0, nullptr));
      }
    }
}

TEST_F(UnitMonth, ThePassAnswersAsTheUnitRulesUnderEveryOwnersBlessings) {
  // Owners with no blessings, with only the one every player starts with,
  // and with blessings that reach the abilities, the bonus states or the
  // attributes; units of a plain, a holy and a darkly blessed template in
  // states the blessings reach or not, asked in an order that moves between
  // owners, so that an answer kept for one owner would show up for another.
  constexpr int32_t HPBONUS = 20;
  const int32_t varregen = fxid("varregen"), melt = fxid("melt");
  setmonability(BODY, melt, 1);
  setmonability(BODY, HPBONUS, 4);
  montab[SPAWN].spec = SPEC_HOLY;
  setmonability(OTHER, FX_DARKBLESS, 1);
  setmonability(OTHER, varregen, 1);
  // One owner for each reach of the blessings: none at all, the starting one alone, hit points and
  // healing, and the resistances and senses. Their slots are 0 to 3, which keeps P + 5 below free
  // of units.
  constexpr int32_t NONE = P, MORALE = P + 1, LIFE = P + 2, SKIN = P + 3;
  bless(MORALE, FX_MORALE, 1);
  bless(LIFE, FX_MORALE, 1);
  bless(LIFE, HPBONUS, 5);
  bless(LIFE, varregen, 1);
  bless(LIFE, FX_WINDGUIDEBLESS, 1);
  bless(SKIN, FX_MORALE, 1);
  bless(SKIN, FX_PIERCERESBLESS, 1);
  bless(SKIN, FX_SLASHRESBLESS, 1);
  bless(SKIN, FX_ACUTESENSESBLESS, 1);
  bless(SKIN, melt, 2);
  const int32_t owners[] = {NONE, MORALE, LIFE, SKIN};
  const int32_t mnrs[] = {BODY, SPAWN, OTHER};
  const uint64_t states[] = {0, BONUS_BLESSABLE, BONUS_BLESSABLE | BONUS_PRIMAL};
  std::vector<int32_t> units;
  // Three states, three templates and four owners make 36 units. The owner changes fastest, so
  // going through the list in order moves to another owner at every step.
  for (uint64_t flags2 : states)
    for (int32_t mnr : mnrs)
      for (int32_t owner : owners) {
        const int32_t u = putunit(colof(0, 5), 5, owner, mnr);
        unittab[u].flags2 = flags2;
        // Even places in the list get no experience. With four owners in the inner loop, that
        // gives NONE and LIFE units 0 and MORALE and SKIN units XPSTEP2; another number of owners
        // would change this pattern.
        unittab[u].xp = static_cast<int16_t>(units.size() % 2 == 0 ? 0 : XPSTEP2);
        for (int16_t &item : unittab[u].items) item = -1;
        units.push_back(u);
      }
  mue(P + 5);
  const int32_t ids[] = {HPBONUS, varregen, melt, FX_MORALE, FX_WINDGUIDEBLESS, fxid("falselife"), 1999};
  // Asks the pass and the plain rules the same questions about one unit. It changes nothing
  // itself, so it can be called again at any point between changes of the blessings.
  auto ask = [&](int32_t u) {
    SCOPED_TRACE(testing::Message() << "owner " << unittab[u].owner << " template " << unittab[u].mnr << " flags2 "
                                    << unittab[u].flags2);
    EXPECT_EQ(monthmaxhp(u), getmaxhp(u));
    EXPECT_EQ(monthregeneration(u), getregeneration(u));
    for (int32_t id : ids) {
      SCOPED_TRACE(id);
      EXPECT_EQ(monthability(u, id, FXSUM), unitability(u, id, FXSUM, nullptr, 0, nullptr));
      EXPECT_EQ(monthability(u, id, FXBEST), unitability(u, id, FXBEST, nullptr, 0, nullptr));
    }
  };
  // First in turn across the owners, then each owner's units together with
  // the owner's blessings changing after its first unit: one grows, one is
  // gained, and the owner without any gains its first.
  for (const int32_t u : units) ask(u);
  for (int32_t round = 1; round < 3; round++) {
    SCOPED_TRACE(round);
    for (int32_t owner : owners) {
      bool first = true;
      for (const int32_t u : units) {
        if (unittab[u].owner != owner) continue;
        ask(u);
        // The change comes right after the owner's first unit was asked, when an answer for the
        // old blessings may be on record. The owner's other eight units then show whether it was
        // dropped. This line raises the second blessing, hit points, from 5 to 9 directly in the
        // table, without a call to bless.
        if (first && round == 1 && owner == LIFE) playertab[LIFE].blessfx[1][1] = 9;
        if (first && round == 1 && owner == MORALE) bless(MORALE, HPBONUS, 3);
        // Waits for the second round, so that the first one still asks this owner's units without
        // any blessing.
        if (first && round == 2 && owner == NONE) bless(NONE, varregen, 4);
        first = false;
      }
    }
  }
}

TEST_F(UnitMonth, AUnitTakesTheShapeOfWhereItStands) {
  // A shape ability moves the template by its value: BODY + 1 is SPAWN.
  struct shapecase {
    const char *what;
    int32_t plane;
    int32_t id;
    bool item;
    int32_t mnr;
    int32_t start = BODY;   // the unit's template before the pass
    bool blessing = false;  // the owner's blessing lends the ability to the blessable unit
  };
  // A land shape of 1 leads from BODY to SPAWN, and a second shape of 1 leads back down: 1901 - 1
  // = 1900. That is why those rows start as SPAWN.
  const shapecase cases[] = {
      {"no shape ability", PLANE_VELTMARK, 0, false, BODY},
      {"a land shape on land", PLANE_VELTMARK, fxid("landshape"), false, SPAWN},
      {"a land shape on land, with an item", PLANE_VELTMARK, fxid("landshape"), true, SPAWN},
      {"a water shape on land", PLANE_VELTMARK, fxid("watershape"), false, BODY},
      {"the shape of its plane", PLANE_HADES, FX_PLANESHAPE0 + PLANE_HADES, false, SPAWN},
      {"the shape of another plane", PLANE_VELTMARK, FX_PLANESHAPE0 + PLANE_HADES, false, BODY},
      {"a second shape of the template", PLANE_VELTMARK, fxid("secondshape"), false, BODY, SPAWN},
      {"a second shape lent by the owner's blessing", PLANE_VELTMARK, fxid("secondshape"), false, BODY, SPAWN,
       true},
      {"a land shape blessing on land", PLANE_VELTMARK, fxid("landshape"), false, BODY, BODY, true},
  };
  for (const shapecase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The ability comes either from the owner or from the template, not both, so a blessing row
    // fails if the blessing is overlooked. Id 0 stands for no ability.
    if (c.id != 0 && c.blessing) bless(P, c.id, 1);
    if (c.id != 0 && !c.blessing) setmonability(c.start, c.id, 1);
    const int32_t u = putunit(colof(c.plane, 5), 5, P, c.start);
    // The owner's blessings reach only a blessable unit.
    if (c.blessing) unittab[u].flags2 |= BONUS_BLESSABLE;
    for (int16_t &item : unittab[u].items) item = -1;
    // The item has no abilities. It only makes the unit a carrier, which must not change the shape
    // it takes.
    if (c.item) unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {}));
    mue(P);
    EXPECT_EQ(unittab[u].mnr, c.mnr);
    TearDown();
  }
}

// A slot below 0 has to be turned away before the first draw and before any healing: an ordinary
// pass would take the unit from 10 to 13.
TEST_F(UnitMonth, ANegativeSlotDoesNothing) {
  const int32_t u = wounded(PLANE_VELTMARK);
  const randstate s = rndstate();
  mue(-1);
  EXPECT_EQ(drawssince(s), 0);
  EXPECT_EQ(unittab[u].hp, 10);
}

}  // namespace
