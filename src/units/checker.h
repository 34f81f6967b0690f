// The consistency checker and the debug dumps. The game state is a web of
// numbers (units naming commanders, commanders naming units, squares counting
// units), and bc guards it at fixed checkpoints: small inconsistencies are
// repaired with a warning, serious ones end the program. The level of a
// checkpoint is mostly the run's debug level, so normal play runs only the
// cheap checks.
#pragma once
#include <cstdint>

// The battleground: 20 rows by batwidth columns, stored column by column. A
// unit larger than one cell is stored in its top-left cell only. So far the
// part the dumps and the army orders read; the battle rules fill it.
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

// Pairs before the terminating id 0 of a template's ability list; fatal "bc:
// fx not 0 term" when all 256 pairs hold abilities.
int32_t monfxcount(int32_t mnr);

// Runs the checks of a checkpoint; the label names it in messages.
void bc(const char *label, int32_t level);
// One log line (debug level 1) about a unit.
void dumpunit(int32_t unr);
// The living units of a player's side on a square with their strengths, on
// the standard output.
void dumparmyteam(int32_t player, int32_t x, int32_t y);
