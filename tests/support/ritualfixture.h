// Ritual tables for the tests of the magic rules: the rows a test needs,
// each with its path, level, costs, effects and flags, behind the blank rows
// of a cleared table. The unit world's TearDown puts the compiled-in table
// back.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "magic/rituals.h"

struct ritcost {
  int32_t kind, amount;
};

// Rows 1..last become blank, row last + 1 the end record and the rows behind
// it blank too; the table is counted.
inline void blankrituals(int32_t last) {
  memset(&rittab[1], 0, sizeof rittab - sizeof rittab[0]);
  ritual &end = rittab[last + 1];
  memset(&end, 0, sizeof end);
  snprintf(end.name, RITUALNAME_SIZE, "end");
  end.pow = end.level = RITEND_POW;
  end.cost[0][0] = -1;
  end.terr = -1;
  initrituals();
}

// Row rnr as a ritual of the test's own; its number.
inline int32_t makeritual(int32_t rnr, const char *name, int32_t pow, int32_t level,
                          std::initializer_list<ritcost> costs = {}, std::initializer_list<ritualeffect> fx = {},
                          uint64_t spec = 0) {
  ritual &r = rittab[rnr];
  memset(&r, 0, sizeof r);
  snprintf(r.name, RITUALNAME_SIZE, "%s", name);
  r.pow = pow;
  r.level = level;
  r.terr = -1;
  r.costend = -1;
  int k = 0;
  for (const ritcost &c : costs) {
    r.cost[k][0] = c.kind;
    r.cost[k++][1] = c.amount;
  }
  if (k < RITUALCOSTS) r.cost[k][0] = -1;
  k = 0;
  for (const ritualeffect &e : fx) r.fx[k++] = e;
  r.spec = spec;
  return rnr;
}
