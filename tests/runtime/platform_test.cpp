/*
 * Runs the thread and semaphore layer with real threads. A thread's result comes back through
 * waitthread, a semaphore created at 1 serves as a lock round a shared total, and further posts
 * release a waiting thread. Arguments pass by pointer to the test's own stack, so a test has to
 * wait for its threads before it ends.
 */
#include "runtime/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int answer(void *arg) { return 40 + *static_cast<int *>(arg); }

TEST(PlatformThread, RunsAndGivesItsResult) {
  int two = 2;
  platformthread *t = createthread(answer, &two);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(waitthread(t), 42);
}

struct counting {
  platformsem *lock;
  int64_t total;  // guarded by lock only
};

constexpr int ROUNDS = 20000;

int addunderlock(void *arg) {
  auto *c = static_cast<counting *>(arg);
  for (int i = 0; i < ROUNDS; i++) {
    waitsem(c->lock);
    // Read and write apart, so that a lock that lets two threads in loses counts.
    const int64_t seen = c->total;
    c->total = seen + 1;
    postsem(c->lock);
  }
  return 0;
}

TEST(PlatformSem, UsedAsALockItKeepsCountsExact) {
  counting c = {createsem(1), 0};
  ASSERT_NE(c.lock, nullptr);
  std::vector<platformthread *> threads;
  for (int k = 0; k < 4; k++) threads.push_back(createthread(addunderlock, &c));
  for (platformthread *t : threads) {
    ASSERT_NE(t, nullptr);
    waitthread(t);
  }
  // Four threads add 20,000 each, so 80,000 is due; a single overwritten update would leave the
  // total lower.
  EXPECT_EQ(c.total, 4 * ROUNDS);
  destroysem(c.lock);
}

int takethree(void *arg) {
  for (int i = 0; i < 3; i++) waitsem(static_cast<platformsem *>(arg));
  return 3;
}

TEST(PlatformSem, EveryPostLetsOneWaitThrough) {
  platformsem *sem = createsem(1);
  ASSERT_NE(sem, nullptr);
  // The count of 1 covers the first of three waits, so the thread ends after two more posts.
  platformthread *t = createthread(takethree, sem);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(postsem(sem), 0);
  EXPECT_EQ(postsem(sem), 0);
  EXPECT_EQ(waitthread(t), 3);
  destroysem(sem);
}

TEST(PlatformSem, MissingSemaphore) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(postsem(nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "postsem error\n");
  destroysem(nullptr);
  EXPECT_DEATH(waitsem(nullptr), "Något gick fel\nwaitsem: no semaphore\n");
}

}  // namespace
