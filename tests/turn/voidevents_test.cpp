// The Void's rim and plane, the Academy's foretellings and the Floating Cube.
#include "turn/voidevents.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "runtime/rng.h"
#include "turn/monthworldfixture.h"
#include "units/ability.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t SAGE = 1901, FISHER = 1902, CULTIST = 1903;

// Starts with a space because the full name of the foreteller is put in front of it.
const std::string BEGUN =
    " of the Academy of Higher Magic and Elemental Powers has started a foretelling greater than all previous "
    "foretellings. Once completed the academy shall know everything that is going to happen in Veltmark and will be "
    "able to guide it in the right direction, all for the brighter future of humankind.";
const std::string CUBE =
    "A seemingly unremarkable fisherman has created the most perfect cube floating over the middle of a crater. How "
    "he managed this feat is unknown as he is now completely mad and unable to say anything that makes sense.";

// Adds three templates to the month world, each with the one ability that its event looks for: the
// foreteller, the fisherman who makes the cube and the mad cultist.
class VoidEvents : public monthworld {
 protected:
  void SetUp() override {
    monthworld::SetUp();
    monlast = CULTIST;
    plaintemplate(SAGE, "Test Sage");
    montab[SAGE].fx[0] = {FX_FORETELLER, 5};
    plaintemplate(FISHER, "Test Fisher");
    montab[FISHER].fx[0] = {FX_CUBEFISHER, 1};
    plaintemplate(CULTIST, "Test Cultist");
    montab[CULTIST].fx[0] = {FX_MADCULTIST, 1};
  }
};

// Counts the squares of one plane with terrain t. Planes lie side by side in the columns, so x
// starts at the plane's own x0 while y starts at 0.
int32_t countterrain(int32_t p, int16_t t) {
  int32_t n = 0;
  for (int32_t x = planes[p].x0; x < planes[p].x0 + planes[p].w; x++)
    for (int32_t y = 0; y < planes[p].h; y++) n += squares[x][y].terrain == t;
  return n;
}

TEST_F(VoidEvents, TheRimOfTheMainWorldFlickers) {
  const plane &pl = planes[PLANE_VELTMARK];
  for (const int32_t y : {2, pl.h - 3}) paint(2, y, pl.w - 5, 1, TERR_DEEPSEA);
  for (const int32_t x : {2, pl.w - 3}) paint(x, 2, 1, pl.h - 5, TERR_DEEPSEA);
  const struct {
    const char *name;
    bool half;  // the month's first draw is below 50
  } cases[] = {{"a quiet month", false}, {"a restless month", true}};
  // The world is not rebuilt between the cases, so the quiet month has to come first. Void left by
  // a restless month would be counted in it, and the number in the log would no longer match the
  // count.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // seedwhere() looks for a seed with which the given draw comes out as wanted, and 0 means that
    // none was found. The draw has to mirror the first one the event makes.
    ASSERT_NE(seedwhere([&] { return (rnd(100) < 50) == c.half; }), 0u);
    debuglevel = 1;
    testing::internal::CaptureStdout();
    voidfluctuations();
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    const int32_t voids = countterrain(PLANE_VELTMARK, TERR_VOID);
    if (!c.half) {
      EXPECT_EQ(voids, 0);
      EXPECT_EQ(out.find("voidfluctuations"), std::string::npos);
    } else {
      EXPECT_GT(voids, 0);
      EXPECT_NE(out.find("voidfluctuations " + std::to_string(voids) + "\n"), std::string::npos);
    }
  }
}

TEST_F(VoidEvents, TheVoidPlanesRimIsSweptInward) {
  const plane &pl = planes[PLANE_VOID];
  // The unit stands at distance 1 from the edge and the plain square painted next also at distance
  // 1, so both begin inside the rim.
  const int32_t u = putunit(pl.x0 + 1, 1, 0, MW_SOLDIER);
  paint(pl.x0 + pl.w - 2, pl.h - 3, 1, 1, TERR_PLAIN);
  voidshuffle();
  // Distance to the nearest edge of the plane, 0 on the outermost squares. For (x0 + 1, 1) on a
  // large plane it is min(1, 1) = 1.
  const auto rimdistance = [&](int32_t x, int32_t y) {
    return std::min(std::min(x - pl.x0, pl.x0 + pl.w - 1 - x), std::min(y, pl.h - 1 - y));
  };
  // Units that arrived this month are moved as well.
  EXPECT_GT(rimdistance(unittab[u].x, unittab[u].y), VOIDRIM);
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = 0; y < pl.h; y++)
      if (squares[x][y].terrain != TERR_VOID) {
        EXPECT_GT(rimdistance(x, y), VOIDRIM) << x << "," << y;
      }
}

TEST_F(VoidEvents, AForetellerStartsOnce) {
  paint(5, 5, 1, 1, TERR_ACADEMY);
  squares[5][5].owner = PL_INDEPENDENTS;
  const int32_t u = putunit(5, 5, PL_INDEPENDENTS, SAGE);
  const struct {
    const char *name;
    int32_t month;
    uint8_t off;
    // The ability's value is 0 for a sage who never began, the month of completion while the
    // foretelling runs, and 1 once it is done. Both 70 and 1 must prevent a new start.
    int32_t running;
    bool starts;
  } cases[] = {
      {"before the fourth year", 36, 0, 0, false},
      {"in the fourth year", 37, 0, 0, true},
      {"with random events off", 60, 1, 0, false},
      {"already foretelling", 60, 0, 70, false},
      {"foretold before", 60, 0, 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    deletemsgs(-1);
    gameturn = c.month;
    noevents = c.off;
    setextraability(u, FX_FORETELLING, c.running);
    // The draw succeeds in each case, so where nothing starts it is the month, the switched off
    // events or the earlier foretelling that prevents it.
    ASSERT_NE(seedwhere([] { return rnd(1000) < 10; }), 0u);
    foretellingbegins();
    if (c.starts) {
      EXPECT_EQ(news(), std::vector<std::string>{fullunitname(u) + BEGUN});
      EXPECT_EQ(titles(), std::vector<std::string>{"Announcement"});
      EXPECT_EQ(getextraability(u, FX_FORETELLING), c.month + FORETELLING_MONTHS);
    } else {
      EXPECT_TRUE(news().empty());
      EXPECT_EQ(getextraability(u, FX_FORETELLING), c.running);
    }
  }
}

// Of two foretellings due in one month one completes; the other's month
// passes and it never does. The one draw decides between the two endings.
TEST_F(VoidEvents, ForetellingsCompleteOneAtATime) {
  bool unravelled = false, sucked = false;
  // Tries seeds until both endings have been seen, at most 40, and the checks after the loop fail
  // if one of them never came.
  for (uint32_t seed = 1; seed <= 40 && !(unravelled && sucked); seed++) {
    SCOPED_TRACE(seed);
    again();
    const int32_t a = putunit(5, 5, PL_INDEPENDENTS, SAGE);
    const int32_t b = putunit(9, 9, PL_INDEPENDENTS, SAGE);
    // Both are due in the current month, so the call has to choose between them.
    setextraability(a, FX_FORETELLING, gameturn);
    setextraability(b, FX_FORETELLING, gameturn);
    seedrnd(seed);
    foretellingdue();
    ASSERT_EQ(news().size(), 1u);
    // The completed one is marked with 1, while the other keeps its month.
    const int32_t done = getextraability(a, FX_FORETELLING) == 1 ? a : b;
    const int32_t other = done == a ? b : a;
    EXPECT_EQ(getextraability(other, FX_FORETELLING), gameturn);
    const std::string name = fullunitname(done);
    const std::string text = news()[0];
    if (getplane(unittab[done].x, unittab[done].y) == PLANE_VOID) {
      sucked = true;
      EXPECT_EQ(text, "The Academy of Higher Magic and Elemental Powers is pleased to announce that the foretelling of " +
                          name + " has been completed. While successful the ritual had the unfortunate side effect of "
                                 "sucking " +
                          name +
                          " into the void. But he has nothing to fear as he should know his future in great detail "
                          "by now.");
    } else {
      unravelled = true;
      EXPECT_EQ(squares[unittab[done].x][unittab[done].y].portal, PORTAL_UNRAVELLED);
      EXPECT_NE(text.find("letting a piece of Veltmark unravel"), std::string::npos);
      EXPECT_GT(countterrain(PLANE_VELTMARK, TERR_VOID), 0);
    }
    // The other sage's month is now in the past. Completion needs the exact month, so nothing more
    // is announced.
    gameturn++;
    deletemsgs(-1);
    foretellingdue();
    EXPECT_TRUE(news().empty());
  }
  EXPECT_TRUE(unravelled);
  EXPECT_TRUE(sucked);
}

TEST_F(VoidEvents, AnUnravelledAcademyKeepsSpreadingTheVoid) {
  paint(8, 8, 1, 1, TERR_ACADEMY);
  const struct {
    const char *name;
    int16_t portal;
    bool lucky;
    bool spreads;
  } cases[] = {{"unravelled", PORTAL_UNRAVELLED, true, true},
               {"an unlucky month", PORTAL_UNRAVELLED, false, false},
               {"never unravelled", 0, true, false}};
  for (int32_t month = 0; month < 2; month++)
    for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      squares[8][8].portal = c.portal;
      // Four pieces repaint everything around (8, 8): the columns to its left, those to its right,
      // and column 8 above and below it. This clears the void of the case before and leaves the
      // academy standing.
      paint(0, 0, 8, MW_H, TERR_PLAIN);
      paint(9, 0, MW_W - 9, MW_H, TERR_PLAIN);
      paint(8, 0, 1, 8, TERR_PLAIN);
      paint(8, 9, 1, MW_H - 9, TERR_PLAIN);
      ASSERT_NE(seedwhere([&] { return (rnd(100) < 15) == c.lucky; }), 0u);
      academyvoid();
      // Void appears when the academy is unravelled and the draw is below 15. The last case has a
      // good draw but no unravelled portal, so nothing spreads.
      EXPECT_EQ(countterrain(PLANE_VELTMARK, TERR_VOID) > 0, c.spreads);
    }
}

TEST_F(VoidEvents, TheFloatingCubePullsAVoidSquaresUnits) {
  const plane &pl = planes[PLANE_VOID];
  // Leaves exactly one void square on the plane, so the cube has one square to pull from and the
  // result does not depend on the dice.
  paint(pl.x0, 0, pl.w, pl.h, TERR_PLAIN);
  paint(pl.x0 + 7, 7, 1, 1, TERR_VOID);
  const int32_t a = putunit(pl.x0 + 7, 7, 24, MW_SOLDIER);
  const int32_t b = putunit(pl.x0 + 7, 7, 24, MW_SOLDIER);
  cubepull();  // no cube yet
  EXPECT_EQ(unittab[a].x, pl.x0 + 7);
  paint(6, 4, 1, 1, TERR_FLOATINGCUBE);
  cubepull();
  for (const int32_t u : {a, b}) {
    EXPECT_EQ(unittab[u].x, 6);
    EXPECT_EQ(unittab[u].y, 4);
  }
  // The unit counts of both squares must follow the move, not just the units' coordinates.
  EXPECT_EQ(squnits[6][4], 2);
  EXPECT_EQ(squnits[pl.x0 + 7][7], 0);
}

TEST_F(VoidEvents, TheFishermanComesToACraterAndRaisesTheCube) {
  paint(5, 6, 1, 1, TERR_CRATER);
  const struct {
    const char *name;
    int32_t month;
    uint8_t off;
    bool comes;
  } cases[] = {{"in the third year", 25, 0, true}, {"before", 24, 0, false}, {"events off", 60, 1, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    paint(5, 6, 1, 1, TERR_CRATER);
    gameturn = c.month;
    noevents = c.off;
    // The draw favours the fisherman in each case, so the month or the switched off events decide.
    // Month 25 is the first of the third year.
    ASSERT_NE(seedwhere([] { return rnd(1000) < 5; }), 0u);
    insanefisherman();
    // again() leaves a world without units, so unitlast stays at -1 unless the fisherman has come.
    EXPECT_EQ(unitlast >= 0, c.comes);
    EXPECT_EQ((squares[5][6].spec & SQ_HOLD) != 0, c.comes);
    for (int32_t u = 0; u <= unitlast; u++) {
      EXPECT_EQ(unittab[u].owner, PL_HORRORS);
      EXPECT_EQ(unittab[u].x, 5);
    }
  }

  again();
  paint(5, 6, 1, 1, TERR_CRATER);
  const int32_t fisher = putunit(5, 6, PL_HORRORS, FISHER);
  const int32_t cultist = putunit(5, 6, 2, CULTIST);
  const int32_t soldier = putunit(5, 6, 2, MW_SOLDIER);
  // Sets by hand the mark that the fisherman's arrival puts on the crater. Making the cube must
  // take it away again.
  squares[5][6].spec |= SQ_HOLD;
  ASSERT_NE(seedwhere([] { return rnd(100) < 5; }), 0u);
  cubemade();
  EXPECT_EQ(news(), std::vector<std::string>{CUBE});
  EXPECT_EQ(titles(), std::vector<std::string>{"World News"});
  EXPECT_EQ(squares[5][6].terrain, TERR_FLOATINGCUBE);
  // The cultist and the soldier share the square and the owner, so it is the cultist's ability
  // that makes him change sides.
  EXPECT_EQ(unittab[cultist].owner, PL_HORRORS);
  EXPECT_EQ(unittab[soldier].owner, 2);
  EXPECT_EQ(unittab[fisher].owner, PL_HORRORS);
  EXPECT_EQ(squares[5][6].spec & SQ_HOLD, 0u);
}

}  // namespace
