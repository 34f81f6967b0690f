/*
 * Settles one player's slot in five steps that slotupkeep runs in a fixed order on the shared
 * player, unit and square tables. Recruitment spends stock and units through random picks of
 * standing orders. Flagged units then leave Hades, and cloaks are dealt afterwards by where units
 * now stand. Temporary units go next, and a last pass over the grid updates the player's ownership
 * counts.
 */
#include "turn/slotupkeep.h"

#include <cstddef>
#include <cstring>

#include "classes/citadels.h"
#include "classes/players.h"
#include "classes/resources.h"
#include "classes/shoplist.h"
#include "magic/ritualcosts.h"
#include "magic/teleport.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "units/checker.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitrules.h"
#include "world/prefetch.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "worldgen/planes.h"
#include "worldgen/planeshift.h"


// The first shop entry that sells the template, -1 none.
static int32_t shopentryof(const player &pl, int32_t mnr) {
  // The bound includes nshop itself, so it serves as the last index; MAXSHOPENTRIES keeps the scan
  // inside the tables.
  for (int32_t n = 0; n <= pl.nshop && n < MAXSHOPENTRIES; n++)
    if (pl.shopnbr[n] >= 1 && pl.shopmnr[n] == mnr) return n;
  return -1;
}

// One pick of a standing order; a failed test ends only this pick.
static void autorecpick(int32_t p, int32_t i) {
  player &pl = playertab[p];
  const int32_t x = pl.autorecsq[i][0], y = pl.autorecsq[i][1];
  if (x < 0 || y < 0) return;
  const int32_t n = shopentryof(pl, pl.autorecentry[i]);
  if (n < 0) return;
  if (!onmap(x, y) || squares[x][y].owner != p || iscitadel(p, x, y) <= 0) return;
  if (!(pl.shopflags[n] & SHOPFLAG_KEEPSRECRUITING) && (squares[x][y].spec & SQ_PURCHASE)) return;
  if (canbuyshopentry(p, n, x, y) < 1) return;
  if (pl.shoptext[n][0] && countmonstersat(p, -1, -1, pl.shoptext[n]) < pl.shopnbr[n]) return;
  // Pay the price.
  for (int32_t k = 0; k < STOCKKINDS; k++) {
    // The tests all lie above, since nothing is refunded from here on. Stock stops at zero: 3 held
    // against a cost of 5 leaves 0.
    pl.res[k] -= pl.shopcost[n][k];
    if (pl.res[k] < 0) pl.res[k] = 0;
  }
  if (pl.shopcost[n][COST_ANYGEMS] > 0) addresourceat(p, COST_ANYGEMS, -pl.shopcost[n][COST_ANYGEMS], x, y);
  if (const int32_t c = pl.shopcost[n][COST_EXPENDABLE]; c > 0) {
    const int32_t killed = killwithability(p, x, y, FX_EXPENDABLE, c);
    // Kobolds make up the shortfall: a cost of 5 with 3 expendables killed asks for 2 kobolds.
    if (killed < c) killwithability(p, x, y, FX_KOBOLD, c - killed);
  }
  if (const int32_t c = pl.shopcost[n][COST_GOBLINS]; c > 0) killwithability(p, x, y, FX_GOBLIN, c);
  buyshopentry(p, n, x, y);
}

void autorecruit(int32_t p) {
  const player &pl = playertab[p];
  int32_t orders = 0;
  for (int32_t i = 0; i < AUTORECORDERS; i++)
    if (pl.autorecsq[i][0] != 0 || pl.autorecsq[i][1] != 0) orders++;
  logdebug1("countautorec = %d\n", orders);
  if (orders == 0) return;
  // The mask yields 0 to 63, so 640 picks try each order slot about ten times on average; a given
  // order may come up more often or not at all.
  for (int32_t pick = 0; pick < AUTORECPICKS; pick++) autorecpick(p, static_cast<int32_t>(rnddraw() & 63));
}

// Commanders go first through planeshiftcom and lose the flag, so the second pass handles only
// units still flagged. The flag is dropped even when the unit is not in Hades.
void returnfromhades(int32_t p) {
  for (int32_t k = 0; k <= comlast; k++) {
    const int32_t own = comtab[k].unr;
    if (own < 0 || own > unitlast) continue;
    unit &u = unittab[own];
    if (u.hp < 1 || u.owner != p || !(u.flags2 & BONUS_LEAVESHADES)) continue;
    if (getplane(u.x, u.y) == PLANE_HADES) planeshiftcom(k, PLANE_VELTMARK, 0, 0, BONUS_LEAVESHADES);
    unittab[own].flags2 &= ~BONUS_LEAVESHADES;
  }
  for (int32_t v = 0; v <= unitlast; v++) {
    unit &u = unittab[v];
    if (u.hp < 1 || u.owner != p || !(u.flags2 & BONUS_LEAVESHADES)) continue;
    if (getplane(u.x, u.y) == PLANE_HADES) {
      int32_t x = u.x, y = u.y;
      coordtoplane(PLANE_VELTMARK, x, y);
      logdebug1("planeshiftunit %s to %d (%d,%d)\n", unitname(v), PLANE_VELTMARK, x, y);
      if (x >= 0 && y >= 0) dotele(v, 0, -1, -1, x, y, 0);
    }
    unittab[v].flags2 &= ~BONUS_LEAVESHADES;
  }
}

static void cloak(int32_t u) {
  unittab[u].flags2 |= BONUS_MONKEYCLOAK;
  logdebug1("%s got monkeycloaked\n", unitname(u));
}

void monkeycloaks(int32_t p) {
  // Old cloaks must go first, because the dealing loop passes over cloaked units. The bit is
  // BONUS_DISGUISED, so any other disguise kept in it is cleared too.
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].owner == p) unittab[u].flags2 &= ~BONUS_MONKEYCLOAK;
  int32_t total = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.owner != p || s.hp < 1 || s.x < 0 || s.y < 0) continue;
    const int32_t v = unitability(u, FX_MONKEYCLOAK, FXBEST, nullptr, 0, nullptr);
    if (v < 1) continue;
    int32_t done = 0;
    // The bearer uses up one of its own cloaks: with v 3 it takes one and leaves two for others,
    // in table order. If another bearer has already cloaked it, all three go to others.
    if (!(s.flags2 & BONUS_MONKEYCLOAK) && unitsquares(u) == 1) {
      cloak(u);
      done++;
    }
    for (int32_t o = 0; o <= unitlast && done < v; o++) {
      const unit &t = unittab[o];
      if (o == u || t.owner != p || t.hp < 1 || t.x != s.x || t.y != s.y || (t.flags2 & BONUS_MONKEYCLOAK)) continue;
      if (unitsquares(o) != 1) continue;
      const char *name = t.mnr >= 0 ? montab[t.mnr].name : "";
      if (!strcmp(name, "Vanara Archer") || !strcmp(name, "Vanara Soldier")) continue;
      cloak(o);
      done++;
    }
    total += done;
  }
  logdebug1("recloaked %d units for player %d\n", total, p);
}

void advanceownedago(int32_t p) {
  // Column by column, the order the grid is stored in: each square stands
  // alone, and a row-wise walk would leap a whole column between squares.
  // Of each large record only the player's count is read, the owner coming
  // from the small copy beside the grid, and the next column is asked for
  // while this one is worked on.
  const size_t ago = offsetof(square, ownedago) + static_cast<size_t>(p);
  for (int32_t x = 0; x < worldw; x++) {
    showmsg(-1, "%s", "");
    if (x + 1 < worldw) prefetchcolumn(x + 1, worldh, ago);
    for (int32_t y = 0; y < worldh; y++) {
      int8_t &n = squares[x][y].ownedago[p];
      // An owned square restarts at 0; otherwise 99 becomes 100 and stays there, well inside
      // int8_t. A negative count is left alone until the player owns the square.
      if (sqowners[x][y] == p) n = 0;
      else if (n >= 0 && n < OWNEDAGO_MAX) n++;
    }
  }
}

void slotupkeep(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS) return;
  bc("aftu", debuglevel);
  autorecruit(p);
  returnfromhades(p);
  monkeycloaks(p);
  removetempmen();
  advanceownedago(p);
  bc("exit aftu", debuglevel);
}
