// Closing steps of the month end: plane discovery, the recheck of every
// square, the clean-up of enchantments that lost their ground or their
// keeper, the rebuilt enchantment marks and the month's statistics block.
#pragma once
#include <cstdint>

constexpr int32_t DISCOVERSQUARES = 20;       // known squares that discover a plane
constexpr int32_t DISCOVERSMALLPLANE = 200;   // below this many squares the fixed count applies
constexpr int32_t DISCOVERSHARE = 10;         // else one square in this many
constexpr int32_t PLANEFLAG_DISCOVERED = 1;   // plane.explored
constexpr int32_t ENCH_CIRCLEOFFLAMES = 18;
constexpr int32_t FX_FLAMEWARLOCK = 518;      // keeps a Circle of Flames burning

// Known squares a human needs to discover a plane of w x h squares.
int32_t discoverythreshold(int32_t w, int32_t h);
// Planes 0 to 9 are discovered once a human player knows enough of them.
void planediscovery();
// Every square's army is recounted and the square rechecked, then the
// enchantments that lost their ground or their keeper are destroyed.
void cleansquares();
// The enchantment marks of the squares are rebuilt from the enchantments.
void enchantmarks();
// The month's statistics block in the debug log.
void turnstatslog();
// A lobby game is saved. Does nothing yet: the lobby game's name is not kept.
void lobbysave();
