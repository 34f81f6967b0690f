// The background image loader: two threads decode large pictures while the
// screens keep drawing, and the main thread, which owns the OpenGL context,
// turns the decoded pixels into textures when it asks again.
#pragma once
#include <cstdint>

#include "runtime/fileutil.h"
#include "runtime/platform.h"

constexpr int BGLOAD_JOBS = 20;
constexpr int BGLOAD_THREADS = 2;

struct bgloadjob {
  int32_t kind;   // 0 free, 1 load a picture
  int32_t state;  // 0 waiting, -1 being decoded, 1 finished
  char path[FILEPATH_SIZE];
  int32_t alphamode;
  int32_t result;   // 1 decoded, -1 failed
  uint8_t *pixels;  // the decoded picture until it is collected
  int32_t w, h;
};
// Touched only under bgjoblock.
extern bgloadjob bgjobs[BGLOAD_JOBS];
extern int32_t bgjoblast;  // highest slot ever used, -1 at start
extern platformsem *bgjoblock;

// Starts the loader threads; later calls do nothing.
void bgload_init();
// The body of a loader thread; never returns.
int bgthread(void *unused);
// Hands over the decoded pixels of a picture (the caller owns them) and
// returns 1 once a loader has decoded it, 0 until then: the first request
// posts the job, and callers ask again, typically every frame. A picture that
// could not be decoded is fatal when collected.
int bgload_takepicture(const char *path, int32_t alphamode, uint8_t **pixels, int32_t *w, int32_t *h);
