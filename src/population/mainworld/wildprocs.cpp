/*
 * Carries out the groups that population tables name by a number instead of spelling out in rows.
 * runpopproc turns the number into a call, and the beholder's lair and the enchantress's court are
 * built here, while the other groups come from neighbouring modules. The lair lays its treasure on
 * the floor through laysquareitem, and the court's item goes straight to a unit.
 */
#include "population/mainworld/wildprocs.h"

#include "classes/players.h"
#include "population/mainworld/haunted.h"
#include "population/mainworld/minegroups.h"
#include "population/mainworld/settlements.h"
#include "population/poptables.h"
#include "population/sharedgroups.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/placement.h"

void laysquareitem(int32_t x, int32_t y, int32_t item) {
  // A negative item is ignored, so a caller may pass on randomitem's answer unchecked.
  if (item < 0 || x < 0 || y < 0 || x >= MAPW || y >= MAPH) return;
  int16_t *slots = sqitems[x][y];
  for (int32_t i = 0; i < SQITEMS; i++)
    if (slots[i] == -1) {
      slots[i] = static_cast<int16_t>(item);
      // Moves the end mark along: laying 7 on slots 12, -1, 40 gives 12, 7, -1, and the 40 is not
      // taken for part of the list.
      if (i + 1 < SQITEMS) slots[i + 1] = -1;
      return;
    }
}

int32_t beholderlair(int32_t x, int32_t y, int32_t s) {
  const int32_t ind = PL_INDEPENDENTS;
  int32_t last = populate(x, y, "Beholder", 1, ind, -1);
  // Its guards, each count a draw of its own.
  last = populate(x, y, "Dai Bakemono", rnd(s / 4 + 2), ind, -1);
  // A strength of 8 gives rnd(4), so 0 to 3 wolves, and even strength 0 leaves a chance of one.
  last = populate(x, y, "Dire Wolf", rnd(s / 4 + 2), ind, -1);
  // One kind of captives.
  static const char *const captives[3] = {"Hoburg Soldier", "Bakemono Spearman", "Goblin Spearman"};
  // Drawn once, so all the captives are of the same kind.
  const char *captive = captives[rnd(3)];
  last = populate(x, y, captive, rnd(s / 2 + 2), ind, -1);
  // The menagerie: most of these come out as none.
  struct pet {
    // The count is rnd(range) - less. A range of 3 less 1 gives -1 to 1, so one animal a third of
    // the time; 5 less 2 gives -2 to 2, so one or two in two cases of five.
    const char *name;
    int32_t range, less;
  };
  static const pet pets[] = {{"Bear", 3, 1},       {"Moose", 3, 1}, {"Boar", 5, 2},  {"Great Boar", 3, 1},
                             {"Leogryph", 3, 1},   {"Ape", 5, 2},   {"Troll", 3, 1}, {"Forest Troll", 3, 1}};
  for (const pet &p : pets) last = populate(x, y, p.name, rnd(p.range) - p.less, ind, -1);
  // The hoard on the floor of the lair.
  const int32_t n = rnd(3);
  for (int32_t i = 0; i < n; i++) laysquareitem(x, y, randomitem(-1, -1, 25, 0, 0));
  return last;
}

int32_t enchantresscourt(int32_t x, int32_t y, int32_t s) {
  const int32_t ind = PL_INDEPENDENTS;
  int32_t last = populate(x, y, "Green Enchantress", 3, ind, -1);
  // Has to come before the escort, because the item goes to unitlast, which moves on as more units
  // are placed.
  if (rnd(100) < 50) {
    const int32_t item = randomitem(-1, -1, 10, 0, 0);
    if (item >= 0 && unitlast >= 0) equipitem(unitlast, item);
  }
  // Her escort: brigands, beasts or woodmen.
  if (rnd(100) < 50) {
    // Half of the courts get this escort; the second draw splits the rest evenly, a quarter with
    // beasts and a quarter with woodmen.
    last = populate(x, y, "Brigand", s / 2, ind, -1);
    last = populate(x, y, "War Dog", rnd(2), ind, -1);
  } else if (rnd(100) < 50) {
    last = populate(x, y, "Wolf", s / 2, ind, -1);
    last = populate(x, y, "Bear", rnd(s / 3), ind, -1);
    last = populate(x, y, "Boar", rnd(2), ind, -1);
  } else {
    last = populate(x, y, "Woodman", rolldie(4), ind, -1);
  }
  if (rnd(100) < 25) last = populate(x, y, "Woodman", 1, ind, -1);
  if (rnd(100) < 25) last = populate(x, y, "Rabbit Familiar", 1, ind, -1);
  return last;
}

// Procedures that answer nothing themselves report -1, and so does an unknown id, so -1 does not
// prove that the square stayed empty.
int32_t runpopproc(int32_t id, int32_t x, int32_t y, int32_t s) {
  switch (id) {
    case PP_BEHOLDERLAIR: return beholderlair(x, y, s);
    case PP_ENCHANTRESSCOURT: return enchantresscourt(x, y, s);
    case PP_IMPSTATUE: impstatue(x, y); return -1;
    case PP_HORRORGROUP: return pophorrorgroup(x, y, s, PL_HORRORS);
    case PP_HAUNTEDCITY: pophauntedcase(x, y); return -1;
    case PP_MINEDWARVES: return minedwarves(x, y, s);
    case PP_MINEKOBOLDS: return minekobolds(x, y, s);
    case PP_LAIRBEHOLDER: return lairbeholder(x, y, s);
    case PP_GOBLINKING: return goblinking(x, y, s);
    case PP_GREATDRAGON: return greatdragon(x, y);
    case PP_DVALINCOURT: return dvalincourt(x, y);
    case PP_YOUNGDVALA: return youngdvala(x, y);
    case PP_SIGEBERT: return kingsigebert(x, y);
    case PP_INDEPHORRORS: return pophorrorgroup(x, y, s, PL_INDEPENDENTS);
    default: return -1;
  }
}
