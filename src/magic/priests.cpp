/*
 * Prices and carries out the ceremonies a priest commander can perform, and raises the armies that
 * two of them bring. A cast runs through sum_priest: costel refills the shared price record and
 * gives the priest level, ceremonytest checks the conditions and works out resource and price, and
 * only then is payment taken and the effect applied. Because the prices sit in one global record,
 * costel has to run for the same commander before ceremonytest reads them. Crusades and
 * inquisitions are started here directly only when the game is not in client mode.
 */
#include "magic/priests.h"

#include <algorithm>

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/blessings.h"
#include "magic/comaction.h"
#include "magic/ritualcosts.h"
#include "magic/spells.h"
#include "movement/movecheck.h"
#include "movement/wanderers.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/squarequeries.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"

// Starts zeroed, so until the first costel call each price reads 0 and the mastery ranks would
// carry no charge.
priestpricerec priestprices;

// Prices scale from b, which is 100 plus the unit's summed FX_CLASSCOST. A commander number past
// comlast or a bad unit number gives b = 0 and level 0, so the prices other than the mastery
// charges become 0 and sum_priest goes no further.
int32_t costel(int32_t cnr) {
  fatalif(cnr < 0, "costel");
  const int32_t un = cnr <= comlast ? comtab[cnr].unr : -1;
  const bool good = un >= 0 && un <= unitlast;
  const int32_t b = good ? unitability(un, FX_CLASSCOST, FXSUM, nullptr, 0, nullptr) + 100 : 0;
  // The priest level is the unit's level in the ritual path of prayers, apart
  // from any battle spells of that path.
  const int32_t level = good ? unitability(un, FX_PRIESTLEVEL, FXBEST, nullptr, 0, nullptr) : 0;
  // Multiplying before dividing keeps the rounding loss below one: b = 110 gives 330 / 100 = 3
  // gold per group.
  priestprices.convert = b * 3 / 100;
  priestprices.sealbase = priestprices.sealstep = b / 2;
  priestprices.favourbase = priestprices.favourstep = b / 4;
  priestprices.crusade = level < CRUSADEPRIEST ? 2 * b : b;
  // With b = 100 an inquisition costs 250 below level 4 and 150 from there on; a crusade costs 200
  // and then 100.
  priestprices.inquisition = level < CRUSADEPRIEST ? b * 250 / 100 : b * 150 / 100;
  for (int32_t &m : priestprices.masterycharge) m = 1;
  priestprices.devotion = b * 75 / 100;
  return level;
}

// The monster names of the three ranks of mastery, from the lowest.
static const char *const RANKNAMES[4] = {"Bishop", "Arch Bishop", "Cardinal", "Pontiff"};

// The ceremony's test and its price; false when it may not be performed.
static bool ceremonytest(int32_t code, int32_t un, int32_t level, int32_t target, int32_t &kind, int32_t &price) {
  const unit &u = unittab[un];
  const player &pl = playertab[u.owner];
  const terrain &t = terraintab[sqterrain(u.x, u.y)];
  kind = RES_GOLD;
  price = 0;
  switch (code) {
    case CER_CONVERT:
      // SQ_EL is the bit a conversion sets, so a square that carries it can't be converted again.
      if (t.pop < CONVERTGROUP || t.gold < 1 || (squares[u.x][u.y].spec & SQ_EL)) return false;
      // Only whole groups of five count: a population of 12 is 2 groups, which at 3 gold each
      // costs 6.
      price = priestprices.convert * (t.pop / CONVERTGROUP);
      break;
    case CER_SEAL:
      if (level < SEALPRIEST || sealsbroken >= MAXSEALS) return false;
      kind = RES_RELICS;
      // The price grows with the seals already broken by anyone: at b = 100 the first costs 50
      // relics and the third 50 + 50 * 2 = 150.
      price = priestprices.sealbase + priestprices.sealstep * sealsbroken;
      break;
    case CER_FAVOUR:
      if (level < SEALPRIEST) return false;
      kind = RES_RELICS;
      price = priestprices.favourbase + priestprices.favourstep * pl.nbless;
      break;
    case CER_CRUSADE:
      // Only the crusade looks at target. The range test comes before sameteam, so that call gets
      // a valid player number.
      if (level < GREATPRIEST || target < 0 || target >= MAXPLAYERS || sameteam(u.owner, target)) return false;
      if (countnamedunits(-1, -1, "Grand Master") > 0) return false;
      price = priestprices.crusade;
      break;
    case CER_INQUISITION:
      if (level < GREATPRIEST || countnamedunits(-1, -1, "High Inquisitor") > 0) return false;
      price = priestprices.inquisition;
      break;
    case CER_ARCHBISHOP:
    case CER_CARDINAL:
    case CER_PONTIFF: {
      const int32_t rank = code - CER_ARCHBISHOP;
      // The unit must hold the rank just below the one sought: code 7 gives rank 0 and asks for a
      // "Bishop".
      if (!isunitnamed(un, RANKNAMES[rank])) return false;
      if (code == CER_CARDINAL && countnamedunits(-1, -1, "Cardinal") >= MAXCARDINALS) return false;
      if (code == CER_PONTIFF && countnamedunits(-1, -1, "Pontiff") > 0) return false;
      // costel sets the charge again on each call, so through sum_priest the three steps cost 100,
      // 250 and 600 gold.
      if (priestprices.masterycharge[rank]) price = MASTERYGOLD[rank];
      break;
    }
    case CER_DEVOTION:
      if (level < SEALPRIEST || pl.devotions >= MAXDEVOTION) return false;
      kind = RES_RELICS;
      // At b = 100 the four possible steps cost 75, 150, 225 and 300 relics.
      price = priestprices.devotion * (pl.devotions + 1);
      break;
    default:
      return false;
  }
  // This only compares the stock with the price; sum_priest takes the payment.
  return pl.res[kind] >= price;
}

// A priest rises one rank and learns the prayers of it.
static void riserank(int32_t un, int32_t code) {
  // The + 1 picks the rank above the one ceremonytest asked for, so code 7 leads to "Arch Bishop".
  // If no monster has that name the unit keeps its form but still learns the prayers.
  const int32_t m = mn2n(RANKNAMES[code - CER_ARCHBISHOP + 1], 0);
  if (m >= 0) setunitmnr(un, m);
  if (code == CER_ARCHBISHOP) learnpathspell(un, PRAYERPATH, 2);
  if (code == CER_CARDINAL) learnpathspell(un, PRAYERPATH, 3);
  if (code == CER_PONTIFF)
    for (int32_t level = 1; level <= 3; level++) {
      // A negative result means no spell was found, and that level is skipped.
      const int32_t s = randomspell(PRAYERPATH, level, 0);
      if (s >= 0) learnspell(un, s);
    }
  updatememspells(un);
}

// Reads the ability directly instead of calling costel, so asking for the level leaves
// priestprices untouched. Gives 0 when the player has no living commander with the ability.
int32_t seatpriestlevel(int32_t p) {
  int32_t best = 0;
  for (int32_t c = 0; c <= comlast && c < MAXCOMS; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u > unitlast || unittab[u].hp < 1 || unittab[u].owner != p) continue;
    best = std::max(best, unitability(u, FX_PRIESTLEVEL, FXBEST, nullptr, 0, nullptr));
  }
  return best;
}

void sum_priest(int32_t ceremony, int32_t cnr, int32_t target) {
  const int32_t un = actingunit(cnr);
  if (un < 0) return;
  unit &u = unittab[un];
  logdebug1("sum_priest level %d, apused %d\n", ceremony, u.apused);
  fatalif(u.mnr < 0, "sp: bm");
  const int32_t level = costel(cnr);
  if (level > 0) {
    int32_t kind = 0, price = 0;
    // The order of these tests matters: ceremonytest indexes the map and the terrain table without
    // checks of its own, so the position and terrain must be known good first.
    if (onmap(u.x, u.y) && sqterrain(u.x, u.y) >= 0 && maystartmove(cnr) > 0 &&
        ceremonytest(ceremony, un, level, target, kind, price)) {
      const int32_t p = u.owner;
      payresource(p, kind, price);
      switch (ceremony) {
        case CER_CONVERT:
          // A conversion takes one action point per group of five people, where the other
          // ceremonies take one in all.
          chargeap(un, terraintab[sqterrain(u.x, u.y)].pop / CONVERTGROUP);
          squares[u.x][u.y].spec |= SQ_EL;
          playfx(SMP_CEREMONY, 0);
          sendsquarealteration(p, u.x, u.y);
          break;
        case CER_SEAL:
          chargeap(un, 1);
          // Raised before sending, so the action carries the new count; the price was fixed from
          // the old one.
          sealsbroken++;
          sendspecialaction(p, SPA_PRIESTSEAL, sealsbroken);
          playfx(SMP_SEAL, 0);
          break;
        case CER_FAVOUR:
          chargeap(un, 1);
          playfx(SMP_CEREMONY, 0);
          gainblessfx(p, 0, batshow);
          // Sent after the blessing is gained, so that the message can include it.
          sendblessings2server(p);
          break;
        case CER_CRUSADE:
          chargeap(un, 1);
          playfx(SMP_CEREMONY, 0);
          sendspecialaction(p, SPA_CRUSADE, target);
          // A network client's crusade is started by the server when the action arrives.
          if (!clientmode) startcrusade(p, target);
          break;
        case CER_INQUISITION:
          chargeap(un, 1);
          playfx(SMP_CEREMONY, 0);
          sendspecialaction(p, SPA_INQUISITION, 0);
          if (!clientmode) callinquisition(p);
          break;
        case CER_ARCHBISHOP:
        case CER_CARDINAL:
        case CER_PONTIFF:
          chargeap(un, 1);
          riserank(un, ceremony);
          playfx(SMP_CEREMONY, 0);
          break;
        case CER_DEVOTION:
          chargeap(un, 1);
          playertab[p].devotions++;
          playfx(SMP_CEREMONY, 0);
          sendblessings2server(p);
          break;
        default:
          break;
      }
      // Reached only after a paid ceremony, so a refused one leaves no mark.
      if (ceremony != CER_CRUSADE && ceremony != CER_INQUISITION) horrormark(cnr, HORROR_CEREMONY);
    }
  }
  logdebug2("  sum_priest done level %d, apused %d\n", ceremony, u.apused);
}

// The sum of count open rolls of a die.
static int32_t openrolls(int32_t count, int32_t die) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; i++) n += rolldieopen(die);
  return n;
}

void startcrusade(int32_t p, int32_t target) {
  // Both numbers index player data further on, and an out-of-range one ends the call before
  // anything is drawn or raised.
  if (p < 0 || p >= MAXPLAYERS || target < 0 || target >= MAXPLAYERS) return;
  int32_t x = -1, y = -1;
  getfriendlylocation(p, 1, 0, 0, -1, -1, -1, -1, x, y);
  if (!onmap(x, y)) return;
  const int32_t c = popcommander("Grand Master", p, x, y, "");
  // Each count is drawn in the order the army is raised, also when no leader
  // could be placed: then nobody comes, and the later draws stay in place.
  const int32_t lead = c >= 0 ? comtab[c].unr : -1;
  popfollowers(lead, "Crusader", openrolls(3, 6));
  popfollowers(lead, "Pikeneer", openrolls(4, 8));
  popfollowers(lead, "Archer", openrolls(3, 8));
  const char *engine = rnd(100) < 25 ? "Trebuchet" : "Catapult";
  // The - 1 lets a roll of 1 mean that no engine comes.
  popfollowers(lead, engine, rolldieopen(3) - 1);
  popfollowers(lead, "Ballista", rolldieopen(3) - 1);
  // The target is set and the crusade announced even when no leader could be placed.
  crusadetarget = target;
  msg(-1, MSGTO_ALL, -1, -1, 0, 0, "Crusade", "A crusade against %s has started.", playertab[target].name);
  serversendunitsinsquare(x, y, p);
}

void callinquisition(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS) return;
  int32_t x = -1, y = -1;
  getfriendlylocation(p, 1, 0, 0, -1, -1, -1, -1, x, y);
  if (!onmap(x, y)) return;
  const int32_t c = popcommander("High Inquisitor", p, x, y, "");
  // The counts are drawn as for the crusade, with or without a leader.
  const int32_t lead = c >= 0 ? comtab[c].unr : -1;
  popfollowers(lead, "Inquisitor", rolldieopen(4));
  // A fixed count, so this line rolls no die for its number, unlike the other followers.
  popfollowers(lead, "1:Paladin", 1);
  popfollowers(lead, "0:Paladin", rolldieopenhalf(4));
  popfollowers(lead, "Templar", openrolls(3, 6));
  popfollowers(lead, "Temple Guard", openrolls(4, 12));
  msg(-1, MSGTO_ALL, -1, -1, 0, 0, "Inquisition", "The inquisition has arrived in Veltmark.");
  serversendunitsinsquare(x, y, p);
}
