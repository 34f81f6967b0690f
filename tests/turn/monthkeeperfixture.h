// The month's world for the tests of the late world events: slot 0 keeps a
// commander in a castle of its own in the far corner of the main world, so
// that the conquests these events make never count it out of the game, and
// the seal, Evil Times and tithe state is at rest before and after each test.
#pragma once
#include <cstdint>

#include "classes/players.h"
#include "turn/gameloop.h"
#include "turn/monthend.h"
#include "turn/monthworldfixture.h"
#include "turn/seals.h"
#include "turn/startofturn.h"
#include "world/squares.h"

constexpr int16_t MK_CASTLE = 22;

class monthkeeper : public monthworld {
protected:
  void SetUp() override {
    monthworld::SetUp();
    restlate();
    paint(MW_W - 1, MW_H - 1, 1, 1, MK_CASTLE);
    squares[MW_W - 1][MW_H - 1].owner = 0;
    putcom(MW_W - 1, MW_H - 1, 0, MW_SOLDIER);
  }
  void TearDown() override {
    restlate();
    monthworld::TearDown();
  }
  static void restlate() {
    eviltimesleft = 0;
    sealsbroken = 0;
    sealstage = 0;
    apocalypsemonths = 0;
    worldflags = 0;
    infernoactive = 0;
    eltithe = 0;
    sizefactor = 10;
  }
};
