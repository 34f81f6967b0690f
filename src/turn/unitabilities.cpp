/*
 * Applies one unit's monthly abilities that place units, change terrain and owners, move other
 * units, or grow the unit itself. unitabilities runs the steps in a fixed order on the monthunit
 * that unitmonth filled beforehand, and that record is not refreshed when a step changes the unit
 * or its square. Ability answers are kept for the unit last asked about, so steps that alter its
 * extra abilities, template or items call monthforget. New units come through placefollowers or
 * placeunits, which set monthplaced for the healing search in unitmonth.cpp.
 */
#include "turn/unitabilities.h"

#include <algorithm>
#include <cstring>

#include "classes/players.h"
#include "magic/teleport.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/messages.h"
#include "turn/takefollowers.h"
#include "units/ability.h"
#include "units/equip.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/squarequeries.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/income.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/sqowners.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planeterrains.h"
#include "worldgen/planes.h"

constexpr int16_t TERR_VELTMARKGATEWAY = 203;
constexpr int32_t TREQ_GRAVEYARDS = -70;
constexpr int32_t TREQ_COLONYDEFAULT = -87;
constexpr int32_t GATEWAYSINNERS = 99;  // Sinners sacrificed to restore a gateway

static int32_t sum(int32_t u, int32_t id) { return monthability(u, id, FXSUM); }
static int32_t best(int32_t u, int32_t id) { return monthability(u, id, FXBEST); }
static bool alive(int32_t u) { return unittab[u].hp >= 1; }

// Every placement of the steps goes through these, so that the pass knows
// that new units may have come.
static void placefollowers(int32_t u, const char *name, int32_t n) {
  // healingarmy gathers its list of spell knowers again when it finds this set. Without it, a
  // caster placed here would be overlooked when later units of the pass heal.
  monthplaced = true;
  popfollowers(u, name, n);
}

static void placeunits(int32_t x, int32_t y, const char *name, int32_t n, int32_t owner) {
  monthplaced = true;
  populate(x, y, name, n, owner, -1);
}

static const char *const PROCLAIMED =
    "%s has proclaimed himself King and Protector of Veltmark and the nearby planes. %s delivers his wise and just "
    "rule from the rightful throne in the King's Castle.";

// A king on the throne of the King's Castle raises guards in every citadel
// of its owner.
static void kingsguards(const monthunit &m) {
  const int32_t owner = unittab[m.u].owner;
  if (sum(m.u, FX_KING) < 1 || owner >= PL_INDEPENDENTS || m.terr != TERR_KINGSCASTLE) return;
  // The mark holds the player plus one, so player 0 is stored as 1. The same owner is not
  // announced again in later months, but a king who comes under another player is proclaimed anew.
  if (getextraability(m.u, FX_KINGPROCLAIMED) != m.p + 1) {
    setextraability(m.u, FX_KINGPROCLAIMED, m.p + 1);
    // A unit with extra abilities is no longer plain, and isplain does not notice that change by
    // itself.
    monthforget();
    const char *name = fullunitname(m.u);
    char text[1024];
    // PROCLAIMED goes in as an argument, so its own two %s are copied unexpanded and are left for
    // msg to fill. That is why the name is passed twice below.
    snprintf(text, sizeof text, "%s\n\nAs long as he sits on the throne, loyal guards will appear in all friendly "
             "citadels in the world.", PROCLAIMED);
    msg(-1, owner, -1, -1, 0, -1, "Long live the King", text, name, name);
    msg(owner, MSGTO_ALLBUTSENDER, -1, -1, 0, -1, "Long live the King", PROCLAIMED, name, name);
  }
  // Tower Guard is listed twice, which gives it two chances in six against one in six for each of
  // the others.
  static const char *const guards[] = {"Halberdier", "Archer", "Pikeneer", "Crossbowman", "Tower Guard", "Tower Guard"};
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      if (!onmap(x, y) || squares[x][y].owner != owner) continue;
      const int32_t t = squares[x][y].terrain;
      if (!terrainhas(t, TSPEC_CITADEL)) continue;
      if (terrainhas(t, TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED)) {
        placeunits(x, y, "Ichtyid Warrior", 1 + rnd(2), owner);
      } else {
        // The kind is drawn in a statement of its own. As two arguments of one call, the order of
        // the two draws would be left open by the language.
        const char *name = guards[rnd(6)];
        placeunits(x, y, name, 1 + rnd(2), owner);
      }
    }
}

// Creatures that a mother brings forth, by kind.
static void motherkind(int32_t u, int32_t kind) {
  switch (kind) {
    case 1: {
      static const char *const young[] = {"Hydra Hatchling", "Marsh Worm", "Doppel Spawn", "Swamp Monster"};
      placefollowers(u, young[rnd(4)], 1);
      break;
    }
    case 2:
      if (rnd(2) == 1)
        placefollowers(u, "Ozelotl", 1);
      else
        placefollowers(u, "Jaguar", 1 + rnd(2));
      break;
    case 3: placefollowers(u, "Toad Warrior", 1 + rnd(2)); break;
    case 4:
      if (rnd(2) == 1)
        placefollowers(u, "Serpent", 1 + rnd(3));
      else
        placefollowers(u, "Jaguar", 1 + rnd(2));
      break;
    case 5:
      if (rnd(2) == 1)
        placefollowers(u, "Ozelotl", 1);
      else
        placefollowers(u, "Beast Bat", 1 + rnd(3));
      break;
    case 6: placefollowers(u, "Longdead", 1 + rnd(3)); break;
    case 7:
      if (rnd(2) == 1)
        placefollowers(u, "Eagle Warrior", 1 + rnd(3));
      else
        placefollowers(u, "Beast Bat", 1 + rnd(3));
      break;
    // Other kinds, such as 0 for a unit without the ability, bring nothing, though motherspawns
    // has already made its draw.
    default: break;
  }
}

// The planes of the main group count as one place; a plane outside it matches only itself.
static bool sameplanegroup(int32_t a, int32_t b) {
  return a == b || (planeincode(PLANES_MAIN, a) && planeincode(PLANES_MAIN, b));
}

// Every unit runs the loop; one without the abilities draws twice.
static void motherspawns(const monthunit &m) {
  const int32_t kind = best(m.u, fxid("motherspawn"));
  int32_t chance = sum(m.u, FX_MOTHERCHANCE);
  if (chance == 0) chance = 100;
  if (sum(m.u, FX_MOTHERAWAY) >= 1) {
    const int32_t origin = getplane(unittab[m.u].origx, unittab[m.u].origy);
    // At home the loop below still draws once and then stops. If either plane is unknown
    // (negative), the chance is left as it was.
    if (m.plane >= 0 && origin >= 0 && sameplanegroup(m.plane, origin)) chance = 0;
  }
  // Each full 100 is a certain birth and the rest is a chance. With 250, the tests against 250 and
  // 150 succeed, the one against 50 succeeds half the time, and the one against -50 ends the loop.
  for (; rnd(100) < chance; chance -= 100) motherkind(m.u, kind);
}

// The template that a spawning ability brings forth; out of the table the
// game cannot go on.
static int32_t spawntemplate(const monthunit &m, const char *tag) {
  int32_t step = best(m.u, fxid("spawnoffs"));
  // The offset counts from the unit's own template, and an unset one means the next template in
  // the table.
  if (step == 0) step = 1;
  const int32_t s = m.mnr0 + step;
  if (s < 0 || s > monlast) fatalexit(tag);
  return s;
}

static void templatespawns(const monthunit &m) {
  const int32_t every = best(m.u, fxid("spawnmon"));
  if (every >= 1) {
    const int32_t s = spawntemplate(m, "bad spawnmon");
    // The value is the average number in hundredths. For 150 the sum runs from 150 to 249, giving
    // 1 or 2 equally often; for 30 it reaches 100 only when the draw is 70 or more, so one comes
    // in 30% of the months.
    placefollowers(m.u, montab[s].name, (every + rnd(100)) / 100);
  }
  const int32_t d3 = best(m.u, FX_SPAWN1D3MON);
  if (d3 >= 1) {
    // The template is checked before the chance is drawn, so a bad offset stops the game at once
    // and not only in a month when the spawn succeeds. Here the value is a percent chance, and the
    // number is rolled separately.
    const int32_t s = spawntemplate(m, "bad spawn1d3mon");
    if (rnd(100) < d3) placefollowers(m.u, montab[s].name, rolldieopenhalf(3));
  }
  const int32_t d6 = best(m.u, fxid("spawn1d6mon"));
  if (d6 >= 1) {
    const int32_t s = spawntemplate(m, "bad spawn1d6mon");
    if (rnd(100) < d6) placefollowers(m.u, montab[s].name, rolldieopenhalf(6));
  }
  const int32_t dd6 = best(m.u, fxid("spawn2d6mon"));
  if (dd6 >= 1) {
    const int32_t s = spawntemplate(m, "bad spawn2d6mon");
    if (rnd(100) < dd6) placefollowers(m.u, montab[s].name, rolldiceopenhalf(6, 2));
  }
  const int32_t away = best(m.u, fxid("spawnmonaway"));
  if (away >= 1) {
    const int32_t s = spawntemplate(m, "bad spawnmonaway");
    // Unlike in motherspawns, the plane is compared by itself, so another plane of the main group
    // counts as away.
    if (best(m.u, fxid("homeplane")) != m.plane) placefollowers(m.u, montab[s].name, (away + rnd(100)) / 100);
  }
}

// The counter stands still off the growing terrain.
static void growth(const monthunit &m) {
  const int32_t months = sum(m.u, fxid("growtime"));
  if (months < 1) return;
  const int32_t terr = best(m.u, fxid("growterr"));
  if (terr != 0 && !checktreq(terr, m.x, m.y)) return;
  int32_t counter = getextraability(m.u, FX_GROWCOUNTER) + 1;
  // The limit varies by one month either way. With 12 months, a counter of 11 is enough in one
  // case of three, 12 in two of three, and 13 in each case.
  if (counter >= months + rnd(3) - 1) {
    int32_t step = best(m.u, fxid("growoffs"));
    if (step == 0) step = 1;
    const int32_t to = m.mnr0 + step;
    if (to < 0 || to > monlast) {
      logwarning("*** %s cannot grow into template %d\n", fullunitname(m.u), to);
    } else {
      monthplaced = true;
      // m.mnr0 keeps the old template, so the steps that follow this month still go by the form
      // the unit had before it grew.
      convertunit2(m.p, m.u, to, 0);
      monthforget();
      if (m.c >= 0)
        msg(-1, m.p, m.x, m.y, 1, m.c, "Growth", "%s has grown into a %s", comtab[m.c].name, unitname(m.u));
    }
    // The counter also starts over when the target lies outside the table, so the warning returns
    // only after another full term.
    counter = 0;
  }
  setextraability(m.u, FX_GROWCOUNTER, counter);
  monthforget();
}

static int32_t corpsesat(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int16_t c : squares[x][y].corpses) n += c;
  return n;
}

static void eatcorpses(const monthunit &m) {
  const bool on = onmap(m.x, m.y);
  // The draw stands first, so one number is used for each unit, even without the ability. The map
  // test must come before corpsesat, which indexes the square directly.
  if (rnd(100) < sum(m.u, fxid("eatdead")) && on && corpsesat(m.x, m.y) >= 1) {
    placefollowers(m.u, montab[m.mnr0].name, 1);
    removecorpses(m.x, m.y, -1, 1);
  }
  const int32_t absorb = sum(m.u, fxid("absorbdead"));
  if (!on) return;
  // The corpses are counted afresh because the step above may have taken one.
  const int32_t n = std::min(absorb, corpsesat(m.x, m.y));
  if (n >= 1 && alive(m.u)) {
    // Each corpse gives 3 hit points, and the unit's maximum is not a limit here: absorbing 5 on a
    // square with 2 corpses adds 6. The cap only keeps the 16-bit field from overflowing.
    unittab[m.u].hp = static_cast<int16_t>(std::min<int32_t>(unittab[m.u].hp + 3 * n, INT16_MAX));
    removecorpses(m.x, m.y, -1, n);
  }
}

static void elandplenty(const monthunit &m) {
  if (!onmap(m.x, m.y)) return;
  if (sum(m.u, FX_ELCONVERT) >= 1 && m.terr >= 1 && terraintab[m.terr].gold >= 1 && terraintab[m.terr].pop >= 1)
    squares[m.x][m.y].spec |= SQ_EL;
  const int32_t treq = best(m.u, FX_PLENTY);
  if (treq != 0 && checktreq(treq, m.x, m.y)) squares[m.x][m.y].spec |= SQ_PLENTY;
}

static void desolate(const monthunit &m) {
  const int32_t v = sum(m.u, fxid("desolator"));
  if (v < 1) return;
  logdebug1("desol %d %s at %d,%d\n", v, unitname(m.u), m.x, m.y);
  spreaddesolation(-1, m.x, m.y, 0, v);
}

static void makeruin(const monthunit &m) {
  if (rnd(100) >= sum(m.u, fxid("makeruin"))) return;
  const int32_t r = ruinterrain(m.terr);
  // An answer outside the terrain table leaves the square as it is.
  if (r >= 0 && r <= terrainlast && onmap(m.x, m.y)) squares[m.x][m.y].terrain = static_cast<int16_t>(r);
}

// The Sinners that follow the commander; released when asked.
static int32_t sinners(int32_t c, bool release) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    if (un.fol != c || un.hp < 1 || un.mnr < 0 || strcmp(montab[un.mnr].name, "Sinner") != 0) continue;
    n++;
    if (release) setunitfol(un, FOL_NONE);
  }
  // One recount after the loop covers all the released units.
  if (release && n > 0) resetfollowercount(c);
  return n;
}

static void restoregateway(const monthunit &m) {
  killnamedunits(PL_INFERNO, m.x, m.y, "Sinner", GATEWAYSINNERS);
  logdebug1("infernal %s restored gateway\n", fullunitname(m.u));
  setterrain(m.x, m.y, TERR_GATEWAYTOINFERNO);
  // Both ends get the same number, from 1000 to 10999. That fits the 16-bit portal field and stays
  // clear of the low number 21 used for the primal gate.
  const int16_t n = static_cast<int16_t>(1000 + rnd(10000));
  squares[m.x][m.y].portal = n;
  int32_t x2 = -1, y2 = -1;
  // A destroyed gateway on the Inferno side is preferred, and the second search runs only if none
  // is found. If both fail, only the near end is set.
  if (randloc2(PLANE_INFERNO, RL2_DRYLAND, 0, 1, TERR_DESTROYEDGATEWAY, TERR_DESTROYEDGATEWAY, x2, y2) ||
      randloc2(PLANE_INFERNO, RL2_ANY, 0, 1, TERR_FROZENWASTE, TERR_INFERNALWASTE, x2, y2)) {
    setterrain(x2, y2, TERR_VELTMARKGATEWAY);
    squares[x2][y2].portal = n;
  }
  msg(-1, MSGTO_ALL, m.x, m.y, 0, 0, "World News",
      "Infernal forces has managed to restore the gateway to Inferno by sacrificing a huge number of sinners there. "
      "Veltmark risks getting overrun by devils and demons if this gateway isn't closed once again.");
}

// An infernal commander gathers Sinners in settlements and sacrifices them
// on a destroyed gateway.
static void infernalsinners(const monthunit &m) {
  const int32_t most = sum(m.u, fxid("maxsinners"));
  // Only an infernal commander who follows nobody takes part.
  if (unittab[m.u].owner != PL_INFERNO || most < 1 || m.c < 0 || unittab[m.u].fol >= 0) return;
  int32_t have = sinners(m.c, false);
  if (m.plane == PLANE_INFERNO) {
    if (m.terr >= 0 && terrainhas(m.terr, TSPEC_CITADEL) && have > 0) {
      sinners(m.c, true);
      logdebug1("infernal %s returning %d sinners\n", fullunitname(m.u), have);
    }
    return;
  }
  if (m.plane != PLANE_VELTMARK) return;
  if (have > 0 && m.terr == TERR_DESTROYEDGATEWAY) {
    // Released Sinners stay on the square, so loads add up over several visits. With 30 brought
    // each time, the counts are 30, 60, 90 and 120, and the fourth visit reaches the 99 needed.
    sinners(m.c, true);
    logdebug1("infernal %s putting %d sinners on destroyed gateway\n", fullunitname(m.u), have);
    if (countnamedunits(m.x, m.y, "Sinner") >= GATEWAYSINNERS) {
      restoregateway(m);
      return;
    }
    have = 0;
  }
  if (have >= most || !terrainhas(m.terr, TSPEC_SETTLEMENT)) return;
  // The income is read before the settlement is reduced, so the yield reflects its size on
  // arrival.
  const int32_t income = sqincome(PL_INFERNO, m.x, m.y, RES_SACRIFICES);
  reducesettlement(PL_INFERNO, m.x, m.y, 1);
  int32_t asked = most;
  const int32_t d1 = 5 + rnd(11);
  // The divisors run from 5 to 15. With income 120, most 8 and d1 10, 8 is below 12 and the full 8
  // come. With most 30 no divisor gives enough, so a second one is drawn, and a d2 of 12 brings
  // 10. An income below the divisor brings none.
  if (most < income / d1) {
    placefollowers(m.u, "Sinner", most);
  } else {
    const int32_t d2 = 5 + rnd(11);
    asked = income / d2;
    if (asked >= 1) placefollowers(m.u, "Sinner", asked);
  }
  logdebug1("infernal %s trying to get sinners: sacr %d, sinners %d\n", fullunitname(m.u), income, asked);
}

static void forestheart(const monthunit &m) {
  if (sum(m.u, fxid("forestheart")) < 1 || m.x < 0 || m.y < 0) return;
  const int32_t owner = unittab[m.u].owner;
  int32_t claimed = 0;
  for (int32_t k = 0; k < 25 && claimed < 3; k++) {
    // The search widens as tries are used up: tries 0 to 2 reach 1 square away, 3 to 5 reach 2, 6
    // to 8 reach 3, and the rest reach 4.
    const int32_t r = std::min(k / 3, 3) + 1;
    const int32_t x = m.x - r + rnd(2 * r + 1);
    const int32_t y = m.y - r + rnd(2 * r + 1);
    // Any nonzero unit count rules a square out, including the -1 of a pending battle.
    if (!onmap(x, y) || squares[x][y].terrain != TERR_FOREST || squares[x][y].owner == owner || squnits[x][y] != 0)
      continue;
    conqsq(x, y, owner);
    claimed++;
  }
}

// The middle square is tested too, so a colony is not founded on top of one of its own kind.
static bool colonyclose(int32_t x, int32_t y, int32_t t) {
  for (int32_t dx = -1; dx <= 1; dx++)
    for (int32_t dy = -1; dy <= 1; dy++)
      if (onmap(x + dx, y + dy) && squares[x + dx][y + dy].terrain == t) return true;
  return false;
}

// Founders settle a colony and leave the map; false when they did.
static bool colony(const monthunit &m) {
  const int32_t t = best(m.u, fxid("makecolony"));
  // Every refusal returns true so that the unit goes on with its later steps. The draw is made
  // only for living founders, who settle in one month of five on average if the square suits them.
  if (t < 1 || !alive(m.u) || rnd(100) >= 20) return true;
  int32_t treq = best(m.u, fxid("colonyterr"));
  if (treq == 0) treq = TREQ_COLONYDEFAULT;
  if (!onmap(m.x, m.y) || !checktreq(treq, m.x, m.y) || colonyclose(m.x, m.y, t)) return true;
  logdebug1("%s making colony\n", fullunitname(m.u));
  square &sq = squares[m.x][m.y];
  sq.terrain = static_cast<int16_t>(t);
  // The mark that elandplenty may have set does not pass to the new terrain.
  sq.spec &= ~SQ_EL;
  const int32_t owner = unittab[m.u].owner;
  // Only a player's founders claim the square; for independents and above the owner stays
  // unchanged.
  if (owner < PL_INDEPENDENTS) setsqowner(m.x, m.y, owner);
  if (best(m.u, fxid("colonymsg")) == 1)
    msg(-1, MSGTO_ALL, -1, -1, 0, -1, "Market Established",
        "A %s has established a new market, turning the village into a market village.", unitname(m.u));
  // This comes last because the messages and the owner above are still read from the unit.
  killunit(m.u);
  return false;
}

static void terraform(const monthunit &m) {
  const int32_t from = best(m.u, fxid("terraformfrom"));
  if (from == 0 || !alive(m.u)) return;
  int32_t chance = best(m.u, fxid("terraformch"));
  if (chance == 0) chance = 100;
  if (rnd(100) >= chance || !onmap(m.x, m.y) || !checktreq(from, m.x, m.y)) return;
  logdebug1("%s terraforming\n", fullunitname(m.u));
  squares[m.x][m.y].terrain = static_cast<int16_t>(std::max(0, best(m.u, fxid("terraformto"))));
  const int32_t owner = unittab[m.u].owner;
  if (owner < PL_INDEPENDENTS) setsqowner(m.x, m.y, owner);
}

static void primaltotem(const monthunit &m) {
  // The count keeps it to one totem a square: the next independent unit there in the same pass
  // already finds the one just placed.
  if (sum(m.u, FX_PRIMALTOTEM) < 1 || !alive(m.u) || unittab[m.u].owner != PL_INDEPENDENTS ||
      m.terr != TERR_ANCIENTFOREST || m.plane != PLANE_VELTMARK || countnamedunits(m.x, m.y, "Primal Totem") > 0)
    return;
  logdebug1("%s making primal totem\n", fullunitname(m.u));
  placeunits(m.x, m.y, "Primal Totem", 1, PL_INDEPENDENTS);
}

// The unit calls whatever stands on a random square of another plane.
static void callfromplane(const monthunit &m) {
  const int32_t plane = sum(m.u, FX_CALLPLANE);
  if (plane < 1 || !alive(m.u)) return;
  const int32_t chance = sum(m.u, FX_CALLCHANCE);
  // The loop takes off 100 before its first draw, hence the extra 100 here. An unset chance
  // becomes 200 and gives one certain call; a chance of 150 gives one certain call and a second
  // half the time.
  int32_t e = chance == 0 ? 200 : chance + 100;
  int32_t treq = sum(m.u, FX_CALLTREQ);
  if (treq == 0) treq = TREQ_ANYWHERE;
  do {
    e -= 100;
    if (rnd(100) >= e) break;
    // If the search leaves these at -1, the test below fails and the call is spent without effect.
    int32_t x2 = -1, y2 = -1;
    randloc(plane, treq, x2, y2);
    logdebug1("sumfromplane %d,%d -> %d,%d\n", x2, y2, m.x, m.y);
    // A square where a battle is pending (count -1) holds units too.
    if (x2 >= 1 && onmap(x2, y2) && squnits[x2][y2] != 0) {
      // Moved units need no monthplaced, as the list of spell knowers holds unit numbers and
      // healingarmy reads their squares anew.
      dotele(-1, 0, x2, y2, m.x, m.y, 0);
      setholdit(m.x, m.y, 0);
    }
  } while (alive(m.u));
}

// The first of the slot's units on a graveyard decides the month's try there.
static void robgraves(const monthunit &m) {
  if (m.x < 1 || !onmap(m.x, m.y) || gravetried[m.x][m.y] || !checktreq(TREQ_GRAVEYARDS, m.x, m.y)) return;
  // Marked before the roll, so a failed try counts as well. mue clears the marks at the start of
  // each slot's pass.
  gravetried[m.x][m.y] = 1;
  if (rnd(100) >= sum(m.u, FX_GRAVEROB)) return;
  const char *title = "Grave robbing success";
  if (rnd(100) < 20) {
    const int32_t item = randomitem(-1, -1, 1, 0, 0);
    // With no item to be had, the find is lost; it does not turn into trinkets.
    if (item < 1) return;
    const int32_t slot = giveitem(m.u, item, nullptr);
    enforceitems(m.u);
    monthforget();
    if (slot >= 0)
      msg(-1, m.p, m.x, m.y, 2, m.u, title, "%s found a magic item, %s.", fullunitname(m.u), itemtab[item].name);
    else
      msg(-1, m.p, m.x, m.y, 2, m.u, title, "%s found a magic item, but he was unable to carry it.",
          fullunitname(m.u));
    return;
  }
  msg(-1, m.p, m.x, m.y, 2, m.u, title, "%s found some old trinkets worth %d gold.", fullunitname(m.u),
      rolldiceopen(6, 2));
}

// A leader of the monsters brings its scattered kin to its square.
static void gatherkin(const monthunit &m) {
  const unit &un = unittab[m.u];
  const int32_t v = best(m.u, FX_GATHERKIN);
  if (un.owner < PL_INDEPENDENTS || !alive(m.u) || un.fol != FOL_NONE || v < 1 || m.plane == PLANE_PRIMAL) return;
  const int32_t treq = best(m.u, FX_KINTREQ);
  if (treq == 0 || !checktreq(treq, m.x, m.y)) return;
  // The value is the leader's place in a run of three neighbouring templates. Template 500 with
  // value 2 gives 499, so 499, 500 and 501 are looked for; with value 1 it would be 500 to 502.
  const int32_t base = m.mnr0 - v + 1;
  for (int32_t b = base; b < base + 3; b++) {
    if (b < 0 || b > monlast) continue;
    // One unit is drawn for each template, so at most three come in a month. If the draw hits the
    // leader or a unit already here, that template is not tried again.
    const int32_t o = randomunitofmon(un.owner, b);
    if (o < 0 || o == m.u || (unittab[o].x == m.x && unittab[o].y == m.y)) continue;
    dotele(o, 0, -1, -1, m.x, m.y, 0);
    setunitfol(o, m.c);
  }
}

// A contract whose master is gone is torn up.
static void soulcontracts(const monthunit &m) {
  unit &un = unittab[m.u];
  for (int32_t i = 0; i < UNITITEMS; i++) {
    const int32_t item = un.items[i];
    if (item < 1 || itemability(item, FX_SOULCONTRACT, 0) < 1) continue;
    if (randomnamedunitinrange(-1, itemtab[item].boundmon, 0, 0, 0) >= 0) continue;
    // Two equal contracts go one at a time: at i = 0 slot 0 is cleared, and at i = 1 the search
    // passes it and clears slot 1.
    for (int32_t j = 0; j < UNITITEMS; j++)
      if (un.items[j] == item) {
        un.items[j] = -1;
        break;
      }
    resetunitfollowercount(m.u);
    // isplain checks whether a plain unit has gained an item, but not whether a unit has lost its
    // last one.
    monthforget();
    msg(-1, m.p, m.x, m.y, 2, m.u, "Soul Contract Terminated",
        "%s's soul contract was terminated due to its master no longer being alive.", fullunitname(m.u));
  }
}

bool unitabilities(const monthunit &m) {
  kingsguards(m);
  motherspawns(m);
  templatespawns(m);
  growth(m);
  eatcorpses(m);
  elandplenty(m);
  if (m.c >= 0) takefollowers(m.c);
  desolate(m);
  makeruin(m);
  infernalsinners(m);
  forestheart(m);
  // The founders are dead once this returns false, so the remaining steps, and resettempeffects in
  // unitmonth, must not run for them.
  if (!colony(m)) return false;
  terraform(m);
  primaltotem(m);
  callfromplane(m);
  robgraves(m);
  gatherkin(m);
  soulcontracts(m);
  return true;
}
