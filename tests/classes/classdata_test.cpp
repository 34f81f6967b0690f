// The class table and the player colours as the program is built with them,
// the record layouts, the class count and the class parameters, the class
// texts of the description dictionary and the class listing of the program.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "content/mods.h"
#include "content/descriptions.h"
#include "support/runprogram.h"
#include "units/montab.h"

namespace {

// A class row the compiled-in classes leave free, restored after each test.
constexpr int FREECLASS = 150;

class Classes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = classtab[FREECLASS];
    // Classes above the last one in use read as having no parameters.
    classlast = FREECLASS;
  }
  void TearDown() override {
    classtab[FREECLASS] = saved;
    countclasses();
  }
  static void setfx(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
    memset(classtab[FREECLASS].fx, 0, sizeof classtab[FREECLASS].fx);
    int k = 0;
    for (const auto &p : pairs) {
      classtab[FREECLASS].fx[k][0] = p.first;
      classtab[FREECLASS].fx[k++][1] = p.second;
    }
  }
  classdef saved{};
};

TEST(ClassRecords, FieldsLieWhereTheRecordsPutThem) {
  struct {
    const char *field;
    size_t offset, expected;
  } cases[] = {
      {"classdef.maincom", offsetof(classdef, maincom), 64},
      {"classdef.hometerr", offsetof(classdef, hometerr), 112},
      {"classdef.startunits", offsetof(classdef, startunits), 132},
      {"classdef.fx", offsetof(classdef, fx), 1156},
      {"classdef.descr", offsetof(classdef, descr), 2052},
      {"classdef.abdescr", offsetof(classdef, abdescr), 6052},
      {"recruitrec.chance", offsetof(recruitrec, chance), 48},
      {"recruitrec.xcost", offsetof(recruitrec, xcost), 72},
      {"recruitrec.limiter", offsetof(recruitrec, limiter), 82},
      {"recruitrec.recterr", offsetof(recruitrec, recterr), 468},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.offset, c.expected);
  }
}

TEST_F(Classes, NoClassComesFirstAndTheEndRecordAfterTheLastClass) {
  const classdef &none = classtab[0];
  EXPECT_STREQ(none.name, "no class");
  EXPECT_STREQ(none.maincom, "");
  EXPECT_EQ(none.hometerr, 0);
  EXPECT_EQ(none.startterr[0], -1);
  EXPECT_EQ(none.startunits[0][0], 0);
  EXPECT_EQ(none.fx[0][0], 0);
  countclasses();
  const classdef &end = classtab[classlast + 1];
  EXPECT_STREQ(end.name, "end");
  EXPECT_EQ(end.hometerr, CLASSEND_HOMETERR);
  static const classdef blank{};
  for (int cl = classlast + 2; cl < MAXCLASSES; cl++) {
    SCOPED_TRACE(cl);
    EXPECT_EQ(memcmp(&classtab[cl], &blank, sizeof blank), 0);
  }
}

TEST_F(Classes, CountEndsAtTheFirstEndRecordAfterRecordZero) {
  countclasses();
  const int32_t builtin = classlast;
  EXPECT_LT(builtin + 1, FREECLASS);
  // Record 0's home terrain is not read; a marker at 150 is behind the first.
  const int32_t home0 = classtab[0].hometerr;
  classtab[0].hometerr = CLASSEND_HOMETERR;
  classtab[FREECLASS].hometerr = CLASSEND_HOMETERR;
  countclasses();
  EXPECT_EQ(classlast, builtin);
  classtab[0].hometerr = home0;
  // Without the first marker the count runs on to the next one.
  classtab[builtin + 1].hometerr = 5;
  countclasses();
  EXPECT_EQ(classlast, FREECLASS - 1);
  classtab[FREECLASS].hometerr = 5;
  countclasses();
  EXPECT_EQ(classlast, MAXCLASSES - 1);
  classtab[builtin + 1].hometerr = CLASSEND_HOMETERR;
}

TEST_F(Classes, ParametersByKeyAndOccurrence) {
  setfx({{224, 1}, {225, 2}, {226, 4}, {-1, 0}, {226, 8}, {223, 1}, {0, 0}, {226, 16}});
  struct {
    int cl, key, n, expected;
  } cases[] = {
      {FREECLASS, 226, 0, 4},  {FREECLASS, 226, 1, 8},  // a removed pair is stepped over
      {FREECLASS, 226, 2, 0},                           // behind the end of the list
      {FREECLASS, 223, 0, 1},  {FREECLASS, 224, 1, 0},  {FREECLASS, 222, 0, 0},
      {-1, 226, 0, 0},         {MAXCLASSES, 226, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.cl << " key " << c.key << " n " << c.n);
    EXPECT_EQ(getclassfx(c.cl, c.key, c.n), c.expected);
  }
}

TEST_F(Classes, FullParameterListIsReadToItsLastPair) {
  memset(classtab[FREECLASS].fx, 0, sizeof classtab[FREECLASS].fx);
  for (int k = 0; k < CLASSFX; k++) {
    classtab[FREECLASS].fx[k][0] = 226;
    classtab[FREECLASS].fx[k][1] = k + 1;
  }
  EXPECT_EQ(getclassfx(FREECLASS, 226, CLASSFX - 1), CLASSFX);
  EXPECT_EQ(getclassfx(FREECLASS, 226, CLASSFX), 0);
}

TEST(BuiltinClasses, ThirtyClassesStandBeforeTheEndRecord) {
  countclasses();
  EXPECT_EQ(classlast, 30);
  EXPECT_STREQ(classtab[31].name, "end");
  EXPECT_EQ(classtab[31].hometerr, CLASSEND_HOMETERR);
}

// Rows of the class table as the rules read them, parameters in list order.
TEST(BuiltinClasses, PinnedRowsHoldTheirValues) {
  resetmods();  // the compiled class table, counted, whatever earlier tests changed
  struct {
    int cl;
    const char *name, *maincom;
    int32_t home;
    std::vector<int32_t> startterr;
    std::vector<const char *> army;
    std::vector<std::pair<int32_t, int32_t>> fx;
    const char *town, *library, *temple;
  } cases[] = {
      {1, "Baron", "Baron", 30, {5, 6, 7}, {"6 Spearman", "5 Longbowman", "High Lord", "5 Cavalryman"},
       {{224, 1}, {225, 2}, {226, 4}, {226, 8}, {223, 1}}, "mercenaries and magic items", "wizards", "monks"},
      {7, "Barbarian", "Barbarian Leader", 113, {},
       {"20 Barbarian Warrior", "1 random totem", "5 Barbarian Bowman", "Mounted Chief", "5 Barbarian Cavalry"},
       {{209, 1}, {224, 2}, {234, -50}, {239, 1}}, "mercenaries and magic items", "wizards",
       "spirit guides and soothsayers"},
      {9, "Pale One", "King of the Deep", 104, {187},
       {"5 Pale One Soldier", "8 Pale One", "2 Pale One Slinger", "Earth Reader"}, {{234, -50}, {235, 3}, {237, 121}, {243, 121}},
       "human mercenaries and magic items", "human wizards", "oracles and earth readers"},
      {14, "Troll King", "Troll King", 32, {}, {"10 Goblin", "1 Shadow Tree"},
       {{213, 4}, {219, 200}, {208, 1}, {212, -50}, {215, 1}, {227, 1}, {228, -2}, {234, -50}, {239, 1}, {242, 200},
        {246, -97}},
       "human mercenaries and magic items", "human wizards", "shamans"},
      {15, "Enchanter", "Enchanter", 110, {105, 105}, {"10 Swordsman", "3 Crossbowman", "Enchanter's Apprentice"},
       {{205, 100}, {207, 80}, {206, 100}, {222, 1}, {224, 1}, {225, 2}}, "mercenaries and magic items",
       "apprentices and wizards", ""},
      {27, "Kobold King", "Red Kobold Shaman", 282, {},
       {"20 Red Kobold", "10 Red Kobold Slinger", "1 Fire Drake", "Red Kobold Chief"},
       {{224, 1}, {213, -2}, {240, 1}, {242, 999}, {246, -12}}, "human mercenaries and magic items",
       "wizards and apprentices", ""},
      {30, "Guildmaster", "Guildmaster", 79, {206, 18},
       {"6 Halberdier", "6 Pikeneer", "8 Crossbowman", "1 Ship", "Captain"}, {{224, 1}, {229, 10}, {213, -93}},
       "mercenaries and magic items",
       "wizards as well as cartographers/navigators/mage pilots if the proper guild is created", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const classdef &d = classtab[c.cl];
    EXPECT_STREQ(d.name, c.name);
    EXPECT_STREQ(d.maincom, c.maincom);
    EXPECT_EQ(d.hometerr, c.home);
    for (size_t k = 0; k < CLASSSTARTTERR; k++)
      EXPECT_EQ(d.startterr[k], k < c.startterr.size() ? c.startterr[k] : -1) << "start terrain " << k;
    for (size_t k = 0; k < CLASSSTARTUNITS; k++)
      EXPECT_STREQ(d.startunits[k], k < c.army.size() ? c.army[k] : "") << "army line " << k;
    for (size_t k = 0; k < CLASSFX; k++) {
      const std::pair<int32_t, int32_t> pair{d.fx[k][0], d.fx[k][1]};
      EXPECT_EQ(pair, k < c.fx.size() ? c.fx[k] : std::make_pair(0, 0)) << "parameter " << k;
    }
    EXPECT_STREQ(d.townbonusdescr, c.town);
    EXPECT_STREQ(d.libbonusdescr, c.library);
    EXPECT_STREQ(d.templebonusdescr, c.temple);
    EXPECT_STREQ(d.descr, "");
    EXPECT_STREQ(d.abdescr, "");
  }
  // A repeated key is read occurrence by occurrence.
  EXPECT_EQ(getclassfx(1, 226, 0), 4);
  EXPECT_EQ(getclassfx(1, 226, 1), 8);
  EXPECT_EQ(getclassfx(1, 226, 2), 0);
}

// The game finds every main commander and start-army template by name, the
// way it does when a player is set up: ignoring case (class 9's leader is
// spelt "King of The Deep" among the templates), a count and a blank before
// troops, and the random totem left to its own rule.
TEST(BuiltinClasses, TheGameFindsEveryLeaderAndStartUnit) {
  resetmods();  // the compiled class table, counted, whatever earlier tests changed
  for (int cl = 1; cl <= 30; cl++) {
    const classdef &d = classtab[cl];
    SCOPED_TRACE(d.name);
    EXPECT_GE(mn2n(d.maincom, 0), 0) << d.maincom;
    for (const char *line : d.startunits) {
      if (line[0] == 0) break;
      if (strcasecmp(line, "1 random totem") == 0) continue;
      const char *name = line;
      if (line[0] >= '0' && line[0] <= '9') {
        name = strchr(line, ' ');
        ASSERT_NE(name, nullptr) << line;
        name++;
      }
      EXPECT_GE(mn2n(name, 0), 0) << line;
    }
  }
  EXPECT_STRNE(montab[mn2n(classtab[9].maincom, 0)].name, classtab[9].maincom);
}

// A start army's "1 random totem" draws among the templates with the totem
// ability: the Barbarians' four totems and no other template.
TEST(BuiltinClasses, OnlyTheFourBarbarianTotemsCarryTheTotemAbility) {
  resetmods();  // the compiled class table, counted, whatever earlier tests changed
  std::vector<std::string> totems;
  const int32_t end = monendrow("test");
  for (int32_t m = 0; m < end; m++) {
    const int32_t v = monability(m, 69);
    if (v >= 1 && v <= 1000) totems.push_back(montab[m].name);
  }
  EXPECT_EQ(totems, (std::vector<std::string>{"Warrior Totem", "Thunder Totem", "Beast Totem", "Totem of Maladies"}));
}

TEST(BuiltinClasses, EveryClassHasItsLoreAndItsAbilities) {
  resetmods();  // the compiled class table, counted, whatever earlier tests changed
  for (int cl = 1; cl <= 30; cl++) {
    const char *name = classtab[cl].name;
    SCOPED_TRACE(name);
    const int32_t lore = descrindex2("class", name), abilities = descrindex2("abilities", name);
    EXPECT_GT(lore, 0);
    EXPECT_GT(abilities, 0);
    EXPECT_NE(lore, abilities);
    EXPECT_NE(descrtab[lore][0], ':');
    EXPECT_NE(descrtab[abilities][0], ':');
  }
  // The dictionary opens with the text of a failed lookup.
  EXPECT_STREQ(descrtab[0], "No description");
  EXPECT_EQ(descrindex2("class", "no class"), 0);
  EXPECT_EQ(descrindex2("class", "KOBOLD KING"), descrindex2("class", "Kobold King"));
}

// The abilities texts say what the rows set where a player would notice.
TEST(BuiltinClasses, AbilitiesTextsAgreeWithTheirRows) {
  resetmods();  // the compiled class table, counted, whatever earlier tests changed
  struct {
    int cl;
    std::vector<const char *> says;
  } cases[] = {
      {6, {"Mountain Stronghold", "200%", "Mountain Lair"}},
      {9, {"Agartha", "Pale One Lair"}},
      {16, {"Only computer players", "AI level 5"}},
      {18, {"Only computer players", "AI level 4"}},
      {24, {"no human recruits"}},
      {26, {"Sky", "Cloud Palace"}},
      {27, {"no human recruits", "hatchery"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(classtab[c.cl].name);
    const std::string text = descrtab[descrindex2("abilities", classtab[c.cl].name)];
    for (const char *words : c.says) EXPECT_NE(text.find(words), std::string::npos) << words << " in\n" << text;
  }
  for (int cl = 1; cl <= 30; cl++) {
    SCOPED_TRACE(classtab[cl].name);
    const std::string text = descrtab[descrindex2("abilities", classtab[cl].name)];
    EXPECT_EQ(text.find("no human recruits") != std::string::npos, getclassfx(cl, 242, 0) >= 999);
    EXPECT_EQ(text.find("Only computer players") != std::string::npos, getclassfx(cl, 203, 0) > 0);
    EXPECT_EQ(text.find("standard troops") != std::string::npos, getclassfx(cl, 222, 0) > 0);
  }
}

// The listing prints every class that players may choose, in class order,
// with its lore from the dictionary; the computer-only classes stay out.
TEST(BuiltinClasses, ProgramListsTheClassesWithTheirLore) {
  programenv env;
  const programrun r = runvrk5(env, {"--asciiclasses"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("No description"), std::string::npos);
  std::vector<std::string> listed;
  for (int cl = 1; cl <= 30; cl++) {
    const char *name = classtab[cl].name;
    const std::string heading = "=== " + std::string(name) + "\n\n";
    if (getclassfx(cl, 203, 0) > 0) {
      EXPECT_EQ(r.out.find(heading), std::string::npos) << name;
      continue;
    }
    listed.push_back(heading + descrtab[descrindex2("class", name)] + "\n\n.Basic Recruitment:\n");
  }
  EXPECT_EQ(listed.size(), 27u);
  expectinorder(r.out, listed);
}

TEST(PlayerColours, EverySlotHasAColourAndThePlayersTellApart) {
  for (int p = 0; p < MAXPLAYERS; p++) {
    SCOPED_TRACE(p);
    for (float c : pcolortab[p]) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LE(c, 1.0f);
    }
    for (int q = 0; q < p && p < MAXHUMANSLOTS; q++)
      EXPECT_NE(memcmp(pcolortab[p], pcolortab[q], sizeof pcolortab[p]), 0) << "same as slot " << q;
  }
}

}  // namespace
