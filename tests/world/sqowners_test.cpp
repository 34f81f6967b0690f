// The owner grid: the routines that hand squares over keep each square's
// copy equal to its owner, whichever way the square changed hands.
#include "world/sqowners.h"

#include <functional>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "net/records.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/ramparts.h"
#include "turn/squareclean.h"
#include "turn/worldroutines.h"
#include "world/conquest.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int16_t TERR_MYSTICALCOLUMN = 89;  // worth owning for anybody
constexpr int32_t X = 5, Y = 5, FARX = 8;

class SqOwners : public unitworld {
 protected:
  void SetUp() override {
    // The base fixture goes first; its map is then replaced by one plane of 20 by 10, which holds
    // both (5, 5) and (8, 5).
    unitworld::SetUp();
    makeworld({{20, 10, TERR_PLAIN}});
  }
};

// A square of terrain t owned by p, written as a game would write it.
void holding(int32_t x, int32_t y, int16_t t, int32_t p) {
  squares[x][y].terrain = t;
  // setsqowner writes the square and the grid's copy together. A plain assignment to the owner
  // field would leave the two apart before the routine under test has run.
  setsqowner(x, y, p);
}

int16_t rampartterrain() {
  // The first terrain with the flag is taken, so the test depends on no fixed number; -1 tells the
  // caller there is none.
  for (int32_t t = 0; t <= terrainlast; t++)
    if (terraintab[t].spec & TSPEC_RAMPARTS) return static_cast<int16_t>(t);
  return -1;
}

TEST_F(SqOwners, EveryHandOverKeepsTheCopy) {
  const int16_t ramparts = rampartterrain();
  ASSERT_GE(ramparts, 0);
  const struct {
    const char *name;
    std::function<void()> act;
    int8_t want;  // the owner of (X, Y) afterwards
  } cases[] = {
      {"a conqueror takes a square worth owning",
       [] {
         holding(X, Y, TERR_MYSTICALCOLUMN, 3);
         conqsq(X, Y, 4);
       },
       4},
      {"a conquest by nobody gives the square to the independents",
       [] {
         holding(X, Y, TERR_MYSTICALCOLUMN, 3);
         conqsq(X, Y, -1);
       },
       PL_INDEPENDENTS},
      {"a square turned to plain is let go",
       [] {
         holding(X, Y, TERR_MYSTICALCOLUMN, 3);
         setterrain(X, Y, TERR_PLAIN);
       },
       PL_INDEPENDENTS},
      {"the clean-up takes a worthless plain from its owner",
       [] {
         holding(X, Y, TERR_PLAIN, 3);
         cleansq(X, Y, 1);
       },
       -1},
      {"fallen ramparts are nobody's",
       [ramparts] {
         holding(X, Y, ramparts, 3);
         fallramparts(3);
       },
       -1},
      {"a square read from a record brings its owner",
       [] {
         holding(FARX, Y, TERR_MYSTICALCOLUMN, 6);
         recwriter w;
         putsq(FARX, Y, w);
         recreader r;
         // The reader points into the writer's buffer, so w has to outlive r.
         r.p = w.data.data();
         r.n = w.data.size();
         filever = RECORDVERSION;
         getsq(X, Y, r);
       },
       6},
      {"swapped squares take their owners along",
       [] {
         holding(X, Y, TERR_MYSTICALCOLUMN, 3);
         holding(FARX, Y, TERR_MYSTICALCOLUMN, 7);
         // The owners differ, 3 and 7, so (X, Y) shows whether the owner moved with its square.
         swapplanesquares(X, Y, FARX, Y);
       },
       7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    makeworld({{20, 10, TERR_PLAIN}});
    // The grid is shown to match before the case acts, so a mismatch afterwards is the work of the
    // case.
    ASSERT_EQ(sqownersmatch(), 1);
    seedrnd(39);
    c.act();
    EXPECT_EQ(squares[X][Y].owner, c.want);
    EXPECT_EQ(sqownersmatch(), 1);
  }
}

TEST_F(SqOwners, AFreshGridIsNobodysInTheCopyToo) {
  holding(X, Y, TERR_MYSTICALCOLUMN, 3);
  clearsquares();
  EXPECT_EQ(sqowners[X][Y], PL_INDEPENDENTS);
  EXPECT_EQ(sqownersmatch(), 1);
}

TEST_F(SqOwners, AWholeSquareWrittenBackIsTakenAgain) {
  holding(X, Y, TERR_MYSTICALCOLUMN, 3);
  const square saved = squares[X][Y];
  setsqowner(X, Y, 5);
  // The struct assignment brings owner 3 back into the square, but the separate grid still says 5
  // from setsqowner, so the two no longer match. Code that restores whole squares has to call
  // syncsqowner afterwards, or syncsqowners for the whole map.
  squares[X][Y] = saved;
  EXPECT_EQ(sqownersmatch(), 0);
  syncsqowner(X, Y);
  EXPECT_EQ(sqowners[X][Y], 3);
  squares[FARX][Y].owner = 2;
  syncsqowners();
  EXPECT_EQ(sqowners[FARX][Y], 2);
  EXPECT_EQ(sqownersmatch(), 1);
}

}  // namespace
