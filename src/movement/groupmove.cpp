/*
 * Steps the commanders that share a group id onto one square. groupmove trims the group, tests
 * every member before moving any, then calls move for each and trims again, because some may have
 * stayed behind. Membership is found by scanning comtab for the id each time, so a changed comid
 * takes effect at once.
 */
#include "movement/groupmove.h"

#include <algorithm>

#include "movement/move.h"
#include "movement/movecheck.h"
#include "movement/viewmove.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "units/actionpoints.h"
#include "units/unitstore.h"
#include "worldgen/planes.h"

// The sample of a group's step.
static constexpr int32_t SMP_GROUPSTEP = 0;

static bool ismember(int32_t c, int32_t g) { return comtab[c].unr >= 0 && comtab[c].comid == g; }

void fixcomgroup(int32_t g) {
  if (g < 0 || comlast < 0) return;
  // One dead member leaves per repair.
  for (int32_t c = 0; c <= comlast; c++)
    if (ismember(c, g) && unittab[comtab[c].unr].hp <= 0) {
      comtab[c].comid = -1;
      break;
    }

  // Members standing apart from the first go their own way.
  int32_t first = -1;
  for (int32_t c = 0; c <= comlast; c++) {
    if (!ismember(c, g)) continue;
    const unit &u = unittab[comtab[c].unr];
    if (first < 0) {
      first = c;
      continue;
    }
    const unit &f = unittab[comtab[first].unr];
    // Each straggler gets a separate id, even when several stand on the same square.
    if (u.x != f.x || u.y != f.y) comtab[c].comid = newcomid();
  }
}

int32_t groupmove(int32_t g, int32_t x, int32_t y) {
  if (g < 0) {
    logdebug1("groupmove: neg cgnr\n");
    return GROUPMOVE_NEGGROUP;
  }
  fixcomgroup(g);

  // The group sets out only when every member can.
  bool ready = true;
  int32_t members = 0, first = -1, owner = -1;
  for (int32_t c = 0; c <= comlast; c++) {
    if (!ismember(c, g)) continue;
    members++;
    if (first < 0) {
      first = c;
      owner = unittab[comtab[c].unr].owner;
    }
    if (!maystartmove(c)) ready = false;
    if (gaplwu(c) <= 0) {
      logdebug2("mm: gapwu\n");
      ready = false;
    }
    if (ready && (getplane(x, y) < 0 || !armycanenter(c, x, y))) ready = false;
  }
  // A lone commander goes on even when not ready, and the result of move tells the caller why it
  // failed.
  if (!ready && members > 1) return GROUPMOVE_NOTREADY;

  disarmviewmove();
  int32_t best = MOVE_BADCOM;
  bool started = false;
  for (int32_t c = 0; c <= comlast; c++) {
    if (!ismember(c, g)) continue;
    const bool firstmember = !started;
    // The view is armed once, with the first member's unit, for the whole group.
    if (firstmember) startviewmove(comtab[c].unr, x, y, movedelay);
    started = true;
    const int32_t r = move(c, x, y);
    // The first result replaces MOVE_BADCOM, which is thus returned only for a group without
    // members or when move itself gives it.
    best = firstmember ? r : std::max(best, r);
    comtab[c].repeat = 0;
    comtab[c].repeatarg = 0;
  }
  if (best >= 0) playfx(SMP_GROUPSTEP, 0);
  endviewmove(best, 0);

  for (int32_t c = 0; c <= comlast; c++) {
    if (!ismember(c, g)) continue;
    const unit &u = unittab[comtab[c].unr];
    if (u.x == comtab[c].destx && u.y == comtab[c].desty) comtab[c].destx = -1;
  }
  // Members whose step failed now stand apart from the first, or it from them, and are split off
  // here.
  fixcomgroup(g);
  sendmovement(owner, x, y);
  return best;
}
