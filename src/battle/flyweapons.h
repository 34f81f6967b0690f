// Flying weapons: every battle attack travels as projectiles from the
// attacker to each target cell and strikes when it arrives, so the arrival
// order decides the order of the hits. A unit struck once by a volley is
// spared by the volley's other projectiles unless the volley may strike
// again. While the battle is drawn the same records are shown in flight.
#pragma once
#include <cstdint>

constexpr int32_t MAXFLYWEPS = 12000;
constexpr int32_t FLYARRIVED = 99999;      // progress above this arrives
constexpr int32_t FLYDONESTEPS = 99999;    // the most steps runflyweps(-1) makes
constexpr int32_t FLYMAXDIST = 40000;      // hundredths of a cell
constexpr int32_t FLYFREE = -1;            // weapon of a free record
constexpr int32_t FLYDRAIN = -2;           // weapon of a drain streak: no hit on arrival
constexpr int32_t FLYDRAINMODE = 5;
constexpr int32_t FLYDRAINLOOK = 216;
constexpr int32_t FLYARROWLOOK = 222;      // the look of mode 1
constexpr int32_t FLYMODES = 13;           // modes 0..12 have their own speed
constexpr int32_t FLYFASTSPEED = 140000;   // the speed of the modes above 12

struct flywep {
  int32_t attacker;
  int32_t weapon;     // FLYFREE, FLYDRAIN or a weapon number
  int64_t value;      // attack value handed to the hit
  int32_t kind;       // attack kind handed to the hit
  int32_t startx, starty;    // half cells: 2 * column (+ 1 for the centre)
  int32_t targetx, targety;  // half cells: the target cell's centre
  int32_t mode;       // missile mode; 0 for a negative weapon
  int32_t visual;
  int32_t progress;   // 0 at launch
  int32_t speed;      // progress per step
  int32_t area;       // forced area handed to the hit: -1, 0 or 1
};

extern const int32_t flybasespeed[FLYMODES];
extern flywep flyweps[MAXFLYWEPS];
extern int32_t flyweplast;  // the highest record in use, -1 none

// Draws one projectile at its screen place with the look; installed by the
// battle display, unset nothing is drawn.
extern void (*drawflywephook)(int32_t look, float x, float y);

// Frees every record.
void clearflyweps();
// Forgets which units the volley struck, before a new volley.
void clearvolley();
// Launches one projectile from the unit cell (col, row) to the centre of
// the target cell; the record used, -1 when the table is full or nothing
// was launched.
int32_t addflywep(int32_t attacker, int32_t weapon, int64_t value, int32_t kind, int32_t col, int32_t row,
                  int32_t tcol, int32_t trow, int32_t area);
// The streak of a life-force drain from the caster to the victim.
int32_t addflyonunits(int32_t caster, int32_t victim);
// Advances every projectile steps times (-1: until none is left), resolving
// the arrivals in record order.
void runflyweps(int32_t steps);
// The distance in hundredths of a cell between two half-cell points, at
// least 1 and at most FLYMAXDIST.
int32_t flydistance(int32_t sx, int32_t sy, int32_t tx, int32_t ty);
// Whether a projectile of the mode is drawn on the step.
bool flydrawnonstep(int32_t mode, int32_t step);
// The screen place of a projectile in flight.
void flywepscreenpos(int32_t index, float &x, float &y);
// Draws one projectile (display only).
void drawflywep(int32_t index);
