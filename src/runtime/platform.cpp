/*
 * Wraps SDL's threads, semaphores and delay behind opaque handles. A handle is the SDL pointer
 * itself under another type, cast back on use, so nothing extra is allocated or freed for it. A
 * failed creation or post prints a line and returns nullptr or -1, while waiting on a null
 * semaphore is fatal.
 */
#include "runtime/platform.h"

#include <SDL.h>
#include <cstdio>

#include "runtime/log.h"

// Failures of the platform are reported on the standard output and the caller
// goes on as it can.
static void report(const char *text) {
  puts(text);
  fflush(stdout);
}

static SDL_sem *sdlsem(platformsem *sem) { return reinterpret_cast<SDL_sem *>(sem); }

platformthread *createthread(int (*fn)(void *), void *arg) {
  SDL_Thread *thread = SDL_CreateThread(fn, "mythread_sdl2", arg);
  if (thread == nullptr) {
    report("createthread error");
    return nullptr;
  }
  return reinterpret_cast<platformthread *>(thread);
}

int waitthread(platformthread *thread) {
  int result = 0;
  SDL_WaitThread(reinterpret_cast<SDL_Thread *>(thread), &result);
  return result;
}

platformsem *createsem(uint32_t initial) {
  SDL_sem *sem = SDL_CreateSemaphore(initial);
  if (sem == nullptr) {
    report("createsem error");
    return nullptr;
  }
  return reinterpret_cast<platformsem *>(sem);
}

void waitsem(platformsem *sem) {
  fatalif(sem == nullptr, "waitsem: no semaphore");
  while (SDL_SemWait(sdlsem(sem)) != 0) {
  }
}

int postsem(platformsem *sem) {
  if (sem != nullptr && SDL_SemPost(sdlsem(sem)) == 0) return 0;
  report("postsem error");
  return -1;
}

void destroysem(platformsem *sem) {
  if (sem != nullptr) SDL_DestroySemaphore(sdlsem(sem));
}

// A negative time would become a huge unsigned delay, so it counts as 0.
void sleepms(int32_t ms) { SDL_Delay(ms < 0 ? 0 : static_cast<Uint32>(ms)); }
