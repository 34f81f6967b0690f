#include "classes/newgame.h"

#include <cstdio>

#include "classes/classdata.h"
#include "classes/classfx.h"
#include "classes/initvars.h"
#include "classes/mapsetup.h"
#include "content/maploader.h"
#include "mapview/shownunit.h"
#include "population/mainworld/veltmark.h"
#include "population/otherplanes/agarthaplane.h"
#include "population/otherplanes/celestialplane.h"
#include "population/otherplanes/voidplane.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "world/ground.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/crossings.h"
#include "worldgen/extraplanes.h"
#include "worldgen/landmarks.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/randommap.h"
#include "worldgen/raresquares.h"
#include "worldgen/specialsites.h"

void setworldparams(int32_t society) {
  towerchance = 10;
  castlechance = 1;
  deathsitechance = 7;
  battlefieldchance = 250;
  swampchance = 50;
  deadforestchance = 20;
  minechance = 140;
  villagechance = 100;
  citychance = 200;
  ruinchance = 2;
  ruintemplechance = 400;
  hillsonmountains = 1;
  sitechance = 300;
  ancientforests = 25;
  libchance = 750;
  marvelchance = 200;
  fordchance = 25;
  switch (society) {
    case SOC_DARKAGES:
    case SOC_DWARFAGES:
      towerchance = 5;
      villagechance = 75;
      citychance = 50;
      swampchance = 100;
      ruinchance = 8;
      deadforestchance = 40;
      sitechance = 600;
      ancientforests = 50;
      libchance = 187;
      marvelchance = 400;
      fordchance = 50;
      break;
    case SOC_AGRICULTURAL:
      villagechance = 150;
      citychance = 40;
      ruinchance = 4;
      libchance = 375;
      break;
    case SOC_EMPIRE:
      swampchance = 25;
      towerchance = 25;
      citychance = 300;
      deathsitechance = 10;
      ancientforests = 12;
      fordchance = 12;
      break;
    case SOC_MONARCHY:
      castlechance = 5;
      minechance = 210;
      libchance = 937;
      break;
    case SOC_DAWNEMPIRE:
    case SOC_DAWNHOBURG:
      citychance = 400;
      ancientforests = 12;
      libchance = 1125;
      fordchance = 12;
      break;
    case SOC_DAWNMALEFIC:
      citychance = 300;
      deathsitechance = 14;
      swampchance = 37;
      ancientforests = 12;
      libchance = 1125;
      break;
    case SOC_FALLENEMPIRE:
    case SOC_FALLENUNDEAD:
    case SOC_BARBARIAN:
      towerchance = 5;
      deathsitechance = 21;
      battlefieldchance = 800;
      ruinchance = 6;
      ruintemplechance = 800;
      villagechance = 75;
      minechance = 105;
      deadforestchance = 60;
      sitechance = 600;
      ancientforests = 37;
      if (society == SOC_BARBARIAN) citychance = 100;
      break;
    default: break;
  }
  // The Empire's slot goes by the society's name for its realm; the random
  // society leaves the name it has.
  if (society < SOC_RANDOMFIRST || society >= SOCIETIES) return;
  const bool kingdom =
      society == SOC_DARKAGES || society == SOC_AGRICULTURAL || society == SOC_MONARCHY || society == SOC_DWARFAGES;
  snprintf(playertab[PL_EMPIRE].name, PLAYERNAME_SIZE, "%s", kingdom ? "Kingdom" : "Empire");
}

int32_t neededsquares(int32_t attempt, int32_t area) {
  const int32_t before = attempt - 1;
  if (before >= MAPCHECK_LASTCHANCE) return 1;
  if (before < MAPCHECK_STRICTATTEMPTS && area > MAPCHECK_LARGEAREA) return 3;
  return area < MAPCHECK_SMALLAREA ? 1 : 2;
}

// Whether every participant's class finds the squares of Veltmark it needs
// of the terrain it requires; missing is the first requirement that failed.
// Every slot is looked at, so that the log tells of all that fail.
static bool checkmap(int32_t attempt, int32_t &missing) {
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t needed = neededsquares(attempt, pl.w * pl.h);
  bool ok = true;
  for (int32_t s = 0; s < MAXPLAYERS; s++) {
    const int32_t c = controller[s];
    logdebug1("  player %d, controller %d\n", s, c);
    // Every seat a player may take counts, empty and open ones too; the
    // special and dormant slots do not.
    if (c >= CTRL_SPECIAL && c != CTRL_NETSELF) continue;
    const int32_t req = gpfx(s, CLASSFX_REQTERR, 1);
    if (req == 0) continue;
    if (!validtreq(req)) {
      logwarning("check map: class %d of player %d requires an unknown terrain %d\n", playerclass[s], s, req);
      continue;
    }
    int32_t found = 0;
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) found += checktreq(req, x, y) != 0;
    logdebug1("check map: player %d, %d (%d/%d found), mapsize %d*%d\n", s, req, found, needed, pl.w, pl.h);
    if ((found < needed || pl.w < 1) && ok) {
      missing = req;
      ok = false;
    }
  }
  return ok;
}

// One world of the society: the land and the further planes, then its
// crossings, settlements, sites, wonders and landmarks, and its ground.
static void societyworld(int32_t width, int32_t height, int32_t flag) {
  createrandommap();
  if (flag != NEWGAME_MAINONLY) createextraplanes(width, height);
  placecrossings();
  // Row by row, so that every square sees its finished neighbours to the
  // north and west.
  const plane &pl = planes[PLANE_VELTMARK];
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
    showmsg(-1, "New World");
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) putraresquare(x, y);
  }
  placespecialsites();
  placestrangeportals();
  placedeepseasites();
  placeancientforests();
  placelibraries();
  placemarvels();
  placelandmarks(mapsetup.society);
  calcground(pl.x0, pl.y0, pl.w, pl.h, -1);
}

int32_t newgame(int32_t width, int32_t height, int32_t flag) {
  // The generator holds no more than the map less the two rings around the
  // world; a larger world is refused before anything is touched.
  if (width > RANDOMMAP_MAXW || height > RANDOMMAP_MAXH) {
    logwarning("newgame: a world of %dx%d squares does not fit the map\n", width, height);
    return -1;
  }
  for (int32_t attempt = 1;; attempt++) {
    logdebug1("newgame %dx%d (%d)\n", width, height, attempt);
    worldw = width;
    worldh = height;
    resetdrawcache();
    if (mapsetup.society < 0 || mapsetup.society >= SOCIETIES) fatalexit("ss: bad socnr");
    setworldparams(mapsetup.society);
    northpart = effectivenorthpart();
    southpart = effectivesouthpart();
    logdebug1("society %d, villagechance %d\n", mapsetup.society, villagechance);
    societyworld(width, height, flag);
    int32_t missing = 0;
    if (checkmap(attempt, missing)) break;
    logdebug1("check map: World was not ok, remaking it %d. (missing %d) (genesis %d)\n", attempt, missing,
              attempt);
    if (attempt >= NEWGAME_ATTEMPTS) break;
  }
  // The special sites last, after the rare squares rather than before them:
  // createallspecterr is what names the settlements and gives every square
  // its gems and corpses, so it must see the settlements the rare squares
  // have just made.
  createallspecterr(flag == NEWGAME_MAINONLY);
  logdebug1("  newgame done\n");
  return 0;
}

// The main world from the chosen map file, then the planes it leaves out.
static int32_t chosenmapworld() {
  // The loader has said what went wrong, with the file and line.
  const int32_t read = loadgamemap(loadmapname);
  if (read <= 0) return read == 0 ? 0 : -1;
  snprintf(mapfilepath, sizeof mapfilepath, "%s", loadmapname);
  createextraplanes(0, 0);
  createallspecterr(0);
  return 1;
}

// The planes' populations, once the world stands, each run to its end
// before the next.
static int32_t populatedworld(int32_t made) {
  if (made != 1) return made;
  showmsg(-1, "Populating World");
  populateveltmark();
  showmsg(-1, "Populating Celestial Plane");
  populatecelestial();
  showmsg(-1, "Populating Agartha");
  populateagartha();
  showmsg(-1, "Populating Void");
  populatevoid();
  return 1;
}

int32_t chooseyourgame() {
  initvars();
  mapsettingsdefaults();
  mapfilepath[0] = '\0';
  if (loadmapname[0]) return populatedworld(chosenmapworld());
  if (!customizeworld()) return 0;
  // A size the generator cannot hold ends the set-up before any player is
  // placed; the refusal has been logged.
  return populatedworld(newgame(worldw, worldh, 0) < 0 ? 0 : 1);
}
