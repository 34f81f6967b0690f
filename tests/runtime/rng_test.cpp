/*
 * Pins the random generator down to exact values: its table, single draws, skipping, seeding, the
 * dice built on it and the stack of saved states. The state is three globals, a table position, a
 * rotation and an XOR key, which the tests write through setstate and compare through expectstate.
 * A draw moves the position, a full pass over the 500 entries moves the rotation, and 30 rotations
 * change the key. Dice tests first search for a state that yields the rolls they want, then roll
 * from there.
 */
#include "runtime/rng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void setstate(int32_t pos, int32_t rot, uint32_t xr) {
  randpos = pos;
  randrot = rot;
  randxor = xr;
}

void expectstate(int32_t pos, int32_t rot, uint32_t xr) {
  EXPECT_EQ(randpos, pos);
  EXPECT_EQ(randrot, rot);
  EXPECT_EQ(randxor, xr);
}

// Finds a state whose next draws give exactly these rolls (v mod n), by
// peeking with rnd, and leaves the generator in it.
void forcerolls(int32_t n, const std::vector<int32_t> &rolls) {
  for (int32_t rot = 0; rot < 30; rot++) {
    for (int32_t pos = 0; pos < RANDTABSIZE; pos++) {
      // The key stays 0, so the search covers 30 x 500 = 15,000 states, one for each pair of
      // rotation and position.
      setstate(pos, rot, 0);
      bool match = true;
      for (int32_t roll : rolls) {
        if (rnd(n) != roll) {
          match = false;
          break;
        }
      }
      if (match) {
        // Peeking with rnd has moved the state on, so it is put back to where the matching rolls
        // begin.
        setstate(pos, rot, 0);
        return;
      }
    }
  }
  // FAIL returns from this helper alone; the calling test goes on, already marked as failed.
  FAIL() << "no state gives the wanted rolls";
}

// Draws taken since randpos stood at pos, counting fewer than 500.
int32_t drawssince(int32_t pos) { return randpos >= pos ? randpos - pos : randpos + 500 - pos; }

}  // namespace

TEST(Rng, TableFollowsTheAdditiveFeedbackRule) {
  std::vector<uint32_t> r(844);
  r[0] = 1;
  for (int i = 1; i <= 30; i++) {
    // The product can pass 32 bits, so it is formed in 64 bits before the modulus brings it back.
    r[i] = static_cast<uint32_t>((16807ull * r[i - 1]) % 2147483647ull);
  }
  for (int i = 31; i <= 33; i++) r[i] = r[i - 31];
  // The sum is meant to wrap modulo 2^32, which unsigned arithmetic guarantees.
  for (int i = 34; i < 844; i++) r[i] = r[i - 31] + r[i - 3];
  for (int k = 0; k < RANDTABSIZE; k++) {
    SCOPED_TRACE(k);
    // The first 344 terms are dropped, and the shift discards the lowest bit, leaving entries of
    // 31 bits.
    EXPECT_EQ(randtab[k], r[k + 344] >> 1);
  }
  EXPECT_EQ(randtab[0], 1804289383u);
  EXPECT_EQ(randtab[1], 846930886u);
  EXPECT_EQ(randtab[2], 1681692777u);
  EXPECT_EQ(randtab[499], 1081174232u);
}

TEST(Rng, DrawValues) {
  struct drawcase {
    int32_t pos, rot;
    uint32_t xr, value;
  };
  const drawcase cases[] = {
      {0, 0, 0, 3951773031u},           // the two low bits land in bits 30 and 31
      {0, 0, 0xFFFFFFFFu, 343194264u},  // the key is XORed in
      {0, 1, 0, 4123370163u},          {0, 29, 0, 3608578767u},   {1, 0, 0, 2994414534u},
      {1, 4, 1, 455586365u},           {499, 29, 0, 2162348466u},  // drawn before the wrap and
                                                                   // rekeying
  };
  // Entry 0 is 0x6B8B4567. With rotation 1 it shifts down to 0x35C5A2B3 and its low bits 111
  // return at bits 29 to 31, which gives 0xF5C5A2B3 = 4123370163.
  for (const drawcase &c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + "/" + std::to_string(c.rot) + "/" + std::to_string(c.xr));
    setstate(c.pos, c.rot, c.xr);
    EXPECT_EQ(rnddraw(), c.value);
  }
}

TEST(Rng, RndTakesTheUnsignedModulus) {
  setstate(0, 0, 0);
  EXPECT_EQ(rnd(2), 1);
  setstate(0, 0, 0);
  // The draw is 3951773031, so the remainder is 31. Read as a signed number it would be negative
  // and so would the remainder.
  EXPECT_EQ(rnd(1000), 31);
  EXPECT_EQ(randpos, 1);
}

TEST(Rng, SmallArgumentsDrawNothing) {
  struct smallcase {
    const char *name;
    int32_t result, expected;
  };
  // The state is set before the table because the initialisers below already make the calls; the
  // check after the loop then covers them together. Note that a plain die counts as 1 for n of 1
  // or less, while an open die gives 0 from n = 0 down.
  setstate(17, 3, 99);
  const smallcase cases[] = {
      {"rnd(1)", rnd(1), 0},
      {"rnd(0)", rnd(0), 0},
      {"rnd(-5)", rnd(-5), 0},
      {"rolldie(1)", rolldie(1), 1},
      {"rolldie(0)", rolldie(0), 1},
      {"rolldie(-3)", rolldie(-3), 1},
      {"rolldice(1, 4)", rolldice(1, 4), 4},
      {"rolldice(0, 3)", rolldice(0, 3), 3},
      {"rolldice(-2, 3)", rolldice(-2, 3), 3},
      {"rolldice(6, 0)", rolldice(6, 0), 0},
      {"rolldice(6, -1)", rolldice(6, -1), 0},
      {"rolldieopen(1)", rolldieopen(1), 1},
      {"rolldieopen(0)", rolldieopen(0), 0},
      {"rolldieopen(-4)", rolldieopen(-4), 0},
      {"rolldiceopen(1, 3)", rolldiceopen(1, 3), 3},
      {"rolldiceopen(0, 3)", rolldiceopen(0, 3), 0},
      {"rolldiceopen(-1, 3)", rolldiceopen(-1, 3), 0},
      {"rolldiceopen(6, 0)", rolldiceopen(6, 0), 0},
      {"rolldieopenhalf(1)", rolldieopenhalf(1), 1},
      {"rolldieopenhalf(0)", rolldieopenhalf(0), 0},
      {"rolldiceopenhalf(1, 3)", rolldiceopenhalf(1, 3), 3},
      {"rolldiceopenhalf(0, 3)", rolldiceopenhalf(0, 3), 0},
      {"rolldiceopenhalf(6, -2)", rolldiceopenhalf(6, -2), 0},
  };
  for (const smallcase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, c.expected);
  }
  expectstate(17, 3, 99);
}

TEST(Rng, WrapsAfter500AndRekeysAfter15000Draws) {
  setstate(0, 0, 12345);
  for (int i = 0; i < 499; i++) rnddraw();
  expectstate(499, 0, 12345);
  rnddraw();
  expectstate(0, 1, 12345);

  setstate(0, 0, 12345);
  for (int i = 0; i < 15000; i++) rnddraw();
  // 15,000 draws are 30 passes of 500, so position and rotation are back at 0 and the key has
  // grown once by 4129.
  expectstate(0, 0, 12345 + 4129);

  // The key grows modulo 2^32.
  setstate(499, 29, 0xFFFFFFFFu);
  rnddraw();
  expectstate(0, 0, 4128);
}

// Skipping n draws lands where drawing them one by one does, across the
// table's wrap, the rotation's wrap and the key's 32-bit overflow.
TEST(Rng, SkippingDrawsMatchesDrawingThem) {
  struct skipcase {
    randstate from;
    int64_t n;
  };
  const skipcase cases[] = {
      {{0, 0, 1}, 0},          {{17, 3, 99}, 1},         {{499, 0, 5}, 1},
      {{499, 29, 7}, 1},       {{250, 12, 0}, 14999},    {{0, 0, 0xFFFFF000u}, 45001},
      {{123, 15, 42}, 100000},
  };
  // In the 45,001 case the key is raised three times: 0xFFFFF000 + 3 x 4129 wraps to 8291, with
  // position 1 and rotation 0.
  for (const skipcase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.pos << "," << c.from.rot << "," << c.from.xr << " +" << c.n);
    setrndstate(c.from);
    for (int64_t i = 0; i < c.n; i++) rnddraw();
    const randstate drawn = rndstate();
    const randstate skipped = rndstateafter(c.from, c.n);
    EXPECT_EQ(skipped.pos, drawn.pos);
    EXPECT_EQ(skipped.rot, drawn.rot);
    EXPECT_EQ(skipped.xr, drawn.xr);
  }
}

TEST(Rng, SeedSetsTheWholeState) {
  struct seedcase {
    uint32_t seed;
    int32_t pos, rot;
  };
  // These values follow position = (seed mod 512) mod 500 and rotation = (seed / 1024) mod 16,
  // with the whole seed as key. For 74565 that is 325 and 72 mod 16 = 8; 511 folds to 11.
  const seedcase cases[] = {
      {0, 0, 0},    {1015, 3, 0}, {74565, 325, 8},    {499, 499, 0},     {500, 0, 0},
      {511, 11, 0}, {512, 0, 0},  {15u << 10, 0, 15}, {16u << 10, 0, 0}, {0xFFFFFFFFu, 11, 15},
  };
  for (const seedcase &c : cases) {
    SCOPED_TRACE(c.seed);
    // A state unlike the expected ones shows that seeding overwrites the three values.
    setstate(1, 2, 3);
    seedrnd(c.seed);
    expectstate(c.pos, c.rot, c.seed);
  }
}

TEST(Rng, SameSeedReplaysTheSameDraws) {
  std::vector<int32_t> first, second;
  seedrnd(123456789);
  for (int i = 0; i < 1000; i++) first.push_back(rolldieopen(10));
  seedrnd(123456789);
  for (int i = 0; i < 1000; i++) second.push_back(rolldieopen(10));
  EXPECT_EQ(first, second);
}

TEST(Rng, DiceFromKnownRolls) {
  struct dicecase {
    const char *name;
    int32_t n, count;
    std::vector<int32_t> rolls;  // v mod n of each draw, in order
    int32_t (*dice)(int32_t, int32_t);
    int32_t expected;
  };
  // These wrappers give the single-die functions the signature of the dice functions, so one table
  // can hold both; without captures they convert to plain function pointers.
  const auto die = [](int32_t n, int32_t) { return rolldie(n); };
  const auto open = [](int32_t n, int32_t) { return rolldieopen(n); };
  const auto half = [](int32_t n, int32_t) { return rolldieopenhalf(n); };
  const dicecase cases[] = {
      {"die lowest", 6, 1, {0}, die, 1},
      {"die highest", 6, 1, {5}, die, 6},
      {"three dice", 6, 3, {0, 5, 2}, rolldice, 10},
      {"open below top", 6, 1, {4}, open, 5},
      {"open six then one", 6, 1, {5, 0}, open, 6},
      {"open six six three", 6, 1, {5, 5, 2}, open, 13},
      {"open six five", 6, 1, {5, 4}, open, 10},
      {"open three sixes", 6, 1, {5, 5, 5, 3}, open, 19},
      {"open coin", 2, 1, {1, 1, 1, 0}, open, 4},
      {"half below top", 6, 1, {3}, half, 4},
      {"half six five three", 6, 1, {5, 5, 2}, half, 9},
      {"half rounds down", 6, 1, {5, 1}, half, 6},
      {"half three sixes", 6, 1, {5, 5, 5, 3}, half, 12},
      {"open dice in turn", 6, 2, {5, 5, 0, 4}, rolldiceopen, 16},
      // Each die finishes its extras first: 6 + 3/2, then 5. Rolling both
      // first faces before the extras would give 6 + 4/2 + 4 = 13.
      {"half dice in turn", 6, 2, {5, 3, 4}, rolldiceopenhalf, 12},
  };
  for (const dicecase &c : cases) {
    SCOPED_TRACE(c.name);
    forcerolls(c.n, c.rolls);
    const int32_t start = randpos;
    // A roll r shows face r + 1, but an extra roll adds r itself: 5, 5, 2 on an open six is 6 + 5
    // + 2 = 13. The half variant halves the sum of the extras, not each one: 5, 5, 5, 3 gives 6 +
    // 13 / 2 = 12.
    EXPECT_EQ(c.dice(c.n, c.count), c.expected);
    // The number of draws matters as well as the total, since one draw too many would shift the
    // rolls that follow.
    EXPECT_EQ(drawssince(start), static_cast<int32_t>(c.rolls.size()));
  }
}

TEST(Rng, SeedStackOverflowKeepsTheFourthState) {
  randseedcount = 0;
  for (int32_t i = 0; i < RANDSEEDSTACKSIZE; i++) {
    setstate(10 + i, i, 100 + i);
    pushrandseed();
  }
  EXPECT_EQ(randseedcount, 4);
  // This state must be lost: had the refused push overwritten the top entry, the first pop below
  // would bring back 200, 20, 777.
  setstate(200, 20, 777);
  testing::internal::CaptureStdout();
  pushrandseed();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** randseedstack overflow\n");
  EXPECT_EQ(randseedcount, 4);

  for (int32_t i = RANDSEEDSTACKSIZE - 1; i >= 0; i--) {
    SCOPED_TRACE(i);
    setstate(0, 0, 0);
    poprandseed();
    expectstate(10 + i, i, 100 + i);
  }
  EXPECT_EQ(randseedcount, 0);
  // Popping an empty stack has to leave both the state and the count alone.
  setstate(5, 6, 7);
  poprandseed();
  expectstate(5, 6, 7);
  EXPECT_EQ(randseedcount, 0);
}

TEST(Rng, StartupSeedingGoesThroughSeedrnd) {
  setstate(0, 0, 0);
  seedrandomgenerators();
  const uint32_t firstkey = randxor;
  const int32_t pos = randpos, rot = randrot;
  // Seeding again with the key found must reproduce the position and rotation, which holds if
  // start-up derived them the same way.
  seedrnd(firstkey);
  expectstate(pos, rot, firstkey);

  // Two start-ups within the same second still differ through the system source.
  seedrandomgenerators();
  EXPECT_NE(randxor, firstkey);
}
