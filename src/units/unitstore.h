// The unit and commander stores: every creature on the map, in a battle or on
// a preview screen is a unit record; a commander record gives one of them a
// name, an id, orders and rituals. A commander's army is the set of units
// whose unit.fol holds its number.
#pragma once
#include <cstdint>

#include "units/fx.h"
#include "units/limits.h"

constexpr int MAXUNITSPELLS = 60;
constexpr int MAXMEMSPELLS = 30;
constexpr int UNITITEMS = 8;
constexpr int MAXUFX = 4;            // extra ability slots of a unit
constexpr int UNITBATWORDS = 18;     // the battle's scratch words
constexpr int COMNAME_SIZE = 48;
constexpr int MAXCOMRITUALS = 64;
constexpr int32_t MAXCOMID = 1000000;  // commander ids are 0..999,999

// Follow codes of unit.fol besides a commander number.
constexpr int32_t FOL_NONE = -1;
constexpr int32_t FOL_PREVIEW = -2;  // a temporary unit shown on a screen
constexpr int32_t FOL_BATTLE = -3;   // a temporary unit that lives in one battle

constexpr int16_t UNIT_REMOVED = -9999;  // unit.hp of a unit taken off the map
constexpr int8_t APLNOTCACHED = -99;      // com.aplcache before it is computed

// Status bits of unit.flags: afflictions and temporary states.
constexpr uint64_t UST_DISEASED = bit(0);
constexpr uint64_t UST_CURSED = bit(1);
constexpr uint64_t UST_DECAYING = bit(2);
constexpr uint64_t UST_ASLEEP = bit(3);
constexpr uint64_t UST_PARALYZED = bit(4);
constexpr uint64_t UST_BURNING = bit(5);
constexpr uint64_t UST_STUNNED = bit(6);
constexpr uint64_t UST_BLEEDING = bit(7);
constexpr uint64_t UST_EARTHGRIP = bit(8);
constexpr uint64_t UST_ENTANGLED = bit(9);
constexpr uint64_t UST_ICE = bit(10);
constexpr uint64_t UST_WEAKENED = bit(11);
constexpr uint64_t UST_TREE = bit(12);            // turned into a tree
constexpr uint64_t UST_INSANE = bit(13);
constexpr uint64_t UST_HORRORMARK = bit(14);
constexpr uint64_t UST_GREATHORRORMARK = bit(15);
constexpr uint64_t UST_SKIPROUND = bit(16);       // plans no action this battle round
constexpr uint64_t UST_TEMPORARY = bit(17);
constexpr uint64_t UST_CONFUSED = bit(18);
constexpr uint64_t UST_GOLD = bit(19);            // turned into gold
constexpr uint64_t UST_LOSTEYE = bit(20);
constexpr uint64_t UST_LOSTEYE2 = bit(21);
constexpr uint64_t UST_CHESTWOUND = bit(22);
constexpr uint64_t UST_NEVERHEAL = bit(23);
constexpr uint64_t UST_BATTLEFRIGHT = bit(24);
constexpr uint64_t UST_FEEBLEMINDED = bit(25);
constexpr uint64_t UST_BLIND = bit(26);
constexpr uint64_t UST_TEMPINSANITY = bit(27);
constexpr uint64_t UST_DEATHWISH = bit(28);
constexpr uint64_t UST_DEBILITATED = bit(29);
constexpr uint64_t UST_FESTERING = bit(30);
constexpr uint64_t UST_AFRAID = bit(31);
constexpr uint64_t UST_NET = bit(32);
constexpr uint64_t UST_SIDECHANGED = bit(33);
constexpr uint64_t UST_ROOTED = bit(34);          // held in place: the unit is stationary
constexpr uint64_t UST_EXHAUSTED = bit(35);
constexpr uint64_t UST_PETRIFIED = bit(36);
constexpr uint64_t UST_FATIGUED = bit(37);
constexpr uint64_t UST_SLIMED = bit(38);
constexpr uint64_t UST_AIGUARD = bit(39);         // a computer player's guard that stays put
constexpr uint64_t UST_SHACKLED = bit(40);
constexpr uint64_t UST_PANICKED = bit(41);
constexpr uint64_t UST_SPLITCOPY = bit(42);
constexpr uint64_t UST_NUMBNESS = bit(43);
constexpr uint64_t UST_COLLAPSING = bit(44);
constexpr uint64_t UST_SHIPCREW = bit(45);        // part of a computer player's fleet
constexpr uint64_t UST_STRUCKPHYSICAL = bit(46);

// Bits of the second status word unit.flags2 (blessings and bonus states).
constexpr uint64_t BONUS_INVULNERABLE = bit(0);
constexpr uint64_t BONUS_ARMOR1 = bit(1);
constexpr uint64_t BONUS_FIREIMMUNE = bit(2);
constexpr uint64_t BONUS_COLDIMMUNE = bit(3);
constexpr uint64_t BONUS_POISONIMMUNE = bit(4);
constexpr uint64_t BONUS_SHOCKIMMUNE = bit(5);
constexpr uint64_t BONUS_MR2 = bit(6);
constexpr uint64_t BONUS_ETHEREAL = bit(8);
constexpr uint64_t BONUS_STRENGTH2 = bit(9);
constexpr uint64_t BONUS_REGENERATES = bit(12);
constexpr uint64_t BONUS_CHAMPION = bit(15);
constexpr uint64_t BONUS_BLESSABLE = bit(16);     // the owner's blessings count for the unit
constexpr uint64_t BONUS_ARMOR2 = bit(17);
constexpr uint64_t BONUS_NONMAGINVUL = bit(22);
constexpr uint64_t BONUS_HARDSKIN = bit(24);
constexpr uint64_t BONUS_SIMULACRUM = bit(28);
constexpr uint64_t BONUS_PRIMAL = bit(31);
constexpr uint64_t BONUS_WINDGUIDE = bit(33);
constexpr uint64_t BONUS_DISGUISED = bit(39);  // shown to strangers as another creature
constexpr uint64_t BONUS_HALFSTEP = bit(40);

struct unit {
  uint64_t flags;      // UST_* status bits
  uint64_t flags2;     // BONUS_* bits
  int32_t fol;         // commander followed, or a FOL_* code
  int32_t x, y;        // world square; -1 dead or removed, -3 an immortal waiting to re-form
  int16_t apused;      // action points used this month
  int16_t poison;
  int16_t spells[MAXUNITSPELLS];    // battle spells known, -1 ends
  int16_t memspells[MAXMEMSPELLS];  // battle spells memorised, -1 ends
  int16_t items[UNITITEMS];         // item numbers, -1 empty
  int16_t xp;          // 0..9,999; -1 a released slot
  int16_t hp;          // 0 or less dead or free; UNIT_REMOVED taken off the map
  int16_t mnr;         // template, negative none
  int16_t owner;       // player slot, -1 nobody
  int16_t kills;
  int16_t ufx[MAXUFX];    // extra ability ids; 0 ends, -1 a freed slot
  int16_t deathx, deathy; // where an immortal died, -1 none
  int16_t origx, origy;   // where the unit was created
  int32_t ufxval[MAXUFX];
  int32_t bat[UNITBATWORDS];  // scratch of the battle and the monthly update
};
static_assert(sizeof(unit) == 344);

struct com {
  char name[COMNAME_SIZE];
  int32_t unr;          // the commander's own unit; negative a free slot
  int32_t comid;        // unique among the commander records
  int32_t destx, desty; // destination of the planned path, -1 none
  int16_t insanity;
  int16_t reservedfor;  // the player a free slot is held for, -1 none
  int16_t repeat;       // repeated every month: 0 none, -1 slave hunt, above 0 a ritual
  int32_t repeatarg;
  int16_t rituals[MAXCOMRITUALS];  // known rituals, 0 ends
  int16_t plannedrit;   // the computer player's planned action
  uint8_t sentry;       // skipped by the next-commander choice until selected
  int8_t aplcache;      // action points left of the army, APLNOTCACHED
};

extern unit unittab[MAXUNITS];
extern com comtab[MAXCOMS];
extern int32_t unitlast;  // the highest unit number in use, -1 none
extern int32_t comlast;   // the highest commander number in use, -1 none
// The owner of the first unit the last count matched, -1 none.
extern int32_t lastfoundowner;

// Makes a released slot (unit.xp -1, unit.hp 0 or less, unit.owner -1 or
// the player it is held for) known to the slot search; whatever writes that
// state calls it afterwards.
void markreleased(int32_t unr);
// Forgets every slot marked released, as when the program started; the
// game-state reset calls it, so that a new game allocates as the first did.
void forgetreleased();
// Who is told of a record made afresh by newunit, right after it is emptied:
// the battle keeps some of a unit's battle state beside its record, and a
// unit made in a slot another held starts without it. Unset, nobody is told.
extern void (*unitmadehook)(int32_t unr);
// Picks a slot for a new unit of the player: a slot reserved for it, else the
// lowest recyclable or new one; -1 when the table is full.
int32_t allocunit(int32_t player);
// Creates a unit; follow is a commander number or a FOL_* code; player -2
// makes a slot that belongs to nobody yet. -1 when it cannot.
int32_t newunit(int32_t x, int32_t y, int32_t player, int32_t follow, int32_t mnr);
// newunit for a template of which equipsnothing holds, as the caller found
// with the template table as it is now: the same unit and the same draws,
// without asking the template for equipment and spells.
int32_t newbareunit(int32_t x, int32_t y, int32_t player, int32_t follow, int32_t mnr);
// Creates a commander with its unit; -1 when it cannot.
int32_t newcom(int32_t x, int32_t y, int32_t player, int32_t mnr);
// A random commander id that no commander record holds.
int32_t newcomid();
void killunit(int32_t unr);
// Removes up to n living units of a template name on a square (x -1:
// anywhere) of an owner (-1: any).
void killnamedunits(int32_t owner, int32_t x, int32_t y, const char *name, int32_t n);
// Living units of a template name on a square (x and y -1: anywhere).
int32_t countnamedunits(int32_t x, int32_t y, const char *name);
// Changes up to n units of one template name on a square into another
// template; their numbers go into out while there is room. The number changed.
int32_t convertnamedunits(int32_t owner, int32_t x, int32_t y, const char *fromname, const char *toname,
                          int32_t n, int32_t tocommander, int32_t *out, int32_t outsize);
// The commander whose own unit this is, -1 none.
int32_t unitcom(int32_t unr);
// Writes unit.fol and keeps the follower index (units/folindex.h) current;
// every write of the field goes through it. The second form takes a record
// of the table (a record elsewhere is only written).
void setunitfol(int32_t unr, int32_t fol);
void setunitfol(unit &u, int32_t fol);
// Builds the follower index anew from the whole unit table; whatever writes
// unit records wholesale (clears, copies) calls it afterwards.
void rebuildfolindex();
// Writes com.unr and keeps the commander index (units/comindex.h) current;
// every write of the field goes through it. The second form takes a record
// of the table (a record elsewhere is only written).
void setcomunit(int32_t cnr, int32_t unr);
void setcomunit(com &c, int32_t unr);
// Builds the commander index anew from the whole commander table; whatever
// writes commander records wholesale (clears, copies, loads) calls it
// afterwards.
void rebuildcomindex();
// Writes unit.mnr and keeps the template index (units/monindex.h) current;
// every write of the field goes through it. The second form takes a record
// of the table (a record elsewhere is only written).
void setunitmnr(int32_t unr, int32_t mnr);
void setunitmnr(unit &u, int32_t mnr);
// Who is told of a unit's new template: setunitmnr calls the hook with the
// unit of the table each time it writes the template, after the write. The
// battle installs it to follow the footprints of the units on its grid.
// Unset, nobody is told.
extern void (*unitmnrhook)(int32_t unr);
// Builds the template index anew from the whole unit table; whatever writes
// unit records wholesale (clears, copies, loads) calls it afterwards.
void rebuildmonindex();
