// The battleground: 20 rows by batwidth columns, stored column by column. A
// unit larger than one cell is stored in its top-left cell only. So far the
// part the dumps and the army orders read; the battle rules fill it.
#pragma once
#include <cstdint>

constexpr int32_t BATROWS = 20;
constexpr int32_t MAXBATWIDTH = 1536;
constexpr int32_t BATPOSCACHE = 4096;

struct batsquare {
  int32_t unit;   // the unit anchored here, -1 none
  int32_t terr;   // the terrain unit anchored here, -1 none
  uint32_t flags;
  int16_t ground;
  int16_t anim[4];
};

extern batsquare battlefield[MAXBATWIDTH * BATROWS];  // cell (c, r) is c * BATROWS + r
extern int32_t batwidth;

// The cell of a unit on the battleground, through the position cache: 1 and
// the cell, or 0 with -1, -1.
int32_t findbatsquare(int32_t unr, int32_t &col, int32_t &row);
