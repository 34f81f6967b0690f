// The battle spell table: the read-only records of gamedata/spells.txt, the
// spell path names of gamedata/spellpaths.txt, and the lookups by name.
// A spell's effect is its weapon with the spell's extra value added to the
// weapon's damage, so one weapon serves a family of spells.
#pragma once
#include <cstdint>

#include "units/fx.h"

constexpr int32_t MAXSPELLS = 1500;
constexpr int32_t MAXSPELLPATHS = 100;     // spell path numbers run 0..99
constexpr int32_t SPELLPATHNAMES = 70;     // the named paths 0..69
constexpr int32_t SPELLEND = -999;         // path, level, weapon and extra of the end marker
constexpr int SPELLNAME_SIZE = 64;         // longest name with its terminator
constexpr int SPELLPATHNAME_SIZE = 32;

// Bits of spelldef.spec by the keywords of the spell table.
inline constexpr namedbits spellbitnames[] = {
    {"burnforest", bit(0)},  {"startpick", bit(1)},  {"tworounds", bit(2)},      {"notatsea", bit(3)},
    {"healarmy", bit(4)},    {"healhumans", bit(5)}, {"notunderground", bit(6)},
};

consteval uint32_t spellbit(std::string_view name) {
  return static_cast<uint32_t>(namedbitsof(spellbitnames, static_cast<int>(std::size(spellbitnames)), name));
}

constexpr uint32_t SPELL_BURNFOREST = spellbit("burnforest");    // knowing it lets a commander burn forest
constexpr uint32_t SPELL_STARTPICK = spellbit("startpick");      // taken first among the start spells
constexpr uint32_t SPELL_TWOROUNDS = spellbit("tworounds");
constexpr uint32_t SPELL_NOTATSEA = spellbit("notatsea");
constexpr uint32_t SPELL_HEALARMY = spellbit("healarmy");        // faster healing of the living army
constexpr uint32_t SPELL_HEALHUMANS = spellbit("healhumans");    // faster healing of humans and hoburghers
constexpr uint32_t SPELL_NOTUNDERGROUND = spellbit("notunderground");

struct spelldef {
  const char *name;   // "end" in the end marker
  int32_t path;       // 1..69; SPELLEND in the end marker
  int32_t level;      // 1..3; SPELLEND in the end marker
  int32_t wnr;        // the weapon that carries the effect
  int64_t aiflags;    // the extra value added to the weapon's damage
  uint32_t spec;      // SPELL_* bits
};
static_assert(sizeof(spelldef) == 40);

// Entries 0 up to the end marker; scans stop at the marker, never at MAXSPELLS.
extern const spelldef spelltab[MAXSPELLS];
extern const char *const pathnames[SPELLPATHNAMES];

// The lowest spell number whose name matches without regard to case, -1 none.
int32_t spellbyname(const char *name);
// The display name of a spell path; "nopath" outside the named ones.
const char *pathname(int32_t path);
// The number of the end marker.
int32_t spellcount();
