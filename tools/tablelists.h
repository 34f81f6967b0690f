// Fields of the content tables that hold a list: key=value words, costs, and
// texts separated by ';'. Problems are reported like those of single fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tabletext.h"

// The resource kinds that ritual costs and recruitment extra costs name:
// the player's stocks 0 to 13, then what is counted on the caster's square.
inline constexpr namedvalue costkindnames[] = {
    {"gold", 0},          {"iron", 1},     {"herbs", 2},        {"fungus", 3},   {"sacrifices", 4},
    {"hands", 5},         {"weed", 6},     {"rubies", 7},       {"sapphires", 8}, {"diamonds", 9},
    {"emeralds", 10},     {"trade", 11},   {"relics", 12},      {"lifeforce", 13}, {"humancorpses", 14},
    {"gems", 15},         {"expendables", 16}, {"corpses", 17}, {"goblins", 18},
};

struct keyvalue {
  std::string key, value;
};

struct costpair {
  int32_t kind, amount;
};

// The key=value words of a field, separated by blanks; "-" gives none. False
// after a word without '='.
bool fieldkeyvalues(const tablerow &row, const std::string &text, const char *field, std::vector<keyvalue> &out);
// At most `most` costs kind=amount, each amount 1..hi; "-" gives none.
bool fieldcosts(const tablerow &row, const std::string &text, const char *field, int32_t most, int64_t hi,
                std::vector<costpair> &out);
// At most `most` texts separated by ';', each a name that fits a buffer of
// `size` bytes; "-" gives none.
bool fieldtexts(const tablerow &row, const std::string &text, const char *field, int32_t most, int32_t size,
                std::vector<std::string> &out);
