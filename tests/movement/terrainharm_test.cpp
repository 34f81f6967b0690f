// The harm a square does to the army on it: burning, thunder, poison, river
// crossings and the madness of the Void, and the land the army warms or chills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "moveworld.h"
#include "movement/entersquare.h"
#include "movement/move.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

using TerrainHarm = moveworld;

namespace {

constexpr int32_t FX_FIRERES = fxid("fireres");
constexpr int32_t FX_SHOCKRES = fxid("shockres");
constexpr int32_t FX_RIVERDMG = fxid("riverdmg");
constexpr int32_t FX_CHANGETEMP = fxid("changetemp");
constexpr int32_t FX_VOIDSHIP = fxid("voidship");
constexpr int16_t THUNDERCLOUD = 307;
constexpr int32_t SECONDSUN = 4;
constexpr int16_t TOUGH = 500;  // hit points no terrain strike takes away

// The terrain weapons that struck, in order: "weapon damage".
std::vector<std::string> strikes(const std::string &log) {
  // The dot does not match a line break, so each match stays within one log line. Weapons whose
  // names do not begin with "Terrain " are passed over.
  static const std::regex line("weaponhit .* \\((Terrain [A-Za-z]+), dmg([0-9]+), dt");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str() + " " + (*it)[2].str());
  return out;
}

// A tough commander of player 0 on (x, y) with abilities, attribute bits and
// status bits of its own.
int32_t toughmover(int32_t x, int32_t y, std::initializer_list<std::pair<int32_t, int32_t>> fx = {},
                   uint64_t spec = 0, uint64_t status = 0) {
  const int32_t cnr = mover(x, y, 0);
  const int32_t u = own(cnr);
  montab[unittab[u].mnr].hp = TOUGH;
  // The template's attribute bits are replaced and not added to, so no immunity of the base
  // template can spoil a case.
  montab[unittab[u].mnr].spec = spec;
  for (const auto &[id, v] : fx) setmonability(unittab[u].mnr, id, v);
  // The unit already exists when its template is changed, so its current hit points have to be
  // raised separately.
  unittab[u].hp = TOUGH;
  unittab[u].flags |= status;
  return cnr;
}

// Names belong to the template, so units sharing one would share the name too. A name too long for
// the field is cut off by snprintf.
void rename(int32_t unr, const char *name) { snprintf(montab[unittab[unr].mnr].name, MONNAME_SIZE, "%s", name); }

// The number of an anchored terrain is looked up in the table instead of being fixed here. A
// result of -1 means there is none, and the caller has to check for it before using it as a
// terrain.
int32_t firstanchored() {
  for (int32_t t = 0; t < MAXTERRAINS; t++)
    if (terrainhas(t, TSPEC_ANCHORED)) return t;
  return -1;
}

}  // namespace

// The log gives the strikes and the return value gives the sound. The rows cover the limits: a
// fire of 100 burns and 99 does not, resistance 100 stops the strikes and 99 leaves their number
// and logged damage unchanged.
TEST_F(TerrainHarm, EachSquareStrikesWithItsWeaponsInOrder) {
  const std::vector<std::string> magma = {"Terrain Fire 10", "Terrain Fire 10"};
  // A second sun gives these same two strikes even above Magma. It replaces Magma's two strikes of
  // 10 and does not add to them.
  const std::vector<std::string> flames = {"Terrain Fire 20", "Terrain Fire 20"};
  const std::vector<std::string> none = {};
  struct harmcase {
    const char *what;
    int16_t terrain;
    int16_t fire;
    uint32_t spec;
    bool sun;
    std::initializer_list<std::pair<int32_t, int32_t>> fx;
    // The attribute bits go to the template and the status bits to the unit. One row needs both: a
    // fire immune unit turned into a tree is struck like a unit without the immunity.
    uint64_t attr, status;
    std::vector<std::string> want;
    // The value terraindamage returns, -1 for no sound. Poison alone has none, and when fire and
    // poison both strike, the sound of the fire is returned.
    int32_t sound;
  };
  const harmcase cases[] = {
      {"Magma River", TERR_MAGMARIVER, 0, 0, false, {}, 0, 0, magma, SMP_TERRAINFIRE},
      {"Magma", TERR_MAGMA, 0, 0, false, {}, 0, 0, magma, SMP_TERRAINFIRE},
      {"Flames", TERR_FLAMES, 0, 0, false, {}, 0, 0, flames, SMP_TERRAINFIRE},
      {"a burning square splits 5", TERR_PLAIN, 100, 0, false, {}, 0, 0,
       {"Terrain Fire 2", "Terrain Fire 3"}, SMP_TERRAINFIRE},
      {"a smouldering square", TERR_PLAIN, 99, 0, false, {}, 0, 0, none, -1},
      {"a second sun above Magma burns as flames", TERR_MAGMA, 0, 0, true, {}, 0, 0, flames, SMP_TERRAINFIRE},
      {"a second sun above the plain", TERR_PLAIN, 0, 0, true, {}, 0, 0, flames, SMP_TERRAINFIRE},
      {"fire resistance 99", TERR_MAGMA, 0, 0, false, {{FX_FIRERES, 99}}, 0, 0, magma, SMP_TERRAINFIRE},
      {"fire resistance 100", TERR_MAGMA, 0, 0, false, {{FX_FIRERES, 100}}, 0, 0, none, -1},
      {"fire immune", TERR_FLAMES, 0, 0, false, {}, SPEC_FIREIMMUNE, 0, none, -1},
      {"fire immune, turned into a tree", TERR_MAGMA, 0, 0, false, {}, SPEC_FIREIMMUNE, UST_TREE, magma,
       SMP_TERRAINFIRE},
      {"Poisonous Fog", TERR_PLAIN, 0, SQ_POISONFOG, false, {}, 0, 0, {"Terrain Poison 5"}, -1},
      {"Thunder Cloud", THUNDERCLOUD, 0, 0, false, {}, 0, 0, {"Terrain Shock 5", "Terrain Shock 5"},
       SMP_TERRAINSHOCK},
      {"shock resistance 100", THUNDERCLOUD, 0, 0, false, {{FX_SHOCKRES, 100}}, 0, 0, none, -1},
      {"shock immune", THUNDERCLOUD, 0, 0, false, {}, SPEC_SHOCKIMMUNE, 0, none, -1},
      {"fire immune in thunder", THUNDERCLOUD, 0, 0, false, {}, SPEC_FIREIMMUNE, 0,
       {"Terrain Shock 5", "Terrain Shock 5"}, SMP_TERRAINSHOCK},
      {"burning in fog: fire, then poison", TERR_PLAIN, 100, SQ_POISONFOG, false, {}, 0, 0,
       {"Terrain Fire 2", "Terrain Fire 3", "Terrain Poison 5"}, SMP_TERRAINFIRE},
      {"a river without river haters", TERR_RIVER, 0, 0, false, {}, 0, 0, none, -1},
  };
  // Each case gets a square of its own along row 3, so fires, fog, enchantments and armies of
  // earlier cases cannot reach it.
  int32_t x = 1;
  for (const harmcase &c : cases) {
    SCOPED_TRACE(c.what);
    paint(x, 3, 1, 1, c.terrain);
    squares[x][3].fire = c.fire;
    // The bit is added to what the square already carries, so its other special bits survive.
    squares[x][3].spec |= c.spec;
    if (c.sun) putench(SECONDSUN, 1, x, 3);
    const int32_t cnr = toughmover(x, 3, c.fx, c.attr, c.status);
    int32_t sound = 0;
    // The sound is carried out of the lambda by reference, because logof hands back the log text.
    const std::string log = logof(1, [&] { sound = terraindamage(0, cnr, x, 3); });
    EXPECT_EQ(strikes(log), c.want);
    EXPECT_EQ(sound, c.sound);
    EXPECT_EQ(unittab[own(cnr)].x, x) << "the harm never moves the army";
    x++;
  }
}

TEST_F(TerrainHarm, RiverHatersAreHurtAtEveryCrossing) {
  const int16_t crossings[] = {TERR_BRIDGE, TERR_BRIDGE2, TERR_RIVER, TERR_FROZENRIVER,
                               TERR_TOWERBRIDGE, TERR_TOWERBRIDGE2, TERR_FORD, TERR_FORD2};
  // A hatred of 1 hurts by 0 and 1, one of 2 by 1 and 1: no die is rolled.
  int32_t x = 1;
  // Eight crossings with three hatreds each use up 24 squares, x = 1 to 24, and leave the plain
  // check on x = 25.
  for (const int16_t t : crossings) {
    // Hatred 0 is the control: the crossing itself returns -1 and costs nothing, so harm and sound
    // come from the ability.
    for (const int32_t hate : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "terrain " << t << ", hatred " << hate);
      paint(x, 4, 1, 1, t);
      const int32_t cnr = toughmover(x, 4, {{FX_RIVERDMG, hate}});
      EXPECT_EQ(terraindamage(0, cnr, x, 4), hate > 0 ? SMP_RIVERHARM : -1);
      // The two parts of the harm add up to the hatred: 500 stays 500 at 0, falls to 499 at 1 (0 +
      // 1) and to 498 at 2 (1 + 1).
      EXPECT_EQ(unittab[own(cnr)].hp, TOUGH - hate);
      x++;
    }
  }
  // The plain is no crossing.
  const int32_t cnr = toughmover(x, 4, {{FX_RIVERDMG, 2}});
  EXPECT_EQ(terraindamage(0, cnr, x, 4), -1);
  EXPECT_EQ(unittab[own(cnr)].hp, TOUGH);
}

// The second argument of terraindamage picks the victims: a commander number strikes that
// commander's army, -1 strikes the given player's units on the square.
TEST_F(TerrainHarm, TheArmyOrTheWholeSideIsStruck) {
  paint(6, 6, 1, 1, TERR_MAGMA);
  const int32_t a = toughmover(6, 6);
  const int32_t f = follower(a, 0);
  // The follower comes with its own template's hit points, so it is raised to outlive the fires of
  // both cases.
  unittab[f].hp = TOUGH;
  const int32_t b = toughmover(6, 6);
  const int32_t foe = putcom(6, 6, 1, movetemplate(0));
  unittab[own(foe)].hp = TOUGH;
  // The victims are recognised by name in the log, so each of the four needs a name no other unit
  // has.
  rename(own(a), "Ash");
  rename(f, "Birch");
  rename(own(b), "Cedar");
  rename(own(foe), "Foe");
  struct sidecase {
    const char *what;
    int32_t cnr;
    std::vector<int32_t> struck;
  };
  const sidecase cases[] = {
      {"one army: the commander and its follower", a, {own(a), f}},
      {"every unit of the owner", -1, {own(a), f, own(b)}},
  };
  for (const sidecase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = logof(1, [&] { terraindamage(0, c.cnr, 6, 6); });
    // Magma strikes each victim twice: 4 strikes for the army of two, 6 for the three units of the
    // owner.
    EXPECT_EQ(strikes(log).size(), 2 * c.struck.size());
    // All four units are checked in both cases, so a unit struck by mistake fails the test just
    // like one left out.
    for (const int32_t u : {own(a), f, own(b), own(foe)}) {
      const bool struck = std::find(c.struck.begin(), c.struck.end(), u) != c.struck.end();
      // The name is searched between "on " and " with", so it counts only where the unit is the
      // one being hit.
      EXPECT_EQ(log.find(std::string("on ") + unitname(u) + " with") != std::string::npos, struck) << unitname(u);
    }
    EXPECT_EQ(unittab[own(foe)].hp, TOUGH) << "another player's units are not struck";
  }
  EXPECT_EQ(logof(1, [] { terraindamage(0, 0, worldw, 3); }), "") << "off the map";
  // A number past the last commander must not be taken for -1: the owner does have units here, and
  // still nothing is struck.
  EXPECT_EQ(logof(1, [] { terraindamage(0, comlast + 1, 6, 6); }), "") << "no such commander";
}

TEST_F(TerrainHarm, TheVoidMaddensUnlessAnchoredOrShielded) {
  const int32_t anchored = firstanchored();
  // Stops the test here, since a -1 would otherwise be painted as a terrain below.
  ASSERT_GE(anchored, 0);
  // The plain must not be anchored itself, or the row with plain ground on the Void plane could
  // not show that the plane alone maddens.
  ASSERT_FALSE(terrainhas(TERR_PLAIN, TSPEC_ANCHORED));
  const int32_t vx = planex(PLANE_VOID);
  struct madcase {
    const char *what;
    int32_t x, y;
    int16_t terrain;
    int32_t armyguard;   // the commander's own void ship
    int32_t squareguard; // another army of the owner on the square
    bool mad;
    // The value after insprot. With 100 in the army and 30 elsewhere on the square it is 100, and
    // a foreign ship leaves it at 0.
    int32_t shown;       // protection named in the log
    // Last and with a default, so rows without a foreign army can leave it out.
    int32_t foeguard = 0;  // another player's army on the square
  };
  const madcase cases[] = {
      {"the Void terrain on the main world", 2, 8, TERR_VOID, 0, 0, true, 0},
      {"the Void plane", vx + 1, 1, TERR_VOID, 0, 0, true, 0},
      {"plain ground on the Void plane", vx + 2, 1, TERR_PLAIN, 0, 0, true, 0},
      {"anchored ground on the Void plane", vx + 3, 1, static_cast<int16_t>(anchored), 0, 0, false, 0},
      {"a void ship in the army", vx + 4, 1, TERR_VOID, 100, 0, false, 100},
      {"a void ship elsewhere on the square", vx + 5, 1, TERR_VOID, 0, 100, false, 100},
      {"the army's ship counts before the square's", vx + 6, 1, TERR_VOID, 100, 30, false, 100},
      {"another player's ship on the square shields nobody", vx + 1, 2, TERR_VOID, 0, 0, true, 0, 100},
      {"the owner's ship shields beside another's", vx + 2, 2, TERR_VOID, 0, 100, false, 100, 30},
  };
  for (const madcase &c : cases) {
    SCOPED_TRACE(c.what);
    paint(c.x, c.y, 1, 1, c.terrain);
    // The foreign army is placed first. In the last row its 30 is thus on the square before the
    // owner's 100, and the log must still show 100.
    if (c.foeguard) setmonability(unittab[own(mover(c.x, c.y, 0, 1))].mnr, FX_VOIDSHIP, c.foeguard);
    if (c.squareguard) toughmover(c.x, c.y, {{FX_VOIDSHIP, c.squareguard}});
    const int32_t cnr = toughmover(c.x, c.y, {{FX_VOIDSHIP, c.armyguard}});
    // Starts from zero, so the value after the call is the madness gained by this one call.
    comtab[cnr].insanity = 0;
    // Reseeding for each case makes its dice independent of how many numbers the earlier cases
    // drew.
    seedrnd(7);
    const std::string log = logof(1, [&] { terraindamage(0, cnr, c.x, c.y); });
    const std::string line = std::string("terd: ins 4, ") + fullunitname(own(cnr)) + " (insprot " +
                             std::to_string(c.shown) + ")\n";
    const bool logged = log.find(line) != std::string::npos;
    // The line is also written when a ship shields the army, so it tells whether the Void was
    // considered at all. Anchored ground alone leaves it out.
    EXPECT_EQ(logged, c.terrain != anchored);
    if (c.mad) {
      // The bounds follow the strength of 4 in the log line; the exact roll is left open.
      EXPECT_GE(comtab[cnr].insanity, 1);
      EXPECT_LE(comtab[cnr].insanity, 4);
    } else {
      EXPECT_EQ(comtab[cnr].insanity, 0);
    }
  }
}

// The change is the strongest chill plus the strongest warmth on the square. For -3, -2, 1 and 4
// that is -3 + 4 = 1, where a plain sum would give 0.
TEST_F(TerrainHarm, TheArmyWarmsOrChillsTheLand) {
  struct tempcase {
    const char *what;
    std::vector<int32_t> changes;  // one unit each
    int32_t want;
  };
  const tempcase cases[] = {
      {"cold and warm cancel out what they can", {-3, 2}, -1},
      {"the coldest and the warmest count, not the sum", {-3, -2, 1, 4}, 1},
      {"only warm", {2, 5}, 5},
      {"nobody changes it", {0, 0}, 0},
  };
  int32_t x = 1;
  for (const tempcase &c : cases) {
    SCOPED_TRACE(c.what);
    // Each value gets a commander of its own, so the call below with -1 has to gather the change
    // across several armies.
    for (const int32_t v : c.changes) toughmover(x, 9, {{FX_CHANGETEMP, v}});
    const std::string log = logof(2, [&] { terraindamage(0, -1, x, 9); });
    EXPECT_EQ(squares[x][9].tempmod, c.want);
    // The log line must appear exactly when the result is not 0, so a square nobody changes stays
    // silent.
    EXPECT_EQ(log.find("square temp changed\n") != std::string::npos, c.want != 0);
    x++;
  }
  // A deep chill turns the plain to snow at once.
  toughmover(x, 9, {{FX_CHANGETEMP, -60}});
  terraindamage(0, -1, x, 9);
  // The full -60 is stored, and the ground has changed within the same call.
  EXPECT_EQ(squares[x][9].tempmod, -60);
  EXPECT_EQ(squares[x][9].ground, GR_SNOW);
}

// Followers of the commander's own template are alike, yet one with an
// ability of its own warms or chills the land by that, wherever it stands
// among them.
TEST_F(TerrainHarm, AlikeUnitsWarmOrChillTheLandEachByItsOwn) {
  struct alikecase {
    const char *what;
    int32_t base;                 // the template's change of temperature
    std::vector<int32_t> extras;  // each follower's own extra change, 0 none
    int32_t want;
  };
  const alikecase cases[] = {
      {"alike units count once each way", 3, {0, 0, 0}, 3},
      {"one in the middle chills with its own ability", 3, {0, -7, 0}, -1},
      {"the first of the run warms more by its own", 2, {4, 0, 0}, 6},
      {"the last of the run cancels the chill", -2, {0, 0, 5}, 1},
  };
  int32_t x = 1;
  for (const alikecase &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t cnr = toughmover(x, 9, {{FX_CHANGETEMP, c.base}});
    const int32_t mnr = unittab[own(cnr)].mnr;
    for (const int32_t extra : c.extras) {
      // Passing the commander's own mnr is what makes the followers alike; with templates of their
      // own the case would prove nothing.
      const int32_t u = putunit(x, 9, 0, mnr, cnr);
      // The extra ability is set only when there is one, so the units with 0 carry no extra of
      // their own.
      if (extra != 0) setextraability(u, FX_CHANGETEMP, extra);
    }
    terraindamage(0, -1, x, 9);
    EXPECT_EQ(squares[x][9].tempmod, c.want);
    x++;
  }
}

// Here the harm is reached through move and not by calling terraindamage directly, which shows
// that an ordinary step triggers it.
TEST_F(TerrainHarm, EveryStepMeetsTheTerrain) {
  paint(6, 7, 1, 1, TERR_FLAMES);
  const int32_t cnr = toughmover(5, 7);
  const int32_t f = follower(cnr, 0);
  unittab[f].hp = TOUGH;
  // ASSERT_EQ returns only from the lambda, not from the test. The checks below therefore still
  // run after a failed move.
  const std::string log = logof(1, [&] { ASSERT_EQ(move(cnr, 6, 7), MOVE_DONE); });
  // Two strikes of 20 for the commander and two for the follower.
  EXPECT_EQ(strikes(log), (std::vector<std::string>{"Terrain Fire 20", "Terrain Fire 20", "Terrain Fire 20",
                                                    "Terrain Fire 20"}));
  // Only a loss is required here; the size of each strike is already checked through the log.
  EXPECT_LT(unittab[own(cnr)].hp, TOUGH);
  EXPECT_LT(unittab[f].hp, TOUGH);
}
