#include "gui/statuspage.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <algorithm>

#include "gui/display.h"
#include "gui/guistyle.h"
#include "gui/textprint.h"
#include "gui/window.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"

namespace {

constexpr uint32_t MINFRAMEGAP = 33;  // ms: progress frames never come faster
constexpr char QUITQUESTION[] = "Are you sure you want to quit?";

uint32_t lastframe = 0;  // SDL ticks of the last frame, 0 none yet
bool framed = false;

uint32_t framegap() { return std::max<uint32_t>(MINFRAMEGAP, frametime > 0 ? static_cast<uint32_t>(frametime) : 0); }

// Asks through the platform's own message box while the toolkit's is not
// there. A box that cannot be shown leaves the close request standing: the
// player asked to leave.
int32_t confirmbox(const char *question) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, SDL_GL_GetCurrentWindow(), "Kelvaran 5", question, 2,
                                  buttons, nullptr};
  int chosen = 0;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    logwarning("Cannot ask '%s': %s\n", question, SDL_GetError());
    return 1;
  }
  return chosen == 1 ? 1 : 0;
}

// One frame: the window's events are taken, a close request asked about
// (Yes ends the program in order), and the text and the status text shown
// in the GUI font over the background.
void statusframe(const char *text) {
  bool quit = false;
  SDL_Event ev;
  while (SDL_PollEvent(&ev))
    if (ev.type == SDL_QUIT) quit = true;
  if (quit && boxconfirm(QUITQUESTION)) fatalexit("");
  drawablepixels();
  glClearColor(0.05f, 0.07f, 0.12f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float sx = static_cast<float>(display.drawablew) / static_cast<float>(std::max(guiscreenw, 1));
  const float sy = static_cast<float>(display.drawableh) / static_cast<float>(std::max(guiscreenh, 1));
  if (fileexists(guifontpath[0])) {
    const float top = static_cast<float>(guiscreenh - 50) * sy;
    if (text[0]) rendertext(guifontpath[0], 0, text, 40 * sx, top, 16 * sy, 1, 1, 1, 1);
    if (statustext[0]) rendertext(guifontpath[0], 0, statustext, 40 * sx, 30 * sy, 14 * sy, 1, 1, 1, 0.6f);
  }
  opengl_swap();
  lastframe = SDL_GetTicks();
  framed = true;
}

// The drawn form of showmsg.
void statuspage(int ms, const char *text) {
  if (!display.glready) return;
  const uint32_t gap = framegap();
  if (ms < 0) {
    if (framed && SDL_GetTicks() - lastframe < gap) return;
    statusframe(ms == -2 ? "" : text);
    return;
  }
  const uint32_t start = SDL_GetTicks();
  for (;;) {
    statusframe(text);
    const uint32_t spent = SDL_GetTicks() - start;
    if (spent >= static_cast<uint32_t>(ms)) return;
    SDL_Delay(std::min(gap, static_cast<uint32_t>(ms) - spent));
  }
}

}  // namespace

void installstatuspage() {
  showmsghook = statuspage;
  boxconfirmhook = confirmbox;
  resetstatuspage();
}

void resetstatuspage() {
  lastframe = 0;
  framed = false;
}
