// What battle units leave on the battleground: clouds of poison, disease
// and desolation around those that spread them, the crushed battlefield
// pieces under the tallest units, and flames leaping to a neighbouring
// cell.
#pragma once
#include <cstdint>

constexpr int32_t FX_DESOLCLOUD = 475;  // cloud radius + 1, like the other two
constexpr int32_t FX_FIRERES = 126;
constexpr int32_t CLOUDEDGECHANCE = 40;  // percent of the edge cells a cloud misses, per draw
constexpr int32_t CRUSHDAMAGE = 100;

// Marks the cells around the unit with its clouds.
void makeclouds(int32_t u);
// Every unit and piece on the field crushes what lies under it.
void crushall();
// A unit three cells tall crushes the battlefield pieces under its footprint.
void crushunder(int32_t u);
// Flames reach the cell: how many of its unit and piece caught fire.
int32_t catchfire(int32_t col, int32_t row);
