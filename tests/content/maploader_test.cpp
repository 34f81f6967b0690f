#include "content/maploader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "classes/newgame.h"
#include "content/mods.h"
#include "runtime/settings.h"
#include "support/runprogram.h"
#include "support/testdirs.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/fullworld.h"
#include "worldgen/planes.h"

namespace {

// The hostile map files kept beside the tests.
std::string fixture(const char *name) { return std::string(VRK5_TEST_FIXTURES) + "/content/fixtures/" + name; }

// A map file of sections that give only their planes' sizes: "version" on
// line 1, then each section's "plane" and "mapsize" lines, two lines apiece.
struct sizedsection {
  int32_t plane, w, h;
};
std::string sizedmap(const std::vector<sizedsection> &sections) {
  std::string text = "version 5\n";
  for (const sizedsection &s : sections)
    text += "plane " + std::to_string(s.plane) + "\nmapsize " + std::to_string(s.w) + " " + std::to_string(s.h) + "\n";
  return text;
}

// The new-game set-up with the map file named on the command line.
int32_t setupwithmap(const std::string &path, uint32_t seed) {
  makeworld({});
  usetestdata();
  countitems();  // the statue of Dvalin draws its treasure from the item table
  resetmods();   // the participants draw from the whole class table
  seedworld(seed);
  cmdsociety = -1;
  snprintf(loadmapname, PATH_SIZE, "%s", path.c_str());
  const int32_t r = chooseyourgame();
  loadmapname[0] = '\0';
  mapfilepath[0] = '\0';
  return r;
}

class mapfiles : public ::testing::Test {
 protected:
  testdirs dirs;
  void SetUp() override { makeworld({{6, 5, TERR_PLAIN}}); }
  // Writes a map file and reads it as the plane "Test" with the wanted plane.
  int32_t load(const std::string &text, int32_t wanted = MAPREAD_WHOLEFILE) {
    const std::string path = dirs.root + "/test.vrkm";
    writetestfile(path, text);
    return loadmapplane(path.c_str(), "Test", wanted);
  }
};

}  // namespace

using Maploader = mapfiles;

TEST_F(Maploader, ArgnumReadsTheNthNumberOutsideQuotes) {
  struct numcase {
    const char *text;
    int32_t n;
    int64_t value;
  } const cases[] = {
      {"a -3,x", 0, -3},
      {"7 \"8\" 9", 1, 9},
      {"7 \"8\" 9", 2, -1},
      {"", 0, -1},
      {"\"12 13", 0, -1},        // a quote that never closes hides everything
      {"5\"a\"6", 0, 5},         // the closing quote ends the first number
      {"5\"a\"6", 1, 6},
      {"12-5", 0, 12},           // a token reads up to its first other character
      {"- 4", 0, 0},             // a lone '-' is a token worth 0
      {"- 4", 1, 4},
      {"3,10,69", 2, 69},        // the editor's commas separate like blanks
      {"\"x 12\" 3 4", 1, 4},    // a square name's digits are never counted
  };
  for (const numcase &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.n));
    EXPECT_EQ(argnum(c.text, c.n), c.value);
  }
}

TEST_F(Maploader, ArgstrCopiesTheNthQuotedText) {
  char buf[8];
  EXPECT_EQ(argstr("1 2 \"\" \"b\"", 0, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(argstr("1 2 \"\" \"b\"", 1, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "b");
  EXPECT_EQ(argstr("\"a long name\"", 0, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "a long ");  // cut to the buffer
  strcpy(buf, "old");
  EXPECT_EQ(argstr("\"open", 0, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(argstr("\"a\"", 1, buf, sizeof buf), 0);
}


TEST_F(Maploader, APlaneIsAppendedWithItsSquares) {
  ASSERT_EQ(load("# a comment\n"
                 "  version 5  \n"
                 "mapsize 4,3\n"
                 "terrainrow 0 2,4,10,12\n"
                 "terrainrow 2 12\n"
                 "groundrow 1 3 4 5 6\n"
                 "temprow 1 -7 0 25 60\n"
                 "squarename 1 0 \"Green 12 Hill\"\n"
                 "squarespec 2 1 16\n"
                 "squarespec 2 1 64\n"
                 "portal 3 2 -31\n"
                 "portal 9 9 5\n"
                 "\n"
                 "squareevent 1 1\n"
                 "this line belongs to the event language\n"
                 "endevent\n"),
            1);
  ASSERT_EQ(planelast, 1);
  const plane &pl = planes[1];
  EXPECT_STREQ(pl.name, "Test");
  EXPECT_EQ(pl.x0, 6);
  EXPECT_EQ(pl.w, 4);
  EXPECT_EQ(pl.h, 3);
  EXPECT_EQ(worldw, 10);
  const int32_t x0 = pl.x0;
  const int16_t row0[4] = {TERR_FOREST, TERR_ANCIENTFOREST, TERR_LAKE, 12};
  for (int32_t x = 0; x < 4; x++) EXPECT_EQ(squares[x0 + x][0].terrain, row0[x]);
  // A row that runs short is filled with Shallow Sea.
  EXPECT_EQ(squares[x0][2].terrain, 12);
  for (int32_t x = 1; x < 4; x++) EXPECT_EQ(squares[x0 + x][2].terrain, 69);
  const int16_t ground[4] = {3, 4, 5, 6}, temps[4] = {-7, 0, 25, 60};
  for (int32_t x = 0; x < 4; x++) {
    EXPECT_EQ(squares[x0 + x][1].ground, ground[x]);
    EXPECT_EQ(squares[x0 + x][1].temp, temps[x]);
  }
  EXPECT_STREQ(squares[x0 + 1][0].name, "Green 12 Hill");
  EXPECT_EQ(squares[x0 + 2][1].spec, 16u | 64u);
  EXPECT_EQ(squares[x0 + 3][2].portal, -31);
  EXPECT_EQ(mapeventskip, 0);
}

TEST_F(Maploader, TerrainsOutsideTheTableBecomeShallowSea) {
  ASSERT_EQ(load("mapsize 3 1\nterrainrow 0 -5 " + std::to_string(terrainlast + 1) + " " +
                 std::to_string(terrainlast) + "\n"),
            1);
  const int32_t x0 = planes[1].x0;
  EXPECT_EQ(squares[x0][0].terrain, 69);
  EXPECT_EQ(squares[x0 + 1][0].terrain, 69);
  EXPECT_EQ(squares[x0 + 2][0].terrain, terrainlast);
}

TEST_F(Maploader, OlderGroundNumbersAreConverted) {
  struct groundcase {
    int32_t version, value, stored;
  } const cases[] = {
      {1, 19, 24}, {1, 1, 1}, {2, 2, 3}, {4, 16, 17}, {4, 15, 15}, {5, 28, 28}, {5, 29, 0}, {5, -3, 0},
  };
  for (const groundcase &c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + ": " + std::to_string(c.value));
    makeworld({{6, 5, TERR_PLAIN}});
    ASSERT_EQ(load("version " + std::to_string(c.version) + "\nmapsize 1 1\ngroundrow 0 " + std::to_string(c.value) +
                   "\n"),
              1);
    EXPECT_EQ(squares[planes[1].x0][0].ground, c.stored);
  }
}

TEST_F(Maploader, SectionsFollowTheWantedPlane) {
  const std::string twoplanes = "version 5\nplane 0\nmapsize 2 2\nterrainrow 0 2 2\nplane 2\nmapsize 3 3\nterrainrow 0 12 12 12\n";
  // Every section into an empty world, with an empty plane for the number
  // the file skips.
  makeworld({});
  ASSERT_EQ(load(twoplanes, MAPREAD_ALLPLANES), 1);
  ASSERT_EQ(planelast, 2);
  EXPECT_EQ(planes[0].w, 2);
  EXPECT_EQ(planes[1].w, 0);
  EXPECT_STREQ(planes[1].name, "");
  EXPECT_EQ(planes[2].w, 3);
  EXPECT_EQ(planes[2].x0, 2);
  // Only the wanted section.
  makeworld({{6, 5, TERR_PLAIN}});
  ASSERT_EQ(load(twoplanes, 2), 1);
  ASSERT_EQ(planelast, 1);
  EXPECT_EQ(planes[1].w, 3);
  EXPECT_EQ(squares[planes[1].x0][0].terrain, 12);
  // Either way the file's sections are noted.
  for (int32_t p = 0; p < MAXPLANES; p++) EXPECT_EQ(planeinfile[p], p == 0 || p == 2) << p;
  // The next file starts afresh.
  ASSERT_EQ(load("mapsize 1 1\n", 0), 1);
  for (int32_t p = 0; p < MAXPLANES; p++) EXPECT_EQ(planeinfile[p], 0) << p;
}

// A broken file never ends the program: the read stops with the file, the
// line and the problem.
TEST_F(Maploader, BadLinesAreRefusedWithFileAndLine) {
  struct badcase {
    const char *text;
    const char *problem;
  } const cases[] = {
      {"version 5\n\nfrobnicate 1\n", ":3: unknown map command: frobnicate"},
      {"terrainrow 0 1 2\n", ":1: missing mapsize command"},
      {"plane 10\n", ":1: bad command 'plane 10'"},
      {"plane\n", ":1: bad command 'plane -1'"},
      {"mapsize 0 5\n", ":1: mapsize: bad width"},
      {"mapsize 1000 5\n", ":1: mapsize: bad width"},
      {"mapsize 5 160\n", ":1: mapsize: bad height"},
      {"mapsize 5\n", ":1: mapsize: bad height"},
      {"mapsize 995 5\n", ":1: world too wide"},
      {"mapsize 1 1\nmapsize 1 1\nmapsize 1 1\nmapsize 1 1\nmapsize 1 1\nmapsize 1 1\nmapsize 1 1\nmapsize 1 "
       "1\nmapsize 1 1\nmapsize 1 1\nmapsize 1 1\n",
       ":11: out of planes"},
  };
  for (const badcase &c : cases) {
    SCOPED_TRACE(c.text);
    makeworld({{6, 5, TERR_PLAIN}});
    EXPECT_EQ(load(c.text), MAPERR_LINE);
    const std::string expected = dirs.root + "/test.vrkm" + c.problem;
    EXPECT_STREQ(maperror, expected.c_str());
  }
  // Plane 9 is a good section number.
  makeworld({{6, 5, TERR_PLAIN}});
  EXPECT_EQ(load("plane 9\n"), 1);
}

TEST_F(Maploader, AMissingFileAddsNothing) {
  const std::string path = dirs.root + "/nothere.vrkm";
  EXPECT_EQ(loadmapplane(path.c_str(), "Test", MAPREAD_WHOLEFILE), MAPERR_OPEN);
  EXPECT_EQ(planelast, 0);
  EXPECT_EQ("Could not open map: " + path, std::string(maperror));
  EXPECT_EQ(loadmap(path.c_str(), 0, 0), 0);
  EXPECT_EQ(planelast, 0);
}

// A file that cannot be opened leaves no trace of the file read before it:
// the planes that file defined are not taken for this one's.
TEST_F(Maploader, AMissingFileForgetsThePlanesOfTheLastFile) {
  ASSERT_EQ(load(sizedmap({{0, 6, 5}, {3, 6, 5}})), 1);
  ASSERT_EQ(planeinfile[3], 1);
  const std::string path = dirs.root + "/nothere.vrkm";
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "loadmap" : "loadmapplane");
    planeinfile[3] = 1;
    if (whole)
      loadmap(path.c_str(), 0, 0);
    else
      loadmapplane(path.c_str(), "Test", MAPREAD_WHOLEFILE);
    EXPECT_EQ(planeinfile[0], 0);
    EXPECT_EQ(planeinfile[3], 0);
    EXPECT_EQ(curmapplane, -1);
  }
}

TEST_F(Maploader, AWholeMapReplacesTheWorldAndSettlesItsChanceSquares) {
  squares[2][2].portal = 7;
  ASSERT_EQ(load("version 5\nplane 0\nmapsize 3 2\nterrainrow 0 35 35 35\nterrainrow 1 0 0 0\n"
                 "plane 1\nmapsize 2 2\n",
                 MAPREAD_ALLPLANES),
            1);
  const std::string path = dirs.root + "/test.vrkm";
  ASSERT_EQ(loadmap(path.c_str(), 0, 0), 1);
  ASSERT_EQ(planelast, 0);
  EXPECT_EQ(planes[0].w, 3);
  EXPECT_EQ(squares[2][2].portal, 0);
  // "?" squares became land of their own.
  for (int32_t x = 0; x < 3; x++) EXPECT_NE(squares[x][0].terrain, TERR_RANDOMBASIC);
  // Read for the editor, they stay.
  ASSERT_EQ(loadmap(path.c_str(), 1, MAPREAD_ALLPLANES), 1);
  EXPECT_EQ(planelast, 1);
  for (int32_t x = 0; x < 3; x++) EXPECT_EQ(squares[x][0].terrain, TERR_RANDOMBASIC);
}

// The fixed planes that ship in the data directory are good maps and hold
// the sites their peoples and gods need.
TEST_F(Maploader, TheShippedPlanesReadWhole) {
  struct shipped {
    const char *file;
    int32_t w, h;
    std::set<int32_t> sites;       // terrains that must be there
    std::set<int32_t> portals;     // the portal numbers it carries
  } const maps[] = {
      {"aztlan.vrkm", 52, 40,
       {287, 288, 289, 290, 291, 292, 296, 297, 298, 299, 300, 301, 302, 303, 204, 194, 254, 261, 262, 263, 144, 145,
        147, 150, 56, 107, 115, 2, 5, 7, 18, 19, 78},
       {34, 30, -31}},
      {"primal.vrkm", 60, 46,
       {284, 286, 222, 294, 295, 238, 156, 114, 24, 119, 351, 352, 353, 329, 334, 34, 293, 4, 89, 90, 91, 116, 349,
        196, 170, 171, 172, 173, 10, 11, 12, 73, 107, 5, 7, 18},
       {15, 29, 20}},
  };
  for (const shipped &m : maps) {
    SCOPED_TRACE(m.file);
    makeworld({{6, 5, TERR_PLAIN}});
    const std::string path = std::string(VRK5_TEST_DATA_DIR) + "/" + m.file;
    ASSERT_EQ(loadmapplane(path.c_str(), "Shipped", MAPREAD_WHOLEFILE), 1) << maperror;
    ASSERT_EQ(planelast, 1);
    const plane &pl = planes[1];
    EXPECT_EQ(pl.w, m.w);
    EXPECT_EQ(pl.h, m.h);
    std::set<int32_t> found, portals;
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      for (int32_t y = 0; y < pl.h; y++) {
        const square &sq = squares[x][y];
        EXPECT_TRUE(validterrain(sq.terrain));
        EXPECT_NE(sq.terrain, TERR_RANDOMBASIC);
        EXPECT_NE(sq.terrain, TERR_RANDOMRARE);
        EXPECT_GE(sq.ground, 0);
        found.insert(sq.terrain);
        if (sq.portal) portals.insert(sq.portal);
      }
    for (int32_t t : m.sites) EXPECT_TRUE(found.count(t)) << "no terrain " << t;
    EXPECT_EQ(portals, m.portals);
  }
}

// A number a command needs is never made up: a line without it, or with a
// lone '-' in its place, is refused before it changes a square, in the
// section read and in the sections a read skips alike.
TEST_F(Maploader, LinesWithoutTheirNumbersAreRefused) {
  struct badcase {
    const char *text;
    int32_t wanted;
    const char *problem;
  } const cases[] = {
      {"mapsize 3 3\nsquarespec 1 1\n", MAPREAD_WHOLEFILE, ":2: squarespec: missing flags"},
      {"mapsize 3 3\nsquarespec 1\n", MAPREAD_WHOLEFILE, ":2: squarespec: missing row"},
      {"mapsize 3 3\nsquarespec\n", MAPREAD_WHOLEFILE, ":2: squarespec: missing column"},
      {"mapsize 3 3\nportal 1 1\n", MAPREAD_WHOLEFILE, ":2: portal: missing portal number"},
      {"mapsize 3 3\nportal 1 1 x\n", MAPREAD_WHOLEFILE, ":2: portal: missing portal number"},
      {"mapsize 3 3\nportal 1 1 -\n", MAPREAD_WHOLEFILE, ":2: portal: '-' is not a number"},
      {"mapsize 3 3\nsquarename 1 1\n", MAPREAD_WHOLEFILE, ":2: squarename: missing name"},
      {"mapsize 3 3\nsquarename 1 \"Hill\"\n", MAPREAD_WHOLEFILE, ":2: squarename: missing row"},
      {"mapsize 3 3\nterrainrow\n", MAPREAD_WHOLEFILE, ":2: terrainrow: missing row number"},
      {"mapsize 3 3\ngroundrow \"1\"\n", MAPREAD_WHOLEFILE, ":2: groundrow: missing row number"},
      {"mapsize 3 3\ntemprow - 20 20 20\n", MAPREAD_WHOLEFILE, ":2: temprow: '-' is not a number"},
      {"mapsize 3 3\nterrainrow 0 2,--,2\n", MAPREAD_WHOLEFILE, ":2: terrainrow: '--' is not a number"},
      {"version\nmapsize 3 3\n", MAPREAD_WHOLEFILE, ":1: version: missing format version"},
      {"plane -\n", MAPREAD_WHOLEFILE, ":1: plane: '-' is not a number"},
      {"plane 0\nmapsize 3 3\nplane 2\nportal 1 1\n", 0, ":4: portal: missing portal number"},
      {"plane 0\nmapsize 3 3\nplane 2\nmapsize 3\n", 0, ":4: mapsize: bad height"},
      {"plane 2\nfrobnicate\nplane 0\nmapsize 3 3\n", 0, ":2: unknown map command: frobnicate"},
      // Numbers that do not fit the field they fill.
      {"mapsize 3 3\ntemprow 0 70000 -40000\n", MAPREAD_WHOLEFILE, ":2: temprow: 70000 is outside -32768..32767"},
      {"mapsize 3 3\ntemprow 0 20 -40000\n", MAPREAD_WHOLEFILE, ":2: temprow: -40000 is outside -32768..32767"},
      {"mapsize 3 3\nportal 1 1 -40000\n", MAPREAD_WHOLEFILE, ":2: portal: -40000 is outside -32768..32767"},
      {"mapsize 3 3\nsquarespec 1 1 4294967296\n", MAPREAD_WHOLEFILE,
       ":2: squarespec: 4294967296 is outside -2147483648..4294967295"},
      {"version 4294967295\n", MAPREAD_WHOLEFILE, ":1: version: 4294967295 is outside 0..2147483647"},
      {"plane 0\nmapsize 3 3\nplane 2\ntemprow 0 99999\n", 0, ":4: temprow: 99999 is outside -32768..32767"},
      // An event block that never ends would hide the rest of the file.
      {"mapsize 3 3\nsquareevent 1 1\nportal 1 1 5\n", MAPREAD_WHOLEFILE, ":3: Missing endevent"},
  };
  for (const badcase &c : cases) {
    SCOPED_TRACE(c.text);
    makeworld({{6, 5, TERR_PLAIN}});
    EXPECT_EQ(load(c.text, c.wanted), MAPERR_LINE);
    const std::string expected = dirs.root + "/test.vrkm" + c.problem;
    EXPECT_STREQ(maperror, expected.c_str());
    for (int32_t x = 6; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        EXPECT_EQ(squares[x][y].spec, 0u);
        EXPECT_EQ(squares[x][y].portal, 0);
      }
  }
}

// The numbers that are there are read as written, -1 and empty names too.
TEST_F(Maploader, NumbersThatAreThereAreReadEvenWhenTheyLookLikeNone) {
  ASSERT_EQ(load("mapsize 3 2\nportal 0 0 -1\nsquarespec 1 0 0\nsquarename 2 1 \"\"\nsquarename 1 1 \"Hill\"\n"
                 "temprow 1 -1 -1\n"),
            1)
      << maperror;
  const int32_t x0 = planes[1].x0;
  EXPECT_EQ(squares[x0][0].portal, -1);
  EXPECT_EQ(squares[x0 + 1][0].spec, 0u);
  EXPECT_STREQ(squares[x0 + 2][1].name, "");
  EXPECT_STREQ(squares[x0 + 1][1].name, "Hill");
  EXPECT_EQ(squares[x0][1].temp, -1);
}

// The hostile maps of a new game are refused with the file and the line
// before world creation starts, so the set-up stops instead of the program.
TEST_F(Maploader, HostileGameMapsAreRefusedWithFileAndLine) {
  struct hostile {
    const char *file;
    const char *problem;
  } const cases[] = {
      {"main-plane-123-wide.vrkm", ":3: mapsize: a main world 123 wide leaves no room for the further planes (122 at most)"},
      {"main-plane-16x12.vrkm", ":3: mapsize: a main world of 16 x 12 is too small to build Inferno on (18 x 15 at least)"},
      {"no-main-world.vrkm", ":5: Missing endevent"},
  };
  for (const hostile &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = fixture(c.file), expected = path + c.problem;
    makeworld({});
    usetestdata();
    EXPECT_EQ(loadgamemap(path.c_str()), MAPERR_LINE);
    EXPECT_EQ(std::string(maperror), expected);
    EXPECT_EQ(setupwithmap(path, 1), -1);
    EXPECT_EQ(std::string(maperror), expected);
  }
}

// The program itself, started on a hostile map for a new game, says why and
// ends normally.
TEST_F(Maploader, TheProgramEndsNormallyOnAHostileMap) {
  for (const char *file : {"main-plane-123-wide.vrkm", "main-plane-16x12.vrkm", "no-main-world.vrkm"}) {
    SCOPED_TRACE(file);
    programenv env;
    const std::string path = fixture(file);
    const programrun r = runvrk5(env, {"-t", "--autorun", "--loadmap=" + path});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find(path + ":"), std::string::npos) << r.err;
  }
}

// A main world must leave room for the planes the builders add beside it
// (Sky, Agartha, Inferno with its border, Hades and the map view's copy at
// its size; the Celestial Plane, Aztlan, the Primal Plane, the Elemental
// Planes and the Void at their own) and be large enough to build Inferno on;
// the further planes a map brings count at their own sizes instead.
TEST_F(Maploader, GameMapSizesAreThoseTheBuildersCanPlace) {
  struct sizecase {
    std::vector<sizedsection> sections;
    const char *problem;  // nullptr: accepted
  } const cases[] = {
      {{{0, 18, 15}}, nullptr},
      {{{0, 17, 15}}, ":3: mapsize: a main world of 17 x 15 is too small to build Inferno on (18 x 15 at least)"},
      {{{0, 18, 14}}, ":3: mapsize: a main world of 18 x 14 is too small to build Inferno on (18 x 15 at least)"},
      {{{0, 122, 156}}, nullptr},
      {{{0, 123, 40}}, ":3: mapsize: a main world 123 wide leaves no room for the further planes (122 at most)"},
      {{{0, 122, 157}}, ":3: mapsize: a main world 157 high leaves no room for the border of Inferno (156 at most)"},
      // With its own Inferno a map needs no room for the builder's.
      {{{0, 16, 12}, {4, 20, 20}}, nullptr},
      {{{0, 30, 159}, {4, 20, 20}}, nullptr},
      {{{0, 100, 40}, {8, 200, 40}}, nullptr},
      {{{0, 101, 40}, {8, 200, 40}},
       ":3: mapsize: a main world 101 wide leaves no room for the further planes (100 at most)"},
      {{{0, 30, 24}, {1, 300, 40}, {2, 300, 40}, {3, 300, 40}},
       ":5: mapsize: plane 1 leaves no room for the other planes"},
  };
  for (const sizecase &c : cases) {
    const sizedsection &m = c.sections.front();
    SCOPED_TRACE(std::to_string(m.w) + " x " + std::to_string(m.h) + ", sections " + std::to_string(c.sections.size()));
    const std::string path = dirs.root + "/game.vrkm";
    writetestfile(path, sizedmap(c.sections));
    makeworld({});
    usetestdata();
    if (!c.problem) {
      EXPECT_EQ(loadgamemap(path.c_str()), 1) << maperror;
      EXPECT_EQ(planelast, 0);
      EXPECT_EQ(planes[0].w, m.w);
      EXPECT_EQ(planes[0].h, m.h);
      continue;
    }
    EXPECT_EQ(loadgamemap(path.c_str()), MAPERR_LINE);
    EXPECT_EQ(std::string(maperror), path + c.problem);
  }
}

// World creation reads every further section of a game's map alone, long
// after the map was chosen: each must make exactly one plane then.
TEST_F(Maploader, EveryPlaneOfAGameMapMustComeOutAsOnePlane) {
  const std::string main = "version 5\nplane 0\nmapsize 30 24\n";
  struct sectioncase {
    std::string text;
    const char *problem;  // nullptr: accepted
  } const cases[] = {
      {"version 5\nplane 1\nmapsize 20 20\n", ":3: plane 0 has no mapsize command"},
      {"version 5\nplane 0\n", ":2: plane 0 has no mapsize command"},
      {main + "mapsize 30 24\n", ":4: plane 0 has a second mapsize command"},
      {main + "plane 3\n", ":4: plane 3 has no mapsize command"},
      {main + "plane 3\nmapsize 30 24\nmapsize 30 24\n", ":6: plane 3 has a second mapsize command"},
      {main + "plane 5\nterrainrow 0 1\nmapsize 30 24\n", ":5: missing mapsize command"},
      {main + "plane 2\nportal 1 1\n", ":5: portal: missing portal number"},
      // World creation never reads a section for the Void.
      {main + "plane 9\n", nullptr},
      {main + "plane 3\nmapsize 30 24\nplane 0\nterrainrow 0 2\n", nullptr},
  };
  for (const sectioncase &c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = dirs.root + "/game.vrkm";
    writetestfile(path, c.text);
    makeworld({});
    usetestdata();
    if (!c.problem) {
      EXPECT_EQ(loadgamemap(path.c_str()), 1) << maperror;
      continue;
    }
    EXPECT_EQ(loadgamemap(path.c_str()), MAPERR_LINE);
    EXPECT_EQ(std::string(maperror), path + c.problem);
  }
}

// The sizes at the limits make their whole world.
TEST_F(Maploader, GameMapsAtTheLimitsMakeTheirWorld) {
  struct limitcase {
    int32_t w, h;
  } const cases[] = {{MAPGAME_MINW, MAPGAME_MINH}, {122, 156}, {MAPGAME_MINW, 156}, {122, MAPGAME_MINH}};
  for (const limitcase &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::string path = dirs.root + "/limit.vrkm";
    writetestfile(path, mapfile({{0, c.w, c.h, TERR_PLAIN}}));
    ASSERT_EQ(setupwithmap(path, 3), 1) << maperror;
    EXPECT_EQ(planelast, MAXPLANES - 1);
    EXPECT_EQ(planes[PLANE_VELTMARK].w, c.w);
    EXPECT_EQ(planes[PLANE_INFERNO].h, c.h + 4);
  }
}

// Just past the limits the builders cannot make the world: the limits are
// not stricter than they have to be.
TEST(MaploaderDeath, SizesPastTheLimitsEndWorldCreation) {
  struct deathcase {
    int32_t w, h;
    const char *fatal;
  } const cases[] = {{123, 40, "world too wide"}, {122, 157, "world too high"}, {MAPGAME_MINW, 14, "mmr: bad plane"}};
  testdirs dirs;
  for (const deathcase &c : cases) {
    SCOPED_TRACE(c.fatal);
    const std::string path = dirs.root + "/past.vrkm";
    writetestfile(path, mapfile({{0, c.w, c.h, TERR_PLAIN}}));
    EXPECT_DEATH(
        {
          makeworld({});
          usetestdata();
          countitems();
          seedworld(3);
          loadmap(path.c_str(), 0, PLANE_VELTMARK);
          snprintf(mapfilepath, sizeof mapfilepath, "%s", path.c_str());
          createextraplanes(0, 0);
        },
        c.fatal);
  }
}
