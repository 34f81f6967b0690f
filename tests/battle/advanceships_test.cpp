// The fleets closing in: which ship parts sail, where they stop, what they
// wreck and carry along, and the lines they log.
#include "battle/advanceships.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batmove.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "runtime/log.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

// The fixture writes this template itself, so what a ship part can do is decided entirely in
// SetUp.
constexpr int32_t SHIPDECK = 1960;
constexpr int32_t WIDTH = 40;  // the meeting columns are 19 for the attackers and 20 for the defenders

using cells = std::vector<std::pair<int32_t, int32_t>>;

// Gives each test an empty field of 40 columns and one ship part template. Fleet sizes and the
// round are globals, so a test sets them before it calls advanceships, and TearDown puts them back
// to zero.
class AdvanceShips : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(SHIPDECK, "Test Deck");
    // A ship part cannot walk by itself, so a changed position in these tests comes from the
    // advance. SPEC_WALKON lets riders stand on it.
    montab[SHIPDECK].move = MV_IMMOBILE | MV_STATIONARY;
    montab[SHIPDECK].spec = SPEC_INANIMATE | SPEC_WALKON;
    giveability(SHIPDECK, FX_SHIPPART, 2);
    // The limit is only ever raised here, so a higher value from the base set-up stays.
    if (monlast < SHIPDECK) monlast = SHIPDECK;
    emptyfield(WIDTH);
    debuglevel = 0;
  }
  void TearDown() override {
    debuglevel = 0;
    // Left standing, these globals would carry a fleet and a round number into the next test.
    batattships = batdefships = 0;
    batround = 0;
    batworld::TearDown();
  }
};

// The terrain piece's anchor as "col,row", or "off".
std::string terrat(int32_t t) {
  // The first match wins, going down each column from the left. A wrecked piece is in no cell and
  // gives "off".
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++)
      if (batcell(c, r)->terr == t) return std::to_string(c) + "," + std::to_string(r);
  return "off";
}

std::string unitat(int32_t u) {
  // Both are filled in by findbatunit and are read only after it reports success.
  int32_t c, r;
  if (!findbatunit(u, c, r)) return "off";
  return std::to_string(c) + "," + std::to_string(r);
}

// Uses the same format as terrat and unitat, so that positions compare as plain strings.
std::string cellname(std::pair<int32_t, int32_t> cell) {
  return std::to_string(cell.first) + "," + std::to_string(cell.second);
}

// The ships' log lines of one call.
std::string shiplog() {
  // Logging is on only around the one call. Every use of this helper moves the fleets again, so a
  // test calls it once per field, even when it ignores the returned text.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  advanceships();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  std::istringstream in(out);
  std::string line, kept;
  // Other log lines are dropped. The last prefix has no colon because it must match both the bare
  // "gatherships" line and those that name a row.
  while (std::getline(in, line))
    if (line.rfind("advanceships:", 0) == 0 || line.rfind("boatstats:", 0) == 0 || line.rfind("gatherships", 0) == 0)
      kept += line + "\n";
  return kept;
}

TEST_F(AdvanceShips, FleetsCloseInColumnByColumn) {
  // The parts next to each other in the first case show why order matters: the one from column 9
  // ends in column 10, which the one ahead must have left by then, or it would be in the way.
  const struct {
    const char *name;
    int32_t a, d, round;
    cells parts;  // ship parts, each with a rider of the attacker's on it
    cells after;  // where the parts and their riders are afterwards
    int32_t attcol, attmoved, defcol;
  } cases[] = {
      {"attackers sail toward the middle", 2, 1, 1, {{10, 5}, {9, 5}, {0, 6}}, {{11, 5}, {10, 5}, {1, 6}}, 19, 1,
       20},
      {"a part at the meeting column holds the attackers", 2, 1, 3, {{19, 4}, {10, 5}}, {{19, 4}, {10, 5}}, 19, 0,
       20},
      {"the last column before the meeting one still sails", 1, 1, 5, {{18, 4}}, {{19, 4}}, 19, 1, 20},
      {"with no defending boats the attackers sail further", 1, 0, 7, {{19, 4}, {20, 5}}, {{20, 4}, {21, 5}}, 25,
       1, 20},
      {"and stop at that further column", 1, 0, 21, {{25, 4}, {20, 5}, {10, 5}}, {{25, 4}, {20, 5}, {10, 5}}, 25, 0,
       20},
      {"defenders sail toward the middle", 1, 1, 9, {{21, 3}, {30, 3}, {39, 7}}, {{20, 3}, {29, 3}, {38, 7}}, 19,
       1, 20},
      {"a part at their meeting column holds the defenders", 1, 1, 1, {{20, 3}, {30, 3}}, {{20, 3}, {30, 3}}, 19,
       1, 20},
      {"with no attacking boats the defenders sail further", 0, 1, 1, {{15, 3}, {19, 4}}, {{14, 3}, {18, 4}}, 19, 0,
       14},
      {"and stop at that further column", 0, 1, 1, {{14, 3}, {19, 4}, {30, 3}}, {{14, 3}, {19, 4}, {30, 3}}, 19, 0,
       14},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Starts unit numbering afresh, so the units of earlier cases do not pile up.
    unitlast = -1;
    emptyfield(WIDTH);
    batattships = c.a;
    batdefships = c.d;
    batround = c.round;
    std::vector<int32_t> parts, riders;
    for (const auto &[col, row] : c.parts) {
      parts.push_back(piece(SHIPDECK, col, row));
      riders.push_back(stand(soldier(0), col, row));
    }
    // The advance lasts 10 rounds when both sides have boats and 22 when one has none. That is why
    // round 21 still logs an advance in the case without defenders.
    const int32_t advtime = c.a == 0 || c.d == 0 ? 22 : 10;
    // The whole text is compared, so an extra line or another order fails too. The attackers' dx
    // falls to 0 when they are held, while the defenders' stays -1 even when nothing of theirs
    // moves.
    const std::string expect = "boatstats: " + std::to_string(c.a) + " " + std::to_string(c.d) + ", warturn " +
                               std::to_string(c.round) + ", boatadvtime " + std::to_string(advtime) + "\n" +
                               "advanceships: attackers " + std::to_string(c.a) + "/" + std::to_string(c.d) +
                               ", x" + std::to_string(c.attcol) + ", dx" + std::to_string(c.attmoved) + "\n" +
                               "advanceships: defenders " + std::to_string(c.a) + "/" + std::to_string(c.d) +
                               ", x" + std::to_string(c.defcol) + ", dx-1\n";
    EXPECT_EQ(shiplog(), expect);
    for (size_t i = 0; i < parts.size(); i++) {
      EXPECT_EQ(terrat(parts[i]), cellname(c.after[i])) << "part " << i;
      EXPECT_EQ(unitat(riders[i]), cellname(c.after[i])) << "rider " << i;
      const batsquare *s = batcell(c.after[i].first, c.after[i].second);
      // The slide has the opposite sign to the step: going from column 10 to 11 starts at -999,
      // going from 21 to 20 starts at 999, and a part that stayed has 0.
      const int32_t slide = c.after[i] == c.parts[i] ? 0 : c.after[i].first > c.parts[i].first ? -999 : 999;
      EXPECT_EQ(s->anim[BATANIM_TERRX], slide) << "part " << i;
      EXPECT_EQ(s->anim[0], slide) << "rider " << i;
    }
  }
}

TEST_F(AdvanceShips, EvenRoundsAndLateRoundsOnlyCount) {
  // With both fleets, round 21 is past the 10 rounds of advance and the closing after them. With
  // one fleet the advance takes 22 rounds, so it needs round 33 to be past both.
  const struct {
    const char *name;
    int32_t a, d, round;
  } cases[] = {
      {"an even round", 1, 1, 2},
      {"past the closing of ranks", 1, 1, 21},
      {"past the longer closing of ranks", 1, 0, 33},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unitlast = -1;
    emptyfield(WIDTH);
    batattships = c.a;
    batdefships = c.d;
    batround = c.round;
    const int32_t part = piece(SHIPDECK, 10, 5);
    const std::string log = shiplog();
    EXPECT_EQ(log.rfind("boatstats: ", 0), 0u) << log;
    EXPECT_EQ(log.find("advanceships:"), std::string::npos) << log;
    EXPECT_EQ(log.find("gatherships"), std::string::npos) << log;
    EXPECT_EQ(terrat(part), "10,5");
  }
}

TEST_F(AdvanceShips, ASailingPartWrecksWhatIsAheadAndLeavesABlockedRiderBehind) {
  batattships = batdefships = 1;
  batround = 1;
  const int32_t part = piece(SHIPDECK, 10, 5);
  const int32_t rider = stand(soldier(0), 10, 5);
  const int32_t wall = piece(WALLPIECE, 11, 5);
  // This soldier shares the cell with the wall. The wall is wrecked, but the soldier stays and
  // keeps the rider from following its deck.
  const int32_t inway = stand(soldier(1), 11, 5);
  const int32_t lone = piece(SHIPDECK, 10, 6);
  shiplog();
  EXPECT_LT(unittab[wall].hp, 1);
  EXPECT_EQ(terrat(wall), "off");
  EXPECT_EQ(terrat(part), "11,5");
  EXPECT_EQ(unitat(rider), "10,5");
  // A rider left behind must not get a slide, since it did not move.
  EXPECT_EQ(batcell(10, 5)->anim[0], 0);
  EXPECT_EQ(unitat(inway), "11,5");
  EXPECT_EQ(terrat(lone), "11,6");
  // A cell that a part has sailed out of holds no terrain piece, which is -1.
  EXPECT_EQ(batcell(10, 6)->terr, -1);
  EXPECT_EQ(batcell(10, 5)->terr, -1);
}

TEST_F(AdvanceShips, ARiderNeedsRoomForItsWholeFootprint) {
  batattships = batdefships = 1;
  batround = 1;
  const int32_t top = piece(SHIPDECK, 10, 5);
  piece(SHIPDECK, 10, 6);
  piece(SHIPDECK, 9, 5);
  piece(SHIPDECK, 9, 6);
  // The body covers columns 9 and 10 in rows 5 and 6. One step right needs 11,5 and 11,6, and the
  // second is taken, so it stays although its anchor's own path is free.
  const int32_t big = stand(soldier(0, body(2, 2)), 9, 5);
  const int32_t below = stand(soldier(1), 11, 6);
  shiplog();
  EXPECT_EQ(terrat(top), "11,5");
  EXPECT_EQ(unitat(big), "9,5");
  EXPECT_EQ(unitat(below), "11,6");
}

TEST_F(AdvanceShips, AfterTheAdvanceTheFleetsCloseRanksTowardTheMiddleRows) {
  // The closing starts after the advance time, at round 11 for two fleets and 23 for one, and only
  // odd rounds move anything.
  const struct {
    const char *name;
    int32_t a, d, round;
    bool gathers;
  } cases[] = {
      {"the first round of the closing", 1, 1, 11, true},
      {"its last round", 1, 1, 19, true},
      {"an even round of it", 1, 1, 12, false},
      {"the first round after the longer advance", 1, 0, 23, true},
      {"past the longer closing", 1, 0, 33, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unitlast = -1;
    emptyfield(WIDTH);
    batattships = c.a;
    batdefships = c.d;
    batround = c.round;
    const int32_t upper = piece(SHIPDECK, 4, 5);
    const int32_t rider = stand(soldier(0), 4, 5);
    const int32_t rock = piece(WALLPIECE, 4, 6);
    const int32_t lower = piece(SHIPDECK, 30, 14);
    const int32_t middle = piece(SHIPDECK, 8, 10);
    const std::string log = shiplog();
    // Row 10 holds a part, so neither half takes row 10's neighbours; row 6
    // takes row 5's part (the rock in its way is wrecked, the rider comes
    // along) and row 13 takes row 14's.
    EXPECT_EQ(terrat(middle), "8,10");
    if (c.gathers) {
      // In the log "upwards" goes with a growing row number, here from 5 to 6, and "downwards"
      // with a shrinking one, from 14 to 13. Columns do not change.
      EXPECT_NE(log.find("gatherships\n"), std::string::npos) << log;
      EXPECT_NE(log.find("gatherships upwards to y=6\n"), std::string::npos) << log;
      EXPECT_NE(log.find("gatherships downwards to y=13\n"), std::string::npos) << log;
      EXPECT_EQ(log.find("to y=10"), std::string::npos) << log;
      EXPECT_EQ(terrat(upper), "4,6");
      EXPECT_EQ(unitat(rider), "4,6");
      EXPECT_LT(unittab[rock].hp, 1);
      EXPECT_EQ(terrat(lower), "30,13");
    } else {
      // Without a closing nothing is wrecked either, so the rock keeps its cell.
      EXPECT_EQ(log.find("gatherships"), std::string::npos) << log;
      EXPECT_EQ(terrat(upper), "4,5");
      EXPECT_EQ(unitat(rider), "4,5");
      EXPECT_EQ(terrat(rock), "4,6");
      EXPECT_EQ(terrat(lower), "30,14");
    }
  }
}

}  // namespace
