// Saved games.
#pragma once

// Reads a whole saved game; above 0 on success.
int load(const char *path, int flag);
