// The generated data directory, read through the game's own readers: every
// sprite file, the sprites that screens and rules name by number, the
// pictures, the fonts and the sound samples.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/sprites.h"
#include "runtime/image.h"
#include "runtime/mem.h"
#include "runtime/sound.h"
#include "support/testdirs.h"
#include "units/montab.h"
#include "units/spritefile.h"
#include "world/terrainsprites.h"

namespace {

// Set by the build as a macro. Files are opened as DATA, a slash and the plain name, so the value
// works with or without a trailing slash.
const std::string DATA = VRK5_TEST_DATA_DIR;

// High byte first: the bytes 01 04 give 260. The result is 32 bits wide so that be32 can shift it
// left by 16 without losing bits.
uint32_t be16(const uint8_t *p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t *p) { return be16(p) << 16 | be16(p + 2); }

// Both ends are included, so range(23, 25) gives 23, 24 and 25. A first above last gives an empty
// list.
std::vector<int32_t> range(int32_t first, int32_t last) {
  std::vector<int32_t> v;
  for (int32_t i = first; i <= last; i++) v.push_back(i);
  return v;
}

// Joins lists in the order given, which lets single numbers in braces stand between ranges.
// Duplicates are kept.
std::vector<int32_t> join(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> v;
  for (const auto &p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// Sprite numbers that screens, the map and the battle view draw.
const std::map<std::string, std::vector<int32_t>> &referenced() {
  // Built at the first call and shared afterwards. The keys are compared with sprfilenames, so
  // they have to be spelled exactly as there.
  static const std::map<std::string, std::vector<int32_t>> refs = {
      {"misc.trs", join({{3, 10, 11, 12, 13, 14, 16, 17, 18, 30, 32, 34, 35, 36, 37, 38},
                         range(39, 51), {53, 55, 56, 57, 58, 60, 61, 62, 63, 64, 66, 67, 68},
                         range(69, 87), range(89, 109), range(111, 133), {136},
                         range(137, 145), range(147, 150), range(153, 160), {164, 165, 166},
                         range(168, 174), {176, 177, 179}})},
      // Ability lines, the damage types 132..142, and the map's badges.
      {"res.trs", range(0, 260)},
      {"tree.trs", join({{0}, range(1, 5), range(11, 27), range(46, 63), range(82, 90), range(96, 131),
                         range(133, 134), {142}, range(154, 157), range(161, 162), range(174, 177)})},
      {"walls.trs", join({range(23, 25), range(34, 38)})},
      {"blast.trs", range(0, 17)},
  };
  return refs;
}

// A borrowed view of a cached file: the pointer is copied from sprfile, and nothing in these tests
// frees it.
struct loaded {
  const uint8_t *bytes;
  int64_t len;
};

// The caching call has to come first, because the pointer and the length are read from the tables
// only after it.
loaded spritefilebytes(int file) {
  CacheTRSFile(file);
  return {sprfile[file], sprfilelen[file]};
}

// Width, height and the RGBA pixels of one sprite, decoded by the game's own
// decoder; false when the file does not hold it.
bool sprite(const loaded &f, int32_t nr, int32_t &w, int32_t &h, std::vector<uint8_t> &rgba) {
  // The header is 12 bytes long with the sprite count at byte 4. A table of 12-byte entries
  // follows, so the entry of sprite 2 starts at 12 + 24 = 36.
  const int64_t n = be16(f.bytes + 4);
  if (nr < 0 || nr >= n) return false;
  const uint8_t *e = f.bytes + 12 + 12 * nr;
  // A size is held in one byte, which cannot hold 256, so 0 stands for it.
  w = e[0] ? e[0] : 256;
  h = e[1] ? e[1] : 256;
  // The offset counts from the start of the file, not from the end of the table.
  const int64_t at = be32(e + 8);
  // Clears what an earlier sprite left in a reused vector, so pixels the decoder does not write
  // stay transparent.
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  // The offset is checked before it is added to the pointer, and the decoder gets the bytes left
  // in the file as its limit. It reports success as 0.
  return at > 0 && at < f.len && UnpackSpritePacked(f.bytes + at, f.len - at, rgba.data(), w, h) == 0;
}

// One fully opaque pixel that is not pure black is enough. A sprite holding nothing but black or
// half-transparent pixels counts as invisible.
bool visible(const std::vector<uint8_t> &rgba) {
  for (size_t k = 0; k < rgba.size(); k += 4)
    if (rgba[k + 3] == 255 && (rgba[k] | rgba[k + 1] | rgba[k + 2])) return true;
  return false;
}

class Datadir : public testing::Test {
 protected:
  // Runs before each test, and spritefilebytes depends on it: the files are loaded by index, with
  // no directory given.
  void SetUp() override { initsprfiles(DATA.c_str()); }
  void TearDown() override { initsprfiles(""); }
};

}  // namespace

TEST_F(Datadir, EverySpriteFileLoadsAndDecodes) {
  for (int file = 0; file < SPRFILES; file++) {
    SCOPED_TRACE(sprfilenames[file]);
    const loaded f = spritefilebytes(file);
    ASSERT_NE(f.bytes, nullptr);
    // The checks below read the header, so a short file must end the test here. Wrong header
    // fields only add a failure and let the decoding go on.
    ASSERT_GE(f.len, 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.bytes), 3), "TCS");
    EXPECT_EQ(be16(f.bytes + 6), 4u);
    const int32_t n = static_cast<int32_t>(be16(f.bytes + 4));
    EXPECT_GT(n, 0);
    int32_t w, h;
    std::vector<uint8_t> rgba;
    for (int32_t i = 0; i < n; i++) ASSERT_TRUE(sprite(f, i, w, h, rgba)) << "sprite " << i;
  }
}

TEST_F(Datadir, ReferencedSpritesExistWithASaneSize) {
  for (const auto &[name, numbers] : referenced()) {
    int file = -1;
    // Turns the name into the index that the loader takes. A name found nowhere leaves -1, which
    // the next check reports.
    for (int k = 0; k < SPRFILES; k++)
      if (name == sprfilenames[k]) file = k;
    ASSERT_GE(file, 0) << name;
    const loaded f = spritefilebytes(file);
    ASSERT_NE(f.bytes, nullptr) << name;
    for (int32_t nr : numbers) {
      SCOPED_TRACE(name + " sprite " + std::to_string(nr));
      int32_t w, h;
      std::vector<uint8_t> rgba;
      // Has to be an ASSERT: for a number beyond the count, sprite returns before it sets w and h.
      ASSERT_TRUE(sprite(f, nr, w, h, rgba));
      EXPECT_GE(w, 8);
      EXPECT_GE(h, 8);
      EXPECT_TRUE(visible(rgba));
    }
  }
}

TEST_F(Datadir, CommandButtonsAreSizedForTheirScales) {
  // The top bar draws the frame at 4/15 of its size around 32 units, and the
  // icons at the scales that make them about 16 units.
  const loaded f = spritefilebytes(27);
  // The index 27 above is a plain number and has to follow the order of sprfilenames. Each row
  // gives a sprite, the scale it is drawn at and the width wanted on screen.
  const struct {
    int32_t nr;
    double scale, units;
  } cases[] = {{144, 4.0 / 15, 32}, {137, 16.0 / 65, 16}, {138, 8.0 / 35, 16}, {140, 16.0 / 55, 16},
               {141, 4.0 / 13, 16},  {142, 0.32, 16},      {30, 4.0 / 15, 16}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.nr);
    int32_t w, h;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(sprite(f, c.nr, w, h, rgba));
    // The width of sprite 144 should be near 120, as 120 * 4/15 = 32. The tolerance of one unit
    // lets 117 to 123 pixels pass at that scale.
    EXPECT_NEAR(w * c.scale, c.units, 1.0);
  }
}

TEST_F(Datadir, EveryTerrainHasAVisibleSprite) {
  const loaded f = spritefilebytes(SPRFILE_TERRAIN);
  ASSERT_NE(f.bytes, nullptr);
  // Has to run before the checks, which read the terrain tables rather than the sprite file.
  initterrain(f.bytes, f.len);
  EXPECT_EQ(terrainlast, 355);
  // terrainlast is the highest index, not a count, so the loop includes it: 356 terrains for 355.
  for (int32_t t = 0; t <= terrainlast; t++) EXPECT_EQ(terrblank[t], 0) << terraintab[t].name;
}

TEST_F(Datadir, EveryTemplateHasBothPicturesSizedByItsBody) {
  const loaded f = spritefilebytes(SPRFILE_MONSTER);
  ASSERT_NE(f.bytes, nullptr);
  int32_t labels[SPRLABELS];
  ASSERT_GT(readspritelabels(f.bytes, f.len, labels, ""), 0);
  int32_t big = 0;
  // The table ends at an entry with the end mark. The bound is tested first, so a full table is
  // not read past its end.
  for (int32_t m = 0; m < MAXMONSTERS && montab[m].spr != MONEND_SPR; m++) {
    const int32_t v = montab[m].spr;
    // A large value names a label and a distance from it. With a step of 1000, 3012 would mean the
    // sprite 12 after label 3; smaller values are sprite numbers already.
    const int32_t spr = v >= MONLABELSTEP ? labels[v / MONLABELSTEP] + v % MONLABELSTEP : v;
    // The two pictures of a template lie next to each other, at spr and spr + 1.
    for (int32_t pose = 0; pose < 2; pose++) {
      SCOPED_TRACE(std::string(montab[m].name) + " pose " + std::to_string(pose));
      int32_t w, h;
      std::vector<uint8_t> rgba;
      ASSERT_TRUE(sprite(f, spr + pose, w, h, rgba));
      // One, two or three battlefield squares: up to 100, up to 150, above.
      EXPECT_TRUE(w == 48 || w == 120 || w == 180) << w;
      EXPECT_TRUE(h == 48 || h == 120 || h == 180) << h;
      EXPECT_TRUE(visible(rgba));
      // Counted on the first pose only, so a template counts once.
      if (pose == 0 && w > 150) big++;
    }
  }
  EXPECT_GT(big, 0);  // the largest bodies are three squares wide
}

TEST_F(Datadir, ItemIconsHaveASectionPerSlotType) {
  const loaded f = spritefilebytes(SPRFILE_ITEM);
  ASSERT_NE(f.bytes, nullptr);
  int32_t labels[SPRLABELS];
  ASSERT_EQ(readspritelabels(f.bytes, f.len, labels, ""), 7);
  const int32_t n = static_cast<int32_t>(be16(f.bytes + 4));
  // Starts at 1 because each label is compared with the one before it. Strictly rising labels
  // leave no empty section between them, and a last label below n leaves at least one sprite for
  // section 7.
  for (int32_t type = 1; type <= 7; type++) {
    SCOPED_TRACE(type);
    EXPECT_GT(labels[type], labels[type - 1]);
    EXPECT_LT(labels[type], n);
  }
}

TEST_F(Datadir, PicturesDecodeWithTheirSizes) {
  const struct {
    const char *file;
    int32_t w, h;
  } cases[] = {
      {"guiborder.tga", 512, 512},     {"guiborder2.tga", 512, 512},   {"guiborder2x2.tga", 512, 512},
      {"guiborder2x4.tga", 512, 512},  {"guiborder3.tga", 512, 512},   {"guiborder4.tga", 512, 512},
      {"guiborder6.tga", 512, 512},    {"guiborder9.tga", 512, 512},   {"guiborder10.tga", 512, 512},
      {"guiborder_thin.tga", 512, 512}, {"guiborder_square.tga", 512, 512}, {"guititle.tga", 256, 64},
      {"guibar.tga", 256, 32},         {"guibar_dark.tga", 256, 32},   {"guisbar.tga", 32, 32},
      {"guihbar.tga", 256, 32},        {"gui_topbar.tga", 1024, 32},   {"gui_divider.tga", 32, 32},
      {"comord.tga", 256, 512},        {"butt512x64w.tga", 512, 64},   {"logo5.tga", 1024, 512},
      {"logo.tga", 512, 256},          {"twk_logo.tga", 512, 256},     {"smoke_white.tga", 64, 64},
      {"expl_white.tga", 64, 64},      {"bglight1.tga", 512, 512},     {"bglight2.tga", 512, 512},
      {"deadforest1.tga", 512, 512},   {"deadforest2.tga", 512, 512},  {"cloud.tga", 512, 512},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    int32_t w = 0, h = 0;
    // The pixels belong to the caller and go back through myfree. A null result ends the test
    // before there is anything to free.
    uint8_t *px = imagefile2rgba32((DATA + "/" + c.file).c_str(), &w, &h, 6);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    myfree(px);
  }
}

TEST_F(Datadir, GroundPicturesTileWithoutASeam) {
  static const char *const GROUNDS[] = {
      "mapgrass.tga", "mapshadeland.tga", "mapjungle.tga", "mapsavanna.tga", "mapsand.tga", "mapswamp.tga",
      "mapcoast.tga", "mapwaste.tga", "mapash.tga", "mapashwaste.tga", "mapsnow.tga", "mapwater.tga",
      "mapdeep.tga", "mapriver.tga", "mapfrozen.tga", "mapcave.tga", "mapmoist.tga", "maplava.tga",
      "mapstone.tga", "mapthunder.tga", "mapcloud2.tga", "mapcloud.tga", "mapflames.tga", "mapvoid.tga",
      "mapblacksea.tga", "mapsky.tga", "mapford.tga", "mapnothing.tga", "mapfield.tga"};
  for (const char *g : GROUNDS) {
    SCOPED_TRACE(g);
    int32_t w = 0, h = 0;
    uint8_t *px = imagefile2rgba32((DATA + "/" + g).c_str(), &w, &h, 6);
    ASSERT_NE(px, nullptr);
    // Powers of two, so that lookups can wrap by masking.
    EXPECT_EQ(w & (w - 1), 0);
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 500 & 499 is
    // 496.
    EXPECT_EQ(h & (h - 1), 0);
    // Across the wrap the colour changes no more than between neighbours
    // inside the picture.
    const auto diff = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
      int32_t d = 0;
      // Sums the three colour channels and leaves alpha out, so one pair of pixels gives 0 to 765.
      for (int k = 0; k < 3; k++) d += std::abs(px[(y0 * w + x0) * 4 + k] - px[(y1 * w + x1) * 4 + k]);
      return d;
    };
    int64_t across = 0, inside = 0;
    // The last column against the first is the seam; the two middle columns are the measure for
    // it. The next loop does the same with rows.
    for (int32_t y = 0; y < h; y++) across += diff(w - 1, y, 0, y), inside += diff(w / 2 - 1, y, w / 2, y);
    for (int32_t x = 0; x < w; x++) across += diff(x, h - 1, x, 0), inside += diff(x, h / 2 - 1, x, h / 2);
    // Both sums hold w + h pairs. The extra 4 per pair keeps a nearly flat picture, whose inside
    // sum is close to 0, from failing over rounding.
    EXPECT_LE(across, inside * 2 + 4 * (w + h));
    // An ASSERT, so that a transparent picture gives one failure instead of one for each pixel.
    for (int32_t k = 3; k < w * h * 4; k += 4) ASSERT_EQ(px[k], 255);
    myfree(px);
  }
}

TEST_F(Datadir, IconAndFonts) {
  const std::string icon = readtestfile(DATA + "/vrk5icon.bmp");
  // 54 bytes are the 14-byte file header and the 40-byte info header of a BMP.
  ASSERT_GE(icon.size(), 54u);
  EXPECT_EQ(icon.substr(0, 2), "BM");
  for (const char *font : {"guifont.ttf", "guifont_fancy.ttf", "guifont_texty.ttf"}) {
    SCOPED_TRACE(font);
    const std::string bytes = readtestfile(DATA + "/" + font);
    ASSERT_GT(bytes.size(), 1000u);
    // The length 4 is passed because the text begins with a zero byte, where a plain C string
    // would end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\0", 4));  // TrueType outlines
  }
}

TEST_F(Datadir, EverySampleHasADistinctFileInItsFormat) {
  std::set<std::string> contents;
  int32_t files = 0;
  for (int32_t i = 0; i <= lastsample; i++) {
    const sample &s = sampletab[i];
    // Entries with this name have no file to check and are left out of the count.
    if (strcmp(s.file, "xxx") == 0) continue;
    SCOPED_TRACE(std::string(s.file));
    const std::string name = s.file, bytes = readtestfile(DATA + "/" + name);
    ASSERT_FALSE(bytes.empty());
    // Stereo doubles the frame size and also picks the length limit below: 22050 * 4 * 6 = 529200
    // bytes, against 66194 for the others, of which 44 allow for a WAV header.
    const bool stereo = name.size() > 4 && name.compare(name.size() - 4, 4, ".sw2") == 0;
    if (s.bits == 16) {
      // A 16-bit frame takes 2 bytes per channel, so a remainder would mean a cut frame.
      EXPECT_EQ(bytes.size() % (stereo ? 4 : 2), 0u);
    }
    if (name.compare(name.size() - 4, 4, ".wav") == 0) {
      EXPECT_EQ(bytes.substr(0, 3), "RIF");
      EXPECT_GE(bytes.size(), 50u);
    }
    // Short: effects under a second and a half, tunes a few seconds.
    EXPECT_LT(bytes.size(), static_cast<size_t>(stereo ? 22050 * 4 * 6 : 22050 * 2 * 3 / 2 + 44));
    // The set keeps equal contents once, so its size matches the file count only when no two files
    // are the same.
    contents.insert(bytes);
    files++;
  }
  EXPECT_EQ(files, 166);
  EXPECT_EQ(static_cast<int32_t>(contents.size()), files);
}
