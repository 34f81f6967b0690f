#include "runtime/steam.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include "runtime/dirs.h"
#include "runtime/fileio.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/settings.h"

wsitem wsitems[MAXWSITEMS];
int32_t wslast = -1;
uint8_t steamloaded = 0;
uint8_t steaminited = 0;
char steamlibdir[FILEPATH_SIZE];
steamentries steamapi;

static void *steamlib = nullptr;

// Looked up in this order; the first one missing is named in the warning.
static const char *const entrynames[] = {
    "steam_init",           "steam_deinit",          "steam_runcallbacks",     "steam_startcreateitem",
    "steam_createitemstatus", "steam_updateitem",    "steam_updateitemstatus", "steam_uploadprogress",
    "steam_getsubeditems",  "steam_getsubediteminfo",
};
constexpr int STEAMENTRIES = sizeof entrynames / sizeof entrynames[0];
static const char *const missingwarnings[STEAMENTRIES] = {
    "Failed to load steam_init()\n",          "Failed to load steam_deinit()",
    "Failed to load steam_runcallbacks()",    "Failed to load steam_startcreateitem()",
    "Failed to load steam_createitemstatus()", "Failed to load steam_updateitem()",
    "Failed to load steam_updateitemstatus()", "Failed to load steam_uploadprogress()",
    "Failed to load steam_getsubeditems()",   "Failed to load steam_getsubediteminfo()",
};

// The folder of the running program: the wrapper is taken from there only,
// never from the library search path.
static void programfolder(char *folder, int size) {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
  } else if (realpath(filename_exe, exe) == nullptr) {
    snprintf(exe, sizeof exe, "%s", filename_exe);
  }
  char *slash = strrchr(exe, '/');
  if (slash) *slash = 0;
  snprintf(folder, size, "%s", slash ? exe : ".");
}

template <typename fn>
static void bindentry(fn *&entry, void *address) {
  entry = reinterpret_cast<fn *>(address);
}

// 0 when the library is loaded with all its entry points, -1 when it cannot
// be loaded, -2 when an entry point is missing.
static int bindwrapper() {
  char folder[FILEPATH_SIZE], path[FILEPATH_SIZE + 64];
  if (steamlibdir[0]) {
    snprintf(folder, sizeof folder, "%s", steamlibdir);
  } else {
    programfolder(folder, sizeof folder);
  }
  snprintf(path, sizeof path, "%s/%s", folder, STEAMLIBNAME);
  steamlib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (steamlib == nullptr) {
    logdebug1("***** Failed to load quaybridge.so\n");
    return -1;
  }
  void *address[STEAMENTRIES];
  for (int k = 0; k < STEAMENTRIES; k++) {
    address[k] = dlsym(steamlib, entrynames[k]);
    if (address[k] == nullptr) {
      logwarning("%s", missingwarnings[k]);
      dlclose(steamlib);
      steamlib = nullptr;
      return -2;
    }
  }
  bindentry(steamapi.init, address[0]);
  bindentry(steamapi.deinit, address[1]);
  bindentry(steamapi.runcallbacks, address[2]);
  bindentry(steamapi.startcreateitem, address[3]);
  bindentry(steamapi.createitemstatus, address[4]);
  bindentry(steamapi.updateitem, address[5]);
  bindentry(steamapi.updateitemstatus, address[6]);
  bindentry(steamapi.uploadprogress, address[7]);
  bindentry(steamapi.getsubeditems, address[8]);
  bindentry(steamapi.getsubediteminfo, address[9]);
  steamloaded = 1;
  return 0;
}

static void cachepath(char *path, int size) {
  snprintf(path, size, "%s/%s", filepath_save, WSCACHENAME);
}

// Only the installed items are kept; mod folders are marked as such.
static void listsubscriptions() {
  uint64_t ids[MAXWSITEMS];
  int n = steamapi.getsubeditems(ids, MAXWSITEMS);
  logdebug1("Found %d subscribed workshop items\n", n);
  if (n > MAXWSITEMS) n = MAXWSITEMS;
  for (int i = 0; i < n; i++) {
    uint64_t value = 0;
    char folder[WSFOLDER_SIZE] = "";
    if (!steamapi.getsubediteminfo(ids[i], &value, folder, WSFOLDER_SIZE)) {
      logdebug1("Item nbr %d (%d) is not installed yet\n", i, static_cast<int>(ids[i]));
      continue;
    }
    folder[WSFOLDER_SIZE - 1] = 0;
    logdebug1("Item %d installed on '%s'\n", i, folder);
    const bool added = wslast < MAXWSITEMS - 1;
    if (added) {
      wslast++;
      wsitems[wslast].type = WS_OTHER;
      snprintf(wsitems[wslast].path, WSPATH_SIZE, "%s", folder);
    }
    if (countfileswithext(folder, MODEXTENSION, MODEXTENSION) > 0) {
      logdebug1("  it's a mod\n");
      if (added) wsitems[wslast].type = WS_MOD;
    } else {
      logdebug1("  it's something unknown\n");
    }
  }
}

// The whole cache fits this buffer (the count, then a kind and a path with
// its end byte per item), so nothing reaches the disc before the file is
// closed and a full disc shows only there.
static char cachebuffer[4 + MAXWSITEMS * (2 + WSPATH_SIZE)];

// The cache mirrors the last listing; an empty one leaves no file, and one
// that cannot be written whole is removed rather than left cut short.
static void writecache() {
  char path[FILEPATH_SIZE + 32];
  cachepath(path, sizeof path);
  if (wslast < 0) {
    remove(path);
    return;
  }
  FILE *f = openplainfile(path, "wb");
  if (f == nullptr) {
    logdebug1("swi: failed to create '%s'\n", path);
    return;
  }
  setvbuf(f, cachebuffer, _IOFBF, sizeof cachebuffer);
  put_int32(wslast, f);
  for (int k = 0; k <= wslast; k++) {
    put_int16(wsitems[k].type, f);
    put_string(wsitems[k].path, f);
  }
  const bool failed = ferror(f) != 0;
  if (fclose(f) != 0 || failed) {
    remove(path);
    logdebug1("swi: failed to write '%s'\n", path);
  }
}

static void readcache() {
  char path[FILEPATH_SIZE + 32];
  cachepath(path, sizeof path);
  // Only a plain file: a pipe or device there would hold the start for ever.
  FILE *f = openplainfile(path, "rb");
  if (f == nullptr) {
    logdebug1("loaded 0 workshop items\n");
    return;
  }
  int32_t count = 0;
  get_int32(f, &count);
  // The table holds 200 entries; any more in the file are not read.
  if (count >= MAXWSITEMS) count = MAXWSITEMS - 1;
  for (int32_t k = 0; k <= count; k++) {
    get_int16(f, &wsitems[k].type);
    if (get_string(f, wsitems[k].path, WSPATH_SIZE) < 0) {
      // A broken cache would stop every later start as well.
      fclose(f);
      remove(path);
      fatalexitf("getnstring %d failed", WSPATH_SIZE);
    }
    wslast = k;
  }
  fclose(f);
  logdebug1("loaded %d workshop items\n", wslast + 1);
}

void steamstartup() {
  exithook_workshop = steamshutdown;
  wslast = -1;
  if (!nosteam) {
    logdebug1("Start steam wrapper\n");
    if (!steaminited) {
      const int code = steamloaded ? 0 : bindwrapper();
      if (code < 0) {
        logdebug1("Failed to setup quaybridge: %d\n", code);
      } else {
        const int result = steamapi.init(STEAMAPPID);
        if (result > 0) {
          steaminited = 1;
        } else {
          logwarning("steam_init failed: %d\n", result);
        }
      }
    }
  }
  if (steaminited) {
    listsubscriptions();
    writecache();
  } else {
    readcache();
  }
}

void steamshutdown() {
  if (!steaminited) return;
  steamapi.deinit();
  steaminited = 0;
}
