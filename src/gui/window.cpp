/*
 * Opens the SDL window and its OpenGL context, moves them between windowed, fullscreen and
 * borderless mode, and tears them down again. opengl_init starts the video library, makes the
 * window, then the context, and fills the shared display state from what it really got. Later
 * changes go through opengl_changeres, which drops the textures, lets opengl_resize do the switch
 * and then sets the GL state again. opengl_resize can also be called alone to follow a window
 * event. opengl_deinit undoes everything and resets the flags, so opengl_init can run once more.
 */
#include "gui/window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui/renderstate.h"
#include "gui/textprint.h"
#include "runtime/log.h"

displaystate display;
uint8_t displayrecreated = 0;
char iconpath[FILEPATH_SIZE];

static SDL_Window *window = nullptr;
static SDL_GLContext glcontext = nullptr;

// Both opengl_init and checkdisplaymode begin here, so either may be called first. videostarted
// turns repeated calls into a plain success, and it is set only after the driver has been
// accepted.
static int startvideo() {
  if (display.videostarted) return 1;
  SDL_version v;
  SDL_GetVersion(&v);
  logdebug1("SDL Version: %d.%d.%d\n", v.major, v.minor, v.patch);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    logwarning("Could not init SDL: %s\n", SDL_GetError());
    return 0;
  }
  // Without a display the platform library falls back to a driver that
  // shows nothing, and the window would wait unseen for ever; such a driver
  // serves only when it was asked for by name.
  const char *driver = SDL_GetCurrentVideoDriver();
  // An environment variable that is set but empty counts as not asked for.
  const char *asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0) && !(asked && asked[0])) {
    logwarning("No display to open the window on; -t runs the game without one\n");
    // Shutting SDL down leaves nothing half started: videostarted is still 0, so a later call
    // begins again from SDL_Init.
    SDL_Quit();
    return 0;
  }
  display.videostarted = 1;
  return 1;
}

// The first mode SDL lists is the largest. While another program changes
// the screen's modes, the list can hold a mode of no size; the desktop's
// size stands then.
static void readlargestmode() {
  // The desktop size must already be in display when this runs; it is the answer unless the mode
  // list gives a usable one.
  display.maxw = display.desktopw;
  display.maxh = display.desktoph;
  SDL_DisplayMode mode;
  if (SDL_GetNumDisplayModes(0) > 0 && SDL_GetDisplayMode(0, 0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    display.maxw = mode.w;
    display.maxh = mode.h;
  }
}

// The width cap does not reduce the height, and the minimums come last. A 1920 x 1080 desktop
// gives height 756 and width min(1344, 1152) = 1152; 3440 x 1440 gives 1792 x 1008, where the cap
// does not bite; 400 x 250 computes 240 x 175 and is raised to 320 x 200.
void desktopwindowsize(int32_t desktopw, int32_t desktoph, int32_t *w, int32_t *h) {
  // In integers: 1440 x 0.7 in floating point falls just short of 1008.
  *h = desktoph * 7 / 10;
  *w = std::min(*h * 16 / 9, desktopw * 6 / 10);
  *w = std::max(*w, 320);
  *h = std::max(*h, 200);
}

// Needs the window to exist. A missing or unreadable icon costs only a warning, and the file is
// opened once beforehand just to tell those two cases apart in the log.
static void seticon() {
  if (iconpath[0] == 0) return;
  FILE *f = fopen(iconpath, "rb");
  if (f == nullptr) {
    logwarning("Cannot find icon: %s\n", iconpath);
    return;
  }
  fclose(f);
  // The final 1 makes SDL close the file stream itself, also when loading fails. SDL keeps its own
  // copy of the icon, so the surface can be freed straight after it is set.
  SDL_Surface *icon = SDL_LoadBMP_RW(SDL_RWFromFile(iconpath, "rb"), 1);
  if (icon == nullptr) {
    logwarning("LoadBMP on icon failed\n");
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

int opengl_init(int32_t w, int32_t h, int32_t mode, int32_t multisample) {
  if (!startvideo()) return 0;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
    logwarning("GetDesktopDisplayMode failed: %s\n", SDL_GetError());
    return 0;
  }
  display.desktopw = desktop.w;
  display.desktoph = desktop.h;
  readlargestmode();
  display.mode = mode;
  display.preferredfullmode = mode > 0 ? mode : 2;

  // This has to be worked out before the next step, which overwrites the -3 with the desktop
  // width.
  const bool sizedfromdesktop = w == -3 && mode == 0;
  // One negative side is enough to replace both, so a given width is never paired with a desktop
  // height.
  if (w < 0 || h < 0) {
    w = display.desktopw;
    h = display.desktoph;
  }
  // Both remembered sizes start out equal. When the window is sized from the desktop, only the
  // windowed size is changed below, so fullw and fullh keep the desktop size for a later switch to
  // fullscreen.
  display.fullw = display.winw = display.drawablew = w;
  display.fullh = display.winh = display.drawableh = h;
  if (sizedfromdesktop) {
    desktopwindowsize(display.desktopw, display.desktoph, &display.winw, &display.winh);
    w = display.drawablew = display.winw;
    h = display.drawableh = display.winh;
  }
  display.multisample = std::clamp(multisample, 0, MAXMULTISAMPLE);

  // Fixed-function drawing wants the compatibility profile; any multisampling
  // asks for four samples.
  const int ms = display.multisample >= 2;
  // SDL reads these attributes when the window and context are created, so they must all be set
  // before SDL_CreateWindow. Version 1.1 is a minimum; the driver may give a newer one, which is
  // why the version is read back later.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, ms ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, ms ? 4 : 0);

  const int displays = SDL_GetNumVideoDisplays();
  logdebug1("Create window %dx%d, fs %d, bpp %d, z %d, dbl %d, ms %d (disps %d)\n", w, h, mode, 24, 0, 1,
            display.multisample, displays);
  // A display number beyond those connected falls back to -1, leaving the placement to the system.
  if (display.displaynr >= displays) display.displaynr = -1;
  const int pos = display.displaynr < 0 ? SDL_WINDOWPOS_UNDEFINED : SDL_WINDOWPOS_CENTERED_DISPLAY(display.displaynr);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (mode > 0) flags |= SDL_WINDOW_FULLSCREEN;
  // SDL's borderless flag already contains the plain fullscreen bit, so adding it on top of the
  // line above gives exactly the borderless mode.
  if (mode == 2) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow("Vrk 5", pos, pos, w, h, flags);
  if (window == nullptr) {
    logwarning("Could not create window: %s\n", SDL_GetError());
    return 0;
  }
  glcontext = SDL_GL_CreateContext(window);
  if (glcontext == nullptr) {
    logwarning("gl_createcontext failed: %s\n", SDL_GetError());
    // Without a context the window is useless. It is destroyed and the pointer cleared, because
    // the other functions take a non-null window as one they can work on.
    SDL_DestroyWindow(window);
    window = nullptr;
    return 0;
  }
  int major = 0, minor = 0;
  if (SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major) != 0) logdebug1("get major version failed\n");
  if (SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor) != 0) logdebug1("get minor version failed\n");

  SDL_GetWindowSize(window, &display.windoww, &display.windowh);
  // The -1 values show whether SDL filled in a size; if not, the requested size stays. On a
  // high-density screen a 1280 x 720 window at scale 2 has a 2560 x 1440 drawable.
  int dw = -1, dh = -1;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  if (dw >= 0 && dh >= 0) {
    display.drawablew = dw;
    display.drawableh = dh;
  }
  logdebug1("OpenGL MAJOR %d, MINOR %d, DrawableSize %d*%d\n", major, minor, display.drawablew, display.drawableh);
  SDL_EnableScreenSaver();
  seticon();

  // This query needs a current context, which SDL_GL_CreateContext has just provided. Starting
  // from 0 makes a query that writes nothing fall into the fallback below.
  GLint maxtex = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxtex);
  if (maxtex < MINTEXTURESIZE) {
    logdebug1("Failed to figure out maximum texture size (%d)\n", maxtex);
    maxtex = FALLBACKTEXTURESIZE;
  }
  display.maxtexture = maxtex;
  logdebug1("max texture size: %d\n", display.maxtexture);
  // Set last, when the sizes and the texture limit that drawing depends on are in place.
  display.glready = 1;
  return 1;
}

static void setout(int32_t *outw, int32_t *outh, int32_t w, int32_t h) {
  if (outw) *outw = w;
  if (outh) *outh = h;
}

// If the query fails, the mode is cleared so that no field is left undefined, and it gets the
// desktop size recorded at start-up.
static SDL_DisplayMode desktopmode() {
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) {
    m = {};
    m.w = display.desktopw;
    m.h = display.desktoph;
  }
  return m;
}

// Kind 0: back to a window; the caller sizes it.
static int gowindowed() {
  // Failing to set the display mode is only logged, since leaving fullscreen is what counts. If
  // that fails, display.mode keeps its old value.
  logdebug1("setwindisp\n");
  SDL_DisplayMode m = desktopmode();
  if (SDL_SetWindowDisplayMode(window, &m) != 0) logwarning("Could not set displaymode: %s\n", SDL_GetError());
  logdebug1("setwinfullscreen\n");
  if (SDL_SetWindowFullscreen(window, 0) != 0) {
    logwarning("Could not exit fullscreen: %s\n", SDL_GetError());
    return 0;
  }
  logdebug1("done\n");
  display.mode = 0;
  return 1;
}

// Kind 1: fullscreen at the display mode nearest the stored fullscreen size.
static int gofullscreen(int32_t *w, int32_t *h, int32_t *outw, int32_t *outh) {
  SDL_DisplayMode chosen;
  // The wanted size comes from display.fullw and display.fullh; the caller's w and h are only
  // overwritten with the mode chosen. A desktop-sized request takes the desktop mode itself,
  // refresh rate included, instead of searching the list.
  if (display.fullw == display.desktopw && display.fullh == display.desktoph) {
    logdebug1("going with desktop resolution\n");
    chosen = desktopmode();
  } else {
    logdebug1("Requesting display mode: %d*%d\n", display.fullw, display.fullh);
    SDL_DisplayMode want = {};
    want.w = display.fullw;
    want.h = display.fullh;
    // SDL looks for a mode at least as large as the one wanted and returns null when every mode is
    // too small; the desktop mode then stands in.
    if (SDL_GetClosestDisplayMode(0, &want, &chosen) != nullptr) {
      logdebug1("Closest display mode: %d*%d\n", chosen.w, chosen.h);
    } else {
      logwarning("No suitable display mode found\n");
      chosen = desktopmode();
    }
  }
  // A window already in exclusive fullscreen is taken out first, so that the new display mode is
  // applied by entering fullscreen again.
  if (display.mode == 1 && SDL_SetWindowFullscreen(window, 0) != 0) {
    logwarning("Could not set fullscreen 0: %s\n", SDL_GetError());
    return 0;
  }
  if (SDL_SetWindowDisplayMode(window, &chosen) != 0) {
    logwarning("Could not set displaymode: %s\n", SDL_GetError());
    return 0;
  }
  *w = chosen.w;
  *h = chosen.h;
  setout(outw, outh, chosen.w, chosen.h);
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    logwarning("Could not set fullscreen: %s\n", SDL_GetError());
    return 0;
  }
  display.mode = 1;
  return 1;
}

// Kind 2: borderless at the desktop size.
static int goborderless(int32_t *w, int32_t *h, int32_t *outw, int32_t *outh) {
  SDL_DisplayMode m = desktopmode();
  if (SDL_SetWindowDisplayMode(window, &m) != 0) {
    logwarning("Could not set displaymode: %s\n", SDL_GetError());
    return 0;
  }
  *w = display.desktopw;
  *h = display.desktoph;
  setout(outw, outh, display.desktopw, display.desktoph);
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    logwarning("Could not set borderless fullscreen: %s\n", SDL_GetError());
    return 0;
  }
  display.mode = 2;
  return 1;
}

// The outputs are zeroed before anything can fail, so a caller can read 0 as "no fullscreen mode
// was chosen".
int opengl_resize(int32_t w, int32_t h, int32_t kind, int32_t *outw, int32_t *outh) {
  setout(outw, outh, 0, 0);
  if (window == nullptr) return 0;
  const bool switchmode = kind == 0 || kind == 1 || kind == 2;
  if (kind == -1) {
    logdebug1("window resize %d*%d\n", w, h);
  } else {
    logdebug1("resize %d*%d, fulls %d, opengl_fulls %d\n", w, h, kind, display.mode);
  }
  if (kind == 0 && !gowindowed()) return 0;
  if (kind == 1 && !gofullscreen(&w, &h, outw, outh)) return 0;
  if (kind == 2 && !goborderless(&w, &h, outw, outh)) return 0;

  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  // Width 0 means leave the mode and touch nothing else, which is how opengl_deinit uses it. For
  // kind -1 the window already has its new size, so only the viewport follows. The viewport is
  // taken from the drawable, not from w and h, because the two differ on high-density screens.
  if (w != 0) {
    if (switchmode) {
      logdebug1("setting winsize to %d*%d\n", w, h);
      SDL_SetWindowSize(window, w, h);
      // Read again because the call above may have changed the drawable.
      SDL_GL_GetDrawableSize(window, &dw, &dh);
    }
    logdebug1("setting viewport to %d*%d\n", dw, dh);
    glViewport(0, 0, dw, dh);
    display.drawablew = dw;
    display.drawableh = dh;
  }
  SDL_GetWindowSize(window, &display.windoww, &display.windowh);
  return 1;
}

void flushopengl() {
  flushprintcache();
}

// Textures are flushed before the switch and the GL state is set again afterwards, even when the
// switch failed, because by then the textures are already gone.
int opengl_changeres(int32_t w, int32_t h, int32_t mode) {
  logdebug1("----- opengl_changeres %d*%d, fs%d -----\n", w, h, mode);
  if (w < 1) {
    w = mode != 0 ? display.fullw : display.winw;
    h = mode != 0 ? display.fullh : display.winh;
    logdebug1("newres %d*%d\n", w, h);
  }
  logdebug2("ogl_flushall flushed%d\n", display.texturesflushed);
  if (!display.texturesflushed) {
    flushopengl();
    display.texturesflushed = 1;
  }
  int32_t outw = 0, outh = 0;
  const int result = opengl_resize(w, h, mode, &outw, &outh);
  // outw stays 0 for windowed mode and for failures before a mode was picked, so the remembered
  // fullscreen size survives both.
  if (mode > 0 && outw > 0) {
    display.fullw = outw;
    display.fullh = outh;
    display.preferredfullmode = mode;
  }
  logdebug2("ogl_reloadall flushed%d\n", display.texturesflushed);
  if (display.texturesflushed) {
    logdebug1("reloadopengl\n");
    glFlush();
    // The fog settings follow InitGLState so that it cannot override them. displayrecreated then
    // tells the event loop about the change.
    InitGLState();
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    displayrecreated = 1;
    display.texturesflushed = 0;
  }
  return result;
}

int checkdisplaymode(int32_t w, int32_t h) {
  if (!startvideo()) return 0;
  if (w == -2 && h == -2) return 1;
  logdebug2("Checking display mode: %d*%d\n", w, h);
  SDL_DisplayMode want = {}, got;
  want.w = w;
  want.h = h;
  if (SDL_GetClosestDisplayMode(0, &want, &got) == nullptr) {
    logdebug1("  getclosestdisplaymode failed\n");
    return 0;
  }
  logdebug2("  closest display mode: %d*%d\n", got.w, got.h);
  // SDL offers the nearest mode, not necessarily the one asked for: if 1000 x 700 yields 1024 x
  // 768, the answer is 0.
  return got.w == w && got.h == h;
}

void opengl_swap() {
  if (window) SDL_GL_SwapWindow(window);
}

void opengl_deinit() {
  logdebug1("opengl_deinit\n");
  // Fullscreen is left while the window still exists. Textures must be deleted while their context
  // is alive, the context goes before its window, and SDL_Quit comes last.
  if (window && display.mode != 0) opengl_resize(0, 0, 0, nullptr, nullptr);
  // Texture names die with the context; a later window makes them anew.
  if (glcontext) flushopengl();
  if (glcontext) SDL_GL_DeleteContext(glcontext);
  if (window) SDL_DestroyWindow(window);
  glcontext = nullptr;
  window = nullptr;
  display.glready = 0;
  // Cleared together with SDL_Quit, so that the next startvideo initialises SDL again instead of
  // assuming it is running.
  display.videostarted = 0;
  display.mode = -1;
  SDL_Quit();
}
