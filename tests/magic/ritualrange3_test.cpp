// The rituals numbered 383 to 583 as the game ships them (the rune forges,
// the cave temples, Gaia and the Scourge, the Sky, the kobolds, dragons and
// rune traps, governors and tattoos, the akashic and gem paths, the veils and
// the guilds): each one cast on a square that meets its requirements, refused
// on one that does not, and what the named ones leave in the world.
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include <gtest/gtest.h>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/dressing.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/executeritual.h"
#include "magic/fxcreatures.h"
#include "magic/fxsquares.h"
#include "magic/ritualbyname.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "ritualrangeworld.h"
#include "turn/stars.h"
#include "units/ability.h"
#include "units/followers.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t FIRST = 383, LAST = 583;
using namespace ritualrange;


// Terrains the prepared squares are painted with.
constexpr int16_t T_PLAIN = 0, T_FOREST = 2, T_HAMLET = 7, T_LAKE = 10, T_MOUNTAINS = 12, T_IRONMINE = 14;
constexpr int16_t T_TOWN = 17, T_CASTLE = 22, T_SEA = 27, T_PORT = 79, T_CAVE = 103, T_JUNGLE = 115;
constexpr int16_t T_DESERT = 117, T_DWARVENCITY = 126, T_CLOUDS = 194, T_SACREDGROVE = 236, T_GROVEOFGAIA = 237;
constexpr int16_t T_SKY = 251, T_PILLAR = 255, T_PYRAMID = 256, T_KOBOLDLAIR = 282, T_CAVETEMPLE = 343;

// Enchantment kinds the tests lay by hand.
constexpr int32_t K_HATCHERY = 19, K_TRADERS = 31, K_ASSASSINS = 34;
// Effect codes the guilds and veils carry for other rules.
constexpr int32_t C_GOLD = 1150, C_ENEMYGOLD = 1151, C_IRON = 1152, C_TRADE = 1154, C_LIBRARY = 1156;
constexpr int32_t C_SHOP = 1159, C_OWNERONLY = 1043, C_TRADEPOINTS = 1089, C_GUILD = 1091;
constexpr int32_t C_INCTRAP = 1014, C_BLESSTYPE = 1064, C_NEEDSGUILD = 1096, C_PURGE = 1097;
constexpr int32_t C_RITEQUIP = 1093;

// What a ritual's square needs besides the owner's plain ground.
enum setup {
  S_PLAIN,
  S_FORGE,        // a dwarven city with its forge
  S_CAVE,
  S_CAVETEMPLE,
  S_FOREST,
  S_GROVE,        // a sacred grove
  S_GAIA,         // a grove of Gaia
  S_DESERT,
  S_PILLAR,       // a pillar of power
  S_PYRAMID,      // a pyramid of power
  S_SKY,          // an open Sky square
  S_CLOUDS,       // clouds on the Sky
  S_FROZEN,       // a square below freezing
  S_TOWN,         // a walled town that yields trade
  S_PORT,
  S_CASTLE,
  S_HAMLET,
  S_LAKE,
  S_JUNGLE,
  S_MINE,
  S_HATCHERY,     // the owner's kobold hatchery on the square
  S_MIRROR,       // a mirror on the square
  S_ENEMYAWAY,    // a hostile commander the owner does not see
  S_ASSASSINS,    // the owner's assassins' guild in a town
  S_ENEMYGUILD,   // an enemy's traders' guild in a town
};

struct prepared {
  int32_t rnr;
  setup how;
};

// The rituals that need more than plain ground; every other row of the range
// is cast on the owner's plain square. The units a promotion works on are put
// there for every promotion.
constexpr prepared special[] = {
    {387, S_FORGE},     {388, S_FORGE},     {389, S_FORGE},    {390, S_FORGE},       {391, S_FORGE},
    {392, S_FORGE},     {396, S_CAVE},      {407, S_CAVETEMPLE}, {408, S_CAVETEMPLE}, {414, S_FOREST},
    {415, S_FOREST},    {417, S_GROVE},     {420, S_FOREST},   {422, S_GAIA},        {423, S_GROVE},
    {429, S_DESERT},    {432, S_PILLAR},    {433, S_PILLAR},   {439, S_PYRAMID},     {440, S_PYRAMID},
    {451, S_SKY},       {457, S_FROZEN},    {458, S_CLOUDS},   {462, S_TOWN},        {465, S_HATCHERY},
    {470, S_TOWN},      {473, S_HATCHERY},  {479, S_TOWN},     {482, S_HATCHERY},    {488, S_TOWN},
    {491, S_HATCHERY},  {497, S_TOWN},      {500, S_HATCHERY}, {502, S_CASTLE},      {503, S_CASTLE},
    {504, S_CASTLE},    {505, S_CASTLE},    {506, S_CASTLE},   {520, S_ENEMYAWAY},   {532, S_LAKE},
    {534, S_JUNGLE},    {546, S_HAMLET},    {549, S_CASTLE},   {550, S_MINE},        {552, S_MIRROR},
    {561, S_ASSASSINS}, {563, S_PORT},      {564, S_PORT},     {565, S_PORT},        {579, S_ENEMYGUILD},
    {582, S_ENEMYGUILD},
};

prepared preparationof(int32_t r) {
  for (const prepared &p : special)
    if (p.rnr == r) return p;
  // The guilds of the towns.
  if (getritualfx(r, C_GUILD, 0, 0) != 0) return {r, S_TOWN};
  return {r, S_PLAIN};
}

class RitualRange3 : public ritualrangeworld {
 protected:
  // The square of a setup, painted and peopled; the caster will stand on it.
  void preparesquare(setup how, int32_t &x, int32_t &y) {
    x = HX;
    y = HY;
    switch (how) {
      case S_PLAIN: break;
      case S_FORGE: paint(x, y, 1, 1, T_DWARVENCITY); break;
      case S_CAVE: paint(x, y, 1, 1, T_CAVE); break;
      case S_CAVETEMPLE: paint(x, y, 1, 1, T_CAVETEMPLE); break;
      case S_FOREST: paint(x, y, 1, 1, T_FOREST); break;
      case S_GROVE: paint(x, y, 1, 1, T_SACREDGROVE); break;
      case S_GAIA: paint(x, y, 1, 1, T_GROVEOFGAIA); break;
      case S_DESERT: paint(x, y, 1, 1, T_DESERT); break;
      case S_PILLAR: paint(x, y, 1, 1, T_PILLAR); break;
      case S_PYRAMID: paint(x, y, 1, 1, T_PYRAMID); break;
      case S_SKY:
      case S_CLOUDS:
        x = PLANE_SKY * W + HX;
        paint(x, y, 1, 1, how == S_SKY ? T_SKY : T_CLOUDS);
        break;
      case S_FROZEN: squares[x][y].temp = -10; break;
      case S_TOWN: paint(x, y, 1, 1, T_TOWN); break;
      case S_PORT: paint(x, y, 1, 1, T_PORT); break;
      case S_CASTLE: paint(x, y, 1, 1, T_CASTLE); break;
      case S_HAMLET: paint(x, y, 1, 1, T_HAMLET); break;
      case S_LAKE: paint(x, y, 1, 1, T_LAKE); break;
      case S_JUNGLE: paint(x, y, 1, 1, T_JUNGLE); break;
      case S_MINE: paint(x, y, 1, 1, T_IRONMINE); break;
      case S_HATCHERY: putench(K_HATCHERY, OWNER, x, y, 469); break;
      case S_MIRROR: putunit(x, y, OWNER, tmpl("Mirror")); break;
      case S_ENEMYAWAY: putcom(FAILX, FAILY, ENEMY, tmpl("Baron")); break;
      case S_ASSASSINS:
        paint(x, y, 1, 1, T_TOWN);
        putench(K_ASSASSINS, OWNER, x, y, 560);
        break;
      case S_ENEMYGUILD:
        paint(x, y, 1, 1, T_TOWN);
        putench(K_TRADERS, ENEMY, x, y, 556);
        break;
    }
    squares[x][y].owner = OWNER;
  }

  // One unit of every monster a promotion of ritual r starts from.
  static void putpromotable(int32_t r, int32_t x, int32_t y) {
    if (getritualfx(r, FX_PROMOTION, 0, 0) == 0) return;
    for (int32_t k = 0; k + 1 < RITUALSTRINGS && rittab[r].strings[k + 1][0]; k += 2)
      putunit(x, y, OWNER, tmpl(rittab[r].strings[k]));
  }

  // Ritual r cast on its prepared square with payment; the result, and the
  // caster's commander in cnr.
  int32_t castprepared(int32_t r, int32_t &cnr, int32_t &x, int32_t &y, uint32_t seed = 1) {
    freshworld();
    preparesquare(preparationof(r).how, x, y);
    putpromotable(r, x, y);
    cnr = castat(r, x, y);
    if (cnr < 0) return 0;
    seedrnd(seed + static_cast<uint32_t>(r));
    return executeritual(comtab[cnr].unr, r, x, y, 100, 1);
  }

  // Casts ritual r again with the caster already on the square.
  static int32_t castagain(int32_t cnr, int32_t r, int32_t x, int32_t y) {
    return executeritual(comtab[cnr].unr, r, x, y, 100, 1);
  }


  // Living units anywhere on the main world.
  static int32_t mainworldunits() {
    int32_t n = 0;
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0 && getplane(unittab[u].x, unittab[u].y) == PLANE_VELTMARK) n++;
    return n;
  }
};

}  // namespace

// Every designed row of the range: a caster of its path may cast it, may cast
// it on its prepared square, can pay for it there, and the cast is done.
TEST_F(RitualRange3, EveryRitualCastsOnItsPreparedSquare) {
  int32_t cast = 0;
  for (int32_t r = FIRST; r <= LAST; r++) {
    if (ismastery(r)) continue;
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    freshworld();
    int32_t x = 0, y = 0;
    preparesquare(preparationof(r).how, x, y);
    putpromotable(r, x, y);
    const int32_t cnr = castat(r, x, y);
    ASSERT_GE(cnr, 0);
    EXPECT_EQ(maycastritual(cnr, r), 1);
    EXPECT_EQ(maycastritualat(cnr, r, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr), 1);
    EXPECT_EQ(canpayritual(OWNER, cnr, r, 100, 0), 1);
    seedrnd(9000 + static_cast<uint32_t>(r));
    const int32_t result = executeritual(comtab[cnr].unr, r, x, y, 100, 1);
    EXPECT_TRUE(result == RITRESULT_DONE || result == RITRESULT_CLOSE) << result;
    EXPECT_EQ(playertab[OWNER].ritcast[r], 1);
    // Paid for afterwards from the stock of its first cost, less any rebate
    // of the caster or of the site the ritual may have raised.
    const int32_t kind = rittab[r].cost[0][0];
    if (kind >= 0 && kind < 14) {
      EXPECT_LT(playertab[OWNER].res[kind], STOCK);
      EXPECT_GE(playertab[OWNER].res[kind], STOCK - rittab[r].cost[0][1]);
    }
    cast++;
  }
  EXPECT_EQ(cast, 165);  // the rituals of mastery stay as they are
}

// Every designed row carries costs of its level and a computer hint, and the
// terrain it names is a requirement the game knows.
TEST_F(RitualRange3, EveryRowIsPricedAndHinted) {
  for (int32_t r = FIRST; r <= LAST; r++) {
    if (ismastery(r)) continue;
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    EXPECT_GE(rittab[r].cost[0][0], 0);
    EXPECT_GE(rittab[r].cost[0][1], 20 * rittab[r].level);
    EXPECT_GE(rittab[r].cost[1][0], 0);
    EXPECT_GE(getritualfx(r, FX_AIRARE, -1, 0), 1);
    EXPECT_TRUE(validtreq(rittab[r].terr));
    bool acts = false;
    for (const ritualeffect &e : rittab[r].fx) {
      if (e.code <= 0) break;
      if (e.code < 1100 || e.code > 1115) acts = true;
    }
    EXPECT_TRUE(acts);
  }
  // Every path of the range gives its commanders something at the start.
  for (int32_t r = FIRST; r <= LAST; r++) {
    bool start = false;
    for (int32_t k = FIRST; k <= LAST; k++)
      if (rittab[k].pow == rittab[r].pow && !ismastery(k) && (rittab[k].spec & (RSPEC_START | RSPEC_FREE)))
        start = true;
    for (int32_t k = 1; k < FIRST && !start; k++)
      if (rittab[k].pow == rittab[r].pow && !ismastery(k) && (rittab[k].spec & (RSPEC_START | RSPEC_FREE)))
        start = true;
    EXPECT_TRUE(start) << "path " << rittab[r].pow;
  }
}

// Where the terrain a ritual names is missing, the square is refused; so are
// the squares that fail a ritual's other requirements, with their codes.
TEST_F(RitualRange3, SquaresThatFailARequirementAreRefused) {
  const int16_t failing[] = {T_PLAIN, T_MOUNTAINS, T_SEA};
  for (int32_t r = FIRST; r <= LAST; r++) {
    if (ismastery(r) || rittab[r].terr == TREQ_ANYWHERE) continue;
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    freshworld();
    for (int16_t t : failing) {
      paint(FAILX, FAILY, 1, 1, t);
      if (!checktreq(rittab[r].terr, FAILX, FAILY)) break;
    }
    squares[FAILX][FAILY].owner = OWNER;
    const int32_t cnr = castat(r, FAILX, FAILY);
    ASSERT_FALSE(checktreq(rittab[r].terr, FAILX, FAILY));
    EXPECT_EQ(maycastritualat(cnr, r, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr), 0);
  }
  struct refusal {
    const char *what;
    int32_t rnr;
    setup how;
    void (*spoil)(int32_t x, int32_t y);
    int32_t at;  // what maycastritualat answers
  } cases[] = {
      {"a stronghold needs a hatchery", 473, S_PLAIN, nullptr, 0},
      {"a second hatchery", 469, S_HATCHERY, nullptr, 0},
      {"a second stronghold", 491, S_HATCHERY, [](int32_t x, int32_t y) { putench(20, OWNER, x, y, 491); }, 0},
      {"a second veil", 551, S_PLAIN, [](int32_t x, int32_t y) { putench(29, OWNER, x, y, 546); }, 0},
      {"the trade of a town is spent on guilds", 556, S_TOWN,
       [](int32_t x, int32_t y) {
         putench(K_TRADERS, ENEMY, x, y, 556);
         putench(K_ASSASSINS, OWNER, x, y, 560);
       },
       RITAT_GUILDSFULL},
      {"no guild to purge", 579, S_TOWN, nullptr, RITAT_NOGUILD},
      {"no guild to open a portal from", 582, S_TOWN, nullptr, RITAT_NOGUILD},
      {"the dwarves to forge for are missing", 387, S_FORGE, nullptr, RITAT_NOPROMOTION},
      {"a second hamadryad in the forest", 420, S_FOREST,
       [](int32_t x, int32_t y) { putunit(x, y, PL_INDEPENDENTS, tmpl("Hamadryad")); }, 0},
      {"a governor for another's castle", 502, S_CASTLE,
       [](int32_t x, int32_t y) { squares[x][y].owner = ENEMY; }, 0},
  };
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.what);
    freshworld();
    int32_t x = 0, y = 0;
    preparesquare(c.how, x, y);
    if (c.spoil) c.spoil(x, y);
    const int32_t cnr = castat(c.rnr, x, y);
    EXPECT_EQ(maycastritualat(cnr, c.rnr, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr), c.at);
  }
  // A stronghold on a kobold lair needs no hatchery.
  freshworld();
  paint(HX, HY, 1, 1, T_KOBOLDLAIR);
  squares[HX][HY].owner = OWNER;
  int32_t cnr = castat(482, HX, HY);
  EXPECT_EQ(maycastritualat(cnr, 482, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr), 1);
  // The contract wants an assassins' guild of the owner's; the mirror blink a mirror.
  freshworld();
  squares[HX][HY].owner = OWNER;
  cnr = castat(561, HX, HY);
  EXPECT_EQ(maycastritual(cnr, 561), RITREQ_NOENCH);
  cnr = castat(552, HX, HY);
  EXPECT_EQ(maycastritual(cnr, 552), RITREQ_NOMIRROR);
}

// The enchantments lie on the square, of the kind the other rules know, with
// the ritual that made them; the veils show only to their owner.
TEST_F(RitualRange3, EnchantmentsOfTheirKinds) {
  const struct {
    int32_t rnr, kind;
    bool owneronly;
  } cases[] = {{415, 15, false}, {434, 16, false}, {452, 22, false}, {454, 14, false}, {461, 19, false},
               {469, 19, false}, {478, 19, false},  {487, 19, false}, {496, 19, false}, {465, 20, false},
               {473, 20, false}, {482, 20, false},  {491, 20, false}, {500, 20, false}, {546, 29, true},
               {549, 29, true},  {550, 29, true},   {551, 29, true},  {547, 30, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    EXPECT_EQ(getritualfx(c.rnr, FX_SQUAREENCH, 0, 0), c.kind);
    EXPECT_EQ(getritualfx(c.rnr, C_OWNERONLY, 0, 0), c.owneronly ? 1 : 0);
    int32_t cnr = -1, x = 0, y = 0;
    EXPECT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    const int32_t e = findench(OWNER, c.kind, x, y);
    ASSERT_GE(e, 0);
    EXPECT_EQ(enchs[e].ritual, c.rnr);
    EXPECT_EQ(sumteamenchfx(OWNER, x, y, C_OWNERONLY), c.owneronly ? 1 : 0);
  }
  // The stronghold keeps its hatchery.
  EXPECT_EQ(getritualfx(465, FX_ENCHHEREREQ, 0, 0), K_HATCHERY);
  int32_t cnr = -1, x = 0, y = 0;
  ASSERT_EQ(castprepared(500, cnr, x, y), RITRESULT_DONE);
  EXPECT_EQ(countench(OWNER, K_HATCHERY, x, y), 1);
  EXPECT_EQ(countench(OWNER, 20, x, y), 1);
}

// Each rune trap raises its kind by one level a cast, up to 40; a siege
// battle on the square lays as many traps of the kind as the level says.
TEST_F(RitualRange3, RuneTrapsLayTheirLevelsOnASiege) {
  const struct {
    int32_t rnr, kind;
    uint32_t flag;
  } cases[] = {{470, 23, BSQ_FIRETRAP},
               {488, 24, BSQ_COLDTRAP},
               {479, 25, BSQ_GASTRAP},
               {497, 26, BSQ_SHOCKTRAP},
               {462, 27, BSQ_DECAYTRAP}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    EXPECT_EQ(getritualfx(c.rnr, C_INCTRAP, 0, 0), c.kind);
    int32_t cnr = -1, x = 0, y = 0;
    ASSERT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    ASSERT_EQ(castagain(cnr, c.rnr, x, y), RITRESULT_DONE);
    ASSERT_EQ(castagain(cnr, c.rnr, x, y), RITRESULT_DONE);
    const int32_t e = findench(OWNER, c.kind, x, y);
    ASSERT_GE(e, 0);
    EXPECT_EQ(enchs[e].level, 3);
    EXPECT_EQ(countench(-1, -1, x, y), 1);

    clearbattleground();
    batwidth = 40;
    batx = x;
    baty = y;
    batsiege = 1;
    wallx = 20;
    viewarmyplayer = -1;
    seedrnd(7);
    createtraps();
    int32_t traps = 0, others = 0;
    for (int32_t col = 0; col < batwidth; col++)
      for (int32_t row = 0; row < BATROWS; row++) {
        const uint32_t f = batcell(col, row)->flags;
        if (f & c.flag) traps++;
        else if (f & (BSQ_FIRETRAP | BSQ_COLDTRAP | BSQ_GASTRAP | BSQ_SHOCKTRAP | BSQ_DECAYTRAP)) others++;
      }
    EXPECT_EQ(traps, 3);
    EXPECT_EQ(others, 0);

    // Full at 40: the square is refused and a cast ends with its code.
    enchs[e].level = 40;
    EXPECT_EQ(maycastritualat(cnr, c.rnr, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr), 0);
    EXPECT_EQ(castagain(cnr, c.rnr, x, y), RITRESULT_ENCHMAXED);
    EXPECT_EQ(enchs[e].level, 40);
  }
  batsiege = 0;
  wallx = -1;
  clearbattleground();
}

// The guild rituals lay the guild kinds they are named for, keep them through
// a conquest, and pay out what their names promise to whoever holds the square.
TEST_F(RitualRange3, GuildsOfTheirKindsAndIncomes) {
  const struct {
    int32_t rnr, kind;
  } kinds[] = {{556, 31}, {557, 32}, {558, 45}, {559, 33}, {560, 34}, {562, 46}, {563, 35},
               {564, 36}, {565, 47}, {566, 37}, {567, 38}, {568, 48}, {569, 39}, {570, 40},
               {571, 49}, {572, 41}, {573, 42}, {574, 50}, {575, 43}, {576, 44}, {577, 51}};
  for (const auto &c : kinds) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    EXPECT_EQ(getritualfx(c.rnr, C_GUILD, 0, 0), c.kind);
    EXPECT_EQ(getritualfx(c.rnr, C_TRADEPOINTS, 0, 0), 1);
    int32_t cnr = -1, x = 0, y = 0;
    EXPECT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    const int32_t e = findench(OWNER, c.kind, x, y);
    ASSERT_GE(e, 0);
    EXPECT_EQ(enchs[e].flags & 1, 1);
    EXPECT_EQ(countguilds(OWNER, x, y), 1);
  }

  // What the square yields (in hundredths) with the guild and without it, to
  // its owner and, for the thieves, to an enemy who took the square.
  const struct {
    int32_t rnr, kind, income;
    bool enemyholds;
    int32_t more;
  } yields[] = {{556, 31, 11, false, 200}, {557, 32, 11, false, 300}, {558, 45, 0, false, 400},
                {559, 33, 0, false, 200},  {566, 37, 1, false, 100},  {568, 48, 1, false, 300},
                {559, 33, 0, true, -100},  {562, 46, 0, true, -200}};
  for (const auto &c : yields) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name
                                    << (c.enemyholds ? " for an enemy" : ""));
    int32_t cnr = -1, x = 0, y = 0;
    ASSERT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    const int32_t holder = c.enemyholds ? ENEMY : OWNER;
    if (c.enemyholds) {
      squares[x][y].owner = ENEMY;
      conquerench(ENEMY, x, y);
      ASSERT_EQ(countench(OWNER, c.kind, x, y), 1);
    }
    const int32_t with = sqincome(holder, x, y, c.income);
    removeench(OWNER, c.kind, x, y);
    EXPECT_EQ(with - sqincome(holder, x, y, c.income), c.more);
  }

  // The sages and mages raise the square's library; the mages stock the shop
  // with magic items.
  int32_t cnr = -1, x = 0, y = 0;
  ASSERT_EQ(castprepared(569, cnr, x, y), RITRESULT_DONE);
  EXPECT_EQ(sqlibrarylevel(x, y), 1);
  ASSERT_EQ(castprepared(570, cnr, x, y), RITRESULT_DONE);
  EXPECT_EQ(sqlibrarylevel(x, y), 1);
  EXPECT_EQ(sumenchfx(OWNER, -997, -997, C_SHOP), 2);
  ASSERT_EQ(castagain(cnr, 569, x, y), RITRESULT_DONE);
  EXPECT_EQ(sqlibrarylevel(x, y), 2);
  EXPECT_EQ(getritualfx(571, C_LIBRARY, 0, 0), 2);
  // A town of trade 2 takes two guilds; the third is refused.
  EXPECT_EQ(maycastritualat(cnr, 556, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr), RITAT_GUILDSFULL);
  // The harbour guilds make a port grander in battle.
  for (int32_t r : {563, 564, 565}) EXPECT_EQ(getritualfx(r, FX_SITEUPGRADE, 0, 0), 1) << r;
  ASSERT_EQ(castprepared(563, cnr, x, y), RITRESULT_DONE);
  EXPECT_EQ(sumenchfx(-1, x, y, FX_SITEUPGRADE), 1);
}

// The assassination contract hires guild assassins at the owner's assassins'
// guilds, marked as serving the owner; the purge clears every guild of a square.
TEST_F(RitualRange3, ContractAndPurge) {
  int32_t hired = 0;
  for (uint32_t seed = 1; seed <= 5; seed++) {
    int32_t cnr = -1, x = 0, y = 0;
    ASSERT_EQ(castprepared(561, cnr, x, y, seed), RITRESULT_DONE);
    for (int32_t u = 0; u <= unitlast; u++) {
      if (unittab[u].hp <= 0 || strcmp(montab[unittab[u].mnr].name, "Guild Assassin") != 0) continue;
      EXPECT_EQ(unittab[u].owner, OWNER);
      EXPECT_EQ(unitability(u, FX_GUILDOWNER, FXSUM, nullptr, 0, nullptr), OWNER + 100);
      hired++;
    }
  }
  EXPECT_GE(hired, 1);
  EXPECT_LE(hired, 5);

  EXPECT_EQ(getritualfx(579, C_PURGE, 0, 0), 1);
  EXPECT_EQ(getritualfx(579, C_NEEDSGUILD, 0, 0), 1);
  int32_t cnr = -1, x = 0, y = 0;
  freshworld();
  preparesquare(S_ENEMYGUILD, x, y);
  putench(K_ASSASSINS, OWNER, x, y, 560);
  putench(12, OWNER, x, y, 101);  // a miasma: no guild, so it stays
  cnr = castat(579, x, y);
  ASSERT_EQ(executeritual(comtab[cnr].unr, 579, x, y, 100, 1), RITRESULT_DONE);
  EXPECT_EQ(countguilds(-1, x, y), 0);
  EXPECT_EQ(countench(OWNER, 12, x, y), 1);
}

// Call of the Wild fills the main world's forests with creatures; Scrying
// shows a far square to the owner.
TEST_F(RitualRange3, CallOfTheWildAndScrying) {
  freshworld();
  paint(0, 0, W, H, T_FOREST);
  paint(HX, HY, 1, 1, T_PLAIN);
  squares[HX][HY].owner = OWNER;
  const int32_t cnr = castat(421, HX, HY);
  const int32_t before = mainworldunits();
  seedrnd(421);
  ASSERT_EQ(executeritual(comtab[cnr].unr, 421, HX, HY, 100, 1), RITRESULT_DONE);
  EXPECT_GT(mainworldunits(), before + 5);
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && u != comtab[cnr].unr) {
      EXPECT_NE(unittab[u].owner, OWNER);
    }

  freshworld();
  squares[HX][HY].owner = OWNER;
  const int32_t scryer = castat(397, HX, HY);
  ASSERT_LT(squares[FAILX][FAILY].known[OWNER], 3);
  ASSERT_EQ(executeritual(comtab[scryer].unr, 397, FAILX, FAILY, 100, 1), RITRESULT_DONE);
  EXPECT_GE(squares[FAILX][FAILY].known[OWNER], 3);
  EXPECT_GE(squares[FAILX + 1][FAILY + 1].known[OWNER], 3);
}

// Paint Tattoo makes a unit take part in the owner's blessings; the designs
// each bring the owner a blessing of their own type; the Scourge's Dark
// Blessing marks a unit for the dark blessings.
TEST_F(RitualRange3, TattoosAndBlessings) {
  for (int32_t r : {507, 510, 513, 516, 436}) {
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    const int32_t ability = r == 436 ? 411 : FX_BLESSABLE;
    freshworld();
    squares[HX][HY].owner = OWNER;
    const int32_t cnr = castat(r, HX, HY);
    const int32_t u = comtab[cnr].unr;
    EXPECT_LT(unitability(u, ability, FXSUM, nullptr, 0, nullptr), 1);
    ASSERT_EQ(executeritual(u, r, HX, HY, 100, 1), RITRESULT_DONE);
    EXPECT_GE(unitability(u, ability, FXSUM, nullptr, 0, nullptr), 1);
  }
  // Each design adds its blessing until the blessing is full; the ritual
  // stops there.
  const struct {
    int32_t rnr, type, ability, casts;
  } designs[] = {{508, 2, 1229, 1}, {509, 3, 1230, 1}, {511, 4, 42, 4},  {512, 5, 126, 2},
                 {514, 6, 129, 1},  {515, 7, 421, 2},  {517, 8, 20, 5},  {518, 9, 114, 1}};
  for (const auto &c : designs) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    EXPECT_EQ(getritualfx(c.rnr, C_BLESSTYPE, 0, 0), c.type);
    int32_t cnr = -1, x = 0, y = 0;
    ASSERT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    for (int32_t k = 1; k < c.casts; k++) {
      EXPECT_EQ(maycastritual(cnr, c.rnr), 1);
      ASSERT_EQ(castagain(cnr, c.rnr, x, y), RITRESULT_DONE);
    }
    EXPECT_EQ(playertab[OWNER].nbless, c.casts);
    EXPECT_EQ(maycastritual(cnr, c.rnr), RITREQ_MAXCAST);
    bool found = false;
    for (const auto &b : playertab[OWNER].blessfx) {
      if (b[0] == 0) break;
      if (b[0] == c.ability) found = true;
    }
    EXPECT_TRUE(found);
  }
}

// Enter Soul Contract hands the caster one of the six contracts.
TEST_F(RitualRange3, SoulContractGivesAContract) {
  EXPECT_NE(getritualfx(583, C_RITEQUIP, 0, 0), 0);
  for (uint32_t seed = 1; seed <= 4; seed++) {
    SCOPED_TRACE(seed);
    int32_t cnr = -1, x = 0, y = 0;
    ASSERT_EQ(castprepared(583, cnr, x, y, seed), RITRESULT_DONE);
    int32_t contracts = 0;
    for (int16_t it : unittab[comtab[cnr].unr].items)
      if (it >= 0 && strncmp(itemtab[it].name, "Soul Contract with ", 19) == 0) contracts++;
    EXPECT_EQ(contracts, 1);
  }
}

// The forges turn the dwarves on the square into their armoured and branded
// ranks, as many as the ritual allows.
TEST_F(RitualRange3, ForgesPromoteTheDwarves) {
  const struct {
    int32_t rnr;
    const char *from, *to;
  } cases[] = {{384, "Dwarf Warrior", "Rime Warrior"},     {385, "Dwarf Guard", "Furnace Guard"},
               {386, "Dwarf Sapper", "Storm Sapper"},       {387, "Rime Guard", "Rime Brand Guard"},
               {388, "Dwarf Arbalest", "Flame Branded Arbalest"}, {389, "Council Guard", "Queen's Guard"},
               {390, "Dwarven Ballista", "Rime Branded Ballista"}, {392, "Dwarven Ballista", "Earth Branded Ballista"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    int32_t cnr = -1, x = 0, y = 0;
    ASSERT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    EXPECT_EQ(owned(c.from, x, y), 0);
    EXPECT_EQ(owned(c.to, x, y), 1);
  }
}

// The summonings bring living creatures of the names their strings give,
// more of them at the higher levels; the sites rise where they are raised.
TEST_F(RitualRange3, SummoningsAndSites) {
  const struct {
    int32_t rnr;
    const char *monster;
    int32_t atleast;
  } summons[] = {{400, nullptr, 1}, {403, "Olm", 2},  {407, "Marble Oracle", 1}, {409, "Earth made Flesh", 1},
                 {423, "Earth Mother", 1}, {435, "Scourge Herald", 1}, {448, "Storm Giant", 1},
                 {463, "Dusk Dragon", 1}, {469, "Red Kobold", 1}, {473, "Red Kobold Chief", 1},
                 {502, "Magistratus", 1}, {504, "Limitane", 2}, {530, "Marut", 2}, {581, "Storm Spool Ballista", 1},
                 {580, "Liquid Fire Dispenser", 1}};
  for (const auto &c : summons) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    int32_t cnr = -1, x = 0, y = 0;
    EXPECT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    int32_t n = 0;
    for (int32_t u = 0; u <= unitlast; u++)
      if (u != comtab[cnr].unr && unittab[u].hp > 0 && unittab[u].owner == OWNER) n++;
    EXPECT_GE(c.monster ? owned(c.monster, x, y) : n, c.atleast);
  }
  const struct {
    int32_t rnr;
    int16_t terrain;
  } sites[] = {{396, T_CAVETEMPLE}, {414, T_SACREDGROVE}, {417, T_GROVEOFGAIA}, {422, 238}, {429, T_PILLAR},
               {433, T_PYRAMID},    {440, 257},           {451, T_CLOUDS},      {457, 139}, {458, 265},
               {578, 206}};
  for (const auto &c : sites) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " " << rittab[c.rnr].name);
    int32_t cnr = -1, x = 0, y = 0;
    EXPECT_EQ(castprepared(c.rnr, cnr, x, y), RITRESULT_DONE);
    EXPECT_EQ(squares[x][y].terrain, c.terrain);
  }
}

// The same seed gives the same casts, unit for unit.
TEST_F(RitualRange3, SameSeedSameOutcome) {
  auto outcome = [&](int32_t r) {
    int32_t cnr = -1, x = 0, y = 0;
    std::string out = std::to_string(castprepared(r, cnr, x, y, 77));
    for (int32_t u = 0; u <= unitlast; u++)
      out += " " + std::to_string(unittab[u].mnr) + "@" + std::to_string(unittab[u].x) + "," +
             std::to_string(unittab[u].y) + "o" + std::to_string(unittab[u].owner);
    return out;
  };
  for (int32_t r : {405, 421, 441, 474, 527, 543, 561, 583}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(outcome(r), outcome(r));
  }
}
