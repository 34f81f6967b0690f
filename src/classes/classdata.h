// Classes and their recruitment lists, compiled in; mods change run-time
// copies of them.
#pragma once
#include <cstdint>

constexpr int MAXCLASSES = 200;
constexpr int MAXRECRUITS = 128;  // per class; the last stays the end marker
constexpr int CLASSNAME_SIZE = 64;
constexpr int CLASSDESCR_SIZE = 4096;
constexpr int CLASSFX = 16;

// The fields of a class that start-up and the listings read; the record
// grows with the class rules.
struct classdef {
  char name[CLASSNAME_SIZE];
  int16_t hometerr;              // -1 in the record after the last class
  int32_t classfx[CLASSFX][2];   // (parameter key, value) pairs
  char descr[CLASSDESCR_SIZE];   // the class's own description, empty when none
};

struct recruitrec {
  char name[64];       // empty ends a list
  int16_t chance;      // 100 or more: always offered
  int16_t nbr;         // units per purchase, -1 a commander
  int16_t gold, iron;
  int32_t kind;
  int16_t xcost[2][2];  // (cost kind, amount), kind -1 ends
  char limiter[4][64];
};

extern classdef classtab[MAXCLASSES];
extern classdef classorig[MAXCLASSES];
extern recruitrec recruittab[MAXCLASSES][MAXRECRUITS];
extern int32_t classlast;
extern float pcolortab[32][3];

// Counts the classes before the end marker.
void countclasses();
// The n-th value of a class's parameters with this key; 0 when none.
int getclassfx(int cl, int key, int n);
