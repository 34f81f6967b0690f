// Battle-map files written by the tests themselves: the header, structure
// records, cell records and the end marker, little-endian, each part as a
// test wants it, so that whole, cut and damaged files can be made alike.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct batmapstruct {
  uint16_t col;
  int16_t row;
  int16_t mnr;
};

struct batmapcellrec {
  int16_t ground;
  int32_t mark;
};

inline void batmapput(std::string &b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A file of the format: the base word from format 2, the cells (ground only
// in format 3) from format 3 with the end marker given.
inline std::string batmapbytes(int32_t format, int32_t base, int32_t width, int32_t height,
                               const std::vector<batmapstruct> &structures,
                               const std::function<batmapcellrec(int32_t col, int32_t row)> &cell,
                               int16_t endmarker = -555) {
  std::string b;
  batmapput(b, 888444, 4);
  batmapput(b, static_cast<uint32_t>(format), 4);
  if (format >= 2) batmapput(b, static_cast<uint32_t>(base), 4);
  batmapput(b, static_cast<uint32_t>(width), 4);
  batmapput(b, static_cast<uint32_t>(height), 4);
  for (const batmapstruct &s : structures) {
    batmapput(b, s.col, 2);
    batmapput(b, static_cast<uint16_t>(s.row), 2);
    batmapput(b, static_cast<uint16_t>(s.mnr), 2);
  }
  batmapput(b, 0xffff, 2);
  if (format < 3) return b;
  for (int32_t r = 0; r < height; r++)
    for (int32_t c = 0; c < width; c++) {
      const batmapcellrec rec = cell(c, r);
      batmapput(b, static_cast<uint16_t>(rec.ground), 2);
      if (format >= 4) batmapput(b, static_cast<uint32_t>(rec.mark), 4);
    }
  batmapput(b, static_cast<uint16_t>(endmarker), 2);
  return b;
}

// Cells of one ground and no marks.
inline std::function<batmapcellrec(int32_t, int32_t)> plaincells(int16_t ground) {
  return [ground](int32_t, int32_t) { return batmapcellrec{ground, 0}; };
}
