// The game-state reset: every table and word it puts back, the ritual count
// it takes first, and the new-game set-up that begins with it and populates
// the planes after the world.
#include "classes/initvars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "classes/classdata.h"
#include "classes/mapsetup.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "content/mods.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "magic/targetchoice.h"
#include "movement/aiplayer.h"
#include "movement/complan.h"
#include "movement/pathfind.h"
#include "movement/wanderers.h"
#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "turn/gameloop.h"
#include "turn/messagelist.h"
#include "turn/messages.h"
#include "turn/seals.h"
#include "turn/startofturn.h"
#include "turn/victory.h"
#include "units/fx.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/fullworld.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"

namespace {

// A slot of rittab past the table's own end, to which TheRitualsAreCountedFirst moves the end
// mark. The count then comes out at 583, a number that only a fresh count can give.
constexpr int32_t RITUALMARKER = 584;

// Every table the reset writes filled with bytes no reset leaves.
void dirtystate() {
  // The fill bytes make numbers that are neither 0 nor -1, the two values most words are reset to:
  // 0x5a gives 23130 in an int16_t, 0x07 gives 1799 and 0x03 gives 771. A table filled with 0 or
  // 0xff could pass a check without having been reset.
  memset(squares, 0x5a, sizeof squares);
  memset(squnits, 0x07, sizeof squnits);
  memset(sqitems, 0x03, sizeof sqitems);
  memset(&mapsetup, 0x5a, sizeof mapsetup);
  memset(markmap, 0x09, sizeof markmap);
  memset(planes, 0x01, sizeof planes);
  memset(playertab, 0x5a, sizeof playertab);
  memset(unittab, 0x5a, sizeof unittab);
  memset(comtab, 0x5a, sizeof comtab);
  memset(modvars, 0x05, sizeof modvars);
  for (int16_t &c : controller) c = CTRL_AI;
  homex.fill(3);
  homey.fill(4);
  // The single words follow the same rule: each gets a value different from the one the reset must
  // leave, or a missed word would go unnoticed.
  planelast = 4;
  curplayer = 5;
  enchlast = 6;
  unitlast = comlast = 50;
  msglast = 7;
  gameturn = 12;
  season = 2;
  seasonleft = 1;
  gamewinner = 3;
  bumperharvest = fungusyear = droughtleft = eviltimesleft = elementalleft = 2;
  sealsbroken = apocalypsemonths = 2;
  // What a game's turns and battles leave in force when it ends.
  eltithe = 900;
  sealstage = 5;
  worldflags = WORLDFLAG_BLOODSUN;
  lastblocker = 2;
  fightwinner = 4;
  resigned = 1;
  crusadetarget = 6;
  selcnr = 7;
  selcomid = 70;
  for (int32_t &t : aithreshold) t = 90;
  memset(complan, 0x5a, sizeof complan);
  memset(comexplorex, 0x5a, sizeof comexplorex);
  memset(comexplorey, 0x5a, sizeof comexplorey);
  batwidth = 40;
  // The battlefield is stored column by column, so this puts unit 12 on row 7 of column 3.
  battlefield[3 * BATROWS + 7].unit = 12;
  batx = 10;
  baty = 28;
  batatt = 1;
  batdef = 2;
  // Added through the log's own function, so that the log really holds a line for the reset to
  // drop.
  battlelogline(12, BATLOG_NOUNIT, BATLOG_EVENT, "a line of the last battle");
  batlogsel = 12;
  batlogscroll = 3;
}

struct check {
  const char *what;
  // Wide enough for counts and plain words alike, so that one table holds every check. Two words
  // can share a row when one is multiplied by 1000: a battle square of -1 and -1 gives -1 * 1000 -
  // 1 = -1001.
  int64_t got, want;
};

// How many entries of a table fail a test.
template <class T, size_t N, class F>
int64_t failing(const T (&table)[N], F ok) {
  int64_t n = 0;
  for (const T &e : table) n += !ok(e);
  return n;
}

// Goes through the full squares table, whatever worldw and worldh say, since the reset has to
// clear squares outside the current world as well. A plain function pointer means the tests passed
// in can't capture anything.
int64_t squaresfailing(bool (*ok)(const square &)) {
  int64_t n = 0;
  for (const auto &column : squares)
    for (const square &sq : column) n += !ok(sq);
  return n;
}

class Initvars : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT as well. Recounting the rituals matters after a test that moved the
  // end mark, because putting rittab back doesn't bring ritlast back.
  void TearDown() override {
    debuglevel = 0;
    initrituals();
  }
};
using InitvarsDeath = Initvars;

}  // namespace

TEST_F(Initvars, EveryTableAndWordIsBackToNoGameLoaded) {
  dirtystate();
  initvars();
  // The values are worked out while the table is built, right after the reset, so the comparisons
  // below can't be disturbed by one another.
  const std::vector<check> checks = {
      {"squares not nobody's", squaresfailing([](const square &s) { return s.owner == PL_INDEPENDENTS; }), 0},
      {"squares with a pending battle",
       squaresfailing([](const square &s) { return s.defender == -1 && s.attacker == -1; }), 0},
      {"squares once owned",
       squaresfailing([](const square &s) {
         // Every entry has to be -1, one for each player who might have owned the square; 0 would
         // be a real value here.
         for (int8_t a : s.ownedago)
           if (a != -1) return false;
         return true;
       }),
       0},
      {"squares with a strength seen",
       squaresfailing([](const square &s) {
         for (int32_t v : s.laststr)
           if (v != -1) return false;
         return true;
       }),
       0},
      {"squares with anything else",
       squaresfailing([](const square &s) {
         return s.terrain == 0 && s.spec == 0 && s.name[0] == 0 && s.known[0] == 0 && s.temp == 0 && s.portal == 0;
       }),
       0},
      {"squares counting units", failing(squnits, [](const int16_t(&col)[MAPH]) {
         for (int16_t n : col)
           if (n != 0) return false;
         return true;
       }),
       0},
      {"item slots holding something", failing(sqitems, [](const int16_t(&col)[MAPH][SQITEMS]) {
         for (const auto &slots : col)
           for (int16_t i : slots)
             if (i != -1) return false;
         return true;
       }),
       0},
      {"marks left", failing(markmap, [](const int16_t(&col)[MAPH]) {
         for (int16_t m : col)
           if (m != 0) return false;
         return true;
       }),
       0},
      {"planes left", failing(planes, [](const plane &p) { return p.w == 0 && p.h == 0 && p.x0 == 0; }), 0},
      {"planelast", planelast, -1},
      {"enchlast", enchlast, -1},
      {"curplayer", curplayer, -1},
      {"homes", std::count_if(homex.begin(), homex.end(), [](int16_t v) { return v != -1; }) +
                    std::count_if(homey.begin(), homey.end(), [](int16_t v) { return v != -1; }),
       0},
      {"team of a slot", failing(playertab, [](const player &p) { return p.team == -1; }), 0},
      {"AI level of a slot", failing(playertab, [](const player &p) { return p.ailevel == 2; }), 0},
      {"the one blessing", failing(playertab, [](const player &p) {
         // The list of blessings holds one pair, morale 1, and the 0 that starts the second pair
         // marks the rest as empty.
         return p.blessfx[0][0] == FX_MORALE && p.blessfx[0][1] == 1 && p.blessfx[1][0] == 0;
       }),
       0},
      {"connection", failing(playertab, [](const player &p) { return p.connbr == -1; }), 0},
      {"income cache", failing(playertab, [](const player &p) {
         // Here -1 stands for not worked out yet, since 0 is an income a player can really have.
         for (int32_t v : p.incomecache)
           if (v != -1) return false;
         return true;
       }),
       0},
      {"stocks, shop and zoom", failing(playertab, [](const player &p) {
         for (int32_t v : p.res)
           if (v != 0) return false;
         // maincom goes back to 0 and not to -1, unlike most other indexes, so it can't be used to
         // tell whether a slot has a commander.
         return p.nshop == 0 && p.zoom == 0.0f && p.maincom == 0 && p.pflags == 0;
       }),
       0},
      {"banner colours from the colour table", [] {
         // The colours come from a table of their own and have no single value to compare with, so
         // each slot is held against its row of pcolortab.
         int64_t n = 0;
         for (int32_t s = 0; s < MAXPLAYERS; s++)
           n += memcmp(playertab[s].color, pcolortab[s], sizeof pcolortab[s]) != 0;
         return n;
       }(),
       0},
      {"units not released", failing(unittab, [](const unit &u) {
         for (int16_t i : u.items)
           if (i != -1) return false;
         // A released unit isn't uniform: x, fol, owner and xp are -1, while y, hp, the template
         // and the flags are 0. A reset by one memset couldn't produce this.
         return u.fol == -1 && u.x == -1 && u.y == 0 && u.xp == -1 && u.owner == -1 && u.hp == 0 && u.mnr == 0 &&
                u.flags == 0;
       }),
       0},
      {"unitlast", unitlast, -1},
      {"commanders not free", failing(comtab, [](const com &c) {
         // A free commander record is told by unr of -1, and comid of 0 means no id has been given
         // out.
         return c.unr == -1 && c.comid == 0 && c.reservedfor == -1;
       }),
       0},
      {"commander records holding more", failing(comtab, [](const com &c) {
         // The whole name buffer must be 0, not just its first byte, so no remains of a longer old
         // name stay behind the end.
         for (const char ch : c.name)
           if (ch != 0) return false;
         for (const int16_t r : c.rituals)
           if (r != 0) return false;
         return c.destx == 0 && c.desty == 0 && c.insanity == 0 && c.repeat == 0 && c.repeatarg == 0 &&
                c.plannedrit == 0 && c.sentry == 0;
       }),
       0},
      {"comlast", comlast, -1},
      {"msglast", msglast, -1},
      {"gameturn", gameturn, -1},
      {"season", season, 0},
      {"months left in the season", seasonleft, 3},
      {"world events running", bumperharvest + fungusyear + droughtleft + eviltimesleft + elementalleft, 0},
      {"seals broken and the apocalypse", sealsbroken + apocalypsemonths, 0},
      {"gamewinner", gamewinner, -1},
      {"tithe gathered", eltithe, 0},
      {"seal stage", sealstage, 0},
      {"world flags", worldflags, 0},
      {"last victory blocker told", lastblocker, 0},
      {"winner of the last battle", fightwinner, -1},
      {"resigned", resigned, 0},
      {"crusade target", crusadetarget, -1},
      {"selected commander", selcnr, -1},
      {"selected commander's id", selcomid, 0},
      {"computer players' daring", [] {
         // The thresholds change during play and go back to their base values, which differ from 0
         // and are therefore compared one by one.
         int64_t n = 0;
         for (int32_t k = 0; k < 3; k++) n += aithreshold[k] != AITHRESHOLD_BASE[k];
         return n;
       }(),
       0},
      {"commanders' plans", failing(complan, [](const int16_t(&plan)[PLANWORDS]) {
         // All words of every plan are looked at, and the two exploration targets are added to the
         // same sum, so 0 means that all three tables are clear.
         for (int16_t v : plan)
           if (v != 0) return false;
         return true;
       }) + failing(comexplorex, [](int16_t v) { return v == 0; }) +
                                failing(comexplorey, [](int16_t v) { return v == 0; }),
       0},
      {"battle field width", batwidth, 0},
      {"units on the battle field", failing(battlefield, [](const batsquare &b) { return b.unit == -1; }), 0},
      {"battle square", int64_t{batx} * 1000 + baty, -1001},
      {"battle sides", int64_t{batatt} * 1000 + batdef, -1001},
      {"battle log lines", batloglast, -1},
      {"battle log unit chosen", batlogsel, -1},
      {"battle log scrolled", batlogscroll, 0},
      {"mod variables set", failing(modvars, [](int32_t v) { return v == 0; }), 0},
      {"map description", mapsetup.description[0], 0},
      {"fixed players", mapsetup.fixedplayers, 0},
      {"player limits", mapsetup.minplayers + mapsetup.maxplayers, 0},
      {"fixed slots", failing(mapsetup.fixedclass, [](int16_t v) { return v == -1; }) +
                          failing(mapsetup.fixedteam, [](int16_t v) { return v == -1; }) +
                          failing(mapsetup.fixedctrl, [](int16_t v) { return v == -1; }) +
                          failing(mapsetup.fixedailevel, [](int16_t v) { return v == -1; }) +
                          failing(mapsetup.fixedstart, [](fixedsquare v) { return v.x == -1 && v.y == -1; }),
       0},
      {"banner flags shown", mapsetup.showflags, 1},
      {"set-up flags", mapsetup.setupflags, 0},
      {"society", mapsetup.society, 0},
      {"common cause", mapsetup.commoncause, 0},
      {"score graphs", mapsetup.scoregraphs, 0},
      {"human slot", mapsetup.humanslot, -1},
      {"independents' strength", mapsetup.indepstrength, 0},
  };
  // EXPECT lets the loop go on, so one run names every table or word that wasn't put back.
  for (const check &c : checks) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

// A plane a player came to know in the last game is not known in the next:
// the ritual target screen keeps what it found out per player and plane.
// A new game in the same run releases the files the last game's messages
// still carried.
TEST_F(Initvars, TheLastGamesMessagesReleaseTheirFiles) {
  testdirs dirs;
  const std::string replay = dirs.root + "/replay";
  writetestfile(replay, "replay bytes");
  // This first reset empties the message list, so that the message below gets index 0.
  initvars();
  // Must come after the reset, which sets the player slots to CTRL_NONE.
  controller[0] = CTRL_HUMAN;
  // Taken before the message is made. The later check for 12 more bytes, the length of "replay
  // bytes", then shows that the file alone adds to the count and the message itself doesn't.
  const int64_t before = memused.load();
  const int32_t a = msg(-1, 0, -1, -1, MSG_BATTLE, 7, "Battle", "report");
  ASSERT_EQ(a, 0);
  file2attachment(a, ATT_REPLAY, replay.c_str());
  ASSERT_EQ(memused.load(), before + 12);
  // The reset under test. An empty list and a null pointer could also come from simply forgetting
  // the file; only memused returning to its old value shows that the memory was released.
  initvars();
  EXPECT_EQ(msglast, -1);
  EXPECT_EQ(messages[a].att[ATT_REPLAY], nullptr);
  EXPECT_EQ(memused.load(), before);
}

TEST_F(Initvars, PlanesKnownInTheLastGameAreNotKnownInTheNext) {
  // The world's size is global and not part of the reset, so it is kept here and put back at the
  // end for the tests that follow.
  const int32_t w = worldw, h = worldh;
  worldw = worldh = 2;
  // Needed after each reset, because initvars sets planelast to -1 and clears the plane table. The
  // one plane covers the whole 2 by 2 world.
  auto oneplane = [] {
    planelast = 0;
    planes[0].x0 = planes[0].y0 = 0;
    planes[0].w = planes[0].h = 2;
  };
  initvars();
  oneplane();
  squares[1][1].known[3] = 1;
  // More than a check on the preparation: asking makes knowsplane work out and keep its answer for
  // player 3 and plane 0.
  ASSERT_EQ(knowsplane(3, 0), 1);
  initvars();
  oneplane();
  // The square's known flag is gone by now, so a 1 could only come from an answer kept since the
  // last game.
  EXPECT_EQ(knowsplane(3, 0), 0);
  worldw = w;
  worldh = h;
}

TEST_F(Initvars, PlayerSlotsAndTheFixedOwnersTakeTheirNamesAndControllers) {
  dirtystate();
  initvars();
  // The table takes a few ordinary slots and all the fixed owners it names. PL_TERRAIN has a name
  // like the other fixed owners but no controller, so CTRL_SPECIAL doesn't hold for the whole
  // group.
  const struct {
    int32_t slot;
    const char *name;
    int16_t ctrl;
  } slots[] = {
      {0, "", CTRL_NONE},
      {23, "", CTRL_NONE},
      {PL_INDEPENDENTS, "Independents", CTRL_SPECIAL},
      {PL_SPECIALMONSTERS, "Special Monsters", CTRL_SPECIAL},
      {PL_HORRORS, "Horrors", CTRL_SPECIAL},
      {PL_HADES, "Hades", CTRL_SPECIAL},
      {PL_INFERNO, "Inferno", CTRL_SPECIAL},
      {PL_CELESTIAL, "Celestial", CTRL_SPECIAL},
      {PL_EMPIRE, "Empire", CTRL_SPECIAL},
      {PL_TERRAIN, "Terrplayer", CTRL_NONE},
  };
  for (const auto &s : slots) {
    SCOPED_TRACE(s.slot);
    EXPECT_STREQ(playertab[s.slot].name, s.name);
    EXPECT_EQ(controller[s.slot], s.ctrl);
  }
  // Slot 0 is in the table above, so the loop starts at 1; together they cover all slots a human
  // can take.
  for (int32_t s = 1; s < MAXHUMANSLOTS; s++) EXPECT_EQ(controller[s], CTRL_NONE) << s;
}

// Moves the end of the ritual table and looks for the new count in the log and in ritlast, which
// shows that initvars counts afresh and doesn't keep an earlier result.
TEST_F(Initvars, TheRitualsAreCountedFirst) {
  initrituals();
  const int32_t end = ritlast + 1;
  // Whole records are copied, because the table is shared by all tests and both entries are
  // changed below.
  const ritual atend = rittab[end], atmarker = rittab[RITUALMARKER];
  // The old end mark has to go first, or the count would stop there and never get to the new one.
  rittab[end].pow = 0;
  rittab[RITUALMARKER].pow = RITEND_POW;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  initvars();
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  // The exact text is compared, so the count must be the first and only thing logged after the
  // reset's own line: "initrituals: 583".
  EXPECT_EQ(log, "initvars\ninitrituals: " + std::to_string(RITUALMARKER - 1) + "\n");
  EXPECT_EQ(ritlast, RITUALMARKER - 1);
  rittab[end] = atend;
  rittab[RITUALMARKER] = atmarker;
}

TEST_F(InitvarsDeath, NoRitualEndIsFatal) {
  // The statement runs in a child process, so wiping every end mark leaves the table of this
  // process untouched and nothing has to be put back. The text is looked for in what the child
  // writes to stderr.
  EXPECT_EXIT(
      {
        for (ritual &r : rittab)
          if (r.pow == RITEND_POW) r.pow = 0;
        initvars();
      },
      testing::KilledBySignal(SIGABRT), "no ritual end found");
}

namespace {

// A checksum over the squares and the units and commanders in use.
uint64_t setupsum() {
  // Field by field and not by whole records, so a difference in a field that isn't listed, or in
  // padding, doesn't change the sum.
  worldhash h;
  h.mixworld();
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      h.mix(&squares[x][y].owner, sizeof squares[x][y].owner);
      h.mix(&squnits[x][y], sizeof squnits[x][y]);
    }
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &r = unittab[u];
    // The narrower fields are widened to int32_t so that the braces form one list; each value then
    // adds the same number of bytes.
    for (int32_t v : {int32_t{r.mnr}, int32_t{r.owner}, r.x, r.y, int32_t{r.hp}, r.fol}) h.mix(&v, sizeof v);
  }
  for (int32_t c = 0; c <= comlast; c++) h.mix(comtab[c].name, strlen(comtab[c].name));
  return h.h;
}

// Lines of the log in the order they must come.
size_t findafter(const std::string &log, const std::string &line, size_t from) {
  // Returns the position just behind the match, which is where the search for the next line
  // begins. If the line is missing the result is npos, and the caller has to stop there.
  const size_t at = log.find(line, from);
  return at == std::string::npos ? at : at + line.size();
}

}  // namespace

TEST_F(Initvars, TheSetUpResetsFirstAndPopulatesThePlanesAfterTheWorld) {
  testdirs dirs;
  usetestdata();
  countitems();  // the statue of Dvalin draws its treasure from the item table
  resetmods();   // the participants draw from the whole class table
  // One complete new game from the seed, returned as a checksum. The log is optional, so the same
  // set-up can be run with and without debug output.
  const auto setup = [](uint32_t seed, std::string *log) {
    makeworld({});
    // The seed is set after makeworld, so that nothing drawn while the empty world is made uses up
    // random numbers of the set-up.
    seedworld(seed);
    autorun = 0;
    // An empty name means no map is loaded, so the world is generated with the 40 by 30 size given
    // below.
    loadmapname[0] = '\0';
    cmdsociety = SOC_AGRICULTURAL;
    randommapw = 40;
    randommaph = 30;
    mapsetup.indepstrength = 7;  // the reset and the settings replace it
    // Raised only when a log is wanted, as the lines searched for below are written at this level.
    debuglevel = log ? 1 : 0;
    if (log) testing::internal::CaptureStdout();
    const int32_t made = chooseyourgame();
    if (log) *log = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    EXPECT_EQ(made, 1);
    return setupsum();
  };
  std::string log;
  const uint64_t first = setup(21, &log);
  size_t at = 0;
  // Each search starts where the last one ended, so a line that is present but comes too early
  // fails as well. This is how the test sees that the reset precedes the world and that the planes
  // are populated after it.
  for (const char *line : {"initvars\n", "initrituals: ", "society 2, villagechance ", "populateveltmark\n",
                           "populatecelestial\n", "populateagartha\n", "populatevoid\n"}) {
    SCOPED_TRACE(line);
    at = findafter(log, line, at);
    ASSERT_NE(at, std::string::npos);
  }
  // Neither the 7 set beforehand nor the 0 that the reset leaves, so the value must have been
  // written after the reset.
  EXPECT_EQ(mapsetup.indepstrength, 1);
  // The second run has no debug output, so equal sums also show that logging doesn't change the
  // world. The other seed then shows that the checksum reacts to the world at all.
  EXPECT_EQ(setup(21, nullptr), first);
  EXPECT_NE(setup(22, nullptr), first);
  // These settings outlive the reset, so they go back to -1 here, or later set-ups in the same run
  // would still use them.
  cmdsociety = -1;
  randommapw = randommaph = -1;
}
