#include "classes/newgame.h"

#include <cstdio>

#include "content/maploader.h"
#include "population/mainworld/veltmark.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "world/squares.h"
#include "worldgen/extraplanes.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/randommap.h"
#include "worldgen/raresquares.h"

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
  switch (society) {
    case SOC_DARKAGES:
    case SOC_DWARFAGES:
      towerchance = 5;
      villagechance = 75;
      citychance = 50;
      swampchance = 100;
      ruinchance = 8;
      deadforestchance = 40;
      break;
    case SOC_AGRICULTURAL:
      villagechance = 150;
      citychance = 40;
      ruinchance = 4;
      break;
    case SOC_EMPIRE:
      swampchance = 25;
      towerchance = 25;
      citychance = 300;
      deathsitechance = 10;
      break;
    case SOC_MONARCHY:
      castlechance = 5;
      minechance = 210;
      break;
    case SOC_DAWNEMPIRE:
    case SOC_DAWNHOBURG: citychance = 400; break;
    case SOC_DAWNMALEFIC:
      citychance = 300;
      deathsitechance = 14;
      swampchance = 37;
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
      if (society == SOC_BARBARIAN) citychance = 100;
      break;
    default: break;
  }
}

int32_t newgame(int32_t width, int32_t height, int32_t flag) {
  logdebug1("newgame %dx%d (%d)\n", width, height, flag);
  if (width > RANDOMMAP_MAXW || height > RANDOMMAP_MAXH) {
    logwarning("newgame: a world of %dx%d squares does not fit the map\n", width, height);
    return -1;
  }
  worldw = width;
  worldh = height;
  if (gamesociety >= SOCIETIES) fatalexit("ss: bad socnr");
  setworldparams(gamesociety);
  northpart = effectivenorthpart();
  southpart = effectivesouthpart();
  logdebug1("society %d, villagechance %d\n", gamesociety, villagechance);
  createrandommap();
  if (flag != NEWGAME_MAINONLY) createextraplanes(width, height);
  // Row by row, so that every square sees its finished neighbours to the
  // north and west.
  const plane &pl = planes[PLANE_VELTMARK];
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
    showmsg(-1, "New World");
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) putraresquare(x, y);
  }
  // The special sites last, after the rare squares rather than before them:
  // createallspecterr is what names the settlements and gives every square
  // its gems and corpses, so it must see the settlements the rare squares
  // have just made.
  createallspecterr(flag == NEWGAME_MAINONLY);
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

// The independents of the main world, once the world stands.
static int32_t populatedworld(int32_t made) {
  if (made != 1) return made;
  showmsg(-1, "Populating World");
  populateveltmark();
  return 1;
}

int32_t chooseyourgame() {
  mapsettingsdefaults();
  mapfilepath[0] = '\0';
  if (loadmapname[0]) return populatedworld(chosenmapworld());
  if (!customizeworld()) return 0;
  return populatedworld(newgame(worldw, worldh, 0) < 0 ? -1 : 1);
}
