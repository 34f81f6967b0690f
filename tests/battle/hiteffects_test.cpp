/*
 * Checks the effects that move a unit between players, places or shapes without a blow: changing
 * sides, being swallowed or banished, leaving a rage and being transformed. The tests call these
 * functions directly on units put on the map or the battlefield, then read the unit, commander and
 * player tables, the grid and the log. What matters throughout is that no table keeps a stale link
 * once the unit has moved.
 */
#include "battle/hiteffects.h"

#include <cstring>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/hit.h"
#include "classes/players.h"
#include "units/combat.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t BEAST = 1921;
constexpr int32_t NEWFORM = 1922;

// An empty log has batloglast at -1, so the search then ends at once with false.
bool logged(const char *text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (strcmp(batlog[i].text, text) == 0) return true;
  return false;
}

// Gives two template rows with different maxima, 40 and 60, so that a new form shows in the hit
// points as well. No random draws are scripted for these tests.
class HitEffects : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(BEAST, "Test Beast");
    plaintemplate(NEWFORM, "Test New Form");
    montab[BEAST].hp = 40;
    montab[NEWFORM].hp = 60;
    if (monlast < NEWFORM) monlast = NEWFORM;
    clearbattlelog();
  }
};

// Either a master or a player number is passed, and the other argument is -1. With a master the
// unit joins the master's player and commander, and without one it has no leader and is marked as
// having changed sides.
TEST_F(HitEffects, ChangeSide) {
  struct {
    const char *what;
    bool commander, charmres, withmaster, enslave;
    int32_t result;
    bool turned = false;  // the commander serves another side already, its player's throne kept
  } cases[] = {
      {"a trooper follows the master's leader", false, false, true, false, 1},
      {"charm resistance refuses", false, true, true, false, 0},
      {"without master it follows nobody", false, false, false, false, 1},
      {"a charmed commander stays one", true, false, true, false, 1},
      {"an enslaved commander does not", true, false, true, true, 1},
      {"a commander turned before leaves its first player's throne", true, false, true, false, 1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.charmres) montab[BEAST].spec |= SPEC_CHARMRES;
    const int32_t boss = putcom(BATX, BATY, 0, BEAST);
    const int32_t master = putunit(BATX, BATY, 0, BEAST, boss);
    int32_t u, cnr = -1, follower = -1;
    if (c.commander) {
      cnr = putcom(BATX, BATY, 1, BEAST);
      u = comtab[cnr].unr;
      follower = putunit(BATX, BATY, 1, BEAST, cnr);
      playertab[1].maincom = cnr;
      // The owner is changed but player 1 still has this commander as its main one. The link must
      // be cleared by the commander's number, as looking at the present owner, player 2, would
      // miss it.
      if (c.turned) unittab[u].owner = 2;
    } else {
      u = putunit(BATX, BATY, 1, BEAST);
    }
    EXPECT_EQ(changeside(u, c.withmaster ? master : -1, c.withmaster ? -1 : 0, c.enslave), c.result);
    if (!c.result) {
      EXPECT_EQ(unittab[u].owner, 1);
      // A refusal must leave the unit with its player, and none of the checks below apply to it.
      continue;
    }
    EXPECT_EQ(unittab[u].owner, 0);
    if (c.withmaster) {
      EXPECT_EQ(unittab[u].fol, boss);
    } else {
      EXPECT_EQ(unittab[u].fol, FOL_NONE);
      EXPECT_TRUE(unittab[u].flags & UST_SIDECHANGED);
    }
    if (c.commander) {
      EXPECT_EQ(playertab[1].maincom, -1);
      EXPECT_EQ(unittab[follower].fol, FOL_NONE);
      // Charm leaves a commander its command, whereas enslaving turns it into a common unit and
      // empties its commander entry.
      EXPECT_EQ(comtab[cnr].unr, c.enslave ? -1 : u);
    }
  }
  EXPECT_EQ(changeside(-1, 0, 0, 0), 0);
}

TEST_F(HitEffects, SwallowingAndBanishment) {
  const int32_t beast = stand(soldier(0, BEAST), 3, 3);
  const int32_t meal = stand(soldier(1, BEAST), 4, 3);
  swallowunit(beast, meal);
  EXPECT_EQ(unittab[meal].x, -4);
  EXPECT_EQ(unittab[meal].y, beast);
  EXPECT_EQ(getbatunit(4, 3), -1);
  // A unit cannot swallow itself. The call has to leave it in place, or it would be held inside a
  // body that is nowhere.
  swallowunit(beast, beast);
  EXPECT_EQ(unittab[beast].x, BATX);

  const int32_t lasting = stand(soldier(1, BEAST), 6, 6);
  const int32_t temporary = stand(soldier(1, BEAST), 7, 7);
  // Banishment sends a lasting unit away with x at -6, from where it still exists for its player,
  // but a temporary one is removed and loses its owner.
  unittab[temporary].flags |= UST_TEMPORARY;
  banishunit(lasting);
  banishunit(temporary);
  EXPECT_EQ(unittab[lasting].x, -6);
  EXPECT_EQ(unittab[temporary].hp, UNIT_REMOVED);
  EXPECT_EQ(unittab[temporary].owner, -1);
  EXPECT_EQ(getbatunit(6, 6), -1);
  EXPECT_EQ(getbatunit(7, 7), -1);
}

// The price of the rage is a fifth of the template's hit points. Of 40 that is 8, so 30 drops to
// 22 and 8 drops to 0, which kills; a fifth of 4 rounds down to 0, and then nothing is logged
// either.
TEST_F(HitEffects, EndBerserk) {
  struct {
    const char *what;
    int16_t templatehp, hp;
    int16_t after;
    const char *line;
  } cases[] = {
      {"a fifth of the template", 40, 30, 22, "Test Beast stops being berserk"},
      {"falls down dead", 40, 8, 0, "Test Beast stops being berserk and falls down dead"},
      {"four hit points cost nothing", 4, 3, 3, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    montab[BEAST].hp = c.templatehp;
    const int32_t u = soldier(1, BEAST);
    unittab[u].hp = c.hp;
    unittab[u].flags2 |= BONUS_BERSERK;
    endberserk(u);
    EXPECT_FALSE(unittab[u].flags2 & BONUS_BERSERK);
    EXPECT_EQ(unittab[u].hp, c.after);
    if (c.line) {
      EXPECT_TRUE(logged(c.line));
    } else {
      EXPECT_EQ(batloglast, -1);
    }
  }
}

// The unit starts on another square, under another player and with 1 hit point, so everything
// taken from the master or renewed by the change can be seen. Fear, poison and used action points
// go, while the chest wound stays.
TEST_F(HitEffects, TransformUnit) {
  const int32_t boss = putcom(BATX, BATY, 0, BEAST);
  const int32_t master = putunit(BATX, BATY, 0, BEAST, boss);
  const int32_t u = putunit(BATX + 1, BATY, 1, BEAST);
  unittab[u].flags |= UST_AFRAID | UST_CHESTWOUND;
  unittab[u].poison = 3;
  unittab[u].apused = 9;
  unittab[u].hp = 1;
  transformunit(u, NEWFORM, master);
  EXPECT_EQ(unittab[u].mnr, NEWFORM);
  EXPECT_EQ(unittab[u].owner, 0);
  EXPECT_EQ(unittab[u].fol, boss);
  EXPECT_EQ(unittab[u].x, BATX);
  EXPECT_EQ(unittab[u].hp, getmaxhp(u));
  EXPECT_EQ(unittab[u].poison, 0);
  EXPECT_EQ(unittab[u].apused, 0);
  EXPECT_EQ(unittab[u].flags, UST_CHESTWOUND);
  // An immobile form follows nobody.
  montab[NEWFORM].move = MV_IMMOBILE;
  transformunit(u, NEWFORM, master);
  EXPECT_EQ(unittab[u].fol, FOL_NONE);
}

using HitEffectsDeath = HitEffects;

// The rage is not set on this unit, yet the missing template is still fatal: endberserk needs a
// valid template row whatever state the unit is in.
TEST_F(HitEffectsDeath, EndBerserkWithoutTemplate) {
  const int32_t u = soldier(1, BEAST);
  unittab[u].mnr = -1;
  EXPECT_DEATH(endberserk(u), "gob: bad m");
}

}  // namespace
