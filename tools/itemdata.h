// Loading the magic-item table of gamedata/items.txt and writing it as the
// compiled-in item table.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "battle/weapon.h"
#include "units/items.h"

// An item with the line of its row.
struct itemrow {
  itemdef item;
  int32_t line;
};

// Weapons are named by their rows in weapons.txt.
bool loaditems(const std::string &dir, const std::vector<weapon> &weapons, std::vector<itemrow> &items);
// The compiled-in item table with its end row, as code.
void writeitems(FILE *f, const std::vector<itemrow> &items);
