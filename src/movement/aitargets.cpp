#include "movement/aitargets.h"

#include <algorithm>
#include <cstdlib>

#include "classes/citadels.h"
#include "classes/classdata.h"
#include "classes/classfx.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "magic/ritualcosts.h"
#include "magic/rituals.h"
#include "movement/aiscan.h"
#include "movement/aiturn.h"
#include "movement/pathfind.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/finders.h"
#include "units/immortals.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/strength.h"
#include "units/unitflags.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/rowscan.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "world/vision.h"

static constexpr int16_t TERR_MOUNTAINS = 12;
static constexpr int16_t TERR_DEADFOREST = 36;
static constexpr int16_t TERR_SHADOWWOOD = 37;
static constexpr int16_t TERR_HILLS = 73;
static constexpr int16_t TERR_TRADINGPOST = 74;
static constexpr int16_t TERR_INFERNOGATEWAY = 201;

static constexpr int32_t FX_AIGOLDRALLY = fxid("aigoldrally");
static constexpr int32_t FX_MIRROR = fxid("mirror");
static constexpr int32_t FX_TEAMSITEVALUE = 1156;  // enchantments that make a square worth taking

static constexpr int32_t RITUALSITEUNPAID = 5;   // a ritual site the player cannot pay for yet
static constexpr int32_t RITUALLEVELVALUE = 250;
static constexpr int32_t KILLERBONUS = 2000;
static constexpr int32_t KILLBONUS = 1000;
static constexpr int32_t KILLIMMORTALBONUS = 50;
static constexpr int32_t NOCONQUEST = -999;

static int32_t unitvalue(int32_t u, int32_t id) { return unitability(u, id, FXSUM, nullptr, 0, nullptr); }

static int32_t wayto(int32_t c, int32_t x, int32_t y, int32_t comstr) {
  const unit &u = unittab[comtab[c].unr];
  int32_t sx = 0, sy = 0;
  return waytogo2(c, u.x, u.y, x, y, comstr, &sx, &sy);
}

int32_t aicanlead(int32_t c, int32_t u) {
  if (u < 0) return 0;
  if (isst(u) || iss(u)) return 0;
  const unit &s = unittab[u];
  if (s.flags & UST_SHIPCREW) return 0;
  if (unitstatusflags(u) & UST_AIGUARD) return 0;
  // Wall holders stay on their walls.
  if (onmap(s.x, s.y) && unitvalue(u, FX_AIHOLD) == 1 && (sqfort(s.x, s.y) & WALL_WALLS)) return 0;
  const int32_t needs[3] = {FX_AIREQ1, FX_AIREQ2, FX_AIREQ3};
  for (int32_t level = 0; level < 3; level++) {
    const int32_t n = unitvalue(u, needs[level]);
    if (n > 0) return comability(c, n, FXSUM) > level ? 2 : 0;
  }
  return 1;
}

int32_t immortalhomeat(int32_t p, int32_t x, int32_t y) {
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].owner != p || unittab[u].hp <= 0 || !isimmortal(u)) continue;
    int32_t rx = -1, ry = -1, mnr = -1, owner = -1;
    immortalreformloc(u, unitplane(u), rx, ry, mnr, owner, 0);
    if (rx == x && ry == y) return 1;
  }
  return 0;
}

// The planned ritual of c, 0 when it has none. A plan beyond the ritual table
// (saved before a mod that added the ritual was removed) is no plan.
static int32_t plannedritual(int32_t c) {
  const int32_t r = comtab[c].plannedrit;
  return r > 0 && r <= ritlast ? r : 0;
}

// Whether the player can pay c's planned ritual does not change while a map
// scan runs, so a scan asks once.
namespace {
struct payanswer {
  int32_t c = -1;
  int32_t pays = 0;
};
}  // namespace

// What casting c's planned ritual on (x, y) is worth: 0 when it cannot be
// cast there, RITUALSITEUNPAID when the player cannot pay it now.
static int32_t ritualvalueat(int32_t c, int32_t x, int32_t y, payanswer &pay) {
  const int32_t r = plannedritual(c);
  if (r == 0 || rittab[r].terr == -1 || !checktreq(rittab[r].terr, x, y)) return 0;
  if (pay.c != c) {
    pay.c = c;
    pay.pays = canpayritual(unittab[comtab[c].unr].owner, c, r, 100, 0);
  }
  if (pay.pays < 1) return RITUALSITEUNPAID;
  const int64_t level = std::max<int64_t>(rittab[r].level, getritualfx(r, FX_LEVELUP, 0, 0));
  return static_cast<int32_t>(RITUALLEVELVALUE * level);
}

static aimlist aims;

// Land where little needs to stay behind: troops there are worth rallying
// once they pass a fifth of the commander's strength.
static bool openland(int32_t t) {
  switch (t) {
    case TERR_PLAIN: case TERR_MOUNTAINS: case TERR_DEADFOREST: case TERR_SHADOWWOOD: case TERR_TUNDRA:
    case TERR_FROZENWASTE: case TERR_INFERNALWASTE: case TERR_ASHFIELD: case TERR_HILLS:
    case TERR_TRADINGPOST: case TERR_SWAMP: case TERR_JUNGLE: case TERR_DESERT: case TERR_SAVANNA:
      return true;
    default:
      return false;
  }
}

int32_t rallyscore(int32_t c, int32_t &tx, int32_t &ty) {
  tx = ty = -1;
  const int32_t u = comtab[c].unr;
  const unit &cu = unittab[u];
  const int32_t p = cu.owner;
  if ((unitmonsterflags(u) & SPEC_NOLEADER) || (cu.flags & UST_SHIPCREW)) return 0;
  const int32_t comstr = comarmystrength(c);
  const bool goldrally = unitvalue(u, FX_AIGOLDRALLY) > 0 && armyability(c, FX_MIRROR, 1, FXSUM) == 0;
  markcomunits();
  takeaims(c, aims);
  // Nothing in the scan moves a unit: the running square index finds each
  // square's units.
  startliveindex();
  int32_t best = 0;
  // The squares p defends, picked in one pass down the columns, the unit
  // counts first: the scan moves no unit and changes nothing p knows.
  static rowscan held;
  rowscanpick(held, scanwidth, worldh, [p](int32_t x, int32_t y) {
    return squnits[x][y] >= 1 && squares[x][y].defender == p && squares[x][y].known[p] >= 1;
  });
  for (int32_t row = 0; row < worldh; row++) {
    aiframe();
    visitrow(held, row, [&](int32_t x, int32_t y) {
      const square &sq = squares[x][y];
      if (x == cu.x && y == cu.y) return;
      if (squnits[x][y] < AIGARRISONMIN && iscitadel(p, x, y)) return;

      // The troops c could take along there.
      int32_t strength = 0, men = 0;
      for (int32_t v = sqwalkfirst(x, y); v >= 0; v = sqwalknext(v, x, y)) {
        const unit &s = unittab[v];
        if (s.owner != p || s.fol != FOL_NONE || iscomunit(v)) continue;
        const int32_t lead = aicanlead(c, v);
        if (lead < 1) continue;
        strength += unitstrength(v, -1, s.hp) + (lead == 2 ? AISPECIALLEADER : 0);
        men++;
      }

      // What must stay behind: little on open land, more behind walls.
      int32_t minimum = comstr;
      if (openland(sq.terrain)) minimum = comstr / 5;
      else if (iscitadel(p, x, y) || (sqfort(x, y) & WALL_WALLS)) minimum = comstr * 3 / 2 + 10;
      if (goldrally) strength += std::min(playertab[p].res[RES_GOLD], AIGOLDRALLYMAX);
      logdebug2("ailog_move:   maybe rally minstr %d, rallystr %d, men %d\n", minimum, strength, men);
      if (strength < 1 || men < 1 || strength <= minimum) return;

      int32_t score = AIRALLYBASE + 4 * (strength - minimum);
      if (comstr < magebonus(c)) score *= 2;
      score -= 10 * aidistance(x, y, cu.x, cu.y);
      // Troops where an immortal re-forms are its garrison.
      if (immortalhomeat(p, x, y)) score /= 10;
      logdebug2("ailog_move:   maybe rally minstr %d, rallystr %d, men %d (score %d)\n", minimum, strength, men,
                score);
      if (score <= best) return;
      const int32_t d = wayto(c, x, y, comstr);
      const int32_t net = score - d - AIAIMPENALTY * countaiming(aims, x, y, 0);
      if (d < 0 || net <= best) return;
      best = net;
      tx = x;
      ty = y;
      logdebug2("ailog_move:   rally at dist %d (score %d)\n", d, best);
    });
  }
  stopliveindex();
  return best;
}

// One pass of the ritual-site scan over the squares nearer than
// AIRITUALSITENEAR steps (near) or the others.
static void ritualsitepass(int32_t c, bool near, int32_t comstr, payanswer &pay, int32_t &best, int32_t &tx,
                           int32_t &ty) {
  const unit &cu = unittab[comtab[c].unr];
  const int32_t p = cu.owner;
  const int32_t reach = AIRITUALSITENEAR - 1;
  const int32_t y1 = near ? std::max(cu.y - reach, 0) : 0;
  const int32_t y2 = near ? std::min(cu.y + reach, worldh - 1) : worldh - 1;
  for (int32_t y = y1; y <= y2; y++) {
    aiframe();
    const int32_t x1 = near ? std::max(cu.x - reach, 0) : 0;
    const int32_t x2 = near ? std::min(cu.x + reach, scanwidth - 1) : scanwidth - 1;
    for (int32_t x = x1; x <= x2; x++) {
      if ((std::abs(x - cu.x) + std::abs(y - cu.y) < AIRITUALSITENEAR) != near) continue;
      const square &sq = squares[x][y];
      if (sq.known[p] < 1 || !sameteam(p, sq.owner) || (x == cu.x && y == cu.y)) continue;
      const int32_t v = ritualvalueat(c, x, y, pay);
      if (best >= v - 3 * aidistance(x, y, cu.x, cu.y) - 1) continue;
      if (aithreatened(p, x, y, AIFRIENDLYTHREAT * comstr)) {
        logdebug2("ailog_move:     friendly move to %s aborted due to threat\n", sqname(x, y));
        continue;
      }
      const int32_t d = wayto(c, x, y, comstr);
      if (d < 0 || v - 1 - d <= best) continue;
      best = v - 1 - d;
      tx = x;
      ty = y;
      logdebug2("ailog_move:   friendly move to %s (score %d, dist %d/%d)\n", sqname(x, y), best, d, 150);
    }
  }
}

int32_t ritualsitescore(int32_t c, int32_t best, int32_t &tx, int32_t &ty) {
  tx = ty = -1;
  // Without a plan every site is worth 0, which never beats a best of 0 or more.
  if (best >= 0 && plannedritual(c) == 0) return best;
  const int32_t comstr = comarmystrength(c);
  payanswer pay;
  ritualsitepass(c, true, comstr, pay, best, tx, ty);
  ritualsitepass(c, false, comstr, pay, best, tx, ty);
  return best;
}

// The attack threshold for a square by the kind of its owner.
static int32_t threshold(int32_t owner) {
  if (owner >= 0 && owner < MAXPLAYERS && controller[owner] == CTRL_HUMAN) return aithreshold[WAYLIM_HUMAN];
  if (owner >= 0 && owner < MAXPLAYERS && controller[owner] == CTRL_AI) return aithreshold[WAYLIM_COMPUTER];
  return aithreshold[WAYLIM_OTHER];
}

// What the square's land, buildings, enchantments and owner are worth to c's
// player.
static int32_t conquestvalue(int32_t c, int32_t x, int32_t y, int32_t m216, int32_t m217, payanswer &pay) {
  const square &sq = squares[x][y];
  const terrain &t = terraintab[sq.terrain];
  const int32_t p = unittab[comtab[c].unr].owner;
  const int32_t owner = sq.owner;
  int32_t v = static_cast<int32_t>(100 * sumteamenchfx(owner, x, y, FX_TEAMSITEVALUE));
  if (t.spec & TSPEC_LIBRARY2) v += 200;
  if (t.spec & TSPEC_LIBRARY1) v += 100;
  v += 100 * t.iron + 75 * t.gold;
  if (t.spec & TSPEC_TEMPLE) v += 75;
  v -= 1;

  // Mines by the class's mining parameters.
  if (!(t.spec & TSPEC_MINE)) {
    if (v >= 61 && m217 < 0) v -= 50;
  } else if (m216 >= 1 && v >= 1) {
    v += v * m216 / 100;
  }

  // Yields the player has a use for.
  v += 100 * t.trade;
  if (aiinterest.fungus >= 1) v += aiinterest.fungus * t.fungus * 75 / 100;
  if (aiinterest.herbs) v += 75 * t.herbs;
  if (aiinterest.sacrifices) v += 200 * t.sacr;
  if (aiinterest.ironlover) v += 100 * t.iron;
  if (aiinterest.hands) v += 250 * t.hands;
  if (aiinterest.weed) v += 100 * t.weed;
  if (aiinterest.lifeforce && t.lifeforce < 0) v += 250 * -t.lifeforce;
  if (aiinterest.gems) {
    int32_t gems = 0;
    for (int8_t g : sq.gems) gems += g;
    v += 200 * gems;
  }
  v += ritualvalueat(c, x, y, pay);

  // Lairs and gates worth clearing.
  if ((sq.terrain == TERR_BRIGANDLAIR || sq.terrain == TERR_GIANTANTHILLS) && !(owner >= 0 && owner < MAXHUMANSLOTS))
    v += 75;
  if (sq.terrain == TERR_INFERNOGATEWAY) v += 100;

  // Taking a square from a playing rival.
  if (owner >= 0 && owner < MAXPLAYERS && (controller[owner] == CTRL_HUMAN || controller[owner] == CTRL_AI)) {
    if (t.lifeforce < 0) v += 10 + 150 * -t.lifeforce;
    else if (countench(-1, -1, x, y) >= 1) v += 160;
    else if (iscitadel(owner, x, y)) v += 110;
    else v += 10;
  }

  // Citadels: most of all for a player that holds few, early and late.
  if (iscitadel(p, x, y)) {
    int32_t bonus = 700;
    if (aicitadels >= 2 || gameturn < 24) {
      bonus = 200;
      if (gameturn >= 48 && aicitadels < 3) bonus = 450;
    }
    v += bonus;
    if (p < MAXPLAYERS && getclassfx(playerclass[p], CLASSFX_MINECITADELS, 0) >= 1 && !(t.spec & TSPEC_MINE))
      v -= 200;
  }
  if (t.spec & TSPEC_USEABLE) v += 1;
  return v;
}

// The bonus for an enemy commander c can reach and strike this turn, 0 none.
static int32_t killerbonus(int32_t c, int32_t x, int32_t y, bool killer, int32_t apleft, int32_t comstr) {
  const unit &cu = unittab[comtab[c].unr];
  const int32_t p = cu.owner;
  // A square where a battle is pending (count -1) holds units too.
  if (std::abs(x - cu.x) > apleft || std::abs(y - cu.y) > apleft || squnits[x][y] == 0) return 0;
  const int32_t d0 = squares[x][y].defender;
  if (d0 < 0 || d0 >= MAXHUMANSLOTS || sameteam(p, d0)) return 0;
  bool seen = false, allimmortal = true;
  static int32_t coms[MAXCOMS];
  int32_t ncoms = 0;
  for (int32_t v = sqwalkfirst(x, y); v >= 0; v = sqwalknext(v, x, y)) {
    if (canseeunit(p, v, x, y)) seen = true;
    if (!isimmortal(v)) allimmortal = false;
    if (iscomunit(v) && ncoms < MAXCOMS) coms[ncoms++] = unitcom(v);
  }
  if (!seen) return 0;
  std::sort(coms, coms + ncoms);
  for (int32_t k = 0; k < ncoms; k++) {
    const unit &e = unittab[comtab[coms[k]].unr];
    if (e.hp <= 0 || e.fol != FOL_NONE || iss(comtab[coms[k]].unr) || disguisedsq(p, x, y) >= 1) continue;
    const int32_t d = wayto(c, x, y, comstr);
    if (d < 1) continue;
    if (d > apleft) return 0;
    const int32_t bonus = killer ? KILLERBONUS : allimmortal ? KILLIMMORTALBONUS : KILLBONUS;
    logdebug2("ailog_move:     killer move to %s, score %d\n", sqname(x, y), bonus);
    return bonus;
  }
  return 0;
}

int32_t conquestscore(int32_t c, int32_t best, int32_t &tx, int32_t &ty) {
  tx = ty = -1;
  const unit &cu = unittab[comtab[c].unr];
  const int32_t p = cu.owner;
  const int32_t comstr = comarmystrength(c);
  const bool killer = rnd(100) < 50;
  const int32_t apleft = gaplwu(c);
  const int32_t keys[2] = {CLASSFX_MINEPERCENT, CLASSFX_FLATPERSQUARE}, sums[2] = {1, 1};
  int32_t mining[2];
  gpfxeach(p, 2, keys, sums, mining);
  const int32_t m216 = mining[0], m217 = mining[1];
  const uint64_t mt = armymovetype(c) & 0xff;
  logdebug2("ailog_move:   maybe conquer (killer %d)\n", killer ? 1 : 0);
  markcomunits();
  takeaims(c, aims);
  startliveindex();
  payanswer pay;
  int32_t found = NOCONQUEST, fx = -1, fy = -1;
  // The squares p knows outside its team, picked in one pass down the
  // columns: nothing the scan does changes what p knows or who owns what.
  static rowscan foreign;
  rowscanpick(foreign, scanwidth, worldh, [p](int32_t x, int32_t y) {
    const square &sq = squares[x][y];
    return sq.known[p] >= 1 && !sameteam(p, sq.owner);
  });
  for (int32_t row = 0; row < worldh; row++) {
    aiframe();
    visitrow(foreign, row, [&](int32_t x, int32_t y) {
      const square &sq = squares[x][y];
      if (x == cu.x && y == cu.y) return;
      if (sq.trueseen[p] == 0 && disguisedsq(p, x, y) >= 1) return;

      // Armies too strong for the threshold of their kind of owner.
      const int32_t arms = aiseenstrength(p, x, y);
      const int32_t t = threshold(sq.owner);
      const int64_t limit = t == 0 ? -15 : static_cast<int64_t>(comstr) * 100 / t - 15;
      if (arms >= 1 && arms > limit) return;

      fatalif(sq.terrain < 0, "aipc: t");
      if (((terraintab[sq.terrain].spec & TSPEC_WATER) || (sq.spec & SQ_FLOODED)) && !(mt & (MV_WATER | MV_FLOAT))) {
        logdebug2("ailog_move:     maybe conquer %s aborted due to sea\n", sqname(x, y));
        return;
      }

      int32_t v = conquestvalue(c, x, y, m216, m217, pay);
      v += killerbonus(c, x, y, killer, apleft, comstr);
      int32_t score = v - AIAIMPENALTY * countaiming(aims, x, y, 1) - arms;
      if (score < 1) return;
      if (score < AICONQUESTSAFE && aithreatened(p, x, y, AIFRIENDLYTHREAT * comstr)) {
        logdebug2("ailog_move:     maybe conquer %s aborted due to threat\n", sqname(x, y));
        return;
      }
      const int32_t dist = aidistance(x, y, cu.x, cu.y);
      score -= 10 * dist;
      logdebug3("ailog_move:     maybe conquer %s at dist %d, arms %d (score %d)\n", sqname(x, y), dist, arms, score);
      if (score < 1 || score <= found + 3) return;
      const int32_t d = wayto(c, x, y, comstr);
      score -= 2 * d;
      if (d >= AILONGWAY) score = score * 10 / d;
      if (d < 0 || score < 1 || score <= found) return;
      found = score;
      fx = x;
      fy = y;
      logdebug2("ailog_move:   conquer %s at dist %d, arms %d (score %d)(loc %d,%d)\n", sqterrname(x, y), d, arms,
                score, x, y);
    });
  }
  stopliveindex();
  logdebug2("ailog_move:   maybe conquer finished %d,%d  score %d\n", fx, fy, found);
  if (found <= best) return best;
  tx = fx;
  ty = fy;
  return found;
}
