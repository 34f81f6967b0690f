// The two planes above the main world. The Celestial Plane (plane 1, 48 x 48)
// is a heavenly island in the Void: a plain ringed by sea, clouds and flames,
// cut by mountain ridges, the Divine Castle at its centre. The Sky (plane 2)
// lies directly over the main world at its size: open sky with cloud banks
// and cloud settlements, and the beanstalks, rainbows and spires that lead up
// from the main world.
#pragma once
#include <cstdint>

constexpr int32_t CELESTIAL_SIZE = 48;
constexpr int32_t CELESTIAL_WALK = 100;     // steps of the castle and ridge walks
constexpr int32_t SKY_CLOUDAREA = 130;      // squares of sky per cloud bank
constexpr int32_t SKY_BLOBDIST = 25;        // how far a cloud blob strays from its site
constexpr int32_t SKY_CITYREACH = 200;      // action points a Cloud City may lie from the main world
constexpr int32_t SKY_CITYSHIFT = 10;       // the other two targets, west and east of the centre

// Marks of the builders.
constexpr int16_t MARK_CEL_SEA = 101;
constexpr int16_t MARK_CEL_PLAIN = 102;
constexpr int16_t MARK_CEL_CLOUDS = 103;
constexpr int16_t MARK_CEL_FLAMES = 104;
constexpr int16_t MARK_SKY_CLOUDS = 305;

// Appends the Celestial Plane and shapes its island.
void createcelestialplane();
// Appends the Sky above the main world with its cloud banks.
void createskyplane();
// The Divine Castle, the Bronze Castles, the ridges, the gateway and the
// island's land.
void createcelestialspecterr();
// The ways up from the main world, the cloud settlements and sites, the
// Cloud Castle and the floating island.
void createskyspecterr();
