// When a list kept through a fight must be built anew: opens nest, the
// first open and the last close drop it, and the first asking in between
// builds it.
#pragma once
#include <cstdint>

struct fightlist {
  int32_t opens = 0;
  bool built = false;

  void open() {
    if (opens++ == 0) built = false;
  }
  void close() {
    if (opens > 0 && --opens == 0) built = false;
  }
  bool isopen() const { return opens > 0; }
};
