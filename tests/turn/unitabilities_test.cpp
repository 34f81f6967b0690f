// The monthly ability steps of units: kings and their guards, mother spawns,
// growth, infernal sinners on a destroyed gateway, colonies, grave robbing
// and soul contracts.
#include "turn/unitabilities.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/messages.h"
#include "turn/unitmonth.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

namespace {

// The growth test expects BODY to turn into GROWN, the next number up, so these two must stay
// neighbours.
constexpr int32_t BODY = 1900, GROWN = 1901, OTHER = 1902;
constexpr int32_t P = 0;
constexpr int16_t KINGSCASTLE = 124, DESTROYEDGATEWAY = 200, INFERNOGATEWAY = 201, GRAVEYARD = 16, FARM = 5,
                  VILLAGE = 18;

class UnitAbilities : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    makeallplanes(20, 10);
    monlast = OTHER;
    plaintemplate(BODY, "Test Body");
    plaintemplate(GROWN, "Test Grown");
    plaintemplate(OTHER, "Test Other");
    // Slots without a controller come first and then two human players, so that a message meant
    // for other players has a second reader in P + 1. The message list is emptied here and in
    // TearDown, because the tests count titles and would count those of an earlier case too.
    for (int32_t p = 0; p < MAXPLAYERS; p++) controller[p] = CTRL_NONE;
    controller[P] = controller[P + 1] = CTRL_HUMAN;
    deletemsgs(-1);
  }
  void TearDown() override {
    deletemsgs(-1);
    unitworld::TearDown();
  }
};

int32_t messagestitled(int32_t to, const char *title) {
  int32_t n = 0;
  for (int32_t m = 0; m <= msglast; m++)
    if (messages[m].to == to && strcmp(messages[m].title, title) == 0) n++;
  return n;
}

// Gives the earliest message with a recipient of 0 or more, or nullptr if there is none. The
// result points into the message table itself, so it must be read before TearDown deletes the
// messages.
const message *firsttitled(const char *title) {
  for (int32_t m = 0; m <= msglast; m++)
    if (messages[m].to >= 0 && strcmp(messages[m].title, title) == 0) return &messages[m];
  return nullptr;
}

int32_t named(int32_t x, int32_t y, const char *name) { return countnamedunits(x, y, name); }

// Looks up a citadel terrain on land instead of fixing its number, starting at 1. It gives -1 if
// there is none, and the caller checks that before painting with it.
int32_t landcitadel() {
  for (int32_t t = 1; t <= terrainlast; t++)
    if (terrainhas(t, TSPEC_CITADEL) && !terrainhas(t, TSPEC_WATER)) return t;
  return -1;
}

TEST_F(UnitAbilities, AKingProclaimsHimselfOnceAndRaisesGuardsEveryMonth) {
  const int32_t citadel = landcitadel();
  ASSERT_GT(citadel, 0);
  paint(5, 5, 1, 1, KINGSCASTLE);
  paint(8, 2, 1, 1, static_cast<int16_t>(citadel));
  squares[8][2].owner = P;
  setmonability(BODY, FX_KING, 1);
  const int32_t king = putcom(5, 5, P, BODY);
  int32_t guards = 0;
  for (int32_t month = 1; month <= 3; month++) {
    SCOPED_TRACE(month);
    mue(P);
    EXPECT_EQ(messagestitled(P, "Long live the King"), 1);
    EXPECT_EQ(messagestitled(P + 1, "Long live the King"), 1);
    // The count of the month before is the bar for the next one, so the citadel's army must grow
    // in all three months, while the proclamation stays at one message for each player.
    EXPECT_GT(squnits[8][2], guards);
    guards = squnits[8][2];
  }
  const message *m = firsttitled("Long live the King");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(strstr(m->text, "King and Protector of Veltmark"), nullptr);
  // The mark holds the slot plus one: slot 0 is stored as 1 and so differs from an ability that is
  // not there.
  EXPECT_EQ(getextraability(comtab[king].unr, FX_KINGPROCLAIMED), P + 1);
}

TEST_F(UnitAbilities, MotherSpawnsByTheirChance) {
  // Whole hundreds of the chance are sure spawns and the rest is the chance of one more. For 250
  // that is two or three spawns of one or two warriors each: at least 2 * 1 = 2 and at most 3 * 2
  // = 6.
  struct mothercase {
    const char *what;
    int32_t chance;
    bool away;
    int32_t least, most;
  };
  // Kind 3 brings one or two Toad Warriors each time.
  const mothercase cases[] = {
      {"chance 250: two sure spawns and a third at half", 250, false, 2, 6},
      {"chance 0 counts as 100", 0, false, 1, 2},
      {"only away from home, at home", 0, true, 0, 0},
  };
  for (const mothercase &c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t seed = 1; seed <= 10; seed++) {
      SetUp();
      seedrnd(seed);
      setmonability(BODY, fxid("motherspawn"), 3);
      setmonability(BODY, FX_MOTHERCHANCE, c.chance);
      if (c.away) setmonability(BODY, FX_MOTHERAWAY, 1);
      putcom(5, 5, P, BODY);
      mue(P);
      const int32_t toads = named(5, 5, "Toad Warrior");
      EXPECT_GE(toads, c.least);
      EXPECT_LE(toads, c.most);
      TearDown();
    }
  }
}

TEST_F(UnitAbilities, AnItemTakenUpOnTheWayCountsInTheStepsAfter) {
  // The mother's spawn wins the independents' farm at the second step, and
  // the mother takes up the ruining item lying there: the ruin step, later
  // in the month, counts it as it counts one carried from the start.
  for (const bool onground : {false, true}) {
    SCOPED_TRACE(onground ? "lying on the square" : "carried from the start");
    SetUp();
    paint(5, 5, 1, 1, FARM);
    squares[5][5].owner = PL_INDEPENDENTS;
    const int32_t item = makeitem(7, {{fxid("makeruin"), 100}});
    itemlast = 8;
    setmonability(BODY, fxid("motherspawn"), 3);
    const int32_t u = comtab[putcom(5, 5, P, BODY)].unr;
    if (onground) {
      // An entry of -1 is an empty place. All places are emptied first, so the ruining item is the
      // only thing on the square that can be taken up.
      for (int32_t k = 0; k < SQITEMS; k++) sqitems[5][5][k] = -1;
      sqitems[5][5][0] = static_cast<int16_t>(item);
    } else {
      unittab[u].items[0] = static_cast<int16_t>(item);
    }
    // Seeding after the units and items are placed lets both rounds enter the pass with the same
    // random state.
    seedrnd(3);
    mue(P);
    EXPECT_EQ(unittab[u].items[0], item);
    EXPECT_EQ(squares[5][5].terrain, ruinterrain(FARM));
    TearDown();
  }
}

TEST_F(UnitAbilities, GrowthTakesTwoToFourMonthsAndStopsOffItsTerrain) {
  std::set<int32_t> months;
  for (uint32_t seed = 1; seed <= 30; seed++) {
    SetUp();
    seedrnd(seed);
    setmonability(BODY, fxid("growtime"), 3);
    const int32_t u = putunit(5, 5, P, BODY);
    int32_t month = 0;
    // The limit of 10 months keeps a unit that fails to grow from hanging the test; the check of
    // its template below then reports it.
    while (unittab[u].mnr == BODY && month < 10) {
      mue(P);
      month++;
    }
    EXPECT_EQ(unittab[u].mnr, GROWN);
    EXPECT_EQ(getextraability(u, FX_GROWCOUNTER), 0);
    months.insert(month);
    TearDown();
  }
  // Growth time 3 gives 2, 3 or 4 months. Comparing whole sets asks for two things: no other
  // length occurs, and the 30 seeds bring up all three.
  EXPECT_EQ(months, (std::set<int32_t>{2, 3, 4}));
  SetUp();
  setmonability(BODY, fxid("growtime"), 3);
  setmonability(BODY, fxid("growterr"), TERR_FOREST);
  const int32_t u = putunit(5, 5, P, BODY);
  // Eight months are twice the longest growth seen above. The counter must still be 0 at the end,
  // so the months off the terrain are not saved up.
  for (int32_t month = 0; month < 8; month++) mue(P);
  EXPECT_EQ(unittab[u].mnr, BODY);
  EXPECT_EQ(getextraability(u, FX_GROWCOUNTER), 0);
}

TEST_F(UnitAbilities, NinetyNineSinnersRestoreADestroyedGateway) {
  paint(5, 5, 1, 1, DESTROYEDGATEWAY);
  const plane &inferno = planes[PLANE_INFERNO];
  // The whole plane gets one terrain, so the count of gateway ends below starts from a plane
  // without any.
  paint(inferno.x0, 0, inferno.w, inferno.h, TERR_INFERNALWASTE);
  setmonability(BODY, fxid("maxsinners"), 150);
  const int32_t c = putcom(5, 5, PL_INFERNO, BODY);
  // One sinner short of the 99 needed. The pass then leaves the gateway and all 98 sinners in
  // place but frees them from their commander, and they count again next month: 98 + 2 = 100, less
  // 99, leaves 1.
  popfollowers(comtab[c].unr, "Sinner", 98);
  ASSERT_EQ(named(5, 5, "Sinner"), 98);
  mue(PL_INFERNO);
  EXPECT_EQ(squares[5][5].terrain, DESTROYEDGATEWAY);
  EXPECT_EQ(named(5, 5, "Sinner"), 98);
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && strcmp(montab[unittab[u].mnr].name, "Sinner") == 0) {
      EXPECT_EQ(unittab[u].fol, FOL_NONE);
    }
  // Two more arrive with the commander: one more than the sacrifice needs.
  popfollowers(comtab[c].unr, "Sinner", 2);
  mue(PL_INFERNO);
  EXPECT_EQ(squares[5][5].terrain, INFERNOGATEWAY);
  EXPECT_EQ(named(5, 5, "Sinner"), 1);
  const int16_t portal = squares[5][5].portal;
  EXPECT_GE(portal, 1000);
  int32_t ends = 0;
  // The restored gateway needs its other end in the Inferno: exactly one square of terrain 203,
  // carrying the same portal number as the gateway.
  for (int32_t x = inferno.x0; x < inferno.x0 + inferno.w; x++)
    for (int32_t y = 0; y < inferno.h; y++)
      if (squares[x][y].terrain == 203) {
        ends++;
        EXPECT_EQ(squares[x][y].portal, portal);
      }
  EXPECT_EQ(ends, 1);
}

TEST_F(UnitAbilities, NoColonyBesideItsOwnTerrain) {
  for (bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "village beside" : "open farmland");
    SetUp();
    paint(5, 5, 1, 1, FARM);
    if (beside) paint(6, 6, 1, 1, VILLAGE);
    setmonability(BODY, fxid("makecolony"), VILLAGE);
    setmonability(BODY, fxid("colonyterr"), FARM);
    const int32_t u = putunit(5, 5, P, BODY);
    // The colony takes its founder's life, which ends the loop. With a village on the diagonal
    // neighbour the unit goes through all 60 months and must still be alive on its farm.
    for (int32_t month = 0; month < 60 && unittab[u].hp > 0; month++) mue(P);
    EXPECT_EQ(squares[5][5].terrain, beside ? FARM : VILLAGE);
    EXPECT_EQ(unittab[u].hp > 0, beside);
    TearDown();
  }
}

TEST_F(UnitAbilities, TheFirstUnitOnAGraveyardDecidesTheMonthsTry) {
  paint(5, 5, 1, 1, GRAVEYARD);
  setmonability(OTHER, FX_GRAVEROB, 100);
  for (bool robberfirst : {false, true}) {
    SCOPED_TRACE(robberfirst ? "robber first" : "robber second");
    SetUp();
    paint(5, 5, 1, 1, GRAVEYARD);
    setmonability(OTHER, FX_GRAVEROB, 100);
    // Units are handled in the order they were placed, so swapping these lines swaps who gets the
    // month's try. With BODY first, the robber finds nothing in ten months.
    if (robberfirst) putunit(5, 5, P, OTHER);
    putunit(5, 5, P, BODY);
    if (!robberfirst) putunit(5, 5, P, OTHER);
    playertab[P].res[RES_GOLD] = 0;
    for (int32_t month = 0; month < 10; month++) mue(P);
    const int32_t found = messagestitled(P, "Grave robbing success");
    if (robberfirst) {
      EXPECT_GE(found, 1);
      const message *m = firsttitled("Grave robbing success");
      ASSERT_NE(m, nullptr);
      EXPECT_NE(strstr(m->text, "found some old trinkets worth"), nullptr) << m->text;
    } else {
      EXPECT_EQ(found, 0);
    }
    // A find is reported with its worth, but the gold in the player's stock is still 0 after the
    // pass, in both orders.
    EXPECT_EQ(playertab[P].res[RES_GOLD], 0);
    TearDown();
  }
}

// A unit that calls from another plane brings whatever stands on the square
// drawn there: hostile armies waiting for their battle too.
TEST_F(UnitAbilities, ACallFromAPlaneBringsASquareWhereABattleIsPending) {
  const int32_t sx = planes[1].x0 + 3, sy = 4;
  paint(sx, sy, 1, 1, VILLAGE);
  const int32_t a = putunit(sx, sy, P + 1, OTHER), b = putunit(sx, sy, PL_HORRORS, OTHER);
  // Refreshes the square's army mark after both owners' units are placed; -1 stands for a square
  // with hostile armies. Once the call has brought everybody over, the mark must be 0.
  updatesqarmy(sx, sy);
  ASSERT_EQ(squnits[sx][sy], -1);
  setmonability(BODY, FX_CALLPLANE, 1);
  setmonability(BODY, FX_CALLTREQ, VILLAGE);
  putunit(5, 5, P, BODY);
  seedrnd(5);
  mue(P);
  EXPECT_EQ(unittab[a].x, 5);
  EXPECT_EQ(unittab[b].x, 5);
  EXPECT_EQ(squnits[sx][sy], 0);
}

TEST_F(UnitAbilities, ASoulContractEndsWithItsMaster) {
  for (bool masteralive : {true, false}) {
    SCOPED_TRACE(masteralive ? "master alive" : "master dead");
    SetUp();
    const int32_t item = makeitem(7, {{FX_SOULCONTRACT, 1}});
    // The contract knows its master by template name, not by unit number. Here the only unit of
    // that name belongs to another player and stands on another square, and it still keeps the
    // contract alive.
    snprintf(itemtab[item].boundmon, sizeof itemtab[item].boundmon, "Test Other");
    itemlast = 8;
    const int32_t u = putunit(5, 5, P, BODY);
    unittab[u].items[0] = static_cast<int16_t>(item);
    const int32_t master = putunit(9, 9, P + 1, OTHER);
    // Zero hit points make a unit dead while its record stays in the table, so the search for the
    // master has to look at them and not at the name alone.
    if (!masteralive) unittab[master].hp = 0;
    mue(P);
    EXPECT_EQ(unittab[u].items[0], masteralive ? item : -1);
    const message *m = firsttitled("Soul Contract Terminated");
    EXPECT_EQ(m != nullptr, !masteralive);
    if (m) {
      // Both sides are made strings because EXPECT_EQ on two char pointers would compare addresses
      // and not text.
      EXPECT_EQ(std::string(m->text),
                std::string(fullunitname(u)) + "'s soul contract was terminated due to its master no longer being alive.");
    }
    TearDown();
  }
}

}  // namespace
