// Loading the battle spell table of gamedata/spells.txt with the spell path
// names of gamedata/spellpaths.txt, checking every row against the weapon
// table, and writing both as the compiled-in spell table.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/weapon.h"
#include "gamedata.h"
#include "magic/spelltab.h"

// A spell with the name it keeps and the line of its row.
struct spellrow {
  spelldef s;
  std::string name;
  int32_t line;
};

// Reads and checks the spells: numbers in order from 0, paths 1..69 but 30,
// levels 1..3 that never fall inside a run of one path, weapons by name, and
// extra values that suit their weapon (a count of at least 1 for summoning
// weapons, 0 or a single bit for afflict and bless weapons).
bool loadspells(const std::string &dir, const std::vector<weapon> &weapons, std::vector<spellrow> &spells);
// Reads the names of the spell paths 0..69, one row each in number order.
bool loadspellpaths(const std::string &dir, std::vector<std::string> &paths);
// The spells as telling.txt pins them.
tellingtable spelltelling(const std::vector<spellrow> &spells);
// The compiled-in spell table with its end marker, and the path names, as code.
void writespells(FILE *f, const std::vector<spellrow> &spells, const std::vector<std::string> &paths);
