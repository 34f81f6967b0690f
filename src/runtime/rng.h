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
  // Equal states: nothing was drawn between two readings of the generator.
  bool operator==(const randstate &) const = default;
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

constexpr int32_t RANDROTATIONS = 30;   // turns of the rotation before the xor word moves
constexpr uint32_t RANDXORSTEP = 4129;  // what the xor word gains each time the rotation wraps

// One raw draw from the state s, moving s on. Inline because world creation
// and battles draw millions of times; a loop that draws from a local copy
// keeps the state in registers.
inline uint32_t rnddrawfrom(randstate &s) {
  const uint32_t t = randtab[s.pos];
  const uint32_t r = static_cast<uint32_t>(s.rot);
  // Shifting left by 30 - r rather than 32 - r is deliberate: the spilled bits
  // land in bits 30 and 31 and are ORed in, so this is not a true rotation.
  const uint32_t value = ((t >> r) | (t << (30 - r))) ^ s.xr;
  if (++s.pos >= RANDTABSIZE) {
    s.pos = 0;
    if (++s.rot >= RANDROTATIONS) {
      s.rot = 0;
      s.xr += RANDXORSTEP;
    }
  }
  return value;
}

// The state n >= 0 draws after s, reached without drawing.
inline randstate rndstateafter(const randstate &s, int64_t n) {
  const int64_t at = s.pos + int64_t{s.rot} * RANDTABSIZE + n;
  const int64_t turns = at / RANDTABSIZE;
  return {static_cast<int32_t>(at % RANDTABSIZE), static_cast<int32_t>(turns % RANDROTATIONS),
          s.xr + static_cast<uint32_t>(RANDXORSTEP * static_cast<uint64_t>(turns / RANDROTATIONS))};
}

// The game generator's state, and setting it back.
inline randstate rndstate() { return {randpos, randrot, randxor}; }
inline void setrndstate(const randstate &s) {
  randpos = s.pos;
  randrot = s.rot;
  randxor = s.xr;
}

// One raw draw of the game generator.
inline uint32_t rnddraw() {
  randstate s = rndstate();
  const uint32_t value = rnddrawfrom(s);
  setrndstate(s);
  return value;
}

// Moves the game generator on by n >= 0 draws without drawing them.
inline void skiprnd(int64_t n) { setrndstate(rndstateafter(rndstate(), n)); }

// 0..n-1; no draw when n is below 2.
inline int32_t rnd(int32_t n) {
  if (n < 2) return 0;
  return static_cast<int32_t>(rnddraw() % static_cast<uint32_t>(n));
}

// rnd(n) drawn from the state s.
inline int32_t rndfrom(randstate &s, int32_t n) {
  if (n < 2) return 0;
  return static_cast<int32_t>(rnddrawfrom(s) % static_cast<uint32_t>(n));
}
