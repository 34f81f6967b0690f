/*
 * Plays one turn for a slot that specialslotturn picks out, with plain independent movement for
 * any slot but the three special ones. Celestial and Inferno first work out from portals and
 * intruders whether they are active, then move. Hades gathers its spirits and moves, and only then
 * turns spirits at monuments into armies; an active Inferno likewise spawns after moving. Both
 * spawns pay with named units on the square and pass a population string to sitepop.
 */
#include "turn/specialturns.h"

#include <cstring>

#include "classes/players.h"
#include "movement/independents.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/seals.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeshift.h"
#include "worldgen/popstr.h"
#include "worldgen/portals.h"
#include "world/randloc.h"

int32_t celestialactive = 0;

// Matched by strcmp against the montab names, so the spelling and case must agree exactly.
static constexpr const char *SPIRIT = "Dispossessed Spirit";
static constexpr const char *SINNER = "Sinner";

// A chance of pc percent.
static bool chance(int32_t pc) { return rnd(100) < pc; }

// The army of the dead that the spirits of a monument's square give.
void hadesspawn(int32_t x, int32_t y) {
  const int32_t spirits = countnamedunits(x, y, SPIRIT);
  logdebug1("hadesmon: %s, spirits %d\n", sqname(x, y), spirits);
  const char *str = nullptr;
  int32_t cost = 0;
  if (spirits >= 30) {
    cost = 30;
    str = "c*Wraith & 1d2*Ghost & 3d6*Shade & 2d4*Shade Beast & 3d6*Ghost Warrior";
  } else if (spirits >= 10) {
    // Each failed roll falls through to the next. With 10 to 19 spirits the odds are 50% Bane
    // Lord, 12.5% Wraith, 18.75% Shade Mage and 18.75% nothing.
    if (spirits >= 20 && chance(25)) {
      cost = 20;
      str = "c*Tartarian Spirit & 1d4*Shade Beast";
    } else if (chance(50)) {
      str = "c*Bane Lord & 1d4*Bane";
    } else if (chance(25)) {
      str = "c*Wraith & 1d4*Umbral";
    } else if (chance(50)) {
      str = "c*Shade Mage & 2d4*Shade";
    }
    // A cost still at 0 means the army for 20 was not chosen: 25 spirits that bring a Bane Lord
    // pay only 10.
    if (str && !cost) cost = 10;
  }
  // Without an army no spirits are spent, so they can count again next turn.
  if (!str) return;
  killnamedunits(PL_HADES, x, y, SPIRIT, cost);
  sitepop(PL_HADES, x, y, SITEPOP_PLAIN, str);
}

void runhadesplayer() {
  const int32_t monuments = gplafx(PLANE_VELTMARK, FX_MONUMENT);
  logdebug1("runhadesplayer %d, monuments %d\n", PL_HADES, monuments);
  if (monuments < 1) {
    moveallindependents(PL_HADES);
    return;
  }
  planeshiftmonsters(8, 50, SPIRIT);
  // Spirits that reached the main world belong to Hades again.
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp < 1 || s.owner == PL_HADES || s.mnr < 0 || getplane(s.x, s.y) != PLANE_VELTMARK) continue;
    if (strcmp(montab[s.mnr].name, SPIRIT) == 0) changeloyalty(s.x, s.y, SPIRIT, -1);
  }
  // Moving before the scan lets spirits that reach a monument this turn count at once, while the
  // armies raised there wait for a later turn to move.
  moveallindependents(PL_HADES);
  // The scan deliberately reaches twice the main world's size.
  const plane &pl = planes[PLANE_VELTMARK];
  for (int32_t x = pl.x0; x < 2 * pl.w; x++)
    for (int32_t y = pl.y0; y < 2 * pl.h; y++) {
      // The onmap test must come first, as the doubled bounds can pass the edge of the grid.
      if (!onmap(x, y) || squnits[x][y] == 0) continue;
      if (squareability(-1, x, y, FX_MONUMENT, 1) >= 1) hadesspawn(x, y);
    }
}

// Squares of the plane with an entrance, one less when portal n is there.
static int32_t planeportals(int32_t pnr, int32_t n) {
  const plane &pl = planes[pnr];
  int32_t portals = 0;
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
      if (onmap(x, y) && squares[x][y].portal > 0) portals++;
  // At most one is taken off: four entrances with two of kind n among them give 3. An n of 0 takes
  // off nothing.
  if (n > 0 && countportals(-1, pnr, n) > 0) portals--;
  return portals;
}

// A citadel of another owner or a player's army on the square.
static bool intruder(int32_t p, int32_t x, int32_t y, bool log) {
  const square &s = squares[x][y];
  // An unowned citadel counts as well, since its owner differs from p.
  if (s.terrain >= 0 && terrainhas(s.terrain, TSPEC_CITADEL) && s.owner != p) {
    if (log) logdebug1("celestial cit owned by %d\n", s.owner);
    return true;
  }
  if (squnits[x][y] != 0 && s.defender >= 0 && s.defender < PL_INDEPENDENTS) {
    if (log) logdebug1("celestial army at %d,%d owned by %d\n", x, y, s.defender);
    return true;
  }
  return false;
}

void runcelplayer() {
  const int32_t portals = planeportals(PLANE_CELESTIAL, 0);
  celestialactive = portals > 1 ? 1 : 0;
  if (portals <= 1) {
    const plane &pl = planes[PLANE_CELESTIAL];
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
        if (onmap(x, y) && intruder(PL_CELESTIAL, x, y, true)) {
          celestialactive = 1;
          // This ends only the current column; later ones are still searched and logged, but the
          // flag stays 1.
          break;
        }
  }
  logdebug1("runcelplayer %d, portals %d, active %d\n", PL_CELESTIAL, portals, celestialactive);
  moveallindependents(PL_CELESTIAL);
}

// The devils that the sinners of a citadel give.
void infernospawn(int32_t x, int32_t y) {
  const int32_t sinners = countnamedunits(x, y, SINNER);
  int32_t ice = 0, waste = 0, magma = 0;
  for (int32_t ix = x - 2; ix <= x + 2; ix++)
    for (int32_t iy = y - 2; iy <= y + 2; iy++) {
      if (!onmap(ix, iy)) continue;
      const int16_t t = squares[ix][iy].terrain;
      if (t == TERR_FROZENWASTE) ice++;
      else if (t == TERR_INFERNALWASTE) waste++;
      else if (t == TERR_MAGMA) magma++;
    }
  // Ice is weighed only against waste, and a tie keeps it. Ice 3 and waste 4 clear ice; ice 5,
  // waste 2 and magma 1 keep it, yet magma is asked first below and brings the Devil.
  if (waste > ice) ice = 0;
  if (magma > waste) waste = 0;
  logdebug1("infernospawn at %s, sinners %d (ice %d, waste %d, magma %d)\n", sqname(x, y), sinners, ice, waste,
            magma);
  const char *str = nullptr;
  if (sinners >= 40) {
    killnamedunits(PL_INFERNO, x, y, SINNER, 40);
    str = "c*Greater Devil & 1d3*Devil & 2d6*Hellhound & 2d6*Fiery Imp";
  } else if (sinners >= 10) {
    // The price is taken before the rolls because this tier always yields an army; 35 sinners also
    // pay just 10.
    killnamedunits(PL_INFERNO, x, y, SINNER, 10);
    if (chance(25)) str = "c*Bone Devil & 1d4*Bone Imp & 1d6*Longdead";
    else if (magma > 0) str = "c*Devil & 1d6+1*Fiery Imp";
    else if (ice > 0) str = "c*Frost Fiend & 1d6+1*Ice Imp";
    else if (rnd(100) > 49) str = "c*Demon Knight & 1d4+1*Bloodsworn";
    else str = "c*Disease Demon & 1d3*Spine Devil";
  }
  if (str) sitepop(PL_INFERNO, x, y, SITEPOP_PLAIN, str);
}

void runinfernoplayer() {
  infernoactive = 0;
  const int32_t portals = planeportals(PLANE_INFERNO, PORTAL_INFERNALPIT);
  // The pit's own entrance is discounted, so one further entrance is enough here, where the
  // Celestial plane needs two in all.
  if (portals >= 1) {
    infernoactive = 1;
  } else {
    const plane &pl = planes[PLANE_INFERNO];
    for (int32_t x = pl.x0; x < pl.x0 + pl.w && !infernoactive; x++)
      for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
        if (onmap(x, y) && intruder(PL_INFERNO, x, y, false)) {
          infernoactive = 1;
          break;
        }
  }
  logdebug1("runinfernoplayer %d, portals %d, active %d\n", PL_INFERNO, portals, infernoactive);
  moveallindependents(PL_INFERNO);
  if (!infernoactive) return;
  int32_t x = -1, y = -1;
  // One citadel is drawn each turn without a retry, so a draw that lands on one held by someone
  // else brings no devils.
  if (randloc(PLANE_INFERNO, TREQ_CITADEL, x, y) < 1 || !onmap(x, y) || squares[x][y].owner != PL_INFERNO) return;
  infernospawn(x, y);
}

void specialslotturn(int32_t p) {
  if (p == PL_HADES) runhadesplayer();
  else if (p == PL_CELESTIAL) runcelplayer();
  else if (p == PL_INFERNO) runinfernoplayer();
  else moveallindependents(p);
}
