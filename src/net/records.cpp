#include "net/records.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "classes/players.h"
#include "magic/enchant.h"
#include "movement/complan.h"
#include "runtime/fileio.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/limits.h"
#include "units/unitstore.h"
#include "world/sqowners.h"
#include "world/squares.h"

int32_t filever = RECORDVERSION;

namespace {

// Versions whose records differ from the current ones.
constexpr int32_t LASTVERSION_XPRULE = 195;    // dead non-unique units get xp -1
constexpr int32_t LASTVERSION_OLDGROUND = 196;  // grounds above 15 were one lower
constexpr int32_t LASTVERSION_NOTRUESEEN = 197;
constexpr int32_t LASTVERSION_FIVECORPSES = 199;
constexpr int32_t OLDCORPSEKINDS = 5;
constexpr int16_t OLDGROUNDLAST = 15;
constexpr int32_t FREEBATWORD1 = 15;  // the two battle words a free record holds -1 in
constexpr int32_t FREEBATWORD2 = 17;

template <typename T>
void putmany(recwriter &w, const T *a, size_t count) {
  for (size_t i = 0; i < count; i++) w.i16(a[i]);
}

template <typename R>
void getmany(R &r, int16_t *a, size_t count) {
  for (size_t i = 0; i < count; i++) a[i] = r.i16();
}

void getmany8(recreader &r, int8_t *a, size_t count) {
  for (size_t i = 0; i < count; i++) a[i] = static_cast<int8_t>(r.byte());
}

// Little-endian stores into a record written in place.
template <typename T>
uint8_t *store(uint8_t *p, T v) {
  using U = std::make_unsigned_t<T>;
  const U u = static_cast<U>(v);
  for (size_t i = 0; i < sizeof(T); i++) p[i] = static_cast<uint8_t>(u >> (8 * i));
  return p + sizeof(T);
}

// A unit record known to lie whole in the data: its fields are read with
// no bounds check each, as the one check for the whole record was made.
struct wholerecord {
  const uint8_t *p;

  template <typename T>
  T take() {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (size_t i = 0; i < sizeof(T); i++) u = static_cast<U>(u | static_cast<U>(static_cast<U>(p[i]) << (8 * i)));
    p += sizeof(T);
    return static_cast<T>(u);
  }
  int16_t i16() { return take<int16_t>(); }
  int32_t i32() { return take<int32_t>(); }
  uint64_t u64() { return take<uint64_t>(); }
};

// The fields of a unit record in their stored order. A unit of the table
// keeps the follower and template indexes up to date; a loose copy, read
// for checking, stays out of them.
template <bool INTABLE, typename R>
void readunitfields(unit &u, R &r) {
  u.flags = r.u64();
  u.flags2 = r.u64();
  const int32_t fol = r.i32();
  if constexpr (INTABLE) setunitfol(u, fol);
  else u.fol = fol;
  u.x = r.i32();
  u.y = r.i32();
  u.apused = r.i16();
  u.poison = r.i16();
  getmany(r, u.spells, MAXUNITSPELLS);
  getmany(r, u.memspells, MAXMEMSPELLS);
  getmany(r, u.items, UNITITEMS);
  u.xp = r.i16();
  u.hp = r.i16();
  const int16_t mnr = r.i16();
  if constexpr (INTABLE) setunitmnr(u, mnr);
  else u.mnr = mnr;
  u.owner = r.i16();
  u.kills = r.i16();
  getmany(r, u.ufx, MAXUFX);
  for (int32_t &v : u.ufxval) v = r.i32();
  u.deathx = r.i16();
  u.deathy = r.i16();
  u.origx = r.i16();
  u.origy = r.i16();
}

}  // namespace

void recwriter::i16(int16_t v) { store(room(sizeof v), v); }

void recwriter::i32(int32_t v) { store(room(sizeof v), v); }

void recwriter::u64(uint64_t v) { store(room(sizeof v), v); }

void recwriter::text(const char *s, size_t size) {
  const size_t len = strnlen(s, size);
  for (size_t i = 0; i < len; i++) data.push_back(static_cast<uint8_t>(s[i]) ^ STRINGMASK);
  data.push_back(STRINGMASK);
}

uint8_t recreader::byte() {
  if (pos >= n) {
    cut = true;
    return 0;
  }
  return p[pos++];
}

int16_t recreader::i16() {
  if (n - pos < 2 || pos > n) {
    cut = true;
    pos = n;
    return 0;
  }
  const uint16_t u = static_cast<uint16_t>(p[pos] | (p[pos + 1] << 8));
  pos += 2;
  return static_cast<int16_t>(u);
}

int32_t recreader::i32() {
  if (pos > n || n - pos < 4) {
    cut = true;
    pos = n;
    return 0;
  }
  uint32_t u = 0;
  for (int i = 0; i < 4; i++) u |= static_cast<uint32_t>(p[pos + i]) << (8 * i);
  pos += 4;
  return static_cast<int32_t>(u);
}

int32_t recreader::listnumber() {
  if (pos > n || n - pos < 4) {
    cut = true;
    pos = n;
    return LISTEND;
  }
  return i32();
}

uint64_t recreader::u64() {
  if (pos > n || n - pos < 8) {
    cut = true;
    pos = n;
    return 0;
  }
  uint64_t u = 0;
  for (int i = 0; i < 8; i++) u |= static_cast<uint64_t>(p[pos + i]) << (8 * i);
  pos += 8;
  return u;
}

int recreader::text(char *s, size_t size) {
  size_t k = 0;
  for (;;) {
    if (pos >= n) {
      cut = true;
      if (size > 0) s[k] = 0;
      return -1;
    }
    const uint8_t c = p[pos++] ^ STRINGMASK;
    if (c == 0) break;
    if (k + 1 < size) s[k++] = static_cast<char>(c);
  }
  if (size > 0) s[k] = 0;
  return 0;
}

// Puts a unit record into the free state; the slot search is told by the
// caller.
static void clearunitrecord(unit &u) {
  memset(&u, 0, sizeof u);
  setunitfol(u, -1);
  setunitmnr(u, 0);
  u.x = -1;
  u.xp = -1;
  u.owner = -1;
  for (int16_t &it : u.items) it = -1;
  u.bat[FREEBATWORD1] = -1;
  u.bat[FREEBATWORD2] = -1;
}

void freeunitrecord(int32_t unr) {
  clearunitrecord(unittab[unr]);
  // A free record is a released slot for anyone: the slot search must find
  // it as a pass over the table would, also in the tables a battle or a
  // replay has emptied around its units.
  markreleased(unr);
}

void putunit(int32_t unr, recwriter &w) {
  if (unr < 0 || unr >= MAXUNITS) fatalexit("pu, bad unr");
  const unit &u = unittab[unr];
  // The record has a fixed size: one room for all of it.
  uint8_t *p = w.room(UNITRECORDBYTES);
  p = store(p, u.flags);
  p = store(p, u.flags2);
  for (const int32_t v : {u.fol, u.x, u.y}) p = store(p, v);
  p = store(p, u.apused);
  p = store(p, u.poison);
  for (const int16_t v : u.spells) p = store(p, v);
  for (const int16_t v : u.memspells) p = store(p, v);
  for (const int16_t v : u.items) p = store(p, v);
  for (const int16_t v : {u.xp, u.hp, u.mnr, u.owner, u.kills}) p = store(p, v);
  for (const int16_t v : u.ufx) p = store(p, v);
  for (const int32_t v : u.ufxval) p = store(p, v);
  for (const int16_t v : {u.deathx, u.deathy, u.origx, u.origy}) p = store(p, v);
}

// Whether the abilities of a record just read can be asked: they come from
// its template and items, which a damaged file may number past their tables,
// and the rules stop the game on such a number.
static bool abilitiesreadable(const unit &u) {
  if (u.mnr < 0 || u.mnr >= MAXMONSTERS) return false;
  for (const int16_t it : u.items)
    if (it >= MAXITEMS) return false;
  return true;
}

int getunit(int32_t unr, recreader &r) {
  if (unr < 0 || unr >= MAXUNITS) return REC_BADNUMBER;
  if (unr > unitlast) {
    for (int32_t k = unitlast + 1; k < unr; k++) freeunitrecord(k);
    unitlast = unr;
  }
  unit &u = unittab[unr];
  clearunitrecord(u);
  // The files hold thousands of records: a whole one is checked once, a
  // record cut short is read field by field and reads zero past the end.
  if (r.pos <= r.n && r.n - r.pos >= static_cast<size_t>(UNITRECORDBYTES)) {
    wholerecord whole{r.p + r.pos};
    r.pos += UNITRECORDBYTES;
    readunitfields<true>(u, whole);
  } else {
    readunitfields<true>(u, r);
  }
  if (u.owner >= MAXPLAYERS) return REC_BADOWNER;
  if (filever <= LASTVERSION_XPRULE && u.hp <= 0 && abilitiesreadable(u) &&
      unitability(unr, FX_UNIQUE, 0, nullptr, 0, nullptr) < 1)
    u.xp = -1;
  return 0;
}

void putcom(int32_t cnr, recwriter &w) {
  if (cnr < 0 || cnr >= MAXCOMS) fatalexit("pc, bad cnr");
  const com &c = comtab[cnr];
  w.i32(c.unr);
  w.text(c.name, COMNAME_SIZE);
  w.i16(comexplorex[cnr]);
  w.i16(comexplorey[cnr]);
  putmany(w, complan[cnr], PLANWORDS);
  w.i16(c.insanity);
  for (const int32_t v : {c.comid, c.destx, c.desty}) w.i32(v);
  w.i16(c.reservedfor);
  w.i16(c.repeat);
  w.i32(c.repeatarg);
  for (int k = 0; k < MAXCOMRITUALS && c.rituals[k] != 0; k++) w.i16(c.rituals[k]);
  w.i16(0);
  w.i16(c.plannedrit);
}

int getcom(int32_t cnr, recreader &r) {
  if (cnr < 0 || cnr >= MAXCOMS) return REC_BADNUMBER;
  for (int32_t k = comlast + 1; k < cnr; k++) {
    setcomunit(k, -1);
    strcpy(comtab[k].name, "<no com>");
  }
  if (cnr > comlast) comlast = cnr;
  com &c = comtab[cnr];
  setcomunit(cnr, r.i32());
  if (c.unr >= MAXUNITS) return REC_BADUNIT;
  r.text(c.name, COMNAME_SIZE);
  comexplorex[cnr] = r.i16();
  comexplorey[cnr] = r.i16();
  getmany(r, complan[cnr], PLANWORDS);
  c.insanity = r.i16();
  c.comid = r.i32();
  c.destx = r.i32();
  c.desty = r.i32();
  c.reservedfor = r.i16();
  c.repeat = r.i16();
  c.repeatarg = r.i32();
  memset(c.rituals, 0, sizeof c.rituals);
  for (int k = 0;; k++) {
    if (r.atend()) break;
    const int16_t rit = r.i16();
    if (rit == 0) break;
    if (k < MAXCOMRITUALS) c.rituals[k] = rit;
  }
  c.plannedrit = r.i16();
  c.sentry = 0;
  return 0;
}

void putsq(int32_t x, int32_t y, recwriter &w) {
  const square &sq = squares[x][y];
  w.text(sq.name, SQNAME_SIZE);
  for (const int16_t v : {sq.terrain, sq.ground, sq.fire, sq.temp, sq.tempmod}) w.i16(v);
  w.i32(static_cast<int32_t>(sq.spec));
  for (const int8_t v : sq.ownedago) w.byte(static_cast<uint8_t>(v));
  for (int16_t k = 0; k < CORPSEKINDS; k++)
    if (sq.corpses[k] > 0) {
      w.i16(k);
      w.i16(sq.corpses[k]);
    }
  w.i16(-1);
  w.i16(sq.defender);
  w.i16(sq.attacker);
  for (const int8_t v : sq.gems) w.byte(static_cast<uint8_t>(v));
  w.byte(static_cast<uint8_t>(sq.owner));
  for (const int8_t v : sq.known) w.byte(static_cast<uint8_t>(v));
  for (const int32_t v : sq.laststr) w.i32(v);
  w.i16(sq.portal);
  w.i16(sq.desolation);
  for (const int8_t v : sq.trueseen) w.byte(static_cast<uint8_t>(v));
}

void getsq(int32_t x, int32_t y, recreader &r) {
  square &sq = squares[x][y];
  r.text(sq.name, SQNAME_SIZE);
  sq.terrain = r.i16();
  sq.ground = r.i16();
  if (filever <= LASTVERSION_OLDGROUND && sq.ground > OLDGROUNDLAST) sq.ground++;
  sq.fire = r.i16();
  sq.temp = r.i16();
  sq.tempmod = r.i16();
  sq.spec = static_cast<uint32_t>(r.i32());
  getmany8(r, sq.ownedago, MAXPLAYERS);
  memset(sq.corpses, 0, sizeof sq.corpses);
  // Corpses of a kind past the last, or fewer than none, are not kept.
  if (filever <= LASTVERSION_FIVECORPSES) {
    for (int k = 0; k < OLDCORPSEKINDS; k++) sq.corpses[k] = std::max<int16_t>(0, r.i16());
  } else {
    while (!r.atend()) {
      const int16_t kind = r.i16();
      if (kind < 0) break;
      const int16_t count = r.i16();
      if (kind < CORPSEKINDS && count >= 0) sq.corpses[kind] = count;
    }
  }
  sq.defender = r.i16();
  sq.attacker = r.i16();
  getmany8(r, sq.gems, SQGEMS);
  setsqowner(x, y, static_cast<int8_t>(r.byte()));
  getmany8(r, sq.known, MAXPLAYERS);
  for (int32_t &v : sq.laststr) v = r.i32();
  sq.portal = r.i16();
  sq.desolation = r.i16();
  if (filever <= LASTVERSION_NOTRUESEEN)
    memset(sq.trueseen, 0, sizeof sq.trueseen);
  else
    getmany8(r, sq.trueseen, MAXPLAYERS);
}

void putactiveench(recwriter &w) {
  const int32_t last = enchlast < MAXENCHS ? enchlast : MAXENCHS - 1;
  w.i16(static_cast<int16_t>(last));
  for (int32_t e = 0; e <= last; e++) {
    const ench &en = enchs[e];
    for (const int32_t v : {en.type, en.caster, en.owner, en.ritual, en.x, en.y, en.spare, en.flags, en.level, en.terr})
      w.i32(v);
  }
}

// An enchantment lies on a square of the world or, at negative coordinates,
// over the whole of it; a free record may hold anything.
static bool enchsquareok(int32_t type, int32_t x, int32_t y) {
  if (type == 0 || (x < 0 && y < 0)) return true;
  return x >= 0 && y >= 0 && x < worldw && y < worldh && x < MAPW && y < MAPH;
}

int getactiveench(recreader &r) {
  const int16_t last = r.i16();
  enchlast = last < MAXENCHS ? last : MAXENCHS - 1;
  if (enchlast < -1) enchlast = -1;
  // Records past the table are read and dropped.
  for (int32_t e = 0; e <= last; e++) {
    ench spill;
    ench &en = e < MAXENCHS ? enchs[e] : spill;
    for (int32_t *f : {&en.type, &en.caster, &en.owner, &en.ritual, &en.x, &en.y, &en.spare, &en.flags, &en.level,
                       &en.terr})
      *f = r.i32();
    if (en.caster >= MAXUNITS) return REC_BADCASTER;
    if (en.owner >= MAXPLAYERS) return REC_BADOWNER;
    if (!enchsquareok(en.type, en.x, en.y)) {
      en.type = 0;
      return REC_BADSQUARE;
    }
  }
  return 0;
}

int peekunit(recreader &r, unit &out) {
  if (r.pos > r.n || r.n - r.pos < static_cast<size_t>(UNITRECORDBYTES)) {
    r.pos = r.n;
    r.cut = true;
    return -1;
  }
  memset(&out, 0, sizeof out);
  wholerecord whole{r.p + r.pos};
  r.pos += UNITRECORDBYTES;
  readunitfields<false>(out, whole);
  return 0;
}

int skipcom(recreader &r, int32_t &unr) {
  char name[COMNAME_SIZE];
  unr = r.i32();
  r.text(name, sizeof name);
  for (int k = 0; k < 2 + PLANWORDS + 1; k++) r.i16();
  for (int k = 0; k < 3; k++) r.i32();
  r.i16();
  r.i16();
  r.i32();
  while (!r.atend() && r.i16() != 0) {
  }
  r.i16();
  return r.cut ? -1 : 0;
}

int skipsq(recreader &r, int32_t version) {
  char name[SQNAME_SIZE];
  r.text(name, sizeof name);
  for (int k = 0; k < 5; k++) r.i16();
  r.i32();
  for (int k = 0; k < MAXPLAYERS; k++) r.byte();
  bool badcorpse = false;
  if (version <= LASTVERSION_FIVECORPSES) {
    for (int k = 0; k < OLDCORPSEKINDS; k++) badcorpse |= r.i16() < 0;
  } else {
    while (!r.atend()) {
      const int16_t kind = r.i16();
      if (kind < 0) break;
      const int16_t count = r.i16();
      badcorpse |= kind >= CORPSEKINDS || count < 0;
    }
  }
  r.i16();
  r.i16();
  for (int k = 0; k < SQGEMS + 1 + MAXPLAYERS; k++) r.byte();
  for (int k = 0; k < MAXPLAYERS; k++) r.i32();
  r.i16();
  r.i16();
  if (version > LASTVERSION_NOTRUESEEN)
    for (int k = 0; k < MAXPLAYERS; k++) r.byte();
  if (r.cut) return -1;
  return badcorpse ? REC_BADCORPSE : 0;
}

int skipactiveench(recreader &r) {
  const int16_t last = r.i16();
  for (int32_t e = 0; e <= last; e++) {
    int32_t w[10];
    for (int32_t &v : w) v = r.i32();
    if (r.cut) return -1;
    if (w[1] >= MAXUNITS) return REC_BADCASTER;
    if (w[2] >= MAXPLAYERS) return REC_BADOWNER;
    if (!enchsquareok(w[0], w[4], w[5])) return REC_BADSQUARE;
  }
  return r.cut ? -1 : 0;
}
