/*
 * Builds the small world of ten planes that the movement tests run in and fills it with
 * commanders, followers and boats. SetUp must run first, since it makes the planes and puts the
 * row counter back to its start. The helpers that create units draw a new template row through
 * movetemplate, so a test can change one unit's move bits without touching another's.
 */
#include "moveworld.h"

#include "mapview/shownunit.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

static constexpr int32_t FIRSTROW = 10;
static int32_t nextrow;

static void build(bool withvoid) {
  makeworld({{20, 12, TERR_PLAIN},
             {6, 6, TERR_PLAIN},
             {8, 8, TERR_SKY},
             {10, 10, TERR_DEEPSEA},
             {6, 6, TERR_PLAIN},
             {8, 8, TERR_PLAIN},
             {6, 6, TERR_PLAIN},
             {6, 6, TERR_PLAIN},
             {6, 6, TERR_PLAIN}});
  // The Void is the last plane and is added apart from the rest so that novoid can leave it out.
  // It must exist before its columns are painted.
  if (withvoid) addplane("plane", 8, 8);
  if (withvoid) paint(planes[PLANE_VOID].x0, 0, 8, 8, TERR_VOID);
  resetdrawcache();
}

void moveworld::SetUp() {
  unitworld::SetUp();
  build(true);
  nextrow = FIRSTROW;
  season = 0;
  seasonleft = 3;
  debuglevel = 0;
}

void moveworld::TearDown() {
  debuglevel = 0;
  season = 0;
  seasonleft = 3;
  unitworld::TearDown();
}

void moveworld::novoid() { build(false); }

int32_t planex(int32_t p) { return planes[p].x0; }

int32_t movetemplate(uint64_t move) {
  const int32_t m = nextrow++;
  plaintemplate(m, "Mover");
  montab[m].move = move;
  return m;
}

int32_t mover(int32_t x, int32_t y, uint64_t move, int32_t p) { return putcom(x, y, p, movetemplate(move)); }

int32_t follower(int32_t cnr, uint64_t move) {
  const unit &c = unittab[comtab[cnr].unr];
  return putunit(c.x, c.y, c.owner, movetemplate(move), cnr);
}

int32_t boat(int32_t cnr, int32_t n) {
  const int32_t u = follower(cnr, MV_WATER);
  setmonability(unittab[u].mnr, FX_TRANSPORT, n);
  return u;
}

int32_t own(int32_t cnr) { return comtab[cnr].unr; }
