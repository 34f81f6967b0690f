/*
 * Builds small worlds straight in the game's global tables and plays whole automatic games for the
 * tests. makeworld empties the tables and lays out the planes; paint, ally and putench then write
 * terrain, teams and enchantments on top, so they must come after it. seedwhere and drawssince
 * steer and measure the random generator by reseeding or rewinding it. For whole games,
 * playauditedgame readies the automatic mode, puts its counting callbacks into the turn and
 * statistics hooks and runs playseededgame, whose gamerules guard swaps the battle hooks in and
 * back out.
 */
#include "support/worldfixture.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "battle/advance.h"
#include "battle/deployment.h"
#include "battle/roundactions.h"
#include "battle/targeting.h"
#include "classes/classdata.h"
#include "classes/players.h"
#include "classes/recruitscreen.h"
#include "content/mods.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "magic/squareactions.h"
#include "movement/aiplayer.h"
#include "movement/aiturn.h"
#include "runtime/dirs.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/textutil.h"
#include "support/unitfixture.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"
#include "world/ground.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

void makeworld(std::initializer_list<planespec> list) {
  initlookuptables();
  countterrains();
  unitlast = -1;
  comlast = -1;
  memset(enchs, 0, sizeof enchs);
  initrituals();  // counts the rituals new commanders learn from; no enchantment yet
  gameturn = -1;  // no game has started on a fixture world
  season = 0;
  sealsbroken = 0;
  apocalypsemonths = 0;
  clearplanes();
  clearsquares();
  memset(bgdirty, 0, sizeof bgdirty);
  memset(terrgroups, 0, sizeof terrgroups);
  memset(terrgroupnames, 0, sizeof terrgroupnames);
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    // A team number of its own for each slot keeps all players apart until ally() moves two of
    // them to team 1, which none of these numbers equals.
    playertab[p].team = static_cast<int16_t>(100 + p);
    controller[p] = CTRL_NONE;
    playerclass[p] = -1;
  }
  for (const planespec &ps : list) {
    const int32_t p = addplane("plane", ps.w, ps.h);
    paint(planes[p].x0, 0, ps.w, ps.h, ps.terrain);
  }
  for (int32_t x = 0; x < MAPW; x++)
    for (int32_t y = 0; y < MAPH; y++) squares[x][y].temp = 25;
}

void makeallplanes(int32_t w, int32_t h) {
  makeworld({{w, h, TERR_PLAIN}, {w, h, TERR_PLAIN}, {w, h, TERR_SKY}, {w, h, TERR_PLAIN}, {w, h, TERR_PLAIN},
             {w, h, TERR_PLAIN}, {w, h, TERR_PLAIN}, {w, h, TERR_PLAIN}, {w, h, TERR_PLAIN}, {w, h, TERR_VOID}});
}

void paint(int32_t x, int32_t y, int32_t w, int32_t h, int16_t t) {
  for (int32_t i = x; i < x + w; i++)
    for (int32_t j = y; j < y + h; j++) squares[i][j].terrain = t;
}

void ally(int32_t a, int32_t b) {
  playertab[a].team = 1;
  playertab[b].team = 1;
}

// Takes the first slot whose type is 0 and raises enchlast only when none was free up to it. A
// negative coordinate makes an enchantment that marks no square.
int32_t putench(int32_t type, int32_t owner, int32_t x, int32_t y, int32_t ritual) {
  int32_t slot = 0;
  while (slot <= enchlast && enchs[slot].type != 0) slot++;
  enchs[slot] = ench{type, -1, owner, ritual, x, y, 999, 0, 0, -1};
  if (slot > enchlast) enchlast = slot;
  if (x >= 0 && y >= 0) squares[x][y].spec |= SQ_ENCHANTED;
  return slot;
}

// Calls holds once per seed tried, possibly thousands of times, so it should do nothing but draw.
// Seeding again after a hit gives the code under test the very draws that holds saw.
uint32_t seedwhere(const std::function<bool()> &holds) {
  for (uint32_t seed = 1; seed <= 100000; seed++) {
    seedrnd(seed);
    if (!holds()) continue;
    seedrnd(seed);
    return seed;
  }
  return 0;
}

// Rewinds to s and draws forward until the state equals the present one, then puts the present
// state back, so that counting costs the caller no draws. A state that never leads to the present
// one ends at 100,000.
int32_t drawssince(const randstate &s) {
  const randstate now = rndstate();
  setrndstate(s);
  int32_t n = 0;
  while ((randpos != now.pos || randrot != now.rot || randxor != now.xr) && n < 100000) {
    rnddraw();
    n++;
  }
  setrndstate(now);
  return n;
}

std::vector<std::string> knowngrid(int32_t p, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  std::vector<std::string> rows;
  for (int32_t y = y0; y < y0 + h; y++) {
    std::string row;
    for (int32_t x = x0; x < x0 + w; x++) row += static_cast<char>('0' + squares[x][y].known[p]);
    rows.push_back(row);
  }
  return rows;
}

void usegamedata() {
  snprintf(filepath_data, sizeof filepath_data, "%s", VRK5_TEST_DATA_DIR);
  snprintf(filepath_batmaps, sizeof filepath_batmaps, "%s/batmaps", VRK5_TEST_DATA_DIR);
  usecompileditems();
  resetmods();
  memcpy(classorig, classtab, sizeof classorig);
}

void readyautomaticgame() {
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    controller[p] = CTRL_NONE;
    playerclass[p] = -1;
  }
  autorun = 1;
  laddat = 0;
  ubr = 0;
  cmdsociety = -1;
  randommapw = randommaph = -1;
  loadmapname[0] = '\0';
  usecompiledtemplates();
}

namespace {

// The game being audited: the hooks of the game loop are plain functions.
bool (*gameaudit)() = nullptr;
int32_t auditedlastmonth = 0;
auditedgame audited;

void auditedturn(int32_t p) {
  aiplayerturn(p);
  audited.turns++;
  if (!gameaudit()) audited.disagreements++;
}

void auditedmonth() {
  audited.months++;
  if (!gameaudit()) audited.disagreements++;
  // From the month asked for on, every slot from 1 up with a controller is marked dead, which lets
  // the automatic game finish. Slot 0 is left alone.
  if (gameturn < auditedlastmonth) return;
  for (int32_t p = 1; p < MAXHUMANSLOTS; p++)
    if (controller[p] >= 0) controller[p] = CTRL_DEAD;
}

}  // namespace

// The initializers save the hooks before the body installs new ones; the destructor puts those
// saved values back.
gamerules::gamerules()
    : steps(batsteps),
      unitmade(unitmadehook),
      setupcrc(setupcrchook),
      spelluseful(spellusefulhook),
      autoastrology(checkautoastrologyhook) {
  installbattlemoves();
  installbattleactions();
  installsquareactions();
}

gamerules::~gamerules() {
  batsteps = steps;
  unitmadehook = unitmade;
  setupcrchook = setupcrc;
  spellusefulhook = spelluseful;
  checkautoastrologyhook = autoastrology;
}

void playseededgame(uint32_t seed) {
  const gamerules rules;
  seedrnd(seed);
  srand(seed);
  testing::internal::CaptureStdout();
  start(0);
  testing::internal::GetCapturedStdout();
  autorun = 0;
}

auditedgame playauditedgame(uint32_t seed, int32_t months, bool (*agrees)()) {
  makeworld({});
  readyautomaticgame();
  audited = {};
  gameaudit = agrees;
  auditedlastmonth = months;
  aiturnhook = auditedturn;
  updatestatisticshook = auditedmonth;
  playseededgame(seed);
  aiturnhook = nullptr;
  updatestatisticshook = nullptr;
  gameaudit = nullptr;
  return audited;
}
