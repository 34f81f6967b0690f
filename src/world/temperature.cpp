#include "world/temperature.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/fractal.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

static constexpr int16_t TEMP_FROZENWASTE = -10;
static constexpr int32_t COOLINGSTOPS = 5;
static constexpr int32_t COOLINGSTEPS = 999;

// Visits the squares of the rectangle that lie in the grid, columns outer.
template <typename F>
static void eachsquare(int32_t x, int32_t y, int32_t w, int32_t h, F f) {
  for (int32_t i = std::max(x, 0); i < std::min(x + w, MAPW); i++)
    for (int32_t j = std::max(y, 0); j < std::min(y + h, MAPH); j++) f(i, j);
}

void setfixtemp(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (getplane(x, y) < 0) fatalexit("setfixtemp: bad pn");
  if (w < 1 || h < 1) return;
  eachsquare(std::clamp(x, 0, MAPW - 1), y, w, h, [](int32_t i, int32_t j) { squares[i][j].temp = TEMP_NEUTRAL; });
}

// The climate band of a row of the main world between the column's northern
// and southern borders: cold north of one, hot south of the other.
static int16_t bandtemp(int32_t r, int32_t nb, int32_t sb) {
  const int32_t a = std::abs(r - nb), b = std::abs(r - sb);
  int32_t t;
  if (r < nb) t = 1 - 4 * a;
  else if (r > sb) t = 49 + 4 * b;
  else if (b <= a) t = std::max(49 - 4 * b, 25);
  else t = std::min(4 * a + 1, 25);
  return static_cast<int16_t>(std::clamp(t, -35, 85));
}

// A mountain cools itself and up to four squares of a patch around it: a
// random walk from it, sent back to the mountain by every square it cools
// and every step off the map.
static void mountaincooling(int32_t x, int32_t y) {
  int32_t cooledx[COOLINGSTOPS], cooledy[COOLINGSTOPS];
  int32_t cooled = 0, stops = 0, steps = 0;
  int32_t px = x, py = y;
  auto markedbefore = [&](int32_t i, int32_t j) {
    for (int32_t k = 0; k < cooled; k++)
      if (cooledx[k] == i && cooledy[k] == j) return true;
    return false;
  };
  for (;;) {
    const bool off = !onmap(px, py);
    if (off || !markedbefore(px, py)) {
      if (!off) {
        cooledx[cooled] = px;
        cooledy[cooled] = py;
        cooled++;
        squares[px][py].temp -= 2;
      }
      stops++;
      px = x;
      py = y;
    }
    if (stops >= COOLINGSTOPS || steps > COOLINGSTEPS) return;
    const bool alongx = rnd(100) < 50;
    const int32_t d = rnd(3) - 1;
    if (alongx) px += d;
    else py += d;
    steps++;
  }
}

void settemp(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t p = getplane(x, y);
  if (p < 0) fatalexit("settemp: bad pn");
  x = std::clamp(x, 0, MAPW - 1);
  const int32_t ph = planes[p].h;
  static int32_t north[MAPW], south[MAPW];
  std::fill(north, north + MAPW, 0);
  std::fill(south, south + MAPW, 0);
  midpointfractal(north, 0, MAPW - 1, static_cast<float>(ph / 6), 0.75f);
  midpointfractal(south, 0, MAPW - 1, static_cast<float>(ph / 6), 0.75f);
  if (w < 1 || h < 1) return;

  // The bands of the main world; the other planes are neutral.
  if (p == PLANE_VELTMARK) {
    const int32_t n = northpart < 0 ? NORTHPART_DEFAULT : northpart;
    const int32_t s = southpart < 0 ? SOUTHPART_DEFAULT : southpart;
    eachsquare(x, y, w, h, [&](int32_t i, int32_t j) {
      const int32_t nb = north[i] + n * ph / 100;
      const int32_t sb = ph - south[i] - s * ph / 100;
      squares[i][j].temp = bandtemp(j, nb, sb);
    });
  } else {
    eachsquare(x, y, w, h, [](int32_t i, int32_t j) {
      squares[i][j].temp = squares[i][j].terrain == TERR_FROZENWASTE ? TEMP_FROZENWASTE : TEMP_NEUTRAL;
    });
  }
  // Mountains cool their surroundings.
  eachsquare(x, y, w, h, [](int32_t i, int32_t j) {
    if (terrainhas(squares[i][j].terrain, TSPEC_MOUNTAIN)) mountaincooling(i, j);
  });
  // Deserts and jungles are warmer.
  eachsquare(x, y, w, h, [](int32_t i, int32_t j) {
    if (squares[i][j].terrain == TERR_DESERT) squares[i][j].temp += 10;
    else if (squares[i][j].terrain == TERR_JUNGLE) squares[i][j].temp += 5;
  });
  // The cold-square flag follows the new temperature.
  eachsquare(x, y, w, h, [](int32_t i, int32_t j) {
    if (getplane(i, j) < 0) return;
    if (squares[i][j].temp < 26) squares[i][j].spec |= SQ_COLDBASE;
    else squares[i][j].spec &= ~SQ_COLDBASE;
  });
}
