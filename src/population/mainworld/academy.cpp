#include "population/mainworld/academy.h"

#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "population/mainworld/wildprocs.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"

int32_t academyench(int32_t caster, int32_t kind, int32_t x, int32_t y, const char *ritual) {
  return newench(caster, kind, x, y, 0, ENCH_SPARE, nthritualbyname(ritual, 0), 0);
}

// Every member of the academy serves the Empire and follows nobody.
static int32_t member(int32_t x, int32_t y, const char *name, int32_t n) {
  return populate(x, y, name, n, PL_EMPIRE, -1);
}

// A caster placed by its step and, half the time, its enchantment.
static void caster(int32_t x, int32_t y, const char *name, int32_t kind, const char *ritual) {
  const int32_t unr = member(x, y, name, 1);
  if (rnd(100) < 50) academyench(unr, kind, x, y, ritual);
}

void popacademy(int32_t x, int32_t y) {
  const int32_t w = mapsetup.indepstrength;
  member(x, y, "Archmage", 1);
  // The faculty, each count a draw of its own.
  member(x, y, "Dark Wizard", rnd(3) - 1);
  member(x, y, "Black Sorceress", rnd(3) - 1);
  member(x, y, "Scarlet Sister", rnd(3) - 1);
  member(x, y, "Pyromancer", rnd(3));
  member(x, y, "Wizard of the Golden Dawn", rnd(3));
  member(x, y, "White Wizard", rnd(3));
  member(x, y, "Hedge Wizard", rnd(3) - 1);
  member(x, y, "Old Wizard", rnd(3));
  // The stargazers; the High Astrologer's beast comes only with him.
  if (rnd(100) < 20) {
    member(x, y, "High Astrologer", 1);
    if (rnd(100) < 50) member(x, y, "Displacer Beast", 1);
  }
  if (rnd(100) < 50) member(x, y, "Astrologer", 1);
  if (rnd(100) < 50) {
    member(x, y, "Master Alchemist", 1);
    member(x, y, "Alchemist", rnd(3));
    member(x, y, "Alchemical Catapult", rnd(2));
  }
  if (rnd(100) < 20) {
    member(x, y, "Necromancer", 1);
    member(x, y, "Longdead", rnd(8) + 1);
    member(x, y, "Soulless", rnd(8) + 1);
    member(x, y, "Ghoul", rnd(2));
    member(x, y, "Wight", rnd(2));
  }
  if (rnd(100) < 20) {
    caster(x, y, "Demonologist", ACADEMYENCH_TORMENT, "Wall of torment");
    member(x, y, "Imp Familiar", 1);
    member(x, y, "Serpent Fiend", 1);
    member(x, y, "Lesser Demon", rnd(2));
    member(x, y, "Devil", rnd(2));
    member(x, y, "Disease Demon", rnd(2));
  }
  // The four warlocks with their elementals.
  if (rnd(100) < 7) {
    member(x, y, "Warlock of Earth", 1);
    member(x, y, "Earth Elemental", rnd(4) + 1);
  }
  if (rnd(100) < 7) {
    caster(x, y, "Warlock of Fire", ACADEMYENCH_FLAMES, "Vafur Flames");
    member(x, y, "Fire Elemental", rnd(4) + 1);
  }
  if (rnd(100) < 7) {
    member(x, y, "Warlock of Water", 1);
    member(x, y, "Water Elemental", rnd(4) + 1);
  }
  if (rnd(100) < 7) {
    member(x, y, "Warlock of Air", 1);
    member(x, y, "Air Elemental", rnd(4) + 1);
  }
  if (rnd(100) < 7) {
    caster(x, y, "Illusionist", ACADEMYENCH_MIRROR, "Mirror Wall");
    member(x, y, "Displacer Beast", rnd(4) + 1);
  }
  if (rnd(100) < 10) member(x, y, "Snake Familiar", 1);
  if (rnd(100) < 10) member(x, y, "Large Spider Familiar", 1);
  if (rnd(100) < 20) member(x, y, "Raven Familiar", 1);
  if (rnd(100) < 10) member(x, y, "Black Cat Familiar", 1);
  // The Ogre and the Captain may carry common magic items.
  if (rnd(100) < 10) {
    member(x, y, "Ogre", 1);
    giverandomitem(unitlast, 50, 0);
    giverandomitem(unitlast, 10, 0);
  }
  member(x, y, "Captain", 1);
  giverandomitem(unitlast, 50, 0);
  giverandomitem(unitlast, 10, 0);
  // The guard's Halberdiers do not grow with the world's wildness.
  member(x, y, "Halberdier", rolldiceopen(4, 4));
  member(x, y, "Crossbowman", rolldieopen(6 * w));
  // The treasure on the square.
  const int32_t items = 1 + rnd(4);
  for (int32_t i = 0; i < items; i++) laysquareitem(x, y, randomitem(-1, -1, 10, 0, 0));
  setholdit(x, y, 1);
}
