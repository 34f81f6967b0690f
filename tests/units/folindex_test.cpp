// The follower index: each commander's list holds the units that follow it,
// in unit order, through every change; the army rules that walk the lists
// answer as walks of the whole unit table; whole automatic games, and the
// pre-battle parking of the records, leave the lists agreeing with the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classes/classdata.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "content/mods.h"
#include "movement/aiplayer.h"
#include "movement/aiturn.h"
#include "net/tmpnp.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/folindex.h"
#include "units/followers.h"
#include "units/items.h"
#include "units/movetype.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "worldgen/mapsettings.h"

using FolIndex = unitworld;

namespace {

// The commander's list as the index gives it.
std::vector<int32_t> listof(int32_t cnr) {
  std::vector<int32_t> l;
  for (int32_t u = firstfollower(cnr); u >= 0; u = nextfollower(u)) l.push_back(u);
  return l;
}

// The units whose record names the commander, in unit order.
std::vector<int32_t> tableof(int32_t cnr) {
  std::vector<int32_t> l;
  for (int32_t u = 0; u < MAXUNITS; u++)
    if (unittab[u].fol == cnr) l.push_back(u);
  return l;
}

// The army rules as walks of the whole table, for comparison.
uint64_t tablemovetype(int32_t cnr) {
  const int32_t own = comtab[cnr].unr;
  if (own < 0 || own > unitlast) return 0;
  uint64_t army = gmt(own);
  if (army & (MV_FLYING | MV_FLOAT | MV_TELEPORT))
    army |= MV_HUGE | MV_SWAMP | MV_MOUNTAIN | MV_DESERT | MV_ARMYONLY | MV_SNOW | MV_SNOWWALKER |
            MV_MOUNTAINWALKER | MV_TERRAINFREE;
  if (army & (MV_FLYING | MV_FLOAT)) army |= MV_WATER;
  bool noland = false, ship = (gmt(own) & MV_SHIPMOVE) != 0, slow = (gmt(own) & MV_SLOW) != 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    if (u == own || unittab[u].hp <= 0 || unittab[u].fol != cnr) continue;
    uint64_t e = gmt(u);
    if (e & (MV_FLYING | MV_FLOAT | MV_TELEPORT))
      e |= MV_HUGE | MV_SWAMP | MV_MOUNTAIN | MV_DESERT | MV_ARMYONLY | MV_SNOW | MV_SNOWWALKER |
           MV_MOUNTAINWALKER | MV_TERRAINFREE;
    if (e & (MV_FLYING | MV_FLOAT)) e |= MV_WATER;
    if (e & MV_HUGE) e |= MV_DESERT | MV_ARMYONLY;
    if (e & MV_SHIPMOVE) e |= MV_ARMYONLY;
    army &= e;
    noland = noland || (e & MV_NOLAND);
    ship = ship || (e & MV_SHIPMOVE);
    slow = slow || (e & MV_SLOW);
  }
  if (noland) army |= MV_NOLAND;
  if (slow) army |= MV_SLOW;
  if (!ship) return army;
  int32_t capacity = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (u != own && unittab[u].hp > 0 && unittab[u].fol == cnr)
      capacity += unitability(u, FX_TRANSPORT, FXSUM, nullptr, 0, nullptr);
  bool carried = capacity >= 1;
  for (int32_t u = 0; u <= unitlast && carried; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || (u != own && s.fol != cnr) || (gmt(u) & (MV_WATER | MV_FLOAT))) continue;
    carried = unitsquares(u) == 1 && --capacity >= 0;
  }
  return carried ? army | MV_SHIPMOVE | MV_WATER : army & ~MV_SHIPMOVE;
}

struct foldresult {
  int32_t value, sight;
};

foldresult tableability(int32_t cnr, int32_t id, int32_t sum, int32_t mode) {
  const int32_t own = comtab[cnr].unr;
  int32_t result = 0, sight = -1;
  for (int32_t u = 0; u <= unitlast; u++) {
    if (u != own && (unittab[u].hp <= 0 || unittab[u].fol != cnr)) continue;
    const int32_t w = unitability(u, id, mode, nullptr, 0, nullptr);
    if (sum ? w != 0 || result < 0 : w > result) sight = u;
    if (sum) result = w != 0 ? result + w : result < 0 ? 0 : result;
    else if (w > result) result = w;
  }
  return {result, sight};
}

int32_t tablestrength(int32_t cnr, uint64_t mask) {
  const int32_t own = comtab[cnr].unr;
  int32_t s = unitstrength(own, -1, unittab[own].hp);
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &f = unittab[u];
    if (f.fol != cnr || u == own || f.hp <= 0 || (mask && (gmt(u) & mask) != mask)) continue;
    s += unitstrength(u, -1, f.hp);
  }
  return s;
}

int32_t tablecount(int32_t cnr) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) n += unittab[u].hp > 0 && unittab[u].fol == cnr;
  return n;
}

// Templates with a name, for the generated armies.
std::vector<int32_t> namedtemplates() {
  std::vector<int32_t> t;
  for (int32_t m = 0; m <= monlast && m < MAXMONSTERS; m++)
    if (montab[m].name[0] != 0 && montab[m].hp > 0) t.push_back(m);
  return t;
}

}  // namespace

// Joins, moves and releases in any order, codes below 0 and links beyond
// the commander table: the lists stay in unit order and agree with the table.
TEST_F(FolIndex, ListsKeepUnitOrderThroughEveryChange) {
  const int32_t troop = tmpl("Spearman");
  for (int32_t i = 0; i < 300; i++) putunit(rnd(10), rnd(10), 0, troop);
  const int32_t coms[] = {0, 1, 7, MAXCOMS - 1};
  const int32_t codes[] = {FOL_NONE, FOL_PREVIEW, FOL_BATTLE, MAXCOMS, MAXCOMS + 5};
  for (int32_t step = 0; step < 5000; step++) {
    const int32_t u = rnd(unitlast + 1);
    const int32_t fol = rnd(4) == 0 ? codes[rnd(5)] : coms[rnd(4)];
    setunitfol(rnd(2) ? u : 0, fol);
    if (rnd(2)) setunitfol(unittab[u], fol);
  }
  for (const int32_t c : coms) {
    SCOPED_TRACE(c);
    EXPECT_EQ(listof(c), tableof(c));
    EXPECT_FALSE(listof(c).empty());
  }
  EXPECT_TRUE(folindexagrees());
  // Numbers outside the table change nothing.
  setunitfol(-1, 0);
  setunitfol(MAXUNITS, 0);
  EXPECT_EQ(firstfollower(-1), -1);
  EXPECT_EQ(firstfollower(MAXCOMS), -1);
  EXPECT_EQ(nextfollower(-1), -1);
  EXPECT_TRUE(folindexagrees());
  // A record outside the table is only written.
  unit loose{};
  setunitfol(loose, 3);
  EXPECT_EQ(loose.fol, 3);
  EXPECT_TRUE(folindexagrees());
}

// A write that goes around the setter is found by the audit, and the
// rebuild that follows a wholesale write of the tables mends it.
TEST_F(FolIndex, TheAuditFindsWritesThatBypassTheSetter) {
  const int32_t lead = tmpl("Spearman");
  struct bypass {
    const char *what;
    void (*write)(int32_t c, int32_t u, int32_t v);
  } cases[] = {
      {"a unit joins", [](int32_t c, int32_t, int32_t v) { unittab[v].fol = c; }},
      {"a follower leaves", [](int32_t, int32_t u, int32_t) { unittab[u].fol = FOL_NONE; }},
      {"a follower changes commander", [](int32_t, int32_t u, int32_t) { unittab[u].fol = 0; }},
      {"a link beyond the table", [](int32_t, int32_t, int32_t v) { unittab[v].fol = MAXCOMS; }},
      {"a record cleared", [](int32_t, int32_t u, int32_t) { memset(&unittab[u], 0, sizeof(unit)); }},
  };
  for (const bypass &k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    putcom(3, 3, 0, lead);
    const int32_t c = putcom(3, 3, 0, lead);
    const int32_t u = putunit(3, 3, 0, lead, c), v = putunit(3, 3, 0, lead);
    ASSERT_EQ(c, 1);
    ASSERT_TRUE(folindexagrees());
    k.write(c, u, v);
    EXPECT_FALSE(folindexagrees());
    resetfollowercount(-1);
    EXPECT_TRUE(folindexagrees());
    EXPECT_EQ(listof(c), tableof(c));
  }
}

// Many armies of every kind of template, with dead members, members of
// another owner, commanders under commanders and followers past unitlast:
// each army rule answers as the walk of the whole table, the unit that gave
// the answer included.
TEST_F(FolIndex, ArmyRulesAnswerAsTheTableWalks) {
  const std::vector<int32_t> kinds = namedtemplates();
  ASSERT_GT(kinds.size(), 50u);
  const int32_t abilities[] = {FX_TRANSPORT, FX_MORALE, fxid("fear"), fxid("awe"), FX_FARSIGHTSEA};
  const uint64_t masks[] = {0, MV_FLYING, MV_WATER, MV_FLYING | MV_SLOW};
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    SetUp();
    seedrnd(seed);
    constexpr int32_t COMS = 40;
    for (int32_t i = 0; i < COMS; i++) newcom(rnd(6), rnd(6), rnd(3), kinds[rnd(static_cast<int32_t>(kinds.size()))]);
    for (int32_t i = 0; i < 1500; i++) {
      const int32_t u = newunit(rnd(6), rnd(6), rnd(3), rnd(COMS + 4) - 4, kinds[rnd(static_cast<int32_t>(kinds.size()))]);
      if (u < 0) continue;
      // Values of every sign and ties, so that the order of the fold shows.
      if (rnd(3) == 0) setextraability(u, abilities[rnd(5)], rnd(7) - 3);
      if (rnd(12) == 0) unittab[u].hp = 0;
      if (rnd(20) == 0) setunitfol(u, rnd(COMS));  // also stationary ones and strangers
    }
    for (int32_t i = 0; i < 10; i++) setunitfol(comtab[rnd(COMS)].unr, rnd(COMS));
    const int32_t keptlast = unitlast;
    unitlast -= 50;  // the units beyond stay listed but out of play
    for (int32_t c = 0; c <= comlast; c++) {
      SCOPED_TRACE(c);
      if (comtab[c].unr < 0) continue;
      EXPECT_EQ(armymovetype(c), tablemovetype(c));
      for (const int32_t id : abilities)
        for (const int32_t sum : {0, 1})
          for (const int32_t mode : {FXBEST, FXSUM}) {
            const foldresult want = tableability(c, id, sum, mode);
            EXPECT_EQ(armyability(c, id, sum, mode), want.value) << id << " " << sum << " " << mode;
            EXPECT_EQ(sightunit, want.sight) << id << " " << sum << " " << mode;
          }
      for (const uint64_t mask : masks) EXPECT_EQ(comarmystrengthbymove(c, mask), tablestrength(c, mask));
      EXPECT_EQ(countfollowers(c), tablecount(c));
    }
    unitlast = keptlast;
    EXPECT_TRUE(folindexagrees());
  }
}

// A new commander in a used slot, and a dead commander, release the units
// that still named the slot, up to unitlast only, as the walks of the table did.
TEST_F(FolIndex, NewAndDeadCommandersReleaseTheirSlotsFollowers) {
  const int32_t lead = tmpl("Spearman");
  const int32_t c = putcom(2, 2, 0, lead);
  const int32_t a = putunit(2, 2, 0, lead, c), b = putunit(2, 2, 0, lead, c), beyond = putunit(2, 2, 0, lead, c);
  unitlast = beyond - 1;
  killunit(comtab[c].unr);
  EXPECT_EQ(unittab[a].fol, FOL_NONE);
  EXPECT_EQ(unittab[b].fol, FOL_NONE);
  EXPECT_EQ(unittab[beyond].fol, c);
  // The freed slot is taken again: every stale link is cut.
  unitlast = beyond;
  setunitfol(a, c);
  EXPECT_EQ(newcom(2, 2, 0, lead), c);
  for (const int32_t u : {a, b, beyond}) EXPECT_EQ(unittab[u].fol, FOL_NONE) << u;
  EXPECT_EQ(listof(c), tableof(c));
  EXPECT_TRUE(folindexagrees());
}

// The months each audited game lasts.
constexpr int32_t AUDITEDMONTHS = 3;

// Seeded automatic games with their computer turns, battles and months'
// ends keep the lists current at every step; then the records are parked as
// before a battle, emptied and read back, and the lists follow each change.
TEST(FolIndexGame, AutomaticMonthsAndParkedRecordsKeepTheListsCurrent) {
  testdirs dirs;
  workingfolder inside(dirs.root);
  usegamedata();
  for (const uint32_t seed : {5u, 32u}) {
    SCOPED_TRACE(seed);
    const auditedgame game = playauditedgame(seed, AUDITEDMONTHS, folindexagrees);
    EXPECT_GT(game.turns, 0);
    EXPECT_GE(game.months, AUDITEDMONTHS);
    EXPECT_EQ(game.disagreements, 0);
    EXPECT_TRUE(folindexagrees());

    // Park every record, empty the tables and read them back.
    std::vector<std::vector<int32_t>> before;
    for (int32_t c = 0; c <= comlast; c++) before.push_back(listof(c));
    ASSERT_GE(comlast, 0);
    savetmpnp(nullptr);
    emptyparked(nullptr);
    EXPECT_TRUE(folindexagrees());
    EXPECT_EQ(firstfollower(0), -1);
    loadtmpnp();
    EXPECT_TRUE(folindexagrees());
    for (int32_t c = 0; c <= comlast; c++) EXPECT_EQ(listof(c), before[c]) << c;
    remove(tmpnppath());
  }
}
