/*
 * Checks how loadconfig and saveconfig read and write the binary settings file, byte by byte. The
 * tables HEAD, MID and TAIL describe the 32-bit settings in file order; from them the helpers
 * build whole files of a chosen version, which tests write to disc, load and compare with the
 * global settings. In loadconfig, mode 1 applies the settings and mode 2 the list of enabled mods.
 * Settings and mod table are globals shared by all tests, so the fixture resets them before and
 * after each one. The remaining tests cover damaged, cut, missing and unwritable files.
 */
#include "runtime/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/mods.h"
#include "runtime/dirs.h"
#include "runtime/settings.h"
#include "support/testdirs.h"

namespace {

// Low byte first: 717 is 0x2CD and becomes CD 02 00 00. The shifts work on the unsigned value, so
// negative settings give their two's complement bytes.
std::string le32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}

std::string le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// Every byte is XORed with 0x5a, and the closing zero byte therefore appears as 0x5a itself.
// "alpha" takes six bytes, and an empty name is the single byte 0x5a that ends the mod list.
std::string masked(const std::string &text) {
  std::string out;
  for (char c : text) out += static_cast<char>(static_cast<uint8_t>(c) ^ 0x5a);
  return out + '\x5a';
}

// modlast is the index of the last entry, so -1 means an empty table and 0 a table of one.
void clearmods() {
  memset(modtab, 0, sizeof modtab);
  modlast = -1;
}

void setmods(const std::vector<std::string> &names) {
  clearmods();
  // The index is raised before the write, so the first name lands in entry 0. The enabled flags
  // stay 0 from clearmods, and a name too long for its field is cut.
  for (const std::string &name : names) snprintf(modtab[++modlast].name, sizeof modtab[0].name, "%s", name.c_str());
}

std::vector<int> enabledflags() {
  std::vector<int> flags;
  for (int k = 0; k <= modlast; k++) flags.push_back(modtab[k].enabled);
  return flags;
}

// Every 32-bit setting of the file in file order, with the version that
// brought it and a test value that differs from its default.
struct field {
  int32_t *setting;
  int32_t since;
  int32_t value;
};
// The order within each table is the order in the file, so a new setting must go where loadconfig
// and saveconfig have it. These 11 settings follow the version number: 4 + 44 bytes, which puts
// the mod list at byte 48.
const std::vector<field> HEAD = {
    {&fadeeffects, 124, 0}, {&windowmode, 124, 2},    {&fullscreenw, 124, 1920}, {&fullscreenh, 124, 1080},
    {&guiopacity, 124, 70}, {&sounddevice, 124, 6},   {&nextcomselect, 124, 2},  {&musicvol, 124, 40},
    {&fxvol, 124, 55},      {&aidelay, 124, 1234},    {&showindeps, 124, 1},
};
// These two stand between the markers 717 and 718.
const std::vector<field> MID = {{&frametime, 124, 10}, {&gfxquality, 124, 11}};
// Follows the text scale and ends the file. Only this part differs between versions: version 124
// has the first four settings, version 129 all ten.
const std::vector<field> TAIL = {
    {&movesystem, 124, 1},    {&showtips, 124, 0},    {&displaynumber, 124, 3}, {&endturnwarning, 124, 1},
    {&defbatspeed, 125, 7},   {&keymovement, 126, 1}, {&showspecind, 127, 0},   {&showallies, 127, 1},
    {&showstupids, 128, 0},   {&padmode, 129, 1},
};

std::string ints(const std::vector<field> &fields, int32_t version) {
  std::string out;
  // Settings newer than the version are left out altogether, with no gap, so those after them move
  // up.
  for (const field &f : fields)
    if (version >= f.since) out += le32(f.value);
  return out;
}

// A whole file as the given version writes it, holding the test values.
std::string configfile(int32_t version, const std::vector<std::string> &mods, uint16_t fraction, int32_t whole) {
  std::string out = le32(version) + ints(HEAD, version);
  for (const std::string &m : mods) out += masked(m);
  // An empty name closes the mod list, then come a 0 and the marker 717, the MID settings, the
  // marker 718 and the text scale as a 16-bit fraction and a 32-bit whole part.
  out += masked("") + le32(0) + le32(717) + ints(MID, version) + le32(718) + le16(fraction) + le32(whole);
  return out + ints(TAIL, version);
}

// A file of version 129 holding the test values, but `value` for one setting.
std::string configwith(const int32_t *setting, int32_t value) {
  // Takes each table by value, so the shared ones stay as they are. The setting to change is found
  // by its address, and in the other two tables nothing matches.
  auto with = [&](std::vector<field> fields) {
    for (field &f : fields)
      if (f.setting == setting) f.value = value;
    return fields;
  };
  return le32(129) + ints(with(HEAD), 129) + masked("") + le32(0) + le32(717) + ints(with(MID), 129) + le32(718) +
         le16(16384) + le32(1) + ints(with(TAIL), 129);
}

void settestvalues() {
  for (const auto *part : {&HEAD, &MID, &TAIL})
    for (const field &f : *part) *f.setting = f.value;
  // The text scale has no row in the tables because it isn't stored as one 32-bit integer.
  textscale = 1.25f;
}

class Config : public testing::Test {
 protected:
  testdirs dirs;
  std::string path;
  void SetUp() override {
    installmodlist();
    setdefaultsettings();
    // Comes after installmodlist, so each test starts with an empty mod table whatever that call
    // put there.
    clearmods();
    path = dirs.root + "/save/vrk5config";
  }
  void TearDown() override {
    // The settings outlive the fixture, so they are put back for whatever test runs next in this
    // process.
    setdefaultsettings();
    clearmods();
  }
};

using ConfigDeathTest = Config;

TEST_F(Config, SavesTheLayoutByteForByte) {
  settestvalues();
  setmods({"alpha", "beta", "gamma"});
  modtab[0].enabled = 1;
  modtab[2].enabled = 1;
  ASSERT_EQ(saveconfig(), 0);
  const std::string bytes = readtestfile(path);
  // "beta" is not enabled and must be missing from the file. The scale 1.25 is stored as whole
  // part 1 and fraction 16384, a quarter of 65,536.
  EXPECT_EQ(bytes, configfile(129, {"alpha", "gamma"}, 16384, 1));
  // M is 48 + the two names and the empty one; the text scale sits at M + 20.
  const size_t m = 48 + 6 + 6 + 1;
  // After M come 1 * 4 + 4 for the 0 and 717, 8 for MID, 4 for 718, 6 for the scale and 40 for
  // TAIL: 66 bytes.
  ASSERT_EQ(bytes.size(), m + 66);
  // The length 6 is given because the bytes contain zeros, at which a plain C string would end.
  EXPECT_EQ(bytes.substr(m + 20, 6), std::string("\x00\x40\x01\x00\x00\x00", 6));
}

TEST_F(Config, RoundTripRestoresEverySetting) {
  settestvalues();
  ASSERT_EQ(saveconfig(), 0);
  // Without this reset the check would pass even if loadconfig read nothing, as the test values
  // would still be in place.
  setdefaultsettings();
  loadconfig(1);
  for (const auto *part : {&HEAD, &MID, &TAIL})
    for (const field &f : *part) EXPECT_EQ(*f.setting, f.value);
  EXPECT_FLOAT_EQ(textscale, 1.25f);
}

TEST_F(Config, OlderVersionsLeaveLaterSettingsAtDefaults) {
  for (int32_t version = CONFIGMINVERSION; version <= CONFIGVERSION; version++) {
    SCOPED_TRACE(version);
    setdefaultsettings();
    std::vector<int32_t> defaults;
    // Remembered before loading, since these are what settings newer than the file must still
    // hold. For version 127 that means showstupids and padmode, while the first eight come from
    // the file.
    for (const field &f : TAIL) defaults.push_back(*f.setting);
    writetestfile(path, configfile(version, {}, 0, 1));
    loadconfig(1);
    for (const auto *part : {&HEAD, &MID}) {
      for (const field &f : *part) EXPECT_EQ(*f.setting, f.value);
    }
    for (size_t i = 0; i < TAIL.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(*TAIL[i].setting, version >= TAIL[i].since ? TAIL[i].value : defaults[i]);
    }
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}

TEST_F(Config, UnsupportedVersionsChangeNothing) {
  struct versioncase {
    std::string bytes;
    bool kept;
  };
  // A version below the supported range gets the file deleted, a version above it leaves the file
  // in place. Either way the settings keep their defaults, although most of these files hold other
  // values, such as 55 for fxvol.
  const std::vector<versioncase> cases = {
      {configfile(123, {}, 0, 1), false},
      {configfile(-1, {}, 0, 1), false},
      {"", false},          // the version reads as 0
      {"\x81\x00", false},  // likewise
      {configfile(130, {}, 0, 1), true},
      {le32(100000), true},
  };
  for (const versioncase &c : cases) {
    SCOPED_TRACE(c.bytes.size());
    setdefaultsettings();
    writetestfile(path, c.bytes);
    loadconfig(1);
    EXPECT_EQ(fxvol, 60);
    EXPECT_EQ(windowmode, 1);
    EXPECT_EQ(std::filesystem::exists(path), c.kept);
  }
}

TEST_F(Config, NoFileKeepsTheSettings) {
  // 33 is neither the default 60 nor the test value 55, so this also shows that a missing file
  // doesn't reset anything.
  fxvol = 33;
  loadconfig(1);
  EXPECT_EQ(fxvol, 33);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(Config, SettingsAreHeldToTheRangesOfTheirSwitches) {
  struct rangecase {
    int32_t *setting;
    int32_t stored, read;
    const char *name;  // of the warning; none for a value within range
  };
  // Out-of-range values go to the nearest limit rather than to the default: 84000 for the effect
  // volume is read as 100, not 60. Rows without a name must load unchanged and in silence.
  const std::vector<rangecase> cases = {
      {&fxvol, 84000, 100, "effect volume"},
      {&fxvol, -5, 0, "effect volume"},
      {&fxvol, 100, 100, nullptr},
      {&musicvol, INT32_MAX, 100, "music volume"},
      {&guiopacity, 101, 100, "GUI opacity"},
      {&aidelay, -1, 0, "AI move delay"},
      {&aidelay, 10001, 10000, "AI move delay"},
      {&windowmode, 3, 2, "window mode"},
      {&sounddevice, 10, 9, "sound device"},
      {&nextcomselect, -7, 0, "next-commander selection"},
      {&fadeeffects, 2, 1, "fade effects"},
      {&showindeps, -1, 0, "show independents"},
      {&fullscreenw, -70000, -70000, nullptr},  // --res takes any size
      {&frametime, 0, 1, "frame time"},
      {&frametime, 1000, 200, "frame time"},
      {&gfxquality, 5000, 5000, nullptr},
      {&movesystem, 5, 1, "move system"},
      {&showtips, 2, 1, "tips"},
      {&displaynumber, -9, -9, nullptr},
      {&endturnwarning, INT32_MIN, 0, "end-turn warning"},
      {&defbatspeed, 0, 1, "battle replay speed"},
      {&defbatspeed, 11, 10, "battle replay speed"},
      {&keymovement, 2, 1, "key movement"},
      {&showspecind, 9, 1, "show special independents"},
      {&showallies, -1, 0, "show allies"},
      {&showstupids, 3, 1, "show stupid commanders"},
      {&padmode, -1, -1, nullptr},  // left to the start-up
      {&padmode, -2, -1, "pad mode"},
      {&padmode, 2, 1, "pad mode"},
  };
  for (const rangecase &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.name ? c.name : "in range") << " " << c.stored);
    setdefaultsettings();
    writetestfile(path, configwith(c.setting, c.stored));
    testing::internal::CaptureStderr();
    loadconfig(1);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(*c.setting, c.read);
    const std::string expected = c.name ? "Config file '" + path + "': " + c.name + " " + std::to_string(c.stored) +
                                              " is out of range, using " + std::to_string(c.read) + "\n"
                                        : "";
    // The whole output is compared, so one warning for another setting would fail the case. The
    // values in HEAD, MID and TAIL must therefore lie within their ranges.
    EXPECT_EQ(warning, expected);
    // The other settings are read as they stand.
    for (const auto *part : {&HEAD, &MID, &TAIL})
      for (const field &f : *part) {
        if (f.setting != c.setting) {
          EXPECT_EQ(*f.setting, f.value);
        }
      }
  }

  // Mode 2 reads no settings, so it has nothing to hold or report.
  setdefaultsettings();
  writetestfile(path, configwith(&fxvol, 84000));
  testing::internal::CaptureStderr();
  loadconfig(2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fxvol, 60);
}

TEST_F(Config, TextScaleIsReadBackWithinItsLimits) {
  struct scalecase {
    uint16_t fraction;
    int32_t whole;
    float scale;
  };
  // The sum of whole part and fraction is held between 0.8 and 2.0: 0 with 39321 gives 0.6 and is
  // raised to 0.8, 2 with 32768 gives 2.5 and is lowered to 2.0.
  const std::vector<scalecase> cases = {
      {16384, 1, 1.25f},
      {39321, 0, 0.8f},  // 0.6
      {32768, 2, 2.0f},  // 2.5
      {65535, 0, 1.0f},  // 65,535 stands for a whole 1
      {0, 1, 1.0f},
      {0, 0, 0.8f},
  };
  for (const scalecase &c : cases) {
    SCOPED_TRACE(c.fraction);
    SCOPED_TRACE(c.whole);
    setdefaultsettings();
    writetestfile(path, configfile(129, {}, c.fraction, c.whole));
    loadconfig(1);
    EXPECT_FLOAT_EQ(textscale, c.scale);
  }
}

TEST_F(Config, ModeTwoEnablesTheFirstModOfEachName) {
  writetestfile(path, configfile(129, {"gamma", "alpha", "gone"}, 16384, 1));
  setmods({"alph", "alpha", "beta", "gamma", "gamma"});
  loadconfig(2);
  // "alph" must not match on being the start of "alpha", only the first "gamma" is enabled, and
  // "gone", which is not in the table, is passed over without stopping the load.
  EXPECT_EQ(enabledflags(), (std::vector<int>{0, 1, 0, 1, 0}));
  // Mode 2 reads no settings.
  EXPECT_EQ(fxvol, 60);
  // The file holds 10 here, so 16 shows that the default was left alone.
  EXPECT_EQ(frametime, 16);
  EXPECT_FLOAT_EQ(textscale, 0.0f);
  EXPECT_EQ(padmode, -1);

  // Mode 1 reads no mods.
  setmods({"alpha", "gamma"});
  loadconfig(1);
  EXPECT_EQ(enabledflags(), (std::vector<int>{0, 0}));
}

TEST_F(Config, NomodsEnablesNothingAndTheNextSaveDropsThem) {
  writetestfile(path, configfile(129, {"alpha"}, 16384, 1));
  setmods({"alpha"});
  nomods = 1;
  loadconfig(2);
  EXPECT_EQ(enabledflags(), std::vector<int>{0});
  ASSERT_EQ(saveconfig(), 0);
  // Byte 48 is where the mod list starts. These nine bytes are the empty name, the 0 and 717, so
  // no mod was written before them: saving goes by the enabled flags, which nomods kept at 0.
  EXPECT_EQ(readtestfile(path).substr(48, 9), masked("") + le32(0) + le32(717));
}

TEST_F(Config, ACutModListIsDeletedAndChangesNothing) {
  const std::string head = le32(129) + ints(HEAD, 129);
  // The file ends right after the version, before the first name, and inside the second name,
  // where the closing 0x5a is missing.
  const std::vector<std::string> cuts = {
      le32(129),
      head,
      head + masked("alpha") + masked("gamma").substr(0, 3),
  };
  for (int mode : {1, 2}) {
    for (const std::string &bytes : cuts) {
      SCOPED_TRACE(mode);
      SCOPED_TRACE(bytes.size());
      setdefaultsettings();
      setmods({"alpha", "gamma"});
      writetestfile(path, bytes);
      testing::internal::CaptureStderr();
      loadconfig(mode);
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                "Config file '" + path + "' is damaged, using the defaults\n");
      EXPECT_FALSE(std::filesystem::exists(path));
      // Two of the cuts contain a complete HEAD with fxvol 55, and one a complete "alpha". None of
      // it may take effect, so nothing is applied until the end of the mod list has been found.
      EXPECT_EQ(fxvol, 60);
      EXPECT_EQ(windowmode, 1);
      EXPECT_EQ(enabledflags(), (std::vector<int>{0, 0}));
    }
  }
}

TEST_F(Config, IntegersCutShortReadAsZero) {
  const std::string whole = configfile(129, {}, 16384, 1);
  // Cut inside the movement-system field, after the text scale.
  writetestfile(path, whole.substr(0, 49 + 8 + 8 + 4 + 6 + 2));
  loadconfig(1);
  EXPECT_EQ(frametime, 10);
  EXPECT_FLOAT_EQ(textscale, 1.25f);
  // The two bytes left are 01 00, yet the result is 0, so a partial integer isn't used. The
  // settings after it also become 0 instead of keeping their defaults, which for padmode would be
  // -1.
  EXPECT_EQ(movesystem, 0);
  EXPECT_EQ(showtips, 0);
  EXPECT_EQ(defbatspeed, 0);
  EXPECT_EQ(padmode, 0);
  EXPECT_TRUE(std::filesystem::exists(path));
}

// GoogleTest runs suites whose names end in DeathTest before the others. Both modes check both
// markers, so mode 2 also stops at a bad 718 that lies beyond the mods it reads.
TEST_F(ConfigDeathTest, BrokenMarkersDeleteTheFileAndStop) {
  const std::string start = le32(129) + ints(HEAD, 129) + masked("alpha") + masked("");
  struct markercase {
    std::string bytes;
    const char *failure;
  };
  // A marker that is missing or cut short fails like a wrong one, because an incomplete integer
  // reads as 0.
  const std::vector<markercase> cases = {
      {start + le32(0) + le32(716), "bad settings1"},
      {start, "bad settings1"},
      {start + le32(0) + le32(717).substr(0, 3), "bad settings1"},
      {start + le32(0) + le32(717) + ints(MID, 129) + le32(719), "bad settings2"},
      {start + le32(0) + le32(717) + ints(MID, 129), "bad settings2"},
  };
  for (int mode : {1, 2}) {
    for (const markercase &c : cases) {
      SCOPED_TRACE(mode);
      SCOPED_TRACE(c.bytes.size());
      writetestfile(path, c.bytes);
      // The pattern in the middle allows other output between the two messages. The child works on
      // the same file, so the parent can see below that it was deleted.
      EXPECT_DEATH(loadconfig(mode), "Config file '" + path + "' is damaged and has been removed\n(.|\n)*" +
                                         "Något gick fel\n" + c.failure + "\n");
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
}

// A pipe in the file's place has nobody at its other end: neither the load
// nor the save waits for one, and the pipe is left alone.
TEST_F(Config, APipeInTheFilesPlaceIsNeitherReadNorWaitedFor) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  fxvol = 33;
  // Opening a pipe in the ordinary way blocks until the other end is opened, so a mistake here
  // would show as a test that hangs.
  loadconfig(1);
  EXPECT_EQ(fxvol, 33);
  testing::internal::CaptureStderr();
  EXPECT_EQ(saveconfig(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot create config file '" + path + "'\n");
  EXPECT_EQ(std::filesystem::status(path).type(), std::filesystem::file_type::fifo);
}

TEST_F(Config, SaveReportsAFileItCannotCreate) {
  // Points the save directory at one that doesn't exist; the expected message shows that the file
  // name is appended to filepath_save.
  snprintf(filepath_save, FILEPATH_SIZE, "%s/nosuchdir", dirs.root.c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(saveconfig(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot create config file '" + dirs.root + "/nosuchdir/vrk5config'\n");
}

TEST_F(Config, SaveReportsAFullDisc) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // /dev/full can be opened, but every write to it fails for lack of space, so the error comes
  // after the file was opened and has its own message.
  ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  setmods({std::string(255, 'x')});
  modtab[0].enabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(saveconfig(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot write config file '" + path + "'\n");
  // Looks at the link itself, not at its target: the failed save must have removed what stood
  // under the file's name.
  EXPECT_FALSE(std::filesystem::is_symlink(path));
}

}  // namespace
