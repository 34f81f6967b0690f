#include "units/unitstore.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "classes/players.h"
#include "magic/spells.h"
#include "magic/ritknowledge.h"
#include "movement/complan.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/comindex.h"
#include "units/equip.h"
#include "units/folindex.h"
#include "units/followers.h"
#include "units/monindex.h"
#include "units/montab.h"
#include "units/names.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"

unit unittab[MAXUNITS];
com comtab[MAXCOMS];
int32_t unitlast = -1;
int32_t comlast = -1;
int32_t lastfoundowner = -1;

constexpr int32_t NOBODYYET = -2;  // newunit's player of a slot that belongs to nobody yet

int32_t unitcom(int32_t unr) {
  // A number no list holds (a free slot's -1 and the like) is looked for
  // in the table itself.
  if (unr < 0 || unr >= MAXUNITS) {
    for (int32_t c = 0; c <= comlast; c++)
      if (comtab[c].unr == unr) return c;
    return -1;
  }
  for (int32_t c = firstcomof(unr); c >= 0 && c <= comlast; c = nextcomof(c))
    if (comtab[c].unr == unr) return c;
  return -1;
}

// A released slot whose template is unique stays bound to that template.
static bool isuniqueslot(int32_t unr) { return unitability(unr, FX_UNIQUE, FXBEST, nullptr, 0, nullptr) > 0; }

// Released slots, so that the slot search visits only them. A set bit means
// the slot may be released: whatever releases a slot calls markreleased, and
// the bits of slots taken again are cleared when the search meets them. So
// the search finds the same slot as a pass over the whole table.
constexpr int32_t SLOTWORDS = (MAXUNITS + 63) / 64;
static uint64_t releasedmap[SLOTWORDS];
static int32_t releasedlow = SLOTWORDS;  // no word below it has a bit set
static uint32_t reservingplayers;        // bit p: a slot was released to player p

void (*unitmadehook)(int32_t) = nullptr;

void markreleased(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  releasedmap[unr / 64] |= bit(unr % 64);
  if (unr / 64 < releasedlow) releasedlow = unr / 64;
  const int32_t owner = unittab[unr].owner;
  if (owner >= 0 && owner < MAXPLAYERS) reservingplayers |= 1u << owner;
}

void forgetreleased() {
  for (uint64_t &w : releasedmap) w = 0;
  releasedlow = SLOTWORDS;
  reservingplayers = 0;
}

// The lowest slot from `from` to unitlast whose bit is set, -1 none.
static int32_t nextreleased(int32_t from) {
  const int32_t lastword = unitlast < 0 ? -1 : unitlast / 64;
  for (int32_t w = std::max(from / 64, releasedlow); w <= lastword; w++) {
    uint64_t bits = releasedmap[w];
    if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (bits == 0) continue;
    const int32_t u = w * 64 + std::countr_zero(bits);
    return u <= unitlast ? u : -1;
  }
  return -1;
}

// The slot a new unit takes: a slot reserved for the player (when reserved
// slots count) wins wherever it lies; otherwise the lowest slot released for
// anyone; otherwise the slot after unitlast, which unitlast then becomes.
// what names the kind of unit in the log; -1 when the table is full.
static int32_t findslot(int32_t player, bool reservedcount, const char *what) {
  // A player no slot was ever released to holds no reserved slot, so the
  // first recyclable slot ends the search.
  const bool reserved = reservedcount && player < MAXPLAYERS && (reservingplayers >> player & 1) != 0;
  while (releasedlow < SLOTWORDS && releasedmap[releasedlow] == 0) releasedlow++;
  int32_t recycled = -1;
  for (int32_t u = nextreleased(0); u >= 0; u = nextreleased(u + 1)) {
    const unit &s = unittab[u];
    if (s.xp != -1 || s.hp > 0) {
      releasedmap[u / 64] &= ~bit(u % 64);
      continue;
    }
    if (reserved && s.owner == player) {
      if (isuniqueslot(u)) continue;
      logdebug2("  got reserved %s %d for player %d\n", what, u, player);
      return u;
    }
    if (s.owner < 0 && recycled < 0 && !isuniqueslot(u)) {
      recycled = u;
      if (!reserved) break;
    }
  }
  if (recycled >= 0) {
    logdebug2("  got recycled %s %d for player %d\n", what, recycled, player);
    return recycled;
  }
  if (unitlast >= MAXUNITS - 1) return -1;
  unitlast++;
  logdebug2("  got new %s %d for player %d\n", what, unitlast, player);
  return unitlast;
}

int32_t allocunit(int32_t player) {
  // A slot reserved for a real player, else a released one, else a new one.
  const int32_t got = findslot(player, player >= 0, "unit");
  if (got < 0) {
    logdebug1("  out of units (player %d)\n", player);
    return -1;
  }
  // A commander still naming the slot has lost its unit long ago. The
  // slot's list holds them in commander order; a record cleared wholesale
  // since may still be listed, and names the slot no longer.
  for (int32_t c = firstcomof(got), next; c >= 0 && c <= comlast; c = next) {
    next = nextcomof(c);
    if (comtab[c].unr != got) continue;
    logwarning("*** cnr %d has a recycled unit (unr %d)\n", c, got);
    setcomunit(c, -1);
  }
  return got;
}

// The unit that already holds a unique template: the lowest living one, else
// any slot of that template; -1 none.
static int32_t uniqueholder(int32_t mnr) {
  // One walk of the template's list, in unit order: the first living one
  // ends it, the first of any kind waits. A template without a list is
  // looked for in the whole table.
  const bool listed = monlisted(mnr);
  int32_t any = -1;
  for (int32_t u = listed ? firstunitof(mnr) : 0; u >= 0 && u <= unitlast; u = listed ? nextunitof(u) : u + 1) {
    if (unittab[u].mnr != mnr) continue;
    if (unittab[u].hp > 0) return u;
    if (any < 0) any = u;
  }
  return any;
}

static bool onsquaregrid(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < MAPW && y < MAPH; }

// newunit, and newbareunit when bare: the equipment is then left out and
// only its draws are spent.
static int32_t makeunit(int32_t x, int32_t y, int32_t player, int32_t follow, int32_t mnr, bool bare) {
  // Bad arguments make no unit.
  if (mnr < 0 || ((player < 0 || player >= MAXPLAYERS) && player != NOBODYYET)) return -1;
  fatalif(mnr >= MAXMONSTERS, "bad mnr in newunit %d", mnr);
  const monster &t = montab[mnr];
  const bool temporary = follow == FOL_PREVIEW || follow == FOL_BATTLE;
  // A unique template never has two units: the existing one moves here.
  int32_t u = -1;
  bool reused = false;
  if (monability(mnr, FX_UNIQUE) > 0) {
    u = uniqueholder(mnr);
    if (u >= 0) {
      reused = true;
      // The army it leaves counts anew.
      resetunitfollowercount(u);
      const int32_t oldx = unittab[u].x, oldy = unittab[u].y;
      unittab[u].x = unittab[u].y = -1;
      updatesqarmy(oldx, oldy);
    }
  }
  // Otherwise a slot: the player's own way for lasting units, no reserved
  // slots for temporary ones.
  if (u < 0) u = temporary ? findslot(player, false, "temp unit") : allocunit(player);
  if (u < 0) {
    logdebug1("*** mennen slut");
    return -1;
  }
  // The fresh record.
  unit &n = unittab[u];
  memset(&n, 0, sizeof n);
  if (unitmadehook) unitmadehook(u);
  setunitfol(u, (t.move & MV_STATIONARY) ? FOL_NONE : follow);
  n.x = x;
  n.y = y;
  if (!reused) {
    n.origx = static_cast<int16_t>(x);
    n.origy = static_cast<int16_t>(y);
  }
  n.hp = t.hp;
  n.deathx = n.deathy = -1;
  n.owner = static_cast<int16_t>(player);
  setunitmnr(u, mnr);
  for (int16_t &item : n.items) item = -1;
  n.spells[0] = n.memspells[0] = -1;
  for (int i = UNITBATWORDS - 3; i < UNITBATWORDS; i++) n.bat[i] = -1;
  if (temporary) n.flags = UST_TEMPORARY;
  // A growing template starts small; getmaxhp below has the last word.
  const int32_t grow = monability(mnr, FX_GROWHP);
  if (grow >= 1) {
    const int32_t shrink = monability(mnr, FX_SHRINKHP);
    const int32_t fromgrow = grow / 2 < 1 ? 1 : grow / 2;
    const int32_t fromshrink = shrink ? shrink + 1 : 1;
    n.hp = static_cast<int16_t>(fromgrow > fromshrink ? fromgrow : fromshrink);
  }
  // Counted on its square (findslot has raised unitlast); a pending
  // battle keeps its mark.
  if (onsquaregrid(x, y) && player != PL_TERRAIN && squnits[x][y] != -1) {
    if (squnits[x][y] == 0) squares[x][y].defender = static_cast<int16_t>(player);
    squnits[x][y]++;
  }
  sqindexunit(u);
  // Spells, and for units that take part in the game their equipment.
  if (bare) {
    if (follow != FOL_PREVIEW) skiprnd(equipdraws(player));
  } else {
    if (follow == FOL_PREVIEW) givestartspells(u);
    else equipnewunit(u);
    updatememspells(u);
  }
  // A commander still naming this slot is stale. A slot that allocunit gave
  // has had every such commander cut loose already, and nothing since made
  // the unit lead, so only its army's count is forgotten then.
  const bool allocated = !reused && !temporary;
  const int32_t stale = allocated ? -1 : unitcom(u);
  if (stale >= 0) {
    snprintf(comtab[stale].name, COMNAME_SIZE, "(deleted com)");
    setcomunit(stale, -1);
  }
  // The army counts anew, and the unit starts at full health with its items on.
  if (!allocated) resetunitfollowercount(u);
  else if (n.fol >= 0) resetfollowercount(n.fol);
  n.hp = static_cast<int16_t>(getmaxhp(u));
  sqindexunit(u);
  return u;
}

int32_t newunit(int32_t x, int32_t y, int32_t player, int32_t follow, int32_t mnr) {
  return makeunit(x, y, player, follow, mnr, false);
}

int32_t newbareunit(int32_t x, int32_t y, int32_t player, int32_t follow, int32_t mnr) {
  // A blessing or the equipment's log may still add to what the unit gets.
  const bool blessed = player >= 0 && player < MAXPLAYERS && playertab[player].blessfx[0][0] != 0;
  return makeunit(x, y, player, follow, mnr, !blessed && debuglevel < 2);
}

int32_t newcomid() {
  for (;;) {
    const int32_t id = rand() % MAXCOMID;
    fatalif(id < 0, "gecg");
    bool taken = false;
    for (int32_t c = 0; c <= comlast && !taken; c++) taken = comtab[c].comid == id;
    if (!taken) return id;
  }
}

// A commander slot for the player: one reserved for it, else the first free
// one not held for another player. -1 when the table is full.
static int32_t comslot(int32_t player) {
  for (int32_t c = 0; c <= comlast; c++)
    if (comtab[c].unr < 0 && comtab[c].reservedfor == player) {
      logdebug1("got reserved com %d for player %d\n", c, player);
      return c;
    }
  for (int32_t c = 0; c < MAXCOMS; c++)
    if (c > comlast || (comtab[c].unr < 0 && comtab[c].reservedfor < 0)) {
      if (c > comlast) comlast = c;
      setcomunit(c, -1);
      return c;
    }
  logdebug1("*** kommanderslut\n");
  return -1;
}

int32_t newcom(int32_t x, int32_t y, int32_t player, int32_t mnr) {
  // A bad player or template, or a full table, makes no commander.
  if (player < 0 || mnr < 0) return -1;
  const int32_t c = comslot(player);
  if (c < 0) return -1;
  com &k = comtab[c];
  // Only a test that a unit slot exists; newunit takes its own below.
  if (allocunit(player) < 0) {
    logdebug1("*** enheterslut\n");
    return -1;
  }
  // A fresh record, and no unit follows the old holder of the number.
  k.reservedfor = -1;
  k.repeat = 0;
  k.sentry = 0;
  k.repeatarg = 0;
  k.rituals[0] = 0;
  k.plannedrit = 0;
  for (int32_t u = firstfollower(c), next; u >= 0 && u <= unitlast; u = next) {
    next = nextfollower(u);
    if (unittab[u].fol == c) setunitfol(u, FOL_NONE);
  }
  // Some templates start out a little insane.
  k.insanity = 0;
  const int32_t s = monability(mnr, FX_STARTINSANITY);
  if (s > 0) {
    int32_t insanity = s - 2 + rnd(5);
    k.insanity = static_cast<int16_t>(insanity < 0 ? 0 : insanity > 9999 ? 9999 : insanity);
  }
  // A new identity, and no plans, exploring target or destination yet.
  k.comid = newcomid();
  complan[c][PLAN_KIND] = complan[c][PLAN_WORD2] = complan[c][PLAN_WORD3] = 0;
  complan[c][PLAN_WORD4] = complan[c][PLAN_WORD5] = -1;
  comexplorex[c] = comexplorey[c] = -1;
  k.destx = k.desty = -1;
  k.aplcache = APLNOTCACHED;
  resetfollowercount(c);
  // Its unit, a name (fixed for the named templates) and its first rituals.
  setcomunit(c, newunit(x, y, player, FOL_NONE, mnr));
  randomname(m2nt(mnr), k.name);
  if (k.unr >= 0 && unittab[k.unr].mnr >= FIRSTNAMEDTEMPLATE) setfixedcomname(c);
  getstartrituals(c);
  return c;
}

void killunit(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  unit &u = unittab[unr];
  // A commander dies with its unit and releases its army.
  const int32_t c = unitcom(unr);
  if (c >= 0) {
    for (int32_t f = firstfollower(c), next; f >= 0 && f <= unitlast; f = next) {
      next = nextfollower(f);
      if (unittab[f].fol == c) setunitfol(f, FOL_NONE);
    }
    setcomunit(c, -1);
  }
  // The body leaves the map and its square's count.
  u.hp = UNIT_REMOVED;
  if (u.x >= 0 && u.y >= 0 && u.x < MAPW && u.y < MAPH && squnits[u.x][u.y] > 0 && u.owner != PL_TERRAIN)
    squnits[u.x][u.y]--;
  resetunitfollowercount(unr);
  u.x = u.y = -1;
  setunitfol(unr, FOL_NONE);
  sqindexunit(unr);
  // Nothing waits to release a temporary unit.
  if (u.flags & UST_TEMPORARY) {
    u.owner = -1;
    u.xp = -1;
    markreleased(unr);
  }
}

static bool hasname(const unit &u, const char *name) {
  return u.mnr >= 0 && u.mnr < MAXMONSTERS && strcmp(montab[u.mnr].name, name) == 0;
}

void killnamedunits(int32_t owner, int32_t x, int32_t y, const char *name, int32_t n) {
  int32_t removed = 0;
  for (int32_t u = 0; u <= unitlast && removed < n; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 && hasname(s, name) && (owner == -1 || s.owner == owner) && (x == -1 || (s.x == x && s.y == y))) {
      killunit(u);
      removed++;
    }
  }
}

int32_t countnamedunits(int32_t x, int32_t y, const char *name) {
  lastfoundowner = -1;
  const bool anywhere = x == -1 && y == -1;
  int32_t count = 0;
  if (!anywhere) {
    // The square's own units, in unit order, through the square index where
    // it runs.
    for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
      if (!hasname(unittab[u], name)) continue;
      if (count == 0) lastfoundowner = unittab[u].owner;
      count++;
    }
    return count;
  }
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 && hasname(s, name) && (anywhere || (s.x == x && s.y == y))) {
      if (count == 0) lastfoundowner = s.owner;
      count++;
    }
  }
  return count;
}

int32_t convertnamedunits(int32_t owner, int32_t x, int32_t y, const char *fromname, const char *toname,
                          int32_t n, int32_t tocommander, int32_t *out, int32_t outsize) {
  if (out && outsize > 0) out[0] = -1;
  const int32_t to = mn2n(toname, 1);
  if (to < 0) return 0;
  int32_t converted = 0;
  for (int32_t u = 0; u <= unitlast && converted < n && x >= 0; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.x != x || s.y != y || s.owner != owner || !hasname(s, fromname)) continue;
    convertunit2(owner, u, to, tocommander);
    if (montab[to].move & (MV_STATIONARY | MV_STUPID)) {
      resetunitfollowercount(u);
      setunitfol(u, FOL_NONE);
    }
    // The list stays ended by -1 while there is room.
    if (out && converted < outsize) {
      out[converted] = u;
      if (converted + 1 < outsize) out[converted + 1] = -1;
    }
    converted++;
  }
  return converted;
}
