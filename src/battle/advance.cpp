#include "battle/advance.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "battle/advanceships.h"
#include "battle/batench.h"
#include "battle/batlog.h"
#include "battle/batmove.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/battletext.h"
#include "battle/clouds.h"
#include "battle/deploycells.h"
#include "battle/deployment.h"
#include "battle/fightloop.h"
#include "battle/freecells.h"
#include "battle/hit.h"
#include "battle/wallsandmist.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

int32_t battarget[MAXUNITS];

namespace {

constexpr uint64_t LOBBING = bit(33);
constexpr int32_t ANYKIND = 9;  // randomnearunit's kind without rank restriction
constexpr uint64_t UNMOVING = UST_ASLEEP | UST_PARALYZED | UST_STUNNED | UST_EARTHGRIP | UST_ENTANGLED | UST_ICE |
                              UST_TREE | UST_GOLD | UST_NET | UST_PETRIFIED | UST_SHACKLED;

bool ongrid(int32_t c, int32_t r) { return batcell(c, r) != nullptr; }

// Whoever stands on a cell: its unit, else its battlefield piece.
int32_t occupant(int32_t c, int32_t r) {
  const int32_t v = getbatunit(c, r);
  return v >= 0 ? v : getbatterr(c, r, 0);
}

// Calls f(c, r) for every cell of the ring just outside the footprint, until
// f answers true; true when it did.
template <typename F>
bool forring(int32_t x, int32_t y, int32_t w, int32_t h, F f) {
  for (int32_t c = x - 1; c <= x + w; c++) {
    // The footprint's own columns meet the ring only in the row above it and
    // the row below it.
    const int32_t step = c >= x && c < x + w ? h + 1 : 1;
    for (int32_t r = y - 1; r <= y + h; r += step)
      if (ongrid(c, r) && f(c, r)) return true;
  }
  return false;
}

// Who covers each cell of a small rectangle of the grid (getbatunit), read
// in one go: the rings of the cells a contact step weighs overlap, so the
// same few cells are asked about over and over while nothing moves.
class coverwindow {
 public:
  static constexpr int32_t SIDE = MAXBATFOOTPRINT + 4;  // a footprint, a ring and a step each way
  coverwindow() = default;
  // Reads the rectangle from (c0, r0) to (c1, r1), cut to the grid.
  void read(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    done = true;
    left = std::max(c0, 0);
    top = std::max(r0, 0);
    width = std::min(c1, batwidth - 1) - left + 1;
    if (width < 1 || std::min(r1, BATROWS - 1) < top) return;
    if (width > SIDE || std::min(r1, BATROWS - 1) - top + 1 > SIDE) fatalexit("cover window too large");
    batcoverrect(c0, r0, c1, r1, cells);
  }
  // The unit covering a cell of the rectangle that lies on the grid.
  int32_t at(int32_t c, int32_t r) const { return cells[(r - top) * width + (c - left)]; }
  bool isread() const { return done; }

 private:
  bool done = false;
  int32_t left = 0, top = 0, width = 0;
  int32_t cells[SIDE * SIDE];
};

// The footprints of the templates met in one search, looked up once each:
// a unit's size follows from its template alone. Most searches meet only a
// few templates, so a slot counts as empty until its bit in filled is set,
// rather than every slot being emptied for each search.
class footprints {
 public:
  void of(int32_t v, int32_t &w, int32_t &h) {
    const int32_t m = unittab[v].mnr;
    const uint32_t k = static_cast<uint32_t>(m) % SLOTS;
    slot &s = slots[k];
    if (!(filled >> k & 1) || s.mnr != m) {
      s = {m, static_cast<int8_t>(unitwidth(v)), static_cast<int8_t>(unitheight(v))};
      filled |= uint64_t{1} << k;
    }
    w = s.w;
    h = s.h;
  }

 private:
  static constexpr uint32_t SLOTS = 64;
  static_assert(SLOTS <= 64, "one bit of filled a slot");
  struct slot {
    int32_t mnr;
    int8_t w, h;
  };
  uint64_t filled = 0;
  slot slots[SLOTS];
};

// The gap between two spans of columns or rows, 0 when they overlap.
int32_t spangap(int32_t lo, int32_t hi, int32_t vlo, int32_t vhi) { return std::max({0, vlo - hi, lo - vhi}); }

int32_t clampstep(int32_t d, int32_t limit, bool &clamped) {
  if (d > limit || d < -limit) clamped = true;
  return std::clamp(d, -limit, limit);
}

}  // namespace

int32_t ab(int32_t u, int32_t id) { return u >= 0 ? unitability(u, id, FXSUM, nullptr, 0, nullptr) : 0; }

// Most units asked about belong to the very player; only the others need the
// team table.
static bool sameside(int32_t a, int32_t b) {
  if (a == b) return a >= 0 && a < MAXPLAYERS;
  return sameteam(a, b);
}

bool allied(int32_t a, int32_t b) { return sameside(unittab[a].owner, unittab[b].owner); }

bool onsideof(int32_t u, int32_t player) { return sameside(unittab[u].owner, player); }

bool temporaryorberserk(int32_t u) {
  return (unittab[u].flags & UST_TEMPORARY) || (unittab[u].flags2 & BONUS_BERSERK);
}

bool longshooter(int32_t u) {
  const int32_t m = unittab[u].mnr;
  if (m < 0 || m >= MAXMONSTERS || montab[m].rank == 1) return false;
  monattack a;
  for (int32_t k = 0; k < MAXMONATTACKS && unitattack(u, k, a); k++)
    if (israngedkind(a.kind) && a.wnr >= 0 && a.wnr < MAXWEAPONS && weapontab[a.wnr].range > 3) return true;
  return false;
}

int32_t crupto(int32_t player, int32_t low, int32_t high, int32_t limit) {
  if (debuglevel >= 2) limit = INT32_MAX;
  int32_t n = 0;
  for (int32_t c = 0; c < batwidth && n < limit; c++)
    for (uint32_t rows = batunitrows(c); rows != 0 && n < limit; rows &= rows - 1) {
      const int32_t u = battlefield[c * BATROWS + std::countr_zero(rows)].unit;
      if (u < 0 || unittab[u].hp < 1 || !onsideof(u, player)) continue;
      const int32_t rk = getrank(u);
      if (rk >= low && rk <= high && !isim(u)) n++;
    }
  logdebug2("cru: p%d %d-%d = %d\n", player, low, high, n);
  return n;
}

int32_t cru(int32_t player, int32_t low, int32_t high) { return crupto(player, low, high, INT32_MAX); }

int32_t advancerank(int32_t u) {
  const int32_t r = getrank(u);
  if (r > 0) return 1;
  const unit &un = unittab[u];
  if ((un.flags2 & FLAGS2_NOSPELL) && !longshooter(u) && un.hp / 10 >= crupto(un.owner, 1, 1, un.hp / 10 + 1))
    return 1;
  bool empty = false;
  if (onsideof(u, batatt))
    empty = attcount <= 0 && (r != -1 || attbackcount <= 0);
  else if (onsideof(u, batdef))
    empty = defcount <= 0 && (r != -1 || defbackcount <= 0);
  if (empty) return hasrangeatleast(u, 4, 1) ? r : 1;
  return r;
}

// The search ends at the first enemy that holds the unit: which one it is
// does not matter, and most units that ask stand in contact.
int32_t inzoc(int32_t u) {
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return -1;
  const bool held = forring(x, y, unitwidth(u), unitheight(u), [&](int32_t c, int32_t r) {
    const int32_t v = occupant(c, r);
    if (v < 0 || v == u || allied(u, v)) return false;
    return (unitmonsterflags(v) & SPEC_NOZOC) == 0;
  });
  return held ? 1 : 0;
}

int32_t surrounded(int32_t u) {
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return 0;
  const bool open = forring(x, y, unitwidth(u), unitheight(u), [](int32_t c, int32_t r) { return occupant(c, r) < 0; });
  return open ? 0 : 1;
}

int32_t blockedahead(int32_t player, int32_t col, int32_t row, int32_t dir) {
  const int32_t self = getbatunit(col, row);
  int32_t blocks = (row == 0 || row == BATROWS - 1) ? 1 : 0, allies = 0;
  for (int32_t r = row - 1; r <= row + 1; r++) {
    const int32_t c = col + dir;
    if (!ongrid(c, r)) continue;
    const int32_t v = occupant(c, r);
    if (v < 0) continue;
    if (unittab[v].owner == PL_TERRAIN) {
      blocks++;
    } else if (v != self && onsideof(v, player) && !isim(v) && !(gmt(v) & MV_BATTLESLOW2)) {
      allies++;
    }
  }
  return allies >= 1 && allies + blocks >= 2 ? 1 : 0;
}

int32_t getfixedtarg(int32_t u) {
  // Ranges with the side filter: 2 enemies that are not temporary, 1 any
  // enemy.
  static constexpr int32_t tries[][2] = {{2, 2}, {4, 2}, {6, 2}, {2, 1}, {8, 2},
                                         {4, 1}, {10, 2}, {6, 1}, {999, 2}, {999, 1}};
  for (const auto &t : tries) {
    const int32_t v = randomnearunit(u, t[0], ANYKIND, t[1], LOBBING);
    if (v >= 0) return v;
  }
  return -1;
}

void coverablespan(int32_t c0, int32_t c1, uint32_t *out) {
  // A footprint reaches MAXBATFOOTPRINT - 1 cells right and down of its
  // anchor: the anchors of a column and the two before it, spread down.
  static_assert(MAXBATFOOTPRINT == 3);
  uint32_t before2 = batunitrows(c0 - 2), before1 = batunitrows(c0 - 1);
  for (int32_t c = c0; c <= c1; c++) {
    const uint32_t here = batunitrows(c);
    const uint32_t m = before2 | before1 | here;
    out[c - c0] = (m | m << 1 | m << 2) & BATALLROWS;
    before2 = before1;
    before1 = here;
  }
}

// nearestinring with the sizes of the templates met kept in memo. The
// squared distance of two footprints is the sum of the squared gaps between
// their columns and between their rows.
static int32_t ringsearch(int32_t u, int32_t col, int32_t row, int32_t &dist, int32_t ring, int32_t all,
                          footprints &memo) {
  int32_t w, h;
  memo.of(u, w, h);
  const int32_t left = col - ring, right = col + w - 1 + ring, top = row - ring, bottom = row + h - 1 + ring;
  int32_t ux, uy;
  const bool placed = findbatsquare(u, ux, uy) != 0;
  int32_t best = -1;
  dist = FAR;
  auto look = [&](int32_t c, int32_t r) {
    const int32_t v = getbatunit(c, r);
    if (v < 0 || v == u || allied(u, v)) return;
    if (!all && ab(v, FX_GATEWING) > 0) return;
    int32_t vx, vy, vw, vh;
    if (!placed || !findbatsquare(v, vx, vy)) return;
    memo.of(v, vw, vh);
    const int32_t gx = spangap(ux, ux + w - 1, vx, vx + vw - 1), gy = spangap(uy, uy + h - 1, vy, vy + vh - 1);
    const int32_t d = gx * gx + gy * gy;
    if (d < dist) {
      dist = d;
      best = v;
    }
  };
  // Only the parts of the ring that lie on the grid are looked at, and of
  // them only the cells a footprint could cover, in the same order.
  const int32_t rtop = std::max(top, 0), rbottom = std::min(bottom, BATROWS - 1);
  const int32_t cleft = std::max(left + 1, 0), cright = std::min(right - 1, batwidth - 1);
  const uint32_t span = rtop > rbottom ? 0 : (2u << rbottom) - (1u << rtop);
  if (left >= 0 && left < batwidth)
    for (uint32_t rows = batcoverablerows(left) & span; rows != 0; rows &= rows - 1)
      look(left, std::countr_zero(rows));
  if (right >= 0 && right < batwidth)
    for (uint32_t rows = batcoverablerows(right) & span; rows != 0; rows &= rows - 1)
      look(right, std::countr_zero(rows));
  // The columns between the corners are met twice, in the bottom row and
  // then in the top row, so which of their rows may be covered is worked out
  // once for both, walking the anchors' columns once.
  const bool hasbottom = bottom >= 0 && bottom < BATROWS, hastop = top >= 0 && top < BATROWS;
  if (!hasbottom && !hastop) return best;
  uint32_t inner[MAXBATWIDTH];
  coverablespan(cleft, cright, inner);
  if (hasbottom)
    for (int32_t c = cleft; c <= cright; c++)
      if (inner[c - cleft] >> bottom & 1) look(c, bottom);
  if (hastop)
    for (int32_t c = cleft; c <= cright; c++)
      if (inner[c - cleft] >> top & 1) look(c, top);
  return best;
}

int32_t nearestinring(int32_t u, int32_t col, int32_t row, int32_t &dist, int32_t ring, int32_t all) {
  footprints memo;
  return ringsearch(u, col, row, dist, ring, all, memo);
}

namespace {

// The anchors of a column that may be u's enemies. While the index files
// the anchors by owner, those of u's side are left out, so that only
// enemies remain (and u itself, when its owner is nobody's ally): most of
// the anchors a search meets on the way to the front are friends.
class enemyrows {
 public:
  explicit enemyrows(int32_t u) {
    filed = batownersfiled();
    if (!filed) return;
    const int32_t o = unittab[u].owner;
    if (o < 0 || o >= MAXPLAYERS) return;
    // Only the slots met on the grid have rows to leave out.
    for (uint64_t met = batownersmet & ((uint64_t{1} << MAXPLAYERS) - 1); met != 0; met &= met - 1) {
      const int32_t p = std::countr_zero(met);
      if (sameside(o, p)) friends[nfriends++] = batownerrows[p];
    }
  }
  // True when the rows leave out every friend, so that no anchor they give
  // needs the side test.
  bool exact() const { return filed; }
  uint32_t of(int32_t c) const {
    uint32_t rows = batunitrows(c);
    for (int32_t k = 0; k < nfriends; k++) rows &= ~friends[k][c];
    return rows;
  }

 private:
  bool filed = false;
  int32_t nfriends = 0;
  const uint32_t *friends[MAXPLAYERS];
};

}  // namespace

// The first ring around the footprint that may hold an enemy: the ring of
// the enemy footprint nearest by rows and columns. No ring inside it holds
// one, so the search starts there instead of looking at every cell on the
// way.
static int32_t firstenemyring(int32_t u, int32_t x, int32_t y, footprints &memo) {
  int32_t w, h;
  memo.of(u, w, h);
  const enemyrows enemies(u);
  const bool exact = enemies.exact();
  int32_t best = -1;
  // A footprint reaches at most MAXBATFOOTPRINT - 1 cells past its anchor,
  // which bounds the ring of an anchor from below before its size is looked
  // up. The columns are taken outward from the unit, so that each side ends
  // once its columns lie beyond the best ring found.
  const int32_t reach = MAXBATFOOTPRINT - 1;
  const auto column = [&](int32_t c) {
    const int32_t colleast = spangap(x, x + w - 1, c, c + reach);
    if (best >= 0 && colleast >= best) return false;
    // Once a ring is found, only the rows whose anchors could lie nearer
    // than it are looked at; the test below still decides.
    uint32_t span = BATALLROWS;
    if (best > 0) span = batrowspan(std::max(0, y - reach - best + 1), std::min(BATROWS - 1, y + h - 2 + best));
    for (uint32_t rows = enemies.of(c) & span; rows != 0; rows &= rows - 1) {
      const int32_t r = std::countr_zero(rows);
      const int32_t v = battlefield[c * BATROWS + r].unit;
      if (v < 0 || v == u) continue;
      const int32_t least = std::max(colleast, spangap(y, y + h - 1, r, r + reach));
      if (best >= 0 && least >= best) continue;
      if (!exact && allied(u, v)) continue;
      int32_t vw, vh;
      memo.of(v, vw, vh);
      const int32_t ring = std::max(spangap(x, x + w - 1, c, c + vw - 1), spangap(y, y + h - 1, r, r + vh - 1));
      if (best < 0 || ring < best) best = ring;
    }
    return true;
  };
  bool leftopen = true, rightopen = true;
  for (int32_t k = 0; leftopen || rightopen; k++) {
    if (rightopen) rightopen = x + k < batwidth && column(x + k);
    if (leftopen && k > 0) leftopen = x - k >= 0 && column(x - k);
  }
  return best;
}

int32_t nearestenemy(int32_t u, int32_t &dist) {
  dist = FAR;
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return -1;
  footprints memo;
  const int32_t first = firstenemyring(u, x, y, memo);
  if (first < 0) return -1;
  for (int32_t ring = std::max(1, first); ring < batwidth; ring++) {
    const int32_t v = ringsearch(u, x, y, dist, ring, 1, memo);
    if (v >= 0) return v;
  }
  dist = FAR;
  return -1;
}

int32_t sidearchers(int32_t player, int32_t &ranged, int32_t &longrange) {
  ranged = longrange = 0;
  int32_t total = 0;
  for (int32_t c = 0; c < batwidth; c++)
    for (uint32_t rows = batunitrows(c); rows != 0; rows &= rows - 1) {
      const int32_t u = battlefield[c * BATROWS + std::countr_zero(rows)].unit;
      if (u < 0 || !onsideof(u, player)) continue;
      total++;
      if (iru(u) && !(unittab[u].flags2 & FLAGS2_NOSPELL))
        ranged++;
      else if (longshooter(u))
        longrange++;
    }
  return total;
}

// cru of both sides by rank, rear (-1) to front (1), and the columns each
// side's units span, in one walk of the anchors: the round's six counts and
// two spans would otherwise walk the grid seven times. The spans take every
// unit standing, of any rank, alive or not; a unit of neither side counts to
// both spans.
static void rankcounts(int32_t att[3], int32_t def[3]) {
  for (int32_t k = 0; k < 3; k++) att[k] = def[k] = 0;
  defminx = attminx = 9999;
  defmaxx = attmaxx = -1;
  for (int32_t c = 0; c < batwidth; c++)
    for (uint32_t rows = batunitrows(c); rows != 0; rows &= rows - 1) {
      const int32_t u = battlefield[c * BATROWS + std::countr_zero(rows)].unit;
      if (u < 0) continue;
      const bool a = onsideof(u, batatt), d = onsideof(u, batdef);
      if (!a) {
        defminx = std::min(defminx, c);
        defmaxx = std::max(defmaxx, c);
      }
      if (!d) {
        attminx = std::min(attminx, c);
        attmaxx = std::max(attmaxx, c);
      }
      if (unittab[u].hp < 1 || (!a && !d)) continue;
      const int32_t rk = getrank(u);
      if (rk < -1 || rk > 1 || isim(u)) continue;
      if (a) att[rk + 1]++;
      if (d) def[rk + 1]++;
    }
}

void countranks() {
  keepstandroom();
  if (batround <= FIRSTROUND) std::fill(battarget, battarget + MAXUNITS, -1);
  int32_t att[3], def[3];
  rankcounts(att, def);
  const auto logged = [](int32_t player, int32_t high, int32_t n) {
    logdebug2("cru: p%d %d-%d = %d\n", player, -1, high, n);
    return n;
  };
  logged(batatt, -1, att[0]);
  attbackcount = logged(batatt, 0, att[0] + att[1]);
  attcount = logged(batatt, 1, att[0] + att[1] + att[2]);
  logged(batdef, -1, def[0]);
  defbackcount = logged(batdef, 0, def[0] + def[1]);
  defcount = logged(batdef, 1, def[0] + def[1] + def[2]);
}

namespace {

// What one move has decided so far.
struct movestate {
  int32_t u;
  int32_t x, y;      // the anchor, -1 for a burrowed unit
  bool oncell;
  int32_t dir;       // -1 defenders, +1 everyone else
  bool defending;
  int32_t hold;
  int32_t mode;
  bool tramples;      // read once: nothing before the step changes it
  int32_t eager = 1;  // how much the unit wants to close in: its advance rank when it holds back
  int32_t dist = -1;  // squared distance to the nearest enemy, -1 for a fleeing or confused unit
  bool measured = false;
  int32_t dx = 0, dy = 0;
  bool moved = false;
  bool left = false;  // it has left the battlefield
};

// Panic: away from the enemy, or off the field at the own edge.
void fleestep(movestate &m) {
  const int32_t u = m.u;
  m.dx = -m.dir;
  m.dy = 0;
  m.mode = STAND_PUSH;
  bool leaves;
  if (batambush && unittab[u].owner == batatt) {
    m.dx = 0;
    m.dy = m.y < 10 ? -1 : 1;
    leaves = m.dy < 0 ? m.y == 0 : m.y >= BATROWS - unitheight(u);
  } else {
    leaves = m.defending ? m.x >= batwidth - unitwidth(u) : m.x == 0;
  }
  if (!leaves) return;
  battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s flees the battlefield", unitname(u));
  leavebattle(u);
  m.left = true;
}

// A teleporter jumps next to an enemy (front rank) or anywhere near a unit
// when engaged; true when it went.
bool teleport(movestate &m) {
  const int32_t u = m.u;
  if (rnd(100) <= 9) return false;
  const bool front = getrank(u) == 1;
  if (!front && !(advancerank(u) < 1 && inzoc(u) > 0)) return false;
  for (int32_t i = 0; i < TELEPORTTRIES; i++) {
    const int32_t t = randomnearunit(u, NEARANYRANGE, ANYKIND, front ? 1 : 0, LOBBING);
    if (t < 0) break;
    int32_t tx, ty;
    if (!findbatsquare(t, tx, ty)) continue;
    if (!front && (unitstatusflags(t) & UST_PANICKED)) continue;
    const int32_t spread = front ? 3 : 9, off = front ? 1 : 4;
    const int32_t c = tx + rnd(spread) - off;
    const int32_t r = ty + rnd(spread) - off;
    if (!deployhere(u, c, r, 0)) continue;
    if (!front && i <= 10 && inzoc(u)) continue;
    if (fightmove(u, c, r, STAND_ALLIES, 0)) return true;
  }
  return false;
}

// Burrowed units, tunnellers and flyers; true when the move is over.
bool undergroundorair(movestate &m) {
  const int32_t u = m.u;
  const int32_t x = unittab[u].x;
  if (x == BURROWED2 || x == BURROWED1) {
    const bool siege = x == BURROWED1;
    if (rnd(100) <= 49) {
      logdebug2(siege ? "  stay siegeburrowed\n" : "  stay burrowed\n");
      return true;
    }
    logdebug2(siege ? "  unsiegeburrow\n" : "  unburrow\n");
    if (siege ? siegebur(u) : tunnelmove(u)) return true;
    // Still under the ground: nothing else it could do from there.
    return true;
  }
  if (m.hold || ab(u, FX_TUNNELMOVE) < 1 || rnd(100) > 49) {
    if (isflying(u) && battarget[u] < 0 && !batambush && flymove(u) == 1) {
      logdebug2("  fly moved\n");
      return true;
    }
    return false;
  }
  logdebug2("  unburrow\n");
  return tunnelmove(u) != 0;
}

// The distance to the nearest enemy, looked up only when a decision needs it:
// nothing moves between the start of the decision and its last use.
void measure(movestate &m) {
  if (m.measured) return;
  nearestenemy(m.u, m.dist);
  m.measured = true;
}

// Holding back, contact and the straight or flanking advance; false when
// the move is over. May set the step.
bool advancedecision(movestate &m) {
  const int32_t u = m.u, x = m.x, y = m.y;
  const int32_t rk = advancerank(u);
  const int32_t mid = batwidth / 2;
  bool battlementstep = false;
  if (rk < 1) {
    const bool holdsback =
        (hasrangeatleast(u, 4, 1) && ab(u, FX_NOWAIT) < 1) || crupto(unittab[u].owner, rk + 1, 1, 1) > 0;
    if (holdsback) {
      m.eager = rk;
      measure(m);
      const bool beforecharge = batround < batcharge;
      if (beforecharge && ((rk == -1 && m.dist <= 20) || (rk == 0 && m.dist < 13))) return false;
      if (m.defending && beforecharge && (batcell(x, y)->flags & BSQ_COVER)) {
        // Defenders keep to the walls, edging along them.
        const batsquare *leftcell = batcell(x - 1, y);
        if (!leftcell || !(leftcell->flags & BSQ_COVER)) return false;
        if (!canstandat(u, x - 1, y, STAND_EMPTY)) return false;
        m.dx = -1;
        m.dy = 0;
        battlementstep = true;
      }
    }
  }
  if (inzoc(u) != 0) {
    if (!m.tramples) return false;
    if (m.hold && x <= mid) return false;
  }
  logdebug2("  continue advancing\n");
  if (battlementstep || battarget[u] >= 0 || batambush) return true;

  // Straight at the enemy, or flanking toward the middle rows when close.
  const bool attside = onsideof(u, batatt);
  const int32_t lo = attside ? defminx : attminx, hi = attside ? defmaxx : attmaxx;
  const int32_t s = y < 11 ? 1 : -1;
  if (m.dir < 0) {
    if (lo >= x || x < mid - 1) return true;
    if (hi + 1 < x || rnd(100) > 74) {
      m.dx = -1;
    } else if (canstandat(u, x - 1, y + s, m.mode)) {
      m.dx = -1;
      m.dy = s;
    } else if (canstandat(u, x, y + s, m.mode)) {
      m.dy = s;
    } else {
      m.dx = -1;
    }
  } else {
    if (x >= hi || x > mid + 1) return true;
    if (x < lo - 1 || rnd(100) > 74) {
      m.dx = 1;
    } else if (canstandat(u, x + 1, y + s, m.mode)) {
      m.dx = 1;
      m.dy = s;
    } else if (canstandat(u, x + 1, y - s, m.mode)) {
      m.dx = 1;
      m.dy = -s;
    } else if (canstandat(u, x, y + s, m.mode)) {
      m.dy = s;
    } else {
      m.dx = 1;
    }
  }
  logdebug2("  advance dir %d,%d\n", m.dx, m.dy);
  return true;
}

// Whether an enemy covers a cell of the ring around u's footprint (w x h)
// anchored at (c, r), read from a window that holds the ring.
bool enemyaround(int32_t u, int32_t c, int32_t r, int32_t w, int32_t h, const coverwindow &cover) {
  return forring(c, r, w, h, [&](int32_t cc, int32_t rr) {
    const int32_t v = cover.at(cc, rr);
    return v >= 0 && v != u && !allied(u, v);
  });
}

// Steps onto a free cell next to an enemy. Nothing moves until the step, so
// the rings of all the cells it weighs are read in one go. Most cells have
// no enemy around, which the window answers far more cheaply than whether
// the unit may stand there; neither question changes anything, so the
// cheaper one is asked first.
void contactmove(movestate &m) {
  const int32_t u = m.u;
  const int32_t w = unitwidth(u), h = unitheight(u);
  coverwindow cover;
  for (int32_t c = m.x - 1; c <= m.x + 1; c++)
    for (int32_t r = m.y - 1; r <= m.y + 1; r++) {
      const batsquare *s = batcell(c, r);
      if (!s || s->unit >= 0) continue;
      if (!cover.isread()) cover.read(m.x - 2, m.y - 2, m.x + w + 1, m.y + h + 1);
      if (!enemyaround(u, c, r, w, h, cover) || !canstandat(u, c, r, STAND_EMPTY)) continue;
      if (willdrown(u, c, r) && !(batround > KILLERMOVEROUND && rnd(100) > 89)) continue;
      if (debuglevel >= 2) {
        logdebug2("fightkillermove for %s  %d,%d -> %d,%d(ws%d)\n", unitname(u), c - m.x, r - m.y, c, r,
                  openwater(c, r) ? 1 : 0);
        logdebug2("%s(%d) got killer move %d,%d\n", unitname(u), u, c, r);
      }
      m.moved = fightmove(u, c, r, STAND_ALLIES, 1) != 0;
      return;
    }
}

void choosetarget(movestate &m) {
  const int32_t u = m.u, mid = batwidth / 2;
  const bool deep = (m.dir > 0 && m.x < mid - 5) || (m.dir < 0 && m.x > mid + 5);
  if (deep && (surrounded(u) || (batround < batcharge + 2 && blockedahead(unittab[u].owner, m.x, m.y, m.dir)))) {
    logdebug2("get fixed targ skipped, surrounded\n");
    return;
  }
  const int32_t t = getfixedtarg(u);
  logdebug2("get fixed targ, unr %d\n", t);
  if (t >= 0) battarget[u] = t;
}

// A flyer closes in on its target, a long hop first when it is far.
void flyingapproach(movestate &m) {
  measure(m);
  const int32_t u = m.u, e = m.eager, dist = m.dist;
  bool nearhop = false, farhop = false;
  if (e < 0 && dist <= 29) {
  } else if (e < 0 && dist < 42) {
    nearhop = true;
  } else if (e != 0 || dist >= 20) {
    nearhop = true;
    farhop = dist > 29 || e != 0;
  }
  int32_t tx, ty;
  if (battarget[u] < 0 || !findbatsquare(battarget[u], tx, ty)) return;
  for (int32_t limit : {3, 2}) {
    if (m.moved || (limit == 3 ? !farhop : !nearhop)) continue;
    bool clamped = false;
    int32_t dx = clampstep(tx - m.x, limit, clamped);
    const int32_t dy = clampstep(ty - m.y, limit, clamped);
    // Land beside the target rather than on it.
    if (!clamped) dx += tx < m.x ? 1 : -1;
    if (deployhere(u, m.x + dx, m.y + dy, 0)) m.moved = fightmove(u, m.x + dx, m.y + dy, m.mode, 1) != 0;
  }
}

// The way to the target, or failing that to a cell beside it: the cost and
// the first step. Nothing moves between the searches, so the cells the unit
// may stand on are tested once for all of them.
int32_t searchpath(int32_t u, int32_t t, int32_t &dx, int32_t &dy) {
  const heldroom still(u);
  int32_t cost = pathtounit(u, t, dx, dy);
  // The names are made only for a log that prints them.
  if (debuglevel >= 2)
    logdebug2("pathfinding %s(%d) -> %s = %d,%d (dist %d)\n", unitname(u), u, unitname(t), dx, dy, cost);
  if (cost >= 0) return cost;
  int32_t tx, ty;
  findbatsquare(t, tx, ty);
  const int32_t uh = unitheight(u), tw = unitwidth(t), th = unitheight(t);
  struct alternative {
    bool tried;
    int32_t col, row, least;
  };
  const alternative alts[] = {
      {ty > BATROWS - uh, tx, ty - uh + 1, 0},
      {true, tx + tw, ty, 0},
      {true, tx + tw, ty < 10 ? ty + th : ty - th, 0},
      {uh >= 2, tx + tw, ty - uh + 1, 1},
  };
  for (int32_t k = 0; k < 4 && cost < 0; k++) {
    const alternative &a = alts[k];
    if (!a.tried) continue;
    const int32_t c = batpath(u, a.col, a.row, dx, dy);
    if (debuglevel >= 2)
      logdebug2("alternative path%d %s(%d) -> %s (%d,%d) = %d,%d (dist %d)\n", k + 1, unitname(u), u, unitname(t),
                a.col, a.row, dx, dy, c);
    if (c >= a.least) cost = c;
  }
  return cost;
}

// The way to the target, or to a cell beside it; drops a target it cannot
// reach.
void pathmove(movestate &m) {
  const int32_t u = m.u, t = battarget[u];
  if (batsea && batround < SEAAPPROACHROUND) return;
  int32_t dx, dy;
  const int32_t cost = searchpath(u, t, dx, dy);
  if (cost < 1) {
    battarget[u] = -1;
    return;
  }
  const int32_t c = m.x + dx, r = m.y + dy;
  if (!deployhere(u, c, r, 0)) {
    logdebug2("pathfinding: route is not safe\n");
    return;
  }
  // A two-cell-tall unit squeezes into a gap in a wall.
  int32_t mode = m.mode;
  const int32_t c2 = c + m.dir * (unitwidth(u) - 1);
  const batsquare *above = batcell(c2, r - 1), *below = batcell(c2, r + 2);
  if (unitheight(u) == 2 && r >= 4 && r <= 15 && c >= 4 && c <= batwidth - 5 && above && below &&
      (above->flags & BSQ_BLOCKED) && (below->flags & BSQ_BLOCKED) && batsqfreefor(c2, r, u) &&
      batsqfreefor(c2, r + 1, u)) {
    mode = STAND_PUSH2;
    if (debuglevel >= 2) logdebug2("pathfinding: squezze into opening move by %s\n", unitname(u));
  }
  m.moved = fightmove(u, c, r, mode, 1) != 0;
}

void randomstep(movestate &m) {
  const int32_t u = m.u;
  if (rnd(100) > 19) return;
  const int32_t a = rnd(3);
  int32_t dx = 0;
  if (a == 0) dx = onsideof(u, batatt) ? rnd(3) - 1 : -1;
  if (a == 2) dx = onsideof(u, batdef) ? rnd(3) - 1 : 1;
  const int32_t dy = rnd(3) - 1;
  const int32_t c = m.x + dx, r = m.y + dy;
  if (!deployhere(u, c, r, 0) && deployhere(u, m.x, m.y, 0)) return;
  m.moved = fightmove(u, c, r, m.mode, 1) != 0;
}

}  // namespace

void advanceunit(int32_t u, int32_t hold) {
  if (u < 0 || u >= MAXUNITS) return;
  unit &un = unittab[u];
  movestate m{};
  m.u = u;
  m.oncell = findbatsquare(u, m.x, m.y) != 0;
  const bool burrowed = un.x == BURROWED1 || un.x == BURROWED2;
  if (!m.oncell && !burrowed) return;
  if (un.hp < 1 || (un.x < -1 && !burrowed) || (un.flags & UNMOVING) || (gmt(u) & MV_IMMOBILE)) return;
  if ((unitstatusflags(u) & UST_EXHAUSTED) && rnd(100) < 50) return;
  if (debuglevel >= 2) logdebug2("advanceunit: %s (batpos %d,%d) %d\n", unitname(u), m.x, m.y, hold);

  m.defending = onsideof(u, batdef);
  m.dir = m.defending ? -1 : 1;
  m.hold = m.defending && m.x >= batwidth / 2 && !temporaryorberserk(u) ? hold : 0;
  m.tramples = ab(u, FX_TRAMPLE) >= 1;
  m.mode = m.tramples ? STAND_NEW : STAND_ALLIES;

  // Panic and confusion choose the step at once; everyone else first tries
  // the special ways of moving, then decides how to advance.
  bool decided = false;
  const uint64_t st = unitstatusflags(u);
  if (st & UST_PANICKED) {
    fleestep(m);
    if (m.left) return;
    decided = true;
  } else if ((st & UST_CONFUSED) && rnd(100) <= 74) {
    const int32_t r = rnd(100);
    const int32_t s = 1 - rnd(3);
    if (r > 49)
      m.dy = s;
    else
      m.dx = s;
    logdebug2("  confused move\n");
    decided = true;
  }
  if (decided) {
    m.eager = advancerank(u);
    m.dist = -1;
    m.measured = true;
  } else {
    // Teleporting in battle is the kind's own gift; an item's teleport
    // serves the march on the map.
    if ((montab[unittab[u].mnr].move & MV_TELEPORT) && !m.hold) {
      if (teleport(m)) return;
    } else if (undergroundorair(m)) {
      return;
    }
    if (!m.oncell) return;
    if (!advancedecision(m)) return;
  }

  if (m.dx != 0 || m.dy != 0) {
    const int32_t c = m.x + m.dx, r = m.y + m.dy;
    if (m.mode == STAND_PUSH) {
      m.moved = fightmove(u, c, r, STAND_PUSH, 1) != 0;
      logdebug2("  moved %d\n", m.moved ? 1 : 0);
    } else if (deployhere(u, c, r, 0)) {
      m.moved = fightmove(u, c, r, m.mode, 1) != 0;
      logdebug2("  moved %d\n", m.moved ? 1 : 0);
    } else {
      logdebug2("  dangerous advance aborted\n");
    }
  }
  if (m.hold && m.eager < 1 && m.oncell && (batcell(m.x, m.y)->flags & BSQ_COVER)) return;
  if (m.moved || !m.oncell) return;

  // Still in place: keep or drop the target, seek contact, pursue.
  int32_t &target = battarget[u];
  if (target >= 0) {
    int32_t tc, tr;
    if (allied(u, target) || unittab[target].hp < 1 || !findbatsquare(target, tc, tr)) target = -1;
  }
  if (m.mode == STAND_ALLIES) contactmove(m);
  if (!m.moved && target < 0) choosetarget(m);
  if (!m.moved && (gmt(u) & MV_FLYING)) flyingapproach(m);
  if (!m.moved && target >= 0) pathmove(m);
  if (!m.moved && m.mode != STAND_PUSH) randomstep(m);
  if (!m.moved && m.mode == STAND_PUSH) {
    hit(u, 1);
    battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s takes 1 point of damage from failing to flee", unitname(u));
    battletext(u, 1, 0, 0, "1");
  }
}

void installbattlemoves() {
  // A unit made in the battle, also in a slot a fallen unit left, has no
  // fixed target yet.
  unitmadehook = [](int32_t u) { battarget[u] = -1; };
  batsteps.enchround = batenchantments;
  batsteps.ranks = countranks;
  batsteps.sidearchers = sidearchers;
  batsteps.advanceunit = advanceunit;
  batsteps.makeclouds = makeclouds;
  batsteps.siegeburrow = [](int32_t u) { siegebur(u); };
  batsteps.settleanim = settlebatanim;
  batsteps.crushall = crushall;
  batsteps.wallsandmist = wallsandmist;
  batsteps.advanceships = advanceships;
  // The debug log tells the checksum of the battle as deployed.
  setupcrchook = [](int32_t x, int32_t y) { return static_cast<int32_t>(sqcrc(x, y)); };
}
