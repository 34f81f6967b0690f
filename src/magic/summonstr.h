// Summoning strings: the creatures a text names, with their counts, brought
// to a summoner (joining it) or placed on a square for a player; the first
// monster and marker of such a string; animals called by the terrain they
// live in.
#pragma once
#include <cstdint>

constexpr int32_t SUMMONSTR_READ = 1999;  // characters of a string that are read
constexpr const char *SUMMONSEPARATOR = " & ";

// Marker kinds at the start of a string: "(-)", "(+)", "(!)", "(&)", "(|)".
constexpr int32_t SSKIND_NONE = 0;
constexpr int32_t SSKIND_MINUS = 1;
constexpr int32_t SSKIND_PLUS = 2;
constexpr int32_t SSKIND_UPGRADE = 3;
constexpr int32_t SSKIND_AND = 4;
constexpr int32_t SSKIND_OWN = 5;

// Types of summonanimals.
constexpr int32_t ANIMALS_MINOR = 1;
constexpr int32_t ANIMALS_MAJOR = 2;

// The monster of the string's first item, -1 for a string starting with "|"
// or an unknown name; kind (may be null) receives the marker kind, name (may
// be null) the monster name, at most size - 1 characters.
int32_t decodess(const char *str, char *name, int32_t size, int32_t *kind);
// Summons the items of the string. Receiving player tp -1 means the
// summoner's owner, target square -1, -1 the summoner's square; with both -1
// the creatures join the summoner, otherwise they are placed on the square
// for the receiving player. The control value is rolled once, at the first
// usable item, with the power and ctrlpct; countpct scales counts and bonus
// is added to them. The number of items that brought a unit.
int32_t summonstr2(int32_t su, int32_t power, int32_t tp, int32_t tx, int32_t ty, const char *str, int32_t control,
                   int32_t ctrlpct, int32_t countpct, int32_t bonus, int32_t failp);
// The power that scales the control roll: full up to 100, two thirds of the
// part up to 150, half of the rest.
int32_t summonpower(int32_t power);
// Animals of the commander's square join it: minor (ANIMALS_MINOR) or major
// (ANIMALS_MAJOR), by the square's terrain.
void summonanimals(int32_t cnr, int32_t type);
