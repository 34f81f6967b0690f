#include "population/otherplanes/elementalplane.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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
#include "world/occupancy.h"
#include "world/squares.h"
#include "worldgen/planeterrains.h"
#include "worldgen/planes.h"
#include "worldgen/placement.h"

namespace {

constexpr int16_t TERR_ETERNALVAULT = 322;
constexpr int32_t VAULTRARECHANCE = 30;  // percent for the rarer levels of the vault's treasure

// The terrains of the Elemental Planes that call for a group, and their tables.
struct elementalcase {
  int16_t terrain;
  const char *table;
};

constexpr elementalcase elementalcases[] = {
    {24, "darkcitadel"},
    {47, "elrockground"},
    {51, "elcavewall"},
    {53, "elementalmagma"},
    {54, "elfrozenwaste"},
    {68, "eldeepsea"},
    {139, "elfimbulfortress"},
    {194, "elclouds"},
    {198, "elflames"},
    {208, "elcloudforest"},
    {210, "kingofdeeperearth"},
    {211, "kingofearth"},
    {212, "kingoffire"},
    {213, "kingofflames"},
    {214, "kingofmagma"},
    {215, "queenofstorms"},
    {216, "queenofthunder"},
    {217, "queenofclouds"},
    {218, "queenofthesea"},
    {219, "queenofthelake"},
    {220, "queenofthedeeps"},
    {307, "elthundercloud"},
    {320, "baalprison"},
    {333, "elgiantgeode"},
    {334, "perpetualeruption"},
    {335, "enchantedcurrent"},
};

// The Gateway that each elemental host of the Nexus takes the place of, as
// offsets from the Nexus, rows 7 to 10.
constexpr int32_t hostgateway[NEXUSHOSTLAST - NEXUSHOSTFIRST + 1][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// A rune trap of the vault, cast by the vessel at the trap's own strength.
void runetrap(int32_t vessel, int32_t type, const char *ritual, int32_t x, int32_t y) {
  newench(vessel, type, x, y, 0, ENCH_SPARE, nthritualbyname(ritual, 0), VAULTRUNELEVEL);
}

}  // namespace

bool elementalcentre(int32_t &cx, int32_t &cy) {
  if (PLANE_ELEMENTAL > planelast || PLANE_ELEMENTAL >= MAXPLANES) return false;
  const plane &p = planes[PLANE_ELEMENTAL];
  cx = p.x0 + p.w / 2;
  cy = p.y0 + p.h / 2;
  return true;
}

int32_t centredistance(int32_t x, int32_t y) {
  int32_t cx = 0, cy = 0;
  if (!elementalcentre(cx, cy)) return -1;
  return std::max(std::abs(x - cx), std::abs(y - cy));
}

int32_t elementaltable(int32_t terrain) {
  // The compiled-in tables never change, so each name is looked up once.
  static const std::array<int32_t, std::size(elementalcases)> tables = [] {
    std::array<int32_t, std::size(elementalcases)> found{};
    for (size_t i = 0; i < found.size(); i++) found[i] = poptablenamed(elementalcases[i].table);
    return found;
  }();
  for (size_t i = 0; i < tables.size(); i++)
    if (elementalcases[i].terrain == terrain) return tables[i];
  return -1;
}

void popeternalvault(int32_t x, int32_t y) {
  const int32_t w = mapsetup.indepstrength;
  populate(x, y, "Guardian", 4 * w, PL_INDEPENDENTS, -1);
  populate(x, y, "Animated Ballista", 10 * w, PL_INDEPENDENTS, -1);
  const char *vessel = rnd(100) < 50 ? "Vessel of Iron Lore" : "Vessel of Silver Lore";
  const int32_t v = populate(x, y, vessel, 1, PL_INDEPENDENTS, -1);
  runetrap(v, ENCH_FLAMERUNETRAP, "Flame Rune Trap", x, y);
  runetrap(v, ENCH_FROSTRUNETRAP, "Frost Rune Trap", x, y);
  addsquareitems(x, y, rolldie(4) + rolldie(4) + 2, VAULTRARECHANCE);
  setholdit(x, y, 1);
}

void cleargateway(int32_t gx, int32_t gy) {
  if (gx < 0 || gy < 0) return;
  for (int32_t u = 0; u <= unitlast && u < MAXUNITS; u++)
    if (unittab[u].x == gx && unittab[u].y == gy && unittab[u].hp >= 1) killunit(u);
  updatesqarmy(gx, gy);
}

void popnexusrow(int32_t nx, int32_t ny, int32_t r) {
  if (!onmap(nx, ny) || nx >= MAPW || ny >= MAPH) return;
  squares[nx][ny].spec |= SQ_NEXUS;
  poprunrow(poptablenamed("nexusguardians"), r, nx, ny, 0);
  // An elemental host comes through its own Gateway, which stands empty
  // after it, and the Nexus is closed.
  if (r >= NEXUSHOSTFIRST && r <= NEXUSHOSTLAST) {
    const int32_t *d = hostgateway[r - NEXUSHOSTFIRST];
    cleargateway(nx + d[0], ny + d[1]);
    squares[nx][ny].spec &= ~SQ_NEXUS;
  }
  setholdit(nx, ny, 1);
}

void popnexus(int32_t nx, int32_t ny) { popnexusrow(nx, ny, rnd(NEXUSROWS)); }

bool elementalfree(int32_t x, int32_t y) {
  if (!onmap(x, y) || x >= MAPW || y >= MAPH) return false;
  const int32_t owner = squares[x][y].owner;
  if (owner >= 0 && owner != PL_INDEPENDENTS) return false;
  return squnits[x][y] == 0;
}

void popelementalsquare(int32_t x, int32_t y) {
  if (!elementalfree(x, y)) return;
  const int32_t t = squares[x][y].terrain;
  if (t == TERR_ETERNALVAULT) return popeternalvault(x, y);
  if (t == TERR_GATEWAY || t == TERR_INACTIVEGATEWAY) {
    // Only the Gateways around the Nexus are kept.
    const int32_t d = centredistance(x, y);
    if (d == 0 || d == 1) popruntable(poptablenamed("gatewaywheels"), x, y, 0);
    else if (d == 2) popruntable(poptablenamed("gatewayguards"), x, y, 0);
    return;
  }
  const int32_t table = elementaltable(t);
  if (table >= 0) popruntable(table, x, y, 0);
}

void populateelementalplane() {
  logdebug1("populateelementalplane\n");
  bc("pope", debuglevel);
  walkplane(PLANE_ELEMENTAL, popelementalsquare);
  // The Nexus has no case of its own in the first walk, so it is still free.
  walkplane(PLANE_ELEMENTAL, [](int32_t x, int32_t y) {
    if (elementalfree(x, y) && squares[x][y].terrain == TERR_NEXUS) popnexus(x, y);
  });
}
