// Wanderers: commanders that roam with a purpose of their kind. Demons
// storm the main world, the Celestial host guards it, dragons keep a home,
// crusades march on a player, ships sail between ports. This chooses their
// destinations; the turn engine walks them there.
#pragma once
#include <cstdint>

#include "units/fx.h"

constexpr int32_t FX_WANDER = fxid("wander");
constexpr int32_t FX_INDWANDER = fxid("indwander");
constexpr int32_t FX_INFWANDER = fxid("infwander");
constexpr int32_t FX_HADESWANDER = fxid("hadeswander");
constexpr int32_t FX_WANDERREST = fxid("wanderrest");        // percent chance to rest on the spot
constexpr int32_t FX_WANDERMAXDIST = fxid("wandermaxdist");  // reach of the home kinds' search
constexpr int32_t FX_DRAGON = fxid("dragon");
constexpr int32_t FX_MAXSINNERS = fxid("maxsinners");
constexpr int32_t FX_AIRBREATHER = fxid("airbreather");
constexpr int32_t FX_BRAVERY = 1284;     // percent added to the strength a wanderer dares to meet
constexpr int32_t FX_HUNTEDOWNER = 1292; // the hunted player + 100
constexpr int32_t FX_HUNTEDUNIT = 1293;  // the hunted unit + 100, remembered between turns

constexpr int32_t WANDERKINDS = 21;       // kinds 1..21
constexpr int32_t WANDERMAXDIST_DEFAULT = 5;
constexpr int32_t WANDER_CRUSADEOVER = -1;  // wanderertarget: the crusade has ended

// The slot the current crusade marches against, -1 none.
extern int32_t crusadetarget;

// 1 when a living wandering commander stands on (x, y).
int32_t wandererat(int32_t x, int32_t y);
// 1 when the unit can live on (x, y).
int32_t unitfitssq(int32_t unr, int32_t x, int32_t y);
// The destination of commander cnr as a wanderer of the kind: 1 with
// (tx, ty), 0 none and WANDER_CRUSADEOVER, both with (-1, -1).
int32_t wanderertarget(int32_t cnr, int32_t kind, int32_t &tx, int32_t &ty);
