#include "runtime/bgload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/image.h"
#include "runtime/log.h"

bgloadjob bgjobs[BGLOAD_JOBS];
int32_t bgjoblast = -1;
platformsem *bgjoblock = nullptr;
static platformsem *bgworksem = nullptr;  // one count per posted job
static bool bgloadstarted = false;

void bgload_init() {
  if (bgloadstarted) return;
  bgloadstarted = true;
  logdebug1("bgload_init: %d thread\n", BGLOAD_THREADS);
  bgworksem = createsem(0);
  bgjoblock = createsem(1);
  for (int k = 0; k < BGLOAD_THREADS; k++) createthread(bgthread, nullptr);
}

// The lowest slot with a job nobody has started, -1 when there is none.
static int32_t nextwaitingjob() {
  for (int32_t k = 0; k <= bgjoblast; k++)
    if (bgjobs[k].kind == 1 && bgjobs[k].state == 0) return k;
  return -1;
}

int bgthread(void *) {
  for (;;) {
    waitsem(bgworksem);
    waitsem(bgjoblock);
    const int32_t k = nextwaitingjob();
    if (k < 0) {
      puts("bgthread, no work");
      fflush(stdout);
      postsem(bgjoblock);
      continue;
    }
    bgloadjob &job = bgjobs[k];
    job.state = -1;
    postsem(bgjoblock);
    // The path and mode stay put while the job is being decoded: a requester
    // only reuses a slot that is free.
    int32_t w = 0, h = 0;
    uint8_t *pixels = imagefile2rgba32(job.path, &w, &h, job.alphamode);
    waitsem(bgjoblock);
    job.pixels = pixels;
    job.w = w;
    job.h = h;
    job.result = pixels != nullptr ? 1 : -1;
    job.state = 1;
    postsem(bgjoblock);
  }
}

// Looks for the job of this picture: its slot, or -1.
static int32_t findjob(const char *path, int32_t alphamode) {
  for (int32_t k = 0; k <= bgjoblast; k++)
    if (bgjobs[k].kind == 1 && bgjobs[k].alphamode == alphamode && strcmp(bgjobs[k].path, path) == 0) return k;
  return -1;
}

// Takes the lowest free slot for the picture; false when all are busy. Under
// the lock.
static bool addjob(const char *path, int32_t alphamode) {
  int32_t k = 0;
  while (k < BGLOAD_JOBS && bgjobs[k].kind != 0) k++;
  if (k == BGLOAD_JOBS) return false;
  bgloadjob &job = bgjobs[k];
  job = bgloadjob{};
  job.kind = 1;
  memcpy(job.path, path, sizeof job.path);
  job.alphamode = alphamode;
  bgjoblast = std::max(bgjoblast, k);
  logdebug2("bgload: New work posted, %d\n", k);
  return true;
}

int bgload_takepicture(const char *path, int32_t alphamode, uint8_t **pixels, int32_t *w, int32_t *h) {
  // Requests compare and store the path as a slot holds it.
  char name[FILEPATH_SIZE];
  snprintf(name, sizeof name, "%s", path);
  waitsem(bgjoblock);
  const int32_t k = findjob(name, alphamode);
  if (k < 0) {
    const bool posted = addjob(name, alphamode);
    postsem(bgjoblock);
    if (posted) postsem(bgworksem);
    return 0;
  }
  bgloadjob &job = bgjobs[k];
  if (job.state != 1) {
    postsem(bgjoblock);
    return 0;
  }
  const int32_t result = job.result;
  *w = job.w;
  *h = job.h;
  *pixels = job.pixels;
  job.pixels = nullptr;
  job.kind = 0;
  postsem(bgjoblock);

  if (result == -1) fatalexitf("bgload_CMT failed '%s'", name);
  return 1;
}
