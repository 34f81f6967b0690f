// The month's world passes that read less than a plain pass would (the
// squares' own units instead of the unit table, the draws of squares that
// cannot act skipped at once, searches only where they can find something)
// leave the world and the generator as the plain passes, kept here as they
// ran before, on crowded worlds made from a seed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/rng.h"
#include "turn/anomalies.h"
#include "turn/monthworldfixture.h"
#include "turn/stars.h"
#include "turn/voidevents.h"
#include "turn/worldroutines.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/planes.h"
#include "worldgen/popstr.h"

namespace {

class MonthWorldFast : public monthworld {
 protected:
  // Mixed land with forests, gems, enchanted squares and gateway portals on
  // every plane; armies and loners of several owners, some of them marked by
  // the horrors; every running event that the passes read.
  static void crowd(uint32_t seed) {
    seedrnd(seed);
    srand(seed);
    static constexpr int16_t land[] = {TERR_PLAIN, TERR_FOREST, TERR_FOREST, 5, 7, 18, 17, 27, 34, 14, 107, 88};
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        if (getplane(x, y) < 0) continue;
        square &sq = squares[x][y];
        sq.terrain = land[rnd(static_cast<int32_t>(std::size(land)))];
        if (rnd(6) == 0) sq.gems[rnd(4)] = static_cast<int8_t>(1 + rnd(9));
        if (rnd(40) == 0) sq.spec |= SQ_ENCHANTED;
        if (rnd(9) == 0) sq.portal = static_cast<int16_t>(rnd(2) ? 4 : -4);
      }
    for (int32_t n = 0; n < 500; n++) {
      const int32_t x = planes[rnd(MAXPLANES)].x0 + rnd(MW_W), y = rnd(MW_H);
      const int32_t owner = rnd(3) == 0 ? PL_INDEPENDENTS : 1 + rnd(6);
      const int32_t u = n % 7 == 0 ? comtab[putcom(x, y, owner, MW_SOLDIER)].unr : putunit(x, y, owner, MW_SOLDIER);
      if (rnd(5) == 0) unittab[u].flags |= UST_HORRORMARK;
    }
    taintleft = elementalleft = 50;
    gameturn = 60;
  }
  // Everything the passes may change.
  static std::string snapshot() {
    std::string s = squaresnapshot();
    s.append(reinterpret_cast<const char *>(unittab), sizeof(unit) * static_cast<size_t>(unitlast + 1));
    s.append(reinterpret_cast<const char *>(comtab), sizeof(com) * static_cast<size_t>(comlast + 1));
    for (const std::string &t : news()) s += t;
    for (const int32_t v : {taintleft, elementalleft, randpos, randrot, static_cast<int32_t>(randxor)})
      s.append(reinterpret_cast<const char *>(&v), sizeof v);
    return s;
  }
  // The world of the seed after pass, from a fresh fixture.
  std::string after(uint32_t seed, const std::function<void()> &pass) {
    again();
    crowd(seed);
    pass();
    return snapshot();
  }
};

// The passes as they ran before: every square of the main planes draws for
// every element, the horrors' squares ask the whole unit and commander
// tables, every square of Hades asks the forest class, and the Nexus is
// searched for every month.
void plainanomalies() {
  static const struct {
    int32_t kind;
    bool anyterrain, dryonly;
    const char *high, *low;
  } risings[4] = {
      {RES_RUBIES, false, true, "1d2*Fire Elemental", "2d4*Lesser Fire"},
      {RES_RUBIES + 1, false, false, "1d2*Water Elemental", "2d4*Lesser Water"},
      {RES_RUBIES + 2, false, false, "1d2*Air Elemental", "2d4*Cloud Elemental"},
      {RES_RUBIES + 3, true, false, "1d2*Earth Elemental", "2d4*Lesser Earth"},
  };
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const int32_t p = getplane(x, y);
      if (p < 0 || !planeincode(PLANES_MAIN, p)) continue;
      const int32_t t = squares[x][y].terrain;
      if (!validterrain(t)) continue;
      const bool wall = t == TERR_CAVEWALL || t == TERR_MOISTCAVEWALL;
      const bool wet = (terraintab[t].spec & TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED);
      for (const auto &e : risings) {
        const int32_t r = rnd(GEMRISE_RANGE);
        const bool gems = squares[x][y].gems[e.kind - RES_RUBIES] != 0 || (squares[x][y].spec & SQ_ENCHANTED);
        if (r >= (gems ? sqincome(PL_INDEPENDENTS, x, y, e.kind) : 0)) continue;
        if ((!e.anyterrain && wall) || (e.dryonly && wet)) continue;
        sitepop(PL_INDEPENDENTS, x, y, SITEPOP_PLAIN, rnd(100) >= 50 ? e.high : e.low);
      }
    }
  elementalleft--;
}

void plaintaint() {
  pophorrors(HORRORCHANCE_TAINTED);
  const int32_t w = planelast >= PLANE_VOID ? planes[PLANE_VOID].x0 : scanwidth;
  for (int32_t x = 0; x < w; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (squnits[x][y] == 0) continue;
      if (rnd(100) >= 50 || !checktreq(TREQ_VOIDGATEWAYS, x, y)) continue;
      const int32_t c = grc(x, y);
      const int32_t u = c >= 0 ? comtab[c].unr : randomunitonsq(x, y, 0, 0, 0);
      if (u < 0 || unittab[u].owner == PL_HORRORS) continue;
      uint64_t &f = unittab[u].flags;
      if (!(f & UST_HORRORMARK)) f |= UST_HORRORMARK;
      else if (rnd(100) < 10) f |= UST_GREATHORRORMARK;
    }
  taintleft--;
}

void plainhadesforests() {
  if (rnd(100) < 50) return;
  const plane &pl = planes[PLANE_HADES];
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      if (checktreq(TREQ_FORESTS, x, y) && rnd(100) < 15) chopsq(x, y);
}

void plaintaintbegins() {
  const int32_t nexus = nexusflag();
  if (rnd(700) >= (nexus ? 1 : 3) || season != SEASON_WINTER || taintleft >= 1 || noevents) return;
  taintleft = rolldieopenhalf(10) + 1;
}

TEST_F(MonthWorldFast, PassesLeaveTheWorldAsThePlainOnes) {
  const struct {
    const char *name;
    std::function<void()> plain, fast;
  } passes[] = {
      {"elementals rise at gems", plainanomalies, anomalymonth},
      {"horrors mark units at thin places", plaintaint, taintmonth},
      {"Hades chops its forests", plainhadesforests, hadesforests},
  };
  for (const auto &pass : passes)
    for (const uint32_t seed : {1u, 77u, 4242u}) {
      SCOPED_TRACE(pass.name);
      SCOPED_TRACE(seed);
      // Several months in a row, so that the draws after the first month
      // start where the first left them.
      auto months = [](const std::function<void()> &f) {
        return [f]() {
          for (int32_t m = 0; m < 3; m++) f();
        };
      };
      const std::string plain = after(seed, months(pass.plain));
      const std::string fast = after(seed, months(pass.fast));
      EXPECT_TRUE(plain == fast);
    }
}

// The rare draws of tainted magic ask for the Nexus only when it decides:
// over many draws, with no Nexus, an active one and a sleeping one, the
// taint begins in the same months.
TEST_F(MonthWorldFast, TaintBeginsAsWhenTheNexusWasAlwaysSought) {
  const struct {
    const char *name;
    bool nexus;
    uint32_t spec;
  } cases[] = {{"no Nexus", false, 0}, {"an active Nexus", true, SQ_ACTIVE}, {"a sleeping Nexus", true, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [&](const std::function<void()> &pass) {
      again();
      if (c.nexus) {
        paint(px(PLANE_VELTMARK, 4), 5, 1, 1, TERR_NEXUS);
        squares[px(PLANE_VELTMARK, 4)][5].spec |= c.spec;
      }
      season = SEASON_WINTER;
      seedrnd(9);
      std::string begun;
      int32_t starts = 0;
      for (int32_t k = 0; k < 6000; k++) {
        taintleft = 0;
        pass();
        starts += taintleft > 0;
        begun += static_cast<char>('0' + taintleft);
      }
      EXPECT_GT(starts, 0);
      return begun + std::to_string(randpos) + "/" + std::to_string(randrot) + "/" + std::to_string(randxor);
    };
    EXPECT_EQ(run(plaintaintbegins), run(taintbegins));
  }
}

// Whether anybody has an ability within a range, asked of the whole unit
// table for the month's rare finds, answers as the search itself: whatever
// gives the ability (the template, an item, a blessing that reaches the
// unit, the extra slot), whoever owns it and wherever it stands.
TEST_F(MonthWorldFast, AnybodyWithAnAbilityIsWhomTheSearchFinds) {
  constexpr int32_t ID = FX_FORETELLING;
  constexpr int32_t BLESSED = MW_SOLDIER + 1;  // a free row
  const struct {
    const char *name;
    std::function<void(int32_t u)> give;  // to one unit of the crowd
  } sources[] = {
      {"nobody has it", [](int32_t) {}},
      {"the extra slot", [](int32_t u) { setextraability(u, ID, 61); }},
      {"a negative extra slot", [](int32_t u) { setextraability(u, ID, -5); }},
      {"the template", [](int32_t u) { setmonability(unittab[u].mnr, ID, 61); }},
      {"an item", [](int32_t u) { unittab[u].items[3] = static_cast<int16_t>(makeitem(7, {{ID, 61}})); }},
      {"an item beside the extra slot", [](int32_t u) {
         unittab[u].items[0] = static_cast<int16_t>(makeitem(7, {{ID, 70}}));
         setextraability(u, ID, 61);
       }},
      {"a blessing that reaches", [](int32_t u) {
         bless(unittab[u].owner, ID, 61);
         unittab[u].mnr = BLESSED;
         setmonability(BLESSED, FX_BLESSABLE, 1);
       }},
      {"a blessing that does not reach", [](int32_t u) { bless(unittab[u].owner, ID, 61); }},
  };
  int32_t found = 0, missed = 0;
  for (const auto &source : sources)
    for (const uint32_t seed : {3u, 5u}) {
      SCOPED_TRACE(source.name);
      SCOPED_TRACE(seed);
      again();
      monlast = BLESSED;
      plaintemplate(BLESSED, "Blessable Soldier");
      crowd(seed);
      // One unit of each owner asked about on each plane asked about.
      for (const int32_t owner : {PL_INDEPENDENTS, 2})
        for (const int32_t p : {PLANE_VELTMARK, PLANE_VOID})
          for (int32_t u = 0; u <= unitlast; u++)
            if (unittab[u].owner == owner && getplane(unittab[u].x, unittab[u].y) == p) {
              source.give(u);
              break;
            }
      for (const int32_t owner : {-1, PL_INDEPENDENTS, 2})
        for (const int32_t p : {PLANE_VELTMARK, PLANE_VOID})
          for (const int32_t lo : {1, 61, 62})
            for (const int32_t hi : {61, 100}) {
              const bool any = anyunitbyability(owner, p, ID, lo, hi);
              EXPECT_EQ(any, findunitbyability(owner, p, -1, -1, ID, lo, hi, 1) >= 0)
                  << owner << " " << p << " " << lo << ".." << hi;
              (any ? found : missed)++;
            }
    }
  EXPECT_GT(found, 0);
  EXPECT_GT(missed, 0);
}

}  // namespace
