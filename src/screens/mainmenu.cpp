#include "screens/mainmenu.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include "gui/window.h"
#include "runtime/log.h"
#include "runtime/settings.h"

// The menu's screens arrive with the GUI toolkit; until then the window shows
// the game's background colour and closes on Escape or a quit request.
void mainmenu() {
  for (;;) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) fatalexit("");
      if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE) fatalexit("");
    }
    glClearColor(0.05f, 0.07f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    opengl_swap();
    SDL_Delay(frametime > 0 ? frametime : 16);
  }
}
