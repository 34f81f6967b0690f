// The built-in rituals 1 to 201 as the game ships them: each is cast on a
// square prepared so that its requirements hold, is refused where they fail,
// and changes the world the way its name promises.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/executeritual.h"
#include "magic/fxcreatures.h"
#include "magic/fxdead.h"
#include "magic/fxplaces.h"
#include "magic/fxunits.h"
#include "magic/ritknowledge.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "magic/targetchoice.h"
#include "movement/airituals.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t LASTINRANGE = 201;
constexpr int32_t CX = 10, CY = 10;          // the caster's square on the main plane
constexpr int32_t TX = CX + 3, TY = CY;      // a square chosen beforehand
constexpr int32_t HOMEX = 20, HOMEY = 15;    // the caster's player's home square
constexpr int32_t PLANEW = 30, PLANEH = 24;
constexpr int32_t ABILITY_MIRROR = fxid("mirror");
constexpr uint64_t BONUS_HASSIMULACRUM = bit(29);  // the original of a simulacrum
constexpr uint64_t BONUS_TWICEBORN = bit(26), BONUS_TWICEBORNGRAVE = bit(27), BONUS_SWAMPSOUL = bit(23);

// Terrains the prepared squares use.
constexpr int16_t PLAIN = 0, FOREST = 2, ANCIENTFOREST = 4, LAKE = 10, MAGICLIBRARY = 13, IRONMINE = 14,
                  GRAVEYARD = 16, VILLAGE = 18, CASTLE = 22, TOWER = 26, SEA = 27, SWAMP = 107, FAIRYCIRCLE = 197;

// What a square needs beyond its terrain.
enum : uint32_t {
  P_CORPSES = 1,     // humanoid and animal corpses to pay and raise with
  P_WATER = 2,       // a lake beside the caster
  P_COLD = 4,        // frozen ground
  P_GOLEM = 8,       // a Flesh Golem of the caster's
  P_MIRRORAT = 16,   // a mirror stands on the chosen square
};

// A square where a ritual may be cast, and the square it is aimed at.
struct castsite {
  int32_t rnr;
  int16_t terrain;   // of the caster's square and of the chosen one
  uint32_t needs;
  int32_t mirror;    // value 1..4 of a mirror of the caster's on its square, 0 none
  int32_t tx, ty;    // the square the caller chooses
};

// Rituals whose square is not an empty plain at the caster's feet.
const castsite sites[] = {
    {6, FOREST, 0, 0, CX, CY},
    {10, FOREST, 0, 0, CX, CY},
    {11, FOREST, 0, 0, CX, CY},
    {12, FOREST, 0, 0, CX, CY},
    {13, FOREST, 0, 0, CX, CY},
    {16, FOREST, 0, 0, CX, CY},
    {17, FOREST, 0, 0, TX, TY},
    {29, PLAIN, P_CORPSES, 0, CX, CY},
    {30, PLAIN, 0, 0, TX, TY},
    {32, PLAIN, P_CORPSES, 0, CX, CY},
    {33, PLAIN, 0, 0, TX, TY},
    {34, CASTLE, 0, 0, CX, CY},
    {35, PLAIN, P_CORPSES, 0, CX, CY},
    {36, PLAIN, P_CORPSES, 0, CX, CY},
    {49, PLAIN, P_CORPSES, 0, CX, CY},
    {54, PLAIN, P_CORPSES, 0, CX, CY},
    {55, FOREST, 0, 0, CX, CY},
    {57, PLAIN, P_COLD, 0, CX, CY},
    {58, PLAIN, P_WATER, 0, CX, CY},
    {60, CASTLE, 0, 0, CX, CY},
    {61, PLAIN, P_GOLEM, 0, CX, CY},
    {62, MAGICLIBRARY, 0, 0, CX, CY},
    {66, ANCIENTFOREST, 0, 0, CX, CY},
    {73, PLAIN, 0, 0, TX, TY},
    {74, TOWER, 0, 0, CX, CY},
    {75, MAGICLIBRARY, 0, 0, CX, CY},
    {83, PLAIN, 0, 0, TX, TY},
    {88, CASTLE, 0, 0, CX, CY},
    {95, SWAMP, 0, 0, CX, CY},
    {97, SWAMP, 0, 0, TX, TY},
    {101, PLAIN, 0, 0, TX, TY},
    {102, SWAMP, 0, 0, CX, CY},
    {103, SWAMP, 0, 0, CX, CY},
    {104, SWAMP, 0, 0, TX, TY},
    {161, PLAIN, 0, 1, CX, CY},
    {162, PLAIN, 0, 1, CX, CY},
    {163, PLAIN, 0, 0, TX, TY},
    {164, PLAIN, P_MIRRORAT, 1, TX, TY},
    {165, PLAIN, 0, 2, CX, CY},
    {166, PLAIN, 0, 2, CX, CY},
    {167, PLAIN, 0, 2, CX, CY},
    {168, PLAIN, 0, 3, CX, CY},
    {170, CASTLE, 0, 0, CX, CY},
    {171, PLAIN, P_MIRRORAT, 4, TX, TY},
    {172, PLAIN, 0, 4, CX, CY},
    {173, PLAIN, 0, 4, CX, CY},
    {186, VILLAGE, 0, 0, CX, CY},
    {191, FOREST, 0, 0, CX, CY},
    {192, PLAIN, 0, 0, TX, TY},
    {194, FOREST, 0, 0, CX, CY},
    {195, FOREST, 0, 0, CX, CY},
    {196, IRONMINE, 0, 0, CX, CY},
    {197, FAIRYCIRCLE, 0, 0, CX, CY},
    {201, PLAIN, 0, 0, TX, TY},
};

const char *const mirrornames[5] = {"", "Mirror", "Large Mirror", "Silver Mirror", "Golden Mirror"};

bool ismastery(int32_t r) { return getritualfx(r, FX_LEVELUP, 0, 0) >= 1; }

castsite siteof(int32_t r) {
  for (const castsite &s : sites)
    if (s.rnr == r) return s;
  return {r, PLAIN, 0, 0, CX, CY};
}

// The paths of the range, each given at level 3 to the test caster.
std::set<int32_t> rangepaths() {
  std::set<int32_t> paths;
  for (int32_t r = 1; r <= LASTINRANGE; r++) paths.insert(rittab[r].pow);
  return paths;
}

class RitualRange1 : public actionworld {
 protected:
  int32_t cnr = -1, su = -1;
  // Player state the tests change, put back afterwards.
  player saved{};
  int16_t savedcontroller[MAXPLAYERS]{};
  int16_t savedhomex = -1, savedhomey = -1;
  void SetUp() override {
    actionworld::SetUp();
    saved = playertab[HUMAN];
    memcpy(savedcontroller, controller, sizeof savedcontroller);
    savedhomex = homex[HUMAN];
    savedhomey = homey[HUMAN];
    initrituals();
    usecompileditems();  // for the artifact
    for (int32_t pow : rangepaths()) setmonability(SCRYER, pow, 3);
  }
  void TearDown() override {
    playertab[HUMAN] = saved;
    memcpy(controller, savedcontroller, sizeof savedcontroller);
    homex[HUMAN] = savedhomex;
    homey[HUMAN] = savedhomey;
    actionworld::TearDown();
  }
  // An empty world of all planes with the caster on (CX, CY).
  void reset() {
    makeallplanes(PLANEW, PLANEH);
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    resetfollowercount(-1);
    resetplaneknowledge();
    controller[HUMAN] = CTRL_HUMAN;
    memset(playertab[HUMAN].ritcast, 0, sizeof playertab[HUMAN].ritcast);
    for (int32_t &r : playertab[HUMAN].res) r = 100000;
    homex[HUMAN] = HOMEX;
    homey[HUMAN] = HOMEY;
    cnr = actor(CX, CY, HUMAN, SCRYER);
    su = comtab[cnr].unr;
  }
  // The world made ready for a ritual; its site.
  castsite prepare(int32_t r) {
    const castsite s = siteof(r);
    reset();
    paint(CX, CY, 1, 1, s.terrain);
    paint(s.tx, s.ty, 1, 1, s.terrain);
    if (s.needs & P_CORPSES) {
      squares[CX][CY].corpses[CORPSE_HUMAN] = 60;
      squares[CX][CY].corpses[CORPSE_ANIMAL] = 30;
    }
    if (s.needs & P_WATER) paint(CX + 1, CY, 1, 1, LAKE);
    if (s.needs & P_COLD) squares[CX][CY].temp = -10;
    if (s.needs & P_GOLEM) putunit(CX, CY, HUMAN, tmpl("Flesh Golem"), cnr);
    if (s.needs & P_MIRRORAT) putunit(s.tx, s.ty, PL_INDEPENDENTS, tmpl("Mirror"));
    if (s.mirror > 0) putunit(CX, CY, HUMAN, tmpl(mirrornames[s.mirror]));
    return s;
  }
  int32_t cast(int32_t r, int32_t x, int32_t y) { return executeritual(su, r, x, y, 100, 0); }
  // The living units of a template anywhere.
  static int32_t living(int32_t mnr) {
    int32_t n = 0;
    for (int32_t u = 0; u <= unitlast; u++) n += unittab[u].mnr == mnr && unittab[u].hp > 0;
    return n;
  }
  // The units on a square that were not there before, by template name.
  static std::vector<std::string> newunitsat(int32_t x, int32_t y, int32_t before) {
    std::vector<std::string> names;
    for (int32_t u = before; u <= unitlast; u++)
      if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) names.emplace_back(montab[unittab[u].mnr].name);
    return names;
  }
  // The first unit of a template on a square, -1 none.
  static int32_t findunitat(int32_t x, int32_t y, int32_t mnr) {
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].mnr == mnr && unittab[u].x == x && unittab[u].y == y) return u;
    return -1;
  }
  // The square at the same place on another plane.
  static void partner(int32_t plane, int32_t &x, int32_t &y) {
    x = planes[plane].x0 + CX - planes[0].x0;
    y = planes[plane].y0 + CY - planes[0].y0;
  }
};

}  // namespace

// Every designed ritual of the range passes its requirements and its costs on
// its square and is performed to the end.
TEST_F(RitualRange1, EachRitualIsPerformedOnASquareThatSuitsIt) {
  int32_t performed = 0;
  for (int32_t r = 1; r <= LASTINRANGE; r++) {
    if (ismastery(r)) continue;
    SCOPED_TRACE(testing::Message() << r << " " << rittab[r].name);
    const castsite s = prepare(r);
    ASSERT_EQ(maycastritual(cnr, r), 1);
    ASSERT_EQ(maycastritualat(cnr, r, -999, -999, nullptr), 1);
    ASSERT_EQ(canpayritual(HUMAN, cnr, r, 100, 0), 1);
    const int32_t res = cast(r, s.tx, s.ty);
    EXPECT_TRUE(res == RITRESULT_DONE || res == RITRESULT_CLOSE) << res;
    EXPECT_EQ(playertab[HUMAN].ritcast[r], 1);
    performed++;
  }
  EXPECT_EQ(performed, LASTINRANGE - 15 * 3);  // 15 paths begin with their three rituals of mastery
}

// Every row of the range is designed: costs, an effect that acts, and the
// computer players' rarity.
TEST_F(RitualRange1, EveryRowCarriesDesignedData) {
  for (int32_t r = 1; r <= LASTINRANGE; r++) {
    if (ismastery(r)) continue;
    SCOPED_TRACE(testing::Message() << r << " " << rittab[r].name);
    EXPECT_GE(rittab[r].cost[0][0], 0);
    EXPECT_GT(rittab[r].cost[0][1], 0);
    EXPECT_GE(getritualfx(r, FX_AIRARE, -1, 0), 0);
    bool acts = false;
    for (const ritualeffect &e : rittab[r].fx) {
      if (e.code <= 0) break;
      acts = acts || (e.code >= RITFX_FIRST && e.code < 1100) || e.code >= RITFX2_FIRST;
    }
    EXPECT_TRUE(acts);
  }
}

// Effects that other rules read from the ritual of an enchantment (incomes,
// libraries, the market, hiding, the battle's site) sit only on rituals that
// lay one.
TEST_F(RitualRange1, EnchantmentReadEffectsRideOnEnchantments) {
  const int32_t readcodes[] = {1043, 1116, 1150, 1151, 1152, 1153, 1154, 1155,
                               1156, 1159, 1160, 1161, 1162, 1168, 1169};
  const int32_t laying[] = {FX_SQUAREENCH, 1014, 1091, 978};
  int32_t carried = 0;
  for (int32_t r = 1; r <= LASTINRANGE; r++) {
    bool reads = false, lays = false;
    for (int32_t code : readcodes) reads = reads || getritualfx(r, code, 0, 0) != 0;
    for (int32_t code : laying) lays = lays || getritualfx(r, code, 0, 0) != 0;
    if (!reads) continue;
    carried++;
    EXPECT_TRUE(lays) << r << " " << rittab[r].name;
  }
  EXPECT_GE(carried, 2);  // the hidden mist and the second sun
}

// Where a requirement fails the ritual is refused with the reason's code, and
// a cast that finds nothing to work on stops with its own.
TEST_F(RitualRange1, RefusalsGiveTheirCodes) {
  enum check { MAY, MAYAT, PAY, CAST };
  const struct {
    int32_t rnr;
    const char *what;
    void (*spoil)(int32_t cnr);
    check which;
    int32_t expected;
  } cases[] = {
      {10, "a Heart of the Forest already grows here", [](int32_t c) {
         paint(CX, CY, 1, 1, FOREST);
         putunit(CX, CY, HUMAN, tmpl("Heart of the Forest"), c);
       }, MAYAT, 0},
      {10, "no forest", [](int32_t) {}, MAYAT, 0},
      {34, "no walls", [](int32_t) {}, MAYAT, 0},
      {34, "the wall stands already", [](int32_t) {
         paint(CX, CY, 1, 1, CASTLE);
         putench(28, HUMAN, CX, CY, 34);
       }, MAYAT, 0},
      {57, "no frost", [](int32_t) {}, MAYAT, 0},
      {196, "no mine", [](int32_t) {}, MAYAT, 0},
      {197, "no fairy circle", [](int32_t) {}, MAYAT, 0},
      {175, "at sea", [](int32_t) { paint(CX, CY, 1, 1, SEA); }, MAYAT, 0},
      {61, "no Flesh Golem to graft", [](int32_t) {}, MAYAT, -2},
      {72, "at home already", [](int32_t) {
         homex[HUMAN] = CX;
         homey[HUMAN] = CY;
       }, MAYAT, 0},
      {73, "a portal stands here", [](int32_t) { squares[CX][CY].portal = 1234; }, MAY, -1},
      {161, "no mirror", [](int32_t) {}, MAY, -2},
      {173, "only a small mirror", [](int32_t) { putunit(CX, CY, HUMAN, tmpl("Mirror")); }, MAY, -2},
      {40, "away from the main world", [](int32_t c) {
         unit &u = unittab[comtab[c].unr];
         u.x = planes[2].x0 + CX;
       }, MAY, -7},
      {7, "cast three times", [](int32_t) { playertab[HUMAN].ritcast[7] = 3; }, MAY, -3},
      {35, "no humanoid dead", [](int32_t) {}, PAY, -3},
      {36, "no dead at all", [](int32_t) {}, PAY, -4},
      {161, "no mirror to capture with", [](int32_t) {}, CAST, -5},
      {164, "no mirror at the end of the walk", [](int32_t) {
         putunit(CX, CY, PL_INDEPENDENTS, tmpl("Mirror"));
       }, CAST, -2},
      {61, "nothing to graft", [](int32_t) {}, CAST, -1},
      {87, "no home to return to", [](int32_t) {
         homex[HUMAN] = -1;
         homey[HUMAN] = -1;
       }, CAST, -2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rnr << " " << rittab[c.rnr].name << ": " << c.what);
    reset();
    c.spoil(cnr);
    const int32_t got = c.which == MAY     ? maycastritual(cnr, c.rnr)
                        : c.which == MAYAT ? maycastritualat(cnr, c.rnr, -999, -999, nullptr)
                        : c.which == PAY   ? canpayritual(HUMAN, cnr, c.rnr, 100, 0)
                                           : cast(c.rnr, TX, TY);
    EXPECT_EQ(got, c.expected);
    if (c.which == CAST) {
      EXPECT_EQ(playertab[HUMAN].ritcast[c.rnr], 0);  // an early stop is not counted
    }
  }
}

// The square enchantments that other rules read by kind.
TEST_F(RitualRange1, EnchantmentsLieOnTheSquareWithTheirKind) {
  const struct {
    int32_t rnr, kind;
  } cases[] = {{11, 3}, {16, 2}, {34, 28}, {60, 6}, {88, 10}, {100, 11}, {101, 12}, {170, 9}, {186, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rnr << " " << rittab[c.rnr].name);
    EXPECT_EQ(getritualfx(c.rnr, FX_SQUAREENCH, 0, 0), c.kind);
    const castsite s = prepare(c.rnr);
    EXPECT_EQ(countench(-1, -1, s.tx, s.ty), 0);
    ASSERT_EQ(cast(c.rnr, s.tx, s.ty), RITRESULT_DONE);
    EXPECT_EQ(countench(HUMAN, c.kind, s.tx, s.ty), 1);
    const int32_t e = findench(HUMAN, c.kind, s.tx, s.ty);
    ASSERT_GE(e, 0);
    EXPECT_EQ(enchs[e].ritual, c.rnr);
  }
}

// The second sun's enchantment pays the flat gold its ritual promises.
TEST_F(RitualRange1, SecondSunAddsGoldToTheSquare) {
  prepare(186);
  squares[CX][CY].owner = HUMAN;
  const int32_t before = sqincome(HUMAN, CX, CY, 0);
  ASSERT_EQ(cast(186, CX, CY), RITRESULT_DONE);
  EXPECT_EQ(sqincome(HUMAN, CX, CY, 0) - before, 100 * getritualfx(186, 1150, 0, 0));
  EXPECT_GT(getritualfx(186, 1150, 0, 0), 0);
}

TEST_F(RitualRange1, HeartOfTheForestGrowsOncePerSquare) {
  EXPECT_EQ(getritualfx(10, FX_NOMONREQ, 0, 0), 1);
  EXPECT_STREQ(rittab[10].strings[0], "Heart of the Forest");
  EXPECT_STREQ(rittab[10].strings[1], "(-)Heart of the Forest");
  prepare(10);
  ASSERT_EQ(cast(10, CX, CY), RITRESULT_DONE);
  EXPECT_EQ(countnamedunits(CX, CY, "Heart of the Forest"), 1);
  EXPECT_EQ(maycastritualat(cnr, 10, -999, -999, nullptr), 0);
}

// The animal summonings call the animals of the caster's land.
TEST_F(RitualRange1, AnimalSummoningsCallTheForestsAnimals) {
  const struct {
    int32_t rnr, specpow;
    std::set<std::string> animals;
  } cases[] = {
      {4, 1, {"Rabbit", "Wolf", "Deer", "Moose", "Bear", "Serpent", "Snake", "Giant Ant", "Boar", "Great Boar"}},
      {8, 2, {"Great Boar", "Boar", "Bear", "Wolf", "Moose", "Serpent", "Woodman"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rnr);
    EXPECT_EQ(getritualfx(c.rnr, FX_SPECPOW, 0, 0), c.specpow);
    for (uint32_t seed : {1u, 2u, 3u}) {
      prepare(c.rnr);
      paint(CX, CY, 1, 1, FOREST);
      seedrnd(seed);
      const int32_t before = unitlast + 1;
      ASSERT_EQ(cast(c.rnr, CX, CY), RITRESULT_DONE);
      const std::vector<std::string> came = newunitsat(CX, CY, before);
      EXPECT_FALSE(came.empty());
      for (const std::string &n : came) EXPECT_EQ(c.animals.count(n), 1u) << n;
    }
  }
}

// Raising the dead turns the square's corpses into undead that serve the caster.
TEST_F(RitualRange1, TheDeadRiseFromTheirCorpses) {
  const struct {
    int32_t rnr, code, kind;
    std::set<std::string> risen;
  } cases[] = {
      {21, FX_RAISEDEAD, CORPSE_HUMAN, {"Longdead", "Soulless"}},
      {22, FX_RAISEANIMALS, CORPSE_ANIMAL, {"Longdead Animal", "Restless Carcass"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rnr);
    EXPECT_GE(getritualfx(c.rnr, c.code, 0, 0), 1);
    prepare(c.rnr);
    squares[CX][CY].corpses[c.kind] = 30;
    const int32_t before = unitlast + 1;
    ASSERT_EQ(cast(c.rnr, CX, CY), RITRESULT_DONE);
    const std::vector<std::string> risen = newunitsat(CX, CY, before);
    EXPECT_FALSE(risen.empty());
    for (const std::string &n : risen) EXPECT_EQ(c.risen.count(n), 1u) << n;
    EXPECT_LT(squares[CX][CY].corpses[c.kind], 30);
    for (int32_t u = before; u <= unitlast; u++) EXPECT_EQ(unittab[u].owner, HUMAN);
  }
}

// The planar swap trades the armies of the caster's square and of its place
// in the realm of the dead.
TEST_F(RitualRange1, PlanarSwapTradesArmiesWithTheRealmOfTheDead) {
  EXPECT_EQ(getritualfx(37, FX_PLANESWAP, -1, 0), PLANE_HADES);
  prepare(37);
  int32_t hx, hy;
  partner(PLANE_HADES, hx, hy);
  const int32_t shade = putunit(hx, hy, PL_INDEPENDENTS, tmpl("Shade"));
  ASSERT_EQ(cast(37, CX, CY), RITRESULT_DONE);
  EXPECT_EQ(unittab[su].x, hx);
  EXPECT_EQ(unittab[su].y, hy);
  EXPECT_EQ(unittab[shade].x, CX);
  EXPECT_EQ(unittab[shade].y, CY);
}

// The portals and gates join the caster's square with the one they lead to.
TEST_F(RitualRange1, PortalsJoinTwoSquares) {
  const struct {
    int32_t rnr, plane;  // plane -1: the chosen square or the home square on the main plane
    bool home;
  } cases[] = {{72, -1, true}, {73, -1, false}, {171, -1, false}, {40, PLANE_HADES, false}, {90, PLANE_INFERNO, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rnr << " " << rittab[c.rnr].name);
    EXPECT_EQ(getritualfx(c.rnr, FX_MAKEPORTAL, 0, 0), 1000);
    EXPECT_EQ(getritualfx(c.rnr, FX_MAKEPORTAL, 0, 1), 1000);
    const castsite s = prepare(c.rnr);
    int32_t ox = s.tx, oy = s.ty;
    if (c.home) {
      ox = HOMEX;
      oy = HOMEY;
    }
    if (c.plane >= 0) partner(c.plane, ox, oy);
    ASSERT_EQ(cast(c.rnr, s.tx, s.ty), RITRESULT_DONE);
    EXPECT_NE(squares[CX][CY].portal, 0);
    EXPECT_EQ(squares[ox][oy].portal, squares[CX][CY].portal);
    EXPECT_GE(squares[ox][oy].known[HUMAN], 2);
  }
}

TEST_F(RitualRange1, CreateArtifactArmsTheCaster) {
  EXPECT_EQ(getritualfx(77, FX_CREATEARTIFACT, -1, 0), 0);  // any item will do
  prepare(77);
  ASSERT_EQ(cast(77, CX, CY), RITRESULT_DONE);
  int32_t items = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].x == CX && unittab[u].y == CY && unittab[u].owner == HUMAN)
      for (int16_t i : unittab[u].items) items += i >= 0;
  EXPECT_EQ(items, 1);
}

TEST_F(RitualRange1, ScryingRevealsTheChosenSquare) {
  EXPECT_GE(getritualfx(163, FX_SCRYLOC, 0, 0), 10);
  prepare(163);
  const int32_t x = CX + 12, y = CY + 6;
  ASSERT_LT(squares[x][y].known[HUMAN], 3);
  ASSERT_EQ(cast(163, x, y), RITRESULT_DONE);
  EXPECT_EQ(squares[x][y].known[HUMAN], 3);
  EXPECT_EQ(squares[x + 1][y].known[HUMAN], 3);
  EXPECT_LT(squares[x + 5][y].known[HUMAN], 3);
}

TEST_F(RitualRange1, SimulacrumCopiesTheCaster) {
  EXPECT_GE(getritualfx(174, FX_SIMULACRUM, 0, 0), 1);
  prepare(174);
  const int32_t before = unitlast + 1;
  ASSERT_EQ(cast(174, CX, CY), RITRESULT_DONE);
  int32_t copies = 0;
  for (int32_t u = before; u <= unitlast; u++) {
    if (unittab[u].hp <= 0 || unitcom(u) < 0) continue;
    copies++;
    EXPECT_EQ(unittab[u].mnr, unittab[su].mnr);
    EXPECT_EQ(unittab[u].owner, HUMAN);
    EXPECT_NE(unittab[u].flags2 & BONUS_SIMULACRUM, 0u);
  }
  EXPECT_EQ(copies, 1);
  EXPECT_NE(unittab[su].flags2 & BONUS_HASSIMULACRUM, 0u);
}

// The capture rituals catch images in a mirror of their size that stands on
// the caster's square, and charge it.
TEST_F(RitualRange1, CaptureRitualsFillTheMirrorsOfTheirSize) {
  const int32_t cases[] = {161, 162, 165, 166, 167, 168, 172, 173};
  for (int32_t r : cases) {
    SCOPED_TRACE(testing::Message() << r << " " << rittab[r].name);
    const castsite s = prepare(r);
    EXPECT_EQ(getritualfx(r, FX_MIRRORTARG, 0, 0), s.mirror);
    int32_t m = -1;
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].x == CX && unittab[u].y == CY && monability(unittab[u].mnr, ABILITY_MIRROR) > 0) m = u;
    ASSERT_GE(m, 0);
    ASSERT_EQ(cast(r, CX, CY), RITRESULT_DONE);
    std::set<std::string> names;
    for (int32_t k = 0; k < RITUALSTRINGS && rittab[r].strings[k][0]; k++) names.insert(rittab[r].strings[k]);
    EXPECT_EQ(names.count(montab[unittab[m].mnr].name), 1u) << montab[unittab[m].mnr].name;
    EXPECT_EQ(monability(unittab[m].mnr, ABILITY_MIRROR), s.mirror);
    EXPECT_GE(getextraability(m, FX_MIRRORFILL1), 1);
    EXPECT_EQ(getextraability(m, FX_MIRRORFILL2), getextraability(m, FX_MIRRORFILL1));
  }
}

TEST_F(RitualRange1, MirrorWalkTakesTheArmyToAMirror) {
  const castsite s = prepare(164);
  const int32_t troop = putunit(CX, CY, HUMAN, TROOP, cnr);
  const int32_t mirror = findunitat(CX, CY, tmpl("Mirror"));
  ASSERT_EQ(cast(164, s.tx, s.ty), RITRESULT_DONE);
  EXPECT_EQ(unittab[su].x, s.tx);
  EXPECT_EQ(unittab[su].y, s.ty);
  EXPECT_EQ(unittab[troop].x, s.tx);
  EXPECT_EQ(unittab[mirror].x, CX);  // the mirror stays where it stands
}

// The bonus bits that the unit window reads as "Twiceborn" and "Swamp Soul".
TEST_F(RitualRange1, TwicebornAndSwampSoulMarkTheCaster) {
  const struct {
    int32_t rnr;
    int16_t terrain;
    uint64_t set, clear;
  } cases[] = {
      {25, PLAIN, BONUS_TWICEBORN, BONUS_TWICEBORNGRAVE},
      {25, GRAVEYARD, BONUS_TWICEBORN | BONUS_TWICEBORNGRAVE, 0},
      {103, SWAMP, BONUS_SWAMPSOUL, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rnr << " on " << c.terrain);
    prepare(c.rnr);
    paint(CX, CY, 1, 1, c.terrain);
    ASSERT_EQ(cast(c.rnr, CX, CY), RITRESULT_DONE);
    EXPECT_EQ(unittab[su].flags2 & (c.set | c.clear), c.set);
  }
  EXPECT_NE(rittab[25].spec & RSPEC_NOUNDEAD, 0u);
}

TEST_F(RitualRange1, LichcraftMakesTheNecromancerUndead) {
  const struct {
    int32_t rnr;
    const char *becomes;
  } cases[] = {{38, "Lich"}, {39, "Demilich"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rnr);
    prepare(c.rnr);
    comtab[cnr].insanity = 30;
    ASSERT_EQ(cast(c.rnr, CX, CY), RITRESULT_DONE);
    EXPECT_EQ(unittab[su].mnr, tmpl(c.becomes));
    EXPECT_NE(montab[unittab[su].mnr].spec & SPEC_UNDEAD, 0u);
    EXPECT_EQ(comtab[cnr].insanity, 10);
    // The undead have done it already.
    EXPECT_EQ(mayknowritual(cnr, c.rnr), 0);
  }
}

// Each path's "Summon God" brings its own god, a unique creature fetched from
// wherever it lives and never made a second time.
TEST_F(RitualRange1, SummonGodFetchesTheOneGodOfItsPath) {
  const struct {
    int32_t rnr;
    std::vector<const char *> gods;
  } cases[] = {
      {120, {"Teotl of the Sky", "Teotl of Rain", "Teotl of War", "Teotl of the Underworld", "Teotl of the Night",
             "Teteo Inan"}},
      {126, {"Teotl of War"}},
      {132, {"Teteo Inan"}},
      {138, {"Teotl of the Sky"}},
      {144, {"Teotl of Rain"}},
      {150, {"Teotl of the Night"}},
      {156, {"Teotl of the Underworld"}},
      {187, {"Melqart"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rnr << " of path " << rittab[c.rnr].pow);
    EXPECT_STREQ(rittab[c.rnr].name, "Summon God");
    prepare(c.rnr);
    std::vector<int32_t> waiting;
    for (const char *g : c.gods) {
      ASSERT_GE(monability(tmpl(g), FX_UNIQUE), 1) << g;
      waiting.push_back(putunit(planes[2].x0 + 5, 5, PL_INDEPENDENTS, tmpl(g)));
    }
    ASSERT_EQ(cast(c.rnr, CX, CY), RITRESULT_DONE);
    int32_t fetched = 0;
    for (int32_t u : waiting)
      if (unittab[u].x == CX && unittab[u].y == CY && unittab[u].owner == HUMAN) fetched++;
    EXPECT_EQ(fetched, 1);
    // The caster's own god cannot be fetched again, and no second one is made.
    testing::internal::CaptureStderr();
    EXPECT_EQ(cast(c.rnr, CX, CY), RITRESULT_DONE);
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.gods.size() == 1) {
      EXPECT_NE(log.find("failed to find legal summoning string"), std::string::npos);
    }
    for (const char *g : c.gods) EXPECT_EQ(living(tmpl(g)), 1) << g;
  }
}

// Every path of the range gives its commanders of level 1 a ritual beyond
// the rituals of mastery from the start.
TEST_F(RitualRange1, EveryPathsApprenticesBeginWithARitual) {
  for (int32_t pow : rangepaths()) {
    SCOPED_TRACE(pow);
    reset();
    for (int32_t p : rangepaths()) setmonability(SCRYER, p, p == pow ? 1 : 0);
    memset(comtab[cnr].rituals, 0, sizeof comtab[cnr].rituals);
    seedrnd(77);
    getstartrituals(cnr);
    int32_t useful = 0;
    for (int16_t r : comtab[cnr].rituals) {
      if (r <= 0) break;
      useful += rittab[r].pow == pow && !ismastery(r);
    }
    EXPECT_GE(useful, 1);
  }
}

// The same seed gives the same summoning, unit for unit.
TEST_F(RitualRange1, SameSeedSameSummons) {
  auto outcome = [&](uint32_t seed) {
    prepare(98);
    seedrnd(seed);
    EXPECT_EQ(cast(98, CX, CY), RITRESULT_DONE);
    std::string out;
    for (int32_t u = 0; u <= unitlast; u++)
      out += std::to_string(unittab[u].mnr) + "@" + std::to_string(unittab[u].x) + " o" +
             std::to_string(unittab[u].owner) + "\n";
    return out;
  };
  const std::string first = outcome(31);
  EXPECT_EQ(outcome(31), first);
}

// The hints lead the computer players: walls and wards to their walled
// citadels, forest rites to forests, curses and sendings at enemy armies
// strong enough to be worth it, and the raising of the dead to where the
// dead lie.
TEST_F(RitualRange1, ComputerHintsSteerTheirRituals) {
  for (int32_t r : {34, 60, 88, 170, 186}) {
    SCOPED_TRACE(testing::Message() << r << " " << rittab[r].name);
    reset();
    squares[CX][CY].owner = HUMAN;
    EXPECT_EQ(aibadritualsq(cnr, r, -1, -1), 1);
    paint(CX, CY, 1, 1, CASTLE);
    EXPECT_EQ(aibadritualsq(cnr, r, -1, -1), 0);
  }
  for (int32_t r : {10, 11, 16, 194}) {
    SCOPED_TRACE(testing::Message() << r << " " << rittab[r].name);
    reset();
    paint(CX, CY, 1, 1, FOREST);
    EXPECT_EQ(aibadritualsq(cnr, r, -1, -1), 0);
  }
  constexpr int32_t FOE = 1, EX = 5, EY = 5;
  for (int32_t r : {30, 101, 163, 192, 201}) {
    SCOPED_TRACE(testing::Message() << r << " " << rittab[r].name);
    for (int32_t n : {1, 40}) {
      reset();
      controller[FOE] = CTRL_AI;
      squares[EX][EY].known[HUMAN] = 1;
      for (int32_t k = 0; k < n; k++) putunit(EX, EY, FOE, tmpl("Knight"));
      int32_t tx = -1, ty = -1;
      airitualtarget(cnr, r, &tx, &ty);
      const bool worth = armystrength(-1, EX, EY, 0) >= getritualfx(r, FX_AITARGSTR, 0, 0);
      EXPECT_EQ(tx == EX && ty == EY, worth) << n << " knights";
      // One knight is not worth a curse that asks for an army; forty are.
      EXPECT_EQ(worth, n == 40 || getritualfx(r, FX_AITARGSTR, 0, 0) == 0);
    }
  }
  reset();
  squares[CX][CY].corpses[CORPSE_LITTLE] = 10;
  EXPECT_EQ(aiskipritual(cnr, 21), 1);
  squares[CX][CY].corpses[CORPSE_LITTLE] = 30;
  EXPECT_EQ(aiskipritual(cnr, 21), 0);
  EXPECT_EQ(getritualfx(21, FX_AIALWAYS, 0, 0), 999);
}
