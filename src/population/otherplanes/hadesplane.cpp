#include "population/otherplanes/hadesplane.h"

#include <array>
#include <iterator>

#include "classes/players.h"
#include "population/otherplanes/planewalk.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/checker.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t CORPSES_HUMANOID = -2;  // sqcorpses' kind for every humanoid kind

// The terrains of Hades that call for a group, and their tables.
struct hadescase {
  int16_t terrain;
  const char *table;
};

constexpr hadescase hadescases[] = {
    {12, "hadesmountains"},     {13, "hadeslibrary"},   {14, "hadesironmine"},
    {15, "hadessilvermine"},    {16, "hadesgraveyard"}, {19, "hadesgraveyard"},
    {33, "hadesgoldstream"},    {34, "hadesgoldmine"},  {36, "hadeswoods"},
    {37, "hadeswoods"},         {40, "hadesgems"},      {41, "hadesgems"},
    {42, "hadesgems"},          {43, "hadesgems"},      {48, "hadesbridge"},
    {49, "hadesbridge"},        {65, "hadescitadel"},   {88, "hadesacademy"},
    {104, "hadespit"},          {105, "hadescoalmine"}, {144, "ghostfarm"},
    {145, "ghosthamlet"},       {147, "ghostvillage"},  {148, "ghosttown"},
    {149, "cityofthedead"},     {150, "shadeland"},     {180, "ghostcapitolium"},
    {181, "ghostslums"},        {182, "ghosttempledistrict"}, {183, "ghosttradedistrict"},
    {224, "sheoltemple"},       {323, "ghostport"},     {324, "ghostport"},
    {325, "ghostport"},         {326, "ghostport"},
};

// The dark towers, dark citadels and tower bridges: wraith towers.
constexpr int16_t towerterrains[] = {151, 152, 168, 169};

int32_t hadestablenamed(const char *name) {
  const int32_t t = poptablenamed(name);
  fatalif(t < 0, "popgen, no table %s", name);
  return t;
}

bool istower(int32_t terrain) {
  for (int16_t t : towerterrains)
    if (t == terrain) return true;
  return false;
}

}  // namespace

int32_t hadestable(int32_t terrain) {
  // The compiled-in tables never change, so each name is looked up once.
  static const std::array<int32_t, std::size(hadescases)> tables = [] {
    std::array<int32_t, std::size(hadescases)> found{};
    for (size_t i = 0; i < found.size(); i++) found[i] = poptablenamed(hadescases[i].table);
    return found;
  }();
  for (size_t i = 0; i < tables.size(); i++)
    if (hadescases[i].terrain == terrain) return tables[i];
  return -1;
}

void popuwshades(int32_t x, int32_t y, int32_t s) { popruntable(hadestablenamed("popuwshades"), x, y, s); }

void popuwtower(int32_t x, int32_t y, int32_t s) {
  logdebug1("  popuwtower %d %d %d\n", x, y, s);
  popruntable(hadestablenamed("popuwtower"), x, y, s);
}

void popuwmine(int32_t x, int32_t y, int32_t s) { popruntable(hadestablenamed("popuwmine"), x, y, s); }

void popuwcity(int32_t x, int32_t y, int32_t s) { popruntable(hadestablenamed("popuwcity"), x, y, s); }

void popuwancestors(int32_t x, int32_t y, int32_t s) { popruntable(hadestablenamed("popuwancestors"), x, y, s); }

int32_t mainworldcorpses(int32_t x, int32_t y) {
  if (PLANE_HADES > planelast) return 0;
  const plane &hades = planes[PLANE_HADES], &main = planes[PLANE_VELTMARK];
  // Outside the scanned world sqcorpses finds none.
  return sqcorpses(x - hades.x0 + main.x0, y - hades.y0 + main.y0, CORPSES_HUMANOID);
}

void popuwcorpses(int32_t x, int32_t y) {
  const int32_t t = mainworldcorpses(x, y);
  if (t < CORPSESPERSPIRIT || !onmap(x, y)) return;
  // The spirits take the square as the case left it: a roaming group's
  // square stays open, a held one held.
  const int32_t held = (squares[x][y].spec & SQ_HOLD) != 0;
  populate(x, y, "Dispossessed Spirit", t / CORPSESPERSPIRIT, PL_HADES, -1);
  setholdit(x, y, held);
}

bool hadesfree(int32_t x, int32_t y) {
  if (!onmap(x, y) || x >= MAPW || y >= MAPH) return false;
  // Hades' own squares are populated like unowned ones; the start flag is
  // not looked at.
  const int32_t owner = squares[x][y].owner;
  if (owner >= 0 && owner != PL_INDEPENDENTS && owner != PL_HADES) return false;
  return squnits[x][y] == 0;
}

void pophadessquare(int32_t x, int32_t y) {
  if (!hadesfree(x, y)) return;
  const int32_t terrain = squares[x][y].terrain;
  if (istower(terrain)) {
    popuwtower(x, y, rolldiceopen(5, 2));
  } else {
    const int32_t table = hadestable(terrain);
    if (table >= 0) popruntable(table, x, y, 0);
  }
  popuwcorpses(x, y);
}

void populateunderworld() {
  logdebug1("populateunderworld\n");
  bc("pu", debuglevel);
  walkplane(PLANE_HADES, pophadessquare);
  bc("pu2", debuglevel);
}
