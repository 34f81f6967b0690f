// The configuration file "vrk5config" in the save directory.
#pragma once
#include <cstdint>

constexpr int CONFIGVERSION = 129;
constexpr int CONFIGMINVERSION = 124;
constexpr int CONFIGMODS = 500;          // enabled mods whose names the file keeps
constexpr int CONFIGMODNAME_SIZE = 256;  // the longest name kept, with its end

// The mod table as the configuration file sees it: the file keeps the names
// of the enabled mods, and reading it enables the mods of those names. The
// mod layer installs it; until then no name is written and the names read
// enable nothing.
struct configmodlist {
  int32_t (*count)() = nullptr;          // entries in use, at most CONFIGMODS
  const char *(*name)(int32_t k) = nullptr;
  bool (*enabled)(int32_t k) = nullptr;
  void (*enable)(int32_t k) = nullptr;
};
extern configmodlist configmods;

// Writes the whole file; returns 0, or -1 (reported) when it cannot be written.
int saveconfig();
// Mode 1 reads every setting, mode 2 only the names of the enabled mods.
void loadconfig(int mode);
