// Battles on the sites' own maps: for every map byte, the upgraded sites and
// the cave tunnel, the battleground of a square is built from the compiled
// map, in siege form where a fortification with that map has walls, and two
// armies of forty are deployed on it.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batmapdata.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/deployment.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "runtime/dirs.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "tabletext.h"
#include "units/montab.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t BX = 5, BY = 5;
constexpr int16_t SITE = TERR_PLAIN;
constexpr int32_t ENCH_VAFUR = 8;
constexpr int32_t ARMY = 40;
constexpr int32_t WALL_WOODENGATE = fortbit("woodengate");

struct compiledmaps {
  std::vector<batmapsrc> maps;
  int32_t tree = -1;
};

const compiledmaps &compiled() {
  static compiledmaps c;
  if (c.maps.empty()) {
    std::vector<weapon> weapons;
    std::vector<spritesection> sections;
    std::vector<monsterrow> monsters;
    const std::string dir = VRK5_GAMEDATA;
    EXPECT_TRUE(loadweapons(dir, weapons) && loadspritesections(dir, sections) &&
                loadmonsters(dir, weapons, sections, monsters) && loadbatmapsources(dir, monsters, c.maps));
    c.tree = batmaptemplate(monsters, "Tree");
  }
  return c;
}

// Writes the map of a name into the battle-map folder under another name.
void installmap(const std::string &name, const std::string &as) {
  for (const batmapsrc &m : compiled().maps)
    if (m.name == name) {
      const std::vector<uint8_t> bytes = batmapfilebytes(m, compiled().tree);
      writetestfile(std::string(filepath_batmaps) + "/" + as + ".vrkm", std::string(bytes.begin(), bytes.end()));
      return;
    }
  ADD_FAILURE() << "no map " << name;
}

// Whether a fortification with the map byte has walls.
bool walledbyte(int32_t b) {
  for (int32_t t = 0; t <= terrainlast; t++)
    if ((terraintab[t].fort & FORT_MAPMASK) == b && (terraintab[t].fort & WALL_WALLS)) return true;
  return false;
}

class BatMapBattles : public unitworld {
 protected:
  testdirs dirs;
  terrain saved;
  void SetUp() override {
    unitworld::SetUp();
    saved = terraintab[SITE];
    for (const batmapsrc &m : compiled().maps) installmap(m.name, m.name);
  }
  void TearDown() override {
    terraintab[SITE] = saved;
    unitworld::TearDown();
  }
  // A mixed army of real templates: foot soldiers, archers and, for the
  // attackers, siege engines.
  static std::vector<int32_t> army(int32_t player, bool engines) {
    const char *const kinds[] = {"Spearman", "Swordsman", "Archer", "Heavy Infantry", "Longbowman",
                                 "Militia",  "Crossbowman", "Swordsman"};
    std::vector<int32_t> units;
    for (int32_t i = 0; i < ARMY; i++) {
      const char *kind = engines && i % 10 == 9 ? "Catapult" : kinds[i % 8];
      units.push_back(putunit(BX, BY, player, tmpl(kind)));
    }
    return units;
  }
};

}  // namespace

TEST_F(BatMapBattles, EverySiteFightsOnItsMap) {
  struct battlecase {
    std::string what;
    int32_t byte;
    const char *upgraded;  // the upgraded map played in place of the plain one
    bool cave;
  };
  std::vector<battlecase> cases;
  for (int32_t b = 1; b <= 52; b++) cases.push_back({"byte " + std::to_string(b), b, nullptr, false});
  cases.push_back({"portupgr", 28, "portupgr", false});
  cases.push_back({"villageupgr", 40, "villageupgr", false});
  cases.push_back({"oasisupgr", 52, "oasisupgr", false});
  cases.push_back({"cavetunnel", 40, nullptr, true});
  const int32_t woodengate = mn2n("Wooden Gate", 0);
  for (const battlecase &c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0) killunit(u);
    memset(enchs, 0, sizeof enchs);
    enchlast = -1;
    const bool siege = !c.cave && walledbyte(c.byte);
    terraintab[SITE].fort = c.byte | (siege ? WALL_WALLS | WALL_WOODENGATE : 0);
    terraintab[SITE].spec = 0;
    paint(BX - 1, BY - 1, 3, 3, c.cave ? TERR_CAVEWALL : SITE);
    paint(BX, BY, 1, 1, SITE);
    const batmapchoice choice = choosebatmap(c.byte, 0, 0);
    if (c.upgraded) installmap(c.upgraded, choice.name);
    if (siege) putench(ENCH_VAFUR, 1, BX, BY);
    const std::vector<int32_t> attackers = army(0, true), defenders = army(1, false);
    batx = BX;
    baty = BY;
    batatt = 0;
    batdef = 1;
    viewarmyplayer = -1;
    createbattleground(BX, BY, BATTLE_FIELD);
    if (c.upgraded) installmap(choice.name, choice.name);
    ASSERT_EQ(batsiege, siege ? 1 : 0);
    // No map piece of a gate is left: the defenders' gates stand in its place
    // in a siege, and outside one the way is open.
    int32_t gates = 0;
    for (int32_t r = 0; r < BATROWS; r++)
      for (int32_t col = 0; col < batwidth; col++) {
        const batsquare &s = *batcell(col, r);
        for (int32_t u : {s.unit, s.terr}) {
          if (u < 0 || unittab[u].mnr != woodengate) continue;
          EXPECT_NE(unittab[u].owner, PL_TERRAIN) << col << "," << r;
          if (unittab[u].owner == 1) gates++;
        }
      }
    // The way through is right of each gate, and nobody starts on a bridge.
    for (int32_t r = 0; r < BATROWS - 1; r++)
      for (int32_t col = 0; col + 1 < batwidth; col++) {
        const batsquare &s = *batcell(col, r);
        if (s.unit >= 0 && unittab[s.unit].mnr == woodengate) {
          EXPECT_TRUE(batcell(col + 1, r)->flags & BSQ_GATEWAY) << col + 1 << "," << r;
        }
        if (s.terr >= 0 && strcmp(montab[unittab[s.terr].mnr].name, "Stone Bridge") == 0) {
          EXPECT_TRUE(s.flags & BSQ_BRIDGE) << col << "," << r;
        }
      }
    if (siege) {
      EXPECT_GT(gates, 0);
      // The flames burn on the wall line over the whole height of the wall.
      for (int32_t r = 0; r < BATROWS; r++) {
        const uint32_t f = batcell(wallx - 1, r)->flags;
        EXPECT_TRUE((f & BSQ_WALLLINE) && (f & BSQ_VAFUR)) << "row " << r << ": 0x" << std::hex << f;
      }
    } else {
      EXPECT_EQ(gates, 0);
    }
    setupsides(-1, BX, BY);
    int32_t placed = 0;
    for (int32_t u : defenders) {
      int32_t col = -1, row = -1;
      findbatunit(u, col, row);
      if (col < 0) continue;
      placed++;
      if (siege) {
        EXPECT_GT(col, wallx) << unittab[u].mnr << " at " << col << "," << row;
      }
    }
    EXPECT_EQ(placed, ARMY);
    placed = 0;
    for (int32_t u : attackers) {
      int32_t col = -1, row = -1;
      findbatunit(u, col, row);
      if (col >= 0) placed++;
    }
    EXPECT_EQ(placed, ARMY);
  }
}
