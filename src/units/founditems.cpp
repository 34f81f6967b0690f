#include "units/founditems.h"

#include <cstdio>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/finders.h"
#include "units/items.h"
#include "units/names.h"
#include "units/unitstore.h"

constexpr int32_t FINDTRIES = 100;
constexpr int FINDERNAME_SIZE = 200;

static bool tryitem(int32_t unr, int32_t item) {
  const int32_t slot = giveitem(unr, item, nullptr);
  enforceitems(unr);
  return slot >= 0;
}

// The unit that takes the item: a commander of the square if one can, else
// any unit there; -1 when nobody takes it.
static int32_t finder(int32_t x, int32_t y, int32_t item) {
  for (int32_t n = 0; n < FINDTRIES; n++) {
    const int32_t c = grc(x, y);
    if (c < 0) {
      logdebug1("founditem, no com (%d,%d)\n", x, y);
      break;
    }
    if (tryitem(comtab[c].unr, item)) return comtab[c].unr;
  }
  for (int32_t n = 0; n < FINDTRIES; n++) {
    const int32_t u = randomunitonsq(x, y, 0, 0, 0);
    if (u < 0) {
      logdebug1("founditem, no unit (%d,%d)\n", x, y);
      return -1;
    }
    if (tryitem(u, item)) return u;
  }
  return -1;
}

int32_t founditem(int32_t x, int32_t y, int32_t item, int32_t textmode, int32_t value) {
  // A bad item finds nobody. A server has no screen of its own: it sends
  // messages.
  if (item < 0 || item >= MAXITEMS) return 0;
  const char *itemname = itemtab[item].name;
  logdebug1("founditem, %s, textmsg %d\n", itemname, textmode);
  if (servermode && textmode >= FOUND_FADING && textmode <= FOUND_BOX) textmode = FOUND_MESSAGE;
  // A commander of the square takes the item if one can, else any unit there.
  const int32_t u = finder(x, y, item);
  if (u < 0) return 0;
  // Only a human at this machine or at its own network seat hears of it.
  const int32_t owner = unittab[u].owner;
  if (owner < 0 || owner >= MAXPLAYERS || (controller[owner] != CTRL_HUMAN && controller[owner] != CTRL_NETSELF))
    return 1;
  // The news names a commander with its title, any other unit by its kind.
  const int32_t cnr = unitcom(u);
  char name[FINDERNAME_SIZE];
  if (cnr >= 0) snprintf(name, sizeof name, "%s the %s", comname(cnr), unitname(u));
  else snprintf(name, sizeof name, "A %s", unitname(u));
  // The game flag picks message or box; then the news goes out in that form.
  if (textmode == FOUND_BYFLAG) textmode = ubr ? FOUND_MESSAGE : FOUND_BOX;
  if (textmode == FOUND_BOX) {
    boxmsg("%s has found a magic item.\nIt was a %s.", name, itemname);
  } else if (textmode == FOUND_FADING) {
    fadingmsg(SAMPLE_TREASURE, "%s found a magic treasure.", name);
  } else if (textmode == FOUND_MESSAGE && (ubr || servermode)) {
    const bool own = value < 1;
    msg(-1, owner, x, y, own ? MSGTYPE_FIND : MSGTYPE_FINDAT, own ? cnr : value, "Good News",
        "%s has found a magic item.\nIt was a %s.", name, itemname);
  }
  return 1;
}
