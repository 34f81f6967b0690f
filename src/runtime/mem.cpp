#include "runtime/mem.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "runtime/log.h"

std::atomic<int64_t> memused{0};
std::atomic<int64_t> mempeak{0};
std::atomic<int32_t> memallocs{0};
std::atomic<int32_t> memfrees{0};

constexpr int MEMLENGTHBYTES = 6;
constexpr int MEMGUARDA = 6;  // header position of the low guard that takes the freed mark
constexpr int MEMGUARDB = 7;
constexpr uint8_t GUARDLIVE = '1';
constexpr uint8_t GUARDFREED = '2';
// The header holds 48 bits of length; a longer request could not be checked
// again, so it is refused like one the system cannot meet.
constexpr int64_t MAXBLOCKLENGTH = (int64_t{1} << 48) - 1;
constexpr int OUTOFMEMORYTEXT_SIZE = 100;

namespace {

// Every block handed out and not yet released, with its length, and the
// last ones released: a block is looked up before any byte of it is read,
// so that a second release, or the release of something never handed out,
// reads no memory the program no longer owns.
// The table is never destroyed: loader threads may still take and release
// blocks while the program's exit runs the destructors of its statics.
std::mutex blocklock;
std::unordered_map<const void *, int64_t> &liveblocks = *new std::unordered_map<const void *, int64_t>;
constexpr int RELEASEDKEPT = 256;
struct releasedblock {
  const void *data;
  int64_t length;
};
releasedblock released[RELEASEDKEPT];
int releasednext = 0;

}  // namespace

static int64_t blocklength(const uint8_t *head) {
  int64_t length = 0;
  for (int i = MEMLENGTHBYTES - 1; i >= 0; i--) length = (length << 8) | head[i];
  return length;
}

static void countallocation(int64_t length) {
  int64_t used = memused.fetch_add(length) + length;
  int64_t peak = mempeak.load();
  while (used > peak && !mempeak.compare_exchange_weak(peak, used)) {
  }
  memallocs.fetch_add(1);
}

void outofmemorymessage(int64_t length, char *buf, int size) {
  int32_t usedmb = static_cast<int32_t>(memused.load() / 1048576);
  if (length >= 1048576) {
    snprintf(buf, size, "out of memory! %u MB wanted. Used: %d MB, %d:%d",
             static_cast<uint32_t>(length >> 20), usedmb, memallocs.load(), memfrees.load());
  } else {
    snprintf(buf, size, "out of memory! %d bytes wanted. Used: %d MB, %d:%d",
             static_cast<int32_t>(length), usedmb, memallocs.load(), memfrees.load());
  }
}

// A new block, or nullptr when the system has no memory for it.
static void *newblock(int64_t length) {
  if (length < 0) fatalexitf("bad mymalloc %d", static_cast<int32_t>(length));
  if (length > MAXBLOCKLENGTH) return nullptr;
  auto *head = static_cast<uint8_t *>(malloc(static_cast<size_t>(length) + MEMGUARDS));
  if (head == nullptr) return nullptr;
  for (int i = 0; i < MEMLENGTHBYTES; i++) head[i] = static_cast<uint8_t>(length >> (8 * i));
  head[MEMGUARDA] = GUARDLIVE;
  head[MEMGUARDB] = GUARDLIVE;
  head[MEMHEADER + length] = GUARDLIVE;
  head[MEMHEADER + length + 1] = GUARDLIVE;
  countallocation(length);
  {
    const std::lock_guard<std::mutex> hold(blocklock);
    liveblocks[head + MEMHEADER] = length;
    // A new block may lie where a released one lay.
    for (releasedblock &r : released)
      if (r.data == head + MEMHEADER) r.data = nullptr;
  }
  return head + MEMHEADER;
}

void *mymalloc(int64_t length) {
  void *p = newblock(length);
  if (p == nullptr) {
    char text[OUTOFMEMORYTEXT_SIZE];
    outofmemorymessage(length, text, sizeof text);
    fatalexit(text);
  }
  return p;
}

void *mymalloc_nofail(int64_t length) { return newblock(length); }

// The length of the live block, or -1 when p is none; a block released
// lately is reported by the length it had.
static int64_t livelength(const void *p) {
  int64_t releasedlength = -1;
  {
    const std::lock_guard<std::mutex> hold(blocklock);
    const auto live = liveblocks.find(p);
    if (live != liveblocks.end()) return live->second;
    for (const releasedblock &r : released)
      if (r.data == p) releasedlength = r.length;
  }
  const auto shown = static_cast<int32_t>(static_cast<uint32_t>(releasedlength));
  if (releasedlength >= 0) fatalexitf("myfree: freeing already freed memory [%d]", shown);
  fatalexit("myfree: no such mem block");
}

int64_t mymemcheck(const void *p) {
  if (p == nullptr) fatalexit("mymemcheck: adr==0");
  const int64_t known = livelength(p);
  const uint8_t *data = static_cast<const uint8_t *>(p);
  const uint8_t *head = data - MEMHEADER;
  int64_t length = blocklength(head);
  // Messages name the length by its low 32 bits.
  auto shown = static_cast<int32_t>(static_cast<uint32_t>(length));
  // A length other than the one handed out is damage below the data; the
  // high guards are read only where the block really ends.
  if (head[MEMGUARDA] == GUARDLIVE && head[MEMGUARDB] == GUARDLIVE && length == known) {
    if (data[length] == GUARDLIVE && data[length + 1] == GUARDLIVE) return length;
    fatalexitf("myfree: corrupted mem block (high) [%d]", shown);
  }
  if (head[MEMGUARDA] == GUARDFREED) fatalexitf("myfree: freeing already freed memory [%d]", shown);
  // The first bytes are shown only where the block really holds them.
  if (length < 8 || known < 8) fatalexitf("myfree: corrupted mem block (low) [%d]", shown);
  fatalexitf("myfree: corrupted mem block (low) [%d: %d,%d,%d,%d,%d,%d,%d,%d]", shown, data[0], data[1],
             data[2], data[3], data[4], data[5], data[6], data[7]);
}

void myfree(void *p) {
  if (p == nullptr) fatalexit("myfree: adr==0");
  int64_t length = mymemcheck(p);
  uint8_t *head = static_cast<uint8_t *>(p) - MEMHEADER;
  // Released memory goes back to the system at once; the block is
  // remembered for a while, so that a second release names the fault.
  head[MEMGUARDA] = GUARDFREED;
  {
    const std::lock_guard<std::mutex> hold(blocklock);
    liveblocks.erase(p);
    released[releasednext] = {p, length};
    releasednext = (releasednext + 1) % RELEASEDKEPT;
  }
  free(head);
  memused.fetch_sub(length);
  memfrees.fetch_add(1);
}
