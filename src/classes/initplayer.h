// A player's start in a new game: the start gold, the home square turned
// into the class's citadel (with a twin on the class's start plane behind a
// portal), the start sites laid around it, the main commander and the start
// army scaled by the player's level, and the guards the army leaves.
#pragma once
#include <cstdint>

#include "classes/classdata.h"

// Class parameters of the start.
constexpr int32_t CLASSFX_STARTPLANE = classfxkey("startplane");  // the plane of the home's twin, 0 none
constexpr int32_t CLASSFX_CREATECIT = classfxkey("createcit");    // a start site that becomes the home
constexpr int32_t CLASSFX_HOMECORPSES = 247;  // the home's corpses turn into other kinds

// The classes whose leader depends on the gems of the home.
constexpr int32_t CLASS_WARLOCK = 12;
constexpr int32_t CLASS_KOBOLDKING = 27;

constexpr int32_t STARTGOLDPERLEVEL = 2;
constexpr int32_t STARTLEVEL_BASE = 10;     // the level of a human player; larger levels scale the army
constexpr int32_t GUARDLEVELSTEP = 5;       // the start army leaves level / 5 + 2 guards
constexpr int32_t GUARDSBASE = 2;
constexpr int32_t STARTBONUS_TRIES = 10000;
constexpr int32_t STARTBONUS_NEARTRIES = 999;  // for so many steps the walk keeps within 3 squares
constexpr int32_t STARTBONUS_MIDTRIES = 4999;  // up to this step within 6, then it is free
constexpr int32_t STARTBONUS_NEARDIST = 4;
constexpr int32_t STARTBONUS_MIDDIST = 7;
constexpr int32_t PITBLOB_DIST = 25;        // the cave a Pit opens below it
constexpr int32_t PITFLOODS = 99;
constexpr int32_t TOTEMMAXVALUE = 1000;     // a totem's ability value lies in 1..this
constexpr const char *RANDOMTOTEM = "1 random totem";

// Terrains the start makes.
constexpr int16_t TERR_TRADETOWN = 355;      // a Port without a coast
constexpr int16_t TERR_SPIRETWIN = 254;      // a Mountain Spire's twin
constexpr int16_t TERR_PILLAROFPOWER = 255;

// Sets slot p up with class cl at a level of 10 (a human player) to 26: its
// gold, home, citadel, start sites, main commander, army and guards. Fatal
// "ip" for a slot above 31.
void initplayer(int32_t p, int32_t cl, int32_t level);
// Reads a start-army entry: a count and a template name (troops, n the
// count), a name alone (one commander, n -1) or "1 random totem" (n 1). The
// template, -1 when there is none; n 0 for an empty entry.
int32_t parsestartunit(const char *entry, int32_t &m, int32_t &n);
// Every living unit on the square, whoever owns it, of the template named
// exactly oldname becomes a random template named newname at full hit points.
void replacestartunits(int32_t x, int32_t y, const char *oldname, const char *newname);
// Lays a start site of terrain t on a free square found by a short random
// walk from (x, y), owned by slot p when worth owning; with sethome it
// becomes p's home. Nothing when 10,000 steps find no square.
void placestartbonus(int32_t x, int32_t y, int32_t t, int32_t p, int32_t sethome);
