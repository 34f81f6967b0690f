#include "units/ability.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/folindex.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squareunits.h"
#include "worldgen/planes.h"

int32_t sightunit = -1;

constexpr int32_t MAXFINDCANDIDATES = 1000;

int32_t getblessfx(int32_t player, int32_t id) {
  if (!holdsblessings(player)) return 0;
  for (const auto &pair : playertab[player].blessfx) {
    if (pair[0] == 0) break;
    if (pair[0] == id) return pair[1];
  }
  return 0;
}

// Items: a slot holding the same item as the nearest earlier filled slot is
// the second half of one item and counts once.
static int32_t itemsability(const unit &u, int32_t id, int32_t mode, int32_t v, char *namebuf, int32_t namesize,
                            int32_t *itemout) {
  int32_t previous = -1;
  for (int16_t item : u.items) {
    if (item == -1) continue;
    const bool repeat = item == previous;
    previous = item;
    if (repeat) continue;
    const int32_t w = itemability(item, id, 0);
    if (mode == FXBEST) {
      if (w == 0) continue;
      v = v == 0 || w > v ? w : v;
    } else {
      v += w;
    }
    if (namebuf && namesize > 0 && namebuf[0] == 0 && item < MAXITEMS)
      snprintf(namebuf, static_cast<size_t>(namesize), "%s", itemtab[item].boundmon);
    if (itemout && *itemout == -1) *itemout = item;
  }
  return v;
}

// Whose blessings reach the unit: blessed, holy (its items counted), or a
// template that takes dark blessings or the owner's blessings.
static bool blessingsreach(int32_t unr) {
  if (unitbonusflags(unr) & BONUS_BLESSABLE) return true;
  if (unitmonsterflags(unr) & SPEC_HOLY) return true;
  const int32_t mnr = unittab[unr].mnr;
  return monability(mnr, FX_DARKBLESS) > 0 || monability(mnr, FX_BLESSABLE) > 0;
}

// unitability of a unit that has a template, once the outputs are emptied.
static int32_t fullability(int32_t unr, int32_t id, int32_t mode, char *namebuf, int32_t namesize,
                           int32_t *itemout) {
  const unit &u = unittab[unr];
  // Template and items; empty slots add nothing and name nothing.
  int32_t v = monability(u.mnr, id);
  if (!carriesnoitems(unr)) v = itemsability(u, id, mode, v, namebuf, namesize, itemout);
  // Blessings count once, in both modes. Most owners have no blessing of the
  // id, and then whether one would reach the unit does not matter.
  if (holdsblessings(u.owner)) {
    const int32_t bless = getblessfx(u.owner, id);
    if (bless != 0 && blessingsreach(unr)) v += bless;
  }
  // The unit's own extra slot: added to the sum, or the larger of the two.
  // Most units have no extra slot, and then the template and items decide.
  if (u.ufx[0] == 0) return v;
  const int32_t e = getextraability(unr, id);
  if (mode == FXSUM) return v + e;
  return e == 0 || v > e ? v : e;
}

int32_t fullunitability(int32_t unr, int32_t id, int32_t mode, char *namebuf, int32_t namesize, int32_t *itemout) {
  // The outputs start empty; bad numbers have no abilities.
  if (namebuf && namesize > 0) namebuf[0] = 0;
  if (itemout) *itemout = -1;
  if (id <= 0 || unr < 0 || unr > unitlast) return 0;
  const unit &u = unittab[unr];
  if (u.mnr < 0 || u.mnr >= MAXMONSTERS) return 0;
  // The template's value is the whole answer of a plain unit, also when the
  // outputs are asked for.
  if (u.ufx[0] == 0 && carriesnoitems(unr) && !holdsblessings(u.owner)) return monability(u.mnr, id);
  return fullability(unr, id, mode, namebuf, namesize, itemout);
}

void unitabilities(int32_t unr, const int32_t *ids, int32_t n, int32_t *out) {
  // A unit without items, extra slots or blessings has its template's
  // values, each the first pair with the id: one walk finds them all.
  const bool templateonly = n <= 32 && unr >= 0 && unr <= unitlast && unittab[unr].mnr >= 0 &&
                            unittab[unr].mnr < MAXMONSTERS && unittab[unr].ufx[0] == 0 && carriesnoitems(unr) &&
                            !holdsblessings(unittab[unr].owner);
  if (!templateonly) {
    for (int32_t i = 0; i < n; i++) out[i] = fullunitability(unr, ids[i], FXSUM, nullptr, 0, nullptr);
    return;
  }
  // Ids the template's mask rules out stay 0 without the walk; outside a
  // run of lookups every bit is set and every id is walked for.
  const int32_t mnr = unittab[unr].mnr;
  const uint64_t mask = monmask(mnr);
  uint32_t missing = 0;
  for (int32_t i = 0; i < n; i++) {
    out[i] = 0;
    if (ids[i] > 0 && (mask & fxbit(ids[i]))) missing |= uint32_t{1} << i;
  }
  for (const fxpair &p : montab[mnr].fx) {
    if (p.id == 0 || missing == 0) break;
    for (uint32_t left = missing; left != 0; left &= left - 1) {
      const int32_t i = std::countr_zero(left);
      if (p.id != ids[i]) continue;
      out[i] = p.value;
      missing &= ~(uint32_t{1} << i);
    }
  }
}

int32_t runability(int32_t unr, int32_t id, int32_t mode, abilityrun &run) {
  if (unr < 0 || unr > unitlast) return 0;
  const unit &u = unittab[unr];
  const bool plain = u.ufx[0] == 0 && carriesnoitems(unr);
  if (!plain) return unitability(unr, id, mode, nullptr, 0, nullptr);
  if (u.mnr == run.mnr && u.owner == run.owner) return run.value;
  const int32_t v = unitability(unr, id, mode, nullptr, 0, nullptr);
  // Whether a blessing reaches a unit depends on the unit's own state.
  if (u.owner < 0 || getblessfx(u.owner, id) == 0) run = {u.mnr, u.owner, v};
  return v;
}

void setextraability(int32_t unr, int32_t id, int32_t value) {
  if (unr < 0 || unr >= MAXUNITS) return;
  unit &u = unittab[unr];
  for (int i = 0; i < MAXUFX; i++) {
    const int16_t slot = u.ufx[i];
    if (slot != 0 && slot != -1 && slot != id) continue;
    u.ufx[i] = static_cast<int16_t>(id);
    u.ufxval[i] = value;
    // Writing into the end of the list moves the end one slot on.
    if (slot == 0 && i + 1 < MAXUFX) u.ufx[i + 1] = 0;
    return;
  }
}

int32_t getextraability(int32_t unr, int32_t id) {
  if (unr < 0 || unr >= MAXUNITS) return 0;
  const unit &u = unittab[unr];
  for (int i = 0; i < MAXUFX && u.ufx[i] != 0; i++)
    if (u.ufx[i] == id) return u.ufxval[i];
  return 0;
}

int32_t comability(int32_t cnr, int32_t id, int32_t mode) {
  const int32_t unr = cnr < 0 || cnr > comlast ? -1 : comtab[cnr].unr;
  return unitability(unr, id, mode, nullptr, 0, nullptr);
}

// One member's value folded into a running result: the sum (which a member
// without the ability lifts back to 0 when it is negative) or the best value
// above 0, earlier units winning ties. sightunit follows the member that
// changed the result last.
static void foldmember(int32_t unr, int32_t w, bool sum, int32_t &result) {
  if (sum) {
    if (w != 0) {
      sightunit = unr;
      result += w;
    } else if (result < 0) {
      sightunit = unr;
      result = 0;
    }
  } else if (w > result) {
    sightunit = unr;
    result = w;
  }
}

int32_t armyability(int32_t cnr, int32_t id, int32_t sum, int32_t mode) {
  sightunit = -1;
  if (cnr < 0 || cnr > comlast || unitlast < 0) return 0;
  const int32_t own = comtab[cnr].unr;
  int32_t result = 0;
  checkfollowerlinks();
  // The members in unit order, the commander's own unit in its place among
  // its followers: ties and sightunit depend on the order.
  const bool ownlisted = own >= 0 && own <= unitlast;
  bool owndone = !ownlisted;
  for (int32_t u = firstfollower(cnr); u >= 0 && u <= unitlast; u = nextfollower(u)) {
    if (!owndone && own <= u) {
      foldmember(own, unitability(own, id, mode, nullptr, 0, nullptr), sum, result);
      owndone = true;
      if (u == own) continue;
    }
    const unit &s = unittab[u];
    if (s.hp > 0 && s.fol == cnr) foldmember(u, unitability(u, id, mode, nullptr, 0, nullptr), sum, result);
  }
  if (!owndone) foldmember(own, unitability(own, id, mode, nullptr, 0, nullptr), sum, result);
  return result;
}

int32_t squareability(int32_t owner, int32_t x, int32_t y, int32_t id, int32_t sum) {
  sightunit = -1;
  if (x < 0 || y < 0) return 0;
  int32_t result = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (s.hp > 0 && s.x == x && s.y == y && (owner == -1 || s.owner == owner))
      foldmember(u, unitability(u, id, FXSUM, nullptr, 0, nullptr), sum, result);
  }
  return result;
}

int32_t bestcomsightonsq(int32_t player, int32_t x, int32_t y) {
  sightunit = -1;
  if (x < 0 || y < 0) return 0;
  int32_t best = 0;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u > unitlast) continue;
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.x != x || s.y != y) continue;
    if (player != -1 && !sameteam(s.owner, player)) continue;
    foldmember(u, unitability(u, FX_FARSIGHTSEA, FXBEST, nullptr, 0, nullptr), false, best);
  }
  return best;
}

// Does a plane belong to the planes a search asks for: one plane, -1 all but
// the map view's work plane, -2 the main world with its Sky and Agartha.
static bool findplane(int32_t code, int32_t p) {
  if (code >= 0) return p == code;
  if (code == PLANES_ALL) return p != PLANE_VELTMARK2;
  if (code == PLANES_MAIN) return p == PLANE_VELTMARK || p == PLANE_SKY || p == PLANE_AGARTHA;
  return false;
}

int32_t findunitbyability(int32_t owner, int32_t plane, int32_t x, int32_t y, int32_t id, int32_t min,
                          int32_t max, int32_t random) {
  // A given square on another plane than the one asked for holds nobody.
  if (x != -1 && plane >= 0 && getplane(x, y) != plane) return -1;
  int32_t candidates[MAXFINDCANDIDATES];
  int32_t count = 0;
  // A given square's units are walked alone, in the same order.
  const bool onsquare = x != -1;
  for (int32_t u = onsquare ? sqwalkfirst(x, y) : 0; u >= 0 && u <= unitlast && count < MAXFINDCANDIDATES;
       u = onsquare ? sqwalknext(u, x, y) : u + 1) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || (owner != -1 && s.owner != owner)) continue;
    if (x == -1) {
      const int32_t p = getplane(s.x, s.y);
      if (p < 0 || !findplane(plane, p)) continue;
    } else if (s.x != x || s.y != y) {
      continue;
    }
    const int32_t v = unitability(u, id, FXBEST, nullptr, 0, nullptr);
    if (v < min || v > max) continue;
    if (!random) return u;
    candidates[count++] = u;
  }
  if (count == 0) return -1;
  return count == 1 ? candidates[0] : candidates[rnd(count)];
}
