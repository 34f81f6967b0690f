#include "classes/shoplookup.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "runtime/rng.h"
#include "units/fx.h"
#include "units/montab.h"

namespace {

constexpr uint32_t BUCKETS = 1024;
constexpr size_t LONGESTNAME = 127;      // longer names go to mn2n, which cuts them
constexpr size_t MOSTMATCHES = 100;      // mn2n keeps no more matches than this

std::vector<int32_t> buckets[BUCKETS];  // template rows by the hash of their name, ascending
bool indexed = false;

// Names compare without case in the C locale: only A to Z have other cases.
uint32_t namehash(const char *name) {
  uint32_t h = 2166136261u;
  for (const char *c = name; *c; c++) {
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

}  // namespace

void beginshoplookup() {
  for (std::vector<int32_t> &b : buckets) b.clear();
  const int32_t end = monendrow("mn2n");
  for (int32_t m = 0; m < end; m++) buckets[namehash(montab[m].name)].push_back(m);
  indexed = true;
}

void endshoplookup() { indexed = false; }

int32_t shopmn2n(const char *name, int32_t mode) {
  // Position prefixes, long names, aliases and warnings are mn2n's own.
  if (!indexed || !name || !name[0] || name[1] == ':' || (name[1] && name[2] == ':') ||
      strlen(name) > LONGESTNAME)
    return mn2n(name, mode);
  std::vector<int32_t> plain, growing;
  for (int32_t m : buckets[namehash(name)]) {
    if (strcasecmp(montab[m].name, name) != 0 || disguiserow(m)) continue;
    growing.push_back(m);
    if (monability(m, FX_GROWHP) == 0) plain.push_back(m);
  }
  // Growing forms count only when nothing else has the name.
  const std::vector<int32_t> &matches = plain.empty() ? growing : plain;
  if (matches.empty() || matches.size() >= MOSTMATCHES) return mn2n(name, mode);
  if (mode == 1 && matches.size() >= 2) return matches[static_cast<size_t>(rnd(static_cast<int32_t>(matches.size())))];
  return matches[0];
}
