// Where a computer commander might go: a square of its own where unled troops
// wait to be rallied, a square of its side where its planned ritual can be
// cast, or a foreign square worth taking or an enemy commander worth killing.
// Each scorer scans the map and returns its best score with the square in x,
// y when that beats the best it was given (the rally: 0); otherwise that best,
// with x and y -1.
#pragma once
#include <cstdint>

constexpr int32_t AIGARRISONMIN = 5;       // an own citadel with fewer units keeps them
constexpr int32_t AIRALLYBASE = 100;       // a rally's score before the strength gained
constexpr int32_t AIGOLDRALLYMAX = 200;    // gold counted as troops by a gold-rallying commander
constexpr int32_t AISPECIALLEADER = 75;    // strength added for a unit only such a leader takes
constexpr int32_t AIRITUALSITENEAR = 11;   // the ritual-site scan looks at nearer squares first
constexpr int32_t AIFRIENDLYTHREAT = 15;   // the threat limit per point of the army's strength
constexpr int32_t AICONQUESTSAFE = 900;    // a conquest worth this much ignores threats
constexpr int32_t AILONGWAY = 11;          // ways of this many action points scale the score down

// 0 when commander c cannot take unit u along, 1 when it can, 2 when u
// follows only a leader with a magic that c has.
int32_t aicanlead(int32_t c, int32_t u);
// 1 when a living immortal of p would re-form on (x, y), else 0.
int32_t immortalhomeat(int32_t p, int32_t x, int32_t y);
int32_t rallyscore(int32_t c, int32_t &x, int32_t &y);
int32_t ritualsitescore(int32_t c, int32_t best, int32_t &x, int32_t &y);
int32_t conquestscore(int32_t c, int32_t best, int32_t &x, int32_t &y);
