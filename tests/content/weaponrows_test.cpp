// The table compiler's checks of weapon rows against the templates: the name
// prefixes of summoning, releasing and polymorphing weapons, the templates
// they name (with the sea's stand-ins of summoned beasts) and the phantasms a
// releaser can release.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gamedata.h"
#include "support/testdirs.h"
#include "tabletext.h"

namespace {

// A template with just a name, a line and effects. The caller picks the line, which the expected
// messages quote.
monsterrow row(const char *name, int32_t line, std::vector<fxpair> fx = {}) {
  monsterrow r{};
  snprintf(r.m.name, sizeof r.m.name, "%s", name);
  r.line = line;
  for (size_t i = 0; i < fx.size(); i++) r.m.fx[i] = fx[i];
  return r;
}

struct weaponcase {
  const char *what;
  const char *weaponrow;  // the second row of weapons.txt (line 2)
  bool seakin;            // the sea's stand-ins exist
  // Level 1 finds the one phantasm there is; level 2 finds none and gives the releaser's error.
  int32_t releaselevel;   // the releaser's level; the phantasms are of level 1
  const char *error;      // the message, null none
};

TEST(WeaponRows, SummonsReleasesAndPolymorphsNameWhatExists) {
  const weaponcase cases[] = {
      {"a good summon", "Summon Wolf | 0 | 1 | 1 | summon | 0 | 1 | - | - | 0 | -", true, 1, nullptr},
      {"a summon without its prefix", "Wolf Call | 0 | 1 | 1 | summon | 0 | 1 | - | - | 0 | -", true, 1,
       "weapons.txt:2: name: a summon weapon's name must begin \"Summon \""},
      {"a release without its prefix", "Phantasms | 0 | 1 | 1 | release | 0 | 1 | - | - | 0 | -", true, 1,
       "weapons.txt:2: name: a release weapon's name must begin \"Release \""},
      {"a polymorph without its prefix", "Toad Curse | 0 | 1 | 1 | polymorph | 0 | 1 | - | - | 0 | -", true, 1,
       "weapons.txt:2: name: a polymorph weapon's name must begin \"Polymorph into \""},
      {"a summon of nothing", "Summon Ghost Horse | 0 | 1 | 1 | summon | 0 | 1 | - | - | 0 | -", true, 1,
       "weapons.txt:2: name: no template is called 'Ghost Horse'"},
      {"a polymorph into nothing", "Polymorph into Toad | 0 | 1 | 1 | polymorph | 0 | 1 | - | - | 0 | -", true, 1,
       "weapons.txt:2: name: no template is called 'Toad'"},
      {"a wolf without its sea kin", "Summon Wolf | 0 | 1 | 1 | summon | 0 | 1 | - | - | 0 | -", false, 1,
       "weapons.txt:2: name: no template is called 'Sea Dog', which a sea battle summons for 'Wolf'"},
      {"a releaser without phantasms of its level", "Fist2 | 1 | 1 | 3 | blunt | 1 | 1 | - | - | 0 | -", true, 2,
       "monsters.txt:12: abilities: releasephant=2, but no template has phantasm=2"},
  };
  const std::string dir = maketempfolder();
  for (const weaponcase &c : cases) {
    SCOPED_TRACE(c.what);
    writetestfile(dir + "/weapons.txt",
                  std::string("Fist | 1 | 1 | 3 | blunt | 1 | 1 | - | - | 0 | -\n") + c.weaponrow + "\n");
    std::vector<weapon> weapons;
    // All these rows must load: the names are judged only when checkmonsterreferences has the
    // templates to compare them with.
    ASSERT_TRUE(loadweapons(dir, weapons));
    std::vector<monsterrow> monsters = {row("Wolf", 10), row("Mirage", 11, {{fxid("phantasm"), 1}}),
                                        row("Illusionist", 12, {{fxid("releasephant"), c.releaselevel}})};
    if (c.seakin) monsters.push_back(row("Sea Dog", 13));
    const int32_t before = tableerrors;
    testing::internal::CaptureStderr();
    checkmonsterreferences(dir, weapons, monsters);
    const std::string out = testing::internal::GetCapturedStderr();
    // Exactly one error, so whatever the case does not break on purpose must pass.
    EXPECT_EQ(tableerrors - before, c.error ? 1 : 0) << out;
    if (c.error) {
      EXPECT_NE(out.find(c.error), std::string::npos) << out;
    }
    // The total is shared by the whole process, so the next case starts from the old value.
    tableerrors = before;
  }
  removefolder(dir);
}

}  // namespace
