/*
 * Builds and serves the recruiting model of one player: which squares can recruit, what the shop
 * offers at the one being served, and what each choice does. openrecruitview fills a recruitview
 * by scanning the map, recruitscreen hands it to the drawn screen, and that feeds the chosen ids
 * to recruitchoice, which moves the location, switches orders or buys. Texts, buttons and lines
 * are computed afresh from the view, the player's shop arrays and the squares, so nothing has to
 * be refreshed after a purchase. The view must have been opened before any other call takes it.
 * Buying checks everything first, then pays, then delivers and tells the server.
 */
#include "classes/recruitscreen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "classes/citadels.h"
#include "classes/classdata.h"
#include "classes/classfx.h"
#include "classes/initplayer.h"
#include "classes/participants.h"
#include "classes/resources.h"
#include "classes/shoplist.h"
#include "magic/actionpage.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/sound.h"
#include "runtime/translate.h"
#include "runtime/uihooks.h"
#include "units/equip.h"
#include "units/finders.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/mapviewhooks.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

uint8_t recruitnoscroll = 0;
int32_t backfadeon = 0;
// The hooks start null and are tested before each call, so the model also works with no drawn
// screens installed.
void (*recruitscreenhook)(recruitview &v) = nullptr;
int32_t (*itemreceiverhook)(int32_t item, const int32_t *units, int32_t count) = nullptr;
void (*armystringhook)(int32_t player, int32_t x, int32_t y, char *out, int32_t size) = nullptr;
void (*checkautoastrologyhook)(int32_t player) = nullptr;

namespace {

// Displayed formats pass through the translation table, which keeps their
// conversion specifiers, so a translated format takes the same arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
__attribute__((format(printf, 3, 4))) void textf(char *out, int32_t size, const char *fmt, ...) {
  // The untranslated text is the key of the lookup, so it is translated before the arguments go
  // in; the result is cut to size, end mark included.
  char format[TRANSBUF_SIZE];
  translate(fmt, format, sizeof format);
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(out, static_cast<size_t>(size), format, ap);
  va_end(ap);
}

// The refusal or note of a purchase: kept in the view and shown for a while.
__attribute__((format(printf, 2, 3))) void tell(recruitview &v, const char *fmt, ...) {
  char format[TRANSBUF_SIZE];
  translate(fmt, format, sizeof format);
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(v.message, sizeof v.message, format, ap);
  va_end(ap);
  // The finished text goes in as an argument and not as the format, since a name in it could hold
  // a percent sign.
  showmsg(RECRUITMSG_MS, "%s", v.message);
}
#pragma GCC diagnostic pop

// Guards the location arrays and squares: without a location, curx and cury give -1, which must
// not be used as an index.
bool hascurrent(const recruitview &v) { return v.current >= 0 && v.current < v.nlocations; }
int32_t curx(const recruitview &v) { return hascurrent(v) ? v.locx[v.current] : -1; }
int32_t cury(const recruitview &v) { return hascurrent(v) ? v.locy[v.current] : -1; }

// Null when the player's class number lies outside the class table; callers must test for it.
const classdef *classof(int32_t slot) {
  const int32_t cl = playerclass[slot];
  return cl >= 0 && cl < MAXCLASSES ? &classtab[cl] : nullptr;
}

// A requirement the class or the shop names; a code checktreq would refuse
// is met nowhere rather than ending the program.
bool meets(int32_t treq, int32_t x, int32_t y) { return validtreq(treq) && checktreq(treq, x, y) != 0; }

// shopnbr also tells the kind of entry: -1 is an item, 0 is nothing on offer, and a positive
// number is the units one purchase brings.
bool itemoffer(const player &pl, int32_t n) { return pl.shopnbr[n] == -1; }

// The entry's monster (or item), checked against its table: a shop entry
// naming nothing is an inconsistency of the shop.
int32_t entrysubject(const player &pl, int32_t n) {
  // The same field indexes the item table or the monster table depending on the kind of entry, so
  // the limit has to follow the kind.
  const int32_t m = pl.shopmnr[n];
  if (m < 0 || m >= (itemoffer(pl, n) ? MAXITEMS : MAXMONSTERS)) fatalexit("ss mnr");
  return m;
}

void clearorder(player &pl, int32_t i) {
  pl.autorecsq[i][0] = pl.autorecsq[i][1] = 0;
  pl.autorecentry[i] = 0;
}

bool orderat(const player &pl, int32_t i, int32_t x, int32_t y) {
  return pl.autorecsq[i][0] == x && pl.autorecsq[i][1] == y;
}
// The square (0, 0) marks an unused place in the order list. Searches by square therefore test
// this as well as orderat, or a search at (0, 0) would match the unused places.
bool freeorder(const player &pl, int32_t i) { return orderat(pl, i, 0, 0); }

// Removes the orders on (x, y), or every order for x -1.
void clearorders(int32_t slot, int32_t x, int32_t y) {
  player &pl = playertab[slot];
  for (int32_t i = 0; i < AUTORECORDERS; i++)
    if (x < 0 || orderat(pl, i, x, y)) clearorder(pl, i);
  // Sent once after the whole list has been gone through, even when no order matched.
  sendautorecupd(slot);
}

void steplocation(recruitview &v, int32_t step) {
  if (v.nlocations <= 0) return;
  // With no location served, stepping forward starts at the first and stepping back at the last.
  if (!hascurrent(v)) {
    v.current = step > 0 ? 0 : v.nlocations - 1;
    return;
  }
  // Adding nlocations keeps the left side from going negative, where % would give a negative
  // result: with 5 locations, a step of -1 from 0 gives (0 - 1 + 5) % 5 = 4.
  v.current = (v.current + step + v.nlocations) % v.nlocations;
}

// The statistics window of a monster, shown on a preview unit of the slot
// that lives only while the window is open.
void monsterstats(int32_t slot, int32_t m) {
  // Tested before the unit is made, so that no preview unit is created when there is no window to
  // show it.
  if (!showstatshook) return;
  const int32_t u = newunit(-1, -1, slot, FOL_PREVIEW, m);
  if (u < 0) return;
  // The preview's spell slots are all set to -1 before the window reads them.
  std::fill(std::begin(unittab[u].spells), std::end(unittab[u].spells), static_cast<int16_t>(-1));
  showstatshook(u);
  // The hook must have finished with the unit when it returns, because the unit is removed right
  // here.
  killunit(u);
}

// Pays the entry's price: the stocks, not below 0, then what is counted on
// the square.
void payentry(int32_t slot, int32_t n, int32_t x, int32_t y) {
  player &pl = playertab[slot];
  // Nothing is checked here: callers must have gone through the refusals first. The floor only
  // stops a stock from turning negative, so 30 in stock at a price of 50 leaves 0.
  for (int32_t k = 0; k < STOCKKINDS; k++) pl.res[k] = std::max(0, pl.res[k] - pl.shopcost[n][k]);
  for (int32_t k : {RES_ANYGEMS, RES_EXPENDABLES, RES_GOBLINS}) addresourceat(slot, k, -pl.shopcost[n][k], x, y);
}

}  // namespace

int32_t openrecruitview(recruitview &v, int32_t slot, int32_t x, int32_t y) {
  // Cleared before the slot is judged, so a refused slot still leaves a view with no locations and
  // no current one.
  memset(&v, 0, sizeof v);
  v.slot = slot;
  v.current = -1;
  if (slot < 0 || slot >= MAXPLAYERS) return -1;
  // The world can be smaller or larger than the squares array, so the scan keeps to the smaller of
  // the two on both axes.
  const int32_t width = std::min(scanwidth, MAPW), height = std::min(worldh, MAPH);
  // Scanning row by row numbers the locations by y and then by x, which fixes the order of the
  // buttons, the shortcut keys and the stepping.
  for (int32_t sy = 0; sy < height; sy++)
    for (int32_t sx = 0; sx < width; sx++) {
      if (squares[sx][sy].owner != slot) continue;
      const int32_t t = sqterrain(sx, sy);
      if (validterrain(t)) {
        const uint64_t spec = terraintab[t].spec;
        // Towns and temples count on every owned square, whether or not it can recruit. A
        // TSPEC_TOWN2 square adds two, so one such square and one TSPEC_TOWN1 square make 3.
        if (spec & TSPEC_TOWN1) v.towns++;
        if (spec & TSPEC_TOWN2) v.towns += 2;
        if (spec & TSPEC_TEMPLE) v.temples++;
      }
      // Once the arrays are full further locations are left out, but the scan goes on because the
      // towns and temples must still be counted.
      if (v.nlocations < MAXRECRUITLOCATIONS && iscitadel(slot, sx, sy)) {
        v.locx[v.nlocations] = static_cast<int16_t>(sx);
        v.locy[v.nlocations] = static_cast<int16_t>(sy);
        v.nlocations++;
      }
    }
  v.libraries = countlibraries(slot);
  // For a class without this parameter the counter keeps its 0 from the clearing above, and the
  // bonus row then shows no villages.
  if (gpclassfx(slot, CLASSFX_VILLAGES) > 0) v.villages = countterrainowned(slot, TERR_ATAVIVILLAGE, -1, 0);
  // Preselect the square asked for, or the home, or the first location.
  int32_t wantx = x, wanty = y;
  if (x == -1) {
    wantx = homex[slot];
    wanty = homey[slot];
  }
  // No match leaves current at -1, which is how a requested square that cannot recruit ends up
  // selecting nothing.
  for (int32_t i = 0; i < v.nlocations; i++)
    if (v.locx[i] == wantx && v.locy[i] == wanty) v.current = i;
  // Only the default request falls back to the first location; an explicit square does not.
  if (x == -1 && v.current < 0 && v.nlocations > 0) v.current = 0;
  return v.nlocations;
}

int32_t recruitscreen(int32_t slot, int32_t x, int32_t y) {
  if (slot < 0) return -1;
  // One static view serves every call, so opening the screen again while the hook is still running
  // would overwrite the locations in use.
  static recruitview v;
  // Returns before any flag is raised, so this path has nothing to take back.
  if (openrecruitview(v, slot, x, y) <= 0) return -1;
  recruitnoscroll = 1;
  recruitscreenopen = 1;
  backfadeon++;
  logdebug2("backfadeon ++ %d\n", backfadeon);
  if (recruitscreenhook) recruitscreenhook(v);
  // The hook returns only when the screen is done; each flag raised above must be taken back here,
  // or the map would stay dimmed and would not scroll.
  backfadeon--;
  logdebug2("backfadeon -- %d\n", backfadeon);
  recruitscreenopen = 0;
  recruitnoscroll = 0;
  return 0;
}

// Ctrl wins even over an uncounted press. Otherwise, with nothing selected, 499 ms is a click, 600
// ms with 10 pixels of movement is a held press, and 600 ms with 40 pixels is nothing.
int32_t entrypress(int32_t counted, int32_t selected, int32_t ctrl, int32_t heldms, int32_t moved) {
  if (ctrl) return PRESS_CTRL;
  if (!counted) return PRESS_NONE;
  if (selected || heldms < LONGPRESS_MS) return PRESS_CLICK;
  return moved < LONGPRESS_STILL ? PRESS_HELD : PRESS_NONE;
}

int32_t recruitchoice(recruitview &v, int32_t id, int32_t press) {
  const int32_t slot = v.slot;
  if (slot < 0 || slot >= MAXPLAYERS) return RECRUIT_CLOSE;
  player &pl = playertab[slot];
  if (id == RID_EXIT) return RECRUIT_CLOSE;
  // The ids share one number line, so the ranges are tested from the highest base down: 1003 is
  // location 3, 305 the order mark of entry 5, and 105 entry 5 itself. A new range must be placed
  // by the same rule.
  if (id == RID_SHORTCUTS) {
    if (shortcutshook) shortcutshook(SHORTCUTS_RECRUIT);
  } else if (id == RID_CLEARHERE) {
    clearorders(slot, curx(v), cury(v));
  } else if (id == RID_CLEARALL) {
    clearorders(slot, -1, -1);
  } else if (id == RID_PREVLOCATION || id == RID_NEXTLOCATION) {
    steplocation(v, id == RID_NEXTLOCATION ? 1 : -1);
  } else if (id >= RID_LOCATION) {
    // An id beyond the array's capacity ends the program, while one within it but past the current
    // count is ignored, such as a shortcut for a tenth location when there are only four.
    if (id > RID_LOCATION + MAXRECRUITLOCATIONS - 1) fatalexit("sss1000");
    if (id - RID_LOCATION < v.nlocations) v.current = id - RID_LOCATION;
  } else if (id <= -RID_LOCATION) {
    if (id < -(RID_LOCATION + MAXRECRUITLOCATIONS - 1)) fatalexit("sss-1000");
    if (-id - RID_LOCATION < v.nlocations) {
      // The location is switched first because centerview reads it through curx and cury: -1003
      // selects location 3 and then centres the map on it.
      v.current = -id - RID_LOCATION;
      centerview(curx(v), cury(v));
    }
  } else if (id >= RID_ORDERMARK) {
    if (id < RID_ORDERMARK + MAXSHOPENTRIES) toggleautorec(v, id - RID_ORDERMARK);
  } else if (id >= RID_ENTRY) {
    if (id > RID_ENTRY + MAXSHOPENTRIES - 1) fatalexit("bad shp");
    const int32_t n = id - RID_ENTRY;
    if (press == PRESS_CTRL) {
      // A positive count leaves out item offers and entries that are not on offer; the statistics
      // below use the same test.
      if (pl.shopnbr[n] > 0) toggleautorec(v, n);
    } else if (press == PRESS_CLICK) {
      // No test of the entry here: recruitbuy makes the refusals and gives their messages.
      recruitbuy(v, n);
    } else if (press == PRESS_HELD && pl.shopnbr[n] > 0) {
      monsterstats(slot, entrysubject(pl, n));
    }
  } else if (id <= -RID_ENTRY && id > -(RID_ENTRY + MAXSHOPENTRIES)) {
    const int32_t n = -id - RID_ENTRY;
    // Any press that counts opens the statistics on this side, Ctrl included; -105 stands for
    // entry 5.
    if (press != PRESS_NONE && pl.shopnbr[n] > 0) monsterstats(slot, entrysubject(pl, n));
  }
  return RECRUIT_STAY;
}

void locationname(int32_t x, int32_t y, char *out, int32_t size) {
  // Also catches the -1, -1 passed when no location is served, before squares is indexed.
  if (!onmap(x, y)) {
    textf(out, size, "nowhere");
    return;
  }
  const square &s = squares[x][y];
  const int32_t t = sqterrain(x, y);
  if (!validterrain(t)) {
    snprintf(out, static_cast<size_t>(size), "tnr %d", s.terrain);
    return;
  }
  // A square without a name of its own goes by its terrain's name alone.
  if (!s.name[0]) {
    snprintf(out, static_cast<size_t>(size), "%s", terraintab[t].name);
    return;
  }
  // Names marked with a leading "!" and one more character hide both.
  const char *shown = s.name[0] == '!' && s.name[1] ? s.name + 2 : s.name;
  snprintf(out, static_cast<size_t>(size), "%.*s (%s)", SQNAME_SIZE, shown, terraintab[t].name);
}

void recruitarmy(const recruitview &v, char *out, int32_t size) {
  // Emptied first, so the caller gets a valid empty text when there is no location or no hook;
  // size must be at least 1.
  out[0] = 0;
  if (hascurrent(v) && armystringhook) armystringhook(v.slot, curx(v), cury(v), out, size);
}

void recruitheader(const recruitview &v, char *out, int32_t size) {
  char where[RECRUITTEXT_SIZE];
  locationname(curx(v), cury(v), where, sizeof where);
  // hascurrent has to come first, since it keeps -1 from being used as an index into squares.
  const bool done = hascurrent(v) && (squares[curx(v)][cury(v)].spec & SQ_PURCHASE);
  if (done) textf(out, size, "Recruitment in %s is completed for this turn", where);
  else textf(out, size, "Recruiting in %s", where);
}

int32_t recruitbuttons(const recruitview &v, recruitbutton *out) {
  const bool gems = v.slot >= 0 && v.slot < MAXPLAYERS && gpclassfx(v.slot, CLASSFX_GEMBADGES) != 0;
  for (int32_t i = 0; i < v.nlocations; i++) {
    recruitbutton &b = out[i];
    const int32_t x = v.locx[i], y = v.locy[i];
    b.id = RID_LOCATION + i;
    // The keys run on from '1': index 0 gives 49, index 9 gives 58, which is ':', and later
    // locations get none.
    b.key = i < LOCATIONSHORTCUTS ? LOCATIONSHORTCUTBASE + i : 0;
    b.x = x;
    b.y = y;
    b.terrain = sqterrain(x, y);
    b.current = i == v.current;
    b.orders = 0;
    for (int32_t o = 0; o < AUTORECORDERS; o++)
      if (!freeorder(playertab[v.slot], o) && orderat(playertab[v.slot], o, x, y)) b.orders = 1;
    b.recruited = (squares[x][y].spec & SQ_PURCHASE) != 0;
    // The gem kinds are taken as consecutive resource numbers starting at RES_RUBIES; the income
    // is looked up only when the class shows gems.
    for (int32_t g = 0; g < GEMKINDS; g++) b.gems[g] = gems && sqbaseincome(x, y, RES_RUBIES + g) > 0;
  }
  return v.nlocations;
}

int32_t recruitbonuses(const recruitview &v, recruitbonus out[BONUSKINDS]) {
  if (v.towns == 0 && v.temples == 0 && v.libraries == 0 && v.villages <= 0) return 0;
  const classdef *c = v.slot >= 0 && v.slot < MAXPLAYERS ? classof(v.slot) : nullptr;
  // Without a valid class the descriptions are empty, which selects the wording that says there is
  // no effect.
  const char *town = c ? c->townbonusdescr : "", *temple = c ? c->templebonusdescr : "",
             *library = c ? c->libbonusdescr : "";
  // The icons are packed: with no towns, 2 temples and 1 village, the temples land in out[0] and
  // the villages in out[1]. The position in out therefore does not tell the kind.
  int32_t k = 0;
  if (v.towns > 0) {
    out[k].count = v.towns;
    if (town[0])
      textf(out[k].text, RECRUITTEXT_SIZE, "Towns: %d. Every town increases the chance of being able to recruit %s.",
            v.towns, town);
    else
      textf(out[k].text, RECRUITTEXT_SIZE, "Towns: %d. Towns have no effect on recruitment offers for this class.",
            v.towns);
    k++;
  }
  if (v.temples > 0) {
    out[k].count = v.temples;
    if (temple[0])
      textf(out[k].text, RECRUITTEXT_SIZE,
            "Temples: %d. Every temple increases the chance of being able to recruit %s.", v.temples, temple);
    else
      textf(out[k].text, RECRUITTEXT_SIZE,
            "Temples: %d. Temples have no effect on recruitment offers for this class.", v.temples);
    k++;
  }
  if (v.libraries > 0) {
    out[k].count = v.libraries;
    if (library[0])
      textf(out[k].text, RECRUITTEXT_SIZE,
            "Library levels: %d. Every level of library increases the chance of being able to recruit %s.",
            v.libraries, library);
    else
      textf(out[k].text, RECRUITTEXT_SIZE,
            "Library levels: %d. Libraries have no effect on recruitment offers for this class.", v.libraries);
    k++;
  }
  if (v.villages > 0) {
    out[k].count = v.villages;
    textf(out[k].text, RECRUITTEXT_SIZE,
          "Atavi Tribe Villages: %d. Every Atavi Tribe Village increases the chance of being able to recruit "
          "Yoginis.",
          v.villages);
    k++;
  }
  return k;
}

int32_t entryshown(const recruitview &v, int32_t n) {
  if (!hascurrent(v) || n < 0 || n >= MAXSHOPENTRIES) return 0;
  const int32_t slot = v.slot, x = curx(v), y = cury(v);
  const player &pl = playertab[slot];
  // nshop is the index of the last entry, not a count, hence > here and <= in the loop of
  // recruitlines. Entries with nothing on offer leave before entrysubject, which could end the
  // program over them.
  if (n > pl.nshop || pl.shopnbr[n] == 0) return 0;
  const int32_t m = entrysubject(pl, n);
  // Off the class's start plane a class recruits only where it says it can,
  // and nobody recruits the standard way where the terrain forbids it.
  bool allowed = true;
  const int32_t plane = getplane(x, y);
  // Plane 0 and the class's start plane need no permission; elsewhere a class whose parameter is 0
  // is not allowed.
  if (plane != 0 && plane != gpfx(slot, CLASSFX_STARTPLANE, 0)) {
    const int32_t where = gpclassfx(slot, CLASSFX_OFFPLANETREQ);
    allowed = where != 0 && meets(where, x, y);
  }
  // Comes after the plane test because it overrides a permission given there.
  if (terrainhas(sqterrain(x, y), TSPEC_NOSTDREC)) allowed = false;
  // An entry with its own terrain requirement is judged by that alone, whatever the plane and the
  // terrain flag say. One without it needs the permission above, or a square that meets
  // requirement code 0.
  const bool shown = pl.shopterr[n] != 0 ? meets(pl.shopterr[n], x, y) : allowed || meets(0, x, y);
  if (!shown) return 0;
  // On water only what can live there is raised.
  if (iswatersq(x, y) == 1) return !itemoffer(pl, n) && (montab[m].move & MV_WATER) != 0;
  return 1;
}

int32_t hasautorec(int32_t slot, int32_t x, int32_t y, int32_t mnr) {
  if (slot < 0 || slot >= MAXPLAYERS) return 0;
  const player &pl = playertab[slot];
  // Despite its name, autorecentry holds a monster number, not a shop index, so two entries that
  // offer the same monster share one order.
  for (int32_t i = 0; i < AUTORECORDERS; i++)
    if (!freeorder(pl, i) && orderat(pl, i, x, y) && pl.autorecentry[i] == mnr) return 1;
  return 0;
}

// The line of entry n at the current location.
static void makeline(const recruitview &v, int32_t n, recruitline &l) {
  const int32_t slot = v.slot, x = curx(v), y = cury(v);
  const player &pl = playertab[slot];
  const int32_t m = entrysubject(pl, n);
  // Zeroing sets the defaults the rest relies on: no prices, no marker, an empty hover text and a
  // count of 0 for items.
  memset(&l, 0, sizeof l);
  l.id = RID_ENTRY + n;
  l.n = n;
  l.picture = m;
  bool greyed = false;
  if (itemoffer(pl, n)) {
    l.item = 1;
    snprintf(l.name, sizeof l.name, "%s", itemtab[m].name);
  } else {
    l.count = pl.shopnbr[n];
    if (pl.shopname[n][0]) {
      textf(l.name, sizeof l.name, "%s the %s", pl.shopname[n], montab[m].name);
    } else {
      char plural[PLURALNAME_SIZE];
      pluralname(l.count, montab[m].name, plural);
      snprintf(l.name, sizeof l.name, "%s", plural);
    }
    if (pl.shoptext[n][0]) {
      // shoptext names the units the purchase converts. If it needs 10 and 6 stand here, the hover
      // text says there are only 6 and the line is greyed; with none here the line is greyed too.
      const int32_t c = countmonstersat(slot, x, y, pl.shoptext[n]);
      char from[PLURALNAME_SIZE], to[PLURALNAME_SIZE];
      if (c <= 0) {
        textf(l.hover, sizeof l.hover, "There is no %s that can be converted here.", pl.shoptext[n]);
      } else if (c < pl.shopnbr[n]) {
        pluralname(c, pl.shoptext[n], from);
        textf(l.hover, sizeof l.hover, "There are only %d %s that can be converted here.", c, from);
      } else {
        // The count of 2 is passed only to get the plural forms, as this sentence gives no number.
        pluralname(2, pl.shoptext[n], from);
        pluralname(2, montab[m].name, to);
        textf(l.hover, sizeof l.hover, "This will convert %s into %s.", from, to);
      }
      greyed = c < pl.shopnbr[n];
    }
  }
  const float item[4] = {0.35f, -1, -1, 1}, grey[4] = {-1, -1, -1, 0.5f}, mage[4] = {-1, -1, 0.4f, 1},
              plain[4] = {-1, -1, -1, 1}, keeps[4] = {-1, 0.3f, -1, 1};
  const float *colour = plain;
  // The first match wins, so a named magic user whose conversion cannot be met is grey, not in the
  // mage colour.
  if (l.item) colour = item;
  else if (greyed) colour = grey;
  else if (pl.shopname[n][0] && ismagicmon(m)) colour = mage;
  else if (pl.shopflags[n] & SHOPFLAG_KEEPSRECRUITING) colour = keeps;
  std::copy(colour, colour + 4, l.colour);
  // Gold and iron when asked for, then the first further kinds with a price.
  for (int32_t k : {RES_GOLD, RES_IRON})
    if (pl.shopcost[n][k] != 0) {
      l.priceicon[l.nprices] = PIC_COSTKIND + k;
      l.price[l.nprices++] = pl.shopcost[n][k];
    }
  int32_t further = 0;
  // The limit on further kinds keeps the icons within the arrays: gold, iron and SHOWNPRICES more.
  // A price beyond that is not shown, though canbuyshopentry and payentry still work from the
  // entry itself.
  for (int32_t k = RES_HERBS; k < NCOSTKINDS && further < SHOWNPRICES; k++)
    if (pl.shopcost[n][k] > 0) {
      l.priceicon[l.nprices] = PIC_COSTKIND + k;
      l.price[l.nprices++] = pl.shopcost[n][k];
      further++;
    }
  if (!l.item && hasautorec(slot, x, y, m)) l.marker = RID_ORDERMARK + n;
}

int32_t recruitlines(const recruitview &v, recruitline *out) {
  if (v.slot < 0 || v.slot >= MAXPLAYERS) return 0;
  // The last index is capped so that a large nshop cannot lead past the shop arrays or the
  // caller's out.
  const int32_t last = std::min(playertab[v.slot].nshop, MAXSHOPENTRIES - 1);
  int32_t count = 0;
  for (int32_t n = 0; n <= last; n++)
    if (entryshown(v, n)) makeline(v, n, out[count++]);
  return count;
}

int32_t toggleautorec(recruitview &v, int32_t n) {
  const int32_t slot = v.slot;
  if (slot < 0 || slot >= MAXPLAYERS || n < 0 || n >= MAXSHOPENTRIES || !hascurrent(v)) return 0;
  player &pl = playertab[slot];
  // Items are given, never recruited, so no order can buy one.
  if (n > pl.nshop || itemoffer(pl, n)) return 0;
  const int32_t m = pl.shopmnr[n], x = curx(v), y = cury(v);
  if (m <= 0 || m >= MAXMONSTERS) return 0;
  logdebug1("toggleautorec p%d %d,%d mnr %d\n", slot, x, y, m);
  int32_t changed = 0;
  // An existing order is looked for first and removed; only when there was none does the second
  // loop take the first unused place. If the list is full, nothing changes and the answer is 0.
  for (int32_t i = 0; i < AUTORECORDERS && !changed; i++)
    if (!freeorder(pl, i) && orderat(pl, i, x, y) && pl.autorecentry[i] == m) {
      clearorder(pl, i);
      changed = 1;
    }
  for (int32_t i = 0; i < AUTORECORDERS && !changed; i++)
    if (freeorder(pl, i)) {
      pl.autorecsq[i][0] = static_cast<int16_t>(x);
      pl.autorecsq[i][1] = static_cast<int16_t>(y);
      pl.autorecentry[i] = static_cast<int16_t>(m);
      changed = 1;
    }
  sendautorecupd(slot);
  return changed;
}

int32_t recruitbuy(recruitview &v, int32_t n) {
  const int32_t slot = v.slot;
  if (slot < 0 || slot >= MAXPLAYERS) return RECBUY_NOTNOW;
  if (n < 0 || n >= MAXSHOPENTRIES) fatalexit("bad shp");
  player &pl = playertab[slot];
  const int32_t x = curx(v), y = cury(v);
  logdebug1("shopping at %d,%d\n", x, y);
  // The general verdict is taken first but used only after the checks for the month, gold, iron
  // and expendables, so that the player reads the most specific reason. On a square that has
  // already recruited, a lack of gold goes unmentioned.
  const int32_t code = canbuyshopentry(slot, n, x, y);
  // The refusals, the first that applies.
  if (hascurrent(v) && (squares[x][y].spec & SQ_PURCHASE) && !(pl.shopflags[n] & SHOPFLAG_KEEPSRECRUITING)) {
    tell(v, "Recruitment has already taken place here this month");
    return RECBUY_RECRUITED;
  }
  if (pl.shopcost[n][RES_GOLD] > pl.res[RES_GOLD]) {
    tell(v, "Not enough gold");
    return RECBUY_GOLD;
  }
  if (pl.shopcost[n][RES_IRON] > pl.res[RES_IRON]) {
    tell(v, "Not enough iron");
    return RECBUY_IRON;
  }
  if (resourceamount(slot, RES_EXPENDABLES, x, y) < pl.shopcost[n][RES_EXPENDABLES]) {
    tell(v, "Not enough expendable units");
    return RECBUY_EXPENDABLES;
  }
  if (code == BUY_NOTHINGTOCONVERT) {
    tell(v, "No %s available here", pl.shoptext[n]);
    return RECBUY_NOCONVERT;
  }
  if (code == BUY_PLANE) {
    tell(v, "Cannot be recruited on this plane");
    return RECBUY_PLANE;
  }
  if (code == BUY_PRICE) {
    tell(v, "Not enough resources");
    return RECBUY_RESOURCES;
  }
  // Catches every negative code not named above, so nothing past this point runs on a refused
  // purchase.
  if (code < 0) {
    logdebug1("cbt %d\n", code);
    tell(v, "Not possible right now");
    return RECBUY_NOTNOW;
  }
  if (!hascurrent(v)) {
    tell(v, "Bad location");
    return RECBUY_NOLOCATION;
  }
  const bool item = itemoffer(pl, n);
  const int32_t m = entrysubject(pl, n);
  // Tested before the receiver screen opens, so the player is not asked to choose when no unit
  // here qualifies.
  if (item && squarecanequip(slot, m, x, y) < 1) {
    tell(v, "No one to receive item here");
    return RECBUY_NORECEIVER;
  }
  // Reaching this with a square off the map would be an inconsistency, not a player's mistake, so
  // it ends the program before anything is paid.
  if (x < 0 || x >= MAPW || x >= worldw) fatalexit("bad x!");
  if (y < 0 || y >= MAPH || y >= worldh) fatalexit("bad y!");
  // Past the refusals the old message no longer holds, so it is removed even if the player then
  // leaves the receiver screen.
  v.message[0] = 0;
  if (item) {
    // The receiver is chosen before anything is paid, so that a choice the
    // player leaves costs nothing and keeps the offer.
    const int32_t u = chooseitemreceiver(slot, m, x, y);
    logdebug1("%s chosen as receiver for item\n", fullunitname(u));
    if (u < 0) return RECBUY_CANCELLED;
    payentry(slot, n, x, y);
    playfx(RECRUITSAMPLE, 0);
    equipitem(u, m);
    // An item offer is used up by one purchase: the 0 takes it off the list here, and the next
    // call removes it on the server.
    pl.shopnbr[n] = 0;
    deleteservershopitem(slot, n);
    sendunittoserver(slot, u);
  } else {
    payentry(slot, n, x, y);
    buyshopentry(slot, n, x, y);
    playfx(RECRUITSAMPLE, 0);
    if (checkautoastrologyhook) checkautoastrologyhook(slot);
  }
  // Both kinds of purchase end here, after paying; the refusals and a cancelled choice return
  // earlier with the stocks unchanged.
  sendriches2server(slot);
  return RECBUY_DONE;
}

int32_t itemreceivers(int32_t slot, int32_t item, int32_t x, int32_t y, int32_t *out) {
  if (slot < 0 || slot >= MAXPLAYERS || item < 0 || item >= MAXITEMS) return 0;
  int32_t count = 0;
  // Commanders first, then their followers and the rest, each in unit order.
  for (int32_t pass = 0; pass < 2; pass++)
    for (int32_t u = 0; u <= unitlast && count < MAXRECEIVERS; u++) {
      const unit &s = unittab[u];
      if (s.hp < 1 || s.owner != slot || s.x != x || s.y != y) continue;
      // In pass 0 units whose unitcom is negative are skipped, in pass 1 the others, so each unit
      // can be listed only once. Commanders come first, and they keep their places if the list
      // reaches MAXRECEIVERS.
      if ((unitcom(u) >= 0) != (pass == 0) || canequipitem(u, item) < 0) continue;
      if (s.mnr < 0 || s.mnr >= MAXMONSTERS) fatalexit("cr: bad m");
      out[count++] = u;
    }
  return count;
}

int32_t chooseitemreceiver(int32_t slot, int32_t item, int32_t x, int32_t y) {
  static int32_t candidates[MAXRECEIVERS];
  const int32_t count = itemreceivers(slot, item, x, y, candidates);
  // No candidate or no drawn screen counts as no choice, which recruitbuy treats as cancelled.
  if (count == 0 || !itemreceiverhook) return -1;
  const int32_t *const end = candidates + count;
  for (;;) {
    const int32_t id = itemreceiverhook(item, candidates, count);
    // The sign carries the request: 1000042 gives the item to unit 42, -1000042 asks for its
    // statistics, and anything between the two bases, such as 1, becomes -1 and leaves.
    const int32_t u = id >= RID_RECEIVER ? id - RID_RECEIVER : id <= -RID_RECEIVER ? -id - RID_RECEIVER : -1;
    // Only a unit of the list is an answer; anything else leaves the screen.
    if (u < 0 || std::find(static_cast<const int32_t *>(candidates), end, u) == end) return -1;
    if (id > 0) return u;
    // After the statistics the loop asks again with the same candidates, so looking at a unit
    // never gives it the item.
    if (showstatshook) showstatshook(u);
  }
}
