/*
 * Peoples the special sites, in code where a site needs a chain of chances or a look at its
 * surroundings, and from named tables otherwise. popsitecase is the way in for the walk: true
 * means the terrain was dealt with here, even if the dice left the square empty, and keeps the
 * walk from running a table as well.
 */
#include "population/mainworld/sites.h"

#include "classes/players.h"
#include "population/mainworld/academy.h"
#include "population/popengine.h"
#include "population/sharedgroups.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"
#include "worldgen/specialsites.h"
#include "worldgen/worldterrains.h"

// The site tables run under their own names; a missing one is a broken
// build, caught on first use.
static int32_t sitetable(const char *name) {
  const int32_t t = poptablenamed(name);
  fatalif(t < 0, "popsite, no table %s", name);
  return t;
}

void popgravegroup(int32_t x, int32_t y, int32_t s, int32_t little) {
  popruntable(sitetable(little ? "poplittlegravegroup" : "popgravegroup"), x, y, s);
}

void popvaultguards(int32_t x, int32_t y) { popruntable(sitetable("popvaultguards"), x, y, 0); }

void popgraveyard(int32_t x, int32_t y) {
  const int32_t w = mapsetup.indepstrength;
  // Only whether a Sacred City stands in the block matters, not how many.
  if (countnearby(x, y, TERR_SACREDCITY, 1) != 0 && rnd(100) < 90) {
    if (rnd(100) < 75) populate(x, y, "Bishop", 1, PL_EMPIRE, -1);
    if (rnd(100) < 25) populate(x, y, "Templar", rnd(3) + 1, PL_EMPIRE, -1);
    populate(x, y, "Halberdier", rolldiceopen(3 * w, 2), PL_EMPIRE, -1);
    setholdit(x, y, 1);
    return;
  }
  if (rnd(100) < 75) popgravegroup(x, y, rolldiceopen(8 * w, 1), 0);
}

void popbrokenportal(int32_t x, int32_t y) {
  const int32_t w = mapsetup.indepstrength;
  // Each later chance applies only to what the earlier ones left: 25 percent guards, about 19 the
  // dead, about 14 horrors, and some 42 nothing.
  if (rnd(100) < 25) {
    popvaultguards(x, y);
  } else if (rnd(100) < 25) {
    popgravegroup(x, y, rolldiceopen(6 * w, 2), 0);
  } else if (rnd(100) < 25) {
    // Both values are drawn whichever kind of horror comes.
    const int32_t a = rnd(100);
    const uint32_t b = rnddraw();
    // At world strength 3 a dream horror comes 30 times in 100, from row 0 to 3; otherwise the
    // horror group gets a strength of 1 to 6. Since b is unsigned, neither remainder can be
    // negative.
    if (a < 10 * w) poprunrow(sitetable("popdreamhorror"), static_cast<int32_t>(b % 4), x, y, 0);
    else pophorrorgroup(x, y, static_cast<int32_t>(b % 6) + 1, PL_INDEPENDENTS);
    setholdit(x, y, 1);
  }
}

bool popsitecase(int32_t x, int32_t y, int32_t terrain) {
  switch (terrain) {
    case TERR_GRAVEYARD: popgraveyard(x, y); return true;
    case TERR_ACADEMY: popacademy(x, y); return true;
    case TERR_BROKENPORTAL: popbrokenportal(x, y); return true;
    default: return false;
  }
}
