/*
 * Appends one entry to a player's shop and announces the newest entry. addtoshop first resolves
 * the name to an item or a monster, and only then raises nshop and fills the entry's fields, so a
 * failed lookup leaves the shop as it was. announceoffer takes no entry number: it reads the entry
 * at nshop, so it has to follow a successful addtoshop before another entry is added.
 */
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "classes/players.h"
#include "classes/shoplist.h"
#include "runtime/log.h"
#include "turn/messages.h"
#include "units/items.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/names.h"

// The first item 0..itemlast of the name, case ignored; -1 none.
static int32_t shopitem(const char *name) {
  for (int32_t i = 0; i <= itemlast && i < MAXITEMS; i++)
    if (strcasecmp(itemtab[i].name, name) == 0) return i;
  return -1;
}

int32_t addtoshop(int32_t nbr, const char *name, int32_t gold, int32_t iron, int32_t wantname, int32_t flagbits,
                  int32_t p, int32_t mark, const int16_t *xcost, int32_t terr, const char *text) {
  if (p < 0 || p >= MAXPLAYERS) fatalexitf("addtoshop: bad p %d", p);
  player &pl = playertab[p];
  if (pl.nshop >= SHOPLASTENTRY) {
    logwarning("*** out of shop space %s\n", name);
    return -1;
  }
  int32_t thing;
  // A count of -1 marks an item; shopmnr then holds an item number instead of a monster number.
  if (nbr == -1) {
    thing = shopitem(name);
    if (thing < 0) {
      logwarning("*** No item called %s\n", name);
      logwarning("***** failed to add %s\n", name);
      return -1;
    }
  } else {
    thing = indexedmn2n(name, 1);
    if (thing < 0) {
      logwarning("***** failed to add %s\n", name);
      return -1;
    }
  }
  // nshop is the last used index, negative for an empty shop, so the first entry gets 0.
  const int32_t n = pl.nshop < 0 ? 0 : pl.nshop + 1;
  pl.nshop = n;
  pl.shopmnr[n] = thing;
  pl.shopnbr[n] = nbr;
  memset(pl.shopcost[n], 0, sizeof pl.shopcost[n]);
  pl.shopcost[n][0] = gold;
  pl.shopcost[n][1] = iron;
  pl.shopterr[n] = terr;
  int32_t flags = 0;
  if (flagbits & (SHOPADD_ONEOFF | SHOPADD_HIRED)) flags = SHOPFLAG_ONEOFF;
  if (flagbits & SHOPADD_HIRED) flags = SHOPFLAG_ONEOFF | SHOPFLAG_KEEPSRECRUITING;
  if (mark > 0) flags += SHOPFLAG_MARKED;
  pl.shopflags[n] = flags;
  snprintf(pl.shoptext[n], SHOPNAME_SIZE, "%s", text ? text : "");
  pl.shopname[n][0] = 0;
  if (wantname) {
    char personal[PERSONALNAME_SIZE];
    randomname(m2nt(thing), personal);
    snprintf(pl.shopname[n], SHOPNAME_SIZE, "%s", personal);
  }
  // Pairs of kind and amount up to a negative kind: {15, 100, -1} sets cost 15 to 100. A pair for
  // kind 0 or 1 replaces the gold or iron set above.
  for (int32_t i = 0; xcost && xcost[2 * i] >= 0; i++) {
    const int32_t kind = xcost[2 * i];
    if (kind >= NCOSTKINDS) fatalexit("xcostlist bad r");
    pl.shopcost[n][kind] = xcost[2 * i + 1];
  }
  return n;
}

void announceoffer(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS) fatalexitf("announceoffer: bad p %d", p);
  const player &pl = playertab[p];
  const int32_t n = pl.nshop;
  if (n < 0 || n > SHOPLASTENTRY) return;
  const int32_t gold = pl.shopcost[n][0];
  if (pl.shopnbr[n] == -1) {
    const int32_t i = pl.shopmnr[n];
    const char *name = i >= 0 && i < MAXITEMS ? itemtab[i].name : "<no item>";
    msg(-1, p, -1, -1, MSG_NOTICE, 0, "Magic Item for Sale", "%s for %d gold.", name, gold);
    return;
  }
  const int32_t m = pl.shopmnr[n];
  char plural[PLURALNAME_SIZE];
  if (m >= 0 && m < MAXMONSTERS) pluralname(pl.shopnbr[n], montab[m].name, plural);
  else snprintf(plural, sizeof plural, "<no mon>");
  // joinoffers in the shop build finds these messages by this exact title.
  msg(-1, p, -1, -1, MSG_NOTICE, 0, "Recruitment Offer", "%d %s for %d gold.", pl.shopnbr[n], plural, gold);
}
