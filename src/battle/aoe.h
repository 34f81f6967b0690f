// Areas of effect: which battleground cells one attack reaches. An area code
// names one cell, a random blob around the target, a beam or cone from the
// attacker, a line in the best direction, a wandering beam, a chain that
// bounces from victim to victim, a ring around the attacker or a whole set of
// cells (all friends, all enemies, every cell). Each attack level has its
// own list, so a follow-up weapon does not overwrite the area of the weapon
// that started it.
#pragma once
#include <cstdint>

constexpr int32_t AOELEVELS = 12;        // attack levels 0..11
constexpr int32_t MAXAOE = 30720;        // entries of one level's list
constexpr int32_t AOEBLOBMOVES = 100000; // moves a blob's walk may make
constexpr int32_t AOEBLOBMAX = 995;      // the largest blob code
constexpr int32_t AOEBLOB99 = 25;        // code 99 is a blob of this many cells
constexpr int32_t AOEPICKFRIENDS = 998;  // every friend's cell
constexpr int32_t AOEPICKENEMIES = 999;  // every other cell with someone on it
constexpr int32_t AOEPICKLIVING = 996;   // as 999 without the terrain player's pieces
constexpr int32_t AOERING = 997;         // the ring around the attacker
constexpr int32_t AOEBEAM = 1000;        // 1000..4999 beams and cones
constexpr int32_t AOELINE = 5000;        // 5000..6999 lines in the best direction
constexpr int32_t AOEWANDER = 7000;      // 7000..8999 wandering beams
constexpr int32_t AOEBOUNCE = 9000;      // 9000.. bouncing chains, but for the whole-field codes
constexpr int32_t AOEFIELDLIVING = 9996; // every cell with a living terrain piece
constexpr int32_t AOEFIELDSOME = 9997;   // every cell with 15 %
constexpr int32_t AOEFIELDFRIENDS = 9998;
constexpr int32_t AOEFIELDALL = 9999;
constexpr int32_t BOUNCEFIELDRADIUS = 1000;  // a bounce radius that reaches every unit

struct aoecell {
  int32_t col, row;
};

extern aoecell aoelist[AOELEVELS][MAXAOE];
extern int32_t aoecount[AOELEVELS];  // the last entry of each list, -1 empty

// Two owners on one side: the same player slot, or slots 0..31 of one team
// above 0; owners outside the slots are never friends.
bool aoefriends(int32_t a, int32_t b);
// Fills the level's list for an attack of the unit (-1 none) centred on the
// cell. Fatal "calcaoe bad level" below 0; a level above 11 only logs.
void calcaoe(int32_t attacker, int32_t col, int32_t row, int32_t code, int32_t level);
// Appends a cell; fatal "addaoe" above level 11; a full list warns and keeps
// what it has; a cell with a negative coordinate or beyond the columns is
// left out.
void addaoe(int32_t col, int32_t row, int32_t level);
// The level's last entry; fatal "getaoe" outside the levels.
int32_t getaoe(int32_t level);
// The direction 0..7 in which a line of the length from the cell meets the
// most enemies of the owner.
int32_t bestbeamdir(int32_t owner, int32_t col, int32_t row, int32_t length);
