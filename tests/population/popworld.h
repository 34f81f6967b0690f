// Fixture worlds for the population tests: the unit tables of the unit tests
// with the compiled-in items, on a main world of one terrain of any size.
#pragma once
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"

class popworld : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    usecompileditems();
    mapsetup.indepstrength = 1;
    mapsetup.society = SOC_AGRICULTURAL;  // density 0
  }
  void TearDown() override {
    mapsetup.indepstrength = 1;
    unitworld::TearDown();
  }
  // Plane 0 alone, w x h squares of terrain t.
  static void mainplane(int32_t w, int32_t h, int16_t t) {
    makeworld({{w, h, t}});
    clearunits();
  }
 public:
  // No units, no commanders, nothing lying on the squares.
  static void clearunits() {
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    resetfollowercount(-1);
    memset(squnits, 0, sizeof squnits);
    memset(sqitems, 0xff, sizeof sqitems);
  }
};

// Living units of a template name (any case) on a square; an empty name
// counts every unit.
inline int32_t unitsof(int32_t x, int32_t y, const char *name = "") {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp <= 0 || un.x != x || un.y != y) continue;
    if (name[0] == 0 || strcasecmp(montab[un.mnr].name, name) == 0) n++;
  }
  return n;
}

// A template name and how many of it a square may hold.
struct tally {
  const char *name;
  int32_t lo, hi;
};

// Checks each tally and that nothing else stands on the square.
inline void expectonly(int32_t x, int32_t y, const std::vector<tally> &counts) {
  int32_t named = 0;
  for (const tally &t : counts) {
    SCOPED_TRACE(t.name);
    const int32_t n = unitsof(x, y, t.name);
    EXPECT_GE(n, t.lo);
    EXPECT_LE(n, t.hi);
    named += n;
  }
  EXPECT_EQ(unitsof(x, y), named);
}

inline bool holds(int32_t x, int32_t y) { return (squares[x][y].spec & SQ_HOLD) != 0; }

// Items lying on a square.
inline int32_t itemsonsquare(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int16_t item : sqitems[x][y]) n += item >= 0;
  return n;
}

// The commanders whose living units stand on the square.
inline std::vector<int32_t> commandersat(int32_t x, int32_t y) {
  std::vector<int32_t> found;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u >= 0 && unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) found.push_back(c);
  }
  return found;
}

// Every unit (square, template, owner, leader, first item) and the flags and
// items of each square of a w x h block from column x0: what a population
// pass leaves, for comparing two passes.
inline std::vector<int32_t> popsnapshot(int32_t x0, int32_t w, int32_t h) {
  std::vector<int32_t> placed;
  for (int32_t u = 0; u <= unitlast; u++)
    placed.insert(placed.end(), {unittab[u].x, unittab[u].y, unittab[u].mnr, unittab[u].owner, unittab[u].fol,
                                 unittab[u].items[0]});
  for (int32_t i = 0; i < w; i++)
    for (int32_t j = 0; j < h; j++) {
      placed.push_back(static_cast<int32_t>(squares[x0 + i][j].spec));
      placed.insert(placed.end(), std::begin(sqitems[x0 + i][j]), std::end(sqitems[x0 + i][j]));
    }
  return placed;
}
