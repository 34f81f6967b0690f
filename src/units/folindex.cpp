#include "units/folindex.h"

#include <cstdint>
#include <functional>

#include "runtime/log.h"
#include "units/unitstore.h"

// Each commander's followers as a list linked through the units, kept in unit
// order so that a walk meets them as a walk of the table would. Numbers are
// stored one up, so that 0 (the state at start-up) means none.
static int32_t folhead[MAXCOMS], foltail[MAXCOMS];
static int32_t folnext[MAXUNITS], folprev[MAXUNITS];
static int32_t folof[MAXUNITS];  // the list holding the unit, plus one; 0 none
// Units whose link lies beyond the commander table, so that the walks of
// the lists still stop the game on one as the walks of the table did.
static bool folbad[MAXUNITS];
static int32_t badfols;

static bool listable(int32_t fol) { return fol >= 0 && fol < MAXCOMS; }

static void unlinkunit(int32_t unr) {
  const int32_t c = folof[unr] - 1;
  const int32_t prev = folprev[unr], next = folnext[unr];
  if (prev) folnext[prev - 1] = next;
  else folhead[c] = next;
  if (next) folprev[next - 1] = prev;
  else foltail[c] = prev;
  folof[unr] = folnext[unr] = folprev[unr] = 0;
}

// Into the commander's list after the last member below it. The search
// runs from both ends at once, so that a unit joining near either end of a
// long list (most join at the tail) finds its place at once.
static void linkunit(int32_t unr, int32_t c) {
  int32_t after = 0;
  for (int32_t back = foltail[c], front = folhead[c];; back = folprev[back - 1], front = folnext[front - 1]) {
    if (!back || back - 1 < unr) {
      after = back;
      break;
    }
    if (front - 1 > unr) {
      after = folprev[front - 1];
      break;
    }
  }
  const int32_t next = after ? folnext[after - 1] : folhead[c];
  folprev[unr] = after;
  folnext[unr] = next;
  if (after) folnext[after - 1] = unr + 1;
  else folhead[c] = unr + 1;
  if (next) folprev[next - 1] = unr + 1;
  else foltail[c] = unr + 1;
  folof[unr] = c + 1;
}

void setunitfol(int32_t unr, int32_t fol) {
  if (unr < 0 || unr >= MAXUNITS) return;
  unittab[unr].fol = fol;
  if (folbad[unr] != (fol >= MAXCOMS)) {
    folbad[unr] = fol >= MAXCOMS;
    badfols += folbad[unr] ? 1 : -1;
  }
  // The list the index holds the unit in decides, not the record: a record
  // written wholesale just before (cleared, copied) still leaves its old list.
  const int32_t want = listable(fol) ? fol + 1 : 0;
  if (folof[unr] == want) return;
  if (folof[unr]) unlinkunit(unr);
  if (want) linkunit(unr, want - 1);
}

void setunitfol(unit &u, int32_t fol) {
  const std::less<const unit *> before;
  if (!before(&u, unittab) && before(&u, unittab + MAXUNITS)) {
    setunitfol(static_cast<int32_t>(&u - unittab), fol);
    return;
  }
  // A record outside the table (a template being filled) has no list.
  u.fol = fol;
}

void rebuildfolindex() {
  for (int32_t c = 0; c < MAXCOMS; c++) folhead[c] = foltail[c] = 0;
  badfols = 0;
  for (int32_t u = 0; u < MAXUNITS; u++) {
    folof[u] = folnext[u] = folprev[u] = 0;
    const int32_t c = unittab[u].fol;
    folbad[u] = c >= MAXCOMS;
    if (folbad[u]) badfols++;
    if (!listable(c)) continue;
    // Rising unit numbers: each joins at the tail.
    folprev[u] = foltail[c];
    if (foltail[c]) folnext[foltail[c] - 1] = u + 1;
    else folhead[c] = u + 1;
    foltail[c] = u + 1;
    folof[u] = c + 1;
  }
}

int32_t firstfollower(int32_t cnr) {
  if (!listable(cnr)) return -1;
  return folhead[cnr] - 1;
}

int32_t nextfollower(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return -1;
  return folnext[unr] - 1;
}

void checkfollowerlinks() {
  if (badfols == 0) return;
  for (int32_t u = 0; u <= unitlast; u++) fatalif(unittab[u].fol >= MAXCOMS, "gfol");
}

bool folindexagrees() {
  // Every list runs in rising unit order, both ways, and holds only units
  // whose record names its commander.
  int32_t listed = 0;
  for (int32_t c = 0; c < MAXCOMS; c++) {
    int32_t prev = 0;
    for (int32_t n = folhead[c]; n; n = folnext[n - 1]) {
      const int32_t u = n - 1;
      if (u < 0 || u >= MAXUNITS || folof[u] != c + 1 || folprev[u] != prev || unittab[u].fol != c) return false;
      if (prev && prev - 1 >= u) return false;
      if (++listed > MAXUNITS) return false;
      prev = n;
    }
    if (foltail[c] != prev) return false;
  }
  // And every unit that names a commander is in a list.
  int32_t named = 0, bad = 0;
  for (int32_t u = 0; u < MAXUNITS; u++) {
    if (listable(unittab[u].fol)) named++;
    else if (folof[u]) return false;
    if (folbad[u] != (unittab[u].fol >= MAXCOMS)) return false;
    if (folbad[u]) bad++;
  }
  return named == listed && bad == badfols;
}
