/*
 * Checks the picture decoders, the header probes, the alpha modes, the buffer operations and the
 * shared pixel cache. Small encoders build TGA, SGI and PNG files from a reference picture in the
 * decoders' own layout, RGBA with the bottom row first, so a decoded file can be compared with its
 * source directly. Damaged and oversized files come from patching single header bytes of good ones
 * or from stored fixtures. The cache is global to the process and keeps its entries from one test
 * to the next, so the cache tests use files in folders of their own and expect foreign entries.
 */
#include "runtime/image.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "runtime/mem.h"
#include "runtime/platform.h"
#include "support/testdirs.h"

namespace {

using pixels = std::vector<uint8_t>;  // RGBA, bottom row first

// A picture whose pixels all differ; with alpha, none of them is opaque.
pixels pattern(int w, int h, bool alpha) {
  // The values wrap in a byte: red is 251 at column 25 and 5 at column 26, while blue still
  // changes with each column. Alpha could reach 255 just in rows whose number leaves 3 when
  // divided by 4, because 60 + 20 * x is a multiple of 4. The wide pictures have three rows and so
  // avoid it; keep that in mind before making them higher.
  pixels p;
  for (int row = 0; row < h; row++)
    for (int x = 0; x < w; x++) {
      p.push_back(static_cast<uint8_t>(10 * x + 1));
      p.push_back(static_cast<uint8_t>(40 * row + 3));
      p.push_back(static_cast<uint8_t>(200 - x - row));
      p.push_back(static_cast<uint8_t>(alpha ? 60 + 20 * x + row : 255));
    }
  return p;
}

pixels uniform(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  pixels p;
  for (int i = 0; i < w * h; i++) p.insert(p.end(), {r, g, b, a});
  return p;
}

// Overwrites two bytes in place, so the string must already reach past them. TGA numbers are
// stored low byte first, SGI and PNG numbers high byte first.
void put16le(std::string &f, int at, int v) {
  f[at] = static_cast<char>(v & 255);
  f[at + 1] = static_cast<char>(v >> 8);
}

void put16be(std::string &f, int at, int v) {
  f[at] = static_cast<char>(v >> 8);
  f[at + 1] = static_cast<char>(v & 255);
}

void put32be(std::string &f, int at, uint32_t v) {
  for (int i = 0; i < 4; i++) f[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Run-length packets as a TGA writer makes them: runs of equal pixels, and
// literal stretches between them.
std::string tgarle(const std::vector<std::string> &px) {
  std::string out;
  size_t i = 0;
  while (i < px.size()) {
    // One packet holds at most 128 pixels, since its count has seven bits.
    size_t j = i;
    while (j < px.size() && px[j] == px[i] && j - i < 128) j++;
    if (j - i >= 2) {
      // The high bit marks a run and the rest is the count less one: two pixels give 0x81, 128
      // give 0xFF.
      out += static_cast<char>(128 | (j - i - 1));
      out += px[i];
      i = j;
      continue;
    }
    // The literal stretch ends before a pixel that equals its successor, so that pixel can open
    // the next run.
    size_t k = i;
    while (k < px.size() && k - i < 128 && !(k + 1 < px.size() && px[k] == px[k + 1])) k++;
    if (k == i) k = i + 1;
    out += static_cast<char>(k - i - 1);
    for (size_t m = i; m < k; m++) out += px[m];
    i = k;
  }
  return out;
}

std::string tga(int w, int h, int bits, bool rle, bool topdown, const pixels &pic, const std::string &id = "") {
  // The header has 18 bytes; those not set below stay 0, which means no colour map and no origin
  // offset.
  std::string f(18, '\0');
  f[0] = static_cast<char>(id.size());
  // Type 2 is plain true colour and type 10 the same with run-length packets.
  f[2] = rle ? 10 : 2;
  put16le(f, 12, w);
  put16le(f, 14, h);
  f[16] = static_cast<char>(bits);
  // Bit 5 says that the top row comes first; the low bits give the number of alpha bits.
  f[17] = static_cast<char>((topdown ? 32 : 0) | (bits == 32 ? 8 : 0));
  f += id;
  std::vector<std::string> px;
  for (int stored = 0; stored < h; stored++) {
    // For a top-down file of three rows, stored row 0 is picture row 2.
    const int row = topdown ? h - 1 - stored : stored;
    for (int x = 0; x < w; x++) {
      const uint8_t *p = &pic[4 * (row * w + x)];
      // TGA keeps the colours as blue, green, red.
      std::string one = {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
      if (bits == 32) one += static_cast<char>(p[3]);
      px.push_back(one);
    }
  }
  // The packets are made from one list of all pixels, so a run may go on from one row into the
  // next, and the decoder has to cope with that.
  if (rle) return f + tgarle(px);
  for (const std::string &one : px) f += one;
  return f;
}

// Builds the fixed 512-byte header: the magic number 474 (0x01DA), the storage kind, one byte per
// channel, three dimensions, then width, height and channel count. The rest stays 0.
std::string sgiheader(int w, int h, int channels, int storage) {
  std::string f(512, '\0');
  put16be(f, 0, 474);
  f[2] = static_cast<char>(storage);
  f[3] = 1;
  put16be(f, 4, 3);
  put16be(f, 6, w);
  put16be(f, 8, h);
  put16be(f, 10, channels);
  return f;
}

// One channel row in SGI run-length form: repeats of equal bytes, copies of
// the others, and the 0 that ends the row.
std::string sgirow(const std::vector<uint8_t> &v) {
  std::string out;
  size_t i = 0;
  while (i < v.size()) {
    size_t j = i;
    while (j < v.size() && v[j] == v[i] && j - i < 127) j++;
    if (j - i >= 2) {
      // Here a clear high bit means a repeat and a set one a copy, the reverse of TGA, and the
      // count is stored as it is, without taking one off. That leaves 127 as the longest stretch.
      out += static_cast<char>(j - i);
      out += static_cast<char>(v[i]);
      i = j;
      continue;
    }
    size_t k = i;
    while (k < v.size() && k - i < 127 && !(k + 1 < v.size() && v[k] == v[k + 1])) k++;
    if (k == i) k = i + 1;
    out += static_cast<char>(128 | (k - i));
    for (size_t m = i; m < k; m++) out += static_cast<char>(v[m]);
    i = k;
  }
  // The single character is appended as a byte; a string literal "\0" would count as empty and add
  // nothing.
  return out + '\0';
}

// A run-length SGI file from prepared rows (channel c, row r at c * h + r).
std::string sgirlefile(int w, int h, int channels, const std::vector<std::string> &rows) {
  std::string f = sgiheader(w, h, channels, 1);
  // After the header come two tables with one 4-byte entry for each row of each channel, first the
  // offsets, then the lengths. For 2 x 1 pixels in 3 channels they take 24 bytes, so the first row
  // starts at 536.
  const int n = channels * h;
  f += std::string(static_cast<size_t>(8 * n), '\0');
  for (int k = 0; k < n; k++) {
    // Offsets count from the start of the file, so the current size is where the row about to be
    // added will begin.
    put32be(f, 512 + 4 * k, static_cast<uint32_t>(f.size()));
    put32be(f, 512 + 4 * (n + k), static_cast<uint32_t>(rows[k].size()));
    f += rows[k];
  }
  return f;
}

std::string sgi(int w, int h, int channels, bool rle, const pixels &pic) {
  std::vector<std::string> rows;
  std::string plain;
  // SGI stores the channels one after another, each as a full set of rows from the bottom up, so
  // the rows need no turning.
  for (int c = 0; c < channels; c++)
    for (int row = 0; row < h; row++) {
      std::vector<uint8_t> v;
      for (int x = 0; x < w; x++) v.push_back(pic[4 * (row * w + x) + c]);
      rows.push_back(sgirow(v));
      plain.append(v.begin(), v.end());
    }
  return rle ? sgirlefile(w, h, channels, rows) : sgiheader(w, h, channels, 0) + plain;
}

std::string png(int w, int h, const pixels &pic) {
  // PNG starts with the top row, so the rows are put in reverse order before encoding.
  pixels topdown;
  for (int row = h - 1; row >= 0; row--)
    topdown.insert(topdown.end(), pic.begin() + 4 * row * w, pic.begin() + 4 * (row + 1) * w);
  unsigned char *out = nullptr;
  size_t size = 0;
  EXPECT_EQ(lodepng_encode32(&out, &size, topdown.data(), static_cast<unsigned>(w), static_cast<unsigned>(h)), 0u);
  std::string f(reinterpret_cast<char *>(out), size);
  // lodepng allocated this buffer with malloc; the copy above makes it safe to release here.
  free(out);
  return f;
}

// Takes over a buffer from a decoder: copies the pixels into a vector and frees the original,
// which must not be used afterwards.
pixels takepixels(uint8_t *p, int w, int h) {
  pixels v(p, p + 4 * w * h);
  myfree(p);
  return v;
}

class ImageFiles : public ::testing::Test {
 protected:
  testdirs dirs;
  std::string file(const std::string &name, const std::string &content) {
    const std::string path = dirs.root + "/" + name;
    writetestfile(path, content);
    return path;
  }
  // Decodes a file; an empty vector when the decoder gives none.
  pixels decode(const std::string &path, int32_t mode, int32_t *w = nullptr, int32_t *h = nullptr) {
    // Neither value is a valid size, so a test can tell whether the decoder set them, even when it
    // gave no picture.
    int32_t pw = -1, ph = -1;
    uint8_t *p = imagefile2rgba32(path.c_str(), &pw, &ph, mode);
    if (w) *w = pw;
    if (h) *h = ph;
    if (p == nullptr) return {};
    return takepixels(p, pw, ph);
  }
};

// ---- TGA ----

class ImageTga : public ImageFiles {};

TEST_F(ImageTga, EveryStorageDecodesToTheSameBottomUpPicture) {
  struct variant {
    int bits;
    bool rle, topdown;
    std::string id;
  };
  const variant variants[] = {
      {24, false, false, ""}, {24, false, true, ""}, {24, true, false, ""},   {24, true, true, ""},
      {32, false, false, ""}, {32, false, true, ""}, {32, true, false, "id"}, {32, true, true, "picture id"},
  };
  for (const variant &v : variants) {
    SCOPED_TRACE(testing::Message() << v.bits << " bit, rle " << v.rle << ", top-down " << v.topdown);
    // Wide enough for run packets of 128 and for literal stretches.
    const int w = 150, h = 3;
    pixels pic = pattern(w, h, v.bits == 32);
    // The first 140 pixels of the middle row become equal. That is more than one packet can hold,
    // so the run is split into 128 and 12.
    for (int x = 0; x < 140; x++) memcpy(&pic[4 * (w + x)], &pic[4 * w], 4);
    int32_t dw = 0, dh = 0;
    EXPECT_EQ(decode(file("p.tga", tga(w, h, v.bits, v.rle, v.topdown, pic, v.id)), 0, &dw, &dh), pic);
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
  }
}

// For 24 bits the code is the TGA type itself, 2 or 10; for 32 bits it is the type plus 3200. The
// pixel pointer has to skip the 18 header bytes and the three bytes of the picture id.
TEST_F(ImageTga, InfoGivesKindSizeAndRowOrder) {
  struct variant {
    int bits;
    bool rle, topdown;
    int32_t code;
  };
  for (const variant &v : {variant{24, false, false, 2}, variant{24, true, true, 10}, variant{32, false, true, 3202},
                           variant{32, true, false, 3210}}) {
    SCOPED_TRACE(v.code);
    const std::string f = tga(7, 2, v.bits, v.rle, v.topdown, pattern(7, 2, false), "abc");
    int32_t w = 0, h = 0, bottomup = -1;
    const uint8_t *pix = nullptr;
    const auto *data = reinterpret_cast<const uint8_t *>(f.data());
    EXPECT_EQ(tgainfo(data, static_cast<int64_t>(f.size()), &w, &h, &pix, &bottomup), v.code);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bottomup, v.topdown ? 0 : 1);
    EXPECT_EQ(pix, data + 18 + 3);
  }
}

TEST_F(ImageTga, RefusedHeaders) {
  struct refusal {
    const char *what;
    int at, value;
  };
  // Each entry changes one header field of a good file, so the refusal can come from that field
  // alone. The two sizes of 30001 lie just past the largest accepted side.
  const refusal refusals[] = {
      {"colour map", 1, 1},
      {"no tga", 1, 2},
      {"colour-mapped type", 2, 1},
      {"grey type", 2, 3},
      {"rle grey", 2, 11},
      {"16 bit", 16, 16},
      {"8 bit", 16, 8},
      {"width 0", 12, 0},
      {"height 0", 14, 0},
      {"width 30001", 12, 30001},
      {"height 30001", 14, 30001},
  };
  const std::string good = tga(4, 4, 24, false, false, uniform(4, 4, 1, 2, 3, 255));
  for (const refusal &r : refusals) {
    SCOPED_TRACE(r.what);
    std::string f = good;
    // Width and height take two bytes each; the other fields are single bytes.
    if (r.at == 12 || r.at == 14)
      put16le(f, r.at, r.value);
    else
      f[r.at] = static_cast<char>(r.value);
    int32_t w = 0, h = 0, bottomup = 0;
    const uint8_t *pix = nullptr;
    EXPECT_EQ(
        tgainfo(reinterpret_cast<const uint8_t *>(f.data()), static_cast<int64_t>(f.size()), &w, &h, &pix, &bottomup),
        -1);
    EXPECT_TRUE(decode(file("r.tga", f), 0).empty());
  }
  int32_t w = 0, h = 0, bottomup = 0;
  const uint8_t *pix = nullptr;
  // One byte less than a full header.
  EXPECT_EQ(tgainfo(reinterpret_cast<const uint8_t *>(good.data()), 17, &w, &h, &pix, &bottomup), -1);
}

TEST_F(ImageTga, WidestAcceptedPictureIs30000) {
  const std::string f = tga(30000, 1, 24, true, false, uniform(30000, 1, 9, 8, 7, 255));
  int32_t w = 0, h = 0;
  const pixels p = decode(file("wide.tga", f), 0, &w, &h);
  EXPECT_EQ(w, 30000);
  EXPECT_EQ(p, uniform(30000, 1, 9, 8, 7, 255));
}

TEST_F(ImageTga, DataEndingBeforeThePictureGivesNone) {
  for (bool rle : {false, true}) {
    SCOPED_TRACE(rle);
    std::string f = tga(6, 5, 32, rle, false, pattern(6, 5, true));
    // Cuts into the last pixel of the plain file and into the last packet of the run-length one.
    f.resize(f.size() - 2);
    EXPECT_TRUE(decode(file("cut.tga", f), 0).empty());
  }
  // The image id alone runs past the end of the file.
  std::string f = tga(2, 2, 24, false, false, pattern(2, 2, false));
  // The file has 30 bytes, but with an id of 200 the pixels would start at byte 218.
  f[0] = static_cast<char>(200);
  EXPECT_TRUE(decode(file("id.tga", f), 0).empty());
}

TEST_F(ImageTga, RunLongerThanThePictureStopsAtItsEnd) {
  std::string f = tga(3, 1, 24, true, false, uniform(3, 1, 0, 0, 0, 255));
  // Keeps just the header, so that a single hand-made packet follows.
  f.resize(18);
  f += std::string{static_cast<char>(255), 30, 20, 10};  // 128 pixels wanted, 3 fit
  EXPECT_EQ(decode(file("run.tga", f), 0), uniform(3, 1, 10, 20, 30, 255));
}

// Mode 4 makes black transparent, but only in the keying stage, which is for pictures without an
// alpha channel of their own. A 32-bit file whose pixels are all opaque counts as such. One pixel
// with alpha 254 is enough to make the alpha count, and then black stays.
TEST_F(ImageTga, OpaquePicturesAreKeyedOthersOnlyFiltered) {
  pixels pic = uniform(2, 1, 0, 0, 0, 255);
  pic[4] = 90;  // a grey second pixel
  pic[5] = 90;
  pic[6] = 90;
  pixels keyed = pic;
  keyed[3] = 0;
  EXPECT_EQ(decode(file("a.tga", tga(2, 1, 32, false, false, pic)), 4), keyed);
  EXPECT_EQ(decode(file("b.tga", tga(2, 1, 24, false, false, pic)), 4), keyed);
  EXPECT_EQ(decode(file("c.tga", tga(2, 1, 24, false, false, pic)), 0), pic);
  pic[7] = 254;
  EXPECT_EQ(decode(file("d.tga", tga(2, 1, 32, false, false, pic)), 4), pic);
}

// ---- SGI ----

class ImageSgi : public ImageFiles {};

TEST_F(ImageSgi, PlainAndRunLengthPicturesDecode) {
  for (int channels : {3, 4})
    for (bool rle : {false, true}) {
      SCOPED_TRACE(testing::Message() << channels << " channels, rle " << rle);
      const int w = 140, h = 3;
      pixels pic = pattern(w, h, channels == 4);
      // 130 equal pixels in the top row exceed the longest repeat of 127, so each channel needs a
      // second one for the remaining three.
      for (int x = 0; x < 130; x++) memcpy(&pic[4 * (2 * w + x)], &pic[4 * 2 * w], 4);
      int32_t dw = 0, dh = 0;
      EXPECT_EQ(decode(file("p.sgi", sgi(w, h, channels, rle, pic)), 0, &dw, &dh), pic);
      EXPECT_EQ(dw, w);
      EXPECT_EQ(dh, h);
    }
}

// Unlike TGA, the number of channels decides here: a four-channel picture skips keying even when
// it is fully opaque. Mode 9 then shows that the filter stage still runs, turning the pixel white
// and keeping its alpha of 1.
TEST_F(ImageSgi, ThreeChannelsAreKeyedFourOnlyFiltered) {
  const pixels black = uniform(1, 1, 0, 0, 0, 255);
  EXPECT_EQ(decode(file("3.sgi", sgi(1, 1, 3, false, black)), 4), uniform(1, 1, 0, 0, 0, 0));
  EXPECT_EQ(decode(file("4.sgi", sgi(1, 1, 4, false, black)), 4), black);
  EXPECT_EQ(decode(file("9.sgi", sgi(1, 1, 4, false, uniform(1, 1, 5, 6, 7, 1))), 9), uniform(1, 1, 255, 255, 255, 1));
}

TEST_F(ImageSgi, InfoRefusals) {
  struct refusal {
    const char *what;
    int at, value;
    int32_t code;
  };
  // -1 means that the file is not SGI at all, -2 that it is SGI of a kind the decoder does not
  // take. Sizes are stored high byte first, so setting the low byte to 0 is enough to make a width
  // of 2 zero.
  const refusal refusals[] = {
      {"magic", 1, 0xDB, -1}, {"compression 2", 2, 2, -2}, {"2 bytes per channel", 3, 2, -2}, {"dimension 2", 5, 2, -2},
      {"width 0", 7, 0, -2},  {"height 0", 9, 0, -2},      {"2 channels", 11, 2, -2},         {"5 channels", 11, 5, -2},
  };
  const std::string good = sgi(2, 2, 3, false, pattern(2, 2, false));
  for (const refusal &r : refusals) {
    SCOPED_TRACE(r.what);
    std::string f = good;
    f[r.at] = static_cast<char>(r.value);
    int32_t w = 0, h = 0, storage = 0;
    EXPECT_EQ(sgiinfo(reinterpret_cast<const uint8_t *>(f.data()), static_cast<int64_t>(f.size()), &w, &h, &storage),
              r.code);
    if (r.code == -2) {
      EXPECT_TRUE(decode(file("r.sgi", f), 0).empty());
    }
  }
  int32_t w = 0, h = 0, storage = 0;
  EXPECT_EQ(sgiinfo(reinterpret_cast<const uint8_t *>(good.data()), 11, &w, &h, &storage), -1);
  // Twelve bytes reach exactly to the end of the channel count, the last field that is needed. On
  // success the result is the number of channels.
  EXPECT_EQ(sgiinfo(reinterpret_cast<const uint8_t *>(good.data()), 12, &w, &h, &storage), 3);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(storage, 0);
}

TEST_F(ImageSgi, TruncatedDataGivesNone) {
  std::string plain = sgi(3, 2, 4, false, pattern(3, 2, true));
  plain.pop_back();
  EXPECT_TRUE(decode(file("plain.sgi", plain), 0).empty());
  // Shorter than the header, and a row table that does not fit.
  EXPECT_TRUE(decode(file("short.sgi", sgiheader(3, 2, 3, 1).substr(0, 500)), 0).empty());
  // Six rows need 48 bytes of tables, and just 20 are there.
  EXPECT_TRUE(decode(file("table.sgi", sgiheader(3, 2, 3, 1) + std::string(20, '\0')), 0).empty());
}

TEST_F(ImageSgi, DamagedRunLengthDataIsFatal) {
  // The child process starts the test program afresh instead of going on from a fork, so no state
  // of other tests or threads gets in.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string row = sgirow({1, 2});
  struct damage {
    const char *message;
    std::string file;
  };
  std::string topbyte = sgirlefile(2, 1, 3, {row, row, row});
  // Sets the highest bit of the first row's offset.
  topbyte[512] = static_cast<char>(0x80);
  std::string pastend = sgirlefile(2, 1, 3, {row, row, row});
  // The second row now starts right behind the last byte of the file.
  put32be(pastend, 512 + 4, static_cast<uint32_t>(pastend.size()));
  // A copy of three bytes for a row that is two pixels wide; the run after it is too long in the
  // same way.
  const std::string copy = {static_cast<char>(0x83), 1, 2, 3, 0};
  const std::string run = {3, 9, 0};
  // One copied byte and no closing 0. Used as the last row, it makes the decoder reach the end of
  // the file while the row is still unfinished.
  const std::string endless = {static_cast<char>(0x81), 1};
  const damage damages[] = {
      {"SGI: bad offs", topbyte},
      {"SGI: bad offs", pastend},
      {"SGI: bad data", sgirlefile(2, 1, 3, {row, copy, row})},
      {"SGI: bad run", sgirlefile(2, 1, 3, {row, row, run})},
      {"SGI: bad data", sgirlefile(2, 1, 3, {row, row, endless})},
  };
  for (const damage &d : damages) {
    SCOPED_TRACE(d.message);
    const std::string path = file("bad.sgi", d.file);
    EXPECT_DEATH(decode(path, 0), std::string("Något gick fel\n") + d.message + "\n");
  }
}

// ---- PNG and other files ----

class ImagePng : public ImageFiles {};

TEST_F(ImagePng, DecodesToBottomUpRows) {
  const pixels opaque = pattern(5, 3, false);
  int32_t w = 0, h = 0;
  EXPECT_EQ(decode(file("p.png", png(5, 3, opaque)), 0, &w, &h), opaque);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  const pixels alpha = pattern(5, 3, true);
  EXPECT_EQ(decode(file("a.png", png(5, 3, alpha)), 0), alpha);
  // Own alpha: the filter only; opaque: keyed.
  const pixels black = uniform(1, 1, 0, 0, 0, 200);
  EXPECT_EQ(decode(file("b.png", png(1, 1, black)), 4), black);
  EXPECT_EQ(decode(file("c.png", png(1, 1, uniform(1, 1, 0, 0, 0, 255))), 4), uniform(1, 1, 0, 0, 0, 0));
  // The PNG decoder can be called directly as well, and has to give the same picture as the
  // general entry.
  uint8_t *direct = pngfile2rgba32((dirs.root + "/p.png").c_str(), &w, &h, 0);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(takepixels(direct, w, h), opaque);
}

TEST_F(ImagePng, DecoderErrorIsReportedAndGivesNone) {
  std::string f = png(4, 4, pattern(4, 4, false));
  // Leaves the signature, the length and the type of the first chunk, 16 bytes in all, so the file
  // is still taken for a PNG and the error comes from the decoder.
  for (size_t i = 16; i < f.size(); i++) f[i] = static_cast<char>(0x5A);
  const std::string path = file("broken.png", f);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(decode(path, 0).empty());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("pngfile2rgba32 error "), std::string::npos);

  testing::internal::CaptureStdout();
  int32_t w = 0, h = 0;
  EXPECT_EQ(pngfile2rgba32((dirs.root + "/missing.png").c_str(), &w, &h, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pngfile2rgba32 error 78: failed to open file for reading\n");
}

TEST_F(ImageFiles, OtherFormatsGiveNone) {
  EXPECT_TRUE(decode(file("t.txt", "just some words, not a picture at all"), 0).empty());
  // A PNG signature on a file too short to be one.
  EXPECT_TRUE(decode(file("s.png", png(1, 1, pattern(1, 1, false)).substr(0, 24)), 0).empty());
  // Too short for a TGA header check.
  EXPECT_TRUE(decode(file("s.tga", tga(1, 1, 24, false, false, pattern(1, 1, false)).substr(0, 20)), 0).empty());
}

TEST_F(ImageFiles, MissingFileIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs the test again, in a folder of its own.
  EXPECT_DEATH(decode(dirs.root + "/none.tga", 0), "Något gick fel\nmyloadmalloc: can't open '.*/none.tga'\n");
}

TEST_F(ImageFiles, InfoIdentifiesFilesByTheirFirstBytes) {
  // The start marker, one short segment and two 0xFF fill bytes, which the scan has to step over
  // to find the next marker.
  std::string jpeg = {'\xFF', '\xD8', '\xFF', '\xE0', 0, 4, 'J', 'F', '\xFF', '\xFF'};
  // A frame header gives the height first: 0x012C is 300 and 0x0258 is 600.
  std::string sof = {'\xFF', '\xC0', 0, 17, 8, 0x01, 0x2C, 0x02, 0x58, 3};
  std::string progressive = sof;
  // The marker of a progressive picture, whose header has the same layout.
  progressive[1] = '\xC2';
  std::string longsegments;
  for (int k = 0; k < 2; k++) {
    // The length 0x3E80 counts its own two bytes but not the marker. Two such segments move the
    // frame header to byte 32,014, and the probe is expected to give up before it gets there.
    std::string seg = {'\xFF', '\xE1', '\x3E', '\x80'};  // 16,000 bytes
    seg.resize(2 + 16000, 'x');
    longsegments += seg;
  }
  std::string notihdr = png(3, 3, pattern(3, 3, false));
  // The type of the first chunk stands at byte 12, behind the signature and the chunk length.
  // Without IHDR there the file is not accepted as a PNG.
  memcpy(&notihdr[12], "tEXt", 4);
  std::string not89 = png(3, 3, pattern(3, 3, false));
  not89[3] = 'X';
  struct probe {
    const char *name;
    std::string content;
    int32_t code, w, h;
  };
  // Codes tell the formats apart: TGA types as in tgainfo, the channel count for SGI, 100 for PNG
  // and 300 for JPEG. Where the code is negative, width and height must come back as 0.
  const probe probes[] = {
      {"plain.tga", tga(5, 3, 24, false, false, pattern(5, 3, false)), 2, 5, 3},
      {"rle32.tga", tga(6, 2, 32, true, true, pattern(6, 2, true)), 3210, 6, 2},
      {"rgb.sgi", sgi(4, 3, 3, false, pattern(4, 3, false)), 3, 4, 3},
      {"rgba.sgi", sgi(4, 3, 4, true, pattern(4, 3, true)), 4, 4, 3},
      {"two.sgi", sgiheader(4, 3, 2, 0), -2, 0, 0},
      {"p.png", png(7, 2, pattern(7, 2, false)), 100, 7, 2},
      {"notihdr.png", notihdr, -1, 0, 0},
      {"not89.png", not89, -1, 0, 0},
      {"p.jpg", jpeg + sof, 300, 600, 300},
      {"progressive.jpg", jpeg + progressive, 300, 600, 300},
      {"nosof.jpg", jpeg, -1, 0, 0},
      {"far.jpg", jpeg + longsegments + sof, -1, 0, 0},
      {"t.txt", "plain words", -1, 0, 0},
  };
  for (const probe &p : probes) {
    SCOPED_TRACE(p.name);
    int32_t w = -5, h = -5;
    EXPECT_EQ(imageinfo(file(p.name, p.content).c_str(), &w, &h), p.code);
    EXPECT_EQ(w, p.w);
    EXPECT_EQ(h, p.h);
  }
  int32_t w = -5, h = -5;
  // A missing file has a code of its own and, unlike in the decoder, does not end the program.
  EXPECT_EQ(imageinfo((dirs.root + "/none.png").c_str(), &w, &h), -999);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

// ---- headers claiming more than the file holds ----

std::string fixture(const std::string &name) { return std::string(VRK5_TEST_FIXTURES) + "/runtime/fixtures/" + name; }

// The hostile files, each with the start of the warning that refuses it.
struct hostilepicture {
  const char *name;
  const char *reason;
};
const hostilepicture hostilepictures[] = {
    {"tga-huge.tga", "30000 x 30000 pixels need at least 3600000018 bytes, the file has 22"},
    {"tga-rle-huge.tga", "29439 x 29439 pixels need at least"},
    {"sgi-65535x65535.sgi", "65535 x 65535 pixels need at least"},
    {"sgi-16384x16384.sgi", "16384 x 16384 pixels need at least"},
    {"png-huge-header.png", "30000 x 30000 pixels need at least"},
};

class ImageSizes : public ImageFiles {
 protected:
  // Decodes a file that must be refused: no pixels, no size, a warning that
  // names the file with the reason, and nothing allocated on the way but the
  // loaded file and small change.
  void expectrefused(const std::string &path, const std::string &reason) {
    const int64_t before = memused.load();
    // The peak counter is global and would otherwise still hold the highest use of earlier tests,
    // which could hide or fake a large allocation here.
    mempeak.store(before);  // the peak from here on
    testing::internal::CaptureStderr();
    int32_t w = -1, h = -1;
    EXPECT_TRUE(decode(path, 0, &w, &h).empty());
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_NE(warning.find("picture '" + path + "' refused: " + reason), std::string::npos) << warning;
    // The allowance is the file itself and 1 MiB. A pixel buffer for the claimed sizes of the
    // stored fixtures would be far above that.
    EXPECT_LT(mempeak.load() - before, static_cast<int64_t>(std::filesystem::file_size(path)) + (1 << 20));
  }
};

TEST_F(ImageSizes, HostileHeadersAreRefusedBeforeAnythingIsAllocated) {
  for (const hostilepicture &c : hostilepictures) {
    SCOPED_TRACE(c.name);
    expectrefused(fixture(c.name), c.reason);
  }
}

TEST_F(ImageSizes, SizesTheFileCannotHoldOrTooManyPixelsAreRefused) {
  std::string plaintga = tga(6, 5, 24, false, false, pattern(6, 5, false));
  // The header and 6 x 5 x 3 bytes make 108, so one byte less must be refused.
  plaintga.pop_back();
  // 256 pixels need two packets; one is there.
  const std::string rletga = tga(128, 1, 32, true, false, uniform(128, 1, 1, 2, 3, 255));
  // One 32-bit run packet takes five bytes, so the file has 18 + 5 = 23. Doubling the width to 256
  // asks for a second packet, 28 bytes in all.
  std::string widerle = rletga;
  put16le(widerle, 12, 256);
  std::string plainsgi = sgi(3, 2, 4, false, pattern(3, 2, true));
  plainsgi.pop_back();
  // Every row's start offset must be there, however short the rows.
  const std::string rowtable = sgiheader(100, 50, 3, 1) + std::string(3 * 50 * 4 - 1, '\0');
  std::string pnghigh = png(1, 1, pattern(1, 1, false));
  put32be(pnghigh, 16, 4096);
  put32be(pnghigh, 20, 4096);
  // The size is part of the first chunk, which begins after the 8-byte signature. Its checksum is
  // made anew, so the file is refused for its size and not as damaged.
  lodepng_chunk_generate_crc(reinterpret_cast<unsigned char *>(&pnghigh[8]));
  // Enough bytes for the row table, but more pixels than a picture may have.
  const std::string manysgi = sgiheader(8193, 8192, 3, 1) + std::string(3 * 8192 * 4, '\0');
  std::string manytga = tga(1, 1, 24, true, false, uniform(1, 1, 0, 0, 0, 255)).substr(0, 18);
  put16le(manytga, 12, 30000);
  // 2237 is the first height that passes the limit at this width: 67110000 pixels, against
  // 67080000 for 2236.
  put16le(manytga, 14, 2237);
  // One 4-byte packet for every 128 pixels, rounded up. The file is long enough for its claim, so
  // just the limit on the pixel count can refuse it.
  manytga += std::string(static_cast<size_t>((30000LL * 2237 + 127) / 128 * 4), '\x7f');
  struct sizecase {
    const char *name;
    std::string content;
    const char *reason;
  };
  const sizecase cases[] = {
      {"plain.tga", plaintga, "6 x 5 pixels need at least 108 bytes, the file has 107"},
      {"rle.tga", widerle, "256 x 1 pixels need at least 28 bytes, the file has 23"},
      {"plain.sgi", plainsgi, "3 x 2 pixels need at least 536 bytes, the file has 535"},
      {"rows.sgi", rowtable, "100 x 50 pixels need at least 1112 bytes, the file has 1111"},
      {"high.png", pnghigh, "4096 x 4096 pixels need at least 2037 bytes"},
      {"many.sgi", manysgi, "8193 x 8192 pixels are more than the 67108864 a picture may have"},
      {"many.tga", manytga, "30000 x 2237 pixels are more than the 67108864 a picture may have"},
  };
  for (const sizecase &c : cases) {
    SCOPED_TRACE(c.name);
    expectrefused(file(c.name, c.content), c.reason);
  }
  // The fewest bytes a run-length picture can have are enough.
  EXPECT_EQ(decode(file("rle.tga", rletga), 0), uniform(128, 1, 1, 2, 3, 255));
}

TEST_F(ImageSizes, ThePictureCacheGivesNoneForHostileHeaders) {
  // The cache is guarded by a lock that has to exist before the first query.
  createimagecachelock();
  for (const hostilepicture &c : hostilepictures) {
    SCOPED_TRACE(c.name);
    const std::string path = fixture(c.name);
    testing::internal::CaptureStderr();
    uint8_t px[4] = {};
    EXPECT_EQ(getimagepixel(path.c_str(), 0, 0, &px[0], &px[1], &px[2], &px[3], 0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("picture '" + path + "' refused"), std::string::npos);
  }
}

// ---- alpha modes ----

struct pixelcase {
  int32_t mode;
  pixels in, out;
};

// Runs one alpha stage on single pixels. The stage is passed in, so the same kind of table serves
// applyalphamode, which keys and then filters, and alphafilter, which filters alone.
void checkpixelcases(const std::vector<pixelcase> &cases, void (*stage)(uint8_t *, int32_t, int32_t, int32_t)) {
  for (const pixelcase &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " on " << int(c.in[0]) << "," << int(c.in[1]) << ","
                                    << int(c.in[2]) << "," << int(c.in[3]));
    pixels p = c.in;
    stage(p.data(), 1, 1, c.mode);
    EXPECT_EQ(p, c.out);
  }
}

// Keying touches opaque pixels, and its order before the filter can be seen in mode 7: red 1
// counts as nearly black, becomes transparent and is then doubled to 2. Filtered first, it would
// be 2 already and no longer be keyed. Mode 9 likewise leaves a keyed black pixel alone, because
// the filter skips alpha 0. In mode 4 magenta turns into a half transparent black shadow.
TEST(ImageAlpha, KeyingThenFiltering) {
  const pixels magenta = {255, 0, 255, 255}, shadow = {0, 0, 0, 128};
  checkpixelcases(
      {
          {0, {30, 60, 90, 7}, {30, 60, 90, 255}},
          {1, {255, 255, 255, 255}, {255, 255, 255, 0}},
          {1, {255, 255, 254, 255}, {255, 255, 254, 255}},
          {1, {255, 255, 255, 200}, {255, 255, 255, 200}},
          {2, {30, 60, 90, 255}, {30, 60, 90, 60}},
          {3, {30, 60, 90, 255}, {30, 60, 90, 195}},
          {8, {30, 60, 90, 255}, {0, 0, 0, 195}},
          {4, magenta, shadow},
          {4, {248, 0, 248, 255}, shadow},
          {4, {247, 0, 255, 255}, {247, 0, 255, 255}},
          {4, {255, 1, 255, 255}, {255, 1, 255, 255}},
          {4, {255, 0, 255, 254}, {255, 0, 255, 254}},
          {4, {1, 1, 0, 255}, {1, 1, 0, 0}},
          {4, {2, 0, 0, 255}, {2, 0, 0, 255}},
          {4, {0, 0, 0, 254}, {0, 0, 0, 254}},
          {14, magenta, shadow},
          {24, {1, 1, 0, 255}, {1, 1, 0, 0}},
          {40, {1, 1, 1, 255}, {1, 1, 1, 0}},
          {5, {100, 150, 200, 255}, {140, 140, 140, 255}},
          {5, {0, 0, 0, 255}, {0, 0, 0, 0}},
          {6, {1, 1, 1, 255}, {1, 1, 1, 255}},
          {16, magenta, magenta},
          {26, {1, 1, 1, 255}, {1, 1, 1, 255}},
          {7, {1, 0, 0, 255}, {2, 0, 0, 0}},
          {9, {10, 20, 30, 255}, {255, 255, 255, 255}},
          {9, {0, 0, 0, 255}, {0, 0, 0, 0}},
          {30, {20, 30, 40, 255}, {56, 56, 56, 255}},
          {31, {20, 30, 40, 255}, {24, 29, 34, 255}},
          {32, magenta, {255, 0, 255, 0}},
          {32, {1, 0, 1, 255}, {1, 0, 1, 0}},
          {33, magenta, shadow},
          {33, {50, 60, 70, 255}, {50, 60, 70, 0}},
      },
      applyalphamode);
}

// Without keying, black stays opaque in mode 4. Modes 7 and 17 double the colours and stop at 255,
// so 127 gives 254 and 128 gives 255. In mode 32 alpha values from 100 to 155 are cleared, with 99
// and 156 as the nearest ones that stay. An unknown mode, here 99, changes nothing.
TEST(ImageAlpha, FilterAlone) {
  checkpixelcases(
      {
          {4, {0, 0, 0, 255}, {0, 0, 0, 255}},
          {5, {100, 150, 200, 9}, {140, 140, 140, 9}},
          {7, {100, 150, 20, 9}, {200, 255, 40, 9}},
          {17, {127, 128, 0, 9}, {254, 255, 0, 9}},
          {9, {10, 20, 30, 0}, {10, 20, 30, 0}},
          {9, {10, 20, 30, 5}, {255, 255, 255, 5}},
          {30, {255, 255, 255, 3}, {255, 255, 255, 3}},
          {32, {0, 0, 0, 120}, {0, 0, 0, 0}},
          {32, {0, 0, 0, 100}, {0, 0, 0, 0}},
          {32, {0, 0, 0, 155}, {0, 0, 0, 0}},
          {32, {0, 0, 0, 99}, {0, 0, 0, 99}},
          {32, {0, 0, 0, 156}, {0, 0, 0, 156}},
          {32, {250, 0, 250, 77}, {250, 0, 250, 0}},
          {33, {0, 0, 0, 120}, {0, 0, 0, 120}},
          {33, {250, 0, 250, 77}, {250, 0, 250, 77}},
          {33, {5, 5, 5, 200}, {5, 5, 5, 0}},
          {33, {0, 0, 0, 200}, {0, 0, 0, 0}},
          {99, {1, 2, 3, 4}, {1, 2, 3, 4}},
      },
      alphafilter);
}

TEST(ImageAlpha, WarmNoise) {
  pixels p;
  for (int i = 0; i < 200; i++)
    p.insert(p.end(), {200, 0, static_cast<uint8_t>(i % 3 == 0 ? 30 : i % 3 == 1 ? 60 : 100), 9});
  alphafilter(p.data(), 200, 1, 35);
  std::set<int> floors;
  for (int i = 0; i < 200; i++) {
    SCOPED_TRACE(i);
    const uint8_t *q = &p[4 * i];
    EXPECT_EQ(q[0], 255);
    EXPECT_GE(q[1], 50);
    // Green is random within these bounds, so the test checks the range and, at the end, that not
    // all 200 pixels got the same value.
    EXPECT_LE(q[1], 149);
    floors.insert(q[1]);
    EXPECT_EQ(q[2], i % 3 == 0 ? 176 : i % 3 == 1 ? 180 : 255);
    EXPECT_EQ(q[3], 9);
  }
  EXPECT_GT(floors.size(), 1u);
}

TEST(ImageAlpha, DissolveTakesMoreOfTheHigherRows) {
  const int w = 100, h = 100;
  pixels low = uniform(w, h, 1, 2, 3, 255);
  alphafilter(low.data(), w, h, 100);
  int gone = 0;
  for (int row = 0; row < h; row++)
    for (int x = 0; x < w; x++) {
      const bool transparent = low[4 * (row * w + x) + 3] == 0;
      // Row 0 is the bottom one, so at mode 100 the lower half must be untouched while some pixels
      // of the upper half are gone.
      if (row < h / 2) {
        EXPECT_FALSE(transparent) << x << "," << row;
      }
      gone += transparent;
    }
  EXPECT_GT(gone, 0);
  pixels high = uniform(w, h, 1, 2, 3, 255);
  alphafilter(high.data(), w, h, 199);
  // At the far end of the range everything from row 4 up must be gone; the lowest rows are left
  // out of the check.
  for (int row = 4; row < h; row++)
    for (int x = 0; x < w; x++) EXPECT_EQ(high[4 * (row * w + x) + 3], 0) << x << "," << row;
}

TEST(ImageAlpha, Waves) {
  struct at {
    int32_t mode, x, row;
    pixels out;
  };
  // The results are fractions of 101 cut to whole numbers: 0.8 of it is 80.8 and gives 80, 0.6 is
  // 60.6 and gives 60. Mode 225 shows at column 0 the unchanged pixel that mode 200 has at column
  // 25.
  const at cases[] = {
      {200, 0, 0, {80, 80, 95, 255}},   {200, 25, 0, {101, 101, 101, 255}}, {200, 75, 0, {60, 60, 90, 255}},
      {200, 0, 1, {83, 83, 96, 255}},   {225, 0, 0, {101, 101, 101, 255}},  {300, 0, 0, {75, 75, 75, 255}},
      {300, 0, 25, {101, 75, 50, 255}}, {325, 0, 0, {101, 101, 101, 255}},
  };
  for (const at &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x << "," << c.row);
    const int w = 100, h = 30;
    // 101 keeps every product clear of a whole number.
    pixels p = uniform(w, h, 101, 101, 101, 255);
    alphafilter(p.data(), w, h, c.mode);
    EXPECT_EQ(pixels(&p[4 * (c.row * w + c.x)], &p[4 * (c.row * w + c.x) + 4]), c.out);
  }
}

TEST(ImageAlpha, OutlineFollowsTheDistanceToTransparency) {
  pixels row = uniform(10, 1, 90, 90, 90, 255);
  row[3] = 0;
  row[4 * 9 + 3] = 0;
  alphafilter(row.data(), 10, 1, 34);
  // Both ends are transparent, so the distance to transparency goes 1, 2, 3, 4 and back. Distance
  // 2 is the solid line, and the neighbours get alpha 70.
  const int alpha[10] = {0, 70, 255, 70, 70, 70, 70, 255, 70, 0};
  // From distance 4 on, here the two middle pixels, the colour falls to a third.
  const int grey[10] = {90, 90, 90, 90, 30, 30, 90, 90, 90, 90};
  for (int x = 0; x < 10; x++) {
    SCOPED_TRACE(x);
    EXPECT_EQ(row[4 * x + 3], alpha[x]);
    EXPECT_EQ(row[4 * x], grey[x]);
  }
  pixels square = uniform(3, 3, 90, 90, 90, 255);
  // Just the corner at (0, 0) is transparent, so the pixels checked below lie at diagonal
  // distances too and show that the distance is measured in a straight line.
  square[3] = 0;
  alphafilter(square.data(), 3, 3, 34);
  EXPECT_EQ(square[4 * 4 + 3], 108);  // distance 1.41
  EXPECT_EQ(square[4 * 8 + 3], 70);   // distance 2.83
  EXPECT_EQ(square[4 * 2 + 3], 255);  // distance 2
}

// ---- buffer operations ----

TEST(ImageBuffer, FlipSwapsRows) {
  pixels p = pattern(2, 3, true);
  const pixels original = p;
  flipimage(p.data(), 2, 3);
  for (int row = 0; row < 3; row++)
    EXPECT_EQ(pixels(&p[8 * row], &p[8 * row + 8]), pixels(&original[8 * (2 - row)], &original[8 * (2 - row) + 8]));
  pixels one = pattern(4, 1, false);
  flipimage(one.data(), 4, 1);
  EXPECT_EQ(one, pattern(4, 1, false));
  // A width of 0 must leave the buffer alone.
  flipimage(one.data(), 0, 4);
  EXPECT_EQ(one, pattern(4, 1, false));
}

TEST(ImageBuffer, HalvingAveragesVisiblePixels) {
  // 3 x 3: the first two columns of the first two rows make the one pixel.
  pixels odd = pattern(3, 3, false);
  halveimage(odd.data(), 3, 3);
  EXPECT_EQ(pixels(odd.begin(), odd.begin() + 4),
            (pixels{static_cast<uint8_t>((1 + 11 + 1 + 11 + 2) / 4), static_cast<uint8_t>((3 + 3 + 43 + 43 + 2) / 4),
                    static_cast<uint8_t>((200 + 199 + 199 + 198 + 2) / 4), 255}));

  // The left block has two visible pixels, so its colour is the rounded mean of those, 10 and 11
  // giving 11, while alpha is the mean over all four, 510 / 4 rounded to 128. A block without a
  // visible pixel becomes grey 128 with alpha 0.
  pixels block = {10, 20, 30, 255, 11, 21, 32, 255, 90, 90, 90, 0, 80, 80, 80, 0,  // bottom row
                  50, 50, 50, 0,   60, 60, 60, 0,   1,  1,  1,  0, 2,  2,  2,  0};
  halveimage(block.data(), 4, 2);
  EXPECT_EQ(pixels(block.begin(), block.begin() + 8), (pixels{11, 21, 31, 128, 128, 128, 128, 0}));

  // 5 x 4: packed at the new width, the odd column dropped.
  pixels wide = pattern(5, 4, false);
  halveimage(wide.data(), 5, 4);
  // A fresh copy is needed for comparison, since halving overwrites the buffer.
  const pixels src = pattern(5, 4, false);
  auto at = [&](int x, int row, int c) { return src[4 * (row * 5 + x) + c]; };
  for (int c = 0; c < 3; c++)
    EXPECT_EQ(wide[4 * 3 + c], (at(2, 2, c) + at(3, 2, c) + at(2, 3, c) + at(3, 3, c) + 2) / 4) << c;
}

TEST(ImageBuffer, HalvingToFitStopsWhereItCan) {
  struct fit {
    int32_t w, h, maxsize, fw, fh;
  };
  // The first case is halved twice. The second stays too wide, because a height of 1 cannot be
  // halved, and a limit of 0 means no limit. 9 x 3 becomes 4 x 1 in one step, dropping the odd
  // column and row.
  for (const fit &f : {fit{4096, 2048, 1024, 1024, 512}, fit{5, 1, 2, 5, 1}, fit{8, 8, 0, 8, 8}, fit{9, 3, 4, 4, 1},
                       fit{8, 8, 8, 8, 8}}) {
    SCOPED_TRACE(testing::Message() << f.w << "x" << f.h << " to " << f.maxsize);
    pixels p = uniform(f.w, f.h, 10, 20, 30, 255);
    int32_t w = f.w, h = f.h;
    halveimagetofit(p.data(), &w, &h, f.maxsize);
    EXPECT_EQ(w, f.fw);
    EXPECT_EQ(h, f.fh);
    EXPECT_EQ(pixels(p.begin(), p.begin() + 4), (pixels{10, 20, 30, 255}));
  }
}

// ---- the pixel cache ----

class ImageCache : public ImageFiles {
 protected:
  void SetUp() override { createimagecachelock(); }
  std::string picture(const std::string &name, uint8_t r, uint8_t g, uint8_t b) {
    return file(name, tga(1, 1, 24, false, false, uniform(1, 1, r, g, b, 255)));
  }
  // The pixel at (0, 0) as r, g, b; empty when the query does not answer 1.
  pixels first(const std::string &path) {
    // Alpha is read but not returned.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    if (getimagepixel(path.c_str(), 0, 0, &r, &g, &b, &a, 0) != 1) return {};
    return {r, g, b};
  }
};

TEST_F(ImageCache, PixelsCountFromTheBottomOrTheTop) {
  const pixels pic = pattern(5, 3, true);
  const std::string path = file("p.tga", tga(5, 3, 32, false, true, pic));
  struct query {
    // The last field is the expected row counted from the bottom. With three rows and counting
    // from the top, y = 0 is row 2.
    int32_t x, y, fromtop, row;
  };
  for (const query &q :
       {query{0, 0, 0, 0}, query{4, 2, 0, 2}, query{1, 0, 1, 2}, query{3, 2, 1, 0}, query{2, 1, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << q.x << "," << q.y << " from top " << q.fromtop);
    uint8_t px[4] = {};
    EXPECT_EQ(getimagepixel(path.c_str(), q.x, q.y, &px[0], &px[1], &px[2], &px[3], q.fromtop), 1);
    EXPECT_EQ(pixels(px, px + 4), pixels(&pic[4 * (q.row * 5 + q.x)], &pic[4 * (q.row * 5 + q.x) + 4]));
  }
  // A position outside a known picture gives 0, which callers can tell from the -1 for no picture.
  for (const query &q : {query{5, 0, 0, 0}, query{0, 3, 0, 0}, query{-1, 0, 0, 0}, query{0, -1, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << q.x << "," << q.y);
    uint8_t px[4] = {};
    EXPECT_EQ(getimagepixel(path.c_str(), q.x, q.y, &px[0], &px[1], &px[2], &px[3], q.fromtop), 0);
  }
}

TEST_F(ImageCache, NamesThatGiveNoPicture) {
  uint8_t px[4] = {};
  EXPECT_EQ(getimagepixel("", 0, 0, &px[0], &px[1], &px[2], &px[3], 0), -1);
  const std::string text = file("t.txt", "not a picture, only words");
  // Asked twice, so a failed load must not leave an entry that makes the second query succeed.
  for (int k = 0; k < 2; k++) EXPECT_EQ(getimagepixel(text.c_str(), 0, 0, &px[0], &px[1], &px[2], &px[3], 0), -1);
}

TEST_F(ImageCache, KnownPicturesAreNotReadAgain) {
  const std::string path = picture("k.tga", 1, 2, 3);
  EXPECT_EQ(first(path), (pixels{1, 2, 3}));
  // Changes the file behind the cache. The old colour must still be returned, so callers don't see
  // changes to a picture that is already cached.
  picture("k.tga", 7, 8, 9);
  EXPECT_EQ(first(path), (pixels{1, 2, 3}));
}

TEST_F(ImageCache, FullCacheReplacesARandomSlot) {
  std::set<std::string> ours;
  int n = 0;
  auto add = [&]() {
    const std::string path =
        picture("e" + std::to_string(n) + ".tga", static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 7);
    EXPECT_EQ(first(path), (pixels{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 7}));
    ours.insert(path);
    n++;
    return path;
  };
  while (imagecachelast < IMAGECACHE_SIZE - 1) add();
  // Pictures that other tests left in the cache may be the ones replaced;
  // try until one of ours is.
  for (int tries = 0; tries < 100; tries++) {
    // The names before and after one insertion show which slot was replaced, and that no other one
    // changed.
    std::vector<std::string> before;
    for (int k = 0; k < IMAGECACHE_SIZE; k++) before.emplace_back(imagecache[k].name);
    const std::string added = add();
    EXPECT_EQ(imagecachelast, IMAGECACHE_SIZE - 1);
    int replaced = -1, changed = 0;
    for (int k = 0; k < IMAGECACHE_SIZE; k++)
      if (before[k] != imagecache[k].name) {
        replaced = k;
        changed++;
      }
    ASSERT_EQ(changed, 1);
    EXPECT_EQ(imagecache[replaced].name, added);
    if (ours.count(before[replaced]) == 0) continue;
    // The file of the evicted picture gets a new colour. Seeing that colour proves that the
    // picture really left the cache and was read again. The folder is stripped off because
    // picture() adds it.
    picture(before[replaced].substr(dirs.root.size() + 1), 201, 202, 203);
    EXPECT_EQ(first(before[replaced]), (pixels{201, 202, 203}));
    return;
  }
  FAIL() << "no picture of this test was replaced";
}

// What one thread needs. The paths and the error counter are shared between the threads and belong
// to the test, which waits for the threads before they go away.
struct readerwork {
  const std::vector<std::string> *paths;
  int start;
  std::atomic<int> *wrong;
};

int readpictures(void *arg) {
  const readerwork &work = *static_cast<readerwork *>(arg);
  const size_t n = work.paths->size();
  for (size_t i = 0; i < 3 * n; i++) {
    // 7 and 600 have no common divisor, so 3 * n steps visit each picture three times. Different
    // starting points make the threads ask for different pictures at the same moment.
    const size_t k = (work.start + i * 7) % n;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    const int found = getimagepixel((*work.paths)[k].c_str(), 0, 0, &r, &g, &b, &a, 0);
    // The colour holds the picture's number, so a pixel from a slot that was replaced during the
    // read is counted as wrong.
    if (found != 1 || r != static_cast<uint8_t>(k) || g != static_cast<uint8_t>(k >> 8) || b != 5) (*work.wrong)++;
  }
  return 0;
}

TEST_F(ImageCache, ThreadsShareTheCacheWhileItEvicts) {
  // More pictures than slots, so that insertions replace slots others read.
  std::vector<std::string> paths;
  for (int k = 0; k < 600; k++)
    paths.push_back(
        picture("t" + std::to_string(k) + ".tga", static_cast<uint8_t>(k & 255), static_cast<uint8_t>(k >> 8), 5));
  std::atomic<int> wrong{0};
  std::vector<readerwork> work;
  // The list is completed before a pointer to an element is handed out below; a later push_back
  // could move the elements while a thread reads them.
  for (int t = 0; t < 4; t++) work.push_back({&paths, 150 * t, &wrong});
  std::vector<platformthread *> threads;
  for (readerwork &w : work) threads.push_back(createthread(readpictures, &w));
  for (platformthread *t : threads) {
    ASSERT_NE(t, nullptr);
    waitthread(t);
  }
  // Read after the wait for all threads, so the count is final.
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
