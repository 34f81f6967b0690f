#include "classes/newgame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "battle/battlestate.h"
#include "classes/classdata.h"
#include "classes/initplayer.h"
#include "classes/participants.h"
#include "content/mods.h"
#include "startworld.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "content/maploader.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/crossings.h"
#include "worldgen/fullworld.h"
#include "worldgen/landmarks.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planeterrains.h"
#include "worldgen/raresquares.h"
#include "worldgen/specialsites.h"
#include "worldgen/worldlog.h"

namespace {

// The set-up of the automatic mode, or of one map file named on the command
// line: the world it leaves or why it stops.
struct setupcase {
  const char *what;
  const char *mapname;  // nullptr: a random world; else a file of the test folder
  const char *maptext;  // the file's text, nullptr: no file
  int32_t result;
  int32_t mainw;        // plane 0's width when a world is made
};

}  // namespace

TEST(Newgame, TheSetUpMakesTheWholeWorldOrSaysWhy) {
  const setupcase cases[] = {
      {"random world of the automatic mode", nullptr, nullptr, 1, 0},
      {"chosen map", "chosen.vrkm", nullptr, 1, 30},
      {"missing map", "none.vrkm", nullptr, 0, 0},
      {"broken map", "broken.vrkm", "version 5\nmapsize 5\n", -1, 0},
  };
  testdirs dirs;
  writetestfile(dirs.root + "/chosen.vrkm", mapfile({{0, 30, 24, TERR_PLAIN}}));
  usetestdata();
  countitems();  // the statue of Dvalin draws its treasure from the item table
  resetmods();   // the participants draw from the whole class table
  for (const setupcase &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({});
    seedworld(17);
    autorun = 1;
    cmdsociety = -1;
    randommapw = randommaph = -1;
    loadmapname[0] = '\0';
    const std::string path = c.mapname ? dirs.root + "/" + c.mapname : "";
    if (c.maptext) writetestfile(path, c.maptext);
    snprintf(loadmapname, PATH_SIZE, "%s", path.c_str());
    EXPECT_EQ(chooseyourgame(), c.result);
    autorun = 0;
    loadmapname[0] = '\0';
    if (c.result < 0) {
      EXPECT_EQ(path + ":2: mapsize: bad height", std::string(maperror));
    }
    if (c.result != 1) continue;
    ASSERT_EQ(planelast, MAXPLANES - 1);
    EXPECT_GE(mapsetup.society, 1);
    if (c.mapname) {
      EXPECT_EQ(planes[PLANE_VELTMARK].w, c.mainw);
      EXPECT_EQ(std::string(mapfilepath), path);
    } else {
      // Huge or Enormous, one square more or less, inside the two rings.
      const int32_t w = planes[PLANE_VELTMARK].w - RANDOMMAP_BORDER;
      EXPECT_TRUE((w >= 69 && w <= 71) || (w >= 79 && w <= 81)) << w;
      EXPECT_EQ(mapfilepath[0], '\0');
    }
  }
  mapfilepath[0] = '\0';
}

namespace {

// The world parameters of one society preset.
struct presetcase {
  int16_t society;
  uint16_t village, tower, castle, deathsite, battlefield, swamp, deadforest, mine, city;
  int16_t ruin;
  uint16_t ruintemple, site, ancient, lib, marvel, ford;
  const char *slot30;  // nullptr: the name it had stays
};

// Societies preset the chances of their worlds, put back afterwards.
class newgameworld : public ::testing::Test {
 protected:
  void SetUp() override {
    usetestdata();
    countitems();  // the statue of Dvalin draws its treasure from the item table
  }
  void TearDown() override {
    mapsetup.society = SOC_RANDOM;
    setworldparams(SOC_RANDOM);
    snprintf(playertab[PL_EMPIRE].name, PLAYERNAME_SIZE, "%s", "Empire");
    showmsghook = nullptr;
    makeworld({});
  }
};

// The squares of Veltmark.
int32_t mainarea() { return planes[PLANE_VELTMARK].w * planes[PLANE_VELTMARK].h; }

// The terrain requirement of a class, set for the life of the guard.
struct classreq {
  int32_t *value = nullptr;
  int32_t old = 0;
  classreq(int32_t cl, int32_t req) {
    for (auto &pair : classtab[cl].fx)
      if (pair[0] == CLASSFX_REQTERR) value = &pair[1];
    if (!value) return;
    old = *value;
    *value = req;
  }
  ~classreq() {
    if (value) *value = old;
  }
  classreq(const classreq &) = delete;
  classreq &operator=(const classreq &) = delete;
};

}  // namespace

TEST_F(newgameworld, EachSocietySetsItsWorldParameters) {
  const presetcase cases[] = {
      {0, 100, 10, 1, 7, 250, 50, 20, 140, 200, 2, 400, 300, 25, 750, 200, 25, nullptr},
      {1, 75, 5, 1, 7, 250, 100, 40, 140, 50, 8, 400, 600, 50, 187, 400, 50, "Kingdom"},
      {2, 150, 10, 1, 7, 250, 50, 20, 140, 40, 4, 400, 300, 25, 375, 200, 25, "Kingdom"},
      {3, 100, 25, 1, 10, 250, 25, 20, 140, 300, 2, 400, 300, 12, 750, 200, 12, "Empire"},
      {4, 75, 5, 1, 21, 800, 50, 60, 105, 200, 6, 800, 600, 37, 750, 200, 25, "Empire"},
      {5, 100, 10, 5, 7, 250, 50, 20, 210, 200, 2, 400, 300, 25, 937, 200, 25, "Kingdom"},
      {6, 100, 10, 1, 7, 250, 50, 20, 140, 400, 2, 400, 300, 12, 1125, 200, 12, "Empire"},
      {7, 100, 10, 1, 7, 250, 50, 20, 140, 400, 2, 400, 300, 12, 1125, 200, 12, "Empire"},
      {8, 100, 10, 1, 14, 250, 37, 20, 140, 300, 2, 400, 300, 12, 1125, 200, 25, "Empire"},
      {9, 75, 5, 1, 21, 800, 50, 60, 105, 200, 6, 800, 600, 37, 750, 200, 25, "Empire"},
      {10, 75, 5, 1, 21, 800, 50, 60, 105, 100, 6, 800, 600, 37, 750, 200, 25, "Empire"},
      {11, 75, 5, 1, 7, 250, 100, 40, 140, 50, 8, 400, 600, 50, 187, 400, 50, "Kingdom"},
  };
  for (const presetcase &c : cases) {
    SCOPED_TRACE(testing::Message() << "society " << c.society);
    makeworld({});
    mapsetup.society = c.society;
    // The name it had is the other one, so that a name left alone shows.
    const char *before = c.slot30 && strcmp(c.slot30, "Kingdom") == 0 ? "Empire" : "Kingdom";
    snprintf(playertab[PL_EMPIRE].name, PLAYERNAME_SIZE, "%s", before);
    seedworld(c.society + 1);
    int32_t made = -1;
    const std::string log =
        capturedlog([&made] { made = newgame(RANDOMMAP_MINSIZE, RANDOMMAP_MINSIZE, NEWGAME_MAINONLY); });
    ASSERT_EQ(made, 0);
    const auto said = loglines(log, "society %d, villagechance %d", 2);
    ASSERT_EQ(said.size(), 1u) << log;
    EXPECT_EQ(said[0][0], c.society);
    EXPECT_EQ(said[0][1], c.village);
    EXPECT_EQ(villagechance, c.village);
    EXPECT_EQ(towerchance, c.tower);
    EXPECT_EQ(castlechance, c.castle);
    EXPECT_EQ(deathsitechance, c.deathsite);
    EXPECT_EQ(battlefieldchance, c.battlefield);
    EXPECT_EQ(swampchance, c.swamp);
    EXPECT_EQ(deadforestchance, c.deadforest);
    EXPECT_EQ(minechance, c.mine);
    EXPECT_EQ(citychance, c.city);
    EXPECT_EQ(ruinchance, c.ruin);
    EXPECT_EQ(ruintemplechance, c.ruintemple);
    EXPECT_EQ(hillsonmountains, 1);
    EXPECT_EQ(sitechance, c.site);
    EXPECT_EQ(ancientforests, c.ancient);
    EXPECT_EQ(libchance, c.lib);
    EXPECT_EQ(marvelchance, c.marvel);
    EXPECT_EQ(fordchance, c.ford);
    EXPECT_STREQ(playertab[PL_EMPIRE].name, c.slot30 ? c.slot30 : before);
    EXPECT_EQ(loglines(log, "  newgame done", 0).size(), 1u);
  }
}

TEST_F(newgameworld, ASocietyOutsideThePresetsIsFatal) {
  for (const int16_t society : {int16_t{-1}, int16_t{SOCIETIES}, int16_t{-32768}}) {
    SCOPED_TRACE(society);
    makeworld({});
    mapsetup.society = society;
    EXPECT_DEATH(newgame(40, 28, NEWGAME_MAINONLY), "ss: bad socnr");
  }
}

// The generator holds 992 x 152 squares inside the two rings; a larger world
// is refused with a warning, and the world there was stays.
TEST_F(newgameworld, SizesTheGeneratorCannotHoldAreRefused) {
  struct sizecase {
    int32_t w, h;
    int32_t result;
  };
  const sizecase cases[] = {{993, 152, -1}, {992, 153, -1}};
  for (const sizecase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    makeworld({{12, 10, TERR_FOREST}});
    mapsetup.society = SOC_EMPIRE;
    seedworld(8);
    int32_t made = 1;
    const std::string log = capturedlog([&made, &c] { made = newgame(c.w, c.h, NEWGAME_MAINONLY); });
    EXPECT_EQ(made, c.result);
    if (c.result < 0) {
      EXPECT_NE(log.find("does not fit the map"), std::string::npos) << log;
      EXPECT_TRUE(loglines(log, "newgame %dx%d (%d)", 3).empty());
      EXPECT_EQ(planelast, 0);
      EXPECT_EQ(worldw, 12);
      EXPECT_EQ(worldh, 10);
      EXPECT_EQ(countonplane(PLANE_VELTMARK, TERR_FOREST), 120);
    }
  }
  // The largest world takes long to make; that it is accepted shows when the
  // making of its land begins at that size.
  makeworld({});
  mapsetup.society = SOC_EMPIRE;
  EXPECT_EXIT(
      {
        showmsghook = [](int, const char *text) {
          if (strcmp(text, "New World") == 0) _exit(worldw == 992 && worldh == 152 ? 0 : 2);
        };
        newgame(992, 152, NEWGAME_MAINONLY);
        _exit(1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(newgameworld, NeededSquaresFallWithTheAttempts) {
  struct neededcase {
    int32_t area;
    int32_t needed[NEWGAME_ATTEMPTS];
  };
  const neededcase cases[] = {
      {2852, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {2853, {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {4960, {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {4961, {3, 3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const neededcase &c : cases) {
    SCOPED_TRACE(c.area);
    for (int32_t a = 1; a <= NEWGAME_ATTEMPTS; a++) EXPECT_EQ(neededsquares(a, c.area), c.needed[a - 1]) << a;
  }
}

namespace {

struct reqcase {
  const char *what;
  int32_t w, h;
  int16_t ctrl;
  int32_t req;        // the class's terrain requirement
  int32_t attempts;   // worlds made
  bool checked;       // the slot's squares are counted
};

}  // namespace

// A participant whose class needs a terrain no world has makes the world
// twenty times over, needing fewer squares as attempts fail, and the
// twentieth is kept; a slot that does not play, or a need every world meets,
// takes the first world.
TEST_F(newgameworld, WorldsAreMadeAgainUntilEveryClassFindsItsTerrain) {
  const reqcase cases[] = {
      {"computer player, missing terrain, large world", 80, 60, CTRL_AI, TERR_INFERNALPIT, NEWGAME_ATTEMPTS, true},
      {"human player, missing terrain, medium world", 60, 44, CTRL_HUMAN, TERR_INFERNALPIT, NEWGAME_ATTEMPTS, true},
      {"empty slot", 40, 28, CTRL_NONE, TREQ_ANYWHERE, 1, true},
      {"own network seat", 40, 28, CTRL_NETSELF, TREQ_ANYWHERE, 1, true},
      {"special slot", 40, 28, CTRL_SPECIAL, TERR_INFERNALPIT, 1, false},
      {"dormant slot", 40, 28, CTRL_DORMANT, TERR_INFERNALPIT, 1, false},
      {"terrain everywhere", 40, 28, CTRL_AI, TREQ_ANYWHERE, 1, true},
      {"computer player, missing terrain, small world", 20, 20, CTRL_AI, TERR_INFERNALPIT, NEWGAME_ATTEMPTS, true},
  };
  countclasses();
  const int32_t druid = classbyname("Druid");
  ASSERT_GT(druid, 0);
  for (const reqcase &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({});
    for (int32_t s = 0; s < MAXPLAYERS; s++) controller[s] = CTRL_SPECIAL;
    controller[3] = c.ctrl;
    playerclass[3] = static_cast<int16_t>(druid);
    const classreq req(druid, c.req);
    ASSERT_NE(req.value, nullptr);
    mapsetup.society = SOC_AGRICULTURAL;
    seedworld(21);
    int32_t made = -1;
    const std::string log = capturedlog([&made, &c] { made = newgame(c.w, c.h, NEWGAME_MAINONLY); });
    ASSERT_EQ(made, 0);
    const auto attempts = loglines(log, "newgame %dx%d (%d)", 3);
    ASSERT_EQ(static_cast<int32_t>(attempts.size()), c.attempts) << log;
    for (int32_t a = 0; a < c.attempts; a++) EXPECT_EQ(attempts[a][2], a + 1);
    const auto checks = loglines(log, "check map: player %d, %d (%d/%d found), mapsize %d*%d", 6);
    const auto remade = loglines(log, "check map: World was not ok, remaking it %d. (missing %d) (genesis %d)", 3);
    EXPECT_EQ(loglines(log, "  newgame done", 0).size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(loglines(log, "  player %d, controller %d", 2).size()), MAXPLAYERS * c.attempts);
    if (!c.checked) {
      EXPECT_TRUE(checks.empty()) << log;
      continue;
    }
    ASSERT_EQ(static_cast<int32_t>(checks.size()), c.attempts);
    for (int32_t a = 0; a < c.attempts; a++) {
      SCOPED_TRACE(a + 1);
      const auto &line = checks[a];
      EXPECT_EQ(line[0], 3);
      EXPECT_EQ(line[1], c.req);
      EXPECT_EQ(line[3], neededsquares(a + 1, (c.w + RANDOMMAP_BORDER) * (c.h + RANDOMMAP_BORDER)));
      EXPECT_EQ(line[4], c.w + RANDOMMAP_BORDER);
      EXPECT_EQ(line[5], c.h + RANDOMMAP_BORDER);
      if (c.req == TREQ_ANYWHERE) {
        EXPECT_EQ(line[2], line[4] * line[5]);
      } else {
        EXPECT_EQ(line[2], 0);
      }
    }
    if (c.attempts == 1) {
      EXPECT_TRUE(remade.empty());
      continue;
    }
    ASSERT_EQ(static_cast<int32_t>(remade.size()), NEWGAME_ATTEMPTS);
    for (int32_t a = 0; a < NEWGAME_ATTEMPTS; a++) {
      EXPECT_EQ(remade[a][0], a + 1);
      EXPECT_EQ(remade[a][1], c.req);
      EXPECT_EQ(remade[a][2], a + 1);
    }
    // The needs that the sizes give: 3, 2 and 1 on a large world, 2 and 1 on
    // a medium one, 1 on a small one.
    std::vector<int32_t> needs;
    for (const auto &line : checks)
      if (needs.empty() || needs.back() != line[3]) needs.push_back(line[3]);
    const int32_t area = (c.w + RANDOMMAP_BORDER) * (c.h + RANDOMMAP_BORDER);
    if (area > MAPCHECK_LARGEAREA) {
      EXPECT_EQ(needs, (std::vector<int32_t>{3, 2, 1}));
    } else if (area >= MAPCHECK_SMALLAREA) {
      EXPECT_EQ(needs, (std::vector<int32_t>{2, 1}));
    } else {
      EXPECT_EQ(needs, (std::vector<int32_t>{1}));
    }
  }
}

namespace {

struct seededcase {
  int32_t w, h;
  uint32_t seed;
  int16_t society;
};

// Squares of the terrain on the plane.
std::vector<std::pair<int32_t, int32_t>> onplane(int32_t p, int32_t t) {
  std::vector<std::pair<int32_t, int32_t>> at;
  const plane &pl = planes[p];
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
      if (squares[x][y].terrain == t) at.push_back({x, y});
  return at;
}

int32_t isqrt(int32_t v) {
  int32_t r = static_cast<int32_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) r--;
  while ((r + 1) * (r + 1) <= v) r++;
  return r;
}

}  // namespace

// Whole worlds of several sizes and societies: the logged counts of the
// wonders stay within what the area allows, the landmarks of the society
// stand on land, and the ruins fill the circle around the capital.
TEST_F(newgameworld, SeededWorldsKeepTheirCountsLandmarksAndRuins) {
  const seededcase cases[] = {
      {40, 28, 41, SOC_FALLENEMPIRE}, {50, 36, 42, SOC_DAWNEMPIRE}, {60, 44, 43, SOC_EMPIRE},
      {70, 52, 44, SOC_BARBARIAN},    {80, 60, 45, SOC_MONARCHY},   {60, 44, 46, SOC_FALLENUNDEAD},
  };
  for (const seededcase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " society " << c.society);
    makeworld({});
    mapsetup.society = c.society;
    northpart = southpart = -1;
    seedworld(c.seed);
    int32_t made = -1;
    const std::string log = capturedlog([&made, &c] { made = newgame(c.w, c.h, 0); });
    ASSERT_EQ(made, 0);
    ASSERT_EQ(planelast, MAXPLANES - 1);
    const int32_t area = mainarea();
    EXPECT_EQ(area, (c.w + RANDOMMAP_BORDER) * (c.h + RANDOMMAP_BORDER));
    // Libraries, rainbows and beanstalks: the drawn count within the area's
    // bounds, and no more placed than drawn, each on dry land of Veltmark.
    struct countcase {
      const char *many, *one;
      int32_t per, least, most;
    };
    const countcase counts[] = {
        {"libraries %d", "library %d %d", LIBRARIES_AREA, 1, LIBRARIES_MAX},
        {"rainbows %d", "rainbow %d %d", MARVELS_AREA, 0, MARVELS_MAX},
        {"beanstalks %d", "beanstalk %d %d", MARVELS_AREA, 0, MARVELS_MAX},
    };
    for (const countcase &k : counts) {
      SCOPED_TRACE(k.many);
      const auto n = loglines(log, k.many, 1);
      ASSERT_EQ(n.size(), 1u) << log;
      EXPECT_GE(n[0][0], std::clamp(area / k.per, k.least, k.most));
      EXPECT_LE(n[0][0], std::clamp((area + k.per - 1) / k.per, k.least, k.most));
      const auto placed = loglines(log, k.one, 2);
      EXPECT_LE(placed.size(), static_cast<size_t>(n[0][0]));
      for (const auto &at : placed) EXPECT_EQ(getplane(at[0], at[1]), PLANE_VELTMARK);
    }
    // The society's own landmark on Veltmark's land.
    const int16_t mark = c.society == SOC_MONARCHY     ? TERR_KINGSCASTLE
                         : c.society == SOC_DAWNEMPIRE ? TERR_CAPITAL
                         : c.society == SOC_EMPIRE     ? CAPITAL_DISTRICTS.terr[0]
                         : c.society == SOC_BARBARIAN  ? CAPITAL_PLUNDERED.terr[0]
                                                       : CAPITAL_HAUNTED.terr[0];
    const auto marks = onplane(PLANE_VELTMARK, mark);
    ASSERT_EQ(marks.size(), 1u);
    const auto [mx, my] = marks[0];
    EXPECT_EQ(iswatersq(mx, my), 0);
    if (mark != TERR_KINGSCASTLE && mark != TERR_CAPITAL) {
      const capitalblock &b = mark == CAPITAL_DISTRICTS.terr[0]   ? CAPITAL_DISTRICTS
                              : mark == CAPITAL_PLUNDERED.terr[0] ? CAPITAL_PLUNDERED
                                                                  : CAPITAL_HAUNTED;
      EXPECT_EQ(squares[mx + 1][my].terrain, b.terr[1]);
      EXPECT_EQ(squares[mx][my + 1].terrain, b.terr[2]);
      EXPECT_EQ(squares[mx + 1][my + 1].terrain, b.terr[3]);
    }
    // Ruins: none of the squares within half the logged radius of the
    // capital still has a form to fall to.
    const int32_t ruinpct = getsocietyfx(c.society, SOCFX_RUINS);
    const auto ruins = loglines(log, "createruins  rad %d  cap %d,%d", 3);
    ASSERT_EQ(ruins.size(), ruinpct > 0 ? 1u : 0u);
    if (ruinpct > 0) {
      const int32_t rad = ruins[0][0], cx = ruins[0][1], cy = ruins[0][2];
      EXPECT_EQ(rad, ruinpct * planes[PLANE_VELTMARK].w / 100);
      EXPECT_EQ(cx, mx);
      EXPECT_EQ(cy, my);
      int32_t within = 0;
      for (int32_t x = 0; x < planes[PLANE_VELTMARK].w; x++)
        for (int32_t y = 0; y < planes[PLANE_VELTMARK].h; y++) {
          if (isqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) > rad / 2) continue;
          within++;
          const int32_t t = squares[x][y].terrain;
          EXPECT_FALSE(t > 0 && !terrainhas(t, TSPEC_NOSTART) && ruinterrain(t) >= 0) << x << "," << y << " " << t;
        }
      EXPECT_GT(within, 1);
    }
    // Crossings: none where the plane builds none of the kind.
    for (int32_t p = 0; p <= planelast; p++) {
      SCOPED_TRACE(testing::Message() << "plane " << p);
      const size_t towers =
          onplane(p, CROSS_NORTHSOUTH.towerbridge).size() + onplane(p, CROSS_WESTEAST.towerbridge).size();
      if (p == PLANE_CELESTIAL || p == PLANE_PRIMAL || p == PLANE_AZTLAN) {
        EXPECT_EQ(towers, 0u);
      }
    }
    EXPECT_EQ(loglines(log, "  newgame done", 0).size(), 1u);
  }
}

namespace {

// The lines of the set-up's log that tell who plays and where.
std::string setuplines(const std::string &log) {
  std::string kept;
  for (const char *key : {"autorun class selection", "initplayer p", "wlo: p ", "  initplayers done", "newgamestats:",
                          "*** failed to create good world"}) {
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
      const size_t end = log.find('\n', at);
      kept += log.substr(at, end == std::string::npos ? std::string::npos : end - at) + "\n";
    }
  }
  return kept;
}

// A checksum over the squares, the units and the player records.
uint64_t playersum() {
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const void *p, size_t n) {
    for (size_t i = 0; i < n; i++) h = (h ^ static_cast<const uint8_t *>(p)[i]) * 1099511628211ull;
  };
  for (int32_t x = 0; x < MAPW; x++)
    for (int32_t y = 0; y < MAPH; y++) {
      const square &sq = squares[x][y];
      mix(&sq.terrain, sizeof sq.terrain);
      mix(&sq.owner, sizeof sq.owner);
    }
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &r = unittab[u];
    for (int32_t v : {int32_t{r.mnr}, int32_t{r.owner}, r.x, r.y, int32_t{r.hp}}) mix(&v, sizeof v);
  }
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    const player &r = playertab[p];
    mix(r.name, strlen(r.name));
    for (int32_t v : {int32_t{controller[p]}, int32_t{playerclass[p]}, int32_t{r.team}, int32_t{r.ailevel},
                      int32_t{homex[p]}, int32_t{homey[p]}, r.maincom, r.res[0]})
      mix(&v, sizeof v);
  }
  return h;
}

}  // namespace

// The automatic mode seats twelve computer players with drawn classes,
// starts each on every world it tries and logs the game's statistics; one
// seed gives the same set-up every time.
TEST(Newgame, TheAutomaticSetUpSeatsTwelvePlayersTheSameWayForOneSeed) {
  usetestdata();
  countitems();  // the statue of Dvalin draws its treasure from the item table
  resetmods();   // the participants draw from the whole class table
  std::string lines[2];
  uint64_t sums[2] = {0, 0};
  for (int32_t run = 0; run < 2; run++) {
    SCOPED_TRACE(run);
    makeworld({});
    seedworld(32);
    autorun = 1;
    cmdsociety = -1;
    randommapw = randommaph = -1;
    loadmapname[0] = '\0';
    // The second run asks for battle reports, which change nothing of the
    // world set up.
    battlereports = static_cast<uint8_t>(run);
    ubr = 0;
    debuglevel = 1;
    testing::internal::CaptureStdout();
    const int32_t made = chooseyourgame();
    const std::string log = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    autorun = 0;
    battlereports = 0;
    ASSERT_EQ(made, 1);
    EXPECT_EQ(ubr, run);
    lines[run] = setuplines(log);
    sums[run] = playersum();
    int32_t computers = 0;
    for (int32_t p = 0; p < MAXPLAYERS; p++) computers += controller[p] == CTRL_AI;
    EXPECT_EQ(computers, 12);
    EXPECT_NE(log.find("chooseyourgame 0\n"), std::string::npos);
    EXPECT_NE(lines[run].find("newgamestats: 0\t12\t5\t"), std::string::npos) << lines[run];
    EXPECT_NE(lines[run].find("  initplayers done\n"), std::string::npos) << lines[run];
    for (int32_t p = 0; p < 12; p++) {
      SCOPED_TRACE(p);
      EXPECT_NE(lines[run].find("initplayer p" + std::to_string(p) + " class" + std::to_string(playerclass[p]) +
                                " level16 "),
                std::string::npos);
      EXPECT_NE(lines[run].find("wlo: p " + std::to_string(p) + " has cit at "), std::string::npos);
      EXPECT_GE(homex[p], 0);
      EXPECT_FALSE(playertab[p].name[0] == '\0');
    }
  }
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_EQ(sums[1], sums[0]);
}

namespace {

constexpr int16_t CASTLE = 30;  // a citadel for everybody
constexpr int32_t FIRECLASS = 1;
constexpr int32_t PLAINCLASS = 2;

class Startchecks : public startworld {
 protected:
  void SetUp() override {
    startworld::SetUp();
    fixtureclass(FIRECLASS, "Fire", {{CLASSFX_STARTPLANE, STARTPLANE_CHECKED}});
    fixtureclass(PLAINCLASS, "Plain", {});
  }
  // A fresh world of two 20 x 20 planes with slot 0 a computer player of
  // the class, its main commander started and its home at (HOMEX, HOMEY) on
  // the second plane, of the terrain given.
  static constexpr int32_t HOMEX = 25, HOMEY = 10;
  void startslot0(int32_t cl, int16_t home) {
    SetUp();
    startplanes({{20, 20, PLAIN}, {20, 20, PLAIN}});
    controller[0] = CTRL_AI;
    playerclass[0] = static_cast<int16_t>(cl);
    playertab[0].maincom = 0;
    setcomunit(0, 0);
    homex[0] = HOMEX;
    homey[0] = HOMEY;
    paint(HOMEX, HOMEY, 1, 1, home);
  }
};

}  // namespace

// The home of slot 0 lies at (25, 10) on the second plane (columns 20..39);
// Veltmark's square (5, 5) carries the portal the case links, if any.
TEST_F(Startchecks, AStartHoldsWithACitadelAndForAFireClassAPortalNearby) {
  struct checkcase {
    const char *what;
    int32_t cl;
    int16_t home;
    int32_t magmadx;   // Magma this far east of the home, 0 none
    bool flooded;
    int32_t portaldx;  // the linked portal this far east of the home, 0 none
    int32_t holds;
    const char *logged;
  };
  const checkcase cases[] = {
      {"a citadel", PLAINCLASS, CASTLE, 0, false, 0, 1, ""},
      {"no citadel", PLAINCLASS, PLAIN, 0, false, 0, 0, "wlo: no starting citadel!!"},
      {"a fire class with a portal close by", FIRECLASS, CASTLE, 0, false, 3, 1, ""},
      {"Magma beside the home", FIRECLASS, CASTLE, 1, false, 3, 0, "wlo: too close to magma!!"},
      {"Magma two squares away", FIRECLASS, CASTLE, 2, false, 3, 1, ""},
      {"a flooded home", FIRECLASS, CASTLE, 0, true, 3, 0, "wlo: start is flooded!!"},
      {"a portal too far", FIRECLASS, CASTLE, 0, false, 14, 0, "wlo: portal too far away ("},
      {"no linked portal", FIRECLASS, CASTLE, 0, false, 0, 0, "wlo: portal too far away (-1)!!"},
      {"a flooded home of a class without the plane", PLAINCLASS, CASTLE, 0, true, 0, 1, ""},
  };
  for (const checkcase &c : cases) {
    SCOPED_TRACE(c.what);
    startslot0(c.cl, c.home);
    const int32_t hx = HOMEX, hy = HOMEY;
    if (c.magmadx) paint(hx + c.magmadx, hy, 1, 1, TERR_MAGMA);
    if (c.flooded) squares[hx][hy].spec |= SQ_FLOODED;
    if (c.portaldx) {
      squares[hx + c.portaldx][hy].portal = 7;
      squares[5][5].portal = -7;
    }
    debuglevel = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(startholds(0), c.holds);
    const std::string log = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    EXPECT_NE(log.find("wlo: p 0 has cit at "), std::string::npos) << log;
    if (c.logged[0]) { EXPECT_NE(log.find(c.logged), std::string::npos) << log; }
  }
}

// Two players on one home would start as one: the world is made again,
// unless the other slot is not in the game.
TEST_F(Startchecks, AHomeAnotherPlayerHasDoesNotHold) {
  const struct {
    const char *what;
    int16_t control;
    int32_t otherx;
    int32_t holds;
  } cases[] = {
      {"a computer player on the same home", CTRL_AI, HOMEX, 0},
      {"a human player on the same home", CTRL_HUMAN, HOMEX, 0},
      {"a slot out of the game on the same home", CTRL_NONE, HOMEX, 1},
      {"a computer player on another home", CTRL_AI, HOMEX + 3, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    startslot0(PLAINCLASS, CASTLE);
    controller[1] = c.control;
    homex[1] = c.otherx;
    homey[1] = HOMEY;
    debuglevel = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(startholds(0), c.holds);
    const std::string log = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    EXPECT_EQ(log.find("wlo: p 0 shares its home with p 1!!") != std::string::npos, c.holds == 0) << log;
  }
  controller[1] = CTRL_NONE;
  homex[1] = homey[1] = -1;
}

namespace {

// The seats a game server offers on a world of one width.
struct servercase {
  const char *what;
  int32_t width;
  uint8_t pairs;             // the two-player teams switch
  int32_t computers;         // slots 2.. that a computer player takes
  int16_t teams[8];          // of slots 0..7; -1: the slot's own default team
};

}  // namespace

// The server leaves slots 0 and 1 open for its clients, seats the rest of the
// default opponents as computer players and leaves the other slots empty,
// reports battles and populates every plane in order.
TEST(Newgame, TheServerOpensTheHumanSeatsForItsClients) {
  const servercase cases[] = {
      {"narrow world", 57, 0, 2, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"wider world in pairs", 58, 1, 4, {1, 1, 2, 2, 3, 3, 4, 4}},
  };
  usetestdata();
  countitems();  // the statue of Dvalin draws its treasure from the item table
  resetmods();   // the participants draw from the whole class table
  for (const servercase &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({});
    seedworld(23);
    autorun = 0;
    loadmapname[0] = '\0';
    cmdsociety = SOC_AGRICULTURAL;
    randommapw = c.width;
    randommaph = 30;
    twopteams = c.pairs;
    ubr = 0;
    debuglevel = 1;
    testing::internal::CaptureStdout();
    const int32_t made = chooseyourgame(CYG_SERVER);
    const std::string log = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    twopteams = 0;
    ASSERT_EQ(made, 1);
    EXPECT_EQ(ubr, 1);  // a server's battles are reported
    EXPECT_NE(log.find("chooseyourgame 1\n"), std::string::npos);
    EXPECT_NE(log.find("serverscreen mode 1, waiting for -1\n"), std::string::npos);
    for (int32_t s = 0; s < MAXHUMANSLOTS; s++) {
      SCOPED_TRACE(s);
      const bool computer = s >= 2 && s < 2 + c.computers;
      EXPECT_EQ(controller[s], computer ? CTRL_AI : s < 2 ? CTRL_OPEN : CTRL_NONE);
      if (computer) {
        EXPECT_GE(playerclass[s], 1);
        EXPECT_EQ(playertab[s].ailevel, DEFAULTAILEVEL);
        EXPECT_GE(homex[s], 0);
      }
      if (s < 8) {
        EXPECT_EQ(playertab[s].team, c.teams[s] < 0 ? DEFAULTTEAMBASE + s : c.teams[s]);
      }
    }
    size_t at = 0;
    for (const char *line : {"populateveltmark\n", "populatecelestial\n", "populatesky\n", "populateagartha\n",
                             "populateinferno\n", "populateunderworld\n", "populateaztlan\n", "populateprimal\n",
                             "populateelementalplane\n", "populatevoid\n"}) {
      SCOPED_TRACE(line);
      at = log.find(line, at);
      ASSERT_NE(at, std::string::npos);
    }
  }
  ubr = 0;
  cmdsociety = -1;
  randommapw = randommaph = -1;
}

namespace {

// The world settings of a game without start citadels: no home holds.
int32_t nocitadels() {
  mapsetup.setupflags |= SETUP_NOSTARTCITADELS;
  return 1;
}

size_t countof(const std::string &log, const std::string &line) {
  size_t n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size())) n++;
  return n;
}

}  // namespace

// When no world lets every start hold, the tenth is kept and the game starts
// on it with the players where that world put them.
TEST(Newgame, TheTenthFailedWorldIsKept) {
  usetestdata();
  countitems();  // the statue of Dvalin draws its treasure from the item table
  resetmods();   // the participants draw from the whole class table
  makeworld({});
  seedworld(29);
  autorun = 0;
  loadmapname[0] = '\0';
  cmdsociety = -1;
  randommapw = 40;
  randommaph = 30;
  customizeworldscreen = nocitadels;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  const int32_t made = chooseyourgame();
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  customizeworldscreen = nullptr;
  randommapw = randommaph = -1;
  ASSERT_EQ(made, 1);
  EXPECT_EQ(countof(log, "\ninitplayers\n"), static_cast<size_t>(WORLDTRIES));
  EXPECT_EQ(countof(log, "wlo: no starting citadel!!\n"), static_cast<size_t>(WORLDTRIES));
  EXPECT_EQ(countof(log, "*** failed to create good world in 10 tries\n"), 1u);
  // The homes are those of the last world's starts.
  const std::string home = "wlo: p 0 has cit at ";
  const size_t last = log.rfind(home);
  ASSERT_NE(last, std::string::npos);
  const std::string at = "[" + std::to_string(homex[0]) + "," + std::to_string(homey[0]) + "]\n";
  EXPECT_EQ(log.compare(log.find('[', last), at.size(), at), 0) << log.substr(last, 60);
  EXPECT_GT(log.find("populateveltmark\n"), log.find("*** failed to create good world"));
}
