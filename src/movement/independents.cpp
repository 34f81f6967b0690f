#include "movement/independents.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "classes/players.h"
#include "classes/teams.h"
#include "mapview/shownunit.h"
#include "movement/entersquare.h"
#include "movement/movecheck.h"
#include "movement/viewmove.h"
#include "movement/wanderers.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/checker.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/squarequeries.h"
#include "units/strength.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/conquest.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/setterrain.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

int16_t indepmoved[MAPW][MAPH];

// Terrains the tastes name by number.
static constexpr int16_t TERR_FARM = 5;
static constexpr int16_t TERR_FARM2 = 6;
static constexpr int16_t TERR_DEADFOREST = 36;
static constexpr int16_t TERR_SHADOWWOOD = 37;
static constexpr int16_t TERR_DESTROYEDJUNGLE = 116;
static constexpr int16_t TERR_DESTROYEDGATEWAY = 200;
static constexpr int16_t TERR_LASTGATEWAY = 204;  // 200..204: the gateways, whole or destroyed
static constexpr int16_t TERR_EERIEFARM = 315;

static constexpr int32_t TREQ_FORESTLIKE = -99;
static constexpr int32_t TREQ_MOUNTAINS = -5;
static constexpr int32_t TREQ_GREATERMINES = -12;
static constexpr int16_t TEMP_SOUTH = 49;  // square.temp above it is southern
static constexpr int16_t TEMP_NORTH = 1;   // below it northern
static constexpr int32_t STRENGTHCAP = 3;  // never into armies more than this many times as strong
static constexpr int32_t LONERPASSES = 4;
static constexpr int32_t LONERTRIES = 6;
static constexpr int32_t EMPIREODDS = 75;  // rnd (100) at least this lets slot 24 step onto the Empire
static constexpr int32_t TUNNELODDS = 75;
static constexpr int32_t MELTODDS = 80;

void clearindepmoved() { memset(indepmoved, 0, sizeof indepmoved); }

// What the pass of moveallindependents asks again and again of squares that
// do not change under it: the army strength of a square, the tastes of a
// template for a square, the squares of each portal number and the sites
// that warm or chill the squares around them. Each answer
// is kept from its first asking until a move touches the square (its
// neighbours too, for the tastes), and all of them when a move changes a
// square's terrain, owner or portal. Outside the pass nothing is kept.
static constexpr int32_t TASTESLOTS = 8;  // templates whose tastes are kept at once
static constexpr uint8_t TASTE_LOVESKNOWN = 1, TASTE_LOVES = 2, TASTE_LIKESKNOWN = 4, TASTE_LIKES = 8,
                         TASTE_HATESKNOWN = 16, TASTE_HATES = 32;
static bool keeping;
static uint32_t keepstamp;  // the current keeping; an answer stamped otherwise is not known
static uint32_t strengthstamp[MAPW][MAPH];
static int32_t strengthkept[MAPW][MAPH];
static int32_t tastemnr[TASTESLOTS];
static int32_t tasteslotsused;
static uint32_t tastestamp[TASTESLOTS][MAPW][MAPH];
static uint8_t tastekept[TASTESLOTS][MAPW][MAPH];
static bool portalsknown;
static std::vector<std::pair<int32_t, int32_t>> portalsquares;  // (number, x * MAPH + y) in scan order

static void newkeeping() {
  if (++keepstamp == 0) {
    memset(strengthstamp, 0, sizeof strengthstamp);
    memset(tastestamp, 0, sizeof tastestamp);
    keepstamp = 1;
  }
  tasteslotsused = 0;
  portalsknown = false;
}

// The sites around squares that their temperature depends on are read once
// too, and anew after a change of terrain.
static void startkeeping() {
  keeping = true;
  newkeeping();
  holdtempsites();
}

static void stopkeeping() {
  keeping = false;
  portalsquares.clear();
  releasetempsites();
}

// armystrength of all the square's units, fortified.
static int32_t squarestrength(int32_t x, int32_t y) {
  if (!keeping || !onmap(x, y)) return armystrength(-1, x, y, 1);
  if (strengthstamp[x][y] != keepstamp) {
    strengthkept[x][y] = armystrength(-1, x, y, 1);
    strengthstamp[x][y] = keepstamp;
  }
  return strengthkept[x][y];
}

// The slot that keeps the tastes of template m, -1 when none is free.
static int32_t tasteslot(int32_t m) {
  for (int32_t i = 0; i < tasteslotsused; i++)
    if (tastemnr[i] == m) return i;
  if (tasteslotsused == TASTESLOTS) return -1;
  tastemnr[tasteslotsused] = m;
  return tasteslotsused++;
}

// The kept tastes (TASTE_* bits) of the unit's template for (x, y), null
// while nothing is kept for it.
static uint8_t *tasteat(int32_t unr, int32_t x, int32_t y) {
  if (!keeping || !onmap(x, y)) return nullptr;
  const int32_t slot = tasteslot(unittab[unr].mnr);
  if (slot < 0) return nullptr;
  if (tastestamp[slot][x][y] != keepstamp) {
    tastestamp[slot][x][y] = keepstamp;
    tastekept[slot][x][y] = 0;
  }
  return &tastekept[slot][x][y];
}

// A move touched (x, y).
static void forgetsquare(int32_t x, int32_t y) {
  if (!keeping) return;
  if (onmap(x, y)) strengthstamp[x][y] = 0;
  for (int32_t i = x - 1; i <= x + 1; i++)
    for (int32_t j = y - 1; j <= y + 1; j++)
      if (onmap(i, j))
        for (int32_t k = 0; k < tasteslotsused; k++) tastestamp[k][i][j] = 0;
}

// What a move may change of a square besides its units.
struct squarelook {
  int16_t terrain, portal;
  int8_t owner;
};
static squarelook lookat(int32_t x, int32_t y) {
  return {squares[x][y].terrain, squares[x][y].portal, squares[x][y].owner};
}

// After a move from (x, y) to (tx, ty), which looked as from and to before it.
static void forgetmove(int32_t x, int32_t y, const squarelook &from, int32_t tx, int32_t ty, const squarelook &to) {
  if (!keeping) return;
  const squarelook a = lookat(x, y), b = lookat(tx, ty);
  const bool same = a.terrain == from.terrain && a.portal == from.portal && a.owner == from.owner &&
                    b.terrain == to.terrain && b.portal == to.portal && b.owner == to.owner;
  if (!same) {
    newkeeping();
    releasetempsites();
    holdtempsites();
    return;
  }
  forgetsquare(x, y);
  forgetsquare(tx, ty);
}

// randportalexit from the squares of each portal number, read once.
static int32_t portalexit(int32_t n, int32_t *x, int32_t *y, int32_t ex, int32_t ey) {
  if (!keeping) return randportalexit(n, x, y, ex, ey);
  if (!portalsknown) {
    portalsquares.clear();
    for (int32_t cx = 0; cx < scanwidth; cx++)
      for (int32_t cy = 0; cy < worldh; cy++)
        if (squares[cx][cy].portal != 0) portalsquares.emplace_back(std::abs(squares[cx][cy].portal), cx * MAPH + cy);
    std::stable_sort(portalsquares.begin(), portalsquares.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    portalsknown = true;
  }
  *x = *y = -1;
  int32_t keptx[PORTALEXIT_KEEP], kepty[PORTALEXIT_KEEP];
  int32_t count = 0;
  auto e = std::lower_bound(portalsquares.begin(), portalsquares.end(), std::make_pair(n, -1));
  for (; e != portalsquares.end() && e->first == n && count < PORTALEXIT_KEEP; ++e) {
    const int32_t cx = e->second / MAPH, cy = e->second % MAPH;
    if (cx == ex && cy == ey) continue;
    keptx[count] = cx;
    kepty[count] = cy;
    count++;
  }
  if (count == 0) return 0;
  const int32_t pick = count > 1 ? rnd(count) : 0;
  *x = keptx[pick];
  *y = kepty[pick];
  return 1;
}

// The squares of the current pass that hold a wanderer, found once at its
// start: wanderers do not move while independents do, and no army can join
// one, so the answer holds through the pass.
static uint8_t wanderersq[MAPW][MAPH];
static bool wandererscached;

static int32_t haswanderer(int32_t x, int32_t y) {
  if (wandererscached) return onmap(x, y) ? wanderersq[x][y] : 0;
  return wandererat(x, y);
}

static void cachewanderers() {
  memset(wanderersq, 0, sizeof wanderersq);
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u > unitlast) continue;
    const unit &s = unittab[u];
    if (s.hp < 1 || !onmap(s.x, s.y) || wanderersq[s.x][s.y]) continue;
    wanderersq[s.x][s.y] = static_cast<uint8_t>(wandererat(s.x, s.y));
  }
  wandererscached = true;
}

// The template of a unit, or the end of the program with the tag.
static const monster &templateof(int32_t unr, const char *tag) {
  if (unr < 0 || unr >= MAXUNITS) fatalexit(tag);
  const int32_t m = unittab[unr].mnr;
  if (m < 0 || m >= MAXMONSTERS) fatalexit(tag);
  return montab[m];
}

// The square's terrain, or the end of the program with the tag.
static int32_t terrainor(int32_t x, int32_t y, const char *tag) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) fatalexit(tag);
  return t;
}

// The first pair of the ability in the template's list, as a requirement
// the square meets; 0 when the template has none.
static bool treqability(const monster &m, int32_t id, int32_t x, int32_t y) {
  for (const fxpair &p : m.fx) {
    if (p.id == 0) break;
    if (p.id == id) return checktreq(p.value, x, y) != 0;
  }
  return false;
}

static bool isdeadforest(int32_t t) {
  return t == TERR_DEADFOREST || t == TERR_SHADOWWOOD || t == TERR_DESTROYEDJUNGLE;
}

static bool iswaterorflooded(int32_t x, int32_t y) {
  return terrainhas(sqterrain(x, y), TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED);
}

static int32_t lovesnow(const monster &m, int32_t t, int32_t x, int32_t y);

int32_t lovessq(int32_t unr, int32_t x, int32_t y) {
  const monster &m = templateof(unr, "lot: bad m");
  const int32_t t = terrainor(x, y, "lovter");
  uint8_t *kept = tasteat(unr, x, y);
  if (!kept) return lovesnow(m, t, x, y);
  if (!(*kept & TASTE_LOVESKNOWN)) *kept |= TASTE_LOVESKNOWN | (lovesnow(m, t, x, y) ? TASTE_LOVES : 0);
  return (*kept & TASTE_LOVES) ? 1 : 0;
}

// lovessq, asked of the square itself.
static int32_t lovesnow(const monster &m, int32_t t, int32_t x, int32_t y) {
  if (squares[x][y].fire >= FIRE_HATED) return 0;
  const uint64_t mv = m.move;
  if (treqability(m, FX_LOVESTERR, x, y)) return 1;
  if ((mv & MV_FOREST1) && checktreq(TREQ_FORESTLIKE, x, y)) return 1;
  if ((mv & MV_SWAMP1) && terrainhas(t, TSPEC_SWAMP)) return 1;
  if (t == TERR_DESERT && terrainhas(t, TSPEC_DESERT)) return 1;
  if ((mv & MV_MOUNTAIN1) && checktreq(TREQ_MOUNTAINS, x, y)) return 1;
  if ((mv & MV_MINES1) && checktreq(TREQ_GREATERMINES, x, y)) return 1;
  if ((mv & MV_ANCFOREST1) && t == TERR_ANCIENTFOREST) return 1;
  if ((mv & MV_DEADFOREST1) && isdeadforest(t)) return 1;
  if ((mv & MV_JUNGLE1) && t == TERR_JUNGLE) return 1;
  if ((mv & MV_SOUTH1) && squares[x][y].temp > TEMP_SOUTH) return 1;
  if ((mv & MV_NORTH1) && squares[x][y].temp < TEMP_NORTH) return 1;
  if ((mv & MV_GATES1) && t >= TERR_DESTROYEDGATEWAY && t <= TERR_LASTGATEWAY) return 1;
  if ((mv & MV_TEMPLE1) && terrainhas(t, TSPEC_TEMPLE)) return 1;
  if ((mv & MV_MONEY1) && sqincome(-1, x, y, 0) > 0) return 1;
  if ((mv & MV_COASTAL) && waternbors(x, y) >= 1 && landnbors(x, y) > 0) return 1;
  if ((mv & MV_NONRUIN1) && ruinterrain(t) >= 0) return 1;
  return 0;
}

// Does the square hold a living unit with a mind whose owner is not on the
// unit's team.
static bool holdsstranger(int32_t unr, int32_t x, int32_t y) {
  if (squnits[x][y] == 0) return false;
  const int32_t o = unittab[unr].owner;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y))
    if (!isml(u) && !sameteam(unittab[u].owner, o)) return true;
  return false;
}

static int32_t likesnow(int32_t unr, const monster &m, int32_t t, int32_t x, int32_t y);

int32_t likessq(int32_t unr, int32_t x, int32_t y) {
  const monster &m = templateof(unr, "lit: bad m");
  const int32_t t = terrainor(x, y, "likter");
  // A liking for strangers and for a fight depends on the unit's owner and
  // on who stands there; it is never kept.
  uint8_t *kept = (m.move & (MV_HORROR | MV_AGGRESSIVE)) ? nullptr : tasteat(unr, x, y);
  if (!kept) return likesnow(unr, m, t, x, y);
  if (!(*kept & TASTE_LIKESKNOWN)) *kept |= TASTE_LIKESKNOWN | (likesnow(unr, m, t, x, y) ? TASTE_LIKES : 0);
  return (*kept & TASTE_LIKES) ? 1 : 0;
}

// likessq, asked of the square itself.
static int32_t likesnow(int32_t unr, const monster &m, int32_t t, int32_t x, int32_t y) {
  if (squares[x][y].fire >= FIRE_HATED) return 0;
  const uint64_t mv = m.move;
  if (treqability(m, FX_LIKESTERR, x, y)) return 1;
  if ((mv & MV_FOREST2) && checktreq(TREQ_FORESTLIKE, x, y)) return 1;
  if ((mv & MV_SWAMP2) && terrainhas(t, TSPEC_SWAMP)) return 1;
  if ((mv & MV_DESERT2) && terrainhas(t, TSPEC_DESERT)) return 1;
  if ((mv & MV_SAVANNA2) && (t == TERR_FARM || t == TERR_FARM2 || t == TERR_SAVANNA || t == TERR_EERIEFARM))
    return 1;
  if ((mv & MV_MOUNTAIN2) && checktreq(TREQ_MOUNTAINS, x, y)) return 1;
  if ((mv & MV_DEADFOREST2) && isdeadforest(t)) return 1;
  if ((mv & MV_JUNGLE2) && t == TERR_JUNGLE) return 1;
  if ((mv & MV_TEMPLE2) && terrainhas(t, TSPEC_TEMPLE)) return 1;
  if ((mv & MV_SOUTH2) && squares[x][y].temp > TEMP_SOUTH) return 1;
  if ((mv & MV_MONEY2) && sqincome(-1, x, y, 0) > 0) return 1;
  if ((mv & MV_CITADEL2) && terrainhas(t, TSPEC_CITADEL)) return 1;
  if ((mv & MV_VOID2) && t == TERR_VOID) return 1;
  if ((mv & MV_HORROR) && holdsstranger(unr, x, y)) return 1;
  if ((mv & MV_AGGRESSIVE) && squnits[x][y] != 0 && !sameteam(squares[x][y].defender, unittab[unr].owner))
    return 1;
  return 0;
}

static int32_t hatesnow(const monster &m, int32_t t, int32_t x, int32_t y);

int32_t hatessq(int32_t unr, int32_t x, int32_t y) {
  const monster &m = templateof(unr, "hat: bad m");
  if (!onmap(x, y)) return 1;
  const int32_t t = terrainor(x, y, "hateter");
  uint8_t *kept = tasteat(unr, x, y);
  if (!kept) return hatesnow(m, t, x, y);
  if (!(*kept & TASTE_HATESKNOWN)) *kept |= TASTE_HATESKNOWN | (hatesnow(m, t, x, y) ? TASTE_HATES : 0);
  return (*kept & TASTE_HATES) ? 1 : 0;
}

// hatessq, asked of a square on the map.
static int32_t hatesnow(const monster &m, int32_t t, int32_t x, int32_t y) {
  if (squares[x][y].fire >= FIRE_HATED) return 1;
  if (treqability(m, FX_HATESTERR, x, y)) return 1;
  if (t == TERR_VOID && !(m.move & (MV_HORROR | MV_VOID2))) return 1;
  if (t == TERR_DESERT && !(m.move & MV_DESERT3)) return 1;
  return 0;
}

int32_t likesnear(int32_t unr, int32_t x, int32_t y) {
  for (int32_t j = y - 1; j <= y + 1; j++)
    for (int32_t i = x - 1; i <= x + 1; i++) {
      // Squares off the map or on no plane have no tastes to offer.
      if (sqterrain(i, j) < 0) continue;
      if (likessq(unr, i, j) || lovessq(unr, i, j)) return 1;
    }
  return 0;
}

// The army owner of a square with units, -1 without.
static int32_t armyowner(int32_t x, int32_t y) {
  if (!onmap(x, y) || squnits[x][y] == 0) return -1;
  return squares[x][y].defender;
}

// Is the target a step that stays on the plane of the square left: planes
// lie side by side in one grid, and only portals lead across.
static bool sameplane(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  const int32_t p = getplane(tx, ty);
  return p >= 0 && p == getplane(x, y);
}

// Are (x, y) and (tx, ty) the two ends of a portal.
static bool portallinked(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  if (!onmap(x, y) || !onmap(tx, ty)) return false;
  const int32_t n = squares[x][y].portal;
  return n >= 1 && std::abs(squares[tx][ty].portal) == n;
}

// The map caches of a square whose units changed.
static void staleshown(int32_t x, int32_t y) {
  squares[x][y].showunit = squares[x][y].showcom = SHOWSTALE;
  squares[x][y].showmark = SHOWSTALE;
}

// The living units of a square in unit order, taken before any of them moves.
static std::vector<int32_t> unitsof(int32_t x, int32_t y) {
  std::vector<int32_t> v;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) v.push_back(u);
  return v;
}

static void relocate(int32_t unr, int32_t x, int32_t y, int32_t tx, int32_t ty) {
  unittab[unr].x = tx;
  unittab[unr].y = ty;
  liveindexmoved(unr, x, y);
}

// Moves a unit and, when it leads, its living followers from (x, y).
static void stepunit(int32_t unr, int32_t x, int32_t y, int32_t tx, int32_t ty) {
  relocate(unr, x, y, tx, ty);
  const int32_t c = unitcom(unr);
  if (c < 0) return;
  for (const int32_t u : unitsof(x, y))
    if (unittab[u].fol == c) relocate(u, x, y, tx, ty);
}

// After units went from (x, y) to (tx, ty): both squares counted anew.
static void afterstep(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  updatesqarmy(x, y);
  updatesqarmy(tx, ty);
  staleshown(x, y);
  staleshown(tx, ty);
}

// An arrival that starts a battle makes the owner its attacker unless one is known.
static void claimattack(int32_t owner, int32_t tx, int32_t ty) {
  if (squnits[tx][ty] < 0 && squares[tx][ty].attacker < 0 && countsqunits(owner, tx, ty) > 0)
    squares[tx][ty].attacker = static_cast<int16_t>(owner);
}

// Is the move shown to the watching player.
static int32_t moveshown(int32_t owner) {
  return watchplayer >= 0 && aidelay >= 1 && (showindeps || owner < PL_INDEPENDENTS);
}

// Before a step from (x, y) to (tx, ty): the last step's record goes, and
// when the step is to be shown the unit the watching player sees on the
// square is armed to glide there.
static void armstep(bool show, int32_t x, int32_t y, int32_t tx, int32_t ty) {
  disarmviewmove();
  if (!show || watchplayer < 0) return;
  const int32_t shown = getshownunit(watchplayer, x, y, -1, -1);
  if (shown >= 0) startviewmove(shown, tx, ty, aidelay);
}

void lonermove(int32_t unr) {
  if (unr < 0 || unr > unitlast) return;
  const unit &me = unittab[unr];
  if (me.owner < 0 || me.x < 0 || me.y < 0 || me.hp < 1 || !onmap(me.x, me.y) || squnits[me.x][me.y] < 0) return;
  const int32_t x = me.x, y = me.y, owner = me.owner;
  const uint64_t mt = gmt(unr);
  const bool hereisnothated = !hatessq(unr, x, y);
  const int32_t cap = STRENGTHCAP * unitstrength(unr, -1, me.hp);
  int32_t tryno = 0;
  for (int32_t pass = LONERPASSES - 1; pass >= 0; pass--)
    for (int32_t i = 0; i < LONERTRIES; i++, tryno++) {
      const int32_t dx = rnd(3) - 1;
      const int32_t dy = rnd(3) - 1;
      const int32_t tx = x + dx, ty = y + dy;
      logdebug3("  orm: try %d -> %d,%d\n", tryno, tx, ty);
      if ((dx == 0 && dy == 0) || tx < 0 || tx >= scanwidth || ty < 0 || ty >= worldh) continue;
      if (!sameplane(x, y, tx, ty)) continue;
      // The passes ask less of the target each time round.
      if (pass == 3 && !lovessq(unr, tx, ty)) continue;
      if (pass == 2 && !lovessq(unr, tx, ty) && !likessq(unr, tx, ty)) continue;
      if (pass == 1 && !likesnear(unr, tx, ty)) continue;
      if (hereisnothated && hatessq(unr, tx, ty)) continue;
      const int32_t t = sqterrain(tx, ty);
      if (terraintab[t].apcost == APCOST_WALL) continue;
      if (iswaterorflooded(tx, ty)) {
        if (!(mt & MV_WATER)) continue;
      } else if (mt & MV_NOLAND) {
        continue;
      }
      if ((t == TERR_SKY || t == TERR_DISPERSINGCLOUDS) && (mt & (MV_FLYING | MV_FLOAT)) != (MV_FLYING | MV_FLOAT))
        continue;
      const int32_t there = armyowner(tx, ty);
      if (there >= 0 && sameteam(there, owner)) continue;
      if (armystrength(-1, tx, ty, 1) > cap) continue;

      logdebug3("lonermove si %d, vbp %d, view %d\n", showindeps, watchplayer, moveshown(owner));
      armstep(showindeps != 0, x, y, tx, ty);
      const squarelook from = lookat(x, y), to = lookat(tx, ty);
      stepunit(unr, x, y, tx, ty);
      afterstep(x, y, tx, ty);
      checkconqsq(tx, ty);
      claimattack(owner, tx, ty);
      forgetmove(x, y, from, tx, ty, to);
      endviewmove(1, 1);
      return;
    }
}

// What the units of a square that take part in a move can do together.
struct survey {
  int32_t count = 0;
  bool allwater = true;
  bool anynoland = false;
  bool allflyfloat = true;
  uint64_t high = 0;  // the union of move bits 32..63
};

// Does a unit's move word take part in a move restricted to onlymt.
static bool fitsonly(uint64_t mt, uint64_t onlymt) {
  if (onlymt == 0) return true;
  if (onlymt == MV_STUPID) return (mt & (MV_STUPID | MV_SEMISTUPID | MV_FOLLOWSTUPID)) != 0;
  return (mt & onlymt) == onlymt;
}

static survey surveysquare(int32_t x, int32_t y, uint64_t onlymt, bool skipheld) {
  survey s;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &un = unittab[u];
    const uint64_t mt = gmt(u);
    if (isst(u) || (skipheld && (un.flags2 & BONUS_HOLDIT)) || !fitsonly(mt, onlymt)) continue;
    s.count++;
    if (!(mt & MV_WATER)) s.allwater = false;
    if (mt & MV_NOLAND) s.anynoland = true;
    if ((mt & (MV_FLYING | MV_FLOAT)) != (MV_FLYING | MV_FLOAT)) s.allflyfloat = false;
    s.high |= mt & 0xFFFFFFFF00000000ull;
  }
  return s;
}

int32_t indepmove(int32_t owner, int32_t x, int32_t y, int32_t tx, int32_t ty, uint64_t onlymt) {
  if (!onmap(x, y)) return 0;
  if (owner == -1) owner = armyowner(x, y);
  if (owner < 0 || owner >= MAXPLAYERS) return 0;
  // A step leaves the plane only through a portal.
  if (!onmap(tx, ty) || (!sameplane(x, y, tx, ty) && !portallinked(x, y, tx, ty))) return 0;
  const survey s = surveysquare(x, y, onlymt, true);
  if (tx == x && ty == y) return 0;
  const int32_t t = sqterrain(tx, ty);
  const bool wall = terraintab[t].apcost == APCOST_WALL;
  if (wall && !(s.high & MV_TUNNEL)) return 0;
  if (iswaterorflooded(tx, ty)) {
    if (!s.allwater && !(s.high & MV_SHIPMOVE)) return 0;
  } else if (s.anynoland && !((s.high & MV_SHIPMOVE) && terrainhas(t, TSPEC_PORT))) {
    return 0;
  }

  logdebug3("  indepmove si %d, vbp %d, onlymt 0x%x  to %d,%d\n", showindeps, watchplayer,
            static_cast<uint32_t>(onlymt), tx, ty);
  armstep(showindeps && owner >= PL_INDEPENDENTS, x, y, tx, ty);
  const squarelook from = lookat(x, y), to = lookat(tx, ty);
  // Whether the army on the target sees what stands there decides an ambush.
  beforeentersq(owner, tx, ty);
  int32_t moved = 0;
  for (const int32_t u : unitsof(x, y)) {
    const unit &un = unittab[u];
    if (un.hp < 1 || un.x != x || un.y != y || un.owner != owner) continue;
    if (debuglevel >= 3) logdebug3("  moving indep %s to %d,%d\n", unitname(u), tx, ty);
    if (un.fol >= 0) {
      logdebug3("  canceled, following\n");
      continue;
    }
    if (isst(u)) {
      logdebug3("  canceled, stationary\n");
      continue;
    }
    if (un.flags2 & BONUS_HOLDIT) {
      logdebug3("  canceled, holdit\n");
      continue;
    }
    if (!fitsonly(gmt(u), onlymt)) continue;
    stepunit(u, x, y, tx, ty);
    moved++;
  }
  if (moved == 0) {
    disarmviewmove();
    return 1;
  }

  if (wall && (s.high & MV_TUNNEL)) digsquare(owner, tx, ty);
  afterstep(x, y, tx, ty);
  claimattack(owner, tx, ty);
  indepmoved[tx][ty] = 1;
  if (squnits[tx][ty] >= 0 && onlymt != MV_STUPID && owner == PL_INDEPENDENTS) setholdit(tx, ty, 0);
  endviewmove(1, 1);
  // The arrival springs an ambush, overruns the weak, or takes an empty
  // square, as any army's does.
  afterentersq(owner, tx, ty);
  forgetmove(x, y, from, tx, ty, to);
  return 1;
}

int32_t indepmove2(int32_t owner, int32_t x, int32_t y, int32_t pref, int32_t tries, uint64_t onlymt) {
  if (!onmap(x, y) || indepmoved[x][y]) return 0;
  const int32_t shown = getshownunit(-1, x, y, -1, -1);
  if (shown < 0) return 0;
  if (debuglevel >= 3) logdebug3("indepmove2: %s  (p%d, tries%d)\n", unitname(shown), pref, tries);
  if (owner == -1) owner = armyowner(x, y);
  if (owner < 0) return 0;
  const survey s = surveysquare(x, y, onlymt, false);
  const bool tunnels = (s.high & MV_TUNNEL) != 0;
  const bool herehated = hatessq(shown, x, y);
  const bool onsky = sqterrain(x, y) == TERR_SKY;
  const int32_t portal = squares[x][y].portal;
  const int32_t cap = STRENGTHCAP * squarestrength(x, y);
  int32_t result = 0;
  for (int32_t i = 0; i <= tries; i++) {
    result = 0;
    int32_t tx, ty;
    bool throughportal = false;
    if (portal >= 1 && rnd(100) <= 24 && !(gmt(shown) & MV_NOPORTALSTEP)) {
      portalexit(portal, &tx, &ty, x, y);
      throughportal = true;
    } else {
      tx = x + rnd(3) - 1;
      ty = y + rnd(3) - 1;
    }
    logdebug3("  try %d -> %d,%d\n", i, tx, ty);
    if (!onmap(tx, ty) || tx >= scanwidth || (tx == x && ty == y)) continue;
    if (!throughportal && !sameplane(x, y, tx, ty)) continue;
    const int32_t t = sqterrain(tx, ty);
    if (t < 0) continue;
    if (pref == PREF_LOVED && !lovessq(shown, tx, ty)) continue;
    if (pref == PREF_LIKED && !lovessq(shown, tx, ty) && !likessq(shown, tx, ty)) continue;
    if (pref == PREF_LIKEDNEAR && !likesnear(shown, tx, ty)) continue;
    if (!herehated && hatessq(shown, tx, ty)) continue;
    if (terraintab[t].apcost == APCOST_WALL) {
      const bool straight = std::abs(tx - x) + std::abs(ty - y) == 1;
      if (!(rnd(100) >= TUNNELODDS && straight && tunnels)) continue;
    }
    if (iswaterorflooded(tx, ty)) {
      if (!s.allwater && !(s.high & MV_SHIPMOVE)) continue;
    } else if (t != TERR_VOID && s.anynoland) {
      continue;
    }
    if (terrainhas(t, TSPEC_MELTS) && !s.allwater && rnd(100) < MELTODDS) continue;
    if ((t == TERR_SKY || t == TERR_DISPERSINGCLOUDS) && !s.allflyfloat && !onsky) continue;
    const int32_t there = armyowner(tx, ty);
    if (there >= 0 && sameteam(there, owner)) continue;
    if (owner == PL_INDEPENDENTS && there == PL_EMPIRE && rnd(100) < EMPIREODDS) continue;
    if (squarestrength(tx, ty) > cap) continue;
    result = indepmove(owner, x, y, tx, ty, onlymt);
    if (result == 1) break;
  }
  return result;
}

// Does the army of the shown unit idle this turn.
static bool idles(int32_t shown, int32_t x, int32_t y) {
  const uint64_t mv = templateof(shown, "gmt").move;
  const bool clouds = sqterrain(x, y) == TERR_DISPERSINGCLOUDS;
  if (!(mv & (MV_FAST | MV_FLYING)) && !clouds &&
      (getplane(x, y) == PLANE_PRIMAL || !(unittab[shown].flags2 & BONUS_PRIMAL)) && rnd(100) < 25)
    return true;
  if ((mv & MV_SLOW) && !clouds && rnd(100) < 50) return true;
  return (mv & MV_WINTERIDLE) && season == SEASON_WINTER && issnowy(x, y);
}

static int32_t sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A unit drawn to monsters of a tag steps toward the nearest of them.
static void drawnstep(int32_t owner, int32_t shown, int32_t x, int32_t y) {
  const int32_t v = unitability(shown, FX_DRAWNTO, FXBEST, nullptr, 0, nullptr);
  if (v < 1) return;
  const int32_t target = nearestmontag(getplane(x, y), x, y, v, v);
  if (target < 0) return;
  const int32_t gx = unittab[target].x, gy = unittab[target].y;
  int32_t tx, ty;
  if (std::abs(gx - x) > 1 || std::abs(gy - y) > 1) {
    int32_t dx = 0, dy = 0;
    if (rnd(100) <= 19) {
      dx = rnd(3) - 1;
      dy = rnd(3) - 1;
    }
    if (rnd(100) < 80) dx = sign(gx - x);
    if (rnd(100) < 80) dy = sign(gy - y);
    tx = x + dx;
    ty = y + dy;
    logdebug1("drawnto: %s drawn to %s\n", unitname(shown), unitname(target));
  } else {
    tx = gx;
    ty = gy;
    logdebug1("drawnto: %s drawn to %s and is close\n", unitname(shown), unitname(target));
  }
  indepmove(owner, x, y, tx, ty, 0);
}

void moveindepsquare(int32_t owner, int32_t x, int32_t y, uint64_t onlymt) {
  if (!onmap(x, y) || squnits[x][y] < 1 || (squares[x][y].spec & SQ_HOLD) || indepmoved[x][y]) return;
  const int32_t shown = getshownunit(-1, x, y, -1, -1);
  if (shown < 0 || (unittab[shown].flags2 & BONUS_HOLDIT) || allunitsstationed(x, y)) return;
  if (idles(shown, x, y)) return;
  if (haswanderer(x, y)) return;
  drawnstep(owner, shown, x, y);

  const uint64_t mv = templateof(shown, "gmt").move;
  const bool stray = (mv & MV_STRAY) != 0;
  if (lovessq(shown, x, y)) {
    indepmove2(owner, x, y, PREF_LOVED, 2, onlymt);
    if (stray) indepmove2(owner, x, y, PREF_ANY, 2, onlymt);
  } else if (likessq(shown, x, y) || likesnear(shown, x, y)) {
    indepmove2(owner, x, y, PREF_LOVED, 2, onlymt);
    indepmove2(owner, x, y, PREF_LIKED, 4, onlymt);
    indepmove2(owner, x, y, PREF_LIKEDNEAR, 2, onlymt);
    if (stray) indepmove2(owner, x, y, PREF_ANY, 2, onlymt);
  } else {
    indepmove2(owner, x, y, stray ? PREF_ANY : PREF_LIKEDNEAR, 4, onlymt);
  }
  // Dispersing clouds carry whoever stands on them.
  if (sqterrain(x, y) == TERR_DISPERSINGCLOUDS) indepmove2(owner, x, y, PREF_ANY, 9, onlymt);
}

void moveallindependents(int32_t p) {
  logdebug1("moveallindependents %d\n", p);
  starttimer();
  resetdrawcache();
  clearindepmoved();
  cachewanderers();
  startkeeping();
  // The moves read squares' units through the running index. Building it is
  // a pass over the unit table, so it starts at the first square to move:
  // a slot that holds no square pays nothing for it.
  bool indexed = false;
  for (int32_t x = 0; x < scanwidth; x++) {
    showmsg(viewshown ? -2 : -1, "%s", "");
    for (int32_t y = 0; y < worldh; y++) {
      if (indepmoved[x][y] || squnits[x][y] == 0 || squares[x][y].defender != p || wanderersq[x][y]) continue;
      if (!indexed) {
        startliveindex();
        indexed = true;
      }
      moveindepsquare(p, x, y, 0);
    }
  }
  wandererscached = false;
  stopkeeping();
  if (indexed) stopliveindex();
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].owner == p) updateshape(u);
  char label[PLAYERNAME_SIZE + 32];
  snprintf(label, sizeof label, "moveallindeps (%s)",
           p >= 0 && p < MAXPLAYERS ? playertab[p].name : "No Player");
  stoptimer(label);
  bc("exit moveallindeps", debuglevel);
}
