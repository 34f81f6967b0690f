// A unit's combat values as the battle, the unit window and the strength
// estimates read them: computed on every call from the unit record, its
// template, its items, its status words and its abilities; nothing is kept.
// Unless said otherwise a negative unit or one without template yields 0.
#pragma once
#include <cstdint>

#include "units/montab.h"

// Experience a unit needs for each of its four steps.
constexpr int16_t XPSTEP1 = 20;
constexpr int16_t XPSTEP2 = 60;
constexpr int16_t XPSTEP3 = 120;
constexpr int16_t XPSTEP4 = 200;

// Attack kinds whose weapon shoots.
constexpr bool israngedkind(int64_t kind) {
  return kind == 2 || kind == 5 || kind == 7 || kind == 11 || kind == 18 || kind == 21 || kind == 22;
}

// The attack of slot 0..15 as the battle sees it: the template's, a wielded
// weapon item taking the place of the first melee weapon. False at the end
// of the list (kind below 1 or no weapon).
bool unitattack(int32_t unr, int32_t slot, monattack &out);

// Maximum hit points, at least 1.
int32_t getmaxhp(int32_t unr);
// Protection; 0 also above the highest unit.
int32_t getarmor(int32_t unr);
// Morale; a mindless template keeps 99; 0 above the highest unit.
int32_t getmorale(int32_t unr);
// Magic resistance, at least 1.
int32_t getmagicres(int32_t unr);
// Battle row: 1 front, 0 middle, -1 rear.
int32_t getrank(int32_t unr);
// The strength bonus the unit adds to its weapons' damage; fatal
// "gdd: bad mnr" without template.
int32_t gdd(int32_t unr);
// Resistances in percent points.
int32_t fireres(int32_t unr);
int32_t coldres(int32_t unr);
int32_t shockres(int32_t unr);
int32_t poisonres(int32_t unr);
int32_t getregeneration(int32_t unr);
// getregeneration for a caller that holds the unit's attribute word
// (unitmonsterflags) already.
int32_t regenerationwith(int32_t unr, uint64_t attr);
// 1 when the unit has a spell attack; fatal "iru" without template.
int32_t iru(int32_t unr);
// 1 when the unit has a ranged attack of range n or more, or with withspells
// a spell attack; fatal "iru" without template.
int32_t hasrangeatleast(int32_t unr, int32_t n, int32_t withspells);
// Extra range of one attack (its kind and weapon number).
int32_t rangebonus(int32_t unr, int32_t kind, int32_t weapon);
// 1 when every battleground cell the unit covers lies in mist.
int32_t inmist(int32_t unr);
// 0 cannot be banished, 1 banished alive, 2 banished and destroyed; fatal
// "ib: bad m" without template.
int32_t ib(int32_t unr);
int32_t canbeprimal(int32_t unr);
