/*
 * Turns battle events into floating texts. battletext formats a line and passes it to
 * addbattletext, which finds the unit's square, converts it to view coordinates and fills a slot
 * of floattext. floattextlast bounds the search for a free slot, so clearing resets it together
 * with the table.
 */
#include "battle/battletext.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "units/movetype.h"

floatingtext floattext[MAXFLOATTEXTS];
int32_t floattextlast = -1;

void clearbattletexts() {
  memset(floattext, 0, sizeof floattext);
  floattextlast = -1;
}

void battletext(int32_t unr, float r, float g, float b, const char *fmt, ...) {
  if (!batshow) return;
  char text[BATTLETEXTLINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  addbattletext(unr, text, r, g, b, 0, 0.3f);
}

// A fraction in [0, 1) from the system generator.
static float jitter() { return static_cast<float>(rand()) / 2147483648.0f; }

int32_t addbattletext(int32_t unr, const char *text, float r, float g, float b, float vx, float vy) {
  if (unr < 0 || !batshow || !infight) return -1;
  int32_t col, row;
  if (!findbatsquare(unr, col, row)) return -1;
  // A terrain piece's text would hide under a unit standing on it.
  const bool terrain = batcell(col, row)->terr == unr && batcell(col, row)->unit != unr;
  if (terrain && getbatunit(col, row) >= 0) return -1;
  const float s = batview.cell;
  const float px = batview.x0 + static_cast<float>(col) * s + batview.sx;
  if (px < 0) return -1;
  const float py = batview.y0 + static_cast<float>(row) * s + batview.sy;
  const float w = static_cast<float>(unitwidth(unr)), h = static_cast<float>(unitheight(unr));
  const float u1 = jitter(), u2 = jitter();
  // Gaps are reused first: with slots 0 to 4 taken and floattextlast 4, the walk stops at 5, a new
  // highest slot.
  int32_t slot = 0;
  while (slot <= floattextlast && floattext[slot].text[0]) slot++;
  if (slot >= MAXFLOATTEXTS) return -1;
  floatingtext &t = floattext[slot];
  // Longer texts are cut to fit; an empty one leaves the slot counting as free.
  snprintf(t.text, sizeof t.text, "%s", text);
  t.size = 0.7f * s;
  t.age = 0;
  // For a unit one cell wide this is px plus 0.3 of a cell, give or take 0.1.
  t.x = px - 0.2f * s + 0.5f * w * s + (u1 - 0.5f) * 0.2f * s;
  t.y = py + 0.25f * h * s + (u2 - 0.5f) * 0.1f * s;
  t.vx = s * vx;
  t.vy = s * vy;
  t.r = r;
  t.g = g;
  t.b = b;
  t.alpha = terrain ? 0.4f : 1.0f;
  t.fade = 0.5f;
  if (slot > floattextlast) floattextlast = slot;
  return slot;
}
