// River crossings: where a river, a frozen river or a narrow strait runs
// between two banks, now and then a ford, a bridge or a tower bridge carries
// the way across it.
#pragma once
#include <cstdint>

constexpr int32_t CROSSING_CHANCE = 20;      // percent of the squares that fit that get a crossing
constexpr int32_t TOWERBRIDGE_CHANCE = 20;   // percent of the bridges that are towers, where towers stand

// The crossing terrains by the way the water runs under them.
struct crossingkinds {
  int16_t ford, towerbridge, bridge;
};
constexpr crossingkinds CROSS_NORTHSOUTH = {281, 168, 49};
constexpr crossingkinds CROSS_WESTEAST = {280, 169, 48};

// Percent of the crossings that are fords, on the planes that have no
// fixed share of their own; set by the society preset.
extern uint16_t fordchance;

// The ford and tower-bridge chances in percent of the plane (-1 none).
void crossingchances(int32_t plane, int32_t &ford, int32_t &tower);
// Whether the terrain is a bridge or a tower bridge.
bool isbridge(int32_t t);
// Lays the crossings over every plane of the world: a square of running or
// shallow water with banks on two opposite sides and water on the other two.
void placecrossings();
