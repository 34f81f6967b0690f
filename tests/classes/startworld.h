// The fixture of the start-position and player-start tests: the unit world
// with nobody in the game and no home, the map settings cleared, no cluster
// start, both generators seeded, and helpers that put players into the game.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "support/unitfixture.h"
#include "support/worldfixture.h"

constexpr int16_t PLAIN = 0;
constexpr int16_t SEA = 27;
constexpr int32_t TESTCLASS = 41;  // rows of the test's own classes start here

class startworld : public unitworld {
 protected:
  void SetUp() override;
};

// Resets the world to the planes given (see makeworld), with nobody in the
// game and no homes.
void startplanes(std::initializer_list<planespec> planes);
// Slot p joins the game as a computer player of class cl on the team.
void joingame(int32_t p, int32_t cl, int32_t team);
// Row cl of the class table as a class of the test's own: its citadel
// terrain and parameters, no start sites and no army.
void startclass(int32_t cl, int16_t hometerr, std::initializer_list<std::pair<int32_t, int32_t>> fx = {});
// The first line of the text holding the words, "" when none does.
std::string linewith(const std::string &text, const std::string &words);
// Lines of the text holding the words.
int32_t lineswith(const std::string &text, const std::string &words);
