// Unit tables for the tests of the unit rules: empty unit and commander
// stores on a small world, the compiled-in templates and weapons as start-up
// leaves them (sprite labels resolved), no items and no blessings. Helpers
// shape items, blessings and sprite files for one test; every test starts
// from the same state again.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "units/montab.h"

// Plane 0 is 40 x 30 squares of plain, plane 1 (the Celestial Plane's place)
// 20 x 20, plane 2 (the Sky's place) 40 x 30.
class unitworld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The template of a name (the first row); fails the test when there is none.
int32_t tmpl(const char *name);
// The compiled-in item table as start-up counts it, in place of no items.
void usecompileditems();
// The compiled-in templates as start-up leaves them: their pictures found in
// the unit sprite file, no row a test changed, no test template behind them.
void usecompiledtemplates();
// Item n with ability pairs and bit words; returns n.
int32_t makeitem(int32_t n, std::initializer_list<fxpair> fx, uint64_t spec = 0, uint64_t aff = 0,
                 uint64_t bonus = 0, uint64_t move = 0);
// A blessing pair in a player's list.
void bless(int32_t player, int32_t id, int32_t value);
// The bytes of a sprite file: its pictures' sizes, its label values and version.
std::vector<uint8_t> spritefilebytes(std::initializer_list<std::pair<int32_t, int32_t>> sizes,
                                     std::initializer_list<int32_t> labels, int32_t version = 4);
// A test template: row m becomes a plain template of that name with no
// abilities, bits or attacks, and a sprite of the given size.
void plaintemplate(int32_t m, const char *name, int32_t spritew = 40, int32_t spriteh = 40);
// A unit of template mnr for player p on (x, y), following commander follow
// (-1 nobody); the square is recounted. Its number.
int32_t putunit(int32_t x, int32_t y, int32_t p, int32_t mnr, int32_t follow = -1);
// A commander of template mnr for player p on (x, y), the square recounted.
// Its commander number.
int32_t putcom(int32_t x, int32_t y, int32_t p, int32_t mnr);
// Row cl of the class table as a class of the test's own: named, with the
// parameter pairs in order and nothing else, and counted among the classes
// in use. The TearDown puts the table back and counts the classes again.
void fixtureclass(int32_t cl, const char *name, std::initializer_list<std::pair<int32_t, int32_t>> fx);

// The whole walk over a unit's item slots, empty or not, with the owner's
// blessings asked one id at a time: unitability as it was before empty slots
// were left out and the blessing list was read once, the reference the
// lookup is held against.
int32_t walkedability(int32_t unr, int32_t id, int32_t mode, char *namebuf = nullptr, int32_t namesize = 0,
                      int32_t *itemout = nullptr);
