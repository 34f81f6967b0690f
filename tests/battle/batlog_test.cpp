// The battle log: its lines, their units and levels, relevance and style.
#include "battle/batlog.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/log.h"

namespace {

// All tests share one log and one set of global settings, so SetUp brings both to a known start
// and TearDown puts back what a test may leave behind. A test that needs other settings changes
// them in its own body, after SetUp has run.
class BatLog : public ::testing::Test {
 protected:
  void SetUp() override {
    clearbattlelog();
    batlogoff = 0;
    // With -1 no unit is selected: every line then has relevance 1 and no line is hidden or
    // tinted.
    batlogsel = -1;
    batlogorder = 0;
    batlogshow = 0;
  }
  void TearDown() override {
    // debugof puts the level back only when its record returns normally, so it is cleared here as
    // well, before another test can print by accident.
    debuglevel = 0;
    // The hooks are plain globals. Left set, they would have later tests call the counting
    // functions of the drawing test.
    drawbattleloghook = nullptr;
    battlelogscreenhook = nullptr;
  }
};

// Records the lines and returns what the debug log printed meanwhile.
template <typename F>
std::string debugof(F record) {
  // The level is raised before the recording and lowered after it, so that only the lines of
  // record are printed. Lines recorded outside debugof go into the log without any output.
  debuglevel = 1;
  // GoogleTest allows one capture of stdout at a time, so record must not call debugof itself.
  testing::internal::CaptureStdout();
  record();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return out;
}

// Records the format and arguments as a line of each kind and gives what
// snprintf makes of them, cut as a line of the debug log is.
template <typename... A>
std::string asprinted(const char *fmt, A... args) {
  // One call leaves two lines, first the event with units 1 and 2, then the general text without
  // units. The callers count on that order and on batloglast being 1 afterwards.
  battlelogline(1, 2, BATLOG_EVENT, fmt, args...);
  battlelogtext(BATLOG_GENERAL, fmt, args...);
  char want[BATLOGLINE_SIZE];
  // snprintf cuts at one less than the buffer's size. The buffer becomes a string up to its first
  // null character, so a %c given 0 ends the expected text there too: "%s%c%s" with "Orc", 0 and
  // "tail" gives "Orc".
  snprintf(want, sizeof want, fmt, args...);
  return want;
}

}  // namespace

TEST_F(BatLog, LinesReadAsTheirFormatsPrintThem) {
  // The lengths are chosen around the two cuts, 63 characters in the log and 99 in the debug log.
  // With a and b the line is 80 + 5 + 80 long, so the log cuts inside a and the debug log inside
  // b, after 14 of its letters. With c, 62 long, adding "d" just fits the log and adding "de"
  // loses the "e".
  const std::string a(80, 'a'), b(80, 'b'), c(62, 'c');
  const struct {
    const char *name;
    // Each case is kept as a call, not as a finished text, because it has to record its lines anew
    // for each debug level. It returns the expected text, cut only as the debug log cuts it.
    std::function<std::string()> record;
  } cases[] = {
      {"a name and a number", [] { return asprinted("%s takes %d points of damage", "Goblin the Elder", 7); }},
      {"the extreme numbers", [] { return asprinted("%d %d %d %d", INT_MIN, INT_MAX, 0, -5); }},
      {"a percent sign", [] { return asprinted("%d%% of %s", 40, "them"); }},
      {"an empty name", [] { return asprinted("[%s]", ""); }},
      {"cut in the middle of a name", [&] { return asprinted("%s and %s", a.c_str(), b.c_str()); }},
      {"cut in the middle of a number", [&] { return asprinted("%s%d", std::string(97, 'x').c_str(), 12345); }},
      {"just short of the cut of the log", [&] { return asprinted("%s%s", c.c_str(), "d"); }},
      {"just over it", [&] { return asprinted("%s%s", c.c_str(), "de"); }},
      {"widths, hex and characters", [] { return asprinted("%3d|%-5s|%x|%c", 7, "ab", 255, 'z'); }},
      {"a wide number after a plain one", [] { return asprinted("%d and %5d", 1, 2); }},
      {"a character after names", [] { return asprinted("%s %s%c", "Orc", "Spear", '!'); }},
      {"a null character cuts the line", [] { return asprinted("%s%c%s", "Orc", 0, "tail"); }},
      {"hex past the cut of the log", [&] { return asprinted("%s%d%x", c.c_str(), 1234, 255); }},
      {"hex past the cut of a line", [] { return asprinted("%s%x", std::string(99, 'y').c_str(), 255); }},
      {"a cut right after a percent sign", [&] { return asprinted("%s%%%d", c.c_str(), 5); }},
      {"a name cut to nothing", [&] { return asprinted("%s%s", std::string(63, 'z').c_str(), "Orc"); }},
      {"a null name", [] { return asprinted("%s and %s", "Orc", static_cast<const char *>(nullptr)); }},
      {"literal text alone", [] { return asprinted("%s", "The battle begins"); }},
  };
  // Lines are written one way while the debug log is on and straight into
  // the log while it is off: both keep the same text.
  for (const int32_t level : {1, 0}) {
    for (const auto &k : cases) {
      SCOPED_TRACE(std::string(k.name) + (level ? ", debug log on" : ", debug log off"));
      // Clearing before each case puts its two lines at 0 and 1, where the checks look for them.
      clearbattlelog();
      std::string want;
      // With the level off there is nothing to capture: the comma expression runs the case for its
      // expected text and leaves out empty.
      const std::string out = level ? debugof([&] { want = k.record(); }) : (want = k.record(), "");
      // The expected text may have up to 99 characters. The log keeps the first 63 of them, while
      // the debug line below is compared with the whole.
      const std::string kept = want.substr(0, BATLOGTEXT_SIZE - 1);
      ASSERT_EQ(batloglast, 1);
      EXPECT_EQ(std::string(batlog[0].text), kept);
      EXPECT_EQ(std::string(batlog[1].text), kept);
      if (level) {
        // The event prints as bt1 with its units and the general text as bt0 with -1 for both. The
        // text comes before the units, so a cut never touches the brackets.
        EXPECT_EQ(out, "bt1: " + want + " [unr 1][vic 2]\n" + "bt0: " + want + " [unr -1][vic -1]\n");
      }
    }
  }
}

namespace {

// The formats the battle code writes its lines with, as its sources hold them.
const char *const battleformats[] = {
    "%s flees the battlefield",
    "%s takes 1 point of damage from failing to flee",
    "***** Warning: %s: could not write '%s', skipped\n",
    "***** Warning: replay file '%s' refused: bad %s\n",
    "***** Warning: loadpartstats: bad m %d in '%s'\n",
    "%s tramples",
    "%s burrows",
    "%s crushes %s",
    "%s catches fire from nearby flames",
    "%s casts no spell",
    "%s prepares to cast %s",
    "%s failed to cast spell, not enough lifeforce",
    "%s casts %s",
    "%s continues to dance",
    "%s reloads %s",
    "%s attacks with %s",
    "*** %s attnr %d too high (itemspell %d)",
    "%s is incapacitated",
    "%s is confused",
    "%s is slimed",
    "%s is not on the battlefield",
    "The gates are opened",
    "Battle Round %d",
    "Starvation stikes all units",
    "%s",
    "",
    "A battle is commencing",
    "Battle Aftermath",
    "***** Warning: temp file directory had been deleted, recreating (%s)\n",
    "***** Warning: Failed to create temp dir '%s'\n",
    "You have observed a battle in %s",
    "You were %s in %s",
    "There has been a battle in %s",
    "Allied forces were %s in %s",
    "Allied forces have been fighting in %s",
    "A battle was observed in %s",
    "*** doallfights: the battle at %d,%d is still undecided after %d battles\n",
    "%s lost another eye",
    "%s lost an eye",
    "%s got a death wish",
    "%s got a permanent battle fright",
    "%s got a chest wound",
    "%s got a never healing wound",
    "%s got temporarily insane",
    "%s got feebleminded",
    "%s got a debilitating wound",
    "%s got a festering wound",
    "%s explodes in a toxic cloud",
    "%s explodes in a huge fireball",
    "%s explodes in a shower of shards",
    "%s explodes in a putrid cloud",
    "%s explodes in mental agony",
    "%s is disintegrated",
    "%s dies",
    "%s splits into two",
    "Panic prevents %s from going berserk",
    "%s dies and lives again",
    "%s lives once again",
    "%s made it out of the %s alive",
    "%s made it out alive",
    "%s stops being berserk",
    "%s stops being berserk and falls down dead",
    "***** Bad release: %s\n",
    "Bad release: %s\n",
    "%s releases %d phantasm",
    "***** Bad summon: %s\n",
    "Bad summon: %s\n",
    "Summon %s failed\n",
    "%s summons %d %s",
    "***** Bad polymorph: %s\n",
    "Bad polymorph: %s",
    "%s is polymorphed",
    "%s has a nightmare",
    "%s runs away in fear",
    "%s is afraid",
    "%s resists the fear",
    "%s is affected",
    "%s is healed for %d points",
    "%s takes %d points of damage",
    "Deep sleeper prevented %s from awakening",
    "%s awakens and is no longer enraged",
    "%s awakens",
    "%s becomes a %s",
    "%s heals %d hit points",
    "%s is reanimated",
    "%s is poisoned for %d points",
    "%s is immune",
    "%s is charmed",
    "%s is enslaved",
    "%s falls asleep",
    "%s is paralyzed",
    "%s is petrified",
    "%s is swallowed",
    "%s creates %d mirror images",
    "%s refused corruption attempt",
    "%s is corrupted",
    "%s is banished from this plane",
    "%s is banished for %d points of damage",
    "%s has no charges left",
    "%s is out of range",
    "%s summons %d units",
    "*** iae: no spell called %s (%s)\n",
    "%s is dead",
    "***** unknown noa: %s\n",
    "%s is being immolated by %s",
    "%s is being struck by confusion",
    "%s triggered a gas trap",
    "%s triggered a fire trap",
    "%s triggered a cold trap",
    "%s triggered a shock trap",
    "%s triggered a decay trap",
    "%s forgot to zap magic item",
    "%s zaps magic item",
    "%s takes 1 point of damage from exhaustion",
    "blindness made attack target another square",
    "%s is not hindered by the earth grip at all",
    "%s is not hindered by the net at all",
    "%s is not hindered by the tangle vines at all",
    "%s is no longer earth gripped",
    "%s is no longer tangled",
    "%s is no longer stuck in net",
    "%s is no longer magically shackled",
    "%s is no longer stunned",
    "%s is no longer slimed",
    "Dead %s regenerates %d HP",
    "%s regenerates %d HP",
    "%s takes %d point of damage from decay",
    "%s collapses",
    "%s sinking",
    "%s is no longer confused",
    "%s switches sides",
    "%s is no longer paralyzed",
    "%s is no longer transformed into a tree",
    "%s is no longer turned to gold",
    "%s takes %d %s of damage from bleeding",
    "%s takes %d %s of damage from fire",
    "%s takes %d %s of damage from cold",
    "%s takes %d %s of damage from poison",
    "%s takes %d %s of damage and dies from digestion",
    "%s takes %d %s of damage from digestion",
    "%s takes %d %s of damage and dies from incorporation",
    "%s takes %d %s of damage from incorporation",
    "%s is no longer petrified",
    "%s died from petrification",
    "%s takes %d %s of damage from drowning",
    "%s catches fire from standing in flames",
    "Wall of Fire strikes %s",
    "Wall of Lightning strikes %s",
    "Wall of Confusion strikes %s",
    "Wall of Death strikes %s",
    "Shroud of Darkness strikes %s",
    "Wall of torment attacks %s",
    "%s is being charmed by %s",
    "%s is being petrified by %s",
    "Lucky strike doubling damage",
    "double damage due to undead/demon",
    "double damage due to undead",
    "double damage due to stone being",
    "double damage due to fire being",
    "blindness made attack useless",
    "bad sight made attack miss",
    "clumsiness made attack miss",
    "lost eye made attack useless",
    "panicked made attack useless",
    "afraid made attack useless",
    "2 points of extra damage due to incapacitated target",
    "cover reduced damage by %d",
    "1 point of extra damage due to numbness",
    "awe negated attack",
    "displacement negated attack",
    "mist negated attack",
    "air shield negated attack",
    "divine protection reduces damage by %d",
    "shield parry reduces damage by %d",
    "tiny negated attack",
    "evasion negated attack",
    "etherealness negated attack",
    "luck negated attack",
    "twist fate negated attack",
    "weapon missed because of flying",
    "%s resists with strength",
    "%s resists with morale",
    "%s resists the magic",
    "a mirror image was hit and disappeared",
};

// Names and numbers the conversions of a format take in turn.
struct argset {
  // Three of each kind are enough for the formats listed here, none of which has more than three
  // conversions. The pointers are borrowed, so the strings behind them must outlive the set.
  const char *names[3];
  int32_t numbers[3];
};

// Calls run with the arguments of the conversions in pattern ('s' a name,
// 'd' a number), each taken in turn from the set; a pattern of no
// conversion passes one unused number.
template <int32_t DEPTH = 0, typename F, typename... A>
void withargs(const char *pattern, const argset &set, F run, A... args) {
  // The types of the arguments have to be known when compiling while the pattern is known only
  // when running, so each step compiles both branches and picks one by the character it reads. The
  // bound on DEPTH is what ends that recursion for the compiler.
  if constexpr (DEPTH < 4) {
    // The index counts conversions of both kinds together, not names and numbers apart. The
    // pattern "sds" of "%s takes %d %s of damage from fire" therefore gets names[0], numbers[1]
    // and names[2].
    if (*pattern == 's') return withargs<DEPTH + 1>(pattern + 1, set, run, args..., set.names[DEPTH % 3]);
    if (*pattern == 'd') return withargs<DEPTH + 1>(pattern + 1, set, run, args..., set.numbers[DEPTH % 3]);
  }
  // snprintf evaluates and then ignores an argument its format does not use, so a literal such as
  // "The gates are opened" prints the same with the extra 0.
  if constexpr (sizeof...(A) == 0) run(0);
  else run(args...);
}

// The conversions of a format of %s, %d and %% alone.
std::string conversions(const char *fmt) {
  std::string pattern;
  for (const char *f = fmt; *f; f++)
    if (*f == '%') {
      // The character after the percent sign is taken as the conversion itself, so a width or a
      // flag would be mistaken for one. "%d%%%s" gives "ds": the doubled sign in the middle takes
      // no argument and is left out.
      if (f[1] != '%') pattern += f[1];
      // This steps over the character just looked at. Without it the second sign of "%%" would be
      // read as the start of another conversion.
      f++;
    }
  return pattern;
}

// Records a line of the format with the set's arguments, with the debug log
// on or off, and checks the line and the debug line against what snprintf
// makes of them.
void expectprinted(const char *fmt, const argset &set, int32_t level) {
  // The pattern's temporary string lives until the end of this whole statement, so the pointer
  // passed to withargs stays valid through the recursion and the callback.
  withargs(conversions(fmt).c_str(), set, [&](auto... args) {
    char want[BATLOGLINE_SIZE];
    snprintf(want, sizeof want, fmt, args...);
    // With the log empty, the one line recorded next stands at 0 and batloglast must be 0.
    clearbattlelog();
    // Both ways record the same line, so the check on the kept text holds for either level. With
    // the level off, out stays empty and is not looked at.
    const std::string out = level ? debugof([&] { battlelogline(4, 5, BATLOG_RESULT, fmt, args...); })
                                  : (battlelogline(4, 5, BATLOG_RESULT, fmt, args...), "");
    // A failed ASSERT in a lambda leaves the lambda alone, so the callers go on with their next
    // format or set.
    ASSERT_EQ(batloglast, 0);
    EXPECT_EQ(std::string(batlog[0].text), std::string(want).substr(0, BATLOGTEXT_SIZE - 1));
    if (level) {
      // The debug line is checked against the text before the log's shorter cut. BATLOG_RESULT
      // shows as bt2, and the units are the 4 and 5 given above.
      EXPECT_EQ(out, "bt2: " + std::string(want) + " [unr 4][vic 5]\n");
    }
  });
}

}  // namespace

// Each format of the battle code with names and numbers of several kinds,
// among them the extremes, names cut by the log and names it leaves out.
TEST_F(BatLog, EveryFormatOfTheBattleCodeReadsAsPrinted) {
  // A name of 70 is cut by the log wherever it stands. One of 58 fits, but leaves room for only
  // five more characters: in "%s crushes %s" the nine characters of " crushes " already pass the
  // cut at 63, so the second name is missing from the log.
  const std::string longname(70, 'n'), cutname(58, 'c');
  // As the index follows the position in the format, numbers[0] is used only where a number comes
  // first, as in "Battle Round %d". In "%s takes %d points of damage" the number is numbers[1],
  // which is why the extremes do not stand first.
  const argset sets[] = {
      {{"Goblin", "Spear", "Orcs"}, {7, 0, 1}},
      {{"Aldric the Black Knight of the North", "", "Fire"}, {-1, INT_MIN, INT_MAX}},
      {{longname.c_str(), "x", cutname.c_str()}, {123456789, -42, 10}},
      {{cutname.c_str(), longname.c_str(), "Hero"}, {-2147483647, 99999, 5}},
      {{"", "", ""}, {0, 0, 0}},
  };
  for (const int32_t level : {0, 1})
    for (const char *fmt : battleformats)
      for (const argset &set : sets) {
        // The trace names the format, the set and the level, since expectprinted checks all of
        // them at the same place in the code.
        SCOPED_TRACE(testing::Message() << fmt << ", " << set.names[0] << ", " << set.numbers[0] << ", debug "
                                        << level);
        expectprinted(fmt, set, level);
      }
}

// Names and numbers of every length up to and past the cuts of the log and
// of the debug log, after literal text of every length: every size of piece
// a line is copied in, and every place a cut can fall.
TEST_F(BatLog, LinesAreCutAtEveryLength) {
  // The mix puts names and numbers next to each other, next to literal text and next to doubled
  // percent signs, at the start and at the end of a line.
  const char *const formats[] = {"%s takes %d points of damage", "%d%%%s", "%s%s%d", "%%%s%%", "%s", "%d"};
  for (const int32_t level : {0, 1})
    for (size_t pad = 0; pad <= 20; pad++)
      for (size_t len = 0; len <= BATLOGLINE_SIZE + 5; len++)
        for (const char *fmt : formats) {
          // No two neighbouring characters alike, so that a byte copied to
          // the wrong place shows.
          const std::string format = std::string("ABCDEFGHIJKLMNOPQRSTU").substr(0, pad) + fmt;
          std::string name;
          // Neighbouring letters lie 7 apart in the alphabet, and as 7 and 26 have no common
          // factor a name repeats only after 26 letters. The length shifts the first letter: a
          // name of length 3 is "dkr".
          for (size_t i = 0; i < len; i++) name += static_cast<char>('a' + (i * 7 + len) % 26);
          // The first number grows in digits with the length, from 0 to -106365 at length 105, so
          // that numbers too are cut at different places. It serves "%d" and "%d%%%s", while "%s
          // takes %d points of damage" gets INT_MIN from the second place.
          const argset set = {{name.c_str(), name.c_str(), "b"}, {static_cast<int32_t>(len) * -1013, INT_MIN, 3}};
          SCOPED_TRACE(testing::Message() << format << ", " << len << ", debug " << level);
          expectprinted(format.c_str(), set, level);
        }
}

// Actor and victim can each be taken over from the line before, and the line after that sees the
// units as filled in. The debug log prints those units too, not the placeholder.
TEST_F(BatLog, LinesCarryTheirUnitsAndGoToTheDebugLog) {
  const std::string out = debugof([] {
    battlelogline(7, 9, 1, "%s attacks with %s", "Goblin", "Spear");
    // The actor becomes 7 from the line above while the victim 12 is new. The next line takes that
    // 12 over in turn and brings its own actor 3.
    battlelogline(BATLOG_PREVIOUS, 12, 2, "%d damage", 4);
    battlelogline(3, BATLOG_PREVIOUS, 3, "detail");
    battlelogtext(0, "Round %d", 2);
    // A text above level 0 repeats the units of the line before it. Here that is the general line,
    // so both are -1.
    battlelogtext(2, "%s", "splits");
  });
  // The loop below runs to batloglast and uses it to index the five expected lines, so any other
  // count has to stop the test here.
  ASSERT_EQ(batloglast, 4);
  const struct {
    const char *text;
    int16_t level;
    int32_t actor, victim;
  } expected[] = {
      {"Goblin attacks with Spear", 1, 7, 9}, {"4 damage", 2, 7, 12}, {"detail", 3, 3, 12},
      {"Round 2", 0, -1, -1},                 {"splits", 2, -1, -1},
  };
  for (int32_t i = 0; i <= batloglast; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(batlog[i].text, expected[i].text);
    EXPECT_EQ(batlog[i].level, expected[i].level);
    EXPECT_EQ(batlog[i].actor, expected[i].actor);
    EXPECT_EQ(batlog[i].victim, expected[i].victim);
  }
  EXPECT_EQ(out,
            "bt1: Goblin attacks with Spear [unr 7][vic 9]\n"
            "bt2: 4 damage [unr 7][vic 12]\n"
            "bt3: detail [unr 3][vic 12]\n"
            "bt0: Round 2 [unr -1][vic -1]\n"
            "bt2: splits [unr -1][vic -1]\n");
}

TEST_F(BatLog, AnyLevelButTheGeneralOneKeepsThePreviousUnits) {
  battlelogline(5, 6, 1, "hit");
  battlelogtext(10, "%s casts %s", "Mage", "Fire");
  EXPECT_EQ(batlog[1].actor, 5);
  EXPECT_EQ(batlog[1].victim, 6);
  battlelogtext(0, "%s", "");
  battlelogtext(1, "later");
  EXPECT_EQ(batlog[3].actor, -1);
  EXPECT_EQ(batlog[3].victim, -1);
}

TEST_F(BatLog, LongLinesAreCutInTheLogButNotInTheDebugLog) {
  // The 120 characters are more than either log takes: 63 are kept in the log and 99 are printed.
  const std::string text(120, 'x');
  const std::string out = debugof([&] { battlelogtext(1, "%s", text.c_str()); });
  EXPECT_EQ(std::string(batlog[0].text), std::string(63, 'x'));
  EXPECT_EQ(out, "bt1: " + std::string(99, 'x') + " [unr -1][vic -1]\n");
}

TEST_F(BatLog, AFullLogDropsItsOldestLine) {
  // This fills the log to its last place without dropping anything, with the actor equal to the
  // line's number so that units and texts can be checked together.
  for (int32_t i = 0; i < MAXBATLOG; i++) battlelogline(i, -1, 1, "line %d", i);
  EXPECT_EQ(batloglast, MAXBATLOG - 1);
  EXPECT_STREQ(batlog[0].text, "line 0");
  battlelogline(-1, -1, 1, "line %d", MAXBATLOG);
  EXPECT_EQ(batloglast, MAXBATLOG - 1);
  EXPECT_STREQ(batlog[0].text, "line 1");
  EXPECT_EQ(batlog[0].actor, 1);
  EXPECT_STREQ(batlog[MAXBATLOG - 2].text, "line 2499");
  EXPECT_STREQ(batlog[MAXBATLOG - 1].text, "line 2500");
}

// A long battle writes several logs' worth of lines; whatever the number,
// the log holds the newest MAXBATLOG of them, oldest first.
TEST_F(BatLog, ALongBattleKeepsItsNewestLinesInOrder) {
  // The totals lie around the points where the log's window moves within its
  // store, for stores of up to sixteen logs.
  std::vector<int32_t> totals = {MAXBATLOG + 1, 3 * MAXBATLOG + 7};
  // Each multiple is tried one line short, exactly and one line over, for example with 4999, 5000
  // and 5001 lines, so that a window moved one line too early or too late shows.
  for (int32_t k = 2; k <= 17; k++)
    for (const int32_t d : {-1, 0, 1}) totals.push_back(k * MAXBATLOG + d);
  totals.push_back(33 * MAXBATLOG + 5);
  for (const int32_t total : totals) {
    SCOPED_TRACE(total);
    clearbattlelog();
    // The victim is one more than the actor, so swapped units or units of a neighbouring line are
    // noticed as well as wrong texts.
    for (int32_t i = 0; i < total; i++) battlelogline(i, i + 1, 1, "line %d", i);
    ASSERT_EQ(batloglast, MAXBATLOG - 1);
    const int32_t first = total - MAXBATLOG;
    for (int32_t i = 0; i < MAXBATLOG; i++) {
      char want[32];
      snprintf(want, sizeof want, "line %d", first + i);
      // ASSERT ends the test at the first wrong line. A window out of place would otherwise report
      // thousands of them.
      ASSERT_STREQ(batlog[i].text, want) << "at " << i;
      ASSERT_EQ(batlog[i].actor, first + i);
      ASSERT_EQ(batlog[i].victim, first + i + 1);
    }
  }
  // After a log that has wrapped, clearing must also bring the window back, so that the next line
  // is found at 0 again.
  clearbattlelog();
  battlelogline(1, 2, 1, "after");
  EXPECT_STREQ(batlog[0].text, "after");
}

TEST_F(BatLog, NothingIsRecordedWhileTheLogIsOff) {
  battlelogline(1, 2, 1, "kept");
  // The switch stops the debug log too: debugof raises the level below, and still nothing is
  // printed.
  batlogoff = 1;
  const std::string out = debugof([] {
    battlelogline(3, 4, 1, "dropped");
    battlelogtext(0, "dropped too");
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(batloglast, 0);
  batlogoff = 0;
  // Dropped lines do not count as previous ones. The units taken over are 1 and 2 of the line that
  // was kept, not 3 and 4 of the dropped one.
  battlelogline(BATLOG_PREVIOUS, BATLOG_PREVIOUS, 2, "after");
  EXPECT_EQ(batlog[1].actor, 1);
  EXPECT_EQ(batlog[1].victim, 2);
}

// The relevance is 2 where the selected unit is the victim, 1 where it acts or the line is
// general, and 0 elsewhere. The line that opens an attack or a spell also gets 2 if a line
// belonging to it strikes the unit, so the order of the lines matters as much as their units.
TEST_F(BatLog, RelevanceToTheSelectedUnit) {
  constexpr int32_t ME = 40, FOE = 41, OTHER = 42;
  battlelogline(-1, -1, 0, "Round 1");                      // 0
  battlelogline(ME, BATLOG_ATTACK, 1, "me attacks");        // 1
  battlelogline(ME, FOE, 2, "foe takes damage");            // 2
  battlelogline(FOE, BATLOG_ATTACK, 1, "foe attacks");      // 3
  battlelogline(FOE, ME, 2, "I take damage");               // 4
  battlelogline(OTHER, BATLOG_ATTACK, 1, "other attacks");  // 5
  battlelogline(OTHER, FOE, 2, "foe hit again");            // 6
  battlelogline(OTHER, BATLOG_SPELL, 10, "other casts");    // 7
  battlelogline(OTHER, FOE, 2, "foe burns");                // 8
  battlelogline(OTHER, ME, 3, "I burn too");                // 9
  battlelogline(FOE, BATLOG_SPELL, 10, "foe casts");        // 10
  // The unit is both actor and victim here, and being the victim wins: FOE gets 2, not 1.
  battlelogline(FOE, FOE, 2, "foe heals");                  // 11
  battlelogline(FOE, OTHER, 1, "foe flees");                // 12
  battlelogline(OTHER, ME, 2, "a stray hit");               // 13
  battlelogline(BATLOG_ATTACK, 3, 1, "an attack told later"); // 14
  battlelogline(ME, -1, 1, "me again");                     // 15
  battlelogline(OTHER, BATLOG_ATTACK, 1, "other attacks last"); // 16
  const struct {
    int32_t sel;
    std::vector<int32_t> relevance;  // lines 0..16
  } cases[] = {
      {-1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {ME, {1, 1, 1, 2, 2, 0, 0, 2, 0, 2, 0, 0, 0, 2, 1, 1, 0}},
      {FOE, {1, 2, 2, 1, 1, 2, 2, 2, 2, 0, 1, 2, 1, 0, 0, 0, 0}},
      {OTHER, {1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 2, 1, 0, 0, 1}},
  };
  for (const auto &c : cases) {
    batlogsel = c.sel;
    for (int32_t i = 0; i <= batloglast; i++) EXPECT_EQ(batlogrelevance(i), c.relevance[i]) << c.sel << " line " << i;
    // An index past the last line is allowed. It gives 1 with no unit selected and 0 with one.
    EXPECT_EQ(batlogrelevance(batloglast + 1), c.sel < 0 ? 1 : 0);
  }
}

TEST_F(BatLog, TheStyleOfALine) {
  constexpr int32_t ME = 40;
  battlelogline(-1, -1, 0, "Round 1");            // 0
  battlelogline(ME, 41, 1, "me hits");            // 1
  battlelogline(41, ME, 1, "I am hit");           // 2
  battlelogline(41, ME, 2, "damage to me");       // 3
  battlelogline(41, 43, 2, "damage to another");  // 4
  battlelogline(41, ME, 10, "a spell on me");     // 5
  battlelogline(41, 43, 10, "a spell elsewhere"); // 6
  // Level 9 is styled as level 2 is, grey and indented, while level 11 below looks like level 1.
  battlelogline(41, ME, 9, "a deep detail");      // 7
  battlelogline(41, ME, 11, "an odd level");      // 8
  const struct {
    int32_t sel, order, line;
    // The colour comes from the level. If the selected unit is the victim, green and blue are
    // halved: the spell's 0.6, 1, 0.6 turns into 0.6, 0.5, 0.3. Lines that do not concern the unit
    // are hidden. With order 1 neither happens, whatever unit is selected.
    batlogstyle style;
  } cases[] = {
      {-1, 0, 0, {1, 1, 0.5f, false, false}},     {-1, 0, 1, {1, 1, 1, false, false}},
      {-1, 0, 3, {0.8f, 0.8f, 0.8f, true, false}}, {-1, 0, 5, {0.6f, 1, 0.6f, false, false}},
      {ME, 0, 1, {1, 1, 1, false, false}},        {ME, 0, 2, {1, 0.5f, 0.5f, false, false}},
      {ME, 0, 3, {0.8f, 0.4f, 0.4f, true, false}}, {ME, 0, 4, {0.8f, 0.8f, 0.8f, true, true}},
      {ME, 0, 5, {0.6f, 0.5f, 0.3f, false, false}}, {ME, 0, 6, {0.6f, 1, 0.6f, false, true}},
      {ME, 0, 7, {0.8f, 0.4f, 0.4f, true, false}}, {ME, 0, 8, {1, 0.5f, 0.5f, false, false}},
      {ME, 0, 0, {1, 1, 0.5f, false, false}},     {ME, 1, 2, {1, 1, 1, false, false}},
      {ME, 1, 4, {0.8f, 0.8f, 0.8f, true, false}}, {ME, 1, 5, {0.6f, 1, 0.6f, false, false}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "sel " << c.sel << " order " << c.order << " line " << c.line);
    batlogsel = c.sel;
    batlogorder = c.order;
    const batlogstyle s = batloglinestyle(c.line);
    // The colours are results of float arithmetic, so they are compared to within a few rounding
    // steps and not bit for bit.
    EXPECT_FLOAT_EQ(s.r, c.style.r);
    EXPECT_FLOAT_EQ(s.g, c.style.g);
    EXPECT_FLOAT_EQ(s.b, c.style.b);
    EXPECT_EQ(s.indented, c.style.indented);
    EXPECT_EQ(s.hidden, c.style.hidden);
  }
}

namespace {
// The hooks take no arguments, so the functions set as hooks can report their calls only through
// variables outside the test.
int panels = 0, screens = 0;
void countpanel() { panels++; }
void countscreen() { screens++; }
}  // namespace

TEST_F(BatLog, DrawingGoesThroughTheDisplaysHooks) {
  // With no display both hooks are null, and both calls must simply return.
  drawbattlelog();
  battlelogscreen();
  drawbattleloghook = countpanel;
  battlelogscreenhook = countscreen;
  drawbattlelog();
  // The hook is set by now, but batlogshow is still 0 from SetUp, so the panel must not be drawn.
  EXPECT_EQ(panels, 0);
  batlogshow = 1;
  drawbattlelog();
  battlelogscreen();
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(screens, 1);
}
