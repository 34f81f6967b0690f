// The files a battle leaves: the replay file, which fights the same battle
// again, and the statistics files, which count each side's units by
// template before and after the fight. They travel as the attachments of the
// Battle Report messages. A file that cannot be written is skipped with a
// warning; a file that is read is checked before anything of it is used.
#pragma once
#include <cstdint>

constexpr int32_t REPLAYMAGIC = 7820821;
constexpr int32_t STATSMAGIC = 488593;
constexpr int32_t STATSVERSION = 1;
constexpr int32_t STATSTEMPLATES = 5000;   // the arrays loadpartstats fills
constexpr int16_t REPLAYUNITSEND = -2;
constexpr int32_t MAXSEASON = 3;
constexpr int32_t REPLAYREFUSED = -3;      // replayfight: the file was refused, nothing changed
// After the enchantments a replay file holds what the battle reads of the
// game beyond its square, which may change before the battle is watched:
// the marker; for each player whose units fight, in ascending order, its
// number and its whole blessing table (id, value pairs); REPLAYBLESSEND;
// whether snow lay on the square (0 or 1), which the weather around decides;
// the cave walls among the 3 x 3 squares around it (0 to 9), which choose
// its battle map.
// A file without the block replays with the blessings, snow and walls of
// now.
constexpr int32_t REPLAYBLESSMARK = 7820822;
constexpr int32_t REPLAYBLESSEND = -1;
constexpr int32_t REPLAYBLESSVALUEMAX = 1000000;  // beyond any blessing's cap; sums stay in range
constexpr int32_t REPLAYCAVEWALLSMAX = 9;         // all of the 3 x 3 squares
// The largest size of a value in a unit's extra ability slots: beyond any
// number the game writes there (unit and template numbers, months, counts
// and the rituals' values), and small enough that an ability's sum of
// template, items, blessing and slot stays in range.
constexpr int32_t REPLAYUFXVALUEMAX = 1000000;

// Writes the replay file of the running battle to path: 1 written, -1 not
// (warned, and no older file of the name is left).
int32_t savefight(const char *path);
// Writes a statistics file of the running battle's square: 1 written, -1
// not (warned, no older file left).
int32_t savepartstats(const char *path);
// Reads a statistics file into the arrays of STATSTEMPLATES entries, which
// are cleared first; side 0 fills the first two and commanders0, side 1 the
// others. The commander arrays may be null. 0 read (a file cut short keeps
// what was read), -1 refused (arrays zero).
int32_t loadpartstats(const char *path, int32_t *living0, int32_t *kills0, int32_t *living1, int32_t *kills1,
                      int32_t *commanders0, int32_t *commanders1);
// Checks a whole replay file against the world; 0 when it can be replayed,
// else negative with the field that failed (why, when given, of whysize
// bytes) and a warning naming the file.
int32_t checkreplay(const char *path, char *why, int32_t whysize);
// Fights the battle of a replay file again with the display on, the rest of
// the world parked around it, then removes the file: the winner, or
// REPLAYREFUSED when the file failed checkreplay (the world is untouched).
int32_t replayfight(const char *path);
