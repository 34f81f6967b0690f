#include "battle/batmove.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "battle/advance.h"
#include "battle/batlog.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/deploycells.h"
#include "battle/fightloop.h"
#include "battle/freecells.h"
#include "battle/hit.h"
#include "battle/joinfight.h"
#include "battle/weaponattack.h"
#include "battle/weaponhit.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/sound.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/combat.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

namespace {

constexpr uint64_t LOBBING = bit(33);  // reaches across the siege wall

void runfor(int32_t ms) {
  if (batsteps.display) batsteps.display(ms);
}

// The earth's sound and picture over the unit's cells.
void earthfx(int32_t u, int32_t col, int32_t row) {
  playfx(SND_EARTH, 0);
  if (!drawvisfxhook) return;
  for (int32_t c = col; c < col + unitwidth(u); c++)
    for (int32_t r = row; r < row + unitheight(u); r++) drawvisfxhook(VFX_EARTH, c, r);
}

void surfaced(int32_t u) {
  unittab[u].x = batx;
  unittab[u].y = baty;
  int32_t col, row;
  if (findbatunit(u, col, row)) earthfx(u, col, row);
}

struct displaced {
  int32_t unr, col, row;
};

// Takes a unit standing in the way off the grid, from its terrain cell too;
// the obstacle it made goes with it unless units could stand on it.
void liftoff(int32_t v) {
  int32_t vc, vr;
  if (findbatunit(v, vc, vr)) setbatunit(batcell(vc, vr), -1);
  // While the grid indexes its piece layer it can tell that the unit is no
  // piece anywhere, and the walk of every cell is spared.
  if (batpieceabsent(v)) return;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      batsquare &s = battlefield[c * BATROWS + r];
      if (s.terr != v) continue;
      s.terr = -1;
      if (!(unittab[v].mnr >= 0 && (montab[unittab[v].mnr].spec & SPEC_WALKON))) s.flags &= ~(BSQ_BLOCKED | BSQ_ROCK);
      batgroundchangedat(c, r);
      return;
    }
}

// The limited speed of a flyer: up to the first mobile unit in its row ahead.
int32_t limitedspeed(int32_t u, int32_t x, int32_t y, int32_t dir, int32_t limit) {
  for (int32_t k = 1; k < limit; k++) {
    const int32_t v = getbatunit(x + k * dir, y);
    if (v < 0 || v == u) continue;
    if (isim(v) || (montab[unittab[v].mnr].move & (MV_BATTLESLOW | MV_BATTLESLOW2))) continue;
    if (debuglevel >= 2) logdebug2("%s limit speed %d -> %d\n", unitname(u), limit, k);
    return k;
  }
  return limit;
}

}  // namespace

int32_t fightmove(int32_t u, int32_t col, int32_t row, int32_t mode, int32_t slide) {
  if (col < 0 || row < 0 || col >= batwidth || row >= BATROWS) return 0;
  if (debuglevel >= 2) logdebug2("%s[%d] fightmove to %d,%d (mode %d)\n", unitname(u), u, col, row, mode);
  if (!canstandat(u, col, row, mode)) return 0;
  int32_t oldcol, oldrow;
  const bool hadcell = findbatunit(u, oldcol, oldrow) != 0;

  // Lift whoever stands in the new footprint.
  displaced moved[MAXDISPLACED];
  int32_t n = 0;
  for (int32_t c = col; c < col + unitwidth(u); c++)
    for (int32_t r = row; r < row + unitheight(u); r++) {
      const int32_t v = getbatunit(c, r);
      if (v < 0 || v == u) continue;
      if (debuglevel >= 2) logdebug2("displacing %s at %d,%d\n", unitname(v), c, r);
      if (n >= MAXDISPLACED) fatalexit("too many displaced");
      moved[n++] = {v, c, r};
      liftoff(v);
    }

  // Put the mover down.
  if (hadcell) {
    batsquare *old = batcell(oldcol, oldrow);
    setbatunit(old, -1);
    std::fill(old->anim, old->anim + 4, 0);
  }
  batsquare *to = batcell(col, row);
  setbatunit(to, u);
  if (hadcell && slide) {
    to->anim[0] = static_cast<int16_t>(-SLIDEOFFSET * (col - oldcol));
    to->anim[1] = static_cast<int16_t>(SLIDEOFFSET * (oldrow - row));
  }
  if (hadcell && col != oldcol) batbytes(u)[BATFACING] = col > oldcol ? 1 : FACELEFT;

  // Most moves push nobody aside, and then the mover's trampling is not
  // asked about.
  if (n == 0) return 1;

  // Allies step round to the mover's far side when it moved sideways; the
  // rest rejoin the fight near where they stood, trampled if the mover
  // tramples them.
  const bool sideways = hadcell && col != oldcol;
  const int32_t trample = ab(u, FX_TRAMPLE), tunnel = ab(u, FX_TUNNELMOVE);
  const bool panicked = (unitstatusflags(u) & UST_PANICKED) != 0;
  bool trampled = false;
  for (int32_t i = 0; i < n; i++) {
    const displaced &d = moved[i];
    const bool ally = allied(d.unr, u);
    const int32_t farcol = col < oldcol ? col + unitwidth(u) : col - 1;
    if (ally && sideways && farcol >= 0 && canstandat(d.unr, farcol, d.row, STAND_NEW))
      displacehere(d.unr, farcol, d.row);
    else
      putintofight(d.unr, d.col, d.row, STAND_NEW);
    if (tunnel <= 0 && trample <= 0) continue;
    if (tunnel <= 0 && ally && !panicked) continue;
    if (!trampled) battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s tramples", unitname(u));
    trampled = true;
    weaponhit(u, d.unr, WPN_TRAMPLE, std::max(tunnel, trample), HITPRIMARY, 1, nullptr, 0);
    if (i == n - 1) {
      playfx(SND_TRAMPLED, 0);
      settlebatanim(-1);
      runfor(batpace / 2);
    }
  }
  return 1;
}

int32_t flymove(int32_t u) {
  const int32_t rk = advancerank(u);
  const bool defending = onsideof(u, batdef);
  const int32_t dir = defending ? -1 : 1;
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return 1;
  const int32_t mid = batwidth / 2;
  if (defending ? x < mid : x >= mid) return 0;
  int32_t dist;
  nearestenemy(u, dist);
  if (dist <= 2 && ab(u, FX_TRAMPLE) <= 0) return 1;

  // How far it flies: front ranks at full speed, the others no further than
  // their own front line unless none is left.
  const bool eager = temporaryorberserk(u);
  int32_t n = FLYSPEED;
  if (rk <= 0) {
    if (defending && (batcell(x, y)->flags & BSQ_COVER)) {
      const batsquare *left = batcell(x - 1, y);
      if (left && (left->flags & BSQ_COVER) && canstandat(u, x - 1, y, STAND_EMPTY) && deployhere(u, x - 1, y, 0))
        fightmove(u, x - 1, y, STAND_ALLIES, 1);
      return 1;
    }
    if (!hasrangeatleast(u, 4, 1) && crupto(unittab[u].owner, rk + 1, 1, 1) < 1) {
      n = eager ? FLYSPEED : limitedspeed(u, x, y, dir, FLYSPEED);
    } else {
      if ((rk == -1 && dist <= 20) || (rk == 0 && dist < 13)) return 1;
      if (!eager)
        n = dist > 41 ? limitedspeed(u, x, y, dir, FLYSPEED) : 1;
      else
        n = dist < 42 ? 1 : FLYSPEED;
    }
  }

  for (int32_t k = n; k >= 1; k--) {
    const int32_t c = x + k * dir;
    if (!(!defending || batgates != 0 || c > wallx || eager)) continue;
    if (deployhere(u, c, y, 0) && fightmove(u, c, y, STAND_ALLIES, 1)) return 1;
  }
  return defending && batgates == 0 ? 1 : 0;
}

int32_t tunnelmove(int32_t u) {
  if (debuglevel >= 2) logdebug2("tunnelmove %s\n", unitname(u));
  if (advancerank(u) <= 0) return 0;
  unit &un = unittab[u];
  if (un.x != BURROWED2) {
    int32_t x, y;
    if (!findbatsquare(u, x, y)) return 0;
    const int32_t t = getbatterr(x, y, 0);
    if (t >= 0 && ab(t, FX_NOBURROW) > 0) return 0;
    earthfx(u, x, y);
    removefrombattlefield(u);
    un.x = BURROWED2;
    noteburrowed(u);
    battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s burrows", unitname(u));
    return 1;
  }
  if (debuglevel >= 2) logdebug2("tunnelmove-7 %s\n", unitname(u));
  for (int32_t q = 0; q < SURFACETRIES; q++) {
    const int32_t t = randomnearunit(u, NEARANYRANGE, 9, 1, LOBBING);
    if (t < 0) return 0;
    int32_t tx, ty;
    if (!findbatsquare(t, tx, ty)) return 0;
    if (unitsquares(u) > 4) {
      tx--;
      ty--;
    }
    if (rnd(100) <= 4) {
      tx += rnd(3) - 1;
      ty += rnd(3) - 1;
    }
    const int32_t s = unitsquares(t);
    const int32_t spread = s >= 5 ? 7 : s < 2 ? 3 : 5;
    const int32_t off = s < 2 ? -1 : -2;
    const int32_t c = tx + off + rnd(spread);
    const int32_t r = ty + off + rnd(spread);
    if (fightmove(u, c, r, STAND_NEW, 0)) {
      surfaced(u);
      return 1;
    }
  }
  return 0;
}

int32_t siegebur(int32_t u) {
  if (debuglevel >= 2) logdebug2("siegebur %s (r%d)\n", unitname(u), batround);
  unit &un = unittab[u];
  if (un.x == BURROWED1) {
    if (debuglevel >= 2) logdebug2("siegebur-8 %s\n", unitname(u));
    for (int32_t q = 0; q < SURFACETRIES; q++) {
      const int32_t t = randomnearunit(u, NEARANYRANGE, 9, 1, LOBBING);
      int32_t c, r;
      if (t < 0) {
        logdebug2("  siege notarg (q%d)\n", q);
        c = batwidth / 4 + (batwidth > 3 ? rnd(batwidth / 2) : 0);
        r = rnd(BATROWS - 2) + 1;
      } else if (!findbatsquare(t, c, r)) {
        if (debuglevel >= 2) logdebug2("  siege nobatpos for %s (q%d)\n", unitname(t), q);
        continue;
      }
      // The spread widens once half the tries have failed.
      const int32_t spread = q < SURFACETRIES / 2 ? 11 : 15;
      const int32_t off = q < SURFACETRIES / 2 ? -5 : -7;
      c = std::clamp(c + rnd(spread) + off, 0, batwidth - 1);
      r = std::clamp(r + rnd(spread) + off, 0, BATROWS - 1);
      if (fightmove(u, c, r, STAND_NEW, 0)) {
        surfaced(u);
        return 1;
      }
      logdebug2("  siege fightmove failed (q%d)\n", q);
    }
    logdebug2("  siegebur-8 failed\n");
    return 0;
  }
  if (batround > FIRSTROUND || !onsideof(u, batatt) || !batsiege) return 0;
  if (rnd(100) >= ab(u, FX_SIEGETUNNEL)) return 0;
  int32_t x, y;
  if (findbatsquare(u, x, y)) earthfx(u, x, y);
  removefrombattlefield(u);
  un.x = BURROWED1;
  noteburrowed(u);
  battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s burrows", unitname(u));
  return 1;
}

// Whether any of the cell's offsets is set, the four read at once: most
// cells of a field have none, and the settling passes over all of them.
static bool sliding(const batsquare &s) {
  static_assert(sizeof s.anim == sizeof(uint64_t));
  uint64_t offsets;
  std::memcpy(&offsets, s.anim, sizeof offsets);
  return offsets != 0;
}

void settlebatanim(int32_t steps) {
  if (steps < 0) steps = SETTLEFOREVER;
  const int32_t cells = batwidth * BATROWS;
  // With no display to show the steps between, all of them are taken at
  // once: an offset loses SLIDESTEP a step until it is within SLIDESTEP of
  // 0, and then it is 0.
  if (!batsteps.display) {
    const int64_t take = int64_t{SLIDESTEP} * steps;
    for (int32_t i = 0; i < cells; i++) {
      if (!sliding(battlefield[i])) continue;
      for (int16_t &a : battlefield[i].anim) {
        if (a == 0) continue;
        a = static_cast<int16_t>(std::abs(a) <= take ? 0 : a > 0 ? a - take : a + take);
      }
    }
    return;
  }
  for (int32_t k = 0; k < steps; k++) {
    bool any = false;
    for (int32_t i = 0; i < cells; i++) {
      if (!sliding(battlefield[i])) continue;
      any = true;
      for (int16_t &a : battlefield[i].anim)
        if (a != 0) a = static_cast<int16_t>(std::abs(a) <= SLIDESTEP ? 0 : a > 0 ? a - SLIDESTEP : a + SLIDESTEP);
    }
    if (!any) return;
    runfor(batpace / 400);
  }
}
