// Terrain numbers that the builders of the main world write and test, beside
// those that the terrain table itself names (world/terrain.h).
#pragma once
#include <cstdint>

#include "world/terrain.h"

// Gives names to terrain numbers so that the code building the main world can write and compare
// them without bare literals. They are compile-time int16_t values with no state behind them, and
// the largest, 354, would not fit in a byte. Some constants stand for the first of a run of
// consecutive numbers, so testing for equality with such a name matches the first member of the
// run and misses the rest.
constexpr int16_t TERR_FARM = 5;
constexpr int16_t TERR_FARM2 = 6;
constexpr int16_t TERR_HAMLET = 7;
constexpr int16_t TERR_CITY = 9;
constexpr int16_t TERR_MOUNTAINS = 12;
constexpr int16_t TERR_IRONMINE = 14;
constexpr int16_t TERR_SILVERMINE = 15;
constexpr int16_t TERR_GRAVEYARD = 16;
constexpr int16_t TERR_TOWN = 17;
constexpr int16_t TERR_VILLAGE = 18;
constexpr int16_t TERR_OLDBATTLEFIELD = 19;
constexpr int16_t TERR_GUARDTOWER = 20;  // and 21
constexpr int16_t TERR_GUARDTOWER2 = 21;
constexpr int16_t TERR_CASTLE = 22;
constexpr int16_t TERR_GOLDSTREAM = 33;
constexpr int16_t TERR_DEADFOREST = 36;
constexpr int16_t TERR_SHADOWWOOD = 37;
constexpr int16_t TERR_OLDCASTLERUIN = 38;
constexpr int16_t TERR_ANCIENTTEMPLE = 39;
constexpr int16_t TERR_GEMDEPOSIT = 40;  // 40..43, one per gem kind
constexpr int16_t TERR_REDCORALS = 45;  // 46 White Corals
constexpr int16_t TERR_INFERNALTOWER = 57;
// Both ends of the run belong to it: a test for the whole run needs >= 60 and <= 65, which takes
// in six numbers.
constexpr int16_t TERR_INFERNALCITADEL = 60;  // 60..65
constexpr int16_t TERR_INFERNALCITADELLAST = 65;
constexpr int16_t TERR_SHALLOWSEA = 69;
constexpr int16_t TERR_HOBURGVILLAGE = 70;
constexpr int16_t TERR_WATCHTOWER = 72;
constexpr int16_t TERR_HILLS = 73;
constexpr int16_t TERR_TRADINGPOST = 74;
constexpr int16_t TERR_COASTALHAMLET = 78;
// The four ports must stay consecutive and in this order, as one shared offset turns each into its
// pirate form.
constexpr int16_t TERR_PORTWEST = 79;  // 80 east, 81 north, 82 south
constexpr int16_t TERR_PORTEAST = 80;
constexpr int16_t TERR_PORTNORTH = 81;
constexpr int16_t TERR_PORTSOUTH = 82;
constexpr int16_t TERR_CAPITOLIUM = 83;
constexpr int16_t TERR_HAUNTEDCITY = 87;
constexpr int16_t TERR_IRONBOG = 97;
constexpr int16_t TERR_OASIS = 98;
constexpr int16_t TERR_RARESITE = 99;  // "??": a rare site or plain land
constexpr int16_t TERR_VOLCANO = 102;
constexpr int16_t TERR_COALMINE = 105;
constexpr int16_t TERR_TENTVILLAGE = 109;
constexpr int16_t TERR_DESTROYEDJUNGLE = 116;
constexpr int16_t TERR_HAUNTEDCAPITOLIUM = 135;
constexpr int16_t TERR_GALLOWS = 153;
constexpr int16_t TERR_SKULLCAVE = 157;
constexpr int16_t TERR_SPIDERVILLAGE = 158;
constexpr int16_t TERR_DESERTPALACE = 160;
constexpr int16_t TERR_PYRAMIDS = 165;
constexpr int16_t TERR_SPHINX = 166;
constexpr int16_t TERR_ZIGGURAT = 167;
// The kind, counted from 0, is added to this base, so the last of the four is 170 + 3 = 173.
constexpr int16_t TERR_DEEPSEAGEMS = 170;  // 170..173, one per gem kind
constexpr int16_t TERR_PEARLS = 178;
constexpr int16_t TERR_HYENAVILLAGE = 188;
constexpr int16_t TERR_FAIRYCIRCLE = 197;
constexpr int16_t TERR_MARKETVILLAGE = 206;
constexpr int16_t TERR_CAPITAL = 207;
constexpr int16_t TERR_CAPITOLIUM2 = 243;
constexpr int16_t TERR_WARCAMP = 247;
constexpr int16_t TERR_SMALLGRAVEYARD = 248;
constexpr int16_t TERR_MOUNTAINSPIRE = 253;
constexpr int16_t TERR_SPECIALCITY = 273;  // 273..279, the seven cities of makecity
constexpr int16_t TERR_KELPFOREST = 311;
constexpr int16_t TERR_TEMPLEOFTHEDEEPS = 312;
constexpr int16_t TERR_EERIEFARM = 315;
// A distance between two terrains, not a terrain to write by itself. Added to the four ports it
// gives 79 + 237 = 316 up to 82 + 237 = 319, just past the 315 above.
constexpr int16_t TERR_PIRATEPORT_OFFSET = 237;  // Pirate Port = Port + 237
constexpr int16_t TERR_LIONVILLAGE = 327;
constexpr int16_t TERR_SERPENTVILLAGE = 328;
constexpr int16_t TERR_ATAVIVILLAGE = 348;
constexpr int16_t TERR_MAUSOLEUM = 354;
