// Ramparts raised for a month.
#pragma once
#include <cstdint>

// The slot's ramparts fall: their squares become unowned plain.
void fallramparts(int32_t p);
