// Seeded battles held against the prints they left when they were first
// fought: an open field, a siege behind a wall and a gate, and a sea battle,
// each from a few seeds. The faster lookups of the fight (where a unit
// stands, whom the morale pass must look at) must leave every log line, unit
// record and generator draw as it was, and the index of where units stand
// must agree with a search of the grid between the steps of every round.
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/advance.h"
#include "battle/batfiles.h"
#include "battle/batlog.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/fights.h"
#include "battle/flyweapons.h"
#include "battle/hit.h"
#include "battle/roundactions.h"
#include "battle/targeting.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "movefield.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/batmapfile.h"
#include "support/unitfixture.h"
#include "support/testdirs.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t CASTER = 1949;
constexpr int16_t SITE = TERR_PLAIN;
constexpr int32_t WALLS = 0x200, WOODENGATE = 0x400, CITADELMAP = 8;
constexpr int32_t RANKS = 3;  // each side brings its company this many times

struct battlekind {
  const char *what;
  uint64_t terrspec;
  int32_t fort;
  int32_t ships;  // units of each side that bring a ship
};

struct recorded {
  const battlekind *kind;
  uint32_t seed, sysseed;
  uint64_t print;  // of the checksum lines, the log, the units and the generator
};

const battlekind field = {"an open field", 0, 0, 0};
const battlekind siege = {"a siege", 0, WALLS | WOODENGATE | CITADELMAP, 0};
const battlekind sea = {"a sea battle", TSPEC_WATER, 0, 2};

const recorded battles[] = {
    {&field, 77, 13, 4501146817873762176ull},  {&field, 41, 19, 11755089609816746005ull},
    {&field, 5, 3, 12815649218535477660ull},   {&siege, 77, 13, 11647880597284561265ull},
    {&siege, 41, 19, 9382526232738702930ull},  {&sea, 77, 13, 3442176996953578484ull},
    {&sea, 41, 19, 10396585345728363271ull},
};

// The steps of the round that run between the moves, the attacks and the
// turn effects, each wrapped in an audit of the index of where units stand.
roundsteps audited;
int32_t audits = 0, indexedaudits = 0;

void audit() {
  audits++;
  if (batunitsindexed()) indexedaudits++;
  EXPECT_TRUE(batunitsagree()) << "round " << batround;
}

void auditsteps() {
  audited = batsteps;
  audits = indexedaudits = 0;
  batsteps.morale = [] {
    audit();
    if (audited.morale) audited.morale();
    audit();
  };
  batsteps.initiativephase = [](int32_t phase) {
    if (audited.initiativephase) audited.initiativephase(phase);
    audit();
  };
  batsteps.wallsandmist = [](int32_t aftermath) {
    audit();
    if (audited.wallsandmist) audited.wallsandmist(aftermath);
    audit();
  };
}

uint64_t fnv(uint64_t h, const void *p, size_t n) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

class BattleRecord : public movefield {
 protected:
  testdirs dirs;
  terrain saved{};
  void SetUp() override {
    movefield::SetUp();
    saved = terraintab[SITE];
    // A battle's number is drawn again while a message names it, so the
    // reports earlier battles left go.
    deletemsgs(-1);
    plaintemplate(CASTER, "Test Wizard");
    montab[CASTER].rank = -1;
    montab[CASTER].weapons[0] = {3, 1, 2};
    if (monlast < CASTER) monlast = CASTER;
    int32_t blade = 1;
    while (blade < MAXWEAPONS && !(weapontab[blade].range == 1 && weapontab[blade].dmg > 2)) blade++;
    for (int32_t m : {FOOTMAN, SPEARMAN, FLYER, DIGGER, TRAMPLER}) montab[m].weapons[0] = {1, blade, 1};
    const int32_t wall = mn2n("Stone Wall", 0), gate = mn2n("Wooden Gate", 0), tree = mn2n("Tree", 0);
    std::vector<batmapstruct> structs;
    for (int16_t r = 0; r < BATROWS; r++)
      if (r != 9) structs.push_back({20, r, static_cast<int16_t>(wall)});
    structs.push_back({20, 9, static_cast<int16_t>(gate)});
    writetestfile(std::string(filepath_batmaps) + "/citadel.vrkm",
                  batmapbytes(8, tree, 40, 20, structs, plaincells(0)));
  }
  void TearDown() override {
    terraintab[SITE] = saved;
    deletemsgs(-1);
    batsea = batsiege = batindoors = batambush = batcaveplane = 0;
    batsteps = {};
    spellusefulhook = nullptr;
    ubr = 0;
    clearflyweps();
    movefield::TearDown();
  }
  static void armies(const battlekind &k) {
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    // Slots an earlier battle released are nobody's here.
    forgetreleased();
    terraintab[SITE].spec = k.terrspec;
    terraintab[SITE].fort = k.fort;
    for (int32_t side = 0; side < 2; side++) {
      int32_t n = 0;
      for (int32_t rank = 0; rank < RANKS; rank++)
        for (int32_t m : {FOOTMAN, SPEARMAN, ARCHER, ARCHER, FLYER, DIGGER, TRAMPLER, CASTER}) {
          if (k.fort && m == DIGGER) continue;
          const int32_t u = soldier(side, m);
          if (n++ < k.ships) setextraability(u, FX_SHIP, 1);
        }
    }
    squnits[BATX][BATY] = -1;
    squares[BATX][BATY].attacker = 0;
    squares[BATX][BATY].defender = 1;
  }
  // Fights the battle from the seeds with the debug log on; the print of
  // all it left.
  // The battle's armies from its seeds, with the fight's own steps
  // installed and nothing drawn.
  static void raise(const recorded &b) {
    seedrnd(b.seed);
    srand(b.sysseed);
    armies(*b.kind);
    installbattlemoves();
    installbattleactions();
    batsteps.display = nullptr;
  }
  static uint64_t fight(const recorded &b) {
    raise(b);
    auditsteps();
    seedrnd(b.seed);
    srand(b.sysseed);
    clearbattlelog();
    debuglevel = 1;
    testing::internal::CaptureStdout();
    doallfights();
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    uint64_t h = 1469598103934665603ull;
    std::istringstream in(out);
    std::string line;
    int32_t checks = 0;
    while (std::getline(in, line))
      if (line.rfind("warturn", 0) == 0 || line.rfind("  preeof", 0) == 0 || line.rfind("--- eof", 0) == 0) {
        h = fnv(h, line.data(), line.size());
        checks++;
      }
    EXPECT_GT(checks, 2);
    // The index ran through most of the fight and never disagreed.
    EXPECT_GT(indexedaudits, audits / 2);
    EXPECT_GT(batloglast, 20);
    return leftprint(h);
  }
  // The print of the log, the units and the generator a fight left.
  static uint64_t leftprint(uint64_t h) {
    for (int32_t i = 0; i <= batloglast; i++) h = fnv(h, batlog[i].text, strlen(batlog[i].text));
    h = fnv(h, unittab, sizeof(unit) * static_cast<size_t>(unitlast + 1));
    const randstate r = rndstate();
    return fnv(h, &r, sizeof r);
  }
  // Fights the battle from the seeds at the debug level, what it prints
  // swallowed; the print of what it left.
  static uint64_t foughtat(const recorded &b, int32_t level) {
    raise(b);
    seedrnd(b.seed);
    srand(b.sysseed);
    clearbattlelog();
    debuglevel = level;
    testing::internal::CaptureStdout();
    doallfights();
    testing::internal::GetCapturedStdout();
    debuglevel = 0;
    return leftprint(1469598103934665603ull);
  }
};

// A replay parks the world, empties the whole unit table, fights, and
// empties again only the slots up to the fight's last unit: the table it
// reads back ends where the parked one did, and every slot above is empty.
TEST_F(BattleRecord, AReplayLeavesTheWorldAsItFoundIt) {
  const int16_t ctrl = controller[0];
  for (const recorded &b : battles) {
    if (b.kind != &field || b.seed != 41) continue;
    raise(b);
    controller[0] = CTRL_HUMAN;
    ubr = 1;
    doallfights();
    ubr = 0;
    const std::string replay = std::string(filepath_temp) + "/replay.vcr";
    writetestfile(replay, readtestfile(std::string(filepath_temp) + "/tmp_cbat.vcr"));
    const int32_t last = unitlast;
    EXPECT_GE(replayfight(replay.c_str()), FIGHT_NOBODY);
    EXPECT_EQ(unitlast, last);
    const unit &top = unittab[MAXUNITS - 1];
    EXPECT_EQ(top.x, -1);
    EXPECT_EQ(top.xp, -1);
    EXPECT_EQ(top.owner, -1);
    EXPECT_EQ(top.hp, 0);
    for (int32_t u = last + 1; u < MAXUNITS; u++)
      ASSERT_EQ(memcmp(&unittab[u], &top, sizeof top), 0) << "slot " << u;
  }
  controller[0] = ctrl;
}

// A replay may carry any value its check lets through in a unit's extra
// slots, and the rules square some of them (the reach of fear and of the
// seduction and petrification auras), spread clouds as wide as others, and
// multiply pairs (hit points and splitting); others ride along with a huge
// strength: at the bound, on either side, such a battle ends and replays the
// same. The resistances' own products are held in the blow's test.
TEST_F(BattleRecord, ExtraAbilitiesAtTheReplaysBoundFightAndReplay) {
  const int16_t ctrl = controller[0];
  const recorded &b = battles[1];
  constexpr int32_t HPBONUS = 20;  // hit points added
  constexpr int32_t MAX = REPLAYUFXVALUEMAX;
  struct slot {
    int32_t id, value;
  };
  const std::vector<std::vector<slot>> cases = {
      {{fxid("fear"), MAX}},           {{fxid("fear"), -MAX}},           {{fxid("seduceaura"), MAX}},
      {{fxid("petriaura"), MAX}},      {{fxid("poisoncloud"), MAX}},     {{fxid("diseasecloud"), MAX}},
      {{fxid("desolcloud"), MAX}},     {{fxid("str"), MAX}, {fxid("poisonres"), MAX}},
      {{fxid("str"), MAX}, {fxid("poisonres"), -MAX}, {fxid("fireres"), -MAX}, {fxid("coldres"), -MAX}},
      {{fxid("str"), MAX}, {fxid("shockres"), -MAX}, {fxid("acidres"), -MAX}},
      {{HPBONUS, MAX}, {fxid("split"), MAX}},
  };
  // The checksum lines of what runs, with the debug log on.
  const auto capture = [] {
    debuglevel = 1;
    testing::internal::CaptureStdout();
  };
  const auto lines = [] {
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    std::istringstream in(out);
    std::string line, kept;
    while (std::getline(in, line))
      if (line.rfind("warturn", 0) == 0 || line.rfind("  preeof", 0) == 0 || line.rfind("--- eof", 0) == 0)
        kept += line + "\n";
    return kept;
  };
  for (const std::vector<slot> &slots : cases) {
    testing::Message what;
    for (const slot &k : slots) what << " ability " << k.id << " at " << k.value;
    SCOPED_TRACE(what);
    raise(b);
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].x == BATX && unittab[u].y == BATY)
        for (const slot &k : slots) setextraability(u, k.id, k.value);
    controller[0] = CTRL_HUMAN;
    ubr = 1;
    capture();
    doallfights();
    const std::string original = lines();
    ubr = 0;
    ASSERT_NE(original.find("--- eof fight fight"), std::string::npos);
    const std::string replay = std::string(filepath_temp) + "/replay.vcr";
    writetestfile(replay, readtestfile(std::string(filepath_temp) + "/tmp_cbat.vcr"));
    char why[64] = "";
    ASSERT_EQ(checkreplay(replay.c_str(), why, sizeof why), 0) << why;
    capture();
    replayfight(replay.c_str());
    EXPECT_EQ(lines(), original);
  }
  controller[0] = ctrl;
}

TEST_F(BattleRecord, SeededBattlesLeaveTheirRecordedPrints) {
  for (const recorded &b : battles) {
    SCOPED_TRACE(testing::Message() << b.kind->what << ", seed " << b.seed);
    EXPECT_EQ(fight(b), b.print);
  }
}

// The checksums of the debug lines are worked out only while the lines are
// printed: a battle fought without them leaves the log, the units and the
// draws it leaves with them.
TEST_F(BattleRecord, BattlesFoughtWithoutTheDebugLogLeaveWhatTheyLeaveWithIt) {
  for (const recorded &b : battles) {
    SCOPED_TRACE(testing::Message() << b.kind->what << ", seed " << b.seed);
    const uint64_t logged = foughtat(b, 1);
    EXPECT_EQ(foughtat(b, 0), logged);
  }
}

// The path searches keep whether a mover may stand at a cell from search to
// search; every kept answer they are handed is held against a fresh test,
// through the recorded battles (which must leave their prints still) and
// through sieges of further seeds.
TEST_F(BattleRecord, KeptStandingRoomAgreesWithAFreshTestWhereverItIsUsed) {
  std::vector<recorded> fights(std::begin(battles), std::end(battles));
  for (const uint32_t seed : {3u, 9u, 23u, 58u, 101u}) fights.push_back({&siege, seed, seed + 7, 0});
  standroomaudit = true;
  int32_t siegechecks = 0;
  for (const recorded &b : fights) {
    SCOPED_TRACE(testing::Message() << b.kind->what << ", seed " << b.seed);
    standroomchecks = standroommisses = 0;
    const uint64_t print = fight(b);
    // Only the recorded battles have a print to keep.
    if (b.print != 0) {
      EXPECT_EQ(print, b.print);
    }
    EXPECT_EQ(standroommisses, 0) << "of " << standroomchecks;
    if (b.kind == &siege) siegechecks += standroomchecks;
  }
  standroomaudit = false;
  // The sieges did lean on the kept answers.
  EXPECT_GT(siegechecks, 1000);
}

// The steps of the round as installed, and the generator that picks what
// changes between two rounds.
roundsteps unchanged;
std::mt19937 changes;

// What the fight's own rules do to the field now and then, done at the end
// of every round and of every round after the battle through the calls the
// fight makes, one change at a time so that each must stand on its own: a
// piece broken, one set burning, one taken off the grid, a wall put up, or
// cells flooded.
void changefield(int32_t aftermath) {
  if (unchanged.wallsandmist) unchanged.wallsandmist(aftermath);
  static int32_t pieces[MAXBATWIDTH * BATROWS];
  int32_t n = 0;
  for (int32_t i = 0; i < batwidth * BATROWS; i++) {
    const int32_t t = battlefield[i].terr;
    if (t >= 0 && unittab[t].hp > 0) pieces[n++] = t;
  }
  const int32_t col = static_cast<int32_t>(changes() % static_cast<uint32_t>(batwidth));
  const int32_t row = static_cast<int32_t>(changes() % BATROWS);
  const int32_t p = n > 0 ? pieces[changes() % static_cast<uint32_t>(n)] : -1;
  switch (changes() % 5) {
    case 0:
      if (p >= 0) hit(p, 1000);
      break;
    case 1:
      if (p >= 0) unittab[p].flags |= UST_BURNING;
      break;
    case 2:
      if (p >= 0) removefrombattlefield(p);
      break;
    case 3: placeterrunit("Stone Wall", col, row, 0, 0, 0, 0); break;
    default:
      for (int32_t r = 0; r < BATROWS; r += 3) batcell(col, r)->ground = BGR_WATER;
      batgroundchanged();
      break;
  }
}

// The searches keep what they learn from the first round to the end of the
// fight: battles whose field changes between every two rounds, each kept
// answer handed out held against a fresh test.
TEST_F(BattleRecord, KeptStandingRoomHoldsWhileTheFieldChangesFromRoundToRound) {
  const recorded fights[] = {{&siege, 3, 10, 0}, {&siege, 41, 19, 0}, {&sea, 77, 13, 0}, {&field, 41, 19, 0}};
  standroomaudit = true;
  int32_t checks = 0;
  for (const recorded &b : fights) {
    SCOPED_TRACE(testing::Message() << b.kind->what << ", seed " << b.seed);
    raise(b);
    unchanged = batsteps;
    batsteps.wallsandmist = changefield;
    changes.seed(b.seed);
    standroomchecks = standroommisses = 0;
    clearbattlelog();
    doallfights();
    EXPECT_EQ(standroommisses, 0) << "of " << standroomchecks;
    checks += standroomchecks;
  }
  standroomaudit = false;
  EXPECT_GT(checks, 1000);
}

// Every death of the recorded battles finds what the dying unit holds from
// the fight's list of held units as the walk of the unit table finds it.
TEST_F(BattleRecord, TheHeldListAgreesWithTheWalkAtEveryDeath) {
  holdlistaudit = true;
  for (const recorded &b : battles) {
    SCOPED_TRACE(testing::Message() << b.kind->what << ", seed " << b.seed);
    holdlistchecks = holdlistmisses = 0;
    EXPECT_EQ(fight(b), b.print);
    EXPECT_GT(holdlistchecks, 0);
    EXPECT_EQ(holdlistmisses, 0) << "of " << holdlistchecks;
  }
  holdlistaudit = false;
}

TEST_F(BattleRecord, TheBurrowListAgreesWithTheWalkAtEveryAsking) {
  burrowlistaudit = true;
  for (const recorded &b : battles) {
    SCOPED_TRACE(testing::Message() << b.kind->what << ", seed " << b.seed);
    burrowlistchecks = burrowlistmisses = 0;
    EXPECT_EQ(fight(b), b.print);
    EXPECT_GT(burrowlistchecks, 0);
    EXPECT_EQ(burrowlistmisses, 0) << "of " << burrowlistchecks;
  }
  // The sieges again with footmen that tunnel under the wall.
  giveability(FOOTMAN, fxid("siegetunnel"), 60);
  for (const recorded &b : battles) {
    if (!b.kind->fort) continue;
    SCOPED_TRACE(testing::Message() << "tunnellers, seed " << b.seed);
    burrowlistchecks = burrowlistmisses = 0;
    fight(b);
    bool burrowed = false;
    for (int32_t i = 0; i <= batloglast && !burrowed; i++) burrowed = strstr(batlog[i].text, " burrows") != nullptr;
    EXPECT_TRUE(burrowed);
    EXPECT_GT(burrowlistchecks, 0);
    EXPECT_EQ(burrowlistmisses, 0) << "of " << burrowlistchecks;
  }
  burrowlistaudit = false;
}

// The resistance bits of the owner's blessings, each asked on its own.
uint64_t walkedblessbits(int32_t unr) {
  const int32_t owner = unittab[unr].owner;
  uint64_t bits = 0;
  if (getblessfx(owner, FX_PIERCERESBLESS) != 0) bits |= SPEC_PIERCERES;
  if (getblessfx(owner, FX_SLASHRESBLESS) != 0) bits |= SPEC_SLASHRES;
  if (getblessfx(owner, FX_ACUTESENSESBLESS) != 0) bits |= SPEC_ACUTESENSES;
  return bits;
}

roundsteps lookupsteps;
int32_t lookupchecks = 0, lookupmisses = 0;

// Every id the unit's template and items name, and a few the turn effects ask.
void auditlookups(int32_t u) {
  if (u < 0 || u > unitlast || unittab[u].mnr < 0) return;
  std::vector<int32_t> ids = {20, 112, fxid("varregen"), fxid("falselife"), fxid("fireres"), fxid("digest")};
  for (const fxpair &p : montab[unittab[u].mnr].fx) {
    if (p.id == 0) break;
    ids.push_back(p.id);
  }
  for (int16_t item : unittab[u].items)
    if (item >= 0 && item < MAXITEMS)
      for (const fxpair &p : itemtab[item].fx) {
        if (p.id == 0) break;
        ids.push_back(p.id);
      }
  for (const int32_t id : ids)
    for (const int32_t mode : {FXSUM, FXBEST}) {
      lookupchecks++;
      if (unitability(u, id, mode, nullptr, 0, nullptr) != walkedability(u, id, mode)) lookupmisses++;
    }
  // The blessed whose body gives none of the blessings' bits carry exactly
  // the bits of the owner's blessings.
  const uint64_t blessbits = SPEC_PIERCERES | SPEC_SLASHRES | SPEC_ACUTESENSES;
  const bool plainbody = !(montab[unittab[u].mnr].spec & blessbits) &&
                         !(unitstatusflags(u) & (UST_TREE | UST_GOLD)) && !(unitbonusflags(u) & BONUS_HARDSKIN);
  const uint64_t attr = unitmonsterflags(u);
  if (plainbody && blessingeligible(u, attr)) {
    lookupchecks++;
    if ((attr & blessbits) != walkedblessbits(u)) lookupmisses++;
  }
}

// Whole battles of units that carry items (some of them in one slot, some
// in two, some in the last) for a blessed side: at every unit's turn effects
// the lookups give what the whole walks give.
TEST_F(BattleRecord, LookupsOfArmedAndBlessedUnitsAgreeWithTheWholeWalkThroughBattles) {
  const int32_t guard = makeitem(1, {{20, 4}, {fxid("varregen"), 2}}, SPEC_HOLY, 0, 0);
  const int32_t charm = makeitem(2, {{fxid("fireres"), 30}, {112, 1}}, 0, 0, BONUS_REGENERATES);
  const int32_t bracer = makeitem(3, {{20, -2}}, SPEC_REGENERATION, 0, BONUS_BLESSABLE);
  for (const battlekind *k : {&field, &siege}) {
    SCOPED_TRACE(k->what);
    seedrnd(41);
    srand(19);
    armies(*k);
    for (auto &pair : playertab[0].blessfx) pair[0] = pair[1] = 0;
    bless(0, FX_MORALE, 1);
    bless(0, FX_SLASHRESBLESS, 1);
    bless(0, 20, 3);
    bless(1, FX_PIERCERESBLESS, 0);
    for (int32_t u = 0; u <= unitlast; u++) {
      int16_t *slots = unittab[u].items;
      switch (u % 4) {
        case 0: slots[0] = static_cast<int16_t>(guard); break;
        case 1: slots[2] = slots[3] = static_cast<int16_t>(charm); break;
        case 2: slots[UNITITEMS - 1] = static_cast<int16_t>(bracer); break;
        default: break;
      }
    }
    installbattlemoves();
    installbattleactions();
    batsteps.display = nullptr;
    lookupsteps = batsteps;
    batsteps.turneffects = [](int32_t u, int32_t n) {
      auditlookups(u);
      return lookupsteps.turneffects(u, n);
    };
    lookupchecks = lookupmisses = 0;
    seedrnd(41);
    srand(19);
    doallfights();
    EXPECT_EQ(lookupmisses, 0) << "of " << lookupchecks;
    EXPECT_GT(lookupchecks, 1000);
  }
}

}  // namespace
