// The wonders of a fresh random main world, scattered after its settlements:
// special sites, strange portals, Coral Towers and Maelstroms, ancient
// forests, libraries, rainbows and beanstalks. How many of each a world gets
// follows the area of Veltmark and the chances its society preset sets.
#pragma once
#include <cstdint>

constexpr int16_t TERR_CORALTOWERS = 221;
constexpr int16_t TERR_MAELSTROM = 228;
constexpr int16_t TERR_RAINBOW = 264;
constexpr int16_t TERR_BEANSTALK = 267;
constexpr int16_t TERR_STRANGEPORTAL = 339;
constexpr int16_t TERR_BROKENPORTAL = 340;
constexpr int16_t PORTAL_MAELSTROM = 13;  // the main world's Maelstrom, its exit in the Elemental Planes

constexpr int32_t SITES_AREA = 600;  // squares of Veltmark per special site
constexpr int32_t SITES_MAX = 15;
constexpr int32_t PORTALS_AREA = 5000;  // the chance of strange portals grows with the area up to this
constexpr int32_t ANCIENTFOREST_AREA = 15000;  // squares per ancientforests forests
constexpr int32_t ANCIENTFOREST_SPACING = 4;   // from each other and from squares without terrain
constexpr int32_t ANCIENTFOREST_MINWOODS = 8;  // forest squares of the 3x3 block wanted at first
constexpr int32_t ANCIENTFOREST_LEASTWOODS = 3;
constexpr int32_t ANCIENTFOREST_PATIENCE = 30000;  // failed draws before the block may hold less forest
constexpr int32_t ANCIENTFOREST_DRAWS = 200000;
constexpr int32_t LIBRARIES_AREA = 1000;
constexpr int32_t LIBRARIES_MAX = 5;
constexpr int32_t MARVELS_AREA = 1500;  // rainbows and beanstalks
constexpr int32_t MARVELS_MAX = 4;

// World parameters of the society preset.
extern uint16_t sitechance;      // per mille per special site; strange portals twice it; Coral Towers, Maelstroms
extern uint16_t ancientforests;  // Ancient Forests per 15,000 squares of Veltmark
extern uint16_t libchance;       // per mille per library; 1,000 and more always
extern uint16_t marvelchance;    // per mille per rainbow or beanstalk

// The squares of Veltmark.
int32_t veltmarkarea();
// Special sites of the rare kinds on random dry land, one per 600 squares
// (1 to 15), each with a chance of sitechance.
void placespecialsites();
// Two Strange Portals of open land linked both ways, or one linked one way to
// a Broken Portal in the Void with a second Broken Portal left behind.
void placestrangeportals();
// Coral Towers and a Maelstrom in Veltmark's deep sea; the Maelstrom leads
// to one in the Elemental Planes' deep sea, and without them there is none.
void placedeepseasites();
// Ancient Forests in the heart of Veltmark's woods, apart from each other.
void placeancientforests();
// Magic Libraries on random dry land: 1 to 5 draws by the area.
void placelibraries();
// Rainbows, then beanstalks, on random dry land: 0 to 4 draws of each.
void placemarvels();
