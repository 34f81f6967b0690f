/*
 * Handles the ritual effects that add creatures or turn them into others. The handlers pass
 * results on through the shared ritualcast: fxsummonfx leaves an ability code for fxplanesummon,
 * fxpromplayer a new owner for fxpromotion, and fxsacrscale a power percentage for summons, so the
 * handler that sets a value has to run before the one that reads it. promotion is the common
 * conversion routine, fed with the ritual's own strings by fxpromotion and with a list built on
 * the spot by upgrade. A summons that nobody answers still returns 0, whereas fxpromotion hands
 * negative results back.
 */
#include "magic/fxcreatures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classes/classfx.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/executeritual.h"
#include "magic/fxdead.h"
#include "magic/ritualreqs.h"
#include "magic/spells.h"
#include "magic/squareactions.h"
#include "magic/summoning.h"
#include "magic/summonstr.h"
#include "net/netsync.h"
#include "population/mainworld/wildgroups.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/uihooks.h"
#include "turn/messages.h"
#include "turn/squareclean.h"
#include "turn/stars.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

constexpr int32_t ABILITY_FOUND_MAX = 100000;  // an ability value above this does not count for a call
constexpr int32_t SACRIFICEKIND = 4;
constexpr int32_t SACRIFICE_OWNER = 24;
constexpr int32_t SACRSCALE_MIN = 101;
constexpr int32_t SIMULACRUM_CONTROL = 999;
constexpr uint64_t FLAGS2_SIMULACRUM = uint64_t{1} << 28;  // the copy
constexpr uint64_t FLAGS2_HASSIMULACRUM = uint64_t{1} << 29;  // the original
constexpr int32_t WILD_TREQ = -6;  // forests and jungles
constexpr int32_t WILD_DICE = 2, WILD_SIDES = 6;
constexpr int32_t ENCH_STALKERGUILD = 46, ENCH_ASSASSINGUILD = 34;
constexpr int32_t GUILDOWNER_BASE = 100;
constexpr int32_t PROMOTION_SHOWOWNER = 25;
constexpr int32_t PROMOTIONMARK = 178;
constexpr int32_t PROMOTION_NAME = 256;
constexpr int32_t FIRSTSPELL_LEVEL = 1;

// Saturates instead of wrapping, so an effect value beyond 32 bits becomes the nearest limit.
static int32_t toint(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The range test comes first because player indexes playertab; a number outside it is ignored.
void markautoastrology(int32_t player) {
  if (player >= 0 && player < MAXPLAYERS && gpfx(player, FX_AUTOASTROLOGY, 0) >= 1)
    playertab[player].pflags |= PFLAG_AUTOASTROLOGY;
}

static void noanswer() {
  if (!batshow) return;
  playfx(SMP_SUMMONED, 0);
  playfx(SMP_CONTROLFAILED, 0);
  showmsg(NOANSWER_MS, "No one answered the summoning");
}

// promotion calls this twice, for the arrival and for the closing title. The sound belongs to the
// arrival stage and plays even when no view hook is installed.
static void promotionview(int32_t player, int32_t x, int32_t y, int32_t stage, const char *title) {
  if (!batshow) return;
  if (stage == SUMVIEW_ARRIVAL) playfx(SMP_SUMMONED, 0);
  if (!summonviewhook) return;
  summonview v{x, y, PROMOTION_SHOWOWNER, player, stage, 1, {0}};
  snprintf(v.title, sizeof v.title, "%s", title);
  summonviewhook(v);
}

// The number of a leading "(n)" terrain requirement, -1 without one.
static int32_t treqprefix(const char *s) {
  if (s[0] != '(') return -1;
  // A minus sign counts when a digit follows it: "(-6)" gives -6, "(12)" gives 12 and "(x)" gives
  // -1. A written "(-1)" therefore reads the same as no requirement.
  const bool number = (s[1] >= '0' && s[1] <= '9') || (s[1] == '-' && s[2] >= '0' && s[2] <= '9');
  return number ? atoi(s + 1) : -1;
}

// Walks the list pair by pair, converting units until the maximum is used up, and records the unit
// numbers so that ownership, the title and the return value can be settled after the loop.
int32_t promotion(int32_t player, int32_t x, int32_t y, int32_t max, int32_t newowner, promotionlist list) {
  promotionview(player, x, y, SUMVIEW_ARRIVAL, "");
  if (max < 1 && max != PROMOTION_COMMANDER) {
    logwarning("*** bad promotion, nof 0\n");
    return PROMOTION_BADLIST;
  }
  int32_t converted[PROMOTION_KEPT];
  int32_t nconverted = 0;
  // The remaining allowance is shared by the pairs: with max 5, a first pair that converts 3
  // leaves 2 for the next.
  int32_t left = max;
  bool done = false;
  for (int32_t i = 0; i <= PROMOTION_LASTINDEX && list[i][0] && !done; i++) {
    int32_t kind = SSKIND_NONE;
    char from[PROMOTION_NAME], to[PROMOTION_NAME];
    // An entry that fails to decode, or whose kind is 1 or more, is passed over alone; the entry
    // after it is then tried as a source.
    if (decodess(list[i], from, sizeof from, &kind) < 0 || kind >= 1) continue;
    const int32_t treq = treqprefix(list[i]);
    // A source at PROMOTION_LASTINDEX has no room for a target, so it gets an empty one and ends
    // as a bad list.
    const char *target = i + 1 <= PROMOTION_LASTINDEX ? list[i + 1] : "";
    if (max == PROMOTION_COMMANDER) logdebug1("promotion2com %s -> %s (tr %d)\n", list[i], target, treq);
    else logdebug1("promotion %s -> %s, max %d\n", list[i], target, left);
    if (!target[0]) {
      logwarning("*** bad promotion %s %d\n", list[i], i);
      return PROMOTION_BADLIST;
    }
    decodess(target, to, sizeof to, nullptr);
    // Steps past the target before the terrain test, so that a failed requirement skips the whole
    // pair and the target is not taken for the next source.
    i++;
    if (treq != -1 && !checktreq(treq, x, y)) continue;
    // New unit numbers are appended behind those of earlier pairs. nconverted is capped at
    // PROMOTION_KEPT, so room cannot fall below 0.
    int32_t *out = converted + nconverted;
    const int32_t room = PROMOTION_KEPT - nconverted;
    const int32_t n = max == PROMOTION_COMMANDER ? convertnamedunits(player, x, y, from, to, 1, 1, out, room)
                                                 : convertnamedunits(player, x, y, from, to, left, 0, out, room);
    nconverted = std::min(PROMOTION_KEPT, nconverted + n);
    logdebug1("%d units converted\n", n);
    if (max == PROMOTION_COMMANDER) {
      // In commander mode the first pair that converts someone ends the walk.
      done = n >= 1;
    } else {
      left -= n;
      done = left <= 0;
    }
  }
  // A newowner outside the player range, such as the -1 that upgrade passes, leaves the owners as
  // they are. The units recorded in converted are the ones that change hands.
  if (newowner >= 0 && newowner < MAXPLAYERS)
    for (int32_t k = 0; k < nconverted; k++) unittab[converted[k]].owner = static_cast<int16_t>(newowner);
  if (batshow) {
    char title[SUMVIEW_TITLE_SIZE];
    snprintf(title, sizeof title, "%d units promoted", nconverted);
    for (int32_t k = 0; k < nconverted; k++) logdebug1("draw promotion fx on %s\n", unitname(converted[k]));
    promotionview(player, x, y, SUMVIEW_TITLE, title);
    removetempmen();
  }
  cleansq(x, y, 0);
  return nconverted > 0 ? converted[0] : -1;
}

// An upgrade string: units of the chosen monster, or one of the monster
// above it that learns a spell, rise one step. -1 when the string should
// summon instead.
static int32_t upgrade(ritualcast &rc, int64_t v) {
  const int32_t m = rc.monster;
  // Monster 0 names no rank to rise from: its string summons.
  if (m < 1 || m + 1 >= MAXMONSTERS) return -1;
  // The third row stays empty and ends the list that promotion reads.
  char list[3][RITUALSTRING_SIZE] = {};
  const int32_t k = countmonunits(rc.tx, rc.ty, m, rc.player);
  // With units of monster m present the pair is m to m + 1. With none, a unit that is already m +
  // 1 learns a spell and is paired with its own name, so that it still goes through promotion.
  if (k >= 1) {
    snprintf(list[0], RITUALSTRING_SIZE, "%s", montab[m].name);
    snprintf(list[1], RITUALSTRING_SIZE, "%s", montab[m + 1].name);
  } else if (k == 0) {
    const int32_t u = randomunitwithflags(rc.player, rc.tx, rc.ty, m + 1, 0, 0);
    if (u < 0) return -1;
    logdebug1("summoning, new spell to existing unit (%s)\n", unitname(u));
    learnrandomspell(u, MAINPATH, FIRSTSPELL_LEVEL);
    snprintf(list[0], RITUALSTRING_SIZE, "%s", montab[m + 1].name);
    snprintf(list[1], RITUALSTRING_SIZE, "%s", montab[m + 1].name);
  } else {
    return -1;
  }
  // From here the string counts as handled whatever promotion returned, so fxsummoning does not
  // summon as well.
  rc.targetunit = promotion(rc.player, rc.tx, rc.ty, toint(v), -1, list);
  return 0;
}

static int32_t fxsummoning(ritualcast &rc, int64_t v) {
  // upgrade is tried just for strings of the upgrade kind, and its -1 falls back to an ordinary
  // summons.
  if (rc.kind != SSKIND_UPGRADE || upgrade(rc, v) < 0) {
    const int32_t n = summonstr2(rc.unr, rc.power, -1, -1, -1, rc.sumstr, rc.control, rc.ctrlpct, rc.powpct,
                                 rc.terrbonus, rc.failplayer);
    if (n < 1) noanswer();
  }
  markautoastrology(rc.player);
  return 0;
}

static int32_t fxsacrscale(ritualcast &rc, int64_t) {
  const int32_t s = sqincome(SACRIFICE_OWNER, rc.tx, rc.ty, SACRIFICEKIND);
  // An income of 130 sets powpct to 130; at 100 or below the earlier percentage stands.
  if (s >= SACRSCALE_MIN) rc.powpct = s;
  return 0;
}

static int32_t fxraisedead(ritualcast &rc, int64_t) {
  raisedead(rc.cnr);
  return 0;
}

static int32_t fxraiseanimals(ritualcast &rc, int64_t) {
  raiseanimals(rc.cnr);
  return 0;
}

static int32_t fxfarsummon(ritualcast &rc, int64_t) {
  // benplayer comes from an earlier player-choosing effect. Without one the effect does nothing
  // and the cast goes on.
  if (rc.benplayer < 0) return 0;
  summonstr2(rc.unr, rc.power, rc.benplayer, rc.tx, rc.ty, rc.sumstr, rc.control, rc.ctrlpct, rc.powpct,
             rc.terrbonus, rc.failplayer);
  checkautoastrology(rc.benplayer);
  return 0;
}

static int32_t fxpromotion(ritualcast &rc, int64_t v) {
  const int32_t r = promotion(rc.player, rc.tx, rc.ty, toint(v), rc.promplayer, rittab[rc.rnr].strings);
  // Both "none converted" (-1) and PROMOTION_BADLIST leave before targetunit is overwritten.
  if (r < 0) return r;
  rc.targetunit = r;
  if (rc.promplayer >= 0) updatesqarmy(rc.tx, rc.ty);
  return 0;
}

static int32_t fxpromplayer(ritualcast &rc, int64_t v) {
  rc.promplayer = toint(v);
  return 0;
}

static int32_t fxsimulacrum(ritualcast &rc, int64_t) {
  unit &caster = unittab[rc.unr];
  if (caster.mnr < 0) return 0;
  // The copy is summoned by name and then given the caster's own monster number, so the two match
  // whichever monster the name led to.
  const int32_t nu = summoning2(rc.unr, montab[caster.mnr].name, SIMULACRUM_CONTROL, ONECOMMANDER, rc.failplayer);
  const int32_t nc = nu >= 0 ? unitcom(nu) : -1;
  if (nc < 0) return 0;
  unit &copy = unittab[nu];
  setunitmnr(copy, caster.mnr);
  if (rc.cnr >= 0) memcpy(comtab[nc].name, comtab[rc.cnr].name, sizeof comtab[nc].name);
  // The copy keeps the caster's spells and memorised spells but has its ritual list cleared.
  memset(comtab[nc].rituals, 0, sizeof comtab[nc].rituals);
  memcpy(copy.spells, caster.spells, sizeof copy.spells);
  memcpy(copy.memspells, caster.memspells, sizeof copy.memspells);
  copy.flags2 |= FLAGS2_SIMULACRUM;
  caster.flags2 |= FLAGS2_HASSIMULACRUM;
  // Sent last, once the name, spells and flags are in place.
  sendunittoserver(rc.player, nu);
  return 0;
}

static int32_t fxsummonfx(ritualcast &rc, int64_t v) {
  rc.summonfx = toint(v);
  return 0;
}

static int32_t fxplanesummon(ritualcast &rc, int64_t v) {
  const int32_t a = rc.summonfx;
  int32_t brought = -1;
  // Without an ability code from fxsummonfx there is nothing to search for, and the cast ends as
  // unanswered.
  if (a < 1) {
    logdebug1("planesummon frq %d, tunr %d\n", a, -1);
  } else {
    const int32_t u = findunitbyability(PL_INDEPENDENTS, toint(v), -1, -1, a, 1, ABILITY_FOUND_MAX, 1);
    logdebug1("planesummon frq %d, tunr %d\n", a, u);
    if (u >= 0) {
      brought = summonunit(rc.unr, u, rc.control);
      checkautoastrology(rc.player);
    }
  }
  if (brought < 0) noanswer();
  return 0;
}

// A random living unit of any owner, off plane 10, with the ability in 1..100000.
static int32_t randomunitwithability(int32_t id) {
  // Sized for the whole unit table, so no count check is needed. Being static, it is overwritten
  // by the next call.
  static int32_t found[MAXUNITS];
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.owner < 0) continue;
    const int32_t p = getplane(s.x, s.y);
    if (p < 0 || p == PLANE_VELTMARK2) continue;
    const int32_t a = unitability(u, id, FXBEST, nullptr, 0, nullptr);
    if (a >= 1 && a <= ABILITY_FOUND_MAX) found[n++] = u;
  }
  return n == 0 ? -1 : found[rnd(n)];
}

static int32_t fxsumallfx(ritualcast &rc, int64_t v) {
  const unit &caster = unittab[rc.unr];
  // With v of 1 or more a new unit is drawn on each pass; otherwise the target left by an earlier
  // effect is used again. The first failed summons ends the loop.
  for (int32_t pass = 0; pass < SUMALLFX_PASSES; pass++) {
    if (v >= 1) rc.targetunit = randomunitwithability(toint(v));
    const int32_t t = rc.targetunit;
    int32_t brought = -1;
    // A unit already beside the caster is passed over, and the pass still counts.
    if (t >= 0 && unittab[t].x == caster.x && unittab[t].y == caster.y) continue;
    logdebug1("sumallfx frq %d, tunr %d\n", toint(v), t);
    if (t >= 0) brought = summonunit(rc.unr, t, rc.control);
    if (brought < 0) {
      // A failure on a later pass is silent, since earlier passes have already had their turn.
      if (pass == 0) noanswer();
      break;
    }
  }
  rc.summonfx = toint(v);
  markautoastrology(rc.player);
  return 0;
}

static int32_t fxcallofthewild(ritualcast &rc, int64_t v) {
  // v is a percentage per square: at 30, draws 0 to 29 pass. The draw comes first in the
  // condition, so reordering the tests would change how many random numbers are used.
  const plane &pl = planes[PLANE_VELTMARK];
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
      if (rnd(100) < v && squares[x][y].owner != rc.player && checktreq(WILD_TREQ, x, y))
        popforest(x, y, rolldiceopen(WILD_SIDES, WILD_DICE));
  msg(rc.player, MSGTO_NOTALLIED, -1, -1, 0, 0, "Call of the Wild",
      "Suddenly huge numbers of animals and other critters have appeared in Forests and Jungles all over Veltmark.");
  return 0;
}

// Marks a guild assassin with the player it serves, in the first slot that
// is free or already holds the mark.
static void markguildowner(int32_t u, int32_t value) {
  unit &s = unittab[u];
  for (int32_t k = 0; k < MAXUFX; k++) {
    if (s.ufx[k] != 0 && s.ufx[k] != -1 && s.ufx[k] != FX_GUILDOWNER) continue;
    // Using a slot that held 0 writes a 0 into the next one, so a 0 still follows the entry. A
    // slot holding -1 or the mark itself leaves its neighbour alone.
    if (s.ufx[k] == 0 && k + 1 < MAXUFX) s.ufx[k + 1] = 0;
    s.ufx[k] = FX_GUILDOWNER;
    s.ufxval[k] = value;
    return;
  }
}

static int32_t fxstartass(ritualcast &rc, int64_t v) {
  logdebug1("startass (%d)\n", toint(v));
  static int32_t placed[STARTASS_KEPT];
  int32_t n = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const char *name = nullptr;
      // A failed stalker roll still leaves a chance of an assassin. On a square with both guilds
      // and v 50, that is 50% stalker, 25% assassin and 25% nobody.
      if (findench(rc.player, ENCH_STALKERGUILD, x, y) >= 0 && rnd(100) < v) name = "Guild Stalker";
      else if (findench(rc.player, ENCH_ASSASSINGUILD, x, y) >= 0 && rnd(100) < v) name = "Guild Assassin";
      if (!name) continue;
      const int32_t u = populate(x, y, name, POP_COMMANDER, rc.player, -1);
      if (u < 0) continue;
      // Serving player 3 is stored as 103.
      markguildowner(u, rc.benplayer + GUILDOWNER_BASE);
      logdebug1("  startass %d,%d = %s\n", x, y, unitname(u));
      // Units past STARTASS_KEPT are still placed and marked; the list just stops growing so that
      // it stays within its array.
      if (n < STARTASS_KEPT) placed[n++] = u;
    }
  sendunitstoserver(rc.player, n, placed);
  markautoastrology(rc.player);
  return 0;
}

static int32_t fxapeposs(ritualcast &rc, int64_t v) {
  apeposs(rc.cnr, toint(v));
  return 0;
}

// The handlers are static and reached through these registrations, so a new one needs its line
// here.
void installcreatureeffects() {
  setritualeffect(FX_SUMMONING, fxsummoning);
  setritualeffect(FX_SACRSCALE, fxsacrscale);
  setritualeffect(FX_RAISEDEAD, fxraisedead);
  setritualeffect(FX_RAISEANIMALS, fxraiseanimals);
  setritualeffect(FX_FARSUMMON, fxfarsummon);
  setritualeffect(FX_PROMOTION, fxpromotion);
  setritualeffect(FX_PROMPLAYER, fxpromplayer);
  setritualeffect(FX_SIMULACRUM, fxsimulacrum);
  setritualeffect(FX_SUMMONFX, fxsummonfx);
  setritualeffect(FX_PLANESUMMON, fxplanesummon);
  setritualeffect(FX_SUMALLFX, fxsumallfx);
  setritualeffect(FX_CALLOFTHEWILD, fxcallofthewild);
  setritualeffect(FX_STARTASS, fxstartass);
  setritualeffect(FX_APEPOSS, fxapeposs);
}
