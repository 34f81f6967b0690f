// Items a commander's unit uses from its kit: spell scrolls, maps, journey
// scrolls and tomes, beans, pits, seal scrolls, changing items and remedies.
#pragma once
#include <cstdint>

// Item abilities of use.
constexpr int32_t FX_USABLE = 22;          // can be used and stays
constexpr int32_t FX_LEARNSPELL1 = 23;     // spells of level 1 taught; 24 and 25 levels 2 and 3
constexpr int32_t FX_MAPTREQ = 26;         // a map of the squares of a terrain requirement
constexpr int32_t FX_CONSUMABLE = 175;     // used up when used
constexpr int32_t FX_SCROLLFAIL = 406;     // percent chance that the scroll goes wrong
constexpr int32_t FX_RANDTELE = 414;       // the reader alone to a square of a terrain requirement
constexpr int32_t FX_RANDTELEARMY = 415;   // with its followers
constexpr int32_t FX_PLANETOME = 483;      // the army to a square of a terrain requirement
constexpr int32_t FX_BEANSTALK = 485;
constexpr int32_t FX_PIT = 487;
constexpr int32_t FX_ITEMCHANGE = 488;     // turns into the item this much higher
constexpr int32_t FX_CUREAFF = 499;        // afflictions cured: a full 100 each, the rest a chance of one more
constexpr int32_t FX_SEALBREAK = 1232;

constexpr int32_t CURABLE_FLAGS = 0x7ff00000;  // status bits 20..30 a remedy can cure
constexpr int32_t TREQ_NORMALPLACE = -69;
constexpr int32_t TREQ_VELTMARKPLANE = -98;
constexpr int32_t MAPREVEAL_CHANCE = 10;       // percent of the fitting squares a map shows
constexpr int32_t SKYPLANE = 2;
constexpr int32_t BEANSTALK_GROUND = 21;
constexpr int32_t BEAN_GROUNDSTALK = 267, BEAN_SKYSTALK = 268, PIT_HOLE = 104;
constexpr int32_t SMP_SCROLLFAIL = 4, SMP_SCROLLREAD = 29, SMP_SCROLLWONDER = 40;

// 0: the unit cannot use the item; 1: it can; 2: using it is useful now.
int32_t canuseitem(int32_t unr, int32_t item);
// The plane a pit from plane q leads to, -1 none.
int32_t pitplane(int32_t q);
// The unit uses the item it carries.
void usescroll(int32_t unr, int32_t item);
