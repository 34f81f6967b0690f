// The magic-item table and the equipment rules: which of a unit's eight slots
// takes which kind of item under its body, putting an item on a unit, the
// marks eye and heart items leave, and the items that fall off after a change
// of body. The compiled-in rows come from gamedata/items.txt; mods add rows.
#pragma once
#include <cstdint>

#include "units/limits.h"
#include "units/montab.h"
#include "units/spritefile.h"

constexpr int ITEMNAME_SIZE = 48;
constexpr int MAXITEMFX = 20;
constexpr int ITEMTEXT_SIZE = 64;
constexpr int16_t ITEMEND_SPR = -999;  // itemdef.spr of the end row
constexpr int32_t ITEMLABELSTEP = 1000;  // a sprite value label * 1000 + offset

// Slot types of itemdef.type; a slot that takes nothing accepts type 0, which
// no compiled-in item has.
constexpr int16_t IT_NONE = 0;
constexpr int16_t IT_WEAPON = 1;
constexpr int16_t IT_HELMET = 3;
constexpr int16_t IT_ARMOR = 4;
constexpr int16_t IT_GLOVES = 5;
constexpr int16_t IT_BOOTS = 6;
constexpr int16_t IT_MISC = 7;
constexpr int16_t ITEMTYPES = 8;  // a mod may set 0..7

// Rarity levels of itemdef.rarity: rarities 1 and 2 are drawn only by chance,
// rarity 2 is unique in play and rarity 3 never drawn.
constexpr int16_t RARITY_COMMON = 0;
constexpr int16_t RARITY_UNIQUE = 2;
constexpr int16_t MAXRARITY = 3;

// Item abilities the equipment rules read, by their ids.
constexpr int32_t FX_PATHBOOST = fxid("pathboost");  // the magic path the item boosts
constexpr int32_t FX_EYEITEM = 446;                   // takes an eye socket
constexpr int32_t FX_HEARTITEM = 447;                 // takes the place of the heart
constexpr int32_t FX_SOULBOUND = 1285;                // binds the wearer's soul
constexpr int32_t FX_PUTBACK = 1288;                  // percent chance that a drawn item is put back

struct itemdef {
  char name[ITEMNAME_SIZE];  // unique; "end" in the end row
  int16_t spr;               // ITEMEND_SPR in the end row
  int16_t rarity;            // 0 common .. 3
  int16_t type;              // slot type IT_*
  int32_t wep;               // weapon given to the wearer, -1 none
  uint64_t spec;             // attribute bits given to the wearer; curseditem binds it
  uint64_t aff;              // status bits forced on the wearer
  uint64_t bonus;            // bits of the wearer's second status word
  uint64_t move;             // movement bits given to the wearer
  fxpair fx[MAXITEMFX];      // a full list has no terminator
  int32_t combatsum;         // battle summoning mode -1..1
  char sumname[ITEMTEXT_SIZE];
  int32_t combatspell;       // battle spell mode -1..2
  char spellname[ITEMTEXT_SIZE];
  int32_t pathmask;
  char boundmon[ITEMTEXT_SIZE];  // the monster the item names
};
static_assert(sizeof(itemdef) == 464);

extern itemdef itemtab[MAXITEMS];
extern int32_t itemlast;  // the highest item number, -1 none

// Sets itemlast to the row before the end row (nothing when row 0 is it).
void countitems();
// Turns the label form of item sprite values into sprite numbers of the item
// sprite file; fatal "STBN: null" without the file's bytes.
void resolveitemsprites(const uint8_t *spritefile, int64_t length);
// Replaces every item sprite value of label form by the label's value plus
// the offset.
void applyitemspritelabels(const int32_t labels[SPRLABELS]);

// The value of the n-th pair with the id in an item's list (n from 0), 0 when
// there is none or the item number is negative; fatal "bad itemnr" above 999.
int32_t itemability(int32_t item, int32_t id, int32_t n);
// 1 when the item boosts exactly this magic path; fatal "bad itemnr" for a
// number outside the table.
int32_t itemhasab17(int32_t item, int32_t value);
// Sets the first pair with the id, or appends one; a full list stays as it is.
void setitemability(int32_t item, int32_t id, int32_t value);
// The item of a name in any case; -1 with a warning when there is none.
int32_t itemnr(const char *name);
// The same without the warning.
int32_t itemnamed(const char *name);

// The slot type slot 0..7 accepts under the unit's present body.
int16_t slottype(int32_t unr, int32_t slot);
// The first empty slot that takes the item, after the eye and heart tests; -1.
int32_t canequipitem(int32_t unr, int32_t item);
// Puts the item on the unit. With spill, an unbound item in a fitting slot
// may be displaced; its number goes to *spill. The slot, or -1.
int32_t giveitem(int32_t unr, int32_t item, int32_t *spill);
// giveitem without displacement, then enforceitems.
int32_t equipitem(int32_t unr, int32_t item);
void giveitembyname(int32_t unr, const char *name);
// Removes every item whose slot no longer takes it.
void enforceitems(int32_t unr);
// The lost eye and chest wound a newly worn item leaves; the item's heart value.
int32_t equipeffects(int32_t unr, int32_t item);

// Random items, transfers and searches. Every draw comes from the game
// generator. A rarity-2 item is unique in play: it is not drawn while a
// living unit carries it.
constexpr int32_t RANDOMITEMDRAWS = 20000;

// A random item of a type (-1 any) for a unit (-1 nobody): rarities above 0
// only with rarechance percent; with fxid above 0 only items whose first
// value of that ability is fxval. -1 when 20,000 draws find none.
int32_t randomitem(int32_t unr, int32_t type, int32_t rarechance, int32_t fxid, int32_t fxval);
// With chance percent a random item: given to the unit, or returned for unit -1.
int32_t giverandomitem(int32_t unr, int32_t chance, int32_t rarechance);
// With chance percent the unit gets a random item its body can carry (type -1).
void equiprandomitem(int32_t unr, int32_t type, int32_t chance, int32_t rarechance);
// count random items laid on the square, as long as its six places last.
void addsquareitems(int32_t x, int32_t y, int32_t count, int32_t rarechance);
// Empties the first slot holding an item of that name (any case); item 0
// is never removed by name.
void removenameditem(int32_t unr, const char *name);
// Takes the item off the unit (the first slot holding it).
void removeitem(int32_t unr, int32_t item);
// The n-th (from 0) item the unit carries, of slot type (-1 any).
int32_t nthunititem(int32_t unr, int32_t type, int32_t n);
// 1 when a commander of the player, or failing that any unit, on the square
// can take the item.
int32_t squarecanequip(int32_t player, int32_t item, int32_t x, int32_t y);
// A random living unit on the square (x -1: anywhere) of the player (-1:
// any) that carries an item of that exact name; -1 none.
int32_t randomitemcarrier(int32_t player, int32_t x, int32_t y, const char *name);
// Hands the items of the dead units on the square to the living; the number
// handed over.
int32_t dropdeaditems(int32_t x, int32_t y, int32_t mode);
// dropdeaditems on the square of every dead unit that still carries items.
void dropalldeaditems();
