// The monster-template table: its telling rows, name lookups, ability lists,
// sprite labels and the undead a corpse rises as.
#include <cstring>

#include <gtest/gtest.h>

#include "support/unitfixture.h"
#include "content/mods.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/spritefile.h"
#include "units/unitstore.h"

using Montab = unitworld;
using MontabDeath = unitworld;

// Other tests use these row numbers directly, for example 201 to 204 for the Apocalyptic Riders
// and 574 to 576 for Medusa, Stheno and Alecto, so a row added or taken out in the middle of the
// table has to fail here first.
TEST_F(Montab, TellingRowsHoldTheirNames) {
  const struct {
    int32_t row;
    const char *name;
  } rows[] = {{0, "Baron"},          {201, "Apocalyptic Rider"}, {204, "Apocalyptic Rider"},
              {224, "Watcher"},      {229, "Watcher"},           {249, "Urmahlullu"},
              {502, "Stone Drake"},  {574, "Mortal Gorgon"},     {575, "Gorgon"},
              {576, "Erinye"},       {755, "Silver Mirror of Dread"}, {1000, "Olm Sage"},
              {1250, "Centauride"},  {1500, "Golden Wall"},      {1686, "Erinye"},
              {1687, "Erinye"},      {1688, "Gorgon"},           {1851, "end"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_STREQ(montab[r.row].name, r.name);
  }
  // The end row is known by its sprite value. It sits one past the last template, so monlast is
  // 1851 - 1 = 1850 and monendrow returns the marker's own row.
  EXPECT_EQ(montab[1851].spr, MONEND_SPR);
  EXPECT_EQ(monlast, 1850);
  EXPECT_EQ(monendrow("test"), 1851);
}

// An id of 0 ends a list, and setmonability takes over a pair whose value is 0. A table entry with
// value 0 would therefore be lost to the next ability added to that row.
TEST_F(Montab, EveryAbilityListIsEndedAndHasNoZeroValue) {
  for (int32_t m = 0; m <= monlast; m++) {
    int32_t n = 0;
    while (n < MAXMONFX && montab[m].fx[n].id != 0) {
      EXPECT_NE(montab[m].fx[n].value, 0) << m << " " << montab[m].name;
      n++;
    }
    // A row using all MAXMONFX pairs would leave n equal to MAXMONFX. The check demands that at
    // least one pair stays free as the end of the list.
    EXPECT_LT(n, MAXMONFX) << m;
  }
}

// The whole name has to match and the lowest row wins: "Gorgon" gives 575, neither the Mortal
// Gorgon at 574 nor the second Gorgon at 1688. An empty name gives -1 like an unknown one.
TEST_F(Montab, Mn2nFindsTheFirstMatchIgnoringCase) {
  struct {
    const char *name;
    int32_t row;
  } cases[] = {{"Baron", 0}, {"baron", 0}, {"URMAHLULLU", 249}, {"Gorgon", 575}, {"Erinye", 576}, {"", -1},
               {"No Such Thing", -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mn2n(c.name, 0), c.row);
  }
}

// The number before the colon counts matches from 0, so "3:Apocalyptic Rider" is 201 + 3 = 204 and
// "4:" runs past the last of the four.
TEST_F(Montab, Mn2nPrefixPicksTheNthMatch) {
  const int32_t first = mn2n("Longdead", 0);
  EXPECT_EQ(mn2n("0:Longdead", 0), first);
  EXPECT_EQ(mn2n("2:Longdead", 0), first + 2);
  EXPECT_EQ(mn2n("2:Longdead", 1), first + 2);  // a position chooses no random row
  EXPECT_EQ(mn2n("9:Baron", 0), -1);
  // Trees hold positions 0 to 11. Position 12 fails and position 11 succeeds, which also shows
  // that two digits are read as one number.
  EXPECT_EQ(mn2n("12:Tree", 0), -1);
  EXPECT_EQ(mn2n("11:Tree", 0), mn2n("Tree", 0) + 11);
  EXPECT_EQ(mn2n("4:Apocalyptic Rider", 0), -1);
  EXPECT_EQ(mn2n("3:Apocalyptic Rider", 0), 204);
}

TEST_F(Montab, Mn2nModeOneDrawsAmongSharedNames) {
  bool seen[4] = {};
  for (int32_t i = 0; i < 200; i++) {
    const int32_t m = mn2n("Apocalyptic Rider", 1);
    // The bounds must stop the test before m - 201 is used as an index, because seen has just four
    // places.
    ASSERT_GE(m, 201);
    ASSERT_LE(m, 204);
    seen[m - 201] = true;
  }
  // With an even draw a given row stays unseen in 200 tries with a chance of 0.75 to the power of
  // 200, so a miss here means that the row cannot be drawn.
  for (bool s : seen) EXPECT_TRUE(s);
  EXPECT_EQ(mn2n("Urmahlullu", 1), 249);  // one match draws nothing
}

TEST_F(Montab, Mn2nAliasesAreExact) {
  EXPECT_EQ(mn2n("Golden Wizard", 0), mn2n("Wizard of the Golden Dawn", 0));
  EXPECT_EQ(mn2n("Master Arch Wizard", 0), mn2n("Arch Wizard of the Golden Dawn", 0));
  // Aliases are compared with their case, unlike the names in the table, so this spelling finds no
  // row.
  EXPECT_EQ(mn2n("golden wizard", 0), -1);
  EXPECT_EQ(mn2n("0:Golden Wizard", 0), mn2n("Wizard of the Golden Dawn", 0));
  // An alias stands for one row. Position 0 reaches it and position 1 is already past the end.
  EXPECT_EQ(mn2n("1:Golden Wizard", 0), -1);
}

TEST_F(Montab, Mn2nSkipsGrowingFormsUnlessNothingElseMatches) {
  // The hatchlings exist only as growing rows, so the second pass finds them.
  const int32_t hatchling = mn2n("Hydra Hatchling", 0);
  ASSERT_GE(hatchling, 0);
  EXPECT_GT(monability(hatchling, FX_GROWHP), 0);
  // A growing row is passed over while another row has the name.
  const int32_t spear = tmpl("Spearman");
  // The two Spearman rows are neighbours. With the first one growing, the first pass skips it and
  // returns spear + 1.
  setmonability(spear, FX_GROWHP, 20);
  EXPECT_EQ(mn2n("Spearman", 0), spear + 1);
  // Now both rows grow, so the first pass finds nothing and the second pass returns the lower of
  // them.
  setmonability(spear + 1, FX_GROWHP, 20);
  EXPECT_EQ(mn2n("Spearman", 0), spear);
}

TEST_F(Montab, Mn2nSkipsTheDisguisedRowAfterALookalike) {
  // The row after the Doppelganger is a Doppelganger looking like a Captain.
  const int32_t doppel = tmpl("Doppelganger");
  EXPECT_STREQ(montab[doppel + 1].name, "Captain");
  // Mode 1 draws among the matches, so the lookup is repeated; a single call could miss the
  // disguised row by luck.
  for (int32_t i = 0; i < 50; i++) EXPECT_NE(mn2n("Captain", 1), doppel + 1);
  // lookslike 2 hides the row two below instead: here the second Spearman.
  const int32_t spear = tmpl("Spearman");
  ASSERT_EQ(mn2n("1:Spearman", 0), spear + 1);
  // The value is a distance from the row that carries the ability: (spear - 1) + 2 = spear + 1.
  setmonability(spear - 1, FX_LOOKSLIKE, 2);
  EXPECT_EQ(mn2n("Spearman", 0), spear);
  // The hidden row is not counted either, so the name has one match left and position 1 does not
  // exist.
  EXPECT_EQ(mn2n("1:Spearman", 0), -1);
  // Only the first lookslike pair of a row counts.
  montab[spear - 1].fx[0] = {FX_LOOKSLIKE, 3};
  // The first pair now points at spear + 2. If this second pair counted as well, spear + 1 would
  // stay hidden and the lookup below would give -1.
  montab[spear - 1].fx[1] = {FX_LOOKSLIKE, 2};
  // Ends the list here, so that abilities the row held before cannot take part.
  montab[spear - 1].fx[2] = {0, 0};
  EXPECT_EQ(mn2n("1:Spearman", 0), spear + 1);
}

TEST_F(MontabDeath, Mn2nWithoutEndMarkerIsFatal) {
  // Clearing each sprite value removes the end marker. Baron is row 0 and would match at once, yet
  // the lookup must still refuse a table without an end.
  for (int32_t m = 0; m < MAXMONSTERS; m++) montab[m].spr = 0;
  EXPECT_DEATH(mn2n("Baron", 0), "mn2n");
}

TEST_F(Montab, SetmonabilityChangesReusesOrAppends) {
  const int32_t m = tmpl("Baron");
  monster &t = montab[m];
  // The list is rebuilt from zero, so the positions checked below do not depend on Baron's own
  // abilities.
  memset(t.fx, 0, sizeof t.fx);
  t.fx[0] = {8, 40};
  t.fx[1] = {57, 0};
  t.fx[2] = {39, 101};
  setmonability(m, 8, 0);  // an id in the list changes even to 0
  EXPECT_EQ(t.fx[0].value, 0);
  // Id 99 is new, and pair 0 is now {8, 0}, the first with value 0. It becomes {99, 5}, while the
  // later {57, 0} is left alone.
  setmonability(m, 99, 5);  // the first pair of value 0 is reused
  EXPECT_EQ(t.fx[0].id, 99);
  EXPECT_EQ(t.fx[0].value, 5);
  setmonability(m, 57, 0);
  // Id 57 is found by its id, so its own pair changes. After this, pairs 0 to 2 have values other
  // than 0 and none can be reused.
  setmonability(m, 57, 1);
  EXPECT_EQ(t.fx[1].value, 1);
  setmonability(m, 120, 7);  // appended, with a new end
  EXPECT_EQ(t.fx[3].id, 120);
  EXPECT_EQ(t.fx[4].id, 0);
  const monster before = t;
  // A row below 0, an id of 0 and a row past monlast must each leave Baron's row as it was.
  setmonability(-1, 5, 5);
  setmonability(m, 0, 5);
  setmonability(monlast + 1, 5, 5);
  EXPECT_EQ(memcmp(&before, &t, sizeof t), 0);
}

TEST_F(Montab, SetmonabilityOnAFullList) {
  const int32_t m = tmpl("Baron");
  monster &t = montab[m];
  // Ids from 1000 up do not collide with 5 and 6, and the value 1 keeps the pairs from being
  // reused.
  for (int32_t i = 0; i < MAXMONFX - 1; i++) t.fx[i] = {1000 + i, 1};
  t.fx[MAXMONFX - 1] = {0, 0};
  setmonability(m, 5, 9);  // the last pair is taken without a terminator
  EXPECT_EQ(t.fx[MAXMONFX - 1].id, 5);
  // No pair with id 0 is left in this row, so the reader has to stop at MAXMONFX by itself.
  EXPECT_EQ(monability(m, 5), 9);
  setmonability(m, 6, 9);  // nothing more fits
  EXPECT_EQ(monability(m, 6), 0);
}

TEST_F(Montab, LabelsOfASpriteFile) {
  int32_t labels[SPRLABELS];
  const auto file = spritefilebytes({{10, 10}, {20, 20}}, {0, 500, 900});
  EXPECT_EQ(readspritelabels(file.data(), static_cast<int64_t>(file.size()), labels, "%d %d\n"), 3);
  EXPECT_EQ(labels[0], 0);
  // The second label of the file lands in entry 2 and the third in entry 3.
  EXPECT_EQ(labels[2], 500);
  EXPECT_EQ(labels[3], 900);
  EXPECT_EQ(labels[4], 0);
  const auto old = spritefilebytes({{10, 10}}, {0, 500}, 2);
  EXPECT_EQ(readspritelabels(old.data(), static_cast<int64_t>(old.size()), labels, "%d %d\n"), 0);
  // Entry 2 still held 500 from the first read, so the 0 shows that a read without labels also
  // resets the array.
  EXPECT_EQ(labels[2], 0);
  auto bad = file;
  bad[2] = 'X';
  // A damaged header gives -1, which callers can tell from the 0 of a well-formed file without
  // labels.
  EXPECT_EQ(readspritelabels(bad.data(), static_cast<int64_t>(bad.size()), labels, "%d %d\n"), -1);
  // A block that runs past the end of the file stops there.
  EXPECT_EQ(readspritelabels(file.data(), 12 + 24 + 4, labels, "%d %d\n"), 1);
}

TEST_F(Montab, LabelFormSpriteValuesResolve) {
  int32_t labels[SPRLABELS] = {};
  labels[3] = 500;
  // The thousands pick the label and the rest is added to it: 3017 is label 3 plus 17, so 500 + 17
  // = 517.
  montab[10].spr = 3017;
  montab[11].spr = 17;
  // Label 99 is 0 here, which leaves the rest, 999.
  montab[12].spr = 99999;
  applyspritelabels(labels);
  EXPECT_EQ(montab[10].spr, 517);
  // The value from before the change is kept in monsprorig.
  EXPECT_EQ(monsprorig[10], 3017);
  EXPECT_EQ(montab[11].spr, 17);
  EXPECT_EQ(montab[12].spr, 999);
}

TEST_F(MontabDeath, BadLabelAndBadFilesAreFatal) {
  int32_t labels[SPRLABELS] = {};
  auto file = spritefilebytes({{10, 10}}, {7});
  file[1] = 'X';
  EXPECT_DEATH(readunitsprites(file.data(), static_cast<int64_t>(file.size()), labels), "sfs: bad sprite header");
  EXPECT_DEATH(readunitsprites(nullptr, 0, labels), "sfs: bad spradr");
  // 100000 asks for label 100, one more than the 99 that 99999 asks for, and that is refused.
  montab[10].spr = 100000;
  EXPECT_DEATH(applyspritelabels(labels), "bad label");
}

TEST_F(MontabDeath, LabelSumsBeyondTheSpriteRangeAreFatal) {
  // Label 99 is one no resolved sprite value reads as, so only row 10 uses it.
  constexpr int32_t top = INT32_MAX;
  // The sum decides, not the label. INT32_MAX - 999 + 999 just fits and INT32_MAX - 998 + 999 is
  // one too many; label -1 fails with 0 added but gives a valid 0 with 1 added.
  const struct {
    int32_t label, spr;
    int64_t resolved;  // -1: fatal "bad label"
  } cases[] = {
      {top, 99000, top},             {top - 999, 99999, top},
      {top, 99001, -1},              {top - 998, 99999, -1},
      {top, 99999, -1},              {-1, 99000, -1},
      {-1, 99001, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.label << " + " << c.spr % MONLABELSTEP);
    int32_t labels[SPRLABELS] = {};
    labels[99] = c.label;
    montab[10].spr = c.spr;
    if (c.resolved < 0) {
      // The death check runs the call in a child process, so the table of this process keeps its
      // values for the next case.
      EXPECT_DEATH(applyspritelabels(labels), "bad label");
    } else {
      applyspritelabels(labels);
      EXPECT_EQ(montab[10].spr, c.resolved);
      EXPECT_EQ(monsprorig[10], c.spr);
    }
  }
}

TEST_F(Montab, TheUnitSpriteFileFitsTheTemplates) {
  // Start-up resolved the labels: every template names a picture of the file,
  // and its size matches the body the picture was drawn for.
  for (int32_t m = 0; m <= monlast; m++) {
    int32_t w = 0, h = 0;
    cachedsprdim(montab[m].spr, &w, &h, nullptr);
    ASSERT_GT(w, 0) << m << " " << montab[m].name;
    // An original value of at least MONLABELSTEP means that the template was written with a label
    // other than 0.
    ASSERT_GE(monsprorig[m], MONLABELSTEP) << m;
  }
  int32_t w = 0, h = 0;
  cachedsprdim(montab[tmpl("Elder Dragon")].spr, &w, &h, nullptr);
  // Above 150 pixels a side takes three squares and up to 100 it takes one, which is why the
  // dragon and the Spearman are held to these limits.
  EXPECT_GT(w, 150);
  EXPECT_GT(h, 150);
  cachedsprdim(montab[tmpl("Spearman")].spr, &w, &h, nullptr);
  EXPECT_LE(w, 100);
  cachedsprdim(-1, &w, &h, nullptr);
  // w still held the Spearman's width, so the 0 shows that a bad sprite number overwrites the
  // result.
  EXPECT_EQ(w, 0);
}

TEST_F(Montab, ResolvingAgainOnlyRecounts) {
  const int32_t spr = montab[0].spr;
  // A wrong count is planted so that the recount can be seen to put 1850 back.
  monlast = 3;
  // Reading a null file is fatal, so this call survives just because it does not read the sprites
  // a second time.
  resolvespritelabels(nullptr, 0);  // the labels were resolved at start-up
  EXPECT_EQ(montab[0].spr, spr);
  EXPECT_EQ(monlast, 1850);
}

TEST_F(Montab, PristineCopyUndoesChanges) {
  montab[5].hp = 999;
  // Row 2001 lies past the end marker at 1851, so the reset must also empty rows outside the
  // built-in table.
  snprintf(montab[2001].name, MONNAME_SIZE, "Modded");
  resetmods();
  EXPECT_NE(montab[5].hp, 999);
  EXPECT_EQ(montab[2001].name[0], 0);
}

struct corpsecase {
  const char *name;
  const char *risesas;  // nullptr: nothing
};

TEST_F(Montab, CorpsesRiseByBody) {
  // Bodies built on test rows: the attribute bits, armour, size and ability
  // decide.
  const int32_t m = tmpl("Baron");
  // Several cases meet more than one rule and so fix the order. The soulless mark and the small
  // humanoid win over width 120 and armour 5, the giant wins over armour 5, and the 1x1 bit wins
  // over both width and MV_HUGE.
  struct {
    const char *what;
    uint64_t spec, move;
    int16_t armor;
    int32_t spritew, soulless;
    const char *risesas;
  } cases[] = {
      {"undead", SPEC_UNDEAD, 0, 0, 40, 0, nullptr},
      {"tiny", SPEC_TINY, 0, 0, 40, 0, nullptr},
      {"ethereal", SPEC_ETHEREAL, 0, 0, 40, 0, nullptr},
      {"inanimate", SPEC_INANIMATE, 0, 0, 40, 0, nullptr},
      {"small animal", SPEC_ANIMAL, 0, 0, 40, 0, "Restless Carcass"},
      {"wide animal", SPEC_ANIMAL, 0, 0, 120, 0, "Carcass Beast"},
      {"huge animal", SPEC_ANIMAL, MV_HUGE, 0, 40, 0, "Carcass Beast"},
      {"animal of 2x2", SPEC_ANIMAL | SPEC_SIZE2X2, 0, 0, 40, 0, "Carcass Beast"},
      {"wide animal of 1x1", SPEC_ANIMAL | SPEC_SIZE1X1, MV_HUGE, 0, 120, 0, "Restless Carcass"},
      {"soulless mark", SPEC_HUMAN, 0, 5, 120, 1, "Soulless"},
      {"small humanoid", SPEC_SMALLHUMANOID, 0, 5, 120, 0, "Little Soulless"},
      {"giant", SPEC_HUMAN, 0, 5, 120, 0, "Soulless Giant"},
      {"armoured", SPEC_HUMAN, 0, 2, 40, 0, "Armored Soulless"},
      {"soldier", SPEC_HUMAN, 0, 1, 40, 0, "Soulless Soldier"},
      {"bare", SPEC_HUMAN, 0, 0, 40, 0, "Soulless"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The row is written anew for each case. This must also drop the soulless mark, or the small
    // humanoid that follows it would rise as a plain Soulless.
    plaintemplate(m, "Body", c.spritew, 40);
    montab[m].spec = c.spec;
    montab[m].move = c.move;
    montab[m].armor = c.armor;
    if (c.soulless) setmonability(m, FX_SOULLESSCORPSE, 1);
    const int32_t u = newunit(1, 1, 0, -1, m);
    const int32_t rises = corpseundead(u);
    if (!c.risesas) {
      EXPECT_EQ(rises, -1);
    } else {
      // Stops before a row of -1 is used as an index into montab.
      ASSERT_GE(rises, 0);
      EXPECT_STREQ(montab[rises].name, c.risesas);
    }
  }
  EXPECT_EQ(corpseundead(-1), -1);
}

TEST_F(Montab, CorpsesOfRealTemplates) {
  const corpsecase cases[] = {{"Wolf", "Restless Carcass"}, {"Elephant", "Carcass Beast"},
                              {"Longdead", nullptr},        {"Heavy Infantry", "Armored Soulless"},
                              {"Slave", "Soulless"},        {"Hill Giant", "Soulless Giant"}};
  for (const corpsecase &c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t rises = corpseundead(newunit(1, 1, 0, -1, tmpl(c.name)));
    if (!c.risesas) EXPECT_EQ(rises, -1);
    else if (rises >= 0) EXPECT_STREQ(montab[rises].name, c.risesas);
    else ADD_FAILURE() << "rises as nothing";
  }
}
