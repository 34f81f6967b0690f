#include "world/squares.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "classes/teams.h"
#include "magic/enchant.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/sqowners.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

square squares[MAPW][MAPH];
int16_t squnits[MAPW][MAPH];
int16_t sqitems[MAPW][MAPH][SQITEMS];
int32_t worldw, worldh, scanwidth;

int32_t sqterrain(int32_t x, int32_t y) {
  if (!onmap(x, y)) return -1;
  const int32_t t = squares[x][y].terrain;
  return t < MAXTERRAINS ? t : -1;  // a number beyond the table counts as none
}

void clearsquares() {
  // One fresh square copied over the whole grid: the grid is large, so it
  // is written once rather than cleared and then set field by field.
  square fresh;
  memset(&fresh, 0, sizeof fresh);
  fresh.defender = -1;
  fresh.attacker = -1;
  fresh.owner = PL_INDEPENDENTS;
  memset(fresh.ownedago, -1, sizeof fresh.ownedago);
  for (int32_t &s : fresh.laststr) s = -1;
  // The first column square by square, the others copies of it: a whole
  // column copied at once runs at the speed of the memory.
  for (square &sq : squares[0]) memcpy(&sq, &fresh, sizeof sq);  // padding included
  for (int32_t x = 1; x < MAPW; x++) memcpy(squares[x], squares[0], sizeof squares[0]);
  memset(sqowners, PL_INDEPENDENTS, sizeof sqowners);
  memset(squnits, 0, sizeof squnits);
  memset(sqitems, -1, sizeof sqitems);  // every byte set: -1 in each 16-bit slot
}

// The next of the rotating label buffers.
static char *labelbuffer() {
  static char buffers[SQLABELS][SQLABEL_SIZE];
  static int32_t next;
  next = (next + 1) % SQLABELS;
  return buffers[next];
}

const char *sqname(int32_t x, int32_t y) {
  char *buf = labelbuffer();
  const int32_t t = sqterrain(x, y);
  if (t < 0)
    snprintf(buf, SQLABEL_SIZE, "noterr[%d,%d]", x, y);
  else
    snprintf(buf, SQLABEL_SIZE, "%s[%d,%d]", terraintab[t].name, x, y);
  return buf;
}

const char *sqdescr(int32_t p, int32_t x, int32_t y) {
  char *buf = labelbuffer();
  const int32_t t = sqterrain(x, y);
  if (t < 0) {
    snprintf(buf, SQLABEL_SIZE, "[%d,%d]", x, y);
    return buf;
  }
  const square &sq = squares[x][y];
  if (sq.name[0] != '\0') {
    // "!" and a marker character keep information for the map display.
    const bool marked = sq.name[0] == '!' && strlen(sq.name) >= 3;
    snprintf(buf, SQLABEL_SIZE, "%s", marked ? sq.name + 2 : sq.name);
  } else if (p == -2) {
    const char first = terraintab[t].name[0];
    const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O';
    snprintf(buf, SQLABEL_SIZE, vowel ? "an %s" : "a %s", terraintab[t].name);
  } else {
    snprintf(buf, SQLABEL_SIZE, "%s", terraintab[t].name);
  }
  if (p >= 0 && p < MAXPLAYERS && !sameteam(sq.owner, p)) {
    const size_t len = strlen(buf);
    snprintf(buf + len, SQLABEL_SIZE - len, " (enemy controlled)");
  }
  return buf;
}

int32_t iswatersq(int32_t x, int32_t y) {
  if (!onmap(x, y)) return -1;
  return terrainhas(squares[x][y].terrain, TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED) != 0;
}

int32_t sqiswater(int32_t x, int32_t y) { return iswatersq(x, y); }

int32_t issky(int32_t x, int32_t y) {
  if (!onmap(x, y)) return -1;
  return squares[x][y].terrain == TERR_SKY;
}

// Harbours, crossings and the few land sites that ships sail through.
static bool seaterrainbynumber(int32_t t) {
  return (t >= 316 && t <= 319) || t == 48 || t == 49 || (t >= 79 && t <= 82) || (t >= 161 && t <= 164) ||
         t == 168 || t == 169 || (t >= 239 && t <= 242) || t == 280 || t == 281 || t == 96 || t == 97 ||
         t == 98 || t == 221 || t == 346 || t == 347;
}

int32_t issea(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return 1;
  if (t == TERR_RIVER || t == TERR_FROZENRIVER) return 0;
  if (seaterrainbynumber(t)) return 1;
  if (t == TERR_LAKE || t == TERR_LAKE2) return 0;
  return terrainhas(t, TSPEC_WATER);
}

// Water that joins the sea: lakes and pools stand apart.
static bool openwater(int32_t t) {
  return terrainhas(t, TSPEC_WATER) && t != TERR_LAKE && t != TERR_LAKE2 && t != TERR_ENCHANTEDLAKE &&
         t != TERR_MIRRORPOOL;
}

int32_t seanbors(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t i = x - 1; i <= x + 1; i++)
    for (int32_t j = y - 1; j <= y + 1; j++)
      if (onmap(i, j) && ((squares[i][j].spec & SQ_FLOODED) || openwater(squares[i][j].terrain))) n++;
  return n;
}

// A square that carries the sea region on: off the map, without terrain,
// water, flooded, or a harbour or crossing that ships pass.
static bool seaspreads(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return true;
  return terrainhas(t, TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED) || seaterrainbynumber(t);
}

int32_t searegionsize(int32_t x, int32_t y, int32_t limit) {
  const int32_t p = getplane(x, y);
  if (p < 0) return 0;
  if (iswatersq(x, y) == 0 && issea(x, y) == 0) return 0;
  uint8_t mark[MAPW][MAPH] = {};
  auto marked = [&mark](int32_t i, int32_t j) -> uint8_t & { return mark[i][j]; };
  marked(x, y) = 1;
  int32_t count = 1;
  if (count >= limit) return count;
  const plane &pl = planes[p];
  for (;;) {
    const int32_t before = count;
    for (int32_t j = pl.y0; j < pl.y0 + pl.h; j++)
      for (int32_t i = pl.x0; i < pl.x0 + pl.w; i++) {
        if (!marked(i, j)) continue;
        for (int32_t ni = i - 1; ni <= i + 1; ni++)
          for (int32_t nj = j - 1; nj <= j + 1; nj++) {
            if (ni < 0 || ni >= MAPW || nj < 0 || nj >= MAPH || marked(ni, nj) || !seaspreads(ni, nj)) continue;
            marked(ni, nj) = 1;
            if (++count >= limit) return count;
          }
      }
    if (count == before) return count;
  }
}

// A water square (lakes excepted) whose neighbour (nx, ny) is dry land.
static int32_t coastto(int32_t x, int32_t y, int32_t nx, int32_t ny) {
  if (!onmap(x, y) || x == 0 || y == 0 || x == worldw - 1 || y == worldh - 1) return 0;
  const int32_t t = squares[x][y].terrain;
  if (iswatersq(x, y) != 1 || t == TERR_LAKE || t == TERR_LAKE2 || t == TERR_FROZENLAKE || t == TERR_FROZENLAKE2)
    return 0;
  const int32_t n = squares[nx][ny].terrain;
  return n >= 0 && !terrainhas(n, TSPEC_WATER) && n != TERR_VOID && issea(nx, ny) == 0;
}

int32_t coastwest(int32_t x, int32_t y) { return coastto(x, y, x - 1, y); }
int32_t coasteast(int32_t x, int32_t y) { return coastto(x, y, x + 1, y); }
int32_t coastnorth(int32_t x, int32_t y) { return coastto(x, y, x, y - 1); }
int32_t coastsouth(int32_t x, int32_t y) { return coastto(x, y, x, y + 1); }

int32_t nearcoast(int32_t x, int32_t y) {
  for (int32_t i = x - 2; i <= x + 2; i++)
    for (int32_t j = y - 2; j <= y + 2; j++) {
      if (!coastnorth(i, j) && !coastsouth(i, j) && !coasteast(i, j) && !coastwest(i, j)) continue;
      const int32_t t = squares[i][j].terrain;
      if (t != TERR_LAKE && t != TERR_LAKE2 && t != TERR_RIVER) return 1;
    }
  return 0;
}

int32_t countnearby(int32_t x, int32_t y, int32_t treq, int32_t d) {
  const int32_t p = getplane(x, y);
  if (p < 0) return 0;
  const plane &pl = planes[p];
  // The box lies in plane p, so a terrain code needs no plane per square.
  const bool terraincode = treq >= 0 && treq < MAXTERRAINS;
  int32_t n = 0;
  for (int32_t i = std::max(x - d, pl.x0); i <= std::min(x + d, pl.x0 + pl.w - 1); i++)
    for (int32_t j = std::max(y - d, pl.y0); j <= std::min(y + d, pl.y0 + pl.h - 1); j++)
      if (terraincode ? terrainnamedat(treq, i, j) : checktreq(treq, i, j) != 0) n++;
  return n;
}

static int32_t heldsnowx = -1, heldsnowy = -1, heldsnow = 0;

void holdsnow(int32_t x, int32_t y, int32_t snowy) {
  heldsnowx = x;
  heldsnowy = y;
  heldsnow = snowy;
}

int32_t issnowy(int32_t x, int32_t y) {
  if (x == heldsnowx && y == heldsnowy) return heldsnow;
  // A square lies in the first plane holding it, and the main world comes
  // first: one look at its box settles the squares the searches ask about.
  const plane &main = planes[PLANE_VELTMARK];
  if (planelast >= PLANE_VELTMARK && x >= main.x0 && x < main.x0 + main.w && y >= main.y0 && y < main.y0 + main.h)
    return mainworldsnowy(x, y);
  const int32_t p = getplane(x, y);
  if (p < 0) return 0;
  const square &sq = squares[x][y];
  if (terrainhas(sq.terrain, TSPEC_VOID)) return 0;
  switch (p) {
    case PLANE_INFERNO: return sq.ground == GR_SNOW || sq.ground == GR_GRASS;
    default: return sq.ground == GR_SNOW || sq.ground == GR_FROZEN;
  }
}

// Enchantment kinds that rebuild a square's defences.
static constexpr int32_t ENCH_IRONGATE = 5;
static constexpr int32_t ENCH_ENCHANTEDGATE = 6;
static constexpr int32_t ENCH_MOUNTAINLAIR = 7;
static constexpr int32_t ENCH_BRAMBLEFORT = 15;
static constexpr int32_t ENCH_PYRAMIDWALLS = 16;
static constexpr int32_t ENCH_RAMPARTSOFEARTH = 17;
static constexpr int32_t ENCH_CIRCLEOFFLAMES = 18;
static constexpr int32_t ENCH_KOBOLDHATCHERY = 19;
static constexpr int32_t ENCH_KOBOLDSTRONGHOLD = 20;
static constexpr int32_t FX_MINEFORT = 157;
static constexpr int32_t FX_SITEWALLS = 1167;

// The best miner on a square: the highest value of the mining ability among
// its living units, each read as its best single source.
static int32_t bestminer(int32_t x, int32_t y) {
  int32_t best = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (s.hp > 0 && s.x == x && s.y == y)
      best = std::max(best, unitability(u, FX_MINEFORT, FXBEST, nullptr, 0, nullptr));
  }
  return best;
}

int32_t sqfort(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return 0;
  int32_t w = terraintab[t].fort;
  auto here = [x, y](int32_t type) { return countench(-1, type, x, y) > 0; };
  if (here(ENCH_KOBOLDSTRONGHOLD)) {
    w = 0xa10;
  } else if (here(ENCH_KOBOLDHATCHERY)) {
    w = 0x60f;
  } else if (here(ENCH_MOUNTAINLAIR)) {
    w = 0x420f;
  } else if (here(ENCH_BRAMBLEFORT)) {
    w = 0x2218;
  } else if (terrainhas(t, TSPEC_MINE)) {
    // Miners fortify the mine they stand in.
    const int32_t miners = bestminer(x, y);
    if (miners > 0) w = (w & 0x1fc00) | (miners == 1 ? 0x211 : miners == 2 ? 0x212 : 0x213);
  }
  if (here(ENCH_PYRAMIDWALLS)) w = 0xa01;
  else if (here(ENCH_RAMPARTSOFEARTH)) w = 0x8216;
  else if (here(ENCH_CIRCLEOFFLAMES)) w = 0x217;
  if (here(ENCH_ENCHANTEDGATE)) w = (w & ~0x1c00) | 0x1000;
  else if (here(ENCH_IRONGATE)) w = (w & ~0xc00) | 0x800;
  if (sumenchfx(-1, x, y, FX_SITEWALLS) != 0) {
    const int32_t map = w & FORT_MAPMASK;
    if (map == 40 || map == 52) w |= 0x600;
    else if (w & 0x400) w = (w & ~0xc00) | 0x800;
  }
  return w;
}

int32_t sqteamability(int32_t p, int32_t x, int32_t y, int32_t ability) {
  if (x < 0 || x >= scanwidth || y < 0 || y >= worldh || squnits[x][y] == 0) return 0;
  indexunits(x, y, x, y);
  return sideability(p, x, y, ability, false);
}
