#include "world/income.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "classes/classdata.h"
#include "classes/classfx.h"
#include "classes/players.h"
#include "classes/resourceusers.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/ground.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

int32_t firstfoundowner = -1;

static constexpr int32_t TEMPLERELICS = 2;  // relics a temple yields at least

// Enchantment kinds and effects that change incomes.
static constexpr int32_t ENCH_RUBIES = 13;
static constexpr int32_t ENCH_DIAMONDS = 14;  // also halves the gold around it
static constexpr int32_t ENCH_LIBRARYGOLD = 39;
static constexpr int32_t RUBYBONUS = 800;
static constexpr int32_t DIAMONDBONUS = 200;
static constexpr int32_t ANOMALYBONUS = 100;
static constexpr int32_t PLENTYBONUS = 100;
static constexpr int32_t BOOSTPERSQUARE = 25;
static constexpr int32_t BONUSCAP = 100;
// Flat income on a square by the enchantments of a player's team, then of its
// enemies: gold 1150 and 1151, iron 1152 and 1153, trade 1154 and 1155.
static constexpr int32_t FXE_GOLDTEAM = 1150, FXE_IRONTEAM = 1152, FXE_TRADETEAM = 1154;
static constexpr int32_t FXE_MINEINCOME = 1168;
static constexpr int32_t FXE_WATERINCOME = 1169;
static constexpr int32_t FXE_GOLDPERCENT = 1160;
static constexpr int32_t FXE_IRONPERCENT = 1161;
static constexpr int32_t FXE_TRADEPERCENT = 1162;

// Abilities of the units standing on a square and player effect keys.
static constexpr int32_t FX_LIMITGOLD = fxid("limitgold");
static constexpr int32_t FX_LIMITIRON = fxid("limitiron");
static constexpr int32_t FX_LIMITGEMS = 191;
static constexpr int32_t FX_LIMITTRADE = fxid("limittrade");
static constexpr int32_t FX_LAIRGOLDPEN = fxid("lairgoldpen");
static constexpr int32_t FX_LOCALGOLDBONUS = fxid("localgoldbonus");
static constexpr int32_t FX_LOCALIRONBONUS = fxid("localironbonus");
static constexpr int32_t FX_GOLDBONUS = fxid("goldbonus"), FX_IRONBONUS = fxid("ironbonus");
static constexpr int32_t FX_TRADEBONUS = fxid("tradebonus");
static constexpr int32_t FX_GOLD = fxid("gold"), FX_IRON = fxid("iron"), FX_TRADE = fxid("trade");
static constexpr int32_t FX_RELICS = fxid("relics"), FX_HANDS = fxid("hands"), FX_FUNGI = fxid("fungi");
static constexpr int32_t FX_HERBS = fxid("herbs"), FX_WEED = fxid("weed"), FX_LIFEFORCE = fxid("lifeforce");

// The player whose incomes are held (-1 none) and its squares, columns
// outer, found in one read of the map as the hold begins: no owner changes
// until the release, so its sums need not read the whole map again.
static int32_t heldplayer = -1;
static std::vector<std::pair<int16_t, int16_t>> heldsquares;

// Every square the player owns, columns outer; column is called as each
// column begins, before its squares.
template <typename F, typename C>
static void eachowned(int32_t p, F f, C column) {
  if (p >= 0 && p == heldplayer) {
    size_t i = 0;
    for (int32_t x = 0; x < scanwidth; x++) {
      column();
      for (; i < heldsquares.size() && heldsquares[i].first == x; i++) f(x, static_cast<int32_t>(heldsquares[i].second));
    }
    return;
  }
  for (int32_t x = 0; x < scanwidth; x++) {
    column();
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].owner == p) f(x, y);
  }
}

template <typename F>
static void eachowned(int32_t p, F f) {
  eachowned(p, f, [] {});
}

int32_t sqbaseincome(int32_t x, int32_t y, int32_t kind) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return 0;
  const terrain &T = terraintab[t];
  switch (kind) {
    case RES_GOLD: return T.gold;
    case RES_IRON: return T.iron;
    case RES_HERBS: return T.herbs;
    case RES_FUNGUS: return T.fungus;
    case RES_SACRIFICES: return T.sacr;
    case RES_HANDS: return T.hands;
    case RES_WEED: return T.weed;
    case RES_TRADE: return T.trade;
    case RES_RUBIES: case RES_SAPPHIRES: case RES_DIAMONDS: case RES_EMERALDS:
      return squares[x][y].gems[kind - RES_RUBIES];
    case RES_RELICS: {
      const int64_t r = std::max<int64_t>(T.hands, (T.spec & TSPEC_TEMPLE) ? TEMPLERELICS : 0) +
                        terrainprop(t, TPROP_BONUSRELICS);
      return static_cast<int32_t>(std::max<int64_t>(r, 0));
    }
    default: return 0;
  }
}

static bool isgem(int32_t k) { return k >= RES_RUBIES && k <= RES_EMERALDS; }
static bool growsinsoil(int32_t k) { return k == RES_HERBS || k == RES_FUNGUS || k == RES_WEED; }

// The world events of the month.
static int32_t worldevents(int32_t u, int32_t k, uint64_t spec) {
  const bool harvest = spec & TSPEC_HARVEST;
  if (bumperharvest > 0 && harvest) u *= 2;
  if (droughtleft > 0 && harvest) u = 0;
  if (eviltimesleft > 0 && k == RES_HANDS) u *= 2;
  if (droughtleft > 0 && growsinsoil(k)) u /= 4;
  if (fungusyear > 0 && k == RES_FUNGUS) u *= 2;
  if (elementalleft > 0 && isgem(k) && u >= 100) u += ANOMALYBONUS;
  return u;
}

// While a player's gold is summed no enchantment changes: when none of the
// kind that drains the gold around it lies anywhere, no square's neighbours
// need be asked for one. Holds nest.
static int32_t drainholds = 0;
static bool drainsanywhere = true;

struct helddrains {
  helddrains() {
    if (drainholds++ > 0) return;
    drainsanywhere = false;
    for (int32_t e = 0; e <= enchlast && e < MAXENCHS && !drainsanywhere; e++)
      drainsanywhere = enchs[e].type == ENCH_DIAMONDS;
  }
  ~helddrains() { drainholds--; }
  helddrains(const helddrains &) = delete;
  helddrains &operator=(const helddrains &) = delete;
};

// The enchantments on and around the square.
static int32_t enchantments(int32_t u, int32_t p, int32_t x, int32_t y, int32_t k) {
  if (k == RES_GOLD && (drainholds == 0 || drainsanywhere)) {
    bool drained = false;
    for (int32_t i = x - 1; i <= x + 1; i++)
      for (int32_t j = y - 1; j <= y + 1; j++)
        if ((i != x || j != y) && countench(-1, ENCH_DIAMONDS, i, j) > 0) drained = true;
    if (drained) u /= 2;
  }
  const int32_t effect = k == RES_GOLD ? FXE_GOLDTEAM : k == RES_IRON ? FXE_IRONTEAM : k == RES_TRADE ? FXE_TRADETEAM : 0;
  if (effect && countench(-1, -1, x, y) > 0)
    u += static_cast<int32_t>(100 * (sumteamenchfx(p, x, y, effect) + sumteamenchfx(p + 1000, x, y, effect + 1)));
  if (k == RES_RUBIES && countench(-1, ENCH_RUBIES, x, y) > 0) u += RUBYBONUS;
  if (k == RES_DIAMONDS && countench(-1, ENCH_DIAMONDS, x, y) > 0) u += DIAMONDBONUS;
  return u;
}

// u raised by a percentage.
static int32_t percent(int32_t u, int64_t pc) { return static_cast<int32_t>(u * (100 + pc) / 100); }

// A player's total indexes the units of the whole map once for all its
// squares; the income of a single square indexes that square alone.
static bool wholemapindexed = false;

// Only the player slots' incomes read the units on their squares.
static bool readsunits(int32_t p) { return p >= 0 && p < MAXHUMANSLOTS; }

// The units of the whole map indexed for the squares of player p, unless
// they are indexed already (the held incomes) or p's squares never read them.
struct wholemapindex {
  explicit wholemapindex(int32_t p) : built(readsunits(p) && !wholemapindexed) {
    if (!built) return;
    indexunits(0, 0, scanwidth - 1, worldh - 1);
    wholemapindexed = true;
  }
  ~wholemapindex() {
    if (built) wholemapindexed = false;
  }
  wholemapindex(const wholemapindex &) = delete;
  wholemapindex &operator=(const wholemapindex &) = delete;
  const bool built;
};

// The player keys of the gold, iron and trade incomes, each with its gpfx
// mode, and their values for the player whose incomes are held (-1 none).
static constexpr struct {
  int32_t key, summode;
} incomekeys[] = {{FX_GOLDBONUS, 0}, {FX_GOLD, 1},      {FX_IRONBONUS, 0},
                  {FX_IRON, 1},      {FX_TRADEBONUS, 0}, {FX_TRADE, 1}};
static constexpr int32_t INCOMEKEYS = sizeof incomekeys / sizeof incomekeys[0];
static int32_t heldvalue[INCOMEKEYS];

void holdincomes(int32_t p) {
  releaseincomes();
  if (p < 0) return;
  if (readsunits(p)) {
    indexunits(0, 0, scanwidth - 1, worldh - 1);
    wholemapindexed = true;
  }
  // gpfx of every key in one pass, each key with a run of its own as its own
  // pass would keep.
  abilityrun runs[INCOMEKEYS];
  for (int32_t k = 0; k < INCOMEKEYS; k++) heldvalue[k] = gpclassfx(p, incomekeys[k].key);
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].hp < 1 || unittab[u].owner != p) continue;
    for (int32_t k = 0; k < INCOMEKEYS; k++) {
      const int32_t w = runability(u, incomekeys[k].key, incomekeys[k].summode, runs[k]);
      heldvalue[k] = incomekeys[k].summode ? heldvalue[k] + w : std::max(w, heldvalue[k]);
    }
  }
  heldsquares.clear();
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].owner == p) heldsquares.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y));
  heldplayer = p;
}

void releaseincomes() {
  if (heldplayer < 0) return;
  heldplayer = -1;
  heldsquares.clear();
  wholemapindexed = false;
}

// gpfx of an income key, read from the held pass while p's incomes are held.
static int32_t incomefx(int32_t p, int32_t key, int32_t summode) {
  if (p >= 0 && p == heldplayer)
    for (int32_t k = 0; k < INCOMEKEYS; k++)
      if (incomekeys[k].key == key && incomekeys[k].summode == summode) return heldvalue[k];
  return gpfx(p, key, summode);
}

// The units of the owner's side standing on the square.
static int32_t unitsthere(int32_t u, int32_t p, int32_t x, int32_t y, int32_t k, uint64_t spec) {
  const bool mine = spec & TSPEC_MINE;
  // Only these kinds ask the units there. A square where none stand gives
  // them abilities of 0, which still doubles a yield the enchantments of
  // enemies have made negative.
  if (k == RES_GOLD || k == RES_IRON || isgem(k) || k == RES_TRADE) {
    const bool units = x < scanwidth && squnits[x][y] != 0;
    if (units && !wholemapindexed) indexunits(x, y, x, y);
    auto ability = [&](int32_t id, bool best) { return units ? sideability(p, x, y, id, best) : 0; };
    auto limited = [&](int32_t id) { return u + std::min(u, 100 * ability(id, false)); };
    if (k == RES_GOLD) {
      u = limited(FX_LIMITGOLD);
      if (u > 0) u -= u * ability(FX_LAIRGOLDPEN, true) / 100;
      if (mine) u = percent(u, ability(FX_LOCALGOLDBONUS, false));
    } else if (k == RES_IRON) {
      u = limited(FX_LIMITIRON);
      if (mine) u = percent(u, ability(FX_LOCALIRONBONUS, false));
    } else if (isgem(k)) {
      u = limited(FX_LIMITGEMS);
    } else if (k == RES_TRADE) {
      u = limited(FX_LIMITTRADE);
    }
  }
  if (k == RES_GOLD || k == RES_IRON || isgem(k)) {
    if (mine) u = percent(u, std::min<int64_t>(BONUSCAP, sumenchfx(p, ENCHAT_TEAM, ENCHAT_TEAM, FXE_MINEINCOME)));
    if (spec & TSPEC_WATER)
      u = percent(u, std::min<int64_t>(BONUSCAP, sumenchfx(p, ENCHAT_TEAM, ENCHAT_TEAM, FXE_WATERINCOME)));
  }
  return u;
}

int32_t sqincome(int32_t p, int32_t x, int32_t y, int32_t k) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return 0;
  const uint64_t spec = terraintab[t].spec;
  const bool mainworld = getplane(x, y) == PLANE_VELTMARK;
  // The seasons of the main world.
  int32_t u = 100 * sqbaseincome(x, y, k);
  if (mainworld && ((k == RES_HERBS && season == SEASON_SUMMER) || (k == RES_FUNGUS && season == SEASON_AUTUMN)))
    u *= 2;
  // A square of plenty yields more gold.
  if (k == RES_GOLD && u > 0 && (squares[x][y].spec & SQ_PLENTY)) u += PLENTYBONUS;
  // Snow halves gold and what grows in the soil, unless the terrain bears it.
  if (!(spec & TSPEC_SNOWOK) && (k == RES_GOLD || growsinsoil(k)) && issnowy(x, y)) u /= 2;
  // The month's world events, then the enchantments.
  u = worldevents(u, k, spec);
  u = enchantments(u, p, x, y, k);
  // A player's units and class.
  if (p >= 0 && p < MAXHUMANSLOTS) {
    u = unitsthere(u, p, x, y, k, spec);
    if (k == RES_GOLD || k == RES_IRON) {
      const int32_t cl = playerclass[p];
      if (spec & TSPEC_MINE) u = percent(u, getclassfx(cl, CLASSFX_MINEPERCENT, 0));
      else u += 100 * getclassfx(cl, CLASSFX_FLATPERSQUARE, 0);
    }
  }
  return std::max(u, 0);
}

// The gold of a player's squares in hundredths: c all of it, b the share of
// El's squares that the tithe takes, and the squares that boost the gold.
struct goldsums {
  int64_t c, b;
  int32_t boosts;
};

static goldsums sumgold(int32_t p, int32_t progress) {
  const wholemapindex index(p);
  // While a player's squares are summed nothing on the map changes, so the
  // sites that warm or chill a square are read once for all of them.
  const heldtempsites sites;
  const helddrains drains;
  goldsums s = {0, 0, 0};
  eachowned(
      p,
      [&](int32_t x, int32_t y) {
        const int32_t v = sqincome(p, x, y, RES_GOLD);
        s.c += v;
        if (squares[x][y].spec & SQ_EL) s.b += v / 3;  // the tithe of El
        if (terrainhas(squares[x][y].terrain, TSPEC_GOLDBOOST)) s.boosts++;
      },
      [progress] {
        if (progress) showmsg(-1, "%s", "");
      });
  return s;
}

// All the squares' gold raised by the player's bonus, in hundredths.
static int64_t raisedgold(int32_t p, const goldsums &s) {
  const int64_t bonus = incomefx(p, FX_GOLDBONUS, 0) +
                        std::min<int64_t>(BONUSCAP, sumenchfx(p, ENCHAT_TEAM, ENCHAT_TEAM, FXE_GOLDPERCENT)) +
                        BOOSTPERSQUARE * s.boosts;
  return s.c * (bonus + 100) / 100;
}

int32_t goldincome(int32_t p, int32_t *tithe, int32_t progress) {
  if (tithe) *tithe = 0;
  if (p < 0) return 0;
  const goldsums s = sumgold(p, progress);
  const int64_t h = raisedgold(p, s);
  int64_t result = incomefx(p, FX_GOLD, 1) + (h - s.b + 50) / 100;
  if (countench(p, ENCH_LIBRARYGOLD, ENCHAT_TEAM, ENCHAT_TEAM) > 0) result += countlibraries(p);
  if (tithe) *tithe = static_cast<int32_t>((h + 50) / 100 - (h - s.b + 50) / 100);
  return static_cast<int32_t>(result);
}

// Whether one of p's squares of El yields a tithe: the tithe takes a third
// of each one's gold, so without a square of at least three hundredths it
// takes nothing, and the gold of all the other squares need not be summed.
static bool tithesanything(int32_t p) {
  const wholemapindex index(p);
  const heldtempsites sites;
  const helddrains drains;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].owner == p && (squares[x][y].spec & SQ_EL) && sqincome(p, x, y, RES_GOLD) / 3 > 0) return true;
  return false;
}

int32_t goldtithe(int32_t p, int32_t progress) {
  if (p < 0) return 0;
  if (!tithesanything(p)) {
    // The screen is kept alive as often as the whole sum would.
    if (progress)
      for (int32_t x = 0; x < scanwidth; x++) showmsg(-1, "%s", "");
    return 0;
  }
  const goldsums s = sumgold(p, progress);
  // Without a share of El's squares the tithe takes nothing, whatever the bonus.
  if (s.b == 0) return 0;
  const int64_t h = raisedgold(p, s);
  return static_cast<int32_t>((h + 50) / 100 - (h - s.b + 50) / 100);
}

// Iron and trade: the squares' yield raised by the player's bonus, its
// enchantments and its boosting squares, plus its flat income.
static int32_t boostedincome(int32_t p, int32_t kind, int32_t bonuskey, int32_t enchfx, uint64_t boostflag,
                             int32_t flatkey) {
  if (p < 0) return 0;
  const wholemapindex index(p);
  int64_t s = 0;
  int32_t boosts = 0;
  eachowned(p, [&](int32_t x, int32_t y) {
    s += sqincome(p, x, y, kind);
    if (terrainhas(squares[x][y].terrain, boostflag)) boosts++;
  });
  const int64_t bonus = incomefx(p, bonuskey, 0) +
                        std::min<int64_t>(BONUSCAP, sumenchfx(p, ENCHAT_TEAM, ENCHAT_TEAM, enchfx)) +
                        BOOSTPERSQUARE * boosts;
  return static_cast<int32_t>((s * (bonus + 100) / 100 + 50) / 100 + incomefx(p, flatkey, 1));
}

int32_t ironincome(int32_t p) {
  return boostedincome(p, RES_IRON, FX_IRONBONUS, FXE_IRONPERCENT, TSPEC_IRONBOOST, FX_IRON);
}

int32_t tradeincome(int32_t p) {
  return boostedincome(p, RES_TRADE, FX_TRADEBONUS, FXE_TRADEPERCENT, TSPEC_TRADEBOOST, FX_TRADE);
}

int32_t gemincome(int32_t kind, int32_t p) {
  if (kind < 0 || kind > RES_EMERALDS - RES_RUBIES || (!usesgems(p) && !usesanygems(p))) return 0;
  // Where the enchantment that makes gems lies, squares without gems of their own yield too.
  const int32_t maker = kind == 0 ? ENCH_RUBIES : kind == 2 ? ENCH_DIAMONDS : 0;
  const bool enchanted = maker && countench(-1, maker, ENCHAT_ANY, ENCHAT_ANY) > 0;
  const wholemapindex index(p);
  int64_t sum = 0;
  eachowned(p, [&](int32_t x, int32_t y) {
    if (enchanted || squares[x][y].gems[kind] > 0) sum += sqincome(p, x, y, RES_RUBIES + kind);
  });
  return static_cast<int32_t>((sum + 50) / 100);
}

// A resource that only a player who uses it gathers: the squares' yields
// plus the player's flat income of the key.
static int32_t gatheredincome(int32_t p, int32_t kind, int32_t flatkey, int32_t (*uses)(int32_t)) {
  if (p < 0 || !uses(p)) return 0;
  const heldtempsites sites;
  int64_t sum = 0;
  eachowned(p, [&](int32_t x, int32_t y) { sum += sqincome(p, x, y, kind); });
  return static_cast<int32_t>((sum + 100 * gpfx(p, flatkey, 1) + 50) / 100);
}

int32_t handsincome(int32_t p) { return gatheredincome(p, RES_HANDS, FX_HANDS, useshands); }
int32_t relicsincome(int32_t p) { return gatheredincome(p, RES_RELICS, FX_RELICS, usesrelics); }
int32_t herbsincome(int32_t p) { return gatheredincome(p, RES_HERBS, FX_HERBS, usesherbs); }
int32_t fungiincome(int32_t p) { return gatheredincome(p, RES_FUNGUS, FX_FUNGI, usesfungus); }
int32_t weedincome(int32_t p) { return gatheredincome(p, RES_WEED, FX_WEED, usesweed); }

int32_t sacrificeincome(int32_t p) {
  if (p < 0 || !usessacrifices(p)) return 0;
  int64_t sum = 0;
  eachowned(p, [&](int32_t x, int32_t y) { sum += sqincome(p, x, y, RES_SACRIFICES); });
  return static_cast<int32_t>(sum / 100);
}

// Living land: grass and savanna ground.
static bool livingground(int32_t x, int32_t y) {
  return squares[x][y].ground == GR_GRASS || squares[x][y].ground == GR_SAVANNA;
}

int32_t arealifeforce(int32_t x, int32_t y, int32_t r, int32_t w) {
  const int32_t pn = getplane(x, y);
  if (pn < 0) return 0;
  int64_t sum = 0;
  for (int32_t i = x - r; i <= x + r; i++)
    for (int32_t j = y - r; j <= y + r; j++) {
      if (getplane(i, j) != pn) continue;
      const int32_t t = sqterrain(i, j);
      fatalif(t < 0, "bad t");
      const int32_t d = std::max(abs(i - x) + abs(j - y), 2);
      const int32_t life = terraintab[t].lifeforce;
      if (life > 0) sum += static_cast<int64_t>(w) * 2 * life / d;
      else if (livingground(i, j)) sum += static_cast<int64_t>(w) * 4 / d;
    }
  return static_cast<int32_t>((sum + 5) / 10);
}

// What a building of power of lifeforce yield life draws at most, beyond its base.
static int64_t powercap(int32_t life, int64_t a) {
  if (life == -1) return std::min<int64_t>(a + 100, 1500);
  if (life == -2) return std::min<int64_t>(a + 300, 5000);
  return std::min<int64_t>(a + 1000, 10000);
}

int32_t lifeforceincome(int32_t p, int32_t desolate) {
  if (p == PL_INDEPENDENTS || !useslifeforce(p)) return 0;
  int64_t sum = 0;
  eachowned(p, [&](int32_t x, int32_t y) {
    const int32_t t = sqterrain(x, y);
    fatalif(t < 0, "bad tnr");
    const int32_t life = terraintab[t].lifeforce;
    if (life >= 0 || getplane(x, y) < 0) return;
    const int64_t f = powercap(life, arealifeforce(x, y, -life, -100 * life));
    if (desolate) spreaddesolation(p, x, y, -life, static_cast<int32_t>((f + 99) / 100));
    sum += f;
  });
  return static_cast<int32_t>((sum + 100 * gpfx(p, FX_LIFEFORCE, 1) + 50) / 100);
}

static constexpr int32_t DESOLATIONCHANCE = 3;
static constexpr int32_t GHOULCHANCE = 15;

void spreaddesolation(int32_t p, int32_t x, int32_t y, int32_t r, int32_t n) {
  const int32_t pn = getplane(x, y);
  if (pn < 0) return;
  const int32_t chance = p < 0 && n > 14 ? n / 5 : DESOLATIONCHANCE;
  int32_t affected = 0;
  for (int32_t k = 0; k < DESOLATION_TRIES && affected < n; k++) {
    // A random square within r of the centre, on its plane.
    const int32_t i = r == 0 ? x : x - r + rnd(2 * r + 1);
    const int32_t j = r == 0 ? y : y - r + rnd(2 * r + 1);
    if (getplane(i, j) != pn) continue;
    // Only living land withers.
    const int32_t t = sqterrain(i, j);
    const int32_t life = t < 0 ? 0 : terraintab[t].lifeforce;
    if (life < 1 && !livingground(i, j)) continue;
    // The square grows more desolate.
    square &sq = squares[i][j];
    sq.desolation++;
    // The dead of the land rise.
    const int32_t sacr = t < 0 ? 0 : terraintab[t].sacr;
    if (sacr >= 1) {
      const int32_t d = rnd(GHOULCHANCE);
      if (p >= 0 && d < sacr) populate(x, y, t == 1 || t == 70 ? "Little Ghoul" : "Ghoul", 1, p, -1);
    }
    // Desolate enough, living land may be laid waste a step; other ground
    // turns to sand.
    if (sq.desolation >= 2 * life && rnd(100) < chance) {
      if (life > 0) {
        desolatesquare(i, j);
        sq.desolation = 0;
      } else {
        setsqground(i, j, GR_SAND);
      }
    }
    // One more square has withered.
    affected++;
  }
}

// The squares x < scanwidth, y < worldh that pass the test, counted;
// firstfoundowner takes the owner of the first.
template <typename F>
static int32_t countsquares(F test) {
  firstfoundowner = -1;
  int32_t n = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (!test(x, y)) continue;
      if (n == 0) firstfoundowner = squares[x][y].owner;
      n++;
    }
  return n;
}

int32_t countterrain(int32_t t, int32_t planenr) {
  return countsquares([=](int32_t x, int32_t y) {
    if (squares[x][y].terrain != t) return false;
    if (planenr == PLANES_ALL) return true;
    const int32_t pn = getplane(x, y);
    return pn >= 0 && planeincode(planenr, pn);
  });
}

int32_t countterrainowned(int32_t owner, int32_t t1, int32_t t2, uint32_t flags) {
  return countsquares([=](int32_t x, int32_t y) {
    const square &sq = squares[x][y];
    if ((sq.terrain != t1 && sq.terrain != t2) || (sq.spec & flags) != flags) return false;
    if (owner == -2) return sq.owner >= 0 && sq.owner < MAXHUMANSLOTS;
    return owner == -1 || sq.owner == owner;
  });
}
