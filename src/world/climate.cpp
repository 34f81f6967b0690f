#include "world/climate.h"

#include <algorithm>
#include <cstring>

#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/textutil.h"
#include "turn/gameloop.h"
#include "world/ground.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

static constexpr int16_t SEASON_SUMMER = 0;
static constexpr int16_t SEASON_AUTUMN = 1;
static constexpr int16_t SEASON_WINTER = 2;
static constexpr int32_t ALLSEALS = 7;
static constexpr int32_t NONE = 1 << 30;  // no square found

// The least squared distance from (x, y) to a square of the box of radius r
// in plane p that passes the test; NONE when none does. Scanning columns
// outer, a later square replaces only when strictly nearer.
template <typename F>
static int32_t nearest(int32_t x, int32_t y, int32_t r, int32_t p, F test, int32_t *fx = nullptr,
                       int32_t *fy = nullptr) {
  int32_t best = NONE;
  for (int32_t i = x - r; i <= x + r; i++)
    for (int32_t j = y - r; j <= y + r; j++) {
      if (!onmap(i, j) || getplane(i, j) != p || !test(i, j)) continue;
      const int32_t d = (i - x) * (i - x) + (j - y) * (j - y);
      if (d < best) {
        best = d;
        if (fx) *fx = i;
        if (fy) *fy = j;
      }
    }
  return best;
}

// A site whose terrain (other than Plain) has the flag.
static auto siteflag(uint64_t flag) {
  return [flag](int32_t i, int32_t j) { return squares[i][j].terrain > 0 && terrainhas(squares[i][j].terrain, flag); };
}

void nearestinfernalpit(int32_t x, int32_t y, int32_t &px, int32_t &py) {
  px = py = -1;
  const int32_t p = getplane(x, y);
  if (p < 0) return;
  const char *pit = terraintab[TERR_INFERNALPIT].name;
  nearest(x, y, 10, p, [pit](int32_t i, int32_t j) {
    const int32_t t = squares[i][j].terrain;
    return t > 0 && t < MAXTERRAINS && strcmp(terraintab[t].name, pit) == 0;
  }, &px, &py);
}

int32_t sqtemp(int32_t x, int32_t y) {
  const int32_t p = getplane(x, y);
  if (p < 0 || sqterrain(x, y) < 0) return 25;
  const square &sq = squares[x][y];
  int32_t t = sq.temp;
  int32_t s = season;
  if (p == PLANE_VELTMARK || p == PLANE_PRIMAL) {
    if (nearest(x, y, 3, p, siteflag(TSPEC_INVSEASON)) <= 10) s = s <= SEASON_AUTUMN ? s + 2 : s - 2;
    const int32_t d = nearest(x, y, 5, p, siteflag(TSPEC_SPREADCOLD));
    if (d <= 25) t -= std::max(50 - 2 * d, 5);
    const plane &pl = planes[p];
    const int32_t dx = x - pl.x0 - pl.w / 2, dy = y - pl.y0 - pl.h / 2;
    // The Primal Plane has seasons only away from its warm heart.
    if (p == PLANE_VELTMARK || isqrt(dx * dx + dy * dy) >= 10) {
      if (s == SEASON_WINTER) t -= 49;
      else if (s == SEASON_SUMMER) t += 15;
    }
  }
  t += sq.tempmod;
  if (p == PLANE_VELTMARK) {
    const int32_t f = nearest(x, y, 10, p, [](int32_t i, int32_t j) {
      return (squares[i][j].spec & SQ_ENCHANTED) && countench(-1, ENCH_SECONDSUN, i, j) > 0;
    });
    if (f <= 152) t += (150 - f) / 3;
    if (brokenseals >= ALLSEALS) {
      int32_t px, py;
      nearestinfernalpit(x, y, px, py);
      if (px >= 0) {
        const int32_t m = (px - x) * (px - x) + (py - y) * (py - y);
        if (m <= 150) t += (150 - m) / 2;
      }
      t += apocalypsemonths;
    }
  }
  if (terrainhas(sq.terrain, TSPEC_NEVERCOLD) && t < 26) return 25;
  return t;
}

static bool isport(int32_t t) {
  return (t >= 79 && t <= 82) || (t >= 161 && t <= 164) || (t >= 239 && t <= 242) || (t >= 316 && t <= 319) ||
         (t >= 323 && t <= 326);
}

static constexpr int16_t GR_WATER = 11;
static constexpr int16_t GR_RIVER = 13;
static constexpr int16_t GR_BLACKSEA = 24;

void adjustforsnow(int32_t x, int32_t y, int32_t w, int32_t h) {
  for (int32_t i = x; i < x + w; i++)
    for (int32_t j = y; j < y + h; j++) {
      const int32_t p = getplane(i, j);
      if (p < 0) continue;
      const int32_t c = sqtemp(i, j);
      const int32_t t = squares[i][j].terrain;
      int32_t g = squares[i][j].ground;
      if ((g == GR_GRASS || g == GR_SAVANNA || g == GR_SWAMP) && c < 1) {
        g = GR_SNOW;
      } else if (g == GR_SNOW && c > 0) {
        g = t == 97 || t == 107 ? GR_SWAMP : t == TERR_DESERT ? GR_SAND : t == 119 ? GR_SAVANNA : GR_GRASS;
      }
      if (t == TERR_RIVER) {
        g = GR_RIVER;
      } else if (t == TERR_FROZENRIVER || t == 346 || t == 347) {
        g = GR_FROZEN;
      } else if (isport(t)) {
        logdebug1("adjustforsnow %s\n", sqname(i, j));
        g = c <= 0 ? GR_FROZEN : p == PLANE_HADES ? GR_BLACKSEA : GR_WATER;
      } else if (g == GR_RIVER || g == GR_FROZEN) {
        g = c <= 0 ? GR_FROZEN : GR_RIVER;
      }
      setsqground(i, j, g);
    }
}
