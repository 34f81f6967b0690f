// Writing pictures: Truevision TGA (run-length encoded, 24 or 32 bits), the
// window icon's BMP, and PNG for the contact sheets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "paint.h"

struct image {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows from the top
};

image newimage(int32_t w, int32_t h);
void putrgba(image &im, int32_t x, int32_t y, uint32_t rgbcolour, int32_t alpha);
// The canvas as a picture: empty pixels transparent black, shadows black at
// half opacity.
image imageof(const canvas &c);

std::vector<uint8_t> tgafile(const image &im, bool withalpha);
std::vector<uint8_t> bmpfile(const image &im);
std::vector<uint8_t> pngfile(const image &im);
