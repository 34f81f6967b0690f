/*
 * Interprets the population tables: it finds a table by name or terrain, settles on a row and
 * carries out that row's steps on one square. Both public entries lead to runtable, which fills a
 * fresh frame and hands it to runsteps; steps get their numbers from evaluate and may enter
 * runtable again one level deeper. Dice are drawn while expressions are evaluated, so reordering
 * steps or evaluations changes what later draws produce.
 */
#include "population/popengine.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "magic/enchant.h"
#include "magic/rituals.h"
#include "population/mainworld/wildprocs.h"
#include "population/otherplanes/infernoplane.h"
#include "population/poptables.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/messages.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"
#include "worldgen/popstr.h"

float popwildfactor = 1.0f;

// p is a percentage on top of the normal chance: 50 gives a factor of 1.5, which turns a chance of
// 20 into 30. The factor stays in force until the next call.
void setpopwildfactor(int32_t p) { popwildfactor = static_cast<float>(1.0 + 0.01 * p); }

float popscaledchance(int32_t n) { return static_cast<float>(n) * popwildfactor; }

int32_t poptablenamed(const char *name) {
  for (int32_t t = 0; t < poptabcount; t++)
    if (strcmp(poptabs[t].name, name) == 0) return t;
  return -1;
}

int32_t popterraintable(int32_t terrain) {
  for (int32_t c = 0; c < popcasecount; c++)
    if (popcases[c].terrain == terrain) return popcases[c].table;
  return -1;
}

namespace {

// What one run of a table works with.
struct popframe {
  int32_t x, y;
  int32_t depth;
  int32_t last;  // the last unit placed, -1 none
  // Fresh for each run and zero apart from what runtable fills in, so a called table sees none of
  // its caller's variables, only the strength passed to it.
  int64_t vars[POPVARS];
};

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Squares of the 3 x 3 block around (x, y), itself included, inside the world
// and with a terrain that is not water.
int32_t landnear(int32_t x, int32_t y) {
  int32_t count = 0;
  for (int32_t dy = -1; dy <= 1; dy++)
    for (int32_t dx = -1; dx <= 1; dx++) {
      const int32_t ax = x + dx, ay = y + dy;
      // The world may be smaller than the grid, so both limits are tested before squares is read.
      if (ax < 0 || ay < 0 || ax >= worldw || ay >= worldh || ax >= MAPW || ay >= MAPH) continue;
      const int32_t t = squares[ax][ay].terrain;
      if (t >= 0 && t <= terrainlast && !(terraintab[t].spec & TSPEC_WATER)) count++;
    }
  return count;
}

// Works through a postfix expression: 6, PX_RND, 2, PX_ADD rolls rnd(6) and then adds 2. The
// expression must end in PX_END and keep within POPSTACK values.
int64_t evaluate(int32_t first, const popframe &f) {
  int64_t stack[POPSTACK];
  int32_t n = 0;
  for (int32_t i = first; popexprs[i].op != PX_END; i++) {
    const popexpr &t = popexprs[i];
    switch (t.op) {
      case PX_NUM: stack[n++] = t.value; continue;
      case PX_VAR: stack[n++] = f.vars[t.value]; continue;
      case PX_RAW: stack[n++] = rnddraw(); continue;
      case PX_SOCIETY: stack[n++] = getsocietyfx(mapsetup.society, t.value); continue;
      case PX_LANDNEAR: stack[n++] = landnear(f.x, f.y); continue;
      case PX_PRESET: stack[n++] = mapsetup.society; continue;
      case PX_LAST: stack[n++] = f.last; continue;
      case PX_SURROUNDINGS: stack[n++] = infernosurroundings(f.x, f.y); continue;
      case PX_MAGMANEAR: stack[n++] = infernoblockcount(f.x, f.y).magma; continue;
      // Compared as floats so that fractions count: a chance of 5 at factor 1.5 is 7.5, and a draw
      // of 7 still succeeds.
      case PX_FCHANCE: stack[n++] = static_cast<float>(rnd(100)) < popscaledchance(t.value); continue;
      case PX_NEG: stack[n - 1] = -stack[n - 1]; continue;
      case PX_RND: stack[n - 1] = rnd(clamp32(stack[n - 1])); continue;
      case PX_ROLLDIE: stack[n - 1] = rolldie(clamp32(stack[n - 1])); continue;
      case PX_ROLLDIEOPEN: stack[n - 1] = rolldieopen(clamp32(stack[n - 1])); continue;
      case PX_PCT: stack[n - 1] = rnd(100) < stack[n - 1]; continue;
      default: break;
    }
    // The operators of two values.
    const int64_t b = stack[--n], a = stack[n - 1];
    int64_t r = 0;
    switch (t.op) {
      case PX_ADD: r = a + b; break;
      case PX_SUB: r = a - b; break;
      case PX_MUL: r = a * b; break;
      // A zero divisor yields 0 instead of stopping the program; other quotients round toward
      // zero.
      case PX_DIV: r = b == 0 ? 0 : a / b; break;
      case PX_MOD: r = b == 0 ? 0 : a % b; break;
      case PX_LT: r = a < b; break;
      case PX_GT: r = a > b; break;
      case PX_LE: r = a <= b; break;
      case PX_GE: r = a >= b; break;
      case PX_EQ: r = a == b; break;
      case PX_NE: r = a != b; break;
      case PX_MAX: r = std::max(a, b); break;
      case PX_MIN: r = std::min(a, b); break;
      case PX_ROLLDICEOPEN: r = rolldiceopen(clamp32(a), clamp32(b)); break;
      default: break;
    }
    // Results saturate rather than wrap: 2000000000 + 2000000000 becomes 2147483647.
    stack[n - 1] = clamp32(r);
  }
  return n > 0 ? stack[n - 1] : 0;
}

int32_t runtable(int32_t table, int32_t x, int32_t y, int32_t s, int32_t depth, int32_t row);

// Runs steps from first up to the end of their program.
void runsteps(int32_t step, popframe &f) {
  while (step >= 0) {
    const popstep &st = popsteps[step];
    // Advanced before the step runs, so that a jump can simply overwrite it.
    step++;
    switch (st.op) {
      case PS_END: return;
      case PS_PLACE: {
        // A placement without an expression puts down a commander instead of a number of units.
        const int32_t n = st.expr < 0 ? POP_COMMANDER : clamp32(evaluate(st.expr, f));
        f.last = populate(f.x, f.y, st.text, n, st.arg, -1);
        break;
      }
      case PS_IF:
        if (!evaluate(st.expr, f)) step = st.jump;
        break;
      case PS_JUMP: step = st.jump; break;
      case PS_LET: f.vars[st.arg] = evaluate(st.expr, f); break;
      case PS_ITEM:
        // The chance is rolled first, so the item's expression uses no dice when it fails. The
        // item goes to unitlast, not to the frame's last unit.
        if (rnd(100) < st.arg) {
          const int32_t item = randomitem(-1, -1, clamp32(evaluate(st.expr, f)), 0, 0);
          if (item >= 0 && unitlast >= 0) equipitem(unitlast, item);
        }
        break;
      case PS_CALL: {
        f.last = runtable(st.arg, f.x, f.y, clamp32(evaluate(st.expr, f)), f.depth + 1, -1);
        break;
      }
      case PS_PICK: {
        const int32_t v = clamp32(evaluate(st.expr, f));
        // The value picks the row and the strength is handed on unchanged. A negative value makes
        // runtable draw the row itself.
        f.last = runtable(st.arg, f.x, f.y, clamp32(f.vars[POPVAR_S]), f.depth + 1, v);
        break;
      }
      case PS_STR: popstr(st.arg, f.x, f.y, st.text, clamp32(evaluate(st.expr, f))); break;
      case PS_FUNGUS: popfungus(f.x, f.y, clamp32(evaluate(st.expr, f))); break;
      case PS_PROC: {
        f.last = runpopproc(st.arg, f.x, f.y, clamp32(f.vars[POPVAR_S]));
        break;
      }
      case PS_HOLD: setholdit(f.x, f.y, 1); break;
      case PS_RELEASE: setholdit(f.x, f.y, 0); break;
      case PS_FLOOR: {
        // Off the map no item is drawn, as there is no floor to lay it on.
        const int32_t rarity = clamp32(evaluate(st.expr, f));
        // The rarity is already evaluated here, so its dice are spent off the map too.
        if (f.x >= 0 && f.y >= 0) laysquareitem(f.x, f.y, randomitem(-1, -1, rarity, 0, 0));
        break;
      }
      // The argument is in tenths: 15 gives a radius of 1.5.
      case PS_CHOP: chopcircle(f.x, f.y, static_cast<float>(st.arg) / 10.0f); break;
      case PS_ENCH: {
        const int32_t caster = clamp32(evaluate(st.expr, f));
        newench(caster, st.arg, f.x, f.y, 0, ENCH_SPARE, nthritualbyname(st.text, 0), 0);
        break;
      }
      case PS_TREASURE: addsquareitems(f.x, f.y, clamp32(evaluate(st.expr, f)), st.arg); break;
      case PS_LORD: {
        const int32_t cnr = popcommander(st.text, st.arg, f.x, f.y, "");
        // popcommander's result only tells whether it succeeded; the unit comes from lastpopunit,
        // which is ignored after a failure.
        f.last = cnr >= 0 ? lastpopunit : -1;
        break;
      }
      case PS_FOLLOW: f.last = popfollowers(-2, st.text, clamp32(evaluate(st.expr, f))); break;
      case PS_NEWS: worldnews(st.text); break;
      case PS_GIVE: givepopitem(st.text); break;
      default: return;
    }
  }
}

// row -1 draws the row of a table of rows; a picked row needs no draw.
int32_t runtable(int32_t table, int32_t x, int32_t y, int32_t s, int32_t depth, int32_t row) {
  // The depth limit ends tables that call each other in a circle.
  if (table < 0 || table >= poptabcount || depth > POPCALLDEPTH) return -1;
  const poptable &t = poptabs[table];
  popframe f{x, y, depth, -1, {}};
  f.vars[POPVAR_S] = s;
  f.vars[POPVAR_W] = mapsetup.indepstrength;
  f.vars[POPVAR_COLD] = x >= 0 && y >= 0 && x < MAPW && y < MAPH && squares[x][y].temp < 1;
  // A table of size 0 has a single body: no row is drawn, and its after steps are not run.
  if (t.size == 0) {
    runsteps(t.body, f);
    return f.last;
  }
  const int32_t v = row < 0 ? rnd(t.size) : row;
  // The first row whose range holds v runs, and no other. With ranges 0 to 49 and 50 to 79, 60
  // runs the second and 85 runs neither.
  for (int32_t r = t.firstrow; r < t.firstrow + t.rows; r++)
    if (v >= poprows[r].lo && v <= poprows[r].hi) {
      runsteps(poprows[r].first, f);
      break;
    }
  // These steps run even when no row matched, and they share the row's frame, so they see its
  // variables and last unit.
  if (t.after >= 0) runsteps(t.after, f);
  return f.last;
}

}  // namespace

int32_t popruntable(int32_t table, int32_t x, int32_t y, int32_t s) { return runtable(table, x, y, s, 0, -1); }

// Negative rows are refused here because runtable would take them as a request for a random draw.
int32_t poprunrow(int32_t table, int32_t v, int32_t x, int32_t y, int32_t s) {
  if (table < 0 || table >= poptabcount || poptabs[table].size == 0 || v < 0 || v >= poptabs[table].size) return -1;
  return runtable(table, x, y, s, 0, v);
}
