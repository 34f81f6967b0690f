#include "classes/initvars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/battlefield.h"
#include "classes/classdata.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "content/mods.h"
#include "magic/rituals.h"
#include "magic/targetchoice.h"
#include "movement/aiplayer.h"
#include "movement/complan.h"
#include "movement/pathfind.h"
#include "movement/wanderers.h"
#include "runtime/log.h"
#include "turn/gameloop.h"
#include "turn/messagelist.h"
#include "turn/messages.h"
#include "turn/seals.h"
#include "turn/skymist.h"
#include "turn/startofturn.h"
#include "turn/stars.h"
#include "turn/victory.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/squares.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"

const char *const specialslotnames[MAXPLAYERS - PL_INDEPENDENTS] = {
    "Independents", "Special Monsters", "Horrors", "Hades", "Inferno", "Celestial", "Empire", "Terrplayer"};

constexpr int32_t UNITBLOCK = 128;  // released slots made one by one; the rest are copies
constexpr int16_t FRESHSEASONMONTHS = 3;  // a game opens with a whole summer ahead

// Every player record zeroed, then what a slot holds before anybody takes it:
// no team, AI level 2, the one blessing of morale, its banner colour, no
// connection and no income computed; the fixed owners' names and controllers.
static void resetplayers() {
  memset(playertab, 0, sizeof playertab);
  for (int32_t s = 0; s < MAXPLAYERS; s++) {
    player &p = playertab[s];
    p.team = -1;
    p.ailevel = 2;
    p.connbr = -1;
    for (int32_t &v : p.incomecache) v = -1;
    p.blessfx[0][0] = FX_MORALE;
    p.blessfx[0][1] = 1;
    memcpy(p.color, pcolortab[s], sizeof p.color);
  }
  for (int32_t s = PL_INDEPENDENTS; s < MAXPLAYERS; s++) {
    snprintf(playertab[s].name, PLAYERNAME_SIZE, "%s", specialslotnames[s - PL_INDEPENDENTS]);
    controller[s] = s == PL_TERRAIN ? CTRL_NONE : CTRL_SPECIAL;
  }
}

// Every unit record a released slot and every commander record free.
static void resetunits() {
  // One block of released slots made record by record, then copied over the
  // table: copies of a whole block run at the speed of the memory.
  unit fresh;
  memset(&fresh, 0, sizeof fresh);  // padding included
  setunitfol(fresh, FOL_NONE);
  fresh.x = -1;
  memset(fresh.items, 0xff, sizeof fresh.items);
  fresh.xp = -1;
  fresh.owner = -1;
  for (int32_t u = 0; u < UNITBLOCK; u++) memcpy(&unittab[u], &fresh, sizeof fresh);
  for (int32_t u = UNITBLOCK; u < MAXUNITS; u += UNITBLOCK)
    memcpy(&unittab[u], unittab, sizeof(unit) * static_cast<size_t>(std::min(UNITBLOCK, MAXUNITS - u)));
  unitlast = -1;
  forgetreleased();
  // Whole records: the old game's names and ritual lists past their ends
  // would go into the new game's saves.
  for (com &c : comtab) {
    memset(&c, 0, sizeof c);
    setcomunit(c, -1);
    c.reservedfor = -1;
  }
  comlast = -1;
  // The follower counts and action-point caches belong to the old armies.
  resetfollowercount(-1);
}

void initvars() {
  logdebug1("initvars\n");

  // The squares with their unit counts and item slots, as a fresh map starts.
  clearsquares();

  // The ritual count comes before anything that reads the rituals.
  initrituals();

  clearmapsetup();
  memset(markmap, 0, sizeof markmap);
  memset(planes, 0, sizeof planes);
  planelast = -1;
  curplayer = -1;
  for (int16_t &c : controller) c = CTRL_NONE;
  homex.fill(-1);
  homey.fill(-1);
  resetunits();
  // The last game's messages go, and the files they carry with them.
  deletemsgs(-1);
  gameturn = -1;
  season = SEASON_SUMMER;
  seasonleft = FRESHSEASONMONTHS;
  // No world event of the month's end runs in a new game.
  bumperharvest = fungusyear = droughtleft = eviltimesleft = elementalleft = 0;
  sealsbroken = apocalypsemonths = 0;
  starmonths = starcontrol = starpower = 0;
  starflags = hadesclose = taintleft = mistleft = 0;

  // What the last game's turns leave in force: the year's tithe gathered so
  // far, the seals' stage and the blood sun, the last victory news, the
  // conqueror of the last battle, the crusade, the turn screen's selected
  // commander, the computer players' daring and their commanders' plans.
  eltithe = 0;
  sealstage = 0;
  worldflags = 0;
  lastblocker = 0;
  fightwinner = -1;
  resigned = 0;
  crusadetarget = -1;
  selcnr = -1;
  selcomid = 0;
  for (int32_t k = 0; k < 3; k++) aithreshold[k] = AITHRESHOLD_BASE[k];
  memset(complan, 0, sizeof complan);
  memset(comexplorex, 0, sizeof comexplorex);
  memset(comexplorey, 0, sizeof comexplorey);
  // The planes each player knows, which the ritual target screen keeps.
  resetplaneknowledge();

  forgetbattles();

  resetplayers();

  gamewinner = -1;
  memset(modvars, 0, sizeof modvars);
}
