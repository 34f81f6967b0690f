// Building the battleground of a world square: the kind of battle, the
// battle map of its site, the width and starvation round from the armies,
// the gates, the ships and the magic walls. The same square with the same
// armies always gets the same battleground: building reseeds the game
// generator from the square and, when done, from what it was about to draw.
#pragma once
#include <cstdint>

// Modes of createbattleground.
constexpr int32_t BATTLE_FIELD = 0;    // a battle, a replay or a preview
constexpr int32_t BATTLE_INDOORS = 1;
constexpr int32_t BATTLE_EDITOR = 2;   // the battle-map editor

constexpr int32_t EDITORBATWIDTH = 160;
constexpr int32_t BATSEEDRANGE = 10000000;  // the reseed after building is below this
constexpr int32_t SHIPIDRANGE = 10000000;   // ship ids are drawn below this
constexpr int32_t CAVETUNNELWALLS = 4;      // cave walls around a square that make a tunnel of it
constexpr int32_t CAVETUNNELBONUS = 100;
constexpr int32_t BATTLEMAPNAME_SIZE = 32;

// Enchantment kinds whose lines a battle map lays for a besieged square.
constexpr int32_t ENCH_MIRRORWALL = 9;
constexpr int32_t ENCH_WALLOFTORMENT = 10;

// Ship kinds of placeship.
constexpr int32_t SHIP_NOMAST = 0;
constexpr int32_t SHIP_SMALL = 1;
constexpr int32_t SHIP_LARGE = 2;

// The battle map a battle-map word calls for.
struct batmapchoice {
  char name[BATTLEMAPNAME_SIZE];  // the file name without folder and ".vrkm"; empty for none
  int32_t bonus;                  // percent added to the army size for the width
  int32_t tower;                  // battower
  int32_t towers;                 // battowers
  int32_t minwidth;               // batminwidth
};

// The map for a battle-map word (its low byte numbers the map; WALL_WALLS
// counts too), whether the site is upgraded and how many of the 3 x 3
// squares around it are cave walls.
batmapchoice choosebatmap(int32_t word, int32_t upgraded, int32_t cavewalls);
// The battleground width for an army size n, before the sea, ambush and
// editor rules and the map's least width.
int32_t basebatwidth(int32_t n);
// The starvation round for an army size n.
int32_t starveround(int32_t n);

// The cave walls among the 3 x 3 squares around (x, y) that choose its
// battle map: the world's, or while held the held count, as a replayed
// battle keeps the walls it was fought between.
int32_t batcavewalls(int32_t x, int32_t y);
// Holds the count batcavewalls gives; -1 holds none.
void holdcavewalls(int32_t n);
// Builds the battleground of (x, y); the caller sets batx, baty, batatt,
// batdef and viewarmyplayer first. Fatal "failed to open '%s'" when the
// square's battle map cannot be read.
void createbattleground(int32_t x, int32_t y, int32_t mode);
// newunit for a piece of the battleground being built: a template that gets
// nothing at creation is made without asking it for equipment, with the
// same unit and the same draws. Outside createbattleground plain newunit.
int32_t newpiece(int32_t x, int32_t y, int32_t player, int32_t follow, int32_t mnr);
constexpr int32_t FACING_NONE = -1;  // the facing of a piece that faces neither way
// A terrain unit of the template name at the cell with a facing, bonus bits
// in unit.flags2 and an extra ability (fxid above 0): 1 placed, 0 not (no
// such template, or it does not fit), or the terrain unit already there.
int32_t placeterrunit(const char *name, int32_t col, int32_t row, int32_t facing, uint64_t bonus, int32_t fxid,
                      int32_t fxvalue);
// A ship of a kind with its stern at (col, row), its bow towards dir (1 or -1).
void placeship(int32_t col, int32_t row, int32_t dir, uint64_t bonus, int32_t kind);
// Replaces the map's "Wooden Gate" pieces by gates of the template name for
// the defenders; an empty name only removes them.
void placegates(const char *name);
// The ships of both sides on a sea battleground.
void createboats();
