/*
 * Tests the reading of the command line: what switches store in the program's global settings,
 * what they warn about, and which of them end the program. Many tests are tables: a loop puts the
 * settings back to their defaults, hands a row's arguments to parsecommandline or a single switch
 * to parseswitch, and compares a global with the value wanted. The reset matters because a global
 * would otherwise keep the value of the row before. Switches that end the program run in a child
 * process, so the parent can check the exit code and the files left behind.
 */
#include "runtime/switches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/translate.h"
#include "support/testdirs.h"

namespace {

// Puts each argument in brackets, so that blanks and tabs inside one can be told from the gaps
// between arguments in a failure message.
std::string joined(const std::vector<std::string> &args) {
  std::string all;
  for (const std::string &a : args) all += "[" + a + "] ";
  return all;
}

// Passes the arguments without a program name in front, so the first one is already read as a
// switch. The strings are copied because parsecommandline takes writable char pointers, and copies
// must not change once argv points into it.
void runargs(const std::vector<std::string> &args) {
  std::vector<std::string> copies = args;
  std::vector<char *> argv;
  for (std::string &a : copies) argv.push_back(a.data());
  parsecommandline(static_cast<int>(argv.size()), argv.data());
}

// Three globals are cleared by hand next to setdefaultsettings. Whatever a newly tested switch
// sets has to be covered by one of the two, or its value leaks into the next row.
void resetswitchstate() {
  setdefaultsettings();
  debuglevel = 0;
  timingon = 0;
  dumpstringspath[0] = 0;
}

// Resets after a test as well as before it, so other suites in the same program do not start with
// the values set here.
class Switches : public testing::Test {
 protected:
  testdirs dirs;
  void SetUp() override { resetswitchstate(); }
  void TearDown() override { resetswitchstate(); }
};

using SwitchesDeathTest = Switches;

// A row checks one global through its address, so a switch that sets two values, such as --winres,
// has a row for each.
struct intcase {
  std::vector<std::string> args;
  const int32_t *setting;
  int32_t want;
};

// Rows with several arguments also check the order: of two switches for one setting the later
// wins, so --fxvol=10 followed by --fxvol=20 gives 20.
TEST_F(Switches, SetNumbersWithTheirClamps) {
  // Text that is no number counts as 0 before the limits apply: --mapw==50 has the value '=50',
  // read as 0 and raised to 20. A number too large sticks at the 32-bit limit and does not wrap:
  // 4294967396 is 2^32 + 100, which would wrap to a delay of 100 but ends at 10000. --maxfps is
  // stored as whole milliseconds per frame, 1000 / 60 = 16, between 1 and 200. A deadzone of 10
  // percent is stored as 6553, a tenth of 65535 with the fraction dropped.
  const std::vector<intcase> cases = {
      {{"--musicvol=50"}, &musicvol, 50},
      {{"--musicvol=150"}, &musicvol, 100},
      {{"--musicvol=-5"}, &musicvol, 0},
      {{"--musicvol=loud"}, &musicvol, 0},
      {{"-m"}, &musicvol, 0},
      {{"--fxvol=10", "--fxvol=20"}, &fxvol, 20},
      {{"--fxvol=101"}, &fxvol, 100},
      {{"--randpitch=50"}, &randpitch, 50},
      {{"--randpitch=-1"}, &randpitch, 0},
      {{"--maxfps=60"}, &frametime, 16},
      {{"--maxfps=1"}, &frametime, 200},
      {{"--maxfps=5000"}, &frametime, 1},
      {{"--maxfps=fast"}, &frametime, 200},
      {{"--maxfps=4294967297"}, &frametime, 1},
      {{"--musicvol=99999999999999999999"}, &musicvol, 100},
      {{"--musicvol=-99999999999999999999"}, &musicvol, 0},
      {{"--movedelay=4294967396"}, &movedelay, 10000},
      {{"--deadzone=10"}, &deadzone, 6553},
      {{"--deadzone=99"}, &deadzone, 32767},
      {{"--deadzone=-3"}, &deadzone, 0},
      {{"--winres=100*5000"}, &windoww, 128},
      {{"--winres=100*5000"}, &windowh, 5000},
      {{"--winres=70000*x"}, &windoww, 65536},
      {{"--winres=70000*x"}, &windowh, 128},
      {{"--res=800*600"}, &fullscreenw, 800},
      {{"--res=800*600"}, &fullscreenh, 600},
      {{"--res=1024"}, &fullscreenh, 0},
      {{"--res=99999999999*99999999999"}, &fullscreenw, INT32_MAX},
      {{"--winres=99999999999999999999"}, &windoww, 65536},
      {{"--winres=99999999999999999999"}, &windowh, 128},
      {{"--mapw=10"}, &randommapw, 20},
      {{"--mapw==50"}, &randommapw, 20},
      {{"--maph=500"}, &randommaph, 100},
      {{"--maph=64"}, &randommaph, 64},
      {{"--northpart=-4"}, &cmdnorthpart, 0},
      {{"--southpart=101"}, &cmdsouthpart, 100},
      {{"--defbatspeed=0"}, &defbatspeed, 1},
      {{"--defbatspeed=12"}, &defbatspeed, 10},
      {{"--filtering=7"}, &texfiltering, 3},
      {{"--multisample=17"}, &multisample, 16},
      {{"--opacity=101"}, &guiopacity, 100},
      {{"--aidelay=20000"}, &aidelay, 10000},
      {{"--movedelay=-1"}, &movedelay, 0},
      // No clamp on these.
      {{"--port=-7"}, &port, -7},
      {{"--port=4294967297"}, &port, INT32_MAX},
      {{"--disp=2"}, &displaynumber, 2},
      {{"--maxtexsize=512"}, &maxtexsize, 512},
      {{"--quality=99"}, &gfxquality, 99},
      {{"--society=99"}, &cmdsociety, 99},
      {{"--tokenstats=-2"}, &tokenstats, -2},
      {{"--benchmarktime=5"}, &benchmarktime, 5},
      // Settings given a fixed value.
      {{"--window"}, &windowmode, 0},
      {{"-w", "-u"}, &windowmode, 1},
      {{"-f"}, &fadeeffects, 0},
      {{"--nographs", "--graphs"}, &scoregraphs, 1},
      {{"--notips"}, &showtips, 0},
      {{"-s"}, &sounddevice, 0},
      {{"--nosound", "--defsound"}, &sounddevice, 1},
      {{"--arts"}, &sounddevice, 2},
      {{"--oss"}, &sounddevice, 3},
      {{"--pulseaudio"}, &sounddevice, 4},
      {{"--jack"}, &sounddevice, 5},
      {{"--alsa"}, &sounddevice, 6},
      {{"--directsound"}, &sounddevice, 4},
      {{"--waveout"}, &sounddevice, 5},
      {{"--portaudio"}, &sounddevice, 8},
      {{"--sdlsound"}, &sounddevice, 9},
      {{"--textonly"}, &sounddevice, 0},
      {{"--asciiclasses"}, &sounddevice, 0},
      {{"--noclusterstart"}, &clusterstart, 0},
      {{"--westeast"}, &clusterstart, 2},
      {{"--westeaststart", "--clusterstart"}, &clusterstart, 1},
      {{"--padmode"}, &padmode, 1},
      {{"--nopadmode"}, &padmode, 0},
      {{"--warning"}, &endturnwarning, 1},
      {{"--autosave"}, &autosave, 1},
      {{"--autosave", "--noautosave"}, &autosave, 0},
      {{"--showindeps"}, &showindeps, 1},
      {{"--noshowspecind"}, &showspecind, 0},
      {{"--showallies"}, &showallies, 1},
      {{"--noshowstupids"}, &showstupids, 0},
      {{"--glfinish"}, &glfinish, 1},
      {{"--glfinish", "--noglfinish"}, &glfinish, 0},
      {{"--wilder"}, &wilder, 2},
      // Accepted without effect.
      {{"-r", "--randommap", "--dumpslow"}, &windowmode, 1},
  };
  for (const intcase &c : cases) {
    SCOPED_TRACE(joined(c.args));
    // Without this a row could pass on a value left by an earlier one, as several rows expect the
    // same number in the same setting.
    resetswitchstate();
    runargs(c.args);
    EXPECT_EQ(*c.setting, c.want);
  }
}

// A value that is no number, or one too large for the setting's 32 bits, is
// reported with its switch; the rest of a value after its number is not.
TEST_F(Switches, NumbersThatCannotBeReadAreReported) {
  // The warning quotes only the part that could not be read: for 800*-99999999999 that is the
  // height alone, read as the smallest 32-bit number. A number followed by other text, as in
  // 60fps, counts as read and gives no warning, but a size without the * loses its height and says
  // so.
  const struct {
    const char *sw, *warning;
  } cases[] = {
      {"--musicvol=loud", "--musicvol=: 'loud' is not a number that fits, read as 0\n"},
      {"--port=4294967297", "--port=: '4294967297' is not a number that fits, read as 2147483647\n"},
      {"--winres=800*-99999999999", "--winres=: '-99999999999' is not a number that fits, read as -2147483648\n"},
      {"--maxfps=60fps", ""},
      {"--res=1024*768", ""},
      {"--res=1024", "--res=: '1024' is not of the form W*H, the height read as 0\n"},
      {"--winres=800x600", "--winres=: '800x600' is not of the form W*H, the height read as 0\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sw);
    // Captured for each row and compared whole, so a row with an empty warning requires that
    // nothing is printed. The settings are not reset here, as only the text is checked.
    testing::internal::CaptureStderr();
    runargs({c.sw});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
  }
}

// Kept apart from intcase because these settings are single bytes: read through an int32_t
// pointer, the bytes next to them would count as well.
struct flagcase {
  std::vector<std::string> args;
  const uint8_t *flag;
  uint8_t want;
};

TEST_F(Switches, SetFlags) {
  // Some switches are followed by their opposite to show that the later one wins. One switch can
  // set more than one flag, as --asciiclasses also sets textonly. Letters after a single dash are
  // taken one by one, so the n and the b of -snb both take effect, while a dash on its own is
  // accepted and leaves newgameflag at 0.
  const std::vector<flagcase> cases = {
      {{"--autorun"}, &autorun, 1},
      {{"--continue"}, &continuegame, 1},
      {{"--2pteams"}, &twopteams, 1},
      {{"--nofastexit"}, &nofastexit, 1},
      {{"--nofastexit", "--fastexit"}, &nofastexit, 0},
      {{"--noedgescroll"}, &noedgescroll, 1},
      {{"--clicksound"}, &clicksound, 1},
      {{"--nocitynames"}, &nocitynames, 1},
      {{"--times"}, &timingon, 1},
      {{"--subsoc"}, &subsoc, 1},
      {{"-b"}, &battlereports, 1},
      {{"--commoncause"}, &commoncause, 1},
      {{"-S"}, &servermode, 1},
      {{"--client"}, &clientmode, 1},
      {{"--nothread"}, &nothread, 1},
      {{"--noturnsound"}, &noturnsound, 1},
      {{"--nonametags"}, &nonametags, 1},
      {{"--nogamepad"}, &nogamepad, 1},
      {{"-t"}, &textonly, 1},
      {{"--asciiclasses"}, &asciiclasses, 1},
      {{"--asciiclasses"}, &textonly, 1},
      {{"--dumpmouse"}, &dumpmouse, 1},
      {{"--dumpfights"}, &dumpfights, 1},
      {{"--batmapeditor"}, &batmapeditormode, 1},
      {{"-n"}, &newgameflag, 1},
      {{"--mapeditor"}, &mapeditormode, 1},
      {{"--rename"}, &renamecoms, 1},
      {{"--noevents"}, &noevents, 1},
      {{"--nosteam"}, &nosteam, 1},
      {{"--nosteam", "--steam"}, &nosteam, 0},
      {{"--nomods"}, &nomods, 1},
      {{"--benchmark"}, &benchmarkmode, 1},
      {{"--benchmarktime=5"}, &benchmarkmode, 0},
      {{"--noturnintoai"}, &noturnintoai, 1},
      {{"--noturnintoai", "--turnintoai"}, &noturnintoai, 0},
      {{"--noglext"}, &noglext, 1},
      {{"--nochecks"}, &nochecks, 1},
      {{"--lobbyserver"}, &lobbyservermode, 1},
      {{"--lobbyclient"}, &lobbyclientmode, 1},
      {{"--seclobby"}, &seclobby, 1},
      {{"--lobbygame"}, &lobbygame, 1},
      {{"--unique"}, &uniqueclasses, 1},
      // Grouped letters.
      {{"-snb"}, &newgameflag, 1},
      {{"-snb"}, &battlereports, 1},
      {{"-"}, &newgameflag, 0},
  };
  for (const flagcase &c : cases) {
    SCOPED_TRACE(joined(c.args));
    resetswitchstate();
    runargs(c.args);
    EXPECT_EQ(*c.flag, c.want);
  }
}

TEST_F(Switches, EveryLetterOfAGroupCounts) {
  // The level counts the letter d over all arguments: -dd gives 2, three separate -d give 3, and
  // -dsd gives 2, the s between them not ending the count.
  const std::vector<std::pair<std::vector<std::string>, int32_t>> cases = {
      {{"-d"}, 1}, {{"-dd"}, 2}, {{"-d", "-d", "-d"}, 3}, {{"-dsd"}, 2}};
  for (const auto &[args, level] : cases) {
    SCOPED_TRACE(joined(args));
    resetswitchstate();
    runargs(args);
    EXPECT_EQ(debuglevel, level);
  }
  // The levels say nothing about the other letters, so this run checks that an s after a d is
  // still acted on and sets the sound device to 0.
  resetswitchstate();
  runargs({"-ds"});
  EXPECT_EQ(sounddevice, 0);
}

TEST_F(Switches, TextSizeBecomesAScale) {
  // The scale is the percentage divided by 100, held between 50 and 200 percent: 10 ends at 0.5,
  // 300 at 2.0, and 120 gives 1.2. Text counts as 0 and so gets the lower limit.
  const std::vector<std::pair<std::string, float>> cases = {
      {"--textsize=10", 0.5f}, {"--textsize=300", 2.0f}, {"--textsize=120", 1.2f}, {"--textsize=big", 0.5f}};
  for (const auto &[sw, scale] : cases) {
    SCOPED_TRACE(sw);
    resetswitchstate();
    parseswitch(sw.c_str());
    // 1.2 has no exact binary form, so the comparison allows a difference in the last bits.
    EXPECT_FLOAT_EQ(textscale, scale);
  }
}

TEST_F(Switches, TextsAreCutToTheirBuffers) {
  parseswitch("--ipadr=10.0.0.7");
  EXPECT_STREQ(serveradr, "10.0.0.7");
  // The blank stays in the message: one element of argv is one switch, and its value runs to the
  // end of that element.
  runargs({"--lgmsg=hello there"});
  EXPECT_STREQ(lgmsg, "hello there");
  // One character less than the buffer size is kept, leaving room for the terminating zero. The
  // same holds for the address below, which also replaces the one set at the start of the test.
  parseswitch(("--lgpwd=" + std::string(40, 'p')).c_str());
  EXPECT_EQ(std::string(lgpwd), std::string(LGPWD_SIZE - 1, 'p'));
  parseswitch(("--ipadr=" + std::string(300, 'a')).c_str());
  EXPECT_EQ(std::string(serveradr), std::string(SERVERADR_SIZE - 1, 'a'));
}

TEST_F(Switches, LoadmodKeepsTheFirst32Names) {
  std::vector<std::string> args;
  // mod0 to mod32 are 33 names for MAXLOADMODS places. Names already stored are kept and the one
  // too many is dropped, so mod31 is the last in the list.
  for (int i = 0; i < 33; i++) args.push_back("--loadmod=mod" + std::to_string(i));
  runargs(args);
  EXPECT_EQ(loadmodcount, MAXLOADMODS);
  EXPECT_STREQ(loadmods[0], "mod0");
  EXPECT_STREQ(loadmods[31], "mod31");

  // Empties the list, so the long name lands in the first place and the count is 1.
  resetswitchstate();
  parseswitch(("--loadmod=" + std::string(300, 'm')).c_str());
  EXPECT_EQ(loadmodcount, 1);
  EXPECT_EQ(std::string(loadmods[0]), std::string(MODNAME_SIZE - 1, 'm'));
}

TEST_F(Switches, GamelogNameLosesBlanksAndStartsEmpty) {
  // This is the name after the blank and the tab have each become an underscore. The file under it
  // begins like a game log, so the switch removes it and the new log does not continue the old
  // one.
  const std::string old = dirs.root + "/my_log_x";
  writetestfile(old, "turn: 12, season 1\n");
  runargs({"--gamelog=" + dirs.root + "/my log\tx"});
  EXPECT_EQ(std::string(gamelogname), old);
  EXPECT_FALSE(std::filesystem::exists(old));
}

// A name that holds anything but a game log is left as it is, and no log is
// written there.
TEST_F(Switches, GamelogReplacesOnlyAGameLog) {
  // An empty file is accepted, and so is one that begins as a game log does; the three letters
  // 'tur' are too few to tell. In the refused rows the file or folder stays and gamelogname ends
  // empty, so there is no name to write a log to.
  const struct {
    const char *what, *content;  // null: a folder
    bool replaced;
  } cases[] = {
      {"a game log", "turn: -1, season 0\nPlayer 0\n", true},
      {"an empty file", "", true},
      {"a saved game", "VRK5SAVE and more bytes", false},
      {"a short file", "tur", false},
      {"a folder", nullptr, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetswitchstate();
    // The row's index, worked out from its address in the array, gives each row a name of its own,
    // log0 to log4, so none meets the file of another. For this c has to be a reference, not a
    // copy.
    const std::string name = dirs.root + "/log" + std::to_string(&c - cases);
    if (c.content) writetestfile(name, c.content);
    else std::filesystem::create_directory(name);
    testing::internal::CaptureStderr();
    runargs({"--gamelog=" + name});
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::filesystem::exists(name), !c.replaced);
    EXPECT_EQ(std::string(gamelogname), c.replaced ? name : "");
    EXPECT_EQ(warned, c.replaced ? "" : "'" + name + "' is not a game log, no game log is written\n");
  }
}

TEST_F(Switches, GamelogRefusesNamesOfTheProgram) {
  // A refused name is not kept: gamelogname is empty afterwards, and the program goes on with a
  // message instead of ending.
  for (const char *name : {"/", "\\", ".", "..", "vrk5", "vrk5.sh", "vrk5.exe", "vrk5_x86", "vrk5_amd64", "data"}) {
    SCOPED_TRACE(name);
    resetswitchstate();
    testing::internal::CaptureStderr();
    parseswitch((std::string("--gamelog=") + name).c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "illegal gamelog filename\n");
    EXPECT_STREQ(gamelogname, "");
  }
  // Only exact names are refused.
  for (const char *name : {"Data", "data ", "./", "vrk", "vrk5.exe.log", ""}) {
    SCOPED_TRACE(name);
    // Fills gamelogname by hand and asks illegalgamelogname alone, without what --gamelog does to
    // a file of that name. A result of 0 means allowed: 'Data' differs from the refused name by
    // its case, 'data ' by a blank.
    snprintf(gamelogname, PATH_SIZE, "%s", name);
    EXPECT_EQ(illegalgamelogname(), 0);
  }
}

TEST_F(Switches, DumpstringsRemovesTheOldDump) {
  const std::string dump = dirs.root + "/save/transtrings.txt";
  // Stands for the dump of an earlier run. It is deleted as soon as the switch is read, so its
  // strings cannot mix with those written later to the same path.
  writetestfile(dump, "Exit\n");
  parseswitch("--dumpstrings");
  EXPECT_EQ(std::string(dumpstringspath), dump);
  EXPECT_FALSE(std::filesystem::exists(dump));
}

// A save folder with room for its own folders may have none for the dump's
// name, which is then not cut to another file's.
TEST_F(SwitchesDeathTest, ADumpPathTooLongStopsTheProgram) {
  // transtrings.txt has 15 characters, so with the slash before it the whole path comes to
  // FILEPATH_SIZE - 1 characters, which the program refuses. The folder name alone still fits into
  // filepath_save.
  const std::string save(FILEPATH_SIZE - 2 - 15, 's');
  snprintf(filepath_save, FILEPATH_SIZE, "%s", save.c_str());
  // The expected text is a regular expression: the brackets of the message are escaped, and s+
  // stands for the long folder name.
  EXPECT_DEATH(parseswitch("--dumpstrings"), "Path too long \\(at most 2498 characters\\): 's+/transtrings.txt'");
}

TEST_F(Switches, LoadmapLooksInTheMapsFolder) {
  const std::string existing = dirs.root + "/mine.txt";
  writetestfile(existing, "map");
  // The name of an existing file is used as it stands. Other names are looked for under save/maps
  // with the extension .vrkm, which is added to europe and takes the place of .map in old.map.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {existing, existing},
      {"europe", dirs.root + "/save/maps/europe.vrkm"},
      {"old.map", dirs.root + "/save/maps/old.vrkm"},
  };
  for (const auto &[name, path] : cases) {
    SCOPED_TRACE(name);
    resetswitchstate();
    parseswitch(("--loadmap=" + name).c_str());
    EXPECT_EQ(std::string(loadmapname), path);
  }
}

TEST_F(Switches, SavedGameNameIsTrimmedAndLookedUp) {
  const std::string existing = dirs.root + "/mygame.sav";
  writetestfile(existing, "game");
  const std::string saves = dirs.root + "/save/saves/";
  // Blanks, tabs and line ends are cut from both ends before the lookup. An existing file keeps
  // its path, other names are put under save/saves, and after --lobbygame the name stays bare. The
  // last name given wins, but an argument of nothing but blanks is skipped, so 'first' survives
  // it.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"  mygame \t"}, saves + "mygame"},
      {{"\r\n" + existing + " "}, existing},
      {{"--lobbygame", " lobby1 "}, "lobby1"},
      {{"first", "second"}, saves + "second"},
      {{"first", " \t"}, saves + "first"},
      {{"   "}, ""},
  };
  for (const auto &[args, name] : cases) {
    SCOPED_TRACE(joined(args));
    resetswitchstate();
    runargs(args);
    EXPECT_EQ(std::string(loadgamename), name);
  }
}

// Builds the whole usage text with the two numbers that follow the settings; the other defaults in
// it are fixed words. The tests compare it exactly, so a change to a line of printusage has to be
// made here too.
std::string expectedusage(int deadzonepercent, int pitch) {
  const std::vector<std::string> lines = {
      "Kelvaran 5",
      "usage: vrk5 [option(s)] [savedgame]",
      "options:",
      "-v  --version        Print version info and exit",
      "-d                   Increase debug level",
      "    --noedgescroll   Don't scroll map when mouse is at the edge of the screen",
      "    --nofastexit     Ask for confirmation on quit.",
      "    --autosave       Save game every turn",
      "    --gamelog=NAME   Create a game log of current standings with this file name",
      "    --movedelay=X    The time in ms to animate each human move (0=instant)",
      "    --aidelay=X      The time in ms to show each AI move. (0=don't show)",
      "    --defbatspeed=X  Default replay speed of battles (1-7, 3=default)",
      "    --showindeps     Show when the independents move",
      "    --noshowindeps   Don't show when the independents move",
      "    --showspecind    Show when special important independents move",
      "    --noshowspecind  Don't show when special important independents move",
      "    --showallies     Show when allied computer players move",
      "    --noshowallies   Don't show when allied computer players move",
      "    --showstupids    Show when friendly stupid commanders move",
      "    --noshowstupids  Don't show when friendly stupid units move",
      "    --rename         Allow renaming of commanders",
      "    --graphs         Allow viewing of score graphs during the game",
      "    --padmode        Run game with a touchscreen friendly interface",
      "    --notips         Don't show any tip of the turn",
      "    --tokenstats=X   How many details to show on tokens in fight 0-3 (def 3)",
      "    --warning        Warn when ending turn with AP left",
      "    --nonametags     Don't draw names on commander token during setup",
      "    --dumpstrings    Write untranslated strings to transtrings.txt",
      "    --nogamepad      Disable gamepad/joystick inputs",
      "    --deadzone=X     Deadzone for gamepad/joystick in percent (def " + std::to_string(deadzonepercent) + ")",
      "******* Graphics Options *******",
      "-u  --fullscreen     Fullscreen mode",
      "    --res=X*Y        Fullscreen resolution",
      "-w  --window         Windowed mode",
      "    --winres=X*Y     Size of window in pixels",
      "-f  --nofade         Don't use fade effects",
      "-t  --textonly       Run in text only mode (only for servers)",
      "    --maxfps=NBR     Maximum frames per second (default 60)",
      "    --opacity=NBR    Alpha in % for GUI windows (default 85)",
      "    --maxtexsize=X   Limit maximum texture size (maximum width, e.g. 512)",
      "    --quality=X      Set graphics quality 9-12 (default 12)",
      "    --textsize=X     Text size in percent of normal (default 100)",
      "    --noglext        Don't use any OpenGL extensions",
      "    --noglfinish     Don't flush the graphics pipeline each frame",
      "    --glfinish       Flush the graphics pipeline each frame",
      "    --disp=NBR       Use this display device (-1=def., 0=first, 1=second...)",
      "    --multisample=X  Use multisample antialiasing 0-16 samples (default 0)",
      "    --filtering=X    Quality of OpenGL filtering 0-3 (default 3)",
      "******* Sound Options *******",
      "-s  --nosound        Disable all sound",
      "    --musicvol=NBR   Volume for music 0-100 (default 100)",
      "-m                   Music volume 0",
      "    --fxvol=NBR      Volume for sound effects 0-100 (default 90)",
      "    --clicksound     Enable click sound",
      "    --randpitch=NBR  Pitch randomness for sound effects (default " + std::to_string(pitch) + ")",
      "    --defsound       Use default sound device",
      "    --portaudio      Use this sound device",
      "    --sdlsound       Use this sound device",
      "******* Network Options *******",
      "-S  --server         Start game server",
      "-c  --client         Connect to game server at startup",
      "    --port=NBR       Use this port number",
      "    --ipadr=ADR      Connect to this ip-adr",
      "    --noturnintoai   Don't allow disconnected players to be turned into AI",
      "    --noturnsound    No sound effect when a new turn is available",
      "    --lobbyclient    Enter game lobby",
      "    --seclobby       Use the secondary lobby server instead",
      "******* New Game Options *******",
      "-n  --newgame        Start new game",
      "    --loadmap=FILE   Load this map for new game",
      "-r  --randommap      Use random map for new game",
      "    --mapw=NBR       Width in squares for random maps (default 50, max 100)",
      "    --maph=NBR       Height in squares for random maps (default 36, max 100)",
      "    --society=NBR    Society for new games (0-6, 0=random, 1=dark ages, ...)",
      "    --northpart=NBR  Percent of map for arctic terrain (default 25)",
      "    --southpart=NBR  Percent of map for southern terrain (default 35)",
      "-b  --battlereports  Don't show battles when they occur, create reports instead",
      "    --clusterstart   Enable clustered start for allied players",
      "    --noclusterstart Random start positions for all",
      "    --westeaststart  Each team in one cardinal direction",
      "    --commoncause    Only lose if no team member has a citadel or commander",
      "    --nocitynames    Do not create names for cities and forests",
      "    --wilder         Increases the strength of independents considerably",
      "    --subsoc         Enable non random choice of sub society",
      "    --mapeditor      Start the map editor",
      "    --nomods         Do not enable any mods",
      "    --loadmod=NAME   Enable this mod, e.g. --loadmod=testmod.v3m",
      "    --unique         Unique classes for all random players",
  };
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

TEST_F(Switches, UsageShowsTheCurrentDeadzoneAndPitch) {
  testing::internal::CaptureStdout();
  printusage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedusage(3, 3));

  // 6,553 is shown as 10 percent, the rounding of the stored value.
  runargs({"--deadzone=10", "--randpitch=50"});
  testing::internal::CaptureStdout();
  printusage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedusage(10, 50));

  // The settings are not reset between the runs, so the pitch is still 50 from the run before and
  // only the deadzone changes.
  runargs({"--deadzone=50"});
  testing::internal::CaptureStdout();
  printusage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedusage(50, 50));
}

// A switch that ends the program, with its exit code and what it prints.
struct exitcase {
  std::string sw;
  int code;
  // The whole of stdout, which is also where the message about an unknown switch goes.
  std::string output;
};

TEST_F(SwitchesDeathTest, EndingSwitchesExitAndRemoveTheTempFolder) {
  const std::string usage = expectedusage(3, 3);
  const std::string version = "Kelvaran 5\nversion 5.35\nMade by the Kelvaran 5 developers.\n";
  // A switch must match exactly, with or without a value: --musicvol lacks its value and
  // --nomods=1 has one too many, so both are unknown and end with code 1. In a group only the
  // letter that failed is named: -dx accepts the d and reports -x.
  const std::vector<exitcase> cases = {
      {"--version", 0, version},
      {"-v", 0, version},
      {"--help", 0, usage},
      {"-h", 0, usage},
      {"-?", 0, usage},
      {"--bogus", 1, "unknown switch: --bogus\n"},
      {"--", 1, "unknown switch: --\n"},
      {"--musicvol", 1, "unknown switch: --musicvol\n"},
      {"--nomods=1", 1, "unknown switch: --nomods=1\n"},
      {"-dx", 1, "unknown switch: -x\n"},
  };
  // EXPECT_EXIT matches only stderr, so the child sends its stdout to this file and the parent
  // reads it afterwards.
  const std::string outfile = dirs.root + "/stdout.txt";
  const std::string temp = filepath_temp;
  for (const exitcase &c : cases) {
    SCOPED_TRACE(c.sw);
    // The child of the pass before removed the folder, so it is made again for each switch. The
    // file put into it shows that a folder with contents is removed as well.
    std::filesystem::create_directories(temp);
    writetestfile(temp + "/tmp_ingt", "inget");
    EXPECT_EXIT(
        {
          if (!freopen(outfile.c_str(), "w", stdout)) abort();
          runargs({c.sw});
        },
        testing::ExitedWithCode(c.code), "");
    EXPECT_EQ(readtestfile(outfile), c.output);
    EXPECT_FALSE(std::filesystem::exists(temp));
  }
}

TEST_F(SwitchesDeathTest, MissingdescrEndsTheProgram) {
  // Only the exit code is checked, so the child's stdout goes to /dev/null. The abort keeps a
  // failed redirection from passing as the expected code 0.
  EXPECT_EXIT(
      {
        if (!freopen("/dev/null", "w", stdout)) abort();
        parseswitch("--missingdescr");
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
