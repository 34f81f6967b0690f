// The one game window, its OpenGL context and the display state that every
// drawing routine reads.
#pragma once
#include <cstdint>

#include "runtime/fileutil.h"

constexpr int MAXMULTISAMPLE = 16;
constexpr int MINTEXTURESIZE = 64;       // a driver reporting less is not believed
constexpr int FALLBACKTEXTURESIZE = 1024;

struct displaystate {
  int32_t desktopw = 0, desktoph = 0;       // desktop mode of display 0
  int32_t maxw = 0, maxh = 0;               // largest display mode of display 0
  int32_t fullw = 0, fullh = 0;             // resolution of window mode 1
  int32_t winw = 0, winh = 0;               // window size of window mode 0
  int32_t mode = -1;                        // 0 window, 1 fullscreen, 2 borderless; -1 no window
  int32_t preferredfullmode = 2;            // the mode a fullscreen toggle goes to
  int32_t drawablew = 0, drawableh = 0;     // the drawable in pixels, which is the viewport
  int32_t windoww = 0, windowh = 0;         // the window in screen coordinates, for the mouse
  int32_t displaynr = -1;                   // display to centre the window on, -1 any
  int32_t multisample = 0;                  // 0..16
  int32_t maxtexture = FALLBACKTEXTURESIZE;  // largest texture side
  uint8_t videostarted = 0;
  uint8_t glready = 0;
  uint8_t texturesflushed = 0;              // GL objects deleted, state not yet re-applied
};
extern displaystate display;
extern uint8_t displayrecreated;  // set after a resolution change, cleared by the event loop
extern char iconpath[FILEPATH_SIZE];

// Opens the window and its context: mode 0 window, 1 fullscreen, 2 borderless;
// negative sizes take the desktop size, width -3 in mode 0 a window sized from
// the desktop. 1 on success, 0 (after a warning) on failure.
int opengl_init(int32_t w, int32_t h, int32_t mode, int32_t multisample);
// The window that width -3 asks for: 16:9 over seven tenths of the desktop's
// height, at most six tenths of its width, at least 320 x 200.
void desktopwindowsize(int32_t desktopw, int32_t desktoph, int32_t *w, int32_t *h);
// Leaves fullscreen, deletes the context and quits the platform library.
void opengl_deinit();
// Kind -1 follows a window-resize event; kinds 0, 1, 2 switch to that window
// mode. outw and outh may be null; they get the display mode set by kinds 1, 2.
int opengl_resize(int32_t w, int32_t h, int32_t kind, int32_t *outw, int32_t *outh);
// A change of window mode or size; a width below 1 takes the remembered size.
int opengl_changeres(int32_t w, int32_t h, int32_t mode);
// 1 when display 0 offers a mode of exactly this size (-2 x -2 always).
int checkdisplaymode(int32_t w, int32_t h);
// Deletes every GL texture the program holds; owners re-create them on use.
void flushopengl();
// Shows the frame drawn so far.
void opengl_swap();
