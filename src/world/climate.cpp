#include "world/climate.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "turn/gameloop.h"
#include "world/ground.h"
#include "world/prefetch.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

static constexpr int32_t ALLSEALS = 7;
static constexpr int32_t NONE = 1 << 30;  // no square found
// The farthest, in columns or rows, that a site moves another square's
// temperature: second suns and the Infernal Pit.
static constexpr int32_t SHIFTREACH = 10;

// The least squared distance from (x, y) to a square of the box of radius r
// in plane p that passes the test; NONE when none does. Scanning columns
// outer, a later square replaces only when strictly nearer.
template <typename F>
static int32_t nearest(int32_t x, int32_t y, int32_t r, int32_t p, F test, int32_t *fx = nullptr,
                       int32_t *fy = nullptr) {
  const plane &pl = planes[p];
  int32_t best = NONE;
  for (int32_t i = std::max(x - r, pl.x0); i <= std::min(x + r, pl.x0 + pl.w - 1); i++)
    for (int32_t j = std::max(y - r, pl.y0); j <= std::min(y + r, pl.y0 + pl.h - 1); j++) {
      if (!test(i, j)) continue;
      const int32_t d = (i - x) * (i - x) + (j - y) * (j - y);
      if (d < best) {
        best = d;
        if (fx) *fx = i;
        if (fy) *fy = j;
      }
    }
  return best;
}

static int32_t shiftholds;  // holds of the temperature shifts open, 0 none

// A site whose terrain (other than Plain) has the flag.
static auto siteflag(uint64_t flag) {
  return [flag](int32_t i, int32_t j) { return squares[i][j].terrain > 0 && terrainhas(squares[i][j].terrain, flag); };
}

// The sites sqtemp looks for around a square, kept while a run of questions
// holds them: one bit per row and kind, read 16 rows of a column at a time
// when first asked for, so that a search reads little more than the land it
// prices. Only the least distance is asked for, so the order in which the
// bits are visited does not matter.
namespace {
enum sitekind { SITE_INVSEASON, SITE_SPREADCOLD, SITE_SECONDSUN, SITEKINDS };
constexpr int32_t SITEWORDBITS = 64;
constexpr int32_t SITEWORDS = (MAPH + SITEWORDBITS - 1) / SITEWORDBITS;
constexpr int32_t SITECHUNK = 16;  // rows read at once
constexpr int32_t SITECHUNKS = (MAPH + SITECHUNK - 1) / SITECHUNK;
static_assert(SITEWORDBITS % SITECHUNK == 0, "a chunk of rows lies in one word");
uint64_t sitebits[SITEKINDS][MAPW][SITEWORDS];
uint32_t sitestamp[MAPW][SITECHUNKS];  // the hold that read the rows; 0 none
uint32_t terrstamp[MAXTERRAINS];       // the hold that looked at the terrain; 0 none
uint8_t terrsites[MAXTERRAINS];        // its site kinds as bits
uint32_t siterun;                      // the stamp of the current hold
uint32_t siteforgets;                  // squares forgotten in this hold
int32_t siteholds;                     // holds open, 0 none
bool sunsanywhere;                     // a second sun lies somewhere in this hold

bool secondsunat(int32_t i, int32_t j) {
  return (squares[i][j].spec & SQ_ENCHANTED) && countench(-1, ENCH_SECONDSUN, i, j) > 0;
}

// The terrain site kinds of terrain t (other than Plain) as bits.
uint8_t terrainsites(int32_t t) {
  if (t <= 0 || t >= MAXTERRAINS) return 0;
  if (terrstamp[t] != siterun) {
    terrstamp[t] = siterun;
    terrsites[t] = static_cast<uint8_t>((terrainhas(t, TSPEC_INVSEASON) ? 1 << SITE_INVSEASON : 0) |
                                        (terrainhas(t, TSPEC_SPREADCOLD) ? 1 << SITE_SPREADCOLD : 0));
  }
  return terrsites[t];
}

void readsitechunk(int32_t i, int32_t c) {
  const int32_t first = c * SITECHUNK, w = first / SITEWORDBITS;
  uint64_t found[SITEKINDS] = {};
  for (int32_t j = first; j < std::min(first + SITECHUNK, MAPH); j++) {
    const uint64_t bit = uint64_t{1} << (j % SITEWORDBITS);
    const uint8_t sites = terrainsites(squares[i][j].terrain);
    if (sites & (1 << SITE_INVSEASON)) found[SITE_INVSEASON] |= bit;
    if (sites & (1 << SITE_SPREADCOLD)) found[SITE_SPREADCOLD] |= bit;
    if (sunsanywhere && secondsunat(i, j)) found[SITE_SECONDSUN] |= bit;
  }
  const int32_t shift = first % SITEWORDBITS;
  const uint64_t rows = ((uint64_t{1} << SITECHUNK) - 1) << shift;
  for (int32_t k = 0; k < SITEKINDS; k++) sitebits[k][i][w] = (sitebits[k][i][w] & ~rows) | found[k];
  sitestamp[i][c] = siterun;
}

// The few sites of a kind in a plane, listed for a pass over every square of
// the world: a plane with none or a handful is priced without a search.
constexpr int32_t LISTEDSITES = 32;  // more are searched for by their bits
struct sitelist {
  uint32_t run, forgets;  // the hold and the forgotten squares it was made for
  int32_t n;              // -1 more than LISTEDSITES
  int16_t x[LISTEDSITES], y[LISTEDSITES];
};
sitelist planesites[MAXPLANES][SITEKINDS];

// The sites of the kind in the plane, null when there are too many to list.
const sitelist *listedsites(int32_t p, sitekind k) {
  sitelist &l = planesites[p][k];
  if (l.run == siterun && l.forgets == siteforgets) return l.n < 0 ? nullptr : &l;
  l.run = siterun;
  l.forgets = siteforgets;
  l.n = 0;
  const plane &pl = planes[p];
  const int32_t i1 = std::min(pl.x0 + pl.w - 1, MAPW - 1), j0 = pl.y0, j1 = std::min(pl.y0 + pl.h - 1, MAPH - 1);
  for (int32_t i = pl.x0; i <= i1 && j0 <= j1; i++) {
    for (int32_t c = j0 / SITECHUNK; c <= j1 / SITECHUNK; c++)
      if (sitestamp[i][c] != siterun) readsitechunk(i, c);
    for (int32_t w = j0 / SITEWORDBITS; w <= j1 / SITEWORDBITS; w++) {
      const int32_t first = w * SITEWORDBITS;
      const int32_t lo = std::max(j0 - first, 0), hi = std::min(j1 - first, SITEWORDBITS - 1);
      uint64_t m = sitebits[k][i][w] & (~uint64_t{0} << lo) & (~uint64_t{0} >> (SITEWORDBITS - 1 - hi));
      for (; m != 0; m &= m - 1) {
        if (l.n == LISTEDSITES) {
          l.n = -1;
          return nullptr;
        }
        l.x[l.n] = static_cast<int16_t>(i);
        l.y[l.n] = static_cast<int16_t>(first + std::countr_zero(m));
        l.n++;
      }
    }
  }
  return &l;
}

// As nearest, from the kept bits.
int32_t nearestkept(int32_t x, int32_t y, int32_t r, int32_t p, sitekind k) {
  if (k == SITE_SECONDSUN && !sunsanywhere) return NONE;
  // A whole-world pass prices the squares from the list of sites when short.
  if (const sitelist *l = shiftholds > 0 ? listedsites(p, k) : nullptr) {
    int32_t best = NONE;
    for (int32_t s = 0; s < l->n; s++) {
      const int32_t dx = l->x[s] - x, dy = l->y[s] - y;
      if (dx >= -r && dx <= r && dy >= -r && dy <= r) best = std::min(best, dx * dx + dy * dy);
    }
    return best;
  }
  const plane &pl = planes[p];
  const int32_t i0 = std::max(x - r, pl.x0), i1 = std::min({x + r, pl.x0 + pl.w - 1, MAPW - 1});
  const int32_t j0 = std::max(y - r, pl.y0), j1 = std::min({y + r, pl.y0 + pl.h - 1, MAPH - 1});
  if (j0 > j1) return NONE;
  int32_t best = NONE;
  for (int32_t i = i0; i <= i1; i++) {
    for (int32_t c = j0 / SITECHUNK; c <= j1 / SITECHUNK; c++)
      if (sitestamp[i][c] != siterun) readsitechunk(i, c);
    for (int32_t w = j0 / SITEWORDBITS; w <= j1 / SITEWORDBITS; w++) {
      const int32_t first = w * SITEWORDBITS;
      const int32_t lo = std::max(j0 - first, 0), hi = std::min(j1 - first, SITEWORDBITS - 1);
      uint64_t m = sitebits[k][i][w] & (~uint64_t{0} << lo) & (~uint64_t{0} >> (SITEWORDBITS - 1 - hi));
      for (; m != 0; m &= m - 1) {
        const int32_t j = first + std::countr_zero(m);
        best = std::min(best, (i - x) * (i - x) + (j - y) * (j - y));
      }
    }
  }
  return best;
}

// A square's terrain changed while the sites are held: its rows are read
// again when next asked for.
void forgetsites(int32_t x, int32_t y) {
  if (siteholds > 0 && x >= 0 && x < MAPW && y >= 0 && y < MAPH) {
    sitestamp[x][y / SITECHUNK] = 0;
    siteforgets++;
  }
}

// The least squared distance to a site of the kind in the box of radius r.
int32_t nearestsite(int32_t x, int32_t y, int32_t r, int32_t p, sitekind k) {
  if (siteholds > 0) return nearestkept(x, y, r, p, k);
  switch (k) {
    case SITE_INVSEASON: return nearest(x, y, r, p, siteflag(TSPEC_INVSEASON));
    case SITE_SPREADCOLD: return nearest(x, y, r, p, siteflag(TSPEC_SPREADCOLD));
    default: return nearest(x, y, r, p, secondsunat);
  }
}
}  // namespace

static void checksearchshifts();

void holdtempsites() {
  checksearchshifts();
  if (siteholds++ > 0) return;
  if (++siterun == 0) {  // the stamps wrapped
    memset(sitestamp, 0, sizeof sitestamp);
    memset(terrstamp, 0, sizeof terrstamp);
    memset(planesites, 0, sizeof planesites);
    siterun = 1;
  }
  // Without a second sun in the table no square has one.
  sunsanywhere = false;
  for (int32_t e = 0; e <= enchlast && !sunsanywhere; e++) sunsanywhere = enchs[e].type == ENCH_SECONDSUN;
}

void releasetempsites() {
  if (siteholds > 0) siteholds--;
}

void nearestinfernalpit(int32_t x, int32_t y, int32_t &px, int32_t &py) {
  px = py = -1;
  const int32_t p = getplane(x, y);
  if (p < 0) return;
  const char *pit = terraintab[TERR_INFERNALPIT].name;
  nearest(x, y, SHIFTREACH, p, [pit](int32_t i, int32_t j) {
    const int32_t t = squares[i][j].terrain;
    return t > 0 && t < MAXTERRAINS && strcmp(terraintab[t].name, pit) == 0;
  }, &px, &py);
}

// The shifts of each square kept while held: the stamp of the hold that
// worked the square's shift out, 0 none.
static int32_t shiftkept[MAPW][MAPH];
static uint32_t shiftstamp[MAPW][MAPH];
static uint32_t shiftrun;

// A new hold, or the kept shifts forgotten.
static void newshiftrun() {
  if (++shiftrun != 0) return;
  memset(shiftstamp, 0, sizeof shiftstamp);
  shiftrun = 1;
}

void holdtempshifts() {
  if (shiftholds++ == 0) newshiftrun();
}

void releasetempshifts() {
  if (shiftholds > 0) shiftholds--;
}

// The shifts kept from one path search to the next while a pass holds them.
// A shift is kept only while a hold of the sites is open: each hold first
// checks that the season, the seals, the apocalypse and the second suns are
// as when the shifts were kept, and setterrain forgets them when a site
// comes or goes; outside a hold of the sites the shift is worked out anew.
namespace {
struct keptshift {
  int32_t shift;
  uint32_t stamp;  // the run that worked it out; 0 none
};
keptshift searchshifts[MAPW][MAPH];
uint32_t searchshiftrun;
int32_t searchshiftholds;  // holds open, 0 none

// The main world's snow as issnowy answers it, kept with the shifts. Besides
// the shift an answer depends only on the square's terrain, ground, warmth
// and flooding; these are kept with it and compared at each look, so that a
// write of any of them, wherever it is made, is seen without notice.
struct keptsnow {
  uint64_t land;   // terrain, ground, base and units' warmth, as landof gives
  uint32_t stamp;  // the run of the kept shifts it was worked out in; 0 none
  uint8_t flooded;
  uint8_t snowy;
};
keptsnow searchsnow[MAPW][MAPH];

// The terrain and ground lie side by side, as do the base and units' warmth.
static_assert(offsetof(square, ground) == offsetof(square, terrain) + 2 &&
                  offsetof(square, tempmod) == offsetof(square, temp) + 2,
              "landof reads two pairs of neighbouring fields");
uint64_t landof(const square &sq) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(&sq);
  uint32_t land, warmth;
  memcpy(&land, b + offsetof(square, terrain), sizeof land);
  memcpy(&warmth, b + offsetof(square, temp), sizeof warmth);
  return uint64_t{land} | uint64_t{warmth} << 32;
}

// What the kept shifts depend on besides the terrain.
struct shiftinputs {
  int32_t season, seals, apocalypse;
  uint64_t suns;  // where the second suns lie, as one number
  bool operator==(const shiftinputs &) const = default;
};
shiftinputs searchshiftinputs;

// The squares a second sun lies on (and whether each is marked enchanted,
// which the sun's test asks first), mixed into one number.
uint64_t sunsum() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  for (int32_t e = 0; e <= enchlast && e < MAXENCHS; e++) {
    const ench &en = enchs[e];
    if (en.type != ENCH_SECONDSUN) continue;
    mix(en.x);
    mix(en.y);
    if (en.x >= 0 && en.x < MAPW && en.y >= 0 && en.y < MAPH) mix((squares[en.x][en.y].spec & SQ_ENCHANTED) != 0);
  }
  return h;
}

shiftinputs currentshiftinputs() { return {season, sealsbroken, apocalypsemonths, sunsum()}; }

void newsearchshiftrun() {
  if (++searchshiftrun != 0) return;
  memset(searchshifts, 0, sizeof searchshifts);
  memset(searchsnow, 0, sizeof searchsnow);
  searchshiftrun = 1;
}
}  // namespace

// The kept shifts are forgotten when what they depend on has changed.
static void checksearchshifts() {
  if (searchshiftholds == 0) return;
  const shiftinputs now = currentshiftinputs();
  if (now == searchshiftinputs) return;
  searchshiftinputs = now;
  newsearchshiftrun();
}

void holdsearchshifts() {
  if (searchshiftholds++ > 0) return;
  newsearchshiftrun();
  searchshiftinputs = currentshiftinputs();
}

void releasesearchshifts() {
  if (searchshiftholds > 0) searchshiftholds--;
}

// How far the season, the sites around, second suns and the apocalypse move
// the temperature of a square of plane p from its own (base and units')
// warmth; the terms only add up, so the shift does not depend on that warmth.
static int32_t tempshift(int32_t x, int32_t y, int32_t p) {
  int32_t t = 0;
  int32_t s = season;
  if (p == PLANE_VELTMARK || p == PLANE_PRIMAL) {
    if (nearestsite(x, y, 3, p, SITE_INVSEASON) <= 10) s = s <= SEASON_AUTUMN ? s + 2 : s - 2;
    const int32_t d = nearestsite(x, y, 5, p, SITE_SPREADCOLD);
    if (d <= 25) t -= std::max(50 - 2 * d, 5);
    const plane &pl = planes[p];
    const int32_t dx = x - pl.x0 - pl.w / 2, dy = y - pl.y0 - pl.h / 2;
    // The Primal Plane has seasons only away from its warm heart.
    if (p == PLANE_VELTMARK || isqrt(dx * dx + dy * dy) >= 10) {
      if (s == SEASON_WINTER) t -= 49;
      else if (s == SEASON_SUMMER) t += 15;
    }
  }
  if (p == PLANE_VELTMARK) {
    const int32_t f = nearestsite(x, y, SHIFTREACH, p, SITE_SECONDSUN);
    if (f <= 152) t += (150 - f) / 3;
    if (sealsbroken >= ALLSEALS) {
      int32_t px, py;
      nearestinfernalpit(x, y, px, py);
      if (px >= 0) {
        const int32_t m = (px - x) * (px - x) + (py - y) * (py - y);
        if (m <= 150) t += (150 - m) / 2;
      }
      t += apocalypsemonths;
    }
  }
  return t;
}

// The temperature of a square of plane p with a terrain, as sqtemp answers
// it. Only the main world and the Primal Plane have seasons and sites around
// that move a temperature, so the other planes need no shift worked out.
static int32_t tempin(int32_t x, int32_t y, int32_t p) {
  const square &sq = squares[x][y];
  int32_t shift = 0;
  if (p == PLANE_VELTMARK || p == PLANE_PRIMAL) {
    if (shiftholds == 0 && searchshiftholds > 0 && siteholds > 0) {
      keptshift &k = searchshifts[x][y];
      // A lookup between two holds of the sites may meet a changed season.
      if (season != searchshiftinputs.season || sealsbroken != searchshiftinputs.seals ||
          apocalypsemonths != searchshiftinputs.apocalypse)
        checksearchshifts();
      if (k.stamp != searchshiftrun) k = {tempshift(x, y, p), searchshiftrun};
      shift = k.shift;
    } else if (shiftholds == 0) {
      shift = tempshift(x, y, p);
    } else {
      if (shiftstamp[x][y] != shiftrun) {
        shiftkept[x][y] = tempshift(x, y, p);
        shiftstamp[x][y] = shiftrun;
      }
      shift = shiftkept[x][y];
    }
  }
  const int32_t t = sq.temp + sq.tempmod + shift;
  if (t < 26 && terrainhas(sq.terrain, TSPEC_NEVERCOLD)) return 25;
  return t;
}

int32_t sqtemp(int32_t x, int32_t y) {
  const int32_t p = getplane(x, y);
  if (p < 0 || sqterrain(x, y) < 0) return 25;
  return tempin(x, y, p);
}

// Whether a terrain counts among the sites a square's shift looks for.
static bool shiftsite(int32_t t) {
  if (t <= 0 || t >= MAXTERRAINS) return false;
  return terrainhas(t, TSPEC_INVSEASON) || terrainhas(t, TSPEC_SPREADCOLD) ||
         strcmp(terraintab[t].name, terraintab[TERR_INFERNALPIT].name) == 0;
}

void terrainchanging(int32_t x, int32_t y, int32_t t) {
  if (searchshiftholds == 0 || !onmap(x, y) || squares[x][y].terrain == t) return;
  if (shiftsite(t) || shiftsite(squares[x][y].terrain)) newsearchshiftrun();
}

// Snow on a square of the main world, worked out afresh.
static int32_t mainsnow(int32_t x, int32_t y) {
  const square &sq = squares[x][y];
  if (terrainhas(sq.terrain, TSPEC_VOID)) return 0;
  if (sq.ground == GR_SNOW || sq.ground == GR_FROZEN) return 1;
  if (sq.ground == GR_SAND || sq.temp > 49 || iswatersq(x, y) != 0) return 0;
  return sqtemp(x, y) <= 0;
}

// mainworldsnowy's way when the square's answer is not kept or may be stale.
[[gnu::noinline]] static int32_t mainsnowkept(int32_t x, int32_t y) {
  // Kept only where the shift it rests on is kept.
  if (shiftholds != 0 || searchshiftholds == 0 || siteholds == 0) return mainsnow(x, y);
  // A lookup between two holds of the sites may meet a changed season.
  if (season != searchshiftinputs.season || sealsbroken != searchshiftinputs.seals ||
      apocalypsemonths != searchshiftinputs.apocalypse)
    checksearchshifts();
  const square &sq = squares[x][y];
  const int32_t snowy = mainsnow(x, y);
  searchsnow[x][y] = {landof(sq), searchshiftrun, static_cast<uint8_t>((sq.spec & SQ_FLOODED) != 0),
                      static_cast<uint8_t>(snowy)};
  return snowy;
}

int32_t mainworldsnowy(int32_t x, int32_t y) {
  // The kept answer stands when nothing it rests on has changed since.
  if (shiftholds == 0 && searchshiftholds > 0 && siteholds > 0 && season == searchshiftinputs.season &&
      sealsbroken == searchshiftinputs.seals && apocalypsemonths == searchshiftinputs.apocalypse) {
    const square &sq = squares[x][y];
    const keptsnow &k = searchsnow[x][y];
    if (k.stamp == searchshiftrun && k.land == landof(sq) && k.flooded == ((sq.spec & SQ_FLOODED) != 0))
      return k.snowy;
  }
  return mainsnowkept(x, y);
}

static constexpr int16_t TERR_SHALLOWSEA = 69;
static constexpr int16_t TERR_FROZENSEA = 346;   // frozen shallow sea
static constexpr int16_t TERR_FROZENSEA2 = 347;  // frozen open sea
static constexpr int32_t SEAFREEZES = -49;   // the open sea freezes below this
static constexpr int32_t SCORCHING = 101;    // from here land may turn to desert
static constexpr int32_t PARCHING = 66;      // from here land may dry
static constexpr int32_t ARID = 76;          // dried land becomes desert rather than savanna
static constexpr int32_t TEMPMODLIMIT = 100;
static constexpr int32_t TEMPMODKEEP = 66;   // percent of the units' warming left after a month

// The terrain cold turns a square into; the terrain itself when it stays.
static int32_t frozen(int32_t t, int32_t c) {
  switch (t) {
    case TERR_LAKE: return TERR_FROZENLAKE;
    case TERR_LAKE2: return TERR_FROZENLAKE2;
    case TERR_RIVER: return TERR_FROZENRIVER;
    case TERR_SHALLOWSEA: return TERR_FROZENSEA;
    case TERR_SEA: case TERR_FROZENSEA2: return c < SEAFREEZES ? TERR_FROZENSEA2 : TERR_SEA;
    default: return t;
  }
}

static int32_t thawed(int32_t t) {
  switch (t) {
    case TERR_FROZENRIVER: return TERR_RIVER;
    case TERR_FROZENLAKE: return TERR_LAKE;
    case TERR_FROZENLAKE2: return TERR_LAKE2;
    case TERR_FROZENSEA: return TERR_SHALLOWSEA;
    case TERR_FROZENSEA2: return TERR_SEA;
    default: return t;
  }
}

// Sets the terrain a change of the weather brings; 1 when it was a change.
static int32_t weatherchange(int32_t x, int32_t y, int32_t t) {
  if (t == squares[x][y].terrain) return 0;
  const char *label = sqname(x, y);
  forgetsites(x, y);
  // A site that comes or goes moves the kept shifts around it.
  if (shiftholds > 0 && (shiftsite(t) || shiftsite(squares[x][y].terrain))) newshiftrun();
  setterrain(x, y, t);
  logdebug1("tempchange: %s changed to %s\n", label, terraintab[t].name);
  return 1;
}

// Sets a dried square's ground, inside a plane; 1 when it was set.
static int32_t dryground(int32_t x, int32_t y, int16_t g) {
  if (getplane(x, y) < 0) return 0;
  setsqground(x, y, g);
  return 1;
}

// Hot land dries: to desert where it scorches, else forest and plain to
// savanna or desert and grass to drier ground. The number of changes.
static int32_t drying(int32_t x, int32_t y, int32_t c) {
  const int32_t t = squares[x][y].terrain;
  if (iswatersq(x, y) != 0 || issea(x, y) || terrainhas(t, TSPEC_TEMPIMMUNE)) return 0;
  if (c >= SCORCHING && rnd(100) < c - 100 && t != TERR_DESERT &&
      !(terraintab[t].spec & (TSPEC_CITADEL | TSPEC_MOUNTAIN | TSPEC_DESERTOK))) {
    const int32_t n = weatherchange(x, y, TERR_DESERT);
    dryground(x, y, GR_SAND);
    return n;
  }
  if (c < PARCHING || rnd(100) >= c - 65) return 0;
  // Grass dries with its land, whatever ground the new terrain brings.
  const bool grass = squares[x][y].ground == GR_GRASS;
  int32_t n = 0;
  if (t == TERR_FOREST) n += weatherchange(x, y, TERR_SAVANNA);
  else if (t == TERR_PLAIN) n += weatherchange(x, y, c < ARID ? TERR_SAVANNA : TERR_DESERT);
  if (grass) n += dryground(x, y, c < ARID ? GR_SAVANNA : GR_SAND);
  return n;
}

// The month's freezing, thawing and drying of column x, whose rows lie in
// the planes of rows; the number of changes made.
static int32_t weathercolumn(int32_t x, const int8_t *rows) {
  int32_t changes = 0;
  for (int32_t y = 0; y < worldh; y++) {
    const int32_t t = squares[x][y].terrain;
    if (t < 0 || t >= MAXTERRAINS) continue;
    const int32_t c = rows[y] < 0 ? 25 : tempin(x, y, rows[y]);
    if (c < 1) {
      changes += weatherchange(x, y, frozen(t, c));
    } else {
      changes += weatherchange(x, y, thawed(t));
      // Land below parching heat never dries, and asks for no draw.
      if (c >= PARCHING) changes += drying(x, y, c);
    }
  }
  return changes;
}

// The month's freezing, thawing and drying over the whole world, before the
// units' warming fades; the number of changes made.
static int32_t weatherpass() {
  int32_t changes = 0;
  int8_t rows[MAPH];
  // The sites that warm or chill a square are read once for the whole pass;
  // a square whose terrain changes is read again.
  holdtempsites();
  for (int32_t x = 0; x < worldw; x++) {
    columnplanes(x, rows);
    changes += weathercolumn(x, rows);
  }
  releasetempsites();
  return changes;
}

// The units' warming or chilling of a square fades by a month.
static void fadewarmth(square &sq) {
  // Most squares have no warming to fade: leaving them unwritten spares the
  // memory writing the whole world back.
  const int16_t m = static_cast<int16_t>(std::clamp<int32_t>(sq.tempmod, -TEMPMODLIMIT, TEMPMODLIMIT) * TEMPMODKEEP / 100);
  if (m != sq.tempmod) sq.tempmod = m;
}

int32_t tempchange() {
  const int32_t changes = weatherpass();
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) fadewarmth(squares[x][y]);
  logdebug1("tempchange: %d\n", changes);
  return changes;
}

static bool isport(int32_t t) {
  return (t >= 79 && t <= 82) || (t >= 161 && t <= 164) || (t >= 239 && t <= 242) || (t >= 316 && t <= 319) ||
         (t >= 323 && t <= 326);
}

static constexpr int16_t GR_WATER = 11;
static constexpr int16_t GR_RIVER = 13;
static constexpr int16_t GR_BLACKSEA = 24;

// Brings the ground of a square of plane p in step with its temperature. The
// temperature is asked for only by the grounds and terrains it decides.
static void snowground(int32_t i, int32_t j, int32_t p) {
  const square &sq = squares[i][j];
  const int32_t t = sq.terrain;
  int32_t g = sq.ground;
  auto temp = [&]() { return sqterrain(i, j) < 0 ? 25 : tempin(i, j, p); };
  if (g == GR_GRASS || g == GR_SAVANNA || g == GR_SWAMP) {
    if (temp() < 1) g = GR_SNOW;
  } else if (g == GR_SNOW && temp() > 0) {
    g = t == 97 || t == 107 ? GR_SWAMP : t == TERR_DESERT ? GR_SAND : t == 119 ? GR_SAVANNA : GR_GRASS;
  }
  if (t == TERR_RIVER) {
    g = GR_RIVER;
  } else if (t == TERR_FROZENRIVER || t == 346 || t == 347) {
    g = GR_FROZEN;
  } else if (isport(t)) {
    logdebug1("adjustforsnow %s\n", sqname(i, j));
    g = temp() <= 0 ? GR_FROZEN : p == PLANE_HADES ? GR_BLACKSEA : GR_WATER;
  } else if (g == GR_RIVER || g == GR_FROZEN) {
    g = temp() <= 0 ? GR_FROZEN : GR_RIVER;
  }
  if (g != sq.ground) setsqground(i, j, g);
}

void adjustforsnow(int32_t x, int32_t y, int32_t w, int32_t h) {
  int8_t rows[MAPH];
  for (int32_t i = x; i < x + w; i++) {
    // A single square asks the plane table itself; a column asks once.
    if (h == 1) {
      const int32_t p = getplane(i, y);
      if (p >= 0) snowground(i, y, p);
      continue;
    }
    columnplanes(i, rows);
    for (int32_t j = std::max(y, 0); j < std::min(y + h, MAPH); j++)
      if (rows[j] >= 0) snowground(i, j, rows[j]);
  }
}

int32_t weathermonth(bool change, int32_t w) {
  // A column's ground is set once the weather can no longer move its
  // temperature: a change makes or takes a site only on its own square, and
  // a site reaches no farther than SHIFTREACH columns. Each square's warming
  // fades before its own ground is set, the only ground that reads it. So
  // the grid is read once, a few columns behind the weather.
  constexpr int32_t BEHIND = SHIFTREACH + 1;
  const int32_t fadew = change ? worldw : 0;
  int32_t changes = 0;
  int8_t rows[MAPH], settlerows[MAPH];
  auto settle = [&](int32_t x) {
    columnplanes(x < w ? x : -1, settlerows);
    for (int32_t y = 0; y < worldh; y++) {
      if (x < fadew) fadewarmth(squares[x][y]);
      if (settlerows[y] >= 0) snowground(x, y, settlerows[y]);
    }
  };
  holdtempsites();
  int32_t settled = 0;  // columns whose ground is set
  if (change) {
    for (int32_t x = 0; x < worldw; x++) {
      columnplanes(x, rows);
      if (x + 1 < worldw) prefetchcolumn(x + 1, worldh, offsetof(square, terrain));
      changes += weathercolumn(x, rows);
      if (x >= BEHIND) settle(settled++);
    }
    logdebug1("tempchange: %d\n", changes);
  }
  for (; settled < std::max(w, fadew); settled++) settle(settled);
  releasetempsites();
  return changes;
}
