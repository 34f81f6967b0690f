// Names of units, commanders and players, plurals, the name lists and the
// personal names of new commanders.
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/equip.h"
#include "units/fx.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

using Names = unitworld;
using NamesDeath = unitworld;

TEST_F(Names, Plurals) {
  // A count of 1 keeps the name, while 0 takes the plural like 2. The word before the first " of "
  // is the one changed, so the Sea of Sorrow stays whole. Several rules depend on the rest of the
  // name: "Man" alone gives "Mans" but "Lizard Man" gives "Lizard Men", and "Shaman" is kept out
  // of the -men rule.
  const struct {
    int32_t count;
    const char *name, *plural;
  } cases[] = {
      {1, "Swordsman", "Swordsman"},
      {2, "Swordsman", "Swordsmen"},
      {2, "Wolf", "Wolves"},
      {2, "Harpy", "Harpies"},
      {2, "Monkey", "Monkeys"},
      {2, "Witch", "Witches"},
      {2, "Priest of the Sun", "Priests of the Sun"},
      {2, "Man", "Mans"},
      {0, "Lizard Man", "Lizard Men"},
      {2, "Priestess", "Priestesses"},
      {2, "Ness", "Nesses"},
      {2, "Faceless", "Faceless"},
      {2, "Forest Child", "Forest Children"},
      {2, "Lizard Shaman", "Lizard Shamans"},
      {2, "Shaman", "Shamans"},
      {2, "The Chosen", "The Chosen"},
      {2, "Hero", "Heroes"},
      {2, "Marsh", "Marshes"},
      {2, "Boy", "Boys"},
      {2, "Fungus", "Fungus"},
      {2, "Moose", "Moose"},
      {2, "Sheep", "Sheep"},
      {2, "Batab", "Batabob"},
      {2, "Ah Itz", "Ah Itzob"},
      {2, "Chilan", "Chilanob"},
      {2, "Ah Nakom", "Ah Nakomob"},
      {2, "Ah K'in", "Ah K'inob"},
      {2, "Way", "Wayob"},
      {2, "Lar", "Lares"},
      {2, "Nin", "Nin"},
      {2, "...", "..."},
      {2, "Magister Templi", "Magisters Templi"},
      {2, "Elf", "Elves"},
      {2, "Ox", "Oxs"},
      {2, "Gy", "Gies"},
      {2, "As", "As"},
      {2, "Spirit of the Sea of Sorrow", "Spirits of the Sea of Sorrow"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    char out[PLURALNAME_SIZE];
    pluralname(c.count, c.name, out);
    EXPECT_STREQ(out, c.plural);
  }
}

TEST_F(Names, PluralsKeepToTheirBuffer) {
  const std::string longname(120, 'a');
  char out[PLURALNAME_SIZE];
  pluralname(2, longname.c_str(), out);
  // A length of exactly the size less one shows both that the 120 letters were cut and that the
  // end mark still fits.
  EXPECT_EQ(strlen(out), static_cast<size_t>(PLURALNAME_SIZE - 1));
}

TEST_F(Names, UnitNames) {
  plaintemplate(10, "Swordsman");
  const int32_t u = newunit(3, 3, 0, -1, 10);
  EXPECT_STREQ(unitname(u), "Swordsman");
  EXPECT_STREQ(unitname(-1), "No one");
  EXPECT_STREQ(unitname(unitlast + 1), "No one");
  // The level is global, so it has to go back to 0 before the next checks or they would see the
  // unit number as well.
  debuglevel = 1;
  EXPECT_STREQ(unitname(-1), "No one (u-1)");
  debuglevel = 0;
  unittab[u].flags2 |= BONUS_PRIMAL;
  EXPECT_STREQ(unitname(u), "Primal Swordsman");
  unittab[u].mnr = -1;
  // A real unit without a template shows both numbers even at debug level 0, unlike a number of no
  // unit.
  EXPECT_STREQ(unitname(u), "No one (u0,m-1)");
}

TEST_F(Names, StatuesAreNamedAfterWhomTheyShow) {
  plaintemplate(10, "Hero");
  plaintemplate(11, "Marble Statue");
  // This ability makes the template a statue. Whom it shows is stored on the unit itself, as extra
  // ability 153.
  setmonability(11, fxid("statue"), 1);
  const int32_t c = newcom(3, 3, 0, 10);
  snprintf(comtab[c].name, COMNAME_SIZE, "Aldric");
  const int32_t plain = newunit(3, 3, 0, -1, 10);
  const int32_t statue = newunit(3, 3, 0, -1, 11);
  // The number is stored plus one, so that unit 0 is kept as 1 and can be told from no entry.
  setextraability(statue, 153, comtab[c].unr + 1);
  // A shown unit that is a commander gives its personal name; one that is not gives its template's
  // name.
  EXPECT_STREQ(unitname(statue), "Statue of Aldric");
  setextraability(statue, 153, plain + 1);
  EXPECT_STREQ(unitname(statue), "Statue of Hero");
  unittab[plain].mnr = -1;
  EXPECT_STREQ(unitname(statue), "Statue of nothing");
}

TEST_F(Names, TheEleventhNameReusesTheFirstBuffer) {
  plaintemplate(10, "Swordsman");
  const int32_t u = newunit(3, 3, 0, -1, 10);
  // A primal unit's name is made in a buffer; a plain unit's is not.
  unittab[u].flags2 |= BONUS_PRIMAL;
  const char *first = unitname(u);
  // The buffers are used in turn. The first name stays readable through the next UNITNAMEBUFFERS -
  // 1 buffered names and is overwritten by the one after.
  for (int32_t i = 0; i < UNITNAMEBUFFERS - 1; i++) EXPECT_NE(unitname(u), first);
  EXPECT_EQ(unitname(-1), first);
  // The old pointer now reads the new text. A caller that needs a name for longer has to copy it.
  EXPECT_STREQ(first, "No one");
}

TEST_F(Names, APlainUnitsNameOutlastsTheBuffers) {
  plaintemplate(10, "Swordsman");
  const int32_t u = newunit(3, 3, 0, -1, 10);
  const char *name = unitname(u);
  // Three rounds that alternate between "No one", which takes a buffer, and the plain unit, which
  // must not lose its text to it.
  for (int32_t i = 0; i < 3 * UNITNAMEBUFFERS; i++) unitname(i % 2 ? -1 : u);
  EXPECT_STREQ(name, "Swordsman");
}

namespace {

// unitname as it was before plain units were named by their template's own
// text, every name made in a buffer: the reference the names are held against.
std::string bufferedunitname(int32_t unr) {
  char out[NAMEBUFFER_SIZE];
  if (unr < 0 || unr > unitlast) {
    if (debuglevel > 0) snprintf(out, NAMEBUFFER_SIZE, "No one (u%d)", unr);
    else snprintf(out, NAMEBUFFER_SIZE, "No one");
    // Returned as a std::string, so the text is copied before the local buffer goes away.
    return out;
  }
  const int32_t mnr = unittab[unr].mnr;
  if (mnr < 0 || mnr >= MAXMONSTERS) {
    snprintf(out, NAMEBUFFER_SIZE, "No one (u%d,m%d)", unr, mnr);
    return out;
  }
  const char *name = montab[mnr].name;
  if (unitbonusflags(unr) & BONUS_PRIMAL) snprintf(out, NAMEBUFFER_SIZE, "Primal %s", name);
  else snprintf(out, NAMEBUFFER_SIZE, "%.*s", NAMEBUFFER_SIZE - 1, name);
  // -1 means that nobody is shown, as unit 0 is a real unit.
  int32_t shown = -1;
  // The ability is summed from each source the unit has, so an item can make a statue of any
  // template. A sum of 0 does not.
  if (unitability(unr, fxid("statue"), FXSUM, nullptr, 0, nullptr) > 0) {
    const unit &u = unittab[unr];
    // An id of 0 ends the list, but a freed slot of -1 is passed over. The first entry with a
    // value above 0 is the one used.
    for (int32_t i = 0; i < MAXUFX && u.ufx[i] != 0 && shown < 0; i++)
      if (u.ufx[i] == 153 && u.ufxval[i] > 0) shown = u.ufxval[i] - 1;
  }
  if (shown >= 0) {
    // A number past the store is not looked up and ends as "nothing", like a unit without a
    // template.
    const int32_t c = shown < MAXUNITS ? unitcom(shown) : -1;
    const int32_t m = shown < MAXUNITS ? unittab[shown].mnr : -1;
    const char *of = c >= 0 ? comtab[c].name : m >= 0 && m < MAXMONSTERS ? montab[m].name : "nothing";
    // Written over the text made above, so a primal statue loses the word "Primal".
    snprintf(out, NAMEBUFFER_SIZE, "Statue of %s", of);
  }
  return out;
}

}  // namespace

// Every template in every state that touches its name, and the numbers of no
// unit, named as the buffered names were.
TEST_F(Names, UnitNamesOfEveryTemplateAndState) {
  plaintemplate(10, "Hero");
  const int32_t c = newcom(3, 3, 0, 10);
  snprintf(comtab[c].name, COMNAME_SIZE, "Aldric");
  const int32_t hero = comtab[c].unr;
  const int32_t plain = newunit(3, 3, 0, -1, 10);
  const int32_t bodiless = newunit(3, 3, 0, -1, 10);
  unittab[bodiless].mnr = -1;
  const int32_t primalitem = makeitem(1, {}, 0, 0, BONUS_PRIMAL);
  const int32_t statueitem = makeitem(2, {{fxid("statue"), 1}});
  // The ability is present with value 0, which must not make a statue.
  const int32_t otheritem = makeitem(3, {{fxid("statue"), 0}});
  const int32_t u = newunit(3, 3, 1, -1, 10);
  unit &w = unittab[u];
  // Undoes what the states below set, or one state would leak into the next. Clearing the first
  // blessing is enough, because each state gives player 1 at most one. The values beside the extra
  // abilities may stay, since a 0 in ufx already ends the list.
  const auto clear = [&] {
    w.flags2 = 0;
    for (int16_t &i : w.items) i = -1;
    for (int16_t &x : w.ufx) x = 0;
    playertab[1].blessfx[0][0] = 0;
  };
  // Each state reaches a different reason for leaving the template's own text: the unit's flags,
  // an item, an extra ability or a blessing of the owner. States that change nothing in the name
  // are there too, to show that they are not mistaken for such a reason.
  const struct {
    const char *state;
    std::function<void()> make;
  } states[] = {
      {"plain", [] {}},
      {"primal", [&] { w.flags2 = BONUS_PRIMAL; }},
      {"every other bonus", [&] { w.flags2 = ~BONUS_PRIMAL; }},
      {"a primal item", [&] { w.items[2] = static_cast<int16_t>(primalitem); }},
      {"an item of no bonus", [&] { w.items[0] = static_cast<int16_t>(otheritem); }},
      {"a statue item showing nobody", [&] { w.items[1] = static_cast<int16_t>(statueitem); }},
      {"a statue item showing a commander",
       [&] {
         w.items[1] = static_cast<int16_t>(statueitem);
         // Without this entry the statue item shows nobody and the template's name stays, as in
         // the state before.
         setextraability(u, 153, hero + 1);
       }},
      {"showing a plain unit", [&] { setextraability(u, 153, plain + 1); }},
      {"showing a bodiless unit", [&] { setextraability(u, 153, bodiless + 1); }},
      {"showing a unit past the store", [&] { setextraability(u, 153, MAXUNITS + 5); }},
      {"a freed extra slot", [&] { w.ufx[0] = -1; }},
      {"a blessed owner", [&] { bless(1, fxid("statue"), 1); }},
      {"a blessed primal", [&] {
         bless(1, 1, 1);
         w.flags2 = BONUS_PRIMAL;
       }},
  };
  for (int32_t m = 0; m <= monlast; m++) {
    w.mnr = m;
    for (const auto &st : states) {
      clear();
      st.make();
      for (const int32_t level : {0, 1}) {
        debuglevel = level;
        // Kept as a copy of its own, so the buffers that unitname uses cannot change it.
        const std::string want = bufferedunitname(u);
        if (unitname(u) != want) {
          ADD_FAILURE() << "template " << m << " " << montab[m].name << ", " << st.state << ", debug " << level
                        << ": " << unitname(u) << " for " << want;
          // The early return skips the reset below, and the level would otherwise stay raised for
          // the tests that follow.
          debuglevel = 0;
          return;
        }
      }
      debuglevel = 0;
    }
  }
  clear();
  // A name that fills its row without an end is cut where the buffer ends.
  plaintemplate(11, "");
  // Fills the name to its last byte, so a reader that looks for an end mark without a limit would
  // run into the next field.
  memset(montab[11].name, 'x', MONNAME_SIZE);
  w.mnr = 11;
  EXPECT_EQ(std::string(unitname(u)), bufferedunitname(u));
  // Pairs of unit and template, each with one number just outside its range. The template is
  // written into the real unit even where another number is asked for.
  const int32_t nobody[][2] = {{-1, 10}, {unitlast + 1, 10}, {MAXUNITS, 10}, {u, -1}, {u, MAXMONSTERS}};
  for (const auto &n : nobody) {
    SCOPED_TRACE(testing::Message() << "unit " << n[0] << " template " << n[1]);
    w.mnr = n[1];
    for (const int32_t level : {0, 1}) {
      debuglevel = level;
      EXPECT_EQ(std::string(unitname(n[0])), bufferedunitname(n[0]));
    }
    debuglevel = 0;
  }
}

TEST_F(Names, CommanderAndPlayerNames) {
  plaintemplate(10, "Captain");
  const int32_t c = newcom(3, 3, 2, 10);
  snprintf(comtab[c].name, COMNAME_SIZE, "Bertram");
  const int32_t trooper = newunit(3, 3, 2, c, 10);
  EXPECT_STREQ(comname(c), "Bertram");
  EXPECT_STREQ(comname(-1), "John Doe");
  EXPECT_STREQ(comname(comlast + 1), "John Doe");
  // The full name adds the template after the personal name, while comname gives the personal name
  // alone.
  EXPECT_STREQ(fullcomname(c), "Bertram the Captain");
  EXPECT_STREQ(fullcomname(-3), "John Doe");
  EXPECT_STREQ(fullunitname(comtab[c].unr), "Bertram the Captain");
  // The trooper follows the commander but has no name of its own, so the full name is just its
  // template.
  EXPECT_STREQ(fullunitname(trooper), "Captain");
  snprintf(playertab[2].name, PLAYERNAME_SIZE, "Greta");
  snprintf(playertab[PL_EMPIRE].name, PLAYERNAME_SIZE, "The Empire");
  playerclass[2] = 1;
  EXPECT_EQ(std::string(playername(2)), std::string("Greta the ") + classtab[1].name);
  playerclass[2] = -1;
  // A class of -1 has no row in classtab and shows as question marks.
  EXPECT_STREQ(playername(2), "Greta the ???");
  // The Empire is named without a class, where an ordinary player gets one.
  EXPECT_STREQ(playername(PL_EMPIRE), "The Empire");
  EXPECT_STREQ(playername(32), "John the Doe");
  EXPECT_STREQ(playername(-1), "John the Doe");
}

TEST_F(Names, ListsHoldTheirCountsOfDistinctNames) {
  // The counts leave out the closing "end". Lists 27, 28 and 38 hold nothing else and so count 0.
  const int32_t counts[NAMELISTS] = {191, 155, 138, 48,  67,  210, 132, 436, 112, 210, 74,  289, 299, 249, 259, 203,
                                     72,  169, 31,  157, 29,  109, 115, 60,  27,  602, 445, 0,   0,   1421, 1324, 666,
                                     567, 291, 397, 113, 40,  55,  0,   96,  182, 262, 513, 250, 53,  29,  92,  65,
                                     215, 171, 54,  150, 50,  306, 46,  151, 228, 101, 59,  45,  35,  13};
  for (int32_t l = 0; l < NAMELISTS; l++) {
    SCOPED_TRACE(l);
    std::set<std::string> names;
    int32_t n = 0;
    while (strcmp(nametab[l][n], "end") != 0) {
      // Only the part before a semicolon is copied into a personal name, and it must leave room
      // for the end mark.
      EXPECT_LT(strcspn(nametab[l][n], ";"), static_cast<size_t>(PERSONALNAME_SIZE));
      names.insert(nametab[l][n]);
      n++;
    }
    EXPECT_EQ(n, counts[l]);
    // The set drops repeated names, so equal sizes mean that no entry occurs twice.
    EXPECT_EQ(static_cast<int32_t>(names.size()), n);
  }
}

TEST_F(Names, RandomNamesComeFromTheListBeforeTheirSecondForm) {
  char name[PERSONALNAME_SIZE];
  const randstate before = rndstate();
  randomname(7, name);
  // One name costs one draw. A change here would shift the random results that come after it.
  EXPECT_EQ(drawssince(before), 1);
  bool found = false;
  for (int32_t i = 0; strcmp(nametab[7][i], "end") != 0; i++) found = found || strcmp(nametab[7][i], name) == 0;
  EXPECT_TRUE(found) << name;
  // City names may carry a second form; only the first is drawn.
  for (int32_t k = 0; k < 200; k++) {
    // List 53 has 306 entries, so many draws are needed to meet those with a second form.
    randomname(53, name);
    EXPECT_EQ(strchr(name, ';'), nullptr);
  }
}

TEST_F(Names, EmptyListsNameNobodyAndDrawNothing) {
  char name[PERSONALNAME_SIZE] = "x";
  const randstate before = rndstate();
  randomname(27, name);
  EXPECT_STREQ(name, "???");
  randomname(38, name);
  EXPECT_STREQ(name, "???");
  randomname(NAMELISTS, name);
  // A list number out of range gives an empty text, unlike an empty list, which gives question
  // marks.
  EXPECT_STREQ(name, "");
  randomname(-1, name);
  EXPECT_STREQ(name, "");
  // None of the four calls may touch the random numbers, so an unnamed commander leaves the
  // sequence as it was.
  EXPECT_EQ(drawssince(before), 0);
}

// A commander is named while newcom makes it, so reading the row afterwards is enough. The pointer
// leads into comtab and is not a copy.
static const char *namefor(int32_t mnr) { return comtab[newcom(1, 1, 0, mnr)].name; }

TEST_F(Names, RunsOfOneNameGetTheirNamesInTableOrder) {
  // Templates that share a name are told apart by their place in the table. The three Erinyes at
  // 576, 1686 and 1687 become Alecto, Tisiphone and Megaera, though the last two stand far from
  // the first.
  const struct {
    int32_t row;
    const char *name;
  } cases[] = {{201, "War"},       {202, "Plague"},   {203, "Famine"},    {204, "Death"},       {224, "Azazel"},
               {225, "Semyaza"},   {226, "Ezekiel"},  {227, "Shamshiel"}, {228, "Kokabel"},     {229, "Arakiel"},
               {574, "Medusa"},    {575, "Stheno"},   {576, "Alecto"},    {1686, "Tisiphone"}, {1687, "Megaera"},
               {1688, "Euryale"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_STREQ(namefor(c.row), c.name);
  }
}

TEST_F(Names, FixedNamesOfSingleTemplates) {
  const struct {
    const char *templatename, *name;
  } cases[] = {{"Duke of Hell", "Asmodeus"}, {"God", "Baal"}, {"Ageless Troll", "Gramps"},
               {"Cow of Plenty", "Kamadhenu"}, {"Queen of the Deeps", "Bathusma"}, {"Mortal Gorgon", "Medusa"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.templatename);
    // The row is looked up by name, so these names hold even if the templates move within the
    // table.
    EXPECT_STREQ(namefor(tmpl(c.templatename)), c.name);
  }
}

TEST_F(Names, LowTemplatesKeepTheirDrawnName) {
  // Templates below number 10 never get a fixed name, even one of the table's.
  plaintemplate(3, "God");
  EXPECT_STRNE(namefor(3), "Baal");
  // Question marks would mean an empty list; the commander must have got a real drawn name
  // instead.
  EXPECT_STRNE(namefor(3), "???");
  plaintemplate(10, "God");
  EXPECT_STREQ(namefor(10), "Baal");
}

TEST_F(Names, NameListByTemplate) {
  // Cases that meet two rules fix their order: a demon that is also undead takes list 40, and an
  // undead swimmer takes 5 rather than 17. A nametype counts from 100 on, less 100, so 103 is list
  // 3, while 3 is ignored and the goblin list 15 is used. "Giant" is found in any case, but
  // "troll" in small letters is not.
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
      {"short giant", "giant", 0, 0, {0, 0}, 15},
      {"oni", "Ao Oni", 0, 0, {0, 0}, 34},
      {"tengu woman", "Tengu", SPEC_FEMALE, 0, {0, 0}, 33},
      {"hoburg woman", "Hoburg Lady", SPEC_FEMALE, 0, {0, 0}, 32},
      {"olm", "Olm Sage", 0, 0, {0, 0}, 51},
      {"amazon", "Jade Amazon", SPEC_FEMALE, 0, {0, 0}, 35},
      {"jade man", "Jade Warrior", 0, 0, {0, 0}, 0},
      {"slave hunter", "Taskmaster", 0, 0, {FX_SLAVEHUNT, 1}, 23},
      {"rain", "Rain Priest", 0, 0, {0, 0}, 23},
      {"tribe", "Wolf Tribe Shaman", 0, 0, {0, 0}, 31},
      {"ape", "Markata", 0, 0, {FX_APE, 1}, 29},
      {"kobold", "Red Kobold", 0, 0, {0, 0}, 57},
      {"goblin by ability", "Snaga", SPEC_FEMALE, 0, {FX_GOBLIN, 1}, 16},
      {"sea power", "Tide Caller", 0, 0, {523, 1}, 17},
      {"woman", "Sorceress", SPEC_FEMALE, 0, {0, 0}, 19},
      {"demon", "Fiend", SPEC_DEMONIC | SPEC_UNDEAD, 0, {0, 0}, 40},
      {"undead", "Wight", SPEC_UNDEAD, MV_WATER, {0, 0}, 5},
      {"swimmer", "Triton", 0, MV_WATER, {0, 0}, 17},
      {"animal", "Wolf", SPEC_ANIMAL, 0, {0, 0}, 44},
      {"anyone", "Baron", SPEC_HUMAN, 0, {0, 0}, 0},
      {"case-sensitive words", "troll", 0, 0, {0, 0}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    plaintemplate(10, c.name);
    montab[10].spec = c.spec;
    montab[10].move = c.move;
    // Set after plaintemplate, which writes the row anew for each case.
    if (c.fx.id) setmonability(10, c.fx.id, c.fx.value);
    EXPECT_EQ(m2nt(10), c.list);
  }
  // A negative template falls back to list 0, while one past the table, as below, stops the
  // program.
  EXPECT_EQ(m2nt(-1), 0);
}

TEST_F(NamesDeath, TemplateBeyondTheTableIsFatal) { EXPECT_DEATH(m2nt(MAXMONSTERS), "m2nt mnr 5000"); }
