/*
 * Checks the global unit, commander, template and map tables against each other and prints units
 * for debugging. bc is the way in, and its level decides how many layers run, from the commanders
 * up to a recount of the units on the map squares. Broken links from a unit to its commander are
 * cut and logged, while bad numbers, bad templates and shared units end the program; a wrong
 * square count is repaired or fatal depending on the debug level. The commander pass comes before
 * the unit pass and clears units that follow themselves, which the unit pass would let through.
 * The arrays at file scope are scratch space for a single pass.
 */
#include "units/checker.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/squarequeries.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

int32_t monfxcount(int32_t mnr) {
  const fxpair *fx = montab[mnr].fx;
  int32_t k = 0;
  while (k < MAXMONFX && fx[k].id != 0) k++;
  fatalif(k == MAXMONFX, "bc: fx not 0 term");
  return k;
}

// Takes numbers outside the table too and logs just the number, so callers can pass a broken link
// such as -1 without testing it first.
void dumpunit(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) {
    logdebug1("unr %4d\n", unr);
    return;
  }
  const unit &u = unittab[unr];
  int32_t col, row;
  findbatsquare(unr, col, row);
  logdebug1("unr %4d %15s HP %2d, own %d, cnr %d, fol %d, pos %2d,%2d, batpos %d,%d (%d*%d)\n", unr, unitname(unr),
            u.hp, u.owner, unitcom(unr), u.fol, u.x, u.y, col, row, unitwidth(unr), unitheight(unr));
}

void dumparmyteam(int32_t player, int32_t x, int32_t y) {
  printf("dumparmyteam %d  %d,%d:\n", player, x, y);
  int32_t total = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    // sameteam rather than an equal owner, so units of the player's allies are listed and added to
    // the total as well.
    if (s.hp <= 0 || s.x != x || s.y != y || !sameteam(s.owner, player)) continue;
    const int32_t str = unitstrength(u, -1, s.hp);
    printf("%20s HP %2d, str %d\n", unitname(u), s.hp, str);
    total += str;
  }
  printf("total str: %d\n", total);
  // Flushed so that the listing is out even when the program ends right afterwards.
  fflush(stdout);
}

// Ability ids that no template may carry, and ids that a template carries
// only as a plain mark of 1.
constexpr int32_t fxnevertemplate[] = {83, 84, 133, 153, 180};
constexpr int32_t fxmarkonly[] = {fxid("troll"), 150, 178, fxid("stonebeing")};
constexpr int32_t FX_NAMETYPE_LEAST = 100;
constexpr int32_t FX_MASTERY = fxid("mastery");
constexpr int32_t MAXMASTERY = 30;
constexpr int32_t MAXSPRITEVALUE = 32700;

template <size_t N>
static bool listed(const int32_t (&ids)[N], int32_t id) {
  for (int32_t i : ids)
    if (i == id) return true;
  return false;
}

static void checktemplate(int32_t m) {
  const monster &t = montab[m];
  if (t.spr >= MAXSPRITEVALUE)
    fatalexitf("Bad sprite for %s %d/%d (%d/%d)", t.name, t.spr, MAXSPRITEVALUE, m, monlast);
  // Counting first also proves that the list has its terminating 0, which bounds the loop below.
  const int32_t n = monfxcount(m);
  for (int32_t k = 0; k < n; k++) {
    const fxpair &p = t.fx[k];
    fatalif(p.id == FX_NAMETYPE && p.value < FX_NAMETYPE_LEAST, "bc: bad fx_nametype (%d:%s)", m, t.name);
    // The limit holds in both directions: -30 and 30 pass, -31 and 31 are fatal.
    fatalif(p.id == FX_MASTERY && abs(p.value) > MAXMASTERY, "bc: bad fx_mastery (%d:%s)", m, t.name);
    // An id marked as plain must have the value 1 exactly, so "troll" with 2 is as fatal as an id
    // from the forbidden list.
    fatalif(listed(fxnevertemplate, p.id) || (listed(fxmarkonly, p.id) && p.value != 1), "bc: bad fx %d (%d:%s)",
            p.id, m, t.name);
  }
  int32_t used = 0;
  while (used < MAXMONATTACKS && t.weapons[used].kind != 0) used++;
  // A full list without a free last slot is refused, because readers stop at kind 0 and need that
  // end mark.
  fatalif(used == MAXMONATTACKS, "bc: weapons not 0 term");
  for (int32_t k = 0; k < used; k++) {
    fatalif(t.weapons[k].wnr < 0, "bc: neg wnr");
    fatalif(t.spr < 0, "bc: spr < 0");
    fatalif(t.rank < -1, "bc: rank < -1");
    fatalif(t.rank > 1, "bc: rank > 1");
  }
}

// Per unit number, the first and a second commander holding it, so that a
// shared unit is found in one pass over the commanders.
static std::array<int32_t, MAXUNITS> firstholder = [] {
  // Filled with -1 because 0 is a valid commander number.
  std::array<int32_t, MAXUNITS> a;
  a.fill(-1);
  return a;
}();
// Copies the array above after it was filled; within one source file statics are initialised in
// the order they are written, so keep this one second.
static std::array<int32_t, MAXUNITS> secondholder = firstholder;

// The range test must come before the unit number is used as an index into the holder arrays.
static bool heldunit(int32_t c) { return comtab[c].unr >= 0 && comtab[c].unr <= unitlast; }

// Works in three passes: note the holders of each unit, judge each commander, then clear the
// notes. If commanders 3 and 7 both hold unit 40, the first pass stores 3 and 7, and the second
// finds 7 as the other holder when it reaches 3. Two slots are enough, since one other holder
// already proves the conflict.
static void checkcommanders(const char *label) {
  for (int32_t c = 0; c <= comlast; c++) {
    if (!heldunit(c)) continue;
    int32_t &first = firstholder[comtab[c].unr];
    if (first < 0) first = c;
    else if (secondholder[comtab[c].unr] < 0) secondholder[comtab[c].unr] = c;
  }
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0) continue;
    // The first pass skipped such numbers silently; here they become fatal, before unittab and
    // firstholder are read with them.
    if (u > unitlast) {
      logdebug1("u %d, hu %d\n", u, unitlast);
      fatalexit("bc: u>highest");
    }
    unit &s = unittab[u];
    if (s.xp == -1) {
      dumpunit(u);
      fatalexitf("bc: recycled unit has com (unr %d, cnr %d)[%s]", u, c, label);
    }
    if (s.fol == c) {
      dumpunit(u);
      logdebug1("*** unr %d following self\n", u);
      setunitfol(s, FOL_NONE);
    }
    // For a sole holder this picks the empty second slot, -1, and the test below passes.
    const int32_t other = firstholder[u] == c ? secondholder[u] : firstholder[u];
    if (other >= 0) {
      logdebug1("cnr %d vs %d\n", c, other);
      logdebug1("%s  vs  %s\n", fullcomname(c), fullcomname(other));
      dumpunit(u);
      fatalexitf("bc: com incon [%s]", label);
    }
    fatalif(s.owner >= MAXPLAYERS, "bc: bad com owner");
  }
  // Resets just the entries this call touched, which spares a fill of all MAXUNITS entries. The
  // next call relies on finding -1 everywhere.
  for (int32_t c = 0; c <= comlast; c++)
    if (heldunit(c)) firstholder[comtab[c].unr] = secondholder[comtab[c].unr] = -1;
}

static void cutlink(int32_t u, int32_t cu) {
  // Both dumps come before the cut, so the log still shows the commander number that was wrong.
  dumpunit(u);
  dumpunit(cu);
  setunitfol(u, FOL_NONE);
}

// A living unit's link to its commander: the link is cut when the commander
// is gone, belongs to another player or lies dead.
static void checkfollowing(const char *label, int32_t u) {
  const int32_t c = unittab[u].fol;
  const int32_t cu = c <= comlast ? comtab[c].unr : -1;
  // Must stay the first test, as the other branches read unittab at cu. A unit that follows itself
  // passes all three, having its own owner and hit points.
  if (cu < 0 || cu > unitlast) {
    cutlink(u, cu);
    logwarning("***Warning: %s: %s following bad com\n", label, fullunitname(u));
  } else if (unittab[cu].owner != unittab[u].owner) {
    cutlink(u, cu);
    logwarning("***Warning: %s: %s following enemy cnr (%s)\n", label, fullunitname(u), fullunitname(cu));
  } else if (unittab[cu].hp <= 0) {
    cutlink(u, cu);
    logwarning("***Warning: %s: %s following a corpse\n", label, fullunitname(u));
  }
}

static void checkunits(const char *label) {
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    // Applies to dead records as well, so every number up to unitlast must keep a valid template.
    if (s.mnr < 0 || s.mnr >= MAXMONSTERS)
      fatalexitf("bc: bad mt. u%d mt%d hp%d owner%d xy%d,%d", u, s.mnr, s.hp, s.owner, s.x, s.y);
    if (s.hp > 0 && s.fol >= 0) checkfollowing(label, u);
    // A negative x means the unit is on no square, so its coordinates are not judged.
    if (s.x < 0) continue;
    if (s.y < 0 || s.y >= worldh || s.x >= scanwidth)
      fatalexitf("unit has bad coords %d,%d (%d,%d) [%s]", s.x, s.y, scanwidth, worldh, label);
    // The plane's entry is read only when planelast reaches it; column 0 is exempt.
    if (planelast >= PLANE_VELTMARK2 && s.x != 0 && s.x >= planes[PLANE_VELTMARK2].x0)
      fatalexitf("unit is on veltmark2 %d,%d (%d,%d) [%s]", s.x, s.y, scanwidth, worldh, label);
  }
}

static void checktables() {
  for (int32_t t = 0; t <= terrainlast; t++) {
    const terrain &r = terraintab[t];
    // Only terrain that yields gold or herbs has to meet the two rules below.
    if (r.gold == 0 && r.herbs == 0) continue;
    fatalif(r.apcost < 1, "bc: Bad mpcost %d '%s'", t, r.name);
    fatalif(r.dead < 0, "bc: Bad initdeath %d '%s'", t, r.name);
  }
  for (int32_t i = 0; i <= itemlast; i++) {
    const itemdef &d = itemtab[i];
    fatalif(d.combatspell != 0 && d.spellname[0] == 0, "no spellname for item '%s'", d.name);
    fatalif(d.combatsum != 0 && d.sumname[0] == 0, "no summon for item '%s'", d.name);
  }
}

static void armydump(int32_t x, int32_t y) {
  logdebug1("armydump %d,%d:\n", x, y);
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].x == x && unittab[u].y == y) dumpunit(u);
}

// Living units per square (those of the battlefield terrain owner not
// counted) and the squares that hold any living unit.
static std::array<std::array<int16_t, MAPH>, MAPW> livingcount;
static std::array<std::array<uint8_t, MAPH>, MAPW> occupied;

// The stored unit count and army owner of every occupied square.
static void checksquares(const char *label) {
  for (auto &column : livingcount) column.fill(0);
  for (auto &column : occupied) column.fill(0);
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    // These bounds protect the array writes: during a fight checkunits is skipped, so nothing has
    // vouched for the coordinates yet.
    if (s.hp <= 0 || s.x < 0 || s.y < 0 || s.x >= MAPW || s.y >= MAPH) continue;
    occupied[s.x][s.y] = 1;
    if (s.owner != PL_TERRAIN) livingcount[s.x][s.y]++;
  }
  const bool fatalcount = debuglevel >= 3;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const int32_t stored = squnits[x][y];
      if (!occupied[x][y] && stored == 0) continue;
      const int32_t n = livingcount[x][y];
      // A stored -1 is accepted on a square with counted units: with 3 living units, -1 and 3
      // pass, while 2 is reported.
      if (n > 0 && stored != -1 && stored != n) {
        armydump(x, y);
        if (fatalcount) fatalexitf("%s: bad armyhere at %d,%d (should be %d, was %d)", label, x, y, n, stored);
        logwarning("***Warning: %s: bad armyhere at %d,%d (should be %d, was %d)\n", label, x, y, n, stored);
        updatesqarmy(x, y);
      }
      // The defender is read after the count repair above, so one set there is not reported again.
      // strongestowner is asked only when units are counted and no defender is set.
      const int32_t strongest = n > 0 && squares[x][y].defender < 0 ? strongestowner(x, y) : -1;
      if (strongest >= 0) {
        armydump(x, y);
        logwarning("***Warning: %s: bad defender at %d,%d (should be %d, was %d)\n", label, x, y, strongest,
                   squares[x][y].defender);
        updatesqarmy(x, y);
      }
      // Here -1 is wrong too: a square with nobody, or with PL_TERRAIN units alone, must store 0.
      // The count test above needs n above 0, so a square never fails both.
      if (n == 0 && stored != 0) {
        const int32_t t = squares[x][y].terrain;
        armydump(x, y);
        if (fatalcount)
          fatalexitf("%s: bad armyhere at %d,%d. tnr %d (should be %d, was %d)", label, x, y, t, 0, stored);
        logwarning("***Warning: %s: bad armyhere at %d,%d. tnr %d (should be %d, was %d)\n", label, x, y, t, 0,
                   stored);
        updatesqarmy(x, y);
      }
    }
}

void bc(const char *label, int32_t level) {
  // Checks switched off run nothing; no process is server and client at once.
  if (nochecks) return;
  if (servermode && clientmode) fatalexit("server and client at once");
  // From level 2 every template is checked.
  if (level > 1) {
    logdebug2("bc [%s] lvl %d\n", label, level);
    for (int32_t m = 0; m <= monlast; m++) checktemplate(m);
  }
  // In pad mode a level-0 checkpoint stops here, leaving the commanders be.
  if (level <= 0 && padmode > 0) return;
  // Commanders always; units from level 1, but not while a battle holds them.
  checkcommanders(label);
  if (level > 0 && !infight) checkunits(label);
  // The terrain and item tables from level 2, the square counts from level 3.
  if (level > 1) checktables();
  if (level > 2) checksquares(label);
}
