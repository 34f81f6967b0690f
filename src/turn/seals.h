// Seals, Apocalypse and Blood Sun.
#pragma once
#include <cstdint>

constexpr int32_t SEALS_CARDINALLAST =
    5; // the Cardinal breaks seals only while fewer than six are broken
constexpr int32_t SEALSTAGE_APOCALYPSE =
    6; // leaving this stage brings the Apocalypse
constexpr int32_t APOCALYPSE_PITTRIES = 10000;
constexpr int32_t FX_BLOODSUN = 479;
constexpr int32_t FX_CARDINAL =
    525; // the Cardinal's rank; 3 to 9 may break a seal
constexpr int32_t WPN_AFFLICTMR =
    15; // an affliction resisted by magic resistance
constexpr int16_t WORLDFLAG_BLOODSUN = 4;
constexpr int16_t TERR_PITFLOOR = 117; // the floor beside the pit in Agartha

// The stage the month's end has reached, following sealsbroken one step a
// month.
extern uint32_t sealstage;
// World state bits (WORLDFLAG_*).
extern int16_t worldflags;
// Inferno takes part in this month's play.
extern uint8_t infernoactive;

// The Cardinal intervenes, seals break and the Celestial gate opens.
void sealsbreak();
// Apocalypse months count and the seal stage advances.
void apocalypsemonth();
// Blood Sun.
void bloodsun();
// 1 when a gateway of the main world or of Agartha leads to Inferno.
int32_t infernogatewayopen();
