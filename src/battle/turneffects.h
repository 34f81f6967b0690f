// Lasting states of battle units as the rounds pass: breaking free of
// bindings at a unit's first action, the chances of release after it, and
// once a round (and in every after-battle round) regeneration, decay,
// bleeding, fire, cold, poison, digestion, petrification, drowning,
// confusion and the ends of sleep and other states.
#pragma once
#include <cstdint>

constexpr int32_t WPN_DEPETRIFICATION = 773;
constexpr int32_t FX_SHIPPARTOF = 467;     // a ship's part: a unit beside it does not drown after the battle
constexpr int32_t FX_NODIGEST = 482;
constexpr int32_t FIRESPREAD = 50;         // percent chance a burning unit spreads its fire

// The strength that breaks bindings: the template's with every modifier of
// the unit.
int32_t bindstrength(int32_t unr);
// Tries to break free of earth grip, net and tangle vines.
void statusescape(int32_t unr);
// The chances to be released from binding states after an action.
void statusrelease(int32_t unr);
// The round's lasting effects on the unit (n 0 in battle, 1..75 after it);
// the display time the shown effects take.
int32_t doturneffects(int32_t unr, int32_t n);
// Fire damage after resistance r in percent.
int32_t firedamage(int32_t l, int32_t r);
// Installs the status steps into the round.
void installturneffects();
