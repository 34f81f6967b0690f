// The battle files read back from damaged copies: statistics and replay
// files cut short, with bytes flipped, fields overwritten with extreme
// values, pieces repeated or left out, and noise behind a good magic. Each
// copy is refused or read safely; a replay file that passes the check is one
// the record readers read to its end without a failure. The copies are made
// in-process from a fixed seed, so every run tries the same files.
#include "battle/batfiles.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/hit.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "net/records.h"
#include "runtime/dirs.h"
#include "support/testdirs.h"
#include "turn/gameloop.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

constexpr uint32_t DAMAGESEED = 20261214;
constexpr int32_t COPIES = 400;  // damaged copies of each file besides the cuts

class BatFiles : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    // Both sides on the battle square, a commander among each, some kills.
    for (int32_t p = 0; p < 2; p++) {
      putcom(BATX, BATY, p, body(1, 1));
      for (int32_t i = 0; i < 5; i++) {
        const int32_t u = soldier(p, body(1 + i % 2, 1));
        unittab[u].bat[BATKILLS] = static_cast<int16_t>(i);
      }
    }
    batatt = 0;
    batdef = 1;
    batseed = 77;
    season = 2;
  }
};

// One damaged copy of the bytes, of a kind chosen by the generator.
std::string damaged(const std::string &good, std::mt19937 &gen) {
  std::string s = good;
  auto below = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(gen() % n); };
  // Values that sit on the limits of the fields they land in.
  static const int32_t extremes[] = {0,     -1,    -2,         1,          0x7fff,     -0x8000, 0xffff,
                                     4999,  5000,  MAXUNITS,   MAXUNITS - 1, MAXCOMS,  0x7fffffff,
                                     INT32_MIN, 32, 3, 4, REPLAYMAGIC, STATSMAGIC};
  switch (gen() % 6) {
    case 0:  // a few bytes flipped
      for (size_t k = 1 + below(4); k > 0 && !s.empty(); k--) s[below(s.size())] ^= static_cast<char>(1 + below(255));
      break;
    case 1: {  // a field overwritten with an extreme value
      const int32_t v = extremes[below(sizeof extremes / sizeof extremes[0])];
      const size_t width = gen() % 2 ? 4 : 2;
      const size_t at = below(s.size());
      for (size_t i = 0; i < width && at + i < s.size(); i++) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
      break;
    }
    case 2: {  // a piece left out
      const size_t at = below(s.size()), n = 1 + below(64);
      s.erase(at, n);
      break;
    }
    case 3: {  // a piece repeated
      const size_t at = below(s.size()), n = 1 + below(64);
      s.insert(at, s.substr(at, n));
      break;
    }
    case 4:  // cut short and flipped
      s.resize(below(s.size()));
      if (!s.empty()) s[below(s.size())] ^= static_cast<char>(1 + below(255));
      break;
    default: {  // noise behind the good magic
      s = good.substr(0, 4);
      for (size_t n = below(2 * good.size() + 8); n > 0; n--) s.push_back(static_cast<char>(gen() & 0xff));
      break;
    }
  }
  return s;
}

// The file cut at every byte of its head and at steps after it, one byte
// short of whole, then the damaged copies.
std::vector<std::string> copiesof(const std::string &good, uint32_t seed) {
  constexpr size_t HEAD = 64, STEP = 7;
  std::vector<std::string> out;
  for (size_t n = 0; n < good.size(); n += n < HEAD ? 1 : STEP) out.push_back(good.substr(0, n));
  out.push_back(good.substr(0, good.size() - 1));
  std::mt19937 gen(seed);
  for (int32_t i = 0; i < COPIES; i++) out.push_back(damaged(good, gen));
  return out;
}

bool allzero(const int32_t *a) {
  for (int32_t m = 0; m < STATSTEMPLATES; m++)
    if (a[m] != 0) return false;
  return true;
}

}  // namespace

TEST_F(BatFiles, DamagedStatisticsFilesAreRefusedOrReadSafely) {
  testdirs dirs;
  const std::string path = std::string(filepath_temp) + "/stats.vcrs";
  ASSERT_EQ(savepartstats(path.c_str()), 1);
  const std::string good = readtestfile(path);
  ASSERT_GT(good.size(), 10u);
  static int32_t l0[STATSTEMPLATES], k0[STATSTEMPLATES], l1[STATSTEMPLATES], k1[STATSTEMPLATES];
  static int32_t c0[STATSTEMPLATES], c1[STATSTEMPLATES];
  const std::vector<std::string> copies = copiesof(good, DAMAGESEED);
  int32_t read = 0, refused = 0;
  for (size_t i = 0; i < copies.size(); i++) {
    SCOPED_TRACE("copy " + std::to_string(i) + " of " + std::to_string(copies[i].size()) + " bytes");
    writetestfile(path, copies[i]);
    for (int32_t *a : {l0, k0, l1, k1, c0, c1}) a[1] = 99;
    // With and without the commander arrays.
    const bool withcommanders = i % 2 == 0;
    const int32_t result = loadpartstats(path.c_str(), l0, k0, l1, k1, withcommanders ? c0 : nullptr,
                                         withcommanders ? c1 : nullptr);
    ASSERT_TRUE(result == 0 || result == -1) << result;
    if (result == 0) {
      read++;
      continue;
    }
    refused++;
    // A refused file leaves every array cleared.
    for (const int32_t *a : {l0, k0, l1, k1}) EXPECT_TRUE(allzero(a));
    if (withcommanders) {
      EXPECT_TRUE(allzero(c0));
      EXPECT_TRUE(allzero(c1));
    }
  }
  // The table tries both outcomes.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

// Neither writing nor checking a replay waits on a pipe put in the file's
// place, and what is not a plain file is no replay.
TEST_F(BatFiles, APipeIsNeitherWrittenNorReadAsAReplay) {
  testdirs dirs;
  batx = BATX;
  baty = BATY;
  const std::string path = std::string(filepath_temp) + "/fight.vcr";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(savefight(path.c_str()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "***** Warning: savefight: could not write '" + path + "', skipped\n");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  char why[64];
  testing::internal::CaptureStderr();
  EXPECT_LT(checkreplay(path.c_str(), why, sizeof why), 0);
  // A device that never ends would be read for ever.
  if (std::filesystem::exists("/dev/zero")) {
    EXPECT_LT(checkreplay("/dev/zero", why, sizeof why), 0);
  }
  testing::internal::GetCapturedStderr();
  remove(path.c_str());
}

TEST_F(BatFiles, DamagedReplayFilesAreRefusedOrReadToTheirEnd) {
  testdirs dirs;
  batx = BATX;
  baty = BATY;
  const std::string path = std::string(filepath_temp) + "/fight.vcr";
  ASSERT_EQ(savefight(path.c_str()), 1);
  const std::string good = readtestfile(path);
  ASSERT_GT(good.size(), 100u);
  char why[64];
  ASSERT_EQ(checkreplay(path.c_str(), why, sizeof why), 0) << why;

  const std::vector<std::string> copies = copiesof(good, DAMAGESEED + 1);
  int32_t accepted = 0, refused = 0;
  for (size_t i = 0; i < copies.size(); i++) {
    SCOPED_TRACE("copy " + std::to_string(i) + " of " + std::to_string(copies[i].size()) + " bytes");
    writetestfile(path, copies[i]);
    strcpy(why, "unset");
    const int32_t result = checkreplay(path.c_str(), why, sizeof why);
    if (result < 0) {
      refused++;
      // The refusal names the field that failed.
      EXPECT_STRNE(why, "unset");
      EXPECT_GT(strlen(why), 0u);
      continue;
    }
    ASSERT_EQ(result, 0);
    accepted++;
    // What the check let through the record readers take to the file's end,
    // the way a replay reads it.
    const std::vector<uint8_t> bytes(copies[i].begin(), copies[i].end());
    recreader r{bytes.data(), bytes.size()};
    r.pos = 4;
    filever = r.i32();
    if (filever > RECORDVERSION) filever = RECORDVERSION;
    r.i32();
    r.i16();
    r.i16();
    const int32_t x = r.i16(), y = r.i16();
    r.i16();
    for (int32_t u = r.listnumber(); u >= 0; u = r.listnumber()) {
      EXPECT_EQ(getunit(u, r), 0) << "unit " << u;
      EXPECT_TRUE(unittab[u].mnr >= 0 && unittab[u].mnr < MAXMONSTERS) << "unit " << u;
      const int32_t c = r.i32();
      if (c >= 0) {
        EXPECT_EQ(getcom(c, r), 0) << "commander " << c;
      }
    }
    ASSERT_TRUE(x >= 0 && y >= 0 && x < worldw && y < worldh);
    getsq(x, y, r);
    EXPECT_EQ(getactiveench(r), 0);
    EXPECT_FALSE(r.cut);
    filever = RECORDVERSION;
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(BatFiles, AReplayOfAnOlderVersionIsCheckedInItsOwnLayout) {
  // Files before version 200 hold five corpse counts instead of a list, and
  // before 198 no true sight: the check walks the square the way the replay
  // will read it, so an older file passes and a square of the wrong layout
  // is refused.
  testdirs dirs;
  batx = BATX;
  baty = BATY;
  memset(squares[BATX][BATY].corpses, 0, sizeof squares[BATX][BATY].corpses);
  enchlast = -1;
  const std::string path = std::string(filepath_temp) + "/fight.vcr";
  ASSERT_EQ(savefight(path.c_str()), 1);
  const std::string good = readtestfile(path);
  // The file closes with the square, whose corpse list is its end mark
  // alone, the empty list of enchantments, the blessings of the two sides'
  // players, the snow and the cave walls.
  constexpr size_t ENCHANTMENTS = 2, BLESSINGS = 16 + 2 * (4 + 8 * MAXBLESSFX);
  constexpr size_t AFTERCORPSES = 2 + 2 + SQGEMS + 1 + MAXPLAYERS + 4 * MAXPLAYERS + 2 + 2 + MAXPLAYERS;
  ASSERT_GT(good.size(), BLESSINGS + ENCHANTMENTS + AFTERCORPSES + 2);
  const size_t listat = good.size() - BLESSINGS - ENCHANTMENTS - AFTERCORPSES - 2;
  ASSERT_EQ(good.substr(listat, 2), std::string(2, '\xff'));
  const struct {
    const char *what;
    int32_t version;
    bool fivecorpses, trueseen;
    int32_t result;
  } cases[] = {
      {"the current layout", RECORDVERSION, false, true, 0},
      {"five corpse counts", 199, true, true, 0},
      {"no true sight", 197, true, false, 0},
      {"grounds one lower", 196, true, false, 0},
      {"a current square in an older file", 199, false, true, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string s = good;
    for (int k = 0; k < 4; k++) s[4 + static_cast<size_t>(k)] = static_cast<char>((c.version >> (8 * k)) & 0xff);
    if (!c.trueseen) s.erase(s.size() - BLESSINGS - ENCHANTMENTS - MAXPLAYERS, MAXPLAYERS);
    if (c.fivecorpses) s.replace(listat, 2, std::string(10, '\0'));
    writetestfile(path, s);
    char why[64] = "";
    EXPECT_EQ(checkreplay(path.c_str(), why, sizeof why), c.result) << why;
    if (c.result < 0) {
      EXPECT_STREQ(why, "square record");
      continue;
    }
    // The square the check passed is the one the replay reads.
    const std::vector<uint8_t> bytes(s.begin(), s.end());
    filever = c.version;
    recreader whole{bytes.data(), bytes.size()};
    whole.pos = 22;  // past the head
    for (int32_t u = whole.listnumber(); u >= 0; u = whole.listnumber()) {
      unit loose;
      ASSERT_EQ(peekunit(whole, loose), 0);
      if (whole.i32() >= 0) {
        int32_t unr = -1;
        ASSERT_EQ(skipcom(whole, unr), 0);
      }
    }
    getsq(BATX, BATY, whole);
    EXPECT_EQ(getactiveench(whole), 0);
    EXPECT_EQ(whole.i32(), REPLAYBLESSMARK);
    whole.pos += BLESSINGS - 16;
    EXPECT_EQ(whole.i32(), REPLAYBLESSEND);
    EXPECT_EQ(whole.i32(), issnowy(BATX, BATY));
    EXPECT_EQ(whole.i32(), batcavewalls(BATX, BATY));
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(whole.pos, bytes.size());
    filever = RECORDVERSION;
  }
}

TEST_F(BatFiles, AReplayUnitWithoutATemplateIsRefused) {
  testdirs dirs;
  batx = BATX;
  baty = BATY;
  const std::string path = std::string(filepath_temp) + "/fight.vcr";
  ASSERT_EQ(savefight(path.c_str()), 1);
  const std::string good = readtestfile(path);
  constexpr size_t FIRSTMNR = 22 + 4 + 232;  // the head, the unit's number, the record up to its template
  ASSERT_GT(good.size(), FIRSTMNR + 2);
  const struct {
    const char *what;
    int32_t mnr;
    int32_t result;
  } cases[] = {
      {"none", -1, -1},
      {"beyond the table", MAXMONSTERS, -1},
      {"the last of the table", MAXMONSTERS - 1, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    std::string s = good;
    s[FIRSTMNR] = static_cast<char>(k.mnr & 0xff);
    s[FIRSTMNR + 1] = static_cast<char>((k.mnr >> 8) & 0xff);
    writetestfile(path, s);
    char why[64] = "";
    EXPECT_EQ(checkreplay(path.c_str(), why, sizeof why), k.result);
    if (k.result < 0) {
      EXPECT_STREQ(why, "unit template");
    }
  }
}
