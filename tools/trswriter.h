// Writing sprite files: a header, one 12-byte directory entry per sprite, the
// label block, then each sprite's pixels in the packed form of 5-6-5 colours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "paint.h"

constexpr uint16_t TRSVERSION = 4;      // 12-byte entries, labels, packed pixels
constexpr int32_t TRSMAXSIDE = 256;     // a size byte of 0 stands for 256
constexpr uint16_t PIX565_SHADOW = 0xf81f;
// The two colours that mark where a terrain sprite gives off smoke: with
// embers, and plain smoke. Ordinary pixels never take them.
constexpr uint16_t PIX565_SMOKEFIRE = 0xe81f;
constexpr uint16_t PIX565_SMOKE = 0xf01f;
// Canvas colours that become the two smoke marks.
constexpr uint32_t SMOKEFIRE_MARK = 0xe800f8;
constexpr uint32_t SMOKE_MARK = 0xf000f8;

struct trslabel {
  std::string name;
  int32_t first;  // the sprite the label stands for
};

struct trsfile {
  std::vector<canvas> sprites;
  std::vector<trslabel> labels;  // labels 1, 2 ... in order
};

// The 5-6-5 value of a canvas pixel; opaque colours never come out as the
// transparent, shadow or smoke values unless they are the smoke marks.
uint16_t pix565(uint32_t px);
// The canvas colour a 5-6-5 value stands for.
uint32_t colourof565(uint16_t v);
std::vector<uint8_t> packtrs(const trsfile &f);
