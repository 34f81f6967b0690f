// The window and its OpenGL context.
#pragma once
#include <cstdint>

struct displayinfo {
  int32_t maxw, maxh;          // largest display mode
  int32_t desktopw, desktoph;  // desktop mode
  int32_t drawablew, drawableh;
  int32_t state;               // -1 closed, 0 window, 1 fullscreen, 2 borderless
  int32_t maxtexture;          // texture-size limit of the driver
};
extern displayinfo display;

// Opens the window (mode 0 window, 1 fullscreen, 2 borderless); sizes -2 and
// -3 are resolved from the desktop. Non-zero when the window and context are open.
int opengl_init(int w, int h, int mode, int multisample);
void opengl_deinit();
// Shows the frame drawn so far.
void opengl_swap();
