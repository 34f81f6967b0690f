/*
 * Chooses the square, plane, player or direction of a ritual and carries out the effects that act
 * on places, such as scrying, teleporting, swapping planes and making portals. The handlers
 * communicate through the ritualcast: setting effects fill planereg, benplayer, direction,
 * choosermode and chooserrange, choosing effects turn these into tx and ty, and acting effects
 * then use that target. The order of effects in a ritual therefore matters. A negative result
 * reports why a cast cannot go on, while 0 lets it continue. Random searches are limited to a
 * fixed number of draws, so an impossible request ends in failure instead of a hang.
 */
#include "magic/fxplaces.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>

#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "magic/scrying.h"
#include "magic/squareactions.h"
#include "magic/targetchoice.h"
#include "magic/teleport.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/uihooks.h"
#include "units/followers.h"
#include "units/finders.h"
#include "units/planetransit.h"
#include "units/unitstore.h"
#include "world/mapviewhooks.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "world/vision.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

// While this is null, fxtargetplayer treats the choice as cancelled.
int32_t (*chooseplayerhook)(const char *title) = nullptr;

constexpr int32_t FX_MIRROR = 85;
constexpr int32_t CHOOSELOC_SCATTER = 2, CHOOSELOC_MIRROR = 3, CHOOSELOC_MIRROR4 = 4, CHOOSELOC_RELOCATE = 5;
constexpr int32_t CHOOSELOC_SCATTERRADIUS = 5, CHOOSELOC_SCATTERTRIES = 100;
constexpr int32_t RANDOMLOC_SCATTER = 2, RANDOMLOC_HOSTILE = 3, RANDOMLOC_HOME = 5;
constexpr int32_t RANDOMLOC_SCATTERRADIUS = 10, RANDOMLOC_SCATTERTRIES = 200;
constexpr int32_t RANDTERRLOC_TRIES = 26;
constexpr int32_t RANDOMPLANES = 11;        // FX_SETPLANE -1 draws among planes 0..10
constexpr int32_t SETPLANE_RANDOM = -1, SETPLANE_DEEP = -2;
constexpr int32_t DEEPPLANE_CHANCE = 15, DEEPPLANE_FIRST = 4, DEEPPLANE_SECOND = 5;
constexpr int32_t CASTERPLAYER = -1;         // FX_SETPLAYER's value for the caster's own player
constexpr int32_t OWNER_SPECIALFIRST = 24;   // owners from here are never targets of a hunt
constexpr int32_t RANDNEWLOC_UNSEEN = 29999, RANDNEWLOC_OUTOFVIEW = 49999;
constexpr int32_t NEWLOCPLANES_ANYPLANE = 19999, NEWLOCPLANES_UNSEEN = 49999, NEWLOCPLANES_OUTOFVIEW = 69999;
constexpr int32_t NEWLOCPLANES_NEVER = 5;    // the plane a draw never lands on unless it is the register's
constexpr int32_t SCRYKNOW = KNOWN_MAGICAL, SCRYKNOW2 = KNOWN_REMEMBERED, SCRYMODE = 1;
constexpr int32_t SCRY2PLANE = 9;
constexpr int32_t SCATTERSTEPS_DIV = 5;
constexpr int32_t PLANESCRYPLANES[3] = {0, 2, 3};
constexpr int32_t TELE_FOLLOWERS = 3, TELE_COMMANDER = 2;
constexpr int32_t SMP_PLANESWAPFAILED = 40, PLANESWAPFAILED_ADJUST = 50, PLANESWAPFAILED_MS = 3000;
constexpr int32_t TUNNEL_UP = 1, TUNNEL_DOWN = -1;
constexpr int32_t PORTAL_NEW = 1000;         // FX_MAKEPORTAL's value for the cast's own new number
constexpr int32_t PORTALNR_FIRST = 1000, PORTALNR_SPAN = 10000;
constexpr int32_t PORTALSENSED_MS = 1000;
constexpr int32_t PORTALROOM_DRAWS = 1000;

// Logs and returns the code in one step, so a handler can leave with a single return.
static int32_t fail(const char *line, int32_t result = RITRESULT_NOSQUARE) {
  logdebug1("%s\n", line);
  return result;
}

// Clamps rather than wraps, so a huge value cannot turn into a small valid-looking one.
static int32_t toint(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

static void centeroncaster(const ritualcast &rc) {
  if (rc.cnr >= 0 && comtab[rc.cnr].unr >= 0) {
    const unit &u = unittab[comtab[rc.cnr].unr];
    centerview(u.x, u.y);
  }
}

// The square of FX_CHOOSETERRLOC and FX_CHOOSELOC: the caller's for an
// automatic cast, the human's pick otherwise; unset after a cancel.
static int32_t choosesquare(ritualcast &rc) {
  // The given square is copied without a check; the calling handlers test it.
  if (!rc.interactive) {
    rc.tx = rc.givenx;
    rc.ty = rc.giveny;
    return 0;
  }
  // In PLANEMODE_ALL the view stays where it is.
  if (rc.choosermode != PLANEMODE_ALL) centeroncaster(rc);
  int32_t x = rc.tx, y = rc.ty;
  // The mode and range have to be set beforehand by fxmultiplane and fxritmaxrange. The current
  // target is passed along with the starting x and y.
  const int32_t r = chooselocation("Target ritual where?", x, y, rc.choosermode, rc.tx, rc.ty, rc.chooserrange);
  if (r == CHOOSE_OUTOFRANGE) return fail("ritual aborted due to target out of range", RITRESULT_OUTOFRANGE);
  // A cancelled choice becomes -1, -1 but still returns 0, and the handler's own target test then
  // stops the cast.
  rc.tx = r == CHOSEN ? x : -1;
  rc.ty = r == CHOSEN ? y : -1;
  return 0;
}

static int32_t fxchooseterrloc(ritualcast &rc, int64_t v) {
  if (const int32_t r = choosesquare(rc); r < 0) return r;
  // onmap comes first so that the terrain test gets a real square.
  if (!onmap(rc.tx, rc.ty) || !checktreq(toint(v), rc.tx, rc.ty)) return fail("ritual aborted due to no good target loc");
  return 0;
}

static int32_t fxchooseloc(ritualcast &rc, int64_t v) {
  if (const int32_t r = choosesquare(rc); r < 0) return r;
  // The pick may be adjusted according to v; for values not listed here it stays as chosen.
  if (rc.tx >= 0 && rc.ty >= 0) {
    if (v == CHOOSELOC_SCATTER) {
      scatterloc(CHOOSELOC_SCATTERRADIUS, CHOOSELOC_SCATTERTRIES, rc.tx, rc.ty, rc.cx, rc.cy);
    } else if (v == CHOOSELOC_MIRROR || v == CHOOSELOC_MIRROR4) {
      // The first mirror value accepts a unit whose mirror ability is 1 to 9, the other exactly 4.
      // A square without such a unit drops the target.
      const int32_t lo = v == CHOOSELOC_MIRROR ? 1 : 4, hi = v == CHOOSELOC_MIRROR ? 9 : 4;
      if (!onmap(rc.tx, rc.ty) || randomunitonsq(rc.tx, rc.ty, FX_MIRROR, lo, hi) < 0) rc.tx = rc.ty = -1;
    } else if (v == CHOOSELOC_RELOCATE) {
      relocatetarget(rc.tx, rc.ty);
    }
  }
  // Catches a cancelled choice as well as a target dropped by the adjustments above.
  if (rc.tx < 0 || rc.ty < 0) return fail("ritual aborted due to no good target loc");
  return 0;
}

static bool sameside(int32_t a, int32_t b) {
  // Both numbers index playertab, so callers must check them first. Two players without a team
  // (below 1) are not allies.
  return a == b || (playertab[a].team >= 1 && playertab[a].team == playertab[b].team);
}

// A commander of a foreign player that the caster does not see now.
static int32_t hostilecommandersquare(ritualcast &rc) {
  if (comlast < 0) return -1;
  // Draws commanders at random instead of listing the candidates, so a rare match can be missed
  // and the hunt can fail although one exists.
  for (int32_t d = 0; d < HOSTILECOM_DRAWS; d++) {
    const com &c = comtab[rnd(comlast + 1)];
    if (c.unr < 0 || c.unr >= MAXUNITS) continue;
    const unit &u = unittab[c.unr];
    if (u.hp <= 0 || !onmap(u.x, u.y) || u.owner < 0 || u.owner >= OWNER_SPECIALFIRST) continue;
    if (rc.player < MAXPLAYERS && sameside(u.owner, rc.player)) continue;
    // Squares the caster merely remembers are allowed; those in view now are not.
    if (rc.player < MAXPLAYERS && squares[u.x][u.y].known[rc.player] >= KNOWN_INVIEW) continue;
    // A negative planereg accepts a commander on whichever plane it stands.
    if (rc.planereg >= 0 && getplane(u.x, u.y) != rc.planereg) continue;
    rc.tx = u.x;
    rc.ty = u.y;
    return 1;
  }
  return -1;
}

static int32_t fxrandomloc(ritualcast &rc, int64_t v) {
  if (v == RANDOMLOC_HOME) {
    // Without a valid player the target is left as it was and the cast continues.
    if (rc.benplayer < 0 || rc.benplayer >= MAXPLAYERS) return 0;
    rc.tx = homex[rc.benplayer];
    rc.ty = homey[rc.benplayer];
    if (rc.tx < 0) return fail("ritual aborted due to no good target loc5");
    return 0;
  }
  if (v == RANDOMLOC_HOSTILE) {
    if (hostilecommandersquare(rc) < 0) return fail("ritual aborted due to no good target loc3");
    return 0;
  }
  int32_t x = -1, y = -1;
  // A failed search resets both coordinates, so the scatter is skipped and the test at the end
  // reports the failure.
  if (!randloc2(rc.planereg, RL2_DRYLAND, 0, 1, -1, -1, x, y)) x = y = -1;
  if (v == RANDOMLOC_SCATTER && x >= 0)
    scatterloc(RANDOMLOC_SCATTERRADIUS, RANDOMLOC_SCATTERTRIES, x, y, -1, -1);
  rc.tx = x;
  rc.ty = y;
  logdebug1("randomloc %d,%d (plane %d)\n", x, y, rc.planereg);
  if (x < 0 || y < 0) return fail("ritual aborted due to no good target loc");
  return 0;
}

static int32_t fxrandterrloc(ritualcast &rc, int64_t v) {
  for (int32_t t = 0; t < RANDTERRLOC_TRIES; t++) {
    int32_t x = -1, y = -1;
    if (!randloc(rc.planereg, toint(v), x, y)) continue;
    // Refuses column 0 and the caster's own square, which counts as a used try.
    if (x < 1 || (x == rc.cx && y == rc.cy)) continue;
    rc.tx = x;
    rc.ty = y;
    logdebug1("randterrloc got %s\n", sqname(x, y));
    return 0;
  }
  return fail("ritual aborted due to no good target loc terr");
}

static int8_t knownby(int32_t p, int32_t x, int32_t y) {
  // A number outside the player range knows nothing, so the callers' visibility tests pass for it.
  return p >= 0 && p < MAXPLAYERS ? squares[x][y].known[p] : KNOWN_NEVER;
}

static int32_t fxrandnewloc(ritualcast &rc, int64_t v) {
  // Starts from the whole world and narrows to one plane when planereg names one.
  int32_t x0 = 0, y0 = 0, w = worldw, h = worldh;
  if (rc.planereg >= 0 && rc.planereg < MAXPLANES) {
    x0 = planes[rc.planereg].x0;
    y0 = planes[rc.planereg].y0;
    w = planes[rc.planereg].w;
    h = planes[rc.planereg].h;
  }
  // The draws below leave out a border one square wide, so each side needs at least 3 for rnd to
  // have a range.
  if (w < 3 || h < 3) return fail("ritual aborted due to no good target loc terr");
  const int32_t treq = toint(v);
  for (int32_t d = 0; d < RANDNEWLOC_DRAWS; d++) {
    // With x0 = 100 and w = 10 this gives 101 to 108.
    const int32_t x = x0 + 1 + rnd(w - 2);
    const int32_t y = y0 + 1 + rnd(h - 2);
    if (!onmap(x, y) || !checktreq(treq, x, y)) continue;
    const int8_t k = knownby(rc.player, x, y);
    // The demands loosen as draws fail: at first squares the player remembers are refused, from
    // draw 29999 just those in view, and from 49999 knowledge no longer matters.
    if (d < RANDNEWLOC_UNSEEN && k >= KNOWN_REMEMBERED) continue;
    if (d >= RANDNEWLOC_UNSEEN && d < RANDNEWLOC_OUTOFVIEW && k >= KNOWN_INVIEW) continue;
    rc.tx = x;
    rc.ty = y;
    logdebug1("randnewloc got %s\n", sqname(x, y));
    return 0;
  }
  return fail("ritual aborted due to no good target loc terr");
}

static int32_t fxnewlocplanes(ritualcast &rc, int64_t v) {
  // Draws cover the whole world here, again without the outermost squares.
  if (worldw < 3 || worldh < 3) return fail("ritual aborted due to no good target loc terr");
  const int32_t treq = toint(v);
  for (int32_t d = 0; d < RANDNEWLOC_DRAWS; d++) {
    const int32_t x = 1 + rnd(worldw - 2);
    const int32_t y = 1 + rnd(worldh - 2);
    if (!checktreq(treq, x, y)) continue;
    const int32_t p = getplane(x, y);
    if (p < 0) continue;
    // A square on the register's plane passes. On other planes NEWLOCPLANES_NEVER is refused
    // throughout, and when a plane is set and chanceflag is clear the rest must wait until draw
    // 19999.
    if (p != rc.planereg &&
        (p == NEWLOCPLANES_NEVER || (rc.planereg >= 0 && !rc.chanceflag && d < NEWLOCPLANES_ANYPLANE)))
      continue;
    const int8_t k = knownby(rc.player, x, y);
    // The same loosening as in fxrandnewloc, with later limits because the plane rule uses up
    // draws as well.
    if (d < NEWLOCPLANES_UNSEEN && k >= KNOWN_REMEMBERED) continue;
    if (d >= NEWLOCPLANES_UNSEEN && d < NEWLOCPLANES_OUTOFVIEW && k >= KNOWN_INVIEW) continue;
    rc.tx = x;
    rc.ty = y;
    logdebug1("newlocplanes got %s\n", sqname(x, y));
    return 0;
  }
  return fail("ritual aborted due to no good target loc terr");
}

static int32_t fxplaneloc(ritualcast &rc, int64_t v) {
  const int32_t p = getplane(rc.tx, rc.ty);
  int32_t t = 0;
  // A value of 0 or more names the plane itself. A negative one works as a switch: with -3, a
  // target on plane 0 goes to plane 3, and a target elsewhere goes to plane 0.
  if (v >= 0) t = toint(v);
  else t = p == 0 ? toint(-v) : 0;
  if (p >= 0 && t >= 0 && t < MAXPLANES) {
    // Keeps the position relative to the plane's corner: 10 squares right of the old corner
    // becomes 10 squares right of the new one.
    rc.tx += planes[t].x0 - planes[p].x0;
    rc.ty += planes[t].y0 - planes[p].y0;
  }
  // Set even when the target could not be moved, so later draws use the new plane.
  rc.planereg = t;
  return 0;
}

static int32_t fxsetplane(ritualcast &rc, int64_t v) {
  if (v == SETPLANE_RANDOM) {
    rc.planereg = rnd(RANDOMPLANES);
  } else if (v == SETPLANE_DEEP) {
    // The second roll happens when the first fails, so the chances are 15% for the first plane,
    // 12.75% for the second and 72.25% for plane 0.
    if (rnd(100) < DEEPPLANE_CHANCE) rc.planereg = DEEPPLANE_FIRST;
    else if (rnd(100) < DEEPPLANE_CHANCE) rc.planereg = DEEPPLANE_SECOND;
    else rc.planereg = 0;
  } else {
    rc.planereg = toint(v);
  }
  logdebug1("setplane to %d\n", rc.planereg);
  return 0;
}

static int32_t fxsetplayer(ritualcast &rc, int64_t v) {
  if (v == CASTERPLAYER) {
    rc.benplayer = rc.player;
    return 0;
  }
  // Stopping here keeps benplayer fit for indexing the per-player tables.
  if (v < 0 || v >= MAXPLAYERS) {
    // Ritual data from mods may carry any number: the cast stops instead.
    logwarning("*** bad setplayer %" PRId64 " in %s\n", v, rittab[rc.rnr].name);
    return RITRESULT_BADVALUE;
  }
  rc.benplayer = toint(v);
  return 0;
}

static int32_t fxtargetplayer(ritualcast &rc, int64_t) {
  const int32_t ctl = rc.player >= 0 && rc.player < MAXPLAYERS ? controller[rc.player] : -1;
  // These two controller values get a random enemy; for others the player is asked through the
  // hook.
  if (ctl == 1 || ctl == 2) {
    rc.benplayer = randenemyplayer(rc.player);
    return 0;
  }
  const int32_t p = chooseplayerhook ? chooseplayerhook("Target Player") : -1;
  if (p < 0) return fail("ritual aborted due to no target player");
  rc.benplayer = p;
  return 0;
}

static int32_t fxmultiplane(ritualcast &rc, int64_t v) {
  // Takes effect at the next choosesquare, so it must come before the choosing effect.
  rc.choosermode = toint(v);
  return 0;
}

static int32_t fxritmaxrange(ritualcast &rc, int64_t v) {
  rc.chooserrange = toint(v);
  return 0;
}

static int32_t fxcenterloc(ritualcast &rc, int64_t) {
  // Automatic casts leave the view alone.
  if (rc.interactive) centerview(rc.tx, rc.ty);
  return 0;
}

static int32_t fxcentercaster(ritualcast &rc, int64_t) {
  if (rc.interactive) centeroncaster(rc);
  return 0;
}

static void scry(ritualcast &rc, int64_t v, int32_t knowledge, bool note) {
  if (note) scryplanenote(rc.unr, rc.tx, rc.ty);
  // v counts tenths: 35 reveals with a radius of 3.5.
  scryreveal(rc.player, rc.tx, rc.ty, knowledge, SCRYMODE, static_cast<float>(v) * 0.1f);
  if (rc.interactive) centerview(rc.tx, rc.ty);
  logdebug1("scryed at %s (r %d)\n", sqname(rc.tx, rc.ty), toint(v));
}

static int32_t fxscryloc(ritualcast &rc, int64_t v) {
  scry(rc, v, SCRYKNOW, true);
  return 0;
}

static int32_t fxscryloc2(ritualcast &rc, int64_t v) {
  // This variant adds the plane note just for targets on SCRY2PLANE.
  scry(rc, v, SCRYKNOW2, getplane(rc.tx, rc.ty) == SCRY2PLANE);
  return 0;
}

static int32_t fxscatterscry(ritualcast &rc, int64_t v) {
  // The last argument is a fifth of v, rounded down: 12 gives 2.
  scatterreveal(rc.player, rc.tx, rc.ty, toint(v), toint(v / SCATTERSTEPS_DIV));
  if (rc.interactive) centerview(rc.tx, rc.ty);
  return 0;
}

static int32_t fxplanescry(ritualcast &rc, int64_t v) {
  int32_t total = 0;
  for (int32_t p : PLANESCRYPLANES) total += planereveal(rc.player, p, toint(v));
  logdebug1("planescryed %d = %d\n", toint(v), total);
  return 0;
}

static int32_t fxteleportloc(ritualcast &rc, int64_t v) {
  // This value moves the caster's commander. The others move targetunit, which an earlier effect
  // must have set; without one nothing moves.
  if (v == TELE_COMMANDER) {
    if (rc.cnr >= 0) teleportcom(rc.cnr, rc.tx, rc.ty);
  } else if (rc.targetunit >= 0 && rc.targetunit < MAXUNITS) {
    // The unit goes by itself, with its followers or alone; the others on
    // its square stay.
    dotele(rc.targetunit, v == TELE_FOLLOWERS ? 1 : 0, -1, -1, rc.tx, rc.ty, 0);
  }
  sendmovement(rc.player, rc.tx, rc.ty);
  return 0;
}

static bool anchored(int32_t x, int32_t y) {
  // Off-map or unknown terrain, reported as negative, counts as not anchored and is kept from
  // indexing terraintab.
  const int32_t t = sqterrain(x, y);
  return t >= 0 && (terraintab[t].spec & TSPEC_ANCHORED) != 0;
}

static int32_t fxplaneswap(ritualcast &rc, int64_t v) {
  // Ritual data from mods may carry any number: the cast stops instead.
  if (v < 0 || v > PLANESWAP_LASTPLANE) {
    logwarning("*** bad planeswap dst %" PRId64 " in %s\n", v, rittab[rc.rnr].name);
    return RITRESULT_BADVALUE;
  }
  const int32_t p = getplane(rc.tx, rc.ty);
  // From another plane the swap goes to plane 0 and v is ignored; v matters when the target lies
  // on plane 0.
  const int32_t q = p != 0 ? 0 : toint(v);
  if (p < 0 || q > planelast) {
    logwarning("*** bad planeswap src %d,%d (dst %" PRId64 ") in %s\n", rc.tx, rc.ty, v, rittab[rc.rnr].name);
    return RITRESULT_NOSQUARE;
  }
  // The partner square has the same offset from its plane's corner. Planes may differ in size,
  // hence the map test that follows.
  const int32_t px = rc.tx - planes[p].x0 + planes[q].x0, py = rc.ty - planes[p].y0 + planes[q].y0;
  if (!onmap(px, py)) {
    logwarning("*** bad planeswap src %d,%d (dst %" PRId64 ") in %s\n", rc.tx, rc.ty, v, rittab[rc.rnr].name);
    return RITRESULT_NOSQUARE;
  }
  // One anchored side is enough to block the swap. The cast still returns 0, with a message when
  // the battle display is on.
  if (!anchored(rc.tx, rc.ty) && !anchored(px, py)) {
    locswap(rc.tx, rc.ty, px, py);
  } else if (batshow) {
    playfx(SMP_PLANESWAPFAILED, PLANESWAPFAILED_ADJUST);
    showmsg(PLANESWAPFAILED_MS, "An unknown forced prevented the planar swap from taking effect.");
  }
  return 0;
}

static int32_t fxchoosedir(ritualcast &rc, int64_t) {
  // An automatic cast carries its direction in givenx, which otherwise holds a column.
  rc.direction = rc.interactive ? choosedirection() : rc.givenx;
  if (rc.direction < 1) return fail("ritual aborted due to no good target dir");
  return 0;
}

static int32_t tunnel(ritualcast &rc, int32_t dir) {
  if (rc.cnr < 0 || !cantunnelsq(rc.cx, rc.cy, dir)) return fail("ritual aborted due to no tunnel", RITRESULT_NOTUNNEL);
  // The position is read after this call, so the target becomes the square where the commander
  // stands once it has tunnelled.
  tunnelplanes(rc.cnr, dir, 0);
  const unit &u = unittab[comtab[rc.cnr].unr];
  rc.tx = u.x;
  rc.ty = u.y;
  return 0;
}

static int32_t fxmovedir(ritualcast &rc, int64_t) {
  const int32_t d = rc.direction;
  if (d == DIR_DOWN) return tunnel(rc, TUNNEL_DOWN);
  if (d == DIR_UP) return tunnel(rc, TUNNEL_UP);
  // Up and down have been handled above; what remains must lie in the range that indexes the step
  // tables.
  if (d < DIR_NORTH || d > DIR_EAST) {
    logdebug1("ritual aborted due to no locdir %d\n", d);
    return RITRESULT_BADDIR;
  }
  // Indexed by d - DIR_NORTH, so the four direction codes must be consecutive and in this order:
  // up, down, left and right on the map.
  static constexpr int32_t DX[4] = {0, 0, -1, 1}, DY[4] = {-1, 1, 0, 0};
  rc.tx = rc.cx + DX[d - DIR_NORTH];
  rc.ty = rc.cy + DY[d - DIR_NORTH];
  // Digging comes before the ground refresh, so the view shows the changed square.
  digsquare(rc.player, rc.tx, rc.ty);
  validateground(viewedplane, rc.player);
  return 0;
}

static int32_t fxmovehome(ritualcast &rc, int64_t) {
  // A target in row or column 0, or an invalid player, leaves the home unchanged without stopping
  // the cast.
  if (rc.tx >= 1 && rc.ty >= 1 && rc.benplayer >= 0 && rc.benplayer < MAXPLAYERS) {
    homex[rc.benplayer] = static_cast<int16_t>(rc.tx);
    homey[rc.benplayer] = static_cast<int16_t>(rc.ty);
  }
  return 0;
}

static void knowandsend(const ritualcast &rc, int32_t x, int32_t y) {
  // Marked as seen before the square is sent.
  if (rc.player >= 0 && rc.player < MAXPLAYERS) squares[x][y].known[rc.player] = KNOWN_INVIEW;
  sendsquarealteration(rc.player, x, y);
}

static int32_t fxmakeportal(ritualcast &rc, int64_t v) {
  logdebug1("makeportal %d,%d\n", rc.tx, rc.ty);
  if (rc.tx < 0 || rc.ty < 0 || !onmap(rc.tx, rc.ty)) return fail("ritual aborted, no good target loc");
  // One number per cast, so two entries of the cast join their squares.
  if (rc.portalnr == 0) rc.portalnr = PORTALNR_FIRST + rnd(PORTALNR_SPAN);
  // PORTAL_NEW uses the number drawn for this cast, and other values are stored as they are. The
  // drawn number is at most 10999, so it fits the 16-bit field.
  squares[rc.tx][rc.ty].portal = static_cast<int16_t>(v == PORTAL_NEW ? rc.portalnr : toint(v));
  knowandsend(rc, rc.tx, rc.ty);
  if (v >= 1) {
    const int32_t n = revealportal(rc.player, toint(v));
    if (n >= 1 && batshow) showmsg(PORTALSENSED_MS, "%d unknown portal exit was sensed.", n);
  }
  return 0;
}

static int32_t fxportalroom(ritualcast &rc, int64_t v) {
  logdebug1("portalroom %d,%d terr%d\n", rc.cx, rc.cy, toint(v));
  int32_t rx = -1, ry = -1;
  // This finds the square the exit will be next to, not the exit itself.
  if (!randloc(-1, toint(v), rx, ry) || !onmap(rx, ry)) return fail("ritual aborted, no target loc found");
  for (int32_t d = 0; d < PORTALROOM_DRAWS; d++) {
    // Picks one of the nine squares around rx, ry. Clamping at the world's edge can lead back to
    // the centre, which is refused below along with squares that already have a portal.
    const int32_t nx = std::clamp(rx + rnd(3) - 1, 0, worldw - 1);
    const int32_t ny = std::clamp(ry + rnd(3) - 1, 0, worldh - 1);
    if ((nx == rx && ny == ry) || squares[nx][ny].portal != 0) continue;
    createportal(rc.cx, rc.cy, nx, ny, 1);
    // Both ends become known to the caster, and the far end becomes the target for later effects.
    knowandsend(rc, rc.cx, rc.cy);
    knowandsend(rc, nx, ny);
    rc.tx = nx;
    rc.ty = ny;
    return 0;
  }
  return fail("ritual aborted, no free loc found");
}

// The handlers above are static, so these registrations are how rituals reach them.
void installplaceeffects() {
  setritualeffect(FX_CHOOSETERRLOC, fxchooseterrloc);
  setritualeffect(FX_CHOOSELOC, fxchooseloc);
  setritualeffect(FX_RANDOMLOC, fxrandomloc);
  setritualeffect(FX_RANDTERRLOC, fxrandterrloc);
  setritualeffect(FX_RANDNEWLOC, fxrandnewloc);
  setritualeffect(FX_NEWLOCPLANES, fxnewlocplanes);
  setritualeffect(FX_PLANELOC, fxplaneloc);
  setritualeffect(FX_SETPLANE, fxsetplane);
  setritualeffect(FX_SETPLAYER, fxsetplayer);
  setritualeffect(FX_TARGETPLAYER, fxtargetplayer);
  setritualeffect(FX_MULTIPLANE, fxmultiplane);
  setritualeffect(FX_RITMAXRANGE, fxritmaxrange);
  setritualeffect(FX_CENTERLOC, fxcenterloc);
  setritualeffect(FX_CENTERCASTER, fxcentercaster);
  setritualeffect(FX_SCRYLOC, fxscryloc);
  setritualeffect(FX_SCRYLOC2, fxscryloc2);
  setritualeffect(FX_SCATTERSCRY, fxscatterscry);
  setritualeffect(FX_PLANESCRY, fxplanescry);
  setritualeffect(FX_TELEPORTLOC, fxteleportloc);
  setritualeffect(FX_PLANESWAP, fxplaneswap);
  setritualeffect(FX_CHOOSEDIR, fxchoosedir);
  setritualeffect(FX_MOVEDIR, fxmovedir);
  setritualeffect(FX_MOVEHOME, fxmovehome);
  setritualeffect(FX_MAKEPORTAL, fxmakeportal);
  setritualeffect(FX_PORTALROOM, fxportalroom);
}
