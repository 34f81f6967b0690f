#include "worldgen/extraplanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "classes/mapsetup.h"
#include "content/maploader.h"
#include "fullworld.h"
#include "runtime/fileutil.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"
#include "worldgen/randommap.h"

namespace {

uint64_t worldchecksum() {
  worldhash w;
  w.mixworld();
  return w.h;
}

int32_t namedsquares() {
  int32_t n = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) n += squares[x][y].name[0] != '\0';
  return n;
}

}  // namespace

TEST(Extraplanes, PlanesLieSideBySideWithTheirNamesAndSizes) {
  usesharedworld();
  const int32_t mw = SHAREDW + 8, mh = SHAREDH + 8;  // the main world with its two rings
  struct expected {
    const char *name;
    int32_t w, h;
  } const table[MAXPLANES] = {
      {"Veltmark", mw, mh},     {"Celestial Plane", 48, 48}, {"Sky", mw, mh},   {"Agartha", mw, mh},
      {"Inferno", mw + 4, mh + 4}, {"Hades", mw, mh},        {"Aztlan", 52, 40}, {"Primal Plane", 60, 46},
      {"Elemental Planes", 64, 64}, {"Void", 36, 36},        {"Veltmark2", mw, mh},
  };
  ASSERT_EQ(planelast, MAXPLANES - 1);
  int32_t x0 = 0, highest = 0;
  for (int32_t p = 0; p < MAXPLANES; p++) {
    SCOPED_TRACE(p);
    EXPECT_STREQ(planes[p].name, table[p].name);
    EXPECT_EQ(planes[p].x0, x0);
    EXPECT_EQ(planes[p].y0, 0);
    EXPECT_EQ(planes[p].w, table[p].w);
    EXPECT_EQ(planes[p].h, table[p].h);
    x0 += table[p].w;
    highest = std::max(highest, table[p].h);
  }
  EXPECT_EQ(worldw, x0);
  EXPECT_LE(worldw, MAPW);
  EXPECT_EQ(worldh, highest);
  EXPECT_EQ(scanwidth, planes[PLANE_VELTMARK2].x0);
}

TEST(Extraplanes, SameSeedGivesTheSameWorldAndAnotherSeedAnother) {
  usesharedworld();
  const uint64_t shared = worldchecksum();
  makefullworld(SHAREDW, SHAREDH, SHAREDSEED);
  EXPECT_EQ(worldchecksum(), shared);
  makefullworld(SHAREDW, SHAREDH, SHAREDSEED + 1);
  EXPECT_NE(worldchecksum(), shared);
}

// Every entrance leads somewhere and every exit is reached from somewhere;
// the fixed links join the planes their builders name.
TEST(Extraplanes, EveryPortalHasItsPartner) {
  usesharedworld();
  std::map<int32_t, std::vector<int32_t>> planesof;  // portal number (with sign): planes of its squares
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].portal != 0) planesof[squares[x][y].portal].push_back(getplane(x, y));
  ASSERT_FALSE(planesof.empty());
  const bool cloudcastle = countonplane(PLANE_SKY, 313) > 0;
  for (const auto &[n, on] : planesof) {
    SCOPED_TRACE(n);
    const int32_t a = std::abs(n);
    if (a >= PORTAL_RANDOMFIRST) {
      EXPECT_LT(a, PORTAL_RANDOMFIRST + PORTAL_RANDOMSPAN);
    }
    const size_t pairs = planesof.count(-n) ? planesof.at(-n).size() : 0;
    if (n > 0) {
      EXPECT_GE(on.size() + pairs, 2u) << "an entrance that leads nowhere";
    } else if (!(n == -PORTAL_CLOUDCASTLE && !cloudcastle)) {
      // The Sky's Cloud Castle is not in every world; Aztlan keeps its end anyway.
      EXPECT_TRUE(planesof.count(-n)) << "an exit nobody reaches";
    }
  }
  // The fixed links and the planes that hold their squares, entrances and exits.
  struct link {
    int32_t n;
    std::vector<int32_t> entrances, exits;
  } const fixed[] = {
      {PORTAL_NEXUSFIRE, {8, 8}, {}},   {PORTAL_NEXUSWATER, {8, 8}, {}},   {PORTAL_NEXUSAIR, {8, 8}, {}},
      {PORTAL_NEXUSEARTH, {8, 8}, {}},  {PORTAL_BAALPRISON, {8, 8}, {}},   {PORTAL_VAULT, {8, 8}, {}},
      {PORTAL_NEXUSCENTRE, {7, 8}, {}}, {PORTAL_CELESTIALGATE, {1, 7}, {}}, {PORTAL_HADESGATE, {5, 6}, {}},
      {PORTAL_HADESGATE2, {5, 7}, {}},  {PORTAL_INFERNALPIT, {4, 6}, {}},
  };
  for (const link &l : fixed) {
    SCOPED_TRACE(l.n);
    std::vector<int32_t> got = planesof.count(l.n) ? planesof.at(l.n) : std::vector<int32_t>{};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, l.entrances);
    EXPECT_FALSE(planesof.count(-l.n));
  }
  // The Void's ways out: entrances only in the Void, exits on the upper
  // planes' void-return sites and on the Nexus.
  ASSERT_TRUE(planesof.count(PORTAL_VOIDRETURN) && planesof.count(-PORTAL_VOIDRETURN));
  for (int32_t p : planesof.at(PORTAL_VOIDRETURN)) EXPECT_EQ(p, PLANE_VOID);
  for (int32_t p : planesof.at(-PORTAL_VOIDRETURN)) EXPECT_TRUE(p <= PLANE_AGARTHA || p == PLANE_ELEMENTAL) << p;
}

TEST(Extraplanes, SitesAreNamedUnlessNamesAreSwitchedOff) {
  usesharedworld();
  EXPECT_GT(namedsquares(), 0);
  // The switch, or the world's own option.
  mapsetup.setupflags |= SETUP_NOCITYNAMES;
  makefullworld(40, 28, 77);
  mapsetup.setupflags &= ~SETUP_NOCITYNAMES;
  EXPECT_EQ(namedsquares(), 0);
  nocitynames = 1;
  makefullworld(40, 28, 77);
  nocitynames = 0;
  EXPECT_EQ(namedsquares(), 0);
  // Corpses and gems are rolled all the same.
  int32_t corpses = 0, gems = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      for (int16_t c : squares[x][y].corpses) corpses += c;
      for (int8_t g : squares[x][y].gems) gems += g;
    }
  EXPECT_GT(corpses, 0);
  EXPECT_GT(gems, 0);
}

// The main world alone: every world keeps a way back from the Void, and a
// world that has one gets no second.
TEST(Extraplanes, MainOnlyPlacesOneVoidReturnOnTheMainWorld) {
  makeworld({{24, 20, TERR_PLAIN}});
  paint(10, 5, 4, 4, TERR_DESERT);
  seedworld(3);
  createallspecterr(1);
  EXPECT_EQ(countonplane(PLANE_VELTMARK, TERR_PYRAMIDS), 1);
  EXPECT_EQ(countonplane(PLANE_VELTMARK, TERR_DESERT), 15);
  createallspecterr(1);
  EXPECT_EQ(countonplane(PLANE_VELTMARK, TERR_PYRAMIDS), 1);
  // Without Desert, Savanna will do.
  makeworld({{24, 20, TERR_PLAIN}});
  paint(3, 3, 1, 1, TERR_SAVANNA);
  createallspecterr(1);
  EXPECT_EQ(squares[3][3].terrain, TERR_PYRAMIDS);
}

// A chosen map that defines some further planes gives those from the file,
// with the file's sizes, and the others from their builders in the fixed
// order; the planes after Aztlan and the Primal Plane still come from it.
TEST(Extraplanes, PlanesOfTheChosenMapComeFromIt) {
  testdirs dirs;
  const std::string path = dirs.root + "/chosen.vrkm";
  writetestfile(path, mapfile({{0, 30, 24, TERR_PLAIN}, {1, 10, 10, TERR_FOREST}, {4, 12, 12, TERR_ASHFIELD},
                               {8, 16, 16, TERR_ROCKGROUND}}));
  makeworld({});
  seedworld(9);
  ASSERT_EQ(loadmap(path.c_str(), 0, PLANE_VELTMARK), 1);
  usetestdata();
  snprintf(mapfilepath, sizeof mapfilepath, "%s", path.c_str());
  // Inferno's first chamber as an earlier world's Inferno left it; this
  // world's Inferno comes from its file and has none.
  infernochamberx = infernochambery = 5;
  createextraplanes(0, 0);
  mapfilepath[0] = '\0';
  ASSERT_EQ(planelast, MAXPLANES - 1);
  const int32_t sizes[MAXPLANES][2] = {{30, 24}, {10, 10}, {30, 24}, {30, 24}, {12, 12}, {30, 24},
                                       {52, 40}, {60, 46}, {16, 16}, {36, 36}, {30, 24}};
  for (int32_t p = 0; p < MAXPLANES; p++) {
    SCOPED_TRACE(p);
    if (p > 0) {
      EXPECT_STREQ(planes[p].name, planenames[p]);
    }
    EXPECT_EQ(planes[p].w, sizes[p][0]);
    EXPECT_EQ(planes[p].h, sizes[p][1]);
  }
  EXPECT_EQ(squares[planes[1].x0 + 5][5].terrain, TERR_FOREST);
  EXPECT_EQ(squares[planes[4].x0 + 5][5].terrain, TERR_ASHFIELD);
  EXPECT_EQ(squares[planes[8].x0 + 5][5].terrain, TERR_ROCKGROUND);
  // The Inferno's sites find no first chamber to make a citadel of.
  createinfernospecterr();
  EXPECT_EQ(squares[5][5].terrain, TERR_PLAIN);
}

// A chosen main world that cannot be read after all gives way to a random
// one of the size asked for, not to the part of the file read before the
// bad line.
TEST(Extraplanes, AChosenMainWorldThatFailsToLoadIsMadeAtRandom) {
  testdirs dirs;
  const std::string path = dirs.root + "/chosen.vrkm";
  writetestfile(path, mapfile({{0, 30, 24, TERR_FOREST}}) + "plane 99\n");
  makeworld({});
  seedworld(9);
  usetestdata();
  snprintf(mapfilepath, sizeof mapfilepath, "%s", path.c_str());
  planeinfile[PLANE_VELTMARK] = 1;
  planelast = -1;
  createextraplanes(40, 28);
  mapfilepath[0] = '\0';
  ASSERT_EQ(planelast, MAXPLANES - 1);
  // The generator's world with its border rings, not the file's 30 x 24.
  EXPECT_EQ(planes[PLANE_VELTMARK].w, 40 + RANDOMMAP_BORDER);
  EXPECT_EQ(planes[PLANE_VELTMARK].h, 28 + RANDOMMAP_BORDER);
}

// Without its data file, or with a broken one, Aztlan cannot be made; the
// message says which file and line.
TEST(Extraplanes, MissingOrBrokenAztlanEndsWithItsFileAndLine) {
  testdirs dirs;
  const std::string data = dirs.root + "/data";
  mymkdir(data.c_str());
  writetestfile(data + "/primal.vrkm", readtestfile(std::string(VRK5_TEST_DATA_DIR) + "/primal.vrkm"));
  auto make = [&data] {
    makeworld({{30, 24, TERR_PLAIN}});
    paint(0, 0, 30, 2, TERR_DEEPSEA);
    seedworld(2);
    snprintf(filepath_data, sizeof filepath_data, "%s", data.c_str());
    createextraplanes(0, 0);
  };
  EXPECT_DEATH(make(), "wrong aztlan plane\nCould not open map: .*/data/aztlan.vrkm");
  writetestfile(data + "/aztlan.vrkm", "version 5\nmapsize 10 10\nterrainrows 0 1 2\n");
  EXPECT_DEATH(make(), "wrong aztlan plane\n.*/data/aztlan.vrkm:3: unknown map command: terrainrows");
  writetestfile(data + "/aztlan.vrkm", "version 5\n");
  EXPECT_DEATH(make(), "wrong aztlan plane\n.*/data/aztlan.vrkm: its plane became plane 5, not plane 6");
}
