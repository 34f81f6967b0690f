// What the deployment of every kind of battle shares: one side's candidates
// in their order, where the side starts and which way it moves, and putting
// a unit on its cell.
#pragma once
#include <cstdint>

#include "battle/battlefield.h"

constexpr int32_t MIDDLEROWS = 22;  // entries of middlerows
constexpr int32_t POSTROWS = 10;    // the rows around the middle a courtyard front uses
// The rows from the middle outwards, the middle twice and the last row at
// the end again.
extern const int32_t middlerows[MIDDLEROWS];

struct deploycand {
  int32_t unr;
  int32_t score;
  int32_t rank;    // getrank
  int32_t width, height;
  bool slow;       // immobile or slow on the battlefield
  bool placed;
  uint64_t move;   // gmt
  int32_t poison, disease;  // the poison and disease clouds it spreads
};

struct deployside {
  int32_t p, side;
  int32_t dir;     // 1 right, -1 left
  int32_t start;   // the first column of the field
  int32_t facing;  // 1 right, -1 left
  int32_t n;
  deploycand c[MAXBATTLELIST];
};

// The one side being deployed.
deployside &deploybuffer();
// 1 when u belongs to p or a team mate.
bool teamunit(int32_t u, int32_t p);
// p is the defender or one of his team mates.
bool defendingside(int32_t p);
// The candidates of p on (x, y) in unit-number order, seen by seenby unless
// it is -1; fatal for a unit without template and for too many.
void gathercandidates(deployside &d, int32_t x, int32_t y, int32_t seenby);
// Anchors candidate i on the cell facing the way given.
void deployunit(deployside &d, int32_t i, int32_t col, int32_t row, int32_t facing);
// A column in which some unit stands.
bool columnholdsunit(int32_t col);
// The column cursor's place for a unit of the side: side 0 ends its units on
// the cursor, side 1 starts them there.
int32_t anchorcolumn(const deployside &d, int32_t cursor, int32_t width);

// The kinds of placement, each over the candidates not yet placed.
void deploybattlements(deployside &d);
void deploysiegedefence(deployside &d);
void deploymissileline(deployside &d);
void deploydecks(deployside &d);
void deployfield(deployside &d);
