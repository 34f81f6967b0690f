// The populations of the Celestial Plane, Agartha and the Void that a new
// game's set-up runs: the fixed courts with their owners and hold flags, the
// squares they pass over, what a strength of 0 leaves out, the beings that
// exist only once, the four Riders, the templates they name, and the same
// seed giving the same planes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "population/otherplanes/agarthaplane.h"
#include "population/otherplanes/celestialplane.h"
#include "population/otherplanes/voidplane.h"
#include "runtime/rng.h"
#include "world/randloc.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

#include "popworld.h"

namespace {

constexpr int16_t DIVINECASTLE = 252;
constexpr int16_t SEALEDCHAMBER = 225;
constexpr int16_t CAVETEMPLE = 343;
constexpr int16_t FORESTOFCUBES = 229;
constexpr int16_t COLOROUTOFSPACE = 250;
constexpr int16_t ASTRALMARSHES = 258;
constexpr int16_t GLOWINGGROVE = 259;
// Default size of all ten planes, 16 by 12 or 192 squares each. The middle square is then column
// x0 + 8, row 6. Tests that need more room pass their own size to tenplanes.
constexpr int32_t PW = 16, PH = 12;  // each fixture plane

class Otherplanes : public popworld {
 protected:
  void SetUp() override {
    popworld::SetUp();
    // Strength 1 is the default for each test here. Cases about another strength overwrite it
    // later, before they call the code that fills the squares.
    mapsetup.indepstrength = 1;
  }
  // Ten planes side by side, the Celestial Plane, Agartha and the Void each
  // of one terrain, the others Plain.
  static void tenplanes(int16_t celestial, int16_t agartha, int16_t voidterrain, int32_t w = PW, int32_t h = PH) {
    // The position in this list is the plane's number, so the second, fourth and tenth entries
    // must stay where PLANE_CELESTIAL, PLANE_AGARTHA and PLANE_VOID point. Moving an entry would
    // put a terrain on a plane that its walk never visits.
    makeworld({{w, h, TERR_PLAIN},
               {w, h, celestial},
               {w, h, TERR_PLAIN},
               {w, h, agartha},
               {w, h, TERR_PLAIN},
               {w, h, TERR_PLAIN},
               {w, h, TERR_PLAIN},
               {w, h, TERR_PLAIN},
               {w, h, TERR_PLAIN},
               {w, h, voidterrain}});
    // Tests call this repeatedly inside their loops. Units left from the previous round would
    // otherwise be counted by unitsonplane and mistaken for new arrivals.
    clearunits();
  }
};

// The middle square of a plane.
int32_t midx(int32_t p) { return planes[p].x0 + planes[p].w / 2; }
// Only x takes an offset: the planes lie side by side and all start at row 0.
int32_t midy(int32_t p) { return planes[p].h / 2; }

// Living units of a template name (any case; empty: every unit) on a plane.
int32_t unitsonplane(int32_t p, const char *name = "") {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &r = unittab[u];
    // Records of dead units stay in the table, so hp decides who counts. A unit has no plane of
    // its own here; the plane follows from its coordinates.
    if (r.hp <= 0 || getplane(r.x, r.y) != p) continue;
    n += name[0] == 0 || strcasecmp(montab[r.mnr].name, name) == 0;
  }
  return n;
}

// Owners of the living units on a square, each once. An empty square gives an empty set, so
// comparing with a set of one owner proves both that somebody stands there and that nobody serves
// another owner.
std::set<int32_t> ownerson(int32_t x, int32_t y) {
  std::set<int32_t> owners;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) owners.insert(unittab[u].owner);
  return owners;
}

// The personal name of the commander of a template on the square, "" none.
std::string commandername(int32_t x, int32_t y, const char *name) {
  for (int32_t c = 0; c <= comlast; c++) {
    // A commander record reaches its unit through unr, and a negative value means it has none.
    // That test has to come first, because the following ones use the value as an index into
    // unittab.
    const int32_t u = comtab[c].unr;
    if (u < 0 || unittab[u].hp <= 0 || unittab[u].x != x || unittab[u].y != y) continue;
    if (strcasecmp(montab[unittab[u].mnr].name, name) == 0) return comtab[c].name;
  }
  // A commander whose personal name is empty gives the same result as no commander, so a check
  // against "" asks for one that is present and named.
  return "";
}

using squarefn = void (*)(int32_t, int32_t);

// One court: the square function to call, the terrain to call it on, and what has to stand there
// afterwards.
struct garrisoncase {
  const char *what;
  int32_t plane;
  int16_t terrain;
  squarefn fill;
  int32_t strength;
  int32_t owner;
  const char *chief;     // the commander's template
  const char *persname;  // its personal name, nullptr: any
  // Inclusive bounds per template. The list must be complete and name no template twice, because
  // the counts are also summed and compared with the total on the square.
  std::vector<tally> counts;
  int32_t itemslo, itemshi;
};

}  // namespace

TEST_F(Otherplanes, FixedCourtsStandForTheirOwnersAndHoldTheirSquares) {
  // Rows that come in pairs differ only in strength and show which part depends on it. At strength
  // 0 the Heavenly Swords and Saints drop from at least 4 to none, the Crystals from 4 to 24 down
  // to exactly 4, and the Void Hounds from 2 to 12 down to exactly 2. INT_MAX leaves a count
  // without an upper bound.
  const garrisoncase cases[] = {
      {"Divine Castle",
       PLANE_CELESTIAL, DIVINECASTLE, popcelestialsquare, 1, PL_CELESTIAL, "Great Archon", "Abrasax",
       {{"Great Archon", 1, 1}, {"Seraph", 1, 1}, {"Harbinger", 2, 2}, {"Arch Angel", 2, 2}, {"Ophan", 4, 4},
        {"Angelic Warrior", 13, 13}, {"Angel", 13, 13}, {"Heavenly Sword", 4, INT_MAX}, {"Saint", 4, INT_MAX},
        {"Celestial Lion", 2, INT_MAX}},
       0, 0},
      {"Divine Castle at strength 0 keeps its fixed court",
       PLANE_CELESTIAL, DIVINECASTLE, popcelestialsquare, 0, PL_CELESTIAL, "Great Archon", "Abrasax",
       {{"Great Archon", 1, 1}, {"Seraph", 1, 1}, {"Harbinger", 2, 2}, {"Arch Angel", 2, 2}, {"Ophan", 4, 4},
        {"Angelic Warrior", 13, 13}, {"Angel", 13, 13}, {"Heavenly Sword", 0, 0}, {"Saint", 0, 0},
        {"Celestial Lion", 2, INT_MAX}},
       0, 0},
      {"Granite Citadel",
       PLANE_AGARTHA, TERR_GRANITECITADEL, popagarthasquare, 1, PL_INDEPENDENTS, "King of Mountains", nullptr,
       {{"King of Mountains", 1, 1}, {"Cyclops", 2, 2}, {"Purple Worm", 2, 2}, {"Child of Oreigenes", 3, 12},
        {"Champion of Mountains", 1, 4}, {"Earth Elemental", 1, 6}, {"Lesser Earth", 2, 8}, {"Stone Drake", 1, 6},
        {"Crystal", 4, 24}},
       1, 2},
      {"Granite Citadel at strength 0 has four Crystals",
       PLANE_AGARTHA, TERR_GRANITECITADEL, popagarthasquare, 0, PL_INDEPENDENTS, "King of Mountains", nullptr,
       {{"King of Mountains", 1, 1}, {"Cyclops", 2, 2}, {"Purple Worm", 2, 2}, {"Child of Oreigenes", 3, 12},
        {"Champion of Mountains", 1, 4}, {"Earth Elemental", 1, 6}, {"Lesser Earth", 2, 8}, {"Stone Drake", 1, 6},
        {"Crystal", 4, 4}},
       1, 2},
      {"Sealed Chamber",
       PLANE_AGARTHA, SEALEDCHAMBER, popagarthasquare, 1, PL_INDEPENDENTS, nullptr, nullptr,
       {{"Oracle of Allatu", 1, 1}, {"Onyx Oracle", 1, 1}, {"Granite Guardian", 2, 2}, {"Seal Guard", 10, 10}},
       0, 0},
      {"Corkscrew Towers",
       PLANE_VOID, TERR_CORKSCREW, popvoidsquare, 1, PL_HORRORS, "Void Lord", nullptr,
       {{"Void Lord", 1, 1}, {"Void Hound", 2, 12}},
       0, 0},
      {"Corkscrew Towers at strength 0 have two Void Hounds",
       PLANE_VOID, TERR_CORKSCREW, popvoidsquare, 0, PL_HORRORS, "Void Lord", nullptr,
       {{"Void Lord", 1, 1}, {"Void Hound", 2, 2}},
       0, 0},
  };
  for (const garrisoncase &c : cases) {
    SCOPED_TRACE(c.what);
    // Counts given as ranges depend on the draws, so each row has to hold for eight seeds, each on
    // freshly built planes.
    for (uint32_t seed = 1; seed <= 8; seed++) {
      SCOPED_TRACE(seed);
      tenplanes(TERR_PLAIN, TERR_CAVEWALL, TERR_VOID);
      const int32_t x = midx(c.plane), y = midy(c.plane);
      paint(x, y, 1, 1, c.terrain);
      mapsetup.indepstrength = c.strength;
      seedrnd(seed);
      // The square function is called directly, not the walk over the plane, so the surrounding
      // terrain receives nothing and no other draws come before the court's.
      c.fill(x, y);
      // Sum of the listed templates. For the Sealed Chamber it is 1 + 1 + 2 + 10 = 14; a fifteenth
      // unit of an unlisted template would pass every range and be caught only by the comparison
      // with the total.
      int32_t named = 0;
      for (const tally &t : c.counts) {
        SCOPED_TRACE(t.name);
        const int32_t n = unitsof(x, y, t.name);
        EXPECT_GE(n, t.lo);
        EXPECT_LE(n, t.hi);
        named += n;
      }
      // Nothing but the court stands there, all of it for the owner.
      EXPECT_EQ(unitsof(x, y), named);
      EXPECT_EQ(ownerson(x, y), std::set<int32_t>{c.owner});
      EXPECT_TRUE(holds(x, y));
      // The Sealed Chamber row has no chief to look for, so nullptr skips the check.
      if (c.chief) {
        EXPECT_NE(commandername(x, y, c.chief), "");
      }
      // A row with a personal name must give a chief too, since the chief is the template name
      // handed to commandername, which compares it as a string.
      if (c.persname) {
        EXPECT_EQ(commandername(x, y, c.chief), c.persname);
      }
      EXPECT_GE(itemsonsquare(x, y), c.itemslo);
      EXPECT_LE(itemsonsquare(x, y), c.itemshi);
    }
  }
}

TEST_F(Otherplanes, OwnedOrOccupiedSquaresAreLeftAsTheyAre) {
  struct skipcase {
    const char *what;
    int32_t plane;
    int16_t terrain;
    squarefn fill;
    int32_t owner;      // the square's owner before the walk
    bool occupied;      // a Bear of the independents stands there
    // Replaces all flags of the square, so a nonzero value stands alone, as in the start area row.
    uint32_t spec;      // flags of the square before the walk
    bool filled;
  };
  // The three planes differ in what they call free. An owner of -1 is filled on the Celestial
  // Plane but passed over in Agartha, and the Celestial slot's own squares are left alone while
  // those of the horrors are still filled. The terrains are ones whose fixed court always comes,
  // so an unchanged square means it was passed over and not that a draw failed.
  const skipcase cases[] = {
      {"Celestial, nobody's", PLANE_CELESTIAL, DIVINECASTLE, popcelestialsquare, PL_INDEPENDENTS, false, 0, true},
      {"Celestial, no owner at all", PLANE_CELESTIAL, DIVINECASTLE, popcelestialsquare, -1, false, 0, true},
      {"Celestial, a player's", PLANE_CELESTIAL, DIVINECASTLE, popcelestialsquare, 3, false, 0, false},
      {"Celestial, the Celestial slot's", PLANE_CELESTIAL, DIVINECASTLE, popcelestialsquare, PL_CELESTIAL, false, 0,
       false},
      {"Celestial, occupied", PLANE_CELESTIAL, DIVINECASTLE, popcelestialsquare, PL_INDEPENDENTS, true, 0, false},
      {"Agartha, nobody's", PLANE_AGARTHA, SEALEDCHAMBER, popagarthasquare, PL_INDEPENDENTS, false, 0, true},
      {"Agartha, a player's", PLANE_AGARTHA, SEALEDCHAMBER, popagarthasquare, 5, false, 0, false},
      {"Agartha, no owner at all", PLANE_AGARTHA, SEALEDCHAMBER, popagarthasquare, -1, false, 0, false},
      {"Agartha, occupied", PLANE_AGARTHA, SEALEDCHAMBER, popagarthasquare, PL_INDEPENDENTS, true, 0, false},
      {"Agartha, a start area", PLANE_AGARTHA, SEALEDCHAMBER, popagarthasquare, PL_INDEPENDENTS, false,
       SQ_STARTAREA, false},
      {"Void, nobody's", PLANE_VOID, TERR_CORKSCREW, popvoidsquare, PL_INDEPENDENTS, false, 0, true},
      {"Void, the horrors'", PLANE_VOID, TERR_CORKSCREW, popvoidsquare, PL_HORRORS, false, 0, true},
      {"Void, a player's", PLANE_VOID, TERR_CORKSCREW, popvoidsquare, 7, false, 0, false},
      {"Void, occupied", PLANE_VOID, TERR_CORKSCREW, popvoidsquare, PL_INDEPENDENTS, true, 0, false},
  };
  for (const skipcase &c : cases) {
    SCOPED_TRACE(c.what);
    tenplanes(TERR_PLAIN, TERR_CAVEWALL, TERR_VOID);
    const int32_t x = midx(c.plane), y = midy(c.plane);
    paint(x, y, 1, 1, c.terrain);
    squares[x][y].owner = static_cast<int8_t>(c.owner);
    // Assigned and not added, so a hold flag seen after the call was set by the call itself.
    squares[x][y].spec = c.spec;
    // The Bear has the same owner as its square, so these rows differ from the filled ones only in
    // that somebody stands there.
    if (c.occupied) putunit(x, y, PL_INDEPENDENTS, tmpl("Bear"));
    // Taken after the Bear is placed: 1 on an occupied square, otherwise 0. An occupied square
    // must still show 1 at the end.
    const int32_t before = unitsof(x, y);
    seedrnd(3);
    c.fill(x, y);
    if (c.filled) {
      EXPECT_GT(unitsof(x, y), before);
      EXPECT_TRUE(holds(x, y));
    } else {
      EXPECT_EQ(unitsof(x, y), before);
      EXPECT_FALSE(holds(x, y));
    }
  }
}

TEST_F(Otherplanes, PlainPatrolsNeedAStrength) {
  for (int32_t s : {0, 1}) {
    SCOPED_TRACE(s);
    for (uint32_t seed = 1; seed <= 5; seed++) {
      // A plane of 30 by 20 gives patrols 600 squares to appear on instead of 192, as at strength
      // 1 each of the five seeds has to bring at least one unit.
      tenplanes(TERR_PLAIN, TERR_CAVEWALL, TERR_VOID, 30, 20);
      mapsetup.indepstrength = s;
      seedrnd(seed);
      populatecelestial();
      if (s == 0) {
        // Zero covers the whole plane, Riders included: they need a Bronze Castle and this plane
        // is all Plain.
        EXPECT_EQ(unitsonplane(PLANE_CELESTIAL), 0);
      } else {
        EXPECT_GT(unitsonplane(PLANE_CELESTIAL), 0);
      }
    }
  }
}

TEST_F(Otherplanes, BeingsThatExistOnlyOnceAreNeverPlacedTwice) {
  struct oncecase {
    const char *what;
    int16_t terrain;
    const char *name;
    bool alreadyalive;  // one lives on the main world before the walk
  };
  const oncecase cases[] = {
      {"Color out of Space", COLOROUTOFSPACE, "Vastness", false},
      {"Color out of Space, the Vastness lives", COLOROUTOFSPACE, "Vastness", true},
      {"Astral Marshes", ASTRALMARSHES, "King in Yellow", false},
      {"Astral Marshes, the King lives", ASTRALMARSHES, "King in Yellow", true},
  };
  for (const oncecase &c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t seed = 1; seed <= 5; seed++) {
      // The whole Void is of the one terrain, so 192 squares could each receive the being and a
      // second one would have every chance to appear.
      tenplanes(TERR_PLAIN, TERR_CAVEWALL, c.terrain);
      // The living one stands on another plane, so the case fails if the population looks for it
      // only on the Void.
      if (c.alreadyalive) putunit(midx(PLANE_VELTMARK), midy(PLANE_VELTMARK), PL_HORRORS, tmpl(c.name));
      seedrnd(seed);
      populatevoid();
      EXPECT_EQ(unitsonplane(PLANE_VOID, c.name), c.alreadyalive ? 0 : 1);
      // The total over all planes is 1 either way: the one just placed in the Void, or the one
      // that was already on the main world.
      EXPECT_EQ(countnamedunits(-1, -1, c.name), 1);
    }
  }
  // Where the King already lives, the marshes still receive the Void's groups.
  tenplanes(TERR_PLAIN, TERR_CAVEWALL, ASTRALMARSHES);
  putunit(midx(PLANE_VELTMARK), midy(PLANE_VELTMARK), PL_HORRORS, tmpl("King in Yellow"));
  seedrnd(9);
  populatevoid();
  EXPECT_GT(unitsonplane(PLANE_VOID), 0);
}

TEST_F(Otherplanes, FourRidersRideFromTheBronzeCastles) {
  // No castle, one for all four Riders, and three, which is still fewer than the Riders, so they
  // have to share.
  for (int32_t castles : {0, 1, 3}) {
    SCOPED_TRACE(castles);
    tenplanes(TERR_PLAIN, TERR_CAVEWALL, TERR_VOID);
    // Up to three castles, at columns 2, 6 and 10 of the plane and rows 3, 4 and 5, all inside 16
    // by 12.
    for (int32_t k = 0; k < castles; k++) paint(planes[PLANE_CELESTIAL].x0 + 2 + 4 * k, 3 + k, 1, 1, TERR_BRONZECASTLE);
    // A Bronze Castle on another plane is no castle of the Celestial Plane.
    paint(midx(PLANE_VELTMARK), midy(PLANE_VELTMARK), 1, 1, TERR_BRONZECASTLE);
    mapsetup.indepstrength = 0;  // no patrols in the way
    seedrnd(11);
    populatecelestial();
    // The Riders share one name but are separate templates, so the template numbers tell them
    // apart. Four units with fewer than four numbers would mean that one Rider came twice.
    std::set<int32_t> ranks;
    int32_t riders = 0;
    for (int32_t u = 0; u <= unitlast; u++) {
      const unit &r = unittab[u];
      if (r.hp <= 0 || strcmp(montab[r.mnr].name, "Apocalyptic Rider") != 0) continue;
      riders++;
      ranks.insert(r.mnr);
      EXPECT_EQ(r.owner, PL_CELESTIAL);
      // The terrain alone would accept the castle painted on the main world, so the plane is
      // checked as well.
      EXPECT_EQ(squares[r.x][r.y].terrain, TERR_BRONZECASTLE);
      EXPECT_EQ(getplane(r.x, r.y), PLANE_CELESTIAL);
    }
    EXPECT_EQ(riders, castles > 0 ? RIDERS : 0);
    EXPECT_EQ(static_cast<int32_t>(ranks.size()), castles > 0 ? RIDERS : 0);
  }
}

// Without a Bronze Castle the four searches find nothing, and the generator
// ends where their every try would leave it.
TEST_F(Otherplanes, RidersWithoutACastleDrawAsTheirSearchesWould) {
  tenplanes(TERR_PLAIN, TERR_CAVEWALL, TERR_VOID);
  seedrnd(11);
  const randstate before = rndstate();
  popriders();
  // Each try costs two draws, so the generator must have moved on by Riders times tries times two.
  // A search that stopped early, or skipped its draws because there is no castle, would end in
  // another state and shift everything drawn later.
  const randstate want = rndstateafter(before, int64_t{RIDERS} * RANDLOC2_TRIES * 2);
  const randstate now = rndstate();
  EXPECT_TRUE(now.pos == want.pos && now.rot == want.rot && now.xr == want.xr);
}

TEST_F(Otherplanes, EveryTemplateTheyNameExists) {
  const char *const names[] = {
      // The Celestial Plane.
      "Arch Angel", "Angelic Warrior", "Angel", "Heavenly Sword", "Harbinger", "Celestial Lion", "Seraph", "Archer",
      "Saint", "Swordsman", "Great Archon", "Ophan", "Bear", "Serpent", "Snake", "Wolf", "Deer", "Moose", "Venus Trap",
      "Giant Mantis", "Giant Ant", "Boar", "Blue Giant", "Giant Spider", "Giant Moose",
      // Agartha.
      "Cave Grub", "Purple Worm", "Strange Thing", "Elder Thing", "Large Spider", "Caveman Hunter", "Green Ooze",
      "Small Ooze", "Troglodyte", "Cave Cow", "Yithian", "Naga", "Fire Elemental", "Lesser Fire", "Fire Giant",
      "Ember Warrior", "Flame Spirit", "Crystal", "Crystal Golem", "Caveman Shaman", "Caveman", "Caveman Warrior",
      "Ochre Jelly", "Small Jelly", "Naga Warrior", "King of Mountains", "Cyclops", "Child of Oreigenes",
      "Champion of Mountains", "Earth Elemental", "Lesser Earth", "Stone Drake", "Oracle of Allatu", "Onyx Oracle",
      "Granite Guardian", "Seal Guard", "Hound of Hades", "Earth Reader", "Ancient Commander", "Ancient Pale One",
      "Cavern Guard", "Pale One", "Pale One Commander", "Pale One Soldier", "Olm Sage", "Olm", "Magma Child",
      "Earth Gnome",
      // The Void.
      "Void Lord", "Void Hound", "Vastness", "King in Yellow"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    // A name that is not in the table gives a negative number.
    EXPECT_GE(mn2n(name, 0), 0);
  }
  // The four Riders are four templates of one name, found by their rank.
  std::set<int32_t> riders;
  for (const char *rank : {"0:Apocalyptic Rider", "1:Apocalyptic Rider", "2:Apocalyptic Rider", "3:Apocalyptic Rider"})
    riders.insert(mn2n(rank, 0));
  EXPECT_EQ(riders.size(), 4u);
  // The size alone is not enough: if one rank were missing, its -1 would still make the fourth
  // member of the set.
  EXPECT_FALSE(riders.contains(-1));

  // Planes of every terrain the three walks handle, at a wilder strength,
  // name no template the table lacks. Terrains that always receive a court
  // or a group get a small block of squares, the others a whole plane.
  struct walk {
    int32_t plane;
    int16_t terrain;
    // True paints a block of 6 by 5, or 30 squares; false paints all 300 squares of the plane, for
    // terrains where a single square may well stay empty.
    bool dense;
  };
  const walk walks[] = {
      {PLANE_CELESTIAL, TERR_PLAIN, false},      {PLANE_CELESTIAL, TERR_FOREST, false},
      {PLANE_CELESTIAL, TERR_ANCIENTFOREST, false}, {PLANE_CELESTIAL, TERR_JUNGLE, false},
      {PLANE_CELESTIAL, TERR_FARM, false},       {PLANE_CELESTIAL, TERR_FARM2, false},
      {PLANE_CELESTIAL, TERR_TOWN, true},        {PLANE_CELESTIAL, TERR_VILLAGE, true},
      {PLANE_CELESTIAL, TERR_CASTLE, true},      {PLANE_CELESTIAL, TERR_BRONZECASTLE, true},
      {PLANE_CELESTIAL, DIVINECASTLE, true},     {PLANE_AGARTHA, TERR_ROCKGROUND, false},
      {PLANE_AGARTHA, TERR_MAGMARIVER, false},   {PLANE_AGARTHA, TERR_MAGMA, false},
      {PLANE_AGARTHA, TERR_DEEPGEM, true},       {PLANE_AGARTHA, TERR_DEEPGOLD, true},
      {PLANE_AGARTHA, TERR_DEEPSILVER, true},    {PLANE_AGARTHA, TERR_DEEPIRON, true},
      {PLANE_AGARTHA, TERR_FUNGUSFOREST, false}, {PLANE_AGARTHA, TERR_CRYSTALFOREST, false},
      {PLANE_AGARTHA, TERR_GRANITECITADEL, true}, {PLANE_AGARTHA, SEALEDCHAMBER, true},
      {PLANE_AGARTHA, TERR_KATABATIC, true},     {PLANE_AGARTHA, CAVETEMPLE, true},
      {PLANE_VOID, FORESTOFCUBES, false},        {PLANE_VOID, GLOWINGGROVE, false},
      {PLANE_VOID, TERR_CORKSCREW, true},        {PLANE_VOID, COLOROUTOFSPACE, false},
      {PLANE_VOID, ASTRALMARSHES, false},        {PLANE_VOID, TERR_VOID, false},
  };
  for (const walk &w : walks) {
    SCOPED_TRACE(w.terrain);
    tenplanes(TERR_PLAIN, TERR_CAVEWALL, TERR_VOID, 20, 15);
    // The block covers columns 2 to 7 and rows 2 to 6 of the plane. The squares around it keep the
    // base terrain from tenplanes and are walked too.
    if (w.dense) paint(planes[w.plane].x0 + 2, 2, 6, 5, w.terrain);
    else paint(planes[w.plane].x0, 0, 20, 15, w.terrain);
    mapsetup.indepstrength = 2;
    // The terrain number doubles as the seed, so the rows draw differently from each other but the
    // same on every run.
    seedrnd(static_cast<uint32_t>(w.terrain));
    // An unknown name shows only as a warning on stderr, so the output of the walk is captured.
    // Googletest allows one stderr capture at a time; it has to be fetched before the next row
    // starts another.
    testing::internal::CaptureStderr();
    if (w.plane == PLANE_CELESTIAL) populatecelestial();
    else if (w.plane == PLANE_AGARTHA) populateagartha();
    else populatevoid();
    const std::string warnings = testing::internal::GetCapturedStderr();
    // The text must match the warning of the name lookup. If that wording changes, this search
    // finds nothing and the check passes whatever happens.
    EXPECT_EQ(warnings.find("No monster called"), std::string::npos) << warnings;
    // A walk that placed nobody might have looked up no name at all, and its silence would prove
    // nothing.
    EXPECT_GT(unitsonplane(w.plane), 0);
  }
}

namespace {

// A checksum over what the populations write: the squares of the grid and
// every unit and commander record in use, field by field.
uint64_t populationsum() {
  // Sums are compared only with each other and never with a stored number, so the start value and
  // the multiplier merely have to be the same for both builds.
  uint64_t h = 1469598103934665603ull;
  // The multiplication after each xor makes the order count: the same values on two swapped
  // squares give another sum. Negative values such as -1 convert to unsigned in a defined way, and
  // the overflow wraps.
  const auto mix = [&h](int64_t v) {
    h ^= static_cast<uint64_t>(v);
    h *= 1099511628211ull;
  };
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const square &sq = squares[x][y];
      mix(sq.terrain);
      mix(sq.owner);
      mix(sq.spec);
      mix(squnits[x][y]);
      for (int16_t item : sqitems[x][y]) mix(item);
    }
  // Unlike the counting helpers, this takes dead records too, so the two builds must agree on
  // every slot up to unitlast.
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &r = unittab[u];
    for (int64_t v : {int64_t{r.mnr}, int64_t{r.owner}, int64_t{r.x}, int64_t{r.y}, int64_t{r.hp}, int64_t{r.fol},
                      int64_t{r.xp}, static_cast<int64_t>(r.flags)})
      mix(v);
    for (int16_t item : r.items) mix(item);
  }
  for (int32_t c = 0; c <= comlast; c++) {
    mix(comtab[c].unr);
    // Stops at the end of the name, so bytes left behind it from a longer, earlier name do not
    // change the sum.
    for (const char *p = comtab[c].name; *p; p++) mix(*p);
  }
  return h;
}

}  // namespace

TEST_F(Otherplanes, TheSameSeedGivesTheSamePlanes) {
  // Every terrain of the three walks on its plane, in stripes.
  const int16_t celestial[] = {TERR_PLAIN, TERR_FOREST, TERR_JUNGLE, TERR_FARM, TERR_TOWN,
                               TERR_VILLAGE, TERR_CASTLE, TERR_BRONZECASTLE, DIVINECASTLE};
  const int16_t agartha[] = {TERR_ROCKGROUND, TERR_MAGMA, TERR_DEEPGEM, TERR_DEEPGOLD, TERR_FUNGUSFOREST,
                             TERR_CRYSTALFOREST, TERR_GRANITECITADEL, SEALEDCHAMBER, TERR_KATABATIC, CAVETEMPLE};
  const int16_t voidterrains[] = {FORESTOFCUBES, GLOWINGGROVE, TERR_CORKSCREW, COLOROUTOFSPACE, ASTRALMARSHES,
                                  TERR_VOID};
  // Builds everything anew and returns its sum. The seed is set after the planes are painted and
  // the three walks share one run of the generator, so their order is part of the result.
  const auto build = [&](uint32_t seed) {
    tenplanes(TERR_PLAIN, TERR_ROCKGROUND, TERR_VOID, 10, 20);
    for (int32_t y = 0; y < 20; y++) {
      // One row per terrain, starting over when the list ends. Of 20 rows, the nine celestial
      // terrains fill 0 to 8, then 9 to 17, and the first two come a third time; the ten of
      // Agartha fit exactly twice.
      paint(planes[PLANE_CELESTIAL].x0, y, 10, 1, celestial[y % std::size(celestial)]);
      paint(planes[PLANE_AGARTHA].x0, y, 10, 1, agartha[y % std::size(agartha)]);
      paint(planes[PLANE_VOID].x0, y, 10, 1, voidterrains[y % std::size(voidterrains)]);
    }
    seedrnd(seed);
    populatecelestial();
    populateagartha();
    populatevoid();
    return populationsum();
  };
  const uint64_t first = build(77);
  // Makes sure the comparison is about a populated world: two empty ones would agree as well.
  EXPECT_GT(unitlast, 100);
  // The second build runs on tables the first one has used, so anything carried over between
  // worlds shows up here as a different sum.
  EXPECT_EQ(build(77), first);
  // Another seed must change the sum, which shows that it does react to what was drawn.
  EXPECT_NE(build(78), first);
}
