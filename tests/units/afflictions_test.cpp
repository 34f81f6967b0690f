// Permanent afflictions: counting, the eye rules, random afflictions, the
// rules of addaffliction and healing one affliction at a time, immunities,
// stun resistance and the objects that come alive.
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "units/afflictions.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"

using Afflictions = unitworld;
using AfflictionsDeath = unitworld;

constexpr int32_t BODY = 10;  // the row of the test template

// A unit of a plain test template, with nothing on it that newunit gave.
static int32_t body(uint64_t spec = 0, fxpair fx = {0, 0}, int16_t mor = 10) {
  // The row is shared, so calling body() again changes the template under units made earlier as
  // well. A test that needs two different bodies must be done with the first before it makes the
  // second, as the lifeless and the falsely living ones are further down.
  plaintemplate(BODY, "Test Body");
  montab[BODY].spec = spec;
  montab[BODY].mor = mor;
  // An ability id of 0 stands for no ability here, so a case with {0, 0} leaves the plain template
  // as it is.
  if (fx.id) setmonability(BODY, fx.id, fx.value);
  const int32_t u = newunit(1, 1, 0, -1, BODY);
  unittab[u].flags = 0;
  for (int16_t &i : unittab[u].items) i = -1;
  return u;
}

// The first seed from which the draws the test names come out as it wants.
static uint32_t seedwhere(const std::function<bool()> &wanted) {
  // The predicate repeats the draws of the code under test, in the same order and with the same
  // bounds. The search has no upper limit, so a predicate that no seed can satisfy would hang the
  // test.
  for (uint32_t s = 1;; s++) {
    seedrnd(s);
    if (wanted()) {
      // The predicate has used up draws by now. Seeding again puts the generator back at the
      // start, so the call that follows meets the very numbers that were checked.
      seedrnd(s);
      return s;
    }
  }
}

// Bits 20 to 30 make 11 afflictions, which is the count for the full mask. The states on the unit
// and on its items are joined before counting: an eye of its own and a chest wound from an item
// give 2, while blindness from both sides gives 1.
TEST_F(Afflictions, CountsBits20To30OfTheUnitAndItsItems) {
  struct {
    const char *what;
    uint64_t own, item;
    int32_t count;
  } cases[] = {
      {"none", 0, 0, 0},
      {"every affliction", UST_AFFLICTIONS, 0, 11},
      {"temporary states do not count", UST_DISEASED | UST_BURNING | UST_TEMPORARY | UST_AFRAID, 0, 0},
      {"an item's forced wound counts", UST_LOSTEYE, UST_CHESTWOUND, 2},
      {"the same bit twice counts once", UST_BLIND, UST_BLIND, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = body();
    unittab[u].flags = c.own;
    // The fourth argument is the state the item forces on its bearer, the third its attributes.
    // With no state to force the slot stays at -1, the empty slot.
    if (c.item) unittab[u].items[6] = static_cast<int16_t>(makeitem(1, {}, 0, c.item));
    EXPECT_EQ(countafflictions(u), c.count);
  }
  EXPECT_EQ(countafflictions(-1), 0);
}

// A body starts from two eyes and extraeyes is added to that: -2 leaves none, -1 one and 1 three.
// Adding UST_LOSTEYE to a unit that already has it moves on to UST_LOSTEYE2, but only if there is
// a second eye to lose, so the one-eyed body stays as it was.
TEST_F(Afflictions, EyeRules) {
  const int32_t extraeyes = fxid("extraeyes"), noeyes = fxid("noeyes");
  struct {
    const char *what;
    fxpair fx;
    uint64_t before, added, after;
  } cases[] = {
      {"a first eye", {0, 0}, 0, UST_LOSTEYE, UST_LOSTEYE},
      {"the other eye as well", {0, 0}, UST_LOSTEYE, UST_LOSTEYE, UST_LOSTEYE | UST_LOSTEYE2},
      {"no eyes to lose", {noeyes, 1}, 0, UST_LOSTEYE | UST_CHESTWOUND, UST_CHESTWOUND},
      {"no eyes below two missing", {extraeyes, -2}, 0, UST_LOSTEYE, 0},
      {"a second eye of three", {extraeyes, 1}, UST_LOSTEYE, UST_LOSTEYE, UST_LOSTEYE | UST_LOSTEYE2},
      {"a one-eyed body loses its eye", {extraeyes, -1}, UST_LOSTEYE, UST_LOSTEYE, UST_LOSTEYE},
      {"other bits pass", {0, 0}, 0, UST_DISEASED, UST_DISEASED},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = body(0, c.fx);
    unittab[u].flags = c.before;
    addeyestatus(u, c.added);
    EXPECT_EQ(unittab[u].flags, c.after);
  }
}

// The draw of five picks the kind of affliction, and kind 1 needs a draw of a hundred to choose
// between fright and death wish. Some kinds go one step further when the first step is already
// there: a lost eye leads to the other eye, a never healing wound to festering. The old bits stay
// in each case.
TEST_F(Afflictions, RandomAfflictionByTheDraw) {
  const int32_t falselife = fxid("falselife");
  struct {
    const char *what;
    int32_t d5;
    int32_t d100;  // the second draw, -1 none
    uint64_t spec;
    fxpair fx;
    int16_t mor;
    uint64_t before, added;
  } cases[] = {
      {"an eye", 0, -1, 0, {0, 0}, 10, 0, UST_LOSTEYE},
      {"the other eye", 0, -1, 0, {0, 0}, 10, UST_LOSTEYE, UST_LOSTEYE2},
      {"battle fright", 1, 10, 0, {0, 0}, 10, 0, UST_BATTLEFRIGHT},
      {"death wish", 1, 90, 0, {0, 0}, 10, 0, UST_DEATHWISH},
      {"a mindless mind", 1, -1, 0, {0, 0}, 99, 0, 0},
      {"chest wound", 2, -1, 0, {0, 0}, 10, 0, UST_CHESTWOUND},
      {"never healing wound", 3, -1, 0, {0, 0}, 10, 0, UST_NEVERHEAL},
      {"it festers", 3, -1, 0, {0, 0}, 10, UST_NEVERHEAL, UST_FESTERING},
      {"nothing festers in a lifeless body", 3, -1, SPEC_INANIMATE, {0, 0}, 10, UST_NEVERHEAL, 0},
      {"false life festers", 3, -1, SPEC_INANIMATE, {falselife, 1}, 10, UST_NEVERHEAL, UST_FESTERING},
      {"debilitating wound", 4, -1, 0, {0, 0}, 10, 0, UST_DEBILITATED},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = body(c.spec, c.fx, c.mor);
    unittab[u].flags = c.before;
    // Only the side of 75 matters for the second draw, so 10 stands for all values below it and 90
    // for the rest. The && keeps the order right: the draw of a hundred is made only after the
    // draw of five has matched. Seeding comes after the unit is made, so nothing can draw in
    // between.
    seedwhere([&] { return rnd(5) == c.d5 && (c.d100 < 0 || (rnd(100) < 75) == (c.d100 < 75)); });
    randomaffliction(u);
    EXPECT_EQ(unittab[u].flags, c.before | c.added);
  }
}

// Each row gives the flags before, the mask handed in and the flags after. Burning and numbness
// cancel each other, so neither is left, whereas disease replaces festering and remains itself.
// With mask 0 the rules still run over what the unit already has: a resistant, mindless unit loses
// both its disease and its death wish.
TEST_F(Afflictions, AddAfflictionRules) {
  const int32_t noeyes = fxid("noeyes"), tangleres = fxid("tangleres");
  struct {
    const char *what;
    uint64_t spec;
    fxpair fx;
    int16_t mor;
    uint64_t before, mask, after;
  } cases[] = {
      {"plain bits", 0, {0, 0}, 10, 0, UST_BLIND | UST_STUNNED, UST_BLIND | UST_STUNNED},
      {"fire thaws numbness", 0, {0, 0}, 10, UST_NUMBNESS, UST_BURNING, 0},
      {"numbness quenches fire", 0, {0, 0}, 10, UST_BURNING, UST_NUMBNESS, 0},
      {"disease resistance", SPEC_DISEASERES, {0, 0}, 10, 0, UST_DISEASED | UST_CHESTWOUND, UST_CHESTWOUND},
      {"no eyes", 0, {noeyes, 1}, 10, 0, UST_LOSTEYE | UST_LOSTEYE2 | UST_BLIND, 0},
      {"mindless", 0, {0, 0}, 99, 0, UST_BATTLEFRIGHT | UST_FEEBLEMINDED | UST_TEMPINSANITY | UST_DEATHWISH, 0},
      {"disease drives out festering", 0, {0, 0}, 10, UST_FESTERING, UST_DISEASED, UST_DISEASED},
      {"tangle resistance", 0, {tangleres, 1}, 10, 0, UST_ENTANGLED, 0},
      {"mask 0 normalises", SPEC_DISEASERES, {0, 0}, 99, UST_DISEASED | UST_DEATHWISH, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = body(c.spec, c.fx, c.mor);
    unittab[u].flags = c.before;
    addaffliction(u, c.mask);
    EXPECT_EQ(unittab[u].flags, c.after);
  }
}

// The great mark comes on a draw below 10 out of 100 and is added to the first mark, which stays.
// Both sides of the draw are tried, with a fresh unit for each.
TEST_F(Afflictions, ASecondHorrorMarkMayDeepen) {
  for (bool deepens : {true, false}) {
    SCOPED_TRACE(deepens);
    const int32_t u = body();
    unittab[u].flags = UST_HORRORMARK;
    seedwhere([&] { return (rnd(100) < 10) == deepens; });
    addaffliction(u, UST_HORRORMARK);
    EXPECT_EQ(unittab[u].flags, deepens ? UST_HORRORMARK | UST_GREATHORRORMARK : UST_HORRORMARK);
  }
}

// Each row pairs an affliction with the next one in the order of healing, so together the rows fix
// the whole chain from disease to the never healing wound. An affliction added in the middle needs
// a row of its own and a change to the row before it.
TEST_F(Afflictions, HealingTakesTheWorstFirst) {
  // Each set of afflictions and the one a single healing takes away.
  struct {
    const char *what;
    uint64_t before, healed;
  } cases[] = {
      {"disease before all", UST_DISEASED | UST_FESTERING | UST_BLIND, UST_DISEASED},
      {"festering", UST_FESTERING | UST_BLIND, UST_FESTERING},
      {"blind", UST_BLIND | UST_FEEBLEMINDED, UST_BLIND},
      {"feebleminded", UST_FEEBLEMINDED | UST_DEATHWISH, UST_FEEBLEMINDED},
      {"death wish", UST_DEATHWISH | UST_BATTLEFRIGHT, UST_DEATHWISH},
      {"battle fright", UST_BATTLEFRIGHT | UST_DEBILITATED, UST_BATTLEFRIGHT},
      {"debilitated", UST_DEBILITATED | UST_CHESTWOUND, UST_DEBILITATED},
      {"chest wound", UST_CHESTWOUND | UST_LOSTEYE2, UST_CHESTWOUND},
      {"the second eye", UST_LOSTEYE2 | UST_LOSTEYE, UST_LOSTEYE2},
      {"the first eye", UST_LOSTEYE | UST_TEMPINSANITY, UST_LOSTEYE},
      {"temporary insanity", UST_TEMPINSANITY | UST_NEVERHEAL, UST_TEMPINSANITY},
      {"never healing wound", UST_NEVERHEAL | UST_BURNING, UST_NEVERHEAL},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = body();
    unittab[u].flags = c.before;
    EXPECT_EQ(healaffliction(u), 1);
    EXPECT_EQ(unittab[u].flags, c.before & ~c.healed);
  }
  // Burning is no affliction to this healing: the call returns 0 and leaves the flag alone.
  const int32_t u = body();
  unittab[u].flags = UST_BURNING;
  EXPECT_EQ(healaffliction(u), 0);
  EXPECT_EQ(unittab[u].flags, UST_BURNING);
}

TEST_F(Afflictions, DiseaseThenFestering) {
  const int32_t u = body();
  unittab[u].flags = UST_DISEASED | UST_FESTERING;
  EXPECT_EQ(healaffliction(u), 1);
  EXPECT_EQ(unittab[u].flags, UST_FESTERING);
  EXPECT_EQ(healaffliction(u), 1);
  EXPECT_EQ(unittab[u].flags, 0u);
}

// Festering goes from a lifeless body without using up the healing. From festering and a chest
// wound one call removes both; with disease as well, the disease takes the healing, festering goes
// along and the chest wound stays. With false life, festering is healed as an affliction of its
// own, so the chest wound is still there after one call.
TEST_F(Afflictions, ALifelessBodyLosesFesteringWithTheNextHealing) {
  const int32_t u = body(SPEC_INANIMATE);
  unittab[u].flags = UST_FESTERING | UST_CHESTWOUND;
  EXPECT_EQ(healaffliction(u), 1);
  EXPECT_EQ(unittab[u].flags, 0u);
  unittab[u].flags = UST_DISEASED | UST_FESTERING | UST_CHESTWOUND;
  EXPECT_EQ(healaffliction(u), 1);
  EXPECT_EQ(unittab[u].flags, UST_CHESTWOUND);
  // False life keeps the ailments of the living.
  const int32_t v = body(SPEC_INANIMATE, {fxid("falselife"), 1});
  unittab[v].flags = UST_FESTERING | UST_CHESTWOUND;
  EXPECT_EQ(healaffliction(v), 1);
  EXPECT_EQ(unittab[v].flags, UST_CHESTWOUND);
}

// Each fatal stop happens in a child process, so the same unit serves all three. A draw of 1 leads
// to the question whether the unit is mindless and ends in "isml". A draw of 3 needs UST_NEVERHEAL
// in place first, because the step to festering is the one that asks whether the body is lifeless
// and ends in "isll".
TEST_F(AfflictionsDeath, UnitsWithoutTemplate) {
  const int32_t u = body();
  unittab[u].mnr = -1;
  EXPECT_DEATH(healaffliction(u), "Något gick fel\nisll\n");
  seedwhere([] { return rnd(5) == 1; });
  EXPECT_DEATH(randomaffliction(u), "Något gick fel\nisml\n");
  unittab[u].flags = UST_NEVERHEAL;
  seedwhere([] { return rnd(5) == 3; });
  EXPECT_DEATH(randomaffliction(u), "Något gick fel\nisll\n");
}

// The answer is 1 only if nothing in the mask can take hold. A single state that gets through
// makes it 0, as the curse beside the refused disease shows.
TEST_F(Afflictions, AffImmuneRemovesWhatCannotHold) {
  struct {
    const char *what;
    uint64_t spec, move;
    fxpair fx;
    uint64_t mask;
    int32_t immune;
  } cases[] = {
      {"nothing refused", 0, 0, {0, 0}, UST_DISEASED, 0},
      {"disease resistance", SPEC_DISEASERES, 0, {0, 0}, UST_DISEASED, 1},
      {"disease resistance, but a curse holds", SPEC_DISEASERES, 0, {0, 0}, UST_DISEASED | UST_CURSED, 0},
      {"the immobile are not entangled or gripped", 0, MV_IMMOBILE, {0, 0}, UST_ENTANGLED | UST_EARTHGRIP, 1},
      {"tangle resistance", 0, 0, {fxid("tangleres"), 1}, UST_ENTANGLED, 1},
      {"tangle resistance does not stop the earth", 0, 0, {fxid("tangleres"), 1}, UST_EARTHGRIP, 0},
      {"the unaging do not decay", SPEC_UNAGING, 0, {0, 0}, UST_DECAYING, 1},
      {"walls neither sleep nor weaken", 0, 0, {420, 1},
       UST_DECAYING | UST_ASLEEP | UST_PARALYZED | UST_WEAKENED, 1},
      {"full affliction resistance keeps the eyes", 0, 0, {fxid("affres"), 100}, UST_BLIND, 1},
      {"less does not", 0, 0, {fxid("affres"), 99}, UST_BLIND, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = body(c.spec, c.fx);
    // The movement is written for each case, zero included, so the immobile row does not carry
    // over into the next one.
    montab[BODY].move = c.move;
    EXPECT_EQ(affimmune(u, c.mask), c.immune);
  }
  EXPECT_EQ(affimmune(-1, UST_CURSED), 1);
}

TEST_F(Afflictions, StunResistanceByMagicOrStrength) {
  const int32_t u = body();
  montab[BODY].mr = 5;
  montab[BODY].str = 0;
  // Two four-sided dice: 1 + 1 below 5 resists, 3 + 3 does not.
  for (const auto &[face, resists] : {std::pair{0, 1}, std::pair{2, 0}}) {
    SCOPED_TRACE(face);
    // rnd(4) gives 0 to 3 and a die shows one more, so two draws of 2 mean 3 + 3 = 6, which is not
    // below the resistance of 5.
    seedwhere([&] { return rnd(4) == face && rnd(4) == face; });
    EXPECT_EQ(resiststunmr(u), resists);
  }
  seedwhere([] { return rnd(4) == 0 && rnd(4) == 0; });
  // The dice come to 2 here. The expected answer is worked out from gdd, so this line checks the
  // comparison and not the size of the strength bonus.
  EXPECT_EQ(resiststunstr(u), 2 < montab[BODY].str + gdd(u) ? 1 : 0);
  EXPECT_EQ(resiststunmr(-1), 1);
  EXPECT_EQ(resiststunstr(-1), 1);
}

// Both functions are asked about each object, so a tree must also fail as a mushroom and the other
// way round. The value of ability 418 tells the tree (1) from the bush (2), and -1 means that
// nothing comes alive.
TEST_F(Afflictions, ObjectsThatComeAlive) {
  struct {
    const char *what;
    fxpair fx;
    const char *tree, *mushroom;
  } cases[] = {
      {"a tree", {418, 1}, "Animated Tree", nullptr},
      {"a bush", {418, 2}, "Animated Bush", nullptr},
      {"a fungus", {fxid("fungus"), 1}, nullptr, "Animated Mushroom"},
      {"a stone", {0, 0}, nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = body(0, c.fx);
    EXPECT_EQ(animatetree(u), c.tree ? tmpl(c.tree) : -1);
    EXPECT_EQ(animatemushroom(u), c.mushroom ? tmpl(c.mushroom) : -1);
  }
}

// A unit number of -1 is answered with 1, but a unit in the table whose template is missing stops
// the program.
TEST_F(AfflictionsDeath, AffImmuneWithoutTemplate) {
  const int32_t u = body();
  unittab[u].mnr = -1;
  EXPECT_DEATH(affimmune(u, UST_CURSED), "ita: bad m");
}
