// The game server's reading of the one-off world events its clients report.
// A client only says what happened on its own copy of the world: the server
// takes nothing from it that the sender's seat could not have done.
#pragma once
#include <cstdint>

// Results of serverspecialaction.
constexpr int32_t SPA_APPLIED = 1;
constexpr int32_t SPA_IGNORED = 0;     // a code that changes nothing
constexpr int32_t SPA_BADPACKET = -1;  // short, or of another kind
constexpr int32_t SPA_BADPLAYER = -2;  // a human seat the connection does not hold
constexpr int32_t SPA_REFUSED = -3;    // an event the world does not allow now

// Reads a whole special-action packet (its kind byte first) that arrived on
// a connection and applies it: a broken seal raises sealsbroken while below
// the last, a crusade or an inquisition is raised for the player. A
// ceremony's report is refused unless one of the seat's commanders is a
// priest of the ceremony's level. Every refusal is logged and changes
// nothing.
int32_t serverspecialaction(int32_t connection, const uint8_t *bytes, int32_t length);
