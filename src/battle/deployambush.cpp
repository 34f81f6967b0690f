// An ambush: the ambushed army is packed into short columns near the left
// edge, and the ambushers close in on it from above and below.
#include <algorithm>
#include <vector>

#include "battle/battlestate.h"
#include "battle/deploycells.h"
#include "battle/deployment.h"
#include "battle/deployside.h"
#include "classes/classfx.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitstore.h"

static constexpr int32_t FX_MELEEAMBUSH = fxid("meleeambush");
static constexpr int32_t SUPERIORCHANCE = 10;  // percent of ambushes that catch the victims off guard
static constexpr int32_t AMBUSHCOL = 5;        // the column where the packed army and the ambushers begin
static constexpr int32_t BIGCELLS = 9;         // a unit this large steps aside from short columns

static bool isanimal(int32_t u) { return (montab[unittab[u].mnr].spec & SPEC_ANIMAL) != 0; }

static void logambush(int32_t u, int32_t ic, int32_t ir, int32_t col, int32_t row) {
  if (debuglevel >= 1) logdebug1("  setup %s at %d,%d -> %d,%d\n", unitname(u), ic, ir, col, row);
}

// The ambushed army: commanders first, then the rear, front and middle
// ranks, the engines last, each filling the column downwards.
static void packside(deployside &d, int32_t colh, bool specialists) {
  std::vector<uint8_t> commander(d.n);
  for (int32_t i = 0; i < d.n; i++) commander[i] = unitcom(d.c[i].unr) >= 0;
  const int32_t top = DEPLOYMIDROW - colh / 2;
  int32_t col = AMBUSHCOL, row = top;
  bool wrapped = false;
  for (int32_t pass = 0; pass < 5; pass++) {
    bool placedany = false;
    for (int32_t i = 0; i < d.n; i++) {
      deploycand &c = d.c[i];
      if (c.placed) continue;
      bool wants;
      switch (pass) {
        case 0: wants = commander[i] && !c.slow; break;
        case 1: wants = !commander[i] && !c.slow && c.rank == -1; break;
        case 2: wants = !commander[i] && !c.slow && c.rank == 1; break;
        case 3: wants = !commander[i] && !c.slow && c.rank == 0; break;
        default: wants = c.slow; break;
      }
      if (!wants) continue;
      const int32_t u = c.unr;
      int32_t ic = col, ir = row;
      const bool animal = isanimal(u);
      if (animal || specialists) {
        ic += rnd(3) - 1;
        ir += animal ? rnd(5) - 2 : rnd(3) - 1;
      }
      int32_t fc, fr;
      bestdeploy(u, ic, ir, 0, fc, fr, 1);
      if (fc < 0) fatalexit("out of space on bg (att ambush)");
      logambush(u, ic, ir, fc, fr);
      deployunit(d, i, fc, fr, -1);
      placedany = true;
      if (c.width * c.height >= BIGCELLS && colh <= 2) {
        col += 4;
        wrapped = false;
        continue;
      }
      const int32_t cells = c.width * std::min(c.height, colh);
      for (int32_t k = 0; k < cells; k++) {
        wrapped = false;
        if (++row > top + colh - 1) {
          row = top;
          col++;
          wrapped = true;
        }
      }
    }
    if (placedany) {
      col += wrapped ? 1 : 2;
      row = top;
    }
  }
}

// The first row from the top (or from the bottom) of the column where an
// enemy of p stands, -1 none.
static int32_t firstenemyrow(int32_t p, int32_t col, bool fromtop) {
  for (int32_t k = 0; k < BATROWS; k++) {
    const int32_t r = fromtop ? k : BATROWS - 1 - k;
    const int32_t v = getbatunit(col, r);
    if (v >= 0 && !teamunit(v, p)) return r;
  }
  return -1;
}

static bool occupied(int32_t col, int32_t row) {
  return batcell(col, row) && (getbatunit(col, row) >= 0 || getbatterr(col, row, 1) >= 0);
}

// The ambushers: each above or below the first enemy of a random column,
// the front rank closest.
static void surroundside(deployside &d, int32_t superior) {
  const int32_t half = batwidth / 2;
  const int32_t spread = d.n < half ? std::max(d.n, 5) : half;
  for (int32_t k : {1, 0, -1})
    for (int32_t i = 0; i < d.n; i++) {
      deploycand &c = d.c[i];
      if (c.placed || c.rank != k) continue;
      const int32_t u = c.unr;
      const int32_t col = AMBUSHCOL + rnd(spread);
      const int32_t close = std::max(superior, unitability(u, FX_MELEEAMBUSH, FXSUM, nullptr, 0, nullptr));
      int32_t t;
      if (rnddraw() & 1) {
        const int32_t r = firstenemyrow(d.p, col, true);
        t = r >= 0 ? r + k + close - 4 : 2 * (k + close) + 4;
        if (occupied(col, t)) t--;
      } else {
        const int32_t r = firstenemyrow(d.p, col, false);
        t = r >= 0 ? r + 4 - k - close : 16 - 2 * (k + close);
        if (occupied(col, t)) t++;
      }
      int32_t fc, fr;
      bestdeploy(u, col, t, 0, fc, fr, 1);
      if (fc < 0) fatalexit("out of space on bg (def ambush)");
      logambush(u, col, t, fc, fr);
      deployunit(d, i, fc, fr, 1);
    }
}

void setupside_ambush(int32_t p, int32_t x, int32_t y, int32_t side, int32_t seenby) {
  logdebug1("setupside_ambush p%d (%d,%d) side%d\n", p, x, y, side);
  if (p < 0 || x < 0 || y < 0 || side < 0 || seenby < -1) return;
  const int32_t superior = rnd(100) < SUPERIORCHANCE ? 1 : 0;
  if (superior) logdebug1("superior ambush\n");
  const bool specialists = gpclassfx(p, CLASSFX_AMBUSHERS) != 0;

  deployside &d = deploybuffer();
  d.p = p;
  d.side = side;
  d.dir = side == 1 ? 1 : -1;
  d.start = AMBUSHCOL;
  d.facing = side == 1 ? -1 : 1;
  gathercandidates(d, x, y, seenby);
  // Specialists mingle at random around their commanders; others put the
  // big and the disciplined first.
  for (int32_t i = 0; i < d.n; i++) {
    const int32_t u = d.c[i].unr;
    if (specialists) d.c[i].score = rnd(10000) + (unitcom(u) >= 0 ? 2000 : 0);
    else d.c[i].score = unitsquares(u) * 1000 + getmaxhp(u) + (isanimal(u) ? 0 : 10000);
  }
  std::stable_sort(d.c, d.c + d.n, [](const deploycand &a, const deploycand &b) { return a.score > b.score; });

  const int32_t w = batwidth;
  const int32_t colh = (d.n + w / 2) / w + 1;
  logdebug1("setup ambush units %d, bgwidth %d, colw %d, colh %d", d.n, w, std::max(w / 2, w - 12), colh);
  if (side == 1) packside(d, colh, specialists);
  else surroundside(d, superior);
}
