// The world of the ritual effect tests: the action world with a caster of
// the human player at (5, 5), a blank ritual table and one test ritual whose
// entries each test writes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/rituals.h"
#include "support/ritualfixture.h"
#include "units/unitstore.h"

constexpr int32_t FXPATH = 501;
constexpr int32_t FXRIT = 5;

class fxworld : public actionworld {
 protected:
  int32_t cnr = -1, su = -1;
  void SetUp() override {
    actionworld::SetUp();
    blankrituals(20);
    setmonability(SCRYER, FXPATH, 2);
    resetunits();
    memset(playertab[HUMAN].ritcast, 0, sizeof playertab[HUMAN].ritcast);
  }
  // No units but the caster, new at (5, 5).
  void resetunits() {
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    cnr = actor(5, 5, HUMAN, SCRYER);
    su = comtab[cnr].unr;
  }
  // The test ritual with the entries and strings, cast at (x, y).
  int32_t cast(std::initializer_list<ritualeffect> fx, int32_t x = 5, int32_t y = 5,
               std::initializer_list<const char *> strings = {}) {
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, fx);
    int32_t k = 0;
    for (const char *s : strings) snprintf(rittab[FXRIT].strings[k++], RITUALSTRING_SIZE, "%s", s);
    return executeritual(su, FXRIT, x, y, 100, 0);
  }
};
