// Loading the ritual table of gamedata/rituals.txt and writing it as the
// compiled-in ritual table.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "magic/rituals.h"

// A ritual with its number and the line of its row.
struct ritualrow {
  ritual r;
  int32_t nr;
  int32_t line;
};

bool loadrituals(const std::string &dir, std::vector<ritualrow> &rituals);
// Whether the ritual has an effect entry of the code.
bool ritualhasfx(const ritual &r, int32_t code);
// The content check of the rows against the rules and the other tables: the
// kinds, players, planes and rituals that effect values name, terrain
// requirements, chance branches with their entries, the monsters of summoning,
// promotion and shape strings with their count forms, and the items of "|"
// strings. Each problem names the file, the line and the field.
void checkrituals(const std::vector<ritualrow> &rituals, const std::vector<std::string> &monsters,
                  const std::vector<std::string> &items);
// The names by number from record 0 to the one before the end record, with
// their lines (0 for the records the compiler writes), for the telling rows.
std::vector<std::pair<std::string, int32_t>> ritualnames(const std::vector<ritualrow> &rituals);
// The compiled-in table: record 0, the rows, blank records between them and
// the end record, as code.
void writerituals(FILE *f, const std::vector<ritualrow> &rituals);
