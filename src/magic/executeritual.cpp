/*
 * Runs one ritual cast from start to finish. executeritual fills a ritualcast with defaults, picks
 * the summoning string, then walks the ritual's effect entries and passes each value to the
 * handler that a table holds for its code. Handlers share state through the ritualcast, so the
 * order of entries matters: one that moves the target square must come before one that tests it.
 * When the entries run out or a chance branch ends them, closecast pays, counts and synchronises
 * the cast; a negative result returns before that.
 */
#include "magic/executeritual.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classes/players.h"
#include "magic/comaction.h"
#include "magic/fxcreatures.h"
#include "magic/fxplaces.h"
#include "magic/fxsquares.h"
#include "magic/fxunits.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "magic/summoning.h"
#include "magic/summonstr.h"
#include "mapview/shownunit.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/stars.h"
#include "units/ability.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "world/vision.h"
#include "worldgen/planes.h"

constexpr int32_t DEFAULTCONTROL = 999;
constexpr int32_t ASTROLOGY_MILD = 2;          // this value scales the readings by 10, any other by 20
constexpr int32_t ASTROLOGY_MILDFACTOR = 10, ASTROLOGY_FACTOR = 20;
constexpr int32_t KRAKEN_CHANCE = 25;
constexpr int32_t ORNEXT_MAX = 5;
constexpr int32_t PAYMODE_VERBOSE = 1;
constexpr float TINT_RED[4] = {1.0f, 0.0f, 0.0f, 0.15f};
constexpr int32_t TINTEDPLANES[2] = {PLANE_VELTMARK, PLANE_SKY};

// A null entry is a code in range that nobody handles: executeritual passes over it silently,
// while a code without a slot ends the cast.
static ritualeffecthandler handlers[RITFX_HANDLERS];

// Packs both code ranges into one table without the gap: 900 gives 0, 1199 gives 299, 1500 gives
// 300 and 1600 gives 400.
static int32_t handlerslot(int32_t code) {
  if (code >= RITFX_FIRST && code <= RITFX_LAST) return code - RITFX_FIRST;
  if (code >= RITFX2_FIRST && code <= RITFX2_LAST) return (RITFX_LAST - RITFX_FIRST + 1) + code - RITFX2_FIRST;
  return -1;
}

void setritualeffect(int32_t code, ritualeffecthandler h) {
  const int32_t slot = handlerslot(code);
  if (slot >= 0) handlers[slot] = h;
}

void astrologyvalues(int64_t v, int32_t &ctrlpct, int32_t &powpct) {
  ctrlpct = powpct = 100;
  if (v < 1) return;
  // With starcontrol 3, a value of 2 gives 130 percent control, while 1 or 3 gives 160.
  const int32_t f = v == ASTROLOGY_MILD ? ASTROLOGY_MILDFACTOR : ASTROLOGY_FACTOR;
  ctrlpct = 100 + f * starcontrol;
  powpct = 100 + f * starpower;
}

// Whether a string's leading "(n)" terrain requirement holds at the caster.
static bool terrainprefixholds(const char *s, int32_t x, int32_t y) {
  if (s[0] != '(') return true;
  // Only a digit or a minus with a digit makes a requirement; other text in parentheses always
  // holds.
  const bool number = (s[1] >= '0' && s[1] <= '9') || (s[1] == '-' && s[2] >= '0' && s[2] <= '9');
  return !number || checktreq(atoi(s + 1), x, y);
}

// A unique monster is usable only when its existing unit may be fetched.
static bool uniquefetchable(int32_t su, int32_t m) {
  if (monability(m, FX_UNIQUE) < 1) return true;
  // A living unit is looked for first; a dead one's slot counts only when none lives.
  int32_t found = -1;
  for (int32_t u = 0; u <= unitlast && found < 0; u++)
    if (unittab[u].mnr == m && unittab[u].hp > 0) found = u;
  for (int32_t u = 0; u <= unitlast && found < 0; u++)
    if (unittab[u].mnr == m) found = u;
  return found < 0 || mayfetchunique(su, found);
}

void choosesummonstring(ritualcast &rc) {
  const ritual &r = rittab[rc.rnr];
  int32_t n = 0;
  while (n < RITUALSTRINGS && r.strings[n][0]) n++;
  // forced is -2 while no chance entry applied (any string may be drawn), -1 after a failed roll,
  // else the string to try first. lowest is where the other draws begin.
  int32_t forced = -2, lowest = 0;
  // A chance entry that is present (a value of 0 or more) always applies:
  // 0 sends the choice to the strings after its own.
  auto roll = [&](int32_t code, int32_t minstrings, int32_t index) {
    // The default of -1 tells a missing entry from one whose chance is 0.
    const int64_t c = getritualfx(rc.rnr, code, -1, 0);
    if (n < minstrings || c < 0) return;
    lowest = index + 1;
    forced = rnd(100) < c ? index : -1;
  };
  if (n >= 2) {
    if (issnowy(rc.cx, rc.cy)) roll(FX_SUM0SNOW, 2, 0);
    // The plain chance overrides the snow roll.
    roll(FX_SUM0CHANCE, 2, 0);
  }
  const int32_t later[4] = {FX_SUM1CHANCE, FX_SUM2CHANCE, FX_SUM3CHANCE, FX_SUM4CHANCE};
  // Each failed roll moves lowest past its string, and the first success ends the rolls. Entry i
  // needs i + 3 strings, so at least one string remains after the one it names.
  for (int32_t i = 0; i < 4 && forced < 0; i++) roll(later[i], i + 3, i + 1);
  int32_t index = 0;
  rc.monster = -1;
  rc.kind = SSKIND_NONE;
  if (n > 0) {
    bool usable = false;
    for (int32_t t = 0; t < SUMSTRING_TRIES && !usable; t++) {
      // A forced string gets the first try only; if it is unusable, the draws go to the strings
      // after it. With 4 strings and sum1chance failed, lowest is 2 and the draw gives 2 or 3.
      if (forced == -2) index = n >= 2 ? rnd(n) : 0;
      else if (forced >= 0 && t == 0) index = forced;
      else index = n - lowest < 2 ? lowest : lowest + rnd(n - lowest);
      const char *s = r.strings[index];
      usable = terrainprefixholds(s, rc.cx, rc.cy);
      rc.monster = decodess(s, nullptr, 0, &rc.kind);
      usable = usable && rc.monster >= 0 && uniquefetchable(rc.unr, rc.monster);
      // Strings that only count monsters for the requirements summon nobody.
      if (rc.kind == SSKIND_MINUS || rc.kind == SSKIND_PLUS || rc.kind == SSKIND_AND) usable = false;
      logdebug1("summonstr %d = %s (m %d, ok %d)\n", index, s, rc.monster, usable ? 1 : 0);
    }
    if (!usable && getritualfx(rc.rnr, FX_NOMONMASTERYREQ, 0, 0) == 0 &&
        getritualfx(rc.rnr, FX_NOSUMSTRWARN, 0, 0) == 0)
      logwarning("*** failed to find legal summoning string for %s in %s\n", r.name, sqname(rc.cx, rc.cy));
  }
  snprintf(rc.sumstr, sizeof rc.sumstr, "%s", r.strings[index]);
  // The water star may send a Kraken instead when water lies next to the caster.
  if (getritualfx(rc.rnr, FX_ASTROLOGY, 0, 0) >= 1 && (starflags & STARFLAG_WATERSTAR) && rnd(100) < KRAKEN_CHANCE &&
      onmap(rc.cx, rc.cy) && squares[rc.cx][rc.cy].terrain >= 0 && rc.plane >= 0 && waternbors(rc.cx, rc.cy) >= 1)
    snprintf(rc.sumstr, sizeof rc.sumstr, "Kraken");
  // The requirement has been tested, so only the text after it is kept: "(12)Wolf" becomes "Wolf".
  // The ranges overlap, hence memmove, and the extra byte carries the terminator.
  if (rc.sumstr[0] == '(')
    if (const char *close = strchr(rc.sumstr, ')')) memmove(rc.sumstr, close + 1, strlen(close + 1) + 1);
  logdebug3("attrstr '%s' (%d/%d)\n", rc.sumstr, rc.monster, rc.kind);
}

static void startcast(ritualcast &rc, int32_t unr, int32_t rnr, int32_t x, int32_t y, int32_t power,
                      int32_t payafter) {
  // Fields not set below, such as terrbonus, direction and chanceflag, start at 0 through this.
  memset(&rc, 0, sizeof rc);
  const unit &u = unittab[unr];
  rc.unr = unr;
  rc.rnr = rnr;
  rc.power = power;
  rc.payafter = payafter;
  rc.interactive = x == RITXY_INTERACTIVE;
  rc.givenx = x;
  rc.giveny = y;
  rc.cnr = -1;
  for (int32_t c = 0; c <= comlast && rc.cnr < 0; c++)
    if (comtab[c].unr == unr) rc.cnr = c;
  rc.player = u.owner;
  // The target starts as the caster's own square and unit, so effects that run before any
  // targeting act there.
  rc.cx = rc.tx = u.x;
  rc.cy = rc.ty = u.y;
  rc.plane = getplane(u.x, u.y);
  rc.level = unitability(rc.cnr >= 0 ? comtab[rc.cnr].unr : -1, rittab[rnr].pow, FXBEST, nullptr, 0, nullptr);
  rc.targetunit = unr;
  rc.lasttarget = -1;
  rc.planereg = rc.plane;
  rc.benplayer = rc.player;
  rc.failplayer = PL_INDEPENDENTS;
  rc.promplayer = -1;
  astrologyvalues(getritualfx(rnr, FX_ASTROLOGY, 0, 0), rc.ctrlpct, rc.powpct);
  const int64_t ctrl = getritualfx(rnr, FX_DEFCTRL, 0, 0);
  rc.control = ctrl != 0 ? static_cast<int32_t>(ctrl) : DEFAULTCONTROL;
  rc.varterr = rc.fromterr = -1;
  rc.choosermode = 1;
  rc.chooserrange = 9999;
  rc.lastench = -1;
  rc.result = RITRESULT_DONE;
}

// What gplafx gives for the tint ability over the main planes, asking a
// unit's plane only when it has the ability: the others add nothing wherever
// they stand, and a unit's value does not depend on which units were asked
// before it.
static int32_t maintint() {
  int32_t sum = 0;
  abilityrun run;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp <= 0) continue;
    const int32_t v = runability(u, FX_TINTABILITY, FXSUM, run);
    if (v == 0) continue;
    const int32_t up = getplane(un.x, un.y);
    if (up >= 0 && planeincode(PLANES_MAIN, up)) sum += v;
  }
  return sum;
}

// Runs only for casts that were not cut short, so an aborted cast is neither paid for here nor
// counted.
static void closecast(ritualcast &rc) {
  if (rc.payafter) payritual(rc.player, rc.cnr, rc.rnr, rc.power, PAYMODE_VERBOSE);
  int16_t &count = playertab[rc.player].ritcast[rc.rnr];
  count = static_cast<int16_t>(std::min<int32_t>(count + 1, RITCAST_MAX));
  removebadfollowers(rc.cnr);
  horrormark(rc.cnr, rc.rnr);
  updatevision(rc.player, 0, 0, worldw - 1, worldh - 1);
  // Clearing every plane first lets the tint vanish once the last living unit that causes it is
  // gone.
  for (plane &pl : planes) pl.tint = 0;
  if (maintint() >= 1)
    for (int32_t p : TINTEDPLANES) {
      planes[p].tint = 1;
      memcpy(planes[p].tintcolour, TINT_RED, sizeof TINT_RED);
    }
  logdebug1("send %s to server\n", unittab[rc.unr].mnr >= 0 ? montab[unittab[rc.unr].mnr].name : "?");
  sendunittoserver(rc.player, rc.unr);
  if (rc.lasttarget >= 0 && rc.lasttarget != rc.unr) {
    const int32_t m = unittab[rc.lasttarget].mnr;
    logdebug1("send %s to server\n", m >= 0 ? montab[m].name : "?");
    sendunittoserver(rc.player, rc.lasttarget);
  }
  resetincomecache();
  resetdrawcache();
}

int32_t executeritual(int32_t unr, int32_t rnr, int32_t x, int32_t y, int32_t power, int32_t payafter) {
  // The checks run in this order because each guards the next access: unr before unittab, and the
  // owner before it indexes playertab in closecast.
  fatalif(rnr >= MAXRITUALS, "er: bad rnr");
  if (unr < 0 || unr >= MAXUNITS || rnr < 1) return RITRESULT_BAD;
  fatalif(unittab[unr].owner < 0, "exer: bad p");
  if (unittab[unr].x < 0 || unittab[unr].y < 0) return RITRESULT_BAD;
  // Local: an effect may cast another ritual.
  ritualcast rc;
  startcast(rc, unr, rnr, x, y, power, payafter);
  const ritual &r = rittab[rnr];
  logdebug1("executeritual: %s\n", r.name);
  choosesummonstring(rc);
  int32_t skip = 0, stop = 0;
  for (int32_t i = 0; i < RITUALFX; i++) {
    const int32_t c = r.fx[i].code;
    const int64_t v = r.fx[i].value;
    if (c <= 0) break;
    if (skip > 0) {
      skip--;
      continue;
    }
    // The branch length comes from the code itself, so the five ornext codes must stay
    // consecutive.
    if (c >= FX_ORNEXT && c < FX_ORNEXT + ORNEXT_MAX) {
      // A chance branch: the next N entries, and then nothing more; or none of them.
      const int32_t n = c - FX_ORNEXT + 1;
      // For ornext2 with value 30, a draw of 0 to 29 applies the next two entries and ends the
      // list; otherwise those two are skipped. The continue keeps the ornext entry out of its own
      // countdown.
      if (v > rnd(100)) {
        stop = n;
        continue;
      }
      skip = n;
    } else if (const int32_t slot = handlerslot(c); slot < 0) {
      logwarning("*** unknown ritual fx: %d (%s)\n", c, r.name);
      return RITRESULT_UNKNOWNFX;
    } else if (handlers[slot]) {
      // Returning here skips closecast, and nothing undoes what earlier entries have already
      // changed.
      if (const int32_t res = handlers[slot](rc, v); res < 0) return res;
    }
    // Skipped entries never get here, so they do not use up the countdown. The break still leads
    // to closecast.
    if (stop > 0 && --stop == 0) break;
  }
  closecast(rc);
  return rc.result;
}

// closecast adds its own 1 later, so a value of -1 leaves the count as it was: 5 becomes 4, then 5
// again.
static int32_t fxcastcount(ritualcast &rc, int64_t v) {
  int16_t &count = playertab[rc.player].ritcast[rc.rnr];
  count = static_cast<int16_t>(std::clamp<int64_t>(count + v, INT16_MIN, INT16_MAX));
  return 0;
}

// Only the result changes; the remaining entries and the closing steps still run.
static int32_t fxclosewin(ritualcast &rc, int64_t) {
  rc.result = RITRESULT_CLOSE;
  return 0;
}

static int32_t fxspecpow(ritualcast &rc, int64_t v) {
  if (v == ANIMALS_MINOR || v == ANIMALS_MAJOR) summonanimals(rc.cnr, static_cast<int32_t>(v));
  return 0;
}

// Clamped so that it stays a valid player slot; it replaces the independents set by startcast.
static int32_t fxfailplayer(ritualcast &rc, int64_t v) {
  rc.failplayer = static_cast<int32_t>(std::clamp<int64_t>(v, 0, MAXPLAYERS - 1));
  return 0;
}

// Tests the caster's square, unlike fxterrscale50, which tests the target square as earlier
// entries left it.
static int32_t fxterrboost(ritualcast &rc, int64_t v) {
  if (checktreq(static_cast<int32_t>(v), rc.cx, rc.cy)) rc.terrbonus++;
  return 0;
}

static int32_t fxterrscale50(ritualcast &rc, int64_t v) {
  // Adds percentage points to the astrology result: 120 becomes 170, not 180.
  if (checktreq(static_cast<int32_t>(v), rc.tx, rc.ty)) rc.powpct += 50;
  return 0;
}

// The effects of the cast itself; the effect families add theirs likewise.
static const struct installer {
  // Runs during static initialisation; the handler table is already zeroed by then, so no entry is
  // wiped afterwards. If a code is registered twice, the later call wins.
  installer() {
    setritualeffect(FX_CASTCOUNT, fxcastcount);
    setritualeffect(FX_CLOSEWIN, fxclosewin);
    setritualeffect(FX_SPECPOW, fxspecpow);
    setritualeffect(FX_FAILPLAYER, fxfailplayer);
    setritualeffect(FX_TERRBOOST, fxterrboost);
    setritualeffect(FX_TERRSCALE50, fxterrscale50);
    installcreatureeffects();
    installplaceeffects();
    installuniteffects();
    installsquareeffects();
  }
} installed;
