#include "worldgen/hades.h"

#include "content/maploader.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/ground.h"
#include "world/income.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "world/terrain.h"
#include "worldgen/extraplanes.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"

constexpr int16_t TERR_HOUSERUINS = 184;
constexpr int16_t TERR_CITYRUINS = 185;
// The Primal Plane marks its squares below this base temperature as cold.
constexpr int16_t PRIMAL_COLDBELOW = 26;

int32_t hadesterrain(int32_t t) {
  switch (t) {
    case TERR_PLAIN:
    case TERR_TUNDRA:
    case TERR_SAVANNA: return TERR_SHADELAND;
    case TERR_VOID: return TERR_VOID;
    case TERR_RIVER: return TERR_BLACKRIVER;
    case TERR_IRONBOG:
    case TERR_SWAMP: return t;
    case TERR_JUNGLE: return TERR_DESTROYEDJUNGLE;
    case TERR_DESERT: return TERR_ASHWASTE;
    default: break;
  }
  if (terrainhas(t, TSPEC_WATER)) return TERR_SEAOFTHEDEAD;
  if (terrainhas(t, TSPEC_FOREST)) return TERR_DEADFOREST;
  if (terrainhas(t, TSPEC_MOUNTAIN)) return TERR_MOUNTAINS;
  return TERR_PLAIN;
}

// The ghostly form a main-world site takes in Hades; -1 keeps the square.
// Katabatic Caves are joined separately.
static int32_t hadessite(int32_t f) {
  switch (f) {
    case TERR_ANCIENTFOREST: return TERR_SHADOWWOOD;
    case TERR_FARM:
    case TERR_FARM2: return TERR_GHOSTFARM;
    case TERR_HAMLET:
    case TERR_HOUSERUINS: return TERR_GHOSTHAMLET;
    case TERR_COASTALHAMLET: return TERR_COASTALGHOSTHAMLET;
    case TERR_VILLAGE:
    case TERR_MARKETVILLAGE: return TERR_GHOSTVILLAGE;
    case TERR_TOWN:
    case TERR_CITYRUINS: return TERR_GHOSTTOWN;
    case TERR_CITY:
    case TERR_CAPITAL: return TERR_CITYOFTHEDEAD;
    case TERR_GUARDTOWER:
    case TERR_GUARDTOWER2: return TERR_DARKTOWER;
    case TERR_CASTLE:
    case TERR_OLDCASTLERUIN:
    case TERR_MAUSOLEUM: return TERR_DARKCITADEL2;
    // Mountains, libraries, mines, battlefields, gold, trading posts,
    // academies, bogs, pits, swamps and gallows stay what they are.
    case TERR_MOUNTAINS:
    case TERR_MAGICLIBRARY:
    case TERR_IRONMINE:
    case TERR_SILVERMINE:
    case TERR_OLDBATTLEFIELD:
    case TERR_GOLDSTREAM:
    case TERR_GOLDMINE:
    case TERR_HILLS:
    case TERR_TRADINGPOST:
    case TERR_ACADEMY:
    case TERR_IRONBOG:
    case TERR_PIT:
    case TERR_COALMINE:
    case TERR_SWAMP:
    case TERR_GALLOWS:
    case TERR_ABANDONEDMINE: return f;
    default: break;
  }
  if (f >= TERR_SPECIALCITY && f < TERR_SPECIALCITY + 7) return TERR_CITYOFTHEDEAD;
  if (f >= TERR_PORTWEST && f <= TERR_PORTSOUTH) return TERR_GHOSTPORT + (f - TERR_PORTWEST);
  const int32_t pirateport = TERR_PORTWEST + TERR_PIRATEPORT_OFFSET;
  if (f >= pirateport && f < pirateport + 4) return TERR_GHOSTPORT + (f - pirateport);
  // The four districts of each kind of capital.
  for (const int16_t capitolium : {TERR_CAPITOLIUM, TERR_HAUNTEDCAPITOLIUM, TERR_CAPITOLIUM2})
    if (f >= capitolium && f < capitolium + 4) return TERR_GHOSTCAPITOLIUM + (f - capitolium);
  return -1;
}

static void setterr(int32_t x, int32_t y, int32_t t) {
  if (validterrain(t)) squares[x][y].terrain = static_cast<int16_t>(t);
}

void createhades() {
  const plane &main = planes[PLANE_VELTMARK];
  const int32_t p = addplane(planenames[PLANE_HADES], main.w, main.h);
  if (p != PLANE_HADES) fatalexitf("wrong hades plane %d", p);
  const plane &pl = planes[p];
  logdebug1("creating Hades %d,%d %dx%d", pl.x0, pl.y0, pl.w, pl.h);
  for (int32_t y = main.y0; y < main.y0 + main.h; y++)
    for (int32_t x = main.x0; x < main.x0 + main.w; x++)
      setterr(pl.x0 + x - main.x0, pl.y0 + y - main.y0, hadesterrain(sqterrain(x, y)));
  settemp(pl.x0, pl.y0, pl.w, pl.h);
  calcground(pl.x0, pl.y0, pl.w, pl.h, -1);
}

void createvoid() {
  const int32_t p = addplane(planenames[PLANE_VOID], VOID_SIZE, VOID_SIZE);
  if (p != PLANE_VOID) fatalexitf("wrong void plane %d", p);
  const plane &pl = planes[p];
  logdebug1("creating void %d,%d %dx%d", pl.x0, pl.y0, pl.w, pl.h);
  markmaprect(pl.x0, pl.y0, pl.w, pl.h, MARK_VOID);
  mm2t(MARK_VOID, TERR_VOID);
  settemp(pl.x0, pl.y0, pl.w, pl.h);
  calcground(pl.x0, pl.y0, pl.w, pl.h, -1);
}

void createprimalplane() {
  char path[FILEPATH_SIZE + 32];
  snprintf(path, sizeof path, "%s/%s", filepath_data, PRIMAL_MAPFILE);
  loadplanefile(path, MAPREAD_WHOLEFILE, PLANE_PRIMAL, "wrong primal plane");
  const plane &pl = planes[PLANE_PRIMAL];
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
      square &sq = squares[x][y];
      if (sq.temp < PRIMAL_COLDBELOW)
        sq.spec |= SQ_COLDBASE;
      else
        sq.spec &= ~SQ_COLDBASE;
    }
}

// A random square of Hades where a site can stand: dry land, free of units.
static bool hadessquare(int32_t &x, int32_t &y) {
  return randloc2(PLANE_HADES, RL2_DRYLAND, 1, 1, -1, -1, x, y) != 0;
}

void createhadesspecterr() {
  const plane &hp = planes[PLANE_HADES];
  const plane &mp = planes[PLANE_VELTMARK];
  const plane &ap = planes[PLANE_AGARTHA];
  logdebug1("Hades spec terr %d,%d %dx%d", hp.x0, hp.y0, hp.w, hp.h);
  // The main world's settlements and sites reappear as ghosts; a
  // Katabatic Cave below (Agartha) or at the same place joins Hades.
  for (int32_t k = 0; k < hp.h; k++)
    for (int32_t l = 0; l < hp.w; l++) {
      const int32_t hx = hp.x0 + l, hy = hp.y0 + k;
      if (l < ap.w && k < ap.h && sqterrain(ap.x0 + l, ap.y0 + k) == TERR_KATABATIC) {
        setterr(hx, hy, TERR_KATABATIC);
        linkhadesportal(ap.x0 + l, ap.y0 + k, hx, hy);
        continue;
      }
      if (l >= mp.w || k >= mp.h) continue;
      const int32_t f = sqterrain(mp.x0 + l, mp.y0 + k);
      const int32_t t = f == TERR_KATABATIC ? TERR_KATABATIC : hadessite(f);
      if (t < 0) continue;
      logdebug1("Hades spec changed terr %d -> %d", f, t);
      setterr(hx, hy, t);
      if (f == TERR_KATABATIC) linkhadesportal(mp.x0 + l, mp.y0 + k, hx, hy);
    }
  // The citadel stands below a King's Castle or an Ancient Temple.
  int32_t x, y;
  if (randloc(PLANE_VELTMARK, TERR_KINGSCASTLE, x, y) || randloc(PLANE_VELTMARK, TERR_ANCIENTTEMPLE, x, y)) {
    coordtoplane(PLANE_HADES, x, y);
  } else {
    hadessquare(x, y);
  }
  if (x >= 0) setterr(x, y, TERR_CITADELOFTHEDEAD);
  // The temple and the two gateways.
  if (hadessquare(x, y)) setterr(x, y, TERR_SHEOLTEMPLE);
  for (const int16_t n : {PORTAL_HADESGATE, PORTAL_HADESGATE2})
    if (hadessquare(x, y)) {
      setterr(x, y, TERR_GATEWAY);
      squares[x][y].portal = n;
    }
}

// A random square of the Void. Every square there is Void or one of its
// sites, none of which a start site could take, so no room is asked for.
static bool voidsquare(int32_t &x, int32_t &y) { return randloc2(PLANE_VOID, RL2_ANY, 0, 0, -1, -1, x, y) != 0; }

// The Void's counterpart of a void-return site.
static int32_t voidreturnterrain(int32_t t) {
  if (t == TERR_PYRAMIDS || t == TERR_TEMPLEPYRAMID) return TERR_PYRAMIDSBEYOND;
  if (t == TERR_MYSTICALCOLUMN) return TERR_PILLARBEYOND;
  return t;
}

// A square of the Void that leads one way out to (sx, sy).
static void voidreturn(int32_t sx, int32_t sy, int32_t voidterr) {
  int32_t x, y;
  const bool found = voidsquare(x, y);
  logdebug1("voidret %d  %d,%d", sqterrain(sx, sy), x, y);
  if (!found) return;
  setterr(x, y, voidterr);
  squares[x][y].portal = PORTAL_VOIDRETURN;
  squares[sx][sy].portal = -PORTAL_VOIDRETURN;
}

void createvoidspecterr() {
  const plane &vp = planes[PLANE_VOID];
  logdebug1("creating void spec terr %d,%d %dx%d", vp.x0, vp.y0, vp.w, vp.h);
  // Strange sites on the empty Void. The Colours Out of Space on the
  // world are counted anew only after one was placed: until then the world
  // holds as many as at the last count.
  int32_t colours = -1;  // -1: not counted since the last change
  for (int32_t y = vp.y0; y < vp.y0 + vp.h; y++)
    for (int32_t x = vp.x0; x < vp.x0 + vp.w; x++) {
      if (sqterrain(x, y) != TERR_VOID) continue;
      if (rnd(100) <= 1) {
        setterr(x, y, TERR_FORESTOFCUBES);
      } else if (rnd(100) <= 1) {
        setterr(x, y, TERR_ASTRALMARSHES);
      } else if (rnd(100) <= 1) {
        setterr(x, y, TERR_GLOWINGGROVE);
      } else if (rnd(1000) <= 7) {
        if (colours < 0) colours = countterrain(TERR_COLOROUTOFSPACE, -1);
        if (colours <= 1) {
          setterr(x, y, TERR_COLOROUTOFSPACE);
          colours = -1;
        }
      }
    }
  // Every void-return site of the main world, the Sky, Agartha and the
  // Celestial Plane between them gets its way out of the Void.
  const int32_t xend = planes[PLANE_AGARTHA].x0 + planes[PLANE_AGARTHA].w;
  for (int32_t y = 0; y < planes[PLANE_VELTMARK].h; y++)
    for (int32_t x = planes[PLANE_VELTMARK].x0; x < xend; x++) {
      const int32_t t = sqterrain(x, y);
      if (terrainhas(t, TSPEC_VOIDRET)) voidreturn(x, y, voidreturnterrain(t));
    }
  // The Nexus gets its way out too, a gateway.
  const plane &ep = planes[PLANE_ELEMENTAL];
  for (int32_t y = ep.y0; y < ep.y0 + ep.h; y++)
    for (int32_t x = ep.x0; x < ep.x0 + ep.w; x++)
      if (sqterrain(x, y) == TERR_NEXUS) voidreturn(x, y, TERR_GATEWAY);
  // A Corkscrew somewhere in the Void.
  int32_t x, y;
  if (voidsquare(x, y)) setterr(x, y, TERR_CORKSCREW);
}
