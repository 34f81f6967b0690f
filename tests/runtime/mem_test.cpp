/*
 * Checks the guarded block allocator: the bytes it writes around a caller's data, the counters it
 * keeps, and the text it reports when a block is damaged or a request is impossible. Tests that
 * succeed compare the counters with values read at their start, because the counts are shared by
 * the whole process and other tests move them too. Faults sit in a table of small actions, each
 * run as a death test whose report is matched. The rest covers the allocation form that returns
 * null and the wording of the out-of-memory message.
 */
#include "runtime/mem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Steps back from the caller's pointer to the start of the header. Bytes 0 to 5 hold the length
// and 6 and 7 the low guards, so head(p)[7] is the same byte as p[-1].
uint8_t *head(void *p) { return static_cast<uint8_t *>(p) - MEMHEADER; }

TEST(MemBlock, LayoutAroundTheCallersData) {
  // 66051 = 0x010203 shows the byte order of the length; 0 puts the high guard
  // right after the header.
  for (int64_t length : {int64_t{0}, int64_t{1}, int64_t{7}, int64_t{8}, int64_t{66051}}) {
    SCOPED_TRACE(length);
    int64_t used = memused.load();
    int32_t allocs = memallocs.load();
    int32_t frees = memfrees.load();
    void *p = mymalloc(length);
    ASSERT_NE(p, nullptr);
    const uint8_t *h = head(p);
    // The length is stored low byte first in six bytes: 66051 gives 3, 2, 1, 0, 0, 0.
    for (int i = 0; i < 6; i++) EXPECT_EQ(h[i], (length >> (8 * i)) & 0xff) << "length byte " << i;
    EXPECT_EQ(h[6], '1');
    EXPECT_EQ(h[7], '1');
    EXPECT_EQ(h[8 + length], '1');
    EXPECT_EQ(h[9 + length], '1');
    EXPECT_EQ(mymemcheck(p), length);
    EXPECT_EQ(memused.load(), used + length);
    // At least, not equal: earlier use may already have pushed the peak higher.
    EXPECT_GE(mempeak.load(), used + length);
    EXPECT_EQ(memallocs.load(), allocs + 1);
    myfree(p);
    EXPECT_EQ(memused.load(), used);
    EXPECT_EQ(memfrees.load(), frees + 1);
  }
}

TEST(MemBlock, CountersFollowAllocationsAndReleases) {
  int64_t used = memused.load();
  int32_t allocs = memallocs.load();
  int32_t frees = memfrees.load();
  std::vector<void *> blocks;
  for (int64_t length = 0; length < 5; length++) blocks.push_back(mymalloc(length * 100));
  myfree(blocks[1]);
  myfree(blocks[3]);
  EXPECT_EQ(memallocs.load(), allocs + 5);
  EXPECT_EQ(memfrees.load(), frees + 2);
  // Blocks 0, 2 and 4 are still held. Just the requested lengths count, without header or guards,
  // so the zero-length block adds nothing to memused though it does add one to memallocs.
  EXPECT_EQ(memused.load(), used + 0 + 200 + 400);
  myfree(blocks[0]);
  myfree(blocks[2]);
  myfree(blocks[4]);
  EXPECT_EQ(memused.load(), used);
}

TEST(MemBlock, CountersStayExactAcrossThreads) {
  constexpr int THREADS = 4;
  constexpr int ROUNDS = 2000;
  int64_t used = memused.load();
  int32_t allocs = memallocs.load();
  int32_t frees = memfrees.load();
  std::vector<std::thread> workers;
  for (int t = 0; t < THREADS; t++) {
    workers.emplace_back([] {
      // Sizes run from 1 to 64 and each block is released at once, so any lost update in a counter
      // shows up as a difference after the join.
      for (int i = 0; i < ROUNDS; i++) myfree(mymalloc(i % 64 + 1));
    });
  }
  for (std::thread &w : workers) w.join();
  EXPECT_EQ(memused.load(), used);
  EXPECT_EQ(memallocs.load(), allocs + THREADS * ROUNDS);
  EXPECT_EQ(memfrees.load(), frees + THREADS * ROUNDS);
}

TEST(MemBlock, PeakKeepsTheHighestUse) {
  void *p = mymalloc(1 << 20);
  // Read while the block is still held; after the release it would no longer include the mebibyte.
  int64_t high = memused.load();
  myfree(p);
  EXPECT_GE(mempeak.load(), high);
  EXPECT_LT(memused.load(), high);
}

// Each case damages a block (in the dying child only) and names the message.
struct memfault {
  const char *name;
  std::function<void()> act;
  const char *message;  // a regular expression
};

TEST(MemDeathTest, FaultsEndTheProgramWithTheirMessage) {
  const memfault cases[] = {
      {"negative length", [] { mymalloc(-1); }, "bad mymalloc -1"},
      {"check of null", [] { mymemcheck(nullptr); }, "mymemcheck: adr==0"},
      {"release of null", [] { myfree(nullptr); }, "myfree: adr==0"},
      {"byte past the data",
       [] {
         auto *p = static_cast<uint8_t *>(mymalloc(12));
         // With 12 bytes of data at p[0] to p[11], this overwrites the first high guard.
         p[12] = 0;
         myfree(p);
       },
       "myfree: corrupted mem block \\(high\\) \\[12\\]"},
      {"second high guard",
       [] {
         auto *p = static_cast<uint8_t *>(mymalloc(0));
         // With no data the high guards are p[0] and p[1]; the first stays whole, so the second
         // must be checked as well.
         p[1] = '2';
         myfree(p);
       },
       "myfree: corrupted mem block \\(high\\) \\[0\\]"},
      {"freed mark",
       [] {
         void *p = mymalloc(12);
         // '2' in the first low guard reads as already released, while another wrong value, such
         // as the '3' used further down, is reported as low corruption.
         head(p)[6] = '2';
         myfree(p);
       },
       "myfree: freeing already freed memory \\[12\\]"},
      {"byte before the data, long block",
       [] {
         auto *p = static_cast<uint8_t *>(mymalloc(9));
         const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 200};
         memcpy(p, bytes, sizeof bytes);
         // Breaks the second low guard. The report then lists the first eight data bytes, so the
         // ninth, never set here, does not appear.
         p[-1] = 0;
         myfree(p);
       },
       "myfree: corrupted mem block \\(low\\) \\[9: 1,2,3,4,5,6,7,200\\]\n"},
      {"byte before the data, eight bytes",
       [] {
         auto *p = static_cast<uint8_t *>(mymalloc(8));
         memset(p, 9, 8);
         p[-1] = 'x';
         mymemcheck(p);
       },
       "myfree: corrupted mem block \\(low\\) \\[8: 9,9,9,9,9,9,9,9\\]\n"},
      {"byte before the data, short block",
       [] {
         auto *p = static_cast<uint8_t *>(mymalloc(7));
         // Seven bytes are too few for the dump of eight, so the length stands alone in the
         // report.
         p[-1] = 0;
         myfree(p);
       },
       "myfree: corrupted mem block \\(low\\) \\[7\\]\n"},
      {"unknown first guard",
       [] {
         void *p = mymalloc(3);
         head(p)[6] = '3';
         myfree(p);
       },
       "myfree: corrupted mem block \\(low\\) \\[3\\]\n"},
      {"length beyond 32 bits shows its low bits",
       [] {
         auto *p = static_cast<uint8_t *>(mymalloc(16));
         memset(p, 0, 16);
         head(p)[4] = 1;  // 2^32 + 16
         // The broken guard forces the report, which prints 16 because the added 2^32 is lost in
         // the low 32 bits.
         head(p)[7] = 0;
         mymemcheck(p);
       },
       "myfree: corrupted mem block \\(low\\) \\[16: 0,0,0,0,0,0,0,0\\]\n"},
      {"second release",
       [] {
         void *p = mymalloc(12);
         myfree(p);
         myfree(p);
       },
       "myfree: freeing already freed memory \\[12\\]\n"},
      {"second release of a large block",
       [] {
         void *p = mymalloc(300000);
         myfree(p);
         // The check gives the same report as a second release, and the length is still known
         // after the block was given back.
         mymemcheck(p);
       },
       "myfree: freeing already freed memory \\[300000\\]\n"},
      {"release of what was never handed out",
       [] {
         // The header here is all zeros, with neither live guards nor a freed mark, and gets a
         // message of its own.
         static uint8_t stack[32] = {};
         myfree(stack + MEMHEADER);
       },
       "myfree: no such mem block\n"},
      {"length bytes damaged, guards whole",
       [] {
         auto *p = static_cast<uint8_t *>(mymalloc(4));
         head(p)[2] = 1;  // 65,540: its high guards would lie far outside the block
         myfree(p);
       },
       "myfree: corrupted mem block \\(low\\) \\[65540\\]\n"},
      {"request the header cannot hold",
       [] { mymalloc(int64_t{1} << 48); },
       "out of memory! 268435456 MB wanted\\. Used: [0-9]+ MB, [0-9]+:[0-9]+\n"},
  };
  // The action runs in a child process, so the parent's blocks and counters stay as they were for
  // the next case.
  for (const memfault &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.act(), std::string("Något gick fel\n") + c.message);
  }
}

TEST(MemBlock, NonFatalFormReturnsNullSilently) {
  int64_t used = memused.load();
  int32_t allocs = memallocs.load();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // 2^48 needs 49 bits and the header has 48 for the length, so the request is refused whatever
  // memory is free. A refused request must leave the counters alone.
  EXPECT_EQ(mymalloc_nofail(int64_t{1} << 48), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(memused.load(), used);
  EXPECT_EQ(memallocs.load(), allocs);

  void *p = mymalloc_nofail(40);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mymemcheck(p), 40);
  EXPECT_EQ(memallocs.load(), allocs + 1);
  myfree(p);
}

TEST(MemDeathTest, NonFatalFormStillRefusesANegativeLength) {
  EXPECT_DEATH(mymalloc_nofail(-5), "Något gick fel\nbad mymalloc -5\n");
}

TEST(MemBlock, OutOfMemoryMessageSwitchesToMegabytesAtOneMebibyte) {
  struct oomcase {
    int64_t length;
    const char *wanted;
  };
  // The switch comes at exactly 1048576, and megabytes are rounded down: 3 MB and 5 bytes reads as
  // 3 MB.
  const oomcase cases[] = {
      {1048575, "1048575 bytes"},
      {1048576, "1 MB"},
      {(int64_t{3} << 20) + 5, "3 MB"},
      {0, "0 bytes"},
  };
  void *held = mymalloc(5 << 20);  // so that "Used" is at least 5 MB
  for (const oomcase &c : cases) {
    SCOPED_TRACE(c.length);
    char buf[100];
    outofmemorymessage(c.length, buf, sizeof buf);
    char expected[100];
    // The counters are read after the message was built; this works because nothing is allocated
    // or released through mymalloc in between.
    snprintf(expected, sizeof expected, "out of memory! %s wanted. Used: %d MB, %d:%d", c.wanted,
             static_cast<int>(memused.load() / 1048576), memallocs.load(), memfrees.load());
    EXPECT_STREQ(buf, expected);
  }
  myfree(held);
}

}  // namespace
