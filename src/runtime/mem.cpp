#include "runtime/mem.h"
#include <cstdlib>
// PLACEHOLDER: being written.
std::atomic<int64_t> memused{0}, mempeak{0};
std::atomic<int32_t> memallocs{0}, memfrees{0};
void *mymalloc(int64_t length) { return static_cast<char *>(malloc(length + 10)) + 8; }
void *mymalloc_nofail(int64_t length) { return mymalloc(length); }
int64_t mymemcheck(const void *) { return 0; }
void myfree(void *p) { free(static_cast<char *>(p) - 8); }
