#include "gui/window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <algorithm>

#include "runtime/log.h"
#include "runtime/settings.h"

displayinfo display = {0, 0, 0, 0, 0, 0, -1, 0};

static SDL_Window *window = nullptr;
static SDL_GLContext glcontext = nullptr;

static void readdisplaymodes(int disp) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(disp, &mode) == 0) {
    display.desktopw = mode.w;
    display.desktoph = mode.h;
  }
  display.maxw = display.desktopw;
  display.maxh = display.desktoph;
  int n = SDL_GetNumDisplayModes(disp);
  for (int i = 0; i < n; i++) {
    if (SDL_GetDisplayMode(disp, i, &mode) != 0) continue;
    if (mode.w * mode.h > display.maxw * display.maxh) {
      display.maxw = mode.w;
      display.maxh = mode.h;
    }
  }
}

int opengl_init(int w, int h, int mode, int multisample) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    logdebug1("SDL video init failed: %s\n", SDL_GetError());
    return 0;
  }
  int disp = displaynumber < 0 ? 0 : displaynumber;
  if (disp >= SDL_GetNumVideoDisplays()) disp = 0;
  readdisplaymodes(disp);
  if (w == -2 || h == -2) {
    w = display.desktopw;
    h = display.desktoph;
  } else if (w == -3 || h == -3) {
    // A 16:9 window over three quarters of the desktop's width.
    w = std::max(320, std::min(display.desktoph * 16 / 9, display.desktopw) * 3 / 4);
    h = std::max(240, w * 9 / 16);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  if (multisample > 0) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample);
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (mode == 1) flags |= SDL_WINDOW_FULLSCREEN;
  if (mode == 2) flags |= SDL_WINDOW_BORDERLESS;
  window = SDL_CreateWindow("Kelvaran 5", SDL_WINDOWPOS_CENTERED_DISPLAY(disp),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(disp), w, h, flags);
  if (!window) {
    logdebug1("SDL_CreateWindow failed: %s\n", SDL_GetError());
    return 0;
  }
  glcontext = SDL_GL_CreateContext(window);
  if (!glcontext) {
    logdebug1("SDL_GL_CreateContext failed: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    window = nullptr;
    return 0;
  }
  SDL_GL_GetDrawableSize(window, &display.drawablew, &display.drawableh);
  GLint maxtex = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxtex);
  display.maxtexture = maxtex;
  display.state = mode;
  return 1;
}

void opengl_swap() {
  if (window) SDL_GL_SwapWindow(window);
}

void opengl_deinit() {
  if (glcontext) SDL_GL_DeleteContext(glcontext);
  if (window) SDL_DestroyWindow(window);
  glcontext = nullptr;
  window = nullptr;
  display.state = -1;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
