// The ritual table. So far the record and the lookup of effect values that
// the enchantment queries need; the compiled-in rituals and their casting
// come with the magic rules, and until then the table is empty.
#pragma once
#include <cstdint>

constexpr int32_t MAXRITUALS = 3000;
constexpr int RITUALNAME_SIZE = 48;
constexpr int RITUALCOSTS = 4;
constexpr int RITUALFX = 14;

struct ritualeffect {
  int32_t code;  // 0 or below ends the list
  int64_t value;
};

struct ritual {
  char name[RITUALNAME_SIZE];
  int32_t pow;                     // the path power; -999 marks the end record
  int32_t level;
  int32_t cost[RITUALCOSTS][2];    // (kind, amount); a kind below 0 ends the list
  int32_t terr;                    // terrain requirement of the square
  ritualeffect fx[RITUALFX];
  uint64_t spec;
};

extern ritual rittab[MAXRITUALS];
extern int32_t ritlast;  // the last ritual before the end record, -1 before they are counted

// The value of the n-th effect entry with the code (n = 0 the first); def
// when there are fewer; 0 for a ritual number below 1.
int64_t getritualfx(int32_t rnr, int32_t code, int64_t def, int32_t n);
