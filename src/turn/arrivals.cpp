/*
 * Adds new units to a player's side in three ways: rare random heroes, the holy cause of one
 * class, and troops bred by the lands of certain classes. A lone arrival gets its square from
 * friendlyon or getfriendlylocation, while land that breeds troops is walked by eachowned, whose
 * callback rolls for every owned square on its own. Heroes, helpers and the holy cause are told to
 * the player through msg; troops bred by the land appear without a message. Chances are read from
 * rnd(n), which gives 0 to n - 1, so rnd(100) < 30 is 30 percent.
 */
#include "turn/arrivals.h"

#include <algorithm>
#include <initializer_list>

#include "classes/players.h"
#include "classes/resources.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "turn/heroes.h"
#include "turn/messages.h"
#include "units/finders.h"
#include "units/names.h"
#include "units/squarequeries.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/worldterrains.h"

constexpr int32_t ARRIVALDRAW = 500;  // values of each arrival-level draw
constexpr int16_t TERR_ENCHANTEDFOREST = 8;
constexpr int16_t TERR_ANCIENTTROLLFOREST = 131;
constexpr int16_t TERR_GROVEOFGAIA = 237;
constexpr int16_t TERR_PRIMALFOREST = 238;
constexpr int32_t TREQ_DRYADLANDS = -65;
constexpr int32_t ENCH_BAKEMONOCAVES = 7;  // enchantment type that swells the Bakemono bands

static bool oneof(int32_t t, std::initializer_list<int32_t> list) {
  for (int32_t v : list)
    if (t == v) return true;
  return false;
}

// Every square the slot owns, row by row.
template <typename F>
static void eachowned(int32_t p, F f) {
  // The callbacks draw random numbers as they go, so the order of this walk is also the order of
  // their draws. Columns stop at the smaller of scanwidth and worldw.
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth && x < worldw; x++)
      if (squares[x][y].owner == p) f(x, y, static_cast<int32_t>(squares[x][y].terrain));
}

static bool ownsterrain(int32_t p, std::initializer_list<int32_t> terrains) {
  bool found = false;
  // The walk cannot be left early, so the flag is only ever raised and keeps an earlier find.
  eachowned(p, [&](int32_t, int32_t, int32_t t) { found = found || oneof(t, terrains); });
  return found;
}

// A friendly square of one of up to four terrains (t1 -1: any); false when
// none was found or the one found has another terrain.
static bool friendlyon(int32_t p, const int32_t t[4], int32_t &x, int32_t &y) {
  if (!getfriendlylocation(p, 0, 0, 0, t[0], t[1], t[2], t[3], x, y)) return false;
  if (t[0] == -1) return true;
  // The square handed back is compared with the list up to its first -1, so after true a caller
  // that named terrains can rely on standing on one of them.
  const int32_t here = squares[x][y].terrain;
  for (int32_t i = 0; i < 4 && t[i] != -1; i++)
    if (t[i] == here) return true;
  return false;
}

// A new commander on the square with its message; the commander or -1.
static int32_t arrive(int32_t p, const char *name, int32_t x, int32_t y, const char *persname) {
  return popcommander(name, p, x, y, persname);
}

// The class's own hero of the level, when it has any; false when no entry
// was eligible.
static bool herofor(int32_t p, int32_t level) {
  const int32_t cls = playerclass[p];
  if (cls >= MAXCLASSES) return false;
  // A flag shuts an entry out of a level: level 1 drops those marked HERO_NOTCOMMONEST, level 3
  // those marked HERO_NOTRAREST, and level 2 takes only entries with neither mark.
  const int32_t excluded = level == 1 ? HERO_NOTCOMMONEST : level == 3 ? HERO_NOTRAREST : HERO_NOTRAREST | HERO_NOTCOMMONEST;
  int32_t eligible[HEROENTRIES], n = 0;
  // The class's list ends at the first empty name. The numbers of the entries are gathered rather
  // than copies, because the pick and the log line both need the place in herotab.
  for (int32_t e = 0; e < HEROENTRIES && herotab[cls][e].name[0] != 0; e++)
    if (!(herotab[cls][e].flags & excluded)) eligible[n++] = e;
  if (n == 0) return false;
  const int32_t pick = n > 1 ? rnd(n) : 0;
  if (pick < 0 || pick >= n) fatalexit("gch2");
  const classhero &h = herotab[cls][eligible[pick]];
  int32_t x = -1, y = -1;
  // True although nobody came: the class has a hero for this level but no fitting square, and the
  // arrival is lost instead of falling back to the general heroes in randomarrivals.
  if (!friendlyon(p, h.terrains, x, y)) return true;
  logdebug1("Hero %s (%d,%d): %d %d %d %d at %d\n", h.name, cls, eligible[pick], h.terrains[0], h.terrains[1],
          h.terrains[2], h.terrains[3], static_cast<int32_t>(squares[x][y].terrain));
  const int32_t c = arrive(p, h.name, x, y, "");
  if (c >= 0)
    msg(-1, p, x, y, MSG_COMMANDER, c, "A Hero", "%s has arrived to help your empire to greatness.", fullcomname(c));
  return true;
}

// Finds the level by up to three separate draws, then lets herofor try the class's own heroes
// before the general ones. A slot without a class is fatal here, which also keeps the negative
// index out of herofor.
void randomarrivals(int32_t p) {
  if (gameturn <= 1) return;
  if (playerclass[p] < 0) fatalexit("gch1");
  int32_t level = 0;
  // Each draw is made only when the one before failed. Level 1 has 9 chances in 500, level 2 then
  // 3 in 500 and level 3 then 1 in 500, so about 97.4 percent of the calls end without an arrival.
  if (rnd(ARRIVALDRAW) <= 8)
    level = 1;
  else if (rnd(ARRIVALDRAW) <= 2)
    level = 2;
  else if (rnd(ARRIVALDRAW) == 0)
    level = 3;
  else
    return;
  if (herofor(p, level)) return;
  int32_t x = -1, y = -1;
  // Level 1 has no general hero, so a class without an eligible entry gets nothing there. The
  // other two levels first make sure that the slot itself owns a suitable square.
  if (level == 2 && ownsterrain(p, {TERR_HAMLET, TERR_ENCHANTEDFOREST})) {
    const int32_t t[4] = {TERR_HAMLET, TERR_ENCHANTEDFOREST, -1, -1};
    if (!friendlyon(p, t, x, y)) return;
    const int32_t c = arrive(p, "Unexpected Hero", x, y, "");
    if (c >= 0) msg(-1, p, x, y, MSG_COMMANDER, c, "Unexpected Event", "A hero has arrived in one of your villages.");
  } else if (level == 3 && ownsterrain(p, {TERR_FARM, TERR_FARM2})) {
    const int32_t t[4] = {TERR_FARM, TERR_FARM2, -1, -1};
    if (!friendlyon(p, t, x, y)) return;
    const int32_t c = arrive(p, "Old Weapon Master", x, y, "");
    if (c >= 0)
      msg(-1, p, x, y, MSG_COMMANDER, c, "Good News", "An old weapon master has arrived at one of your farms.");
  }
}

// Picks the paladin's name by the number of broken seals. Up to 2 seals it is the "0:" form; at 3
// or 4 it is "0:" in 60 percent and "1:" in the rest. From 5 on, "2:" comes first with 30 percent,
// and the second draw splits the remaining 70 into 42 for "0:" and 28 for "1:".
static const char *paladingrade() {
  if (sealsbroken > 4) {
    if (rnd(100) < 30) return "2:Paladin";
    if (rnd(100) < 60) return "0:Paladin";
    return "1:Paladin";
  }
  if (sealsbroken < 3) return "0:Paladin";
  return rnd(100) < 60 ? "0:Paladin" : "1:Paladin";
}

// Cases with a leader create the commander first and then add followers with -2 where other
// callers pass a unit number, so keep popcommander ahead of its popfollowers calls. The caller
// must supply a usable square, as none is checked here.
void holyarrival(int32_t p, int32_t c, int32_t m, int32_t x, int32_t y) {
  const char *title = "Holy Cause";
  switch (c) {
    case 0:
      if (rnd(6) == 0) {
        populate(x, y, "Pilgrim", 1, p, -1);
        msg(-1, p, x, y, MSG_EVENT, 0, "Pilgrim", "A young peasant has left his home and embarked on a pilgrimage.");
      } else {
        // The die has at least one side even when m is 0; with m = 2 it has 7. The amount added
        // after the roll guarantees at least that many more.
        const int32_t n = rolldieopen(3 * m + 1) + 1;
        populate(x, y, "Flagellant", n, p, -1);
        msg(-1, p, x, y, MSG_EVENT, 0, title, "%d Flagellants have come to aid your holy cause.", n);
      }
      break;
    case 1: {
      popcommander("Saint", p, x, y, "");
      popfollowers(-2, "Heavenly Sword", 1);
      const int32_t n = rolldieopen(3 * m + 1) + 3;
      popfollowers(-2, "Flagellant", n);
      msg(-1, p, x, y, MSG_EVENT, 0, title,
          "A Saint protected by a Heavenly Sword and %d Flagellants have come to aid your holy cause.", n);
      break;
    }
    case 2: {
      popcommander(paladingrade(), p, x, y, "");
      const int32_t n = rolldieopenhalf(m + 1) + 1;
      popfollowers(-2, "Templar", n);
      msg(-1, p, x, y, MSG_EVENT, 0, title, "A Paladin and %d Templars have come to aid your holy cause.", n);
      break;
    }
    case 3:
      popcommander("Angel", p, x, y, "");
      msg(-1, p, x, y, MSG_EVENT, 0, title, "An Angel has descended from the heavens to aid your holy cause.");
      break;
    case 4:
      popcommander("Harbinger", p, x, y, "");
      popfollowers(-2, "Heavenly Sword", 2);
      msg(-1, p, x, y, MSG_EVENT, 0, title, "A Harbinger has descended from the heavens to aid your holy cause.");
      break;
    case 5:
      popcommander("Arch Angel", p, x, y, "");
      popfollowers(-2, "Angelic Warrior", rolldie(6));
      popfollowers(-2, "Heavenly Sword", 4);
      msg(-1, p, x, y, MSG_EVENT, 0, title,
          "Angelic Warriors led by an Arch Angel have descended from the heavens to aid your holy cause.");
      break;
    case 6:
      popcommander("Seraph", p, x, y, "");
      popfollowers(-2, "Angelic Warrior", rolldice(6, 2));
      popfollowers(-2, "Heavenly Sword", 6);
      msg(-1, p, x, y, MSG_EVENT, 0, title,
          "A Seraph and a host of Angelic Warriors have descended from the heavens to aid your holy cause.");
      break;
    case 7:
      popcommander("Ophan", p, x, y, "");
      msg(-1, p, x, y, MSG_EVENT, 0, title, "An Ophan has descended from the heavens to aid your holy cause.");
      break;
    case 8: {
      const int32_t n = rolldieopenhalf(3);
      if (n > 0) populate(x, y, "Celestial Lion", n, p, -1);
      msg(-1, p, x, y, MSG_EVENT, 0, title, "%d Celestial Lions have descended from the heavens to aid your holy cause.",
          n);
      break;
    }
    // Any other case brings nothing and sends no message.
    default: break;
  }
}

// Flagellants rise in the slot's settlements converted to El.
static void fervor(int32_t p) {
  int32_t total = 0;
  eachowned(p, [&](int32_t x, int32_t y, int32_t t) {
    if (!(squares[x][y].spec & SQ_EL)) return;
    // The bonus of 0 to 4 lets small places take part at times: a yield of 1 needs the full 4 to
    // pass the limit below, a yield of 0 never passes, and 5 or more always does.
    const int32_t v = (validterrain(t) ? terraintab[t].pop : 0) + rnd(5);
    if (v <= 4) return;
    // With a yield of 8 and a bonus of 3, v is 11 and the die has 11 / 5 + 2 = 4 sides. One is
    // taken off the roll, so a low roll raises nobody.
    const int32_t k = rolldieopenhalf(v / 5 + 2) - 1;
    if (k < 1) return;
    populate(x, y, "Flagellant", k, p, -1);
    total += k;
  });
  if (total > 0)
    msg(-1, p, -1, -1, MSG_EVENT, 0, "Religious Fervor",
        "A religious fervor has caused %d Flagellants to appear in your converted settlements in order to spread the "
        "word of El.",
        total);
}

// Decides whether the cause stirs, finds a converted square, and then either spreads a fervor or
// hands one case to holyarrival.
void holycause(int32_t p) {
  if (playerclass[p] != CLASS_VOICEOFEL || sealsbroken <= 0) return;
  logdebug1("priest_freespawn, seals %d\n", sealsbroken);
  // The chance is 21 percent plus 10 for each devotion: 41 with two of them, and certain from
  // eight on.
  if (rnd(100) >= 10 * playertab[p].devotions + 21) return;
  int32_t x = -1, y = -1;
  // Without such a square nothing happens at all, not even a fervor, although fervor does not use
  // the square found here.
  if (!getfriendlylocation(p, 0, 0, SQ_EL, -1, -1, -1, -1, x, y)) return;
  const int32_t t = squares[x][y].terrain;
  // A yield of 12 gives m = 2, and yields below 5 still give 1. Only an invalid terrain number
  // leads to 0.
  const int32_t m = validterrain(t) ? std::max(1, terraintab[t].pop / 5) : 0;
  logdebug1("Priest freespawn t=%d, m=%d\n", t, m);
  // More broken seals widen the draw and so open the higher cases. With one seal e is 0 to 4,
  // which reaches case 2 at most; the Ophan of case 7 needs e = 9 and thus at least six seals.
  int32_t e = rnd(sealsbroken + 4);
  // Half of the draws above 5 are turned into case 8, the lions, so these can come from three
  // seals on.
  if (e > 5 && rnd(100) < 50) e = 10;
  // This extra chance shrinks as seals break: 15 percent with one, 5 with two, none from three on.
  const bool fervent = rnd(100) < 25 - 10 * sealsbroken;
  if (fervent || e < 2)
    fervor(p);
  else
    holyarrival(p, e - 2, m, x, y);
}

// A Hoburg village receives a gardener or a clockmaker.
static void hoburghelpers(int32_t p) {
  int32_t x = -1, y = -1;
  const int32_t t[4] = {TERR_HOBURGVILLAGE, -1, -1, -1};
  if (!friendlyon(p, t, x, y)) return;
  const char *name = "Horticulturist";
  // The gardener is the default. The clockmaker comes when the coin falls his way or a gardener
  // already serves, but only while the slot has no clockmaker; with both present another gardener
  // arrives.
  if (rnd(100) >= 50 || countmonstersat(p, -1, -1, "Horticulturist") > 0)
    if (countmonstersat(p, -1, -1, "Horologist") == 0) name = "Horologist";
  const int32_t c = arrive(p, name, x, y, "");
  if (c >= 0) msg(-1, p, x, y, MSG_COMMANDER, c, "Good News", "A %s has come to aid the Hoburg cause.", name);
}

static void trollmother(int32_t p) {
  if (gameturn == 11) {
    const int32_t g = goldincome(p, nullptr, 0);
    // The poorer the income, the likelier the gift: at 0 it is certain, at 4 it comes in 6 cases
    // of 10, and from 10 on never. The pot holds 27 to 125 gold.
    if (rnd(10) >= g) {
      const int32_t gold = rnd(50) + rnd(50) + 27;
      addresource(p, RES_GOLD, gold);
      msg(-1, p, -1, -1, MSG_EVENT, 0, "Message from Home",
          "Mum thinks her son should do better and sent him a pot of gold. It contained %d gold coins.", gold);
    }
  }
  if (gameturn == 26) {
    int32_t x = -1, y = -1;
    const int32_t t[4] = {TERR_ANCIENTFOREST, TERR_SWAMP, -1, -1};
    if (!friendlyon(p, t, x, y)) return;
    const int32_t c = arrive(p, "Old Troll", x, y, "Mum");
    if (c >= 0)
      msg(-1, p, x, y, MSG_COMMANDER, c, "Message from Home",
          "Mum has decided her son cannot handle a war and now she has come to take charge.");
  }
}

static void bakemonocaves(int32_t p) {
  eachowned(p, [&](int32_t x, int32_t y, int32_t t) {
    if (!terrainhas(t, TSPEC_CAVE)) return;
    // Half of the caves give Sho and a quarter each spearmen or bowmen. There is no chance of an
    // empty month: each cave adds at least one unit whenever this runs.
    const int32_t r = rnd(4);
    const bool swell = countench(-1, ENCH_BAKEMONOCAVES, x, y) > 0;
    if (r >= 2)
      populate(x, y, r == 2 ? "Bakemono Spearman" : "Bakemono Bowman", swell ? rnd(3) + 1 : 1, p, -1);
    else
      populate(x, y, "Bakemono Sho", swell ? rnd(4) + 1 : rnd(2) + 1, p, -1);
  });
}

// Several tests may hold for one class: the Troll King gets his mother's events first and then a 5
// percent roll in each of his old forests.
void classevents1(int32_t p) {
  const int32_t cls = playerclass[p];
  if (cls == CLASS_BURGMEISTER && (gameturn == 6 || gameturn == 18)) hoburghelpers(p);
  if (cls == CLASS_TROLLKING) trollmother(p);
  if (cls == CLASS_BAKEMONO) bakemonocaves(p);
  if (cls == CLASS_TROLLKING)
    eachowned(p, [&](int32_t x, int32_t y, int32_t t) {
      if (oneof(t, {TERR_ANCIENTTROLLFOREST, TERR_ANCIENTFOREST}) && rnd(100) < 5)
        populate(x, y, "Forest Troll", 1, p, -1);
    });
}

static void anthills(int32_t p) {
  eachowned(p, [&](int32_t x, int32_t y, int32_t t) {
    if (t != TERR_GIANTANTHILLS || rnd(100) >= 30) return;
    // The draws are chained, so each percentage applies to what is left. Of the active hills 5
    // percent give a queen, 47.5 Scourge Ants, about 35.6 Black Ants and about 11.9 soldiers. The
    // queen passes POP_COMMANDER in place of a number.
    if (rnd(100) < 5)
      populate(x, y, "Scourge Ant Queen", POP_COMMANDER, p, -1);
    else if (rnd(100) < 50)
      populate(x, y, "Scourge Ant", rnd(4) + 1, p, -1);
    else if (rnd(100) < 75)
      populate(x, y, "Black Ant", rnd(6) + rnd(6) + 2, p, -1);
    else
      populate(x, y, "Black Soldier Ant", rnd(4) + 1, p, -1);
  });
}

// The Dryad Queen's groves call the wild folk her units there attract.
static void groves(int32_t p) {
  eachowned(p, [&](int32_t x, int32_t y, int32_t t) {
    if (!checktreq(TREQ_DRYADLANDS, x, y)) return;
    // Each try succeeds half the time, so a primal forest brings two groups on average, a Grove of
    // Gaia one and a half, and other fitting land one.
    const int32_t tries = t == TERR_PRIMALFOREST ? 4 : t == TERR_GROVEOFGAIA ? 3 : 2;
    for (int32_t i = 0; i < tries; i++) {
      if (rnd(100) >= 50) continue;
      const int32_t r = rnd(6);
      if (r <= 1) {
        // Satyrs and harpies come even without an attracting unit; the ability only enlarges the
        // group. With a = 2 there are 1 to 3 satyrs, or 1 to 5 harpies.
        const int32_t a = sqability(p, x, y, 400, 0);
        populate(x, y, "Satyr", a > 0 ? 1 + rnd(a + 1) : 1, p, -1);
      } else if (r == 2) {
        const int32_t a = sqability(p, x, y, 401, 0);
        const int32_t n = rnd(3) + 1;
        populate(x, y, "Harpy", a > 0 ? n + rnd(a + 1) : n, p, -1);
      } else {
        const int32_t a = sqability(p, x, y, r == 5 ? 403 : 402, 0);
        // These three kinds need the ability on the square, else the try is lost. With a = 3 the
        // draw is 0 to 3 and the floor of 1 makes a single one twice as likely as 2 or 3.
        if (a == 0) continue;
        const char *name = r == 3 ? "Centaur" : r == 4 ? "Centauride" : "Minotaur";
        populate(x, y, name, std::max(1, rnd(a + 1)), p, -1);
      }
    }
  });
}

static void deepones(int32_t p) {
  // Repeated names are weights: each fisherman has 2 chances in 6, spearman and soldier 1 each.
  // The draw below must match the number of entries.
  static const char *const kinds[] = {"Insane Fisherman", "Insane Fisherman", "Hybrid Fisherman",
                                      "Hybrid Fisherman", "Hybrid Spearman",  "Hybrid Soldier"};
  eachowned(p, [&](int32_t x, int32_t y, int32_t t) {
    if (terrainhas(t, TSPEC_DEEPSPAWN) && rnd(100) < 20) populate(x, y, kinds[rnd(6)], 1, p, -1);
  });
}

static void atavivillages(int32_t p) {
  eachowned(p, [&](int32_t x, int32_t y, int32_t t) {
    if (t != TERR_ATAVIVILLAGE || rnd(100) >= 25) return;
    const int32_t r = rnd(3);
    if (r == 1)
      populate(x, y, "Atavi Archer", 1, p, -1);
    else if (r == 2)
      populate(x, y, "Atavi Warrior", 1, p, -1);
    else
      populate(x, y, "Markata", 1 + rnd(2), p, -1);
  });
}

// The senate flag chooses both the buildings and the troops: it adds watchtowers to the guard
// towers and sends a Veles instead of a halberdier or an archer.
static void towerguards(int32_t p, bool senate) {
  eachowned(p, [&](int32_t x, int32_t y, int32_t t) {
    const bool tower = senate ? oneof(t, {TERR_GUARDTOWER, TERR_GUARDTOWER2, TERR_WATCHTOWER})
                              : oneof(t, {TERR_GUARDTOWER, TERR_GUARDTOWER2});
    if (!tower || rnd(100) >= 20) return;
    if (senate)
      populate(x, y, "Veles", 1, p, -1);
    else
      populate(x, y, rnd(2) == 0 ? "Halberdier" : "Archer", 1, p, -1);
  });
}

void classevents2(int32_t p) {
  const int32_t cls = playerclass[p];
  if (cls == CLASS_SCOURGELORD) anthills(p);
  if (cls == CLASS_DRYADQUEEN) groves(p);
  if (cls == CLASS_HIGHCULTIST) deepones(p);
  if (cls == CLASS_MONKEYMAHARAJA || cls == CLASS_RAKSHARAJA) atavivillages(p);
  if (cls == CLASS_BARON) towerguards(p, false);
  if (cls == CLASS_SENATOR) towerguards(p, true);
}
