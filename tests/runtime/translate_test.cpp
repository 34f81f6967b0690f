/*
 * Exercises the translation table: adding texts, looking them up through translate, clearing, and
 * dumping untranslated texts to a file. A translation is stored only if its conversion specifiers
 * suit the arguments of the source text; otherwise the lookup goes on giving what it gave before.
 * With dumping on, a lookup can itself add an entry, so the count may rise without addtranslation.
 * The table and dumpstringspath outlive a test, and the fixture therefore resets both before and
 * after each one.
 */
#include "runtime/translate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/dirs.h"
#include "runtime/fileutil.h"
#include "support/testdirs.h"

namespace {

class TranslateTest : public ::testing::Test {
 protected:
  testdirs dirs;
  std::string dumpfile;
  void SetUp() override {
    cleartranslations();
    dumpstringspath[0] = 0;
    // The path is built here and not at the member's declaration, since the fixture's members,
    // dirs among them, are constructed before SetUp runs.
    dumpfile = std::string(filepath_save) + "/transtrings.txt";
  }
  void TearDown() override {
    cleartranslations();
    dumpstringspath[0] = 0;
  }
  // A non-empty dumpstringspath is the switch for dumping; the fixture leaves it empty, so a test
  // has to call this first.
  void dumpon() { snprintf(dumpstringspath, sizeof dumpstringspath, "%s", dumpfile.c_str()); }
};

// Returns what translate writes, which is the source itself when no translation applies. The
// buffer cuts at 199 characters, more than the texts used here need.
std::string shown(const char *source) {
  char out[200];
  translate(source, out, sizeof out);
  return out;
}

TEST_F(TranslateTest, TranslationAppliesOnlyWhenItTakesTheSameArguments) {
  struct testcase {
    const char *source;
    const char *translated;
    bool accepted;
  };
  // Callers pass the arguments that the source text calls for, so order, count, length modifier
  // and conversion letter must agree; even "%i" for "%d" is refused. "%%" takes no argument and
  // may move freely. "%n", numbered arguments and a lone '%' are refused even where the source has
  // the same.
  const testcase cases[] = {
      {"You have %d gold", "Du hast %d Gold", true},
      {"You have %d gold", "Du hast %s Gold", false},
      {"You have %d gold", "%d von %d", false},
      {"%d of %d", "%d", false},
      {"%d of %d", "nichts", false},
      {"Exit", "Beenden", true},
      {"%s has %d men", "%d Mann hat %s", false},  // order counts
      {"%5d men", "%-3d Mann", true},               // flags and widths are free
      {"%s", "%.20s", true},
      {"%ld", "%d", false},
      {"%hhd", "%hd", false},
      {"%lld", "%lld", true},
      {"%d", "%i", false},
      {"%*d", "%d", false},  // the '*' takes an argument of its own
      {"%*d", "%*d", true},
      {"%.*s", "%.5s", false},
      {"100%% done, %d left", "%d fehlen, 100%% fertig", true},
      {"100%% done", "%d", false},
      {"%d", "%d%n", false},
      {"%n", "%n", false},
      {"%d", "%1$d", false},
      {"%d %d", "%2$d %1$d", false},
      {"%*d", "%*1$d", false},
      {"%d", "%d %", false},
      {"%d", "%y", false},
      {"100%", "100%", false},
      // Widths and precisions up to 99, or up to the source's own, and no more.
      {"%d", "%99d", true},
      {"%d", "%.99d", true},
      {"%d", "%100d", false},
      {"%.1f", "%.100f", false},
      {"%d", "%.2100000000d", false},
      {"%.1f", "%.2000000000f", false},
      {"%d", "%99999999999999999999d", false},
      {"%150s|", "%150s|", true},
      {"%150s|", "%151s|", false},
      {"%.300s", "%-.250s", true},
      {"%s", "%05.2s", true},
  };
  for (const testcase &c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.translated);
    // Starting each row from an empty table makes the count below exactly 1 or 0.
    cleartranslations();
    testing::internal::CaptureStderr();
    EXPECT_EQ(addtranslation(c.source, c.translated), c.accepted ? 0 : -1);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(translationcount(), c.accepted ? 1 : 0);
    // A refusal must leave the source text showing and name it in quotes on stderr, while an
    // accepted translation must print nothing.
    EXPECT_EQ(shown(c.source), c.accepted ? c.translated : c.source);
    if (c.accepted)
      EXPECT_EQ(warning, "");
    else
      EXPECT_NE(warning.find(std::string("'") + c.source + "'"), std::string::npos) << warning;
  }
}

// The hostile translations, each a source text, a zero byte and its
// translation, as a mod hands them over.
TEST_F(TranslateTest, HugeWidthsAndPrecisionsOfFixturesAreRefused) {
  struct fixturecase {
    const char *name;
    const char *source;
  };
  const fixturecase cases[] = {
      {"translation-huge-precision-d.txt", "Gold: %d"},
      {"translation-huge-precision-f.txt", "Rate: %.1f"},
  };
  for (const fixturecase &c : cases) {
    SCOPED_TRACE(c.name);
    cleartranslations();
    const std::string bytes = readtestfile(std::string(VRK5_TEST_FIXTURES) + "/runtime/fixtures/" + c.name);
    const size_t zero = bytes.find('\0');
    ASSERT_NE(zero, std::string::npos);
    const std::string source = bytes.substr(0, zero);
    const std::string translated = bytes.substr(zero + 1);
    // Ties the fixture to the table, so that the refusal below is known to concern the expected
    // source text.
    ASSERT_EQ(source, c.source);
    testing::internal::CaptureStderr();
    EXPECT_EQ(addtranslation(source.c_str(), translated.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "translation of '" + source + "' refused: its conversion specifiers differ from the original's\n");
    EXPECT_EQ(translationcount(), 0);
    EXPECT_EQ(shown(c.source), c.source);
  }
}

TEST_F(TranslateTest, RefusedTranslationKeepsTheEarlierOne) {
  EXPECT_EQ(addtranslation("You have %d gold", "Du hast %d Gold"), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(addtranslation("You have %d gold", "Du hast %s Gold"), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown("You have %d gold"), "Du hast %d Gold");
  // An accepted translation overwrites the earlier one in place, which is why the count stays at
  // 1.
  EXPECT_EQ(addtranslation("You have %d gold", "Gold: %d"), 0);
  EXPECT_EQ(shown("You have %d gold"), "Gold: %d");
  EXPECT_EQ(translationcount(), 1);
}

TEST_F(TranslateTest, TrailingLineEndsDoNotCount) {
  // Line ends are dropped from the source both when adding and when looking up, so "\r\n", "\n"
  // and none all meet. A trailing space is part of the text and finds no translation.
  EXPECT_EQ(addtranslation("Gold: %d\r\n", "Guld: %d"), 0);
  EXPECT_EQ(shown("Gold: %d"), "Guld: %d");
  EXPECT_EQ(shown("Gold: %d\n"), "Guld: %d");
  EXPECT_EQ(shown("Gold: %d "), "Gold: %d ");
}

TEST_F(TranslateTest, OutputIsCutAndTheLengthReported) {
  char out[5];
  // Without a translation the result is the full length of the source, 16, although only four
  // characters and the terminator fit. With one, as below, it is the 4 characters written.
  EXPECT_EQ(translate("You have %d gold", out, sizeof out), 16);
  EXPECT_STREQ(out, "You ");
  addtranslation("You have %d gold", "Du hast %d Gold");
  EXPECT_EQ(translate("You have %d gold", out, sizeof out), 4);
  EXPECT_STREQ(out, "Du h");
}

TEST_F(TranslateTest, SharedKeyNeverAppliesAMismatchingTranslation) {
  // Two texts whose keys collide, found by search; the count proves they share
  // one entry.
  const char *gold = "%d gold fqzBnM";
  const char *other = "%s gold HlRdFg";
  EXPECT_EQ(addtranslation(gold, "%d Gold"), 0);
  // The lookup lands on the entry of the first text, but its "%d" does not suit the "%s" here, so
  // the source text is shown.
  EXPECT_EQ(shown(other), other);
  EXPECT_EQ(addtranslation(other, "%s Gold"), 0);
  ASSERT_EQ(translationcount(), 1);
  // The second text has taken over the single entry, so the first one has lost its translation and
  // falls back to itself.
  EXPECT_EQ(shown(gold), gold);
  EXPECT_EQ(shown(other), "%s Gold");
}

TEST_F(TranslateTest, ClearingEmptiesTheTable) {
  addtranslation("Exit", "Beenden");
  addtranslation("Quit", "Aufhören");
  EXPECT_EQ(translationcount(), 2);
  cleartranslations();
  EXPECT_EQ(translationcount(), 0);
  EXPECT_EQ(shown("Exit"), "Exit");
}

TEST_F(TranslateTest, DumpWritesEachUntranslatedTextOnce) {
  addtranslation("Quit", "Beenden");
  dumpon();
  // Of these, "%d", "x", the empty text, "%s: %d" and "100%" are not dumped, but "%5d" is. "Exit"
  // is written once for two lookups, and "Gold" once for its forms with and without a line end.
  for (const char *text : {"Exit", "Exit", "%d", "x", "", "%s: %d", "100%", "Gold\r\n", "Gold", "%5d"})
    EXPECT_EQ(shown(text), text);
  EXPECT_EQ(shown("Quit"), "Beenden");
  EXPECT_EQ(readtestfile(dumpfile), "Exit\nGold\n%5d\n");
  // The four are "Quit" with its translation and the three dumped texts, each of which takes an
  // entry.
  EXPECT_EQ(translationcount(), 4);

  // A dumped text can still get its translation.
  EXPECT_EQ(addtranslation("Exit", "Beenden"), 0);
  EXPECT_EQ(shown("Exit"), "Beenden");
  // The translation fills the entry made by the dump and adds none.
  EXPECT_EQ(translationcount(), 4);
}

TEST_F(TranslateTest, NothingIsDumpedWithoutTheSwitch) {
  EXPECT_EQ(shown("Exit"), "Exit");
  EXPECT_EQ(translationcount(), 0);
  EXPECT_EQ(fileexists(dumpfile.c_str()), 0);
}

TEST_F(TranslateTest, DumpFileThatCannotBeOpenedEndsTheProgram) {
  const std::string path = std::string(filepath_save) + "/nodir/transtrings.txt";
  snprintf(dumpstringspath, sizeof dumpstringspath, "%s", path.c_str());
  // The folder "nodir" does not exist, so the file cannot be created. EXPECT_DEATH runs the lookup
  // in a child process, which keeps the exit from ending the test run, and matches the message as
  // a regular expression.
  EXPECT_DEATH(shown("Exit"), "appendfile: error opening file '" + path + "'");
}

TEST_F(TranslateTest, FullTableTakesNoNewTexts) {
  char source[32];
  char translated[32];
  for (int i = 0; i < MAXTRANSLATIONS; i++) {
    snprintf(source, sizeof source, "text %d", i);
    snprintf(translated, sizeof translated, "Text %d", i);
    ASSERT_EQ(addtranslation(source, translated), 0);
  }
  // A full table answers -2, unlike the -1 of a refused translation. Texts already in it can still
  // be changed, as the next lines show.
  EXPECT_EQ(addtranslation("one more", "noch eins"), -2);
  EXPECT_EQ(shown("one more"), "one more");
  EXPECT_EQ(addtranslation("text 5", "Fünf"), 0);
  EXPECT_EQ(shown("text 5"), "Fünf");
  EXPECT_EQ(translationcount(), MAXTRANSLATIONS);

  dumpon();
  // Dumping needs a free entry as well, so with the table full the text is shown but no file
  // appears.
  EXPECT_EQ(shown("Untranslated"), "Untranslated");
  EXPECT_EQ(fileexists(dumpfile.c_str()), 0);
}

}  // namespace
