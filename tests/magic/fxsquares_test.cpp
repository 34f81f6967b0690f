// Ritual effects on the target square, on enchantments, on the caster
// player's stocks and blessings and on the mods' event variables.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "content/mods.h"
#include "fxworld.h"
#include "magic/blessings.h"
#include "magic/enchant.h"
#include "magic/fxplaces.h"
#include "magic/fxsquares.h"
#include "net/packets.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/worldfixture.h"
#include "world/income.h"
#include "world/squares.h"
#include "turn/stars.h"
#include "world/terrain.h"

namespace {

// The log line expected in RemovingAndPurgingEnchantments spells out this 17, so the two have to
// change together.
constexpr int32_t ENCHTYPE = 17;
constexpr int32_t ENEMY = 3;

// The lambda that fills this list captures nothing, so the list has to live outside the fixture.
std::vector<std::vector<uint8_t>> sentpackets;

// The effects change global tables: squares, enchantments, stocks, blessings and the mods'
// variables. SetUp zeroes the stocks, blessings, flags and variables that the tests count from,
// and puts a hook in place that records packets. A test sets clientmode to 1 for the cast whose
// packets it reads, then back to 0. castwith serves the test in which the power matters.
class FxSquares : public fxworld {
 protected:
  void SetUp() override {
    fxworld::SetUp();
    memset(modvars, 0, sizeof modvars);
    for (player &p : playertab) {
      memset(p.res, 0, sizeof p.res);
      p.nbless = 0;
      p.pflags = 0;
    }
    sentpackets.clear();
    packethook = [](int32_t, const uint8_t *bytes, int32_t length) {
      sentpackets.emplace_back(bytes, bytes + length);
    };
  }
  // The hook and clientmode are global and would otherwise carry over into the next test.
  void TearDown() override {
    packethook = nullptr;
    clientmode = 0;
    memset(modvars, 0, sizeof modvars);
    fxworld::TearDown();
  }
  // Power counts in percent: 100 leaves a value as it is, 200 doubles the part that scales.
  int32_t castwith(std::initializer_list<ritualeffect> fx, int32_t power) {
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, fx);
    return executeritual(su, FXRIT, 5, 5, power, 0);
  }
  // enchlast is the last index in use, and type 0 marks a free slot below it.
  static int32_t enchcount() {
    int32_t n = 0;
    for (int32_t e = 0; e <= enchlast; e++) n += enchs[e].type != 0;
    return n;
  }
};

TEST_F(FxSquares, PutCorpses) {
  // The part above 10000 is scaled: 50 * 200 / 100 = 100 corpses, and at power 100 the 5 already
  // there become 55. Taking 500 from 30 stops at 0.
  struct corpsecase {
    int64_t v;
    int32_t power;
    int16_t before, after;
  } cases[] = {
      {10050, 200, 0, 100},  // the part above 10000 scales with the power
      {10050, 100, 5, 55},
      {-500, 100, 30, 0},
      {7, 300, 1, 8},  // below 10000 the power plays no part
  };
  for (const corpsecase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " at power " << c.power);
    memset(squares[5][5].corpses, 0, sizeof squares[5][5].corpses);
    squares[5][5].corpses[1] = c.before;
    squares[5][5].corpses[0] = 9;
    EXPECT_EQ(castwith({{FX_PUTCORPSES, c.v}}, c.power), 1);
    EXPECT_EQ(squares[5][5].corpses[1], c.after);
    EXPECT_EQ(squares[5][5].corpses[0], 9);
  }
}

TEST_F(FxSquares, StocksNeverGoBelowZero) {
  struct gaincase {
    int32_t code, kind, before;
    int64_t v;
    int32_t after;
  } cases[] = {
      {FX_GAINGOLD, RES_GOLD, 300, -1000, 0},    {FX_GAINGOLD, RES_GOLD, 300, 50, 350},
      {FX_GAINIRON, RES_IRON, 4, 6, 10},          {FX_GAINRUBIES, RES_RUBIES, 0, 2, 2},
      {FX_GAINSAPPHIRES, RES_SAPPHIRES, 1, 2, 3}, {FX_GAINDIAMONDS, RES_DIAMONDS, 1, -5, 0},
      {FX_GAINEMERALDS, RES_EMERALDS, 0, 4, 4},   {FX_GAINRELICS, RES_RELICS, 3, 1, 4},
      {FX_GAINSACRIFICES, RES_SACRIFICES, 2, 8, 10}, {FX_GAINHANDS, RES_HANDS, 5, -1, 4},
  };
  for (const gaincase &c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " " << c.v);
    memset(playertab[HUMAN].res, 0, sizeof playertab[HUMAN].res);
    playertab[HUMAN].res[c.kind] = c.before;
    EXPECT_EQ(cast({{c.code, c.v}}), 1);
    // Every other stock must still be 0, so a gain booked under the wrong kind fails too. For the
    // kind itself 300 - 1000 and 1 - 5 both end at 0.
    for (int32_t k = 0; k < STOCKKINDS; k++)
      EXPECT_EQ(playertab[HUMAN].res[k], k == c.kind ? c.after : 0) << "kind " << k;
  }
}

TEST_F(FxSquares, IncSquareEnchCreatesRaisesAndStopsAtForty) {
  // A caster without the enchantment gets one that is raised in the same cast, so it ends at 1. At
  // 40 the effect returns -6 and leaves the level alone, and then the terrain and the gold that
  // follow in the list are not applied either.
  struct inccase {
    const char *what;
    int32_t before;  // level of the caster's enchantment, -1 none
    int32_t result, after;
  } cases[] = {
      {"none yet: made and raised at once", -1, 1, 1},
      {"raised", 5, 1, 6},
      {"39 reaches 40", 39, 1, 40},
      {"40 ends the cast", 40, -6, 40},
  };
  for (const inccase &c : cases) {
    SCOPED_TRACE(c.what);
    // A new world clears the enchantments of the case before, which the count of two below depends
    // on: one of the enemy's and one of the caster's.
    makeworld({{40, 30, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {40, 30, TERR_PLAIN}});
    resetunits();
    // Somebody else's of the same kind is no concern of the caster's; on
    // the caster's own square no conquest takes it away.
    squares[5][5].owner = HUMAN;
    putench(ENCHTYPE, ENEMY, 5, 5, FXRIT);
    if (c.before >= 0) enchs[putench(ENCHTYPE, HUMAN, 5, 5, FXRIT)].level = c.before;
    playertab[HUMAN].res[RES_GOLD] = 0;
    EXPECT_EQ(cast({{FX_INCSQUAREENCH, ENCHTYPE}, {FX_ENCHREQTERR, 4}, {FX_GAINGOLD, 10}}), c.result);
    const int32_t e = findench(HUMAN, ENCHTYPE, 5, 5);
    ASSERT_GE(e, 0);
    EXPECT_EQ(enchs[e].level, c.after);
    EXPECT_EQ(enchs[e].ritual, FXRIT);
    EXPECT_EQ(enchcount(), 2);
    // Later entries apply only when the cast goes on.
    EXPECT_EQ(enchs[e].terr, c.result == 1 ? 4 : -1);
    EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], c.result == 1 ? 10 : 0);
  }
}

TEST_F(FxSquares, IncSquareEnchTellsTheServerItsNewLevel) {
  clientmode = 1;
  enchs[putench(ENCHTYPE, HUMAN, 5, 5, FXRIT)].level = 7;
  EXPECT_EQ(cast({{FX_INCSQUAREENCH, ENCHTYPE}}), 1);
  clientmode = 0;
  int32_t found = 0;
  for (const auto &p : sentpackets) {
    if (p[0] != PKT_ENCHLEVEL) continue;
    found++;
    // One byte of kind and six 32-bit numbers make 25 bytes. The size is checked first, as the
    // loop below reads up to p[24].
    ASSERT_EQ(p.size(), 25u);
    int32_t f[6];
    // Puts each number together from its lowest byte up, so the byte order of the host plays no
    // part.
    for (int32_t k = 0; k < 6; k++) f[k] = p[1 + 4 * k] | p[2 + 4 * k] << 8 | p[3 + 4 * k] << 16 | p[4 + 4 * k] << 24;
    EXPECT_EQ(f[0], HUMAN);
    EXPECT_EQ(f[1], ENCHTYPE);
    EXPECT_EQ(f[2], 5);
    EXPECT_EQ(f[3], 5);
    EXPECT_EQ(f[5], 8);
  }
  EXPECT_EQ(found, 1);
}

TEST_F(FxSquares, SquareEnchOnTheCastersOwnSquareConquersIt) {
  // The square changes hands when it is the caster's own and belongs to an enemy or nobody. An
  // ally keeps it, and so does an enemy when the enchantment lands at (8, 8), away from the
  // caster. Of the three effects tried, the guild one alone sets ENCHFLAG_KEEP.
  struct conqcase {
    const char *what;
    int32_t code;
    int32_t x, y;   // the target square
    int32_t owner;  // of the target square before
    bool allied;
    int32_t ownerafter;
    int32_t flags;  // of the laid enchantment
  } cases[] = {
      {"an enemy's square", FX_SQUAREENCH, 5, 5, ENEMY, false, HUMAN, 0},
      {"an ally's square", FX_SQUAREENCH, 5, 5, ENEMY, true, ENEMY, 0},
      {"nobody's square", FX_SQUAREENCH, 5, 5, PL_INDEPENDENTS, false, HUMAN, 0},
      {"a guild on an enemy's square", FX_GUILDSQUAREENCH, 5, 5, ENEMY, false, HUMAN, ENCHFLAG_KEEP},
      {"raised on an enemy's square", FX_INCSQUAREENCH, 5, 5, ENEMY, false, HUMAN, 0},
      {"an enemy's square elsewhere", FX_SQUAREENCH, 8, 8, ENEMY, false, ENEMY, 0},
  };
  for (const conqcase &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({{40, 30, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {40, 30, TERR_PLAIN}});
    resetunits();
    if (c.allied) ally(HUMAN, ENEMY);
    squares[c.x][c.y].owner = static_cast<int8_t>(c.owner);
    EXPECT_EQ(cast({{FX_CHOOSELOC, 0}, {c.code, ENCHTYPE}}, c.x, c.y), 1);
    EXPECT_EQ(squares[c.x][c.y].owner, c.ownerafter);
    const int32_t e = findench(HUMAN, ENCHTYPE, c.x, c.y);
    ASSERT_GE(e, 0);
    EXPECT_EQ(enchs[e].flags, c.flags);
    EXPECT_EQ(enchs[e].caster, su);
  }
}

TEST_F(FxSquares, RemovingAndPurgingEnchantments) {
  putench(ENCHTYPE, HUMAN, 5, 5, FXRIT);
  putench(ENCHTYPE, ENEMY, 5, 5, FXRIT);
  putench(ENCH_FIRSTGUILD, ENEMY, 5, 5, FXRIT);
  putench(ENCH_FIRSTGUILD + 1, HUMAN, 5, 5, FXRIT);
  putench(ENCH_FIRSTGUILD, ENEMY, 6, 5, FXRIT);
  EXPECT_EQ(cast({{FX_REMSQUAREENCH, ENCHTYPE}}), 1);
  EXPECT_LT(findench(HUMAN, ENCHTYPE, 5, 5), 0);
  EXPECT_GE(findench(ENEMY, ENCHTYPE, 5, 5), 0);
  EXPECT_EQ(cast({{FX_PURGEGUILDS, 0}}), 1);
  // -1 counts guilds of any owner. The purge takes the caster's own guild as well as the enemy's,
  // but stays on the target square.
  EXPECT_EQ(countguilds(-1, 5, 5), 0);
  EXPECT_EQ(countguilds(-1, 6, 5), 1);
  // Nothing left to remove is only logged.
  std::string log = logof(1, [&] { EXPECT_EQ(cast({{FX_REMSQUAREENCH, ENCHTYPE}}), 1); });
  EXPECT_NE(log.find("remsquareench 0 17 failed at 5,5"), std::string::npos) << log;
}

TEST_F(FxSquares, GlobalEnchantmentTakesItsTerrainRequirement) {
  // FX_ENCHREQTERR works on the enchantment laid before it in the list, so it has to come second.
  // A global enchantment is found under ENCHAT_GLOBAL in place of x and y.
  EXPECT_EQ(cast({{FX_GLOBALENCH, ENCHTYPE}, {FX_ENCHREQTERR, 12}}), 1);
  const int32_t e = findench(HUMAN, ENCHTYPE, ENCHAT_GLOBAL, ENCHAT_GLOBAL);
  ASSERT_GE(e, 0);
  EXPECT_EQ(enchs[e].terr, 12);
  EXPECT_EQ(enchs[e].level, 0);
}

TEST_F(FxSquares, EventVariables) {
  // Valid indexes run from 0 to MODVARS - 1. One outside changes nothing and sends nothing, yet
  // the cast goes on and returns 1.
  struct varcase {
    const char *what;
    int32_t code;
    int64_t index;
    int32_t before, after;
  } cases[] = {
      {"set", FX_SETEVENTVAR, 7, 0, 1},      {"clear", FX_CLEAREVENTVAR, 7, 5, 0},
      {"add", FX_ADDEVENTVAR, 9999, 5, 6},   {"subtract", FX_SUBEVENTVAR, 0, 5, 4},
      {"past the table", FX_SETEVENTVAR, MODVARS, 0, 0}, {"negative", FX_ADDEVENTVAR, -1, 0, 0},
  };
  for (const varcase &c : cases) {
    SCOPED_TRACE(c.what);
    memset(modvars, 0, sizeof modvars);
    const bool inside = c.index >= 0 && c.index < MODVARS;
    if (inside) modvars[c.index] = c.before;
    // The whole table is compared, so a write to a neighbouring variable shows up.
    std::vector<int32_t> expect(modvars, modvars + MODVARS);
    if (inside) expect[static_cast<size_t>(c.index)] = c.after;
    sentpackets.clear();
    clientmode = 1;
    EXPECT_EQ(cast({{c.code, c.index}}), 1);
    clientmode = 0;
    EXPECT_EQ(std::vector<int32_t>(modvars, modvars + MODVARS), expect);
    int32_t sent = 0;
    for (const auto &p : sentpackets) {
      if (p[0] != PKT_MODVAR) continue;
      sent++;
      ASSERT_EQ(p.size(), 9u);
      EXPECT_EQ(p[1] | p[2] << 8 | p[3] << 16 | p[4] << 24, c.index);
      // The packet holds the resulting value, such as 6 for 5 + 1, not the step.
      EXPECT_EQ(p[5] | p[6] << 8 | p[7] << 16 | p[8] << 24, c.after);
    }
    EXPECT_EQ(sent, inside ? 1 : 0);
  }
}

TEST_F(FxSquares, BlessingsByChanceAndByType) {
  struct blesscase {
    const char *what;
    int32_t code;
    int64_t v;
    int32_t type;     // the type gainblessfx gets
    bool chance;      // one roll of rnd(100) < v comes first
  } cases[] = {
      {"blessing, 100 %", FX_GAINBLESS, 100, 0, true},     {"blessing, 0 %", FX_GAINBLESS, 0, 0, true},
      {"blessing, 50 %", FX_GAINBLESS, 50, 0, true},       {"dark blessing, 100 %", FX_GAINDARKBLESS, 100, 1, true},
      {"dark blessing, 40 %", FX_GAINDARKBLESS, 40, 1, true}, {"type 3", FX_GAINBLESSTYPE, 3, 3, false},
      {"type 7", FX_GAINBLESSTYPE, 7, 7, false},           {"no such type", FX_GAINBLESSTYPE, BLESSTYPES, -1, false},
  };
  for (const blesscase &c : cases)
    for (uint32_t seed : {11u, 12u, 13u, 14u}) {
      SCOPED_TRACE(testing::Message() << c.what << ", seed " << seed);
      // What the effect should give: the roll, then the blessing of the type.
      memset(playertab[HUMAN].blessfx, 0, sizeof playertab[HUMAN].blessfx);
      playertab[HUMAN].nbless = 0;
      seedrnd(seed);
      // The expected blessing is made here from the same seed, by the same roll and the same
      // gainblessfx call, and the cast has to match it. The roll is skipped for the effect that
      // names a type, as an extra draw would shift what follows.
      const bool gained = !c.chance || rnd(100) < c.v;
      if (gained) gainblessfx(HUMAN, c.type, 0);
      const int32_t wantn = playertab[HUMAN].nbless;
      std::vector<int32_t> want(&playertab[HUMAN].blessfx[0][0], &playertab[HUMAN].blessfx[0][0] + 2 * MAXBLESSFX);
      const randstate wantstate = rndstate();
      memset(playertab[HUMAN].blessfx, 0, sizeof playertab[HUMAN].blessfx);
      playertab[HUMAN].nbless = 0;
      seedrnd(seed);
      EXPECT_EQ(cast({{c.code, c.v}}), 1);
      EXPECT_EQ(playertab[HUMAN].nbless, wantn);
      EXPECT_EQ(std::vector<int32_t>(&playertab[HUMAN].blessfx[0][0], &playertab[HUMAN].blessfx[0][0] + 2 * MAXBLESSFX),
                want);
      // The generator has to end at the same position, so the roll must be made at 0 % and 100 %
      // too.
      EXPECT_EQ(rndstate().pos, wantstate.pos);
      // rnd(100) gives 0 to 99, so a chance of 100 always passes and one of 0 never does.
      if (c.v == 100) {
        EXPECT_EQ(wantn, 1);
      }
      if (c.v == 0 || c.type < 0) {
        EXPECT_EQ(wantn, 0);
      }
    }
}

TEST_F(FxSquares, SquareFlagsAndTerrain) {
  // The three squares lie at distance 0, 1 and 2 from the target: FX_ALTERLOC changes the first,
  // FX_ALTERAROUND the first two, and that just where the terrain is the one named by FX_FROMTERR
  // before it.
  struct terrcase {
    const char *what;
    std::initializer_list<ritualeffect> fx;
    int16_t terrain;  // before, on every square around (5, 5)
    int16_t centre, corner, beyond;  // (5, 5), (4, 4) and (3, 3) after
    int32_t result;
  } cases[] = {
      {"alterloc", {{FX_ALTERLOC, TERR_TUNDRA}}, TERR_PLAIN, TERR_TUNDRA, TERR_PLAIN, TERR_PLAIN, 1},
      {"trolls take a forest", {{FX_TROLLIFYLOC, 0}}, TERR_FOREST, TROLL_TO1, TERR_FOREST, TERR_FOREST, 1},
      {"trolls take an ancient forest", {{FX_TROLLIFYLOC, 0}}, TERR_ANCIENTFOREST, TROLL_TO2, TERR_ANCIENTFOREST,
       TERR_ANCIENTFOREST, 1},
      {"trolls leave a plain", {{FX_TROLLIFYLOC, 0}}, TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, 1},
      {"alteraround", {{FX_FROMTERR, TERR_FOREST}, {FX_ALTERAROUND, TERR_TUNDRA}}, TERR_FOREST, TERR_TUNDRA,
       TERR_TUNDRA, TERR_FOREST, 1},
      {"alteraround of another terrain", {{FX_FROMTERR, TERR_FOREST}, {FX_ALTERAROUND, TERR_TUNDRA}}, TERR_PLAIN,
       TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, 1},
      {"no town to reduce", {{FX_REDUCETOWN, 1}}, TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, -3},
  };
  for (const terrcase &c : cases) {
    SCOPED_TRACE(c.what);
    paint(0, 0, 40, 30, c.terrain);
    EXPECT_EQ(cast(c.fx), c.result);
    EXPECT_EQ(squares[5][5].terrain, c.centre);
    EXPECT_EQ(squares[4][4].terrain, c.corner);
    EXPECT_EQ(squares[6][6].terrain, c.corner);
    EXPECT_EQ(squares[3][3].terrain, c.beyond);
  }
  squares[5][5].spec = SQ_MIST;
  // Mist with hold and ambush added, less mist and ambush, leaves hold.
  EXPECT_EQ(cast({{FX_SQUARESPEC, SQ_HOLD | SQ_AMBUSH}, {FX_CLEARSQUARESPEC, SQ_MIST | SQ_AMBUSH}}), 1);
  EXPECT_EQ(squares[5][5].spec, SQ_HOLD);
}

TEST_F(FxSquares, ChanceFlagAndAstrologyMark) {
  EXPECT_EQ(cast({{FX_GAINAUTOASTROLOGY, 1}}), 1);
  EXPECT_NE(playertab[HUMAN].pflags & PFLAG_AUTOASTROLOGY, 0);
  // The one square of hills lies on plane 1: with the chance flag set a draw
  // may take it at once, without it only from draw 19999 on.
  for (int64_t v : {0, 100}) {
    SCOPED_TRACE(v);
    // The second round needs this too, as the first has turned the one matching square into
    // forest.
    paint(40, 0, 20, 20, TERR_PLAIN);
    squares[45][10].terrain = TERR_TUNDRA;
    seedrnd(99);
    const randstate s = rndstate();
    EXPECT_EQ(cast({{FX_SETPLANE, 0}, {FX_CHANCEFLAG, v}, {FX_NEWLOCPLANES, TERR_TUNDRA}, {FX_ALTERLOC, TERR_FOREST}}),
              1);
    EXPECT_EQ(squares[45][10].terrain, TERR_FOREST);
    // One draw for the flag, two for each square drawn.
    const int32_t squaresdrawn = (drawssince(s) - 1) / 2;
    // The first 19999 squares come from plane 0, which has no such terrain, so without the flag
    // the count must go past them. 20000 squares take 40001 draws: (40001 - 1) / 2 = 20000.
    if (v == 0) {
      EXPECT_GT(squaresdrawn, 19999);
    } else {
      EXPECT_LE(squaresdrawn, 19999);
    }
  }
}

}  // namespace
