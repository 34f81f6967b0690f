// A sum over everything the month's end may change: the squares (without the
// map view's caches), their unit counts, the unit, commander and enchantment
// tables, the messages and the game generator. Two builds whose month's end
// works alike report the same sum, so a faster build can be checked against a
// slower one on the benchmark's own world.
#pragma once
#include <cstdint>
#include <cstring>

#include "magic/enchant.h"
#include "runtime/rng.h"
#include "turn/messages.h"
#include "units/unitstore.h"
#include "world/squares.h"

inline uint64_t monthsum() {
  uint64_t h = 1469598103934665603ull;
  auto bytes = [&h](const void *p, size_t n) {
    const auto *b = static_cast<const unsigned char *>(p);
    for (size_t k = 0; k < n; k++) h = (h ^ b[k]) * 1099511628211ull;
  };
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square sq;
      memcpy(&sq, &squares[x][y], sizeof sq);
      sq.flash = 0;
      sq.showunit = sq.showcom = 0;
      sq.showmark = 0;
      sq.drawflags = sq.drawflags2 = 0;
      bytes(&sq, sizeof sq);
      bytes(&squnits[x][y], sizeof squnits[x][y]);
    }
  bytes(unittab, sizeof(unit) * static_cast<size_t>(unitlast + 1));
  bytes(comtab, sizeof(com) * static_cast<size_t>(comlast + 1));
  bytes(enchs, sizeof(ench) * static_cast<size_t>(enchlast + 1));
  for (int32_t m = 0; m <= msglast; m++) {
    bytes(&messages[m].to, sizeof messages[m].to);
    bytes(messages[m].title, strlen(messages[m].title));
    bytes(messages[m].text, strlen(messages[m].text));
  }
  bytes(&randpos, sizeof randpos);
  bytes(&randrot, sizeof randrot);
  bytes(&randxor, sizeof randxor);
  // A benchmark counter holds it exactly.
  return h & ((uint64_t{1} << 52) - 1);
}
