#include "battle/deploycells.h"

#include <algorithm>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/dressing.h"
#include "battle/freecells.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

static bool fits(int32_t u, int32_t col, int32_t row) {
  return col >= 0 && row >= 0 && col + unitwidth(u) <= batwidth && row + unitheight(u) <= BATROWS;
}

int32_t willdrown(int32_t u, int32_t col, int32_t row) {
  const int32_t c2 = col + unitwidth(u) - 1, r2 = row + unitheight(u) - 1;
  if (!openwater(col, row) || !openwater(c2, r2)) return 0;
  return (gmt(u) & (MV_FLYING | MV_WATER | MV_FLOAT)) ? 0 : 1;
}

static int32_t abilityof(int32_t v, int32_t ability) {
  return v >= 0 && ability > 0 ? unitability(v, ability, FXSUM, nullptr, 0, nullptr) : 0;
}

// The largest value of the ability within reach cells of the cell.
static int32_t maxabilitywithin(int32_t col, int32_t row, int32_t ability, int32_t reach) {
  int32_t best = 0;
  for (int32_t c = col - reach; c <= col + reach; c++)
    for (int32_t r = row - reach; r <= row + reach; r++) {
      if (!batcell(c, r)) continue;
      int32_t v = getbatunit(c, r);
      if (v < 0) v = getbatterr(c, r, 0);
      best = std::max(best, abilityof(v, ability));
    }
  return best;
}

int32_t maxabilitynear(int32_t col, int32_t row, int32_t ability) { return maxabilitywithin(col, row, ability, 1); }

int32_t batsqfreefor(int32_t col, int32_t row, int32_t u) {
  if (!batcell(col, row)) return 0;
  const int32_t v = getbatunit(col, row);
  if (v >= 0) return v == u ? 1 : 0;
  const int32_t t = getbatterr(col, row, 0);
  return t < 0 || t == u ? 1 : 0;
}

// A unit or blocking piece other than u with one of the move bits in the
// 3 x 3 cells around.
static bool movebitsnear(int32_t u, int32_t col, int32_t row, uint64_t bits) {
  for (int32_t c = col - 1; c <= col + 1; c++)
    for (int32_t r = row - 1; r <= row + 1; r++) {
      if (!batcell(c, r)) continue;
      for (int32_t v : {getbatunit(c, r), getbatterr(c, r, 1)})
        if (v >= 0 && v != u && (gmt(v) & bits)) return true;
    }
  return false;
}

// A cloud of the ability is too close for a unit without the resistance.
static bool cloudnear(int32_t col, int32_t row, int32_t ability) {
  return maxabilitywithin(col, row, ability, 2) >= 3 || maxabilitynear(col, row, ability) >= 2;
}

// A commander of u's side without full poison resistance within reach.
static bool commandernear(int32_t u, int32_t col, int32_t row, int32_t reach) {
  const int32_t owner = unittab[u].owner;
  for (int32_t c = col - reach; c <= col + reach; c++)
    for (int32_t r = row - reach; r <= row + reach; r++) {
      if (!batcell(c, r)) continue;
      const int32_t v = getbatunit(c, r);
      if (v < 0 || v == u || unitcom(v) < 0) continue;
      if ((unittab[v].owner == owner || sameteam(unittab[v].owner, owner)) && poisonres(v) < PROTECTED) return true;
    }
  return false;
}

// Fire on the cell: a burning piece, or lava or flames with no living piece.
static bool cellburns(int32_t col, int32_t row) {
  const int32_t t = getbatterr(col, row, 0);
  if (t >= 0 && (unittab[t].flags & UST_BURNING)) return true;
  const int16_t g = batcell(col, row)->ground;
  return (g == BGR_LAVA || g == BGR_FLAMES) && !(t >= 0 && unittab[t].hp > 0);
}

// The strict tests of one footprint cell; the reason when it fails.
static const char *strictrefusal(int32_t u, int32_t col, int32_t row) {
  const uint64_t move = gmt(u);
  const uint32_t flags = batcell(col, row)->flags;
  // Immobile and very slow units keep apart, so that they are not all lost
  // to one blast, and stay off bridges.
  if ((move & MV_IMMOBILE) && batsea) {
    if (movebitsnear(u, col, row, MV_IMMOBILE)) return "  no safeloc2\n";
  } else if (!batsea && (move & (MV_IMMOBILE | MV_BATTLESLOW2))) {
    if (movebitsnear(u, col, row, MV_IMMOBILE | MV_BATTLESLOW2)) return "  no safeloc2\n";
    if (flags & BSQ_BRIDGE) return "  no safeloc2\n";
  }
  if (flags & BSQ_NODEPLOY) return "  no safeloc2\n";
  if ((move & MV_NOLAND) && !openwater(col, row)) return "  no safeloc2\n";
  if (cellburns(col, row) && fireres(u) < PROTECTED) return "  no safeloc2\n";
  if (poisonres(u) < PROTECTED && ((flags & BSQ_POISON) || cloudnear(col, row, FX_POISONCLOUD)))
    return "  no safeloc2\n";
  if (!(unitmonsterflags(u) & SPEC_DISEASERES) && ((flags & BSQ_DISEASE) || cloudnear(col, row, FX_DISEASECLOUD)))
    return "  no safeloc2\n";
  const int32_t cloud = abilityof(u, FX_POISONCLOUD);
  if (cloud >= 2 && commandernear(u, col, row, cloud - 1)) return "  no safeloc2\n";
  return nullptr;
}

int32_t deployhere(int32_t u, int32_t col, int32_t row, int32_t strict) {
  if (!fits(u, col, row)) return 0;
  if (openwater(col, row)) {
    if (willdrown(u, col, row)) {
      logdebug2("  will drown here\n");
      return 0;
    }
    if (strict && !batsea && isim(u)) {
      logdebug2("  no immobiles in puddles\n");
      return 0;
    }
  }
  const int32_t w = unitwidth(u), h = unitheight(u);
  for (int32_t r = row; r < row + h; r++)
    for (int32_t c = col; c < col + w; c++) {
      const char *why = nullptr;
      if (strict) why = strictrefusal(u, c, r);
      else if (cellburns(c, r) && fireres(u) < PROTECTED) why = "  no safeloc2\n";
      if (!why && strict && c == col && r == row && abilityof(getbatterr(col, row, 0), FX_NODEPLOY) > 0)
        why = "  no deployhere\n";
      if (why) {
        logdebug2("%s", why);
        return 0;
      }
    }
  return 1;
}

void bestdeploy(int32_t u, int32_t idealcol, int32_t idealrow, uint32_t flags, int32_t &col, int32_t &row,
                int32_t skiptest) {
  col = row = -1;
  const int32_t w = unitwidth(u), h = unitheight(u);
  const int32_t owner = unittab[u].owner;
  const bool defender = owner == batdef || sameteam(owner, batdef);
  const bool attacker = owner == batatt || sameteam(owner, batatt);
  int32_t best = 0;
  bool found = false;
  for (int32_t r = 0; r <= BATROWS - h; r++)
    for (int32_t c = 1; c <= batwidth - 2; c++) {
      // At sea each side keeps to its own ships.
      if (batsea && ((defender && c < batwidth / 2) || (attacker && c > batwidth / 2))) continue;
      if (flags) {
        const int32_t c2 = std::min(c + w - 1, batwidth - 1), r2 = std::min(r + h - 1, BATROWS - 1);
        if ((batcell(c, r)->flags & flags) != flags || (batcell(c2, r2)->flags & flags) != flags) continue;
      }
      if (!canstandat(u, c, r, STAND_EMPTY)) continue;
      if (!skiptest && !deployhere(u, c, r, 1)) continue;
      int32_t score = DEPLOYSCOREBASE - (r - idealrow) * (r - idealrow) - (c - idealcol) * (c - idealcol);
      if (flags) {
        score -= DEPLOYSIDEWAYS * std::abs(c - idealcol);
        logdebug2("maybe deploy %s at %d,%d, score %d, spec 0x%x (idealpos %d,%d) (seabat %d)\n",
                  montab[unittab[u].mnr].name, c, r, score, flags, idealcol, idealrow, batsea);
      }
      if (!found || score > best) {
        found = true;
        best = score;
        col = c;
        row = r;
      }
    }
}

int32_t deployrow(int32_t u, int32_t col, int32_t count) {
  auto suits = [&](int32_t r) { return canstandat(u, col, r, STAND_EMPTY) && deployhere(u, col, r, 1); };
  for (int32_t i = 0; i <= 10; i++) {
    if (i < count && suits(DEPLOYMIDROW - i)) return DEPLOYMIDROW - i;
    const int32_t below = std::min(i, 9);
    if (below < count && suits(DEPLOYMIDROW + below)) return DEPLOYMIDROW + below;
  }
  return -1;
}

int32_t oniceorwater(int32_t u, int32_t col, int32_t row) {
  if (!fits(u, col, row)) return 0;
  for (int32_t r = row; r < row + unitheight(u); r++)
    for (int32_t c = col; c < col + unitwidth(u); c++) {
      const int32_t t = getbatterr(c, r, 0);
      if (abilityof(t, FX_NODEPLOY) > 0) return 0;
      if (openwater(c, r)) continue;
      if (batcell(c, r)->ground != BGR_ICE) return 0;
      if (t >= 0 && unittab[t].hp > 0 && abilityof(t, FX_ICESHEET) <= 0) return 0;
    }
  return 1;
}
