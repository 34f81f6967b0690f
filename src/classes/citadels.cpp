/*
 * Decides by a cascade in which the first match returns 1: the terrain's own bits, then bits that
 * count through a class parameter, then two classes tied to a terrain or an enchantment, and last
 * the class's terrain requirement. Player -1 passes the class tests on the way but never reaches
 * the requirement.
 */
#include "classes/citadels.h"

#include "classes/classdata.h"
#include "classes/classfx.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"

// Classes with citadels of their own making.
static constexpr int32_t CLASS_BAKEMONO = 6;
static constexpr int32_t CLASS_KOBOLDKING = 27;
static constexpr int32_t TERR_KOBOLDLAIR = 282;
static constexpr int32_t ENCH_MOUNTAINLAIR = 7;
static constexpr int32_t ENCH_KOBOLDHATCHERY = 19;

int32_t iscitadel(int32_t p, int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (!validterrain(t)) return 0;
  const uint64_t spec = terraintab[t].spec;
  const bool anybody = p == -1;
  if (spec & TSPEC_CITADEL) return 1;
  if ((spec & TSPEC_WOODENCITADEL) && (anybody || gpclassfx(p, CLASSFX_WOODENCITADELS) > 0)) return 1;
  if ((spec & TSPEC_FORESTCITADEL) && (anybody || gpclassfx(p, CLASSFX_FORESTCITADELS) > 0)) return 1;
  if ((spec & TSPEC_MOUNTAIN) && (spec & TSPEC_MINE) && (anybody || gpclassfx(p, CLASSFX_MINECITADELS) > 0))
    return 1;
  // A slot out of range gives -1, which equals neither class number, so playerclass is not read
  // outside its bounds.
  const int32_t cl = p >= 0 && p < MAXPLAYERS ? playerclass[p] : -1;
  if ((anybody || cl == CLASS_KOBOLDKING) && (t == TERR_KOBOLDLAIR || countench(-1, ENCH_KOBOLDHATCHERY, x, y) > 0))
    return 1;
  if ((anybody || cl == CLASS_BAKEMONO) && countench(-1, ENCH_MOUNTAINLAIR, x, y) > 0) return 1;
  if (anybody) return 0;
  const int32_t treq = gpclassfx(p, CLASSFX_CITADELTERRAIN);
  return treq != 0 && checktreq(treq, x, y) ? 1 : 0;
}
