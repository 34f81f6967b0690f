#include "units/movetype.h"

#include "runtime/log.h"
#include "units/ability.h"
#include "units/folindex.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/spritefile.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

// What flying, floating or teleporting units pass over as if it were open land.
constexpr uint64_t FREEMOVERMASK = MV_HUGE | MV_SWAMP | MV_MOUNTAIN | MV_DESERT | MV_ARMYONLY | MV_SNOW |
                                   MV_SNOWWALKER | MV_MOUNTAINWALKER | MV_TERRAINFREE;

static bool hastemplate(int32_t unr) {
  return unr >= 0 && unr < MAXUNITS && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
}

uint64_t fullgmtor(int32_t unr, const char *tag) {
  if (unr < 0) return 0;
  if (!hastemplate(unr)) fatalexit(tag);
  const unit &u = unittab[unr];
  // The template's bits and its items'; a rooted unit cannot move. Most
  // units carry nothing, and then their own status word is the whole of it.
  uint64_t w = montab[u.mnr].move;
  uint64_t status = u.flags;
  if (!carriesnoitems(unr)) {
    for (int16_t item : u.items)
      if (item >= 0 && item < MAXITEMS) w |= itemtab[item].move;
    status = unitstatusflags(unr);
  }
  if (status & UST_ROOTED) w |= MV_STATIONARY;
  w = withderivedmoves(w);
  // The blessing of swift feet; the owner's few blessings are asked before
  // the template's long list, as most owners hold none.
  if (holdsblessings(u.owner) && getblessfx(u.owner, FX_FASTBLESS) != 0 &&
      blessingeligible(unr, montab[u.mnr].spec))
    w |= MV_FAST;
  return w;
}

// The word of one army member as the army sees it.
static uint64_t expandmove(uint64_t w) {
  if (w & (MV_FLYING | MV_FLOAT | MV_TELEPORT)) w |= FREEMOVERMASK;
  if (w & (MV_FLYING | MV_FLOAT)) w |= MV_WATER;
  return w;
}

// Can the army's ships carry every member that cannot swim: each such member
// of one square takes one place of the followers' transport, a larger one
// cannot board at all.
static bool shipscarry(int32_t cnr, int32_t own) {
  int32_t capacity = 0;
  for (int32_t u = firstfollower(cnr); u >= 0 && u <= unitlast; u = nextfollower(u))
    if (u != own && unittab[u].hp > 0 && unittab[u].fol == cnr) capacity += unitability(u, FX_TRANSPORT, FXSUM, nullptr, 0, nullptr);
  if (capacity < 1) return false;
  // Whether everyone fits does not hang on the order the members are met in,
  // so the commander's own unit is weighed first.
  const auto boards = [&capacity](int32_t u) {
    if (unittab[u].hp <= 0 || (gmt(u) & (MV_WATER | MV_FLOAT))) return true;
    return unitsquares(u) == 1 && --capacity >= 0;
  };
  if (!boards(own)) return false;
  for (int32_t u = firstfollower(cnr); u >= 0 && u <= unitlast; u = nextfollower(u))
    if (u != own && unittab[u].fol == cnr && !boards(u)) return false;
  return true;
}

uint64_t armymovetype(int32_t cnr) {
  if (cnr < 0 || cnr > comlast) return 0;
  const int32_t own = comtab[cnr].unr;
  if (own < 0 || own > unitlast) return 0;
  // The army starts from its commander's own word.
  const uint64_t owngmt = gmt(own);
  uint64_t army = expandmove(owngmt);
  bool noland = false, ship = (owngmt & MV_SHIPMOVE) != 0, slow = (owngmt & MV_SLOW) != 0;
  // Each follower's word narrows the army's.
  for (int32_t u = firstfollower(cnr); u >= 0 && u <= unitlast; u = nextfollower(u)) {
    const unit &s = unittab[u];
    if (u == own || s.hp <= 0 || s.fol != cnr) continue;
    uint64_t e = expandmove(gmt(u));
    if (e & MV_HUGE) e |= MV_DESERT | MV_ARMYONLY;
    if (e & MV_SHIPMOVE) e |= MV_ARMYONLY;
    army &= e;
    noland = noland || (e & MV_NOLAND);
    ship = ship || (e & MV_SHIPMOVE);
    slow = slow || (e & MV_SLOW);
  }
  // One follower bound to water, or one slow member, binds the army.
  if (noland) army |= MV_NOLAND;
  if (slow) army |= MV_SLOW;
  // An army with ships sails when they carry everyone who cannot swim.
  if (!ship) return army;
  return shipscarry(cnr, own) ? army | MV_SHIPMOVE | MV_WATER : army & ~MV_SHIPMOVE;
}

int32_t isflying(int32_t unr) {
  if (!hastemplate(unr)) return 0;
  const uint64_t w = gmt(unr);
  if (!(w & MV_FLYING)) return 0;
  return (w & MV_FLOAT) ? 2 : 1;
}

int32_t iswb(int32_t unr) { return (gmtor(unr, "iswb") & MV_WATER) ? 1 : 0; }

int32_t unitsquares(int32_t unr) { return unitwidth(unr) * unitheight(unr); }
