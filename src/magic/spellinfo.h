// The spell lines of the unit statistics window: the spell's weapon with its
// extra value, then a line for each of its bits. The window shows them
// through the hooks below; without a window nothing is shown.
#pragma once
#include <cstdint>

constexpr int32_t SPELLINFOLINES = 6;  // one per bit that has a line

// The weapon lines (the weapon with the extra value added, then its
// follow-up effects), installed by the weapon descriptions.
extern void (*spellweaponlineshook)(int32_t wnr, int64_t extra);
// One line of the statistics page being built, indented like the weapon lines.
extern void (*spellinfolinehook)(const char *line);

// The bit lines of a spell in the order the window shows them; their count.
int32_t spellbitlines(int32_t spell, const char *lines[SPELLINFOLINES]);
// Adds the spell's lines to the statistics page being built.
void drawspellinfo(int32_t spell);
