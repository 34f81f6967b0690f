// A found magic item (from a conquered site or a ritual) is handed to a unit
// on the square, a commander if one can take it, and announced to its owner
// when a human plays that slot.
#pragma once
#include <cstdint>


// How a find is announced.
constexpr int32_t FOUND_MESSAGE = 1;  // a message in the owner's message list
constexpr int32_t FOUND_FADING = 2;   // a fading line on the map screen
constexpr int32_t FOUND_BYFLAG = 3;   // a message while the game flag ubr is on, else a box
constexpr int32_t FOUND_BOX = 4;      // a message box

constexpr int32_t MSGTYPE_FIND = 1;      // a find; the extra data is the finder's commander
constexpr int32_t MSGTYPE_UNITLOST = 4;  // a unit found and killed
constexpr int32_t MSGTYPE_FINDAT = 6;    // a find with extra data of the caller's own
constexpr int32_t SAMPLE_TREASURE = 29;

// Gives the item to a unit on the square and announces it in textmode; value
// above 0 is the extra data of the message. 1 when the item was placed.
int32_t founditem(int32_t x, int32_t y, int32_t item, int32_t textmode, int32_t value);
