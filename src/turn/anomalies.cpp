#include "turn/anomalies.h"

#include <cstring>
#include <iterator>

#include "battle/hit.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/fireseasons.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/voidevents.h"
#include "turn/worldroutines.h"
#include "units/followers.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/prefetch.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/vision.h"
#include "worldgen/planes.h"
#include "worldgen/popstr.h"

// Elementals of one element rise from a square's gems; the choice between
// the strong and the many is drawn only when they rise.
struct elementrise {
  int32_t kind;      // income kind of the gem
  bool anyterrain;   // earth rises from cave walls as well
  bool dryonly;      // fire never rises from water
  const char *log;
  const char *high;  // placed when rnd(100) is 50 or more
  const char *low;
};

static const elementrise risings[4] = {
    {RES_RUBIES, false, true, "pop fire elementals at %s\n", "1d2*Fire Elemental", "2d4*Lesser Fire"},
    {RES_RUBIES + 1, false, false, "pop water elementals at %s\n", "1d2*Water Elemental", "2d4*Lesser Water"},
    {RES_RUBIES + 2, false, false, "pop air elementals at %s\n", "1d2*Air Elemental", "2d4*Cloud Elemental"},
    {RES_RUBIES + 3, true, false, "pop earth elementals at %s\n", "1d2*Earth Elemental", "2d4*Lesser Earth"},
};

// A square's gem income for nobody; without gems of the kind and without an
// enchantment there is none, and most squares are asked only that.
static int32_t gemincome(int32_t x, int32_t y, int32_t kind) {
  if (squares[x][y].gems[kind - RES_RUBIES] == 0 && !(squares[x][y].spec & SQ_ENCHANTED)) return 0;
  return sqincome(PL_INDEPENDENTS, x, y, kind);
}

void anomalymonth() {
  if (elementalleft <= 0) return;
  // A wilder world doubles the chance.
  const int32_t wild = worldwilder();
  // Every square draws once for each element, but a square without the
  // income cannot rise whatever it draws: its draws are only counted, and
  // the generator is moved past them at once before the next draw that can
  // matter, as drawing them one by one would leave it.
  int64_t owed = 0;
  // The rows of each column that lie in the planes that rise, the next
  // column's found ahead so that its squares can be asked for early.
  bool rising[MAPH], nextrising[MAPH];
  bool anyrising = false, anynext = false;
  auto planesof = [&](int32_t x) {
    int8_t rows[MAPH];
    columnplanes(x, rows);
    anynext = false;
    for (int32_t y = 0; y < worldh; y++) {
      nextrising[y] = planeincode(PLANES_MAIN, rows[y]);
      anynext = anynext || nextrising[y];
    }
  };
  planesof(0);
  for (int32_t x = 0; x < scanwidth; x++) {
    memcpy(rising, nextrising, sizeof rising);
    anyrising = anynext;
    planesof(x + 1);
    if (anynext) {
      prefetchcolumn(x + 1, worldh, offsetof(square, terrain));
      prefetchcolumn(x + 1, worldh, offsetof(square, spec));
    }
    if (!anyrising) continue;
    for (int32_t y = 0; y < worldh; y++) {
      if (!rising[y]) continue;
      const square &sq = squares[x][y];
      const int32_t t = sq.terrain;
      if (!validterrain(t)) continue;
      // Without gems or an enchantment the square has no income of any.
      bool income = (sq.spec & SQ_ENCHANTED) != 0;
      for (const int8_t g : sq.gems) income = income || g != 0;
      if (!income) {
        owed += static_cast<int64_t>(std::size(risings));
        continue;
      }
      const bool wall = t == TERR_CAVEWALL || t == TERR_MOISTCAVEWALL;
      const bool wet = (terraintab[t].spec & TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED);
      for (const elementrise &e : risings) {
        const int32_t chance = gemincome(x, y, e.kind) * wild;
        if (chance <= 0) {
          owed++;
          continue;
        }
        skiprnd(owed);
        owed = 0;
        if (rnd(GEMRISE_RANGE) >= chance) continue;
        if ((!e.anyterrain && wall) || (e.dryonly && wet)) continue;
        logdebug1(e.log, sqname(x, y));
        sitepop(PL_INDEPENDENTS, x, y, SITEPOP_PLAIN, rnd(100) >= 50 ? e.high : e.low);
      }
    }
  }
  skiprnd(owed);
  if (--elementalleft == 0)
    worldnews("The Elemental Powers have stabilized and elemental beings should no longer appear in Veltmark "
              "spontaneously.");
}

void anomalybegins() {
  if (gameturn < 37) return;
  if (rnd(500) != 0 || elementalleft >= 1 || nexusflag() || noevents) return;
  worldnews(
      "Elemental Anomaly. The elemental powers have suddenly become much more potent than they are supposed to be. "
      "Income of all gems is increased in Veltmark. Beware of loose Elemental Beings close to any gem producing "
      "locations.");
  elementalleft = rolldiceopenhalf(6, 2);
}

// Forest fires break out over the main world, likelier where it is warm.
static void heatwave() {
  worldnews("A heat wave has struck the land and forest fires have started everywhere.");
  const plane &pl = planes[PLANE_VELTMARK];
  holdtempsites();
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) {
      const int32_t temp = sqtemp(x, y);
      const int32_t c = temp > HEATWAVE_HOT ? HEATWAVE_HOTCHANCE : (temp + 5) / 10;
      const int32_t t = squares[x][y].terrain;
      if (rnd(100) < c && validterrain(t) && (terraintab[t].spec & TSPEC_BURNABLE)) squares[x][y].fire = FIRE_BURNING;
    }
  releasetempsites();
}

void heatwaveharvest() {
  if (season == SEASON_SUMMER && gameturn >= 13 && planelast >= PLANE_VELTMARK) {
    if (rnd(600) < 5 && !noevents) {
      heatwave();
      return;
    }
  }
  if (season == SEASON_SUMMER && seasonleft == SEASONMONTHS) {
    if (rnd(600) < 30 && bumperharvest < 1 && droughtleft < 1) {
      worldnews("Bumper Harvest. The harvest this year is exceptionally good. Income from all farms and hoburg "
                "villages is doubled.");
      bumperharvest = 1;
    }
  } else if (season == SEASON_AUTUMN && seasonleft == SEASONMONTHS && gameturn >= 13) {
    if (rnd(600) < 10 && fungusyear < 1) {
      worldnews("Fungus Year. Mushrooms and fungi seem to thrive and grow especially abundantly this autumn. All "
                "fungus income is doubled.");
      fungusyear = 1;
    }
  }
}

void harvestflags() {
  if (season != SEASON_AUTUMN) fungusyear = 0;
  if (season != SEASON_SUMMER) bumperharvest = 0;
}

int32_t meteornextplane(int32_t p) {
  if (p == PLANE_VOID) return -1;
  if (p == PLANE_SKY) return PLANE_VELTMARK;
  if (p == PLANE_VELTMARK) return PLANE_AGARTHA;
  return p + 1 < MAXPLANES ? p + 1 : -1;
}

// The meteor strikes every living unit on the square.
static void meteorimpact(int32_t x, int32_t y) {
  const int32_t damage = METEOR_DAMAGE + rolldieopen(METEOR_DAMAGEROLL);
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &s = unittab[u];
    if (s.hp <= 0 || s.x != x || s.y != y) continue;
    const int32_t left = s.hp - damage;
    s.hp = static_cast<int16_t>(left < INT16_MIN ? INT16_MIN : left);
    sqindexunit(u);
    if (s.hp <= 0) {
      addcorpse(u);
      const int32_t c = unitcom(u);
      if (c >= 0) {
        const int32_t p = playerofleader(c);
        if (p >= 0) playertab[p].maincom = -1;
        setcomunit(c, -1);
      }
      fixallfollowers();
    }
    updatesqarmy(x, y);
  }
  updatesqarmy(x, y);
  initgems(x, y);
  revealcircle(-1, x, y, 1, 0.5f);
}

void meteor() {
  if (gameturn < 7) return;
  if (rnd(1000) >= 4) return;
  int32_t x, y;
  if (!randloc2(PLANE_VELTMARK, RL2_DRYLAND, 0, 0, -1, -1, x, y)) return;
  coordtoplane(PLANE_SKY, x, y);
  int32_t p = PLANE_SKY;
  for (int32_t k = 0; k < METEOR_SQUARES; k++) {
    const int32_t t = sqterrain(x, y);
    if (t < 0) return;
    bool ends = false;
    if (t == TERR_VOID || t == TERR_SKY) {
      // Nothing there to strike.
    } else if (t == TERR_PIT || t == TERR_INFERNALPIT || squares[x][y].ground == GR_METEORTHROUGH1 ||
               squares[x][y].ground == GR_METEORTHROUGH2 || squares[x][y].ground == GR_METEORTHROUGH3) {
      const bool cloud = t == TERR_UNSTABLECLOUDS || t == TERR_DISPERSINGCLOUDS;
      if (!cloud || squnits[x][y] != 0)
        msg(-1, MSGTO_ALL, x, y, MSG_NOTICE, 0, "World News",
            "A meteor crashed right through a %s, destroying it and continuing downwards.", terraintab[t].name);
      setterrain(x, y, p == PLANE_SKY ? TERR_SKY : TERR_PIT);
      meteorimpact(x, y);
    } else {
      msg(-1, MSGTO_ALL, x, y, MSG_NOTICE, 0, "World News",
          "A meteor has struck down in a %s, leaving only a smoking crater.", terraintab[t].name);
      setterrain(x, y, TERR_CRATER);
      squares[x][y].portal = 0;
      meteorimpact(x, y);
      ends = true;
    }
    if (ends) return;
    p = meteornextplane(p);
    if (p < 0 || p > planelast) return;
    coordtoplane(p, x, y);
  }
}

void droughtmonth() {
  // A drought can start with random events off, so it must end with them off.
  if (droughtleft <= 0) return;
  if (--droughtleft == 0) worldnews("The drought is over.");
}
