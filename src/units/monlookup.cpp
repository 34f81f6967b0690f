#include "units/monlookup.h"

#include <cstring>
#include <strings.h>

#include "runtime/rng.h"
#include "units/fx.h"
#include "units/montab.h"

namespace {

constexpr uint32_t BUCKETS = 1024;
constexpr size_t LONGESTNAME = 127;  // longer names go to mn2n, which cuts them
constexpr int32_t MOSTMATCHES = 100; // mn2n keeps no more matches than this

// Template rows by the hash of their name, each chain ascending: the first
// row of a bucket, then the next row of the same bucket, -1 ending.
int32_t firstrow[BUCKETS];
int32_t nextrow[MAXMONSTERS];
bool wanted = false;   // between beginmonlookup and endmonlookup
bool indexed = false;  // the buckets were found to hold the table since beginmonlookup
bool built = false;    // the buckets hold the table as it was when they were built

// What the buckets were built from: the end marker's row and the first
// HASHED bytes of every name before it. A bucket depends on nothing else,
// so while these are the same the buckets stay right, whatever else of the
// table changed; a run compares them rather than hash every name afresh.
constexpr int32_t HASHED = 8;
int32_t builtend = -1;
uint64_t builtkey[MAXMONSTERS];

uint64_t namekey(int32_t m) {
  static_assert(MONNAME_SIZE >= HASHED && sizeof(uint64_t) == HASHED);
  uint64_t key;
  memcpy(&key, montab[m].name, sizeof key);
  return key;
}

// Names compare without case in the C locale: only A to Z have other cases.
// The first few letters tell most names apart; the index is built from
// every name of the table, so a short hash pays.
uint32_t namehash(const char *name) {
  uint32_t h = 2166136261u;
  int32_t n = 0;
  for (const char *c = name; *c && n < HASHED; c++, n++) {
    const uint32_t ch = static_cast<unsigned char>(*c);
    h = (h ^ (ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch)) * 16777619u;
  }
  return h % BUCKETS;
}

// A row mn2n never answers: the one or two rows after a template that looks
// like something else hold its disguise.
bool disguiserow(int32_t m) {
  return (m >= 1 && monability(m - 1, FX_LOOKSLIKE) == 1) || (m >= 2 && monability(m - 2, FX_LOOKSLIKE) == 2);
}

void buildindex() {
  for (int32_t &f : firstrow) f = -1;
  builtend = monendrow("mn2n");
  // Rows go in from the last so that each chain reads in table order.
  for (int32_t m = builtend - 1; m >= 0; m--) {
    int32_t &first = firstrow[namehash(montab[m].name)];
    nextrow[m] = first;
    first = m;
    builtkey[m] = namekey(m);
  }
  built = true;
}

// The table still ends where it ended and begins every name as it did.
bool builtfromtable() {
  if (!built || montab[builtend].spr != MONEND_SPR) return false;
  for (int32_t m = 0; m < builtend; m++)
    if (montab[m].spr == MONEND_SPR || namekey(m) != builtkey[m]) return false;
  return true;
}

// A run that looks nothing up by plain name pays nothing for the index.
void readyindex() {
  if (!builtfromtable()) buildindex();
  indexed = true;
}

}  // namespace

// Runs open inside a run (a summoning within a fight) join it: the table
// holds still for the outer run too, so its index and masks stay good, and
// only the outer run's end ends them.
static int32_t rundepth = 0;

void beginmonlookup() {
  if (rundepth++ > 0) return;
  wanted = true;
  indexed = false;
  startfxmasks();
}

void endmonlookup() {
  if (rundepth > 1) {
    rundepth--;
    return;
  }
  rundepth = 0;
  wanted = indexed = false;
  stopfxmasks();
}

int32_t indexedmn2n(const char *name, int32_t mode) {
  // Long names, aliases and warnings are mn2n's own.
  if (!wanted || !name || !name[0] || strlen(name) > LONGESTNAME) return mn2n(name, mode);
  // A position prefix "n:" or "nn:" picks the n-th match, read as mn2n reads it.
  int32_t index = -1;
  const char *rest = name;
  if (name[1] == ':') {
    index = name[0] - '0';
    rest = name + 2;
  } else if (name[1] && name[2] == ':') {
    index = (name[0] - '0') * 10 + (name[1] - '0');
    rest = name + 3;
  }
  if (!rest[0]) return mn2n(name, mode);
  if (!indexed) readyindex();
  // Beyond MOSTMATCHES of either kind mn2n's own cut decides.
  int32_t plain[MOSTMATCHES], growing[MOSTMATCHES];
  int32_t nplain = 0, ngrowing = 0;
  for (int32_t m = firstrow[namehash(rest)]; m >= 0; m = nextrow[m]) {
    if (strcasecmp(montab[m].name, rest) != 0 || disguiserow(m)) continue;
    if (ngrowing == MOSTMATCHES) return mn2n(name, mode);
    growing[ngrowing++] = m;
    if (monability(m, FX_GROWHP) == 0) plain[nplain++] = m;
  }
  // Growing forms count only when nothing else has the name.
  const int32_t *matches = nplain > 0 ? plain : growing;
  const int32_t count = nplain > 0 ? nplain : ngrowing;
  if (count == 0 || count >= MOSTMATCHES) return mn2n(name, mode);
  if (index >= 0) return index < count ? matches[index] : -1;
  if (mode == 1 && count >= 2) return matches[rnd(count)];
  return matches[0];
}
