// The special sites of the main world: the barrow and vault generators, the
// seats of learning, graveyards, ruins, portals, lairs, the old holy places,
// and the invasion of a gold mine. Draws that matter are forced by starting
// the generator where its next values are known.
#include "population/mainworld/sites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classes/players.h"
#include "magic/enchant.h"
#include "population/mainworld/academy.h"
#include "population/mainworld/goldmine.h"
#include "population/mainworld/veltmark.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/ritualfixture.h"
#include "turn/messages.h"
#include "turn/voidevents.h"
#include "units/items.h"
#include "units/montab.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planeterrains.h"
#include "worldgen/specialsites.h"
#include "worldgen/worldterrains.h"

#include "popworld.h"

namespace {

// The middle of the 12 x 12 world that site() makes, so all eight neighbours of the square exist
// and a search around it never meets an edge.
constexpr int32_t X = 6, Y = 6;

// Shared state of the site tests. Messages and debuglevel are globals, so they are reset on both
// sides of each test and nothing a test writes there reaches the next one.
class Sites : public popworld {
 protected:
  void SetUp() override {
    popworld::SetUp();
    deletemsgs(-1);
    debuglevel = 0;
  }
  // Undoes this class's own globals first and hands over to the base last, the reverse of SetUp.
  void TearDown() override {
    deletemsgs(-1);
    debuglevel = 0;
    popworld::TearDown();
  }
  // A 12 x 12 main world of terrain t with nobody on it; slot 0 is a human,
  // who reads the world news.
  static void site(int16_t t) {
    // The tests call site() once for each case or seed inside their loops, so whatever has to be
    // on the square beforehand, such as a hold flag or a Sacred City, must be set after this call.
    mainplane(12, 12, t);
    countitems();
    controller[0] = CTRL_HUMAN;
  }
};

// One draw to force: rnd(n) comes out between lo and hi; n 0 is any value.
struct want {
  // Both bounds are inclusive: {27, 7, 7} pins the draw to 7, {100, 75, 99} accepts the upper
  // quarter.
  int32_t n, lo, hi;
};

// A generator state whose next draws are the wanted ones; nth > 0 skips
// that many such states. Placing units draws too, so only the draws up to the
// first placement can be forced.
randstate forcing(const std::vector<want> &wants, int32_t nth = 0) {
  // Brute force over the three parts of a state, always in the same order, so the same wants and
  // nth give the same state on every run.
  for (uint32_t xr = 0; xr < 200; xr++)
    for (int32_t rot = 0; rot < RANDROTATIONS; rot++)
      for (int32_t pos = 0; pos < RANDTABSIZE; pos++) {
        // Kept apart from s, which the trial draws advance; the caller needs the state as it was
        // before the first draw.
        const randstate start{pos, rot, xr * 7919u};
        randstate s = start;
        bool ok = true;
        for (const want &w : wants) {
          // The value is drawn before n is looked at, so a want with n 0 still uses up one draw
          // and the wants after it stay in step.
          const uint32_t v = rnddrawfrom(s);
          if (w.n < 2) continue;
          // The value is cut to the range by remainder: a raw 115 with n 27 leaves 115 - 108 = 7
          // and meets {27, 7, 7}.
          const int32_t r = static_cast<int32_t>(v % static_cast<uint32_t>(w.n));
          ok = ok && r >= w.lo && r <= w.hi;
        }
        // nth only goes down when ok is true, because && stops before it otherwise. With nth 2 the
        // first two matching states are passed over and the third is returned.
        if (ok && nth-- == 0) return start;
      }
  // Marks the test as failed without ending it, so a state still has to be returned for the caller
  // to go on with.
  ADD_FAILURE() << "no state gives these draws";
  return {0, 0, 0};
}

// Living units of a square and an owner.
int32_t ownedby(int32_t x, int32_t y, int32_t owner) {
  // Slots up to and including unitlast are looked at; those with no hp left do not count as units.
  // Tests compare the result with unitsof(x, y) to show that nobody else owns a unit on the
  // square.
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y && unittab[u].owner == owner) n++;
  return n;
}

// Gives the owner of the first living unit with that name, whatever its case, and -1 if there is
// none. Later units of the same name are not looked at, so tests pair it with ownedby.
int32_t ownerof(int32_t x, int32_t y, const char *name) {
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y &&
        strcasecmp(montab[unittab[u].mnr].name, name) == 0)
      return unittab[u].owner;
  return -1;
}

// Counts up to the first -1, which relies on a square's items being packed from the front. A full
// square has no -1, and there the SQITEMS bound ends the loop.
int32_t squareitems(int32_t x, int32_t y) {
  int32_t n = 0;
  while (n < SQITEMS && sqitems[x][y][n] != -1) n++;
  return n;
}

// Runs the given code at debuglevel 1 and returns what it printed. All of stdout comes first and
// then all of stderr, so the order between the two streams is lost. The earlier level is put back
// afterwards.
std::string captured(const std::function<void()> &run) {
  const int32_t level = debuglevel;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run();
  std::string out = testing::internal::GetCapturedStdout();
  out += testing::internal::GetCapturedStderr();
  debuglevel = level;
  return out;
}

// The treasure roll of a grave group that finds nothing: rnd(100) high.
constexpr want NOTREASURE{100, 99, 99};

}  // namespace

// Each case pins the draws that choose the row and then counts what stands there. The treasure
// roll comes before r, so it has to be part of every list even though these cases want no
// treasure.
TEST_F(Sites, GraveGroupsPlaceTheirRowsDeadByStrength) {
  struct gravecase {
    const char *what;
    int32_t s, little;
    std::vector<want> draws;  // the treasure roll, r, then the row's own
    // Exact numbers. The entries with 0 matter as much as the others: they show that the sibling
    // form of the row did not come along.
    std::vector<std::pair<const char *, int32_t>> counts;
  };
  // The cases for r 20 stand on both sides of a limit: 9 and 10 for the normal form, 4 and 5 for
  // the little one. Shifting either limit by one breaks a case.
  const gravecase cases[] = {
      {"s 1, r 7", 1, 0, {NOTREASURE, {27, 7, 7}}, {{"Ghoul", 1}}},
      {"s 2, r 15", 2, 0, {NOTREASURE, {27, 15, 15}}, {{"Ghoul", 1}}},
      {"s 1, r 11, little", 1, 1, {NOTREASURE, {27, 11, 11}}, {{"Little Ghoul", 1}, {"Ghoul", 0}}},
      {"s 2, r 0: the Wraith alone", 2, 0, {NOTREASURE, {27, 0, 0}}, {{"Wraith", 1}, {"Ghoul", 0}}},
      {"s 3, r 23: no fungus", 3, 0, {NOTREASURE, {27, 23, 23}}, {{"Soulless", 3}, {"Death Fungus", 0}}},
      {"r 20, normal, below 10", 5, 0, {NOTREASURE, {27, 20, 20}, {100, 9, 9}}, {{"Ghost Mage", 1}, {"Ghost", 0}}},
      {"r 20, normal, 10", 5, 0, {NOTREASURE, {27, 20, 20}, {100, 10, 10}}, {{"Ghost", 1}, {"Ghost Mage", 0}}},
      {"r 20, little, below 5", 5, 1, {NOTREASURE, {27, 20, 20}, {100, 4, 4}},
       {{"Ghost Nekromant", 1}, {"Ghost Mage", 0}, {"Ghost", 0}}},
      {"r 20, little, 5", 5, 1, {NOTREASURE, {27, 20, 20}, {100, 5, 5}},
       {{"Small Ghost", 1}, {"Ghost", 0}, {"Ghost Nekromant", 0}}},
      {"s 5, r 26", 5, 0, {NOTREASURE, {27, 26, 26}}, {{"Mound King", 1}, {"Longdead", 10}}},
  };
  for (const gravecase &c : cases) {
    SCOPED_TRACE(c.what);
    site(TERR_GRAVEYARD);
    // The state is set directly before the call, so nothing in between can use up one of the
    // forced draws.
    setrndstate(forcing(c.draws));
    popgravegroup(X, Y, c.s, c.little);
    for (const auto &[name, n] : c.counts) EXPECT_EQ(unitsof(X, Y, name), n) << name;
    // The count for the one owner equals the count of all units, so no unit of the group went to
    // another slot.
    EXPECT_EQ(ownedby(X, Y, PL_INDEPENDENTS), unitsof(X, Y));
    EXPECT_EQ(squareitems(X, Y), 0);
    EXPECT_TRUE(holds(X, Y));
  }
}

// Off the map the coin of a treasure is drawn, but no item is: a group that
// finds treasure there draws once more than one that finds none.
TEST_F(Sites, AGraveGroupOffTheMapDrawsNoItem) {
  // Returns how many draws a group takes at x = -1, measured from the forced state. The strength
  // is the same for both calls.
  const auto drawsoffmap = [](const std::vector<want> &wants) {
    site(TERR_GRAVEYARD);
    const randstate start = forcing(wants);
    setrndstate(start);
    popgravegroup(-1, Y, 1, 0);
    return drawssince(start);
  };
  // Both lists pin r to 7, so the same row runs in both. What differs is the coin's draw, the {0,
  // 0, 0} that follows the treasure roll which succeeds.
  EXPECT_EQ(drawsoffmap({{100, 0, 0}, {0, 0, 0}, {27, 7, 7}}), drawsoffmap({NOTREASURE, {27, 7, 7}}) + 1);
}

// At strength 4 the fungus is a matter of chance. The first two draws stay pinned while nth walks
// through twenty states, which leaves the later draws free to vary.
TEST_F(Sites, FourSoullessBringAtMostOneDeathFungus) {
  bool seen[2] = {false, false};
  for (int32_t little : {0, 1})
    for (int32_t nth = 0; nth < 20; nth++) {
      SCOPED_TRACE(std::to_string(little) + " " + std::to_string(nth));
      site(TERR_GRAVEYARD);
      setrndstate(forcing({NOTREASURE, {27, 23, 23}}, nth));
      popgravegroup(X, Y, 4, little);
      EXPECT_EQ(unitsof(X, Y, little ? "Little Soulless" : "Soulless"), 4);
      const int32_t fungi = unitsof(X, Y, "Death Fungus");
      // Has to be an ASSERT, since fungi is the index into the two entries of seen on the next
      // line.
      ASSERT_LE(fungi, 1);
      seen[fungi] = true;
    }
  // seen is shared by both forms, so each outcome must turn up at least once in the forty runs
  // together, not once for each form.
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(Sites, TheLittleFormNeverRaisesAFullSizedGhost) {
  for (uint32_t seed = 1; seed <= 300; seed++) {
    SCOPED_TRACE(seed);
    site(TERR_SMALLGRAVEYARD);
    seedrnd(seed);
    // The strength, 1 to 12, comes from the same seeded generator as the group, so one seed number
    // is enough to repeat a failing case.
    popgravegroup(X, Y, rnd(12) + 1, 1);
    // These checks need unitsof to compare whole names: a "Small Ghost" or a "Little Ghoul" is
    // allowed here and must not count as the full-sized one.
    EXPECT_EQ(unitsof(X, Y, "Ghost"), 0);
    EXPECT_EQ(unitsof(X, Y, "Ghost Mage"), 0);
    EXPECT_EQ(unitsof(X, Y, "Ghoul"), 0);
  }
}

TEST_F(Sites, AStrongGraveGroupAlwaysLeavesTreasure) {
  // 4s + 10 reaches 100 at s = 23.
  for (uint32_t seed = 1; seed <= 20; seed++) {
    SCOPED_TRACE(seed);
    site(TERR_OLDBATTLEFIELD);
    seedrnd(seed);
    // 4 x 23 + 10 = 102, beyond the highest roll of 99. At strength 22 the sum is 98, and a high
    // roll could still miss.
    popgravegroup(X, Y, 23, 0);
    EXPECT_GE(squareitems(X, Y), 1);
  }
}

// One draw of seven picks the guards, and each value is forced once. Two of the seven kinds belong
// to the horrors, so the owner is checked for each case.
TEST_F(Sites, VaultGuardsBelongToTheirSlots) {
  struct vaultcase {
    int32_t r;
    const char *name;
    int32_t owner, lo, hi;
  };
  // MAXUNITS as the upper bound means that the number is left open; 1 to 1 is a guard that always
  // comes alone.
  const vaultcase cases[] = {
      {0, "Guardian", PL_INDEPENDENTS, 1, MAXUNITS},      {1, "Sphinx", PL_INDEPENDENTS, 1, 1},
      {2, "Dog of Silver", PL_INDEPENDENTS, 1, 1},        {3, "Animated Armor", PL_INDEPENDENTS, 1, MAXUNITS},
      {4, "Float Cat Horror", PL_HORRORS, 1, MAXUNITS},   {5, "Stone Golem", PL_HORRORS, 1, 1},
      {6, "Dancing Sword", PL_INDEPENDENTS, 2, MAXUNITS},
  };
  for (const vaultcase &c : cases) {
    SCOPED_TRACE(c.name);
    site(TERR_STRANGEPORTAL);
    setrndstate(forcing({{7, c.r, c.r}}));
    popvaultguards(X, Y);
    EXPECT_GE(unitsof(X, Y, c.name), c.lo);
    EXPECT_LE(unitsof(X, Y, c.name), c.hi);
    // This looks at the first unit with the name; the next check extends the owner to everybody on
    // the square.
    EXPECT_EQ(ownerof(X, Y, c.name), c.owner);
    EXPECT_EQ(ownedby(X, Y, c.owner), unitsof(X, Y));
    EXPECT_TRUE(holds(X, Y));
  }
}

TEST_F(Sites, AGraveyardBesideASacredCityIsGarrisoned) {
  struct garrisoncase {
    int32_t d, bishop;  // the draws of the garrison and of the Bishop's chance
    int32_t bishops;
  };
  // The first draw is taken at the bottom, the middle and the top of the garrison's range. The
  // second sets the limit of the Bishop's chance: 74 brings him, 75 does not.
  const garrisoncase cases[] = {{0, 0, 1}, {45, 74, 1}, {89, 75, 0}, {89, 99, 0}};
  for (const garrisoncase &c : cases) {
    SCOPED_TRACE(std::to_string(c.d) + " " + std::to_string(c.bishop));
    site(TERR_GRAVEYARD);
    // Two Sacred Cities count as one.
    paint(X + 1, Y - 1, 1, 1, TERR_SACREDCITY);
    // The cities lie at 7,5 and 5,7, touching the Graveyard at 6,6 by a corner only, so a diagonal
    // neighbour is enough. The upper limits on Bishop and Templars would show a garrison raised
    // twice.
    paint(X - 1, Y + 1, 1, 1, TERR_SACREDCITY);
    setrndstate(forcing({{100, c.d, c.d}, {100, c.bishop, c.bishop}}));
    popveltmarksquare(X, Y);
    EXPECT_EQ(unitsof(X, Y, "Bishop"), c.bishops);
    EXPECT_LE(unitsof(X, Y, "Templar"), 3);
    EXPECT_GE(unitsof(X, Y, "Halberdier"), 2);
    EXPECT_EQ(ownedby(X, Y, PL_EMPIRE), unitsof(X, Y));
    EXPECT_TRUE(holds(X, Y));
  }
}

TEST_F(Sites, ASacredCityOnAnotherPlaneCountsForNothing) {
  // The Graveyard stands on the last column of plane 0, the Sacred City on
  // the first of plane 1, right beside it on the square table.
  makeworld({{6, 12, TERR_GRAVEYARD}, {6, 12, TERR_SACREDCITY}});
  clearunits();
  countitems();
  // The dead come on the first draw, then a die of 8 that does not roll on,
  // no treasure and the ghouls' row.
  setrndstate(forcing({{100, 0, 0}, {8, 0, 6}, NOTREASURE, {27, 7, 7}}));
  // Plane 0 covers x 0 to 5, so the square at x = 5 has the other plane's column 6 next to it in
  // the table. A search that forgot the planes would find the city and raise a garrison.
  popveltmarksquare(5, Y);
  EXPECT_EQ(ownedby(5, Y, PL_EMPIRE), 0);
  EXPECT_EQ(unitsof(5, Y, "Ghoul"), 1);
  EXPECT_TRUE(holds(5, Y));
}

TEST_F(Sites, AnEmptySiteLeavesTheHoldFlagAsItWas) {
  struct emptycase {
    const char *what;
    int16_t terrain;
    std::vector<want> draws;
  };
  // Each list holds the draws that miss the site's chance. The Broken Portal has three chances, so
  // all three must miss before the square stays empty.
  const emptycase cases[] = {
      {"Graveyard", TERR_GRAVEYARD, {{100, 75, 99}}},
      {"Old Battlefield", TERR_OLDBATTLEFIELD, {{100, 95, 99}}},
      {"Small Graveyard", TERR_SMALLGRAVEYARD, {{100, 75, 99}}},
      {"Strange Portal", TERR_STRANGEPORTAL, {{100, 90, 99}}},
      {"Broken Portal", TERR_BROKENPORTAL, {{100, 25, 99}, {100, 25, 99}, {100, 25, 99}}},
      {"Old Castle Ruin", TERR_OLDCASTLERUIN, {{100, 95, 99}}},
      {"Mausoleum", TERR_MAUSOLEUM, {{100, 95, 99}}},
      {"Ancient Temple", TERR_ANCIENTTEMPLE, {{100, 75, 99}}},
  };
  for (const emptycase &c : cases)
    for (bool before : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (before ? ", held before" : ""));
      site(c.terrain);
      // Set after site(), which lays out the world anew. Running each case with and without the
      // flag shows that an empty site neither sets nor clears it.
      if (before) squares[X][Y].spec |= SQ_HOLD;
      setrndstate(forcing(c.draws));
      popveltmarksquare(X, Y);
      EXPECT_EQ(unitsof(X, Y), 0);
      EXPECT_EQ(squareitems(X, Y), 0);
      EXPECT_EQ(holds(X, Y), before);
    }
}

TEST_F(Sites, RuinBanditsRoamWhereOtherOccupantsHold) {
  struct ruincase {
    const char *what;
    int16_t society;
    int32_t k;  // the kind drawn
    std::vector<std::pair<const char *, int32_t>> atleast;
    bool held;
  };
  // The first and last cases draw the same kind. Only the society differs, and it lets the horrors
  // take the place of the bandits.
  const ruincase cases[] = {
      {"kind 2: bandits", SOC_AGRICULTURAL, 2, {{"Bandit", 3}, {"Slinger", 1}}, false},
      {"kind 9: a bear", SOC_AGRICULTURAL, 9, {{"Bear", 1}}, true},
      {"kind 16: rats", SOC_AGRICULTURAL, 16, {{"Giant Rat", 3}, {"Rat", 1}}, true},
      {"kind 2 taken by horrors", SOC_FALLENEMPIRE, 2, {}, true},
  };
  for (const ruincase &c : cases) {
    SCOPED_TRACE(c.what);
    site(TERR_OLDCASTLERUIN);
    mapsetup.society = c.society;
    // The flag is set beforehand on purpose. Where a case expects held to be false, the population
    // must have cleared it, not merely left it unset.
    squares[X][Y].spec |= SQ_HOLD;
    // Populated; three dice of 5 that do not roll on; the kind; the horror
    // roll, which takes the ruin in the Fallen Empire.
    setrndstate(forcing({{100, 0, 94}, {5, 0, 3}, {5, 0, 3}, {5, 0, 3}, {17, c.k, c.k}, {100, 0, 89}}));
    popveltmarksquare(X, Y);
    for (const auto &[name, n] : c.atleast) EXPECT_GE(unitsof(X, Y, name), n) << name;
    if (c.society == SOC_FALLENEMPIRE) {
      EXPECT_EQ(unitsof(X, Y, "Bandit"), 0);
      EXPECT_GE(ownedby(X, Y, PL_HORRORS), 1);
    } else {
      EXPECT_EQ(ownedby(X, Y, PL_INDEPENDENTS), unitsof(X, Y));
    }
    EXPECT_EQ(holds(X, Y), c.held);
  }
}

// Unlike the bandits of a ruin, who clear the flag, the lair's brigands leave it as they found it,
// so both starting values are tried.
TEST_F(Sites, ABrigandLairNeverTouchesTheHoldFlag) {
  for (uint32_t seed = 1; seed <= 20; seed++)
    for (bool before : {false, true}) {
      SCOPED_TRACE(seed);
      site(TERR_BRIGANDLAIR);
      if (before) squares[X][Y].spec |= SQ_HOLD;
      seedrnd(seed);
      popveltmarksquare(X, Y);
      EXPECT_GE(unitsof(X, Y, "Brigand"), 3);
      EXPECT_GE(unitsof(X, Y, "Scout"), 1);
      EXPECT_EQ(holds(X, Y), before);
    }
}

TEST_F(Sites, TheMysticalColumnsStrangeGrowthBelongsToTheHorrors) {
  struct columncase {
    int32_t v;
    std::vector<const char *> names;
    int32_t owner;
  };
  const columncase cases[] = {
      {0, {"Ether Lord", "Ether Warrior"}, PL_INDEPENDENTS},
      {1, {"Guardian"}, PL_INDEPENDENTS},
      {2, {"Star Oak", "Strange Thing"}, PL_HORRORS},
  };
  for (const columncase &c : cases) {
    SCOPED_TRACE(c.v);
    site(TERR_MYSTICALCOLUMN);
    setrndstate(forcing({{3, c.v, c.v}}));
    popveltmarksquare(X, Y);
    // Each name is checked for its own owner, and the comparison after the loop covers units that
    // are not listed.
    for (const char *name : c.names) {
      EXPECT_GE(unitsof(X, Y, name), 1) << name;
      EXPECT_EQ(ownerof(X, Y, name), c.owner) << name;
    }
    EXPECT_EQ(ownedby(X, Y, c.owner), unitsof(X, Y));
    EXPECT_TRUE(holds(X, Y));
  }
}

TEST_F(Sites, AMagicLibraryAlwaysHasItsGuard) {
  // Both strengths of the independents are run, since the guard's numbers may vary with them while
  // the single Captain may not.
  for (int32_t w : {1, 2})
    for (uint32_t seed = 1; seed <= 30; seed++) {
      SCOPED_TRACE(std::to_string(w) + " seed " + std::to_string(seed));
      site(TERR_MAGICLIBRARY);
      mapsetup.indepstrength = w;
      seedrnd(seed);
      popveltmarksquare(X, Y);
      EXPECT_EQ(unitsof(X, Y, "Captain"), 1);
      EXPECT_GE(unitsof(X, Y, "Halberdier"), 2);
      EXPECT_GE(unitsof(X, Y, "Crossbowman"), 1);
      EXPECT_EQ(ownedby(X, Y, PL_EMPIRE), unitsof(X, Y));
      EXPECT_TRUE(holds(X, Y));
    }
}

TEST_F(Sites, AnAcademyHasItsFacultyGuardTreasureAndEnchantments) {
  // The Demonologist's ritual is found whatever its case, the Warlock of
  // Fire's too; no ritual bears the Illusionist's name.
  blankrituals(2);
  // The two names are written in unusual case so that a search which minds case would miss them
  // and leave the ritual number wrong.
  makeritual(1, "WALL OF TORMENT", 1, 1);
  makeritual(2, "vafur flames", 1, 1);
  struct layer {
    int32_t kind;
    const char *caster;
    int32_t ritual;
    bool seen;
  };
  // What each kind of enchantment must show: its caster and the number of the ritual, with -1
  // where no ritual is found. seen collects over all seeds.
  layer layers[] = {{ACADEMYENCH_TORMENT, "Demonologist", 1, false},
                    {ACADEMYENCH_FLAMES, "Warlock of Fire", 2, false},
                    {ACADEMYENCH_MIRROR, "Illusionist", -1, false}};
  // Which enchantments an academy gets is left to chance, so seeds are tried until all three kinds
  // have been seen. The limit of 3000 only ends the search if one never comes.
  for (uint32_t seed = 1; seed <= 3000; seed++) {
    SCOPED_TRACE(seed);
    site(TERR_ACADEMY);
    seedrnd(seed);
    popveltmarksquare(X, Y);
    ASSERT_EQ(unitsof(X, Y, "Archmage"), 1);
    ASSERT_EQ(unitsof(X, Y, "Captain"), 1);
    ASSERT_GE(unitsof(X, Y, "Halberdier"), 4);
    ASSERT_GE(unitsof(X, Y, "Crossbowman"), 1);
    ASSERT_GE(squareitems(X, Y), 1);
    ASSERT_EQ(ownedby(X, Y, PL_EMPIRE), unitsof(X, Y));
    ASSERT_TRUE(holds(X, Y));
    for (int32_t e = 0; e <= enchlast; e++) {
      const ench &en = enchs[e];
      // Type 0 marks a free entry, which can lie between used ones, so it is skipped and does not
      // end the loop.
      if (en.type == 0) continue;
      bool known = false;
      for (layer &l : layers) {
        if (en.type != l.kind) continue;
        known = l.seen = true;
        // The caster is an index into unittab, so a negative one has to stop the test before the
        // next line uses it.
        ASSERT_GE(en.caster, 0);
        EXPECT_STREQ(montab[unittab[en.caster].mnr].name, l.caster);
        EXPECT_EQ(en.ritual, l.ritual);
      }
      // Fails for an enchantment of a kind outside the table, which the inner loop would otherwise
      // pass over in silence.
      EXPECT_TRUE(known) << en.type;
      EXPECT_EQ(en.owner, PL_EMPIRE);
      EXPECT_EQ(en.level, 0);
      EXPECT_EQ(en.x, X);
      EXPECT_EQ(en.y, Y);
      EXPECT_TRUE(squares[X][Y].spec & SQ_ENCHANTED);
    }
    if (layers[0].seen && layers[1].seen && layers[2].seen) break;
  }
  for (const layer &l : layers) EXPECT_TRUE(l.seen) << l.caster;
}

TEST_F(Sites, AFullEnchantmentTableLeavesTheAcademyWithout) {
  int32_t casters = 0;
  for (uint32_t seed = 1; seed <= 200; seed++) {
    SCOPED_TRACE(seed);
    site(TERR_ACADEMY);
    // Every entry is taken and enchlast stands on the last index, so there is neither a gap to
    // reuse nor room at the end.
    for (ench &e : enchs) e = ench{1, -1, -1, 0, 0, 0, 0, 0, 0, -1};
    enchlast = MAXENCHS - 1;
    seedrnd(seed);
    popveltmarksquare(X, Y);
    casters += unitsof(X, Y, "Demonologist") + unitsof(X, Y, "Warlock of Fire") + unitsof(X, Y, "Illusionist");
    // Type 1 is what the fill wrote, so any other value means that an entry in use was
    // overwritten.
    for (const ench &e : enchs) ASSERT_EQ(e.type, 1);
    EXPECT_EQ(enchlast, MAXENCHS - 1);
    EXPECT_EQ(unitsof(X, Y, "Captain"), 1);
    EXPECT_GE(squareitems(X, Y), 1);
    EXPECT_TRUE(holds(X, Y));
  }
  // Shows that casters did turn up among the 200 seeds. Without it the test could pass on
  // academies that never had an enchanter.
  EXPECT_GT(casters, 0);
}

TEST_F(Sites, EachInvasionTakesTheMineAndIsNewsToEveryone) {
  struct invasioncase {
    std::vector<want> draws;  // up to the first placement
    int32_t nth;              // which state giving them
    const char *leader;       // "" for the horror, which can be any of eleven
    const char *text;
  };
  // The first draw picks one of nine invasions. Repeats with a higher nth keep that draw and
  // change the later ones; the horror is run for both halves of its second draw.
  const invasioncase cases[] = {
      {{{9, 0, 0}}, 0, "Wyrm", "A tribe of goblins and their giant worm god has invaded the gold mine."},
      {{{9, 1, 1}}, 0, "Elder Dragon", "A dragon has been seen flying to a gold mine."},
      {{{9, 2, 2}}, 0, "Elder Beholder", "A beholder has decided to make the gold mine his lair."},
      {{{9, 2, 2}}, 1, "Elder Beholder", "A beholder has decided to make the gold mine his lair."},
      {{{9, 2, 2}}, 2, "Elder Beholder", "A beholder has decided to make the gold mine his lair."},
      {{{9, 3, 3}, {100, 0, 49}}, 0, "", "A horror has risen in the gold mine."},
      {{{9, 3, 3}, {100, 50, 99}}, 0, "", "A horror has risen in the gold mine."},
      {{{9, 4, 4}}, 0, "Elder Cyclops", "The mountain of the gold mine has been angered."},
      {{{9, 5, 5}}, 0, "Troll King", "A large army of trolls and goblins has invaded the gold mine."},
      {{{9, 5, 5}}, 1, "Troll King", "A large army of trolls and goblins has invaded the gold mine."},
      {{{9, 6, 6}}, 0, "Olm Farseer", "The gold mine has been invaded by slimy creatures from the deeps."},
      {{{9, 7, 7}}, 0, "Tartarian Spirit", "The dead in the gold mine have risen from their graves."},
      {{{9, 8, 8}}, 0, "Bile Dragon", "A tribe of kobolds and their dragon god has invaded the gold mine."},
  };
  // Every other case starts with SQ_ACTIVE set, and the check further down expects it unchanged
  // either way.
  int32_t i = 0;
  for (const invasioncase &c : cases) {
    SCOPED_TRACE(c.text);
    site(TERR_GOLDMINE);
    deletemsgs(-1);
    // The caller's mark of an invaded mine is its own business.
    const bool marked = i++ % 2 == 0;
    if (marked) squares[X][Y].spec |= SQ_ACTIVE;
    setrndstate(forcing(c.draws, c.nth));
    const std::string log = captured([] { attackgoldmine(X, Y); });
    // rfind with position 0 only tries the very start of the text, so this asks whether the log
    // begins with the line.
    EXPECT_EQ(log.rfind("attack gold mine p25 6,6\n", 0), 0u) << log;
    if (c.leader[0] != 0) {
      EXPECT_EQ(unitsof(X, Y, c.leader), 1);
      EXPECT_EQ(ownedby(X, Y, PL_SPECIALMONSTERS), unitsof(X, Y));
    } else {
      EXPECT_EQ(unitsof(X, Y), 1);
      EXPECT_EQ(ownedby(X, Y, PL_HORRORS), 1);
    }
    for (int32_t u = 0; u <= unitlast; u++) {
      if (unittab[u].hp <= 0) continue;
      // Compares two truths, so it works both ways: the units of the special monsters must carry
      // the flag and the horror must not.
      EXPECT_EQ((unittab[u].flags & UST_PANICKED) != 0, unittab[u].owner == PL_SPECIALMONSTERS);
    }
    EXPECT_TRUE(holds(X, Y));
    EXPECT_EQ((squares[X][Y].spec & SQ_ACTIVE) != 0, marked);
    int32_t news = 0;
    for (int32_t n = 0; n <= msglast; n++) {
      // A negative receiver marks an entry that is not in use.
      if (messages[n].to < 0) continue;
      news++;
      EXPECT_EQ(messages[n].to, 0);
      EXPECT_EQ(messages[n].from, -1);
      EXPECT_EQ(messages[n].type, MSG_NOTICE);
      EXPECT_EQ(messages[n].x, -1);
      EXPECT_STREQ(messages[n].title, "World News");
      EXPECT_STREQ(messages[n].text, c.text);
    }
    // Counted over the whole table, so a second copy of the news fails as surely as a missing one.
    EXPECT_EQ(news, 1);
  }
}

TEST_F(Sites, TheDragonComesAloneAsACommander) {
  site(TERR_GOLDMINE);
  setrndstate(forcing({{9, 1, 1}}));
  attackgoldmine(X, Y);
  EXPECT_EQ(unitsof(X, Y), 1);
  // Exactly one commander, at index 0. It is an ASSERT because the next line reads that entry and
  // then follows its unit number into unittab.
  ASSERT_EQ(comlast, 0);
  const int32_t u = comtab[0].unr;
  ASSERT_GE(u, 0);
  EXPECT_STREQ(montab[unittab[u].mnr].name, "Elder Dragon");
  EXPECT_EQ(unittab[u].owner, PL_SPECIALMONSTERS);
  EXPECT_TRUE(unittab[u].flags & UST_PANICKED);
}

namespace {

// A world with every site of the main world, populated from one seed; a hash
// of what the population wrote.
uint64_t sitesworld(uint32_t seed) {
  // Nineteen terrains with six copies each give 114 sites, enough for the rare branches of a site
  // to have a chance in one world.
  static const int16_t terrains[] = {TERR_MAGICLIBRARY,  TERR_GRAVEYARD,      TERR_OLDBATTLEFIELD,   TERR_OLDCASTLERUIN,
                                     TERR_ANCIENTTEMPLE, TERR_ACADEMY,        TERR_MYSTICALCOLUMN,   100,
                                     101,                104,                 118,                   TERR_BRIGANDLAIR,
                                     TERR_ZIGGURAT,      TERR_SMALLGRAVEYARD, TERR_TEMPLEOFTHEDEEPS, 331,
                                     TERR_STRANGEPORTAL, TERR_BROKENPORTAL,   TERR_MAUSOLEUM};
  makeworld({{24, 30, TERR_PLAIN}});
  popworld::clearunits();
  countitems();
  int32_t i = 0;
  // Sites stand three columns and two rows apart, so they never touch. The last, i = 113, lands on
  // (113 % 8) x 3 = 3 and (113 / 8) x 2 = 28, inside the 24 x 30 plane.
  for (int16_t t : terrains)
    for (int32_t copy = 0; copy < 6; copy++, i++) paint((i % 8) * 3, (i / 8) * 2, 1, 1, t);
  // Touches the Graveyard at 18,0 (i = 6, the first copy of the second terrain), so the garrison
  // is part of the hashed world too.
  paint(19, 1, 1, 1, TERR_SACREDCITY);
  seedrnd(seed);
  // Commander ids come from the standard generator.
  srand(1);
  populateveltmark();
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void *p, size_t n) {
    const auto *b = static_cast<const unsigned char *>(p);
    // Each byte is mixed in before the multiplication, so the order of the bytes counts and two
    // units in swapped slots give another hash.
    for (size_t k = 0; k < n; k++) h = (h ^ b[k]) * 1099511628211ull;
  };
  mix(unittab, sizeof(unit) * static_cast<size_t>(unitlast + 1));
  mix(comtab, sizeof(com) * static_cast<size_t>(comlast + 1));
  mix(enchs, sizeof(ench) * static_cast<size_t>(enchlast + 1));
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      // Only what the population can write on a square is hashed here, its flags and items; the
      // terrain is the same for every seed.
      mix(&squares[x][y].spec, sizeof squares[x][y].spec);
      mix(sqitems[x][y], sizeof sqitems[x][y]);
    }
  return h;
}

}  // namespace

TEST_F(Sites, OneGeneratorStateGivesOneWorldOfSites) {
  const uint64_t first = sitesworld(31);
  // Guards against two equal hashes of a nearly empty world.
  EXPECT_GT(unitlast, 100);
  EXPECT_EQ(sitesworld(31), first);
  EXPECT_NE(sitesworld(32), first);
}

TEST_F(Sites, SitesThatAreAlwaysPopulatedHold) {
  const int16_t terrains[] = {TERR_MAGICLIBRARY, TERR_ACADEMY, TERR_MYSTICALCOLUMN, 100, 101, 104, 118,
                              TERR_ZIGGURAT, TERR_TEMPLEOFTHEDEEPS, 331};
  for (int16_t t : terrains)
    for (int32_t w : {1, 2})
      for (uint32_t seed = 1; seed <= 15; seed++) {
        SCOPED_TRACE(std::to_string(t) + " W " + std::to_string(w) + " seed " + std::to_string(seed));
        site(t);
        mapsetup.indepstrength = w;
        seedrnd(seed);
        popveltmarksquare(X, Y);
        // A weak Ziggurat of Anakites has none of them, and holds all the same.
        if (t != TERR_ZIGGURAT) {
          EXPECT_GE(unitsof(X, Y), 1);
        }
        EXPECT_TRUE(holds(X, Y));
      }
}

TEST_F(Sites, AMonumentOfOrderIsTheEmpires) {
  for (uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    site(118);
    seedrnd(seed);
    popveltmarksquare(X, Y);
    EXPECT_EQ(unitsof(X, Y, "White Wizard"), 1);
    EXPECT_LE(unitsof(X, Y, "Stone Golem"), 1);
    EXPECT_GE(unitsof(X, Y, "Guardian"), 1);
    // Covers the Stone Golem and the Guardians as well, which belong to other slots when they
    // guard a vault.
    EXPECT_EQ(ownedby(X, Y, PL_EMPIRE), unitsof(X, Y));
  }
}

TEST_F(Sites, TheDemilichsMausoleumKeepsThreeToFiveItems) {
  // Populated, then the Demilich's 2 %; the rest is drawn after the dead.
  for (int32_t nth = 0; nth < 10; nth++) {
    SCOPED_TRACE(nth);
    site(TERR_MAUSOLEUM);
    // Only the first two draws are pinned. The ten states differ after that, so the number of
    // items is free to vary within its limits.
    setrndstate(forcing({{100, 0, 94}, {100, 0, 1}}, nth));
    popveltmarksquare(X, Y);
    EXPECT_EQ(unitsof(X, Y, "Demilich"), 1);
    EXPECT_EQ(ownedby(X, Y, PL_HADES), unitsof(X, Y));
    EXPECT_GE(squareitems(X, Y), 3);
    EXPECT_LE(squareitems(X, Y), 5);
    EXPECT_TRUE(holds(X, Y));
  }
}
