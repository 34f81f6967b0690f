#include "battle/dressing.h"

#include <algorithm>
#include <cstdlib>

#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

// Terrains that grow their own way.
constexpr int32_t TERR_GEMDEPOSIT1 = 40;
constexpr int32_t TERR_GEMDEPOSIT4 = 43;
constexpr int32_t TERR_HOBURGVILLAGE = 70;
constexpr int32_t TERR_IRONBOG = 97;
constexpr int32_t TERR_FAIRYCIRCLE = 197;

constexpr int32_t PLANTPLANES = 8;    // planes above these grow as the barren ones
constexpr int32_t PEEKRANGE = 1000000;
constexpr int32_t BURNINGSQUARE = 50;  // square.fire above this sets pieces alight
constexpr int32_t BURNCHANCE = 20;     // percent of cells whose piece catches fire
constexpr int32_t BURNRESIST = 49;     // pieces with more fire resistance stay unburnt
constexpr int32_t MISTCHANCE = 50;     // percent of cells under mist
constexpr int32_t MARSHFLOWERMAX = 20; // percent of marsh plants at most that flower

// While the battleground is dressed, the rows of each column in which a
// terrain unit is anchored, as a bit each, and those of the blocking ones
// (a piece without template counts as blocking, for getbatterr to refuse):
// pieces reach the grid only through place, and a bit left set where a
// piece went again only costs the full look.
static bool dressing = false;
static uint32_t terrrows[MAXBATWIDTH], blockrows[MAXBATWIDTH];
static_assert(BATROWS <= 32);
// Meanwhile also whether each cell is open water, -1 not yet asked: only a
// piece placed on the cell or one column or row before changes it.
static int8_t dresswater[MAXBATWIDTH * BATROWS];
// And the piece getbatterr finds on each cell, of any kind and blocking,
// DRESSUNKNOWN not yet asked.
constexpr int32_t DRESSUNKNOWN = -2;
static int32_t dresspiece[2][MAXBATWIDTH * BATROWS];

static void noteterrain(int32_t col, int32_t row) {
  const batsquare *s = batcell(col, row);
  if (!dressing || !s || s->terr < 0) return;
  terrrows[col] |= 1u << row;
  const int32_t m = s->terr < MAXUNITS ? unittab[s->terr].mnr : -1;
  if (m < 0 || m >= MAXMONSTERS || !(montab[m].spec & SPEC_WALKON)) blockrows[col] |= 1u << row;
}

static void place(const char *name, int32_t col, int32_t row) {
  placeterrunit(name, col, row, FACING_NONE, 0, 0, 0);
  noteterrain(col, row);
  for (int32_t c = col; c <= col + 1; c++)
    for (int32_t r = row; r <= row + 1; r++)
      if (batcell(c, r)) {
        dresswater[c * BATROWS + r] = -1;
        dresspiece[0][c * BATROWS + r] = dresspiece[1][c * BATROWS + r] = DRESSUNKNOWN;
      }
}

// While dressing: no piece is anchored where it could cover the cell, the
// cell itself or one column or row before, so getbatterr finds none there.
static bool noanchornear(int32_t col, int32_t row, int32_t blockingonly) {
  if (!dressing || col < 0 || col >= batwidth || row < 0 || row >= BATROWS) return false;
  const uint32_t *anchors = blockingonly ? blockrows : terrrows;
  const uint32_t rows = (1u << row) | (row > 0 ? 1u << (row - 1) : 0);
  return !((anchors[col] | (col > 0 ? anchors[col - 1] : 0)) & rows);
}

// openwater, without looking for a piece where none can stand.
static bool dressopenwater(int32_t col, int32_t row) {
  if (col < 0 || row < 0 || col >= batwidth || row >= BATROWS) return false;
  const int32_t i = col * BATROWS + row;
  const int16_t ground = battlefield[i].ground;
  if (ground < BGR_WATER || ground > BGR_RIVER) return false;
  if (!dressing) return noanchornear(col, row, 0) || openwater(col, row);
  if (dresswater[i] < 0) dresswater[i] = noanchornear(col, row, 0) || openwater(col, row) ? 1 : 0;
  return dresswater[i] != 0;
}

static void setflag(int32_t col, int32_t row, uint32_t flag) {
  if (batsquare *s = batcell(col, row)) s->flags |= flag;
}

static bool hasfx(int32_t u, int32_t id) {
  return u >= 0 && id > 0 && heldability(u, id) > 0;
}

// What the next draw would be, for the logs; nothing is drawn.
static int32_t peekrnd() {
  randstate s = rndstate();
  return static_cast<int32_t>(rnddrawfrom(s) % PEEKRANGE);
}

void createcliffs() {
  int32_t last = -999;
  for (int32_t i = 0; i < batcliffs; i++) {
    const int32_t c = batwidth / 2 + static_cast<int32_t>(rnddraw() & 3);
    // Keep the cliffs apart, though not at any price.
    int32_t s = 0;
    for (int32_t tries = 0; tries < CLIFFTRIES; tries++) {
      s = rnd(14) + 2;
      if (std::abs(s - last) > CLIFFGAP) break;
    }
    const int32_t len = static_cast<int32_t>(rnddraw() & 1) + 1;
    for (int32_t r = s; r < s + len; r++) {
      place("0:Cliff Parapet (Light Cover)", c, r);
      setflag(c, r, BSQ_COVER);
      place("7:Cliff", c - 1, r);
      setflag(c - 1, r, BSQ_BLOCKED);
    }
    // The ends block whether or not their piece found room.
    place("8:Cliff", c - 1, s + len);
    place("9:Cliff", c, s + len);
    place("10:Cliff", c - 1, s - 1);
    place("11:Cliff", c, s - 1);
    for (int32_t dc : {-1, 0}) {
      setflag(c + dc, s + len, BSQ_BLOCKED);
      setflag(c + dc, s - 1, BSQ_BLOCKED);
    }
    last = s;
  }
}

// An ice cell with nothing on it but ice takes no trap: the ice would hide it.
static bool bareice(int32_t col, int32_t row, int32_t t) {
  const batsquare *s = batcell(col, row);
  return s && s->ground == BGR_ICE && (t < 0 || hasfx(t, FX_ICESHEET));
}

void createtraps() {
  if (viewarmyplayer >= 0 && viewarmyplayer != batdef) return;
  static constexpr int32_t kinds[TRAPKINDS] = {ENCH_GASTRAPS, ENCH_FIRETRAPS, ENCH_COLDTRAPS, ENCH_SHOCKTRAPS,
                                               ENCH_DECAYTRAPS};
  static constexpr uint32_t flags[TRAPKINDS] = {BSQ_GASTRAP, BSQ_FIRETRAP, BSQ_COLDTRAP, BSQ_SHOCKTRAP,
                                                BSQ_DECAYTRAP};
  constexpr uint32_t anytrap = BSQ_GASTRAP | BSQ_FIRETRAP | BSQ_COLDTRAP | BSQ_SHOCKTRAP | BSQ_DECAYTRAP;
  int32_t left[TRAPKINDS] = {};
  if (onmap(batx, baty) && (squares[batx][baty].spec & SQ_ENCHANTED))
    for (int32_t k = 0; k < TRAPKINDS; k++) {
      const int32_t e = findench(-1, kinds[k], batx, baty);
      if (e >= 0) left[k] = enchs[e].level;
    }
  logdebug2("ench traps: gas %d, fire %d, cold %d, shock %d, decay %d\n", left[0], left[1], left[2], left[3], left[4]);

  // The levels come from the enchantment table, which a saved game or a
  // peer fills: their sum must not overflow.
  auto remaining = [&left] {
    int64_t n = 0;
    for (int32_t k : left) n += std::max(k, 0);
    return n;
  };
  for (int32_t tries = 0; remaining() > 0 && batsiege && wallx > 1 && tries < TRAPTRIES; tries++) {
    const int32_t c = batwidth / 2 - 6 + rnd(6);
    const int32_t r = rnd(BATROWS);
    batsquare *s = batcell(c, r);
    if (!s || (s->flags & (BSQ_BLOCKED | BSQ_ROCK | anytrap))) continue;
    const int32_t t = getbatterr(c, r, 0);
    if (hasfx(t, FX_CLIFF) || hasfx(t, FX_WALLPART) || openwater(c, r) || bareice(c, r, t)) continue;
    for (int32_t k = 0; k < TRAPKINDS; k++)
      if (left[k] > 0) {
        s->flags |= flags[k];
        left[k]--;
        break;
      }
  }
}

treedensity treedensities(int32_t terrain, int32_t plane, int32_t ground) {
  treedensity d = {};
  d.pair = 5;
  if (plane == 0 || plane == 1 || plane == 6 || plane == 7) {
    d.bush = 15;
    d.rock = 2;
  }
  if (terrainhas(terrain, TSPEC_FOREST)) {
    d.tree = 30;
    d.bush = 150;
    d.pair = 20;
    d.marsh = 1;
  }
  if (terrainhas(terrain, TSPEC_JUNGLE)) {
    d.jungletree = 40;
    d.bush = 100;
    d.pair = 30;
    d.marsh = 1;
    d.desertplant = 100;
  }
  if (terrainhas(terrain, TSPEC_WATER)) {
    d.bush = d.rock = d.tree = d.desertplant = 0;
    if (terrainhas(terrain, TSPEC_FOREST)) d.kelp = 250;
  } else if (terrainhas(terrain, TSPEC_MOUNTAIN)) {
    d.bush /= 2;
    d.rock = 10;
  }
  if (terrainhas(terrain, TSPEC_UG)) {
    d.drybush = 10;
    d.bush = 0;
    d.rock = 15;
    d.pillar = 100;
  }
  if (ground == BGR_ICE) d.bush = d.rock = 0;

  switch (terrain) {
    case TERR_DESERT:
    case TERR_GEMDEPOSIT1: case TERR_GEMDEPOSIT1 + 1: case TERR_GEMDEPOSIT1 + 2: case TERR_GEMDEPOSIT4:
      d.drybush = 15;
      d.desertplant = 5;
      d.bush = 0;
      break;
    case TERR_ANCIENTFOREST:
      d.pair = 50;
      d.tree += 20;
      d.bush += 50;
      break;
    case TERR_VOID: case TERR_MAGMARIVER: case TERR_MAGMA: case TERR_FLAMES:
      d.bush = d.rock = 0;
      break;
    case TERR_HOBURGVILLAGE: d.bush *= 4; break;
    case TERR_FROZENRIVER: d.tree = d.bush = d.rock = 0; break;
    case TERR_IRONBOG: case TERR_SWAMP:
      d.marsh = 25;
      d.tree = 7;
      d.bush = 125;
      break;
    case TERR_SAVANNA:
      d.bush = 0;
      d.drybush = 50;
      break;
    case TERR_FAIRYCIRCLE:
      d.marsh = 10;
      d.tree = 0;
      break;
    case TERR_FORESTOFCUBES: d.cube = 50; break;
    case TERR_ASTRALMARSHES: d.field = 50; break;
    case TERR_GLOWINGGROVE: d.voidslime = 75; break;
    default: break;
  }
  return d;
}

static const char *terrainname(int32_t t) { return t >= 0 && t <= terrainlast ? terraintab[t].name : ""; }

static void createicesheets(int32_t t, int32_t plane) {
  logdebug1("createicesheets (%s)\n", terrainname(t));
  if (plane < 0) {
    logdebug1("  createicesheets, no plane\n");
    return;
  }
  logdebug1("createicesheets  bgsize %dx%d, peek %d\n", batwidth, BATROWS, peekrnd());
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      if (batcell(c, r)->ground != BGR_ICE || getbatterr(c, r, 1) >= 0) continue;
      const int32_t there = getbatterr(c, r, 0);
      if (there >= 0 && unittab[there].hp > 0 && !hasfx(there, FX_ICESHEET)) continue;
      // An ice sheet already there stays; placing still picks a template first.
      place("Ice", c, r);
    }
}

// Whether any cell that could reach into the block holds a terrain unit
// (while dressing, a blocking one when only those are asked for): getbatterr
// finds a cell's piece on the cell or one column or row before, so it is the
// block widened by one column and row towards the start.
static bool terrnear(int32_t c0, int32_t c1, int32_t r0, int32_t r1, int32_t blockingonly) {
  const int32_t cfrom = std::max(c0 - 1, 0), cto = std::min(c1, batwidth - 1);
  const int32_t rfrom = std::max(r0 - 1, 0), rto = std::min(r1, BATROWS - 1);
  if (dressing) {
    if (rfrom > rto) return false;
    const uint32_t *anchors = blockingonly ? blockrows : terrrows;
    const uint32_t rows = ((2u << rto) - 1) & ~((1u << rfrom) - 1);
    for (int32_t c = cfrom; c <= cto; c++)
      if (anchors[c] & rows) return true;
    return false;
  }
  for (int32_t c = cfrom; c <= cto; c++)
    for (int32_t r = rfrom; r <= rto; r++)
      if (battlefield[c * BATROWS + r].terr >= 0) return true;
  return false;
}

// Any terrain unit (blocking ones only when asked) over a block of cells.
static int32_t terrin(int32_t c0, int32_t c1, int32_t r0, int32_t r1, int32_t blockingonly) {
  // Most blocks of a field are bare; asking cell by cell costs four looks each.
  if (!terrnear(c0, c1, r0, r1, blockingonly)) return -1;
  for (int32_t c = c0; c <= c1; c++)
    for (int32_t r = r0; r <= r1; r++) {
      if (noanchornear(c, r, blockingonly)) continue;
      int32_t t;
      if (dressing && batcell(c, r)) {
        int32_t &known = dresspiece[blockingonly ? 1 : 0][c * BATROWS + r];
        if (known == DRESSUNKNOWN) known = getbatterr(c, r, blockingonly);
        t = known;
      } else {
        t = getbatterr(c, r, blockingonly);
      }
      if (t >= 0) return t;
    }
  return -1;
}

static void createrockpillars(const treedensity &d) {
  for (int32_t a = 0; a + 3 < batwidth - 2; a++) {
    if (rnd(1000) >= d.pillar) continue;
    const int32_t p = static_cast<int32_t>(rnddraw() & 15);
    const int32_t found = terrin(a + 1, a + 5, p, p + 4, 0);
    logdebug1("rockpillar %d,%d %d\n", a + 3, p + 2, found);
    if (found >= 0) continue;
    place("8:Cliff", a + 2, p + 2);
    place("9:Cliff", a + 3, p + 2);
    place("10:Cliff", a + 2, p + 1);
    place("11:Cliff", a + 3, p + 1);
    for (int32_t dc = 2; dc <= 3; dc++)
      for (int32_t dr = 1; dr <= 2; dr++) setflag(a + dc, p + dr, BSQ_ROCK);
  }
}

static bool notrees(int32_t c, int32_t r, bool noright) {
  return (noright && c >= batwidth / 2 - 2) || (batcell(c, r)->flags & BSQ_NOTREES);
}

static void createtrees(const treedensity &d, bool noright) {
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      if (noright && c >= batwidth / 2 - 2) continue;
      if (dressopenwater(c, r) || dressopenwater(c + 1, r + 1)) continue;
      if (terrin(c - 2, c + 3, r - 2, r + 3, 1) >= 0) continue;
      if (batcell(c, r)->flags & BSQ_NOTREES) continue;
      const char *name = nullptr;
      if (rnd(1000) < d.tree) name = "Tree";
      else if (rnd(1000) < d.jungletree) name = "Jungle Tree";
      else if (rnd(1000) < d.rock) name = "Boulder";
      if (!name) continue;
      if (name[0] != 'B' && rnd(100) < d.pair) {
        const int32_t t = rnd(3);
        if (terrin(c, c + 4, r - 3 + t, r + 1 + t, 1) < 0) place(name, c + 2, r - 1 + t);
      }
      place(name, c, r);
    }
}

static void createplants(const treedensity &d, bool noright) {
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      if (notrees(c, r, noright)) continue;
      if (dressopenwater(c, r)) {
        if (rnd(1000) < d.kelp) place("Kelp", c, r);
        continue;
      }
      if (rnd(1000) < d.bush) place("Bush", c, r);
      else if (rnd(1000) < d.drybush) place("Dry Bush", c, r);
      else if (rnd(1000) < d.desertplant) place("Desert Plant", c, r);
      else if (rnd(1000) < d.marsh) place(rnd(100) < std::min(d.marsh, MARSHFLOWERMAX) ? "Marsh Flower" : "Large Mushroom", c, r);
      else if (rnd(1000) < d.cube) place(rnd(100) > 49 ? "Shimmering Cube" : "Shimmering Cube Cluster", c, r);
      else if (rnd(1000) < d.voidslime) place("Void Slime Jelly", c, r);
      else if (rnd(1000) < d.field) place("Shimmering Field", c, r);
    }
}

static bool walkon(int32_t t) {
  const int32_t m = t < MAXUNITS ? unittab[t].mnr : -1;
  return m >= 0 && m < MAXMONSTERS && (montab[m].spec & SPEC_WALKON);
}

// The cells take the nature of what stands on them.
static void flagplacedterrain() {
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      batsquare *s = batcell(c, r);
      const int32_t u = s->unit >= 0 ? s->unit : s->terr;
      if (u < 0) continue;
      if (hasfx(u, FX_COVER)) {
        s->flags |= BSQ_COVER;
        if (battower || c > batwidth / 2 + 3) s->flags |= BSQ_INNER;
      }
      if (hasfx(u, FX_BRIDGE)) s->flags |= BSQ_BRIDGE;
      if (s->unit < 0 && !walkon(u)) s->flags |= BSQ_BLOCKED;
      // The way through a gate is the column right of it.
      if (monability(unittab[u].mnr, FX_GATE) >= 1 && c + 1 < batwidth && r <= BATROWS - 2) {
        for (int32_t dr = 0; dr <= 1; dr++) {
          batcell(c, r + dr)->flags &= ~BSQ_GATEWAY;
          batcell(c + 1, r + dr)->flags |= BSQ_GATEWAY;
        }
      }
    }
}

static void setalight() {
  logdebug1("square burning, put terr on fire\n");
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      if (rnd(100) >= BURNCHANCE) continue;
      const int32_t t = batcell(c, r)->terr;
      if (t >= 0 && fireres(t) <= BURNRESIST) unittab[t].flags |= UST_BURNING;
    }
}

static void laymist() {
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++)
      if (rnd(100) < MISTCHANCE) batcell(c, r)->flags |= BSQ_MIST;
}

void dressbattleground() {
  if (!onmap(batx, baty)) return;
  const square &sq = squares[batx][baty];
  const int32_t t = sqterrain(batx, baty);
  const int32_t plane = getplane(batx, baty);
  dressing = true;
  std::fill(dresswater, dresswater + batwidth * BATROWS, int8_t{-1});
  for (int32_t *known : dresspiece) std::fill(known, known + batwidth * BATROWS, DRESSUNKNOWN);
  for (int32_t c = 0; c < batwidth; c++) {
    terrrows[c] = blockrows[c] = 0;
    for (int32_t r = 0; r < BATROWS; r++) noteterrain(c, r);
  }
  createicesheets(t, plane);

  const treedensity d = treedensities(t, plane < PLANTPLANES ? plane : -1, sq.ground);
  const bool noright = (batfort & WALL_WALLS) != 0;
  logdebug1("createtrees (%s)\n", terrainname(t));
  logdebug1("createtrees  tree%d bush%d pillar%d rock%d kelp%d\n", d.tree, d.bush, d.pillar, d.rock, d.kelp);
  logdebug1("createtrees  bgsize %dx%d, noright %d, peek %d\n", batwidth, BATROWS, noright ? 1 : 0, peekrnd());
  createrockpillars(d);
  if (plane < 0) {
    logdebug1("  createtrees, no plane\n");
  } else {
    createtrees(d, noright);
    createplants(d, noright);
  }
  dressing = false;
  flagplacedterrain();
  if (sq.fire > BURNINGSQUARE) setalight();
  if (sq.spec & SQ_MIST) laymist();
}
