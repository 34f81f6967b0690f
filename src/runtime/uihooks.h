// What the rules ask of the screen: message boxes, questions, progress lines
// and fading lines. The display layer installs their drawn forms when a
// window is open; without one (the server, automatic mode) a box is printed,
// a timed message logged and the others show nothing.
#pragma once
#include <cstdint>

constexpr int FADINGTEXT_SIZE = 2048;  // a longer fading line is cut
constexpr int STATUSTEXT_SIZE = 256;   // a longer status text is cut

// A modal message box with Ok; printed in text-only mode.
void boxmsg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// A modal question with Yes and No; 1 for Yes. Without a window nobody can
// be asked, and the answer is No.
int32_t boxconfirm(const char *question);
// A message shown while frames keep running: for ms milliseconds when ms is
// 0 or more; -1 for one frame, -2 one frame without the text, both at most
// once per frame time; -3 only keeps the text as the status text. Without a
// window a timed message goes to the log.
void showmsg(int ms, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// A line on the map screen that fades away, with a sound sample; without the
// map screen only the sample plays.
void fadingmsg(int32_t sample, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Lets the human pick a unit of square (x, y) on its battlefield view
// (battleground mode 0 normal, 1 indoors; viewer -1: the square's defender);
// the unit, or -1 for cancel, a square off the map or no window.
int32_t chooseunit(const char *title, int32_t x, int32_t y, int32_t mode, int32_t viewer);

// Non-zero while a human player's turn screen runs; the turn screen sets it.
extern uint8_t turnscreenrunning;
// What the last showmsg of mode -3 kept, for the frames that follow.
extern char statustext[STATUSTEXT_SIZE];

extern void (*boxmsghook)(const char *title, const char *text);
extern int32_t (*boxconfirmhook)(const char *question);
extern void (*showmsghook)(int ms, const char *text);
extern void (*fadingmsghook)(int32_t sample, const char *text);
extern int32_t (*chooseunithook)(const char *title, int32_t x, int32_t y, int32_t mode, int32_t viewer);
