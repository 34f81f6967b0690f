// The scratch mark map of the world builders: shapes (blobs, caves,
// rectangles, river paths, neighbourhoods of a terrain) are drawn as small
// numbers first and turned into terrain or searched for squares afterwards.
#pragma once
#include <cstdint>

#include "world/squares.h"

constexpr int32_t MARKMAPBLOB_STEPS = 1000001;
constexpr int32_t RANDOMMARKLOC_TRIES = 10000001;
constexpr int32_t RANDWALLLOC_TRIES = 100000;
constexpr int16_t MARK_RIVER = 5555;  // the path of a river on the main world

// 0 unmarked; any other value is the caller's mark. Indexed like squares.
extern int16_t markmap[MAPW][MAPH];

void clearmarkmap();
// Marks a compact random blob of count distinct squares around (x, y).
void markmapblob(int32_t x, int32_t y, int32_t count, int32_t mark);
// As markmapblob, one square inside the world and, for treq >= 0, never
// stepping next to a square that fails treq.
void markmapcave(int32_t x, int32_t y, int32_t treq, int32_t count, int32_t mark);
// Marks the rectangle x..x+w-1, y..y+h-1 clipped to the world.
void markmaprect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t mark);
// Every square marked mark becomes terrain t.
void mm2t(int32_t mark, int32_t t);
// Every square marked mark of terrain from (-1 any) becomes terrain to.
void mmct(int32_t mark, int32_t from, int32_t to);
// Marks every square of terrain t with a square meeting treq in its 3x3 block.
void mmnbors(int32_t t, int32_t treq, int32_t mark);
// Marks every Void square with a square meeting treq within dist.
void mmnborsvoid(int32_t treq, int32_t mark, int32_t dist);
// A random square carrying mark and meeting treq, with usable >= 1 also dry
// land where armies may start; -1, -1 when none is found.
void randommarkloc(int32_t mark, int32_t treq, int32_t usable, int32_t &x, int32_t &y);
// A random Cave Wall square of the plane with at least need Cave Wall squares
// in its 3x3 block (need 10 or more: its 5x5 block); -1, -1 when none is found.
void randwallloc(int32_t plane, int32_t need, int32_t &x, int32_t &y);
