// Every built-in ritual cast once on a generated world of all planes: a
// caster of its path, standing on the first square of the world where the
// ritual may be performed and paid for, casts it automatically with payment
// afterwards. The rituals that need more than a fresh world offers are named
// with the refusal they meet.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "generatedworld.h"
#include "magic/executeritual.h"
#include "magic/ritualbyname.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "turn/stars.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t BUILTINRITUALS = 583;
constexpr int32_t OWNER = 2;
constexpr int32_t STOCK = 1000000;
constexpr int32_t CORPSES = 60;      // of every kind on the caster's square
constexpr int32_t TEMPLATETRIES = 4;  // casters of the path tried per ritual
constexpr int32_t SQUARETRIES = 40;   // squares tried per caster

// Where a ritual stopped: no caster of its path, no square of its terrain,
// the caster's test, the square's test, the payment, or the cast itself with
// its result.
enum stage { R_NOCASTER, R_NOTERRAIN, R_CASTER, R_SQUARE, R_PAY, R_CAST };
struct refusal {
  stage where;
  int32_t code;
};

class EveryRitual : public unitworld {
 protected:
  int16_t savedcontroller = -1;
  void SetUp() override {
    unitworld::SetUp();
    usecompileditems();
    initrituals();
    savedcontroller = controller[OWNER];
    controller[OWNER] = CTRL_HUMAN;
    batshow = 0;
    clientmode = 0;
    taintleft = 0;
    starflags = 0;
    starcontrol = starpower = 0;
    executeritualhook = executeritual;
    worldchanged = true;
  }
  void TearDown() override {
    controller[OWNER] = savedcontroller;
    executeritualhook = nullptr;
    unitworld::TearDown();
  }

  // Removes every unit and commander, clearing only the records in use and
  // the squares they stood on: the tables are large and this runs for every
  // caster tried.
  static void clearunits() {
    for (int32_t u = 0; u <= unitlast && u < MAXUNITS; u++) {
      const int32_t x = unittab[u].x, y = unittab[u].y;
      if (x >= 0 && y >= 0 && x < MAPW && y < MAPH) squnits[x][y] = 0;
      memset(&unittab[u], 0, sizeof unittab[u]);
    }
    for (int32_t c = 0; c <= comlast && c < MAXCOMS; c++) memset(&comtab[c], 0, sizeof comtab[c]);
    unitlast = comlast = -1;
    resetfollowercount(-1);
  }

  // The generated world as made, without units, the owner rich. The world is
  // made again only after a cast changed it.
  static void freshworld() {
    if (worldchanged) usegeneratedworld();
    worldchanged = false;
    clearunits();
    for (int32_t &s : playertab[OWNER].res) s = STOCK;
    memset(playertab[OWNER].ritcast, 0, sizeof playertab[OWNER].ritcast);
  }
  static inline bool worldchanged = true;

  // Moves the unit to (x, y) and recounts both squares.
  static void moveto(int32_t unr, int32_t x, int32_t y) {
    if (unr < 0) return;
    const int32_t ox = unittab[unr].x, oy = unittab[unr].y;
    unittab[unr].x = static_cast<int16_t>(x);
    unittab[unr].y = static_cast<int16_t>(y);
    updatesqarmy(ox, oy);
    updatesqarmy(x, y);
  }

  // A mirror of the size a ritual that fills one wants (-1: any), -1 none wanted.
  static int32_t mirrorfor(int32_t r) {
    const int64_t size = getritualfx(r, FX_MIRRORTARG, 0, 0);
    if (size == 0) return -1;
    static const char *const bysize[] = {"Mirror", "Mirror", "Large Mirror", "Silver Mirror", "Golden Mirror"};
    return tmpl(bysize[size >= 1 && size <= 4 ? size : 0]);
  }

  // Ritual r cast by the first caster of its path on the first square of the
  // world where it may be performed and paid for, the square owned by the
  // caster's player with corpses at hand; the cast's result, or the refusal
  // met on the last square tried when none served.
  static refusal castanywhere(int32_t r) {
    freshworld();
    seedrnd(5000 + static_cast<uint32_t>(r));
    const int32_t mirror = mirrorfor(r);
    refusal last{R_NOCASTER, 0};
    int32_t templates = 0;
    for (int32_t m = 0; m <= monlast && templates < TEMPLATETRIES; m++) {
      if (monability(m, rittab[r].pow) < rittab[r].level) continue;
      templates++;
      if (last.where == R_NOCASTER) last = {R_NOTERRAIN, 0};
      clearunits();
      const int32_t startx = planes[0].x0 + planes[0].w / 2, starty = planes[0].y0 + planes[0].h / 2;
      const int32_t cnr = newcom(startx, starty, OWNER, m);
      if (cnr < 0) continue;
      const int32_t unr = comtab[cnr].unr;
      const int32_t mir = mirror >= 0 ? putunit(startx, starty, OWNER, mirror, cnr) : -1;
      int32_t tried = 0;
      for (int32_t x = 0; x < worldw && tried < SQUARETRIES; x++)
        for (int32_t y = 0; y < worldh && tried < SQUARETRIES; y++) {
          if (squares[x][y].terrain < 0 || getplane(x, y) < 0) continue;
          if (rittab[r].terr != TREQ_ANYWHERE && !checktreq(rittab[r].terr, x, y)) continue;
          tried++;
          square &sq = squares[x][y];
          const square kept = sq;
          sq.owner = OWNER;
          for (int16_t &c : sq.corpses) c = CORPSES;
          moveto(unr, x, y);
          moveto(mir, x, y);
          int32_t code = maycastritual(cnr, r);
          if (code != 1) {
            last = {R_CASTER, code};
          } else if ((code = maycastritualat(cnr, r, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr)) != 1) {
            last = {R_SQUARE, code};
          } else if ((code = canpayritual(OWNER, cnr, r, 100, 0)) != 1) {
            last = {R_PAY, code};
          } else {
            seedrnd(9000 + static_cast<uint32_t>(r));
            worldchanged = true;
            const int32_t result = executeritual(unr, r, x, y, 100, 1);
            if (result == RITRESULT_DONE || result == RITRESULT_CLOSE) {
              EXPECT_EQ(playertab[OWNER].ritcast[r], 1);
              const int32_t kind = rittab[r].cost[0][0];
              if (kind >= 0 && kind < 14 && rittab[r].cost[0][1] > 0) {
                EXPECT_LT(playertab[OWNER].res[kind], STOCK);
              }
            }
            return {R_CAST, result};
          }
          sq = kept;
        }
    }
    return last;
  }
};

}  // namespace

// The rituals that need what a fresh world lacks, with the refusal they meet
// there (the range tests cast them on squares prepared for them).
struct unserved {
  int32_t rnr;
  refusal expected;
  const char *why;
};
constexpr unserved UNSERVED[] = {
    {61, {R_SQUARE, -2}, "grafts a flesh golem that stands on the square"},
    {72, {R_CAST, -2}, "opens its portal from the owner's home city"},
    {74, {R_NOTERRAIN, 0}, "infuses an academy that an earlier ritual raises"},
    {87, {R_CAST, -2}, "returns to the owner's home city"},
    {121, {R_CASTER, -6}, "the path's casters know its one ritual of level 1 from the start"},
    {127, {R_CASTER, -6}, "the path's casters know its one ritual of level 1 from the start"},
    {133, {R_CASTER, -6}, "the path's casters know its one ritual of level 1 from the start"},
    {139, {R_CASTER, -6}, "the path's casters know its one ritual of level 1 from the start"},
    {145, {R_CASTER, -6}, "the path's casters know its one ritual of level 1 from the start"},
    {151, {R_CASTER, -6}, "the path's casters know its one ritual of level 1 from the start"},
    {242, {R_CAST, -2}, "digs in the direction an automatic cast passes as its x"},
    {270, {R_CASTER, -6}, "the path's casters know its one ritual of level 1 from the start"},
    {300, {R_CAST, -2}, "sends its crows to a hostile commander"},
    {314, {R_CAST, -2}, "goes down in the direction an automatic cast passes as its x"},
    {315, {R_CAST, -2}, "goes up in the direction an automatic cast passes as its x"},
    {317, {R_SQUARE, 0}, "judges a brigand or bandit on the square"},
    {322, {R_NOTERRAIN, 0}, "raises a castle on a motte that an earlier ritual raises"},
    {358, {R_CAST, -2}, "sends its horror to a hostile commander"},
    {359, {R_CAST, -2}, "sends its horror to a hostile commander"},
    {377, {R_SQUARE, 0}, "enchants the owner's iron gate on the square"},
    {384, {R_SQUARE, -2}, "arms dwarves that stand on the square"},
    {385, {R_SQUARE, -2}, "arms dwarves that stand on the square"},
    {386, {R_SQUARE, -2}, "arms dwarves that stand on the square"},
    {387, {R_SQUARE, -2}, "arms dwarves that stand on the square"},
    {388, {R_SQUARE, -2}, "arms dwarves that stand on the square"},
    {389, {R_SQUARE, -2}, "arms dwarves that stand on the square"},
    {390, {R_SQUARE, -2}, "arms dwarven ballistae that stand on the square"},
    {391, {R_SQUARE, -2}, "arms dwarven ballistae that stand on the square"},
    {392, {R_SQUARE, -2}, "arms dwarven ballistae that stand on the square"},
    {396, {R_NOTERRAIN, 0}, "builds in caves of the deep world's own terrain"},
    {417, {R_NOTERRAIN, 0}, "grows from a sacred grove that an earlier ritual plants"},
    {422, {R_NOTERRAIN, 0}, "grows from a grove of Gaia that an earlier ritual plants"},
    {432, {R_NOTERRAIN, 0}, "calls from a pillar of power that an earlier ritual builds"},
    {433, {R_NOTERRAIN, 0}, "builds on a pillar of power that an earlier ritual builds"},
    {439, {R_NOTERRAIN, 0}, "opens from a pyramid of power that an earlier ritual builds"},
    {440, {R_NOTERRAIN, 0}, "builds on a pyramid of power that an earlier ritual builds"},
    {465, {R_SQUARE, 0}, "grows from the kobold hatchery on the square"},
    {473, {R_SQUARE, 0}, "grows from the kobold hatchery on the square"},
    {482, {R_SQUARE, 0}, "grows from the kobold hatchery on the square"},
    {491, {R_SQUARE, 0}, "grows from the kobold hatchery on the square"},
    {500, {R_SQUARE, 0}, "grows from the kobold hatchery on the square"},
    {520, {R_CAST, -2}, "sends its spirit to a hostile commander"},
    {521, {R_CASTER, -6}, "the path's casters know its one ritual of level 1 from the start"},
    {561, {R_CASTER, -8}, "needs a thieves' guild of the owner"},
    {579, {R_SQUARE, -4}, "purges the guilds of the square"},
    {582, {R_SQUARE, -4}, "joins the guilds of the square"},
};

// No ritual ends the program or names an effect or monster the game does not
// know; each is done, or meets the refusal listed for it.
TEST_F(EveryRitual, EachIsCastOnAGeneratedWorld) {
  ASSERT_GE(ritlast, BUILTINRITUALS);
  int32_t done = 0;
  for (int32_t r = 1; r <= BUILTINRITUALS; r++) {
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    const refusal got = castanywhere(r);
    EXPECT_FALSE(got.where == R_CAST && got.code == RITRESULT_UNKNOWNFX);
    if (got.where == R_CAST && (got.code == RITRESULT_DONE || got.code == RITRESULT_CLOSE)) {
      done++;
      continue;
    }
    // Not done: only as listed, for the reason given.
    const unserved *listed = nullptr;
    for (const unserved &u : UNSERVED)
      if (u.rnr == r) listed = &u;
    if (listed == nullptr) {
      ADD_FAILURE() << "stopped at stage " << got.where << " with " << got.code;
      continue;
    }
    SCOPED_TRACE(listed->why);
    EXPECT_EQ(got.where, listed->expected.where);
    EXPECT_EQ(got.code, listed->expected.code);
  }
  EXPECT_GE(done, BUILTINRITUALS - static_cast<int32_t>(std::size(UNSERVED)));
}
