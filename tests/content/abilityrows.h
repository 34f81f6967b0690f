// Feeds the table compiler a two-row monster table whose second row carries
// the abilities of each case, and checks that the row is taken or refused
// with the expected message: the shared harness of the ability-value checks.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gamedata.h"
#include "support/testdirs.h"
#include "tabletext.h"

struct abilityrowcase {
  const char *what;
  const char *abilities;  // the abilities column of the row on line 2
  const char *error;      // the message, null none
};

template <size_t N>
void expectabilityrows(const abilityrowcase (&cases)[N]) {
  const std::string dir = maketempfolder();
  const std::vector<weapon> weapons;
  const std::vector<spritesection> sections = {{"beasts", STYLE_BEAST, 0x8a6a3a}};
  for (const abilityrowcase &c : cases) {
    SCOPED_TRACE(c.what);
    writetestfile(dir + "/monsters.txt", std::string("Wolf | beasts+0 | 1x1 | 10 | 8 | 9 | 1 | 4 | 1 | - | - | animal | -\n") +
                                             "Dragon | beasts+2 | 1x1 | 10 | 8 | 9 | 1 | 4 | 1 | - | - | animal | " +
                                             c.abilities + "\n");
    std::vector<monsterrow> monsters;
    const int32_t before = tableerrors;
    testing::internal::CaptureStderr();
    const bool loaded = loadmonsters(dir, weapons, sections, monsters);
    const std::string out = testing::internal::GetCapturedStderr();
    // A refused row fails the whole table, so the compiler writes none of it.
    EXPECT_EQ(loaded, c.error == nullptr) << out;
    EXPECT_EQ(tableerrors - before, c.error ? 1 : 0) << out;
    if (c.error) {
      EXPECT_NE(out.find(c.error), std::string::npos) << out;
    }
    tableerrors = before;
  }
  removefolder(dir);
}
