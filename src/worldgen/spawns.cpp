/*
 * Walks the scanned world square by square and lets each site breed by the rule of its terrain. A
 * rule usually asks for a producing lair, the right plane and a percentage draw, then notes the
 * site's boost in the shared spawnbonus and hands a population string to sitepop. Squares that
 * still belong to the independents afterwards also run the mine steps and the Bandit King step.
 * The tests stop at the first that fails, so their order also decides how many random numbers are
 * used; moving one shifts every later draw of the pass.
 */
#include "worldgen/spawns.h"

#include <algorithm>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/popstr.h"
#include "worldgen/portals.h"

constexpr int16_t TERR_HOBURGMANUFACTURY = 129;
// Also the upper end of the range of haunted terrains that sitespawn tests in its default branch.
constexpr int16_t TERR_HAUNTEDTRADEDISTRICT = 138;
constexpr int16_t TERR_UNSEALEDCHAMBER = 226;
constexpr int16_t TERR_MYRMEKEHILL = 249;
constexpr int16_t TERR_CITYOFMERCHANTS = 273;
constexpr int16_t TERR_PIRATEPORT = 316;  // 316..319

constexpr int32_t FX_SITEPOPBOOST = fxid("sitepopboost");
// A requirement code for checktreq, not a terrain number.
constexpr int32_t TREQ_GREATERMINES = -12;

// At speed 24 a third is 8 months: months 0 to 7 give 4, 8 to 15 give 3, 16 to 23 give 2, and from
// 24 on the maximum holds it at 1. A positive speed must be at least 3, or speed / 3 becomes a
// division by zero.
int32_t spawndivisor(int32_t speed) {
  if (speed <= 0) return 1;
  return std::max(1, 4 - gameturn / (speed / 3));
}

// Whole-number division rounds down: a chance of 10 at speed 24 runs 2, 3, 5, 10 percent as the
// game goes on, and a chance below the divisor is 0 until the divisor falls.
int32_t spawnchance(int32_t c, int32_t speed) { return c / spawndivisor(speed); }

// One draw against the chance c at speed s.
static bool spawns(int32_t c, int32_t speed) { return rnd(100) < spawnchance(c, speed); }

// Of the lair states only LAIR_PRODUCING counts; a site in another state breeds nothing under the
// rules that ask this.
static bool islair(int32_t x, int32_t y) { return lairstate(x, y) == LAIR_PRODUCING; }

// The site's own boost: the best sitepopboost among the units standing there.
static void sitebonus(int32_t x, int32_t y) { spawnbonus = squareability(-1, x, y, FX_SITEPOPBOOST, 0); }

// Sites and bands go through here to sitepop; filling an empty nest uses popstr instead, and
// breeding a single kobold uses populate.
static void spawn(int32_t owner, int32_t x, int32_t y, const char *str) { sitepop(owner, x, y, SITEPOP_PLAIN, str); }

// One string of a list by a draw of rnd over the list's length.
template <size_t N>
static const char *pick(const char *const (&list)[N]) {
  // Each entry is equally likely, so a string is made commoner by listing it more than once;
  // removing a repeated line changes the odds.
  return list[rnd(static_cast<int32_t>(N))];
}

// Both escorts are equally likely, decided by the lowest bit of one raw draw.
static void peddler(int32_t x, int32_t y) {
  spawn(PL_EMPIRE, x, y,
        (rnddraw() & 1) ? "c*Peddlar & 3d4*Swordsman & 1d4*Archer" : "c*Peddlar & 2d4*Spearman & 2d4*Archer");
}

// The rare, stronger dead, shared by graveyards (2 in 100 spawns) and cloud graveyards (1 in 100).
static constexpr const char *greatdead[] = {"Ghost", "1d4*Shade", "Wight", "1d4*Shade Beast", "Wraith"};

// Forests on the Primal Plane and on Veltmark share one list of beasts but not their chance; on
// other planes they breed nothing and use no draw.
static void ancientforest(int32_t x, int32_t y, int32_t primalgates) {
  if (!islair(x, y)) return;
  const int32_t p = getplane(x, y);
  if (p == PLANE_PRIMAL) {
    // Each gate adds 10 points: three gates give 31, which is 7 percent in the first 8 months and
    // 31 from month 24. Without gates the chance is 1, which rounds down to 0 until month 24.
    if (!spawns(10 * primalgates + 1, SPAWNSPEED_SLOW)) return;
  } else if (p != PLANE_VELTMARK || !spawns(10, SPAWNSPEED_SLOW)) {
    return;
  }
  sitebonus(x, y);
  static constexpr const char *beasts[] = {"1d6*Deer",  "1d6*Deer",  "1d2*Moose",      "1d4*Wolf",
                                           "1d4*Wolf",  "1d2*Bear",  "1d3*Boar",       "1d3*Boar",
                                           "1d4*Snake", "1d4*Snake", "1d3*Giant Ant",  "1d3*Serpent",
                                           "2d4*Deer & 1d2*Bear",    "1d3*Giant Centipede"};
  spawn(PL_INDEPENDENTS, x, y, pick(beasts));
}

// Four of the six common entries are spirits and soulless, so these make up two thirds of the
// ordinary spawns.
static void graveyard(int32_t x, int32_t y) {
  if (!islair(x, y) || getplane(x, y) != PLANE_VELTMARK || !spawns(12, SPAWNSPEED_SLOW)) return;
  sitebonus(x, y);
  static constexpr const char *dead[] = {"1d4*Dispossessed Spirit", "1d4*Dispossessed Spirit", "1d4*Soulless",
                                         "1d4*Soulless", "1d3*Ghoul", "1d4*Longdead"};
  spawn(PL_INDEPENDENTS, x, y, rnd(100) < 2 ? pick(greatdead) : pick(dead));
}

// Needs no producing lair. The society of the map picks the table, and the table also settles who
// owns the spawn. The other haunted terrains use 7 instead of 15, which is only 1 percent in the
// first 8 months.
static void hauntedcity(int32_t x, int32_t y, int32_t t) {
  if (getplane(x, y) != PLANE_VELTMARK || !spawns(t == TERR_HAUNTEDCITY ? 15 : 7, SPAWNSPEED_SLOW)) return;
  struct haunt {
    const char *str;
    int32_t owner;
  };
  if (mapsetup.society == SOC_FALLENEMPIRE) {
    static constexpr haunt horrors[] = {
        {"1d2*Mind Slime Horror", PL_HORRORS},        {"1d3*Float Cat Horror", PL_HORRORS},
        {"1d3*Horror Mantis", PL_HORRORS},            {"1d4*Soultorn", PL_HORRORS},
        {"1d3*Brass Claw Horror", PL_HORRORS},        {"Spine Membrane Horror & 1d4*Soultorn", PL_HORRORS},
        {"Mound King & 2d6*Longdead", PL_INDEPENDENTS}, {"Gore Tide Horror", PL_HORRORS}};
    // The bound must equal the length of horrors; unlike pick, nothing here follows the table when
    // an entry is added or removed.
    const haunt &h = horrors[rnd(8)];
    spawn(h.owner, x, y, h.str);
  } else if (mapsetup.society == SOC_FALLENUNDEAD) {
    // Under this society every spawn belongs to PL_HADES, even the Mound King that the other two
    // tables give to the independents.
    static constexpr const char *undead[] = {"1d4*Dispossessed Spirit", "1d4*Dispossessed Spirit", "1d6*Longdead",
                                             "1d3*Shade", "Mound King & 2d6*Longdead"};
    spawn(PL_HADES, x, y, pick(undead));
  } else {
    static constexpr haunt haunts[] = {
        {"1d4*Dispossessed Spirit", PL_INDEPENDENTS}, {"1d4*Dispossessed Spirit", PL_INDEPENDENTS},
        {"1d6*Longdead", PL_INDEPENDENTS},            {"1d6*Longdead", PL_INDEPENDENTS},
        {"1d3*Shade", PL_INDEPENDENTS},               {"1d2*Mind Slime Horror", PL_HORRORS},
        {"1d3*Float Cat Horror", PL_HORRORS},         {"1d3*Horror Mantis", PL_HORRORS},
        {"1d4*Soultorn", PL_HORRORS},                 {"1d3*Brass Claw Horror", PL_HORRORS},
        {"Spine Membrane Horror & 1d4*Soultorn", PL_HORRORS},
        {"Mound King & 2d6*Longdead", PL_INDEPENDENTS}, {"Gore Tide Horror", PL_HORRORS}};
    // The bound must match the 13 entries of haunts. Seven of them go to PL_HORRORS and six to the
    // independents.
    const haunt &h = haunts[rnd(13)];
    spawn(h.owner, x, y, h.str);
  }
}

// A nest of a swarm: an empty nest fills and holds itself; an occupied one
// sends its brood out.
static bool fillnest(int32_t x, int32_t y, const char *str) {
  // False tells the caller that the nest is occupied and its brood should go out; true means the
  // nest was just filled and the month's spawn is done.
  if (squnits[x][y] != 0) return false;
  popstr(PL_INDEPENDENTS, x, y, str, 100);
  setholdit(x, y, 1);
  return true;
}

static void anthills(int32_t x, int32_t y) {
  // fillnest changes the map, so it must stay last in the chain: it may run only once the chance
  // and the lair test have passed.
  if (!spawns(15, SPAWNSPEED_FAST) || !islair(x, y) || fillnest(x, y, "2d3*Giant Ant & 2d4*Fire Ant")) return;
  sitebonus(x, y);
  // Half of the broods are a queen; the other half splits evenly, so giant ants and fire ants get
  // 25 percent each.
  if (rnd(100) < 50)
    spawn(PL_INDEPENDENTS, x, y, "c*Giant Ant Queen");
  else
    spawn(PL_INDEPENDENTS, x, y, rnd(100) < 50 ? "1d5*Giant Ant" : "2d4*Fire Ant");
}

static void myrmekehill(int32_t x, int32_t y) {
  // As with the ant hills, fillnest comes last because it populates the nest as a side effect.
  if (!spawns(10, SPAWNSPEED_FAST) || !islair(x, y) || fillnest(x, y, "2d8*Myrmeke")) return;
  sitebonus(x, y);
  spawn(PL_INDEPENDENTS, x, y, rnd(100) < 5 ? "Myrmeke Queen" : "2d6*Myrmeke");
}

static void spiderthicket(int32_t x, int32_t y) {
  if (!spawns(12, SPAWNSPEED_FAST) || !islair(x, y)) return;
  // Unlike the ants' nests, an empty thicket breeds as other sites do, its
  // spiders free to settle beside it, and holds itself.
  if (squnits[x][y] == 0) {
    // No sitebonus is asked for here, since that boost comes from units on the square and there
    // are none.
    spawn(PL_INDEPENDENTS, x, y, "2d4*Large Spider & 2d4*Small Spider");
    setholdit(x, y, 1);
    return;
  }
  sitebonus(x, y);
  // Each further test draws anew from what is left: 15 percent a queen, 42.5 percent the mixed
  // brood, and 21.25 percent each for the last two.
  if (rnd(100) < 15)
    spawn(PL_INDEPENDENTS, x, y, "Giant Spider Queen");
  else if (rnd(100) < 50)
    spawn(PL_INDEPENDENTS, x, y, "1d4*Large Spider & 1d4*Small Spider");
  else
    spawn(PL_INDEPENDENTS, x, y, rnd(100) < 50 ? "1d4*Giant Spider" : "2d6*Small Spider");
}

// Unlike the graveyards on the ground it has no plane test, and eight of its ten common entries
// are the same spirit.
static void cloudgraveyard(int32_t x, int32_t y) {
  if (!spawns(10, SPAWNSPEED_FAST) || !islair(x, y)) return;
  sitebonus(x, y);
  static constexpr const char *dead[] = {"1d4*Dispossessed Spirit", "1d4*Dispossessed Spirit",
                                         "1d4*Dispossessed Spirit", "1d4*Dispossessed Spirit",
                                         "1d4*Dispossessed Spirit", "1d4*Dispossessed Spirit",
                                         "1d4*Dispossessed Spirit", "1d4*Dispossessed Spirit",
                                         "1d4*Soulless",            "1d3*Ghoul"};
  spawn(PL_INDEPENDENTS, x, y, rnd(100) == 0 ? pick(greatdead) : pick(dead));
}

static void eeriefarm(int32_t x, int32_t y) {
  if (!spawns(12, SPAWNSPEED_MEDIUM) || !islair(x, y)) return;
  sitebonus(x, y);
  static constexpr const char *horrors[] = {"Mind Slime Horror", "1d2*Float Cat Horror", "1d2*Horror Mantis",
                                            "1d3*Soultorn",      "1d2*Brass Claw Horror", "Spine Membrane Horror"};
  // Values 0 and 1 give Tainted Souls (half), 2 a spirit (a quarter) and 3 a horror from the list,
  // which makes each of the six horrors 1 in 24. The list is drawn from only in that last case.
  const int32_t r = rnd(4);
  spawn(PL_HORRORS, x, y, r <= 1 ? "1d4*Tainted Soul" : r == 2 ? "1d4*Dispossessed Spirit" : pick(horrors));
}

static void pirateport(int32_t x, int32_t y) {
  // This is the chance before the early-game division: 50 becomes 12 and 5 becomes 1 in the first
  // 8 months. The log line below shows the undivided number.
  const int32_t chance = eviltimesleft > 0 ? 50 : 5;
  if (!spawns(chance, SPAWNSPEED_SLOW) || !islair(x, y)) return;
  logdebug1("spawn at pirate port (chance %d)\n", chance);
  sitebonus(x, y);
  const char *str;
  // Brigands take 50 percent and the ship with a Ballista 12.5. Of the remaining 37.5, an
  // indepstrength below 2 gives always one ship, and without a further draw; otherwise a quarter
  // of it, about 9.4 percent, sails with two ships.
  if (rnd(100) < 50)
    str = "2d6*Brigand";
  else if (rnd(100) < 25)
    str = "c*Pirate Captain & 1*Ship & Ballista & 2d4+6*Pirate";
  else if (mapsetup.indepstrength < 2 || rnd(100) >= 25)
    str = "c*Pirate Captain & 1*Ship & 2d4+6*Pirate";
  else
    str = "c*Pirate Captain & 2*Ship & 4d4+9*Pirate";
  spawn(PL_INDEPENDENTS, x, y, str);
}

static void mausoleum(int32_t x, int32_t y) {
  if (!islair(x, y) || getplane(x, y) != PLANE_VELTMARK || !spawns(8, SPAWNSPEED_SLOW)) return;
  sitebonus(x, y);
  static constexpr const char *dead[] = {"Ghost", "1d6*Shade", "Banshee", "1d6*Shade Beast", "Wraith"};
  // The five rarer dead share 4 percent of the spawns, so each comes up 0.8 percent of the time.
  spawn(PL_HADES, x, y, rnd(100) < 96 ? "2d4*Dispossessed Spirit" : pick(dead));
}

// Needs neither a producing lair nor a certain plane, and takes no site boost. The last entry is
// one string written over two lines, so there are 12 bands and the Spirit Guide's is 1 in 12.
static void barbariancapitolium(int32_t x, int32_t y) {
  if (!spawns(13, SPAWNSPEED_FAST)) return;
  static constexpr const char *bands[] = {
      "Barbarian Leader & 2d4+1*Barbarian Warrior & 1d4+1*Barbarian Bowman",
      "Barbarian Leader & 2d4+1*Barbarian Warrior & 1d4+1*Barbarian Bowman",
      "Barbarian Leader & 2d4+1*Barbarian Warrior & 1d4+1*Barbarian Bowman",
      "Barbarian Leader & 1d6+1*Barbarian Swordsman",
      "Barbarian Leader & 1d6+1*Barbarian Swordsman",
      "Mounted Chief & 1d6+1*Barbarian Cavalry",
      "Mounted Chief & 1d6+1*Barbarian Cavalry",
      "Barbarian Leader & 1d6+1*Barbarian Swordsman & 1d6+1*Barbarian Bowman",
      "Barbarian Leader & 1d6+1*Barbarian Swordsman & 1d6+1*Barbarian Bowman",
      "Mounted Chief & 1d4+1*Barbarian Cavalry & 2d4*Barbarian Lancer",
      "Mounted Chief & 1d4+1*Barbarian Cavalry & 2d4*Barbarian Lancer",
      "Spirit Guide & 2d4*Barbarian Warrior & 2d3*Barbarian Bowman & 1d6-3*Ancestral Warrior & "
      "1d6-3*Ancestral Archer"};
  spawn(PL_INDEPENDENTS, x, y, pick(bands));
}

static void warcamp(int32_t x, int32_t y) {
  if (!spawns(10, SPAWNSPEED_FAST)) return;
  // Ten entries, so each line is worth 10 percent: 40 for warriors, 30 for swordsmen, 20 for
  // cavalry and 10 for the Soothsayer.
  static constexpr const char *bands[] = {"2d4*Barbarian Warrior & 1d6*Barbarian Bowman",
                                          "2d4*Barbarian Warrior & 1d6*Barbarian Bowman",
                                          "2d4*Barbarian Warrior & 1d6*Barbarian Bowman",
                                          "2d4*Barbarian Warrior & 1d6*Barbarian Bowman",
                                          "Barbarian Leader & 2d4*Barbarian Swordsman",
                                          "Barbarian Leader & 2d4*Barbarian Swordsman",
                                          "Barbarian Leader & 2d4*Barbarian Swordsman",
                                          "Mounted Chief & 1d6*Barbarian Cavalry",
                                          "Mounted Chief & 1d6*Barbarian Cavalry",
                                          "Soothsayer & 2d4*Barbarian Warrior & Barbarian Werebear"};
  spawn(PL_INDEPENDENTS, x, y, pick(bands));
}

// Uses the chance and speed of the larger graveyard, but draws before the lair test, so a
// graveyard that is not producing still uses up a random number.
static void smallgraveyard(int32_t x, int32_t y) {
  if (getplane(x, y) != PLANE_VELTMARK || !spawns(12, SPAWNSPEED_SLOW) || !islair(x, y)) return;
  sitebonus(x, y);
  static constexpr const char *dead[] = {"1d4*Dispossessed Spirit", "1d4*Dispossessed Spirit",
                                         "1d4*Little Soulless",     "1d4*Little Soulless",
                                         "1d3*Little Ghoul",        "1d4*Little Longdead"};
  spawn(PL_INDEPENDENTS, x, y, pick(dead));
}

static void desert(int32_t x, int32_t y) {
  // Deserts breed only while apocalypsemonths is at least 1. The 5 percent is never reduced: 3
  // percent of months bring scorpions, 1 percent each of the two demons' entries.
  if (apocalypsemonths < 1 || !spawns(5, SPAWN_NOSPEED)) return;
  static constexpr const char *plagues[] = {"1d20*Scorpion & 1d4-1*Giant Scorpion",
                                            "1d20*Scorpion & 1d4-1*Giant Scorpion",
                                            "1d20*Scorpion & 1d4-1*Giant Scorpion", "1d6*Disease Demon",
                                            "1d6*Demonic Locust"};
  spawn(PL_INDEPENDENTS, x, y, pick(plagues));
}

// The rule of a site's terrain; a terrain without one spawns nothing.
static void sitespawn(int32_t x, int32_t y, int32_t t, int32_t primalgates) {
  switch (t) {
    case TERR_ANCIENTFOREST: ancientforest(x, y, primalgates); break;
    case TERR_FARM:
    case TERR_FARM2:
      // Farms breed only while eviltimesleft is above 0; otherwise the test stops before any draw.
      if (eviltimesleft > 0 && spawns(25, SPAWN_NOSPEED))
        spawn(PL_INDEPENDENTS, x, y, rnd(100) >= 50 ? "2d4*Brigand" : "2d6*Bandit");
      break;
    case TERR_GRAVEYARD: graveyard(x, y); break;
    case TERR_GUARDTOWER:
    case TERR_GUARDTOWER2:
      // The slowest growth of all the rules: 1 percent in months 0 to 11, then 2, then 3, and the
      // full 6 from month 36.
      if (getplane(x, y) == PLANE_VELTMARK && islair(x, y) && spawns(6, SPAWNSPEED_SLOWEST)) {
        sitebonus(x, y);
        empiregarrison(x, y);
      }
      break;
    case TERR_CAPITOLIUM:
    case TERR_CAPITAL:
      if (!spawns(12, SPAWNSPEED_SLOW)) break;
      sitebonus(x, y);
      // One spawn in four is a peddler with his escort; the rest are garrisons.
      if (rnd(100) < 25)
        peddler(x, y);
      else
        empiregarrison(x, y);
      break;
    case TERR_HAUNTEDCITY: hauntedcity(x, y, t); break;
    case TERR_DESERT: desert(x, y); break;
    case TERR_KINGSCASTLE:
      if (!spawns(10, SPAWNSPEED_SLOW)) break;
      if (rnd(100) < 15)
        peddler(x, y);
      else
        empiregarrison(x, y);
      break;
    case TERR_BRIGANDLAIR:
      // When eviltimesleft is above 0 a producing lair is certain to spawn from month 24 on, but
      // even then the division applies, leaving 25 percent in the first 8 months.
      if (spawns(eviltimesleft > 0 ? 100 : 15, SPAWNSPEED_SLOW) && islair(x, y)) {
        sitebonus(x, y);
        spawn(PL_INDEPENDENTS, x, y, "2d4*Brigand");
      }
      break;
    case TERR_HOBURGMANUFACTURY:
      if (spawns(10, SPAWN_NOSPEED)) {
        sitebonus(x, y);
        spawn(PL_EMPIRE, x, y, "1d4*Hoburg Soldier & 1d4*Ruby Clockwork Soldier");
      }
      break;
    case TERR_UNSEALEDCHAMBER:
      if (spawns(20, SPAWN_NOSPEED)) spawn(PL_HORRORS, x, y, "1d6*1:Penumbral");
      break;
    case TERR_GIANTANTHILLS: anthills(x, y); break;
    case TERR_CAPITOLIUM2: barbariancapitolium(x, y); break;
    case TERR_WARCAMP: warcamp(x, y); break;
    case TERR_SMALLGRAVEYARD: smallgraveyard(x, y); break;
    case TERR_MYRMEKEHILL: myrmekehill(x, y); break;
    case TERR_CITYOFMERCHANTS:
      // Two draws must both succeed: 12 percent and then 25, which is 3 percent a month from month
      // 24.
      if (spawns(12, SPAWNSPEED_SLOW) && rnd(100) < 25) {
        sitebonus(x, y);
        peddler(x, y);
      }
      break;
    case TERR_SPIDERTHICKET: spiderthicket(x, y); break;
    case TERR_CLOUDGRAVEYARD: cloudgraveyard(x, y); break;
    case TERR_EERIEFARM: eeriefarm(x, y); break;
    case TERR_MAUSOLEUM: mausoleum(x, y); break;
    default:
      // Relies on the haunted terrains having consecutive numbers. TERR_HAUNTEDCITY has its own
      // case above, so what arrives here gets the lower chance in hauntedcity.
      if (t >= TERR_HAUNTEDCAPITOLIUM && t <= TERR_HAUNTEDTRADEDISTRICT)
        hauntedcity(x, y, t);
      else if (t >= TERR_PIRATEPORT && t < TERR_PIRATEPORT + 4)
        pirateport(x, y);
      break;
  }
}

// The dwarves of a mine: workers grow into war bands and soldiers when a
// lord of the dwarves stands with them.
static void dwarves(int32_t x, int32_t y, int32_t t) {
  // Cheap tests come first: the draw is made only in a crowded mine, and the units are counted
  // only when the draw succeeds. More than 9 workers are required because the band costs ten of
  // them.
  if (squnits[x][y] > MINE_CROWD && rnd(100) < 10 && countnamedunits(x, y, "Dvala") >= 1 &&
      countnamedunits(x, y, "Dwarf Worker") > 9) {
    killnamedunits(PL_INDEPENDENTS, x, y, "Dwarf Worker", 10);
    spawn(PL_INDEPENDENTS, x, y, "Dwarf Commander & 1d3*Outdoor Dwarf & 1d6+1*Dwarf");
  }
  // The crowd is read again because the step above may have changed the units here. This band
  // costs twenty workers, hence the need for more than 19.
  if (squnits[x][y] > MINE_CROWD && rnd(100) < 10 && countnamedunits(x, y, "Daughter of Dvalin") >= 1 &&
      countnamedunits(x, y, "Dwarf Worker") > 19) {
    killnamedunits(PL_INDEPENDENTS, x, y, "Dwarf Worker", 20);
    spawn(PL_INDEPENDENTS, x, y,
          rnd(100) < 75 ? "Queen's Councilor & 1d3*Outdoor Dwarf & 1d4+2*Dwarf Warrior & 1d4+1*Dwarf Arbalest"
                        : "Queen's Councilor & 2*Outdoor Dwarf & 1d4*Dwarf Warrior & 1d6-2*Furnace Warrior & "
                          "1d6-2*Rime Warrior");
  }
  // Either leader is enough here. In a gold mine the 20 percent combines with the 25 below to 5
  // percent a month for an Arbalest; in other mines it is half that.
  if (squnits[x][y] > MINE_CROWD && rnd(100) < (t == TERR_GOLDMINE ? 20 : 10) &&
      (countnamedunits(x, y, "Dvala") > 0 || countnamedunits(x, y, "Daughter of Dvalin") > 0)) {
    // The two promotions draw separately, so a month may bring both, one or neither.
    if (rnd(100) < 25) convertnamedunits(PL_INDEPENDENTS, x, y, "Dwarf Worker", "Dwarf Arbalest", 1, 0, nullptr, 0);
    if (rnd(100) < 20) convertnamedunits(PL_INDEPENDENTS, x, y, "Dwarf Worker", "Dwarf", 1, 0, nullptr, 0);
  }
}

// The kobolds of a mine: each colour's chief breeds its kind in the greater
// mines, and a crowd of them leaves with a band of its own.
static void kobolds(int32_t x, int32_t y) {
  // Each row ties together the names to count, breed and remove with the band that leaves; chief
  // and kobold must match the unit names exactly for the counts to find them.
  static constexpr struct {
    const char *chief, *kobold, *band;
  } colours[] = {
      {"Red Kobold Chief", "Red Kobold", "Red Kobold Chief & 2d6*Red Kobold & 1d6*Red Kobold Slinger"},
      {"Green Kobold Chief", "Green Kobold", "Green Kobold Chief & 2d6*Green Kobold & 1d6*Green Kobold Archer"},
      {"Blue Kobold Chief", "Blue Kobold", "Blue Kobold Chief & 2d6*Blue Kobold & 1d6*Blue Kobold Slinger"},
      {"White Kobold Chief", "White Kobold", "White Kobold Chief & 2d4*White Kobold & 2d4*White Kobold Archer"},
  };
  for (const auto &c : colours) {
    // Each colour draws for itself, and this draw gates both its breeding and its departure.
    if (rnd(100) >= 25) continue;
    if (countnamedunits(x, y, c.chief) > 0 && checktreq(TREQ_GREATERMINES, x, y))
      populate(x, y, c.kobold, 1, PL_INDEPENDENTS, -1);
    // With the draw above, a band leaves in 1.75 percent of months once more than 30 of the colour
    // are present. Ten are removed for it, so over 20 remain. No chief is required at this step;
    // the band's string brings one.
    if (squnits[x][y] > MINE_CROWD && rnd(100) < 7 && countnamedunits(x, y, c.kobold) > KOBOLD_CROWD) {
      killnamedunits(PL_INDEPENDENTS, x, y, c.kobold, 10);
      spawn(PL_INDEPENDENTS, x, y, c.band);
    }
  }
}

// A Bandit King gathers bandits around him.
static void banditking(int32_t x, int32_t y) {
  // The draw comes before the search for the king, so every occupied independent square that gets
  // here uses one random number, king or not.
  if (rnd(100) >= 75 || countnamedunits(x, y, "Bandit King") == 0) return;
  logdebug1("spawn for Bandit King\n");
  // Through month 99 the gathering is always a small one; after that half of them are the large
  // one. The draw stands first, so it is made in the early months too, where it changes nothing.
  if (rnd(100) >= 50 || gameturn <= BANDITKING_EARLYMONTHS)
    spawn(PL_INDEPENDENTS, x, y, rnd(100) < 50 ? "2d6*Bandit & 2d6*Slinger" : "2d6*Brigand");
  else
    spawn(PL_INDEPENDENTS, x, y, "4d8*Bandit & 4d8*Slinger");
}

// Open land and open water breed nothing by themselves.
static bool barren(int32_t t) {
  return t == TERR_PLAIN || t == TERR_SEA || t == TERR_VOID || t == TERR_DEEPSEA || t == TERR_SHALLOWSEA;
}

// Runs column by column, and this order fixes which site gets which random numbers. The live index
// must be open for the whole loop and closed after it, so a way out of the loop must not skip
// stopliveindex.
void spawnindependents() {
  // The open gates to the Primal Plane draw its beasts to the ancient forests.
  const int32_t primalgates = countportals(-1, PLANE_VELTMARK, PORTAL_PRIMALGATE);
  // Every square no player owns breeds what its site breeds; the
  // independents' own mines and armies draw more. The sites count the
  // units of their own square through the square index.
  startliveindex();
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const int32_t t = squares[x][y].terrain;
      const int32_t owner = squares[x][y].owner;
      // Barren terrain skips the whole square, so a Bandit King standing on a Plain gathers
      // nobody. Only owners in the human slots are passed over; negative owners and those from
      // MAXHUMANSLOTS up still breed.
      if (barren(t) || (owner >= 0 && owner < MAXHUMANSLOTS)) continue;
      sitespawn(x, y, t, primalgates);
      // Reads the owner afresh instead of using the copy above, as the spawn just made may have
      // changed who holds the square.
      if (squares[x][y].owner != PL_INDEPENDENTS) continue;
      if (terrainhas(t, TSPEC_MINE)) {
        dwarves(x, y, t);
        kobolds(x, y);
      }
      // An empty square cannot hold a king, so it is skipped before banditking makes its draw.
      if (squnits[x][y] != 0) banditking(x, y);
    }
  stopliveindex();
}
