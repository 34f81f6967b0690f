// The fixture world of the movement tests: all ten planes side by side, each
// a few squares of one terrain, with test templates for every way of moving.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/log.h"
#include "support/unitfixture.h"

// Plane 0 (Veltmark) 20 x 12 plain from column 0, plane 2 (the Sky) all Sky,
// plane 3 (Agartha) all Deep Sea, plane 5 (Hades) plain, plane 9 (the Void)
// all Void, the others plain. Nothing is cached for the map view.
class moveworld : public unitworld {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The same world without the Void plane.
  void novoid();
};

// The first column of a plane.
int32_t planex(int32_t p);
// A template of its own (a new row for every call in a test) moving as given.
int32_t movetemplate(uint64_t move);
// A commander of player p on (x, y) moving as given; its commander number.
int32_t mover(int32_t x, int32_t y, uint64_t move, int32_t p = 0);
// A follower of the commander on the commander's square, moving as given.
int32_t follower(int32_t cnr, uint64_t move);
// A swimming boat that follows the commander and carries n units.
int32_t boat(int32_t cnr, int32_t n = 4);
// The commander's own unit.
int32_t own(int32_t cnr);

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
