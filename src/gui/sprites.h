// Sprite files: 38 files of small pictures, read whole on first use.
#pragma once
#include <cstdint>

constexpr int SPRFILES = 38;
constexpr int SPRFILE_TERRAIN = 32;
constexpr int SPRFILE_MONSTER = 33;
constexpr int SPRFILE_ITEM = 2;

extern const char *const sprfilenames[SPRFILES];
extern uint8_t *sprfile[SPRFILES];   // whole file, nullptr until loaded or missing
extern int64_t sprfilelen[SPRFILES];
extern char sprdatapath[2500];

// Empties the table and remembers the folder the files are read from.
void initsprfiles(const char *datapath);
// Loads a sprite file on first use; a missing file leaves its entry empty.
void CacheTRSFile(int file);
