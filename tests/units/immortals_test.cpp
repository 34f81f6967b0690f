// Immortals re-forming: whether a unit comes back, and where, as what and for
// whom it re-forms, with and without carrying the return out.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/immortals.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

// Checks isimmortal, unitplane and above all immortalreformloc, which answers with a square, a
// template and an owner for a fallen unit. A template or owner of -1 means no change, and -1 in
// all four fields means no return. fallen makes the waiting unit, and reformboth asks first and
// then carries the return out from the same random state, expecting the same answer. Tests that
// look at the state between asking and doing call reform themselves. Player 0 holds a citadel at
// (3, 3) in every fresh world, so a result of DEAD also shows that the citadel did not step in.
constexpr int32_t BODY = 10;
constexpr int32_t MASTER = 11;
constexpr int16_t TERR_TEMPLECITY = 3;
constexpr int16_t TERR_GRAVEYARD = 16;

// Planes 0 to 5 side by side: Veltmark from column 0, the Celestial Plane
// from 40, the Sky from 60, Agartha from 100, Inferno from 120 and Hades
// from 140.
class Immortals : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    // The widths add up to the first columns: 40, then 60, 100, 120 and 140, with the world ending
    // at column 159.
    makeworld({{40, 30, TERR_PLAIN},
               {20, 20, TERR_PLAIN},
               {40, 30, TERR_PLAIN},
               {20, 20, TERR_PLAIN},
               {20, 20, TERR_PLAIN},
               {20, 20, TERR_PLAIN}});
    plaintemplate(BODY, "Test Body");
    plaintemplate(MASTER, "Test Lord");
    // Only player 0 gets a citadel; -1 leaves the other players without one.
    homex.fill(-1);
    homey.fill(-1);
    homex[0] = 3;
    homey[0] = 3;
    // The coordinates alone are not enough: the citadel counts only while its square belongs to
    // the side or an ally.
    squares[3][3].owner = 0;
  }
};

struct outcome {
  int32_t x, y, mnr, owner;
  bool operator==(const outcome &) const = default;
};
// Lets a failed EXPECT_EQ print the fields in readable form.
static std::ostream &operator<<(std::ostream &o, const outcome &r) {
  return o << "(" << r.x << "," << r.y << ") mnr " << r.mnr << " owner " << r.owner;
}
constexpr outcome DEAD = {-1, -1, -1, -1};

// A waiting immortal of player 0 created at (8, 8).
static int32_t fallen(uint64_t spec = 0, uint64_t flags2 = 0) {
  // The spec goes to the shared template, so it holds for all units of BODY and the latest call to
  // fallen decides it.
  montab[BODY].spec = spec;
  const int32_t u = newunit(8, 8, 0, -1, BODY);
  unittab[u].flags = 0;
  unittab[u].flags2 = flags2;
  // Takes the unit off the map, where unitplane gives -1. It was created at (8, 8) first, so that
  // stays its creation square.
  unittab[u].x = unittab[u].y = -3;
  return u;
}

static outcome reform(int32_t u, int32_t deathplane, int32_t doit) {
  // Starts as zeros, so each -1 in a result was written by immortalreformloc.
  outcome r{};
  immortalreformloc(u, deathplane, r.x, r.y, r.mnr, r.owner, doit);
  return r;
}

// The same choice without and with carrying it out, from the same draws.
static outcome reformboth(int32_t u, int32_t deathplane) {
  // A byte copy of the whole unit, to prove that asking with doit 0 changes nothing in it.
  unit before;
  memcpy(&before, &unittab[u], sizeof before);
  const randstate s = rndstate();
  const outcome asked = reform(u, deathplane, 0);
  EXPECT_EQ(memcmp(&before, &unittab[u], sizeof before), 0) << "asking changed the unit";
  // Rewinds the generator, as some rules draw a random square and the second call would otherwise
  // land elsewhere.
  setrndstate(s);
  const outcome done = reform(u, deathplane, 1);
  EXPECT_EQ(asked, done);
  return done;
}

// Being undead rules out the ghost and bog witch returns but not the ancestral one. The abilities
// are set on the unit itself and fallen resets the template's spec, so the cases need no new
// SetUp.
TEST_F(Immortals, WhoComesBack) {
  struct {
    const char *what;
    uint64_t spec, flags2;
    fxpair fx;
    int32_t immortal;
  } cases[] = {
      {"a mortal", 0, 0, {0, 0}, 0},
      {"immortal", SPEC_IMMORTAL, 0, {0, 0}, 1},
      {"with a simulacrum", 0, BONUS_HASSIMULACRUM, {0, 0}, 1},
      {"a ghost to be", 0, BONUS_GHOSTRETURN, {0, 0}, 1},
      {"the undead do not haunt", SPEC_UNDEAD, BONUS_GHOSTRETURN, {0, 0}, 0},
      {"a bog witch to be", 0, BONUS_BOGRETURN, {0, 0}, 1},
      {"undead in the bog", SPEC_UNDEAD, BONUS_BOGRETURN, {0, 0}, 0},
      {"an ancestor", SPEC_UNDEAD, BONUS_ANCESTRAL, {0, 0}, 1},
      {"reincarnation", 0, 0, {FX_REINCARNATION, 1}, 1},
      {"a bound soul", 0, 0, {FX_SOULBOUND, 1}, 1},
      {"a home plane", 0, 0, {fxid("homeplane"), 5}, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = fallen(c.spec, c.flags2);
    if (c.fx.id) setextraability(u, c.fx.id, c.fx.value);
    EXPECT_EQ(isimmortal(u), c.immortal);
  }
  EXPECT_EQ(isimmortal(-1), 0);
}

TEST_F(Immortals, ThePlaneOfAUnit) {
  // Column 65 lies within the Sky, which runs from 60 to 99.
  const int32_t u = newunit(65, 5, 0, -1, BODY);
  EXPECT_EQ(unitplane(u), PLANE_SKY);
  unittab[u].x = -3;
  EXPECT_EQ(unitplane(u), -1);
  EXPECT_EQ(unitplane(-1), -1);
}

// The citadel takes back its dead from the Sky and even from no plane at all, but not from the
// Celestial Plane. An ally's hold on the square is as good as the side's own.
TEST_F(Immortals, TheCitadelWhileTheSideHoldsIt) {
  struct {
    const char *what;
    int8_t citadelowner;
    bool allied;
    int32_t deathplane;
    outcome result;
  } cases[] = {
      {"held", 0, false, PLANE_VELTMARK, {3, 3, -1, -1}},
      {"held by an ally", 1, true, PLANE_VELTMARK, {3, 3, -1, -1}},
      {"lost to a stranger", 1, false, PLANE_VELTMARK, DEAD},
      {"nobody's", PL_INDEPENDENTS, false, PLANE_VELTMARK, DEAD},
      {"died in the Sky", 0, false, PLANE_SKY, {3, 3, -1, -1}},
      {"died in no plane", 0, false, -1, {3, 3, -1, -1}},
      {"died on the Celestial Plane", 0, false, PLANE_CELESTIAL, DEAD},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    squares[3][3].owner = c.citadelowner;
    if (c.allied) ally(0, 1);
    EXPECT_EQ(reformboth(fallen(SPEC_IMMORTAL), c.deathplane), c.result);
  }
}

// The independents are given a citadel and own its square, which would be enough for a player, and
// their immortal is still lost.
TEST_F(Immortals, OnlyPlayerSlotsHaveACitadel) {
  homex[PL_INDEPENDENTS] = 3;
  homey[PL_INDEPENDENTS] = 3;
  squares[3][3].owner = PL_INDEPENDENTS;
  const int32_t u = fallen(SPEC_IMMORTAL);
  unittab[u].owner = PL_INDEPENDENTS;
  EXPECT_EQ(reformboth(u, PLANE_VELTMARK), DEAD);
}

// A template with its own reforming place does not fall back on the citadel: with (8, 8) lost the
// unit is dead although (3, 3) is held. The creation square must also be on the plane of death,
// while temples on the main world can be reached from the Sky.
TEST_F(Immortals, TheReformingPlaceOfTheTemplate) {
  const int32_t reformloc = fxid("reformloc");
  struct {
    const char *what;
    int32_t where;
    int32_t deathplane;
    bool ownorigin;
    outcome result;
  } cases[] = {
      {"its creation square", FX_REFORMCREATION, PLANE_VELTMARK, true, {8, 8, -1, -1}},
      {"a creation square lost", FX_REFORMCREATION, PLANE_VELTMARK, false, DEAD},
      {"a creation square far away", FX_REFORMCREATION, PLANE_INFERNO, true, DEAD},
      {"temples of the side", -2, PLANE_VELTMARK, false, {20, 20, -1, -1}},
      {"from the Sky down to the main world", -2, PLANE_SKY, false, {20, 20, -1, -1}},
      {"none on the Celestial Plane", -2, PLANE_CELESTIAL, false, DEAD},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The temple stands in every case, so the creation square cases also show that it is not used
    // as a substitute.
    paint(20, 20, 1, 1, TERR_TEMPLECITY);
    squares[20][20].owner = 0;
    if (c.ownorigin) squares[8][8].owner = 0;
    setmonability(BODY, reformloc, c.where);
    EXPECT_EQ(reformboth(fallen(SPEC_IMMORTAL), c.deathplane), c.result);
  }
}

// The lord stands in the Sky and the unit dies on Veltmark, so the soul crosses planes. It takes
// the lord's square and owner 2, and becomes a Devil unless FX_SOULTEMPLATE names another
// template, here 33.
TEST_F(Immortals, ASoldSoulGoesToItsMaster) {
  const int32_t lord = newunit(70, 7, 2, -1, MASTER);
  const int32_t u = fallen();
  setextraability(u, FX_SOULMASTER, MASTER);
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 0), (outcome{70, 7, tmpl("Devil"), 2}));
  // Asking leaves the mark in place; only carrying the return out clears it.
  EXPECT_EQ(getextraability(u, FX_SOULMASTER), MASTER);
  setextraability(u, FX_SOULTEMPLATE, 33);
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 1), (outcome{70, 7, 33, 2}));
  EXPECT_EQ(getextraability(u, FX_SOULMASTER), 0);  // the soul is delivered once
  (void)lord;
}

// The debt comes before all other rules: this unit could return to the citadel, yet with no unit
// of template MASTER in the world it is lost.
TEST_F(Immortals, ASoulWithoutMasterIsLost) {
  const int32_t u = fallen(SPEC_IMMORTAL);  // even an immortal
  setextraability(u, FX_SOULMASTER, MASTER);
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 0), DEAD);
  EXPECT_EQ(getextraability(u, FX_SOULMASTER), MASTER);
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 1), DEAD);
  EXPECT_EQ(getextraability(u, FX_SOULMASTER), 0);
  // Used up: the next return follows the other rules.
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 1), (outcome{3, 3, -1, -1}));
}

// The unit takes over the square and the flags of its copy, wound included, and the copy is
// removed. The simulacrum of player 1 must survive.
TEST_F(Immortals, AtItsSimulacrum) {
  const int32_t copy = newunit(12, 4, 0, -1, BODY);
  unittab[copy].flags2 = BONUS_SIMULACRUM;
  unittab[copy].flags = UST_CHESTWOUND;
  const int32_t other = newunit(13, 4, 1, -1, BODY);  // another owner's simulacrum
  unittab[other].flags2 = BONUS_SIMULACRUM;
  const int32_t u = fallen(0, BONUS_HASSIMULACRUM);
  EXPECT_EQ(reformboth(u, PLANE_VELTMARK), (outcome{12, 4, -1, -1}));
  EXPECT_EQ(unittab[u].flags, UST_CHESTWOUND);
  EXPECT_EQ(unittab[copy].hp, UNIT_REMOVED);
  EXPECT_GT(unittab[other].hp, 0);
}

TEST_F(Immortals, ACommanderReturnsAtTheSimulacrumOfItsName) {
  const int32_t c = newcom(8, 8, 0, BODY);
  snprintf(comtab[c].name, COMNAME_SIZE, "Olaf");
  const int32_t u = comtab[c].unr;
  unittab[u].flags2 = BONUS_HASSIMULACRUM;
  unittab[u].x = unittab[u].y = -3;
  // This unit and the next commander are simulacra of the right owner made before the twin, so a
  // search that ignored the name would stop at one of them.
  const int32_t plain = newunit(11, 4, 0, -1, BODY);  // not a commander
  unittab[plain].flags2 = BONUS_SIMULACRUM;
  const int32_t stranger = newcom(12, 4, 0, BODY);
  snprintf(comtab[stranger].name, COMNAME_SIZE, "Harald");
  unittab[comtab[stranger].unr].flags2 = BONUS_SIMULACRUM;
  const int32_t twin = newcom(13, 4, 0, BODY);
  snprintf(comtab[twin].name, COMNAME_SIZE, "Olaf");
  unittab[comtab[twin].unr].flags2 = BONUS_SIMULACRUM;
  EXPECT_EQ(reformboth(u, PLANE_VELTMARK), (outcome{13, 4, -1, -1}));
  EXPECT_GT(unittab[plain].hp, 0);
  EXPECT_GT(unittab[comtab[stranger].unr].hp, 0);
}

// With BONUS_GHOSTNOTCORPSE the unit rises as a ghost at the graveyard, without it as a corpse on
// its creation square. The ability in path selects the Mage or Nekromant form, and its value how
// strong it is.
TEST_F(Immortals, GhostsAndWalkingCorpses) {
  struct {
    const char *what;
    uint64_t flags2;
    fxpair path;
    const char *form;
    // Added to the number of the named template: {501, 5} expects the template two places after
    // Ghost Mage.
    int32_t variant;
    int32_t x, y;
  } cases[] = {
      {"a ghost mage", BONUS_GHOSTRETURN | BONUS_GHOSTNOTCORPSE, {0, 0}, "Ghost Mage", 0, 25, 25},
      {"a stronger ghost mage", BONUS_GHOSTRETURN | BONUS_GHOSTNOTCORPSE, {501, 2}, "Ghost Mage", 1, 25, 25},
      {"the strongest ghost mage", BONUS_GHOSTRETURN | BONUS_GHOSTNOTCORPSE, {501, 5}, "Ghost Mage", 2, 25, 25},
      {"a ghost nekromant", BONUS_GHOSTRETURN | BONUS_GHOSTNOTCORPSE, {539, 4}, "Ghost Nekromant", 1, 25, 25},
      {"a corpse mage", BONUS_GHOSTRETURN, {501, 3}, "Corpse Mage", 2, 8, 8},
      {"a corpse nekromant", BONUS_GHOSTRETURN, {539, 1}, "Corpse Nekromant", 0, 8, 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    paint(25, 25, 1, 1, TERR_GRAVEYARD);
    squares[25][25].owner = 0;
    squares[8][8].owner = 0;
    if (c.path.id) setmonability(BODY, c.path.id, c.path.value);
    EXPECT_EQ(reformboth(fallen(0, c.flags2), PLANE_VELTMARK), (outcome{c.x, c.y, tmpl(c.form) + c.variant, -1}));
  }
}

TEST_F(Immortals, AGhostHauntsAnyGraveyardWhenItsSideHasNone) {
  // The square is painted but not given to player 0, so only the wider search can find it.
  paint(30, 2, 1, 1, TERR_GRAVEYARD);
  EXPECT_EQ(reformboth(fallen(0, BONUS_GHOSTRETURN | BONUS_GHOSTNOTCORPSE), PLANE_VELTMARK),
            (outcome{30, 2, tmpl("Ghost Mage"), -1}));
  // Not on another plane, and never as undead.
  EXPECT_EQ(reformboth(fallen(0, BONUS_GHOSTRETURN | BONUS_GHOSTNOTCORPSE), PLANE_INFERNO), DEAD);
  EXPECT_EQ(reformboth(fallen(SPEC_UNDEAD, BONUS_GHOSTRETURN | BONUS_GHOSTNOTCORPSE), PLANE_VELTMARK), DEAD);
}

// Asking and doing are called separately, because the flag and the number of draws have to be
// checked in between.
TEST_F(Immortals, AncestorsGoToHades) {
  const int32_t u = fallen(0, BONUS_ANCESTRAL);
  const randstate s = rndstate();
  const outcome asked = reform(u, PLANE_VELTMARK, 0);
  EXPECT_GE(asked.x, 140);
  EXPECT_LT(asked.x, 160);
  EXPECT_EQ(asked.mnr, tmpl("Ancestral Leader"));
  EXPECT_EQ(asked.owner, -1);
  EXPECT_EQ(unittab[u].flags2, BONUS_ANCESTRAL);
  // A rejected square would cost further draws.
  EXPECT_EQ(drawssince(s), 2);  // the first square of Hades will do
  setrndstate(s);
  // The escort is counted from the units added above this index, all of which must stand on the
  // leader's square and belong to player 0.
  const int32_t before = unitlast;
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 1), asked);
  EXPECT_EQ(unittab[u].flags2, 0u);  // the call is answered once
  int32_t warriors = 0, archers = 0;
  for (int32_t k = before + 1; k <= unitlast; k++) {
    EXPECT_EQ(unittab[k].x, asked.x);
    EXPECT_EQ(unittab[k].y, asked.y);
    EXPECT_EQ(unittab[k].owner, 0);
    warriors += strcmp(montab[unittab[k].mnr].name, "Ancestral Warrior") == 0;
    archers += strcmp(montab[unittab[k].mnr].name, "Ancestral Archer") == 0;
  }
  EXPECT_GE(warriors, 2);
  EXPECT_GE(archers, 1);
}

// Even with doit set the flag is kept, as the call was not answered.
TEST_F(Immortals, AncestorsWhoDiedInHadesStayThere) {
  const int32_t u = fallen(0, BONUS_ANCESTRAL);
  EXPECT_EQ(reform(u, PLANE_HADES, 1), DEAD);
  EXPECT_EQ(unittab[u].flags2, BONUS_ANCESTRAL);
}

TEST_F(Immortals, AncestorsAvoidStrangeArmies) {
  // Every square of Hades but one is water or held by a stranger.
  paint(140, 0, 20, 20, TERR_SEA);
  // Leaves two land squares, (150, 10) and (151, 10). The stranger placed on the first makes
  // column 151 the only answer.
  paint(150, 10, 2, 1, TERR_PLAIN);
  newunit(150, 10, 3, -1, BODY);
  const int32_t u = fallen(0, BONUS_ANCESTRAL);
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 0).x, 151);
}

// Both swamps belong to player 0, and the plane of death picks between them. A death in Agartha
// leads to the swamp on Veltmark, one in Inferno to the swamp there, and the Celestial Plane has
// none.
TEST_F(Immortals, BogWitches) {
  paint(30, 5, 1, 1, TERR_SWAMP);
  squares[30][5].owner = 0;
  paint(125, 5, 1, 1, TERR_SWAMP);
  squares[125][5].owner = 0;
  const int32_t witch = tmpl("Bog Witch");
  EXPECT_EQ(reformboth(fallen(0, BONUS_BOGRETURN), PLANE_VELTMARK), (outcome{30, 5, witch, -1}));
  EXPECT_EQ(reformboth(fallen(0, BONUS_BOGRETURN), PLANE_AGARTHA), (outcome{30, 5, witch, -1}));
  EXPECT_EQ(reformboth(fallen(0, BONUS_BOGRETURN), PLANE_INFERNO), (outcome{125, 5, witch, -1}));
  EXPECT_EQ(reformboth(fallen(0, BONUS_BOGRETURN), PLANE_CELESTIAL), DEAD);
  EXPECT_EQ(reformboth(fallen(SPEC_UNDEAD, BONUS_BOGRETURN), PLANE_VELTMARK), DEAD);
}

TEST_F(Immortals, Reincarnation) {
  paint(20, 20, 1, 1, TERR_TEMPLECITY);
  squares[20][20].owner = 0;
  const int32_t u = fallen();
  setextraability(u, FX_REINCARNATION, 1);
  unittab[u].flags = UST_BLIND | UST_CHESTWOUND | UST_DISEASED | UST_STRUCKPHYSICAL;
  // The temple square belongs to the side, and the first return also changes the template.
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 0), (outcome{20, 20, tmpl("Atavi Chief"), -1}));
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 1), (outcome{20, 20, tmpl("Atavi Chief"), -1}));
  EXPECT_EQ(unittab[u].flags, 0u);
  // A later return still leads to the temple but no longer names a new template.
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 1), (outcome{20, 20, -1, -1}));
  // The mindless are not reborn.
  montab[BODY].mor = 99;
  EXPECT_EQ(reform(u, PLANE_VELTMARK, 1), DEAD);
}

// A being goes home only if it died in another world; Agartha and Veltmark count as one. It then
// passes to the player of its home plane, or to the independents for Agartha, unless
// FX_KEEPOWNERHOME leaves the owner at -1.
TEST_F(Immortals, BeingsOfOtherPlanesGoHome) {
  const int32_t homeplane = fxid("homeplane");
  struct {
    const char *what;
    int32_t home, deathplane;
    bool keepsowner;
    int32_t x0, owner;  // the plane's first column; the new owner
  } cases[] = {
      {"to Hades", PLANE_HADES, PLANE_VELTMARK, false, 140, PL_HADES},
      {"to Hades for its master", PLANE_HADES, PLANE_VELTMARK, true, 140, -1},
      {"to Inferno", PLANE_INFERNO, PLANE_SKY, false, 120, PL_INFERNO},
      {"to the Celestial Plane", PLANE_CELESTIAL, -1, false, 40, PL_CELESTIAL},
      {"to Agartha", PLANE_AGARTHA, PLANE_INFERNO, false, 100, PL_INDEPENDENTS},
      {"died at home", PLANE_HADES, PLANE_HADES, false, -1, -1},
      {"died in the same world", PLANE_AGARTHA, PLANE_VELTMARK, false, -1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = fallen();
    setextraability(u, homeplane, c.home);
    if (c.keepsowner) setextraability(u, FX_KEEPOWNERHOME, 1);
    const outcome r = reformboth(u, c.deathplane);
    // A negative x0 marks a case without return. For the others the plane is checked rather than
    // the exact square.
    if (c.x0 < 0) {
      EXPECT_EQ(r, DEAD);
      continue;
    }
    EXPECT_EQ(getplane(r.x, r.y), c.home);
    EXPECT_EQ(r.owner, c.owner);
    EXPECT_EQ(r.mnr, -1);
  }
}

TEST_F(Immortals, NoOwnerNoReturn) {
  const int32_t u = fallen(SPEC_IMMORTAL);
  unittab[u].owner = -1;
  EXPECT_EQ(reformboth(u, PLANE_VELTMARK), DEAD);
  // Calls reform directly, since reformboth would copy the unit at index -1.
  EXPECT_EQ(reform(-1, PLANE_VELTMARK, 1), DEAD);
}
