// How a unit and a whole army move, and how much room a unit takes on the
// battleground.
#pragma once
#include <cstdint>

#include "units/ability.h"
#include "units/montab.h"
#include "units/spritefile.h"
#include "units/unitstore.h"

constexpr int32_t WIDESPRITE = 100;     // pixels above which a sprite covers two squares
constexpr int32_t HUGESPRITE = 150;     // and three

// The movement word with the bits that follow from others.
inline uint64_t withderivedmoves(uint64_t w) {
  if (w & (MV_HUGE | MV_SNOW)) w |= MV_SNOWWALKER;
  if (w & (MV_HUGE | MV_MOUNTAIN)) w |= MV_MOUNTAINWALKER;
  if (w & (MV_FLYING | MV_FLOAT | MV_TELEPORT)) w |= MV_TERRAINFREE;
  return w;
}
// gmtor of every unit, also of one that carries something, has no template
// or an owner with blessings.
uint64_t fullgmtor(int32_t unr, const char *tag);
// gmt, ending the program with tag when the unit has no template. The
// movement word is asked for every step a battle weighs; a unit that carries
// nothing and whose owner holds no blessing has the template's word, its own
// rooting and the derived bits, read here, where the call costs more.
inline uint64_t gmtor(int32_t unr, const char *tag) {
  if (unr < 0) return 0;
  if (unr >= MAXUNITS) return fullgmtor(unr, tag);
  const unit &u = unittab[unr];
  if (u.mnr < 0 || u.mnr >= MAXMONSTERS || !carriesnoitems(unr) || holdsblessings(u.owner))
    return fullgmtor(unr, tag);
  uint64_t w = montab[u.mnr].move;
  if (u.flags & UST_ROOTED) w |= MV_STATIONARY;
  return withderivedmoves(w);
}
// The movement word of a unit: template, items, a rooting status and the
// owner's blessing; fatal "gmt" for a unit without template.
inline uint64_t gmt(int32_t unr) { return gmtor(unr, "gmt"); }
// The movement word of a commander's army; 0 for a bad or free commander.
uint64_t armymovetype(int32_t cnr);
// 2 flying and floating, 1 flying, else 0.
int32_t isflying(int32_t unr);
// 1 when the unit moves on water; fatal "iswb" for a unit without template.
int32_t iswb(int32_t unr);
// The template whose size the unit takes, null for none.
inline const monster *sizetemplate(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return nullptr;
  const int32_t mnr = unittab[unr].mnr;
  return mnr >= 0 && mnr < MAXMONSTERS ? &montab[mnr] : nullptr;
}
// The side a template fixes for both axes (1 also for none), 0 when its
// sprite decides.
inline int32_t fixedside(const monster *t) {
  if (!t || (t->spec & SPEC_SIZE1X1)) return 1;
  return t->spec & SPEC_SIZE2X2 ? 2 : 0;
}
// Battleground columns and rows the unit covers, 1 to 3; 1 for a unit
// without template. The battle asks them of every unit it places, aims at
// or crushes, so they are read here, where the call costs as much as the
// answer.
inline int32_t unitwidth(int32_t unr) {
  const monster *s = sizetemplate(unr);
  if (const int32_t side = fixedside(s)) return side;
  const monster &t = *s;
  const bool huge = (t.move & MV_HUGE) != 0;
  int32_t w = 0;
  cachedsprdim(t.spr, &w, nullptr, nullptr);
  if (w > HUGESPRITE) return 3;
  if (w > WIDESPRITE) return huge ? 3 : 2;
  return huge ? 3 : 1;
}
inline int32_t unitheight(int32_t unr) {
  const monster *s = sizetemplate(unr);
  if (const int32_t side = fixedside(s)) return side;
  const monster &t = *s;
  if (t.move & MV_HUGE) return 3;
  int32_t h = 0;
  cachedsprdim(t.spr, nullptr, &h, nullptr);
  if (h > HUGESPRITE) return 3;
  return h > WIDESPRITE ? 2 : 1;
}
int32_t unitsquares(int32_t unr);
