#include "worldgen/placement.h"

#include <cstdio>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/equip.h"
#include "units/followers.h"
#include "units/items.h"
#include "units/monindex.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/occupancy.h"
#include "world/squares.h"

int32_t lastpopcom = -1;
int32_t lastpopunit = -1;
int32_t lastpopcount = 0;

// A unique template that already walks the world is picked again, so that a
// name shared with other templates can place one of those.
constexpr int32_t POPULATEREPICKS = 100;
constexpr int32_t POPCOMMANDERREPICKS = 25;

// Whether a living unit holds the template: a walk of its list, whose
// records are checked because one written wholesale since it joined may name
// another template now. A template without a list is looked for in the table
// from the newest unit back, as a unique template drawn again was mostly
// placed of late.
static bool alivetemplate(int32_t mnr) {
  if (!monlisted(mnr)) {
    for (int32_t u = unitlast; u >= 0; u--)
      if (unittab[u].mnr == mnr && unittab[u].hp > 0) return true;
    return false;
  }
  for (int32_t u = firstunitof(mnr); u >= 0 && u <= unitlast; u = nextunitof(u))
    if (unittab[u].mnr == mnr && unittab[u].hp > 0) return true;
  return false;
}

// Nothing changes the units between the draws, so a template found alive
// once stays alive: the unit table is searched once per template drawn.
static int32_t pickfresh(const char *name, int32_t repicks) {
  int32_t m = indexedmn2n(name, 1);
  int32_t alive = -1;  // the last template found alive
  for (int32_t i = 0; i < repicks && m >= 0 && monability(m, FX_UNIQUE) > 0; i++) {
    if (m != alive && !alivetemplate(m)) break;
    alive = m;
    m = indexedmn2n(name, 1);
  }
  return m;
}

static bool validplayer(int32_t p, const char *name) {
  if (p >= 0 && p < MAXPLAYERS) return true;
  logwarning("*** Bad owner for '%s'\n", name);
  return false;
}

static bool isstationary(int32_t unr) { return (gmtor(unr, "isst") & MV_STATIONARY) != 0; }

// Whether each template a placement drew gets anything at creation. No
// template changes while one placement makes its units, so each is asked
// once; a name stands for a few templates at most, and any beyond the room
// kept here are asked again each time.
constexpr int32_t BAREASKED = 4;
struct bareanswers {
  int32_t mnr[BAREASKED];
  bool bare[BAREASKED];
  int32_t count;
};

static bool makesbare(bareanswers &asked, int32_t mnr) {
  for (int32_t k = 0; k < asked.count; k++)
    if (asked.mnr[k] == mnr) return asked.bare[k];
  const bool bare = equipsnothing(mnr);
  if (asked.count < BAREASKED) {
    asked.mnr[asked.count] = mnr;
    asked.bare[asked.count++] = bare;
  }
  return bare;
}

// The new units of the unit form, n times the template looked up anew; a
// template that gets nothing at creation is made without asking for it.
static int32_t placeunits(int32_t x, int32_t y, const char *name, int32_t n, int32_t owner, int32_t cmdr) {
  int32_t last = -1;
  bareanswers asked{};
  for (int32_t i = 0; i < n; i++) {
    const int32_t m = indexedmn2n(name, 1);
    const int32_t u = makesbare(asked, m) ? newbareunit(x, y, owner, FOL_NONE, m) : newunit(x, y, owner, FOL_NONE, m);
    if (u < 0) continue;
    updateshape(u);
    // A unit newunit made leads nobody: only its commander's count changes.
    if (!isstationary(u)) {
      setunitfol(u, cmdr);
      if (cmdr >= 0) resetfollowercount(cmdr);
    }
    last = u;
    lastpopcount++;
  }
  return last;
}

int32_t populate(int32_t x, int32_t y, const char *name, int32_t n, int32_t owner, int32_t cmdr) {
  lastpopcount = 0;
  // Nothing is placed without a real owner, a square on the grid and a count.
  if (!validplayer(owner, name)) return -1;
  if (x < 0 || y < 0 || x >= scanwidth || y >= worldh || x >= MAPW || y >= MAPH) {
    logdebug1("*** populate failed at %d,%d (ws %d, rws %d)\n", x, y, worldw, scanwidth);
    return -1;
  }
  if (n <= 0 && n != POP_COMMANDER) return -1;
  int32_t last;
  if (n == POP_COMMANDER) {
    // One commander; a unique template already alive is drawn again.
    lastpopcom = newcom(x, y, owner, pickfresh(name, POPULATEREPICKS));
    if (lastpopcom < 0 || lastpopcom > comlast) {
      lastpopunit = -1;
      return -1;
    }
    last = comtab[lastpopcom].unr;
    updateshape(last);
    lastpopcount = 1;
  } else {
    // n units, following cmdr unless they never move.
    last = placeunits(x, y, name, n, owner, cmdr);
    if (last < 0) {
      lastpopunit = -1;
      return -1;
    }
  }
  lastpopunit = last;
  // The square's army and owner follow the newcomers; a pending battle gets
  // its attacker.
  updatesqarmy(x, y);
  checkconqsq(x, y);
  if (squnits[x][y] == -1 && squares[x][y].attacker == -1) squares[x][y].attacker = static_cast<int16_t>(owner);
  return last;
}

int32_t popcommander(const char *name, int32_t player, int32_t x, int32_t y, const char *persname) {
  // Nothing is placed without a real owner and a square on the map; a unique
  // template already alive is drawn again.
  if (!validplayer(player, name)) return -1;
  lastpopcom = lastpopunit = -1;
  const int32_t m = pickfresh(name, POPCOMMANDERREPICKS);
  if (m < 0 || x < 0 || y < 0 || x >= MAPW || y >= MAPH) return -1;
  // The commander; the square is checked for a change of hands even when
  // none could be made.
  lastpopcom = newcom(x, y, player, m);
  if (lastpopcom < 0) {
    checkconqsq(x, y);
    return lastpopcom;
  }
  lastpopunit = comtab[lastpopcom].unr;
  updateshape(lastpopunit);
  // Its own name, when given, then the square checked for a change of hands.
  if (persname && persname[0]) snprintf(comtab[lastpopcom].name, COMNAME_SIZE, "%s", persname);
  checkconqsq(x, y);
  return lastpopcom;
}

constexpr uint64_t SEAGOING = MV_FLYING | MV_WATER | MV_FLOAT;

int32_t popfollowers(int32_t unr, const char *name, int32_t n) {
  // unr -2 stands for the commander placed last.
  if (unr == -2) unr = lastpopcom >= 0 && lastpopcom <= comlast ? comtab[lastpopcom].unr : -1;
  if (n < 1 || unr < 0 || unr >= MAXUNITS) return -1;
  const unit &u = unittab[unr];
  // The top of the hierarchy leads the newcomers.
  int32_t leader = u.fol >= 0 ? u.fol : unitcom(unr);
  if (leader >= MAXCOMS) leader = -1;
  if (leader >= 0) {
    const int32_t lu = comtab[leader].unr;
    const int32_t lowner = lu >= 0 && lu < MAXUNITS ? unittab[lu].owner : -1;
    if (lowner != u.owner) {
      logdebug1("*** warning: popfollowers, bad com owner %d %s %s\n", lowner, name, unitname(unr));
      leader = -1;
    }
  }
  // Only what flies, swims or floats joins an army at sea.
  if (!onmap(u.x, u.y) || sqiswater(u.x, u.y) == 1) {
    const int32_t m = mn2n(name, 0);
    if (m < 0 || !(montab[m].move & SEAGOING)) {
      logdebug1("popfollowers failed due to sea (%s)\n", name);
      return -1;
    }
  }
  // Beside a unit that never moves the newcomers follow nobody.
  if (isstationary(unr)) leader = -1;
  return populate(u.x, u.y, name, n, u.owner, leader);
}

void gatherfollowers(int32_t cnr) {
  if (cnr < 0 || cnr > comlast) return;
  const int32_t own = comtab[cnr].unr;
  if (own < 0 || own > unitlast || !onmap(unittab[own].x, unittab[own].y)) return;
  const unit &c = unittab[own];
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &s = unittab[u];
    if (s.hp <= 0 || s.x != c.x || s.y != c.y || s.owner != c.owner || s.fol != FOL_NONE || unitcom(u) >= 0) continue;
    if (isstationary(u) || (gmtor(u, "iss") & MV_STUPIDGROUP)) continue;
    setunitfol(s, cnr);
    resetfollowercount(cnr);
  }
}

void setholdit(int32_t x, int32_t y, int32_t on) {
  if (!onmap(x, y)) {
    logwarning("*** bad setholdit %d,%d  %d\n", x, y, on);
    return;
  }
  uint32_t &spec = squares[x][y].spec;
  if (on) {
    spec |= SQ_HOLD;
  } else if (spec & SQ_HOLD) {
    logdebug1("setholdit 0 on %s\n", sqname(x, y));
    spec &= ~SQ_HOLD;
  }
}

// A fungus lair: which fungus and how many of a lair's strength.
struct funguskind {
  const char *name;
  int32_t divisor;  // the strength divided by this; a share of it is at least 1
};
static const funguskind funguskinds[] = {
    {"Giant Mushroom", 5}, {"Death Fungus", 2}, {"Blood Fungus", 1}, {"Blood Fungus", 1},
    {"Devil Fungus", 2},   {"Blue Giant", 4},   {"Giant Morel", 4},
};

void popfungus(int32_t x, int32_t y, int32_t strength) {
  if (!onmap(x, y) || sqiswater(x, y) == 1) return;
  // Cold ground grows snow fungus half the time.
  if (squares[x][y].temp < 1 && rnd(100) < 50) {
    populate(x, y, "Snow Fungus", (strength + 2) / 3, PL_INDEPENDENTS, -1);
    return;
  }
  const funguskind &k = funguskinds[rnd(7)];
  const int32_t n = strength / k.divisor;
  populate(x, y, k.name, k.divisor > 1 && n < 1 ? 1 : n, PL_INDEPENDENTS, -1);
}

void givepopitem(const char *name) {
  rnddraw();
  const int32_t item = itemnamed(name);
  if (item < 0) logwarning("*** No item called %s", name);
  if (item <= 0 || lastpopunit < 0) return;
  giveitem(lastpopunit, item, nullptr);
  enforceitems(lastpopunit);
}
