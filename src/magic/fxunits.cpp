/*
 * Carries out the parts of a ritual that pick a unit and change it: its abilities, flags, health,
 * shape, items, spells and known rituals. A picking entry sets targetunit in the cast record, and
 * the entries after it act on that unit and note it in lasttarget so that it reaches the server.
 * Other handlers work on the caster's own unit or commander instead. Some entries come in pairs
 * whose order matters: FX_SELECTFX before FX_SETFX, and FX_SETVAR before FX_BENTARGVAR. A return
 * of 0 lets the cast go on, while a RITRESULT_ code ends it.
 */
#include "magic/fxunits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "battle/hit.h"
#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/ritknowledge.h"
#include "magic/spells.h"
#include "magic/summoning.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/afflictions.h"
#include "units/combat.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/treq.h"

constexpr int32_t CHOOSEFX_MAX = 99999;
constexpr int32_t CHOOSEFX_ANYONE = -1;     // FX_CHOOSEFXTARG: any unit, shown as the defender sees it
constexpr int32_t CHOOSEUNIT_NORMAL = 0;
constexpr int32_t MIRROR_FIRST = 1, MIRROR_LAST = 9;
constexpr int32_t TRANSFORM_TWICE = 2;      // FX_TRANSFORMTARG: a second step up while below the caster
constexpr int32_t TRANSFORM_SHOWOWNER = 25;
constexpr int32_t ARTIFACT_RARECHANCE = 10;
constexpr int32_t ARTIFACT_WIDETRIES = 5;   // the last tries seek constructs by inanimate bodies alone
constexpr uint64_t CONSTRUCTBODY = SPEC_NOHEAL | SPEC_INANIMATE;
constexpr int32_t SPELLLEVELS = 3;
constexpr int32_t FADING_SILENT = -1;

static int32_t toint(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Logs the reason and hands the code back, so a handler can end the cast in one return statement.
static int32_t fail(const char *line, int32_t result) {
  logdebug1("%s\n", line);
  return result;
}

// Checks the index range alone, which is enough to index unittab. It does not say that the unit is
// alive.
static bool hastarget(const ritualcast &rc) { return rc.targetunit >= 0 && rc.targetunit < MAXUNITS; }

static int32_t notarget() { return fail("ritual aborted due to no good target unit", RITRESULT_NOTARGET); }

// The unit was changed: it goes to the server when the cast closes.
static void changed(ritualcast &rc) { rc.lasttarget = rc.targetunit; }

static int32_t fxmirrortarg(ritualcast &rc, int64_t v) {
  // A plain value gives a range of one, so 3 seeks exactly 3, while MIRROR_ANY widens it to 1
  // through 9.
  const int32_t lo = v == MIRROR_ANY ? MIRROR_FIRST : toint(v), hi = v == MIRROR_ANY ? MIRROR_LAST : toint(v);
  // The search is on the caster's square, not the target square. On failure targetunit is left
  // negative, so it names no unit.
  rc.targetunit = randomunitonsq(rc.cx, rc.cy, FX_MIRRORVALUE, lo, hi);
  if (rc.targetunit < 0) return fail("ritual aborted due to no available mirror", RITRESULT_NOMIRROR);
  return 0;
}

static int32_t fxchoosefxtarg(ritualcast &rc, int64_t v) {
  const int32_t id = toint(v);
  int32_t u = -1;
  if (!rc.interactive) {
    // Without a human the pick is random among units whose ability value lies from 1 to the
    // maximum.
    u = randomunitonsq(rc.tx, rc.ty, id, 1, CHOOSEFX_MAX);
  } else {
    u = chooseunit("Select Target Unit", rc.tx, rc.ty, CHOOSEUNIT_NORMAL, id == CHOOSEFX_ANYONE ? -1 : curplayer);
    // The human may pick any unit shown, so the choice is checked here for the ability. An id
    // below 1 asks for no ability and skips that test. A bad pick counts as a cancelled one.
    if (u >= MAXUNITS || (u >= 0 && id >= 1 && unitability(u, id, FXSUM, nullptr, 0, nullptr) < 1)) u = -1;
  }
  if (u < 0) return fail("ritual aborted, no good target unit selected", RITRESULT_NOTARGET);
  // Set only after success, so a failed choice keeps the former target.
  rc.targetunit = u;
  return 0;
}

// A candidate is a living unit on the square whose monster name equals one of the ritual's
// strings, ignoring case. The list of strings ends at the first empty one. The caller must pass a
// valid ritual number, as only the unit side is range checked.
bool montargcandidate(int32_t unr, int32_t rnr, int32_t x, int32_t y) {
  if (unr < 0 || unr >= MAXUNITS) return false;
  const unit &u = unittab[unr];
  if (u.hp <= 0 || u.x != x || u.y != y || u.mnr < 0 || u.mnr >= MAXMONSTERS) return false;
  const ritual &r = rittab[rnr];
  for (int32_t k = 0; k < RITUALSTRINGS && r.strings[k][0]; k++)
    if (strcasecmp(montab[u.mnr].name, r.strings[k]) == 0) return true;
  return false;
}

// Draws unit numbers at random, up to MONTARG_DRAWS times, until one is a candidate. With 100
// units and one candidate each draw hits once in 100, so the answer can be -1 although a candidate
// stands there. Candidates are worked out once beforehand, which makes each draw a mere table
// lookup.
int32_t montarg(int32_t rnr, int32_t x, int32_t y) {
  const int32_t n = unitlast + 1;
  // A draw below two units makes no draw at all: the one answer holds for every try.
  if (n < 2) return montargcandidate(0, rnr, x, y) ? 0 : -1;
  std::vector<uint8_t> candidate(static_cast<size_t>(n), 0);
  bool any = false;
  for (int32_t u = 0; u < n; u++) {
    candidate[static_cast<size_t>(u)] = montargcandidate(u, rnr, x, y) ? 1 : 0;
    any = any || candidate[static_cast<size_t>(u)];
  }
  if (!any) {
    // No draw could succeed, so the generator is moved on by the full number of draws without
    // making them. Dropping this would shift the random numbers that follow.
    skiprnd(MONTARG_DRAWS);
    return -1;
  }
  // Draws run on a copy of the generator's state. It must be stored back before other code draws,
  // or the same numbers would come again.
  randstate s = rndstate();
  int32_t found = -1;
  for (int32_t d = 0; d < MONTARG_DRAWS && found < 0; d++) {
    const int32_t u = rndfrom(s, n);
    if (candidate[static_cast<size_t>(u)]) found = u;
  }
  setrndstate(s);
  return found;
}

static int32_t fxmontarg(ritualcast &rc, int64_t) {
  const int32_t u = montarg(rc.rnr, rc.tx, rc.ty);
  if (u < 0) return fail("ritual aborted, no good target unit selected", RITRESULT_NOTARGET);
  rc.targetunit = u;
  logdebug1("montarg = %s\n", unitname(u));
  return 0;
}

static int32_t fxselectfx(ritualcast &rc, int64_t v) {
  // Kept in the cast for later FX_SETFX entries. It is not cleared on use, so one selection can
  // serve several of them.
  rc.selectfx = toint(v);
  return 0;
}

static int32_t fxsetfx(ritualcast &rc, int64_t v) {
  // An ability must have been selected earlier in the cast, and this is tested before the target.
  if (rc.selectfx < 1) return fail("ritual aborted due to no selectfx", RITRESULT_NOSELECTFX);
  if (!hastarget(rc)) return notarget();
  setextraability(rc.targetunit, rc.selectfx, toint(v));
  changed(rc);
  return 0;
}

static int32_t fxfillmirror(ritualcast &rc, int64_t v) {
  if (!hastarget(rc)) return notarget();
  int32_t fill = toint(v);
  if (v == MIRROR_ANY) {
    // The unit's own best ammunition value decides the filling, and the default steps in when it
    // has none. Both fill slots get the same value.
    fill = unitability(rc.targetunit, FX_MIRRORAMMO, FXBEST, nullptr, 0, nullptr);
    if (fill == 0) fill = MIRRORFILL_DEFAULT;
  }
  setextraability(rc.targetunit, FX_MIRRORFILL1, fill);
  setextraability(rc.targetunit, FX_MIRRORFILL2, fill);
  changed(rc);
  return 0;
}

static void logbits(const char *what, int32_t u, int64_t v) {
  const uint64_t bits = static_cast<uint64_t>(v);
  // The log prints 32 bits at a time, so the mask is split with the high half first: bit 32 and
  // bit 1 together show as 1 2.
  logdebug1("%s = %s (attr %x %x)\n", what, fullunitname(u), static_cast<uint32_t>(bits >> 32),
            static_cast<uint32_t>(bits));
}

static int32_t fxbentarg(ritualcast &rc, int64_t v) {
  if (!hastarget(rc)) return notarget();
  logbits("bentarg", rc.targetunit, v);
  // Bits are only added, so flags the unit already has survive. fxafftarg does the same on the
  // other flag word.
  unittab[rc.targetunit].flags2 |= static_cast<uint64_t>(v);
  changed(rc);
  return 0;
}

static int32_t fxsetvar(ritualcast &rc, int64_t v) {
  rc.varterr = toint(v);
  return 0;
}

static int32_t fxbentargvar(ritualcast &rc, int64_t v) {
  if (!hastarget(rc)) return notarget();
  unit &u = unittab[rc.targetunit];
  // The terrain is tested where the unit stands, which need not be the target square. A mismatch
  // leaves the unit alone and the cast goes on.
  if (checktreq(rc.varterr, u.x, u.y)) {
    u.flags2 |= static_cast<uint64_t>(v);
    changed(rc);
  }
  return 0;
}

static int32_t fxbentargall(ritualcast &rc, int64_t v) {
  if (!hastarget(rc)) return notarget();
  const uint64_t bits = static_cast<uint64_t>(v);
  unittab[rc.targetunit].flags2 |= bits;
  // A commander's blessing reaches its whole army.
  if (const int32_t c = unitcom(rc.targetunit); c >= 0)
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].fol == c) unittab[u].flags2 |= bits;
  changed(rc);
  return 0;
}

static int32_t fxafftarg(ritualcast &rc, int64_t v) {
  if (!hastarget(rc)) return notarget();
  logbits("afftarg", rc.targetunit, v);
  unittab[rc.targetunit].flags |= static_cast<uint64_t>(v);
  changed(rc);
  return 0;
}

static int32_t fxcureoneaff(ritualcast &rc, int64_t v) {
  // The roll comes first, so a random number is used up even when there is no target.
  if (rnd(100) < v && hastarget(rc)) {
    healaffliction(rc.targetunit);
    resetfollowercount(unitcom(rc.targetunit));
    changed(rc);
  }
  return 0;
}

static int32_t fxkilltarg(ritualcast &rc, int64_t v) {
  if (!hastarget(rc)) return 0;
  const int32_t u = rc.targetunit;
  // The commander number is read before the blow, since the unit may be gone by the time the
  // follower count is reset.
  const int32_t c = unitcom(u);
  // Below KILLTARG_OUTRIGHT the value is damage and the unit is marked as changed. From there on
  // the unit is killed whatever its health, and the server is told by a message of its own.
  if (v < KILLTARG_OUTRIGHT) {
    hit(u, toint(v));
    changed(rc);
  } else {
    sendkillunit(rc.player, u);
    killunit(u);
  }
  resetfollowercount(c);
  return 0;
}

static int32_t fxunfollowtarg(ritualcast &rc, int64_t) {
  if (!hastarget(rc)) return 0;
  setunitfol(rc.targetunit, FOL_NONE);
  changed(rc);
  return 0;
}

// The unit's present square becomes its home. Callers check the target first.
static void movehome(ritualcast &rc) {
  unit &u = unittab[rc.targetunit];
  u.origx = static_cast<int16_t>(u.x);
  u.origy = static_cast<int16_t>(u.y);
  changed(rc);
}

static int32_t fxupdatehome(ritualcast &rc, int64_t) {
  if (hastarget(rc)) movehome(rc);
  return 0;
}

static int32_t fxupdhomeifterr(ritualcast &rc, int64_t v) {
  // The order of the tests matters: the target check must pass before its coordinates are read
  // from unittab.
  if (hastarget(rc) && checktreq(toint(v), unittab[rc.targetunit].x, unittab[rc.targetunit].y)) movehome(rc);
  return 0;
}

static int32_t fxinsanity(ritualcast &rc, int64_t v) {
  if (!hastarget(rc)) return 0;
  const int32_t c = unitcom(rc.targetunit);
  // Insanity is kept on the commander record, so a target that is no commander is passed over.
  if (c < 0) return 0;
  com &cm = comtab[c];
  // A negative value heals: 3 with value -5 stops at 0. The clamp before the cast also keeps large
  // values within 16 bits.
  cm.insanity = static_cast<int16_t>(std::clamp<int64_t>(cm.insanity + v, 0, INSANITY_MAX));
  return 0;
}

// The battle view of the square while a unit takes its new shape.
static void transformview(const ritualcast &rc, int32_t stage, const char *title) {
  if (!batshow) return;
  // Played before the hook is tested, so the arrival is heard even when no view is installed.
  if (stage == SUMVIEW_ARRIVAL) playfx(SMP_SUMMONED, 0);
  if (!summonviewhook) return;
  summonview view{rc.tx, rc.ty, TRANSFORM_SHOWOWNER, rc.player, stage, 1, {0}};
  snprintf(view.title, sizeof view.title, "%s", title);
  summonviewhook(view);
}

static int32_t fxtransformtarg(ritualcast &rc, int64_t v) {
  if (!hastarget(rc)) return notarget();
  if (rc.tx < 0 || rc.ty < 0) return fail("ritual aborted due to no good target location", RITRESULT_NOTARGET);
  // The name is resolved before anything is touched, so an unknown monster ends the cast with the
  // unit as it was.
  const int32_t m = mn2n(rc.sumstr, 0);
  if (m < 0) {
    logwarning("*** no monster called %s\n", rc.sumstr);
    return RITRESULT_NOMONSTER;
  }
  transformview(rc, SUMVIEW_ARRIVAL, "");
  const int32_t t = rc.targetunit;
  unit &u = unittab[t];
  setunitmnr(u, m);
  // Health is refilled to the new shape's maximum, whatever wounds the unit had.
  u.hp = static_cast<int16_t>(getmaxhp(t));
  // A second step while the new shape stays below the caster's own level.
  if (v == TRANSFORM_TWICE)
    for (int32_t k = 0; k < 2; k++)
      if (unitability(t, rittab[rc.rnr].pow, FXBEST, nullptr, 0, nullptr) < rc.level && u.mnr + 1 < MAXMONSTERS) {
        // Moves to the next entry of montab, so it relies on stronger shapes following weaker ones
        // there. Each of the two passes tests the unit afresh: for a caster of level 3, a shape of
        // level 2 followed by one of level 3 steps once, and the second pass does nothing.
        setunitmnr(u, u.mnr + 1);
        u.hp = static_cast<int16_t>(getmaxhp(t));
      }
  // Done once the shape is final, so that the items are checked against the body the unit keeps.
  enforceitems(t);
  changed(rc);
  char title[SUMVIEW_TITLE_SIZE];
  snprintf(title, sizeof title, "%s created", unitname(t));
  transformview(rc, SUMVIEW_TITLE, title);
  return 0;
}

// The item name of a ritual string "|name", null for any other string.
static const char *itemstring(const char *s) { return s[0] == RITEQUIP_MARK && s[1] ? s + 1 : nullptr; }

static int32_t fxritequipall(ritualcast &rc, int64_t) {
  if (!hastarget(rc)) return 0;
  const ritual &r = rittab[rc.rnr];
  // The strings may mix item names with others, and those without the mark are skipped.
  for (int32_t k = 0; k < RITUALSTRINGS && r.strings[k][0]; k++)
    if (const char *name = itemstring(r.strings[k])) giveitembyname(rc.targetunit, name);
  changed(rc);
  return 0;
}

static int32_t fxrandomritequip(ritualcast &rc, int64_t) {
  if (!hastarget(rc)) return 0;
  const ritual &r = rittab[rc.rnr];
  int32_t n = 0;
  for (int32_t k = 0; k < RITUALSTRINGS && r.strings[k][0]; k++)
    if (itemstring(r.strings[k])) n++;
  // Counting first gives each item string an equal chance. The second loop then counts the pick
  // down over item strings alone: with "|a", "b", "|c" and a pick of 1, "|a" lowers it to 0, "b"
  // is skipped and "|c" is given. With no item strings nothing can match, whatever was drawn.
  int32_t pick = rnd(n);
  for (int32_t k = 0; k < RITUALSTRINGS && r.strings[k][0]; k++) {
    const char *name = itemstring(r.strings[k]);
    if (name && pick-- == 0) {
      giveitembyname(rc.targetunit, name);
      changed(rc);
      break;
    }
  }
  return 0;
}

// A random living unit of the player on the square whose body has all the
// bits: the holders of items meant for constructs.
static int32_t randomconstruct(int32_t player, int32_t x, int32_t y, uint64_t body) {
  // One buffer shared by all calls, so the function must not be entered twice at once. Units
  // beyond its size are never considered, which favours low unit numbers on a crowded square.
  static int32_t found[MAXRANDOMUNITS];
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast && n < MAXRANDOMUNITS; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.owner != player || s.x != x || s.y != y || s.mnr < 0 || s.mnr >= MAXMONSTERS) continue;
    if ((montab[s.mnr].spec & body) == body) found[n++] = u;
  }
  // An empty result makes no draw, which the early jump in fxcreateartifact relies on.
  return n == 0 ? -1 : found[rnd(n)];
}

static int32_t fxcreateartifact(ritualcast &rc, int64_t v) {
  const int32_t paths = toint(v);
  int32_t item = -1;
  for (int32_t d = 0; d < ARTIFACT_DRAWS && item < 0; d++) {
    const int32_t i = randomitem(-1, -1, ARTIFACT_RARECHANCE, 0, 0);
    // An item without paths fits any request. Otherwise it must have all the paths asked for: for
    // a mask of 5, an item with 7 fits and one with 4 does not.
    if (i >= 0 && (itemtab[i].pathmask == 0 || (itemtab[i].pathmask & paths) == paths)) item = i;
  }
  if (item < 0) {
    logwarning("**** no good magic item found\n");
    return RITRESULT_NOTARGET;
  }
  fadingmsg(FADING_SILENT, "%s created", itemtab[item].name);
  // Items that give false life go to constructs alone, so for them the caster is not tried first.
  const bool forconstructs = itemability(item, FX_FALSELIFE, 0) != 0;
  // The caster first, then other holders of its side on its square, until one
  // takes the item. A search that finds nobody finds nobody on every later
  // try without a draw, so it stops there (or, for constructs, goes on to the
  // wider search of the last tries).
  for (int32_t t = 0; t < ARTIFACT_HOLDERTRIES; t++) {
    const bool wide = t >= ARTIFACT_HOLDERTRIES - ARTIFACT_WIDETRIES;
    int32_t holder = -1;
    if (!forconstructs) holder = t == 0 ? rc.unr : randomnamedunit(rc.player, rc.cx, rc.cy, "");
    else holder = randomconstruct(rc.player, rc.cx, rc.cy, wide ? SPEC_INANIMATE : CONSTRUCTBODY);
    if (holder < 0) {
      if (!forconstructs && t > 0) break;
      // The loop's own increment still follows, so this lands on the first wide try. With 20 tries
      // and 5 wide ones, t is set to 14 and goes on at 15.
      if (forconstructs && !wide) t = ARTIFACT_HOLDERTRIES - ARTIFACT_WIDETRIES - 1;
      continue;
    }
    // A negative answer means the unit did not take the item, and the next try looks for another
    // holder. If nobody takes it, the cast still goes on.
    if (equipitem(holder, item) >= 0) {
      if (holder != rc.unr) rc.lasttarget = holder;
      break;
    }
  }
  return 0;
}

static int32_t fxnewrit(ritualcast &rc, int64_t v) {
  learnrituals(rc.cnr, rittab[rc.rnr].pow, toint(v));
  return 0;
}

// Teaches the ritual that lies v places after the current one: ritual 120 with value 3 gives 123,
// held within the table. The first slot below 1 is the end of the commander's list, and a full
// list is left unchanged.
static int32_t fxgainrit(ritualcast &rc, int64_t v) {
  if (rc.cnr < 0) return 0;
  com &c = comtab[rc.cnr];
  for (int32_t k = 0; k < MAXCOMRITUALS; k++) {
    if (c.rituals[k] >= 1) continue;
    c.rituals[k] = static_cast<int16_t>(std::clamp<int64_t>(rc.rnr + v, 0, MAXRITUALS - 1));
    // Slots behind the old end may still hold numbers from before fxforgetrits, so the end mark
    // must be written anew or those rituals would come back.
    if (k + 1 < MAXCOMRITUALS) c.rituals[k + 1] = 0;
    return 0;
  }
  return 0;
}

static int32_t fxforgetcurrit(ritualcast &rc, int64_t) {
  forgetritual(rc.cnr, rc.rnr);
  return 0;
}

static int32_t fxforgetrits(ritualcast &rc, int64_t) {
  // A zero in the first slot ends the list there, which forgets everything without clearing the
  // slots behind it.
  if (rc.cnr >= 0) comtab[rc.cnr].rituals[0] = 0;
  return 0;
}

static int32_t fxlevelup(ritualcast &rc, int64_t v) {
  // The value is a ceiling: with 3, a caster of level 2 rises and one of level 3 gains nothing,
  // yet the ritual does not fail.
  if (rc.level < v) levelpath(rc.unr);
  return 0;
}

static int32_t fxlevelupmon(ritualcast &rc, int64_t v) {
  if (rc.level >= v) return 0;
  int32_t before[SPELLPATHS];
  // The levels must be noted before the shape changes, because afterwards they can no longer be
  // read from the unit.
  for (int32_t p = 0; p < SPELLPATHS; p++) before[p] = basepathlevel(rc.unr, p);
  const int32_t m = mn2n(rc.sumstr, 0);
  if (m >= 1) {
    unit &u = unittab[rc.unr];
    setunitmnr(u, m);
    u.hp = static_cast<int16_t>(getmaxhp(rc.unr));
    for (int32_t p = 0; p < SPELLPATHS; p++) {
      const int32_t after = basepathlevel(rc.unr, p);
      // Teaches one spell step for each level gained: a path going from 1 to 3 learns for levels 2
      // and 3. A path that stayed or fell runs no pass.
      for (int32_t level = before[p] + 1; level <= after; level++) learnpathspell(rc.unr, p, level);
    }
    updatememspells(rc.unr);
  }
  // Runs even when the monster name was not found and the shape stayed the same.
  relearnpathrituals(rc.cnr);
  return 0;
}

static int32_t newspell(ritualcast &rc, int64_t v, int32_t level) {
  learnrandomspell(rc.unr, toint(v), level);
  return 0;
}
// The handler gets only the effect's value, so the spell level is fixed by giving each level its
// own handler.
static int32_t fxnewspell1(ritualcast &rc, int64_t v) { return newspell(rc, v, 1); }
static int32_t fxnewspell2(ritualcast &rc, int64_t v) { return newspell(rc, v, 2); }
static int32_t fxnewspell3(ritualcast &rc, int64_t v) { return newspell(rc, v, SPELLLEVELS); }

// The value 1 or more is charged as it stands, and 0 and -1 change nothing. Below that, one is
// taken off for the marker: -2 gives back 1 point and -3 gives back 2.
static int32_t fxapcost(ritualcast &rc, int64_t v) {
  // -1 marks a ritual that takes no action point; lower values give some back.
  if (v >= 1) addcomapused(rc.cnr, 0, toint(v));
  else if (v < -1) addcomapused(rc.cnr, 0, toint(v + 1));
  return 0;
}

void installuniteffects() {
  // FX_CASTERTARG needs no handler: the target starts as the caster's own unit.
  setritualeffect(FX_MIRRORTARG, fxmirrortarg);
  setritualeffect(FX_CHOOSEFXTARG, fxchoosefxtarg);
  setritualeffect(FX_MONTARG, fxmontarg);
  setritualeffect(FX_SELECTFX, fxselectfx);
  setritualeffect(FX_SETFX, fxsetfx);
  setritualeffect(FX_FILLMIRROR, fxfillmirror);
  setritualeffect(FX_BENTARG, fxbentarg);
  setritualeffect(FX_SETVAR, fxsetvar);
  setritualeffect(FX_BENTARGVAR, fxbentargvar);
  setritualeffect(FX_BENTARGALL, fxbentargall);
  setritualeffect(FX_AFFTARG, fxafftarg);
  setritualeffect(FX_CUREONEAFF, fxcureoneaff);
  setritualeffect(FX_KILLTARG, fxkilltarg);
  setritualeffect(FX_UNFOLLOWTARG, fxunfollowtarg);
  setritualeffect(FX_UPDATEHOME, fxupdatehome);
  setritualeffect(FX_UPDHOMEIFTERR, fxupdhomeifterr);
  setritualeffect(FX_INSANITY, fxinsanity);
  setritualeffect(FX_TRANSFORMTARG, fxtransformtarg);
  setritualeffect(FX_RITEQUIPALL, fxritequipall);
  setritualeffect(FX_RANDOMRITEQUIP, fxrandomritequip);
  setritualeffect(FX_CREATEARTIFACT, fxcreateartifact);
  setritualeffect(FX_NEWRIT, fxnewrit);
  setritualeffect(FX_GAINRIT, fxgainrit);
  setritualeffect(FX_FORGETCURRIT, fxforgetcurrit);
  setritualeffect(FX_FORGETRITS, fxforgetrits);
  setritualeffect(FX_LEVELUP, fxlevelup);
  setritualeffect(FX_LEVELUPMON, fxlevelupmon);
  setritualeffect(FX_NEWSPELL1, fxnewspell1);
  setritualeffect(FX_NEWSPELL2, fxnewspell2);
  setritualeffect(FX_NEWSPELL3, fxnewspell3);
  setritualeffect(FX_APCOST, fxapcost);
}
