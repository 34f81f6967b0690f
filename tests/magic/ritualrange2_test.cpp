// The rituals numbered 202 to 382 as the game ships them (the pacts and
// summonings of the elements, the giants, the Hoburgs and the gem constructs,
// the lords and emperors, the dwarven runes, the deep ones and the Void,
// alchemy and the ancestors): each one cast on a square that meets its
// requirements, refused on one that does not, and what the named ones leave
// in the world.
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/executeritual.h"
#include "magic/ritualbyname.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "ritualrangeworld.h"
#include "turn/stars.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/income.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t FIRST = 202, LAST = 382;
using namespace ritualrange;


// Terrains the prepared squares are painted with.
constexpr int16_t T_PLAIN = 0, T_HAMLET = 7, T_LAKE = 10, T_MOUNTAINS = 12, T_IRONMINE = 14, T_GRAVEYARD = 16;
constexpr int16_t T_CASTLE = 22, T_SEA = 27, T_GOLDMINE = 34, T_CAVEWALL = 51, T_SWAMP = 107, T_DWARVENCITY = 126;
constexpr int16_t T_MOTTE = 199, T_SKY = 251, T_CLOUDCASTLE = 313;

// Directions an automatic cast passes as its x.
constexpr int32_t DIRUP = 10, DIRDOWN = 11, DIRSOUTH = 21;

// Second-word bits the rebirth and the ancestors' promise give.
constexpr uint64_t B26 = 1ull << 26, B27 = 1ull << 27, B36 = 1ull << 36;

// What a ritual's square needs besides the owner's plain ground.
enum setup {
  S_PLAIN,
  S_SEA,        // the caster on the sea
  S_LAKE,
  S_BYWATER,    // the sea beside the square
  S_FROZEN,     // a square below freezing
  S_SKY,        // an open Sky square
  S_MOUNTAINS,
  S_FORGE,      // a dwarven city with its forge
  S_HAMLET,
  S_CASTLE,
  S_MOTTE,
  S_SWAMP,
  S_MINE,
  S_BRIGAND,    // an independent brigand on the square
  S_ENEMYAWAY,  // a hostile commander the owner does not see
  S_IRONGATE,   // the owner's iron gate on the square
  S_DOWNBELOW,  // the deep caves below the main world, a cave wall beside
};

struct prepared {
  int32_t rnr;
  setup how;
  int32_t castx;  // the x an automatic cast passes: a direction, or 0 for the square
};

// The rituals that need more than plain ground; every other row of the range
// is cast on the owner's plain square.
constexpr prepared special[] = {
    {229, S_SEA, 0},        {230, S_LAKE, 0},       {242, S_PLAIN, DIRSOUTH}, {246, S_BYWATER, 0},
    {248, S_FROZEN, 0},     {249, S_SEA, 0},        {253, S_SKY, 0},          {257, S_MOUNTAINS, 0},
    {264, S_BYWATER, 0},    {269, S_FORGE, 0},      {300, S_ENEMYAWAY, 0},    {306, S_CASTLE, 0},
    {309, S_HAMLET, 0},     {310, S_HAMLET, 0},     {311, S_CASTLE, 0},       {314, S_PLAIN, DIRDOWN},
    {315, S_DOWNBELOW, DIRUP}, {316, S_HAMLET, 0},  {317, S_BRIGAND, 0},      {320, S_CASTLE, 0},
    {322, S_MOTTE, 0},      {323, S_SWAMP, 0},      {342, S_BYWATER, 0},      {343, S_BYWATER, 0},
    {344, S_BYWATER, 0},    {347, S_BYWATER, 0},    {348, S_BYWATER, 0},      {350, S_BYWATER, 0},
    {358, S_ENEMYAWAY, 0},  {359, S_ENEMYAWAY, 0},  {369, S_MOUNTAINS, 0},    {377, S_IRONGATE, 0},
    {380, S_MINE, 0},
};

prepared preparationof(int32_t r) {
  for (const prepared &p : special)
    if (p.rnr == r) return p;
  return {r, S_PLAIN, 0};
}

class RitualRange2 : public ritualrangeworld {
 protected:
  // The square of a setup, painted and peopled; the caster stands on it.
  void preparesquare(setup how, int32_t &x, int32_t &y) {
    x = HX;
    y = HY;
    switch (how) {
      case S_PLAIN: break;
      case S_SEA: paint(x, y, 1, 1, T_SEA); break;
      case S_LAKE: paint(x, y, 1, 1, T_LAKE); break;
      case S_BYWATER: paint(x + 1, y, 1, 1, T_SEA); break;
      case S_FROZEN: squares[x][y].temp = -10; break;
      case S_SKY:
        x = PLANE_SKY * W + HX;
        paint(x, y, 1, 1, T_SKY);
        break;
      case S_MOUNTAINS: paint(x, y, 1, 1, T_MOUNTAINS); break;
      case S_FORGE: paint(x, y, 1, 1, T_DWARVENCITY); break;
      case S_HAMLET: paint(x, y, 1, 1, T_HAMLET); break;
      case S_CASTLE: paint(x, y, 1, 1, T_CASTLE); break;
      case S_MOTTE: paint(x, y, 1, 1, T_MOTTE); break;
      case S_SWAMP: paint(x, y, 1, 1, T_SWAMP); break;
      case S_MINE: paint(x, y, 1, 1, T_IRONMINE); break;
      case S_BRIGAND: putunit(x, y, PL_INDEPENDENTS, tmpl("Brigand")); break;
      case S_ENEMYAWAY: putcom(FAILX, FAILY, ENEMY, tmpl("Baron")); break;
      case S_IRONGATE: putench(5, OWNER, x, y, 373); break;
      case S_DOWNBELOW:
        x = PLANE_AGARTHA * W + HX;
        paint(x + 1, y, 1, 1, T_CAVEWALL);
        break;
    }
    squares[x][y].owner = OWNER;
  }

  // Ritual r cast on its prepared square with payment; the result, and the
  // caster's commander in cnr.
  int32_t castprepared(int32_t r, int32_t &cnr, int32_t &x, int32_t &y, uint32_t seed = 1) {
    freshworld();
    const prepared p = preparationof(r);
    preparesquare(p.how, x, y);
    cnr = castat(r, x, y);
    if (cnr < 0) return 0;
    seedrnd(seed + static_cast<uint32_t>(r));
    return executeritual(comtab[cnr].unr, r, p.castx ? p.castx : x, p.castx ? 0 : y, 100, 1);
  }

};

}  // namespace

// Every designed row of the range: a caster of its path may cast it, may cast
// it on its prepared square, can pay for it there, and the cast is done.
TEST_F(RitualRange2, EveryRitualCastsOnItsPreparedSquare) {
  int32_t cast = 0;
  for (int32_t r = FIRST; r <= LAST; r++) {
    if (ismastery(r)) continue;
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    freshworld();
    const prepared p = preparationof(r);
    int32_t x = 0, y = 0;
    preparesquare(p.how, x, y);
    const int32_t cnr = castat(r, x, y);
    ASSERT_GE(cnr, 0);
    EXPECT_EQ(maycastritual(cnr, r), 1);
    EXPECT_EQ(maycastritualat(cnr, r, -999, -999, nullptr), 1);
    EXPECT_EQ(canpayritual(OWNER, cnr, r, 100, 0), 1);
    seedrnd(9000 + static_cast<uint32_t>(r));
    const int32_t result = executeritual(comtab[cnr].unr, r, p.castx ? p.castx : x, p.castx ? 0 : y, 100, 1);
    EXPECT_TRUE(result == RITRESULT_DONE || result == RITRESULT_CLOSE) << result;
    EXPECT_EQ(playertab[OWNER].ritcast[r], 1);
    // Paid for afterwards from the stock of its first cost, less any rebate
    // of the caster or of the site the ritual may have raised.
    const int32_t kind = rittab[r].cost[0][0];
    if (kind >= 0 && kind < 14) {
      EXPECT_LT(playertab[OWNER].res[kind], STOCK);
      EXPECT_GE(playertab[OWNER].res[kind], STOCK - rittab[r].cost[0][1]);
    }
    cast++;
  }
  EXPECT_EQ(cast, 162);  // the rituals of mastery stay as they are
}

// Every designed row carries costs of its level and a computer hint, and the
// terrain it names is a requirement the game knows.
TEST_F(RitualRange2, EveryRowIsPricedAndHinted) {
  for (int32_t r = FIRST; r <= LAST; r++) {
    if (ismastery(r)) continue;
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    EXPECT_GE(rittab[r].cost[0][0], 0);
    EXPECT_GE(rittab[r].cost[0][1], 20 * rittab[r].level);
    EXPECT_GE(rittab[r].cost[1][0], 0);
    EXPECT_GE(getritualfx(r, FX_AIRARE, -1, 0), 1);
    EXPECT_TRUE(validtreq(rittab[r].terr));
    // Something happens: an effect beyond the hints for the computer players.
    bool acts = false;
    for (const ritualeffect &e : rittab[r].fx) {
      if (e.code <= 0) break;
      if (e.code < 1100 || e.code > 1115) acts = true;
    }
    EXPECT_TRUE(acts);
  }
}

// Where the terrain a ritual names is missing, the square is refused; so are
// the squares that fail a ritual's other requirements.
TEST_F(RitualRange2, SquaresThatFailARequirementAreRefused) {
  for (int32_t r = FIRST; r <= LAST; r++) {
    if (ismastery(r) || rittab[r].terr == TREQ_ANYWHERE) continue;
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    freshworld();
    // Plain ground, or mountains for the rituals that want open land.
    paint(FAILX, FAILY, 1, 1, checktreq(rittab[r].terr, FAILX, FAILY) ? T_MOUNTAINS : T_PLAIN);
    squares[FAILX][FAILY].owner = OWNER;
    const int32_t cnr = castat(r, FAILX, FAILY);
    ASSERT_FALSE(checktreq(rittab[r].terr, FAILX, FAILY));
    EXPECT_EQ(maycastritualat(cnr, r, -999, -999, nullptr), 0);
  }
  struct refusal {
    const char *what;
    int32_t rnr;
    setup how;
    void (*spoil)(int32_t x, int32_t y);
  } cases[] = {
      {"an iron gate needs a gate to enchant", 377, S_PLAIN, nullptr},
      {"justice needs a brigand", 317, S_PLAIN, nullptr},
      {"the manor cannot move onto the home square", 320, S_CASTLE,
       [](int32_t x, int32_t y) {
         homex[OWNER] = static_cast<int16_t>(x);
         homey[OWNER] = static_cast<int16_t>(y);
       }},
      {"a fort is raised on the owner's land only", 318, S_PLAIN,
       [](int32_t x, int32_t y) { squares[x][y].owner = PL_INDEPENDENTS; }},
      {"a second circle of flames", 220, S_PLAIN, [](int32_t x, int32_t y) { putench(18, OWNER, x, y, 220); }},
  };
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.what);
    freshworld();
    int32_t x = 0, y = 0;
    preparesquare(c.how, x, y);
    if (c.spoil) c.spoil(x, y);
    const int32_t cnr = castat(c.rnr, x, y);
    EXPECT_EQ(maycastritualat(cnr, c.rnr, -999, -999, nullptr), 0);
  }
}

// The enchantments lie on the square, of the kind the other rules know, with
// the ritual that made them.
TEST_F(RitualRange2, EnchantmentsOfTheirKinds) {
  const struct {
    int32_t rnr, kind;
  } cases[] = {{220, 18}, {221, 8}, {236, 21}, {241, 17}, {245, 13}, {252, 14},
               {309, 1},  {369, 7}, {373, 5},  {377, 6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    EXPECT_EQ(getritualfx(c.rnr, FX_SQUAREENCH, 0, 0), c.kind);
    int32_t cnr = -1, x = 0, y = 0;
    EXPECT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    const int32_t e = findench(OWNER, c.kind, x, y);
    ASSERT_GE(e, 0);
    EXPECT_EQ(enchs[e].ritual, c.rnr);
    EXPECT_EQ(countench(-1, -1, x, y), 1);
  }
}

// The enchantments that other rules read: the revelry's trade, the lair kept
// to its mountains and hidden from the other players, the pyre's rubies and
// the storm's diamonds by their kinds.
TEST_F(RitualRange2, EnchantmentEffectsOtherRulesRead) {
  EXPECT_EQ(getritualfx(309, 1154, 0, 0), 1);
  EXPECT_EQ(getritualfx(369, 1150, 0, 0), 1);
  EXPECT_EQ(getritualfx(369, 1043, 0, 0), 1);
  int32_t cnr = -1, x = 0, y = 0;
  ASSERT_EQ(castprepared(369, cnr, x, y), RITRESULT_DONE);
  const int32_t e = findench(OWNER, 7, x, y);
  ASSERT_GE(e, 0);
  EXPECT_EQ(enchs[e].terr, -5);
  EXPECT_EQ(sumteamenchfx(OWNER, x, y, 1150), 1);
  EXPECT_EQ(sumteamenchfx(ENEMY, x, y, 1150), 0);
  // What the square yields its owner (in hundredths) with the enchantment and
  // without it.
  const struct {
    int32_t rnr, kind;
    int32_t income, more;
  } yields[] = {{369, 7, 0, 100}, {309, 1, 11, 100}, {245, 13, 7, 800}, {252, 14, 9, 200}};
  for (const auto &c : yields) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    ASSERT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    const int32_t with = sqincome(OWNER, x, y, c.income);
    removeench(OWNER, c.kind, x, y);
    EXPECT_EQ(with - sqincome(OWNER, x, y, c.income), c.more);
  }
}

// Create Iron Gate and Portal of Dvalin, cast by name as the world's
// population casts them for a Daughter of Dvalin on her gold mine: her gate,
// and a portal from her square to the neighbour of a mine.
TEST_F(RitualRange2, DvalinsCourtRaisesItsGateAndPortalByName) {
  freshworld();
  paint(HX, HY, 1, 1, T_GOLDMINE);
  const int32_t daughter = putunit(HX, HY, PL_INDEPENDENTS, tmpl("Daughter of Dvalin"));
  const int32_t gold = playertab[PL_INDEPENDENTS].res[0];
  seedrnd(58);
  EXPECT_EQ(castritualbyname(daughter, "Create Iron Gate"), RITRESULT_DONE);
  EXPECT_EQ(countench(PL_INDEPENDENTS, 5, HX, HY), 1);
  EXPECT_EQ(castritualbyname(daughter, "portal of dvalin"), RITRESULT_DONE);
  const int32_t portal = squares[HX][HY].portal;
  EXPECT_NE(portal, 0);
  int32_t ends = 0, minesnear = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (abs(squares[x][y].portal) != abs(portal) || (x == HX && y == HY)) continue;
      ends++;
      for (int32_t i = x - 1; i <= x + 1; i++)
        for (int32_t j = y - 1; j <= y + 1; j++)
          if (i >= 0 && j >= 0 && i < worldw && j < worldh && !(i == x && j == y) && checktreq(-4, i, j)) minesnear++;
    }
  EXPECT_EQ(ends, 1);
  EXPECT_GE(minesnear, 1);
  // Nobody watched and nobody paid.
  EXPECT_EQ(batshow, 0);
  EXPECT_EQ(playertab[PL_INDEPENDENTS].res[0], gold);
}

// The constructs come as themselves, always under control.
TEST_F(RitualRange2, ConstructsOfTheirOwnNames) {
  const struct {
    int32_t rnr;
    const char *monster;
  } cases[] = {{244, "Wheel of Frost and Flames"}, {247, "Wheel of Frost and Flames"},
               {251, "Wheel of Storm and Stone"},  {255, "Wheel of Storm and Stone"},
               {328, "Alchemical Catapult"},       {329, "Alchemical Trebuchet"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    EXPECT_EQ(getritualfx(c.rnr, FX_DEFCTRL, 0, 0), 998);
    for (uint32_t seed = 1; seed <= 5; seed++) {
      int32_t cnr = -1, x = 0, y = 0;
      EXPECT_EQ(castprepared(c.rnr, cnr, x, y, seed * 100), RITRESULT_DONE);
      EXPECT_GE(owned(c.monster, x, y), 1);
      int32_t others = 0;
      for (int32_t u = 0; u <= unitlast; u++)
        if (u != comtab[cnr].unr && unittab[u].hp > 0 && unittab[u].owner != OWNER) others++;
      EXPECT_EQ(others, 0);
    }
  }
}

// The summonings bring living creatures of the names their strings give,
// more of them at the higher levels.
TEST_F(RitualRange2, SummoningsBringTheirCreatures) {
  const struct {
    int32_t rnr;
    const char *monster;
    int32_t atleast;
  } cases[] = {{214, nullptr, 1}, {218, nullptr, 2}, {258, "Hill Giant", 1}, {259, "Hill Giant", 2},
               {262, "Winter Wolf", 3}, {279, nullptr, 1}, {283, "Ruby Iron Dragon", 1},
               {296, "Raven Spy", 1}, {310, "Lar", 1}, {316, nullptr, 2}, {342, nullptr, 1},
               {348, nullptr, 5}, {372, "Councilor", 1}, {381, "Living Boulder", 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    int32_t cnr = -1, x = 0, y = 0;
    EXPECT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    int32_t n = 0;
    for (int32_t u = 0; u <= unitlast; u++)
      if (u != comtab[cnr].unr && unittab[u].hp > 0 && unittab[u].owner == OWNER) n++;
    EXPECT_GE(c.monster ? owned(c.monster, x, y) : n, c.atleast);
  }
}

// Relocate Manor moves the owner's home to the castle where it is cast.
TEST_F(RitualRange2, RelocateManorMovesTheHome) {
  EXPECT_EQ(getritualfx(320, FX_HOMECITREQ, 0, 0), -1);
  EXPECT_NE(getritualfx(320, fxid("movehome"), 0, 0), 0);
  int32_t cnr = -1, x = 0, y = 0;
  EXPECT_EQ(castprepared(320, cnr, x, y), RITRESULT_DONE);
  EXPECT_EQ(homex[OWNER], x);
  EXPECT_EQ(homey[OWNER], y);
}

// The astrologers read the stars: the reading shows at the top from then on.
TEST_F(RitualRange2, AstrologyShowsTheStars) {
  for (int32_t r : {346, 355, 356}) {
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    EXPECT_NE(getritualfx(r, 1044, 0, 0), 0);
    EXPECT_NE(getritualfx(r, 1045, 0, 0), 0);
    int32_t cnr = -1, x = 0, y = 0;
    EXPECT_EQ(castprepared(r, cnr, x, y), RITRESULT_DONE);
    EXPECT_EQ(playertab[OWNER].pflags & 1, 1);
  }
  // The horoscope summons by the stars: a good reading brings more.
  EXPECT_GE(getritualfx(356, FX_ASTROLOGY, 0, 0), 1);
  int32_t poor = 0, rich = 0;
  for (uint32_t seed = 1; seed <= 20; seed++)
    for (int16_t reading : {-4, 4}) {
      starpower = reading;
      int32_t cnr = -1, x = 0, y = 0;
      castprepared(356, cnr, x, y, seed);
      (reading < 0 ? poor : rich) += owned("Star Child", x, y);
    }
  starpower = 0;
  EXPECT_GT(rich, poor);
}

// The Sky's castle is the site the Sky's population knows.
TEST_F(RitualRange2, CloudCastleRaisesTheSkySite) {
  int32_t cnr = -1, x = 0, y = 0;
  EXPECT_EQ(castprepared(253, cnr, x, y), RITRESULT_DONE);
  EXPECT_EQ(getplane(x, y), PLANE_SKY);
  EXPECT_EQ(squares[x][y].terrain, T_CLOUDCASTLE);
}

// The terrain rituals leave the sites their names promise.
TEST_F(RitualRange2, TerrainRitualsLeaveTheirSites) {
  const struct {
    int32_t rnr;
    int16_t terrain;
  } cases[] = {{229, 228}, {230, 295}, {248, 139}, {249, 228}, {256, 345}, {257, 102}, {272, 70},
               {318, 199}, {322, T_CASTLE}, {323, 5}, {325, 304}, {382, 109}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    int32_t cnr = -1, x = 0, y = 0;
    EXPECT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    EXPECT_EQ(squares[x][y].terrain, c.terrain);
  }
}

// Raise Dead raises the dead of the square for the caster.
TEST_F(RitualRange2, RaiseDeadRaisesTheSquaresDead) {
  EXPECT_GE(getritualfx(291, FX_RAISEDEAD, 0, 0), 1);
  int32_t cnr = -1, x = 0, y = 0;
  EXPECT_EQ(castprepared(291, cnr, x, y), RITRESULT_DONE);
  int32_t raised = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (u != comtab[cnr].unr && unittab[u].hp > 0 && unittab[u].owner == OWNER) raised++;
  EXPECT_GE(raised, 1);
  int32_t left = 0;
  for (int16_t c : squares[x][y].corpses) left += c;
  EXPECT_LT(left, 8 * 40);
}

// Twiceborn marks the caster for rebirth, in its graveyard form on a
// graveyard; the ancestors' promise marks the caster and its army.
TEST_F(RitualRange2, RebirthAndPromiseBits) {
  const struct {
    const char *what;
    int16_t terrain;
    uint64_t bits, notbits;
  } cases[] = {{"citadel form", T_PLAIN, B26, B27}, {"graveyard form", T_GRAVEYARD, B26 | B27, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    freshworld();
    paint(HX, HY, 1, 1, c.terrain);
    squares[HX][HY].owner = OWNER;
    const int32_t cnr = castat(295, HX, HY);
    EXPECT_EQ(executeritual(comtab[cnr].unr, 295, HX, HY, 100, 0), RITRESULT_DONE);
    const uint64_t f = unittab[comtab[cnr].unr].flags2;
    EXPECT_EQ(f & c.bits, c.bits);
    EXPECT_EQ(f & c.notbits, 0u);
  }
  freshworld();
  squares[HX][HY].owner = OWNER;
  const int32_t cnr = castat(337, HX, HY);
  const int32_t follower = putunit(HX, HY, OWNER, tmpl("Ancestor Spirit"), cnr);
  EXPECT_EQ(executeritual(comtab[cnr].unr, 337, HX, HY, 100, 0), RITRESULT_DONE);
  EXPECT_NE(unittab[comtab[cnr].unr].flags2 & B36, 0u);
  EXPECT_NE(unittab[follower].flags2 & B36, 0u);
}

// Dig opens the wall in the direction given; Katabasis tunnels the army down
// to the deep caves and Anabasis up again.
TEST_F(RitualRange2, DigAndTheTunnelsFollowTheirDirection) {
  EXPECT_NE(getritualfx(242, 1046, 0, 0), 0);
  EXPECT_NE(getritualfx(242, 1047, 0, 0), 0);
  freshworld();
  paint(HX, HY + 1, 1, 1, T_CAVEWALL);
  int32_t cnr = castat(242, HX, HY);
  EXPECT_EQ(executeritual(comtab[cnr].unr, 242, DIRSOUTH, 0, 100, 0), RITRESULT_DONE);
  EXPECT_NE(squares[HX][HY + 1].terrain, T_CAVEWALL);

  const struct {
    int32_t rnr, dir;
    setup how;
    int32_t toplane;
  } tunnels[] = {{314, DIRDOWN, S_PLAIN, PLANE_AGARTHA}, {315, DIRUP, S_DOWNBELOW, PLANE_VELTMARK}};
  for (const auto &t : tunnels) {
    SCOPED_TRACE(rittab[t.rnr].name);
    freshworld();
    int32_t x = 0, y = 0;
    preparesquare(t.how, x, y);
    cnr = castat(t.rnr, x, y);
    const int32_t follower = putunit(x, y, OWNER, tmpl("Ancestor Spirit"), cnr);
    EXPECT_EQ(executeritual(comtab[cnr].unr, t.rnr, t.dir, 0, 100, 0), RITRESULT_DONE);
    const unit &u = unittab[comtab[cnr].unr];
    EXPECT_EQ(getplane(u.x, u.y), t.toplane);
    EXPECT_EQ(unittab[follower].x, u.x);
    EXPECT_EQ(unittab[follower].y, u.y);
  }
  // Up from the main world there is no tunnel.
  freshworld();
  cnr = castat(315, HX, HY);
  EXPECT_EQ(executeritual(comtab[cnr].unr, 315, DIRUP, 0, 100, 0), -7);
}

// The same seed gives the same casts, unit for unit.
TEST_F(RitualRange2, SameSeedSameOutcome) {
  auto outcome = [&](int32_t r) {
    int32_t cnr = -1, x = 0, y = 0;
    std::string out = std::to_string(castprepared(r, cnr, x, y, 77));
    for (int32_t u = 0; u <= unitlast; u++)
      out += " " + std::to_string(unittab[u].mnr) + "@" + std::to_string(unittab[u].x) + "," +
             std::to_string(unittab[u].y) + "o" + std::to_string(unittab[u].owner);
    return out;
  };
  for (int32_t r : {218, 243, 274, 303, 348, 359, 370}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(outcome(r), outcome(r));
  }
}
