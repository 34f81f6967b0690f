// The derived flag words of a unit: its status bits, its second status word
// and its attribute word, built on every call from the unit, its template,
// its items and its owner's blessings.
#pragma once
#include <cstdint>

// unit.flags with the status bits the unit's items force on it.
uint64_t unitstatusflags(int32_t unr);
// unit.flags2 with the items' bonus bits and the blessing's wind guide.
uint64_t unitbonusflags(int32_t unr);
// The attribute word: template, items, bonus states, status and blessings.
uint64_t unitmonsterflags(int32_t unr);
// 1 when the template counts as a fungus being (ability 482, else `fungus`).
int32_t hasab482or445(int32_t unr);
// Do the owner's blessings reach the unit; holyword is the attribute word
// whose holy bit counts.
bool blessingeligible(int32_t unr, uint64_t holyword);
