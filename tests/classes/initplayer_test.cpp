// A player's start: gold, the citadel and its coastal forms, the twin on the
// start plane, the start sites, the leader chosen by the home's gems, the
// start army scaled by the level, the guards, and a whole set-up that the
// same seeds repeat.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/initplayer.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/startpos.h"
#include "classes/teamcluster.h"
#include "movement/pathfind.h"
#include "runtime/rng.h"
#include "startworld.h"
#include "support/worldfixture.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// Class numbers as the class table indexes them; startat hands them on to joingame and initplayer.
constexpr int32_t BARON = 1, PALEONE = 9, WARLOCK = 12, KOBOLDKING = 27, GUILDMASTER = 30, BARBARIAN = 7;
// Terrain numbers compared with squares[x][y].terrain and passed to paint.
constexpr int16_t CAVEWALL = 51, BARONSCASTLE = 30, PIT = 104, PALEONELAIR = 121, SPIRE = 253, FARM = 5,
                  CAMP = 113, GALLOWS = 153, PILLAR = 255, CITADEL = 23;
constexpr int16_t RUBIES = 40, SAPPHIRES = 41, DIAMONDS = 42, EMERALDS = 43;
// Every case that names a square counts from this one, so it must lie on the first plane, 40 by
// 30, with room for the 6 squares each way that one start site case marks.
constexpr int32_t HX = 20, HY = 15;  // the home the tests fix

// Planes 0 to 3 as a new world has them: the main world, two further planes
// and the underworld of cave walls.
class Initplayer : public startworld {
 protected:
  // The tests also call this themselves at the top of each case, so that one case's terrain, units
  // and homes don't reach the next. Each entry gives a plane's width, height and ground.
  void SetUp() override {
    startworld::SetUp();
    startplanes({{40, 30, PLAIN}, {20, 20, PLAIN}, {40, 30, PLAIN}, {40, 30, CAVEWALL}});
  }
};

// Slot p of class cl starts on (x, y) at the level.
void startat(int32_t p, int32_t cl, int32_t level, int32_t x = HX, int32_t y = HY) {
  // The slot has to be joined and its square fixed before initplayer runs, because initplayer
  // takes both from the tables. A test that needs another setting in between, such as the
  // controller, writes these steps out itself.
  joingame(p, cl, 1 + p);
  mapsetup.fixedstart[p] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  initplayer(p, cl, level);
}

// Goes from the unit through its template number to the name. It doesn't look at hp, so it also
// answers for a unit set to 0 hp, which ReplacingStartUnits relies on.
const char *tname(int32_t unr) { return montab[unittab[unr].mnr].name; }

// Living units of the player on the square with the template name (nullptr
// any), and of those the ones following commander fol.
int32_t countunits(int32_t p, int32_t x, int32_t y, const char *name, int32_t fol = -2) {
  // The value -2 stands for any leader, since FOL_NONE has to remain something a caller can ask
  // for. The name must match exactly: "Red Kobold" doesn't count a "Red Kobold Chief". With
  // unitlast at -1 the loop doesn't run and the count is 0.
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp <= 0 || un.owner != p || un.x != x || un.y != y) continue;
    if (name && strcmp(tname(u), name) != 0) continue;
    if (fol != -2 && un.fol != fol) continue;
    n++;
  }
  return n;
}

// Counts over the whole world, not just the home, so a guard placed on a wrong square would still
// show in the number.
int32_t countguards(int32_t p) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].owner == p && (unittab[u].flags & UST_AIGUARD)) n++;
  return n;
}

// Covers all planes, as they share the one squares table. A terrain laid on a lower or higher
// plane is therefore counted too.
int32_t countterrain(int32_t t) {
  int32_t n = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) n += squares[x][y].terrain == t;
  return n;
}

// A class of the test's own with its start army.
void armyclass(int32_t cl, std::initializer_list<const char *> army, int16_t hometerr = BARONSCASTLE) {
  // startclass comes first, as it sets up the class that the entries are then written into. The
  // list must not have more entries than the class has startunits, and an entry longer than
  // CLASSSTARTUNIT_SIZE - 1 characters is cut.
  startclass(cl, hometerr);
  int k = 0;
  for (const char *line : army) snprintf(classtab[cl].startunits[k++], CLASSSTARTUNIT_SIZE, "%s", line);
}

// Gold is twice the level: 10 gives 20, 16 gives 32 and 26 gives 52. The home square itself is sea
// in the coastal cases, and the side on which land remains picks the citadel. Painting from column
// 20 on leaves land in columns 0 to 19, the west, hence 79. In the channel only column 20 is sea,
// so both west and east would fit, and 79 shows that the west is tried first.
TEST_F(Initplayer, GoldAndTheCitadelOnItsCoast) {
  const struct {
    const char *what;
    int32_t cl, level;
    // A plain function pointer is enough because the lambdas capture nothing; HX and HY are
    // constants.
    void (*shape)();
    int32_t gold;
    int16_t citadel;
  } cases[] = {
      {"a human player", BARON, 10, [] {}, 20, BARONSCASTLE},
      {"a computer player of level 5", BARON, 16, [] {}, 32, BARONSCASTLE},
      {"a computer player of level 10", BARON, 26, [] {}, 52, BARONSCASTLE},
      {"a Port with land to the west", GUILDMASTER, 10, [] { paint(HX, 0, 20, 30, SEA); }, 20, 79},
      {"a Port with land to the east", GUILDMASTER, 10, [] { paint(0, 0, HX + 1, 30, SEA); }, 20, 80},
      {"a Port with land to the north", GUILDMASTER, 10, [] { paint(0, HY, 40, 15, SEA); }, 20, 81},
      {"a Port with land to the south", GUILDMASTER, 10, [] { paint(0, 0, 40, HY + 1, SEA); }, 20, 82},
      {"a Port in a channel: the west first", GUILDMASTER, 10, [] { paint(HX, 0, 1, 30, SEA); }, 20, 79},
      {"a Port inland becomes a Trade Town", GUILDMASTER, 10, [] {}, 20, TERR_TRADETOWN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The land has to be shaped after SetUp, which lays the planes anew, and before startat, which
    // chooses the citadel from what lies around the home.
    c.shape();
    startat(0, c.cl, c.level);
    EXPECT_EQ(playertab[0].res[0], c.gold);
    EXPECT_EQ(squares[HX][HY].terrain, c.citadel);
    EXPECT_TRUE(squares[HX][HY].spec & SQ_STARTAREA);
    EXPECT_EQ(homex[0], HX);
    EXPECT_EQ(homey[0], HY);
    // The owner is the player's slot, so 0 here means player 0 and not nobody.
    EXPECT_EQ(squares[HX][HY].owner, 0);
  }
}

// The class effect asks for a second citadel on the sky plane. The castle is repeated there as it
// is, while the spire, 253, gets a different terrain, 254, as its other end.
TEST_F(Initplayer, TwinsOnTheStartPlane) {
  const struct {
    const char *what;
    int16_t hometerr;
    int16_t twin;
  } cases[] = {
      {"a castle", BARONSCASTLE, BARONSCASTLE},
      {"a Mountain Spire", SPIRE, 254},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    startclass(TESTCLASS, c.hometerr, {{CLASSFX_STARTPLANE, PLANE_SKY}});
    startat(0, TESTCLASS, 10);
    // coordtoplane changes its arguments in place, so it works on copies and the home's own
    // coordinates stay available for the comparison.
    int32_t e = HX, f = HY;
    coordtoplane(PLANE_SKY, e, f);
    // Stops here if the square isn't on the sky plane, since the checks below would then read an
    // unrelated square.
    ASSERT_EQ(getplane(e, f), PLANE_SKY);
    EXPECT_EQ(squares[HX][HY].terrain, c.hometerr);
    EXPECT_EQ(squares[e][f].terrain, c.twin);
    EXPECT_TRUE(squares[e][f].spec & SQ_STARTAREA);
    // Both ends carry the same portal number, and it must not be 0, the value a square without a
    // portal has. Comparing the two alone would also pass with 0 on both.
    EXPECT_NE(squares[HX][HY].portal, 0);
    EXPECT_EQ(squares[e][f].portal, squares[HX][HY].portal);
    // The twin doesn't take over as home; that stays on the first plane.
    EXPECT_EQ(homex[0], HX);
  }
}

// Here, unlike with a sky twin, the home moves to the other end. The pit stays at the fixed
// square, the square below it is cleared of cave wall, and homex and homey point to the lair.
TEST_F(Initplayer, APitOpensACaveBelowAndItsLairBecomesTheHome) {
  startat(0, PALEONE, 10);
  int32_t e = HX, f = HY;
  coordtoplane(PLANE_AGARTHA, e, f);
  EXPECT_EQ(squares[HX][HY].terrain, PIT);
  EXPECT_NE(squares[HX][HY].portal, 0);
  EXPECT_EQ(squares[e][f].portal, squares[HX][HY].portal);
  EXPECT_NE(squares[e][f].terrain, CAVEWALL);
  // The lair, laid on the cave's floor, is the home, and the army stands in it.
  ASSERT_EQ(getplane(homex[0], homey[0]), PLANE_AGARTHA);
  EXPECT_EQ(squares[homex[0]][homey[0]].terrain, PALEONELAIR);
  // The lair needn't be on the portal's square, only within 3 squares of it in each direction.
  EXPECT_LE(std::abs(homex[0] - e), 3);
  EXPECT_LE(std::abs(homey[0] - f), 3);
  EXPECT_EQ(unittab[comtab[playertab[0].maincom].unr].x, homex[0]);
  EXPECT_GT(countunits(0, homex[0], homey[0], "Pale One Soldier"), 0);
  // No unit may be left at the pit, which shows that the army was placed by the home after it had
  // moved and not by the fixed start.
  EXPECT_EQ(countunits(0, HX, HY, nullptr), 0);
}

// The flag holds back terrain, portal and start area marks, but the home is still set and
// commander and troops still arrive there.
TEST_F(Initplayer, NoStartCitadelsLeavesTheLandButPlacesTheArmy) {
  mapsetup.setupflags = SETUP_NOSTARTCITADELS;
  startat(0, BARON, 10);
  EXPECT_EQ(squares[HX][HY].terrain, PLAIN);
  EXPECT_EQ(squares[HX][HY].portal, 0);
  // Negative entries of startterr hold no terrain and are skipped. The others are looked for in
  // the whole world, so a citadel laid somewhere else would be found as well.
  for (int32_t t : classtab[BARON].startterr)
    if (t >= 0) {
      EXPECT_EQ(countterrain(t), 0) << t;
    }
  // ASSERT rather than EXPECT, so that a failure reports the first marked square and not thousands
  // of them.
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) ASSERT_FALSE(squares[x][y].spec & SQ_STARTAREA) << x << "," << y;
  EXPECT_EQ(homex[0], HX);
  EXPECT_EQ(countunits(0, HX, HY, "Baron"), 1);
  EXPECT_GT(countunits(0, HX, HY, "Spearman"), 0);
}

// The citadel is still laid on the fixed square, but the farm that the class effect adds becomes
// the home, and the commander stands there instead of at the castle.
TEST_F(Initplayer, AStartSiteCanBecomeTheHome) {
  startclass(TESTCLASS, BARONSCASTLE, {{CLASSFX_CREATECIT, FARM}});
  // The test's class needs a named commander, or there would be no Baron to look for at the new
  // home.
  snprintf(classtab[TESTCLASS].maincom, CLASSMAINCOM_SIZE, "Baron");
  startat(0, TESTCLASS, 10);
  EXPECT_EQ(squares[HX][HY].terrain, BARONSCASTLE);
  // Only both coordinates together would mean the old square; the farm may well share its row or
  // its column.
  EXPECT_FALSE(homex[0] == HX && homey[0] == HY);
  EXPECT_EQ(squares[homex[0]][homey[0]].terrain, FARM);
  EXPECT_EQ(countunits(0, homex[0], homey[0], "Baron"), 1);
}

TEST_F(Initplayer, TheHomesCorpsesCanTakeOtherKinds) {
  // The same start twice, the second time with the corpses turned.
  std::vector<int16_t> plain, turned;
  // Both classes are set up in both runs and differ only in the effect. The counts can be compared
  // only because both starts lay the same number of corpses.
  for (int32_t cl : {TESTCLASS, TESTCLASS + 1}) {
    SetUp();
    startclass(TESTCLASS, CAMP);
    startclass(TESTCLASS + 1, CAMP, {{CLASSFX_HOMECORPSES, 1}});
    startat(0, cl, 10);
    // The pointer leads into the world, which the next SetUp lays anew, so assign copies the
    // counts out before then.
    const int16_t *c = squares[HX][HY].corpses;
    (cl == TESTCLASS ? plain : turned).assign(c, c + CORPSEKINDS);
  }
  // All corpses of kind 1 move to kind 5, with smaller numbers in kinds 6 and 7. With n = 2 that
  // means 0 left in kind 1, 2 in kind 5, at most 1 in kind 6 and at most 1 in kind 7. A count
  // below 2 would make these bounds nearly empty, so the test stops then.
  const int16_t n = plain[1];
  ASSERT_GE(n, 2);
  EXPECT_EQ(turned[1], 0);
  EXPECT_EQ(turned[5], n);
  EXPECT_LT(turned[6], n);
  EXPECT_LE(turned[7], n / 2);
}

// Calls placestartbonus directly, without a whole start. SQ_STARTAREA is what marks a square as
// taken, so the cases steer the choice by setting that flag or by changing the terrain.
TEST_F(Initplayer, StartSitesAroundTheHome) {
  const struct {
    const char *what;
    int16_t t;
    void (*shape)();
    int32_t x, y;  // where the site must go; -1 anywhere new, -2 nowhere
    bool owned;    // owned whether worth owning or not
  } cases[] = {
      {"beside the home", FARM, [] {}, -1, -1, false},
      {"on the one free square near it",
       FARM,
       [] {
         // Takes the 7 by 7 block from (17, 12) to (23, 18) and then frees just (22, 16), which
         // leaves the search one possible answer nearby.
         for (int32_t x = HX - 3; x <= HX + 3; x++)
           for (int32_t y = HY - 3; y <= HY + 3; y++) squares[x][y].spec |= SQ_STARTAREA;
         squares[HX + 2][HY + 1].spec &= ~SQ_STARTAREA;
       },
       HX + 2, HY + 1, false},
      {"further out when nothing near is free",
       FARM,
       [] {
         // Takes 13 by 13 squares, so whatever is still free lies more than 6 squares away in at
         // least one direction.
         for (int32_t x = HX - 6; x <= HX + 6; x++)
           for (int32_t y = HY - 6; y <= HY + 6; y++) squares[x][y].spec |= SQ_STARTAREA;
       },
       -1, -1, false},
      {"never on water, citadels or gold", FARM,
       [] {
         // The order counts: sea everywhere, then citadels from (17, 12) to (23, 18), then plain
         // over the last corner of that block. (23, 18) is the only square left that can hold the
         // farm.
         paint(0, 0, 40, 30, SEA);
         paint(HX - 3, HY - 3, 7, 7, CITADEL);
         paint(HX + 3, HY + 3, 1, 1, PLAIN);
       },
       HX + 3, HY + 3, false},
      {"nowhere on a world of water", FARM, [] { paint(0, 0, worldw, worldh, SEA); }, -2, -2, false},
      {"the Gallows, owned though worth nothing", GALLOWS, [] {}, -1, -1, true},
      {"a Pillar of Power, owned", PILLAR, [] {}, -1, -1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.shape();
    // The home is marked as taken, as a start with a citadel leaves it, so the site can't be put
    // on top of it.
    squares[HX][HY].spec |= SQ_STARTAREA;
    // The flags are copied before the call because the site sets SQ_STARTAREA on its own square.
    // Columns are the outer loop, so square (x, y) is at x * 30 + y; (22, 16) is at 676.
    std::vector<uint32_t> before;
    for (int32_t x = 0; x < 40; x++)
      for (int32_t y = 0; y < 30; y++) before.push_back(squares[x][y].spec);
    const int32_t was = countterrain(c.t);
    placestartbonus(HX, HY, c.t, 0, 0);
    int32_t sx = -1, sy = -1;
    // Finds the new site only if its square was free before. Had it gone onto a taken square, the
    // terrain count would still rise by one but sx would stay -1, and the ASSERT_GE below catches
    // that.
    for (int32_t x = 0; x < 40; x++)
      for (int32_t y = 0; y < 30; y++)
        if (squares[x][y].terrain == c.t && !(before[x * 30 + y] & SQ_STARTAREA)) sx = x, sy = y;
    if (c.x == -2) {
      EXPECT_EQ(countterrain(c.t), was);
      continue;
    }
    EXPECT_EQ(countterrain(c.t), was + 1);
    ASSERT_GE(sx, 0) << "the site took an earlier start site";
    if (c.x >= 0) {
      EXPECT_EQ(sx, c.x);
      EXPECT_EQ(sy, c.y);
    }
    EXPECT_TRUE(squares[sx][sy].spec & SQ_STARTAREA);
    // Checked both ways: the site belongs to player 0 if it is one of the owned kinds or can be
    // owned there, and otherwise it must not.
    EXPECT_EQ(squares[sx][sy].owner == 0, c.owned || sqownable(0, sx, sy));
    // Without sethome the home is left unset at -1.
    EXPECT_EQ(homex[0], -1);
  }
  // With sethome the site is the home.
  SetUp();
  placestartbonus(HX, HY, FARM, 3, 1);
  EXPECT_EQ(squares[homex[3]][homey[3]].terrain, FARM);
}

// The gems of the home square choose the leader, and for the Kobold King the troops and the drake
// too. Sapphires depend on the warmth: at 50 the kobolds are red, at 49 blue. Without gems the
// Kobold King gets a green shaman but red troops.
TEST_F(Initplayer, LeadersByTheGemsOfTheHome) {
  const struct {
    const char *what;
    int32_t cl;
    int16_t terrain;
    int16_t temp;
    const char *leader;
    const char *troop;  // the kobolds' troops in the leader's colour
    const char *drake;
  } cases[] = {
      {"a Warlock on rubies", WARLOCK, RUBIES, 25, "Warlock of Fire", nullptr, nullptr},
      {"a Warlock on sapphires", WARLOCK, SAPPHIRES, 25, "Warlock of Water", nullptr, nullptr},
      {"a Warlock on diamonds", WARLOCK, DIAMONDS, 25, "Warlock of Air", nullptr, nullptr},
      {"a Warlock on emeralds", WARLOCK, EMERALDS, 25, "Warlock of Earth", nullptr, nullptr},
      {"a Warlock without gems", WARLOCK, PLAIN, 25, "Warlock of Earth", nullptr, nullptr},
      {"a Kobold King on diamonds", KOBOLDKING, DIAMONDS, 25, "White Kobold Shaman", "White Kobold", "Storm Drake"},
      {"a Kobold King on emeralds", KOBOLDKING, EMERALDS, 25, "Green Kobold Shaman", "Green Kobold", "Wyvern Knight"},
      {"a Kobold King on hot sapphires", KOBOLDKING, SAPPHIRES, 50, "Red Kobold Shaman", "Red Kobold", "Fire Drake"},
      {"a Kobold King on warm sapphires", KOBOLDKING, SAPPHIRES, 49, "Blue Kobold Shaman", "Blue Kobold",
       "Frost Drake"},
      {"a Kobold King without gems", KOBOLDKING, PLAIN, 25, "Green Kobold Shaman", "Red Kobold", "Fire Drake"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // With citadels the home's terrain would be laid over the painted gems; the flag keeps the
    // painted square as it is.
    mapsetup.setupflags = SETUP_NOSTARTCITADELS;
    paint(HX, HY, 1, 1, c.terrain);
    squares[HX][HY].temp = c.temp;
    snprintf(playertab[0].name, PLAYERNAME_SIZE, "Odo");
    startat(0, c.cl, 10);
    ASSERT_GE(playertab[0].maincom, 0);
    EXPECT_STREQ(tname(comtab[playertab[0].maincom].unr), c.leader);
    EXPECT_STREQ(comtab[playertab[0].maincom].name, "Odo");
    if (!c.troop) continue;
    EXPECT_EQ(countunits(0, HX, HY, c.troop), 20);
    EXPECT_EQ(countunits(0, HX, HY, c.drake), 1);
  }
  // A cold Kobold home mostly turns to sapphires; the leader follows the gems.
  SetUp();
  mapsetup.setupflags = SETUP_NOSTARTCITADELS;
  paint(HX, HY, 1, 1, DIAMONDS);
  squares[HX][HY].temp = 0;
  startat(0, KOBOLDKING, 10);
  // Whether the cold turns the gems is left to chance, so the test reads the outcome from the
  // square and then demands that leader and chief match it, whichever it was.
  const bool blue = squares[HX][HY].gems[1] == 2;
  EXPECT_STREQ(tname(comtab[playertab[0].maincom].unr), blue ? "Blue Kobold Shaman" : "White Kobold Shaman");
  EXPECT_EQ(countunits(0, HX, HY, blue ? "Blue Kobold Chief" : "White Kobold Chief"), 1);
}

TEST_F(Initplayer, TheStartArmyOfAComputerBaronOfLevelFive) {
  startat(0, BARON, 16);
  const int32_t baron = playertab[0].maincom;
  ASSERT_GE(baron, 0);
  EXPECT_STREQ(tname(comtab[baron].unr), "Baron");
  // Asking for FOL_NONE separates the troops that follow nobody from those under a commander, such
  // as the High Lord's cavalry.
  EXPECT_EQ(countunits(0, HX, HY, "Spearman", FOL_NONE), 9);
  EXPECT_EQ(countunits(0, HX, HY, "Longbowman", FOL_NONE), 8);
  EXPECT_EQ(countunits(0, HX, HY, "High Lord"), 1);
  int32_t lord = -1;
  // A unit's fol holds a commander's index and not a unit's, so the High Lord has to be found in
  // the commander table before his cavalry can be counted.
  for (int32_t c = 0; c <= comlast; c++)
    if (comtab[c].unr >= 0 && strcmp(tname(comtab[c].unr), "High Lord") == 0) lord = c;
  ASSERT_GE(lord, 0);
  EXPECT_EQ(countunits(0, HX, HY, "Cavalryman", lord), 8);
  // The sum, 27, shows that nothing else came along: the Baron, 9 spearmen, 8 longbowmen, the High
  // Lord and 8 cavalrymen.
  EXPECT_EQ(countunits(0, HX, HY, nullptr), 1 + 9 + 8 + 1 + 8);
  // The archers stay behind as guards: level 16 / 5 + 2.
  EXPECT_EQ(countguards(0), 5);
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].flags & UST_AIGUARD) {
      EXPECT_STREQ(tname(u), "Longbowman");
    }
}

// 3 spearmen at level 26 become 7, which fits 3 * 26 / 10 = 7.8 with the fraction dropped. At
// level 8 the same sum would give 2, yet 3 are expected, so levels up to 10 don't shrink an army.
// An unknown name skips only its own entry, while an empty entry ends the list.
TEST_F(Initplayer, StartArmiesByTheirEntries) {
  const struct {
    const char *what;
    std::initializer_list<const char *> army;
    int32_t level;
    void (*shape)();
    const char *name;
    int32_t count;
  } cases[] = {
      {"troops scale with the level", {"3 Spearman"}, 26, [] {}, "Spearman", 7},
      {"stationary troops do not", {"3 Warrior Totem"}, 26, [] {}, "Warrior Totem", 3},
      {"a level of 10 or less keeps the count", {"3 Spearman"}, 8, [] {}, "Spearman", 3},
      {"a ship beside the water", {"1 Ship"}, 10, [] { paint(HX + 1, 0, 19, 30, SEA); }, "Ship", 1},
      {"no ship inland", {"1 Ship"}, 10, [] {}, "Ship", 0},
      {"a count of nothing", {"0 Spearman"}, 10, [] {}, "Spearman", 0},
      {"a monster nobody knows", {"2 Nosuchbeast", "2 Spearman"}, 10, [] {}, "Spearman", 2},
      {"the army ends at an empty entry", {"2 Spearman", "", "2 Spearman"}, 10, [] {}, "Spearman", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.shape();
    armyclass(TESTCLASS, c.army);
    // What the start writes to stderr is caught and thrown away, to keep the test's output
    // readable.
    testing::internal::CaptureStderr();
    startat(0, TESTCLASS, c.level);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(countunits(0, homex[0], homey[0], c.name), c.count);
  }
  // One random totem.
  SetUp();
  // Level 20 would double a unit that scales; the one totem shows that a random totem counts as
  // stationary. Ability 69 is what tells a totem here, and the last check rules out any other
  // unit.
  armyclass(TESTCLASS, {"1 random totem"});
  startat(0, TESTCLASS, 20);
  int32_t totems = 0;
  for (int32_t u = 0; u <= unitlast; u++) totems += unittab[u].hp > 0 && monability(unittab[u].mnr, 69) == 1;
  EXPECT_EQ(totems, 1);
  EXPECT_EQ(countunits(0, HX, HY, nullptr), 1);
}

// The number is level / 5 + 2 in whole numbers: 10 gives 4 and 26 gives 7. The human and the
// computer player at level 10 get the same, so the controller plays no part.
TEST_F(Initplayer, EveryPlayerLeavesGuards) {
  const struct {
    const char *what;
    int16_t ctrl;
    int32_t level;
    int32_t guards;
  } cases[] = {
      {"a human player", CTRL_HUMAN, 10, 4},
      {"a computer player of level 1", CTRL_AI, 10, 4},
      {"a computer player of level 10", CTRL_AI, 26, 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    joingame(0, BARBARIAN, 1);
    // Set between joining and starting, which is why this test doesn't go through startat.
    controller[0] = c.ctrl;
    mapsetup.fixedstart[0] = {HX, HY};
    initplayer(0, BARBARIAN, c.level);
    EXPECT_EQ(countguards(0), c.guards);
  }
}

TEST_F(Initplayer, StartEntries) {
  // The expected template numbers are looked up by name, so the cases don't depend on the order of
  // the monster table.
  const int32_t spearman = mn2n("Spearman", 0);
  const struct {
    const char *entry;
    int32_t m, n;
  } cases[] = {
      {"6 Spearman", spearman, 6},
      {"6   Spearman \t\r\n", spearman, 6},
      {"12 spearman", spearman, 12},
      {"High Lord", mn2n("High Lord", 0), -1},
      {"0 Spearman", spearman, 0},
      {"", -1, 0},
      {"99999999999999 Spearman", spearman, MAXUNITS},
      {"3", -1, 3},
  };
  testing::internal::CaptureStderr();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.entry);
    // No case expects -9, so a parse that left either of them unwritten would be noticed. The
    // template comes back twice, as the result and in m, and both must agree. An entry without a
    // number gives a count of -1, and a number too large is held at MAXUNITS.
    int32_t m = -9, n = -9;
    EXPECT_EQ(parsestartunit(c.entry, m, n), c.m);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(n, c.n);
  }
  int32_t m = -9, n = -9;
  EXPECT_EQ(parsestartunit(nullptr, m, n), -1);
  EXPECT_EQ(n, 0);
  testing::internal::GetCapturedStderr();
  // The random totem, in any case, is one of the four totems.
  for (const char *entry : {"1 random totem", "1 RANDOM Totem"}) {
    SCOPED_TRACE(entry);
    EXPECT_GE(parsestartunit(entry, m, n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(monability(m, 69), 1);
  }
  // Without totems there is nothing to place.
  for (int32_t t = 0; t <= monlast; t++)
    if (monability(t, 69)) setmonability(t, 69, 0);
  EXPECT_EQ(parsestartunit("1 random totem", m, n), -1);
  EXPECT_EQ(n, 1);
}

// One unit for each condition: a and b must change, c stands on another square, d has a longer
// name that only begins the same way, and e is dead.
TEST_F(Initplayer, ReplacingStartUnits) {
  const int32_t red = mn2n("Red Kobold", 0), chief = mn2n("Red Kobold Chief", 0);
  const int32_t a = putunit(HX, HY, 0, red);
  const int32_t b = putunit(HX, HY, 5, red);  // whoever owns it
  const int32_t c = putunit(HX + 1, HY, 0, red);
  const int32_t d = putunit(HX, HY, 0, chief);
  const int32_t e = putunit(HX, HY, 0, red);
  unittab[e].hp = 0;
  // Lowered on purpose, so that the check against getmaxhp shows the replaced unit gets the full
  // hp of its new kind.
  unittab[a].hp = 1;
  replacestartunits(HX, HY, "Red Kobold", "Blue Kobold");
  EXPECT_STREQ(tname(a), "Blue Kobold");
  EXPECT_EQ(unittab[a].hp, getmaxhp(a));
  EXPECT_STREQ(tname(b), "Blue Kobold");
  EXPECT_STREQ(tname(c), "Red Kobold");
  EXPECT_STREQ(tname(d), "Red Kobold Chief");
  EXPECT_STREQ(tname(e), "Red Kobold");
  // An unknown new name, a name in another case and a square off the map
  // change nothing.
  testing::internal::CaptureStderr();
  replacestartunits(HX, HY, "Blue Kobold", "No Such Kobold");
  replacestartunits(HX, HY, "blue kobold", "Green Kobold");
  replacestartunits(-1, HY, "Blue Kobold", "Green Kobold");
  testing::internal::GetCapturedStderr();
  // Checked once after all three calls, since each of them would have given unit a another name
  // had it worked.
  EXPECT_STREQ(tname(a), "Blue Kobold");
}

// What a set-up leaves: the homes and every unit's template, square, owner
// and leader.
std::vector<int32_t> startrecord() {
  // Twelve values for the four players come first, then six for each unit slot up to unitlast.
  // Slots are recorded in order, so two runs are equal only if they also placed their units in the
  // same sequence.
  std::vector<int32_t> r;
  for (int32_t p = 0; p < 4; p++) r.insert(r.end(), {homex[p], homey[p], playertab[p].maincom});
  for (int32_t u = 0; u <= unitlast; u++)
    r.insert(r.end(), {unittab[u].mnr, unittab[u].x, unittab[u].y, unittab[u].owner, unittab[u].fol,
                       static_cast<int32_t>(unittab[u].flags & UST_AIGUARD ? 1 : 0)});
  return r;
}

TEST_F(Initplayer, TheSameSeedsGiveTheSameStarts) {
  const struct {
    const char *what;
    int16_t flags;
  } cases[] = {
      {"the cluster start", SETUP_CLUSTERSTART},
      {"the sector start", SETUP_WESTEAST},
      {"the free start", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> runs[2];
    // Each run builds its world from nothing with SetUp and makes the same changes, so a
    // difference between the two records can only come from the set-up itself.
    for (auto &run : runs) {
      SetUp();
      paint(0, 0, 40, 4, SEA);
      paint(30, 10, 10, 8, SEA);
      squares[5][10].temp = 0;
      mapsetup.setupflags = c.flags;
      const int32_t classes[4] = {BARON, BARBARIAN, GUILDMASTER, WARLOCK};
      // All four join before any start is chosen, as the choice needs to know everybody. Slots 0
      // and 1 get 1 as the last argument, slots 2 and 3 get 2.
      for (int32_t p = 0; p < 4; p++) joingame(p, classes[p], 1 + p / 2);
      if (c.flags & SETUP_CLUSTERSTART) {
        ASSERT_EQ(teamclusterstart(), 0);
      }
      // Runs in all three cases, for the cluster start after teamclusterstart, and before the
      // first initplayer, which places its player on the start that was chosen.
      westeast(-1, -1, nullptr, nullptr);
      for (int32_t p = 0; p < 4; p++) initplayer(p, classes[p], 10 + 2 * p);
      run = startrecord();
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Guards against two equal but nearly empty records: 12 values for the players and 6 for each
    // unit pass 40 only from five units on.
    EXPECT_GT(runs[0].size(), 40u);
  }
}

}  // namespace
