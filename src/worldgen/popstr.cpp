#include "worldgen/popstr.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"
#include "world/terrain.h"

int32_t spawnbonus = 0;

constexpr const char *ITEMSEPARATOR = " & ";
constexpr int32_t COMMANDERCOUNT = 51;  // what the log shows as a commander's count

// A count of an item, read from its text before the '*'.
struct popcount {
  bool commander;
  int32_t dice, sides, added;  // dice 0: a plain count in added
  bool open;                    // 'd': open-ended with halved extra rolls; 'D': plain
};

static bool digit(char c) { return c >= '0' && c <= '9'; }
static int32_t digits(const char *t, int32_t n) { return n == 1 ? t[0] - '0' : (t[0] - '0') * 10 + (t[1] - '0'); }

// The dice forms NdS, NdSS, NdS+P, NdS+PP, NdS-P (and D for plain dice);
// false for any other text.
static bool readdice(const char *t, popcount &c) {
  const int32_t len = static_cast<int32_t>(strlen(t));
  if (len < 3 || len > 6 || (t[1] != 'd' && t[1] != 'D') || !digit(t[0]) || !digit(t[2])) return false;
  c.dice = t[0] - '0';
  c.open = t[1] == 'd';
  c.sides = t[2] - '0';
  c.added = 1;
  if (len == 3) return true;
  if (len == 4) {
    if (!digit(t[3])) return false;
    c.sides = digits(t + 2, 2);
    return true;
  }
  if ((t[3] != '+' && !(t[3] == '-' && len == 5)) || !digit(t[4]) || (len == 6 && !digit(t[5]))) return false;
  c.added = digits(t + 4, len - 4) * (t[3] == '-' ? -1 : 1);
  return true;
}

static popcount readcount(const char *t) {
  popcount c{false, 0, 0, 1, true};
  if (strcmp(t, "c") == 0) {
    c.commander = true;
    return c;
  }
  const size_t len = strlen(t);
  if (len == 1 || len == 2) {
    c.added = static_cast<int32_t>(strtol(t, nullptr, 10));
    return c;
  }
  if (len > 0 && !readdice(t, c)) {
    logwarning("***** unknown noa: %s\n", t);
    c = popcount{false, 0, 0, 1, true};
  }
  return c;
}

int32_t scalesides(int32_t sides, int32_t percent) {
  if (percent == 100 || sides < 2) return sides;
  // The product of two 32-bit values needs 64 bits.
  const int64_t scaled = (int64_t{sides} * percent + 50) / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, 1, std::numeric_limits<int32_t>::max()));
}

// The total of a count; dice sides are scaled by percent first.
static int32_t rollcount(popcount &c, int32_t percent) {
  if (c.dice == 0 && c.sides == 0) return c.commander ? 1 : c.added;
  c.sides = scalesides(c.sides, percent);
  return (c.open ? rolldiceopenhalf(c.sides, c.dice) : rolldice(c.sides, c.dice)) + c.added;
}

// Places one item; the number placed.
static int32_t popitem(int32_t player, int32_t x, int32_t y, char *item, int32_t percent, int32_t &current) {
  // The count before the first '*', the name after it.
  char *star = strchr(item, '*');
  const char *counttext = "";
  const char *name = item;
  if (star) {
    *star = 0;
    counttext = item;
    name = star + 1;
  }
  // Roll the count, the dice scaled by percent.
  popcount c = readcount(counttext);
  const bool dice = c.dice > 0 || c.sides > 0;
  const int32_t total = rollcount(c, percent);
  if (dice)
    logdebug1("popstr %d*%d+%d '%s' '%s', player %d, coord %d,%d, funny %d\n", c.dice, c.sides, c.added, counttext,
              name, player, x, y, c.open ? 1 : 0);
  else
    logdebug1("popstr %d*%d+%d '%s' '%s', player %d, coord %d,%d, funny %d\n", 0, 0,
              c.commander ? COMMANDERCOUNT : c.added, counttext, name, player, x, y, 1);
  // Nothing for a count below 1 or an unknown name; a commander becomes the
  // one the troops after it follow.
  if (total < 1 || indexedmn2n(name, 0) < 0) return 0;
  if (c.commander) {
    current = popcommander(name, player, x, y, "");
    return current >= 0 ? 1 : 0;
  }
  populate(x, y, name, total, player, current);
  return lastpopcount;
}

int32_t popstr(int32_t player, int32_t x, int32_t y, const char *str, int32_t percent) {
  if (player < 0 || x < 0 || y < 0 || !str || !str[0]) return 0;
  // The items are cut apart in a copy of the string.
  logdebug2("popstr: '%s' at %d,%d\n", str, x, y);
  char text[POPSTR_SIZE];
  snprintf(text, sizeof text, "%s", str);
  // Item by item; the troops follow the commander placed last.
  int32_t placed = 0, current = -1;
  char *item = text;
  for (;;) {
    char *next = strstr(item, ITEMSEPARATOR);
    if (next) *next = 0;
    logdebug2("popstr (final %d) '%s'\n", next ? 0 : 1, item);
    placed += popitem(player, x, y, item, percent, current);
    if (!next) return placed;
    item = next + strlen(ITEMSEPARATOR);
  }
}

// Is the square on the map and of the wanted kind, water or land.
static bool fits(int32_t x, int32_t y, bool sea) { return onmap(x, y) && (sqiswater(x, y) == 1) == sea; }

// A square of the 3x3 block around (x, y), the column drawn first.
static void drawneighbour(int32_t x, int32_t y, int32_t &nx, int32_t &ny) {
  nx = x - 1 + rnd(3);
  ny = y - 1 + rnd(3);
}

// The square a spawn lands on: false when none is found.
static bool spawnsquare(int32_t player, int32_t x, int32_t y, int32_t mode, bool sea, int32_t &cx, int32_t &cy) {
  if (mode == SITEPOP_LAND) {
    cx = x;
    cy = y;
    for (int32_t tries = 0; !fits(cx, cy, sea); tries++) {
      if (tries == 3) return false;
      drawneighbour(x, y, cx, cy);
    }
    return true;
  }
  // The site itself or a neighbour first, then neighbours; all free of units.
  if (rnd(100) >= 50) drawneighbour(x, y, cx, cy);
  else cx = x, cy = y;
  for (int32_t tries = 0; tries < 3; tries++) {
    if (fits(cx, cy, sea) && squnits[cx][cy] == 0) return true;
    drawneighbour(x, y, cx, cy);
  }
  // The last neighbour may hold units, but not an army of the player's own.
  return fits(cx, cy, sea) && !(squnits[cx][cy] != 0 && squares[cx][cy].defender == player);
}

void sitepop(int32_t player, int32_t x, int32_t y, int32_t mode, const char *str) {
  // The spawn bonus serves this spawn only.
  const int32_t bonus = spawnbonus;
  spawnbonus = 0;
  logdebug2("sitepop '%s' at %d,%d, player %d\n", str, x, y, player);
  if (x < 1 || x >= scanwidth - 1 || y < 1 || y >= worldh - 1) return;
  // Another player's ground spawns nothing.
  const int32_t owner = squares[x][y].owner;
  if (owner >= 0 && owner < MAXHUMANSLOTS && owner != player) {
    logdebug1("sitepop2 spawn canceled (%s)\n", str);
    return;
  }
  // Ships land on water.
  const bool sea = mode != SITEPOP_LAND && (strstr(str, "Ship") || strstr(str, "Galleon"));
  if (sea) logdebug1("spawn on sea '%s'\n", str);
  // Dice scale up for anybody but the players when the independents are
  // boosted; the bonus adds to every band.
  const bool realplayer = player >= 0 && player < MAXHUMANSLOTS;
  const int32_t percent = bonus + 100 * (realplayer ? 1 : mapsetup.indepstrength);
  // Place the band; a hold site whose band stands on the site itself is held.
  int32_t cx = -1, cy = -1;
  if (!spawnsquare(player, x, y, mode, sea, cx, cy)) return;
  const int32_t placed = popstr(player, cx, cy, str, percent);
  if (mode == SITEPOP_HOLD && placed > 0 && cx == x && cy == y) setholdit(x, y, 1);
}

static bool oneof(int32_t t, std::initializer_list<int32_t> list) {
  for (int32_t v : list)
    if (t == v) return true;
  return false;
}

constexpr int16_t CLASS_SCOURGELORD = 25;

int32_t lairstate(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t <= 0) return LAIR_NONE;
  const int32_t owner = squares[x][y].owner;
  const bool realowner = owner >= 0 && owner < MAXHUMANSLOTS;
  const int32_t army = squnits[x][y] != 0 ? squares[x][y].defender : -1;
  // Ant hills produce for the Scourge Lord who owns them.
  if (t == TERR_GIANTANTHILLS && realowner) return playerclass[owner] == CLASS_SCOURGELORD ? LAIR_PRODUCING : LAIR_IDLE;
  const int32_t free = realowner ? LAIR_IDLE : LAIR_PRODUCING;
  // Lairs the Empire's armies keep quiet.
  if (oneof(t, {16, TERR_GIANTANTHILLS, 248, 249, 310, 354, 283, 315, 316, 317, 318, 319}))
    return army == PL_EMPIRE ? LAIR_IDLE : free;
  // Strongholds anybody but the Empire keeps quiet.
  if (oneof(t, {20, 21, 207, 83, 124})) return army >= 0 && army != PL_EMPIRE ? LAIR_IDLE : free;
  if (t == TERR_BRIGANDLAIR) return army >= 0 && army != PL_INDEPENDENTS ? LAIR_IDLE : free;
  if (oneof(t, {4, 226, 87, 117, 135, 136, 137, 138, 243, 247, 250})) return free;
  return LAIR_NONE;
}

// A garrison: its population string and sitepop mode.
struct garrison {
  const char *str;
  int32_t mode;
};

static const garrison imperialgarrisons[] = {
    {"c*Captain & 1d6+1*Halberdier & 1d4+1*Crossbowman", SITEPOP_HOLD},
    {"c*Captain & 1d6+1*Halberdier & 1d4+1*Crossbowman", SITEPOP_HOLD},
    {"c*Captain & 1d6+1*Pikeneer", SITEPOP_PLAIN},
    {"c*Captain & 1d6+1*Zweihander", SITEPOP_PLAIN},
    {"c*Captain & 1d4+1*Pikeneer & 1d6+1*Crossbowman", SITEPOP_PLAIN},
    {"c*Captain & 2d4*Crossbowman", SITEPOP_HOLD},
    {"c*Captain & 1d4*Zweihander & 2d4*Crossbowman", SITEPOP_HOLD},
};
static const garrison hoburggarrisons[] = {
    {"c*Burgmann & 1d6+1*Hoburg Crossbow & 1d4+1*Hoburg Soldier", SITEPOP_HOLD},
    {"c*Burgmann & 3d4*Hoburg Pikeneer", SITEPOP_PLAIN},
    {"c*Hogmeister & 1d6+1*Hog Knight", SITEPOP_PLAIN},
};
static const garrison maleficgarrisons[] = {
    {"c*Markmann & 1d6+1*Hobmark Crossbow & 1d4+1*Hobmark Soldier", SITEPOP_HOLD},
    {"c*Markmann & 1d6+1*Hobmark Crossbow & 1d4+1*Hobmark Hammerer", SITEPOP_HOLD},
    {"c*Markmann & 3d4*Hobmark Pikeneer", SITEPOP_PLAIN},
    {"c*Hogmeister & 1d6+1*Hog Knight", SITEPOP_PLAIN},
};
static const garrison othergarrisons[] = {
    {"c*Captain & 1d4*Halberdier & 1d6*Crossbowman", SITEPOP_HOLD},
    {"c*Captain & 1d4*Halberdier & 1d6*Crossbowman", SITEPOP_HOLD},
    {"1d4+1*Cavalryman", SITEPOP_PLAIN},
    {"1d4+1*Cavalryman", SITEPOP_PLAIN},
    {"c*Captain & 1d6+1*Zweihander", SITEPOP_PLAIN},
};

template <size_t N>
static const garrison &drawgarrison(const garrison (&list)[N]) {
  return list[rnd(static_cast<int32_t>(N))];
}

void empiregarrison(int32_t x, int32_t y) {
  const garrison *g;
  if (mapsetup.society == SOC_EMPIRE || mapsetup.society == SOC_DAWNEMPIRE) g = &drawgarrison(imperialgarrisons);
  else if (mapsetup.society == SOC_DAWNHOBURG) g = &drawgarrison(hoburggarrisons);
  else if (mapsetup.society == SOC_DAWNMALEFIC) g = &drawgarrison(maleficgarrisons);
  else g = &drawgarrison(othergarrisons);
  sitepop(PL_EMPIRE, x, y, g->mode, g->str);
}

int32_t changeloyalty(int32_t x, int32_t y, const char *name, int32_t from) {
  logdebug2("changeloyalty %d,%d %d->%d (%s)\n", x, y, from, PL_HADES, name);
  if (x < 0 || y < 0) return 0;
  int32_t changed = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &s = unittab[u];
    if (s.hp <= 0 || s.x != x || s.y != y || s.mnr < 0 || s.mnr >= MAXMONSTERS) continue;
    if (name[0] && strcmp(montab[s.mnr].name, name) != 0) continue;
    if (from == -1 ? s.owner == PL_HADES : s.owner != from) continue;
    s.owner = PL_HADES;
    changed++;
  }
  if (changed > 0) updatesqarmy(x, y);
  return changed;
}
