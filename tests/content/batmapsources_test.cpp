// The battle-map sources of gamedata/batmaps: every site's map compiles,
// loads whole at its least width and holds what its battles need, and the
// compiler refuses broken sources naming file, line and field.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batmapdata.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "content/batmap.h"
#include "runtime/dirs.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "tabletext.h"
#include "units/montab.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/terrain.h"

namespace {

// Compiles the battle-map sources once into a shared list and holds it against the maps
// choosebatmap hands out, the battlefield loadbatmap builds from the compiled bytes, and the
// layout a siege needs. Both loaders fill their static list on first use, and sources() calls
// tablemonsters() first because pieces are stored as template numbers. The last test feeds short
// texts straight to compilebatmap to see which message each mistake brings. BX and BY go to batx
// and baty and to loadbatmap alike.
constexpr int32_t BX = 5, BY = 5;

// The template table as the tools read it, once for all tests.
const std::vector<monsterrow> &tablemonsters() {
  static std::vector<monsterrow> monsters;
  if (monsters.empty()) {
    std::vector<weapon> weapons;
    std::vector<spritesection> sections;
    const std::string dir = VRK5_GAMEDATA;
    // The order counts: loadmonsters takes the weapons and sections filled by the two calls before
    // it, and && stops at the first that fails.
    EXPECT_TRUE(loadweapons(dir, weapons) && loadspritesections(dir, sections) &&
                loadmonsters(dir, weapons, sections, monsters));
  }
  return monsters;
}

const std::vector<batmapsrc> &sources() {
  static std::vector<batmapsrc> maps;
  // A flag of its own, since a failed compile may leave the list empty: the failure is then
  // reported once and not again by every later caller.
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    EXPECT_TRUE(loadbatmapsources(VRK5_GAMEDATA, tablemonsters(), maps));
  }
  return maps;
}

const batmapsrc *source(const std::string &name) {
  for (const batmapsrc &m : sources())
    if (m.name == name) return &m;
  return nullptr;
}

// Every map a battle can call for: each map byte plain and upgraded, and
// the cave tunnel; with the least width creation gives it.
struct sitemap {
  std::string name;
  int32_t least;
};
std::vector<sitemap> sitemaps() {
  std::vector<sitemap> out;
  auto add = [&](const batmapchoice &c) {
    if (!c.name[0]) return;
    for (const sitemap &s : out)
      if (s.name == c.name) return;
    // When several choices name the same map, the first one sets its width. A minwidth below
    // MINBATWIDTH, such as 0, is raised to it.
    out.push_back({c.name, std::max(MINBATWIDTH, c.minwidth)});
  };
  for (int32_t b = 1; b <= FORT_MAPMASK; b++) {
    add(choosebatmap(b | WALL_WALLS, 0, 0));
    add(choosebatmap(b | WALL_WALLS, 1, 0));
  }
  add(choosebatmap(0, 0, 9));
  return out;
}

// The map bytes of the terrains whose fortification has walls.
std::set<int32_t> siegebytes() {
  std::set<int32_t> out;
  for (int32_t t = 0; t <= terrainlast; t++)
    if (terraintab[t].fort & WALL_WALLS) out.insert(terraintab[t].fort & FORT_MAPMASK);
  return out;
}

// Compares only the stored col and row and not how far a body reaches, so a square merely covered
// by a neighbouring piece answers -1.
int32_t pieceat(const batmapsrc &m, int32_t c, int32_t r) {
  for (const batmappiece &p : m.pieces)
    if (p.col == c && p.row == r) return p.mnr;
  return -1;
}

// The number indexes montab directly, so callers must rule out the -1 of pieceat first.
bool wallpart(int32_t mnr) {
  for (const fxpair &p : montab[mnr].fx)
    if (p.id == FX_WALLPART && p.value > 0) return true;
  return false;
}

class BatMapSources : public unitworld {
 protected:
  testdirs dirs;
  // The base set-up runs first and the battle settings are laid over it; TearDown goes the other
  // way round, so the editor mode does not leak into later tests.
  void SetUp() override {
    unitworld::SetUp();
    batmapeditormode = 1;  // every crop stands whatever the season
    batx = BX;
    baty = BY;
  }
  void TearDown() override {
    batmapeditormode = 0;
    unitworld::TearDown();
  }
};

}  // namespace

TEST_F(BatMapSources, EverySiteHasExactlyOneSourceAndItsLeastWidth) {
  const std::vector<sitemap> sites = sitemaps();
  // 56 distinct names, each found among exactly 56 sources, leave no room for a spare or doubled
  // source. A new site must raise this number.
  EXPECT_EQ(sites.size(), 56u);
  EXPECT_EQ(sources().size(), sites.size());
  for (const sitemap &s : sites) {
    SCOPED_TRACE(s.name);
    EXPECT_NE(source(s.name), nullptr);
    EXPECT_EQ(batmapleastwidth(s.name), s.least);
  }
}

TEST_F(BatMapSources, EveryMapLoadsWholeAtItsLeastWidth) {
  const int32_t tree = mn2n("Tree", 0);
  // The number from the game's table goes into the file bytes while the pieces carry numbers from
  // the tools' table, so both must count templates alike.
  ASSERT_EQ(batmaptemplate(tablemonsters(), "Tree"), tree);
  const std::string path = std::string(filepath_batmaps) + "/site.vrkm";
  for (const sitemap &s : sitemaps()) {
    SCOPED_TRACE(s.name);
    const batmapsrc *m = source(s.name);
    ASSERT_NE(m, nullptr);
    const std::vector<uint8_t> bytes = batmapfilebytes(*m, tree);
    writetestfile(path, std::string(bytes.begin(), bytes.end()));
    removetempmen();
    clearbattleground();
    batwidth = s.least;
    ASSERT_EQ(loadbatmap(path.c_str(), batwidth / 2, BX, BY), 1);
    // Every piece stands where the source put it, and nothing else does.
    size_t placed = 0;
    for (int32_t c = 0; c < batwidth; c++)
      for (int32_t r = 0; r < BATROWS; r++)
        if (batcell(c, r)->terr >= 0) placed++;
    EXPECT_EQ(placed, m->pieces.size());
    // The map's middle column lands on the field's middle column. Each width is halved by itself:
    // a field of 40 and a map of 33 give 20 - 16 = 4, where half the difference would give 3.
    const int32_t left = batwidth / 2 - m->width / 2;
    for (const batmappiece &p : m->pieces) {
      const int32_t t = batcell(left + p.col, p.row)->terr;
      ASSERT_GE(t, 0) << p.col << "," << p.row;
      EXPECT_EQ(unittab[t].mnr, p.mnr);
    }
    // Every cell of the file lands on the battlefield with its marks.
    for (int32_t r = 0; r < BATROWS; r++)
      for (int32_t j = 0; j < m->width; j++) {
        ASSERT_TRUE(left + j >= 0 && left + j < batwidth);
        // Marks lie row by row, so cell j of row r is at r * width + j; the whole flag word must
        // match, so an extra flag fails too.
        EXPECT_EQ(batcell(left + j, r)->flags, m->marks[r * m->width + j]) << j << "," << r;
      }
  }
}

TEST_F(BatMapSources, SiegeMapsHaveTheirWallGatesAndLines) {
  for (int32_t b : siegebytes()) {
    for (int32_t upgraded = 0; upgraded <= 1; upgraded++) {
      const batmapchoice choice = choosebatmap(b | WALL_WALLS, upgraded, 0);
      if (!choice.name[0]) continue;
      SCOPED_TRACE(choice.name);
      const batmapsrc *m = source(choice.name);
      ASSERT_NE(m, nullptr);
      // The wall stands in the middle column. At a width of 32 that is column 16: the wall line is
      // 15, columns 11 to 15 hold no wall piece, guards stand from 17 on and torment marks lie in
      // 0 to 15.
      const int32_t h = m->width / 2;
      int32_t gates = 0, guards = 0, torment = 0, torment2 = 0;
      const int32_t gate = mn2n("Wooden Gate", 0);
      for (int32_t r = 0; r < BATROWS; r++) {
        const int32_t w = pieceat(*m, h, r);
        // Fatal, because wallpart would index montab with -1.
        ASSERT_GE(w, 0) << "the wall column is open in row " << r;
        EXPECT_TRUE(wallpart(w)) << "row " << r;
        if (w == gate) gates++;
        // The magic walls run from the wall line towards the attackers over
        // cells free of wall pieces.
        EXPECT_TRUE(m->marks[r * m->width + h - 1] & BSQ_WALLLINE) << "row " << r;
        for (int32_t c = h - 5; c < h; c++) {
          const int32_t t = pieceat(*m, c, r);
          EXPECT_FALSE(t >= 0 && wallpart(t)) << c << "," << r;
        }
        for (int32_t c = 0; c < m->width; c++) {
          const uint32_t f = m->marks[r * m->width + c];
          if (f & BSQ_GUARD) {
            guards++;
            EXPECT_GT(c, h);
          }
          if (f & (BSQ_TORMENT | BSQ_TORMENT2)) {
            EXPECT_LT(c, h);
          }
          if (f & BSQ_WALLLINE) {
            EXPECT_EQ(c, h - 1);
          }
          torment += (f & BSQ_TORMENT) != 0;
          torment2 += (f & BSQ_TORMENT2) != 0;
        }
      }
      EXPECT_GE(gates, 2);
      EXPECT_GT(guards, 0);
      EXPECT_EQ(torment, BATROWS);
      EXPECT_EQ(torment2, BATROWS);
    }
  }
}

TEST_F(BatMapSources, UpgradedSitesAreStrongerThanTheirBase) {
  const char *const pairs[][2] = {{"port", "portupgr"}, {"village", "villageupgr"}, {"oasis", "oasisupgr"}};
  for (const auto &p : pairs) {
    SCOPED_TRACE(p[1]);
    const batmapsrc *base = source(p[0]), *upgr = source(p[1]);
    ASSERT_TRUE(base && upgr);
    // Only wall parts count, so added pieces of other kinds cannot make a site stronger here; the
    // upgraded sum must be larger, not equal.
    auto strength = [](const batmapsrc &m) {
      int64_t hp = 0;
      for (const batmappiece &q : m.pieces)
        if (wallpart(q.mnr)) hp += montab[q.mnr].hp;
      return hp;
    };
    EXPECT_GT(strength(*upgr), strength(*base));
  }
}

TEST_F(BatMapSources, BrokenSourcesAreRefusedNamingFileLineAndField) {
  auto text = [](const std::string &width, const std::string &oddrow, const std::string &extra) {
    std::string t = "# a test map\nwidth " + width + "\nground . 0\nground ~ 13\nrows\n";
    for (int32_t r = 0; r < BATROWS; r++) t += (r == 3 && !oddrow.empty() ? oddrow : std::string(32, '.')) + "\n";
    return t + extra;
  };
  const std::string row = std::string(32, '.');
  const struct {
    const char *what, *file;
    std::string source;
    const char *message;
  } cases[] = {
      {"an unknown template", "lowwall.txt", text("32", "", "piece 3 4 Dragon Wall\n"), "lowwall.txt:26: piece: unknown template"},
      {"an index past the templates of a name", "lowwall.txt", text("32", "", "piece 3 4 99:Tree\n"),
       "lowwall.txt:26: piece: unknown template"},
      {"an unknown mark", "lowwall.txt", text("32", "", "mark 3 4 guard moat\n"), "lowwall.txt:26: mark: unknown mark 'moat'"},
      {"a ground class past 28", "lowwall.txt", "width 32\nground x 29\n", "lowwall.txt:2: ground:"},
      {"a negative ground class", "lowwall.txt", "width 32\nground x -1\n", "lowwall.txt:2: ground:"},
      {"a row of another width", "lowwall.txt", text("32", row + ".", ""), "lowwall.txt:9: rows: 33 cells"},
      {"a character with no ground", "lowwall.txt", text("32", row.substr(1) + "x", ""), "lowwall.txt:9: rows: column 31"},
      {"a map narrower than its least width", "towerbridge.txt", text("32", "", ""), "towerbridge.txt:2: width:"},
      {"too few rows", "lowwall.txt", "width 32\nground . 0\nrows\n" + row + "\n", "lowwall.txt: rows: 1 rows"},
      {"a piece beyond the width", "lowwall.txt", text("32", "", "piece 32 4 Tree\n"), "lowwall.txt:26: piece: column 32"},
      {"a piece over another", "lowwall.txt", text("32", "", "piece 3 4 Stone Wall\npiece 3 3-4 Tree\n"),
       "lowwall.txt:27: piece: 'Tree' at 3,3 overlaps"},
      {"a row past the field", "lowwall.txt", text("32", "", "mark 3 20 guard\n"), "lowwall.txt:26: row:"},
      {"an unknown keyword", "lowwall.txt", text("32", "", "moat 3 4\n"), "lowwall.txt:26: line: unknown keyword"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t before = tableerrors;
    batmapsrc out;
    testing::internal::CaptureStderr();
    const bool ok = compilebatmap(c.file, c.source, tablemonsters(), out);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_GT(tableerrors, before);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
  }
  // The same text with nothing wrong compiles.
  batmapsrc out;
  EXPECT_TRUE(compilebatmap("lowwall.txt", text("32", "", "piece 3 3-4 Tree\nmark 3 4 guard\n"), tablemonsters(), out));
  // The range 3-4 sets one tree, not one for each row; the mark at column 3, row 4 is cell 4 * 32
  // + 3 = 131 and holds nothing but guard.
  EXPECT_EQ(out.pieces.size(), 1u);
  EXPECT_EQ(out.marks[4 * 32 + 3], BSQ_GUARD);
}
