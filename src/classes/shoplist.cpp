/*
 * Builds a player's shop list from scratch. createshoplist empties the shop, gathers the player's
 * living units and the holdings on the squares, then runs a series of steps that roll dice and
 * append entries through addtoshop or processshopdata. The steps share ownunits, which playerfx
 * reads, and the counts of towns, temples and libraries, so gathering must come first. Order
 * matters in places: speciallocations looks at the entries already made, shadows needs the chance
 * assassins returns, and joinoffers follows the announcing steps to merge their messages. Both
 * lookups opened at the start are closed on either way out.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "classes/classfx.h"
#include "classes/players.h"
#include "classes/shoplist.h"
#include "classes/shopsquares.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/items.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t MAXTOWNS = 10;
constexpr int32_t MAXTEMPLES = 5;
constexpr int32_t MAXLIBRARIES = 10;
constexpr int32_t MAXSAGEGUILDS = 13;
constexpr int32_t TREQ_HARBOUR = -93;  // where ships are launched
constexpr int32_t TREQ_CLOUDS = -106;  // where flyers are raised
constexpr int32_t FX_NOSHIP = 241;
constexpr int32_t FX_ITEMSALES = 1159;   // enchantments that bring magic items to market
constexpr int32_t FX_ITEMPRICE = 1271;   // what an item adds to its price
// Must match the title announceoffer uses, since joinoffers compares the two with strcmp.
const char *const OFFERTITLE = "Recruitment Offer";

// Guild halls, the enchantment kinds 31..51, named by the offers they bring.
constexpr int32_t ENCH_CARAVAN1 = 31, ENCH_CARAVAN2 = 32, ENCH_ASSASSINS = 34, ENCH_HARBOUR1 = 35,
                  ENCH_HARBOUR2 = 36, ENCH_SAGES1 = 39, ENCH_SAGES2 = 40, ENCH_MERCENARIES = 41,
                  ENCH_HEROES = 42, ENCH_APOTHECARY = 43, ENCH_ALCHEMY1 = 44, ENCH_CARAVAN3 = 45,
                  ENCH_SHADOWS = 46, ENCH_HARBOUR3 = 47, ENCH_ENGINEERS = 48, ENCH_SAGES3 = 49,
                  ENCH_FLYERS = 50, ENCH_ALCHEMY2 = 51;

// The player's living units, gathered once a build: every class key the
// build reads is summed over them, as gpfx would over the whole unit table.
std::vector<int32_t> ownunits;

void gatherunits(int32_t p) {
  ownunits.clear();
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp >= 1 && unittab[u].owner == p) ownunits.push_back(u);
}

// Combines the class's own value with that of each unit gathered: with a class value of 5 and
// units giving 3 and 4, summode yields 12, otherwise the largest, 5. It needs gatherunits to have
// run for the same player.
int32_t playerfx(int32_t p, int32_t key, int32_t summode) {
  int32_t v = gpclassfx(p, key);
  abilityrun run;
  for (const int32_t u : ownunits) {
    const int32_t w = runability(u, key, summode, run);
    v = summode ? v + w : (w > v ? w : v);
  }
  return v;
}

// libraries is the plain sum of library levels; libraries10 is that sum capped at 10.
struct shopcounts {
  int32_t towns = 0, temples = 0, libraries = 0, libraries10 = 0;
};

shopcounts countholdings(const shopsquares &own) {
  shopcounts c;
  for (size_t i = 0; i < own.x.size(); i++) {
    const int32_t x = own.x[i], y = own.y[i];
    const int32_t t = sqterrain(x, y);
    if (validterrain(t)) {
      const uint64_t spec = terraintab[t].spec;
      if (spec & TSPEC_TOWN1) c.towns++;
      // This flag is worth two towns, and terrain with both flags counts as three.
      if (spec & TSPEC_TOWN2) c.towns += 2;
      if (spec & TSPEC_TEMPLE) c.temples++;
    }
    c.libraries += sqlibrarylevel(x, y);
  }
  c.towns = std::min(c.towns, MAXTOWNS);
  c.temples = std::min(c.temples, MAXTEMPLES);
  c.libraries10 = std::min(c.libraries, MAXLIBRARIES);
  return c;
}

int32_t owned(int32_t p, int32_t type) { return countench(p, type, ENCHAT_OWN, ENCHAT_OWN); }
int32_t side(int32_t p, int32_t type) { return countench(p, type, ENCHAT_TEAM, ENCHAT_TEAM); }
bool sideexists(int32_t p, int32_t type) { return findench(p, type, ENCHAT_TEAM, ENCHAT_TEAM) >= 0; }
bool sideexists(int32_t p, std::initializer_list<int32_t> types) {
  for (int32_t t : types)
    if (sideexists(p, t)) return true;
  return false;
}
int32_t sidecount(int32_t p, std::initializer_list<int32_t> types) {
  int32_t n = 0;
  for (int32_t t : types) n += side(p, t);
  return n;
}

// An offer made and, when it was added, announced.
void offer(int32_t p, int32_t nbr, const char *name, int32_t gold, int32_t iron, int32_t wantname, int32_t flagbits,
           int32_t mark, int32_t terr = 0) {
  // Announcing after a failed add would repeat whatever entry is newest, so the result is tested
  // first.
  if (addtoshop(nbr, name, gold, iron, wantname, flagbits, p, mark, nullptr, terr, "") >= 0) announceoffer(p);
}

// A commander with a personal name, hired for one purchase.
void comoffer(int32_t p, const char *name, int32_t gold, int32_t iron = 0, int32_t mark = 0, int32_t terr = 0) {
  offer(p, 1, name, gold, iron, 1, SHOPADD_HIRED, mark, terr);
}

// An entry written as it stands, not announced.
void plainentry(int32_t p, int32_t nbr, const char *name, int32_t gold, int32_t iron, int32_t flagbits = 0,
                int32_t terr = 0) {
  addtoshop(nbr, name, gold, iron, 0, flagbits, p, 0, nullptr, terr, "");
}

void standardtroops(int32_t p) {
  plainentry(p, 5, "Spearman", 50, 0);
  plainentry(p, 5, "Swordsman", 50, 10);
  plainentry(p, 5, "Archer", 50, 0);
  plainentry(p, 5, "Crossbowman", 50, 5);
  plainentry(p, 5, "Heavy Infantry", 50, 25);
  plainentry(p, 1, "Catapult", 25, 50);
  if (rnd(100) < 20) comoffer(p, "Captain", 41 + rnd(10));
  if (rnd(100) < 10) offer(p, 1, "Scout", rolldieopen(10) + 15, 0, 0, SHOPADD_HIRED, 0);
}

void classrecords(int32_t p, const shopsquares &own, const shopcounts &n) {
  const int32_t cl = playerclass[p];
  if (cl >= MAXCLASSES) fatalexitf("createshoplist: bad class %d", cl);
  for (int32_t i = 0; i < MAXRECRUITS && recruittab[cl][i].name[0]; i++) {
    const recruitrec &r = recruittab[cl][i];
    // A chance of 100 or more passes without a matching square; a lower one needs an owned square
    // that meets recterr.
    if (r.chance >= 100 || ownsmeeting(own, r.recterr, 1)) processshopdata(p, r, n.temples, n.libraries10, 0);
  }
}

struct mercrow {
  int32_t divisor;  // of the chance
  const char *name;
  int32_t units, die, base;
};
constexpr mercrow mercrows[] = {
    {1, "Spearman", 5, 30, 25},     {1, "Spearman", 10, 60, 50},   {1, "Pikeneer", 10, 60, 50},
    {1, "Swordsman", 5, 30, 30},    {1, "Swordsman", 10, 60, 50},  {1, "Archer", 10, 60, 50},
    {1, "Crossbowman", 10, 60, 50}, {2, "Pikeneer", 20, 120, 100}, {4, "Pikeneer", 40, 240, 200},
    {2, "Halberdier", 10, 60, 50},  {2, "Zweihander", 10, 60, 75}, {2, "Catapult", 1, 50, 30},
};

void mercenaries(int32_t p, const shopcounts &n) {
  const int32_t m = playerfx(p, classfxkey("mercpricemult"), 1);
  const int32_t percent = m == 0 ? 100 : std::max(100 * m, 50);
  // In thousandths: one of these halls and three towns give 15 * 4 = 60, so a row with divisor 1
  // comes up 60 times in 1000 and one with divisor 4 just 15 times.
  int32_t chance = 15 * (owned(p, ENCH_MERCENARIES) + owned(p, ENCH_HEROES) + owned(p, ENCH_FLYERS) + n.towns);
  const int32_t boost = playerfx(p, classfxkey("mercboost"), 1);
  // The boost is a percentage: 50 turns 60 into 90, and -100 or less stops the offers.
  if (boost != 0) chance = (boost + 100) * chance / 100;
  for (const mercrow &row : mercrows)
    if (rnd(1000) < chance / row.divisor)
      offer(p, row.units, row.name, (rolldieopen(row.die) + row.base) * percent / 100, 0, 0, SHOPADD_HIRED, 1);
}

void hero(int32_t p) {
  const int32_t h = playerfx(p, classfxkey("recherochance"), 1);
  // Three halls give e = 15: a chance of 15 in 150 and 15 gold off the price. A larger class or
  // unit value h raises the chance but leaves the price alone.
  const int32_t e = 5 * std::min(5, owned(p, ENCH_HEROES) + owned(p, ENCH_FLYERS));
  if (rnd(150) < std::max(h, e)) comoffer(p, "Hero", rolldieopen(20) + 50 - e, 5);
}

struct wizardrow {
  int32_t range;  // of the roll
  int32_t less;   // taken from the chance
  const char *name;
  int32_t die, base, mark;
};
constexpr wizardrow wizardrows[] = {
    {1000, 1, "Old Wizard", 200, 250, 1},
    {1000, 0, "Dark Wizard", 20, 85, 1},
    {1000, 0, "Pyromancer", 20, 85, 1},
    {1000, 0, "Wizard of the Golden Dawn", 20, 85, 1},
    {1000, 0, "White Wizard", 20, 85, 1},
    {1000, 0, "Sea Father", 20, 85, 1},
    {1000, 0, "Moon Mage", 20, 85, 1},
    {1000, 0, "Astrologer", 20, 85, 1},
    {1000, 0, "Ice Witch", 20, 85, 1},
    {1000, 0, "Ice Druid", 20, 85, 1},
    {1000, 0, "Animist", 20, 85, 1},
    {1000, 0, "Sorceress", 20, 85, 1},
    {1000, 0, "Black Sorceress", 20, 100, 1},
    {1000, 0, "Green Enchantress", 20, 85, 1},
    {500, 0, "Initiate of the Metal Orders", 15, 40, 1},
    {500, 0, "Hedge Wizard", 20, 40, 0},
    {1000, 0, "Scarlet Sister", 20, 85, 1},
};

void wizards(int32_t p, const shopcounts &n) {
  // Any library adds 1 beyond the capped levels: a level sum of 12 gives 10 + 1 = 11 before class
  // and unit values, or 11 in 1000 for a range of 1000 and 22 in 1000 for a range of 500.
  const int32_t w = n.libraries10 + (n.libraries > 0 ? 1 : 0) + playerfx(p, classfxkey("recwizchance"), 1);
  for (const wizardrow &row : wizardrows)
    if (rnd(row.range) < w - row.less) comoffer(p, row.name, rolldieopen(row.die) + row.base, 0, row.mark);
}

// The assassins' chance, which the shadow guild's stalker also reads.
int32_t assassins(int32_t p) {
  int32_t a = playerfx(p, classfxkey("recasschance"), 1);
  if (owned(p, ENCH_ASSASSINS) > 0 || owned(p, ENCH_SHADOWS) > 0) a += 7;
  // Each point of a makes the offer likelier and 10 gold cheaper: at a = 7 the price is the roll
  // plus 40, but at least 50.
  if (rnd(100) < a) comoffer(p, "Assassin", std::max(rolldieopen(20) + 110 - 10 * a, 50));
  return a;
}

void speciallocations(int32_t p, const shopsquares &own, const shopcounts &n) {
  const player &pl = playertab[p];
  for (int32_t i = 0; i < MAXSPECLOCRECS && speclocrecs[i].recterr != SPECLOCEND; i++) {
    const recruitrec &r = speclocrecs[i];
    const int32_t has = ownsmeeting(own, r.recterr, 1);
    if (!has && r.chance < 100) continue;
    bool held = false;
    // Item entries have a count of -1 and keep an item number in shopmnr, so the test for a count
    // above 0 stops that number from being read as a monster. nshop is read afresh for each
    // record, so entries added for earlier records are seen too.
    for (int32_t e = 0; e <= pl.nshop && !held; e++)
      held = pl.shopnbr[e] > 0 && pl.shopmnr[e] >= 0 && pl.shopmnr[e] < MAXMONSTERS &&
             strcasecmp(montab[pl.shopmnr[e]].name, r.name) == 0;
    if (held) continue;
    logdebug1("speclocshop player %d, t %d, has %d, chance %d\n", p, r.recterr, has, r.chance);
    processshopdata(p, r, n.temples, n.libraries10, r.recterr);
  }
}

void guilds(int32_t p) {
  int32_t s = sidecount(p, {ENCH_APOTHECARY, ENCH_ALCHEMY1, ENCH_ALCHEMY2});
  // Without a hall the chance would still be 2 in 100, hence the test for s > 0. One ENCH_ALCHEMY2
  // hall counts in this offer and the next two, at 4 in 100 each.
  if (s > 0 && rnd(100) < 2 * s + 2) comoffer(p, "Apothecary", rolldieopen(20) + 30);
  s = sidecount(p, {ENCH_ALCHEMY1, ENCH_ALCHEMY2});
  if (s > 0 && rnd(100) < 2 * s + 2) comoffer(p, "Guild Alchemist", rolldieopen(20) + 40);
  s = side(p, ENCH_ALCHEMY2);
  if (s > 0 && rnd(100) < 2 * s + 2) comoffer(p, "Alchemist Magus", rolldieopen(20) + 100);
  s = std::min(sidecount(p, {ENCH_SAGES1, ENCH_SAGES2, ENCH_SAGES3}), MAXSAGEGUILDS);
  if (s > 0 && rnd(100) < s + 2) comoffer(p, "Sage", rolldieopen(20) + 30);
  s = std::min(sidecount(p, {ENCH_SAGES2, ENCH_SAGES3}), MAXSAGEGUILDS);
  if (s > 0 && rnd(100) < s + 2) comoffer(p, "Guild Mage", rolldieopen(20) + 30);
  const int32_t engineers = side(p, ENCH_ENGINEERS);
  // The sages' halls have to be there but do not count; the chance grows with the engineers' halls
  // alone.
  if (engineers > 0 && sidecount(p, {ENCH_SAGES2, ENCH_SAGES3}) > 0 && rnd(100) < 2 * engineers + 2)
    comoffer(p, "Engineer Magus", rolldieopen(20) + 100);
}

void harbourandroads(int32_t p, const shopcounts &n) {
  const bool harbour = sideexists(p, {ENCH_HARBOUR1, ENCH_HARBOUR2, ENCH_HARBOUR3});
  if (harbour) {
    plainentry(p, 1, "Galleon", 50, 50, 0, TREQ_HARBOUR);
    plainentry(p, 5, "Mariner", 50, 10, 0, TREQ_HARBOUR);
    if (rnd(100) < 10) comoffer(p, "Admiral", rolldieopen(10) + 40);
  }
  if (sideexists(p, {ENCH_CARAVAN1, ENCH_CARAVAN2, ENCH_CARAVAN3})) plainentry(p, 7, "Caravan Guard", 50, 0);
  // Navigation.
  if (harbour && rnd(100) < n.libraries10 + 6) comoffer(p, "Navigator", rolldieopen(20) + 40);
  if (sideexists(p, {ENCH_HARBOUR2, ENCH_HARBOUR3}) && rnd(100) < n.libraries10 + 6)
    comoffer(p, "Cartographer", rolldieopen(20) + 50);
  if (sideexists(p, ENCH_HARBOUR3)) {
    // The price on top of gold and iron is 100 gems of any kind (kind 15); the -1 ends the list
    // for addtoshop.
    const int16_t voidcost[] = {15, 100, -1};
    addtoshop(1, "Void Ship", 75, 50, 0, 0, p, 0, voidcost, TREQ_HARBOUR, "");
  }
  if (harbour && sideexists(p, {ENCH_SAGES1, ENCH_SAGES2, ENCH_SAGES3}) && rnd(100) < n.libraries10 + 2)
    comoffer(p, "Mage Pilot", rolldieopen(20) + 40);
}

// a is the chance returned by assassins; at a = 5 the stalker costs the roll plus 70, with a floor
// of 60.
void shadows(int32_t p, int32_t a) {
  if (sideexists(p, {ENCH_HEROES, ENCH_FLYERS}) && rnd(100) < 5) comoffer(p, "Grave Robber", rolldieopen(20) + 40);
  if (sideexists(p, ENCH_SHADOWS) && rnd(100) < 5)
    comoffer(p, "Shadow Stalker", std::max(rolldieopen(20) + 120 - 10 * a, 60));
}

void flyers(int32_t p, const shopsquares &own) {
  const int32_t n = side(p, ENCH_FLYERS);
  if (n <= 0) return;
  plainentry(p, 5, "Pegasus Rider", 100, 25, SHOPADD_ONEOFF, TREQ_CLOUDS);
  // One hall gives 15 in 100 and seven pass the roll outright, but an owned square that meets
  // TREQ_CLOUDS is needed as well.
  if (rnd(100) < 15 * n && ownsmeeting(own, TREQ_CLOUDS, 1))
    comoffer(p, "Pegasus Lord", rolldieopen(20) + 40, 5, 0, TREQ_CLOUDS);
  if (rnd(100) < 10 * n) {
    const int32_t lord = addtoshop(1, "Gryphon Lord", rolldieopen(20) + 75, 15, 1, SHOPADD_HIRED, p, 0, nullptr, 0, "");
    const int32_t riders = addtoshop(5, "Gryphon Rider", 250, 75, 0, SHOPADD_ONEOFF, p, 0, nullptr, 0, "");
    // One announcement serves both entries, and as it reads the newest one, it names the riders
    // whenever they were added.
    if (lord >= 0 || riders >= 0) announceoffer(p);
  }
}

void magicitem(int32_t p, const shopcounts &n) {
  const int32_t m = playerfx(p, classfxkey("mercpricemult"), 1);
  const int32_t percent = m == 0 ? 100 : 50 * m + 50;
  const int64_t s = sumenchfx(p, ENCHAT_TEAM, ENCHAT_TEAM, FX_ITEMSALES);
  // In thousandths: three towns and a sum of 1 give 70, so the month goes without an item 93 times
  // in 100.
  if (rnd(1000) >= 20 * n.towns + 10 * s) return;
  const int32_t item = randomitem(-1, -1, 0, 0, 0);
  if (item < 0 || item > itemlast) return;
  const int32_t first = rolldieopen(40);
  const int32_t second = rolldieopen(40);
  const int32_t price = (first + second + itemability(item, FX_ITEMPRICE, 0) + 20) * percent / 100;
  // The count of -1 makes addtoshop look the name up among the items. announceoffer gives items
  // another title, so joinoffers leaves this message by itself.
  offer(p, -1, itemtab[item].name, price, 0, 0, SHOPADD_HIRED, 1);
}

// The month's offers reach the player as one message of one line each.
void joinoffers(int32_t p) {
  for (int32_t i = 0; i <= msglast && i < MAXMSGS; i++) {
    message &first = messages[i];
    if (first.to != p || strcmp(first.title, OFFERTITLE) != 0) continue;
    for (int32_t j = i + 1; j <= msglast && j < MAXMSGS; j++) {
      message &later = messages[j];
      if (later.to != p || strcmp(later.title, OFFERTITLE) != 0) continue;
      const size_t len = strlen(first.text);
      // The length left after the text already there bounds the write, so a long list is cut off
      // at MSGTEXT_SIZE.
      snprintf(first.text + len, MSGTEXT_SIZE - len, "\n%s", later.text);
      // With no addressee the message fails the test against p in later rounds, so its line is not
      // joined twice.
      later.to = -1;
    }
  }
}

}  // namespace

void createshoplist(int32_t p) {
  if (p < 0) return;
  if (p >= MAXPLAYERS) fatalexitf("createshoplist: bad p %d", p);
  // -1 means empty; addtoshop then starts again at entry 0.
  playertab[p].nshop = -1;
  const shopsquares &own = beginshopsquares(p);
  gatherunits(p);
  beginmonlookup();
  const shopcounts n = countholdings(own);
  logdebug1("createshoplist player %d\n", p);

  if (playerfx(p, CLASSFX_STANDARDTROOPS, 1) > 0) standardtroops(p);
  if (playerfx(p, FX_NOSHIP, 1) < 1) plainentry(p, 1, "Ship", 10, 25, 0, TREQ_HARBOUR);
  // A player with a negative class gets at most the standard troops and the ship, and this early
  // return has to close both lookups itself.
  if (playerclass[p] < 0) {
    endmonlookup();
    endshopsquares();
    return;
  }
  classrecords(p, own, n);
  mercenaries(p, n);
  hero(p);
  wizards(p, n);
  const int32_t a = assassins(p);
  speciallocations(p, own, n);
  guilds(p);
  harbourandroads(p, n);
  shadows(p, a);
  flyers(p, own);
  magicitem(p, n);
  joinoffers(p);
  endmonlookup();
  endshopsquares();
}
