// Personal names of new commanders: fixed names of certain templates, and the
// name list a template draws from.
#include <gtest/gtest.h>

#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/equip.h"
#include "units/fx.h"
#include "units/names.h"
#include "units/unitstore.h"

using Comnames = unitworld;
using ComnamesDeath = unitworld;

// The returned name points into the commander table itself, so it is compared at once, before
// another commander can be made. The result of newcom serves directly as the table index.
static const char *namefor(int32_t mnr) { return comtab[newcom(1, 1, 0, mnr)].name; }

TEST_F(Comnames, RunsOfOneNameGetTheirNamesInTableOrder) {
  // The rows are given by number, not looked up by name, so moving a template in the table breaks
  // these cases even when its own data is unchanged.
  const struct {
    int32_t row;
    const char *name;
  } cases[] = {{201, "War"},       {202, "Plague"},   {203, "Famine"},  {204, "Death"},     {224, "Azazel"},
               {225, "Semyaza"},   {226, "Ezekiel"},  {227, "Shamshiel"}, {228, "Kokabel"}, {229, "Arakiel"},
               {574, "Medusa"},    {575, "Stheno"},   {576, "Alecto"},  {1686, "Tisiphone"}, {1687, "Megaera"},
               {1688, "Euryale"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_STREQ(namefor(c.row), c.name);
  }
}

TEST_F(Comnames, FixedNamesOfSingleTemplates) {
  const struct {
    const char *templatename, *name;
  } cases[] = {{"Duke of Hell", "Asmodeus"}, {"God", "Baal"}, {"Ageless Troll", "Gramps"},
               {"Cow of Plenty", "Kamadhenu"}, {"Queen of the Deeps", "Bathusma"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.templatename);
    EXPECT_STREQ(namefor(tmpl(c.templatename)), c.name);
  }
}

// The same name goes into row 3 and row 10, so only the number can cause the different answers: 10
// is the first row that may take a fixed name.
TEST_F(Comnames, LowTemplatesKeepTheirDrawnName) {
  // Templates below number 10 never get a fixed name, even one of the table's.
  plaintemplate(3, "God");
  EXPECT_STREQ(namefor(3), "???");
  plaintemplate(10, "God");
  EXPECT_STREQ(namefor(10), "Baal");
}

// Several cases match more than one rule, and so fix the order of the rules. The hoburg woman gets
// 32 and not the 19 of women, the fiend that is both demonic and undead gets 40 and not 5, and the
// undead swimmer gets 5 and not 17. An ability value of 103 means list 3, while 3, being below
// 100, is not taken as a list number.
TEST_F(Comnames, NameListByTemplate) {
  const struct {
    const char *what;
    const char *name;
    uint64_t spec, move;
    fxpair fx;
    int32_t list;
  } cases[] = {
      {"nametype", "Goblin", 0, 0, {FX_NAMETYPE, 103}, 3},
      {"nametype below 100", "Goblin", 0, 0, {FX_NAMETYPE, 3}, 15},
      {"female goblin", "Goblin", SPEC_FEMALE, 0, {0, 0}, 16},
      {"giant in any case", "Frost GIANT", 0, 0, {0, 0}, 15},
      {"oni", "Ao Oni", 0, 0, {0, 0}, 34},
      {"hoburg woman", "Hoburg Lady", SPEC_FEMALE, 0, {0, 0}, 32},
      {"olm", "Olm Sage", 0, 0, {0, 0}, 51},
      {"amazon", "Jade Amazon", SPEC_FEMALE, 0, {0, 0}, 35},
      {"jade man", "Jade Warrior", 0, 0, {0, 0}, 0},
      {"slave hunter", "Taskmaster", 0, 0, {FX_SLAVEHUNT, 1}, 23},
      {"rain", "Rain Priest", 0, 0, {0, 0}, 23},
      {"tribe", "Wolf Tribe Shaman", 0, 0, {0, 0}, 31},
      {"ape", "Markata", 0, 0, {FX_APE, 1}, 29},
      {"kobold", "Red Kobold", 0, 0, {0, 0}, 57},
      {"woman", "Sorceress", SPEC_FEMALE, 0, {0, 0}, 19},
      {"demon", "Fiend", SPEC_DEMONIC | SPEC_UNDEAD, 0, {0, 0}, 40},
      {"undead", "Wight", SPEC_UNDEAD, MV_WATER, {0, 0}, 5},
      {"swimmer", "Triton", 0, MV_WATER, {0, 0}, 17},
      {"animal", "Wolf", SPEC_ANIMAL, 0, {0, 0}, 44},
      {"anyone", "Baron", SPEC_HUMAN, 0, {0, 0}, 0},
      {"case-sensitive words", "troll", 0, 0, {0, 0}, 0},
  };
  // All cases reuse row 10, so plaintemplate must come first and leave nothing of the case before;
  // the fields and the ability are then set on the fresh row.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    plaintemplate(10, c.name);
    montab[10].spec = c.spec;
    montab[10].move = c.move;
    // An id of 0 marks a case without an ability.
    if (c.fx.id) setmonability(10, c.fx.id, c.fx.value);
    EXPECT_EQ(m2nt(10), c.list);
  }
  // A negative number falls back to list 0, while a number past the end of the table stops the
  // program, as the death test below expects.
  EXPECT_EQ(m2nt(-1), 0);
}

// The expected message contains the number itself, so it also ties MAXMONSTERS to 5000.
TEST_F(ComnamesDeath, TemplateBeyondTheTableIsFatal) { EXPECT_DEATH(m2nt(MAXMONSTERS), "m2nt mnr 5000"); }

TEST_F(Comnames, EmptyListsNameNobodyAndDrawNothing) {
  // The buffer starts with a text that neither list gives, so a call that left it untouched would
  // be noticed.
  char name[PERSONALNAME_SIZE] = "x";
  const randstate before = rngstate();
  randomname(5, name);
  EXPECT_STREQ(name, "???");
  randomname(62, name);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(drawssince(before), 0);
}
