// Threads and counting semaphores of the platform library, behind handles so
// that their users never include it. Every thread of the program starts here.
#pragma once
#include <cstdint>

struct platformthread;
struct platformsem;

// Starts fn(arg) on a new thread named "mythread_sdl2"; nullptr after printing
// "createthread error" when the platform refuses.
platformthread *createthread(int (*fn)(void *), void *arg);
// Waits for the thread to end and returns fn's result; the handle is gone after.
int waitthread(platformthread *thread);

// A counting semaphore; nullptr after printing "createsem error".
platformsem *createsem(uint32_t initial);
// Takes one count, waiting while it is 0 and retrying while the wait fails.
// A semaphore that was never created could never be taken: that is fatal.
void waitsem(platformsem *sem);
// Counts up: 0, or -1 after printing "postsem error".
int postsem(platformsem *sem);
void destroysem(platformsem *sem);

void sleepms(int32_t ms);
