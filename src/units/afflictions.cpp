#include "units/afflictions.h"

#include <bit>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/predicates.h"
#include "units/unitflags.h"

constexpr int32_t FX_EXTRAEYES = fxid("extraeyes");
constexpr int32_t FX_NOEYES = fxid("noeyes");
constexpr int32_t FX_FALSELIFE = fxid("falselife");
constexpr int32_t FX_TANGLERES = fxid("tangleres");
constexpr int32_t FX_AFFRES = fxid("affres");
constexpr int32_t FX_WALLBODY = 420;  // a piece of a wall: neither decays, sleeps, is paralysed nor weakened
constexpr int32_t FX_TREEKIND = 418;  // 1 a tree, 2 a bush
constexpr int32_t FULLAFFRES = 100;   // affliction resistance that also keeps the eyes

constexpr uint64_t UST_MENTAL = UST_BATTLEFRIGHT | UST_FEEBLEMINDED | UST_TEMPINSANITY | UST_DEATHWISH;
constexpr uint64_t UST_EYES = UST_LOSTEYE | UST_LOSTEYE2 | UST_BLIND;

// The order in which healing takes afflictions away, worst first.
constexpr uint64_t healorder[] = {UST_FESTERING,   UST_BLIND,      UST_FEEBLEMINDED, UST_DEATHWISH,
                                  UST_BATTLEFRIGHT, UST_DEBILITATED, UST_CHESTWOUND,   UST_LOSTEYE2,
                                  UST_LOSTEYE,      UST_TEMPINSANITY, UST_NEVERHEAL};

static int32_t summed(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

static bool hastemplate(int32_t unr) { return unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS; }

// Neither eyes to lose nor eyes to be blinded.
static bool eyeless(int32_t unr) { return summed(unr, FX_NOEYES) > 0 || summed(unr, FX_EXTRAEYES) < -1; }

// An inanimate body without false life has no flesh to fester or to lose.
static bool lifeless(int32_t unr) {
  return (montab[unittab[unr].mnr].spec & SPEC_INANIMATE) && summed(unr, FX_FALSELIFE) < 1;
}

int32_t countafflictions(int32_t unr) {
  if (unr < 0) return 0;
  return std::popcount(unitstatusflags(unr) & UST_AFFLICTIONS);
}

void addeyestatus(int32_t unr, uint64_t bits) {
  if (unr < 0 || unr >= MAXUNITS) return;
  unit &u = unittab[unr];
  if (bits & UST_LOSTEYE) {
    if (eyeless(unr)) bits &= ~UST_LOSTEYE;
    else if ((u.flags & UST_LOSTEYE) && summed(unr, FX_EXTRAEYES) >= 0) bits |= UST_LOSTEYE2;
  }
  u.flags |= bits;
}

void addaffliction(int32_t unr, uint64_t mask) {
  if (unr < 0 || unr > unitlast) return;
  unit &u = unittab[unr];
  // A second horror mark may deepen into the greater one.
  if (mask == UST_HORRORMARK && (u.flags & UST_HORRORMARK) && rnd(100) < 10)
    mask = UST_HORRORMARK | UST_GREATHORRORMARK;
  // Fire and numbness undo each other instead of adding.
  if ((mask & UST_BURNING) && (u.flags & UST_NUMBNESS)) {
    u.flags &= ~UST_NUMBNESS;
    mask &= ~UST_BURNING;
  }
  if ((mask & UST_NUMBNESS) && (u.flags & UST_BURNING)) {
    u.flags &= ~UST_BURNING;
    mask &= ~UST_NUMBNESS;
  }
  // The afflictions take hold, except disease on a body that resists it.
  u.flags |= mask;
  if (unitmonsterflags(unr) & SPEC_DISEASERES) u.flags &= ~UST_DISEASED;
  // A body without eyes has no eye afflictions.
  if (eyeless(unr)) u.flags &= ~UST_EYES;
  // A mindless body has no mind to afflict, and disease takes the place of
  // festering.
  if (hastemplate(unr) && montab[u.mnr].mor == MINDLESSMORALE) u.flags &= ~UST_MENTAL;
  if (u.flags & UST_DISEASED) u.flags &= ~UST_FESTERING;
  // Resistance to entanglement frees the unit at once.
  if ((u.flags & UST_ENTANGLED) && summed(unr, FX_TANGLERES) > 0) u.flags &= ~UST_ENTANGLED;
}

int32_t affimmune(int32_t unr, uint64_t mask) {
  if (unr < 0) return 1;
  if (unr >= MAXUNITS || !hastemplate(unr)) fatalexit("ita: bad m");
  const monster &m = montab[unittab[unr].mnr];
  const uint64_t spec = unitmonsterflags(unr);
  if (spec & SPEC_DISEASERES) mask &= ~UST_DISEASED;
  if ((m.move & MV_IMMOBILE) || summed(unr, FX_TANGLERES) > 0) mask &= ~UST_ENTANGLED;
  if (m.move & MV_IMMOBILE) mask &= ~UST_EARTHGRIP;
  if (spec & SPEC_UNAGING) mask &= ~UST_DECAYING;
  if (monability(unittab[unr].mnr, FX_WALLBODY) > 0)
    mask &= ~(UST_DECAYING | UST_ASLEEP | UST_PARALYZED | UST_WEAKENED);
  if (monability(unittab[unr].mnr, FX_AFFRES) >= FULLAFFRES) mask &= ~UST_BLIND;
  return mask == 0;
}

int32_t resiststunmr(int32_t unr) {
  if (unr < 0) return 1;
  return rolldiceopenhalf(4, 2) < getmagicres(unr);
}

int32_t resiststunstr(int32_t unr) {
  if (unr < 0) return 1;
  if (unr >= MAXUNITS || !hastemplate(unr)) fatalexit("ita: bad m");
  return rolldiceopenhalf(4, 2) < montab[unittab[unr].mnr].str + gdd(unr);
}

int32_t animatetree(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || !hastemplate(unr)) return -1;
  switch (monability(unittab[unr].mnr, FX_TREEKIND)) {
    case 1:
      return mn2n("Animated Tree", 0);
    case 2:
      return mn2n("Animated Bush", 0);
    default:
      return -1;
  }
}

int32_t animatemushroom(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || !hastemplate(unr)) return -1;
  return monability(unittab[unr].mnr, fxid("fungus")) > 0 ? mn2n("Animated Mushroom", 0) : -1;
}

void randomaffliction(int32_t unr) {
  if (unr < 0 || unr > unitlast) return;
  const unit &u = unittab[unr];
  uint64_t bit = 0;
  switch (rnd(5)) {
    case 0:
      bit = (u.flags & UST_LOSTEYE) ? UST_LOSTEYE2 : UST_LOSTEYE;
      break;
    case 1:
      if (!isml(unr)) bit = rnd(100) < 75 ? UST_BATTLEFRIGHT : UST_DEATHWISH;
      break;
    case 2:
      bit = UST_CHESTWOUND;
      break;
    case 3:
      // A wound that never heals festers.
      if (u.flags & UST_NEVERHEAL) {
        fatalif(!hastemplate(unr), "isll");
        if (!lifeless(unr)) bit = UST_FESTERING;
      } else {
        bit = UST_NEVERHEAL;
      }
      break;
    default:
      bit = UST_DEBILITATED;
      break;
  }
  addaffliction(unr, bit);
}

int32_t healaffliction(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return 0;
  fatalif(!hastemplate(unr), "isll");
  uint64_t &flags = unittab[unr].flags;
  // A lifeless body is rid of disease and festering together.
  if (lifeless(unr)) {
    const bool diseased = flags & UST_DISEASED;
    flags &= ~(UST_DISEASED | UST_FESTERING);
    if (diseased) return 1;
  }
  // Disease heals before anything else.
  if (flags & UST_DISEASED) {
    flags &= ~UST_DISEASED;
    return 1;
  }
  // The other afflictions heal worst first.
  for (uint64_t b : healorder)
    if (flags & b) {
      flags &= ~b;
      return 1;
    }
  return 0;
}
