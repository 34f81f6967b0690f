// Three hundred battles between the armies that the classes field in the
// middle of a game. Each class starts on a generated world as a computer
// player (its citadel, its start army) and recruits from its own monthly shop
// for a year, as the computer player buys; the army it then has at its
// citadels takes the field against another class's, on open squares of the
// world's terrains and, one battle in five, at a walled citadel. The counters
// give the rounds per battle, the attacker's share of the wins, the draws and
// the battles that ran into starvation; a battle that starves is logged with
// its classes, its square and who still stands, for that to be looked into.
// Each battle is fought in a child process, so that a fatal stop or a crash is
// counted with its battle instead of ending the run. The closing lines count
// the templates that carry each battle ability. Run from the build folder (or
// with VRK5_DATA set), where the data directory lies.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "battle/advance.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/deployment.h"
#include "battle/fightloop.h"
#include "battle/roundactions.h"
#include "classes/classdata.h"
#include "classes/newgame.h"
#include "classes/participants.h"
#include "classes/players.h"
#include "classes/shoplist.h"
#include "movement/aiplayer.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr uint32_t WORLDSEED = 60;
constexpr int32_t CLASSESPERWORLD = 10;  // the players of one generated world
constexpr int32_t LARGEWORLD = 2;        // the map size of those worlds, 60 x 44
constexpr int32_t MONTHS = 12;           // of recruiting before the armies take the field
// What a player's land brings in a month by the middle of a game: gold,
// iron and some of every other stock, so that recruits with special prices
// are bought as well.
constexpr int32_t MONTHGOLD = 150;
constexpr int32_t MONTHIRON = 40;
constexpr int32_t MONTHOTHER = 10;
constexpr int32_t ARMYSIZE = 40;  // units an army takes into one battle
constexpr int32_t ARMYCOMS = 3;   // of them commanders, the main commander first
constexpr int32_t BATTLES = 300;
constexpr int32_t SIEGEEVERY = 5;  // every fifth battle is fought at a walled citadel
constexpr int32_t FIELDPERTERRAIN = 3;
constexpr int32_t MAXSIEGESQUARES = 12;
// Starvation wears every unit down harder each round, so a battle still going
// so many rounds after starvation began never ends; the fight is stopped and
// counted as hung.
constexpr int32_t HANGROUNDS = 500;
// A battle still running after this many seconds is killed and counted as
// hung (a fight the display does not show is logged as slow after five
// minutes).
constexpr unsigned BATTLESECONDS = SLOWBATTLEMS / 1000;

// The battle abilities and attributes that the battle rules read, as the
// table compiler checks their values.
constexpr struct {
  int32_t id;
  const char *name;
} battleabilities[] = {
    {fxid("fear"), "fear"},
    {fxid("awe"), "awe"},
    {fxid("fireaura"), "fireaura"},
    {fxid("coldaura"), "coldaura"},
    {fxid("shockaura"), "shockaura"},
    {fxid("poisonaura"), "poisonaura"},
    {fxid("acidblood"), "acidblood"},
    {fxid("seduceaura"), "seduceaura"},
    {fxid("petriaura"), "petriaura"},
    {fxid("combustionaura"), "combustionaura"},
    {fxid("confusionaura"), "confusionaura"},
    {fxid("poisoncloud"), "poisoncloud"},
    {fxid("diseasecloud"), "diseasecloud"},
    {fxid("desolcloud"), "desolcloud"},
    {fxid("trample"), "trample"},
    {fxid("tramplexsize"), "tramplexsize"},
    {fxid("tunnelmove"), "tunnelmove"},
    {fxid("siegetunnel"), "siegetunnel"},
    {fxid("sleeper"), "sleeper"},
    {fxid("snowsleeper"), "snowsleeper"},
    {fxid("deepsleeper"), "deepsleeper"},
    {fxid("digest"), "digest"},
    {fxid("incorporate"), "incorporate"},
    {fxid("mirrorimages"), "mirrorimages"},
    {fxid("twistfate"), "twistfate"},
    {fxid("poisonexpl"), "poisonexpl"},
    {fxid("fireexpl"), "fireexpl"},
    {fxid("shardexpl"), "shardexpl"},
    {fxid("putridexpl"), "putridexpl"},
    {fxid("mindexpl"), "mindexpl"},
    {fxid("split"), "split"},
    {fxid("evasion"), "evasion"},
    {fxid("goldcarrier"), "goldcarrier"},
    {fxid("ironcarrier"), "ironcarrier"},
    {fxid("defiler"), "defiler"},
    {fxid("scourgedefiler"), "scourgedefiler"},
    {fxid("meleeambush"), "meleeambush"},
    {fxid("deployoutside"), "deployoutside"},
    {fxid("fireres"), "fireres"},
    {fxid("coldres"), "coldres"},
    {fxid("shockres"), "shockres"},
    {fxid("poisonres"), "poisonres"},
    {fxid("acidres"), "acidres"},
};
constexpr struct {
  uint64_t bit;
  const char *name;
} battleattributes[] = {{SPEC_REGENERATION, "regeneration"}, {SPEC_BERSERKER, "berserker"},
                        {SPEC_SHIELD, "shield"},             {SPEC_LARGESHIELD, "largeshield"},
                        {SPEC_ETHEREAL, "ethereal"}};

// One unit of an army: its template and, for a troop, the army's commander it
// follows (-1 none); a commander has leader -2.
constexpr int32_t LEADS = -2;
struct soldier {
  int32_t mnr;
  int32_t leader;
};

struct classarmy {
  int32_t cl;
  int32_t raised;  // fieldable units the class had, before the choice of ARMYSIZE
  std::vector<soldier> units;
};

struct battlesquare {
  int32_t x, y;
};

struct classworld {
  std::vector<classarmy> armies;
  std::vector<battlesquare> fields, sieges;
};

// Seats the classes of one world as computer players in slots 0 up.
int32_t seatfrom = 1;
int32_t seatclasses(uint8_t &) {
  for (int32_t s = 0; s < MAXHUMANSLOTS; s++) {
    const int32_t cl = seatfrom + s;
    const bool seated = s < CLASSESPERWORLD && cl <= classlast;
    controller[s] = seated ? CTRL_AI : CTRL_NONE;
    playerclass[s] = static_cast<int16_t>(seated ? cl : -1);
    playertab[s].team = -1;
    playertab[s].ailevel = DEFAULTAILEVEL;
  }
  return 1;
}

int32_t largeworld() {
  mapsizechoice = LARGEWORLD;
  return 1;
}

// A year of the computer player's purchases: each month its stocks grow, its
// shop is made and it buys, and the month's close lets its citadels recruit
// again.
void recruityear(int32_t players) {
  for (int32_t month = 1; month <= MONTHS; month++) {
    gameturn = month;
    for (int32_t p = 0; p < players; p++) {
      player &pl = playertab[p];
      pl.res[RES_GOLD] += MONTHGOLD;
      pl.res[RES_IRON] += MONTHIRON;
      for (int32_t k = RES_HERBS; k < STOCKKINDS; k++) pl.res[k] += MONTHOTHER;
      msglast = -1;
      createshoplist(p);
      airecruit(p);
    }
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) squares[x][y].spec &= ~SQ_PURCHASE;
  }
  msglast = -1;
}

// A unit that can take a field battle: not a guard left at home, not a
// ship's crew, not rooted to its square.
bool fieldable(int32_t u) {
  const unit &s = unittab[u];
  if (s.hp < 1 || (s.flags & (UST_AIGUARD | UST_SHIPCREW))) return false;
  const monster &t = montab[s.mnr];
  if (t.move & (MV_IMMOBILE | MV_STATIONARY | MV_NOLAND | MV_SHIPMOVE)) return false;
  return monability(s.mnr, FX_TRANSPORT) <= 0;
}

// The army of slot p: its commanders, the main commander first, and its
// troops spread evenly over those it raised, to ARMYSIZE units.
classarmy takearmy(int32_t p) {
  classarmy a;
  a.cl = playerclass[p];
  a.raised = 0;
  std::vector<int32_t> coms, troops;
  const int32_t main = playertab[p].maincom;
  if (main >= 0 && comtab[main].unr >= 0 && fieldable(comtab[main].unr)) coms.push_back(comtab[main].unr);
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].owner != p || !fieldable(u)) continue;
    a.raised++;
    const int32_t c = unitcom(u);
    if (c >= 0 && c != main && static_cast<int32_t>(coms.size()) < ARMYCOMS) coms.push_back(u);
    if (c < 0) troops.push_back(u);
  }
  for (int32_t u : coms) a.units.push_back({unittab[u].mnr, LEADS});
  const size_t room = ARMYSIZE - coms.size();
  const size_t take = std::min(room, troops.size());
  for (size_t i = 0; i < take; i++) {
    const int32_t u = troops[i * troops.size() / take];
    // The troop keeps its commander when that one marches too.
    int32_t leader = -1;
    for (size_t k = 0; k < coms.size(); k++)
      if (unittab[u].fol >= 0 && comtab[unittab[u].fol].unr == coms[k]) leader = static_cast<int32_t>(k);
    a.units.push_back({unittab[u].mnr, leader});
  }
  return a;
}

// Open squares of Veltmark, a few of every terrain taken from a sparse
// lattice so that they lie apart rather than in the first columns, and its
// walled squares.
void choosesquares(classworld &w) {
  const plane &pl = planes[PLANE_VELTMARK];
  std::vector<int32_t> perterrain(MAXTERRAINS, 0);
  for (int32_t x = pl.x0 + 1; x < pl.x0 + pl.w - 1; x++)
    for (int32_t y = pl.y0 + 1; y < pl.y0 + pl.h - 1; y++) {
      const int32_t t = sqterrain(x, y);
      const square &sq = squares[x][y];
      if (t < 0 || terrainhas(t, TSPEC_WATER) || (sq.spec & (SQ_FLOODED | SQ_AMBUSH | SQ_INDOORS))) continue;
      const int32_t fort = sqfort(x, y);
      if (fort & WALL_WALLS) {
        if (static_cast<int32_t>(w.sieges.size()) < MAXSIEGESQUARES) w.sieges.push_back({x, y});
      } else if (fort == 0 && !terrainhas(t, TSPEC_CITADEL) && perterrain[t] < FIELDPERTERRAIN &&
                 (x + 3 * y) % 7 == 0) {
        perterrain[t]++;
        w.fields.push_back({x, y});
      }
    }
}

const classworld &theworld() {
  static classworld w;
  static bool made = false;
  if (made) return w;
  made = true;
  startwholeworlds();
  countclasses();
  snprintf(filepath_batmaps, sizeof filepath_batmaps, "%s/batmaps", filepath_data);
  debuglevel = 0;
  customizeworldscreen = largeworld;
  participantsscreen = seatclasses;
  // Every class once: a world for each CLASSESPERWORLD of them.
  for (seatfrom = 1; seatfrom <= classlast; seatfrom += CLASSESPERWORLD) {
    seedworld(WORLDSEED + static_cast<uint32_t>(seatfrom));
    cmdsociety = -1;
    randommapw = randommaph = -1;
    loadmapname[0] = '\0';
    mapsetup.society = SOC_AGRICULTURAL;
    if (chooseyourgame() != 1) {
      printf("*** no world for the classes from %d on\n", seatfrom);
      continue;
    }
    const int32_t players = std::min(CLASSESPERWORLD, classlast - seatfrom + 1);
    recruityear(players);
    for (int32_t p = 0; p < players; p++) w.armies.push_back(takearmy(p));
  }
  customizeworldscreen = nullptr;
  participantsscreen = nullptr;
  // The battles are fought on the last world, with its own units gone.
  choosesquares(w);
  unitlast = comlast = -1;
  forgetreleased();
  resetfollowercount(-1);
  updateallsqarmies();
  installbattlemoves();
  installbattleactions();
  return w;
}

struct outcome {
  int32_t winner;
  int32_t rounds;  // fought from round 0 on
  int32_t starve;  // the last round without starvation
  uint8_t hung;
};

// The round step, watched: once starvation has begun the standing units are
// logged, and a battle that goes on far beyond it is stopped.
void (*countranks)() = nullptr;
bool stopped = false;
char starvers[2000];

void logstanding() {
  std::string side[2];
  int32_t more[2] = {0, 0};
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    // Burrowed, swallowed and banished units are still in the fight.
    const bool away = s.x == BURROWED1 || s.x == BURROWED2 || s.x == UNITX_SWALLOWED || s.x == UNITX_BANISHED;
    const bool here = (s.x == batx && s.y == baty) || away;
    if (s.hp < 1 || !here || (s.owner != batatt && s.owner != batdef)) continue;
    const int32_t k = s.owner == batatt ? 0 : 1;
    if (side[k].size() >= sizeof starvers / 3 - 80) {
      more[k]++;
      continue;
    }
    char one[80];
    snprintf(one, sizeof one, "%s%s %d hp%s", side[k].empty() ? "" : ", ", montab[s.mnr].name, s.hp,
             away ? " (off the field)" : "");
    side[k] += one;
  }
  snprintf(starvers, sizeof starvers, "attacker: %s (+%d) | defender: %s (+%d)", side[0].c_str(), more[0],
           side[1].c_str(), more[1]);
}

void watchedranks() {
  if (batround == batstarve + 1) logstanding();
  if (batround > batstarve + HANGROUNDS) {
    stopped = true;
    batstop = 1;
  }
  if (countranks) countranks();
}

void raise(const classarmy &a, int32_t owner, int32_t x, int32_t y) {
  std::vector<int32_t> coms;
  for (const soldier &s : a.units)
    if (s.leader == LEADS) coms.push_back(newcom(x, y, owner, s.mnr));
  for (const soldier &s : a.units) {
    if (s.leader == LEADS) continue;
    const int32_t fol = s.leader >= 0 && coms[s.leader] >= 0 ? coms[s.leader] : FOL_NONE;
    newunit(x, y, owner, fol, s.mnr);
  }
}

// Fights one battle in this process and ends it, writing the outcome to fd.
[[noreturn]] void fightchild(const classarmy &a, const classarmy &b, const battlesquare &sq, uint32_t seed, int fd) {
  alarm(BATTLESECONDS);
  seedworld(seed);
  for (int32_t p : {0, 1}) {
    controller[p] = CTRL_AI;
    playertab[p].team = -1;
  }
  playerclass[0] = static_cast<int16_t>(a.cl);
  playerclass[1] = static_cast<int16_t>(b.cl);
  raise(a, 0, sq.x, sq.y);
  raise(b, 1, sq.x, sq.y);
  batx = sq.x;
  baty = sq.y;
  batatt = 0;
  batdef = 1;
  viewarmyplayer = -1;
  batseed = static_cast<int32_t>(seed % BATSEEDS);
  batshow = 0;
  batpace = 0;
  seedbattle(batseed);
  countranks = batsteps.ranks;
  batsteps.ranks = watchedranks;
  createbattleground(sq.x, sq.y, BATTLE_FIELD);
  setupsides(-1, sq.x, sq.y);
  const int32_t winner = fightthefight(sq.x, sq.y);
  outcome o = {winner, batround, batstarve, static_cast<uint8_t>(stopped)};
  bool ok = write(fd, &o, sizeof o) == static_cast<ssize_t>(sizeof o);
  if (starvers[0]) ok = ok && write(fd, starvers, strlen(starvers)) >= 0;
  fflush(stdout);
  _exit(ok ? 0 : 1);
}

struct tally {
  std::vector<int32_t> rounds;
  int64_t attackerwins = 0, draws = 0, starved = 0, hung = 0, fatal = 0, sieges = 0;
};

void fight(const classworld &w, int32_t b, tally &t) {
  seedrnd(WORLDSEED * 1000 + static_cast<uint32_t>(b));
  const int32_t n = static_cast<int32_t>(w.armies.size());
  const int32_t ia = rnd(n);
  int32_t ib = rnd(n - 1);
  if (ib >= ia) ib++;
  const classarmy &a = w.armies[ia], &d = w.armies[ib];
  const bool siege = b % SIEGEEVERY == 0 && !w.sieges.empty();
  const battlesquare &sq = siege ? w.sieges[(b / SIEGEEVERY) % w.sieges.size()] : w.fields[b % w.fields.size()];
  const uint32_t seed = WORLDSEED * 100000 + static_cast<uint32_t>(b);
  char where[200];
  snprintf(where, sizeof where, "battle %d (seed %u): %s against %s on %s [%d,%d]%s", b, seed, classtab[a.cl].name,
           classtab[d.cl].name, sqterrname(sq.x, sq.y), sq.x, sq.y, siege ? ", a siege" : "");
  int fds[2];
  if (pipe(fds) != 0) return;
  fflush(stdout);
  fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    fightchild(a, d, sq, seed, fds[1]);
  }
  close(fds[1]);
  outcome o = {};
  char standing[sizeof starvers + 1] = {};
  const bool got = child > 0 && read(fds[0], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
  if (got) {
    const ssize_t len = read(fds[0], standing, sizeof standing - 1);
    standing[len > 0 ? len : 0] = 0;
  }
  close(fds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  t.sieges += siege;
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const bool alarmed = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    (alarmed ? t.hung : t.fatal)++;
    printf("*** stopped: %s (%s)\n", where, WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "no outcome");
    return;
  }
  t.rounds.push_back(o.rounds);
  if (o.winner == 0) t.attackerwins++;
  if (o.winner < 0) t.draws++;
  if (o.hung) {
    t.hung++;
    printf("*** never ended: %s\n", where);
  }
  // The round after the last is where the fight loop stopped counting.
  if (o.rounds - 1 > o.starve) {
    t.starved++;
    printf("starved: %s, ended in round %d, starvation from round %d, winner %d\n  %s\n", where, o.rounds - 1,
           o.starve + 1, o.winner, standing);
  }
}

void printarmies(const classworld &w) {
  for (const classarmy &a : w.armies) {
    printf("army of %s: %d of %d units:", classtab[a.cl].name, static_cast<int32_t>(a.units.size()), a.raised);
    // Each template name once, with its count.
    std::vector<std::pair<std::string, int32_t>> kinds;
    for (const soldier &s : a.units) {
      auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto &k) { return k.first == montab[s.mnr].name; });
      if (it == kinds.end())
        kinds.push_back({montab[s.mnr].name, 1});
      else
        it->second++;
    }
    for (const auto &[name, count] : kinds) printf(" %d %s;", count, name.c_str());
    printf("\n");
  }
}

void printabilities() {
  for (const auto &b : battleabilities) {
    int32_t n = 0;
    for (int32_t m = 0; m <= monlast; m++) n += montab[m].name[0] && monability(m, b.id) != 0;
    printf("templates with %s: %d\n", b.name, n);
  }
  for (const auto &b : battleattributes) {
    int32_t n = 0;
    for (int32_t m = 0; m <= monlast; m++) n += montab[m].name[0] && (montab[m].spec & b.bit) != 0;
    printf("templates with %s: %d\n", b.name, n);
  }
}

void BM_ClassBattles(benchmark::State &state) {
  const classworld &w = theworld();
  if (w.armies.size() < 2 || w.fields.empty()) {
    state.SkipWithError("too few armies or no open square");
    return;
  }
  tally t;
  for (auto _ : state)
    for (int32_t b = 0; b < BATTLES; b++) fight(w, b, t);
  std::vector<int32_t> terrains;
  for (const battlesquare &q : w.fields)
    if (std::find(terrains.begin(), terrains.end(), sqterrain(q.x, q.y)) == terrains.end())
      terrains.push_back(sqterrain(q.x, q.y));
  printf("%d open squares of %d terrains, %d walled squares\n", static_cast<int32_t>(w.fields.size()),
         static_cast<int32_t>(terrains.size()), static_cast<int32_t>(w.sieges.size()));
  printarmies(w);
  printabilities();
  std::vector<int32_t> sorted = t.rounds;
  std::sort(sorted.begin(), sorted.end());
  int64_t sum = 0;
  for (int32_t r : sorted) sum += r;
  const double fought = static_cast<double>(std::max<size_t>(sorted.size(), 1));
  state.counters["battles"] = static_cast<double>(sorted.size());
  state.counters["sieges"] = static_cast<double>(t.sieges);
  state.counters["rounds"] = static_cast<double>(sum) / fought;
  state.counters["medianrounds"] = sorted.empty() ? 0 : sorted[sorted.size() / 2];
  state.counters["attackershare"] = static_cast<double>(t.attackerwins) / fought;
  state.counters["draws"] = static_cast<double>(t.draws);
  state.counters["starved"] = static_cast<double>(t.starved);
  state.counters["hung"] = static_cast<double>(t.hung);
  state.counters["fatal"] = static_cast<double>(t.fatal);
}

}  // namespace

BENCHMARK(BM_ClassBattles)->Unit(benchmark::kMillisecond)->Iterations(1);
