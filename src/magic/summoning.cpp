/*
 * Brings creatures to a square and settles whose they are. A summoning makes new units or fetches
 * a unique one, leaves them with the failure owner, records their creator and then rolls for
 * control: success hands them to the summoner's side, failure leaves a pending battle. Pulling one
 * existing unit takes the same path with its old owner in the failure role, while plain placement
 * skips the roll. Once the arrival view has borrowed the battle globals, they must be put back
 * before returning. The functions that make units share one static list of them.
 */
#include "magic/summoning.h"

#include <algorithm>
#include <cstdio>

#include "battle/battlestate.h"
#include "classes/players.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/translate.h"
#include "units/ability.h"
#include "units/checker.h"
#include "units/combat.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/limits.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/squarequeries.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "worldgen/planes.h"

// Null until a display sets it; showsummon tests it at each stage, so a summoning has the same
// result with or without a view.
void (*summonviewhook)(const summonview &view) = nullptr;

constexpr int32_t ARRIVAL_SLICES = 1;
// What arrived and how the control roll went stay four times as long as the bare arrival picture.
constexpr int32_t TITLE_SLICES = 4;

// Translations keep the original's conversion specifiers, so a translated
// format takes the same arguments.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

// One stage of the summoning view, while the game is shown.
static void showsummon(int32_t stage, int32_t x, int32_t y, int32_t defender, int32_t attacker, int32_t slices,
                       const char *format, const char *name) {
  if (!batshow || !summonviewhook) return;
  summonview v{x, y, defender, attacker, stage, slices, {0}};
  char translated[SUMVIEW_TITLE_SIZE];
  // The translation itself serves as the format, so it may hold at most the one %s that the name
  // fills. The control messages hold none; the empty name passed with them is a surplus argument,
  // which snprintf ignores.
  translate(format, translated, sizeof translated);
  snprintf(v.title, sizeof v.title, translated, name);
  summonviewhook(v);
}

// What the title of an arrival says, by the control value.
static const char *arrivaltitle(int32_t control) {
  // Only the exact values 997 and 998 have wording of their own; the rest, 999 included, reads as
  // summoned.
  if (control == CONTROL_RAISED) return "%s raised";
  if (control == CONTROL_CONSTRUCTED) return "%s constructed";
  return "%s summoned";
}

// The battle settings the summoning view borrows.
struct viewsettings {
  int32_t x, y, att, def;
};
static viewsettings saveview() { return {batx, baty, batatt, batdef}; }
static void restoreview(const viewsettings &s) {
  batx = s.x;
  baty = s.y;
  batatt = s.att;
  batdef = s.def;
}

// The view of the square with its two sides, and the arrival sound.
static void arrivalview(int32_t x, int32_t y, int32_t defender, int32_t attacker, int32_t control, bool setdefender) {
  if (!batshow) return;
  batx = x;
  baty = y;
  batdef = defender;
  batatt = attacker;
  // A passing value: controlled and notcontrolled both write the defender again after the roll, so
  // a game that is not shown, which has returned above, ends with the same defender.
  if (setdefender) squares[x][y].defender = static_cast<int16_t>(defender);
  showsummon(SUMVIEW_ARRIVAL, x, y, defender, attacker, ARRIVAL_SLICES, "", "");
  playfx(control == CONTROL_RAISED ? SMP_RAISED : SMP_SUMMONED, 0);
}

// The creator is stored as its unit number + 1, so unit 0 is recorded as 1 and a stored 0 never
// means a unit. A unit number out of range gives -1; a unit without a valid template gives its
// owner, with nothing recorded.
int32_t setsummoner(int32_t unr, int32_t summoner) {
  if (unr < 0 || unr >= MAXUNITS) return -1;
  const unit &u = unittab[unr];
  if (u.mnr < 0 || u.mnr >= MAXMONSTERS) return u.owner;
  const monster &t = montab[u.mnr];
  for (const fxpair &f : t.fx) {
    // Id 0 ends the list early. An FX_SETCREATOR entry of 0 or less is passed over and the search
    // goes on; the first positive one ends it, even when a negative summoner leaves nothing to
    // record.
    if (f.id == 0) break;
    if (f.id != FX_SETCREATOR || f.value <= 0) continue;
    if (summoner >= 0) setextraability(unr, FX_CREATOR, summoner + 1);
    break;
  }
  if (monability(u.mnr, FX_CREATORBYKIN) > 0) {
    // Kin are looked for under the unit's owner first, then with owner -1, and the summoner is the
    // last resort. The choice goes into the same ability as the one above, and is written after
    // it.
    int32_t creator = randomnamedunitinrange(u.owner, "", FX_CREATORKIN, 1, CREATORKIN_MAX);
    if (creator < 0) creator = randomnamedunitinrange(-1, "", FX_CREATORKIN, 1, CREATORKIN_MAX);
    if (creator < 0) creator = summoner;
    if (creator >= 0) setextraability(unr, FX_CREATOR, creator + 1);
  }
  return u.owner;
}

// Neither number is checked here: summonindexed has already passed the summoner through
// usablesummoner and got the unique from findunique. The unique's record may be a dead one, which
// is why hit points are tested first.
int32_t mayfetchunique(int32_t summoner, int32_t unique) {
  const unit &q = unittab[unique];
  const unit &s = unittab[summoner];
  if (q.hp <= 0) {
    logdebug1("Summoning failed, unique monster is dead\n");
    return 0;
  }
  if (getplane(q.x, q.y) == getplane(s.x, s.y)) {
    logdebug1("Summoning failed, unique monster on same plane\n");
    return 0;
  }
  if (q.owner == s.owner) {
    logdebug1("Summoning failed, already owns it\n");
    return 0;
  }
  if (q.owner >= 0 && q.owner < MAXHUMANSLOTS) {
    logdebug1("Summoning failed, player owned\n");
    return 0;
  }
  return 1;
}

// A summoner that can take part: an owner and a square on the map.
static bool usablesummoner(int32_t s) {
  // The callers index the map with this unit's position and write its owner into the square, so
  // both have to be in range before anything is made or moved.
  if (s < 0 || s >= MAXUNITS) return false;
  const unit &u = unittab[s];
  return u.owner >= 0 && u.owner < MAXPLAYERS && onmap(u.x, u.y);
}

// The unit of a unique template: the first living one, else the first
// record that still holds the template; -1 none.
static int32_t findunique(int32_t mnr) {
  // The living are searched first because a dead record may stand earlier in the table. A dead one
  // is still reported, and mayfetchunique then refuses it, so a slain unique is not replaced by a
  // new copy while its record remains.
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].mnr == mnr && unittab[u].hp > 0 && unittab[u].xp >= 0) return u;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].mnr == mnr && unittab[u].xp >= 0) return u;
  return -1;
}

// Cuts loose the units that follow this commander, then resets its count. A unit that leads nobody
// has commander -1 and needs nothing.
static void releasefollowers(int32_t cnr) {
  if (cnr < 0) return;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].fol == cnr) setunitfol(u, FOL_NONE);
  resetfollowercount(cnr);
}

// Moves a unit onto a square, out of its old square's count.
static void placeunit(int32_t unr, int32_t x, int32_t y) {
  unit &u = unittab[unr];
  if (u.x == x && u.y == y) return;
  // Only a positive count is lowered, since a negative one is the mark of a pending battle and no
  // number of units. The new square's count is not raised here: controlled calls updatesqarmy for
  // it and notcontrolled overwrites it.
  if (onmap(u.x, u.y) && squnits[u.x][u.y] > 0) squnits[u.x][u.y]--;
  u.x = x;
  u.y = y;
}

// A unit that comes under the summoner's control follows its commander
// unless it leads, stays put or moves on its own.
static void takecontrol(int32_t unr, int32_t owner, int32_t leader) {
  unit &u = unittab[unr];
  // The owner changes before the tests below, so leaders and units that keep to themselves change
  // sides too; only the following is skipped for them.
  u.owner = static_cast<int16_t>(owner);
  if (unitcom(unr) >= 0 || isst(unr) || iss(unr)) return;
  setunitfol(u, leader);
}

// The square after the control roll: the summoner's, or a battle between
// the creatures' side and the summoner's.
static void controlled(int32_t x, int32_t y, int32_t owner, int32_t control, int32_t count, const int32_t *units) {
  square &sq = squares[x][y];
  sq.defender = static_cast<int16_t>(owner);
  sq.attacker = -1;
  logdebug1("aftersum1 ah %d (def %d, att %d)\n", squnits[x][y], sq.defender, sq.attacker);
  updatesqarmy(x, y);
  logdebug1("aftersum2 ah %d (def %d, att %d)\n", squnits[x][y], sq.defender, sq.attacker);
  sendunitstoserver(owner, count, units);
  // Only an uncertain summoning reports its outcome. The 100 that summonstr2 passes after winning
  // its own roll is below CONTROL_SURE and shows the message; 997 to 999 pass in silence.
  if (control < CONTROL_SURE && batshow) {
    playfx(SMP_SUMMONED, 0);
    showsummon(SUMVIEW_CONTROL, x, y, owner, -1, TITLE_SLICES, "Controlling succeeded", "");
  }
}

static void notcontrolled(int32_t x, int32_t y, int32_t owner, int32_t defender, int32_t control, int32_t count,
                          const int32_t *units) {
  if (batshow) playfx(SMP_CONTROLLOST, 0);
  square &sq = squares[x][y];
  sq.defender = static_cast<int16_t>(defender);
  // Both sides can be the same when creatures of a summon string are led by a commander that was
  // itself lost to the failure player. The attacker written for that commander then stays in
  // place.
  if (owner != defender) sq.attacker = static_cast<int16_t>(owner);
  // A negative count marks the pending battle; fasu looks for the same sign when it fills in a
  // missing attacker.
  squnits[x][y] = -1;
  useupapsq(owner, x, y);
  sendunitstoserver(owner, count, units);
  if (control < CONTROL_SURE && batshow) {
    playfx(SMP_CONTROLFAILED, 0);
    showsummon(SUMVIEW_CONTROL, x, y, defender, owner, TITLE_SLICES, "Controlling failed", "");
  }
  sq.spec |= SQ_INDOORS;
}

// Shared by summonindexed and fasu, so its content holds only until the next of these calls.
// MAXFASUCOUNT is well below its size.
static int32_t newunits[MAXSUMMONCOUNT];

// summoning2 with the template names indexed.
static int32_t summonindexed(int32_t summoner, const char *name, int32_t control, int32_t count,
                             int32_t failplayer) {
  bc("SUM2", debuglevel);
  logdebug1("summoning2: %d*%s %d%% (summoner '%s', failp %d)\n", count, name ? name : "", control,
            summoner >= 0 && summoner < MAXUNITS ? fullunitname(summoner) : "-", failplayer);
  if (summoner < 0 || (count <= 0 && count != ONECOMMANDER)) return -1;
  // The uniqueness test and the title go by this one draw of the name, also when the creatures
  // made below turn out to be other variants.
  const int32_t mnr = indexedmn2n(name, 0);
  if (mnr < 0 || !usablesummoner(summoner)) return -1;
  const int32_t owner = unittab[summoner].owner;
  const int32_t x = unittab[summoner].x, y = unittab[summoner].y;

  // A unique monster comes from wherever it lives, without its army.
  int32_t unique = -1;
  if (monability(mnr, FX_UNIQUE) >= 1) {
    unique = findunique(mnr);
    if (unique >= 0) {
      // A refusal ends the summoning before anything has changed. Only when no record holds the
      // template does unique stay -1, and then a new creature is made.
      if (!mayfetchunique(summoner, unique)) return -1;
      logdebug1("Summoning unique, remove followers\n");
      releasefollowers(unitcom(unique));
    }
  }

  // Has to come before arrivalview, which overwrites the globals. From here on there is no early
  // return, so restoreview below is always reached.
  const viewsettings saved = saveview();
  arrivalview(x, y, failplayer, owner, control, true);

  // The creatures, each first made for the summoner's side.
  int32_t made = 0;
  if (count == ONECOMMANDER && unique >= 0) {
    const int32_t lc = unitcom(unique);
    logdebug1("Summoning unique: unr%d %s, cnr%d (%s)\n", unique, unitname(unique), lc,
              lc >= 0 ? fullcomname(lc) : "John Doe");
    if (lc < 0) {
      // A unique creature that leads nobody is given command.
      const int32_t c = newcom(x, y, owner, mnr);
      if (c >= 0) {
        // Making the commander may already have moved the unique unit in.
        const int32_t fresh = comtab[c].unr;
        setcomunit(c, unique);
        // The unit made along with the commander is surplus once the unique has taken its place.
        // Without the comparison, a unique that is already that unit would be killed itself.
        if (fresh != unique) killunit(fresh);
      }
    }
    // Read before placeunit overwrites the position, because updatesqarmy is called for the square
    // left behind.
    const int32_t fromx = unittab[unique].x, fromy = unittab[unique].y;
    placeunit(unique, x, y);
    updatesqarmy(fromx, fromy);
    // Until the roll the creature belongs to failplayer; takecontrol moves it over on success, and
    // a failure has nothing to undo.
    unittab[unique].owner = static_cast<int16_t>(failplayer);
    unittab[unique].hp = static_cast<int16_t>(getmaxhp(unique));
    newunits[made++] = unique;
  } else if (count == ONECOMMANDER) {
    const int32_t c = newcom(x, y, owner, mnr);
    if (c >= 0 && comtab[c].unr >= 0) {
      unittab[comtab[c].unr].owner = static_cast<int16_t>(failplayer);
      newunits[made++] = comtab[c].unr;
    }
  } else {
    // The cap is the size of newunits. When newunit fails, the creatures made so far still go
    // through the roll.
    for (int32_t k = 0; k < std::min(count, MAXSUMMONCOUNT); k++) {
      const int32_t u = newunit(x, y, owner, FOL_NONE, indexedmn2n(name, 1));
      if (u < 0) break;
      unittab[u].owner = static_cast<int16_t>(failplayer);
      newunits[made++] = u;
    }
  }
  for (int32_t k = 0; k < made; k++) setsummoner(newunits[k], summoner);
  showsummon(SUMVIEW_TITLE, x, y, failplayer, owner, TITLE_SLICES, arrivaltitle(control), montab[mnr].name);

  // Whose they are.
  if (rnd(100) < control) {
    const int32_t leader = unitcom(summoner);
    for (int32_t k = 0; k < made; k++) takecontrol(newunits[k], owner, leader);
    if (leader >= 0) resetfollowercount(leader);
    controlled(x, y, owner, control, made, newunits);
  } else {
    notcontrolled(x, y, owner, failplayer, control, made, newunits);
  }

  restoreview(saved);
  removetempmen();
  bc("SUM2end", debuglevel);
  return made > 0 ? newunits[made - 1] : -1;
}

// Keeps the index paired: summonindexed has several early returns, and each of them comes back
// through endmonlookup here.
int32_t summoning2(int32_t summoner, const char *name, int32_t control, int32_t count, int32_t failplayer) {
  // The name is looked up once for the summoning and once more for each
  // creature, which draws its own variant: an index of the names answers
  // these faster than a scan of the whole table each.
  beginmonlookup();
  const int32_t last = summonindexed(summoner, name, control, count, failplayer);
  endmonlookup();
  return last;
}

// The old owner plays the part of the failure player. takecontrol runs only on success, so a lost
// roll leaves the unit in his hands, but already on the summoner's square and without its army.
int32_t summonunit(int32_t summoner, int32_t target, int32_t control) {
  const bool goodtarget = target >= 0 && target < MAXUNITS;
  logdebug1("summonunit: %s summoning %s\n", summoner >= 0 && summoner < MAXUNITS ? fullunitname(summoner) : "-",
            goodtarget ? fullunitname(target) : "-");
  if (!goodtarget || unittab[target].mnr < 0 || !usablesummoner(summoner)) return -1;
  unit &t = unittab[target];
  const int32_t owner = unittab[summoner].owner;
  const int32_t x = unittab[summoner].x, y = unittab[summoner].y;
  const int32_t oldowner = t.owner;
  const viewsettings saved = saveview();
  arrivalview(x, y, oldowner, owner, control, false);

  // The unit comes alone, and leaves whatever army it was part of.
  const int32_t tc = unitcom(target);
  releasefollowers(tc);
  if (tc < 0 && t.fol >= 0) {
    resetfollowercount(t.fol);
    setunitfol(t, FOL_NONE);
  }
  placeunit(target, x, y);
  setsummoner(target, summoner);
  showsummon(SUMVIEW_TITLE, x, y, oldowner, owner, TITLE_SLICES, arrivaltitle(control), montab[t.mnr].name);

  if (rnd(100) < control) {
    const int32_t leader = unitcom(summoner);
    takecontrol(target, owner, leader);
    if (leader >= 0) resetfollowercount(leader);
    controlled(x, y, owner, control, 1, &target);
  } else {
    notcontrolled(x, y, owner, oldowner, control, 1, &target);
  }
  restoreview(saved);
  removetempmen();
  return target;
}

// The name is looked up once, so all the creatures share one template, unlike those of summoning2.
// They are created for the summoner's side when there is a summoner and handed to owner right
// after, with no roll.
int32_t fasu(int32_t summoner, const char *name, int32_t count, int32_t owner, int32_t x, int32_t y) {
  if (count == 0 || count < FASU_COMMANDER) return -1;
  const int32_t mnr = mn2n(name, 0);
  if (mnr < 0 || !onmap(x, y)) return -1;
  if (count > MAXFASUCOUNT) {
    logwarning("*** fasu: %d*%s is more than %d, placing %d\n", count, name, MAXFASUCOUNT, MAXFASUCOUNT);
    count = MAXFASUCOUNT;
  }
  const int32_t maker = summoner >= 0 && summoner < MAXUNITS ? unittab[summoner].owner : owner;
  const viewsettings saved = saveview();
  arrivalview(x, y, squares[x][y].defender, owner, 0, false);

  int32_t first = -1, made = 0;
  if (count == FASU_COMMANDER) {
    const int32_t c = newcom(x, y, maker, mnr);
    if (c < 0) {
      // arrivalview may already have changed the battle globals, so this early way out restores
      // them too.
      restoreview(saved);
      return -1;
    }
    fatalif(comtab[c].unr < 0, "fasu: bad u");
    newunits[made++] = comtab[c].unr;
  } else {
    for (int32_t k = 0; k < count; k++) {
      const int32_t u = newunit(x, y, maker, FOL_NONE, mnr);
      if (u < 0) break;
      newunits[made++] = u;
    }
  }
  for (int32_t k = 0; k < made; k++) {
    unittab[newunits[k]].owner = static_cast<int16_t>(owner);
    setsummoner(newunits[k], summoner);
  }
  if (made > 0) first = newunits[0];

  updatesqarmy(x, y);
  square &sq = squares[x][y];
  // A square with a battle pending needs an attacker; the owner of the newcomers becomes it only
  // when nobody holds that part yet.
  if (squnits[x][y] < 0 && sq.attacker < 0) sq.attacker = static_cast<int16_t>(owner);
  if (count != FASU_COMMANDER && made > 0) sendunitstoserver(owner, made, newunits);
  showsummon(SUMVIEW_TITLE, x, y, sq.defender, owner, TITLE_SLICES, "%s summoned", montab[mnr].name);
  restoreview(saved);
  return first;
}
