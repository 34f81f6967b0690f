// Ability values of units: template, items, blessings and extra slots, and
// the aggregates over armies, squares and the map.
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "worldgen/planes.h"

using Ability = unitworld;
using AbilityDeath = unitworld;

constexpr int32_t ID = 160;  // an ability no test template has

// A unit of a plain test template with the ability at the template value.
static int32_t unitwith(int32_t templatevalue, int32_t player = 0) {
  const int32_t m = 10;
  plaintemplate(m, "Test Body");
  if (templatevalue) setmonability(m, ID, templatevalue);
  return newunit(1, 1, player, -1, m);
}

// A unit whose own extra slot holds the ability, of a template without it.
static int32_t unitwithextra(int32_t value, int32_t player, int32_t x, int32_t y) {
  const int32_t u = newunit(x, y, player, -1, tmpl("Spearman"));
  setextraability(u, ID, value);
  return u;
}

TEST_F(Ability, SumAndBestOverTemplateItemsAndExtras) {
  struct {
    const char *what;
    int32_t templ, item, extra, best, sum;
  } cases[] = {
      {"template and item", 5, 3, 0, 5, 8},
      {"extra wins ties", 5, 3, 5, 5, 13},
      {"a better item", 2, 7, 0, 7, 9},
      {"negative template", -2, 1, 0, 1, -1},
      {"only an extra", 0, 0, 4, 4, 4},
      {"negative extra", 3, 0, -6, 3, -3},
      {"nothing", 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = unitwith(c.templ);
    if (c.item) unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {{ID, c.item}}));
    if (c.extra) setextraability(u, ID, c.extra);
    EXPECT_EQ(unitability(u, ID, FXBEST, nullptr, 0, nullptr), c.best);
    EXPECT_EQ(unitability(u, ID, FXSUM, nullptr, 0, nullptr), c.sum);
  }
}

TEST_F(Ability, AnItemInNeighbouringSlotsCountsOnce) {
  const int32_t u = unitwith(0);
  const int16_t big = static_cast<int16_t>(makeitem(1, {{ID, 4}}));
  const int16_t other = static_cast<int16_t>(makeitem(2, {{ID, 1}}));
  unittab[u].items[0] = unittab[u].items[1] = big;
  EXPECT_EQ(unitability(u, ID, FXSUM, nullptr, 0, nullptr), 4);
  unittab[u].items[1] = -1;
  unittab[u].items[2] = big;  // an empty slot between still joins them
  EXPECT_EQ(unitability(u, ID, FXSUM, nullptr, 0, nullptr), 4);
  unittab[u].items[1] = other;
  EXPECT_EQ(unitability(u, ID, FXSUM, nullptr, 0, nullptr), 9);
}

TEST_F(Ability, ItemsNameTheirBoundMonster) {
  const int32_t u = unitwith(0);
  makeitem(1, {{ID + 1, 3}});
  makeitem(2, {{ID, 2}});
  snprintf(itemtab[1].boundmon, ITEMTEXT_SIZE, "Demon Lord");
  snprintf(itemtab[2].boundmon, ITEMTEXT_SIZE, "Arch Devil");
  unittab[u].items[0] = 1;
  unittab[u].items[3] = 2;
  char name[48] = "old";
  int32_t item = 7;
  // The best value looks only at items that have the ability.
  EXPECT_EQ(unitability(u, ID, FXBEST, name, sizeof name, &item), 2);
  EXPECT_STREQ(name, "Arch Devil");
  EXPECT_EQ(item, 2);
  // The sum names the first item visited, whatever its value.
  EXPECT_EQ(unitability(u, ID, FXSUM, name, sizeof name, &item), 2);
  EXPECT_STREQ(name, "Demon Lord");
  EXPECT_EQ(item, 1);
  EXPECT_EQ(unitability(u, ID + 2, FXBEST, name, sizeof name, &item), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(item, -1);
}

// Units that carry nothing skip the walk over their slots; any slot that
// holds something, the last one too, must still be walked, and the answers,
// names and items given out must be those of the whole walk.
TEST_F(Ability, LeavingOutEmptySlotsKeepsEveryAnswer) {
  makeitem(1, {{ID, 3}, {ID + 1, -2}}, SPEC_HOLY);
  makeitem(2, {{ID, -1}}, 0, 0, BONUS_BLESSABLE);
  snprintf(itemtab[1].boundmon, ITEMTEXT_SIZE, "Demon Lord");
  snprintf(itemtab[2].boundmon, ITEMTEXT_SIZE, "Arch Devil");
  bless(3, ID, 4);
  bless(3, ID + 1, 6);
  const struct {
    const char *what;
    int16_t items[UNITITEMS];
    int32_t owner, extra;
  } cases[] = {
      {"nothing carried", {-1, -1, -1, -1, -1, -1, -1, -1}, 0, 0},
      {"nothing carried, an extra", {-1, -1, -1, -1, -1, -1, -1, -1}, 0, 5},
      {"nothing carried, a blessed owner", {-1, -1, -1, -1, -1, -1, -1, -1}, 3, 0},
      {"the first slot", {1, -1, -1, -1, -1, -1, -1, -1}, 0, 0},
      {"the last slot", {-1, -1, -1, -1, -1, -1, -1, 1}, 0, 0},
      {"the last slot, a blessed owner", {-1, -1, -1, -1, -1, -1, -1, 1}, 3, 0},
      {"a middle slot", {-1, -1, -1, 2, -1, -1, -1, -1}, 3, -4},
      {"one item in two slots", {-1, 1, 1, -1, -1, -1, -1, -1}, 0, 0},
      {"two items", {2, -1, -1, -1, -1, 1, -1, -1}, 3, 2},
      {"item 0", {0, -1, -1, -1, -1, -1, -1, -1}, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = unitwith(2, c.owner);
    memcpy(unittab[u].items, c.items, sizeof c.items);
    if (c.extra) setextraability(u, ID, c.extra);
    for (const int32_t id : {ID, ID + 1, ID + 2})
      for (const int32_t mode : {FXSUM, FXBEST}) {
        SCOPED_TRACE(id * 10 + mode);
        char name[48] = "old", want[48] = "old";
        int32_t item = 7, wantitem = 7;
        EXPECT_EQ(unitability(u, id, mode, name, sizeof name, &item),
                  walkedability(u, id, mode, want, sizeof want, &wantitem));
        EXPECT_STREQ(name, want);
        EXPECT_EQ(item, wantitem);
      }
    bool empty = true;
    for (const int16_t item : c.items) empty = empty && item == -1;
    EXPECT_EQ(carriesnoitems(u), empty);
  }
}

TEST_F(Ability, BlessingsCountOnceForTheBlessedOnly) {
  bless(3, ID, 4);
  const int32_t plain = unitwith(2, 3);
  EXPECT_EQ(unitability(plain, ID, FXSUM, nullptr, 0, nullptr), 2);
  struct {
    const char *what;
    void (*make)(int32_t u);
  } ways[] = {
      {"holy template", [](int32_t u) { montab[unittab[u].mnr].spec |= SPEC_HOLY; }},
      {"holy item", [](int32_t u) { unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {}, SPEC_HOLY)); }},
      {"blessed state", [](int32_t u) { unittab[u].flags2 |= BONUS_BLESSABLE; }},
      {"blessing item", [](int32_t u) { unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {}, 0, 0, BONUS_BLESSABLE)); }},
      {"dark blessings", [](int32_t u) { setmonability(unittab[u].mnr, FX_DARKBLESS, 1); }},
      {"owner's blessings", [](int32_t u) { setmonability(unittab[u].mnr, FX_BLESSABLE, 1); }},
  };
  for (const auto &w : ways) {
    SCOPED_TRACE(w.what);
    const int32_t u = unitwith(2, 3);
    w.make(u);
    EXPECT_EQ(unitability(u, ID, FXSUM, nullptr, 0, nullptr), 6);
    EXPECT_EQ(unitability(u, ID, FXBEST, nullptr, 0, nullptr), 6);
  }
}

// Asked of one unit after another, a run gives each unit its own value:
// what it keeps from one unit never stands in for a unit that differs.
TEST_F(Ability, ARunGivesEveryUnitItsOwnValue) {
  plaintemplate(10, "Test Body");
  setmonability(10, ID, 2);
  plaintemplate(11, "Test Other");
  setmonability(11, ID, 5);
  bless(3, ID, 4);
  const struct {
    const char *what;
    int32_t mnr, owner;
    void (*make)(int32_t u);
  } units[] = {
      {"a plain unit", 10, 0, nullptr},
      {"one alike", 10, 0, nullptr},
      {"one with an item", 10, 0,
       [](int32_t u) { unittab[u].items[3] = static_cast<int16_t>(makeitem(1, {{ID, 3}})); }},
      {"one with an extra", 10, 0, [](int32_t u) { setextraability(u, ID, 7); }},
      {"one alike again", 10, 0, nullptr},
      {"another template", 11, 0, nullptr},
      {"another owner", 11, 1, nullptr},
      {"a blessed owner's unsung", 10, 3, nullptr},
      {"a blessed owner's blessed", 10, 3, [](int32_t u) { unittab[u].flags2 |= BONUS_BLESSABLE; }},
      {"a blessed owner's unsung again", 10, 3, nullptr},
      {"no template", -1, 3, nullptr},
  };
  for (const int32_t mode : {FXSUM, FXBEST}) {
    SCOPED_TRACE(mode);
    abilityrun run;
    for (const auto &c : units) {
      SCOPED_TRACE(c.what);
      const int32_t u = newunit(2, 2, c.owner, -1, 10);
      unittab[u].mnr = static_cast<int16_t>(c.mnr);
      if (c.make) c.make(u);
      EXPECT_EQ(runability(u, ID, mode, run), unitability(u, ID, mode, nullptr, 0, nullptr));
    }
  }
}

TEST_F(Ability, BadNumbersGiveZero) {
  const int32_t u = unitwith(5);
  EXPECT_EQ(unitability(-1, ID, FXSUM, nullptr, 0, nullptr), 0);
  EXPECT_EQ(unitability(u + 1, ID, FXSUM, nullptr, 0, nullptr), 0);
  EXPECT_EQ(unitability(u, 0, FXSUM, nullptr, 0, nullptr), 0);
  unittab[u].mnr = -1;
  EXPECT_EQ(unitability(u, ID, FXSUM, nullptr, 0, nullptr), 0);
  EXPECT_EQ(getblessfx(-1, ID), 0);
  EXPECT_EQ(getblessfx(32, ID), 0);
  EXPECT_EQ(comability(-1, ID, FXSUM), 0);
  EXPECT_EQ(comability(0, ID, FXSUM), 0);
}

TEST_F(Ability, BlessingListEndsAtTheFirstZeroId) {
  bless(2, ID, 4);
  bless(2, ID, 9);
  EXPECT_EQ(getblessfx(2, ID), 4);
  playertab[2].blessfx[0][0] = 0;
  EXPECT_EQ(getblessfx(2, ID), 0);
}

TEST_F(Ability, ExtraSlots) {
  const int32_t u = unitwith(0);
  unit &r = unittab[u];
  setextraability(u, 10, 1);
  setextraability(u, 11, 2);
  EXPECT_EQ(r.ufx[0], 10);
  EXPECT_EQ(r.ufx[1], 11);
  EXPECT_EQ(r.ufx[2], 0);
  // A freed first slot is taken before the slot that holds the id.
  r.ufx[0] = -1;
  setextraability(u, 11, 7);
  EXPECT_EQ(r.ufx[0], 11);
  EXPECT_EQ(r.ufxval[0], 7);
  EXPECT_EQ(getextraability(u, 11), 7);
  // Four slots full: nothing more is stored.
  setextraability(u, 12, 3);
  setextraability(u, 13, 4);
  setextraability(u, 14, 5);
  EXPECT_EQ(getextraability(u, 13), 4);
  EXPECT_EQ(getextraability(u, 14), 0);
  // The list ends at an id 0 even when later slots hold something.
  r.ufx[1] = 0;
  EXPECT_EQ(getextraability(u, 12), 0);
}

// Units without extra slots and owners without blessings are answered from
// the template and items alone; a freed first slot, a list that ends at once,
// owners holding only other blessings and numbers past the players must give
// what the whole walk gives.
TEST_F(Ability, UnitsWithoutExtrasOrBlessingsKeepEveryAnswer) {
  bless(4, ID + 5, 3);
  bless(5, ID, 6);
  const struct {
    const char *what;
    int16_t ufx[MAXUFX];
    int32_t owner;
  } cases[] = {
      {"no extra slot", {0, 0, 0, 0}, 0},
      {"an extra slot", {ID, 0, 0, 0}, 0},
      {"a freed slot before the extra", {-1, ID, 0, 0}, 0},
      {"only a freed slot", {-1, 0, 0, 0}, 4},
      {"an extra after the end", {0, ID, 0, 0}, 5},
      {"another id's extra", {ID + 1, 0, 0, 0}, 5},
      {"other blessings only", {0, 0, 0, 0}, 4},
      {"a blessing of the id", {0, 0, 0, 0}, 5},
      {"nobody's", {ID, 0, 0, 0}, -1},
      {"past the players", {0, 0, 0, 0}, MAXPLAYERS},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = unitwith(2, 0);
    unittab[u].owner = static_cast<int16_t>(c.owner);
    unittab[u].flags2 = BONUS_BLESSABLE;
    for (int32_t i = 0; i < MAXUFX; i++) {
      unittab[u].ufx[i] = c.ufx[i];
      unittab[u].ufxval[i] = c.ufx[i] > 0 ? -3 - i : 0;
    }
    for (const int32_t id : {ID, ID + 1, ID + 5})
      for (const int32_t mode : {FXSUM, FXBEST}) {
        SCOPED_TRACE(id * 10 + mode);
        EXPECT_EQ(unitability(u, id, mode, nullptr, 0, nullptr), walkedability(u, id, mode));
      }
  }
}

TEST_F(Ability, ArmySumAndBest) {
  const int32_t leader = tmpl("Baron");
  const int32_t c = newcom(1, 1, 0, leader);
  const int32_t own = comtab[c].unr;
  const int32_t m = tmpl("Spearman");
  const int32_t a = newunit(1, 1, 0, c, m), b = newunit(1, 1, 0, c, m), d = newunit(1, 1, 0, c, m);
  setextraability(a, ID, -3);
  // Sum: a negative total is lifted back to 0 by a member without the ability.
  EXPECT_EQ(armyability(c, ID, 1, FXSUM), 0);
  EXPECT_EQ(sightunit, b);
  setextraability(d, ID, 5);
  EXPECT_EQ(armyability(c, ID, 1, FXSUM), 5);
  EXPECT_EQ(sightunit, d);
  // Best: ties keep the earlier member, negatives never win.
  setextraability(own, ID, 5);
  EXPECT_EQ(armyability(c, ID, 0, FXSUM), 5);
  EXPECT_EQ(sightunit, own);
  unittab[d].hp = 0;  // the dead are not in the army
  setextraability(own, ID, 1);
  EXPECT_EQ(armyability(c, ID, 0, FXSUM), 1);
  EXPECT_EQ(armyability(-1, ID, 0, FXSUM), 0);
  EXPECT_EQ(sightunit, -1);
  EXPECT_EQ(armyability(c + 1, ID, 0, FXSUM), 0);
}

TEST_F(AbilityDeath, ArmyOfAFollowerOfABadCommanderIsFatal) {
  const int32_t c = newcom(1, 1, 0, tmpl("Baron"));
  setunitfol(comtab[c].unr, MAXCOMS);
  EXPECT_DEATH(armyability(c, ID, 1, FXSUM), "gfol");
}

TEST_F(Ability, SquareSumAndBest) {
  const int32_t a = unitwithextra(2, 0, 5, 5), b = unitwithextra(3, 1, 5, 5);
  unitwithextra(9, 0, 6, 5);
  EXPECT_EQ(squareability(-1, 5, 5, ID, 1), 5);
  EXPECT_EQ(squareability(0, 5, 5, ID, 1), 2);
  EXPECT_EQ(sightunit, a);
  EXPECT_EQ(squareability(-1, 5, 5, ID, 0), 3);
  EXPECT_EQ(sightunit, b);
  EXPECT_EQ(squareability(-1, -1, 5, ID, 1), 0);
  EXPECT_EQ(sightunit, -1);
}

TEST_F(Ability, BestSeaSightOfACommanderOnTheSquare) {
  const int32_t baron = tmpl("Baron");
  ally(1, 2);
  const int32_t c1 = newcom(5, 5, 1, baron), c2 = newcom(5, 5, 2, baron), c3 = newcom(5, 5, 3, baron);
  setextraability(comtab[c1].unr, FX_FARSIGHTSEA, 2);
  setextraability(comtab[c2].unr, FX_FARSIGHTSEA, 3);
  setextraability(comtab[c3].unr, FX_FARSIGHTSEA, 6);
  EXPECT_EQ(bestcomsightonsq(1, 5, 5), 3);
  EXPECT_EQ(sightunit, comtab[c2].unr);
  EXPECT_EQ(bestcomsightonsq(-1, 5, 5), 6);
  EXPECT_EQ(bestcomsightonsq(3, 5, 5), 6);
  EXPECT_EQ(bestcomsightonsq(4, 5, 5), 0);
  EXPECT_EQ(bestcomsightonsq(1, 6, 5), 0);
  EXPECT_EQ(sightunit, -1);
}

TEST_F(Ability, FindUnitByPlaneAndRange) {
  // Plane 0 holds columns 0..39, plane 1 columns 40..59, plane 2 columns 60..99.
  const int32_t main = unitwithextra(3, 0, 5, 5), celestial = unitwithextra(3, 0, 45, 5),
                sky = unitwithextra(3, 1, 65, 5);
  EXPECT_EQ(findunitbyability(-1, 1, -1, -1, ID, 1, 9, 0), celestial);
  EXPECT_EQ(findunitbyability(-1, -1, -1, -1, ID, 1, 9, 0), main);
  EXPECT_EQ(findunitbyability(1, -1, -1, -1, ID, 1, 9, 0), sky);
  EXPECT_EQ(findunitbyability(-1, -1, -1, -1, ID, 4, 9, 0), -1);
  EXPECT_EQ(findunitbyability(-1, -3, -1, -1, ID, 1, 9, 0), -1);
  for (int32_t i = 0; i < 40; i++) EXPECT_NE(findunitbyability(-1, -2, -1, -1, ID, 1, 9, 1), celestial);
  EXPECT_EQ(findunitbyability(-1, -1, 45, 5, ID, 1, 9, 0), celestial);
  EXPECT_EQ(findunitbyability(-1, 0, 45, 5, ID, 1, 9, 0), -1);
  EXPECT_EQ(findunitbyability(-1, 1, 45, 5, ID, 1, 9, 1), celestial);
  unittab[celestial].x = -1;  // on no plane
  EXPECT_EQ(findunitbyability(-1, 1, -1, -1, ID, 1, 9, 0), -1);
}

// Plain units are answered from the template by the lookup itself; every
// template, in every state that sends the ask down the long way instead,
// must still answer as the whole walk, with and without the outputs.
TEST_F(Ability, EveryTemplateAnswersAsTheWholeWalk) {
  makeitem(1, {{FX_FASTBLESS, 2}, {FX_TROLL, -1}}, SPEC_HOLY);
  snprintf(itemtab[1].boundmon, ITEMTEXT_SIZE, "Demon Lord");
  bless(3, FX_TROLL, 4);
  bless(3, FX_FASTBLESS, 1);
  const struct {
    const char *what;
    int32_t owner, item, extra;
    uint64_t bonus;
    bool outputs;  // the outputs are asked for too: emptied, or filled by an item
  } states[] = {
      {"plain", 0, -1, 0, 0, true},
      {"nobody's", -1, -1, 0, 0, false},
      {"a blessed owner", 3, -1, 0, 0, false},
      {"a blessed owner, blessable", 3, -1, 0, BONUS_BLESSABLE, false},
      {"an item", 0, 1, 0, 0, true},
      {"an item, a blessed owner", 3, 1, 0, 0, false},
      {"an extra slot", 0, -1, 5, 0, false},
  };
  const int32_t u = newunit(1, 1, 0, -1, tmpl("Spearman"));
  for (const auto &s : states) {
    SCOPED_TRACE(s.what);
    unittab[u].owner = static_cast<int16_t>(s.owner);
    unittab[u].items[2] = static_cast<int16_t>(s.item);
    unittab[u].flags2 = s.bonus;
    memset(unittab[u].ufx, 0, sizeof unittab[u].ufx);
    if (s.extra) setextraability(u, FX_TROLL, s.extra);
    for (int32_t m = 0; m <= monlast + 1; m++) {
      unittab[u].mnr = static_cast<int16_t>(m);
      // Every id the template lists, and some that no template lists.
      int32_t ids[MAXMONFX + 4] = {0, -1, FX_FASTBLESS, FX_TROLL};
      int32_t n = 4;
      for (const fxpair &p : montab[m].fx) {
        if (p.id == 0) break;
        ids[n++] = p.id;
      }
      for (int32_t k = 0; k < n; k++)
        for (const int32_t mode : {FXSUM, FXBEST}) {
          const int32_t want = walkedability(u, ids[k], mode);
          if (unitability(u, ids[k], mode, nullptr, 0, nullptr) != want)
            ADD_FAILURE() << "template " << m << " id " << ids[k] << " mode " << mode;
          if (!s.outputs) continue;
          char name[48] = "old", wantname[48] = "old";
          int32_t item = 7, wantitem = 7;
          if (unitability(u, ids[k], mode, name, sizeof name, &item) != want) ADD_FAILURE() << "outputs, template " << m;
          walkedability(u, ids[k], mode, wantname, sizeof wantname, &wantitem);
          EXPECT_STREQ(name, wantname);
          EXPECT_EQ(item, wantitem);
        }
    }
  }
  // Numbers outside the store and templates outside the table have nothing.
  for (const int32_t bad : {-1, unitlast + 1}) EXPECT_EQ(unitability(bad, FX_TROLL, FXSUM, nullptr, 0, nullptr), 0);
  unittab[u].mnr = -1;
  EXPECT_EQ(unitability(u, FX_TROLL, FXSUM, nullptr, 0, nullptr), 0);
}
