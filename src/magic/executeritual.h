// Performing a ritual: the working state of one cast, the choice of its
// summoning string, the loop that applies its effect entries in order with
// their chance branches, and the closing steps that pay for and count the
// cast. The effects themselves are handlers registered by effect code.
#pragma once
#include <cstdint>

#include "units/fx.h"

// Effect codes that the cast itself reads or applies, by their keywords.
constexpr int32_t FX_DEFCTRL = fxid("defctrl");
constexpr int32_t FX_SUM0CHANCE = fxid("sum0chance");
constexpr int32_t FX_SUM1CHANCE = fxid("sum1chance");
constexpr int32_t FX_SUM2CHANCE = fxid("sum2chance");
constexpr int32_t FX_SUM3CHANCE = fxid("sum3chance");
constexpr int32_t FX_SUM4CHANCE = fxid("sum4chance");
constexpr int32_t FX_SUM0SNOW = fxid("sum0snow");
constexpr int32_t FX_ORNEXT = fxid("ornext");
constexpr int32_t FX_ORNEXT2 = fxid("ornext2");
constexpr int32_t FX_ORNEXT3 = fxid("ornext3");
constexpr int32_t FX_ORNEXT4 = fxid("ornext4");
constexpr int32_t FX_ORNEXT5 = fxid("ornext5");
constexpr int32_t FX_CLOSEWIN = fxid("closewin");
constexpr int32_t FX_CASTCOUNT = fxid("castcount");
constexpr int32_t FX_SPECPOW = fxid("specpow");
constexpr int32_t FX_FAILPLAYER = fxid("failplayer");
constexpr int32_t FX_TERRBOOST = fxid("terrboost");
constexpr int32_t FX_TERRSCALE50 = fxid("terrscale50");

// Effect codes without a keyword that the cast itself reads.
constexpr int32_t FX_ASTROLOGY = 908;     // the star readings scale control and summoning power
constexpr int32_t FX_NOSUMSTRWARN = 1093; // no warning when no summoning string fits
constexpr int32_t FX_TINTABILITY = 479;   // units with it on the main planes tint them red

// Ranges of the ritual effect codes.
constexpr int32_t RITFX_FIRST = 900, RITFX_LAST = 1199;
constexpr int32_t RITFX2_FIRST = 1500, RITFX2_LAST = 1600;
constexpr int32_t RITFX_HANDLERS = (RITFX_LAST - RITFX_FIRST + 1) + (RITFX2_LAST - RITFX2_FIRST + 1);

constexpr int32_t RITXY_INTERACTIVE = -999;  // x and y of a cast whose targets a human picks
constexpr int32_t SUMSTRING_TRIES = 1001;
constexpr int32_t SUMSTRING_SIZE = 1000;
constexpr int32_t RITCAST_MAX = 32000;
constexpr int32_t RITRESULT_DONE = 1;
constexpr int32_t RITRESULT_CLOSE = 2;       // done, and the calling screen closes
constexpr int32_t RITRESULT_BAD = -1;
constexpr int32_t RITRESULT_UNKNOWNFX = -9;

// The working state of one cast; the effect handlers read and change it.
struct ritualcast {
  int32_t unr, rnr, power, payafter;
  int32_t cnr;           // the caster commander, -1 none
  int32_t player;        // the caster's owner
  int32_t cx, cy;        // the caster's square
  int32_t plane;         // the caster's plane, -1 none
  int32_t level;         // the caster's level in the ritual's path
  int32_t interactive;   // 1 when a human picks the targets
  int32_t givenx, giveny; // the square the caller chose for an automatic cast
  int32_t tx, ty;        // target square
  int32_t targetunit, lasttarget;
  int32_t planereg, benplayer, failplayer, promplayer;
  int32_t control, ctrlpct, powpct, terrbonus;
  int32_t selectfx, varterr, fromterr, choosermode, chooserrange, direction, portalnr, lastench, summonfx;
  int32_t chanceflag;
  int32_t result;
  int32_t monster, kind;  // of the chosen summoning string
  char sumstr[SUMSTRING_SIZE];
};

// An effect: 0 goes on with the next entry, a negative value ends the cast
// with that result.
using ritualeffecthandler = int32_t (*)(ritualcast &rc, int64_t v);
// Installs the handler of a ritual effect code (900..1199, 1500..1600).
void setritualeffect(int32_t code, ritualeffecthandler h);

// Performs ritual rnr for the caster unit at (x, y) (RITXY_INTERACTIVE: a
// human picks the targets) with the power percentage; payafter pays the
// costs after the effects. RITRESULT_DONE or RITRESULT_CLOSE, or a negative
// code when the cast stops early.
int32_t executeritual(int32_t unr, int32_t rnr, int32_t x, int32_t y, int32_t power, int32_t payafter);
// The control and summoning power percentages of FX_ASTROLOGY v with the
// star readings; both 100 for v below 1.
void astrologyvalues(int64_t v, int32_t &ctrlpct, int32_t &powpct);
// Chooses the summoning string of the cast into rc.sumstr, rc.monster and rc.kind.
void choosesummonstring(ritualcast &rc);
