#include "population/otherplanes/skyplane.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "population/otherplanes/planewalk.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/checker.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/worldterrains.h"

namespace {

constexpr int16_t TERR_CASTLEARCANUM = 337;
constexpr int32_t ENCH_MIRRORWALL = 9;
constexpr int32_t TEMPLERARECHANCE = 15;  // percent for the rarer levels of a temple's treasure
constexpr int32_t CASTLERARECHANCE = 10;  // the same for the Castle Arcanum's

// The terrains of the Sky that call for a group, and their tables.
struct skycase {
  int16_t terrain;
  const char *table;
};

constexpr skycase skycases[] = {
    {2, "skyforest"},       {13, "skylibrary"},     {18, "skyvillage"},      {194, "skyclouds"},
    {254, "skyspire"},      {260, "cloudcity"},     {261, "cloudvillage"},   {262, "cloudhamlet"},
    {268, "beanstalk"},     {269, "beanstalk"},     {295, "enchantedlake"},  {307, "thundercloud"},
    {310, "cloudgraveyard"}, {313, "skycloudcastle"},  {330, "cloudtower"},
};

int32_t skytablenamed(const char *name) {
  const int32_t t = poptablenamed(name);
  fatalif(t < 0, "popgen, no table %s", name);
  return t;
}

// Places n of the Empire's units; the last one, -1 none.
int32_t empire(int32_t x, int32_t y, const char *name, int32_t n) { return populate(x, y, name, n, PL_EMPIRE, -1); }

// With percent chance, n of the Empire's units; true when the chance came.
bool maybe(int32_t x, int32_t y, int32_t percent, const char *name, int32_t n) {
  if (rnd(100) >= percent) return false;
  empire(x, y, name, n);
  return true;
}

}  // namespace

int32_t skytable(int32_t terrain) {
  // The compiled-in tables never change, so each name is looked up once.
  static const std::array<int32_t, std::size(skycases)> tables = [] {
    std::array<int32_t, std::size(skycases)> found{};
    for (size_t i = 0; i < found.size(); i++) found[i] = poptablenamed(skycases[i].table);
    return found;
  }();
  for (size_t i = 0; i < tables.size(); i++)
    if (skycases[i].terrain == terrain) return tables[i];
  return -1;
}

int32_t skytemplerow() {
  const uint32_t first = rnddraw();
  const int32_t horrors = std::min(getsocietyfx(mapsetup.society, SOCFX_EERIEFARMS) / 2, SKYTEMPLEHORRORCAP);
  if (rnd(100) < horrors) return rnd(100) < 25 ? SKYTEMPLEGREATHORROR : SKYTEMPLEHORRORS;
  return static_cast<int32_t>(first % SKYTEMPLEROWS);
}

void popskytemple(int32_t x, int32_t y) {
  const int32_t s = rolldieopen(12 * mapsetup.indepstrength);
  const int32_t row = skytemplerow();
  // The treasure lies there before anyone moves in.
  if (rnd(100) < 4 * s + 10 && onmap(x, y)) {
    addsquareitems(x, y, 1, TEMPLERARECHANCE);
    if (rnd(100) < 50) addsquareitems(x, y, 1, TEMPLERARECHANCE);
  }
  poprunrow(skytablenamed("skytemple"), row, x, y, s);
  setholdit(x, y, 1);
}

void popcastlearcanum(int32_t x, int32_t y) {
  // The masters of the castle; a count below 1 brings none.
  empire(x, y, "Great Warlock of Air", 1);
  empire(x, y, "Air Elemental", rnd(4) + 1);
  empire(x, y, "Archmage", rnd(4) - 2);
  empire(x, y, "Sorceress", rnd(3) - 1);
  empire(x, y, "Moon Mage", rnd(3));
  empire(x, y, "Dai Tengu", rnd(3) - 1);
  empire(x, y, "Wizard of the Golden Dawn", rnd(3));
  empire(x, y, "White Wizard", rnd(3));
  empire(x, y, "Scarlet Sister", rnd(3) - 1);
  empire(x, y, "Old Wizard", rnd(3) - 1);
  empire(x, y, "Court Mage", rnd(3) - 1);
  empire(x, y, "Magus", rnd(4) - 2);

  // The castle's schools, each present by its own chance.
  if (maybe(x, y, 15, "High Astrologer", 1)) maybe(x, y, 50, "Displacer Beast", 1);
  if (maybe(x, y, 25, "Master Alchemist", 1)) {
    empire(x, y, "Alchemist", rnd(3));
    empire(x, y, "Alchemical Catapult", rnd(2));
  }
  maybe(x, y, 40, "Astrologer", 1);
  if (maybe(x, y, 7, "Warlock of Water", 1)) empire(x, y, "Water Elemental", rnd(4) + 1);
  if (maybe(x, y, 75, "Garden Master", 1)) {
    empire(x, y, "Venus Trap", rnd(3));
    empire(x, y, "Hoburg Crossbow", rnd(6));
  }
  if (maybe(x, y, 75, "Warlock of Air", 1)) empire(x, y, "Air Elemental", rnd(2) + 1);
  if (rnd(100) < 7) {
    // The Illusionist may hide the castle behind a wall of mirrors.
    const int32_t illusionist = empire(x, y, "Illusionist", 1);
    if (rnd(100) < 50)
      newench(illusionist, ENCH_MIRRORWALL, x, y, 0, ENCH_SPARE, nthritualbyname("Mirror Wall", 0), 0);
    empire(x, y, "Displacer Beast", rnd(4) + 1);
  }

  // Familiars and beasts; the fighting beasts may carry a plain item.
  maybe(x, y, 10, "Snake Familiar", 1);
  maybe(x, y, 10, "Large Spider Familiar", 1);
  maybe(x, y, 20, "Raven Familiar", 1);
  if (maybe(x, y, 20, "Chimaera", 1)) giverandomitem(unitlast, 50, 0);
  if (maybe(x, y, 20, "Wyvern", 1)) giverandomitem(unitlast, 50, 0);
  // The troop's size is drawn only when it comes.
  if (rnd(100) < 20) empire(x, y, "Winged Monkey", rnd(8) + 1);
  if (maybe(x, y, 20, "Champion of Storms", 1)) giverandomitem(unitlast, 50, 0);

  // The guard under its Captain.
  empire(x, y, "Captain", 1);
  giverandomitem(unitlast, 50, 0);
  giverandomitem(unitlast, 10, 0);
  empire(x, y, "Halberdier", rolldiceopen(4, 4));
  empire(x, y, "Crossbowman", rolldieopen(6 * mapsetup.indepstrength));

  if (onmap(x, y)) addsquareitems(x, y, 1 + rnd(4), CASTLERARECHANCE);
  setholdit(x, y, 1);
}

void popskygroup(int32_t x, int32_t y, int32_t s) { popruntable(skytablenamed("popskygroup"), x, y, s); }

void popskyghosts(int32_t x, int32_t y) { popruntable(skytablenamed("popskyghosts"), x, y, 0); }

void popskysquare(int32_t x, int32_t y) {
  if (!onmap(x, y) || x >= MAPW || y >= MAPH) return;
  const square &sq = squares[x][y];
  // Home squares, every owned square, even the Empire's, and squares with
  // units keep what they have.
  if (sq.spec & SQ_STARTAREA) return;
  if (sq.owner != PL_INDEPENDENTS) return;
  if (squnits[x][y] != 0) return;
  if (sq.terrain == TERR_ANCIENTTEMPLE) return popskytemple(x, y);
  if (sq.terrain == TERR_CASTLEARCANUM) return popcastlearcanum(x, y);
  const int32_t table = skytable(sq.terrain);
  if (table >= 0) popruntable(table, x, y, 0);
}

void populatesky() {
  logdebug1("populatesky\n");
  bc("ps", debuglevel);
  walkplane(PLANE_SKY, popskysquare);
}
