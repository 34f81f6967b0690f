// What the rules ask of the screen: message boxes, progress lines and fading
// lines. The display layer installs their drawn forms when a window is open;
// without one (the server, automatic mode) a box is printed and the others
// show nothing.
#pragma once
#include <cstdint>

constexpr int FADINGTEXT_SIZE = 2048;  // a longer fading line is cut

// A modal message box with Ok; printed in text-only mode.
void boxmsg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// A message shown while frames keep running; ms -1 shows it for one frame.
void showmsg(int ms, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// A line on the map screen that fades away, with a sound sample.
void fadingmsg(int32_t sample, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Lets the human pick a unit of square (x, y) on its battlefield view
// (battleground mode 0 normal, 1 indoors; viewer -1: the square's defender);
// the unit, or -1 for cancel, a square off the map or no window.
int32_t chooseunit(const char *title, int32_t x, int32_t y, int32_t mode, int32_t viewer);

// Non-zero while a human player's turn screen runs; the turn screen sets it.
extern uint8_t turnscreenrunning;

extern void (*boxmsghook)(const char *title, const char *text);
extern void (*showmsghook)(int ms, const char *text);
extern void (*fadingmsghook)(int32_t sample, const char *text);
extern int32_t (*chooseunithook)(const char *title, int32_t x, int32_t y, int32_t mode, int32_t viewer);
