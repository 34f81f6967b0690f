// The unit sprite file "monster.trs": two pictures per template (its own and
// its attack pose), with one label per sprite section. A picture shows the
// creature's kind (its body plan, from its name, section and attributes), its
// colours and its weapon, and is as large as the battlefield squares of its
// body, because the game reads a unit's size from its picture.
#pragma once
#include <cstdint>
#include <vector>

#include "gamedata.h"
#include "trswriter.h"

// Pixels of the pictures of a body 1, 2 and 3 squares wide or tall: at most
// 100 reads as one square, above 100 as two, above 150 as three.
constexpr int32_t BODYPIXELS[4] = {0, 48, 120, 180};

trsfile unitsprites(const std::vector<spritesection> &sections, const std::vector<monsterrow> &monsters,
                    const std::vector<weapon> &weapons);
