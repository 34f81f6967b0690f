// The rituals of mastery of every path, cast through the ritual frame by the
// casters of that path with payment: a caster below the level a ritual
// raises to becomes its mastered rank and learns the spells and rituals of
// its new levels; one already that high learns a ritual of the level the
// ritual teaches, and is refused when nothing of that level is left to learn.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/ritknowledge.h"
#include "magic/ritualbyname.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "magic/spells.h"
#include "magic/spelltab.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/stars.h"
#include "units/combat.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

constexpr int32_t OWNER = 2;
constexpr int32_t STOCK = 1000000;
constexpr int32_t W = 24, H = 20;  // each of the ten planes
constexpr int32_t HX = 5, HY = 5;  // the caster's square on the main world
constexpr int32_t REFUSED_NOTHINGTOLEARN = -6;
constexpr int32_t REFUSED = -1;

const int32_t FX_MONTAG = fxid("montag");

// The hundred rituals of mastery: number, path, and the level they raise
// their path to.
struct masteryrow {
  int32_t rnr, pow, up;
};
constexpr masteryrow MASTERYROWS[] = {
    {1, 505, 1},   {2, 505, 2},   {3, 505, 3},   {18, 501, 1},  {19, 501, 2},  {20, 501, 3},  {41, 511, 1},
    {42, 511, 2},  {43, 511, 3},  {78, 503, 1},  {79, 503, 2},  {80, 503, 3},  {91, 504, 1},  {92, 504, 2},
    {93, 504, 3},  {105, 512, 1}, {106, 512, 2}, {107, 512, 3}, {121, 533, 1}, {122, 533, 2}, {123, 533, 3},
    {127, 534, 1}, {128, 534, 2}, {129, 534, 3}, {133, 535, 1}, {134, 535, 2}, {135, 535, 3}, {139, 536, 1},
    {140, 536, 2}, {141, 536, 3}, {145, 537, 1}, {146, 537, 2}, {147, 537, 3}, {151, 538, 1}, {152, 538, 2},
    {153, 538, 3}, {157, 526, 1}, {158, 526, 2}, {159, 526, 3}, {176, 508, 1}, {177, 508, 2}, {178, 508, 3},
    {188, 522, 1}, {189, 522, 2}, {190, 522, 3}, {270, 509, 1}, {271, 509, 3}, {277, 510, 1}, {278, 510, 2},
    {288, 539, 1}, {289, 539, 2}, {290, 539, 3}, {330, 513, 1}, {331, 513, 2}, {332, 513, 3}, {339, 523, 1},
    {340, 523, 2}, {341, 523, 3}, {352, 524, 1}, {353, 524, 2}, {354, 524, 3}, {360, 507, 1}, {361, 507, 2},
    {362, 507, 3}, {383, 529, 2}, {393, 515, 1}, {394, 515, 2}, {395, 515, 3}, {410, 547, 1}, {411, 547, 2},
    {412, 547, 3}, {425, 548, 1}, {426, 548, 2}, {427, 548, 3}, {442, 549, 1}, {443, 549, 2}, {444, 549, 3},
    {459, 551, 1}, {460, 551, 2}, {466, 552, 1}, {467, 552, 2}, {468, 552, 3}, {475, 555, 1}, {476, 555, 2},
    {477, 555, 3}, {484, 553, 1}, {485, 553, 2}, {486, 553, 3}, {493, 554, 1}, {494, 554, 2}, {495, 554, 3},
    {521, 562, 1}, {522, 562, 2}, {523, 562, 3}, {537, 567, 1}, {538, 567, 2}, {539, 567, 3}, {553, 568, 1},
    {554, 568, 2}, {555, 568, 3},
};

const char *const MASTERYNAMES[] = {
    "Lesser Ritual of Mastery", "Ritual of Mastery",         "Ritual of Grand Mastery",
    "Lesser Void Mastery",      "Void Mastery",              "Grand Void Mastery",
    "Lesser Ritual of Scourge Mastery", "Ritual of Scourge Mastery", "Grand Ritual of Scourge Mastery",
};

bool masteryname(const char *name) {
  for (const char *n : MASTERYNAMES)
    if (strcmp(n, name) == 0) return true;
  return false;
}

// Does the template master its path at all: by an offset or by a tag.
bool onaladder(int32_t m) { return monability(m, FX_MASTERY) != 0 || monability(m, FX_MASTERYTAG) != 0; }

// Is t a rank that template m may master its path as.
bool masteredrankof(int32_t m, int32_t t) {
  const int32_t step = monability(m, FX_MASTERY);
  const int32_t tag = monability(m, FX_MASTERYTAG);
  if (tag != 0 && monability(t, FX_MONTAG) == tag) return true;
  return step != 0 && t == m + step;
}

// Is there a battle spell of the path at the level.
bool spellexists(int32_t path, int32_t level) {
  for (int32_t s = 0; s < spellcount(); s++)
    if (spelltab[s].path == path && spelltab[s].level == level) return true;
  return false;
}

// Does the unit know a battle spell of the path at a level in lo..hi.
bool knowsspell(int32_t unr, int32_t path, int32_t lo, int32_t hi) {
  for (int16_t s : unittab[unr].spells) {
    if (s < 0) break;
    if (spelltab[s].path == path && spelltab[s].level >= lo && spelltab[s].level <= hi) return true;
  }
  return false;
}

std::vector<int32_t> knownrituals(int32_t cnr) {
  std::vector<int32_t> known;
  for (int16_t k : comtab[cnr].rituals) {
    if (k <= 0) break;
    known.push_back(k);
  }
  return known;
}

int32_t countknown(int32_t cnr, int32_t pow, int32_t level) {
  int32_t n = 0;
  for (int32_t k : knownrituals(cnr)) n += rittab[k].pow == pow && rittab[k].level == level;
  return n;
}

// The rituals of the path and level that the commander could still learn.
std::vector<int32_t> learnable(int32_t cnr, int32_t pow, int32_t level) {
  const std::vector<int32_t> known = knownrituals(cnr);
  const std::set<int32_t> have(known.begin(), known.end());
  std::vector<int32_t> left;
  for (int32_t r = 1; r <= ritlast; r++)
    if (rittab[r].pow == pow && rittab[r].level == level && !have.count(r) && !(rittab[r].spec & RSPEC_NOSTART) &&
        mayknowritual(cnr, r))
      left.push_back(r);
  return left;
}

// What a cast left behind, to compare two casts from the same seed.
std::string castrecord(int32_t cnr, int32_t result) {
  const unit &u = unittab[comtab[cnr].unr];
  std::string out = std::to_string(result) + " m" + std::to_string(u.mnr) + " hp" + std::to_string(u.hp) + " r";
  for (int32_t k : knownrituals(cnr)) out += " " + std::to_string(k);
  out += " s";
  for (int16_t s : u.spells) {
    if (s < 0) break;
    out += " " + std::to_string(s);
  }
  for (int32_t s : playertab[OWNER].res) out += " " + std::to_string(s);
  return out;
}

class Mastery : public unitworld {
 protected:
  int16_t savedcontroller = -1;
  void SetUp() override {
    unitworld::SetUp();
    usecompileditems();
    makeallplanes(W, H);
    initrituals();
    savedcontroller = controller[OWNER];
    controller[OWNER] = CTRL_HUMAN;
    batshow = 0;
    clientmode = 0;
    taintleft = 0;
    starflags = 0;
    starcontrol = starpower = 0;
    executeritualhook = executeritual;
  }
  void TearDown() override {
    controller[OWNER] = savedcontroller;
    executeritualhook = nullptr;
    unitworld::TearDown();
  }

  // No units; the owner rich, owning the caster's square, having cast nothing.
  static void freshworld() {
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    resetfollowercount(-1);
    for (int32_t &s : playertab[OWNER].res) s = STOCK;
    memset(playertab[OWNER].ritcast, 0, sizeof playertab[OWNER].ritcast);
    squares[HX][HY].owner = OWNER;
  }

  // A new commander of template m on the caster's square, with the start
  // rituals its paths give it; its commander number.
  static int32_t caster(int32_t m, uint32_t seed) {
    freshworld();
    seedrnd(seed);
    return putcom(HX, HY, OWNER, m);
  }

  // The ritual cast by the commander on its own square, paid afterwards.
  static int32_t cast(int32_t cnr, int32_t r, uint32_t seed) {
    seedrnd(seed);
    return executeritual(comtab[cnr].unr, r, HX, HY, 100, 1);
  }

  // The payment of the ritual's first two costs, as the caster is now.
  static void expectpaid(int32_t cnr, int32_t r) {
    const int32_t pct = ritualcostpct(cnr, r);
    ASSERT_EQ(rittab[r].cost[0][0], 0);  // gold
    EXPECT_EQ(playertab[OWNER].res[0], STOCK - pct * rittab[r].cost[0][1] / 100);
    const int32_t kind = rittab[r].cost[1][0];
    if (kind > 0 && kind < 14) {
      EXPECT_LT(playertab[OWNER].res[kind], STOCK);
    }
  }
};

}  // namespace

// The hundred rows are the rituals that raise a path, under the names of
// mastery, at the levels they raise to, and teach rituals of a level they
// reach.
TEST_F(Mastery, TheHundredRitualsOfMastery) {
  std::set<int32_t> rows;
  for (const masteryrow &row : MASTERYROWS) {
    SCOPED_TRACE(testing::Message() << "ritual " << row.rnr);
    rows.insert(row.rnr);
    EXPECT_TRUE(masteryname(rittab[row.rnr].name)) << rittab[row.rnr].name;
    EXPECT_EQ(rittab[row.rnr].pow, row.pow);
    EXPECT_EQ(getritualfx(row.rnr, FX_LEVELUP, 0, 0), row.up);
    const int64_t teaches = getritualfx(row.rnr, FX_NEWRIT, 0, 0);
    EXPECT_GE(teaches, 1);
    EXPECT_LE(teaches, row.up);
    EXPECT_LE(rittab[row.rnr].level, row.up);
  }
  EXPECT_EQ(rows.size(), 100u);
  for (int32_t r = 1; r <= ritlast; r++) {
    if (getritualfx(r, FX_LEVELUP, 0, 0) >= 1 || masteryname(rittab[r].name)) {
      EXPECT_TRUE(rows.count(r)) << "ritual " << r << " " << rittab[r].name;
    }
  }
}

// Every caster of a mastery ladder below the level a ritual of mastery raises
// to, and at or above the ritual's own level, may cast it, pays for it, and
// becomes its mastered rank at full health, in that path's level the ritual
// names; it learns the spells of the levels it gains and keeps rituals of
// its path. The same seed gives the same outcome.
TEST_F(Mastery, CastersBelowTheLevelRiseToTheirMasteredRank) {
  int32_t raised = 0;
  for (const masteryrow &row : MASTERYROWS) {
    const int32_t r = row.rnr;
    const int32_t newrit = static_cast<int32_t>(getritualfx(r, FX_NEWRIT, 0, 0));
    int32_t casters = 0;
    for (int32_t m = 0; m <= monlast; m++) {
      const int32_t level = monability(m, row.pow);
      if (!onaladder(m) || level < rittab[r].level || level >= row.up) continue;
      SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name << " of " << row.pow << ", "
                                      << montab[m].name);
      const uint32_t seed = 7000 + static_cast<uint32_t>(r * 1000 + m);
      const int32_t cnr = caster(m, seed);
      ASSERT_GE(cnr, 0);
      const int32_t unr = comtab[cnr].unr;
      int32_t before[SPELLPATHS];
      for (int32_t j = 0; j < SPELLPATHS; j++) before[j] = basepathlevel(unr, j);
      EXPECT_EQ(mayknowritual(cnr, r), 1);
      EXPECT_EQ(maycastritual(cnr, r), 1);
      EXPECT_EQ(maycastritualat(cnr, r, -999, -999, nullptr), 1);
      EXPECT_EQ(canpayritual(OWNER, cnr, r, 100, 0), 1);
      const int32_t result = cast(cnr, r, seed);
      EXPECT_TRUE(result == RITRESULT_DONE || result == RITRESULT_CLOSE) << result;
      const std::string record = castrecord(cnr, result);
      const unit &u = unittab[unr];
      EXPECT_TRUE(masteredrankof(m, u.mnr)) << "became " << (u.mnr >= 0 ? montab[u.mnr].name : "nothing");
      EXPECT_GE(monability(u.mnr, row.pow), row.up);
      EXPECT_EQ(u.hp, getmaxhp(unr));
      EXPECT_EQ(playertab[OWNER].ritcast[r], 1);
      expectpaid(cnr, r);
      // The spells of every level gained, where the spell table has one.
      for (int32_t j = 0; j < SPELLPATHS; j++)
        for (int32_t k = before[j] + 1; k <= basepathlevel(unr, j); k++)
          if (spellexists(j, k)) {
            EXPECT_TRUE(knowsspell(unr, j, before[j] + 1, basepathlevel(unr, j))) << "spell path " << j;
            break;
          }
      // A ritual of the level taught, unless none is left to learn.
      if (countknown(cnr, row.pow, newrit) == 0) {
        EXPECT_TRUE(learnable(cnr, row.pow, newrit).empty());
      }
      // The same seed: the same rank, spells, rituals and stocks.
      const int32_t again = caster(m, seed);
      EXPECT_EQ(castrecord(again, cast(again, r, seed)), record);
      casters++;
    }
    // A ritual that raises above its own level has a caster to raise.
    if (row.up > rittab[r].level) {
      EXPECT_GE(casters, 1) << "ritual " << r << " " << rittab[r].name << " of " << row.pow;
    }
    raised += casters;
  }
  EXPECT_GT(raised, 0);
}

// A caster already at the level a ritual of mastery raises to stays what it
// is and learns one more ritual of the level the ritual teaches, the same
// one from the same seed; with every ritual of that level known, the ritual
// is refused with -6.
TEST_F(Mastery, CastersAtTheLevelLearnOrAreRefused) {
  for (const masteryrow &row : MASTERYROWS) {
    const int32_t r = row.rnr;
    const int32_t newrit = static_cast<int32_t>(getritualfx(r, FX_NEWRIT, 0, 0));
    const int32_t need = std::max(rittab[r].level, row.up);
    // The ladder's casters that high, and the first template that high.
    std::vector<int32_t> casters;
    for (int32_t m = 0; m <= monlast; m++) {
      if (monability(m, row.pow) < need) continue;
      if (casters.empty() || onaladder(m)) casters.push_back(m);
    }
    EXPECT_FALSE(casters.empty()) << "ritual " << r << " " << rittab[r].name << " of " << row.pow;
    for (int32_t m : casters) {
      SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name << " of " << row.pow << ", "
                                      << montab[m].name);
      const uint32_t seed = 9000 + static_cast<uint32_t>(r * 1000 + m);
      int32_t cnr = caster(m, seed);
      ASSERT_GE(cnr, 0);
      const int32_t unr = comtab[cnr].unr;
      const int32_t knownbefore = countknown(cnr, row.pow, newrit);
      if (learnable(cnr, row.pow, newrit).empty()) {
        // Its start rituals already hold every ritual of the level.
        EXPECT_EQ(maycastritual(cnr, r), REFUSED_NOTHINGTOLEARN);
        continue;
      }
      EXPECT_EQ(maycastritual(cnr, r), 1);
      EXPECT_EQ(canpayritual(OWNER, cnr, r, 100, 0), 1);
      const int32_t result = cast(cnr, r, seed);
      EXPECT_TRUE(result == RITRESULT_DONE || result == RITRESULT_CLOSE) << result;
      EXPECT_EQ(unittab[unr].mnr, m);
      EXPECT_GT(countknown(cnr, row.pow, newrit), knownbefore);
      EXPECT_EQ(playertab[OWNER].ritcast[r], 1);
      expectpaid(cnr, r);
      const std::string record = castrecord(cnr, result);
      const int32_t again = caster(m, seed);
      EXPECT_EQ(castrecord(again, cast(again, r, seed)), record);
      // Everything of the level learned: nothing is left to learn.
      cnr = caster(m, seed);
      for (int32_t k : learnable(cnr, row.pow, newrit)) {
        std::vector<int32_t> known = knownrituals(cnr);
        if (known.size() + 1 >= MAXCOMRITUALS) break;
        comtab[cnr].rituals[known.size()] = static_cast<int16_t>(k);
        comtab[cnr].rituals[known.size() + 1] = 0;
      }
      if (learnable(cnr, row.pow, newrit).empty()) {
        EXPECT_EQ(maycastritual(cnr, r), REFUSED_NOTHINGTOLEARN);
      }
    }
  }
}

// A caster below the level that has no rank to master its path as may
// neither know nor cast a ritual of mastery that would raise it.
TEST_F(Mastery, CastersWithoutARankCannotRise) {
  int32_t refused = 0;
  for (const masteryrow &row : MASTERYROWS) {
    const int32_t r = row.rnr;
    for (int32_t m = 0; m <= monlast; m++) {
      const int32_t level = monability(m, row.pow);
      if (onaladder(m) || level < rittab[r].level || level >= row.up) continue;
      SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name << ", " << montab[m].name);
      const int32_t cnr = caster(m, 31);
      ASSERT_GE(cnr, 0);
      EXPECT_EQ(mayknowritual(cnr, r), 0);
      EXPECT_EQ(maycastritual(cnr, r), REFUSED);
      refused++;
      break;
    }
  }
  EXPECT_GT(refused, 0);
}
