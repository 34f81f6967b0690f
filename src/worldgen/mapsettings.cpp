#include "worldgen/mapsettings.h"

#include <algorithm>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "world/squares.h"
#include "worldgen/randommap.h"

const society societytab[SOCIETIES + 1] = {
    {"Random", {}},
    {"Dark Ages", {{300, 100}, {304, 50}, {305, -50}, {313, 11}, {325, 10}, {326, -50}}},
    {"Agricultural", {{300, 25}, {305, 200}}},
    {"Empire", {{301, 100}, {304, -50}, {305, -75}}},
    {"Fallen Empire", {{302, 100}, {305, 50}, {321, 100}, {322, 35}, {325, 15}, {314, 9}, {313, 10}, {326, 150}}},
    {"Monarchy", {{303, 100}, {304, 25}}},
    {"Dawn of a New Empire", {{306, 100}, {304, -25}, {305, -50}, {310, 7}, {309, 8}}},
    {"Dawn of a Hoburg Empire", {{306, 100}, {304, -50}, {305, -50}, {307, 500}, {308, 750}, {320, 6}}},
    {"Dawn of a Malefic Hoburg Empire", {{306, 100}, {304, -25}, {305, -50}, {307, 300}, {308, 500}, {320, 6}}},
    {"Fallen Undead Empire", {{302, 100}, {305, 50}, {320, 4}, {322, 25}, {325, 20}, {326, 150}}},
    {"Barbarian Scourge", {{302, 100}, {305, 50}, {320, 4}, {322, 15}, {323, 100}, {326, 100}}},
    {"Dwarf Ages", {{300, 100}, {304, 50}, {305, -50}, {324, 900}, {320, 1}, {326, -50}}},
    {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", {}},
};

const mapsize mapsizes[MAPSIZES] = {
    {"Small", 40, 28}, {"Medium", 50, 36}, {"Large", 60, 44}, {"Huge", 70, 52}, {"Enormous", 80, 60},
};

int32_t northpart = -1;
int32_t southpart = -1;
int32_t mapsizechoice = MAPSIZE_MEDIUM;
int32_t startchoice = STARTPOS_CLUSTERED;
int32_t wilderoption = 0;
int32_t scoregraphsoption = 0;
int32_t (*customizeworldscreen)() = nullptr;

// The keys that may turn a society into another when a game starts, in the
// order they are tried, with their chance in percent.
struct substitution {
  int32_t key;
  int32_t percent;
};
static constexpr substitution substitutions[] = {
    {SOCFX_BECOMES10, 10}, {SOCFX_BECOMES15, 15}, {SOCFX_BECOMES20, 20}, {SOCFX_BECOMES30, 30}, {SOCFX_BECOMES50, 50},
};

static constexpr int32_t PART_MAX = 100;

int32_t getsocietyfx(int32_t soc, int32_t key) {
  if (soc < 0 || soc >= SOCIETIES) return 0;
  for (const auto &pair : societytab[soc].fx) {
    if (pair[0] == 0) return 0;
    if (pair[0] == key) return pair[1];
  }
  return 0;
}

void mapsettingsdefaults() {
  mapsetup.society = static_cast<int16_t>(cmdsociety < 0 ? SOC_RANDOM : std::min<int32_t>(cmdsociety, SOCIETIES - 1));
  startchoice = std::clamp(clusterstart, STARTPOS_RANDOM, STARTPOS_WESTEAST);
  // A world from a map file keeps the switch's start of teams together; the
  // settings screen of a random world decides afresh.
  if (clusterstart > 0) mapsetup.setupflags |= SETUP_CLUSTERSTART;
  wilderoption = wilder != 0;
  // A map's world takes the command line's strength; a random world's is
  // settled again when the choices are applied.
  mapsetup.indepstrength = wilderoption ? 2 : 1;
  northpart = cmdnorthpart;
  southpart = cmdsouthpart;
}

void setmapparts(int32_t north, int32_t south) {
  north = std::min(north, PART_MAX);
  south = std::min(south, PART_MAX);
  if (south < 0 && north >= 0) south = SOUTHPART_DEFAULT;
  if (north < 0 && south >= 0) north = NORTHPART_DEFAULT;
  if (north >= 0) south = std::min(south, PART_MAX - north);
  northpart = north < 0 ? -1 : north;
  southpart = south < 0 ? -1 : south;
}

int32_t customizeworld() {
  // The first choices: the command line's size, else medium, and the score
  // graphs when the command line asked for them.
  const bool cmdsize = randommapw > 0 || randommaph > 0;
  mapsizechoice = cmdsize ? MAPSIZE_CMDLINE : MAPSIZE_MEDIUM;
  if (scoregraphs) scoregraphsoption = 1;
  // Automatic mode draws one of the two largest sizes, sometimes a wilder
  // world; otherwise the player settles the world on its screen, and may back
  // out, unless the command line or the lobby has settled it.
  if (autorun) {
    mapsizechoice = MAPSIZE_HUGE + rnd(2);
    if (rnd(100) <= 24) wilderoption = 1;
  } else if ((!cmdsize || cmdsociety < 0) && !lobbygame && customizeworldscreen && !customizeworldscreen()) {
    loadmapname[0] = '\0';
    return 0;
  }
  return applymapsettings();
}

int32_t applymapsettings() {
  mapsetup.setupflags &= static_cast<int16_t>(~(SETUP_CLUSTERSTART | SETUP_WESTEAST));
  if (startchoice == STARTPOS_CLUSTERED) mapsetup.setupflags |= SETUP_CLUSTERSTART;
  else if (startchoice == STARTPOS_WESTEAST) mapsetup.setupflags |= SETUP_WESTEAST;
  mapsetup.indepstrength = wilderoption ? 2 : 1;
  // A drawn society may turn into a variant even when variants are chosen
  // by hand.
  const bool drawn = mapsetup.society == SOC_RANDOM;
  if (drawn) mapsetup.society = static_cast<int16_t>(SOC_RANDOMFIRST + rnd(SOC_RANDOMCOUNT));
  if (drawn || !subsoc)
    for (const substitution &s : substitutions) {
      const int32_t v = getsocietyfx(mapsetup.society, s.key);
      if (v > 0 && rnd(100) < s.percent) mapsetup.society = static_cast<int16_t>(v);
    }
  int32_t w = randommapw, h = randommaph;
  if (mapsizechoice >= 0 && mapsizechoice < MAPSIZES) {
    w = mapsizes[mapsizechoice].w + rnd(3) - 1;
    h = mapsizes[mapsizechoice].h + rnd(3) - 1;
  }
  worldw = std::clamp(w, RANDOMMAP_MINSIZE, RANDOMMAP_MAXW);
  worldh = std::clamp(h, RANDOMMAP_MINSIZE, RANDOMMAP_MAXH);
  logdebug1("world customized: spec %d\n", mapsetup.setupflags);
  return 1;
}
