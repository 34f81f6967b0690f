// Deployment: both armies of a square put on its freshly built battleground,
// the defenders first. Each side is ranked by a score and placed kind by kind:
// defenders of a besieged fortification on their posts, battlements,
// catapult places and courtyard, besiegers with siege weapons on a missile
// line out of reach of the walls, sailors on their ships' decks, and
// everyone else in columns from the middle outwards. An ambushed army is
// packed into short columns and surrounded instead.
#pragma once
#include <cstdint>

constexpr int32_t CLASSFX_AMBUSHERS = 239;  // the class's armies are ambush specialists
constexpr int32_t SIEGEWEAPONKIND = 13;     // the attack kind of siege weapons
constexpr int32_t SIEGEREACH = 30;          // the missile line takes siege weapons shorter than this

// Puts both armies of (x, y) on the battleground, defenders first; viewer is
// the player previewing his army, -1 none.
void setupsides(int32_t viewer, int32_t x, int32_t y);
// Puts the units of p's side (0 left, 1 right) standing on (x, y) on the
// battleground; seenby, when not -1, sees every unit placed.
void setupside(int32_t p, int32_t x, int32_t y, int32_t side, int32_t seenby);
// The same for an ambush: side 1 is packed, side 0 surrounds it.
void setupside_ambush(int32_t p, int32_t x, int32_t y, int32_t side, int32_t seenby);

// The checksum of a square's battle, logged once both sides stand; the
// fight loop installs it. Unset, nothing is logged.
extern int32_t (*setupcrchook)(int32_t x, int32_t y);
