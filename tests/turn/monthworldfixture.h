// A small world of all ten planes for the tests of the month's world events:
// 16 x 14 squares each, slot 0 a human player who receives the news, test
// templates in free rows, and every event counter at rest. Each test starts
// from the same state and month again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/seals.h"
#include "turn/skymist.h"
#include "turn/stars.h"
#include "turn/startofturn.h"
#include "units/montab.h"
#include "world/climate.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "worldgen/planes.h"

constexpr int32_t MW_W = 16, MW_H = 14;
constexpr int32_t MW_SOLDIER = 1900;  // a plain fighting template

class monthworld : public unitworld {
 protected:
  // The month's battles park units in the temporary folder, which must be
  // this test's own: test programs run side by side in one working folder.
  testdirs dirs;

  void SetUp() override {
    unitworld::SetUp();
    makeallplanes(MW_W, MW_H);
    monlast = MW_SOLDIER;
    plaintemplate(MW_SOLDIER, "Test Soldier");
    controller[0] = CTRL_HUMAN;
    deletemsgs(-1);
    resetevents();
    gameturn = 60;
  }
  void TearDown() override {
    debuglevel = 0;
    deletemsgs(-1);
    resetevents();
    gameturn = -1;
    controller[0] = CTRL_NONE;
    for (player &p : playertab) {
      p.maincom = -1;
      p.pflags = 0;
    }
    unitworld::TearDown();
  }
  static void resetevents() {
    season = SEASON_SUMMER;
    seasonleft = 3;
    noevents = 0;
    bumperharvest = fungusyear = droughtleft = elementalleft = 0;
    starmonths = starcontrol = starpower = 0;
    starflags = hadesclose = taintleft = mistleft = 0;
    eviltimesleft = sealsbroken = apocalypsemonths = eltithe = 0;
    sealstage = 0;
    worldflags = 0;
    infernoactive = 0;
  }
  // Starts the test again from its fixture.
  void again() {
    TearDown();
    SetUp();
  }
  // The texts of the messages slot 0 received, in order.
  static std::vector<std::string> news() {
    std::vector<std::string> texts;
    for (int32_t n = 0; n <= msglast; n++)
      if (messages[n].to == 0) texts.push_back(messages[n].text);
    return texts;
  }
  static std::vector<std::string> titles() {
    std::vector<std::string> t;
    for (int32_t n = 0; n <= msglast; n++)
      if (messages[n].to == 0) t.push_back(messages[n].title);
    return t;
  }
  // The first square of plane p plus (dx, dy).
  static int32_t px(int32_t p, int32_t dx) { return planes[p].x0 + dx; }
  // Every square and its unit chain as bytes, without the map view's fields,
  // which only say what was drawn.
  static std::string squaresnapshot() {
    std::string s;
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        square sq = squares[x][y];
        sq.flash = 0;
        sq.showunit = sq.showcom = 0;
        sq.showmark = 0;
        sq.drawflags = sq.drawflags2 = 0;
        s.append(reinterpret_cast<const char *>(&sq), sizeof sq);
        s.append(reinterpret_cast<const char *>(&squnits[x][y]), sizeof squnits[x][y]);
      }
    return s;
  }
};
