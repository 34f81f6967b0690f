/*
 * Drives hit(), which takes damage off a unit or heals it when the damage is negative, and checks
 * what follows: lasting wounds, splitting, changes of shape, ruins, explosions, corpses and the
 * release of swallowed units. The usual path is to alter the shared templates, put a unit on the
 * field, script the random draws, call hit and then read the unit table, the battlefield and the
 * battle log. The script has to come just before the blow, because the draws are used up in order.
 * Explosions go to a recording hook, and tests of events on the map switch the fight off first.
 */
#include "battle/hit.h"

#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/dressing.h"
#include "battle/fightloop.h"
#include "battle/hiteffects.h"
#include "classes/players.h"
#include "rndscript.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"

namespace {

// Splitting and shape changes go by row number, so NEXTSHAPE has to stay exactly one above VICTIM.
constexpr int32_t VICTIM = 1921;  // 100 hit points; the row after it is its split or second shape
constexpr int32_t NEXTSHAPE = 1922;
constexpr int32_t OBJECT = 1923;  // a battlefield object
// A wanted draw gives the size of the die, then the lowest and highest value accepted. Ten damage
// against a hundred hit points afflicts on 0 to 4 of 200, and 100 to 199 keeps even the heaviest
// blows here free of a wound.
constexpr drawwant NOAFFLICTION = {200, 100, 199};

// Holds what differs from one explosion to the next. The kind, the forced area and the hits are
// the same for them all, so recordblast checks those on the spot.
struct blastcall {
  int32_t attacker, weapon;
  int64_t damage;
  int32_t col, row, level;
};
// Global because the hook is a plain function that cannot reach the fixture. SetUp empties it, so
// a test sees its own explosions alone.
std::vector<blastcall> blasts;

// Takes the place of the weapon attack while a test runs. The blast is noted in order and harms
// nobody, so hit points and draws stay those of the one blow under test.
int32_t recordblast(int32_t attacker, int32_t weapon, int64_t damage, int32_t kind, int32_t col, int32_t row,
                    int32_t forcedaoe, int32_t level, int32_t hits) {
  EXPECT_EQ(kind, EXPLOSIONKIND);
  EXPECT_EQ(forcedaoe, -1);
  EXPECT_EQ(hits, 0);
  blasts.push_back({attacker, weapon, damage, col, row, level});
  return 0;
}

// Looks for an exact match of the whole line. batloglast is the index of the last entry and is -1
// for an empty log, so the loop then runs no step and the answer is false.
bool logged(const char *text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (strcmp(batlog[i].text, text) == 0) return true;
  return false;
}

// Loops over cases call SetUp and TearDown themselves to get a fresh world for each row, on top of
// the calls GoogleTest makes around the test. Both therefore have to bear being run more than
// once.
class Hit : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(VICTIM, "Test Victim");
    plaintemplate(NEXTSHAPE, "Test Other Shape");
    plaintemplate(OBJECT, "Test Object");
    // The three maxima differ so that a changed template shows: damage reads as a percentage of
    // the victim's 100, and 30 damage is enough to destroy the object's 20.
    montab[VICTIM].hp = 100;
    montab[NEXTSHAPE].hp = 50;
    montab[OBJECT].hp = 20;
    montab[OBJECT].move = MV_IMMOBILE | MV_STATIONARY;
    montab[OBJECT].spec = SPEC_INANIMATE;
    // Raises the last used template row to take in the test rows, and leaves it alone if it is
    // higher already.
    if (monlast < OBJECT) monlast = OBJECT;
    clearbattlelog();
    blasts.clear();
    doweaponattackhook = recordblast;
    // The fight counts as running by default. Tests of deaths on the map set this to 0 before they
    // place their units.
    infight = 1;
  }
  void TearDown() override {
    // The hook and the fight flag are globals that outlive the fixture, so they are put back
    // before the base class clears up.
    doweaponattackhook = nullptr;
    infight = 0;
    batworld::TearDown();
  }
  // Stands a unit of player 1 on the given battle square with 100 hit points, whatever the
  // template says by then. Abilities given to VICTIM beforehand apply to it, since they belong to
  // the template.
  int32_t victim(int32_t col = 10, int32_t row = 5) {
    const int32_t u = stand(soldier(1, VICTIM), col, row);
    unittab[u].hp = 100;
    return u;
  }
};

// One row of the affliction table. The draws must match in number as well as in value, so a row
// also fixes where the roll stops.
struct afflictioncase {
  const char *name;
  std::function<void(int32_t)> setup;
  std::vector<drawwant> draws;
  uint64_t expect;   // the status bits added
  const char *line;  // the log line, null none
};

TEST_F(Hit, TheAfflictionRollAndItsPicks) {
  // The three draws of a wound that takes hold: 0 to 4 of 200 for the wound itself at ten damage,
  // any value for the resistance roll, and k of 7 for the kind of wound.
  const auto pick = [](int32_t k) { return std::vector<drawwant>{{200, 0, 4}, {100, 0, 99}, {7, k, k}}; };
  // Takes its first list by value, so the draws of pick can be extended for wounds that need one
  // more roll, such as 0 to 24 of 100 for a death wish and 25 to 99 for battle fright.
  const auto plus = [](std::vector<drawwant> a, std::vector<drawwant> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<afflictioncase> cases = {
      {"ten damage of a hundred misses five in a hundred", nullptr, {{200, 5, 199}}, 0, nullptr},
      {"a cursed unit has a quarter more", [](int32_t u) { unittab[u].flags |= UST_CURSED; },
       {{200, 5, 199}, {100, 0, 24}, {100, 0, 99}, {7, 2, 2}}, UST_CHESTWOUND, "Test Victim got a chest wound"},
      {"a curse its item lays on it counts as its own",
       [](int32_t u) { unittab[u].items[0] = static_cast<int16_t>(makeitem(5, {}, 0, UST_CURSED)); },
       {{200, 5, 199}, {100, 0, 24}, {100, 0, 99}, {7, 2, 2}}, UST_CHESTWOUND, "Test Victim got a chest wound"},
      {"resistance spares it", [](int32_t u) { (void)u; giveability(VICTIM, fxid("affres"), 50); },
       {{200, 0, 4}, {100, 0, 49}}, 0, nullptr},
      {"an eye", nullptr, pick(0), UST_LOSTEYE, "Test Victim lost an eye"},
      {"the other eye", [](int32_t u) { unittab[u].flags |= UST_LOSTEYE; }, pick(0), UST_LOSTEYE2,
       "Test Victim lost another eye"},
      {"an eye its item took is lost already",
       [](int32_t u) { unittab[u].items[0] = static_cast<int16_t>(makeitem(5, {}, 0, UST_LOSTEYE)); }, pick(0),
       UST_LOSTEYE2, "Test Victim lost another eye"},
      {"no eyes to lose", [](int32_t) { giveability(VICTIM, fxid("noeyes"), 1); }, pick(0), 0, nullptr},
      {"a death wish", nullptr, plus(pick(1), {{100, 0, 24}}), UST_DEATHWISH, "Test Victim got a death wish"},
      {"battle fright", nullptr, plus(pick(1), {{100, 25, 99}}), UST_BATTLEFRIGHT,
       "Test Victim got a permanent battle fright"},
      {"no mind to frighten", [](int32_t) { montab[VICTIM].mor = 99; }, pick(1), 0, nullptr},
      {"a chest wound", nullptr, pick(2), UST_CHESTWOUND, "Test Victim got a chest wound"},
      {"a never healing wound", nullptr, pick(3), UST_NEVERHEAL, "Test Victim got a never healing wound"},
      {"a trooper grows feebleminded", nullptr, pick(4), UST_FEEBLEMINDED, "Test Victim got feebleminded"},
      {"a debilitating wound", nullptr, pick(5), UST_DEBILITATED, "Test Victim got a debilitating wound"},
      {"a festering wound", nullptr, pick(6), UST_FESTERING, "Test Victim got a festering wound"},
      {"no festering for the disease resistant", [](int32_t) { montab[VICTIM].spec |= SPEC_DISEASERES; }, pick(6), 0,
       nullptr},
      {"no festering for the lifeless", [](int32_t) { montab[VICTIM].spec |= SPEC_INANIMATE; }, pick(6), 0, nullptr},
      {"a wound already had", [](int32_t u) { unittab[u].flags |= UST_CHESTWOUND; }, pick(2), 0, nullptr},
  };
  for (const afflictioncase &c : cases) {
    SCOPED_TRACE(c.name);
    // Several setups change the shared template, for instance its morale or its resistance, so
    // each row starts from a world set up anew.
    SetUp();
    const int32_t u = victim();
    // Rows without a setup hold an empty function, and calling that would throw.
    if (c.setup) c.setup(u);
    // Taken after the setup, so that a wound the row gave beforehand is not counted as one the
    // blow added. For the unit that has a chest wound already, the added bits must come to 0.
    const uint64_t before = unittab[u].flags;
    scriptdraws(c.draws);
    const randstate s = rndstate();
    hit(u, 10);
    // An exact count. A resisted wound stops after two draws, and a unit without a mind must not
    // roll between death wish and fright, so a needless draw fails the row even when the flags are
    // right.
    EXPECT_EQ(drawssince(s), static_cast<int32_t>(c.draws.size()));
    EXPECT_EQ(unittab[u].flags & ~before, c.expect);
    EXPECT_EQ(unittab[u].hp, 90);
    if (c.line) {
      EXPECT_TRUE(logged(c.line)) << c.line;
    } else {
      // A blow that leaves no wound writes nothing at all, not even the damage.
      EXPECT_EQ(batloglast, -1);
    }
    TearDown();
  }
}

// The same pick of 4 that makes a trooper feebleminded needs a further draw for a commander's
// unit, where 0 to 49 of 100 brings temporary insanity. The unit is made to follow commander 0
// first, so that losing its leader can be seen.
TEST_F(Hit, ACommandersUnitMayGoTemporarilyInsane) {
  const int32_t c = putcom(BATX, BATY, 1, VICTIM);
  const int32_t u = comtab[c].unr;
  unittab[u].hp = 100;
  setunitfol(u, 0);
  scriptdraws({{200, 0, 4}, {100, 0, 99}, {7, 4, 4}, {100, 0, 49}});
  hit(u, 10);
  EXPECT_TRUE(unittab[u].flags & UST_TEMPINSANITY);
  EXPECT_EQ(unittab[u].fol, FOL_NONE);
}

// With a split value of 10, a blow of 10 is an ordinary wound, while 11 or 50 is cut down to 10
// and splits the body. In each case 100 - 10 leaves 90 hit points.
TEST_F(Hit, TheSplitCap) {
  struct splitcase {
    int32_t damage, hp;
    bool splits;
  };
  for (const splitcase c : {splitcase{10, 90, false}, splitcase{11, 90, true}, splitcase{50, 90, true}}) {
    SCOPED_TRACE(c.damage);
    SetUp();
    giveability(VICTIM, fxid("split"), 10);
    const int32_t u = victim();
    // The new half gets a slot past the last one in use, so a risen unitlast is the sign that the
    // body split.
    const int32_t last = unitlast;
    scriptdraws({NOAFFLICTION});
    hit(u, c.damage);
    EXPECT_EQ(unittab[u].hp, c.hp);
    EXPECT_EQ(unitlast > last, c.splits);
    if (c.splits) {
      EXPECT_EQ(unittab[u].mnr, NEXTSHAPE);
      EXPECT_EQ(unittab[unitlast].mnr, NEXTSHAPE);
      EXPECT_TRUE(unittab[unitlast].flags & UST_SPLITCOPY);
      // Both halves keep the 90 hit points left after the capped blow, though the template they
      // change to has a maximum of 50.
      EXPECT_EQ(unittab[unitlast].hp, c.hp);
      EXPECT_TRUE(logged("Test Victim splits into two"));
    }
    TearDown();
  }
}

// Outside a fight the half is a full unit of its owner and bears no mark of a split copy, and the
// count of units on its square goes from 1 to 2.
TEST_F(Hit, ABodySplitOnTheMapLeavesItsHalfOnItsOwnSquare) {
  // No fight runs, and the battle square is another one: the half neither
  // goes there nor onto the grid.
  infight = 0;
  giveability(VICTIM, fxid("split"), 10);
  const int32_t x = BATX + 2, y = BATY + 1;
  const int32_t u = putunit(x, y, 1, VICTIM);
  unittab[u].hp = 100;
  // The count on the battle square is kept, because a half put there by mistake would show as a
  // change in it.
  const int32_t atbattle = squnits[BATX][BATY], last = unitlast;
  scriptdraws({NOAFFLICTION});
  hit(u, 50);
  ASSERT_EQ(unitlast, last + 1);
  const unit &half = unittab[unitlast];
  EXPECT_EQ(unittab[u].mnr, NEXTSHAPE);
  EXPECT_EQ(half.mnr, NEXTSHAPE);
  EXPECT_EQ(half.hp, 90);
  EXPECT_EQ(half.owner, 1);
  EXPECT_EQ(half.x, x);
  EXPECT_EQ(half.y, y);
  EXPECT_FALSE(half.flags & UST_SPLITCOPY);
  int32_t col, row;
  EXPECT_FALSE(findbatunit(unitlast, col, row));
  EXPECT_EQ(squnits[x][y], 2);
  EXPECT_EQ(squnits[BATX][BATY], atbattle);
}

// A blow of 150 takes the first shape to -50, and the unit goes over to the next row with that
// row's full hit points. A blow of 9000 is a killing blow: the shape does not change and the unit
// stays dead.
TEST_F(Hit, SecondShapeAndTheKillingBlow) {
  for (const int32_t d : {150, 9000}) {
    SCOPED_TRACE(d);
    SetUp();
    giveability(VICTIM, fxid("firstshape"), 1);
    const int32_t u = victim();
    scriptdraws({NOAFFLICTION});
    hit(u, d);
    if (d < 9000) {
      EXPECT_EQ(unittab[u].mnr, NEXTSHAPE);
      EXPECT_EQ(unittab[u].hp, getmaxhp(u));
    } else {
      EXPECT_EQ(unittab[u].mnr, VICTIM);
      EXPECT_LT(unittab[u].hp, 1);
    }
    TearDown();
  }
}

// Damage of 9500 lies above the 9000 that already denies a second shape, yet the ability still
// works. It comes from an item here, so saving the unit empties the slot to -1.
TEST_F(Hit, LivesAgainEvenAgainstAKillingBlowAndUsesUpItsItem) {
  const int32_t item = makeitem(5, {{FX_LIVESAGAIN, 1}});
  const int32_t u = victim();
  unittab[u].items[3] = static_cast<int16_t>(item);
  scriptdraws({NOAFFLICTION});
  hit(u, 9500);
  EXPECT_EQ(unittab[u].hp, getmaxhp(u));
  EXPECT_EQ(unittab[u].items[3], -1);
  EXPECT_TRUE(logged("Test Victim dies and lives again"));
}

// Three blows of 10 on a berserker: one enrages it, one is held back by panic, and one by the
// hitnoberserk switch.
TEST_F(Hit, BerserkRageAndPanic) {
  montab[VICTIM].spec |= SPEC_BERSERKER;
  int32_t u = victim();
  scriptdraws({NOAFFLICTION});
  hit(u, 10);
  EXPECT_TRUE(unittab[u].flags2 & BONUS_BERSERK);
  // The blow leaves 90 and the rage adds 20, a fifth of the template's 100, which is the same
  // share that endberserk takes away again.
  EXPECT_EQ(unittab[u].hp, 110);

  SetUp();
  montab[VICTIM].spec |= SPEC_BERSERKER;
  u = victim();
  unittab[u].flags |= UST_PANICKED;
  // A panicked berserker needs a second draw, and 0 to 49 of 100 keeps it from raging.
  scriptdraws({NOAFFLICTION, {100, 0, 49}});
  hit(u, 10);
  EXPECT_FALSE(unittab[u].flags2 & BONUS_BERSERK);
  EXPECT_TRUE(logged("Panic prevents Test Victim from going berserk"));

  SetUp();
  montab[VICTIM].spec |= SPEC_BERSERKER;
  u = victim();
  scriptdraws({NOAFFLICTION});
  hitnoberserk = 1;
  hit(u, 10);
  EXPECT_FALSE(unittab[u].flags2 & BONUS_BERSERK);
  // The switch holds for one blow and hit clears it, so a caller has to set it again each time.
  EXPECT_EQ(hitnoberserk, 0);
}

// A fatal blow to a divine form changes it into another template instead of killing it. The chest
// wound is given first to show that the change clears even lasting wounds.
TEST_F(Hit, ADivineBeingJoinsTheLegion) {
  giveability(VICTIM, FX_DIVINEFORM, 1);
  const int32_t u = victim();
  unittab[u].flags = UST_CHESTWOUND;
  scriptdraws({NOAFFLICTION});
  hit(u, 150);
  EXPECT_EQ(unittab[u].mnr, tmpl("Legion of Gods"));
  EXPECT_GE(unittab[u].hp, 1);
  EXPECT_EQ(unittab[u].flags, 0u);
}

// Objects have 20 hit points, so a blow of 30 destroys them. The ability names the family of ruin
// and its value the member, and the ruin takes over the same unit slot with full hit points and
// belongs to the terrain player.
TEST_F(Hit, ObjectsLeaveRuins) {
  struct ruincase {
    const char *name;
    int32_t id, value;
    const char *becomes;
  };
  const ruincase cases[] = {
      {"a tree", FX_TREEKIND, 1, "Destroyed Tree"},
      {"a bush", FX_TREEKIND, 2, "Destroyed Bush"},
      {"a wall", FX_RUBBLEKIND, 1, "Stone Rubble"},
      {"a house", FX_RUBBLEKIND, 2, "House Rubble"},
      {"a cloud", FX_RUBBLEKIND, 3, "Dispersing Clouds"},
      {"a palisade", FX_RUBBLEKIND, 10, "Palisade Rubble"},
  };
  for (const ruincase &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    giveability(OBJECT, c.id, c.value);
    const int32_t t = piece(OBJECT, 12, 6);
    // Blocked by hand, so that a ruin which opens the square again makes a visible difference.
    batcell(12, 6)->flags |= BSQ_BLOCKED;
    scriptdraws({NOAFFLICTION});
    hit(t, 30);
    EXPECT_STREQ(montab[unittab[t].mnr].name, c.becomes);
    EXPECT_EQ(unittab[t].owner, PL_TERRAIN);
    EXPECT_EQ(unittab[t].hp, getmaxhp(t));
    // Stone rubble remembers what it was: its maker field holds the old template number negated,
    // here -1923, which cannot be mistaken for the index of a unit.
    if (c.id == FX_RUBBLEKIND && c.value == 1) {
      EXPECT_EQ(unittab[t].bat[BATMAKER], -OBJECT);
    }
    // Rubble one may walk on no longer blocks.
    if (c.id == FX_RUBBLEKIND) {
      EXPECT_FALSE(batcell(12, 6)->flags & BSQ_BLOCKED);
    }
    TearDown();
  }
}

// Over water a tree is destroyed without changing its template, so no ruin floats there. A
// destroyed ice sheet turns its own square from ice to water.
TEST_F(Hit, NoRuinOnOpenWaterAndIceBreaks) {
  giveability(OBJECT, FX_TREEKIND, 1);
  int32_t t = piece(OBJECT, 12, 6);
  batcell(12, 6)->ground = BGR_WATER;
  scriptdraws({NOAFFLICTION});
  hit(t, 30);
  EXPECT_EQ(unittab[t].mnr, OBJECT);
  EXPECT_LT(unittab[t].hp, 1);

  SetUp();
  giveability(OBJECT, FX_ICESHEET, 1);
  t = piece(OBJECT, 12, 6);
  batcell(12, 6)->ground = BGR_ICE;
  // Cleared first because the change of ground has to set it, as the last check shows.
  batready = 0;
  scriptdraws({NOAFFLICTION});
  hit(t, 30);
  EXPECT_EQ(batcell(12, 6)->ground, BGR_WATER);
  EXPECT_EQ(batready, 1);
}

// The value 100 with a draw of any value makes the spread certain. The piece one step away on the
// diagonal shares the name and starts to collapse, the wall next to the object has another name,
// and the last piece stands three columns off.
TEST_F(Hit, CollapseSpreadsToNeighboursOfTheSameName) {
  giveability(OBJECT, FX_COLLAPSE, 100);
  const int32_t t = piece(OBJECT, 12, 6);
  const int32_t same = piece(OBJECT, 13, 7);
  const int32_t other = piece(WALLPIECE, 11, 6);
  const int32_t far = piece(OBJECT, 15, 6);
  scriptdraws({NOAFFLICTION, {100, 0, 99}});
  hit(t, 30);
  EXPECT_TRUE(unittab[same].flags & UST_COLLAPSING);
  EXPECT_FALSE(unittab[other].flags & UST_COLLAPSING);
  EXPECT_FALSE(unittab[far].flags & UST_COLLAPSING);
}

// One death sets off everything at once. The mirror image leaves the field with its maker, the 7
// gold go to the loot, and the fire explosion comes before the mind explosion.
TEST_F(Hit, DeathRemovesMirrorImagesAddsLootAndExplodes) {
  giveability(VICTIM, fxid("goldcarrier"), 7);
  giveability(VICTIM, fxid("fireexpl"), 12);
  giveability(VICTIM, fxid("mindexpl"), 3);
  const int32_t u = victim();
  const int32_t image = stand(soldier(1, VICTIM), 14, 5);
  unittab[image].bat[BATMAKER] = u;
  batloot[0] = 0;
  scriptdraws({NOAFFLICTION});
  hit(u, 200);
  EXPECT_EQ(unittab[image].hp, UNIT_REMOVED);
  EXPECT_EQ(getbatunit(14, 5), -1);
  EXPECT_EQ(getbatunit(10, 5), -1);
  EXPECT_EQ(batloot[0], 7);
  // An assertion that ends the test, because the lines below index into the list.
  ASSERT_EQ(blasts.size(), 2u);
  EXPECT_EQ(blasts[0].weapon, WPN_FIREEXPL);
  EXPECT_EQ(blasts[0].damage, 12);
  EXPECT_EQ(blasts[0].level, EXPLOSIONLEVEL);
  EXPECT_EQ(blasts[1].weapon, WPN_MINDEXPL);
  // The fire blast takes its damage from the ability's value of 12, but the mind blast uses a
  // fixed damage and not its value of 3.
  EXPECT_EQ(blasts[1].damage, MINDEXPLDAMAGE);
  EXPECT_TRUE(logged("Test Victim explodes in a huge fireball"));
  EXPECT_TRUE(logged("Test Victim dies"));
  // The square of death is kept after the unit has left the grid, which is what lets healing put a
  // fallen unit back where it stood.
  EXPECT_EQ(unittab[u].bat[BATDEATHCOL], 10);
}

TEST_F(Hit, ADisintegratedUnitNeitherExplodesNorLeavesACorpse) {
  giveability(VICTIM, fxid("fireexpl"), 12);
  // A body with all item slots would leave a humanoid corpse, so the empty counters at the end
  // come from the disintegration.
  montab[VICTIM].spec |= SPEC_ALLITEMSLOTS;
  const int32_t u = victim();
  hitdisintegrate = 1;
  scriptdraws({NOAFFLICTION});
  hit(u, 200);
  EXPECT_TRUE(blasts.empty());
  EXPECT_TRUE(logged("Test Victim is disintegrated"));
  for (int k = 0; k < CORPSEKINDS; k++) EXPECT_EQ(squares[BATX][BATY].corpses[k], 0);
}

// With a maximum of 100 the limit is -50. A blow of 150 ends exactly on it and leaves no corpse,
// while 151 ends at -51 and leaves one. The loop variable thus serves as both the excess and the
// expected number of corpses.
TEST_F(Hit, RegenerationHoldsToMinusHalfTheMaximum) {
  for (const int32_t beyond : {0, 1}) {
    SCOPED_TRACE(beyond);
    SetUp();
    montab[VICTIM].spec |= SPEC_REGENERATION | SPEC_ALLITEMSLOTS;
    const int32_t u = victim();
    const int32_t floor = -(getmaxhp(u) / 2);
    scriptdraws({NOAFFLICTION});
    hit(u, 100 - floor + beyond);
    EXPECT_EQ(unittab[u].hp, floor - beyond);
    EXPECT_EQ(squares[BATX][BATY].corpses[1], beyond);
    TearDown();
  }
}

// The fallen immortal leaves the map with x at -3, keeps the square of its death in deathx and has
// full hit points while it waits.
TEST_F(Hit, AnImmortalWaitsToReform) {
  montab[VICTIM].spec |= SPEC_IMMORTAL;
  const int32_t u = victim();
  scriptdraws({NOAFFLICTION});
  hit(u, 200);
  EXPECT_EQ(unittab[u].x, -3);
  EXPECT_EQ(unittab[u].deathx, BATX);
  EXPECT_EQ(unittab[u].hp, getmaxhp(u));
}

// Outside a battle the square an immortal falls on is counted anew, though
// the fallen unit has left the map to wait for its return.
TEST_F(Hit, AnImmortalFallingOnTheMapLeavesItsSquareCounted) {
  infight = 0;
  montab[VICTIM].spec |= SPEC_IMMORTAL;
  const int32_t x = BATX + 2, y = BATY + 1;
  const int32_t u = putunit(x, y, 1, VICTIM);
  unittab[u].hp = 100;
  putunit(x, y, 2, VICTIM);
  updatesqarmy(x, y);
  // Units of two players share the square, which gives -1 in place of a count. Without that start
  // the count of 1 afterwards would prove little.
  ASSERT_EQ(squnits[x][y], -1);
  scriptdraws({NOAFFLICTION});
  hit(u, 200);
  EXPECT_EQ(unittab[u].x, -3);
  EXPECT_EQ(squnits[x][y], 1);
  EXPECT_EQ(squares[x][y].defender, 2);
}

// Calls addcorpse directly, outside a fight, and checks every counter, so a corpse booked under
// two kinds would fail too. Animals divide at 20 hit points: 19 counts as small and 20 as large.
TEST_F(Hit, CorpsesByKind) {
  struct corpsecase {
    const char *name;
    uint64_t spec;
    int32_t ape, hp, counter;
  };
  const corpsecase cases[] = {
      {"a humanoid", SPEC_ALLITEMSLOTS, 0, 100, 1},
      {"a small humanoid", SPEC_WEAPONSLOTS | SPEC_SMALLHUMANOID, 0, 100, 0},
      {"a large humanoid", SPEC_ALLITEMSLOTS | SPEC_SIZE2X2, 0, 100, 2},
      {"an undead human", SPEC_ALLITEMSLOTS | SPEC_UNDEAD | SPEC_HUMAN, 0, 100, 1},
      {"a small animal", SPEC_ANIMAL, 0, 19, 3},
      {"a large animal", SPEC_ANIMAL, 0, 20, 4},
      {"special kind 1", 0, 1, 100, 5},
      {"special kind 2", 0, 2, 100, 6},
      {"another special kind", 0, 5, 100, 7},
      {"no body", SPEC_UNDEAD, 0, 100, -1},
  };
  for (const corpsecase &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    infight = 0;
    montab[VICTIM].spec = c.spec;
    montab[VICTIM].hp = static_cast<int16_t>(c.hp);
    if (c.ape) giveability(VICTIM, FX_APE, c.ape);
    const int32_t u = soldier(1, VICTIM);
    addcorpse(u);
    // A counter of -1 matches no index, so that row expects all counters to be 0.
    for (int k = 0; k < CORPSEKINDS; k++) EXPECT_EQ(squares[BATX][BATY].corpses[k], k == c.counter ? 1 : 0) << k;
    TearDown();
  }
}

// The blow takes the unit from 100 to -50 and off the grid. Damage of -100 heals it to 50, and
// having passed 1 again it returns to column 7, row 8.
TEST_F(Hit, HealingBringsTheFallenBackWhereTheyFell) {
  const int32_t u = victim(7, 8);
  scriptdraws({NOAFFLICTION});
  hit(u, 150);
  ASSERT_LT(unittab[u].hp, 1);
  hit(u, -100);
  EXPECT_EQ(unittab[u].hp, 50);
  int32_t col, row;
  ASSERT_TRUE(findbatunit(u, col, row));
  EXPECT_EQ(col, 7);
  EXPECT_EQ(row, 8);
  EXPECT_TRUE(logged("Test Victim lives once again"));
}

// On the map a dead commander must not be left as anybody's leader: the follower in the same
// square is set free and the player's main commander becomes -1.
TEST_F(Hit, OutsideABattleACommandersDeathFreesItsFollowers) {
  infight = 0;
  const int32_t c = putcom(BATX, BATY, 1, VICTIM);
  const int32_t boss = comtab[c].unr;
  const int32_t follower = putunit(BATX, BATY, 1, VICTIM, c);
  playertab[1].maincom = c;
  scriptdraws({NOAFFLICTION});
  hit(boss, 500);
  EXPECT_EQ(unittab[follower].fol, FOL_NONE);
  EXPECT_EQ(playertab[1].maincom, -1);
}

// The first blow leaves 55, below the shrinking limit of 60, so the unit goes to the next row.
// Healing 30 brings it to 85, past the growing limit of 80, and it returns to the row before.
TEST_F(Hit, GrowingAndShrinkingByHitPoints) {
  giveability(VICTIM, FX_SHRINKHP, 60);
  giveability(NEXTSHAPE, FX_GROWHP, 80);
  const int32_t u = victim();
  scriptdraws({NOAFFLICTION});
  hit(u, 45);
  EXPECT_EQ(unittab[u].mnr, NEXTSHAPE);
  hit(u, -30);
  EXPECT_EQ(unittab[u].mnr, VICTIM);
}

// Even a blow at nobody uses up the hitnoaff switch. If it stayed set, it would act on the next
// unit struck.
TEST_F(Hit, UnitMinusOneDoesNothing) {
  hitnoaff = 1;
  const randstate s = rndstate();
  hit(-1, 50);
  EXPECT_EQ(drawssince(s), 0);
  EXPECT_EQ(hitnoaff, 0);
}

// Clears what ends with the battle and keeps what lasts: sleep and panic go while the chest wound
// and the curse stay, and of the three bits in flags2 only bit 24 remains. The second shape goes
// back one row to the first.
TEST_F(Hit, ResetTempEffectsEndsTheBattleStates) {
  giveability(NEXTSHAPE, fxid("secondshape"), 1);
  const int32_t u = victim();
  unit &s = unittab[u];
  s.mnr = NEXTSHAPE;
  s.hp = 80;
  s.flags = UST_ASLEEP | UST_CHESTWOUND | UST_PANICKED | UST_CURSED;
  s.flags2 = bit(24) | bit(15) | bit(7);
  s.poison = 4;
  setextraability(u, FX_MIRRORIMAGES, 3);
  resettempeffects(u);
  EXPECT_EQ(s.flags, UST_CHESTWOUND | UST_CURSED);
  EXPECT_EQ(s.flags2, bit(24));
  EXPECT_EQ(s.mnr, VICTIM);
  EXPECT_EQ(s.poison, 0);
  EXPECT_EQ(getextraability(u, FX_MIRRORIMAGES), 0);
}

TEST_F(Hit, UnswallowFreesOrDigests) {
  const int32_t beast = victim(3, 3);
  const int32_t meal = soldier(0, VICTIM);
  unittab[meal].hp = 30;
  // Swallowed units are marked with x at -4, and y then holds the index of the swallower instead
  // of a map row.
  unittab[meal].x = -4;
  unittab[meal].y = beast;
  // With no winner yet, the death of the beast lets its meal out alive onto the battle square.
  batwinner = -1;
  scriptdraws({NOAFFLICTION});
  hit(beast, 300);
  EXPECT_EQ(unittab[meal].x, BATX);
  EXPECT_TRUE(logged("Test Victim made it out of the Test Victim alive"));

  SetUp();
  const int32_t inside = soldier(0, VICTIM);
  unittab[inside].x = -4;
  unittab[inside].y = 0;
  // With player 1 as the winner, the unit of player 0 that is still inside is removed for good.
  batwinner = 1;
  unswallow(-1, 0, 0, 0, 0, 0);
  EXPECT_EQ(unittab[inside].hp, UNIT_REMOVED);
}

// A death releases what the dying unit swallowed and removes the images it
// made, whichever of the two it has, and leaves alone the units that other
// swallowers hold and the images of other makers.
TEST_F(Hit, ADeathReleasesOnlyWhatTheDyingUnitHolds) {
  struct holdcase {
    const char *name;
    bool swallowed, image, deadimage, others;
  };
  const holdcase cases[] = {
      {"a swallowed unit only", true, false, false, false},
      {"an image only", false, true, false, false},
      {"both", true, true, false, true},
      {"only what others hold", false, false, false, true},
      {"a swallowed unit and a fallen image", true, false, true, false},
      {"nothing at all", false, false, false, false},
  };
  for (const holdcase &c : cases) {
    SCOPED_TRACE(c.name);
    // The units of the cases before stay, held by makers and swallowers gone.
    clearbattlelog();
    batwinner = -1;
    const int32_t beast = victim(3, 3);
    const int32_t otherbeast = victim(20, 3);
    const auto inside = [](int32_t swallower) {
      const int32_t m = soldier(0, VICTIM);
      unittab[m].hp = 30;
      unittab[m].x = -4;
      unittab[m].y = swallower;
      return m;
    };
    const auto imageof = [](int32_t maker, int32_t col, int32_t hp) {
      const int32_t i = stand(soldier(1, VICTIM), col, 8);
      unittab[i].hp = static_cast<int16_t>(hp);
      unittab[i].bat[BATMAKER] = maker;
      return i;
    };
    const int32_t meal = c.swallowed ? inside(beast) : -1;
    const int32_t image = c.image ? imageof(beast, 12, 40) : -1;
    // An image at 0 hit points has fallen already. It must stay as it is on its square and not be
    // marked as removed a second time.
    const int32_t fallen = c.deadimage ? imageof(beast, 13, 0) : -1;
    const int32_t othermeal = c.others ? inside(otherbeast) : -1;
    const int32_t otherimage = c.others ? imageof(otherbeast, 14, 40) : -1;
    scriptdraws({NOAFFLICTION});
    hit(beast, 300);
    if (meal >= 0) {
      EXPECT_EQ(unittab[meal].x, BATX);
      EXPECT_TRUE(logged("Test Victim made it out of the Test Victim alive"));
    } else {
      EXPECT_FALSE(logged("Test Victim made it out of the Test Victim alive"));
    }
    if (image >= 0) {
      EXPECT_EQ(unittab[image].hp, UNIT_REMOVED);
    }
    if (fallen >= 0) {
      EXPECT_EQ(unittab[fallen].hp, 0);
      EXPECT_EQ(getbatunit(13, 8), fallen);
    }
    // One flag makes both the other meal and the other image, so testing the meal covers the image
    // too.
    if (othermeal >= 0) {
      EXPECT_EQ(unittab[othermeal].x, -4);
      EXPECT_EQ(unittab[othermeal].y, otherbeast);
      EXPECT_EQ(unittab[otherimage].hp, 40);
      EXPECT_EQ(getbatunit(14, 8), otherimage);
    }
  }
}

// While a fight keeps the list of units that may be held, a death finds
// what the dying unit holds however the unit came inside it during the
// fight: swallowed, or taking the place of a swallowed master. Each answer
// is held against the walk of the whole table.
TEST_F(Hit, TheFightsHeldListFindsWhatADeathReleases) {
  struct heldcase {
    const char *name;
    // Puts a unit inside the swallower; the unit.
    std::function<int32_t(int32_t swallower)> inside;
  };
  const std::vector<heldcase> cases = {
      {"swallowed",
       [](int32_t swallower) {
         const int32_t meal = stand(soldier(0, VICTIM), 20, 8);
         unittab[meal].hp = 30;
         swallowunit(swallower, meal);
         return meal;
       }},
      {"taking the place of a swallowed master",
       [](int32_t swallower) {
         const int32_t master = stand(soldier(0, VICTIM), 21, 8);
         swallowunit(swallower, master);
         const int32_t u = stand(soldier(1, VICTIM), 22, 8);
         transformunit(u, VICTIM, master);
         return u;
       }},
  };
  // With the audit on, each lookup in the list is compared with a walk of the whole table, and the
  // counters record the comparisons and the differences.
  holdlistaudit = true;
  holdlistchecks = holdlistmisses = 0;
  batwinner = -1;
  openholdlist();
  // A first death builds the list before any unit is held.
  const int32_t first = victim(30, 3);
  scriptdraws({NOAFFLICTION});
  hit(first, 300);
  int32_t col = 3;
  for (const heldcase &c : cases) {
    SCOPED_TRACE(c.name);
    clearbattlelog();
    const int32_t beast = victim(col, 3);
    // Each beast gets its own square, columns 3 and 8, since the world is not set up again between
    // the rows.
    col += 5;
    const int32_t held = c.inside(beast);
    ASSERT_EQ(unittab[held].x, UNITX_SWALLOWED);
    ASSERT_EQ(unittab[held].y, beast);
    scriptdraws({NOAFFLICTION});
    hit(beast, 300);
    EXPECT_NE(unittab[held].x, UNITX_SWALLOWED);
    EXPECT_TRUE(logged("Test Victim made it out of the Test Victim alive"));
  }
  closeholdlist();
  holdlistaudit = false;
  // One check for each death: the first victim, and the beast of each of the two rows.
  EXPECT_EQ(holdlistchecks, 3);
  EXPECT_EQ(holdlistmisses, 0);
}

// A unit that takes the place of a burrowed master goes under with it, and
// the fight's list of the burrowed, built before, takes it in.
TEST_F(Hit, TakingABurrowedMastersPlaceIsNotedInTheFightsList) {
  const int32_t master = soldier(0, VICTIM);
  unittab[master].x = BURROWED1;
  burrowlistaudit = true;
  burrowlistchecks = burrowlistmisses = 0;
  openburrowlist();
  // The first search builds the list while the master is the only unit below ground. The change of
  // place that follows therefore has to add to an existing list.
  EXPECT_EQ(nextburrowed(0, unitlast), master);
  const int32_t u = stand(soldier(1, VICTIM), 22, 8);
  transformunit(u, VICTIM, master);
  // Checked without leaving early, so that the list is closed again for the
  // tests that follow.
  EXPECT_EQ(unittab[u].x, BURROWED1);
  // The search starts past the master, which is still burrowed and would otherwise be found again.
  EXPECT_EQ(nextburrowed(master + 1, unitlast), u);
  closeburrowlist();
  burrowlistaudit = false;
  EXPECT_EQ(burrowlistchecks, 2);
  EXPECT_EQ(burrowlistmisses, 0);
}

using HitDeath = Hit;

// EXPECT_DEATH runs its statement in a child process and matches the text against its error
// output. What the dying call changed is lost with the child, so the units staged here can serve
// the checks that follow.
TEST_F(HitDeath, CorruptLinksAndTablesAreFatal) {
  infight = 0;
  const int32_t c = putcom(BATX, BATY, 1, VICTIM);
  const int32_t bad = putunit(BATX, BATY, 1, VICTIM);
  // No commander has this number, and the walk that frees the followers of the dead commander
  // stumbles over it.
  setunitfol(bad, 9990);
  scriptdraws({NOAFFLICTION});
  EXPECT_DEATH(hit(comtab[c].unr, 500), "gfol");
  const int32_t odd = soldier(1, VICTIM);
  unittab[odd].mnr = -1;
  EXPECT_DEATH(addcorpse(odd), "ishu");
  EXPECT_DEATH(resettempeffects(odd), "rte: ss");
  const int32_t t = piece(OBJECT, 5, 5);
  unittab[t].mnr = -1;
  EXPECT_DEATH(spreadcollapse(4, 4, "", 0, 0), "sat: bad terr mnr");
}

TEST_F(HitDeath, AnAfflictionNeedsATemplate) {
  const int32_t u = victim();
  unittab[u].mnr = -1;
  // The first draw is held to 0, so that the wound takes hold and the code gets as far as the
  // template. Pick 1 then asks whether the unit has a mind, and pick 6 below whether it is
  // lifeless.
  scriptdraws({{200, 0, 0}, {100, 0, 99}, {7, 1, 1}});
  EXPECT_DEATH(hit(u, 50), "isml");
  scriptdraws({{200, 0, 0}, {100, 0, 99}, {7, 6, 6}});
  EXPECT_DEATH(hit(u, 50), "isll");
}

TEST_F(Hit, TheRuinRowsFollowTheirFirst) {
  // Kind 1 of the tree family becomes the tree ruin and kind 2 the bush ruin, so the two rows must
  // stay side by side in this order.
  EXPECT_EQ(mn2n("Destroyed Bush", 0), mn2n("Destroyed Tree", 0) + 1);
  EXPECT_GE(mn2n("Palisade Rubble", 0), 0);
  EXPECT_GE(mn2n("Legion of Gods", 0), 0);
}

}  // namespace
