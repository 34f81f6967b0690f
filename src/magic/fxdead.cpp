/*
 * Turns the corpses on a commander's square into undead servants and describes how many dead lie
 * there. The three raising functions share one path: raiser checks the commander, random shares
 * are drawn, takecorpses removes them, the changed square is sent, and the summoning code creates
 * the units. The shares are fixed before a corpse is removed, and a total of 0 ends the ritual
 * with the square untouched. raisedead and raiseanimals also cost the caster insanity, which
 * apeposs does not. deadpresence just reads the corpse counts.
 */
#include "magic/fxdead.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "classes/players.h"
#include "magic/summoning.h"
#include "magic/summonstr.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/textutil.h"
#include "runtime/uihooks.h"
#include "units/names.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/worldterrains.h"

// The texts are chosen from fixed tables of formats.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

constexpr int32_t RAISE_POWER = 100, RAISE_PCT = 100;
constexpr int32_t RAISE_FAILPLAYER = 24;
constexpr int32_t NOCORPSES_MS = 4000;
constexpr int32_t ANIMALSTRAIN_BASE = 2;

// The commander's unit when it may raise anything, else -1.
static int32_t raiser(int32_t cnr) {
  // Checks the numbers before they are used as indexes, then requires an owner and a square on the
  // map, because the callers read squares at the unit's position without further tests.
  if (cnr < 0 || cnr >= MAXCOMS) return -1;
  const int32_t u = comtab[cnr].unr;
  if (u < 0 || u >= MAXUNITS || unittab[u].owner < 0 || !onmap(unittab[u].x, unittab[u].y)) return -1;
  return u;
}

// first rises as the better kind of undead and second as the worse; together they are at most the
// corpses present.
struct corpseshare {
  int32_t first, second;
};

// Splits c corpses of a kind into a better and a worse share; some may stay.
static corpseshare splitcorpses(int32_t c, int32_t kind) {
  corpseshare s{0, 0};
  if (c < 1) return s;
  // For these kinds the better share may be the whole pile, 0 to c. For the others it stops at c -
  // 1, so at least one corpse is left for the worse share.
  const bool even = kind == CORPSE_HUMAN || kind == CORPSE_ANIMAL || kind == CORPSE_BEAST || kind == CORPSE_MARKATA;
  if (even) s.first = rnd(c + 1);
  else s.first = c == 1 ? 0 : rnd(c);
  const int32_t r = c - s.first;
  // The worse share takes 1 to r of the rest. With 5 corpses and a better share of 2, r is 3, so 1
  // to 3 rise as the worse kind and up to 2 stay on the square.
  s.second = r == 0 ? 0 : r == 1 ? 1 : rnd(r) + 1;
  return s;
}

static void takecorpses(int32_t x, int32_t y, int32_t kind, int32_t n) {
  // Held by reference so that the reduced count lands in the square; it stops at 0.
  int16_t &c = squares[x][y].corpses[kind];
  c = static_cast<int16_t>(std::max(0, c - n));
}

// Whether a ritual that found no corpses says so: only while the battle
// display is on, with the sound played here. The caller gives the message
// as a format of its own, so that a mod's translation of it applies.
static bool tellnocorpses() {
  if (!batshow) return false;
  playfx(SMP_RAISED, 0);
  return true;
}

void raisedead(int32_t cnr) {
  logdebug1("raisedead %s\n", fullcomname(cnr));
  const int32_t u = raiser(cnr);
  if (u < 0) return;
  const int32_t x = unittab[u].x, y = unittab[u].y;
  const int16_t *corpses = squares[x][y].corpses;
  // The shares are drawn in a fixed order, and each draw uses up random numbers, so moving these
  // lines changes the results for a given random sequence.
  const corpseshare human = splitcorpses(corpses[CORPSE_HUMAN], CORPSE_HUMAN);
  const corpseshare little = splitcorpses(corpses[CORPSE_LITTLE], CORPSE_LITTLE);
  const corpseshare giant = splitcorpses(corpses[CORPSE_GIANT], CORPSE_GIANT);
  const corpseshare vanara = splitcorpses(corpses[CORPSE_VANARA], CORPSE_VANARA);
  const corpseshare bandar = splitcorpses(corpses[CORPSE_BANDAR], CORPSE_BANDAR);
  // men is what rises and human is what leaves the square. On the two pyramid terrains a split of
  // 3 and 2 becomes 5 and 0, with the same sum.
  corpseshare men = human;
  // The dead of the pyramids keep their souls bound: none rise soulless.
  const int32_t t = squares[x][y].terrain;
  if (t == TERR_PYRAMIDS || t == TERR_SPHINX) men = {human.first + human.second, 0};
  const int32_t n = men.first + men.second + little.first + little.second + giant.first + giant.second +
                    vanara.first + vanara.second + bandar.first + bandar.second;
  if (n < 1) {
    if (tellnocorpses()) showmsg(NOCORPSES_MS, "Ritual failed due to no humanoid corpses found.");
    return;
  }
  // Reached once something is sure to rise, so a failed ritual costs no corpses.
  takecorpses(x, y, CORPSE_GIANT, giant.first + giant.second);
  takecorpses(x, y, CORPSE_HUMAN, human.first + human.second);
  takecorpses(x, y, CORPSE_LITTLE, little.first + little.second);
  takecorpses(x, y, CORPSE_VANARA, vanara.first + vanara.second);
  takecorpses(x, y, CORPSE_BANDAR, bandar.first + bandar.second);
  logdebug1("dead to raise: %d/%d/%d/%d/%d/%d (sum %d)\n", men.first, men.second, little.first, little.second,
            giant.first, giant.second, n);
  // Sent after the removal, so the message can carry the new counts.
  sendsquarealteration(unittab[u].owner, x, y);
  char str[RAISEDEAD_STRING];
  // Parts with a count of 0 stay in the string, which keeps its shape fixed and the arguments in
  // step with the format.
  snprintf(str, sizeof str,
           "%d*Longdead & %d*Soulless & %d*Little Longdead & %d*Little Soulless & %d*Longdead Giant & "
           "%d*Soulless Giant & %d*Longdead Vanara & %d*Soulless Vanara & %d*Longdead Bandar & %d*Soulless Bandar",
           men.first, men.second, little.first, little.second, giant.first, giant.second, vanara.first,
           vanara.second, bandar.first, bandar.second);
  summonstr2(u, RAISE_POWER, -1, -1, -1, str, CONTROL_RAISED, RAISE_PCT, RAISE_PCT, 0, RAISE_FAILPLAYER);
  // The strain grows with the square root of the number raised: 9 dead give s = 3, so the roll is
  // rolldieopenhalf(6) plus 4.
  const int32_t s = isqrt(n);
  addinsanity(u, rolldieopenhalf(2 * s) + 1 + s);
}

void raiseanimals(int32_t cnr) {
  logdebug1("raiseanimals %s\n", fullcomname(cnr));
  const int32_t u = raiser(cnr);
  if (u < 0) return;
  const int32_t x = unittab[u].x, y = unittab[u].y;
  // KINDS and NAMES run in parallel, with the better undead first in each pair; a new kind needs
  // an entry in both and larger loop bounds.
  static constexpr int32_t KINDS[3] = {CORPSE_ANIMAL, CORPSE_BEAST, CORPSE_MARKATA};
  static constexpr const char *NAMES[3][2] = {{"Longdead Animal", "Restless Carcass"},
                                              {"Longdead Beast", "Carcass Beast"},
                                              {"Longdead Markata", "Soulless Markata"}};
  corpseshare share[3];
  int32_t total = 0;
  for (int32_t k = 0; k < 3; k++) {
    share[k] = splitcorpses(squares[x][y].corpses[KINDS[k]], KINDS[k]);
    total += share[k].first + share[k].second;
  }
  if (total < 1) {
    if (tellnocorpses()) showmsg(NOCORPSES_MS, "Ritual failed due to no animal corpses found.");
    return;
  }
  for (int32_t k = 0; k < 3; k++) takecorpses(x, y, KINDS[k], share[k].first + share[k].second);
  logdebug1("dead animals to raise: %d %d %d\n", share[0].first + share[0].second, share[1].first + share[1].second,
            share[2].first + share[2].second);
  sendsquarealteration(unittab[u].owner, x, y);
  for (int32_t k = 0; k < 3; k++) {
    // Each share that is not empty is summoned by its own call, unlike the single string built in
    // raisedead.
    if (share[k].first > 0) summoning2(u, NAMES[k][0], CONTROL_RAISED, share[k].first, RAISE_FAILPLAYER);
    if (share[k].second > 0) summoning2(u, NAMES[k][1], CONTROL_RAISED, share[k].second, RAISE_FAILPLAYER);
  }
  // Half the total sets the die: 7 animals give rolldieopenhalf(3) plus 2.
  addinsanity(u, rolldieopenhalf(total / 2) + ANIMALSTRAIN_BASE);
}

void apeposs(int32_t cnr, int32_t max) {
  logdebug1("apeposs %s, max:%d\n", fullcomname(cnr), max);
  const int32_t u = raiser(cnr);
  if (u < 0) return;
  const int32_t x = unittab[u].x, y = unittab[u].y;
  // The order decides who is possessed first, since earlier kinds use up the allowance. PARTS must
  // follow the same order.
  static constexpr int32_t KINDS[5] = {CORPSE_BANDAR, CORPSE_VANARA, CORPSE_HUMAN, CORPSE_GIANT, CORPSE_LITTLE};
  static constexpr const char *PARTS[5] = {
      "%d*Possessed Longdead Bandar & %d*Possessed Soulless Bandar & ",
      "%d*Possessed Longdead Vanara & %d*Possessed Soulless Vanara & ",
      "%d*Possessed Longdead & %d*Possessed Soulless & ",
      "%d*Possessed Longdead Giant & %d*Possessed Soulless Giant & ",
      "%d*Possessed Little Longdead & %d*Possessed Little Soulless & "};
  int32_t raised[5] = {};
  int32_t left = max, n = 0;
  for (int32_t k = 0; k < 5; k++) {
    const int32_t c = squares[x][y].corpses[KINDS[k]];
    // Takes at least 1 when the kind is present and allowance remains. With max 10 and 4 bandar
    // corpses, 1 to 4 rise; if 3 do, 7 are left for the next kinds.
    if (c >= 1 && left >= 1) raised[k] = rnd(std::min(c, left)) + 1;
    left -= raised[k];
    n += raised[k];
  }
  if (n < 1) {
    if (tellnocorpses()) showmsg(NOCORPSES_MS, "Ritual failed due to no suitable corpses found.");
    return;
  }
  for (int32_t k = 0; k < 5; k++) takecorpses(x, y, KINDS[k], raised[k]);
  char str[APEPOSS_STRING] = "";
  for (int32_t k = 0; k < 5; k++) {
    if (raised[k] < 1) continue;
    // Splits the raised bodies at random between longdead and soulless; either side may get 0.
    const int32_t a = rnd(raised[k] + 1);
    const size_t used = strnlen(str, sizeof str);
    snprintf(str + used, sizeof str - used, PARTS[k], a, raised[k] - a);
  }
  const size_t used = strnlen(str, sizeof str);
  // Each part ends in " & ", so a closing entry of count 0 completes the string without adding a
  // unit.
  snprintf(str + used, sizeof str - used, "0*Longdead");
  logdebug1("dead to raise: %d\n", n);
  sendsquarealteration(unittab[u].owner, x, y);
  summonstr2(u, RAISE_POWER, -1, -1, -1, str, CONTROL_RAISED, RAISE_PCT, RAISE_PCT, 0, RAISE_FAILPLAYER);
}

const char *deadpresence(int32_t unr, int32_t x, int32_t y, int32_t *level) {
  static char text[DEADPRESENCE_SIZE];
  int32_t d = 0, a = 0;
  if (onmap(x, y)) {
    for (int32_t k = 0; k < CORPSEKINDS; k++) d += squares[x][y].corpses[k];
    a = squares[x][y].corpses[CORPSE_ANIMAL] + squares[x][y].corpses[CORPSE_BEAST] +
        squares[x][y].corpses[CORPSE_MARKATA];
  }
  const char *note = "";
  // Tested from the strongest claim down, in whole numbers. Of 20 dead, 19 animals are "almost
  // all" (1900 against 1900), 11 are "most" and 5 are "some"; 4 leave the note empty.
  if (100 * a >= 95 * d) note = "Almost all of the dead seem to be animals.";
  else if (a > d / 2) note = "Most of the dead seem to be animals.";
  else if (a > d / 5) note = "Some of the dead seem to be animals.";
  // A unit that leads as a commander is called by its commander name, others by their unit name.
  const int32_t c = unr >= 0 && unr < MAXUNITS ? unitcom(unr) : -1;
  const char *name = c >= 0 ? comname(c) : unitname(unr);
  int32_t l = 0;
  // Up to 2 dead count as none: the level stays 0 and the note is unused.
  if (d <= 2) {
    snprintf(text, sizeof text, "%s cannot feel the presence of the dead here.", name);
  } else {
    // Each row holds counts under its limit, and the last catches the rest. For 30 dead the search
    // passes 10 and 25 and stops at index 2, "strong", which is reported as level 3.
    static constexpr struct {
      int32_t below;
      const char *format;
    } LEVELS[5] = {{10, "%s feels a slight presence of the dead here. %s"},
                   {25, "%s feels the presence of the dead here. %s"},
                   {75, "%s feels a strong presence of the dead here. %s"},
                   {249, "%s is overwhelmed by the presence of the dead here. %s"},
                   {INT32_MAX, "%s is truly overwhelmed by the presence of the dead here. %s"}};
    while (l < 4 && d >= LEVELS[l].below) l++;
    snprintf(text, sizeof text, LEVELS[l].format, name, note);
    l++;
  }
  if (level) *level = l;
  return text;
}
