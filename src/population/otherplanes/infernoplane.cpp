/*
 * Fills the Inferno's squares by looking up each terrain in a list of named population tables and
 * running the match at strength 0. populateinferno drives the walk, and popinfernosquare decides
 * which squares qualify. A separate pair of functions counts three kinds of ground around a square
 * and reduces the counts to one verdict on its surroundings.
 */
#include "population/otherplanes/infernoplane.h"

#include <array>
#include <iterator>

#include "classes/players.h"
#include "population/otherplanes/planewalk.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "units/checker.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// The terrains of Inferno that call for a group, and their tables.
struct infernocase {
  int16_t terrain;
  const char *table;
};

// Keep each terrain to one row, since the search stops at the first match; terrains 40 to 43 show
// several sharing a table.
constexpr infernocase infernocases[] = {
    {12, "infernomountains"},
    {14, "infernoironmine"},
    {15, "infernosilvermine"},
    {36, "infernowoods"},
    {37, "infernowoods"},
    {40, "infernogems"},
    {41, "infernogems"},
    {42, "infernogems"},
    {43, "infernogems"},
    {48, "infernobridge"},
    {49, "infernobridge"},
    {53, "infernomagma"},
    {54, "infernofrost"},
    {55, "infernowaste"},
    {56, "infernoash"},
    {57, "infernotower"},
    {58, "cityofsinners"},
    {59, "villageofthedamned"},
    {60, "demonlordcourt"},
    {61, "dukeofhellcourt"},
    {62, "archdevilcourt"},
    {63, "goatsuncourt"},
    {64, "fraudcourt"},
    {102, "infernovolcano"},
    {104, "infernopit"},
    {105, "infernocoalmine"},
    {107, "infernoswamp"},
    {140, "infernalcapitolium"},
    {141, "districtofsin"},
    {142, "districtofblasphemy"},
    {143, "districtoffraud"},
    {168, "infernotowerbridge"},
    {169, "infernotowerbridge"},
    {205, "infernalpit"},
    {270, "sinnerspit"},
    {332, "infernoabandonedmine"},
    {336, "ovenofsins"},
};

}  // namespace

infernoblock infernoblockcount(int32_t x, int32_t y) {
  infernoblock b{0, 0, 0};
  // The block has sides of 2 * INFERNOBLOCK + 1 squares and counts the centre too.
  for (int32_t dx = -INFERNOBLOCK; dx <= INFERNOBLOCK; dx++)
    for (int32_t dy = -INFERNOBLOCK; dy <= INFERNOBLOCK; dy++) {
      const int32_t ax = x + dx, ay = y + dy;
      // Must come before the read of squares. Near an edge the counts simply come from fewer
      // squares.
      if (!onmap(ax, ay) || ax >= MAPW || ay >= MAPH) continue;
      const int32_t t = squares[ax][ay].terrain;
      if (t == TERR_FROZENWASTE) b.frozen++;
      else if (t == TERR_INFERNALWASTE) b.infernal++;
      else if (t == TERR_MAGMA) b.magma++;
    }
  return b;
}

int32_t infernosurroundings(int32_t x, int32_t y) {
  const infernoblock b = infernoblockcount(x, y);
  // Ties go to the earlier test, and frozen is weighed against infernal alone: frozen 2, infernal
  // 1, magma 9 gives FROZEN, while frozen 1, infernal 4, magma 5 gives FIERY. The tests for at
  // least 1 stop 0 >= 0 from matching.
  if (b.frozen >= 1 && b.frozen >= b.infernal) return INFERNOSURR_FROZEN;
  if (b.infernal >= 1 && b.infernal >= b.magma) return INFERNOSURR_INFERNAL;
  if (b.magma >= 1) return INFERNOSURR_FIERY;
  // Reached just when all three counts are 0.
  return INFERNOSURR_PLAIN;
}

int32_t infernotable(int32_t terrain) {
  // The compiled-in tables never change, so each name is looked up once.
  static const std::array<int32_t, std::size(infernocases)> tables = [] {
    std::array<int32_t, std::size(infernocases)> found{};
    // A name without a table leaves a negative index, which popinfernosquare treats like a terrain
    // without a row.
    for (size_t i = 0; i < found.size(); i++) found[i] = poptablenamed(infernocases[i].table);
    return found;
  }();
  for (size_t i = 0; i < tables.size(); i++)
    if (infernocases[i].terrain == terrain) return tables[i];
  return -1;
}

void popinfernosquare(int32_t x, int32_t y) {
  if (!onmap(x, y)) return;
  // The owner test below wants an exact match, so a square with a negative owner is skipped,
  // though popcelestialsquare would accept one.
  const square &sq = squares[x][y];
  // Unlike the main world, the Inferno's own squares are populated too, and
  // the start flag is not looked at.
  if (sq.owner != PL_INDEPENDENTS && sq.owner != PL_INFERNO) return;
  if (squnits[x][y] != 0) return;
  const int32_t table = infernotable(sq.terrain);
  if (table >= 0) popruntable(table, x, y, 0);
}

void populateinferno() {
  logdebug1("populateinferno\n");
  bc("pi", debuglevel);
  walkplane(PLANE_INFERNO, popinfernosquare);
  bc("pi2", debuglevel);
}
