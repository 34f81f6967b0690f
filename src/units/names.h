// Names of units, commanders and players as messages, logs and screens show
// them, the plural of a unit name, and the personal names of new commanders
// drawn from the name lists of gamedata/names.txt. The formatting functions
// return short-lived texts from rotating buffers, so that several names fit
// in one message; a text stays valid until its set has been used that many
// more times.
#pragma once
#include <array>
#include <cstdint>

constexpr int32_t NAMELISTS = 62;
constexpr int32_t MAXNAMELIST = 1500;
constexpr int32_t PERSONALNAME_SIZE = 48;
constexpr int32_t NAMEBUFFER_SIZE = 100;
constexpr int32_t UNITNAMEBUFFERS = 10;
constexpr int32_t TITLEDNAMEBUFFERS = 10;
constexpr int32_t COMNAMEBUFFERS = 10;
constexpr int32_t PLAYERNAMEBUFFERS = 5;
constexpr int32_t PLURALNAME_SIZE = 80;

// Each list ends at the entry "end"; the part of an entry before its first
// ';' is the name. Lists 53 to 55 and 58 to 61 hold the place names of sites.
extern const std::array<const char *const *, NAMELISTS> nametab;

// The display name of a unit: "No one" for a bad number, a primal or statue
// form where it applies.
const char *unitname(int32_t unr);
// "name the unit name" for a commander's own unit, else unitname.
const char *fullunitname(int32_t unr);
// A commander's personal name; "John Doe" for a bad number.
const char *comname(int32_t cnr);
// "name the unit name" of a commander; "John Doe" for a bad number.
const char *fullcomname(int32_t cnr);
// "name the class" for slots 0..23, the name alone for the others.
const char *playername(int32_t player);
// The plural of a unit name for a count, at most 79 characters.
void pluralname(int32_t count, const char *name, char out[PLURALNAME_SIZE]);

// The name list of a template; fatal "m2nt mnr %d" for 5,000 or more.
int32_t m2nt(int32_t mnr);
// A random personal name from a list into out ("???" for an empty list).
void randomname(int32_t list, char out[PERSONALNAME_SIZE]);
