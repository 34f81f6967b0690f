// Units joining a running fight: summoned, released, split, risen, changed
// sides or pushed away, each is put on a free cell near where it should
// appear. A unit already on the field is never moved.
#pragma once
#include <cstdint>

constexpr int32_t JOINTRIES = 10000;       // cells tried before the unit stays off the field
constexpr int32_t JOINFORWARDTRIES = 498;  // tries that only step towards the own side's edge
constexpr int32_t JOINBLOCKEDTRIES = 998;  // tries after which obstacles no longer send the search back

// Puts the unit on the field at a cell near (col, row) where canstandat
// allows it in the mode (0 units changing form or side, 3 new units, 6
// animated objects and displaced occupants).
void putintofight(int32_t u, int32_t col, int32_t row, int32_t mode);
