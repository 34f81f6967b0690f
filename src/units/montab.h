// The monster-template table: every unit is made from one of its rows. The
// compiled-in rows come from gamedata/monsters.txt; mods change and extend a
// run-time table, and the pristine copy taken at start-up undoes them.
#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>

#include "units/fx.h"
#include "units/limits.h"

constexpr int MONNAME_SIZE = 48;
constexpr int MAXMONATTACKS = 16;
constexpr int MAXMONFX = 256;
constexpr int32_t MONEND_SPR = -1;        // monster.spr of the end marker
constexpr int32_t MONLABELS = 100;        // sprite labels 0..99
constexpr int32_t MONLABELSTEP = 1000;    // a sprite value label * 1000 + offset
constexpr int32_t MONMAXSPRVALUE = 100000;

// Attack kinds of monattack.kind by their keywords; a slot of kind 0 ends the
// list. For the spell kinds the weapon is a magic path and the number a level.
inline constexpr namedvalue attackkinds[] = {
    {"meleeweapon", 1},       {"rangedweapon", 2},     {"spellweapon", 3},
    {"meleeweaponbonus", 4},  {"rangedweaponbonus", 5}, {"spellweaponbonus", 6},
    {"rangedweapon25", 7},    {"meleeweaponspec", 8},  {"prebatweapon", 10},
    {"rangedweapon50", 11},   {"assassinweapon", 12},  {"siegeweapon", 13},
    {"spellweapon50", 14},    {"spellweaponsingle", 15}, {"meleeweapon50s", 17},
    {"rangedweapon50s", 18},  {"spellweapon50s", 19},  {"rangedweapon50x", 21},
    {"rangedweaponsingle", 22}, {"meleeweaponsingle", 23},
};

constexpr bool isspellkind(int64_t kind) {
  return kind == 3 || kind == 6 || kind == 14 || kind == 15 || kind == 19;
}

struct monattack {
  int64_t kind;  // 0 ends the list
  int64_t wnr;   // weapon number, or the magic path of a spell kind
  int64_t nbr;   // number of attacks or bonus, or the spell level
};

struct fxpair {
  int32_t id;    // 0 ends a list
  int32_t value;
};

struct monster {
  char name[MONNAME_SIZE];  // "end" in the end marker
  int32_t spr;              // MONEND_SPR in the end marker
  int16_t armor;
  int16_t hp;
  int16_t str;
  int16_t mor;
  int16_t rank;             // battle row: 1 front, 0 middle, -1 rear
  monattack weapons[MAXMONATTACKS];
  int16_t mr;
  uint64_t move;            // MV_* bits
  uint64_t spec;            // SPEC_* bits
  fxpair fx[MAXMONFX];      // a full list has no terminator
};
static_assert(sizeof(monster) == 2520);

extern monster montab[MAXMONSTERS];
extern int32_t monlast;                    // the last real row
extern int32_t monsprorig[MAXMONSTERS];   // sprite values as compiled in, before labels

// A template's level in a battle-spell path (-1 any path): the best of its
// magic slots of that path, never below 0.
inline int32_t templatespelllevel(int32_t mnr, int32_t path) {
  int64_t best = 0;
  for (const monattack &a : montab[mnr].weapons) {
    if (a.kind == 0) break;
    if (isspellkind(a.kind) && (path == -1 || a.wnr == path) && a.nbr > best) best = a.nbr;
  }
  return static_cast<int32_t>(best);
}

// The path of a template's first magic slot; -1 none.
inline int32_t templatemainpath(int32_t mnr) {
  for (const monattack &a : montab[mnr].weapons) {
    if (a.kind <= 0) return -1;
    if (isspellkind(a.kind)) return static_cast<int32_t>(a.wnr);
  }
  return -1;
}

// The map view's cache of unit pictures, emptied whenever sprite numbers
// change; installed by the map view, empty without one.
extern void (*clearunitspritecache)();

// Turns the label form of every sprite value into a sprite number of the unit
// sprite file (its bytes as start-up loaded them) and sets monlast. The labels
// are resolved once; later calls only clear the picture cache and recount.
void resolvespritelabels(const uint8_t *spritefile, int64_t length);
// Reads the labels and sprite sizes of the unit sprite file; fatal "sfs: bad
// spradr" without its bytes, "sfs: bad sprite header" for a wrong magic.
void readunitsprites(const uint8_t *spritefile, int64_t length, int32_t labels[]);
// Replaces every sprite value of label form (label * 1000 + offset) by the
// label's value plus the offset, keeping the values as compiled in; fatal
// "bad label" for a value of MONMAXSPRVALUE or more, and for a sum that is
// negative or past INT32_MAX.
void applyspritelabels(const int32_t labels[]);
// The number of the end marker's row (monster.spr MONEND_SPR); fatal with
// the tag when no row before MAXMONSTERS is one.
int32_t monendrow(const char *tag);
// While the template table holds still, from beginmonlookup to endmonlookup,
// each template's list is summed up by the ids it holds, one bit standing for
// every id of the same remainder by 64: most asks are for an ability the
// template lacks, and its bit answers them without the walk. A bit may stand
// for ids the template lacks, never the other way round, so setmonability
// only ever sets bits; any other change of a list waits for the run's end.
// The top bit is set in every built mask, so that 0 means not built yet and
// the ids it stands for are always walked for.
extern bool fxmaskson;                 // between startfxmasks and stopfxmasks
extern uint64_t fxmask[MAXMONSTERS];   // 0 until built in this run
void startfxmasks();
void stopfxmasks();
// The template's mask, built from its list.
uint64_t buildfxmask(int32_t mnr);
constexpr uint64_t FXMASKBUILT = uint64_t{1} << 63;
constexpr uint64_t fxbit(int32_t id) { return uint64_t{1} << (static_cast<uint32_t>(id) & 63); }
// The template's mask, every bit set outside a run; mnr in range.
inline uint64_t monmask(int32_t mnr) {
  if (!fxmaskson) return ~uint64_t{0};
  return fxmask[mnr] != 0 ? fxmask[mnr] : buildfxmask(mnr);
}
// False when the template surely has no pair with the id; mnr in range.
inline bool monmayhave(int32_t mnr, int32_t id) { return (monmask(mnr) & fxbit(id)) != 0; }
// monability of a template whose mask is not built yet.
int32_t firstmonability(int32_t mnr, int32_t id);

// The value of the first pair with the id in a template's list, 0 when absent.
// Battles ask it hundreds of thousands of times, of lists of a few pairs, so
// it is read here, where the call costs more than the walk.
inline int32_t monability(int32_t mnr, int32_t id) {
  if (mnr < 0 || mnr >= MAXMONSTERS) return 0;
  if (fxmaskson) {
    // The first ask of a run builds the mask out of line, where the call costs
    // the common path nothing.
    const uint64_t mask = fxmask[mnr];
    if (mask == 0) return firstmonability(mnr, id);
    if (!(mask & fxbit(id))) return 0;
  }
  for (const fxpair &p : montab[mnr].fx) {
    if (p.id == 0) break;
    if (p.id == id) return p.value;
  }
  return 0;
}
void setmonability(int32_t mnr, int32_t id, int32_t value);
// The template of a name; mode 0 the first match, mode 1 a random one.
int32_t mn2n(const char *name, int32_t mode);
// The template the unit's corpse rises as, -1 for none.
int32_t corpseundead(int32_t unr);
