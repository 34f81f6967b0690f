/*
 * Fills the squares of Aztlan by matching each terrain number to a named population table and
 * running that table on the square. populateaztlan walks the plane and gives each square to
 * popaztsquare, which filters it and asks azttable for the table's index. The other functions run
 * one named table at a strength chosen by their caller and go through fatalif when the name is
 * unknown, where the walk would pass over the square.
 */
#include "population/otherplanes/aztlanplane.h"

#include <array>
#include <iterator>

#include "population/otherplanes/planewalk.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "units/checker.h"
#include "worldgen/planes.h"

namespace {

// The terrains of Aztlan that call for a group, and their tables.
struct aztcase {
  int16_t terrain;
  const char *table;
};

// The first matching row wins, so a terrain number must stand here once; a second row for it would
// never be reached. Several terrains may share a table, as 5 and 6 do.
constexpr aztcase aztcases[] = {
    {0, "aztplain"},          {2, "aztforest"},        {5, "aztfarm"},         {6, "aztfarm"},
    {7, "azthamlet"},         {18, "aztvillage"},      {19, "aztbattlefield"}, {56, "aztashfield"},
    {78, "azthamlet"},        {107, "aztswamp"},       {115, "aztforest"},     {144, "aztghostfarm"},
    {145, "aztghosthamlet"},  {147, "aztghostvillage"}, {150, "aztshadeland"}, {194, "aztclouds"},
    {204, "aztgateway"},      {254, "aztspire"},       {261, "aztcloudvillage"}, {262, "aztcloudhamlet"},
    {263, "aztrainbow"},      {287, "aztcitysky"},     {288, "aztcityrain"},   {289, "aztcitywar"},
    {290, "aztcitymother"},   {291, "aztcitynight"},   {292, "aztcitydead"},   {296, "aztrainbownorth"},
    {297, "aztrainboweast"},  {298, "aztrainbowsouth"}, {299, "aztrainbowwest"}, {300, "aztstormnorth"},
    {301, "aztstormeast"},    {302, "aztstormsouth"},  {303, "aztstormwest"},
};

int32_t azttablenamed(const char *name) {
  const int32_t t = poptablenamed(name);
  fatalif(t < 0, "popgen, no table %s", name);
  return t;
}

}  // namespace

int32_t azttable(int32_t terrain) {
  // The compiled-in tables never change, so each name is looked up once.
  static const std::array<int32_t, std::size(aztcases)> tables = [] {
    std::array<int32_t, std::size(aztcases)> found{};
    // Slot i belongs to row i of aztcases, which the search below relies on. An unknown name is
    // stored as a negative index without an error.
    for (size_t i = 0; i < found.size(); i++) found[i] = poptablenamed(aztcases[i].table);
    return found;
  }();
  for (size_t i = 0; i < tables.size(); i++)
    if (aztcases[i].terrain == terrain) return tables[i];
  return -1;
}

void popaztvillage(int32_t x, int32_t y, int32_t s) { popruntable(azttablenamed("popaztvillage"), x, y, s); }

void popaztghosts(int32_t x, int32_t y, int32_t s) { popruntable(azttablenamed("popaztghosts"), x, y, s); }

void popaztswamp(int32_t x, int32_t y, int32_t s) { popruntable(azttablenamed("popaztswamp"), x, y, s); }

void popaztsky(int32_t x, int32_t y, int32_t s) { popruntable(azttablenamed("popaztsky"), x, y, s); }

void popaztcloud(int32_t x, int32_t y, int32_t s) { popruntable(azttablenamed("popaztcloud"), x, y, s); }

void popaztpriests(int32_t x, int32_t y, int32_t s) { popruntable(azttablenamed("popaztpriests"), x, y, s); }

void popaztsquare(int32_t x, int32_t y) {
  if (!openforindependents(x, y)) return;
  const int32_t table = azttable(squares[x][y].terrain);
  // A negative index means either no row for the terrain or no table of that name.
  if (table >= 0) popruntable(table, x, y, 0);
}

void populateaztlan() {
  logdebug1("populateaztlan\n");
  bc("paz", debuglevel);
  walkplane(PLANE_AZTLAN, popaztsquare);
}
