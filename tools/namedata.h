// Loading the name lists of gamedata/names.txt and writing them as the
// compiled-in name lists.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "units/names.h"

// The entries of every list, in list order.
using namelists = std::vector<std::vector<std::string>>;

bool loadnames(const std::string &dir, namelists &lists);
// The compiled-in lists, each ended by "end", as code.
void writenames(FILE *f, const namelists &lists);
