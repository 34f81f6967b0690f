/*
 * Holds the storage of the settings and the one function that gives them their defaults. The
 * variables are plain globals without locking, read and written directly by whoever includes the
 * header. Because setdefaultsettings overwrites what is there, it has to run before the
 * configuration file and the command line are applied.
 */
#include "runtime/settings.h"

#include <cstring>

// Without initialisers these start as zero, which for many is a real choice (windowmode 0 is a
// window, aidelay 0 is no delay) and not the default. A new setting therefore needs a line in
// setdefaultsettings too.
int32_t windowmode, fullscreenw, fullscreenh, windoww, windowh, displaynumber, maxtexsize;
int32_t fadeeffects, texfiltering, guiopacity, gfxquality, padmode, frametime;
float textscale;
int32_t multisample, glfinish;
uint8_t noglext, nothread;

int32_t randommapw, randommaph, clusterstart, cmdsociety, cmdnorthpart, cmdsouthpart, wilder;
uint8_t twopteams, commoncause, nocitynames, subsoc, uniqueclasses;
char loadmapname[PATH_SIZE];

int32_t showindeps, showspecind, showallies, showstupids, showtips, aidelay, movedelay;
int32_t tokenstats, defbatspeed, scoregraphs, autosave, endturnwarning, nextcomselect;
int32_t movesystem, keymovement, benchmarktime;
uint8_t autorun, continuegame, nofastexit, noedgescroll, clicksound;
uint8_t battlereports, noturnsound, nonametags, nogamepad, renamecoms;
uint8_t noevents, dumpmouse, dumpfights;
char gamelogname[PATH_SIZE];

int32_t sounddevice, randpitch, fxvol, musicvol, deadzone;

uint8_t textonly, servermode, clientmode, batmapeditormode, mapeditormode;
uint8_t newgameflag, benchmarkmode, lobbyservermode, lobbyclientmode;
uint8_t seclobby, lobbygame, asciiclasses, nochecks, nosteam, nomods, noturnintoai;
// Runtime state more than a setting: setdefaultsettings leaves it alone, so its starting value is
// given here.
uint8_t batshow = 0;

char serveradr[SERVERADR_SIZE];
int32_t port;
char lgmsg[LGMSG_SIZE];
char lgpwd[LGPWD_SIZE];
char loadmods[MAXLOADMODS][MODNAME_SIZE];
int32_t loadmodcount;
char loadgamename[PATH_SIZE];

void setdefaultsettings() {
  windowmode = 1;
  // Negative sizes cannot be real ones, so they serve as marks for a size still to be worked out.
  fullscreenw = fullscreenh = -2;
  windoww = windowh = -3;
  displaynumber = -1;
  maxtexsize = -1;
  fadeeffects = 1;
  texfiltering = 3;
  guiopacity = 85;
  gfxquality = 12;
  padmode = -1;
  frametime = 16;
  textscale = 0.0f;
  multisample = glfinish = 0;
  noglext = nothread = 0;

  randommapw = randommaph = -1;
  clusterstart = 1;
  cmdsociety = -1;
  cmdnorthpart = cmdsouthpart = -1;
  wilder = 0;
  twopteams = commoncause = nocitynames = subsoc = uniqueclasses = 0;
  // Ending the string at its first byte is enough to make it empty; the rest of the buffer keeps
  // its old bytes.
  loadmapname[0] = 0;

  showindeps = showallies = 0;
  showspecind = 1;
  showstupids = 1;
  showtips = 1;
  aidelay = 700;
  movedelay = 300;
  tokenstats = 3;
  defbatspeed = 3;
  scoregraphs = autosave = endturnwarning = nextcomselect = movesystem = keymovement = 0;
  benchmarktime = 20000;
  autorun = continuegame = nofastexit = noedgescroll = clicksound = 0;
  battlereports = noturnsound = nonametags = nogamepad = renamecoms = 0;
  noevents = dumpmouse = dumpfights = 0;
  gamelogname[0] = 0;

  sounddevice = 1;
  randpitch = 3;
  fxvol = 60;
  musicvol = 100;
  deadzone = 1966;

  textonly = servermode = clientmode = batmapeditormode = mapeditormode = 0;
  newgameflag = benchmarkmode = lobbyservermode = lobbyclientmode = 0;
  seclobby = lobbygame = asciiclasses = nochecks = nosteam = nomods = noturnintoai = 0;

  serveradr[0] = 0;
  port = 0;
  lgmsg[0] = 0;
  lgpwd[0] = 0;
  // Clears all the name slots, so that none left from before shows up once loadmodcount grows
  // again.
  memset(loadmods, 0, sizeof loadmods);
  loadmodcount = 0;
  loadgamename[0] = 0;
}
