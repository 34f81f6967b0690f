#include "turn/fireseasons.h"

#include "classes/players.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/movetype.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/prefetch.h"
#include "world/randloc.h"
#include "world/rowscan.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

static int32_t clampto(int32_t v, int32_t n) { return v < 0 ? 0 : v >= n ? n - 1 : v; }

static bool burnable(int32_t x, int32_t y) {
  const int32_t t = squares[x][y].terrain;
  return validterrain(t) && (terraintab[t].spec & TSPEC_BURNABLE);
}

void firemonth() {
  // Fires spread to a neighbour and burn out; what caught this month waits.
  // Only a square already alight spreads, burns out or is held burning, and
  // what catches this month does none of that until the end, so the squares
  // alight are picked first.
  static rowscan alight, caught;
  rowscanpick(alight, scanwidth, worldh, [](int32_t x, int32_t y) {
    if (y == 0) prefetchcolumn(x + 1, worldh, offsetof(square, fire));
    const int16_t f = squares[x][y].fire;
    return f >= FIRE_CAUGHT || f == FIRE_SMOULDERING;
  });
  rowscanclear(caught, worldh);
  rowscanvisit(alight, [](int32_t x, int32_t y) {
    square &sq = squares[x][y];
    if (sq.fire >= FIRE_BURNING) {
      const int32_t nx = clampto(x + rnd(3) - 1, worldw);
      const int32_t ny = clampto(y + rnd(3) - 1, worldh);
      if (burnable(nx, ny) && squares[nx][ny].fire == 0 && !issnowy(nx, ny)) {
        squares[nx][ny].fire = FIRE_CAUGHT;
        if (nx < scanwidth) rowscanmark(caught, nx, ny);
      }
    }
    if (sq.fire != FIRE_SMOULDERING && sq.fire != FIRE_BURNING) return;
    const int32_t c = issnowy(x, y) ? FIRE_OUTCHANCE_SNOW : FIRE_OUTCHANCE;
    if (sq.fire == FIRE_SMOULDERING) {
      if (rnd(100) < c) sq.fire = 0;
    } else if (sq.fire == FIRE_BURNING) {
      if (rnd(100) < c) {
        destroyterrain(-1, x, y);
        squares[x][y].fire = FIRE_SMOULDERING;
      }
    }
  });
  // This month's new fires burn from now on, and no army holds a burning
  // square: only the squares alight before and those that caught can be so.
  rowscanadd(alight, caught);
  rowscanvisit(alight, [](int32_t x, int32_t y) {
    square &sq = squares[x][y];
    if (sq.fire == FIRE_CAUGHT) sq.fire = FIRE_BURNING;
    if (sq.fire >= FIRE_BURNING) setholdit(x, y, 0);
  });
}

void clearturnflags() {
  for (int32_t p = 0; p < MAXPLAYERS; p++) playertab[p].pflags &= ~PFLAG_TURNSTARTED;
}

void recoveractionpoints() {
  for (int32_t u = 0; u <= unitlast; u++) {
    // The records are read far apart: the next ones are asked for early.
    if (u + UNITSAHEAD < MAXUNITS) {
      __builtin_prefetch(&unittab[u + UNITSAHEAD].apused);
      __builtin_prefetch(&unittab[u + UNITSAHEAD].hp);
    }
    unit &un = unittab[u];
    if (un.hp <= 0) continue;
    // A unit that used no points has none to recover, whatever its pace.
    if (un.apused <= 0 && un.mnr < MAXMONSTERS) {
      un.apused = 0;
      continue;
    }
    int16_t r = 0;
    if (un.mnr >= 0) {
      const uint64_t mt = gmt(u);
      r = (mt & MV_FAST) ? APRECOVERY_FAST : (mt & MV_SLOW) ? APRECOVERY_SLOW : APRECOVERY;
    }
    un.apused = static_cast<int16_t>(un.apused > r ? un.apused - r : 0);
  }
  // The armies' cached points are all stale now; forgetting them at once
  // spares a search for every unit's commander.
  resetfollowercount(-1);
}

const char *const seasonnames[4] = {"Summer", "Autumn", "Winter", "Spring"};

// Is a shrine of this terrain switched on anywhere in the world.
static bool activeshrine(int16_t t) {
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].terrain == t && (squares[x][y].spec & SQ_ACTIVE)) return true;
  return false;
}

void seasonmonth() {
  seasonleft--;
  // A switched-on shrine of the season may hold it one month longer, again
  // and again.
  if (season != SEASON_SPRING && seasonleft < 2) {
    static const int16_t shrine[3] = {TERR_STONEHENGE, TERR_SHIPSTONES, TERR_TEMPLEPYRAMID};
    static const char *const news[3] = {"The summer seems to be hotter and longer than usual this year.",
                                        "The autumn seems to be longer than usual this year.",
                                        "The winter seems to be harsher and longer than usual this year."};
    if (season >= 0 && season < 3 && rnd(100) < SEASON_LONGERCHANCE && activeshrine(shrine[season])) {
      worldnews(news[season]);
      seasonleft++;
    }
  }
  if (seasonleft < 1) {
    seasonleft = SEASONMONTHS;
    season = static_cast<int16_t>((season + 1) % 4);
    msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "World News", "The %s is here.", seasonnames[season]);
  }
}

// Winter leaves some spots of the main world mild.
static void mildspots() {
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t spots = pl.w * pl.h / MILDSPOT_AREA + 1;
  for (int32_t k = 0; k < spots; k++) {
    int32_t x, y;
    randloc(PLANE_VELTMARK, TREQ_ANYWHERE, x, y);
    if (x < 1) continue;
    const int32_t r = 1 + rnd(2);
    for (int32_t i = x - r; i <= x + r; i++)
      for (int32_t j = y - r; j <= y + r; j++) {
        if (getplane(i, j) != PLANE_VELTMARK) continue;
        int16_t &m = squares[i][j].tempmod;
        if (m <= MILDSPOT_MAXBEFORE) m = MILDSPOT_TEMP;
      }
  }
}

void temperaturemonth() {
  // Only the weather changes the terrain here, so each square's shift by its
  // season and surroundings is worked out once for the changes and the snow.
  holdtempshifts();
  if (gameturn > 0 && season == SEASON_WINTER && seasonleft == 3) mildspots();
  // Snow lies on the planes left of the Void plane.
  const int32_t w = planelast >= PLANE_VOID ? planes[PLANE_VOID].x0 : scanwidth;
  weathermonth(gameturn > 0, w);
  releasetempshifts();
}
