#include "runtime/dirs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"

char filepath_data[FILEPATH_SIZE];
char filepath_save[FILEPATH_SIZE];
char filepath_maps[FILEPATH_SIZE];
char filepath_batmaps[FILEPATH_SIZE];
char filepath_mods[FILEPATH_SIZE];
char filepath_oldipadr[FILEPATH_SIZE];
char filepath_savegames[FILEPATH_SIZE];
char filepath_gamelogs[FILEPATH_SIZE];
char filepath_temp[FILEPATH_SIZE];
char filename_exe[FILEPATH_SIZE];

// Files that other parts of the program leave in the temporary directory.
// The automatic mode's save lives here too, with the hidden file its next
// save is written into, so an unattended game leaves no folder behind.
constexpr std::array<const char *, 13> TEMPFILES = {
    "tmp_np",   "tmp_shom.vcr", "tmp_cbat.vcr", "tmp_befbat.vcrs", "tmp_aftbat.vcrs", "tmp_turn.vcr", "tmp_myturn.vcr",
    "tmp_my2h", "tmp_ingt",     "tmp_turn",     "tmp_2h",          "autorunsave",     ".autorunsave"};

constexpr int TEMPSPACEBLOCK = 1000;
constexpr int TEMPSPACEBLOCKS = 100000;  // 100,000,000 bytes in all
constexpr int TEMPSPACETRIES = 12;

constexpr int TEMPDIRTRIES = 1000;  // numbers drawn for a free temporary folder name

// A cut path could also name one folder for two purposes.
void checkpathfits(int len, const char *path) {
  if (len < 0 || len >= FILEPATH_SIZE - 1)
    fatalexitf("Path too long (at most %d characters): '%s'", FILEPATH_SIZE - 2, path);
}

// The path expanded in place, stopping the program when it was cut.
static void expandwhole(char *dst) {
  bool cut = false;
  const int len = expandpath(dst, &cut);
  checkpathfits(cut ? FILEPATH_SIZE : len, dst);
}

static void setpath(char *dst, const char *value) {
  checkpathfits(snprintf(dst, FILEPATH_SIZE, "%s", value), dst);
  expandwhole(dst);
}

static void setsubpath(char *dst, const char *parent, const char *name) {
  checkpathfits(snprintf(dst, FILEPATH_SIZE, "%s/%s", parent, name), dst);
  expandwhole(dst);
}

// Creates a directory with its missing parents; the program cannot run without it.
static void makedirorexit(const char *path, const char *what) {
  if (mymkdir(path) < 0) fatalexitf("Failed to create %s dir '%s'", what, path);
}

static bool isdatadir(const char *dir) { return fileexistsf("%s/terrain.trs", dir); }

void finddatadir() {
  const char *env = getenv("VRK5_DATA");
  setpath(filepath_data, env ? env : "./data");
  if (isdatadir(filepath_data)) return;
  setpath(filepath_data, "vrk5.app/Contents/Resources/data");
  if (isdatadir(filepath_data)) return;
  // The folder the program lies in (the whole path when it names no folder).
  char exedir[FILEPATH_SIZE];
  snprintf(exedir, sizeof exedir, "%s", filename_exe);
  char *sep = nullptr;
  for (char *c = exedir; *c; c++) {
    if (*c == '/' || *c == '\\') sep = c;
  }
  if (sep) *sep = 0;
  setsubpath(filepath_data, exedir, "data");
  if (isdatadir(filepath_data)) return;
  setsubpath(filepath_data, exedir, "../Resources/data");
  // The last place is taken untested; without the game's data the start
  // fails later on a file of it, so the way to the data is told here.
  if (!isdatadir(filepath_data))
    logwarning("No data folder holding terrain.trs was found; set VRK5_DATA to the game's data folder (using '%s')\n",
               filepath_data);
}

void makesavedirs() {
  const char *env = getenv("VRK5_SAVE");
  char wanted[FILEPATH_SIZE];
  setpath(wanted, env ? env : "~/.vrk5");
  snprintf(filepath_save, FILEPATH_SIZE, "%s", wanted);
  if (mymkdir(filepath_save) < 0) {
    setpath(filepath_save, "vrk5fallback");
    if (mymkdir(filepath_save) < 0) fatalexitf("Failed to create save dir '%s'", wanted);
    logdebug1("*** Failed to create save dir '%s', using '%s' as fallback\n", wanted, filepath_save);
  }
  setsubpath(filepath_maps, filepath_save, "maps");
  makedirorexit(filepath_maps, "map");
  setsubpath(filepath_batmaps, filepath_data, "batmaps");
  makedirorexit(filepath_batmaps, "batmap");
  setsubpath(filepath_mods, filepath_save, "mods");
  makedirorexit(filepath_mods, "mods");
  setsubpath(filepath_oldipadr, filepath_save, "oldipadr");
  setsubpath(filepath_savegames, filepath_save, "saves");
  makedirorexit(filepath_savegames, "savegame");
  setsubpath(filepath_gamelogs, filepath_save, "gamelogs");
}

// The folder under which the private temporary directory goes.
static void choosetempbase(char *base) {
  if (getenv("XDG_RUNTIME_DIR")) {
    setpath(base, "%XDG_RUNTIME_DIR%");
    if (tempspacetest(base)) return;
    logwarning("Not enough space on '%s', use something else\n", base);
  }
  if (direxistsf("/ramdisk")) {
    logwarning("lobbyserver %d\n", lobbyservermode);
    setpath(base, "/ramdisk");
    if (tempspacetest(base)) return;
    logwarning("Not enough space on '%s', use something else\n", base);
  }
  setpath(base, "/tmp");
  if (getenv("TEMP")) setpath(base, "%TEMP%");
  if (getenv("TMP")) setpath(base, "%TMP%");
}

void maketempdir() {
  char base[FILEPATH_SIZE];
  choosetempbase(base);
  // The name is made in a buffer of its own: the exit routine cleans up
  // whatever filepath_temp names, which must never be another folder.
  char name[FILEPATH_SIZE];
  int tries = 0;
  do {
    if (++tries > TEMPDIRTRIES) fatalexitf("Failed to create temp dir '%s'", name);
    // Two statements, so that the game generator draws before rand().
    uint32_t draw = rnddraw();
    int32_t n = static_cast<int32_t>(draw % 100000);
    n += rand() % 100000;
    checkpathfits(snprintf(name, sizeof name, "%s/vrk5_%d", base, n), name);
  } while (direxistsf("%s", name));
  snprintf(filepath_temp, FILEPATH_SIZE, "%s", name);
  makedirorexit(filepath_temp, "temp");
  char marker[FILEPATH_SIZE];
  snprintf(marker, sizeof marker, "%s/tmp_ingt", filepath_temp);
  savefile(marker, "inget", 5);
}

void setupdirs() {
  finddatadir();
  makesavedirs();
  maketempdir();
}

void cleanuptemp() {
  char path[FILEPATH_SIZE];
  if (filepath_temp[0] && direxistsf("%s", filepath_temp)) {
    for (const char *name : TEMPFILES) {
      snprintf(path, sizeof path, "%s/%s", filepath_temp, name);
      remove(path);
    }
    // Fails, and leaves the directory, when anything else is still in it.
    rmdir(filepath_temp);
  }
  if (lobbygame && port > 0 && filepath_save[0]) {
    snprintf(path, sizeof path, "%s/ports/%d_fin", filepath_save, port);
    savetextfile(path, "finished");
  }
}

namespace {

// The temporary files and their folder by whole paths, worked out before an
// interrupt may come: its handler may only make system calls.
char interruptpaths[TEMPFILES.size()][FILEPATH_SIZE + 32];
char interruptfolder[FILEPATH_SIZE];

void removetempandstop(int sig) {
  for (const char *path : interruptpaths)
    if (path[0]) unlink(path);
  if (interruptfolder[0]) rmdir(interruptfolder);
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void cleantemponinterrupt() {
  for (size_t k = 0; k < TEMPFILES.size(); k++)
    snprintf(interruptpaths[k], sizeof interruptpaths[k], "%s/%s", filepath_temp, TEMPFILES[k]);
  snprintf(interruptfolder, sizeof interruptfolder, "%s", filepath_temp);
  struct sigaction act {};
  act.sa_handler = removetempandstop;
  sigemptyset(&act.sa_mask);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &act, nullptr);
}

void ensuretempdir() {
  if (direxistsf("%s", filepath_temp)) return;
  logwarning("***** Warning: temp file directory had been deleted, recreating (%s)\n", filepath_temp);
  makedirorexit(filepath_temp, "temp");
}

int tempspacetest(const char *dir) {
  char probe[FILEPATH_SIZE];
  FILE *f = nullptr;
  // "x": never take over a file that is already there.
  for (int i = 0; i < TEMPSPACETRIES && f == nullptr; i++) {
    snprintf(probe, sizeof probe, "%s/tmpfile_twk_%d", dir, rand() % 1000000);
    f = fopen(probe, "wbx");
  }
  if (f == nullptr) return 0;
  static const uint8_t zeros[TEMPSPACEBLOCK] = {};
  int room = 1;
  for (int i = 0; i < TEMPSPACEBLOCKS && room; i++) {
    if (fwrite(zeros, 1, TEMPSPACEBLOCK, f) < TEMPSPACEBLOCK) room = 0;
  }
  // The last buffered block reaches the disk only here.
  if (fclose(f) != 0) room = 0;
  remove(probe);
  return room;
}

// One part of the release number, kept within what an int holds.
static int64_t releasepart(const char *s, char **end) {
  return std::clamp<long>(strtol(s, end, 10), INT32_MIN, INT32_MAX);
}

int osreleasenumber(const char *line) {
  const char *p = line;
  while (*p && !isdigit(static_cast<unsigned char>(*p))) p++;
  if (*p == 0) {
    puts("*** no number in kern.osrelease");
    return -1;
  }
  char *end = nullptr;
  int64_t major = releasepart(p, &end);
  int64_t minor = 0;
  int64_t patch = 0;
  if (*end == '.') {
    minor = releasepart(end + 1, &end);
    if (*end == '.') patch = releasepart(end + 1, &end);
  }
  return static_cast<int>(std::clamp<int64_t>(major * 10000 + minor * 100 + patch, INT32_MIN, INT32_MAX));
}

int osversion(char *buf, int size) {
  if (buf && size > 0) memset(buf, 0, size);
  utsname names;
  if (uname(&names) != 0) {
    puts("uname failed");
    return -1;
  }
  if (buf && size > 0) snprintf(buf, size, "%s", names.release);
  return osreleasenumber(names.release);
}
