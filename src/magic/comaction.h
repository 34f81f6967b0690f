// The frame every commander action shares: the check that a commander may
// act on its square, the paying of action points and resources, and the
// horror mark that tainted magic may leave on a caster.
#pragma once
#include <cstdint>

constexpr int32_t HORRORMARK_CHANCE = 50;   // percent of a tainted ritual that marks the caster
constexpr int32_t HORROR_CEREMONY = -2;     // horrormark's ritual number after a priest ceremony
constexpr int32_t ACTIONPOPUP_MS = 1000;    // the refusals of an action
constexpr int32_t HORRORPOPUP_MS = 3000;

// The acting unit of a commander: its own unit, alive and owned; -1 for a
// bad commander, a free slot or a unit without owner.
int32_t actingunit(int32_t cnr);
// Adds action points to a unit's points used this month, keeping the sum
// from falling below 0; it may pass the month's points.
void chargeap(int32_t unr, int32_t points);
// Pays an amount of a stock (0..13) of a player, the stock kept from falling
// below 0; owners above 31 never pay.
void payresource(int32_t player, int32_t kind, int32_t amount);
// After a ritual (number 0..) or a priest ceremony (HORROR_CEREMONY): while
// magic is tainted one draw, and half the tainted casts mark the caster.
// Refreshes the commander's caches in any case.
void horrormark(int32_t cnr, int32_t rnr);
