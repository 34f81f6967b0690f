// Changing the class table for one game: the commands of mods set class
// parameters, remove the standard troops, add start-army lines and create new
// classes. Restoring the pristine table after the game undoes all of it.
#pragma once
#include <cstdint>

constexpr int32_t NEWCLASS_HOMETERR = 20;  // a Guard tower until the mod says otherwise

// Sets a parameter of a class 0..classlast (others are ignored): over the
// first pair with the key, with value 0 or removed, or at the end of the list;
// a full list of other keys with values stays as it is.
void setclassfx(int32_t cl, int32_t key, int32_t value);
// Removes the class's first pair of the standard-troops key; the pairs behind
// it still count.
void clearstdtroops(int32_t cl);
// Appends a start-army line, "count name", or the bare name of a commander for
// count -1. Nothing for a class outside 0..classlast, a count of 0 or a class
// whose 16 lines are all in use.
void addclassstartunit(int32_t cl, const char *name, int32_t count);
// A new class after the last one, with the defaults of a class no mod has
// described yet; its number, or -1 when the table is full.
int32_t newclass();
