// Terrain numbers that the builders of the further planes, their portals and
// the monthly spawns write and test, beside those of the terrain table
// (world/terrain.h) and of the main world's builders (worldterrains.h).
#pragma once
#include <cstdint>

#include "worldgen/worldterrains.h"

constexpr int16_t TERR_DARKCITADEL = 24;        // also the Nexus's sealed fortress
constexpr int16_t TERR_GOLDMINE = 34;
constexpr int16_t TERR_MAGICLIBRARY = 13;
constexpr int16_t TERR_ROCKGROUND = 47;         // open cave floor
constexpr int16_t TERR_CITADELOFTHEDEAD = 65;   // the last infernal citadel, in Hades
constexpr int16_t TERR_SEAOFTHEDEAD = 76;
constexpr int16_t TERR_BLACKRIVER = 77;
constexpr int16_t TERR_MYSTICALCOLUMN = 89;
constexpr int16_t TERR_TEMPLEPYRAMID = 93;
constexpr int16_t TERR_PIT = 104;
constexpr int16_t TERR_KINGSCASTLE = 124;
constexpr int16_t TERR_FIMBULFORTRESS = 139;
constexpr int16_t TERR_GHOSTFARM = 144;          // the ghost settlements of Hades
constexpr int16_t TERR_GHOSTHAMLET = 145;
constexpr int16_t TERR_COASTALGHOSTHAMLET = 146;
constexpr int16_t TERR_GHOSTVILLAGE = 147;
constexpr int16_t TERR_GHOSTTOWN = 148;
constexpr int16_t TERR_CITYOFTHEDEAD = 149;
constexpr int16_t TERR_SHADELAND = 150;
constexpr int16_t TERR_DARKTOWER = 151;
constexpr int16_t TERR_DARKCITADEL2 = 152;       // Hades's castles
constexpr int16_t TERR_GHOSTCAPITOLIUM = 180;    // 180..183 with its three districts
constexpr int16_t TERR_DEEPGEM = 174;           // 174..177, one per gem kind
constexpr int16_t TERR_DEEPGOLD = 179;
constexpr int16_t TERR_DEEPSILVER = 186;
constexpr int16_t TERR_DEEPIRON = 187;
constexpr int16_t TERR_CAVEROCK = 189;          // the rock ground of Agartha's great cavern
constexpr int16_t TERR_CLOUDS = 194;
constexpr int16_t TERR_FUNGUSFOREST = 195;
constexpr int16_t TERR_CRYSTALFOREST = 196;
constexpr int16_t TERR_DESTROYEDGATEWAY = 200;
constexpr int16_t TERR_GATEWAYTOINFERNO = 201;  // 201..204 are the gateway sites
constexpr int16_t TERR_GATEWAY = 204;
constexpr int16_t TERR_CLOUDFOREST = 208;
constexpr int16_t TERR_GRANITECITADEL = 209;
constexpr int16_t TERR_NEXUS = 223;
constexpr int16_t TERR_SHEOLTEMPLE = 224;
constexpr int16_t TERR_PYRAMIDSBEYOND = 230;
constexpr int16_t TERR_PILLARBEYOND = 231;
constexpr int16_t TERR_CORKSCREW = 232;
constexpr int16_t TERR_INACTIVEGATEWAY = 321;
constexpr int16_t TERR_THUNDERCLOUD = 307;
constexpr int16_t TERR_BRONZECASTLE = 329;
constexpr int16_t TERR_GHOSTPORT = 323;          // 323..326, as the four Ports
constexpr int16_t TERR_KATABATIC = 331;
constexpr int16_t TERR_GIANTGEODE = 333;
constexpr int16_t TERR_PERPETUALERUPTION = 334;
constexpr int16_t TERR_ASHWASTE = 338;
