// The fixture of the shop tests: the unit world with one human player of a
// test class whose recruitment list is empty, an empty shop, no messages and
// the chain flag clear; helpers to own squares, write recruitment records,
// script the next roll of the game generator and read the shop.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "classes/classdata.h"
#include "support/unitfixture.h"

constexpr int32_t SHOPPLAYER = 3;
constexpr int32_t SHOPCLASS = 41;  // the test's own class row

class shopworld : public unitworld {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  int16_t savedctrl[MAXPLAYERS];
  int16_t savedclass[MAXPLAYERS];
};

// The test class with these parameters and an empty list.
void shopclass(std::initializer_list<std::pair<int32_t, int32_t>> fx);
// Square (x, y) of terrain t, owned by p.
void ownsquare(int32_t p, int32_t x, int32_t y, int16_t t);
// A recruitment record: no extra cost, no limiter unless given.
recruitrec makerec(const char *name, int32_t chance, int32_t nbr, int32_t gold, int32_t goldrand, int32_t iron,
                   int32_t kind, int32_t recterr = -1, std::initializer_list<const char *> limiters = {});
// Sets the game generator so that its next draw rnd(n) gives v.
void scriptroll(int32_t n, int32_t v);
// The template names of the shop's entries in order (items by item name).
std::vector<std::string> shopnames(int32_t p);
// The stored messages to p with this title.
std::vector<std::string> messagesto(int32_t p, const char *title);
// Empties every slot's shop.
void emptyshops();
