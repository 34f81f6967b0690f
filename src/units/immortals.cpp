#include "units/immortals.h"

#include <cstring>

#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/afflictions.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/squarequeries.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

constexpr int32_t FX_REFORMLOC = fxid("reformloc");
constexpr int32_t FX_HOMEPLANE = fxid("homeplane");
constexpr int32_t FX_DEATHPATH = 539;  // the path level that makes a Nekromant of a ghost or corpse
constexpr int32_t FX_MAGEPATH = 501;   // the path level of a Mage ghost or corpse
constexpr uint64_t UST_ATAVISM = bit(46);  // a reincarnated unit comes back as an Atavi Chief

// Terrain requirements of the re-forming squares.
constexpr int32_t TREQ_REINCARNATION = -2;
constexpr int32_t TREQ_BOG = -20;
constexpr int32_t TREQ_ANCESTORS = -42;
constexpr int32_t TREQ_HOMEPLANE = -69;
constexpr int32_t TREQ_GHOSTS = -70;

constexpr int32_t ANCESTORTRIES = 500000;
constexpr int32_t MAXREINCARNATIONHEALS = 100;

static int32_t best(int32_t unr, int32_t id) { return unitability(unr, id, FXBEST, nullptr, 0, nullptr); }

static bool isundeadtemplate(int32_t unr) { return (montab[unittab[unr].mnr].spec & SPEC_UNDEAD) != 0; }

// The main world, its Sky and Agartha count as one place.
static bool compatibleplanes(int32_t a, int32_t b) {
  const auto mainworld = [](int32_t p) { return p == PLANE_VELTMARK || p == PLANE_SKY || p == PLANE_AGARTHA; };
  return a == b || (mainworld(a) && mainworld(b));
}

// The special player who receives a being sent to its home plane.
static int32_t homeplaneowner(int32_t plane) {
  switch (plane) {
    case PLANE_CELESTIAL: return PL_CELESTIAL;
    case PLANE_INFERNO: return PL_INFERNO;
    case PLANE_HADES: return PL_HADES;
    case PLANE_VOID: return PL_HORRORS;
    default: return PL_INDEPENDENTS;
  }
}

// Is the square owned by the owner or an ally of it.
static bool ownedbyside(int32_t owner, int32_t x, int32_t y) {
  return onmap(x, y) && squares[x][y].owner >= 0 && sameteam(owner, squares[x][y].owner);
}

// A fixed square the unit may return to, when it lies on a plane that fits
// the plane of death and its side still holds it.
static bool fixedreturn(int32_t owner, int32_t plane, int32_t sx, int32_t sy, int32_t &x, int32_t &y) {
  if (plane != -1 && !compatibleplanes(plane, getplane(sx, sy))) return false;
  if (!ownedbyside(owner, sx, sy)) return false;
  x = sx;
  y = sy;
  return true;
}

void immortalhome(int32_t owner, int32_t unr, int32_t plane, int32_t &x, int32_t &y) {
  x = y = -1;
  if (unr < 0 || unr > unitlast) return;
  const int32_t r = best(unr, FX_REFORMLOC), h = best(unr, FX_HOMEPLANE);
  if (r == 0) {
    if (h != 0 && plane == h) {
      if (h <= planelast) randloc(h, TREQ_HOMEPLANE, x, y);
      return;
    }
    if (owner >= 0 && owner < MAXHUMANSLOTS) fixedreturn(owner, plane, homex[owner], homey[owner], x, y);
  } else if (r == FX_REFORMCREATION) {
    fixedreturn(owner, plane, unittab[unr].origx, unittab[unr].origy, x, y);
  } else if (!randownedloc(owner, h != 0 ? h : plane, r, &x, &y) && (plane == PLANE_SKY || plane == PLANE_AGARTHA)) {
    randownedloc(owner, PLANE_VELTMARK, r, &x, &y);
  }
}

int32_t unitplane(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return -1;
  return getplane(unittab[unr].x, unittab[unr].y);
}

int32_t isimmortal(int32_t unr) {
  if (unr < 0 || unr > unitlast) return 0;
  const unit &u = unittab[unr];
  if ((u.flags2 & BONUS_HASSIMULACRUM) || (unitmonsterflags(unr) & SPEC_IMMORTAL)) return 1;
  if ((u.flags2 & (BONUS_GHOSTRETURN | BONUS_BOGRETURN)) && !isundeadtemplate(unr)) return 1;
  if (u.flags2 & BONUS_ANCESTRAL) return 1;
  return best(unr, FX_REINCARNATION) > 0 || best(unr, FX_SOULBOUND) > 0 || best(unr, FX_HOMEPLANE) > 0;
}

// The out values of a return.
struct reform {
  int32_t &x, &y, &mnr, &owner;
};

// A sold soul goes to a random living unit of its master's template and
// serves that unit's owner; without one it is lost. False when the unit has
// sold no soul.
static bool soulmaster(int32_t unr, bool doit, reform &r) {
  unit &u = unittab[unr];
  int32_t slot = 0;
  while (slot < MAXUFX && u.ufx[slot] != 0 && !(u.ufx[slot] == FX_SOULMASTER && u.ufxval[slot] != 0)) slot++;
  if (slot == MAXUFX || u.ufx[slot] == 0) return false;
  const int32_t m = u.ufxval[slot];
  if (doit) {
    u.ufx[slot] = -1;
    u.ufxval[slot] = 0;
  }
  const int32_t master = randomunitofmon(-1, m);
  logdebug1("immortal-reformloc: %s soulgoto %s, master %s", unitname(unr),
            m >= 0 && m < MAXMONSTERS ? montab[m].name : "", unitname(master));
  if (master < 0) return true;
  r.x = unittab[master].x;
  r.y = unittab[master].y;
  const int32_t soulform = best(unr, FX_SOULTEMPLATE);
  r.mnr = soulform > 0 ? soulform : mn2n("Devil", 0);
  r.owner = unittab[master].owner;
  return true;
}

// The living simulacrum of the same owner and template (and, for a
// commander, of the same name) gives up its body.
static bool simulacrum(int32_t unr, bool doit, reform &r) {
  const unit &u = unittab[unr];
  const int32_t cnr = unitcom(unr);
  for (int32_t s = 0; s <= unitlast; s++) {
    const unit &t = unittab[s];
    if (s == unr || t.hp <= 0 || t.owner != u.owner || t.mnr != u.mnr || !(t.flags2 & BONUS_SIMULACRUM) || t.x <= 0)
      continue;
    if (cnr >= 0) {
      const int32_t scnr = unitcom(s);
      if (scnr < 0 || strcmp(comtab[scnr].name, comtab[cnr].name) != 0) continue;
    }
    r.x = t.x;
    r.y = t.y;
    if (doit) {
      unittab[unr].flags = t.flags;
      killunit(s);
    }
    return true;
  }
  return false;
}

// The variant of a ghost or corpse: the named template's stronger forms follow it.
static int32_t pathvariant(const char *name, int32_t level) {
  const int32_t m = mn2n(name, 0);
  if (m < 0) return -1;
  return m + (level < 2 ? 0 : level == 2 ? 1 : 2);
}

// A ghost haunts a place of the dead; a corpse rises at its creation square.
static bool ghostorcorpse(int32_t unr, int32_t deathplane, reform &r) {
  const unit &u = unittab[unr];
  const int32_t death = monability(u.mnr, FX_DEATHPATH);
  const bool nekromant = death >= 1;
  const int32_t level = nekromant ? (death < 2 ? death : 2) : monability(u.mnr, FX_MAGEPATH);
  if (u.flags2 & BONUS_GHOSTNOTCORPSE) {
    if (!randownedloc(u.owner, deathplane, TREQ_GHOSTS, &r.x, &r.y) && !randloc(deathplane, TREQ_GHOSTS, r.x, r.y))
      return false;
    r.mnr = pathvariant(nekromant ? "Ghost Nekromant" : "Ghost Mage", level);
    return true;
  }
  if (!fixedreturn(u.owner, deathplane, u.origx, u.origy, r.x, r.y)) return false;
  r.mnr = pathvariant(nekromant ? "Corpse Nekromant" : "Corpse Mage", level);
  return true;
}

// An ancestor returns to Hades with an honour guard.
static bool ancestral(int32_t unr, bool doit, reform &r) {
  if (planelast < PLANE_HADES) return false;
  const plane &h = planes[PLANE_HADES];
  const int32_t owner = unittab[unr].owner;
  for (int32_t n = 0; n < ANCESTORTRIES; n++) {
    const int32_t x = h.x0 + (h.w > 1 ? rnd(h.w) : 0);
    const int32_t y = h.y0 + (h.h > 1 ? rnd(h.h) : 0);
    if (!checktreq(TREQ_ANCESTORS, x, y)) continue;
    const int32_t d = squares[x][y].defender;
    if (squnits[x][y] != 0 && (d < 0 || !sameteam(owner, d))) continue;
    r.x = x;
    r.y = y;
    r.mnr = mn2n("Ancestral Leader", 0);
    if (doit) {
      const int32_t leader = unitcom(unr);
      populate(x, y, "Ancestral Warrior", rolldiceopenhalf(6, 2), owner, leader);
      populate(x, y, "Ancestral Archer", rolldieopenhalf(6), owner, leader);
    }
    return true;
  }
  return false;
}

// A reincarnated unit is born again on its side's land, healed.
static bool reincarnation(int32_t unr, int32_t deathplane, bool doit, reform &r) {
  unit &u = unittab[unr];
  if (!randownedloc(u.owner, deathplane, TREQ_REINCARNATION, &r.x, &r.y)) return false;
  if (u.flags & UST_ATAVISM) r.mnr = mn2n("Atavi Chief", 0);
  if (doit) {
    for (int32_t n = 0; n < MAXREINCARNATIONHEALS && healaffliction(unr); n++) {
    }
    u.flags &= ~UST_ATAVISM;
  }
  return true;
}

// A being of another plane goes home unless it died there.
static void homeplane(int32_t unr, int32_t deathplane, reform &r) {
  const int32_t h = best(unr, FX_HOMEPLANE);
  if (deathplane == h || compatibleplanes(deathplane, h)) return;
  const int32_t d = homeplaneowner(h);
  immortalhome(d, unr, h, r.x, r.y);
  if (r.x >= 0 && best(unr, FX_KEEPOWNERHOME) < 1) r.owner = d;
}

void immortalreformloc(int32_t unr, int32_t deathplane, int32_t &x, int32_t &y, int32_t &newmnr, int32_t &newowner,
                       int32_t doit) {
  x = y = newmnr = newowner = -1;
  if (unr < 0 || unr > unitlast || unittab[unr].owner < 0) return;
  reform r{x, y, newmnr, newowner};
  unit &u = unittab[unr];
  // The ways back are tried in turn and the first that finds a square decides.
  // A sold soul settles it even when its master is gone.
  if (soulmaster(unr, doit, r)) return;
  // An immortal re-forms at its standard square when there is one.
  if (unitmonsterflags(unr) & SPEC_IMMORTAL) {
    immortalhome(u.owner, unr, deathplane, x, y);
    if (x >= 0) return;
  }
  // A simulacrum gives up its body.
  if ((u.flags2 & BONUS_HASSIMULACRUM) && simulacrum(unr, doit, r)) return;
  // Only a body that was not undead already returns as a ghost or a corpse.
  if ((u.flags2 & BONUS_GHOSTRETURN) && !isundeadtemplate(unr) && ghostorcorpse(unr, deathplane, r)) return;
  // The ancestors' call is answered once.
  if ((u.flags2 & BONUS_ANCESTRAL) && deathplane != PLANE_HADES) {
    if (doit) u.flags2 &= ~BONUS_ANCESTRAL;
    if (ancestral(unr, doit, r)) return;
  }
  // A living body rises as a bog witch in a bog of its side: on the plane of
  // death when that is the Celestial Plane or lies past Agartha, else on the
  // main world.
  if ((u.flags2 & BONUS_BOGRETURN) && !isundeadtemplate(unr)) {
    const int32_t plane = deathplane == PLANE_CELESTIAL || deathplane > PLANE_AGARTHA ? deathplane : PLANES_MAIN;
    if (randownedloc(u.owner, plane, TREQ_BOG, &x, &y)) {
      newmnr = mn2n("Bog Witch", 0);
      return;
    }
  }
  // A mindless body is not reincarnated.
  if (best(unr, FX_REINCARNATION) > 0 && !isml(unr) && reincarnation(unr, deathplane, doit, r)) return;
  // Failing all else, a being of another plane may still go home.
  if (best(unr, FX_HOMEPLANE) > 0) homeplane(unr, deathplane, r);
}
