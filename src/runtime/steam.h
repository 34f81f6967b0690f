// The optional workshop wrapper library and the cached list of subscribed
// workshop items.
#pragma once
#include <cstdint>

constexpr int MAXWSITEMS = 200;
constexpr int WSPATH_SIZE = 1500;

struct wsitem {
  int16_t type;  // 0 not a mod, 2 a mod folder
  char path[WSPATH_SIZE];
};

extern wsitem wsitems[MAXWSITEMS];
extern int32_t wslast;       // highest index in use, -1 none
extern uint8_t steamloaded;  // all entry points bound
extern uint8_t steaminited;  // the wrapper's initialisation succeeded

// Binds the wrapper when present and fills wsitems (from the wrapper, or from
// the cache of an earlier run).
void steamstartup();
// Shuts the wrapper down when it was initialised.
void steamshutdown();
