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

struct tablerow;

bool loadweapons(const std::string &dir, std::vector<weapon> &weapons);
// The number of the weapon of a name, -1 none.
int32_t findweapon(const std::vector<weapon> &weapons, const std::string &name);
// The id of an ability key of a row: a keyword, "power" and a magic path, or a
// bare id; 0 after reporting a bad key.
int32_t abilityid(const tablerow &row, const std::string &key);

struct abilitypair {
  int32_t id;
  int32_t value;
};
// The ability=value pairs of a field ("-" for none); a malformed pair, an
// unknown ability or a value of 0 is reported and left out.
std::vector<abilitypair> abilitypairs(const tablerow &row, const std::string &text);
bool loadspritesections(const std::string &dir, std::vector<spritesection> &sections);
bool loadmonsters(const std::string &dir, const std::vector<weapon> &weapons,
                  const std::vector<spritesection> &sections, std::vector<monsterrow> &monsters);
bool loadterrains(const std::string &dir, std::vector<terrainrow> &terrains);
// The weapons as telling.txt pins them: names and lines of weapons.txt.
tellingtable weapontelling(const std::string &dir);
// The references between templates and weapons that the compiler cannot see
// row by row: the templates that summoning and polymorphing weapons name (and
// the sea's stand-ins of summoned snakes, wolves and scorpions), the
// neighbouring rows that shapes, growth, looks and ruins point at, and a
// phantasm template for every level a releaser releases. Reports each problem
// with file and line.
void checkmonsterreferences(const std::string &dir, const std::vector<weapon> &weapons,
                            const std::vector<monsterrow> &monsters);
// The battle abilities and attributes that some template must carry, and the
// pairs of them a body needs: reports each missing one and each wrong row.
void checkbattleabilities(const std::vector<weapon> &weapons, const std::vector<monsterrow> &monsters);
// The templates that change or escape death and those that effects name by
// their names: a second shape fits where its first stood, lives again only on
// one unique template, a divine form has its Legion of Gods, a phantasm is a
// creature of the battle, and summons and polymorphs make creatures that can
// stand and fall. Reports each problem with file and line.
void checkshapesandsummons(const std::string &dir, const std::vector<weapon> &weapons,
                           const std::vector<monsterrow> &monsters);
// Compares the rows that other rules find by number with their expected names;
// a row "any" asks only that some row holds the name.
void checktellingrows(const std::string &dir, const std::vector<tellingtable> &tables);
