#include "net/savegame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "classes/players.h"
#include "content/maploader.h"
#include "magic/enchant.h"
#include "runtime/fileio.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/startofturn.h"
#include "units/unitstore.h"
#include "world/prefetch.h"
#include "world/squares.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t SQUARESMARKER = 115;
constexpr int32_t ENDOFLIST = -1;
// The file is written in pieces of this size, each starting at a multiple
// of it, so that the system keeps the file's bytes in a few large blocks of
// memory instead of hundreds of small ones: taking a block, and giving it
// back when the next save replaces this one, costs the system as much for a
// large block as for a small one. Half a megabyte stays in the processor's
// cache between being laid down and being written.
constexpr size_t SAVECHUNK = size_t{1} << 19;
// The most bytes a field or a piece of one takes at once.
constexpr size_t ROOMMAX = size_t{1} << 16;
// The file's blocks are reserved ahead of its writes in steps of this size.
constexpr off_t RESERVESTEP = 4 << 20;

// Where the memory holds a record's fields exactly as the file does (each
// little-endian, one after the other without gaps), a run of them is copied
// in one piece; elsewhere the fields are written one by one.
constexpr bool BULKCOPY = std::endian::native == std::endian::little;

// The fields of the file, little-endian, written into whatever room the
// place Out hands out for the next bytes.
template <typename Out>
struct fieldwriter {
  uint8_t *room(size_t len) { return static_cast<Out *>(this)->room(len); }
  template <typename T>
  void put(T v) {
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(v);
    uint8_t *p = room(sizeof(T));
    for (size_t i = 0; i < sizeof(T); i++) p[i] = static_cast<uint8_t>(u >> (8 * i));
  }
  void byte(uint8_t b) { put(b); }
  void i8(int8_t v) { put(v); }
  void i16(int16_t v) { put(v); }
  void u32(uint32_t v) { put(v); }
  void i32(int32_t v) { put(v); }
  void u64(uint64_t v) { put(v); }
  // A real keeps its exact bits.
  void real(float v) {
    uint32_t u;
    memcpy(&u, &v, sizeof u);
    put(u);
  }
  // Raw bytes, in pieces that fit the room.
  void bytes(const void *data, size_t len) {
    const uint8_t *from = static_cast<const uint8_t *>(data);
    while (len > 0) {
      const size_t part = std::min(len, ROOMMAX);
      memcpy(room(part), from, part);
      from += part;
      len -= part;
    }
  }
  // A masked string, never reading past the field that holds it.
  void text(const char *s, size_t size) {
    // Most names are empty: their first byte says so.
    const size_t len = size == 0 || s[0] == '\0' ? 0 : strnlen(s, size);
    for (size_t i = 0; i < len; i += ROOMMAX) {
      const size_t part = std::min(len - i, ROOMMAX);
      uint8_t *p = room(part);
      for (size_t k = 0; k < part; k++) p[k] = static_cast<uint8_t>(s[i + k]) ^ STRINGMASK;
    }
    byte(STRINGMASK);
  }
  template <size_t N>
  void text(const char (&s)[N]) {
    text(s, N);
  }
  // A whole array of integers, each little-endian.
  template <typename T, size_t N>
  void many(const T (&a)[N]) {
    if constexpr (BULKCOPY) {
      static_cast<Out *>(this)->bytes(a, sizeof a);
    } else {
      for (const T v : a) put(v);
    }
  }
};

// The file is written through one buffer: each whole piece of SAVECHUNK
// bytes goes to the file as soon as it is full, and the first failed write
// is remembered so that the whole save reports it. The buffer holds a
// field's worth more than a piece, so that a field is always laid down in
// one place; what runs past the piece moves to the buffer's start.
//
// The file's blocks are reserved before they are written. Left to itself
// the filesystem chooses them only when the data goes to the disc, and a
// file written so that then replaces another by a rename is sent to the disc
// during the rename while the game waits. What was reserved beyond the
// file's end is given back when it closes.
struct savewriter : fieldwriter<savewriter> {
  FILE *f = nullptr;
  bool ok = true;
  size_t n = 0;
  off_t written = 0;   // bytes that reached the file
  off_t reserved = 0;  // bytes of the file whose blocks are taken; -1 when the filesystem cannot
  off_t lastlength = 0;  // the length of the last save written completely
  bool overwrite = false;  // the file holds an older save, perhaps longer
  bool durable = false;    // the file reaches the disc before it is closed
  struct stat made = {};   // the file as the last save written completely left it
  bool madeknown = false;
  uint8_t buf[SAVECHUNK + ROOMMAX];

  void start(FILE *file, bool over, bool todisc) {
    f = file;
    overwrite = over;
    durable = todisc;
    ok = true;
    n = 0;
    written = 0;
    reserved = 0;
    // The stream's own buffer would only copy every piece once more.
    setvbuf(f, nullptr, _IONBF, 0);
  }
  void reserve(off_t upto) {
#ifdef __linux__
    if (reserved < 0 || upto <= reserved) return;
    // The last save's length first, as the next save is most often as long
    // and then nothing is left to give back; beyond it, whole steps.
    const off_t to = reserved == 0 && lastlength >= upto ? lastlength : std::max(upto, reserved + RESERVESTEP);
    reserved = fallocate(fileno(f), FALLOC_FL_KEEP_SIZE, reserved, to - reserved) == 0 ? to : -1;
#else
    (void)upto;
    reserved = -1;
#endif
  }
  void out(const uint8_t *data, size_t len) {
    if (len == 0) return;
    reserve(written + static_cast<off_t>(len));
    if (fwrite(data, 1, len, f) != len) ok = false;
    written += static_cast<off_t>(len);
  }
  // Writes the full piece at the buffer's start.
  void spill() {
    out(buf, SAVECHUNK);
    n -= SAVECHUNK;
    memmove(buf, buf + SAVECHUNK, n);
  }
  // Raw bytes, filling each piece to its end.
  void bytes(const void *data, size_t len) {
    const uint8_t *from = static_cast<const uint8_t *>(data);
    while (len > 0) {
      if (n >= SAVECHUNK) spill();
      const size_t part = std::min(len, SAVECHUNK - n);
      memcpy(buf + n, from, part);
      n += part;
      from += part;
      len -= part;
    }
  }
  // Writes what is left and closes the file; false when a write or the
  // close failed.
  bool finish() {
    out(buf, n);
    n = 0;
    // A file written over must lose what lies past the new end. Elsewhere
    // the blocks reserved past the end are only given back: the file is
    // whole without that.
    if (ok && (overwrite || reserved > written) && ftruncate(fileno(f), written) != 0) {
      logdebug1("the save could not be cut to its length (%s)\n", strerror(errno));
      if (overwrite) ok = false;
    }
    // A save that is to take the place of a player's save is on the disc
    // before it does, so that a failure of the system then loses neither.
    if (ok && durable && fsync(fileno(f)) != 0) {
      logdebug1("the save could not be sent to the disc (%s)\n", strerror(errno));
      ok = false;
    }
    // The file's identity after its last change, to know it again later.
    madeknown = ok && fstat(fileno(f), &made) == 0;
    // A full disc may show only when the file is closed.
    const bool closed = fclose(f) == 0;
    f = nullptr;
    if (ok && closed) lastlength = written;
    return ok && closed;
  }
  // The next len bytes of the buffer; len is at most ROOMMAX.
  uint8_t *room(size_t len) {
    if (n >= SAVECHUNK) spill();
    uint8_t *p = buf + n;
    n += len;
    return p;
  }
  // Gives back the last len bytes of the room last taken.
  void unused(size_t len) { n -= len; }
};

// The buffer is large: one for the process, used by the main thread only.
savewriter writer;

// The bytes from the start of one field of a record to the end of another.
#define FIELDSPAN(type, first, last) (offsetof(type, last) + sizeof(type::last) - offsetof(type, first))

// Runs of fields copied in one piece; each holds the sum of its fields'
// sizes, so no padding lies inside it.
constexpr size_t SQUAREHEAD = FIELDSPAN(square, terrain, gems);
static_assert(SQUAREHEAD == 5 * sizeof(int16_t) + sizeof(square::corpses) + 4 * sizeof(int16_t) + sizeof(int8_t) +
                                sizeof(square::known) + sizeof(square::ownedago) + sizeof(square::trueseen) +
                                sizeof(square::gems));
constexpr size_t SQUARETAIL = FIELDSPAN(square, spec, laststr);
static_assert(SQUARETAIL == sizeof(uint32_t) + sizeof(square::laststr));
constexpr size_t UNITHEAD = FIELDSPAN(unit, flags, origy);
static_assert(UNITHEAD == 2 * sizeof(uint64_t) + 3 * sizeof(int32_t) + 2 * sizeof(int16_t) + sizeof(unit::spells) +
                              sizeof(unit::memspells) + sizeof(unit::items) + 5 * sizeof(int16_t) + sizeof(unit::ufx) +
                              4 * sizeof(int16_t));
constexpr size_t COMHEAD = FIELDSPAN(com, unr, repeat);
static_assert(COMHEAD == 4 * sizeof(int32_t) + 3 * sizeof(int16_t));
constexpr size_t COMTAIL = FIELDSPAN(com, repeatarg, sentry);
static_assert(COMTAIL == sizeof(int32_t) + sizeof(com::rituals) + sizeof(int16_t) + sizeof(uint8_t));
constexpr size_t ENCHRECORD = FIELDSPAN(ench, type, terr);
static_assert(ENCHRECORD == 10 * sizeof(int32_t));

template <typename W>
void putheader(W &w, const char *description) {
  w.i32(SAVEMAGIC);
  w.i32(SAVEVERSION);
  w.text(description, strlen(description));
  w.i32(SAVEMARKER);
  w.text(mapfilepath);
  w.i32(worldw);
  w.i32(worldh);
  w.i32(scanwidth);
  w.i32(unitlast);
  w.i32(comlast);
  w.i16(season);
  w.i16(seasonleft);
  w.i32(gameturn);
  w.i32(curplayer);
  w.i32(ubr);
  w.i32(gamewinner);
  w.i32(SAVEMARKER);
}

// The header, as the file holds it, laid down in memory. It is short but
// for the description and the map's path, and a header that does not fit is
// only marked as such.
constexpr size_t HEADERMAX = 4096;
// The slot being served lies this far before the header's end: the
// battle-report mode, the winner and the closing marker follow it.
constexpr size_t SLOTFROMEND = 4 * sizeof(int32_t);
// A header that fits lies in the file's first page, whose four bytes of the
// slot the system writes in one piece: the file holds the save before the
// rewrite or the one after, never a mixture.
static_assert(HEADERMAX <= 4096);

// Where the bytes of a header that does not fit go.
uint8_t headerspill[ROOMMAX];

struct headerwriter : fieldwriter<headerwriter> {
  uint8_t bytes[HEADERMAX];
  size_t len = 0;
  bool fits = true;
  uint8_t *room(size_t n) {
    if (!fits || len + n > HEADERMAX) {
      fits = false;
      return headerspill;
    }
    uint8_t *at = bytes + len;
    len += n;
    return at;
  }
};

// The save this process last put in place, as far as it takes to know that
// the file is still that save: where it lies, the file's identity and
// length after the last change, and its header.
struct lastsave {
  bool known = false;
  char path[FILEPATH_SIZE];
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec changed;  // the file's modification time
  uint8_t header[HEADERMAX];
  size_t headerlen;
};

lastsave last;

// A file's modification time, to the finest step the system keeps.
timespec modified(const struct stat &st) {
#ifdef __APPLE__
  return st.st_mtimespec;
#else
  return st.st_mtim;
#endif
}

// Whether the file is still the save last put in place: the same file,
// length and modification time.
bool samefile(const struct stat &st) {
  const timespec t = modified(st);
  return st.st_dev == last.dev && st.st_ino == last.ino && st.st_size == last.size &&
         t.tv_sec == last.changed.tv_sec && t.tv_nsec == last.changed.tv_nsec;
}

void rememberfile(const struct stat &st) {
  last.dev = st.st_dev;
  last.ino = st.st_ino;
  last.size = st.st_size;
  last.changed = modified(st);
}

void putworldevents(savewriter &w) {
  for (const int32_t v : {bumperharvest, fungusyear, droughtleft, eviltimesleft, elementalleft, sealsbroken,
                          apocalypsemonths, eltithe})
    w.i32(v);
  w.i32(SAVEMARKER);
}

void putplanes(savewriter &w) {
  w.i32(planelast);
  for (const plane &pl : planes) {
    w.text(pl.name);
    for (const int32_t v : {pl.x0, pl.y0, pl.w, pl.h}) w.i32(v);
    w.byte(pl.tint);
    for (const float c : pl.tintcolour) w.real(c);
    w.i32(pl.explored);
  }
  w.i32(SAVEMARKER);
}

// The most bytes one square takes in the file.
constexpr size_t SQUAREBYTES = SQNAME_SIZE + 1 + SQUAREHEAD + SQUARETAIL + sizeof(sqitems[0][0]);
static_assert(SQUAREBYTES <= ROOMMAX);
// The grid keeps a column's squares side by side in memory and the file a
// row's, so each square of a row lies a whole column after the one before
// and the memory cannot guess it: it is asked for the square this many
// columns ahead while this one is laid down. The cache lines that a square
// shares with its neighbours in the column are still in the cache when the
// next row comes to them.
constexpr int32_t SQUARESAHEAD = 8;

// A square's bytes laid down in room taken for the most it can need.
struct placewriter : fieldwriter<placewriter> {
  uint8_t *p = nullptr;
  uint8_t *room(size_t len) {
    uint8_t *at = p;
    p += len;
    return at;
  }
};

// One square with the items lying on it; the map view's caches stay out.
void putsquare(placewriter &w, const square &sq, const int16_t (&items)[SQITEMS]) {
  w.text(sq.name);
  if constexpr (BULKCOPY) {
    w.bytes(&sq.terrain, SQUAREHEAD);
    w.bytes(&sq.spec, SQUARETAIL);
  } else {
    for (const int16_t v : {sq.terrain, sq.ground, sq.fire, sq.temp, sq.tempmod}) w.i16(v);
    w.many(sq.corpses);
    for (const int16_t v : {sq.defender, sq.attacker, sq.portal, sq.desolation}) w.i16(v);
    w.i8(sq.owner);
    w.many(sq.known);
    w.many(sq.ownedago);
    w.many(sq.trueseen);
    w.many(sq.gems);
    w.u32(sq.spec);
    w.many(sq.laststr);
  }
  w.many(items);
}

// Asks the memory for a square and its items: only a hint.
void prefetchsquare(int32_t x, int32_t y) {
  const char *from = reinterpret_cast<const char *>(&squares[x][y]);
  for (size_t b = 0; b < sizeof(square); b += 64) __builtin_prefetch(from + b, 0, 3);
  __builtin_prefetch(from + sizeof(square) - 1, 0, 3);
  __builtin_prefetch(&sqitems[x][y], 0, 3);
}

// Every square of the world row by row.
void putsquares(savewriter &w) {
  const int32_t width = std::min(worldw, MAPW), height = std::min(worldh, MAPH);
  // The square asked for ahead, into the next rows at a row's end.
  int32_t aheadx = 0, aheady = 0;
  for (int32_t k = 0; k < SQUARESAHEAD && width > 0; k++)
    if (++aheadx == width) {
      aheadx = 0;
      aheady++;
    }
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width; x++) {
      if (aheady < height) prefetchsquare(aheadx, aheady);
      if (++aheadx == width) {
        aheadx = 0;
        aheady++;
      }
      placewriter at;
      uint8_t *const from = at.p = w.room(SQUAREBYTES);
      putsquare(at, squares[x][y], sqitems[x][y]);
      w.unused(SQUAREBYTES - static_cast<size_t>(at.p - from));
    }
  w.i32(SQUARESMARKER);
}

void putunits(savewriter &w) {
  for (int32_t u = 0; u <= unitlast && u < MAXUNITS; u++) {
    if (u + UNITSAHEAD < MAXUNITS) __builtin_prefetch(&unittab[u + UNITSAHEAD].hp);
    const unit &un = unittab[u];
    if (un.hp <= 0 && un.owner < 0) continue;
    w.i32(u);
    if constexpr (BULKCOPY) {
      w.bytes(&un.flags, UNITHEAD);
    } else {
      w.u64(un.flags);
      w.u64(un.flags2);
      for (const int32_t v : {un.fol, un.x, un.y}) w.i32(v);
      w.i16(un.apused);
      w.i16(un.poison);
      w.many(un.spells);
      w.many(un.memspells);
      w.many(un.items);
      for (const int16_t v : {un.xp, un.hp, un.mnr, un.owner, un.kills}) w.i16(v);
      w.many(un.ufx);
      for (const int16_t v : {un.deathx, un.deathy, un.origx, un.origy}) w.i16(v);
    }
    w.many(un.ufxval);
  }
  w.i32(ENDOFLIST);
  w.i32(SAVEMARKER);
}

void putcommanders(savewriter &w) {
  for (int32_t c = 0; c <= comlast && c < MAXCOMS; c++) {
    const com &cm = comtab[c];
    if (cm.unr < 0 && cm.reservedfor < 0) continue;
    w.i32(c);
    w.text(cm.name);
    if constexpr (BULKCOPY) {
      w.bytes(&cm.unr, COMHEAD);
      w.bytes(&cm.repeatarg, COMTAIL);
    } else {
      for (const int32_t v : {cm.unr, cm.comid, cm.destx, cm.desty}) w.i32(v);
      for (const int16_t v : {cm.insanity, cm.reservedfor, cm.repeat}) w.i16(v);
      w.i32(cm.repeatarg);
      w.many(cm.rituals);
      w.i16(cm.plannedrit);
      w.byte(cm.sentry);
    }
  }
  w.i32(ENDOFLIST);
  w.i32(SAVEMARKER);
}

// The shop keeps only its offers, 0 to nshop.
void putshop(savewriter &w, const player &pl) {
  w.i32(pl.nshop);
  for (int32_t e = 0; e <= pl.nshop && e < MAXSHOPENTRIES; e++) {
    for (const int32_t v : {pl.shopmnr[e], pl.shopnbr[e]}) w.i32(v);
    w.many(pl.shopcost[e]);
    for (const int32_t v : {pl.shopflags[e], pl.shopterr[e]}) w.i32(v);
    w.text(pl.shopname[e]);
    w.text(pl.shoptext[e]);
  }
}

void putplayers(savewriter &w) {
  for (const auto *table : {&homex, &homey})
    for (const int16_t v : *table) w.i16(v);
  w.many(controller);
  w.many(playerclass);
  w.i32(SAVEMARKER);
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (controller[p] == CTRL_NONE) continue;
    const player &pl = playertab[p];
    w.i16(static_cast<int16_t>(p));
    w.text(pl.name);
    for (const int16_t v : {pl.team, pl.ailevel, pl.trademode, pl.tradelevel}) w.i16(v);
    w.many(pl.ritcast);
    for (const auto &sq : pl.autorecsq) w.many(sq);
    w.many(pl.autorecentry);
    w.i16(pl.aisites);
    w.i32(pl.maincom);
    w.many(pl.res);
    for (const auto &pair : pl.blessfx) w.many(pair);
    putshop(w, pl);
    for (const int32_t v : {pl.nbless, pl.devotions, pl.pflags}) w.i32(v);
    for (const float c : pl.color) w.real(c);
    w.real(pl.zoom);
  }
  w.i32(ENDOFLIST);
  w.i32(SAVEMARKER);
}

void putenchantments(savewriter &w) {
  for (int32_t e = 0; e <= enchlast && e < MAXENCHS; e++) {
    const ench &en = enchs[e];
    if (en.type == 0) continue;
    w.i32(e);
    if constexpr (BULKCOPY) {
      w.bytes(&en.type, ENCHRECORD);
    } else {
      for (const int32_t v : {en.type, en.caster, en.owner, en.ritual, en.x, en.y, en.spare, en.flags, en.level, en.terr})
        w.i32(v);
    }
  }
  w.i32(ENDOFLIST);
  w.i32(SAVEMARKER);
}

void putmessages(savewriter &w) {
  for (int32_t m = 0; m <= msglast && m < MAXMSGS; m++) {
    const message &ms = messages[m];
    if (ms.to < 0) continue;
    w.i32(m);
    for (const int16_t v : {ms.to, ms.from, ms.type}) w.i16(v);
    w.text(ms.title);
    w.text(ms.text);
    for (const int32_t v : {ms.x, ms.y, ms.extra}) w.i32(v);
    for (int32_t a = 0; a < MSGATTACHMENTS; a++) {
      const int32_t len = ms.att[a] && ms.attlen[a] > 0 ? ms.attlen[a] : 0;
      w.i32(len);
      w.bytes(ms.att[a], static_cast<size_t>(len));
    }
  }
  w.i32(ENDOFLIST);
  w.i32(SAVEMARKER);
}

}  // namespace

// Remembers the save that replacesave has just put in place at path.
static void remembersave(const char *path, const char *description) {
  headerwriter h;
  putheader(h, description);
  if (!writer.madeknown || !h.fits || strlen(path) >= sizeof last.path) return;
  snprintf(last.path, sizeof last.path, "%s", path);
  rememberfile(writer.made);
  memcpy(last.header, h.bytes, h.len);
  last.headerlen = h.len;
  last.known = true;
}

// Writes the whole game into f, opened for path and positioned at its start.
// A file written over is cut to the new save's length; a durable one is on
// the disc when this returns.
static int writegame(FILE *f, const char *path, const char *description, bool overwrite, bool durable) {
  savewriter &w = writer;
  w.start(f, overwrite, durable);
  putheader(w, description);
  putworldevents(w);
  putplanes(w);
  putsquares(w);
  putunits(w);
  putcommanders(w);
  putplayers(w);
  putenchantments(w);
  putmessages(w);
  if (!w.finish()) {
    logdebug1("'%s': the save could not be written completely\n", path);
    return 0;
  }
  return 1;
}

int savegame(const char *path, const char *description) {
  // Any save, even one that fails, leaves the remembered one behind the
  // game.
  last.known = false;
  FILE *f = openplainfile(path, "wb");
  if (!f) {
    logdebug1("can't open '%s' for saving\n", path);
    return 0;
  }
  return writegame(f, path, description, false, false);
}

// The hidden file made anew: whatever lay at its name before (a file left
// behind, a link, a pipe) is taken away, so that the new save is written
// into a plain file of its own and never through a link into another.
static FILE *freshhidden(const char *hidden) {
  remove(hidden);
  const int fd = open(hidden, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    logdebug1("can't open '%s' for saving (%s)\n", hidden, strerror(errno));
    return nullptr;
  }
  FILE *f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

// The hidden file beside path: in the same folder, so that a rename never
// crosses discs. False when its path is too long.
static bool hiddenbeside(const char *path, char (&hidden)[FILEPATH_SIZE]) {
  const char *slash = strrchr(path, '/');
  const int dirlen = slash ? static_cast<int>(slash - path + 1) : 0;
  if (snprintf(hidden, sizeof hidden, "%.*s.%s", dirlen, path, path + dirlen) < static_cast<int>(sizeof hidden))
    return true;
  logdebug1("'%s': the save path is too long\n", path);
  return false;
}

int replacesave(const char *path, const char *description) {
  last.known = false;
  char hidden[FILEPATH_SIZE];
  if (!hiddenbeside(path, hidden)) return 0;
  FILE *f = freshhidden(hidden);
  if (f && writegame(f, hidden, description, false, true) == 1) {
    if (rename(hidden, path) == 0) {
      remembersave(path, description);
      return 1;
    }
    logdebug1("'%s': the new save could not replace the old one (%s)\n", path, strerror(errno));
  }
  remove(hidden);
  return 0;
}

int exchangesave(const char *path, const char *description) {
#ifdef __linux__
  last.known = false;
  char hidden[FILEPATH_SIZE];
  if (!hiddenbeside(path, hidden)) return 0;
  // Only a plain file of no other name is written over, and the open never
  // waits for a pipe; anything else there is left to the new file's way.
  const int fd = open(hidden, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat st;
  const bool plain = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
  FILE *f = plain ? fdopen(fd, "wb") : nullptr;
  if (!f) {
    if (fd >= 0) close(fd);
    return replacesave(path, description);
  }
  if (writegame(f, hidden, description, true, false) == 1) {
    // The first save has nothing to exchange with.
    if (renameat2(AT_FDCWD, hidden, AT_FDCWD, path, RENAME_EXCHANGE) == 0 || rename(hidden, path) == 0) {
      remembersave(path, description);
      return 1;
    }
    logdebug1("'%s': the new save could not replace the old one (%s)\n", path, strerror(errno));
  }
  remove(hidden);
  return 0;
#else
  return replacesave(path, description);
#endif
}

int patchsaveslot(const char *path, const char *description) {
  if (!last.known || strcmp(path, last.path) != 0) return 0;
  // Whatever fails below, only a full save is trusted next.
  last.known = false;
  // Nothing the header holds may have changed but the slot.
  headerwriter h;
  putheader(h, description);
  if (!h.fits || h.len != last.headerlen) return 0;
  const size_t slotat = h.len - SLOTFROMEND, slotend = slotat + sizeof(int32_t);
  if (memcmp(h.bytes, last.header, slotat) != 0 ||
      memcmp(h.bytes + slotend, last.header + slotend, h.len - slotend) != 0)
    return 0;
  // The file is opened once and known by what it is, not by its name, so
  // that a file put in its place between the look and the write is never
  // written.
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  uint8_t held[HEADERMAX];
  bool done = fstat(fd, &st) == 0 && samefile(st) &&
              pread(fd, held, h.len, 0) == static_cast<ssize_t>(h.len) && memcmp(held, last.header, h.len) == 0 &&
              pwrite(fd, h.bytes + slotat, sizeof(int32_t), static_cast<off_t>(slotat)) ==
                  static_cast<ssize_t>(sizeof(int32_t)) &&
              fstat(fd, &st) == 0;
  if (close(fd) != 0) done = false;
  if (!done) {
    logdebug1("'%s': the slot could not be rewritten in place\n", path);
    return 0;
  }
  rememberfile(st);
  memcpy(last.header, h.bytes, h.len);
  last.known = true;
  return 1;
}

int load(const char *path, int flag) {
  logdebug1("load '%s' (%d)\n", path, flag);
  if (!fileexists(path)) return 0;
  // Reading saved games arrives with the saved-game format.
  logwarning("'%s': saved games cannot be read by this version.\n", path);
  return 0;
}
