#include "classes/newgame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "content/maploader.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "worldgen/fullworld.h"
#include "worldgen/mapsettings.h"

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
    EXPECT_GE(gamesociety, 1);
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
