// Loading the description dictionary of gamedata/descriptions.txt and
// writing it as the compiled-in dictionary.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "content/descriptions.h"

// One entry of the dictionary, in file order: a key (":" and its name) or a
// text, with the line it starts on.
struct descrentry {
  std::string text;
  int32_t line;
  bool key;
};

bool loaddescriptions(const std::string &dir, std::vector<descrentry> &entries);
// The entry of the text that the key names, found the way the game finds it
// (key given without its ':', letter case ignored); -1 when none.
int32_t descrtext(const std::vector<descrentry> &entries, const std::string &key);
// The dictionary as code: "No description", the entries, ":end".
void writedescriptions(FILE *f, const std::vector<descrentry> &entries);
