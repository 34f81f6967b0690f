/*
 * Checks how settings and screen sizes become the display's values: virtual size, interface scale,
 * texture switches, window size and tablet settings. Several tests run a table of inputs through
 * one function and compare its outputs or the global settings it writes, without opening a window.
 * As those globals are shared, the fixture puts them back before and after each of its tests. The
 * controller tests go through SDL itself, and the two program tests run the whole game and judge
 * it by its exit code and output.
 */
#include "gui/display.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/window.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "support/runprogram.h"

namespace {

class Display : public testing::Test {
 protected:
  void SetUp() override {
    setdefaultsettings();
    display.mode = -1;
    unsetenv("SteamDeck");
  }
  void TearDown() override {
    setdefaultsettings();
    display = displaystate{};
    unsetenv("SteamDeck");
  }
};

TEST_F(Display, VirtualScreenKeepsTheShorterSideAt600HighOr800Wide) {
  // 2560x1080 becomes 600 high and 2560 * 600 / 1080 = 1422 wide, rounded down. 600x1000 would be
  // too narrow that way, so it becomes 800 wide and 1000 * 800 / 600 = 1333 high. A size of zero
  // gives 800x600.
  const struct {
    int32_t w, h, vw, vh;
  } cases[] = {{2560, 1080, 1422, 600}, {1024, 1024, 800, 800}, {800, 600, 800, 600}, {1920, 1080, 1066, 600},
               {1280, 800, 960, 600},   {600, 1000, 800, 1333}, {400, 300, 800, 600}, {0, 0, 800, 600}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    int32_t vw = 0, vh = 0;
    guivirtualsize(c.w, c.h, &vw, &vh);
    EXPECT_EQ(vw, c.vw);
    EXPECT_EQ(vh, c.vh);
  }
}

TEST_F(Display, UiScaleIsLimitedAndUnsetMeansOne) {
  // 0.25 counts as unset and gives 1, while 0.3 counts as set and is raised to the lower limit of
  // 0.5. At the upper limit of 2 the font factor is 0.5 + 0.5 * 2 = 1.5.
  const struct {
    float setting, scale;
  } cases[] = {{3.0f, 2.0f}, {0.0f, 1.0f}, {0.25f, 1.0f}, {0.3f, 0.5f}, {1.5f, 1.5f}, {2.0f, 2.0f}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting);
    textscale = c.setting;
    normaliseuiscale();
    EXPECT_FLOAT_EQ(uiscale, c.scale);
    EXPECT_FLOAT_EQ(textscale, c.scale) << "the setting keeps the limited value";
    EXPECT_FLOAT_EQ(fontfactor, 0.5f + 0.5f * c.scale);
  }
}

TEST_F(Display, AnUnsetScaleOnTheSteamDeckScreenIs1Point2) {
  display.mode = 0;
  display.maxw = 1280;
  display.maxh = 800;
  setenv("SteamDeck", "1", 1);
  textscale = 0;
  normaliseuiscale();
  EXPECT_FLOAT_EQ(uiscale, 1.2f);
  // Another screen, or no window, is an ordinary desktop.
  const struct {
    int32_t mode, maxw, maxh;
  } others[] = {{0, 1920, 1080}, {-1, 1280, 800}};
  for (const auto &o : others) {
    display.mode = o.mode;
    display.maxw = o.maxw;
    display.maxh = o.maxh;
    // Cleared again each time, because normaliseuiscale stores its result in textscale and the
    // next call would take that for a chosen scale.
    textscale = 0;
    normaliseuiscale();
    EXPECT_FLOAT_EQ(uiscale, 1.0f);
  }
}

TEST_F(Display, TextOnlyModeOnlyResolvesPadMode) {
  padmode = -1;
  normaliseuiscale();
  EXPECT_EQ(padmode, 0);
  padmode = 1;
  normaliseuiscale();
  EXPECT_EQ(padmode, 1);
}

TEST_F(Display, FilteringLevelsGiveTheTextureSwitches) {
  const struct {
    int32_t level, minf, magf, tri;
  } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 1, 0}, {3, 1, 1, 1}, {7, 1, 1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    int32_t minf = -1, magf = -1, tri = -1;
    texturefilters(c.level, &minf, &magf, &tri);
    EXPECT_EQ(minf, c.minf);
    EXPECT_EQ(magf, c.magf);
    EXPECT_EQ(tri, c.tri);
  }
}

TEST_F(Display, ExtensionsMatchOnlyWhole) {
  const char *list = "GL_ARB_texture_compression GL_ARB_texture_non_power_of_two  GL_SGIS_generate_mipmap";
  // GL_ARB_texture begins two of the listed names and non_power_of_two ends one, so a plain
  // substring search would wrongly find them. It would find the empty name as well.
  const struct {
    const char *name;
    int found;
  } cases[] = {{"GL_ARB_texture_non_power_of_two", 1},
               {"GL_SGIS_generate_mipmap", 1},
               {"GL_ARB_texture_compression", 1},
               {"GL_ARB_texture", 0},
               {"GL_SGIS_generate_mipmap_extra", 0},
               {"non_power_of_two", 0},
               {"", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extinlist(list, c.name), c.found);
  }
  EXPECT_EQ(extinlist("", "GL_ARB_texture"), 0);
}

TEST_F(Display, TabletModeBringsItsSettingsAndTakesThemBack) {
  // Set first, so that the test can see tablet mode clear it.
  nogamepad = 1;
  settabletmode(1);
  EXPECT_EQ(tabletflag, 1);
  EXPECT_EQ(nogamepad, 0);
  EXPECT_EQ(noedgescroll, 1);
  EXPECT_EQ(nextcomselect, 2);
  EXPECT_EQ(frametime, 33);
  EXPECT_EQ(touchmargin, 8);
  EXPECT_FLOAT_EQ(uiscale, 1.2f);
  EXPECT_EQ(movesystem, 1);
  settabletmode(0);
  EXPECT_EQ(tabletflag, 0);
  EXPECT_EQ(noedgescroll, 0);
  EXPECT_EQ(nextcomselect, 1);
  EXPECT_EQ(frametime, 16);
  EXPECT_EQ(touchmargin, 0);
  EXPECT_FLOAT_EQ(uiscale, 1.0f);
}

TEST_F(Display, WindowSizeFromTheDesktop) {
  // 1920x1080 gives 60% of the width, 1152, and 70% of the height, 756. For 400x250 that would be
  // 240x175, so the least size of 320x200 applies. 3440x1440 would give 2064x1008, and the width
  // is held to 1792, which is 1008 * 16 / 9.
  const struct {
    int32_t dw, dh, w, h;
  } cases[] = {{1920, 1080, 1152, 756}, {400, 250, 320, 200}, {1280, 800, 768, 560}, {3440, 1440, 1792, 1008}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dw << "x" << c.dh);
    int32_t w = 0, h = 0;
    desktopwindowsize(c.dw, c.dh, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

// Whether the log shows device k opened as a gamepad or a joystick.
bool opened(const std::string &log, int k) {
  const std::string n = std::to_string(k);
  return log.find("Gamepad " + n + ", Name ") != std::string::npos ||
         log.find("Joystick " + n + ", Name: ") != std::string::npos;
}

TEST_F(Display, OnlyTheFirstFourControllersAreOpened) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0);
  for (int k = 0; k < 6; k++) ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0), 0);
  ASSERT_EQ(SDL_NumJoysticks(), 6);
  debuglevel = 1;
  testing::internal::CaptureStdout();
  opengamecontrollers();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(padcount, MAXPADS);
  EXPECT_NE(out.find("Number of game controllers: 4\n"), std::string::npos) << out;
  for (int k = 0; k < MAXPADS; k++) {
    SCOPED_TRACE(k);
    // A device opens as a gamepad or as a plain joystick, depending on whether SDL knows a mapping
    // for it; either will do.
    EXPECT_TRUE(gamepads[k] != nullptr || joysticks[k] != nullptr);
    EXPECT_TRUE(opened(out, k));
  }
  EXPECT_FALSE(opened(out, 4)) << "the fifth device stays closed";
  // Closed before SDL goes down, and the pointers cleared, as these arrays outlive the test.
  for (int k = 0; k < MAXPADS; k++) {
    if (gamepads[k]) SDL_GameControllerClose(gamepads[k]);
    if (joysticks[k]) SDL_JoystickClose(joysticks[k]);
    gamepads[k] = nullptr;
    joysticks[k] = nullptr;
  }
  // Also leaves the joystick subsystem off, which the next test checks with SDL_WasInit.
  SDL_Quit();
}

TEST_F(Display, NoGamepadOpensNoController) {
  nogamepad = 1;
  padcount = 0;
  opengamecontrollers();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
  EXPECT_EQ(padcount, 0);
}

TEST(DisplayProgram, TextOnlyModeNeedsNoDisplayAndNoSound) {
  const char *had = getenv("DISPLAY");
  // Copied, because unsetenv may make the pointer from getenv invalid.
  const std::string saved = had ? had : "";
  unsetenv("DISPLAY");
  programenv env;
  programrun r = runvrk5(env, {"-d", "-t"});
  if (had) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("Create window"), std::string::npos);
  EXPECT_EQ(r.out.find("sound_init"), std::string::npos);
  EXPECT_EQ(r.out.find("Number of game controllers"), std::string::npos);
}

TEST(DisplayProgram, OpensItsWindowAndReachesDispatch) {
  if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
  programenv env;
  env.opensawindow = true;
  // A game that does not exist takes the program through its start-up and then straight to its
  // shutdown, so the output shows both in order and the run still ends with code 0.
  programrun r = runvrk5(env, {"-d", "nosuchgame"});
  EXPECT_EQ(r.code, 0) << r.err;
  expectinorder(r.out, {"use display nbr: -1\n", "Create window ", "OpenGL MAJOR ", "Number of game controllers: ",
                        "-- InitGLStuff --\n", "supported_ARB_texture_non_power_of_two = ", "Renderer (",
                        "InitGUI, '" + env.data + "'\n", "InitPrint (forcep2 ", "-- sound_init 1 --\n",
                        "sound initcommon (" + env.data + ")\n", "Start steam wrapper\n", "findallmods\n",
                        "Failed to load '", "Shutting down SDL sound\n", "opengl_deinit\n"});
}

}  // namespace
