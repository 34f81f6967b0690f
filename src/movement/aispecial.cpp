#include "movement/aispecial.h"

#include <algorithm>

#include "classes/players.h"
#include "classes/resources.h"
#include "classes/resourceusers.h"
#include "classes/teams.h"
#include "magic/forestburning.h"
#include "magic/priests.h"
#include "magic/ritualcosts.h"
#include "magic/sites.h"
#include "magic/squareactions.h"
#include "movement/aiscan.h"
#include "movement/movecheck.h"
#include "movement/viewmove.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "turn/stars.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/checker.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/strength.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "worldgen/portals.h"

namespace {

constexpr int32_t FX_BURNFOREST = fxid("burnforest");
constexpr int32_t FX_AINOFOLLOWER = fxid("ainofollower");
// The Gateway to Inferno: worldgen/planeterrains.h names it too, but cannot be
// included beside turn/stars.h, which repeats one of its terrain names.
constexpr int32_t SITE_GATEWAYTOINFERNO = 201;

constexpr int32_t GLOBECHANCE = 70;        // percent of the calls that look into a Crystal Globe
constexpr int32_t LIBRARYCHANCE = 20;      // percent of the calls that study at a library
constexpr int32_t BURNAPLEFT = 3;          // action points the army keeps for burning
constexpr int32_t CHOPCHANCE = 50;
constexpr int32_t MADEATING = 10;          // insanity from which a village eater eats
constexpr int32_t INQUISITIONCHANCE = 10;
constexpr int32_t CRUSADECHANCE = 10;
constexpr int32_t CRUSADETRIES = 1000;
constexpr int32_t DEVOTIONCHANCE = 25;
constexpr int32_t LATESEALS = 6;           // broken seals from which divine favour is nearly sure
constexpr int32_t LONERSFEW = 4;           // up to this many free commanders the pick-up is rarer
constexpr int32_t LONERSKEEPCHANCE = 25;
constexpr int32_t LONERSSKIPCHANCE = 20;
constexpr int32_t WEAKCOMMANDER = 19;      // army strength up to which a commander without a plain weapon is weak
constexpr int32_t SPLITCHANCE = 25;
constexpr int32_t SPLITMINQUOTA = 40;
constexpr int32_t SPLITQUOTARANGE = 60;
constexpr int32_t SPLITMOVECHANCE = 10;     // percent a weak enough follower changes army
constexpr int32_t SPLITPASSES = 2;

int32_t unitvalue(int32_t u, int32_t id) { return unitability(u, id, FXSUM, nullptr, 0, nullptr); }

bool immortal(int32_t u) { return (unitmonsterflags(u) & SPEC_IMMORTAL) != 0; }

// Whether the player's commanders use the herbs, fungus or weed a forest yields.
bool usesforests(int32_t o) { return usesherbs(o) || usesfungus(o) || usesweed(o); }

// Whether the site under the commander should be used now: a switch site when
// it stands otherwise than the player needs it, the Colossus always, the
// Crystal Globe now and then, the Temple never.
bool siteworthusing(int32_t t, int32_t o, bool active) {
  switch (t) {
    case SITE_STONEHENGE:
      return active != (usesherbs(o) || usesweed(o));
    case SITE_SHIPSTONES:
      return active != (usesfungus(o) != 0);
    case SITE_TEMPLEPYRAMID:
      return active != ((usessacrifices(o) || useshands(o)) && !usesfungus(o));
    case SITE_COLOSSUS:
      return true;
    case SITE_CRYSTALGLOBE:
      return rnd(100) < GLOBECHANCE;
    default:
      return false;
  }
}

// A slot held by a human or computer player outside o's team, drawn at
// random; -1 when the draws find none.
int32_t drawcrusadetarget(int32_t o) {
  for (int32_t i = 0; i < CRUSADETRIES; i++) {
    const int32_t t = rnd(MAXPLAYERS);
    if ((controller[t] == CTRL_HUMAN || controller[t] == CTRL_AI) && !sameteam(o, t)) return t;
  }
  return -1;
}

// The priest ceremonies in the order a computer priest tries them; each
// ceremony refuses by itself what the priest cannot pay or perform.
void priestceremonies(int32_t c, int32_t o) {
  logdebug2("  computerspec priest\n");
  costel(c);
  // Climb the ranks of mastery the player lacks.
  if (countplayermonsters(o, "Arch Bishop") == 0) sum_priest(CER_ARCHBISHOP, c, -1);
  if (countplayermonsters(o, "Cardinal") == 0) sum_priest(CER_CARDINAL, c, -1);
  if (countplayermonsters(o, "Pontiff") == 0) sum_priest(CER_PONTIFF, c, -1);
  if (rnd(100) < INQUISITIONCHANCE) sum_priest(CER_INQUISITION, c, -1);
  if (rnd(100) < CRUSADECHANCE) {
    const int32_t t = drawcrusadetarget(o);
    if (t >= 0) sum_priest(CER_CRUSADE, c, t);
  }
  // The first seal is always worth breaking; later ones wait for devotion.
  if (sealsbroken == 0) {
    sum_priest(CER_SEAL, c, -1);
  } else if (rnd(100) < DEVOTIONCHANCE) {
    sum_priest(CER_DEVOTION, c, -1);
    if (sealsbroken == 0) sum_priest(CER_SEAL, c, -1);
  }
  // Relics enough for either: favour half the time, nearly always once the
  // end of the seals is near, else another seal.
  const int32_t sealprice = priestprices.sealbase + priestprices.sealstep * sealsbroken;
  const int32_t favourprice = priestprices.favourbase + priestprices.favourstep * playertab[o].nbless;
  if (getresource(o, RES_RELICS) >= std::max(sealprice, favourprice)) {
    if (rnd(100) > 49 || (sealsbroken >= LATESEALS && rnd(100) >= 5))
      sum_priest(CER_FAVOUR, c, -1);
    else
      sum_priest(CER_SEAL, c, -1);
  }
  sum_priest(CER_CONVERT, c, -1);
}

// The score of commander c2 as the leader of a split-off army.
int32_t splitleaderscore(int32_t c2) {
  const int32_t u2 = comtab[c2].unr;
  int32_t level = 0;
  firstmagicpath(c2, &level);
  int32_t score = 100 * level + (comarmystrength(c2) <= WEAKCOMMANDER && !hasbasicweapon(u2) ? 110 : 100);
  if (unitvalue(u2, FX_AINOFOLLOWER) > 0) score += 100000;
  if (immortal(u2)) score += 10;
  return score + rnd(10);
}

// An army grown too big gives part of its troops to a commander among its
// followers.
void splitarmy(int32_t c, int32_t u) {
  int32_t level = 0;
  firstmagicpath(c, &level);
  const int32_t n = countfollowers(c);
  logdebug1("ailog: splitarmy %s, powlvl %d, units %d/%d\n", unitname(u), level, n, AISPLITSIZE);
  if (n < AISPLITSIZE) return;
  int32_t quota = std::max(n / 5, SPLITMINQUOTA + rnd(SPLITQUOTARANGE));
  const unit &s = unittab[u];
  int32_t leader = -1, best = 0;
  for (int32_t c2 = 0; c2 <= comlast; c2++) {
    const int32_t u2 = comtab[c2].unr;
    if (c2 == c || u2 < 0 || u2 >= MAXUNITS) continue;
    const unit &l = unittab[u2];
    if (l.hp <= 0 || l.x != s.x || l.y != s.y || l.owner != s.owner || l.fol != c) continue;
    const int32_t score = splitleaderscore(c2);
    if (score > best) {
      best = score;
      leader = c2;
    }
  }
  if (leader < 0) return;
  logdebug1("ailog: split %s\n", comname(leader));
  const int32_t lu = comtab[leader].unr;
  fatalif(lu < 0 || lu >= MAXUNITS, "aisa: bad u");
  setunitfol(lu, FOL_NONE);
  markcomunits();
  for (int32_t pass = 0; pass < SPLITPASSES && quota >= 1; pass++) {
    for (int32_t v = 0; v <= unitlast && quota >= 1; v++) {
      const unit &f = unittab[v];
      if (f.hp <= 0 || f.fol != c || iscomunit(v)) continue;
      if (unitstrength(v, -1, f.hp) <= 100 + rnd(200) && rnd(100) < SPLITMOVECHANCE) quota -= setfollower(leader, v);
    }
  }
  resetfollowercount(-1);
}

}  // namespace

void computerspec(int32_t c) {
  bc("cs", debuglevel);
  if (c < 0 || c > comlast || c >= MAXCOMS) return;
  const int32_t u = comtab[c].unr;
  if (u < 0 || u >= MAXUNITS) return;
  const int32_t x = unittab[u].x, y = unittab[u].y, o = unittab[u].owner;
  if (x < 0 || y < 0 || o < 0) return;
  if (maystartmove(c) < 1) return;

  showmsg(viewshown ? -2 : -1, "%s", "");
  batshow = 0;
  comarmystrength(c);

  const double dx = homex[o] - x, dy = homey[o] - y;
  const double disttohome =
      (dx * dx + dy * dy) / (static_cast<double>(scanwidth) * scanwidth + static_cast<double>(worldh) * worldh);
  const int32_t cost = unitvalue(u, FX_CLASSCOST) + 100;
  const int32_t burner = armyability(c, FX_BURNFOREST, 0, 0);
  const int32_t chopper = armyability(c, FX_CHOPFOREST, 0, 0);
  const int32_t slaver = armyability(c, FX_SLAVEHUNT, 0, 0);
  logdebug1("computerspec %s, cost %d, burner %d, chopper %d, slaver %d, disttohome %.2f\n", comname(c), cost,
            burner, chopper, slaver, disttohome);

  // The sites, the forests, the hunt, the feast and the ceremonies may move,
  // make and kill units without telling the square unit index: from the
  // first of them that runs on, the index answers from the unit table, and
  // it catches up at the end. Most calls run none of them; a study at the
  // library, picking up loners and splitting the army move nobody.
  bool paused = false;
  auto unindexed = [&paused]() {
    if (!paused) pauseliveindex();
    paused = true;
  };

  // Special sites, set the way the player's needs want them.
  const int32_t t = sqterrain(x, y);
  if (t >= SITE_STONEHENGE && t <= SITE_CRYSTALGLOBE &&
      siteworthusing(t, o, (squares[x][y].spec & SQ_ACTIVE) != 0) && maystartmove(c) > 0) {
    unindexed();
    usesquare(x, y, c);
  }
  // A gateway to the infernal plane is closed wherever one is found.
  if (t == SITE_GATEWAYTOINFERNO && maystartmove(c) > 0) {
    unindexed();
    addcomapused(c, 1, 1);
    destroyportal(o, x, y);
  }
  if (rnd(100) < LIBRARYCHANCE) uselib(u, -1, -1);
  // Forests are cleared only by a player who has no use for what they yield;
  // values from 100 on clear them by themselves.
  if (burner >= 1 && burner < AUTOFORESTRY && !usesforests(o) && gaplwu(c) >= BURNAPLEFT) {
    unindexed();
    doburnforest(c);
  }
  if (chopper >= 1 && chopper < AUTOFORESTRY && rnd(100) < CHOPCHANCE && !usesforests(o)) {
    unindexed();
    dochopforest(c);
  }
  // The more slaves already stand here, the rarer the hunt.
  if (slaver > 0 && countmonstersat(o, x, y, "Slave") < rnd(100)) {
    unindexed();
    slavehunt(c);
  }
  if (unitvalue(u, FX_EATVILLAGE) >= 1 && comtab[c].insanity >= MADEATING) {
    unindexed();
    doeatvillage(c);
  }
  if (unitvalue(u, FX_PRIESTLEVEL) >= 1 && taintleft <= 0) {
    unindexed();
    priestceremonies(c, o);
  }
  pickuploners(c);

  // An army that follows nobody may split when it has grown too big.
  const unit &s = unittab[u];
  if (!isst(u) && s.fol < 0 && onmap(s.x, s.y) && rnd(100) < SPLITCHANCE) splitarmy(c, u);
  if (paused) resumeliveindex();

  bc("exit cs", debuglevel);
  logdebug2("  computerspec done\n");
}

void pickuploners(int32_t c) {
  if (c < 0 || c > comlast || c >= MAXCOMS) return;
  const int32_t u = comtab[c].unr;
  if (u < 0 || u >= MAXUNITS) return;
  logdebug2("ailog: pickuploners %s\n", unitname(u));
  const unit &s = unittab[u];
  const int32_t o = s.owner;
  if (o < 0) return;
  if (isst(u) || (s.flags & UST_SHIPCREW) || s.fol >= 0 || !onmap(s.x, s.y)) return;

  // Few free commanders are better left where they are.
  const int32_t f = countfreecoms(o);
  if (f < 3) return;
  if (f <= LONERSFEW && rnd(100) < LONERSKEEPCHANCE) return;
  if (rnd(100) < LONERSSKIPCHANCE) return;
  if (comtab[c].plannedrit == -1) return;

  int32_t level = 0;
  const int32_t path = firstmagicpath(c, &level);
  for (int32_t c2 = 0; c2 <= comlast; c2++) {
    const int32_t u2 = comtab[c2].unr;
    if (c2 == c || u2 < 0 || u2 >= MAXUNITS) continue;
    const unit &l = unittab[u2];
    if (l.hp <= 0 || l.x != s.x || l.y != s.y || l.owner != o || l.fol >= 0) continue;
    if (comtab[c2].plannedrit == -1 || iss(u2)) continue;
    // A commander with an army of its own comes along less willingly, and a
    // weak one only when it can fight.
    bool take = true;
    if (countfollowers(c2) >= 1) take = rnd(100) > 24;
    if (comarmystrength(c2) <= WEAKCOMMANDER) take = take && hasbasicweapon(u2);
    if (comtab[c2].insanity > 0 || unitvalue(u2, FX_AINOFOLLOWER) > 0 || isst(u2) || immortal(u2) || !take)
      continue;
    int32_t level2 = 0;
    const int32_t path2 = firstmagicpath(c2, &level2);
    if (level2 >= level || (path2 > 0 && path == 0)) continue;
    logdebug1("ailog: %s picked up lonely %s with %d followers\n", unitname(u), unitname(u2), countfollowers(c2));
    setfollower(c, u2);
  }
}
