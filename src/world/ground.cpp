/*
 * Works out the ground class of squares from terrain, stored temperature and plane. For each
 * square in a rectangle, calcground has squareground try the class fixed by the terrain number
 * first, then the one the climate gives, and last recolour the result for the plane. The
 * temperature is read from the square, so it must be up to date before calcground runs.
 * setsqground instead writes a given class straight to one square and marks the plane's picture
 * stale.
 */
#include "world/ground.h"

#include "world/squares.h"
#include "world/terrain.h"

int32_t bgdirty[MAXPLANES];

// Ground classes that only calcground hands out.
static constexpr int16_t GR_JUNGLE = 2;
static constexpr int16_t GR_SHADE = 1;
static constexpr int16_t GR_WASTE = 7;
static constexpr int16_t GR_ASH = 8;
static constexpr int16_t GR_ASHWASTE = 9;
static constexpr int16_t GR_WATER = 11;
static constexpr int16_t GR_DEEP = 12;
static constexpr int16_t GR_RIVER = 13;
static constexpr int16_t GR_WALL = 15;
static constexpr int16_t GR_MOISTWALL = 16;
static constexpr int16_t GR_THUNDER = 19;
static constexpr int16_t GR_CLOUD2 = 20;
static constexpr int16_t GR_CLOUD = 21;
static constexpr int16_t GR_FLAMES = 22;
static constexpr int16_t GR_VOID = 23;
static constexpr int16_t GR_BLACKSEA = 24;
static constexpr int16_t GR_SKY = 25;

static constexpr int16_t TERR_KATABATICCAVE = 331;

// The class a terrain number always has, whatever the temperature; -1 when
// the terrain has no fixed class.
static int16_t fixedground(int32_t t) {
  switch (t) {
    case 51: return GR_WALL;
    case 350: return GR_MOISTWALL;
    case 52: case 53: return GR_LAVA;
    case 47: case 189: case 233: return GR_STONE;
    case 48: case 49: case 168: case 169: return GR_RIVER;
    case 56: return GR_ASH;
    case 50: return GR_VOID;
    case 67: case 280: case 281: return GR_RIVER;
    case 76: case 77: return GR_BLACKSEA;
    case 27: case 45: case 46: case 66: case 69: case 178: case 285: case 311: return GR_WATER;
    case 68: case 170: case 171: case 172: case 173: case 221: case 228: case 312: return GR_DEEP;
    case 75: return GR_FROZEN;
    default: break;
  }
  // Ports come after the numbered waters, so a crossing such as 48 stays river even with the port
  // flag, and before the list below, whose classes a port never takes.
  if (terrainhas(t, TSPEC_PORT)) return GR_WATER;
  switch (t) {
    case 55: return GR_WASTE;
    case 70: case 294: return GR_GRASS;
    case 40: case 41: case 42: case 43: case 74: case 98: case 117: case 160: case 205: return GR_SAND;
    case 150: return GR_SHADE;
    case 194: case 208: case 254: case 260: case 261: case 262: case 263: case 265: case 268: case 269: case 287:
    case 305: case 310:
      return GR_CLOUD;
    case 198: return GR_FLAMES;
    case 306: return GR_CLOUD2;
    default: return -1;
  }
}

// The class of a square whose terrain has no fixed class: by temperature,
// a few terrains, the terrain's flags and the plane.
static int16_t climateground(int32_t x, int32_t y, int32_t t, int32_t p) {
  const int16_t temp = squares[x][y].temp;
  // Cold outranks every rule below: at 0 a jungle or an underground square is snow, at 1 it gets
  // its own class again.
  if (temp < 1) return GR_SNOW;
  switch (t) {
    case 307: return GR_THUNDER;
    case 338: return GR_ASHWASTE;
    case TERR_KATABATICCAVE: return GR_ASH;
    case 119: return GR_SAVANNA;
    case TERR_SKY: return GR_SKY;
    default: break;
  }
  if (terrainhas(t, TSPEC_UG)) return GR_STONE;
  if (terrainhas(t, TSPEC_JUNGLE)) return GR_JUNGLE;
  if (terrainhas(t, TSPEC_SWAMP)) return GR_SWAMP;
  // From 50 up, mountains and terrain 73 are savanna whatever lies around; other squares are
  // settled by their neighbourhood.
  if (temp >= 50) return t == 73 || terrainhas(t, TSPEC_MOUNTAIN) ? GR_SAVANNA : hotground(x, y);
  if (p == PLANE_AGARTHA || p == PLANE_INFERNO) return GR_STONE;
  if (p == PLANE_SKY) return GR_CLOUD;
  return GR_GRASS;
}

static int16_t squareground(int32_t x, int32_t y) {
  const int32_t t = squares[x][y].terrain;
  const int32_t p = getplane(x, y);
  int16_t c;
  // These squares skip the temperature test, so they stay grass even when freezing, and the sky
  // plane's four do not become cloud.
  if (t <= 0 || (p == PLANE_SKY && (t == 2 || t == 18 || t == 295 || t == 337))) {
    c = GR_GRASS;
  } else {
    c = fixedground(t);
    if (c < 0) c = climateground(x, y, t, p);
  }
  // The plane colours grass and savanna; a Katabatic Cave blows ash around it.
  if (c == GR_GRASS) {
    if (p == PLANE_HADES) return GR_SHADE;
    if (p == PLANE_ELEMENTAL) return GR_ASH;
    if (countnearby(x, y, TERR_KATABATICCAVE, 1) > 0) return GR_ASHWASTE;
  } else if (c == GR_SAVANNA) {
    if (p == PLANE_HADES) return GR_SHADE;
    if (p == PLANE_ELEMENTAL) return GR_ASH;
  } else if ((c == GR_WATER || c == GR_DEEP || c == GR_RIVER) && p == PLANE_HADES) {
    return GR_BLACKSEA;
  }
  return c;
}

// A square's class can depend on its neighbours' terrain through hotground, so after a terrain
// change the rectangle should reach one square further on each side.
void calcground(int32_t x, int32_t y, int32_t w, int32_t h, int32_t onlyterrain) {
  for (int32_t i = 0; i < w; i++)
    for (int32_t j = 0; j < h; j++) {
      const int32_t sx = x + i, sy = y + j;
      if (!onmap(sx, sy)) continue;
      // Only -1 lifts the filter; another negative value would be compared with the terrain like
      // any number.
      if (onlyterrain != -1 && squares[sx][sy].terrain != onlyterrain) continue;
      // A change made here is found later by the map view's own check.
      squares[sx][sy].ground = squareground(sx, sy);
    }
}

int16_t hotground(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t >= 0) {
    if (terrainhas(t, TSPEC_DESERT)) return GR_SAND;
    if (terrainhas(t, TSPEC_JUNGLE)) return GR_JUNGLE;
  }
  // The square itself is among the nine. Water counts for nothing, and a terrain flagged both
  // desert and jungle counts as desert.
  int32_t d = 0, j = 0, o = 0;
  for (int32_t i = x - 1; i <= x + 1; i++)
    for (int32_t k = y - 1; k <= y + 1; k++) {
      const int32_t n = sqterrain(i, k);
      if (n < 0) continue;
      if (terrainhas(n, TSPEC_DESERT)) d++;
      else if (terrainhas(n, TSPEC_JUNGLE)) j++;
      else if (!terrainhas(n, TSPEC_WATER)) o++;
    }
  // Sand needs more desert than other land and no less than jungle: 3 desert, 3 jungle, 2 other
  // give sand, but with 4 other savanna. Jungle must outnumber other land, as 5 against 3 with 1
  // desert; all water ends as savanna.
  if (o < d && j <= d) return GR_SAND;
  if (j < d || j <= o) return GR_SAVANNA;
  return GR_JUNGLE;
}

void setsqground(int32_t x, int32_t y, int32_t ground) {
  if (!onmap(x, y) || ground < 0 || ground >= GROUNDCLASSES) return;
  const int32_t p = getplane(x, y);
  // The plane is checked before it indexes bgdirty, and an unchanged class leaves the picture
  // valid.
  if (p < 0 || squares[x][y].ground == ground) return;
  // This lasts only until calcground next covers the square, which derives the class afresh.
  squares[x][y].ground = static_cast<int16_t>(ground);
  bgdirty[p] = 1;
}
