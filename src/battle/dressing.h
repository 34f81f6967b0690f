// Dressing a battleground from its square's terrain: cliffs on mountains,
// traps before a besieged wall, and the ice, rock pillars, trees, plants,
// cell flags of the placed pieces, fire and mist. Each draws from the game
// generator between the two seedings of the battleground, so every battle
// on a square gets the same dressing.
#pragma once

// Cliffs across the middle of a mountain battleground. Does nothing yet.
void createcliffs();
// The traps of the square's enchantments before the siege wall. Does nothing yet.
void createtraps();
// Ice sheets, rock pillars, trees, boulders and plants, the flags the placed
// pieces give their cells, fire and mist. Does nothing yet.
void dressbattleground();
