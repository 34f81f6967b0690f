// Portal repair and the Void plane: gateways follow whether their partner
// still exists, rifts and visitations bring horrors to the Void, and the Void
// drifts under the armies standing in it.
#pragma once
#include <cstdint>

constexpr int32_t RIFTCHANCE = 15;        // percent per rift square and month
constexpr int32_t VOIDRIMPUSH = 5;        // armies nearer the rim than this are always pushed
constexpr int32_t VOIDDRIFTCHANCE = 25;   // percent for an army further in
constexpr int32_t VOIDVISITCHANCE = 5;    // percent per month for a visitation

// The single horrors of the Void, lesser and greater.
extern const char *const lesserhorrors[4];
extern const char *const greaterhorrors[7];

// Every gateway square turns active when another square shares its portal
// number, inactive when none does.
void fixportals();
// Rifts (Color out of Space) on the Void plane breed void beings and horrors
// on a free neighbour, in half of the months.
void voidrifts();
// Now and then something visits one empty square of the Void plane.
void voidvisitation();
// The Void drifts: nobody keeps his knowledge of it, and armies of players
// near its rim (or, now and then, anywhere) are carried further in.
void updatevoid();
