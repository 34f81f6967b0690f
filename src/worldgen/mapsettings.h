// The settings of a random main world: its size, the society preset that
// steers its history, the start positions and the climate bands; the society
// table that world creation and population read; and the choice of these
// before a new game.
#pragma once
#include <cstdint>

#include "classes/mapsetup.h"

constexpr int32_t SOCIETIES = 12;  // presets 0..11
constexpr int32_t SOCIETYFX = 16;  // (key, value) pairs per preset
constexpr int SOCIETYNAME_SIZE = 52;
constexpr int SOCIETYEND_SIZE = 12;  // bytes of 0xff that name the end record

constexpr int16_t SOC_RANDOM = 0;
constexpr int16_t SOC_DARKAGES = 1;
constexpr int16_t SOC_AGRICULTURAL = 2;
constexpr int16_t SOC_EMPIRE = 3;
constexpr int16_t SOC_FALLENEMPIRE = 4;
constexpr int16_t SOC_MONARCHY = 5;
constexpr int16_t SOC_DAWNEMPIRE = 6;
constexpr int16_t SOC_DAWNHOBURG = 7;
constexpr int16_t SOC_DAWNMALEFIC = 8;
constexpr int16_t SOC_FALLENUNDEAD = 9;
constexpr int16_t SOC_BARBARIAN = 10;
constexpr int16_t SOC_DWARFAGES = 11;
constexpr int16_t SOC_RANDOMFIRST = 1;  // "Random" becomes one of 1..6
constexpr int16_t SOC_RANDOMCOUNT = 6;

// Keys of the society parameters.
constexpr int32_t SOCFX_MINEGOLD = 300;       // world settings by society
constexpr int32_t SOCFX_CAPITOLIUM = 301;
constexpr int32_t SOCFX_FALLENCAPITAL = 302;
constexpr int32_t SOCFX_KINGSCASTLE = 303;
constexpr int32_t SOCFX_INDEPENDENTS = 304;   // population of the main world
constexpr int32_t SOCFX_BRIGANDS = 305;       // brigand lairs and pirate ports
constexpr int32_t SOCFX_CAPITAL = 306;
constexpr int32_t SOCFX_HOBURGVILLAGES = 307;
constexpr int32_t SOCFX_HOBURGS = 308;
constexpr int32_t SOCFX_BECOMES10 = 309;      // the society may become society v: 10 %
constexpr int32_t SOCFX_BECOMES15 = 310;
constexpr int32_t SOCFX_BECOMES20 = 311;
constexpr int32_t SOCFX_BECOMES30 = 313;
constexpr int32_t SOCFX_BECOMES50 = 314;
constexpr int32_t SOCFX_VARIANTOF = 320;      // a variant of society v
constexpr int32_t SOCFX_EERIEFARMS = 321;
constexpr int32_t SOCFX_RUINS = 322;
constexpr int32_t SOCFX_WARCAMPS = 323;
constexpr int32_t SOCFX_DWARVES = 324;
constexpr int32_t SOCFX_KATABATIC = 325;
constexpr int32_t SOCFX_ABANDONEDMINES = 326;

struct society {
  char name[SOCIETYNAME_SIZE];
  int32_t fx[SOCIETYFX][2];  // (key, value); a key of 0 ends the list
};

// The presets, then the end record.
extern const society societytab[SOCIETIES + 1];

// Random map sizes; the chosen one varies by a square each way.
constexpr int32_t MAPSIZES = 5;
constexpr int32_t MAPSIZE_FIRSTID = 100;  // screen ids 100..104
constexpr int32_t MAPSIZE_MEDIUM = 1;
constexpr int32_t MAPSIZE_HUGE = 3;
constexpr int32_t MAPSIZE_CMDLINE = -1;  // the size the command line gave
constexpr int32_t RANDOMMAP_MINSIZE = 20;

struct mapsize {
  const char *name;
  int32_t w, h;
};
extern const mapsize mapsizes[MAPSIZES];

constexpr int32_t STARTPOS_RANDOM = 0;
constexpr int32_t STARTPOS_CLUSTERED = 1;
constexpr int32_t STARTPOS_WESTEAST = 2;

constexpr int32_t NORTHPART_DEFAULT = 25;
constexpr int32_t SOUTHPART_DEFAULT = 35;

// Percent of the main world's height given to the snowy north and to the
// arid south; -1 stands for the default.
extern int32_t northpart;
extern int32_t southpart;

// The choices of the settings screen before they are applied.
extern int32_t mapsizechoice;  // 0..4, or MAPSIZE_CMDLINE
extern int32_t startchoice;    // STARTPOS_*
extern int32_t wilderoption;
extern int32_t scoregraphsoption;

// The settings screen, installed by the display layer. It edits the choices
// above and the options, and returns 1 for Ok and 0 for Cancel. Without it
// (no window) the choices are applied as they stand.
extern int32_t (*customizeworldscreen)();

inline int32_t effectivenorthpart() { return northpart < 0 ? NORTHPART_DEFAULT : northpart; }
inline int32_t effectivesouthpart() { return southpart < 0 ? SOUTHPART_DEFAULT : southpart; }

// The value of the first pair of the society with the key; 0 for a society
// above 11 or a key it does not hold.
int32_t getsocietyfx(int32_t soc, int32_t key);
// The choices as the command line gives them: the society clamped to 0..11
// (0 when none), the start positions, Wilder with the independents' strength
// it gives a map's world, the climate parts.
void mapsettingsdefaults();
// Settles the random world's settings: 1 when accepted or when there is no
// screen to show, 0 when the player cancels (which clears the loaded map).
int32_t customizeworld();
// Applies the choices to mapsetup: start-position bits, the independents'
// strength, the society with its chance to turn into a variant; and the world
// size. Returns 1.
int32_t applymapsettings();
// The climate parts as the player answers them, each negative for default:
// one given alone pairs with the other's default, and the south never takes
// more than the north leaves.
void setmapparts(int32_t north, int32_t south);
