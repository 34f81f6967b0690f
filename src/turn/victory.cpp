#include "turn/victory.h"

#include <cstring>

#include "battle/hit.h"
#include "classes/citadels.h"
#include "classes/classdata.h"
#include "classes/classfx.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/autoresults.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/checker.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/occupancy.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/vision.h"
#include "worldgen/planes.h"

int32_t fightwinner = -1;
int8_t resigned = 0;
int32_t lastblocker = 0;

// A slot still in the game: a human, a computer player or a network seat.
static bool playing(int32_t p) {
  const int16_t c = controller[p];
  return c == CTRL_HUMAN || c == CTRL_AI || c == CTRL_DORMANT || c == CTRL_NETSELF;
}

// Two different slots of one team; sameteam also pairs a slot with itself.
static bool allies(int32_t a, int32_t b) { return a != b && sameteam(a, b); }

int32_t hascitadel(int32_t p) {
  // The home square is the usual citadel and spares the scan.
  if (p >= 0 && p < MAXPLAYERS) {
    const int32_t hx = homex[p], hy = homey[p];
    if (onmap(hx, hy) && squares[hx][hy].owner == p && iscitadel(p, hx, hy)) return 1;
  }
  for (int32_t x = 0; x < scanwidth && x < MAPW; x++)
    for (int32_t y = 0; y < worldh && y < MAPH; y++) {
      const int32_t owner = onmap(x, y) ? squares[x][y].owner : -1;
      if (owner != p || !iscitadel(p, x, y)) continue;
      // The main world, its Sky and Agartha always count; other planes only
      // for the classes whose citadels work everywhere.
      const int32_t plane = getplane(x, y);
      if (plane == PLANE_VELTMARK || plane == PLANE_SKY || plane == PLANE_AGARTHA) return 1;
      if (p >= 0 && gpclassfx(p, CLASSFX_OFFPLANECITADELS) > 0) return 1;
    }
  return 0;
}

// A living commander's unit whose owner passes the test.
template <typename ownertest>
static bool livingcomof(ownertest test) {
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u >= 0 && u <= unitlast && unittab[u].hp >= 1 && test(unittab[u].owner)) return true;
  }
  return false;
}

int32_t haslivingcom(int32_t p) {
  return livingcomof([p](int32_t owner) { return owner == p; }) ? 1 : 0;
}

// Whether slot p keeps its place in the game.
static bool survives(int32_t p) {
  if (!commoncause) return haslivingcom(p) && hascitadel(p);
  // With the common cause the team shares its commanders and its citadels.
  if (!livingcomof([p](int32_t owner) { return owner >= 0 && owner < MAXPLAYERS && sameteam(owner, p); }))
    return false;
  if (hascitadel(p)) return true;
  for (int32_t j = 0; j < MAXHUMANSLOTS; j++)
    if (allies(j, p) && hascitadel(j)) return true;
  return false;
}

void eliminationtext(int32_t p, int32_t nocom, int32_t hascit, char *text, int32_t size) {
  const char *name = playername(p);
  if (resigned) {
    snprintf(text, size, "%s has been eliminated", name);
    return;
  }
  // A conqueror is named only when an enemy won the last battle.
  if (fightwinner >= 0 && fightwinner != p && !allies(fightwinner, p)) {
    const char *winner = playername(fightwinner);
    if (!hascit) snprintf(text, size, "%s has been eliminated.\nThe last citadel was conquered by %s.", name, winner);
    else if (nocom) snprintf(text, size, "%s has been eliminated.\nThe last commander was slain by %s.", name, winner);
    else snprintf(text, size, "%s has been eliminated due to unknown reasons", name);
    return;
  }
  if (!hascit) snprintf(text, size, "%s has been eliminated due to no citadel", name);
  else if (nocom) snprintf(text, size, "%s has been eliminated due to no commander left", name);
  else snprintf(text, size, "%s has been eliminated due to unknown reasons", name);
}

// Gives a unit record back as a free slot, as a new unit's record starts.
static void releaseunitrecord(int32_t u) {
  unit &r = unittab[u];
  memset(&r, 0, sizeof r);
  r.owner = -1;
  r.xp = -1;
  setunitfol(r, FOL_NONE);
  setunitmnr(r, 0);
  r.x = -1;
  for (int16_t &item : r.items) item = -1;
  for (int32_t i = UNITBATWORDS - 3; i < UNITBATWORDS; i++) r.bat[i] = -1;
  markreleased(u);
}

// Living independents on a square.
static int32_t independentsat(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    n += s.hp >= 1 && s.owner == PL_INDEPENDENTS && s.x == x && s.y == y;
  }
  return n;
}

// The slot's animals join the independents where few of them stand.
static void animalsrunwild(int32_t p) {
  for (int32_t u = unitlast; u >= 0; u--) {
    unit &a = unittab[u];
    if (a.owner != p || a.mnr < 0 || a.mnr >= MAXMONSTERS || !(montab[a.mnr].spec & SPEC_ANIMAL) || a.hp < 1)
      continue;
    if (unitability(u, FX_REVERTOWNER, FXBEST, nullptr, 0, nullptr) != 0) continue;
    const int32_t count = independentsat(a.x, a.y);
    int32_t dice = 0;
    if (a.x >= 1 && a.y >= 1) {
      dice = rolldieopen(6);
      dice += rolldieopen(6);
    }
    if (count < dice) {
      a.owner = PL_INDEPENDENTS;
      setunitfol(a, FOL_NONE);
    }
  }
}

// The slot's other units change sides, stay as independents or go.
static void disposeunits(int32_t p) {
  for (int32_t u = unitlast; u >= 0; u--) {
    unit &s = unittab[u];
    if (s.owner != p) continue;
    const int32_t v = unitability(u, FX_REVERTOWNER, FXBEST, nullptr, 0, nullptr);
    if (v >= 1 && v < MAXPLAYERS && controller[v] >= 0) {
      s.owner = static_cast<int16_t>(v);
      setunitfol(s, FOL_NONE);
    } else if (unitability(u, FX_UNIQUE, FXBEST, nullptr, 0, nullptr) >= 1) {
      // A unique being is struck down but may outlive it; either way it
      // stays in the world as an independent.
      setunitfol(s, FOL_NONE);
      if (s.hp >= 1) {
        const int32_t x = s.x, y = s.y;
        hit(u, 999);
        if (s.hp >= 1 && s.x >= 0 && s.y >= 0 && s.x == x && s.y == y) hit(u, 999);
      }
      resetunitfollowercount(u);
      if (s.owner == p) s.owner = PL_INDEPENDENTS;
    } else {
      if (s.hp >= 1) killunit(u);
      const int32_t c = unitcom(u);
      if (c >= 0) {
        setcomunit(c, -1);
        comtab[c].comid = 0;
        comtab[c].reservedfor = -1;
      }
      releaseunitrecord(u);
    }
  }
}

// The slot's squares go to the independents and its pending battles lose it.
static void releasesquares(int32_t p) {
  for (int32_t x = 0; x < scanwidth && x < MAPW; x++)
    for (int32_t y = 0; y < worldh && y < MAPH; y++) {
      square &sq = squares[x][y];
      if (onmap(x, y) && sq.owner == p) {
        setsqowner(x, y, PL_INDEPENDENTS);
        checkconqsq(x, y);
      } else if (sq.defender == p) {
        sq.defender = -1;
        checkconqsq(x, y);
      }
    }
}

void removeallbadfollowers() {
  logdebug1("removeallbadfollowers\n");
  // One pass frees the followers of every free commander record, the same as
  // a pass over the units for each such record.
  for (int32_t u = 0; u <= unitlast; u++) {
    const int32_t c = unittab[u].fol;
    if (c >= 0 && c <= comlast && comtab[c].unr < 0) setunitfol(u, FOL_NONE);
  }
  removeeverybadfollower();
}

// Tells the players that p is out: world news in network and automatic
// games, else a message box.
static void announceelimination(int32_t p, int32_t nocom, int32_t hascit) {
  char text[ELIMTEXT_SIZE];
  eliminationtext(p, nocom, hascit, text, sizeof text);
  fightwinner = -1;
  if (servermode || ubr || autorun) msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "World News", "%s", text);
  else boxmsg("%s", text);
}

static void eliminate(int32_t p) {
  if (!commoncause) {
    const int32_t cl = playerclass[p];
    fatalif(cl < 0, "rdp: bad class");
    logdebug1("removing player %d (turn %d, hascom %d, hascit %d, class %d '%s')\n", p, gameturn, haslivingcom(p),
              hascitadel(p), cl, cl < MAXCLASSES ? classtab[cl].name : "");
  } else {
    logdebug1("removing player %d (commoncause)\n", p);
  }
  logdebug1("dpo: player %d, fight_winner %d\n", p, fightwinner);
  const int32_t nocom = !haslivingcom(p);
  const int32_t hascit = hascitadel(p);
  if (!clientmode) announceelimination(p, nocom, hascit);
  // A human of a network game keeps one last turn to see the outcome.
  const int16_t old = controller[p];
  controller[p] = CTRL_DEAD;
  if ((servermode || ubr) && old == CTRL_HUMAN) {
    controller[p] = CTRL_LASTTURN;
    logdebug1("player %d -> contr -3\n", p);
  }
  animalsrunwild(p);
  disposeunits(p);
  updateallsqarmies();
  releasesquares(p);
  removeallbadfollowers();
  refreshvision(p);
  announcevictory();
}

void removedeadplayers() {
  logdebug2("remove dead players, turn %d\n", gameturn);
  bc("rdp", debuglevel);
  if (gameturn < 0) return;
  int32_t humans = 0, computers = 0, team1 = -1, team2 = -1;
  bool counted = false;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (playing(p) && !survives(p)) eliminate(p);
    // Counted for the closing line whatever happened to it.
    const int16_t c = controller[p];
    humans += c == CTRL_HUMAN || c == CTRL_NETSELF || c == CTRL_LASTTURN;
    computers += c == CTRL_AI || c == CTRL_DORMANT;
    if (c == CTRL_HUMAN || c == CTRL_AI || c == CTRL_DORMANT || c == CTRL_NETSELF || c == CTRL_LASTTURN) {
      if (!counted) {
        team1 = playertab[p].team;
        counted = true;
      } else if (team2 == -1 && playertab[p].team != team1) {
        team2 = playertab[p].team;
      }
    }
  }
  // From the last month of an automatic game on, the strongest contender
  // has won; the players still standing do not take that back, or a game
  // whose battles never end it would run on for ever.
  const int32_t found = findwinner();
  if (found >= 0 || !(autorun && gameturn >= AUTORUN_LASTMONTH && gamewinner >= 0)) gamewinner = found;
  logdebug3("hp %d, cp %d, teams %d %d, gamewinner %d\n", humans, computers, team1, team2, gamewinner);
  bc("rdp2", debuglevel);
  fightwinner = -1;
}

int32_t findwinner() {
  int32_t humans = 0, computers = 0, players = 0, last = -1, b = -1, a = -1;
  bool oneteam = true;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (!playing(p)) continue;
    const int16_t c = controller[p];
    humans += c == CTRL_HUMAN || c == CTRL_NETSELF;
    computers += c == CTRL_AI || c == CTRL_DORMANT;
    const int16_t team = playertab[p].team;
    if (players == 0) {
      b = team;
    } else if (team != b) {
      if (oneteam) a = team;
      oneteam = false;
    }
    last = p;
    players++;
  }
  logdebug3("hp %d, cp %d, teams %d %d\n", humans, computers, b, a);
  if (players == 0) return WINNER_NOBODY;
  int32_t candidate = last;
  if (players >= 2) {
    // Computer players alone end the game unless it is meant to run on.
    if (humans == 0 && !autorun && !continuegame) return WINNER_NOBODY;
    // Only a real team wins together: slots that share team 0 are no allies.
    if (!oneteam || b < 1) return WINNER_NONE;
  }
  if (!autorun && !resigned && victoryblocker() > 0) return WINNER_BLOCKED;
  return candidate;
}

// A living unit of an owner and template on Veltmark.
static bool onveltmark(const unit &u) { return u.hp >= 1 && u.mnr >= 0 && getplane(u.x, u.y) == PLANE_VELTMARK; }

static bool templateonveltmark(const char *name, int32_t owner) {
  const int32_t m = mn2n(name, 0);
  if (m < 0) return false;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].owner == owner && unittab[u].mnr == m && onveltmark(unittab[u])) return true;
  return false;
}

int32_t victoryblocker() {
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].owner == PL_INFERNO && onveltmark(unittab[u]) &&
        unitability(u, FX_WANDERMODE, FXBEST, nullptr, 0, nullptr) == WANDER_INFERNAL)
      return BLOCK_INFERNO;
  if (templateonveltmark("Monument of Hades", PL_HADES)) return BLOCK_HADES;
  if (templateonveltmark("God Vessel", PL_HORRORS)) return BLOCK_GODS;
  if (templateonveltmark("Legion of Gods", PL_HORRORS)) return BLOCK_GODS;
  return BLOCK_NONE;
}

static const char *blockertext(int32_t b) {
  switch (b) {
    case BLOCK_INFERNO:
      return "The Infernal Forces are contesting the rulership of Veltmark. They must be dealt with before anyone "
             "else can claim rulership of Veltmark.";
    case BLOCK_HADES:
      return "The Forces of Hades are contesting the rulership of Veltmark. The Monument of Hades must be destroyed "
             "before any living being can claim rulership of Veltmark.";
    case 3:  // no force produces it yet
      return "The disrupting influenses of the Perfect Cube prevents anyone from claiming rulership of Veltmark.";
    case BLOCK_GODS:
      return "There can be no ruler as long as roaming Gods are destroying Veltmark.";
    default:
      return "";
  }
}

void announcevictory() {
  const int32_t w = findwinner();
  if (w == WINNER_BLOCKED) {
    // Told when the blocking force changes, and again each first month of Summer.
    const int32_t b = victoryblocker();
    if (b != lastblocker || (season == 0 && seasonleft == 3))
      msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "No Ruler of Veltmark Yet", "%s", blockertext(b));
    lastblocker = b;
    return;
  }
  if (w < 0) return;
  const int32_t team = w < MAXPLAYERS ? playertab[w].team : -1;
  if (countteamplayers(team) >= 2)
    msg(-1, MSGTO_ALL, -1, -1, MSG_GAMEEND, w, "Winner", "Team %d has won the game.", team);
  else if (w == WINNER_NOBODY)
    msg(-1, MSGTO_ALL, -1, -1, MSG_GAMEEND, WINNER_NOBODY, "Game Over", "Everyone was defeated.");
  else
    msg(-1, MSGTO_ALL, -1, -1, MSG_GAMEEND, w, "Winner", "%s has won the game.", playertab[w].name);
}
