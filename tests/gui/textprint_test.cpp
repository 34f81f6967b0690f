/*
 * Checks the path from a text to a texture: the font cache, the hash that names a text, the cache
 * of rendered texts and the making of textures from pixels. A text's key is its hash plus a share
 * for its font, and the key's low bits choose the slot where the search starts. The tests read
 * both caches directly. Font tests need only the font file and initprint, while tests that render
 * need a window, the GL state, the text system and a font, set up in that order.
 */
#include "gui/textprint.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/renderstate.h"
#include "gui/texture.h"
#include "gui/window.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "windowsupport.h"

namespace {

// Gives the slot where the search for a text starts. The mask works as a remainder because
// PRINTCACHE_SIZE is a power of two. The font adds 257 times its slot, the same sum that the
// lookups below pass to findtexttex.
int32_t home(const char *text, int32_t font) {
  return static_cast<int32_t>((texthash(text) + static_cast<uint64_t>(font) * 257) & (PRINTCACHE_SIZE - 1));
}

TEST(WindowText, HashesGiveTheKnownValues) {
  EXPECT_EQ(texthash(""), 0x368C2A809003000ull);
  EXPECT_EQ(texthash("abc"), 0xB9BE050EC80C1FFAull);
  EXPECT_EQ(home("abc", 0), 8186);
  EXPECT_NE(texthash("ab\xc3\xa9"), texthash("ab\x43\xa9")) << "bytes of 128 and above count with their sign";
}

TEST(WindowText, FontsAreNotReadyBeforeTheTextSystemIs) {
  // A fresh process, so that no earlier test has set the text system up.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Only the exit code comes back from the child process, so the -1 expected of loadfont is turned
  // into code 0.
  EXPECT_EXIT(exit(loadfont(TESTFONT, 12, 0) == -1 ? 0 : 1), testing::ExitedWithCode(0), "");
}

class WindowFonts : public testing::Test {
 protected:
  testdirs dirs;
  void SetUp() override {
    if (!std::filesystem::exists(TESTFONT)) GTEST_SKIP() << "needs " << TESTFONT;
    initprint(0);
  }
};

TEST_F(WindowFonts, SizesAreRoundedSoThatNearSizesShareAFont) {
  // Large sizes are stored more coarsely: those above 128 round up to an even number (129 to 130)
  // and those above 256 to a multiple of 4 (257 to 260, 301 to 304). A small odd size such as 33
  // is kept, as the eviction test shows.
  const struct {
    int32_t asked, stored;
  } cases[] = {{128, 128}, {129, 130}, {130, 130}, {255, 256}, {256, 256}, {257, 260}, {300, 300}, {301, 304}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.asked);
    const int32_t slot = loadfont(TESTFONT, c.asked, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(fontcache[slot].size, c.stored);
    EXPECT_EQ(loadfont(TESTFONT, c.stored, 0), slot);
  }
  EXPECT_NE(loadfont(TESTFONT, 20, 0), loadfont(TESTFONT, 20, 1)) << "a style is a font of its own";
}

TEST_F(WindowFonts, AMissingFontFileIsFatal) {
  EXPECT_DEATH(loadfont("/no/such/font.ttf", 12, 0), "font '/no/such/font.ttf' not found");
}

TEST_F(WindowFonts, AFileThatIsNoFontGivesMinus2) {
  const std::string bad = dirs.root + "/bad.ttf";
  writetestfile(bad, "not a font at all");
  testing::internal::CaptureStdout();
  const int32_t slot = loadfont(bad.c_str(), 14, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(slot, -2);
  EXPECT_NE(out.find("FontFile '" + bad + "' 14 0\n"), std::string::npos) << out;
  EXPECT_EQ(fontcache[fontlast].size, -1) << "the slot is never matched again";
}

TEST_F(WindowFonts, AFullCacheNeverEvictsTheFontUsedLastAndDropsTheEvictedFontsTexts) {
  // Fills the cache to its last slot. The loop goes by fontlast and not by a count of sizes,
  // because rounded sizes can share a font and earlier tests may have loaded some.
  for (int32_t size = 10; fontlast < MAXFONTS - 1; size++) ASSERT_GE(loadfont(TESTFONT, size, 2), 0);
  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE(round);
    // Makes size 33 the font used last, whether it was still cached or had to be loaded again.
    const int32_t last = loadfont(TESTFONT, 33, 2);
    ASSERT_GE(last, 0);
    // Every font gets a (texture-less) text in the cache.
    for (int32_t k = 0; k < MAXFONTS; k++) printcache[k] = printslot{static_cast<uint64_t>(1000 + k), k, 0, 1, 1};
    // 500, 504 and so on are multiples of 4, so rounding keeps them apart and each round must
    // evict a font. The slot returned is the evicted one, and text k belongs to font k, so
    // printcache[fresh] shows whether that font's text went with it.
    const int32_t fresh = loadfont(TESTFONT, 500 + 4 * round, 2);
    ASSERT_GE(fresh, 0);
    EXPECT_NE(fresh, last);
    EXPECT_EQ(fontlast, MAXFONTS - 1);
    EXPECT_EQ(fontcache[last].size, 33);
    EXPECT_EQ(printcache[fresh].key, 0u) << "the evicted font's text is gone";
    EXPECT_NE(printcache[last].key, 0u);
  }
  for (int32_t k = 0; k < MAXFONTS; k++) printcache[k] = printslot{};
}

// Texts become textures, so these tests need a window.
class WindowPrint : public testing::Test {
 protected:
  testdirs dirs;
  int32_t font = -1;

  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    if (!std::filesystem::exists(TESTFONT)) GTEST_SKIP() << "needs " << TESTFONT;
    setdefaultsettings();
    ASSERT_EQ(opengl_init(320, 200, 0, 0), 1);
    InitGLState();
    supported_ARB_texture_non_power_of_two = 1;
    initprint(0);
    font = loadfont(TESTFONT, 16, 0);
    ASSERT_GE(font, 0);
  }

  // Also runs when SetUp skipped or failed, so the window is closed only if it was opened.
  void TearDown() override {
    pinwindowlibraries();
    if (display.glready) opengl_deinit();
    textforcep2 = 0;
  }

  static GLint texturesize(uint32_t texture, GLenum which) {
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    // SetTexBlend skips a bind when this says the texture is bound already, so a direct
    // glBindTexture has to be recorded here.
    boundtexture = texture;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &v);
    return v;
  }
};

TEST_F(WindowPrint, ATextIsRenderedOnceAndDrawnFromTheCache) {
  rendertext(TESTFONT, 0, "Cached line", 10, 10, 16, 1, 1, 1, 1);
  const int32_t slot = findtexttex(texthash("Cached line") + static_cast<uint64_t>(font) * 257, font);
  ASSERT_GE(slot, 0);
  const uint32_t texture = printcache[slot].texture;
  EXPECT_NE(texture, 0u);
  EXPECT_GT(printcache[slot].w, 40);
  EXPECT_GT(printcache[slot].h, 10);
  // Another place and colour must find the same texture: neither is part of the key.
  rendertext(TESTFONT, 0, "Cached line", 50, 50, 16, 1, 0, 0, 1);
  EXPECT_EQ(printcache[slot].texture, texture);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  // Green is the one to look at, as the second text was drawn with green 0.
  EXPECT_FLOAT_EQ(colour[1], 1.0f) << "the colour is white again afterwards";
  EXPECT_EQ(drawtextpixel(font, "never rendered", 0, 0), -1);
}

TEST_F(WindowPrint, NineTextsOnOneHomeSlotClearTheNeighbours) {
  std::vector<std::string> texts;
  const int32_t target = home("t0", font);
  for (int k = 0; texts.size() < 9; k++) {
    std::string t = "t" + std::to_string(k);
    if (home(t.c_str(), font) == target) texts.push_back(t);
  }
  for (int32_t k = 0; k < PRINTPROBE; k++) ASSERT_EQ(printcache[(target + k) & (PRINTCACHE_SIZE - 1)].key, 0u);
  // Eight texts take the home slot and those after it. The ninth finds no free slot, so the whole
  // run is cleared and the ninth goes to the home slot.
  for (int k = 0; k < 8; k++) maketexttex(font, texts[k].c_str(), 0);
  for (int32_t k = 0; k < PRINTPROBE; k++) EXPECT_NE(printcache[(target + k) & (PRINTCACHE_SIZE - 1)].key, 0u);
  maketexttex(font, texts[8].c_str(), 0);
  const uint64_t key = texthash(texts[8].c_str()) + static_cast<uint64_t>(font) * 257;
  EXPECT_EQ(printcache[target].key, key);
  EXPECT_NE(printcache[target].texture, 0u);
  for (int32_t k = 1; k < PRINTPROBE; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(printcache[(target + k) & (PRINTCACHE_SIZE - 1)].key, 0u);
    EXPECT_EQ(printcache[(target + k) & (PRINTCACHE_SIZE - 1)].texture, 0u);
  }
}

TEST_F(WindowPrint, ForcedPowerOfTwoTexturesAreTwiceTheNextPowerOfTwo) {
  textforcep2 = 1;
  maketexttex(font, "Resampled", 0);
  const int32_t slot = findtexttex(texthash("Resampled") + static_cast<uint64_t>(font) * 257, font);
  ASSERT_GE(slot, 0);
  const printslot &s = printcache[slot];
  // A text 70 wide would give 128 here and a texture 256 wide.
  int32_t p2w = 1, p2h = 1;
  while (p2w < s.w) p2w *= 2;
  while (p2h < s.h) p2h *= 2;
  ASSERT_NE(p2w, s.w) << "a text of power-of-two width proves nothing here";
  EXPECT_EQ(texturesize(s.texture, GL_TEXTURE_WIDTH), 2 * p2w);
  EXPECT_EQ(texturesize(s.texture, GL_TEXTURE_HEIGHT), 2 * p2h);
  textforcep2 = 0;
  maketexttex(font, "Unscaled", 0);
  const printslot &u = printcache[findtexttex(texthash("Unscaled") + static_cast<uint64_t>(font) * 257, font)];
  EXPECT_EQ(texturesize(u.texture, GL_TEXTURE_WIDTH), u.w);
}

TEST_F(WindowPrint, FlushDeletesEveryTextTexture) {
  rendertext(TESTFONT, 0, "Flushed", 10, 10, 16, 1, 1, 1, 1);
  flushopengl();
  EXPECT_EQ(findtexttex(texthash("Flushed") + static_cast<uint64_t>(font) * 257, font), -1);
  rendertext(TESTFONT, 0, "Flushed", 10, 10, 16, 1, 1, 1, 1);
  EXPECT_GE(findtexttex(texthash("Flushed") + static_cast<uint64_t>(font) * 257, font), 0) << "made again on use";
}

TEST(WindowTexture, ATooSmallPictureMakesNoTexture) {
  uint8_t pixel[4] = {0, 0, 0, 0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(rgba2tex(0, 10, pixel, 1, 0, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** rgba2tex too small 0x10\n");
}

TEST_F(WindowPrint, OversizedPicturesAreHalvedAndOddSidesGetMipmapsWithoutDriverSupport) {
  std::vector<uint8_t> pixels(300 * 200 * 4, 255);
  // With a limit of 64, 200x50 is halved to 100x25 and again to 50x12, as 25 / 2 drops the half.
  display.maxtexture = 64;
  uint32_t tex = rgba2tex(200, 50, pixels.data(), 1, 0, 0, 0, 0, 0, 0);
  GLint binding = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
  EXPECT_EQ(binding, static_cast<GLint>(tex)) << "the new texture is left bound";
  SetTexBlend(tex, BLEND_GUI);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "and the next draw with it turns texturing on";
  EXPECT_EQ(texturesize(tex, GL_TEXTURE_WIDTH), 50);
  EXPECT_EQ(texturesize(tex, GL_TEXTURE_HEIGHT), 12);
  supported_ARB_texture_non_power_of_two = 0;
  display.maxtexture = 4096;
  tex = rgba2tex(300, 200, pixels.data(), 0, 0, 0, 1, 0, 0, 0);
  GLint minfilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minfilter);
  EXPECT_EQ(minfilter, GL_LINEAR_MIPMAP_NEAREST);
}

TEST(WindowTexture, InvisiblePixelsTakeTheColourOfTheirVisibleNeighbours) {
  // One row: invisible, red-ish, invisible, green-ish, invisible, invisible, invisible.
  std::vector<uint8_t> p = {0, 0, 0, 0,    100, 50, 0, 255, 0, 0, 0, 0, 50, 150, 30, 255,
                            0, 0, 0, 0,    0,   0,  0, 0,   0, 0, 0, 0};
  // Pixel 2, counted from 0, lies between two visible ones and gets their average: (100 + 50) / 2
  // = 75, (50 + 150) / 2 = 100 and (0 + 30) / 2 = 15. The last pixel is three steps from a visible
  // one and still gets its colour, while the invisible ones keep alpha 0.
  bleedrgba(7, 1, p.data());
  const uint8_t expected[7][4] = {{100, 50, 0, 0},  {100, 50, 0, 255}, {75, 100, 15, 0}, {50, 150, 30, 255},
                                  {50, 150, 30, 0}, {50, 150, 30, 0},  {50, 150, 30, 0}};
  for (int k = 0; k < 7; k++) {
    SCOPED_TRACE(k);
    for (int c = 0; c < 4; c++) EXPECT_EQ(p[k * 4 + c], expected[k][c]);
  }
}

}  // namespace
