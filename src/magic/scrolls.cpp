/*
 * Grades how useful an item is to a unit and carries out its use. canuseitem only answers and
 * changes nothing; usescroll acts, and does not ask canuseitem first. usescroll finds the
 * commander behind the unit, then rolls for failure: a failed item goes to scrollmishap and skips
 * the reading effects, otherwise the effects its abilities name run one after another in a fixed
 * order. Consuming the item and healing afflictions come last and follow a failure too. The
 * helpers work directly on the shared unit and square tables, so a later effect sees what an
 * earlier one left there.
 */
#include "magic/scrolls.h"

#include <algorithm>

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/comaction.h"
#include "magic/spells.h"
#include "magic/teleport.h"
#include "mapview/shownunit.h"
#include "movement/movecheck.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/sound.h"
#include "runtime/uihooks.h"
#include "turn/arrivals.h"
#include "turn/gameloop.h"
#include "units/afflictions.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/items.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/ground.h"
#include "world/mapviewhooks.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "world/vision.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

static int32_t ifx(int32_t item, int32_t id) { return itemability(item, id, 0); }

// Answers 0 for no use, and otherwise 1 or 2. The first matching test decides, so the tests giving
// 2 for teaching, maps and a present affliction must stay ahead of the loop giving 1. A teaching
// item held by a unit without a main path is not refused at once: it falls through and may still
// count for another ability.
int32_t canuseitem(int32_t unr, int32_t item) {
  if (item < 0 || item > itemlast) return 0;
  if (ifx(item, FX_USABLE) <= 0 && ifx(item, FX_CONSUMABLE) <= 0) return 0;
  if (unr < 0 || unr > unitlast || unittab[unr].owner < 0) return 0;
  const int32_t owner = unittab[unr].owner;
  const bool teaches = ifx(item, FX_LEARNSPELL1) > 0 || ifx(item, FX_LEARNSPELL1 + 1) > 0 ||
                       ifx(item, FX_LEARNSPELL1 + 2) > 0;
  if (teaches && getmainpath(unr) >= 1) return 2;
  if (ifx(item, FX_MAPTREQ) != 0) return 2;
  const bool cures = ifx(item, FX_CUREAFF) > 0;
  if (cures && (unitstatusflags(unr) & CURABLE_FLAGS)) return 2;
  for (int32_t id : {FX_RANDTELE, FX_RANDTELEARMY, FX_PLANETOME, FX_BEANSTALK, FX_PIT, FX_ITEMCHANGE})
    if (ifx(item, id) != 0) return 1;
  if (ifx(item, FX_SEALBREAK) != 0) return owner < MAXPLAYERS && playerclass[owner] == CLASS_VOICEOFEL ? 2 : 1;
  return cures ? 1 : 0;
}

// Gives the plane a pit on plane q leads to, -1 when there is none, which openpit reports as a
// failed pit.
int32_t pitplane(int32_t q) {
  switch (q) {
    case 0: return 3;
    case 1: return 2;
    case 2: return 0;
    case 3: return 4;
    default: return q >= 4 && q <= 10 ? 9 : -1;
  }
}

// The first commander whose own unit is unr, -1 none.
static int32_t readercom(int32_t unr) {
  for (int32_t c = 0; c <= comlast; c++)
    if (comtab[c].unr == unr) return c;
  return -1;
}

// A failed scroll throws the reader and its army into a hostile plane.
static void scrollmishap(int32_t unr) {
  fadingmsg(SMP_SCROLLFAIL, "There was something strange with that scroll.");
  int32_t plane = 9;
  // The second draw is made only when the first misses, so plane 4 gets about half of the mishaps
  // and planes 5 and 9 about a quarter each.
  if (rnd(100) <= 49)
    plane = 4;
  else if (rnd(100) <= 49)
    plane = 5;
  int32_t x = -1, y = -1;
  if (!randloc(plane, TREQ_NORMALPLACE, x, y)) return;
  dotele(unr, 1, -1, -1, x, y, 0);
  centerview(x, y);
}

// A map shows a tenth of the squares of its kind to the reader's side.
static void readmap(int32_t owner, int32_t treq) {
  // The box starts inside out, so the first revealed square sets all four sides and x2 stays -1
  // when nothing was revealed. In plane, -2 means no square yet and -1 means squares of more than
  // one plane.
  int32_t x1 = worldw, y1 = worldh, x2 = -1, y2 = -1, plane = -2;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (squares[x][y].terrain < 0) continue;
      // The draw comes before the terrain test, so every square with terrain uses one random
      // number whether it matches or not. Swapping the two would shift all later draws.
      if (rnd(100) >= MAPREVEAL_CHANCE || !checktreq(treq, x, y)) continue;
      revealarea(x, y, owner, 1, 2);
      x1 = std::min(x1, x);
      y1 = std::min(y1, y);
      x2 = std::max(x2, x);
      y2 = std::max(y2, y);
      const int32_t q = getplane(x, y);
      // Squares on planes 0, 0 and 3 take this from -2 to 0, 0 and then -1, where it stays.
      plane = plane == -2 || plane == q ? q : -1;
      if (q >= 0) bgdirty[q] = 1;
    }
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    if (p == owner || sameteam(owner, p)) updatevision(p, 0, 0, worldw - 1, worldh - 1);
  resetdrawcache();
  sendscrying(owner, plane == -2 ? -1 : plane, 2, 2);
  // The view goes to the middle of the box, which need not be a revealed square: columns 10 and 21
  // give 15.
  if (x2 >= 0 && onmap((x1 + x2) / 2, (y1 + y2) / 2)) centerview((x1 + x2) / 2, (y1 + y2) / 2);
  playfx(SMP_SCROLLFAIL, 0);
}

static bool isskyground(int32_t t) {
  return t == 194 || t == 208 || t == 251 || t == 305 || t == 306 || t == 308;
}

static bool pitground(int32_t t) {
  static const int32_t ok[] = {36, 47, 50, 51, 53, 54, 55, 56, 189, 195, 196, 229, 259};
  return std::find(std::begin(ok), std::end(ok), t) != std::end(ok);
}

static void growbeanstalk(int32_t unr) {
  const unit &u = unittab[unr];
  const int32_t x = u.x, y = u.y;
  int32_t sx = x, sy = y;
  coordtoplane(SKYPLANE, sx, sy);
  // onmap has to come first, as it guards the array lookup. Both tests run before any terrain
  // changes, so a failed stalk leaves the map as it was.
  if (!onmap(sx, sy) || !isskyground(squares[sx][sy].terrain)) {
    fadingmsg(SMP_SCROLLWONDER, "The beanstalk could not grow properly at this location.");
    return;
  }
  // A terrain number beyond the loaded table is skipped, but the ground and the portal are still
  // made.
  if (terrainlast >= BEAN_GROUNDSTALK) setterrain(x, y, BEAN_GROUNDSTALK);
  if (terrainlast >= BEAN_SKYSTALK) setterrain(sx, sy, BEAN_SKYSTALK);
  setsqground(sx, sy, BEANSTALK_GROUND);
  createportal(x, y, sx, sy, 1);
  squares[sx][sy].known[u.owner] = KNOWN_INVIEW;
  sendsquarealteration(u.owner, x, y);
  sendsquarealteration(u.owner, sx, sy);
  fadingmsg(SMP_SCROLLWONDER, "A giant beanstalk grew up.");
}

static void openpit(int32_t unr) {
  const unit &u = unittab[unr];
  const int32_t x = u.x, y = u.y;
  int32_t tx = x, ty = y;
  const int32_t q = pitplane(getplane(x, y));
  if (q >= 0) coordtoplane(q, tx, ty);
  // With q at -1 the target is still the reader's own square, which would pass onmap, so q needs
  // its own test.
  if (q < 0 || !onmap(tx, ty) || !pitground(squares[tx][ty].terrain)) {
    fadingmsg(SMP_SCROLLWONDER, "The pit failed to materialize at this location.");
    return;
  }
  setterrain(x, y, PIT_HOLE);
  // Only a cave wall is rewritten, to a terrain pitground also accepts; other landing squares keep
  // theirs.
  if (squares[tx][ty].terrain == TERR_CAVEWALL) {
    setterrain(tx, ty, 47);
    calcground(tx, ty, 1, 1, -1);
  }
  createportal(x, y, tx, ty, 1);
  squares[tx][ty].known[u.owner] = KNOWN_INVIEW;
  sendsquarealteration(u.owner, x, y);
  sendsquarealteration(u.owner, tx, ty);
  fadingmsg(SMP_SCROLLWONDER, "An extremely deep pit appeared.");
}

// An item that changes into another names one of the table, or stays as it is.
static void changeitem(int32_t unr, int32_t item, int32_t v) {
  unit &u = unittab[unr];
  // v is an offset, not an item number: item 12 with v 3 becomes 15. The sum is 64-bit so that it
  // cannot overflow before the range check.
  const int64_t next = int64_t{item} + v;
  if (next < 0 || next > itemlast) {
    logwarning("item %d would turn into %lld, which names no item: it stays\n", item, static_cast<long long>(next));
    return;
  }
  for (int16_t &slot : u.items)
    if (slot == item) {
      // Only the first matching slot changes; a second copy stays.
      slot = static_cast<int16_t>(next);
      return;
    }
}

static void breakseal(int32_t cnr, int32_t owner) {
  // Charged before the count is looked at, so touching a seal after the seventh costs the same.
  addcomapused(cnr, 0, 1);
  if (sealsbroken < 7) {
    sealsbroken++;
    sendspecialaction(owner, SPA_ITEMSEAL, sealsbroken);
    fadingmsg(SMP_SCROLLWONDER, "The seal broke quite easily.");
  } else {
    fadingmsg(SMP_SCROLLWONDER, "The seal was already cracked and dusty, it crumbled to dust when touched.");
  }
}

void usescroll(int32_t unr, int32_t item) {
  if (unr < 0 || unr > unitlast || item < 1 || item > itemlast) return;
  const int32_t cnr = readercom(unr);
  if (cnr < 0 || maystartmove(cnr) <= 0) return;
  unit &u = unittab[unr];
  const int32_t fail = ifx(item, FX_SCROLLFAIL);
  int32_t learned = 0;
  // An item without a failure chance makes no draw.
  const bool failed = fail > 0 && rnd(100) < fail;
  if (failed) {
    scrollmishap(unr);
  } else {
    playfx(SMP_SCROLLREAD, 0);
    const int32_t path = getmainpath(unr);
    for (int32_t level = 1; level <= 3; level++)
      for (int32_t n = ifx(item, FX_LEARNSPELL1 + level - 1); n > 0; n--)
        if (path >= 1 && learnrandomspell(unr, path, level) >= 0) learned++;
    if (const int32_t treq = ifx(item, FX_MAPTREQ); treq != 0) readmap(u.owner, treq);
    if (const int32_t treq = ifx(item, FX_RANDTELE); treq != 0) randtele(unr, treq, 0);
    if (const int32_t treq = ifx(item, FX_RANDTELEARMY); treq != 0) randtele(unr, treq, 1);
    if (const int32_t v = ifx(item, FX_PLANETOME); v != 0) {
      logdebug1("planetome: %d\n", v);
      addcomapused(cnr, 1, 1);
      // Away from the main world a tome only leads back to it.
      randtele(unr, getplane(u.x, u.y) == 0 ? v : TREQ_VELTMARKPLANE, 1);
    }
    if (ifx(item, FX_BEANSTALK) >= 1 && u.x >= 1) {
      addcomapused(cnr, 0, 1);
      growbeanstalk(unr);
    }
    if (ifx(item, FX_PIT) >= 1 && u.x >= 1) {
      addcomapused(cnr, 0, 1);
      openpit(unr);
    }
    if (const int32_t v = ifx(item, FX_ITEMCHANGE); v != 0) changeitem(unr, item, v);
    if (ifx(item, FX_SEALBREAK) >= 1 && u.x >= 1) breakseal(cnr, u.owner);
  }
  if (ifx(item, FX_CONSUMABLE) >= 1)
    for (int16_t &slot : u.items)
      if (slot == item) {
        // A slot that changeitem has just rewritten no longer matches, so the new item is not
        // cleared here.
        slot = -1;
        resetunitfollowercount(unr);
        break;
      }
  // Every use ends with at least one draw, cure or none.
  int32_t n = ifx(item, FX_CUREAFF);
  // Each 100 points heal once for certain and the rest is a percentage: 150 heals once, then again
  // on a draw below 50.
  for (int32_t draw = rnd(100); n > draw; draw = rnd(100)) {
    n -= 100;
    healaffliction(unr);
  }
  const int32_t taught = ifx(item, FX_LEARNSPELL1) + ifx(item, FX_LEARNSPELL1 + 1) + ifx(item, FX_LEARNSPELL1 + 2);
  if (!failed && taught >= 1 && learned == 0) fadingmsg(SMP_SCROLLWONDER, "No more spells to learn. Scroll disappeared.");
}
