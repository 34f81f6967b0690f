#include "movement/pathfind.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "classes/players.h"
#include "mapview/shownunit.h"
#include "movement/movecheck.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/folindex.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

int32_t waycost[MAPW][MAPH];
int8_t wayclasscache[MAPW][MAPH];
int32_t waycachecom = -1;
int64_t waycachemt = -1;
int32_t waycachestamp = -1;
int32_t waycachest;
int32_t waylimit[3];
// The move type of the army whose search is under way, measured once at its
// start (waymtcom -1: none, outside a search): nothing moves or changes an
// army meanwhile, and its first entry test asks for it too. The last search
// leaves it to the retry choice of waytogo2 (lastwaymtcom).
static int32_t waymtcom = -1, lastwaymtcom = -1;
static int64_t waymt = -1, lastwaymt = -1;
int32_t aithreshold[3] = {200, 200, 175};
int32_t waytargetx = -1;
int32_t waytargety = -1;
int32_t wayonlyknown;
int32_t waysure;
int32_t wayavoidclass;
int32_t maxseas;
int32_t maxskys;
int32_t waynosea;
int32_t waynosky;
int16_t waypathx[WAYPATHMAX];
int16_t waypathy[WAYPATHMAX];
int32_t waypathlen;
int32_t mtwaycacheon;
int32_t mtwaycachelast = -1;
mtwaycacheentry mtwaycache[MTWAYCACHEMAX];

namespace {

int32_t sqclass(int32_t cnr, int32_t owner, int32_t x, int32_t y, int32_t tunnel, bool entered);

constexpr int32_t AVOIDEDCLASS = 21;          // squares of this class's players are shunned on request
constexpr int32_t UNREACHED = -1;
constexpr int32_t NOTFOUND = 999999;
constexpr int32_t TIECHANCE = 32;              // rnd (100) at most this takes an equal way

// Refusals of the searches' own step prices, above every real cost.
constexpr int32_t STEP_NOSEASKY = 99998;
constexpr int32_t STEP_OFFMAP = 99997;
constexpr int32_t STEP_VOIDOUTSIDE = 99996;
constexpr int32_t STEP_SKY = 99995;
constexpr int32_t STEP_WATER = 99994;
constexpr int32_t STEP_USABLE = 99000;  // prices below this are ways
constexpr int32_t STEP_DIAGONAL = 1;    // marker of a diagonal step

// A square as one number: ordering by it is ordering by column, then row,
// which is the order the flood expands a band in.
inline int32_t sqkey(int32_t x, int32_t y) { return x * MAPH + y; }
inline int32_t keyx(int32_t k) { return k / MAPH; }
inline int32_t keyy(int32_t k) { return k % MAPH; }

inline bool ingrid(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < scanwidth && y < worldh; }

// Is (x, y) in the rectangle of plane p; for a square on no plane (p -1) the
// neighbour must lie on no plane either. Neither the flood nor the trace
// crosses from one plane's rectangle into the next.
bool samerect(int32_t p, int32_t x, int32_t y) {
  if (p < 0) return getplane(x, y) < 0;
  const plane &pl = planes[p];
  return x >= pl.x0 && x < pl.x0 + pl.w && y >= pl.y0 && y < pl.y0 + pl.h;
}

int32_t comowner(int32_t cnr) {
  if (cnr < 0 || cnr > comlast) return -1;
  const int32_t u = comtab[cnr].unr;
  if (u < 0 || u > unitlast) return -1;
  return unittab[u].owner;
}

inline bool validplayer(int32_t p) { return p >= 0 && p < MAXPLAYERS; }

// Does any living member of the army tunnel.
int32_t armytunnels(int32_t cnr) {
  if (cnr < 0 || cnr > comlast) return 0;
  const int32_t own = comtab[cnr].unr;
  if (own < 0 || own > unitlast) return 0;
  // The commander and its followers in unit order, as a walk of the whole
  // table meets them, so that a bad record stops the game at the same unit.
  auto tunnels = [](int32_t u) {
    const unit &s = unittab[u];
    return s.hp > 0 && s.mnr >= 0 && s.mnr < MAXMONSTERS && (gmt(u) & MV_TUNNEL);
  };
  bool ownseen = false;
  for (int32_t u = firstfollower(cnr); u >= 0 && u <= unitlast; u = nextfollower(u)) {
    if (unittab[u].fol != cnr) continue;
    if (!ownseen && own <= u) {
      ownseen = true;
      if (own < u && tunnels(own)) return 1;
    }
    if (tunnels(u)) return 1;
  }
  return !ownseen && tunnels(own) ? 1 : 0;
}

// The part of a grid that holds anything but its blank value, so that a
// search blanks only what the last one wrote. The cost grid starts out
// unfilled everywhere.
struct writtenbox {
  int32_t x0, y0, x1, y1;
  void add(int32_t x, int32_t y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  void clear() {
    x0 = MAPW;
    y0 = MAPH;
    x1 = y1 = -1;
  }
};
writtenbox costswritten{0, 0, MAPW - 1, MAPH - 1};
writtenbox classeswritten{MAPW, MAPH, -1, -1};

// What a commander's flood depends on besides the world and the army.
struct floodkey {
  int32_t cnr, ax, ay, bx, by, comstr, seaok, skyok;
  int32_t onlyknown, avoidclass, targetx, targety;
  int32_t thresholds[3];
  bool operator==(const floodkey &) const = default;
};

// The last commander's flood that the cost grid still holds.
struct lastflood {
  bool held;
  floodkey key;
  int32_t found;
};
lastflood last;
bool floodagain;

void blankcosts() {
  last.held = false;
  for (int32_t x = costswritten.x0; x <= costswritten.x1; x++)
    std::fill(waycost[x] + costswritten.y0, waycost[x] + costswritten.y1 + 1, UNREACHED);
  costswritten.clear();
}

void blankclasses() {
  for (int32_t x = classeswritten.x0; x <= classeswritten.x1; x++)
    std::fill(wayclasscache[x] + classeswritten.y0, wayclasscache[x] + classeswritten.y1 + 1, 0);
  classeswritten.clear();
}

// The squares that carry a portal number, by absolute number and then in
// scan order; built at most once per search, when a portal is first met, or
// once while a pass holds it.
std::vector<std::pair<int32_t, int32_t>> portalindex;
bool portalindexready;
int32_t portalholds;

// A new search reads the portals anew, unless a pass holds their index.
void newportalsearch() {
  if (portalholds == 0) portalindexready = false;
}

void buildportalindex() {
  portalindex.clear();
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].portal != 0) portalindex.emplace_back(std::abs(squares[x][y].portal), sqkey(x, y));
  std::sort(portalindex.begin(), portalindex.end());
  portalindexready = true;
}

// The squares linked with portal number n, in scan order.
std::pair<const std::pair<int32_t, int32_t> *, const std::pair<int32_t, int32_t> *> linkedsquares(int32_t n) {
  if (!portalindexready) buildportalindex();
  const auto lo = std::lower_bound(portalindex.begin(), portalindex.end(), std::make_pair(n, -1));
  const auto hi = std::lower_bound(portalindex.begin(), portalindex.end(), std::make_pair(n + 1, -1));
  return {portalindex.data() + (lo - portalindex.begin()), portalindex.data() + (hi - portalindex.begin())};
}

// Squares waiting for expansion, one list per band of 1000 mAP. A step costs
// less than 100 bands, so a ring of lists serves; entries whose square has
// since become cheaper are dropped when their band comes.
constexpr int32_t BANDRING = 128;
std::vector<int32_t> bands[BANDRING];

void clearbands() {
  for (auto &b : bands) b.clear();
}

// Puts a band's squares in rising order, each once. A large band is marked
// square by square in a bit set over its span and read back in order, which
// costs less than sorting it; a band filled in rising order is left as it is.
constexpr size_t BANDSORTMIN = 64;   // below this many entries a band is sorted
constexpr size_t BANDSPANWORDS = 4;  // words of span per entry beyond which it is sorted
std::vector<uint64_t> bandbits;

void orderband(std::vector<int32_t> &band) {
  if (std::is_sorted(band.begin(), band.end())) {
    band.erase(std::unique(band.begin(), band.end()), band.end());
    return;
  }
  int32_t base = 0, words = 0;
  if (band.size() >= BANDSORTMIN) {
    const auto [lo, hi] = std::minmax_element(band.begin(), band.end());
    base = *lo;
    words = (*hi - base) / 64 + 1;
  }
  // A few squares spread over a wide span (portal exits on far planes) sort
  // faster than their span is read.
  if (band.size() < BANDSORTMIN || static_cast<size_t>(words) > BANDSPANWORDS * band.size()) {
    std::sort(band.begin(), band.end());
    band.erase(std::unique(band.begin(), band.end()), band.end());
    return;
  }
  bandbits.assign(static_cast<size_t>(words), 0);
  for (const int32_t k : band) bandbits[static_cast<size_t>((k - base) / 64)] |= uint64_t{1} << ((k - base) % 64);
  band.clear();
  for (int32_t i = 0; i < words; i++)
    for (uint64_t b = bandbits[static_cast<size_t>(i)]; b; b &= b - 1)
      band.push_back(base + i * 64 + std::countr_zero(b));
}

// A price and the search that found it, side by side, read together, with
// the square's class once the flood asked for it (0 not yet).
struct keptprice {
  int32_t price;
  uint32_t stamp;
  int8_t usable;
};

// The price of entering each square, kept for the rest of a search once
// pricing it drew no random number: then nothing in it can change while the
// search runs, and the flood asks for a square once per reached neighbour.
// A square whose pricing draws is priced anew every time, so that the draws
// come as often and in the same order as ever. While every check is logged
// (debug level 3), every square is priced anew, for the same log lines.
keptprice pricememo[MAPW][MAPH];
uint32_t searchstamp;

void newpricememo() {
  if (++searchstamp == 0) {
    memset(pricememo, 0, sizeof pricememo);
    searchstamp = 1;
  }
}

// The price of (x, y); kept points to where it is kept, null when it is not.
template <class Rules>
int32_t priceonce(Rules &rules, int32_t x, int32_t y, keptprice *&kept) {
  kept = nullptr;
  if (debuglevel >= 3 || !ingrid(x, y)) return rules.stepcost(x, y);
  keptprice &k = pricememo[x][y];
  if (k.stamp == searchstamp) {
    kept = &k;
    return k.price;
  }
  const randstate before = rndstate();
  const int32_t m = rules.stepcost(x, y);
  if (rndstate() == before) {
    k = {m, searchstamp, 0};
    kept = &k;
  }
  return m;
}

// Whether the flood may use a square it priced below a refusal; the answer
// is kept beside the price when the rules keep the squares' classes for the
// whole search anyway.
template <class Rules>
bool usableonce(Rules &rules, int32_t x, int32_t y, keptprice *kept) {
  if (!kept || !rules.classeskept()) return rules.usablepriced(x, y);
  if (kept->usable == 0) kept->usable = rules.usablepriced(x, y) ? 1 : -1;
  return kept->usable > 0;
}

// Puts (x, y) in the band of cost c.
void putinband(int32_t x, int32_t y, int32_t c) { bands[(c / WAYBAND) % BANDRING].push_back(sqkey(x, y)); }

// A square that is already waiting in the band of its new cost stays there
// once: its cost is read when the band comes.
inline void reach(int32_t x, int32_t y, int32_t c) {
  const int32_t old = waycost[x][y];
  waycost[x][y] = c;
  costswritten.add(x, y);
  if (old == UNREACHED || old / WAYBAND != c / WAYBAND) putinband(x, y, c);
}

// Can a square whose cost is old no longer become cheaper through a step
// from a square of cost c: it is reached already for at most one band more,
// and every step costs a band or more. An unreached square (-1) reads as the
// largest unsigned number.
inline bool settled(int32_t old, int32_t c) {
  return static_cast<uint32_t>(old) <= static_cast<uint32_t>(c + WAYBAND);
}

// Learns what an unordered flood needs of (nx, ny) for a step of its kind:
// the price, and the class when the step may use the square; a price that
// no step may use marks the square unusable (usable -1) as well. The flood
// draws nothing and keeps the classes, so both are kept for the rest of the
// search at once.
template <bool Diagonal, class Rules>
[[gnu::noinline]] void learnsquare(Rules &rules, int32_t nx, int32_t ny, keptprice &k) {
  if (k.stamp != searchstamp) k = {rules.stepcost(nx, ny), searchstamp, 0};
  int32_t m = k.price;
  if (Diagonal && m < STEP_USABLE) m += STEP_DIAGONAL;
  if (std::max(m, WAYBAND) >= STEP_USABLE) {
    if (k.price >= STEP_USABLE) k.usable = -1;
    return;
  }
  k.usable = rules.usablepriced(nx, ny) ? 1 : -1;
}

// A step of an unordered flood from a square of cost c to (nx, ny) on the
// square's plane, which is not settled at cost old. The caller marks the
// written squares for blanking. Most steps meet a square already learnt, so
// the step is written out where it is taken and the learning is not.
template <bool Diagonal, class Rules>
[[gnu::always_inline]] inline void stepinside(Rules &rules, int32_t nx, int32_t ny, int32_t c, int32_t old) {
  keptprice &k = pricememo[nx][ny];
  if (k.stamp != searchstamp || k.usable == 0) learnsquare<Diagonal>(rules, nx, ny, k);
  if (k.usable <= 0) return;
  int32_t m = k.price;
  if (Diagonal && m < STEP_USABLE) m += STEP_DIAGONAL;
  m = std::max(m, WAYBAND);
  if (m >= STEP_USABLE || (old != UNREACHED && old <= c + m)) return;
  waycost[nx][ny] = c + m;
  if (old == UNREACHED || old / WAYBAND != (c + m) / WAYBAND) putinband(nx, ny, c + m);
}

// The steps of an unordered flood from (x, y) of cost c, whose eight
// neighbours all lie on its plane, in the scan's order.
template <class Rules>
inline void expandinside(Rules &rules, int32_t x, int32_t y, int32_t c) {
  // Most neighbours are settled: their test is all they cost.
  const int32_t *left = waycost[x - 1], *mid = waycost[x], *right = waycost[x + 1];
  if (!settled(left[y - 1], c)) stepinside<true>(rules, x - 1, y - 1, c, left[y - 1]);
  if (!settled(left[y], c)) stepinside<false>(rules, x - 1, y, c, left[y]);
  if (!settled(left[y + 1], c)) stepinside<true>(rules, x - 1, y + 1, c, left[y + 1]);
  if (!settled(mid[y - 1], c)) stepinside<false>(rules, x, y - 1, c, mid[y - 1]);
  if (!settled(mid[y + 1], c)) stepinside<false>(rules, x, y + 1, c, mid[y + 1]);
  if (!settled(right[y - 1], c)) stepinside<true>(rules, x + 1, y - 1, c, right[y - 1]);
  if (!settled(right[y], c)) stepinside<false>(rules, x + 1, y, c, right[y]);
  if (!settled(right[y + 1], c)) stepinside<true>(rules, x + 1, y + 1, c, right[y + 1]);
}

// The flood of both searches: bands of 1000 mAP from the start. Ordered, each
// band's squares are expanded by column and then row, so that every entry
// price and every random draw comes in the same order as a scan of the
// reached area. A flood whose pricing draws nothing gives the same costs in
// any order, since every step costs a band or more and so no square changes
// the cost of another in its own band; unordered, it takes each band as it
// was filled and asks no price of a square that cannot become cheaper.
// It stops after the band in which the target is first reached, or when the
// rules give up; the target's cost then, -1 unreached. Nothing the flood
// asks changes a terrain or an enchantment, so the sites around squares that
// their temperature (and snow) depends on are read once per column.
template <bool Ordered, class Rules>
int32_t bandflood(Rules &rules, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  clearbands();
  newpricememo();
  holdtempsites();
  reach(ax, ay, 0);
  // The squares expanded inside their planes, whose neighbours are written
  // unmarked.
  writtenbox inside{MAPW, MAPH, -1, -1};
  int32_t emptyrun = 0;
  for (int32_t w = 0;; w += WAYBAND) {
    std::vector<int32_t> &band = bands[(w / WAYBAND) % BANDRING];
    if (Ordered) orderband(band);
    int32_t expanded = 0;
    // Expanding never adds to the running band: every step costs 1000 or more.
    for (const int32_t k : band) {
      const int32_t x = keyx(k), y = keyy(k);
      const int32_t c = waycost[x][y];
      if (c < w || c >= w + WAYBAND) continue;
      expanded++;
      const int32_t pl = getplane(x, y);
      // The neighbours on the square's own plane: its rectangle clipped to
      // the 3 x 3 block; a square on no plane asks for each neighbour.
      int32_t nx0 = x - 1, nx1 = x + 1, ny0 = y - 1, ny1 = y + 1;
      if (pl >= 0) {
        const plane &r = planes[pl];
        nx0 = std::max(nx0, r.x0);
        nx1 = std::min(nx1, r.x0 + r.w - 1);
        ny0 = std::max(ny0, r.y0);
        ny1 = std::min(ny1, r.y0 + r.h - 1);
      }
      if (!Ordered && pl >= 0 && nx1 - nx0 == 2 && ny1 - ny0 == 2) {
        expandinside(rules, x, y, c);
        inside.add(x, y);
      } else {
        for (int32_t nx = nx0; nx <= nx1; nx++)
          for (int32_t ny = ny0; ny <= ny1; ny++) {
            if ((nx == x && ny == y) || (pl < 0 && !samerect(pl, nx, ny))) continue;
            if (!Ordered && settled(waycost[nx][ny], c)) continue;
            keptprice *kept;
            int32_t m = priceonce(rules, nx, ny, kept);
            if (nx != x && ny != y && m < STEP_USABLE) m += STEP_DIAGONAL;
            m = std::max(m, WAYBAND);
            if (m >= STEP_USABLE || !usableonce(rules, nx, ny, kept)) continue;
            if (waycost[nx][ny] == UNREACHED || waycost[nx][ny] > c + m) reach(nx, ny, c + m);
          }
      }
      if (squares[x][y].portal < 1) continue;
      logdebug3("portal at %d,%d", x, y);
      if (!rules.portalopen(x, y)) continue;
      const auto [first, last] = linkedsquares(squares[x][y].portal);
      for (auto e = first; e != last; e++) {
        const int32_t ex = keyx(e->second), ey = keyy(e->second);
        if ((ex == x && ey == y) || (!Ordered && settled(waycost[ex][ey], c)) || !rules.exitusable(ex, ey)) continue;
        if (waycost[ex][ey] == UNREACHED || waycost[ex][ey] > c + WAYBAND) {
          reach(ex, ey, c + WAYBAND);
          logdebug3("portal exit at %d,%d", ex, ey);
        }
      }
    }
    band.clear();
    if (waycost[bx][by] >= 0) break;
    emptyrun = expanded ? 0 : emptyrun + 1;
    if (emptyrun >= WAYEMPTYBANDS || rules.giveup(w)) break;
  }
  if (inside.x1 >= 0) {
    costswritten.add(inside.x0 - 1, inside.y0 - 1);
    costswritten.add(inside.x1 + 1, inside.y1 + 1);
  }
  clearbands();
  releasetempsites();
  return waycost[bx][by];
}

// The flood in the order its pricing needs: unordered when the rules say it
// draws nothing and keep the squares' classes, but ordered while every check
// is logged (debug level 3), for the same log lines. An unordered flood that
// drew all the same is undone, its draws with it, and run again ordered.
template <class Rules>
int32_t runflood(Rules &rules, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  if (debuglevel >= 3 || rules.maydraw() || !rules.classeskept()) return bandflood<true>(rules, ax, ay, bx, by);
  const randstate before = rndstate();
  const int32_t found = bandflood<false>(rules, ax, ay, bx, by);
  if (rndstate() == before) return found;
  setrndstate(before);
  blankcosts();
  blankclasses();
  return bandflood<true>(rules, ax, ay, bx, by);
}

// The rules of a commander's search.
struct armyrules {
  int32_t cnr, owner, tunnel;
  // The army has a unit, so a price below a refusal means the square passed
  // the entry test that its class asks for again.
  bool pricedentry;
  entrant who;
  int32_t stepcost(int32_t x, int32_t y) const {
    if (waynosea &&
        (!onmap(x, y) || terrainhas(squares[x][y].terrain, TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED)))
      return STEP_NOSEASKY;
    if (waynosky && (!onmap(x, y) || squares[x][y].terrain == TERR_SKY)) return STEP_NOSEASKY;
    return entrycost(who, x, y, tunnel);
  }
  bool usable(int32_t x, int32_t y) const { return sqclass(cnr, owner, x, y, tunnel, false) >= 1; }
  // usable for a square whose price let it through.
  bool usablepriced(int32_t x, int32_t y) const { return sqclass(cnr, owner, x, y, tunnel, pricedentry) >= 1; }
  // The class cache serves the search of an army with a unit.
  bool classeskept() const { return pricedentry; }
  // A search without the army's unit is rare: it keeps the scan's order.
  bool maydraw() const { return !pricedentry || who.hadesstride; }
  bool portalopen(int32_t x, int32_t y) const {
    if (wayonlyknown && (!validplayer(owner) || squares[x][y].known[owner] < 1)) {
      logdebug3("portal is unknown");
      return false;
    }
    return true;
  }
  bool exitusable(int32_t x, int32_t y) const { return usable(x, y); }
  bool giveup(int32_t w) const { return w > WAYLASTBAND; }
};

// The rules of a bare move type's search.
struct mtrules {
  uint64_t mt;
  int32_t maxap;
  int32_t stepcost(int32_t x, int32_t y) const {
    if (!onmap(x, y) || !validterrain(squares[x][y].terrain)) return STEP_OFFMAP;
    const int32_t t = squares[x][y].terrain;
    const terrain &tt = terraintab[t];
    if (tt.apcost == APCOST_LABYRINTH) return APCOST_LABYRINTH * MAPPERAP;
    if (tt.apcost == APCOST_WALL) return MAPREFUSED;
    if (t == TERR_VOID && getplane(x, y) != PLANE_VOID) return STEP_VOIDOUTSIDE;
    if (t == TERR_SKY && !(mt & MV_FLYING)) return STEP_SKY;
    if ((tt.spec & TSPEC_WATER) && !(mt & (MV_FLYING | MV_WATER | MV_SHIPMOVE))) return STEP_WATER;
    if (mt & MV_FLYING) return (tt.spec & TSPEC_HARDFLY) ? 2 * MAPPERAP : MAPPERAP;
    const int32_t s = !(tt.spec & TSPEC_NOSNOWPEN) && issnowy(x, y) ? MAPPERAP : 0;
    int32_t c = tt.apcost * MAPPERAP + s;
    if ((mt & MV_SWAMP) && (tt.spec & TSPEC_SWAMP))
      c -= 2 * MAPPERAP;
    else if (mt & MV_HUGE)
      c -= MAPPERAP;
    return std::max(c, MAPPERAP);
  }
  bool usable(int32_t, int32_t) const { return true; }
  bool usablepriced(int32_t, int32_t) const { return true; }
  bool classeskept() const { return true; }
  bool maydraw() const { return false; }
  bool portalopen(int32_t, int32_t) const { return true; }
  bool exitusable(int32_t, int32_t) const { return true; }
  bool giveup(int32_t w) const { return static_cast<int64_t>(maxap) * MAPPERAP < w + WAYBAND; }
};

// The name of a square's terrain for the log.
const char *lognamedterrain(int32_t x, int32_t y) {
  if (ingrid(x, y) && validterrain(squares[x][y].terrain)) return terraintab[squares[x][y].terrain].name;
  logdebug3("bad terrname at %d,%d (%d*%d)", x, y, worldw, worldh);
  return "no terrain";
}

void setlimits(int32_t comstr) {
  if (comstr == -1) {
    waylimit[WAYLIM_OTHER] = -1;
    waylimit[WAYLIM_COMPUTER] = waylimit[WAYLIM_HUMAN] = 0;
    return;
  }
  for (int k = 0; k < 3; k++) {
    if (comstr == 999999) {
      waylimit[k] = 999999;
      continue;
    }
    const int64_t l = aithreshold[k] == 0 ? 0 : static_cast<int64_t>(comstr) * 100 / aithreshold[k];
    waylimit[k] = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(l, 15) - 15, 0, INT32_MAX));
  }
}

// Portals the start's plane offers a way out through.
int32_t startportals(int32_t owner, int32_t ax, int32_t ay) {
  const int32_t pl = getplane(ax, ay);
  if (wayonlyknown && validplayer(owner)) {
    int32_t x0 = 0, x1 = scanwidth, h = worldh;
    if (pl >= 0) {
      x0 = planes[pl].x0;
      x1 = x0 + planes[pl].w;
      h = planes[pl].h;
    }
    int32_t n = 0;
    for (int32_t x = x0; x < x1; x++)
      for (int32_t y = 0; y < h; y++)
        if (squares[x][y].known[owner] >= 1 && squares[x][y].portal > 0) n++;
    return n;
  }
  return pl >= 0 ? countportalsto(pl, -1) : countportals(-1, -1, 0);
}

// Sea and sky runs of the way as the trace walks it.
struct runcount {
  int32_t sea = 0, sky = 0, seas = 0, skys = 0;
  void add(int32_t x, int32_t y) {
    sea = iswatersq(x, y) == 1 ? sea + 1 : 0;
    sky = issky(x, y) == 1 || squares[x][y].terrain == TERR_DISPERSINGCLOUDS ? sky + 1 : 0;
    seas = std::max(seas, sea);
    skys = std::max(skys, sky);
  }
};

inline bool takestie() { return !waysure && rnd(100) <= TIECHANCE; }

// Portal candidates of the trace at (c, r), after its neighbours: the other
// squares numbered n or -n, or with exactonly those numbered n alone (the
// entrances that lead to an exit), and only those the owner knows when only
// known squares count. 1 when one of them is the start; otherwise a cheaper
// one becomes the best.
int32_t traceportals(int32_t n, bool exactonly, int32_t owner, int32_t c, int32_t r, int32_t &best, int32_t &f) {
  const auto [first, last] = linkedsquares(n);
  for (auto e = first; e != last; e++) {
    const int32_t px = keyx(e->second), py = keyy(e->second);
    if (px == c && py == r) continue;
    if (exactonly && squares[px][py].portal != n) continue;
    if (wayonlyknown && (!validplayer(owner) || squares[px][py].known[owner] < 1)) continue;
    const int32_t k = waycost[px][py];
    logdebug3("  possible portal at %d %d (cost %d)", px, py, k);
    if (k == 0) return 1;
    if ((k >= 1 && k < f) || (k >= 1 && k == f && takestie())) {
      f = k;
      best = e->second;
      logdebug3("  waytogo portal bestcost %d  %d %d -> %d %d", k, c, r, px, py);
    }
  }
  return 0;
}

}  // namespace

int32_t waysqclass(int32_t cnr, int32_t x, int32_t y, int32_t tunnel) {
  return sqclass(cnr, comowner(cnr), x, y, tunnel, false);
}

namespace {

// waysqclass of the commander's army with its owner (comowner), without
// the entry test when the caller knows the square passed it (entered).
int32_t sqclass(int32_t cnr, int32_t owner, int32_t x, int32_t y, int32_t tunnel, bool entered) {
  if (x < 0 || y < 0 || x >= scanwidth || y >= worldh) return -1;
  if (cnr == waycachecom && wayclasscache[x][y] != 0 && waycachestamp == waylimit[WAYLIM_OTHER])
    return wayclasscache[x][y];
  int8_t &cached = wayclasscache[x][y];
  classeswritten.add(x, y);
  if (!entered) {
    const int64_t mt = cnr >= 0 && cnr == waycachecom ? waycachemt : cnr >= 0 && cnr == waymtcom ? waymt : -1;
    if (!canentersq(cnr, mt, x, y, tunnel)) return cached = -2;
  }
  const bool ownerok = validplayer(owner);
  const square &sq = squares[x][y];
  if (wayonlyknown && ownerok && sq.known[owner] < 1) return cached = -3;
  if (squnits[x][y] == 0) return cached = 1;
  const int32_t o = sq.defender;
  if (o == owner) return cached = 1;
  if (ownerok && validplayer(o) && playertab[o].team >= 1 && playertab[o].team == playertab[owner].team)
    return cached = 1;
  if (waylimit[WAYLIM_OTHER] == -1 && ownerok && sq.known[owner] < 2) return cached = 1;
  if (wayavoidclass && validplayer(o) && playerclass[o] == AVOIDEDCLASS) return cached = -6;
  if (waylimit[WAYLIM_OTHER] > 999998 || o < 0 || (x == waytargetx && y == waytargety)) return cached = 1;
  if (ownerok && sq.known[owner] >= 2 && getshownunit(owner, x, y, -1, -1) < 0) return cached = 1;
  const int32_t s = seenarmystrength(o, x, y);
  const int32_t ctrl = validplayer(o) ? controller[o] : CTRL_NONE;
  if (ctrl == CTRL_AI) return cached = s > waylimit[WAYLIM_COMPUTER] ? -8 : 1;
  if (ctrl == CTRL_HUMAN) return cached = s > waylimit[WAYLIM_HUMAN] ? -7 : 1;
  return cached = s > waylimit[WAYLIM_OTHER] ? -9 : 1;
}

// The flood of a commander's search with the army's own move type and a
// fresh class cache; kept for the next search when its pricing drew nothing.
int32_t armyflood(int32_t cnr, int32_t owner, int32_t tunnel, const floodkey &key, int32_t ax, int32_t ay, int32_t bx,
                  int32_t by) {
  waynosea = !key.seaok;
  waynosky = !key.skyok;
  const int32_t unr = cnr >= 0 && cnr <= comlast ? comtab[cnr].unr : -1;
  if (unr >= 0) {
    waycachecom = cnr;
    blankclasses();
    waycachemt = cnr == waymtcom ? waymt : static_cast<int64_t>(armymovetype(cnr));
    waycachestamp = waylimit[WAYLIM_OTHER];
    waycachest = unr < MAXUNITS && isst(unr) ? 1 : 0;
  } else {
    waycachecom = -1;
    waycachemt = -1;
    waycachestamp = -1;
  }
  armyrules rules{cnr, owner, tunnel, unr >= 0 && unr < MAXUNITS, entrantof(cnr, waycachemt)};
  rules.who.stationary = waycachest != 0;
  const randstate before = rndstate();
  const int32_t found = runflood(rules, ax, ay, bx, by);
  const bool drewnothing = rndstate() == before;
  waycachecom = -1;
  waycachemt = -1;
  waycachestamp = -1;
  waycachest = 0;
  waynosea = waynosky = 0;
  last.held = drewnothing;
  last.key = key;
  last.found = found;
  return found;
}

}  // namespace

void wayfloodagain() { floodagain = true; }

void holdportalindex() {
  if (portalholds++ == 0) portalindexready = false;
}

void releaseportalindex() {
  if (portalholds > 0) portalholds--;
}

static int32_t searchway(int32_t cnr, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t comstr, int32_t *dx,
                         int32_t *dy, int32_t *seas, int32_t seaok, int32_t *skys, int32_t skyok);

int32_t waytogo(int32_t cnr, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t comstr, int32_t *dx, int32_t *dy,
                int32_t *seas, int32_t seaok, int32_t *skys, int32_t skyok) {
  waymtcom = -1;
  const int32_t found = searchway(cnr, ax, ay, bx, by, comstr, dx, dy, seas, seaok, skys, skyok);
  lastwaymtcom = waymtcom;
  lastwaymt = waymt;
  waymtcom = -1;
  return found;
}

// The search of waytogo, with the army's move type measured at its start.
static int32_t searchway(int32_t cnr, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t comstr, int32_t *dx,
                         int32_t *dy, int32_t *seas, int32_t seaok, int32_t *skys, int32_t skyok) {
  // Announce the search and forget the last one.
  if (debuglevel >= 3) {
    const char *from = lognamedterrain(ax, ay);
    const char *to = lognamedterrain(bx, by);
    logdebug3("waytogo %s(comstr %d)  %d,%d(%s) -> %d,%d(%s) (avoidclass %d)", fullcomname(cnr), comstr, ax, ay, from,
              bx, by, to, wayavoidclass ? AVOIDEDCLASS : -1);
  }
  const floodkey key{cnr,   ax,     ay,           bx,           by,         comstr,
                     seaok, skyok,  wayonlyknown, wayavoidclass, waytargetx, waytargety,
                     {aithreshold[0], aithreshold[1], aithreshold[2]}};
  // Every search but one after a vouched unchanged world floods anew; the
  // log of a traced flood needs its lines.
  const bool again = floodagain && last.held && last.key == key && debuglevel < 3;
  floodagain = false;
  if (!again) blankcosts();
  *seas = *skys = 0;
  waypathlen = 0;
  *dx = *dy = 0;
  if (ax == bx && ay == by) return 0;
  if (!ingrid(ax, ay) || !ingrid(bx, by)) return -1;
  if (cnr >= 0) {
    waymt = static_cast<int64_t>(armymovetype(cnr));
    waymtcom = cnr;
  }
  setlimits(comstr);
  const int32_t tunnel = armytunnels(cnr);
  const int32_t owner = comowner(cnr);

  // Refuse a target the army may not stand on, and a plane with no way out.
  if (waysqclass(cnr, bx, by, tunnel) < 1) {
    logdebug3("  noway (seaok %d, skyok %d)", seaok, skyok);
    return -2;
  }
  if (getplane(ax, ay) != getplane(bx, by) && startportals(owner, ax, ay) == 0) {
    logdebug3("  noport");
    return -5;
  }

  // A flood taken from the last search finds the portals where that one did.
  if (!again) newportalsearch();
  const int32_t found = again ? last.found : armyflood(cnr, owner, tunnel, key, ax, ay, bx, by);
  if (found < 0 || found > WAYFOUNDMAX) {
    logdebug3("  nospread (seaok %d, skyok %d)", seaok, skyok);
    return -3;
  }

  // Trace back from the target to the start through ever cheaper squares.
  runcount runs;
  int32_t c = bx, r = by;
  // Every reached square but the start has a cheaper predecessor, so the
  // trace ends; the bound only guards against a grid changed underneath.
  for (int32_t steps = 0; steps < MAPW * MAPH; steps++) {
    int32_t f = waycost[c][r];
    if (waypathlen < WAYPATHMAX) {
      waypathx[waypathlen] = static_cast<int16_t>(c);
      waypathy[waypathlen] = static_cast<int16_t>(r);
      waypathlen++;
    }
    logdebug3("  waytogo: startcost %d", f);
    runs.add(c, r);
    *seas = runs.seas;
    *skys = runs.skys;
    int32_t best = -1;
    const int32_t pl = getplane(c, r);
    for (int32_t nx = std::max(c - 1, 0); nx <= std::min(c + 1, scanwidth - 1); nx++)
      for (int32_t ny = std::max(r - 1, 0); ny <= std::min(r + 1, worldh - 1); ny++) {
        if ((nx == c && ny == r) || !samerect(pl, nx, ny)) continue;
        const int32_t k = waycost[nx][ny];
        if (k == 0) {
          *dx = c - ax;
          *dy = r - ay;
          logdebug3("  waytogo success %d %d (seas %d, skys %d) AP %d", *dx, *dy, *seas, *skys, found / WAYBAND);
          return found / WAYBAND;
        }
        if ((k > 0 && k < f) || (k > 0 && k == f && takestie())) {
          f = k;
          best = sqkey(nx, ny);
          logdebug3("  waytogo nbor bestcost %d  %d %d -> %d %d", k, c, r, nx, ny);
        }
      }
    // An entrance is linked with every square of its number; an exit only
    // with the entrances that lead to it.
    const int32_t n = squares[c][r].portal;
    if (n != 0) {
      logdebug3("  standing at portal %d %d", c, r);
      if (traceportals(n > 0 ? n : -n, n < 0, owner, c, r, best, f)) {
        *dx = c - ax;
        *dy = r - ay;
        logdebug3("  waytogo success %d %d (seas %d, skys %d) (portal) AP %d", *dx, *dy, *seas, *skys,
                  found / WAYBAND);
        return found / WAYBAND;
      }
    }
    if (best < 0) {
      *dx = *dy = 0;
      logdebug1("no way found for %s  %d,%d(%s) -> %d,%d(%s)", fullcomname(cnr), ax, ay, lognamedterrain(ax, ay), bx,
                by, lognamedterrain(bx, by));
      return -4;
    }
    c = keyx(best);
    r = keyy(best);
  }
  *dx = *dy = 0;
  return -4;
}

int32_t waytogo2(int32_t cnr, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t comstr, int32_t *dx,
                 int32_t *dy) {
  int32_t seas = 0, skys = 0;
  const int32_t first = waytogo(cnr, ax, ay, bx, by, comstr, dx, dy, &seas, 1, &skys, 1);
  if (first < 0) return first;
  const uint64_t mt = cnr >= 0 && cnr == lastwaymtcom ? static_cast<uint64_t>(lastwaymt) : armymovetype(cnr);
  const bool toolongaloft = maxskys > 0 && skys > maxskys && !(mt & MV_FLOAT);
  const bool toolongatsea = maxseas > 0 && seas > maxseas && !(mt & (MV_WATER | MV_FLOAT));
  if (!toolongaloft && !toolongatsea) return first;
  logdebug1("waytogo2: maybe too many seas %d or skys %d", seas, skys);
  logdebug1("waytogo2: retrying without sea and sky");
  int32_t dx2 = 0, dy2 = 0;
  const int32_t second = waytogo(cnr, ax, ay, bx, by, comstr, &dx2, &dy2, &seas, 0, &skys, 0);
  logdebug3("waytogo2: %d (seas %d, skys %d)", second, seas, skys);
  if (second < 0) return first;
  *dx = dx2;
  *dy = dy2;
  return second;
}

int32_t mtway(uint64_t mt, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t maxap) {
  if (!ingrid(ax, ay) || !ingrid(bx, by) || getplane(ax, ay) < 0 || getplane(bx, by) < 0) return -1;
  if (mtwaycacheon)
    for (int32_t i = 0; i <= mtwaycachelast; i++) {
      const mtwaycacheentry &e = mtwaycache[i];
      if (e.ax == ax && e.ay == ay && e.bx == bx && e.by == by) return e.ap;
    }
  blankcosts();
  newportalsearch();
  mtrules rules{mt, maxap};
  int32_t cost = runflood(rules, ax, ay, bx, by);
  if (cost < 0) cost = NOTFOUND;
  const int32_t result = cost <= WAYFOUNDMAX ? cost / WAYBAND : -1;
  if (mtwaycacheon) {
    if (mtwaycachelast + 1 >= MTWAYCACHEMAX) {
      logdebug2("mtway, cache full");
    } else {
      mtwaycache[++mtwaycachelast] = {static_cast<int16_t>(ax), static_cast<int16_t>(ay), static_cast<int16_t>(bx),
                                      static_cast<int16_t>(by), result};
    }
  }
  if (result >= 0)
    logdebug2("mtway: %d mAP", cost);
  else
    logdebug2("mtway: no way");
  return result;
}

void setmtwaycache(int32_t on) {
  mtwaycacheon = on;
  mtwaycachelast = -1;
}
