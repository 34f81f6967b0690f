// The monthly effects of the abilities by which a unit acts beyond its own
// condition: guards, spawns, growth, corpses, conversions, terrain changes,
// sinners, colonies, calls from other planes, grave robbing, kin and soul
// contracts.
#pragma once
#include <cstdint>

#include "turn/unitmonth.h"

// Ability ids of the monthly steps that have no keyword.
constexpr int32_t FX_MOTHERCHANCE = 32;   // chance in % of a mother spawn, 0 means 100
constexpr int32_t FX_MOTHERAWAY = 33;     // mother spawns only away from the creation plane group
constexpr int32_t FX_ELCONVERT = 71;
constexpr int32_t FX_KING = 150;
constexpr int32_t FX_GROWCOUNTER = 133;   // extra ability: months grown so far
constexpr int32_t FX_SPAWN1D3MON = 184;
constexpr int32_t FX_GATHERKIN = 454;
constexpr int32_t FX_PRIMALTOTEM = 456;
constexpr int32_t FX_CALLPLANE = 457;
constexpr int32_t FX_CALLTREQ = 458;
constexpr int32_t FX_CALLCHANCE = 459;
constexpr int32_t FX_PLENTY = 1274;
constexpr int32_t FX_KINGPROCLAIMED = 1273;  // extra ability: the player + 1 who proclaimed the king
constexpr int32_t FX_KINTREQ = 1277;
constexpr int32_t FX_GRAVEROB = 1280;
constexpr int32_t FX_SOULCONTRACT = 1285;  // item ability

// Runs the ability steps of one unit in their order; false when the unit
// left the map (a colony's founders settle).
bool unitabilities(const monthunit &m);
