// How an automatic game went: the computer players' strengths every tenth
// month, the forced end of a long game with the strongest contender as its
// winner, and the winner's summary on the standard output and appended to
// "autostats.txt" in the current folder.
#pragma once
#include <cstdint>

constexpr int32_t AUTORUN_TABLEMONTHS = 10;  // months between two strength tables
constexpr int32_t AUTORUN_LASTMONTH = 250;   // from this month on the strongest contender wins
constexpr int32_t AUTORUN_PLACES = 3;

// The sum of the strengths of the slot's living units at their hit points.
int32_t playerstrength(int32_t p);
// The first, second and third strongest contenders (human, computer and
// own network seat) of a strength above 0, -1 for an empty place; the lower
// slot ranks higher on equal strength.
void rankcontenders(int32_t place[AUTORUN_PLACES]);
// The month change of an automatic game: the strength table and the forced end.
void autorunmonth();
// Prints the result of the game and appends it to the results file.
void autorunresults();
