#include "turn/seals.h"

#include "battle/weaponhit.h"
#include "classes/players.h"
#include "magic/teleport.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/vision.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"

uint32_t sealstage = 0;
int16_t worldflags = 0;
uint8_t infernoactive = 0;

// Water for every test of where a pit may open: water terrain or a flood.
static bool wetsquare(int32_t x, int32_t y) {
  const int32_t t = squares[x][y].terrain;
  return (validterrain(t) && (terraintab[t].spec & TSPEC_WATER)) ||
         (squares[x][y].spec & SQ_FLOODED);
}

// Squares of plane p whose portal number is shared by a square of Inferno.
static int32_t gatewaysfrom(int32_t p) {
  if (p > planelast || PLANE_INFERNO > planelast)
    return 0;
  const plane &from = planes[p], &inferno = planes[PLANE_INFERNO];
  int32_t n = 0;
  for (int32_t y = from.y0; y < from.y0 + from.h; y++)
    for (int32_t x = from.x0; x < from.x0 + from.w; x++) {
      const int32_t number = squares[x][y].portal;
      if (number <= 0)
        continue;
      bool linked = false;
      for (int32_t iy = inferno.y0; iy < inferno.y0 + inferno.h && !linked;
           iy++)
        for (int32_t ix = inferno.x0; ix < inferno.x0 + inferno.w && !linked;
             ix++) {
          const int32_t other = squares[ix][iy].portal;
          linked = (other < 0 ? -other : other) == number;
        }
      if (linked)
        n++;
    }
  return n;
}

int32_t infernogatewayopen() {
  return gatewaysfrom(PLANE_VELTMARK) + gatewaysfrom(PLANE_AGARTHA) >= 1;
}

// Portal squares of the Celestial Plane.
static int32_t celestialportals() {
  if (PLANE_CELESTIAL > planelast)
    return 0;
  const plane &c = planes[PLANE_CELESTIAL];
  int32_t n = 0;
  for (int32_t y = c.y0; y < c.y0 + c.h; y++)
    for (int32_t x = c.x0; x < c.x0 + c.w; x++)
      if (squares[x][y].portal > 0)
        n++;
  return n;
}

// A gate from the Celestial Plane opens in the main world.
static void celestialgate() {
  logdebug1("open portal from Celestial to Veltmark\n");
  int32_t cx, cy, x, y;
  randloc2(PLANE_CELESTIAL, RL2_DRYLAND, 1, 1, TERR_PLAIN, TERR_FOREST, cx, cy);
  randloc2(PLANE_VELTMARK, RL2_DRYLAND, 1, 1, -1, -1, x, y);
  setterrain(cx, cy, TERR_GATEWAY);
  setterrain(x, y, TERR_GATEWAY);
  createportal(cx, cy, x, y, 1);
  revealcircle(-1, x, y, 1, 0.5f);
  msg(-1, MSGTO_ALL, x, y, MSG_NOTICE, 0, "Heavenly Intervention",
      "A gate to the Celestial Plane suddenly appeared in Veltmark.");
}

void sealsbreak() {
  // The Empire's Cardinal answers an active Inferno.
  if (sealsbroken == static_cast<int32_t>(sealstage) &&
      sealsbroken <= SEALS_CARDINALLAST && infernoactive) {
    if (rnd(100) < 5 && findunitbyability(PL_EMPIRE, PLANES_MAIN, -1, -1,
                                          FX_CARDINAL, 3, 9, 1) >= 0) {
      sealsbroken++;
      msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Cardinal Intervenes",
          "In order to counter Inferno, the Cardinal of the Empire has managed "
          "to break one of the seals that keeps "
          "the divine forces from intervening. Keep fighting back and help "
          "should arrive shortly.");
    }
  }

  // The last two seals break only while a gateway leads to Inferno; the
  // sixth is tested after the seventh, so both never break in one month.
  if (sealstage == 6 && sealsbroken == 6 && infernoactive) {
    if (rnd(100) < 10 && infernogatewayopen()) {
      sealsbroken = 7;
      msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Heavenly Surge of Power",
          "Suddenly the last of the seven seals that kept the Celestial realm "
          "imprisoned was broken.");
    }
  }
  if (sealstage == 5 && sealsbroken == 5 && infernoactive) {
    if (rnd(100) < 2 && infernogatewayopen()) {
      sealsbroken = 6;
      msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Heavenly Surge of Power",
          "Suddenly the sixth of the seven seals that keep the Celestial realm "
          "imprisoned was broken.");
    }
  }

  // With every seal gone, Heaven opens a gate while it has few.
  if (sealstage > 6 && rnd(100) < 20 && celestialportals() <= 1)
    celestialgate();
}

// The first living unit of a template, -1 none.
static int32_t firstliving(const char *name) {
  const int32_t mnr = mn2n(name, 0);
  if (mnr < 0)
    return -1;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].mnr == mnr)
      return u;
  return -1;
}

struct rider {
  int32_t stage; // the stage the rider comes at when the month's end leaves it
  const char *name;
  const char *text;
};

static const rider riders[4] = {
    {2, "1:Apocalyptic Rider",
     "The apocalypse is coming closer. Plague has come to Veltmark."},
    {3, "0:Apocalyptic Rider",
     "The apocalypse is coming closer. War has come to Veltmark."},
    {4, "2:Apocalyptic Rider",
     "The apocalypse is coming closer. Famine has come to Veltmark."},
    {5, "3:Apocalyptic Rider",
     "The apocalypse is coming closer. Death has come to Veltmark."},
};

// A rider comes alone to the main world; the army it led stays behind
// without a leader. War brings an army with it, Death the soulless after.
static void riderarrives(const rider &r) {
  int32_t x, y;
  randloc2(PLANE_VELTMARK, RL2_DRYLAND, 1, 0, -1, -1, x, y);
  const int32_t u = firstliving(r.name);
  if (u < 0)
    return;
  const int32_t cnr = unitcom(u);
  if (cnr >= 0)
    for (int32_t f = 0; f <= unitlast; f++)
      if (f != u && unittab[f].fol == cnr)
        setunitfol(f, FOL_NONE);
  dotele(u, 0, -1, -1, x, y, 0);
  if (r.stage == 3) {
    popfollowers(u, "Spearman", rolldieopen(20));
    popfollowers(u, "Swordsman", rolldieopen(20));
    popfollowers(u, "Archer", rolldieopen(20));
  }
  msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Apocalypse", "%s", r.text);
  if (r.stage == 5) {
    int32_t n = 0;
    for (int32_t k = 0; k < 6; k++)
      n += rolldieopen(20);
    popfollowers(u, "Soulless", n);
  }
}

// Inferno's swarms rise from an empty dry square of the main world.
static void apocalypseswarm(int32_t x, int32_t y) {
  const uint32_t a = rnddraw();
  if (a % 2 == 1) {
    const uint32_t b = rnddraw();
    if (b % 3 != 0) {
      populate(x, y, "Scorpion", rolldieopen(12), PL_INFERNO, -1);
      populate(x, y, "Giant Scorpion", rolldieopen(6) - 1, PL_INFERNO, -1);
    } else {
      populate(x, y, "Disease Demon", rolldieopen(6), PL_INFERNO, -1);
    }
  } else {
    populate(x, y, "Demonic Locust", rolldieopen(4), PL_INFERNO, -1);
  }
}

static void apocalypse() {
  // The pit: a dry square of the main world over two dry squares of
  // Agartha, the second leading on down to Inferno.
  int32_t px = -1, py = -1, ax = -1, ay = -1, ix = -1, iy = -1;
  for (int32_t k = 0; k < APOCALYPSE_PITTRIES; k++) {
    randloc2(PLANE_VELTMARK, RL2_DRYLAND, 1, 0, -1, -1, px, py);
    ax = px;
    ay = py;
    coordtoplane(PLANE_AGARTHA, ax, ay);
    randloc2(PLANE_INFERNO, RL2_DRYLAND, 1, 1, -1, -1, ix, iy);
    if (ix > 0 && getplane(ax, ay) == PLANE_AGARTHA && !wetsquare(ax, ay) &&
        getplane(ax + 1, ay) == PLANE_AGARTHA && !wetsquare(ax + 1, ay))
      break;
  }
  setterrain(px, py, TERR_INFERNALPIT);
  setterrain(ax, ay, TERR_PITFLOOR);
  setterrain(ax + 1, ay, TERR_INFERNALPIT);
  createportal(px, py, ax, ay, 1);
  createportal(ax + 1, ay, ix, iy, 1);
  if (apocalypsemonths < 2)
    apocalypsemonths = 1;

  // Fires everywhere that burns, and swarms on empty land that is not water
  // terrain (a flooded square is land for them).
  const plane &main = planes[PLANE_VELTMARK];
  for (int32_t y = main.y0; y < main.y0 + main.h; y++)
    for (int32_t x = main.x0; x < main.x0 + main.w; x++) {
      const int32_t t = squares[x][y].terrain;
      if (rnd(100) >= 20) {
        if (rnd(100) < 10 && squnits[x][y] == 0 && !terrainhas(t, TSPEC_WATER) &&
            t != TERR_VOID)
          apocalypseswarm(x, y);
      } else if (validterrain(t) && (terraintab[t].spec & TSPEC_BURNABLE)) {
        squares[x][y].fire = 100;
      }
    }

  // Plague strikes everyone on the main world: the attack's value is the
  // affliction it gives, disease.
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 &&
        getplane(unittab[u].x, unittab[u].y) == PLANE_VELTMARK)
      weaponhit(-1, u, WPN_AFFLICTMR, static_cast<int64_t>(UST_DISEASED), HITEFFECT, KIND_EFFECT, nullptr, 0);

  revealcircle(-1, px, py, 1, 0.5f);
  msg(-1, MSGTO_ALL, px, py, MSG_NOTICE, 0, "Apocalypse",
      "The apocalypse is here. Fires have started everywhere, plague is "
      "flourishing, swarms of scorpions and locusts "
      "are eating everything in their way, the pit leading all the way to "
      "Inferno is open.");
}

void apocalypsemonth() {
  if (apocalypsemonths > 0)
    apocalypsemonths++;
  if (static_cast<int32_t>(sealstage) >= sealsbroken)
    return;
  const int32_t left = static_cast<int32_t>(sealstage++);
  for (const rider &r : riders)
    if (r.stage == left)
      riderarrives(r);
  if (left == SEALSTAGE_APOCALYPSE)
    apocalypse();
}

void bloodsun() {
  if (gplafx(PLANES_MAIN, FX_BLOODSUN) > 0) {
    if (!(worldflags & WORLDFLAG_BLOODSUN)) {
      worldflags |= WORLDFLAG_BLOODSUN;
      msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Blood Sun",
          "The sun shines with a sick red light, signifying the coming of "
          "Baal. People are terrified, not only of "
          "Ba'al, but also of the bloodthirsty giants that are sure to "
          "follow.");
      if (droughtleft < 1) {
        worldnews("A severe drought has struck Veltmark. Income for all farms "
                  "will be reduced.");
        droughtleft = 6;
        bumperharvest = 0;
      }
    }
    // The giants of Baal gather on an empty dry square.
    int32_t x = -1, y = -1;
    if (rnd(100) < 60)
      randloc2(PLANE_VELTMARK, RL2_DRYLAND, 1, 0, -1, -1, x, y);
    int32_t n;
    if (rnd(100) >= 10) {
      n = rolldieopen(2);
    } else {
      populate(x, y, "Melqart", 1, PL_INFERNO, -1);
      n = 2 + rnd(4);
    }
    populate(x, y, "Rephaite", n, PL_INFERNO, -1);
  } else if (worldflags & WORLDFLAG_BLOODSUN) {
    msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Normal Sun",
        "The sun is no longer red and people are relieved.");
    worldflags &= static_cast<int16_t>(~WORLDFLAG_BLOODSUN);
  }
}
