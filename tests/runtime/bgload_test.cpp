/*
 * Tests the background picture loader: a request with bgload_CreateMaxTexture puts a job in the
 * shared table bgjobs, loader threads decode the file, and a later request with the same path and
 * mode collects the texture. Some tests take the finished pixels straight out of the table and
 * compare them with a direct decode; those built on BgloadTexture go the whole way and read the
 * texture back. The table is touched here only while bgjoblock is held, and a job left uncollected
 * keeps its place for the tests that follow. Cases meant to end the program run in child
 * processes.
 */
#include "runtime/bgload.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/texture.h"
#include "gui/window.h"
#include "runtime/image.h"
#include "runtime/log.h"
#include "runtime/mem.h"
#include "support/testdirs.h"

namespace {

using pixels = std::vector<uint8_t>;

constexpr int POLLS = 20000;  // 1 ms apart: a loader that never delivers fails the test

// An uncompressed 24-bit TGA picture, bottom row first, every pixel different.
std::string tgafile(int w, int h, int seed) {
  std::string f(18, '\0');
  f[2] = 2;
  // Width and height take two bytes each, low byte first, so 2048 is stored as 0 and 8.
  f[12] = static_cast<char>(w & 255);
  f[13] = static_cast<char>(w >> 8);
  f[14] = static_cast<char>(h & 255);
  f[15] = static_cast<char>(h >> 8);
  f[16] = 24;
  // Each pixel is blue, green, red, with no padding between rows. The seed goes into the blue and
  // the red byte, so files of one size made with different small seeds differ in every pixel.
  for (int i = 0; i < w * h; i++) f += {static_cast<char>(i + seed), static_cast<char>(3 * i), static_cast<char>(seed)};
  return f;
}

// A big single-colour picture in run-length form, cheap to write.
std::string bigtgafile(int w, int h) {
  std::string f(18, '\0');
  // Type 10 is run-length true colour, where type 2 above is the plain form.
  f[2] = 10;
  f[12] = static_cast<char>(w & 255);
  f[13] = static_cast<char>(w >> 8);
  f[14] = static_cast<char>(h & 255);
  f[15] = static_cast<char>(h >> 8);
  f[16] = 24;
  // A packet byte of 255 repeats the one pixel after it 128 times, so w * h must be a multiple of
  // 128 or the last pixels are missing. 2048 x 2048 takes 32,768 packets, 128 KiB on disc for 16
  // MiB decoded.
  for (int i = 0; i < w * h / 128; i++) f += {static_cast<char>(255), 10, 20, 30};
  return f;
}

// The reference result: decodes in the calling thread, past the job table. A failed decode gives
// an empty vector, the same as waitdecoded gives for a failed job.
pixels decodenow(const std::string &path, int32_t mode) {
  int32_t w = 0, h = 0;
  uint8_t *p = imagefile2rgba32(path.c_str(), &w, &h, mode);
  if (p == nullptr) return {};
  pixels v(p, p + 4 * w * h);
  myfree(p);
  return v;
}

// Jobs in the table, read under its lock: all busy ones, or those of a picture.
int busyjobs(const char *path = nullptr, int32_t mode = -1) {
  waitsem(bgjoblock);
  int n = 0;
  // A job counts from its request until it is collected, whether or not its decoding is finished,
  // so the counts the tests expect don't depend on how fast the loaders are.
  for (const bgloadjob &job : bgjobs)
    if (job.kind == 1 && (path == nullptr || (strcmp(job.path, path) == 0 && job.alphamode == mode))) n++;
  postsem(bgjoblock);
  return n;
}

// The decoded pixels of a picture's job once a loader has finished it (and
// the job's result, when asked); the job is then dropped, as collecting it
// would.
pixels waitdecoded(const std::string &path, int32_t mode, int32_t *result = nullptr) {
  for (int i = 0; i < POLLS; i++) {
    waitsem(bgjoblock);
    for (bgloadjob &job : bgjobs)
      if (job.kind == 1 && job.path == path && job.alphamode == mode && job.state == 1) {
        // The pixels are copied before the buffer is freed and the entry released, all under one
        // hold of the lock, so nobody can reuse the entry halfway.
        pixels v;
        if (result) *result = job.result;
        if (job.result == 1) v.assign(job.pixels, job.pixels + 4 * job.w * job.h);
        if (job.pixels != nullptr) myfree(job.pixels);  // none when decoding failed
        job.pixels = nullptr;
        job.kind = 0;
        postsem(bgjoblock);
        return v;
      }
    // The lock is let go before sleeping; holding it through the wait would keep the loaders from
    // the table.
    postsem(bgjoblock);
    sleepms(1);
  }
  ADD_FAILURE() << "no loader finished " << path;
  return {};
}

class BgloadJobs : public ::testing::Test {
 protected:
  testdirs dirs;
  // Runs before each test of the fixture, which is fine because a repeated bgload_init starts no
  // further threads; BgloadStart below checks that.
  void SetUp() override { bgload_init(); }
  std::string file(const std::string &name, const std::string &content) {
    const std::string path = dirs.root + "/" + name;
    writetestfile(path, content);
    return path;
  }
};

// One path in modes 0 and 2 must give two separate jobs. Both requests return 0 because a first
// request only queues the work.
TEST_F(BgloadJobs, EachPictureAndModeIsOneJobDecodedAsDirectly) {
  const std::string path = file("p.tga", tgafile(6, 5, 0));
  EXPECT_EQ(bgload_CreateMaxTexture(path.c_str(), 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(busyjobs(path.c_str(), 0), 1);
  EXPECT_EQ(bgload_CreateMaxTexture(path.c_str(), 2, 0, 0, 0, 0), 0u);
  EXPECT_EQ(busyjobs(path.c_str(), 2), 1);
  EXPECT_EQ(busyjobs(path.c_str(), 0), 1);
  EXPECT_EQ(waitdecoded(path, 0), decodenow(path, 0));
  EXPECT_EQ(waitdecoded(path, 2), decodenow(path, 2));
}

TEST_F(BgloadJobs, SeveralPicturesAtOnce) {
  std::vector<std::string> paths;
  for (int k = 0; k < 8; k++) {
    paths.push_back(file("m" + std::to_string(k) + ".tga", tgafile(40 + k, 30, k)));
    EXPECT_EQ(bgload_CreateMaxTexture(paths.back().c_str(), 4, 0, 0, 0, 0), 0u);
  }
  // Waiting in the order of the requests works whatever order the loaders finish in, since a
  // finished job stays in the table until it is taken. Sizes and seeds all differ, so pixels that
  // ended up in the wrong job would show.
  for (const std::string &path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(waitdecoded(path, 4), decodenow(path, 4));
  }
}

TEST_F(BgloadJobs, UndecodableFileEndsTheProgramWhenCollected) {
  // The threadsafe style runs the test program anew for the child, which then has loader threads
  // of its own; a plain fork would copy only the calling thread. GoogleTest restores its flags
  // after each test, so each death test sets this itself.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = file("words.txt", "these are words, not a picture");
  EXPECT_DEATH(
      {
        for (int i = 0; i < POLLS; i++) {
          // The first call queues the job, and a later one meets the failed result and ends the
          // process. If that never happens the loop runs out and EXPECT_DEATH reports a child that
          // didn't die.
          bgload_CreateMaxTexture(path.c_str(), 0, 0, 0, 0, 0);
          sleepms(1);
        }
      },
      "Något gick fel\nbgload_CMT failed '.*/words.txt'\n");
}

TEST_F(BgloadJobs, HostileHeadersFailTheirJobWithoutAllocating) {
  const char *names[] = {"tga-huge.tga", "tga-rle-huge.tga", "sgi-65535x65535.sgi", "sgi-16384x16384.sgi",
                         "png-huge-header.png"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    const std::string path = std::string(VRK5_TEST_FIXTURES) + "/runtime/fixtures/" + name;
    const int64_t before = memused.load();
    mempeak.store(before);  // the peak from here on
    // Capturing starts before the request, because the warning comes from a loader thread and may
    // be written at once. It ends only after waitdecoded has seen the job finished.
    testing::internal::CaptureStderr();
    uint8_t *taken = nullptr;
    int32_t w = 0, h = 0;
    EXPECT_EQ(bgload_takepicture(path.c_str(), 2, &taken, &w, &h), 0);
    int32_t result = 0;
    EXPECT_TRUE(waitdecoded(path, 2, &result).empty());
    const std::string warning = testing::internal::GetCapturedStderr();
    // An empty vector alone could also mean a timeout; only a finished job changes result from 0.
    EXPECT_EQ(result, -1);
    EXPECT_NE(warning.find("picture '" + path + "' refused"), std::string::npos) << warning;
    // The limit is 1 MiB. At four bytes a pixel a 16384 x 16384 picture would need 1 GiB, so a
    // buffer sized from such a header would go far past it.
    EXPECT_LT(mempeak.load() - before, 1 << 20);
  }
}

// Threads of this process, from the kernel's list.
int threadcount() {
  int n = 0;
  for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) n++;
  return n;
}

// Uses plain TEST, since the SetUp of BgloadJobs would start the loaders before the first count
// and the difference would be 0.
TEST(BgloadStart, StartsTwoThreadsOnlyOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A process of its own, where no loader has started yet; its exit code is
  // the number of threads the calls added.
  EXPECT_EXIT(
      {
        const int before = threadcount();
        bgload_init();
        bgload_init();
        exit(threadcount() - before);
      },
      testing::ExitedWithCode(BGLOAD_THREADS), "");
}

TEST_F(BgloadJobs, ProgramEndsNormallyWhileLoadersWork) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The picture decodes to 16 MiB, which gives a loader work to do while the process is already
  // ending.
  const std::string path = file("big.tga", bigtgafile(2048, 2048));
  EXPECT_EXIT(
      {
        bgload_CreateMaxTexture(path.c_str(), 0, 0, 0, 0, 0);
        fatalexit("");
      },
      testing::ExitedWithCode(0), "");
}

// A hidden window with an OpenGL context for the tests that collect textures.
// It stays open until the process ends: closing it unloads the driver, whose
// few bytes kept for the process would then show up as leaks of no library.
class BgloadTexture : public BgloadJobs {
 protected:
  void SetUp() override {
    // Skipping comes first, so without a display neither the loaders nor SDL are started for these
    // tests.
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for an OpenGL context";
    BgloadJobs::SetUp();
    static SDL_Window *window = nullptr;
    if (window == nullptr) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
      window = SDL_CreateWindow("bgload test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      ASSERT_NE(window, nullptr) << SDL_GetError();
      ASSERT_NE(SDL_GL_CreateContext(window), nullptr) << SDL_GetError();
    }
    GLint maxtex = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxtex);
    // The query needs the context that SDL_GL_CreateContext made current on this thread, so it has
    // to stay below the window block.
    display.maxtexture = maxtex;
  }

  // Asks until the loader delivers, as a screen does every frame.
  uint32_t collect(const std::string &path, int32_t mode, int32_t maxsize) {
    for (int i = 0; i < POLLS; i++) {
      const uint32_t tex = bgload_CreateMaxTexture(path.c_str(), mode, 0, maxsize, 0, 0);
      if (tex != 0) return tex;
      sleepms(1);
    }
    ADD_FAILURE() << "never delivered: " << path;
    return 0;
  }

  // Reads level 0 back as RGBA and leaves the texture bound. The size is fetched first because the
  // buffer is made from it, and w and h must not be null.
  static pixels texturepixels(uint32_t tex, int32_t *w, int32_t *h) {
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
    pixels v(static_cast<size_t>(4 * *w * *h));
    // Rows are packed end to end, the layout decodenow returns, so the two vectors can be compared
    // directly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
    return v;
  }
};

TEST_F(BgloadTexture, CollectedTextureHoldsTheDecodedPicture) {
  const std::string path = file("t.tga", tgafile(8, 4, 9));
  const uint32_t tex = collect(path, 0, 0);
  ASSERT_NE(tex, 0u);
  EXPECT_EQ(busyjobs(path.c_str(), 0), 0);
  int32_t w = 0, h = 0;
  EXPECT_EQ(texturepixels(tex, &w, &h), decodenow(path, 0));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(lastimgw, 8);
  EXPECT_EQ(lastimgh, 4);
  // Collected means forgotten: the next request starts again.
  EXPECT_EQ(bgload_CreateMaxTexture(path.c_str(), 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(busyjobs(path.c_str(), 0), 1);
  // Collects the second job too, so that it doesn't hold a table entry in later tests.
  EXPECT_NE(collect(path, 0, 0), 0u);
}

TEST_F(BgloadTexture, BigPictureIsHalvedToTheMaximumSize) {
  const std::string path = file("big.tga", bigtgafile(4096, 2048));
  // Two halvings bring 4096 x 2048 down to 1024 x 512, while lastimgw and lastimgh keep the size
  // of the file's picture.
  const uint32_t tex = collect(path, 0, 1024);
  ASSERT_NE(tex, 0u);
  int32_t w = 0, h = 0;
  const pixels v = texturepixels(tex, &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 512);
  EXPECT_EQ(lastimgw, 4096);
  EXPECT_EQ(lastimgh, 2048);
  // The file stores 10, 20, 30 as blue, green, red, which reads back as red 30, green 20, blue 10
  // with full alpha. A single colour stays the same when halved.
  EXPECT_EQ(pixels(v.begin(), v.begin() + 4), (pixels{30, 20, 10, 255}));
}

TEST_F(BgloadTexture, FullTableTakesNoMoreUntilOneIsCollected) {
  std::vector<std::string> paths;
  // Counts only the free entries, in case an earlier test left jobs behind.
  const int room = BGLOAD_JOBS - busyjobs();
  for (int k = 0; k < room; k++) {
    paths.push_back(file("f" + std::to_string(k) + ".tga", tgafile(4, 4, k)));
    EXPECT_EQ(bgload_CreateMaxTexture(paths.back().c_str(), 0, 0, 0, 0, 0), 0u);
  }
  EXPECT_EQ(busyjobs(), BGLOAD_JOBS);
  const std::string extra = file("extra.tga", tgafile(4, 4, 99));
  // A refused request returns 0 just like a waiting one, so only the job count tells them apart;
  // the caller simply asks again.
  EXPECT_EQ(bgload_CreateMaxTexture(extra.c_str(), 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(busyjobs(extra.c_str(), 0), 0);
  EXPECT_EQ(busyjobs(), BGLOAD_JOBS);

  ASSERT_FALSE(paths.empty());
  EXPECT_NE(collect(paths[0], 0, 0), 0u);
  EXPECT_EQ(bgload_CreateMaxTexture(extra.c_str(), 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(busyjobs(extra.c_str(), 0), 1);
  // Empties the table again, the extra picture included.
  for (size_t k = 1; k < paths.size(); k++) EXPECT_NE(collect(paths[k], 0, 0), 0u);
  EXPECT_NE(collect(extra, 0, 0), 0u);
}

}  // namespace
