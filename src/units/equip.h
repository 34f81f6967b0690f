// New units' equipment, the fixed personal names of certain commanders and
// the change of a unit into another template.
#pragma once
#include <cstdint>

// Templates below this number never get a fixed commander name.
constexpr int32_t FIRSTNAMEDTEMPLATE = 10;

// Set by the recruit screen while it is open: new units then keep the path
// boosters they were given.
extern uint8_t recruitscreenopen;

// Readies a new unit that takes part in the game: random and fixed items, a
// chance to trade a booster for one of its own path, start spells and minor
// afflictions.
void equipnewunit(int32_t unr);
// Whether a fresh unit of the template, with no blessing on its owner, gets
// nothing from equipnewunit or from its memory of spells whatever it draws:
// no item, spell or affliction by its abilities, its name or a spell slot.
bool equipsnothing(int32_t mnr);
// The draws equipnewunit makes for such a fresh unit of the player.
int32_t equipdraws(int32_t player);
// Gives the commander the fixed personal name of its template, if it has one.
void setfixedcomname(int32_t cnr);
// Changes a unit into another template, optionally making it a commander.
void convertunit2(int32_t player, int32_t unr, int32_t mnr, int32_t tocommander);
