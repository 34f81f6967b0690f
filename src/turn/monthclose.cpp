/*
 * Closes the month: marks planes that players know well enough, rechecks the squares, ends
 * enchantments that lost their hold and logs each slot's stock. cleansquares has to run before
 * enchantmarks, because the marks are built from the enchantments that it leaves standing. A
 * destroyed enchantment keeps its place in enchs with type 0 and x -1, and the loops skip it by
 * those values.
 */
#include "turn/monthclose.h"

#include <cstdio>

#include "classes/players.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "turn/gameloop.h"
#include "turn/squareclean.h"
#include "units/finders.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/treq.h"
#include "worldgen/planes.h"

int32_t discoverythreshold(int32_t w, int32_t h) {
  const int32_t n = w * h;
  // 150 squares need 20 known and 600 need 60; at 200 both rules give 20, so the threshold does
  // not jump.
  return n < DISCOVERSMALLPLANE ? DISCOVERSQUARES : n / DISCOVERSHARE;
}

// Squares of the plane that the slot knows.
static int32_t knownsquares(const plane &pl, int32_t p) {
  int32_t n = 0;
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
      if (onmap(x, y) && squares[x][y].known[p] > 0) n++;
  return n;
}

void planediscovery() {
  for (int32_t q = 0; q <= PLANE_VOID && q <= planelast; q++) {
    plane &pl = planes[q];
    if (pl.explored & PLANEFLAG_DISCOVERED) continue;
    const int32_t need = discoverythreshold(pl.w, pl.h);
    for (int32_t p = 0; p < MAXHUMANSLOTS; p++) {
      if (controller[p] != CTRL_HUMAN && controller[p] != CTRL_NETSELF) continue;
      if (knownsquares(pl, p) >= need) {
        // The flag belongs to the plane, not to a player, so the first slot to reach the threshold
        // settles it and the others need no count.
        pl.explored |= PLANEFLAG_DISCOVERED;
        break;
      }
    }
  }
}

static void destroyench(ench &e, int32_t x, int32_t y, const char *why) {
  logdebug1("cae: ench destroyed at %d,%d%s\n", x, y, why);
  e.type = 0;
  e.x = -1;
}

// An enchantment stays with its square's owner or his team; guild halls
// stay with the square whoever holds it.
static bool keeperholds(const ench &e, int32_t x, int32_t y) {
  if ((e.flags & ENCHFLAG_KEEP) || !onmap(x, y)) return true;
  const int32_t o = squares[x][y].owner;
  if (o < 0) return true;
  // Both numbers index playertab below, so an owner outside the slots counts as no match.
  if (o >= MAXPLAYERS || e.owner < 0 || e.owner >= MAXPLAYERS) return false;
  if (o == e.owner) return true;
  const int32_t t = playertab[o].team;
  // Two players who both have team 0 are not partners.
  return t > 0 && t == playertab[e.owner].team;
}

static void cleanenchantments() {
  for (int32_t i = 0; i <= enchlast; i++) {
    ench &e = enchs[i];
    if (e.type == 0 || e.x < 0 || e.y < 0) continue;
    // Copied because destroyench overwrites the type and x in the record, while the tests below
    // still use them.
    const int32_t x = e.x, y = e.y, type = e.type;
    if (!keeperholds(e, x, y)) destroyench(e, x, y, "");
    if (!checktreq(e.terr, x, y)) {
      char why[32];
      snprintf(why, sizeof why, " (no terr %d)", e.terr);
      destroyench(e, x, y, why);
    } else if (type == ENCH_CIRCLEOFFLAMES) {
      // The order guards the index: onmap must pass before squnits is read.
      if (!onmap(x, y) || squnits[x][y] == 0 || sqability(-1, x, y, FX_FLAMEWARLOCK, 1) <= 0)
        destroyench(e, x, y, " (no fwarlock)");
    }
  }
}

void cleansquares() {
  // Each occupied square asks for its own units: through the square index
  // rather than a walk of the whole unit table per square. The armies'
  // count that comes first reads the same index, which is made once for both.
  startliveindex();
  updateallsqarmies();
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      squares[x][y].spec &= ~(SQ_PURCHASE | SQ_INDOORS | SQ_AMBUSH);
      cleansq(x, y, 1);
    }
  stopliveindex();
  cleanenchantments();
}

void enchantmarks() {
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) squares[x][y].spec &= ~SQ_ENCHANTED;
  for (int32_t i = 0; i <= enchlast; i++) {
    const ench &e = enchs[i];
    if (e.type != 0 && onmap(e.x, e.y)) squares[e.x][e.y].spec |= SQ_ENCHANTED;
  }
}

void turnstatslog() {
  logdebug1("--- turnstats turn %d ---\n", gameturn);
  for (int32_t p = 0; p < MAXHUMANSLOTS; p++) {
    if (controller[p] == CTRL_NONE) continue;
    char line[1024];
    int32_t n = snprintf(line, sizeof line, "%d: team %d, controller %d, class %d: ", p, playertab[p].team,
                         controller[p], playerclass[p]);
    // snprintf returns the length it wanted, not what fitted, so n can pass the size of line; the
    // test ends the loop before the remaining size would wrap round.
    for (int32_t k = 0; k < STOCKKINDS && n > 0 && n < static_cast<int32_t>(sizeof line); k++)
      if (playertab[p].res[k] != 0)
        n += snprintf(line + n, sizeof line - static_cast<size_t>(n), "r%d=%d, ", k, playertab[p].res[k]);
    logdebug1("%s\n", line);
  }
}

void lobbysave() {}
