#include "content/maploader.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "classes/newgame.h"
#include "classes/players.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/celestial.h"
#include "worldgen/elemental.h"
#include "worldgen/extraplanes.h"
#include "worldgen/hades.h"
#include "worldgen/mapsettings.h"
#include "worldgen/raresquares.h"
#include "worldgen/worldterrains.h"

int32_t fileplane = 0;
int32_t mapversion = 0;
int32_t curmapplane = -1;
int32_t randterrmode = 0;
uint8_t mapeventskip = 0;
uint8_t planeinfile[MAXPLANES];
char mapfilepath[FILEPATH_SIZE];
char maperror[MAPERROR_SIZE];

// Ground classes are renumbered by file version; a value outside them reads as 0.
constexpr int64_t GROUND_LAST = 28;
// Inferno's builder wraps its plane in a border of Void two squares wide.
constexpr int32_t INFERNO_BORDER = 4;

// What the last file read holds in each section, whichever plane was
// wanted: world creation reads the sections of a game's map one by one, long
// after the map was chosen, so the choice is checked against these.
struct sectionfacts {
  int32_t header;     // line of its first "plane" line; 0 none
  int32_t sizes;      // its "mapsize" lines
  int32_t w, h;       // the size the first of them gives
  int32_t sizeline;   // line of the first of them
  int32_t extraline;  // line of the second of them; 0 none
  int32_t early;      // line of a square command before the first of them; 0 none
};
static sectionfacts sections[MAPFILE_PLANES];
// Number of the line being read; once a file is read, its last line.
static int32_t mapline = 0;

static int32_t lineerror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static int32_t lineerror(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(maperror, sizeof maperror, fmt, ap);
  va_end(ap);
  return MAPERR_LINE;
}

static bool mapblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
static bool isnumchar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// The value of a number token: an optional '-' and the digits after it.
static int64_t tokenvalue(const char *s) {
  const bool neg = *s == '-';
  if (neg) s++;
  int64_t v = 0;
  // Far more digits than any field holds are read as the largest value.
  for (; *s >= '0' && *s <= '9'; s++)
    if (v < INT64_MAX / 100) v = v * 10 + (*s - '0');
  return neg ? -v : v;
}

// Walks the numbers of a text one by one, skipping quoted texts.
struct numscan {
  const char *p;
  bool quoted = false;
  const char *token = nullptr;  // where the last number read starts
};

// The next number; false at the end of the text (or inside an open quote).
static bool nextnum(numscan &s, int64_t &value) {
  const char *start = nullptr;
  for (;; s.p++) {
    const char c = *s.p;
    if (c == '"') {
      s.quoted = !s.quoted;
      // Only the closing quote ends a number that runs into a quoted text.
      if (s.quoted) continue;
    } else if (c == '\0') {
      if (s.quoted) return false;
    } else if (s.quoted) {
      continue;
    } else if (isnumchar(c)) {
      if (!start) start = s.p;
      continue;
    }
    if (start) {
      value = tokenvalue(start);
      s.token = start;
      if (c != '\0') s.p++;
      return true;
    }
    if (c == '\0') return false;
  }
}

int64_t argnum(const char *text, int32_t n) {
  numscan s{text};
  int64_t v = -1;
  for (int32_t i = 0; i <= n; i++)
    if (!nextnum(s, v)) return -1;
  return v;
}

int32_t argstr(const char *text, int32_t n, char *buf, int32_t size) {
  if (size > 0) buf[0] = '\0';
  int32_t count = -1;
  for (const char *c = text; *c; c++) {
    if (*c != '"') continue;
    const char *open = c + 1;
    const char *close = strchr(open, '"');
    if (!close) return 0;
    if (++count == n) {
      if (size > 0) {
        const int32_t len = static_cast<int32_t>(close - open) < size - 1 ? static_cast<int32_t>(close - open) : size - 1;
        memcpy(buf, open, len);
        buf[len] = '\0';
      }
      return 1;
    }
    c = close;
  }
  return 0;
}

// A token gives a number only when a digit follows its optional '-'; the
// shared rule reads a lone '-' as 0, which in a map is a slip, not a value.
static bool tokenhasdigits(const char *t) {
  if (*t == '-') t++;
  return *t >= '0' && *t <= '9';
}

// Refuses a line on which a number is only a '-'.
static int32_t checknumbers(const char *key, const char *args) {
  numscan s{args};
  int64_t v;
  while (nextnum(s, v)) {
    if (tokenhasdigits(s.token)) continue;
    int32_t len = 0;
    while (len < 20 && isnumchar(s.token[len])) len++;
    return lineerror("%s: '%.*s' is not a number", key, len, s.token);
  }
  return 0;
}

// Refuses a line that lacks one of the numbers a command cannot do without:
// a missing number would read as -1, which looks like a value.
static int32_t neednumbers(const char *key, const char *args, int32_t count, const char *const *names) {
  numscan s{args};
  int64_t v;
  for (int32_t i = 0; i < count; i++)
    if (!nextnum(s, v)) return lineerror("%s: missing %s", key, names[i]);
  return 0;
}

// Refuses a line whose numbers from the first'th on (counted from 0; up to
// the last'th, or all when last is -1) do not fit the field they fill.
static int32_t needrange(const char *key, const char *args, int32_t first, int32_t last, int64_t lo, int64_t hi) {
  numscan s{args};
  int64_t v;
  for (int32_t i = 0; (last < 0 || i <= last) && nextnum(s, v); i++)
    if (i >= first && (v < lo || v > hi))
      return lineerror("%s: %lld is outside %lld..%lld", key, static_cast<long long>(v), static_cast<long long>(lo),
                       static_cast<long long>(hi));
  return 0;
}

// Older files number the ground classes differently.
static int16_t convertground(int64_t g) {
  if (mapversion < 2 && g > 18) g += 2;
  if (g > 1 && mapversion < 3) g += 1;
  if (g > 8 && mapversion < 4) g += 1;
  if (g > 15 && mapversion < 5) g += 1;
  return g >= 0 && g <= GROUND_LAST ? static_cast<int16_t>(g) : 0;
}

// The commands that fill the plane the last "mapsize" made, with the
// numbers each must have: the values of a row may run short (the rest of the
// row takes the value a missing one stands for), but not its row number.
enum class planecmd { terrainrow, groundrow, temprow, squarename, squarespec, portal };
struct planecommand {
  const char *key;
  planecmd cmd;
  int32_t needs;
  const char *names[3];
};
static constexpr planecommand planecommands[] = {
    {"terrainrow", planecmd::terrainrow, 1, {"row number"}},
    {"groundrow", planecmd::groundrow, 1, {"row number"}},
    {"temprow", planecmd::temprow, 1, {"row number"}},
    {"squarename", planecmd::squarename, 2, {"column", "row"}},
    {"squarespec", planecmd::squarespec, 3, {"column", "row", "flags"}},
    {"portal", planecmd::portal, 3, {"column", "row", "portal number"}},
};

// A row of values, one per column after the row number; a value missing
// reads as -1.
static void readrow(const char *args, planecmd cmd) {
  const plane &pl = planes[curmapplane];
  numscan s{args};
  int64_t y;
  if (!nextnum(s, y) || y < 0 || y >= pl.h || pl.w < 1) return;
  for (int32_t j = 0; j < pl.w; j++) {
    int64_t v;
    if (!nextnum(s, v)) v = -1;
    square &sq = squares[pl.x0 + j][y];
    if (cmd == planecmd::terrainrow)
      sq.terrain = v >= 0 && v <= terrainlast ? static_cast<int16_t>(v) : TERR_SHALLOWSEA;  // unknown: sea
    else if (cmd == planecmd::groundrow)
      sq.ground = convertground(v);
    else
      sq.temp = static_cast<int16_t>(v);
  }
}

// The square of the current plane at the relative column and row of the
// first two numbers; nullptr when it lies outside the plane.
static square *planesquare(const char *args) {
  const plane &pl = planes[curmapplane];
  const int64_t x = argnum(args, 0), y = argnum(args, 1);
  if (x < 0 || y < 0 || x >= pl.w || y >= pl.h) return nullptr;
  return &squares[pl.x0 + x][y];
}

static void runplanecommand(planecmd cmd, const char *args) {
  if (cmd == planecmd::terrainrow || cmd == planecmd::groundrow || cmd == planecmd::temprow) {
    readrow(args, cmd);
    return;
  }
  square *sq = planesquare(args);
  if (!sq) return;
  if (cmd == planecmd::squarename) {
    char name[MAPSQNAME_READ];
    argstr(args, 0, name, sizeof name);
    snprintf(sq->name, sizeof sq->name, "%s", name);
  } else if (cmd == planecmd::squarespec) {
    sq->spec |= static_cast<uint32_t>(argnum(args, 2));  // flags are added, never cleared
  } else {
    sq->portal = static_cast<int16_t>(argnum(args, 2));
  }
}

// "mapsize": notes the size for the section, then, when the section is
// read, creates its plane.
static int32_t mapsize(const char *args, const char *planename, int32_t wanted, bool skipped) {
  const int64_t w = argnum(args, 0), h = argnum(args, 1);
  if (!skipped)
    logdebug1("mapsize = %d %d (pnr %d, lp %d)\n", static_cast<int32_t>(w), static_cast<int32_t>(h), wanted,
              fileplane);
  if (w < 1 || w > MAPFILE_MAXW) return lineerror("mapsize: bad width");
  if (h < 1 || h > MAPFILE_MAXH) return lineerror("mapsize: bad height");
  sectionfacts &sec = sections[fileplane];
  if (sec.sizes++ == 0) {
    sec.w = static_cast<int32_t>(w);
    sec.h = static_cast<int32_t>(h);
    sec.sizeline = mapline;
  } else if (!sec.extraline) {
    sec.extraline = mapline;
  }
  if (skipped) return 0;
  // A whole-map read keeps the plane numbers of the file: sections it skips
  // become empty planes.
  if (wanted == MAPREAD_ALLPLANES)
    for (int32_t j = planelast + 1; j < fileplane; j++)
      if (addplane("", 0, 0) < 0) return lineerror("out of planes");
  if (planelast >= MAXPLANES - 1) return lineerror("out of planes");
  const int32_t x0 = planelast >= 0 ? planes[planelast].x0 + planes[planelast].w : 0;
  if (x0 + w > MAPW) return lineerror("world too wide");
  curmapplane = addplane(planename, static_cast<int32_t>(w), static_cast<int32_t>(h));
  return 0;
}

// A command that fills a plane: its numbers are checked in every section,
// so that a section read later alone cannot fail; it acts only in the
// section read.
static int32_t planeline(const planecommand &c, const char *args, bool skipped) {
  if (!skipped && curmapplane < 0) return lineerror("missing mapsize command");
  if (neednumbers(c.key, args, c.needs, c.names) < 0) return MAPERR_LINE;
  // Temperatures and portal numbers are kept in 16 bits, the flags in 32.
  if (c.cmd == planecmd::temprow && needrange(c.key, args, 1, -1, INT16_MIN, INT16_MAX) < 0) return MAPERR_LINE;
  if (c.cmd == planecmd::portal && needrange(c.key, args, 2, 2, INT16_MIN, INT16_MAX) < 0) return MAPERR_LINE;
  if (c.cmd == planecmd::squarespec && needrange(c.key, args, 2, 2, INT32_MIN, UINT32_MAX) < 0) return MAPERR_LINE;
  if (c.cmd == planecmd::squarename) {
    char none[1];
    if (!argstr(args, 0, none, sizeof none)) return lineerror("squarename: missing name");
  }
  sectionfacts &sec = sections[fileplane];
  if (sec.sizes == 0 && !sec.early) sec.early = mapline;
  if (!skipped) runplanecommand(c.cmd, args);
  return 0;
}

int32_t parsemapline(char *line, const char *planename, int32_t wanted) {
  // Trim, skip empty and comment lines, take the keyword.
  size_t len = strlen(line);
  while (len > 0 && mapblank(line[len - 1])) line[--len] = '\0';
  size_t lead = 0;
  while (mapblank(line[lead])) lead++;
  if (lead) memmove(line, line + lead, len - lead + 1);
  if (line[0] == '\0' || line[0] == '#') return 0;
  char key[MAPKEYWORD_SIZE];
  size_t k = 0;
  while (line[k] && !mapblank(line[k])) k++;
  const size_t keylen = k < sizeof key - 1 ? k : sizeof key - 1;
  memcpy(key, line, keylen);
  key[keylen] = '\0';
  const char *args = line + k;

  // Event blocks belong to the event language.
  if (mapeventskip) {
    if (strcmp(key, "endevent") == 0) mapeventskip = 0;
    return 0;
  }
  if (strcmp(key, "playerevent") == 0 || strcmp(key, "squareevent") == 0) {
    mapeventskip = 1;
    return 0;
  }
  if (checknumbers(key, args) < 0) return MAPERR_LINE;
  // Section lines count whatever plane is wanted.
  if (strcmp(key, "version") == 0) {
    static constexpr const char *version[1] = {"format version"};
    if (neednumbers(key, args, 1, version) < 0 || needrange(key, args, 0, 0, 0, INT32_MAX) < 0) return MAPERR_LINE;
    mapversion = static_cast<int32_t>(argnum(args, 0));
    fileplane = 0;
    return 0;
  }
  if (strcmp(key, "plane") == 0) {
    const int64_t n = argnum(args, 0);
    logdebug1("loadplane %d\n", static_cast<int32_t>(n));
    if (n < 0 || n >= MAPFILE_PLANES) return lineerror("bad command 'plane %lld'", static_cast<long long>(n));
    fileplane = static_cast<int32_t>(n);
    planeinfile[n] = 1;
    if (!sections[n].header) sections[n].header = mapline;
    return 0;
  }
  // The commands; those of sections not wanted are checked, not acted on.
  const bool skipped = wanted >= 0 && wanted != fileplane;
  if (strcmp(key, "mapsize") == 0) return mapsize(args, planename, wanted, skipped);
  for (const planecommand &c : planecommands)
    if (strcmp(key, c.key) == 0) return planeline(c, args, skipped);
  return lineerror("unknown map command: %s", key);
}

// Puts the file and the line in front of the problem in maperror, and logs it.
static int32_t fileerror(const char *path, int32_t line) {
  char problem[MAPERROR_SIZE];
  snprintf(problem, sizeof problem, "%s", maperror);
  snprintf(maperror, sizeof maperror, "%s:%d: %s", path, line, problem);
  logwarning("%s\n", maperror);
  return MAPERR_LINE;
}

// The reader's state of the last file goes before every read, also one
// whose file cannot be opened: its planes are not this file's.
static void resetreader() {
  fileplane = 0;
  mapversion = 0;
  curmapplane = -1;
  mapeventskip = 0;
  memset(planeinfile, 0, sizeof planeinfile);
}

// Reads every line of a file openmap opened; the first wrong line ends the
// read with the file and line in maperror.
static int32_t readmaplines(FILE *f, const char *path, const char *planename, int32_t wanted) {
  memset(sections, 0, sizeof sections);
  char line[MAPLINE_SIZE];
  mapline = 0;
  bool linestart = true;
  while (fgets(line, sizeof line, f)) {
    // A line longer than the buffer is read in pieces that share its number.
    if (linestart) mapline++;
    linestart = strchr(line, '\n') != nullptr;
    if (parsemapline(line, planename, wanted) < 0) return fileerror(path, mapline);
  }
  // An event block that never ends would hide the rest of the map.
  if (mapeventskip) {
    lineerror("Missing endevent");
    return fileerror(path, mapline);
  }
  return 1;
}

// Opens a map file; logs and notes the failure.
static FILE *openmap(const char *path) {
  resetreader();
  FILE *f = openplainfile(path, "r");
  if (!f) {
    snprintf(maperror, sizeof maperror, "Could not open map: %s", path);
    logwarning("Could not open map: %s\n", path);
  }
  return f;
}

int32_t loadmapplane(const char *path, const char *planename, int32_t wanted) {
  logdebug1("loadmapplane %s -> %s (%d)\n", path, planename, wanted);
  FILE *f = openmap(path);
  if (!f) return MAPERR_OPEN;
  const int32_t r = readmaplines(f, path, planename, wanted);
  fclose(f);
  logdebug1("loadmapplane done\n");
  return r;
}

// What a "?" square becomes: a basic terrain, plain and forest twice as
// likely as the others.
static int16_t randombasicterrain() {
  static constexpr int16_t basic[9] = {TERR_PLAIN, TERR_PLAIN, TERR_FOREST, TERR_FOREST, TERR_MOUNTAINS,
                                       TERR_HILLS, TERR_JUNGLE, TERR_DESERT, TERR_SAVANNA};
  return basic[rnd(9)];
}

// A loaded map starts from the game defaults: an agricultural world.
static void mapdefaults() {
  mapsetup.society = SOC_AGRICULTURAL;
  setworldparams(SOC_AGRICULTURAL);
  northpart = effectivenorthpart();
  southpart = effectivesouthpart();
  snprintf(playertab[PL_EMPIRE].name, sizeof playertab[PL_EMPIRE].name, "%s", "Kingdom");
}

// The width of the plane a map file of the data directory gives when world
// creation reads it whole; 0 when it cannot be read, and creation then stops
// with its own message about the missing file.
static int32_t datamapwidth(const char *file) {
  char path[FILEPATH_SIZE + 32];
  snprintf(path, sizeof path, "%s/%s", filepath_data, file);
  FILE *f = openplainfile(path, "r");
  if (!f) return 0;
  int64_t w = 0;
  char line[MAPLINE_SIZE];
  while (fgets(line, sizeof line, f)) {
    const char *p = line;
    while (mapblank(*p)) p++;
    if (strncmp(p, "mapsize", 7) != 0 || !mapblank(p[7])) continue;
    w = argnum(p + 7, 0);
    break;
  }
  fclose(f);
  return w >= 1 && w <= MAPFILE_MAXW ? static_cast<int32_t>(w) : 0;
}

// A game's map is refused here rather than in world creation, which has no
// way back: every further plane it defines must come out as exactly one
// plane, and the main world must be a size the builders can work around.
static int32_t checkgamemap(const char *path) {
  for (int32_t p = PLANE_VELTMARK; p <= PLANE_ELEMENTAL; p++) {
    if (p != PLANE_VELTMARK && !planeinfile[p]) continue;
    const sectionfacts &sec = sections[p];
    if (sec.early) {
      lineerror("missing mapsize command");
      return fileerror(path, sec.early);
    }
    if (sec.sizes == 0) {
      lineerror("plane %d has no mapsize command", p);
      return fileerror(path, sec.header ? sec.header : mapline);
    }
    if (sec.sizes > 1) {
      lineerror("plane %d has a second mapsize command", p);
      return fileerror(path, sec.extraline);
    }
  }
  const sectionfacts &m = sections[PLANE_VELTMARK];
  const bool inferno = !planeinfile[PLANE_INFERNO];
  if (inferno && (m.w < MAPGAME_MINW || m.h < MAPGAME_MINH)) {
    lineerror("mapsize: a main world of %d x %d is too small to build Inferno on (%d x %d at least)", m.w, m.h,
              MAPGAME_MINW, MAPGAME_MINH);
    return fileerror(path, m.sizeline);
  }
  if (inferno && m.h + INFERNO_BORDER > MAPH) {
    lineerror("mapsize: a main world %d high leaves no room for the border of Inferno (%d at most)", m.h,
              MAPH - INFERNO_BORDER);
    return fileerror(path, m.sizeline);
  }
  // The world's columns: those of the planes as wide as the main world, and
  // those of the planes of a size of their own. The Void and the map view's
  // copy of the main world come last, whatever the file holds.
  int32_t mainsized = 2, ownsize = VOID_SIZE, widest = -1;
  for (int32_t p = PLANE_CELESTIAL; p <= PLANE_ELEMENTAL; p++) {
    if (planeinfile[p]) {
      ownsize += sections[p].w;
      if (widest < 0 || sections[p].w > sections[widest].w) widest = p;
      continue;
    }
    switch (p) {
      case PLANE_CELESTIAL: ownsize += CELESTIAL_SIZE; break;
      case PLANE_INFERNO: ownsize += INFERNO_BORDER; [[fallthrough]];
      case PLANE_SKY:
      case PLANE_AGARTHA:
      case PLANE_HADES: mainsized++; break;
      case PLANE_AZTLAN: ownsize += datamapwidth(AZTLAN_MAPFILE); break;
      case PLANE_PRIMAL: ownsize += datamapwidth(PRIMAL_MAPFILE); break;
      case PLANE_ELEMENTAL: ownsize += ELEMENTAL_SIZE; break;
      default: break;
    }
  }
  if (mainsized * m.w + ownsize <= MAPW) return 0;
  const int32_t most = (MAPW - ownsize) / mainsized;
  if (most >= 1 || widest < 0) {
    lineerror("mapsize: a main world %d wide leaves no room for the further planes (%d at most)", m.w, most);
    return fileerror(path, m.sizeline);
  }
  lineerror("mapsize: plane %d leaves no room for the other planes", widest);
  return fileerror(path, sections[widest].sizeline);
}

// The read of a whole map; a game's map is checked before the squares it
// leaves to chance are settled.
static int32_t readwholemap(const char *path, int32_t skiprare, int32_t wanted, bool forgame) {
  logdebug1("loadmap %s %d\n", path, skiprare);
  FILE *f = openmap(path);
  if (!f) return 0;
  clearsquares();
  clearplanes();
  randterrmode = 0;
  mapdefaults();
  const int32_t r = readmaplines(f, path, "", wanted);
  fclose(f);
  if (r < 0) return r;
  if (forgame && checkgamemap(path) < 0) return MAPERR_LINE;
  // The squares the map leaves to chance.
  if (!skiprare)
    for (int32_t y = 0; y < worldh; y++)
      for (int32_t x = 0; x < worldw; x++) {
        square &sq = squares[x][y];
        if (sq.terrain == TERR_RANDOMRARE) {
          putraresquare(x, y);
        } else if (sq.terrain == TERR_RANDOMBASIC) {
          sq.terrain = randombasicterrain();
          putraresquare(x, y);
        }
        initcorpses(x, y);
        initgems(x, y);
      }
  logdebug1("loadmap done\n");
  return 1;
}

int32_t loadmap(const char *path, int32_t skiprare, int32_t wanted) {
  return readwholemap(path, skiprare, wanted, false);
}

int32_t loadgamemap(const char *path) { return readwholemap(path, 0, PLANE_VELTMARK, true); }
