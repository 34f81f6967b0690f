// Small fixture worlds for the tests of the map, its terrain and its planes:
// a few planes side by side, every square of a plane one terrain, nobody's,
// at neutral temperature, with no units and no enchantments.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/fightloop.h"
#include "runtime/rng.h"

struct planespec {
  int32_t w, h;
  int16_t terrain;  // every square of the plane starts with it
};

// Resets the world, the players' teams and the unit and enchantment tables
// and builds the planes in order from column 0.
void makeworld(std::initializer_list<planespec> planes);
// All ten planes of a complete world, each w x h: the Sky (plane 2) open
// sky, the Void plane (9) Void, every other plain.
void makeallplanes(int32_t w, int32_t h);
// Sets the terrain of a rectangle directly, without any side effect.
void paint(int32_t x, int32_t y, int32_t w, int32_t h, int16_t t);
// Puts two players on one team.
void ally(int32_t a, int32_t b);
// Lays an enchantment of a kind, owner and ritual on a square directly, as
// the enchantment table keeps it; its slot.
int32_t putench(int32_t type, int32_t owner, int32_t x, int32_t y, int32_t ritual = 0);

// Seeds the game generator with the first seed from 1 on (at most 100,000)
// for which the draws that holds makes answer true, and leaves it there,
// before those draws; the seed, or 0 when none did.
uint32_t seedwhere(const std::function<bool()> &holds);
// Draws made since the generator stood in state s (at most 100,000).
int32_t drawssince(const randstate &s);

// A player's knowledge of a block of squares, one text per row from y0 down,
// one digit per square from x0 on: "0" never seen .. "3" magical sight.
std::vector<std::string> knowngrid(int32_t p, int32_t x0, int32_t y0, int32_t w, int32_t h);
// Points the game at the built data folder and its battle maps, with the
// compiled items, no mods and the classes as compiled: what a whole test
// game needs before its new game is made.
void usegamedata();
// Readies the automatic mode for a new default game: every slot empty, no
// loaded game, battle-report mode, society, map size or map file, and the
// templates as start-up leaves them, so that start() makes the game the
// program makes with no switches.
void readyautomaticgame();
// The battle round's steps and the hooks that the program installs at
// start-up for its battles and square actions, installed for the life of the
// guard; what was installed before comes back after it. A test game played
// under it fights its battles in full, as the program's games do.
class gamerules {
 public:
  gamerules();
  ~gamerules();
  gamerules(const gamerules &) = delete;
  gamerules &operator=(const gamerules &) = delete;

 private:
  roundsteps steps;
  void (*unitmade)(int32_t);
  int32_t (*setupcrc)(int32_t, int32_t);
  int32_t (*spelluseful)(int32_t, int32_t, int32_t);
  void (*autoastrology)(int32_t);
};
// Seeds both generators and plays the readied automatic game to its end
// under the program's game rules (gamerules), the game's printing kept off
// the test's output; the other hooks are the caller's.
void playseededgame(uint32_t seed);

// What a seeded automatic game told of a table's index: the computer turns
// and months' ends it was asked at, and how often it disagreed.
struct auditedgame {
  int32_t turns = 0, months = 0, disagreements = 0;
};
// Plays a seeded default automatic game, asking agrees after every computer
// turn and at every month's end; the computer players end the game once
// `months` months have passed.
auditedgame playauditedgame(uint32_t seed, int32_t months, bool (*agrees)());
