#include "worldgen/rivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "genworld.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

namespace {

constexpr int32_t MARK = 7;

int32_t marked(int32_t mark) {
  int32_t n = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) n += markmap[x][y] == mark;
  return n;
}

// Walks the marks from beside the source, one orthogonal step at a time,
// and returns where they end; every mark lies on that one path.
std::pair<int32_t, int32_t> walkpath(int32_t sx, int32_t sy, int32_t mark) {
  static uint8_t visited[MAPW][MAPH];
  memset(visited, 0, sizeof visited);
  int32_t x = sx, y = sy, steps = 0;
  for (;;) {
    const int32_t nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    int32_t next = -1, choices = 0;
    for (int32_t k = 0; k < 4; k++)
      if (onmap(nb[k][0], nb[k][1]) && markmap[nb[k][0]][nb[k][1]] == mark && !visited[nb[k][0]][nb[k][1]]) {
        next = k;
        choices++;
      }
    EXPECT_LE(choices, 1) << "the path forks at " << x << "," << y;
    if (next < 0) break;
    x = nb[next][0];
    y = nb[next][1];
    visited[x][y] = 1;
    steps++;
  }
  EXPECT_EQ(steps, marked(mark));
  return {x, y};
}

// The rules of mapmarkriver written plainly: every square's two draws in
// scan order, the ground costs square by square, full sweeps until nothing
// changes, then the trace.
void referenceriver(int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t mark, int32_t type) {
  static int32_t cost[MAPW][MAPH], dist[MAPW][MAPH];
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      cost[x][y] = 1 + rnd(20);
      if (rnd(100) < 20) cost[x][y] += 100;
      dist[x][y] = 20000;
    }
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const int32_t t = squares[x][y].terrain;
      const int32_t p = getplane(x, y);
      if (type == RIVER_OPENCAVE && (t == TERR_CAVEWALL || t == TERR_MOISTCAVEWALL)) cost[x][y] += 300;
      if (type == RIVER_CAVEROCK) {
        int32_t rock = 0;
        if (p >= 0) {
          const plane &pl = planes[p];
          for (int32_t i = std::max(x - 1, pl.x0); i <= std::min(x + 1, pl.x0 + pl.w - 1); i++)
            for (int32_t j = std::max(y - 1, pl.y0); j <= std::min(y + 1, pl.y0 + pl.h - 1); j++)
              rock += terrainnamedat(TERR_CAVEWALL, i, j) + terrainnamedat(TERR_MAGMARIVER, i, j);
        }
        if (rock < 9) cost[x][y] += 200;
      }
      const bool rock = t == TERR_CAVEWALL || t == TERR_MAGMARIVER || t == TERR_MAGMA || t == TERR_MOISTCAVEWALL;
      const int32_t st = sqterrain(x, y);
      if (!rock && (st < 0 || issea(x, y) || terrainhas(st, TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED) ||
                    terrainhas(st, TSPEC_NOSTART)))
        cost[x][y] += 1500;
      if (p >= 0 && (x <= planes[p].x0 || x >= planes[p].x0 + planes[p].w - 1 || y == 0 || y >= planes[p].h - 1))
        cost[x][y] += 500;
    }
  if (onmap(tx, ty)) dist[tx][ty] = 0;
  const int32_t dx[4] = {-1, 0, 0, 1}, dy[4] = {0, -1, 1, 0};  // west, north, south, east
  for (bool changed = worldw >= 3 && worldh >= 3; changed;) {
    changed = false;
    for (int32_t y = 1; y <= worldh - 2; y++)
      for (int32_t x = 1; x <= worldw - 2; x++)
        if (dist[x][y] <= 19999)
          for (int32_t k = 0; k < 4; k++) {
            const int32_t nx = x + dx[k], ny = y + dy[k];
            const int32_t v = std::min(dist[x][y] + cost[nx][ny], 30000);
            if (v < dist[nx][ny]) {
              dist[nx][ny] = v;
              changed = true;
            }
          }
  }
  int32_t x = sx, y = sy;
  for (;;) {
    int32_t best = -1;
    for (int32_t k = 0; k < 4; k++)
      if (onmap(x + dx[k], y + dy[k]) && dist[x + dx[k]][y + dy[k]] < 22000 &&
          (best < 0 || dist[x + dx[k]][y + dy[k]] < dist[x + dx[best]][y + dy[best]]))
        best = k;
    if (best < 0) return;
    x += dx[best];
    y += dy[best];
    dist[x][y] += 1000;
    if (iswatersq(x, y) == 1) return;
    markmap[x][y] = static_cast<int16_t>(mark);
    if (x == tx && y == ty) return;
  }
}

// Terrain for the cave fixtures from a fixed hash, without the generator.
int16_t caveterrain(int32_t x, int32_t y) {
  const uint32_t h = (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u) % 20;
  if (h < 9) return TERR_CAVEWALL;
  if (h < 12) return TERR_MAGMARIVER;
  if (h < 15) return TERR_ROCKGROUND;
  if (h < 17) return TERR_MOISTCAVEWALL;
  if (h < 19) return TERR_MAGMA;
  return TERR_SHALLOWSEA;
}

void paintcave(int32_t x0, int32_t y0, int32_t w, int32_t h) {
  for (int32_t x = x0; x < x0 + w; x++)
    for (int32_t y = y0; y < y0 + h; y++) squares[x][y].terrain = caveterrain(x, y);
}

bool marksoutside(int32_t x0, int32_t x1) {  // a mark outside columns x0..x1
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      if ((x < x0 || x > x1) && markmap[x][y] == MARK) return true;
  return false;
}

}  // namespace

// The lazy path against the plain rules on fixture worlds: the same marks
// and the generator in the same state, for two paths in a row (the second
// one of the next cost type, so scratch left by a call is never read by the
// next one).
TEST(Rivers, SameAsThePlainRules) {
  struct fixture {
    const char *name;
    void (*build)();
    int32_t sx, sy, tx, ty, type;
    bool (*shows)();  // what some seed of the fixture must show, or null
  };
  const fixture fixtures[] = {
      // A water band across the middle plane: round it through the next
      // plane is cheaper than over it.
      {"water band",
       [] {
         makeworld({{10, 14, TERR_PLAIN}, {24, 14, TERR_PLAIN}, {10, 14, TERR_PLAIN}});
         paint(10, 6, 24, 3, TERR_SHALLOWSEA);
       },
       20, 2, 22, 11, RIVER_PLAIN, [] { return marksoutside(10, 33); }},
      {"water band, caves",
       [] {
         makeworld({{10, 14, TERR_ROCKGROUND}, {24, 14, TERR_ROCKGROUND}, {10, 14, TERR_ROCKGROUND}});
         paint(10, 6, 24, 2, TERR_DEEPSEA);
       },
       14, 3, 30, 10, RIVER_OPENCAVE, [] { return marksoutside(10, 33); }},
      // A lake and forest in the way; flooded squares.
      {"lake, forest, floods",
       [] {
         makeworld({{30, 16, TERR_PLAIN}});
         paint(10, 3, 4, 9, TERR_LAKE);
         paint(16, 1, 3, 12, TERR_ANCIENTFOREST);
         for (int32_t y = 4; y < 14; y++) squares[22][y].spec |= SQ_FLOODED;
       },
       3, 8, 26, 8, RIVER_PLAIN, nullptr},
      // Deep sea all round the target: nothing near the source gets below
      // RIVERDIST_UNREACHED, and the trace wanders over the level ground,
      // climbing out of every dip it makes, until it reaches water or has
      // nowhere left below RIVERDIST_CHOOSABLE.
      {"unreachable, island",
       [] {
         makeworld({{40, 16, TERR_DEEPSEA}});
         paint(2, 2, 9, 12, TERR_PLAIN);
         paint(33, 6, 4, 4, TERR_PLAIN);
       },
       6, 8, 34, 7, RIVER_PLAIN, nullptr},
      // Targets off the world: all level, the trace takes every square at
      // most twice and stops where all beside it are taken twice, before it
      // has been everywhere.
      {"unreachable, level plain",
       [] { makeworld({{5, 4, TERR_PLAIN}}); }, 3, 2, -5, 3, RIVER_PLAIN,
       [] { return marked(MARK) > 10 && marked(MARK) < 19; }},
      {"unreachable, one column", [] { makeworld({{1, 6, TERR_PLAIN}}); }, 0, 3, 5, 5, RIVER_PLAIN,
       [] { return marked(MARK) == 3; }},
      // Forest too wide for the distances to cross: the trace wanders over
      // the level ground beyond, climbs out of the dips it makes there, and
      // follows the distances that reach into the forest down to the target.
      {"forest too wide",
       [] {
         makeworld({{26, 8, TERR_PLAIN}});
         paint(3, 0, 15, 8, TERR_ANCIENTFOREST);
       },
       1, 4, 22, 4, RIVER_PLAIN, [] { return markmap[22][4] == MARK && markmap[0][4] == MARK; }},
      {"unreachable, caves", [] {
         makeworld({{12, 8, TERR_CAVEWALL}});
         paintcave(1, 1, 10, 6);
       },
       5, 4, 20, 20, RIVER_CAVEROCK, nullptr},
      // Targets on the edges of the world pass nothing on.
      {"target on the east edge", [] { makeworld({{14, 10, TERR_PLAIN}}); }, 3, 4, 13, 6, RIVER_PLAIN,
       [] { return markmap[13][6] == MARK; }},
      {"target on the north edge", [] { makeworld({{14, 10, TERR_PLAIN}}); }, 9, 7, 4, 0, RIVER_OPENCAVE, nullptr},
      {"target in a corner", [] { makeworld({{8, 6, TERR_PLAIN}, {6, 6, TERR_PLAIN}}); }, 2, 2, 13, 5, RIVER_PLAIN,
       nullptr},
      {"target on the edge of a plane", [] { makeworld({{10, 12, TERR_PLAIN}, {10, 12, TERR_PLAIN}}); }, 3, 5, 10, 6,
       RIVER_PLAIN, nullptr},
      // The source beside the target, in each direction and at the edge.
      {"source west of the target", [] { makeworld({{12, 12, TERR_PLAIN}}); }, 5, 5, 6, 5, RIVER_PLAIN,
       [] { return marked(MARK) == 1; }},
      {"source south of the target", [] { makeworld({{12, 12, TERR_PLAIN}}); }, 5, 6, 5, 5, RIVER_CAVEROCK, nullptr},
      {"source beside an edge target", [] { makeworld({{12, 12, TERR_PLAIN}}); }, 0, 4, 0, 5, RIVER_PLAIN, nullptr},
      {"source is the target", [] { makeworld({{12, 12, TERR_PLAIN}}); }, 6, 6, 6, 6, RIVER_PLAIN, nullptr},
      // Long paths over open ground and caves.
      {"long path", [] { makeworld({{40, 24, TERR_PLAIN}}); }, 3, 20, 36, 3, RIVER_PLAIN, nullptr},
      {"long path, caves", [] {
         makeworld({{40, 24, TERR_CAVEWALL}});
         paintcave(1, 1, 38, 22);
       },
       36, 3, 3, 20, RIVER_CAVEROCK, nullptr},
      {"long path, two planes", [] { makeworld({{20, 24, TERR_ROCKGROUND}, {20, 24, TERR_ROCKGROUND}}); }, 10, 20,
       30, 3, RIVER_OPENCAVE, nullptr},
      // Caves of every ground, in two planes whose rock counts stop at the
      // plane's side.
      {"caves, rock", [] {
         makeworld({{18, 14, TERR_CAVEWALL}, {16, 14, TERR_CAVEWALL}});
         paintcave(1, 1, 32, 12);
       },
       3, 3, 30, 11, RIVER_CAVEROCK, nullptr},
      {"caves, open", [] {
         makeworld({{18, 14, TERR_CAVEWALL}, {16, 14, TERR_CAVEWALL}});
         paintcave(1, 1, 32, 12);
       },
       3, 3, 30, 11, RIVER_OPENCAVE, nullptr},
      {"caves, plain", [] {
         makeworld({{18, 14, TERR_CAVEWALL}, {16, 14, TERR_CAVEWALL}});
         paintcave(1, 1, 32, 12);
       },
       30, 11, 3, 3, RIVER_PLAIN, nullptr},
      // Rock beyond the scanned columns counts as none.
      {"caves, narrow scan", [] {
         makeworld({{18, 10, TERR_CAVEWALL}, {12, 10, TERR_CAVEWALL}});
         paint(14, 2, 12, 6, TERR_MAGMARIVER);
         scanwidth = 20;
       },
       4, 5, 27, 5, RIVER_CAVEROCK, nullptr},
      // Planes of different heights: squares below the lower one lie in no
      // plane.
      {"uneven planes", [] { makeworld({{12, 16, TERR_PLAIN}, {10, 9, TERR_ROCKGROUND}}); }, 2, 13, 17, 4,
       RIVER_PLAIN, nullptr},
      {"uneven planes, caves", [] {
         makeworld({{12, 16, TERR_CAVEWALL}, {10, 9, TERR_CAVEWALL}});
         paintcave(1, 1, 20, 14);
       },
       17, 4, 2, 13, RIVER_CAVEROCK, nullptr},
      // Worlds too small to spread anything, and the smallest that does.
      {"two columns", [] { makeworld({{2, 5, TERR_PLAIN}}); }, 0, 0, 1, 4, RIVER_PLAIN, nullptr},
      {"two rows", [] { makeworld({{6, 2, TERR_PLAIN}}); }, 5, 1, 0, 0, RIVER_PLAIN, nullptr},
      {"three by three", [] { makeworld({{3, 3, TERR_PLAIN}}); }, 0, 0, 1, 1, RIVER_PLAIN,
       [] { return markmap[1][1] == MARK; }},
      {"three by three, corner target", [] { makeworld({{3, 3, TERR_PLAIN}}); }, 0, 0, 2, 2, RIVER_OPENCAVE, nullptr},
  };
  // Two paths from the state the seed gives, then the same two by the plain
  // rules from the same state and marks; whether the first path showed
  // what is asked.
  const auto same = [](uint32_t seed, int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t type,
                       bool (*shows)()) {
    static int16_t before[MAPW][MAPH], lazy[MAPW][MAPH];
    clearmarkmap();
    for (int32_t x = 0; x < worldw; x += 3) markmap[x][(x * 7) % worldh] = 3;  // marks a path leaves alone
    memcpy(before, markmap, sizeof markmap);
    seedworld(seed);
    skiprnd(seed * 97);  // start anywhere in the table
    const randstate start = rndstate();
    const int32_t second = (type + 1) % 3;
    mapmarkriver(sx, sy, tx, ty, MARK, type);
    const bool shown = shows && shows();
    mapmarkriver(sx, sy, tx, ty, MARK + 1, second);
    const randstate after = rndstate();
    memcpy(lazy, markmap, sizeof markmap);
    memcpy(markmap, before, sizeof markmap);
    setrndstate(start);
    referenceriver(sx, sy, tx, ty, MARK, type);
    referenceriver(sx, sy, tx, ty, MARK + 1, second);
    EXPECT_EQ(after.pos, randpos);
    EXPECT_EQ(after.rot, randrot);
    EXPECT_EQ(after.xr, randxor);
    if (memcmp(lazy, markmap, sizeof markmap) != 0)
      for (int32_t x = 0; x < MAPW; x++)
        for (int32_t y = 0; y < MAPH; y++)
          if (lazy[x][y] != markmap[x][y]) {
            ADD_FAILURE() << "from " << sx << "," << sy << " the marks differ at " << x << "," << y << ": "
                          << lazy[x][y] << " instead of " << markmap[x][y];
            return shown;
          }
    return shown;
  };
  for (const fixture &f : fixtures) {
    SCOPED_TRACE(f.name);
    bool shown = false;
    for (uint32_t seed = 1; seed <= 10; seed++) {
      SCOPED_TRACE(seed);
      f.build();
      shown = same(seed, f.sx, f.sy, f.tx, f.ty, f.type, f.shows) || shown;
    }
    if (f.shows) {
      EXPECT_TRUE(shown) << "no seed shows what the fixture is for";
    }
  }
  // From every square of small worlds: the first step of a path needs the
  // most settled distances, and its choice among near values must be exact.
  for (uint32_t seed = 1; seed <= 4; seed++) {
    SCOPED_TRACE(seed);
    for (int32_t type = RIVER_PLAIN; type <= RIVER_OPENCAVE; type++) {
      makeworld({{14, 10, TERR_CAVEWALL}});
      paintcave(1, 1, 12, 8);
      for (int32_t sx = 0; sx < worldw; sx++)
        for (int32_t sy = 0; sy < worldh; sy++) same(seed, sx, sy, 9, 4, type, nullptr);
    }
    makeworld({{14, 10, TERR_PLAIN}});
    paint(3, 2, 2, 5, TERR_LAKE);
    for (int32_t sx = 0; sx < worldw; sx++)
      for (int32_t sy = 0; sy < worldh; sy++) same(seed, sx, sy, 7, 5, RIVER_PLAIN, nullptr);
  }
}

TEST(Rivers, PathRunsFromBesideTheSourceToTheTarget) {
  for (uint32_t seed = 1; seed <= 8; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{30, 20, TERR_PLAIN}});
    clearmarkmap();
    seedworld(seed);
    mapmarkriver(4, 10, 25, 12, MARK, RIVER_PLAIN);
    EXPECT_EQ(markmap[4][10], 0);
    EXPECT_EQ(markmap[25][12], MARK);
    EXPECT_EQ(walkpath(4, 10, MARK), std::make_pair(25, 12));
    EXPECT_GE(marked(MARK), 21 + 2);
  }
}

TEST(Rivers, TargetBesideTheSource) {
  const struct {
    int16_t target;
    int32_t marks;
  } cases[] = {{TERR_PLAIN, 1}, {TERR_SHALLOWSEA, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.target);
    makeworld({{12, 12, TERR_PLAIN}});
    squares[6][5].terrain = c.target;
    clearmarkmap();
    seedworld(3);
    mapmarkriver(5, 5, 6, 5, MARK, RIVER_PLAIN);
    EXPECT_EQ(marked(MARK), c.marks);
    EXPECT_EQ(markmap[6][5], c.marks ? MARK : 0);
  }
}

TEST(Rivers, StopsAtWaterWithoutMarkingIt) {
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{30, 20, TERR_PLAIN}});
    paint(20, 0, 10, 20, TERR_SHALLOWSEA);
    clearmarkmap();
    seedworld(seed);
    mapmarkriver(3, 10, 25, 10, MARK, RIVER_PLAIN);
    for (int32_t x = 20; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) ASSERT_NE(markmap[x][y], MARK) << "water marked at " << x << "," << y;
    EXPECT_EQ(walkpath(3, 10, MARK).first, 19);  // it ends beside the water
  }
}

TEST(Rivers, OpenCavesGoRoundTheWalls) {
  // A wall three squares thick with one gap: through it costs hundreds more
  // than the detour.
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{24, 13, TERR_ROCKGROUND}});
    paint(10, 0, 3, 13, TERR_CAVEWALL);
    paint(10, 8, 3, 1, TERR_ROCKGROUND);
    clearmarkmap();
    seedworld(seed);
    mapmarkriver(3, 5, 20, 5, MARK, RIVER_OPENCAVE);
    for (int32_t x = 10; x <= 12; x++)
      for (int32_t y = 0; y < 13; y++) EXPECT_TRUE(markmap[x][y] != MARK || y == 8) << x << "," << y;
    EXPECT_EQ(walkpath(3, 5, MARK), std::make_pair(20, 5));
  }
}

TEST(Rivers, MakeriverLaysRiverAndKeepsTheMarks) {
  makeworld({{30, 20, TERR_PLAIN}});
  paint(0, 15, 30, 5, TERR_SHALLOWSEA);
  clearmarkmap();
  markmap[2][2] = 3;
  markmap[28][1] = 9;
  seedworld(5);
  makeriver(15, 3, 15, 15);
  EXPECT_EQ(markmap[2][2], 3);
  EXPECT_EQ(markmap[28][1], 9);
  EXPECT_EQ(marked(MARK_RIVER), 0);
  int32_t river = 0;
  for (int32_t x = 0; x < 30; x++)
    for (int32_t y = 0; y < 20; y++)
      if (squares[x][y].terrain == TERR_RIVER) {
        river++;
        EXPECT_LT(y, 15);
      }
  EXPECT_GE(river, 11);
  EXPECT_EQ(squares[15][3].terrain, TERR_PLAIN);  // the source stays
  EXPECT_EQ(squares[15][14].terrain, TERR_RIVER);
}

TEST(Rivers, SourceOutsideEveryPlaneIsFatal) {
  makeworld({{10, 10, TERR_PLAIN}});
  EXPECT_DEATH(mapmarkriver(50, 5, 2, 2, MARK, RIVER_PLAIN), "mmr: bad plane");
}
