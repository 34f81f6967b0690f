#include "movement/aiplayer.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "classes/citadels.h"
#include "classes/classfx.h"
#include "classes/players.h"
#include "classes/resourceusers.h"
#include "classes/shoplist.h"
#include "magic/enchant.h"
#include "mapview/shownunit.h"
#include "movement/aicommanders.h"
#include "movement/aiguards.h"
#include "movement/aiscan.h"
#include "movement/aitargets.h"
#include "movement/aiturn.h"
#include "movement/pathfind.h"
#include "movement/stepsafety.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/checker.h"
#include "units/combat.h"
#include "units/finders.h"
#include "units/items.h"
#include "units/followers.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/squarequeries.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/prefetch.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/treq.h"

// Class parameters of the reserves and the trade.
static constexpr int32_t PARAM_IRONRESERVE = 205;
static constexpr int32_t PARAM_GOLDRESERVE = 206;
static constexpr int32_t PARAM_IRONTRADE = 207;   // iron below this is bought
static constexpr int32_t PARAM_FUNGUSSELL = 208;  // fungus above this is sold
static constexpr int32_t PARAM_HERBSSELL = 209;   // herbs above this are sold
static constexpr int32_t PARAM_LATEGOLDRESERVE = 219;
static constexpr int32_t PARAM_LATEIRONRESERVE = 220;
static constexpr int32_t LATERESERVESFROM = 50;   // the month from which the late reserves count
static constexpr int32_t GOLDRESERVEMONTHS = 10;  // months of gold income kept, up to the cap
static constexpr int32_t GOLDRESERVECAP = 250;

// Spawn boosting: the abilities in their order of preference and the groves.
static constexpr int32_t FX_MINOSPAWN = fxid("minospawn");
static constexpr int32_t FX_CENTSPAWN = fxid("centspawn");
static constexpr int32_t FX_SATYRSPAWN = fxid("satyrspawn");
static constexpr int32_t FX_AIMAXSHOP = fxid("aimaxshop");
static constexpr int32_t TREQ_GROVES = -65;
static constexpr int16_t PLANNED_SPAWNBOOSTER = -1;

// Fortification bits of the squares worth guarding: the iron and the
// enchanted gate.
static constexpr int32_t GUARDGATES = 0x1800;

// Enchantment types whose squares get a guard.
static constexpr int32_t GUARDEDENCHS[] = {6, 9, 10, 11};

// Trade modes: odd ones buy, even ones sell.
static constexpr int16_t TRADE_NONE = 0;
static constexpr int16_t TRADE_IRON = 1;
static constexpr int16_t TRADE_SACRIFICES = 3;
static constexpr int16_t TRADE_HANDS = 5;
static constexpr int16_t TRADE_SELLHERBS = 8;
static constexpr int16_t TRADE_SELLFUNGUS = 10;
static constexpr int16_t TRADE_WEED = 11;
static constexpr int16_t TRADE_GEMSFIRST = 13;  // 13..16 the four gems
static constexpr int16_t TRADE_GEMSLAST = 19;   // a gem mode kept from last month
static constexpr int16_t TRADE_RELICS = 21;
static constexpr int32_t TRADEINTENSIVEGOLD = 501;

// A one-frame refresh of the screen while the computer thinks.
static void refresh() { aiframe(); }

// The template an entry buys, -1 for an item offer or a bad number.
static int32_t entrytemplate(const player &pl, int32_t e) {
  const int32_t m = pl.shopmnr[e];
  return pl.shopnbr[e] >= 0 && m >= 0 && m < MAXMONSTERS ? m : -1;
}

static const char *entryname(const player &pl, int32_t e) {
  const int32_t m = entrytemplate(pl, e);
  if (m >= 0) return montab[m].name;
  if (pl.shopnbr[e] == -1 && pl.shopmnr[e] >= 0 && pl.shopmnr[e] < MAXITEMS) return itemtab[pl.shopmnr[e]].name;
  return "<no mon>";
}

static bool isshiptemplate(int32_t m) { return m >= 0 && monability(m, FX_TRANSPORT) > 0; }

// A template shoots or casts when it does not stand in the front row and its
// attack list holds a ranged or spell kind.
static bool israngedtemplate(int32_t m) {
  if (m < 0 || m >= MAXMONSTERS || montab[m].rank == 1) return false;
  for (const monattack &a : montab[m].weapons) {
    if (a.kind == 0) break;
    if (israngedkind(a.kind) || isspellkind(a.kind)) return true;
  }
  return false;
}

static int32_t unitvalue(int32_t u, int32_t id) { return unitability(u, id, FXSUM, nullptr, 0, nullptr); }

static bool walled(int32_t x, int32_t y) { return (sqfort(x, y) & WALL_WALLS) != 0; }

int32_t countaicitadels(int32_t p) {
  int32_t n = 0;
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++)
      if (sqowners[x][y] == p && iscitadel(p, x, y)) n++;
  return n;
}

void setaithresholds(int32_t p, int32_t citadels) {
  for (int32_t k = 0; k < 3; k++) aithreshold[k] = AITHRESHOLD_BASE[k];
  // Strength of p's side against that of every other player still playing.
  const int16_t team = playertab[p].team;
  auto ownside = [&](int32_t k) { return k == p || (team > 0 && playertab[k].team == team); };
  auto playing = [](int32_t k) { return controller[k] == CTRL_HUMAN || controller[k] == CTRL_AI; };
  int64_t own = 0, enemy = 0;
  int32_t enemies = 0;
  for (int32_t k = 0; k < MAXHUMANSLOTS; k++)
    if (playing(k) && !ownside(k)) enemies++;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.owner < 0 || s.owner >= MAXHUMANSLOTS || !playing(s.owner)) continue;
    const int32_t v = unitstrength(u, -1, s.hp);
    if (ownside(s.owner)) own += v;
    else enemy += v;
  }
  if (own > 4 * enemy) {
    for (int32_t k = 0; k < 3; k++) aithreshold[k] = AITHRESHOLD_FARAHEAD[k];
  } else if (enemies < 2 || own > 2 * enemy) {
    for (int32_t k = 0; k < 3; k++) aithreshold[k] = AITHRESHOLD_AHEAD[k];
  }
  // A player that held three citadels and keeps fewer than two risks more.
  if (playertab[p].aisites > 2 && citadels < 2) {
    logdebug1("ailog: desperate %d %d\n", playertab[p].aisites, citadels);
    for (int32_t &t : aithreshold) t -= AIDESPERATE_CUT;
  }
  if (rnd(100) < AIATTACKTURN_CHANCE) {
    logdebug1("ailog: attack turn\n");
    for (int32_t &t : aithreshold) t -= AIATTACKTURN_CUT;
  }
}

// The commander whose own unit each unit is, -1 none: the lowest commander
// number naming it, as the commander lookup answers.
static int32_t unitowner[MAXUNITS];

static void markowncoms() {
  for (int32_t u = 0; u <= unitlast; u++) unitowner[u] = -1;
  for (int32_t c = comlast; c >= 0; c--) {
    const int32_t u = comtab[c].unr;
    if (u >= 0 && u <= unitlast) unitowner[u] = c;
  }
}

aicensus takeaicensus(int32_t p) {
  markowncoms();
  aicensus n = {0, 0, 0};
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.owner != p || (s.flags & (UST_AIGUARD | UST_SHIPCREW))) continue;
    const int32_t c = unitowner[u];
    // A spawn booster stays on its grove: neither a leader nor a fighter.
    if (c >= 0 && comtab[c].plannedrit == PLANNED_SPAWNBOOSTER) continue;
    if (c >= 0) n.coms++;
    if (hasrangeatleast(u, RANGEDREACH, 1)) n.ranged++;
    else n.melee++;
  }
  return n;
}

namespace {

// What one turn's purchases share.
struct shopping {
  int32_t p;
  int32_t ironreserve, goldreserve;
  bool shipswanted;
  aicensus census;
  int32_t firstmonthentry;
  int32_t ncitadels;
  int16_t citx[AIMAXCITADELS], city[AIMAXCITADELS];
  bool shortofgold() const { return playertab[p].res[RES_GOLD] < goldreserve; }
};

}  // namespace

static void setreserves(shopping &s) {
  const int32_t p = s.p;
  const int32_t keys[4] = {PARAM_IRONRESERVE, PARAM_GOLDRESERVE, PARAM_LATEIRONRESERVE, PARAM_LATEGOLDRESERVE};
  const int32_t best[4] = {0, 0, 0, 0};
  int32_t v[4];
  gpfxeach(p, gameturn >= LATERESERVESFROM ? 4 : 2, keys, best, v);
  s.ironreserve = v[0];
  s.goldreserve = v[1];
  if (gameturn >= LATERESERVESFROM) {
    s.ironreserve = std::max(s.ironreserve, v[2]);
    s.goldreserve = std::max(s.goldreserve, v[3]);
  }
  s.goldreserve = std::max(s.goldreserve, std::min(GOLDRESERVEMONTHS * goldincome(p, nullptr, 0), GOLDRESERVECAP));
}

bool aiwantships(int32_t p) {
  if (gameturn < AISHIPSFROM) return false;
  startliveindex();
  int32_t capacity = 0, ships = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      // A port where a battle is pending (count -1) holds its ships too.
      if (sqowners[x][y] != p || squnits[x][y] == 0) continue;
      if (!terrainhas(sqterrain(x, y), TSPEC_CITADEL | TSPEC_PORT)) continue;
      int32_t room = 0;
      for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
        if (unittab[u].owner != p) continue;
        const int32_t t = unitvalue(u, FX_TRANSPORT);
        if (t > 0) {
          room += t;
          ships++;
        } else if (unittab[u].flags & UST_SHIPCREW) {
          room--;
        }
      }
      capacity += std::max(room, 0);
    }
  stopliveindex();
  return capacity <= 9 && ships <= 5;
}

bool aicommanderallows(const aicensus &n, int32_t gold, bool commander, bool marked) {
  if (!commander) return n.coms > 1 || n.melee + n.ranged < 11 || gold > 174;
  if (n.coms < 2) return true;
  if (n.coms >= 8 && gold < 200 && !marked) return false;
  return 20 * n.coms + 20 <= n.melee + n.ranged || marked || gold > 299;
}

// Whether a drawn citadel takes the purchase of entry e (template m, its
// three leader needs in req).
static bool squaretakes(const shopping &s, int32_t e, int32_t m, const int32_t req[3], int32_t x, int32_t y) {
  const int32_t p = s.p;
  const player &pl = playertab[p];
  const int32_t flags = pl.shopflags[e];
  const bool marked = flags & SHOPFLAG_MARKED;
  if (!onmap(x, y) || sqterrain(x, y) < 0) return false;
  const int32_t can = canbuyshopentry(p, e, x, y);
  if (!(can == BUY_OK || (can == BUY_FEWERTOCONVERT && marked))) return false;
  if ((flags & SHOPFLAG_AINEVER) && !marked) return false;
  if ((squares[x][y].spec & SQ_PURCHASE) && !(flags & SHOPFLAG_KEEPSRECRUITING)) return false;
  logdebug3("ailog:   maybe buy %s, apc1 %d, apc2 %d, apc3 %d\n", entryname(pl, e), req[0], req[1], req[2]);
  for (int32_t k = 0; k < 3; k++)
    if (req[k] > 0 && aisquarebest(p, x, y, req[k]) <= k) return false;
  const bool important = req[0] + req[1] + req[2] > 0;
  if (s.shortofgold() && !marked && !important) return false;
  const int32_t most = m >= 0 ? monability(m, FX_AIMAXSHOP) : 0;
  if (most == -1) return false;
  if (most > 0 && countmonunits(x, y, m, p) >= most) return false;
  if (isshiptemplate(m) && searegionsize(x, y, 50) < 50) return false;
  return true;
}

// The walls and the leaderless troops a purchase needs on its square.
static bool squarefits(const shopping &s, int32_t e, int32_t m, int32_t x, int32_t y) {
  const player &pl = playertab[s.p];
  const bool holdswalls = m >= 0 && monability(m, FX_AIHOLD) == 1;
  if (pl.shopname[e][0] == 0 || s.census.coms < 2) return !holdswalls || walled(x, y);
  // A new commander is bought where troops wait for a leader.
  const int32_t str = aiunledstrength(x, y);
  if (str < 80 || unledcount < 2) return false;
  return !holdswalls || walled(x, y);
}

// One purchase try; the citadel list is not empty.
static void shoptry(shopping &s, int32_t t) {
  const int32_t p = s.p;
  player &pl = playertab[p];
  int32_t e = 0;
  if (gameturn <= 1 && s.firstmonthentry >= 0) e = s.firstmonthentry;
  else e = rnd(std::min<int32_t>(pl.nshop, SHOPLASTENTRY) + 1);
  const bool marked = pl.shopflags[e] & SHOPFLAG_MARKED;
  logdebug3("ailog:  trying %s (%d) onlyimp %d\n", entryname(pl, e), pl.shopcost[e][RES_GOLD],
            s.shortofgold() ? 1 : 0);
  if (canbuyshopentry(p, e, -1, -1) < 1) return;
  if (pl.shoptext[e][0] && countmonstersat(p, -1, -1, pl.shoptext[e]) < pl.shopnbr[e]) return;
  if (!marked && t < 10) return;
  if (pl.shopcost[e][RES_IRON] > 0 && pl.res[RES_IRON] < s.ironreserve) return;
  if (pl.shopnbr[e] == 0) return;
  const int32_t m = entrytemplate(pl, e);
  int32_t req[3] = {0, 0, 0};
  const bool fewshooters = s.census.ranged < s.census.melee && !marked && t < 15;
  if (m >= 0) {
    if (isshiptemplate(m) && !s.shipswanted) return;
    req[0] = monability(m, FX_AIREQ1);
    req[1] = monability(m, FX_AIREQ2);
    req[2] = monability(m, FX_AIREQ3);
    const bool important = req[0] + req[1] + req[2] > 0;
    if (fewshooters && !israngedtemplate(m) && !important) return;
  } else if (fewshooters) {
    return;
  }
  if (!aicommanderallows(s.census, pl.res[RES_GOLD], pl.shopname[e][0] != 0, marked)) return;
  logdebug3("ailog:  still trying %s \n", entryname(pl, e));
  int32_t x = -1, y = -1;
  bool found = false;
  // Without a citadel no pick finds a square, and none draws.
  for (int32_t pick = 0; pick < AISQUAREPICKS && !found && s.ncitadels > 0; pick++) {
    const int32_t i = rnd(s.ncitadels);
    x = s.citx[i];
    y = s.city[i];
    found = squaretakes(s, e, m, req, x, y);
  }
  if (!found) return;
  if (isshiptemplate(m)) logdebug2("aiship: p%d buying ship at %s\n", p, sqname(x, y));
  if (!squarefits(s, e, m, x, y)) return;
  logdebug1("ailog:  __buying %s (%d)\n", entryname(pl, e), pl.shopcost[e][RES_GOLD]);
  aibuyentry(p, e, x, y);
  s.census = takeaicensus(p);
}

void airecruit(int32_t p) {
  bc("airec", debuglevel);
  player &pl = playertab[p];
  shopping s = {};
  s.p = p;
  setreserves(s);
  s.shipswanted = aiwantships(p);
  if (pl.nshop >= 0) {
    s.census = takeaicensus(p);
    logdebug1("ailog: Buy troops, gold %d (save %d) coms %d, melee %d, ranged %d, onlyimp %d\n", pl.res[RES_GOLD],
              s.goldreserve, s.census.coms, s.census.melee, s.census.ranged, s.shortofgold() ? 1 : 0);
    s.firstmonthentry = -1;
    for (int32_t e = 0; e <= pl.nshop && e < MAXSHOPENTRIES; e++)
      if (pl.shopflags[e] & SHOPFLAG_AIFIRSTMONTH) {
        s.firstmonthentry = e;
        break;
      }
    for (int32_t y = 0; y < worldh && s.ncitadels < AIMAXCITADELS; y++)
      for (int32_t x = 0; x < scanwidth && s.ncitadels < AIMAXCITADELS; x++)
        if (sqowners[x][y] == p && iscitadel(p, x, y)) {
          s.citx[s.ncitadels] = static_cast<int16_t>(x);
          s.city[s.ncitadels] = static_cast<int16_t>(y);
          s.ncitadels++;
        }
    refresh();
    // Every try draws its entry, even when no citadel is left to buy at.
    for (int32_t t = 0; t < AISHOPTRIES; t++) shoptry(s, t);
  }
  bc("exit airec", debuglevel);
}

int32_t aiguardlevel(int32_t p, int32_t x, int32_t y) {
  int32_t g = 0;
  if (x == homex[p] && y == homey[p]) {
    g = walled(x, y) ? 2 : 1;
  } else {
    const int32_t t = sqterrain(x, y);
    const int32_t gold = t >= 0 ? terraintab[t].gold : 0, trade = t >= 0 ? terraintab[t].trade : 0;
    if (gold >= 4 && trade >= 1 && walled(x, y)) g = 1;
    else if (gold > 1 && walled(x, y) && (sqfort(x, y) & GUARDGATES)) g = 1;
  }
  if (immortalhomeat(p, x, y)) g++;
  return g;
}

// Whether the i-th of n new troops stays as a guard at guard level g.
static bool staysasguard(int32_t i, int32_t n, int32_t g) {
  if (i == 0 && n >= 3 && g >= 2) return true;
  if (i == 1 && n >= 5 && g >= 1 && rnd(100) < 50) return true;
  if (i == 2 && n >= 5 && g >= 3) return true;
  if (n >= 10 && (i == 2 || i == 3) && g >= 2) return true;
  return n >= 15 && (i == 4 || i == 5) && g >= 2;
}

// The template changes and the damage taken stays, leaving at least 1.
static void changetemplate(int32_t u, int32_t m) {
  const int32_t damage = getmaxhp(u) - unittab[u].hp;
  setunitmnr(u, m);
  unittab[u].hp = static_cast<int16_t>(std::max(1, getmaxhp(u) - damage));
}

static void payentry(int32_t p, int32_t e) {
  player &pl = playertab[p];
  for (int32_t k = 0; k < STOCKKINDS; k++) pl.res[k] = std::max(0, pl.res[k] - pl.shopcost[e][k]);
}

// The units of a troop purchase; the number made or changed.
static int32_t buytroops(int32_t p, int32_t e, int32_t x, int32_t y) {
  const player &pl = playertab[p];
  const int32_t n = pl.shopnbr[e], m = entrytemplate(pl, e);
  if (m < 0) return 0;
  const int32_t g = aiguardlevel(p, x, y);
  int32_t room = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    if (unittab[u].owner != p) continue;
    const int32_t t = unitvalue(u, FX_TRANSPORT);
    if (t > 0) room += t;
    else if (unittab[u].flags & UST_SHIPCREW) room--;
  }
  int32_t made = 0;
  for (int32_t i = 0; i < n; i++) {
    int32_t u = pl.shoptext[e][0] ? findunitbyname(p, x, y, pl.shoptext[e]) : -1;
    if (u >= 0) {
      changetemplate(u, m);
      leavearmy(u);
    } else {
      u = newunit(x, y, p, FOL_NONE, m);
      if (u < 0) {
        logdebug1("ailog: no room for more units, buying %s stops after %d\n", entryname(pl, e), made);
        break;
      }
    }
    made++;
    unit &s = unittab[u];
    if (isshiptemplate(m)) {
      s.flags |= UST_SHIPCREW;
      room += unitvalue(u, FX_TRANSPORT);
    } else if (unitsquares(u) == 1 && room > 2) {
      s.flags |= UST_SHIPCREW;
      room--;
    } else if (isguardunit(u) && staysasguard(i, n, g)) {
      s.flags |= UST_AIGUARD;
    }
  }
  return made;
}

// A commander's unit with the spawning ability it raises, or none.
static int32_t spawnability(int32_t w) {
  for (const int32_t id : {FX_MINOSPAWN, FX_CENTSPAWN, FX_SATYRSPAWN})
    if (unitvalue(w, id) > 0) return id;
  return 0;
}

static bool isspawnbooster(int32_t u) {
  const int32_t c = unitcom(u);
  return c >= 0 && comtab[c].plannedrit == PLANNED_SPAWNBOOSTER;
}

// A new commander with a spawning ability may stay on its grove to raise the
// spawning there, unless a better booster holds the grove already.
static void maybespawnbooster(int32_t c) {
  const int32_t w = comtab[c].unr;
  const int32_t id = spawnability(w);
  if (id == 0) return;
  if (!(unittab[w].flags2 & BONUS_SIMULACRUM) && unitfirstpath(w) > 0 && rnd(100) < 50) return;
  if (iru(w) && rnd(100) < 50) return;
  const int32_t x = unittab[w].x, y = unittab[w].y, owner = unittab[w].owner;
  if (!checktreq(TREQ_GROVES, x, y)) return;
  int32_t best = -1, bestvalue = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    if (unittab[u].owner != owner) continue;
    const bool stays = isst(u);
    const int32_t v = unitvalue(u, id);
    if (v <= 0 || !(stays || isspawnbooster(u))) continue;
    if (v > bestvalue) {
      best = u;
      bestvalue = v;
    }
  }
  if (best >= 0 && best != w && bestvalue >= unitvalue(w, id)) return;
  char name[2 * COMNAME_SIZE + 8];
  snprintf(name, sizeof name, "%s the %s", comtab[c].name, unitname(w));
  logdebug1("ailog: turn %s into spawnbooster at %d,%d\n", name, x, y);
  int32_t removed = 0;
  for (int32_t k = 0; k <= comlast; k++) {
    const int32_t v = comtab[k].unr;
    if (v < 0 || v > unitlast || comtab[k].plannedrit != PLANNED_SPAWNBOOSTER) continue;
    const unit &s = unittab[v];
    if (s.hp <= 0 || s.owner != owner || s.x != x || s.y != y || unitvalue(v, id) < 1) continue;
    comtab[k].plannedrit = 0;
    removed++;
  }
  logdebug1("ailog: removed %d old spawnboosters at %d,%d\n", removed, x, y);
  comtab[c].plannedrit = PLANNED_SPAWNBOOSTER;
}

// A commander purchase; the number of units made or changed (0 or 1). The
// commander made or promoted goes to c, -1 when none.
static int32_t buycommander(int32_t p, int32_t e, int32_t x, int32_t y, int32_t &c) {
  const player &pl = playertab[p];
  const int32_t m = entrytemplate(pl, e);
  c = -1;
  if (m < 0) return 0;
  int32_t u = -1;
  if (pl.shoptext[e][0]) {
    u = findunitbyname(p, x, y, pl.shoptext[e]);
    logdebug2("upgrading from %s (du %d)\n", pl.shoptext[e], u);
    if (u < 0) return 0;
    // A commander is promoted in place.
    if (unitcom(u) >= 0) {
      changetemplate(u, m);
      c = unitcom(u);
      return 1;
    }
  }
  c = newcom(x, y, p, m);
  if (c < 0) {
    logdebug1("ailog: no room for another commander, buying %s stops\n", entryname(pl, e));
    return 0;
  }
  if (comtab[c].unr < 0 || comtab[c].unr > unitlast) fatalexit("cbc, dwf");
  snprintf(comtab[c].name, COMNAME_SIZE, "%s", pl.shopname[e]);
  if (u >= 0) {
    // The unit rises to command in place of the one the commander came with.
    const int32_t fresh = comtab[c].unr;
    setcomunit(c, u);
    changetemplate(u, m);
    leavearmy(u);
    resetunitfollowercount(fresh);
    unit &f = unittab[fresh];
    f.hp = -1;
    f.x = f.y = -1; setunitfol(f, -1);
    sqindexunit(fresh);
  }
  return 1;
}

void aibuyentry(int32_t p, int32_t e, int32_t x, int32_t y) {
  player &pl = playertab[p];
  int32_t c = -1;
  const int32_t made = pl.shopname[e][0] ? buycommander(p, e, x, y, c) : buytroops(p, e, x, y);
  // A purchase that made nothing costs nothing.
  if (made > 0) {
    payentry(p, e);
    updatesqarmy(x, y);
  }
  if (c >= 0) maybespawnbooster(c);
  if (!(pl.shopflags[e] & SHOPFLAG_KEEPSRECRUITING)) squares[x][y].spec |= SQ_PURCHASE;
  if (pl.shopflags[e] & SHOPFLAG_ONEOFF) pl.shopnbr[e] = 0;
}

void aimakedefenders(int32_t p) {
  logdebug1("ailog: makedefenders\n");
  // Guards only change their marks and leave their armies: the square index
  // stays true.
  startliveindex();
  // The enchanted squares p knows and may guard, picked in one pass down the
  // columns, the unit counts first: marking guards changes none of that.
  static rowscan enchanted;
  rowscanpick(enchanted, scanwidth, worldh, [p](int32_t x, int32_t y) {
    if (squnits[x][y] <= 0) return false;
    const square &q = squares[x][y];
    return (q.spec & SQ_ENCHANTED) && q.known[p] >= 1 && (q.defender == -1 || q.defender == p);
  });
  for (int32_t row = 0; row < worldh; row++) {
    refresh();
    visitrow(enchanted, row, [p](int32_t x, int32_t y) {
      bool guarded = false;
      for (int32_t u = sqwalkfirst(x, y); u >= 0 && !guarded; u = sqwalknext(u, x, y))
        guarded = unittab[u].owner == p && (unittab[u].flags & UST_AIGUARD);
      if (guarded) return;
      int32_t enchs = 0;
      for (const int32_t t : GUARDEDENCHS) enchs += countench(p, t, x, y);
      if (enchs < 1) return;
      logdebug1("ailog:   creating aiguard at %s\n", sqname(x, y));
      createaiguard(p, x, y, 1);
    });
  }
  stopliveindex();
}

void updatelaststr(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS) return;
  // No unit moves meanwhile: the square index finds each square's units.
  startliveindex();
  // One byte is read of each large record: the next column is asked for
  // while this one is worked on.
  const size_t known = offsetof(square, known) + static_cast<size_t>(p);
  for (int32_t x = 0; x < scanwidth; x++) {
    if (x + 1 < scanwidth) prefetchcolumn(x + 1, worldh, known);
    for (int32_t y = 0; y < worldh; y++) {
      square &q = squares[x][y];
      if (q.known[p] < 1) continue;
      if (q.known[p] == 1) {
        if (rnd(100) < 5) q.laststr[p] = -1;
      } else {
        q.laststr[p] = seenarmystrength(-1, x, y);
      }
      refresh();
    }
  }
  stopliveindex();
}

// Whether one of p's commanders has the use.
template <class F>
static bool anycommander(int32_t p, F uses) {
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u > unitlast || unittab[u].owner != p) continue;
    if (uses(c)) return true;
  }
  return false;
}

void aichoosetrade(int32_t p) {
  player &pl = playertab[p];
  const int16_t before = pl.trademode;
  const int32_t iron = pl.res[RES_IRON], gold = pl.res[RES_GOLD];
  int16_t mode = TRADE_NONE;
  pl.tradelevel = 1;
  if (iron <= 49) mode = TRADE_IRON;
  if (usesweed(p)) mode = TRADE_WEED;
  if (iron <= 24) mode = TRADE_IRON;
  if (anycommander(p, comusessacrifices)) mode = TRADE_SACRIFICES;
  if (usesrelics(p)) mode = TRADE_RELICS;
  if (useshands(p)) mode = TRADE_HANDS;
  if (anycommander(p, comusesgems))
    mode = before >= TRADE_GEMSFIRST && before <= TRADE_GEMSLAST ? before
                                                                 : static_cast<int16_t>(TRADE_GEMSFIRST + rnd(4));
  if (iron <= 9 && rnd(100) < 20) mode = TRADE_IRON;
  const int32_t keys[3] = {PARAM_FUNGUSSELL, PARAM_HERBSSELL, PARAM_IRONTRADE};
  const int32_t best[3] = {0, 0, 0};
  int32_t v[3];
  gpfxeach(p, 3, keys, best, v);
  const int32_t fungus = v[0];
  if (fungus > 0 && pl.res[RES_FUNGUS] > fungus) mode = TRADE_SELLFUNGUS;
  const int32_t herbs = v[1];
  if (herbs > 0 && pl.res[RES_HERBS] > herbs) mode = TRADE_SELLHERBS;
  if (iron < v[2]) mode = TRADE_IRON;
  pl.trademode = mode;
  if ((mode & 1) && gold >= TRADEINTENSIVEGOLD) pl.tradelevel = 2;
}

void aiplayerturn(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS) fatalexit("air: bad p");
  starttimer();
  bc("rap", debuglevel);
  wayavoidclass = 0;
  maxseas = maxskys = 3;
  // How many citadels the player holds now and at best.
  const int32_t citadels = countaicitadels(p);
  aicitadels = citadels;
  // Every step of the turn resets the map view's answers; tracked, a reset
  // touches only the few squares asked about since the last one.
  trackdrawcache();
  resetincomecache();
  playertab[p].aisites = static_cast<int16_t>(std::max<int32_t>(playertab[p].aisites, citadels));
  setaithresholds(p, citadels);
  // The square unit index runs through the whole turn: its priced squares,
  // scored targets and remembered strengths read one square's units each.
  startliveindex();
  airecruit(p);
  updatelaststr(p);
  moveallcomputercommanders(p);
  aimakedefenders(p);
  updatelaststr(p);
  aichoosetrade(p);
  stopliveindex();
  untrackdrawcache();
  // Few squares flash: reading the others costs less than writing them, and
  // the next column is asked for while this one is read.
  for (int32_t x = 0; x < worldw; x++) {
    if (x + 1 < worldw) prefetchcolumn(x + 1, worldh, offsetof(square, flash));
    for (int32_t y = 0; y < worldh; y++)
      if (std::bit_cast<uint32_t>(squares[x][y].flash) != 0) squares[x][y].flash = 0;
  }
  maxseas = maxskys = 0;
  bc("exit rap", debuglevel);
  stoptimer("runaiplayer");
}
