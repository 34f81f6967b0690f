// What the square an army stands on or has just entered does to it: the
// harm and madness of the terrain, the ambush of an army that walks unawares
// onto a hidden enemy, and the overrun of a handful of weak enemies by a much
// larger army.
#pragma once
#include <cstdint>

// River crossings, which hurt the units that hate running water.
constexpr int16_t TERR_BRIDGE = 48;
constexpr int16_t TERR_BRIDGE2 = 49;
constexpr int16_t TERR_TOWERBRIDGE = 168;
constexpr int16_t TERR_TOWERBRIDGE2 = 169;
constexpr int16_t TERR_FORD = 280;
constexpr int16_t TERR_FORD2 = 281;

// The weapons the terrain strikes with.
constexpr int32_t WPN_TERRAINFIRE = 202;
constexpr int32_t WPN_TERRAINPOISON = 715;
constexpr int32_t WPN_TERRAINSHOCK = 807;

// The harm of a square: the heat of magma, of flames (and of a burning
// spell) and of a burning square, split into two strikes; each of the two
// thunder strikes and the one poison strike; the madness named in the log.
constexpr int32_t TERRAINHEAT_MAGMA = 20;
constexpr int32_t TERRAINHEAT_FLAMES = 40;
constexpr int32_t TERRAINHEAT_FIRE = 5;
constexpr int32_t TERRAINDAMAGE_THUNDER = 5;
constexpr int32_t TERRAINDAMAGE_POISON = 5;
constexpr int32_t TERRAINMADNESS = 4;
// Units of an army that take the harm; the rest still warm or chill the land.
constexpr int32_t TERRAINHARM_MAXLISTED = 2000;

// Sound samples of the harm, played when battles are drawn, and of the
// arrivals.
constexpr int32_t SMP_TERRAINFIRE = 16;
constexpr int32_t SMP_TERRAINSHOCK = 24;
constexpr int32_t SMP_RIVERHARM = 68;
constexpr int32_t SMP_AMBUSHED = 4;
constexpr int32_t SMP_OVERRUN = 100;

// An overrun crushes the enemies only when all of them together are this
// weak, none stronger than the single limit, and the army has this many
// times their hit points.
constexpr int32_t OVERRUN_MAXSTRENGTH = 30;
constexpr int32_t OVERRUN_MAXUNITSTRENGTH = 17;
constexpr int32_t OVERRUN_HPFACTOR = 10;
constexpr int32_t OVERRUN_BLOW = 999;

// The step under way: its square, and whether the mover could see a unit
// (or a pending battle) there before stepping in.
extern int32_t ambushsqx, ambushsqy;
extern uint8_t ambushseen;

// Applies the square's effects to the army of commander cnr (-1: all living
// units of owner there) standing on (x, y); the sound sample of the harm,
// played when battles are drawn, or -1 for none.
int32_t terraindamage(int32_t owner, int32_t cnr, int32_t x, int32_t y);
// Around every step of a player's army onto (x, y): before it, what the
// mover can see there; after it, the ambush or overrun it meets, or the
// conquest of an uncontested square.
void beforeentersq(int32_t player, int32_t x, int32_t y);
void afterentersq(int32_t player, int32_t x, int32_t y);
// Crushes the weak enemies on the square where the player's army starts a
// battle; the number of units overrun, 0 when none.
int32_t overrun(int32_t player, int32_t x, int32_t y);
