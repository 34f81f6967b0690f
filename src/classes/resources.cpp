/*
 * Reads, tests, pays and adds resources, choosing by kind: a stock sits in the player record, the
 * any-gem kind sums four of those stocks, and two kinds are units counted on a map square.
 * hasresource tests through resourceamount, while addresourceat changes amounts without testing
 * first, so a caller that must not accept a short payment has to ask hasresource beforehand.
 * Incomes go through playerincome, which fills the player's incomecache and treats a negative
 * entry as not yet computed.
 */
#include "classes/resources.h"

#include <algorithm>

#include "magic/ritualcosts.h"
#include "runtime/rng.h"
#include "units/fx.h"
#include "world/squares.h"

const char *const resnames[STOCKKINDS + 1] = {
    "Gold",    "Iron",     "Herbs",     "Fungus",   "Sacrifices", "Hand of Glory", "Enchanted Weed", "Rubies",
    "Sapphires", "Diamonds", "Emeralds", "Trade", "Relics",     "Lifeforce",     "...",
};

// Indexed by kind like resnames, but running past the stocks to the kinds 14..18, so the order
// must follow the RES_ constants.
const char *const incomenames[NCOSTKINDS + 1] = {
    "Gold Income",      "Iron Income",           "Herb Income",
    "Fungus Income",    "Sacrifice Income",      "Hands of Glory Income",
    "Weed Income",      "Ruby Income",           "Sapphire Income",
    "Diamond Income",   "Emerald Income",        "Trade",
    "Relic Income",     "Lifeforce Income",      "Humanoid Corpses",
    "Gem Income",       "Expendable Units Income", "Corpses",
    "Goblin Income",    "...",
};

static bool validslot(int32_t p) { return p >= 0 && p < MAXPLAYERS; }
static bool isstock(int32_t kind) { return kind >= 0 && kind < STOCKKINDS; }
// The kinds paid in units standing on the square.
static bool onsquare(int32_t kind) { return kind == RES_EXPENDABLES || kind == RES_GOBLINS; }
static bool worldsquare(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < scanwidth && y < worldh; }

static int32_t anygems(int32_t p) {
  int32_t n = 0;
  for (int32_t k = RES_RUBIES; k <= RES_EMERALDS; k++) n += playertab[p].res[k];
  return n;
}

int32_t resourceamount(int32_t p, int32_t kind, int32_t x, int32_t y) {
  if (!validslot(p)) return 0;
  if (isstock(kind)) return playertab[p].res[kind];
  if (kind == RES_ANYGEMS) return anygems(p);
  // Only a count of exactly 0 stops here; the -1 of a pending battle goes on to the unit count.
  if (!onsquare(kind) || !worldsquare(x, y) || squnits[x][y] == 0) return 0;
  return kind == RES_EXPENDABLES ? countexpendables(p, x, y) : countwithability(p, x, y, FX_GOBLIN);
}

int32_t getresource(int32_t p, int32_t kind) {
  if (!validslot(p)) return 0;
  if (isstock(kind)) return playertab[p].res[kind];
  return kind == RES_ANYGEMS ? anygems(p) : 0;
}

int32_t hasresource(int32_t p, int32_t kind, int32_t n, int32_t x, int32_t y) {
  if (!validslot(p)) return 0;
  // A free price passes before the square is looked at, even for coordinates off the world.
  if (n <= 0) return 1;
  if (onsquare(kind)) {
    if (!worldsquare(x, y)) return 0;
    // A pending battle leaves the square's count at -1: the units are there.
    if (squnits[x][y] >= 0 && squnits[x][y] < n) return 0;
  }
  return resourceamount(p, kind, x, y) >= n ? 1 : 0;
}

static int32_t gempick() { return RES_RUBIES + rnd(GEMKINDS); }

static void addgems(int32_t p, int32_t n) {
  int32_t *res = playertab[p].res;
  if (n > 0) {
    for (int32_t k = 0; k < n; k++) res[gempick()]++;
    return;
  }
  // Picks that find no gem of their kind are wasted: a player without gems
  // pays nothing, after the last pick.
  for (int32_t k = 0; k < MAXGEMPICKS && n < 0; k++) {
    const int32_t g = gempick();
    if (res[g] > 0) {
      res[g]--;
      n++;
    }
  }
}

void addresourceat(int32_t p, int32_t kind, int32_t n, int32_t x, int32_t y) {
  if (!validslot(p)) return;
  if (isstock(kind)) {
    // The sum is taken in 64 bits so that it cannot wrap before the clamp; a stock of 30 changed
    // by -50 ends at 0.
    const int64_t v = std::clamp<int64_t>(int64_t{playertab[p].res[kind]} + n, 0, INT32_MAX);
    playertab[p].res[kind] = static_cast<int32_t>(v);
    return;
  }
  if (kind == RES_ANYGEMS) {
    addgems(p, n);
    return;
  }
  if (!onsquare(kind) || n >= 0 || x < 0 || y < 0) return;
  const int32_t due = n == INT32_MIN ? INT32_MAX : -n;
  if (kind == RES_GOBLINS) {
    killwithability(p, x, y, FX_GOBLIN, due);
    return;
  }
  // The units that exist to be given up go before the kobolds.
  const int32_t killed = killwithability(p, x, y, FX_EXPENDABLE, due);
  // Kobolds cover the rest: with 5 due and 3 killed above, 2 are asked for here.
  killwithability(p, x, y, FX_KOBOLD, due - killed);
}

void addresource(int32_t p, int32_t kind, int32_t n) {
  if (isstock(kind) || kind == RES_ANYGEMS) addresourceat(p, kind, n, -1, -1);
}

static int32_t computeincome(int32_t p, int32_t kind) {
  switch (kind) {
    case RES_GOLD: return goldincome(p, nullptr, 0);
    case RES_IRON: return ironincome(p);
    case RES_HERBS: return herbsincome(p);
    case RES_FUNGUS: return fungiincome(p);
    case RES_SACRIFICES: return sacrificeincome(p);
    case RES_HANDS: return handsincome(p);
    case RES_WEED: return weedincome(p);
    case RES_TRADE: return tradeincome(p);
    case RES_RELICS: return relicsincome(p);
    case RES_LIFEFORCE: return lifeforceincome(p, 0);
    // playerincome lets just stocks through, so what is left is a gem, passed as its offset from
    // rubies.
    default: return gemincome(kind - RES_RUBIES, p);
  }
}

int32_t playerincome(int32_t p, int32_t kind) {
  if (!validslot(p)) return 0;
  if (kind == RES_ANYGEMS) {
    int32_t n = 0;
    // Each gem kind goes through its own cache slot; the sum itself is not stored.
    for (int32_t k = RES_RUBIES; k <= RES_EMERALDS; k++) n += playerincome(p, k);
    return n;
  }
  if (!isstock(kind)) return 0;
  int32_t &cached = playertab[p].incomecache[kind];
  if (cached < 0) cached = computeincome(p, kind);
  return cached;
}
