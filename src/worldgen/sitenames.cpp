#include "worldgen/sitenames.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "units/names.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/worldterrains.h"

static constexpr int NAMEPART_SIZE = 256;
static constexpr int SITENAME_MAXLEN = 99;  // a formatted name keeps at most this many characters

// The infernal citadels 60..65 carry fixed names.
static const char *const citadelnames[] = {
    "!!Citadel of Belphegor", "!!Citadel of Sin",    "!!Citadel of Abaddon",
    "!!Citadel of Buer",      "!!Citadel of Geryon", "!!Citadel of the Dead",
};

// Does the square meet the condition letter of a conditional entry.
static bool suits(char cond, int32_t x, int32_t y) {
  switch (cond) {
    case 'c': return coastnorth(x, y) || coastsouth(x, y) || coasteast(x, y) || coastwest(x, y);
    case 's': return onmap(x, y) && squares[x][y].temp > 49;
    case 'n': return onmap(x, y) && squares[x][y].temp < 1;
    default: return true;
  }
}

void randomplacename(int32_t list, int32_t x, int32_t y, char *out, int32_t size) {
  if (size < 1) return;
  out[0] = '\0';
  char entry[PERSONALNAME_SIZE];
  for (int32_t i = 0; i < PLACENAME_DRAWS; i++) {
    randomname(list, entry);
    // "(c)name" and its like suit only some squares.
    const bool conditional = entry[0] == '(' && entry[1] != '\0' && entry[2] == ')';
    if (!conditional) {
      snprintf(out, size, "%s", entry);
      return;
    }
    if (suits(entry[1], x, y)) {
      snprintf(out, size, "%s", entry + 3);
      return;
    }
  }
}

namespace {
// What the first entry of the lists that carries a name says of it: whether
// it has a second form, and that form.
struct aliasentry {
  bool found;
  std::string alias;
};

// The lists never change, so every name's first entry is looked up once.
const std::unordered_map<std::string, aliasentry> &aliasindex() {
  static const std::unordered_map<std::string, aliasentry> index = [] {
    std::unordered_map<std::string, aliasentry> firsts;
    char part[NAMEPART_SIZE], alias[NAMEPART_SIZE];
    for (int32_t l = 0; l < NAMELISTS; l++)
      for (int32_t i = 0; i < MAXNAMELIST; i++) {
        const char *entry = nametab[l][i];
        if (!entry || strcmp(entry, "end") == 0) break;
        const int found = splitstring(entry, ";", part, sizeof part, alias, sizeof alias);
        firsts.try_emplace(part, aliasentry{found != 0, alias});
      }
    return firsts;
  }();
  return index;
}
}  // namespace

void namealias(const char *name, char *out, int32_t size) {
  if (size < 1) return;
  snprintf(out, size, "%s", name);
  int32_t prefix = 0;
  if (name[0] == '!') prefix = isdigit(static_cast<unsigned char>(name[1])) || name[1] == '!' ? 2 : 1;
  const auto &index = aliasindex();
  const auto first = index.find(name + prefix);
  if (first != index.end() && first->second.found)
    snprintf(out, size, "%.*s%s", static_cast<int>(prefix), name, first->second.alias.c_str());
}

// While the sites of a world are named in a row, the names on the map with
// how many squares carry each, so that a new name is not looked for square
// by square over the whole world.
static std::map<std::string, int32_t> namesinuse;
static bool namesindexed;

void startsitenames() {
  namesinuse.clear();
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].name[0]) namesinuse[squares[x][y].name]++;
  namesindexed = true;
}

void endsitenames() {
  namesinuse.clear();
  namesindexed = false;
}

void setsitename(int32_t x, int32_t y, const char *name) {
  char *own = squares[x][y].name;
  if (namesindexed && own[0]) {
    const auto was = namesinuse.find(own);
    if (was != namesinuse.end() && --was->second == 0) namesinuse.erase(was);
  }
  snprintf(own, sizeof squares[x][y].name, "%s", name);
  if (namesindexed && own[0]) namesinuse[own]++;
}

static bool nameonmap(const char *name) {
  if (namesindexed) return namesinuse.count(name) > 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (strcmp(squares[x][y].name, name) == 0) return true;
  return false;
}

// The name list of the square's site and the marker its names carry; false
// when the site has no name.
static bool sitenaming(int32_t t, int32_t x, int32_t y, int32_t &list, const char *&marker) {
  marker = "!!";
  switch (t) {
    case TERR_ANCIENTFOREST: list = NL_FORESTS; marker = "!1"; return true;
    case TERR_GUARDTOWER:
    case TERR_GUARDTOWER2: list = NL_TOWERS; return true;
    case TERR_CASTLE:
    case TERR_OLDCASTLERUIN: list = NL_CASTLES; return true;
    case TERR_INFERNALTOWER: list = NL_INFERNALTOWERS; return true;
    case TERR_CAPITOLIUM:
    case TERR_HAUNTEDCAPITOLIUM:
    case TERR_CAPITOLIUM2: list = NL_CAPITALS; marker = "!9"; return true;
    case TERR_CAPITAL: list = NL_CAPITALS; marker = ""; return true;
    default: break;
  }
  if (t != TERR_HAUNTEDCITY && !terrainhas(t, TSPEC_CITYNAME)) return false;
  // Harbour towns often have names of the sea.
  list = issea(x, y) && rnd(100) <= 49 ? NL_PORTCITIES : NL_CITIES;
  marker = "";
  return true;
}

void makesitename(int32_t x, int32_t y, char out[SITENAME_SIZE]) {
  out[0] = '\0';
  const int32_t t = sqterrain(x, y);
  if (t < 1) return;
  if (t >= TERR_INFERNALCITADEL && t <= TERR_INFERNALCITADELLAST) {
    snprintf(out, SITENAME_SIZE, "%s", citadelnames[t - TERR_INFERNALCITADEL]);
    return;
  }
  int32_t list;
  const char *marker;
  if (!sitenaming(t, x, y, list, marker)) return;
  // A name already on the map is drawn again; the last draw stays in any case.
  char name[SITENAME_SIZE];
  for (int32_t i = 0; i < SITENAME_DRAWS; i++) {
    randomplacename(list, x, y, name, sizeof name);
    if (name[0] == '\0') {
      out[0] = '\0';
      return;
    }
    snprintf(out, SITENAME_MAXLEN + 1, "%s%s", marker, name);
    if (!nameonmap(out)) break;
  }
  // The ghostly city carries the second form of its name.
  if (t == TERR_HAUNTEDCITY) {
    snprintf(name, sizeof name, "%s", out);
    namealias(name, out, SITENAME_SIZE);
  }
}
