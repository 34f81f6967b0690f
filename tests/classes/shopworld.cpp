/*
 * Puts the tables that a shop build reads into a known state and reads the results back for the
 * tests. Setup runs the base fixture first, saves the global controllers and classes, then leaves
 * one active player; teardown puts the saved values back before the base is torn down, so the two
 * must run in pairs. The helpers write straight into the global tables, while the readers return
 * copies that a later build cannot change.
 */
#include "shopworld.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/shoplist.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/messages.h"
#include "units/items.h"
#include "world/sqowners.h"
#include "world/squares.h"

void shopworld::SetUp() {
  unitworld::SetUp();
  memcpy(savedctrl, controller, sizeof savedctrl);
  memcpy(savedclass, playerclass, sizeof savedclass);
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    controller[p] = CTRL_NONE;
    playerclass[p] = -1;
  }
  controller[SHOPPLAYER] = CTRL_HUMAN;
  playerclass[SHOPPLAYER] = SHOPCLASS;
  playertab[SHOPPLAYER].ailevel = 2;
  memset(playertab[SHOPPLAYER].res, 0, sizeof playertab[SHOPPLAYER].res);
  shopclass({});
  emptyshops();
  deletemsgs(-1);
  shopchainflag = 0;
  debuglevel = 0;
}

void shopworld::TearDown() {
  deletemsgs(-1);
  emptyshops();
  memcpy(controller, savedctrl, sizeof savedctrl);
  memcpy(playerclass, savedclass, sizeof savedclass);
  debuglevel = 0;
  unitworld::TearDown();
}

void shopclass(std::initializer_list<std::pair<int32_t, int32_t>> fx) {
  fixtureclass(SHOPCLASS, "Test Shop Class", fx);
  // An empty name in the first row makes the whole list empty.
  recruittab[SHOPCLASS][0].name[0] = 0;
}

void ownsquare(int32_t p, int32_t x, int32_t y, int16_t t) {
  squares[x][y].terrain = t;
  setsqowner(x, y, p);
}

recruitrec makerec(const char *name, int32_t chance, int32_t nbr, int32_t gold, int32_t goldrand, int32_t iron,
                   int32_t kind, int32_t recterr, std::initializer_list<const char *> limiters) {
  recruitrec r;
  memset(&r, 0, sizeof r);
  snprintf(r.name, RECRUITNAME_SIZE, "%s", name);
  r.chance = chance;
  r.nbr = nbr;
  r.gold = gold;
  r.goldrand = goldrand;
  r.iron = iron;
  r.kind = kind;
  r.xcost[0][0] = r.xcost[1][0] = -1;
  r.xcostend = -1;
  int32_t i = 0;
  for (const char *l : limiters) snprintf(r.limiter[i++], RECRUITLIMITER_SIZE, "%s", l);
  r.recterr = recterr;
  return r;
}

void scriptroll(int32_t n, int32_t v) {
  seedrnd(777);
  for (int32_t i = 0; i < 100000; i++) {
    // probe is a copy, so looking at the next roll leaves the generator alone; only a miss moves
    // it, by one draw. Starting from a fixed seed makes the search end in the same state each
    // time.
    randstate probe = rndstate();
    if (rndfrom(probe, n) == v) return;
    rnddraw();
  }
  ADD_FAILURE() << "no state gives rnd(" << n << ") = " << v;
}

std::vector<std::string> shopnames(int32_t p) {
  std::vector<std::string> names;
  const player &pl = playertab[p];
  for (int32_t n = 0; n <= pl.nshop; n++)
    names.emplace_back(pl.shopnbr[n] == -1 ? itemtab[pl.shopmnr[n]].name : montab[pl.shopmnr[n]].name);
  return names;
}

std::vector<std::string> messagesto(int32_t p, const char *title) {
  std::vector<std::string> out;
  for (int32_t i = 0; i <= msglast; i++)
    if (messages[i].to == p && strcmp(messages[i].title, title) == 0) out.emplace_back(messages[i].text);
  return out;
}

void emptyshops() {
  for (player &pl : playertab) pl.nshop = -1;
}
