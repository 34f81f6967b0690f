// The ritual table: the record, the built-in rituals of gamedata/rituals.txt,
// their count and the lookup of effect values. Casting the rituals comes with
// the magic rules.
#pragma once
#include <cstdint>

#include "units/fx.h"

constexpr int32_t MAXRITUALS = 3000;
constexpr int32_t RITMODSTART = 750;      // mods number their rituals from here
constexpr int32_t BUILTINPATHLAST = 569;  // the highest path power of the built-in tables
constexpr int32_t RITEND_POW = -999;      // ritual.pow (and level) of the end record
constexpr int RITUALNAME_SIZE = 48;
constexpr int RITUALCOSTS = 4;
constexpr int RITUALFX = 14;
constexpr int RITUALSTRINGS = 48;
constexpr int RITUALSTRING_SIZE = 256;
constexpr int32_t RITCOSTKINDS = 19;  // resource kinds 0..13, then the ones counted on the square

// Flag bits of ritual.spec by the keywords that mods and gamedata use.
inline constexpr namedbits rspecnames[] = {
    {"free", bit(0)},       {"nostart", bit(1)},   {"nodemon", bit(2)},  {"rarestart", bit(3)},
    {"notforpoor", bit(4)}, {"start", bit(5)},     {"nexttoo", bit(6)},  {"noundead", bit(7)},
    {"nofemale", bit(8)},   {"afterprev", bit(9)}, {"gathergems", bit(10)},
};

consteval uint64_t rspecbit(std::string_view name) {
  return namedbitsof(rspecnames, static_cast<int>(std::size(rspecnames)), name);
}

constexpr uint64_t RSPEC_GATHERGEMS = rspecbit("gathergems");

struct ritualeffect {
  int32_t code;  // 0 or below ends the list
  int64_t value;
};

struct ritual {
  char name[RITUALNAME_SIZE];
  int32_t pow;                      // the path power; -1 in record 0, RITEND_POW in the end record
  int32_t level;                    // 1 to 3
  int32_t cost[RITUALCOSTS][2];     // (kind, amount); a kind below 0 ends the list
  int32_t costend;                  // -1: ends a list of four costs
  int32_t terr;                     // terrain requirement of the square, -1 anywhere
  ritualeffect fx[RITUALFX];
  int32_t fxend;                    // 0: ends a list of fourteen effects
  uint64_t spec;                    // RSPEC_* bits
  char strings[RITUALSTRINGS][RITUALSTRING_SIZE];  // the texts the effects use; an empty one ends them
};
static_assert(sizeof(ritual) == 12624);

// Record 0 is the placeholder "None"; the built-in rituals follow, and the
// end record comes after the last of them.
extern ritual rittab[MAXRITUALS];
extern int32_t ritlast;  // the last ritual before the end record, -1 before they are counted

// Empties the enchantment store and counts the rituals before the end record;
// a table without one ends the program.
void initrituals();
// The value of the n-th effect entry with the code (n = 0 the first); def
// when there are fewer; 0 for a ritual number below 1.
int64_t getritualfx(int32_t rnr, int32_t code, int64_t def, int32_t n);
