// The guarded allocator: every heap block carries its length and guard bytes
// around the caller's data, so a release can prove the block intact.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int MEMHEADER = 8;   // 6 length bytes and two low guards
constexpr int MEMGUARDS = 10;  // header plus the two high guard bytes

extern std::atomic<int64_t> memused;   // bytes of caller data held
extern std::atomic<int64_t> mempeak;
extern std::atomic<int32_t> memallocs;
extern std::atomic<int32_t> memfrees;

// A new block of length uninitialised bytes; negative lengths and exhausted
// memory are fatal.
void *mymalloc(int64_t length);
// As mymalloc, but a failed system allocation returns nullptr silently, so that
// a cache can flush itself and retry.
void *mymalloc_nofail(int64_t length);
// Checks a live block and returns its data length; any damage is fatal.
int64_t mymemcheck(const void *p);
void myfree(void *p);
// The out-of-memory message of mymalloc for a request of length bytes.
void outofmemorymessage(int64_t length, char *buf, int size);
