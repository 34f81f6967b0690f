// Wanderers: who counts as one, where a unit can live, and the destination
// each kind of wanderer chooses.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "classes/players.h"
#include "moveworld.h"
#include "movement/wanderers.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

using Wanderers = moveworld;

namespace {

constexpr int16_t SEA = 27, VILLAGE = 18, CITADEL = 23, GOLDMINE = 34, DESTROYEDGATEWAY = 200;
constexpr int32_t IND = PL_INDEPENDENTS;

// A commander of p on (x, y) whose template has the ability pair.
int32_t wanderer(int32_t x, int32_t y, int32_t p, int32_t fx, int32_t value, uint64_t move = MV_FAST) {
  // mover returns a commander number, and own turns it into the unit number that unittab needs.
  // The ability is written to the unit's template row, not to the unit, so anything sharing that
  // row has it too.
  const int32_t c = mover(x, y, move, p);
  // With fx 0 the template keeps only the moves it was made with, which the rows without an
  // ability rely on.
  if (fx) setmonability(unittab[own(c)].mnr, fx, value);
  return c;
}

TEST_F(Wanderers, WandererAtKnowsEachAbilityByItsOwner) {
  struct wcase {
    const char *what;
    int32_t fx, owner;
    bool commander, alive;
    int32_t expected;
  };
  // FX_WANDER counts for a player and for Hades alike, while each of the other three abilities is
  // tried once with its own owner and once with a wrong one. The last three rows each take away
  // one condition from the first row: life, command or the ability.
  const wcase cases[] = {
      {"wander, a player", FX_WANDER, 3, true, true, 1},
      {"wander, Hades", FX_WANDER, PL_HADES, true, true, 1},
      {"indwander, the independents", FX_INDWANDER, IND, true, true, 1},
      {"indwander, Hades", FX_INDWANDER, PL_HADES, true, true, 0},
      {"infwander, the Inferno", FX_INFWANDER, PL_INFERNO, true, true, 1},
      {"infwander, the independents", FX_INFWANDER, IND, true, true, 0},
      {"hadeswander, Hades", FX_HADESWANDER, PL_HADES, true, true, 1},
      {"hadeswander, the Inferno", FX_HADESWANDER, PL_INFERNO, true, true, 0},
      {"dead", FX_WANDER, 3, true, false, 0},
      {"not a commander", FX_WANDER, 3, false, true, 0},
      {"no ability", 0, 3, true, true, 0},
  };
  for (const wcase &c : cases) {
    SCOPED_TRACE(c.what);
    // gtest has already set the fixture up once; every case sets it up again so that units and
    // template abilities of the previous case cannot answer for this one.
    SetUp();
    int32_t u;
    if (c.commander) {
      u = own(wanderer(4, 4, c.owner, c.fx, 5));
    } else {
      // A plain unit gets the same ability on its template, so the expected 0 can only come from
      // its not being a commander.
      u = putunit(4, 4, c.owner, movetemplate(0));
      setmonability(unittab[u].mnr, c.fx, 5);
    }
    if (!c.alive) unittab[u].hp = 0;
    EXPECT_EQ(wandererat(4, 4), c.expected);
    // The neighbouring square is empty in every case and must give 0, which shows that the answer
    // belongs to the square asked about.
    EXPECT_EQ(wandererat(5, 4), 0);
    TearDown();
  }
  // The loop ends with a TearDown, so the world is built once more for the TearDown that gtest
  // runs after the body.
  SetUp();
}

TEST_F(Wanderers, UnitFitsOnLandOrWaterByItsMoves) {
  struct fcase {
    const char *what;
    uint64_t move;
    int32_t airbreather;
    int16_t terrain;
    bool flooded;
    int32_t expected;
  };
  const fcase cases[] = {
      {"walker on land", 0, 0, TERR_PLAIN, false, 1},
      {"walker at sea", 0, 0, SEA, false, 0},
      {"walker on flooded land", 0, 0, TERR_PLAIN, true, 0},
      {"swimmer at sea", MV_WATER, 0, SEA, false, 1},
      {"floater at sea", MV_FLOAT, 0, SEA, false, 1},
      {"fish on land", MV_WATER | MV_NOLAND, 0, TERR_PLAIN, false, 0},
      {"air-breathing fish on land", MV_WATER | MV_NOLAND, 1, TERR_PLAIN, false, 1},
      {"fish on flooded land", MV_WATER | MV_NOLAND, 0, TERR_PLAIN, true, 1},
  };
  for (const fcase &c : cases) {
    SCOPED_TRACE(c.what);
    // The unit stands on 2,2 throughout while the question is about 6,6, so the answer has to come
    // from its template and the target square, not from its position.
    const int32_t u = putunit(2, 2, IND, movetemplate(c.move));
    if (c.airbreather) setmonability(unittab[u].mnr, FX_AIRBREATHER, 1);
    paint(6, 6, 1, 1, c.terrain);
    // The world is kept between cases, so the flag is written both ways; otherwise the flooding of
    // the third case would still be there for the later ones.
    if (c.flooded) squares[6][6].spec |= SQ_FLOODED;
    else squares[6][6].spec &= ~SQ_FLOODED;
    EXPECT_EQ(unitfitssq(u, 6, 6), c.expected);
  }
  // Below a shorter plane and off the map nobody fits.
  const int32_t swimmer = putunit(2, 2, IND, movetemplate(MV_WATER));
  EXPECT_EQ(unitfitssq(swimmer, planex(1) + 1, 8), 0);
  EXPECT_EQ(unitfitssq(swimmer, -1, 0), 0);
  // A template of -1 makes the ability lookup abort, and the name in the message tells which
  // branch was reached. Square 6,6 is still flooded by the last case and leads to iswb, while the
  // untouched 5,5 leads to islb. EXPECT_DEATH runs the call in a child process, so this test goes
  // on afterwards.
  unittab[swimmer].mnr = -1;
  EXPECT_DEATH(unitfitssq(swimmer, 6, 6), "iswb");
  EXPECT_DEATH(unitfitssq(swimmer, 5, 5), "islb");
}

// One row of the destination table. setup arranges the world and returns the commander to ask
// about, and check can look at the destination or at what the call changed in the unit tables.
struct kcase {
  const char *what;
  int32_t kind;
  std::function<int32_t()> setup;  // the wanderer's commander number
  int32_t result, tx, ty;          // tx -2: any destination, checked by check
  const char *log;                 // a line the choice logs, or null
  std::function<bool(int32_t, int32_t)> check = nullptr;
};

void runcases(const kcase *cases, size_t n, const std::function<void()> &setup,
              const std::function<void()> &teardown) {
  for (size_t i = 0; i < n; i++) {
    const kcase &c = cases[i];
    SCOPED_TRACE(c.what);
    // The order matters: a fresh world first, then the row's own squares and units, which would
    // otherwise be wiped by the rebuilding.
    setup();
    const int32_t cnr = c.setup();
    // Seeding comes after the row's setup, so draws made while placing units cannot shift the
    // choice being tested.
    seedrnd(11);
    // No row expects a coordinate of 99, so a row that wants -1,-1 also proves that the call
    // clears the destination when it finds none.
    int32_t tx = 99, ty = 99, r = 99;
    const std::string log = logof(1, [&] { r = wanderertarget(cnr, c.kind, tx, ty); });
    EXPECT_EQ(r, c.result);
    if (c.tx != -2) {
      EXPECT_EQ(tx, c.tx);
      EXPECT_EQ(ty, c.ty);
    }
    if (c.check) {
      EXPECT_TRUE(c.check(tx, ty)) << tx << "," << ty;
    }
    if (c.log) {
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
    teardown();
  }
}

// Gives the commander n followers named "Sinner".
int32_t sinners(int32_t cnr, int32_t n) {
  constexpr int32_t SINNERROW = 900;
  // The followers are switched to this one named row after they are made, so all of them count as
  // the same kind whatever template follower gave them.
  plaintemplate(SINNERROW, "Sinner");
  for (int32_t i = 0; i < n; i++) {
    const int32_t u = follower(cnr, 0);
    unittab[u].mnr = SINNERROW;
  }
  return cnr;
}

TEST_F(Wanderers, EachKindChoosesItsDestination) {
  // The columns are worked out before the table because the rows capture them by value.
  const int32_t sky = planex(PLANE_SKY), hades = planex(PLANE_HADES), primal = planex(PLANE_PRIMAL);
  const kcase cases[] = {
      {"a kind outside 1..21", 22, [] { return wanderer(4, 4, IND, FX_INDWANDER, 22); }, 0, -1, -1, nullptr},
      {"kind 0", 0, [] { return wanderer(4, 4, IND, FX_INDWANDER, 1); }, 0, -1, -1, nullptr},
      {"no such commander", 1, [] { return 500; }, 0, -1, -1, nullptr},
      {"random square of its plane", 1, [] { return wanderer(4, 4, IND, FX_INDWANDER, 1); }, 1, -2, -2, nullptr,
       [](int32_t x, int32_t y) { return getplane(x, y) == PLANE_VELTMARK; }},
      {"crusade without a target", 2,
       [] {
         crusadetarget = -1;
         return wanderer(4, 4, IND, FX_WANDER, 2);
       },
       WANDER_CRUSADEOVER, -1, -1, nullptr},
      {"crusade against no player", 2,
       [] {
         crusadetarget = 40;
         return wanderer(4, 4, IND, FX_WANDER, 2);
       },
       WANDER_CRUSADEOVER, -1, -1, nullptr},
      {"crusade against a player gone", 2,
       [] {
         // Player 3 is a valid number here, so it is the dead controller alone that ends the
         // crusade; the next row differs by a live controller and a citadel to march on.
         crusadetarget = 3;
         controller[3] = CTRL_DEAD;
         return wanderer(4, 4, IND, FX_WANDER, 2);
       },
       WANDER_CRUSADEOVER, -1, -1, nullptr},
      {"crusade against a citadel", 2,
       [] {
         crusadetarget = 3;
         controller[3] = CTRL_AI;
         paint(6, 5, 1, 1, CITADEL);
         squares[6][5].owner = 3;
         return wanderer(4, 4, IND, FX_WANDER, 2);
       },
       1, 6, 5, "  Crusade target: "},
      {"attack without blessable squares", 3, [] { return wanderer(4, 4, IND, FX_WANDER, 3); }, 0, -1, -1,
       nullptr},
      {"players' squares missing", 4, [] { return wanderer(4, 4, IND, FX_WANDER, 4); }, 0, -1, -1, nullptr},
      {"holy kind without squares", 5, [] { return wanderer(4, 4, IND, FX_WANDER, 5); }, 0, -1, -1, nullptr},
      {"infernal with half its sinners restores a gateway", 6,
       [] {
         paint(15, 3, 1, 1, DESTROYEDGATEWAY);
         // The row passes kind 6 directly, so the wanderer needs no wandering ability and its one
         // ability pair can hold the limit of 10 sinners. Five of ten is half and sends it to the
         // gateway; two of ten, in the next row, sends it to the village.
         const int32_t c = wanderer(4, 4, PL_INFERNO, FX_MAXSINNERS, 10);
         return sinners(c, 5);
       },
       1, 15, 3, "infernal wanderer trying to restore "},
      {"infernal with few sinners attacks a settlement", 6,
       [] {
         paint(12, 9, 1, 1, VILLAGE);
         const int32_t c = wanderer(4, 4, PL_INFERNO, FX_MAXSINNERS, 10);
         return sinners(c, 2);
       },
       1, 12, 9, "infernal wanderer trying to attack "},
      {"hades in the main world attacks a settlement", 7,
       [] {
         paint(12, 9, 1, 1, VILLAGE);
         return wanderer(4, 4, PL_HADES, FX_HADESWANDER, 7);
       },
       1, 12, 9, "hades wanderer trying to attack "},
      {"hades in Hades without portals stays", 7, [hades] { return wanderer(hades + 2, 2, PL_HADES, 0, 0); }, 0,
       -1, -1, nullptr},
      {"settlement seeker", 8,
       [] {
         paint(12, 9, 1, 1, VILLAGE);
         return wanderer(4, 4, IND, FX_WANDER, 8);
       },
       1, 12, 9, nullptr},
      {"dragon away from home goes home", 9,
       [] {
         const int32_t c = wanderer(4, 4, IND, FX_DRAGON, 1);
         // Home is the origx, origy pair. The dragon stands on 4,4 with its home at 9,7, so going
         // home is the destination.
         unittab[own(c)].origx = 9;
         unittab[own(c)].origy = 7;
         return c;
       },
       1, 9, 7, nullptr},
      {"young dragon yields its lair but finds no mine", 9,
       [] {
         const int32_t c = wanderer(4, 4, IND, FX_DRAGON, 1);
         const int32_t old = putunit(4, 4, IND, movetemplate(0));
         // The larger FX_DRAGON value wins the shared lair. The wanderer with 1 yields to the 2
         // and looks for a new home; with no mine painted the search logs -1,-1 and the home stays
         // 4,4.
         setmonability(unittab[old].mnr, FX_DRAGON, 2);
         return c;
       },
       0, -1, -1, "trying to find new home for dragon: -1,-1",
       [](int32_t, int32_t) { return unittab[comtab[0].unr].origx == 4 && unittab[comtab[0].unr].origy == 4; }},
      {"young dragon moves to a mine", 9,
       [] {
         // Finding a mine only changes the stored home to 7,6; the call still returns 0 without a
         // destination. Travelling there is the case of a dragon away from home, shown above.
         paint(7, 6, 1, 1, GOLDMINE);
         const int32_t c = wanderer(4, 4, IND, FX_DRAGON, 1);
         const int32_t old = putunit(4, 4, IND, movetemplate(0));
         setmonability(unittab[old].mnr, FX_DRAGON, 2);
         return c;
       },
       0, -1, -1, "trying to find new home for dragon: 7,6",
       [](int32_t, int32_t) { return unittab[comtab[0].unr].origx == 7 && unittab[comtab[0].unr].origy == 6; }},
      {"villages", 10,
       [] {
         paint(12, 9, 1, 1, VILLAGE);
         return wanderer(4, 4, IND, FX_WANDER, 10);
       },
       1, 12, 9, nullptr},
      {"celestial on the main world at a city stays", 11,
       [] {
         paint(4, 4, 1, 1, 9);
         return wanderer(4, 4, PL_CELESTIAL, FX_WANDER, 11);
       },
       1, 4, 4, nullptr},
      {"forest seeker on the primal plane with the gate shut", 13,
       [primal] { return wanderer(primal + 2, 2, IND, FX_WANDER, 13); }, 0, -1, -1, nullptr},
      {"vassal away from its home plane", 14,
       [sky] {
         const int32_t c = wanderer(4, 4, IND, FX_WANDER, 14);
         // An origin on another plane gives no destination, while the next row's origin on the
         // same plane is returned as it is.
         unittab[own(c)].origx = static_cast<int16_t>(sky + 1);
         return c;
       },
       0, -1, -1, nullptr},
      {"vassal away from home", 14,
       [] {
         const int32_t c = wanderer(4, 4, IND, FX_WANDER, 14);
         unittab[own(c)].origx = 10;
         unittab[own(c)].origy = 2;
         return c;
       },
       1, 10, 2, nullptr},
      {"ship without a ship", 16, [] { return wanderer(4, 4, IND, FX_WANDER, 16); }, 1, 4, 4, "wanderer: no ship"},
      {"horror seeks a player's citadel", 17,
       [] {
         paint(0, 0, 20, 12, CITADEL);
         // Every painted square is a citadel and only 12,9 belongs to a player, so the terrain
         // alone cannot produce the expected answer; the owner has to be examined.
         for (int32_t x = 0; x < 20; x++)
           for (int32_t y = 0; y < 12; y++) squares[x][y].owner = static_cast<int8_t>(x == 12 && y == 9 ? 3 : IND);
         return wanderer(4, 4, IND, FX_WANDER, 17);
       },
       1, 12, 9, nullptr},
      {"hunter without a hunted player", 21, [] { return wanderer(4, 4, IND, FX_WANDER, 21); }, 0, -1, -1,
       nullptr},
      {"hunter finds the hunted commander", 21,
       [] {
         // Both hunting abilities hold their number with 100 added: 103 means player 3, and the
         // check expects the hunted commander's unit number plus 100. The hunter is made first, so
         // it is commander 0 and its prey commander 1.
         const int32_t c = wanderer(4, 4, IND, FX_HUNTEDOWNER, 103);
         mover(15, 8, 0, 3);
         return c;
       },
       1, 15, 8, nullptr,
       [](int32_t, int32_t) { return getextraability(comtab[0].unr, FX_HUNTEDUNIT) == comtab[1].unr + 100; }},
  };
  // runcases is a free function, so the fixture's own SetUp and TearDown are handed to it as
  // lambdas.
  runcases(cases, std::size(cases), [this] { SetUp(); }, [this] { TearDown(); });
  SetUp();
}

TEST_F(Wanderers, ASearchForSquaresThatAreNowhereDrawsAsEveryTryWould) {
  // On a world of plain land no square is important (a citadel or a
  // settlement) nor one a holy army would seek: each of the kind's searches
  // finds nothing, and the generator stands where every one of them would
  // have left it (kind 4 searches 10,000 times, kind 5 30,000 times).
  const struct {
    int32_t kind;
    int64_t searches;
  } cases[] = {{4, 10000}, {5, 30000}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    SetUp();
    const int32_t cnr = wanderer(4, 4, IND, FX_INDWANDER, c.kind);
    seedrnd(11);
    const randstate before = rndstate();
    int32_t tx, ty;
    EXPECT_EQ(wanderertarget(cnr, c.kind, tx, ty), 0);
    // This is the number of draws one failed search costs. It must be above 0, or the comparison
    // below would hold for a generator that never moved.
    const int64_t missed = randlocmisseddraws(PLANES_MAIN);
    ASSERT_GT(missed, 0);
    // If a failed search cost 50 draws, kind 4 would have to leave the generator 500,000 draws
    // further on. Later random results depend on this position, so searches may be skipped only if
    // their draws are accounted for.
    EXPECT_TRUE(rndstate() == rndstateafter(before, c.searches * missed));
    TearDown();
  }
  SetUp();
}

TEST_F(Wanderers, PlayerSquaresOfTheHomePlane) {
  // Kinds 18 and 19 look on the home plane half of the time; the square
  // found is the only one a player holds.
  for (const int32_t kind : {18, 19}) {
    SCOPED_TRACE(kind);
    SetUp();
    const int32_t c = wanderer(4, 4, IND, FX_WANDER, kind);
    putunit(12, 7, 3, movetemplate(0));
    squares[12][7].owner = 3;
    int32_t tx, ty;
    // A single choice may look elsewhere and fail, so a seed is sought under which it succeeds,
    // with 0 meaning none was found. Nothing here seeds again, so the call below depends on the
    // generator state that seedwhere leaves.
    const uint32_t seed = seedwhere([&] { return wanderertarget(c, kind, tx, ty) == 1; });
    ASSERT_NE(seed, 0u);
    EXPECT_EQ(wanderertarget(c, kind, tx, ty), 1);
    EXPECT_EQ(tx, 12);
    EXPECT_EQ(ty, 7);
    TearDown();
  }
  SetUp();
}

}  // namespace
