/*
 * Keeps the unit and commander tables from running out of free records. overpop acts when the unit
 * table is long and free records are short: it draws records at random and removes surplus ones
 * from crowded squares. recycledead instead goes through the dead and hands back their records,
 * sparing units that a statue holds or that are unique. Both rely on releaseunitrecord writing the
 * values that released recognises. No commander record may go on naming a released unit, so the
 * link is cut along with it.
 */
#include "turn/overpopulation.h"

#include <cstring>
#include <vector>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"

// The extra ability of a petrified statue: the number of the unit it holds + 1.
static constexpr int16_t FX_STATUEOF = 153;

// Free means an xp of -1, as releaseunitrecord writes it, or neither hit points nor an owner.
static bool released(const unit &s) { return (s.hp < 1 && s.owner < 0) || s.xp == -1; }

int32_t freeunitrecords() {
  // Records above unitlast are free without a look: in a table of 1000 with unitlast 899 they are
  // 900 to 999, and 999 - 899 gives 100.
  int32_t n = (MAXUNITS - 1) - unitlast;
  for (int32_t u = 0; u <= unitlast; u++) n += released(unittab[u]);
  return n;
}

int32_t freecomrecords() {
  int32_t n = (MAXCOMS - 1) - comlast;
  for (int32_t c = 0; c <= comlast; c++) n += comtab[c].unr < 0;
  return n;
}

void releaseunitrecord(int32_t unr) {
  unit &r = unittab[unr];
  memset(&r, 0, sizeof r);
  r.owner = -1;
  r.xp = -1;
  setunitfol(r, FOL_NONE);
  setunitmnr(r, 0);
  // The wipe leaves y at 0, so x alone tells that the record is on no square.
  r.x = -1;
  for (int16_t &item : r.items) item = -1;
  for (int32_t i = UNITBATWORDS - 3; i < UNITBATWORDS; i++) r.bat[i] = -1;
  markreleased(unr);
}

void releasecomrecord(int32_t cnr) {
  com &c = comtab[cnr];
  c.name[0] = 0;
  // A unit number of -1 is what freecomrecords counts as free.
  setcomunit(cnr, -1);
  c.comid = 0;
  c.plannedrit = 0;
  c.reservedfor = -1;
}

namespace {

bool placed(const unit &s) { return s.x >= 0 && s.y >= 0 && s.mnr >= 0; }

// Which unit records are a commander's own unit.
std::vector<uint8_t> owncomunits() {
  std::vector<uint8_t> own(static_cast<size_t>(unitlast + 1), 0);
  for (int32_t c = 0; c <= comlast; c++)
    if (comtab[c].unr >= 0 && comtab[c].unr <= unitlast) own[static_cast<size_t>(comtab[c].unr)] = 1;
  return own;
}

// Kills the 20th and later identical units of crowded squares. The number
// killed.
int32_t thinunits(int32_t target) {
  const std::vector<uint8_t> own = owncomunits();
  // The units of each square in unit order, so a try walks one square
  // instead of the whole table; the dead leave their square and are skipped.
  std::vector<int32_t> head(static_cast<size_t>(MAPW) * MAPH, -1), next(static_cast<size_t>(unitlast + 1), -1);
  // Walking down and linking at the head leaves each chain in rising order: units 2, 5 and 9 of a
  // square are linked as 2, 5, 9.
  for (int32_t u = unitlast; u >= 0; u--) {
    const unit &s = unittab[u];
    if (s.x < 0 || s.y < 0 || s.x >= MAPW || s.y >= MAPH) continue;
    const size_t at = static_cast<size_t>(s.x) * MAPH + static_cast<size_t>(s.y);
    next[static_cast<size_t>(u)] = head[at];
    head[at] = u;
  }
  int32_t killed = 0;
  // Many draws hit no crowded square, so the tries are bounded, and fewer than target may be
  // killed.
  const int32_t tries = target * OVERPOPTRIES > 1 ? target * OVERPOPTRIES : 1;
  for (int32_t t = 0; t < tries && killed < target; t++) {
    const int32_t r = unitlast < 1 ? 0 : rnd(unitlast + 1);
    const unit &pick = unittab[r];
    if (pick.hp <= 0 || pick.owner < 0 || !placed(pick) || own[static_cast<size_t>(r)]) continue;
    // The pick only names a square and a template. The victim is found by counting there and may
    // be another unit, even one of another owner, since owners are not compared.
    const int32_t x = pick.x, y = pick.y, mnr = pick.mnr;
    int32_t seen = 0, victim = -1;
    for (int32_t u = head[static_cast<size_t>(x) * MAPH + static_cast<size_t>(y)]; u >= 0;
         u = next[static_cast<size_t>(u)]) {
      const unit &s = unittab[u];
      if (s.hp <= 0 || s.x != x || s.y != y || s.mnr != mnr) continue;
      // Commanders' own units count towards the stack but are passed over, so the victim may stand
      // later than the 20th.
      if (++seen >= OVERPOPSTACK && !own[static_cast<size_t>(u)]) {
        victim = u;
        break;
      }
    }
    if (victim < 0) continue;
    logdebug1("overpop: kill %s\n", fullunitname(victim));
    killunit(victim);
    // The wipe comes last, because the name and the kill still need what the record holds.
    releaseunitrecord(victim);
    killed++;
  }
  return killed;
}

// Removes the fifth and later idle commanders of one template on a square.
// The number removed.
int32_t thincoms(int32_t target) {
  std::vector<int32_t> followers(static_cast<size_t>(comlast + 1), 0);
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    // Only living followers count, so a commander followed by the dead alone is idle.
    if (s.hp > 0 && s.fol >= 0 && s.fol <= comlast) followers[static_cast<size_t>(s.fol)]++;
  }
  int32_t removed = 0;
  const int32_t tries = target * OVERPOPTRIES > 1 ? target * OVERPOPTRIES : 1;
  for (int32_t t = 0; t < tries && removed < target; t++) {
    const int32_t c = comlast < 1 ? 0 : rnd(comlast + 1);
    const int32_t cu = comtab[c].unr;
    if (cu < 0 || cu > unitlast || !placed(unittab[cu])) continue;
    const int32_t x = unittab[cu].x, y = unittab[cu].y, mnr = unittab[cu].mnr;
    int32_t seen = 0, victim = -1;
    for (int32_t k = 0; k <= comlast; k++) {
      const int32_t ku = comtab[k].unr;
      if (ku < 0 || ku > unitlast) continue;
      const unit &s = unittab[ku];
      if (s.x != x || s.y != y || s.mnr != mnr) continue;
      // A commander with followers still counts towards the crowd; the search goes on to the next
      // idle one.
      if (++seen >= OVERPOPCOMS && followers[static_cast<size_t>(k)] == 0) {
        victim = k;
        break;
      }
    }
    if (victim < 0) continue;
    const int32_t vu = comtab[victim].unr;
    logdebug1("overpop: killcom %s\n", fullunitname(vu));
    killunit(vu);
    releaseunitrecord(vu);
    // Unlinking frees the commander record and keeps later tries from matching it again.
    setcomunit(victim, -1);
    removed++;
  }
  return removed;
}

}  // namespace

void overpop() {
  // This gate covers the commander table too: with a short unit table neither is thinned.
  if (unitlast <= OVERPOPUNITLAST) return;
  // Both shortages are measured before anything is removed; with 30 free records wanted and 12
  // found, the target is 18.
  const int32_t u = freeunitrecords(), c = freecomrecords();
  logdebug1("overpop check, freeunits %d  (%d), freecoms %d (%d)\n", u, OVERPOPFREEUNITS - u, c,
            OVERPOPFREECOMS - c);
  if (u < OVERPOPFREEUNITS) {
    const int32_t killed = thinunits(OVERPOPFREEUNITS - u);
    // The squares' armies are recounted only when a unit has gone.
    if (killed > 0) updateallsqarmies();
    logdebug1("overpop units done, killed %d, free %d\n", killed, freeunitrecords());
  }
  if (c < OVERPOPFREECOMS) {
    const int32_t removed = thincoms(OVERPOPFREECOMS - c);
    if (removed > 0) updateallsqarmies();
    logdebug1("overpop coms done, killed %d, free %d\n", removed, freecomrecords());
  }
}

void recycledead() {
  // Dead units a standing statue will turn back into.
  std::vector<uint8_t> statue(static_cast<size_t>(unitlast + 1), 0);
  // Statues are gathered over the whole table first, because one may have a higher number than the
  // unit it holds.
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0) continue;
    for (int32_t i = 0; i < MAXUFX && s.ufx[i] != 0; i++) {
      if (s.ufx[i] != FX_STATUEOF) continue;
      // A value of 58 means record 57; a value of 0 gives -1 and is turned away.
      const int32_t r = s.ufxval[i] - 1;
      if (r >= 0 && r <= unitlast) statue[static_cast<size_t>(r)] = 1;
      break;
    }
  }
  // The commander records of each unit, in record order.
  std::vector<int32_t> firstcom(static_cast<size_t>(unitlast + 1), -1), nextcom(static_cast<size_t>(comlast + 1), -1);
  // Walking down makes firstcom the lowest commander record of the unit, with the higher ones
  // behind it.
  for (int32_t c = comlast; c >= 0; c--) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u > unitlast) continue;
    nextcom[static_cast<size_t>(c)] = firstcom[static_cast<size_t>(u)];
    firstcom[static_cast<size_t>(u)] = c;
  }
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    // An xp of -1 marks a record already released, which needs no second round.
    if (s.hp > 0 || s.xp == -1 || statue[static_cast<size_t>(u)]) continue;
    if (unitability(u, FX_UNIQUE, FXBEST, nullptr, 0, nullptr) > 0) continue;
    const int32_t c = firstcom[static_cast<size_t>(u)];
    logdebug1("recycling unr %d, cnr %d (%s)\n", u, c, fullunitname(u));
    // Every further record naming the unit is released too, or it would keep
    // a number that is handed to the next new unit.
    for (int32_t k = c >= 0 ? nextcom[static_cast<size_t>(c)] : -1; k >= 0; k = nextcom[static_cast<size_t>(k)]) {
      logdebug1("*** recycling multi com unit: unr %d, cnr %d (%s)\n", u, k, fullunitname(u));
      // This clears the commander record but not nextcom, so the walk can go on from k.
      releasecomrecord(k);
    }
    releaseunitrecord(u);
    // c is -1 for a unit that no commander record names.
    if (c >= 0) releasecomrecord(c);
  }
}
