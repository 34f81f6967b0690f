/*
 * Fills a haunted city square with inhabitants and loose treasure by random draws. pophauntedcase
 * picks by society and terrain between the ordinary group, the court and the district, and each of
 * these holds the square at its end unless the ordinary group gives way to a rare find. In the
 * group and the district one strength, m, grows with the treasure rolls and then sizes most of the
 * units, while the court rolls its own dice for each kind.
 */
#include "population/mainworld/haunted.h"

#include <algorithm>

#include "classes/players.h"
#include "population/mainworld/wildprocs.h"
#include "population/sharedgroups.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"

// rnd(GREATHORRORS) indexes this table, so the constant and the number of names must change
// together: a larger constant alone would leave null names to be drawn.
static const char *const greathorrors[GREATHORRORS] = {
    "Slave to Unreason", "Maker of Ruins",   "Hunter of Gods",  "Abomination of Desolation",
    "Flame of the Void", "Unmaker of Souls", "Orchard of Souls"};
static const char *const dreamhorrors[4] = {"Dream Horror", "Moon Horror", "Horror Olm", "Soulshatter Horror"};

// The first of four consecutive terrain numbers, 135 to 138, that pophauntedcase takes for the
// capitol.
constexpr int32_t HAUNTEDCAPITOLIUM = 135;

// A random item of rarity percentage p laid on the square.
static void flooritem(int32_t x, int32_t y, int32_t p) {
  // The item is chosen before the coordinates are tested, so a negative coordinate skips only the
  // laying.
  const int32_t item = randomitem(-1, -1, p, 0, 0);
  if (x >= 0 && y >= 0) laysquareitem(x, y, item);
}

// A random item of rarity percentage p for the unit placed last.
static void newestitem(int32_t p) {
  // The item goes to whatever unit stands in slot unitlast, so the call must come straight after
  // the populate it belongs to, before anything else is placed.
  const int32_t item = randomitem(-1, -1, p, 0, 0);
  if (item >= 0 && unitlast >= 0) equipitem(unitlast, item);
}

// One greater horror now and then, else a dream horror, for the horrors.
static void singlehorror(int32_t x, int32_t y) {
  if (rnd(100) < 5) populate(x, y, greathorrors[rnd(GREATHORRORS)], 1, PL_HORRORS, -1);
  else populate(x, y, dreamhorrors[rnd(4)], 1, PL_HORRORS, -1);
  setholdit(x, y, 1);
}

// The rare finds of a haunted city; they roam.
static void hauntedfind(int32_t x, int32_t y, int32_t pressure) {
  const int32_t w = mapsetup.indepstrength, ind = PL_INDEPENDENTS;
  int32_t j = rnd(4);
  // Eerie pressure forces the greater horror. At pressure 60 the draw is replaced 30 times in 100,
  // and a quarter of the remaining 70 land on 3 anyway, so the horror comes in about 47 of 100
  // finds. The cap of 90 leaves the other finds possible at any pressure.
  if (rnd(100) < std::min(pressure / 2, 90)) j = 3;
  switch (j) {
    case 0:
      populate(x, y, "Lich", 1, ind, -1);
      populate(x, y, "Wraith", rnd(2), ind, -1);
      populate(x, y, "Ghost", rnd(2), ind, -1);
      populate(x, y, "Banshee", rnd(2), ind, -1);
      populate(x, y, "Wight", rnd(6 * w) + rnd(6 * w) + 2, ind, -1);
      flooritem(x, y, 50);
      if (rnd(100) < 50) flooritem(x, y, 50);
      break;
    case 1: {
      populate(x, y, "Eye Tyrant", 1, ind, -1);
      populate(x, y, "Hero", rnd(2), ind, -1);
      populate(x, y, "Outdoor Dwarf", rnd(2), ind, -1);
      populate(x, y, "Wight", rnd(4 * w), ind, -1);
      populate(x, y, "Giant Spider", rnd(2), ind, -1);
      if (rnd(100) < 50) pophorrorgroup(x, y, rnd(6) + 1, ind);
      populate(x, y, "Banshee", rnd(2), ind, -1);
      const int32_t n = rnd(4);
      for (int32_t i = 0; i < n; i++) flooritem(x, y, 25);
      break;
    }
    case 2: {
      populate(x, y, "Mummy", 13, ind, -1);
      populate(x, y, "Longdead", rolldiceopen(20 * w, 2), ind, -1);
      const int32_t n = rnd(3) + 1;
      for (int32_t i = 0; i < n; i++) flooritem(x, y, 25);
      break;
    }
    default: populate(x, y, greathorrors[rnd(GREATHORRORS)], 1, PL_HORRORS, -1); break;
  }
}

void pophauntedgroup(int32_t x, int32_t y) {
  // k is drawn before everything else but chooses the dead only at the end.
  const int32_t k = rnd(HAUNTEDROWS);
  const int32_t pressure = getsocietyfx(mapsetup.society, SOCFX_EERIEFARMS);
  // A roll of 4 at strength 3 gives 12, before the treasure below adds to it.
  int32_t m = rolldieopen(10) * mapsetup.indepstrength;
  // The treasure of the ruins; the dead grow with it, found or not.
  if (rnd(100) < 75) {
    flooritem(x, y, 0);
    m += rolldieopen(4);
  }
  if (rnd(100) < 25) {
    flooritem(x, y, 50);
    m += rolldieopen(4);
  }
  // A find replaces the whole group: k and m go unused, and the return skips the setholdit at the
  // end.
  if (rnd(100) < 2) {
    hauntedfind(x, y, pressure);
    return;
  }
  // The cap leaves the dead at least 5 chances in 100. At pressure 40 the horrors come 40 times in
  // 100, and a tenth of those visits (40 / 4) bring a single horror instead of a group. Below 4
  // the division gives 0, so only groups come.
  const int32_t p = std::min(pressure, 95);
  if (rnd(100) < p) {
    if (rnd(100) < p / 4) {
      singlehorror(x, y);
      return;
    }
    pophorrorgroup(x, y, m, PL_HORRORS);
    setholdit(x, y, 1);
    return;
  }
  // The dead serve Hades where the undead empire fell.
  const int32_t c = mapsetup.society == SOC_FALLENUNDEAD ? PL_HADES : PL_INDEPENDENTS;
  // The number of labels on a row is its weight: Longdead alone have four chances, a lone Banshee
  // one. Divisions round down, so with m 10 row 2 adds 1 Wight, 2 Ghouls, 3 Soulless and 3
  // Longdead to its Wraith. Where a kind stands alone, std::max keeps a small m from leaving the
  // square without it.
  switch (k) {
    case 0:
      populate(x, y, "Wraith", 1, c, -1);
      populate(x, y, "Ghoul", m / 4, c, -1);
      break;
    case 1:
      populate(x, y, "Wraith", 1, c, -1);
      populate(x, y, "Ghost Warrior", m / 3, c, -1);
      break;
    case 2:
      populate(x, y, "Wraith", 1, c, -1);
      populate(x, y, "Wight", m / 7, c, -1);
      populate(x, y, "Ghoul", m / 4, c, -1);
      populate(x, y, "Soulless", m / 3, c, -1);
      populate(x, y, "Longdead", m / 3, c, -1);
      break;
    case 3: case 4: case 5: case 6: populate(x, y, "Wight", std::max(1, m / 4), c, -1); break;
    case 7: case 8: case 9: case 10: populate(x, y, "Longdead", m, c, -1); break;
    // These rows belong to PL_HORRORS even where the dead serve Hades.
    case 11: case 12: case 13: case 14: case 15: pophorrorgroup(x, y, m, PL_HORRORS); break;
    case 16: populate(x, y, "Ghoul", std::max(1, m / 2), c, -1); break;
    case 17: case 18: populate(x, y, "Soulless", m, c, -1); break;
    case 19: populate(x, y, "Banshee", 1, c, -1); break;
    case 20: populate(x, y, "Ghost", 1, c, -1); break;
    case 21: populate(x, y, "Ghost Warrior", m / 3, c, -1); break;
    case 22:
      populate(x, y, "Death Knight", 1, c, -1);
      populate(x, y, "Ghoul", m / 4, c, -1);
      break;
    case 23:
      populate(x, y, "Soulless", m, c, -1);
      populate(x, y, "Death Fungus", rnd(m / 2), c, -1);
      break;
    // singlehorror holds the square itself, hence the return.
    case 24: case 25: singlehorror(x, y); return;
    default:
      // The shades keep to themselves whoever rules the dead.
      populate(x, y, "Shade Lord", 1, PL_INDEPENDENTS, -1);
      populate(x, y, "Shade", rolldie(m), PL_INDEPENDENTS, -1);
      populate(x, y, "Shade Beast", rolldie(m / 2), PL_INDEPENDENTS, -1);
      break;
  }
  setholdit(x, y, 1);
}

void popcourtofhades(int32_t x, int32_t y) {
  const int32_t w = mapsetup.indepstrength, h = PL_HADES;
  popcommander("Lich", h, x, y, "Manius");
  populate(x, y, "Wraith", 1, h, -1);
  newestitem(5);
  populate(x, y, "Corpse Mage", 1, h, -1);
  if (rnd(100) < 50) newestitem(5);
  populate(x, y, "Wight", rolldieopen(4) + rolldieopen(4), h, -1);
  populate(x, y, "Ghost", rnd(2) + 1, h, -1);
  populate(x, y, "Bane Fire Archer", rolldiceopen(6 * w, 2), h, -1);
  populate(x, y, "9:Longdead", rolldiceopen(6 * w, 2), h, -1);
  populate(x, y, "Armored Longdead", rolldiceopen(6 * w, 2), h, -1);
  populate(x, y, "Longdead", rolldieopen(6) + rolldieopen(6), h, -1);
  populate(x, y, "Soulless", rolldieopen(6) + rolldieopen(6) + rolldieopen(6) + rolldieopen(6), h, -1);
  int32_t catapults = 0;
  // Each point of strength adds one or two catapults, so strength 3 gives 3 to 6.
  for (int32_t i = 0; i < w; i++) catapults += rnd(2) + 1;
  populate(x, y, "Catapult", catapults, h, -1);
  setholdit(x, y, 1);
}

void pophaunteddistrict(int32_t x, int32_t y) {
  const int32_t h = PL_HADES;
  // Unlike the ordinary group's, this strength does not scale with indepstrength; the 5 is a fixed
  // addition.
  int32_t m = rolldieopen(6) + rolldieopen(6) + rolldieopen(6) + rolldieopen(6) + 5;
  if (rnd(100) < 75) {
    flooritem(x, y, 0);
    m += rolldieopen(4);
  }
  if (rnd(100) < 25) {
    flooritem(x, y, 50);
    m += rolldieopen(4);
  }
  switch (rnd(DISTRICTROWS)) {
    case 0:
      populate(x, y, "Wraith", 1, h, -1);
      populate(x, y, "Ghoul", m / 3, h, -1);
      break;
    case 1:
      populate(x, y, "Wraith", 1, h, -1);
      populate(x, y, "Ghost Warrior", m / 3, h, -1);
      break;
    case 2:
      populate(x, y, "Wraith", 1, h, -1);
      populate(x, y, "Wight", m / 7, h, -1);
      populate(x, y, "Ghoul", m / 5, h, -1);
      populate(x, y, "Soulless", m / 3, h, -1);
      populate(x, y, "Longdead", m / 3, h, -1);
      break;
    case 3: populate(x, y, "Wight", std::max(1, m / 4), h, -1); break;
    case 4: case 5: case 6: case 7:
      populate(x, y, "Longdead", m, h, -1);
      // The tests keep the argument of rnd at 1 or more; below them one unit is placed. With m 20
      // this row gives 20 Longdead, 1 to 20 of this kind and 1 to 5 armored ones.
      populate(x, y, "9:Longdead", m >= 2 ? rnd(m) + 1 : 1, h, -1);
      populate(x, y, "Armored Longdead", m >= 4 ? rnd(m / 4) + 1 : 1, h, -1);
      break;
    case 8: populate(x, y, "Ghoul", std::max(1, m / 2), h, -1); break;
    case 9: case 10: populate(x, y, "Soulless", 3 * m, h, -1); break;
    case 11: populate(x, y, "Banshee", 1, h, -1); break;
    case 12: populate(x, y, "Ghost", 1, h, -1); break;
    case 13: populate(x, y, "Ghost Warrior", m / 3, h, -1); break;
    default:
      populate(x, y, "Death Knight", 1, h, -1);
      populate(x, y, "Ghoul", m / 4, h, -1);
      break;
  }
  // Added to whichever row was drawn. With m 20 the count runs from -4 to 35, and the five lowest
  // of the 40 draws hand populate zero or less.
  if (m >= 1) populate(x, y, "Dispossessed Spirit", rnd(2 * m) + 1 - 5, h, -1);
  setholdit(x, y, 1);
}

void pophauntedcase(int32_t x, int32_t y) {
  // The bounds are tested first, so squares is not read outside the map; such a square counts as
  // no capitol and gets the ordinary group.
  const bool capitol = x >= 0 && y >= 0 && x < MAPW && y < MAPH && squares[x][y].terrain >= HAUNTEDCAPITOLIUM &&
                       squares[x][y].terrain <= HAUNTEDCAPITOLIUM + 3;
  // Both conditions are needed for Hades' own garrisons: terrain 135 gets the court and 136 to 138
  // a district, but under another society the same squares get the ordinary group.
  if (mapsetup.society != SOC_FALLENUNDEAD || !capitol) pophauntedgroup(x, y);
  else if (squares[x][y].terrain == HAUNTEDCAPITOLIUM) popcourtofhades(x, y);
  else pophaunteddistrict(x, y);
}
