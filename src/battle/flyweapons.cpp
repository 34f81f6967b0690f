#include "battle/flyweapons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/weapon.h"
#include "battle/weaponattack.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitstore.h"

const int32_t flybasespeed[FLYMODES] = {1000000, 230000, 140000, 240000, 340000, 1000000, 140000,
                                        1000000, 640000, 340000, 240000, 340000, 340000};
flywep flyweps[MAXFLYWEPS];
int32_t flyweplast = -1;
void (*drawflywephook)(int32_t, float, float) = nullptr;

namespace {

constexpr int32_t FLYTICKPACE = 25;     // the display time of one step: (pace * 25 + 5000) / 10,000
constexpr int32_t FLYTICKROUND = 5000;
constexpr int32_t FLYTICKSCALE = 10000;
constexpr int32_t FLYCELL = 50;         // hundredths of a cell per half cell

// The units the current volley struck, so that a new volley clears only them.
int32_t volleystruck[MAXUNITS];
int32_t volleystruckcount = 0;

// The table starts with every record free.
const bool flywepsfree = (clearflyweps(), true);

int32_t basespeed(int32_t mode) {
  if (mode >= 0 && mode < FLYMODES) return flybasespeed[mode];
  return FLYFASTSPEED;
}

// Every record below this one is in use, so the search for the lowest free
// record starts here: a volley of many cells launches each projectile
// without walking past the ones it has launched. Records leave the table
// only through freeflywep and clearflyweps, which move the mark down.
int32_t freefrom = 0;

int32_t freerecord() {
  const int32_t top = std::min(flyweplast + 1, MAXFLYWEPS - 1);
  for (int32_t i = freefrom; i <= top; i++)
    if (flyweps[i].weapon == FLYFREE) return i;
  // A record freed by hand below the mark is still found when nothing above is.
  for (int32_t i = 0; i < freefrom && i <= top; i++)
    if (flyweps[i].weapon == FLYFREE) return i;
  return -1;
}

// The centre of the footprint anchored at the cell, in half cells.
void footcentre(int32_t col, int32_t row, int32_t &hx, int32_t &hy) {
  const int32_t u = col >= 0 && row >= 0 ? getbatunit(col, row) : -1;
  hx = 2 * col + (u >= 0 ? unitwidth(u) : 1);
  hy = 2 * row + (u >= 0 ? unitheight(u) : 1);
}

void freeflywep(int32_t i) {
  flyweps[i].weapon = FLYFREE;
  freefrom = std::min(freefrom, i);
  while (flyweplast >= 0 && flyweps[flyweplast].weapon == FLYFREE) flyweplast--;
}

// The arriving projectile strikes its cell, sparing what its volley has struck.
void strike(const flywep &f, int32_t col, int32_t row) {
  int32_t victim = -1;
  if (batcell(col, row)) {
    victim = getbatunit(col, row);
    if (victim < 0) victim = getbatterr(col, row, 0);
  }
  if (victim >= 0 && victim < MAXUNITS) {
    if (volleyhit[victim] && !volleyrepeat) {
      if (debuglevel >= 2) logdebug2("already flywhacked %s, skipping this one\n", unitname(victim));
      return;
    }
    if (!volleyhit[victim] && volleystruckcount < MAXUNITS) volleystruck[volleystruckcount++] = victim;
    volleyhit[victim] = 1;
  }
  doweaponattack(f.attacker, f.weapon, f.value, f.kind, col, row, f.area, 0, 0);
}

void arrive(int32_t i) {
  const flywep f = flyweps[i];
  const int32_t col = f.targetx / 2, row = f.targety / 2;
  if (debuglevel >= 2) logdebug2("flywep %d arrived at %d,%d\n", i, col, row);
  if (f.weapon != FLYDRAIN) strike(f, col, row);
  freeflywep(i);
}

void display(int32_t ms) {
  if (batsteps.display) batsteps.display(ms);
}

// The steps, up to most, before any projectile in flight arrives.
int32_t quietsteps(int32_t most) {
  int32_t quiet = most;
  for (int32_t i = 0; i <= flyweplast && quiet > 0; i++) {
    const flywep &f = flyweps[i];
    if (f.weapon == FLYFREE) continue;
    const int32_t need = f.progress > FLYARRIVED ? 1 : (FLYARRIVED - f.progress) / std::max(f.speed, 1) + 1;
    quiet = std::min(quiet, need - 1);
  }
  return quiet;
}

// A run with nothing to draw keeps each record's progress as of a step of
// its own and the step it arrives on, so that the steps between arrivals
// cost nothing and an arrival step visits the records only to find those
// due. The index of the record the run is at tells whether a record added
// meanwhile is stepped on the current step too: one above it is.
bool lazyrun = false;
int32_t lazystep = 0, lazyat = -1;
int32_t flybase[MAXFLYWEPS];  // the step the progress stands at
int32_t flydue[MAXFLYWEPS];   // the step the record arrives on

// The step the record arrives on, its progress standing at step base.
int32_t dueafter(const flywep &f, int32_t base) {
  const int32_t speed = std::max(f.speed, 1);
  return base + (f.progress > FLYARRIVED ? 1 : (FLYARRIVED - f.progress) / speed + 1);
}

// The progress of the record brought to the step.
void bringto(int32_t i, int32_t step) {
  flywep &f = flyweps[i];
  f.progress += (step - flybase[i]) * std::max(f.speed, 1);
  flybase[i] = step;
}

// The arrivals of a lazy run still to come, as keys of the step they are due
// on and the record, taken smallest first: the plain run resolves a step's
// arrivals in record order, and so does the order of the keys. A record
// added on the current step above the record arriving gets a key of the
// current step above the arriving record's, so it still arrives on this
// step, as the plain run's walk would reach it.
// The records in flight when the run starts have their keys sorted once,
// and only those due within the run: a run of a few steps while many records
// fly (a chain launched one by one runs after each launch) looks at each
// record once rather than ordering them all. A record added meanwhile goes
// into a heap whose top is its earliest; the next arrival is the smaller of
// the two heads. Each record in flight has at most one key, taken when the
// record arrives.
constexpr int32_t FLYKEYBITS = 16;  // MAXFLYWEPS fits below
static_assert(MAXFLYWEPS <= (1 << FLYKEYBITS));
int64_t flystartkeys[MAXFLYWEPS];  // sorted, the next one at flystartat
int32_t flystartcount = 0, flystartat = 0;
int64_t flykeys[MAXFLYWEPS];       // the heap of the records added
int32_t flykeycount = 0;

int64_t duekey(int32_t i) { return (int64_t{flydue[i]} << FLYKEYBITS) | i; }

void pushdue(int32_t i) {
  if (flykeycount >= MAXFLYWEPS) return;
  flykeys[flykeycount++] = duekey(i);
  std::push_heap(flykeys, flykeys + flykeycount, std::greater<int64_t>());
}

// A record added while a lazy run goes on.
void noteadded(int32_t i) {
  if (!lazyrun) return;
  flybase[i] = i > lazyat ? lazystep - 1 : lazystep;
  flydue[i] = dueafter(flyweps[i], flybase[i]);
  pushdue(i);
}

// Forgets every key still to come; an arrival that starts a run of its own
// leaves the run it arrived in nothing more to take.
void dropdue() {
  flystartcount = flystartat = 0;
  flykeycount = 0;
}

// runflyweps with nothing drawn and no display: the steps of the plain run
// that move no record to its target are taken at once, and the records due
// on a step are found from the keys instead of walks of the table.
void lazyflyweps(int32_t last) {
  dropdue();
  for (int32_t i = 0; i <= flyweplast; i++)
    if (flyweps[i].weapon != FLYFREE) {
      flybase[i] = 0;
      flydue[i] = dueafter(flyweps[i], 0);
      // One due after the run's last step is never taken in it.
      if (flydue[i] <= last) flystartkeys[flystartcount++] = duekey(i);
    }
  std::sort(flystartkeys, flystartkeys + flystartcount);
  lazyrun = true;
  while (flystartat < flystartcount || flykeycount > 0) {
    const bool fromstart = flykeycount == 0 || (flystartat < flystartcount && flystartkeys[flystartat] < flykeys[0]);
    const int64_t key = fromstart ? flystartkeys[flystartat] : flykeys[0];
    const int32_t step = static_cast<int32_t>(key >> FLYKEYBITS);
    const int32_t i = static_cast<int32_t>(key & ((1 << FLYKEYBITS) - 1));
    if (step > last) break;
    if (fromstart) {
      flystartat++;
    } else {
      std::pop_heap(flykeys, flykeys + flykeycount, std::greater<int64_t>());
      flykeycount--;
    }
    if (flyweps[i].weapon == FLYFREE || flydue[i] != step) continue;
    lazystep = step;
    lazyat = i;
    bringto(i, step);
    arrive(i);
  }
  lazyat = -1;
  dropdue();
  lazyrun = false;
  for (int32_t i = 0; i <= flyweplast; i++)
    if (flyweps[i].weapon != FLYFREE) bringto(i, last);
}

}  // namespace

void clearvolley() {
  // A volley strikes few units; clearing the whole table would cost more.
  if (volleystruckcount >= MAXUNITS) memset(volleyhit, 0, sizeof volleyhit);
  else
    for (int32_t i = 0; i < volleystruckcount; i++) volleyhit[volleystruck[i]] = 0;
  volleystruckcount = 0;
}

void clearflyweps() {
  for (flywep &f : flyweps) f.weapon = FLYFREE;
  flyweplast = -1;
  freefrom = 0;
  dropdue();
}

int32_t flydistance(int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
  const int64_t dx = int64_t{FLYCELL} * (sx - tx), dy = int64_t{FLYCELL} * (sy - ty);
  const int64_t sq = dx * dx + dy * dy;
  int64_t d = static_cast<int64_t>(std::sqrt(static_cast<double>(sq)));
  while (d * d > sq) d--;
  while ((d + 1) * (d + 1) <= sq) d++;
  d = std::min<int64_t>(d, FLYMAXDIST);
  return d < 2 ? 1 : static_cast<int32_t>(d);
}

int32_t addflywep(int32_t attacker, int32_t weapon, int64_t value, int32_t kind, int32_t col, int32_t row,
                  int32_t tcol, int32_t trow, int32_t area) {
  const int32_t i = freerecord();
  if (i < 0) {
    logdebug1("*** out of flywep\n");
    return -1;
  }
  if (col < 0 || row < 0) return -1;
  flyweplast = std::max(flyweplast, i);
  freefrom = i + 1;
  flywep &f = flyweps[i];
  f.attacker = attacker;
  f.weapon = weapon;
  f.value = value;
  f.kind = kind;
  f.area = area;
  f.progress = 0;
  footcentre(col, row, f.startx, f.starty);
  f.targetx = 2 * tcol + 1;
  f.targety = 2 * trow + 1;
  f.mode = weapon >= 0 && weapon < MAXWEAPONS ? weapontab[weapon].flymode : 0;
  f.visual = weapon >= 0 && weapon < MAXWEAPONS ? weapontab[weapon].flylook : 0;
  // Falling, sweeping and rising missiles start off the line between the two.
  if (f.mode == 9) {
    const int32_t r = rnd(10);
    f.startx = 2 * tcol + r / 3 + 17;
    f.starty = f.targety + r + 40;
  } else if (f.mode == 10) {
    const int32_t r = rnd(20);
    f.startx = 2 * tcol - r;
    f.starty = f.targety;
  } else if (f.mode == 11) {
    f.startx = 2 * tcol - 1;
    f.starty = 2 * trow + 41;
  }
  const int32_t d = flydistance(f.startx, f.starty, f.targetx, f.targety);
  f.speed = basespeed(f.mode) / d;
  noteadded(i);
  if (debuglevel >= 2)
    logdebug2("addflywep: mode %d, fx %d, dist = %d, partspeed = %d\n", f.mode, f.visual, d, f.speed);
  return i;
}

int32_t addflyonunits(int32_t caster, int32_t victim) {
  int32_t cc, cr, vc, vr;
  if (!findbatsquare(caster, cc, cr) || !findbatsquare(victim, vc, vr)) return -1;
  const int32_t i = freerecord();
  if (i < 0) {
    logdebug1("*** out of flywep\n");
    return -1;
  }
  flyweplast = std::max(flyweplast, i);
  freefrom = i + 1;
  flywep &f = flyweps[i];
  f = {caster, FLYDRAIN, 0, 0, 0, 0, 0, 0, FLYDRAINMODE, FLYDRAINLOOK, 0, 0, -1};
  f.startx = 2 * cc + unitwidth(caster);
  f.starty = 2 * cr + unitheight(caster);
  f.targetx = 2 * vc + unitwidth(victim);
  f.targety = 2 * vr + unitheight(victim);
  const int32_t d = flydistance(f.startx, f.starty, f.targetx, f.targety);
  f.speed = basespeed(FLYDRAINMODE) / d;
  noteadded(i);
  logdebug2("addflyonunits: mode %d, fx %d, dist = %d, partspeed = %d\n", f.mode, f.visual, d, f.speed);
  return i;
}

bool flydrawnonstep(int32_t mode, int32_t step) {
  if (step % 4 == 0) return true;
  if (step % 2 == 1) return mode == 0 || mode == 1 || mode == 5 || mode == 7 || mode == 12;
  return mode == 0 || mode == 1 || mode == 4 || mode == 5 || mode == 7 || mode == 8;
}

void runflyweps(int32_t steps) {
  const int32_t last = steps < 0 ? FLYDONESTEPS : steps;
  if ((!batshow || !drawflywephook) && !batsteps.display) {
    lazyflyweps(last);
    return;
  }
  for (int32_t step = 1; step <= last && flyweplast >= 0; step++) {
    // With nothing drawn and no display to run, the steps before the next
    // arrival only move the projectiles on: they are taken at once.
    if ((!batshow || !drawflywephook) && !batsteps.display) {
      const int32_t quiet = quietsteps(last - step);
      if (quiet > 0) {
        for (int32_t i = 0; i <= flyweplast; i++)
          if (flyweps[i].weapon != FLYFREE) flyweps[i].progress += quiet * std::max(flyweps[i].speed, 1);
        step += quiet;
      }
    }
    for (int32_t i = 0; i <= flyweplast; i++) {
      flywep &f = flyweps[i];
      if (f.weapon == FLYFREE) continue;
      f.progress += std::max(f.speed, 1);
      if (f.progress > FLYARRIVED) arrive(i);
    }
    if (batshow)
      for (int32_t i = 0; i <= flyweplast; i++)
        if (flyweps[i].weapon != FLYFREE && flydrawnonstep(flyweps[i].mode, step)) drawflywep(i);
    display((batpace * FLYTICKPACE + FLYTICKROUND) / FLYTICKSCALE);
  }
}

void flywepscreenpos(int32_t index, float &x, float &y) {
  const flywep &f = flyweps[index];
  const float t = static_cast<float>(f.progress) / 100000.0f;
  const auto place = [](int32_t h, float origin) {
    return origin + static_cast<float>(h / 2) * batview.cell + ((h & 1) ? batview.cell / 2 : 0.0f);
  };
  const float sx = place(f.startx, batview.x0), sy = place(f.starty, batview.y0);
  const float tx = place(f.targetx, batview.x0), ty = place(f.targety, batview.y0);
  x = sx + (tx - sx) * t;
  y = sy + (ty - sy) * t - batview.cell / 10.0f;
}

void drawflywep(int32_t index) {
  if (index < 0 || index >= MAXFLYWEPS || !drawflywephook) return;
  const flywep &f = flyweps[index];
  if (f.weapon == FLYFREE || f.mode <= 0) return;
  float x, y;
  flywepscreenpos(index, x, y);
  drawflywephook(f.mode == 1 ? FLYARROWLOOK : f.visual, x, y);
}
