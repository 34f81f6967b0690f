// The own turns of the Hades, Inferno and Celestial slots: the dead rise
// around monuments, devils are born of gathered sinners, and the Celestial
// host decides whether it stirs.
#pragma once
#include <cstdint>

constexpr int32_t FX_MONUMENT = 138;   // a monument that gathers the dead
constexpr int32_t TREQ_CITADEL = -23;

// 1 while the Celestial host takes part in this turn.
extern int32_t celestialactive;

// Plays the turn of slot 27, 28 or 29.
void specialslotturn(int32_t p);
// The three turns on their own.
void runhadesplayer();
void runcelplayer();
void runinfernoplayer();
// The army the spirits of a monument's square give, and the devils the
// sinners of an Inferno citadel give.
void hadesspawn(int32_t x, int32_t y);
void infernospawn(int32_t x, int32_t y);
