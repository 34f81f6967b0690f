#include "units/unitrules.h"

#include <algorithm>

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/spells.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/founditems.h"
#include "units/immortals.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "world/vision.h"
#include "worldgen/planes.h"

constexpr int32_t FX_SECONDSHAPE = fxid("secondshape");
constexpr int32_t FX_LANDSHAPE = fxid("landshape");
constexpr int32_t FX_WATERSHAPE = fxid("watershape");
constexpr int32_t FX_HIDEANIMALS = fxid("hideanimals");
constexpr int32_t FX_TERRSTEALTH = fxid("terrstealth");
constexpr int32_t FX_TERRSTEALTHINV = fxid("terrstealthinv");
constexpr int32_t FX_REFORMDESTROY = fxid("reformdestroy");
constexpr int32_t FX_VOIDSANITY = fxid("voidsanity");

constexpr int16_t TERR_GEMDEPOSIT_FIRST = 40;  // the four Gem Deposits of the desert
constexpr int16_t TERR_GEMDEPOSIT_LAST = 43;

// How well a unit hides.
constexpr int32_t HIDE_NONE = 0;
constexpr int32_t HIDE_STEALTH = 1;    // seen by keen or spirit senses
constexpr int32_t HIDE_INVISIBLE = 2;  // seen by spirit senses only

static int32_t summed(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

static bool hastemplate(int32_t unr) { return unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS; }

// The template at a neighbouring number; the hit points stay within the new
// maximum and the unit keeps at least 1.
static void shiftshape(unit &u, int32_t unr, int32_t offset) {
  setunitmnr(u, u.mnr + offset);
  const int32_t hp = std::min<int32_t>(u.hp, getmaxhp(unr));
  u.hp = static_cast<int16_t>(hp < 1 ? 1 : hp);
}

void updateshape(int32_t unr) {
  if (unr < 0 || unr > unitlast || unittab[unr].hp <= 0 || !hastemplate(unr)) return;
  unit &u = unittab[unr];
  const int32_t x = u.x, y = u.y;
  // A second shape falls back to the first, the row before it.
  if (unitability(unr, FX_SECONDSHAPE, FXBEST, nullptr, 0, nullptr) > 0) {
    setunitmnr(u, u.mnr - 1);
    u.hp = static_cast<int16_t>(std::min<int32_t>(u.hp, getmaxhp(unr)));
  }
  // Off the map counts as water.
  const bool on = onmap(x, y);
  const bool wet = !on || terrainhas(squares[x][y].terrain, TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED);
  const int32_t land = monability(u.mnr, FX_LANDSHAPE);
  if (land != 0 && !wet) {
    fatalif(land < -MAXSHAPESHIFT || land > MAXSHAPESHIFT, "bad landshape");
    shiftshape(u, unr, land);
  }
  const int32_t water = monability(u.mnr, FX_WATERSHAPE);
  if (water != 0 && wet) {
    fatalif(water < -MAXSHAPESHIFT || water > MAXSHAPESHIFT, "bad watershape");
    shiftshape(u, unr, water);
  }
  // A plane may hold a shape of its own.
  const int32_t p = getplane(x, y);
  const int32_t planeshape = p >= 0 ? monability(u.mnr, FX_PLANESHAPE0 + p) : 0;
  if (planeshape != 0) shiftshape(u, unr, planeshape);
}

// The hiding level a unit has on its own square.
static int32_t hidinglevel(int32_t unr) {
  if (!hastemplate(unr)) return HIDE_NONE;
  const unit &u = unittab[unr];
  const uint64_t attr = unitmonsterflags(unr);
  if (attr & SPEC_INVISIBLE) return HIDE_INVISIBLE;
  if (attr & SPEC_STEALTH) return HIDE_STEALTH;
  const int32_t t = sqterrain(u.x, u.y);
  if (t > 0) {
    if (terrainhas(t, TSPEC_FOREST) || terrainhas(t, TSPEC_JUNGLE)) {
      if (attr & SPEC_FORESTSTEALTH) return HIDE_STEALTH;
      if ((attr & SPEC_ANIMAL) && u.fol >= 0 && comability(u.fol, FX_HIDEANIMALS, FXSUM) > 0) return HIDE_STEALTH;
    }
    const bool desert = (t >= TERR_GEMDEPOSIT_FIRST && t <= TERR_GEMDEPOSIT_LAST) || t == TERR_DESERT;
    if (desert && (attr & SPEC_DESERTSTEALTH)) return HIDE_STEALTH;
  }
  if ((attr & SPEC_SNOWSTEALTH) && issnowy(u.x, u.y)) return HIDE_STEALTH;
  const int32_t treq = monability(u.mnr, FX_TERRSTEALTH);
  if (treq != 0 && checktreq(treq, u.x, u.y))
    return monability(u.mnr, FX_TERRSTEALTHINV) > 0 ? HIDE_INVISIBLE : HIDE_STEALTH;
  return HIDE_NONE;
}

int32_t canseeunit(int32_t player, int32_t unr, int32_t x, int32_t y) {
  // A unit off the map is never seen; its owner always sees it.
  if (x < 0 || y < 0 || unr < 0 || unr > unitlast) return 0;
  if (unittab[unr].owner == player) return 1;
  // A unit that does not hide is seen.
  const int32_t h = hidinglevel(unr);
  if (h == HIDE_NONE) return 1;
  // What the player sees in full, it sees; what it does not see, it does not.
  if (player >= 0) {
    if (player >= MAXPLAYERS || !onmap(x, y)) return 0;
    const int32_t known = squares[x][y].known[player];
    if (known >= KNOWN_MAGICAL) return 1;
    if (known < KNOWN_INVIEW) return 0;
  }
  const uint64_t senses = h == HIDE_STEALTH ? SPEC_ACUTESENSES | SPEC_SPIRITSIGHT : SPEC_SPIRITSIGHT;
  for (int32_t dx = -1; dx <= 1; dx++)
    for (int32_t dy = -1; dy <= 1; dy++)
      if (squarehasflagunit(player, x + dx, y + dy, senses)) return 1;
  return 0;
}

int32_t canseeunitthere(int32_t player, int32_t unr) {
  if (unr < 0 || unr > unitlast || !onmap(unittab[unr].x, unittab[unr].y)) return 0;
  return canseeunit(player, unr, unittab[unr].x, unittab[unr].y);
}

int32_t squarehasflagunit(int32_t player, int32_t x, int32_t y, uint64_t mask) {
  if (x < 0 || y < 0 || x >= scanwidth || y >= worldh || squnits[x][y] == 0) return 0;
  // An enemy army keeps the player's units off the square.
  if (player >= 0 && squnits[x][y] > 0) {
    const int32_t d = squares[x][y].defender;
    if (d >= MAXPLAYERS || player >= MAXPLAYERS) return 0;
    if (d >= 0 && !sameteam(d, player)) return 0;
  }
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 && s.x == x && s.y == y && (player == -1 || s.owner == player) && (unitmonsterflags(u) & mask))
      return 1;
  }
  return 0;
}

static bool isspy(int32_t unr) {
  const unit &u = unittab[unr];
  return u.owner == PL_TERRAIN || (hastemplate(unr) && (montab[u.mnr].spec & SPEC_NOCOMBAT));
}

void killspies(int32_t player, int32_t x, int32_t y, int32_t msgmode) {
  if (player == PL_TERRAIN) return;
  // The square's own units, walked in unit order through the square index
  // where it runs: armies enter squares many times a month.
  bool hunters = false;
  for (int32_t u = sqwalkfirst(x, y); u >= 0 && !hunters; u = sqwalknext(u, x, y))
    hunters = unittab[u].owner == player && !isspy(u);
  if (!hunters) return;
  int32_t last = -1;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (sameteam(s.owner, player) || !isspy(u) || !canseeunitthere(player, u)) continue;
    killunit(u);
    updatesqarmy(x, y);
    last = u;
  }
  if (last < 0) return;
  const char *name = montab[unittab[last].mnr].name;
  if (msgmode == 2) fadingmsg(SAMPLE_SPYKILLED, "You found and killed a %s.", name);
  else if (msgmode == 1) msg(-1, player, x, y, MSGTYPE_UNITLOST, 0, "Spy killed", "A spying %s was found and killed.", name);
  const int32_t spyowner = unittab[last].owner;
  if (spyowner >= 0)
    msg(-1, spyowner, x, y, MSGTYPE_UNITLOST, 0, "Unit killed", "A %s on scouting mission was found and killed.", name);
}

void removetempmen() {
  int32_t removed = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || !(s.flags & UST_TEMPORARY)) continue;
    if (debuglevel >= 2) logdebug2("rmt: unr%d, %s (%d,%d)\n", u, fullunitname(u), s.x, s.y);
    killunit(u);
    removed++;
  }
  logdebug1("removetempmen %d\n", removed);
}

// The percent chance that a returning immortal destroys the site it appears on.
static int32_t destroychance(int32_t unr) {
  const unit &u = unittab[unr];
  const bool bogreturn = (u.flags2 & BONUS_BOGRETURN) && !(unitmonsterflags(unr) & SPEC_IMMORTAL) &&
                         hastemplate(unr) && !(montab[u.mnr].spec & SPEC_UNDEAD);
  return bogreturn ? 100 : summed(unr, FX_REFORMDESTROY);
}

static void returnimmortal(int32_t unr) {
  unit &u = unittab[unr];
  // Where and as what it re-forms; the chance that the return ruins the square
  // is read first, from the unit as it fell.
  const int32_t cnr = unitcom(unr), o = u.owner;
  const int32_t deathx = u.deathx, deathy = u.deathy;
  const int32_t destroy = destroychance(unr);
  int32_t x, y, newmnr, newowner;
  immortalreformloc(unr, getplane(deathx, deathy), x, y, newmnr, newowner, 1);
  // An ownerless unit, or one with nowhere to go, stays dead.
  logdebug1("returnimmortal: %s p%d (%s) to %s (newmnr %d)\n", fullunitname(unr), o, sqname(deathx, deathy),
            sqname(x, y), newmnr);
  if (o < 0 || x < 0) {
    logdebug1("immortal stayed dead\n");
    killunit(unr);
    return;
  }
  // It re-forms at full health, perhaps in a new form or for a new owner; the
  // square may be ruined, and a commander gets a new identity.
  u.x = x;
  u.y = y;
  if (newmnr >= 0) {
    setunitmnr(u, newmnr);
    givestartspells(unr);
    updatememspells(unr);
  }
  if (newowner >= 0) u.owner = static_cast<int16_t>(newowner);
  u.hp = static_cast<int16_t>(getmaxhp(unr));
  sqindexunit(unr);
  if (rnd(100) < destroy) destroyterrain(o, x, y);
  if (cnr >= 0) comtab[cnr].comid = newcomid();
  updatesqarmy(x, y);
}

void returnimmortals() {
  logdebug1("returnimmortals\n");
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].x == IMMORTALWAITING && unittab[u].hp > 0) returnimmortal(u);
}

void addinsanity(int32_t unr, int32_t amount) {
  if (unr < 0) return;
  const int32_t c = unitcom(unr);
  if (c < 0 || isml(unr)) return;
  const int32_t s = summed(unr, FX_VOIDSANITY);
  int32_t v = comtab[c].insanity;
  if (amount == HALVEINSANITY) {
    v /= 2;
  } else {
    if (s != 0 && amount > 0) amount = std::max(0, amount - s);
    v += amount;
  }
  comtab[c].insanity = static_cast<int16_t>(std::clamp(v, 0, MAXINSANITY));
}
