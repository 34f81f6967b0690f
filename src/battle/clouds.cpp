#include "battle/clouds.h"

#include <algorithm>

#include "battle/advance.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/deploycells.h"
#include "battle/fightloop.h"
#include "battle/hit.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

void makeclouds(int32_t u) {
  struct cloud {
    int32_t value;
    uint32_t flag;
  };
  // Every unit is asked after each of its moves: one walk of its abilities
  // answers the three.
  static constexpr int32_t ids[] = {FX_POISONCLOUD, FX_DISEASECLOUD, FX_DESOLCLOUD};
  int32_t v[3];
  unitabilities(u, ids, 3, v);
  const cloud clouds[] = {
      {v[0], BSQ_POISON},
      {v[1], BSQ_DISEASE},
      {v[2], BSQ_DESOLATION},
  };
  if (std::all_of(std::begin(clouds), std::end(clouds), [](const cloud &k) { return k.value < 1; })) return;
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return;
  const int32_t w = unitwidth(u), h = unitheight(u);
  int32_t made = 0;
  for (const cloud &k : clouds) {
    if (k.value < 2) continue;
    // The footprint widened by the radius; its rim is thinned by chance.
    // Only the part on the battleground is walked (cells off it draw
    // nothing), so a wide cloud costs no more than the field.
    const int64_t rad = k.value - 1;
    const int64_t c0 = x - rad, c1 = x + w - 1 + rad, r0 = y - rad, r1 = y + h - 1 + rad;
    const int32_t cfrom = static_cast<int32_t>(std::max<int64_t>(c0, 0));
    const int32_t cto = static_cast<int32_t>(std::min<int64_t>(c1, batwidth - 1));
    const int32_t rfrom = static_cast<int32_t>(std::max<int64_t>(r0, 0));
    const int32_t rto = static_cast<int32_t>(std::min<int64_t>(r1, BATROWS - 1));
    for (int32_t r = rfrom; r <= rto; r++)
      for (int32_t c = cfrom; c <= cto; c++) {
        batsquare *s = batcell(c, r);
        if (!s) continue;
        if ((c == c0 || c == c1) && rnd(100) < CLOUDEDGECHANCE) continue;
        if ((r == r0 || r == r1) && rnd(100) < CLOUDEDGECHANCE) continue;
        s->flags |= k.flag;
        made++;
      }
  }
  logdebug1("%s made %d cloud\n", unitname(u), made);
}

namespace {

// Only a unit as tall as the tallest footprint may crush. The walk of every
// round asks it of every unit and piece on the field, nearly none of them
// is, and the answer costs less than the call it saves.
bool tallenoughtocrush(int32_t u) {
  if (u < 0 || u >= MAXUNITS || unittab[u].mnr < 0 || unittab[u].mnr >= MAXMONSTERS) return false;
  const monster &t = montab[unittab[u].mnr];
  if (t.spec & (SPEC_SIZE1X1 | SPEC_SIZE2X2)) return false;
  return unitheight(u) >= MAXBATFOOTPRINT;
}

// crushunder of a unit tall enough.
void crushtall(int32_t u) {
  if (ab(u, FX_TRAMPLE) < 1 && (gmt(u) & (MV_FLYING | MV_FLOAT))) return;
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return;
  for (int32_t r = y; r < y + unitheight(u); r++)
    for (int32_t c = x; c < x + unitwidth(u); c++) {
      const int32_t p = getbatterr(c, r, 0);
      if (p < 0 || p == u || ab(p, FX_WALLPART) > 0) continue;
      battlelogline(u, p, BATLOG_EVENT, "%s crushes %s", unitname(u), unitname(p));
      hit(p, CRUSHDAMAGE);
    }
}

}  // namespace

void crushall() {
  cbl(-2, 0);
  static int32_t list[MAXBATTLELIST];
  const int32_t last = battlelast;
  std::copy(battlelist, battlelist + last + 1, list);
  for (int32_t i = last; i >= 0; i--) {
    if (tallenoughtocrush(list[i])) crushtall(list[i]);
    batbytes(list[i])[BATROUNDMARK] = 0;
  }
  if (batsteps.display) batsteps.display(batpace < 0 ? batpace : 0);
}

void crushunder(int32_t u) {
  if (tallenoughtocrush(u)) crushtall(u);
}

int32_t catchfire(int32_t col, int32_t row) {
  const batsquare *s = batcell(col, row);
  if (!s) return 0;
  int32_t caught = 0;
  for (int32_t v : {s->unit, s->terr}) {
    if (v < 0 || v >= MAXUNITS || (unittab[v].flags & UST_BURNING)) continue;
    int32_t f = (unitmonsterflags(v) & SPEC_FIREIMMUNE) ? 100 : 0;
    if (unitstatusflags(v) & UST_TREE) f -= 50;
    f += ab(v, FX_FIRERES);
    if (f >= 0 || rnd(100) >= -f) continue;
    unittab[v].flags |= UST_BURNING;
    battlelogline(v, BATLOG_NOUNIT, BATLOG_EVENT, "%s catches fire from nearby flames", unitname(v));
    caught++;
  }
  return caught;
}
