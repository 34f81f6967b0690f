// Settings of the random map that other rules read.
#pragma once
#include <cstdint>

constexpr int32_t NORTHPART_DEFAULT = 25;
constexpr int32_t SOUTHPART_DEFAULT = 35;

// Percent of the main world's height given to the snowy north and to the
// arid south; -1 stands for the default.
extern int32_t northpart;
extern int32_t southpart;
