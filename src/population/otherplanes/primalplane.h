// The population of the Primal Plane when a new world is set up: its beasts,
// fair folk, Fir Bolg, giants and sea groups, the Beholders of its ancient
// forests, the Horned God with the beasts of his forest, the garrisons of its
// palaces, cities and citadels, and after the walk its gods and great
// spirits, each on a square of its own terrain. The groups are population
// tables (gamedata/population/primal.txt); this walk hands each square to
// the table of its terrain and places the Horned God, the Beholders and the
// gods itself.
#pragma once
#include <cstdint>

constexpr int32_t PRIMALGODS = 20;  // the rows of gods and great spirits

// The table of a terrain in the Primal walk, -1 none (the ancient forests
// and the Forest of the Horned One are placed by the walk itself).
int32_t primtable(int32_t terrain);
// The terrain whose square a god row draws, -1 for a row out of range.
int32_t primgodterrain(int32_t row);
// Beasts of the forests of strength s; roams.
void popprimforest(int32_t x, int32_t y, int32_t s);
// A grove of strength s; holds, roams or opens the square by its row.
void popprimgrove(int32_t x, int32_t y, int32_t s);
// A Fir Bolg or Sidhe war band of strength s; holds.
void popprimfirbolg(int32_t x, int32_t y, int32_t s);
// Beasts of the sea of strength s; roams.
void popprimsea(int32_t x, int32_t y, int32_t s);
// An ancient forest: its grove, then a Beholder who gathers the leaderless
// beasts of the square.
void popprimancientforest(int32_t x, int32_t y);
// The Forest of the Horned One: the Horned God with his deer, boars,
// serpents and a forest group, all following him; roams.
void pophornedgod(int32_t x, int32_t y);
// Sets each god and great spirit down on a random square of its terrain on
// the Primal Plane; a row whose terrain the plane lacks places nothing.
void popprimgods();
// Populates one square of the walk: squares with the start flag, owned by a
// slot other than the independents or with units are left alone.
void popprimsquare(int32_t x, int32_t y);
// Populates the Primal Plane once for a new world: the walk, then the gods.
void populateprimal();
