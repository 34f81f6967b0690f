// Free cells: where a unit may stand in each mode, putting a unit down and
// pushing aside what stands there, and which attacks cannot affect a unit.
#include "battle/freecells.h"

#include <functional>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"

using FreeCells = batworld;
using FreeCellsDeath = batworld;

namespace {

// The cases set this extra ability on the unit, not its template; with a value of 1 a 1x1 mover
// may go over a 1x1 enemy, but still not over a 2x1 one.
constexpr int32_t TRAMPLESIZE = 45;

// The mover's template as a case wants it, restored afterwards.
struct moverlook {
  // Both words replace the template's own, so a case that leaves them at 0 asks about a plain
  // walker without traits, whatever the table says of that body.
  uint64_t move = 0;
  uint64_t spec = 0;
  // Zero means the ability is not set on the unit at all.
  int32_t trample = 0;
};

void waterat(int32_t col, int32_t row) { batcell(col, row)->ground = BGR_WATER; }

// The rows of the bodies and of the walking piece as the table holds them,
// put back when a test ends; a body's row also between its cases.
struct keptbodies {
  // The row for a body of w by h lies at (w - 1) * 3 + (h - 1), which holds only while the table
  // keeps the bodies in that order from BODYROW.
  monster rows[9];
  monster walk;
  // The copy is taken on construction, so the object must exist before a test touches these rows;
  // otherwise the changed rows would be what is put back.
  keptbodies() : walk(montab[WALKPIECE]) {
    for (int32_t i = 0; i < 9; i++) rows[i] = montab[BODYROW + i];
  }
  // Running as a destructor, this also restores the table when a failed ASSERT returns from the
  // test early.
  ~keptbodies() {
    for (int32_t i = 0; i < 9; i++) montab[BODYROW + i] = rows[i];
    montab[WALKPIECE] = walk;
  }
  // A copy would write the rows back a second time when it died, over anything changed in between.
  keptbodies(const keptbodies &) = delete;
  keptbodies &operator=(const keptbodies &) = delete;
  // Restores one body and leaves the walking piece alone, so an ability given to that piece for
  // the whole test survives. For a body of 2 by 3 the index is 1 * 3 + 2 = 5.
  void putback(int32_t w, int32_t h) const { montab[body(w, h)] = rows[(w - 1) * 3 + (h - 1)]; }
};

}  // namespace

// Each case builds a fresh field, shapes the mover's template, lets its setup place occupants or
// change cells, and asks canstandat once. The mover itself is never put on the field, so a refusal
// comes from the edges, the cells or the occupants, not from where it stood before.
TEST_F(FreeCells, WhereAUnitMayStandInEachMode) {
  // Made once, ahead of the loop: the team mate case, with a unit of player 2 under player 0's
  // mover, depends on the alliance lasting through the emptyfield calls.
  ally(0, 2);
  const struct {
    const char *what;
    int32_t mover;  // template of player 0's mover; -1 an empty footprint
    moverlook look;
    // The table lists the mode first, while canstandat takes column, row and then mode.
    int32_t mode, col, row;
    // Runs after the mover exists, so it may alter templates too, as the immobile cases do with
    // the occupant's body.
    std::function<void()> setup;
    int32_t expected;
  } cases[] = {
      // Every mode: the grid and the footprint.
      {"off the grid", body(1, 1), {}, 1, 40, 5, [] {}, 0},
      {"a row off the grid", body(1, 1), {}, 6, 5, 20, [] {}, 0},
      {"a wide unit at the last column", body(2, 2), {}, 1, 39, 5, [] {}, 0},
      {"a wide unit fits before it", body(2, 2), {}, 1, 38, 5, [] {}, 1},
      {"a tall unit at the last row", body(1, 2), {}, 1, 5, 19, [] {}, 0},
      {"an empty footprint", -1, {}, 0, 5, 5, [] {}, 1},
      {"an empty footprint pushes nobody", -1, {}, 1, 5, 5, [] { stand(soldier(0), 5, 5); }, 0},
      // Mode 0: nothing may be in the way.
      {"mode 0, empty", body(1, 1), {}, 0, 5, 5, [] {}, 1},
      {"mode 0, a unit at the anchor", body(2, 2), {}, 0, 5, 5, [] { stand(soldier(0), 5, 5); }, 0},
      {"mode 0, a unit under the footprint", body(2, 2), {}, 0, 5, 5, [] { stand(soldier(0), 6, 6); }, 0},
      {"mode 0, a wall at the anchor for a flier", body(1, 1), {MV_FLYING}, 0, 5, 5,
       [] { piece(WALLPIECE, 5, 5); }, 0},
      // Mode 1: smaller allies only.
      {"mode 1, a smaller ally", body(2, 2), {}, 1, 5, 5, [] { stand(soldier(0), 6, 5); }, 1},
      {"mode 1, a team mate", body(2, 2), {}, 1, 5, 5, [] { stand(soldier(2), 6, 5); }, 1},
      {"mode 1, an ally as large", body(2, 2), {}, 1, 5, 5, [] { stand(soldier(0, body(2, 2)), 6, 6); }, 0},
      {"mode 1, an enemy", body(2, 2), {}, 1, 5, 5, [] { stand(soldier(1), 6, 5); }, 0},
      // Modes 2 and 5: allies up to its size, smaller enemies.
      {"mode 2, an ally as large", body(1, 1), {}, 2, 5, 5, [] { stand(soldier(0), 5, 5); }, 1},
      {"mode 2, a panicked ally as large", body(1, 1), {}, 2, 5, 5,
       [] { unittab[stand(soldier(0), 5, 5)].flags |= UST_PANICKED; }, 0},
      {"mode 5, a panicked ally as large", body(1, 1), {}, 5, 5, 5,
       [] { unittab[stand(soldier(0), 5, 5)].flags |= UST_PANICKED; }, 1},
      {"mode 2, a panicked smaller ally", body(1, 2), {}, 2, 5, 5,
       [] { unittab[stand(soldier(0), 5, 6)].flags |= UST_PANICKED; }, 1},
      {"mode 2, an enemy as large", body(1, 1), {}, 2, 5, 5, [] { stand(soldier(1), 5, 5); }, 0},
      {"mode 5, a smaller enemy", body(2, 2), {}, 5, 5, 5, [] { stand(soldier(1), 6, 6); }, 1},
      {"mode 2, a larger ally", body(1, 1), {}, 2, 5, 5, [] { stand(soldier(0, body(2, 1)), 5, 5); }, 0},
      // Mode 3: smaller allies, enemies up to the trampling size.
      {"mode 3, a smaller enemy", body(2, 1), {}, 3, 5, 5, [] { stand(soldier(1), 6, 5); }, 1},
      {"mode 3, an enemy as large", body(1, 1), {}, 3, 5, 5, [] { stand(soldier(1), 5, 5); }, 0},
      {"mode 3, a trampler over an enemy", body(1, 1), {0, 0, 1}, 3, 5, 5, [] { stand(soldier(1), 5, 5); }, 1},
      {"mode 3, a trampler over a larger enemy", body(1, 1), {0, 0, 1}, 3, 5, 5,
       [] { stand(soldier(1, body(2, 1)), 4, 5); }, 0},
      {"mode 3, an ally as large", body(1, 1), {}, 3, 5, 5, [] { stand(soldier(0), 5, 5); }, 0},
      {"mode 3, a unit of nobody's", body(2, 1), {}, 3, 5, 5,
       [] { unittab[stand(soldier(0), 6, 5)].owner = -1; }, 1},
      // Mode 6: smaller units of either side.
      {"mode 6, a smaller enemy", body(2, 2), {}, 6, 5, 5, [] { stand(soldier(1), 5, 6); }, 1},
      {"mode 6, a smaller ally", body(2, 2), {}, 6, 5, 5, [] { stand(soldier(0), 5, 6); }, 1},
      {"mode 6, an ally as large", body(1, 1), {}, 6, 5, 5, [] { stand(soldier(0), 5, 5); }, 0},
      // Immobile occupants.
      {"an immobile enemy", body(2, 2), {}, 6, 5, 5,
       [] { montab[body(1, 2)].move = MV_IMMOBILE; stand(soldier(1, body(1, 2)), 5, 5); }, 0},
      {"a huge mover over an immobile single cell", body(3, 3), {}, 6, 5, 5,
       [] { montab[body(1, 1)].move = MV_IMMOBILE; stand(soldier(1, body(1, 1)), 6, 6); }, 1},
      {"a smaller mover over an immobile single cell", body(2, 2), {}, 6, 5, 5,
       [] { montab[body(1, 1)].move = MV_IMMOBILE; stand(soldier(1, body(1, 1)), 6, 6); }, 0},
      {"a huge mover over an immobile larger unit", body(3, 3), {}, 6, 5, 5,
       [] { montab[body(1, 2)].move = MV_IMMOBILE; stand(soldier(1, body(1, 2)), 6, 5); }, 0},
      // Obstacles.
      {"a wall piece for a walker", body(1, 1), {}, 1, 5, 5, [] { piece(WALLPIECE, 5, 5); }, 0},
      {"a wall piece for a flier", body(1, 1), {MV_FLYING}, 1, 5, 5,
       [] { piece(WALLPIECE, 5, 5); batcell(5, 5)->flags = BSQ_BLOCKED; }, 1},
      {"a wall piece for a flier in mode 4", body(1, 1), {MV_FLYING}, 4, 5, 5, [] { piece(WALLPIECE, 5, 5); }, 1},
      {"a piece to stand on", body(1, 1), {}, 0, 5, 5, [] { piece(WALKPIECE, 5, 5); }, 1},
      {"a blocking piece without wall", body(1, 1), {MV_FLYING}, 1, 5, 5, [] { piece(BIGPIECE, 4, 4); }, 0},
      {"a wide mover steps over terrain", body(3, 3), {}, 1, 5, 5, [] { piece(BIGPIECE, 6, 6); }, 1},
      {"rock, even for a flier", body(1, 1), {MV_FLYING}, 1, 5, 5, [] { batcell(5, 5)->flags = BSQ_ROCK; }, 0},
      {"a blocked cell for a walker", body(1, 1), {}, 1, 5, 5, [] { batcell(5, 5)->flags = BSQ_BLOCKED; }, 0},
      {"a blocked cell for a flier", body(1, 1), {MV_FLYING}, 1, 5, 5, [] { batcell(5, 5)->flags = BSQ_BLOCKED; }, 1},
      {"a blocked cell for a huge unit", body(1, 1), {MV_HUGE}, 1, 5, 5, [] { batcell(5, 7)->flags = BSQ_BLOCKED; }, 1},
      {"a blocked cell for a wall walker", body(1, 1), {MV_WALL}, 1, 5, 5,
       [] { batcell(5, 5)->flags = BSQ_BLOCKED; }, 1},
      {"a blocked cell for a wall passer", body(1, 1), {MV_PASSWALL}, 1, 5, 5,
       [] { batcell(5, 5)->flags = BSQ_BLOCKED; }, 1},
      {"a blocked cell for an ethereal unit", body(1, 1), {0, SPEC_ETHEREAL}, 1, 5, 5,
       [] { batcell(5, 5)->flags = BSQ_BLOCKED; }, 1},
      {"a blocked cell for an ethereal unit behind magic walls", body(1, 1), {0, SPEC_ETHEREAL}, 1, 5, 5,
       [] { batcell(5, 5)->flags = BSQ_BLOCKED; batmagicwalls = 1; }, 0},
      {"a blocked cell for nobody", -1, {}, 1, 5, 5, [] { batcell(5, 5)->flags = BSQ_BLOCKED; }, 0},
      // Mode 4: danger, and no pushing.
      {"mode 4, a unit in the way does not count", body(1, 1), {}, 4, 5, 5, [] { stand(soldier(1), 5, 5); }, 1},
      {"mode 4, a blocking piece", body(1, 1), {}, 4, 5, 5, [] { piece(BIGPIECE, 5, 5); }, 0},
      {"mode 4, three of four cells water", body(2, 2), {}, 4, 5, 5,
       [] { waterat(5, 5); waterat(6, 5); waterat(5, 6); }, 1},
      {"mode 4, all four cells water", body(2, 2), {}, 4, 5, 5,
       [] { waterat(5, 5); waterat(6, 5); waterat(5, 6); waterat(6, 6); }, 0},
      {"mode 4, a swimmer in water", body(2, 2), {MV_WATER}, 4, 5, 5,
       [] { waterat(5, 5); waterat(6, 5); waterat(5, 6); waterat(6, 6); }, 1},
      {"mode 4, a floater in water", body(1, 1), {MV_FLOAT}, 4, 5, 5, [] { waterat(5, 5); }, 1},
      {"mode 4, a flier over water", body(1, 1), {MV_FLYING}, 4, 5, 5, [] { waterat(5, 5); }, 1},
      {"mode 4, nine cells wade", body(3, 3), {}, 4, 5, 5,
       [] { for (int c = 5; c < 8; c++) for (int r = 5; r < 8; r++) waterat(c, r); }, 1},
      {"mode 4, water under a deck", body(1, 1), {}, 4, 5, 5, [] { waterat(5, 5); piece(WALKPIECE, 5, 5); }, 1},
      {"mode 4, water under kelp", body(1, 1), {}, 4, 5, 5,
       [] { waterat(5, 5); setextraability(piece(WALKPIECE, 5, 5), FX_WATERPLANT, 1); }, 0},
      {"mode 4, water under a fallen deck", body(1, 1), {}, 4, 5, 5,
       [] { waterat(5, 5); unittab[piece(WALKPIECE, 5, 5)].hp = 0; }, 0},
      {"mode 4, one lava cell", body(2, 2), {}, 4, 5, 5, [] { batcell(6, 6)->ground = BGR_LAVA; }, 0},
      {"mode 4, flames", body(1, 1), {}, 4, 5, 5, [] { batcell(5, 5)->ground = BGR_FLAMES; }, 0},
      {"mode 4, lava for the fireproof", body(1, 1), {0, SPEC_FIREIMMUNE}, 4, 5, 5,
       [] { batcell(5, 5)->ground = BGR_LAVA; }, 1},
      {"mode 4, lava under a standing piece", body(1, 1), {}, 4, 5, 5,
       [] { batcell(5, 5)->ground = BGR_LAVA; piece(WALKPIECE, 5, 5); }, 1},
      {"mode 4, a burning piece", body(1, 1), {}, 4, 5, 5,
       [] { unittab[piece(WALKPIECE, 5, 5)].flags |= UST_BURNING; }, 0},
      {"mode 4, an empty footprint on lava", -1, {}, 4, 5, 5, [] { batcell(5, 5)->ground = BGR_LAVA; }, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Forty columns set the edge cases: a 2x2 body at column 39 would need column 40 and is
    // refused, while at 38 it covers 38 and 39 and fits.
    emptyfield(40);
    // Declared inside the loop, so its destructor undoes the look and any template change of the
    // setup before the next case begins.
    const keptbodies kept;
    // Stays -1 for the empty footprint cases, and canstandat is then asked about nobody.
    int32_t u = -1;
    if (c.mover >= 0) {
      // Written before the setup runs, so a setup that marks another body immobile does not have
      // its change overwritten.
      montab[c.mover].move = c.look.move;
      montab[c.mover].spec = c.look.spec;
      u = soldier(0, c.mover);
      if (c.look.trample) setextraability(u, TRAMPLESIZE, c.look.trample);
    }
    // Occupants are placed only now, on an otherwise empty field, so a case's answer depends on
    // nothing left by the one before.
    c.setup();
    EXPECT_EQ(canstandat(u, c.col, c.row, c.mode), c.expected);
  }
}

// A unit's own body must not count as an obstacle to it. No mode is exempt, not even mode 0, which
// otherwise refuses any unit in the way.
TEST_F(FreeCells, AUnitMayStandWhereItAlreadyIs) {
  const int32_t u = stand(soldier(0, body(2, 2)), 5, 5);
  for (int32_t mode = 0; mode <= 6; mode++) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(canstandat(u, 5, 5, mode), 1);
    // The 2x2 body covers 5 to 6 in both directions and would cover 6 to 7 after the step, so it
    // overlaps itself at 6,6; that cell must count as free.
    EXPECT_EQ(canstandat(u, 6, 6, mode), 1);
  }
}

// The nine single cells lie exactly under the 3x3 footprint, so putting the huge unit down has to
// find a new place for every one of them. The test checks the cells, the units' new places and the
// order in which they were pushed.
TEST_F(FreeCells, AHugeUnitPushesNineUnitsBackIntoTheFight) {
  // The pushing is logged only for debugging, and the log is how the test sees the order; the
  // level must be raised before displacehere runs.
  debuglevel = 1;
  std::vector<int32_t> small;
  // Filled with columns outer and rows inner, so small[0] stands at 10,8, small[1] at 10,9 and
  // small[3] at 11,8. The expected log below walks the list in this same order.
  for (int32_t c = 10; c < 13; c++)
    for (int32_t r = 8; r < 11; r++) small.push_back(stand(soldier(1), c, r));
  const int32_t huge = soldier(0, body(3, 3));
  testing::internal::CaptureStdout();
  displacehere(huge, 10, 8);
  const std::string log = testing::internal::GetCapturedStdout();
  // Back to quiet before the checks, so that neither they nor later tests print.
  debuglevel = 0;
  // The cell record names the unit at its anchor; the loop after it asks getbatunit, which must
  // also resolve the eight cells the body merely covers.
  EXPECT_EQ(batcell(10, 8)->unit, huge);
  for (int32_t c = 10; c < 13; c++)
    for (int32_t r = 8; r < 11; r++) EXPECT_EQ(getbatunit(c, r), huge);
  for (int32_t v : small) {
    int32_t c, r;
    // Being pushed must not lose a unit: it has to be found on the field, and then at a cell
    // outside columns 10 to 12 and rows 8 to 10.
    EXPECT_EQ(findbatunit(v, c, r), 1) << v;
    EXPECT_FALSE(c >= 10 && c < 13 && r >= 8 && r < 11) << v;
  }
  // Columns outer, rows inner, each with its cell.
  std::string expected;
  // Advances once per cell in the loops below, pairing each cell with the unit that first stood
  // there.
  int32_t i = 0;
  for (int32_t c = 10; c < 13; c++)
    for (int32_t r = 8; r < 11; r++)
      expected += std::string(unitname(huge)) + " displacinghere " + unitname(small[i++]) + " at " +
                  std::to_string(c) + "," + std::to_string(r) + "\n";
  // Only the start of the log is compared, because the search for new cells may print more
  // afterwards. A log that is too short still fails, as substr then returns less than expected.
  EXPECT_EQ(log.substr(0, expected.size()), expected);
  checkbattleground();
}

TEST_F(FreeCells, PuttingDownLeavesUnitsOnTheFieldAndOffGridCellsAlone) {
  const int32_t a = stand(soldier(0), 5, 5);
  // Left off the field on purpose: displacehere acts only on a unit that is not yet standing
  // somewhere.
  const int32_t b = soldier(1);
  // A unit on the field is not put down twice.
  displacehere(a, 9, 9);
  EXPECT_EQ(batcell(5, 5)->unit, a);
  EXPECT_EQ(batcell(9, 9)->unit, -1);
  // Both calls must do nothing, one past the right edge and one before the first column; the
  // lookup below has to find no cell for the unit.
  displacehere(b, 40, 3);
  displacehere(b, -1, 3);
  int32_t c, r;
  EXPECT_EQ(findbatsquare(b, c, r), 0);
  // Putting nobody down sends the cell's unit through the search for a free
  // cell, which finds its own cell emptied.
  batcell(5, 5)->anim[0] = 7;
  displacehere(-1, 5, 5);
  EXPECT_EQ(batcell(5, 5)->unit, a);
  // The mark of 7 set beforehand is gone, which shows that the cell was really cleared and filled
  // again rather than left untouched.
  EXPECT_EQ(batcell(5, 5)->anim[0], 0);
  // A displaced unit that also stood in the terrain layer leaves it, and
  // the obstacle it made goes with it.
  const int32_t odd = stand(soldier(1), 20, 5);
  batcell(30, 2)->terr = odd;
  // Three flags, of which only the mist is no obstacle; it must outlive the removal of the other
  // two.
  batcell(30, 2)->flags = BSQ_BLOCKED | BSQ_ROCK | BSQ_MIST;
  // This unit can be put down now because the two off-grid attempts left it without a cell.
  displacehere(b, 20, 5);
  EXPECT_EQ(batcell(20, 5)->unit, b);
  EXPECT_EQ(batcell(30, 2)->terr, -1);
  EXPECT_EQ(batcell(30, 2)->flags, BSQ_MIST);
}

// Each case gives one body just the traits, status, owner and ability it names, then asks itdt
// whether a damage type and a weapon's property bits leave it unaffected. Most rules come in
// pairs, one unit that is spared and one that is not, so that a rule answering the same for
// everybody would be caught.
TEST_F(FreeCells, AttacksThatCannotAffectAUnit) {
  // The three numbers here are abilities: either of the first two makes a body count as stone, and
  // the third makes it count as a tree for weapons against trees.
  constexpr int32_t STONEBEING = 477;
  constexpr int32_t RUBBLE = 1251;
  constexpr int32_t FUNGUSBODY = 482;
  const struct {
    const char *what;
    uint64_t spec, move, status;
    int32_t owner;
    // An ability number and its value; a number of 0 gives none. Resistance spares the unit from a
    // value of 100 on, so 99 does not, except that a fireproof tree is already spared at 50.
    std::pair<int32_t, int32_t> ability;
    int32_t dmgtype;
    uint64_t wspec;
    // The sense is inverted from what one may expect: 1 means that the attack does nothing.
    int32_t unaffected;
  } cases[] = {
      {"fire on the fireproof", SPEC_FIREIMMUNE, 0, 0, 0, {0, 0}, DT_FIRE, 0, 1},
      {"fire on a fireproof tree", SPEC_FIREIMMUNE, 0, UST_TREE, 0, {0, 0}, DT_FIRE, 0, 0},
      {"fire on a resistant tree", SPEC_FIREIMMUNE, 0, UST_TREE, 0, {126, 50}, DT_FIRE, 0, 1},
      {"fire resisted by ability", 0, 0, 0, 0, {126, 100}, DT_FIRE, 0, 1},
      {"fire nearly resisted", 0, 0, 0, 0, {126, 99}, DT_FIRE, 0, 0},
      {"cold on the coldproof", SPEC_COLDIMMUNE, 0, 0, 0, {0, 0}, DT_COLD, 0, 1},
      {"cold on a tree", SPEC_COLDIMMUNE, 0, UST_TREE, 0, {0, 0}, DT_COLD, 0, 1},
      {"shock on the shockproof", SPEC_SHOCKIMMUNE, 0, 0, 0, {0, 0}, DT_SHOCK, 0, 1},
      {"poison resisted by ability", 0, 0, 0, 0, {129, 100}, DT_POISON, 0, 1},
      {"slashing the fireproof", SPEC_FIREIMMUNE, 0, 0, 0, {0, 0}, DT_SLASH, 0, 0},
      {"against undead on the living", 0, 0, 0, 0, {0, 0}, DT_MAGIC, wspecbit("affectundead"), 1},
      {"against undead on the undead", SPEC_UNDEAD, 0, 0, 0, {0, 0}, DT_MAGIC, wspecbit("affectundead"), 0},
      {"not against undead on the undead", SPEC_UNDEAD, 0, 0, 0, {0, 0}, DT_MAGIC, wspecbit("undead"), 1},
      {"not against undead on the living", 0, 0, 0, 0, {0, 0}, DT_MAGIC, wspecbit("undead"), 0},
      {"not against the inanimate", SPEC_INANIMATE, 0, 0, 0, {0, 0}, DT_MAGIC, wspecbit("inanimate"), 1},
      {"not against terrain on terrain", 0, 0, 0, PL_TERRAIN, {0, 0}, DT_BLUNT, bit(58), 1},
      {"not against terrain on a unit", 0, 0, 0, 0, {0, 0}, DT_BLUNT, bit(58), 0},
      {"not against the immobile", 0, MV_IMMOBILE, 0, 0, {0, 0}, DT_BLUNT, bit(57), 1},
      {"against the immobile on a walker", 0, 0, 0, 0, {0, 0}, DT_BLUNT, bit(57), 0},
      {"against stone on a stone being", 0, 0, 0, 0, {STONEBEING, 1}, DT_BLUNT, wspecbit("stone"), 1},
      {"against stone on rubble", 0, 0, 0, 0, {RUBBLE, 1}, DT_BLUNT, wspecbit("stone"), 1},
      {"against stone on flesh", 0, 0, 0, 0, {0, 0}, DT_BLUNT, wspecbit("stone"), 0},
      {"on the mind of the mindless", 0, 0, 0, 0, {0, 0}, DT_FEAR, wspecbit("mind"), 1},
      {"against animals on a man", SPEC_HUMAN, 0, 0, 0, {0, 0}, DT_CHARM, wspecbit("affectanimal"), 1},
      {"against animals on an animal", SPEC_ANIMAL, 0, 0, 0, {0, 0}, DT_CHARM, wspecbit("affectanimal"), 0},
      {"against men on a woman", SPEC_FEMALE, 0, 0, 0, {0, 0}, DT_CHARM, wspecbit("affectmale"), 1},
      {"against men on a man", 0, 0, 0, 0, {0, 0}, DT_CHARM, wspecbit("affectmale"), 0},
      {"against women on a man", 0, 0, 0, 0, {0, 0}, DT_CHARM, wspecbit("affectfemale"), 1},
      {"against women on a woman", SPEC_FEMALE, 0, 0, 0, {0, 0}, DT_CHARM, wspecbit("affectfemale"), 0},
      {"against humans on a beast", SPEC_ANIMAL, 0, 0, 0, {0, 0}, DT_CHARM, wspecbit("affecthuman"), 1},
      {"against humans on a human", SPEC_HUMAN, 0, 0, 0, {0, 0}, DT_CHARM, wspecbit("affecthuman"), 0},
      {"against trees on a man", 0, 0, 0, 0, {0, 0}, DT_SLASH, wspecbit("tree"), 1},
      {"against trees on a fungus", 0, 0, 0, 0, {FUNGUSBODY, 1}, DT_SLASH, wspecbit("tree"), 0},
      {"a plain blow", 0, 0, 0, 0, {0, 0}, DT_SLASH, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t m = body(1, 1);
    // The whole row is kept because a case may change traits, movement, morale and abilities.
    const monster saved = montab[m];
    montab[m].spec = c.spec;
    montab[m].move = c.move;
    // Only the mind test wants the mindless.
    if (c.wspec == wspecbit("mind")) montab[m].mor = 99;
    // Given to the template before the unit is made from it.
    if (c.ability.first) giveability(m, c.ability.first, c.ability.second);
    const int32_t u = soldier(0, m);
    // Added to the flags the new unit already has instead of replacing them.
    unittab[u].flags |= c.status;
    // For the terrain case the owner alone decides: the unit is never placed in the terrain layer.
    unittab[u].owner = static_cast<int16_t>(c.owner);
    EXPECT_EQ(itdt(u, c.dmgtype, c.wspec), c.unaffected);
    // Reached even after a mismatch, since EXPECT does not leave the loop body, so the next case
    // starts from the table's own row.
    montab[m] = saved;
  }
}

TEST_F(FreeCellsDeath, AnAttackOnAUnitWithoutTemplateIsFatal) {
  const int32_t u = soldier(0);
  unittab[u].mnr = -1;
  // The statement runs in a child process, so the fatal exit does not end the test program; the
  // message must appear on the child's error output.
  EXPECT_DEATH(itdt(u, DT_FIRE, 0), "itdt: bad m");
}

namespace {

// The kinds of mover the room tests are asked for: walkers, flyers,
// swimmers, the fire-proof and those that pass through walls.
struct movercase {
  const char *what;
  uint64_t move;
  // Goes into the first ability slot of the body's template; 0 leaves that slot empty.
  int32_t fireres;
};
const movercase movers[] = {
    {"a walker", 0, 0},
    {"a flyer", MV_FLYING, 0},
    {"a swimmer", MV_WATER, 0},
    {"a floater", MV_FLOAT, 0},
    {"the fire-proof", 0, PROTECTED},
    {"a flyer through walls", MV_PASSWALL, 0},
};
// Also serves as an index one past the last kind, where the final test puts its extra round for a
// wall piece.
constexpr int32_t MOVERKINDS = static_cast<int32_t>(std::size(movers));

// Strews every cell of the field with one of the grounds, and some with
// rock or obstacles. The grounds include a sea that endangers nobody and a
// ground numbered past all the others.
void roughcells(std::mt19937 &gen) {
  const int16_t grounds[] = {0, BGR_WATER, BGR_DEEP, BGR_RIVER, BGR_ICE, BGR_LAVA, BGR_FLAMES, BGR_BLACKSEA, 40};
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) {
      batsquare *s = batcell(c, r);
      // Every cell draws exactly two numbers, one for the ground and one for the roll, so a seed
      // always strews the same field.
      s->ground = grounds[gen() % std::size(grounds)];
      // One roll decides both, so about one cell in twenty is rock and another one in twenty is
      // blocked, but this function never makes a cell both.
      const uint32_t roll = gen() % 20;
      if (roll == 0) s->flags |= BSQ_ROCK;
      if (roll == 1) s->flags |= BSQ_BLOCKED;
    }
}

}  // namespace

// The gathered mover of path searches must answer as canstandat in danger
// mode over fields of water, fire, rock, obstacles and pieces of every size,
// for walkers, flyers, swimmers, the fire-proof and bodies of every size.
TEST_F(FreeCells, AGatheredMoverStandsWhereCanstandatSaysInDanger) {
  const int32_t kinds[] = {WALLPIECE, WALKPIECE, BIGPIECE, HUGEPIECE};
  const keptbodies kept;
  // Walking pieces become water plants, which do not keep a mover out of the water beneath them;
  // the kept rows undo this at the end.
  giveability(WALKPIECE, FX_WATERPLANT, 1);
  int32_t stood = 0, refused = 0;
  // Fixed seeds, so that a mismatch named in the trace can be run again.
  for (uint32_t seed : {11u, 12u, 13u}) {
    std::mt19937 gen(seed);
    emptyfield(36);
    roughcells(gen);
    for (int32_t i = 0; i < 90; i++) {
      const int32_t col = static_cast<int32_t>(gen() % 36), row = static_cast<int32_t>(gen() % BATROWS);
      // Only a taken anchor is skipped. Larger pieces may still overlap their neighbours, which is
      // wanted here.
      if (batcell(col, row)->terr >= 0) continue;
      const int32_t t = piece(kinds[gen() % 4], col, row);
      // The two draws are independent, so some pieces are both burning and fallen.
      if (gen() % 5 == 0) unittab[t].flags |= UST_BURNING;
      if (gen() % 6 == 0) unittab[t].hp = 0;
    }
    for (const movercase &m : movers)
      for (int32_t w = 1; w <= 3; w++)
        for (int32_t h = 1; h <= 3; h++) {
          SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << m.what << " " << w << "x" << h);
          // Must be set before the mover is gathered below, which happens once for the whole sweep
          // of the field.
          montab[body(w, h)].move = m.move;
          montab[body(w, h)].fx[0] = {m.fireres ? fxid("fireres") : 0, m.fireres};
          const int32_t u = soldier(0, body(w, h));
          // A mover that is itself a piece of the terrain layer is no obstacle to itself.
          if (w == 1 && h == 1 && m.move == 0) batcell(5, 5)->terr = u;
          const dangermover gathered = dangermoverof(u);
          // Starts two cells outside the grid and ends two beyond it, so that negative anchors and
          // bodies hanging over an edge are compared as well.
          for (int32_t c = -2; c < batwidth + 2; c++)
            for (int32_t r = -2; r < BATROWS + 2; r++) {
              const int32_t plain = canstandat(u, c, r, STAND_DANGER);
              // An ASSERT, so the first difference ends the test instead of reporting thousands;
              // the kept rows are still restored on the way out.
              ASSERT_EQ(canstandindanger(gathered, c, r), plain) << c << "," << r;
              (plain ? stood : refused)++;
            }
          // Takes the mover out of the terrain layer again, or the next ones would meet it as a
          // piece at 5,5.
          if (w == 1 && h == 1 && m.move == 0) batcell(5, 5)->terr = -1;
          kept.putback(w, h);
        }
  }
  // Two functions that always refused would agree as well; these floors make sure that both
  // answers came up often.
  EXPECT_GT(stood, 1000);
  EXPECT_GT(refused, 1000);
}

// The danger test reads both pieces of a cell in one look: over fields of
// overlapping pieces of every size, some of them ones units may stand on,
// the look answers as the two lookups.
TEST_F(FreeCells, BothPiecesOfACellInOneLookAnswerAsTwoLookups) {
  const int32_t kinds[] = {WALLPIECE, WALKPIECE, BIGPIECE, HUGEPIECE};
  const monster savedbig = montab[BIGPIECE];
  int32_t walkonly = 0, both = 0;
  for (uint32_t seed : {21u, 22u, 23u, 24u}) {
    std::mt19937 gen(seed);
    emptyfield(36);
    // Large pieces units may stand on in half the fields.
    if (seed % 2) montab[BIGPIECE].spec |= SPEC_WALKON;
    // With 160 tries on 36 columns the pieces crowd, which is what produces cells under two
    // different pieces.
    for (int32_t i = 0; i < 160; i++) {
      const int32_t col = static_cast<int32_t>(gen() % 36), row = static_cast<int32_t>(gen() % BATROWS);
      if (batcell(col, row)->terr < 0) piece(kinds[gen() % 4], col, row);
    }
    for (int32_t c = -1; c <= batwidth; c++)
      for (int32_t r = -1; r <= BATROWS; r++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << c << "," << r);
        // An impossible start value: it is neither a unit's index nor the -1 of an empty cell, so
        // a look that forgets to write it fails the comparison.
        int32_t any = -2;
        const int32_t blocking = getbatterrs(c, r, any);
        // With 0 the lookup takes any piece over the cell, with 1 only one that blocks; the single
        // look must deliver the same two answers.
        ASSERT_EQ(any, getbatterr(c, r, 0));
        ASSERT_EQ(blocking, getbatterr(c, r, 1));
        // Counts cells whose only pieces can be stood on; the next line counts those where the
        // blocking piece differs from the first one found.
        walkonly += any >= 0 && blocking < 0;
        both += any >= 0 && blocking >= 0 && any != blocking;
      }
    montab[BIGPIECE] = savedbig;
  }
  // Without enough cells of both sorts the comparison would hold without having tested the cases
  // that matter.
  EXPECT_GT(walkonly, 20);
  EXPECT_GT(both, 20);
}

// While the grid keeps its pieces' answers, as in a fight, the danger test
// reads them from the grid's kept slots; its answers must follow the pieces
// as they burn, fall, heal, take items that set them alight or take them
// out of a wall, join a wall, go and come, each change to the piece layer
// told to the grid as the fight tells it, for bodies of every size.
TEST_F(FreeCells, MoversStandInDangerAsCanstandatWhilePiecesChange) {
  const int32_t kinds[] = {WALLPIECE, WALKPIECE, BIGPIECE, HUGEPIECE};
  const keptbodies kept;
  giveability(WALKPIECE, FX_WATERPLANT, 1);
  // The burning comes from the item and not from the piece's own flags, so a kept answer that
  // looked only at those flags would go wrong.
  const int32_t charm = makeitem(7, {}, 0, UST_BURNING);
  // Its negative wall part counts against the wall part of the piece that carries it.
  const int32_t breach = makeitem(8, {{FX_WALLPART, -1}});
  // Room for the 90 tries of the first build and the 30 of the later arrivals, so the list cannot
  // overflow.
  int32_t pieces[120];
  int32_t npieces = 0;
  // Every third piece from the first, so that each change meets others.
  auto everythird = [&](int32_t first, auto change) {
    for (int32_t i = first; i < npieces; i += 3)
      if (pieces[i] >= 0) change(pieces[i]);
  };
  // Shared with the changes below, which hold it by reference, and seeded anew for each field.
  std::mt19937 gen;
  // The changes run in this order and add up, each starting from what the last left. Piece 0
  // burns, falls, stops burning and is breached while still fallen; piece 1 falls, heals, joins a
  // wall and is then removed.
  const struct {
    const char *what;
    std::function<void()> change;
  } changes[] = {
      {"as built", [] {}},
      {"pieces burn", [&] { everythird(0, [](int32_t t) { unittab[t].flags |= UST_BURNING; }); }},
      {"pieces fall", [&] { everythird(1, [](int32_t t) { unittab[t].hp = 0; }); }},
      {"burning pieces fall", [&] { everythird(0, [](int32_t t) { unittab[t].hp = -3; }); }},
      {"the fallen heal", [&] { everythird(1, [](int32_t t) { unittab[t].hp = 7; }); }},
      {"the fires go out", [&] { everythird(0, [](int32_t t) { unittab[t].flags &= ~UST_BURNING; }); }},
      {"pieces carry a burning charm",
       [&] { everythird(2, [&](int32_t t) { unittab[t].items[0] = static_cast<int16_t>(charm); }); }},
      {"pieces join a wall",
       [&] { everythird(1, [](int32_t t) { setextraability(t, FX_WALLPART, 1); }); }},
      {"pieces are breached out of their wall",
       [&] { everythird(0, [&](int32_t t) { unittab[t].items[1] = static_cast<int16_t>(breach); }); }},
      {"pieces go",
       [&] {
         for (int32_t i = 1; i < npieces; i += 4) {
           int32_t c, r;
           // The layer is edited directly, by clearing the anchor cell, so nothing but the call
           // after the loop tells the grid.
           if (pieces[i] >= 0 && searchbatsquare(pieces[i], c, r)) batcell(c, r)->terr = -1;
           // Later steps skip negative entries, so a piece that is gone is neither changed nor
           // chosen as the wall mover.
           pieces[i] = -1;
         }
         // Needed because the kept slots would otherwise still name pieces that left. Changes of
         // flags, hit points, items and abilities give no such notice, and the answers must follow
         // them all the same.
         batgroundchanged();
       }},
      {"pieces come",
       [&] {
         for (int32_t i = 0; i < 30 && npieces < 120; i++) {
           const int32_t col = static_cast<int32_t>(gen() % 36), row = static_cast<int32_t>(gen() % BATROWS);
           if (batcell(col, row)->terr < 0) pieces[npieces++] = piece(kinds[gen() % 4], col, row);
         }
         // One notice after the last arrival is enough; nothing asks the grid in between.
         batgroundchanged();
       }},
  };
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 3}};
  int32_t stood = 0, refused = 0;
  for (uint32_t seed : {31u, 32u, 33u}) {
    gen.seed(seed);
    emptyfield(36);
    npieces = 0;
    roughcells(gen);
    for (int32_t i = 0; i < 90; i++) {
      const int32_t col = static_cast<int32_t>(gen() % 36), row = static_cast<int32_t>(gen() % BATROWS);
      if (batcell(col, row)->terr < 0) pieces[npieces++] = piece(kinds[gen() % 4], col, row);
    }
    // Starts the keeping, and comes after the field is built so that it begins from the finished
    // layer.
    indexbatunits();
    // A precondition of the test: without the kept slots the comparison would pass while leaving
    // the path it is meant for untried.
    ASSERT_TRUE(batterrkeeping);
    for (const auto &change : changes) {
      change.change();
      // A piece of a wall is a mover too, over its own cell.
      int32_t wall = -1;
      // Looked up again after each change, since the wall piece used before may have been removed.
      for (int32_t i = 0; i < npieces && wall < 0; i++)
        if (pieces[i] >= 0 && unittab[pieces[i]].mnr == WALLPIECE) wall = pieces[i];
      // The round at k == MOVERKINDS is for the wall piece. It has no entry in the table of
      // movers, which is why the table is read only in the other rounds.
      for (int32_t k = 0; k <= MOVERKINDS; k++)
        for (const auto &[w, h] : sizes) {
          const bool itself = k == MOVERKINDS;
          // The wall piece keeps its own body, so one pass for it is enough.
          if (itself && w * h > 1) continue;
          if (!itself) {
            montab[body(w, h)].move = movers[k].move;
            montab[body(w, h)].fx[0] = {movers[k].fireres ? fxid("fireres") : 0, movers[k].fireres};
          }
          SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << change.what << ", "
                                          << (itself ? "a wall piece" : movers[k].what) << " " << w << "x" << h);
          const int32_t u = itself ? wall : soldier(0, body(w, h));
          // Stops here if no wall piece is left, because -1 would quietly turn the round into one
          // about an empty footprint.
          ASSERT_GE(u, 0);
          // Gathered anew after each change, with the template already set for this round.
          const dangermover gathered = dangermoverof(u);
          for (int32_t c = -2; c < batwidth + 2; c++)
            for (int32_t r = -2; r < BATROWS + 2; r++) {
              const int32_t plain = canstandat(u, c, r, STAND_DANGER);
              ASSERT_EQ(canstandindanger(gathered, c, r), plain) << c << "," << r;
              // Counts only cells under a piece, as the others would fill the totals without
              // saying anything about the kept answers.
              if (getbatterr(c, r, 0) >= 0) (plain ? stood : refused)++;
            }
          kept.putback(w, h);
        }
    }
    // After the whole run of changes the kept index must still match the grid itself.
    ASSERT_TRUE(batunitsagree());
  }
  // Ends the keeping, so that later tests do not start with slots describing this field.
  dropbatunits();
  // Cells under pieces both let movers stand and bar them.
  EXPECT_GT(stood, 1000);
  EXPECT_GT(refused, 1000);
}
