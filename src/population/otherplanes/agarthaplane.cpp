/*
 * Peoples the plane of Agartha with independents. walkplane is handed popagarthasquare, which
 * passes over squares that are reserved, owned by others or occupied and then chooses a routine by
 * terrain. Cave floor, magma and the two kinds of forest first draw whether anyone lives there,
 * while the citadel, the sealed chamber and the temples need no such draw and also set the hold
 * flag. Nearly all group sizes grow from the world's independent strength, rolled once for a
 * square and then divided among the kinds of creature.
 */
#include "population/otherplanes/agarthaplane.h"

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "population/otherplanes/planewalk.h"
#include "population/sharedgroups.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/checker.h"
#include "units/items.h"
#include "worldgen/planeterrains.h"
#include "worldgen/placement.h"
#include "worldgen/popstr.h"
#include "world/terrain.h"

constexpr int32_t CITADELRARECHANCE = 30;  // percent for the rarer levels of the citadel's treasure

// Fixes the owner and drops populate's answer, since nothing on this plane needs the unit number.
static void place(int32_t x, int32_t y, const char *name, int32_t n) { populate(x, y, name, n, PL_INDEPENDENTS, -1); }

// A band of cavemen around their shaman.
static void popcavemen(int32_t x, int32_t y, int32_t a) {
  place(x, y, "Caveman Shaman", 1);
  // Whole-number division would leave small bands without some of their members: with a at 3, a /
  // 4 is 0, and atleast1 is there for that case.
  place(x, y, "Caveman", atleast1(a / 2));
  place(x, y, "Caveman Hunter", atleast1(a / 4));
  place(x, y, "Caveman Warrior", atleast1(a / 4));
}

// The creatures of the open cave floor, on 8 % of it.
static void poprockground(int32_t x, int32_t y) {
  if (rnd(100) > 7) return;
  // All three sizes are settled before the kind is drawn. A roll of 10 gives t = 3 and q = 2.
  const int32_t a = rolldieopen(6 * mapsetup.indepstrength), t = atleast1(a / 3), q = atleast1(a / 4);
  // Cases that share a body carry the weight: oozes come 3 times in 18, ants, troglodytes and cave
  // cows twice, and the others once.
  switch (rnd(18)) {
    case 0: place(x, y, "Cave Grub", t); break;
    case 1: place(x, y, "Purple Worm", 1); break;
    case 2:
      place(x, y, "Strange Thing", atleast1(a / 2));
      // A roll of 8 gives 1 to 4 of them. Rolls up to 3 take the fixed 1, because a / 2 would be 0
      // for a roll of 1 and leave rnd no range.
      if (rnd(100) < 50) place(x, y, "Elder Thing", a > 3 ? rnd(a / 2) + 1 : 1);
      break;
    case 3:
    case 4: place(x, y, "Giant Ant", t); break;
    case 5: place(x, y, "Large Spider", atleast1(a)); break;
    case 6: place(x, y, "Giant Spider", q); break;
    case 7: place(x, y, "Caveman Hunter", q); break;
    case 8: popcavemen(x, y, a); break;
    case 9:
    case 10:
    case 11:
      place(x, y, "Green Ooze", a / 4 + 1);
      place(x, y, "Small Ooze", rnd(2));
      break;
    case 12:
    case 13: place(x, y, "Troglodyte", t); break;
    case 14:
    case 15: place(x, y, "Cave Cow", t); break;
    case 16: place(x, y, "Yithian", q); break;
    default: place(x, y, "Naga", atleast1(a)); break;
  }
}

// The fire beings of the magma, on 20 % of it.
static void popmagma(int32_t x, int32_t y) {
  if (rnd(100) >= 20) return;
  const int32_t a = rolldieopen(6 * mapsetup.indepstrength);
  switch (rnd(4)) {
    case 0:
      // No minimum here, so a roll below 4 brings lesser fires alone.
      place(x, y, "Fire Elemental", a / 4);
      place(x, y, "Lesser Fire", a);
      break;
    // From 10 up, a / 5 is at least 2 and the number really varies: a roll of 10 gives 1 or 2
    // giants, 25 gives 1 to 5.
    case 1: place(x, y, "Fire Giant", a > 9 ? rnd(a / 5) + 1 : 1); break;
    case 2:
      place(x, y, "Ember Warrior", a > 3 ? rnd(a / 2) + 1 : 1);
      place(x, y, "Lesser Fire", atleast1(a / 3));
      break;
    default: place(x, y, "Flame Spirit", atleast1(a / 4)); break;
  }
}

// The fungus forests, 40 % of them peopled.
static void popfungusforest(int32_t x, int32_t y) {
  if (rnd(100) >= 40) return;
  const int32_t a = rolldieopen(6 * mapsetup.indepstrength);
  // Half of the peopled forests, and so a fifth of all, go to popfungus; each other kind has one
  // chance in eight.
  switch (rnd(8)) {
    case 0:
    case 1:
    case 2:
    case 3: popfungus(x, y, a); break;
    case 4: place(x, y, "Giant Ant", a / 3 + 1); break;
    case 5: place(x, y, "Large Spider", a); break;
    case 6: popcavemen(x, y, a); break;
    default: place(x, y, "Caveman Hunter", a / 4 + 1); break;
  }
}

// The crystal forests, 30 % of them peopled.
static void popcrystalforest(int32_t x, int32_t y) {
  if (rnd(100) >= 30) return;
  const int32_t c = rolldieopen(8 * mapsetup.indepstrength);
  // Halves, thirds and quarters of one roll: with c at 9, t is 3, h is 4 and q is 2.
  const int32_t t = atleast1(c / 3), h = atleast1(c / 2), q = atleast1(c / 4);
  switch (rnd(11)) {
    case 0:
      place(x, y, "Crystal", c);
      if (rnd(100) < 5) place(x, y, "Crystal Golem", 1);
      break;
    case 1: place(x, y, "Cave Cow", t); break;
    case 2: place(x, y, "Cave Grub", t); break;
    case 3:
      place(x, y, "Elder Thing", t);
      place(x, y, "Strange Thing", h);
      break;
    case 4:
      place(x, y, "Yithian", rolldie(4));
      place(x, y, "Strange Thing", h);
      break;
    case 5:
      // The same band that popcavemen would make from c, with h and q as its half and quarter, so
      // a change to one should be weighed for the other.
      place(x, y, "Caveman Shaman", 1);
      place(x, y, "Caveman", h);
      place(x, y, "Caveman Hunter", q);
      place(x, y, "Caveman Warrior", q);
      break;
    case 6: place(x, y, "Caveman Hunter", q); break;
    case 7:
    case 8:
      place(x, y, "Ochre Jelly", c / 2 + 1);
      place(x, y, "Small Jelly", rnd(2));
      break;
    // Takes the draws 9 and 10, so nagas hold 2 forests in 11. Their warriors number half the
    // roll, which is none when c is 1.
    default:
      place(x, y, "Naga Warrior", c / 2);
      place(x, y, "Naga", c);
      break;
  }
}

// The King of Mountains' court with its treasure.
static void popgranitecitadel(int32_t x, int32_t y) {
  const int32_t s = mapsetup.indepstrength;
  // POP_COMMANDER stands where a number of units would, as it does for the Goblin King of the
  // lairs.
  place(x, y, "King of Mountains", POP_COMMANDER);
  place(x, y, "Cyclops", 2);
  place(x, y, "Purple Worm", 2);
  place(x, y, "Child of Oreigenes", rolldice(4, 3));
  place(x, y, "Champion of Mountains", rolldie(4));
  place(x, y, "Earth Elemental", rolldie(6));
  place(x, y, "Lesser Earth", rolldice(4, 2));
  place(x, y, "Stone Drake", rolldie(6));
  // Four draws one after another, so that their order is fixed.
  int32_t crystals = 4;
  // Each draw adds 0 to 6 * s - 1, so the total lies between 4 and 24 * s: at strength 2, from 4
  // to 48 crystals.
  for (int32_t i = 0; i < 4; i++) crystals += rnd(6 * s);
  place(x, y, "Crystal", crystals);
  addsquareitems(x, y, 1, CITADELRARECHANCE);
  // Half of the citadels get a second try at treasure, with the same chance as the first.
  if (rnd(100) < 50) addsquareitems(x, y, 1, CITADELRARECHANCE);
  setholdit(x, y, 1);
}

// The one group here with no dice and no world strength in its numbers, so the chamber asks for
// the same guards in every world.
static void popsealedchamber(int32_t x, int32_t y) {
  place(x, y, "Oracle of Allatu", 1);
  place(x, y, "Onyx Oracle", 1);
  place(x, y, "Granite Guardian", 2);
  place(x, y, "Seal Guard", 10);
  setholdit(x, y, 1);
}

// The keepers of a cave temple: the pale ones most often.
static void popcavetemple(int32_t x, int32_t y) {
  // One roll serves whichever keepers are drawn, so their ranks keep a fixed proportion: with c at
  // 9, the first kind has 3 ancient ones beside 9 guards and 9 pale ones.
  const int32_t c = rolldiceopen(5 * mapsetup.indepstrength, 2);
  // Four draws in ten bring the pale ones' soldiers, two the ancient ones, and one each the olms,
  // magma children, gnomes and nagas.
  switch (rnd(10)) {
    case 0:
    case 1:
      place(x, y, "Earth Reader", 1);
      place(x, y, "Ancient Commander", 1);
      place(x, y, "Ancient Pale One", c / 3);
      place(x, y, "Cavern Guard", c);
      place(x, y, "Pale One", c);
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      place(x, y, "Earth Reader", 1);
      place(x, y, "Pale One Commander", 1);
      place(x, y, "Pale One Soldier", c);
      place(x, y, "Pale One", 2 * c);
      break;
    case 6:
      place(x, y, "Olm Sage", 1);
      place(x, y, "Olm", c);
      break;
    case 7: place(x, y, "Magma Child", c); break;
    case 8: place(x, y, "Earth Gnome", atleast1(c / 2)); break;
    default:
      place(x, y, "Naga Warrior", c / 2);
      place(x, y, "Naga", c);
      break;
  }
  // Stands after the switch so that the flag is set whichever keepers came.
  setholdit(x, y, 1);
}

void popagarthasquare(int32_t x, int32_t y) {
  if (!onmap(x, y)) return;
  const square &sq = squares[x][y];
  // Stricter than the main world's walk, which also accepts a square with a negative owner; here
  // the independents must already own it.
  if ((sq.spec & SQ_STARTAREA) || sq.owner != PL_INDEPENDENTS || squnits[x][y] != 0) return;
  const int32_t s = mapsetup.indepstrength;
  switch (sq.terrain) {
    case TERR_ROCKGROUND: poprockground(x, y); break;
    case TERR_MAGMARIVER:
    case TERR_MAGMA: popmagma(x, y); break;
    // The gem deposits are four terrain numbers in a row, and they share the iron's dice. Gold
    // below has both the larger die and the extra one, silver only the extra one.
    case TERR_DEEPGEM:
    case TERR_DEEPGEM + 1:
    case TERR_DEEPGEM + 2:
    case TERR_DEEPGEM + 3:
    case TERR_DEEPIRON: popagarthagroup(x, y, rolldiceopen(5 * s, 2)); break;
    case TERR_DEEPGOLD: popagarthagroup(x, y, rolldiceopen(6 * s, 3)); break;
    case TERR_DEEPSILVER: popagarthagroup(x, y, rolldiceopen(5 * s, 3)); break;
    case TERR_FUNGUSFOREST: popfungusforest(x, y); break;
    case TERR_CRYSTALFOREST: popcrystalforest(x, y); break;
    case TERR_GRANITECITADEL: popgranitecitadel(x, y); break;
    case TERR_SEALEDCHAMBER: popsealedchamber(x, y); break;
    case TERR_KATABATIC:
      popstr(PL_INDEPENDENTS, x, y, "Hound of Hades", 100);
      setholdit(x, y, 1);
      break;
    case TERR_CAVETEMPLE: popcavetemple(x, y); break;
    // A terrain without a case of its own stays empty, as there is no table to fall back on here.
    default: break;
  }
}

void populateagartha() {
  logdebug1("populateagartha\n");
  bc("pa", debuglevel);
  walkplane(PLANE_AGARTHA, popagarthasquare);
}
