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

constexpr uint64_t RSPEC_FREE = rspecbit("free");            // learned without using a quota
constexpr uint64_t RSPEC_NOSTART = rspecbit("nostart");      // never learned at start or at random
constexpr uint64_t RSPEC_NODEMON = rspecbit("nodemon");
constexpr uint64_t RSPEC_RARESTART = rspecbit("rarestart");  // a random start pick is refused 3 times in 4
constexpr uint64_t RSPEC_NOTFORPOOR = rspecbit("notforpoor");
constexpr uint64_t RSPEC_START = rspecbit("start");          // learned at start, using its level's quota
constexpr uint64_t RSPEC_NEXTTOO = rspecbit("nexttoo");      // the next ritual comes with it
constexpr uint64_t RSPEC_NOUNDEAD = rspecbit("noundead");
constexpr uint64_t RSPEC_NOFEMALE = rspecbit("nofemale");
constexpr uint64_t RSPEC_AFTERPREV = rspecbit("afterprev");  // needs the ritual numbered one lower
constexpr uint64_t RSPEC_GATHERGEMS = rspecbit("gathergems");

// Effect codes that price a ritual or limit who learns it.
constexpr int32_t FX_VARCOST = fxid("varcost");          // the costs follow the chosen power
constexpr int32_t FX_APCOST = fxid("apcost");            // negative: performing it takes no action point
constexpr int32_t FX_REBATELVL = fxid("rebatelvl");      // half price from this path level on
constexpr int32_t FX_LEVELUP = fxid("levelup");          // raises its path to this level
constexpr int32_t FX_LEVELUPMON = fxid("levelupmon");
constexpr int32_t FX_FXREQ = fxid("fxreq");              // only for a caster with this ability
constexpr int32_t FX_REBATEFX25 = fxid("rebatefx25");    // 25 % off for a caster whose rebate is the value
constexpr int32_t FX_REBATEFX50 = fxid("rebatefx50");    // 50 % off likewise
constexpr int32_t FX_REBATETERR20 = fxid("rebateterr20");  // 20 % off on squares meeting the requirement
constexpr int32_t FX_REBATETERR50 = fxid("rebateterr50");  // 50 % off likewise
constexpr int32_t FX_AIRARE = fxid("airare");
constexpr int32_t FX_NOFXREQ = 963;             // not for a caster with this ability
constexpr int32_t FX_PLANEREBATE50 = 1000;      // half price on a plane where a unit has this ability
constexpr int32_t FX_PLANEREBATE25 = 1001;      // 25 % off likewise
constexpr int32_t FX_PLANEFREE = 1002;          // free likewise
constexpr int32_t FX_REPEATSURCHARGE = 1038;    // percent more for every earlier cast by the player

constexpr int32_t RITBLANKLAST = RITMODSTART - 1;  // mods blank the records up to here first
constexpr int32_t RITLASTMAX = MAXRITUALS - 2;     // the highest ritual number; the end record follows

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
// Before a mod adds its first ritual: the records after the built-in ones up
// to RITBLANKLAST become blank, and the mods' rituals follow them.
void blankmodrituals();
// Appends a ritual of that name (at most 47 characters) at level 1 with no
// costs, anywhere, of no path yet; its number, or -1 when the table is full.
int32_t newritual(const char *name);
// The n-th ritual (n = 0 the first) among 0..ritlast whose name is the text,
// ignoring case; -1 none.
int32_t nthritualbyname(const char *name, int32_t n);
// Puts the text (at most 255 characters) into the first empty string of the
// ritual; dropped when all are in use or the number is outside the table.
void addritualstr(int32_t rnr, const char *text);
// The value of the n-th effect entry with the code (n = 0 the first); def
// when there are fewer; 0 for a ritual number below 1.
int64_t getritualfx(int32_t rnr, int32_t code, int64_t def, int32_t n);
