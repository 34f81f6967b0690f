// The table compiler's checks of the values that the roaming rules and the
// computer players read from a template row: wanderer kinds, the ability a
// leader must have, terrain tastes, the shop limit and the chance to rest.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "abilityrows.h"
#include "gamedata.h"
#include "support/testdirs.h"
#include "tabletext.h"

namespace {

// Pins the edges of each range from both sides where it can: wander takes 1 and refuses -1,
// indwander takes 21 while wander refuses 22, aimaxshop takes -1 and refuses -2, and wanderrest
// takes 100 and refuses 101. The five wanderer keywords share the bounds 1 to 21, yet each has a
// refused row of its own, so a check dropped from one of them shows up here.
TEST(MonsterTagRows, RoamingAndComputerHintsMustMakeSense) {
  // Each row holds a label, the abilities text and the expected message, with nullptr where the
  // values must be accepted. The messages spell out file, line, column, keyword and value, so a
  // change to the compiler's wording has to be made here too. An accepted row may set several
  // keywords at once; a refused row sets one, which leaves no doubt about what caused the message.
  const abilityrowcase cases[] = {
      {"wanderer kinds 1 and 21", "wander=1 indwander=21", nullptr},
      {"a negative wander kind", "wander=-1", "monsters.txt:2: abilities: wander=-1 is outside 1 to 21"},
      {"a wander kind past the last", "wander=22", "monsters.txt:2: abilities: wander=22 is outside 1 to 21"},
      {"an independent wanderer's kind", "indwander=40", "monsters.txt:2: abilities: indwander=40 is outside 1 to 21"},
      {"an infernal wanderer's kind", "infwander=-6", "monsters.txt:2: abilities: infwander=-6 is outside 1 to 21"},
      {"a wanderer of Hades", "hadeswander=99", "monsters.txt:2: abilities: hadeswander=99 is outside 1 to 21"},
      {"a celestial wanderer", "celwander=22", "monsters.txt:2: abilities: celwander=22 is outside 1 to 21"},
      {"a leader's power by path", "aipowcom1=538 aipowcom3=501", nullptr},
      {"a leader's ability by keyword", "aipowcom2=8", nullptr},
      {"a power that is no ability", "aipowcom1=99999", "monsters.txt:2: abilities: aipowcom1=99999 names no ability"},
      {"a negative power", "aipowcom3=-538", "monsters.txt:2: abilities: aipowcom3=-538 names no ability"},
      {"a path past the last", "aipowcom2=570", "monsters.txt:2: abilities: aipowcom2=570 names no ability"},
      {"tastes by class, terrain and negation", "lovesterr=-99 likesterr=117 hatesterr=10002", nullptr},
      {"a class below the lowest", "lovesterr=-1201", "monsters.txt:2: abilities: lovesterr=-1201 is no terrain requirement"},
      {"a terrain past the table", "likesterr=1000", "monsters.txt:2: abilities: likesterr=1000 is no terrain requirement"},
      {"a negation of nothing", "hatesterr=12000", "monsters.txt:2: abilities: hatesterr=12000 is no terrain requirement"},
      {"a shop limit of none", "aimaxshop=-1", nullptr},
      {"a shop limit below none", "aimaxshop=-2", "monsters.txt:2: abilities: aimaxshop=-2 is below -1"},
      {"a rest of every turn", "wanderrest=100", nullptr},
      {"a rest above all", "wanderrest=101", "monsters.txt:2: abilities: wanderrest=101 is outside 0 to 100"},
      {"a negative rest", "wanderrest=-5", "monsters.txt:2: abilities: wanderrest=-5 is outside 0 to 100"},
  };
  // The array is passed without a count or an end row, so a new case needs only its own line
  // above.
  expectabilityrows(cases);
}

}  // namespace
