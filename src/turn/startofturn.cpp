#include "turn/startofturn.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <vector>

#include "classes/players.h"
#include "classes/resources.h"
#include "classes/resourceusers.h"
#include "classes/shoplist.h"
#include "classes/teams.h"
#include "content/eventfile.h"
#include "content/mods.h"
#include "magic/enchflags.h"
#include "magic/rituals.h"
#include "movement/entersquare.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "turn/arrivals.h"
#include "turn/gameloop.h"
#include "turn/lairs.h"
#include "turn/ramparts.h"
#include "turn/unitmonth.h"
#include "units/checker.h"
#include "units/items.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/vision.h"

const int32_t aiincomebonus[MAXAILEVEL] = {-25, 0, 25, 50, 75, 100, 133, 166, 220, 300};
int32_t eltithe = 0;

constexpr int32_t FX_RITCASTCHANGE = 1501;  // what a ritual's cast count changes by each month

int32_t tradeprice(int32_t type) {
  if (type == 1 || type == 2) return 10;
  if (type == 3 || type == 4) return 20;
  if (type == 5 || type == 6) return 30;
  if (type >= 7 && type <= 10) return 5;
  if (type >= 11 && type <= 20) return 20;
  if (type == 21 || type == 22) return 30;
  if (type == 23 || type == 24) return 20;
  return 1;
}

int32_t tradekind(int32_t type) {
  static const int32_t kinds[] = {RES_IRON,  RES_SACRIFICES, RES_HANDS,    RES_HERBS,
                                  RES_FUNGUS, RES_WEED,      RES_RUBIES,   RES_SAPPHIRES,
                                  RES_DIAMONDS, RES_EMERALDS, RES_RELICS};
  if (type < 1 || type > 22) return -1;
  return kinds[(type - 1) / 2];
}

static int32_t percentof(int32_t percent, int32_t income) { return (percent * income + 50) / 100; }

void trade(int32_t p) {
  player &pl = playertab[p];
  const int32_t t = pl.res[RES_TRADE];
  if (t <= 0) return;
  const int32_t type = pl.trademode;
  const bool hard = pl.tradelevel >= TRADE_HARD;
  const bool buying = type % 2 == 1;
  // Hard trading moves more goods for the points, at a worse price: the
  // units are counted at the table price and paid at the price used.
  const int32_t listprice = std::max(1, tradeprice(type));
  int32_t points = t, price = listprice;
  if (hard) {
    points = buying ? 2 * t : 4 * t;
    price = buying ? 2 * price : price / 2;
  }
  if (price < 1) price = 1;
  const int32_t units = (10 * points + rnd(listprice)) / listprice;
  logdebug1("Trade player %d, type %d, points %d, units %d, price/unit %d, tl %d\n", p, type, points, units, price,
            pl.tradelevel);
  int32_t traded = 0;
  if (buying && type >= 1 && type <= TRADE_BUYGEMS) {
    traded = std::min(units, pl.res[RES_GOLD] * 10 / price);
    const int32_t kind = type == TRADE_BUYGEMS ? RES_RUBIES + rnd(GEMKINDS) : tradekind(type);
    addresource(p, RES_GOLD, -(price * traded / 10));
    addresource(p, kind, traded);
  } else if (!buying && type >= 2 && type < TRADE_SELLGEMS) {
    const int32_t kind = tradekind(type);
    traded = std::min(units, pl.res[kind]);
    addresource(p, RES_GOLD, price * traded / 10);
    addresource(p, kind, -traded);
  } else if (type == TRADE_SELLGEMS) {
    for (int32_t kind = RES_RUBIES; kind <= RES_EMERALDS && traded < units; kind++) {
      const int32_t part = std::min(units - traded, pl.res[kind]);
      addresource(p, RES_GOLD, price * part / 10);
      addresource(p, kind, -part);
      traded += part;
    }
  }
  pl.res[RES_TRADE] = std::max(0, pl.res[RES_TRADE] - traded);
}

// Computer and special players learn where the portals they see lead: a
// portal seen in view (its positive end) makes every square of its number
// known. Learning marks squares known but never in view, so what is seen
// does not depend on the order; one read of the map finds both the numbers
// seen and the portal squares, instead of a read of the map per portal seen.
static void portalknowledge(int32_t p) {
  static std::bitset<INT16_MAX + 1> seen;
  static std::vector<std::pair<int16_t, int16_t>> ends;
  seen.reset();
  ends.clear();
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const int32_t n = squares[x][y].portal;
      if (n == 0) continue;
      ends.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (n > 0 && squares[x][y].known[p] > 1) seen.set(static_cast<size_t>(n));
    }
  for (auto [x, y] : ends) {
    const int32_t n = std::abs(static_cast<int32_t>(squares[x][y].portal));
    if (n <= INT16_MAX && seen.test(static_cast<size_t>(n)) && squares[x][y].known[p] == 0) squares[x][y].known[p] = 1;
  }
}

// Armies find the spies among them.
static void findspies() {
  static uint8_t seen[MAPW][MAPH];
  // Kept from slot to slot, so that its room is not asked for again each time.
  static std::vector<std::pair<int32_t, int32_t>> found;
  found.clear();
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp <= 0 || un.x < 0 || un.x >= MAPW || un.y < 0 || un.y >= MAPH) continue;
    if (un.owner == squares[un.x][un.y].defender || seen[un.x][un.y]) continue;
    seen[un.x][un.y] = 1;
    found.emplace_back(un.x, un.y);
  }
  for (auto [x, y] : found) {
    seen[x][y] = 0;
    if (squares[x][y].defender >= 0) killspies(squares[x][y].defender, x, y, 1);
  }
}

static void addpercent(int32_t p, int32_t kind, int32_t percent, int32_t income) {
  addresource(p, kind, std::max(0, percentof(percent, income)));
}

// The month's incomes of a human or computer slot. A computer player's
// special resources gain a quarter of its bonus more than its gold does.
static void incomes(int32_t p, int32_t progress) {
  int32_t base = 100, extra = 0;
  if (controller[p] == CTRL_AI) {
    const int32_t level = playertab[p].ailevel;
    if (level < 1 || level > MAXAILEVEL) fatalexit("bt bad ail");
    base += aiincomebonus[level - 1];
    if (level >= 3) extra = aiincomebonus[level - 1] / 4;
  }
  const int32_t special = base + extra;
  bool used = false;
  auto take = [&](bool uses, int32_t kind, auto income) {
    if (!uses) return;
    used = true;
    addpercent(p, kind, special, income());
  };
  take(usesfungus(p), RES_FUNGUS, [&] { return fungiincome(p); });
  take(usesherbs(p), RES_HERBS, [&] { return herbsincome(p); });
  take(usesweed(p), RES_WEED, [&] { return weedincome(p); });
  take(useslifeforce(p), RES_LIFEFORCE, [&] { return lifeforceincome(p, 1); });
  // The desolation the lifeforce spreads may raise the dead; no income after
  // it changes a unit, so the rest are summed with the map's units indexed once.
  holdincomes(p);
  bool sacrifices = false, gems = usesanygems(p);
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u >= MAXUNITS || unittab[u].owner != p) continue;
    sacrifices = sacrifices || comusessacrifices(c);
    gems = gems || comusesgems(c);
  }
  take(sacrifices, RES_SACRIFICES, [&] { return sacrificeincome(p); });
  take(usesrelics(p), RES_RELICS, [&] { return relicsincome(p); });
  take(useshands(p), RES_HANDS, [&] { return handsincome(p); });
  if (gems) {
    used = true;
    for (int32_t g = 0; g < GEMKINDS; g++) addpercent(p, RES_RUBIES + g, special, gemincome(g, p));
  }
  if (used) base -= extra;
  int32_t tithe = 0;
  addpercent(p, RES_GOLD, base, goldincome(p, &tithe, progress));
  eltithe += tithe;
  addpercent(p, RES_IRON, base, ironincome(p));
  playertab[p].res[RES_TRADE] = std::max(0, percentof(base, tradeincome(p)));
  releaseincomes();
}

// The small grid of unit counts is read first: the large square record only
// where units stand.
static bool holdsfor(int32_t p, int32_t x, int32_t y) {
  if (squnits[x][y] <= 0) return false;
  const int32_t h = squares[x][y].defender;
  return h >= 0 && sameteam(h, p);
}

// The slot's armies claim the squares they stand on.
static void claimsquares(int32_t p) {
  const bool team = teamsize(playertab[p].team) >= 2;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (!holdsfor(p, x, y) || (squares[x][y].owner == p && !team)) continue;
      logdebug2("claimsquare: p%d %s\n", p, sqname(x, y));
      checkconqsq(x, y);
    }
}

static void ritualcounters(int32_t p) {
  for (int32_t r = 0; r <= ritlast && r < MAXRITUALS; r++)
    if (playertab[p].ritcast[r] > 0)
      playertab[p].ritcast[r] =
          static_cast<int16_t>(playertab[p].ritcast[r] + getritualfx(r, FX_RITCASTCHANGE, 0, 0));
}

// The land harms the armies of the slot and its team mates' squares; one
// pass over each square takes the slot's commanders with all their units.
static void landdamage(int32_t p) {
  bc("dff", debuglevel);
  // Every square the player holds harms its own units: each read through
  // the square index rather than a walk of the unit table.
  startliveindex();
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (holdsfor(p, x, y)) terraindamage(p, -1, x, y);
  stopliveindex();
  bc("exit dff", debuglevel);
}

void beforeturn(int32_t p, int32_t progress) {
  bc("bt", debuglevel);
  if (p < 0 || p >= MAXPLAYERS) fatalexit("bt: bad p");
  const int32_t before = curplayer;
  curplayer = p;
  if (progress) showmsg(-1, " ");
  logdebug1("beforeturn: player %d\n", p);
  runenabledmods(3);
  runeventfile();
  updateenchflags();
  const int16_t c = controller[p];
  if (c == CTRL_AI || c == CTRL_SPECIAL) portalknowledge(p);
  findspies();
  if (c == CTRL_SPECIAL) {
    // A special slot keeps no gold; only the El tithe of it counts, and the
    // Celestial owner pays none.
    if (p != PL_CELESTIAL) eltithe += goldtithe(p, progress);
  } else if (c == CTRL_HUMAN || c == CTRL_AI) {
    incomes(p, progress);
    trade(p);
    if (gameturn >= 1) randomarrivals(p);
    holycause(p);
    createshoplist(p);
    if (p < MAXHUMANSLOTS) claimsquares(p);
    fallramparts(p);
    classevents1(p);
    enchantedsquares(p);
    lairspawns(p);
    classevents2(p);
    refreshvision(p);
  }
  ritualcounters(p);
  landdamage(p);
  if (progress) showmsg(-1, " ");
  mue(p);
  dropalldeaditems();
  curplayer = before;
  bc("exit bt", debuglevel);
}
