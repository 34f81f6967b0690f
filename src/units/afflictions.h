// Permanent afflictions: the status bits 20 to 30 of unit.flags that battles,
// rituals and age leave on a unit. They are counted, given at random and
// healed one at a time; every rule that adds one goes through addaffliction,
// which knows the combinations that cancel or cannot be had.
#pragma once
#include <cstdint>

#include "units/unitstore.h"

// Bits 20 to 30 of the status word.
constexpr uint64_t UST_AFFLICTIONS = UST_LOSTEYE | UST_LOSTEYE2 | UST_CHESTWOUND | UST_NEVERHEAL |
                                     UST_BATTLEFRIGHT | UST_FEEBLEMINDED | UST_BLIND | UST_TEMPINSANITY |
                                     UST_DEATHWISH | UST_DEBILITATED | UST_FESTERING;

// Afflictions of the unit, its items' forced ones included; 0 for a negative number.
int32_t countafflictions(int32_t unr);
// Adds status bits with the eye rules: a body without eyes loses none, and a
// second lost eye is the other one.
void addeyestatus(int32_t unr, uint64_t bits);
// Adds status bits under the rules of the body: a second horror mark may
// become the greater one, burning and numbness cancel, and resistances,
// missing eyes and a mindless template refuse what they cannot have. A mask
// of 0 only normalises the unit after a change of template.
void addaffliction(int32_t unr, uint64_t mask);
// 1 when nothing of the mask would take hold on the unit: resistances,
// immobility, an unaging or wall body and full affliction resistance refuse
// their bits. 1 for unit -1; fatal "ita: bad m" without template.
int32_t affimmune(int32_t unr, uint64_t mask);
// 1 when the unit shakes off a stun by magic resistance, or by strength
// (two open-ended four-sided dice, extra rolls halved). 1 for unit -1.
int32_t resiststunmr(int32_t unr);
int32_t resiststunstr(int32_t unr);
// The template a tree or bush object comes alive as, -1 none.
int32_t animatetree(int32_t unr);
// The template a fungus object comes alive as, -1 none.
int32_t animatemushroom(int32_t unr);
// One random permanent affliction (or none, where the body refuses it).
void randomaffliction(int32_t unr);
// Heals the worst affliction; 1 when something was healed.
int32_t healaffliction(int32_t unr);
