#include "turn/monthend.h"

#include "battle/fights.h"
#include "mapview/shownunit.h"
#include "runtime/log.h"
#include "turn/anomalies.h"
#include "turn/conscription.h"
#include "turn/falls.h"
#include "turn/fireseasons.h"
#include "turn/merchants.h"
#include "turn/monthclose.h"
#include "turn/overpopulation.h"
#include "turn/portalrepair.h"
#include "turn/seals.h"
#include "turn/skymist.h"
#include "turn/squareeffects.h"
#include "turn/stars.h"
#include "turn/victory.h"
#include "turn/voidevents.h"
#include "turn/worldevents.h"
#include "units/checker.h"
#include "units/items.h"
#include "units/monlookup.h"
#include "units/unitrules.h"
#include "world/squareunits.h"
#include "worldgen/planes.h"
#include "worldgen/spawns.h"

int32_t sizefactor = 10;

int32_t sizefactorof(int32_t w) {
  if (w <= SIZEFACTOR_SMALLW) return 10;
  if (w <= SIZEFACTOR_MIDW) return 8;
  return 5;
}

// A consistency checkpoint of the month's end; its label is logged so that a
// run shows how far the update came.
static void agtcheck(const char *label) {
  logdebug2("agt check [%s]\n", label);
  bc(label, debuglevel);
}

// The first half of the world's work: fire and seasons, the Void, the stars,
// Hades, the Sky, tainted magic, the elements, harvests and meteors.
void monthworldearly() {
  // Units are made, moved and killed all through: their squares are indexed,
  // and so are the template names they are made from; the map's shown units
  // are marked stale once, not after every move.
  startliveindex();
  beginmonlookup();
  holddrawcache();
  // Fire, the new month's marks and action points, the season.
  firemonth();
  clearturnflags();
  recoveractionpoints();
  seasonmonth();

  // The Void and the stars.
  voidfluctuations();
  agtcheck("agt shufvoid1");
  voidshuffle();
  agtcheck("agt shufvoid2");
  starreading();
  temperaturemonth();

  // Hades, the Academy, the Sky and tainted magic.
  horrormarks();
  hadesclosemonth();
  hadescomes();
  hadesmonument();
  foretellingbegins();
  academyvoid();
  skystorms();
  mistmonth();
  hadesforests();
  foretellingdue();
  taintmonth();
  taintbegins();

  // Elements, harvests, meteors and the Floating Cube.
  anomalymonth();
  anomalybegins();
  heatwaveharvest();
  harvestflags();
  meteor();
  cubepull();
  insanefisherman();
  cubemade();

  // Droughts, mist, Evil Times, gateways, the seals and the Blood Sun.
  droughtmonth();
  releasedrawcache();
  endmonlookup();
  stopliveindex();
}

// The second half: droughts and mist, Evil Times and the gateways, the seals,
// the squares' enchantments and wild places, the year's duties, merchants,
// the palace and strife.
void monthworldlate() {
  startliveindex();
  beginmonlookup();
  holddrawcache();
  droughtstarts();
  strangemist();
  eviltimesmonth();
  eviltimesbegin();
  infernogateway();
  primalgateway();
  sealsbreak();
  apocalypsemonth();
  bloodsun();

  // The squares act.
  agtcheck("agt mid");
  enchantmentsmonth();
  fairycircles();
  fungusspread();
  agtcheck("miasma");
  swampmiasma();
  goldmineinvasion();

  // The year's duties, merchants, the palace and strife.
  agtcheck("conscr");
  yearlyconscription();
  agtcheck("tithe");
  tithe();
  wealthymerchant();
  sealedchamber();
  palacemoves();
  agtcheck("runhatreds");
  runhatreds();
  releasedrawcache();
  endmonlookup();
  stopliveindex();
}

void aftergameturn() {
  // Open the month: the losers of the last month go before anything acts.
  starttimer();
  agtcheck("agt");
  sizefactor = sizefactorof(planes[0].w);
  removedeadplayers();

  // Both halves keep the square unit index current as they go, so the one
  // made for the first serves the second too.
  startliveindex();
  monthworldearly();
  monthworldlate();
  stopliveindex();

  // Portals, the Void plane and the month's independents.
  fixportals();
  agtcheck("respawnvoid1");
  voidrifts();
  voidvisitation();
  agtcheck("respawnvoid2");
  agtcheck("updatevoid");
  updatevoid();
  spawnindependents();

  // Falls and drowning; exposure is cleared before and after the water.
  skyfalls();
  clearexposure();
  drowning();
  clearexposure();

  // Keep the tables from filling up, then fight what the month caused.
  agtcheck("overpop");
  overpop();
  doallfights();
  returnimmortals();
  doallfights();

  // Close the month.
  planediscovery();
  dropalldeaditems();
  removedeadplayers();
  recycledead();
  agtcheck("cae");
  cleansquares();
  enchantmarks();
  turnstatslog();
  agtcheck("exit agt");
  stoptimer("aftergameturn");
  lobbysave();
}
