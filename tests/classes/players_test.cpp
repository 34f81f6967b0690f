// The start-up defaults of the player slots.
#include <cstring>

#include <gtest/gtest.h>

#include "classes/players.h"

TEST(Players, EverySlotStartsWithAiLevelTwoAndOneMoraleBlessing) {
  for (player &p : playertab) {
    p.ailevel = 5;
    p.aiplan = 3;
    memset(p.blessfx, 0x11, sizeof p.blessfx);
  }
  initplayerdefaults();
  for (int s = 0; s < MAXPLAYERS; s++) {
    SCOPED_TRACE(s);
    const player &p = playertab[s];
    EXPECT_EQ(p.ailevel, 2);
    EXPECT_EQ(p.aiplan, 0);
    EXPECT_EQ(p.blessfx[0][0], 40);  // "morale"
    EXPECT_EQ(p.blessfx[0][1], 1);
    EXPECT_EQ(p.blessfx[1][0], 0);   // the end of the list
  }
}
