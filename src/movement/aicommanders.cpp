#include "movement/aicommanders.h"

#include "classes/classfx.h"
#include "classes/players.h"
#include "classes/resourceusers.h"
#include "magic/scrolls.h"
#include "magic/spells.h"
#include "movement/aiexplore.h"
#include "movement/aiitems.h"
#include "movement/airally.h"
#include "movement/airituals.h"
#include "movement/aiscan.h"
#include "movement/aiships.h"
#include "movement/aispecial.h"
#include "movement/aitargets.h"
#include "movement/aiturn.h"
#include "movement/complan.h"
#include "movement/entersquare.h"
#include "movement/move.h"
#include "movement/movecheck.h"
#include "movement/pathfind.h"
#include "movement/stepsafety.h"
#include "movement/viewmove.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/checker.h"
#include "units/finders.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/strength.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/treq.h"

static constexpr int32_t PARAM_IRONRESERVE = 205;   // class parameter: iron kept in store
static constexpr int32_t PARAM_FUNGUSWANT = 212;    // class parameter: how much fungus is worth
static constexpr int32_t IRONLOVERRESERVE = 41;     // an iron reserve from which iron squares count double
static constexpr int32_t FUNGUSUSERINTEREST = 100;
static constexpr int32_t FX_AIGOLDRALLY = fxid("aigoldrally");

// Seas and skies crossed in a row by a way; a fatigued army keeps to shorter runs.
static constexpr int32_t AIWAYRUNS = 3;
static constexpr int32_t AIWAYRUNSFATIGUED = 2;

// Scores below which exploring is considered at all, and far exploration.
static constexpr int32_t EXPLOREBELOW = 50;
static constexpr int32_t FAREXPLOREBELOW = 10;

// What the commanders' plans weigh a square's yields by: the resources the
// player, or one of its commanders, has a use for.
static void setaiinterest(int32_t p) {
  int32_t sacrifices = 0, gems = 0;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u >= MAXUNITS || unittab[u].owner != p) continue;
    if (!sacrifices && comusessacrifices(c)) sacrifices = 1;
    if (!gems && comusesgems(c)) gems = 1;
    if (sacrifices && gems) break;
  }
  const int32_t keys[2] = {PARAM_FUNGUSWANT, PARAM_IRONRESERVE}, modes[2] = {1, 0};
  int32_t v[2];
  gpfxeach(p, 2, keys, modes, v);
  aiinterest = {};
  aiinterest.fungus = (usesfungus(p) ? FUNGUSUSERINTEREST : 0) + v[0];
  aiinterest.herbs = usesherbs(p);
  aiinterest.sacrifices = sacrifices;
  aiinterest.hands = useshands(p);
  aiinterest.weed = usesweed(p);
  aiinterest.lifeforce = useslifeforce(p);
  aiinterest.gems = usesanygems(p);
  if (!aiinterest.gems) aiinterest.gems = gems;
  aiinterest.ironlover = v[1] >= IRONLOVERRESERVE ? 1 : 0;
}

// Every unit of the player chooses its memorised spells afresh.
static void refreshmemspells(int32_t p) {
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].owner != p || unittab[u].hp < 1) continue;
    unittab[u].memspells[0] = -1;
    updatememspells(u);
  }
}

// The commander's unit is alive: its rituals, actions and items still matter.
// A step can end it (an ambush, harmful ground), and the commanders' own
// actions can too.
static bool standing(int32_t c) {
  const int32_t u = comtab[c].unr;
  return u >= 0 && u < MAXUNITS && unittab[u].hp > 0;
}

static bool ontarget(int32_t c) {
  const unit &u = unittab[comtab[c].unr];
  return u.x == comexplorex[c] && u.y == comexplorey[c];
}

// What the commander does where it stands: its sites, splits, priests and
// hunts. Those of them that move units without telling the square unit index
// have it answer from the unit table meanwhile.
static void specialactions(int32_t c) { computerspec(c); }

// The scrolls and other items the commander is better off using now.
static void useitems(int32_t c) {
  for (int32_t k = 0; k < UNITITEMS; k++) {
    if (!standing(c)) return;
    const int32_t u = comtab[c].unr;
    const int32_t item = unittab[u].items[k];
    if (item < 0 || canuseitem(u, item) < 2) continue;
    // A scroll's effect may move units without telling the square index.
    pauseliveindex();
    usescroll(u, item);
    resumeliveindex();
  }
}

// Takes a scorer's square when its score beats the best so far.
static void offer(int32_t c, int32_t score, int32_t x, int32_t y, int16_t kind, int32_t &best) {
  if (score <= best) return;
  best = score;
  complan[c][PLAN_KIND] = kind;
  comexplorex[c] = static_cast<int16_t>(x);
  comexplorey[c] = static_cast<int16_t>(y);
}

// Chooses the commander's plan and target: the best of rallying troops, a
// site for its planned ritual, a conquest and, when none of them is worth
// much, exploring.
static void makeplan(int32_t c, int32_t comstr) {
  // An exploration under way is kept unless something beats it.
  if (complan[c][PLAN_KIND] != PLAN_EXPLORE) {
    complan[c][PLAN_KIND] = PLAN_REST;
    comexplorex[c] = comexplorey[c] = -1;
  }
  int32_t best = 0, x = -1, y = -1;
  int32_t s = rallyscore(c, x, y);
  offer(c, s, x, y, PLAN_GOTO, best);
  s = ritualsitescore(c, best, x, y);
  offer(c, s, x, y, PLAN_GOTO, best);
  s = conquestscore(c, best, x, y);
  offer(c, s, x, y, PLAN_GOTO, best);
  if (best < EXPLOREBELOW) {
    s = explorescore(c, x, y);
    offer(c, s, x, y, PLAN_EXPLORE, best);
  }
  if (best < FAREXPLOREBELOW) {
    s = farexplore(c, comstr, x, y);
    offer(c, s, x, y, PLAN_EXPLORE, best);
  }
}

// The commander's march toward its target, a step at a time, with the troop
// step before each; ends when the army cannot move on, the plan is dropped or
// the target reached.
static void marchtotarget(int32_t c, int32_t p) {
  for (;;) {
    if (!maystartmove(c)) break;
    if (gaplwu(c) < 1) {
      logdebug2("mm: gapwu\n");
      break;
    }
    const int16_t kind = complan[c][PLAN_KIND];
    if ((kind != PLAN_GOTO && kind != PLAN_EXPLORE) || ontarget(c)) break;

    rallymen(c);
    const int32_t u = comtab[c].unr;
    const int32_t x = unittab[u].x, y = unittab[u].y;
    int32_t dx = 0, dy = 0;
    const int32_t d = waytogo2(c, x, y, comexplorex[c], comexplorey[c], comarmystrength(c), &dx, &dy);
    logdebug2("ailog_move:   moveit (%s) dist %d\n", fullcomname(c), d);
    if (d < 0) {
      complan[c][PLAN_KIND] = PLAN_REST;
      continue;
    }
    comstepfromx(c) = static_cast<int16_t>(x);
    comstepfromy(c) = static_cast<int16_t>(y);

    const int32_t nx = x + dx, ny = y + dy;
    if (badstep(c, dx, dy)) {
      logdebug1("ailog_move: aborted dangerous move\n");
      complan[c][PLAN_KIND] = PLAN_REST;
    } else {
      disarmviewmove();
      if (aidelay >= 1) startviewmove(armyshownunit(watchplayer, c, nx, ny), nx, ny, aidelay);
      beforeentersq(p, nx, ny);
      const int32_t r = move(c, nx, ny);
      endviewmove(r, 1);
      if (r < 0) {
        logdebug1("ailog_move: computer is trying to cheat: %d\n", r);
        complan[c][PLAN_KIND] = PLAN_REST;
      } else {
        afterentersq(p, nx, ny);
        if (standing(c)) airituals(c);
        if (standing(c)) specialactions(c);
      }
    }

    const int32_t from = sqterrain(x, y);
    const int32_t to = standing(c) ? sqterrain(unittab[comtab[c].unr].x, unittab[comtab[c].unr].y) : -1;
    if (from >= 0 && to >= 0)
      logdebug2("ailog_move:   moved from %s to %s\n", terraintab[from].name, terraintab[to].name);
  }
}

// One planning of commander c: what it does where it stands, its plan and
// its march. True when the same commander is to be planned again.
static bool runcommander(int32_t c, int32_t p) {
  const int32_t u = comtab[c].unr;
  if (compasses(c) >= AIMAXPLANNINGS) {
    logdebug1("ailog_move: %s has moved too many times, next\n", fullcomname(c));
    return false;
  }
  if (!maystartmove(c)) {
    logdebug2("ailog_move: %s may not spec, next (apleft %d)\n", fullcomname(c), unitapleft(u));
    return false;
  }
  if (comtab[c].plannedrit == PLANNEDRIT_BOOSTER) {
    logdebug1("ailog_move: %s spawnboosting\n", fullcomname(c));
    return false;
  }

  // What the commander does where it stands before it plans.
  aiframe();
  airituals(c);
  if (standing(c)) specialactions(c);
  useitems(c);
  bool mayplan = maystartmove(c) != 0;
  if (mayplan && gaplwu(c) < 1) {
    logdebug2("mm: gapwu\n");
    mayplan = false;
  }
  if (!mayplan) {
    logdebug2("ailog_move: %s may not move, next (apleft %d)\n", fullcomname(c),
              standing(c) ? unitapleft(comtab[c].unr) : 0);
    return false;
  }
  shipstep(c);
  compasses(c)++;
  if (isst(comtab[c].unr)) {
    logdebug2("ailog_move: %s is stationary, no move plans\n", fullcomname(c));
    return true;
  }

  maxseas = maxskys = (unitstatusflags(comtab[c].unr) & UST_FATIGUED) ? AIWAYRUNSFATIGUED : AIWAYRUNS;
  const int32_t comstr = comarmystrength(c);
  logdebug2("ailog_move: Make new plans for %s, coms %d\n", fullcomname(c), comstr);
  makeplan(c, comstr);
  const int16_t kind = complan[c][PLAN_KIND];
  if (kind == PLAN_REST || ontarget(c)) {
    complan[c][PLAN_KIND] = PLAN_REST;
    logdebug2("ailog_move:   resting\n");
    return false;
  }
  if (kind != PLAN_GOTO && kind != PLAN_EXPLORE) {
    logdebug1("ailog_move:  *** unknown plan %d\n", kind);
    return false;
  }

  marchtotarget(c, p);
  comlasttargx(c) = comexplorex[c];
  comlasttargy(c) = comexplorey[c];
  if (!standing(c) || !ontarget(c)) return false;
  complan[c][PLAN_KIND] = PLAN_REST;
  if (!maymove(c)) return false;
  // A commander that rallies gold stays on the citadel it came to.
  const unit &w = unittab[comtab[c].unr];
  if (unitability(comtab[c].unr, FX_AIGOLDRALLY, FXSUM, nullptr, 0, nullptr) >= 1 &&
      checktreq(TREQ_CITADELS, w.x, w.y))
    return false;
  logdebug2("ailog_move:   run same com again\n");
  return true;
}

void moveallcomputercommanders(int32_t p) {
  logdebug1("----- moveallcomputercommanders %d -----\n", p);
  if (p < 0 || p >= MAXPLAYERS) fatalexit("macc: p");
  bc("macc", debuglevel);

  setaiinterest(p);
  for (int32_t c = 0; c < MAXCOMS; c++) compasses(c) = 0;
  clearaisaveres();
  redistributeitems(p);
  refreshmemspells(p);
  logdebug1("ailog_move: ----- Run all commanders ----- (gold %d)\n", playertab[p].res[RES_GOLD]);

  for (int32_t c = 0; c <= comlast;) {
    const int32_t u = comtab[c].unr;
    // Only the player's own leaders plan; followers go where their leader
    // goes, and stupid units and loners move by themselves.
    if (u < 0 || u >= MAXUNITS || unittab[u].owner != p || unittab[u].fol >= 0 || iss(u)) {
      c++;
      continue;
    }
    if (!runcommander(c, p)) c++;
  }

  maxseas = maxskys = AIWAYRUNS;
  bc("exit macc", debuglevel);
}
