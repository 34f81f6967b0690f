// The late month's passes that walk the unit table fewer times (all players'
// forest keepers in one walk, one cached answer for each owner, a unit asked
// where it stands only when its answer counts) and the Baron's squares read
// from the small grid of owners leave the world and the generator as the
// plain passes, kept here as they ran before, on crowded worlds made from a
// seed.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/hit.h"
#include "classes/classfx.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/arrivals.h"
#include "turn/conscription.h"
#include "turn/fireseasons.h"
#include "turn/gameloop.h"
#include "turn/merchants.h"
#include "turn/messages.h"
#include "turn/monthworldfixture.h"
#include "turn/seals.h"
#include "turn/squareeffects.h"
#include "turn/startofturn.h"
#include "units/ability.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/income.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

namespace {

// The square enchantments and wild places as they ran before: each player
// asked for troll forests walked the unit table for that player alone.
namespace plain {


// The squares that hold an enchantment record, in row order; most squares
// hold none, and only these need to be asked about their enchantments.
std::vector<uint8_t> enchanted;

void markenchanted() {
  enchanted.assign(static_cast<size_t>(MAPW) * MAPH, 0);
  for (int32_t e = 0; e <= enchlast && e < MAXENCHS; e++)
    if (enchs[e].type != 0 && onmap(enchs[e].x, enchs[e].y))
      enchanted[static_cast<size_t>(enchs[e].x) * MAPH + enchs[e].y] = 1;
}

bool mayhold(int32_t x, int32_t y) {
  return enchanted[static_cast<size_t>(x) * MAPH + y] != 0;
}

// Whether each player keeps troll forests through its units, as far as the
// pass has asked: the question sweeps every unit, and a few players own most
// forests. Only made, killed or changed units alter the answer, so whatever
// may touch a unit forgets them all; fading forests and groves touch none.
int8_t forestkeeper[MAXPLAYERS]; // -1 not asked yet, else the answer

void forgetforestkeepers() {
  for (int8_t &k : forestkeeper)
    k = -1;
}

bool keepsforests(int32_t o) {
  if (forestkeeper[o] < 0)
    forestkeeper[o] = gpfx(o, PFX_TROLLFORESTS, 0) > 0 ? 1 : 0;
  return forestkeeper[o] != 0;
}

// Units arriving through the square effects; the keepers are asked anew.
int32_t bringunits(int32_t x, int32_t y, const char *name, int32_t n,
                          int32_t owner) {
  forgetforestkeepers();
  return populate(x, y, name, n, owner, -1);
}

// A player slot of the class.
bool classowner(int32_t o, int32_t cls) {
  return o >= 0 && o < MAXPLAYERS && playerclass[o] == cls;
}

// Corpse eaters on a square breed from the dead.
void corpseeaters(int32_t x, int32_t y) {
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
const wildanimal wildanimals[8] = {
    {"Wolf", 4},  {"Wolf", 4},  {"Deer", 4}, {"Deer", 4},
    {"Snake", 4}, {"Moose", 2}, {"Bear", 2}, {"Boar", 3}};

void revelry(int32_t o, int32_t x, int32_t y) {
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
void lordofthewild(int32_t o, int32_t x, int32_t y) {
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
void perpetualstorm(int32_t o, int32_t x, int32_t y) {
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
void enchantmentsact(int32_t x, int32_t y) {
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

void takecorpse(int32_t x, int32_t y, int32_t kind) {
  if (kind < 0 ? sqcorpses(x, y, -1) > 0 : squares[x][y].corpses[kind] > 0)
    removecorpses(x, y, kind, 1);
}

// Carrion creatures rise from the dead of a living troll forest.
void trollcarrion(int32_t o, int32_t x, int32_t y, int32_t c) {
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
void trollgrowth(int32_t o, int32_t x, int32_t y) {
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
void trollforest(int32_t x, int32_t y) {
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
void groves(int32_t x, int32_t y) {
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

void enchantmentsmonth() {
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++)
      if (squnits[x][y] != 0 && sqcorpses(x, y, -1) > 0)
        corpseeaters(x, y);
  markenchanted();
  forgetforestkeepers();
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      enchantmentsact(x, y);
      const int32_t t = squares[x][y].terrain;
      if (t == TERR_TROLLFOREST || t == TERR_ANCIENTTROLLFOREST)
        trollforest(x, y);
      groves(x, y);
    }
}

// Miasma as it ran before: every square's fog cleared, every square asked.
void miasma(int32_t x, int32_t y) {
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
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++)
      squares[x][y].spec &= ~SQ_POISONFOG;
  markenchanted();
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++)
      if (mayhold(x, y) && countench(-1, ENCH_MIASMA, x, y) > 0)
        miasma(x, y);
}

// Strife as it ran before: every living unit asked where it stands, one
// cached answer for all owners.
void runhatreds() {
  abilityrun run;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || getplane(s.x, s.y) < 0)
      continue;
    const int32_t v = runability(u, FX_HATRED, FXBEST, run);
    if (v < 1 || rnd(100) >= 15)
      continue;
    const int32_t victim = findunitbyability(-1, -1, s.x, s.y, FX_HATEDKIND, v, v, 1);
    if (victim < 0)
      continue;
    const int32_t a = s.owner, b = unittab[victim].owner;
    if (a < 0 || b < 0 || a >= MAXPLAYERS || b >= MAXPLAYERS || !sameteam(a, b))
      continue;
    msg(-1, b, s.x, s.y, MSG_EVENT, 0, "Internal Strife", "A %s got killed by an angry %s", unitname(victim),
        unitname(u));
    hit(victim, STRIFE_DAMAGE);
  }
}

// The summed ability on a plane as it was before: every living unit asked
// where it stands first.
int32_t gplafx(int32_t p, int32_t a) {
  int32_t sum = 0;
  abilityrun run;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp <= 0) continue;
    const int32_t up = getplane(un.x, un.y);
    if (p != PLANES_ALL && (up < 0 || !planeincode(p, up))) continue;
    sum += runability(u, a, FXSUM, run);
  }
  return sum;
}

// The year's duties as they ran before: each Baron's squares found in the
// square records, and every living unit asked where it stands for the tithe.
// Kinds of owned square the Baron's conscription counts.
enum levy {
  LEVY_FARM,
  LEVY_HAMLET,
  LEVY_VILLAGE,
  LEVY_LION,
  LEVY_HYENA,
  LEVY_SPIDER,
  LEVY_SERPENT,
  LEVY_TENT,
  LEVY_HOBURG,
  LEVY_ANCIENT,
  LEVY_ENCHANTED,
  LEVYKINDS
};

struct levyname {
  const char *terrain;
  levy kind;
};

const levyname levynames[] = {
    {"Farm", LEVY_FARM},
    {"Hamlet", LEVY_HAMLET},
    {"Coastal Hamlet", LEVY_HAMLET},
    {"Village", LEVY_VILLAGE},
    {"Market Village", LEVY_VILLAGE},
    {"Motte and Bailey", LEVY_VILLAGE},
    {"Lion Tribe Village", LEVY_LION},
    {"Hyena Tribe Village", LEVY_HYENA},
    {"Spider Tribe Village", LEVY_SPIDER},
    {"Serpent Tribe Village", LEVY_SERPENT},
    {"Tent Village", LEVY_TENT},
    {"Hoburg Village", LEVY_HOBURG},
    {"Ancient Forest", LEVY_ANCIENT},
    {"Enchanted Forest", LEVY_ENCHANTED},
};

// The levy kind of every terrain number, -1 none.
std::vector<int8_t> levykinds() {
  std::vector<int8_t> kinds(static_cast<size_t>(std::max(terrainlast + 1, 0)),
                            -1);
  for (int32_t t = 0; t <= terrainlast; t++)
    for (const levyname &l : levynames)
      if (strcasecmp(terraintab[t].name, l.terrain) == 0)
        kinds[static_cast<size_t>(t)] = static_cast<int8_t>(l.kind);
  return kinds;
}

// Every vassal of the slot brings its own retinue; the number of vassals.
int32_t equipvassals(int32_t p) {
  int32_t c = 0;
  for (int32_t n = 0; n <= comlast; n++) {
    const int32_t u = comtab[n].unr;
    if (u < 0 || unittab[u].hp <= 0 || unittab[u].owner != p)
      continue;
    if (unitability(u, FX_VASSAL, FXBEST, nullptr, 0, nullptr) <= 0)
      continue;
    popfollowers(u, "Spearman", 2);
    popfollowers(u, "Archer", 2);
    popfollowers(u, "Knight", 1);
    c++;
  }
  return c;
}

void conscript(int32_t p, const std::vector<int8_t> &kinds) {
  int32_t count[LEVYKINDS] = {};
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      const int32_t t = squares[x][y].terrain;
      if (squares[x][y].owner == p && t >= 0 &&
          t < static_cast<int32_t>(kinds.size()) && kinds[t] >= 0)
        count[kinds[t]]++;
    }
  const int32_t c = equipvassals(p);
  const int32_t f = count[LEVY_FARM], h = count[LEVY_HAMLET],
                d = count[LEVY_VILLAGE] - c;
  logdebug1("getconscription player %d (%d %d %d)\n", p, f, h, d);

  int32_t k = 0, s = 0, e = 0, x = -1, y = -1;
  if (f != 0 || h != 0 || d != 0) {
    x = homex[p];
    y = homey[p];
    // More vassals than villages leave nobody to raise rather than a debt.
    if (x >= 0 && onmap(x, y) &&
        (squares[x][y].owner == p || sameteam(squares[x][y].owner, p))) {
      k = std::max(0, d + h);
      s = 2 * std::max(0, d + f);
      populate(x, y, "Phantasmal Knight", count[LEVY_ENCHANTED], p, -1);
      populate(x, y, "Unicorn Knight", count[LEVY_ANCIENT], p, -1);
      populate(x, y, "Knight", k, p, -1);
      populate(x, y, "Spearman", s, p, -1);
      populate(x, y, "Lion Tribe Warrior", 2 * count[LEVY_LION], p, -1);
      populate(x, y, "Hyena Tribe Warrior", 2 * count[LEVY_HYENA], p, -1);
      populate(x, y, "Wolf Tribe Bowman", count[LEVY_TENT], p, -1);
      populate(x, y, "Spider Tribe Warrior", 2 * count[LEVY_SPIDER], p, -1);
      populate(x, y, "Serpent Tribe Warrior", 2 * count[LEVY_SERPENT], p, -1);
      populate(x, y, "Hoburg Soldier", 2 * count[LEVY_HOBURG], p, -1);
      e = count[LEVY_ENCHANTED] + count[LEVY_ANCIENT] + count[LEVY_TENT] +
          2 * (count[LEVY_LION] + count[LEVY_HYENA] + count[LEVY_SPIDER] +
               count[LEVY_SERPENT] + count[LEVY_HOBURG]);
    }
  } else {
    logdebug1("Player %d has no farms\n", p);
  }
  if (e < 1)
    msg(-1, p, x, y, MSG_NOTICE, 0, "Conscription Report",
        "This years conscription resulted in %d Knights and %d spearmen.", k,
        s);
  else
    msg(-1, p, x, y, MSG_NOTICE, 0, "Conscription Report",
        "This years conscription resulted in %d Knights, %d spearmen and %d "
        "exotic troops.",
        k, s, e);
}

// The first month of summer.
bool yearstart() {
  return season == SEASON_SUMMER && seasonleft == SEASONMONTHS;
}

void yearlyconscription() {
  if (!yearstart())
    return;
  const std::vector<int8_t> kinds = levykinds();
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    if (controller[p] >= 0 && playerclass[p] == CLASS_BARON)
      conscript(p, kinds);
}

// The church rank of every player in play (what gpfx tells of it) and the
// living units of the highest ranks on any plane but the last, in unit
// order, from one walk of the unit table.
void churchranks(int32_t (&rank)[MAXPLAYERS], std::vector<int32_t> &holiest) {
  abilityrun runs[MAXPLAYERS + 1];  // the last for the units of nobody in play
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    rank[p] = controller[p] >= 0 ? gpclassfx(p, PFX_CHURCHRANK) : 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0)
      continue;
    const bool inplay = s.owner >= 0 && s.owner < MAXPLAYERS && controller[s.owner] >= 0;
    const int32_t pl = getplane(s.x, s.y);
    const bool holyplace = pl >= 0 && pl < planelast;
    if (!inplay && !holyplace)
      continue;
    const int32_t r = runability(u, PFX_CHURCHRANK, FXBEST, runs[inplay ? s.owner : MAXPLAYERS]);
    if (inplay && r > rank[s.owner])
      rank[s.owner] = r;
    if (holyplace && r >= CHURCHRANK_HOLIEST && r <= CHURCHRANK_TOP)
      holiest.push_back(u);
  }
}

// A random one of the holiest units; -1 none.
int32_t holiestunit(const std::vector<int32_t> &found) {
  if (found.empty())
    return -1;
  return found.size() == 1 ? found[0]
                           : found[static_cast<size_t>(
                                 rnd(static_cast<int32_t>(found.size())))];
}

void addgold(int32_t p, int32_t amount) {
  int32_t &gold = playertab[p].res[RES_GOLD];
  gold = std::max(0, gold + amount);
}

void tithe() {
  if (!yearstart())
    return;
  // Nothing changes a unit until the gold is shared, so the ranks are read
  // once.
  int32_t rank[MAXPLAYERS];
  std::vector<int32_t> holiest;
  churchranks(rank, holiest);
  int32_t servants = 0, higher = 0;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (controller[p] < 0)
      continue;
    const int32_t r = rank[p];
    if (r > 0)
      servants++;
    if (r > 1)
      higher++;
  }
  // Nobody serves El: the gold waits for next year.
  if (servants == 0)
    return;
  const int32_t shares = servants + higher;
  const int32_t share = (eltithe + shares / 2) / std::max(1, shares);
  const int32_t holy = holiestunit(holiest);
  const int32_t holycom = holy >= 0 ? unitcom(holy) : -1;
  const char *holyname = holycom >= 0 ? comtab[holycom].name : "John Doe";
  logdebug1("gettithes el%d, card%d, u%d, tot%d, share%d\n", servants, higher,
            holy, eltithe, share);

  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (controller[p] < 0)
      continue;
    const int32_t r = rank[p];
    if (r <= 0)
      continue;
    if (eltithe < 1) {
      msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
          "This year's contribution to El was 0 gold.");
    } else if (r > 2) {
      addgold(p, eltithe);
      msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
          "This year's contribution to El was %d gold. All of it has been "
          "given to the most holy %s.",
          eltithe, holyname);
    } else if (holy >= 0) {
      msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
          "This year's contribution to El was %d gold. All of it has been "
          "given to the most holy %s and your share "
          "was nothing.",
          eltithe, holyname);
    } else {
      const int32_t amount = r == 1 ? share : 2 * share;
      addgold(p, amount);
      if (servants == 1)
        msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
            "This year's contribution to El was %d gold. As the only Voice of "
            "El you got the entire contribution.",
            eltithe);
      else
        msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
            "This year's contribution to El was %d gold. Your well deserved "
            "share was %d gold.",
            eltithe, amount);
    }
  }
  eltithe = 0;
}

}  // namespace plain

class MonthLateFast : public monthworld {
 protected:
  static constexpr int32_t WARDEN = MW_SOLDIER + 1;     // keeps troll forests
  static constexpr int32_t BLESSABLE = MW_SOLDIER + 2;  // blessings reach it

  void SetUp() override {
    monthworld::SetUp();
    monlast = BLESSABLE;
    plaintemplate(WARDEN, "Test Warden");
    setmonability(WARDEN, PFX_TROLLFORESTS, 1);
    plaintemplate(BLESSABLE, "Test Pilgrim");
    setmonability(BLESSABLE, FX_BLESSABLE, 1);
  }
  void TearDown() override {
    for (int32_t p = 0; p < CROWDSLOTS; p++) {
      playerclass[p] = -1;
      homex[p] = homey[p] = -1;
      playertab[p].res[RES_GOLD] = 0;
      if (p > 0) controller[p] = CTRL_NONE;
    }
    eltithe = 0;
    monthworld::TearDown();
  }

  static constexpr int32_t CROWDSLOTS = 6;
  static constexpr int32_t CLASS_PLAIN = 21;  // a class without a rule of these passes
  static constexpr int16_t CITADEL = 30;

  // Settlements, troll forests, groves and recovering forests on every
  // plane under many owners, with the dead lying about and the square
  // enchantments on some; Barons, a Troll King and a Dryad Queen among the
  // slots in play; units of every slot, the independents and nobody, some
  // keeping forests, hating or hated, serving El or calling the Blood Sun
  // through their template, the extra slot, an item or a blessing.
  static void crowd(uint32_t seed) {
    seedrnd(seed);
    srand(seed);
    static constexpr int16_t land[] = {TERR_PLAIN, TERR_FOREST, 5, 7, 18, 17, 27,
                                       TERR_TROLLFOREST, TERR_ANCIENTTROLLFOREST, TERR_SACREDGROVE,
                                       TERR_RECUPERATINGFOREST};
    static constexpr int32_t classes[CROWDSLOTS] = {CLASS_BARON, CLASS_TROLLKING, CLASS_BARON,
                                                    CLASS_DRYADQUEEN, CLASS_PLAIN, CLASS_BARON};
    auto someowner = [] { return rnd(3) == 0 ? PL_INDEPENDENTS : rnd(CROWDSLOTS); };
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        if (getplane(x, y) < 0) continue;
        paint(x, y, 1, 1, land[rnd(static_cast<int32_t>(std::size(land)))]);
        setsqowner(x, y, someowner());
        if (rnd(5) == 0) squares[x][y].corpses[rnd(CORPSEKINDS)] = static_cast<int16_t>(1 + rnd(6));
      }
    static constexpr int32_t kinds[] = {ENCH_REVELRY, ENCH_SHEPHERDS, ENCH_LORDOFTHEWILD, ENCH_PERPETUALSTORM,
                                        ENCH_MIASMA};
    for (int32_t e = 0; e < 80; e++) {
      const int32_t x = planes[rnd(3)].x0 + rnd(MW_W), y = rnd(MW_H);
      putench(kinds[rnd(static_cast<int32_t>(std::size(kinds)))], squares[x][y].owner, x, y);
    }
    for (int32_t p = 0; p < CROWDSLOTS; p++) {
      controller[p] = p == 0 ? CTRL_HUMAN : CTRL_AI;
      playerclass[p] = classes[p];
      homex[p] = static_cast<int16_t>(planes[PLANE_VELTMARK].x0 + 2 * p + 1);
      homey[p] = 3;
      // Every slot keeps its citadel and a commander there, so that no
      // conquest of the passes counts it out.
      paint(homex[p], homey[p], 1, 1, CITADEL);
      setsqowner(homex[p], homey[p], p);
      putcom(homex[p], homey[p], p, MW_SOLDIER);
    }
    // What some enchantments call up keeps troll forests: keepers arrive in
    // the middle of the pass, and storms kill some of them again.
    for (const char *name : {"Forest Shepherd", "Storm Cloud"}) {
      monster &m = montab[tmpl(name)];
      int32_t k = 0;
      while (k + 1 < MAXMONFX && m.fx[k].id != 0) k++;
      m.fx[k] = {PFX_TROLLFORESTS, 1};
    }
    bless(4, PFX_TROLLFORESTS, 1);
    bless(4, PFX_CHURCHRANK, 3);
    bless(5, FX_HATRED, 2);
    const int32_t trollitem = makeitem(7, {{PFX_TROLLFORESTS, 1}, {PFX_CHURCHRANK, 2}});
    const int32_t sunitem = makeitem(8, {{FX_BLOODSUN, 1}, {FX_HATEDKIND, 2}});
    for (int32_t n = 0; n < 600; n++) {
      const int32_t x = planes[rnd(MAXPLANES)].x0 + rnd(MW_W), y = rnd(MW_H);
      const int32_t r = rnd(12);
      const int32_t owner = r == 0 ? -1 : r < 4 ? PL_INDEPENDENTS : rnd(CROWDSLOTS);
      // The last slot keeps no forest until its enchantments call keepers up.
      const bool maykeep = owner != CROWDSLOTS - 1;
      const int32_t mnr = rnd(40) == 0 && maykeep ? WARDEN : rnd(6) == 0 ? BLESSABLE : MW_SOLDIER;
      int32_t u;
      if (n % 9 == 0 && owner >= 0) {
        const int32_t c = putcom(x, y, owner, mnr);
        u = comtab[c].unr;
        if (rnd(4) == 0) setextraability(u, FX_VASSAL, 1);
      } else {
        u = putunit(x, y, owner < 0 ? PL_INDEPENDENTS : owner, mnr);
        if (owner < 0) unittab[u].owner = -1;
      }
      switch (rnd(12)) {
        case 0: setextraability(u, FX_HATRED, 1 + rnd(3)); break;
        case 1: setextraability(u, FX_HATEDKIND, 1 + rnd(3)); break;
        case 2: setextraability(u, PFX_CHURCHRANK, 1 + rnd(4)); break;
        case 3: setextraability(u, FX_BLOODSUN, 1 + rnd(2)); break;
        case 4: unittab[u].items[rnd(3)] = static_cast<int16_t>(rnd(2) && maykeep ? trollitem : sunitem); break;
        case 5: setextraability(u, FX_EATDEAD, 40 + rnd(60)); break;
        case 6: setextraability(u, PFX_TROLLFORESTS, rnd(2) && maykeep ? 1 : -1); break;
        default: break;
      }
      if (rnd(30) == 0) unittab[u].hp = 0;
    }
    gameturn = 60;
    season = SEASON_SUMMER;
    seasonleft = SEASONMONTHS;
    eltithe = 500 + rnd(500);
  }
  // Everything the passes may change.
  static std::string snapshot() {
    std::string s = squaresnapshot();
    s.append(reinterpret_cast<const char *>(sqowners), sizeof sqowners);
    s.append(reinterpret_cast<const char *>(unittab), sizeof(unit) * static_cast<size_t>(unitlast + 1));
    s.append(reinterpret_cast<const char *>(comtab), sizeof(com) * static_cast<size_t>(comlast + 1));
    for (int32_t n = 0; n <= msglast; n++) {
      s += std::to_string(messages[n].to) + messages[n].title + messages[n].text;
      s += std::to_string(messages[n].x) + "," + std::to_string(messages[n].y);
    }
    for (int32_t p = 0; p < CROWDSLOTS; p++) s += std::to_string(playertab[p].res[RES_GOLD]) + ";";
    for (const int32_t v : {eltithe, randpos, randrot, static_cast<int32_t>(randxor), static_cast<int32_t>(rand())})
      s += std::to_string(v) + ";";
    return s;
  }
  // The world of the seed after pass, from a fresh fixture.
  std::string after(uint32_t seed, const std::function<void()> &pass) {
    again();
    crowd(seed);
    pass();
    return snapshot();
  }
};

TEST_F(MonthLateFast, PassesLeaveTheWorldAsThePlainOnes) {
  const struct {
    const char *name;
    std::function<void()> plain, fast;
  } passes[] = {
      {"square enchantments and wild places", plain::enchantmentsmonth, enchantmentsmonth},
      {"miasma", plain::swampmiasma, swampmiasma},
      {"strife", plain::runhatreds, runhatreds},
      {"conscription", plain::yearlyconscription, yearlyconscription},
      {"the tithe", plain::tithe, tithe},
  };
  for (const auto &pass : passes)
    for (const uint32_t seed : {1u, 77u, 4242u, 90001u, 5u, 12345u}) {
      SCOPED_TRACE(pass.name);
      SCOPED_TRACE(seed);
      // Two months in a row, so that the second starts where the first left
      // the world and the draws.
      auto months = [](const std::function<void()> &f) {
        return [f]() {
          for (int32_t m = 0; m < 2; m++) f();
        };
      };
      const std::string plain = after(seed, months(pass.plain));
      const std::string fast = after(seed, months(pass.fast));
      EXPECT_TRUE(plain == fast);
    }
}

// The summed ability on a plane or plane code is what it was when every
// unit was asked where it stands, whatever gives the ability.
TEST_F(MonthLateFast, PlaneSumsAreThePlainOnes) {
  for (const uint32_t seed : {2u, 31u, 555u}) {
    SCOPED_TRACE(seed);
    again();
    crowd(seed);
    for (const int32_t code : {PLANES_ALL, PLANES_MAIN, PLANE_VELTMARK, PLANE_VOID, planelast})
      for (const int32_t id : {FX_BLOODSUN, FX_HATRED, PFX_CHURCHRANK, PFX_TROLLFORESTS, FX_HATEDKIND}) {
        const int32_t sum = gplafx(code, id);
        EXPECT_EQ(sum, plain::gplafx(code, id)) << code << " " << id;
      }
  }
}

}  // namespace
