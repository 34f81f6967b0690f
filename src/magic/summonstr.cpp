/*
 * Turns a summon string, whose items are a count form, a star and a monster name, into creatures
 * on the map, and draws random animals by terrain. Each count form is split into dice and a fixed
 * part and rolled; the creatures then go through summoning2 when they join the summoner, or
 * through fasu when a player or square is given. One control roll serves the whole string, and
 * joining creatures listed after a commander go to that commander. The animal part picks a table
 * by terrain, draws one row of it and sends its groups to summoning2 with certain control.
 */
#include "magic/summonstr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classes/players.h"
#include "magic/summoning.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

// One byte more than is read of a string, for the terminator; a longer string is cut, not refused.
constexpr int32_t SUMMONITEM_SIZE = SUMMONSTR_READ + 1;
constexpr int32_t FX_CTRLCHANCE = fxid("ctrlchance");

// Reads the first item only, taking off the parentheses, what follows the separator and the count
// before the star. "(+)2d6*Wolf" gives kind 2, the name Wolf and its monster number. Null reads as
// empty text. Text that starts with | gives -1 and leaves name unwritten.
int32_t decodess(const char *str, char *name, int32_t size, int32_t *kind) {
  if (kind) *kind = SSKIND_NONE;
  char text[SUMMONITEM_SIZE];
  snprintf(text, sizeof text, "%s", str ? str : "");
  if (text[0] == '|') return -1;
  const char *s = text;
  if (text[0] == '(') {
    static const char markers[] = "-+!&|";
    // The test of text[1] is needed because strchr also finds the terminator: a lone "(" would
    // otherwise count as a marker.
    const char *mark = text[1] ? strchr(markers, text[1]) : nullptr;
    // The kind is the marker's place in the list plus one, from 1 for - to 5 for |, so reordering
    // the list changes the results.
    if (mark && text[2] == ')' && kind) *kind = static_cast<int32_t>(mark - markers) + 1;
    // Any other text in parentheses (a terrain requirement) is no part of the name.
    if (const char *close = strchr(text, ')')) s = close + 1;
  }
  char item[SUMMONITEM_SIZE];
  snprintf(item, sizeof item, "%s", s);
  if (char *sep = strstr(item, SUMMONSEPARATOR)) *sep = 0;
  const char *monname = item;
  if (const char *star = strchr(item, '*')) monname = star + 1;
  const int32_t m = mn2n(monname, 1);
  if (name && size > 0) {
    snprintf(name, static_cast<size_t>(size), "%s", monname);
    logdebug1("decodess %s -> %s (%d)\n", text, name, m);
  } else {
    logdebug1("decodess %s -> %d\n", text, m);
  }
  return m;
}

// The count an item's form asks for: dice rolled with open, halved extra
// rolls plus a fixed addend; or one commander; or a count that depends on
// how many of the monster already stand on the target square.
struct countform {
  int32_t dice = 0, sides = 0, addend = 0;
  int32_t commander = 0;
  // From this many of the monster on the square on, the item brings no further one of its own; 0
  // when the form is of another sort.
  int32_t uniq = 0;
};

// A percentage rounded to the nearest whole, halves up: 3 at 150 percent is (450 + 50) / 100 = 5.
static int32_t scaled(int32_t v, int32_t countpct) { return (v * countpct + 50) / 100; }
static int32_t fixedpart(int32_t v, int32_t countpct, int32_t bonus) {
  // A plain 1 is never scaled, so a single creature neither vanishes at a low percentage nor
  // doubles at a high one. The bonus is added unscaled: 4 at 50 percent with bonus 1 gives 2 + 1 =
  // 3.
  return v == 1 ? 1 + bonus : scaled(v, countpct) + bonus;
}
static bool isdigitc(char c) { return c >= '0' && c <= '9'; }
static int32_t digit(char c) { return c - '0'; }
// Whether the form holds a digit at each of the positions given by the mask
// (bit k for position k): a form of dice is read only when its numbers are.
static bool digitsat(const char *f, uint32_t positions) {
  // The lowest bit stands for the first character: 0b1101 asks for digits at 0, 2 and 3, as in
  // "2d12". The callers test the length first, so the mask does not reach past the text.
  for (int32_t k = 0; positions >> k; k++)
    if (((positions >> k) & 1) && !isdigitc(f[k])) return false;
  return true;
}

// The length of the form and the place of its d decide how it is read. "2d6+4" at 50 percent
// without bonus becomes 1 die of 6 sides and addend 2; the sides are never scaled. An item without
// a star asks for one creature plus the bonus.
static countform readform(const char *f, bool hasform, int32_t countpct, int32_t bonus) {
  countform cf;
  cf.addend = 1 + bonus;
  if (!hasform) return cf;
  const size_t len = strlen(f);
  // A form that names at least one die keeps at least one, however low the percentage; a written 0
  // stays 0.
  auto dicecount = [&](int32_t n) { return n >= 1 ? std::max(1, scaled(n, countpct)) : 0; };
  if (len == 1 && f[0] == 'c') {
    cf.commander = 1;
    // A commander comes alone: the bonus is left out, and the 1 lets the item pass the count test
    // in summonstr2.
    cf.addend = 1;
  } else if (len == 1 && strchr("uUyY", f[0])) {
    // The letter's place gives the limit: u 1, U 2, y 3, Y 4. This has to be tested before the
    // plain numbers, where atoi would read the letter as 0.
    cf.uniq = static_cast<int32_t>(strchr("uUyY", f[0]) - "uUyY") + 1;
  } else if (len == 1 || len == 2 || (len == 3 && f[1] != 'd')) {
    cf.addend = fixedpart(atoi(f), countpct, bonus);
  } else if (len == 3 && isdigitc(f[0]) && isdigitc(f[2])) {
    cf.dice = dicecount(digit(f[0]));
    cf.sides = digit(f[2]);
  } else if (len == 4 && f[1] == 'd' && digitsat(f, 0b1101)) {
    cf.dice = dicecount(digit(f[0]));
    cf.sides = atoi(f + 2);
  } else if (len == 4 && f[2] == 'd' && digitsat(f, 0b1011)) {
    cf.dice = dicecount(atoi(f));
    cf.sides = digit(f[3]);
  } else if (len == 5 && f[2] == 'd' && digitsat(f, 0b11011)) {
    cf.dice = dicecount(atoi(f));
    cf.sides = atoi(f + 3);
  } else if (len == 5 && f[1] == 'd' && f[3] == '+' && digitsat(f, 0b10101)) {
    cf.dice = dicecount(digit(f[0]));
    cf.sides = digit(f[2]);
    cf.addend = fixedpart(digit(f[4]), countpct, bonus);
  } else {
    // A form that fits no pattern is logged and not refused; it keeps the starting values, no dice
    // and one creature plus the bonus.
    logdebug1("***** unknown noa: %s\n", f);
  }
  return cf;
}

// Power counts in full up to 100, two thirds from there to 150 and half beyond: 130 gives 120, 150
// gives 133 and 200 gives 158. The last branch starts at 133, so there is no jump at 150.
int32_t summonpower(int32_t power) {
  if (power <= 100) return power;
  if (power <= 150) return 100 + 2 * (power - 100) / 3;
  return 133 + (power - 150) / 2;
}

// Returns how many items brought something, not how many creatures came. An item with an unknown
// name or a count below 1 is skipped and the rest still runs.
int32_t summonstr2(int32_t su, int32_t power, int32_t tp, int32_t tx, int32_t ty, const char *str, int32_t control,
                   int32_t ctrlpct, int32_t countpct, int32_t bonus, int32_t failp) {
  logdebug1("summonstr2 unr%d, pl%d\n", su, tp);
  if ((su < 0 && tp < 0) || !str) return 0;
  // Has to be read before tp and tx are filled in from the summoner below, for afterwards a given
  // player or square could not be told from a default.
  const bool join = tp == -1 && tx == -1;
  if (tp == -1 && su >= 0 && su <= unitlast) tp = unittab[su].owner;
  if (su >= 0 && su < MAXUNITS && tx == -1) {
    tx = unittab[su].x;
    ty = unittab[su].y;
  }
  const int32_t e = summonpower(power);
  int32_t k = -1, lc = -1, n = 0;
  char text[SUMMONITEM_SIZE];
  snprintf(text, sizeof text, "%s", str);
  for (char *item = text;;) {
    // The copy is cut in place: the separator and the star are overwritten with terminators, so
    // item, form and name all point into text and stay valid for one pass.
    char *next = strstr(item, SUMMONSEPARATOR);
    if (next) *next = 0;
    logdebug1("summonstr (final %d) '%s'\n", next ? 0 : 1, item);
    char *star = strchr(item, '*');
    const char *name = item;
    const char *form = "";
    if (star) {
      *star = 0;
      form = item;
      name = star + 1;
    }
    countform cf = readform(form, star != nullptr, countpct, bonus);
    // With U and no bonus, one such monster on the square still lets another come, while two give
    // a count of 0 and the item is skipped. With a bonus, only the bonus arrives once the limit is
    // reached.
    if (cf.uniq > 0) cf.addend = countnamedunits(tx, ty, name) >= cf.uniq ? bonus : 1 + bonus;
    logdebug1("summonstr %d*%d+%d '%s' '%s', chance %d, targplayer %d, targx %d, uniq %d\n", cf.dice, cf.sides,
              cf.addend, form, name, k, tp, tx, cf.uniq);
    const int32_t count = rolldiceopenhalf(cf.sides, cf.dice) + cf.addend;
    const int32_t m = mn2n(name, 0);
    if (m >= 0 && count >= 1) {
      if (k < 0) {
        // One control roll decides the whole string.
        k = control;
        if (control < CONTROL_SURE) {
          // The first usable monster sets the odds for the whole string: its own chance, when not
          // 0, replaces control.
          const int32_t ownchance = monability(m, FX_CTRLCHANCE);
          const int32_t j = ownchance != 0 ? ownchance : control;
          // Power 130 counts as 120; with chance 60 that is 72, and a ctrlpct of 50 leaves 36, so
          // the roll wins on 0 to 35. The 100 or 0 kept in k makes the roll inside summoning2 a
          // foregone conclusion.
          k = rnd(100) < ((e * j) / 100 * ctrlpct) / 100 ? 100 : 0;
        }
      }
      int32_t got = -1;
      if (join && cf.commander) {
        got = summoning2(su, name, k, ONECOMMANDER, failp);
        lc = got >= 0 ? unitcom(got) : -1;
      } else if (join) {
        // Creatures after a commander item join that commander.
        const int32_t leader = lc < 0 ? su : (lc > comlast ? -1 : comtab[lc].unr);
        got = summoning2(leader, name, k, count, failp);
      } else if (cf.commander) {
        got = fasu(su, name, FASU_COMMANDER, tp, tx, ty);
        lc = got >= 0 ? unitcom(got) : -1;
      } else {
        got = fasu(su, name, count, tp, tx, ty);
      }
      if (got >= 0) n++;
    }
    if (!next) return n;
    item = next + strlen(SUMMONSEPARATOR);
  }
}

// Animal tables: each row one or two groups, each group a die kind and a name.
enum animaldie : int8_t { AD_FIXED, AD_DIE, AD_DICE, AD_OPEN, AD_OPENDICE, AD_HALF, AD_COIN, AD_QUEEN };
// For AD_FIXED, dice is the count itself and sides goes unused. plus is added after the roll,
// whatever the kind.
struct animalgroup {
  animaldie die;
  int8_t dice, sides, plus;
  const char *name;
};
struct animalrow {
  animalgroup g[2];
};
struct animalbranch {
  const animalrow *rows;
  int32_t n;
};

// In the names below, K stands for several dice, a leading O for open rolls, H for halved ones and
// a trailing P for a fixed addition.
#define ONE(nm) {AD_FIXED, 1, 0, 0, nm}
#define D(s, nm) {AD_DIE, 1, s, 0, nm}
#define DP(s, p, nm) {AD_DIE, 1, s, p, nm}
#define KD(k, s, nm) {AD_DICE, k, s, 0, nm}
#define OD(s, nm) {AD_OPEN, 1, s, 0, nm}
#define ODP(s, p, nm) {AD_OPEN, 1, s, p, nm}
#define OKD(k, s, nm) {AD_OPENDICE, k, s, 0, nm}
#define OKDP(k, s, p, nm) {AD_OPENDICE, k, s, p, nm}
#define HD(s, nm) {AD_HALF, 1, s, 0, nm}
#define COIN(nm) {AD_COIN, 1, 0, 0, nm}
#define QUEEN(nm) {AD_QUEEN, 1, 0, 0, nm}
// The second group gets a null name, which summongroup takes as nothing to do.
#define R1(a) {{a, {AD_FIXED, 0, 0, 0, nullptr}}}
#define R2(a, b) {{a, b}}

// Rows are drawn with equal chance, so a repeated row weighs more: the Great Boar with its Boars
// comes in 2 of 8 draws here. This holds for the other tables too.
static const animalrow majorancient[] = {
    R2(D(3, "Great Boar"), OKD(2, 6, "Boar")), R2(D(3, "Great Boar"), OKD(2, 6, "Boar")),
    R1(OKD(2, 4, "Great Boar")), R1(ODP(3, 1, "Bear")), R1(OKD(2, 6, "Wolf")), R1(ODP(3, 1, "Moose")),
    R1(OKD(2, 4, "Serpent")), R1(OKD(2, 4, "Woodman"))};
static const animalrow majorspider[] = {R1(OKD(2, 6, "Large Spider")), R1(OKD(2, 6, "Large Spider")),
                                        R1(D(3, "Giant Spider")), R1(D(4, "Giant Mantis")),
                                        R1(KD(2, 6, "Serpent"))};
static const animalrow majorforest[] = {
    R2(ONE("Great Boar"), OKD(2, 6, "Boar")), R2(ONE("Great Boar"), OKD(2, 6, "Boar")), R1(KD(2, 4, "Great Boar")),
    R1(KD(2, 4, "Great Boar")), R1(DP(3, 1, "Bear")), R1(DP(3, 1, "Bear")), R1(KD(2, 5, "Wolf")),
    R1(KD(2, 5, "Wolf")), R1(DP(3, 1, "Moose")), R1(DP(3, 1, "Moose")), R1(KD(2, 3, "Serpent")),
    R1(KD(2, 3, "Serpent")), R1(OD(4, "Woodman")), R1(OD(4, "Woodman"))};
static const animalrow majorjungle[] = {
    R1(DP(2, 1, "Tiger")), R1(OKD(2, 4, "Woodman")), R1(OD(4, "Giant Ant")), R2(ODP(3, 1, "Great Ape"), OKD(2, 4, "Ape")),
    R1(OD(3, "Giant Mantis")), R1(OKD(2, 6, "Serpent")), R1(OKD(2, 6, "Serpent")), R1(ONE("Elephant"))};
static const animalrow majorother[] = {R1(OKDP(2, 6, 2, "Wolf")), R1(KD(2, 3, "Bear")), R1(D(3, "Moose")),
                                       R1(D(3, "Serpent")), R1(KD(2, 4, "Great Mouflon")),
                                       R1(D(3, "Giant Centipede")), R1(KD(2, 3, "Gryphon"))};

static const animalrow minorancient[] = {
    R1(OKD(2, 6, "Rabbit")), R1(D(5, "Wolf")), R1(OD(7, "Deer")), R1(ONE("Moose")), R1(ONE("Bear")),
    R1(D(2, "Serpent")), R1(D(5, "Snake")), R1(D(2, "Giant Ant")), R1(D(5, "Boar")), R1(ONE("Great Boar")),
    R1(ONE("Snake Familiar")), R1(ONE("Giant Centipede"))};
// The queen row is 1 of 10, and summongroup then settles which queen it is.
static const animalrow minoranthill[] = {
    R1(OD(4, "Murder Of Crows")), R1(ONE("Giant Ant")), R1(ONE("Giant Ant")), R1(OKD(2, 3, "Fire Ant")),
    R1(OKD(2, 3, "Fire Ant")), R1(ONE("Giant Mantis")), R1(OKD(2, 3, "Small Spider")), R1(D(6, "Snake")),
    R1(OKD(2, 3, "Myrmeke")), R1(QUEEN("Giant Ant Queen"))};
static const animalrow minorspider[] = {R1(D(3, "Rabbit")),       R1(OD(4, "Murder Of Crows")),
                                        R1(OKD(3, 4, "Small Spider")), R1(D(3, "Large Spider")),
                                        R1(ONE("Giant Spider")),  R1(ONE("Giant Mantis")),
                                        R1(D(6, "Snake")),        R1(ONE("Serpent"))};
static const animalrow minorfarm[] = {R1(OD(4, "Murder Of Crows")), R1(D(5, "Goat")), R1(D(3, "Donkey")),
                                      R1(ONE("Horse")), R1(D(4, "Dog")), R1(OKD(2, 5, "Rabbit")),
                                      R1(OKD(3, 6, "Rat")), R1(OKD(3, 6, "Rat")), R1(KD(2, 3, "Giant Rat"))};
static const animalrow minorswamp[] = {R1(D(6, "Snake")),        R1(OKD(2, 3, "Fire Ant")), R1(ONE("Giant Ant")),
                                       R1(OKD(2, 6, "Frog")),    R1(ONE("Giant Mantis")),   R1(D(2, "Serpent")),
                                       R1(ONE("Snake Familiar")), R1(D(6, "Small Spider"))};
static const animalrow minordesert[] = {R1(OKD(2, 4, "Rabbit")), R1(D(5, "Scorpion")), R1(D(5, "Small Spider")),
                                        R1(D(3, "Snake")), R1(D(4, "Wolf")), R1(OKD(2, 4, "Fire Ant")),
                                        R1(D(2, "Camel")), R1(D(2, "Horned Serpent")), R1(KD(2, 3, "Giant Locust"))};
// The coin decides only about the Great Ape; the Apes of that row are rolled separately and come
// either way.
static const animalrow minorjungle[] = {
    R1(ONE("Tiger")), R1(OKD(2, 4, "Fire Ant")), R1(D(2, "Giant Ant")),
    R2(COIN("Great Ape"), OD(3, "Ape")), R1(ONE("Giant Mantis")), R1(OKD(2, 5, "Monkey")),
    R1(OKD(2, 5, "Monkey")), R1(D(2, "Serpent")), R1(KD(2, 3, "Snake"))};
static const animalrow minormountain[] = {
    R1(OD(6, "Rabbit")), R1(OD(6, "Rabbit")), R1(D(4, "Deer")), R1(D(4, "Deer")), R1(D(2, "Bear")),
    R1(DP(3, 2, "Wolf")), R1(DP(3, 2, "Wolf")), R1(ONE("Moose")), R1(OD(6, "Goat")), R1(OD(6, "Goat")),
    R1(ONE("Great Mouflon")), R1(ONE("Great Mouflon")), R1(ONE("Giant Centipede")), R1(ONE("Giant Centipede")),
    R1(D(2, "Gryphon")), R1(D(2, "Gryphon"))};
static const animalrow minorforest[] = {R1(OKD(2, 6, "Rabbit")), R1(D(4, "Wolf")), R1(OD(6, "Deer")),
                                        R1(ONE("Moose")), R1(ONE("Bear")), R1(D(2, "Serpent")), R1(D(4, "Snake")),
                                        R1(ONE("Giant Ant")), R1(D(4, "Boar")), R1(ONE("Great Boar"))};
static const animalrow minorland[] = {R1(OKD(3, 8, "Rabbit")), R1(OD(4, "Murder Of Crows")), R1(ONE("Serpent")),
                                      R1(D(3, "Snake")), R1(ONE("Giant Ant")), R1(ONE("Giant Mantis")),
                                      R1(KD(2, 3, "Fire Ant")), R1(OD(6, "Deer")), R1(KD(2, 3, "Giant Locust")),
                                      R1(ONE("Rabbit Familiar"))};
static const animalrow minorwater[] = {R1(HD(5, "Small Shark")), R1(HD(3, "Lobster")), R1(HD(4, "Sea Dog")),
                                       R1(HD(2, "Sea Stag")), R1(HD(2, "Hippocampus")), R1(ONE("Leocampus")),
                                       R1(HD(3, "Kelpman")), R1(OKD(2, 8, "Large Fish"))};

#undef ONE
#undef D
#undef DP
#undef KD
#undef OD
#undef ODP
#undef OKD
#undef OKDP
#undef HD
#undef COIN
#undef QUEEN
#undef R1
#undef R2

// The row count is taken from the array's type, so rows can be added to a table without a number
// to keep in step.
template <int N>
static constexpr animalbranch branch(const animalrow (&rows)[N]) {
  return {rows, N};
}

constexpr int16_t TERR_FARM = 5, TERR_FARM2 = 6, TERR_TROLLPIT = 32;
constexpr int16_t TERR_ANCIENTTROLLFOREST = 131, TERR_ANTHILLS = 234, TERR_MYRMEKEHILL = 249;
// Above CONTROL_SURE, so the roll cannot fail and no control message is shown; it also differs
// from the raised and constructed values, so the title reads as summoned.
constexpr int32_t ANIMALCONTROL = 999;  // animals always obey their caller
constexpr int32_t ANTQUEEN_CHANCE = 74;  // rnd (100) at most this: the ant queen, else the myrmeke queen

// Named terrains are tested before the flags, so a thicket that also carries the forest flag keeps
// its spiders. t indexes terraintab unchecked; summonanimals has turned negative terrain away.
static animalbranch majorbranch(int32_t t) {
  const uint64_t spec = terraintab[t].spec;
  if (t == TERR_ANCIENTFOREST || t == TERR_TROLLPIT) return branch(majorancient);
  if (t == TERR_SPIDERTHICKET) return branch(majorspider);
  if (spec & TSPEC_FOREST) return branch(majorforest);
  if (spec & TSPEC_JUNGLE) return branch(majorjungle);
  return branch(majorother);
}

static animalbranch minorbranch(int32_t t, int32_t x, int32_t y) {
  const uint64_t spec = terraintab[t].spec;
  const bool water = spec & TSPEC_WATER;
  if (t == TERR_ANCIENTFOREST || t == TERR_TROLLPIT || t == TERR_ANCIENTTROLLFOREST) return branch(minorancient);
  if (t == TERR_ANTHILLS || t == TERR_MYRMEKEHILL) return branch(minoranthill);
  if (t == TERR_SPIDERTHICKET) return branch(minorspider);
  // Any terrain with sacr of 1 or more draws farm animals, and being tested before the flags, this
  // wins over swamp, desert and the rest.
  if (t == TERR_FARM || t == TERR_FARM2 || terraintab[t].sacr >= 1) return branch(minorfarm);
  if (spec & TSPEC_SWAMP) return branch(minorswamp);
  if (spec & TSPEC_DESERT) return branch(minordesert);
  // Jungle and forest under water are kept from the land animals and fall through to the iswatersq
  // test at the end.
  if ((spec & TSPEC_JUNGLE) && !water) return branch(minorjungle);
  if (spec & TSPEC_MOUNTAIN) return branch(minormountain);
  if ((spec & TSPEC_FOREST) && !water) return branch(minorforest);
  if (!iswatersq(x, y)) return branch(minorland);
  return branch(minorwater);
}

// The group arrives through summoning2 on the summoner's square. A count of 0, as from a lost
// coin, is refused there, so nothing comes and the row's other group is unaffected.
static void summongroup(int32_t su, const animalgroup &g) {
  if (!g.name) return;
  const char *name = g.name;
  int32_t count = 0;
  switch (g.die) {
    case AD_FIXED: count = g.dice; break;
    case AD_DIE: count = rolldie(g.sides); break;
    case AD_DICE: count = rolldice(g.sides, g.dice); break;
    case AD_OPEN: count = rolldieopen(g.sides); break;
    case AD_OPENDICE: count = rolldiceopen(g.sides, g.dice); break;
    case AD_HALF: count = rolldieopenhalf(g.sides); break;
    case AD_COIN: count = rnd(2); break;
    case AD_QUEEN:
      count = 1;
      // rnd gives 0 to 99, so 0 to 74 keep the ant queen and 75 to 99, one time in four, bring the
      // other.
      if (rnd(100) > ANTQUEEN_CHANCE) name = "Myrmeke Queen";
      break;
  }
  // A Bear group with plus 1 that rolls 2 brings 3. The independents own the animals only between
  // arrival and the roll, which this control value always wins.
  summoning2(su, name, ANIMALCONTROL, count + g.plus, PL_INDEPENDENTS);
}

// A commander without a usable unit, owner, square or terrain brings nothing, without a message; a
// unit with a negative template stops at fatalif.
void summonanimals(int32_t cnr, int32_t type) {
  if (cnr < 0 || cnr > comlast) return;
  const int32_t su = comtab[cnr].unr;
  if (su < 0 || su >= MAXUNITS) return;
  const unit &u = unittab[su];
  if (u.owner < 0 || !onmap(u.x, u.y)) return;
  const int32_t t = squares[u.x][u.y].terrain;
  if (t < 0) return;
  fatalif(u.mnr < 0, "sd: bad mnr");
  // Needed before the choice below, which would take any value other than ANIMALS_MAJOR for minor.
  if (type != ANIMALS_MINOR && type != ANIMALS_MAJOR) return;
  const animalbranch b = type == ANIMALS_MAJOR ? majorbranch(t) : minorbranch(t, u.x, u.y);
  // One draw picks the row, and both its groups come from it, so paired animals arrive together
  // and are led by the same commander unless they lead or keep to themselves.
  const animalrow &row = b.rows[rnd(b.n)];
  summongroup(su, row.g[0]);
  summongroup(su, row.g[1]);
}
