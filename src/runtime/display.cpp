/*
 * Opens the window through opengl_init, then derives from the settings and the resulting display
 * state the window sizes, the GUI's virtual size and the text scale. The results are globals.
 * Settings such as windowmode, textscale and padmode are corrected in place.
 */
#include "runtime/display.h"

#include <algorithm>
#include <cstdlib>

#include "gui/window.h"
#include "runtime/log.h"
#include "runtime/settings.h"

float uiscale = 1.0f;
float fontfactor = 1.0f;
int32_t effectivefullw, effectivefullh, effectivewinw, effectivewinh;
int32_t guivirtw = 800, guivirth = 600;

static bool steamdeckscreen() {
  return display.state >= 0 && getenv("SteamDeck") != nullptr && display.maxw == 1280 && display.maxh == 800;
}

// The 64-bit products avoid overflow. Examples: 1920 x 1080 gives 1066 x 600, 600 x 800 gives 800
// x 1066, and an empty drawable gives 800 x 600.
void guivirtualsize(int w, int h, int32_t *vw, int32_t *vh) {
  if (w <= 0 || h <= 0) {
    *vw = 800;
    *vh = 600;
  } else if (static_cast<int64_t>(w) * 600 > static_cast<int64_t>(h) * 800) {
    *vw = static_cast<int32_t>(static_cast<int64_t>(w) * 600 / h);
    *vh = 600;
  } else if (w * 600 / 800 < h) {
    *vw = 800;
    *vh = static_cast<int32_t>(static_cast<int64_t>(h) * 800 / w);
  } else {
    *vw = 800;
    *vh = 600;
  }
}

// The default must be chosen before the clamp, which would turn an unset 0 into 0.5. With a
// negative display.state, padmode -1 becomes 0 here, and a later displaystartup then skips its
// Steam Deck choice.
void normaliseuiscale() {
  if (textscale <= 0.25f) textscale = steamdeckscreen() ? 1.2f : 1.0f;
  textscale = std::clamp(textscale, 0.5f, 2.0f);
  uiscale = textscale;
  fontfactor = 0.5f + 0.5f * uiscale;
  if (display.state < 0 && padmode == -1) padmode = 0;
}

void displaystartup() {
  if (displaynumber < 0) displaynumber = -1;
  logdebug1("use display nbr: %d\n", displaynumber);
  if (windowmode != 0 && !opengl_init(fullscreenw, fullscreenh, windowmode, multisample)) {
    logdebug1("Fullscreen opengl_init failed, trying windowed mode instead\n");
    // Clearing windowmode leads into the windowed attempt below, where failure is fatal.
    windowmode = 0;
  }
  if (windowmode == 0 && !opengl_init(windoww, windowh, 0, multisample)) fatalexit("Failed to init OpenGL");

  if (fullscreenw < -1 || fullscreenh < -1) {
    effectivefullw = display.desktopw;
    effectivefullh = display.desktoph;
  } else {
    effectivefullw = fullscreenw;
    effectivefullh = fullscreenh;
  }
  if (windoww == -2 || windowh == -2) {
    effectivewinw = display.desktopw;
    effectivewinh = display.desktoph;
  } else if (windoww == -3 || windowh == -3) {
    // Both sides get one value: a 1280 x 800 desktop gives 1422, capped at 1280.
    effectivewinw = effectivewinh = std::max(320, std::min(display.desktoph * 16 / 9, display.desktopw));
  } else {
    effectivewinw = windoww;
    effectivewinh = windowh;
  }
  if (maxtexsize > 0) display.maxtexture = maxtexsize;
  logdebug1("maxxres %d, maxyres %d, defxres %d, defyres %d\nfullxres %d, fullyres %d, winxres %d, winyres %d\n",
            display.maxw, display.maxh, display.desktopw, display.desktoph, fullscreenw, fullscreenh, windoww,
            windowh);
  guivirtualsize(display.drawablew, display.drawableh, &guivirtw, &guivirth);
  if (padmode == -1) padmode = steamdeckscreen() ? 1 : 0;
}
