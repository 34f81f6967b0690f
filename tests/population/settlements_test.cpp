// The settlements of the main world: garrisons, village groups, imperial
// statues, the specialised cities, the Capital and the capitol districts, and
// the haunted cities. Draws that matter are forced by starting the generator
// where its next values are known.
#include "population/mainworld/settlements.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classes/players.h"
#include "population/mainworld/haunted.h"
#include "population/mainworld/veltmark.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "world/terrain.h"
#include "worldgen/genworld.h"
#include "worldgen/worldterrains.h"

#include "popworld.h"

using Settlements = popworld;

namespace {

constexpr int32_t X = 6, Y = 6;

// One draw to force: rnd(n) comes out between lo and hi; n 0 is any value.
struct want {
  // Both bounds are inclusive, so lo equal to hi pins the draw to one value. A draw whose n
  // doesn't matter is written {0, 0, 0}: it uses up a generator value but accepts whatever comes.
  int32_t n, lo, hi;
};

// A generator state whose next draws are the wanted ones.
randstate forcing(const std::vector<want> &wants) {
  for (uint32_t xr = 0; xr < 200; xr++)
    for (int32_t rot = 0; rot < RANDROTATIONS; rot++)
      for (int32_t pos = 0; pos < RANDTABSIZE; pos++) {
        const randstate start{pos, rot, xr * 7919u};
        randstate s = start;
        bool ok = true;
        for (const want &w : wants) {
          // Drawn before the check on n, because a draw of no interest still takes its value and
          // the wants after it must line up with the later ones.
          const uint32_t v = rnddrawfrom(s);
          if (w.n < 2) continue;
          // The forced value holds only as long as rnd(n) reduces a draw by the same remainder. A
          // v of 50 with {18, 12, 16} gives 50 % 18 = 14 and fits; a v of 35 gives 17 and doesn't.
          const int32_t r = static_cast<int32_t>(v % static_cast<uint32_t>(w.n));
          ok = ok && r >= w.lo && r <= w.hi;
        }
        if (ok) return start;
      }
  // Not fatal: the caller goes on with the zero state below, so expectations that fail after this
  // message may simply follow from it.
  ADD_FAILURE() << "no state gives these draws";
  return {0, 0, 0};
}

int32_t table(const char *name) {
  const int32_t t = poptablenamed(name);
  EXPECT_GE(t, 0) << name;
  return t;
}

// Looks through comtab over the whole map, where unitsof counts on one square. A creature placed
// as a plain unit, such as the Captains of the Capitolium, isn't counted here. With comlast at -1
// the result is 0.
int32_t commanders(const char *name) {
  int32_t n = 0;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u >= 0 && unittab[u].hp > 0 && strcasecmp(montab[unittab[u].mnr].name, name) == 0) n++;
  }
  return n;
}

// Covers living units on the whole map, not just those on X, Y, and passes when there are none, so
// tests check a count as well.
void expectowner(int32_t owner) {
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].hp <= 0) continue;
    EXPECT_EQ(unittab[u].owner, owner) << montab[unittab[u].mnr].name;
  }
}

// Raises debuglevel to 1 for the run, then puts it back. Both streams are gathered, stdout first,
// so a search needn't know which one the log writes to, but the order between the two is lost.
std::string captured(const std::function<void()> &run) {
  const int32_t level = debuglevel;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run();
  std::string out = testing::internal::GetCapturedStdout();
  out += testing::internal::GetCapturedStderr();
  debuglevel = level;
  return out;
}

}  // namespace

TEST_F(Settlements, WeakGarrisonsAreImperialAndNeverGuardians) {
  struct garrisoncase {
    const char *what;
    int32_t s, inhabited;
    std::vector<want> draws;  // r, k, bandits, Hoburgs, then the war machines
    std::vector<std::pair<const char *, int32_t>> counts;
    int32_t captains;  // commanders
  };
  // Bandit ranges start at 1, since under the Empire a draw of 0 brings bandits. The second case
  // has a first draw of 0 to 9, which at strength 6 gives guardians in the next test; at strength
  // 1 it still ends with a High Lord, Archers and a Swordsman.
  const garrisoncase cases[] = {
      {"town, s 0, Captain's row",
       0,
       1,
       {{100, 0, 99}, {18, 0, 2}, {100, 1, 99}, {1000, 0, 999}},
       {{"Captain", 1}, {"Archer", 3}, {"Spearman", 1}, {"Ballista", 0}, {"Catapult", 0}},
       1},
      {"post, s 1, guardian draw taken but too weak",
       1,
       0,
       {{100, 0, 9}, {18, 12, 16}, {100, 1, 99}, {1000, 0, 999}, {100, 1, 99}, {100, 1, 99}},
       {{"High Lord", 1}, {"Archer", 3}, {"Swordsman", 1}, {"Ballista", 0}, {"Catapult", 0}},
       0},
      {"post, s 1, Longbowmen",
       1,
       0,
       {{100, 50, 99}, {18, 17, 17}, {100, 1, 99}, {1000, 0, 999}, {100, 1, 99}, {100, 1, 99}},
       {{"High Lord", 1}, {"Longbowman", 3}, {"Zweihander", 1}},
       0},
  };
  for (const garrisoncase &c : cases) {
    SCOPED_TRACE(c.what);
    mainplane(12, 12, TERR_HILLS);
    mapsetup.society = SOC_EMPIRE;
    // Set last, after the plane and the society, so that the first forced value is the first one
    // popgarrison draws.
    setrndstate(forcing(c.draws));
    popgarrison(X, Y, c.s, c.inhabited);
    for (const auto &[name, n] : c.counts) EXPECT_EQ(unitsof(X, Y, name), n) << name;
    expectowner(PL_EMPIRE);
    EXPECT_TRUE(holds(X, Y));
    EXPECT_EQ(commanders("Captain"), c.captains);
  }
}

TEST_F(Settlements, StrongPostsAreSometimesKeptByGuardians) {
  mainplane(12, 12, TERR_HILLS);
  setrndstate(forcing({{100, 0, 9}, {8, 6, 6}}));
  popgarrison(X, Y, 6, 0);
  EXPECT_EQ(unitsof(X, Y, "Bishop"), 1);
  EXPECT_EQ(unitsof(X, Y, "Temple Guard"), 6);
  EXPECT_TRUE(holds(X, Y));
  // The same draws on a town give an ordinary garrison.
  mainplane(12, 12, TERR_HILLS);
  // The first two draws are repeated so that inhabited is the one difference. The third stays at
  // 20 or more, past the highest bandit share listed in the next test, 15, so that bandits aren't
  // what keeps the Bishop away.
  setrndstate(forcing({{100, 0, 9}, {8, 6, 6}, {100, 20, 99}, {1000, 0, 999}}));
  popgarrison(X, Y, 6, 1);
  EXPECT_EQ(unitsof(X, Y, "Bishop"), 0);
}

TEST_F(Settlements, TheBanditShareGoesBySociety) {
  struct sharecase {
    int16_t society;
    int32_t draw;
    bool bandits;
  };
  // Dark Ages 2 %, Agricultural 15 %, Empire 1 %.
  const sharecase cases[] = {{SOC_DARKAGES, 1, true},       {SOC_DARKAGES, 2, false},   {SOC_AGRICULTURAL, 14, true},
                             {SOC_AGRICULTURAL, 15, false}, {SOC_EMPIRE, 0, true},      {SOC_EMPIRE, 1, false}};
  for (const sharecase &c : cases) {
    SCOPED_TRACE(std::to_string(c.society) + " draw " + std::to_string(c.draw));
    // Bandits leave the hold flag as they find it, whereas an ordinary garrison sets it, so each
    // draw is run with the flag clear and set beforehand.
    for (bool heldbefore : {false, true}) {
      mainplane(12, 12, TERR_CITY);
      mapsetup.society = c.society;
      if (heldbefore) squares[X][Y].spec |= SQ_HOLD;
      // 999, the top of the fourth draw's range, keeps Hoburgs out of the garrison.
      setrndstate(forcing({{100, 50, 99}, {18, 0, 2}, {100, c.draw, c.draw}, {1000, 999, 999}}));
      popgarrison(X, Y, 4, 1);
      EXPECT_EQ(unitsof(X, Y, "Bandit") > 0, c.bandits);
      if (c.bandits) {
        expectowner(PL_INDEPENDENTS);
        EXPECT_EQ(holds(X, Y), heldbefore);
      } else {
        EXPECT_TRUE(holds(X, Y));
      }
    }
  }
}

TEST_F(Settlements, HoburgGarrisonsCutTheWoodsUnlessMalefic) {
  struct hoburgcase {
    int16_t society;
    const char *troops;
    bool felled;
  };
  const hoburgcase cases[] = {{SOC_DAWNHOBURG, "Hoburg Crossbow", true},
                              {SOC_DAWNMALEFIC, "Hobmark Crossbow", false}};
  for (const hoburgcase &c : cases) {
    SCOPED_TRACE(c.troops);
    mainplane(12, 12, TERR_HILLS);
    squares[X + 1][Y].terrain = TERR_FOREST;
    mapsetup.society = c.society;
    // The second draw is left open but still uses up its value. The fourth is forced to 0, the
    // lowest of 1000, to bring the Hoburgs, while the bandit draw before it stays at 10 or more.
    setrndstate(forcing({{100, 50, 99}, {0, 0, 0}, {100, 10, 99}, {1000, 0, 0}}));
    popgarrison(X, Y, 3, 0);
    EXPECT_EQ(unitsof(X, Y, c.troops), 3);
    expectowner(PL_EMPIRE);
    EXPECT_TRUE(holds(X, Y));
    EXPECT_EQ(squares[X + 1][Y].terrain != TERR_FOREST, c.felled);
  }
}

TEST_F(Settlements, AStatueNeedsAnEmpireSquareOfAFallenEmpire) {
  // Terrain 0 returns before any draw.
  mainplane(12, 12, 0);
  mapsetup.society = SOC_FALLENEMPIRE;
  seedrnd(5);
  const randstate before = rndstate();
  impstatue(X, Y);
  const randstate after = rndstate();
  EXPECT_EQ(after.pos, before.pos);
  EXPECT_EQ(after.rot, before.rot);
  EXPECT_EQ(unitsof(X, Y), 0);
  // A city's statue comes only where the garrison made the square the Empire's.
  struct statuecase {
    const char *what;
    int16_t society;
    // 99 is past the bandit share and leaves the garrison imperial; 0 is under it and brings
    // bandits, who don't make the square the Empire's. In the last case the garrison is imperial
    // again, so the society alone rules the statue out.
    int32_t banditdraw;
    int32_t statues;
  };
  const statuecase cases[] = {{"imperial garrison", SOC_FALLENEMPIRE, 99, 1},
                              {"bandit garrison", SOC_FALLENEMPIRE, 0, 0},
                              {"not a fallen empire", SOC_EMPIRE, 99, 0}};
  for (const statuecase &c : cases) {
    SCOPED_TRACE(c.what);
    mainplane(12, 12, TERR_CITY);
    mapsetup.society = c.society;
    setrndstate(forcing({{100, 50, 99}, {18, 0, 2}, {100, c.banditdraw, c.banditdraw}, {1000, 999, 999}}));
    popgarrison(X, Y, 2, 1);
    // The statue's own draw comes out lowest, so only the square decides.
    setrndstate(forcing({{100, 0, 0}}));
    impstatue(X, Y);
    EXPECT_EQ(unitsof(X, Y, "Imperial Statue"), c.statues);
  }
}

// The statue's chance follows the settlement's sacrifices: a city 10 in
// 100, the Sacred City 15.
TEST_F(Settlements, AStatuesChanceFollowsTheSacrifices) {
  constexpr int16_t SACREDCITY = 278;
  // A draw below the chance gives a statue, so each settlement is tried at the last draw that
  // succeeds and the first that fails: 9 and 10 for the city, 14 and 15 for the Sacred City.
  const struct {
    int16_t terrain;
    int32_t draw, statues;
  } cases[] = {{TERR_CITY, 9, 1}, {TERR_CITY, 10, 0}, {SACREDCITY, 14, 1}, {SACREDCITY, 15, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.terrain << " draw " << c.draw);
    mainplane(12, 12, c.terrain);
    mapsetup.society = SOC_FALLENEMPIRE;
    squares[X][Y].owner = PL_EMPIRE;
    setrndstate(forcing({{100, c.draw, c.draw}}));
    impstatue(X, Y);
    EXPECT_EQ(unitsof(X, Y, "Imperial Statue"), c.statues);
  }
}

TEST_F(Settlements, WerewolvesClearTheHoldAndSayItOnlyWhenItWasSet) {
  for (bool heldbefore : {false, true}) {
    SCOPED_TRACE(heldbefore);
    mainplane(12, 12, TERR_VILLAGE);
    if (heldbefore) squares[X][Y].spec |= SQ_HOLD;
    seedrnd(3);
    const std::string out = captured([] { poprunrow(table("villagepeople"), 7, X, Y, 4); });
    EXPECT_FALSE(holds(X, Y));
    EXPECT_EQ(unitsof(X, Y, "Slinger"), 4);
    expectowner(PL_INDEPENDENTS);
    EXPECT_EQ(out.find("setholdit 0 on ") != std::string::npos, heldbefore) << out;
  }
}

TEST_F(Settlements, VillageKindsEndAsTheyShould) {
  struct villagecase {
    int32_t t;
    const char *name;
    int32_t owner;
    bool held;
  };
  // The numbers are values of the first draw, out of 12. The name is a troop that must be present;
  // how many come, and what else, is left open.
  const villagecase cases[] = {{0, "Archer", PL_EMPIRE, true},   {5, "Levy", PL_EMPIRE, true},
                               {8, "Swordsman", PL_EMPIRE, true}, {10, "Spearman", PL_EMPIRE, true}};
  for (const villagecase &c : cases) {
    SCOPED_TRACE(c.t);
    mainplane(12, 12, TERR_VILLAGE);
    // The kind, no bandits, no horrors.
    setrndstate(forcing({{12, c.t, c.t}, {100, 99, 99}, {100, 99, 99}}));
    popvillagegroup(X, Y, 3);
    EXPECT_GT(unitsof(X, Y, c.name), 0);
    expectowner(c.owner);
    EXPECT_EQ(holds(X, Y), c.held);
  }
}

TEST_F(Settlements, TheCapitoliumHoldsItsCourt) {
  for (uint32_t seed = 1; seed <= 20; seed++) {
    SCOPED_TRACE(seed);
    mainplane(12, 12, TERR_CAPITOLIUM);
    seedrnd(seed);
    popveltmarksquare(X, Y);
    EXPECT_EQ(unitsof(X, Y, "Emperor"), 1);
    EXPECT_EQ(unitsof(X, Y, "High Lord"), 1);
    EXPECT_EQ(unitsof(X, Y, "Captain"), 2);
    // The court has one of these four, differing by seed, so their sum is checked instead of a
    // single name.
    EXPECT_EQ(unitsof(X, Y, "Bishop") + unitsof(X, Y, "Wizard of the Golden Dawn") + unitsof(X, Y, "White Wizard") +
                  unitsof(X, Y, "Pyromancer"),
              1);
    // Everyone of the court is a plain unit.
    EXPECT_EQ(comlast, -1);
    expectowner(PL_EMPIRE);
    EXPECT_TRUE(holds(X, Y));
  }
}

TEST_F(Settlements, TheCapitalsCourtGoesBySociety) {
  struct capitalcase {
    int16_t society;
    const char *ruler;
    int32_t rulers;
    int32_t leibwache;
  };
  const capitalcase cases[] = {{SOC_DAWNHOBURG, "Kaiser", 1, 8},
                               {SOC_DAWNMALEFIC, "Malefic Kaiser", 1, 8},
                               {SOC_DARKAGES, "Councilor", 7, 0},
                               {SOC_FALLENEMPIRE, "Councilor", 7, 0}};
  for (const capitalcase &c : cases) {
    SCOPED_TRACE(c.ruler + std::string(" ") + std::to_string(c.society));
    mainplane(12, 12, TERR_HILLS);
    // Just the middle square becomes the Capital, leaving hills around it for the two forest
    // squares. Measured from X, Y these lie at the square roots of 5 and 8, about 2.24 and 2.83,
    // one inside the 2.5 radius and one outside.
    squares[X][Y].terrain = 207;
    squares[X + 2][Y + 1].terrain = TERR_FOREST;
    squares[X + 2][Y + 2].terrain = TERR_FOREST;
    mapsetup.society = c.society;
    seedrnd(11);
    popveltmarksquare(X, Y);
    EXPECT_EQ(commanders(c.ruler), c.rulers);
    EXPECT_EQ(unitsof(X, Y, "Leibwache"), c.leibwache);
    if (c.society != SOC_DARKAGES && c.society != SOC_FALLENEMPIRE) {
      EXPECT_EQ(unitsof(X, Y, "Councilor"), 0);
    }
    if (c.society == SOC_DAWNHOBURG) {
      EXPECT_EQ(unitsof(X, Y, "Horologist"), 1);
    }
    // Only the Hoburg Capital clears the woods, out to 2.5 squares.
    EXPECT_EQ(squares[X + 2][Y + 1].terrain != TERR_FOREST, c.society == SOC_DAWNHOBURG);
    EXPECT_EQ(squares[X + 2][Y + 2].terrain, TERR_FOREST);
    expectowner(PL_EMPIRE);
    EXPECT_TRUE(holds(X, Y));
  }
}

TEST_F(Settlements, SpecialisedCitiesKeepTheirMastersWithTheirPupils) {
  // The checks for pupils sit inside conditions, so these counters record how often each master
  // turned up. Without the totals at the end the test would pass even if no master ever appeared.
  int32_t enchanters = 0, masters = 0;
  for (uint32_t seed = 1; seed <= 200; seed++) {
    SCOPED_TRACE(seed);
    for (int16_t t : {274, 276}) {
      mainplane(12, 12, t);
      seedrnd(seed);
      popveltmarksquare(X, Y);
      if (unitsof(X, Y, "Enchanter") > 0) {
        enchanters++;
        EXPECT_GT(unitsof(X, Y, "Enchanter's Apprentice"), 0);
      }
      if (unitsof(X, Y, "Master Alchemist") > 0) {
        masters++;
        EXPECT_GT(unitsof(X, Y, "Alchemist"), 0);
      }
    }
  }
  // The seeds reach both masters.
  EXPECT_GT(enchanters, 0);
  EXPECT_GT(masters, 0);
}

TEST_F(Settlements, TheCourtOfHadesServesManius) {
  // The tenth Longdead, counting from 0 as the rank does.
  ASSERT_EQ(mn2n("9:Longdead", 0), 1758);
  int32_t armedwraiths = 0;
  for (uint32_t seed = 1; seed <= 10; seed++) {
    SCOPED_TRACE(seed);
    mainplane(12, 12, 135);
    mapsetup.society = SOC_FALLENUNDEAD;
    seedrnd(seed);
    popveltmarksquare(X, Y);
    ASSERT_EQ(commanders("Lich"), 1);
    EXPECT_STREQ(comtab[0].name, "Manius");
    expectowner(PL_HADES);
    EXPECT_TRUE(holds(X, Y));
    // The first item goes to the Wraith placed after the Lich, never to him.
    const int32_t lich = comtab[0].unr, wraith = lich + 1;
    // Relies on units being numbered in the order of placement, so that the one after the Lich is
    // the Wraith. Fatal, since the item checks below mean nothing for another creature.
    ASSERT_EQ(strcasecmp(montab[unittab[wraith].mnr].name, "Wraith"), 0);
    for (int16_t item : unittab[lich].items) EXPECT_LT(item, 0);
    bool armed = false;
    for (int16_t item : unittab[wraith].items) armed = armed || item >= 0;
    // Adds 1 for a seed whose Wraith has at least one item. A single seed may leave it without, so
    // the test asks for one armed Wraith over all ten.
    armedwraiths += armed;
  }
  EXPECT_GT(armedwraiths, 0);
  // Another society gets the haunted group and no Manius.
  mainplane(12, 12, 135);
  mapsetup.society = SOC_FALLENEMPIRE;
  seedrnd(1);
  popveltmarksquare(X, Y);
  EXPECT_EQ(commanders("Lich"), 0);
}

TEST_F(Settlements, HauntedDistrictsOfTheUndeadEmpireBelongToHades) {
  for (int16_t t : {136, 137, 138})
    for (uint32_t seed = 1; seed <= 30; seed++) {
      SCOPED_TRACE(std::to_string(t) + " seed " + std::to_string(seed));
      mainplane(12, 12, t);
      mapsetup.society = SOC_FALLENUNDEAD;
      seedrnd(seed);
      popveltmarksquare(X, Y);
      // No horrors, no shades and no rare finds: all of Hades.
      EXPECT_GT(unitsof(X, Y), 0);
      expectowner(PL_HADES);
      EXPECT_TRUE(holds(X, Y));
    }
}

TEST_F(Settlements, OneGeneratorStateGivesOneSettlement) {
  const int16_t terrains[] = {TERR_CITY, TERR_TOWN, TERR_VILLAGE, TERR_CASTLE, TERR_CAPITOLIUM, 207, 243, 245,
                              TERR_HAUNTEDCITY};
  for (int16_t t : terrains) {
    SCOPED_TRACE(t);
    std::vector<int32_t> first;
    // The first run records the settlement and the second has to reproduce it after plane, society
    // and seed are set up afresh. State left over from the first run that affects the second would
    // show as a difference.
    for (int32_t run = 0; run < 2; run++) {
      mainplane(12, 12, t);
      mapsetup.society = SOC_FALLENEMPIRE;
      seedrnd(77);
      popveltmarksquare(X, Y);
      std::vector<int32_t> seen;
      for (int32_t u = 0; u <= unitlast; u++) {
        seen.push_back(unittab[u].mnr);
        seen.push_back(unittab[u].owner);
      }
      for (int16_t item : sqitems[X][Y]) seen.push_back(item);
      seen.push_back(static_cast<int32_t>(squares[X][Y].spec));
      if (run == 0) {
        first = seen;
      } else {
        EXPECT_EQ(seen, first);
      }
    }
  }
}

TEST_F(Settlements, AGeneratedWorldMansEveryFreeCityTownAndCastle) {
  makenewworld(48, 36, 7, SOC_DARKAGES);
  clearunits();
  // The squares the walk will hand to a garrison.
  std::vector<std::pair<int32_t, int32_t>> posts;
  // Collected before populateveltmark runs, as a garrison can change a square's owner and the
  // condition below would then no longer recognise it. The bounds stop at the smaller of the world
  // and the map size.
  for (int32_t y = 0; y < worldh && y < MAPH; y++)
    for (int32_t x = 0; x < worldw && x < MAPW; x++) {
      const square &sq = squares[x][y];
      const bool garrisoned = sq.terrain == TERR_CITY || sq.terrain == TERR_TOWN || sq.terrain == TERR_CASTLE;
      if (garrisoned && !(sq.spec & SQ_STARTAREA) && (sq.owner < 0 || sq.owner == PL_INDEPENDENTS))
        posts.push_back({x, y});
    }
  // Without a post the final loop would check nothing and pass.
  ASSERT_FALSE(posts.empty());
  seedrnd(4242);
  populateveltmark();
  for (const auto &[x, y] : posts) EXPECT_GT(unitsof(x, y), 0) << x << "," << y;
}
