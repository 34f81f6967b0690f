// The description dictionary: the long texts about monsters, rituals and
// classes, each named by one or more keys. A key is an entry that begins with
// ':'; it names the first text after it, so keys in a row share one text.
// Entry 0 is "No description", which a lookup that finds nothing points to,
// and the entry ":end" closes the dictionary.
#pragma once
#include <cstdint>

constexpr int32_t MAXDESCR = 10000;
// A lookup builds its key in a buffer of this size, so a key of more than
// DESCRKEY_SIZE - 1 characters after its ':' is never found.
constexpr int DESCRKEY_SIZE = 160;

// Entries up to and including ":end"; the rest are empty. The table compiler
// fills it from gamedata/descriptions.txt, adding entry 0 and ":end" itself.
extern const char *descrtab[MAXDESCR];

// The text under the key ":<key>"; 0 when missing.
int32_t descrkey(const char *key);
// The text under the key ":<kind> <name>"; 0 when missing.
int32_t descrindex2(const char *kind, const char *name);
// The description of a template: by number, by name, by its place among the
// templates of its name, or under its bare name; 0 when missing.
int32_t findmondescr(int32_t mnr);
// The description of a ritual, for its magic path or for any; 0 when missing.
int32_t findritdescr(int32_t rnr);
