// The Elemental Planes (plane 8): one 64 x 64 plane in the Void with four
// elemental regions (fire north-west, air north-east, earth south-west,
// water south-east) around the Nexus, whose gateways lead to each region and
// to two sealed places. Gates to the regions open from sites of the upper
// planes.
#pragma once
#include <cstdint>

constexpr int32_t ELEMENTAL_SIZE = 64;
constexpr int32_t ELEMENTAL_CENTRE = 32;  // the Nexus, relative to the plane's corner
constexpr int32_t ELEMENTAL_REGIONSIZE = 200;

// Marks of the builder.
constexpr int16_t MARK_EL_FIRE = 301;
constexpr int16_t MARK_EL_AIR = 302;
constexpr int16_t MARK_EL_WATER = 303;
constexpr int16_t MARK_EL_EARTH = 304;
constexpr int16_t MARK_EL_CAVES = 305;
constexpr int16_t MARK_EL_ICE = 306;
constexpr int16_t MARK_EL_MAGMA = 307;
constexpr int16_t MARK_EL_POOLS = 308;

// Appends the Elemental Planes and builds the regions and the Nexus.
void createelementalplane();
// Places the citadels and the decorations, and opens the gates from the
// upper planes' sites.
void createelementalspecterr();
