#include "gui/window.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <lodepng.h>
#include <string>
#include <vector>

#include "gui/guistyle.h"
#include "gui/renderstate.h"
#include "gui/statuspage.h"
#include "gui/textprint.h"
#include "gui/texture.h"
#include "gui/display.h"
#include "runtime/dirs.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "support/testdirs.h"
#include "windowsupport.h"

namespace {

// Window tests need a display: scripts/test runs them under Xvfb with Mesa's
// software OpenGL, told not to reset when the last window closes (-noreset),
// as a test opening its window in that moment would find no display.
class WindowTest : public testing::Test {
 protected:
  testdirs dirs;

  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    setdefaultsettings();
    display = displaystate{};
  }

  void TearDown() override {
    pinwindowlibraries();
    if (display.glready) opengl_deinit();
    showmsghook = nullptr;
    boxconfirmhook = nullptr;
    statustext[0] = 0;
    setdefaultsettings();
  }

  static GLint glint(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
  }
};

TEST_F(WindowTest, OpensAtTheDesktopSizeForNegativeSizes) {
  ASSERT_EQ(opengl_init(-1, -1, 0, 0), 1);
  EXPECT_EQ(display.glready, 1);
  EXPECT_EQ(display.mode, 0);
  EXPECT_GT(display.desktopw, 0);
  EXPECT_EQ(display.winw, display.desktopw);
  EXPECT_EQ(display.winh, display.desktoph);
  EXPECT_EQ(display.fullw, display.desktopw);
  EXPECT_GE(display.maxtexture, MINTEXTURESIZE);
  EXPECT_GE(display.maxw, display.desktopw);
}

TEST_F(WindowTest, WidthMinus3OpensAWindowSizedFromTheDesktop) {
  ASSERT_EQ(opengl_init(-3, 0, 0, 0), 1);
  int32_t w = 0, h = 0;
  desktopwindowsize(display.desktopw, display.desktoph, &w, &h);
  EXPECT_EQ(display.winw, w);
  EXPECT_EQ(display.winh, h);
  EXPECT_EQ(display.drawablew, w);
  EXPECT_EQ(display.drawableh, h);
  EXPECT_EQ(display.fullw, display.desktopw) << "the fullscreen size stays the desktop's";
}

TEST_F(WindowTest, MultisampleSettingIsClampedAndADisplayPastTheLastIsAny) {
  const struct {
    int32_t setting, stored;
  } cases[] = {{-3, 0}, {1, 1}, {40, 16}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting);
    display.displaynr = 1;  // Xvfb has one display
    ASSERT_EQ(opengl_init(320, 200, 0, c.setting), 1);
    EXPECT_EQ(display.multisample, c.stored);
    EXPECT_EQ(display.displaynr, -1);
    pinwindowlibraries();
    opengl_deinit();
  }
}

TEST_F(WindowTest, CheckDisplayModeWantsAnExactMode) {
  ASSERT_EQ(opengl_init(320, 200, 0, 0), 1);
  EXPECT_EQ(checkdisplaymode(-2, -2), 1);
  EXPECT_EQ(checkdisplaymode(display.desktopw, display.desktoph), 1);
  // A width just below the desktop's that no mode of the display has: the
  // display server may list modes a window made before this one asked for.
  std::string modes;
  std::vector<int32_t> widths;
  for (int32_t i = 0; i < SDL_GetNumDisplayModes(0); i++) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    widths.push_back(m.w);
    modes += " " + std::to_string(m.w) + "x" + std::to_string(m.h);
  }
  int32_t w = display.desktopw - 1;
  while (w > 1 && std::find(widths.begin(), widths.end(), w) != widths.end()) w--;
  EXPECT_EQ(checkdisplaymode(w, display.desktoph), 0) << "desktop " << display.desktopw << "x" << display.desktoph
                                                      << ", modes" << modes;
}

TEST_F(WindowTest, ChangeresGoesBorderlessAndBackToTheRememberedWindow) {
  ASSERT_EQ(opengl_init(640, 480, 0, 0), 1);
  EXPECT_EQ(opengl_changeres(0, 0, 2), 1);
  EXPECT_EQ(display.mode, 2);
  EXPECT_EQ(display.fullw, display.desktopw);
  EXPECT_EQ(display.fullh, display.desktoph);
  EXPECT_EQ(display.preferredfullmode, 2);
  EXPECT_EQ(displayrecreated, 1);
  EXPECT_EQ(display.texturesflushed, 0);
  EXPECT_EQ(opengl_changeres(0, 0, 0), 1);
  EXPECT_EQ(display.mode, 0);
  EXPECT_EQ(display.drawablew, 640);
  EXPECT_EQ(display.drawableh, 480);
  EXPECT_EQ(display.winw, 640) << "a change to windowed mode keeps the remembered size";
}

TEST_F(WindowTest, ApplyDisplayModeFollowsTheSetting) {
  windowmode = 0;
  ASSERT_EQ(opengl_init(640, 480, 0, 0), 1);
  windowmode = 2;
  applydisplaymode();
  EXPECT_EQ(display.mode, 2);
  windowmode = 0;
  applydisplaymode();
  EXPECT_EQ(display.mode, 0);
  EXPECT_EQ(display.drawablew, 640);
}

TEST_F(WindowTest, InitGLStateSetsTheFixedState) {
  ASSERT_EQ(opengl_init(320, 200, 0, 0), 1);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  InitGLState();
  EXPECT_EQ(boundtexture, 0);
  EXPECT_EQ(blendkind, -1);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(glint(GL_DEPTH_WRITEMASK), GL_TRUE);
  EXPECT_EQ(glint(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(glint(GL_ALPHA_TEST_FUNC), GL_GREATER);
  GLfloat ref = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &ref);
  EXPECT_FLOAT_EQ(ref, 0.25f);
}

TEST_F(WindowTest, SetTexBlendPutsTheKindsState) {
  ASSERT_EQ(opengl_init(320, 200, 0, 0), 1);
  InitGLState();
  const struct {
    int32_t kind;
    bool cull, blend, alphatest, depthwrites;
    GLint texenv, blenddst;
  } cases[] = {
      {0, true, false, false, true, GL_REPLACE, GL_ONE_MINUS_SRC_ALPHA},
      {4, true, true, true, true, GL_MODULATE, GL_ONE_MINUS_SRC_ALPHA},
      {6, false, false, false, false, GL_REPLACE, GL_ONE_MINUS_SRC_ALPHA},
      {22, false, true, false, false, GL_MODULATE, GL_ONE_MINUS_SRC_ALPHA},
      {24, false, true, false, false, GL_MODULATE, GL_ONE},
      {22, false, true, false, false, GL_MODULATE, GL_ONE_MINUS_SRC_ALPHA},
      {24, false, true, false, false, GL_MODULATE, GL_ONE},
      {0, true, false, false, true, GL_REPLACE, GL_ONE_MINUS_SRC_ALPHA},
      {20, false, true, true, true, GL_MODULATE, GL_ONE_MINUS_SRC_ALPHA},
      {12, false, true, true, true, GL_MODULATE, GL_ONE_MINUS_SRC_ALPHA},  // only recorded
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    SetTexBlend(-1, c.kind);
    EXPECT_EQ(blendkind, c.kind);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull);
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alphatest);
    EXPECT_EQ(glint(GL_DEPTH_WRITEMASK), c.depthwrites ? GL_TRUE : GL_FALSE);
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, c.texenv);
    EXPECT_EQ(glint(GL_BLEND_DST), c.blenddst);
  }
}

TEST_F(WindowTest, SetTexBlendAlphaKeyKindRestoresTheAlphaFunction) {
  ASSERT_EQ(opengl_init(320, 200, 0, 0), 1);
  InitGLState();
  GLfloat ref = 0;
  SetTexBlend(-1, BLEND_ALPHAKEY);
  glGetFloatv(GL_ALPHA_TEST_REF, &ref);
  EXPECT_FLOAT_EQ(ref, 0.1f);
  SetTexBlend(-1, BLEND_GUI);
  glGetFloatv(GL_ALPHA_TEST_REF, &ref);
  EXPECT_FLOAT_EQ(ref, 0.25f);
}

TEST_F(WindowTest, SetTexBlendBindsOnlyWhatChanged) {
  ASSERT_EQ(opengl_init(320, 200, 0, 0), 1);
  InitGLState();
  GLuint tex[2];
  glGenTextures(2, tex);
  SetTexBlend(tex[0], BLEND_GUI);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(glint(GL_TEXTURE_BINDING_2D), static_cast<GLint>(tex[0]));
  SetTexBlend(-1, BLEND_OPAQUE);
  EXPECT_EQ(glint(GL_TEXTURE_BINDING_2D), static_cast<GLint>(tex[0])) << "-1 keeps the binding";
  // Bound behind the cache's back: the cache still believes tex[0] is bound
  // and does not bind it again.
  glBindTexture(GL_TEXTURE_2D, tex[1]);
  SetTexBlend(tex[0], BLEND_OPAQUE);
  EXPECT_EQ(glint(GL_TEXTURE_BINDING_2D), static_cast<GLint>(tex[1]));
  SetTexBlend(0, BLEND_OPAQUE);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  SetTexBlend(tex[1], BLEND_OPAQUE);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  glDeleteTextures(2, tex);
}

// With no display the platform library would fall back to a driver that
// shows nothing; the window is refused instead, so that the program tells
// the player rather than wait unseen.
TEST_F(WindowTest, NoDisplayNoWindow) {
  if (getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "a driver asked for by name is used as it is";
  const std::string x = getenv("DISPLAY");
  const char *wl = getenv("WAYLAND_DISPLAY");
  const std::string wayland = wl ? wl : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  const int opened = opengl_init(320, 200, 0, 0);
  const std::string warned = testing::internal::GetCapturedStderr();
  const char *driver = opened ? SDL_GetCurrentVideoDriver() : nullptr;
  const std::string used = driver ? driver : "";
  if (opened) opengl_deinit();
  setenv("DISPLAY", x.c_str(), 1);
  if (wl) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
  const bool unseen = used == "offscreen" || used == "dummy";
  if (opened && !unseen) GTEST_SKIP() << "this machine has a display driver that needs no display: " << used;
  EXPECT_EQ(opened, 0) << "a window on the " << used << " driver";
  EXPECT_EQ(display.glready, 0);
  EXPECT_NE(warned.find("No display to open the window on; -t runs the game without one\n"), std::string::npos)
      << warned;
}

TEST_F(WindowTest, ExtensionTestAsksTheDriver) {
  ASSERT_EQ(opengl_init(320, 200, 0, 0), 1);
  EXPECT_EQ(gltestext("GL_ARB_texture_non_power_of_two"), 1) << "Mesa has it";
  EXPECT_EQ(gltestext("GL_ARB_texture_non_power"), 0);
}

// What start-up sets with the window open, the fonts present and the first
// frame shown; the frame is saved as a picture in the test's folder.
class WindowStartup : public WindowTest {
 protected:
  std::string shot;

  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    if (!std::filesystem::exists(TESTFONT)) GTEST_SKIP() << "needs " << TESTFONT;
    // A death test's child works in its parent's folders, where the font is.
    std::filesystem::copy_file(TESTFONT, std::string(filepath_data) + "/guifont.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    windowmode = 0;
    windoww = 800;
    windowh = 600;
    shot = dirs.root + "/pleasewait.png";
  }

  // The frame last shown, rows from the top, saved as a PNG. Mesa's software
  // driver cannot read its front buffer back, but its swap copies the back
  // buffer to the window and keeps it.
  std::vector<uint8_t> screenshot() {
    const int32_t w = display.drawablew, h = display.drawableh;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4), top(rows.size());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int32_t y = 0; y < h; y++)
      std::copy_n(rows.begin() + static_cast<ptrdiff_t>(y) * w * 4, w * 4,
                  top.begin() + static_cast<ptrdiff_t>(h - 1 - y) * w * 4);
    for (size_t k = 3; k < top.size(); k += 4) top[k] = 255;  // what the screen shows is opaque
    EXPECT_EQ(lodepng::encode(shot, top, static_cast<unsigned>(w), static_cast<unsigned>(h)), 0u);
    return top;
  }

  // The brightest red in a rectangle given from the top left, in pixels.
  static int brightest(const std::vector<uint8_t> &top, int32_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int best = 0;
    for (int32_t y = y0; y < y1; y++)
      for (int32_t x = x0; x < x1; x++) best = std::max<int>(best, top[(static_cast<size_t>(y) * w + x) * 4]);
    return best;
  }
};

TEST_F(WindowStartup, ShowsPleaseWaitInTheTopLeftCorner) {
  displaystartup();
  ASSERT_EQ(display.glready, 1);
  EXPECT_EQ(guiscreenw, 800);
  EXPECT_EQ(guiscreenh, 600);
  EXPECT_EQ(padmode, 0);
  bool opened = false;
  for (int32_t k = 0; k <= fontlast; k++) opened |= std::string(fontcache[k].path) == guifontpath[0];
  EXPECT_TRUE(opened) << "the GUI font was opened for the frame";
  const std::vector<uint8_t> top = screenshot();
  EXPECT_TRUE(std::filesystem::exists(shot));
  // The text's lower left corner is at (40, 550) from the bottom of an 800 x
  // 600 frame: rows 34 to 50 from the top.
  EXPECT_GT(brightest(top, 800, 40, 34, 140, 50), 64) << "the text is there, half transparent";
  EXPECT_EQ(brightest(top, 800, 0, 0, 800, 20), 0) << "above it the frame is black";
  EXPECT_EQ(brightest(top, 800, 0, 60, 800, 600), 0) << "below it too";
}

TEST_F(WindowStartup, SetsTheGuiStyleAndArt) {
  guiopacity = 60;
  displaystartup();
  EXPECT_FLOAT_EQ(gstyle.ypos, 525);
  EXPECT_FLOAT_EQ(gstyle.textsize, 15);
  EXPECT_FLOAT_EQ(gstyle.wincolour[3], 0.6f);
  EXPECT_FLOAT_EQ(gstyle.borderlo, 17 / 512.0f);
  EXPECT_EQ(gstyle.style, 9);
  EXPECT_EQ(gstyle.fade, 1);
  EXPECT_EQ(guiborder9missing, 1);
  EXPECT_EQ(std::string(guiartpath[ART_BORDER9]), std::string(filepath_data) + "/guiborder4.tga");
  EXPECT_EQ(std::string(guiartpath[ART_BORDER10]), std::string(filepath_data) + "/guiborder2.tga");
  EXPECT_EQ(std::string(particlepath[PARTICLE_SMOKE]), std::string(filepath_data) + "/smoke_white.tga");
}

TEST_F(WindowStartup, FilteringAndExtensionsFollowTheSettings) {
  const struct {
    int32_t level;
    uint8_t noext;
    int32_t minf, magf, tri, npot;
  } cases[] = {{3, 0, 1, 1, 1, 1}, {2, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    texfiltering = c.level;
    noglext = c.noext;
    displaystartup();
    EXPECT_EQ(texminfilt, c.minf);
    EXPECT_EQ(texmagfilt, c.magf);
    EXPECT_EQ(textrilinear, c.tri);
    EXPECT_EQ(supported_ARB_texture_non_power_of_two, c.npot);
    EXPECT_EQ(textforcep2, c.npot ? 0 : 1) << "text textures follow the driver";
    pinwindowlibraries();
    opengl_deinit();
  }
}

TEST_F(WindowStartup, AFullscreenThatCannotOpenFallsBackToAWindow) {
  windowmode = 1;
  fullscreenw = fullscreenh = 70000;  // more than an X window can have
  displaystartup();
  EXPECT_EQ(windowmode, 0) << "the stored mode becomes windowed";
  EXPECT_EQ(display.mode, 0);
  EXPECT_EQ(display.drawablew, 800);
  EXPECT_EQ(display.drawableh, 600);
}

TEST_F(WindowStartup, MaximumTextureSizeSettingReplacesTheDrivers) {
  maxtexsize = 512;
  displaystartup();
  EXPECT_EQ(display.maxtexture, 512);
}

TEST_F(WindowStartup, TheFirstFrameIsEmptyWithoutTheFont) {
  std::filesystem::remove(std::string(filepath_data) + "/guifont.ttf");
  displaystartup();
  EXPECT_EQ(brightest(screenshot(), 800, 0, 0, 800, 600), 0);
}

// The page that progress lines show while the game runs keeps the window
// answering: each frame takes the window's events and asks before a close
// request ends the program.
class StatusPage : public WindowStartup {
 protected:
  static inline int32_t asked = 0;
  static inline int32_t answer = 0;

  void SetUp() override {
    WindowStartup::SetUp();
    if (IsSkipped()) return;
    displaystartup();
    ASSERT_EQ(display.glready, 1);
    boxconfirmhook = [](const char *question) {
      EXPECT_STREQ(question, "Are you sure you want to quit?");
      asked++;
      return answer;
    };
    asked = 0;
    answer = 0;
  }

  // A close request of the window, as the window system sends it.
  static void closerequest() {
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
  }
};

TEST_F(StatusPage, ProgressFramesComeAtMostOncePerFrameTime) {
  frametime = 40;
  resetstatuspage();
  closerequest();
  showmsg(-1, "New World");
  EXPECT_EQ(asked, 1) << "the first frame runs and asks";
  closerequest();
  showmsg(-1, "New World");
  showmsg(-2, "%s", "");
  EXPECT_EQ(asked, 1) << "frames within the frame time are skipped, the request waits";
  SDL_Delay(60);
  showmsg(-2, "%s", "");
  EXPECT_EQ(asked, 2) << "the next frame takes the request";
  showmsg(0, "Ritual failed");
  EXPECT_EQ(asked, 2) << "No goes on, and the request is used up";
  closerequest();
  showmsg(0, "Ritual failed");
  EXPECT_EQ(asked, 3) << "a timed message runs its frame whatever the frame time";
}

TEST_F(StatusPage, ATimedMessageRunsFramesForItsTime) {
  frametime = 20;
  const uint32_t start = SDL_GetTicks();
  showmsg(100, "Not enough %s", "gold");
  EXPECT_GE(SDL_GetTicks() - start, 100u);
}

TEST_F(StatusPage, YesToTheCloseRequestEndsTheProgramInOrder) {
  // The child opens a window of its own: a forked one would share the
  // parent's connection to the display.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  answer = 1;
  resetstatuspage();
  EXPECT_EXIT(
      {
        closerequest();
        showmsg(-1, "New World");
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(StatusPage, ShowsTheTextAndTheStatusText) {
  showmsg(-3, "Wandering Units Moving");
  resetstatuspage();
  showmsg(-1, "New World");
  const std::vector<uint8_t> top = screenshot();
  // The text's lower left corner is at (40, 550) from the bottom of the 800
  // x 600 frame, the status text's at (40, 30).
  EXPECT_GT(brightest(top, 800, 40, 34, 200, 50), 128) << "the text";
  EXPECT_GT(brightest(top, 800, 40, 556, 200, 570), 64) << "the status text";
  EXPECT_LT(brightest(top, 800, 300, 200, 800, 400), 32) << "the background";
}

}  // namespace
