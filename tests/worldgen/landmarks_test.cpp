#include "worldgen/landmarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "fullworld.h"
#include "genworld.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldlog.h"

namespace {

using squareset = std::set<std::pair<int32_t, int32_t>>;

constexpr int16_t TERR_HOUSERUINS = 184;  // what farms fall to

squareset squaresof(int32_t t) {
  squareset at;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].terrain == t) at.insert({x, y});
  return at;
}

// Every square of the set reaches every other through the set, one step
// west, east, north or south at a time.
bool connected(const squareset &set) {
  if (set.empty()) return true;
  squareset reached = {*set.begin()};
  std::vector<std::pair<int32_t, int32_t>> todo = {*set.begin()};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    const std::pair<int32_t, int32_t> next[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto &n : next)
      if (set.count(n) && reached.insert(n).second) todo.push_back(n);
  }
  return reached.size() == set.size();
}

struct clearcase {
  const char *what;
  int16_t terrain;
  int16_t ground;
  uint32_t spec;
  int16_t becomes;  // -1: the land stays as it is
};

}  // namespace

// The founders of a capital clear ten squares of a walk: each of the land
// takes the plain form of its kind.
TEST(Landmarks, ClearingTurnsLandIntoItsPlainForm) {
  const clearcase cases[] = {
      {"farms on grass", TERR_FARM, GR_GRASS, 0, TERR_PLAIN},
      {"farms on snow", TERR_FARM, GR_SNOW, 0, TERR_TUNDRA},
      {"farms on sand", TERR_FARM, GR_SAND, 0, TERR_DESERT},
      {"farms on savanna", TERR_FARM, GR_SAVANNA, 0, TERR_SAVANNA},
      {"jungle", TERR_JUNGLE, 2, 0, TERR_PLAIN},
      {"shadow wood", TERR_SHADOWWOOD, GR_GRASS, 0, TERR_FOREST},
      {"hamlets stay", TERR_HAMLET, GR_GRASS, 0, -1},
      {"open desert stays", TERR_DESERT, GR_SAND, 0, -1},
      {"shallow sea stays", TERR_SHALLOWSEA, GR_GRASS, 0, -1},
      {"flooded farms stay", TERR_FARM, GR_GRASS, SQ_FLOODED, -1},
  };
  for (const clearcase &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({{20, 20, c.terrain}});
    for (int32_t x = 0; x < 20; x++)
      for (int32_t y = 0; y < 20; y++) {
        squares[x][y].ground = c.ground;
        squares[x][y].spec = c.spec;
      }
    seedworld(4);
    cleararea(10, 10, CLEARAREA_SQUARES);
    int32_t same = 0;
    for (int32_t x = 0; x < 20; x++)
      for (int32_t y = 0; y < 20; y++) same += squares[x][y].terrain == c.terrain;
    if (c.becomes < 0) {
      EXPECT_EQ(same, 400);
      continue;
    }
    const squareset cleared = squaresof(c.becomes);
    EXPECT_EQ(cleared.size(), static_cast<size_t>(CLEARAREA_SQUARES));
    EXPECT_EQ(same, 400 - CLEARAREA_SQUARES);
    EXPECT_TRUE(cleared.count({10, 10}));
    EXPECT_TRUE(connected(cleared));
  }
}

TEST(Landmarks, ClearingKeepsToVeltmark) {
  // From the corner the walk finds its ten squares on Veltmark alone.
  makeworld({{20, 20, TERR_FARM}, {20, 20, TERR_FARM}});
  seedworld(6);
  cleararea(19, 0, CLEARAREA_SQUARES);
  const squareset cleared = squaresof(TERR_PLAIN);
  EXPECT_EQ(cleared.size(), static_cast<size_t>(CLEARAREA_SQUARES));
  for (const auto &[x, y] : cleared) EXPECT_EQ(getplane(x, y), PLANE_VELTMARK);
  // A Veltmark of nine squares cannot give ten.
  makeworld({{3, 3, TERR_FARM}, {20, 20, TERR_FARM}});
  seedworld(6);
  const std::string log = capturedlog([] { cleararea(1, 1, CLEARAREA_SQUARES); });
  EXPECT_EQ(countonplane(PLANE_VELTMARK, TERR_PLAIN), 9);
  EXPECT_EQ(loglines(log, "cleararea %d failed", 1).size(), 1u) << log;
}

namespace {

struct ruincase {
  const char *what;
  std::vector<std::pair<int32_t, int32_t>> capitals;  // Haunted Capitolium squares
  int32_t capx, capy;                                 // the capital the ruins spread from
};

}  // namespace

// Ruins spread from the capital nearest the middle of Veltmark: every farm
// within half the logged radius falls, counted as the crow flies, and none
// beyond; sites that must stay and the open land stay.
TEST(Landmarks, RuinsFallExactlyAroundTheCapital) {
  constexpr int32_t W = 60, H = 40, CX = W / 2, CY = H / 2;
  const ruincase cases[] = {
      {"capital at the centre", {{CX, CY}, {CX + 3, CY}}, CX, CY},
      {"the nearer of two", {{5, 5}, {CX + 9, CY - 12}}, CX + 9, CY - 12},
      {"the nearer by the larger step", {{CX + 7, CY + 7}, {CX - 8, CY}}, CX + 7, CY + 7},
      {"no capital", {}, -1, -1},
      {"a capital on another plane only", {{W + 2, 2}}, -1, -1},
  };
  for (const ruincase &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({{W, H, TERR_FARM}, {10, 10, TERR_PLAIN}});
    paint(CX - 4, 0, 1, H, TERR_HAMLET);  // hamlets never fall
    paint(CX + 4, 0, 1, H, TERR_PLAIN);
    for (const auto &[x, y] : c.capitals) squares[x][y].terrain = TERR_HAUNTEDCAPITOLIUM;
    const std::string log = capturedlog([] { createruins(35); });
    const auto line = loglines(log, "createruins  rad %d  cap %d,%d", 3);
    ASSERT_EQ(line.size(), 1u) << log;
    EXPECT_EQ(line[0][0], 35 * W / 100);
    EXPECT_EQ(line[0][1], c.capx);
    EXPECT_EQ(line[0][2], c.capy);
    const int32_t reach = 35 * W / 200;
    for (int32_t x = 0; x < W; x++)
      for (int32_t y = 0; y < H; y++) {
        const int16_t t = squares[x][y].terrain;
        if (x == CX - 4) {
          ASSERT_EQ(t, TERR_HAMLET);
          continue;
        }
        if (x == CX + 4) {
          ASSERT_EQ(t, TERR_PLAIN);
          continue;
        }
        if (t == TERR_HAUNTEDCAPITOLIUM) continue;
        const double d = std::sqrt(static_cast<double>((x - c.capx) * (x - c.capx) + (y - c.capy) * (y - c.capy)));
        const bool within = c.capx >= 0 && static_cast<int32_t>(d) <= reach;
        ASSERT_EQ(t, within ? TERR_HOUSERUINS : TERR_FARM) << x << "," << y;
      }
  }
}

namespace {

// A Veltmark of 60 x 40: a sea in the west, a band of hamlets, farms (of
// the second kind, so that the royal castle's farms show).
constexpr int32_t LW = 60, LH = 40, SEAW = 16, HAMLETX = 36;

void landmarkworld() {
  makeworld({{LW, LH, TERR_FARM2}, {10, 10, TERR_PLAIN}});
  paint(0, 0, SEAW, LH, TERR_SHALLOWSEA);
  paint(HAMLETX, 0, 2, LH, TERR_HAMLET);
}

bool isfarmland(int32_t x, int32_t y) {
  return getplane(x, y) == PLANE_VELTMARK && x >= SEAW && (x < HAMLETX || x >= HAMLETX + 2);
}

// The top left square of every 2 x 2 block of the capital's terrains.
squareset blocksof(const capitalblock &b) {
  squareset at;
  for (const auto &[x, y] : squaresof(b.terr[0]))
    if (squares[x + 1][y].terrain == b.terr[1] && squares[x][y + 1].terrain == b.terr[2] &&
        squares[x + 1][y + 1].terrain == b.terr[3])
      at.insert({x, y});
  return at;
}

struct societycase {
  int16_t society;
  int32_t kingscastles, capitals, districts, haunted, plundered;
  bool goldmine;   // one is certain
  int32_t pyramids;
};

}  // namespace

// Each society raises its own landmarks, on dry land that no site holds.
TEST(Landmarks, SocietiesRaiseTheirLandmarksOnFreeLand) {
  const societycase cases[] = {
      {SOC_RANDOM, 0, 0, 0, 0, 0, false, 0},       {SOC_DARKAGES, 0, 0, 0, 0, 0, true, 0},
      {SOC_AGRICULTURAL, 0, 0, 0, 0, 0, false, 0}, {SOC_EMPIRE, 0, 0, 1, 0, 0, false, 0},
      {SOC_FALLENEMPIRE, 0, 0, 0, 1, 0, false, 2}, {SOC_MONARCHY, 1, 0, 0, 0, 0, false, 0},
      {SOC_DAWNEMPIRE, 0, 1, 0, 0, 0, false, 0},   {SOC_DAWNHOBURG, 0, 1, 0, 0, 0, false, 0},
      {SOC_DAWNMALEFIC, 0, 1, 0, 0, 0, false, 0},  {SOC_FALLENUNDEAD, 0, 0, 0, 1, 0, false, 0},
      {SOC_BARBARIAN, 0, 0, 0, 0, 1, false, 0},    {SOC_DWARFAGES, 0, 0, 0, 0, 0, true, 0},
  };
  const int16_t marks[] = {TERR_KINGSCASTLE, TERR_CAPITAL, TERR_MOUNTAINLORDPALACE, TERR_MONUMENTOFORDER,
                           TERR_HOBURGMANUFACTURY, TERR_GOLDMINE, TERR_KATABATIC, TERR_PYRAMIDS};
  for (const societycase &c : cases) {
    for (uint32_t seed = 1; seed <= 3; seed++) {
      SCOPED_TRACE(testing::Message() << "society " << c.society << " seed " << seed);
      landmarkworld();
      seedworld(seed);
      const std::string log = capturedlog([&c] { placelandmarks(c.society); });
      EXPECT_EQ(static_cast<int32_t>(squaresof(TERR_KINGSCASTLE).size()), c.kingscastles);
      EXPECT_EQ(static_cast<int32_t>(squaresof(TERR_CAPITAL).size()), c.capitals);
      EXPECT_EQ(static_cast<int32_t>(blocksof(CAPITAL_DISTRICTS).size()), c.districts);
      EXPECT_EQ(static_cast<int32_t>(blocksof(CAPITAL_HAUNTED).size()), c.haunted);
      EXPECT_EQ(static_cast<int32_t>(blocksof(CAPITAL_PLUNDERED).size()), c.plundered);
      EXPECT_EQ(static_cast<int32_t>(squaresof(TERR_PYRAMIDS).size()), c.pyramids);
      if (c.goldmine) {
        EXPECT_EQ(squaresof(TERR_GOLDMINE).size(), 1u);
      }
      // Every landmark stands on the farmland, none on the sea or the hamlets.
      for (const int16_t t : marks)
        for (const auto &[x, y] : squaresof(t)) EXPECT_TRUE(isfarmland(x, y)) << t << " at " << x << "," << y;
      for (const capitalblock *b : {&CAPITAL_DISTRICTS, &CAPITAL_HAUNTED, &CAPITAL_PLUNDERED})
        for (const auto &[x, y] : blocksof(*b)) {
          EXPECT_TRUE(isfarmland(x, y) && isfarmland(x + 1, y + 1)) << x << "," << y;
        }
      // Gold mines in their mountains; a new capital beside land it cleared.
      for (const auto &[x, y] : squaresof(TERR_GOLDMINE)) EXPECT_GE(countterrnear(x, y, 2, TERR_MOUNTAINS), 1);
      for (const auto &[x, y] : squaresof(TERR_CAPITAL))
        EXPECT_GE(countterrnear(x, y, CLEARAREA_SQUARES, TERR_PLAIN), 1);
      // The royal castle's farms and hamlets are El's.
      for (const auto &[x, y] : squaresof(TERR_KINGSCASTLE)) {
        int32_t el = 0;
        for (int32_t i = x - ROYALFARMS_SPREAD; i <= x + ROYALFARMS_SPREAD; i++)
          for (int32_t j = y - ROYALFARMS_SPREAD; j <= y + ROYALFARMS_SPREAD; j++)
            if (onmap(i, j) && (squares[i][j].spec & SQ_EL)) el++;
        EXPECT_GE(el, 1);
      }
      // A fallen capital lies near the middle; the fallen empire's pyramids
      // stand within two squares of it.
      for (const capitalblock *b : {&CAPITAL_HAUNTED, &CAPITAL_PLUNDERED})
        for (const auto &[x, y] : blocksof(*b)) {
          const int32_t dx = x - LW / 2, dy = y - LH / 2;
          EXPECT_LE(static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy))), LW / 5);
          for (const auto &[px, py] : squaresof(TERR_PYRAMIDS))
            EXPECT_LE(std::max(std::abs(px - x), std::abs(py - y)), 3) << px << "," << py;
        }
      // Katabatic caves say where they are, in their ash and mountains.
      for (const auto &at : loglines(log, "Katabatic cave %d,%d", 2)) {
        EXPECT_EQ(squares[at[0]][at[1]].terrain, TERR_KATABATIC);
        EXPECT_GE(countterrnear(at[0], at[1], LANDMARK_SPREAD, TERR_ASHFIELD) +
                      countterrnear(at[0], at[1], LANDMARK_SPREAD, TERR_MOUNTAINS),
                  1);
      }
      // The ruins spread from the fallen capital over the farms nearby.
      const auto ruins = loglines(log, "createruins  rad %d  cap %d,%d", 3);
      const int32_t ruinpct = getsocietyfx(c.society, SOCFX_RUINS);
      ASSERT_EQ(ruins.size(), ruinpct > 0 ? 1u : 0u) << log;
      if (ruinpct > 0) {
        EXPECT_EQ(ruins[0][0], ruinpct * LW / 100);
        const squareset caps =
            squaresof(c.society == SOC_BARBARIAN ? CAPITAL_PLUNDERED.terr[0] : TERR_HAUNTEDCAPITOLIUM);
        ASSERT_EQ(caps.size(), 1u);
        EXPECT_EQ(ruins[0][1], caps.begin()->first);
        EXPECT_EQ(ruins[0][2], caps.begin()->second);
        EXPECT_GT(squaresof(TERR_HOUSERUINS).size(), 0u);
      } else {
        EXPECT_EQ(squaresof(TERR_HOUSERUINS).size(), 0u);
      }
    }
  }
}
