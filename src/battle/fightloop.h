// The fight loop: one battle fought round by round on the built and
// deployed battleground until one alliance is left, then the after-battle
// rounds and what a fight leaves on its units. All its chance draws come
// from the game generator, reseeded from the battle seed, so a battle fought
// again from the same state takes the same course; the checksum sqcrc is
// logged at fixed points to compare the two.
#pragma once
#include <cstdint>

constexpr int32_t FIRSTROUND = -15;        // rounds below 0 prepare the battle
// Starvation fells every unit that can fall long before this many rounds
// past the starvation round: a battle still undecided then is one of units
// that rise again however often they fall, and it ends undecided.
constexpr int32_t STARVEDROUNDS = 1000;
constexpr int32_t AFTERBATTLEROUNDS = 75;
constexpr int32_t FIGHT_NOBODY = -2;        // nobody that counts is left
constexpr int32_t FIGHT_UNDECIDED = -1;        // still undecided
constexpr int32_t BATSEEDS = 100000;       // battle seeds are 0..99,999
constexpr int32_t SLOWBATTLEMS = 300000;   // an unshown battle that took longer is logged
constexpr int32_t TAGALONGTRIES = 1000;
constexpr int32_t BATRELOADWORD = 7;       // unit.bat words 7..14: one 16-bit reload counter per attack slot
constexpr int32_t BATRELOADWORDS = 8;

// unit.x codes a unit leaves the battleground with; the aftermath settles them.
constexpr int32_t UNITX_FLED = -2;
constexpr int32_t UNITX_SWALLOWED = -4;
constexpr int32_t UNITX_BANISHED = -6;

extern int32_t batpace;      // the display's pace of the running battle, 0 not drawn
extern uint8_t batstop;      // the viewer stopped watching; ends the rounds
extern uint8_t batreplay;    // a battle replay runs
// Set while the round runs its initiative phases one after the other with
// nothing between them: a phase may then leave what it found to the next.
extern uint8_t batphaserun;
extern int32_t attbackcount, attcount, defbackcount, defcount;
extern int32_t defminx, defmaxx, attminx, attmaxx;

// The round steps that the movement, attack, status, wall and display rules
// install; an unset step does nothing.
struct roundsteps {
  void (*enchround)();                        // the enchantments' per-round effects
  void (*makeclouds)(int32_t unr);
  void (*siegeburrow)(int32_t unr);
  void (*ranks)();                            // counts the ranks and column spans of both sides
  // Units of a side that shoot: the total, with the ranged and the other
  // long-range units, and the square's fortification bonus added by the caller.
  int32_t (*sidearchers)(int32_t player, int32_t &ranged, int32_t &longrange);
  void (*advanceunit)(int32_t unr, int32_t gatesheld);
  void (*settleanim)(int32_t ms);
  void (*morale)();
  void (*auras)();
  void (*traps)();
  void (*crushall)();
  void (*planactions)();                      // action planning, item summons and spells, initiative
  void (*zapitems)();
  void (*initiativephase)(int32_t phase);
  int32_t (*turneffects)(int32_t unr, int32_t round);  // the time the effects take to show
  void (*wallsandmist)(int32_t aftermath);
  void (*statusescape)(int32_t unr);
  void (*statusrelease)(int32_t unr);
  void (*display)(int32_t ms);                // runs the display for a time
  void (*advanceships)();                     // the fleets close in and gather
};
extern roundsteps batsteps;

// Fights the battle of (x, y) between batatt and batdef: the winning player
// slot, FIGHT_NOBODY when nobody is left, FIGHT_UNDECIDED when stopped undecided,
// off the world or without both sides.
int32_t fightthefight(int32_t x, int32_t y);
// The checksum of the battle of (x, y): the living units on it and the
// battleground cells.
uint32_t sqcrc(int32_t x, int32_t y);
// The unit leaves the battleground for good: fled, or removed from the
// world when temporary.
void leavebattle(int32_t unr);
// Seeds the game generator from a battle seed.
void seedbattle(int32_t seed);
// The winner test: the owner of the units that still count, FIGHT_NOBODY or
// FIGHT_UNDECIDED.
int32_t winnertest();
