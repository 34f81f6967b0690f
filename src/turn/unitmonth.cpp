#include "turn/unitmonth.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <vector>

#include "battle/hit.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/spells.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/messages.h"
#include "turn/unitabilities.h"
#include "units/ability.h"
#include "units/afflictions.h"
#include "units/checker.h"
#include "units/combat.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

uint8_t gravetried[MAPW][MAPH];
int32_t primalgates = 0;
bool monthplaced = false;

// The living units that know spells: only on their squares can an army
// heal by a spell. Gathered at the start of the pass and again after units
// were placed or converted.
static std::vector<int32_t> spellknowers;

static void gatherspellknowers() {
  spellknowers.clear();
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].spells[0] >= 0) spellknowers.push_back(u);
  monthplaced = false;
}

static bool healingarmy(int32_t p, int32_t x, int32_t y, uint32_t bits) {
  if (monthplaced) gatherspellknowers();
  for (int32_t k : spellknowers) {
    const unit &un = unittab[k];
    if (un.hp > 0 && un.x == x && un.y == y && un.spells[0] >= 0 && (un.owner == p || sameteam(p, un.owner)))
      return armyhasspellfx(p, x, y, bits) != 0;
  }
  return false;
}

// Ability ids of the unit's own condition that have no keyword.
constexpr int32_t FX_ARMYTRAINER = 29;
constexpr int32_t FX_HOMEPLANE = 92;
constexpr int32_t FX_PRIMIFIER = 441;
constexpr int32_t FX_DMGONTERRBONUS = 1260;

constexpr uint64_t BONUS_HADESSTATE = bit(25);  // kept only while the unit stands in Hades
constexpr int16_t NOAGEMORALE = 99;             // monster.mor of templates that gain no experience
constexpr int16_t MAXXP = 9999;
constexpr int32_t PRIMALGATE = 21;              // portal number of the gate to the Primal Plane
constexpr int32_t SPELL_HEALARMY = 16;
constexpr int32_t SPELL_HEALHUMANS = 32;
constexpr int32_t BADFOLLOW = 9990;             // a follow field this high is corrupt

// What the pass learns of each template it meets: the ability ids it holds,
// and, for its plain units, what the unit rules answered for the last state
// of such a unit that was asked about. A record belongs to the pass that
// filled it; the template table does not change during a pass.
struct monthtemplate {
  uint32_t pass;  // the pass that filled the record, 0 none
  std::bitset<MONTHFXIDS> held;
  uint64_t flags, flags2;  // the state the answers below are for
  uint32_t blessstamp;     // with the owner's blessings of this gathering
  bool flagsknown, regenknown;
  uint64_t status, bonus, attr;
  int32_t regen;
  int16_t hpxp;  // the experience maxhp is for, -1 none
  int32_t maxhp;
  bool shapes;  // holds an ability by which updateshape changes the template
};
static monthtemplate templaterecs[MAXMONSTERS];
static uint32_t monthpass = 1;

static monthtemplate &templaterec(int32_t mnr) {
  monthtemplate &t = templaterecs[mnr];
  if (t.pass != monthpass) {
    t = monthtemplate{};
    t.pass = monthpass;
    t.hpxp = -1;
    for (int i = 0; i < MAXMONFX && montab[mnr].fx[i].id != 0; i++)
      if (montab[mnr].fx[i].id > 0 && montab[mnr].fx[i].id < MONTHFXIDS) t.held.set(montab[mnr].fx[i].id);
    t.shapes = t.held.test(fxid("secondshape")) || t.held.test(fxid("landshape")) || t.held.test(fxid("watershape"));
    for (int32_t p = 0; p < MAXPLANES; p++) t.shapes = t.shapes || t.held.test(FX_PLANESHAPE0 + p);
  }
  return t;
}

// A plain unit carries no items and no extra abilities: all it has comes
// from its template, its state flags and its owner's blessings, so units of
// one template in one state under owners with the same blessings have the
// same abilities, flags, regeneration and, at the same experience, the same
// maximum hit points.
static bool plainunit(const unit &un) {
  if (un.mnr < 0 || un.mnr >= MAXMONSTERS || un.ufx[0] != 0) return false;
  for (const int16_t item : un.items)
    if (item != -1) return false;
  return true;
}

// The blessings of the owner of the plain unit last asked about, as they
// stood when they were read: the (id, value) pairs and the ids among them
// below MONTHFXIDS. An owner out of the player table has none.
static struct {
  int32_t owner = -1;
  int32_t pairs[MAXBLESSFX][2] = {};
  std::bitset<MONTHFXIDS> ids;
  uint32_t stamp = 0;  // changes whenever the owner or the pairs change
} blessings;

// Reads the owner's blessings unless they are the ones already known.
static void readblessings(int32_t owner) {
  static const int32_t none[MAXBLESSFX][2] = {};
  const bool listed = owner >= 0 && owner < MAXPLAYERS;
  const int32_t(*pairs)[2] = listed ? playertab[owner].blessfx : none;
  if (owner == blessings.owner && memcmp(pairs, blessings.pairs, sizeof blessings.pairs) == 0) return;
  blessings.owner = owner;
  memcpy(blessings.pairs, pairs, sizeof blessings.pairs);
  blessings.ids.reset();
  for (int32_t i = 0; i < MAXBLESSFX && pairs[i][0] != 0; i++)
    if (pairs[i][0] > 0 && pairs[i][0] < MONTHFXIDS) blessings.ids.set(static_cast<size_t>(pairs[i][0]));
  blessings.stamp++;
}

monthplain monthcurrent;

// The unit last asked about and whether it was plain.
static struct {
  int32_t u = -1, mnr = -1, owner = -1;
  bool plain = false;
} asked;

void monthforget() {
  asked.u = -1;
  monthcurrent = monthplain{};
}

// Whether the unit is plain, kept until its template or owner changes, it
// takes up an item (a square it wins may hand it one) or the pass forgets
// it; the record of a plain unit's template is filled for the pass and its
// owner's blessings are read.
static bool isplain(int32_t u) {
  const unit &un = unittab[u];
  if (u != asked.u || un.mnr != asked.mnr || un.owner != asked.owner || (asked.plain && !carriesnoitems(u))) {
    asked.u = u;
    asked.mnr = un.mnr;
    asked.owner = un.owner;
    asked.plain = plainunit(un);
    if (asked.plain) readblessings(un.owner);
    monthcurrent =
        asked.plain ? monthplain{u, un.mnr, un.owner, &templaterec(un.mnr).held, &blessings.ids} : monthplain{};
  }
  return asked.plain;
}

// The template record of a plain unit, its answers kept only while they
// are for the unit's state; null for any other unit.
static monthtemplate *plainrecord(int32_t u) {
  if (u < 0 || u > unitlast || !isplain(u)) return nullptr;
  const unit &un = unittab[u];
  monthtemplate &t = templaterecs[un.mnr];
  if (t.flags != un.flags || t.flags2 != un.flags2 || t.blessstamp != blessings.stamp) {
    t.flags = un.flags;
    t.flags2 = un.flags2;
    t.blessstamp = blessings.stamp;
    t.flagsknown = t.regenknown = false;
    t.hpxp = -1;
  }
  return &t;
}

// The unit's status, bonus and attribute flags.
static void monthflags(int32_t u, uint64_t &status, uint64_t &bonus, uint64_t &attr) {
  monthtemplate *t = plainrecord(u);
  if (t && t->flagsknown) {
    status = t->status;
    bonus = t->bonus;
    attr = t->attr;
    return;
  }
  status = unitstatusflags(u);
  bonus = unitbonusflags(u);
  attr = unitmonsterflags(u);
  if (!t) return;
  t->status = status;
  t->bonus = bonus;
  t->attr = attr;
  t->flagsknown = true;
}

int32_t monthregeneration(int32_t u) {
  monthtemplate *t = plainrecord(u);
  if (!t) return getregeneration(u);
  if (!t->regenknown) {
    t->regen = getregeneration(u);
    t->regenknown = true;
  }
  return t->regen;
}

int32_t monthmaxhp(int32_t u) {
  monthtemplate *t = plainrecord(u);
  if (!t) return getmaxhp(u);
  if (t->hpxp != unittab[u].xp || t->hpxp < 0) {
    t->maxhp = getmaxhp(u);
    t->hpxp = unittab[u].xp;
  }
  return t->maxhp;
}

// A plain unit whose template has no shape ability keeps its shape; a
// blessing can lend only the second shape, the others are the template's.
static bool mayreshape(int32_t u) {
  return !isplain(u) || templaterecs[unittab[u].mnr].shapes || blessings.ids.test(fxid("secondshape"));
}

int32_t monthlookup(int32_t u, int32_t id, int32_t mode) {
  if (id <= 0 || id >= MONTHFXIDS || u < 0 || u > unitlast || !isplain(u) ||
      blessings.ids.test(static_cast<size_t>(id)))
    return unitability(u, id, mode, nullptr, 0, nullptr);
  const int32_t mnr = unittab[u].mnr;
  return templaterecs[mnr].held.test(static_cast<size_t>(id)) ? monability(mnr, id) : 0;
}

// A wound may also use up what the unit carries or change its template.
static void harm(int32_t u, int32_t d) {
  hit(u, d);
  monthforget();
}

static int32_t sum(int32_t u, int32_t id) { return monthability(u, id, FXSUM); }
static int32_t best(int32_t u, int32_t id) { return monthability(u, id, FXBEST); }

// Hit points rise with a larger maximum; a unit at 0 or below stays dead.
static void followmax(int32_t u, int32_t before) {
  unit &un = unittab[u];
  const int32_t after = monthmaxhp(u);
  if (after > before && un.hp >= 1) un.hp = static_cast<int16_t>(std::min<int32_t>(un.hp + after - before, INT16_MAX));
}

// Experience raises the maximum hit points only at its steps.
static bool xpmaychange(int32_t from, int32_t to) {
  for (int32_t step : {XPSTEP1, XPSTEP2, XPSTEP3, XPSTEP4})
    if (from < step && to >= step) return true;
  return false;
}

static bool inmaingroup(int32_t plane) { return planeincode(PLANES_MAIN, plane); }

static void makeprimal(int32_t u) {
  const int32_t before = monthmaxhp(u);
  unittab[u].flags2 |= BONUS_PRIMAL;
  followmax(u, before);
}

// Experience, insanity and temporary insanity.
static void agemind(const monthunit &m) {
  unit &un = unittab[m.u];
  if (montab[un.mnr].mor != NOAGEMORALE) {
    const int16_t old = un.xp;
    const int32_t before = xpmaychange(old, old + 1) ? monthmaxhp(m.u) : 0;
    un.xp = static_cast<int16_t>(std::min<int32_t>(un.xp + 1, MAXXP));
    if (xpmaychange(old, un.xp)) followmax(m.u, before);
  }
  un.flags &= ~UST_INSANE;
  if (m.c >= 0) {
    comtab[m.c].sentry = 0;
    if (rnd(100) < comtab[m.c].insanity) addaffliction(m.u, UST_INSANE);
  }
  if (m.status & UST_TEMPINSANITY) {
    if (rnd(100) >= 30)
      addaffliction(m.u, UST_INSANE);
    else
      un.flags &= ~UST_TEMPINSANITY;
  }
}

// Melting and damaging terrain; false when the unit died of them.
static bool landharm(const monthunit &m) {
  const int32_t melt = sum(m.u, fxid("melt"));
  if (melt >= 1 && !issnowy(m.x, m.y) && sum(m.u, fxid("coldaura")) < 1) {
    harm(m.u, m.terr == TERR_DESERT ? 2 * melt : melt);
    if (unittab[m.u].hp < 1) {
      logdebug2("  %s died from melting\n", fullunitname(m.u));
      return false;
    }
  }
  const int32_t t = best(m.u, fxid("dmgonterr"));
  if (t != 0 && checktreq(t, m.x, m.y)) {
    harm(m.u, sum(m.u, FX_DMGONTERRBONUS) + 1);
    if (unittab[m.u].hp < 1) {
      logdebug2("  %s died from dmgonterr\n", fullunitname(m.u));
      return false;
    }
  }
  return true;
}

// Cold healing, the state kept only in Hades, and the primal chance.
static void planestate(const monthunit &m) {
  unit &un = unittab[m.u];
  const int32_t cold = sum(m.u, fxid("coldheal"));
  if (cold >= 1 && issnowy(m.x, m.y)) {
    const int32_t most = monthmaxhp(m.u);
    if (un.hp < most) un.hp = static_cast<int16_t>(std::min(most, un.hp + cold));
  }
  if (m.plane == PLANE_HADES) return;
  if (un.flags2 & BONUS_HADESSTATE) {
    const int32_t before = monthmaxhp(m.u);
    un.flags2 &= ~BONUS_HADESSTATE;
    un.hp = static_cast<int16_t>(std::max(1, un.hp + monthmaxhp(m.u) - before));
  }
  if (m.bonus & BONUS_PRIMAL) return;
  bool chance = false;
  if (m.plane == PLANE_PRIMAL)
    chance = rnd(100) < 25;
  else if (m.plane == PLANE_VELTMARK && primalgates >= 1)
    chance = rnd(100) < 5;
  if (chance && canbeprimal(m.u) && !(un.flags2 & BONUS_PRIMAL)) makeprimal(m.u);
}

// Disease damage, which never enrages a berserker; false when the unit died
// of it.
static bool disease(const monthunit &m) {
  if (!(m.status & UST_DISEASED)) return true;
  if (rnd(100) >= 50 || (montab[m.mnr0].spec & SPEC_UNDEAD) || monthregeneration(m.u) >= 1) return true;
  hitnoberserk = 1;
  harm(m.u, 1);
  if (unittab[m.u].hp >= 1) return true;
  logdebug2("  %s (unr%d) died from disease\n", fullunitname(m.u), m.u);
  if (m.c >= 0) msg(-1, m.p, m.x, m.y, 4, 0, "Disease", "%s died from disease", fullunitname(m.u));
  return false;
}

// Crowding of a loner and the commander's slow return to sanity.
static void lonerandsanity(const monthunit &m) {
  const int32_t alone = sum(m.u, fxid("alone"));
  if (alone >= 1 && m.x >= 0 && unittab[m.u].hp >= 1 && countmonunits(m.x, m.y, m.mnr0, -1) >= 2) harm(m.u, alone);
  if (m.c < 0) return;
  if (unittab[m.u].hp >= 1 && rnd(5) + 86 < comtab[m.c].insanity) addinsanity(m.u, -1);
  const int32_t saner = sum(m.u, fxid("saner"));
  if (saner != 0 && unittab[m.u].hp >= 1) addinsanity(m.u, -saner);
}

// The unit raises Longdead from the corpses of its square.
static void reanimate(const monthunit &m) {
  const int32_t v = sum(m.u, fxid("reanimate"));
  if (v < 1 || m.plane < 0) return;
  static const int32_t drawn[] = {1, 0, 2, 6, 7};
  int32_t n[CORPSEKINDS] = {};
  int32_t total = 0;
  if (onmap(m.x, m.y))
    for (int32_t k : drawn) {
      n[k] = std::min<int32_t>(rolldieopenhalf(v), squares[m.x][m.y].corpses[k]);
      total += n[k];
    }
  if (total < 1) return;
  static const struct {
    int32_t kind;
    const char *name;
  } placed[] = {{2, "Longdead Giant"}, {1, "Longdead"}, {0, "Little Longdead"}, {6, "Longdead Vanara"},
                {7, "Longdead Bandar"}};
  for (const auto &pl : placed) {
    if (n[pl.kind] < 1) continue;
    popfollowers(m.u, pl.name, n[pl.kind]);
    monthplaced = true;
    int16_t &c = squares[m.x][m.y].corpses[pl.kind];
    c = static_cast<int16_t>(std::max(0, c - n[pl.kind]));
  }
}

// The month's healing, or the drain of Hades.
static void heal(const monthunit &m) {
  unit &un = unittab[m.u];
  const int32_t most = monthmaxhp(m.u);
  const bool diseased = (m.status & UST_DISEASED) != 0;
  int32_t h = most;
  if (monthregeneration(m.u) >= 1) {
    h = most;
  } else if (m.plane == PLANE_HADES && !(montab[m.mnr0].spec & (SPEC_UNDEAD | SPEC_DEMONIC)) &&
             !(m.attr & SPEC_INANIMATE)) {
    if (rnd(100) < 50 && sum(m.u, fxid("hadesres")) < 1) harm(m.u, 1);
    h = 0;
  } else if ((m.attr & SPEC_NOHEAL) && sum(m.u, fxid("falselife")) < 1) {
    h = 0;
  } else if (m.attr & SPEC_FASTHEAL) {
    h = diseased ? (most + 3) / 4 : (most + 1) / 2;
  } else if (diseased) {
    h = 0;
  } else {
    h = (most + 9) / 10;
    if (un.hp < most && (healingarmy(m.p, m.x, m.y, SPELL_HEALARMY) ||
                         ((m.attr & SPEC_HUMAN) && healingarmy(m.p, m.x, m.y, SPELL_HEALHUMANS))))
      h = (most + 1) / 2;
  }
  const int32_t terr = un.mnr >= 0 ? monability(un.mnr, fxid("healonterr")) : 0;
  if (terr != 0 && checktreq(terr, m.x, m.y)) h += (most + 9) / 10;
  if ((m.status & UST_FESTERING) && h >= 1) h = (h + rnd(2)) / 2;
  if (h >= 1 && un.hp < most) un.hp = static_cast<int16_t>(std::min(most, un.hp + h));
}

// Diseases and wounds run their course; afflictions may heal.
static void afflictions(const monthunit &m) {
  unit &un = unittab[m.u];
  constexpr uint64_t SICK = UST_DISEASED | UST_FESTERING;
  if (m.status & SICK) {
    if (un.mnr < 0) fatalexit("isll");
    if (m.attr & SPEC_DISEASERES)
      un.flags &= ~SICK;
    else if ((montab[un.mnr].spec & SPEC_INANIMATE) && sum(m.u, fxid("falselife")) < 1)
      un.flags &= ~SICK;
  }
  if ((m.status & UST_FESTERING) && rnd(100) < 15) {
    if (rnd(100) >= 75)
      un.flags &= ~UST_FESTERING;
    else
      addaffliction(m.u, UST_DISEASED);
  }
  growshrink(m.u);
  if (monthregeneration(m.u) >= 1) healaffliction(m.u);
  if (m.attr & (SPEC_IMMORTAL | SPEC_FASTHEAL)) {
    if (rnd(100) < 50) healaffliction(m.u);
    return;
  }
  const int32_t home = best(m.u, FX_HOMEPLANE);
  if (home >= 1 && (home == m.plane || (inmaingroup(home) && inmaingroup(m.plane))) && rnd(100) < 25)
    healaffliction(m.u);
}

// An army trainer teaches the slot's other units on its square.
static void armytraining(const monthunit &m) {
  const int32_t v = sum(m.u, FX_ARMYTRAINER);
  if (v < 1) return;
  for (int32_t o = 0; o <= unitlast; o++) {
    unit &other = unittab[o];
    if (o == m.u || other.x != m.x || other.y != m.y || other.owner != m.p || other.hp < 1) continue;
    if (other.mnr < 0) fatalexit("isml");
    if (montab[other.mnr].mor == NOAGEMORALE) continue;
    const int16_t old = other.xp;
    const int16_t xp = static_cast<int16_t>(std::clamp<int32_t>(other.xp + v, 0, MAXXP));
    const int32_t before = xpmaychange(old, xp) ? monthmaxhp(o) : 0;
    other.xp = xp;
    if (xpmaychange(old, xp)) followmax(o, before);
  }
}

// A primifier makes units of its square primal.
static void primify(const monthunit &m) {
  int32_t n = sum(m.u, FX_PRIMIFIER);
  if (n < 1) return;
  for (int32_t tries = n + 10; tries > 0 && n > 0;) {
    const int32_t o = randomunitonsq(m.x, m.y, 0, 0, 0);
    tries--;
    logdebug1("primifier %d %d,%d  trying %s\n", tries, m.x, m.y, o >= 0 ? fullunitname(o) : "nobody");
    if (o < 0 || unittab[o].owner != unittab[m.u].owner || !canbeprimal(o) || (unittab[o].flags2 & BONUS_PRIMAL))
      continue;
    makeprimal(o);
    logdebug1("primified %s\n", unitname(o));
    n--;
  }
}

// The commander record of each unit at the start of the pass; units placed
// later are looked up when they come.
static std::vector<int32_t> comofunit;

static int32_t commanderof(int32_t u) {
  if (u < static_cast<int32_t>(comofunit.size())) {
    const int32_t c = comofunit[u];
    if (c < 0 || (c <= comlast && comtab[c].unr == u)) return c;
  }
  return unitcom(u);
}

static void readunit(monthunit &m, int32_t u, int32_t p) {
  monthforget();
  const unit &un = unittab[u];
  m.u = u;
  m.p = p;
  m.c = commanderof(u);
  monthflags(u, m.status, m.bonus, m.attr);
  m.x = un.x;
  m.y = un.y;
  const bool inworld = un.x >= 0 && un.x < worldw && un.y >= 0 && un.y < worldh;
  m.terr = inworld ? squares[un.x][un.y].terrain : -1;
  m.plane = getplane(un.x, un.y);
  m.mnr0 = un.mnr;
}

// The monthly steps of one unit.
static void unitmonth(int32_t u, int32_t p) {
  if (mayreshape(u)) updateshape(u);
  if (unittab[u].mnr < 0) fatalexit("isml");
  monthunit m;
  readunit(m, u, p);
  agemind(m);
  if (!landharm(m)) return;
  planestate(m);
  if (!disease(m)) return;
  lonerandsanity(m);
  reanimate(m);
  heal(m);
  afflictions(m);
  armytraining(m);
  primify(m);
  if (!unitabilities(m)) return;
  resettempeffects(u);
}

// The squares of the main world whose portal number is that of the gate to
// the Primal Plane.
static int32_t primalgatecount() {
  if (planelast < PLANE_VELTMARK) return 0;
  const plane &pl = planes[PLANE_VELTMARK];
  int32_t n = 0;
  for (int32_t x = std::max(0, pl.x0); x < pl.x0 + pl.w && x < MAPW; x++)
    for (int32_t y = std::max(0, pl.y0); y < pl.y0 + pl.h && y < MAPH; y++)
      if (squares[x][y].portal == PRIMALGATE && getplane(x, y) == PLANE_VELTMARK) n++;
  return n;
}

// Followers of a missing, dead or foreign commander follow nobody.
static void checkfollowers() {
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    if (un.fol >= BADFOLLOW) fatalexit("gfol");
    if (un.fol < 0) continue;
    const int32_t c = un.fol;
    const int32_t lead = c <= comlast ? comtab[c].unr : -1;
    if (lead < 0 || lead >= MAXUNITS || unittab[lead].hp < 1 || unittab[lead].owner != un.owner) setunitfol(un, FOL_NONE);
  }
}

void mue(int32_t p) {
  if (p < 0) return;
  bc("mue", debuglevel);
  memset(gravetried, 0, sizeof gravetried);
  monthpass++;
  monthforget();
  gatherspellknowers();
  primalgates = primalgatecount();
  comofunit.assign(static_cast<size_t>(unitlast + 1), -1);
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t own = comtab[c].unr;
    if (own >= 0 && own <= unitlast && comofunit[own] < 0) comofunit[own] = c;
  }
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].owner == p && unittab[u].hp >= 1) unitmonth(u, p);
  checkfollowers();
  bc("exit mue", debuglevel);
}
