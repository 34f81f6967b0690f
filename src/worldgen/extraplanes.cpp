#include "worldgen/extraplanes.h"

#include <cstdio>
#include <cstring>

#include "classes/mapsetup.h"
#include "classes/newgame.h"
#include "content/maploader.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "world/ground.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "world/terrain.h"
#include "worldgen/agartha.h"
#include "worldgen/celestial.h"
#include "worldgen/elemental.h"
#include "worldgen/hades.h"
#include "worldgen/inferno.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/sitenames.h"

// Hades squares that carry the other form of their main-world site's name.
static bool ghostnamed(int32_t t) {
  return t == TERR_GHOSTTOWN || t == TERR_CITYOFTHEDEAD || t == TERR_DARKTOWER || t == TERR_DARKCITADEL2 ||
         t == TERR_GHOSTCAPITOLIUM || t == TERR_SHADOWWOOD || (t >= TERR_GHOSTPORT && t < TERR_GHOSTPORT + 4);
}

static void groundofplane(int32_t p) { calcground(planes[p].x0, planes[p].y0, planes[p].w, planes[p].h, -1); }

void loadplanefile(const char *path, int32_t wanted, int32_t p, const char *fatal) {
  const int32_t r = loadmapplane(path, planenames[p], wanted);
  if (r >= 0 && planelast == p) return;
  // Without the plane no world can be made; the message says what is wrong.
  if (r >= 0) snprintf(maperror, sizeof maperror, "%s: its plane became plane %d, not plane %d", path, planelast, p);
  fatalexitf("%s\n%s", fatal, maperror);
}

// Aztlan ships with the game as a map file of the data directory.
static void createaztlan() {
  char path[FILEPATH_SIZE + 32];
  snprintf(path, sizeof path, "%s/%s", filepath_data, AZTLAN_MAPFILE);
  loadplanefile(path, MAPREAD_WHOLEFILE, PLANE_AZTLAN, "wrong aztlan plane");
  const plane &pl = planes[PLANE_AZTLAN];
  settemp(pl.x0, pl.y0, pl.w, pl.h);
}

// Builds plane p when the chosen map file does not define it.
static void buildplane(int32_t p) {
  switch (p) {
    case PLANE_CELESTIAL:
      createcelestialplane();
      groundofplane(p);
      break;
    case PLANE_SKY:
      createskyplane();
      groundofplane(p);
      break;
    case PLANE_AGARTHA:
      createagartha();
      groundofplane(p);
      break;
    case PLANE_INFERNO:
      createinferno();
      groundofplane(p);
      break;
    case PLANE_HADES: createhades(); break;
    case PLANE_AZTLAN: createaztlan(); break;
    case PLANE_PRIMAL: createprimalplane(); break;
    case PLANE_ELEMENTAL:
      createelementalplane();
      groundofplane(p);
      break;
    default: break;
  }
}

void createextraplanes(int32_t width, int32_t height) {
  // The main world first, when there is none yet.
  logdebug1("createextraplanes hp%d", planelast);
  // A file that fails to load gives way to a random main world rather than
  // leaving a half-read one.
  if (planelast < 0 && mapfilepath[0] && planeinfile[PLANE_VELTMARK] &&
      loadmap(mapfilepath, 0, PLANE_VELTMARK) <= 0)
    planelast = -1;
  if (planelast < 0) newgame(width, height, NEWGAME_MAINONLY);
  if (planelast < 0) fatalexit("createextraplanes: no main world");
  // The builders draw their shapes on a clean mark map; the marks they
  // leave are read again by the special sites. Inferno's first chamber is
  // known only when this world's Inferno is built, not read from its map.
  clearmarkmap();
  infernochamberx = infernochambery = -1;
  // The planes a chosen map file defines come from it. Its plane flags
  // are kept here, for reading Aztlan and the Primal Plane from their own
  // files clears them.
  uint8_t fromfile[MAXPLANES];
  for (int32_t p = 0; p < MAXPLANES; p++) fromfile[p] = mapfilepath[0] && planeinfile[p];
  for (int32_t p = PLANE_CELESTIAL; p <= PLANE_ELEMENTAL; p++) {
    if (fromfile[p])
      loadplanefile(mapfilepath, p, p, "wrong plane in the chosen map");
    else
      buildplane(p);
  }
  // The Void, then the main world's work copy for the map view.
  createvoid();
  const int32_t p = addplane(planenames[PLANE_VELTMARK2], planes[PLANE_VELTMARK].w, planes[PLANE_VELTMARK].h);
  if (p != PLANE_VELTMARK2) fatalexit("wrong veltmark2 plane");
}

// Every world keeps a way back from the Void on the main world.
static void voidreturnsite() {
  const plane &pl = planes[PLANE_VELTMARK];
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
      if (terrainhas(sqterrain(x, y), TSPEC_VOIDRET)) return;
  int32_t x, y;
  if (randloc2(PLANE_VELTMARK, RL2_DRYLAND, 0, 1, TERR_DESERT, TERR_DESERT, x, y) ||
      randloc2(PLANE_VELTMARK, RL2_DRYLAND, 0, 1, TERR_DESERT, TERR_SAVANNA, x, y)) {
    if (validterrain(TERR_PYRAMIDS)) squares[x][y].terrain = TERR_PYRAMIDS;
  }
}

// The site names of every plane; the ghost sites of Hades carry the other
// form of the name of the main-world site below them.
static void namesites() {
  const plane &main = planes[PLANE_VELTMARK];
  const plane &hades = planes[PLANE_HADES];
  startsitenames();
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      if (squares[x][y].terrain < 1) continue;
      const int32_t p = getplane(x, y);
      if (p < 0) continue;
      char name[SITENAME_SIZE];
      makesitename(x, y, name);
      if (!name[0]) continue;
      setsitename(x, y, name);
      if (p != PLANE_VELTMARK) continue;
      const int32_t hx = hades.x0 + x - main.x0, hy = hades.y0 + y - main.y0;
      if (!onmap(hx, hy) || !ghostnamed(squares[hx][hy].terrain)) continue;
      char alias[SITENAME_SIZE];
      namealias(name, alias, sizeof alias);
      setsitename(hx, hy, alias);
    }
  endsitenames();
}

void createallspecterr(int32_t mainonly) {
  // The main world keeps a way back from the Void; a world of the main plane
  // alone needs nothing more.
  showmsg(-1, "New World");
  voidreturnsite();
  if (mainonly) return;
  // The planes' special sites, in this order: the Void's returns need
  // the Nexus, and the Sky's cities need the ways up.
  showmsg(-1, "New World");
  createcelestialspecterr();
  createhadesspecterr();
  createvoidspecterr();
  createinfernospecterr();
  createagarthaspecterr();
  createelementalspecterr();
  createskyspecterr();
  // The squares' corpses and gems.
  for (int32_t y = 0; y < worldh; y++) {
    showmsg(-1, "New World");
    for (int32_t x = 0; x < worldw; x++) {
      initcorpses(x, y);
      initgems(x, y);
    }
  }
  // The sites are named unless the game or its map plays without names.
  if (!nocitynames && !(mapsetup.setupflags & SETUP_NOCITYNAMES)) namesites();
}
