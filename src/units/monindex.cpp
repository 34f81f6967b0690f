#include "units/monindex.h"

#include <cstdint>
#include <functional>

#include "units/unitstore.h"

// Each template's units as a list linked through the units, kept in unit
// order so that a walk meets them as a walk of the table would. Numbers are
// stored one up, so that 0 (the state at start-up) means none.
static int32_t monhead[MAXMONSTERS], montail[MAXMONSTERS];
static int32_t monnext[MAXUNITS], monprev[MAXUNITS];
static int32_t monof[MAXUNITS];  // the list holding the unit, plus one; 0 none

bool monlisted(int32_t mnr) { return mnr > 0 && mnr < MAXMONSTERS; }

static void unlinkunit(int32_t unr) {
  const int32_t m = monof[unr] - 1;
  const int32_t prev = monprev[unr], next = monnext[unr];
  if (prev) monnext[prev - 1] = next;
  else monhead[m] = next;
  if (next) monprev[next - 1] = prev;
  else montail[m] = prev;
  monof[unr] = monnext[unr] = monprev[unr] = 0;
}

// Into the template's list after the last unit below it. The search runs
// from both ends at once, so that a unit joining near either end of a long
// list (a new unit mostly joins at the tail) finds its place at once.
static void linkunit(int32_t unr, int32_t m) {
  int32_t after = 0;
  for (int32_t back = montail[m], front = monhead[m];; back = monprev[back - 1], front = monnext[front - 1]) {
    if (!back || back - 1 < unr) {
      after = back;
      break;
    }
    if (front - 1 > unr) {
      after = monprev[front - 1];
      break;
    }
  }
  const int32_t next = after ? monnext[after - 1] : monhead[m];
  monprev[unr] = after;
  monnext[unr] = next;
  if (after) monnext[after - 1] = unr + 1;
  else monhead[m] = unr + 1;
  if (next) monprev[next - 1] = unr + 1;
  else montail[m] = unr + 1;
  monof[unr] = m + 1;
}

void (*unitmnrhook)(int32_t unr) = nullptr;

void setunitmnr(int32_t unr, int32_t mnr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  unittab[unr].mnr = static_cast<int16_t>(mnr);
  if (unitmnrhook) unitmnrhook(unr);
  // The list the index holds the unit in decides, not the record: a record
  // written wholesale just before (cleared, copied) still leaves its old list.
  const int32_t stored = unittab[unr].mnr;
  const int32_t want = monlisted(stored) ? stored + 1 : 0;
  if (monof[unr] == want) return;
  if (monof[unr]) unlinkunit(unr);
  if (want) linkunit(unr, want - 1);
}

void setunitmnr(unit &u, int32_t mnr) {
  const std::less<const unit *> before;
  if (!before(&u, unittab) && before(&u, unittab + MAXUNITS)) {
    setunitmnr(static_cast<int32_t>(&u - unittab), mnr);
    return;
  }
  // A record outside the table (a template being filled) has no list.
  u.mnr = static_cast<int16_t>(mnr);
}

void rebuildmonindex() {
  // Only the templates some unit is listed under have a list to empty.
  for (int32_t u = 0; u < MAXUNITS; u++)
    if (monof[u]) monhead[monof[u] - 1] = montail[monof[u] - 1] = 0;
  for (int32_t u = 0; u < MAXUNITS; u++) {
    monof[u] = monnext[u] = monprev[u] = 0;
    const int32_t m = unittab[u].mnr;
    if (!monlisted(m)) continue;
    // Rising unit numbers: each joins at the tail.
    monprev[u] = montail[m];
    if (montail[m]) monnext[montail[m] - 1] = u + 1;
    else monhead[m] = u + 1;
    montail[m] = u + 1;
    monof[u] = m + 1;
  }
}

int32_t firstunitof(int32_t mnr) {
  if (!monlisted(mnr)) return -1;
  return monhead[mnr] - 1;
}

int32_t nextunitof(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return -1;
  return monnext[unr] - 1;
}

bool monindexagrees() {
  // Every list runs in rising unit order, both ways, and holds only units
  // whose record names its template; template 0 has no list at all.
  if (monhead[0] || montail[0]) return false;
  int32_t listed = 0;
  for (int32_t m = 1; m < MAXMONSTERS; m++) {
    int32_t prev = 0;
    for (int32_t n = monhead[m]; n; n = monnext[n - 1]) {
      const int32_t u = n - 1;
      if (u < 0 || u >= MAXUNITS || monof[u] != m + 1 || monprev[u] != prev || unittab[u].mnr != m) return false;
      if (prev && prev - 1 >= u) return false;
      if (++listed > MAXUNITS) return false;
      prev = n;
    }
    if (montail[m] != prev) return false;
  }
  // And every unit that names a listed template is in a list.
  int32_t named = 0;
  for (int32_t u = 0; u < MAXUNITS; u++) {
    if (monlisted(unittab[u].mnr)) named++;
    else if (monof[u]) return false;
  }
  return named == listed;
}
