// Monthly effects of square enchantments, wild places and fungi.
#pragma once
#include <cstdint>

constexpr int32_t ENCH_REVELRY = 1;
constexpr int32_t ENCH_SHEPHERDS = 2;
constexpr int32_t ENCH_LORDOFTHEWILD = 3;
constexpr int32_t ENCH_MIASMA = 12;
constexpr int32_t ENCH_PERPETUALSTORM = 14;
constexpr int32_t FX_EATDEAD = 54;
constexpr int32_t PFX_TROLLFORESTS =
    522; // keeps troll forests alive without a Troll King
constexpr int32_t PFX_NORECOVERY =
    547; // keeps a recuperating forest from recovering
constexpr int16_t TERR_TROLLFOREST = 130;
constexpr int16_t TERR_ANCIENTTROLLFOREST = 131;
constexpr int16_t TERR_SACREDGROVE = 236; // 236..238 the Dryad Queen's groves
constexpr int16_t TERR_PRIMALFOREST = 238;
constexpr int16_t TERR_RECUPERATINGFOREST = 314;
constexpr int32_t TREQ_FAIRYGROUND =
    -80; // where a fairy circle sends its visitors
constexpr int32_t TREQ_FORESTKINDS = -6;
constexpr int32_t TREQ_DWARFHALLS = -12;
constexpr int32_t LORDOFTHEWILD_TRIES = 10;
constexpr int32_t GOLDMINE_FROMMONTH = 48;
constexpr int32_t DVALA_FROMMONTH = 12;
constexpr int16_t FAIRYCIRCLE_SEASONLEFT =
    2; // the circles dance in the second month of summer

// Square enchantments and wild places act.
void enchantmentsmonth();
// Fairy circles move the units on them.
void fairycircles();
// A fungus year spreads fungus lairs.
void fungusspread();
// Swamp and miasma effects.
void swampmiasma();
// Dwarf halls are invaded; the Young Dvala.
void goldmineinvasion();
