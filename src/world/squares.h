// The map: one grid of squares on which all planes lie, its two companion
// arrays, the world extent every loop over the map uses, the square labels
// and the small square predicates (water, sea, coasts, snow, fortification).
#pragma once
#include <cstdint>

#include "classes/players.h"

constexpr int32_t MAPW = 1000;  // columns of the grid
constexpr int32_t MAPH = 160;   // rows of the grid
constexpr int SQNAME_SIZE = 32;
constexpr int CORPSEKINDS = 8;  // kinds 0, 1, 2, 6, 7 humanoid; 3, 4, 5 animal
constexpr int SQGEMS = 4;
constexpr int SQITEMS = 6;
constexpr int SQLABEL_SIZE = 100;
constexpr int SQLABELS = 4;     // labels live in this many rotating buffers

// Flags of square.spec.
constexpr uint32_t SQ_PURCHASE = 0x1;     // bought from the shop here
constexpr uint32_t SQ_INDOORS = 0x2;
constexpr uint32_t SQ_ENCHANTED = 0x4;    // an enchantment lies here
constexpr uint32_t SQ_COLDBASE = 0x8;     // base temperature below 26
constexpr uint32_t SQ_HOLD = 0x10;        // the independent army stays
constexpr uint32_t SQ_ACTIVE = 0x20;      // the site here is switched on
constexpr uint32_t SQ_STARTAREA = 0x40;
constexpr uint32_t SQ_LIBRARYLOST = 0x80;
constexpr uint32_t SQ_AMBUSH = 0x1000;
constexpr uint32_t SQ_FLOODED = 0x2000;   // water for every water test
constexpr uint32_t SQ_EL = 0x4000;        // converted to El
constexpr uint32_t SQ_PLENTY = 0x8000;    // Blessing of Plenty
constexpr uint32_t SQ_POISONFOG = 0x10000;
constexpr uint32_t SQ_MIST = 0x20000;

// Ground classes of square.ground that the rules name.
constexpr int16_t GR_GRASS = 0;
constexpr int16_t GR_SAVANNA = 3;
constexpr int16_t GR_SAND = 4;
constexpr int16_t GR_SWAMP = 5;
constexpr int16_t GR_SNOW = 10;
constexpr int16_t GR_FROZEN = 14;
constexpr int16_t GR_LAVA = 17;
constexpr int16_t GR_STONE = 18;

struct square {
  char name[SQNAME_SIZE];  // own name; empty uses the terrain's, "!x" prefixes are shown from the third character
  int16_t terrain;         // -1 none
  int16_t ground;
  int16_t fire;            // above 99 burning, above 0 smouldering
  int16_t temp;            // base temperature, 25 neutral
  int16_t tempmod;         // temporary change by the units' changetemp
  int16_t corpses[CORPSEKINDS];
  int16_t defender;        // army owner, the defender of a pending battle; -1 none
  int16_t attacker;        // the hostile player sharing the square; -1 none
  int16_t portal;          // squares of equal absolute value are linked; 0 none
  int16_t desolation;
  int8_t owner;            // PL_INDEPENDENTS when nobody owns it
  int8_t known[MAXPLAYERS];
  int8_t ownedago[MAXPLAYERS];  // months since the player owned it, -1 never
  int8_t trueseen[MAXPLAYERS];
  int8_t gems[SQGEMS];     // monthly gem incomes
  uint32_t spec;           // SQ_* flags
  int32_t laststr[MAXPLAYERS];  // army strength each player last saw, -1 none
  float flash;             // the map view's run-time caches, never saved
  int32_t showunit;
  int32_t showcom;
  int16_t showmark;
  uint8_t drawflags;
  uint8_t drawflags2;
};

extern square squares[MAPW][MAPH];
extern int16_t squnits[MAPW][MAPH];          // living units; -1 a pending battle
extern int16_t sqitems[MAPW][MAPH][SQITEMS];  // items lying on the square, -1 empty

extern int32_t worldw;     // the sum of the plane widths
extern int32_t worldh;     // the largest plane height
extern int32_t scanwidth;  // columns the world loops scan: up to plane 10

inline bool onmap(int32_t x, int32_t y) { return x >= 0 && x < worldw && y >= 0 && y < worldh; }
// The square's terrain number, -1 off the map or without terrain.
int32_t sqterrain(int32_t x, int32_t y);

// Every square of the grid as a fresh map starts: zeroed, nobody's, no army,
// never owned, never seen; no units and no items.
void clearsquares();
// "%s[%d,%d]" with the terrain name, "noterr[%d,%d]" without.
const char *sqname(int32_t x, int32_t y);
// The square's display text for player p (-2: with "a"/"an"; 0..31: with
// " (enemy controlled)" where it applies).
const char *sqdescr(int32_t p, int32_t x, int32_t y);
// Water terrain or flooded: 1; 0; -1 off the map.
int32_t iswatersq(int32_t x, int32_t y);
int32_t sqiswater(int32_t x, int32_t y);
int32_t issky(int32_t x, int32_t y);
// Can ships treat the square as sea.
int32_t issea(int32_t x, int32_t y);
// Squares of the 3x3 block that are flooded or open water (lakes and pools excepted).
int32_t seanbors(int32_t x, int32_t y);
int32_t searegionsize(int32_t x, int32_t y, int32_t limit);
int32_t coastwest(int32_t x, int32_t y);
int32_t coasteast(int32_t x, int32_t y);
int32_t coastnorth(int32_t x, int32_t y);
int32_t coastsouth(int32_t x, int32_t y);
int32_t nearcoast(int32_t x, int32_t y);
// Squares of the (2d+1)x(2d+1) box, clipped to the plane, meeting the requirement.
int32_t countnearby(int32_t x, int32_t y, int32_t treq, int32_t d);
// Whether snow lies on the square: its ground, and on the main world the
// weather of the month; a held square gives its held answer.
int32_t issnowy(int32_t x, int32_t y);
// Holds the answer issnowy gives for one square, as a replayed battle keeps
// the snow it was fought in while the weather around has moved on; x -1
// holds none.
void holdsnow(int32_t x, int32_t y, int32_t snowy);
// The effective fortification word: the terrain's, changed by enchantments
// and the units on the square.
int32_t sqfort(int32_t x, int32_t y);
// Summed ability of the living units of p and its allies on the square (p -1:
// all). It indexes the units of that square alone, replacing any index.
int32_t sqteamability(int32_t p, int32_t x, int32_t y, int32_t ability);
