// The world the tests of the built-in ritual rows cast on: ten small planes,
// a rich owner with a home square, an enemy, and casters of every path found
// among the templates. Each range's test adds the squares its rows need.
#pragma once
#include <cstdint>
#include <cstring>
#include <strings.h>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/ritualbyname.h"
#include "magic/rituals.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/stars.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace ritualrange {

constexpr int32_t OWNER = 2, ENEMY = 3;
constexpr int32_t STOCK = 1000000;
constexpr int32_t W = 24, H = 20;            // each of the ten planes
constexpr int32_t HX = 5, HY = 5;            // the prepared square on the main world
constexpr int32_t FAILX = 15, FAILY = 15;    // a square of the main world far from it
constexpr int32_t HOMEX = 1, HOMEY = 1;      // the owner's home square

// The rituals of mastery are the ones that raise a path level.
inline bool ismastery(int32_t r) { return getritualfx(r, fxid("levelup"), 0, 0) >= 1; }

class ritualrangeworld : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    usecompileditems();
    makeallplanes(W, H);
    initrituals();
    controller[OWNER] = 1;
    controller[ENEMY] = 1;
    batshow = 0;
    clientmode = 0;
    taintleft = 0;
    starflags = 0;
    starcontrol = starpower = 0;
    executeritualhook = executeritual;
    homex[OWNER] = HOMEX;
    homey[OWNER] = HOMEY;
  }
  void TearDown() override {
    controller[OWNER] = controller[ENEMY] = -1;
    homex[OWNER] = homey[OWNER] = -1;
    clearblessings();
    executeritualhook = nullptr;
    unitworld::TearDown();
  }

  // The owner's flags and blessings back to none.
  static void clearblessings() {
    playertab[OWNER].pflags = 0;
    playertab[OWNER].nbless = 0;
    memset(playertab[OWNER].blessfx, 0, sizeof playertab[OWNER].blessfx);
  }

  // A template whose level in the ritual's path reaches the ritual's, -1 none.
  static int32_t casterfor(int32_t r) {
    for (int32_t m = 0; m <= monlast; m++)
      if (monability(m, rittab[r].pow) >= rittab[r].level) return m;
    return -1;
  }

  // A fresh world: the planes, no units, no enchantments, the owner rich and
  // owning the prepared square with corpses of every kind on it.
  void freshworld() {
    makeallplanes(W, H);
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    resetfollowercount(-1);
    for (int32_t &s : playertab[OWNER].res) s = STOCK;
    memset(playertab[OWNER].ritcast, 0, sizeof playertab[OWNER].ritcast);
    clearblessings();
    for (int16_t &c : squares[HX][HY].corpses) c = 40;
  }

  // The caster of ritual r for the owner on (x, y); its commander number.
  int32_t castat(int32_t r, int32_t x, int32_t y) {
    const int32_t m = casterfor(r);
    EXPECT_GE(m, 0) << "no caster for ritual " << r;
    return m < 0 ? -1 : putcom(x, y, OWNER, m);
  }

  // Living units of a template name for the owner on (x, y).
  static int32_t owned(const char *name, int32_t x, int32_t y) {
    int32_t n = 0;
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0 && unittab[u].owner == OWNER && unittab[u].x == x && unittab[u].y == y &&
          unittab[u].mnr >= 0 && strcasecmp(montab[unittab[u].mnr].name, name) == 0)
        n++;
    return n;
  }
};

}  // namespace ritualrange
