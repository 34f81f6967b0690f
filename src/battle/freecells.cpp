#include "battle/freecells.h"

#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/joinfight.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

constexpr int32_t FX_TRAMPLESIZE = fxid("tramplexsize");
constexpr int32_t FX_STONEBEING = fxid("stonebeing");
constexpr int32_t FX_RUBBLE = 1251;
constexpr uint64_t WSPEC_TERRAINPROOF = bit(58);   // no effect on terrain units
constexpr uint64_t WSPEC_IMMOBILEPROOF = bit(57);  // no effect on immobile templates

static int32_t sumability(int32_t u, int32_t id) { return unitability(u, id, FXSUM, nullptr, 0, nullptr); }

bool passesobstacles(int32_t u) {
  if (u < 0) return false;
  if (gmt(u) & (MV_FLYING | MV_HUGE | MV_PASSWALL | MV_WALL)) return true;
  return (unitmonsterflags(u) & SPEC_ETHEREAL) && batmagicwalls == 0;
}

static int32_t ownerof(int32_t u) { return u >= 0 ? unittab[u].owner : -1; }

// Another owner not on the side, or an owner that is no player slot.
static bool isenemy(int32_t occupant, int32_t u) {
  const int32_t o = unittab[occupant].owner;
  if (o < 0 || o >= MAXPLAYERS) return true;
  return o != ownerof(u) && !sameteam(o, ownerof(u));
}

// What the mode lets the mover push aside: the largest ally and enemy in
// cells, or nothing at all.
struct pushallowance {
  bool any;
  int32_t ally, enemy;
};

// s is the mover's size in cells.
static pushallowance allowancefor(int32_t u, int32_t mode, int32_t s) {
  switch (mode) {
    case 1: return {true, s - 1, 0};
    case 2:
    case 5: return {true, s, s - 1};
    case 3: return {true, s - 1, s + (u >= 0 ? sumability(u, FX_TRAMPLESIZE) : 0) - 1};
    case 6: return {true, s - 1, s - 1};
    default: return {false, 0, 0};
  }
}

// The danger of a cell for a mover in mode 4: 1 for water it would drown
// in, 100 for fire it does not resist.
static int32_t celldanger(int32_t u, int32_t col, int32_t row) {
  int32_t danger = 0;
  if (openwater(col, row) && !(u >= 0 && (gmt(u) & (MV_FLYING | MV_WATER | MV_FLOAT))) &&
      unitsquares(u) < CROWDSIZE)
    danger += 1;
  const int32_t t = getbatterr(col, row, 0);
  const int16_t ground = batcell(col, row)->ground;
  const bool burning = (t >= 0 && (unitstatusflags(t) & UST_BURNING)) ||
                       ((ground == BGR_LAVA || ground == BGR_FLAMES) && (t < 0 || unittab[t].hp <= 0));
  if (burning && (u < 0 || fireres(u) < PROTECTED)) danger += 100;
  return danger;
}

int32_t canstandat(int32_t u, int32_t col, int32_t row, int32_t mode) {
  if (!batcell(col, row)) return 0;
  const int32_t w = unitwidth(u), h = unitheight(u);
  // Who is in a cell's way; a unit three cells wide steps over terrain.
  auto occupant = [&](int32_t c, int32_t r) {
    if (mode == STAND_DANGER) return getbatterr(c, r, 1);
    const int32_t v = getbatunit(c, r);
    if (v >= 0 || w >= 3) return v;
    return getbatterr(c, r, 1);
  };
  if (mode == STAND_EMPTY) {
    const int32_t v = occupant(col, row);
    if (v >= 0 && v != u) return 0;
  }
  if (row + h > BATROWS || col + w > batwidth) return 0;
  // The size is the footprint's, already at hand.
  const int32_t size = w * h;
  const pushallowance push = allowancefor(u, mode, size);
  int32_t danger = 0;
  for (int32_t r = row; r < row + h; r++)
    for (int32_t c = col; c < col + w; c++) {
      if (mode == STAND_DANGER) {
        danger += celldanger(u, c, r);
        if (danger >= w * h) return 0;
      }
      const int32_t v = occupant(c, r);
      if (v >= 0 && v != u) {
        if (sumability(v, FX_WALLPART) > 0 && passesobstacles(u)) continue;
        if (!push.any) return 0;
        if (isim(v) && !(unitsquares(v) == 1 && size >= CROWDSIZE)) return 0;
        const int32_t vsize = unitsquares(v);
        if (isenemy(v, u)) {
          if (vsize > push.enemy) return 0;
        } else {
          if (vsize > push.ally) return 0;
          if (mode == STAND_PUSH && vsize >= push.ally && (unitstatusflags(v) & UST_PANICKED)) return 0;
        }
      }
      const uint32_t flags = batcell(c, r)->flags;
      if (flags & BSQ_ROCK) return 0;
      if ((flags & BSQ_BLOCKED) && !passesobstacles(u)) return 0;
    }
  return 1;
}

// The grounds that endanger a mover where no living piece stands over them:
// open water the mover would drown in, fire it does not resist.
constexpr uint32_t groundbit(int16_t g) { return uint32_t{1} << g; }
constexpr uint32_t WATERGROUNDS = groundbit(BGR_WATER) | groundbit(BGR_DEEP) | groundbit(BGR_RIVER);
constexpr uint32_t FIREGROUNDS = groundbit(BGR_LAVA) | groundbit(BGR_FLAMES);
static_assert(BGR_RIVER < 32 && BGR_LAVA < 32 && BGR_FLAMES < 32);

dangermover dangermoverof(int32_t u) {
  dangermover m{u, unitwidth(u), unitheight(u), false, false, false, 0};
  m.drowns = !(u >= 0 && (gmt(u) & (MV_FLYING | MV_WATER | MV_FLOAT))) && unitsquares(u) < CROWDSIZE;
  m.burns = u < 0 || fireres(u) < PROTECTED;
  m.passes = passesobstacles(u);
  m.barground = (m.drowns ? WATERGROUNDS : 0) | (m.burns ? FIREGROUNDS : 0);
  return m;
}

// Whether the ground of a cell no living piece stands over endangers the
// mover; for a mover of one cell any danger at all bars it.
[[gnu::always_inline]] static inline bool groundbars(const dangermover &m, int16_t ground) {
  return static_cast<uint16_t>(ground) < 32 && (m.barground >> ground & 1);
}

// Whether a piece is anchored where it could cover the cell: at the cell or
// a cell left, up or up-left of it (getbatterr finds none otherwise).
[[gnu::always_inline]] static inline bool piecemaycover(const batsquare *own, int32_t c, int32_t r) {
  const int32_t left = c >= 1 ? own[-BATROWS].terr : -1;
  const int32_t up = r >= 1 ? own[-1].terr : -1;
  const int32_t upleft = c >= 1 && r >= 1 ? own[-BATROWS - 1].terr : -1;
  // The sign bit survives the and only when all four are empty.
  return (own->terr & left & up & upleft) >= 0;
}

// The piece t covering the cell and the blocking one it returns, -1 none:
// the grid's kept answers, both in one slot when it holds them (keeping and
// stamp are batterrkeeping and batterrstamp); a cell with no piece anchored
// near it needs neither, and any other is worked out and kept.
[[gnu::always_inline]] static inline int32_t piecesover(const batsquare *s, int32_t c, int32_t r, bool keeping,
                                                      uint32_t stamp, int32_t &t) {
  const batterrslot &k = batterrkept[c * BATROWS + r];
  if (keeping && k.stamp[0] == stamp) {
    t = k.piece[0];
    if (t < 0) return -1;
    return k.stamp[1] == stamp ? k.piece[1] : getbatterr(c, r, 1);
  }
  t = -1;
  return piecemaycover(s, c, r) ? getbatterrs(c, r, t) : -1;
}

// One cell of a footprint on the grid: false when it bars the mover, else
// its danger is added; limit is the footprint's size, which the danger must
// stay below. A blocking piece other than the mover bars it unless the
// mover passes obstacles and the piece is part of a wall; rock bars it
// unless it stands over such a piece. Open water is read through the piece
// over it, fire from the piece or from the ground.
[[gnu::always_inline]] static inline bool roomincell(const dangermover &m, int32_t c, int32_t r, int32_t limit,
                                                     int32_t &danger, bool keeping = batterrkeeping,
                                                     uint32_t stamp = batterrstamp) {
  const batsquare *s = &battlefield[c * BATROWS + r];
  int32_t t;
  const int32_t v = piecesover(s, c, r, keeping, stamp, t);
  // Most cells have no piece over them, and then their ground alone tells.
  if (t < 0) {
    if (s->flags & BSQ_ROCK) return false;
    const int16_t ground = s->ground;
    if (groundbars(m, ground)) danger += (ground == BGR_LAVA || ground == BGR_FLAMES) ? 100 : 1;
    return danger < limit;
  }
  if (v >= 0 && v != m.u) {
    if (!(m.passes && sumability(v, FX_WALLPART) > 0)) return false;
  } else if (s->flags & BSQ_ROCK) {
    return false;
  }
  const int16_t ground = s->ground;
  // A piece found on the grid has a template, so its row is in the table.
  const bool fallen = unittab[t].hp <= 0;
  if (m.drowns && ground >= BGR_WATER && ground <= BGR_RIVER && (fallen || sumability(t, FX_WATERPLANT) > 0))
    danger += 1;
  if (m.burns && (((ground == BGR_LAVA || ground == BGR_FLAMES) && fallen) || (unitstatusflags(t) & UST_BURNING)))
    danger += 100;
  return danger < limit;
}

// The whole test of one cell, for what the short one below leaves open.
[[gnu::noinline]] static int32_t roomofcell(const dangermover &m, int32_t col, int32_t row) {
  int32_t danger = 0;
  return roomincell(m, col, row, 1, danger) ? 1 : 0;
}

// The cells' dangers add up over the footprint and each cell must be free of
// blocking pieces and of rock, unless a mover that passes obstacles stands
// over a piece of a wall there; the order of the tests cannot change the
// answer, as none of them changes anything. So for a mover that does not
// pass obstacles the cells' rock and obstacle flags, which settle many
// cells of a wall at once, are read before the pieces.
[[gnu::noinline]] static int32_t roomofbody(const dangermover &mover, int32_t col, int32_t row) {
  // A copy of its own, which the calls for pieces cannot reach, lets the
  // mover and the footprint's bounds stay in registers through the cells;
  // so do the grid's keeping and stamp, which those calls leave as they are.
  const dangermover m = mover;
  const int32_t c1 = col + m.w, r1 = row + m.h;
  if (!batcell(col, row) || r1 > BATROWS || c1 > batwidth) return 0;
  if (!m.passes)
    for (int32_t c = col; c < c1; c++)
      for (int32_t r = row; r < r1; r++)
        if (battlefield[c * BATROWS + r].flags & (BSQ_ROCK | BSQ_BLOCKED)) return 0;
  const int32_t limit = m.w * m.h;
  const bool keeping = batterrkeeping;
  const uint32_t stamp = batterrstamp;
  int32_t danger = 0;
  for (int32_t c = col; c < c1; c++)
    for (int32_t r = row; r < r1; r++)
      if (!roomincell(m, c, r, limit, danger, keeping, stamp)) return 0;
  return 1;
}

// The path searches ask this millions of times a siege, mostly for bodies of
// one cell near pieces, whose answers they cannot keep, as the pieces burn,
// fall and take items. For one cell any danger at all bars the mover, and
// most cells are settled by the grid's kept pieces of the cell, their hit
// points and their status word alone. So that common case is answered here
// without a call, and whatever would need more (a mover that passes
// obstacles over a blocking piece, a living piece over water, a piece that
// carries items, a cell whose pieces the grid does not hold) goes to the
// whole test of the cell. Both read the same things and change nothing, so
// they cannot answer differently.
int32_t canstandindanger(const dangermover &m, int32_t col, int32_t row) {
  if (m.w != 1 || m.h != 1) return roomofbody(m, col, row);
  if (!batcell(col, row)) return 0;
  const int32_t at = col * BATROWS + row;
  const batsquare &s = battlefield[at];
  if (!m.passes && (s.flags & (BSQ_ROCK | BSQ_BLOCKED))) return 0;
  const batterrslot &k = batterrkept[at];
  if (!batterrkeeping || k.stamp[0] != batterrstamp) {
    if (piecemaycover(&s, col, row)) return roomofcell(m, col, row);
  } else if (const int32_t t = k.piece[0]; t >= 0) {
    // The covering piece t, and the covering blocking one.
    if (k.stamp[1] != batterrstamp) return roomofcell(m, col, row);
    const int32_t v = k.piece[1];
    if (v >= 0 && v != m.u) return m.passes ? roomofcell(m, col, row) : 0;
    if (s.flags & BSQ_ROCK) return 0;
    const bool fallen = unittab[t].hp <= 0;
    const int16_t ground = s.ground;
    // A living piece over water may be kelp, an ability to look up.
    if (m.drowns && ground >= BGR_WATER && ground <= BGR_RIVER) return fallen ? 0 : roomofcell(m, col, row);
    if (m.burns) {
      if (!carriesnoitems(t)) return roomofcell(m, col, row);
      if (unittab[t].flags & UST_BURNING) return 0;
      if (fallen && (ground == BGR_LAVA || ground == BGR_FLAMES)) return 0;
    }
    return 1;
  }
  // No piece covers the cell.
  if (s.flags & BSQ_ROCK) return 0;
  return groundbars(m, s.ground) ? 0 : 1;
}

// Read off the quick answer above: a cell without rock, without a blocking
// piece and, for a mover that drowns, without open water under it, that a
// piece covers, bars only a mover that burns, and only by the piece's fire
// or by fire under a fallen piece.
int8_t roomway(const dangermover &m, int32_t col, int32_t row, int32_t &piece) {
  piece = -1;
  const batsquare *s = batcell(col, row);
  if (m.w != 1 || m.h != 1 || !s || (s->flags & (BSQ_ROCK | BSQ_BLOCKED))) return ROOMWAY_TEST;
  int32_t t;
  if (getbatterrs(col, row, t) >= 0 || t < 0) return ROOMWAY_TEST;
  const int16_t ground = s->ground;
  if (m.drowns && ground >= BGR_WATER && ground <= BGR_RIVER) return ROOMWAY_TEST;
  piece = t;
  if (!m.burns) return ROOMWAY_OPEN;
  return ground == BGR_LAVA || ground == BGR_FLAMES ? ROOMWAY_OVERFIRE : ROOMWAY_UNBURNT;
}

void displacehere(int32_t u, int32_t col, int32_t row) {
  if (!batcell(col, row)) return;
  int32_t c0, r0;
  if (u >= 0 && findbatsquare(u, c0, r0)) return;
  struct displaced {
    int32_t unr, col, row;
  } moved[MAXDISPLACED];
  int32_t n = 0;
  const int32_t w = unitwidth(u), h = unitheight(u);
  for (int32_t c = col; c < col + w; c++)
    for (int32_t r = row; r < row + h; r++) {
      const int32_t v = getbatunit(c, r);
      if (v < 0 || v == u) continue;
      if (debuglevel >= 1) logdebug1("%s displacinghere %s at %d,%d\n", unitname(u), unitname(v), c, r);
      if (n >= MAXDISPLACED) fatalexit("too many displaced");
      moved[n++] = {v, c, r};
      int32_t vc, vr;
      if (findbatunit(v, vc, vr)) setbatunit(batcell(vc, vr), -1);
      // A unit that also stands in the terrain layer leaves it too, and
      // unless others could stand on it the obstacle it made goes with it.
      // The grid's index of its piece layer, while it runs, tells that most
      // units stand in none of its cells.
      if (batpieceabsent(v)) continue;
      for (int32_t tr = 0; tr < BATROWS; tr++)
        for (int32_t tc = 0; tc < batwidth; tc++) {
          batsquare &s = battlefield[tc * BATROWS + tr];
          if (s.terr != v) continue;
          s.terr = -1;
          if (!(v < MAXUNITS && unittab[v].mnr >= 0 && (montab[unittab[v].mnr].spec & SPEC_WALKON)))
            s.flags &= ~(BSQ_BLOCKED | BSQ_ROCK);
          batgroundchangedat(tc, tr);
          tr = BATROWS;
          break;
        }
    }
  batsquare *anchor = batcell(col, row);
  setbatunit(anchor, u);
  for (int32_t i = 0; i < n; i++) putintofight(moved[i].unr, moved[i].col, moved[i].row, STAND_RETURN);
}

int32_t itdt(int32_t u, int32_t dmgtype, uint64_t wspec) {
  if (u < 0 || u >= MAXUNITS || unittab[u].mnr < 0 || unittab[u].mnr >= MAXMONSTERS) fatalexit("itdt: bad m");
  if ((dmgtype == DT_FIRE && fireres(u) >= PROTECTED) || (dmgtype == DT_COLD && coldres(u) >= PROTECTED) ||
      (dmgtype == DT_SHOCK && shockres(u) >= PROTECTED) || (dmgtype == DT_POISON && poisonres(u) >= PROTECTED))
    return 1;
  // The attributes are gathered only for the weapon bits that read them.
  constexpr uint64_t attrbits = wspecbit("affectundead") | wspecbit("undead") | wspecbit("inanimate") |
                                wspecbit("affectmale") | wspecbit("affectfemale") | wspecbit("affecthuman");
  const uint64_t attr = (wspec & attrbits) ? unitmonsterflags(u) : 0;
  const bool undead = (attr & SPEC_UNDEAD) != 0;
  if ((wspec & wspecbit("affectundead")) && !undead) return 1;
  if ((wspec & wspecbit("undead")) && undead) return 1;
  if ((wspec & wspecbit("inanimate")) && (attr & SPEC_INANIMATE)) return 1;
  if ((wspec & WSPEC_TERRAINPROOF) && unittab[u].owner == PL_TERRAIN) return 1;
  if ((wspec & WSPEC_IMMOBILEPROOF) && (montab[unittab[u].mnr].move & MV_IMMOBILE)) return 1;
  if ((wspec & wspecbit("stone")) && (sumability(u, FX_STONEBEING) > 0 || sumability(u, FX_RUBBLE) > 0)) return 1;
  if ((wspec & wspecbit("mind")) && isml(u)) return 1;
  if ((wspec & wspecbit("affectanimal")) && !(montab[unittab[u].mnr].spec & SPEC_ANIMAL)) return 1;
  const bool female = (attr & SPEC_FEMALE) != 0;
  if ((wspec & wspecbit("affectmale")) && female) return 1;
  if ((wspec & wspecbit("affectfemale")) && !female) return 1;
  if ((wspec & wspecbit("affecthuman")) && !(attr & SPEC_HUMAN)) return 1;
  if ((wspec & wspecbit("tree")) && hasab482or445(u) == 0) return 1;
  return 0;
}
