// The fleets of a sea battle close in: in the first odd rounds each side's
// ship parts slide one column toward the enemy, wrecking what lies in their
// way and carrying the units on deck along, until a part reaches the
// meeting column; then they close ranks.
#pragma once
#include <cstdint>

constexpr int32_t BOATADVANCETIME = 10;       // rounds the fleets close in
constexpr int32_t BOATADVANCETIMEALONE = 22;  // the same when one side has no boats
constexpr int32_t BOATMEETGAP = 6;            // how much further a fleet sails toward an empty sea
constexpr int32_t SHIPWRECK = 9999;           // damage that destroys whatever a ship sails over
constexpr int32_t BATANIM_TERRX = 2;          // batsquare.anim: the terrain layer's sliding offset
constexpr int32_t SHIPGATHERROUNDS = 9;       // rounds after the advance in which the fleets close ranks
constexpr int32_t GATHERMIDROW = 10;          // the rows the fleets close ranks toward
constexpr int32_t GATHERLOWROW = 18;
constexpr int32_t GATHERTOPROW = 3;

// The ships' step of a round: logs the boat counts and, in odd rounds below
// the advance time, lets both fleets close in; in the odd rounds of the nine
// after it the fleets close ranks toward the middle rows.
void advanceships();
