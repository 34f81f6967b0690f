// The computer players' turns: the state a computer player's turn sets for
// its commanders' planning, and the turn itself.
#pragma once
#include <cstdint>

#include "units/fx.h"

// Abilities of templates and units that steer the computer players.
constexpr int32_t FX_AIHOLD = fxid("aihold");      // 1: bought for and left on walled squares
constexpr int32_t FX_AIREQ1 = fxid("aipowcom1");  // names an ability its leader must have above 0
constexpr int32_t FX_AIREQ2 = fxid("aipowcom2");  // the same above 1
constexpr int32_t FX_AIREQ3 = fxid("aipowcom3");  // the same above 2

// What the player has a use for besides gold, iron and trade; the conquest
// scoring values a square's yields by it.
struct aiinterests {
  int32_t fungus;      // 100 for a fungus user, plus the class's parameter
  int32_t herbs;
  int32_t sacrifices;  // 1 when one of its commanders uses them
  int32_t hands;
  int32_t weed;
  int32_t lifeforce;
  int32_t gems;        // any gem user, or a commander who uses gems
  int32_t ironlover;   // 1 when the class keeps a large iron reserve
};

// Set by the computer player's turn for its commanders (the attack
// thresholds aithreshold live with the way search): the citadels the player
// held when its turn began and its resource interests.
extern int32_t aicitadels;
extern aiinterests aiinterest;

// A stand-in for the computer player's turn, for tests and benchmarks that
// watch the game loop; unset, the computer player plays.
extern void (*aiturnhook)(int32_t p);

// Plays the computer player's turn of slot p.
void runaiplayer(int32_t p);
// One frame of the screen while the computer thinks, so that the window keeps
// drawing through long scans.
void aiframe();
