// Floating battle texts: short coloured texts (damage, healing) rising from
// a unit while a battle is drawn. The rules raise them as things happen; the
// battle drawing moves, fades and frees them. Without a drawn battle nothing
// is added, and their jitter comes from the system generator, so they never
// change a battle's course.
#pragma once
#include <cstdint>

constexpr int32_t MAXFLOATTEXTS = 1000;
constexpr int FLOATTEXT_SIZE = 32;       // 31 characters kept
constexpr int BATTLETEXTLINE_SIZE = 100;

struct floatingtext {
  char text[FLOATTEXT_SIZE];  // empty: a free slot
  float size;
  float age;
  float x, y;
  float vx, vy;
  float r, g, b;
  float alpha;
  float fade;
};

extern floatingtext floattext[MAXFLOATTEXTS];
extern int32_t floattextlast;  // the highest slot in use, -1 none

// Frees every slot.
void clearbattletexts();
// A text over the unit, rising slowly, while the battle is drawn.
void battletext(int32_t unr, float r, float g, float b, const char *fmt, ...) __attribute__((format(printf, 5, 6)));
// A text over the unit moving at (vx, vy) cells per second: its slot, or -1
// when nothing is drawn, the unit is hidden or off the screen's left, or
// every slot is taken.
int32_t addbattletext(int32_t unr, const char *text, float r, float g, float b, float vx, float vy);
