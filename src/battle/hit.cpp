#include "battle/hit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/batlog.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/dressing.h"
#include "battle/fightloop.h"
#include "battle/joinfight.h"
#include "battle/weaponattack.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/spells.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/sound.h"
#include "units/ability.h"
#include "units/afflictions.h"
#include "units/combat.h"
#include "units/followers.h"
#include "units/immortals.h"
#include "units/items.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"

uint8_t hitdisintegrate = 0;
uint8_t hitnoaff = 0;
uint8_t hitnoberserk = 0;
int32_t (*doweaponattackhook)(int32_t, int32_t, int64_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t) = doweaponattack;

constexpr int32_t FX_SHRINK = fxid("shrinkhp");
constexpr int32_t FX_GROW = fxid("growhp");
constexpr int32_t FX_FIRSTSHAPE = fxid("firstshape");
constexpr int32_t FX_SECONDSHAPE = fxid("secondshape");
constexpr int32_t FX_SHARDEXPL = fxid("shardexpl");
constexpr int32_t FX_IMMORTALAP = fxid("immortalap");
constexpr int32_t FX_HPOVERFLOW = fxid("hpoverflow");
constexpr int32_t FX_EXTRAEYES = fxid("extraeyes");
constexpr int32_t FX_GOLDCARRIER = fxid("goldcarrier");
constexpr int32_t FX_IRONCARRIER = fxid("ironcarrier");
constexpr int32_t FX_AFFRES = fxid("affres");
constexpr int32_t FX_PUTRIDEXPL = fxid("putridexpl");
constexpr int32_t FX_MINDEXPL = fxid("mindexpl");
constexpr int32_t FX_NOEYES = fxid("noeyes");
constexpr int32_t FX_SPLIT = fxid("split");
constexpr int32_t FX_FALSELIFE = fxid("falselife");
constexpr int32_t FX_POISONEXPL = fxid("poisonexpl");
constexpr int32_t FX_FIREEXPL = fxid("fireexpl");
constexpr int32_t FX_CORPSEKIND = fxid("ape");
constexpr int32_t SND_SPLIT = 96;
constexpr int32_t UNITSLOTS_LIVES = 8;   // item slots searched for the item that is used up
constexpr int32_t HIGHESTLEADER = 9989;  // a leader number above this is corrupt
constexpr int32_t AFFROLLRANGE = 200;

static int32_t ab(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

static bool hastemplate(int32_t unr) { return unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS; }

// Every unit following the commander stops following it.
static void dropfollowers(int32_t cnr) {
  if (cnr < 0) return;
  for (int32_t f = 0; f <= unitlast; f++)
    if (unittab[f].fol == cnr) setunitfol(f, FOL_NONE);
  resetfollowercount(cnr);
}

static int32_t itemability(int32_t item, int32_t id) {
  if (item < 1 || item >= MAXITEMS) return 0;
  for (const fxpair &p : itemtab[item].fx) {
    if (p.id == 0) break;
    if (p.id == id) return p.value;
  }
  return 0;
}

// The lasting affliction a heavy wound leaves, picked by one draw of seven.
// A wound or mark the unit already bears, its own or one its items force on
// it (status), is not dealt again.
static void afflictionroll(int32_t unr, uint64_t status) {
  unit &u = unittab[unr];
  uint64_t bit = 0;
  const char *text = nullptr;
  switch (rnd(7)) {
    case 0:
      if (ab(unr, FX_EXTRAEYES) < -1 || ab(unr, FX_NOEYES) > 0) break;
      if ((status & UST_LOSTEYE) && (status & UST_LOSTEYE2)) break;
      if (status & UST_LOSTEYE) {
        bit = UST_LOSTEYE2;
        text = "%s lost another eye";
      } else {
        bit = UST_LOSTEYE;
        text = "%s lost an eye";
      }
      break;
    case 1:
      if (isml(unr)) break;
      if (rnd(100) < 25) {
        bit = UST_DEATHWISH;
        text = "%s got a death wish";
      } else {
        bit = UST_BATTLEFRIGHT;
        text = "%s got a permanent battle fright";
      }
      break;
    case 2:
      bit = UST_CHESTWOUND;
      text = "%s got a chest wound";
      break;
    case 3:
      bit = UST_NEVERHEAL;
      text = "%s got a never healing wound";
      break;
    case 4:
      if (isml(unr)) break;
      if (unitcom(unr) >= 0 && rnd(100) < 50) {
        bit = UST_TEMPINSANITY;
        text = "%s got temporarily insane";
        setunitfol(u, FOL_NONE);
      } else {
        bit = UST_FEEBLEMINDED;
        text = "%s got feebleminded";
      }
      break;
    case 5:
      bit = UST_DEBILITATED;
      text = "%s got a debilitating wound";
      break;
    default: {
      fatalif(!hastemplate(unr), "isll");
      const bool lifeless = (montab[u.mnr].spec & SPEC_INANIMATE) && ab(unr, FX_FALSELIFE) <= 0;
      if (!(unitmonsterflags(unr) & SPEC_DISEASERES) && !lifeless) {
        bit = UST_FESTERING;
        text = "%s got a festering wound";
      }
      break;
    }
  }
  // Temporary insanity strikes again; the wounds do not open twice.
  if (bit == 0 || (bit != UST_TEMPINSANITY && (status & bit))) return;
  if (u.hp >= 1) battlelogline(BATLOG_NOUNIT, unr, BATLOG_RESULT, text, unitname(unr));
  addaffliction(unr, bit);
}

// Whether a ruin may be left on the cell: not on open water.
static bool ruinground(int32_t col, int32_t row) { return col < 0 || !openwater(col, row); }

// The template the unit becomes, owned by the battlefield, its burning,
// bleeding and decay ended, full hit points unless nothing is left of it.
static void becomeruin(int32_t unr, int32_t mnr, bool disint) {
  unit &u = unittab[unr];
  setunitmnr(u, mnr);
  u.owner = PL_TERRAIN;
  batownerchanged(unr);
  u.flags &= ~(UST_DECAYING | UST_BURNING | UST_BLEEDING);
  if (!disint) u.hp = clamphp(getmaxhp(unr));
}

// Trees, rubble, collapsing neighbours and breaking ice of an object that
// falls in the fight.
static void objectruin(int32_t unr, int32_t col, int32_t row, bool disint) {
  unit &u = unittab[unr];
  const int32_t oldmnr = u.mnr;
  const monster &old = montab[oldmnr];
  // A fallen tree lies in the terrain layer.
  const int32_t tree = monability(oldmnr, FX_TREEKIND);
  if (tree >= 1 && ruinground(col, row)) {
    const int32_t first = indexedmn2n("Destroyed Tree", 0);
    if (first >= 0) {
      int32_t c = -1, r = -1;
      const bool inunits = findbatunit(unr, c, r);
      becomeruin(unr, first + tree - 1, disint);
      if (inunits) {
        setbatunit(batcell(c, r), -1);
        batcell(c, r)->terr = unr;
        batgroundchangedat(c, r);
      }
    }
  }
  // Neighbours of the same kind, or parts of the same ship, may fall with it.
  const int32_t group = getextraability(unr, FX_SHIPID);
  const int32_t p = monability(oldmnr, FX_COLLAPSE);
  if (p > 0 && rnd(100) < p) {
    logdebug1("totcollapse %s (%d,%d)\n", old.name, col, row);
    spreadcollapse(col, row, old.name, 0, group);
  }
  if (monability(oldmnr, FX_SHIPPART) >= 2) {
    logdebug1("shipcollapse %s (%d,%d)\n", old.name, col, row);
    spreadcollapse(col, row, old.name, FX_SHIPPART, group);
  }
  // A sheet of ice that breaks leaves open water.
  batsquare *cell = batcell(col, row);
  if (u.hp < 1 && cell && cell->ground == BGR_ICE && ab(unr, FX_ICESHEET) > 0) {
    const int32_t t = cell->terr;
    const bool heldup = t >= 0 && t != unr && unittab[t].hp > 0 && ab(t, FX_ICESHEET) <= 0;
    if (!heldup) {
      cell->ground = BGR_WATER;
      batgroundchangedat(col, row);
      batready = 1;
    }
  }
  // Walls and houses leave rubble.
  const int32_t rubble = monability(oldmnr, FX_RUBBLEKIND);
  if (u.hp < 1 && rubble >= 1 && ruinground(col, row)) {
    int32_t mnr = -1;
    if (rubble == 2) mnr = indexedmn2n("House Rubble", 0);
    else if (rubble == 3) mnr = indexedmn2n("Dispersing Clouds", 0);
    else if (rubble < RUBBLEPALISADE) mnr = indexedmn2n("Stone Rubble", 0);
    else if (const int32_t first = indexedmn2n("Palisade Rubble", 0); first >= 0)
      mnr = first + rubble - RUBBLEPALISADE;
    if (mnr < 0 || mnr >= MAXMONSTERS) return;
    constexpr uint32_t SOLID = BSQ_BLOCKED | BSQ_ROCK;
    if (cell && !(old.spec & SPEC_WALKON)) cell->flags &= ~SOLID;
    becomeruin(unr, mnr, disint);
    if (cell && !(montab[mnr].spec & SPEC_WALKON)) cell->flags |= SOLID;
    // The cell names the ruin's new template too when the ruin is its piece;
    // one anchored elsewhere is found by the next search.
    batgroundchangedat(col, row);
    if (mnr == indexedmn2n("Stone Rubble", 0)) {
      u.bat[BATMAKER] = -oldmnr;
      // The rubble of the first template names unit 0 as its maker.
      if (oldmnr == 0) noteholder(unr);
    }
  }
}

// Removes a mirror image whose maker died.
static void removemirrorimage(int32_t img, int32_t maker) {
  logdebug1("removemirrorimage %d by %d\n", img, maker);
  removefrombattlefield(img);
  killunit(img);
}

// The death explosions of a unit that dies in the fight.
static void deathexplosions(int32_t unr, int32_t ex, int32_t ey) {
  struct blast {
    int32_t fx;
    const char *text;
    int32_t weapon;
  };
  static constexpr blast blasts[] = {
      {FX_POISONEXPL, "%s explodes in a toxic cloud", WPN_POISONEXPL},
      {FX_FIREEXPL, "%s explodes in a huge fireball", WPN_FIREEXPL},
      {FX_SHARDEXPL, "%s explodes in a shower of shards", WPN_SHARDEXPL},
      {FX_PUTRIDEXPL, "%s explodes in a putrid cloud", WPN_PUTRIDEXPL},
      {FX_MINDEXPL, "%s explodes in mental agony", WPN_MINDEXPL},
  };
  for (const blast &b : blasts) {
    const int32_t v = ab(unr, b.fx);
    if (v <= 0) continue;
    battlelogline(unr, BATLOG_NOUNIT, BATLOG_EVENT, b.text, unitname(unr));
    const int32_t dmg = b.weapon == WPN_MINDEXPL ? MINDEXPLDAMAGE : v;
    if (doweaponattackhook) doweaponattackhook(unr, b.weapon, dmg, EXPLOSIONKIND, ex, ey, -1, EXPLOSIONLEVEL, 0);
  }
}

// An immortal waits, off the map, to re-form.
static void immortaldeath(int32_t unr) {
  unit &u = unittab[unr];
  logdebug1("Immortal has died (%s)\n", unitname(unr));
  u.hp = clamphp(getmaxhp(unr));
  u.deathx = static_cast<int16_t>(u.x);
  u.deathy = static_cast<int16_t>(u.y);
  u.y = -1;
  u.x = -3;
  setunitfol(u, FOL_NONE);
  // A soul bound to a master returns as its master's creature.
  char name[MONNAME_SIZE] = "";
  int32_t item = -1;
  if (unitability(unr, FX_SOULBOUND, FXBEST, name, sizeof name, &item) > 0 && name[0]) {
    const int32_t m = indexedmn2n(name, 0);
    setextraability(unr, FX_SOULMASTER, m > 0 ? m : -1);
    if (item >= 0 && item < MAXITEMS) {
      const int32_t s = indexedmn2n(itemtab[item].sumname, 0);
      if (s > 0) setextraability(unr, FX_SOULTEMPLATE, s);
    }
  }
  dropfollowers(unitcom(unr));
  u.apused = static_cast<int16_t>(std::max(0, u.apused + ab(unr, FX_IMMORTALAP)));
  resetunitfollowercount(unr);
  u.poison = 0;
  resettempeffects(unr);
}

// Whether some unit is inside the dying unit or is a mirror image it made,
// by a walk of the whole table. One walk answers for both of the walks that
// release them: when it finds nobody, the release of swallowed units changes
// nothing and the images' walk finds nobody either, so both are passed over.
// Nearly every unit is neither, so each test reads first the word that
// rules most units out.
static bool holdswalked(int32_t unr) {
  for (int32_t m = 0; m <= unitlast; m++) {
    const unit &s = unittab[m];
    if (s.y == unr && s.x == UNITX_SWALLOWED) return true;
    if (s.bat[BATMAKER] == unr && m != unr && s.hp > 0) return true;
  }
  return false;
}

bool holdlistaudit = false;
int32_t holdlistchecks = 0, holdlistmisses = 0;

namespace {
// The units that were inside another or had a maker when the list was
// built, and those noted since; a unit may stand in it twice, or no longer
// be either: the answer reads each one's record.
fightlist holdscope;
int32_t holdlist[MAXUNITS];
int32_t holdcount = 0;

bool mayhold(const unit &s) { return s.x == UNITX_SWALLOWED || s.bat[BATMAKER] >= 0; }

void buildholdlist() {
  holdcount = 0;
  for (int32_t m = 0; m <= unitlast; m++)
    if (mayhold(unittab[m])) holdlist[holdcount++] = m;
  holdscope.built = true;
}
}  // namespace

void openholdlist() { holdscope.open(); }

void closeholdlist() { holdscope.close(); }

void noteholder(int32_t unr) {
  if (!holdscope.built || unr < 0 || unr >= MAXUNITS) return;
  // A full list is built anew by the next death that asks.
  if (holdcount >= MAXUNITS) holdscope.built = false;
  else holdlist[holdcount++] = unr;
}

// holdswalked, from the list while a fight keeps one.
static bool holdsorimages(int32_t unr) {
  if (!holdscope.isopen()) return holdswalked(unr);
  if (!holdscope.built) buildholdlist();
  bool found = false;
  for (int32_t i = 0; i < holdcount && !found; i++) {
    const int32_t m = holdlist[i];
    if (m > unitlast) continue;
    const unit &s = unittab[m];
    found = (s.y == unr && s.x == UNITX_SWALLOWED) || (s.bat[BATMAKER] == unr && m != unr && s.hp > 0);
  }
  if (holdlistaudit) {
    holdlistchecks++;
    if (found != holdswalked(unr)) holdlistmisses++;
  }
  return found;
}

// Leader links that point at nothing are cut after a commander died outside
// a battle.
static void checkleaderlinks() {
  for (int32_t f = 0; f <= unitlast; f++) {
    unit &s = unittab[f];
    fatalif(s.fol > HIGHESTLEADER, "gfol");
    if (s.fol < 0) continue;
    const int32_t c = s.fol;
    const int32_t cu = c <= comlast ? comtab[c].unr : -1;
    if (c > comlast || cu < 0 || unittab[cu].hp < 1 || unittab[cu].owner != s.owner) setunitfol(s, FOL_NONE);
  }
}

void hit(int32_t unr, int32_t d) {
  const bool disint = hitdisintegrate, noaff = hitnoaff, noberserk = hitnoberserk;
  hitdisintegrate = hitnoaff = hitnoberserk = 0;
  if (unr < 0 || unr >= MAXUNITS) return;
  unit &u = unittab[unr];
  int32_t col = -1, row = -1;
  findbatsquare(unr, col, row);
  const int32_t maxhp = getmaxhp(unr);

  // A splitting body loses at most its cap and splits off the rest.
  const int32_t split = ab(unr, FX_SPLIT);
  bool splits = false;
  if (split >= 1 && !disint) {
    const int32_t cap = static_cast<int32_t>(std::clamp<int64_t>(int64_t{maxhp} * split / 100, 1, INT32_MAX));
    if (d > cap) {
      d = cap;
      splits = true;
    }
  }
  const bool hadhp = u.hp >= 1;
  u.hp = clamphp(int64_t{u.hp} - d);

  // A heavy wound may leave a lasting affliction, a cursed unit more often:
  // a curse its items lay on it counts as its own.
  if (d >= 1 && !noaff) {
    const uint64_t status = unitstatusflags(unr);
    const int32_t r = rnd(AFFROLLRANGE);
    bool roll = int64_t{maxhp} * r < int64_t{d} * 100;
    if (!roll && (status & UST_CURSED)) roll = rnd(100) < 25;
    if (roll && rnd(100) >= ab(unr, FX_AFFRES)) afflictionroll(unr, status);
  }
  if (hadhp && u.hp < 1)
    battlelogline(BATLOG_NOUNIT, unr, BATLOG_DETAIL, disint ? "%s is disintegrated" : "%s dies", unitname(unr));

  // The split-off half stands beside it with the same hit points: in the
  // fight while one runs, else on the unit's own square of the map. The
  // battle square is only a fight's, so a body split on the map by the
  // terrain or the month's harm stays where it was.
  if (splits && u.hp >= 1) {
    battlelogline(BATLOG_NOUNIT, unr, BATLOG_RESULT, "%s splits into two", unitname(unr));
    setunitmnr(u, u.mnr + 1);
    if (infight) {
      const int32_t n = newunit(batx, baty, u.owner, FOL_NONE, u.mnr);
      if (n >= 0) {
        unittab[n].flags |= UST_SPLITCOPY;
        unittab[n].hp = u.hp;
        putintofight(n, col, row, 3);
      }
    } else if (onmap(u.x, u.y)) {
      const int32_t n = newunit(u.x, u.y, u.owner, FOL_NONE, u.mnr);
      if (n >= 0) {
        unittab[n].hp = u.hp;
        updatesqarmy(u.x, u.y);
      }
    }
    playfx(SND_SPLIT, 0);
  }
  growshrink(unr);
  const bool killing = d > KILLINGBLOW;

  // A first shape that falls rises in its second.
  if (u.hp < 1 && !killing && hastemplate(unr) && monability(u.mnr, FX_FIRSTSHAPE) >= 1) {
    setunitmnr(u, u.mnr + 1);
    u.hp = clamphp(getmaxhp(unr));
  }
  // Pain enrages a berserker, unless panic holds it.
  if (u.hp >= 1 && d > 0 && !killing && !noberserk && !(u.flags2 & BONUS_BERSERK) &&
      (unitmonsterflags(unr) & SPEC_BERSERKER)) {
    if ((u.flags & UST_PANICKED) && rnd(100) < 50) {
      battlelogline(BATLOG_NOUNIT, unr, BATLOG_RESULT, "Panic prevents %s from going berserk", unitname(unr));
    } else if (aftermathround == 0) {
      u.flags2 |= BONUS_BERSERK;
      u.hp = clamphp(int64_t{u.hp} + montab[u.mnr].hp / 5);
      u.flags &= ~(UST_AFRAID | UST_PANICKED);
    }
  }
  // Lives again, using up the item that grants it when there is one.
  if (hadhp && u.hp < 1 && ab(unr, FX_LIVESAGAIN) >= 1) {
    for (int32_t s = 0; s < UNITSLOTS_LIVES; s++)
      if (u.items[s] > 0 && itemability(u.items[s], FX_LIVESAGAIN) > 0) {
        u.items[s] = -1;
        resetunitfollowercount(unr);
        break;
      }
    u.hp = clamphp(getmaxhp(unr));
    battlelogline(BATLOG_NOUNIT, unr, BATLOG_EVENT, "%s dies and lives again", unitname(unr));
  }
  // A divine being joins the Legion of Gods.
  if (u.hp < 1 && !killing && ab(unr, FX_DIVINEFORM) > 0) {
    const int32_t legion = indexedmn2n("Legion of Gods", 0);
    if (legion >= 0) {
      u.flags = 0;
      setunitmnr(u, legion);
      u.hp = clamphp(getmaxhp(unr));
      const int32_t c = unitcom(unr);
      if (c >= 0) snprintf(comtab[c].name, sizeof comtab[c].name, "Unity");
      u.spells[0] = u.memspells[0] = -1;
      enforceitems(unr);
      givestartspells(unr);
    }
  }
  if (infight && !killing && u.hp < 1 && hastemplate(unr)) objectruin(unr, col, row, disint);

  // Healing brings a fallen unit back where it fell.
  if (!hadhp && u.hp >= 1) {
    if (infight) {
      u.x = batx;
      u.y = baty;
      sqindexunit(unr);
      int32_t c = u.bat[BATDEATHCOL], r = u.bat[BATDEATHROW];
      if (c < 0 || r < 0) {
        c = batwidth / 2;
        r = 10;
      }
      putintofight(unr, c, r, 3);
      battlelogline(BATLOG_NOUNIT, unr, BATLOG_EVENT, "%s lives once again", unitname(unr));
    } else if (onmap(u.x, u.y)) {
      sqindexunit(unr);
      updatesqarmy(u.x, u.y);
    }
    return;
  }
  if (u.hp >= 1) return;

  // Death: what the body held comes out, its images vanish, it may explode.
  logdebug1("hit: dead unr%d (%s)\n", unr, hastemplate(unr) ? montab[u.mnr].name : "<no mon>");
  const int32_t w = hastemplate(unr) ? unitwidth(unr) : 1, h = hastemplate(unr) ? unitheight(unr) : 1;
  const int32_t k = rnd(w * h);
  const int32_t ex = col + k % w, ey = row + k / w;
  const int32_t wascom = unitcom(unr);
  if (holdsorimages(unr)) {
    unswallow(unr, u.x, u.y, 0, col, row);
    for (int32_t m = 0; m <= unitlast; m++)
      if (m != unr && unittab[m].hp > 0 && unittab[m].bat[BATMAKER] == unr) removemirrorimage(m, unr);
  }
  u.bat[BATDEATHCOL] = col;
  u.bat[BATDEATHROW] = row;
  if (infight) {
    batloot[0] += ab(unr, FX_GOLDCARRIER);
    batloot[1] += ab(unr, FX_IRONCARRIER);
    if (!disint) deathexplosions(unr, ex, ey);
  }
  removefrombattlefield(unr);
  // The square it fell on, before an immortal leaves the map to re-form.
  const int32_t fellx = u.x, felly = u.y;
  if (u.owner >= 0) {
    if (isimmortal(unr)) {
      immortaldeath(unr);
    } else if (getregeneration(unr) < 1 || u.hp < -(maxhp / 2)) {
      // Dead for good.
      const int32_t c = unitcom(unr);
      dropfollowers(c);
      if (c >= 0 && u.owner < MAXPLAYERS && playertab[u.owner].maincom == c) playertab[u.owner].maincom = -1;
      if (!disint) addcorpse(unr);
      if (u.x < -1) u.x = u.y = -1;
    } else {
      logdebug1("Regen has died temporarily (%s)\n", unitname(unr));
    }
  }
  sqindexunit(unr);
  if (!infight) {
    if (onmap(fellx, felly)) updatesqarmy(fellx, felly);
    if ((u.x != fellx || u.y != felly) && onmap(u.x, u.y)) updatesqarmy(u.x, u.y);
    if (wascom >= 0) checkleaderlinks();
  }
}

void growshrink(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].hp < 1) return;
  unit &u = unittab[unr];
  while (hastemplate(unr) && u.mnr + 1 < MAXMONSTERS) {
    const int32_t s = monability(u.mnr, FX_SHRINK);
    if (s < 1 || s < u.hp) break;
    setunitmnr(u, u.mnr + 1);
    logdebug1("shrink %d %d (%s)\n", unr, u.hp, fullunitname(unr));
  }
  while (hastemplate(unr) && u.mnr > 0) {
    const int32_t g = monability(u.mnr, FX_GROW);
    if (g < 1 || u.hp < g) break;
    setunitmnr(u, u.mnr - 1);
    logdebug1("grow %d %d (%s)\n", unr, u.hp, fullunitname(unr));
  }
}

void spreadcollapse(int32_t col, int32_t row, const char *name, int32_t ability, int32_t group) {
  for (int32_t dc = -1; dc <= 1; dc++)
    for (int32_t dr = -1; dr <= 1; dr++) {
      if (dc == 0 && dr == 0) continue;
      const batsquare *cell = batcell(col + dc, row + dr);
      if (!cell || cell->terr < 0) continue;
      const int32_t t = cell->terr;
      fatalif(t >= MAXUNITS || !hastemplate(t), "sat: bad terr mnr");
      if (group != 0 && getextraability(t, FX_SHIPID) != group) continue;
      const int32_t m = unittab[t].mnr;
      const bool same = !name || name[0] == 0 || strcmp(name, montab[m].name) == 0;
      if (same || (ability > 0 && monability(m, ability) > 0)) {
        unittab[t].flags |= UST_COLLAPSING;
        logdebug1("spread collapse to %s %d,%d\n", montab[m].name, col + dc, row + dr);
      }
    }
}

void unswallow(int32_t swallower, int32_t x, int32_t y, int32_t forcedeath, int32_t col, int32_t row) {
  for (int32_t v = 0; v <= unitlast; v++) {
    unit &s = unittab[v];
    if (s.x != -4 || (swallower >= 0 && s.y != swallower)) continue;
    const int32_t inside = s.y;
    int32_t force = forcedeath;
    // Inside a beast of the losing side there is no way out.
    if (batwinner >= 0) {
      const int32_t o = swallower >= 0 ? unittab[swallower].owner : -1;
      if (swallower < 0 || (o != batwinner && !sameteam(o, batwinner))) force = 1;
    }
    const char *insidename = inside >= 0 && inside < MAXUNITS ? unitname(inside) : "";
    logdebug1("unswallow %s (%d), by %s (%d)\n", unitname(v), v, insidename, inside);
    dropfollowers(unitcom(v));
    const bool freed = inside < 0 || inside >= MAXUNITS || unittab[inside].hp < 1;
    if (x >= 0 && y >= 0 && col >= 0 && row >= 0 && force == 0 && s.hp > 0 && freed) {
      s.x = x;
      s.y = y;
      sqindexunit(v);
      if (inside >= 0 && inside < MAXUNITS && hastemplate(inside))
        battlelogline(BATLOG_NOUNIT, v, BATLOG_RESULT, "%s made it out of the %s alive", unitname(v),
                      montab[unittab[inside].mnr].name);
      else
        battlelogline(BATLOG_NOUNIT, v, BATLOG_RESULT, "%s made it out alive", unitname(v));
      putintofight(v, col, row, 3);
    } else {
      logdebug1("  unswallow death\n");
      killunit(v);
    }
  }
}

void removefrombattlefield(int32_t unr) {
  if (unr < 0) return;
  int32_t col, row;
  if (findbatunit(unr, col, row)) setbatunit(batcell(col, row), -1);
  // While the grid indexes its piece layer it can tell that the unit is no
  // piece anywhere, and the walk below is spared.
  if (batpieceabsent(unr)) return;
  const bool walkon = unr < MAXUNITS && hastemplate(unr) && (montab[unittab[unr].mnr].spec & SPEC_WALKON);
  // Most units are in no cell of the terrain layer; the walk that finds out
  // is kept to one comparison a cell, its end fixed before it starts.
  batsquare *const end = battlefield + batwidth * BATROWS;
  for (batsquare *s = battlefield; s != end; s++) {
    if (s->terr != unr) continue;
    s->terr = -1;
    if (!walkon) s->flags &= ~(BSQ_BLOCKED | BSQ_ROCK);
    const int32_t at = static_cast<int32_t>(s - battlefield);
    batgroundchangedat(at / BATROWS, at % BATROWS);
  }
}

void resettempeffects(int32_t unr) {
  if (unr < 0 || unr > unitlast) return;
  unit &u = unittab[unr];
  constexpr uint64_t battlestates = UST_DECAYING | UST_ASLEEP | UST_PARALYZED | UST_BURNING | UST_STUNNED |
                                    UST_BLEEDING | UST_EARTHGRIP | UST_ENTANGLED | UST_ICE | UST_WEAKENED |
                                    UST_TREE | UST_CONFUSED | UST_GOLD | UST_AFRAID | UST_NET |
                                    UST_SIDECHANGED | UST_EXHAUSTED | UST_PETRIFIED | UST_SLIMED |
                                    UST_SHACKLED | UST_PANICKED | UST_NUMBNESS;
  u.flags &= ~battlestates;
  // The owner's blessings end, and the hit points they gave go with them.
  if (u.flags2 & BONUS_BLESSABLE) {
    const int32_t before = getmaxhp(unr);
    u.flags2 &= ~BONUS_BLESSABLE;
    const int32_t lost = before - getmaxhp(unr);
    if (u.hp > 0 && lost > 0) u.hp = clamphp(std::max(1, u.hp - lost));
  }
  for (int i = 0; i < MAXUFX && u.ufx[i] != 0; i++)
    if (u.ufx[i] == FX_MIRRORIMAGES) {
      u.ufx[i] = -1;
      u.ufxval[i] = 0;
    }
  constexpr uint64_t lasting = bit(23) | bit(24) | bit(25) | bit(26) | bit(27) | bit(28) | bit(29) | bit(31) |
                               bit(36) | bit(39) | bit(41);
  u.flags2 &= lasting;
  // A second shape ends with the battle.
  while (true) {
    fatalif(u.mnr < 0, "rte: ss");
    if (u.mnr == 0 || monability(u.mnr, FX_SECONDSHAPE) <= 0) break;
    setunitmnr(u, u.mnr - 1);
  }
  if (ab(unr, FX_HPOVERFLOW) <= 0) {
    const int32_t mx = getmaxhp(unr);
    if (u.hp > mx) u.hp = clamphp(mx);
  }
  u.poison = 0;
  batbytes(unr)[BATROUNDMARK] = 0;
}

void addcorpse(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  const unit &u = unittab[unr];
  if (!onmap(u.x, u.y)) return;
  fatalif(!hastemplate(unr), "ishu");
  const monster &m = montab[u.mnr];
  const int32_t kind = monability(u.mnr, FX_CORPSEKIND);
  int32_t counter = -1;
  constexpr uint64_t unliving = SPEC_UNDEAD | SPEC_ANIMAL | SPEC_DEMONIC | SPEC_INANIMATE | SPEC_ETHEREAL;
  if (kind > 0) {
    counter = kind == 1 ? 5 : kind == 2 ? 6 : 7;
  } else if ((m.spec & (SPEC_ALLITEMSLOTS | SPEC_WEAPONSLOTS)) && ((m.spec & SPEC_HUMAN) || !(m.spec & unliving))) {
    const bool large =
        !(m.spec & SPEC_SIZE1X1) && ((m.spec & SPEC_SIZE2X2) || (m.move & MV_HUGE) || unitwidth(unr) >= 2);
    counter = (m.spec & SPEC_SMALLHUMANOID) ? 0 : large ? 2 : 1;
  } else if (m.spec & SPEC_ANIMAL) {
    counter = m.hp < 20 ? 3 : 4;
  }
  if (counter >= 0) squares[u.x][u.y].corpses[counter]++;
}
