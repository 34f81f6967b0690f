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

void seedrnd(uint32_t seed);  // the whole state from one seed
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

// One raw draw. Inline because world creation and battles draw millions of
// times.
inline uint32_t rnddraw() {
  const uint32_t t = randtab[randpos];
  const uint32_t r = static_cast<uint32_t>(randrot);
  // Shifting left by 30 - r rather than 32 - r is deliberate: the spilled bits
  // land in bits 30 and 31 and are ORed in, so this is not a true rotation.
  const uint32_t value = ((t >> r) | (t << (30 - r))) ^ randxor;
  const int32_t oldpos = randpos++;
  if (oldpos >= RANDTABSIZE - 1) {
    randpos = 0;
    const int32_t oldrot = randrot++;
    if (oldrot >= 29) {
      randrot = 0;
      randxor += 4129;
    }
  }
  return value;
}

// 0..n-1; no draw when n is below 2.
inline int32_t rnd(int32_t n) {
  if (n < 2) return 0;
  return static_cast<int32_t>(rnddraw() % static_cast<uint32_t>(n));
}
