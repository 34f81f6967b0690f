// The configuration file "vrk5config" in the save directory.
#pragma once

constexpr int CONFIGVERSION = 129;
constexpr int CONFIGMINVERSION = 124;

// Writes the whole file; returns 0, or -1 (reported) when it cannot be written.
int saveconfig();
// Mode 1 reads every setting, mode 2 only the names of the enabled mods.
void loadconfig(int mode);
