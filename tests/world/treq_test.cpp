/*
 * Tests checktreq, which tells whether a map square meets a numeric terrain requirement, along
 * with validtreq and treqname for the codes themselves. Most of the coverage is a table of rows:
 * for each one a small world is built, one square is prepared, and the result is compared with the
 * row's value. Separate tests cover squares outside the planes, codes that abort, names, and
 * requirements that depend on enchantments. World, enchantment, ritual and group data are globals,
 * so a test builds its world first, then changes squares, and only then asks.
 */
#include "world/treq.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "magic/enchant.h"
#include "magic/rituals.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "worldgen/planes.h"

namespace {

// Planes 0..9 of a small complete world; the Elemental Planes are 30 squares
// wide so that their four regions and the central band can be told apart.
void treqworld() {
  // The first two numbers are width and height. Planes are laid out from left to right, so plane 4
  // starts at column 50, plane 8 at column 90 and plane 9 at column 120; the rows below give
  // positions relative to these corners.
  makeworld({{20, 20, TERR_PLAIN},
             {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN},
             {20, 20, TERR_PLAIN},
             {10, 10, TERR_PLAIN},
             {5, 5, TERR_PLAIN},
             {5, 5, TERR_PLAIN},
             {30, 30, TERR_PLAIN},
             {10, 10, TERR_PLAIN}});
}

// One row of the table: a requirement code, the square to prepare and the result checktreq must
// give for it.
struct treqcase {
  // Codes from 0 up name a terrain and negative codes name a condition or a mod's terrain group.
  // Adding 10000 to either kind negates it, so 10011 asks for a square that is not terrain 11.
  int32_t code;
  int16_t terrain;   // of the square tested
  int32_t plane;
  int32_t rx, ry;    // square relative to the plane's corner
  // Called with map coordinates, not with rx and ry, so it can also reach neighbours such as
  // squares[x + 1][y + 1]. It may be empty, so test it before calling.
  std::function<void(int32_t x, int32_t y)> extra;  // more set-up, or nothing
  // Not just 0 or 1: a terrain group hands back its stored value, as the -1199 row with its 7
  // shows.
  int32_t expect;
};

// Gives the square one gem of kind k and leaves its other kinds as they are.
void setgems(int32_t x, int32_t y, int k) { squares[x][y].gems[k] = 1; }

// The list is built on the first call and shared afterwards, so the set-up functions in it must
// not keep state between rows. Most codes have a row that meets them and one that does not, often
// a near miss: temp 49 meets -26 and 50 does not, while 50 meets -27. When adding a code, give it
// both kinds of row, since a check that always answers 1 would pass with the first alone.
const std::vector<treqcase> &cases() {
  // Some positions are worked out from the plane sizes. On the 20 x 20 plane, code -21 wants two
  // squares of margin: 2 and 17 pass, 1 and 18 fail. On the 30 x 30 plane the band covers 12 to
  // 18, three squares either side of 15, so 11 and 19 lie in a region while 12 and 18 do not. A
  // group code's index is -1000 minus the code: -1199 reads terrgroups[199], and -1005 reads group
  // 5, which is why filling group 0 does not satisfy it.
  static const std::vector<treqcase> list = {
      {-1, 0, 0, 5, 5, nullptr, 1},
      {-2, 92, 0, 5, 5, nullptr, 1},
      {-2, 0, 0, 5, 5, nullptr, 0},
      {-3, 13, 0, 5, 5, nullptr, 1},
      {-3, 0, 0, 5, 5, nullptr, 0},
      {-4, 14, 0, 5, 5, nullptr, 1},
      {-4, 12, 0, 5, 5, nullptr, 0},
      {-5, 12, 0, 5, 5, nullptr, 1},
      {-5, 73, 0, 5, 5, nullptr, 0},
      {-6, 2, 0, 5, 5, nullptr, 1},
      {-6, 115, 0, 5, 5, nullptr, 1},
      {-6, 311, 0, 5, 5, nullptr, 0},  // kelp is no forest
      {-7, 12, 0, 5, 5, nullptr, 1},
      {-7, 2, 0, 5, 5, nullptr, 1},
      {-7, 0, 0, 5, 5, nullptr, 0},
      {-8, 206, 0, 5, 5, nullptr, 1},
      {-8, 327, 0, 5, 5, nullptr, 1},
      {-8, 17, 0, 5, 5, nullptr, 0},
      {-9, 23, 0, 5, 5, nullptr, 1},
      {-9, 28, 0, 5, 5, nullptr, 0},  // a citadel without walls
      {-9, 13, 0, 5, 5, nullptr, 0},  // walls without a citadel
      {-10, 107, 0, 5, 5, nullptr, 1},
      {-10, 0, 0, 5, 5, nullptr, 0},
      {-11, 4, 0, 5, 5, nullptr, 1},
      {-11, 8, 0, 5, 5, nullptr, 0},
      {-12, 14, 0, 5, 5, nullptr, 1},
      {-12, 105, 0, 5, 5, nullptr, 0},
      {-13, 70, 0, 5, 5, nullptr, 1},
      {-13, 7, 0, 5, 5, nullptr, 0},
      {-14, 7, 0, 5, 5, nullptr, 1},
      {-14, 22, 0, 5, 5, nullptr, 0},
      {-15, 19, 0, 5, 5, nullptr, 1},
      {-15, 16, 0, 5, 5, nullptr, 0},
      {-16, 18, 0, 5, 5, nullptr, 1},
      {-16, 7, 0, 5, 5, nullptr, 0},
      {-17, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x + 1][y + 1].terrain = TERR_SEA; }, 1},
      {-17, 0, 0, 5, 5, nullptr, 0},
      {-18, 165, 0, 5, 5, nullptr, 1},
      {-18, 92, 0, 5, 5, nullptr, 1},
      {-18, 166, 0, 5, 5, nullptr, 0},
      {-19, 15, 0, 5, 5, nullptr, 1},
      {-19, 14, 0, 5, 5, nullptr, 0},
      {-19, 105, 0, 5, 5, nullptr, 0},
      {-20, 97, 0, 5, 5, nullptr, 1},
      {-20, 0, 0, 5, 5, nullptr, 0},
      {-21, 0, 0, 2, 2, nullptr, 1},
      {-21, 0, 0, 17, 17, nullptr, 1},
      {-21, 0, 0, 1, 5, nullptr, 0},
      {-21, 0, 0, 18, 5, nullptr, 0},
      {-21, 0, 0, 5, 18, nullptr, 0},
      {-21, 51, 0, 5, 5, nullptr, 0},
      {-22, 207, 0, 5, 5, nullptr, 1},
      {-22, 9, 0, 5, 5, nullptr, 0},
      {-23, 23, 0, 5, 5, nullptr, 1},
      {-23, 0, 0, 5, 5, nullptr, 0},
      {-24, 5, 0, 5, 5, nullptr, 1},
      {-24, 18, 0, 5, 5, nullptr, 1},
      {-24, 17, 0, 5, 5, nullptr, 0},
      {-25, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].temp = 0; }, 1},
      {-25, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].temp = 1; }, 0},
      {-26, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].temp = 1; }, 1},
      {-26, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].temp = 49; }, 1},
      {-26, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].temp = 50; }, 0},
      {-27, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].temp = 50; }, 1},
      {-27, 0, 0, 5, 5, nullptr, 0},
      {-28, 17, 0, 5, 5, nullptr, 1},
      {-28, 18, 0, 5, 5, nullptr, 0},
      {-29, 7, 0, 5, 5, nullptr, 1},
      {-29, 0, 0, 5, 5, nullptr, 0},
      {-30, 41, 0, 5, 5, nullptr, 1},
      {-30, 175, 0, 5, 5, nullptr, 1},
      {-30, 196, 0, 5, 5, nullptr, 1},
      {-30, 178, 0, 5, 5, nullptr, 0},
      {-31, 22, 0, 5, 5, nullptr, 1},
      {-31, 0, 0, 5, 5, nullptr, 0},
      {-32, 18, 0, 5, 5, nullptr, 1},
      {-32, 7, 0, 5, 5, nullptr, 0},
      {-33, 23, 0, 5, 5, nullptr, 1},
      {-33, 5, 0, 5, 5, nullptr, 1},
      {-33, 38, 0, 5, 5, nullptr, 0},  // one gold only
      {-34, 5, 0, 5, 5, nullptr, 1},
      {-34, 74, 0, 5, 5, nullptr, 0},  // gold without people
      {-35, 248, 0, 5, 5, nullptr, 1},
      {-35, 23, 0, 5, 5, nullptr, 1},
      {-35, 354, 0, 5, 5, nullptr, 0},
      {-36, 60, 4, 5, 5, nullptr, 1},
      {-36, 60, 0, 5, 5, nullptr, 0},
      {-37, 152, 5, 5, 5, nullptr, 1},
      {-37, 152, 4, 5, 5, nullptr, 0},
      {-38, 2, 0, 5, 5, nullptr, 1},
      {-38, 4, 0, 5, 5, nullptr, 0},
      {-39, 165, 0, 5, 5, nullptr, 1},
      {-39, 0, 0, 5, 5, nullptr, 0},
      {-40, 78, 0, 5, 5, nullptr, 1},
      {-40, 18, 0, 5, 5, nullptr, 0},
      {-41, 109, 0, 5, 5, nullptr, 1},
      {-41, 17, 0, 5, 5, nullptr, 0},
      {-42, 0, 0, 5, 5, nullptr, 1},
      {-42, 27, 0, 5, 5, nullptr, 0},
      {-42, 50, 0, 5, 5, nullptr, 0},
      {-42, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].spec |= SQ_FLOODED; }, 0},
      {-43, 27, 0, 5, 5, nullptr, 1},
      {-43, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].spec |= SQ_FLOODED; }, 1},
      {-43, 0, 0, 5, 5, nullptr, 0},
      // The Elemental Planes: 30 x 30, centre (15, 15), a band of 7 through it.
      {-44, 0, 8, 2, 2, nullptr, 1},
      {-44, 0, 8, 11, 11, nullptr, 1},
      {-44, 0, 8, 12, 2, nullptr, 0},
      {-44, 0, 0, 2, 2, nullptr, 0},
      {-45, 0, 8, 19, 19, nullptr, 1},
      {-45, 0, 8, 18, 25, nullptr, 0},
      {-46, 0, 8, 25, 2, nullptr, 1},
      {-46, 0, 8, 2, 2, nullptr, 0},
      {-47, 0, 8, 2, 25, nullptr, 1},
      {-47, 0, 8, 15, 15, nullptr, 0},
      {-48, 212, 8, 2, 2, nullptr, 1},
      {-48, 0, 8, 2, 2, nullptr, 0},
      {-49, 218, 8, 25, 25, nullptr, 1},
      {-50, 215, 8, 25, 2, nullptr, 1},
      {-50, 215, 8, 2, 25, nullptr, 0},
      {-51, 210, 8, 2, 25, nullptr, 1},
      {-52, 139, 8, 25, 25, nullptr, 1},
      {-52, 218, 8, 25, 25, nullptr, 0},  // a water citadel is no ice citadel
      {-53, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].portal = 4; }, 1},
      {-53, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].portal = -4; }, 1},
      {-53, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].portal = 5; }, 0},
      {-55, 140, 0, 5, 5, nullptr, 1},
      {-55, 83, 0, 5, 5, nullptr, 0},
      {-56, 13, 0, 5, 5, nullptr, 1},
      {-56, 88, 0, 5, 5, nullptr, 0},
      {-57, 88, 0, 5, 5, nullptr, 1},
      {-57, 13, 0, 5, 5, nullptr, 0},
      {-58, 5, 0, 5, 5, nullptr, 1},
      {-58, 0, 0, 5, 5, nullptr, 0},
      {-59, 0, 0, 5, 5, nullptr, 1},
      {-59, 14, 0, 5, 5, nullptr, 0},
      {-60, 0, 0, 5, 5, nullptr, 1},
      {-60, 236, 0, 5, 5, nullptr, 0},
      {-61, 276, 0, 5, 5, nullptr, 1},
      {-61, 9, 0, 5, 5, nullptr, 0},
      {-62, 237, 0, 5, 5, nullptr, 1},
      {-62, 2, 0, 5, 5, nullptr, 0},
      {-63, 236, 0, 5, 5, nullptr, 1},
      {-63, 237, 0, 5, 5, nullptr, 0},
      {-64, 8, 0, 5, 5, nullptr, 1},
      {-64, 18, 0, 5, 5, nullptr, 0},
      {-65, 238, 0, 5, 5, nullptr, 1},
      {-65, 4, 0, 5, 5, nullptr, 0},
      {-66, 238, 0, 5, 5, nullptr, 1},
      {-66, 236, 0, 5, 5, nullptr, 0},
      {-67, 2, 0, 5, 5, nullptr, 1},
      {-67, 8, 0, 5, 5, nullptr, 0},
      {-68, 207, 0, 5, 5, nullptr, 0},
      {-69, 0, 0, 5, 5, nullptr, 1},
      {-69, 71, 0, 5, 5, nullptr, 0},
      {-69, 0, 0, 1, 5, nullptr, 0},
      {-69, 27, 0, 5, 5, nullptr, 0},
      {-70, 354, 0, 5, 5, nullptr, 1},
      {-70, 19, 0, 5, 5, nullptr, 0},
      {-71, 338, 0, 5, 5, nullptr, 1},
      {-71, 12, 0, 5, 5, nullptr, 0},
      // Inferno: 20 rows, so rows 0..10 are the upper half and 10..19 the lower.
      {-75, 0, 4, 5, 5, nullptr, 1},
      {-75, 0, 0, 5, 5, nullptr, 0},
      {-75, 50, 4, 5, 5, nullptr, 0},
      {-72, 54, 4, 5, 5, nullptr, 1},
      {-72, 54, 4, 5, 15, nullptr, 0},
      {-73, 54, 4, 5, 5, nullptr, 0},
      {-73, 55, 4, 5, 15, nullptr, 1},
      {-72, 54, 4, 5, 5, [](int32_t x, int32_t y) { squares[x + 2][y].terrain = 55; }, 1},
      {-73, 54, 4, 5, 5, [](int32_t x, int32_t y) { squares[x + 2][y].terrain = 55; }, 1},
      {-73, 55, 4, 5, 5, [](int32_t x, int32_t y) { paint(x - 2, y - 2, 2, 1, 53); }, 0},
      {-74, 0, 4, 5, 12, [](int32_t x, int32_t y) { squares[x][y + 2].terrain = 53; }, 1},
      {-74, 0, 4, 5, 9, [](int32_t x, int32_t y) { squares[x][y + 2].terrain = 53; }, 0},
      {-74, 51, 4, 5, 12, [](int32_t x, int32_t y) { squares[x][y + 2].terrain = 53; }, 0},
      {-76, 0, 9, 5, 5, nullptr, 1},
      {-76, 0, 0, 5, 5, nullptr, 0},
      {-77, 0, 1, 5, 5, nullptr, 1},
      {-77, 194, 1, 5, 5, nullptr, 0},
      {-78, 0, 5, 5, 5, nullptr, 1},
      {-78, 76, 5, 5, 5, nullptr, 0},
      {-79, 0, 0, 5, 5, nullptr, 1},
      {-79, 22, 0, 5, 5, nullptr, 0},
      {-80, 222, 0, 5, 5, nullptr, 1},
      {-80, 92, 0, 5, 5, nullptr, 0},
      {-81, 0, 0, 5, 5, [](int32_t x, int32_t y) { setgems(x, y, 0); }, 1},
      {-82, 0, 0, 5, 5, [](int32_t x, int32_t y) { setgems(x, y, 1); }, 1},
      {-83, 0, 0, 5, 5, [](int32_t x, int32_t y) { setgems(x, y, 2); }, 1},
      {-84, 0, 0, 5, 5, [](int32_t x, int32_t y) { setgems(x, y, 3); }, 1},
      {-84, 0, 0, 5, 5, [](int32_t x, int32_t y) { setgems(x, y, 2); }, 0},
      {-88, 0, 0, 5, 5, [](int32_t x, int32_t y) { setgems(x, y, 0); }, 1},
      {-89, 23, 0, 5, 5, nullptr, 1},
      {-90, 0, 0, 5, 5, [](int32_t x, int32_t y) { setgems(x, y, 2); }, 1},
      {-91, 0, 0, 5, 5, [](int32_t x, int32_t y) { setgems(x, y, 0); }, 0},
      {-85, 103, 0, 5, 5, nullptr, 1},
      {-85, 311, 0, 5, 5, nullptr, 0},
      {-86, 0, 0, 5, 5, nullptr, 1},
      {-86, 0, 2, 5, 5, nullptr, 0},
      {-87, 36, 0, 5, 5, nullptr, 1},
      {-87, 4, 0, 5, 5, nullptr, 0},
      {-92, 79, 0, 5, 5, nullptr, 1},
      {-92, 0, 0, 5, 5, nullptr, 0},
      {-93, 79, 0, 5, 5, nullptr, 1},
      {-93, 48, 0, 5, 5, nullptr, 0},
      {-93, 79, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].ground = 17; }, 0},
      {-94, 92, 0, 5, 5, nullptr, 1},
      {-94, 22, 0, 5, 5, nullptr, 1},
      {-94, 0, 0, 5, 5, nullptr, 0},
      {-95, 7, 0, 5, 5, nullptr, 1},
      {-95, 23, 0, 5, 5, nullptr, 1},
      {-95, 0, 0, 5, 5, nullptr, 0},
      {-96, 11, 0, 5, 5, nullptr, 1},
      {-96, 295, 0, 5, 5, nullptr, 0},
      {-97, 131, 0, 5, 5, nullptr, 1},
      {-97, 2, 0, 5, 5, nullptr, 0},
      {-98, 0, 0, 5, 5, nullptr, 1},
      {-98, 27, 0, 5, 5, nullptr, 0},
      {-98, 0, 2, 5, 5, nullptr, 0},
      {-99, 2, 0, 5, 5, nullptr, 1},
      {-99, 115, 0, 5, 5, nullptr, 0},
      {-100, 311, 0, 5, 5, nullptr, 1},
      {-100, 115, 0, 5, 5, nullptr, 1},
      {-100, 0, 0, 5, 5, nullptr, 0},
      {-101, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].ground = 10; }, 1},
      {-101, 0, 0, 5, 5, nullptr, 0},
      {-102, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x - 1][y].terrain = 10; }, 1},
      {-102, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x - 1][y].terrain = 27; }, 0},
      {-103, 44, 0, 5, 5, nullptr, 1},
      {-103, 2, 0, 5, 5, nullptr, 0},
      {-104, 73, 0, 5, 5, nullptr, 1},
      {-104, 14, 0, 5, 5, nullptr, 0},
      {-105, 0, 0, 5, 5, nullptr, 1},
      {-105, 50, 0, 5, 5, nullptr, 0},
      {-106, 0, 2, 5, 5, nullptr, 1},
      {-106, 0, 0, 5, 5, nullptr, 0},
      {-107, 176, 0, 5, 5, nullptr, 1},
      {-107, 170, 0, 5, 5, nullptr, 0},
      {-108, 269, 0, 5, 5, nullptr, 1},
      {-108, 23, 0, 5, 5, nullptr, 0},
      {-109, 255, 0, 5, 5, nullptr, 1},
      {-109, 0, 0, 5, 5, nullptr, 0},
      {-110, 0, 0, 5, 5, [](int32_t x, int32_t y) { squares[x][y].ground = 4; }, 1},
      {-110, 117, 0, 5, 5, nullptr, 0},  // the ground decides, not the terrain
      {-111, 14, 0, 5, 5, nullptr, 1},
      {-111, 0, 0, 5, 5, nullptr, 0},
      {-112, 0, 0, 5, 5, nullptr, 1},
      {-112, 14, 0, 5, 5, nullptr, 0},
      {-113, 9, 0, 5, 5, nullptr, 1},
      {-113, 17, 0, 5, 5, nullptr, 0},
      {-114, 0, 8, 5, 5, nullptr, 1},
      {-114, 50, 8, 5, 5, nullptr, 0},
      {-115, 184, 0, 5, 5, nullptr, 1},
      {-115, 7, 0, 5, 5, nullptr, 1},
      {-115, 0, 0, 5, 5, nullptr, 0},
      {-116, 68, 0, 5, 5, nullptr, 1},
      {-116, 27, 0, 5, 5, nullptr, 0},
      {-117, 0, 4, 5, 5, nullptr, 1},
      {-117, 0, 5, 5, 5, nullptr, 0},
      {-118, 46, 0, 5, 5, nullptr, 1},
      {-118, 27, 0, 5, 5, nullptr, 0},
      {-119, 318, 0, 5, 5, nullptr, 1},
      {-119, 79, 0, 5, 5, nullptr, 0},
      {-120, 14, 0, 5, 5, nullptr, 1},
      {-120, 0, 0, 5, 5, nullptr, 0},
      // Valid codes that no square meets.
      {-121, 0, 0, 5, 5, nullptr, 0},
      {-500, 0, 0, 5, 5, nullptr, 0},
      {-999, 0, 0, 5, 5, nullptr, 0},
      {-1200, 0, 0, 5, 5, nullptr, 0},
      // Terrain groups of mods.
      {-1000, 0, 0, 5, 5, [](int32_t, int32_t) { terrgroups[0][0] = 1; }, 1},
      {-1005, 0, 0, 5, 5, [](int32_t, int32_t) { terrgroups[0][0] = 1; }, 0},
      {-1199, 2, 0, 5, 5, [](int32_t, int32_t) { terrgroups[199][2] = 7; }, 7},
      // Terrains match by name.
      {10, 11, 0, 5, 5, nullptr, 1},
      {5, 6, 0, 5, 5, nullptr, 1},
      {80, 82, 0, 5, 5, nullptr, 1},
      {7, 78, 0, 5, 5, nullptr, 0},
      {10010, 11, 0, 5, 5, nullptr, 0},
      {10011, 10, 0, 5, 5, nullptr, 0},
      {10011, 0, 0, 5, 5, nullptr, 1},
      {9999, 0, 0, 5, 5, nullptr, 0},
      {8800, 0, 0, 5, 5, nullptr, 1},  // the negation of -1200
  };
  return list;
}

}  // namespace

// Walks the whole table. All rows share a single EXPECT line, so the trace is what tells which row
// failed.
TEST(Treq, EveryCodeOnItsSquares) {
  for (const treqcase &c : cases()) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " terrain " << c.terrain << " plane " << c.plane << " at "
                                    << c.rx << "," << c.ry);
    // Rebuilt for every row, because rows leave marks on the world: a -43 row floods square (5,
    // 5), and the next one expects 0 from the same square on dry plain.
    treqworld();
    // Turns the relative position into a map position: a row for plane 4 at rx 5 tests column 50 +
    // 5 = 55.
    const int32_t x = planes[c.plane].x0 + c.rx, y = planes[c.plane].y0 + c.ry;
    squares[x][y].terrain = c.terrain;
    // Runs after the terrain is set, so the extra set-up has the last word on the square.
    if (c.extra) c.extra(x, y);
    // Compares the exact value rather than its truth, so a group value of 7 must not come back as
    // 1.
    EXPECT_EQ(checktreq(c.code, x, y), c.expect);
  }
}

// The planes differ in height to leave a hole in the map: plane 0 covers columns 0 to 19 and rows
// 0 to 9, plane 1 covers columns 20 to 29 and rows 0 to 19. The other spots lie one step beyond
// the left, top, right and bottom edges.
TEST(Treq, SquaresOutsideEveryPlaneMeetNothing) {
  makeworld({{20, 10, TERR_PLAIN}, {10, 20, TERR_PLAIN}});
  // (5, 15) is on the map (the world is 20 rows high) but below plane 0.
  const int32_t spots[][2] = {{5, 15}, {-1, 0}, {0, -1}, {30, 0}, {5, 20}};
  for (const auto &s : spots) {
    SCOPED_TRACE(testing::Message() << s[0] << "," << s[1]);
    EXPECT_EQ(checktreq(TREQ_ANYWHERE, s[0], s[1]), 0);
    EXPECT_EQ(checktreq(TERR_PLAIN, s[0], s[1]), 0);
    // Negation turns the result round even where there is no square: the plain code gives 0 off
    // the map, so its negation gives 1. Callers cannot take a 1 from a negated code as proof that
    // the square exists.
    EXPECT_EQ(checktreq(TREQ_NEGATE + TREQ_ANYWHERE, s[0], s[1]), 1);
  }
  // A terrain of -1 counts as no square at all, even well inside plane 0, so not even the anywhere
  // code is met.
  squares[3][3].terrain = -1;
  EXPECT_EQ(checktreq(TREQ_ANYWHERE, 3, 3), 0);
}

// Eleven planes of 10 columns put plane 10 at columns 100 to 109. The limit depends on the planes
// and is no fixed column: in the table's world plane 9 starts at column 120, and its -76 row still
// expects 1.
TEST(Treq, SquaresBeyondTheScannedWidthMeetNothing) {
  makeworld({});
  for (int32_t i = 0; i < 11; i++) addplane("p", 10, 10);
  // Paints plane 10 as well, so the 0 expected at column 100 can only come from its position and
  // not from a missing terrain.
  paint(0, 0, 110, 10, TERR_PLAIN);
  EXPECT_EQ(checktreq(TREQ_ANYWHERE, 99, 5), 1);
  EXPECT_EQ(checktreq(TREQ_ANYWHERE, 100, 5), 0);  // plane 10, the map view's copy
}

TEST(Treq, InvalidCodesAreFatalWhereverTheSquare) {
  makeworld({{10, 10, TERR_PLAIN}});
  // Values on both sides of the valid ranges: 1000 and -1201 are one step outside, and 11000 and
  // 8500 stand for the negations of 1000 and -1500, which are no codes either.
  for (int32_t code : {1000, -1201, 8000, 12000, 8500, 11000}) {
    SCOPED_TRACE(code);
    // A valid code would quietly give 0 or 1 at (-5, -5). The abort shows that the code is checked
    // before the square, so a bad code cannot hide behind a position off the map.
    EXPECT_EXIT(checktreq(code, -5, -5), testing::KilledBySignal(SIGABRT), "bad treq");
  }
  EXPECT_EXIT(checktreq(1000, 1, 1), testing::KilledBySignal(SIGABRT), "bad treq 1000");
  // The message shows the code with the negation taken off: 8500 - 10000 = -1500.
  EXPECT_EXIT(checktreq(8500, 1, 1), testing::KilledBySignal(SIGABRT), "bad treq -1500");
}

// Two ranges are valid: -1200 to 999, and the same range moved up by 10000, which is 8800 to
// 10999. The table tests the last value inside and the first outside at each end, so 8799, the
// negation of -1201, is refused. The smallest and largest int32_t must be refused too and not wrap
// round into a range.
TEST(Treq, ValidCodes) {
  const struct {
    int32_t code;
    bool valid;
  } cases[] = {
      {0, true},      {999, true},    {1000, false},  {-1, true},     {-120, true},  {-500, true},
      {-1199, true},  {-1200, true},  {-1201, false}, {8000, false},  {8001, false}, {8799, false},
      {8800, true},   {10000, true},  {10999, true},  {11000, false}, {11999, false}, {12000, false},
      {INT32_MIN, false}, {INT32_MAX, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(validtreq(c.code), c.valid);
  }
}

// Unlike checktreq, treqname does not abort on a code it has no name for but returns a text with
// the number in it, even for 8010, which is not valid. Terrain names end at 355, so 356 gets that
// text. The names of -121 to -123 are end marks that differ only in their number of dashes, so
// compare them exactly.
TEST(Treq, Names) {
  makeworld({{10, 10, TERR_PLAIN}});
  const struct {
    int32_t code;
    const char *name;
  } cases[] = {
      {-1, "anywhere"},
      {-98, "Veltmark plane"},
      {-120, "gold or iron income locations"},
      {-121, "--end---"},
      {-122, "--end----"},
      {-123, "--end-----"},
      {-124, "No terrain (-124)"},
      {-1200, "No terrain (-1200)"},
      {8010, "No terrain (8010)"},
      {356, "No terrain (356)"},
      {0, "Plain"},
      {355, "Trade Town"},
      {-1005, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(treqname(c.code), c.name);
  }
  // Group 5 belongs to code -1005, as -1000 - 5 = -1005. The same code gave an empty name in the
  // loop above, so the name is looked up when asked for.
  snprintf(terrgroupnames[5], sizeof terrgroupnames[5], "Hidden valleys");
  EXPECT_STREQ(treqname(-1005), "Hidden valleys");
}

// These codes look at the enchantments on a square as well as its terrain, so each check is made
// before and after one is placed. Plane 0 starts at the map's corner, so the positions are used
// directly.
TEST(Treq, CodesThatAskTheEnchantments) {
  treqworld();
  EXPECT_EQ(checktreq(-54, 5, 5), 0);
  putench(ENCH_SECONDSUN, 2, 5, 5);
  EXPECT_EQ(checktreq(-54, 5, 5), 1);
  // The enchantment counts for its own square only, not for the one beside it.
  EXPECT_EQ(checktreq(-54, 6, 5), 0);
  // A Mountain Lair raises walls on any square.
  EXPECT_EQ(checktreq(-31, 7, 7), 0);
  putench(7, 2, 7, 7);
  EXPECT_EQ(checktreq(-31, 7, 7), 1);
  // Library enchantments of the owner's side raise the level.
  squares[8][8].owner = 2;
  // Having an owner is not enough: plain land without a library enchantment stays at 0.
  EXPECT_EQ(checktreq(-3, 8, 8), 0);
  // The effect sits in ritual 9, and the last argument of putench below ties the enchantment to
  // that ritual. Fill this entry first, or the enchantment has no effect to find.
  rittab[9].fx[0] = {1156, 2};
  putench(40, 2, 8, 8, 9);
  EXPECT_EQ(checktreq(-3, 8, 8), 1);
  // One such enchantment lifts plain land to what terrain 13 gives in the table, which meets -56
  // but not -57.
  EXPECT_EQ(checktreq(-56, 8, 8), 1);
  // A second, identical enchantment adds to the first instead of replacing it, so the square now
  // meets -57, as terrain 88 does in the table.
  putench(40, 2, 8, 8, 9);
  EXPECT_EQ(checktreq(-57, 8, 8), 1);
  // rittab is shared by the whole test program and is not part of the world built here, so the
  // entry is cleared again for the tests that follow.
  rittab[9].fx[0] = {0, 0};
}
