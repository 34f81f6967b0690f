// Battlegrounds for the movement tests: batworld's field with templates of
// each rank and way of moving, the round's counts taken as the fight loop
// takes them, and the debug log of a call captured.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "batworld.h"

// Test templates: a front-rank footman, a middle-rank spearman, a rear-rank
// archer with a long bow, a flyer, a teleporter, a tunneller, a trampler of
// 2 x 2 cells, a 3 x 3 giant and a cloud spreader.
constexpr int32_t FOOTMAN = 1940, SPEARMAN = 1941, ARCHER = 1942, FLYER = 1943, BLINKER = 1944, DIGGER = 1945,
                  TRAMPLER = 1946, GIANT = 1947, STINKER = 1948;

class movefield : public batworld {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  int16_t savedteams[4] = {};
};

// A weapon of the compiled table that shoots further than 3 cells.
int32_t longbow();
// Runs f with the debug log at level 2; what it printed.
std::string logof(const std::function<void()> &f);
// The unit's anchor as "col,row", or "off" when it has none.
std::string where(int32_t u);
// Fills a cell's flags.
void flag(int32_t col, int32_t row, uint32_t flags);
