// The living units of each square, found without a scan of the whole unit
// table per square: rules that visit many squares in a row (vision, the
// player incomes) index the units of a rectangle once, in one pass over the
// table, and then walk each square's units in unit order. The index holds
// only while no unit moves, arrives or dies; each pass builds it anew.
#pragma once
#include <cstdint>

// Indexes the living units standing in the rectangle (clipped to the grid).
void indexunits(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The first indexed unit on the square, -1 none.
int32_t firstunitat(int32_t x, int32_t y);
// The indexed unit after unr on its square, -1 none.
int32_t nextunitat(int32_t unr);
// The ability of the indexed units of p and its allies (p -1: of everybody)
// on the square: summed, or with best the highest of them and at least 0.
int32_t sideability(int32_t p, int32_t x, int32_t y, int32_t ability, bool best);

// A second index of the whole grid that a pass which moves units keeps
// current as they go (liveindexmoved after every change of square). While
// it runs, the square queries that walk a square's units (sqwalkfirst,
// sqwalknext) go through it; otherwise they walk the unit table in order,
// with the same answers.
void startliveindex();
void stopliveindex();
// Unit unr, indexed on (x, y), now stands where its record says.
void liveindexmoved(int32_t unr, int32_t x, int32_t y);
// The first living unit on the square in unit order, -1 none.
int32_t sqwalkfirst(int32_t x, int32_t y);
// The living unit on (x, y) after unr in unit order, -1 none.
int32_t sqwalknext(int32_t unr, int32_t x, int32_t y);
