/*
 * Turns squares into what sacking, desolation, destruction, burning, chopping, digging or flooding
 * leaves of them. Most changes first look up a target terrain, where a negative number means no
 * change, and then hand it to setterrain or alterterrainonserver. The tables test single terrain
 * numbers before ranges and flags, so an exact entry overrides the general rule. Digging is linked
 * to flooding: a wall opened in the deep caves lets floodplane spread water by the SQ_FLOODED
 * flag, after which updatemoistwalls redraws the cave walls beside it.
 */
#include "world/terrainchange.h"

#include <utility>

#include "classes/players.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/ground.h"
#include "world/mapviewhooks.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

// Terrain numbers the changes name.
static constexpr int16_t TERR_FARM = 5, TERR_FARM2 = 6, TERR_HAMLET = 7, TERR_CITY = 9, TERR_TOWN = 17;
static constexpr int16_t TERR_VILLAGE = 18, TERR_SHADOWWOOD = 37, TERR_DEADFOREST = 36, TERR_ROCKGROUND = 47;
static constexpr int16_t TERR_SHALLOWSEA = 69, TERR_HOBURGVILLAGE = 70, TERR_HILLS = 73, TERR_TRADINGPOST = 74;
static constexpr int16_t TERR_COASTALHAMLET = 78, TERR_TENTVILLAGE = 109, TERR_DESTROYEDJUNGLE = 116;
static constexpr int16_t TERR_HOUSERUINS = 184, TERR_CITYRUINS = 185, TERR_CLOUDS = 194, TERR_CAPITAL = 207;

// The settlement a sacked one becomes, -1 when the terrain is none; a farm
// or a ruined port also loses the square's name. A Hoburg village falls back
// to one of the two farms at random.
static constexpr int32_t REDUCE_RANDOMFARM = -2;

// The target is a terrain number, -1 for no reduction, or REDUCE_RANDOMFARM, which must be
// replaced by a real number before it reaches the map.
struct reduction {
  int32_t target;
  bool clearsname;
};

static reduction reduced(int32_t t, int32_t ground) {
  switch (t) {
    case TERR_FARM: case TERR_FARM2: return {ground == GR_SAND ? TERR_DESERT : TERR_PLAIN, true};
    case TERR_HAMLET: case TERR_COASTALHAMLET: return {TERR_HOUSERUINS, false};
    case TERR_CITY: case TERR_CAPITAL: return {TERR_TOWN, false};
    case TERR_TOWN: return {TERR_CITYRUINS, false};
    case TERR_VILLAGE: case 199: case 206: return {TERR_HAMLET, false};  // and the small strongholds and markets
    case TERR_HOBURGVILLAGE: return {REDUCE_RANDOMFARM, false};
    case TERR_TRADINGPOST: return {TERR_COASTALHAMLET, false};
    case TERR_TENTVILLAGE: return {TERR_PLAIN, false};
    case 158: case 328: case 348: return {TERR_JUNGLE, false};  // jungle tribe villages
    case 188: case 327: return {TERR_SAVANNA, false};           // savanna tribe villages
    default: break;
  }
  if (t >= 273 && t <= 279) return {TERR_TOWN, false};   // the cities of trade and vice
  // Repeated sacking walks down these ranges: port 79 becomes ruin 239, which then becomes Plain
  // and loses its name, while district 83 becomes 243 and then 135.
  if (t >= 79 && t <= 86) return {t + 160, false};       // ports and districts to their ruins
  if (t >= 161 && t <= 164) return {t + 78, false};      // deserted ports
  if (t >= 316 && t <= 319) return {t - 77, false};      // pirate ports
  if (t >= 239 && t <= 242) return {TERR_PLAIN, true};   // ruined ports
  if (t >= 243 && t <= 246) return {t - 108, false};     // ruined districts become haunted
  return {-1, false};
}

// With apply 0 this only tells whether the square could be reduced, and changes nothing. Otherwise
// it returns 1 only when the terrain change went through, so a caller can go on to another rule on
// 0.
int32_t reducesettlement(int32_t player, int32_t x, int32_t y, int32_t apply) {
  if (!onmap(x, y) || x >= scanwidth) return 0;
  const int32_t t = squares[x][y].terrain;
  reduction r = reduced(t, squares[x][y].ground);
  if (r.target == -1) return 0;
  if (!apply) return 1;
  // Rolled only when the change is applied, so a mere query does not advance the random numbers.
  // The roll of 0 or 1 gives terrain 5 or 6.
  if (r.target == REDUCE_RANDOMFARM) r.target = TERR_FARM + rnd(2);
  if (!alterterrainonserver(player, x, y, t, -1, r.target)) return 0;
  // The name goes only after the change has succeeded; a refused change leaves the square as it
  // was.
  if (r.clearsname) squares[x][y].name[0] = '\0';
  return 1;
}

// Takes the square one step down per call, so repeated calls wear it away: Plain becomes savanna
// and then desert, an ancient forest becomes Shadow Wood and then desert. The settlement rule
// comes first and ends the call if it applies. setholdit runs even when the terrain then stays the
// same.
void desolatesquare(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return;
  setholdit(x, y, 0);
  if (reducesettlement(-1, x, y, 1)) return;
  int32_t target = -1;
  switch (t) {
    case TERR_PLAIN: target = TERR_SAVANNA; break;
    case TERR_ANCIENTFOREST: target = TERR_SHADOWWOOD; break;
    case TERR_SHADOWWOOD:
      squares[x][y].name[0] = '\0';
      target = TERR_DESERT;
      break;
    case TERR_DEADFOREST: case TERR_DESTROYEDJUNGLE: case TERR_SAVANNA: target = TERR_DESERT; break;
    case 195: target = TERR_ROCKGROUND; break;           // Fungus Forest
    case 197: target = TERR_PLAIN; break;                // Fairy Circle
    case 208: case 308: case 309: target = TERR_CLOUDS; break;  // the growth of the clouds
    case 311: target = TERR_SEA; break;                  // Kelp Forest
    default:
      if (terrainhas(t, TSPEC_DESERTOK)) return;
      // Jungle is tested before forest, so a terrain with both flags becomes destroyed jungle;
      // terrain with neither keeps target -1 and stays.
      if (terrainhas(t, TSPEC_JUNGLE)) target = TERR_DESTROYEDJUNGLE;
      else if (terrainhas(t, TSPEC_FOREST)) target = TERR_DEADFOREST;
      break;
  }
  if (target >= 0) setterrain(x, y, target);
}

// What a destroyed site leaves when its terrain names nothing itself.
static int32_t destroyedform(int32_t t, int32_t x, int32_t y) {
  switch (t) {
    case TERR_ANCIENTFOREST: case 131: case 236: case 237: case 238: return TERR_SHADOWWOOD;
    case 14: case 15: case 33: case 34: return TERR_ABANDONEDMINE;
    case TERR_LAKE: case TERR_LAKE2: case TERR_FROZENLAKE: case TERR_FROZENLAKE2: return TERR_SWAMP;
    case 105: return TERR_HILLS;  // Coal Mine
    // The -1 makes destroyterrain leave this terrain in place.
    case TERR_SHALLOWSEA: return -1;
    case 196: return TERR_ROCKGROUND;  // Crystal Forest
    case 311: return TERR_SHALLOWSEA;
    default: break;
  }
  if (t >= 170 && t <= 173) return TERR_DEEPSEA;      // deep sea gem deposits
  if (t >= 174 && t <= 177) return TERR_ROCKGROUND;   // deep earth gem deposits
  if (terrainhas(t, TSPEC_JUNGLE)) return TERR_DESTROYEDJUNGLE;
  if (terrainhas(t, TSPEC_FOREST)) return TERR_DEADFOREST;
  // The ground matters only for terrain that no number or flag above has settled.
  switch (squares[x][y].ground) {
    case GR_SAVANNA: return TERR_SAVANNA;
    case GR_SAND: return TERR_DESERT;
    case 11: return TERR_SEA;
    case 12: return TERR_DEEPSEA;
    default: break;
  }
  // The order decides between several wastes nearby: frozen waste wins over ash field, and ash
  // field over infernal waste.
  for (int16_t waste : {TERR_FROZENWASTE, TERR_ASHFIELD, TERR_INFERNALWASTE})
    if (countnearby(x, y, waste, 1) > 0) return waste;
  return terrainhas(t, TSPEC_UG) ? TERR_ROCKGROUND : TERR_PLAIN;
}

void destroyterrain(int32_t player, int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return;
  setholdit(x, y, 0);
  int64_t target = terrainprop(t, TPROP_DESTROYTO);
  if (target != 0) {
    // A property value of 0 reads as no property, so any negative value stands for terrain 0,
    // Plain. Numbers past the table are cut to its last terrain: with terrainlast 400, a value of
    // 1200 gives 400.
    target = target < 0 ? 0 : target > terrainlast ? terrainlast : target;
  } else {
    target = destroyedform(t, x, y);
    if (target < 0) return;
  }
  alterterrainonserver(player, x, y, -1, -1, static_cast<int32_t>(target));
}

void burnsq(int32_t player, int32_t x, int32_t y) {
  // A square without terrain fails this test too, which keeps the write below inside the grid.
  if (!terrainhas(sqterrain(x, y), TSPEC_BURNABLE)) return;
  squares[x][y].fire = FIRE_BURNING;
  sendsquarealteration(player, x, y);
}

// What chopping leaves of a wood, -1 for a square that has none.
static int32_t choppedform(int32_t t) {
  // Woods fall in two steps: an ancient forest leaves Shadow Wood, and chopping that leaves Plain.
  // The dead woods must be caught here, before the flag tests below could turn them into another
  // dead wood.
  switch (t) {
    case TERR_ANCIENTFOREST: case 127: case 131: case 236: case 237: case 238: case 293: return TERR_SHADOWWOOD;
    case TERR_DEADFOREST: case TERR_SHADOWWOOD: case TERR_DESTROYEDJUNGLE: return TERR_PLAIN;
    case 311: return TERR_SEA;  // Kelp Forest
    default: break;
  }
  if (terrainhas(t, TSPEC_JUNGLE)) return TERR_DESTROYEDJUNGLE;
  if (terrainhas(t, TSPEC_FOREST) || t == TERR_SPIDERTHICKET) return TERR_DEADFOREST;
  return -1;
}

int32_t chopsq(int32_t x, int32_t y) {
  if (x < 0 || x >= scanwidth || y < 0 || y >= worldh) return 0;
  const int32_t t = squares[x][y].terrain;
  // Rules out both Plain, which is 0, and the negative numbers of squares without terrain.
  if (t <= TERR_PLAIN) return 0;
  const int32_t target = choppedform(t);
  if (target < 0) return 0;
  setterrain(x, y, target);
  return 1;
}

static bool anyhome(int32_t x, int32_t y) {
  for (int32_t p = 0; p < MAXHUMANSLOTS; p++)
    if (homex[p] == x && homey[p] == y) return true;
  return false;
}

// Chops the squares whose centres lie within r, sparing the players' homes. The box is only an
// outer bound and the squared distance decides: r = 1.5 gives a box of 2, where a diagonal
// neighbour (2 against 2.25) is chopped and a square two columns away (4) is not.
void chopcircle(int32_t x, int32_t y, float r) {
  const int32_t box = static_cast<int32_t>(r + 0.99f);
  for (int32_t j = y - box; j <= y + box; j++)
    for (int32_t i = x - box; i <= x + box; i++) {
      if (static_cast<float>((i - x) * (i - x) + (j - y) * (j - y)) > r * r || anyhome(i, j)) continue;
      if (i >= 0 && i < scanwidth && j >= 0 && j < worldh && squares[i][j].terrain > 0) chopsq(i, j);
    }
}

void digsquare(int32_t player, int32_t x, int32_t y) {
  logdebug1("digsquare %d at %d,%d\n", player, x, y);
  const int32_t t = sqterrain(x, y);
  // Anything but the two kinds of cave wall is left alone, so a second dig on the same square does
  // nothing.
  if (t != TERR_CAVEWALL && t != TERR_MOISTCAVEWALL) return;
  // The wall is dug out to Rock Ground.
  alterterrainonserver(player, x, y, -1, -1, TERR_ROCKGROUND);
  logdebug1("agos p%d (%d %d)\n", player, x, y);
  // The dug square shows its rubble where it has a ground, inside a plane.
  const int32_t pn = getplane(x, y);
  if (pn >= 0) {
    sendgroundchange(player, x, y, GR_STONE);
    setsqground(x, y, GR_STONE);
    groundaltered[pn] = 1;
  }
  // The deep caves fill with the water the dig lets in.
  if (pn == PLANE_AGARTHA) {
    int32_t flooded = 0;
    // Ends as soon as a call floods nothing new; REFLOODS only caps the number of calls. The walls
    // are worked out again only if water did spread.
    for (int32_t k = 0; k < REFLOODS; k++) {
      const int32_t n = floodplane(PLANE_AGARTHA);
      flooded += n;
      if (n == 0) break;
    }
    if (flooded > 0) updatemoistwalls(PLANE_AGARTHA);
  }
  // The digger's view of the plane's ground tiles catches up.
  validateground(pn, player);
}

// Water that spreads: flooded squares and open water, not lakes and pools.
static bool spreadingwater(int32_t x, int32_t y) {
  // Reads the grid without a range check, so the caller must pass a square on the map. The flooded
  // flag counts whatever the terrain is, so a flooded lake spreads water as well.
  const int32_t t = squares[x][y].terrain;
  return (squares[x][y].spec & SQ_FLOODED) || (terrainhas(t, TSPEC_WATER) && t != TERR_LAKE && t != TERR_LAKE2 &&
                                               t != TERR_ENCHANTEDLAKE && t != TERR_MIRRORPOOL);
}

// A dry square that water may flood.
static bool floodable(int32_t x, int32_t y) {
  // The map test must come first, as spreadingwater indexes the grid. Lakes and pools pass as
  // floodable until they carry the flag; void and both cave walls hold the water back.
  if (!onmap(x, y) || spreadingwater(x, y)) return false;
  const int32_t t = squares[x][y].terrain;
  return t >= 0 && t != TERR_VOID && t != TERR_CAVEWALL && t != TERR_MOISTCAVEWALL;
}

static constexpr std::pair<int32_t, int32_t> SIDES[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// Spreads water over the four sides of each square, not diagonally, until a whole pass adds
// nothing, and returns the number of newly flooded squares. It must end, because a flagged square
// is no longer floodable.
int32_t floodplane(int32_t planenr) {
  if (planenr < 0 || planenr > planelast) return 0;
  const plane &pl = planes[planenr];
  int32_t total = 0;
  for (;;) {
    logdebug2("floodplane %d (%d*%d) (%d)\n", planenr, pl.w, pl.h, total);
    if (pl.w < 1) return 0;
    int32_t pass = 0;
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
        if (!spreadingwater(x, y)) continue;
        for (const auto &[dx, dy] : SIDES)
          if (floodable(x + dx, y + dy)) {
            // The flag is set during the scan, so water runs towards higher x and y within one
            // pass but only one square per pass towards lower x or y. Several passes are therefore
            // normal.
            squares[x + dx][y + dy].spec |= SQ_FLOODED;
            pass++;
          }
      }
    total += pass;
    if (pass == 0) break;
  }
  // Flooded magma sets into rock.
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
      // The terrain is written straight into the square and the flooded flag stays, so the new
      // rock still counts as spreading water.
      square &sq = squares[x][y];
      if ((sq.spec & SQ_FLOODED) && (sq.terrain == TERR_MAGMARIVER || sq.terrain == TERR_MAGMA))
        sq.terrain = TERR_ROCKGROUND;
    }
  logdebug1("Plane %d flooded %d\n", planenr, total);
  return total;
}

void updatemoistwalls(int32_t planenr) {
  if (planenr < 0 || planenr > planelast) return;
  const plane &pl = planes[planenr];
  logdebug2("updatemoistwalls %d (%d*%d)\n", planenr, pl.w, pl.h);
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
      int16_t &t = squares[x][y].terrain;
      if (t != TERR_CAVEWALL && t != TERR_MOISTCAVEWALL) continue;
      // Works both ways: a wall beside the sea becomes moist, and one with no sea beside it turns
      // back to plain cave wall.
      const int16_t wall = seanbors(x, y) > 0 ? TERR_MOISTCAVEWALL : TERR_CAVEWALL;
      // A terrain table too short to hold the moist wall, number 350, leaves the wall as it is.
      if (wall <= terrainlast) t = wall;
    }
  // The ground is worked out for the whole plane once all walls are settled, since the loop
  // changes only terrain numbers.
  calcground(pl.x0, pl.y0, pl.w, pl.h, -1);
}
