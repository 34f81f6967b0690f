// Ritual effects that bring creatures into play or change what they are:
// summoning from the ritual's strings, calling existing creatures by
// ability, copying the caster, promoting units into other monsters,
// scattering animals over the world and sending out guild assassins.
#pragma once
#include <cstdint>

#include "magic/rituals.h"
#include "units/fx.h"

constexpr int32_t FX_SUMMONING = fxid("summoning");
constexpr int32_t FX_SACRSCALE = fxid("sacrscale");
constexpr int32_t FX_FARSUMMON = fxid("farsummon");
constexpr int32_t FX_SIMULACRUM = fxid("simulacrum");
constexpr int32_t FX_PROMPLAYER = fxid("promplayer");

// Effect codes without a keyword.
constexpr int32_t FX_PLANESUMMON = 1035;
constexpr int32_t FX_SUMMONFX = 1036;
constexpr int32_t FX_SUMALLFX = 1039;
constexpr int32_t FX_CALLOFTHEWILD = 1058;
constexpr int32_t FX_APEPOSS = 1087;
constexpr int32_t FX_STARTASS = 1095;

constexpr int32_t FX_GUILDOWNER = 1292;     // extra ability of guild assassins: the player they serve + 100
constexpr int32_t PROMOTION_COMMANDER = -1; // promotion's maximum for one commander per pair
constexpr int32_t PROMOTION_LASTINDEX = 45; // the list is read no further
constexpr int32_t PROMOTION_KEPT = 100;     // converted unit numbers remembered
constexpr int32_t PROMOTION_BADLIST = -9;
constexpr int32_t SUMALLFX_PASSES = 25;
constexpr int32_t NOANSWER_MS = 3000;
constexpr int32_t STARTASS_KEPT = 1000;

using promotionlist = const char (*)[RITUALSTRING_SIZE];

// Turns units of the player on the square into other monsters by the pairs
// (source, target) of the list, which ends at an empty string; a source may
// carry a "(n)" terrain requirement. Up to max units (PROMOTION_COMMANDER:
// one commander per pair, until a pair converts one); newowner 0..31 takes
// them over. The first unit converted, -1 none, PROMOTION_BADLIST for a bad
// list or maximum.
int32_t promotion(int32_t player, int32_t x, int32_t y, int32_t max, int32_t newowner, promotionlist list);
// Sets the automatic-astrology mark of a player whose units ask for it.
void markautoastrology(int32_t player);

// Installs the handlers of the creature effects.
void installcreatureeffects();
