#include "content/maploader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "classes/newgame.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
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

// Older files number the ground classes differently.
static int16_t convertground(int64_t g) {
  if (mapversion < 2 && g > 18) g += 2;
  if (g > 1 && mapversion < 3) g += 1;
  if (g > 8 && mapversion < 4) g += 1;
  if (g > 15 && mapversion < 5) g += 1;
  return g >= 0 && g <= GROUND_LAST ? static_cast<int16_t>(g) : 0;
}

// The commands that fill the plane the last "mapsize" made.
enum class planecmd { terrainrow, groundrow, temprow, squarename, squarespec, portal };
struct planecommand {
  const char *key;
  planecmd cmd;
};
static constexpr planecommand planecommands[] = {
    {"terrainrow", planecmd::terrainrow}, {"groundrow", planecmd::groundrow},   {"temprow", planecmd::temprow},
    {"squarename", planecmd::squarename}, {"squarespec", planecmd::squarespec}, {"portal", planecmd::portal},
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

static int32_t mapsize(const char *args, const char *planename, int32_t wanted) {
  // A whole-map read keeps the plane numbers of the file: sections it skips
  // become empty planes.
  if (wanted == MAPREAD_ALLPLANES)
    for (int32_t j = planelast + 1; j < fileplane; j++)
      if (addplane("", 0, 0) < 0) return lineerror("out of planes");
  const int64_t w = argnum(args, 0), h = argnum(args, 1);
  logdebug1("mapsize = %d %d (pnr %d, lp %d)\n", static_cast<int32_t>(w), static_cast<int32_t>(h), wanted,
            fileplane);
  if (w < 1 || w > MAPFILE_MAXW) return lineerror("mapsize: bad width");
  if (h < 1 || h > MAPFILE_MAXH) return lineerror("mapsize: bad height");
  if (planelast >= MAXPLANES - 1) return lineerror("out of planes");
  const int32_t x0 = planelast >= 0 ? planes[planelast].x0 + planes[planelast].w : 0;
  if (x0 + w > MAPW) return lineerror("world too wide");
  curmapplane = addplane(planename, static_cast<int32_t>(w), static_cast<int32_t>(h));
  return 0;
}

int32_t parsemapline(char *line, const char *planename, int32_t wanted) {
  // 1. Trim, skip empty and comment lines, take the keyword.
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

  // 2. Event blocks belong to the event language.
  if (mapeventskip) {
    if (strcmp(key, "endevent") == 0) mapeventskip = 0;
    return 0;
  }
  if (strcmp(key, "playerevent") == 0 || strcmp(key, "squareevent") == 0) {
    mapeventskip = 1;
    return 0;
  }
  // 3.-5. Section lines count whatever plane is wanted.
  if (strcmp(key, "version") == 0) {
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
    return 0;
  }
  // 6. Lines of other sections.
  if (wanted >= 0 && wanted != fileplane) return 0;

  // 7. The commands.
  if (strcmp(key, "mapsize") == 0) return mapsize(args, planename, wanted);
  for (const planecommand &c : planecommands) {
    if (strcmp(key, c.key) != 0) continue;
    if (curmapplane < 0) return lineerror("missing mapsize command");
    runplanecommand(c.cmd, args);
    return 0;
  }
  return lineerror("unknown map command: %s", key);
}

// Reads every line of an opened file; the first wrong line ends the read
// with the file and line in maperror.
static int32_t readmaplines(FILE *f, const char *path, const char *planename, int32_t wanted) {
  fileplane = 0;
  mapversion = 0;
  curmapplane = -1;
  mapeventskip = 0;
  memset(planeinfile, 0, sizeof planeinfile);
  char line[MAPLINE_SIZE];
  int32_t lineno = 0;
  bool linestart = true;
  while (fgets(line, sizeof line, f)) {
    // A line longer than the buffer is read in pieces that share its number.
    if (linestart) lineno++;
    linestart = strchr(line, '\n') != nullptr;
    char problem[MAPERROR_SIZE];
    if (parsemapline(line, planename, wanted) < 0) {
      snprintf(problem, sizeof problem, "%s", maperror);
      snprintf(maperror, sizeof maperror, "%s:%d: %s", path, lineno, problem);
      logwarning("%s\n", maperror);
      return MAPERR_LINE;
    }
  }
  return 1;
}

// Opens a map file; logs and notes the failure.
static FILE *openmap(const char *path) {
  FILE *f = fopen(path, "r");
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
  gamesociety = SOC_AGRICULTURAL;
  setworldparams(SOC_AGRICULTURAL);
  northpart = effectivenorthpart();
  southpart = effectivesouthpart();
  snprintf(playertab[PL_EMPIRE].name, sizeof playertab[PL_EMPIRE].name, "%s", "Kingdom");
}

int32_t loadmap(const char *path, int32_t skiprare, int32_t wanted) {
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
