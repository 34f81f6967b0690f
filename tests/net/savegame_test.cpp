// Saving a game: the file begins with its magic, version and description,
// holds the same bytes for the same game, and a save that cannot be written
// completely reports it and leaves the last good save in place.
#include "net/savegame.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "content/maploader.h"
#include "magic/enchant.h"
#include "runtime/dirs.h"
#include "runtime/fileio.h"
#include "runtime/uihooks.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/startofturn.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/planes.h"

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

// While it lives, a file may grow to no more than the limit, as on a full
// disc: a write beyond it fails instead of stopping the program.
class fulldisc {
 public:
  explicit fulldisc(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old);
    oldsignal = signal(SIGXFSZ, SIG_IGN);
    rlimit r = old;
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~fulldisc() {
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldsignal);
  }
  fulldisc(const fulldisc &) = delete;
  fulldisc &operator=(const fulldisc &) = delete;

 private:
  rlimit old = {};
  void (*oldsignal)(int) = nullptr;
};
constexpr rlim_t FULLDISC = 4096;  // room for the start of a save only

bool plainfile(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whatever lies at the hidden name, the save goes into a plain file of its
// own there, and the old save stays whole until the new one is complete.
TEST_F(SaveGame, ANewSaveReplacesTheOldOnlyWhenComplete) {
  const std::string old = "an older save\n";
  const struct {
    const char *name;
    std::function<void(const std::string &)> block;  // spoils the hidden file beside the save
    bool full;  // the disc fills before the save is complete
    bool replaced;
    bool hiddenstays;  // only what the save did not make stays behind
  } cases[] = {
      {"a save written completely", [](const std::string &) {}, false, true, false},
      {"a leftover hidden file is overwritten", [](const std::string &f) { writetestfile(f + "/.game", "junk"); },
       false, true, false},
      {"a full disc", [](const std::string &) {}, true, false, false},
      {"the hidden name taken by a folder", [](const std::string &f) {
         mkdir((f + "/.game").c_str(), 0700);
         writetestfile(f + "/.game/keep", "k");
       },
       false, false, true},
      {"a pipe nobody reads at the hidden name", [](const std::string &f) {
         EXPECT_EQ(mkfifo((f + "/.game").c_str(), 0600), 0);
       },
       false, true, false},
      {"a link at the hidden name to a device", [](const std::string &f) {
         EXPECT_EQ(symlink("/dev/full", (f + "/.game").c_str()), 0);
       },
       false, true, false},
      {"a link at the hidden name to the save", [](const std::string &f) {
         EXPECT_EQ(symlink("game", (f + "/.game").c_str()), 0);
       },
       false, true, false},
      {"a link at the hidden name to the save, and a full disc", [](const std::string &f) {
         EXPECT_EQ(symlink("game", (f + "/.game").c_str()), 0);
       },
       true, false, false},
      {"the save's second name at the hidden name, and a full disc", [](const std::string &f) {
         EXPECT_EQ(link((f + "/game").c_str(), (f + "/.game").c_str()), 0);
       },
       true, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = maketempfolder();
    const std::string path = sub + "/game";
    writetestfile(path, old);
    c.block(sub);
    {
      std::optional<fulldisc> disc;
      if (c.full) disc.emplace(FULLDISC);
      EXPECT_EQ(replacesave(path.c_str(), "x"), c.replaced ? 1 : 0);
    }
    EXPECT_TRUE(plainfile(path));
    if (c.replaced) {
      const std::string direct = sub + "/direct";
      ASSERT_EQ(savegame(direct.c_str(), "x"), 1);
      EXPECT_TRUE(readtestfile(path) == readtestfile(direct));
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

// The format written the plain way, field by field and byte by byte through
// the standard streams, to hold the fast writer to the same bytes.
class streamedsave {
 public:
  explicit streamedsave(const std::string &path) : f_(fopen(path.c_str(), "wb")) {}
  ~streamedsave() {
    if (f_) fclose(f_);
  }
  streamedsave(const streamedsave &) = delete;
  streamedsave &operator=(const streamedsave &) = delete;

  void write(const char *description) {
    i32(SAVEMAGIC);
    i32(SAVEVERSION);
    text(description, strlen(description));
    i32(SAVEMARKER);
    text(mapfilepath, sizeof mapfilepath);
    for (int64_t v : {worldw, worldh, scanwidth, unitlast, comlast}) i32(v);
    i16(season);
    i16(seasonleft);
    for (int64_t v : {gameturn, curplayer, static_cast<int32_t>(ubr), gamewinner, SAVEMARKER}) i32(v);
    for (int64_t v : {bumperharvest, fungusyear, droughtleft, eviltimesleft, elementalleft, sealsbroken,
                      apocalypsemonths, eltithe})
      i32(v);
    i32(SAVEMARKER);
    i32(planelast);
    for (const plane &pl : planes) {
      text(pl.name, sizeof pl.name);
      for (int64_t v : {pl.x0, pl.y0, pl.w, pl.h}) i32(v);
      le(pl.tint, 1);
      for (const float c : pl.tintcolour) real(c);
      i32(pl.explored);
    }
    i32(SAVEMARKER);
    for (int32_t y = 0; y < worldh; y++)
      for (int32_t x = 0; x < worldw; x++) {
        const square &sq = squares[x][y];
        text(sq.name, sizeof sq.name);
        for (int64_t v : {sq.terrain, sq.ground, sq.fire, sq.temp, sq.tempmod}) i16(v);
        for (int64_t v : sq.corpses) i16(v);
        for (int64_t v : {sq.defender, sq.attacker, sq.portal, sq.desolation}) i16(v);
        le(static_cast<uint8_t>(sq.owner), 1);
        for (const auto *a : {&sq.known, &sq.ownedago, &sq.trueseen})
          for (int8_t v : *a) le(static_cast<uint8_t>(v), 1);
        for (int8_t v : sq.gems) le(static_cast<uint8_t>(v), 1);
        le(sq.spec, 4);
        for (int64_t v : sq.laststr) i32(v);
        for (int64_t v : sqitems[x][y]) i16(v);
      }
    i32(115);
    for (int32_t u = 0; u <= unitlast; u++) {
      const unit &un = unittab[u];
      if (un.hp <= 0 && un.owner < 0) continue;
      i32(u);
      le(un.flags, 8);
      le(un.flags2, 8);
      for (int64_t v : {un.fol, un.x, un.y}) i32(v);
      i16(un.apused);
      i16(un.poison);
      for (int64_t v : un.spells) le(static_cast<uint64_t>(v), sizeof un.spells[0]);
      for (int64_t v : un.memspells) le(static_cast<uint64_t>(v), sizeof un.memspells[0]);
      for (int64_t v : un.items) le(static_cast<uint64_t>(v), sizeof un.items[0]);
      for (int64_t v : {un.xp, un.hp, un.mnr, un.owner, un.kills}) i16(v);
      for (int64_t v : un.ufx) le(static_cast<uint64_t>(v), sizeof un.ufx[0]);
      for (int64_t v : {un.deathx, un.deathy, un.origx, un.origy}) i16(v);
      for (int64_t v : un.ufxval) le(static_cast<uint64_t>(v), sizeof un.ufxval[0]);
    }
    i32(-1);
    i32(SAVEMARKER);
    for (int32_t c = 0; c <= comlast; c++) {
      const com &cm = comtab[c];
      if (cm.unr < 0 && cm.reservedfor < 0) continue;
      i32(c);
      text(cm.name, sizeof cm.name);
      for (int64_t v : {cm.unr, cm.comid, cm.destx, cm.desty}) i32(v);
      for (int64_t v : {cm.insanity, cm.reservedfor, cm.repeat}) i16(v);
      i32(cm.repeatarg);
      for (int64_t v : cm.rituals) le(static_cast<uint64_t>(v), sizeof cm.rituals[0]);
      i16(cm.plannedrit);
      le(cm.sentry, 1);
    }
    i32(-1);
    i32(SAVEMARKER);
    for (int64_t v : homex) i16(v);
    for (int64_t v : homey) i16(v);
    for (int64_t v : controller) i16(v);
    for (int64_t v : playerclass) le(static_cast<uint64_t>(v), sizeof playerclass[0]);
    i32(SAVEMARKER);
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      if (controller[p] == CTRL_NONE) continue;
      const player &pl = playertab[p];
      i16(p);
      text(pl.name, sizeof pl.name);
      for (int64_t v : {pl.team, pl.ailevel, pl.trademode, pl.tradelevel}) i16(v);
      for (int64_t v : pl.ritcast) le(static_cast<uint64_t>(v), sizeof pl.ritcast[0]);
      for (const auto &sq : pl.autorecsq)
        for (int64_t v : sq) i16(v);
      for (int64_t v : pl.autorecentry) i16(v);
      i16(pl.aisites);
      i32(pl.maincom);
      for (int64_t v : pl.res) i32(v);
      for (const auto &pair : pl.blessfx)
        for (int64_t v : pair) le(static_cast<uint64_t>(v), sizeof pair[0]);
      i32(pl.nshop);
      for (int32_t e = 0; e <= pl.nshop && e < MAXSHOPENTRIES; e++) {
        for (int64_t v : {pl.shopmnr[e], pl.shopnbr[e]}) i32(v);
        for (int64_t v : pl.shopcost[e]) le(static_cast<uint64_t>(v), sizeof pl.shopcost[e][0]);
        for (int64_t v : {pl.shopflags[e], pl.shopterr[e]}) i32(v);
        text(pl.shopname[e], sizeof pl.shopname[e]);
        text(pl.shoptext[e], sizeof pl.shoptext[e]);
      }
      for (int64_t v : {pl.nbless, pl.devotions, pl.pflags}) i32(v);
      for (const float c : pl.color) real(c);
      real(pl.zoom);
    }
    i32(-1);
    i32(SAVEMARKER);
    for (int32_t e = 0; e <= enchlast; e++) {
      const ench &en = enchs[e];
      if (en.type == 0) continue;
      i32(e);
      for (int64_t v : {en.type, en.caster, en.owner, en.ritual, en.x, en.y, en.spare, en.flags, en.level, en.terr})
        i32(v);
    }
    i32(-1);
    i32(SAVEMARKER);
    for (int32_t m = 0; m <= msglast; m++) {
      const message &ms = messages[m];
      if (ms.to < 0) continue;
      i32(m);
      for (int64_t v : {ms.to, ms.from, ms.type}) i16(v);
      text(ms.title, sizeof ms.title);
      text(ms.text, sizeof ms.text);
      for (int64_t v : {ms.x, ms.y, ms.extra}) i32(v);
      for (int32_t a = 0; a < MSGATTACHMENTS; a++) {
        const int32_t len = ms.att[a] && ms.attlen[a] > 0 ? ms.attlen[a] : 0;
        i32(len);
        for (int32_t k = 0; k < len; k++) putc_unlocked(static_cast<const uint8_t *>(ms.att[a])[k], f_);
      }
    }
    i32(-1);
    i32(SAVEMARKER);
  }

 private:
  void le(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; i++) putc_unlocked(static_cast<int>((v >> (8 * i)) & 0xff), f_);
  }
  void i16(int64_t v) { le(static_cast<uint64_t>(v), 2); }
  void i32(int64_t v) { le(static_cast<uint64_t>(v), 4); }
  void real(float v) {
    uint32_t u;
    memcpy(&u, &v, sizeof u);
    le(u, 4);
  }
  void text(const char *s, size_t size) {
    for (size_t i = 0; i < size && s[i]; i++) putc_unlocked(static_cast<uint8_t>(s[i]) ^ STRINGMASK, f_);
    putc_unlocked(STRINGMASK, f_);
  }
  FILE *f_;
};

// The world saved under a name by replacesave and by the field-at-a-time
// reference writer, each into a file of the folder: what replacesave
// answered and the bytes of both files.
struct twosaves {
  int saved;
  std::string fast, plain;
};

twosaves savebothways(const std::string &folder, const char *name) {
  const std::string fast = folder + "/fast", plain = folder + "/plain";
  twosaves s;
  s.saved = replacesave(fast.c_str(), name);
  {
    streamedsave reference(plain);
    reference.write(name);
  }
  s.fast = readtestfile(fast);
  s.plain = readtestfile(plain);
  return s;
}

TEST_F(SaveGame, TheSaveHoldsTheFieldsWrittenOneByOne) {
  // A world drawn from a seed: every square, unit, commander, player,
  // enchantment and message field holds a value of its own.
  std::mt19937 draw(64);
  auto any = [&draw](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(draw); };
  makeworld({{40, 30, 1}, {25, 20, 2}});
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      if (any(0, 9) == 0) snprintf(sq.name, sizeof sq.name, "Place %d", any(0, 99999));
      sq.fire = static_cast<int16_t>(any(-5, 120));
      sq.corpses[any(0, CORPSEKINDS - 1)] = static_cast<int16_t>(any(0, 500));
      sq.owner = static_cast<int8_t>(any(-1, 31));
      sq.known[any(0, MAXPLAYERS - 1)] = static_cast<int8_t>(any(0, 3));
      sq.ownedago[any(0, MAXPLAYERS - 1)] = static_cast<int8_t>(any(-1, 99));
      sq.spec = static_cast<uint32_t>(any(0, 1 << 30));
      sq.laststr[any(0, MAXPLAYERS - 1)] = any(-1, 1 << 20);
      sqitems[x][y][0] = static_cast<int16_t>(any(-1, 300));
    }
  for (int32_t i = 0; i < 400; i++) {
    const int32_t p = any(0, 31);
    controller[p] = static_cast<int16_t>(any(0, 2));
    const int32_t u = any(0, 4) == 0 ? comtab[putcom(any(0, worldw - 1), any(0, worldh - 1), p, LORD)].unr
                                     : putunit(any(0, worldw - 1), any(0, worldh - 1), p, LORD);
    unit &un = unittab[u];
    un.flags = (static_cast<uint64_t>(draw()) << 32) | draw();
    un.xp = static_cast<int16_t>(any(0, 9999));
    un.items[any(0, 7)] = static_cast<int16_t>(any(0, 300));
    un.ufxval[0] = any(-100, 100);
    if (any(0, 9) == 0) un.hp = 0;  // the dead that keep their record
  }
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    snprintf(playertab[p].name, sizeof playertab[p].name, "Player %d", any(0, 999));
    playertab[p].res[0] = any(0, 100000);
    playertab[p].nshop = any(-1, 3);
    playertab[p].color[1] = static_cast<float>(any(0, 255)) / 255.0f;
  }
  for (int32_t i = 0; i < 20; i++) putench(any(1, 50), any(0, 31), any(0, worldw - 1), any(0, worldh - 1));
  for (int32_t i = 0; i < 10; i++) {
    const int32_t to = any(0, 23);
    controller[to] = CTRL_HUMAN;
    const int32_t n = msg(-1, to, any(0, 10), any(0, 10), MSG_BATTLE, any(1, 1000), "Battle Report", "Fought %d", i);
    if (n >= 0 && i % 3 == 0) {
      const std::string att = folder + "/att";
      std::string bytes(static_cast<size_t>(any(1, 200000)), '\0');
      for (char &c : bytes) c = static_cast<char>(draw());
      writetestfile(att, bytes);
      file2attachment(n, i % MSGATTACHMENTS, att.c_str());
    }
  }
  gameturn = any(0, 250);
  curplayer = any(0, 31);

  const twosaves saves = savebothways(folder, "seeded world");
  ASSERT_EQ(saves.saved, 1);
  const std::string &a = saves.fast, &b = saves.plain;
  EXPECT_GT(a.size(), 100000u);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b);
  deletemsgs(-1);
}

// Empty unit and commander tables, their indexes built anew.
void emptytables() {
  memset(unittab, 0, sizeof unittab);
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  rebuildfolindex();
  rebuildcomindex();
  rebuildmonindex();
}

TEST_F(SaveGame, OnlyTheRecordsInUseAreSaved) {
  // Crowded tables with free records among those in use: a unit record is
  // saved while it lives or has an owner, a commander's while it has a unit
  // or is held for a player. Free records lie first, scattered, in runs and
  // above the last record in use, below each table's end.
  const struct {
    const char *name;
    std::function<bool(int32_t)> freeunit;  // by unit number
    std::function<bool(int32_t)> freecom;   // by commander number
    bool held;  // the picked records still name a player: dead units' owners, commanders held for one
  } cases[] = {
      {"every record in use", [](int32_t) { return false; }, [](int32_t) { return false; }, false},
      {"every third free", [](int32_t u) { return u % 3 == 2; }, [](int32_t c) { return c % 3 == 1; }, false},
      {"the first hundred free", [](int32_t u) { return u < 100; }, [](int32_t c) { return c < 10; }, false},
      {"runs of free records", [](int32_t u) { return u / 37 % 2 == 1; }, [](int32_t c) { return c / 5 % 2 == 0; },
       false},
      {"the upper half free", [](int32_t u) { return u >= 600; }, [](int32_t c) { return c >= 60; }, false},
      {"the dead and the held keep their records", [](int32_t u) { return u % 4 == 0; },
       [](int32_t c) { return c % 4 == 0; }, true},
  };
  makeworld({{60, 40, 1}, {50, 40, 2}});
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 draw(4640);
    auto any = [&draw](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(draw); };
    emptytables();
    for (int32_t i = 0; i < 1200; i++) {
      const int32_t p = any(0, 31), x = any(0, worldw - 1), y = any(0, worldh - 1);
      ASSERT_GE(i % 10 == 0 ? putcom(x, y, p, LORD) : putunit(x, y, p, LORD), 0);
    }
    // Every byte of every unit record drawn, the padding and the scratch
    // words too, so that a record copied from the wrong place shows; the
    // tables are only saved from here on.
    for (int32_t u = 0; u <= unitlast; u++) {
      const int16_t owner = unittab[u].owner;
      uint8_t *bytes = reinterpret_cast<uint8_t *>(&unittab[u]);
      for (size_t b = 0; b < sizeof(unit); b++) bytes[b] = static_cast<uint8_t>(draw());
      unittab[u].hp = static_cast<int16_t>(any(1, 500));
      unittab[u].owner = owner;
    }
    for (int32_t m = 0; m <= comlast; m++) {
      com &cm = comtab[m];
      if (any(0, 2) == 0) snprintf(cm.name, sizeof cm.name, "Lord %d", any(0, 99999));
      cm.destx = any(-1, worldw - 1);
      cm.insanity = static_cast<int16_t>(any(0, 100));
      cm.repeatarg = any(-5, 5000);
      cm.rituals[any(0, MAXCOMRITUALS - 1)] = static_cast<int16_t>(any(1, 300));
      cm.sentry = static_cast<uint8_t>(any(0, 1));
      cm.reservedfor = -1;
    }
    // The picked records freed; the rest stay as they are, in use.
    int32_t freeunits = 0, freecoms = 0;
    for (int32_t u = 0; u <= unitlast; u++) {
      if (!c.freeunit(u)) continue;
      unit &un = unittab[u];
      un.hp = static_cast<int16_t>(any(-20, 0));
      un.xp = -1;
      un.owner = static_cast<int16_t>(c.held ? any(0, 31) : any(-3, -1));
      freeunits++;
    }
    for (int32_t m = 0; m <= comlast; m++) {
      if (!c.freecom(m)) continue;
      com &cm = comtab[m];
      cm.unr = any(-3, -1);
      cm.reservedfor = static_cast<int16_t>(c.held ? any(0, 31) : -1);
      freecoms++;
    }
    EXPECT_LT(freeunits, unitlast + 1);
    EXPECT_LT(freecoms, comlast + 1);

    const twosaves saves = savebothways(folder, c.name);
    ASSERT_EQ(saves.saved, 1);
    const std::string &a = saves.fast, &b = saves.plain;
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
  }
  emptytables();
}

// Every saved byte of every square drawn, so that a square written in
// another's place shows; names empty, of a drawn length or, with fullnames,
// filling their field.
void drawsquares(std::mt19937 &draw, bool fullnames) {
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      uint8_t *from = reinterpret_cast<uint8_t *>(&sq.terrain);
      const uint8_t *to = reinterpret_cast<const uint8_t *>(&sq.laststr[MAXPLAYERS - 1] + 1);
      for (uint8_t *b = from; b < to; b += 4) {
        const uint32_t bits = draw();
        memcpy(b, &bits, std::min<size_t>(4, static_cast<size_t>(to - b)));
      }
      const size_t len = fullnames ? sizeof sq.name : draw() % 4 == 0 ? draw() % sizeof sq.name : 0;
      for (size_t k = 0; k < sizeof sq.name; k++) sq.name[k] = k < len ? static_cast<char>('A' + draw() % 26) : '\0';
      for (int16_t &item : sqitems[x][y]) item = static_cast<int16_t>(draw());
    }
}

TEST_F(SaveGame, EveryWorldShapeSavesItsSquaresInRows) {
  // The squares are gathered in bands of rows: worlds of one square, of a
  // row or a column, of heights just under, at and over a band, and the
  // whole grid with every name at its full length.
  const struct {
    const char *name;
    int32_t w, h;
    bool fullnames;
  } cases[] = {
      {"one square", 1, 1, false},
      {"one row", 37, 1, false},
      {"one column", 1, MAPH, false},
      {"seven rows", 11, 7, false},
      {"eight rows", 11, 8, true},
      {"nine rows", 11, 9, false},
      {"seventeen rows", 23, 17, false},
      {"the whole grid", MAPW, MAPH, true},
  };
  std::mt19937 draw(640);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.w > MAPW / 2)
      makeworld({{c.w / 2, c.h, 1}, {c.w - c.w / 2, c.h, 2}});
    else
      makeworld({{c.w, c.h, 1}});
    ASSERT_EQ(worldw, c.w);
    ASSERT_EQ(worldh, c.h);
    drawsquares(draw, c.fullnames);
    const twosaves saves = savebothways(folder, c.name);
    ASSERT_EQ(saves.saved, 1);
    const std::string &a = saves.fast, &b = saves.plain;
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
  }
}

TEST_F(SaveGame, EveryByteOfASquareMayEndAPieceOfTheFile) {
  // The file is written in pieces that each begin at a multiple of their
  // length, a power of two, and a square's room is taken whole: longer
  // descriptions move every later byte one further, until each byte of a
  // square, its name's end among them, has ended a piece. The world's squares
  // fill the file past two megabytes, past the first multiple of every such
  // length up to there.
  std::mt19937 draw(6400);
  makeworld({{50, 90, 1}, {50, 90, 2}});
  drawsquares(draw, false);
  const std::string path = folder + "/game", plain = folder + "/plain";
  {
    streamedsave reference(plain);
    reference.write("");
  }
  const std::string bare = readtestfile(plain);
  ASSERT_GT(bare.size(), size_t{2} << 20);
  constexpr size_t DESCRIPTION = 8;  // where the description begins
  for (size_t len = 0; len <= sizeof(square); len++) {
    const std::string description(len, 'd');
    ASSERT_EQ(savegame(path.c_str(), description.c_str()), 1);
    std::string expected = bare;
    expected.insert(DESCRIPTION, std::string(len, static_cast<char>('d' ^ STRINGMASK)));
    const std::string got = readtestfile(path);
    if (got != expected) {
      const size_t at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
      FAIL() << "description of " << len << " bytes: the files differ from byte " << at;
    }
  }
}

TEST_F(SaveGame, TheSaveKeepsNoDiscBeyondItsEnd) {
  // The blocks taken ahead of the writes and not filled are given back:
  // a save of a little over a megabyte holds no more than its length.
  makeworld({{60, 40, 1}, {60, 40, 2}});
  for (int32_t i = 0; i < 3000; i++) putunit(i % worldw, i % worldh, 3, LORD);
  const std::string path = folder + "/game";
  ASSERT_EQ(replacesave(path.c_str(), "x"), 1);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_GT(st.st_size, 1 << 20);
  const int64_t disc = static_cast<int64_t>(st.st_blocks) * 512;
  EXPECT_LE(disc, st.st_size + (64 << 10));
}

// The bytes the field-at-a-time writer gives for the game as it stands.
std::string plainsave(const std::string &folder, const char *description) {
  const std::string path = folder + "/plain";
  {
    streamedsave reference(path);
    reference.write(description);
  }
  std::string bytes = readtestfile(path);
  remove(path.c_str());
  return bytes;
}

// The file's identity on its disc; 0 when it is missing.
ino_t inode(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(SaveGame, ASaveDifferingOnlyInTheSlotIsRewrittenInPlace) {
  // Slot numbers whose bytes change one, two or all four at a time.
  const std::string path = folder + "/autorunsave";
  curplayer = 0;
  ASSERT_EQ(replacesave(path.c_str(), "autorunsave"), 1);
  const ino_t file = inode(path);
  for (const int32_t slot : {1, 2, 31, MAXPLAYERS, 0, 255, 256, 65536, BETWEENMONTHS, -1, 5}) {
    SCOPED_TRACE(slot);
    curplayer = slot;
    ASSERT_EQ(patchsaveslot(path.c_str(), "autorunsave"), 1);
    EXPECT_TRUE(readtestfile(path) == plainsave(folder, "autorunsave"));
    EXPECT_EQ(inode(path), file);
  }
  EXPECT_FALSE(exists(folder + "/.autorunsave"));
}

TEST_F(SaveGame, AKeptHiddenFileIsWrittenOverAndTakesTheSavesPlace) {
  // After each save the file holds the game and the hidden file beside it
  // what the file held before; nothing of what the hidden file held, longer
  // or shorter, stays in the new save. A hidden file that cannot be written
  // leaves the old save in place.
  const size_t longer = plainsave(folder, "autorunsave").size() + 4096;
  const struct {
    const char *name;
    std::function<void(const std::string &path, const std::string &hidden)> before;
    bool saved;
    bool full = false;  // the disc fills before the save is complete
  } cases[] = {
      {"no save yet", [](const std::string &, const std::string &) {}, true},
      {"an older save", [](const std::string &p, const std::string &) { writetestfile(p, "an older save"); }, true},
      {"a longer hidden file", [longer](const std::string &p, const std::string &h) {
         writetestfile(p, "an older save");
         writetestfile(h, std::string(longer, 'j'));
       },
       true},
      {"a shorter hidden file", [](const std::string &p, const std::string &h) {
         writetestfile(p, "an older save");
         writetestfile(h, "junk");
       },
       true},
      {"the hidden name taken by a folder", [](const std::string &p, const std::string &h) {
         writetestfile(p, "an older save");
         mkdir(h.c_str(), 0700);
         writetestfile(h + "/keep", "k");
       },
       false},
      {"a full disc", [](const std::string &p, const std::string &h) {
         writetestfile(p, "an older save");
         writetestfile(h, "junk");
       },
       false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = maketempfolder();
    const std::string path = sub + "/autorunsave", hidden = sub + "/.autorunsave";
    c.before(path, hidden);
    const bool hadsave = exists(path);
    const std::string old = readtestfile(path);
    curplayer = 8;
    {
      std::optional<fulldisc> disc;
      if (c.full) disc.emplace(FULLDISC);
      EXPECT_EQ(exchangesave(path.c_str(), "autorunsave"), c.saved ? 1 : 0);
    }
    if (!c.saved) {
      EXPECT_EQ(readtestfile(path), old);
      removefolder(sub);
      continue;
    }
    const std::string first = readtestfile(path);
    EXPECT_TRUE(first == plainsave(sub, "autorunsave"));
    EXPECT_EQ(exists(hidden), hadsave);
    EXPECT_EQ(readtestfile(hidden), old);
    // The next save goes into the file that held the old one.
    const ino_t spare = inode(hidden);
    curplayer = 9;
    EXPECT_EQ(exchangesave(path.c_str(), "autorunsave"), 1);
    EXPECT_TRUE(readtestfile(path) == plainsave(sub, "autorunsave"));
    EXPECT_TRUE(readtestfile(hidden) == first);
    if (hadsave) {
      EXPECT_EQ(inode(path), spare);
    }
    // The slot alone may be rewritten in a save put in place so.
    curplayer = 10;
    EXPECT_EQ(patchsaveslot(path.c_str(), "autorunsave"), 1);
    EXPECT_TRUE(readtestfile(path) == plainsave(sub, "autorunsave"));
    removefolder(sub);
  }
  curplayer = BETWEENMONTHS;
}

// A hidden file that is no plain file of its own is never written into:
// the save is made afresh beside the old one, which stays whole.
TEST_F(SaveGame, AnExchangeWritesIntoNothingButAPlainHiddenFile) {
  const struct {
    const char *name;
    std::function<void(const std::string &path, const std::string &hidden)> spoil;
  } cases[] = {
      {"a pipe nobody reads", [](const std::string &, const std::string &h) { EXPECT_EQ(mkfifo(h.c_str(), 0600), 0); }},
      {"a link to the save", [](const std::string &, const std::string &h) {
         EXPECT_EQ(symlink("autorunsave", h.c_str()), 0);
       }},
      {"the save's second name", [](const std::string &p, const std::string &h) {
         EXPECT_EQ(link(p.c_str(), h.c_str()), 0);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = maketempfolder();
    const std::string path = sub + "/autorunsave", hidden = sub + "/.autorunsave";
    writetestfile(path, "an older save");
    c.spoil(path, hidden);
    {
      // A failed save leaves the old one whole.
      fulldisc disc(FULLDISC);
      EXPECT_EQ(exchangesave(path.c_str(), "autorunsave"), 0);
    }
    EXPECT_TRUE(plainfile(path));
    EXPECT_EQ(readtestfile(path), "an older save");
    c.spoil(path, hidden);
    EXPECT_EQ(exchangesave(path.c_str(), "autorunsave"), 1);
    EXPECT_TRUE(plainfile(path));
    EXPECT_TRUE(readtestfile(path) == plainsave(sub, "autorunsave"));
    removefolder(sub);
  }
}

// Sets a file's modification time a second after what it is: what a change
// a moment later leaves, however finely the filesystem keeps its times.
void touchlater(const std::string &path) {
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_sec += 1;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Changes one byte of a file in place, keeping its length.
void changebyte(const std::string &path, long at) {
  FILE *f = fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseek(f, at, at < 0 ? SEEK_END : SEEK_SET), 0);
  const int old = fgetc(f);
  ASSERT_EQ(fseek(f, -1, SEEK_CUR), 0);
  fputc(old ^ 0x5a, f);
  ASSERT_EQ(fclose(f), 0);
}

TEST_F(SaveGame, ASaveChangedOrGoneSinceNeedsAFullSave) {
  // The save of slot 3 is put in place, then something happens before the
  // save of slot 4: the slot alone is never rewritten then, the file stays
  // as it was found, and the full save that follows puts the right game in
  // place, after which the slot alone may be rewritten again.
  const struct {
    const char *name;
    std::function<void(const std::string &sub, const std::string &path)> meanwhile;
    const char *saveto;       // the save the slot is rewritten in, beside the file
    const char *description;  // the slot's save
    bool rewritten = false;   // the slot alone is rewritten
  } cases[] = {
      {"nothing", [](const std::string &, const std::string &) {}, nullptr, nullptr, true},
      {"the file removed", [](const std::string &, const std::string &p) { remove(p.c_str()); }, nullptr, nullptr},
      {"the temporary folder made anew", [](const std::string &sub, const std::string &) {
         removefolder(sub);
         mkdir(sub.c_str(), 0700);
       },
       nullptr, nullptr},
      {"the file replaced by a copy of it", [](const std::string &, const std::string &p) {
         const std::string bytes = readtestfile(p);
         remove(p.c_str());
         writetestfile(p, bytes);
       },
       nullptr, nullptr},
      {"a byte near its end changed later", [](const std::string &, const std::string &p) {
         changebyte(p, -5);
         touchlater(p);
       },
       nullptr, nullptr},
      {"a byte of its header changed, its time put back", [](const std::string &, const std::string &p) {
         struct stat st;
         ASSERT_EQ(stat(p.c_str(), &st), 0);
         changebyte(p, 9);
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
       },
       nullptr, nullptr},
      {"a byte added", [](const std::string &, const std::string &p) {
         FILE *f = fopen(p.c_str(), "ab");
         ASSERT_NE(f, nullptr);
         fputc(0, f);
         fclose(f);
       },
       nullptr, nullptr},
      {"the file cut short", [](const std::string &, const std::string &p) {
         struct stat st;
         ASSERT_EQ(stat(p.c_str(), &st), 0);
         ASSERT_EQ(truncate(p.c_str(), st.st_size - 1), 0);
       },
       nullptr, nullptr},
      {"another game saved", [](const std::string &sub, const std::string &) {
         ASSERT_EQ(savegame((sub + "/other").c_str(), "x"), 1);
       },
       nullptr, nullptr},
      {"a full save that failed", [](const std::string &sub, const std::string &p) {
         mkdir((sub + "/.autorunsave").c_str(), 0700);
         writetestfile(sub + "/.autorunsave/keep", "k");
         EXPECT_EQ(replacesave(p.c_str(), "autorunsave"), 0);
         removefolder(sub + "/.autorunsave");
       },
       nullptr, nullptr},
      {"the month gone on", [](const std::string &, const std::string &) { gameturn++; }, nullptr, nullptr},
      {"a save of another name", [](const std::string &, const std::string &) {}, "other", nullptr},
      {"another description", [](const std::string &, const std::string &) {}, nullptr, "autosave"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = maketempfolder();
    const std::string path = sub + "/autorunsave";
    curplayer = 3;
    ASSERT_EQ(replacesave(path.c_str(), "autorunsave"), 1);
    c.meanwhile(sub, path);
    const std::string found = readtestfile(path);
    curplayer = 4;
    const std::string other = c.saveto ? sub + "/" + c.saveto : path;
    EXPECT_EQ(patchsaveslot(other.c_str(), c.description ? c.description : "autorunsave"), c.rewritten ? 1 : 0);
    if (!c.rewritten) {
      EXPECT_TRUE(readtestfile(path) == found);
      EXPECT_FALSE(exists(other) && other != path);
      ASSERT_EQ(replacesave(path.c_str(), "autorunsave"), 1);
    }
    EXPECT_TRUE(readtestfile(path) == plainsave(sub, "autorunsave"));
    curplayer = 5;
    EXPECT_EQ(patchsaveslot(path.c_str(), "autorunsave"), 1);
    EXPECT_TRUE(readtestfile(path) == plainsave(sub, "autorunsave"));
    EXPECT_FALSE(exists(sub + "/.autorunsave"));
    removefolder(sub);
  }
  curplayer = BETWEENMONTHS;
}

// A seeded automatic game whose save is compared with the game wherever a
// pass of the game loop opens with a status line: at a month's change and
// as a computer or special slot begins, right after the pass's save.
struct autosaves {
  std::string reference;  // where the field-at-a-time save goes
  int32_t checked = 0, differing = 0;
  int32_t afterskipped = 0;  // checks of a save that followed a slot without a turn
};
autosaves autochecks;

// Whether two files hold the same bytes; the saves of a whole game are
// large, so they are compared a piece at a time.
bool samefiles(const std::string &a, const std::string &b) {
  FILE *fa = fopen(a.c_str(), "rb"), *fb = fopen(b.c_str(), "rb");
  bool same = fa && fb;
  static char pa[1 << 16], pb[1 << 16];
  while (same) {
    const size_t na = fread(pa, 1, sizeof pa, fa), nb = fread(pb, 1, sizeof pb, fb);
    same = na == nb && memcmp(pa, pb, na) == 0;
    if (na < sizeof pa) break;
  }
  if (fa) fclose(fa);
  if (fb) fclose(fb);
  return same;
}

void checkautosave(int, const char *text) {
  // Slot 0 is served in the pass that changes the month.
  const bool opens = strcmp(text, "Prepare New Month") == 0 || (strstr(text, " Moving") != nullptr && curplayer > 0);
  if (!opens) return;
  {
    streamedsave reference(autochecks.reference);
    reference.write("autorunsave");
  }
  autochecks.checked++;
  autochecks.differing += !samefiles(std::string(filepath_temp) + "/autorunsave", autochecks.reference);
  if (curplayer >= 1 && curplayer <= MAXPLAYERS) {
    const int16_t c = controller[curplayer - 1];
    autochecks.afterskipped += c < 0 && c != CTRL_LASTTURN;
  }
}

TEST(SaveGameWhole, TheAutomaticSaveHoldsTheGameAtEveryPass) {
  testdirs dirs;
  workingfolder inside(dirs.root);
  usegamedata();
  autochecks = {};
  autochecks.reference = maketempfolder() + "/plain";
  showmsghook = checkautosave;
  const auditedgame game = playauditedgame(11, 2, [] { return true; });
  showmsghook = nullptr;
  EXPECT_GE(game.months, 2);
  // Every computer turn and month was checked as it began.
  EXPECT_GE(autochecks.checked, game.turns + game.months);
  EXPECT_GT(autochecks.afterskipped, 0);
  EXPECT_EQ(autochecks.differing, 0);
  removefolder(autochecks.reference.substr(0, autochecks.reference.rfind('/')));
}

}  // namespace
