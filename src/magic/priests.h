// Priest ceremonies: converting settlements, breaking seals, divine favour,
// crusades and the inquisition, the ceremonies of mastery and bolstering
// devotion; their price table and the armies a crusade and an inquisition
// bring.
#pragma once
#include <cstdint>

constexpr int32_t FX_PRIESTLEVEL = 525;  // the level in "Prayers"
constexpr int32_t PRAYERPATH = 25;
constexpr int32_t MAXSEALS = 7;
constexpr int32_t MAXDEVOTION = 4;
constexpr int32_t CONVERTGROUP = 5;      // people per price unit of a conversion
constexpr int32_t CRUSADEPRIEST = 4;     // priest levels from here on pay the lower crusade prices
constexpr int32_t SEALPRIEST = 2;        // the level that breaks seals, asks favour and bolsters devotion
constexpr int32_t GREATPRIEST = 3;       // the level that calls a crusade or the inquisition
constexpr int32_t MAXCARDINALS = 3;
constexpr int32_t SMP_CEREMONY = 57, SMP_SEAL = 40;

// Ceremony codes.
constexpr int32_t CER_CONVERT = 1, CER_SEAL = 2, CER_FAVOUR = 3, CER_CRUSADE = 4, CER_INQUISITION = 5,
                  CER_ARCHBISHOP = 7, CER_CARDINAL = 8, CER_PONTIFF = 9, CER_DEVOTION = 10;

// The prices of the priest last passed to costel.
struct priestpricerec {
  int32_t convert;  // gold per CONVERTGROUP people
  int32_t sealbase, sealstep;
  int32_t favourbase, favourstep;
  int32_t crusade;
  int32_t inquisition;
  int32_t masterycharge[3];  // while set, the ceremonies of mastery cost their gold
  int32_t devotion;          // relics, times the devotions so far + 1
};
extern priestpricerec priestprices;
constexpr int32_t MASTERYGOLD[3] = {100, 250, 600};

// Fills priestprices for the commander; its priest level.
int32_t costel(int32_t cnr);
// Performs a ceremony; target is the player a crusade is aimed at.
void sum_priest(int32_t ceremony, int32_t cnr, int32_t target);
// The highest priest level among p's living commanders: the level the best
// ceremony of p's can be performed at.
int32_t seatpriestlevel(int32_t p);
void startcrusade(int32_t p, int32_t target);
void callinquisition(int32_t p);
