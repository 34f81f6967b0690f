// Movement words of units and armies, and the room a unit takes in battle.
#include <cstring>

#include <gtest/gtest.h>

#include "support/unitfixture.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/spritefile.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

using Movetype = unitworld;
using MovetypeDeath = unitworld;

// A unit of a plain template in row m (each test row its own), moving as given.
static int32_t mover(int32_t m, uint64_t move, int32_t follow = -1, int32_t player = 0) {
  plaintemplate(m, "Mover");
  // The word lives in the template, not in the unit, so a second call with the same row also
  // changes the units made from it earlier.
  montab[m].move = move;
  return newunit(1, 1, player, follow, m);
}

// Huge bodies gain both the snow and the mountain walk, while flying, floating and teleporting
// each give MV_TERRAINFREE. Whole words are compared, so a bit too many fails as well as one
// missing.
TEST_F(Movetype, DerivedBits) {
  const struct {
    uint64_t move, derived;
  } cases[] = {
      {0, 0},
      {MV_HUGE, MV_SNOWWALKER | MV_MOUNTAINWALKER},
      {MV_SNOW, MV_SNOWWALKER},
      {MV_MOUNTAIN, MV_MOUNTAINWALKER},
      {MV_FLYING, MV_TERRAINFREE},
      {MV_FLOAT, MV_TERRAINFREE},
      {MV_TELEPORT, MV_TERRAINFREE},
      {MV_WATER | MV_NOLAND, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.move);
    const int32_t u = mover(10, c.move);
    EXPECT_EQ(gmt(u), c.move | c.derived);
  }
}

TEST_F(Movetype, ItemsRootingAndTheBlessingOfSpeed) {
  const int32_t u = mover(10, MV_SWAMP);
  // The slot holds the item's number, and the last argument of makeitem gives the movement bits
  // that the carrier gains.
  unittab[u].items[2] = static_cast<int16_t>(makeitem(3, {}, 0, 0, 0, MV_FOREST1));
  EXPECT_EQ(gmt(u), MV_SWAMP | MV_FOREST1);
  unittab[u].flags = UST_ROOTED;
  // Rooting adds a bit and takes none away. Code that asks whether a unit can move has to look at
  // MV_STATIONARY too.
  EXPECT_EQ(gmt(u), MV_SWAMP | MV_FOREST1 | MV_STATIONARY);
  bless(0, FX_FASTBLESS, 1);
  // Player 0 has the blessing but the unit cannot receive it yet. The template's FX_BLESSABLE
  // below makes the difference.
  EXPECT_FALSE(gmt(u) & MV_FAST);
  setmonability(unittab[u].mnr, FX_BLESSABLE, 1);
  EXPECT_TRUE(gmt(u) & MV_FAST);
}

TEST_F(Movetype, SwiftFeetNeedBothTheBlessingAndAnEligibleUnit) {
  const struct {
    const char *what;
    bool blessed, eligible, fast;
  } cases[] = {
      {"neither", false, false, false},
      {"eligible without the blessing", false, true, false},
      {"the blessing on an ineligible unit", true, false, false},
      {"both", true, true, true},
  };
  int32_t row = 20;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Rows 20 to 23 give players 1 to 4. A blessing stays with its player, so a shared player
    // would carry it into the next case. The number must be taken before row++ below.
    const int32_t player = row - 19;
    const int32_t u = mover(row++, MV_SWAMP, -1, player);
    if (c.blessed) bless(player, FX_FASTBLESS, 1);
    // Here the unit's own bonus flag makes it eligible, where the test above used an ability of
    // the template.
    if (c.eligible) unittab[u].flags2 |= BONUS_BLESSABLE;
    EXPECT_EQ(gmt(u), MV_SWAMP | (c.fast ? MV_FAST : 0));
  }
}

TEST_F(MovetypeDeath, NoTemplateIsFatal) {
  const int32_t u = mover(10, 0);
  unittab[u].mnr = -1;
  EXPECT_DEATH(gmt(u), "gmt");
  EXPECT_DEATH(iswb(u), "iswb");
  // With no template gmt and iswb stop the program, but isflying answers 0. The number of no unit
  // is milder for gmt and gives an empty word.
  EXPECT_EQ(isflying(u), 0);
  EXPECT_EQ(gmt(-1), 0u);
}

TEST_F(Movetype, FlyingAndWater) {
  EXPECT_EQ(isflying(mover(10, MV_FLYING)), 1);
  // A flyer that also floats gives 2, so callers must not compare the result with 1 to find
  // flyers. Floating alone is no flight.
  EXPECT_EQ(isflying(mover(11, MV_FLYING | MV_FLOAT)), 2);
  EXPECT_EQ(isflying(mover(12, MV_FLOAT)), 0);
  EXPECT_EQ(iswb(mover(13, MV_WATER)), 1);
  EXPECT_EQ(iswb(mover(14, MV_FLYING)), 0);
}

TEST_F(Movetype, ArmyWordIsWhatEveryMemberCanDo) {
  plaintemplate(19, "Leader");
  const int32_t leader = newcom(1, 1, 0, 19);
  // Set after the commander was made; this works because the word is read from the template at
  // each question.
  montab[19].move = MV_FOREST1 | MV_SWAMP;
  mover(20, MV_FOREST1 | MV_SWAMP, leader);
  EXPECT_EQ(armymovetype(leader), MV_FOREST1 | MV_SWAMP);
  // The members' words are cut down to their common bits, so one unit without MV_SWAMP takes it
  // from the army.
  mover(21, MV_FOREST1, leader);
  EXPECT_EQ(armymovetype(leader), MV_FOREST1);
  // A slow member slows all.
  mover(22, MV_FOREST1 | MV_SLOW, leader);
  // MV_SLOW works the other way round: the leader and the first two followers lack it, yet one
  // slow member is enough to set it.
  EXPECT_EQ(armymovetype(leader), MV_FOREST1 | MV_SLOW);
  EXPECT_EQ(armymovetype(-1), 0u);
  EXPECT_EQ(armymovetype(leader + 1), 0u);
}

TEST_F(Movetype, FlyersPassWhatOthersWalkOver) {
  plaintemplate(19, "Leader");
  const int32_t leader = newcom(1, 1, 0, 19);
  montab[19].move = MV_FLYING;
  // A lone flyer is given the terrain bits as if it had them itself. Otherwise a walker with
  // MV_SWAMP would lose that bit beside a flyer when the common bits are taken.
  const uint64_t freemover = MV_FLYING | MV_TERRAINFREE | MV_HUGE | MV_SWAMP | MV_MOUNTAIN | MV_DESERT | MV_ARMYONLY |
                             MV_SNOW | MV_SNOWWALKER | MV_MOUNTAINWALKER | MV_WATER;
  EXPECT_EQ(armymovetype(leader), freemover);
  mover(20, MV_TELEPORT, leader);  // teleporters do not cross water
  // The teleporter lacks MV_FLYING, so the army loses it, and MV_WATER goes too. The land terrain
  // bits stay because both members pass there.
  EXPECT_EQ(armymovetype(leader), freemover & ~(MV_FLYING | MV_WATER));
}

TEST_F(Movetype, NolandBindsTheArmyWhenAnyFollowerHasIt) {
  plaintemplate(19, "Leader");
  const int32_t leader = newcom(1, 1, 0, 19);
  montab[19].move = MV_WATER | MV_NOLAND;
  EXPECT_EQ(armymovetype(leader), MV_WATER | MV_NOLAND);  // alone it keeps its own bit
  mover(20, MV_WATER, leader);
  // With a follower present the leader's own MV_NOLAND no longer counts. The followers decide, and
  // this one lacks the bit.
  EXPECT_EQ(armymovetype(leader), MV_WATER);
  mover(21, MV_WATER | MV_NOLAND, leader);
  // Unlike the common bits, one follower with MV_NOLAND is enough, though the other follower has
  // none.
  EXPECT_EQ(armymovetype(leader), MV_WATER | MV_NOLAND);
}

TEST_F(Movetype, ShipsCarryWalkersUpToTheirTransport) {
  plaintemplate(19, "Leader");
  const int32_t leader = newcom(1, 1, 0, 19);
  const int32_t ship = mover(20, MV_WATER | MV_SHIPMOVE, leader);
  // The capacity is three places. The ship itself takes none of them.
  setmonability(unittab[ship].mnr, FX_TRANSPORT, 3);
  // The commander and two walkers: three places.
  mover(21, 0, leader);
  mover(22, 0, leader);
  EXPECT_EQ(armymovetype(leader) & (MV_SHIPMOVE | MV_WATER), MV_SHIPMOVE | MV_WATER);
  const int32_t fourth = mover(23, 0, leader);
  // Four walkers for three places: the army loses the ship's movement and the water together.
  EXPECT_EQ(armymovetype(leader) & (MV_SHIPMOVE | MV_WATER), 0u);
  // A unit with no hit points is left out, which frees the place of the fourth walker.
  unittab[fourth].hp = 0;
  // A walker of more than one square cannot board at all.
  mover(24, 0, leader);
  montab[24].spec |= SPEC_SIZE2X2;
  EXPECT_EQ(armymovetype(leader) & (MV_SHIPMOVE | MV_WATER), 0u);
  montab[24].spec = 0;
  montab[24].move = MV_FLOAT;  // floaters need no place
  // The commander and rows 21 and 22 fill the three places again, since the floating unit is not
  // counted.
  EXPECT_EQ(armymovetype(leader) & (MV_SHIPMOVE | MV_WATER), MV_SHIPMOVE | MV_WATER);
  setmonability(unittab[ship].mnr, FX_TRANSPORT, -1);
  // A capacity of -1 carries nobody, so the walkers hold the army on land.
  EXPECT_EQ(armymovetype(leader) & MV_SHIPMOVE, 0u);
}

TEST_F(Movetype, BattlefieldSquaresFromSizeBitsAndSprites) {
  // Squares are width times height, each side from 1 to 3: 120 x 40 pixels gives 2 x 1 = 2 and 180
  // x 180 gives 3 x 3 = 9. The size bits win over MV_HUGE and the sprite. A width of 0 stands for
  // 256, so it gives 3 x 1 = 3.
  const struct {
    const char *what;
    uint64_t spec, move;
    int32_t w, h, squares;
  } cases[] = {
      {"small", 0, 0, 40, 40, 1},
      {"wide", 0, 0, 120, 40, 2},
      {"big", 0, 0, 120, 120, 4},
      {"very big", 0, 0, 180, 180, 9},
      {"huge with a small sprite", 0, MV_HUGE, 40, 40, 9},
      {"huge and wide", 0, MV_HUGE, 120, 40, 9},
      {"2x2 with a large sprite", SPEC_SIZE2X2, 0, 255, 255, 4},
      {"1x1 huge", SPEC_SIZE1X1, MV_HUGE, 200, 200, 1},
      {"a picture of 256 pixels", 0, 0, 0, 40, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    plaintemplate(10, "Body", c.w, c.h);
    montab[10].spec = c.spec;
    montab[10].move = c.move;
    EXPECT_EQ(unitsquares(newunit(1, 1, 0, -1, 10)), c.squares);
  }
  EXPECT_EQ(unitsquares(-1), 1);
}

TEST_F(Movetype, TemplatesOfTheTableHaveTheirBodies) {
  // These sizes depend on the table and the sprite file together, so a changed picture can change
  // the room that a unit takes.
  const struct {
    const char *name;
    int32_t squares;
  } cases[] = {{"Spearman", 1}, {"Cavalryman", 2}, {"Elephant", 4}, {"Elder Dragon", 9}, {"Hill Giant", 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unitsquares(newunit(1, 1, 0, -1, tmpl(c.name))), c.squares);
  }
}

// gmt as it was before units that carry nothing left out the walk over their
// slots and owners without blessings were passed over: every slot walked,
// the full status word asked, the blessing always looked for.
static uint64_t walkedgmt(int32_t unr) {
  const unit &u = unittab[unr];
  uint64_t w = montab[u.mnr].move;
  for (int16_t item : u.items)
    if (item >= 0 && item < MAXITEMS) w |= itemtab[item].move;
  // The full status word includes what items lend, so a rooting item holds its carrier as the
  // unit's own flag does.
  if (unitstatusflags(unr) & UST_ROOTED) w |= MV_STATIONARY;
  if (w & (MV_HUGE | MV_SNOW)) w |= MV_SNOWWALKER;
  if (w & (MV_HUGE | MV_MOUNTAIN)) w |= MV_MOUNTAINWALKER;
  if (w & (MV_FLYING | MV_FLOAT | MV_TELEPORT)) w |= MV_TERRAINFREE;
  if (getblessfx(u.owner, FX_FASTBLESS) != 0 && blessingeligible(unr, montab[u.mnr].spec)) w |= MV_FAST;
  return w;
}

TEST_F(Movetype, LeavingOutEmptySlotsAndUnblessedOwnersKeepsTheWord) {
  const int16_t rooting = static_cast<int16_t>(makeitem(1, {}, 0, UST_ROOTED));
  const int16_t flying = static_cast<int16_t>(makeitem(2, {}, 0, 0, BONUS_BLESSABLE, MV_FLYING | MV_SNOW));
  // Item 0 is a real item and must not be taken for an empty slot, which is -1. A carrier test
  // written as greater than 0 would lose its MV_MOUNTAIN.
  makeitem(0, {}, SPEC_HOLY, 0, 0, MV_MOUNTAIN);
  // Player 1 has a blessing, but not the one of speed. This separates an owner without blessings
  // from an owner without this one.
  bless(1, FX_MORALE, 1);
  bless(2, FX_FASTBLESS, 1);
  const struct {
    const char *what;
    int16_t items[UNITITEMS];
    uint64_t move, flags, flags2;
    int32_t owner;
  } cases[] = {
      {"plain", {-1, -1, -1, -1, -1, -1, -1, -1}, MV_SWAMP, 0, 0, 0},
      {"rooted", {-1, -1, -1, -1, -1, -1, -1, -1}, MV_HUGE, UST_ROOTED, 0, 1},
      {"rooted by an item", {-1, -1, -1, -1, -1, -1, -1, rooting}, 0, 0, 0, 0},
      {"an item lends flight", {-1, -1, flying, flying, -1, -1, -1, -1}, 0, 0, 0, 1},
      {"swift feet for the eligible", {-1, -1, -1, -1, -1, -1, -1, -1}, MV_FLOAT, 0, BONUS_BLESSABLE, 2},
      {"swift feet, not eligible", {-1, -1, -1, -1, -1, -1, -1, -1}, MV_FLOAT, 0, 0, 2},
      {"swift feet through an item", {flying, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 2},
      {"item 0", {0, -1, -1, -1, -1, -1, -1, -1}, MV_TELEPORT, 0, 0, 2},
      {"nobody's", {rooting, -1, -1, -1, -1, -1, -1, -1}, MV_MOUNTAIN, 0, BONUS_BLESSABLE, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The unit is made for player 0 when the case wants owner -1; the owner wanted is written in
    // below.
    const int32_t u = mover(10, c.move, -1, c.owner < 0 ? 0 : c.owner);
    unittab[u].owner = static_cast<int16_t>(c.owner);
    unittab[u].flags = c.flags;
    unittab[u].flags2 = c.flags2;
    memcpy(unittab[u].items, c.items, sizeof c.items);
    EXPECT_EQ(gmt(u), walkedgmt(u));
  }
}

// The room a unit takes as it was worked out out of line, from the template's
// size bits, its movement word and its sprite: the reference the sizes are
// held against.
static int32_t keptwidth(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) return 1;
  const monster &t = montab[unittab[unr].mnr];
  if (t.spec & SPEC_SIZE1X1) return 1;
  if (t.spec & SPEC_SIZE2X2) return 2;
  const bool huge = (t.move & MV_HUGE) != 0;
  int32_t w = 0;
  cachedsprdim(t.spr, &w, nullptr, nullptr);
  if (w > 150) return 3;
  if (w > 100) return huge ? 3 : 2;
  return huge ? 3 : 1;
}

static int32_t keptheight(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) return 1;
  const monster &t = montab[unittab[unr].mnr];
  if (t.spec & SPEC_SIZE1X1) return 1;
  if (t.spec & SPEC_SIZE2X2) return 2;
  // Asked before the sprite, which gives the same result as the separate huge branches in
  // keptwidth.
  if (t.move & MV_HUGE) return 3;
  int32_t h = 0;
  cachedsprdim(t.spr, nullptr, &h, nullptr);
  if (h > 150) return 3;
  return h > 100 ? 2 : 1;
}

// Every template of the table, as a plain unit, a rooted one, one carrying
// an item and one of an owner with or without the blessing of swift feet,
// keeps its movement word and its room; so do numbers without a template.
TEST_F(Movetype, EveryTemplateKeepsItsWordAndItsRoom) {
  const int16_t rooting = static_cast<int16_t>(makeitem(1, {}, 0, UST_ROOTED, 0, MV_SWAMP));
  bless(2, FX_MORALE, 1);
  bless(3, FX_FASTBLESS, 1);
  // One unit serves for the whole test. Its template, owner, item and flags are rewritten in
  // place, so each result must come from the present values and not from something remembered.
  const int32_t u = mover(10, 0);
  // Four owners, two items, three status words and two bonus words make 48 states for each
  // template.
  for (const int32_t owner : {0, 2, 3, -1})
    for (const int16_t item : {int16_t{-1}, rooting})
      for (const uint64_t flags : {uint64_t{0}, UST_ROOTED, UST_CURSED})
        for (const uint64_t flags2 : {uint64_t{0}, BONUS_BLESSABLE}) {
          unittab[u].owner = static_cast<int16_t>(owner);
          unittab[u].items[6] = item;
          unittab[u].flags = flags;
          unittab[u].flags2 = flags2;
          for (int32_t m = 0; m <= monlast; m++) {
            unittab[u].mnr = static_cast<int16_t>(m);
            // The three results are compared in one condition, so a mismatch gives one failure
            // that lists the whole state.
            if (gmt(u) != walkedgmt(u) || unitwidth(u) != keptwidth(u) || unitheight(u) != keptheight(u))
              ADD_FAILURE() << "template " << m << " owner " << owner << " item " << item << " flags " << flags
                            << " flags2 " << flags2;
          }
        }
  // The numbers just outside the table on both sides. Width and height then fall back to 1, where
  // gmt would be fatal.
  for (const int32_t mnr : {-1, MAXMONSTERS}) {
    SCOPED_TRACE(mnr);
    unittab[u].mnr = static_cast<int16_t>(mnr);
    EXPECT_EQ(unitwidth(u), 1);
    EXPECT_EQ(unitheight(u), 1);
  }
  for (const int32_t unr : {-1, MAXUNITS}) {
    SCOPED_TRACE(unr);
    EXPECT_EQ(unitwidth(unr), 1);
    EXPECT_EQ(unitheight(unr), 1);
  }
  EXPECT_EQ(gmt(-1), 0u);
}

// A plain template of every size the sprites and bits give keeps its room.
TEST_F(Movetype, EverySpriteSizeKeepsItsRoom) {
  // The sides lie on and around the limits of 100 and 150, with 0 and 255 as the ends.
  const int32_t sides[] = {0, 1, 99, 100, 101, 149, 150, 151, 255};
  const uint64_t specs[] = {0, SPEC_SIZE1X1, SPEC_SIZE2X2, SPEC_SIZE1X1 | SPEC_SIZE2X2};
  for (const int32_t w : sides)
    for (const int32_t h : sides) {
      plaintemplate(10, "Body", w, h);
      // One unit for each of the 9 x 9 = 81 pictures; the size bits and the movement word are then
      // changed in its template under it.
      const int32_t u = newunit(1, 1, 0, -1, 10);
      for (const uint64_t spec : specs)
        for (const uint64_t move : {uint64_t{0}, MV_HUGE}) {
          montab[10].spec = spec;
          montab[10].move = move;
          if (unitwidth(u) != keptwidth(u) || unitheight(u) != keptheight(u))
            ADD_FAILURE() << "sprite " << w << " x " << h << " spec " << spec << " move " << move;
        }
    }
}
