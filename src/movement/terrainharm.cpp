#include <algorithm>

#include "battle/hit.h"
#include "battle/weaponhit.h"
#include "magic/enchant.h"
#include "movement/entersquare.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

static constexpr int32_t FX_FIRERESIST = fxid("fireres");
static constexpr int32_t FX_SHOCKRESIST = fxid("shockres");
static constexpr int32_t FX_RIVERDMG = fxid("riverdmg");
static constexpr int32_t FX_CHANGETEMP = fxid("changetemp");
static constexpr int32_t FX_VOIDSHIP = fxid("voidship");

// Resistance above RESIST_NOHARM keeps the harm off. An immune creature
// counts as fully resistant, but turned into a tree it loses half of that.
static constexpr int32_t RESIST_FULL = 100;
static constexpr int32_t RESIST_TREEPENALTY = 50;
static constexpr int32_t RESIST_NOHARM = 99;

static bool isrivercrossing(int32_t t) {
  return t == TERR_BRIDGE || t == TERR_BRIDGE2 || t == TERR_RIVER || t == TERR_FROZENRIVER ||
         t == TERR_TOWERBRIDGE || t == TERR_TOWERBRIDGE2 || t == TERR_FORD || t == TERR_FORD2;
}

// The heat of the square: its burning terrain, its fire, or a second sun
// above it, which burns as hot as flames.
static int32_t squareheat(int32_t t, int32_t x, int32_t y) {
  int32_t h = 0;
  if (t == TERR_MAGMARIVER || t == TERR_MAGMA) h = TERRAINHEAT_MAGMA;
  else if (t == TERR_FLAMES) h = TERRAINHEAT_FLAMES;
  else if (squares[x][y].fire > 99) h = TERRAINHEAT_FIRE;
  if (countench(-1, ENCH_SECONDSUN, x, y) > 0) h = TERRAINHEAT_FLAMES;
  return h;
}

static int32_t ability(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

// The best value of the owner's living units on the square, at least 0: the
// square's own units walked rather than the whole unit table.
static int32_t bestonsquare(int32_t owner, int32_t x, int32_t y, int32_t id) {
  if (squnits[x][y] == 0) return 0;
  int32_t best = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y))
    if (owner == -1 || unittab[u].owner == owner)
      best = std::max(best, unitability(u, id, FXBEST, nullptr, 0, nullptr));
  return best;
}

static bool stillthere(int32_t unr, int32_t x, int32_t y) {
  const unit &u = unittab[unr];
  return u.hp > 0 && u.x == x && u.y == y;
}

// Two strikes of a terrain weapon; the second only reaches a unit still
// standing there.
static void terrainstrikes(int32_t unr, int32_t weapon, int32_t first, int32_t second, int32_t x, int32_t y) {
  weaponhit(-1, unr, weapon, first, HITEFFECT, KIND_EFFECT, nullptr, 0);
  if (stillthere(unr, x, y)) weaponhit(-1, unr, weapon, second, HITEFFECT, KIND_EFFECT, nullptr, 0);
}

int32_t terraindamage(int32_t owner, int32_t cnr, int32_t x, int32_t y) {
  const int32_t p = getplane(x, y);
  if (p < 0 || !onmap(x, y)) return -1;
  if (cnr < -1 || cnr > comlast) return -1;
  const int32_t t = sqterrain(x, y);
  const int32_t own = cnr >= 0 ? comtab[cnr].unr : -1;
  if (cnr >= 0 && own < 0) return -1;

  const int32_t heat = squareheat(t, x, y);
  const bool madness = (t == TERR_VOID || p == PLANE_VOID) && !terrainhas(t, TSPEC_ANCHORED);
  const bool thunder = t == TERR_THUNDERCLOUD;
  const bool poison = (squares[x][y].spec & SQ_POISONFOG) != 0;
  const bool river = isrivercrossing(t);

  // The army on the square: the listed units take the harm, every one of
  // them warms or chills the land. Nothing changes while the army is read,
  // so a run of alike units is asked about once.
  static int32_t listed[TERRAINHARM_MAXLISTED];
  int32_t count = 0;
  int32_t coldest = 0, warmest = 0;
  abilityrun run;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.owner != owner) continue;
    if (cnr >= 0 && u != own && s.fol != cnr) continue;
    if (count < TERRAINHARM_MAXLISTED) listed[count++] = u;
    const int32_t c = runability(u, FX_CHANGETEMP, FXSUM, run);
    coldest = std::min(coldest, c);
    warmest = std::max(warmest, c);
  }

  // Cold and warm creatures together cancel out what they can.
  const int32_t change = coldest + warmest;
  if (change != 0) {
    logdebug2("square temp changed\n");
    squares[x][y].tempmod = static_cast<int16_t>(squares[x][y].tempmod + change);
    adjustforsnow(x, y, 1, 1);
    validateground(p, owner);
  }

  if (count == 0) return -1;
  if (heat <= 0 && !poison && !river && !madness && !thunder) return -1;

  // A void ship anywhere in the army, else anywhere on the square, shields
  // minds from the Void.
  int32_t guard = 0;
  if (madness) {
    guard = cnr >= 0 ? armyability(cnr, FX_VOIDSHIP, 0, 0) : 0;
    if (guard == 0) guard = bestonsquare(owner, x, y, FX_VOIDSHIP);
  }

  int32_t sound = -1;
  for (int32_t i = 0; i < count; i++) {
    const int32_t u = listed[i];
    if (heat > 0) {
      int32_t res = ability(u, FX_FIRERESIST);
      if (unitmonsterflags(u) & SPEC_FIREIMMUNE) res += RESIST_FULL;
      if (unitstatusflags(u) & UST_TREE) res -= RESIST_TREEPENALTY;
      if (res <= RESIST_NOHARM) {
        terrainstrikes(u, WPN_TERRAINFIRE, heat / 2, (heat + 1) / 2, x, y);
        sound = SMP_TERRAINFIRE;
      }
    }
    if (thunder) {
      int32_t res = ability(u, FX_SHOCKRESIST);
      if (unitmonsterflags(u) & SPEC_SHOCKIMMUNE) res += RESIST_FULL;
      if (res <= RESIST_NOHARM) {
        terrainstrikes(u, WPN_TERRAINSHOCK, TERRAINDAMAGE_THUNDER, TERRAINDAMAGE_THUNDER, x, y);
        sound = SMP_TERRAINSHOCK;
      }
    }
    if (poison) weaponhit(-1, u, WPN_TERRAINPOISON, TERRAINDAMAGE_POISON, HITEFFECT, KIND_EFFECT, nullptr, 0);
    if (river) {
      const int32_t r = ability(u, FX_RIVERDMG);
      if (r >= 1) {
        hit(u, rolldieopen(r / 2));
        if (stillthere(u, x, y)) hit(u, rolldieopen((r + 1) / 2));
        sound = SMP_RIVERHARM;
      }
    }
    if (madness) {
      logdebug1("terd: ins %d, %s (insprot %d)\n", TERRAINMADNESS, fullunitname(u), guard);
      if (rnd(100) >= guard) addinsanity(u, 1 + rnd(4));
    }
  }
  if (sound >= 0 && batshow) playfx(sound, 0);
  sendunitstoserver(owner, count, listed);
  return sound;
}
