// The designed content that the roaming rules and the computer players read
// from the template table: the terrain tastes of the wild families, the
// wanderer kinds and their homes, and the hints a computer player buys,
// leads and leaves its troops by. Players must never be handed a commander
// that wanders off on its own (the Grand Master's crusade apart).
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "support/unitfixture.h"
#include "turn/heroes.h"
#include "units/fx.h"
#include "units/montab.h"

using RoamingContent = unitworld;

namespace {

// Picture labels (the section's line in monstersprites.txt, counted from 1)
// of the families that the population sets loose as independents.
constexpr int32_t WILDLABELS[] = {2, 5, 6, 7, 8, 9, 10, 12, 14, 15};  // folk ... horrors
constexpr int32_t FX_DRAWNTO = 815;  // the montag of the prey a hunter is drawn to
constexpr int32_t FX_WANDERERS[] = {1209, 1210, 1211, 1212, 1213};  // wander, indwander, infwander, hadeswander, celwander
constexpr int32_t ATTACK_SIEGE = 13;  // the siegeweapon attack kind

constexpr uint64_t LOVES[] = {MV_FOREST1, MV_SWAMP1,  MV_MOUNTAIN1, MV_MINES1,   MV_ANCFOREST1,
                              MV_DEADFOREST1, MV_JUNGLE1, MV_SOUTH1, MV_NORTH1, MV_GATES1,
                              MV_TEMPLE1, MV_MONEY1,  MV_COASTAL,   MV_NONRUIN1};
constexpr uint64_t LIKES[] = {MV_FOREST2, MV_SWAMP2,   MV_DESERT2, MV_SAVANNA2, MV_MOUNTAIN2,
                              MV_DEADFOREST2, MV_JUNGLE2, MV_TEMPLE2, MV_SOUTH2, MV_MONEY2,
                              MV_CITADEL2, MV_VOID2, MV_HORROR, MV_AGGRESSIVE};

// The id of an ability keyword, for names held in tables of cases.
int32_t fxnamed(const char *name) {
  for (const namedability &a : fxnames)
    if (strcmp(a.name, name) == 0) return a.id;
  ADD_FAILURE() << "no ability is called " << name;
  return -1;
}

bool wild(int32_t m) {
  const int32_t label = monsprorig[m] / MONLABELSTEP;
  for (int32_t l : WILDLABELS)
    if (label == l) return true;
  return false;
}

bool tasteful(int32_t m) {
  for (uint64_t b : LOVES)
    if (montab[m].move & b) return true;
  for (uint64_t b : LIKES)
    if (montab[m].move & b) return true;
  return monability(m, fxnamed("lovesterr")) != 0 || monability(m, fxnamed("likesterr")) != 0 ||
         monability(m, fxnamed("hatesterr")) != 0;
}

int32_t countwith(uint64_t movebits) {
  int32_t n = 0;
  for (int32_t m = 0; m <= monlast; m++) n += (montab[m].move & movebits) != 0;
  return n;
}

int32_t countwithability(int32_t id) {
  int32_t n = 0;
  for (int32_t m = 0; m <= monlast; m++) n += monability(m, id) != 0;
  return n;
}

// Every row of a name, the case ignored as the game finds class templates.
std::vector<int32_t> rowsnamed(const char *name) {
  std::vector<int32_t> rows;
  for (int32_t m = 0; m <= monlast; m++)
    if (strcasecmp(montab[m].name, name) == 0) rows.push_back(m);
  return rows;
}

bool builtinclass(int32_t cl) { return cl >= 1 && cl <= classlast && classtab[cl].hometerr != CLASSEND_HOMETERR; }

// The commanders a class hands its player: its main commander, the bare
// names of its start army, its recruitment list's commander offers and its
// heroes.
std::vector<std::string> classcommanders(int32_t cl) {
  std::vector<std::string> names;
  const classdef &c = classtab[cl];
  if (c.maincom[0]) names.push_back(c.maincom);
  for (const auto &line : c.startunits) {
    if (!line[0]) break;
    if (!isdigit(static_cast<unsigned char>(line[0]))) names.push_back(line);
  }
  for (const recruitrec &r : recruittab[cl]) {
    if (!r.name[0]) break;
    if (r.nbr == -1) names.push_back(r.name);
  }
  for (const classhero &h : herotab[cl]) {
    if (!h.name[0]) break;
    names.push_back(h.name);
  }
  return names;
}

// The highest value of an ability among the commanders a class can have.
int32_t bestcommanderability(int32_t cl, int32_t id) {
  int32_t best = 0;
  for (const std::string &name : classcommanders(cl))
    for (int32_t m : rowsnamed(name.c_str())) best = std::max(best, monability(m, id));
  return best;
}

}  // namespace

TEST_F(RoamingContent, WildFamiliesCarryTheirTastes) {
  int32_t n = 0;
  for (int32_t m = 0; m <= monlast; m++) n += wild(m) && tasteful(m);
  EXPECT_GE(n, 400);
  for (uint64_t b : LOVES) EXPECT_GE(countwith(b), 3) << std::hex << b;
  for (uint64_t b : LIKES) EXPECT_GE(countwith(b), 3) << std::hex << b;
  for (const char *req : {"lovesterr", "likesterr", "hatesterr"}) EXPECT_GE(countwithability(fxnamed(req)), 3) << req;
  EXPECT_GE(countwith(MV_STRAY), 20);
  EXPECT_GE(countwith(MV_WINTERIDLE), 5);
  // Whoever walks the desert at ease lives there: every other unit hates it.
  for (int32_t m = 0; m <= monlast; m++)
    if ((montab[m].move & MV_DESERT) && !(montab[m].move & (MV_STATIONARY | MV_IMMOBILE))) {
      EXPECT_TRUE(montab[m].move & MV_DESERT3) << montab[m].name;
    }
  // Sleepers of the winter are beasts.
  for (int32_t m = 0; m <= monlast; m++)
    if (montab[m].move & MV_WINTERIDLE) {
      EXPECT_TRUE(montab[m].spec & SPEC_ANIMAL) << montab[m].name;
    }
}

TEST_F(RoamingContent, HuntersHavePrey) {
  std::set<int32_t> tags;
  for (int32_t m = 0; m <= monlast; m++)
    if (monability(m, fxnamed("montag")) > 0) tags.insert(monability(m, fxnamed("montag")));
  int32_t hunters = 0;
  for (int32_t m = 0; m <= monlast; m++) {
    const int32_t prey = monability(m, FX_DRAWNTO);
    if (prey == 0) continue;
    SCOPED_TRACE(montab[m].name);
    EXPECT_TRUE(tags.count(prey)) << "no template carries montag " << prey;
    EXPECT_EQ(monability(m, fxnamed("montag")), 0) << "a hunter that is its own prey never leaves its square";
    hunters++;
  }
  EXPECT_GE(hunters, 3);
}

TEST_F(RoamingContent, EveryWandererKindHasAWanderer) {
  for (int32_t kind = 1; kind <= 21; kind++) {
    SCOPED_TRACE(kind);
    bool found = false;
    for (int32_t m = 0; m <= monlast && !found; m++)
      for (int32_t id : FX_WANDERERS) found = found || monability(m, id) == kind;
    EXPECT_TRUE(found);
  }
  const std::vector<int32_t> master = rowsnamed("Grand Master");
  ASSERT_FALSE(master.empty());
  for (int32_t m : master) EXPECT_EQ(monability(m, fxnamed("wander")), 2);
  for (const char *leader : {"Greater Devil", "Devil", "Frost Fiend", "Bone Devil", "Demon Knight", "Disease Demon"})
    for (int32_t m : rowsnamed(leader)) EXPECT_EQ(monability(m, fxnamed("wander")), 6) << leader;
  for (int32_t m : rowsnamed("Pirate Captain")) EXPECT_EQ(monability(m, fxnamed("indwander")), 16);
}

TEST_F(RoamingContent, DragonsKeepHomesNearby) {
  int32_t dragons = 0;
  for (int32_t m = 0; m <= monlast; m++) {
    if (monability(m, fxnamed("dragon")) < 1) continue;
    SCOPED_TRACE(montab[m].name);
    dragons++;
    EXPECT_EQ(monability(m, fxnamed("indwander")), 9);
    EXPECT_GE(monability(m, fxnamed("wanderrest")), 30);
    EXPECT_LE(monability(m, fxnamed("wanderrest")), 80);
    EXPECT_GE(monability(m, fxnamed("wandermaxdist")), 3);
    EXPECT_LE(monability(m, fxnamed("wandermaxdist")), 8);
  }
  EXPECT_EQ(dragons, 26);
}

TEST_F(RoamingContent, PlayersAreGivenNoCommanderThatWandersOff) {
  for (int32_t cl = 1; builtinclass(cl); cl++)
    for (const std::string &name : classcommanders(cl)) {
      if (strcasecmp(name.c_str(), "Grand Master") == 0) continue;
      const std::vector<int32_t> rows = rowsnamed(name.c_str());
      EXPECT_FALSE(rows.empty()) << classtab[cl].name << ": " << name;
      for (int32_t m : rows) EXPECT_EQ(monability(m, fxnamed("wander")), 0) << classtab[cl].name << ": " << name;
    }
}

TEST_F(RoamingContent, ComputerPlayersCanUseWhatTheyBuy) {
  for (int32_t cl = 1; builtinclass(cl); cl++)
    for (const recruitrec &r : recruittab[cl]) {
      if (!r.name[0]) break;
      SCOPED_TRACE(testing::Message() << classtab[cl].name << ": " << r.name);
      for (int32_t m : rowsnamed(r.name)) {
        bool siege = false;
        for (const monattack &a : montab[m].weapons) siege = siege || a.kind == ATTACK_SIEGE;
        if (siege) {
          EXPECT_EQ(monability(m, fxnamed("aihold")), 1);
        }
        if (monability(m, fxnamed("ship")) > 0) {
          EXPECT_GT(monability(m, fxnamed("transport")), 0);
        }
        EXPECT_GE(monability(m, fxnamed("aimaxshop")), -1);
        // A troop that wants a leader of some power finds one among the
        // class's own commanders, or the computer never buys it.
        const char *levels[] = {"aipowcom1", "aipowcom2", "aipowcom3"};
        for (int32_t level = 0; level < 3; level++) {
          const int32_t power = monability(m, fxnamed(levels[level]));
          if (power > 0) {
            EXPECT_GT(bestcommanderability(cl, power), level) << levels[level] << "=" << power;
          }
        }
      }
    }
  for (int32_t m = 0; m <= monlast; m++)
    if (monability(m, fxnamed("ship")) > 0) {
      EXPECT_GT(monability(m, fxnamed("transport")), 0) << montab[m].name;
    }
}

TEST_F(RoamingContent, GroveClassesHaveSpawnBoosters) {
  const struct {
    const char *kin;
    const char *spawn;
  } kinds[] = {{"Minotaur", "minospawn"}, {"Centaur", "centspawn"}, {"Satyr", "satyrspawn"}};
  for (int32_t cl = 1; builtinclass(cl); cl++)
    for (const auto &k : kinds) {
      bool recruits = false;
      for (const recruitrec &r : recruittab[cl]) {
        if (!r.name[0]) break;
        recruits = recruits || (r.nbr != -1 && strncmp(r.name, k.kin, strlen(k.kin)) == 0);
      }
      if (recruits) {
        EXPECT_GT(bestcommanderability(cl, fxnamed(k.spawn)), 0) << classtab[cl].name << ": " << k.spawn;
      }
    }
}
