/*
 * Lets a commander's unit use the site on a square. usesquare checks the square, the acting unit
 * and whether it may move now, then picks the effect by terrain number: fixed cases first, and for
 * other terrains flagged as usable a plain switch of SQ_ACTIVE. That bit in the square's spec is
 * the state the sites share. Effects charge action points to the unit, and code that edits spec
 * directly calls sendsquarealteration only after the edit.
 */
#include "magic/sites.h"

#include "classes/players.h"
#include "magic/comaction.h"
#include "magic/scrying.h"
#include "magic/squareactions.h"
#include "magic/summonstr.h"
#include "movement/movecheck.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/afflictions.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/mapviewhooks.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/placement.h"

// Messages of the sites reach a player sitting at this machine only.
static bool seesmessages(int32_t p) {
  // The range test comes first because an owner outside it must not index controller.
  return p >= 0 && p < MAXPLAYERS && (controller[p] == CTRL_HUMAN || controller[p] == CTRL_NETSELF);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// The text is a translatable format with at most one %s, the name.
static void sitemsg(int32_t p, const char *text, const char *name = "") {
  if (seesmessages(p)) boxmsg(text, name);
}
#pragma GCC diagnostic pop

// The shrines and the Nexus switch their square; the message tells the state left behind.
static void switchsite(int32_t p, int32_t x, int32_t y, int32_t t, int32_t un) {
  chargeap(un, 1);
  // Read before the flip below, so a set bit means the site is being switched off.
  const bool was = squares[x][y].spec & SQ_ACTIVE;
  const char *text = "";
  switch (t) {
    case SITE_STONEHENGE: text = was ? "The summers will now be short again." : "The summers will now be longer."; break;
    case SITE_SHIPSTONES: text = was ? "The autumns will now be short again." : "The autumns will now be longer."; break;
    case SITE_TEMPLEPYRAMID: text = was ? "The winters will now be short again." : "The winters will now be longer."; break;
    // usesquare routes the Nexus here as the one terrain without its own case; a further site sent
    // this way would get the Nexus texts.
    default: text = was ? "The Nexus is now deactivated. You have a bad feeling about this." : "The Nexus is now active.";
  }
  sitemsg(p, text);
  squares[x][y].spec ^= SQ_ACTIVE;
  sendsquarealteration(p, x, y);
}

static void wakecolossus(int32_t p, int32_t x, int32_t y, int32_t un) {
  // Charged before the change is tried, so a refused change still costs the month's points but
  // brings no Colossus.
  chargeap(un, appermonth(un));
  if (alterterrainonserver(p, x, y, SITE_COLOSSUS, -1, SITE_COLOSSALBASE) < 1) return;
  populate(x, y, "Colossus", 1, p, -1);
  sitemsg(p, "The enormous statue comes to life and will fight for your cause.");
}

static void lookintoglobe(int32_t p, int32_t un) {
  // Draws 75 to 99, a quarter of them, search with plane -1; draws 0 to 74 search plane 0.
  const int32_t plane = rnd(100) > GLOBE_WORLDWIDE ? -1 : 0;
  int32_t gx = -1, gy = -1;
  const int32_t found = randloc(plane, TREQ_OUTDOORS, gx, gy);
  logdebug1("crystal globe: %s\n", found ? sqterrname(gx, gy) : "none");
  if (!found || !onmap(gx, gy)) return;
  // Charged after the search, so a look that finds no square costs nothing.
  chargeap(un, appermonth(un));
  scryplanenote(un, gx, gy);
  // Radius 2.5 shows up to 21 squares: a block of five by five without its corners.
  scryreveal(p, gx, gy, 3, REVEAL_SEND, 2.5f);
  centerview(gx, gy);
}

static void ovenofsins(int32_t p, int32_t x, int32_t y, int32_t un) {
  if (countnamedunits(x, y, "Sinner") < OVEN_SINNERS) {
    sitemsg(p, "At least 5 sinners are required to activate this location");
    return;
  }
  // The count is checked before this, so with four Sinners nothing is charged or killed.
  chargeap(un, 1);
  killnamedunits(p, x, y, "Sinner", OVEN_SINNERS);
  static const char *const demons[9] = {"Serpent Fiend", "Demonic Locust",    "Lesser Demon",
                                        "Bone Devil",    "Spine Devil",       "Fiend of Darkness",
                                        "Frost Fiend",   "Bloodsworn",        "Imp"};
  summonstr2(un, 125, -1, -1, -1, demons[rnd(9)], 100, 100, 100, 0, PL_INFERNO);
}

void usesquare(int32_t x, int32_t y, int32_t cnr) {
  if (x < 0 || y < 0 || !onmap(x, y)) return;
  const int32_t un = actingunit(cnr);
  if (un < 0) return;
  const int32_t p = unittab[un].owner;
  // May be negative; the log must not index terraintab then, and no case of the switch matches.
  const int32_t t = sqterrain(x, y);
  if (t >= 0)
    logdebug1("%s use square: %s[%d,%d]\n", comname(cnr), terraintab[t].name, x, y);
  else
    logdebug1("%s use square: noterr[%d,%d]\n", comname(cnr), x, y);
  if (maystartmove(cnr) <= 0) {
    sitemsg(p, "Not possible right now");
    return;
  }
  switch (t) {
    case SITE_STONEHENGE:
    case SITE_SHIPSTONES:
    case SITE_TEMPLEPYRAMID:
    case SITE_NEXUS:
      switchsite(p, x, y, t, un);
      return;
    case SITE_COLOSSUS:
      wakecolossus(p, x, y, un);
      return;
    case SITE_CRYSTALGLOBE:
    case SITE_MIRRORPOOL:
      lookintoglobe(p, un);
      return;
    case SITE_SEALEDCHAMBER:
      chargeap(un, 1);
      sitemsg(p, "The seal has been broken, beware.");
      setterrain(x, y, SITE_UNSEALEDCHAMBER);
      // Cleared before the sending, so that one call follows both the new terrain and the bit.
      squares[x][y].spec &= ~SQ_ACTIVE;
      sendsquarealteration(p, x, y);
      return;
    case SITE_FLOATINGCUBE:
      chargeap(un, 1);
      sitemsg(p, "The cube crumbles to dust.");
      setterrain(x, y, SITE_CRATER);
      addaffliction(un, UST_HORRORMARK);
      sendsquarealteration(p, x, y);
      return;
    case SITE_SINNERS:
      chargeap(un, SINNERS_AP);
      summonstr2(un, 100, -1, -1, -1, "1d2*Sinner", 75, 100, 100, 0, PL_INFERNO);
      // Rolled after the summoning, so the dig that ruins the site still summons; draws 0 to 9 of
      // 100 ruin it.
      if (rnd(100) < SINNERS_RUIN) destroyterrain(p, x, y);
      return;
    case SITE_PALACE:
    case SITE_PALACE2:
      if (unitability(un, SITE_ENCHANTMENTPATH, FXSUM, nullptr, 0, nullptr) < 1) {
        if (!seesmessages(p)) return;
        chargeap(un, 1);
        sitemsg(p, "%s can not figure out how to manipulate the palace.", fullunitname(un));
        return;
      }
      chargeap(un, 1);
      // Set rather than flipped: using the palace again leaves it active.
      squares[x][y].spec |= SQ_ACTIVE;
      sendsquarealteration(p, x, y);
      sitemsg(p, "The palace starts to fade a little.");
      return;
    case SITE_OVENOFSINS:
      ovenofsins(p, x, y, un);
      return;
    default:
      break;
  }
  if (!terrainhas(t, TSPEC_USEABLE)) return;
  chargeap(un, 1);
  squares[x][y].spec ^= SQ_ACTIVE;
  sendsquarealteration(p, x, y);
  // Read after the flip, unlike in switchsite, so a set bit means it was just activated.
  sitemsg(p, (squares[x][y].spec & SQ_ACTIVE) ? "Activated" : "Deactivated");
}
