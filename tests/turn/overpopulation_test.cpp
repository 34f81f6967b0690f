/*
 * Checks how overpop() thins a nearly full unit or commander table and how recycledead() gives
 * back the records of the dead. The crowding tests write tens of thousands of records with fill(),
 * so that the count of free records is exactly known, and then call overpop(). Its victims depend
 * on random draws, so two tests first look for a seed with seedwhere(), after the tables are
 * complete and right before the call. The recycling test kills chosen units by hand instead.
 */
#include "turn/overpopulation.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "monthworldfixture.h"
#include "runtime/rng.h"
#include "units/fx.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

constexpr int32_t UNIQUE = 1901, STATUE = 1902;

class Overpop : public monthworld {
 protected:
  // The base SetUp puts monlast back to MW_SOLDIER, so it must run first. again() comes through
  // here too and restores both extra templates.
  void SetUp() override {
    monthworld::SetUp();
    monlast = STATUE;
    plaintemplate(UNIQUE, "Test Unique");
    montab[UNIQUE].fx[0] = {FX_UNIQUE, 1};
    plaintemplate(STATUE, "Test Statue");
  }
  // A living unit written straight into record u, as a crowded table holds
  // it; x -1 keeps it off the map.
  static void fill(int32_t u, int32_t x, int32_t y, int32_t mnr) {
    unit &s = unittab[u];
    memset(&s, 0, sizeof s);
    s.hp = 10;
    s.owner = PL_INDEPENDENTS;
    setunitfol(s, FOL_NONE);
    s.x = x;
    s.y = y;
    s.mnr = static_cast<int16_t>(mnr);
    // The memset left 0 in the item slots, and an empty slot is -1.
    for (int16_t &i : s.items) i = -1;
    // unitlast only grows here, so rewriting a lower record never shortens the table.
    if (u > unitlast) unitlast = u;
  }
  static int32_t living(int32_t from, int32_t to) {
    int32_t n = 0;
    for (int32_t u = from; u <= to; u++) n += unittab[u].hp > 0;
    return n;
  }
};

TEST_F(Overpop, NoCheckUpToTheLimit) {
  const int32_t sq = planes[0].w * planes[0].h;
  // With 14 rows and 224 squares, record 20 stands at (1, 6), and record 224 starts again at (0,
  // 0).
  for (int32_t u = 0; u <= OVERPOPUNITLAST; u++) fill(u, u % sq / planes[0].h, u % planes[0].h, MW_SOLDIER);
  const randstate before = rndstate();
  overpop();
  // Tries that find nobody would also leave everyone alive; only the untouched generator shows
  // that no pick was made.
  EXPECT_EQ(drawssince(before), 0);
  EXPECT_EQ(living(0, unitlast), OVERPOPUNITLAST + 1);
}

TEST_F(Overpop, CrowdedTableLosesUpToItsTarget) {
  // unitlast 97,499 leaves 1,500 free records: 500 are to be freed, and
  // every square holds far more than 19 identical units.
  const int32_t sq = planes[0].w * planes[0].h;
  for (int32_t u = 0; u <= 97499; u++) fill(u, u % sq / planes[0].h, u % planes[0].h, MW_SOLDIER);
  ASSERT_EQ(freeunitrecords(), 1500);
  overpop();
  EXPECT_EQ(living(0, unitlast), 97500 - 500);
  EXPECT_EQ(freeunitrecords(), 2000);
}

TEST_F(Overpop, OnlyTheTwentiethAndLaterGo) {
  const int32_t x = px(PLANE_VELTMARK, 2), y = 2;
  std::vector<int32_t> stack, small;
  for (int32_t k = 0; k < 25; k++) {
    fill(unitlast + 1, x, y, MW_SOLDIER);
    stack.push_back(unitlast);
    fill(unitlast + 1, x + 1, y, MW_SOLDIER);
    // The neighbour square gets 25 units as well, but its last six may also go, so only the first
    // 19 are remembered.
    if (k < 19) small.push_back(unitlast);
  }
  // A commander's own unit among the crowd is never the one to go.
  const int32_t c = putcom(x, y, PL_INDEPENDENTS, MW_SOLDIER);
  const int32_t cu = comtab[c].unr;
  // The off-map filler brings the table to the same 1,500 free records as above, so that thinning
  // is due.
  for (int32_t u = unitlast + 1; u <= 97499; u++) fill(u, -1, -1, MW_SOLDIER);
  // A seed under which several tries pick the crowded square.
  const int32_t last = unitlast;
  // One draw hits the stack with a chance of 25 in 97,500, about 1.3 hits in 5,000 draws, so an
  // arbitrary seed could miss it. The x test leaves out the neighbour's records, which alternate
  // with the stack's.
  seedwhere([&] {
    int32_t hits = 0;
    for (int32_t t = 0; t < 5000; t++) {
      const int32_t r = rnd(last + 1);
      hits += r >= stack.front() && r <= stack.back() && unittab[r].x == x;
    }
    return hits >= 2;
  });
  overpop();
  int32_t lost = 0;
  for (size_t k = 0; k < stack.size(); k++) {
    SCOPED_TRACE(k);
    if (k < 19) {
      EXPECT_GT(unittab[stack[k]].hp, 0);
    }
    if (unittab[stack[k]].hp <= 0) {
      // The first loss must be index 19, the next 20; a gap fails.
      EXPECT_EQ(static_cast<int32_t>(k), 19 + lost);  // in record order
      lost++;
    }
  }
  // Without a loss the checks in the loop above would prove nothing.
  EXPECT_GE(lost, 1);
  EXPECT_GT(unittab[cu].hp, 0);
  for (const int32_t u : small) EXPECT_GT(unittab[u].hp, 0);
}

TEST_F(Overpop, IdleCommandersThinnedFromTheFifth) {
  const struct {
    const char *what;
    int32_t coms;
    bool fifthled, removed;
  } cases[] = {{"four idle commanders", 4, false, false},
               {"five idle commanders", 5, false, true},
               {"five, the fifth leading", 5, true, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    again();
    const int32_t x = px(PLANE_VELTMARK, 6), y = 6;
    std::vector<int32_t> coms;
    for (int32_t k = 0; k < c.coms; k++) coms.push_back(putcom(x, y, PL_INDEPENDENTS, MW_SOLDIER));
    // A follower makes the fifth commander a leader, so he no longer counts as idle.
    if (c.fifthled) putunit(x, y, PL_INDEPENDENTS, MW_SOLDIER, coms.back());
    // Every other commander record is in use by an off-map unit, and the
    // unit table has just enough free records.
    for (int32_t k = comlast + 1; k < MAXCOMS; k++) {
      fill(unitlast + 1, -1, -1, MW_SOLDIER);
      setcomunit(k, unitlast);
      comlast = k;
    }
    for (int32_t u = unitlast + 1; u <= 97000; u++) fill(u, -1, -1, MW_SOLDIER);
    // Records 0 to 97,000 in use would leave 1,999 free; emptying the last one gives 2,000 while
    // unitlast stays put.
    unittab[97000].hp = 0;
    unittab[97000].owner = -1;
    ASSERT_EQ(freeunitrecords(), 2000);
    ASSERT_EQ(freecomrecords(), 0);
    const int32_t first = coms.front(), lastc = coms.back();
    // A draw must land among these commanders, or their survival could be mere luck.
    seedwhere([&] {
      for (int32_t t = 0; t < 2000; t++) {
        const int32_t r = rnd(MAXCOMS);
        if (r >= first && r <= lastc) return true;
      }
      return false;
    });
    overpop();
    for (size_t k = 0; k + 1 < coms.size(); k++) EXPECT_GE(comtab[coms[k]].unr, 0);
    EXPECT_EQ(comtab[coms.back()].unr < 0, c.removed);
  }
}

TEST_F(Overpop, RecyclingReleasesTheDeadButKeepsWhatMustStay) {
  const int32_t x = px(PLANE_VELTMARK, 4), y = 4;
  const int32_t plain = putunit(x, y, 1, MW_SOLDIER);
  const int32_t unique = putunit(x, y, 1, UNIQUE);
  const int32_t held = putunit(x, y, 1, MW_SOLDIER);
  const int32_t statue = putunit(x, y, 1, STATUE);
  unittab[statue].ufx[0] = 153;
  // The value is the held unit's record number plus one.
  unittab[statue].ufxval[0] = held + 1;
  const int32_t alive = putunit(x, y, 1, MW_SOLDIER);
  // A dead unit named by three commander records gives all three back.
  const int32_t c1 = putcom(x, y, 1, MW_SOLDIER);
  const int32_t shared = comtab[c1].unr;
  const int32_t c2 = putcom(x, y, 1, MW_SOLDIER), c3 = putcom(x, y, 1, MW_SOLDIER);
  setcomunit(c2, shared);
  setcomunit(c3, shared);
  for (const int32_t u : {plain, unique, held, shared}) unittab[u].hp = 0;
  recycledead();
  const struct {
    const char *what;
    int32_t u;
    bool released;
  } cases[] = {{"plain dead", plain, true},
               {"unique dead", unique, false},
               {"dead held by a statue", held, false},
               {"statue", statue, false},
               {"living", alive, false},
               {"commander's unit", shared, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // An xp of -1 marks a released record.
    EXPECT_EQ(unittab[c.u].xp == -1, c.released);
  }
  EXPECT_EQ(unittab[plain].x, -1);
  EXPECT_EQ(unittab[plain].owner, -1);
  for (const int32_t c : {c1, c2, c3}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(comtab[c].unr, -1);
    EXPECT_EQ(comtab[c].reservedfor, -1);
    EXPECT_EQ(comtab[c].comid, 0);
  }
}

}  // namespace
