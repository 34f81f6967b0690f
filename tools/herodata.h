// Loading the class hero table of gamedata/heroes.txt, checked against the
// classes, templates and terrains, and writing it as the compiled-in table.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "classdata.h"
#include "gamedata.h"
#include "turn/heroes.h"

struct herorow {
  int32_t cls, entry;
  classhero h;
};

// Rows in class and entry order; every problem names file, line and field.
bool loadheroes(const std::string &dir, const std::vector<classrow> &classes, const std::vector<monsterrow> &monsters,
                const std::vector<terrainrow> &terrains, std::vector<herorow> &heroes);
// The whole table, every class with its four entries, as code.
void writeheroes(FILE *f, const std::vector<herorow> &heroes);
