// The unit and commander stores: slots, creation, removal and conversion.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "movement/complan.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "units/equip.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

using Unitstore = unitworld;
using UnitstoreDeath = unitworld;

// A released slot as the battle leaves it: free for anyone, or held for a player.
static void release(int32_t u, int16_t owner = -1) {
  // The slot search takes a record only if it has no hit points and xp is -1; the owner then says
  // who may have it, with -1 for anyone. The fields are written before markreleased is told the
  // number.
  unittab[u].hp = 0;
  unittab[u].xp = -1;
  unittab[u].owner = owner;
  markreleased(u);
}

// The table starts empty with unitlast at -1, so the first unit gets number 0 and unitlast is the
// highest number in use, not a count.
TEST_F(Unitstore, NumbersUnitsFromZeroAndRaisesUnitlast) {
  const int32_t m = tmpl("Spearman");
  for (int32_t i = 0; i < 3; i++) {
    EXPECT_EQ(newunit(1, 1, 0, -1, m), i);
    EXPECT_EQ(unitlast, i);
  }
}

// Nothing from the slot's former use may show through, so the fields that mark "none" are checked
// for -1 and not just for 0.
TEST_F(Unitstore, FreshRecordHoldsTheTemplateAndThePlace) {
  const int32_t m = tmpl("Spearman");
  const int32_t u = newunit(3, 4, 2, -1, m);
  const unit &r = unittab[u];
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.origx, 3);
  EXPECT_EQ(r.origy, 4);
  EXPECT_EQ(r.owner, 2);
  EXPECT_EQ(r.mnr, m);
  EXPECT_EQ(r.hp, montab[m].hp);
  EXPECT_EQ(r.fol, -1);
  EXPECT_EQ(r.deathx, -1);
  EXPECT_EQ(r.deathy, -1);
  EXPECT_EQ(r.xp, 0);
  EXPECT_EQ(r.flags, 0u);
  for (int16_t item : r.items) EXPECT_EQ(item, -1);
  EXPECT_EQ(r.spells[0], -1);
  EXPECT_EQ(r.memspells[0], -1);
  // The last three words of the array start at -1 and the one before them at 0; the checks sit on
  // both sides of that border.
  EXPECT_EQ(r.bat[UNITBATWORDS - 1], -1);
  EXPECT_EQ(r.bat[UNITBATWORDS - 3], -1);
  EXPECT_EQ(r.bat[UNITBATWORDS - 4], 0);
}

// Refused arguments must not use up a slot, so unitlast stays at -1. Owner -2 is the one negative
// player accepted here, while -1 and -3 are refused.
TEST_F(Unitstore, BadArgumentsMakeNoUnit) {
  const int32_t m = tmpl("Spearman");
  struct {
    int32_t player, mnr;
  } cases[] = {{0, -1}, {32, m}, {-1, m}, {-3, m}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.player << " mnr " << c.mnr);
    EXPECT_EQ(newunit(1, 1, c.player, -1, c.mnr), -1);
  }
  EXPECT_EQ(unitlast, -1);
  EXPECT_GE(newunit(-1, -1, -2, -1, m), 0);  // a slot that belongs to nobody yet
}

// A template of -1 is quietly refused, but one past the end of the table stops the program. The
// first number past the end is 5000, as the message shows.
TEST_F(UnitstoreDeath, TemplateBeyondTheTableIsFatal) {
  EXPECT_DEATH(newunit(1, 1, 0, -1, MAXMONSTERS), "bad mnr in newunit 5000");
}

// Slots are released as 2 and then 1, yet 1 is taken first: the lowest number wins, not the oldest
// release. With 0 to 3 filled again the next unit gets 4.
TEST_F(Unitstore, RecycledSlotsComeBeforeNewOnes) {
  const int32_t m = tmpl("Spearman");
  for (int32_t i = 0; i < 4; i++) newunit(1, 1, 0, -1, m);
  release(2);
  release(1);
  // Asking for a recycled slot doesn't fill it. The record still counts as released, so newunit
  // gets the same number next.
  EXPECT_EQ(allocunit(0), 1);
  EXPECT_EQ(newunit(1, 1, 3, -1, m), 1);
  EXPECT_EQ(newunit(1, 1, 3, -1, m), 2);
  EXPECT_EQ(newunit(1, 1, 3, -1, m), 4);
}

// Death alone doesn't free a slot, since others may still refer to the record. Only xp at -1 marks
// it as released.
TEST_F(Unitstore, DeadButUnreleasedSlotsStayTaken) {
  const int32_t m = tmpl("Spearman");
  newunit(1, 1, 0, -1, m);
  unittab[0].hp = 0;  // dead, xp still 0
  EXPECT_EQ(newunit(1, 1, 0, -1, m), 1);
}

// Slot 3 is held for player 4 and slot 1 is open to anyone. Player 4 gets 3 although 1 is lower,
// because the reserved slots are searched first.
TEST_F(Unitstore, ReservedSlotWinsOverALowerRecyclableOne) {
  const int32_t m = tmpl("Spearman");
  for (int32_t i = 0; i < 5; i++) newunit(1, 1, 0, -1, m);
  release(1);
  release(3, 4);
  EXPECT_EQ(allocunit(4), 3);
  EXPECT_EQ(allocunit(5), 1);  // another player takes only the free slot
  EXPECT_EQ(allocunit(-2), 1); // nor does a slot for nobody
}

// Both slots look released, but each is bound to a unique template, one open to anyone and one
// held for player 6. Neither may be handed out, or the unique unit's record would be lost.
TEST_F(Unitstore, UniqueTemplatesSlotIsNeverRecycledOrReserved) {
  const int32_t rider = tmpl("Apocalyptic Rider");
  const int32_t m = tmpl("Spearman");
  newunit(1, 1, 0, -1, m);
  newunit(1, 1, 0, -1, rider);
  release(1);
  release(0, 6);
  unittab[0].mnr = static_cast<int16_t>(rider + 1);  // a reserved slot bound to another unique rider
  // With both old slots barred, each call gives a new number. Unlike a recycled slot, a new one
  // raises unitlast at once, so the second call gives 3 although no unit was made in 2.
  EXPECT_EQ(allocunit(6), 2);
  EXPECT_EQ(allocunit(-1), 3);
}

// Slot 0 is held for the very player asking, yet a temporary unit takes the open slot 2, so a
// short-lived unit doesn't use up a reservation.
TEST_F(Unitstore, TemporaryUnitsSkipReservedSlots) {
  const int32_t m = tmpl("Spearman");
  for (int32_t i = 0; i < 3; i++) newunit(1, 1, 0, -1, m);
  release(0, 1);
  release(2);
  for (int32_t follow : {FOL_PREVIEW, FOL_BATTLE}) {
    SCOPED_TRACE(follow);
    const int32_t u = newunit(1, 1, 1, follow, m);
    EXPECT_EQ(u, 2);
    EXPECT_EQ(unittab[u].flags, UST_TEMPORARY);
    EXPECT_EQ(unittab[u].fol, follow);
    // The slot is released with the kill, with no call to markreleased here, so the second pass of
    // the loop gets number 2 again.
    killunit(u);
    EXPECT_EQ(unittab[u].owner, -1);  // released at once
    EXPECT_EQ(unittab[u].xp, -1);
  }
}

// Only the hit points are filled in, which is enough to make every record count as taken. The
// failure must come through newunit for lasting and temporary units, and through newcom too.
TEST_F(Unitstore, OutOfUnitsGivesMinusOne) {
  const int32_t m = tmpl("Spearman");
  unitlast = MAXUNITS - 1;
  for (int32_t u = 0; u < MAXUNITS; u++) unittab[u].hp = 1;
  EXPECT_EQ(allocunit(0), -1);
  EXPECT_EQ(newunit(1, 1, 0, -1, m), -1);
  EXPECT_EQ(newunit(1, 1, 0, FOL_PREVIEW, m), -1);
  EXPECT_EQ(newcom(1, 1, 0, m), -1);
}

// Making a unique template again doesn't add a second unit. The old record is used again under the
// same number, the counts on both squares change, and the commander that named it is deleted.
TEST_F(Unitstore, UniqueTemplateMovesItsOneUnit) {
  const int32_t god = tmpl("God");
  const int32_t c = newcom(2, 2, 0, god);
  const int32_t u = comtab[c].unr;
  EXPECT_EQ(squnits[2][2], 1);
  const int32_t again = newunit(5, 6, 1, -1, god);
  EXPECT_EQ(again, u);
  EXPECT_EQ(unittab[u].x, 5);
  EXPECT_EQ(unittab[u].owner, 1);
  EXPECT_EQ(unittab[u].origx, 0);  // a reused unique slot keeps no creation square
  EXPECT_EQ(squnits[2][2], 0);
  EXPECT_EQ(squnits[5][6], 1);
  EXPECT_STREQ(comtab[c].name, "(deleted com)");
  EXPECT_EQ(comtab[c].unr, -1);
}

// The follow value is dropped both for a real commander number and for FOL_BATTLE.
TEST_F(Unitstore, StationaryTemplateFollowsNobody) {
  const int32_t m = tmpl("Spearman");
  const int32_t c = newcom(1, 1, 0, tmpl("Captain"));
  montab[m].move |= MV_STATIONARY;
  EXPECT_EQ(unittab[newunit(1, 1, 0, c, m)].fol, -1);
  EXPECT_EQ(unittab[newunit(1, 1, 0, FOL_BATTLE, m)].fol, -1);
}

TEST_F(Unitstore, SquareCountsAndArmyOwner) {
  const int32_t m = tmpl("Spearman");
  newunit(4, 4, 3, -1, m);
  EXPECT_EQ(squnits[4][4], 1);
  EXPECT_EQ(squares[4][4].defender, 3);
  // A second owner's unit raises the count but doesn't take the square over from the first.
  newunit(4, 4, 5, -1, m);
  EXPECT_EQ(squnits[4][4], 2);
  EXPECT_EQ(squares[4][4].defender, 3);
  // Adding one to the mark would turn -1 into 0 and the battle would be lost, so the count must be
  // left alone.
  squnits[6][6] = -1;  // a pending battle keeps its mark
  newunit(6, 6, 3, -1, m);
  EXPECT_EQ(squnits[6][6], -1);
  // Units of the terrain owner aren't counted on their square when made, so they mustn't be taken
  // off the count when killed either. The count is set to 1 by hand to show that the kill leaves
  // it.
  const int32_t wall = newunit(7, 7, PL_TERRAIN, -1, m);
  EXPECT_EQ(squnits[7][7], 0);
  squnits[7][7] = 1;
  killunit(wall);
  EXPECT_EQ(squnits[7][7], 1);
}

// The record is taken off the map but keeps its owner.
TEST_F(Unitstore, KillunitTakesTheUnitOffItsSquare) {
  const int32_t m = tmpl("Spearman");
  const int32_t u = newunit(4, 4, 3, -1, m);
  killunit(u);
  EXPECT_EQ(unittab[u].hp, UNIT_REMOVED);
  EXPECT_EQ(unittab[u].x, -1);
  EXPECT_EQ(unittab[u].y, -1);
  EXPECT_EQ(unittab[u].fol, -1);
  EXPECT_EQ(unittab[u].owner, 3);  // a lasting unit waits for its release
  EXPECT_EQ(squnits[4][4], 0);
}

TEST_F(Unitstore, KillingACommandersUnitReleasesItsArmy) {
  const int32_t m = tmpl("Spearman");
  const int32_t c = newcom(1, 1, 0, tmpl("Captain"));
  const int32_t a = newunit(1, 1, 0, c, m), b = newunit(1, 1, 0, c, m);
  EXPECT_EQ(unittab[a].fol, c);
  // The followers hold the commander's number in fol. If it stayed, they would follow whichever
  // commander got that number next.
  killunit(comtab[c].unr);
  EXPECT_EQ(comtab[c].unr, -1);
  EXPECT_EQ(unittab[a].fol, -1);
  EXPECT_EQ(unittab[b].fol, -1);
}

// The commander is made together with its own unit, which follows nobody. The plan, the target and
// the cached values must start out as unset, because the slot may have had another commander
// before.
TEST_F(Unitstore, NewcomStartsAFreshCommander) {
  const int32_t captain = tmpl("Captain");
  const int32_t c = newcom(3, 3, 1, captain);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(comlast, 0);
  const com &k = comtab[c];
  EXPECT_GE(k.unr, 0);
  EXPECT_EQ(unittab[k.unr].mnr, captain);
  EXPECT_EQ(unittab[k.unr].fol, -1);
  EXPECT_EQ(k.reservedfor, -1);
  EXPECT_EQ(k.destx, -1);
  EXPECT_EQ(k.desty, -1);
  EXPECT_EQ(k.aplcache, APLNOTCACHED);
  EXPECT_EQ(k.insanity, 0);
  // Ids run from 0 up to but not including MAXCOMID.
  EXPECT_GE(k.comid, 0);
  EXPECT_LT(k.comid, MAXCOMID);
  EXPECT_GT(strlen(k.name), 0u);  // a personal name from the template's name list
  EXPECT_STRNE(k.name, "???");
  EXPECT_EQ(complan[c][PLAN_KIND], 0);
  EXPECT_EQ(complan[c][PLAN_WORD4], -1);
  EXPECT_EQ(comexplorex[c], -1);
}

TEST_F(Unitstore, NewcomReleasesUnitsThatFollowedTheOldNumber) {
  const int32_t m = tmpl("Spearman");
  newcom(1, 1, 0, tmpl("Captain"));
  // The follow value 0 is the number of the commander made just before.
  const int32_t stray = newunit(1, 1, 0, 0, m);
  // Only the commander's link to its unit is cut; the stray still follows number 0 until newcom
  // clears it, or it would join the new commander's army.
  setcomunit(0, -1);  // the commander slot became free
  EXPECT_EQ(newcom(1, 1, 0, tmpl("Captain")), 0);
  EXPECT_EQ(unittab[stray].fol, -1);
}

// Commander slots follow the same order as unit slots: reserved for the player, then the lowest
// free one, then a new one. With 0 and 2 taken again, player 5's next commander gets 3.
TEST_F(Unitstore, CommanderSlotsReservedAndFree) {
  const int32_t captain = tmpl("Captain");
  for (int32_t i = 0; i < 3; i++) newcom(1, 1, 0, captain);
  setcomunit(0, -1);
  comtab[0].reservedfor = 7;
  setcomunit(2, -1);
  EXPECT_EQ(newcom(1, 1, 7, captain), 0);  // the reserved slot for its player
  EXPECT_EQ(newcom(1, 1, 5, captain), 2);  // the first free unreserved one for others
  EXPECT_EQ(newcom(1, 1, 5, captain), 3);
  EXPECT_EQ(comlast, 3);
  // A missing player or template gives no commander and leaves the slots alone.
  EXPECT_EQ(newcom(1, 1, -1, captain), -1);
  EXPECT_EQ(newcom(1, 1, 0, -1), -1);
}

TEST_F(Unitstore, StartInsanityVariesAroundTheTemplateValue) {
  const int32_t m = tmpl("Mad Cultist");
  const int32_t s = monability(m, FX_STARTINSANITY);
  // Without a start value in the template the bounds below would test nothing, so the test stops
  // here in that case.
  ASSERT_GT(s, 0);
  // The value is drawn at random, so thirty commanders are made to give a draw outside the range
  // of two either way a fair chance to show.
  for (int32_t i = 0; i < 30; i++) {
    const int32_t c = newcom(1, 1, 0, m);
    EXPECT_GE(comtab[c].insanity, s - 2);
    EXPECT_LE(comtab[c].insanity, s + 2);
  }
}

// Ids are drawn, not counted, so each pair is compared: 50 commanders make 1225 pairs.
TEST_F(Unitstore, CommanderIdsAreUnique) {
  const int32_t captain = tmpl("Captain");
  for (int32_t i = 0; i < 50; i++) newcom(1, 1, 0, captain);
  for (int32_t a = 0; a <= comlast; a++)
    for (int32_t b = a + 1; b <= comlast; b++) EXPECT_NE(comtab[a].comid, comtab[b].comid);
}

TEST_F(Unitstore, AllocunitFreesACommanderThatStillNamesTheSlot) {
  const int32_t c = newcom(1, 1, 0, tmpl("Captain"));
  const int32_t u = comtab[c].unr;
  // The unit is released without a word to its commander, which still names the slot. Handing the
  // slot out must cut that link, or the old commander would lead whatever unit comes next.
  release(u);
  EXPECT_EQ(allocunit(0), u);
  EXPECT_EQ(comtab[c].unr, -1);
}

TEST_F(Unitstore, GrowingTemplateStartsFromItsGrowthValue) {
  const int32_t m = tmpl("Spearman");
  setmonability(m, FX_GROWHP, 30);
  setmonability(m, fxid("shrinkhp"), 20);
  // The growth start lasts only during creation; the new unit ends with its
  // maximum hit points.
  const int32_t u = newunit(1, 1, 0, -1, m);
  EXPECT_EQ(unittab[u].hp, montab[m].hp);
}

// The five units at (2, 2) have numbers 0 to 4 and the one at (3, 3) number 5. The steps build on
// each other, so the counts further down depend on the conversions and kills before them.
TEST_F(Unitstore, NamedUnitsAreCountedRemovedAndConverted) {
  const int32_t spear = tmpl("Spearman");
  for (int32_t i = 0; i < 5; i++) newunit(2, 2, 1, -1, spear);
  newunit(3, 3, 4, -1, spear);
  EXPECT_EQ(countnamedunits(2, 2, "Spearman"), 5);
  // The count also leaves behind the owner of a unit it found, and sets it to -1 when it finds
  // none. It must be read before the next count.
  EXPECT_EQ(lastfoundowner, 1);
  EXPECT_EQ(countnamedunits(-1, -1, "Spearman"), 6);
  EXPECT_EQ(countnamedunits(2, 2, "spearman"), 0);  // exact names only
  EXPECT_EQ(lastfoundowner, -1);

  int32_t out[4];
  // Conversion starts at the lowest number and stops after the two asked for. The numbers go to
  // the list, closed by -1 if there is room.
  EXPECT_EQ(convertnamedunits(1, 2, 2, "Spearman", "Swordsman", 2, 0, out, 4), 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], -1);
  // Several rows share the name; the conversion may take any of them.
  EXPECT_STREQ(montab[unittab[0].mnr].name, "Swordsman");
  EXPECT_EQ(unittab[2].mnr, spear);
  // An unknown target name changes no unit, but the list is still closed with -1, so it doesn't
  // show the former result.
  EXPECT_EQ(convertnamedunits(1, 2, 2, "Spearman", "No Such Thing", 9, 0, out, 4), 0);
  EXPECT_EQ(out[0], -1);
  // A negative coordinate isn't a wildcard here as it is for the count. No list is needed when its
  // size is given as 0.
  EXPECT_EQ(convertnamedunits(1, -1, 2, "Spearman", "Swordsman", 9, 0, nullptr, 0), 0);

  // Four spearmen are left, three at (2, 2) and one at (3, 3). With -1 for owner and place any of
  // them qualify, and the limit of 2 leaves two.
  killnamedunits(-1, -1, -1, "Spearman", 2);
  EXPECT_EQ(countnamedunits(-1, -1, "Spearman"), 2);
  killnamedunits(4, 3, 3, "Spearman", 9);
  EXPECT_EQ(countnamedunits(3, 3, "Spearman"), 0);
}

// The unit must keep its number, because other records may refer to it. Only its template changes
// and a commander record now names it.
TEST_F(Unitstore, ConversionToACommanderKeepsTheUnit) {
  const int32_t spear = tmpl("Spearman");
  const int32_t u = newunit(2, 2, 1, -1, spear);
  EXPECT_EQ(convertnamedunits(1, 2, 2, "Spearman", "Captain", 1, 1, nullptr, 0), 1);
  const int32_t c = unitcom(u);
  ASSERT_GE(c, 0);
  EXPECT_EQ(unittab[u].mnr, tmpl("Captain"));
  EXPECT_EQ(squnits[2][2], 1);  // the commander's own fresh unit is gone again
}

// A unit that leaves its army by a change of template (raised to command,
// turned into a stupid or stationary kind) or because its unique template is
// made again elsewhere leaves the army's count of followers right.
TEST_F(Unitstore, AUnitLeavingItsArmyByAChangeLeavesTheCountRight) {
  const int32_t spear = tmpl("Spearman");
  const struct {
    const char *what;
    // The conversions find their unit by name and square, so only the last case needs the number.
    std::function<void(int32_t u)> change;
  } cases[] = {
      {"raised to command", [](int32_t) { convertnamedunits(0, 2, 2, "Spearman", "Captain", 1, 1, nullptr, 0); }},
      {"turned stupid",
       [](int32_t) {
         // The attribute is set here and not before the loop, because each case starts from a
         // fresh set of templates.
         montab[tmpl("Zweihander")].move |= MV_STUPID;
         convertnamedunits(0, 2, 2, "Spearman", "Zweihander", 1, 0, nullptr, 0);
       }},
      {"its unique template made again", [](int32_t u) { newunit(5, 6, 1, -1, unittab[u].mnr); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture has already run SetUp once for the test, so the old world is closed before a new
    // one is opened for each case.
    TearDown();
    SetUp();
    const int32_t leader = newcom(2, 2, 0, tmpl("Captain"));
    const int32_t u = newunit(2, 2, 0, leader, spear);
    newunit(2, 2, 0, leader, tmpl("Archer"));
    // The template becomes unique only after its first unit has joined the army as an ordinary
    // follower.
    if (std::string(c.what) == "its unique template made again") setmonability(spear, FX_UNIQUE, 1);
    // The spearman and the archer make 2. The archer has a different name, so the change doesn't
    // touch it and the count must end at 1.
    ASSERT_EQ(countfollowers(leader), 2);
    c.change(u);
    EXPECT_EQ(countfollowers(leader), 1);
  }
}

// A unit as newunit or newbareunit left it: its number, its record's bytes
// and the generator after it.
struct madeunit {
  int32_t unr;
  // Whole records are compared as bytes, so a field added to the unit later is covered without a
  // change here.
  std::vector<uint8_t> record;
  // Equal states mean that both ways drew the same random numbers. A draw left out would change
  // every later event of a game with the same seed.
  randstate after;
};

// The answer must be true only if creation would give the template no item, spell or affliction.
// Names count as well as abilities, since some templates get their things by name.
TEST_F(Unitstore, TemplatesThatGetNothingAtCreation) {
  constexpr int32_t T = 11;
  const struct {
    const char *what;
    const char *name;
    int32_t id, value;  // an ability of the template, 0 none
    bool spellslot;
    bool nothing;
  } cases[] = {
      {"a plain template", "Test Plain", 0, 0, false, true},
      {"independents' treasure", "Test Plain", fxid("indepitem"), 5, false, false},
      {"a random item", "Test Plain", fxid("randomitem"), 1, false, false},
      {"a random weapon", "Test Plain", fxid("randomweapon"), 20, false, false},
      {"a random trinket", "Test Plain", fxid("randommisc"), 20, false, false},
      {"a rare item", "Test Plain", fxid("randomrare"), 1, false, false},
      {"minor afflictions", "Test Plain", fxid("minorstartaff"), 30, false, false},
      {"a given item", "Test Plain", 74, 12, false, false},
      {"the last given item", "Test Plain", 77, 12, false, false},
      {"a negative chance still counts", "Test Plain", fxid("randomweapon"), -5, false, false},
      {"a spell slot", "Test Plain", 0, 0, true, false},
      {"an item by name", "Great Archon", 0, 0, false, false},
      {"a rider's tool", "Apocalyptic Rider", 0, 0, false, false},
      {"an unrelated ability", "Test Plain", fxid("ship"), 1, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The row is written anew for each case without a SetUp. The last case expects true, so this
    // call must also clear the abilities and the spell slot left by the cases before.
    plaintemplate(T, c.name);
    if (c.id > 0) setmonability(T, c.id, c.value);
    if (c.spellslot) montab[T].weapons[0] = {3, 1, 2};
    EXPECT_EQ(equipsnothing(T), c.nothing);
  }
  // Numbers outside the table give false instead of an error.
  EXPECT_FALSE(equipsnothing(-1));
  EXPECT_FALSE(equipsnothing(MAXMONSTERS));
}

// Makes the same units by both ways from the same start and compares number, record and generator
// after each one. The shorter way may replace newunit only if nothing differs.
TEST_F(Unitstore, BareUnitsAreTheUnitsNewunitMakes) {
  usecompileditems();
  std::vector<int32_t> bare;
  for (int32_t m = 0; m <= monlast; m++)
    if (equipsnothing(m)) bare.push_back(m);
  // Guards against an empty run: if equipsnothing said no to nearly everything, the comparisons
  // below would pass without testing much.
  ASSERT_GT(bare.size(), 100u);
  // Every template that gets nothing, made in turn by each way, for the
  // terrain, the independents and a player, lasting and temporary; a
  // blessing on the owner leaves it to newunit's own way.
  const struct {
    const char *what;
    int32_t player, follow;
    bool blessed;
  } cases[] = {
      {"battlefield pieces", PL_TERRAIN, FOL_BATTLE, false},
      {"battle map pieces", PL_TERRAIN, FOL_NONE, false},
      {"independents", PL_INDEPENDENTS, FOL_NONE, false},
      {"a player's units", 3, FOL_NONE, false},
      {"a preview", 3, FOL_PREVIEW, false},
      {"a blessed player", 3, FOL_BATTLE, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<madeunit> made[2];
    for (int32_t way = 0; way < 2; way++) {
      // Both ways must start from the same empty store, as a unit left over from the first way
      // would shift the numbers. SetUp also undoes the blessing and the item setup, so these are
      // repeated.
      SetUp();
      usecompileditems();
      if (c.blessed) bless(c.player, fxid("randomweapon"), 100);
      // Seeded after the setup, so that any draws made there don't count and both ways begin at
      // the same point of the sequence.
      seedrnd(97);
      for (const int32_t m : bare) {
        const int32_t u = way == 0 ? newunit(4, 4, c.player, c.follow, m) : newbareunit(4, 4, c.player, c.follow, m);
        ASSERT_GE(u, 0);
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&unittab[u]);
        // The record and the state are copied at once, before the next unit moves the generator
        // on.
        made[way].push_back({u, std::vector<uint8_t>(bytes, bytes + sizeof(unit)), rndstate()});
      }
    }
    for (size_t i = 0; i < bare.size(); i++) {
      SCOPED_TRACE(montab[bare[i]].name);
      const madeunit &a = made[0][i], &b = made[1][i];
      // A wrong number or generator state would make all later units differ too, so the test stops
      // there. A differing record alone is reported and the run goes on.
      ASSERT_EQ(a.unr, b.unr);
      EXPECT_EQ(a.record, b.record);
      ASSERT_EQ(a.after.pos, b.after.pos);
      ASSERT_EQ(a.after.rot, b.after.rot);
      ASSERT_EQ(a.after.xr, b.after.xr);
    }
  }
}
