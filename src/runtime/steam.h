// The optional workshop wrapper library and the cached list of subscribed
// workshop items. The wrapper is loaded from the program's own folder when it
// is there; without it the list of the last run comes from the cache file.
#pragma once
#include <cstdint>

#include "runtime/fileutil.h"

constexpr int MAXWSITEMS = 200;
constexpr int WSPATH_SIZE = 1500;     // 1,499 characters kept
constexpr int WSFOLDER_SIZE = 2500;   // the folder buffer handed to the wrapper
constexpr int16_t WS_OTHER = 0;
constexpr int16_t WS_MOD = 2;         // a folder holding mod files
constexpr uint32_t STEAMAPPID = 2715730;
constexpr const char *STEAMLIBNAME = "quaybridge_osx.so";
constexpr const char *WSCACHENAME = "oldworkshop";
constexpr const char *MODEXTENSION = ".v5m";

struct wsitem {
  int16_t type;
  char path[WSPATH_SIZE];
};

extern wsitem wsitems[MAXWSITEMS];
extern int32_t wslast;       // highest index in use, -1 none
extern uint8_t steamloaded;  // all entry points bound
extern uint8_t steaminited;  // the wrapper's initialisation succeeded
// The folder the wrapper is loaded from; empty means the program's own.
extern char steamlibdir[FILEPATH_SIZE];

// The wrapper's entry points, valid while steamloaded is set.
struct steamentries {
  int (*init)(uint32_t appid);  // above 0 on success
  void (*deinit)();
  void (*runcallbacks)();
  int (*startcreateitem)();
  int (*createitemstatus)(int *legal, uint64_t *itemid);  // 0 pending, >0 created, <0 failed
  int (*updateitem)(uint64_t itemid, const char *title, const char *description, int visibility,
                    const char *folder, const char *banner, const char *changenote);
  int (*updateitemstatus)(int *legal);  // 0 pending, >0 done, <0 failed
  int (*uploadprogress)(uint64_t *processed, uint64_t *total);  // the upload phase
  int (*getsubeditems)(uint64_t *ids, int capacity);  // the number filled in
  int (*getsubediteminfo)(uint64_t id, uint64_t *value, char *folder, int size);  // non-zero: installed
};
extern steamentries steamapi;

// Binds and initialises the wrapper unless --nosteam, and fills wsitems from
// it (writing the cache) or, without it, from the cache.
void steamstartup();
// Shuts the wrapper down when it was initialised.
void steamshutdown();
