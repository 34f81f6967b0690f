/*
 * Rolls what a slot gains from enchantments, lairs and mines, in two separate entry points.
 * enchantedsquares walks the map and matches flagged squares with the slot's entries in the
 * enchantment table; who holds the square decides between friendlyench, with its helpers for
 * pirates, adventurers and brigands, and hostileench. lairspawns needs no flag: it looks for lair
 * and mine terrain the slot owns. Both paths share the brigands helper and the evil times counter,
 * which triples brigand strength.
 */
#include "turn/lairs.h"

#include "classes/initplayer.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "magic/summonstr.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/predicates.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/popstr.h"

constexpr int32_t FX_ADVENTURER = 1281;
constexpr int32_t FX_ADVENTURERLEADER = 1282;
constexpr int32_t MAXPIRATECAPTAINS = 10;
constexpr int16_t TERR_PIRATEPORTFIRST = 316;
constexpr int16_t TERR_PIRATEPORTLAST = 319;
constexpr int16_t TERR_KOBOLDLAIR = 282;
// Enchantment types read here.
constexpr int32_t ENCH_KOBOLDMINE = 19;
constexpr int32_t ENCH_KOBOLDARMY = 20;   // a mine breeding kobold soldiers
constexpr int32_t ENCH_BRIGANDS1 = 33;
constexpr int32_t ENCH_BRIGANDS2 = 34;
constexpr int32_t ENCH_PIRATEFLEET = 35;
constexpr int32_t ENCH_PIRATEARMADA = 36;
constexpr int32_t ENCH_BRIGANDS3 = 46;
constexpr int32_t ENCH_PIRATEARMADA2 = 47;
constexpr int32_t SUMMONCONTROL = 999;    // what the enchantment summons is always controlled

// The leading non-empty summoning strings of a ritual.
static int32_t ritualstrings(int32_t r) {
  int32_t n = 0;
  while (n < RITUALSTRINGS && rittab[r].strings[n][0] != 0) n++;
  return n;
}

// n must be at least 1, which both callers check first. With a single string no random number is
// drawn.
static const char *pickstring(int32_t r, int32_t n) { return rittab[r].strings[n == 1 ? 0 : rnd(n)]; }

// The square's creatures arrive unseen: even in a human player's turn, whose
// battles are drawn, the summoning shows nothing.
static void summonon(int32_t p, int32_t x, int32_t y, const char *str) {
  // The old value is put back rather than a fixed 1, so a caller that had already hidden battles
  // keeps them hidden.
  const uint8_t shown = batshow;
  batshow = 0;
  summonstr2(-1, 100, p, x, y, str, SUMMONCONTROL, 100, 100, 0, -1);
  batshow = shown;
}

// The slot's own square is friendly before any range check, so this holds for slots beyond the
// player table too. The range checks then guard the playertab lookups. A team of 0 or less makes
// no allies, and an unowned square counts as foreign to a player slot.
static bool friendlysquare(int32_t p, int32_t x, int32_t y) {
  const int32_t owner = squares[x][y].owner;
  if (owner == p) return true;
  if (p >= MAXPLAYERS || owner < 0 || owner >= MAXPLAYERS) return false;
  const int32_t a = playertab[p].team, b = playertab[owner].team;
  return a > 0 && b > 0 && a == b;
}

static void pirates(int32_t p, int32_t x, int32_t y, int64_t v) {
  const int32_t t = squares[x][y].terrain;
  if (getplane(x, y) < 0 || t < TERR_PIRATEPORTFIRST || t > TERR_PIRATEPORTLAST) return;
  // The more captains the slot already has, the rarer the next: with none the chance is 10%, with
  // 3 it is 7%, and from 10 on nobody comes.
  if (rnd(100) >= MAXPIRATECAPTAINS - countmonstersat(p, -1, -1, "Pirate Captain")) return;
  const char *str;
  // The armadas are asked first, so a port with both an armada and a fleet gets the armada's crew.
  // A value of 1 picks the smaller crew in each case.
  if (findench(p, ENCH_PIRATEARMADA, x, y) >= 0 || findench(p, ENCH_PIRATEARMADA2, x, y) >= 0)
    str = v == 1 ? "c*Pirate Captain & 1*Galleon & 1*Ballista & 4D6+8*Pirate"
                 : "c*Pirate Captain & 1*Galleon & 2*Ballista & 4D6+12*Pirate";
  else if (findench(p, ENCH_PIRATEFLEET, x, y) >= 0)
    str = v == 1 ? "c*Pirate Captain & 1*Galleon & 4D6+8*Pirate" : "c*Pirate Captain & 1*Galleon & 4D6+12*Pirate";
  else
    str = v == 1 ? "c*Pirate Captain & 1*Ship & 2D6+4*Pirate" : "c*Pirate Captain & 1*Ship & 2D6+6*Pirate";
  sitepop(p, x, y, SITEPOP_LAND, str);
}

static void adventurers(int32_t p, int32_t k, int32_t x, int32_t y) {
  const int32_t a = sqability(p, x, y, FX_ADVENTURER, 1);
  logdebug1("adventurer - ench %d at %d,%d (advs %d)\n", k, x, y, a);
  if (rnd(100) >= 50) return;
  // After the even chance above, a value of up to 7 gives a grunt 85 times in 100. The rest, and
  // all higher values, try for a leader with a chance of a in 6: with a = 3 that makes about 42%
  // grunts and 4% leaders overall, while from 8 on a leader is tried each time the first roll
  // passes.
  if (rnd(100) <= 84 && a <= 7) {
    const int32_t m = randomplainmonbyability(FX_ADVENTURER);
    logdebug1("adventurer grunt %d at %d,%d\n", m, x, y);
    if (m >= 0) populate(x, y, montab[m].name, 1, p, -1);
  } else if (rnd(6) < a) {
    const int32_t m = randomplainmonbyability(FX_ADVENTURERLEADER);
    logdebug1("adventurer leader %d at %d,%d\n", m, x, y);
    if (m >= 0) populate(x, y, montab[m].name, POP_COMMANDER, p, -1);
  }
}

// Brigands, and now and then their chief.
static void brigands(int32_t p, int32_t x, int32_t y, int32_t n) {
  populate(x, y, "Brigand", n, p, -1);
  if (rnd(100) < 15) populate(x, y, "Brigand Chief", POP_COMMANDER, p, -1);
}

// One ritual may carry several of these effects. They are rolled independently, so a square can
// gain from more than one in the same turn.
static void friendlyench(int32_t p, int32_t k, int32_t x, int32_t y) {
  const int32_t r = enchs[k].ritual;
  const int64_t summon = getritualfx(r, FX_ENCHSUMMON, 0, 0);
  if (summon > 0 && rnd(100) < summon) {
    const int32_t n = ritualstrings(r);
    if (n > 0) {
      const char *str = pickstring(r, n);
      logdebug1("sqenchsum: friendly '%s' at %d,%d\n", str, x, y);
      summonon(p, x, y, str);
    }
  }
  const int64_t pirate = getritualfx(r, FX_ENCHPIRATES, 0, 0);
  if (pirate > 0) pirates(p, x, y, pirate);
  if (getritualfx(r, FX_ENCHADVENTURERS, 0, 0) > 0) adventurers(p, k, x, y);
  // Each point is worth 25%: a value of 1 gives 25%, or 75% in evil times, and 4 or more is
  // certain. Mercenaries below use the same scale but are not tripled.
  int64_t b = getritualfx(r, FX_ENCHBRIGANDS, 0, 0);
  if (eviltimesleft > 0) b *= 3;
  if (b > 0 && rnd(100) < 25 * b) brigands(p, x, y, rnd(3) + 1);
  const int64_t g = getritualfx(r, FX_ENCHMERCENARIES, 0, 0);
  if (g > 0 && rnd(100) < 25 * g) populate(x, y, "Guild Mercenary", rnd(3) + 1, p, -1);
}

// False when the ritual has no string to summon: the square's remaining
// enchantments wait for next month.
static bool hostileench(int32_t p, int32_t k, int32_t x, int32_t y) {
  const int32_t r = enchs[k].ritual;
  const int64_t c = getritualfx(r, FX_ENCHATTACK, 0, 0);
  // A failed roll is still true: it ends this enchantment's part and lets the caller go on to the
  // next one on the square.
  if (c <= 0 || rnd(100) >= c) return true;
  const int32_t n = ritualstrings(r);
  if (n == 0) return false;
  const char *str = pickstring(r, n);
  logdebug1("sqenchsum: '%s' att at %d,%d\n", str, x, y);
  summonon(p, x, y, str);
  return true;
}

void enchantedsquares(int32_t p) {
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      if (!(squares[x][y].spec & SQ_ENCHANTED)) continue;
      for (int32_t k = 0; k <= enchlast; k++) {
        const ench &e = enchs[k];
        // The ritual number is checked here because both branches use it to index the ritual table
        // without another test.
        if (e.type == 0 || e.owner != p || e.x != x || e.y != y || e.ritual < 0 || e.ritual > ritlast) continue;
        if (friendlysquare(p, x, y))
          friendlyench(p, k, x, y);
        else if (!hostileench(p, k, x, y))
          break;
      }
    }
}

static void brigandlairs(int32_t p) {
  // The three kinds weigh 1, 2 and 3, so one of each gives l = 6, or 18 in evil times.
  int32_t l = countench(p, ENCH_BRIGANDS1, ENCHAT_TEAM, 0) +
              2 * countench(p, ENCH_BRIGANDS2, ENCHAT_TEAM, 0) +
              3 * countench(p, ENCH_BRIGANDS3, ENCHAT_TEAM, 0);
  if (eviltimesleft > 0) l *= 3;
  if (l <= 0) return;
  logdebug1("brigand-spawn-ench %d (player %d)\n", l, p);
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      if (squares[x][y].terrain != TERR_BRIGANDLAIR || squares[x][y].owner != p) continue;
      // l = 1 gives a lair a 20% chance, l = 3 gives 40%, and from 9 on it is certain.
      if (rnd(100) >= 10 * l + 10) continue;
      logdebug1("got brigand at %d,%d\n", x, y);
      // The division is whole, so the group is 1 to 3 brigands up to l = 4 and 1 to 4 from l = 5.
      brigands(p, x, y, rnd(l / 5 + 3) + 1);
    }
}

static void koboldmines(int32_t p) {
  static const char *const plain[SQGEMS] = {"Red Kobold", "Blue Kobold", "White Kobold", "Green Kobold"};
  // Rows follow the order of the square's gems, as in the plain list. The bases are added to the
  // rolls and so set the smallest group of each soldier.
  static const struct {
    const char *first, *second;
    int32_t firstbase, secondbase;
  } soldiers[SQGEMS] = {{"Red Kobold Slinger", "Red Kobold Warrior", 1, 2},
                        {"Blue Kobold Slinger", "Blue Kobold Warrior", 2, 1},
                        {"White Kobold Archer", "White Kobold Warrior", 1, 1},
                        {"Green Kobold Archer", "Green Kobold Warrior", 1, 1}};
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      const square &sq = squares[x][y];
      if (sq.owner != p || sq.terrain <= 0 || !terrainhas(sq.terrain, TSPEC_MINE)) continue;
      // The lair terrain breeds without an enchantment, but just for this class; under another
      // owner it needs one like other mines.
      const bool lair = sq.terrain == TERR_KOBOLDLAIR && playerclass[p] == CLASS_KOBOLDKING;
      const bool army = countench(-1, ENCH_KOBOLDARMY, x, y) > 0;
      if (!lair && !army && countench(-1, ENCH_KOBOLDMINE, x, y) == 0) continue;
      for (int32_t g = 0; g < SQGEMS; g++) {
        const int32_t income = sq.gems[g];
        if (income <= 0) continue;
        // Soldiers replace the plain kobolds, in a lair too. An income of 2 in the first gem gives
        // 1 to 4 slingers and 2 to 5 warriors, against exactly 3 plain kobolds.
        if (army) {
          const int32_t a = income + 2;
          populate(x, y, soldiers[g].first, rnd(a) + soldiers[g].firstbase, p, -1);
          populate(x, y, soldiers[g].second, rnd(a) + soldiers[g].secondbase, p, -1);
        } else {
          populate(x, y, plain[g], income + 1, p, -1);
        }
      }
    }
}

void lairspawns(int32_t p) {
  brigandlairs(p);
  koboldmines(p);
}
