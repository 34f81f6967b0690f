// Star readings, Hades and tainted magic.
#pragma once
#include <cstdint>

constexpr int32_t FX_AUTOASTROLOGY = 490;  // a class parameter and a unit ability
constexpr int32_t PFLAG_AUTOASTROLOGY = 1;  // player.pflags: the slot reads the stars by itself
constexpr int32_t STARFLAG_UNREADABLE = 1;
constexpr int32_t STARFLAG_WATERSTAR = 2;
constexpr int16_t TERR_OLDCASTLERUIN = 38;
constexpr int32_t TREQ_FORESTS = -6;
constexpr int32_t HORRORCHANCE = 1;         // percent a marked unit draws horrors in a month
constexpr int32_t HORRORCHANCE_TAINTED = 25;

// The star reading, saved with the game: months it stays valid, its
// summoning control and power modifiers (-2..2) and its STARFLAG_* value.
extern int16_t starmonths, starcontrol, starpower;
extern int32_t starflags;
// Months Hades stays close to the living world, 0 normal.
extern int32_t hadesclose;
// Months magic stays tainted, 0 none.
extern int32_t taintleft;

// The star reading counts down and is renewed.
void starreading();
// Horror-marked units draw horrors.
void horrormarks();
// Dispossessed Spirits cross while Hades is close.
void hadesclosemonth();
// Hades comes close.
void hadescomes();
// The Monument of Hades is begun.
void hadesmonument();
// Forests of Hades wither.
void hadesforests();
// Tainted magic draws horrors and marks units at thin places.
void taintmonth();
// Magic becomes tainted.
void taintbegins();
