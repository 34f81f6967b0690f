// The landmarks a society leaves on its world: a royal castle, a capital
// newly founded on cleared land, a capital of four districts or the fallen
// one of an empire with ruins around it, and the rarer palaces, monuments,
// manufactories, gold mines and caves. The society's own parameters give
// the chances.
#pragma once
#include <cstdint>

constexpr int16_t TERR_MOUNTAINLORDPALACE = 111;
constexpr int16_t TERR_MONUMENTOFORDER = 118;
constexpr int16_t TERR_HOBURGMANUFACTURY = 129;

constexpr int32_t LANDMARK_STRENGTH = 40;  // a blob's pull: this plus 0..59 each way
constexpr int32_t ROYALFARMS_SPREAD = 5;
constexpr int32_t LANDMARK_SPREAD = 10;
constexpr int32_t CAVEMOUNTAINS_SPREAD = 5;
constexpr int32_t CLEARAREA_SQUARES = 10;     // squares the founding of a capital clears
constexpr int32_t CLEARAREA_STEPS = 50000;
constexpr int32_t FALLENCAPITAL_DRAWS = 100;  // blocks drawn for a fallen capital near the middle
constexpr int32_t PALACE_PCT = 2;
constexpr int32_t MONUMENT_PCT = 1;
constexpr int32_t MANUFACTURY_PCT = 1;
constexpr int32_t GOLDMINE_LEASTPCT = 10;
constexpr int32_t KATABATIC_LEASTPCT = 2;

// The four squares of a capital, by their place in its 2 x 2 block: top
// left, top right, bottom left, bottom right.
struct capitalblock {
  int16_t terr[4];
};
// Capitolium, Slums, Temple District, Trade District.
constexpr capitalblock CAPITAL_DISTRICTS = {{83, 84, 85, 86}};
// The fallen capital: the haunted districts, or after the barbarians came
// the Capitolium, Slums, Plundered Temple District and Barbarian District.
constexpr capitalblock CAPITAL_HAUNTED = {{135, 136, 137, 138}};
constexpr capitalblock CAPITAL_PLUNDERED = {{243, 244, 245, 246}};

// Every landmark of the society, in a fixed order, ruins last.
void placelandmarks(int32_t society);
// A random walk from (x, y) inside Veltmark over count squares, each of the
// land turned into the plain form of its kind: Mountains, Forest or the open
// land of its ground.
void cleararea(int32_t x, int32_t y, int32_t count);
// The capital that ruins spread from: the centre of Veltmark when it holds
// one, else the one nearest to it; false when there is none.
bool findcapital(int32_t &x, int32_t &y);
// Ruins around the capital: percent of Veltmark's width gives the radius,
// and every site with a ruined form within half of it falls.
void createruins(int32_t percent);
