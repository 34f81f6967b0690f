#include "turn/wanderers.h"

#include <cstdio>

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/forestburning.h"
#include "magic/teleport.h"
#include "mapview/shownunit.h"
#include "movement/complan.h"
#include "movement/entersquare.h"
#include "movement/move.h"
#include "movement/movecheck.h"
#include "movement/pathfind.h"
#include "movement/stepsafety.h"
#include "movement/viewmove.h"
#include "movement/wanderers.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/seals.h"
#include "turn/specialturns.h"
#include "turn/takefollowers.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/checker.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/names.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

int32_t primalgateopen = 0;

static constexpr int32_t FX_WANDERATTACK = fxid("wanderattack");
static constexpr int32_t FX_LIKESTOBURN = fxid("likestoburn");
static constexpr int32_t FX_MAPTELE = fxid("maptele");
static constexpr int32_t NOLIMIT = 999999;
static constexpr int32_t TARGET_ANYPLAYER = -2;  // any player slot below the independents

static int32_t ab(int32_t unr, int32_t id) { return unitability(unr, id, FXBEST, nullptr, 0, nullptr); }

int32_t wanderkind(int32_t unr, int32_t owner) {
  int32_t w = 0;
  if (owner == PL_INDEPENDENTS) w = ab(unr, FX_INDWANDER);
  else if (owner == PL_HADES) w = ab(unr, FX_HADESWANDER);
  else if (owner == PL_INFERNO) w = ab(unr, FX_INFWANDER);
  else if (owner == PL_CELESTIAL) w = ab(unr, FX_CELWANDER);
  if (w < 1) w = ab(unr, FX_WANDER);
  return w;
}

// The first fallback kind the wanderer has.
static int32_t fallbackkind(int32_t unr, int32_t owner) {
  int32_t f = 0;
  if (owner == PL_CELESTIAL) f = ab(unr, FX_FALLBACKCELESTIAL);
  else if (owner == PL_INDEPENDENTS) f = ab(unr, FX_FALLBACKINDEP);
  if (f < 1 && owner == PL_INFERNO) f = ab(unr, FX_FALLBACKINFERNO);
  if (f < 1 && owner == PL_HADES) f = ab(unr, FX_FALLBACKHADES);
  if (f < 1) f = ab(unr, FX_FALLBACKANY);
  return f;
}

static void dropdest(int32_t k) {
  comexplorex[k] = -1;
  comexplorey[k] = -1;
}

// A resting wanderer counts its months in an extra ability slot; 1 when it
// rests this turn. With all four slots taken by other abilities the count is
// lost, but the wanderer still rests.
static bool rests(int32_t unr) {
  const int32_t r = ab(unr, FX_WANDERRESTMONTHS);
  if (r < 1) return false;
  const int32_t c = getextraability(unr, FX_WANDERRESTCOUNT);
  if (c >= r) return false;
  unit &u = unittab[unr];
  for (int32_t i = 0; i < MAXUFX; i++) {
    if (u.ufx[i] != FX_WANDERRESTCOUNT && u.ufx[i] != -1 && u.ufx[i] != 0) continue;
    if (u.ufx[i] == 0 && i + 1 < MAXUFX) u.ufx[i + 1] = 0;
    u.ufx[i] = FX_WANDERRESTCOUNT;
    u.ufxval[i] = c < 1 ? 1 : c + 1;
    break;
  }
  return true;
}

// The crusade is over: the crusaders leave the world.
static void endcrusade(int32_t k) {
  dropdest(k);
  const int32_t own = comtab[k].unr;
  for (int32_t u = 0; u <= unitlast; u++)
    if (u != own && unittab[u].hp > 0 && unittab[u].fol == k) killunit(u);
  killunit(own);
  msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Crusade Finished",
      "The crusade against %s has come to an end. All crusaders have left Veltmark.",
      crusadetarget >= 0 && crusadetarget < MAXPLAYERS ? playertab[crusadetarget].name : "No Player");
}

// A random square within two of the wanderer that it could make for, when
// its own kinds found nothing; 1 when the destination was set.
static bool randomdest(int32_t k, const char *name) {
  const unit &u = unittab[comtab[k].unr];
  if (rnd(100) > WANDERRANDOMCHANCE - 1 || (squares[u.x][u.y].spec & SQ_HOLD)) return false;
  const int32_t tx = u.x + rnd(5) - 2;
  const int32_t ty = u.y + rnd(5) - 2;
  bool ok = onmap(tx, ty);
  if (ok && iswatersq(u.x, u.y) < 1 && iswatersq(tx, ty) > 0) ok = false;
  if (ok) {
    const int32_t here = sqterrain(u.x, u.y), there = sqterrain(tx, ty);
    const bool voidhere = here >= 0 && (terraintab[here].spec & TSPEC_VOID);
    const bool voidthere = there >= 0 && (terraintab[there].spec & TSPEC_VOID);
    if (!voidhere && voidthere) ok = false;
  }
  if (ok && armycanenter(k, tx, ty) > 0) {
    comexplorex[k] = static_cast<int16_t>(tx);
    comexplorey[k] = static_cast<int16_t>(ty);
    logdebug1("wanderer: %s got new target %s\n", name, sqname(tx, ty));
    return true;
  }
  logdebug2("wanderer %s move random (%s), dest not ok\n", name, sqname(tx, ty));
  return false;
}

// Makes sure the wanderer has a destination; false ends its turn. searched
// tells whether the last way search was this one's, toward the destination.
static bool choosedest(int32_t k, int32_t w, int32_t p, const char *name, bool &searched) {
  searched = false;
  if (comexplorex[k] >= 0) return true;
  const int32_t own = comtab[k].unr;
  int32_t tx = -1, ty = -1;
  int32_t r = wanderertarget(k, w, tx, ty);
  if (r == 0) {
    const int32_t f = fallbackkind(own, p);
    if (f > 0) r = wanderertarget(k, f, tx, ty);
  }
  if (r > 0) {
    comexplorex[k] = static_cast<int16_t>(tx);
    comexplorey[k] = static_cast<int16_t>(ty);
    int32_t dx = 0, dy = 0;
    if (ab(own, FX_MAPTELE) > 0) {
      r = 1;
    } else {
      r = waytogo2(k, unittab[own].x, unittab[own].y, tx, ty, NOLIMIT, &dx, &dy) >= 0 ? 1 : 0;
      searched = true;
    }
  }
  const unit &u = unittab[own];
  if (comexplorex[k] >= 0 && u.x == comexplorex[k] && u.y == comexplorey[k]) {
    dropdest(k);
    return false;
  }
  if (r == WANDER_CRUSADEOVER) {
    endcrusade(k);
    return false;
  }
  if (r == 1) {
    logdebug1("wanderer: %s got new target %s\n", name, sqname(comexplorex[k], comexplorey[k]));
    if (armycanenter(k, comexplorex[k], comexplorey[k]) <= 0) {
      dropdest(k);
      return false;
    }
    return true;
  }
  if (r == 0) {
    logdebug2("wanderer %s found no target\n", name);
    return randomdest(k, name);
  }
  dropdest(k);
  return false;
}

// One step of the wanderer's army; false when the move failed.
static bool wandermove(int32_t k, int32_t p, int32_t tx, int32_t ty) {
  // The watching player sees the step as the army it can see of the host.
  disarmviewmove();
  if (aidelay >= 1) startviewmove(armyshownunit(watchplayer, k, tx, ty), tx, ty, aidelay);
  beforeentersq(p, tx, ty);
  const int32_t r = move(k, tx, ty);
  afterentersq(p, tx, ty);
  endviewmove(r, 1);
  if (r < 0) {
    logdebug1("wanderer is trying to cheat: %d\n", r);
    dropdest(k);
    return false;
  }
  return true;
}

// A random neighbour the wanderer dares to attack; 1 with (ax, ay).
static bool findattack(int32_t k, int32_t p, int32_t target, int32_t s, int32_t b, const char *name, int32_t &ax,
                       int32_t &ay) {
  const unit &u = unittab[comtab[k].unr];
  for (int32_t t = 0; t < WANDERATTACKTRIES; t++) {
    const int32_t dx = rnd(3) - 1;
    const int32_t dy = rnd(3) - 1;
    if (dx == 0 && dy == 0) continue;
    const int32_t x = u.x + dx, y = u.y + dy;
    if (x < 0 || y < 0 || x >= scanwidth || y >= worldh || squnits[x][y] == 0) continue;
    const int32_t d = squares[x][y].defender;
    if (d == p || sameteam(p, d)) continue;
    if (target == TARGET_ANYPLAYER ? (d < 0 || d >= PL_INDEPENDENTS) : (target != -1 && d != target)) continue;
    logdebug1("wanderer %s (str %d, brave %d) found attack move to %s\n", name, s, b, sqname(x, y));
    if (armycanenter(k, x, y) > 0 && !badstep(k, dx, dy) && armystrength(-1, x, y, 1) <= 2 * s) {
      ax = x;
      ay = y;
      return true;
    }
  }
  return false;
}

// Up to four steps toward the destination, with the chance of an attack on
// the way. searched: the last way search was this wanderer's, from where it
// stands to its destination, and nothing has changed since.
static void walk(int32_t k, int32_t p, int32_t target, int32_t chance, const char *name, bool searched) {
  const int32_t own = comtab[k].unr;
  const int32_t b = ab(own, FX_BRAVERY);
  const int32_t s = static_cast<int32_t>(static_cast<int64_t>(comarmystrength(k)) * (100 + b) / 100);
  for (int32_t step = 0; step < WANDERSTEPS; step++) {
    const unit &u = unittab[own];
    if (u.x == comexplorex[k] && u.y == comexplorey[k]) {
      dropdest(k);
      return;
    }
    if (maystartmove(k) <= 0 || gaplwu(k) < 1) return;
    if (rnd(100) < chance) {
      int32_t ax = -1, ay = -1;
      if (findattack(k, p, target, s, b, name, ax, ay)) {
        if (!wandermove(k, p, ax, ay)) return;
        continue;
      }
    }
    const int32_t tx = comexplorex[k], ty = comexplorey[k];
    if (ab(own, FX_MAPTELE) > 0) {
      logdebug1("wanderer: tele %s to %s\n", name, sqname(tx, ty));
      for (int32_t f = 0; f <= unitlast; f++)
        if (f != own && unittab[f].fol == k) setunitfol(f, FOL_NONE);
      resetfollowercount(k);
      dotele(own, 0, -1, -1, tx, ty, 0);
      continue;
    }
    int32_t limit = NOLIMIT;
    if (b < 0) {
      const int32_t str = comarmystrength(k);
      limit = str + static_cast<int32_t>(static_cast<int64_t>(str) * b / 100);
      if (limit < 0) limit = 0;
      waytargetx = tx;
      waytargety = ty;
    } else {
      waytargetx = -1;
      waytargety = -1;
    }
    int32_t dx = 0, dy = 0;
    // Before the first step the world is as the destination's search saw it.
    if (step == 0 && searched) wayfloodagain();
    const int32_t dist = waytogo2(k, u.x, u.y, tx, ty, limit, &dx, &dy);
    logdebug1("wanderer:  move from %d,%d to %d,%d (dist %d) + %d,%d\n", u.x, u.y, tx, ty, dist, dx, dy);
    if (dist < 0) {
      logdebug1("wanderer aborting impossible move (%d)\n", dist);
      dropdest(k);
      return;
    }
    if (badstep(k, dx, dy)) {
      logdebug1("wanderer aborting dangerous move\n");
      dropdest(k);
      return;
    }
    if (!wandermove(k, p, u.x + dx, u.y + dy)) return;
  }
}

// One wanderer's turn.
static void wander(int32_t k, int32_t p) {
  const int32_t own = comtab[k].unr;
  const int32_t w = wanderkind(own, p);
  if (w < 1) return;
  const unit &u = unittab[own];
  if (u.x < 0 || u.y < 0) return;
  showmsg(-1, "%s", "");
  const int32_t pl = getplane(u.x, u.y);
  if (u.x == comexplorex[k] && u.y == comexplorey[k]) dropdest(k);
  if (p == PL_INFERNO && pl == PLANE_INFERNO && !infernoactive) return;
  if (p == PL_CELESTIAL && pl == PLANE_CELESTIAL && !celestialactive) return;
  if (p == PL_INDEPENDENTS && w == 12 && pl == PLANE_PRIMAL && !primalgateopen) return;
  if (rests(own)) return;
  if (ab(own, FX_APOCALYPSEONLY) > 0 && apocalypsemonths <= 0) return;

  // Path-search settings of this wanderer.
  maxseas = maxskys = (u.flags & UST_FATIGUED) ? WANDERSEALIMIT_TIRED : WANDERSEALIMIT;
  wayavoidclass = (w == 2 || w == 3) ? 1 : 0;
  int32_t target = TARGET_ANYPLAYER, chance = (w == 6 || w == 7) ? 25 : 0;
  if (w == 5 || w == 11) {
    target = PL_INFERNO;
    chance = 25;
  }
  const int32_t wa = ab(own, FX_WANDERATTACK);
  if (wa > 0) {
    target = wa;
    chance = 100;
  }

  char name[COMNAME_SIZE + 80];
  snprintf(name, sizeof name, "%s the %s", comtab[k].name, unitname(own));
  logdebug1("wanderer: %s w%d (%d %d)\n", name, w, comexplorex[k], comexplorey[k]);
  takefollowers(k);

  // Forests catch fire where the wanderer likes to burn them.
  const int32_t t = sqterrain(u.x, u.y);
  if (t >= 0 && (terraintab[t].spec & TSPEC_BURNABLE)) {
    if (rnd(100) < ab(own, FX_LIKESTOBURN) && burnability(k) >= 1) doburnforest(k);
  }

  bool searched = false;
  if (!choosedest(k, w, p, name, searched)) return;
  walk(k, p, target, chance, name, searched);
}

void movewanderers(int32_t p) {
  logdebug1("moveallwanderingmonsters p%d\n", p);
  bc("moveallwm", debuglevel);
  if (p == PL_INDEPENDENTS) primalgateopen = countportals(-1, PLANE_VELTMARK, PORTAL_PRIMALGATE) > 0 ? 1 : 0;
  // Every step moves units and marks the map's shown units stale; the map is
  // read again only when asked, so it is marked once for all the steps that
  // no question comes between. The path searches price the same squares'
  // snow again and again, so their temperature shifts are kept meanwhile;
  // nothing a wanderer does opens or closes a portal.
  holddrawcache();
  holdsearchshifts();
  holdportalindex();
  for (int32_t k = 0; k <= comlast; k++) {
    const int32_t own = comtab[k].unr;
    if (own < 0 || own > unitlast || unittab[own].owner != p || maystartmove(k) <= 0) continue;
    wander(k, p);
  }
  releaseportalindex();
  releasesearchshifts();
  releasedrawcache();
  maxseas = maxskys = 0;
  wayavoidclass = 0;
  waytargetx = waytargety = -1;
  bc("exit moveallwm", debuglevel);
}
