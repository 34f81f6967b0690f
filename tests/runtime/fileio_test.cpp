/*
 * Checks the binary field readers and writers through real files: what a writer leaves on disk is
 * compared byte by byte, and hand-made bytes are fed to the readers. written() runs a writer and
 * returns its bytes, while openwith() stores given bytes and opens them for reading. Both use the
 * same path, so a test finishes with one stream before it starts the next. Readers answer 0 on
 * success and -1 on failure, and the writers whose result is checked answer 1.
 */
#include "runtime/fileio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/testdirs.h"

namespace {

using bytes = std::vector<uint8_t>;

class FileioTest : public ::testing::Test {
 protected:
  std::string root;
  std::string path;
  void SetUp() override {
    root = maketempfolder();
    path = root + "/fields.bin";
  }
  void TearDown() override { removefolder(root); }

  // Runs a writer on a fresh file and returns what it wrote.
  template <typename Writer>
  bytes written(Writer write) {
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    write(f);
    // The stream is buffered, so it has to be closed before the file is read back, or the last
    // bytes could be missing.
    fclose(f);
    const std::string s = readtestfile(path);
    return bytes(s.begin(), s.end());
  }

  // The caller owns the returned stream and closes it.
  FILE *openwith(const bytes &content) {
    writetestfile(path, std::string(content.begin(), content.end()));
    return fopen(path.c_str(), "rb");
  }
};

// Values from -126 to 127 take one byte. Otherwise 0x81 announces two bytes and 0x80 four, low
// byte first: 40000 is 0x9c40, too big for a signed 16-bit number, so it becomes 80 40 9c 00 00.
TEST_F(FileioTest, CompactIntTakesTheShortestForm) {
  struct testcase {
    int32_t value;
    bytes expected;
  };
  const testcase cases[] = {
      {0, {0x00}},
      {127, {0x7f}},
      {-1, {0xff}},
      {-126, {0x82}},
      // The two marker values cannot stand alone.
      {-127, {0x81, 0x81, 0xff}},
      {-128, {0x81, 0x80, 0xff}},
      {128, {0x81, 0x80, 0x00}},
      {32767, {0x81, 0xff, 0x7f}},
      {-32768, {0x81, 0x00, 0x80}},
      {32768, {0x80, 0x00, 0x80, 0x00, 0x00}},
      {-32769, {0x80, 0xff, 0x7f, 0xff, 0xff}},
      {40000, {0x80, 0x40, 0x9c, 0x00, 0x00}},
      {INT32_MIN, {0x80, 0x00, 0x00, 0x00, 0x80}},
      {INT32_MAX, {0x80, 0xff, 0xff, 0xff, 0x7f}},
  };
  for (const testcase &c : cases) {
    SCOPED_TRACE(c.value);
    int result = 0;
    EXPECT_EQ(written([&](FILE *f) { result = put_compactint(c.value, f); }), c.expected);
    EXPECT_EQ(result, 1);

    FILE *f = openwith(c.expected);
    // No case expects this start value, so a reader that stores nothing is noticed.
    int32_t back = 12345;
    EXPECT_EQ(get_compactint(f, &back), 0);
    EXPECT_EQ(back, c.value);
    // Nothing may be left over: the reader has to consume exactly the bytes the writer made.
    EXPECT_EQ(fgetc(f), EOF);
    fclose(f);
  }
}

// XOR with the mask gives the mask itself only for a zero character, so the terminator cannot be
// mistaken for text.
TEST_F(FileioTest, PutStringMasksEveryByteAndEndsWithTheMask) {
  EXPECT_EQ(written([](FILE *f) { EXPECT_EQ(put_string("", f), 1); }), bytes{STRINGMASK});
  const bytes expected = {'a' ^ STRINGMASK, 'B' ^ STRINGMASK, 0xe5 ^ STRINGMASK, STRINGMASK};
  EXPECT_EQ(written([](FILE *f) { put_string("aB\xe5", f); }), expected);
}

TEST_F(FileioTest, PutStringTakesAtMost9999Characters) {
  const std::string longest(PUTSTRING_MAX, 'x');
  // 9999 characters and the terminator make 10000 bytes.
  EXPECT_EQ(written([&](FILE *f) { put_string(longest.c_str(), f); }).size(), 10000u);

  const std::string toolong(PUTSTRING_MAX + 1, 'x');
  EXPECT_DEATH(written([&](FILE *f) { put_string(toolong.c_str(), f); }), "put_string: string too long");
}

TEST_F(FileioTest, PutStringEndsTheProgramWhenTheTerminatorCannotBeWritten) {
  writetestfile(path, "");
  // A stream opened for reading refuses writes, which stands in for a full disc.
  FILE *f = fopen(path.c_str(), "rb");
  EXPECT_DEATH(put_string("ab", f), "Can't write to file! Disc full");
  fclose(f);
}

TEST_F(FileioTest, GetStringReadsUpToTheMaskAndKeepsWhatFits) {
  const bytes content = written([](FILE *f) {
    put_string("first", f);
    put_string("", f);
    put_string("a longer string", f);
    put_string("last", f);
  });
  FILE *f = openwith(content);
  // Room for seven characters and the terminating zero, so "a longer string" comes back as "a
  // longe".
  char buf[8];
  EXPECT_EQ(get_string(f, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "first");
  EXPECT_EQ(get_string(f, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  // Cut to the buffer, but the whole string is consumed.
  EXPECT_EQ(get_string(f, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "a longe");
  EXPECT_EQ(get_string(f, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "last");
  EXPECT_EQ(get_string(f, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "");
  fclose(f);
}

TEST_F(FileioTest, GetStringFailsWhenTheFileEndsInsideTheString) {
  FILE *f = openwith({'a' ^ STRINGMASK, 'b' ^ STRINGMASK});
  char buf[100];
  EXPECT_EQ(get_string(f, buf, sizeof buf), -1);
  // The characters read before the failure stay in the buffer, properly terminated.
  EXPECT_STREQ(buf, "ab");
  fclose(f);
}

TEST_F(FileioTest, IntegersAreLittleEndian) {
  struct testcase {
    bytes content;
    int32_t int32;  // expected from get_int32, 0 when it fails
    int16_t int16;
    uint16_t uint16;
  };
  const testcase cases[] = {
      {{0x78, 0x56, 0x34, 0x12}, 0x12345678, 0x5678, 0x5678},
      {{0xfe, 0xff, 0xff, 0xff}, -2, -2, 0xfffe},
      {{0x00, 0x80, 0x00, 0x80}, INT32_MIN + 0x8000, INT16_MIN, 0x8000},
      {{0x01, 0x02, 0x03}, 0, 0x0201, 0x0201},
      {{0x01}, 0, 0, 0},
      {{}, 0, 0, 0},
  };
  for (const testcase &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.content));
    const bool whole32 = c.content.size() >= 4;
    const bool whole16 = c.content.size() >= 2;
    FILE *f = openwith(c.content);
    // The 99 must be overwritten even on failure: a short read stores 0. With three bytes the
    // 32-bit read fails while both 16-bit reads still give 0x0201.
    int32_t v32 = 99;
    EXPECT_EQ(get_int32(f, &v32), whole32 ? 0 : -1);
    EXPECT_EQ(v32, c.int32);
    rewind(f);
    int16_t v16 = 99;
    EXPECT_EQ(get_int16(f, &v16), whole16 ? 0 : -1);
    EXPECT_EQ(v16, c.int16);
    rewind(f);
    uint16_t u16 = 99;
    EXPECT_EQ(get_uint16(f, &u16), whole16 ? 0 : -1);
    EXPECT_EQ(u16, c.uint16);
    fclose(f);
  }
}

TEST_F(FileioTest, CompactIntCutAfterItsMarkerFails) {
  // No marker at all, one of two bytes, and three of four bytes.
  const bytes cases[] = {{}, {0x81, 0x10}, {0x80, 0x10, 0x20, 0x30}};
  for (const bytes &content : cases) {
    SCOPED_TRACE(::testing::PrintToString(content));
    FILE *f = openwith(content);
    int32_t v = 99;
    EXPECT_EQ(get_compactint(f, &v), -1);
    EXPECT_EQ(v, 0);
    fclose(f);
  }
}

// Nothing in the file tells where a field starts or which type it has, so reads must follow the
// order of the writes. One read that takes too much or too little spoils those after it, and the
// final EOF check catches an error in the last.
TEST_F(FileioTest, FieldsReadBackInOrder) {
  const bytes content = written([](FILE *f) {
    EXPECT_EQ(put_int32(-123456789, f), 1);
    EXPECT_EQ(put_int16(-2, f), 1);
    put_compactint(-127, f);
    put_string("Kelvaran", f);
    put_compactint(70000, f);
    put_int16(static_cast<int16_t>(0xabcd), f);
  });
  FILE *f = openwith(content);
  int32_t i32 = 0;
  int16_t i16 = 0;
  int32_t c = 0;
  char name[20];
  uint16_t u16 = 0;
  EXPECT_EQ(get_int32(f, &i32), 0);
  EXPECT_EQ(i32, -123456789);
  EXPECT_EQ(get_int16(f, &i16), 0);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(get_compactint(f, &c), 0);
  EXPECT_EQ(c, -127);
  EXPECT_EQ(get_string(f, name, sizeof name), 0);
  EXPECT_STREQ(name, "Kelvaran");
  EXPECT_EQ(get_compactint(f, &c), 0);
  EXPECT_EQ(c, 70000);
  EXPECT_EQ(get_uint16(f, &u16), 0);
  EXPECT_EQ(u16, 0xabcd);
  EXPECT_EQ(fgetc(f), EOF);
  fclose(f);
}

}  // namespace
