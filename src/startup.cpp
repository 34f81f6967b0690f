/*
 * Takes the program from its first call to one running mode. vrk5main installs the hooks, layers
 * the settings, opens display and sound, prepares and checks the compiled-in tables, lays the mods
 * over them and hands control to dispatch, which does not come back. The steps share global state,
 * such as textonly, the mod table and loadgamename, so their order matters: later steps read what
 * earlier ones have set. A mode ends through fatalexit or goes on to the main menu.
 */
#include "startup.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <unistd.h>

#include "battle/advance.h"
#include "battle/battlestate.h"
#include "battle/roundactions.h"
#include "classes/classdata.h"
#include "classes/players.h"
#include "content/editors.h"
#include "content/mods.h"
#include "gui/guiart.h"
#include "gui/sprites.h"
#include "mapview/background.h"
#include "net/netclient.h"
#include "net/savegame.h"
#include "runtime/bgload.h"
#include "runtime/config.h"
#include "runtime/dirs.h"
#include "gui/display.h"
#include "runtime/image.h"
#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sounddevice.h"
#include "runtime/steam.h"
#include "runtime/switches.h"
#include "tablechecks.h"
#include "runtime/textutil.h"
#include "runtime/uihooks.h"
#include "screens/mainmenu.h"
#include "turn/gameloop.h"
#include "magic/rituals.h"
#include "magic/squareactions.h"
#include "units/checker.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/terrainsprites.h"

// Proves early that the C library reads %lld at full width. 69864805717 is 0x1044445555, more than
// 32 bits hold; a reader that stored only the low half would leave 44445555 with a high half of 0,
// and the fatal text shows both halves in hex.
static void selftest64() {
  long long v = 0;
  if (sscanf("69864805717", "%lld", &v) != 1 || v != 69864805717LL)
    fatalexitf("scanf 64 bit failed (%x %x)", static_cast<unsigned>(static_cast<uint64_t>(v) >> 32),
               static_cast<unsigned>(v & 0xffffffffu));
}

static void logstartup() {
  char os[256];
  int osnr = osversion(os, sizeof os);
  // Cuts blanks and line ends off the tail, so that a trailing line break cannot split the log
  // line.
  for (int n = static_cast<int>(strlen(os)); n > 0 && strchr(" \t\n\r", os[n - 1]); n--) os[n - 1] = 0;
  logdebug1("-- Vrk %s starting --\n", VERSIONTEXT);
  logdebug1("OS version: %d '%s',  RAM %d MB\n", osnr, os, 0);
  logdebug1("filepath_data: '%s'\n", filepath_data);
  logdebug1("filepath_batmaps: '%s'\n", filepath_batmaps);
  logdebug1("filepath_temp: '%s'\n", filepath_temp);
  logdebug1("filepath_mods: '%s'\n", filepath_mods);
  logdebug1("filepath_save: '%s'\n", filepath_save);
  logdebug1("filepath_savegames: '%s'\n", filepath_savegames);
  logdebug1("filepath_gamelogs: '%s'\n", filepath_gamelogs);
  logdebug1("filename_exe: '%s'\n", filename_exe);
}

static void logdate() {
  char buf[32];
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  // Going through text spares the corrections that the raw fields need: tm counts years from 1900
  // and months from 0, while %Y:%m writes January as 01, read back as 1.
  strftime(buf, sizeof buf, "%Y:%m", &local);
  int year = 0, month = 0;
  sscanf(buf, "%d:%d", &year, &month);
  logdebug1("date: %d %d\n", year, month);
}

// Hands every folder of the mods folder to the mod finder. "." and ".." are
// searched too, so mod files lying in the mods folder itself or in the save
// folder above it are found.
static void findmodsin(const char *entriesdir, const char *searchdir) {
  DIR *d = opendir(entriesdir);
  if (!d) fatalexitf("Failed to open mod directory '%s'", entriesdir);
  while (dirent *e = readdir(d)) {
    if (e->d_name[0] == 0) continue;
    char path[FILEPATH_SIZE];
    snprintf(path, sizeof path, "%s/%s", searchdir, e->d_name);
    // Plain files are passed over; findamod gets directories only.
    if (direxistsf("%s", path)) findamod(path);
  }
  closedir(d);
}

// Bubble sort in place, repeated until a pass swaps nothing. Swapping only on strictly greater
// keeps mods of equal name in the order found and lets the loop end.
static void sortmods() {
  // Byte-wise on signed characters: names with bytes of 128 and above sort first.
  for (bool swapped = true; swapped;) {
    swapped = false;
    // modlast is the last used index, so neither an empty table (-1) nor a single mod (0) enters
    // the loop.
    for (int k = 0; k < modlast; k++) {
      const signed char *a = reinterpret_cast<const signed char *>(modtab[k].name);
      const signed char *b = reinterpret_cast<const signed char *>(modtab[k + 1].name);
      while (*a && *a == *b) a++, b++;
      // The bytes at the first difference, or at the shared end, decide. "Ab" stands before "Abc"
      // because 0 is less than 'c', but after "Ab" followed by byte 0xC3, which counts as -61.
      if (*a > *b) {
        modrec tmp = modtab[k];
        modtab[k] = modtab[k + 1];
        modtab[k + 1] = tmp;
        swapped = true;
      }
    }
  }
}

// Fills, sorts and parses the mod table, then runs the enabled mods. Sorting must come before
// parsing, since parsemod is given an index and sorting moves the records. Lobby games and lobby
// servers skip the local and Workshop mods; a lobby game with a loadgamename takes the server's
// copies instead.
static void findallmods() {
  logdebug1("findallmods\n");
  modlast = -1;
  if (!lobbygame && !lobbyservermode) {
    findmodsin(filepath_mods, filepath_mods);
    for (int k = 0; k <= wslast; k++)
      if (wsitems[k].type == 2) findamod(wsitems[k].path);
  }
  if (lobbygame && loadgamename[0]) {
    char srvmods[FILEPATH_SIZE];
    snprintf(srvmods, sizeof srvmods, "%s/srvmods_%s", filepath_savegames, loadgamename);
    logdebug1("Finding lobbygames mods in '%s'\n", srvmods);
    // The server's copies of the game's mods lie in their own folders there.
    if (direxistsf("%s", srvmods)) findmodsin(srvmods, srvmods);
  }
  sortmods();
  logdebug1("findallmods, parse %d mods\n", modlast + 1);
  // Raised for the parse alone and lowered before the enabled mods run.
  moderrorstolog = 1;
  for (int k = 0; k <= modlast; k++) parsemod(k, 1);
  moderrorstolog = 0;
  loadconfig(2);
  // Only adds to what is enabled and switches nothing off. A name that matches no mod is skipped,
  // and of several mods with one name the first in sorted order is taken.
  for (int n = 0; n < loadmodcount; n++)
    for (int k = 0; k <= modlast; k++)
      if (strcmp(modtab[k].name, loadmods[n]) == 0) {
        modtab[k].enabled = 1;
        break;
      }
  runenabledmods(2);
}

static void runbenchmark() {
  logdebug1("Running benchmark, quality %d\n", gfxquality);
  frametime = 0;
  int32_t t0 = msclock();
  char path[FILEPATH_SIZE];
  snprintf(path, sizeof path, "%s/bench", filepath_data);
  if (load(path, 0) == 0) fatalexit("failed to load benchmark");
  laddat = 1;
  printf("load time %d ms\n", msclock() - t0);
  int32_t t1 = msclock();
  start(0);
  int32_t ms = msclock() - t1;
  // Keeps the divisor at 1 or more, as benchframes may be 0. A part that took 120 ms over 60
  // frames prints as 2000 us.
  int n = benchframes < 2 ? 1 : benchframes;
  printf("benchparts: %d frames\n", benchframes);
  for (int k = 0; k < DRAWPARTS; k++) printf("[%d] = %d us\n", k, benchpartms[k] * 1000 / n);
  printf("framecount %d, time %d ms, fps %.2f\n", framecount, ms, ms > 0 ? framecount / (ms * 0.001) : 0.0);
  fflush(stdout);
}

// The order of the tests is the precedence when several modes are set: the benchmark beats the
// rest, and servers and clients beat autorun.
[[noreturn]] static void dispatch() {
  if (benchmarkmode) {
    runbenchmark();
    fatalexit("");
  }
  loadbgoverlays();
  if (lobbyservermode) fatalexit("");
  if (lobbyclientmode) {
    netlobbyconnect();
    fatalexit("");
  }
  if (servermode) {
    setupserver();
    fatalexit("");
  }
  if (clientmode) {
    netclient();
    fatalexit("");
  }
  if (autorun) {
    laddat = 0;
    start(0);
    fatalexit("");
  }
  // Must stay below the server, client and autorun branches, which text-only runs may use, and
  // above the editors and the menu, which it keeps them from.
  if (textonly) {
    logwarning("--textonly can only be used for servers.\n");
    fatalexit("");
  }
  if (batmapeditormode) {
    batmapeditor();
    fatalexit("");
  }
  if (mapeditormode) {
    mapeditor();
    fatalexit("");
  }
  // When start returns, control falls through to the tests below: the menu opens if loadgamename
  // is empty, else that game is loaded.
  if (newgameflag) {
    laddat = 0;
    start(0);
  }
  if (loadgamename[0] == 0) mainmenu();
  if (load(loadgamename, 0) > 0) {
    laddat = 1;
    bc("loaded start", 100);
    start(0);
    // mainmenu does not return, so the failure box below is reached only when load gives 0 or
    // less.
    mainmenu();
  }
  boxmsg("Failed to load '%s'", loadgamename);
  fatalexit("");
}

// The hook to this is installed before the command line is parsed, long before start-up's own
// initrituals call, so the listing makes that call itself.
static void listmissingdescriptions() {
  initrituals();
  countmissingdescr();
}

// The services above the base layer hand it what it must reach of them: the
// exit routine's network steps, the listings that switches ask for and the
// battle round's movement, cloud and wall steps.
static void installhooks() {
  installnethooks();
  installbattlemoves();
  installbattleactions();
  installmodlist();
  installsquareactions();
  missingdescrhook = listmissingdescriptions;
}

void vrk5main(int argc, char **argv) {
  installhooks();
  // Nothing is logged before the command line sets the level.
  debuglevel = 0;
  // The lowest layer of the settings: the stored ones and then the command line go over it, so
  // these calls must keep their order.
  setdefaultsettings();
  selftest64();
  initlookuptables();
  seedrandomgenerators();

  // Directories, the stored settings, then the command line over them.
  snprintf(filename_exe, sizeof filename_exe, "%s", argc > 0 ? argv[0] : "");
  setupdirs();
  loadconfig(1);
  parsecommandline(argc - 1, argv + 1);
  if (textonly) cleantemponinterrupt();
  if (autorun) logstamp = 1;
  logstartup();

  // Display, sound and the drawing caches.
  setdefaultguiart(filepath_data);
  bgload_init();
  createimagecachelock();
  initsprfiles(filepath_data);
  if (!textonly) {
    displaystartup();
    // The map view's overlay pictures start loading with the first frame.
    loadbgoverlays();
  }
  normaliseuiscale();
  // Overrides whatever device the settings chose, so the next test skips sound_init in text-only
  // mode.
  if (textonly) sounddevice = 0;
  if (sounddevice > 0) sound_init();
  logdate();
  emptybgcaches();

  // The compiled-in tables and their checks.
  if (!textonly) CacheTRSFile(SPRFILE_ITEM);
  setupitemsprites(sprfile[SPRFILE_ITEM], sprfilelen[SPRFILE_ITEM]);
  CacheTRSFile(SPRFILE_MONSTER);
  resolvespritelabels(sprfile[SPRFILE_MONSTER], sprfilelen[SPRFILE_MONSTER]);
  CacheTRSFile(SPRFILE_TERRAIN);
  initterrain(sprfile[SPRFILE_TERRAIN], sprfilelen[SPRFILE_TERRAIN]);
  countclasses();
  // Taken before the mods run, so classorig keeps the compiled-in classes.
  memcpy(classorig, classtab, sizeof classorig);
  initrituals();
  initbattledefaults();
  pathfindmode = 0;
  // -1 is the last index of an empty table, so loops that run up to and including it do nothing.
  unitlast = -1;
  comlast = -1;
  initplayerdefaults();
  bc("geninit", debuglevel);
  // Must run before findallmods: the checks compare compiled-in names, and a row renamed by a mod
  // would end the program.
  tablechecks();
  if (asciiclasses) {
    dumpasciiclasses();
    fatalexit("");
  }

  // Workshop items, pristine tables, then the mods over them.
  steamstartup();
  // Has to precede findallmods; copies taken later would already carry the mods' changes.
  takepristinecopies();
  findallmods();
  if (clicksound) clicksound1 = clicksound2 = 1;
  if (!textonly) setbackgroundparams();
  dispatch();
}
