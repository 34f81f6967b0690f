#include <algorithm>
#include <cstdio>
#include <cstring>

#include "classes/classfx.h"
#include "classes/initplayer.h"
#include "classes/players.h"
#include "classes/resources.h"
#include "classes/shoplist.h"
#include "mapview/shownunit.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/combat.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/treq.h"
#include "world/vision.h"
#include "worldgen/planes.h"

// Network packets name entries, so the slot and the entry are checked against
// this month's shop: entries above nshop are last month's.
static bool validentry(int32_t slot, int32_t n) {
  return slot >= 0 && slot < MAXPLAYERS && n >= 0 && n <= playertab[slot].nshop && n < MAXSHOPENTRIES;
}

// 1 when the player can pay the price of one cost kind at the square.
static bool canpay(int32_t slot, int32_t kind, int32_t price, int32_t x, int32_t y) {
  const player &pl = playertab[slot];
  if (kind < STOCKKINDS) return price <= 0 || price <= pl.res[kind];
  switch (kind) {
    case RES_HUMANOIDCORPSES:
    case RES_CORPSES:
      // Corpses are gathered by rituals on their own square, never by a purchase.
      return price <= 0;
    case RES_ANYGEMS: {
      int32_t gems = 0;
      for (int32_t k = RES_RUBIES; k <= RES_EMERALDS; k++) gems += pl.res[k];
      return price <= 0 || price <= gems;
    }
    default:
      return hasresource(slot, kind, price, x, y) != 0;
  }
}

int32_t canbuyshopentry(int32_t slot, int32_t n, int32_t x, int32_t y) {
  if (!validentry(slot, n)) return BUY_BADENTRY;
  const player &pl = playertab[slot];
  for (int32_t kind = 0; kind < NCOSTKINDS; kind++) {
    const int32_t price = pl.shopcost[n][kind];
    if (canpay(slot, kind, price, x, y)) continue;
    const int32_t m = pl.shopmnr[n];
    logdebug2("not enough %d (%d needed) for %s\n", kind, price,
              m >= 0 && m < MAXMONSTERS ? montab[m].name : "<no mon>");
    return BUY_PRICE;
  }
  if (pl.shopnbr[n] == 0) return BUY_USEDUP;
  if (x < 0) return BUY_OK;
  const bool converts = pl.shoptext[n][0] != 0;
  if (pl.shopterr[n] != 0) {
    if (!checktreq(pl.shopterr[n], x, y)) return BUY_TERRAIN;
    if (!converts) return BUY_OK;
  } else if (!converts) {
    const int32_t plane = getplane(x, y);
    return plane != 0 && plane != gpclassfx(slot, CLASSFX_STARTPLANE) ? BUY_PLANE : BUY_OK;
  }
  const int32_t c = countmonstersat(slot, x, y, pl.shoptext[n]);
  if (c <= 0) return BUY_NOTHINGTOCONVERT;
  return c < pl.shopnbr[n] ? BUY_FEWERTOCONVERT : BUY_OK;
}

int32_t randomvariant(int32_t m) {
  if (m < 0 || m >= MAXMONSTERS) return m;
  int32_t c = 1;
  while (c < VARIANTSPAN && m + c < MAXMONSTERS && strcmp(montab[m + c].name, montab[m].name) == 0) c++;
  return c == 1 ? m : m + rnd(c);
}

// Hit points after a change of template that keeps the damage taken.
static int16_t keptdamage(int32_t u, int32_t damage, int32_t floor1) {
  const int32_t max = getmaxhp(u);
  const int32_t hp = floor1 ? std::max(1, max - damage) : (max > damage ? max - damage : 1);
  return static_cast<int16_t>(hp);
}

// Converts a unit standing on the square into a bought one; the unit, -1 when
// nothing was converted.
static int32_t convertbought(int32_t slot, int32_t n, int32_t x, int32_t y) {
  const player &pl = playertab[slot];
  const int32_t u = findunitbyname(slot, x, y, pl.shoptext[n]);
  const int32_t v = randomvariant(pl.shopmnr[n]);
  if (u < 0 || v < 0) return -1;
  unit &un = unittab[u];
  const int32_t damage = getmaxhp(u) - un.hp;
  if (pl.shopname[n][0] == 0) {
    setunitmnr(un, v);
    un.hp = keptdamage(u, damage, 1);
    return u;
  }
  if (unitcom(u) >= 0) {
    setunitmnr(un, v);
    un.hp = keptdamage(u, damage, 0);
    return u;
  }
  // An ordinary unit rises to command: it becomes the new commander's own
  // unit in place of the one the commander was made with.
  const int16_t count = squnits[x][y];
  const int32_t c = newcom(x, y, slot, pl.shopmnr[n]);
  if (c < 0) return -1;
  const int32_t fresh = comtab[c].unr;
  setcomunit(c, u);
  setunitmnr(un, v);
  setunitfol(un, FOL_NONE);
  snprintf(comtab[c].name, COMNAME_SIZE, "%s", pl.shopname[n]);
  un.hp = keptdamage(u, damage, 0);
  killunit(fresh);
  squnits[x][y] = count;
  return u;
}

// Creates one bought unit; its number, -1 when none could be made.
static int32_t createbought(int32_t slot, int32_t n, int32_t x, int32_t y) {
  const player &pl = playertab[slot];
  const int32_t v = randomvariant(pl.shopmnr[n]);
  int32_t u = -1;
  if (pl.shopname[n][0]) {
    const int32_t c = newcom(x, y, slot, v);
    if (c >= 0) {
      snprintf(comtab[c].name, COMNAME_SIZE, "%s", pl.shopname[n]);
      u = comtab[c].unr;
    }
  } else {
    u = newunit(x, y, slot, FOL_NONE, v);
  }
  updatesqarmy(x, y);
  return u;
}

void buyshopentry(int32_t slot, int32_t n, int32_t x, int32_t y) {
  if (!validentry(slot, n) || !onmap(x, y)) return;
  player &pl = playertab[slot];
  int32_t bought[MAXBOUGHTUNITS];
  int32_t count = 0;
  const bool converts = pl.shoptext[n][0] != 0;
  for (int32_t i = 0; i < pl.shopnbr[n]; i++) {
    const int32_t u = converts ? convertbought(slot, n, x, y) : createbought(slot, n, x, y);
    if (u >= 0 && count < MAXBOUGHTUNITS) bought[count++] = u;
  }
  if (pl.shopflags[n] & SHOPFLAG_ONEOFF) {
    pl.shopnbr[n] = 0;
    deleteservershopitem(slot, n);
  }
  if (!(pl.shopflags[n] & SHOPFLAG_KEEPSRECRUITING)) {
    squares[x][y].spec |= SQ_PURCHASE;
    sendsquarealteration(slot, x, y);
  }
  updatevision(slot, x - 3, y - 3, x + 3, y + 3);
  resetdrawcache();
  if (count > 0) sendunitstoserver(slot, count, bought);
}
