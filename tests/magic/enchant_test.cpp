// Enchantments: creation into the first free slot, removal by kind and owner,
// the queries with every square code and owner rule, the enchanted flags of
// the squares, and what falls when a square changes hands.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/enchflags.h"
#include "magic/rituals.h"
#include "runtime/log.h"
#include "support/ritualfixture.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

constexpr int32_t A = 2, B = 3, C = 5;  // A and B are allies
constexpr int32_t R1 = 1, R2 = 2;       // rituals whose CODE is 3 and 5
// The effect that both rituals carry. The sum queries add its value, 3 for R1 and 5 for R2, for
// each enchantment they match.
constexpr int32_t CODE = 1150;
constexpr int32_t MAGE = 20;

bool enchanted(int32_t x, int32_t y) { return (squares[x][y].spec & SQ_ENCHANTED) != 0; }

// Starts each test with ten rituals, two of which have an effect, and with A and B allied while C
// stands alone.
class Enchantments : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    blankrituals(10);
    makeritual(R1, "Lesser", 504, 1, {}, {{CODE, 3}});
    makeritual(R2, "Greater", 504, 2, {}, {{CODE, 5}});
    ally(A, B);
    plaintemplate(MAGE, "Test Mage");
  }
  void TearDown() override {
    // Some tests end with the log still switched on, and a failed assertion can leave a test
    // early, so the level is reset here.
    debuglevel = 0;
    unitworld::TearDown();
  }
};

// Squares (5, 5) of A, (6, 5) of B and (7, 5) of C, with enchantments of
// every placement the queries tell apart.
class EnchantmentQueries : public Enchantments {
 protected:
  // The squares get their owners first, since the own and team codes compare a square's owner with
  // that of the enchantment. Each e[k] keeps the slot number that putench returned, so the tables
  // below can name an enchantment without assuming its slot.
  void SetUp() override {
    Enchantments::SetUp();
    squares[5][5].owner = A;
    squares[6][5].owner = B;
    squares[7][5].owner = C;
    e[0] = putench(7, A, 5, 5, R1);
    e[1] = putench(7, A, 7, 5, R1);     // on an enemy's square
    e[2] = putench(8, B, 6, 5, R2);
    e[3] = putench(7, A, -2, -2, R1);   // global
    e[4] = putench(31, C, 5, 5, R1);    // an enemy's guild
    e[5] = putench(33, A, 5, 5, R2);    // A's guild
    e[6] = putench(9, A, -1, 9, R1);    // kept at x -1
    e[7] = putench(7, C, 7, 5, R2);
    e[8] = putench(7, A, 6, 5, R1);     // on an ally's square
    e[9] = putench(12, C, 5, 5, 0);     // of no ritual
    e[10] = putench(40, -1, 6, 5, R2);  // a guild of nobody
    // Type 0 marks a slot as free. Written directly, it leaves enchlast at 11, so the queries have
    // to pass over a free slot within the range in use.
    enchs[putench(7, A, 5, 5, R1)].type = 0;  // a free slot
  }
  int32_t e[11] = {};
};

// Six creations fill slots 0 to 5. Removing the one at (2, 3) returns its slot, 2, and leaves
// enchlast at 5, because enchlast marks the highest slot reached and is not lowered. The next
// creation takes the gap at 2, and the one after it extends the table to slot 6.
TEST_F(Enchantments, AFreedSlotIsUsedAgainAndTheLastIsKept) {
  for (int32_t k = 0; k < 6; k++) EXPECT_EQ(newench(-1, 7, k, 3, 0, ENCH_SPARE, R1, 0), k);
  EXPECT_EQ(enchlast, 5);
  EXPECT_EQ(removeench(-1, 7, 2, 3), 2);
  EXPECT_EQ(enchlast, 5);
  EXPECT_EQ(newench(-1, 8, 9, 9, 0, ENCH_SPARE, R2, 0), 2);
  EXPECT_EQ(enchlast, 5);
  EXPECT_EQ(enchs[2].type, 8);
  EXPECT_EQ(newench(-1, 8, 9, 9, 0, ENCH_SPARE, R2, 0), 6);
  EXPECT_EQ(enchlast, 6);
}

// The owner is not passed in: newench takes it from the caster's unit, here B. The closing -1 is a
// field that newench fills by itself.
TEST_F(Enchantments, ANewEnchantmentHoldsItsFields) {
  const int32_t caster = putunit(4, 4, B, MAGE);
  const int32_t slot = newench(caster, 15, 4, 4, ENCHFLAG_KEEP, ENCH_SPARE, R2, ENCHLEVEL_POPULATION);
  ASSERT_EQ(slot, 0);
  const ench &n = enchs[slot];
  const ench expected{15, caster, B, R2, 4, 4, ENCH_SPARE, ENCHFLAG_KEEP, ENCHLEVEL_POPULATION, -1};
  // Compares the whole record at once, so a field added to ench must be added to the expected
  // value as well.
  EXPECT_EQ(memcmp(&n, &expected, sizeof n), 0);
  EXPECT_TRUE(enchanted(4, 4));
  // A caster that is no unit owns it for nobody.
  for (int32_t bad : {-1, unitlast + 1}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(enchs[newench(bad, 15, 4, 4, 0, ENCH_SPARE, R2, 0)].owner, -1);
  }
}

// The global code is stored in place of coordinates and must never be used as an index into
// squares. The corner square is compared byte for byte to show that nothing was written there.
TEST_F(Enchantments, GlobalEnchantmentsTouchNoSquare) {
  const square before = squares[0][0];
  const int32_t slot = newench(-1, 4, ENCHAT_GLOBAL, ENCHAT_GLOBAL, 0, ENCH_SPARE, R1, 0);
  EXPECT_GE(slot, 0);
  EXPECT_EQ(memcmp(&squares[0][0], &before, sizeof before), 0);
  EXPECT_EQ(countench(-1, 4, ENCHAT_GLOBAL, ENCHAT_GLOBAL), 1);
}

// A type of 0 or less is turned away before anything is logged. The other cases log the attempt
// first and then the failure, with plane -1 when the square lies on no plane. Ritual 11 is one
// past the ten that the fixture made and is named "end", while a number outside the table is named
// "None".
TEST_F(Enchantments, RefusedCreations) {
  const struct {
    const char *what;
    int32_t type, x, y, ritual;
    const char *log;
  } cases[] = {
      {"type 0", 0, 4, 4, R1, ""},
      {"a negative type", -3, 4, 4, R1, ""},
      {"a square between the planes", 7, 50, 25, R1, "newench 7 (Lesser) at 50,25\nnewench failed, plane -1\n"},
      {"a square past the map", 7, MAPW + 3, 4, R1, "newench 7 (Lesser) at 1003,4\nnewench failed, plane -1\n"},
      {"a ritual past the last", 7, 4, 4, 11, "newench 7 (end) at 4,4\nnewench failed\n"},
      {"a ritual past the table", 7, 4, 4, MAXRITUALS, "newench 7 (None) at 4,4\nnewench failed\n"},
  };
  debuglevel = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    EXPECT_EQ(newench(-1, c.type, c.x, c.y, 0, ENCH_SPARE, c.ritual, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
  }
  debuglevel = 0;
  // A refused creation takes no slot and sets no flag on the square it named.
  EXPECT_EQ(enchlast, -1);
  EXPECT_FALSE(enchanted(4, 4));
}

TEST_F(Enchantments, AFullTableTakesNoMore) {
  // Spreads the enchantments over rows of 35 valid squares, as newench refuses a square on no
  // plane. For example, k = 36 lands on (2, 2).
  for (int32_t k = 0; k < MAXENCHS; k++) ASSERT_EQ(newench(-1, 7, 1 + k % 35, 1 + k / 35, 0, ENCH_SPARE, R1, 0), k);
  EXPECT_EQ(newench(-1, 7, 3, 3, 0, ENCH_SPARE, R1, 0), -1);
  EXPECT_EQ(enchlast, MAXENCHS - 1);
}

// A negative x can be a code instead of a coordinate. The own code matches enchantments standing
// on a square of their own owner: for A these are e[0] and e[5]. The team code adds those on an
// ally's square, here e[8], but still counts only A's enchantments, so B's e[2] is left out. An
// unknown code such as -500 means anywhere, while -1 is compared as a plain coordinate. findench
// returns the lowest matching slot, or -1.
TEST_F(EnchantmentQueries, CountsAndFindsBySquareCode) {
  const struct {
    const char *what;
    int32_t owner, type, x, y;
    int32_t count, first;
  } cases[] = {
      {"a square", -1, -1, 5, 5, 4, e[0]},
      {"an owner's on a square", A, -1, 5, 5, 2, e[0]},
      {"a kind on a square", -1, 7, 5, 5, 1, e[0]},
      {"an enemy's on its square", C, -1, 7, 5, 1, e[7]},
      {"the global ones", A, -1, ENCHAT_GLOBAL, ENCHAT_GLOBAL, 1, e[3]},
      {"the global ones, whatever y", -1, -1, ENCHAT_GLOBAL, 5, 1, e[3]},
      {"on the owner's squares", A, -1, ENCHAT_OWN, ENCHAT_OWN, 2, e[0]},
      {"on an enemy's own squares", C, -1, ENCHAT_OWN, ENCHAT_OWN, 1, e[7]},
      {"on the squares of the owner's team", A, -1, ENCHAT_TEAM, ENCHAT_TEAM, 3, e[0]},
      {"on the squares of an ally's team", B, -1, ENCHAT_TEAM, ENCHAT_TEAM, 1, e[2]},
      {"on team squares of nobody", -1, -1, ENCHAT_TEAM, ENCHAT_TEAM, 0, -1},
      {"on team squares of a slot past the players", 40, -1, ENCHAT_TEAM, ENCHAT_TEAM, 0, -1},
      {"anywhere", -1, -1, ENCHAT_ANY, ENCHAT_ANY, 11, e[0]},
      {"a kind anywhere by another code", -1, 7, -500, 3, 5, e[0]},
      {"guilds of a kind anywhere", -1, 31, ENCHAT_ANY, 0, 1, e[4]},
      {"kept at x -1", -1, -1, -1, 9, 1, e[6]},
      {"at x -1 on another row", -1, -1, -1, 8, 0, -1},
      {"an empty square", -1, -1, 8, 8, 0, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(countench(c.owner, c.type, c.x, c.y), c.count);
    EXPECT_EQ(findench(c.owner, c.type, c.x, c.y), c.first);
  }
}

// On (5, 5) the sum is 3 + 3 + 5 + 0 = 11, since e[9] has no ritual and adds nothing. Anywhere it
// is six times 3 plus four times 5, which makes 38. Unlike countench, sumenchfx takes an unknown
// code such as -500 for a square, where it finds nothing.
TEST_F(EnchantmentQueries, SumsBySquareCode) {
  const struct {
    const char *what;
    int32_t owner, x, y;
    int64_t sum;
  } cases[] = {
      {"a square", -1, 5, 5, 11},
      {"an owner's on a square", A, 5, 5, 8},
      {"an enemy's on its square", C, 7, 5, 5},
      {"on the owner's squares", A, ENCHAT_OWN, ENCHAT_OWN, 8},
      {"on the squares of the owner's team", A, ENCHAT_TEAM, ENCHAT_TEAM, 11},
      {"on team squares of anybody", -1, ENCHAT_TEAM, ENCHAT_TEAM, 0},
      {"the global ones", -1, ENCHAT_GLOBAL, ENCHAT_GLOBAL, 3},
      {"anywhere", -1, ENCHAT_ANY, ENCHAT_ANY, 38},
      {"another code is a square", -1, -500, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sumenchfx(c.owner, c.x, c.y, CODE), c.sum);
  }
}

// An owner of ENCHOWN_ENEMIES + p selects the guilds that are not on the side of p, allies
// included: for both A and B that leaves C's e[4] on (5, 5). A guild of nobody is on no side, so
// it is counted as well. The own and team placement codes of countench do not carry over;
// ENCHAT_TEAM is read as a square and gives 0.
TEST_F(EnchantmentQueries, GuildsByOwnerRule) {
  const struct {
    const char *what;
    int32_t owner, x, y, count;
  } cases[] = {
      {"anybody's", -1, 5, 5, 2},
      {"an owner's", A, 5, 5, 1},
      {"an enemy's", C, 5, 5, 1},
      {"not on A's side", ENCHOWN_ENEMIES + A, 5, 5, 1},
      {"not on C's side", ENCHOWN_ENEMIES + C, 5, 5, 1},
      {"not on the side of A's ally", ENCHOWN_ENEMIES + B, 5, 5, 1},
      {"nobody's guild is on no side", ENCHOWN_ENEMIES + A, 6, 5, 1},
      {"anywhere", -1, ENCHAT_ANY, ENCHAT_ANY, 3},
      {"the team code is a square here", -1, ENCHAT_TEAM, ENCHAT_TEAM, 0},
      {"the global ones", -1, ENCHAT_GLOBAL, ENCHAT_GLOBAL, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(countguilds(c.owner, c.x, c.y), c.count);
  }
}

// Here p stands for a whole side, so A and B get the same 8 on (5, 5), from e[0] and e[5].
// Anywhere, A's side has 25 and the rest 13, which together make the 38 of all enchantments. For a
// slot past the players the side is empty, so its sum is 0 and the sum of those not on it is
// everything.
TEST_F(EnchantmentQueries, TeamSumsByOwnerRule) {
  const struct {
    const char *what;
    int32_t p, x, y;
    int64_t sum;
  } cases[] = {
      {"A's side", A, 5, 5, 8},
      {"B's side is A's", B, 5, 5, 8},
      {"not on A's side", ENCHOWN_ENEMIES + A, 5, 5, 3},
      {"everybody's", ENCHOWN_ALL, 5, 5, 11},
      {"the team code is a square here", A, ENCHAT_TEAM, ENCHAT_TEAM, 0},
      {"A's side anywhere", A, ENCHAT_ANY, ENCHAT_ANY, 25},
      {"not on A's side anywhere", ENCHOWN_ENEMIES + A, ENCHAT_ANY, ENCHAT_ANY, 13},
      {"A's side, the global ones", A, ENCHAT_GLOBAL, ENCHAT_GLOBAL, 3},
      {"a slot past the players has no side", 40, 5, 5, 0},
      {"nobody is on the side of a slot past the players", ENCHOWN_ENEMIES + 40, 5, 5, 11},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sumteamenchfx(c.p, c.x, c.y, CODE), c.sum);
  }
}

// Queries for a single square look at its flag first and skip the table when it is clear, and
// conquerench does the same. Code that writes to enchs directly therefore has to call
// updateenchflags before it asks about a square.
TEST_F(EnchantmentQueries, ASquareWithoutTheFlagHoldsNone) {
  squares[5][5].spec &= ~SQ_ENCHANTED;
  EXPECT_EQ(countench(-1, 7, 5, 5), 0);
  EXPECT_EQ(findench(-1, -1, 5, 5), -1);
  EXPECT_EQ(countguilds(-1, 5, 5), 0);
  EXPECT_EQ(sumenchfx(-1, 5, 5, CODE), 0);
  EXPECT_EQ(sumteamenchfx(ENCHOWN_ALL, 5, 5, CODE), 0);
  EXPECT_EQ(countench(-1, -1, ENCHAT_ANY, ENCHAT_ANY), 11);  // the codes still see them
  conquerench(C, 5, 5);
  EXPECT_EQ(enchs[e[0]].type, 7);
  updateenchflags();
  EXPECT_TRUE(enchanted(5, 5));
  EXPECT_EQ(countench(-1, 7, 5, 5), 1);
}

// The result is the highest slot removed, or -1 when nothing matched. A kind of -5 takes every
// kind. Removal compares coordinates as stored: the global code finds e[3], but the anywhere code
// matches no enchantment and removes nothing.
TEST_F(EnchantmentQueries, RemovingByKindAndOwner) {
  const struct {
    const char *what;
    int32_t owner, type, x, y, last;
    std::vector<int32_t> gone;
  } cases[] = {
      {"every guild of the square", -1, ENCHKIND_GUILDS, 5, 5, e[5], {e[4], e[5]}},
      {"an owner's guilds", C, ENCHKIND_GUILDS, 5, 5, e[4], {e[4]}},
      {"all of an owner's", A, ENCHKIND_ALL, 5, 5, e[5], {e[0], e[5]}},
      {"every one of the square", -1, -5, 5, 5, e[9], {e[0], e[4], e[5], e[9]}},
      {"a kind of anybody's", -1, 7, 7, 5, e[7], {e[1], e[7]}},
      {"a kind of an owner", C, 7, 7, 5, e[7], {e[7]}},
      {"the global ones", -1, 7, ENCHAT_GLOBAL, ENCHAT_GLOBAL, e[3], {e[3]}},
      {"nothing of the kind", -1, 8, 5, 5, -1, {}},
      {"no square code: anywhere is a square", -1, ENCHKIND_ALL, ENCHAT_ANY, ENCHAT_ANY, -1, {}},
  };
  // Each case removes entries, so the eleven live slots are copied back before the next one. The
  // twelfth slot is free throughout and needs no copy.
  const ench kept[11] = {enchs[0], enchs[1], enchs[2], enchs[3], enchs[4], enchs[5],
                         enchs[6], enchs[7], enchs[8], enchs[9], enchs[10]};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::copy(std::begin(kept), std::end(kept), enchs);
    // Copying the table back does not touch the squares, and the previous case may have cleared
    // their flags. With a clear flag, the single-square queries would no longer find the restored
    // entries.
    updateenchflags();
    EXPECT_EQ(removeench(c.owner, c.type, c.x, c.y), c.last);
    for (int32_t k = 0; k < 11; k++) {
      const bool gone = std::find(c.gone.begin(), c.gone.end(), e[k]) != c.gone.end();
      EXPECT_EQ(enchs[e[k]].type == 0, gone) << "enchantment " << k;
    }
    // Removal frees slots without shrinking the range in use, even when the highest live slot
    // falls.
    EXPECT_EQ(enchlast, 11);
  }
  // The last one of a square takes its flag along.
  std::copy(std::begin(kept), std::end(kept), enchs);
  updateenchflags();
  // Square (7, 5) holds e[1] of A and e[7] of C; only when both are gone does the flag go out.
  removeench(-1, ENCHKIND_ALL, 7, 5);
  EXPECT_FALSE(enchanted(7, 5));
  EXPECT_TRUE(enchanted(5, 5));
}

// The flags are rebuilt for the whole map rather than for the named square, so the stale one on
// (9, 9) goes out although nothing was removed.
TEST_F(Enchantments, RemovalRefreshesTheFlagsEvenWhenNothingFell) {
  putench(7, A, 5, 5, R1);
  squares[9][9].spec |= SQ_ENCHANTED;  // stale
  EXPECT_EQ(removeench(-1, 8, 5, 5), -1);
  EXPECT_FALSE(enchanted(9, 9));
  EXPECT_TRUE(enchanted(5, 5));
}

TEST_F(Enchantments, RemovalIsLogged) {
  const int32_t slot = putench(7, A, 5, 5, R1);
  debuglevel = 1;
  testing::internal::CaptureStdout();
  removeench(A, 7, 5, 5);
  // The owner passed to removeench appears as "p2", the number of A. Each deleted slot gets a line
  // of its own.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "removeench 7 (p2)\nench " + std::to_string(slot) + " deleted\n");
}

// The square belonged to C and is taken by A. C's enchantment and the one of nobody fall, while
// those of A and of its ally B stay, as does C's guild and whatever stands on another square.
TEST_F(Enchantments, ConquestKeepsGuildsAndTheConquerorsSide) {
  squares[5][5].owner = C;
  const int32_t mine = putench(7, C, 5, 5, R1);
  const int32_t guild = putench(32, C, 5, 5, R1);
  enchs[guild].flags = ENCHFLAG_KEEP;
  const int32_t own = putench(7, A, 5, 5, R1);
  const int32_t ally = putench(8, B, 5, 5, R2);
  const int32_t nobodys = putench(6, -1, 5, 5, 0);
  const int32_t elsewhere = putench(7, C, 6, 5, R1);
  squares[9][9].spec |= SQ_ENCHANTED;  // stale
  debuglevel = 1;
  testing::internal::CaptureStdout();
  conquerench(A, 5, 5);
  // The lines come in slot order: C's enchantment was put before the one of nobody.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ceq: ench type 7 own 5 destroyed at 5,5 by p 2 \nceq: ench type 6 own -1 destroyed at 5,5 by p 2 \n");
  debuglevel = 0;
  for (int32_t fallen : {mine, nobodys}) {
    SCOPED_TRACE(fallen);
    EXPECT_EQ(enchs[fallen].type, 0);
    // A destroyed entry loses its place as well as its type.
    EXPECT_EQ(enchs[fallen].x, -1);
  }
  EXPECT_EQ(enchs[guild].type, 32);
  EXPECT_EQ(enchs[own].type, 7);
  EXPECT_EQ(enchs[ally].type, 8);
  EXPECT_EQ(enchs[elsewhere].type, 7);
  EXPECT_TRUE(enchanted(5, 5));
  EXPECT_FALSE(enchanted(9, 9));  // the flags follow the table again
  // With nothing to destroy the flags are left alone.
  squares[9][9].spec |= SQ_ENCHANTED;
  // B conquers from its ally A. What is left on the square belongs to their side or is a guild, so
  // nothing falls, no rebuild happens, and the stale flag on (9, 9) stays lit.
  conquerench(B, 5, 5);
  EXPECT_TRUE(enchanted(9, 9));
  EXPECT_EQ(enchs[own].type, 7);
  // A conqueror that is no player keeps nothing but guilds.
  conquerench(-1, 5, 5);
  EXPECT_EQ(enchs[own].type, 0);
  EXPECT_EQ(enchs[ally].type, 0);
  EXPECT_EQ(enchs[guild].type, 32);
}

// updateenchflags derives the flags from the table alone. A live enchantment lights its square, an
// entry freed by hand no longer does, and a global one lights none.
TEST_F(Enchantments, TheFlagsFollowTheTable) {
  putench(7, A, 5, 5, R1);
  const int32_t gone = putench(7, A, 6, 6, R1);
  enchs[gone].type = 0;
  putench(7, A, ENCHAT_GLOBAL, ENCHAT_GLOBAL, R1);
  squares[9][9].spec |= SQ_ENCHANTED | SQ_HOLD;
  updateenchflags();
  EXPECT_TRUE(enchanted(5, 5));
  EXPECT_FALSE(enchanted(6, 6));
  EXPECT_FALSE(enchanted(9, 9));
  // Only the enchanted bit is rewritten; the other bits of spec have to survive the rebuild.
  EXPECT_TRUE(squares[9][9].spec & SQ_HOLD);
}

}  // namespace
