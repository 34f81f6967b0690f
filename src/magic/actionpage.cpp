/*
 * Builds a screen as a list of items in the single shared page, actpage, which a hook then shows
 * and answers. A screen starts with pageclear, adds its title, buttons and shortcuts, and ends
 * with runpage, which returns the chosen id. Every item passes through pageadd, which places it on
 * the current row and takes its alpha from pagetextcolour, so both must be set before an item is
 * added.
 */
#include "magic/actionpage.h"

#include <cstdio>
#include <cstring>

#include "runtime/log.h"
#include "runtime/translate.h"
#include "units/limits.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitstore.h"

actionpage actpage;
float pagetextcolour[4] = {1, 1, 1, 1};
int32_t (*runpagehook)(const actionpage &page) = nullptr;
void (*showstatshook)(int32_t unr) = nullptr;

// Translations keep the original's conversion specifiers, so a translated
// format takes the same arguments.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

void pageclear(const char *title) {
  // Only the counters are reset. Old items stay in the array, out of reach, until pageadd clears
  // and reuses their slots.
  actpage.nitems = actpage.nshortcuts = actpage.row = actpage.attop = 0;
  translate(title, actpage.title, sizeof actpage.title);
}

// The index returned stays valid until the next pageclear, and callers use it to set size, scale
// or tooltip afterwards. They must check for -1 first.
int32_t pageadd(int32_t kind, int32_t id, int32_t x, int32_t picture, const char *text) {
  if (actpage.nitems >= PAGEITEMS) {
    logdebug1("*** page full: %s\n", text);
    return -1;
  }
  const int32_t n = actpage.nitems++;
  pageitem &it = actpage.items[n];
  memset(&it, 0, sizeof it);
  it.kind = kind;
  it.id = id;
  it.x = x;
  it.row = actpage.row;
  it.picture = picture;
  it.scale = 1;
  it.alpha = pagetextcolour[3];
  snprintf(it.text, sizeof it.text, "%s", text ? text : "");
  return n;
}

void pagenewrow() { actpage.row++; }

void pageshortcut(int32_t id, int32_t mod, int32_t key) {
  // Shortcuts beyond the limit are dropped without a message.
  if (actpage.nshortcuts >= PAGESHORTCUTS) return;
  actpage.shortcuts[actpage.nshortcuts++] = {id, mod, key};
}

int32_t runpage() { return runpagehook ? runpagehook(actpage) : PAGE_NOWINDOW; }

int32_t findpageitem(int32_t id) {
  for (int32_t n = 0; n < actpage.nitems; n++)
    if (actpage.items[n].id == id) return n;
  return -1;
}

void drawcomtitle(int32_t cnr) {
  // The unit number is checked as well as the commander number, because it indexes unittab below.
  if (cnr < 0 || cnr >= MAXCOMS || comtab[cnr].unr < 0 || comtab[cnr].unr >= MAXUNITS) return;
  const int32_t unr = comtab[cnr].unr;
  const unit &u = unittab[unr];
  char name[PAGETEXT_SIZE];
  snprintf(name, sizeof name, "%s the %s", comname(cnr), unitname(unr));
  const int32_t n = pageadd(PI_TITLE, 0, 0, 0, name);
  if (n >= 0) actpage.items[n].scale = TITLETEXT_SCALE;
  // An imitator shows the creature it imitates, as in battle.
  const int32_t look = getlookslike(unr, u.owner);
  const int32_t s = pageadd(PI_MONSPRITE, PAGEID_PORTRAIT, 0, look >= 0 ? look : u.mnr, "");
  if (s >= 0) actpage.items[s].size = TITLEPORTRAIT_SIZE;
  pagenewrow();
}

// Appends a line to a tooltip.
static void addtipline(pageitem &it, const char *line) {
  // The remaining space is never below 1, as the tip is always terminated, so an overlong tooltip
  // is cut off rather than overrun.
  const size_t len = strlen(it.tip);
  snprintf(it.tip + len, sizeof it.tip - len, "%s%s", len > 0 ? "\n" : "", line);
}

void actionbutton(int32_t id, int32_t x, int32_t row, const char *label, int32_t kind1, int32_t amount1,
                  int32_t kind2, int32_t amount2, int32_t kind3, int32_t amount3, int32_t kind4, int32_t amount4,
                  const char *tooltip, int32_t apcost, int32_t enabled, int32_t itemnr, const char *itemname) {
  const int32_t kinds[BUTTONCOSTS] = {kind1, kind2, kind3, kind4};
  const int32_t amounts[BUTTONCOSTS] = {amount1, amount2, amount3, amount4};
  // All four kinds are checked before the page is touched, including those whose amount is 0.
  for (int32_t k = 0; k < BUTTONCOSTS; k++) fatalif(kinds[k] > MAXCOSTKIND, "ABR, bad inctype%d %d", k + 1, kinds[k]);

  // The label; a disabled one is dimmed for this item alone, and keeps its id
  // so that the screen decides what a click on it does.
  actpage.row = row;
  char text[PAGETEXT_SIZE];
  translate(label, text, sizeof text);
  const float alpha = pagetextcolour[3];
  if (!enabled) pagetextcolour[3] = pagetextcolour[1] == 1.0f ? DIMMED_ALPHA_GREEN : DIMMED_ALPHA;
  const int32_t n = pageadd(PI_TEXTLINE, id, x, 0, text);
  // pageadd has copied the alpha into the item, so the shared colour can be put back at once, also
  // when the page was full.
  pagetextcolour[3] = alpha;
  if (n < 0) return;
  pageitem *button = &actpage.items[n];
  button->size = BUTTONTEXT_WIDTH;
  if (tooltip && tooltip[0]) translate(tooltip, button->tip, sizeof button->tip);

  // Behind the label: what the action costs, then the item it needs.
  int32_t at = x + BUTTONTEXT_WIDTH;
  char number[32];
  for (int32_t k = 0; k < BUTTONCOSTS; k++) {
    // A negative kind marks an unused slot. Skipped entries leave no gap: with x 0 and amounts 5,
    // 0, 3 the icons stand at 300 and 340, and the next entry at 380.
    if (kinds[k] < 0 || amounts[k] == 0) continue;
    snprintf(number, sizeof number, "%d", amounts[k]);
    pageadd(PI_ICON, 0, at, PIC_COSTKIND + kinds[k], number);
    at += COSTENTRYSTEP;
  }
  char line[PAGETEXT_SIZE], format[PAGETEXT_SIZE];
  button = &actpage.items[n];
  // One action point is the normal cost and goes unmentioned; 0 is shown like any other number.
  if (apcost != 1) {
    snprintf(number, sizeof number, "%d", apcost);
    pageadd(PI_ICON, 0, at, PIC_ACTIONPOINTS, number);
    at += COSTENTRYSTEP;
    translate("Costs %d Action Points", format, sizeof format);
    snprintf(line, sizeof line, format, apcost);
    addtipline(*button, line);
  }
  if (itemnr >= 0) {
    pageadd(PI_ITEMSPRITE, 0, at, itemnr, "");
    translate("Requires %s", format, sizeof format);
    snprintf(line, sizeof line, format, itemname ? itemname : "");
    addtipline(*button, line);
  }
}
