#include "population/otherplanes/primalplane.h"

#include <array>
#include <iterator>

#include "classes/mapsetup.h"
#include "population/otherplanes/planewalk.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/checker.h"
#include "units/unitstore.h"
#include "world/randloc.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

namespace {

constexpr int16_t TERR_ANCIENTFOREST = 4;
constexpr int16_t TERR_HORNEDFOREST = 293;
constexpr int32_t ELDERBEHOLDERCHANCE = 5;  // percent of the ancient forests' Beholders that are elder

// The terrains of the Primal Plane that call for a group, and their tables.
struct primcase {
  int16_t terrain;
  const char *table;
};

constexpr primcase primcases[] = {
    {0, "primplain"},            {2, "primforest"},          {5, "primfarm"},           {6, "primfarm"},
    {7, "primhamlet"},           {10, "primlake"},           {11, "primlake"},          {12, "primhills"},
    {18, "primvillage"},         {24, "primdarkcitadel"},    {27, "primsea"},           {34, "primgoldmine"},
    {68, "primsea"},             {69, "primsea"},            {73, "primhills"},         {78, "primhamlet"},
    {89, "primcolumn"},          {90, "primstones"},         {91, "primstones"},        {107, "primswamp"},
    {114, "primmaharaja"},       {115, "primforest"},        {116, "primdestroyedjungle"}, {119, "primsavanna"},
    {156, "primcrystalpalace"},  {170, "primgemdeposit"},    {171, "primgemdeposit"},   {172, "primgemdeposit"},
    {173, "primgemdeposit"},     {196, "primcrystalforest"}, {238, "primprimalforest"}, {284, "primfaircourt"},
    {286, "primfaircourt"},      {294, "primwildforest"},    {329, "primbronzecastle"}, {334, "primeruption"},
    {349, "primenchantedjungle"}, {351, "primcityofdarkness"}, {352, "primdanavas"},     {353, "primdaityas"},
};

// The terrain of each row of the gods' table, in the order they are set down.
constexpr std::array<int16_t, PRIMALGODS> godterrains = {284, 284, 284, 222, 286, 294, 294, 294, 295, 238,
                                                         156, 114, 24,  119, 351, 351, 352, 352, 353, 353};

int32_t primtablenamed(const char *name) {
  const int32_t t = poptablenamed(name);
  fatalif(t < 0, "popgen, no table %s", name);
  return t;
}

}  // namespace

int32_t primtable(int32_t terrain) {
  // The compiled-in tables never change, so each name is looked up once.
  static const std::array<int32_t, std::size(primcases)> tables = [] {
    std::array<int32_t, std::size(primcases)> found{};
    for (size_t i = 0; i < found.size(); i++) found[i] = poptablenamed(primcases[i].table);
    return found;
  }();
  for (size_t i = 0; i < tables.size(); i++)
    if (primcases[i].terrain == terrain) return tables[i];
  return -1;
}

int32_t primgodterrain(int32_t row) { return row >= 0 && row < PRIMALGODS ? godterrains[row] : -1; }

void popprimforest(int32_t x, int32_t y, int32_t s) { popruntable(primtablenamed("popprimforest"), x, y, s); }

void popprimgrove(int32_t x, int32_t y, int32_t s) { popruntable(primtablenamed("popprimgrove"), x, y, s); }

void popprimfirbolg(int32_t x, int32_t y, int32_t s) { popruntable(primtablenamed("popprimfirbolg"), x, y, s); }

void popprimsea(int32_t x, int32_t y, int32_t s) { popruntable(primtablenamed("popprimsea"), x, y, s); }

void popprimancientforest(int32_t x, int32_t y) {
  const int32_t w = mapsetup.indepstrength;
  popprimgrove(x, y, rolldiceopen(10 * w, 2));
  const char *beholder = rnd(100) < ELDERBEHOLDERCHANCE ? "Elder Beholder" : "Beholder";
  const int32_t u = populate(x, y, beholder, POP_COMMANDER, PL_INDEPENDENTS, -1);
  // The grove's beasts follow the Beholder; its hold flag stays as the grove left it.
  gatherfollowers(u >= 0 ? unitcom(u) : -1);
}

void pophornedgod(int32_t x, int32_t y) {
  const int32_t w = mapsetup.indepstrength;
  const int32_t god = popcommander("Horned God", PL_INDEPENDENTS, x, y, "");
  // The dice of his herds keep their sides; only their sums grow with W.
  populate(x, y, "Deer", w * rolldiceopen(6, 3), PL_INDEPENDENTS, -1);
  populate(x, y, "Boar", w * rolldiceopen(6, 3), PL_INDEPENDENTS, -1);
  populate(x, y, "Serpent", w * rolldiceopen(4, 2), PL_INDEPENDENTS, -1);
  popprimforest(x, y, rolldiceopen(6, 3));
  gatherfollowers(god);
}

void popprimgods() {
  const int32_t table = primtablenamed("primgods");
  for (int32_t row = 0; row < PRIMALGODS; row++) {
    int32_t x = -1, y = -1;
    // The square is taken as drawn: its owner, units and hold flag are not asked.
    if (randloc(PLANE_PRIMAL, godterrains[row], x, y)) poprunrow(table, row, x, y, 0);
  }
}

void popprimsquare(int32_t x, int32_t y) {
  if (!openforindependents(x, y)) return;
  const int32_t terrain = squares[x][y].terrain;
  if (terrain == TERR_ANCIENTFOREST) return popprimancientforest(x, y);
  if (terrain == TERR_HORNEDFOREST) return pophornedgod(x, y);
  const int32_t table = primtable(terrain);
  if (table >= 0) popruntable(table, x, y, 0);
}

void populateprimal() {
  logdebug1("populateprimal\n");
  bc("pp", debuglevel);
  walkplane(PLANE_PRIMAL, popprimsquare);
  // The gods come after the walk, also on a plane without squares.
  popprimgods();
}
