/*
 * Writes one unit as a byte record: its commander index, that commander's fields if there is one,
 * the unit's fields, then two end bytes. Lists end early and empty item slots are left out, so the
 * length varies and a reader must follow this exact order. The tables are only read.
 */
#include "net/fullunit.h"

#include <cstring>

#include "runtime/log.h"
#include "units/limits.h"
#include "units/names.h"
#include "units/unitstore.h"

// A small number in one signed byte, a larger one behind a marker byte.
static void putdynint(recwriter &w, int32_t v) {
  // The bytes 0x80 and 0x81 are the markers, which as signed bytes are -128 and -127, so -127
  // itself takes the 16-bit form.
  if (v >= -126 && v <= 127) {
    w.byte(static_cast<uint8_t>(static_cast<int8_t>(v)));
  } else if (v >= INT16_MIN && v <= INT16_MAX) {
    w.byte(0x81);
    w.i16(static_cast<int16_t>(v));
  } else {
    w.byte(0x80);
    w.i32(v);
  }
}

// Entries up to and including the first end value, at most count of them.
static void putlist(recwriter &w, const int16_t *a, int32_t count, int16_t end) {
  for (int32_t i = 0; i < count; i++) {
    w.i16(a[i]);
    // A list that fills all count entries carries no end value, so a reader must stop at count
    // too.
    if (a[i] == end) break;
  }
}

void net_putfullunit(int32_t unr, recwriter &w) {
  fatalif(unr < 0 || unr >= MAXUNITS, "npfu: bad u");
  int32_t cnr = -1;
  for (int32_t c = 0; c <= comlast && cnr < 0; c++)
    if (comtab[c].unr == unr) cnr = c;
  fatalif(cnr >= MAXCOMS, "npc");
  logdebug1("net_putfullunit: %s (%d %d)\n", fullunitname(unr), cnr, unr);
  w.i32(cnr);
  if (cnr >= 0) {
    const com &c = comtab[cnr];
    const size_t len = strnlen(c.name, COMNAME_SIZE - 1);
    for (size_t i = 0; i < len; i++) w.byte(static_cast<uint8_t>(c.name[i]));
    w.byte(0);
    w.i32(c.unr);
    w.i32(c.comid);
    w.i16(c.insanity);
    w.i16(c.reservedfor);
    w.i16(c.repeat);
    w.i32(c.repeatarg);
    putlist(w, c.rituals, MAXCOMRITUALS, 0);
    w.i16(c.plannedrit);
  }
  const unit &u = unittab[unr];
  w.u64(u.flags);
  w.u64(u.flags2);
  w.i32(u.fol);
  w.i32(u.x);
  w.i32(u.y);
  w.i16(u.apused);
  w.i16(u.poison);
  putlist(w, u.spells, MAXUNITSPELLS, -1);
  putlist(w, u.memspells, MAXMEMSPELLS, -1);
  for (int32_t s = 0; s < UNITITEMS; s++) {
    if (u.items[s] == 0) continue;
    putdynint(w, s);
    w.i16(u.items[s]);
  }
  // Slots count from 0, so -1 can close the item list.
  putdynint(w, -1);
  for (int16_t v : {u.xp, u.hp, u.mnr, u.owner, u.kills}) w.i16(v);
  for (int32_t k = 0; k < MAXUFX; k++) {
    w.i16(u.ufx[k]);
    w.i16(static_cast<int16_t>(u.ufxval[k]));
  }
  for (int16_t v : {u.deathx, u.deathy, u.origx, u.origy}) w.i16(v);
  w.byte(FULLUNIT_END1);
  w.byte(FULLUNIT_END2);
}
