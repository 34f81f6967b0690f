// The game server's screen, which serves the clients while the game waits.
#pragma once
#include <cstdint>

constexpr int32_t SERVERSCREEN_SETUP = 1;    // a new game: seat the clients
constexpr int32_t SERVERSCREEN_PLAYING = 3;  // a game runs: wait for one player's orders

// Serves the clients in a mode until what it waits for has happened. The
// network game arrives with the transport; until then it returns at once.
void serverscreen(int32_t mode, int32_t awaited);
