#include "classes/citadels.h"

#include "classes/classdata.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"

// Class parameters that make more kinds of square citadels.
static constexpr int32_t CLASSFX_WOODENCITADELS = 214;
static constexpr int32_t CLASSFX_FORESTCITADELS = 215;
static constexpr int32_t CLASSFX_MINECITADELS = 218;
static constexpr int32_t CLASSFX_CITADELTERRAIN = 243;
// Classes with citadels of their own making.
static constexpr int32_t CLASS_BAKEMONO = 6;
static constexpr int32_t CLASS_KOBOLDKING = 27;
static constexpr int32_t TERR_KOBOLDLAIR = 282;
static constexpr int32_t ENCH_MOUNTAINLAIR = 7;
static constexpr int32_t ENCH_KOBOLDHATCHERY = 19;

// The player's class parameter; 0 for no player.
static int32_t classkey(int32_t p, int32_t key) {
  if (p >= MAXPLAYERS) fatalexitf("gpfx: bad p %d", p);
  if (p < 0) return 0;
  return getclassfx(playerclass[p], key, 0);
}

int32_t iscitadel(int32_t p, int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (!validterrain(t)) return 0;
  const uint64_t spec = terraintab[t].spec;
  const bool anybody = p == -1;
  if (spec & TSPEC_CITADEL) return 1;
  if ((spec & TSPEC_WOODENCITADEL) && (anybody || classkey(p, CLASSFX_WOODENCITADELS) > 0)) return 1;
  if ((spec & TSPEC_FORESTCITADEL) && (anybody || classkey(p, CLASSFX_FORESTCITADELS) > 0)) return 1;
  if ((spec & TSPEC_MOUNTAIN) && (spec & TSPEC_MINE) && (anybody || classkey(p, CLASSFX_MINECITADELS) > 0))
    return 1;
  const int32_t cl = p >= 0 && p < MAXPLAYERS ? playerclass[p] : -1;
  if ((anybody || cl == CLASS_KOBOLDKING) && (t == TERR_KOBOLDLAIR || countench(-1, ENCH_KOBOLDHATCHERY, x, y) > 0))
    return 1;
  if ((anybody || cl == CLASS_BAKEMONO) && countench(-1, ENCH_MOUNTAINLAIR, x, y) > 0) return 1;
  if (anybody) return 0;
  const int32_t treq = classkey(p, CLASSFX_CITADELTERRAIN);
  return treq != 0 && checktreq(treq, x, y) ? 1 : 0;
}
