#include "units/combat.h"

#include "units/ability.h"
#include "units/montab.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

// Abilities of the hit points with no keyword.
constexpr int32_t FX_HPBONUS = 20;    // hit points added
constexpr int32_t FX_HPGROWTH = 112;  // hit points added with a twentieth of the template's

int32_t getmaxhp(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) return 0;
  const unit &u = unittab[unr];
  const int32_t base = montab[u.mnr].hp;
  // 1. Experience: one for each of the first three steps, two for the fourth.
  int32_t h = base + (u.xp >= XPSTEP1) + (u.xp >= XPSTEP2) + (u.xp >= XPSTEP3) + 2 * (u.xp >= XPSTEP4);
  // 2. Wounds.
  const uint64_t status = unitstatusflags(unr);
  if (status & UST_CHESTWOUND) h = h * 8 / 10;
  if (status & UST_NEVERHEAL) h = h * 8 / 10;
  // 3-6.
  const uint64_t bonus = unitbonusflags(unr);
  if (bonus & BONUS_PRIMAL) h += h / 2;
  const int32_t growth = unitability(unr, FX_HPGROWTH, FXSUM, nullptr, 0, nullptr);
  if (growth > 0) h += growth + (base + 19) / 20;
  h += unitability(unr, FX_HPBONUS, FXSUM, nullptr, 0, nullptr);
  if (bonus & BONUS_CHAMPION) h += base / 5;
  // 7.
  return h < 2 ? 1 : h;
}
