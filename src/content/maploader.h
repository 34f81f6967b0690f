// The text map reader: a map file holds, per plane section, the plane's size
// and the terrain, ground class, base temperature, name, flags and portal
// number of its squares. The fixed planes that ship in the data directory and
// the maps a player chooses share the format. A broken file is refused with a
// message naming the file and the line; it never ends the program.
#pragma once
#include <cstdint>

#include "runtime/fileutil.h"
#include "worldgen/planes.h"

constexpr int MAPLINE_SIZE = 5000;    // a longer line reads as several lines
constexpr int MAPKEYWORD_SIZE = 100;
constexpr int MAPERROR_SIZE = FILEPATH_SIZE + 200;
constexpr int MAPSQNAME_READ = 1000;  // a square name is read up to this, then cut to the square's field
constexpr int32_t MAPFILE_MAXW = 999;
constexpr int32_t MAPFILE_MAXH = 159;
constexpr int32_t MAPFILE_PLANES = 10;  // "plane" sections 0..9

// The smallest main world a game can be made around, set by the Inferno
// builder when it makes Inferno at the main world's size: its lower magma
// river starts 7 rows below the middle row, so a lower world has no square
// to start it on; and its first cave chamber needs a 3 x 3 block of rock
// beside the three zones of 125 squares it draws around the middle column,
// which a narrower world does not reliably keep.
constexpr int32_t MAPGAME_MINW = 18;
constexpr int32_t MAPGAME_MINH = 15;

// Wanted plane of a read: every section with placeholder planes for the
// numbers a file skips, or every section without them.
constexpr int32_t MAPREAD_ALLPLANES = -1;
constexpr int32_t MAPREAD_WHOLEFILE = -2;

// Placeholder terrains a map leaves to chance.
constexpr int16_t TERR_RANDOMBASIC = 35;  // "?": a basic terrain
constexpr int16_t TERR_RANDOMRARE = 99;   // "??": a rare square or site

// Failures of a read.
constexpr int32_t MAPERR_OPEN = -1;   // the file cannot be opened
constexpr int32_t MAPERR_LINE = -2;   // a line of the file is wrong

// Reader state kept between lines.
extern int32_t fileplane;     // plane number of the section being read
extern int32_t mapversion;    // format version of the file
extern int32_t curmapplane;   // the plane the last "mapsize" created, -1 none
extern int32_t randterrmode;  // 0 none, 1 fancy, 2 simple random terrain
extern uint8_t mapeventskip;  // inside an event block
// Per plane number: the last file read has a "plane" section for it.
extern uint8_t planeinfile[MAXPLANES];
// The map file chosen for the game; empty for a random world.
extern char mapfilepath[FILEPATH_SIZE];
// Why the last read failed: "file:line: problem", or the open failure.
extern char maperror[MAPERROR_SIZE];

// The n-th number (from 0) of a text, numbers inside double quotes not
// counted; -1 when there is none.
int64_t argnum(const char *text, int32_t n);
// The n-th double-quoted text into buf (at most size - 1 characters); 1 when
// there is one, else 0 with buf empty.
int32_t argstr(const char *text, int32_t n, char *buf, int32_t size);
// Handles one line (trimmed in place); a line of a section the wanted plane
// does not select is checked, not acted on. 0 when it is good; MAPERR_LINE
// with the problem in maperror (without file and line) when it is not.
int32_t parsemapline(char *line, const char *planename, int32_t wanted);
// Reads a whole map into an emptied world with the game defaults and, unless
// skiprare, settles the squares it leaves to chance and rolls the squares'
// corpses and gems. 1 when read, 0 when the file cannot be opened (the world
// is then unchanged), MAPERR_LINE when a line is wrong.
int32_t loadmap(const char *path, int32_t skiprare, int32_t wanted);
// Reads a map chosen for a new game: its plane 0 as loadmap(path, 0, 0)
// does, but only once the file is known to give world creation all it reads
// later: every further plane the file defines comes out as one plane when its
// section is read alone, and the main world leaves room in the square grid
// for the planes the builders add and is large enough for them. Returns 1
// when read, 0 when the file cannot be opened, MAPERR_LINE when a line is
// wrong or no world can be made around the map.
int32_t loadgamemap(const char *path);
// Reads the sections of a file that the wanted plane selects into new planes
// after the existing ones, named planename. 1 when read, MAPERR_OPEN or
// MAPERR_LINE with maperror set.
int32_t loadmapplane(const char *path, const char *planename, int32_t wanted);
