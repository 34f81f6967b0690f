// The program's settings: compiled-in defaults, then the configuration file,
// then the command line. Every subsystem reads them from here.
#pragma once
#include <cstdint>

constexpr int PATH_SIZE = 2500;
constexpr int SERVERADR_SIZE = 200;
constexpr int LGMSG_SIZE = 512;
constexpr int LGPWD_SIZE = 32;
constexpr int MODNAME_SIZE = 256;
constexpr int MAXLOADMODS = 32;
constexpr const char *VERSIONTEXT = "5.35";

// The ranges the switches give their settings; the configuration file is held
// to them too.
constexpr int32_t MAXPERCENT = 100;      // GUI opacity, music and effect volume
constexpr int32_t MAXDELAY = 10000;      // ms of the AI and move delays
constexpr int32_t MAXSOUNDDEVICE = 9;    // the highest sound-device switch
constexpr int32_t MAXWINDOWMODE = 2;     // borderless
constexpr int32_t MAXNEXTCOMSELECT = 2;  // next commander when out of AP
constexpr int32_t MINFRAMETIME = 1;      // ms: 1,000 frames a second
constexpr int32_t MAXFRAMETIME = 200;    // ms: 5 frames a second
constexpr int32_t MINBATSPEED = 1;
constexpr int32_t MAXBATSPEED = 10;

// Display.
extern int32_t windowmode;          // 0 window, 1 fullscreen, 2 borderless
extern int32_t fullscreenw, fullscreenh;  // -2: desktop resolution
extern int32_t windoww, windowh;    // -3: chosen from the desktop
extern int32_t displaynumber;       // -1: default display
extern int32_t maxtexsize;          // -1: no limit
extern int32_t fadeeffects;
extern int32_t texfiltering;        // 0..3
extern int32_t guiopacity;          // percent
extern int32_t gfxquality;
extern int32_t padmode;             // -1: decided at start-up
extern int32_t frametime;           // ms per frame, the frame-rate limit
extern float textscale;             // 0: not set yet
extern int32_t multisample;
extern int32_t glfinish;
extern uint8_t noglext;
extern uint8_t nothread;

// New games.
extern int32_t randommapw, randommaph;    // -1: the map settings' own default
extern int32_t clusterstart;              // 0 random, 1 clustered, 2 west-east
extern int32_t cmdsociety;                // -1: none given
extern int32_t cmdnorthpart, cmdsouthpart;  // -1: the map settings' own default
extern int32_t wilder;                    // 2 with --wilder
extern uint8_t twopteams, commoncause, nocitynames, subsoc, uniqueclasses;
extern char loadmapname[PATH_SIZE];

// Play.
extern int32_t showindeps, showspecind, showallies, showstupids;
extern int32_t showtips;
extern int32_t aidelay, movedelay;        // ms
extern int32_t tokenstats;
extern int32_t defbatspeed;
extern int32_t scoregraphs;
extern int32_t autosave;
extern int32_t endturnwarning;
extern int32_t nextcomselect;             // 0 manual, 1 first, 2 next when out of AP
extern int32_t movesystem;                // 0 immediate, 1 show path first
extern int32_t keymovement;               // QWE/AD/ZXC keys
extern int32_t benchmarktime;             // ms
extern uint8_t autorun, continuegame, nofastexit, noedgescroll, clicksound;
extern uint8_t battlereports, noturnsound, nonametags, nogamepad, renamecoms;
extern uint8_t noevents, dumpmouse, dumpfights;
extern char gamelogname[PATH_SIZE];

// Sound.
extern int32_t sounddevice;   // 0 none, 1 default, 2.. a named driver
extern int32_t randpitch, fxvol, musicvol;
extern int32_t deadzone;      // gamepad dead zone, 0..65535

// Modes.
extern uint8_t textonly, servermode, clientmode, batmapeditormode, mapeditormode;
extern uint8_t newgameflag, benchmarkmode, lobbyservermode, lobbyclientmode;
extern uint8_t seclobby, lobbygame, asciiclasses, nochecks, nosteam, nomods;
extern uint8_t noturnintoai;
// Battles are drawn (and their sound effects play); the battle code sets it.
extern uint8_t batshow;

// Network and lobby.
extern char serveradr[SERVERADR_SIZE];
extern int32_t port;
extern char lgmsg[LGMSG_SIZE];
extern char lgpwd[LGPWD_SIZE];

// Mods named on the command line.
extern char loadmods[MAXLOADMODS][MODNAME_SIZE];
extern int32_t loadmodcount;

// The saved game named on the command line (empty: none).
extern char loadgamename[PATH_SIZE];

// Puts every setting back to its compiled-in default.
void setdefaultsettings();
