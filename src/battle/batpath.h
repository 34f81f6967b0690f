// The way of a battle unit to a cell: a wave of step counts spread out from
// the destination over the cells the unit's footprint may stand on, until it
// reaches the unit. Only the first step is taken, so the way is found afresh
// every round. Ties between equally good first steps are drawn from the game
// generator, so a battle fought again takes the same way.
#pragma once
#include <cstdint>

// Results of batpath below 0.
constexpr int32_t PATH_BADARG = -1;       // a negative unit, column or row
constexpr int32_t PATH_NOTONFIELD = -2;   // the unit has no cell, or the field no columns
constexpr int32_t PATH_NOROOM = -3;       // the unit cannot stand at the destination
constexpr int32_t PATH_UNREACHABLE = -4;

constexpr int32_t PATHMAXWAVES = 1536;    // widenings of the wave before it gives up

// While one lives, the field stands still for the mover's path searches:
// nothing moves, is placed, burns or changes ground in between, so the cells
// it may stand on are tested once for all of its searches.
struct heldroom {
  explicit heldroom(int32_t u);
  ~heldroom();
  heldroom(const heldroom &) = delete;
  heldroom &operator=(const heldroom &) = delete;
};

// From the first round of a fight to its end, the searches keep for each
// kind of mover (footprint, drowning, burning, passing obstacles) whether it
// may stand at a cell when no battlefield piece covers its footprint: that
// answer reads only the field's width, the cells' ground, their rock and
// obstacle flags, which cells hold a piece and how far the pieces reach by
// their templates, all of which change seldom. Cells a piece covers are
// tested afresh, as the piece's state (hit points, burning, items) counts
// there. A piece's new template is found at the next search and drops all
// that was kept, as a change of the ground does. keepstandroom starts the
// keeping and leaves it as it is when it runs already, so what a round
// learnt serves the rounds after it. Every write of a cell's ground, rock or
// obstacle flag or piece while it runs, in a round, between two rounds or in
// the rounds after the battle, calls batgroundchanged, which drops all that
// was kept, or batgroundchangedat with the cell, which drops the waves and
// only the answers that read the cell; clearing the grid or ending the
// fight stops the keeping. While it runs, the last few dozen waves also
// serve the next searches of movers of the same kind to the same cells,
// until the ground changes or a cell a piece covers that the wave tested
// before it reached the mover would answer that mover otherwise.
void keepstandroom();
void batgroundchanged();
// batgroundchanged for a write of the ground, rock or obstacle flag or piece
// of one cell, or a new template of the piece anchored there: only what
// could read the cell is dropped.
void batgroundchangedat(int32_t col, int32_t row);
void forgetstandroom();
// When set (by tests), every kept answer handed out is held against a fresh
// test: standroomchecks counts them and standroommisses those that differ.
extern bool standroomaudit;
extern int32_t standroomchecks, standroommisses;
// Searches answered by straight ways, without a wave (see batpath), counted
// for tests.
extern int32_t straightsearches;

// The number of steps from u's anchor to the cell as the wave left it (0 when
// it stands there), with the first step (-1..1 each) in dx and dy; a PATH_*
// code when there is no way. While the fight keeps its answers, a search
// to whose mover and the cells around it straight ways lead, each step a
// step closer to the destination, works out what the wave would leave
// there without spreading it; with the debug line shown, every search that
// no kept wave answers spreads one, as the line counts its costs.
int32_t batpath(int32_t u, int32_t col, int32_t row, int32_t &dx, int32_t &dy);
// batpath to the target's anchor cell.
int32_t pathtounit(int32_t u, int32_t target, int32_t &dx, int32_t &dy);
