// Unit and commander records held free for the players.
#pragma once
#include <cstdint>

// Holds free records for every player. Does nothing yet.
void reserveunitsforall();
