// The battle-map reader: a battle map fixes the battlefield of a kind of
// site, the structures (walls, gates, towers, trees ...) standing on its
// cells and, in newer files, each cell's ground and marks. Reading one puts
// its structures on the battleground as temporary terrain units, centred on
// a given column, and then fits the ground to the season and the land
// around the battle's square.
//
// The file, little-endian throughout: the magic, the format, from format 2
// the number "Tree" had when the file was written, the width and height;
// structure records (column u16, row i16, template i16) up to a column of
// 0xffff; from format 3 one record per cell, rows outer (its ground i16, and
// from format 4 its mark word i32), and the end marker -555.
#pragma once
#include <cstdint>

constexpr int32_t BATMAPMAGIC = 888444;
constexpr int32_t BATMAPFORMAT = 8;         // the format written today
constexpr int32_t BATMAPOLDTREE = 1137;     // "Tree" in the files without a base word
constexpr uint16_t BATMAPSTRUCTEND = 0xffff;
constexpr int16_t BATMAPEND = -555;
constexpr int16_t BATMAPMAXGROUND = 28;
constexpr int32_t FX_SEASONAL = 1266;       // a structure that winter sweeps away

// The first formats with each part.
constexpr int32_t BATMAPFMT_BASE = 2;
constexpr int32_t BATMAPFMT_CELLS = 3;
constexpr int32_t BATMAPFMT_MARKS = 4;

// Results of readbatmap.
constexpr int32_t BATMAP_READ = 1;
constexpr int32_t BATMAP_BADFILE = 0;   // cannot be opened, a wrong magic or an unknown format
constexpr int32_t BATMAP_BADEND = -1;   // the cells do not end with the end marker

// The ground class of a file of the format in today's numbering.
int16_t batmapground(int16_t ground, int32_t format);
// Reads the battle map onto the battleground, the file's middle column on
// column centre, for a battle on (x, y). The battleground must be cleared
// and batwidth set.
int32_t readbatmap(const char *path, int32_t centre, int32_t x, int32_t y);
// readbatmap, ending the program with "bad -555" (after a warning naming
// the file) for a file whose cells do not end with the end marker: 1 read,
// 0 not.
int32_t loadbatmap(const char *path, int32_t centre, int32_t x, int32_t y);
