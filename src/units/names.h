// Personal names of new commanders: the name lists and the choice of a list
// for a template. The lists are game content that arrives with the name
// tables; until then every list is empty and a commander is named "???".
#pragma once
#include <array>
#include <cstdint>

constexpr int32_t NAMELISTS = 62;
constexpr int32_t MAXNAMELIST = 1500;
constexpr int32_t PERSONALNAME_SIZE = 48;

// Each list ends at the entry "end"; the part of an entry before its first
// ';' is the name.
extern const std::array<const char *const *, NAMELISTS> nametab;

// The name list of a template; fatal "m2nt mnr %d" for 5,000 or more.
int32_t m2nt(int32_t mnr);
// A random personal name from a list into out ("???" for an empty list).
void randomname(int32_t list, char out[PERSONALNAME_SIZE]);
