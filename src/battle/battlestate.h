// Battle state: what outlives a single fight (drawing fractions, replay pace
// and the flags the rest of the program reads), and the battle-wide values
// that building a battleground sets and that deployment, attacks and the
// fight loop read.
#pragma once
#include <cstdint>

#include "runtime/settings.h"  // batshow
#include "units/limits.h"
#include "units/unitstore.h"

constexpr int BATRANDFRACS = 128;

extern float batrandfrac[BATRANDFRACS];  // fixed fractions for the battle drawing
extern int32_t batreplaydelay;
extern int32_t batseed;

// The start-up values: fractions from the standard generator, replay delay
// 400,000 and battle drawing on.
void initbattledefaults();

// Starvation rounds of a battleground: the default, and the bounds of the
// rule that raises it for large armies.
constexpr int32_t BATSTARVE = 100;
constexpr int32_t BATSTARVEMAX = 250;
constexpr int32_t BATCHARGEBEFORE = 50;  // batcharge is this many rounds before starvation
constexpr int32_t BATLATEBEFORE = 15;    // batlate likewise
constexpr int32_t AFTERMATHDONE = 999;   // aftermathround once the aftermath rounds have run

// The battle and its square; the caller sets these before building the
// battleground.
extern int32_t batx, baty;
extern int32_t batatt, batdef;
extern int32_t viewarmyplayer;  // the player previewing an army arrangement, -1 none

// The kind of battle and the battleground's layout.
extern int32_t batindoors;
extern int32_t batambush;
extern int32_t batsea;
extern int32_t batcaveplane;   // fought in Agartha or Inferno
extern int32_t batsiege;
extern int32_t batmagicwalls;  // ethereal units cannot pass obstacles
extern int32_t battower;       // one of the tower maps
extern int32_t battowers;      // the corkscrew towers or the walled city
extern int32_t batminwidth;    // the least width the battle map needs
extern int32_t batcliffs;      // cliffs laid on a mountain square
extern int32_t batfort;        // the square's fortification word
extern int32_t wallx;          // the column of the siege wall, -1 none
extern int32_t batgates;       // -1 no gates, 0 closed; the fight loop opens them
extern int32_t batstarve;      // the starvation round
extern int32_t batcharge;      // before it units on battlements hold their place
extern int32_t batlate;
extern int32_t batattships, batdefships;
extern int32_t batready;       // a battleground has been built

// Values of the fight that building a battleground starts afresh.
extern int32_t batround;
extern uint8_t infight;          // a fight is running
extern int32_t aftermathround;   // 0 in the fight, 1..75 in the aftermath, AFTERMATHDONE after it
extern int32_t batwinner;        // the winning player slot, -1 undecided
extern int64_t batloot[2];       // gold and iron the fallen carried
extern int16_t battlesummons[MAXMONSTERS];  // units of a template summoned this battle, -1 none more
extern uint8_t volleyhit[MAXUNITS];  // struck by the current volley of missiles
extern uint8_t volleyrepeat;         // the volley may strike a unit again

// Where the battle drawing shows the battleground: its screen origin, the
// cell size in pixels, the scroll offsets (back to 0 for every battle) and
// the screen size it was laid out for.
struct batviewrec {
  float x0, y0;
  float cell;
  float sx, sy;
  int32_t screenw, screenh;
};
extern batviewrec batview;

// The unit's battle scratch (unit.bat) read as bytes: the facing, the mark
// that its statuses were handled this round and the initiative of each of
// its attack slots this round (-1 none).
constexpr int BATFACING = 0;      // 1 right, 255 left
constexpr int BATROUNDMARK = 1;
constexpr int BATZAPMARK = 2;     // the unit zaps an item spell this round
constexpr int BATINITIATIVE = 4;  // 16 bytes, one per attack slot
constexpr uint8_t FACELEFT = 255;
// Asked for every unit in every phase, so it is read inline.
inline uint8_t *batbytes(int32_t unr) { return reinterpret_cast<uint8_t *>(unittab[unr].bat); }
// Forgets what the unit did in the current round, as at the start of one.
void resetroundstate(int32_t unr);

// When a list kept through a fight must be built anew: opens nest, the
// first open and the last close drop it, and the first asking in between
// builds it.
struct fightlist {
  int32_t opens = 0;
  bool built = false;

  void open() {
    if (opens++ == 0) built = false;
  }
  void close() {
    if (opens > 0 && --opens == 0) built = false;
  }
  bool isopen() const { return opens > 0; }
};
