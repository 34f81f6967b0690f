#include "units/planetransit.h"

#include "units/movetype.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

// The open grounds besides plain, frozen waste and desert.
constexpr int16_t TERR_ROCKGROUND = 47;

bool isopenground(int32_t t) {
  return t == TERR_PLAIN || t == TERR_TUNDRA || t == TERR_ROCKGROUND || t == TERR_FROZENWASTE ||
         t == TERR_INFERNALWASTE || t == TERR_ASHFIELD || t == TERR_DESERT || t == TERR_SAVANNA;
}

static bool iscavewall(int32_t t) { return t == TERR_CAVEWALL || t == TERR_MOISTCAVEWALL; }

// The commander's own unit, -1 for a bad or free commander.
static int32_t comunit(int32_t cnr) {
  if (cnr < 0 || cnr > comlast) return -1;
  const int32_t u = comtab[cnr].unr;
  return u >= 0 && u <= unitlast ? u : -1;
}

int32_t canpassearth(int32_t cnr, int32_t dir) {
  const int32_t u = comunit(cnr);
  if (u < 0 || !(gmt(u) & MV_PASSWALL)) return 0;
  const int32_t p = getplane(unittab[u].x, unittab[u].y);
  if (dir == -1) return p != PLANE_HADES && p != PLANE_VOID;
  if (dir == 1) {
    if (p == PLANE_VELTMARK || p == PLANE_HADES || p == PLANE_VOID) return 0;
    return iscavewall(sqterrain(unittab[u].x, unittab[u].y));
  }
  return 1;
}

int32_t flywayblocked(int32_t cnr, int32_t dir) {
  const int32_t u = comunit(cnr);
  if (u < 0 || (dir != 1 && dir != -1)) return 0;
  int32_t x = unittab[u].x, y = unittab[u].y;
  const int32_t p = getplane(x, y);
  if (dir == 1 && p == PLANE_VELTMARK) {
    coordtoplane(PLANE_SKY, x, y);
    return sqterrain(x, y) != TERR_SKY;
  }
  if (dir == -1 && p == PLANE_SKY) return sqterrain(x, y) != TERR_SKY;
  return 1;
}

// The plane a tunnel dug upwards from plane p comes out on.
static int32_t planeabove(int32_t p) {
  int32_t q = p - 1;
  if (p == PLANE_VELTMARK) q = PLANE_SKY;
  else if (p == PLANE_CELESTIAL || (p >= PLANE_HADES && p <= PLANE_ELEMENTAL)) q = PLANE_VOID;
  else if (p == PLANE_AGARTHA) q = PLANE_VELTMARK;
  return q < PLANE_VELTMARK ? PLANE_VELTMARK : q > PLANE_VOID ? PLANE_VOID : q;
}

int32_t cantunnelsq(int32_t x, int32_t y, int32_t dir) {
  const int32_t p = getplane(x, y);
  // The Void has no ground to tunnel through; a tunnel within its plane may
  // start anywhere.
  if (p == PLANE_VOID) return 0;
  if (dir != 1 && dir != -1) return 1;
  // A square off the grid has no ground to dig.
  if (x < 0 || y < 0 || x >= MAPW || y >= MAPH || squares[x][y].portal != 0) return 0;
  // Down through the ground the square stands on.
  if (dir == -1) return isopenground(sqterrain(x, y));
  // Up from below, where a cave wall is near, onto open ground.
  if (p == PLANE_VELTMARK || p == PLANE_CELESTIAL || p == PLANE_SKY || p == PLANE_HADES || p == PLANE_PRIMAL) return 0;
  if (countnearby(x, y, TERR_CAVEWALL, 1) + countnearby(x, y, TERR_MOISTCAVEWALL, 1) == 0) return 0;
  // The same relative square of the plane above must be open ground.
  int32_t tx = x, ty = y;
  coordtoplane(planeabove(p), tx, ty);
  return isopenground(sqterrain(tx, ty));
}

int32_t cantunnel(int32_t cnr, int32_t dir) {
  const int32_t own = comunit(cnr);
  if (own < 0) return 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    if (u != own && (unittab[u].hp <= 0 || unittab[u].fol != cnr)) continue;
    if (!(gmt(u) & MV_TUNNEL)) continue;
    if (dir == 0) return 1;
    const int32_t x = unittab[own].x, y = unittab[own].y;
    return onmap(x, y) ? cantunnelsq(x, y, dir) : 0;
  }
  return 0;
}
