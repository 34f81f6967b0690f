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
// As replacesave, but the hidden file is kept between saves and written over
// in place, then exchanged with path in one step, so that the old save is
// the next one's hidden file: the system then neither takes new room for
// each save nor gives back the old. Where the system cannot exchange two
// files, the hidden file is renamed as replacesave does.
int exchangesave(const char *path, const char *description);
// Rewrites in place only the slot being served in the save that replacesave
// or exchangesave last put at path, for a game that has changed in nothing else since: the
// caller knows that. Refused when any save was written since, the header
// holds anything else new, or the file there is no longer exactly that save
// (another file, length or modification time, or another header). 1 when
// path holds what a full save would now write; 0 when a full save is
// needed.
int patchsaveslot(const char *path, const char *description);
// Reads a whole saved game; above 0 on success.
int load(const char *path, int flag);
