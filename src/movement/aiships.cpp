#include "movement/aiships.h"

#include "movement/aiturn.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/followers.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"

static int32_t transport(int32_t v) { return unitability(v, FX_TRANSPORT, FXSUM, nullptr, 0, nullptr); }

// The members of c's army: its own unit and the units of its owner that
// follow it, wherever they stand.
template <typename F>
static void eachmember(int32_t c, F f) {
  const int32_t u = comtab[c].unr;
  const int32_t p = unittab[u].owner;
  f(u);
  for (int32_t v = 0; v <= unitlast; v++)
    if (v != u && unittab[v].fol == c && unittab[v].owner == p) f(v);
}

int32_t sparetransport(int32_t c) {
  if (c < 0 || c > comlast) return 0;
  const int32_t u = comtab[c].unr;
  if (u < 0 || u >= MAXUNITS || !onmap(unittab[u].x, unittab[u].y)) return 0;
  int32_t spare = 0;
  eachmember(c, [&](int32_t v) {
    const int32_t t = transport(v);
    if (t > 0) spare += t;
    if (t < 1) spare--;
  });
  return spare;
}

// Counts boats, sailors and men among the units in port that are c's or
// nobody's; false when a member of c's army too large for a boat rules c out.
static bool countfleet(int32_t c, int32_t &boats, int32_t &sailors, int32_t &men) {
  const int32_t u = comtab[c].unr;
  const unit &cu = unittab[u];
  boats = sailors = men = 0;
  for (int32_t v = firstunitat(cu.x, cu.y); v >= 0; v = nextunitat(v)) {
    const unit &s = unittab[v];
    if (s.owner != cu.owner) continue;
    const bool member = v == u || s.fol == c;
    if (!member && s.fol != FOL_NONE) continue;
    if (member) men++;
    const int32_t t = transport(v);
    if (member && t == 0) {
      if (unitsquares(v) >= 2) return false;
      sailors++;
    } else if (t >= 1) {
      boats += t;
    } else {
      sailors++;
    }
  }
  return true;
}

// The first unit in port, in unit order, that c could take aboard, of the
// kind boats (transport 1 or more) or passengers; fleet crew first.
static int32_t firstaboard(int32_t c, bool boats) {
  const int32_t u = comtab[c].unr;
  const unit &cu = unittab[u];
  int32_t any = -1;
  for (int32_t v = firstunitat(cu.x, cu.y); v >= 0; v = nextunitat(v)) {
    const unit &s = unittab[v];
    if (s.owner != cu.owner || s.fol != FOL_NONE || v == u) continue;
    if (gmt(v) & (MV_STUPIDGROUP | MV_STATIONARY)) continue;
    if ((transport(v) >= 1) != boats) continue;
    if (s.flags & UST_SHIPCREW) return v;
    if (any < 0) any = v;
  }
  return any;
}

// The first passenger of c's army, fleet crew first; -1 none.
static int32_t firstpassenger(int32_t c) {
  const int32_t p = unittab[comtab[c].unr].owner;
  int32_t any = -1;
  for (int32_t v = 0; v <= unitlast; v++) {
    const unit &s = unittab[v];
    if (s.owner != p || s.fol != c || transport(v) >= 1) continue;
    if (s.flags & UST_SHIPCREW) return v;
    if (any < 0) any = v;
  }
  return any;
}

static void board(int32_t c, int32_t v) {
  setunitfol(v, c);
  resetunitfollowercount(v);
}

void shipstep(int32_t c) {
  const int32_t u = comtab[c].unr;
  unit &cu = unittab[u];
  const int32_t t = sqterrain(cu.x, cu.y);
  if (t < 0 || !(terraintab[t].spec & TSPEC_PORT)) return;
  logdebug1("aiship: %s is in port, maybecaptain\n", fullcomname(c));
  indexunits(cu.x, cu.y, cu.x, cu.y);

  // A captain stays one; another commander becomes one when the port has
  // boats enough for its army and few passengers besides.
  int32_t boats = 1000, sailors = 1000, men = 0;
  if (!(cu.flags & UST_SHIPCREW)) {
    if (!countfleet(c, boats, sailors, men) || boats < 1) return;
    if (boats < men) {
      logdebug1("aiship: %s  men %d, boats %d, no good\n", fullcomname(c), men, boats);
      return;
    }
    if (sailors < boats - 2) return;
  }
  logdebug1("aiship: %s is a captain, boats %d, sailors %d\n", fullcomname(c), boats, sailors);
  cu.flags |= UST_SHIPCREW;

  // Passengers while the boats have room, boats when they run short.
  int32_t spare = sparetransport(c);
  for (int32_t round = 0; round < SHIPROUNDS; round++) {
    const bool passenger = spare >= SHIPSPAREROOM;
    const int32_t v = firstaboard(c, !passenger);
    if (v < 0) break;
    board(c, v);
    if (passenger) {
      spare--;
      logdebug1("aiship: +sailor %d\n", spare);
    } else {
      spare = sparetransport(c);
      logdebug1("aiship: +boat %d\n", spare);
    }
  }

  // Overloaded boats put passengers ashore.
  spare = sparetransport(c);
  int32_t room = 0;
  eachmember(c, [&](int32_t v) {
    const int32_t tr = transport(v);
    if (tr > 0) room += tr;
  });
  if (spare >= 0 || room < 1) return;
  logdebug1("aiship: too many sailors %d\n", spare);
  for (int32_t round = 0; round < SHIPROUNDS && spare < 0; round++) {
    const int32_t v = firstpassenger(c);
    if (v < 0) break;
    resetunitfollowercount(v);
    setunitfol(v, FOL_NONE);
    spare++;
    logdebug1("aiship: -sailor %d\n", spare);
  }
}
