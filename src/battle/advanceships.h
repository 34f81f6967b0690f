// The fleets of a sea battle close in: in the first odd rounds each side's
// ship parts slide one column toward the enemy, wrecking what lies in their
// way and carrying the units on deck along, until a part reaches the
// meeting column.
#pragma once
#include <cstdint>

constexpr int32_t BOATADVANCETIME = 10;       // rounds the fleets close in
constexpr int32_t BOATADVANCETIMEALONE = 22;  // the same when one side has no boats
constexpr int32_t BOATMEETGAP = 6;            // how much further a fleet sails toward an empty sea
constexpr int32_t SHIPWRECK = 9999;           // damage that destroys whatever a ship sails over
constexpr int32_t BATANIM_TERRX = 2;          // batsquare.anim: the terrain layer's sliding offset

// The ships' step of a round: logs the boat counts and, in odd rounds below
// the advance time, lets both fleets close in.
void advanceships();
