// Target choice: what a battle unit aims a weapon or a battle spell at. The
// weapon's target rank (nearest, rear ranks, the field's edge, in front,
// itself) and area pick a cell, with a retry against terrain pieces,
// blindness and scatter on top; the helpers score the reachable targets and
// the areas, tell whether a weapon would do anything to a target and measure
// from a unit to a cell.
#pragma once
#include <cstdint>

// Weapon bits of target choice that have no keyword.
constexpr uint64_t WSPEC_TERRRETRY = uint64_t{1} << 54;   // retry against terrain pieces
constexpr uint64_t WSPEC_TERRCHANCE = uint64_t{1} << 55;  // that retry and terrain aim only by chance

// Side marks of terrain pieces in unit.flags2.
constexpr uint64_t BONUS_ATTACKERSPIECE = uint64_t{1} << 37;
constexpr uint64_t BONUS_DEFENDERSPIECE = uint64_t{1} << 38;

constexpr int32_t TARGETRANK_SELF = 0;
constexpr int32_t TARGETRANK_REAR = 4;
constexpr int32_t TARGETRANK_EDGE = 5;
constexpr int32_t TARGETRANK_EDGESIEGE = 6;
constexpr int32_t TARGETRANK_FRONT = 7;
constexpr int32_t TARGETRANK_BACKFIRST = 8;
constexpr int32_t TARGETRANK_ANY = 9;
constexpr int32_t BLINDTRIES = 150;
constexpr int32_t WHOLEFIELDRANGE = 100;  // the reach of the test target of whole-field areas

// Results of weaponuseful.
constexpr int32_t USE_NOWEAPON = -1;
constexpr int32_t USE_RESISTED = -2;
constexpr int32_t USE_UNAFFECTED = -3;
constexpr int32_t USE_SUMMONBLOCKED = -4;
constexpr int32_t USE_HEALTHY = -5;
constexpr int32_t USE_NOTARGET = -10;
constexpr int32_t USE_NOHP = -11;

// Whether a battle spell would do anything to the target (-1 none), answered
// by the round actions; unset, no spell is useful.
extern int32_t (*spellusefulhook)(int32_t unr, int32_t spell, int32_t target);

// The cell the unit aims the weapon (or the spell, -1 none) at: the
// usefulness (1 or above useful) and the cell, -1, -1 when none.
int32_t gettargetsq(int32_t unr, int32_t spell, int32_t weapon, int32_t kind, int64_t damage, int32_t &col,
                    int32_t &row);
// While one lives the battlefield stands still: nothing moves, joins, leaves,
// dies or changes side or shape, only draws are made. A target search
// repeated with the same arguments then meets the same candidates, so they
// are kept and only the draws are made again. Every change to the field
// must wait until it is gone.
struct stillfield {
  stillfield();
  ~stillfield();
  stillfield(const stillfield &) = delete;
  stillfield &operator=(const stillfield &) = delete;
};
// The best-scored unit, or terrain piece in object mode, within range; -1 none.
int32_t randomtarget(int32_t unr, int32_t rank, int32_t range, int32_t aoe, int32_t objmode);
// The worth of an area centred on the cell by the friends and enemies it hits.
int32_t scoreareatarget(int32_t unr, int32_t col, int32_t row, int32_t aoe, int32_t dmgtype, uint64_t wspec);
// 1 when the weapon would do something to the target (-1: one chosen here);
// the USE_* reason otherwise.
int32_t weaponuseful(int32_t unr, int32_t kind, int32_t weapon, int64_t extra, int32_t target);
// The smallest squared distance from the unit's cells to the cell and the
// larger axis distance of that pair; -1 (axis 9999) off the field.
int32_t unitsqdist(int32_t unr, int32_t col, int32_t row, int32_t &cheb);
