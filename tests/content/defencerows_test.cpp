// The table compiler's checks of how the templates defend themselves: a
// regenerating body must be able to heal, and a body holds one shield. Each
// case changes one row of the real table and expects that row to pass or to
// be named.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gamedata.h"
#include "tabletext.h"
#include "units/fx.h"

namespace {

const std::vector<monsterrow> &realtemplates(std::vector<weapon> &weapons) {
  static std::vector<weapon> w;
  static std::vector<monsterrow> monsters;
  if (monsters.empty()) {
    std::vector<spritesection> sections;
    const std::string dir = VRK5_GAMEDATA;
    EXPECT_TRUE(loadweapons(dir, w) && loadspritesections(dir, sections) && loadmonsters(dir, w, sections, monsters));
  }
  weapons = w;
  return monsters;
}

void addability(monsterrow &r, int32_t id, int32_t value) {
  for (int32_t i = 0; i < MAXMONFX; i++)
    if (r.m.fx[i].id == 0) {
      r.m.fx[i] = {id, value};
      return;
    }
}

TEST(DefenceRows, HealingAndShieldsFitTheBody) {
  std::vector<weapon> weapons;
  const std::vector<monsterrow> &table = realtemplates(weapons);
  ASSERT_FALSE(table.empty());
  int32_t moose = -1;
  for (size_t i = 0; i < table.size(); i++)
    if (strcmp(table[i].m.name, "Moose") == 0) moose = static_cast<int32_t>(i);
  ASSERT_GE(moose, 0);
  // The moose carries none of these to begin with.
  ASSERT_EQ(table[moose].m.spec & (SPEC_REGENERATION | SPEC_NOHEAL | SPEC_SHIELD | SPEC_LARGESHIELD | SPEC_MAGICSHIELD),
            0u);
  const std::string line = "monsters.txt:" + std::to_string(table[moose].line) + ": spec: ";
  struct defencecase {
    const char *what;
    uint64_t spec;
    int32_t varregen, falselife;
    const char *error;  // after the row's file and line; null none
  };
  const defencecase cases[] = {
      {"a regenerating body that heals", SPEC_REGENERATION, 0, 0, nullptr},
      {"a regenerating body that never heals", SPEC_REGENERATION | SPEC_NOHEAL, 0, 0,
       "regenerates, but noheal without falselife stops it"},
      {"a measured regeneration on a body that never heals", SPEC_NOHEAL, 10, 0,
       "regenerates, but noheal without falselife stops it"},
      {"false life lets a dead body regenerate", SPEC_REGENERATION | SPEC_NOHEAL, 5, 1, nullptr},
      {"a body that never heals and does not regenerate", SPEC_NOHEAL, 0, 0, nullptr},
      {"one magic shield", SPEC_MAGICSHIELD, 0, 0, nullptr},
      {"a shield and a large shield", SPEC_SHIELD | SPEC_LARGESHIELD, 0, 0,
       "both shield and largeshield; a body holds one shield"},
      {"a large shield and a magic shield", SPEC_LARGESHIELD | SPEC_MAGICSHIELD, 0, 0,
       "both largeshield and magicshield; a body holds one shield"},
  };
  for (const defencecase &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<monsterrow> monsters = table;
    monsters[moose].m.spec |= c.spec;
    if (c.varregen) addability(monsters[moose], fxid("varregen"), c.varregen);
    if (c.falselife) addability(monsters[moose], fxid("falselife"), c.falselife);
    const int32_t before = tableerrors;
    testing::internal::CaptureStderr();
    checkbattleabilities(weapons, monsters);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tableerrors - before, c.error ? 1 : 0) << out;
    if (c.error) {
      EXPECT_NE(out.find(line + c.error), std::string::npos) << out;
    }
    tableerrors = before;
  }
}

}  // namespace
