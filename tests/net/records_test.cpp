// The unit, commander, square and enchantment records as files hold them:
// exact sizes and layouts, round trips, the free state, old versions and
// data cut short.
#include "net/records.h"

#include <cstring>
#include <random>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "magic/enchant.h"
#include "movement/complan.h"
#include "runtime/fileio.h"
#include "support/unitfixture.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

class Records : public unitworld {
 protected:
  void TearDown() override {
    filever = RECORDVERSION;
    unitworld::TearDown();
  }
};

recreader readerof(const recwriter &w) { return recreader{w.data.data(), w.data.size()}; }

int32_t le32(const std::vector<uint8_t> &d, size_t at) {
  return static_cast<int32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24);
}

TEST_F(Records, UnitRecordRoundTripsInItsFixedLayout) {
  const int32_t u = putunit(3, 4, 2, 10);
  unit &un = unittab[u];
  un.flags = 0x8000000000000001ull;
  un.flags2 = 0x0102030405060708ull;
  un.apused = 7;
  un.poison = -3;
  un.spells[0] = 11;
  un.memspells[29] = 12;
  un.items[7] = 13;
  un.xp = 1234;
  un.hp = 55;
  un.kills = 9;
  un.ufx[3] = 423;
  un.ufxval[3] = -77;
  un.deathx = 1;
  un.deathy = 2;
  un.origx = 3;
  un.origy = 4;
  un.bat[0] = 99;  // the battle scratch is never stored
  const unit before = un;

  recwriter w;
  putunit(u, w);
  ASSERT_EQ(w.data.size(), static_cast<size_t>(UNITRECORDBYTES));
  EXPECT_EQ(w.data[0], 0x01);
  EXPECT_EQ(w.data[7], 0x80);
  EXPECT_EQ(le32(w.data, 20), 3);  // x after both flag words and fol
  EXPECT_EQ(w.data[234], 2);       // owner

  memset(&un, 0x55, sizeof un);
  recreader r = readerof(w);
  ASSERT_EQ(getunit(u, r), 0);
  EXPECT_EQ(r.pos, w.data.size());
  EXPECT_FALSE(r.cut);
  unit expect = before;
  memset(expect.bat, 0, sizeof expect.bat);
  expect.bat[15] = expect.bat[17] = -1;
  EXPECT_EQ(memcmp(&expect, &un, sizeof un), 0);
}

TEST_F(Records, ReadingPastUnitlastFreesTheRecordsBetween) {
  const int32_t u = putunit(3, 4, 2, 10);
  recwriter w;
  putunit(u, w);
  unittab[7].hp = 40;  // stale contents above unitlast
  recreader r = readerof(w);
  ASSERT_EQ(getunit(9, r), 0);
  EXPECT_EQ(unitlast, 9);
  for (int32_t k = u + 1; k < 9; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(unittab[k].hp, 0);
    EXPECT_EQ(unittab[k].owner, -1);
    EXPECT_EQ(unittab[k].xp, -1);
    EXPECT_EQ(unittab[k].items[0], -1);
  }
  EXPECT_EQ(unittab[9].owner, 2);

  // An owner beyond the slots, and a number beyond the table.
  w.data[234] = 32;
  recreader bad = readerof(w);
  EXPECT_EQ(getunit(10, bad), REC_BADOWNER);
  recreader far = readerof(w);
  EXPECT_EQ(getunit(MAXUNITS, far), REC_BADNUMBER);
}

// Old files mark a dead unit's experience by its uniqueness, which its
// template and items tell; a record that numbers either past its table is
// read as it stands, for the checks after the load to judge.
TEST_F(Records, AnOldDeadUnitIsJudgedOnlyWhenItsAbilitiesCanBeRead) {
  const struct {
    const char *what;
    int16_t item;
    int32_t mnr, xp;
  } cases[] = {
      {"a plain dead unit", -1, 10, -1},
      {"an item past the table", MAXITEMS, 10, 50},
      {"a template past the table", -1, MAXMONSTERS, 50},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = putunit(3, 4, 2, 10);
    unittab[u].hp = 0;
    unittab[u].xp = 50;
    unittab[u].items[0] = c.item;
    unittab[u].mnr = c.mnr;
    recwriter w;
    putunit(u, w);
    filever = 195;
    recreader r = readerof(w);
    EXPECT_EQ(getunit(u, r), 0);
    EXPECT_EQ(unittab[u].xp, c.xp);
    filever = RECORDVERSION;
  }
}

TEST_F(Records, CommanderRecordRoundTrips) {
  const int32_t c = putcom(3, 4, 1, 10);
  com &cm = comtab[c];
  snprintf(cm.name, sizeof cm.name, "Aldo");
  cm.insanity = 4;
  cm.destx = 8;
  cm.desty = 9;
  cm.reservedfor = -1;
  cm.repeat = 12;
  cm.repeatarg = 70000;
  memset(cm.rituals, 0, sizeof cm.rituals);
  cm.rituals[0] = 5;
  cm.rituals[1] = 6;
  cm.plannedrit = 3;
  cm.sentry = 1;
  comexplorex[c] = 17;
  comexplorey[c] = 18;
  for (int k = 0; k < PLANWORDS; k++) complan[c][k] = static_cast<int16_t>(100 + k);
  const com before = cm;

  recwriter w;
  putcom(c, w);
  EXPECT_EQ(le32(w.data, 0), cm.unr);
  EXPECT_EQ(w.data[4], 'A' ^ STRINGMASK);
  EXPECT_EQ(w.data[8], STRINGMASK);  // the name's end
  // unr, name, explore pair, plan, insanity, three words, two shorts, a word,
  // two rituals and their end, the planned ritual.
  EXPECT_EQ(w.data.size(), 4u + 5 + 4 + 12 + 2 + 12 + 4 + 4 + 6 + 2);

  memset(cm.name, 0, sizeof cm.name);
  memset(cm.rituals, 0, sizeof cm.rituals);
  comexplorex[c] = 0;
  complan[c][5] = 0;
  recreader r = readerof(w);
  ASSERT_EQ(getcom(c, r), 0);
  EXPECT_STREQ(cm.name, "Aldo");
  EXPECT_EQ(cm.rituals[1], 6);
  EXPECT_EQ(cm.rituals[2], 0);
  EXPECT_EQ(cm.plannedrit, before.plannedrit);
  EXPECT_EQ(cm.repeatarg, 70000);
  EXPECT_EQ(cm.sentry, 0);
  EXPECT_EQ(comexplorex[c], 17);
  EXPECT_EQ(complan[c][5], 105);
}

TEST_F(Records, CommanderReadAboveComlastNamesTheGap) {
  const int32_t c = putcom(3, 4, 1, 10);
  recwriter w;
  putcom(c, w);
  recreader r = readerof(w);
  ASSERT_EQ(getcom(c + 3, r), 0);
  EXPECT_EQ(comlast, c + 3);
  EXPECT_EQ(comtab[c + 1].unr, -1);
  EXPECT_STREQ(comtab[c + 2].name, "<no com>");

  // A commander of a unit beyond the table.
  w.data[3] = 0x7f;
  recreader bad = readerof(w);
  EXPECT_EQ(getcom(c, bad), REC_BADUNIT);
}

TEST_F(Records, SquareRecordKeepsCorpsesAsPairsAndReadsOldVersions) {
  square &sq = squares[2][3];
  snprintf(sq.name, sizeof sq.name, "Ford");
  sq.corpses[1] = 5;
  sq.corpses[7] = 2;
  sq.spec = 0x80000001u;
  sq.known[31] = 3;
  sq.laststr[0] = 1000;
  sq.trueseen[4] = 1;
  sq.desolation = 66;
  const square before = sq;
  recwriter w;
  putsq(2, 3, w);
  // Name, five shorts, spec, owned-ago bytes, two pairs and their end,
  // defender, attacker, gems, owner, known, last strengths, portal, the
  // carried word and the true sight.
  EXPECT_EQ(w.data.size(), 5u + 10 + 4 + 32 + 8 + 2 + 4 + 4 + 1 + 32 + 128 + 4 + 32);

  memset(&sq, 0, sizeof sq);
  recreader r = readerof(w);
  getsq(2, 3, r);
  EXPECT_FALSE(r.cut);
  EXPECT_STREQ(sq.name, "Ford");
  EXPECT_EQ(memcmp(sq.corpses, before.corpses, sizeof sq.corpses), 0);
  EXPECT_EQ(sq.spec, before.spec);
  EXPECT_EQ(sq.known[31], 3);
  EXPECT_EQ(sq.laststr[0], 1000);
  EXPECT_EQ(sq.trueseen[4], 1);
  EXPECT_EQ(sq.desolation, 66);

  // Version 199 holds five corpse counts; 197 no true sight; 196 lower grounds.
  recwriter old;
  old.text("", 1);
  for (const int16_t v : {1, 16, 0, 25, 0}) old.i16(v);
  old.i32(0);
  for (int k = 0; k < 32; k++) old.byte(0);
  for (const int16_t v : {1, 2, 3, 4, 5}) old.i16(v);
  for (int k = 0; k < 2 + 2; k++) old.byte(0);
  for (int k = 0; k < 4 + 1 + 32; k++) old.byte(0);
  for (int k = 0; k < 32; k++) old.i32(0);
  old.i16(0);
  old.i16(0);
  filever = 196;
  sq.trueseen[4] = 1;
  recreader ro = readerof(old);
  getsq(2, 3, ro);
  EXPECT_FALSE(ro.cut);
  EXPECT_EQ(ro.pos, old.data.size());
  // A check walks each layout as far as the reader reads it.
  recreader rs = readerof(old);
  EXPECT_EQ(skipsq(rs, 196), 0);
  EXPECT_EQ(rs.pos, old.data.size());
  rs = readerof(w);
  EXPECT_EQ(skipsq(rs, RECORDVERSION), 0);
  EXPECT_EQ(rs.pos, w.data.size());
  EXPECT_EQ(sq.ground, 17);
  EXPECT_EQ(sq.corpses[4], 5);
  EXPECT_EQ(sq.corpses[7], 0);
  EXPECT_EQ(sq.trueseen[4], 0);

  // A corpse kind past the last, or a negative count, is refused by the
  // check and never kept by the reader.
  const size_t pairs = 5 + 10 + 4 + 32;  // name, five shorts, spec, owned-ago bytes
  const struct {
    const char *what;
    size_t at;
    int16_t value;
  } badcorpses[] = {{"kind 9", pairs, 9}, {"a negative count", pairs + 2, -4}};
  for (const auto &c : badcorpses) {
    SCOPED_TRACE(c.what);
    recwriter bad = w;
    bad.data[c.at] = static_cast<uint8_t>(c.value & 0xff);
    bad.data[c.at + 1] = static_cast<uint8_t>((c.value >> 8) & 0xff);
    recreader rb = readerof(bad);
    EXPECT_EQ(skipsq(rb, RECORDVERSION), REC_BADCORPSE);
    EXPECT_EQ(rb.pos, bad.data.size());
    filever = RECORDVERSION;
    recreader rg = readerof(bad);
    getsq(2, 3, rg);
    EXPECT_EQ(rg.pos, bad.data.size());
    for (int k = 0; k < CORPSEKINDS; k++) EXPECT_GE(sq.corpses[k], 0) << k;
    EXPECT_EQ(sq.corpses[1], 0);
  }
}

TEST_F(Records, EnchantmentListRoundTripsAndChecksCasterAndOwner) {
  enchlast = 1;
  enchs[0] = {3, 10, 2, 44, 5, 6, 7, 8, 9, -1};
  enchs[1] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  recwriter w;
  putactiveench(w);
  EXPECT_EQ(w.data.size(), 2u + 2 * 40);
  enchlast = -1;
  memset(enchs, 0, 2 * sizeof(ench));
  recreader r = readerof(w);
  ASSERT_EQ(getactiveench(r), 0);
  EXPECT_EQ(enchlast, 1);
  EXPECT_EQ(enchs[0].ritual, 44);
  EXPECT_EQ(enchs[0].terr, -1);

  const struct {
    size_t at;
    int32_t value;
    int expect;
  } cases[] = {{2 + 4, MAXUNITS, REC_BADCASTER},
               {2 + 8, MAXPLAYERS, REC_BADOWNER},
               {2 + 16, worldw, REC_BADSQUARE},
               {2 + 16, MAPW, REC_BADSQUARE},
               {2 + 20, worldh, REC_BADSQUARE},
               {2 + 20, -3, REC_BADSQUARE}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expect);
    recwriter bad = w;
    for (int k = 0; k < 4; k++) bad.data[c.at + k] = static_cast<uint8_t>(c.value >> (8 * k));
    recreader rb = readerof(bad);
    EXPECT_EQ(getactiveench(rb), c.expect);
    recreader sb = readerof(bad);
    EXPECT_EQ(skipactiveench(sb), c.expect);
  }
  // A free record, or one over the whole world, may hold any square.
  for (const auto &[type, x, y] : {std::tuple{0, -1, 900}, {3, -2, -2}, {3, -7, -1}}) {
    SCOPED_TRACE(x);
    enchs[0] = {type, 10, 2, 44, x, y, 7, 8, 9, -1};
    recwriter ok;
    putactiveench(ok);
    recreader rb = readerof(ok);
    EXPECT_EQ(getactiveench(rb), 0);
    recreader sb = readerof(ok);
    EXPECT_EQ(skipactiveench(sb), 0);
  }
}

TEST_F(Records, DataCutShortReadsZeroAndEndsLists) {
  const uint8_t three[] = {1, 2, 3};
  recreader r{three, sizeof three};
  EXPECT_EQ(r.i16(), 0x0201);
  EXPECT_EQ(r.i32(), 0);
  EXPECT_TRUE(r.cut);
  recreader l{three, sizeof three};
  EXPECT_EQ(l.listnumber(), LISTEND);
  char s[8];
  recreader t{three, sizeof three};
  EXPECT_EQ(t.text(s, sizeof s), -1);

  const int32_t u = putunit(3, 4, 2, 10);
  recwriter w;
  putunit(u, w);
  w.data.resize(100);
  recreader ru = readerof(w);
  EXPECT_EQ(getunit(u, ru), 0);
  EXPECT_TRUE(ru.cut);
  EXPECT_EQ(unittab[u].hp, 0);
  unit loose;
  recreader su = readerof(w);
  EXPECT_EQ(peekunit(su, loose), -1);
  EXPECT_TRUE(su.cut);
}

// Many records read back from one buffer each land whole, with every bit of
// every stored field (negative numbers and high bits included) in place.
TEST_F(Records, ManyUnitRecordsReadBackBitForBit) {
  std::mt19937 gen(64);
  auto any = [&gen](auto &field) {
    using T = std::remove_reference_t<decltype(field)>;
    field = static_cast<T>(gen());
    if constexpr (sizeof(T) == 8) field = static_cast<T>((static_cast<uint64_t>(gen()) << 32) | gen());
  };
  constexpr int32_t COUNT = 12;
  unit expect[COUNT];
  recwriter w;
  for (int32_t k = 0; k < COUNT; k++) {
    const int32_t u = putunit(3, 4, 2, 10);
    ASSERT_EQ(u, k);
    unit &un = unittab[u];
    any(un.flags);
    any(un.flags2);
    any(un.x);
    any(un.y);
    any(un.apused);
    any(un.poison);
    for (int16_t &v : un.spells) any(v);
    for (int16_t &v : un.memspells) any(v);
    for (int16_t &v : un.items) any(v);
    any(un.xp);
    any(un.hp);
    any(un.kills);
    for (int16_t &v : un.ufx) any(v);
    for (int32_t &v : un.ufxval) any(v);
    any(un.deathx);
    any(un.deathy);
    any(un.origx);
    any(un.origy);
    un.owner = static_cast<int16_t>(k % MAXPLAYERS);
    expect[k] = un;
    memset(expect[k].bat, 0, sizeof expect[k].bat);
    expect[k].bat[15] = expect[k].bat[17] = -1;
    putunit(u, w);
  }
  ASSERT_EQ(w.data.size(), static_cast<size_t>(COUNT) * UNITRECORDBYTES);
  for (int32_t k = 0; k < COUNT; k++) memset(&unittab[k], 0x55, sizeof(unit));
  // A loose copy holds the same fields and leaves the table alone.
  recreader peek = readerof(w);
  for (int32_t k = 0; k < COUNT; k++) {
    unit loose;
    ASSERT_EQ(peekunit(peek, loose), 0);
    memset(expect[k].bat, 0, sizeof expect[k].bat);
    EXPECT_EQ(memcmp(&expect[k], &loose, sizeof(unit)), 0);
    expect[k].bat[15] = expect[k].bat[17] = -1;
    EXPECT_EQ(unittab[k].flags, 0x5555555555555555ull);
  }
  recreader r = readerof(w);
  for (int32_t k = 0; k < COUNT; k++) {
    SCOPED_TRACE(k);
    ASSERT_EQ(getunit(k, r), 0);
    EXPECT_EQ(r.pos, static_cast<size_t>(k + 1) * UNITRECORDBYTES);
    EXPECT_EQ(memcmp(&expect[k], &unittab[k], sizeof(unit)), 0);
  }
  EXPECT_FALSE(r.cut);
}

// A record cut short keeps the fields read before the cut and reads zero
// after it, ending at the data's end.
TEST_F(Records, UnitRecordCutAnywhereKeepsWhatCameBefore) {
  const int32_t u = putunit(3, 4, 2, 10);
  unittab[u].flags = 0x1122334455667788ull;
  unittab[u].origy = 77;
  recwriter whole;
  putunit(u, whole);
  const struct {
    size_t length;
    uint64_t flags;
    int32_t x;
  } cases[] = {{0, 0, 0}, {7, 0, 0}, {8, 0x1122334455667788ull, 0}, {23, 0x1122334455667788ull, 0},
               {24, 0x1122334455667788ull, 3}, {234, 0x1122334455667788ull, 3},
               {UNITRECORDBYTES - 1, 0x1122334455667788ull, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> cut(whole.data.begin(), whole.data.begin() + static_cast<long>(c.length));
    recreader r{cut.data(), cut.size()};
    EXPECT_EQ(getunit(u, r), 0);
    EXPECT_TRUE(r.cut);
    EXPECT_EQ(r.pos, cut.size());
    EXPECT_EQ(unittab[u].flags, c.flags);
    EXPECT_EQ(unittab[u].x, c.x);
    EXPECT_EQ(unittab[u].origy, 0);
  }
}

}  // namespace
