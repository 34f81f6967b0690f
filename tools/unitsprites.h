// The unit sprite file "monster.trs": two pictures per template (its own and
// its attack pose), drawn from the template's sprite section, body and name,
// with one label per section.
#pragma once
#include <cstdint>
#include <vector>

#include "gamedata.h"

std::vector<uint8_t> unitspritefile(const std::vector<spritesection> &sections, const std::vector<monsterrow> &monsters);
