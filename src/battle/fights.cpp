#include "battle/fights.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/batfiles.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/deployment.h"
#include "battle/fightloop.h"
#include "battle/hit.h"
#include "classes/teams.h"
#include "mapview/shownunit.h"
#include "net/tmpnp.h"
#include "runtime/dirs.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/victory.h"
#include "units/ability.h"
#include "units/checker.h"
#include "units/finders.h"
#include "units/founditems.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/names.h"
#include "units/squarequeries.h"
#include "units/unitflags.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/occupancy.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

int32_t battleid = 0;
int32_t participation[MAXPLAYERS];
void (*fightannouncehook)(int32_t att, int32_t def, int32_t x, int32_t y) = nullptr;

namespace {

constexpr int32_t MAXBATTLEID = 2147483647;
constexpr int32_t RESULTWORD_SIZE = 25;
constexpr int32_t SQUAREDESCR_SIZE = 200;
constexpr int32_t NOATTACHMENT = -1;
constexpr int32_t DEADDAMAGE = 9999;
constexpr int32_t MAXFIGHTSPERSQUARE = 16;  // battles on one square in one call
constexpr int32_t SPOILSGOLD = 0;
constexpr int32_t SPOILSIRON = 1;
constexpr int32_t FOUNDITEM_BATTLE = 3;  // founditem's text mode for battle finds
constexpr const char *REPLAYNAME = "tmp_cbat.vcr";
constexpr const char *STATSBEFORENAME = "tmp_befbat.vcrs";
constexpr const char *STATSAFTERNAME = "tmp_aftbat.vcrs";
constexpr const int32_t PACES[] = {1600000, 800000, 400000, 200000, 100000, 50000, 25000};

uint8_t keep[MAXUNITS];        // the participants of the battle being resolved
int32_t attached[MSGATTACHMENTS];  // 1 for each battle file written for the reports

// Slots on the same team as p for participation and parking: the raw team
// numbers compared, with no test that they are positive.
bool onside(int32_t o, int32_t p) {
  if (o == p) return true;
  if (o < 0 || o >= MAXPLAYERS || p < 0 || p >= MAXPLAYERS) return false;
  return playertab[o].team == playertab[p].team;
}

bool allied(int32_t a, int32_t b) {
  return a >= 0 && a < MAXPLAYERS && b >= 0 && b < MAXPLAYERS && sameteam(a, b);
}

int32_t ab(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

bool humanseat(int32_t p) {
  const int16_t c = controller[p];
  return c == CTRL_HUMAN || c == CTRL_NETSELF || c == CTRL_LASTTURN;
}

bool messageidtaken(int32_t id) {
  for (int32_t m = 0; m <= msglast && m < MAXMSGS; m++) {
    const message &ms = messages[m];
    if (ms.to >= 0 && (ms.type == MSG_BATTLE || ms.type == MSG_OBSERVED) && ms.extra == id) return true;
  }
  return false;
}

int32_t drawbattleid() {
  int32_t id;
  do {
    id = 1 + static_cast<int32_t>(static_cast<uint32_t>(rand()) % static_cast<uint32_t>(MAXBATTLEID));
  } while (messageidtaken(id));
  return id;
}

// The two sides when the square's own are missing or friends.
void settlesides(int32_t x, int32_t y, int32_t &att, int32_t &def) {
  const bool same = att >= 0 && att < MAXPLAYERS && def >= 0 && def < MAXPLAYERS && allied(att, def);
  logdebug1("doallfights att%d def%d sameteam%d\n", att, def, same ? 1 : 0);
  updatesqarmy(x, y);
  if (squnits[x][y] >= 0) {
    att = -1;
  } else {
    if (!(def >= 0 && countunitsbymove(def, x, y, 0) > 0)) def = -1;
    if (!(att >= 0 && countunitsbymove(att, x, y, 0) >= 1 && (def < 0 || (att != def && !allied(att, def)))))
      att = -1;
    for (int32_t j = 0; j < MAXPLAYERS; j++) {
      if (countunitsbymove(j, x, y, 0) < 1) continue;
      if (def < 0) {
        if (j != att && !allied(j, att)) def = j;
      } else if (att < 0) {
        if (j != def && !allied(j, def)) att = j;
      }
    }
  }
  squares[x][y].attacker = static_cast<int16_t>(att);
  squares[x][y].defender = static_cast<int16_t>(def);
}

bool participant(int32_t u, int32_t x, int32_t y, int32_t att, int32_t def) {
  const unit &un = unittab[u];
  if (un.hp < 1 || un.owner < 0 || un.x != x || un.y != y) return false;
  return onside(un.owner, def) || (att >= 0 && onside(un.owner, att));
}

bool markparticipation(int32_t x, int32_t y, int32_t att, int32_t def) {
  memset(participation, 0, sizeof participation);
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    for (int32_t w = 0; w < BATRELOADWORDS; w++) un.bat[BATRELOADWORD + w] = 0;
    const int32_t o = un.owner;
    if (un.hp < 1 || un.x != x || un.y != y || o < 0 || o >= MAXPLAYERS || participation[o] != 0) continue;
    if (onside(o, def))
      participation[o] = PARTICIPATION_DEFENDER;
    else if (att >= 0 && onside(o, att))
      participation[o] = PARTICIPATION_ATTACKER;
  }
  for (int32_t j = 0; j < MAXPLAYERS; j++)
    if (squares[x][y].known[j] == KNOWN_WATCHING && participation[j] == 0) participation[j] = PARTICIPATION_OBSERVER;
  bool watched = false;
  for (int32_t j = 0; j < MAXPLAYERS && !watched; j++)
    watched = participation[j] >= 1 && (humanseat(j) || teamhumans(j) > 0);
  return watched;
}

void temppath(char *out, const char *name) { snprintf(out, FILEPATH_SIZE, "%s/%s", filepath_temp, name); }

// The temporary directory; a missing one is made again, and when that fails
// the files are skipped and the parked records stay in memory.
void checktempdir() {
  if (direxistsf("%s", filepath_temp)) return;
  logwarning("***** Warning: temp file directory had been deleted, recreating (%s)\n", filepath_temp);
  if (mymkdir(filepath_temp) < 0) logwarning("***** Warning: Failed to create temp dir '%s'\n", filepath_temp);
}

void writebattlefiles(const char *name, int32_t slot, bool stats) {
  char path[FILEPATH_SIZE];
  temppath(path, name);
  attached[slot] = (stats ? savepartstats(path) : savefight(path)) > 0;
}

// Removes a unit the way killing it from the map does.
void removeunit(int32_t u, bool count) {
  unit &un = unittab[u];
  const int32_t c = unitcom(u);
  if (c >= 0) {
    for (int32_t f = 0; f <= unitlast; f++)
      if (unittab[f].fol == c) setunitfol(f, FOL_NONE);
    setcomunit(c, -1);
  }
  un.hp = UNIT_REMOVED;
  if (count && un.x >= 0 && un.y >= 0 && un.x < MAPW && un.y < MAPH && squnits[un.x][un.y] >= 1 &&
      un.owner != PL_TERRAIN)
    squnits[un.x][un.y]--;
  un.y = -1;
  setunitfol(un, -1);
  un.x = -1;
  if (un.flags & UST_TEMPORARY) {
    un.owner = -1;
    un.xp = -1;
    markreleased(u);
  }
}

void removelosers(int32_t x, int32_t y, int32_t winner) {
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp < 1 || un.x != x || un.y != y) continue;
    const bool ally = winner >= 0 && winner < MAXPLAYERS && un.owner >= 0 && un.owner < MAXPLAYERS &&
                      (un.owner == winner || sameteam(un.owner, winner));
    if (ally || !(unitmonsterflags(u) & SPEC_UNIMPORTANT)) continue;
    logdebug1("unimportant %s was killed\n", unitname(u));
    removeunit(u, true);
  }
  logdebug1("killterrunits\n");
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp >= 1 && unittab[u].owner == PL_TERRAIN) removeunit(u, false);
  for (int32_t c = 0; c < batwidth * BATROWS; c++) battlefield[c].terr = -1;
  updatesqarmy(x, y);
}

// Units of the two sides that stood on the square without ever reaching the
// battleground (a ship in port outside a sea battle, a defender the siege
// found no post for) cannot decide the fight, and left alone they would
// keep the square contested for ever. They share their side's fate: when a
// side won, the others' stranded units are lost with the square; when
// nobody won, the square stays with its defender and the attacker's
// stranded units are lost.
void removestranded(int32_t x, int32_t y, int32_t winner, int32_t att, int32_t def) {
  if (winner == FIGHT_UNDECIDED) return;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp < 1 || un.x != x || un.y != y || un.owner == PL_TERRAIN) continue;
    // Deployment takes a side's team mates, so those are the stranded.
    const int32_t o = un.owner;
    const bool lost = winner >= 0 ? (allied(o, att) || allied(o, def)) && !allied(o, winner)
                                  : allied(o, att) && !allied(o, def);
    if (!lost) continue;
    logdebug1("stranded %s was lost\n", unitname(u));
    removeunit(u, true);
  }
  updatesqarmy(x, y);
}

void reportto(int32_t p, int32_t x, int32_t y, int16_t type, const char *fmt, const char *a, const char *b) {
  char text[MSGTEXT_SIZE];
  if (b != nullptr)
    snprintf(text, sizeof text, fmt, a, b);
  else
    snprintf(text, sizeof text, fmt, a);
  const int32_t n = msg(-1, p, x, y, type, battleid, "Battle Report", "%s", text);
  if (n < 0) return;
  const char *names[MSGATTACHMENTS] = {REPLAYNAME, STATSBEFORENAME, STATSAFTERNAME};
  for (int32_t k = 0; k < MSGATTACHMENTS; k++) {
    if (!attached[k]) continue;
    char path[FILEPATH_SIZE];
    temppath(path, names[k]);
    file2attachment(n, k, path);
  }
}

void battlereports(int32_t x, int32_t y, int32_t att, int32_t def, const char *result) {
  char where[SQUAREDESCR_SIZE];
  snprintf(where, sizeof where, "%s", sqdescr(-2, x, y));
  for (int32_t p = 0; p < MAXHUMANSLOTS; p++) {
    int32_t a = 0;
    for (int32_t q = 0; q < MAXHUMANSLOTS; q++) {
      if (q == p || !allied(p, q)) continue;
      if (a == 0) a = participation[q];
      if (participation[q] == PARTICIPATION_DEFENDER) a = PARTICIPATION_DEFENDER;
    }
    const int32_t m = participation[p];
    if (humanseat(p) && m >= 1) {
      if (m == PARTICIPATION_OBSERVER)
        reportto(p, x, y, MSG_OBSERVED, "You have observed a battle in %s", where, nullptr);
      else if (m == PARTICIPATION_DEFENDER)
        reportto(p, x, y, MSG_BATTLE, "You were %s in %s", result, where);
      else
        reportto(p, x, y, MSG_BATTLE, "There has been a battle in %s", where, nullptr);
    } else if (a >= 1) {
      if (p == att || allied(p, att) || p == def || allied(p, def)) {
        if (a == PARTICIPATION_DEFENDER)
          reportto(p, x, y, MSG_OBSERVED, "Allied forces were %s in %s", result, where);
        else
          reportto(p, x, y, MSG_OBSERVED, "Allied forces have been fighting in %s", where, nullptr);
      } else {
        reportto(p, x, y, MSG_OBSERVED, "A battle was observed in %s", where, nullptr);
      }
    }
  }
}

void stopfollowingcommander(int32_t u) {
  const int32_t c = unitcom(u);
  if (c < 0) return;
  for (int32_t f = 0; f <= unitlast; f++)
    if (unittab[f].fol == c) setunitfol(f, FOL_NONE);
}

void comeback(int32_t u, int32_t x, int32_t y, int32_t w) {
  unit &un = unittab[u];
  if (!allied(w, un.owner)) {
    const int32_t hidden = un.x;
    hit(u, DEADDAMAGE);
    // A body that splits, lives again or rises in another form survives
    // the blow, and is back on the square like any other survivor rather
    // than left alive where only a fight can reach it.
    if (un.hp < 1 || un.x != hidden) return;
  }
  un.x = x;
  un.y = y;
}

}  // namespace

// Burrowed, fled and banished units come back to the map or die.
void returnunits(int32_t x, int32_t y, int32_t w) {
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].x != BURROWED1 && unittab[u].x != BURROWED2) continue;
    logdebug1("  unburrowing %s (%d), owner %d\n", unitname(u), u, unittab[u].owner);
    comeback(u, x, y, w);
  }
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].x != UNITX_FLED) continue;
    logdebug1("  fearaftermath %s (%d), owner %d\n", unitname(u), u, unittab[u].owner);
    stopfollowingcommander(u);
    comeback(u, x, y, w);
  }
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    if (un.x != UNITX_BANISHED) continue;
    stopfollowingcommander(u);
    setunitfol(un, FOL_NONE);
    const int32_t to = ab(u, FX_BANISHPLANE);
    const int32_t plane =
        to > 0 ? to : (unitmonsterflags(u) & SPEC_DEMONIC) ? BANISHED_DEMONS_PLANE : BANISHED_PLANE;
    int32_t nx = -1, ny = -1;
    randloc2(plane, RL2_DRYLAND, 0, 0, -1, -1, nx, ny);
    un.x = nx;
    un.y = ny;
    if (nx >= 0 && ny >= 0) updatesqarmy(nx, ny);
    logdebug1("  banishaftermath %s -> %d,%d\n", unitname(u), nx, ny);
  }
}

namespace {

void followercheck() {
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    const int32_t c = un.fol;
    if (c < 0) continue;
    if (c >= MAXCOMS) fatalexit("gfol");
    const int32_t own = c <= comlast ? comtab[c].unr : -1;
    if (c > comlast || own < 0 || unittab[own].hp < 1 || unittab[own].owner != un.owner) setunitfol(un, FOL_NONE);
  }
}

void spoils(int32_t w) {
  const int64_t gold = batloot[SPOILSGOLD], iron = batloot[SPOILSIRON];
  if (w >= 0 && (gold > 0 || iron >= 1)) {
    if (w < MAXPLAYERS) {
      int32_t *res = playertab[w].res;
      res[SPOILSGOLD] = static_cast<int32_t>(std::max<int64_t>(0, res[SPOILSGOLD] + gold));
      res[SPOILSIRON] = static_cast<int32_t>(std::max<int64_t>(0, res[SPOILSIRON] + iron));
    }
    if (iron != 0)
      msg(-1, w, -1, -1, MSG_SPOILS, battleid, "Spoils of War",
          "The spoils of war was worth %d gold coins and %d iron.", static_cast<int32_t>(gold),
          static_cast<int32_t>(iron));
    else
      msg(-1, w, -1, -1, MSG_SPOILS, battleid, "Spoils of War", "The spoils of war was worth %d gold coins.",
          static_cast<int32_t>(gold));
  }
  batloot[SPOILSGOLD] = batloot[SPOILSIRON] = 0;
}

void founditems(int32_t x, int32_t y, int32_t w) {
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    const bool fallen = un.x == x && un.y == y && un.hp < 1;
    if (!fallen && un.x != IMMORTALWAITING) continue;
    for (int16_t &slot : un.items) {
      if (slot < 0) continue;
      const int16_t item = slot;
      slot = -1;
      const int32_t c = unitcom(u);
      if (c >= 0)
        logdebug1("founditem %s on %s the %s\n", itemtab[item].name, comtab[c].name, unitname(u));
      else
        logdebug1("founditem %s on %s\n", itemtab[item].name, unitname(u));
      if (w >= 0 && itemability(item, FX_NODROP, 0) < 1) founditem(x, y, item, FOUNDITEM_BATTLE, battleid);
    }
  }
}

void dispossessedspirits(int32_t x, int32_t y, int32_t corpsesbefore) {
  const int32_t d = squares[x][y].corpses[CORPSE_SPIRITS] - corpsesbefore;
  if (d < 1) return;
  const uint32_t v = rnddraw();
  const int32_t n = d + static_cast<int32_t>(v & 1);
  if (getplane(x, y) != 0 || n < 2 || planelast < SPIRITS_PLANE) return;
  populate(planes[SPIRITS_PLANE].x0 + x, planes[SPIRITS_PLANE].y0 + y, "Dispossessed Spirit", n / 2, PL_HADES, -1);
}

// The next attacker of a square still disputed: the owner of its first
// fighting unit that is not on the holder's side.
int32_t nextattacker(int32_t x, int32_t y, int32_t w) {
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp < 1 || un.x != x || un.y != y || un.owner == PL_TERRAIN) continue;
    if ((unitmonsterflags(u) & SPEC_NOCOMBAT) || un.owner == w || allied(un.owner, w)) continue;
    return un.owner;
  }
  return -1;
}

// Whether a square of column x below row rows holds a pending battle. The
// pending battles are few and the squares many, and every team's turn looks
// for them three times: the column's counts are read four at a time and
// only their sign bits looked at.
bool columnpending(int32_t x, int32_t rows) {
  constexpr uint64_t SIGNBITS = 0x8000800080008000ull;
  const int16_t *col = squnits[x];
  int32_t y = 0;
  for (; y + 4 <= rows; y += 4) {
    uint64_t four;
    memcpy(&four, col + y, sizeof four);
    if (four & SIGNBITS) return true;
  }
  for (; y < rows; y++)
    if (col[y] < 0) return true;
  return false;
}

// Resolves the battle of one square; true when it must be fought again.
bool resolve(int32_t x, int32_t y, uint8_t showatstart) {
  battleid = drawbattleid();
  int32_t def = squares[x][y].defender, att = squares[x][y].attacker;
  if (att == -1 || def == -1 || (att >= 0 && att < MAXPLAYERS && def >= 0 && def < MAXPLAYERS && allied(att, def)))
    settlesides(x, y, att, def);
  logdebug1("doallfights att%d def%d\n", att, def);
  if (att < 0 || def < 0) return false;

  batatt = att;
  batdef = def;
  batx = x;
  baty = y;
  batseed = rand() % BATSEEDS;
  const bool watched = markparticipation(x, y, att, def);
  batshow = watched ? 1 : 0;
  batpace = watched ? pacefor(defbatspeed) : 0;
  bc("before fight", debuglevel);

  // Park everything that does not take part.
  checktempdir();
  for (int32_t u = 0; u < MAXUNITS; u++) keep[u] = u <= unitlast && participant(u, x, y, att, def);
  savetmpnp(keep);
  emptyparked(keep);
  if (!humanturn) showmsg(-1, "%s", "");

  const bool files = ubr && watched;
  for (int32_t &a : attached) a = 0;
  if (files) {
    writebattlefiles(REPLAYNAME, 0, false);
    writebattlefiles(STATSBEFORENAME, 1, true);
  }

  seedbattle(batseed);
  createbattleground(x, y, BATTLE_FIELD);
  setupsides(-1, x, y);
  const int32_t corpsesbefore = squares[x][y].corpses[CORPSE_SPIRITS];

  if (servermode || ubr) {
    batshow = 0;
    batpace = 0;
  } else if (batshow && fightannouncehook) {
    fightannouncehook(att, def, x, y);
  }
  const int32_t winner = fightthefight(x, y);
  if (winner >= 0) fightwinner = winner;

  removelosers(x, y, winner);
  removestranded(x, y, winner, att, def);
  if (files) {
    writebattlefiles(STATSAFTERNAME, 2, true);
    char result[RESULTWORD_SIZE];
    snprintf(result, sizeof result, "%s", batambush ? "ambushed" : "attacked");
    battlereports(x, y, att, def, result);
  }

  // Settle who holds the square.
  square &sq = squares[x][y];
  logdebug1("aftermath ah%d def%d so%d\n", squnits[x][y], sq.defender, sq.owner);
  if (squnits[x][y] >= 0) {
    sq.spec &= ~(SQ_AMBUSH | SQ_INDOORS);
  } else {
    sq.defender = static_cast<int16_t>(countsqunits(def, x, y) >= 1 ? def : countsqunits(att, x, y) > 0 ? att : -1);
    sq.attacker = -1;
  }

  loadtmpnp();
  const int32_t w = sq.defender;
  logdebug1("charmaftermath %d,%d  winner %d\n", x, y, w);
  returnunits(x, y, w);
  unswallow(-1, x, y, 1, -1, -1);
  followercheck();
  updatesqarmy(x, y);
  // The units back from hiding and from parking may have changed who holds
  // the square: the holder now takes the spoils and the dead's items, and
  // the next attack is against it.
  const int32_t holder = sq.defender;
  spoils(holder);
  founditems(x, y, holder);
  checkconqsq(x, y);
  dispossessedspirits(x, y, corpsesbefore);

  batshow = showatstart;
  batpace = pacefor(defbatspeed);
  followercheck();
  removedeadplayers();
  followercheck();
  updatesqarmy(x, y);
  resetdrawcache();
  bc("after fight", debuglevel);
  if (squnits[x][y] != -1 || x >= worldw || y >= worldh) return false;
  sq.attacker = -1;
  sq.attacker = static_cast<int16_t>(nextattacker(x, y, holder));
  return true;
}

}  // namespace

int32_t pacefor(int32_t speed) {
  const int32_t last = static_cast<int32_t>(sizeof PACES / sizeof PACES[0]);
  if (speed <= 1) return PACES[0];
  if (speed >= last) return PACES[last - 1];
  return PACES[speed - 1];
}

void doallfights() {
  logdebug1("doallfights\n");
  bc("daf", debuglevel);
  resetdrawcache();
  const uint8_t showatstart = batshow;
  const int32_t rows = std::min(worldh, MAPH);
  for (int32_t x = 0; x < scanwidth && x < MAPW; x++) {
    // A battle fought in an earlier column may start one in this: the
    // column is looked at when the sweep reaches it.
    if (!columnpending(x, rows)) continue;
    for (int32_t y = 0; y < rows; y++) {
      // A square whose sides cannot finish each other (units that come back
      // after every battle) would be fought for ever: it is left pending
      // after a bounded number of battles and fought again next time.
      int32_t fights = 0;
      while (squnits[x][y] < 0 && fights < MAXFIGHTSPERSQUARE && resolve(x, y, showatstart)) fights++;
      if (squnits[x][y] < 0 && fights == MAXFIGHTSPERSQUARE)
        logwarning("*** doallfights: the battle at %d,%d is still undecided after %d battles\n", x, y, fights);
    }
  }
  batx = -1;
  bc("exit daf", debuglevel);
}
