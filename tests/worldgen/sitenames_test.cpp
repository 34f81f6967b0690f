/*
 * Checks the names given to squares, mostly against the lists in nametab and not against fixed
 * spellings. parse splits one list entry, eachentry runs it over a list and namesof gathers the
 * results into sets, in which the tests look up what makesitename and randomplacename return.
 * nametab must be filled before the tests run, and those that need a certain kind of entry skip
 * themselves when the lists have none. Tests of random names seed the generator first and often
 * repeat over many seeds, so that a name which may appear can be told from one that must not.
 */
#include "worldgen/sitenames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "genworld.h"
#include "units/names.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// A list entry taken apart: its condition letter (0 none), name and alias.
struct placeentry {
  char cond;
  std::string name, alias;
  // Kept apart from alias because an entry that ends in ";" has an alias that is empty but
  // present.
  bool hasalias;
};

// "(s)Foo;Bar" gives condition s, name Foo and alias Bar. The tests on the first characters run
// left to right and stop at the terminator, so very short entries are not read past their end.
placeentry parse(const char *entry) {
  placeentry e{0, entry, "", false};
  if (entry[0] == '(' && entry[1] && entry[2] == ')') {
    e.cond = entry[1];
    e.name = entry + 3;
  }
  const size_t semi = std::string(entry).find(';');
  if (semi != std::string::npos) {
    e.hasalias = true;
    e.alias = std::string(entry).substr(semi + 1);
    // The ";" is looked for again because semi counts from the start of the entry, while name may
    // already have lost the three characters of its condition. Only the first ";" splits: "A;B;C"
    // has the alias "B;C".
    e.name = e.name.substr(0, e.name.find(';'));
  }
  return e;
}

template <typename F>
void eachentry(int32_t list, F f) {
  // A list ends at a null, at the entry "end" or at MAXNAMELIST, whichever comes first. The null
  // test has to stand before strcmp.
  for (int32_t i = 0; i < MAXNAMELIST && nametab[list][i] && strcmp(nametab[list][i], "end") != 0; i++)
    f(parse(nametab[list][i]));
}

// Pass 0 for the names without a condition. Aliases are not collected, and a name listed twice is
// held once.
std::set<std::string> namesof(int32_t list, char cond) {
  std::set<std::string> out;
  eachentry(list, [&](const placeentry &e) {
    if (e.cond == cond) out.insert(e.name);
  });
  return out;
}

// The buffer starts out unset, so makesitename has to write an empty string even where a square
// gets no name.
std::string sitename(int32_t x, int32_t y) {
  char out[SITENAME_SIZE];
  makesitename(x, y, out);
  return out;
}

}  // namespace

TEST(Sitenames, NamesByTerrain) {
  const struct {
    int16_t terrain;
    const char *prefix;  // nullptr: no name at all
  } cases[] = {
      {TERR_PLAIN, nullptr},        {TERR_FOREST, nullptr},          {TERR_ANCIENTFOREST, "!1"},
      {TERR_GUARDTOWER, "!!"},      {TERR_GUARDTOWER2, "!!"},        {TERR_CASTLE, "!!"},
      {TERR_OLDCASTLERUIN, "!!"},   {TERR_INFERNALTOWER, "!!"},      {TERR_CAPITOLIUM, "!9"},
      {TERR_HAUNTEDCAPITOLIUM, "!9"}, {TERR_CAPITOLIUM2, "!9"},      {TERR_CAPITAL, ""},
      {TERR_CITY, ""},              {TERR_TOWN, ""},                 {TERR_HAMLET, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.terrain);
    makeworld({{30, 30, TERR_PLAIN}});
    squares[10][10].terrain = c.terrain;
    seedworld(71);
    const std::string name = sitename(10, 10);
    if (!c.prefix) {
      EXPECT_EQ(name, "");
      continue;
    }
    // Strictly longer, so a marker alone is not enough and a terrain without a marker must still
    // get a name.
    ASSERT_GT(name.size(), strlen(c.prefix));
    EXPECT_EQ(name.compare(0, strlen(c.prefix), c.prefix), 0) << name;
    // The comparison above passes for any name when the prefix is empty, so unmarked names need
    // this check of their own.
    if (!*c.prefix) {
      EXPECT_NE(name[0], '!') << name;
    }
  }
}

TEST(Sitenames, InfernalCitadelsHaveFixedNames) {
  const char *const names[] = {"!!Citadel of Belphegor", "!!Citadel of Sin",    "!!Citadel of Abaddon",
                               "!!Citadel of Buer",      "!!Citadel of Geryon", "!!Citadel of the Dead"};
  makeworld({{30, 30, TERR_PLAIN}});
  // The six citadels are numbered in a row in the order of names. No seed is set, as the name
  // depends on the terrain alone.
  for (int32_t i = 0; i < 6; i++) {
    squares[5][5].terrain = static_cast<int16_t>(TERR_INFERNALCITADEL + i);
    EXPECT_EQ(sitename(5, 5), names[i]);
  }
}

TEST(Sitenames, NoNameOffTheMapOrWithoutTerrain) {
  makeworld({{10, 10, TERR_PLAIN}});
  squares[3][3].terrain = -1;
  seedworld(72);
  const randstate s = rndstate();
  EXPECT_EQ(sitename(3, 3), "");
  EXPECT_EQ(sitename(-1, 3), "");
  // Rows run from 0 to 9, so 10 is the first one off the map.
  EXPECT_EQ(sitename(3, 10), "");
  EXPECT_EQ(drawssince(s), 0);
}

TEST(Sitenames, NamesAreUniqueOnTheMap) {
  // Forty names are drawn below; with at least 60 to choose from, a repeat cannot be blamed on the
  // list running out.
  if (namesof(NL_CITIES, 0).size() < 60) GTEST_SKIP() << "too few city names";
  makeworld({{40, 40, TERR_PLAIN}});
  std::set<std::string> seen;
  seedworld(73);
  for (int32_t i = 0; i < 40; i++) {
    squares[i][i].terrain = TERR_CITY;
    const std::string name = sitename(i, i);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(seen.insert(name).second) << name;
    // The test stores the name itself, since sitename only returns it. Later calls can treat a
    // name as taken only if it stands on the map.
    snprintf(squares[i][i].name, sizeof squares[i][i].name, "%s", name.c_str());
  }
}

TEST(Sitenames, ConditionalNamesSuitTheSquare) {
  const std::set<std::string> hot = namesof(NL_CITIES, 's'), cold = namesof(NL_CITIES, 'n'),
                              coast = namesof(NL_CITIES, 'c');
  if (hot.empty() && cold.empty()) GTEST_SKIP() << "no conditional city names";
  const struct {
    int16_t temp;
    bool hot, cold;
  } cases[] = {{25, false, false}, {70, true, false}, {-10, false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.temp);
    bool sawhot = false, sawcold = false;
    makeworld({{20, 20, TERR_PLAIN}});
    squares[10][10].terrain = TERR_CITY;
    squares[10][10].temp = c.temp;
    for (uint32_t seed = 1; seed <= 300; seed++) {
      seedworld(seed);
      char out[SITENAME_SIZE];
      // Called directly and not through makesitename, so that every draw is from the list the
      // three sets were built from.
      randomplacename(NL_CITIES, 10, 10, out, sizeof out);
      sawhot = sawhot || hot.count(out);
      sawcold = sawcold || cold.count(out);
      EXPECT_EQ(coast.count(out), 0u) << out;  // a land square is no coast
    }
    // The skip above needs both sets empty, so one of them may still be empty here, and then its
    // names could never be seen.
    if (!hot.empty()) {
      EXPECT_EQ(sawhot, c.hot);
    }
    if (!cold.empty()) {
      EXPECT_EQ(sawcold, c.cold);
    }
  }
}

TEST(Sitenames, HarboursOftenTakeSeaNames) {
  const std::set<std::string> cities = namesof(NL_CITIES, 0), ports = namesof(NL_PORTCITIES, 0);
  if (cities.empty() || ports.empty()) GTEST_SKIP() << "no place names";
  int32_t fromports = 0, fromcities = 0;
  makeworld({{20, 20, TERR_PLAIN}});
  paint(11, 0, 9, 20, TERR_SHALLOWSEA);
  squares[11][10].terrain = TERR_PORTWEST;
  for (uint32_t seed = 1; seed <= 200; seed++) {
    seedworld(seed);
    const std::string name = sitename(11, 10);
    // A name found in both lists does not show where it came from and counts for neither side.
    // Each list must still supply more than a quarter of the 200 names.
    fromports += ports.count(name) && !cities.count(name);
    fromcities += cities.count(name) && !ports.count(name);
  }
  EXPECT_GT(fromports, 50);
  EXPECT_GT(fromcities, 50);
}

TEST(Sitenames, AliasesKeepTheMarker) {
  const char *withalias = nullptr, *without = nullptr;
  for (int32_t l = 0; l < NAMELISTS && !(withalias && without); l++)
    for (int32_t i = 0; i < MAXNAMELIST && nametab[l][i] && strcmp(nametab[l][i], "end") != 0; i++) {
      const placeentry e = parse(nametab[l][i]);
      // Entries with a condition are passed over, so that without can be used whole as a name,
      // with no "(s)" in front.
      if (e.cond) continue;
      if (e.hasalias && !withalias) withalias = nametab[l][i];
      if (!e.hasalias && !without) without = nametab[l][i];
    }
  if (!withalias) GTEST_SKIP() << "no entry with a second form";
  const placeentry e = parse(withalias);
  const struct {
    std::string in, out;
  } cases[] = {
      {e.name, e.alias},
      {"!!" + e.name, "!!" + e.alias},
      {"!7" + e.name, "!7" + e.alias},
      {"!x" + e.name, "!x" + e.name},  // "!" alone is the marker; "x..." is no name of the lists
      {"No Such Place Anywhere", "No Such Place Anywhere"},
      {"", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    char out[SITENAME_SIZE];
    namealias(c.in.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), c.out);
  }
  if (without) {
    char out[SITENAME_SIZE];
    const std::string name = std::string("!!") + without;
    namealias(name.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), name);
  }
  // Room for three characters and the terminator: the marker "!!" and the first letter of the
  // alias. The result must be cut there and still be terminated.
  char small[4];
  namealias(("!!" + e.name).c_str(), small, sizeof small);
  EXPECT_EQ(strlen(small), 3u);
}

TEST(Sitenames, HauntedCitiesCarryTheSecondForm) {
  std::set<std::string> firsts, seconds;
  for (const int32_t list : {NL_CITIES, NL_PORTCITIES})
    eachentry(list, [&](const placeentry &e) {
      if (e.hasalias) {
        firsts.insert(e.name);
        seconds.insert(e.alias);
      }
    });
  if (seconds.empty()) GTEST_SKIP() << "no city with a second form";
  int32_t ghostly = 0;
  makeworld({{20, 20, TERR_PLAIN}});
  squares[10][10].terrain = TERR_HAUNTEDCITY;
  for (uint32_t seed = 1; seed <= 200; seed++) {
    seedworld(seed);
    // One name can be the first form of one entry and the second form of another; such a name is
    // allowed, as are names with no second form at all.
    const std::string name = sitename(10, 10);
    // Never the first form of a name that has a second one.
    EXPECT_FALSE(firsts.count(name) && !seconds.count(name)) << name;
    ghostly += seconds.count(name) > 0;
  }
  EXPECT_GT(ghostly, 0);
}
