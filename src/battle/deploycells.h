// Where a unit may sensibly be deployed: the tests a cell must pass beyond
// room to stand, and the searches the deployment of every kind of battle
// shares. The fight loop asks the same tests when units move or enter. None
// of them draws a random number.
#pragma once
#include <cstdint>

#include "units/fx.h"  // FX_NODEPLOY

// Abilities the tests read.
constexpr int32_t FX_POISONCLOUD = 115;   // the strength of the poison cloud a unit spreads
constexpr int32_t FX_DISEASECLOUD = 187;

constexpr int32_t DEPLOYSCOREBASE = 100000;  // bestdeploy's score of the ideal cell
constexpr int32_t DEPLOYSIDEWAYS = 500;      // what a column off the ideal costs when flags are asked
constexpr int32_t DEPLOYMIDROW = 10;         // deployrow's first row

// 1 when u would drown anchored at the cell.
int32_t willdrown(int32_t u, int32_t col, int32_t row);
// 1 when u may sensibly be deployed anchored at the cell; strict adds the
// spacing, bridge, cloud and no-deployment tests to the drowning and fire ones.
int32_t deployhere(int32_t u, int32_t col, int32_t row, int32_t strict);
// The largest value of the ability among the units of the 3 x 3 cells around
// the cell (the terrain units on cells without one), at least 0.
int32_t maxabilitynear(int32_t col, int32_t row, int32_t ability);
// 1 when the cell holds no unit but u and, holding none, no terrain unit but u.
int32_t batsqfreefor(int32_t col, int32_t row, int32_t u);
// The best cell for u near the ideal one whose footprint corners carry every
// bit of flags, never in the edge columns; (-1, -1) when none. skiptest
// leaves out the strict deployhere test.
void bestdeploy(int32_t u, int32_t idealcol, int32_t idealrow, uint32_t flags, int32_t &col, int32_t &row,
                int32_t skiptest);
// The first of count rows from the middle outwards where u may stand in the
// column, -1 none.
int32_t deployrow(int32_t u, int32_t col, int32_t count);
// canstandat's answer for an empty cell (STAND_EMPTY).
int32_t standsempty(int32_t u, int32_t col, int32_t row);
// 1 when u's footprint at the cell lies wholly on open water or ice.
int32_t oniceorwater(int32_t u, int32_t col, int32_t row);

// A side's deployment runs as one pass: meanwhile units reach the grid only
// through deployunit, which reports each one placed at its anchor, while the
// grid's pieces, the cells' flags and ground and the units themselves stay
// as they are; the tests keep what they learn of them until the pass ends.
// Outside a pass every test looks afresh.
// follows: the pass begins on the grid the last pass left as it was, and
// carries over whether a cloud is on it.
void begindeploypass(bool follows = false);
void deploypassplaced(int32_t u, int32_t col, int32_t row);
// In a pass, what is known of a unit already: gmt, its poison and disease
// clouds, unitwidth and unitheight.
void deploypassknown(int32_t u, uint64_t move, int32_t poison, int32_t disease, int32_t w, int32_t h);
void enddeploypass();
// In a pass, the rows of the column whose cell a unit was found to cover,
// a bit each: standsempty refuses a unit not on the grid there for the rest
// of the pass. 0 outside a pass.
uint32_t coveredrows(int32_t col);
