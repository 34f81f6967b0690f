// The players' message store: the news of the month that each player reads
// in its message list.
#pragma once
#include <cstdint>

constexpr int32_t MSGTEXT_SIZE = 2048;  // a longer message text is cut

// A message from a player (-1 the game) to a player, about a square, of a
// type with its extra data. So far only logged ("msg to %d: '%s'"); the
// store comes with the turn engine.
void msg(int32_t from, int32_t to, int32_t x, int32_t y, int32_t type, int32_t extra, const char *title,
         const char *fmt, ...) __attribute__((format(printf, 8, 9)));
