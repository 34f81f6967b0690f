// The month's end: the update of the whole world between slot 31 of one month
// and slot 0 of the next, in a fixed order of steps. Every step draws from the
// one game generator and later steps read what earlier ones set, so the order
// is part of the rules; each step decides for itself whether it acts this
// month.
#pragma once
#include <cstdint>

// Plane-0 widths up to which the gateway events use the larger size factors.
constexpr int32_t SIZEFACTOR_SMALLW = 67;
constexpr int32_t SIZEFACTOR_MIDW = 75;

// The world's size factor for the gateway events, set at the start of every
// month's end.
extern int32_t sizefactor;

// The size factor of a main world of width w: 10, 8 or 5.
int32_t sizefactorof(int32_t w);
// Runs the month's end.
void aftergameturn();
// The world's work of the month's end, in two halves that run one after the
// other inside it (the benchmarks time each half).
void monthworldearly();
void monthworldlate();
