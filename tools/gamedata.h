// Loading the content tables of gamedata/ into the game's own records. The
// table compiler writes the records out as code; the asset generator draws
// the unit sprites from the same rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/weapon.h"
#include "units/montab.h"
#include "world/terrain.h"

// How the asset generator draws the pictures of a sprite section.
enum spritestyle : int32_t { STYLE_FIGURE, STYLE_BEAST, STYLE_FLYER, STYLE_BLOB, STYLE_BLOCK, STYLE_PLANT };

struct spritesection {
  std::string name;
  spritestyle style;
  uint32_t colour;  // 0xRRGGBB
};

// A template with what the asset generator needs beside the record.
struct monsterrow {
  monster m;
  int32_t line;      // line in the table file
  int32_t section;   // index into the sprite sections
  int32_t offset;    // sprite within the section
  int32_t bodyw;     // battlefield squares the picture is drawn for
  int32_t bodyh;
};

// A terrain type with the line of its row.
struct terrainrow {
  terrain t;
  int32_t line;
};

// A table whose rows telling.txt may pin by number: its name there, its file,
// how many rows it may hold, and the name and file line of each row.
struct tellingtable {
  const char *table;
  const char *file;
  int32_t maxrows;
  std::vector<std::pair<std::string, int32_t>> rows;
};

bool loadweapons(const std::string &dir, std::vector<weapon> &weapons);
bool loadspritesections(const std::string &dir, std::vector<spritesection> &sections);
bool loadmonsters(const std::string &dir, const std::vector<weapon> &weapons,
                  const std::vector<spritesection> &sections, std::vector<monsterrow> &monsters);
bool loadterrains(const std::string &dir, std::vector<terrainrow> &terrains);
// Compares the rows that other rules find by number with their expected names.
void checktellingrows(const std::string &dir, const std::vector<tellingtable> &tables);
