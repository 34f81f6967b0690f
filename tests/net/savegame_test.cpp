// Saving a game: the file begins with its magic, version and description,
// holds the same bytes for the same game, and a save that cannot be written
// completely reports it and leaves the last good save in place.
#include "net/savegame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/fileio.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t LORD = 1900;

class SaveGame : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = LORD;
    plaintemplate(LORD, "Test Lord");
    controller[3] = CTRL_AI;
    putcom(5, 5, 3, LORD);
    putunit(5, 5, 3, LORD);
    gameturn = 7;
    folder = maketempfolder();
  }
  void TearDown() override {
    removefolder(folder);
    gameturn = -1;
    unitworld::TearDown();
  }
  std::string folder;
};

uint32_t word(const std::string &bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; i++) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return v;
}

bool exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

TEST_F(SaveGame, TheFileBeginsWithItsHeader) {
  const std::string path = folder + "/game";
  ASSERT_EQ(savegame(path.c_str(), "ab"), 1);
  const std::string bytes = readtestfile(path);
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(word(bytes, 0), static_cast<uint32_t>(SAVEMAGIC));
  EXPECT_EQ(word(bytes, 4), static_cast<uint32_t>(SAVEVERSION));
  // The description masked, its end the mask itself.
  EXPECT_EQ(static_cast<uint8_t>(bytes[8]), 'a' ^ STRINGMASK);
  EXPECT_EQ(static_cast<uint8_t>(bytes[9]), 'b' ^ STRINGMASK);
  EXPECT_EQ(static_cast<uint8_t>(bytes[10]), STRINGMASK);
  EXPECT_EQ(word(bytes, 11), static_cast<uint32_t>(SAVEMARKER));
}

TEST_F(SaveGame, TheSameGameGivesTheSameBytes) {
  const std::string a = folder + "/a", b = folder + "/b";
  ASSERT_EQ(savegame(a.c_str(), "same"), 1);
  ASSERT_EQ(savegame(b.c_str(), "same"), 1);
  EXPECT_EQ(readtestfile(a), readtestfile(b));
  // A change of the game shows in the file.
  unittab[comtab[0].unr].hp = 3;
  ASSERT_EQ(savegame(b.c_str(), "same"), 1);
  EXPECT_NE(readtestfile(a), readtestfile(b));
}

TEST_F(SaveGame, AFailedWriteIsReported) {
  const struct {
    const char *name;
    std::function<std::string(const std::string &)> place;  // the path to save to
  } cases[] = {
      {"a missing folder", [](const std::string &f) { return f + "/none/game"; }},
      {"a folder in the file's place", [](const std::string &f) {
         mkdir((f + "/game").c_str(), 0700);
         return f + "/game";
       }},
      {"a full disc", [](const std::string &f) {
         EXPECT_EQ(symlink("/dev/full", (f + "/game").c_str()), 0);
         return f + "/game";
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = maketempfolder();
    EXPECT_EQ(savegame(c.place(sub).c_str(), "x"), 0);
    removefolder(sub);
  }
}

TEST_F(SaveGame, ANewSaveReplacesTheOldOnlyWhenComplete) {
  const std::string old = "an older save\n";
  const struct {
    const char *name;
    std::function<void(const std::string &)> block;  // spoils the hidden file beside the save
    bool replaced;
    bool hiddenstays;  // only what the save did not make stays behind
  } cases[] = {
      {"a save written completely", [](const std::string &) {}, true, false},
      {"a leftover hidden file is overwritten", [](const std::string &f) { writetestfile(f + "/.game", "junk"); },
       true, false},
      {"a full disc", [](const std::string &f) { EXPECT_EQ(symlink("/dev/full", (f + "/.game").c_str()), 0); },
       false, false},
      {"the hidden name taken by a folder", [](const std::string &f) {
         mkdir((f + "/.game").c_str(), 0700);
         writetestfile(f + "/.game/keep", "k");
       },
       false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = maketempfolder();
    const std::string path = sub + "/game";
    writetestfile(path, old);
    c.block(sub);
    EXPECT_EQ(replacesave(path.c_str(), "x"), c.replaced ? 1 : 0);
    if (c.replaced) {
      const std::string direct = sub + "/direct";
      ASSERT_EQ(savegame(direct.c_str(), "x"), 1);
      EXPECT_EQ(readtestfile(path), readtestfile(direct));
    } else {
      EXPECT_EQ(readtestfile(path), old);
    }
    EXPECT_EQ(exists(sub + "/.game"), c.hiddenstays);
    removefolder(sub);
  }
}

TEST_F(SaveGame, AHiddenFileLiesBesideASaveInTheWorkingFolder) {
  workingfolder inside(folder);
  EXPECT_EQ(replacesave("plain", "x"), 1);
  EXPECT_EQ(word(readtestfile(folder + "/plain"), 0), static_cast<uint32_t>(SAVEMAGIC));
  EXPECT_FALSE(exists(folder + "/.plain"));
}

}  // namespace
