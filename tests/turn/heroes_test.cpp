// The class hero table, the three grades of Paladin, the names the monthly
// rules look up, and the table compiler's checks of heroes and of the rows
// that spawn or grow into other rows.
#include "turn/heroes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/testdirs.h"
#include "units/montab.h"
#include "world/terrain.h"

namespace {

// Goes through every entry of every class, so a hero added to another class or a second one for
// class 20 fails here until the test is changed too.
TEST(heroes, TheDwarfQueenAloneHasAHero) {
  for (int32_t c = 0; c < MAXCLASSES; c++)
    for (int32_t e = 0; e < HEROENTRIES; e++) {
      const classhero &h = herotab[c][e];
      if (c == 20 && e == 0) {
        EXPECT_STREQ(h.name, "Chosen of Dvalin");
        EXPECT_EQ(h.terrains[0], 33);
        EXPECT_EQ(h.terrains[1], 15);
        EXPECT_EQ(h.terrains[2], 34);
        // The list of terrains ends with -1, directly after the three in use.
        EXPECT_EQ(h.terrains[3], -1);
        EXPECT_EQ(h.flags, 0);
      } else {
        EXPECT_EQ(h.name[0], 0) << c << " " << e;
      }
    }
}

// The three rows share the name Paladin, and the number before the colon picks the grade in the
// lookup.
TEST(heroes, ThreeGradesOfPaladinGrowStronger) {
  const int32_t grades[] = {mn2n("0:Paladin", 0), mn2n("1:Paladin", 0), mn2n("2:Paladin", 0)};
  EXPECT_EQ(grades[0], 188);
  for (int32_t g = 1; g < 3; g++) {
    SCOPED_TRACE(g);
    // The rows must rise with the grade. The ASSERT also stops the test before montab is read with
    // the negative number a missing later grade would give.
    ASSERT_GT(grades[g], grades[g - 1]);
    const monster &weaker = montab[grades[g - 1]], &stronger = montab[grades[g]];
    EXPECT_GT(stronger.hp, weaker.hp);
    EXPECT_GT(stronger.str, weaker.str);
    EXPECT_GT(stronger.mor, weaker.mor);
    EXPECT_GT(stronger.armor, weaker.armor);
    EXPECT_GT(stronger.mr, weaker.mr);
    // Only the second and third grade are checked for holiness, as the loop starts at 1.
    EXPECT_EQ(stronger.spec & SPEC_HOLY, SPEC_HOLY);
  }
}

// Monsters are looked up by name, and a negative result means that no row has it. Renaming a
// monster row listed here therefore breaks this test.
TEST(heroes, EveryNameTheMonthlyRulesLookUpExists) {
  static const char *const monsters[] = {
      "Chosen of Dvalin", "Unexpected Hero", "Old Weapon Master", "Pilgrim", "Flagellant", "Saint",
      "Heavenly Sword", "Templar", "Angel", "Harbinger", "Arch Angel", "Angelic Warrior", "Seraph", "Ophan",
      "Celestial Lion", "Horticulturist", "Horologist", "Old Troll", "Bakemono Spearman", "Bakemono Bowman",
      "Bakemono Sho", "Forest Troll", "Scourge Ant Queen", "Scourge Ant", "Black Ant", "Black Soldier Ant", "Satyr",
      "Harpy", "Centaur", "Centauride", "Minotaur", "Insane Fisherman", "Hybrid Fisherman", "Hybrid Spearman",
      "Hybrid Soldier", "Atavi Archer", "Atavi Warrior", "Markata", "Halberdier", "Archer", "Veles",
      "Pirate Captain", "Galleon", "Ballista", "Pirate", "Ship", "Brigand", "Brigand Chief", "Guild Mercenary",
      "Red Kobold Slinger", "Red Kobold Warrior", "Blue Kobold Slinger", "Blue Kobold Warrior",
      "White Kobold Archer", "White Kobold Warrior", "Green Kobold Archer", "Green Kobold Warrior", "Red Kobold",
      "Blue Kobold", "White Kobold", "Green Kobold", "Longdead Giant", "Longdead", "Little Longdead",
      "Longdead Vanara", "Longdead Bandar", "Ichtyid Warrior", "Pikeneer", "Crossbowman", "Tower Guard",
      "Hydra Hatchling", "Marsh Worm", "Doppel Spawn", "Swamp Monster", "Ozelotl", "Jaguar", "Toad Warrior",
      "Serpent", "Beast Bat", "Eagle Warrior", "Sinner", "Primal Totem", "0:Paladin", "1:Paladin", "2:Paladin"};
  for (const char *name : monsters) EXPECT_GE(mn2n(name, 0), 0) << name;
  // Terrains are checked the other way round, from number to name, because a name need not be
  // unique: 5 and 6 are both "Farm", 316 and 319 both "Pirate Port". Moving a terrain row fails
  // here even if its name stays.
  static const struct {
    int32_t t;
    const char *name;
  } terrains[] = {{2, "Forest"},          {4, "Ancient Forest"},        {5, "Farm"},
                  {6, "Farm"},            {7, "Hamlet"},                {8, "Enchanted Forest"},
                  {15, "Silver Mine"},    {16, "Graveyard"},            {20, "Guard tower"},
                  {21, "Guard tower"},    {33, "Gold Stream"},          {34, "Gold Mine"},
                  {54, "Frozen Waste"},   {55, "Infernal Waste"},       {70, "Hoburg Village"},
                  {72, "Watch Tower"},    {107, "Swamp"},               {117, "Desert"},
                  {124, "King's Castle"}, {125, "Brigand Lair"},        {131, "Ancient Troll Forest"},
                  {200, "Destroyed Gateway"}, {201, "Gateway to Inferno"}, {203, "Gateway to Veltmark"},
                  {234, "Giant Ant Hills"}, {237, "Grove of Gaia"},     {238, "Primal Forest"},
                  {282, "Kobold Lair"},   {316, "Pirate Port"},         {319, "Pirate Port"},
                  {348, "Atavi Tribe Village"}};
  for (const auto &t : terrains) EXPECT_STREQ(terraintab[t.t].name, t.name) << t.t;
}

// ------------------------------------------------------------- the compiler

struct compilerrun {
  // The status as pclose returns it, not the bare exit code, so it is only good for telling zero
  // from nonzero. It stays -1 when the program could not be started.
  int code;
  std::string out;
};

// Runs the table compiler over a copy of gamedata with one file changed.
compilerrun compilewith(const std::string &file, const std::function<void(std::string &)> &change) {
  // All work is done on a copy in a temporary folder, so the real gamedata is never changed.
  const std::string root = maketempfolder();
  const std::string data = root + "/gamedata", out = root + "/out";
  std::filesystem::copy(std::string(VRK5_TEST_FIXTURES) + "/../gamedata", data,
                        std::filesystem::copy_options::recursive);
  std::filesystem::create_directory(out);
  std::string text = readtestfile(data + "/" + file);
  // The callback edits the text in memory, and the changed text then replaces the copied file
  // before the compiler runs.
  change(text);
  writetestfile(data + "/" + file, text);
  compilerrun r{-1, ""};
  // The compiler is looked for in the tools folder beside the main program, so it must have been
  // built there.
  const std::string program =
      (std::filesystem::path(VRK5_PROGRAM).parent_path() / "tools" / "vrk5tablegen").string();
  // The quotes keep paths with spaces in one piece. popen reads only standard output, so 2>&1 is
  // needed to catch messages written to standard error.
  const std::string cmd = "'" + program + "' '" + data + "' '" + out + "' 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  if (p) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Called only after the output is read to its end, and it waits for the compiler to finish.
    // The folder may be removed only after that, since the compiler reads and writes there.
    r.code = pclose(p);
  }
  removefolder(root);
  return r;
}

// The file line of the last row of a table and the row itself.
int32_t lastrow(const std::string &text, std::string &row) {
  // Lines count from 1, including blank lines and # lines, to match the numbers in the compiler's
  // messages. For "#h", "a", "", "b" the result is 4 and row is "b". Without any row the result is
  // 0 and row is left as it was.
  int32_t line = 0, last = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then lands beyond the end of the text and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    line++;
    const std::string l = text.substr(start, end - start);
    if (!l.empty() && l[0] != '#') {
      row = l;
      last = line;
    }
    start = end + 1;
  }
  return last;
}

// Each case spoils one thing in one file and expects the compiler to fail with a message naming
// the file, the line and the column at fault.
TEST(herocompiler, RefusesBadHeroesAndSpawnsOutsideTheTable) {
  const std::string gamedata = std::string(VRK5_TEST_FIXTURES) + "/../gamedata/";
  std::string row;
  // The line numbers come from the real files, so adding rows does not break the test. They still
  // hold for the changed copies because no change adds or removes a line.
  const int32_t monline = lastrow(readtestfile(gamedata + "monsters.txt"), row);
  // The hero cases edit the entry of class 20 and expect this line, so that entry has to stay the
  // last row of heroes.txt.
  const int32_t heroline = lastrow(readtestfile(gamedata + "heroes.txt"), row);
  struct bad {
    const char *what, *file;
    std::function<void(std::string &)> change;
    std::string expect;
  };
  // The lengths given to replace equal those of the texts searched for, 16 and 8 characters.
  // Changing "20 | 0 |" to "20 | 1 |" leaves class 20 with an entry 1 but no entry 0, which is the
  // gap.
  const bad cases[] = {
      {"unknown hero", "heroes.txt",
       [](std::string &t) { t.replace(t.find("Chosen of Dvalin"), 16, "Chosen of Dvalim"); },
       "heroes.txt:" + std::to_string(heroline) + ": name: 'Chosen of Dvalim' is no template"},
      {"terrain outside the table", "heroes.txt",
       [](std::string &t) { t.replace(t.find("33 15 34"), 8, "33 15 999"); },
       "heroes.txt:" + std::to_string(heroline) + ": terrains:"},
      {"a gap among the entries", "heroes.txt", [](std::string &t) { t.replace(t.find("20 | 0 |"), 8, "20 | 1 |"); },
       "heroes.txt:" + std::to_string(heroline) + ": entry:"},
      {"a spawn past the last row", "monsters.txt",
       [](std::string &t) {
         std::string r;
         lastrow(t, r);
         // The abilities are the last column, so everything up to the final bar is kept and only
         // what follows is replaced.
         const size_t bar = r.rfind('|');
         std::string changed = r.substr(0, bar + 1) + " spawnmon=50";
         // Searching from the end finds the last row itself even if the same text also occurs
         // earlier.
         t.replace(t.rfind(r), r.size(), changed);
       },
       "monsters.txt:" + std::to_string(monline) + ": abilities: its spawn reaches template"},
      {"growth past the last row", "monsters.txt",
       [](std::string &t) {
         std::string r;
         lastrow(t, r);
         const size_t bar = r.rfind('|');
         // The offset counts from the row itself, so from the last row even a small one such as 5
         // points outside the table.
         std::string changed = r.substr(0, bar + 1) + " growtime=3 growoffs=5";
         t.replace(t.rfind(r), r.size(), changed);
       },
       "monsters.txt:" + std::to_string(monline) + ": abilities: its growth reaches template"},
  };
  for (const bad &c : cases) {
    SCOPED_TRACE(c.what);
    const compilerrun r = compilewith(c.file, c.change);
    EXPECT_NE(r.code, 0);
    // Only the start of the message is given in the cases, so it is searched for within the whole
    // output, which is printed on failure.
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
  }
}

}  // namespace
