// Compiling the population tables of gamedata/population/: every file there
// is read in name order, each table's steps and rows checked (template names
// and ranks against the monster table, the items given against the item
// table, population strings, counts, owners, and that a table's rows cover
// each value of its draw exactly once), and the whole written as the
// compiled-in population tables.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gamedata.h"
#include "population/poptables.h"

struct popdata {
  std::vector<popexpr> exprs;
  std::vector<popstep> steps;
  std::vector<std::string> texts;  // the text of each step, "" none
  std::vector<poprow> rows;
  std::vector<poptable> tables;
  std::vector<std::string> names;  // of each table
  std::vector<popcase> cases;
  std::vector<std::string> itemnames;  // the magic items a "give" may name
};

// Reads every "*.txt" of dir/population; false when the folder cannot be read.
bool loadpopulation(const std::string &dir, const std::vector<monsterrow> &monsters, popdata &out);
// Compiles the text of one file into out (problems reported and counted);
// the references between tables are settled by finishpopulation.
void parsepopulation(const char *file, const std::string &text, const std::vector<monsterrow> &monsters,
                     popdata &out);
// Settles the tables that steps and terrains name, reporting the unknown ones.
void finishpopulation(popdata &out);
void writepopulation(FILE *f, const popdata &d);
