// Small battles between creatures of the real monster table, fought with
// every battle rule installed: the harness of the tests that show a
// creature's ability acting in battle.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/advance.h"
#include "battle/batlog.h"
#include "battle/fightloop.h"
#include "battle/fights.h"
#include "battle/roundactions.h"
#include "battle/turneffects.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/testdirs.h"
#include "units/montab.h"
#include "world/squares.h"

// One small battle and the line it must log.
struct abilitycase {
  const char *what;
  const char *attacker;
  int32_t attackers;
  const char *defender;
  int32_t defenders;
  const char *line;  // in the battle log, or in the debug log when debug is set
  bool debug;
};

inline void PrintTo(const abilitycase &c, std::ostream *os) { *os << c.what; }

// The first template of the name, -1 none.
inline int32_t templaterow(const char *name) {
  for (int32_t m = 0; m <= monlast; m++)
    if (strcmp(montab[m].name, name) == 0) return m;
  return -1;
}

// The battle log, a line each.
inline std::string battlelogtext() {
  std::string all;
  for (int32_t i = 0; i <= batloglast; i++) all += std::string(batlog[i].text) + "\n";
  return all;
}

class abilityworld : public batworld {
 protected:
  // A battle parks the square's units in the temporary folder, which must be
  // this test's own: test programs run side by side in one working folder.
  testdirs dirs;

  void SetUp() override {
    batworld::SetUp();
    debuglevel = 0;
    batsteps = {};
    installbattlemoves();
    installbattleactions();
    installturneffects();
  }
  void TearDown() override {
    batsteps = {};
    debuglevel = 0;
    batworld::TearDown();
  }

  // Fights attackers of template att against defenders of def on the
  // battle square from a fixed seed, each attacker readied by ready when
  // given, with the debug log on when debug is set; returns what the debug
  // log printed.
  std::string fighttemplates(int32_t att, int32_t attackers, int32_t def, int32_t defenders, bool debug,
                             const std::function<void(int32_t)> &ready = {}) {
    // The battle's seed comes from the system generator, so both are set.
    seedrnd(1);
    srand(1);
    for (int32_t i = 0; i < attackers; i++) {
      const int32_t u = soldier(0, att);
      if (ready) ready(u);
    }
    for (int32_t i = 0; i < defenders; i++) soldier(1, def);
    squnits[BATX][BATY] = -1;
    squares[BATX][BATY].attacker = 0;
    squares[BATX][BATY].defender = 1;
    batloglast = -1;
    debuglevel = debug ? 1 : 0;
    testing::internal::CaptureStdout();
    doallfights();
    const std::string printed = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    return printed;
  }

  // Fights the case's battle and expects its line in the log it names.
  void expectlogged(const abilitycase &c) {
    const int32_t att = templaterow(c.attacker), def = templaterow(c.defender);
    ASSERT_GE(att, 0) << c.attacker;
    ASSERT_GE(def, 0) << c.defender;
    const std::string debug = fighttemplates(att, c.attackers, def, c.defenders, c.debug);
    if (c.debug) {
      EXPECT_NE(debug.find(c.line), std::string::npos) << c.line;
    } else {
      const std::string all = battlelogtext();
      EXPECT_NE(all.find(c.line), std::string::npos) << c.line << "\n" << all;
    }
  }
};
