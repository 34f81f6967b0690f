/*
 * Answers questions about units by walking the unit and commander tables: which unit or commander
 * on a square, in an army or of a name fits, how many fit, and what ability they bring. The
 * finders share small tests on one unit (living, place, owner, name) that they hand as lambdas to
 * a few walkers returning the first match, a random match or a count. Those given a player often
 * pass a check on the square first, which ends the search before either table is read. The last
 * functions change units instead: they charge action points to a commander's army or a square, and
 * kill all who stand on one.
 */
#include "units/finders.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "worldgen/planes.h"

static constexpr int32_t FX_MONTAG = fxid("montag");
static constexpr int32_t FX_MIRROR = fxid("mirror");
static constexpr int32_t FX_SHIP = fxid("ship");
static constexpr int32_t COMID_RESERVED = -2;  // com.comid of a commander the leader search skips
// The largest value an int16_t holds, so a sum worked out in int32_t must be brought within it
// before it is stored in apused.
static constexpr int16_t APUSEDLIMIT = 32767;

// Scores of armyshownunit.
static constexpr int32_t SHOW_MEMBER = 100;
// The steps are spaced so that owner outweighs leading, and leading outweighs magic up to a point:
// a commander without magic that follows no one scores 1100 + 10000 = 11100, which a led commander
// equals only at path level 10 (1100 + 10 * 1000).
static constexpr int32_t SHOW_COMMANDER = 1100;
static constexpr int32_t SHOW_PERPATHLEVEL = 1000;
static constexpr int32_t SHOW_LEADER = 10000;
static constexpr int32_t SHOW_OWN = 100000;

// Slots with no hit points left stay in the table, so every walk has to pass over them by this
// test.
static bool living(const unit &u) { return u.hp >= 1; }
static bool on(const unit &u, int32_t x, int32_t y) { return u.x == x && u.y == y; }
// Only -1 stands for any owner here; another negative number is compared with the owner as it is.
static bool ofplayer(const unit &u, int32_t player) { return player == -1 || u.owner == player; }
// Must hold before montab is indexed with the unit's mnr; the name tests below call it first for
// that reason.
static bool hastemplate(const unit &u) { return u.mnr >= 0 && u.mnr < MAXMONSTERS; }
// -1 matches any coordinate.
static bool atorany(const unit &u, int32_t x, int32_t y) { return (x == -1 || u.x == x) && (y == -1 || u.y == y); }

static bool namedexactly(const unit &u, const char *name) {
  return hastemplate(u) && strcmp(montab[u.mnr].name, name) == 0;
}
// Ignores case, where namedexactly does not, so the two can give different counts for the same
// name.
static bool namedanycase(const unit &u, const char *name) {
  return hastemplate(u) && strcasecmp(montab[u.mnr].name, name) == 0;
}
// A template that is not a spy's.
static bool fights(const unit &u) { return hastemplate(u) && !(montab[u.mnr].spec & SPEC_NOCOMBAT); }

// Catches a leader number past the end of the commander table; negative values, held by units that
// follow no one, pass.
static void checkfol(const unit &u) { fatalif(u.fol >= MAXCOMS, "gfol"); }

// The square a finder of a player may look at: on the map, with units, and
// for a given player held by it or an ally unless a battle is pending there.
static bool squaregate(int32_t player, int32_t x, int32_t y) {
  if (!onmap(x, y) || squnits[x][y] == 0) return false;
  // A negative player or a negative unit count passes before the defender is looked at, so the
  // range check below does not apply to them.
  if (player < 0 || squnits[x][y] < 0) return true;
  const int32_t d = squares[x][y].defender;
  if (player >= MAXPLAYERS || d < 0 || d >= MAXPLAYERS) return false;
  return sameteam(player, d);
}

// A random living unit that passes the test, among the first candidates in
// unit order.
template <typename F>
static int32_t randomunit(F test) {
  // Once the array is full the walk stops, so matching units with higher numbers have no chance of
  // being drawn.
  int32_t candidates[MAXRANDOMUNITS];
  int32_t count = 0;
  for (int32_t u = 0; u <= unitlast && count < MAXRANDOMUNITS; u++)
    if (living(unittab[u]) && test(u, unittab[u])) candidates[count++] = u;
  // An empty list is handed on too, with a count of 0, so what the caller gets when nothing
  // matches is decided by pickcandidate.
  return pickcandidate(candidates, count);
}

// The first living unit that passes the test, -1 none.
template <typename F>
static int32_t firstunit(F test) {
  for (int32_t u = 0; u <= unitlast; u++)
    if (living(unittab[u]) && test(u, unittab[u])) return u;
  return -1;
}

// The first living unit on the square that passes the test, -1 none: the
// same unit as firstunit finds, read from the square's own units where the
// square index runs.
template <typename F>
static int32_t firstunitat(int32_t x, int32_t y, F test) {
  // Neither hit points nor position are tested here, so the result relies on the walk yielding
  // living units of this square in rising unit order.
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y))
    if (test(u, unittab[u])) return u;
  return -1;
}

// The number of living units that pass the test; lastfoundowner takes the
// owner of the first.
template <typename F>
static int32_t countfound(F test) {
  // Cleared first, so that a count of 0 leaves -1 and not the owner found by an earlier count.
  lastfoundowner = -1;
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (!living(s) || !test(s)) continue;
    if (n == 0) lastfoundowner = s.owner;
    n++;
  }
  return n;
}

// Two passes: a unit that follows no one is preferred even when a led one has a lower number, and
// only if there is none does the second pass take any match.
int32_t findunitbyname(int32_t player, int32_t x, int32_t y, const char *name) {
  auto match = [=](int32_t, const unit &s) { return on(s, x, y) && ofplayer(s, player) && namedanycase(s, name); };
  const int32_t unled = firstunit([&](int32_t u, const unit &s) { return s.fol < 0 && match(u, s); });
  return unled >= 0 ? unled : firstunit(match);
}

// The commander's own unit when it is a real unit number, else -1.
static int32_t comunit(int32_t c) {
  // Callers index unittab with the result, so a commander record whose unr is negative or beyond
  // unitlast has to come out as -1.
  const int32_t u = comtab[c].unr;
  return u >= 0 && u <= unitlast ? u : -1;
}

// The commander's personal name is compared, case included, and not the template name that
// findunitbyname uses. Of several matches the lowest commander number wins.
int32_t findcom(int32_t player, int32_t x, int32_t y, const char *name) {
  if (!squaregate(player, x, y)) return -1;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comunit(c);
    if (u < 0 || strcmp(comtab[c].name, name) != 0) continue;
    const unit &s = unittab[u];
    if (living(s) && on(s, x, y) && (player < 0 || s.owner == player)) return c;
  }
  return -1;
}

// Draws at random among the commanders whose own living unit stands on the square, whoever owns
// them. The array has room for the whole commander table, so the loop needs no limit of its own.
int32_t grc(int32_t x, int32_t y) {
  int32_t candidates[MAXCOMS];
  int32_t count = 0;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comunit(c);
    if (u >= 0 && living(unittab[u]) && on(unittab[u], x, y)) candidates[count++] = c;
  }
  return pickcandidate(candidates, count);
}

// The lowest-numbered commander on the square that follows no one. Each of the three flags, when
// nonzero, lifts one exclusion: the reserved comid, a nonzero repeat, and units for which iss
// holds.
int32_t findleadcom(int32_t player, int32_t x, int32_t y, int32_t withreserved, int32_t withstupid,
                    int32_t withrepeat) {
  if (!squaregate(player, x, y)) return -1;
  // With a negative unit count the owner test is dropped as well, so the commander returned may
  // belong to someone other than the player asked for.
  const bool anyowner = player == -1 || squnits[x][y] < 0;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comunit(c);
    if (u < 0) continue;
    const unit &s = unittab[u];
    if (!living(s) || !on(s, x, y) || s.fol >= 0 || (!anyowner && s.owner != player)) continue;
    if (!withreserved && comtab[c].comid == COMID_RESERVED) continue;
    if (!withrepeat && comtab[c].repeat != 0) continue;
    if (!withstupid && iss(u)) continue;
    return c;
  }
  return -1;
}

// Passes over terrain and over templates with SPEC_NOCOMBAT, so a player with nothing but such
// units on the square has no presence by haspresence either.
int32_t firstunitonsq(int32_t player, int32_t x, int32_t y) {
  return firstunitat(x, y, [=](int32_t, const unit &s) {
    return s.owner != PL_TERRAIN && ofplayer(s, player) && fights(s);
  });
}

// Unlike firstunitonsq, this counts units that do not fight, and -1 is no wildcard, as the owner
// must equal player.
int32_t firstownunitonsq(int32_t player, int32_t x, int32_t y) {
  return firstunitat(x, y, [=](int32_t, const unit &s) { return s.owner != PL_TERRAIN && s.owner == player; });
}

int32_t haspresence(int32_t player, int32_t x, int32_t y) { return firstunitonsq(player, x, y) >= 0; }

int32_t canseeanyunit(int32_t player, int32_t x, int32_t y) {
  if (x < 0 || y < 0) return 0;
  return firstunitat(x, y, [=](int32_t u, const unit &) { return canseeunit(player, u, x, y); }) >= 0;
}

// Checks the slot number against the table size only and does not ask for hit points, so a dead
// unit still answers to its template's name.
int32_t isunitnamed(int32_t unr, const char *name) {
  if (unr < 0 || unr >= MAXUNITS) return 0;
  return namedanycase(unittab[unr], name);
}

// How strongly a member of an army asks to be the one shown for it.
static int32_t showscore(int32_t viewer, int32_t u) {
  const unit &s = unittab[u];
  int32_t score = SHOW_MEMBER;
  if (unitcom(u) >= 0) {
    int32_t level;
    // level has no value until unitfirstpath has run, and is read only when that returned a path.
    // A commander of level 2 gets 1100 + 2 * 1000 = 3100.
    score = unitfirstpath(u, &level) > 0 ? SHOW_COMMANDER + SHOW_PERPATHLEVEL * level : SHOW_COMMANDER;
  }
  if (s.fol < 0) score += SHOW_LEADER;
  if (viewer >= 0 && s.owner == viewer) score += SHOW_OWN;
  return score;
}

int32_t armyshownunit(int32_t viewer, int32_t cnr, int32_t x, int32_t y) {
  if (cnr < 0 || cnr > comlast) return -1;
  // Used only for comparison with u, never as an index, so a commander without a valid unit does
  // no harm here.
  const int32_t own = comtab[cnr].unr;
  int32_t best = -1, bestscore = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (!living(s) || (u != own && s.fol != cnr)) continue;
    const int32_t score = showscore(viewer, u);
    // Needs a strictly higher score, so among equals the lowest unit number stays. Testing this
    // first also spares the sight checks for units that could not win.
    if (score <= bestscore) continue;
    // A winner must be one the viewer can see, where it stands or where it is shown.
    if (viewer >= 0 && !canseeunit(viewer, u, s.x, s.y) && !canseeunit(viewer, u, x, y)) continue;
    // Set only after the sight check, so a hidden unit with a high score does not shut out a
    // lesser one the viewer can see.
    best = u;
    bestscore = score;
  }
  return best;
}

int32_t nearestmontag(int32_t plane, int32_t x, int32_t y, int32_t min, int32_t max) {
  int32_t best = -1, bestdist = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (!living(s) || !hastemplate(s) || !onmap(s.x, s.y)) continue;
    if (plane != -1 && getplane(s.x, s.y) != plane) continue;
    const int32_t tag = unitability(u, FX_MONTAG, FXBEST, nullptr, 0, nullptr);
    if (tag < min || tag > max) continue;
    // Distance is the sum of both axes: from (10, 10), a unit at (13, 14) is 7 away and loses to
    // one at (16, 10), which is 6 away. On a tie the lower unit number stays.
    const int32_t d = abs(s.x - x) + abs(s.y - y);
    if (best < 0 || d < bestdist) {
      best = u;
      bestdist = d;
    }
  }
  return best;
}

// Each coordinate is a wildcard by itself, so x = 5 with y = -1 counts the whole column. An empty
// name matches units of any template, or of none.
int32_t countmonstersat(int32_t player, int32_t x, int32_t y, const char *name) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (living(s) && ofplayer(s, player) && atorany(s, x, y) && (name[0] == '\0' || namedanycase(s, name))) n++;
  }
  return n;
}

int32_t countmonunits(int32_t x, int32_t y, int32_t mnr, int32_t owner) {
  // Both must be -1 to count everywhere; a single -1 is compared as a real coordinate, unlike in
  // countmonstersat.
  const bool anywhere = x == -1 && y == -1;
  return countfound([=](const unit &s) {
    if (!hastemplate(s) || (!anywhere && !on(s, x, y)) || (mnr != -1 && s.mnr != mnr)) return false;
    // Owner -2 asks for the human slots, 0 up to MAXHUMANSLOTS - 1. It must be handled before
    // ofplayer, which would look for an owner numbered -2.
    if (owner == -2) return s.owner >= 0 && s.owner < MAXHUMANSLOTS;
    return ofplayer(s, owner);
  });
}

int32_t countnamedonplane(int32_t plane, const char *name) {
  return countfound([=](const unit &s) { return namedexactly(s, name) && getplane(s.x, s.y) == plane; });
}

int32_t countplayermonsters(int32_t player, const char *name) {
  const int32_t n = countfound([=](const unit &s) { return ofplayer(s, player) && namedexactly(s, name); });
  logdebug2("countplayermonsters p%d %s = %d", player, name, n);
  return n;
}

int32_t countnamedfollowers(int32_t cnr, const char *name) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (living(s) && s.fol == cnr && namedexactly(s, name)) n++;
  }
  return n;
}

// A unit counts when it has every bit of the mask. The restriction to units without a leader
// applies only when the mask is exactly MV_SEMISTUPID, not when that bit is combined with others.
int32_t countunitsbymove(int32_t player, int32_t x, int32_t y, uint64_t mask) {
  // Semi-stupid units count only while they wander alone.
  const bool unledonly = mask == MV_SEMISTUPID;
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (!living(s) || !ofplayer(s, player) || !atorany(s, x, y) || (unledonly && s.fol >= 0)) continue;
    if ((gmt(u) & mask) == mask) n++;
  }
  return n;
}

int32_t countownednamed(int32_t player, int32_t plane, const char *name) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (!living(s) || s.owner == PL_TERRAIN || !ofplayer(s, player)) continue;
    if (plane != PLANES_ALL) {
      const int32_t p = getplane(s.x, s.y);
      // A unit whose square gives no plane is dropped before its plane is tested against the code;
      // with PLANES_ALL the position is not looked at.
      if (p < 0 || !planeincode(plane, p)) continue;
    }
    if (namedexactly(s, name)) n++;
  }
  return n;
}

// When summed, the result can fall below 0 if the values do; otherwise it is the best single value
// and starts from 0, so negative values never show.
int32_t sqability(int32_t player, int32_t x, int32_t y, int32_t ability, int32_t summed) {
  if (!onmap(x, y) || squnits[x][y] == 0) return 0;
  int32_t result = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (!living(s) || !on(s, x, y) || !ofplayer(s, player)) continue;
    if (summed) {
      result += unitability(u, ability, FXSUM, nullptr, 0, nullptr);
    } else {
      const int32_t v = unitability(u, ability, FXBEST, nullptr, 0, nullptr);
      if (v > result) result = v;
    }
  }
  return result;
}

int32_t magebonus(int32_t cnr) { return firstmagicpath(cnr, nullptr) > 0 ? MAGEBONUS : 0; }

int32_t randomunitonsq(int32_t x, int32_t y, int32_t ability, int32_t min, int32_t max) {
  if (!onmap(x, y) || squnits[x][y] == 0) return -1;
  return randomunit([=](int32_t u, const unit &s) {
    if (!on(s, x, y)) return false;
    // Ability 0 accepts any living unit on the square, and min and max are then ignored.
    if (ability == 0) return true;
    const int32_t v = unitability(u, ability, FXSUM, nullptr, 0, nullptr);
    return v >= min && v <= max;
  });
}

int32_t randomfollowerinrange(int32_t cnr, int32_t min, int32_t max) {
  if (cnr < 0 || cnr > comlast) return -1;
  return randomunit([=](int32_t u, const unit &s) {
    if (s.fol != cnr) return false;
    const int32_t v = unitability(u, FX_MIRROR, FXSUM, nullptr, 0, nullptr);
    return v >= min && v <= max;
  });
}

int32_t randomunitwithflags(int32_t player, int32_t x, int32_t y, int32_t mnr, uint64_t statusmask,
                            uint64_t attrmask) {
  // An x of -1 searches the whole map: the square check is skipped and y has no effect.
  if (x != -1 && !squaregate(player, x, y)) return -1;
  return randomunit([=](int32_t u, const unit &s) {
    if ((x != -1 && !on(s, x, y)) || !ofplayer(s, player) || (mnr != -1 && s.mnr != mnr)) return false;
    // All bits of both masks are required, so a mask of 0 places no condition.
    return (unitstatusflags(u) & statusmask) == statusmask && (unitmonsterflags(u) & attrmask) == attrmask;
  });
}

int32_t randomnamedunit(int32_t player, int32_t x, int32_t y, const char *name) {
  if (x != -1 && !squaregate(player, x, y)) return -1;
  return randomunit([=](int32_t, const unit &s) {
    return (x == -1 || on(s, x, y)) && ofplayer(s, player) && (name[0] == '\0' || namedexactly(s, name));
  });
}

// Takes the sum as int32_t so that it can be limited before narrowing: -3 becomes 0 and 40000
// becomes 32767.
static int16_t clampapused(int32_t v) { return static_cast<int16_t>(v < 0 ? 0 : v > APUSEDLIMIT ? APUSEDLIMIT : v); }

// Charges n steps to one unit: a ship pays them at once; any other unit
// walks them as half-steps, paying a point for every second one.
static void chargesteps(int32_t u, int32_t n) {
  unit &s = unittab[u];
  // The old values are kept so that the follower count is reset below only if the charge changed
  // something; a single unpaid half-step already does, through the flag.
  const int16_t apused = s.apused;
  const uint64_t flags2 = s.flags2;
  if (hastemplate(s) && monability(s.mnr, FX_SHIP) >= 1) {
    s.apused = clampapused(s.apused + n);
  } else {
    for (int32_t k = 0; k < n; k++) {
      // The flag carries an odd half-step over to the next call. With it clear, n = 3 costs 1
      // point and leaves it set; with it set, n = 3 costs 2 and leaves it clear.
      const bool paid = s.flags2 & BONUS_HALFSTEP;
      s.flags2 ^= BONUS_HALFSTEP;
      if (!paid) continue;
      const int32_t v = s.apused + 1;
      s.apused = static_cast<int16_t>(v >= APUSEDLIMIT || v < 0 ? 0 : v);
    }
  }
  if (s.apused != apused || s.flags2 != flags2) resetunitfollowercount(u);
}

void spendarmymoves(int32_t cnr, int32_t n) {
  if (cnr < 0 || cnr > comlast || comunit(cnr) < 0) return;
  const int32_t own = comtab[cnr].unr;
  chargesteps(own, n);
  // Followers are charged only for a positive n; the commander's own unit has been through
  // chargesteps already, where a negative n lowers a ship's used points and leaves other units as
  // they were.
  if (n <= 0) return;
  for (int32_t u = 0; u <= unitlast; u++) {
    checkfol(unittab[u]);
    // The own unit is left out because it was charged above and would pay twice if it were listed
    // as its own follower.
    if (u != own && living(unittab[u]) && unittab[u].fol == cnr) chargesteps(u, n);
  }
}

// Adds whole points with no half-steps or ship rule, unlike chargesteps. A negative n gives points
// back, down to 0 used.
static void addapused(int32_t u, int32_t n) {
  unittab[u].apused = clampapused(unittab[u].apused + n);
  resetunitfollowercount(u);
}

void addcomapused(int32_t cnr, int32_t withfollowers, int32_t n) {
  if (cnr < 0 || cnr > comlast || comunit(cnr) < 0) return;
  const int32_t own = comtab[cnr].unr;
  addapused(own, n);
  if (!withfollowers) return;
  for (int32_t u = 0; u <= unitlast; u++) {
    checkfol(unittab[u]);
    if (u != own && living(unittab[u]) && unittab[u].fol == cnr) addapused(u, n);
  }
}

void useupapsq(int32_t player, int32_t x, int32_t y) {
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    unit &s = unittab[u];
    if (!ofplayer(s, player)) continue;
    const int32_t full = appermonth(u);
    // Only ever raises the points used: with an allowance of 3, a unit that has used 1 goes to 3,
    // while one that has used 5 stays at 5.
    if (full > s.apused) {
      s.apused = static_cast<int16_t>(full);
      resetunitfollowercount(u);
    }
  }
}

// Spares no owner, terrain included. The square's army is updated once, after the last kill, so
// that it reflects the emptied square.
void killallonsq(int32_t x, int32_t y) {
  if (x < 0 || y < 0) return;
  for (int32_t u = 0; u <= unitlast; u++)
    if (living(unittab[u]) && on(unittab[u], x, y)) killunit(u);
  updatesqarmy(x, y);
}
