#include "content/batmap.h"

#include <cstdio>
#include <vector>

#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "classes/players.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/domground.h"
#include "world/squares.h"
#include "worldgen/planes.h"

int16_t batmapground(int16_t ground, int32_t format) {
  if (format >= BATMAPFORMAT) return ground;
  // Each format inserted classes the older ones did not have.
  int32_t g = ground;
  if (g > 18 && format < 5) g += 2;
  if (g > 1 && format < 6) g += 1;
  if (g > 8 && format < 7) g += 1;
  if (g > 15 && format < 8) g += 1;
  return static_cast<int16_t>(g > BATMAPMAXGROUND ? BATMAPMAXGROUND : g);
}

// The file's bytes, read at once rather than field by field; each field is
// taken little-endian from them. A field the bytes end inside of reads as 0
// and fails, and so does every field after it, as with the stream readers.
struct mapbytes {
  std::vector<uint8_t> data;
  size_t pos = 0;

  bool take(size_t n, uint32_t &v) {
    v = 0;
    if (data.size() - pos < n) {
      pos = data.size();
      return false;
    }
    for (size_t i = 0; i < n; i++) v |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
    pos += n;
    return true;
  }
  int i32(int32_t *value) {
    uint32_t v;
    const bool ok = take(4, v);
    *value = static_cast<int32_t>(v);
    return ok ? 0 : -1;
  }
  int i16(int16_t *value) {
    uint32_t v;
    const bool ok = take(2, v);
    *value = static_cast<int16_t>(v);
    return ok ? 0 : -1;
  }
  int u16(uint16_t *value) {
    uint32_t v;
    const bool ok = take(2, v);
    *value = static_cast<uint16_t>(v);
    return ok ? 0 : -1;
  }
};

// The file up to its end or the first failed read; false when it cannot be
// opened.
static bool readmapbytes(const char *path, mapbytes &m) {
  FILE *f = openplainfile(path, "rb");
  if (!f) return false;
  uint8_t chunk[16384];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) m.data.insert(m.data.end(), chunk, chunk + got);
  fclose(f);
  return true;
}

// A structure that winter sweeps away stays out of a battle by the season:
// always in winter, mostly in autumn, often on snow, now and then anyway.
// Each chance is drawn only while the structure is still standing.
static bool leftout(int32_t mnr, bool snowy) {
  if (batmapeditormode) return false;
  bool seasonal = false;
  for (const fxpair &p : montab[mnr].fx) {
    if (p.id == 0) break;
    if (p.id == FX_SEASONAL && p.value >= 1) seasonal = true;
  }
  if (!seasonal) return false;
  if (season == SEASON_WINTER) return true;
  if (season == SEASON_AUTUMN && rnd(100) < 75) return true;
  if (snowy && rnd(100) < 50) return true;
  return rnd(100) < 10;
}

// The structures, up to their end word or the end of the file, whichever
// comes first; a record cut short by the end is dropped.
static void readstructures(mapbytes &f, int64_t shift, int64_t half, int32_t centre, int32_t x, int32_t y,
                           bool snowy) {
  for (;;) {
    uint16_t col;
    int16_t row, mnr;
    if (f.u16(&col) < 0 || col == BATMAPSTRUCTEND) return;
    if (f.i16(&row) < 0 || f.i16(&mnr) < 0) return;
    const int64_t t = mnr + shift;
    if (t >= 0 && t <= monlast && leftout(static_cast<int32_t>(t), snowy)) continue;
    const int64_t c = col - half + centre;
    if (c < 0 || c >= batwidth || row < 0 || row >= BATROWS || t < 0 || t > monlast) continue;
    const int32_t u = newpiece(x, y, PL_TERRAIN, FOL_NONE, static_cast<int32_t>(t));
    if (u < 0) {
      logdebug1("*** failed to create tunr %d\n", static_cast<int32_t>(t));
      continue;
    }
    unittab[u].flags |= UST_TEMPORARY;
    batbytes(u)[BATFACING] = FACELEFT;
    batcell(static_cast<int32_t>(c), row)->terr = u;
  }
}

// The cells of a file from format 3 on, then its end marker; false when
// the marker is missing or wrong.
static bool readcells(mapbytes &f, int32_t format, int32_t width, int32_t height, int64_t half, int32_t centre) {
  bool ended = false;
  if (width >= 1 && height >= 1)
    for (int32_t r = 0; r < height && !ended; r++)
      for (int32_t j = 0; j < width && !ended; j++) {
        int16_t ground;
        int32_t mark = 0;
        if (f.i16(&ground) < 0 || (format >= BATMAPFMT_MARKS && f.i32(&mark) < 0)) {
          ended = true;
          break;
        }
        const int64_t c = j - half + centre;
        if (c < 0 || c >= batwidth || r >= BATROWS) continue;
        batsquare *s = batcell(static_cast<int32_t>(c), r);
        s->ground = batmapground(ground, format);
        s->flags = static_cast<uint32_t>(mark);
      }
  int16_t end;
  return !ended && f.i16(&end) == 0 && end == BATMAPEND;
}

template <typename F>
static void eachcell(F change) {
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) change(battlefield[c * BATROWS + r]);
}

// The ground of the battleground in step with the battle's square: the
// waters of Hades are black, snow covers grass and freezes water, lava or
// black water nearby takes over the water, and what the map left open
// takes the square's own ground.
static void fitground(int32_t x, int32_t y, int32_t plane, bool snowy) {
  auto iswater = [](int16_t g) { return g == BGR_WATER || g == BGR_DEEP || g == BGR_RIVER; };
  if (plane == PLANE_HADES)
    eachcell([&](batsquare &s) {
      if (iswater(s.ground)) s.ground = BGR_BLACKSEA;
    });
  if (snowy)
    eachcell([](batsquare &s) {
      if (s.ground == GR_GRASS || s.ground == GR_SAVANNA || s.ground == 28) s.ground = GR_SNOW;
      else if (s.ground == BGR_WATER || s.ground == BGR_RIVER) s.ground = BGR_ICE;
    });
  // Within a column of the 3 x 3 block the first match counts, and a later
  // column's replaces it.
  int16_t nearby = -1;
  for (int32_t i = x - 1; i <= x + 1; i++)
    for (int32_t j = y - 1; j <= y + 1; j++) {
      if (!onmap(i, j)) continue;
      const int16_t g = squares[i][j].ground;
      if (iswater(g) || g == BGR_LAVA || g == BGR_BLACKSEA) {
        nearby = g;
        break;
      }
    }
  if (nearby == BGR_LAVA || nearby == BGR_BLACKSEA)
    eachcell([&](batsquare &s) {
      if (iswater(s.ground)) s.ground = nearby;
    });
  const int16_t d = static_cast<int16_t>(dominantground(x, y));
  int32_t filled = 0;
  eachcell([&](batsquare &s) {
    if (s.ground >= 0) return;
    s.ground = d;
    filled++;
  });
  logdebug1("defaultground %d put in %d squares\n", d, filled);
}

int32_t readbatmap(const char *path, int32_t centre, int32_t x, int32_t y) {
  mapbytes f;
  if (!readmapbytes(path, f)) {
    logdebug1("can't open '%s' for reading\n", path);
    return BATMAP_BADFILE;
  }
  const int32_t plane = getplane(x, y);
  const bool snowy = issnowy(x, y) != 0;
  int32_t magic;
  if (f.i32(&magic) < 0 || magic != BATMAPMAGIC) {
    logwarning("loadbatmap bad magic\n");
    return BATMAP_BADFILE;
  }
  int32_t format, base = BATMAPOLDTREE, width, height;
  f.i32(&format);
  if (format < 0 || format > BATMAPFORMAT) {
    logwarning("loadbatmap bad format %d in '%s'\n", format, path);
    return BATMAP_BADFILE;
  }
  if (format >= BATMAPFMT_BASE) f.i32(&base);
  // Templates have moved in the table by as much as "Tree" has since the
  // file was written.
  const int32_t tree = indexedmn2n("Tree", 0);
  logdebug1("fmt %d, ctm %d\n", base, tree);
  f.i32(&width);
  f.i32(&height);
  const int64_t half = width / 2;
  readstructures(f, int64_t{tree} - base, half, centre, x, y, snowy);
  if (format < BATMAPFMT_CELLS) {
    eachcell([](batsquare &s) {
      s.ground = -1;
      s.flags = 0;
    });
  } else if (!readcells(f, format, width, height, half, centre)) {
    return BATMAP_BADEND;
  }
  fitground(x, y, plane, snowy);
  return BATMAP_READ;
}

int32_t loadbatmap(const char *path, int32_t centre, int32_t x, int32_t y) {
  const int32_t result = readbatmap(path, centre, x, y);
  if (result == BATMAP_BADEND) {
    // The fatal text is terse; the warning before it names the file to mend.
    logwarning("***** Warning: battle map '%s' does not end with its end marker\n", path);
    fatalexit("bad -555");
  }
  return result;
}
