// The recruitment lists the program is built with: the Baron's list and the
// special locations exactly as designed, the telling records of the other
// classes, the counts, every name and limiter, and the rules the lists were
// designed by (what every citadel can recruit, one-off and commander offers,
// prices, temples, libraries, priests, human recruits and the bits that only
// one class uses), and the class listing of the program.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "support/runprogram.h"
#include "units/fx.h"
#include "units/montab.h"

namespace {

constexpr int32_t BUILTINCLASSES = 30;
constexpr int32_t ATTACK_SIEGE = 13;
constexpr int32_t PRIESTLEVEL = 525;
constexpr int32_t ANY = -99999;  // a field the design leaves open

struct row {
  const char *name;
  int32_t chance, nbr, gold, goldrand, iron, kind;
};

std::vector<const recruitrec *> listof(int32_t cl) {
  std::vector<const recruitrec *> out;
  for (const recruitrec &r : recruittab[cl]) {
    if (r.name[0] == 0) break;
    out.push_back(&r);
  }
  return out;
}

std::vector<std::string> limitersof(const recruitrec &r) {
  std::vector<std::string> out;
  for (const auto &l : r.limiter) {
    if (l[0] == 0) break;
    out.push_back(l);
  }
  return out;
}

bool haslimiter(const recruitrec &r, char prefix) {
  for (const std::string &l : limitersof(r))
    if (l[0] == prefix) return true;
  return false;
}

const monster &templateof(const char *name) {
  const int32_t m = mn2n(name, 0);
  EXPECT_GE(m, 0) << name;
  return montab[m < 0 ? 0 : m];
}

int32_t ability(const monster &m, int32_t id) {
  for (const fxpair &p : m.fx) {
    if (p.id == 0) break;
    if (p.id == id) return p.value;
  }
  return 0;
}

// The bits that make an offer depend on more than its chance.
constexpr int32_t CONDITIONS = RK_PRIEST2 | RK_PRIEST3 | RK_NOTFORESTCIT | RK_FORGE | RK_GEMS | RK_NOTSKY |
                               RK_GEMSOWNED | RK_UNIQUELINE;

// Offered every month at every citadel of the class, bought outright.
bool everycitadel(int32_t cl, const recruitrec &r) {
  if (r.chance < 100 || (r.kind & CONDITIONS) || r.recterr != -1 || r.nbr < 1) return false;
  if (haslimiter(r, '+') || haslimiter(r, '-') || haslimiter(r, '=')) return false;
  return !(r.kind & RK_HUMAN) || getclassfx(cl, classfxkey("humancost"), 0) < 999;
}

void expectrow(const recruitrec &r, const row &want) {
  SCOPED_TRACE(want.name);
  EXPECT_STREQ(r.name, want.name);
  const int32_t got[] = {r.chance, r.nbr, r.gold, r.goldrand, r.iron, r.kind};
  const int32_t expected[] = {want.chance, want.nbr, want.gold, want.goldrand, want.iron, want.kind};
  const char *fields[] = {"chance", "nbr", "gold", "goldrand", "iron", "kind"};
  for (int k = 0; k < 6; k++)
    if (expected[k] != ANY) {
      EXPECT_EQ(got[k], expected[k]) << fields[k];
    }
}

// The class parameters read below answer for the classes counted in use.
class RecruitLists : public ::testing::Test {
 protected:
  void SetUp() override { countclasses(); }
};

TEST_F(RecruitLists, CountsPerListAndInAll) {
  int32_t total = 0, longest = 0, longestclass = 0;
  for (int32_t cl = 0; cl < MAXCLASSES; cl++) {
    const int32_t n = static_cast<int32_t>(listof(cl).size());
    SCOPED_TRACE(cl);
    if (cl == 0 || cl > BUILTINCLASSES) {
      EXPECT_EQ(n, 0);
    } else {
      EXPECT_GE(n, 9);
    }
    // Every compiled list keeps its end mark.
    EXPECT_LT(n, MAXRECRUITS);
    total += n;
    if (n > longest) longest = n, longestclass = cl;
  }
  EXPECT_EQ(total, 396);
  EXPECT_EQ(listof(1).size(), 26u);
  EXPECT_EQ(longest, 46);
  EXPECT_EQ(longestclass, 13);
}

TEST_F(RecruitLists, TheBaronsListAsDesigned) {
  const row rows[] = {
      {"Spearman", 100, 5, 50, 0, 0, 0x0},       {"Swordsman", 100, 5, 50, 0, 10, 0x0},
      {"Crossbowman", 100, 5, 50, 0, 5, 0x0},    {"Heavy Infantry", 100, 5, 50, 0, 25, 0x0},
      {"Longbowman", 100, 4, 50, 0, 0, 0x0},     {"Pikeneer", 100, 5, 50, 0, 5, 0x0},
      {"Halberdier", 100, 5, 50, 0, 5, 0x0},     {"Zweihander", 100, 5, 50, 0, 10, 0x0},
      {"Tower Guard", 100, 5, 50, 0, 15, 0x0},   {"Cavalryman", 100, 3, 50, 0, 20, 0x0},
      {"War Dog", 100, 5, 25, 0, 0, 0x0},        {"Ballista", 100, 2, 25, 0, 50, 0x0},
      {"Catapult", 100, 1, 25, 0, 50, 0x0},      {"Trebuchet", 100, 1, 50, 0, 50, 0x0},
      {"Archer", 5, 10, 70, 0, 0, 0x1},          {"Crossbowman", 5, 10, 70, 0, 7, 0x1},
      {"Spearman", 5, 10, 70, 0, 0, 0x1},        {"Swordsman", 5, 10, 70, 0, 7, 0x1},
      {"Trebuchet", 10, 2, 75, 0, 75, 0x1},      {"Scout", 10, 1, 15, 10, 0, 0x5},
      {"Baron", 10, -1, 60, 10, 10, 0x5},        {"High Lord", 20, -1, 50, 10, 10, 0x5},
      {"Captain", 20, -1, 40, 10, 0, 0x5},       {"Monk", 5, -1, 50, 10, 0, 0x25},
      {"Court Mage", 3, -1, 40, 15, 0, 0x45},    {"Alchemist", 3, -1, 40, 15, 0, 0x45},
  };
  const std::vector<const recruitrec *> list = listof(1);
  ASSERT_EQ(list.size(), std::size(rows));
  for (size_t k = 0; k < list.size(); k++) {
    const recruitrec &r = *list[k];
    expectrow(r, rows[k]);
    EXPECT_EQ(r.xcost[0][0], -1) << r.name;
    EXPECT_EQ(r.recterr, -1) << r.name;
    EXPECT_EQ(limitersof(r), k == 20 ? std::vector<std::string>{"-Baron"} : std::vector<std::string>{}) << r.name;
  }
}

TEST_F(RecruitLists, TheSpecialLocationsAsDesigned) {
  struct {
    row r;
    int32_t terr;
  } rows[] = {
      {{"Sinner", 100, 10, 50, 0, 0, 0x0}, -36},           {{"Imp", 100, 5, 50, 0, 0, 0x0}, -36},
      {{"Bloodsworn", 100, 5, 150, 25, 0, 0x0}, -36},      {{"Ghost Warrior", 100, 5, 150, 0, 0, 0x0}, -37},
      {{"Spectral Archer", 100, 5, 150, 0, 0, 0x0}, -37},  {{"Spectral Horseman", 100, 3, 150, 0, 0, 0x0}, -37},
      {{"Ghost Captain", 5, -1, 100, 0, 0, 0x1}, -37},     {{"Ghost Scout", 10, -1, 35, 10, 0, 0x1}, -37},
      {{"Pikeneer", 100, 5, 50, 0, 5, 0x0}, 30},           {{"Halberdier", 100, 5, 50, 0, 5, 0x0}, 30},
      {{"Zweihander", 100, 5, 50, 0, 10, 0x0}, 30},        {{"Catapult", 100, 1, 25, 0, 50, 0x0}, 30},
      {{"Hoburg Militia", 100, 15, 50, 0, 0, 0x0}, 1},     {{"Hoburg Slinger", 100, 15, 50, 0, 0, 0x0}, 1},
      {{"Goblin", 100, 15, 50, 0, 0, 0x0}, 32},            {{"Bakemono Sho", 100, 5, 25, 0, 0, 0x0}, 112},
      {{"Bakemono Bowman", 100, 5, 25, 0, 0, 0x0}, 112},   {{"Ember Warrior", 100, 5, 100, 0, 0, 0x0}, -44},
      {{"Flame Spirit", 25, 1, 100, 0, 0, 0x1}, -44},      {{"Magma Child", 50, 1, 75, 0, 0, 0x1}, -44},
      {{"Champion of Flames", 3, -1, 150, 0, 0, 0x1}, -44}, {{"Mist Warrior", 100, 5, 150, 0, 0, 0x0}, -52},
      {{"Yeti", 100, 1, 50, 0, 0, 0x0}, -52},              {{"Wave Warrior", 100, 5, 100, 0, 0, 0x0}, -45},
      {{"Undine", 25, 2, 200, 0, 0, 0x1}, -45},            {{"Champion of Waves", 3, -1, 150, 0, 0, 0x1}, -45},
      {{"Cloud Warrior", 100, 5, 100, 0, 0, 0x0}, -46},    {{"Sylph", 25, 2, 200, 0, 0, 0x1}, -46},
      {{"Champion of Storms", 3, -1, 150, 0, 0, 0x1}, -46}, {{"Stone Warrior", 100, 5, 100, 0, 0, 0x0}, -47},
      {{"Earth Gnome", 25, 1, 100, 0, 0, 0x1}, -47},       {{"Champion of Mountains", 3, -1, 150, 0, 0, 0x1}, -47},
      {{"Heavy Infantry", 100, 5, 50, 0, 25, 0x80000}, 22}, {{"Catapult", 100, 1, 25, 0, 50, 0x80000}, 22},
      {{"Brigand", 100, 2, 25, 0, 0, 0x80000}, 38},        {{"Werewolf", 1, 1, 25, 0, 0, 0x80001}, 38},
      {{"Desert Warrior", 100, 4, 50, 0, 5, 0x80000}, 160}, {{"Camel Rider", 100, 2, 50, 0, 5, 0x80000}, 160},
      {{"Ether Warrior", 25, 5, 500, 0, 0, 0x1}, 223},     {{"Ether Lord", 3, -1, 250, 50, 0, 0x1}, 223},
      {{"Cloudfolk Archer", 100, 5, 75, 0, 0, 0x80000}, -106},
      {{"Cloudfolk Soldier", 100, 5, 75, 0, 0, 0x80000}, -106},
      {{"Cloudfolk Lady", 4, 2, 75, 0, 0, 0x80001}, -106},
      {{"Cloudfolk Elder", 1, -1, 75, 25, 0, 0x80041}, -106},
  };
  size_t k = 0;
  for (; k < std::size(rows); k++) {
    const recruitrec &r = speclocrecs[k];
    expectrow(r, rows[k].r);
    EXPECT_EQ(r.recterr, rows[k].terr) << r.name;
    EXPECT_EQ(r.xcost[0][0], -1) << r.name;
    EXPECT_TRUE(limitersof(r).empty()) << r.name;
  }
  const recruitrec &end = speclocrecs[k];
  EXPECT_STREQ(end.name, "end");
  EXPECT_EQ(end.chance, SPECLOCEND);
  EXPECT_EQ(end.recterr, SPECLOCEND);
  static const recruitrec blank{};
  for (k++; k < MAXSPECLOCRECS; k++) EXPECT_EQ(memcmp(&speclocrecs[k], &blank, sizeof blank), 0) << k;
}

TEST_F(RecruitLists, TellingRecordsOfTheOtherClasses) {
  struct {
    int32_t cl;
    row r;
    int32_t recterr;
    std::vector<int16_t> xcost;       // the first pair; empty: open
    std::vector<std::string> limiters;  // empty: open
  } cases[] = {
      {2, {"Goblin", 25, ANY, ANY, ANY, ANY, ANY}, ANY, {}, {"+Goblin Chieftain"}},
      {2, {"Armored Longdead", 100, 5, 0, ANY, 20, ANY}, ANY, {}, {"=Longdead"}},
      {2, {"Bane Fire Archer", ANY, ANY, ANY, ANY, ANY, ANY}, ANY, {5, 10}, {"=Longdead"}},
      {8, {"Gladiator", 20, 2, 25, ANY, ANY, 0x5}, ANY, {}, {}},
      {9, {"Oracle of the Dead", 0, ANY, ANY, ANY, ANY, ANY}, ANY, {}, {}},
      {14, {"Lake Troll", 30, ANY, ANY, ANY, ANY, ANY}, -102, {}, {}},
      {21, {"Temple Guard", ANY, ANY, ANY, ANY, ANY, 0x80}, ANY, {12, 1}, {}},
      {21, {"Templar", ANY, ANY, ANY, ANY, ANY, 0x100}, ANY, {12, 5}, {}},
      {22, {"Mirror", ANY, ANY, ANY, ANY, ANY, 0x204}, ANY, {}, {}},
      {24, {"Centaur Cataphract", ANY, ANY, ANY, ANY, ANY, 0x400}, ANY, {}, {"=Centaur"}},
      {24, {"Steel Cataphract", ANY, ANY, ANY, ANY, ANY, 0x800}, ANY, {}, {}},
      {27, {"Red Kobold", ANY, ANY, ANY, ANY, ANY, 0x21000}, ANY, {}, {}},
      {27,
       {"Red Kobold Shaman", ANY, ANY, ANY, ANY, ANY, 0x1025},
       ANY,
       {},
       {"$Fire Dragon", "$Arcane Fire Dragon", "$Elder Dragon"}},
      {29, {"Yogini", ANY, ANY, ANY, ANY, ANY, 0x40005}, ANY, {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.cl << " " << c.r.name);
    const std::vector<const recruitrec *> list = listof(c.cl);
    const auto at = std::find_if(list.begin(), list.end(), [&](const recruitrec *r) {
      return strcmp(r->name, c.r.name) == 0;
    });
    ASSERT_NE(at, list.end());
    const recruitrec &r = **at;
    expectrow(r, c.r);
    if (c.recterr != ANY) {
      EXPECT_EQ(r.recterr, c.recterr);
    }
    if (!c.xcost.empty()) {
      EXPECT_EQ((std::vector<int16_t>{r.xcost[0][0], r.xcost[0][1]}), c.xcost);
    }
    if (!c.limiters.empty()) {
      EXPECT_EQ(limitersof(r), c.limiters);
    }
  }
  // The retiarius comes with the gladiator or not at all.
  const std::vector<const recruitrec *> senate = listof(8);
  for (size_t k = 0; k + 1 < senate.size(); k++)
    if (strcmp(senate[k]->name, "Gladiator") == 0) {
      EXPECT_STREQ(senate[k + 1]->name, "Retiarius");
      EXPECT_EQ(senate[k + 1]->chance, -1);
    }
}

// Every record of both tables names a template the game finds, with limiters,
// units and extra costs the shop can use.
TEST_F(RecruitLists, EveryNameAndLimiterIsAMonster) {
  std::vector<std::pair<std::string, const recruitrec *>> all;
  for (int32_t cl = 1; cl <= BUILTINCLASSES; cl++)
    for (const recruitrec *r : listof(cl)) all.push_back({"class " + std::to_string(cl), r});
  for (int32_t k = 0; k < MAXSPECLOCRECS && speclocrecs[k].recterr != SPECLOCEND; k++)
    all.push_back({"special locations", &speclocrecs[k]});
  for (const auto &[where, r] : all) {
    SCOPED_TRACE(where + ": " + r->name);
    EXPECT_GE(mn2n(r->name, 0), 0);
    EXPECT_GE(r->nbr, -1);
    EXPECT_NE(r->nbr, 0);
    for (const std::string &l : limitersof(*r)) {
      EXPECT_NE(strchr("+-$=", l[0]), nullptr) << l;
      EXPECT_GE(mn2n(l.c_str() + 1, 0), 0) << l;
    }
    for (const auto &cost : r->xcost) {
      if (cost[0] < 0) break;
      EXPECT_LE(cost[0], 18);
      EXPECT_GT(cost[1], 0);
    }
  }
}

// How the lists were designed: what every citadel recruits, how rarer offers
// and commanders are marked, and prices on the Baron's scale.
TEST_F(RecruitLists, ListsFollowTheDesignRules) {
  for (int32_t cl = 1; cl <= BUILTINCLASSES; cl++) {
    SCOPED_TRACE(classtab[cl].name);
    int32_t core = 0, firstbuys = 0;
    for (const recruitrec *p : listof(cl)) {
      const recruitrec &r = *p;
      SCOPED_TRACE(r.name);
      const monster &m = templateof(r.name);
      if (everycitadel(cl, r)) {
        core++;
        EXPECT_GE(r.gold, 25);
        EXPECT_LE(r.gold, 75);
      }
      if (r.chance >= 1 && r.chance <= 99) {
        EXPECT_TRUE(r.kind & RK_ONEOFF) << "a rarer offer is one-off";
      }
      if (r.nbr == -1) {
        EXPECT_EQ(r.kind & 0x5, 0x5) << "a commander";
      }
      // A record of chance 0 stays out of the shop: nothing raises it.
      if (r.chance == 0) {
        EXPECT_EQ(r.kind & (RK_NOMAGE | RK_TEMPLE | RK_LIBRARY | RK_VILLAGES), 0);
        EXPECT_FALSE(haslimiter(r, '$'));
      }
      // Armour and engines cost iron.
      const bool armoured = (m.spec & SPEC_LARGESHIELD) || ((m.spec & SPEC_INANIMATE) && (m.spec & SPEC_SLASHRES));
      bool siege = false;
      for (const monattack &a : m.weapons) siege = siege || a.kind == ATTACK_SIEGE;
      if (armoured) {
        EXPECT_GT(r.iron, 0) << "armour";
      }
      if (siege) {
        EXPECT_GE(r.iron, 25) << "an engine";
      }
      // A bulk company comes a little cheaper per head than the line it
      // adds to.
      for (const recruitrec *line : listof(cl)) {
        const bool bulk = r.chance >= 1 && r.chance <= 99 && r.nbr >= 2;
        if (!bulk || line->chance < 100 || strcmp(line->name, r.name) != 0) continue;
        EXPECT_LT((r.gold + r.iron) * line->nbr, (line->gold + line->iron) * r.nbr) << "per head";
      }
      if (r.kind & RK_AIFIRST) {
        firstbuys++;
        EXPECT_TRUE(everycitadel(cl, r)) << "the computer's first buy is at hand";
      }
      EXPECT_EQ(r.kind & RK_OFFERMARKS, 0);
      if (r.kind & RK_UNIQUELINE) {
        EXPECT_NE(ability(m, fxid("mastery")), 0);
      }
    }
    EXPECT_GE(core, 2) << "troops every citadel recruits";
    // The Baron's list is the model the computer reads without a first buy.
    if (cl == 1) {
      EXPECT_EQ(firstbuys, 0);
    } else {
      EXPECT_TRUE(firstbuys == 1 || firstbuys == 2) << firstbuys;
    }
  }
}

// The bits that belong to some classes only: human recruits where humans are
// hired at a premium, Atavi villages for the Raksharaja, gems for the
// kobolds, and priests' orders where the class has priests.
TEST_F(RecruitLists, ClassBitsStayWithTheirClasses) {
  struct {
    const char *what;
    int32_t bits;
    std::vector<int32_t> classes;
  } cases[] = {
      {"human recruits", RK_HUMAN, {6, 14, 20, 28, 29}},
      {"Atavi villages", RK_VILLAGES, {29}},
      {"kobold gems", RK_GEMS | RK_GEMSOWNED, {27}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t cl = 1; cl <= BUILTINCLASSES; cl++) {
      const std::vector<const recruitrec *> list = listof(cl);
      const bool uses = std::any_of(list.begin(), list.end(), [&](const recruitrec *r) { return r->kind & c.bits; });
      EXPECT_EQ(uses, std::count(c.classes.begin(), c.classes.end(), cl) == 1) << classtab[cl].name;
    }
  }
  for (int32_t cl = 1; cl <= BUILTINCLASSES; cl++) {
    SCOPED_TRACE(classtab[cl].name);
    const int32_t humancost = getclassfx(cl, classfxkey("humancost"), 0);
    if (humancost > 0 && humancost < 999) {
      EXPECT_TRUE(humancost == 150 || humancost == 200);
    }
    // The highest priest the class has without a priest's blessing: its
    // leader, its start army and the offers that need no priest.
    int32_t priests = ability(templateof(classtab[cl].maincom), PRIESTLEVEL);
    for (const char *line : classtab[cl].startunits) {
      if (line[0] == 0) break;
      // The army's random totem is drawn when the game begins.
      if (strcasecmp(line, "1 random totem") == 0) continue;
      const char *name = isdigit(static_cast<unsigned char>(line[0])) ? strchr(line, ' ') + 1 : line;
      if (mn2n(name, 0) >= 0) priests = std::max(priests, ability(templateof(name), PRIESTLEVEL));
    }
    for (const recruitrec *r : listof(cl))
      if (!(r->kind & (RK_PRIEST2 | RK_PRIEST3)))
        priests = std::max(priests, ability(templateof(r->name), PRIESTLEVEL));
    for (const recruitrec *r : listof(cl)) {
      SCOPED_TRACE(r->name);
      if (humancost >= 999) {
        EXPECT_FALSE(templateof(r->name).spec & SPEC_HUMAN) << "humans will not serve";
      }
      if (r->kind & RK_PRIEST2) {
        EXPECT_GE(priests, 2);
      }
      if (r->kind & RK_PRIEST3) {
        EXPECT_GE(priests, 3);
      }
    }
  }
}

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// The kinds a bonus text names, one by one: "temple attendants, priests and
// nahuallis" names temple attendant, priest and nahualli.
std::vector<std::string> nameditems(const char *text) {
  std::string t = lower(text);
  for (const char *sep : {", ", " and "})
    for (size_t at; (at = t.find(sep)) != std::string::npos;) t.replace(at, strlen(sep), "|");
  std::vector<std::string> out;
  for (size_t start = 0; start <= t.size() && !t.empty();) {
    const size_t bar = std::min(t.find('|', start), t.size());
    std::string item = t.substr(start, bar - start);
    if (!item.empty() && item.back() == 's') item.pop_back();
    out.push_back(item);
    start = bar + 1;
  }
  return out;
}

// A record answers an item when the item is in its name; apprentices are
// also the casters of the first level of any school.
bool answers(const recruitrec &r, const std::string &item) {
  if (lower(r.name).find(item) != std::string::npos) return true;
  if (item != "apprentice") return false;
  const monster &m = templateof(r.name);
  int32_t level = 0;
  for (int32_t path = 1; path < 100; path++) level = std::max(level, ability(m, 500 + path));
  return level == 1;
}

// What a class's temples and libraries add, its bonus texts say: every kind
// the temple text names has temple records and every temple record is one of
// them; every kind the library text names beside its wizards has library
// records, and library records are commanders, human ones where the text
// promises human wizards.
TEST_F(RecruitLists, BonusTextsAgreeWithTempleAndLibraryRecords) {
  for (int32_t cl = 1; cl <= BUILTINCLASSES; cl++) {
    const classdef &c = classtab[cl];
    SCOPED_TRACE(c.name);
    std::vector<const recruitrec *> temple, library;
    for (const recruitrec *r : listof(cl)) {
      if (r->kind & RK_TEMPLE) temple.push_back(r);
      if (r->kind & RK_LIBRARY) library.push_back(r);
    }
    // Kobolds worship at the temples they steal: their shamans come from
    // temples though no bonus text of theirs speaks of one.
    if (cl == 27) {
      ASSERT_EQ(temple.size(), 1u);
      EXPECT_STREQ(temple[0]->name, "Red Kobold Shaman");
      temple.clear();
    }
    const std::vector<std::string> templeitems =
        c.templebonusdescr[0] ? nameditems(c.templebonusdescr) : std::vector<std::string>{};
    for (const std::string &item : templeitems)
      EXPECT_TRUE(std::any_of(temple.begin(), temple.end(), [&](const recruitrec *r) { return answers(*r, item); }))
          << "no temple record for " << item;
    for (const recruitrec *r : temple)
      EXPECT_TRUE(std::any_of(templeitems.begin(), templeitems.end(),
                              [&](const std::string &i) { return answers(*r, i); }))
          << r->name << " is not named by the temple text";
    bool humanwizards = false, wizards = false;
    std::vector<std::string> libraryitems;
    for (const std::string &item : nameditems(c.libbonusdescr)) {
      // Libraries hire wizards for every class; the guilds' specialists of
      // class 30's text come with its guilds.
      if (item.find("wizard") != std::string::npos) {
        (item == "human wizard" ? humanwizards : wizards) = true;
        continue;
      }
      libraryitems.push_back(item);
    }
    for (const std::string &item : libraryitems) {
      // No template of a monkey people casts spells yet.
      if (item == "monkey mage") continue;
      EXPECT_TRUE(std::any_of(library.begin(), library.end(), [&](const recruitrec *r) { return answers(*r, item); }))
          << "no library record for " << item;
    }
    for (const recruitrec *r : library) {
      SCOPED_TRACE(r->name);
      EXPECT_EQ(r->nbr, -1);
      const bool named =
          std::any_of(libraryitems.begin(), libraryitems.end(), [&](const std::string &i) { return answers(*r, i); });
      if (named) continue;
      EXPECT_TRUE(wizards || humanwizards) << "the library text names no wizards";
      if (!wizards) {
        EXPECT_TRUE(templateof(r->name).spec & SPEC_HUMAN) << "a human wizard";
      }
    }
  }
}

// The listing prints, for every class a player may choose, the standard
// troops where the class has them and then the offers of its own list that
// stand in every month's shop, in list order.
TEST_F(RecruitLists, ProgramListsEachClassFromItsOwnList) {
  programenv env;
  const programrun run = runvrk5(env, {"--asciiclasses"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.find("*** no "), std::string::npos);
  int32_t listed = 0;
  for (int32_t cl = 1; cl <= BUILTINCLASSES; cl++) {
    if (getclassfx(cl, classfxkey("aiclass"), 0) > 0) continue;
    const classdef &c = classtab[cl];
    SCOPED_TRACE(c.name);
    const size_t start = run.out.find("=== " + std::string(c.name) + "\n");
    ASSERT_NE(start, std::string::npos);
    const size_t end = std::min(run.out.find("<<<<<<<<<<", start), run.out.size());
    const std::string section = run.out.substr(start, end - start);
    std::vector<std::string> want;
    if (getclassfx(cl, classfxkey("stdtroops"), 0) > 0)
      for (const char *s : {"Spearman", "Swordsman", "Archer", "Crossbowman", "Heavy Infantry", "Catapult"})
        want.push_back(std::string("|*") + s + "*\n");
    for (const recruitrec *r : listof(cl))
      if (r->chance >= 100 && !(r->kind & (RK_PRIEST2 | RK_PRIEST3 | RK_NOTFORESTCIT | RK_FORGE)) &&
          r->limiter[0][0] != '+')
        want.push_back(std::string("|*") + r->name + "*\n");
    std::vector<std::string> got;
    for (size_t at = section.find("|*"); at != std::string::npos; at = section.find("|*", at + 1))
      got.push_back(section.substr(at, section.find('\n', at) + 1 - at));
    EXPECT_EQ(got, want);
    listed++;
  }
  EXPECT_EQ(listed, 27);
}

}  // namespace
