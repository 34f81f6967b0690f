#include "turn/squareeffects.h"

#include <vector>

#include "classes/classfx.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/teleport.h"
#include "population/mainworld/goldmine.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/arrivals.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/rowpicks.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/worldterrains.h"

// The squares that hold an enchantment record, laid out row by row as the
// walks read them; most squares hold none, and only these need to be asked
// about their enchantments.
static std::vector<uint8_t> enchanted;

static void markenchanted() {
  enchanted.assign(static_cast<size_t>(MAPW) * MAPH, 0);
  for (int32_t e = 0; e <= enchlast && e < MAXENCHS; e++)
    if (enchs[e].type != 0 && onmap(enchs[e].x, enchs[e].y))
      enchanted[static_cast<size_t>(enchs[e].y) * MAPW + enchs[e].x] = 1;
}

static bool mayhold(int32_t x, int32_t y) {
  return enchanted[static_cast<size_t>(y) * MAPW + x] != 0;
}

// Whether each player keeps troll forests through its class or its units
// (what gpfx tells of it), all players from one walk of the unit table: the
// forests of a month have many owners, and each would otherwise walk it
// again. Only made, killed or changed units alter the answers, so whatever
// may touch a unit forgets them all; fading forests and groves touch none.
static bool forestkeepersknown = false;
static int8_t forestkeeper[PL_INDEPENDENTS];

static void forgetforestkeepers() { forestkeepersknown = false; }

static void findforestkeepers() {
  int32_t best[PL_INDEPENDENTS];
  for (int32_t p = 0; p < PL_INDEPENDENTS; p++)
    best[p] = gpclassfx(p, PFX_TROLLFORESTS);
  // One run for each owner: units of one template and owner answer alike,
  // and the owners of neighbouring units differ.
  abilityrun runs[PL_INDEPENDENTS];
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp < 1 || s.owner < 0 || s.owner >= PL_INDEPENDENTS)
      continue;
    const int32_t w = runability(u, PFX_TROLLFORESTS, FXBEST, runs[s.owner]);
    if (w > best[s.owner])
      best[s.owner] = w;
  }
  for (int32_t p = 0; p < PL_INDEPENDENTS; p++)
    forestkeeper[p] = best[p] > 0 ? 1 : 0;
  forestkeepersknown = true;
}

static bool keepsforests(int32_t o) {
  if (!forestkeepersknown)
    findforestkeepers();
  return forestkeeper[o] != 0;
}

// Units arriving through the square effects; the keepers are asked anew.
static int32_t bringunits(int32_t x, int32_t y, const char *name, int32_t n,
                          int32_t owner) {
  forgetforestkeepers();
  return populate(x, y, name, n, owner, -1);
}

// A player slot of the class.
static bool classowner(int32_t o, int32_t cls) {
  return o >= 0 && o < MAXPLAYERS && playerclass[o] == cls;
}

// Corpse eaters on a square breed from the dead.
static void corpseeaters(int32_t x, int32_t y) {
  const int32_t s = squareability(squares[x][y].defender, x, y, FX_EATDEAD, 1);
  const int32_t eater = sightunit;
  if (rnd(100) >= s || eater < 0)
    return;
  popfollowers(eater, montab[unittab[eater].mnr].name, 1);
  removecorpses(x, y, -1, 1);
}

struct wildanimal {
  const char *name;
  int32_t die;
};

// The animals Lord of the Wild calls, by a draw mod 8.
static const wildanimal wildanimals[8] = {
    {"Wolf", 4},  {"Wolf", 4},  {"Deer", 4}, {"Deer", 4},
    {"Snake", 4}, {"Moose", 2}, {"Bear", 2}, {"Boar", 3}};

static void revelry(int32_t o, int32_t x, int32_t y) {
  if (rnd(100) < 40) {
    if (rnddraw() % 2 == 1)
      bringunits(x, y, "Satyr Reveler", rolldieopenhalf(3), o);
    else
      bringunits(x, y, "Maenad", rolldieopenhalf(6), o);
  }
  if (rnd(100) < 5 && countnamedunits(x, y, "Hamadryad") == 0)
    bringunits(x, y, "Hamadryad", 1, o);
}

// Animals come to a forest of the same owner near the enchanted square.
static void lordofthewild(int32_t o, int32_t x, int32_t y) {
  if (rnd(100) < 50)
    return;
  for (int32_t k = 0; k < LORDOFTHEWILD_TRIES; k++) {
    const int32_t tx = x - 3 + rnd(7), ty = y - 3 + rnd(7);
    if (!onmap(tx, ty))
      continue;
    const int32_t t = squares[tx][ty].terrain;
    if ((t != TERR_ANCIENTFOREST && t != TERR_FOREST) ||
        squares[tx][ty].owner != squares[x][y].owner)
      continue;
    const wildanimal &a = wildanimals[rnddraw() % 8];
    bringunits(tx, ty, a.name, rolldieopenhalf(a.die), o);
    return;
  }
}

// Storms gather around the square; the square itself stays clear of them.
static void perpetualstorm(int32_t o, int32_t x, int32_t y) {
  for (int32_t k = 0; k < 2; k++) {
    const int32_t tx = x + rnd(3) - 1, ty = y + rnd(3) - 1;
    if (!checktreq(TREQ_OUTDOORS, tx, ty))
      continue;
    if (rnd(5) != 0)
      bringunits(tx, ty, "Storm Cloud", rolldieopenhalf(2), o);
    else
      bringunits(tx, ty, "Storm Elemental", 1, o);
  }
  forgetforestkeepers();
  killnamedunits(-1, x, y, "Storm Elemental", 1000);
  killnamedunits(-1, x, y, "Storm Cloud", 1000);
}

// The rituals laid on the square act for its owner, and only while the
// enchantment is the owner's own.
static void enchantmentsact(int32_t x, int32_t y) {
  if (!mayhold(x, y) || countench(-1, -1, x, y) <= 0)
    return;
  const int32_t o = squares[x][y].owner;
  if (o < 0)
    return;
  if (countench(o, ENCH_SHEPHERDS, x, y) > 0 && rnd(100) < 33)
    bringunits(x, y, "Forest Shepherd", 1, o);
  if (countench(o, ENCH_REVELRY, x, y) > 0)
    revelry(o, x, y);
  if (countench(o, ENCH_LORDOFTHEWILD, x, y) > 0)
    lordofthewild(o, x, y);
  if (countench(o, ENCH_PERPETUALSTORM, x, y) > 0)
    perpetualstorm(o, x, y);
}

static void takecorpse(int32_t x, int32_t y, int32_t kind) {
  if (kind < 0 ? sqcorpses(x, y, -1) > 0 : squares[x][y].corpses[kind] > 0)
    removecorpses(x, y, kind, 1);
}

// Carrion creatures rise from the dead of a living troll forest.
static void trollcarrion(int32_t o, int32_t x, int32_t y, int32_t c) {
  const int16_t *dead = squares[x][y].corpses;
  if (c < 10 * dead[1]) {
    bringunits(x, y, "Carrion Manikin", 1, o);
    takecorpse(x, y, 1);
  }
  if (rnd(100) < 10 * dead[3]) {
    bringunits(x, y, "Carrion Stalker", 1, o);
    takecorpse(x, y, 3);
  }
  if (rnd(100) < 7) {
    bringunits(x, y, "Carrion Stalker", 1, o);
    takecorpse(x, y, 3);
  }
  if (rnd(100) < 10 * dead[4]) {
    bringunits(x, y, "Carrion Beast", 1, o);
    takecorpse(x, y, 4);
  }
}

// Trees and fungi grow in a living troll forest.
static void trollgrowth(int32_t o, int32_t x, int32_t y) {
  if (countnamedunits(x, y, "Shadow Tree") == 0 && rnd(100) < 15)
    bringunits(x, y, "Shadow Tree", 1, o);
  if (rnd(100) < 2)
    bringunits(x, y, "Shadow Tree", 1, o);
  if (rnd(100) < 5)
    bringunits(x, y, "Venus Trap", 1 + rnd(3), o);
  if (rnd(100) < 3 * sqcorpses(x, y, -1) - 9) {
    bringunits(x, y, "Death Fungus", 1, o);
    takecorpse(x, y, -1);
  }
  if (rnd(100) < 7) {
    const int32_t n = 1 + static_cast<int32_t>(rnddraw() % 2);
    bringunits(x, y, squares[x][y].temp < 1 ? "Snow Fungus" : "Devil Fungus",
               n, o);
  }
  const bool blood = countnamedunits(x, y, "Blood Fungus") > 0;
  if (rnd(100) < (blood ? 5 : 20))
    bringunits(x, y, "Blood Fungus", 1, o);
}

// A troll forest lives for a Troll King or a player who keeps it, and
// fades back to plain forest for anyone else.
static void trollforest(int32_t x, int32_t y) {
  square &sq = squares[x][y];
  const int32_t o = sq.owner;
  const bool kept = classowner(o, CLASS_TROLLKING) ||
                    (o >= 0 && o < PL_INDEPENDENTS && keepsforests(o));
  if (!kept) {
    if (rnd(100) < 10)
      sq.terrain = sq.terrain == TERR_ANCIENTTROLLFOREST ? TERR_ANCIENTFOREST
                                                         : TERR_FOREST;
    return;
  }
  const uint32_t k1 = rnddraw(), k2 = rnddraw();
  const int32_t c = static_cast<int32_t>(k2 % 100);
  if (k1 % 100 < 50)
    trollcarrion(o, x, y, c);
  else if (c < 50)
    trollgrowth(o, x, y);
}

// Groves are the Dryad Queen's alone; a recuperating forest recovers.
static void groves(int32_t x, int32_t y) {
  square &sq = squares[x][y];
  if (sq.terrain >= TERR_SACREDGROVE && sq.terrain <= TERR_PRIMALFOREST) {
    if (!classowner(sq.owner, CLASS_DRYADQUEEN))
      sq.terrain = TERR_ANCIENTFOREST;
  } else if (sq.terrain == TERR_RECUPERATINGFOREST) {
    if (rnd(100) < 20 && rnd(100) < 10 && getplane(x, y) != PLANE_PRIMAL &&
        gpfx(sq.owner, PFX_NORECOVERY, 0) <= 0)
      sq.terrain = TERR_ANCIENTFOREST;
  }
}

// The terrains the walk of the wild places acts on.
static bool wildterrain(int32_t t) {
  return t == TERR_TROLLFOREST || t == TERR_ANCIENTTROLLFOREST ||
         (t >= TERR_SACREDGROVE && t <= TERR_PRIMALFOREST) ||
         t == TERR_RECUPERATINGFOREST;
}

// The enchanted squares and wild places.
static rowpicks wildsquares;

void enchantmentsmonth() {
  // Corpse eaters breed square by square; the same read of the squares picks
  // those the walk of enchantments and wild places acts on. Breeding lays no
  // enchantment and changes no terrain, and that walk turns only the square
  // it visits, and never into a wild place: so a square left out stays one
  // the walk passes over. Enchantments broken meanwhile are asked about
  // where they lay, and found gone.
  markenchanted();
  clearpicks(wildsquares);
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      // A square where a battle is pending (count -1) holds units too.
      if (squnits[x][y] != 0 && sqcorpses(x, y, -1) > 0)
        corpseeaters(x, y);
      if (mayhold(x, y) || wildterrain(squares[x][y].terrain))
        addpick(wildsquares, x, y);
    }
  forgetforestkeepers();
  for (int32_t y = 0; y < worldh; y++)
    for (const int16_t x : wildsquares.cols[y]) {
      enchantmentsact(x, y);
      const int32_t t = squares[x][y].terrain;
      if (t == TERR_TROLLFOREST || t == TERR_ANCIENTTROLLFOREST)
        trollforest(x, y);
      groves(x, y);
    }
}

void fairycircles() {
  if (season != SEASON_SUMMER || seasonleft != FAIRYCIRCLE_SEASONLEFT)
    return;
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      if (squares[x][y].terrain != TERR_FAIRYCIRCLE || squnits[x][y] == 0)
        continue;
      int32_t tx, ty;
      randloc(getplane(x, y), TREQ_FAIRYGROUND, tx, ty);
      if (tx < 0 || (tx == x && ty == y))
        continue;
      const int32_t holder = squares[x][y].defender;
      if ((battlereports & 1) || servermode) {
        msg(-1, holder, tx, ty, MSG_EVENT, 0, "Fairy Circle",
            "Suddenly all units in the fairy circle disappeared and reappeared "
            "at another location.");
      } else if (holder >= 0 && holder < PL_INDEPENDENTS &&
                 controller[holder] == CTRL_HUMAN) {
        boxmsg("Suddenly all %s's units in the fairy circle disappeared and "
               "reappeared at another location.",
               playertab[holder].name);
      }
      dotele(-1, 0, x, y, tx, ty, 0);
    }
}

void fungusspread() {
  if (fungusyear <= 0)
    return;
  const int32_t wild = worldwilder();
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      const int32_t t = squares[x][y].terrain;
      if (!validterrain(t))
        continue;
      const int32_t f = terraintab[t].fungus;
      if (rnd(20) < f && squnits[x][y] == 0)
        popfungus(x, y, rolldieopen(3 * wild * f));
    }
}

// Poisonous fog drifts from a Miasma, rotting what it touches.
static void miasma(int32_t x, int32_t y) {
  squares[x][y].spec |= SQ_POISONFOG;
  for (int32_t k = 0; k < 3; k++) {
    int32_t tx = x + rnd(3) - 1, ty = y + rnd(3) - 1;
    tx = tx < 0 ? 0 : tx >= worldw ? worldw - 1 : tx;
    ty = ty < 0 ? 0 : ty >= worldh ? worldh - 1 : ty;
    squares[tx][ty].spec |= SQ_POISONFOG;
    if (rnd(100) < 50)
      reducesettlement(-1, tx, ty, 1);
    if (checktreq(TREQ_FORESTKINDS, tx, ty) && rnd(100) < 5)
      destroyterrain(-1, tx, ty);
  }
  const int32_t o = squares[x][y].owner;
  if (rnd(100) < 50) {
    const int32_t n = rolldieopen(20);
    if (countnamedunits(x, y, "Slime Mold") < n)
      populate(x, y, "Slime Mold", 1, o, -1);
  }
  if (rnd(100) < 15) {
    const int32_t n = rolldieopen(20);
    if (countnamedunits(x, y, "Swamp Monster") < n)
      populate(x, y, "Swamp Monster", 1, o, -1);
  }
}

void swampmiasma() {
  // Last month's fog lifts; only the squares under it are written.
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++)
      if (squares[x][y].spec & SQ_POISONFOG)
        squares[x][y].spec &= ~SQ_POISONFOG;
  markenchanted();
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++)
      if (mayhold(x, y) && countench(-1, ENCH_MIASMA, x, y) > 0)
        miasma(x, y);
}

// A young dragon hatches in a dwarf hall that dwarves hold for nobody.
static void youngdvala(int32_t x, int32_t y) {
  if (squares[x][y].owner != PL_INDEPENDENTS)
    return;
  if (countnamedunits(x, y, "Dwarf") <= 1 ||
      countnamedunits(x, y, "Dwarf Commander") < 1)
    return;
  for (const char *name : {"Young Dvala", "Dvala", "Beholder", "Elder Beholder",
                           "Daughter of Dvalin"})
    if (countnamedunits(x, y, name) > 0)
      return;
  populate(x, y, "Young Dvala", 1, PL_INDEPENDENTS, -1);
}

void goldmineinvasion() {
  const plane &main = planes[PLANE_VELTMARK];
  for (int32_t y = main.y0; y < main.y0 + main.h; y++)
    for (int32_t x = main.x0; x < main.x0 + main.w; x++) {
      square &sq = squares[x][y];
      if (sq.terrain == TERR_GOLDMINE && gameturn >= GOLDMINE_FROMMONTH &&
          !(sq.spec & SQ_ACTIVE) && rnd(1000) < 10) {
        sq.spec |= SQ_ACTIVE;
        attackgoldmine(x, y);
      }
      if (gameturn >= DVALA_FROMMONTH && checktreq(TREQ_DWARFHALLS, x, y) &&
          rnd(1000) < 5)
        youngdvala(x, y);
    }
}
