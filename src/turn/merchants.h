// Merchant caravans, the sealed chamber, the moving palace and internal strife.
#pragma once
#include <cstdint>

constexpr int32_t MERCHANT_FROMMONTH = 13;
constexpr int32_t MERCHANT_LANDTRIES = 99;
constexpr int16_t SOCIETY_AGRICULTURAL = 2; // a second chance of a caravan
constexpr int16_t TERR_UNSEALEDCHAMBER = 226;
constexpr int16_t TERR_PALACEOFDREAMS = 271; // 272 the palace on its mountain
constexpr int16_t TERR_PALACEONMOUNTAIN = 272;
constexpr int32_t FX_HATRED = 155;    // value: the kind of unit hated
constexpr int32_t FX_HATEDKIND = 156; // value: the kind of unit this is
constexpr int32_t STRIFE_DAMAGE = 999;

// A wealthy merchant lands.
void wealthymerchant();
// A sealed chamber opens.
void sealedchamber();
// The palace moves.
void palacemoves();
// Internal strife.
void runhatreds();
