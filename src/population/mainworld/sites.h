// The special sites of the main world that the walk hands to code rather
// than to a table: the Graveyard, which looks for a Sacred City beside it, the
// Academy of Higher Magic, which lays enchantments, and the Broken Portal,
// whose horror groups belong to the independents. The barrow and vault
// generators that the site tables also call are reached from here by name.
#pragma once
#include <cstdint>

constexpr int16_t TERR_SACREDCITY = 278;  // "Sacred City", the sixth of the special cities

// A group of the restless dead of strength s (little 1: the small kinds of
// dead) with a chance of items on the square; holds.
void popgravegroup(int32_t x, int32_t y, int32_t s, int32_t little);
// One of seven guardian groups, its dice grown with the world's wildness;
// holds.
void popvaultguards(int32_t x, int32_t y);
// The Graveyard: beside a Sacred City usually an imperial garrison, else
// usually a group of the dead; an empty one leaves the hold flag alone.
void popgraveyard(int32_t x, int32_t y);
// The Broken Portal: vault guards, the dead or horrors by a chain of chances,
// or nothing.
void popbrokenportal(int32_t x, int32_t y);
// Runs the coded case of a site terrain; false for a terrain with no such
// case, which the walk then hands to its table.
bool popsitecase(int32_t x, int32_t y, int32_t terrain);
