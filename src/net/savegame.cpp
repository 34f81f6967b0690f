#include "net/savegame.h"

#include <algorithm>
#include <bit>
#include <cerrno>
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
#include "world/squares.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t SQUARESMARKER = 115;
constexpr int32_t ENDOFLIST = -1;
constexpr size_t SAVEBUFFER = 1 << 16;

// The file is written through one buffer: the fields go in little-endian, a
// full buffer goes to the file, and the first failed write is remembered so
// that the whole save reports it.
struct savewriter {
  FILE *f = nullptr;
  bool ok = true;
  size_t n = 0;
  uint8_t buf[SAVEBUFFER];

  void flush() {
    if (n > 0 && fwrite(buf, 1, n, f) != n) ok = false;
    n = 0;
  }
  // The next len bytes of the buffer; len is at most the buffer's size.
  uint8_t *room(size_t len) {
    if (n + len > SAVEBUFFER) flush();
    uint8_t *p = buf + n;
    n += len;
    return p;
  }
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
  // Raw bytes, in pieces that fit the buffer.
  void bytes(const uint8_t *data, size_t len) {
    while (len > 0) {
      const size_t part = std::min(len, SAVEBUFFER);
      memcpy(room(part), data, part);
      data += part;
      len -= part;
    }
  }
  // A masked string, never reading past the field that holds it.
  void text(const char *s, size_t size) {
    const size_t len = strnlen(s, size);
    for (size_t i = 0; i < len; i += SAVEBUFFER / 2) {
      const size_t part = std::min(len - i, SAVEBUFFER / 2);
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
    static_assert(sizeof a <= SAVEBUFFER);
    if constexpr (std::endian::native == std::endian::little) {
      memcpy(room(sizeof a), a, sizeof a);
    } else {
      for (const T v : a) put(v);
    }
  }
};

// The buffer is large: one for the process, used by the main thread only.
savewriter writer;

void putheader(savewriter &w, const char *description) {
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

// Squares ahead of the one written whose memory is asked for early: a row
// of the file walks the grid across its columns, a whole column's length
// apart in memory, where the processor cannot guess the next address.
constexpr int32_t SQUARESAHEAD = 8;

// Asks for the memory of one square and its items before they are read.
void prefetchsquare(int32_t x, int32_t y) {
  const char *p = reinterpret_cast<const char *>(&squares[x][y]);
  for (size_t at = 0; at < sizeof(square); at += 64) __builtin_prefetch(p + at);
  __builtin_prefetch(&sqitems[x][y]);
}

// Every square of the world row by row, with the items lying on it; the map
// view's caches stay out.
void putsquares(savewriter &w) {
  const int32_t width = std::min(worldw, MAPW);
  for (int32_t y = 0; y < worldh && y < MAPH; y++)
    for (int32_t x = 0; x < width; x++) {
      if (x + SQUARESAHEAD < width) prefetchsquare(x + SQUARESAHEAD, y);
      const square &sq = squares[x][y];
      w.text(sq.name);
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
      w.many(sqitems[x][y]);
    }
  w.i32(SQUARESMARKER);
}

void putunits(savewriter &w) {
  for (int32_t u = 0; u <= unitlast && u < MAXUNITS; u++) {
    const unit &un = unittab[u];
    if (un.hp <= 0 && un.owner < 0) continue;
    w.i32(u);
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
    for (const int32_t v : {cm.unr, cm.comid, cm.destx, cm.desty}) w.i32(v);
    for (const int16_t v : {cm.insanity, cm.reservedfor, cm.repeat}) w.i16(v);
    w.i32(cm.repeatarg);
    w.many(cm.rituals);
    w.i16(cm.plannedrit);
    w.byte(cm.sentry);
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
    for (const int32_t v : {en.type, en.caster, en.owner, en.ritual, en.x, en.y, en.spare, en.flags, en.level, en.terr})
      w.i32(v);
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
      w.bytes(static_cast<const uint8_t *>(ms.att[a]), static_cast<size_t>(len));
    }
  }
  w.i32(ENDOFLIST);
  w.i32(SAVEMARKER);
}

}  // namespace

int savegame(const char *path, const char *description) {
  FILE *f = fopen(path, "wb");
  if (!f) {
    logdebug1("can't open '%s' for saving\n", path);
    return 0;
  }
  savewriter &w = writer;
  w.f = f;
  w.ok = true;
  w.n = 0;
  putheader(w, description);
  putworldevents(w);
  putplanes(w);
  putsquares(w);
  putunits(w);
  putcommanders(w);
  putplayers(w);
  putenchantments(w);
  putmessages(w);
  w.flush();
  // A full disc may show only when the last bytes leave the stream.
  const bool closed = fclose(f) == 0;
  w.f = nullptr;
  if (!w.ok || !closed) {
    logdebug1("'%s': the save could not be written completely\n", path);
    return 0;
  }
  return 1;
}

int replacesave(const char *path, const char *description) {
  // The hidden file lies in the same folder, so the rename never crosses discs.
  const char *slash = strrchr(path, '/');
  const int dirlen = slash ? static_cast<int>(slash - path + 1) : 0;
  char hidden[FILEPATH_SIZE];
  if (snprintf(hidden, sizeof hidden, "%.*s.%s", dirlen, path, path + dirlen) >= static_cast<int>(sizeof hidden)) {
    logdebug1("'%s': the save path is too long\n", path);
    return 0;
  }
  if (savegame(hidden, description) == 1) {
    if (rename(hidden, path) == 0) return 1;
    logdebug1("'%s': the new save could not replace the old one (%s)\n", path, strerror(errno));
  }
  remove(hidden);
  return 0;
}

int load(const char *path, int flag) {
  logdebug1("load '%s' (%d)\n", path, flag);
  if (!fileexists(path)) return 0;
  // Reading saved games arrives with the saved-game format.
  logwarning("'%s': saved games cannot be read by this version.\n", path);
  return 0;
}
