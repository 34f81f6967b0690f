// The slot a new unit takes, checked against a pass over the whole table
// through a long random run of creations, removals and releases.
#include <random>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "support/unitfixture.h"
#include "units/ability.h"
#include "units/unitstore.h"

namespace {

using Unitslots = unitworld;

bool released(int32_t u) { return unittab[u].xp == -1 && unittab[u].hp <= 0; }
bool unique(int32_t u) { return unitability(u, FX_UNIQUE, FXBEST, nullptr, 0, nullptr) > 0; }

enum choice { RESERVED, RECYCLED, FRESH };

// The slot the rules give, found the plain way: the lowest slot reserved for
// the player, else the lowest one released for anyone, else a new one.
int32_t plainslot(int32_t player, bool reservedcount, choice &how) {
  how = RESERVED;
  if (reservedcount)
    for (int32_t u = 0; u <= unitlast; u++)
      if (released(u) && unittab[u].owner == player && !unique(u)) return u;
  how = RECYCLED;
  for (int32_t u = 0; u <= unitlast; u++)
    if (released(u) && unittab[u].owner < 0 && !unique(u)) return u;
  how = FRESH;
  return unitlast + 1;
}

// Releases a dead unit as the battle and the month end do, for anyone or
// held for a player; sometimes its slot stays bound to a unique template.
void release(int32_t u, int16_t owner, int16_t mnr) {
  unittab[u].xp = -1;
  unittab[u].hp = 0;
  unittab[u].owner = owner;
  unittab[u].mnr = mnr;
  markreleased(u);
}

TEST_F(Unitslots, EveryChoiceMatchesAPassOverTheWholeTable) {
  const int16_t spearman = static_cast<int16_t>(tmpl("Spearman"));
  const int16_t captain = static_cast<int16_t>(tmpl("Captain"));
  const int16_t rider = static_cast<int16_t>(tmpl("Apocalyptic Rider"));
  std::mt19937 draw(20240611);
  auto below = [&](int32_t n) { return static_cast<int32_t>(draw() % static_cast<uint32_t>(n)); };
  int32_t made[3] = {};
  for (int32_t step = 0; step < 6000; step++) {
    SCOPED_TRACE(step);
    const int32_t what = below(100);
    const int32_t player = below(6);
    if (what < 45) {
      // A lasting unit, a temporary one, or a commander with its unit.
      const bool commander = what >= 40;
      const int32_t follow = what < 30 || commander ? -1 : what < 35 ? FOL_BATTLE : FOL_PREVIEW;
      choice how = FRESH;
      int32_t want = plainslot(player, follow == -1, how);
      // A commander first tests that a slot exists, which moves past a new one.
      if (commander && how == FRESH) want++;
      const int32_t got =
          commander ? comtab[newcom(1, 1, player, captain)].unr : newunit(1, 1, player, follow, spearman);
      ASSERT_EQ(got, want);
      made[how]++;
    } else if (what < 75 && unitlast >= 0) {
      // A removal: a temporary unit's slot is released at once.
      const int32_t u = below(unitlast + 1);
      if (unittab[u].hp > 0) killunit(u);
    } else if (what < 95 && unitlast >= 0) {
      const int32_t u = below(unitlast + 1);
      if (unittab[u].hp <= 0 && unittab[u].xp != -1)
        release(u, what < 88 ? -1 : static_cast<int16_t>(player), what % 7 == 0 ? rider : spearman);
    } else {
      // Dead records at the top are cut off, as after a battle.
      while (unitlast >= 0 && unittab[unitlast].hp <= 0) unitlast--;
    }
  }
  // The run went through every way of choosing.
  EXPECT_GT(made[RESERVED], 20);
  EXPECT_GT(made[RECYCLED], 200);
  EXPECT_GT(made[FRESH], 200);
}

// The highest slot in use is the last one the search looks at.
TEST_F(Unitslots, SlotAtUnitlastIsRecycled) {
  const int16_t spearman = static_cast<int16_t>(tmpl("Spearman"));
  for (int32_t i = 0; i < 130; i++) newunit(1, 1, 0, -1, spearman);
  for (int32_t u : {63, 64, 127, 129}) {
    SCOPED_TRACE(u);
    unitlast = u;
    killunit(u);
    release(u, -1, spearman);
    EXPECT_EQ(newunit(1, 1, 1, -1, spearman), u);
  }
}

}  // namespace
