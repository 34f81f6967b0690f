#include "turn/merchants.h"

#include "battle/hit.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "magic/enchflags.h"
#include "magic/teleport.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/randloc.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/worldterrains.h"

// Coast squares a ship can land at.
static constexpr int32_t TREQ_LANDING = -93;

static bool drysquare(int32_t x, int32_t y) {
  const int32_t t = squares[x][y].terrain;
  return !(validterrain(t) && (terraintab[t].spec & TSPEC_WATER)) &&
         !(squares[x][y].spec & SQ_FLOODED);
}

void wealthymerchant() {
  if (gameturn < MERCHANT_FROMMONTH)
    return;
  if (rnd(350) >= 2 &&
      !(rnd(350) < 4 && mapsetup.society == SOCIETY_AGRICULTURAL))
    return;
  int32_t x, y;
  randloc(PLANE_VELTMARK, TREQ_LANDING, x, y);
  if (x < 1)
    return;
  msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "World News",
      "A wealthy merchant from a land across the sea is travelling through the "
      "country. He has recently come ashore "
      "in %s.",
      sqdescr(-1, x, y));

  // The caravan makes camp on dry, empty land by the coast.
  int32_t cx = -1, cy = -1;
  for (int32_t k = 0; k < MERCHANT_LANDTRIES; k++) {
    const int32_t tx = x + rnd(3) - 1, ty = y + rnd(3) - 1;
    if (onmap(tx, ty) && squnits[tx][ty] == 0 && drysquare(tx, ty)) {
      cx = tx;
      cy = ty;
      break;
    }
  }
  if (cx < 0)
    return;
  // The followers' draws are made also when the Merchant could not be
  // placed: then nobody comes, and the later draws stay in place.
  popcommander("Merchant", PL_SPECIALMONSTERS, cx, cy, "");
  if (rnd(100) < 25)
    popfollowers(-2, "Wizard of the Golden Dawn", 1);
  if (rnd(100) < 25)
    popfollowers(-2, "White Wizard", 1);
  if (rnd(100) < 10)
    popfollowers(-2, "Ogre", 1);
  if (rnd(100) < 10)
    popfollowers(-2, "Knight", 1);
  const int32_t guards = rolldieopen(5) + rolldieopen(5);
  popfollowers(-2, "Caravan Guard", guards);
  const int32_t bows = rolldieopen(5) + rolldieopen(5);
  popfollowers(-2, "Crossbowman", bows);
}

void sealedchamber() {
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      square &sq = squares[x][y];
      if (sq.terrain != TERR_UNSEALEDCHAMBER || (sq.spec & SQ_ACTIVE))
        continue;
      logdebug1("sealed chamber opened at %d,%d\n", x, y);
      popcommander("0:God Vessel", PL_HORRORS, x, y, "Serenity");
      popcommander("1:God Vessel", PL_HORRORS, x, y, "Harmony");
      popcommander("2:God Vessel", PL_HORRORS, x, y, "Tranquility");
      sq.spec |= SQ_ACTIVE;
    }
}

// The woken palace leaves for a mountain with its enchantments, gems and
// everyone inside, and sleeps there.
static void movepalace(int32_t x, int32_t y) {
  if (rnd(100) >= 66)
    return;
  const int32_t o = squares[x][y].owner;
  int32_t tx, ty;
  randloc(rnd(100) < 5 ? -1 : PLANE_VELTMARK, TERR_MOUNTAINS, tx, ty);
  if (tx < 1)
    return;
  msg(-1, o, tx, ty, MSG_EVENT, 0, "Palace Moved",
      "Suddenly the Palace appeared at a new location.");
  logdebug1("teleporting palace %d,%d -> %d,%d\n", x, y, tx, ty);
  square &from = squares[x][y];
  square &to = squares[tx][ty];
  from.terrain =
      from.terrain == TERR_PALACEOFDREAMS ? TERR_PLAIN : TERR_MOUNTAINS;
  from.spec &= ~SQ_ACTIVE;
  to.terrain = TERR_PALACEONMOUNTAIN;

  int32_t moved = 0;
  for (int32_t e = 0; e <= enchlast && e < MAXENCHS; e++) {
    ench &en = enchs[e];
    logdebug2("moveench: %d = type %d  at %d,%d\n", e, en.type, en.x, en.y);
    if (en.type == 0 || en.x != x || en.y != y)
      continue;
    logdebug1("moveench: type %d  %d,%d -> %d,%d\n", en.type, x, y, tx, ty);
    en.x = tx;
    en.y = ty;
    moved++;
  }
  if (moved > 0)
    updateenchflags();

  if (x < scanwidth && tx < scanwidth) {
    logdebug1("movegems %d,%d -> %d,%d\n", x, y, tx, ty);
    for (int32_t g = 0; g < SQGEMS; g++) {
      to.gems[g] = from.gems[g];
      from.gems[g] = 0;
    }
  }
  dotele(-1, 0, x, y, tx, ty, 0);
  setsqowner(x, y, -1);
  setsqowner(tx, ty, o);
  to.defender = static_cast<int16_t>(o);
  to.spec &= ~SQ_ACTIVE;
}

void palacemoves() {
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      const int32_t t = squares[x][y].terrain;
      if ((t == TERR_PALACEOFDREAMS || t == TERR_PALACEONMOUNTAIN) &&
          (squares[x][y].spec & SQ_ACTIVE))
        movepalace(x, y);
    }
}

// The run of a unit's owner among MAXPLAYERS + 2: nobody first, then the
// slots, then any owner out of range.
static int32_t ownerrun(int32_t owner) {
  return owner >= -1 && owner < MAXPLAYERS ? owner + 1 : MAXPLAYERS + 1;
}

void runhatreds() {
  // Units of one template and owner answer alike, and neighbouring units
  // have different owners: one run for each owner, the last for the rest.
  abilityrun runs[MAXPLAYERS + 2];
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0)
      continue;
    // The few haters are asked where they stand; the rest never.
    const int32_t v = runability(u, FX_HATRED, FXBEST, runs[ownerrun(s.owner)]);
    if (v < 1 || getplane(s.x, s.y) < 0 || rnd(100) >= 15)
      continue;
    const int32_t victim =
        findunitbyability(-1, -1, s.x, s.y, FX_HATEDKIND, v, v, 1);
    if (victim < 0)
      continue;
    const int32_t a = s.owner, b = unittab[victim].owner;
    // Hatred boils over only among units of one side.
    if (a < 0 || b < 0 || a >= MAXPLAYERS || b >= MAXPLAYERS || !sameteam(a, b))
      continue;
    msg(-1, b, s.x, s.y, MSG_EVENT, 0, "Internal Strife",
        "A %s got killed by an angry %s", unitname(victim), unitname(u));
    hit(victim, STRIFE_DAMAGE);
  }
}
