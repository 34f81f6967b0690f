// Units that do not stay dead. A fallen immortal waits (unit.x -3) until the
// battles of a team are over and then re-forms: at its owner's citadel, at
// its creation square, beside its soul's master, in Hades as an ancestor, as
// a ghost or a walking corpse, or on its home plane. The computer players ask
// the same choice, without carrying it out, to judge whether a loss lasts.
#pragma once
#include <cstdint>

#include "units/fx.h"
#include "units/items.h"  // FX_SOULBOUND

// Second status word bits that decide the kind of return.
constexpr uint64_t BONUS_BOGRETURN = bit(23);      // returns as a bog witch
constexpr uint64_t BONUS_GHOSTRETURN = bit(26);    // returns as a ghost or a walking corpse
constexpr uint64_t BONUS_GHOSTNOTCORPSE = bit(27); // with BONUS_GHOSTRETURN: a ghost
constexpr uint64_t BONUS_HASSIMULACRUM = bit(29);  // returns at its simulacrum (BONUS_SIMULACRUM)
constexpr uint64_t BONUS_ANCESTRAL = bit(36);      // returns to Hades as an ancestor

// Abilities of the return without a keyword.
constexpr int32_t FX_KEEPOWNERHOME = 93;    // keeps its owner when sent home
constexpr int32_t FX_REINCARNATION = 1268;
constexpr int32_t FX_SOULMASTER = 1286;     // extra ability: the template of the soul's master
constexpr int32_t FX_SOULTEMPLATE = 1287;   // the template taken when the soul returns
constexpr int32_t FX_REFORMCREATION = 1000; // reformloc value: the creation square

// 1 when the unit comes back after death.
int32_t isimmortal(int32_t unr);
// Where and as what the unit re-forms after dying on deathplane (-1 none):
// x and y stay -1 when it stays dead, newmnr -1 when it keeps its template,
// newowner -1 when it keeps its owner. With doit the side effects of the
// chosen return are carried out; without, the unit is left as it was.
void immortalreformloc(int32_t unr, int32_t deathplane, int32_t &x, int32_t &y, int32_t &newmnr, int32_t &newowner,
                       int32_t doit);
// The standard re-forming square of an immortal of the owner dying on the
// plane; x and y stay -1 when there is none.
void immortalhome(int32_t owner, int32_t unr, int32_t plane, int32_t &x, int32_t &y);
// The plane that holds the unit's square; -1 for a negative unit or none.
int32_t unitplane(int32_t unr);
