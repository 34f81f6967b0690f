#include "battle/deploycells.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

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


// While a side is being deployed (from begindeploypass to enddeploypass)
// the grid's pieces and cell flags stay as they are and units only arrive,
// so what the tests learn of a cell is kept: who covers it in the unit layer
// (forgotten around each unit placed), the blocking piece covering it,
// whether it is open water and whether it burns.
constexpr int32_t CELLUNKNOWN = -2;
struct passcell {
  int32_t unit, blocker;
  int8_t water, burns;  // -1 not yet asked
  int8_t nodeploy;      // the piece covering it refuses deployment, -1 not yet asked
};

// What the strict tests ask of the unit itself, the same on every cell;
// the resistances are asked only when a cell needs them.
struct strictunit {
  int32_t u;
  uint64_t move;
  int32_t cloud;
  int8_t fireprone, poisonable, diseasable;  // -1 not yet asked
  int32_t w, h;
  int8_t passes;    // passesobstacles, -1 not yet asked
  int32_t disease;  // the disease cloud, DISEASEUNKNOWN not yet asked
};
constexpr int32_t DISEASEUNKNOWN = INT32_MIN;

static struct {
  bool active;
  bool clouds;  // a unit or piece on the grid spreads a cloud strong enough to keep others away
  bool ended;   // the last pass ended, with its clouds
  bool endclouds;
} pass;
// The strict facts kept in a pass, by unit number: a side's placements
// take turns over its units, one kind of place after another.
constexpr int32_t FACTSLOTS = 1024;
static strictunit passfacts[FACTSLOTS];  // u -1 none
static passcell passcells[MAXBATWIDTH * BATROWS];
static uint32_t passcovered[MAXBATWIDTH];  // coveredrows
static_assert(BATROWS <= 32);

// The pass's record of a cell on the grid, null outside a pass.
static passcell *known(int32_t col, int32_t row) {
  return pass.active && batcell(col, row) ? &passcells[col * BATROWS + row] : nullptr;
}

static bool wateropen(int32_t col, int32_t row) {
  passcell *k = known(col, row);
  if (!k) return openwater(col, row);
  if (k->water < 0) k->water = openwater(col, row) ? 1 : 0;
  return k->water != 0;
}

static int32_t abilityof(int32_t v, int32_t ability) {
  return v >= 0 && ability > 0 ? heldability(v, ability) : 0;
}

static strictunit freshfacts(int32_t u) {
  return {u, gmt(u), abilityof(u, FX_POISONCLOUD), -1, -1, -1, unitwidth(u), unitheight(u), -1, DISEASEUNKNOWN};
}

// In a pass the facts kept for u, else null.
static strictunit *keptfacts(int32_t u) {
  if (!pass.active || u < 0) return nullptr;
  strictunit &k = passfacts[u % FACTSLOTS];
  if (k.u != u) k = freshfacts(u);
  return &k;
}

// fits and willdrown with the facts kept for u (null outside a pass), for
// callers that looked them up already.
static bool fitswith(const strictunit *k, int32_t u, int32_t col, int32_t row) {
  const int32_t w = k ? k->w : unitwidth(u), h = k ? k->h : unitheight(u);
  return col >= 0 && row >= 0 && col + w <= batwidth && row + h <= BATROWS;
}

static bool fits(int32_t u, int32_t col, int32_t row) { return fitswith(keptfacts(u), u, col, row); }

static int32_t willdrownwith(const strictunit *k, int32_t u, int32_t col, int32_t row) {
  // Nearly every anchor is dry, so the footprint is measured only on water.
  if (!wateropen(col, row)) return 0;
  const int32_t c2 = col + (k ? k->w : unitwidth(u)) - 1, r2 = row + (k ? k->h : unitheight(u)) - 1;
  if (!wateropen(c2, r2)) return 0;
  return ((k ? k->move : gmt(u)) & (MV_FLYING | MV_WATER | MV_FLOAT)) ? 0 : 1;
}

int32_t willdrown(int32_t u, int32_t col, int32_t row) { return willdrownwith(keptfacts(u), u, col, row); }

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

// The strongest poison and disease clouds within one and within two cells.
struct cloudsaround {
  int32_t poison1, poison2, disease1, disease2;
};

// Who covers each of the 5 x 5 cells around a cell: the unit there, else
// the piece. Read from the anchors around the window, so that each unit and
// piece is measured once rather than once for every cell it might reach.
constexpr int32_t CLOUDREACH = 2;
constexpr int32_t CLOUDSIDE = 2 * CLOUDREACH + 1;
static void coverers(int32_t col, int32_t row, int32_t cover[CLOUDSIDE][CLOUDSIDE]) {
  int32_t piece[CLOUDSIDE][CLOUDSIDE];
  for (int32_t i = 0; i < CLOUDSIDE; i++)
    for (int32_t j = 0; j < CLOUDSIDE; j++) cover[i][j] = piece[i][j] = -1;
  const int32_t c0 = col - CLOUDREACH, r0 = row - CLOUDREACH;
  for (int32_t c = c0 - (MAXBATFOOTPRINT - 1); c < c0 + CLOUDSIDE; c++)
    for (int32_t r = r0 - (MAXBATFOOTPRINT - 1); r < r0 + CLOUDSIDE; r++) {
      const batsquare *s = batcell(c, r);
      if (!s) continue;
      if (s->unit >= 0) {
        const int32_t w = unitwidth(s->unit), h = unitheight(s->unit);
        for (int32_t cc = std::max(c, c0); cc < std::min(c + w, c0 + CLOUDSIDE); cc++)
          for (int32_t rr = std::max(r, r0); rr < std::min(r + h, r0 + CLOUDSIDE); rr++)
            if (batcell(cc, rr) && cover[cc - c0][rr - r0] < 0) cover[cc - c0][rr - r0] = s->unit;
      }
      // A piece is looked up from at most one cell up and left of its anchor.
      if (s->terr >= 0 && c >= c0 - 1 && r >= r0 - 1) {
        const int32_t t = s->terr;
        if (t >= MAXUNITS || unittab[t].mnr < 0 || unittab[t].mnr >= MAXMONSTERS) fatalexit("bad tis m");
        const int32_t w = std::min(unitwidth(t), 2), h = std::min(unitheight(t), 2);
        for (int32_t cc = std::max(c, c0); cc < std::min(c + w, c0 + CLOUDSIDE); cc++)
          for (int32_t rr = std::max(r, r0); rr < std::min(r + h, r0 + CLOUDSIDE); rr++)
            if (batcell(cc, rr) && piece[cc - c0][rr - r0] < 0) piece[cc - c0][rr - r0] = t;
      }
    }
  for (int32_t i = 0; i < CLOUDSIDE; i++)
    for (int32_t j = 0; j < CLOUDSIDE; j++)
      if (cover[i][j] < 0) cover[i][j] = piece[i][j];
}

// One look at the 5 x 5 cells serves all four answers, and each unit or
// piece there is asked its abilities once.
static cloudsaround cloudsat(int32_t col, int32_t row) {
  cloudsaround a{0, 0, 0, 0};
  int32_t cover[CLOUDSIDE][CLOUDSIDE];
  coverers(col, row, cover);
  constexpr int32_t CELLS = CLOUDSIDE * CLOUDSIDE;
  int32_t seen[CELLS], poison[CELLS], disease[CELLS];
  int32_t n = 0;
  for (int32_t i = 0; i < CLOUDSIDE; i++)
    for (int32_t j = 0; j < CLOUDSIDE; j++) {
      const int32_t v = cover[i][j];
      if (v < 0) continue;
      int32_t k = 0;
      while (k < n && seen[k] != v) k++;
      if (k == n) {
        seen[n] = v;
        poison[n] = abilityof(v, FX_POISONCLOUD);
        disease[n++] = abilityof(v, FX_DISEASECLOUD);
      }
      a.poison2 = std::max(a.poison2, poison[k]);
      a.disease2 = std::max(a.disease2, disease[k]);
      if (std::abs(i - CLOUDREACH) <= 1 && std::abs(j - CLOUDREACH) <= 1) {
        a.poison1 = std::max(a.poison1, poison[k]);
        a.disease1 = std::max(a.disease1, disease[k]);
      }
    }
  return a;
}

// A cloud is too close for a unit without the resistance: a strong one
// within two cells, a weaker one beside it.
static bool cloudnear(int32_t within1, int32_t within2) { return within2 >= 3 || within1 >= 2; }

// A commander of u's side without full poison resistance within reach.
static bool commandernear(int32_t u, int32_t col, int32_t row, int32_t reach) {
  const int32_t owner = unittab[u].owner;
  // Only cells of the battleground can hold a commander, however far the
  // cloud reaches.
  const int32_t c0 = static_cast<int32_t>(std::max<int64_t>(0, int64_t{col} - reach));
  const int32_t c1 = static_cast<int32_t>(std::min<int64_t>(batwidth - 1, int64_t{col} + reach));
  const int32_t r0 = static_cast<int32_t>(std::max<int64_t>(0, int64_t{row} - reach));
  const int32_t r1 = static_cast<int32_t>(std::min<int64_t>(BATROWS - 1, int64_t{row} + reach));
  for (int32_t c = c0; c <= c1; c++)
    for (int32_t r = r0; r <= r1; r++) {
      const int32_t v = getbatunit(c, r);
      if (v < 0 || v == u || unitcom(v) < 0) continue;
      if ((unittab[v].owner == owner || sameteam(unittab[v].owner, owner)) && poisonres(v) < PROTECTED) return true;
    }
  return false;
}

// Fire on the cell: a burning piece, or lava or flames with no living piece.
static bool burnsnow(int32_t col, int32_t row) {
  const int32_t t = getbatterr(col, row, 0);
  if (t >= 0 && (unittab[t].flags & UST_BURNING)) return true;
  const int16_t g = batcell(col, row)->ground;
  return (g == BGR_LAVA || g == BGR_FLAMES) && !(t >= 0 && unittab[t].hp > 0);
}

// The piece covering the cell refuses deployment there.
static bool nodeployat(int32_t col, int32_t row) {
  passcell *k = known(col, row);
  if (!k) return abilityof(getbatterr(col, row, 0), FX_NODEPLOY) > 0;
  if (k->nodeploy < 0) k->nodeploy = abilityof(getbatterr(col, row, 0), FX_NODEPLOY) > 0 ? 1 : 0;
  return k->nodeploy != 0;
}

static bool cellburns(int32_t col, int32_t row) {
  passcell *k = known(col, row);
  if (!k) return burnsnow(col, row);
  if (k->burns < 0) k->burns = burnsnow(col, row) ? 1 : 0;
  return k->burns != 0;
}

static bool fireprone(strictunit &k) {
  if (k.fireprone < 0) k.fireprone = fireres(k.u) < PROTECTED;
  return k.fireprone != 0;
}

static bool poisonable(strictunit &k) {
  if (k.poisonable < 0) k.poisonable = poisonres(k.u) < PROTECTED;
  return k.poisonable != 0;
}

static bool diseasable(strictunit &k) {
  if (k.diseasable < 0) k.diseasable = !(unitmonsterflags(k.u) & SPEC_DISEASERES);
  return k.diseasable != 0;
}

// The cells bestdeploy may choose among for one set of flags, footprint and
// side, in the order of the search. The cells' flags stay as they are while
// a side is deployed, so each set is gathered once in a pass.
struct flaggedset {
  uint32_t flags;
  int32_t w, h;
  bool defender, attacker;
  std::vector<int32_t> cells;  // c * BATROWS + r
  // The cells best first for the last ideal cell asked, but for those
  // found covered since.
  int32_t idealcol, idealrow;
  std::vector<int32_t> order;
  bool ordered;
};
static std::vector<flaggedset> flaggedcells;

static bool spreadscloud(int32_t v) {
  return abilityof(v, FX_POISONCLOUD) >= 2 || abilityof(v, FX_DISEASECLOUD) >= 2;
}

// The strict tests of one footprint cell; the reason when it fails.
static const char *strictrefusal(int32_t u, strictunit &k, int32_t col, int32_t row) {
  const uint64_t move = k.move;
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
  if ((move & MV_NOLAND) && !wateropen(col, row)) return "  no safeloc2\n";
  if (cellburns(col, row) && fireprone(k)) return "  no safeloc2\n";
  if ((flags & BSQ_POISON) && poisonable(k)) return "  no safeloc2\n";
  // Without a cloud on the grid the 5 x 5 look around the cell finds none.
  if (pass.active && !pass.clouds) {
    if ((flags & BSQ_DISEASE) && diseasable(k)) return "  no safeloc2\n";
  } else if (poisonable(k) || diseasable(k)) {
    const cloudsaround a = cloudsat(col, row);
    if (poisonable(k) && cloudnear(a.poison1, a.poison2)) return "  no safeloc2\n";
    if (diseasable(k) && ((flags & BSQ_DISEASE) || cloudnear(a.disease1, a.disease2))) return "  no safeloc2\n";
  }
  if (k.cloud >= 2 && commandernear(u, col, row, k.cloud - 1)) return "  no safeloc2\n";
  return nullptr;
}

void begindeploypass(bool follows) {
  pass.active = true;
  pass.clouds = follows && pass.ended && pass.endclouds;
  const bool carried = follows && pass.ended;
  pass.ended = false;
  for (int32_t i = 0; i < batwidth * BATROWS && !pass.clouds && !carried; i++) {
    const batsquare &s = battlefield[i];
    if (s.unit >= 0 && spreadscloud(s.unit)) pass.clouds = true;
    // A piece without a template is left to the full look, which refuses it.
    if (s.terr >= 0 && (s.terr >= MAXUNITS || unittab[s.terr].mnr < 0 || unittab[s.terr].mnr >= MAXMONSTERS))
      pass.clouds = true;
    else if (s.terr >= 0 && spreadscloud(s.terr))
      pass.clouds = true;
  }
  flaggedcells.clear();
  for (strictunit &k : passfacts) k.u = -1;
  std::fill(passcells, passcells + batwidth * BATROWS, passcell{CELLUNKNOWN, CELLUNKNOWN, -1, -1, -1});
  std::fill(passcovered, passcovered + batwidth, 0u);
}

void deploypassknown(int32_t u, uint64_t move, int32_t poison, int32_t disease, int32_t w, int32_t h) {
  if (!pass.active || u < 0) return;
  passfacts[u % FACTSLOTS] = {u, move, poison, -1, -1, -1, w, h, -1, disease};
}

void deploypassplaced(int32_t u, int32_t col, int32_t row) {
  if (!pass.active) return;
  // The facts kept for the unit placed hold its poison cloud already, and
  // its disease cloud when the deployment told them.
  if (!pass.clouds) {
    const strictunit *k = u >= 0 && passfacts[u % FACTSLOTS].u == u ? &passfacts[u % FACTSLOTS] : nullptr;
    const int32_t poison = k ? k->cloud : abilityof(u, FX_POISONCLOUD);
    const int32_t disease = k && k->disease != DISEASEUNKNOWN ? k->disease : abilityof(u, FX_DISEASECLOUD);
    if (poison >= 2 || disease >= 2) pass.clouds = true;
  }
  // The anchor changes the answer for the cells its largest footprint reaches.
  for (int32_t c = col; c < col + MAXBATFOOTPRINT; c++)
    for (int32_t r = row; r < row + MAXBATFOOTPRINT; r++)
      if (passcell *k = known(c, r)) k->unit = CELLUNKNOWN;
}

// The unit covering a cell the pass keeps; a covered cell stays covered.
static int32_t passunit(passcell *k, int32_t col, int32_t row) {
  if (k->unit == CELLUNKNOWN) {
    k->unit = getbatunit(col, row);
    if (k->unit >= 0) passcovered[col] |= 1u << row;
  }
  return k->unit;
}

// In a pass: a unit other than u covers the cell.
static bool coveredbyother(int32_t u, int32_t col, int32_t row) {
  passcell *k = known(col, row);
  if (!k) return false;
  const int32_t v = passunit(k, col, row);
  return v >= 0 && v != u;
}

uint32_t coveredrows(int32_t col) { return pass.active && batcell(col, 0) ? passcovered[col] : 0; }

// The blocking piece covering a cell the pass keeps.
static int32_t passblocker(passcell *k, int32_t col, int32_t row) {
  if (k->blocker == CELLUNKNOWN) k->blocker = getbatterr(col, row, 1);
  return k->blocker;
}

static bool passesobstaclesof(strictunit &k) {
  if (k.passes < 0) k.passes = passesobstacles(k.u) ? 1 : 0;
  return k.passes != 0;
}

// standsempty in a pass, from the facts kept for u and the pass's record
// of the anchor cell.
static int32_t passstandsempty(strictunit &f, int32_t u, int32_t col, int32_t row, passcell *anchor) {
  // canstandat's test of an empty footprint, from what the pass keeps of
  // each cell: whoever stands in the way on the anchor cell refuses it
  // first of all, a unit, or for all but the widest a blocking piece; then
  // the footprint must lie on the grid, and each of its cells either hold a
  // wall piece a unit that passes walls goes through, or hold no one else
  // and be neither rock nor, for a unit that does not pass obstacles, blocked.
  auto occupant = [&](passcell *k, int32_t c, int32_t r) {
    const int32_t v = passunit(k, c, r);
    return v >= 0 || f.w >= 3 ? v : passblocker(k, c, r);
  };
  const int32_t first = occupant(anchor, col, row);
  if (first >= 0 && first != u) return 0;
  if (row + f.h > BATROWS || col + f.w > batwidth) return 0;
  for (int32_t r = row; r < row + f.h; r++)
    for (int32_t c = col; c < col + f.w; c++) {
      passcell *k = &passcells[c * BATROWS + r];
      const int32_t v = occupant(k, c, r);
      if (v >= 0 && v != u) {
        // A wall piece lets those who pass walls through, whatever its cell.
        if (passesobstaclesof(f) && abilityof(v, FX_WALLPART) > 0) continue;
        return 0;
      }
      const uint32_t flags = battlefield[c * BATROWS + r].flags;
      if (flags & BSQ_ROCK) return 0;
      if ((flags & BSQ_BLOCKED) && !passesobstaclesof(f)) return 0;
    }
  return 1;
}

int32_t standsempty(int32_t u, int32_t col, int32_t row) {
  passcell *anchor = known(col, row);
  if (!anchor || u < 0) return canstandat(u, col, row, STAND_EMPTY);
  return passstandsempty(*keptfacts(u), u, col, row, anchor);
}

void enddeploypass() {
  pass.ended = pass.active;
  pass.endclouds = pass.clouds;
  pass.active = false;
  flaggedcells.clear();
}

int32_t deployhere(int32_t u, int32_t col, int32_t row, int32_t strict) {
  strictunit *kept = keptfacts(u);
  if (!fitswith(kept, u, col, row)) return 0;
  if (wateropen(col, row)) {
    if (willdrownwith(kept, u, col, row)) {
      logdebug2("  will drown here\n");
      return 0;
    }
    if (strict && !batsea && isim(u)) {
      logdebug2("  no immobiles in puddles\n");
      return 0;
    }
  }
  strictunit local{};
  if (strict && !kept) local = freshfacts(u);
  strictunit &facts = strict && kept ? *kept : local;
  const int32_t w = kept ? kept->w : unitwidth(u), h = kept ? kept->h : unitheight(u);
  for (int32_t r = row; r < row + h; r++)
    for (int32_t c = col; c < col + w; c++) {
      const char *why = nullptr;
      if (strict) why = strictrefusal(u, facts, c, r);
      else if (cellburns(c, r) && fireres(u) < PROTECTED) why = "  no safeloc2\n";
      if (!why && strict && c == col && r == row && nodeployat(col, row))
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
  const strictunit *kept = keptfacts(u);
  const int32_t w = kept ? kept->w : unitwidth(u), h = kept ? kept->h : unitheight(u);
  const int32_t owner = unittab[u].owner;
  const bool defender = owner == batdef || sameteam(owner, batdef);
  const bool attacker = owner == batatt || sameteam(owner, batatt);
  auto scoreof = [&](int32_t c, int32_t r) {
    int32_t score = DEPLOYSCOREBASE - (r - idealrow) * (r - idealrow) - (c - idealcol) * (c - idealcol);
    if (flags) score -= DEPLOYSIDEWAYS * std::abs(c - idealcol);
    return score;
  };
  auto eligible = [&](int32_t c, int32_t r) {
    // At sea each side keeps to its own ships.
    if (batsea && ((defender && c < batwidth / 2) || (attacker && c > batwidth / 2))) return false;
    if (!flags) return true;
    const int32_t c2 = std::min(c + w - 1, batwidth - 1), r2 = std::min(r + h - 1, BATROWS - 1);
    return (battlefield[c * BATROWS + r].flags & flags) == flags &&
           (battlefield[c2 * BATROWS + r2].flags & flags) == flags;
  };
  auto passes = [&](int32_t c, int32_t r) {
    return standsempty(u, c, r) && (skiptest || deployhere(u, c, r, 1));
  };

  // The flagged cells are few: tried best first (the earlier of equals),
  // the first that passes is the one the full search would keep.
  if (flags && debuglevel < 2) {
    struct candidate {
      int32_t score, col, row;
    };
    static std::vector<candidate> list;
    list.clear();
    if (pass.active) {
      flaggedset *set = nullptr;
      for (flaggedset &k : flaggedcells)
        if (k.flags == flags && k.w == w && k.h == h && k.defender == defender && k.attacker == attacker) set = &k;
      if (!set) {
        flaggedcells.push_back({flags, w, h, defender, attacker, {}, -1, -1, {}, false});
        set = &flaggedcells.back();
        for (int32_t r = 0; r <= BATROWS - h; r++)
          for (int32_t c = 1; c <= batwidth - 2; c++)
            if (eligible(c, r)) set->cells.push_back(c * BATROWS + r);
      }
      if (!set->ordered || set->idealcol != idealcol || set->idealrow != idealrow) {
        for (int32_t i : set->cells) list.push_back({scoreof(i / BATROWS, i % BATROWS), i / BATROWS, i % BATROWS});
        std::stable_sort(list.begin(), list.end(),
                         [](const candidate &a, const candidate &b) { return a.score > b.score; });
        set->order.clear();
        for (const candidate &k : list) set->order.push_back(k.col * BATROWS + k.row);
        set->idealcol = idealcol;
        set->idealrow = idealrow;
        set->ordered = true;
      }
      // A cell another unit covers refuses every candidate for the rest of
      // the pass, as units only arrive: it leaves the order.
      std::vector<int32_t> &order = set->order;
      size_t kept = 0, j = 0;
      for (; j < order.size() && col < 0; j++) {
        const int32_t i = order[j];
        if (coveredbyother(u, i / BATROWS, i % BATROWS)) continue;
        if (passes(i / BATROWS, i % BATROWS)) {
          col = i / BATROWS;
          row = i % BATROWS;
        }
        order[kept++] = i;
      }
      // The cells after the one chosen keep their order.
      if (kept < j) order.erase(std::copy(order.begin() + static_cast<std::ptrdiff_t>(j), order.end(),
                                          order.begin() + static_cast<std::ptrdiff_t>(kept)),
                                order.end());
      return;
    }
    for (int32_t r = 0; r <= BATROWS - h; r++)
      for (int32_t c = 1; c <= batwidth - 2; c++)
        if (eligible(c, r)) list.push_back({scoreof(c, r), c, r});
    std::stable_sort(list.begin(), list.end(),
                     [](const candidate &a, const candidate &b) { return a.score > b.score; });
    for (const candidate &k : list)
      if (passes(k.col, k.row)) {
        col = k.col;
        row = k.row;
        return;
      }
    return;
  }

  int32_t best = 0;
  bool found = false;
  for (int32_t r = 0; r <= BATROWS - h; r++)
    for (int32_t c = 1; c <= batwidth - 2; c++) {
      if (!eligible(c, r)) continue;
      const int32_t score = scoreof(c, r);
      // A cell that cannot win needs no testing, unless every candidate is logged.
      if (found && score <= best && debuglevel < 2) continue;
      if (!passes(c, r)) continue;
      if (flags)
        logdebug2("maybe deploy %s at %d,%d, score %d, spec 0x%x (idealpos %d,%d) (seabat %d)\n",
                  montab[unittab[u].mnr].name, c, r, score, flags, idealcol, idealrow, batsea);
      if (!found || score > best) {
        found = true;
        best = score;
        col = c;
        row = r;
      }
    }
}

// In a pass, whether the cell on the grid is open water, as wateropen.
static bool passwater(int32_t col, int32_t row) {
  passcell &k = passcells[col * BATROWS + row];
  if (k.water < 0) k.water = openwater(col, row) ? 1 : 0;
  return k.water != 0;
}

int32_t deployrow(int32_t u, int32_t col, int32_t count) {
  // In a pass the drowning test reads the unit's kept facts and the kept
  // water of the footprint's corners, as fits and willdrown do.
  strictunit *f = keptfacts(u);
  const bool sinks = f && !(f->move & (MV_FLYING | MV_WATER | MV_FLOAT));
  auto drowns = [&](int32_t r) {
    if (f) {
      if (col < 0 || r < 0 || col + f->w > batwidth || r + f->h > BATROWS) return false;
      return sinks && passwater(col, r) && passwater(col + f->w - 1, r + f->h - 1);
    }
    return fits(u, col, r) && wateropen(col, r) && willdrown(u, col, r);
  };
  auto suits = [&](int32_t r) {
    // A unit that would drown there is refused before the room is measured,
    // unless the refusals are logged.
    if (debuglevel < 2 && drowns(r)) return false;
    // In a pass on the grid the room is measured from the facts at hand.
    passcell *anchor = f ? known(col, r) : nullptr;
    const int32_t room = anchor ? passstandsempty(*f, u, col, r, anchor) : standsempty(u, col, r);
    return room && deployhere(u, col, r, 1);
  };
  // A row another unit covers refuses u, which is not on the grid yet.
  const uint32_t covered = coveredrows(col);
  auto open = [&](int32_t r) { return !(covered & (1u << r)) && suits(r); };
  for (int32_t i = 0; i <= 10; i++) {
    if (i < count && open(DEPLOYMIDROW - i)) return DEPLOYMIDROW - i;
    const int32_t below = std::min(i, 9);
    if (below < count && open(DEPLOYMIDROW + below)) return DEPLOYMIDROW + below;
  }
  return -1;
}

int32_t oniceorwater(int32_t u, int32_t col, int32_t row) {
  if (!fits(u, col, row)) return 0;
  for (int32_t r = row; r < row + unitheight(u); r++)
    for (int32_t c = col; c < col + unitwidth(u); c++) {
      const int32_t t = getbatterr(c, r, 0);
      if (abilityof(t, FX_NODEPLOY) > 0) return 0;
      if (wateropen(c, r)) continue;
      if (batcell(c, r)->ground != BGR_ICE) return 0;
      if (t >= 0 && unittab[t].hp > 0 && abilityof(t, FX_ICESHEET) <= 0) return 0;
    }
  return 1;
}
