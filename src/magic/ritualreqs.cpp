/*
 * Decides whether a commander may cast a ritual, on which squares, and whether a computer player
 * should pass it over. maycastritual tests the caster and maycastritualat one square; neither
 * calls the other, so a full answer takes both, and neither looks at the price in resources.
 * maycastritualonplane runs the square test over the squares the player knows until one passes,
 * while aiskipritual judges corpses, army and sanity apart from both. Requirements are read as
 * effect codes of the ritual, whose monster strings are decoded again for each test. Some tests
 * draw random numbers, so their order matters to the game generator. The last two functions shift
 * a target square that the caller passes in by reference.
 */
#include "magic/ritualreqs.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "classes/players.h"
#include "content/mods.h"
#include "magic/enchant.h"
#include "magic/ritknowledge.h"
#include "magic/rituals.h"
#include "magic/spells.h"
#include "magic/summonstr.h"
#include "movement/stepsafety.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

constexpr int32_t FX_MIRROR = fxid("mirror");
constexpr int32_t FX_HOMEPLANEAB = fxid("homeplane");  // immortals that re-form at home
constexpr int32_t MIRRORNUMBER_MAX = 9;
constexpr int32_t NOPLANE = 999;           // FX_PLANEREQ and FX_NOPLANEREQ unset
constexpr int32_t EVENTVAR_MAX = 9999;
constexpr int32_t PORTALNUMBER_OWN = 2;
constexpr int32_t GLOBALENCHLIST = 100;
constexpr int32_t NOENCHLIST = 10;
constexpr int32_t RUNETRAP_MAXLEVEL = 39;
constexpr int32_t KOBOLDLAIR_ENCH = 19;
constexpr int16_t TERR_KOBOLDLAIR = 282;
constexpr int16_t TERR_ANCIENTTROLLFOREST = 131;
constexpr int32_t TREQ_ANCIENTGROVES = -62;
constexpr int32_t ANCIENTNEAR = 5;
constexpr int32_t NEARBYDIST[5] = {1, 3, 5, 7, 99};
constexpr int32_t PROMOTIONSTRINGS = 47;
constexpr int32_t RAISEDEAD_MINCORPSES = 25;
constexpr int32_t RAISEANIMALS_MINCORPSES = 20;
constexpr int32_t AIINSANE = 35;
constexpr int32_t AIUNEASY = 10;
constexpr int32_t AICROWDED = 60;
constexpr int32_t COSTKIND_CORPSES = 17;
constexpr int32_t COSTKIND_HUMANOIDCORPSES = 14;
constexpr int32_t CORPSES_HUMANOID = -2;
constexpr int32_t CORPSES_ALL = -1;
constexpr uint64_t HORRORMARKS[2] = {0x4000, 0x8000};
constexpr int32_t RELOCATE_MOVECHANCE = 24;
constexpr int32_t RELOCATE_TRIES = 10;

// The caster of commander cnr: its unit, owner and level in the ritual's path.
struct caster {
  // The level is the best value of the ability that is the ritual's path, and the plane is that of
  // the caster's square.
  int32_t unr = -1, owner = -1, level = 0, plane = -1;
};

// Fills c only when the commander, the ritual number and the unit are in range. The owner may
// still be negative on success: maycastritual refuses that itself, while maycastritualat lets it
// through to its tests.
static bool getcaster(int32_t cnr, int32_t rnr, caster &c) {
  if (cnr < 0 || cnr >= MAXCOMS || rnr < 1 || rnr >= MAXRITUALS) return false;
  c.unr = comtab[cnr].unr;
  if (c.unr < 0 || c.unr > unitlast) return false;
  const unit &u = unittab[c.unr];
  c.owner = u.owner;
  c.level = unitability(c.unr, rittab[rnr].pow, FXBEST, nullptr, 0, nullptr);
  c.plane = getplane(u.x, u.y);
  return true;
}

// Reads the first value of a code, with def standing for a code the ritual lacks. Codes that carry
// a list of values call getritualfx directly with an index.
static int64_t fxv(int32_t rnr, int32_t code, int64_t def = 0) { return getritualfx(rnr, code, def, 0); }

// The ritual's terrain requirement; on the main plane a code 1049 overrides it.
static int32_t ritualterr(int32_t rnr, int32_t plane) {
  const int64_t veltmark = fxv(rnr, FX_VELTMARKTERR);
  if (plane == PLANE_VELTMARK && veltmark != 0) return static_cast<int32_t>(veltmark);
  return rittab[rnr].terr;
}

// Tests run in a fixed order and the first failure decides which RITREQ code the caller gets, so
// moving a test changes the reason reported. Some of them also draw from the game generator, so
// merely asking can advance it.
int32_t maycastritual(int32_t cnr, int32_t rnr) {
  caster c;
  if (!getcaster(cnr, rnr, c) || c.owner < 0) return RITREQ_REFUSED;
  const ritual &r = rittab[rnr];
  const unit &u = unittab[c.unr];
  const int32_t L = c.level;
  if (L < r.level) return RITREQ_REFUSED;
  // A ritual of one level only: no higher level in any path.
  if (const int64_t v = fxv(rnr, FX_LEVELREQ); v >= 1) {
    if (L != v) return RITREQ_REFUSED;
    // With a required level of 2, a caster with 2 here and 2 in another path passes, but 2 here
    // and 3 elsewhere is refused. The ritual's own path is in the loop too and does no harm, as
    // its level equals v by now.
    for (int32_t p = PATHPOWERBASE + 1; p <= pathlast; p++)
      if (unitability(c.unr, p, FXBEST, nullptr, 0, nullptr) > v) return RITREQ_REFUSED;
  }
  const int64_t levelup = fxv(rnr, FX_LEVELUP);
  // A ritual that raises to level 3 wants a caster already at 3 or one with either mastery
  // ability; the same rule guards the learning of such rituals in mayknowritual.
  if (levelup >= 1 && L < levelup && unitability(c.unr, FX_MASTERY, FXBEST, nullptr, 0, nullptr) == 0 &&
      unitability(c.unr, FX_MASTERYTAG, FXBEST, nullptr, 0, nullptr) == 0)
    return RITREQ_REFUSED;
  // A single shared bit is enough to refuse here, whereas FX_RESREQ further down wants all its
  // bits present. With a mask of 6, a unit with only bit 2 fails both kinds of test.
  if (const int64_t v = fxv(rnr, FX_RESRESTRICT); v != 0 && (unitmonsterflags(c.unr) & static_cast<uint64_t>(v)))
    return RITREQ_REFUSED;
  if (const int64_t v = fxv(rnr, FX_BENRESTRICT); v != 0 && (unitbonusflags(c.unr) & static_cast<uint64_t>(v)))
    return RITREQ_REFUSED;
  // Immortality comes in two forms, a monster flag and the ability to re-form on a home plane, and
  // either one refuses.
  if (fxv(rnr, FX_NOTIMMORTAL) >= 1 && ((unitmonsterflags(c.unr) & SPEC_IMMORTAL) ||
                                        unitability(c.unr, FX_HOMEPLANEAB, FXBEST, nullptr, 0, nullptr) != 0))
    return RITREQ_IMMORTAL;
  if (const int64_t v = fxv(rnr, FX_MAXCAST); v >= 1 && playertab[c.owner].ritcast[rnr] >= v) return RITREQ_MAXCAST;
  // A caster that cannot move must already stand where the ritual works.
  if (const int32_t t = ritualterr(rnr, c.plane); t != TREQ_ANYWHERE && isst(c.unr) && !checktreq(t, u.x, u.y))
    return RITREQ_REFUSED;
  // The unset value is 999 and not 0, so that a stored 0 is still tested as a plane number. The
  // season test below uses -1 as its unset value for the same reason.
  if (const int64_t v = fxv(rnr, FX_PLANEREQ, NOPLANE); v != NOPLANE && c.plane != v) return RITREQ_WRONGPLANE;
  if (const int64_t v = fxv(rnr, FX_NOPLANEREQ, NOPLANE); v != NOPLANE && c.plane == v) return RITREQ_WRONGPLANE;
  if (const int64_t v = fxv(rnr, FX_SEASONREQ, -1); v >= 0 && season != v) return RITREQ_REFUSED;
  // A caster still below the level this ritual raises to is not asked for something to learn,
  // since its path level is about to change. For others the query makes up to RANDOMRITDRAWS
  // random picks, so a refusal here can rest on bad luck as well as on an empty choice.
  if (const int64_t v = fxv(rnr, FX_NEWRIT); v >= 1 && !(levelup >= 1 && levelup > L) &&
                                             randomlearnableritual(cnr, r.pow, static_cast<int32_t>(v)) < 0)
    return RITREQ_NOTHINGTOLEARN;
  const int32_t newspell[3] = {FX_NEWSPELL1, FX_NEWSPELL2, FX_NEWSPELL3};
  // The value of each code is a spell path, and its place in the array gives the spell level:
  // FX_NEWSPELL1 asks for a new spell of level 1, FX_NEWSPELL3 for one of level 3.
  for (int32_t lv = 0; lv < 3; lv++)
    if (const int64_t p = fxv(rnr, newspell[lv]); p >= 1 && randomnewspell(c.unr, static_cast<int32_t>(p), lv + 1) < 0)
      return RITREQ_REFUSED;
  if (const int64_t v = fxv(rnr, FX_MIRRORTARG); v >= 1 || v == -1) {
    // A value of -1 accepts mirror numbers 1 to 9; a positive value such as 4 makes the range 4 to
    // 4, that number alone.
    const int32_t lo = v == -1 ? 1 : static_cast<int32_t>(v), hi = v == -1 ? MIRRORNUMBER_MAX : lo;
    if (randomunitonsq(u.x, u.y, FX_MIRROR, lo, hi) < 0) return RITREQ_NOMIRROR;
  }
  // Same range rule as above, but the search goes through the commander's followers instead of the
  // units on the square.
  if (const int64_t v = fxv(rnr, FX_FOLLOWERMIRROR); v >= 1 || v == -1) {
    const int32_t lo = v == -1 ? 1 : static_cast<int32_t>(v), hi = v == -1 ? MIRRORNUMBER_MAX : lo;
    if (randomfollowerinrange(cnr, lo, hi) < 0) return RITREQ_NOMIRROR;
  }
  if (const int64_t v = fxv(rnr, FX_FXREQ); v != 0 && comability(cnr, static_cast<int32_t>(v), FXSUM) < 1)
    return RITREQ_REFUSED;
  if (const int64_t v = fxv(rnr, FX_NOFXREQ); v != 0 && comability(cnr, static_cast<int32_t>(v), FXSUM) > 0)
    return RITREQ_REFUSED;
  if (const int64_t v = fxv(rnr, FX_RESREQ);
      v != 0 && (unitmonsterflags(c.unr) & static_cast<uint64_t>(v)) != static_cast<uint64_t>(v))
    return RITREQ_REFUSED;
  // The range check keeps the value a valid index of modvars; a number outside 1 to EVENTVAR_MAX
  // puts no condition on the cast.
  if (const int64_t v = fxv(rnr, FX_EVENTVARREQ); v >= 1 && v <= EVENTVAR_MAX && modvars[v] < 1) return RITREQ_REFUSED;
  if (const int64_t v = fxv(rnr, FX_NOEVENTVARREQ); v >= 1 && v <= EVENTVAR_MAX && modvars[v] > 0)
    return RITREQ_REFUSED;
  if (fxv(rnr, FX_HASPORTALREQ) != 0 && countportals(c.owner, PLANES_ALL, PORTALNUMBER_OWN) < 1)
    return RITREQ_REFUSED;
  if (fxv(rnr, FX_NOPORTALREQ) >= 1 && onmap(u.x, u.y) && squares[u.x][u.y].portal > 0) return RITREQ_REFUSED;
  // Any one of the listed enchantments held by the caster's side will do.
  if (getritualfx(rnr, FX_GLOBALENCHREQ, 0, 0) >= 1) {
    bool found = false;
    // The list ends at its first value below 1 or after GLOBALENCHLIST entries, and the search
    // stops at the first enchantment found.
    for (int32_t i = 0; i < GLOBALENCHLIST && !found; i++) {
      const int64_t kind = getritualfx(rnr, FX_GLOBALENCHREQ, 0, i);
      if (kind < 1) break;
      found = countench(c.owner, static_cast<int32_t>(kind), -997, -997) > 0;
    }
    if (!found) return RITREQ_NOENCH;
  }
  return 1;
}

// Living units of any owner created at (x, y) with the monster name.
static int32_t countbornat(int32_t x, int32_t y, const char *name) {
  // Goes by the square where a unit was created, not where it stands now, so units that have
  // wandered off still count and visitors do not.
  int32_t n = 0;
  for (int32_t i = 0; i <= unitlast; i++) {
    const unit &v = unittab[i];
    if (v.hp > 0 && v.origx == x && v.origy == y && v.mnr >= 0 && strcmp(montab[v.mnr].name, name) == 0) n++;
  }
  return n;
}

// Whether an own unit created at (x, y) has the ability above a floor.
static bool ownbornwith(int32_t owner, int32_t x, int32_t y, int32_t ability, int32_t floor) {
  // The floor is exclusive. FX_NOHOMEFXREQ passes 0 and FX_NOHOMEFX2REQ passes 1, so an ability
  // value of 1 blocks only the first and a value of 2 blocks both.
  for (int32_t i = 0; i <= unitlast; i++) {
    const unit &v = unittab[i];
    if (v.hp > 0 && v.owner == owner && v.origx == x && v.origy == y &&
        unitability(i, ability, FXBEST, nullptr, 0, nullptr) > floor)
      return true;
  }
  return false;
}

// Where a monster name is counted: units on the square, units created there, the whole world, the
// three planes added up in scopecount, or the player's own units. Only SCOPE_HOME and SCOPE_SQUARE
// use the coordinates.
enum countscope { SCOPE_SQUARE, SCOPE_HOME, SCOPE_WORLD, SCOPE_MAIN, SCOPE_PLAYER };

static int32_t scopecount(countscope s, int32_t owner, int32_t x, int32_t y, const char *name) {
  switch (s) {
    case SCOPE_SQUARE: return countnamedunits(x, y, name);
    case SCOPE_HOME: return countbornat(x, y, name);
    case SCOPE_WORLD: return countnamedunits(-1, -1, name);
    case SCOPE_MAIN:
      return countnamedonplane(PLANE_VELTMARK, name) + countnamedonplane(PLANE_SKY, name) +
             countnamedonplane(PLANE_AGARTHA, name);
    case SCOPE_PLAYER: return countplayermonsters(owner, name);
  }
  return 0;
}

enum testoutcome { TEST_GOESON, TEST_PASSES, TEST_REFUSES };

// One monster string of the ritual: its marker kind and monster name.
struct monstring {
  int32_t kind;
  char name[RITUALSTRING_SIZE];
};
// String i of the ritual decoded afresh, as each test reads it: decoding
// may draw (a name several templates share) and logs, so a test decodes
// only the strings it reaches. False past the last string.
static bool readstring(int32_t rnr, int32_t i, monstring &out) {
  // The bound is tested before the array is read. An empty string ends the list, so strings after
  // a gap are not reached.
  if (i >= RITUALSTRINGS || !rittab[rnr].strings[i][0]) return false;
  out.name[0] = 0;
  decodess(rittab[rnr].strings[i], out.name, RITUALSTRING_SIZE, &out.kind);
  return true;
}

// The count tests in which "(-)" strings refuse and "(+)" strings pass once
// the running total reaches the limit, and "(|)" passes for the caster's own kind.
static bool limitcount(int32_t rnr, countscope scope, int32_t owner, int32_t x, int32_t y, int64_t limit,
                       bool strictly, bool everyadds, const char *ownname) {
  // The total runs on across the strings, so their order matters: with a limit of 3, two of a
  // first "(-)" monster pass that string, and one of a second "(-)" monster then makes 3 and
  // refuses. A "(+)" string that reaches the limit ends the test before later "(-)" strings are
  // read.
  int64_t total = 0;
  monstring m;
  for (int32_t i = 0; readstring(rnr, i, m); i++) {
    if (m.kind == SSKIND_OWN && strcasecmp(ownname, m.name) == 0) return true;
    // With everyadds, strings of other markers also raise the total, but only "(-)" and "(+)"
    // strings can settle the result.
    if (m.kind != SSKIND_MINUS && m.kind != SSKIND_PLUS && !everyadds) continue;
    total += scopecount(scope, owner, x, y, m.name);
    const bool over = strictly ? total > limit : total >= limit;
    if (over && m.kind == SSKIND_MINUS) return false;
    if (over && m.kind == SSKIND_PLUS) return true;
  }
  // A list that runs out without a decision passes, the opposite of enoughcount.
  return true;
}

// The tests that need enough "(&)" monsters in their scope.
static bool enoughcount(int32_t rnr, countscope scope, int32_t owner, int32_t x, int32_t y, int64_t v,
                        const char *tag) {
  // The counts of all "(&)" strings add up: for v = 5, two of the first monster and three of the
  // second are enough. A ritual that sets the code but has no "(&)" string is refused, as the
  // total is never compared.
  int64_t total = 0;
  if (scope == SCOPE_PLAYER) logdebug1("rnr%d, %s\n", rnr, tag);
  monstring m;
  for (int32_t i = 0; readstring(rnr, i, m); i++) {
    if (scope == SCOPE_PLAYER) logdebug1("rnr%d, %s %d: %s\n", rnr, tag, m.kind, m.name);
    if (m.kind != SSKIND_AND) continue;
    total += scopecount(scope, owner, x, y, m.name);
    if (total >= v) {
      if (scope != SCOPE_WORLD) logdebug1("rnr%d, %s, count %d\n", rnr, tag, static_cast<int32_t>(total));
      return true;
    }
  }
  return false;
}

// All the codes set on the ritual must pass. Strings are shared between these tests, and the
// marker of a string decides which of them it takes part in.
static bool monstertests(int32_t rnr, const caster &c, int32_t x, int32_t y) {
  const unit &u = unittab[c.unr];
  const char *own = u.mnr >= 0 ? montab[u.mnr].name : "";
  const int64_t nomon = fxv(rnr, FX_NOMONREQ), fewmon = fxv(rnr, FX_FEWMONREQ);
  // Brings two codes to one strict comparison: FX_NOMONREQ of 3 gives a limit of 2 and refuses
  // from the third monster on, while FX_FEWMONREQ of 3 still allows three. FX_NOMONREQ wins when
  // both are set.
  const int64_t limit = nomon != 0 ? nomon - 1 : fewmon;
  if ((nomon != 0 || fewmon != 0) && limit >= 0 &&
      !limitcount(rnr, SCOPE_SQUARE, c.owner, x, y, limit, true, false, ""))
    return false;
  const struct {
    int32_t code;
    countscope scope;
    bool everyadds;
  } limits[] = {{FX_NOMONHOMEREQ, SCOPE_HOME, false},
                {FX_NOMONWORLDREQ, SCOPE_WORLD, false},
                {FX_NOMONVELTMARKREQ, SCOPE_MAIN, true},
                {FX_NOMONPLAYERREQ, SCOPE_PLAYER, false}};
  for (const auto &l : limits)
    if (const int64_t v = fxv(rnr, l.code); v >= 1 && !limitcount(rnr, l.scope, c.owner, x, y, v, false, l.everyadds, own))
      return false;
  if (const int64_t v = fxv(rnr, FX_MONWORLDREQ); v >= 1 && !enoughcount(rnr, SCOPE_WORLD, c.owner, x, y, v, ""))
    return false;
  if (const int64_t v = fxv(rnr, FX_MONPLAYERREQ);
      v >= 1 && !enoughcount(rnr, SCOPE_PLAYER, c.owner, x, y, v, "monplayerreq"))
    return false;
  if (const int64_t v = fxv(rnr, FX_MINMONREQ); v >= 1 && !enoughcount(rnr, SCOPE_SQUARE, c.owner, x, y, v, "minmonreq"))
    return false;
  // Applies only while the caster's level is not above the ritual's: a caster of level 3 skips it
  // for a ritual of level 2. Its early "return true" leaves the whole function, so a test added
  // after this block would be skipped in those cases.
  if (fxv(rnr, FX_NOMONMASTERYREQ) >= 1 && rittab[rnr].level >= c.level) {
    monstring m;
    for (int32_t i = 0; readstring(rnr, i, m); i++) {
      if (m.kind == SSKIND_OWN && strcasecmp(own, m.name) == 0) return true;
      const bool any = (m.kind == SSKIND_MINUS || m.kind == SSKIND_PLUS) && countplayermonsters(c.owner, m.name) > 0;
      if (any && m.kind == SSKIND_MINUS) return false;
      if (any && m.kind == SSKIND_PLUS) return true;
    }
  }
  return true;
}

// Units of the owner at (x, y) that the ritual's (from, to) pairs would promote.
static int32_t promotable(int32_t rnr, int32_t owner, int32_t x, int32_t y) {
  const ritual &r = rittab[rnr];
  int32_t n = 0;
  // Strings go in pairs and only the first of each pair, the monster to be promoted, is counted. A
  // "(-)" string stands alone and moves on by one, which keeps the pairs in step: for "(-)X", A,
  // B, C, D the names counted are A and C.
  for (int32_t i = 0; i < PROMOTIONSTRINGS && r.strings[i][0];) {
    const char *s = r.strings[i];
    if (strncmp(s, "(-)", 3) == 0) {
      i++;
      continue;
    }
    // A terrain requirement in parentheses is no part of the name.
    if (s[0] == '(' && strchr(s, ')')) s = strchr(s, ')') + 1;
    n += countmonstersat(owner, x, y, s);
    i += 2;
  }
  return n;
}

// Returns 1 when the ritual works at the square, 0 for a plain refusal or a RITAT code for one
// with a reason. *out is 0 on every refusal and gets the number of units to promote only on
// success; callers that do not need it pass null.
int32_t maycastritualat(int32_t cnr, int32_t rnr, int32_t x, int32_t y, int32_t *out) {
  if (out) *out = 0;
  caster c;
  if (!getcaster(cnr, rnr, c)) return 0;
  const unit &u = unittab[c.unr];
  // For the caster's own square only x carries the marker; the y passed in is overwritten.
  if (x == RITAT_OWNSQUARE) {
    x = u.x;
    y = u.y;
  }
  const int32_t owner = c.owner;
  // The requirement follows the plane the caster stands on, even when the square tested lies on
  // another.
  if (!checktreq(ritualterr(rnr, c.plane), x, y)) return 0;
  if (fxv(rnr, FX_REDUCETOWN) >= 1 && !reducesettlement(owner, x, y, 0)) return 0;
  if (!monstertests(rnr, c, x, y)) return 0;
  if (const int64_t v = fxv(rnr, FX_NOHOMEFXREQ); v != 0 && ownbornwith(owner, x, y, static_cast<int32_t>(v), 0))
    return 0;
  if (const int64_t v = fxv(rnr, FX_NOHOMEFX2REQ); v != 0 && ownbornwith(owner, x, y, static_cast<int32_t>(v), 1))
    return 0;
  if (const int64_t v = fxv(rnr, FX_SQUAREENCH); v >= 1 && countench(owner, static_cast<int32_t>(v), x, y) > 0)
    return 0;
  const int32_t t = sqterrain(x, y);
  // The kobold lair terrain stands in for its enchantment, so a lair passes without one being
  // found.
  if (const int64_t v = fxv(rnr, FX_ENCHHEREREQ);
      v >= 1 && !(v == KOBOLDLAIR_ENCH && t == TERR_KOBOLDLAIR) && countench(owner, static_cast<int32_t>(v), x, y) < 1)
    return 0;
  for (int32_t i = 0; i < NOENCHLIST; i++) {
    const int64_t kind = getritualfx(rnr, FX_NOENCHHEREREQ, 0, i);
    if (kind < 1) break;
    if (countench(owner, static_cast<int32_t>(kind), x, y) > 0) return 0;
  }
  if (const int64_t v = fxv(rnr, FX_ENCHLEVELREQ); v >= 1) {
    // Only an enchantment that is present and above level 39 refuses; with none here, findench
    // gives a negative number and the test passes.
    const int32_t e = findench(owner, static_cast<int32_t>(v), x, y);
    if (e >= 0 && enchs[e].level > RUNETRAP_MAXLEVEL) return 0;
  }
  if (const int64_t v = fxv(rnr, FX_NOGLOBALENCHREQ); v >= 1 && countench(owner, static_cast<int32_t>(v), -2, -2) > 0)
    return 0;
  if (const int64_t v = fxv(rnr, FX_NOFXHEREREQ); v >= 1 && randomunitonsq(x, y, static_cast<int32_t>(v), 1, 999999) >= 0)
    return 0;
  // The trade value of the terrain is its room for guilds of all owners: with a value of 3, a
  // third guild already there makes the square full.
  if (fxv(rnr, FX_GUILDROOM) >= 1 && t >= 1 && countguilds(-1, x, y) >= terraintab[t].trade) return RITAT_GUILDSFULL;
  if (fxv(rnr, FX_GUILDHERE) >= 1 && countguilds(-1, x, y) < 1) return RITAT_NOGUILD;
  const uint32_t cls = static_cast<uint32_t>(sqfort(x, y));
  // A required fort mask must be there in full, while one shared bit of the forbidden mask below
  // is enough to refuse.
  if (const int64_t v = fxv(rnr, FX_FORTREQ); v != 0 && (cls & static_cast<uint32_t>(v)) != static_cast<uint32_t>(v))
    return 0;
  if (const int64_t v = fxv(rnr, FX_NOFORTREQ); v != 0 && (cls & static_cast<uint32_t>(v)) != 0) return 0;
  if (const int64_t v = fxv(rnr, FX_NOTERRREQ); v != 0 && checktreq(static_cast<int32_t>(v), x, y)) return 0;
  // The entries of both arrays pair up with NEARBYDIST by position, so the three must stay in the
  // same order. At each distance one matching square refuses under the first array, and the lack
  // of any refuses under the second.
  const int32_t nonearby[5] = {FX_NONEARBY1REQ, FX_NONEARBY3REQ, FX_NONEARBY5REQ, FX_NONEARBY7REQ, FX_NONEARBY99REQ};
  const int32_t nearby[5] = {FX_NEARBY1REQ, FX_NEARBY3REQ, FX_NEARBY5REQ, FX_NEARBY7REQ, FX_NEARBY99REQ};
  for (int32_t i = 0; i < 5; i++) {
    if (const int64_t tr = fxv(rnr, nonearby[i]); tr != 0 && countnearby(x, y, static_cast<int32_t>(tr), NEARBYDIST[i]) > 0)
      return 0;
    if (const int64_t tr = fxv(rnr, nearby[i]); tr != 0 && countnearby(x, y, static_cast<int32_t>(tr), NEARBYDIST[i]) < 1)
      return 0;
  }
  // The nearness rule is dropped when the square itself is ancient forest.
  if (fxv(rnr, FX_NOANCIENTNEAR) != 0 && t != TERR_ANCIENTFOREST &&
      (countnearby(x, y, TREQ_ANCIENTGROVES, ANCIENTNEAR) > 0 || countnearby(x, y, TERR_ANCIENTTROLLFOREST, ANCIENTNEAR) > 0))
    return 0;
  // A positive value wants the player's home city and a negative one wants any other square.
  // FX_HOMEREQ below has the same signs but compares with the square where the casting unit was
  // created.
  if (const int64_t v = fxv(rnr, FX_HOMECITREQ); v != 0 && owner >= 0 && owner < MAXPLAYERS) {
    const bool home = homex[owner] == x && homey[owner] == y;
    if ((v >= 1 && !home) || (v < 0 && home)) return 0;
  }
  if (const int64_t v = fxv(rnr, FX_HOMEREQ); v != 0) {
    const bool born = u.origx == x && u.origy == y;
    if ((v >= 1 && !born) || (v < 0 && born)) return 0;
  }
  int32_t promoted = 0;
  if (fxv(rnr, FX_PROMOTION) != 0) {
    promoted = promotable(rnr, owner, x, y);
    if (promoted < 1) return RITAT_NOPROMOTION;
  }
  if (fxv(rnr, FX_OWNSQUAREREQ) >= 1 && (!onmap(x, y) || squares[x][y].owner != owner)) return 0;
  if (out) *out = promoted;
  return 1;
}

// Returns 1 at the first known square that passes. The search covers all columns up to scanwidth
// and leaves out the outermost rows and columns.
int32_t maycastritualonplane(int32_t cnr, int32_t rnr) {
  if (cnr < 0 || rnr < 0 || cnr > comlast || rnr >= MAXRITUALS) return 0;
  const int32_t unr = comtab[cnr].unr;
  if (unr < 0 || unr > unitlast || unittab[unr].owner < 0) return 0;
  const unit &u = unittab[unr];
  const int32_t owner = u.owner;
  const int32_t t = ritualterr(rnr, getplane(u.x, u.y));
  // A ritual that needs one terrain is mostly refused by it: find out first,
  // walking the grid in its memory order, whether any known square has a
  // terrain of that name at all.
  if (t >= 0 && t < MAXTERRAINS) {
    // The names are compared once per terrain number, so the scan needs only a table lookup per
    // square. This shortcut is right only as long as checktreq accepts, for a requirement of this
    // range, no terrain with another name; if that changes, castable rituals would be reported as
    // impossible.
    bool named[MAXTERRAINS];
    for (int32_t k = 0; k < MAXTERRAINS; k++) named[k] = k <= terrainlast && sameterrainname(t, k);
    bool any = false;
    for (int32_t x = 1; x <= scanwidth - 2 && !any; x++)
      for (int32_t y = 1; y <= worldh - 2 && !any; y++) {
        const square &sq = squares[x][y];
        any = sq.known[owner] >= 1 && sq.terrain >= 0 && named[sq.terrain];
      }
    if (!any) return 0;
  }
  // The cheap terrain test before the square's own tests.
  for (int32_t y = 1; y <= worldh - 2; y++)
    for (int32_t x = 1; x <= scanwidth - 2; x++)
      if (squares[x][y].known[owner] >= 1 && checktreq(t, x, y) && maycastritualat(cnr, rnr, x, y, nullptr) > 0)
        return 1;
  return 0;
}

// 1 means leave the ritual alone, which is also the answer for a bad commander, a bad ritual or a
// caster off the map.
int32_t aiskipritual(int32_t cnr, int32_t rnr) {
  if (cnr < 0 || rnr < 0 || cnr >= MAXCOMS || rnr >= MAXRITUALS) return 1;
  const int32_t unr = comtab[cnr].unr;
  if (unr < 0 || unr >= MAXUNITS) return 1;
  const unit &u = unittab[unr];
  if (u.x < 0 || u.y < 0) return 1;
  int32_t k[CORPSEKINDS] = {};
  if (onmap(u.x, u.y))
    for (int32_t i = 0; i < CORPSEKINDS; i++) k[i] = squares[u.x][u.y].corpses[i];
  // The square already has every bit the ritual names, so casting it again is taken as pointless.
  if (const int64_t v = fxv(rnr, FX_SQUARESPEC);
      v != 0 && onmap(u.x, u.y) && (squares[u.x][u.y].spec & static_cast<uint32_t>(v)) == static_cast<uint32_t>(v))
    return 1;
  // Kinds 1 and 2 count as their product: both must lie here to matter.
  const int32_t s = k[0] + 8 * k[1] * k[2] + 2 * k[6] + 3 * k[7];
  const int32_t insanity = comtab[cnr].insanity;
  int32_t ncoms = 0, nplain = 0, nranged = 0;
  // The army is counted only for the two codes that look at its size; otherwise nplain stays 0 and
  // is not read.
  if (fxv(rnr, FX_RAISEDEAD2) >= 1 || fxv(rnr, FX_RAISEANIMALS) >= 1) countarmykinds(u.owner, u.x, u.y, ncoms, nplain, nranged);
  if (fxv(rnr, FX_RAISEDEAD) >= 1 && s < RAISEDEAD_MINCORPSES) return 1;
  if (fxv(rnr, FX_RAISEDEAD2) >= 1) {
    if (s < RAISEDEAD_MINCORPSES) return 1;
    // Insanity above 10 stops the caster only when the army here already has more than 60 plain
    // units; above 35 it stops the caster whatever the army.
    if (insanity > AIUNEASY && nplain > AICROWDED) return 1;
    if (insanity > AIINSANE) return 1;
  }
  if (fxv(rnr, FX_RAISEANIMALS) >= 1) {
    if (k[3] + 2 * k[4] < RAISEANIMALS_MINCORPSES) return 1;
    if (insanity > AIINSANE) return 1;
    if (insanity > AIUNEASY && nplain > AICROWDED) return 1;
  }
  const ritual &r = rittab[rnr];
  for (int32_t i = 0; i < RITUALCOSTS && r.cost[i][0] >= 0; i++) {
    // Compares with the listed amount, before any rebate or power: a caster who would pay only
    // half of 30 corpses still passes the ritual over with 20 on the square.
    if (r.cost[i][0] == COSTKIND_CORPSES && sqcorpses(u.x, u.y, CORPSES_ALL) < r.cost[i][1]) return 1;
    if (r.cost[i][0] == COSTKIND_HUMANOIDCORPSES && sqcorpses(u.x, u.y, CORPSES_HUMANOID) < r.cost[i][1]) return 1;
  }
  return 0;
}

static void clamptomap(int32_t &x, int32_t &y) {
  // The inner max keeps the upper bound from falling below the lower one when the world has no
  // size, as std::clamp requires.
  x = std::clamp(x, 0, std::max(0, worldw - 1));
  y = std::clamp(y, 0, std::max(0, worldh - 1));
}

// Replaces x, y with the best of n random squares at most a steps away on the same plane, never
// (ax, ay). Both become -1 when the start is on no plane or no try found corpses of kind 1, so
// callers must check before using them as indexes.
void scatterloc(int32_t a, int32_t n, int32_t &x, int32_t &y, int32_t ax, int32_t ay) {
  const int32_t plane = getplane(x, y);
  if (plane < 0) {
    x = y = -1;
    return;
  }
  int32_t bx = -1, by = -1, best = 0;
  for (int32_t i = 0; i < n; i++) {
    int32_t dx = 0, dy = 0;
    if (a > 0) {
      // For a = 2 the draw is 0 to 4, which the subtraction below turns into an offset of -2 to 2.
      dx = rnd(2 * a + 1);
      dy = rnd(2 * a + 1);
    }
    int32_t cx = x - a + dx, cy = y - a + dy;
    clamptomap(cx, cy);
    if ((cx == ax && cy == ay) || getplane(cx, cy) != plane) continue;
    // The random factor of 1 to 5 lets poorer squares win at times: 3 corpses times 4 beat 10
    // corpses times 1. A square without such corpses scores 0 and cannot pass the strict
    // comparison with best.
    const int32_t score = squares[cx][cy].corpses[1] * (rnd(5) + 1);
    if (score > best) {
      best = score;
      bx = cx;
      by = cy;
    }
  }
  x = bx;
  y = by;
}

// Moves the target by at most one square each way, drawn towards units that bear the marks.
// Without any marked unit found it usually stays where it is; a start on no plane gives -1, -1.
void relocatetarget(int32_t &x, int32_t &y) {
  const int32_t plane = getplane(x, y);
  if (plane < 0) {
    x = y = -1;
    return;
  }
  int32_t rx = x, ry = y;
  // The draws 0 to 24 pass, a chance of 25 in 100. The step may itself be 0, 0, and it is only the
  // fallback for when the search below finds nothing.
  if (rnd(100) <= RELOCATE_MOVECHANCE) {
    rx = x + rnd(3) - 1;
    ry = y + rnd(3) - 1;
  }
  int32_t best = 0;
  for (int32_t i = 0; i < RELOCATE_TRIES; i++) {
    int32_t cx = x + rnd(3) - 1;
    int32_t cy = y + rnd(3) - 1;
    if (getplane(cx, cy) != plane) continue;
    clamptomap(cx, cy);
    int32_t score = 0;
    for (int32_t v = 0; v <= unitlast; v++) {
      if (unittab[v].hp <= 0 || unittab[v].x != cx || unittab[v].y != cy) continue;
      const uint64_t st = unitstatusflags(v);
      // A unit with both marks counts twice, so one such unit weighs as much as two that bear a
      // single mark.
      for (uint64_t mark : HORRORMARKS) score += (st & mark) != 0;
    }
    // Only a strictly higher score replaces the choice, so among equal squares the first one drawn
    // stays.
    if (score > best) {
      best = score;
      rx = cx;
      ry = cy;
    }
  }
  // The fallback step has not been held to the map yet, so a target at the edge could otherwise
  // end up outside it.
  clamptomap(rx, ry);
  x = rx;
  y = ry;
}
