// Saved games.
#pragma once
#include <cstdint>

constexpr int32_t SAVEMAGIC = 453477;
constexpr int32_t SAVEVERSION = 200;
constexpr int32_t SAVEMARKER = 111;

// Writes the whole game, field by field, to path with a description; 1 when
// every byte reached the file and it closed cleanly, 0 when it could not be
// created or a write or the close failed (what was written then is left).
int savegame(const char *path, const char *description);
// Saves to a file beside path whose name begins with '.', and puts it in
// path's place only when savegame wrote it completely; otherwise the file is
// removed and the old save at path stays as it was. 1 when path holds the
// new save.
int replacesave(const char *path, const char *description);
// Reads a whole saved game; above 0 on success.
int load(const char *path, int flag);
