// Battlegrounds for the battle tests: the unit tables of unitworld, test
// templates of every footprint from 1 x 1 to 3 x 3 and a few battlefield
// pieces, an empty grid and a battle on square (5, 5) of player 0 against
// player 1.
#pragma once
#include <cstdint>

#include "support/unitfixture.h"

// Template rows of the test bodies: BODY[w][h] is w cells wide and h high.
constexpr int32_t BODYROW = 1900;
constexpr int32_t body(int32_t w, int32_t h) { return BODYROW + (w - 1) * 3 + (h - 1); }
// Battlefield pieces: a blocking wall piece, a piece units may stand on, and
// blocking pieces of 2 x 2 and 3 x 3.
constexpr int32_t WALLPIECE = 1910;
constexpr int32_t WALKPIECE = 1911;
constexpr int32_t BIGPIECE = 1912;
constexpr int32_t HUGEPIECE = 1913;
constexpr int32_t BATX = 5, BATY = 5;

class batworld : public unitworld {
 protected:
  void SetUp() override;
};

// An empty grid of the width, outside any siege.
void emptyfield(int32_t width);
// A unit of the template for the player on the battle square, off the grid.
int32_t soldier(int32_t player, int32_t mnr = body(1, 1));
// Anchors the unit on the cell and returns it.
int32_t stand(int32_t u, int32_t col, int32_t row);
// A terrain unit of the template anchored on the cell.
int32_t piece(int32_t mnr, int32_t col, int32_t row);
// Adds an ability pair to a test template.
void giveability(int32_t mnr, int32_t id, int32_t value);
