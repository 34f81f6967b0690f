// The living units of each square, found without a scan of the whole unit
// table per square: rules that visit many squares in a row (vision, the
// player incomes) index the units of a rectangle once, in one pass over the
// table (or from the running index of the whole grid below), and then walk
// each square's units in unit order. The index holds only while no unit
// moves, arrives or dies; each pass builds it anew.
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

// A second index of the whole grid, kept current while it runs by the places
// that create, move, remove or kill units (sqindexunit after the change).
// The month's end and the passes that move many units run with it, so that
// a square query reads one square's units instead of the whole table. While
// it runs, the square queries that walk a square's units (sqwalkfirst,
// sqwalknext) go through it; otherwise they walk the unit table in order,
// with the same answers. Starts nest: the index runs until the last stop.
void startliveindex();
void stopliveindex();
// Unit unr now stands (or lies dead) where its record says: the index moves
// it from wherever it held it. Does nothing while the index is off.
void sqindexunit(int32_t unr);
// The same, for the passes that know where the unit stood before.
void liveindexmoved(int32_t unr, int32_t x, int32_t y);
// Around rules that move units without telling the index (the effects of a
// ritual or an item): while paused, every square query walks the unit table,
// and the resume chains anew each living unit the index holds elsewhere, in
// one pass over the table. Pauses nest.
void pauseliveindex();
void resumeliveindex();
// The first living unit on the square in unit order, -1 none.
int32_t sqwalkfirst(int32_t x, int32_t y);
// The living unit on (x, y) after unr in unit order, -1 none.
int32_t sqwalknext(int32_t unr, int32_t x, int32_t y);
// For the checks: while liveindexaudit is set, every answer the index gives
// is compared with the walk of the unit table, and each difference counted.
extern bool liveindexaudit;
extern int32_t liveindexmisses;
// Whether every square's units by the index are those of the unit table
// (true while the index is off); for the checks of the month's end.
bool liveindexagrees();
