// The monthly effects on the units of a slot: experience, afflictions,
// healing and harm from where each unit stands, and its monthly abilities.
#pragma once
#include <bitset>
#include <cstdint>

#include "units/ability.h"
#include "units/unitstore.h"
#include "world/squares.h"

// What the monthly pass reads of a unit when its turn in the pass begins.
struct monthunit {
  int32_t u;        // the unit
  int32_t c;        // its commander record when it is a commander's own unit, -1 none
  int32_t p;        // the slot whose pass it is (the unit's owner)
  uint64_t status;  // unitstatusflags
  uint64_t bonus;   // unitbonusflags
  uint64_t attr;    // unitmonsterflags
  int32_t x, y;
  int32_t terr;     // terrain of the square, -1 off the map
  int32_t plane;    // plane holding the square, -1 none
  int32_t mnr0;     // the template when the unit's turn began
};

// Squares on which one of the slot's units has been handled on a graveyard
// during the current pass.
extern uint8_t gravetried[MAPW][MAPH];
// Plane-0 squares with portal number 21, counted at the start of the pass.
extern int32_t primalgates;
// Set by the steps that place or convert units, so that what the pass knows
// of the units that know spells is gathered anew.
extern bool monthplaced;

// Ability ids below this are answered from the template's record.
constexpr int32_t MONTHFXIDS = 2048;

// The unit the pass last asked about when it carries no items and no extra
// abilities, with its template and owner, the ids that template holds and
// the ids its owner is blessed with; u is -1 for any other unit.
struct monthplain {
  int32_t u = -1;
  int32_t mnr = -1;
  int32_t owner = -1;
  const std::bitset<MONTHFXIDS> *held = nullptr;
  const std::bitset<MONTHFXIDS> *blessed = nullptr;
};
extern monthplain monthcurrent;

// unitability for the monthly pass: a unit with no items and no extra
// abilities is answered from its template's abilities, found once per
// template and pass, unless its owner has a blessing of the id.
int32_t monthlookup(int32_t u, int32_t id, int32_t mode);
// monthlookup, answering at once what neither the current plain unit's
// template nor its owner's blessings hold; the pass asks for dozens of
// abilities of every unit.
inline int32_t monthability(int32_t u, int32_t id, int32_t mode) {
  // A unit that picked up an item on its way through the steps is plain no
  // more.
  if (u >= 0 && u == monthcurrent.u && unittab[u].mnr == monthcurrent.mnr && unittab[u].owner == monthcurrent.owner &&
      carriesnoitems(u) && id > 0 && id < MONTHFXIDS && !monthcurrent.held->test(static_cast<size_t>(id)) &&
      !monthcurrent.blessed->test(static_cast<size_t>(id)))
    return 0;
  return monthlookup(u, id, mode);
}
// Forgets what the pass found about the last unit: its items, its extra
// abilities or its template have changed. The owner's blessings are read
// again when the pass next asks.
void monthforget();
// getregeneration and getmaxhp for the monthly pass: the answer for a unit
// with no items and no extra abilities is kept for the next such unit of
// its template in the same state under an owner with the same blessings.
// What a pass keeps stays until the next pass begins; the template table
// must not change in between.
int32_t monthregeneration(int32_t u);
int32_t monthmaxhp(int32_t u);

// Applies the monthly unit effects of slot p; a negative slot does nothing.
void mue(int32_t p);
