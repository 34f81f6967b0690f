// World events of the month's end: drought, mist, Evil Times and gateways.
#pragma once
#include <cstdint>

constexpr int32_t DROUGHT_FROMMONTH = 6;
constexpr int32_t DROUGHT_MONTHS = 3;
constexpr int32_t STRANGEMIST_MONTHS = 10;
constexpr int32_t STRANGEMIST_CALM =
    6; // the mist comes again only once its counter fell below this
constexpr int32_t EVILTIMES_FROMMONTH = 26;
constexpr int32_t GATEWAYS_FROMMONTH = 37;
constexpr int32_t INFERNOGATE_MONTHBASE =
    32; // the Inferno gateway's chance grows from this month
constexpr int32_t PRIMALGATE_MONTHBASE = 36;
constexpr int16_t TERR_INFERNOGATEWAY =
    201; // the main world's side of a gateway to Inferno
constexpr int16_t TERR_GATEWAYTOVELTMARK = 203;
constexpr int32_t TREQ_COAST = -93; // coast squares a ship can land at
constexpr int32_t FX_PRIMALCULT = 448;
constexpr int32_t FX_INFERNOBOUND =
    801; // passes to Inferno with a gateway's opener

// A summer drought starts; the mist counter counts down.
void droughtstarts();
// The strange mist.
void strangemist();
// The monthly course of Evil Times.
void eviltimesmonth();
// Evil Times begin.
void eviltimesbegin();
// A gateway to Inferno is opened.
void infernogateway();
// A gateway to the Primal Plane is opened.
void primalgateway();
