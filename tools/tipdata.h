// Loading the tips of the turn from gamedata/tips.txt and writing them as the
// two compiled-in tip lists.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct tiplists {
  std::vector<std::string> control, rules;  // the texts, line breaks resolved
};

bool loadtips(const std::string &dir, tiplists &tips);
// Both lists as code, each ended by "end".
void writetips(FILE *f, const tiplists &tips);
