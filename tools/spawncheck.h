// Checks of the templates that turn into or bring forth other templates by
// a step in the table: the row they reach must exist.
#pragma once
#include <vector>

#include "gamedata.h"

// A row with a spawning ability (spawnmon, spawnmonaway and the dice
// spawns) whose spawnoffs step, or a row with growtime whose growoffs step,
// leads outside the table is reported with its file, line and field.
void checkspawntargets(const std::vector<monsterrow> &monsters);
