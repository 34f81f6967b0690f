#include "classes/newgame.h"

#include <cstdio>

#include "battle/battlestate.h"
#include "classes/citadels.h"
#include "classes/classdata.h"
#include "classes/classfx.h"
#include "classes/initplayer.h"
#include "classes/initvars.h"
#include "classes/mapsetup.h"
#include "classes/participants.h"
#include "classes/startpos.h"
#include "classes/teamcluster.h"
#include "classes/teams.h"
#include "content/maploader.h"
#include "magic/blessings.h"
#include "mapview/shownunit.h"
#include "movement/pathfind.h"
#include "net/serverscreen.h"
#include "population/mainworld/veltmark.h"
#include "population/otherplanes/agarthaplane.h"
#include "population/otherplanes/aztlanplane.h"
#include "population/otherplanes/celestialplane.h"
#include "population/otherplanes/elementalplane.h"
#include "population/otherplanes/hadesplane.h"
#include "population/otherplanes/infernoplane.h"
#include "population/otherplanes/primalplane.h"
#include "population/otherplanes/skyplane.h"
#include "population/otherplanes/voidplane.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "units/checker.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/ground.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/crossings.h"
#include "worldgen/extraplanes.h"
#include "worldgen/landmarks.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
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

// The main world from the chosen map file; the planes it leaves out are
// made with each world of the set-up.
static int32_t chosenmapworld() {
  // The loader has said what went wrong, with the file and line.
  const int32_t read = loadgamemap(loadmapname);
  if (read <= 0) return read == 0 ? 0 : -1;
  snprintf(mapfilepath, sizeof mapfilepath, "%s", loadmapname);
  return 1;
}

// The default opponents of the world's width, with random classes and
// without teams unless the two-player teams are asked for.
static void defaultparticipants() {
  playerclass[0] = -1;
  const int32_t n = defaultopponents(worldw);
  for (int32_t s = 1; s <= n; s++) {
    controller[s] = CTRL_AI;
    playerclass[s] = -1;
    playertab[s].team = -1;
    playertab[s].ailevel = DEFAULTAILEVEL;
  }
  if (twopteams)
    for (int32_t s = 0; s < 8; s++) playertab[s].team = static_cast<int16_t>(s / 2 + 1);
}

// The server's participants: the first two seats and every seat still meant
// for a human are left open for the clients, whom the server's setup screen
// then seats.
static void serverparticipants() {
  defaultparticipants();
  controller[0] = controller[1] = CTRL_OPEN;
  applyfixedvalues();
  for (int32_t s = 0; s < MAXHUMANSLOTS; s++)
    if (controller[s] == CTRL_HUMAN) controller[s] = CTRL_OPEN;
  serverscreen(SERVERSCREEN_SETUP, -1);
}

// The participants before the classes are drawn: the server's open seats,
// the automatic mode's twelve, or slot 0 as the human player with the
// default opponents, then what the map fixes and the participants screen.
static int32_t chooseparticipants(int32_t mode, uint8_t &unique) {
  logdebug1("choose participants\n");
  if (mode == CYG_SERVER) {
    serverparticipants();
    return 1;
  }
  if (autorun) return autorunparticipants();
  controller[0] = CTRL_HUMAN;
  defaultparticipants();
  applyfixedvalues();
  // Without the drawn screen its defaults stand, as if Ok were chosen.
  if (!participantsscreen) return 1;
  return participantsscreen(unique);
}

// The names: a human player types one in, cleaned of the characters that the
// messages and the saved lists use; every player without one gets a random
// name of its class.
static void nameplayers() {
  for (int32_t s = 0; s < MAXHUMANSLOTS; s++) {
    if (controller[s] == CTRL_HUMAN) {
      if (playerclass[s] < 0) fatalexit("ip: bad class");
      if (mn2n(classtab[playerclass[s]].maincom, 0) < 0) fatalexit("ip: bad ldr");
      if (!playertab[s].name[0] && asknamehook) asknamehook(s, playertab[s].name);
      cleanname(playertab[s].name);
    }
    if ((controller[s] != CTRL_HUMAN && controller[s] != CTRL_AI) || playertab[s].name[0]) continue;
    if (playerclass[s] < 0) fatalexit("ip: bad class2");
    randomplayername(s);
  }
}

// The smallest number of action points from the home to a portal of the
// home's plane that leads to Veltmark; -1 when there is none.
static int32_t portaldistance(int32_t hx, int32_t hy) {
  const int32_t pl = getplane(hx, hy);
  if (pl < 0 || planes[pl].w < 1) return -1;
  const plane &v = planes[PLANE_VELTMARK];
  int32_t best = -1;
  for (int32_t x = planes[pl].x0; x < planes[pl].x0 + planes[pl].w; x++)
    for (int32_t y = planes[pl].y0; y < planes[pl].y0 + planes[pl].h; y++) {
      const int32_t p = squares[x][y].portal;
      if (p <= 0) continue;
      bool linked = false;
      for (int32_t vx = v.x0; vx < v.x0 + v.w && !linked; vx++)
        for (int32_t vy = v.y0; vy < v.y0 + v.h && !linked; vy++)
          linked = squares[vx][vy].portal == p || squares[vx][vy].portal == -p;
      if (!linked) continue;
      const int32_t d = mtway(PORTALWAY_MT, hx, hy, x, y, PORTALWAY_LIMIT);
      if (d >= 0 && (best < 0 || d < best)) best = d;
    }
  return best;
}

int32_t startholds(int32_t p) {
  const int32_t c = playertab[p].maincom;
  if (c < 0) fatalexit("wlo: no maincom");
  if (comtab[c].unr < 0) fatalexit("wlo: bad maincom unr");
  const int32_t hx = homex[p], hy = homey[p];
  if (hx < 0 || hy < 0) fatalexit("wlo: bad cit");
  logdebug1("wlo: p %d has cit at %s\n", p, sqname(hx, hy));
  if (sqterrain(hx, hy) <= 0 || !iscitadel(p, hx, hy)) {
    logdebug1("wlo: no starting citadel!!\n");
    return 0;
  }
  // A search that found no free site keeps its last candidate, which on a
  // crowded map may be another player's home: the two would start as one,
  // and one of them would be out before its first turn.
  for (int32_t q = 0; q < MAXHUMANSLOTS; q++)
    if (q != p && (controller[q] == CTRL_HUMAN || controller[q] == CTRL_AI) && homex[q] == hx && homey[q] == hy) {
      logdebug1("wlo: p %d shares its home with p %d!!\n", p, q);
      return 0;
    }
  if (getclassfx(playerclass[p], CLASSFX_STARTPLANE, 0) != STARTPLANE_CHECKED) return 1;
  for (int32_t dx = -1; dx <= 1; dx++)
    for (int32_t dy = -1; dy <= 1; dy++)
      if (sqterrain(hx + dx, hy + dy) == TERR_MAGMA) {
        logdebug1("wlo: too close to magma!!\n");
        return 0;
      }
  if (squares[hx][hy].spec & SQ_FLOODED) {
    logdebug1("wlo: start is flooded!!\n");
    return 0;
  }
  const int32_t d = portaldistance(hx, hy);
  if (d < 0 || d > PORTALWAY_NEAR) {
    logdebug1("wlo: portal too far away (%d)!!\n", d);
    return 0;
  }
  return 1;
}

// One world for the participants: made anew, its teams placed and every
// player started; whether every start holds.
static bool makeplayersworld(int32_t &tries) {
  showmsg(-1, "New World");
  // The map file's main world stands on the first try; a later try reads it
  // again, without the starts of the try before.
  const bool mapmade = mapfilepath[0] && tries == 0;
  if (!mapmade) planelast = -1;
  batwinner = -1;
  for (int32_t p = 0; p < MAXHUMANSLOTS; p++) {
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].owner == p && unittab[u].hp > 0) killunit(u);
    batwinner = -1;
    homex[p] = homey[p] = -1;
  }
  if (mapfilepath[0]) {
    if (!mapmade && loadgamemap(mapfilepath) <= 0)
      logwarning("newworld: the map file '%s' cannot be read again\n", mapfilepath);
    createextraplanes(worldw, worldh);
    createallspecterr(0);
  } else {
    newgame(worldw, worldh, 0);
    mapsetup.description[0] = '\0';
  }
  logdebug1("initplayers\n");
  setmtwaycache(1);
  defaultteams();
  bc("ip", debuglevel);
  if (mapsetup.setupflags & SETUP_CLUSTERSTART) teamclusterstart();
  tries++;
  westeast(-1, -1, nullptr, nullptr);
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (controller[p] == CTRL_AI) initplayer(p, playerclass[p], startlevel(playertab[p].ailevel));
    else if (controller[p] == CTRL_HUMAN) initplayer(p, playerclass[p], STARTLEVEL_BASE);
  }
  setmtwaycache(0);
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    if ((controller[p] == CTRL_HUMAN || controller[p] == CTRL_AI) && !startholds(p)) return false;
  return true;
}

// The planes' populations, once the world stands, each run to its end
// before the next. They place thousands of units by template name from a
// table that does not change meanwhile, so the names are indexed.
static void populateplanes() {
  beginmonlookup();
  showmsg(-1, "Populating World");
  populateveltmark();
  showmsg(-1, "Populating Celestial Plane");
  populatecelestial();
  showmsg(-1, "Populating Sky");
  populatesky();
  showmsg(-1, "Populating Agartha");
  populateagartha();
  showmsg(-1, "Populating Inferno");
  populateinferno();
  showmsg(-1, "Populating Hades");
  populateunderworld();
  showmsg(-1, "Populating Aztlan");
  populateaztlan();
  showmsg(-1, "Populating Primal Plane");
  populateprimal();
  showmsg(-1, "Populating Elemental Plane");
  populateelementalplane();
  showmsg(-1, "Populating Void");
  populatevoid();
  endmonlookup();
}

// The counts of human and computer players, the difficulty, the world's size
// and the independents' strength, for the statistics of many games.
static void newgamestats() {
  int32_t humans = 0, computers = 0;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    humans += controller[p] == CTRL_HUMAN || controller[p] == CTRL_NETSELF;
    computers += controller[p] == CTRL_AI;
  }
  logdebug1("newgamestats: %d\t%d\t%d\t%d\t%d\t%d\n", humans, computers, computers ? playertab[0].ailevel : 0,
            planes[PLANE_VELTMARK].w, planes[PLANE_VELTMARK].h, mapsetup.indepstrength);
}

int32_t chooseyourgame(int32_t mode) {
  logdebug1("chooseyourgame %d\n", mode);
  initvars();
  // The server has no option of its own for unique classes; the switch
  // stands for it.
  uint8_t unique = uniqueclasses;
  // A server's battles are reported, as are those of a game asked to.
  ubr = static_cast<uint8_t>(mode == CYG_SERVER || battlereports);
  bc("cyg", debuglevel);
  mapsettingsdefaults();
  mapfilepath[0] = '\0';
  if (loadmapname[0]) {
    const int32_t read = chosenmapworld();
    if (read != 1) return read;
  } else if (!customizeworld()) {
    return 0;
  } else if (worldw > RANDOMMAP_MAXW || worldh > RANDOMMAP_MAXH) {
    // A size the generator cannot hold ends the set-up before any player is
    // placed.
    logwarning("newgame: a world of %dx%d squares does not fit the map\n", worldw, worldh);
    return 0;
  }
  if (!chooseparticipants(mode, unique)) return 0;
  showmsg(-1, "Creating World");
  if (!randomizeclasses(unique)) return 0;
  nameplayers();
  logdebug1("newworld: loadmap='%s'\n", loadmapname);
  const int32_t width = worldw, height = worldh;
  int32_t tries = 0;
  for (;;) {
    worldw = width;
    worldh = height;
    if (makeplayersworld(tries)) break;
    if (tries >= WORLDTRIES) {
      logdebug1("*** failed to create good world in %d tries\n", tries);
      break;
    }
  }
  for (int32_t b = 0; b < CELESTIALBLESSINGS; b++) gainblessfx(PL_CELESTIAL, 0, 0);
  mapsetup.humanslot = static_cast<int16_t>(singlehuman());
  logdebug1("  initplayers done\n");
  bc("exit ip", debuglevel);
  populateplanes();
  bc("popv2", debuglevel);
  gameturn = -1;
  curplayer = 0;
  updateallsqarmies();
  newgamestats();
  bc("exit cyg", 9);
  return 1;
}
