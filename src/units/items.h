// The magic-item table. So far it holds the record and the ability lookup the
// unit rules read; the table's content and the equipment rules come with the
// item rules.
#pragma once
#include <cstdint>

#include "units/limits.h"
#include "units/montab.h"

constexpr int ITEMNAME_SIZE = 48;
constexpr int MAXITEMFX = 20;
constexpr int ITEMTEXT_SIZE = 64;
constexpr int16_t ITEMEND_SPR = -999;  // itemdef.spr of the end row

struct itemdef {
  char name[ITEMNAME_SIZE];  // unique; "end" in the end row
  int16_t spr;               // ITEMEND_SPR in the end row
  int16_t rarity;            // 0 common .. 3
  int16_t type;              // slot type: 1 weapon, 3 helmet, 4 armour, 5 gauntlets, 6 boots, 7 misc
  int32_t wep;               // weapon given to the wearer, -1 none
  uint64_t spec;             // attribute bits given to the wearer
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

// The value of the n-th pair with the id in an item's list (n from 0), 0 when
// there is none or the item number is negative; fatal "bad itemnr" above 999.
int32_t itemability(int32_t item, int32_t id, int32_t n);
