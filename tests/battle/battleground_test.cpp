// Building the battleground of a world square.
#include "battle/battleground.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "classes/players.h"
#include "content/batmap.h"
#include "magic/enchant.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/batmapfile.h"
#include "support/testdirs.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// The battle square's terrain, reshaped by each case and put back after.
constexpr int16_t SITE = TERR_PLAIN;

// The low byte of a fortification word picks the map and these bits sit above it, so both are
// or-ed together. WALLS | 8 is 0x208: walls around the ground of byte 8, the citadel.
constexpr int32_t WALLS = 0x200, WOODENGATE = 0x400, IRONGATE = 0x800, ENCHANTEDGATE = 0x1000,
                  BRAMBLEGATE = 0x2000, BARRICADE = 0x4000, EARTHBARRICADE = 0x8000, CLOUDGATE = 0x10000,
                  MAGICWALLS = 0x20000;

// The fixture reshapes one row of the global terrain table, so that any square of terrain SITE
// becomes a field, a sea, a mountain or a fort. A case calls site() and usually army(), writes the
// maps its fort byte asks for, then builds and reads the global battle state.
class Battleground : public batworld {
 protected:
  testdirs dirs;
  terrain saved;
  // Both numbers are looked up in SetUp after the base class has run. writemap() puts tree in the
  // header of its maps.
  int32_t tree = -1, woodengate = -1;
  void SetUp() override {
    batworld::SetUp();
    // The whole record is copied, so TearDown can put back more than the two fields site() writes.
    saved = terraintab[SITE];
    tree = mn2n("Tree", 0);
    woodengate = mn2n("Wooden Gate", 0);
  }
  void TearDown() override {
    terraintab[SITE] = saved;
    // The level is global; clearing it here keeps log output out of the next test even if this one
    // stopped while logging.
    debuglevel = 0;
    batworld::TearDown();
  }
  // The site's flags and fortification word.
  static void site(uint64_t spec, int32_t fort) {
    // This changes the terrain type, not a single square, and takes effect at the next
    // createbattleground().
    terraintab[SITE].spec = spec;
    terraintab[SITE].fort = fort;
  }
  // A battle map of the name, 40 columns wide, with structures and marks.
  void writemap(const char *name, const std::vector<batmapstruct> &structs,
                const std::function<batmapcellrec(int32_t, int32_t)> &cells = plaincells(0)) {
    // The path has to be the one the loader opens: the batmaps directory, the map's name and
    // .vrkm. A map of 40 columns is centred on the battlefield, so on one of 32 columns a
    // structure in map column 20 lands in column 20 - (40 - 32) / 2 = 16.
    writetestfile(std::string(filepath_batmaps) + "/" + name + ".vrkm",
                  batmapbytes(8, tree, 40, 20, structs, cells));
  }
  // Takes every unit off the map.
  static void clearunits() {
    // Slots of dead or removed units stay in the table, so those without hit points are passed
    // over.
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0) killunit(u);
  }
  // n units of the player on the battle square.
  static std::vector<int32_t> army(int32_t player, int32_t n, int32_t ship = 0) {
    std::vector<int32_t> units;
    for (int32_t i = 0; i < n; i++) {
      units.push_back(soldier(player));
      // Kind 1 is a small ship and 2 a large one. Kind 0 leaves the ability unset, which makes the
      // unit a plain soldier; any other value, even -1, is stored as given.
      if (ship) setextraability(units.back(), FX_SHIP, ship);
    }
    return units;
  }
};

// Builds the battleground with the debug log on; what it printed.
std::string createlogged(int32_t x, int32_t y, int32_t mode) {
  // The level has to be up before the build and down again after it, since the tests also build
  // without capturing.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  createbattleground(x, y, mode);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return out;
}

// The cells holding a terrain unit of the template, as (column, row).
std::vector<std::pair<int32_t, int32_t>> cellsof(int32_t mnr) {
  // The scan goes row by row, so the cells come out sorted by row and then by column, and lists of
  // expected cells must be written in that order. Columns from batwidth on are not looked at.
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      const int32_t t = batcell(c, r)->terr;
      if (t >= 0 && unittab[t].mnr == mnr) cells.push_back({c, r});
    }
  return cells;
}

// The reseed after building from a generator state: the draw it was about
// to make, below 10,000,000.
randstate reseeded(randstate before) {
  // The seed is worked out from the state before the build. The live generator is then borrowed to
  // turn that seed into a full state and put back, so calling this does not disturb the test's own
  // draws.
  const uint32_t e = rnddrawfrom(before);
  const randstate saved = rndstate();
  seedrnd(e % 10000000);
  const randstate after = rndstate();
  setrndstate(saved);
  return after;
}

using BattlegroundDeath = Battleground;

}  // namespace

TEST_F(Battleground, TheKindOfBattle) {
  // The rows pin down which kind wins when several apply: indoors drops the siege and the cliffs,
  // an ambush drops the siege but keeps the cliffs, water drops the ambush, and walls drop the
  // cliffs. The last column is the expected wallx, 16 in a siege, which is the middle of 32
  // columns, and -1 elsewhere.
  const struct {
    const char *what;
    uint64_t terrspec;
    int32_t fort;
    uint32_t sqspec;
    int32_t x, y, mode;
    int32_t indoors, ambush, sea, siege, magicwalls, cliffs, wall;
  } cases[] = {
      {"a field", 0, 0, 0, 5, 5, BATTLE_FIELD, 0, 0, 0, 0, 0, 0, -1},
      {"indoors by mode", 0, WALLS, 0, 5, 5, BATTLE_INDOORS, 1, 0, 0, 0, 0, 0, -1},
      {"indoors by the square", 0, WALLS, SQ_INDOORS, 5, 5, BATTLE_FIELD, 1, 0, 0, 0, 0, 0, -1},
      {"an ambush at walls", 0, WALLS, SQ_AMBUSH, 5, 5, BATTLE_FIELD, 0, 1, 0, 0, 0, 0, -1},
      {"at sea", TSPEC_WATER, 0, 0, 5, 5, BATTLE_FIELD, 0, 0, 1, 0, 0, 0, -1},
      {"no ambush at sea", TSPEC_WATER, 0, SQ_AMBUSH, 5, 5, BATTLE_FIELD, 0, 0, 1, 0, 0, 0, -1},
      {"on flooded land", 0, 0, SQ_FLOODED, 5, 5, BATTLE_FIELD, 0, 0, 1, 0, 0, 0, -1},
      {"a siege", 0, WALLS, 0, 5, 5, BATTLE_FIELD, 0, 0, 0, 1, 0, 0, 16},
      {"a siege of magic walls", 0, WALLS | MAGICWALLS, 0, 5, 5, BATTLE_FIELD, 0, 0, 0, 1, 1, 0, 16},
      {"magic walls without walls", 0, MAGICWALLS, 0, 5, 5, BATTLE_FIELD, 0, 0, 0, 0, 0, 0, -1},
      {"a mountain on an even square", TSPEC_MOUNTAIN, 0, 0, 5, 5, BATTLE_FIELD, 0, 0, 0, 0, 0, 1, -1},
      {"a mountain on an odd square", TSPEC_MOUNTAIN, 0, 0, 6, 5, BATTLE_FIELD, 0, 0, 0, 0, 0, 2, -1},
      {"a walled mountain", TSPEC_MOUNTAIN, WALLS, 0, 5, 5, BATTLE_FIELD, 0, 0, 0, 1, 0, 0, 16},
      {"inside a mountain", TSPEC_MOUNTAIN, 0, SQ_INDOORS, 5, 5, BATTLE_FIELD, 1, 0, 0, 0, 0, 0, -1},
      {"an ambush in the mountains", TSPEC_MOUNTAIN, 0, SQ_AMBUSH, 5, 5, BATTLE_FIELD, 0, 1, 0, 0, 0, 1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The two plain mountain rows differ in x alone: 5 + 5 = 10 is even and gives cliffs 1, 6 + 5
    // = 11 is odd and gives cliffs 2.
    site(c.terrspec, c.fort);
    squares[c.x][c.y].spec = c.sqspec;
    batx = c.x;
    baty = c.y;
    createbattleground(c.x, c.y, c.mode);
    EXPECT_EQ(batindoors, c.indoors);
    EXPECT_EQ(batambush, c.ambush);
    EXPECT_EQ(batsea, c.sea);
    EXPECT_EQ(batsiege, c.siege);
    EXPECT_EQ(batmagicwalls, c.magicwalls);
    EXPECT_EQ(batcliffs, c.cliffs);
    EXPECT_EQ(wallx, c.wall);
    // The fortification word is kept whole even where it leads to no siege, as indoors or in an
    // ambush.
    EXPECT_EQ(batfort, c.fort);
    EXPECT_EQ(batcaveplane, 0);
    EXPECT_EQ(batready, 1);
    squares[c.x][c.y].spec = 0;
  }
}

TEST_F(Battleground, TheCavePlanes) {
  // Planes 3 and 4 count as caves; 2 and 5 stand on either side of that range.
  const struct {
    int32_t plane, cave;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 0}};
  // Six planes are made so that plane numbers up to 5 exist.
  makeworld({{10, 10, SITE}, {10, 10, SITE}, {10, 10, SITE}, {10, 10, SITE}, {10, 10, SITE}, {10, 10, SITE}});
  for (const auto &c : cases) {
    SCOPED_TRACE(c.plane);
    // The plane's x0 turns its own column 3 into a column of the world, since the builder is given
    // world coordinates.
    batx = planes[c.plane].x0 + 3;
    baty = 3;
    createbattleground(batx, baty, BATTLE_FIELD);
    EXPECT_EQ(batcaveplane, c.cave);
  }
}

TEST_F(Battleground, TheMapOfEveryByte) {
  // The index is the fort byte, from 0 to 52, so the order of the names is part of what is
  // checked. Inserting one would shift the bytes of all that follow.
  const char *const names[] = {
      "",           "lowwall",     "lowwalln",    "highwall",      "highwalln",       "greatwall",
      "widewall",   "widewalln",   "citadel",     "palisade",      "palisaden",       "outpost",
      "stonetower", "woodentower", "witchtower",  "natcavefort",   "natcavefortwide", "cavefort",
      "cavefortwide", "dwarfcity", "cloudwall",   "cloudcastle",   "earth",           "flamewall",
      "bramble",    "bridge",      "towerbridge", "corkscrewtowers", "port",          "agarthafort",
      "jerusalem",  "monasteryn",  "ford",        "kingscastle",   "archmage",        "dark2",
      "ziggurat",   "widebronzewall", "town",     "city",          "village",         "lionvillage",
      "junglevillage", "coastville", "cloudtower", "tentvillage",  "hoburgh",         "capital",
      "fairycircle", "farm",       "houseruins",  "townruins",     "oasis",
  };
  // The bonus is a percentage added to the army when the width is worked out: with 100, an army of
  // 96 counts as 192.
  auto bonusof = [](int32_t b) {
    if (b >= 15 && b <= 19) return 25;
    if (b == 28 || b == 43) return 25;
    if (b == 29) return 100;
    return 0;
  };
  // These maps need a least number of columns whatever the size of the armies.
  auto minwidthof = [](int32_t b) { return b == 26 ? 40 : b == 27 ? 50 : b == 30 ? 70 : 0; };
  // The cave counts stand on both sides of the threshold: 0 and 3 cave walls nearby are no cave, 4
  // and 9 are. The bytes stop at 255, below the WALLS bit, so or-ing the two cannot mix them up.
  for (int32_t b = 0; b < 256; b++)
    for (int32_t walls : {0, WALLS})
      for (int32_t caves : {0, 3, 4, 9})
        for (int32_t upgraded : {0, 1}) {
          SCOPED_TRACE(testing::Message() << "byte " << b << " walls " << walls << " caves " << caves << " upgraded "
                                          << upgraded);
          const batmapchoice m = choosebatmap(b | walls, upgraded, caves);
          // These bytes keep their own map even among cave walls without walls of their own. They
          // all lie between 1 and 52, so names is not read past its end for them.
          const bool always = b == 20 || b == 21 || (b >= 25 && b <= 30);
          const bool intable = b >= 1 && b <= 52;
          std::string name;
          int32_t bonus = 0;
          // Three outcomes: the byte's own map, the cave tunnel for an unwalled site among four or
          // more cave walls, or no map, as for byte 60 with walls. Bytes 28, 40 and 52 have a
          // second map for an upgraded site.
          if (always || ((walls || caves < 4) && intable)) {
            name = names[b];
            if (upgraded && (b == 28 || b == 40 || b == 52)) name += "upgr";
            bonus = bonusof(b);
          } else if (!walls && caves >= 4) {
            name = "cavetunnel";
            bonus = 100;
          }
          EXPECT_EQ(std::string(m.name), name);
          EXPECT_EQ(m.bonus, bonus);
          // The rfind at position 0 tests for a prefix, so "portupgr" still counts as the port.
          // Testing intable first keeps names from being read past its end.
          const bool used = intable && name.rfind(names[b], 0) == 0 && name != "cavetunnel";
          EXPECT_EQ(m.tower, used && (b == 12 || b == 13) ? 1 : 0);
          EXPECT_EQ(m.towers, used && (b == 27 || b == 30) ? 1 : 0);
          EXPECT_EQ(m.minwidth, used ? minwidthof(b) : 0);
        }
}

TEST_F(Battleground, WidthsAndStarvationFollowTheLargerArmy) {
  // The rows agree with a width of n / 8 + 22 rounded down to an even number and at least 32, and
  // a starvation round of n + 25 held between 100 and 250. For 96 that is 12 + 22 = 34 and 121;
  // for 95 it is 11 + 22 = 33, down to 32, and 120.
  const struct {
    int32_t n, width, starve;
  } cases[] = {
      {0, 32, 100},      {74, 32, 100},     {75, 32, 100},   {95, 32, 120},    {96, 34, 121},
      {224, 50, 249},    {225, 50, 250},    {1000, 146, 250}, {12000, 1522, 250}, {20000, 2522, 250},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(basebatwidth(c.n), c.width);
    EXPECT_EQ(starveround(c.n), c.starve);
  }
}

TEST_F(Battleground, WidthsOfWholeBattlegrounds) {
  // The larger side sets both numbers. The Agartha fort counts 96 attackers as 192, so 24 + 22 =
  // 46 columns and round 192 + 25 = 217. At sea three small and two large attacking ships count 3
  // + 2 * 2 = 7, two groups of four, so 28 + 2 * 20 = 68. The editor's 160 columns hide the army's
  // size but leave the starvation round to follow it.
  const struct {
    const char *what;
    uint64_t terrspec;
    int32_t fort;
    uint32_t sqspec;
    int32_t mode;
    int32_t attackers, defenders;
    int32_t attships, attlarge, defships, deflarge;
    int32_t width, starve;
  } cases[] = {
      {"small armies", 0, 0, 0, BATTLE_FIELD, 3, 2, 0, 0, 0, 0, 32, 100},
      {"96 attackers", 0, 0, 0, BATTLE_FIELD, 96, 2, 0, 0, 0, 0, 34, 121},
      {"95 defenders", 0, 0, 0, BATTLE_FIELD, 2, 95, 0, 0, 0, 0, 32, 120},
      {"an ambush of many defenders", 0, 0, SQ_AMBUSH, BATTLE_FIELD, 10, 60, 0, 0, 0, 0, 45, 100},
      {"an ambush of many attackers", 0, 0, SQ_AMBUSH, BATTLE_FIELD, 250, 1, 0, 0, 0, 0, 52, 250},
      {"ships at sea", TSPEC_WATER, 0, 0, BATTLE_FIELD, 0, 0, 3, 2, 1, 0, 68, 100},
      {"large defending ships", TSPEC_WATER, 0, 0, BATTLE_FIELD, 0, 0, 0, 0, 1, 3, 88, 100},
      {"the editor", 0, 0, 0, BATTLE_EDITOR, 3, 2, 0, 0, 0, 0, 160, 100},
      {"the editor for a large army", 0, 0, 0, BATTLE_EDITOR, 300, 2, 0, 0, 0, 0, 160, 250},
      {"a tower bridge needs 40 columns", 0, 26, 0, BATTLE_FIELD, 3, 2, 0, 0, 0, 0, 40, 100},
      {"an Agartha fort doubles the army", 0, 29, 0, BATTLE_FIELD, 96, 2, 0, 0, 0, 0, 46, 217},
      {"a walled city needs 70 columns in the editor too", 0, 30, 0, BATTLE_EDITOR, 3, 2, 0, 0, 0, 0, 160, 100},
  };
  // Fort bytes 26, 29 and 30 load these maps even without walls, and a missing map file ends the
  // program. Empty maps are enough, as the widths come from the byte and the armies.
  for (const char *name : {"towerbridge", "agarthafort", "jerusalem"}) writemap(name, {});
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    site(c.terrspec, c.fort);
    squares[BATX][BATY].spec = c.sqspec;
    // The armies of the row before are still on the square and would add to this one's.
    clearunits();
    army(0, c.attackers);
    army(1, c.defenders);
    army(0, c.attships, 1);
    army(0, c.attlarge, 2);
    army(1, c.defships, 1);
    army(1, c.deflarge, 2);
    createbattleground(BATX, BATY, c.mode);
    EXPECT_EQ(batwidth, c.width);
    EXPECT_EQ(batstarve, c.starve);
    // Both rounds hang on the starvation round: 100 gives a charge at 50 and lateness at 85.
    EXPECT_EQ(batcharge, c.starve - 50);
    EXPECT_EQ(batlate, c.starve - 15);
  }
  squares[BATX][BATY].spec = 0;
}

TEST_F(Battleground, EachSideCountsItsShipsByKindForTheWidth) {
  // Every four ships take 20 columns more than the 28 they all share. The
  // attackers count a small ship once and a large one twice and no other
  // kind; the defenders count every ship once and a large one once more.
  // Only the side's own living units on the square count.
  const struct {
    const char *what;
    std::vector<int32_t> attkinds, defkinds;
    int32_t width;
  } cases[] = {
      {"no ships", {}, {}, 32},
      {"five attacking ships of a third kind", {3, 3, 3, 3, 3}, {}, 32},
      {"five defending ships of a third kind", {}, {3, 3, 3, 3, 3}, 68},
      {"attackers of every kind", {1, 2, 3, 0, -1}, {}, 48},
      {"defenders of every kind", {}, {1, 2, 3, 0, -1}, 68},
      {"nine small attacking ships", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {2}, 88},
      {"large ships on both sides", {2}, {2, 2, 2, 2}, 88},
  };
  // The square has to be water, as on land the ships would not widen the ground.
  site(TSPEC_WATER, 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    clearunits();
    for (int32_t kind : c.attkinds) army(0, 1, kind);
    for (int32_t kind : c.defkinds) army(1, 1, kind);
    // Large ships that are dead, elsewhere or another player's are no ships of theirs.
    for (int32_t p : {0, 1}) {
      // These decoys stand beside the counted ships in each row. In the row without ships a single
      // one let through would show, since one ship already takes 28 + 20 = 48 columns against the
      // 32 expected.
      killunit(army(p, 1, 2).front());
      setextraability(putunit(BATX + 1, BATY, p, body(1, 1)), FX_SHIP, 2);
    }
    // Player 2 is neither the attacker nor the defender here, though its ships are on the battle
    // square.
    army(2, 4, 2);
    createbattleground(BATX, BATY, BATTLE_FIELD);
    EXPECT_EQ(batwidth, c.width);
  }
}

TEST_F(Battleground, TheSiteLoadsItsMapAndTheCavesTheirTunnel) {
  // The two maps have their tree in different places, so the cell where a tree turns up tells
  // which map was loaded.
  writemap("citadel", {{20, 4, static_cast<int16_t>(tree)}});
  writemap("cavetunnel", {{21, 6, static_cast<int16_t>(tree)}});
  // A walled citadel: its map, centred.
  site(0, WALLS | 8);
  createbattleground(BATX, BATY, BATTLE_FIELD);
  // The field has 32 columns and the map 40, so column 20 moves left by 4.
  EXPECT_EQ(cellsof(tree), (std::vector<std::pair<int32_t, int32_t>>{{16, 4}}));
  // Among cave walls a site without walls is fought in the tunnel, and the
  // tunnel doubles the army for the width.
  paint(BATX - 1, BATY - 1, 3, 1, TERR_CAVEWALL);
  // With the three painted above it, this makes four cave walls around the square, the least that
  // counts as a cave.
  paint(BATX - 1, BATY + 1, 1, 1, TERR_CAVEWALL);
  army(0, 48);
  site(0, 8);
  createbattleground(BATX, BATY, BATTLE_FIELD);
  // 48 units doubled are 96, and 96 / 8 + 22 = 34. The 40-column map then moves left by 3, which
  // takes its tree from column 21 to 18.
  EXPECT_EQ(batwidth, 34);
  EXPECT_EQ(cellsof(tree), (std::vector<std::pair<int32_t, int32_t>>{{18, 6}}));
  // With walls the site keeps its own map.
  site(0, WALLS | 8);
  // Without the tunnel's bonus the 48 units need no more than the least width of 32, so the
  // citadel's tree is back in column 16.
  createbattleground(BATX, BATY, BATTLE_FIELD);
  EXPECT_EQ(cellsof(tree), (std::vector<std::pair<int32_t, int32_t>>{{16, 4}}));
  // Three cave walls around are not yet a cave.
  paint(BATX - 1, BATY + 1, 1, 1, SITE);
  // The walls are gone too, so the count of three cave walls alone decides that the citadel is
  // used and not the tunnel.
  site(0, 8);
  createbattleground(BATX, BATY, BATTLE_FIELD);
  EXPECT_EQ(cellsof(tree), (std::vector<std::pair<int32_t, int32_t>>{{16, 4}}));
}

// A plain square hands its own ground to the field. The water terrains listed replace it: the deep
// ones with 12, the sea and the river with 11, whatever ground the square had.
TEST_F(Battleground, WithoutAMapTheGroundIsTheSquares) {
  const struct {
    const char *what;
    int16_t terrain;
    int16_t ground;
    int16_t expected;
  } cases[] = {
      {"plain", SITE, 3, 3},         {"the deep sea", 68, 11, 12},  {"a deep sea gem deposit", 172, 11, 12},
      {"a maelstrom", 228, 11, 12}, {"the sea", TERR_SEA, 5, 11}, {"a river", TERR_RIVER, 13, 11},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The square's own terrain number changes here, not the SITE row, because the ground depends
    // on which terrain it is.
    squares[BATX][BATY].terrain = c.terrain;
    squares[BATX][BATY].ground = c.ground;
    createbattleground(BATX, BATY, BATTLE_FIELD);
    // The four corners stand for the whole field.
    for (int32_t col : {0, batwidth - 1})
      for (int32_t row : {0, BATROWS - 1}) EXPECT_EQ(batcell(col, row)->ground, c.expected);
  }
}

TEST_F(BattlegroundDeath, AMissingMapStopsTheProgram) {
  // No citadel map has been written in this test, so the loader finds nothing to open.
  // EXPECT_DEATH runs the build in a child process and matches the message on its error output, so
  // the test program itself goes on.
  site(0, WALLS | 8);
  EXPECT_DEATH(createbattleground(BATX, BATY, BATTLE_FIELD),
               "failed to open '" + std::string(filepath_batmaps) + "/citadel.vrkm'");
}

TEST_F(Battleground, GatesOfTheFirstMaterialOnly) {
  // Gates on a map are drawn as wooden gate pieces; the fortification word decides what is put up
  // in their place. These templates are the materials expected instead.
  const int32_t irongate = mn2n("Iron Gate", 0), enchanted = mn2n("Enchanted Gate", 0),
                earth = mn2n("Earth Barricade", 0), bramble = mn2n("Bramble Gate", 0);
  // On 32 columns the gates land in column 19 - 4 = 15, just left of the wall line at 16. The tree
  // shows later that the map itself was loaded.
  writemap("citadel", {{19, 9, static_cast<int16_t>(woodengate)},
                       {19, 10, static_cast<int16_t>(woodengate)},
                       {25, 3, static_cast<int16_t>(tree)}});
  // Fort byte 25 loads this map without walls, which makes a field whose map has gates in it.
  writemap("bridge", {{19, 9, static_cast<int16_t>(woodengate)}});
  // Where several materials are set, one wins for all gates. batgates becomes 0 when gates are put
  // up and stays -1 when there are none.
  const struct {
    const char *what;
    int32_t fort;
    int32_t gate;  // template of the gates put up, -1 none
    int32_t gates;
  } cases[] = {
      {"iron before wood", WALLS | IRONGATE | WOODENGATE | 8, irongate, 0},
      {"wooden gates of the defenders", WALLS | WOODENGATE | 8, woodengate, 0},
      {"enchanted before cloud", WALLS | CLOUDGATE | ENCHANTEDGATE | 8, enchanted, 0},
      {"bramble before wood", WALLS | BRAMBLEGATE | WOODENGATE | 8, bramble, 0},
      {"an earth barricade before a wooden one", WALLS | BARRICADE | EARTHBARRICADE | 8, earth, 0},
      {"walls without a gate", WALLS | 8, -1, -1},
      {"gates without walls", IRONGATE | 8, -1, -1},
      {"a field on a map with gates", 25, -1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    site(0, c.fort);
    createbattleground(BATX, BATY, BATTLE_FIELD);
    EXPECT_EQ(batgates, c.gates);
    // The map's wooden pieces are placeholders and must be gone from the terrain layer in every
    // row, even where no gate replaces them. The gates put up are battle units and so are looked
    // for with getbatunit().
    EXPECT_TRUE(cellsof(woodengate).empty());
    for (int32_t row : {9, 10}) {
      const int32_t g = getbatunit(15, row);
      if (c.gate < 0) {
        EXPECT_EQ(g, -1) << row;
        continue;
      }
      ASSERT_GE(g, 0) << row;
      EXPECT_EQ(unittab[g].mnr, c.gate);
      EXPECT_EQ(unittab[g].owner, batdef);
      EXPECT_TRUE(unittab[g].flags & UST_TEMPORARY);
      EXPECT_EQ(batcell(15, row)->terr, -1);
    }
    // The citadel's tree has to survive the removal of the gate pieces; the bridge map has no
    // tree.
    EXPECT_EQ(cellsof(tree).size(), c.fort == 25 ? 0u : 1u);
  }
}

TEST_F(Battleground, TheGatesBelongToTheDefendersAllyHoldingTheSquare) {
  writemap("citadel", {{19, 9, static_cast<int16_t>(woodengate)}});
  site(0, WALLS | IRONGATE | 8);
  // The holder of the square gets the gates when it is the defender or the defender's ally. With
  // the attacker or the independents as holder they go to the defender, player 1.
  const struct {
    const char *what;
    int8_t holder;
    int32_t owner;
  } cases[] = {
      {"held by the defender", 1, 1},
      {"held by its ally", 3, 3},
      {"held by the attacker", 0, 1},
      {"held by nobody", PL_INDEPENDENTS, 1},
  };
  // Without this alliance player 3 would be a stranger to the defender, and the second row would
  // not test an ally.
  ally(1, 3);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    squares[BATX][BATY].owner = c.holder;
    createbattleground(BATX, BATY, BATTLE_FIELD);
    const int32_t g = getbatunit(15, 9);
    ASSERT_GE(g, 0);
    EXPECT_EQ(unittab[g].owner, c.owner);
  }
}

TEST_F(Battleground, TormentAndMirrorLines) {
  constexpr int32_t MIRRORWALL = 9, TORMENT = 10;
  // Columns 18 and 19 carry the two marks and land in columns 14 and 15 of a field of 32. The
  // marks are the same in each row of the map, so any difference between rows comes from the
  // builder.
  writemap("citadel", {}, [](int32_t c, int32_t) {
    return batmapcellrec{0, c == 18 ? 0x40 : c == 19 ? 0x80 : 0};
  });
  // With both enchantments the first line is shared, mirror on even rows and torment on odd ones,
  // while the second line belongs to torment alone. Outside a siege the marks have no effect.
  const struct {
    const char *what;
    int32_t fort;
    std::vector<int32_t> enchantments;
    uint32_t even14, odd14, even15, odd15;  // the lines' flags in columns 14 and 15, even and odd rows
  } cases[] = {
      {"neither", WALLS | 8, {}, 0, 0, 0, 0},
      {"a wall of torment", WALLS | 8, {TORMENT}, BSQ_TORMENT, BSQ_TORMENT, BSQ_TORMENT2, BSQ_TORMENT2},
      {"a mirror wall", WALLS | 8, {MIRRORWALL}, BSQ_MIRROR, BSQ_MIRROR, 0, 0},
      {"both", WALLS | 8, {MIRRORWALL, TORMENT}, BSQ_MIRROR, BSQ_TORMENT, BSQ_TORMENT2, BSQ_TORMENT2},
      {"both outside a siege", 8, {MIRRORWALL, TORMENT}, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Enchantments from the row before would still lie on the square, so the table is emptied and
    // its last index set back.
    memset(enchs, 0, sizeof enchs);
    enchlast = -1;
    for (int32_t type : c.enchantments) putench(type, 1, BATX, BATY);
    site(0, c.fort);
    createbattleground(BATX, BATY, BATTLE_FIELD);
    // The mask leaves out the other flags a square may carry.
    const uint32_t lines = BSQ_TORMENT | BSQ_TORMENT2 | BSQ_MIRROR;
    for (int32_t row = 0; row < BATROWS; row++) {
      EXPECT_EQ(batcell(14, row)->flags & lines, row % 2 ? c.odd14 : c.even14) << row;
      EXPECT_EQ(batcell(15, row)->flags & lines, row % 2 ? c.odd15 : c.even15) << row;
    }
  }
}

TEST_F(Battleground, ShipsInTheirRows) {
  site(TSPEC_WATER, 0);
  army(0, 5, 1);
  army(1, 2, 2);
  const std::string log = createlogged(BATX, BATY, BATTLE_FIELD);
  // The log gives the small and large ships of the attackers, then those of the defenders.
  EXPECT_NE(log.find("createboats: 5 0 - 0 2\n"), std::string::npos) << log;
  EXPECT_EQ(batattships, 5);
  EXPECT_EQ(batdefships, 2);
  // 5 small ships of 10 columns: 68 columns wide, the sterns right of the
  // middle's left side at column 34 - 3 - 9 = 22, rows 3, 7, 11 and 15,
  // then row 1 a ship's length further left.
  ASSERT_EQ(batwidth, 68);
  // The piece is found by name and answered as its unit number, or -1 for a cell without a stern.
  auto aftat = [&](int32_t c, int32_t r) {
    const int32_t t = batcell(c, r)->terr;
    return t >= 0 && std::string(montab[unittab[t].mnr].name) == "Aft" ? t : -1;
  };
  // The aft stands in the middle of a ship's three rows, so r - 1 is the ship's top row: an aft in
  // row 8 belongs to the ship of row 7. The scan by rows fixes the order of the list below.
  std::vector<std::pair<int32_t, int32_t>> sterns;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++)
      if (aftat(c, r) >= 0) sterns.push_back({c, r - 1});
  // The defenders' two large ships of 17 columns sail left from column
  // 34 + 3 + 16 = 53, rows 10 and 14.
  EXPECT_EQ(sterns, (std::vector<std::pair<int32_t, int32_t>>{{13, 1}, {22, 3}, {22, 7}, {53, 10}, {22, 11},
                                                               {53, 14}, {22, 15}}));
  // One ship: its parts share an id, face against its course and carry its
  // direction's bonus bit.
  const int32_t stern = aftat(22, 8);
  const int32_t id = getextraability(stern, FX_SHIPID);
  // The parts run from column 22 to 31, the 10 columns of a small ship, three rows deep up to the
  // forward bow, with the bowsprit alone in the middle row.
  const struct {
    const char *name;
    int32_t col, row;
  } parts[] = {
      {"Port Quarter", 22, 9},      {"Starboard Quarter", 22, 7}, {"Deck", 23, 8},   {"Starboard", 23, 7},
      {"Port", 23, 9},              {"Port", 28, 9},              {"Port Bow", 29, 9}, {"Deck", 29, 8},
      {"Starboard Bow", 29, 7},     {"Forward Port Bow", 30, 9},  {"Bow", 30, 8},    {"Forward Starboard Bow", 30, 7},
      {"Bowsprit", 31, 8},
  };
  for (const auto &p : parts) {
    SCOPED_TRACE(testing::Message() << p.name << " at " << p.col << "," << p.row);
    const int32_t t = batcell(p.col, p.row)->terr;
    ASSERT_GE(t, 0);
    EXPECT_STREQ(montab[unittab[t].mnr].name, p.name);
    EXPECT_EQ(getextraability(t, FX_SHIPID), id);
    EXPECT_EQ(unittab[t].bat[0], -1);
    EXPECT_TRUE(unittab[t].flags2 & bit(37));
    EXPECT_EQ(unittab[t].owner, PL_TERRAIN);
    EXPECT_TRUE(unittab[t].flags & UST_TEMPORARY);
  }
  const int32_t left = aftat(53, 11);
  ASSERT_GE(left, 0);
  // A ship sailing left has the opposite facing, 1 instead of -1, and bit 38 instead of 37.
  EXPECT_EQ(unittab[left].bat[0], 1);
  EXPECT_TRUE(unittab[left].flags2 & bit(38));
  checkbattleground();
}

TEST_F(Battleground, NoShipsForAPreviewOrOnLand) {
  army(0, 2, 1);
  site(TSPEC_WATER, 0);
  // A view of player 0's army makes the build a preview. The same ships on the same water are then
  // left out before the log line of createboats is reached.
  viewarmyplayer = 0;
  std::string log = createlogged(BATX, BATY, BATTLE_FIELD);
  EXPECT_EQ(log.find("createboats"), std::string::npos);
  EXPECT_TRUE(cellsof(mn2n("Aft", 0)).empty());
  // The setting is global and has to go back to -1, or the next build would be a preview as well
  // and not get as far as the "no sea" line.
  viewarmyplayer = -1;
  site(0, 0);
  log = createlogged(BATX, BATY, BATTLE_FIELD);
  EXPECT_NE(log.find("createboats: no sea\n"), std::string::npos);
  EXPECT_EQ(batattships, 0);
}

TEST_F(Battleground, EveryLogLine) {
  army(0, 3);
  army(1, 2);
  std::string log = createlogged(BATX, BATY, BATTLE_FIELD);
  // The last log line gives the generator's xr after the build, so it is read here before the
  // seeding below replaces the state.
  const std::string seed = std::to_string(rndstate().xr);
  // Nothing draws on a bare field before the dressing, and its logs only
  // peek at the draw to come.
  seedrnd(5005);
  randstate first = rndstate();
  const std::string peek = std::to_string(rnddrawfrom(first) % 1000000);
  int32_t pieces = 0;
  // The next build begins by removing these terrain pieces and logs how many, so they are counted
  // while they still stand.
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) pieces += batcell(c, r)->terr >= 0;
  EXPECT_EQ(log,
            "removetempmen 0\n"
            "newseed = 5005\n"
            "bfsize 32 (32), au3, du2, starv100, charge50, fn''\n"
            "defaultground for all squares = 0\n"
            "fs=0x0\n"
            "createboats: no sea\n"
            "createicesheets (Plain)\n"
            "createicesheets  bgsize 32x20, peek " + peek + "\n"
            "createtrees (Plain)\n"
            "createtrees  tree0 bush15 pillar0 rock2 kelp0\n"
            "createtrees  bgsize 32x20, noright 0, peek " + peek + "\n"
            "calculatefort units 3, w 32 (max 1536), indoors 0, siege 0 (Plain[5,5])\n"
            "seed " + seed + "\n");
  // A siege on its map with gates of iron and wood.
  writemap("citadel", {{19, 9, static_cast<int16_t>(woodengate)}});
  // The bits add up to 0x10000 + 0x4000 + 0x800 + 0x400 + 0x200 + 8 = 0x14e08, the number the log
  // shows.
  site(0, WALLS | WOODENGATE | IRONGATE | CLOUDGATE | BARRICADE | 8);
  log = createlogged(BATX, BATY, BATTLE_FIELD);
  const std::string path = std::string(filepath_batmaps) + "/citadel.vrkm";
  const std::string mapped = "fmt " + std::to_string(tree) + ", ctm " + std::to_string(tree) + "\n" +
                             "defaultground 0 put in 0 squares\n";
  // The log is checked in two parts, before and from the line of the fortification word.
  const size_t gates = log.find("fs=0x");
  ASSERT_NE(gates, std::string::npos) << log;
  EXPECT_EQ(log.substr(0, gates),
            "removetempmen " + std::to_string(pieces) + "\n"
            "newseed = 5005\n"
            "bfsize 32 (32), au3, du2, starv100, charge50, fn'" + path + "'\n" + mapped);
  // The log names each gate flag that is set, not just the material that wins.
  EXPECT_EQ(log.substr(gates, log.find("createboats") - gates),
            "fs=0x14e08\n"
            "fs  irongate\n"
            "fs  cloudgate\n"
            "fs  woodengate\n"
            "fs  barricade\n");
  EXPECT_NE(log.find("calculatefort units 3, w 32 (max 1536), indoors 0, siege 1 (Plain[5,5])\n"), std::string::npos);
}

TEST_F(Battleground, TheSameSquareGetsTheSameBattlegroundFromAnyState) {
  writemap("citadel", {{19, 9, static_cast<int16_t>(woodengate)}, {22, 3, static_cast<int16_t>(tree)}});
  const struct {
    const char *what;
    uint64_t terrspec;
    int32_t fort;
  } cases[] = {
      {"a siege", 0, WALLS | IRONGATE | 8},
      {"a sea battle", TSPEC_WATER, 0},
      {"a field", 0, 0},
  };
  army(0, 4, 1);
  army(1, 3, 2);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    site(c.terrspec, c.fort);
    std::vector<batsquare> first;
    std::vector<int32_t> firsttemplates;
    for (uint32_t seed : {1u, 777u, 123456789u}) {
      SCOPED_TRACE(seed);
      seedrnd(seed);
      // One draw moves the generator on, so the build starts from a state in use and not from one
      // just seeded.
      rnd(seed % 97 + 1);
      const randstate before = rndstate();
      // The last battle's view was scrolled away; the new one starts unscrolled.
      batview.sx = 37.0f;
      batview.sy = -12.0f;
      createbattleground(BATX, BATY, BATTLE_FIELD);
      EXPECT_EQ(batview.sx, 0.0f);
      EXPECT_EQ(batview.sy, 0.0f);
      // The build uses a seed of the square's own and afterwards reseeds from the state it found.
      // The ground is thus the same for any caller, while the battle's later draws still differ
      // from one state to the next.
      const randstate after = rndstate(), expected = reseeded(before);
      EXPECT_EQ(after.pos, expected.pos);
      EXPECT_EQ(after.rot, expected.rot);
      EXPECT_EQ(after.xr, expected.xr);
      // The grid is stored column after column, BATROWS squares each, so the first batwidth *
      // BATROWS squares are the whole field in use.
      std::vector<batsquare> grid(battlefield, battlefield + batwidth * BATROWS);
      // The grid holds unit numbers, and equal numbers could still stand for different pieces. The
      // templates behind them are therefore compared too.
      std::vector<int32_t> templates;
      for (const batsquare &s : grid) {
        templates.push_back(s.unit >= 0 ? unittab[s.unit].mnr : -1);
        templates.push_back(s.terr >= 0 ? unittab[s.terr].mnr : -1);
      }
      // The first seed's ground is the pattern the other two have to match.
      if (first.empty()) {
        first = grid;
        firsttemplates = templates;
        continue;
      }
      ASSERT_EQ(grid.size(), first.size());
      EXPECT_EQ(memcmp(grid.data(), first.data(), grid.size() * sizeof(batsquare)), 0);
      EXPECT_EQ(templates, firsttemplates);
    }
  }
}

TEST_F(Battleground, ASquareOffTheWorldLeavesAnEmptyGrid) {
  army(0, 2);
  // A real battleground is built first, and values that do not belong to an empty one are then
  // planted, so that the reset has something to clear.
  createbattleground(BATX, BATY, BATTLE_FIELD);
  wallx = 7;
  batgates = 0;
  batstarve = 180;
  volleyhit[3] = 1;
  battlesummons[12] = -1;
  batloot[0] = 50;
  // These are the first coordinates outside each of the four edges. The first call clears the
  // planted values and the others must leave the state just as empty.
  for (const auto &[x, y] : std::vector<std::pair<int32_t, int32_t>>{{-1, 5}, {5, -1}, {worldw, 0}, {0, worldh}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    const randstate before = rndstate();
    createbattleground(x, y, BATTLE_FIELD);
    // An unmoved position shows that the build gave up without drawing or reseeding.
    EXPECT_EQ(rndstate().pos, before.pos);
    EXPECT_EQ(batready, 0);
    EXPECT_EQ(wallx, -1);
    EXPECT_EQ(batgates, -1);
    EXPECT_EQ(batstarve, 100);
    EXPECT_EQ(volleyhit[3], 0);
    EXPECT_EQ(battlesummons[12], 0);
    EXPECT_EQ(batloot[0], 0);
    // Every 97th column is sampled up to the largest width, not batwidth, because the whole array
    // has to be empty.
    for (int32_t c = 0; c < MAXBATWIDTH; c += 97)
      for (int32_t r = 0; r < BATROWS; r++) {
        EXPECT_EQ(battlefield[c * BATROWS + r].unit, -1);
        EXPECT_EQ(battlefield[c * BATROWS + r].terr, -1);
      }
  }
}

TEST_F(Battleground, TerrainPieces) {
  emptyfield(40);
  debuglevel = 1;
  testing::internal::CaptureStdout();
  // An unknown name answers 0 and places nothing; the message is printed with the debug log on.
  EXPECT_EQ(placeterrunit("No Such Piece", 3, 3, -1, 0, 0, 0), 0);
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_NE(log.find("*** No terrunit called No Such Piece\n"), std::string::npos) << log;
  // After the cell come the facing, the bits for flags2, and an extra ability with its value. The
  // answer is 1 for a piece newly placed.
  EXPECT_EQ(placeterrunit("Wooden Gate", 3, 3, 1, bit(5), FX_SHIPID, 42), 1);
  const int32_t t = batcell(3, 3)->terr;
  ASSERT_GE(t, 0);
  EXPECT_EQ(unittab[t].mnr, woodengate);
  EXPECT_EQ(unittab[t].owner, PL_TERRAIN);
  EXPECT_TRUE(unittab[t].flags & UST_TEMPORARY);
  EXPECT_TRUE(unittab[t].flags2 & bit(5));
  EXPECT_EQ(unittab[t].bat[0], 1);
  EXPECT_EQ(getextraability(t, FX_SHIPID), 42);
  // A piece already there is answered, a piece that does not fit is taken
  // away again.
  EXPECT_EQ(placeterrunit("Port Quarter", 3, 3, -1, 0, 0, 0), t);
  // The next piece takes the slot after the last one, so before + 1 is where to look for the piece
  // that was taken away. The field has columns 0 to 39, which puts column 40 just outside.
  const int32_t before = unitlast;
  EXPECT_EQ(placeterrunit("Wooden Gate", 40, 3, -1, 0, 0, 0), 0);
  EXPECT_EQ(unittab[before + 1].hp, UNIT_REMOVED);
  // A soldier in the cell keeps the gate out, and the terrain layer there stays empty.
  stand(soldier(1), 10, 10);
  EXPECT_EQ(placeterrunit("Wooden Gate", 10, 10, -1, 0, 0, 0), 0);
  EXPECT_EQ(batcell(10, 10)->terr, -1);
}

namespace {

// A built battleground: the bytes of the whole grid, every column, the
// record of each unit and piece cell by cell, and the generator after.
struct builtground {
  std::vector<uint8_t> grid;
  std::vector<std::vector<uint8_t>> records;
  randstate after;
  int32_t width;
};

builtground buildat(uint32_t seed) {
  seedrnd(seed);
  createbattleground(BATX, BATY, BATTLE_FIELD);
  builtground b;
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(battlefield);
  // The whole array is taken, past batwidth as well, so squares left over from a wider
  // battleground show up as a difference.
  b.grid.assign(bytes, bytes + sizeof battlefield);
  // The order is fixed, square by square with the unit before the terrain piece, so two lists of
  // records can be compared directly.
  for (const batsquare &s : battlefield)
    for (const int32_t u : {s.unit, s.terr}) {
      if (u < 0) continue;
      const uint8_t *r = reinterpret_cast<const uint8_t *>(&unittab[u]);
      b.records.emplace_back(r, r + sizeof(unit));
    }
  b.after = rndstate();
  b.width = batwidth;
  return b;
}

}  // namespace

TEST_F(Battleground, ABattlegroundBuiltAfterAnotherIsBuiltAfresh) {
  writemap("citadel", {{19, 9, static_cast<int16_t>(woodengate)}, {22, 3, static_cast<int16_t>(tree)}});
  const struct {
    const char *what;
    uint64_t terrspec;
    int32_t fort;
  } grounds[] = {
      {"a field", 0, 0},
      {"a forest", TSPEC_FOREST, 0},
      {"a mountain", TSPEC_MOUNTAIN, 0},
      {"a siege", 0, WALLS | IRONGATE | 8},
      {"a sea battle", TSPEC_WATER, 0},
      {"a sea of kelp", TSPEC_WATER | TSPEC_FOREST, 0},
  };
  // The battleground built before: none on an emptied grid, the same one,
  // and a wider sea battle whose columns reach past every other.
  const char *befores[] = {"an emptied grid", "the same battleground", "a wider sea battle"};
  army(0, 4, 1);
  army(1, 3, 2);
  for (const auto &g : grounds) {
    SCOPED_TRACE(g.what);
    std::vector<builtground> built;
    for (const char *before : befores) {
      SCOPED_TRACE(before);
      // The loop copies the pointers out of befores, so comparing addresses is enough to tell
      // which entry this is.
      if (before == befores[0]) {
        clearbattleground();
        batwidth = 0;
      } else if (before == befores[2]) {
        site(TSPEC_WATER, 0);
        createbattleground(BATX, BATY, BATTLE_FIELD);
        // Were this battle not wider than the others, it would leave nothing beyond their columns
        // and the case would prove nothing.
        ASSERT_EQ(batwidth, 88);
      } else {
        site(g.terrspec, g.fort);
        createbattleground(BATX, BATY, BATTLE_FIELD);
      }
      // The wider sea battle has changed the terrain row, so the ground's own shape is set again
      // before the build that is kept.
      site(g.terrspec, g.fort);
      built.push_back(buildat(31337));
    }
    // The build on the emptied grid is the pattern; the other two must match it byte for byte and
    // leave the generator in the same state.
    for (size_t i = 1; i < built.size(); i++) {
      SCOPED_TRACE(befores[i]);
      EXPECT_EQ(built[i].width, built[0].width);
      EXPECT_TRUE(built[i].grid == built[0].grid);
      EXPECT_EQ(built[i].records, built[0].records);
      EXPECT_EQ(built[i].after.pos, built[0].after.pos);
      EXPECT_EQ(built[i].after.rot, built[0].after.rot);
      EXPECT_EQ(built[i].after.xr, built[0].after.xr);
    }
  }
  // The next tests expect no sea battle.
  site(0, 0);
  // TearDown restores the terrain row but not this global, so it is put back by hand.
  batsea = 0;
}

TEST_F(Battleground, APieceNameOfTwoTemplatesIsDrawnForEachPiece) {
  // A second "Port", in a row the battle does not need otherwise: each port
  // side of every ship draws which of the two it is, as mn2n does, rather
  // than keeping the first answer.
  const int32_t port = mn2n("Port", 0), second = tmpl("Spearman");
  ASSERT_GE(port, 0);
  plaintemplate(second, "Port");
  site(TSPEC_WATER, 0);
  // Four small ships have several port pieces each, as columns 23 and 28 of a single ship show in
  // the test of the rows, which leaves enough draws for both templates to turn up. The build seeds
  // itself from the square, so the outcome does not change from run to run.
  army(0, 4, 1);
  createbattleground(BATX, BATY, BATTLE_FIELD);
  EXPECT_GT(cellsof(port).size(), 0u);
  EXPECT_GT(cellsof(second).size(), 0u);
  site(0, 0);
  batsea = 0;
}
