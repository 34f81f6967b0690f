// Sites a commander can use on its square: shrines that lengthen a season,
// the Nexus, the Sealed Chamber, the Floating Cube, the Colossus, the Crystal
// Globe and Mirror Pool, the Half-buried Sinners, the Oven of Sins, the
// Palace of Dreams and any terrain flagged as usable.
#pragma once
#include <cstdint>

// The terrains of the sites and those they leave behind.
constexpr int32_t SITE_STONEHENGE = 90, SITE_SHIPSTONES = 91, SITE_TEMPLEPYRAMID = 93, SITE_COLOSSUS = 94,
                  SITE_CRYSTALGLOBE = 95, SITE_COLOSSALBASE = 128, SITE_CRATER = 134, SITE_NEXUS = 223,
                  SITE_SEALEDCHAMBER = 225, SITE_UNSEALEDCHAMBER = 226, SITE_FLOATINGCUBE = 227, SITE_SINNERS = 270,
                  SITE_PALACE = 271, SITE_PALACE2 = 272, SITE_OVENOFSINS = 336, SITE_MIRRORPOOL = 344;
constexpr int32_t SITE_ENCHANTMENTPATH = 526;  // the Palace of Dreams answers to this path level
constexpr int32_t OVEN_SINNERS = 5;
constexpr int32_t SINNERS_AP = 3;
constexpr int32_t SINNERS_RUIN = 10;            // percent a dig destroys the site
constexpr int32_t GLOBE_WORLDWIDE = 74;         // draws above it look beyond the main world

// Uses the site of (x, y) with the commander.
void usesquare(int32_t x, int32_t y, int32_t cnr);
