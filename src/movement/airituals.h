// Rituals of computer commanders: cheap rituals an apprentice casts at
// random, the ritual a commander chooses to pursue and casts where and when
// it can, the rituals always cast when possible, and the resources a player
// spares for a plan whose payment failed. The rituals' own effect entries
// carry the hints that steer these choices.
#pragma once
#include <cstdint>

#include "magic/rituals.h"
#include "units/fx.h"

// Hints of the rituals to computer players, by their keywords.
constexpr int32_t FX_AIWHERE = fxid("aiwhere");          // 1 forests and mountains, 2 walled gold or citadels
constexpr int32_t FX_AIALWAYS = fxid("aialways");        // percent to cast whenever possible; not 0 or 999: never planned
constexpr int32_t FX_AIWEAKONLY = fxid("aiweakonly");    // the caster's army strength at most this
constexpr int32_t FX_AIONLYPLANE = fxid("aionlyplane");  // planned only on this plane
constexpr int32_t FX_AITARG = fxid("aitarg");            // 1 an enemy army, 2 corpses near a valuable square
constexpr int32_t FX_AIAPPRSPAM = fxid("aiapprspam");    // percent that an apprentice casts it
constexpr int32_t FX_AINOSIMUL = fxid("ainosimul");      // one commander of a player plans it at a time
constexpr int32_t FX_AIRESTRIG = fxid("airestrig");      // planned at once with this stock of its first cost
constexpr int32_t FX_AIMAXCAST = fxid("aimaxcast");      // the most times a player casts it

// Hints without a keyword.
constexpr int32_t FX_AIGUILDFOE = 1097;     // above 0: a foreign guild on the target square
constexpr int32_t FX_AINOTERR = 1106;       // the target must not meet this terrain requirement
constexpr int32_t FX_AINOTERR1 = 1107;      // nor any square of the 3 x 3 block around it
constexpr int32_t FX_AINOTERR2 = 1108;      // nor any square within 2
constexpr int32_t FX_AINOTERR3 = 1109;      // nor any square within 3
constexpr int32_t FX_AIFARHOME = 1110;      // the target lies at least this far from home
constexpr int32_t FX_AITARGSTR = 1115;      // the target's army strength is at least this

constexpr int32_t AINOTREQ = 9999;          // closesttreq: no known square meets the requirement

// 1 for each resource kind whose lack made a planned ritual's payment fail
// this computer turn; the commanders of the turn spare those kinds.
extern int16_t aisaveres[RITCOSTKINDS];

// Forgets the spared kinds; the commanders' moves call it as a computer turn begins.
void clearaisaveres();
// Commander c, standing still, casts apprentice and always rituals, chooses a
// ritual to pursue and casts its plan when it can.
void airituals(int32_t c);
// 1 when (x, y) (-1, -1: c's own square) is unsuitable now for ritual r cast by c.
int32_t aibadritualsq(int32_t c, int32_t r, int32_t x, int32_t y);
// 1 when ritual r is unsuitable for c at all.
int32_t aibadritual(int32_t c, int32_t r);
// The target square of ritual r cast by c; -1, -1 when none.
void airitualtarget(int32_t c, int32_t r, int32_t *tx, int32_t *ty);
// Chebyshev distance from (x, y) to the closest square known to p that meets
// treq (0 when (x, y) does; AINOTREQ when none); the square in ox, oy (may be null).
int32_t closesttreq(int32_t treq, int32_t x, int32_t y, int32_t p, int32_t *ox, int32_t *oy);
