// Wandering commanders: resting, staying home while their plane sleeps,
// teleporting alone, falling on their neighbours, ending a crusade, dropping
// a destination they may not enter, and leaving the path search as they
// found it.
#include "turn/wanderers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/strength.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "movement/complan.h"
#include "movement/pathfind.h"
#include "movement/viewmove.h"
#include "movement/wanderers.h"
#include "support/unitfixture.h"
#include "turn/specialturns.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "worldgen/planes.h"

namespace {

// Plays single passes of movewanderers over small hand-built worlds and judges them by the tables
// they leave: unit positions, hit points, the commander a unit follows, the stored destination and
// the globals of the path search. A test gives WANDERER a kind through an ability, places it as a
// commander, runs the pass for its owner and reads unittab through comtab[cnr].unr. The tests
// built on a table of cases call SetUp and TearDown again for every case, so abilities and globals
// have to be set after that inner SetUp. Where chance matters, the generator is seeded last, just
// before the pass.
constexpr int32_t WANDERER = 1900, ANIMAL = 1901, PLAIN = 1902;

class Wanderers : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    // Raised but not lowered: the three test templates must lie within the table, and a longer
    // table keeps its end.
    if (monlast < PLAIN) monlast = PLAIN;
    plaintemplate(WANDERER, "Test Wanderer");
    plaintemplate(ANIMAL, "Test Animal");
    plaintemplate(PLAIN, "Test Plain");
    // PLAIN goes without this mark, which lets the crusade test place a unit that is no animal.
    montab[ANIMAL].spec = SPEC_ANIMAL;
    // Gathering animals shows that the wanderer had its turn.
    setmonability(WANDERER, fxid("pickupanimals"), 1);
    deletemsgs(-1);
  }
  void TearDown() override {
    // The crusade test leaves 2 or 40 here; -1 stands for no target.
    crusadetarget = -1;
    deletemsgs(-1);
    unitworld::TearDown();
  }
  // A wanderer of the owner on (x, y) with a free animal beside it.
  int32_t wanderer(int32_t owner, int32_t x, int32_t y, int32_t &animal) {
    // Returns the commander's number, not its unit's. The animal is placed under no commander, so
    // its fol is FOL_NONE until a pass in which the wanderer acts sets it to cnr.
    const int32_t cnr = putcom(x, y, owner, WANDERER);
    animal = putunit(x, y, owner, ANIMAL);
    return cnr;
  }
};

// Ability 1209 serves any owner, and four owners have an ability of their own that goes before it.
// For PL_HADES, 1209 at 4 gives kind 4; once 1212 is set to 9 the answer is 9.
TEST_F(Wanderers, KindsFollowTheOwner) {
  struct kindcase {
    int32_t owner;
    int32_t id;
  };
  const kindcase cases[] = {{PL_INDEPENDENTS, 1210}, {PL_HADES, 1212}, {PL_INFERNO, 1211}, {PL_CELESTIAL, 1213}};
  for (const kindcase &c : cases) {
    SCOPED_TRACE(c.owner);
    SetUp();
    setmonability(WANDERER, 1209, 4);
    const int32_t u = putunit(5, 5, c.owner, WANDERER);
    EXPECT_EQ(wanderkind(u, c.owner), 4);
    setmonability(WANDERER, c.id, 9);
    EXPECT_EQ(wanderkind(u, c.owner), 9);
    // The unit still belongs to c.owner, so this shows that the owner passed in decides, not the
    // one stored with the unit: slot 3 falls back to 1209.
    EXPECT_EQ(wanderkind(u, 3), 4);
    TearDown();
  }
}

// With two months of rest, the first two passes raise the count to 1 and 2 and do nothing else.
// The third finds the rest complete, lets the wanderer act and leaves the count at 2.
TEST_F(Wanderers, ARestingWandererCountsItsMonths) {
  setmonability(WANDERER, 1209, 1);
  setmonability(WANDERER, FX_WANDERRESTMONTHS, 2);
  int32_t animal = -1;
  const int32_t cnr = wanderer(3, 5, 5, animal);
  const int32_t own = comtab[cnr].unr;
  for (int32_t turn = 1; turn <= 2; turn++) {
    SCOPED_TRACE(turn);
    movewanderers(3);
    EXPECT_EQ(getextraability(own, FX_WANDERRESTCOUNT), turn);
    EXPECT_EQ(unittab[animal].fol, FOL_NONE);
  }
  movewanderers(3);
  EXPECT_EQ(getextraability(own, FX_WANDERRESTCOUNT), 2);
  EXPECT_EQ(unittab[animal].fol, cnr);
}

// The months rested are kept among the unit's own extra abilities. With all MAXUFX slots taken the
// count cannot be stored, reads 0 in every pass, and the rest of one month does not end.
TEST_F(Wanderers, ARestingWandererWithoutAFreeSlotNeverMoves) {
  setmonability(WANDERER, 1209, 1);
  setmonability(WANDERER, FX_WANDERRESTMONTHS, 1);
  int32_t animal = -1;
  const int32_t cnr = wanderer(3, 5, 5, animal);
  unit &u = unittab[comtab[cnr].unr];
  for (int32_t i = 0; i < MAXUFX; i++) {
    // None of these filler ids may be FX_WANDERRESTCOUNT, or the count read below would be 1
    // instead of 0.
    u.ufx[i] = static_cast<int16_t>(66 + i);
    u.ufxval[i] = 1;
  }
  for (int32_t turn = 0; turn < 3; turn++) movewanderers(3);
  EXPECT_EQ(getextraability(comtab[cnr].unr, FX_WANDERRESTCOUNT), 0);
  EXPECT_EQ(unittab[animal].fol, FOL_NONE);
}

// Sleep takes two things at once: celestialactive at 0 and a wanderer standing inside the
// celestial plane. The cases lift one condition at a time.
TEST_F(Wanderers, TheCelestialHostSleepsOnlyInItsPlane) {
  setmonability(WANDERER, 1213, 1);
  // Taken from the plane's own left edge, so the square stays inside it wherever the plane is laid
  // out.
  const int32_t cx = planes[PLANE_CELESTIAL].x0 + 3;
  struct celcase {
    const char *what;
    int32_t x;
    int32_t active;
    bool turn;
  };
  const celcase cases[] = {{"home, asleep", cx, 0, false},
                           {"home, awake", cx, 1, true},
                           {"abroad, asleep", 5, 0, true}};
  for (const celcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    setmonability(WANDERER, 1213, 1);
    celestialactive = c.active;
    int32_t animal = -1;
    const int32_t cnr = wanderer(PL_CELESTIAL, c.x, 5, animal);
    movewanderers(PL_CELESTIAL);
    EXPECT_EQ(unittab[animal].fol == cnr, c.turn);
    TearDown();
  }
  // The last case already leaves 0, but TearDown does not reset this global, so the line keeps
  // later tests right if the cases change.
  celestialactive = 0;
}

// The jump covers the whole way from (5, 5) to (20, 12) in one pass. The animal stays free
// although the wanderer can gather animals, so nothing is picked up before it leaves. Arrival
// clears the destination.
TEST_F(Wanderers, ATeleportingWandererArrivesAlone) {
  setmonability(WANDERER, 1209, 1);
  setmonability(WANDERER, fxid("maptele"), 1);
  int32_t animal = -1;
  const int32_t cnr = wanderer(3, 5, 5, animal);
  comexplorex[cnr] = 20;
  comexplorey[cnr] = 12;
  movewanderers(3);
  const unit &u = unittab[comtab[cnr].unr];
  EXPECT_EQ(u.x, 20);
  EXPECT_EQ(u.y, 12);
  EXPECT_EQ(unittab[animal].x, 5);
  EXPECT_EQ(unittab[animal].fol, FOL_NONE);
  EXPECT_EQ(comexplorex[cnr], -1);
}

// These are the resting values: no allowance for sea or sky, no class avoided, no target square.
// Anything left over would bend the next search that reads them.
TEST_F(Wanderers, ThePathSearchIsLeftAsFound) {
  setmonability(WANDERER, 1209, 2);
  int32_t animal = -1;
  wanderer(3, 5, 5, animal);
  movewanderers(3);
  EXPECT_EQ(maxseas, 0);
  EXPECT_EQ(maxskys, 0);
  EXPECT_EQ(wayavoidclass, 0);
  EXPECT_EQ(waytargetx, -1);
  EXPECT_EQ(waytargety, -1);
}

TEST_F(Wanderers, AWatchingPlayerSeesTheStepsItTakes) {
  // The same wandering seen by a watcher with a delay and unseen: the steps
  // are shown to the one, and the world and the draws end alike.
  std::string logs[2];
  int32_t where[2][2];
  randstate after[2];
  // Both settings outlive the test, so they are put back after the loop.
  const int32_t savedwatch = watchplayer, saveddelay = aidelay;
  for (int32_t seen = 0; seen < 2; seen++) {
    SCOPED_TRACE(seen);
    SetUp();
    setmonability(WANDERER, 1209, 2);
    int32_t animal = -1;
    const int32_t cnr = wanderer(3, 5, 5, animal);
    comexplorex[cnr] = 12;
    comexplorey[cnr] = 5;
    watchplayer = 0;
    aidelay = seen ? 100 : 0;
    // Seeded after the world is built, so both runs enter the pass with the same generator state.
    seedrnd(5);
    debuglevel = 1;
    testing::internal::CaptureStdout();
    movewanderers(3);
    logs[seen] = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    disarmviewmove();
    where[seen][0] = unittab[comtab[cnr].unr].x;
    where[seen][1] = unittab[comtab[cnr].unr].y;
    // Read before TearDown, so that only the pass can have moved the generator on.
    after[seen] = rndstate();
    TearDown();
  }
  watchplayer = savedwatch;
  aidelay = saveddelay;
  EXPECT_EQ(logs[0].find("startviewmove"), std::string::npos);
  EXPECT_NE(logs[1].find("startviewmove p0 "), std::string::npos) << logs[1];
  EXPECT_GT(where[1][0], 5);  // it went its way
  EXPECT_EQ(where[0][0], where[1][0]);
  EXPECT_EQ(where[0][1], where[1][1]);
  // Equal states mean that showing the steps takes no draws of its own; otherwise a watched game
  // would part from an unwatched one.
  EXPECT_TRUE(after[0] == after[1]);
}

// Settings of the path search that the pass changes on its way.
TEST_F(Wanderers, ThePassResetsThePathSearchItChanged) {
  struct searchcase {
    const char *what;
    int32_t kind;
    int32_t bravery;
    bool tired;
  };
  const searchcase cases[] = {{"a crusader avoids a class", 2, 0, false},
                              {"a tired wanderer keeps off the sea", 1, 0, true},
                              {"a timid wanderer aims at its destination", 1, -50, false}};
  for (const searchcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    setmonability(WANDERER, 1209, c.kind);
    // A bravery of 0 in the table means that the ability is left unset.
    if (c.bravery != 0) setmonability(WANDERER, FX_BRAVERY, c.bravery);
    int32_t animal = -1;
    const int32_t cnr = wanderer(3, 5, 5, animal);
    if (c.tired) unittab[comtab[cnr].unr].flags |= UST_FATIGUED;
    comexplorex[cnr] = 12;
    comexplorey[cnr] = 9;
    // All five globals start away from their resting values, so the checks hold only if the pass
    // itself resets them.
    maxseas = maxskys = 7;
    wayavoidclass = 1;
    waytargetx = waytargety = 4;
    movewanderers(3);
    EXPECT_EQ(maxseas, 0);
    EXPECT_EQ(maxskys, 0);
    EXPECT_EQ(wayavoidclass, 0);
    EXPECT_EQ(waytargetx, -1);
    EXPECT_EQ(waytargety, -1);
    TearDown();
  }
}

// The record of the slot's "Crusade Finished" message, or null.
const message *crusadefinished(int32_t to) {
  // msglast is the index of the last message, not a count, hence the <=. The result points into
  // the table and holds only as long as the messages are left alone.
  for (int32_t m = 0; m <= msglast; m++)
    if (messages[m].to == to && strcmp(messages[m].title, "Crusade Finished") == 0) return &messages[m];
  return nullptr;
}

// The crusade ends when its target is missing, unplayed or out of range. The commander and the
// unit under it go, while a unit of the same owner on the same square stays.
TEST_F(Wanderers, AFinishedCrusadeLeavesTheWorld) {
  struct crusadecase {
    const char *what;
    int32_t target;
    const char *named;
  };
  const crusadecase cases[] = {{"no target", -1, "No Player"},
                               {"a target nobody plays", 2, "Test Lord"},
                               {"a target beyond the slots", 40, "No Player"}};
  // The whole record is kept because the cases overwrite the name in it.
  const player saved = playertab[2];
  for (const crusadecase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    controller[0] = CTRL_HUMAN;
    snprintf(playertab[2].name, sizeof playertab[2].name, "%s", "Test Lord");
    crusadetarget = c.target;
    setmonability(WANDERER, 1209, 2);
    const int32_t cnr = putcom(5, 5, 3, WANDERER);
    // Noted before the pass, since the checks need the dead commander's unit whatever becomes of
    // its comtab record.
    const int32_t own = comtab[cnr].unr;
    const int32_t crusader = putunit(5, 5, 3, ANIMAL, cnr);
    const int32_t bystander = putunit(5, 5, 3, PLAIN);
    // Commander, crusader and bystander make 3. The pass must bring the square's count down to 1
    // along with the deaths.
    ASSERT_EQ(squnits[5][5], 3);
    comexplorex[cnr] = comexplorey[cnr] = -1;
    movewanderers(3);
    EXPECT_LT(unittab[own].hp, 1);
    EXPECT_LT(unittab[crusader].hp, 1);
    EXPECT_GE(unittab[bystander].hp, 1);
    EXPECT_EQ(unittab[bystander].x, 5);
    EXPECT_EQ(squnits[5][5], 1);
    EXPECT_EQ(comexplorex[cnr], -1);
    const message *m = crusadefinished(0);
    ASSERT_NE(m, nullptr);
    // Slot 2 gives its name even with nobody playing it; -1 and 40 name no slot and must come out
    // as "No Player".
    EXPECT_EQ(std::string(m->text), std::string("The crusade against ") + c.named +
                                         " has come to an end. All crusaders have left Veltmark.");
    TearDown();
  }
  playertab[2] = saved;
  controller[0] = CTRL_NONE;
}

// The home becomes the destination in both cases. On land the dragon lands at (20, 12); at sea it
// stays at (5, 5), and the destination must still be cleared, not kept for another month.
TEST_F(Wanderers, ADestinationItMayNotEnterIsDroppedAtOnce) {
  struct destcase {
    const char *what;
    int16_t home;  // terrain of the dragon's home
    bool arrives;
  };
  const destcase cases[] = {{"a home on land is reached", TERR_PLAIN, true},
                            {"a home at sea is given up", TERR_SEA, false}};
  for (const destcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // A teleporting dragon away from home makes for its home without a way.
    setmonability(WANDERER, 1209, 9);
    setmonability(WANDERER, fxid("maptele"), 1);
    int32_t animal = -1;
    const int32_t cnr = wanderer(3, 5, 5, animal);
    unit &u = unittab[comtab[cnr].unr];
    u.origx = 20;
    u.origy = 12;
    squares[20][12].terrain = c.home;
    // No destination is stored, so the pass has to choose the home by itself.
    comexplorex[cnr] = comexplorey[cnr] = -1;
    movewanderers(3);
    EXPECT_EQ(u.x, c.arrives ? 20 : 5);
    EXPECT_EQ(u.y, c.arrives ? 12 : 5);
    EXPECT_EQ(comexplorex[cnr], -1);
    EXPECT_EQ(comexplorey[cnr], -1);
    TearDown();
  }
}

TEST_F(Wanderers, AttacksNeedAChanceAndAWeakEnoughNeighbour) {
  // Serves both as the owner of the neighbours and as the ability value that names them as the
  // target.
  constexpr int32_t ENEMY = 1;
  struct attackcase {
    const char *what;
    int32_t attackon;  // value of the attack ability, 0 none
    int32_t defenders;
    bool attacks;  // some seed falls on the neighbour
  };
  const attackcase cases[] = {{"chance 0: never by the random try", 0, 1, false},
                              {"its target, weak enough", ENEMY, 1, true},
                              {"its target, beyond twice its strength", ENEMY, 6, false},
                              {"another slot than its target", 2, 1, false}};
  for (const attackcase &c : cases) {
    SCOPED_TRACE(c.what);
    bool attacked = false;
    // One attack in twelve seeds is enough for a case that expects one; a case that expects none
    // must hold for all twelve.
    for (uint32_t seed = 1; seed <= 12; seed++) {
      SetUp();
      setmonability(WANDERER, 1209, 1);
      if (c.attackon > 0) setmonability(WANDERER, fxid("wanderattack"), c.attackon);
      const int32_t cnr = putcom(10, 10, 3, WANDERER);
      for (int32_t i = 0; i < c.defenders; i++) putunit(9, 10, ENEMY, ANIMAL);
      const int32_t s = comarmystrength(cnr);
      // Checks the setup itself: one defender must lie within twice the wanderer's strength and
      // six beyond it, or the cases would not test the limit.
      if (c.defenders == 1) EXPECT_LE(armystrength(-1, 9, 10, 1), 2 * s);
      else EXPECT_GT(armystrength(-1, 9, 10, 1), 2 * s);
      // Its destination lies the other way.
      comexplorex[cnr] = 20;
      comexplorey[cnr] = 10;
      seedrnd(seed);
      movewanderers(3);
      const unit &u = unittab[comtab[cnr].unr];
      // An attack shows as a step west of column 10 or as a negative unit count on the neighbour's
      // square. Without one the wanderer must have gone east, which proves that it did move.
      if (u.x < 10 || squnits[9][10] < 0) attacked = true;
      else EXPECT_GT(u.x, 10) << "seed " << seed;
      TearDown();
    }
    EXPECT_EQ(attacked, c.attacks);
  }
}

}  // namespace
