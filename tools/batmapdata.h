// Compiling the battle-map sources of gamedata/batmaps/: one text file per
// site with the width, the 20 rows of ground (one character a cell, each
// character given a ground class by the file's own key), the pieces that
// stand on the field by template name and the cell marks by keyword. The
// asset generator writes each as "<name>.vrkm" into the data directory's
// batmaps folder, in the newest file format, and draws it for review.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "gamedata.h"

constexpr int32_t BATMAPSRCROWS = BATROWS;
constexpr int32_t BATMAPSRCLEAST = MINBATWIDTH;
constexpr int32_t BATMAPSRCMAXWIDTH = EDITORBATWIDTH;

// A cell mark of the sources: its keyword and the cell-flag bits it sets.
struct batmapmark {
  const char *name;
  uint32_t bits;
};
inline constexpr batmapmark batmapmarks[] = {
    {"wallline", BSQ_WALLLINE},   // magic walls are laid from here
    {"torment", BSQ_TORMENT},     // first line of a wall of torment (or a mirror wall)
    {"torment2", BSQ_TORMENT2},   // second line of a wall of torment
    {"mage", BSQ_INNER},          // a defender's mage post
    {"nodeploy", BSQ_NODEPLOY},   // nobody starts here
    {"catapult", BSQ_CATAPULT},   // a catapult post
    {"notrees", BSQ_NOTREES},     // no random trees or plants
    {"guard", BSQ_GUARD},         // a front-rank post of the defenders
    {"effigy", BSQ_EFFIGY},       // an effigy or mirror post
};

struct batmappiece {
  int32_t col, row, mnr;
};

// One compiled map.
struct batmapsrc {
  std::string name;                 // the file name without folder and ".txt"
  int32_t width = 0;
  std::vector<int16_t> ground;      // BATMAPSRCROWS x width, rows outer
  std::vector<uint32_t> marks;      // likewise
  std::vector<batmappiece> pieces;  // in the order of the source
};

// The least width of the battlefield that shows a map: the few maps that
// need more room than the narrowest battlefield name their own.
int32_t batmapleastwidth(const std::string &name);
// The template number of a piece name, with the prefix "N:" choosing the
// N-th template of the name counting from 0; -1 when there is none.
int32_t batmaptemplate(const std::vector<monsterrow> &monsters, const std::string &name);
// Compiles the text of one source (file names it in messages); every problem
// is reported with file, line and field and counted in tableerrors. False
// when there was any.
bool compilebatmap(const char *file, const std::string &text, const std::vector<monsterrow> &monsters,
                   batmapsrc &out);
// The bytes of the map file, structures numbered against the number "Tree"
// has in the template table.
std::vector<uint8_t> batmapfilebytes(const batmapsrc &map, int32_t tree);
// Compiles every "*.txt" of dir/batmaps in name order; false when the folder
// cannot be read or any source has a problem.
bool loadbatmapsources(const std::string &dir, const std::vector<monsterrow> &monsters,
                       std::vector<batmapsrc> &out);
