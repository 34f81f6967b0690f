/*
 * Checks how the world set-up turns command-line switches, screen choices and random draws into a
 * map size, a society, set-up flags and world parameters. All of this lives in globals, so a test
 * usually resets them with freshsettings, overrides a few, seeds the generator, and only then
 * calls applymapsettings or customizeworld and reads the globals back. Overrides that feed the
 * derived choices, such as cmdsociety, need another mapsettingsdefaults before they show. Draws
 * are checked over many seeds, either for their extremes or for their shares. Tests that change a
 * global which later tests could trip over put it back at their end.
 */
#include "worldgen/mapsettings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "classes/newgame.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "world/squares.h"
#include "worldgen/raresquares.h"

namespace {

// The command line as a fresh start leaves it, and the choices it gives.
void freshsettings() {
  setdefaultsettings();
  // Cleared before mapsettingsdefaults, not after it, because that call can raise the cluster
  // start bit itself.
  mapsetup.setupflags = 0;
  mapsettingsdefaults();
}

}  // namespace

// Each row lists the effects of one society as key and value pairs. Keys that a row leaves out
// must read as 0.
TEST(Mapsettings, SocietyTable) {
  const struct {
    int16_t soc;
    const char *name;
    std::initializer_list<std::pair<int32_t, int32_t>> fx;
  } cases[] = {
      {0, "Random", {}},
      {1, "Dark Ages", {{300, 100}, {304, 50}, {305, -50}, {313, 11}, {325, 10}, {326, -50}}},
      {2, "Agricultural", {{300, 25}, {305, 200}}},
      {3, "Empire", {{301, 100}, {304, -50}, {305, -75}}},
      {4, "Fallen Empire", {{302, 100}, {305, 50}, {321, 100}, {322, 35}, {325, 15}, {314, 9}, {313, 10}, {326, 150}}},
      {5, "Monarchy", {{303, 100}, {304, 25}}},
      {6, "Dawn of a New Empire", {{306, 100}, {304, -25}, {305, -50}, {310, 7}, {309, 8}}},
      {7, "Dawn of a Hoburg Empire", {{306, 100}, {304, -50}, {305, -50}, {307, 500}, {308, 750}, {320, 6}}},
      {8, "Dawn of a Malefic Hoburg Empire", {{306, 100}, {304, -25}, {305, -50}, {307, 300}, {308, 500}, {320, 6}}},
      {9, "Fallen Undead Empire", {{302, 100}, {305, 50}, {320, 4}, {322, 25}, {325, 20}, {326, 150}}},
      {10, "Barbarian Scourge", {{302, 100}, {305, 50}, {320, 4}, {322, 15}, {323, 100}, {326, 100}}},
      {11, "Dwarf Ages", {{300, 100}, {304, 50}, {305, -50}, {324, 900}, {320, 1}, {326, -50}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(societytab[c.soc].name, c.name);
    // The range takes in each key used above. For Agricultural, 300 must give 25, 305 must give
    // 200 and the other 25 keys must give 0.
    for (int32_t key = 300; key <= 326; key++) {
      int32_t expect = 0;
      for (const auto &[k, v] : c.fx)
        if (k == key) expect = v;
      EXPECT_EQ(getsocietyfx(c.soc, key), expect) << key;
    }
    // The size of the list is the index just behind its last pair, so Random is checked at slot 0
    // and Empire at slot 3. A surplus pair with a key outside 300 to 326 would pass the loop above
    // but fill this slot.
    EXPECT_EQ(societytab[c.soc].fx[c.fx.size()][0], 0);  // the list ends
  }
  // SOCIETYEND_SIZE may not exceed the thirteen bytes of this literal, its closing zero included,
  // or memcmp would read past it.
  EXPECT_EQ(memcmp(societytab[SOCIETIES].name, "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", SOCIETYEND_SIZE), 0);
  // Numbers on either side of the table give no effect. Key 305 is held by ten of the twelve rows,
  // so reading a wrong row would probably show.
  EXPECT_EQ(getsocietyfx(12, 305), 0);
  EXPECT_EQ(getsocietyfx(-1, 305), 0);
  // Key 0 ends a list, so asking for it must give 0 and not whatever stands beside the end mark.
  EXPECT_EQ(getsocietyfx(SOC_EMPIRE, 0), 0);
}

TEST(Mapsettings, WorldParametersOfEveryPreset) {
  struct params {
    // The rows below fill these fields by position, so a new field needs a value in the same place
    // in each row.
    int32_t village, city, tower, castle, ruin, ruintemple, deathsite, battlefield, deadforest, mine, swamp;
  };
  constexpr params base = {100, 200, 10, 1, 2, 400, 7, 250, 20, 140, 50};
  constexpr params dark = {75, 50, 5, 1, 8, 400, 7, 250, 40, 140, 100};
  // Shared by Fallen Empire and Fallen Undead Empire. Barbarian Scourge differs from it only in
  // its city value, 100 in place of 200.
  constexpr params fallen = {75, 200, 5, 1, 6, 800, 21, 800, 60, 105, 50};
  const struct {
    int16_t soc;
    params p;
  } cases[] = {
      {SOC_RANDOM, base},
      {SOC_DARKAGES, dark},
      {SOC_AGRICULTURAL, {150, 40, 10, 1, 4, 400, 7, 250, 20, 140, 50}},
      {SOC_EMPIRE, {100, 300, 25, 1, 2, 400, 10, 250, 20, 140, 25}},
      {SOC_FALLENEMPIRE, fallen},
      {SOC_MONARCHY, {100, 200, 10, 5, 2, 400, 7, 250, 20, 210, 50}},
      {SOC_DAWNEMPIRE, {100, 400, 10, 1, 2, 400, 7, 250, 20, 140, 50}},
      {SOC_DAWNHOBURG, {100, 400, 10, 1, 2, 400, 7, 250, 20, 140, 50}},
      {SOC_DAWNMALEFIC, {100, 300, 10, 1, 2, 400, 14, 250, 20, 140, 37}},
      {SOC_FALLENUNDEAD, fallen},
      {SOC_BARBARIAN, {75, 100, 5, 1, 6, 800, 21, 800, 60, 105, 50}},
      {SOC_DWARFAGES, dark},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(societytab[c.soc].name);
    // Barbarian Scourge differs from base in nine of the eleven values, all but castle and swamp,
    // so a preset that forgets to write one of those nine is caught. In its own row it is applied
    // twice, which shows that values are not scaled from the current ones: village must stay 75.
    setworldparams(SOC_BARBARIAN);  // nothing of another preset may remain
    setworldparams(c.soc);
    EXPECT_EQ(villagechance, c.p.village);
    EXPECT_EQ(citychance, c.p.city);
    EXPECT_EQ(towerchance, c.p.tower);
    EXPECT_EQ(castlechance, c.p.castle);
    EXPECT_EQ(ruinchance, c.p.ruin);
    EXPECT_EQ(ruintemplechance, c.p.ruintemple);
    EXPECT_EQ(deathsitechance, c.p.deathsite);
    EXPECT_EQ(battlefieldchance, c.p.battlefield);
    EXPECT_EQ(deadforestchance, c.p.deadforest);
    EXPECT_EQ(minechance, c.p.mine);
    EXPECT_EQ(swampchance, c.p.swamp);
    EXPECT_EQ(hillsonmountains, 1);
  }
  // The parameters are globals, so the last row's preset would otherwise stay in force for the
  // tests that follow.
  setworldparams(SOC_RANDOM);
}

TEST(Mapsettings, MapSizes) {
  const struct {
    const char *name;
    int32_t w, h;
  } cases[] = {{"Small", 40, 28}, {"Medium", 50, 36}, {"Large", 60, 44}, {"Huge", 70, 52}, {"Enormous", 80, 60}};
  // The loop runs to MAPSIZES while cases has five rows, so a new map size needs a row here or the
  // loop reads past the array.
  for (int32_t i = 0; i < MAPSIZES; i++) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_STREQ(mapsizes[i].name, cases[i].name);
    freshsettings();
    mapsizechoice = i;
    int32_t minw = 999, maxw = 0, minh = 999, maxh = 0;
    // The settings are reset once per size, not per seed, so each call must start from the size
    // table. If it started from the last worldw, the steps of one square would add up. Small must
    // span exactly 39 to 41 by 27 to 29, so a missing variation fails just as a wider one does.
    for (uint32_t seed = 1; seed <= 60; seed++) {
      seedrnd(seed);
      applymapsettings();
      minw = std::min(minw, worldw);
      maxw = std::max(maxw, worldw);
      minh = std::min(minh, worldh);
      maxh = std::max(maxh, worldh);
    }
    // One square more or less each way.
    EXPECT_EQ(minw, cases[i].w - 1);
    EXPECT_EQ(maxw, cases[i].w + 1);
    EXPECT_EQ(minh, cases[i].h - 1);
    EXPECT_EQ(maxh, cases[i].h + 1);
  }
}

// A size from the command line is taken without the random square more or less. A height of 0 or
// -1 copies the width, so 20 gives 20 x 20, and 5 x 500 is limited to 20 x 152.
TEST(Mapsettings, CommandLineSizes) {
  const struct {
    int32_t w, h, ew, eh;
  } cases[] = {{20, -1, 20, 20}, {20, 0, 20, 20}, {64, 48, 64, 48}, {100, 100, 100, 100}, {5, 500, 20, 152}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    freshsettings();
    randommapw = c.w;
    randommaph = c.h;
    cmdsociety = SOC_EMPIRE;
    seedrnd(1);
    EXPECT_EQ(customizeworld(), 1);
    EXPECT_EQ(mapsizechoice, MAPSIZE_CMDLINE);
    EXPECT_EQ(worldw, c.ew);
    EXPECT_EQ(worldh, c.eh);
  }
}

TEST(Mapsettings, StartPositionsAndWilder) {
  const struct {
    int32_t start;
    uint16_t bits;
    int32_t wilder, factor;
  } cases[] = {
      {STARTPOS_RANDOM, 0, 0, 1},
      {STARTPOS_CLUSTERED, SETUP_CLUSTERSTART, 1, 2},
      {STARTPOS_WESTEAST, SETUP_WESTEAST, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.start);
    freshsettings();
    // Both start bits are up beforehand, so the test sees the unwanted one being cleared as well
    // as the wanted one being set. Bit 0x0001 belongs to neither start choice and must survive.
    mapsetup.setupflags = 0x0001 | SETUP_CLUSTERSTART | SETUP_WESTEAST;  // other bits stay
    startchoice = c.start;
    wilderoption = c.wilder;
    applymapsettings();
    EXPECT_EQ(mapsetup.setupflags, 0x0001 | c.bits);
    EXPECT_EQ(mapsetup.indepstrength, c.factor);
  }
}

TEST(Mapsettings, AMapsWorldTakesTheCommandLinesStrength) {
  for (const int32_t w : {0, 2}) {
    SCOPED_TRACE(w);
    setdefaultsettings();
    wilder = w;
    // Neither expected strength is 0, so a mapsettingsdefaults that leaves the field alone fails.
    // applymapsettings is not called here: the defaults alone must carry the switch over.
    mapsetup.indepstrength = 0;
    mapsettingsdefaults();
    EXPECT_EQ(mapsetup.indepstrength, w ? 2 : 1);
  }
  wilder = 0;
}

TEST(Mapsettings, SocietiesAtTheStartOfAGame) {
  const struct {
    int16_t chosen;
    bool subsoc;
    std::initializer_list<std::pair<int16_t, int32_t>> percent;  // the outcomes and their share
  } cases[] = {
      {SOC_FALLENEMPIRE, false, {{SOC_BARBARIAN, 30}, {SOC_FALLENUNDEAD, 35}, {SOC_FALLENEMPIRE, 35}}},
      {SOC_DAWNEMPIRE, false, {{SOC_DAWNMALEFIC, 10}, {SOC_DAWNHOBURG, 13}, {SOC_DAWNEMPIRE, 77}}},
      {SOC_DARKAGES, false, {{SOC_DWARFAGES, 30}, {SOC_DARKAGES, 70}}},
      {SOC_FALLENEMPIRE, true, {{SOC_FALLENEMPIRE, 100}}},
      {SOC_DAWNHOBURG, true, {{SOC_DAWNHOBURG, 100}}},
      {SOC_DAWNHOBURG, false, {{SOC_DAWNHOBURG, 100}}},
      {SOC_MONARCHY, false, {{SOC_MONARCHY, 100}}},
  };
  // With 4000 games a share of 35 percent has a standard deviation of about 0.75 points, so the
  // tolerance of 3 points is roughly four deviations. Fewer games would need a wider tolerance.
  constexpr int32_t games = 4000;
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << societytab[c.chosen].name << (c.subsoc ? " --subsoc" : ""));
    int32_t outcomes[SOCIETIES] = {};
    for (int32_t g = 0; g < games; g++) {
      // applymapsettings replaces the chosen society by its outcome, so each game has to start
      // again from the choice.
      freshsettings();
      subsoc = c.subsoc;
      mapsetup.society = c.chosen;
      seedrnd(static_cast<uint32_t>(g * 7919 + 1));
      applymapsettings();
      // These stop the test instead of just reporting, because the society is used as an index
      // into outcomes on the next line.
      ASSERT_GE(mapsetup.society, 1);
      ASSERT_LT(mapsetup.society, SOCIETIES);
      outcomes[mapsetup.society]++;
    }
    int32_t total = 0;
    for (const auto &[soc, pct] : c.percent) {
      EXPECT_NEAR(outcomes[soc] * 100.0 / games, pct, 3) << societytab[soc].name;
      total += outcomes[soc];
    }
    // No society outside the row may turn up. For rows with one outcome this also makes the 100
    // percent exact, where the check above would accept 97.
    EXPECT_EQ(total, games);
  }
}

TEST(Mapsettings, RandomSocietyIsDrawnAndMayStillTurn) {
  // subsoc keeps a society that was chosen by name, as the test above shows, but a randomly drawn
  // one may turn into a variant either way, so both passes expect the same.
  for (const bool sub : {false, true}) {
    SCOPED_TRACE(sub);
    int32_t outcomes[SOCIETIES] = {};
    for (int32_t g = 0; g < 3000; g++) {
      freshsettings();
      subsoc = sub;
      mapsetup.society = SOC_RANDOM;
      seedrnd(static_cast<uint32_t>(g * 104729 + 3));
      applymapsettings();
      outcomes[mapsetup.society]++;
    }
    EXPECT_EQ(outcomes[SOC_RANDOM], 0);
    for (int16_t s = SOC_RANDOMFIRST; s < SOC_RANDOMFIRST + SOC_RANDOMCOUNT; s++) EXPECT_GT(outcomes[s], 0) << s;
    // Variants come only through the chance of their parent.
    EXPECT_GT(outcomes[SOC_DWARFAGES] + outcomes[SOC_FALLENUNDEAD] + outcomes[SOC_BARBARIAN], 0);
    EXPECT_GT(outcomes[SOC_DAWNHOBURG] + outcomes[SOC_DAWNMALEFIC], 0);
  }
}

TEST(Mapsettings, AutomaticGamesPickALargeWorld) {
  // Each flag records that its outcome was seen at least once in the 80 seeds. The conditional
  // expressions below pick which flag to set, so one game sets one size flag and one strength
  // flag.
  bool huge = false, enormous = false, wild = false, tame = false;
  for (uint32_t seed = 1; seed <= 80; seed++) {
    freshsettings();
    autorun = 1;
    seedrnd(seed);
    EXPECT_EQ(customizeworld(), 1);
    ASSERT_TRUE(mapsizechoice == MAPSIZE_HUGE || mapsizechoice == MAPSIZE_HUGE + 1);
    (mapsizechoice == MAPSIZE_HUGE ? huge : enormous) = true;
    (mapsetup.indepstrength == 2 ? wild : tame) = true;
    // 69 is the Huge width of 70 less one square, and 81 below is the Enormous width of 80 plus
    // one.
    EXPECT_GE(worldw, 69);
    EXPECT_LE(worldw, 81);
  }
  EXPECT_TRUE(huge && enormous && wild && tame);
  freshsettings();
}

TEST(Mapsettings, TheScreenMayCancel) {
  freshsettings();
  snprintf(loadmapname, sizeof loadmapname, "%s", "maps/some.vrkm");
  // The hook stands in for the screen, and its 0 means cancelled. It stays in place for the second
  // half, where customizeworld returning 1 proves that the hook was not asked.
  customizeworldscreen = [] { return 0; };
  EXPECT_EQ(customizeworld(), 0);
  EXPECT_STREQ(loadmapname, "");
  // With both a size and a society on the command line there is no screen.
  randommapw = randommaph = 30;
  cmdsociety = SOC_EMPIRE;
  // Turns cmdsociety into mapsetup.society, which the reset at the top derived before the switch
  // was given.
  mapsettingsdefaults();
  EXPECT_EQ(customizeworld(), 1);
  EXPECT_EQ(worldw, 30);
  EXPECT_EQ(mapsetup.society, SOC_EMPIRE);
  // A hook left behind would cancel the worlds of later tests that do reach the screen.
  customizeworldscreen = nullptr;
  freshsettings();
}

TEST(Mapsettings, CommandLineChoices) {
  const struct {
    int32_t society;
    int16_t expect;
  } cases[] = {{-1, SOC_RANDOM}, {0, SOC_RANDOM}, {7, SOC_DAWNHOBURG}, {11, SOC_DWARFAGES}, {40, SOC_DWARFAGES}};
  // Numbers below 0 become the random society and numbers past the table become its last row, so
  // 40 gives 11.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.society);
    freshsettings();
    cmdsociety = c.society;
    mapsettingsdefaults();
    EXPECT_EQ(mapsetup.society, c.expect);
  }
  freshsettings();
  EXPECT_EQ(startchoice, STARTPOS_CLUSTERED);
  EXPECT_EQ(wilderoption, 0);
  EXPECT_EQ(northpart, -1);
  EXPECT_EQ(southpart, -1);
}

// The start switches reach the set-up of a map file's world: any start of
// teams together sets the cluster start, none leaves it off.
TEST(Mapsettings, TheStartSwitchReachesAMapFilesWorld) {
  const struct {
    int32_t setting;
    bool cluster;
  } cases[] = {{STARTPOS_RANDOM, false}, {STARTPOS_CLUSTERED, true}, {STARTPOS_WESTEAST, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting);
    freshsettings();
    // freshsettings has already run mapsettingsdefaults once with the default switch, so the flags
    // are cleared again to see only what the second run sets.
    mapsetup.setupflags = 0;
    // West against east also raises the cluster bit here, unlike in applymapsettings, which has a
    // bit of its own for it.
    clusterstart = c.setting;
    mapsettingsdefaults();
    EXPECT_EQ((mapsetup.setupflags & SETUP_CLUSTERSTART) != 0, c.cluster);
  }
  freshsettings();
  mapsetup.setupflags = 0;
}

// The two parts are percentages that may not exceed 100 together, and the south gives way: 80 and
// 50 become 80 and 20. Negative means not set. If only one part is given, the other gets 25 for
// the north or 35 for the south, cut down if need be, so a south of 90 becomes 75. A 0 is a real
// value and stays.
TEST(Mapsettings, NorthAndSouthParts) {
  const struct {
    int32_t north, south, en, es;
  } cases[] = {
      {-1, -1, -1, -1}, {-2, -1, -1, -1}, {40, -1, 40, 35}, {-1, 20, 25, 20}, {30, 50, 30, 50},
      {80, 50, 80, 20}, {150, 10, 100, 0}, {0, 0, 0, 0},    {-1, 90, 25, 75},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.north << "/" << c.south);
    setmapparts(c.north, c.south);
    EXPECT_EQ(northpart, c.en);
    EXPECT_EQ(southpart, c.es);
  }
  // Both parts stay at -1 when neither is given, and the defaults appear only through the
  // effective functions.
  setmapparts(-1, -1);
  EXPECT_EQ(effectivenorthpart(), NORTHPART_DEFAULT);
  EXPECT_EQ(effectivesouthpart(), SOUTHPART_DEFAULT);
}
