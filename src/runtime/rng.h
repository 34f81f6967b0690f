// The one game random-number generator and the dice built on it. Its whole
// state is three numbers over a fixed table, so one 32-bit seed replays it.
#pragma once
#include <cstdint>

constexpr int RANDTABSIZE = 500;
constexpr int RANDSEEDSTACKSIZE = 4;

extern const uint32_t randtab[RANDTABSIZE];
extern int32_t randpos;   // 0..499
extern int32_t randrot;   // 0..29
extern uint32_t randxor;

struct randstate {
  int32_t pos;
  int32_t rot;
  uint32_t xr;
};
extern randstate randseedstack[RANDSEEDSTACKSIZE];
extern int32_t randseedcount;

uint32_t rnddraw();           // one raw draw
void seedrnd(uint32_t seed);  // the whole state from one seed
int32_t rnd(int32_t n);       // 0..n-1
int32_t rolldie(int32_t n);   // 1..n
int32_t rolldice(int32_t n, int32_t count);
int32_t rolldieopen(int32_t n);
int32_t rolldiceopen(int32_t n, int32_t count);
int32_t rolldieopenhalf(int32_t n);
int32_t rolldiceopenhalf(int32_t n, int32_t count);
void pushrandseed();
void poprandseed();
// Start-up seeding of the standard generator and the game generator from the
// system random source and the time.
void seedrandomgenerators();
