// The rule side of the battle display: how long the display runs for a
// time slice the rules hand it, where the battleground lies on the screen and
// which unit is drawn at a screen point. The frames themselves (drawing,
// keys, the speed bar) belong to the window's battle view, which plugs in
// through battleframehook; nothing here draws from the game generator, so a
// watched battle takes the same course as an unwatched one.
#pragma once
#include <cstdint>

constexpr float BATSQUARESCREEN = 0.05f;   // of the screen height: 20 rows fill it
constexpr float BATLEFTMARGIN = 100.0f;
constexpr int32_t MINFRAMEGAP = 20;        // ms between frames at least
constexpr int32_t MAXSLICEMS = 1000;       // a slice never runs longer at once
constexpr int32_t PACEUNIT = 1000;         // pacing units (microseconds) per ms

// The pacing state of drawunits: the carried time and the last frame's clock.
struct batpacing {
  int64_t carried;
  int32_t lastframe;
};
extern batpacing batpacer;

// Runs the battle view for about ms milliseconds (the frames, the keys and
// the clicks), at least one frame, and all the while the view is paused;
// installed by the window, unset nothing is shown.
extern void (*battleframehook)(int32_t ms);

// The milliseconds of display a slice of t pacing units runs at the clock
// now: -1 when it is carried over to a later slice and no frame is due, 0
// when a due frame runs no time (the carry waits for a later slice).
int32_t pacedms(batpacing &p, int32_t t, int32_t now, int32_t frametime);
// Runs the display for t pacing units; at once when the battle is not drawn
// or the game plays itself.
void drawunits(int32_t t);
// Lays the battleground out on a screen of the size, and keeps the size.
void calcbatlayout(int32_t screenw, int32_t screenh);
// The battle unit, or else the terrain piece, drawn at the screen point; -1
// none.
int32_t batunitatscreen(float x, float y);
// The terrain piece drawn at the screen point; -1 none.
int32_t batterrunitatscreen(float x, float y);
