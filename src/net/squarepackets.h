// Square changes a network client reports to the server as packets of their
// own: the swap of two squares' armies.
#pragma once
#include <cstdint>

constexpr int32_t LOCSWAPPACKET_SIZE = 17;  // the kind byte and four integers

// A network client tells the server that the armies of (x1, y1) and (x2, y2)
// change places; nothing when the program is no network client.
void serverlocswap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
