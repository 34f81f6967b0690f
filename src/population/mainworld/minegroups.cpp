/*
 * Fills mines, lairs and temples with their dwellers. Three generators only look up a population
 * table by name and run it, while the others place their units one call at a time. Those coded
 * groups mostly pass a variable called last through place, which overwrites it only on success, so
 * the answer is the last unit really placed, or -1. Each draw comes from the same random source,
 * so moving or adding a call changes what the draws after it decide.
 */
#include "population/mainworld/minegroups.h"

#include <cstring>

#include "classes/players.h"
#include "magic/ritualbyname.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "units/limits.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrainchange.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"

namespace {

constexpr int32_t IND = PL_INDEPENDENTS;

// The generators told as tables run under their own names; a missing table
// is a broken build, caught on first use.
int32_t minetable(const char *name) {
  const int32_t t = poptablenamed(name);
  fatalif(t < 0, "popgen, no table %s", name);
  return t;
}

// populate for the independents, remembering the last unit actually placed.
void place(int32_t &last, int32_t x, int32_t y, const char *name, int32_t n, int32_t owner = IND) {
  // A negative answer leaves last alone, so a failed placement at the end of a group does not wipe
  // out the unit recorded before it.
  const int32_t u = populate(x, y, name, n, owner, -1);
  if (u >= 0) last = u;
}

// The treasure rule of the lairs: rnd(3) items of 25 % on the floor.
void hoard(int32_t x, int32_t y) { addsquareitems(x, y, rnd(3), 25); }

// A newly placed queen raises her halls; a queen whose placement failed
// casts nothing.
void raisehalls(int32_t queen, bool portal) {
  if (queen < 0) return;
  // The queen is herself the caster, which is why her own unit number is needed here and not
  // merely the last one placed.
  castritualbyname(queen, RIT_IRONGATE);
  if (portal) castritualbyname(queen, RIT_DVALINPORTAL);
}

// The smaller court of Dvalin that a rich mine may hold.
void minecourt(int32_t &last, int32_t x, int32_t y) {
  const int32_t w = mapsetup.indepstrength;
  // Calls populate directly because place would hide a failure, and raisehalls has to know whether
  // this very daughter stands on the map.
  const int32_t daughter = populate(x, y, "Daughter of Dvalin", 1, IND, -1);
  if (daughter >= 0) last = daughter;
  raisehalls(daughter, true);
  place(last, x, y, "Rune Smith", 1);
  place(last, x, y, "Queen's Councilor", 1);
  // The court's escorts grow with the world's strength w; the strength s of the mine around them
  // plays no part.
  place(last, x, y, "Queen's Guard", rolldieopen(4 * w) + 1);
  place(last, x, y, "Defender of the Halls", rolldieopen(4 * w) + 1);
  place(last, x, y, rnd(100) < 50 ? "Flame Branded Ballista" : "Rime Branded Ballista", 1);
}

// The unit names of one tribe, which minekobolds places as a chief, 2 * s warriors and s missile
// troops, with a shaman one time in five and a beast every other time.
struct kobtribe {
  const char *shaman, *chief, *warrior, *missile, *beast;
};

// By gem income, in the order of the square's gem list.
constexpr kobtribe KOBTRIBES[SQGEMS] = {
    {"Red Kobold Shaman", "Red Kobold Chief", "Red Kobold", "Red Kobold Slinger", "Fire Drake"},
    {"Blue Kobold Shaman", "Blue Kobold Chief", "Blue Kobold", "Blue Kobold Slinger", "Frost Drake"},
    {"White Kobold Shaman", "White Kobold Chief", "White Kobold", "White Kobold Archer", "Storm Drake"},
    {"Green Kobold Shaman", "Green Kobold Chief", "Green Kobold", "Green Kobold Archer", "Wyvern Knight"},
};

}  // namespace

// These three drop the answer of popruntable, so a caller cannot learn from them which unit came
// last.
void popminegroup(int32_t x, int32_t y, int32_t s) { popruntable(minetable("popminegroup"), x, y, s); }
void poplairgroup(int32_t x, int32_t y, int32_t s) { popruntable(minetable("poplairgroup"), x, y, s); }
void poptemplegroup(int32_t x, int32_t y, int32_t s) { popruntable(minetable("poptemplegroup"), x, y, s); }

int32_t countlivingnamed(const char *name) {
  int32_t n = 0;
  // The loop includes unitlast itself, and the second test keeps it inside the table. Entries
  // without hit points are passed over, and mnr is checked against both ends before it indexes
  // montab.
  for (int32_t u = 0; u <= unitlast && u < MAXUNITS; u++) {
    const unit &un = unittab[u];
    if (un.hp > 0 && un.mnr >= 0 && un.mnr < MAXMONSTERS && strcmp(montab[un.mnr].name, name) == 0) n++;
  }
  return n;
}

int32_t squaregemsum(int32_t x, int32_t y) {
  // Answering 0 here keeps the read inside the table and also makes the court's test in
  // minedwarves fail off the map.
  if (!onmap(x, y)) return 0;
  int32_t sum = 0;
  for (int32_t g = 0; g < SQGEMS; g++) sum += squares[x][y].gems[g];
  return sum;
}

int32_t minedwarves(int32_t x, int32_t y, int32_t s) {
  int32_t last = -1;
  if (mapsetup.society == SOC_DWARFAGES && squaregemsum(x, y) >= 2) {
    const int32_t c = rnd(100);
    // With no daughter alive the chance is 82 in 100, with one 62 and with four 2. With five it is
    // -18, which no draw can fall below. Each court that places a daughter so lowers the chance
    // for the mines handled after it.
    if (c < DVALINCHANCE - DVALINFALL * countlivingnamed("Daughter of Dvalin")) minecourt(last, x, y);
  }
  if (rnd(2) == 0) place(last, x, y, "Dwarf Commander", 1);
  // The split keeps rnd's range sensible: at 4 or more s / 2 is at least 2, while a strength of 1
  // would ask for rnd(0). A strength of 10 gives 1 to 5 of each kind.
  if (s > 3) {
    place(last, x, y, "Dwarf Arbalest", rnd(s / 2) + 1);
    place(last, x, y, "Dwarf Warrior", rnd(s / 2) + 1);
  } else {
    place(last, x, y, "Dwarf Arbalest", 1);
    place(last, x, y, "Dwarf Warrior", 1);
  }
  place(last, x, y, "Dwarf", s);
  return last;
}

int32_t minekobolds(int32_t x, int32_t y, int32_t s) {
  int32_t last = -1;
  if (rnd(100) < 10) {
    if (rnd(5) == 0) place(last, x, y, "Black Kobold Slayer Shaman", 1);
    place(last, x, y, "Black Kobold Murderer", 1);
    place(last, x, y, "Black Kobold", 2 * s);
  } else {
    int32_t tribe = -1;
    // Stops at the first gem with an income, so incomes of 0, 2, 1, 0 give tribe 1, the blue
    // kobolds. Off the map the loop never starts and tribe stays -1.
    for (int32_t g = 0; g < SQGEMS && tribe < 0 && onmap(x, y); g++)
      if (squares[x][y].gems[g] >= 1) tribe = g;
    if (tribe >= 0) {
      const kobtribe &t = KOBTRIBES[tribe];
      if (rnd(5) == 0) place(last, x, y, t.shaman, 1);
      place(last, x, y, t.chief, 1);
      place(last, x, y, t.warrior, 2 * s);
      place(last, x, y, t.missile, s);
      if (rnd(2) == 0) place(last, x, y, t.beast, 1);
    }
  }
  // Drawn whatever happened above, so a square without gems may still hold a lone drake.
  if (rnd(100) < 50) place(last, x, y, "Stone Drake", 1);
  return last;
}

int32_t lairbeholder(int32_t x, int32_t y, int32_t s) {
  int32_t last = -1;
  // The elder's chance is 10 percent for each point of world strength: 30 at strength 3, and
  // certain from 10 upwards.
  place(last, x, y, rnd(100) < 10 * mapsetup.indepstrength ? "Elder Beholder" : "Beholder", 1);
  // What it has gathered; the beasts come one time in seven each, one or two.
  const int32_t d = s / 3 + 6;
  // A strength of 9 makes d 9, so 0 to 8 dwarves; the spiders below draw again from the same
  // range.
  place(last, x, y, "Dwarf", rnd(d));
  place(last, x, y, "Large Spider", rnd(d));
  place(last, x, y, "Giant Spider", rnd(2));
  place(last, x, y, "Goblin", rnd(s + 1));
  // The result runs from -4 to 2: a draw of 5 gives one troll, 6 gives two, and the lower draws
  // give zero or less.
  place(last, x, y, "Troll", rnd(7) - 4);
  place(last, x, y, "Ogre", rnd(7) - 4);
  place(last, x, y, "Bear", rnd(7) - 4);
  if (rnd(100) < 10) place(last, x, y, "Hero", 1);
  place(last, x, y, "Great Boar", rnd(7) - 4);
  place(last, x, y, "Wolf", rnd(7) - 4);
  hoard(x, y);
  return last;
}

// Strength s sizes only the spearmen, archers and plain goblins at the end; the king and the other
// leaders do not grow with it.
int32_t goblinking(int32_t x, int32_t y, int32_t s) {
  int32_t last = -1;
  // Each gift goes to the unit placed last, which is the one before when a
  // count came out as none.
  const int32_t king = populate(x, y, "Goblin King", POP_COMMANDER, IND, -1);
  if (king >= 0) last = king;
  giverandomitem(unitlast, 100, 50);
  place(last, x, y, "Goblin Chieftain", 1);
  giverandomitem(unitlast, 25, 10);
  place(last, x, y, "Goblin Witch Doctor", rnd(2));
  giverandomitem(unitlast, 50, 20);
  place(last, x, y, "Goblin Shaman", rnd(2));
  giverandomitem(unitlast, 25, 10);
  place(last, x, y, "Goblin Spearman", rolldieopen(s) + 2);
  place(last, x, y, "Goblin Archer", rolldieopen(s) + 2);
  place(last, x, y, "Goblin", rolldieopen(2 * s) + 6);
  return last;
}

int32_t greatdragon(int32_t x, int32_t y) {
  int32_t last = -1;
  // Two nested draws of 10 percent make an elder dragon 1 lair in 100 and a dusk dragon 9. The
  // arcane kinds likewise come to 9 in 100, and the plain ones to the remaining 81.
  if (rnd(100) < 10) {
    // The rarest dragons care nothing for the climate.
    if (rnd(100) < 10) {
      place(last, x, y, "Elder Dragon", 1);
      addsquareitems(x, y, rolldie(3), 50);
    } else {
      place(last, x, y, "Dusk Dragon", 1);
      addsquareitems(x, y, 1, 25);
    }
  } else {
    // Off the map no temperature is read and the dragon counts as one of fire.
    const bool frost = onmap(x, y) && squares[x][y].temp <= 0;
    if (rnd(100) < 10) {
      place(last, x, y, frost ? "Arcane Frost Dragon" : "Arcane Fire Dragon", 1);
      addsquareitems(x, y, 1, 25);
    } else {
      place(last, x, y, frost ? "Frost Dragon" : "Fire Dragon", 1);
    }
  }
  chopcircle(x, y, 1.5f);
  // This comes on top of the items the rarer dragons have already been given above.
  hoard(x, y);
  return last;
}

// Unlike the mine's court, this one does not look at how many daughters live, and it brings both
// ballistas instead of one by chance.
int32_t dvalincourt(int32_t x, int32_t y) {
  const int32_t w = mapsetup.indepstrength;
  int32_t last = -1;
  const int32_t daughter = populate(x, y, "Daughter of Dvalin", 1, IND, -1);
  if (daughter >= 0) last = daughter;
  raisehalls(daughter, true);
  place(last, x, y, "Living Boulder", 2);
  place(last, x, y, "Elder Rune Smith", 1);
  place(last, x, y, "Rune Smith", 1);
  place(last, x, y, "Queen's Councilor", 1);
  place(last, x, y, "Queen's Guard", rolldieopen(4 * w) + 1);
  place(last, x, y, "Dvalin's Best", rolldieopen(4 * w) + 1);
  place(last, x, y, "Defender of the Halls", rolldieopen(4 * w) + 1);
  place(last, x, y, "Flame Branded Ballista", 1);
  place(last, x, y, "Rime Branded Ballista", 1);
  // A roll of 1 leaves no guards at all, unlike the + 1 rolls above.
  place(last, x, y, "Dwarf Guard", rolldieopen(6 * w) - 1);
  addsquareitems(x, y, rnd(4), 30);
  setholdit(x, y, 1);
  return last;
}

int32_t youngdvala(int32_t x, int32_t y) {
  const int32_t queen = populate(x, y, "Young Dvala", 1, IND, -1);
  // The draw is taken whether or not she was placed.
  if (rnd(100) < IRONGATECHANCE) raisehalls(queen, false);
  return queen;
}

int32_t kingsigebert(int32_t x, int32_t y) {
  // popcommander answers an index into comtab, while callers expect a unit number, so the
  // commander's unr is handed back after a range check.
  const int32_t c = popcommander("King", PL_EMPIRE, x, y, "Sigebert");
  return c >= 0 && c < MAXCOMS ? comtab[c].unr : -1;
}
