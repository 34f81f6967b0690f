/*
 * Carries out what a commander can do on the square it stands on, together with the pages offering
 * it: chopping and burning forest, hunting slaves, eating a village, studying in a library and
 * reading the stars. A screen function builds a page, waits in runpage for a button id and passes
 * control to the matching action. Actions such as dochopforest, slavehunt and uselib check
 * ability, place and maystartmove themselves, so they hold up without their screen. Library gold
 * is paid in libraryscreen before uselib runs, which charges action points only. Automatic
 * astrology is reached through a hook that installsquareactions must set first.
 */
#include "magic/squareactions.h"

#include <algorithm>
#include <cstdio>

#include "classes/classfx.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/recruitscreen.h"
#include "content/descriptions.h"
#include "magic/actionpage.h"
#include "magic/comaction.h"
#include "magic/enchant.h"
#include "magic/forestburning.h"
#include "magic/ritknowledge.h"
#include "magic/spells.h"
#include "magic/spelltab.h"
#include "magic/summoning.h"
#include "movement/movecheck.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/translate.h"
#include "runtime/uihooks.h"
#include "turn/stars.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/names.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "worldgen/planes.h"

// Both hooks may stay null and are tested before use: without slaverepeathook a slave hunt is not
// repeated, and without titledboxhook the history text goes to a plain boxmsg.
int32_t (*slaverepeathook)() = nullptr;
void (*titledboxhook)(const char *title, const char *text) = nullptr;

// The terrain under the commander's unit, -1 off the map or without one.
static int32_t comterrain(int32_t cnr) {
  const int32_t u = actingunit(cnr);
  if (u < 0 || !onmap(unittab[u].x, unittab[u].y)) return -1;
  return sqterrain(unittab[u].x, unittab[u].y);
}

// FXBEST takes the best value in the army instead of adding the values up, so several choppers do
// not make a stronger one. A commander without an acting unit counts as 0, which dochopforest
// treats as unable.
int32_t chopability(int32_t cnr) {
  if (actingunit(cnr) < 0) return 0;
  return armyability(cnr, FX_CHOPFOREST, 0, FXBEST);
}

// Below PLAINCHOP the ability value multiplies the terrain's cost, so a higher value is dearer
// there: with apcost 2, a value of 3 under that limit costs 6 points. From PLAINCHOP up the cost
// is the bare apcost, here 2. An invalid terrain costs nothing.
int32_t chopcost(int32_t t, int32_t v) {
  if (!validterrain(t)) return 0;
  return v < PLAINCHOP ? terraintab[t].apcost * v : terraintab[t].apcost;
}

// chopburnscreen has its own copy of this test for enabling the button, so a terrain added here
// stays greyed out on the page until it is added there too.
static bool choppable(int32_t t) {
  return terrainhas(t, TSPEC_BURNABLE) || t == CHOP_DEADFOREST || t == CHOP_SHADOWWOOD || t == CHOP_KELPFOREST;
}

// A refusal for lack of ability, points or suitable terrain returns before anything is charged.
// The terrain is read before chopsq because the square may be something else afterwards, and the
// cost is worked out from that earlier terrain.
void dochopforest(int32_t cnr) {
  const int32_t v = chopability(cnr);
  if (v < 1 || maystartmove(cnr) <= 0) return;
  const int32_t t = comterrain(cnr);
  if (t < 0) return;
  if (!choppable(t)) {
    logdebug1("not choppable\n");
    return;
  }
  const unit &u = unittab[comtab[cnr].unr];
  const int32_t x = u.x, y = u.y;
  // Other players' copies of the map need the change only when chopsq reports that something was
  // cut, so a result of 0 sends nothing.
  if (chopsq(x, y) > 0) sendsquarealteration(u.owner, x, y);
  // The points follow the forest as it stood, charged even when nothing fell.
  addcomapused(cnr, 0, chopcost(t, v));
}

void chopburnscreen(int32_t cnr) {
  const int32_t t = comterrain(cnr);
  if (t < 0) return;
  const unit &u = unittab[comtab[cnr].unr];
  pageclear("Chop & Burn");
  drawcomtitle(cnr);
  pagenewrow();
  const int32_t o = burnability(cnr), m = chopability(cnr);
  if (m >= AUTOFORESTRY) {
    pageadd(PI_TEXTLINE, 0, 0, 0, "All forests and jungles are chopped down automatically");
    pagenewrow();
  }
  const bool burnable = terrainhas(t, TSPEC_BURNABLE);
  // Automatic burning replaces both manual buttons with its text line, while automatic chopping
  // alone only adds a line and leaves the buttons below in place.
  if (o >= AUTOFORESTRY) {
    pageadd(PI_TEXTLINE, 0, 0, 0, "All forests and jungles are put on fire automatically");
    pagenewrow();
  } else if (o > 0 || m > 0) {
    if (o > 0) {
      if (!burnable) {
        actionbutton(CBID_BURN, 0, actpage.row, "Burn forest", 0, 0, 0, 0, 0, 0, 0, 0,
                     "Only possible in a forest or jungle", 1, 0, -1, nullptr);
      } else if (issnowy(u.x, u.y)) {
        actionbutton(CBID_BURN, 0, actpage.row, "Burn forest (1 AP)", 0, 0, 0, 0, 0, 0, 0, 0,
                     "Not possible in this snowy weather", 1, 0, -1, nullptr);
      } else {
        actionbutton(CBID_BURN, 0, actpage.row, "Burn forest (1 AP)", 0, 0, 0, 0, 0, 0, 0, 0,
                     "(B) Put forest in the current square on fire.", 1, 1, -1, nullptr);
        // The key is bound only in the branch where the button is enabled. Bound outside it, B
        // would return CBID_BURN and start doburnforest from a greyed-out button.
        pageshortcut(CBID_BURN, KEYMOD_NONE, 'B');
        pageshortcut(CBID_BURN, KEYMOD_NONE, 'b');
      }
      pagenewrow();
    }
    if (m > 0) {
      // The screen leaves Kelp Forest out; the action itself takes it.
      if (burnable || t == CHOP_DEADFOREST || t == CHOP_SHADOWWOOD) {
        char label[64];
        snprintf(label, sizeof label, "Chop forest (%d AP)", chopcost(t, m));
        actionbutton(CBID_CHOP, 0, actpage.row, label, 0, 0, 0, 0, 0, 0, 0, 0,
                     "Chop down forest in the current square.", 1, 1, -1, nullptr);
      } else {
        actionbutton(CBID_CHOP, 0, actpage.row, "Chop forest", 0, 0, 0, 0, 0, 0, 0, 0,
                     "Only possible in a forest or jungle", 1, 0, -1, nullptr);
      }
      pagenewrow();
    }
  } else {
    pageadd(PI_TEXTLINE, 0, 0, 0, "This commander is not able to burn or chop forests");
    pagenewrow();
  }
  pageadd(PI_BUTTON, PAGEID_EXIT, 0, 0, "Exit");
  pageshortcut(PAGEID_EXIT, KEYMOD_NONE, KEY_EXITKEYS);
  // Either action, or Exit, closes the screen.
  const int32_t id = runpage();
  if (id == CBID_CHOP) dochopforest(cnr);
  if (id == CBID_BURN) doburnforest(cnr);
}

// Hunts with this one unit's own summed ability, unlike slavehuntscreen, which opens on the best
// value in the army. A follower without the ability therefore returns here without paying.
void slavehunt(int32_t cnr) {
  const int32_t un = actingunit(cnr);
  if (un < 0 || maystartmove(cnr) <= 0) return;
  const unit &u = unittab[un];
  if (!onmap(u.x, u.y)) return;
  const int32_t v = unitability(un, FX_SLAVEHUNT, FXSUM, nullptr, 0, nullptr);
  if (v <= 0) return;
  const int32_t t = sqterrain(u.x, u.y);
  if (t < 0 || terraintab[t].pop < SLAVEHUNT_MINPOP) {
    logdebug1("slavehunt: Too small congr\n");
    return;
  }
  // The points are spent before the die is rolled, so a poor catch costs as much as a good one.
  // The follower count is reset afterwards because the summoning can add units to the army.
  addcomapused(cnr, 0, SLAVEHUNT_AP);
  summoning2(un, "Slave", 999, rolldieopen(v), SLAVEHUNT_SPREAD);
  resetfollowercount(cnr);
  sendriches2server(u.owner);
}

void slavehuntscreen(int32_t cnr) {
  const int32_t un = actingunit(cnr);
  if (un < 0 || !onmap(unittab[un].x, unittab[un].y)) return;
  if (armyability(cnr, FX_SLAVEHUNT, 0, FXBEST) <= 0) {
    boxmsg("You cannot hunt for slaves");
    return;
  }
  const int32_t t = sqterrain(unittab[un].x, unittab[un].y);
  pageclear("Slave Hunt");
  drawcomtitle(cnr);
  pagenewrow();
  const bool populated = t >= 0 && terraintab[t].pop >= SLAVEHUNT_MINPOP;
  actionbutton(SHID_HUNT, 0, actpage.row, "Hunt for Slaves (3 AP)", 0, 0, 0, 0, 0, 0, 0, 0,
               populated ? "(H) Catch slaves to use as slave soldiers in the army"
                         : "Only possible in a village or more populated area",
               SLAVEHUNT_AP, populated, -1, nullptr);
  if (populated) {
    pageshortcut(SHID_HUNT, KEYMOD_NONE, 'H');
    pageshortcut(SHID_HUNT, KEYMOD_NONE, 'h');
  }
  pagenewrow();
  const int32_t box = pageadd(PI_BUTTON, SHID_REPEAT, 0, 0, "repeat slave hunt every month");
  // pageadd gives the index of the new item, and the tip is written straight into that item. A
  // negative index means there is no item to write to.
  if (box >= 0)
    snprintf(actpage.items[box].tip, PAGETEXT_SIZE, "%s",
             "When hunting slaves with this option checked, the hunt will be repeated automatically every month "
             "until the commander is selected again.");
  pagenewrow();
  pageadd(PI_BUTTON, PAGEID_EXIT, 0, 0, "Exit");
  pageshortcut(PAGEID_EXIT, KEYMOD_NONE, KEY_EXITKEYS);
  // Leaving by Exit or in any other way than the hunt button ends here, so the repeat choice is
  // read only when a hunt really follows.
  if (runpage() != SHID_HUNT) return;
  const bool repeat = slaverepeathook && slaverepeathook();
  // Every hunter of the army hunts with its own value, in commander order.
  for (int32_t c = 0; c <= comlast; c++) {
    // Commander slots can hold no unit or a dead one, so the index and hit points are checked
    // before fol is read. The hunt takes in the leader itself and the commanders whose fol is the
    // leader.
    const int32_t cu = comtab[c].unr;
    if (cu < 0 || cu > unitlast || unittab[cu].hp < 1) continue;
    if (c != cnr && unittab[cu].fol != cnr) continue;
    slavehunt(c);
  }
  if (repeat) {
    // The repeat order is stored on the leader alone, not on the followers who hunted with it.
    comtab[cnr].repeat = -1;
    comtab[cnr].repeatarg = 0;
  }
}

// The ability and terrain tests fail silently, but lack of points and an unsuitable settlement are
// explained when batshow is set. Nothing is charged unless the settlement is really reduced.
void doeatvillage(int32_t cnr) {
  const int32_t un = actingunit(cnr);
  if (un < 0) return;
  const int32_t v = unitability(un, FX_EATVILLAGE, FXSUM, nullptr, 0, nullptr);
  if (v < 1) return;
  const int32_t t = comterrain(cnr);
  if (t < 0) return;
  if (maystartmove(cnr) <= 0) {
    if (batshow) boxmsg("Not possible right now");
    return;
  }
  const unit &u = unittab[un];
  if (checktreq(TREQ_SMALLSETTLEMENTS, u.x, u.y)) {
    char was[TERRAINNAME_SIZE];
    snprintf(was, sizeof was, "%s", terraintab[t].name);
    reducesettlement(u.owner, u.x, u.y, 1);
    // A stronger eater pays less, down to a floor of 1 point: with v equal to EATVILLAGE_AP or
    // above, the difference is 0 or negative and max lifts it to 1. The meal also clears the
    // commander's insanity.
    addcomapused(cnr, 0, std::max(EATVILLAGE_AP - v, 1));
    comtab[cnr].insanity = 0;
    if (batshow) boxmsg("%s has been eaten on", was);
    return;
  }
  if (!batshow) return;
  // The terrain failed checktreq, so sacr only picks the wording: 0 or less means too few people,
  // 1 or 2 the wrong kind of place, and 3 or more too many people.
  if (terraintab[t].sacr <= 0)
    boxmsg("Not enough people here");
  else if (terraintab[t].sacr <= 2)
    boxmsg("Wrong terrain");
  else
    boxmsg("Too many people here");
}

// Adds the team's library enchantments to the terrain's own level. The two terrain bits add up, so
// a terrain with both gives 3 before enchantments. The sum is kept in 64 bits and clamped before
// narrowing, so a huge total cannot wrap to a negative level.
int32_t librarylevel(int32_t p, int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  int64_t l = sumteamenchfx(p, x, y, FX_LIBRARYENCH);
  if (terrainhas(t, TSPEC_LIBRARY1)) l += 1;
  if (terrainhas(t, TSPEC_LIBRARY2)) l += 2;
  return static_cast<int32_t>(std::clamp<int64_t>(l, -1000000, 1000000));
}

// A library of LIBRARYDEEP or more halves the price, and integer division rounds down: 25, 75 and
// 225 become 12, 37 and 112. The button label and the payment both use this function, so they
// agree for the same library level.
int32_t studyprice(int32_t level, int32_t lib) {
  const int32_t full = level >= 3 ? 225 : level == 2 ? 75 : 25;
  return lib >= LIBRARYDEEP ? full / 2 : full;
}

// A result of 0 means the unit has no mastery to perform, and masteryritual refuses any price
// below 1. A nonzero FX_LIBMASTERYCOST on the unit overrides the standard 75, 150 or 600 for
// mastery 1, 2 and 3 or more.
int32_t masteryprice(int32_t unr) {
  const int32_t m = unitability(unr, FX_LIBMASTERY, FXBEST, nullptr, 0, nullptr);
  if (m < 1) return 0;
  const int32_t own = unitability(unr, FX_LIBMASTERYCOST, FXSUM, nullptr, 0, nullptr);
  if (own != 0) return own;
  return m < 2 ? 75 : m == 2 ? 150 : 600;
}

// The first commander whose own unit is unr, -1 none.
static int32_t comofunit(int32_t unr) {
  for (int32_t c = 0; c <= comlast; c++)
    if (comtab[c].unr == unr) return c;
  return -1;
}

// Spells of the path and level in the spell table, and how many of them the unit knows.
static void countpathspells(int32_t unr, int32_t path, int32_t level, int32_t &all, int32_t &known) {
  all = 0;
  for (int32_t s = 0; s < MAXSPELLS && spelltab[s].path != SPELLEND; s++)
    if (spelltab[s].path == path && spelltab[s].level == level) all++;
  known = countknownspells(unr, path, level);
}

// Here -1 stands for the unit's main path or for a random level. The gold must already have been
// taken by the caller, since only action points are charged here.
void uselib(int32_t unr, int32_t path, int32_t level) {
  if (unr < 0 || unr > unitlast) return;
  const int32_t cnr = comofunit(unr);
  const unit &u = unittab[unr];
  if (cnr < 0 || u.owner < 0 || !onmap(u.x, u.y) || sqterrain(u.x, u.y) < 0) return;
  const int32_t lib = librarylevel(u.owner, u.x, u.y);
  if (lib < 1 || (squares[u.x][u.y].spec & SQ_LIBRARYLOST) || maystartmove(cnr) <= 0) return;
  if (path == -1) path = getmainpath(unr);
  if (path < 1) return;
  const int32_t w = pathlevel(unr, path);
  // The roll is capped by both the unit's path level and the library: with path level 3 in a level
  // 2 library the die has two sides, so a level 3 spell cannot come up.
  if (level == -1) level = rolldie(std::min(w, lib));
  int32_t all = 0, known = 0;
  countpathspells(unr, path, level, all, known);
  logdebug1("%s uselib known %d/%d (path %d, level %d)\n", unitname(unr), known, all, path, level);
  // When the unit knows the whole path and level, nothing is learned and no points are spent.
  // Otherwise the cost falls as the path level exceeds the spell's: a level 1 spell costs 3 points
  // at path level 1 and 1 point at path level 3, while a level 3 spell at path level 3 costs 3.
  if (known < all) {
    learnrandomspell(unr, path, level);
    chargeap(unr, std::max(level - w + 3, 1));
  }
  resetfollowercount(cnr);
  sendriches2server(u.owner);
}

static void studybutton(int32_t unr, int32_t path, int32_t level, int32_t lib, int32_t total) {
  char label[160];
  snprintf(label, sizeof label, "Study %s spells of level %d (%d gold)", pathname(path), level,
           studyprice(level, lib));
  int32_t all = 0, known = 0;
  countpathspells(unr, path, level, all, known);
  const char *tip = nullptr;
  if (known >= all || total >= MAXKNOWNSPELLS) tip = "No more spells available to learn";
  // A later reason overwrites an earlier one, so the missing library level is shown in preference
  // to having no spells left. Any reason at all also disables the button, as the enabled argument
  // is tip == nullptr.
  if (level == 2 && lib < 2) tip = "A library of at least level 2 is required for this";
  if (level == 3 && lib < 3) tip = "A library of at least level 3 is required for this";
  // Level and path are packed into one button id, which libraryscreen takes apart again by
  // division and remainder. This works only while LIBID_STUDY is larger than the highest path
  // number.
  actionbutton(LIBID_STUDY * level + path, 0, actpage.row, label, 0, 0, 0, 0, 0, 0, 0, 0, tip ? tip : "", 1,
               tip == nullptr, -1, nullptr);
  pagenewrow();
}

// The library page of the unit; false when the square has no library.
static bool librarypage(int32_t unr, int32_t lib) {
  const unit &u = unittab[unr];
  pageclear("Library");
  const int32_t cnr = comofunit(unr);
  if (cnr >= 0) drawcomtitle(cnr);
  pagenewrow();
  actionbutton(LIBID_HISTORY, 0, actpage.row, "Research the history of Veltmark (1 AP)", 0, 0, 0, 0, 0, 0, 0, 0,
               "", 1, 1, -1, nullptr);
  pagenewrow();
  // A destroyed library still offers its history, but the mastery and study buttons are left out.
  // uselib tests the same bit on its own.
  if (squares[u.x][u.y].spec & SQ_LIBRARYLOST) {
    pageadd(PI_TEXTLINE, 0, 0, 0, "The library here has been destroyed and cannot be used for further magic research");
    pagenewrow();
  } else {
    const int32_t m = unitability(unr, FX_LIBMASTERY, FXBEST, nullptr, 0, nullptr);
    if (m >= 1) {
      char label[96], tip[96];
      snprintf(label, sizeof label, "Perform ritual of mastery (%d gold)", masteryprice(unr));
      snprintf(tip, sizeof tip, "A library of at least level %d is required for this", m);
      actionbutton(LIBID_MASTERY, 0, actpage.row, label, 0, 0, 0, 0, 0, 0, 0, 0, lib >= m ? "" : tip, MASTERY_AP,
                   lib >= m, -1, nullptr);
      pagenewrow();
    }
    const int32_t total = countknownspells(unr, -1, -1);
    for (int32_t path = 1; path < MAXSPELLPATHS; path++) {
      const int32_t w = pathlevel(unr, path);
      // Only levels the unit can reach get a button, at most three a path, so a path at level 0
      // adds no rows. Levels the library is too small for do appear, greyed out by studybutton
      // with the reason.
      for (int32_t level = 1; level <= 3 && level <= w; level++) studybutton(unr, path, level, lib, total);
    }
  }
  pageadd(PI_BUTTON, PAGEID_EXIT, 0, 0, "Exit");
  pageshortcut(PAGEID_EXIT, KEYMOD_NONE, KEY_EXITKEYS);
  return true;
}

// The ritual of mastery: the next path level and the rituals it opens.
static void masteryritual(int32_t unr, int32_t cnr) {
  const int32_t p = unittab[unr].owner;
  const int32_t price = masteryprice(unr);
  // The page enables the button by library level alone, so whether the owner can pay is decided
  // here. A refusal changes nothing, and libraryscreen then shows the page again.
  if (price < 1 || p < 0 || p >= MAXPLAYERS || playertab[p].res[0] < price) return;
  payresource(p, 0, price);
  levelpath(unr);
  if (cnr >= 0 && !(unittab[comtab[cnr].unr].flags2 & BONUS_SIMULACRUM)) {
    // Rituals are learned for the first path power with a positive value, read after levelpath so
    // that the new level counts. The break leaves any later paths of the unit alone.
    for (int32_t a = FIRSTPATHPOWER; a < PATHPOWERBASE + MAXSPELLPATHS; a++) {
      const int32_t v = unitability(unr, a, FXSUM, nullptr, 0, nullptr);
      if (v > 0) {
        learnrituals(cnr, a, v);
        break;
      }
    }
  }
  chargeap(unr, MASTERY_AP);
  sendunittoserver(p, unr);
  sendriches2server(p);
  playfx(SMP_LIBRARY, 0);
}

static void researchhistory(int32_t unr) {
  logdebug1("research history %d\n", mapsetup.society);
  chargeap(unr, 1);
  sendunittoserver(unittab[unr].owner, unr);
  char key[DESCRKEY_SIZE];
  // The text is looked up by a key built from the society number, so society 3 uses "hist3". A
  // missing key gives the plain message at the end, but the action point has been spent by then.
  snprintf(key, sizeof key, "hist%d", static_cast<int>(mapsetup.society));
  const int32_t d = descrkey(key);
  if (d > 0 && titledboxhook)
    titledboxhook("History of Veltmark", descrtab[d]);
  else if (d > 0)
    boxmsg("%s", descrtab[d]);
  else
    boxmsg("Nothing about the history of Veltmark could be found");
}

// The page is rebuilt on each pass, so owner, square and library level are read afresh after an
// action. Mastery and history return to the page, while a study, a refusal for points or gold, or
// Exit closes it.
void libraryscreen(int32_t unr) {
  if (unr < 0 || unr > unitlast) return;
  for (;;) {
    const unit &u = unittab[unr];
    if (u.owner < 0 || !onmap(u.x, u.y)) return;
    const int32_t lib = librarylevel(u.owner, u.x, u.y);
    if (lib < 1) return;
    librarypage(unr, lib);
    const int32_t id = runpage();
    const int32_t cnr = comofunit(unr);
    if (id == LIBID_MASTERY) {
      masteryritual(unr, cnr);
      continue;
    }
    if (id == LIBID_HISTORY) {
      if (cnr < 0 || maystartmove(cnr) <= 0) {
        boxmsg("Not possible right now");
        return;
      }
      researchhistory(unr);
      continue;
    }
    if (id >= LIBID_STUDY) {
      if (cnr < 0 || maystartmove(cnr) <= 0) {
        boxmsg("Not possible right now");
        return;
      }
      // Undoes the packing of studybutton: level 2 of path 7 arrives as 2 * LIBID_STUDY + 7, which
      // gives 2 by division and 7 by remainder.
      const int32_t price = studyprice(id / LIBID_STUDY, lib);
      const int32_t p = u.owner;
      if (playertab[p].res[0] < price) {
        boxmsg("Not enough gold");
        return;
      }
      // The gold goes first and is sent to the server, then uselib teaches the spell and charges
      // the points, and the unit and riches are sent once more to carry that result.
      payresource(p, 0, price);
      sendunittoserver(p, unr);
      sendriches2server(p);
      uselib(unr, id % LIBID_STUDY, id / LIBID_STUDY);
      sendunittoserver(p, unr);
      sendriches2server(p);
      playfx(SMP_LIBRARY, 0);
    }
    return;
  }
}

// The flag is only set here and not cleared when the ability is 0, so losing the source of the
// ability does not switch it off through this function.
void checkautoastrology(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS) return;
  if (gpfx(p, FX_AUTOASTROLOGY, 0) > 0) playertab[p].pflags |= PFLAG_AUTOASTROLOGY;
}

// The astrology page of the current reading.
static void astrologypage() {
  pageclear("Astrology");
  pageadd(PI_HEADER, 0, 0, 0, "Current readings of the Star Constellations");
  pagenewrow();
  if (starflags & STARFLAG_UNREADABLE) {
    pageadd(PI_ICON, 0, 0, 150, "The current constellations are impossible to interpret");
    pagenewrow();
  } else {
    static const char *const control[5] = {
        "The constellations are moving too fast, controlling anything would be very difficult.",
        "The stars are not right, controlling anything that is summoned will be slightly more difficult than usual.",
        "The constellations are somewhat volatile and it's hard to say if they are favorable or not.",
        "The stars are looking favorable for reliable summonings.",
        "The stars are perfect for reliable summonings."};
    static const int32_t controlicon[5] = {149, 149, 148, 147, 147};
    static const char *const power[5] = {
        "The stars are in their weakest position. Summonings would probably be weaker than usual.",
        "The stars are in a weak position. Summonings would be slightly less powerful than usual.",
        "The stars' position for power is hard to read. Summonings might be powerful or maybe weak.",
        "The stars are in a good position for power. Summonings would be powerful now.",
        "The stars are in the perfect position for power. Summonings would be very powerful now."};
    // Clamping to -2..2 and adding 2 turns a star value into an index 0..4 of the five texts: -1
    // picks the second, and 5 is treated as 2 and picks the last. The clamp keeps extreme values
    // inside the arrays.
    const int32_t c = std::clamp<int32_t>(starcontrol, -2, 2) + 2;
    const int32_t w = std::clamp<int32_t>(starpower, -2, 2) + 2;
    pageadd(PI_ICON, 0, 0, controlicon[c], control[c]);
    pagenewrow();
    pageadd(PI_TEXTLINE, 0, 0, 0, power[w]);
    pagenewrow();
    if (starflags & STARFLAG_WATERSTAR) {
      pageadd(PI_TEXTLINE, 0, 0, 0,
              "The water star is in a powerful position. Expect beings from the deeps to be extra attracted to "
              "summonings.");
      pagenewrow();
    }
  }
  // An unreadable sky is a reading too, and lasts as long as any.
  char months[96];
  snprintf(months, sizeof months, "This astrology reading will be accurate for %d months.",
           static_cast<int>(starmonths));
  pageadd(PI_TEXTLINE, 0, 0, 0, months);
  pagenewrow();
  pageadd(PI_BUTTON, PAGEID_EXIT, 0, 0, "Exit");
  pageshortcut(PAGEID_EXIT, KEYMOD_NONE, KEY_EXITKEYS);
}

void astrologyscreen() {
  for (;;) {
    astrologypage();
    const int32_t id = runpage();
    // Any other id just draws the page again. PAGE_NOWINDOW has to end the loop as well, or it
    // would go round endlessly if runpage kept returning it.
    if (id == PAGEID_EXIT || id == PAGE_NOWINDOW) return;
  }
}

void scryplanenote(int32_t unr, int32_t x, int32_t y) {
  if (unr < 0 || unr > unitlast || !onmap(x, y)) return;
  // Either sign of the void is enough: a square on the void plane counts whatever its terrain, and
  // so does void terrain on another plane. A positive FX_VOIDSANITY then spares the unit both the
  // message and the insanity.
  if (getplane(x, y) != VOIDPLANE && sqterrain(x, y) != TERR_VOID) return;
  if (unitability(unr, FX_VOIDSANITY, FXSUM, nullptr, 0, nullptr) > 0) return;
  fadingmsg(-1, "What a strange place. It feels like the brain is trembling.");
  addinsanity(unr, rolldieopen(6));
}

// Must run before anything calls through checkautoastrologyhook, since this assignment is what
// connects the hook to the function above.
void installsquareactions() {
  checkautoastrologyhook = checkautoastrology;
}
