// Target scoring of computer commanders: whom a commander can lead, where
// its player's immortals re-form, and the rally, ritual-site and conquest
// scores on fixture maps.
#include <gtest/gtest.h>

#include <cstring>

#include "aiworld.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "movement/aiscan.h"
#include "movement/aitargets.h"
#include "movement/aiturn.h"
#include "movement/complan.h"
#include "movement/pathfind.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"

using Aitargets = aiworld;

namespace {

constexpr int16_t FOREST = 2, GUARDTOWER = 20, OLDCASTLE = 38, CITADEL = 23, SEA = 27, MOUNTAINS = 12, TRADINGPOST = 74;
constexpr int16_t BRIGANDLAIR = 125, INFERNOGATE = 201, ANTHILLS = 234;
constexpr int32_t FX_AIGOLDRALLY = fxid("aigoldrally");
constexpr int32_t FX_MIRROR = fxid("mirror");
// It serves in two roles: as the requirement written into a unit's template and as the ability
// given to the leader, so a test can match or mismatch the two at will.
constexpr int32_t FX_LEADX = 900;
constexpr int32_t FIRSTPATH = 501;  // the ability of the first magic path  // a leadership ability of the tests' own

// Every way in these tests costs one action point a step.
void flatten(int16_t t) { terraintab[t].apcost = 1; }

// The commander of the scoring tests: player 0 at (2, 2) with strength 100,
// on a map its player knows.
int32_t planner(int16_t hp = 100) {
  // The map must be known before a scan runs, since a square its player does not know is no
  // target. A test that hides a square has to do so after this call.
  know(0, 0, 0, 20, 12);
  const int32_t c = mover(2, 2, 0);
  sethp(own(c), hp);
  return c;
}

// n unled units of strength str for player p on (x, y).
void troops(int32_t x, int32_t y, int32_t p, int32_t n, int16_t str) {
  // The army figures of the square are refreshed once, after the last strength is set. A scan
  // would otherwise weigh the square by figures taken before the change.
  for (int32_t k = 0; k < n; k++) sethp(troop(x, y, p), str);
  updatesqarmy(x, y);
}

// A second commander of player 0, far off, aiming at (x, y).
int32_t aimer(int32_t x, int32_t y) {
  // It stands at (15, 10), away from the squares the tests score, so that its aim is what matters
  // and not its presence.
  const int32_t c = mover(15, 10, 0);
  comexplorex[c] = static_cast<int16_t>(x);
  comexplorey[c] = static_cast<int16_t>(y);
  return c;
}

// An immortal of player 0 that re-forms on (x, y), its home.
void immortalhome(int32_t x, int32_t y) {
  // A home counts only while its player owns the square, so the owner is set along with the
  // coordinates. The immortal itself may stand elsewhere, here on (15, 11).
  homex[0] = static_cast<int16_t>(x);
  homey[0] = static_cast<int16_t>(y);
  squares[x][y].owner = 0;
  const int32_t u = troop(15, 11, 0);
  montab[unittab[u].mnr].spec |= SPEC_IMMORTAL;
}

}  // namespace

// The result has three values: 0 when the unit cannot be led, 1 when it can be led like a plain
// unit, and 2 when it demands an ability that the leader has in sufficient measure.
TEST_F(Aitargets, WhomACommanderCanLead) {
  struct leadcase {
    const char *what;
    uint64_t move;
    uint64_t flags;
    int16_t terrain;
    // A value of 1 keeps the unit from being led while it stands on walls but not in the open. A
    // value of 2 does not hold it back even on the guard tower.
    int32_t aihold;
    // needlevel counts from 0, so the level demanded is one higher. With needlevel 1 a leader of
    // level 1 gets 0 and a leader of level 2 gets 2.
    int32_t need, needlevel;  // FX_AIREQ1 + needlevel names FX_LEADX
    int32_t leader;          // the commander's FX_LEADX
    int32_t lead;
  };
  const leadcase cases[] = {
      {"a plain unit", 0, 0, TERR_PLAIN, 0, 0, 0, 0, 1},
      {"a stationary unit", MV_STATIONARY, 0, TERR_PLAIN, 0, 0, 0, 0, 0},
      {"a stupid unit", MV_STUPID, 0, TERR_PLAIN, 0, 0, 0, 0, 0},
      {"a loner", MV_LONER, 0, TERR_PLAIN, 0, 0, 0, 0, 0},
      {"of a fleet", 0, UST_SHIPCREW, TERR_PLAIN, 0, 0, 0, 0, 0},
      {"a guard", 0, UST_AIGUARD, TERR_PLAIN, 0, 0, 0, 0, 0},
      {"a wall holder on walls", 0, 0, GUARDTOWER, 1, 0, 0, 0, 0},
      {"a wall holder in the open", 0, 0, TERR_PLAIN, 1, 0, 0, 0, 1},
      {"a strong holder on walls", 0, 0, GUARDTOWER, 2, 0, 0, 0, 1},
      {"needs the ability, leader has it", 0, 0, TERR_PLAIN, 0, 1, 0, 1, 2},
      {"needs the ability, leader lacks it", 0, 0, TERR_PLAIN, 0, 1, 0, 0, 0},
      {"needs level 2, leader has 1", 0, 0, TERR_PLAIN, 0, 1, 1, 1, 0},
      {"needs level 2, leader has 2", 0, 0, TERR_PLAIN, 0, 1, 1, 2, 2},
      {"needs level 3, leader has 2", 0, 0, TERR_PLAIN, 0, 1, 2, 2, 0},
      {"needs level 3, leader has 3", 0, 0, TERR_PLAIN, 0, 1, 2, 3, 2},
  };
  for (const leadcase &k : cases) {
    // The failure message would otherwise show just the two numbers, not which row of the table
    // they came from.
    SCOPED_TRACE(k.what);
    fresh();
    paint(5, 5, 1, 1, k.terrain);
    const int32_t c = mover(5, 5, 0);
    const int32_t u = troop(5, 5, 0, k.move);
    unittab[u].flags |= k.flags;
    setmonability(unittab[u].mnr, FX_AIHOLD, k.aihold);
    if (k.need) setmonability(unittab[u].mnr, FX_AIREQ1 + k.needlevel, FX_LEADX);
    // Written for each row, also with 0, which stands for a leader that lacks the ability.
    setmonability(unittab[own(c)].mnr, FX_LEADX, k.leader);
    EXPECT_EQ(aicanlead(c, u), k.lead);
  }
  // A unit number of -1 is answered with 0 before any template is looked up, unlike a real unit
  // without a template, which ends the program.
  EXPECT_EQ(aicanlead(0, -1), 0);
}

TEST_F(Aitargets, AUnitWithoutTemplateCannotBeJudged) {
  const int32_t c = mover(5, 5, 0);
  const int32_t u = troop(5, 5, 0);
  unittab[u].mnr = -1;
  // The call runs in a child process that is expected to die, with the given text in its error
  // output. The test program itself goes on.
  EXPECT_DEATH(aicanlead(c, u), "isst");
}

TEST_F(Aitargets, WhereImmortalsReform) {
  struct homecase {
    const char *what;
    int32_t owner;
    bool immortal, alive, ownshome;
    int32_t at;
  };
  const homecase cases[] = {
      {"an immortal at home", 0, true, true, true, 1},
      {"a mortal", 0, false, true, true, 0},
      {"a dead immortal", 0, true, false, true, 0},
      {"another player's immortal", 1, true, true, true, 0},
      {"a home the player lost", 0, true, true, false, 0},
  };
  for (const homecase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    // Both players share one home square, so the row with the other player's immortal gives 0
    // because of the unit's owner and not because the homes differ.
    homex[0] = homex[1] = 6;
    homey[0] = homey[1] = 2;
    squares[6][2].owner = static_cast<int8_t>(k.ownshome ? 0 : 3);
    const int32_t u = troop(15, 11, k.owner);
    if (k.immortal) montab[unittab[u].mnr].spec |= SPEC_IMMORTAL;
    if (!k.alive) unittab[u].hp = 0;
    EXPECT_EQ(immortalhomeat(0, 6, 2), k.at);
    // The square next to the home never counts, whatever the row says about the immortal or the
    // owner.
    EXPECT_EQ(immortalhomeat(0, 6, 3), 0);
  }
}

TEST_F(Aitargets, RallyScores) {
  // The flags are bits and can be joined in one row, as the row with gold and a mirror does.
  enum : uint32_t { GOLD = 1, MIRROR = 2, AIMED = 4, AIMNEXT = 8, IMMORTAL = 16, SPECIAL = 32, MAGE = 64 };
  struct rallycase {
    const char *what;
    int16_t terrain;
    // The number of units matters apart from their strength. At a citadel four units of 100 give
    // no rally at all, while five give 100 + 4 x 340 - 44 = 1416.
    int32_t n;
    int16_t str;
    uint32_t extra;
    // What stays behind on open land is a fifth of this strength: 20 for a commander of 100 and 8
    // for one of 40.
    int16_t comhp;
    // Worked for open land: two troops of 20 make 40, less the 20 that stay leaves 20, so 100 + 80
    // - 40 - 4 = 136.
    int32_t score;  // at (6, 2), 0 none
  };
  // 100 + 4 x (troops - what stays), less 10 per square of distance, less the
  // way's points; the commander stands 4 squares away.
  const rallycase cases[] = {
      {"open land keeps a fifth", TERR_PLAIN, 2, 20, 0, 100, 100 + 4 * (40 - 20) - 40 - 4},
      {"mountains are open land", MOUNTAINS, 2, 20, 0, 100, 100 + 4 * (40 - 20) - 40 - 4},
      {"a forest keeps all", FOREST, 3, 50, 0, 100, 100 + 4 * (150 - 100) - 40 - 4},
      {"too few troops to leave", FOREST, 2, 50, 0, 100, 0},
      {"walls keep half more", OLDCASTLE, 2, 100, 0, 100, 100 + 4 * (200 - 160) - 40 - 4},
      {"a citadel with four units", CITADEL, 4, 100, 0, 100, 0},
      {"a citadel with five units", CITADEL, 5, 100, 0, 100, 100 + 4 * (500 - 160) - 40 - 4},
      {"gold rallies", TERR_PLAIN, 1, 10, GOLD, 100, 100 + 4 * (10 + 200 - 20) - 40 - 4},
      {"a mirror stops the gold", TERR_PLAIN, 1, 10, GOLD | MIRROR, 100, 0},
      {"a commander aims there", TERR_PLAIN, 2, 20, AIMED, 100, 0},
      {"a commander aims next to it", TERR_PLAIN, 2, 100, AIMNEXT, 100, 100 + 4 * (200 - 20) - 40 - 4},
      {"an immortal's home", TERR_PLAIN, 2, 100, IMMORTAL, 100, (100 + 4 * (200 - 20) - 40) / 10 - 4},
      {"troops for a special leader", TERR_PLAIN, 2, 20, SPECIAL, 100, 100 + 4 * (40 + 150 - 20) - 40 - 4},
      {"a weak mage doubles", TERR_PLAIN, 2, 20, MAGE, 40, (100 + 4 * (40 - 8)) * 2 - 40 - 4},
  };
  for (const rallycase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    flatten(k.terrain);
    paint(6, 2, 1, 1, k.terrain);
    const int32_t c = planner(k.comhp);
    const int32_t leader = unittab[own(c)].mnr;
    troops(6, 2, 0, k.n, k.str);
    // The 500 gold count as 200 more strength. One unit of 10 then yields 10 + 200 - 20 = 190, and
    // the score is 100 + 760 - 44 = 816.
    if (k.extra & GOLD) {
      setmonability(leader, FX_AIGOLDRALLY, 1);
      playertab[0].res[RES_GOLD] = 500;
    }
    // The gold no longer counts, and the single unit of 10 is below the 20 that must stay, so
    // nothing is left to rally.
    if (k.extra & MIRROR) setmonability(leader, FX_MIRROR, 1);
    // Another commander's aim rules out the very square it aims at. An aim at the neighbouring
    // square leaves the rally score whole, whereas a conquest is ruled out by both.
    if (k.extra & AIMED) aimer(6, 2);
    if (k.extra & AIMNEXT) aimer(7, 2);
    // The score is cut to a tenth after the distance but before the points of the way: (100 + 720
    // - 40) / 10 - 4 = 74.
    if (k.extra & IMMORTAL) immortalhome(6, 2);
    // The troops demand an ability that the leader has, which the expected score counts as 150
    // more strength: 100 + 4 x 170 - 44 = 736. The troops must already stand on the square, as the
    // loop finds them there.
    if (k.extra & SPECIAL) {
      setmonability(leader, FX_LEADX, 1);
      for (int32_t u = 0; u <= unitlast; u++)
        if (unittab[u].x == 6 && unittab[u].y == 2) setmonability(unittab[u].mnr, FX_AIREQ1, FX_LEADX);
    }
    // The doubling comes before distance and way are taken off: (100 + 4 x 32) x 2 = 456, less 44
    // gives 412.
    if (k.extra & MAGE) setmonability(leader, FIRSTPATH, 1);
    // Both start at 0, so that the -1 expected for no rally can only come from the function
    // writing it.
    int32_t x = 0, y = 0;
    EXPECT_EQ(rallyscore(c, x, y), k.score);
    EXPECT_EQ(x, k.score ? 6 : -1);
    EXPECT_EQ(y, k.score ? 2 : -1);
  }
}

// Four units stand on the square, but the commander, its follower and the guard drop out. The
// strengths of 500 make a wrongly counted unit plain to see in both the score and the log.
TEST_F(Aitargets, RallyCountsOnlyTroopsFreeToJoin) {
  const int32_t c = planner();
  troops(6, 2, 0, 1, 30);
  const int32_t other = mover(6, 2, 0);        // a commander's own unit
  sethp(own(other), 500);
  sethp(follower(other, 0), 500);              // led already
  const int32_t guard = troop(6, 2, 0);        // a guard stays
  sethp(guard, 500);
  unittab[guard].flags |= UST_AIGUARD;
  updatesqarmy(6, 2);
  int32_t x, y, got = 0;
  // The helper returns the log text, so the score has to leave the call through a captured
  // variable.
  const std::string log = logof(2, [&] { got = rallyscore(c, x, y); });
  // The log shows the steps to this 96: 100 + 4 x 10 - 40 = 100 after the distance, then 96 after
  // the four points of the way.
  EXPECT_EQ(got, 100 + 4 * (30 - 20) - 40 - 4);
  EXPECT_NE(log.find("ailog_move:   maybe rally minstr 20, rallystr 30, men 1\n"
                     "ailog_move:   maybe rally minstr 20, rallystr 30, men 1 (score 100)\n"
                     "ailog_move:   rally at dist 4 (score 96)\n"),
            std::string::npos)
      << log;
}

TEST_F(Aitargets, RallyNeverOnItsOwnSquareNorForAFleetOrALoneLeader) {
  const int32_t c = planner();
  // These three units would be more than enough for a rally, yet the commander's own square is
  // passed over.
  troops(2, 2, 0, 3, 100);
  int32_t x, y;
  EXPECT_EQ(rallyscore(c, x, y), 0);
  troops(6, 2, 0, 3, 100);
  // This shows that the new troops do give a rally, so the zeros that follow come from the flag
  // set each time.
  EXPECT_GT(rallyscore(c, x, y), 0);
  unittab[own(c)].flags |= UST_SHIPCREW;
  EXPECT_EQ(rallyscore(c, x, y), 0);
  // The flag is taken back before the next one is set, so each of the two conditions is shown to
  // stop the rally alone.
  unittab[own(c)].flags &= ~UST_SHIPCREW;
  montab[unittab[own(c)].mnr].spec |= SPEC_NOLEADER;
  EXPECT_EQ(rallyscore(c, x, y), 0);
  EXPECT_EQ(x, -1);
}

TEST_F(Aitargets, RallyPicksTheBestSquare) {
  const int32_t c = planner();
  troops(6, 2, 0, 2, 50);   // 100 + 4 x 80 - 40 - 4 = 376
  troops(3, 8, 0, 2, 60);   // 100 + 4 x 100 - 60 - 6 = 434
  troops(12, 2, 0, 3, 60);  // 100 + 4 x 160 - 100 - 10 = 630
  int32_t x, y;
  // The farthest square wins because its larger army outweighs the distance. Distance is the
  // larger of the column and row gaps: from (2, 2) to (3, 8) it is 6.
  EXPECT_EQ(rallyscore(c, x, y), 630);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 2);
}

namespace {

constexpr int32_t RITUAL = 1;

// Ritual r as the plan of commander c: cast on Forest, worth level 3 (750
// points), costing gold (none when 0).
void plan(int32_t c, int32_t r, int32_t gold, int32_t terr = FOREST) {
  ritual &t = rittab[r];
  t.terr = terr;
  t.level = 2;
  // Cleared first, so that whatever the table held for this ritual adds nothing to the 750 points.
  memset(t.fx, 0, sizeof t.fx);
  t.fx[0] = ritualeffect{FX_LEVELUP, 3};
  // A cost type of -1 marks an unused slot. The second slot is closed as well, so the gold is the
  // whole price.
  t.cost[0][0] = gold ? RES_GOLD : -1;
  t.cost[0][1] = gold;
  t.cost[1][0] = -1;
  comtab[c].plannedrit = static_cast<int16_t>(r);
}

// A forest of player owner at (x, y).
void grove(int32_t x, int32_t y, int32_t owner) {
  flatten(FOREST);
  paint(x, y, 1, 1, FOREST);
  squares[x][y].owner = static_cast<int8_t>(owner);
}

}  // namespace

TEST_F(Aitargets, RitualSiteScores) {
  enum : uint32_t { NOPLAN = 1, BEYOND = 2, UNPAID = 4, ALLY = 8, FOREIGN = 16, THREAT = 32, INDEPS = 64, UNKNOWN = 128,
                   NEXTDOOR = 256 };
  struct sitecase {
    const char *what;
    uint32_t how;
    // The score a site has to beat. When none does, this value comes back unchanged and the
    // coordinates are -1.
    int32_t best;
    // The site next door shows the other scale: a ritual that cannot be paid is worth 5 points
    // there instead of 750, and 5 - 1 - 1 leaves 3.
    int32_t score;
    int32_t x;
  };
  // 750 - 1 - the way of 3 points. A ritual the player cannot pay is worth
  // the walk only next door.
  const sitecase cases[] = {
      {"its own forest", 0, 0, 746, 5},
      {"no plan", NOPLAN, 0, 0, -1},
      {"a plan beyond the ritual table", BEYOND, 0, 0, -1},
      {"a ritual it cannot pay", UNPAID, 0, 0, -1},
      {"a ritual it cannot pay, next door", UNPAID | NEXTDOOR, 0, 5 - 1 - 1, 3},
      {"an ally's forest", ALLY, 0, 746, 5},
      {"a foreign forest", FOREIGN, 0, 0, -1},
      {"an enemy army near", THREAT, 0, 0, -1},
      {"independents near", INDEPS, 0, 746, 5},
      {"a forest it does not know", UNKNOWN, 0, 0, -1},
      {"a better plan already", 0, 800, 800, -1},
  };
  for (const sitecase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    // The ritual table has to be set up before a plan is written into it, and the row beyond the
    // table also needs ritlast.
    initrituals();
    const int32_t c = planner();
    grove((k.how & NEXTDOOR) ? 3 : 5, 2, (k.how & ALLY) ? 1 : (k.how & FOREIGN) ? 3 : 0);
    if (k.how & ALLY) ally(0, 1);
    // This has to follow the planner, which makes the whole map known to its player.
    if (k.how & UNKNOWN) squares[5][2].known[0] = 0;
    // The army stands two squares from the forest. An enemy strength of 200 there calls the move
    // off, while independents of 1000 on the same square do not.
    if (k.how & THREAT) troops(7, 4, 1, 1, 200);
    if (k.how & INDEPS) troops(7, 4, PL_INDEPENDENTS, 1, 1000);
    // For the row beyond the table the entry is filled in like the others, so it is the number of
    // the ritual that rules the plan out and not an empty entry.
    if (!(k.how & NOPLAN)) plan(c, (k.how & BEYOND) ? ritlast + 5 : RITUAL, (k.how & UNPAID) ? 1000 : 0);
    int32_t x = 0, y = 0, got = 0;
    std::string log = logof(2, [&] { got = ritualsitescore(c, k.best, x, y); });
    EXPECT_EQ(got, k.score);
    EXPECT_EQ(x, k.x);
    EXPECT_EQ(y, k.x < 0 ? -1 : 2);
    if (k.how & THREAT) {
      EXPECT_NE(log.find("ailog_move:     friendly move to Forest[5,2] aborted due to threat\n"), std::string::npos);
    }
    if (k.score == 746) {
      EXPECT_NE(log.find("ailog_move:   friendly move to Forest[5,2] (score 746, dist 3/150)\n"), std::string::npos);
    }
  }
}

TEST_F(Aitargets, RitualSitesNearFirstThenFar) {
  initrituals();
  const int32_t c = planner();
  plan(c, RITUAL, 0);
  grove(15, 2, 0);
  int32_t x, y;
  // Far away only: 750 - 1 - 13.
  EXPECT_EQ(ritualsitescore(c, 0, x, y), 736);
  EXPECT_EQ(x, 15);
  // A near site found first keeps the far one out.
  grove(2, 9, 0);
  EXPECT_EQ(ritualsitescore(c, 0, x, y), 750 - 1 - 7);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 9);
}

namespace {

// The conquest site: terrain t at (6, 2), four squares east of the planner,
// yielding 2 gold and 1 iron and nothing else: 100 + 150 - 1 = 249 points.
void site(int16_t t) {
  // The table entry is overwritten so that the terrain's own yields cannot enter the sum. Two gold
  // make 100 and one iron 150, and a case then adds just the term it tests.
  terrain &r = terraintab[t];
  r.gold = 2;
  r.iron = 1;
  r.trade = r.herbs = r.fungus = r.weed = r.sacr = r.dead = r.hands = r.pop = r.lifeforce = 0;
  r.apcost = 1;
  r.fort = 0;
  // Any special flag is wiped here, so a test that needs one has to set it after this call.
  r.spec = 0;
  paint(6, 2, 1, 1, t);
}

// A seed whose first draw makes the conquest scan a killer or not.
void seedkiller(bool killer) {
  // Seeds are tried upwards from 1 until the coming draw falls on the wanted side of 50. The seed
  // stays set on return, so nothing may draw a random number between this call and the scan.
  for (uint32_t s = 1;; s++) {
    seedrnd(s);
    if ((peekdraws({100})[0] < 50) == killer) return;
  }
}

}  // namespace

TEST_F(Aitargets, ConquestValueTerms) {
  struct valuecase {
    const char *what;
    int16_t t;
    // The test takes off 40 for the distance and 8 for the way, so the plain site of 249 is
    // expected to score 201.
    int32_t value;  // of the site before distance and way
    // Each case changes the world through a lambda without captures. It gets the terrain entry and
    // the commander, and reaches everything else through globals.
    void (*shape)(terrain &, int32_t c);
  };
  const valuecase cases[] = {
      {"gold and iron", TRADINGPOST, 249, [](terrain &, int32_t) {}},
      {"a great library", TRADINGPOST, 449, [](terrain &t, int32_t) { t.spec |= TSPEC_LIBRARY2; }},
      {"a library", TRADINGPOST, 349, [](terrain &t, int32_t) { t.spec |= TSPEC_LIBRARY1; }},
      {"a temple", TRADINGPOST, 324, [](terrain &t, int32_t) { t.spec |= TSPEC_TEMPLE; }},
      {"no mine for a class that mines", TRADINGPOST, 199,
       [](terrain &, int32_t) {
         // A class that mines takes 50 off a site without a mine: 249 - 50 = 199.
         fixtureclass(1, "Miners", {{217, -1}});
         playerclass[0] = 1;
       }},
      {"a mine for a class that mines", TRADINGPOST, 249 + 249 / 2,
       [](terrain &t, int32_t) {
         // The gain is half the site's value in whole numbers: 249 / 2 = 124, which makes 373.
         t.spec |= TSPEC_MINE;
         fixtureclass(1, "Miners", {{216, 50}});
         playerclass[0] = 1;
       }},
      {"trade", TRADINGPOST, 449, [](terrain &t, int32_t) { t.trade = 2; }},
      {"fungus for its users", TRADINGPOST, 249 + 150,
       [](terrain &t, int32_t) {
         // The yield alone is worth nothing. The 150 points appear only once the player has an
         // interest in it, as the next case shows with the interest left out.
         t.fungus = 2;
         aiinterest.fungus = 100;
       }},
      {"fungus for nobody", TRADINGPOST, 249, [](terrain &t, int32_t) { t.fungus = 2; }},
      {"herbs", TRADINGPOST, 249 + 150,
       [](terrain &t, int32_t) {
         t.herbs = 2;
         aiinterest.herbs = 1;
       }},
      {"sacrifices", TRADINGPOST, 449,
       [](terrain &t, int32_t) {
         t.sacr = 1;
         aiinterest.sacrifices = 1;
       }},
      {"iron for an iron lover", TRADINGPOST, 349, [](terrain &, int32_t) { aiinterest.ironlover = 1; }},
      {"hands", TRADINGPOST, 499,
       [](terrain &t, int32_t) {
         t.hands = 1;
         aiinterest.hands = 1;
       }},
      {"weed", TRADINGPOST, 349,
       [](terrain &t, int32_t) {
         t.weed = 1;
         aiinterest.weed = 1;
       }},
      {"lifeforce drawn from around", TRADINGPOST, 749,
       [](terrain &t, int32_t) {
         // The yield is negative, yet it raises the value by 500 for a player interested in it.
         t.lifeforce = -2;
         aiinterest.lifeforce = 1;
       }},
      {"gems", TRADINGPOST, 849,
       [](terrain &, int32_t) {
         // Gems lie on the square and not in the terrain entry. Three of them in two kinds add
         // 600.
         squares[6][2].gems[0] = 1;
         squares[6][2].gems[2] = 2;
         aiinterest.gems = 1;
       }},
      {"its planned ritual", TRADINGPOST, 999,
       [](terrain &, int32_t c) {
         // The ritual's full 750 points come on top of the 249. The plan names this terrain
         // instead of the default forest.
         initrituals();
         plan(c, RITUAL, 0, TRADINGPOST);
       }},
      {"a brigand lair", BRIGANDLAIR, 324, [](terrain &, int32_t) {}},
      {"a brigand lair a player holds", BRIGANDLAIR, 249,
       [](terrain &, int32_t) { squares[6][2].owner = 3; }},
      {"giant ant hills", ANTHILLS, 324, [](terrain &, int32_t) {}},
      {"the gateway to the Inferno", INFERNOGATE, 349, [](terrain &, int32_t) {}},
      {"a human's square", TRADINGPOST, 259,
       [](terrain &, int32_t) {
         squares[6][2].owner = 1;
         controller[1] = CTRL_HUMAN;
       }},
      {"a computer's enchanted square", TRADINGPOST, 409,
       [](terrain &, int32_t) {
         // The owner's square brings 10 points and the enchantment on it another 150: 249 + 10 +
         // 150 = 409.
         squares[6][2].owner = 1;
         controller[1] = CTRL_AI;
         putench(6, 1, 6, 2);
       }},
      {"a rival's lifeforce", TRADINGPOST, 249 + 10 + 300,
       [](terrain &t, int32_t) {
         // No interest in lifeforce is set here. The 300 points come from the rival holding the
         // site, not from the player's own use.
         t.lifeforce = -2;
         squares[6][2].owner = 1;
         controller[1] = CTRL_AI;
       }},
      {"a rival's citadel, few held early", TRADINGPOST, 249 + 110 + 200,
       [](terrain &t, int32_t) {
         t.spec |= TSPEC_CITADEL;
         squares[6][2].owner = 1;
         controller[1] = CTRL_HUMAN;
         // The worth of a citadel depends on how many are held and on the turn. With one held, it
         // brings 200 on turn 10 but 700 on turn 30.
         aicitadels = 1;
         gameturn = 10;
       }},
      {"a citadel, one held in mid game", TRADINGPOST, 249 + 700,
       [](terrain &t, int32_t) {
         t.spec |= TSPEC_CITADEL;
         aicitadels = 1;
         gameturn = 30;
       }},
      {"a citadel, two held in mid game", TRADINGPOST, 249 + 200,
       [](terrain &t, int32_t) {
         t.spec |= TSPEC_CITADEL;
         aicitadels = 2;
         gameturn = 30;
       }},
      {"a citadel, two held late", TRADINGPOST, 249 + 450,
       [](terrain &t, int32_t) {
         t.spec |= TSPEC_CITADEL;
         // A second citadel held lowers the bonus to 200 on turn 30, but by turn 48 it is back up
         // to 450. With three held it is 200 even on turn 60.
         aicitadels = 2;
         gameturn = 48;
       }},
      {"a citadel, three held late", TRADINGPOST, 249 + 200,
       [](terrain &t, int32_t) {
         t.spec |= TSPEC_CITADEL;
         aicitadels = 3;
         gameturn = 60;
       }},
      {"a citadel for a class of mine citadels", TRADINGPOST, 249 + 700 - 200,
       [](terrain &t, int32_t) {
         t.spec |= TSPEC_CITADEL;
         aicitadels = 1;
         gameturn = 30;
         fixtureclass(1, "Miners", {{218, 1}});
         playerclass[0] = 1;
       }},
      {"a useable site", TRADINGPOST, 250, [](terrain &t, int32_t) { t.spec |= TSPEC_USEABLE; }},
  };
  for (const valuecase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    const int32_t c = planner();
    site(k.t);
    // The shape runs after the site is laid out, since the layout would wipe the yields and flags
    // that it sets.
    k.shape(terraintab[k.t], c);
    int32_t x = 0, y = 0;
    // Less 10 per square of distance and 2 per point of the way.
    EXPECT_EQ(conquestscore(c, 0, x, y), k.value - 40 - 8);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 2);
  }
}

TEST_F(Aitargets, ConquestWeighsArmiesByTheirOwner) {
  struct armycase {
    const char *what;
    int32_t owner;
    int16_t ctrl;
    int16_t arms;
    int32_t score;  // 0 skipped
  };
  // Against strength 100: humans' squares up to 100 x 100 / 175 - 15 = 42,
  // computers' and the others' up to 100 x 100 / 200 - 15 = 35.
  const armycase cases[] = {
      {"a human's square, at the limit", 1, CTRL_HUMAN, 42, 249 + 10 - 42 - 48},
      {"a human's square, above it", 1, CTRL_HUMAN, 43, 0},
      {"a computer's square, at the limit", 1, CTRL_AI, 35, 249 + 10 - 35 - 48},
      {"a computer's square, above it", 1, CTRL_AI, 36, 0},
      {"nobody's square, at the limit", PL_INDEPENDENTS, CTRL_NONE, 35, 249 - 35 - 48},
      {"nobody's square, above it", PL_INDEPENDENTS, CTRL_NONE, 36, 0},
  };
  for (const armycase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    const int32_t c = planner();
    site(TRADINGPOST);
    squares[6][2].owner = static_cast<int8_t>(k.owner);
    controller[1] = k.ctrl;
    // The army belongs to player 1 in each row, even on nobody's square, so the limit follows the
    // owner of the square and not that of the troops. An allowed army costs its strength: 249 + 10
    // - 42 - 48 = 169.
    troops(6, 2, 1, 1, k.arms);
    int32_t x = 0, y = 0;
    EXPECT_EQ(conquestscore(c, 0, x, y), k.score);
    EXPECT_EQ(x, k.score ? 6 : -1);
  }
  // A threshold of 0 leaves no army weak enough.
  fresh();
  const int32_t c = planner();
  site(TRADINGPOST);
  troops(6, 2, 1, 1, 1);
  // Even an army of strength 1 now keeps the commander away, though the same site would pass at
  // the usual threshold.
  aithreshold[0] = 0;
  int32_t x, y;
  EXPECT_EQ(conquestscore(c, 0, x, y), 0);
}

TEST_F(Aitargets, ConquestStaysOffTheSeaUnlessItSwims) {
  // Either way of moving on water is enough. Without one the site is dropped, and the log gives
  // the sea as the reason.
  for (const uint64_t move : {uint64_t{0}, MV_WATER, MV_FLOAT}) {
    SCOPED_TRACE(move);
    fresh();
    know(0, 0, 0, 20, 12);
    const int32_t c = mover(2, 2, move);
    sethp(own(c), 100);
    site(SEA);
    terraintab[SEA].spec = TSPEC_WATER;
    int32_t x, y;
    const std::string log = logof(2, [&] { conquestscore(c, 0, x, y); });
    EXPECT_EQ(x, move ? 6 : -1);
    EXPECT_EQ(log.find("ailog_move:     maybe conquer Sea[6,2] aborted due to sea\n") != std::string::npos, move == 0);
  }
  // A flooded square is water too.
  fresh();
  const int32_t c = planner();
  site(TRADINGPOST);
  // Here the terrain is ordinary land and the flag on the single square makes it water, so both
  // places have to be asked.
  squares[6][2].spec |= SQ_FLOODED;
  int32_t x, y;
  EXPECT_EQ(conquestscore(c, 0, x, y), 0);
}

TEST_F(Aitargets, KillerBonus) {
  enum : uint32_t { KILLER = 1, IMMORTAL = 2, FAR = 4, LED = 8, BATTLE = 16 };
  struct killcase {
    const char *what;
    uint32_t how;
    int32_t score;
  };
  // An enemy commander of strength 10 two squares away on plain (-1 points).
  const killcase cases[] = {
      {"a killer", KILLER, -1 + 2000 - 10 - 20 - 4},
      {"not a killer", 0, -1 + 1000 - 10 - 20 - 4},
      {"not a killer, among immortals", IMMORTAL, -1 + 50 - 10 - 20 - 4},
      {"a killer, among immortals", KILLER | IMMORTAL, -1 + 2000 - 10 - 20 - 4},
      {"out of reach", KILLER | FAR, 0},
      {"a led commander", KILLER | LED, 0},
      // One of the player's units has already attacked the square.
      {"a battle pending there", BATTLE, -1 + 1000 - 20 - 20 - 4},
  };
  for (const killcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    const int32_t c = planner();
    controller[1] = CTRL_HUMAN;
    // Plain land is worth -1, so the bonus decides everything. At four squares it is not given,
    // and no target remains.
    const int32_t ex = (k.how & FAR) ? 6 : 4;
    const int32_t enemy = mover(ex, 2, 0, 1);
    // The mark goes on the enemy commander's own template. It cuts the bonus from 1000 to 50 for a
    // scan that is no killer, while a killer still gets the full 2000.
    if (k.how & IMMORTAL) montab[unittab[own(enemy)].mnr].spec |= SPEC_IMMORTAL;
    // An enemy commander who follows another one brings no bonus, even to a killer within reach.
    if (k.how & LED) setunitfol(own(enemy), mover(15, 10, 0, 1));
    if (k.how & BATTLE) {
      // Both sides on the square count as arms, 10 each, so 20 is taken off instead of 10.
      putunit(ex, 2, 0, unittab[own(enemy)].mnr);  // as strong as the enemy
      updatesqarmy(ex, 2);
      // Without a contested square the case would prove nothing, so the test stops here if the two
      // armies did not make one.
      ASSERT_EQ(squnits[ex][2], -1);
    }
    // Seeding comes after all units are placed, so that placing them cannot use up the draw meant
    // for the scan.
    seedkiller(k.how & KILLER);
    int32_t x = 0, y = 0, got = 0;
    const std::string log = logof(2, [&] { got = conquestscore(c, 0, x, y); });
    EXPECT_EQ(got, k.score);
    EXPECT_EQ(x, k.score ? ex : -1);
    EXPECT_NE(log.find((k.how & KILLER) ? "maybe conquer (killer 1)\n" : "maybe conquer (killer 0)\n"),
              std::string::npos);
  }
}

TEST_F(Aitargets, ConquestPenaltiesAndThreats) {
  enum : uint32_t { AIMED = 1, AIMNEXT = 2, AIMFAR = 4, THREAT = 8, INDEPS = 16, RICH = 32 };
  struct penaltycase {
    const char *what;
    uint32_t how;
    int32_t score;
  };
  const penaltycase cases[] = {
      {"a commander aims there", AIMED, 0},
      {"a commander aims next to it", AIMNEXT, 0},
      {"a commander aims two squares off", AIMFAR, 201},
      {"an enemy army near", THREAT, 0},
      {"independents near", INDEPS, 201},
      {"a rich site ignores the threat", THREAT | RICH, 249 + 700 - 48},
  };
  for (const penaltycase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    const int32_t c = planner();
    site(TRADINGPOST);
    if (k.how & AIMED) aimer(6, 2);
    // A diagonal neighbour is enough to rule the site out. An aim two squares off leaves the full
    // 201.
    if (k.how & AIMNEXT) aimer(7, 3);
    if (k.how & AIMFAR) aimer(8, 2);
    if (k.how & THREAT) troops(8, 4, 1, 1, 200);
    if (k.how & INDEPS) troops(8, 4, PL_INDEPENDENTS, 1, 1000);
    // Set after the layout, which clears the trade. Seven trade add 700, and at that worth the
    // army nearby no longer stops the move: 949 - 48 = 901.
    if (k.how & RICH) terraintab[TRADINGPOST].trade = 7;
    int32_t x = 0, y = 0, got = 0;
    const std::string log = logof(2, [&] { got = conquestscore(c, 0, x, y); });
    EXPECT_EQ(got, k.score);
    EXPECT_EQ(x, k.score ? 6 : -1);
    if (k.how == THREAT) {
      EXPECT_NE(log.find("ailog_move:     maybe conquer Trading Post[6,2] aborted due to threat\n"), std::string::npos);
    }
  }
}

TEST_F(Aitargets, LongWaysScaleTheConquestDown) {
  const int32_t c = planner();
  terraintab[TRADINGPOST].apcost = 1;
  int32_t x, y;
  // Ten points away: 249 - 100 - 20.
  site(TRADINGPOST);
  // The first site is turned back into plain, since it lies nearer and would win over the one
  // under test.
  paint(6, 2, 1, 1, TERR_PLAIN);
  paint(12, 2, 1, 1, TRADINGPOST);
  EXPECT_EQ(conquestscore(c, 0, x, y), 129);
  // Thirteen points away: (249 - 130 - 26) x 10 / 13.
  paint(12, 2, 1, 1, TERR_PLAIN);
  paint(15, 2, 1, 1, TRADINGPOST);
  // The scaling sets in above ten points of way. The product is taken before the division, so 930
  // / 13 gives 71.
  EXPECT_EQ(conquestscore(c, 0, x, y), 93 * 10 / 13);
  EXPECT_EQ(x, 15);
}

TEST_F(Aitargets, ConquestLogAndABetterPlan) {
  const int32_t c = planner();
  site(TRADINGPOST);
  // The first log line names the killer draw, so it has to be settled before the whole log can be
  // compared.
  seedkiller(false);
  int32_t x, y, got = 0;
  const std::string log = logof(2, [&] { got = conquestscore(c, 0, x, y); });
  EXPECT_EQ(got, 201);
  EXPECT_EQ(log,
            "ailog_move:   maybe conquer (killer 0)\n"
            "ailog_move:   conquer Trading Post at dist 4, arms 0 (score 201)(loc 6,2)\n"
            "ailog_move:   maybe conquer finished 6,2  score 201\n");
  // A site worth 201 cannot beat 500, so the old score comes back and no target is named.
  EXPECT_EQ(conquestscore(c, 500, x, y), 500);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}
