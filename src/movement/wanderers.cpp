/*
 * Chooses the square a roaming commander heads for. wanderertarget checks the commander, gathers
 * its position, home, owner, movement and daring in one wanderer record, and passes it to the
 * search of the given kind. The searches draw random squares and weigh them by such things as
 * owner, distance and army strength; several allow a longer distance with each further draw, which
 * favours near targets. They write every candidate straight into tx and ty, so the pair means
 * something only with a result of 1, and wanderertarget clears it otherwise. The random generator
 * is shared, so the number and order of draws are part of the behaviour.
 */
#include "movement/wanderers.h"

#include <algorithm>
#include <cstdlib>

#include "classes/citadels.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "movement/movecheck.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/strength.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "world/vision.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

int32_t crusadetarget = -1;

// Square classes the destinations are drawn from.
static constexpr int32_t TREQ_MINES = -4;
static constexpr int32_t TREQ_FARMS = -13;
static constexpr int32_t TREQ_HUMANSETTLEMENTS = -14;
static constexpr int32_t TREQ_VILLAGES = -24;
static constexpr int32_t TREQ_IMPORTANT = -33;
static constexpr int32_t TREQ_BLESSABLE = -34;
static constexpr int32_t TREQ_LAND = -42;
static constexpr int32_t TREQ_NORMAL = -69;
static constexpr int32_t TREQ_PORTS = -93;
static constexpr int32_t TREQ_SETTLEMENTS = -95;
static constexpr int32_t TREQ_ANCIENTFORESTS = -97;
static constexpr int32_t TREQ_PEARLS = -118;
static constexpr int32_t TREQ_DESTROYEDGATEWAY = 200;

static constexpr int32_t PLAYERCLASS_NOTARGET = 21;  // a class kind 4 never calls on
static constexpr int32_t GOLDINCOME_WORTHY = 199;    // a crusade takes a square earning more
// Draws of the kinds that search far and wide. A search through randloc
// ends at once when its kind of square is nowhere to be found, and the
// generator is moved past the draws it would still have made (nowhere).
static constexpr int32_t RANDOMDRAWS = 50000;
static constexpr int32_t CRUSADEDRAWS = 300000;
static constexpr int32_t ATTACKDRAWS = 30000;
static constexpr int32_t PLAYERDRAWS = 10000;
static constexpr int32_t HORRORDRAWS = 1000;
static constexpr int32_t PLANEDRAWS = 10000;
static constexpr int32_t HOMETRIES = 10;
static constexpr int32_t HOMEBOLDTRY = 8;            // from this draw on twice the strength will do
static constexpr int32_t NEARTRIES = 50;
static constexpr int32_t HUNTDRAWS = 999;
// Unit and player numbers are stored with 100 added, so that number 0 differs from no value: unit
// 37 is kept as 137, and anything below 100 names nobody.
static constexpr int32_t UNIT_NUMBEROFFSET = 100;

// Scans the commander table instead of the units on the square. The owner-bound abilities count
// only for a unit of the matching owner.
int32_t wandererat(int32_t x, int32_t y) {
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u > unitlast) continue;
    const unit &s = unittab[u];
    if (s.hp < 1 || s.x != x || s.y != y) continue;
    auto has = [u](int32_t id) { return unitability(u, id, FXBEST, nullptr, 0, nullptr) > 0; };
    if (has(FX_WANDER) || (s.owner == PL_INDEPENDENTS && has(FX_INDWANDER)) ||
        (s.owner == PL_INFERNO && has(FX_INFWANDER)) || (s.owner == PL_HADES && has(FX_HADESWANDER)))
      return 1;
  }
  return 0;
}

static bool waterorflooded(int32_t x, int32_t y) {
  // The map test must come first, since it keeps the lookups behind it from indexing outside the
  // map; a square off the map counts as water.
  return !onmap(x, y) || terrainhas(sqterrain(x, y), TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED);
}

int32_t unitfitssq(int32_t unr, int32_t x, int32_t y) {
  if (getplane(x, y) < 0) return 0;
  const bool water = waterorflooded(x, y);
  // A unit without a valid monster type ends the program, but only on a square that belongs to a
  // plane; elsewhere the answer is already 0.
  const int32_t m = unr < 0 || unr >= MAXUNITS ? -1 : unittab[unr].mnr;
  if (m < 0 || m >= MAXMONSTERS) fatalexit(water ? "iswb" : "islb");
  const uint64_t mt = gmt(unr);
  // On land only a unit barred from land fails, and the air-breathing ability lifts that bar.
  // Water is stricter and demands a swimming or floating movement type.
  if (!water)
    return !(mt & MV_NOLAND) || unitability(unr, FX_AIRBREATHER, FXBEST, nullptr, 0, nullptr) >= 1;
  return (mt & (MV_WATER | MV_FLOAT)) != 0;
}

// What every kind asks of the wanderer and its surroundings.
struct wanderer {
  int32_t cnr, unr;
  int32_t x, y, plane;
  // Copied from the unit's origin square; it may lie off the map, which athome accepts as being at
  // home.
  int32_t homex, homey, homeplane;
  int32_t owner;
  uint64_t mt;
  int32_t strength;  // the army strength it dares to meet
};

static bool enterable(const wanderer &w, int32_t x, int32_t y) { return canentersq(w.cnr, w.mt, x, y, 0) != 0; }
static bool allied(const wanderer &w, int32_t p) { return sameteam(p, w.owner); }
static bool here(const wanderer &w, int32_t x, int32_t y) { return x == w.x && y == w.y; }
static int32_t distance(const wanderer &w, int32_t x, int32_t y) {
  // Diagonal steps count as one, so an offset of 3 by 5 is a distance of 5.
  return std::max(std::abs(x - w.x), std::abs(y - w.y));
}
static int32_t ability(const wanderer &w, int32_t id) { return unitability(w.unr, id, FXBEST, nullptr, 0, nullptr); }
static bool ismainplane(int32_t p) { return p == PLANE_VELTMARK || p == PLANE_SKY || p == PLANE_AGARTHA; }

// A square the wanderer's owner has only seen in disguise, passed over
// nearly always.
static bool unseendisguise(const wanderer &w, int32_t x, int32_t y) {
  // The random number is drawn only for a disguised square not yet truly seen, so reordering these
  // tests would shift the generator for everything after it.
  return disguisedsq(w.owner, x, y) && squares[x][y].trueseen[w.owner] < 1 && rnd(100) < 98;
}

// Staying is reported as a found destination, the wanderer's own square, and not as a failed
// search.
static int32_t rest(const wanderer &w, int32_t &tx, int32_t &ty) {
  tx = w.x;
  ty = w.y;
  return 1;
}

// The wanderer rests with the chance its ability gives.
static bool rests(const wanderer &w) {
  const int32_t r = ability(w, FX_WANDERREST);
  // Without the ability no random number is used.
  return r > 0 && rnd(100) < r;
}

// The search of a plane found nothing at its draw i of n: the draws still to
// come would find nothing again, so the generator is moved past what they
// would draw, as making them would leave it. When the draws of randloc's
// tries vary they are not made: the search ends where it is.
static int32_t nowhere(int32_t plane, int32_t i, int32_t n) {
  // The failed draw i has already used its own numbers, so n - i - 1 draws remain: failing at i =
  // 0 of 1000 with 40 numbers a draw skips 40 * 999 = 39960. The product is 64-bit because 300000
  // draws of several thousand numbers would overflow 32 bits.
  const int64_t missed = randlocmisseddraws(plane);
  if (missed > 0 && i + 1 < n) skiprnd(missed * (n - i - 1));
  return 0;
}

static int32_t kindrandom(const wanderer &w, int32_t &tx, int32_t &ty) {
  for (int32_t i = 0; i < RANDOMDRAWS; i++) {
    if (!randloc(w.plane, TREQ_ANYWHERE, tx, ty)) return nowhere(w.plane, i, RANDOMDRAWS);
    if (enterable(w, tx, ty)) return 1;
  }
  return 0;
}

static int32_t kindcrusade(const wanderer &w, int32_t &tx, int32_t &ty) {
  const int32_t c = crusadetarget;
  // A target that is out of range or no longer controlled gives its own result, so the caller can
  // tell a finished crusade from a search without luck.
  if (c < 0 || c >= MAXPLAYERS || controller[c] < 0) return WANDER_CRUSADEOVER;
  for (int32_t i = 0; i < CRUSADEDRAWS; i++) {
    if (!randloc(PLANES_MAIN, TREQ_LAND, tx, ty)) return nowhere(PLANES_MAIN, i, CRUSADEDRAWS);
    if (!enterable(w, tx, ty) || squares[tx][ty].owner != c || unseendisguise(w, tx, ty)) continue;
    const bool citadel = iscitadel(c, tx, ty) != 0;
    // Nine in ten ordinary squares are dropped here, which favours the target's citadels.
    if (!citadel && rnd(100) < 90) continue;
    // Worthy targets first, and near ones early; the longer the search, the
    // farther it may reach.
    const int32_t d = distance(w, tx, ty);
    // A poor square more than 3 away is not accepted before draw 9999; a citadel or a square
    // earning 200 or more is worthy from the start.
    const bool ok = citadel || sqincome(c, tx, ty, 0) > GOLDINCOME_WORTHY || d <= 3 || i >= 9999;
    logdebug1("  Crusade target: %s vs %d (%d %d) ok %d (tries %d)\n", comname(w.cnr), c, tx, ty, ok, i);
    // The reach grows by one square every 100 draws: 3 at the start, 8 at draw 500, 12 at draw
    // 998, and no limit from draw 999.
    if (ok && (i >= 999 || d <= i / 100 + 3)) return 1;
  }
  return 0;
}

static int32_t kindattack(const wanderer &w, int32_t &tx, int32_t &ty) {
  for (int32_t i = 0; i < ATTACKDRAWS; i++) {
    if (!randloc(PLANES_MAIN, TREQ_BLESSABLE, tx, ty)) return nowhere(PLANES_MAIN, i, ATTACKDRAWS);
    if (here(w, tx, ty) || !enterable(w, tx, ty)) continue;
    const int32_t o = squares[tx][ty].owner;
    // Three quarters of the squares of independents and the special owners above them are passed
    // over, which turns the search towards players.
    if (o >= PL_INDEPENDENTS && rnd(100) <= 74) continue;
    const bool friendly = allied(w, o);
    if (friendly && rnd(100) <= 89) continue;
    if ((squares[tx][ty].spec & SQ_EL) || unseendisguise(w, tx, ty)) continue;
    // The reach starts at 3 and grows by one every ten draws, so draw 200 allows 23.
    if (distance(w, tx, ty) > i / 10 + 3) continue;
    // An ally's square is accepted without comparing strength; any other army there must be
    // strictly weaker than the wanderer dares to meet.
    if (friendly || armystrength(-1, tx, ty, 1) < w.strength) return 1;
  }
  return 0;
}

static int32_t kindplayers(const wanderer &w, int32_t &tx, int32_t &ty) {
  for (int32_t i = 0; i < PLAYERDRAWS; i++) {
    if (!randloc(PLANES_MAIN, TREQ_IMPORTANT, tx, ty)) return nowhere(PLANES_MAIN, i, PLAYERDRAWS);
    const int32_t o = squares[tx][ty].owner;
    // The owner's range is settled here because the next line indexes playerclass with it.
    if (!enterable(w, tx, ty) || here(w, tx, ty) || o < 0 || o >= PL_INDEPENDENTS) continue;
    // The reach grows by one every second draw, from 5 at the start to 55 at draw 100.
    if (playerclass[o] != PLAYERCLASS_NOTARGET && distance(w, tx, ty) <= i / 2 + 5) return 1;
  }
  return 0;
}

// Holy troops of the owner waiting on the square for somebody to lead them.
static bool holywaiting(const wanderer &w, int32_t x, int32_t y) {
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    // Only troops that follow nobody and are not commanders themselves count as waiting.
    if (s.owner != w.owner || s.fol != FOL_NONE) continue;
    if (unitcom(u) < 0 && (unitmonsterflags(u) & SPEC_HOLY)) return true;
  }
  return false;
}

static int32_t kindholy(const wanderer &w, int32_t &tx, int32_t &ty) {
  // Asks the commander's own movement type, while w.mt, used by enterable, is that of its army.
  const bool swims = (gmt(w.unr) & MV_WATER) != 0;
  for (int32_t i = 0; i < ATTACKDRAWS; i++) {
    if (!randloc(PLANES_MAIN, TREQ_IMPORTANT, tx, ty)) return nowhere(PLANES_MAIN, i, ATTACKDRAWS);
    if (!enterable(w, tx, ty) || here(w, tx, ty)) continue;
    if (waterorflooded(tx, ty) && !swims) continue;
    const bool friendly = allied(w, squares[tx][ty].owner);
    if (friendly && !holywaiting(w, tx, ty)) continue;
    // The slowest growing reach of these searches: 1 at the start and 11 at draw 150.
    if (distance(w, tx, ty) > i / 15 + 1) continue;
    if (friendly || armystrength(-1, tx, ty, 1) < w.strength) return 1;
  }
  return 0;
}

static int32_t kindinfernal(const wanderer &w, int32_t &tx, int32_t &ty) {
  const int32_t ports = countportalsto(PLANES_MAIN, PLANE_INFERNO);
  const int32_t sinners = countnamedfollowers(w.cnr, "Sinner");
  const int32_t max = ability(w, FX_MAXSINNERS);
  const char *what;
  int32_t found;
  // This branch covers a wanderer off Veltmark, or any wanderer while portals to the Inferno
  // exist. It delivers its sinners when it has any in the Inferno, or half its maximum elsewhere;
  // otherwise it storms a settlement.
  if (w.plane != PLANE_VELTMARK || ports > 0) {
    if ((sinners > 0 && w.plane == PLANE_INFERNO) || (max > 0 && sinners >= max / 2)) {
      found = randloc(PLANE_INFERNO, TREQ_CITADELS, tx, ty);
      what = "dump sinners at";
    } else if (w.plane != PLANE_VELTMARK && ports == 0) {
      // Off Veltmark with no portal, nine times in ten there is no destination; otherwise a
      // citadel on the Inferno plane is sought.
      if (rnd(100) > 9) return 0;
      return randforeigncitadel(PL_INFERNO, PLANE_INFERNO, tx, ty);
    } else {
      found = randloc(PLANE_VELTMARK, TREQ_HUMANSETTLEMENTS, tx, ty);
      what = "storm veltmark at";
    }
  } else if (max < 1 || sinners < max / 2) {
    found = randloc(PLANE_VELTMARK, TREQ_HUMANSETTLEMENTS, tx, ty);
    what = "attack";
  } else {
    found = randloc(PLANE_VELTMARK, TREQ_DESTROYEDGATEWAY, tx, ty);
    what = "restore";
  }
  logdebug1("infernal wanderer trying to %s %s (sinners %d, max %d, ports %d)\n", what, sqname(tx, ty), sinners,
            max, ports);
  return found;
}

static int32_t kindhades(const wanderer &w, int32_t &tx, int32_t &ty) {
  // Off Veltmark and without a portal touching Hades there is no way to a settlement. Only a
  // wanderer in Hades itself then gets a target, one time in ten.
  if (w.plane != PLANE_VELTMARK && countportalsto(PLANE_HADES, PLANES_ALL) < 1) {
    if (w.plane == PLANE_HADES && rnd(100) <= 9) return randforeigncitadel(PL_HADES, PLANE_HADES, tx, ty);
    return 0;
  }
  const int32_t found = randloc(PLANE_VELTMARK, TREQ_HUMANSETTLEMENTS, tx, ty);
  logdebug1("hades wanderer trying to attack %s\n", sqname(tx, ty));
  return found;
}

// Does the square of the settlement kind pass: not the owner's, not another
// special owner's for a special owner, not an ally's, not the square itself.
static bool settlementok(const wanderer &w, int32_t x, int32_t y) {
  const int32_t o = squares[x][y].owner;
  if (o == w.owner || here(w, x, y) || allied(w, o)) return false;
  return !(w.owner >= PL_INDEPENDENTS && o >= PL_INDEPENDENTS);
}

static int32_t kindsettlement(const wanderer &w, int32_t &tx, int32_t &ty) {
  if (rests(w)) return rest(w, tx, ty);
  if (ismainplane(w.plane) && rnd(100) <= 79) {
    // settlementok is a preference and not a condition: the search stops at the first square that
    // passes, but after 50 draws, or when a draw fails, the last square drawn is used anyway.
    int32_t lastx = -1, lasty = -1;
    for (int32_t i = 0; i < NEARTRIES; i++) {
      int32_t nx, ny;
      if (!nearrandloc(w.plane, TREQ_SETTLEMENTS, w.x, w.y, nx, ny)) break;
      lastx = nx;
      lasty = ny;
      if (settlementok(w, nx, ny)) break;
    }
    if (lastx >= 0) {
      tx = lastx;
      ty = lasty;
      return 1;
    }
  }
  // Reached from other planes, on the remaining fifth of the rolls, or when nothing was near; this
  // pick is not put through settlementok.
  return randloc(PLANES_MAIN, TREQ_SETTLEMENTS, tx, ty);
}

// The search of the home kinds: a square near home of a class that is
// neither the owner's nor an ally's, within reach, where the unit can live
// and the armies are weak enough.
static int32_t nearhome(const wanderer &w, int32_t treq, const char *label, int32_t &tx, int32_t &ty) {
  int32_t reach = ability(w, FX_WANDERMAXDIST);
  // An ability of 0 means none was given, so the default reach of 5 applies.
  if (reach == 0) reach = WANDERMAXDIST_DEFAULT;
  int32_t ok = 0;
  for (int32_t i = 0; i < HOMETRIES && !ok; i++) {
    // The search is centred on the wanderer's square, not on homex and homey. Callers send a
    // wanderer that is away home first, so the two normally agree; a dragon that has just changed
    // lairs still searches around the old one.
    if (!nearrandloc(w.plane, treq, w.x, w.y, tx, ty)) continue;
    if (allied(w, squares[tx][ty].owner)) continue;
    // With strength 50, draws 0 to 7 accept an army of up to 50, and the last two, 8 and 9, one of
    // up to 100.
    const int32_t bound = i >= HOMEBOLDTRY ? 2 * w.strength : w.strength;
    ok = distance(w, tx, ty) <= reach && unitfitssq(w.unr, tx, ty) && armystrength(-1, tx, ty, 1) <= bound;
  }
  // A failed search leaves its last rejected square in tx and ty, so they are cleared before the
  // log prints them.
  if (!ok) tx = ty = -1;
  logdebug1("%s wanderer: home %d,%d -> %d,%d (ok %d)\n", label, w.homex, w.homey, tx, ty, ok);
  return ok;
}

// A home off the map counts as reached, otherwise gohome would send the wanderer to a square that
// does not exist.
static bool athome(const wanderer &w) { return !onmap(w.homex, w.homey) || here(w, w.homex, w.homey); }

static int32_t gohome(const wanderer &w, int32_t &tx, int32_t &ty) {
  tx = w.homex;
  ty = w.homey;
  return 1;
}

// Takes the wanderer by plain reference because a change of lair must update the record as well as
// the unit.
static int32_t kinddragon(wanderer &w, int32_t &tx, int32_t &ty) {
  if (!athome(w)) return gohome(w, tx, ty);
  // A young dragon yields its lair to a greater one and looks for a mine;
  // finding none, it keeps the home it has.
  if (ability(w, FX_DRAGON) == 1 && sqability(-1, w.x, w.y, FX_DRAGON, 0) > 1) {
    int32_t nx = -1, ny = -1;
    if (nearrandloc(w.plane, TREQ_MINES, w.x, w.y, nx, ny)) {
      // The new lair is stored in the unit, so it outlasts this call: the next one finds the
      // dragon away from home and gohome sends it to the mine, while this call still picks its
      // target around the old lair.
      unittab[w.unr].origx = static_cast<int16_t>(nx);
      unittab[w.unr].origy = static_cast<int16_t>(ny);
      w.homex = nx;
      w.homey = ny;
    }
    logdebug1("trying to find new home for dragon: %d,%d\n", nx, ny);
  }
  if (rests(w)) return rest(w, tx, ty);
  return nearhome(w, TREQ_IMPORTANT, "dragon", tx, ty);
}

static int32_t kindvillages(const wanderer &w, int32_t &tx, int32_t &ty) {
  // Half the time the village is sought on the wanderer's own plane, otherwise on the main planes.
  const int32_t plane = rnd(100) >= 50 ? w.plane : PLANES_MAIN;
  return randloc(plane, TREQ_VILLAGES, tx, ty);
}

static int32_t kindcelestial(const wanderer &w, int32_t &tx, int32_t &ty) {
  // On its own plane with at most one portal the host stays to guard it, further down; in all
  // other cases it looks after settlements.
  if (w.plane != PLANE_CELESTIAL || countportalsto(PLANE_CELESTIAL, PLANES_ALL) > 1) {
    const int32_t t = sqterrain(w.x, w.y);
    // The larger the settlement, the likelier the wanderer stays: sacr 2 gives size 3, so 3 in 6
    // of 90 percent, or 45 percent. Size is capped at 5, which gives 75 percent, and off a
    // settlement size 0 never stays.
    const int32_t size = terrainhas(t, TSPEC_SETTLEMENT) ? terraintab[t].sacr + 1 : 0;
    if (rnd(100) >= 10 && rnd(6) < std::min(size, 5)) {
      logdebug1("celestial wanderer staying at size %d, %s\n", size, sqname(w.x, w.y));
      return rest(w, tx, ty);
    }
    const int32_t found = randloc(PLANE_VELTMARK, TREQ_HUMANSETTLEMENTS, tx, ty);
    logdebug1("celestial wanderer trying to protect veltmark at %s\n", sqname(tx, ty));
    return found;
  }
  if (rnd(100) > 9) return 0;
  const int32_t found = randforeigncitadel(PL_CELESTIAL, PLANE_CELESTIAL, tx, ty);
  logdebug1("celestial wanderer protecting celestial plane at %s\n", sqname(tx, ty));
  return found;
}

static int32_t kindforestsettlement(const wanderer &w, int32_t &tx, int32_t &ty) {
  if (w.plane == PLANE_VELTMARK && rnd(100) <= 79) {
    // An ancient forest, or a settlement near by; one more look when the
    // pick is the owner's or nobody's.
    auto pick = [&]() {
      // When no ancient forest is found, the pick falls through to a settlement near by.
      if (rnd(100) <= 74 && randloc(PLANE_VELTMARK, TREQ_ANCIENTFORESTS, tx, ty)) return 1;
      return nearrandloc(PLANE_VELTMARK, TREQ_SETTLEMENTS, w.x, w.y, tx, ty);
    };
    int32_t found = pick();
    // The second pick is final, whoever owns it, and if it finds nothing the first one is lost
    // too.
    if (found && (squares[tx][ty].owner == w.owner || squares[tx][ty].owner == PL_INDEPENDENTS)) found = pick();
    return found;
  }
  if (rnd(100) < 50) return randloc(PLANES_MAIN, TREQ_SETTLEMENTS, tx, ty);
  return randloc(PLANE_VELTMARK, TREQ_ANCIENTFORESTS, tx, ty);
}

static int32_t kindforest(const wanderer &w, int32_t &tx, int32_t &ty) {
  // Without a primal gate portal the wanderer in the Primal plane gets no destination.
  if (w.plane == PLANE_PRIMAL && countportals(-1, PLANE_VELTMARK, PORTAL_PRIMALGATE) < 1) return 0;
  if (w.plane == PLANE_VELTMARK && rnd(100) <= 79)
    return nearrandloc(PLANE_VELTMARK, TREQ_ANCIENTFORESTS, w.x, w.y, tx, ty);
  int32_t found = randloc(PLANE_VELTMARK, TREQ_ANCIENTFORESTS, tx, ty);
  // Draws once more when the forest is already the owner's; the second result stands without
  // another test.
  if (found && squares[tx][ty].owner == w.owner) found = randloc(PLANE_VELTMARK, TREQ_ANCIENTFORESTS, tx, ty);
  return found;
}

static int32_t kindvassal(const wanderer &w, int32_t &tx, int32_t &ty) {
  // Must come before gohome, which would otherwise name a square on another plane.
  if (w.homeplane != w.plane) return 0;
  if (!athome(w)) return gohome(w, tx, ty);
  if (rests(w)) return rest(w, tx, ty);
  return nearhome(w, TREQ_VILLAGES, "vassal", tx, ty);
}

static int32_t kindfarms(const wanderer &w, int32_t &tx, int32_t &ty) {
  // The random number is drawn before the plane is tested, so it is used up on every plane.
  if (rnd(100) < 50 && ismainplane(w.plane)) {
    if (!randloc(PLANES_MAIN, TREQ_FARMS, tx, ty)) return 0;
    // One draw only: a farm that cannot be entered, or the wanderer's own square, means no
    // destination this time.
    return enterable(w, tx, ty) && !here(w, tx, ty);
  }
  // One time in five a square of its own plane is drawn. For a wanderer on a main plane, where
  // half the calls end above, that makes 10 percent overall.
  if (rnd(100) > 19) return 0;
  logdebug1("wanderer rand tele\n");
  return randloc(w.plane, TREQ_NORMAL, tx, ty);
}

static int32_t kindship(const wanderer &w, int32_t &tx, int32_t &ty) {
  if (countnamedfollowers(w.cnr, "Ship") + countnamedfollowers(w.cnr, "Galleon") < 1) {
    logdebug1("wanderer: no ship\n");
    return rest(w, tx, ty);
  }
  // A wanderer owned by a player always sails; one of the independents or special owners rests
  // half the time.
  if (rnd(100) > 49 || w.owner < PL_INDEPENDENTS) {
    int32_t found = randloc(w.plane, TREQ_PORTS, tx, ty);
    // Pearls replace the port when there is none, when the ship is already in it, and otherwise
    // one time in ten.
    if (!found || here(w, tx, ty) || rnd(100) > 89) found = randloc(w.plane, TREQ_PEARLS, tx, ty);
    logdebug1("wanderer: ship to %s\n", sqname(tx, ty));
    return found;
  }
  logdebug1("wanderer: resting\n");
  return rest(w, tx, ty);
}

// Units of another owner on the square bearing a horror mark, and a foreign
// commander there.
static bool horrormarked(const wanderer &w, int32_t x, int32_t y) {
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    // Compares owners only, so a marked unit of an ally counts as well; foreigncommander leaves
    // allies out.
    if (s.owner != w.owner && (s.flags & (UST_HORRORMARK | UST_GREATHORRORMARK))) return true;
  }
  return false;
}

static bool foreigncommander(const wanderer &w, int32_t x, int32_t y) {
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u > unitlast) continue;
    const unit &s = unittab[u];
    if (s.hp >= 1 && s.x == x && s.y == y && !allied(w, s.owner)) return true;
  }
  return false;
}

static int32_t kindhorror(const wanderer &w, int32_t &tx, int32_t &ty) {
  for (int32_t i = 0; i < HORRORDRAWS; i++) {
    if (!randloc(PLANES_MAIN, TREQ_ANYWHERE, tx, ty)) return nowhere(PLANES_MAIN, i, HORRORDRAWS);
    const int32_t t = sqterrain(tx, ty);
    // The first of three grounds for a target: a citadel or settlement not held by independents or
    // special owners. Unlike many of the other searches, this one never asks whether the army can
    // enter the square.
    if ((terrainhas(t, TSPEC_CITADEL) || terrainhas(t, TSPEC_SETTLEMENT)) && squares[tx][ty].owner < PL_INDEPENDENTS)
      return 1;
    if (squnits[tx][ty] != 0 && horrormarked(w, tx, ty)) return 1;
    // The random number is drawn ahead of the cheap test for units, so every square that gets this
    // far uses one.
    if (rnd(100) <= 24 && squnits[tx][ty] != 0 && foreigncommander(w, tx, ty)) return 1;
  }
  tx = ty = -1;
  return 0;
}

// Kinds 18 and 19: uniform draws over the home plane; the last player
// square drawn counts.
static int32_t kindplayerplane(const wanderer &w, bool byarmy, int32_t &tx, int32_t &ty) {
  if (rests(w)) return rest(w, tx, ty);
  if (w.plane != w.homeplane || rnd(100) > 49) return 0;
  const plane &pl = planes[w.plane];
  int32_t found = 0;
  for (int32_t i = 0; i < PLANEDRAWS; i++) {
    const int32_t x = pl.x0 + rnd(std::max(pl.w, 1));
    // The lower bound of 1 keeps the random range from being empty on a plane without height.
    const int32_t y = pl.y0 + rnd(std::max(pl.h, 1));
    // Kind 18 goes by who holds the square with an army, kind 19 by who owns the land; an empty
    // square gives -1 for kind 18 and is dropped below.
    const int32_t o = byarmy ? (squnits[x][y] != 0 ? squares[x][y].defender : -1) : squares[x][y].owner;
    if (o < 0 || o >= PL_INDEPENDENTS || !enterable(w, x, y)) continue;
    tx = x;
    ty = y;
    // No early exit: all 10000 pairs of coordinates are drawn whether or not something was found.
    found = 1;
  }
  return found;
}

static int32_t kindraid(const wanderer &w, int32_t &tx, int32_t &ty) {
  for (int32_t i = 0; i < ATTACKDRAWS; i++) {
    if (!randloc(PLANES_MAIN, TREQ_LAND, tx, ty)) return nowhere(PLANES_MAIN, i, ATTACKDRAWS);
    const int32_t o = squares[tx][ty].owner;
    // Only the independents and the Empire are spared by number; other special owners may be
    // raided unless they are allied.
    if (here(w, tx, ty) || o == PL_INDEPENDENTS || allied(w, o) || o == PL_EMPIRE || !enterable(w, tx, ty))
      continue;
    if (distance(w, tx, ty) > i / 10 + 3) continue;
    if (armystrength(-1, tx, ty, 1) < w.strength) return 1;
  }
  return 0;
}

static int32_t kindhunt(const wanderer &w, int32_t &tx, int32_t &ty) {
  if (rests(w)) return rest(w, tx, ty);
  const int32_t v = ability(w, FX_HUNTEDOWNER);
  if (v < UNIT_NUMBEROFFSET) return 0;
  const int32_t hunted = v - UNIT_NUMBEROFFSET;
  int32_t found = 0;
  // Takes a living unit of the hunted player on a square the army can enter. Each hit replaces the
  // one before and is stored as the remembered unit, so a number that no longer fits is simply
  // passed over.
  auto consider = [&](int32_t u) {
    if (u < 0 || u > unitlast) return;
    const unit &s = unittab[u];
    if (s.hp < 1 || s.owner != hunted || !onmap(s.x, s.y) || !enterable(w, s.x, s.y)) return;
    tx = s.x;
    ty = s.y;
    found = 1;
    setextraability(w.unr, FX_HUNTEDUNIT, u + UNIT_NUMBEROFFSET);
  };
  // With an empty commander table the -1 is turned away by consider, and rnd is not called.
  auto randomcom = [&]() { return comlast >= 0 ? comtab[rnd(comlast + 1)].unr : -1; };
  const int32_t remembered = getextraability(w.unr, FX_HUNTEDUNIT) - UNIT_NUMBEROFFSET;
  // The remembered unit is looked at first, so it remains the target only when none of the 999
  // random draws hits another.
  consider(remembered >= 0 ? remembered : randomcom());
  for (int32_t i = 0; i < HUNTDRAWS; i++) consider(randomcom());
  return found;
}

int32_t wanderertarget(int32_t cnr, int32_t kind, int32_t &tx, int32_t &ty) {
  tx = ty = -1;
  if (cnr < 0 || cnr > comlast) return 0;
  const int32_t u = comtab[cnr].unr;
  if (u < 0 || u > unitlast || unittab[u].hp < 1) return 0;
  wanderer w;
  w.cnr = cnr;
  w.unr = u;
  w.x = unittab[u].x;
  w.y = unittab[u].y;
  w.plane = getplane(w.x, w.y);
  // The searches index the map with this position, so a commander outside the planes is turned
  // away here.
  if (w.plane < 0 || sqterrain(w.x, w.y) < 0) return 0;
  w.homex = unittab[u].origx;
  w.homey = unittab[u].origy;
  w.homeplane = getplane(w.homex, w.homey);
  w.owner = unittab[u].owner;
  w.mt = armymovetype(cnr);
  // Multiplies before dividing to keep the precision: strength 80 with bravery 25 gives 80 * 125 /
  // 100 = 100.
  w.strength = comarmystrength(cnr) * (100 + comability(cnr, FX_BRAVERY, FXBEST)) / 100;

  int32_t r = 0;
  switch (kind) {
    case 1: r = kindrandom(w, tx, ty); break;
    case 2: r = kindcrusade(w, tx, ty); break;
    case 3: r = kindattack(w, tx, ty); break;
    case 4: r = kindplayers(w, tx, ty); break;
    case 5: r = kindholy(w, tx, ty); break;
    case 6: r = kindinfernal(w, tx, ty); break;
    case 7: r = kindhades(w, tx, ty); break;
    case 8: r = kindsettlement(w, tx, ty); break;
    case 9: r = kinddragon(w, tx, ty); break;
    case 10: r = kindvillages(w, tx, ty); break;
    case 11: r = kindcelestial(w, tx, ty); break;
    case 12: r = kindforestsettlement(w, tx, ty); break;
    case 13: r = kindforest(w, tx, ty); break;
    case 14: r = kindvassal(w, tx, ty); break;
    case 15: r = kindfarms(w, tx, ty); break;
    case 16: r = kindship(w, tx, ty); break;
    case 17: r = kindhorror(w, tx, ty); break;
    case 18: r = kindplayerplane(w, true, tx, ty); break;
    case 19: r = kindplayerplane(w, false, tx, ty); break;
    case 20: r = kindraid(w, tx, ty); break;
    case 21: r = kindhunt(w, tx, ty); break;
    default: break;
  }
  // Wipes the rejected candidates the searches leave behind. The result itself is kept, so
  // WANDER_CRUSADEOVER still reaches the caller; an unknown kind ends here with 0.
  if (r != 1) tx = ty = -1;
  return r;
}
