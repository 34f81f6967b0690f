#include "units/comindex.h"

#include <cstdint>
#include <functional>

#include "units/unitstore.h"

// Each unit's commander records as a list linked through the records, kept in
// commander order so that a walk meets them as a walk of the table would.
// Numbers are stored one up, so that 0 (the state at start-up) means none.
static int32_t comhead[MAXUNITS], comtail[MAXUNITS];
static int32_t comnext[MAXCOMS], comprev[MAXCOMS];
static int32_t comof[MAXCOMS];  // the list holding the record, plus one; 0 none

static bool listable(int32_t unr) { return unr >= 0 && unr < MAXUNITS; }

static void unlinkcom(int32_t cnr) {
  const int32_t u = comof[cnr] - 1;
  const int32_t prev = comprev[cnr], next = comnext[cnr];
  if (prev) comnext[prev - 1] = next;
  else comhead[u] = next;
  if (next) comprev[next - 1] = prev;
  else comtail[u] = prev;
  comof[cnr] = comnext[cnr] = comprev[cnr] = 0;
}

// Into the unit's list after the last record below it. Most lists hold one
// record; a long one (a table cleared to zeros names unit 0 throughout) is
// searched from both ends at once, so that a record joining near either end
// finds its place at once.
static void linkcom(int32_t cnr, int32_t u) {
  int32_t after = 0;
  for (int32_t back = comtail[u], front = comhead[u];; back = comprev[back - 1], front = comnext[front - 1]) {
    if (!back || back - 1 < cnr) {
      after = back;
      break;
    }
    if (front - 1 > cnr) {
      after = comprev[front - 1];
      break;
    }
  }
  const int32_t next = after ? comnext[after - 1] : comhead[u];
  comprev[cnr] = after;
  comnext[cnr] = next;
  if (after) comnext[after - 1] = cnr + 1;
  else comhead[u] = cnr + 1;
  if (next) comprev[next - 1] = cnr + 1;
  else comtail[u] = cnr + 1;
  comof[cnr] = u + 1;
}

void setcomunit(int32_t cnr, int32_t unr) {
  if (cnr < 0 || cnr >= MAXCOMS) return;
  comtab[cnr].unr = unr;
  // The list the index holds the record in decides, not the record: a record
  // written wholesale just before (cleared, copied) still leaves its old list.
  const int32_t want = listable(unr) ? unr + 1 : 0;
  if (comof[cnr] == want) return;
  if (comof[cnr]) unlinkcom(cnr);
  if (want) linkcom(cnr, want - 1);
}

void setcomunit(com &c, int32_t unr) {
  const std::less<const com *> before;
  if (!before(&c, comtab) && before(&c, comtab + MAXCOMS)) {
    setcomunit(static_cast<int32_t>(&c - comtab), unr);
    return;
  }
  // A record outside the table has no list.
  c.unr = unr;
}

void rebuildcomindex() {
  // Only the units some record is listed under have a list to empty.
  for (int32_t c = 0; c < MAXCOMS; c++)
    if (comof[c]) comhead[comof[c] - 1] = comtail[comof[c] - 1] = 0;
  for (int32_t c = 0; c < MAXCOMS; c++) {
    comof[c] = comnext[c] = comprev[c] = 0;
    const int32_t u = comtab[c].unr;
    if (!listable(u)) continue;
    // Rising commander numbers: each joins at the tail.
    comprev[c] = comtail[u];
    if (comtail[u]) comnext[comtail[u] - 1] = c + 1;
    else comhead[u] = c + 1;
    comtail[u] = c + 1;
    comof[c] = u + 1;
  }
}

int32_t firstcomof(int32_t unr) {
  if (!listable(unr)) return -1;
  return comhead[unr] - 1;
}

int32_t nextcomof(int32_t cnr) {
  if (cnr < 0 || cnr >= MAXCOMS) return -1;
  return comnext[cnr] - 1;
}

bool comindexagrees() {
  // Every list runs in rising commander order, both ways, and holds only
  // records that name its unit.
  int32_t listed = 0;
  for (int32_t u = 0; u < MAXUNITS; u++) {
    int32_t prev = 0;
    for (int32_t n = comhead[u]; n; n = comnext[n - 1]) {
      const int32_t c = n - 1;
      if (c < 0 || c >= MAXCOMS || comof[c] != u + 1 || comprev[c] != prev || comtab[c].unr != u) return false;
      if (prev && prev - 1 >= c) return false;
      if (++listed > MAXCOMS) return false;
      prev = n;
    }
    if (comtail[u] != prev) return false;
  }
  // And every record that names a unit is in a list.
  int32_t named = 0;
  for (int32_t c = 0; c < MAXCOMS; c++) {
    if (listable(comtab[c].unr)) named++;
    else if (comof[c]) return false;
  }
  return named == listed;
}
