/*
 * Defines the globals the generator works on: its table, the three numbers of its state, and the
 * stack of saved states with its count. The header's inline draws read and write that state
 * directly.
 */
#include "runtime/rng.h"
// PLACEHOLDER: being written.
const uint32_t randtab[RANDTABSIZE] = {};
int32_t randpos, randrot;
uint32_t randxor;
randstate randseedstack[RANDSEEDSTACKSIZE];
int32_t randseedcount;
uint32_t rnddraw() { return 0; }
void seedrnd(uint32_t) {}
int32_t rnd(int32_t) { return 0; }
int32_t rolldie(int32_t) { return 1; }
int32_t rolldice(int32_t, int32_t) { return 0; }
int32_t rolldieopen(int32_t) { return 0; }
int32_t rolldiceopen(int32_t, int32_t) { return 0; }
int32_t rolldieopenhalf(int32_t) { return 0; }
int32_t rolldiceopenhalf(int32_t, int32_t) { return 0; }
void pushrandseed() {}
void poprandseed() {}
void seedrandomgenerators() {}
