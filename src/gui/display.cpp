/*
 * Brings up the window, the input devices, the OpenGL state and the GUI in one fixed sequence,
 * driven by displaystartup. Opening the window comes first, because the later steps read the sizes
 * and mode kept in display and need a current OpenGL context. The drawable's size then gives the
 * GUI's virtual screen, from which the style and the first frame are scaled. The scale and tablet
 * helpers write back into the global settings, so those hold the values in force, not always the
 * ones configured.
 */
#include "gui/display.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gui/guistyle.h"
#include "gui/renderstate.h"
#include "gui/statuspage.h"
#include "gui/textprint.h"
#include "gui/texture.h"
#include "gui/window.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"

float uiscale = 1.0f;
float fontfactor = 1.0f;
int32_t effectivefullw, effectivefullh, effectivewinw, effectivewinh;
int32_t guiscreenw = GUIMINW, guiscreenh = GUIMINH;
_SDL_GameController *gamepads[MAXPADS];
_SDL_Joystick *joysticks[MAXPADS];
int32_t padcount = 0;
int32_t touchmargin = 0;
uint8_t tabletflag = 0;

constexpr int32_t TABLETFRAMETIME = 33;
constexpr int32_t DESKTOPFRAMETIME = 16;
constexpr int32_t TABLETTOUCHMARGIN = 8;

// Takes both the environment variable, whatever its value, and a display maximum of exactly 1280 x
// 800. A negative mode, which means text-only, is ruled out before the sizes are looked at.
static bool steamdeckscreen() {
  return display.mode >= 0 && getenv("SteamDeck") != nullptr && display.maxw == 1280 && display.maxh == 800;
}

// Cross-multiplying in 64 bits compares the shapes without rounding or overflow. 1920 x 1080 is
// wider than 4:3, so the height stays 600 and the width becomes 1920 * 600 / 1080 = 1066; 1000 x
// 1000 is taller and gives 800 x 800. An empty drawable gets the minimum, which also avoids
// dividing by zero.
void guivirtualsize(int32_t w, int32_t h, int32_t *vw, int32_t *vh) {
  const int64_t w64 = w, h64 = h;
  if (w <= 0 || h <= 0) {
    *vw = GUIMINW;
    *vh = GUIMINH;
  } else if (w64 * GUIMINH > h64 * GUIMINW) {
    *vw = static_cast<int32_t>(w64 * GUIMINH / h64);
    *vh = GUIMINH;
  } else if (w64 * GUIMINH / GUIMINW < h64) {
    *vw = GUIMINW;
    *vh = static_cast<int32_t>(h64 * GUIMINW / w64);
  } else {
    *vw = GUIMINW;
    *vh = GUIMINH;
  }
}

// Writes the clamped value back to textscale, so the setting and uiscale agree. Fonts move only
// half as far from 1 as the rest: a scale of 1.2 gives a fontfactor of 1.1, and 0.5 gives 0.75.
static void setuiscale(float scale) {
  textscale = std::clamp(scale, MINUISCALE, MAXUISCALE);
  uiscale = textscale;
  fontfactor = 0.5f + 0.5f * uiscale;
}

void normaliseuiscale() {
  // A text scale of 0.25 or less counts as not set and takes the default for the screen, while 0.3
  // is a real choice and is clamped to 0.5.
  setuiscale(textscale <= 0.25f ? (steamdeckscreen() ? DECKUISCALE : 1.0f) : textscale);
  // The automatic choice for -1 is made in displaystartup, which text-only mode does not run, so
  // it is settled here.
  if (display.mode < 0 && padmode == -1) padmode = 0;
}

// Both directions write fixed values instead of restoring earlier ones, and the text scale is
// replaced too. Only switching on touches nogamepad and movesystem.
void settabletmode(int on) {
  tabletflag = on ? 1 : 0;
  noedgescroll = on ? 1 : 0;
  nextcomselect = on ? 2 : 1;
  frametime = on ? TABLETFRAMETIME : DESKTOPFRAMETIME;
  touchmargin = on ? TABLETTOUCHMARGIN : 0;
  setuiscale(on ? DECKUISCALE : 1.0f);
  if (on) {
    nogamepad = 0;
    movesystem = 1;
  }
}

// The levels build on each other: 0 switches on nothing, 1 minification, 2 magnification as well,
// and 3 or more all of them.
void texturefilters(int32_t level, int32_t *minfilt, int32_t *magfilt, int32_t *trilinear) {
  *minfilt = level >= 1;
  *magfilt = level >= 2;
  *trilinear = level >= 3;
}

// Compares whole words, since a substring search would find GL_ARB_texture inside
// GL_ARB_texture_compression.
int extinlist(const char *list, const char *name) {
  const size_t n = strlen(name);
  for (const char *p = list; *p;) {
    while (*p == ' ') p++;
    const char *end = p;
    while (*end && *end != ' ') end++;
    // Trailing blanks leave a word of length 0 at the end; n > 0 keeps an empty name from matching
    // it.
    if (static_cast<size_t>(end - p) == n && n > 0 && strncmp(p, name, n) == 0) return 1;
    p = end;
  }
  return 0;
}

int gltestext(const char *name) {
  const char *list = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
  if (list == nullptr) {
    logdebug1("glGetString failed\n");
    return 0;
  }
  return extinlist(list, name);
}

static void usedisplaynumber() {
  // Every negative number is folded to -1 in the setting itself, so display and the setting agree.
  if (displaynumber < 0) displaynumber = -1;
  display.displaynr = displaynumber;
  logdebug1("use display nbr: %d\n", displaynumber);
}

static void openwindow() {
  usedisplaynumber();
  snprintf(iconpath, sizeof iconpath, "%s/vrk5icon.bmp", filepath_data);
  if (windowmode != 0 && !opengl_init(fullscreenw, fullscreenh, windowmode, multisample)) {
    logdebug1("Fullscreen opengl_init failed, trying windowed mode instead\n");
    // Changing the setting makes the next line open a window, and later code sees the mode really
    // in use. If that fails too, the program ends.
    windowmode = 0;
  }
  if (windowmode == 0 && !opengl_init(windoww, windowh, 0, multisample)) fatalexit("Failed to init OpenGL");
  exithook_display = opengl_deinit;
  // Has to follow opengl_init, because the default scale depends on the screen found there.
  normaliseuiscale();

  // Only values below -1 stand for the desktop size here; -1 itself is passed through.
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
    effectivewinw = effectivewinh = std::max(320, std::min(display.desktoph * 16 / 9, display.desktopw));
  } else {
    effectivewinw = windoww;
    effectivewinh = windowh;
  }
  // A positive setting overrides the texture limit; zero or less leaves it alone.
  if (maxtexsize > 0) display.maxtexture = maxtexsize;
  logdebug1("maxxres %d, maxyres %d, defxres %d, defyres %d\nfullxres %d, fullyres %d, winxres %d, winyres %d\n",
            display.maxw, display.maxh, display.desktopw, display.desktoph, fullscreenw, fullscreenh, windoww,
            windowh);
}

void opengamecontrollers() {
  if (nogamepad) return;
  SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  // The cap keeps every k below inside the two arrays of MAXPADS entries.
  padcount = std::min(SDL_NumJoysticks(), MAXPADS);
  logdebug1("Number of game controllers: %d\n", padcount);
  for (int k = 0; k < padcount; k++) {
    // Device k fills slot k of one array only, and a failed open leaves null there although
    // padcount still counts it, so users of the arrays must test each slot.
    if (SDL_IsGameController(k)) {
      gamepads[k] = SDL_GameControllerOpen(k);
      if (gamepads[k]) {
        logdebug1("Gamepad %d, Name %s\n", k, SDL_GameControllerName(gamepads[k]));
      } else {
        logdebug1("failed to open gamepad %d\n", k);
      }
    } else {
      joysticks[k] = SDL_JoystickOpen(k);
      if (joysticks[k]) {
        logdebug1("Joystick %d, Name: %s, Axes %d, Buttons %d, Balls %d\n", k, SDL_JoystickName(joysticks[k]),
                  SDL_JoystickNumAxes(joysticks[k]), SDL_JoystickNumButtons(joysticks[k]),
                  SDL_JoystickNumBalls(joysticks[k]));
      } else {
        logdebug1("failed to open joystick %d\n", k);
      }
    }
  }
}

static void logrenderer() {
  const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
  const char *vendor = reinterpret_cast<const char *>(glGetString(GL_VENDOR));
  const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  if (renderer) logdebug1("Renderer (%s)\n", renderer);
  if (vendor) logdebug1("Vendor (%s)\n", vendor);
  if (version) logdebug1("Version (%s)\n", version);
  // The compares below need a string, so a missing renderer name ends here.
  if (renderer == nullptr) {
    logwarning("Anonymous Renderer\n");
    return;
  }
  // Drivers known for broken features; the notes change no setting.
  if (strcmp(renderer, "Mesa DRI Rage128 20010405 AGP 1x") == 0) logdebug1("  Incorrect CLAMP_TO_EDGE\n");
  if (strcmp(renderer, "ATI RADEON X800 XL") == 0) logdebug1("  Incorrect POINT_SPRITE\n");
  // Only the first 27 characters count, so any text after the chip name still matches.
  if (strncmp(renderer, "Mesa DRI Intel(R) Ivybridge", 27) == 0)
    logdebug1("  Incorrect texture compression, disabling\n");
  logdebug1("  Slow display lists (MacOSX), disabling\n");
}

static void initglstuff() {
  logdebug1("-- InitGLStuff --\n");
  InitGLState();
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glHint(GL_FOG_HINT, GL_DONT_CARE);
  logdebug2("Clear screen\n");
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  opengl_swap();
  logdebug2("Init extensions\n");
  logdebug1("Init OpenGL extensions (Extensions are disabled)\n");
  supported_ARB_texture_non_power_of_two = gltestext("GL_ARB_texture_non_power_of_two");
  logdebug1("supported_ARB_texture_non_power_of_two = %d\n", supported_ARB_texture_non_power_of_two);
  logdebug1("supported_SGIS_generate_mipmap = %d\n", gltestext("GL_SGIS_generate_mipmap"));
  logdebug1("supported_ARB_texture_compression = %d\n", gltestext("GL_ARB_texture_compression"));
  logrenderer();
  // Comes after the queries so that it overrules the flag they set; the other extension results
  // are only logged.
  if (noglext) {
    logdebug1("Disabling all OpenGL extensions\n");
    supported_ARB_texture_non_power_of_two = 0;
  }
  texturefilters(texfiltering, &texminfilt, &texmagfilt, &textrilinear);
}

// One unit becomes one pixel. Both matrices are replaced, and the modelview matrix is left as the
// current one.
void drawablepixels() {
  glViewport(0, 0, display.drawablew, display.drawableh);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, display.drawablew, 0, display.drawableh, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The first frame: "Please Wait" in the top left corner while the rest of
// start-up runs.
static void pleasewaitframe() {
  drawablepixels();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // These factors turn virtual units into pixels, so guiscreenw and guiscreenh must be settled
  // before. With 1920 x 1080 and a virtual 1066 x 600, sy is 1.8: the text sits at 550 * 1.8 = 990
  // from the bottom, with a size of 28.8.
  const float sx = static_cast<float>(display.drawablew) / guiscreenw;
  const float sy = static_cast<float>(display.drawableh) / guiscreenh;
  if (fileexists(guifontpath[0])) {
    rendertext(guifontpath[0], 0, "Please Wait", 40 * sx, (guiscreenh - 50) * sy, 16 * sy, 1, 1, 1, 0.5f);
  } else {
    logdebug1("No GUI font '%s', the first frame stays empty\n", guifontpath[0]);
  }
  opengl_swap();
}

static void initgui() {
  logdebug1("InitGUI, '%s'\n", filepath_data);
  // The paths are set before the first frame, which looks for the font under guifontpath[0].
  setguipaths(filepath_data);
  setguistyle(guiscreenh, uiscale, fontfactor, guiopacity);
  initprint(!supported_ARB_texture_non_power_of_two);
  pleasewaitframe();
  gstyle.fade = fadeeffects != 0;
}

void displaystartup() {
  openwindow();
  opengamecontrollers();
  initglstuff();
  guivirtualsize(display.drawablew, display.drawableh, &guiscreenw, &guiscreenh);
  initgui();
  installstatuspage();
  // Only an undecided pad mode is settled by the screen; an explicit 0 or 1 stays and leaves
  // tablet mode untouched.
  if (padmode == -1) {
    padmode = steamdeckscreen() ? 1 : 0;
    if (padmode) settabletmode(1);
  }
}

void applydisplaymode() {
  usedisplaynumber();
  // Stays 1 when the wanted mode is already active, so having nothing to change is not taken for a
  // failure.
  int result = 1;
  if (windowmode == 2 && display.mode != 2) {
    result = opengl_changeres(fullscreenw, fullscreenh, 2);
  } else if (windowmode == 1 && display.mode >= 0 && display.mode != 1) {
    result = opengl_changeres(fullscreenw, fullscreenh, 1);
  } else if (windowmode == 0 && display.mode != 0) {
    result = opengl_changeres(-1, -1, 0);
  }
  if (!result) fatalexit("Res change failed");
}
