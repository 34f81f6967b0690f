/*
 * Strikes battlefield occupants with fixed weapon rows through weaponhit, with no attacker behind
 * the blow. A call in the fight first seeds new mist clouds outdoors, then clears the marks left
 * by the previous call and scans the cells row by row, so a fresh cloud already strikes in the
 * same round. The marks last through the whole scan, which keeps a unit met on several cells from
 * suffering the same marked kind twice. Mirror and torment effects come last on a cell and search
 * its neighbours themselves, so they work on an empty cell too.
 */
#include "battle/wallsandmist.h"

#include <algorithm>
#include <cstring>

#include "battle/advance.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/joinfight.h"
#include "battle/weaponattack.h"
#include "battle/weaponhit.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/sound.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"

namespace {

// What struck a unit in this call; each kind strikes once.
constexpr uint8_t MARK_POISON = 0x1;
constexpr uint8_t MARK_FIRE = 0x2;
constexpr uint8_t MARK_DISEASE = 0x4;
constexpr uint8_t MARK_LIGHTNING = 0x8;
constexpr uint8_t MARK_CONFUSION = 0x10;
constexpr uint8_t MARK_DESOLATION = 0x20;
constexpr uint8_t MARK_DEATH = 0x40;  // death and darkness alike

// The scan skips cells with none of these bits, so an effect left out here would never be handled.
constexpr uint32_t ACTING = BSQ_POISON | BSQ_GASTRAP | BSQ_DISEASE | BSQ_DESOLATION | BSQ_VAFUR | BSQ_STORM |
                            BSQ_RAINBOW | BSQ_UNLIFE | BSQ_DARKNESS | BSQ_MIRROR | BSQ_TORMENT;

constexpr int32_t SND_TORMENT = 1, SND_GAS = 21, SND_LIGHTNING = 24, SND_CONFUSION = 31, SND_DEATH = 39,
                  SND_FIRE = 68, SND_DARKNESS = 95;
constexpr int32_t QUIETER = -25;
constexpr int32_t VFX_GAS = 7, VFX_DEATH = 131;

uint8_t struck[MAXUNITS];
// The units marked in struck, so that a call clears only them.
int32_t struckunits[MAXUNITS];
int32_t struckcount = 0;

// Marks the kind as having struck the unit.
void markstruck(int32_t v, uint8_t mark) {
  // Only a unit's first mark lists it, so no unit is listed twice and the list cannot outgrow
  // MAXUNITS.
  if (struck[v] == 0) struckunits[struckcount++] = v;
  struck[v] |= mark;
}

void runfor(int32_t ms) {
  if (batsteps.display) batsteps.display(ms);
}

void visfx(int32_t look, int32_t col, int32_t row) {
  if (drawvisfxhook) drawvisfxhook(look, col, row);
}

// Several effects can hit one unit in a row; the hp test stops later blows once an earlier one has
// killed it.
void strike(int32_t v, int32_t weapon, int64_t extra) {
  if (unittab[v].hp < 1) return;
  weaponhit(-1, v, weapon, extra, WALLLEVEL, WALLKIND, nullptr, 0);
}

bool defenderside(int32_t v) { return onsideof(v, batdef); }

// One of the defenders' magic walls on the unit.
struct magicwall {
  uint32_t flag;
  uint8_t mark;
  int32_t chance;    // percent, 100 always
  bool terrainsafe;  // battlefield pieces are spared
  const char *text;
  int32_t sound, soundadj, look;
  int32_t weapon;
  int64_t extra;
  int32_t weapon2;   // a second strike, -1 none
  int64_t extra2;
};

// Death and darkness share a mark, so a unit struck by one is spared the other for the rest of the
// call. On a cell with both, the earlier row wins.
constexpr magicwall walls[] = {
    {BSQ_VAFUR, MARK_FIRE, 100, false, "Wall of Fire strikes %s", SND_FIRE, 0, -1, 174, 6, -1, 0},
    {BSQ_STORM, MARK_LIGHTNING, 50, false, "Wall of Lightning strikes %s", SND_LIGHTNING, 0, -1, 107, 10, -1, 0},
    {BSQ_RAINBOW, MARK_CONFUSION, 25, true, "Wall of Confusion strikes %s", SND_CONFUSION, 0, -1, 451, 0x40000, -1,
     0},
    {BSQ_UNLIFE, MARK_DEATH, 100, true, "Wall of Death strikes %s", SND_DEATH, QUIETER, VFX_DEATH, 850, 2, 851, 0x800},
    {BSQ_DARKNESS, MARK_DEATH, 100, true, "Shroud of Darkness strikes %s", SND_DARKNESS, QUIETER, VFX_DEATH, 924, 1,
     925, 8},
};

void wallstrike(const magicwall &w, int32_t v, int32_t col, int32_t row) {
  if (defenderside(v) || (struck[v] & w.mark)) return;
  if (w.terrainsafe && unittab[v].owner == PL_TERRAIN) return;
  // The roll comes before the mark, so a unit that escapes is rolled for again on the next cell
  // with that wall.
  if (w.chance < 100 && rnd(100) >= w.chance) return;
  markstruck(v, w.mark);
  battlelogline(BATLOG_NOUNIT, v, BATLOG_EVENT, w.text, fullunitname(v));
  playfx(w.sound, w.soundadj);
  if (w.look >= 0) visfx(w.look, col, row);
  strike(v, w.weapon, w.extra);
  if (w.weapon2 >= 0) strike(v, w.weapon2, w.extra2);
  runfor(batpace);
}

// A mirror wall copies the unit that faces it into an illusion of the
// defenders.
void mirror(int32_t col, int32_t row) {
  // The chance is 60 percent in round 4 and reaches 0 in round 16, after which no illusion
  // appears.
  if (rnd(100) >= MIRRORSTART - MIRRORFADE * batround) return;
  if (getbatunit(col, row) >= 0 && getbatunit(col - 1, row) >= 0) return;
  // The unit copied stands two cells to the left or, failing that, three.
  int32_t seen = getbatunit(col - 2, row);
  if (seen < 0) seen = getbatunit(col - 3, row);
  if (seen < 0) return;
  const bool animal = unittab[seen].mnr >= 0 && (montab[unittab[seen].mnr].spec & SPEC_ANIMAL);
  const int32_t m = indexedmn2n(animal ? "Deer Illusion" : "Spearman Illusion", 0);
  if (m < 0) return;
  logdebug2("Mirrorwall creates a %s\n", montab[m].name);
  const int32_t n = newunit(batx, baty, batdef, FOL_BATTLE, m);
  if (n < 0) return;
  unittab[n].flags |= UST_TEMPORARY;
  // The left cell must hold neither a unit nor a battlefield piece; otherwise the wall's own cell
  // is used.
  const bool leftfree = getbatunit(col - 1, row) < 0 && getbatterr(col - 1, row, 0) < 0;
  putintofight(n, leftfree ? col - 1 : col, row, 3);
  runfor(batpace);
}

// The first unit on or beside a wall of torment is attacked, unless it is
// one of the defenders, who shield it.
void torment(int32_t col, int32_t row) {
  int32_t v = -1;
  // Own cell, left, above, below: the first unit found ends the search, so a defender on the
  // wall's cell shields an enemy to its left. No mark is set, so several walls can attack the same
  // unit in one call.
  const int32_t around[][2] = {{0, 0}, {-1, 0}, {0, -1}, {0, 1}};
  for (const auto &d : around) {
    v = getbatunit(col + d[0], row + d[1]);
    if (v >= 0) break;
  }
  if (v < 0 || defenderside(v)) return;
  battlelogline(BATLOG_NOUNIT, v, BATLOG_EVENT, "Wall of torment attacks %s", fullunitname(v));
  strike(v, 706, 4);
  playfx(SND_TORMENT, 0);
  int32_t vc, vr;
  // Looked up after the strike, so nothing is drawn for a unit no longer found on the field.
  if (findbatsquare(v, vc, vr)) visfx(VFX_DEATH, vc, vr);
  runfor(batpace);
}

// Poisonous mist drifts over the attackers' half.
void poisonmist() {
  const int32_t n = countench(-1, ENCH_POISONMIST, batx, baty);
  if (n < 1) return;
  logdebug1("pmist %d\n", n);
  if (batwidth <= 3) return;
  // A width of 20 gives columns 0 to 8. Further mists add nothing, since only the presence of one
  // counts.
  const int32_t cols = std::max(1, batwidth / 2 - 1);
  for (int32_t c = 0; c < cols; c++)
    for (int32_t r = 0; r < BATROWS; r++)
      if (rnd(100) < MISTCHANCE) batcell(c, r)->flags |= BSQ_POISON;
}

}  // namespace

void wallsandmist(int32_t aftermath) {
  const bool fight = aftermath == 0;
  if (fight && !batindoors) poisonmist();
  for (int32_t i = 0; i < struckcount; i++) struck[struckunits[i]] = 0;
  struckcount = 0;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      batsquare *s = batcell(c, r);
      if (!(s->flags & ACTING)) continue;
      int32_t v = getbatunit(c, r);
      // A battlefield piece is struck only where no unit stands.
      if (v < 0) v = getbatterr(c, r, 0);
      if (v >= 0) {
        if ((s->flags & BSQ_POISON) && !(struck[v] & MARK_POISON)) {
          markstruck(v, MARK_POISON);
          strike(v, 35, 2);
        }
        if ((s->flags & BSQ_GASTRAP) && !defenderside(v)) {
          // The trap is spent by the first occupant that is not a defender; defenders leave it
          // set.
          s->flags &= ~BSQ_GASTRAP;
          playfx(SND_GAS, 0);
          visfx(VFX_GAS, c, r);
          strike(v, 35, 8);
        }
        if ((s->flags & BSQ_DISEASE) && !(struck[v] & MARK_DISEASE)) {
          markstruck(v, MARK_DISEASE);
          strike(v, 738, 1);
        }
        if ((s->flags & BSQ_DESOLATION) && !(struck[v] & MARK_DESOLATION)) {
          markstruck(v, MARK_DESOLATION);
          strike(v, 824, 0x800000000);
        }
        if (fight)
          for (const magicwall &w : walls)
            if (s->flags & w.flag) wallstrike(w, v, c, r);
      }
      if (!fight) continue;
      if (s->flags & BSQ_MIRROR) mirror(c, r);
      if (s->flags & BSQ_TORMENT) torment(c, r);
    }
}
