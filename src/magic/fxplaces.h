// Ritual effects that choose where a ritual acts (the target square, the
// plane register, the beneficiary), reveal distant squares, move the caster
// or swap squares between planes, and open portals. A ritual is written as a
// sequence: a choice of square first, then the entries that act on it.
#pragma once
#include <cstdint>

#include "units/fx.h"

constexpr int32_t FX_SCRYLOC = fxid("scryloc");
constexpr int32_t FX_TELEPORTLOC = fxid("teleportloc");
constexpr int32_t FX_SCATTERSCRY = fxid("scatterscry");
constexpr int32_t FX_SETPLANE = fxid("setplane");
constexpr int32_t FX_MAKEPORTAL = fxid("makeportal");
constexpr int32_t FX_CENTERLOC = fxid("centerloc");
constexpr int32_t FX_PLANELOC = fxid("planeloc");
constexpr int32_t FX_SETPLAYER = fxid("setplayer");
constexpr int32_t FX_CHOOSETERRLOC = fxid("chooseterrloc");
constexpr int32_t FX_RANDOMLOC = fxid("randomloc");
constexpr int32_t FX_CHOOSELOC = fxid("chooseloc");
constexpr int32_t FX_RANDTERRLOC = fxid("randterrloc");
constexpr int32_t FX_RANDNEWLOC = fxid("randnewloc");
constexpr int32_t FX_NEWLOCPLANES = fxid("newlocplanes");
constexpr int32_t FX_PLANESWAP = fxid("planeswap");
constexpr int32_t FX_CENTERCASTER = fxid("centercaster");
constexpr int32_t FX_PORTALROOM = fxid("portalroom");
constexpr int32_t FX_MULTIPLANE = fxid("multiplane");
constexpr int32_t FX_RITMAXRANGE = fxid("ritmaxrange");
constexpr int32_t FX_MOVEHOME = fxid("movehome");

// Effect codes without a keyword.
constexpr int32_t FX_CHOOSEDIR = 1046;
constexpr int32_t FX_MOVEDIR = 1047;
constexpr int32_t FX_SCRYLOC2 = 1077;
constexpr int32_t FX_PLANESCRY = 1092;
constexpr int32_t FX_TARGETPLAYER = 1094;

// Early ends of a cast that the place effects give.
constexpr int32_t RITRESULT_NOSQUARE = -2;     // no good square, direction or player
constexpr int32_t RITRESULT_BADDIR = -3;       // a direction code that means nothing
constexpr int32_t RITRESULT_NOTUNNEL = -7;
constexpr int32_t RITRESULT_OUTOFRANGE = -8;
constexpr int32_t RITRESULT_BADVALUE = -9;     // a value no ritual may carry

constexpr int32_t RANDNEWLOC_DRAWS = 100000;
constexpr int32_t HOSTILECOM_DRAWS = 250000;   // FX_RANDOMLOC 3
constexpr int32_t PLANESWAP_LASTPLANE = 10;

// The human picks a player for a ritual; -1 when cancelled. Scripted in tests.
extern int32_t (*chooseplayerhook)(const char *title);

// Installs the handlers of the place effects.
void installplaceeffects();
