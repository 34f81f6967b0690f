// The world of the action tests: the unit world with the display and the
// taint switched off, no hooks installed, and choosers that take scripted
// picks and keep the pages they showed.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "magic/actionpage.h"
#include "runtime/log.h"
#include "support/unitfixture.h"

// Player 0 plays at this machine; test templates sit in the rows below.
constexpr int32_t HUMAN = 0;
constexpr int32_t SCRYER = 10, TROOP = 11, UNIQUEMON = 12, CREATED = 13, LONER = 14, BURNER = 15, KINMON = 16;

class actionworld : public unitworld {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// What a chooser answers: an item id, or PICK_SQUARE with a square.
struct scriptedpick {
  int32_t id, x, y;
};
// The chooser answers these in order, then "Cancel".
void scriptpicks(std::initializer_list<scriptedpick> picks);
// The pages the choosers showed since the picks were scripted.
extern std::vector<actionpage> shownpages;
// The summoning views shown since the test began.
extern std::vector<std::string> summonviews;
// The pop-ups shown since the test began.
extern std::vector<std::string> popups;

// The first item of a shown page with the id, -1 none.
int32_t findpageitemin(const actionpage &page, int32_t id);
// A commander of player p on (x, y) of a test template; its commander number.
int32_t actor(int32_t x, int32_t y, int32_t p, int32_t mnr);
// Runs f with the debug log at a level and returns what it logged.
template <class F>
std::string logof(int32_t level, F f) {
  debuglevel = level;
  testing::internal::CaptureStdout();
  f();
  std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return out;
}
