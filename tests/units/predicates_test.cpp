// Unit predicates, blindness, magic paths, looks and random templates.
#include "units/predicates.h"

#include <gtest/gtest.h>

#include "classes/players.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "worldgen/planes.h"

using Predicates = unitworld;
using PredicatesDeath = unitworld;

namespace {

constexpr int32_t BODY = 1900;  // rows the compiled-in table leaves free
// Counted on top of two eyes: 2 makes four eyes, -1 leaves one and -2 leaves none.
constexpr int32_t EXTRAEYES = 66;
constexpr int32_t NOEYES = 435;

// A unit of a fresh plain template for player 0 on (2, 2).
int32_t plainunit(int32_t m = BODY, const char *name = "Test Body") {
  plaintemplate(m, name);
  // Raised but not lowered, so rows already in use stay inside the table.
  if (monlast < m) monlast = m;  // its abilities can be set
  return putunit(2, 2, 0, m);
}

}  // namespace

TEST_F(Predicates, MovementAndMindTests) {
  // The last four columns are the expected results of isml, iss, isim and isst. Morale 99 alone
  // makes a unit mindless, while iss also answers 1 for loners and for bit 62.
  const struct {
    const char *what;
    int16_t mor;
    uint64_t move;
    int32_t ml, s, im, st;
  } cases[] = {
      {"plain", 10, 0, 0, 0, 0, 0},
      {"mindless", 99, 0, 1, 0, 0, 0},
      {"stupid", 10, MV_STUPID, 0, 1, 0, 0},
      {"loner", 10, MV_LONER, 0, 1, 0, 0},
      {"bit 62", 10, bit(62), 0, 1, 0, 0},
      {"semistupid is not stupid", 10, MV_SEMISTUPID, 0, 0, 0, 0},
      {"immobile", 10, MV_IMMOBILE, 0, 0, 1, 0},
      {"stationary", 10, MV_STATIONARY, 0, 0, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = plainunit();
    montab[BODY].mor = c.mor;
    montab[BODY].move = c.move;
    EXPECT_EQ(isml(u), c.ml);
    EXPECT_EQ(iss(u), c.s);
    EXPECT_EQ(isim(u), c.im);
    EXPECT_EQ(isst(u), c.st);
  }
  // A unit number of -1 is answered with 0, unlike a unit whose template is missing, which ends
  // the program.
  EXPECT_EQ(isml(-1), 0);
  EXPECT_EQ(iss(-1), 0);
}

TEST_F(PredicatesDeath, UnitsWithoutTemplateEndTheProgram) {
  const int32_t u = plainunit();
  // The unit stays in place and loses only its template number. The four predicates abort with
  // their own name in the message, but hasrangedorspell answers 0.
  unittab[u].mnr = -1;
  EXPECT_DEATH(isml(u), "isml");
  EXPECT_DEATH(iss(u), "iss");
  EXPECT_DEATH(isim(u), "isim");
  EXPECT_DEATH(isst(u), "isst");
  EXPECT_EQ(hasrangedorspell(u), 0);
}

TEST_F(Predicates, RangedOrSpellAttacks) {
  // Each attack starts with its kind, then its weapon. Kind decides the result here; a negative
  // weapon closes the list, so in the last case the bow behind it is not reached.
  const struct {
    const char *what;
    std::initializer_list<monattack> attacks;
    int32_t result;
  } cases[] = {
      {"none", {}, 0},
      {"melee", {{1, 3, 1}}, 0},
      {"melee then bow", {{1, 3, 1}, {2, 5, 1}}, 1},
      {"spell", {{3, 1, 2}}, 1},
      {"ranged bonus", {{5, 0, 1}}, 1},
      {"spell bonus", {{6, 2, 1}}, 1},
      {"single spell", {{15, 2, 1}}, 1},
      {"spell 50", {{14, 2, 1}}, 1},
      {"spell 50s", {{19, 2, 1}}, 1},
      {"siege is not ranged", {{13, 4, 1}}, 0},
      {"rangedweapon25 does not count", {{7, 4, 1}}, 0},
      {"the list ends at a negative weapon", {{1, 3, 1}, {4, -1, 1}, {2, 5, 1}}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = plainunit();
    int k = 0;
    for (const monattack &a : c.attacks) montab[BODY].weapons[k++] = a;
    EXPECT_EQ(hasrangedorspell(u), c.result);
  }
  EXPECT_EQ(hasrangedorspell(-1), 0);
}

TEST_F(Predicates, BasicWeapons) {
  // Here the weapon number decides. In the case with kinds 2 and 6, both would be basic weapon
  // numbers, so reading the wrong field would give 1 instead of 0. The last case stops at kind 0
  // and misses the spear and the short sword.
  const struct {
    const char *what;
    std::initializer_list<monattack> attacks;
    int32_t result;
  } cases[] = {
      {"none", {}, 0},
      {"fist", {{1, 0, 1}}, 0},
      {"short sword", {{1, 2, 1}}, 1},
      {"broadsword", {{1, 3, 1}}, 1},
      {"dagger", {{1, 5, 1}}, 1},
      {"spear", {{1, 6, 1}}, 1},
      {"axe", {{1, 14, 1}}, 1},
      {"weapon 15", {{1, 15, 1}}, 1},
      {"falchion", {{1, 19, 1}}, 1},
      {"bite", {{1, 4, 1}}, 0},
      {"pike", {{1, 7, 1}}, 0},
      {"great club", {{1, 13, 1}}, 0},
      {"mace", {{1, 16, 1}}, 0},
      {"gladius", {{1, 20, 1}}, 0},
      {"claw then spear", {{1, 1, 1}, {1, 6, 1}}, 1},
      {"the weapon counts, not the kind", {{2, 4, 1}, {6, 7, 1}}, 0},
      {"the list ends at kind 0", {{1, 1, 1}, {0, 6, 1}, {1, 2, 1}}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = plainunit();
    int k = 0;
    for (const monattack &a : c.attacks) montab[BODY].weapons[k++] = a;
    EXPECT_EQ(hasbasicweapon(u), c.result);
  }
  EXPECT_EQ(hasbasicweapon(-1), 0);
  EXPECT_EQ(hasbasicweapon(MAXUNITS), 0);
}

TEST_F(Predicates, BlindLevels) {
  // In these rows a loss that leaves one or two eyes gives level 1, one that leaves three gives 0,
  // and none left gives 2. With four eyes, two lost leaves two: level 1. UST_BLIND gives 2 at
  // once, unless the unit has no eyes to begin with.
  const struct {
    const char *what;
    int32_t extraeyes, noeyes;
    uint64_t status;
    int32_t level;
  } cases[] = {
      {"two eyes", 0, 0, 0, 0},
      {"one of two lost", 0, 0, UST_LOSTEYE, 1},
      {"both lost", 0, 0, UST_LOSTEYE | UST_LOSTEYE2, 2},
      {"blind", 0, 0, UST_BLIND, 2},
      {"four eyes, two lost", 2, 0, UST_LOSTEYE | UST_LOSTEYE2, 1},
      {"four eyes, one lost", 2, 0, UST_LOSTEYE, 0},
      {"three eyes, one lost", 1, 0, UST_LOSTEYE, 1},
      {"one eye, lost", -1, 0, UST_LOSTEYE, 2},
      {"one eye", -1, 0, 0, 0},
      {"no eyes to lose", -2, 0, UST_BLIND, 0},
      {"noeyes is never blind", 0, 1, UST_BLIND | UST_LOSTEYE, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = plainunit();
    if (c.extraeyes) setmonability(BODY, EXTRAEYES, c.extraeyes);
    if (c.noeyes) setmonability(BODY, NOEYES, c.noeyes);
    unittab[u].flags = c.status;
    EXPECT_EQ(blindlevel(u), c.level);
  }
  EXPECT_EQ(blindlevel(-1), 0);
}

TEST_F(Predicates, AnItemThatBlindsCounts) {
  const int32_t u = plainunit();
  // The status sits on the item and the unit's own flags are untouched, so blindlevel has to look
  // through the items as well.
  unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {}, 0, UST_BLIND));
  EXPECT_EQ(blindlevel(u), 2);
}

TEST_F(Predicates, FirstMagicPath) {
  plaintemplate(BODY, "Test Mage");
  monlast = BODY;
  const int32_t c = putcom(3, 3, 0, BODY);
  // A value no path would give, so the check for 0 proves that level is written even when no path
  // is found.
  int32_t level = -7;
  EXPECT_EQ(firstmagicpath(c, &level), 0);
  EXPECT_EQ(level, 0);
  // The higher id is set first and with the higher level, yet 503 is expected: neither the order
  // of setting nor the level decides.
  setmonability(BODY, 540, 2);
  setmonability(BODY, 503, 1);
  EXPECT_EQ(firstmagicpath(c, &level), 503);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(magebonus(c), 50);
  // The abilities stay on the template; this flag on the unit alone hides the path and takes the
  // mage bonus to 0.
  unittab[comtab[c].unr].flags2 |= BONUS_SIMULACRUM;
  EXPECT_EQ(firstmagicpath(c, &level), 0);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(magebonus(c), 0);
  EXPECT_EQ(firstmagicpath(-1, nullptr), 0);
  EXPECT_EQ(firstmagicpath(comlast + 1, nullptr), 0);
}

TEST_F(Predicates, LooksOfDoppelgangersAndDisguises) {
  const int32_t soldier = tmpl("Vanara Soldier"), archer = tmpl("Vanara Archer");
  const int32_t u = plainunit(BODY, "Test Body");
  plaintemplate(BODY + 1, "Test Other");
  controller[0] = CTRL_HUMAN;
  controller[1] = CTRL_AI;
  EXPECT_EQ(getlookslike(u, 1), -1);
  setmonability(BODY, 30, 1);  // lookslike: the next row
  EXPECT_EQ(getlookslike(u, 1), BODY + 1);
  setmonability(BODY, 91, 2);  // noplanecamo: itself on plane 2 only
  EXPECT_EQ(getlookslike(u, 1), BODY + 1);
  // Only x is written, which is enough to place the unit on plane 2 for this check; it is put back
  // before the disguise cases.
  unittab[u].x = planes[2].x0 + 1;
  EXPECT_EQ(getlookslike(u, 1), -1);
  unittab[u].x = 2;
  // Takes the doppelganger look away, so that the results below come from the disguise flag alone.
  setmonability(BODY, 30, 0);
  unittab[u].flags2 |= BONUS_DISGUISED;
  // Rank 0 or lower looks like the archer, rank 1 like the soldier. The owner, viewer 0, sees the
  // true unit (-1) when controlled by CTRL_HUMAN or CTRL_NETSELF, but sees the disguise under
  // CTRL_AI.
  const struct {
    int32_t viewer;
    int16_t rank, ownerctrl;
    int32_t look;
  } cases[] = {
      {1, 0, CTRL_HUMAN, archer},   {1, -1, CTRL_HUMAN, archer},  {1, 1, CTRL_HUMAN, soldier},
      {-1, 1, CTRL_HUMAN, soldier}, {0, 1, CTRL_HUMAN, -1},       {0, 1, CTRL_NETSELF, -1},
      {0, 1, CTRL_AI, soldier},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "viewer " << c.viewer << " rank " << c.rank << " ctrl " << c.ownerctrl);
    montab[BODY].rank = c.rank;
    controller[0] = c.ownerctrl;
    EXPECT_EQ(getlookslike(u, c.viewer), c.look);
  }
  EXPECT_EQ(getlookslike(-1, 0), -1);
}

TEST_F(Predicates, ADisguiseWithoutItsTemplateShowsTheDoppelganger) {
  // Several rows may share a name. Blanking each hit makes the next search move on, and the loop
  // ends when mn2n finds none.
  for (const char *name : {"Vanara Soldier", "Vanara Archer"})
    for (int32_t m = mn2n(name, 0); m >= 0; m = mn2n(name, 0)) montab[m].name[0] = '\0';
  const int32_t u = plainunit();
  plaintemplate(BODY + 1, "Test Other");
  setmonability(BODY, 30, 1);
  unittab[u].flags2 |= BONUS_DISGUISED;
  EXPECT_EQ(getlookslike(u, 3), BODY + 1);
}

TEST_F(PredicatesDeath, ALookBeforeTheTableIsFatal) {
  const int32_t u = plainunit();
  // The look is an offset from the unit's own row: 1900 - 2000 = -100, before the start of the
  // table.
  setmonability(BODY, 30, -2000);
  EXPECT_DEATH(getlookslike(u, 0), "bad doppel, mnr1900");
}

namespace {

// A table of five plain templates 0..4 with values of one ability.
void smalltable(int32_t id, std::initializer_list<int32_t> values) {
  // Picks are confined to the rows written below: five values give monlast 4, which shuts out the
  // rest of the compiled-in table.
  monlast = static_cast<int32_t>(values.size()) - 1;
  int32_t m = 0;
  for (int32_t v : values) {
    plaintemplate(m, "Test Row");
    if (v) setmonability(m, id, v);
    m++;
  }
}

}  // namespace

TEST_F(Predicates, RandomTemplatesByAbility) {
  const int32_t ID = 160;
  smalltable(ID, {0, 3, -2, 7, 3});
  for (int32_t k = 0; k < 30; k++) {
    // Rows 1 and 4 both hold 3; the 7 and the -2 lie outside 1 to 5.
    const int32_t m = randommonbyability(ID, 1, 5);
    EXPECT_TRUE(m == 1 || m == 4) << m;
  }
  EXPECT_EQ(randommonbyability(ID, -5, 0), 2);  // a value of 0 never counts
  EXPECT_EQ(randommonbyability(ID, 8, 9), -1);
  EXPECT_EQ(randommonbyability(0, 1, 5), -1);
  const randstate before = rndstate();
  EXPECT_EQ(randommonbyability(ID, 7, 7), 3);
  EXPECT_EQ(drawssince(before), 0);  // one candidate: no draw
  const randstate again = rndstate();
  // Two rows hold 3, so this time a choice is needed and costs exactly one draw.
  randommonbyability(ID, 1, 3);
  EXPECT_EQ(drawssince(again), 1);
}

TEST_F(Predicates, RandomTemplatesByPhantasm) {
  smalltable(87, {0, 2, 0, 5, 1});
  bool seen[5] = {};
  for (int32_t k = 0; k < 100; k++) {
    // Unlike randommonbyability, a template without the ability counts as 0 here, so rows 0 and 2
    // qualify.
    const int32_t m = randommonsterinrange(0, 0);
    // An assertion rather than an expectation, because m indexes seen on the next line and -1
    // would write outside it.
    ASSERT_TRUE(m == 0 || m == 2) << m;
    seen[m] = true;
  }
  EXPECT_TRUE(seen[0] && seen[2]);
  EXPECT_EQ(randommonsterinrange(5, 9), 3);
  EXPECT_EQ(randommonsterinrange(6, 9), -1);
}

TEST_F(Predicates, RandomPlainTemplates) {
  const int32_t ID = 160;
  // Row 3 with 999 is still accepted and row 1 with 1000 is not; row 4 has no value, which leaves
  // rows 0 and 3.
  smalltable(ID, {1, 1000, 5, 999, 0});
  setmonability(2, 452, 1);  // a template of a special kind never counts
  for (int32_t k = 0; k < 30; k++) {
    const int32_t m = randomplainmonbyability(ID);
    EXPECT_TRUE(m == 0 || m == 3) << m;
  }
  EXPECT_EQ(randomplainmonbyability(0), -1);
  for (int32_t excluded : {420, 408, 117}) {
    SCOPED_TRACE(excluded);
    // Rebuilt on each pass to clear the previous exclusion; row 1 is then the only candidate.
    smalltable(ID, {0, 4});
    // A negative value excludes the template too, so the rule tests for nonzero rather than
    // positive.
    setmonability(1, excluded, -1);
    EXPECT_EQ(randomplainmonbyability(ID), -1);
  }
}
