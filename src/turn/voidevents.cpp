#include "turn/voidevents.h"

#include <cstring>
#include <utility>
#include <vector>

#include "classes/players.h"
#include "magic/teleport.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/ground.h"
#include "world/prefetch.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/popstr.h"

static bool hasplane(int32_t p) { return p <= planelast && planes[p].w > 0 && planes[p].h > 0; }

// One square of the ring of Deep Sea and Void may turn; voidchance is the
// percent for Deep Sea to become Void. Returns 1 when it changed.
static int32_t flicker(int32_t x, int32_t y, int32_t voidchance) {
  int16_t &t = squares[x][y].terrain;
  if (t == TERR_DEEPSEA) {
    if (rnd(100) < voidchance && validterrain(TERR_VOID)) {
      t = TERR_VOID;
      return 1;
    }
  } else if (t == TERR_VOID) {
    if (rnd(100) < 50 && validterrain(TERR_DEEPSEA)) {
      t = TERR_DEEPSEA;
      return 1;
    }
  }
  return 0;
}

void voidfluctuations() {
  if (rnd(100) >= 50 || !hasplane(PLANE_VELTMARK)) return;
  const plane &pl = planes[PLANE_VELTMARK];
  int32_t changes = 0;
  for (const int32_t y : {pl.y0 + 2, pl.y0 + pl.h - 3})
    for (int32_t x = pl.x0 + 2; x <= pl.x0 + pl.w - 4; x++)
      if (onmap(x, y)) changes += flicker(x, y, 10);
  for (const int32_t x : {pl.x0 + 2, pl.x0 + pl.w - 3})
    for (int32_t y = pl.y0 + 2; y <= pl.y0 + pl.h - 4; y++) {
      if (!onmap(x, y)) continue;
      const int32_t c = flicker(x, y, 15);
      if (c && x == pl.x0 + pl.w - 3) logdebug1("voidfluc at %d,%d (to 50)\n", x, y);
      changes += c;
    }
  logdebug1("voidfluctuations %d\n", changes);
  if (changes > 0) {
    calcground(pl.x0, pl.y0, pl.w, pl.h, TERR_VOID);
    calcground(pl.x0, pl.y0, pl.w, pl.h, TERR_DEEPSEA);
  }
}

static bool anchored(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  return validterrain(t) && (terraintab[t].spec & TSPEC_ANCHORED);
}

// One inner square of the plane for a rim square to go to: the first of the
// draws that is empty and loose, else the last one drawn.
static void innersquare(const plane &pl, int32_t &x, int32_t &y) {
  for (int32_t k = 0; k < VOIDREPAIRTRIES; k++) {
    x = pl.x0 + 5 + (pl.w > 11 ? rnd(pl.w - 10) : 0);
    y = pl.y0 + 5 + (pl.h > 11 ? rnd(pl.h - 10) : 0);
    if (squnits[x][y] == 0 && !anchored(x, y)) return;
  }
}

// The units of the Void plane by square. The month's many swaps there move
// these lists instead of searching the whole unit table for every swap; a
// square's record and its unit count travel with its units, so the squares
// come out as one swap after another would leave them.
struct voidunits {
  const plane &pl;
  std::vector<std::vector<int32_t>> at;

  explicit voidunits(const plane &p) : pl(p), at(static_cast<size_t>(p.w) * static_cast<size_t>(p.h)) {
    for (int32_t u = 0; u <= unitlast; u++) {
      // The records are read far apart: the next ones are asked for early.
      if (u + UNITSAHEAD < MAXUNITS) __builtin_prefetch(&unittab[u + UNITSAHEAD].x);
      const unit &s = unittab[u];
      if (s.x >= pl.x0 && s.x < pl.x0 + pl.w && s.y >= pl.y0 && s.y < pl.y0 + pl.h) at[slot(s.x, s.y)].push_back(u);
    }
  }
  size_t slot(int32_t x, int32_t y) const {
    return static_cast<size_t>(x - pl.x0) * static_cast<size_t>(pl.h) + static_cast<size_t>(y - pl.y0);
  }
  void swap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 == x2 && y1 == y2) return;
    std::swap(at[slot(x1, y1)], at[slot(x2, y2)]);
    std::swap(squares[x1][y1], squares[x2][y2]);
    std::swap(sqowners[x1][y1], sqowners[x2][y2]);
    std::swap(squnits[x1][y1], squnits[x2][y2]);
  }
  // Every unit takes the place its square's record went to.
  void place() const {
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
        for (const int32_t u : at[slot(x, y)]) {
          unittab[u].x = x;
          unittab[u].y = y;
          sqindexunit(u);
        }
  }
};

void voidshuffle() {
  if (!hasplane(PLANE_VOID)) return;
  const plane &pl = planes[PLANE_VOID];
  voidunits units(pl);
  // The Void plane never keeps its shape.
  int32_t swaps = 0, fixes = 0;
  for (int32_t k = 0; k < VOIDSHUFFLES; k++) {
    int32_t x1, y1, x2, y2;
    randloc(PLANE_VOID, TREQ_ANYWHERE, x1, y1);
    randloc(PLANE_VOID, TREQ_ANYWHERE, x2, y2);
    if (x1 < 0 || x2 < 0 || anchored(x1, y1) || anchored(x2, y2)) continue;
    units.swap(x1, y1, x2, y2);
    swaps++;
  }
  // Whatever drifts to the rim is pushed back inward.
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) {
      if (squares[x][y].terrain == TERR_VOID && squnits[x][y] == 0) continue;
      int32_t d = x - pl.x0;
      if (pl.x0 + pl.w - 1 - x < d) d = pl.x0 + pl.w - 1 - x;
      if (y - pl.y0 < d) d = y - pl.y0;
      if (pl.y0 + pl.h - 1 - y < d) d = pl.y0 + pl.h - 1 - y;
      if (d > VOIDRIM) continue;
      int32_t ix, iy;
      innersquare(pl, ix, iy);
      units.swap(x, y, ix, iy);
      fixes++;
    }
  units.place();
  logdebug1("shufflevoid %d, fixes %d\n", swaps, fixes);
}

void foretellingbegins() {
  if (gameturn < 37) return;
  if (rnd(1000) >= 10 || noevents) return;
  int32_t x, y;
  if (!randloc(PLANE_VELTMARK, TERR_ACADEMY, x, y) || !onmap(x, y)) return;
  if (squares[x][y].owner != PL_INDEPENDENTS) return;
  const int32_t u = findunitbyability(PL_INDEPENDENTS, PLANE_VELTMARK, x, y, FX_FORETELLER, FORETELLER_MIN,
                                      FORETELLER_MAX, 1);
  if (u < 0 || getextraability(u, FX_FORETELLING) >= 1) return;
  msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Announcement",
      "%s of the Academy of Higher Magic and Elemental Powers has started a foretelling greater than all previous "
      "foretellings. Once completed the academy shall know everything that is going to happen in Veltmark and will "
      "be able to guide it in the right direction, all for the brighter future of humankind.",
      fullunitname(u));
  setextraability(u, FX_FORETELLING, gameturn + FORETELLING_MONTHS);
}

void academyvoid() {
  if (rnd(100) >= 15) return;
  int32_t x, y;
  if (!randloc(PLANE_VELTMARK, TERR_ACADEMY, x, y) || !onmap(x, y)) return;
  if (squares[x][y].portal == PORTAL_UNRAVELLED) alterterrains(x, y, 1 + rnd(4));
}

// What the templates and items hold of one ability, each looked up once in
// a pass: most hold none, and then a unit's value is its extra slot's alone.
namespace {
struct abilityholders {
  int32_t id;
  uint32_t stamp;
  bool blessed[MAXPLAYERS];
};
uint32_t holderstamp;
uint32_t monstamp[MAXMONSTERS], itemstamp[MAXITEMS];
bool monholds[MAXMONSTERS], itemholds[MAXITEMS];

void startholders(abilityholders &h, int32_t id) {
  h.id = id;
  if (++holderstamp == 0) {  // the stamps wrapped
    memset(monstamp, 0, sizeof monstamp);
    memset(itemstamp, 0, sizeof itemstamp);
    holderstamp = 1;
  }
  h.stamp = holderstamp;
  for (int32_t p = 0; p < MAXPLAYERS; p++) h.blessed[p] = getblessfx(p, id) != 0;
}

// unitability(u, id, FXBEST) of a living unit.
int32_t bestability(abilityholders &h, int32_t u) {
  const unit &s = unittab[u];
  bool alone = s.mnr >= 0 && s.mnr < MAXMONSTERS && (s.owner < 0 || s.owner >= MAXPLAYERS || !h.blessed[s.owner]);
  if (alone) {
    if (monstamp[s.mnr] != h.stamp) {
      monstamp[s.mnr] = h.stamp;
      monholds[s.mnr] = monability(s.mnr, h.id) != 0;
    }
    alone = !monholds[s.mnr];
  }
  for (int32_t k = 0; k < UNITITEMS && alone; k++) {
    const int32_t item = s.items[k];
    if (item == -1) continue;
    if (item < 0 || item >= MAXITEMS) {
      alone = false;
      break;
    }
    if (itemstamp[item] != h.stamp) {
      itemstamp[item] = h.stamp;
      itemholds[item] = itemability(item, h.id, 0) != 0;
    }
    alone = !itemholds[item];
  }
  if (!alone) return unitability(u, h.id, FXBEST, nullptr, 0, nullptr);
  // Nothing else gives it: the extra slot, where it is above nothing.
  const int32_t e = getextraability(u, h.id);
  return e > 0 ? e : 0;
}
}  // namespace

bool anyunitbyability(int32_t owner, int32_t p, int32_t id, int32_t lo, int32_t hi) {
  abilityholders holders;
  startholders(holders, id);
  for (int32_t u = 0; u <= unitlast; u++) {
    // The records are read far apart: the next ones are asked for early.
    if (u + UNITSAHEAD < MAXUNITS) __builtin_prefetch(&unittab[u + UNITSAHEAD].hp);
    const unit &s = unittab[u];
    if (s.hp <= 0 || (owner != -1 && s.owner != owner)) continue;
    // The ability lies beside the owner in the record, the square farther
    // off: it is asked first.
    const int32_t v = bestability(holders, u);
    if (v >= lo && v <= hi && p >= 0 && getplane(s.x, s.y) == p) return true;
  }
  return false;
}

void foretellingdue() {
  if (gameturn < 1) return;
  // Most months no foretelling falls due: the search, which draws when it
  // finds several, runs only when it finds somebody.
  if (!anyunitbyability(PL_INDEPENDENTS, PLANE_VELTMARK, FX_FORETELLING, gameturn, gameturn)) return;
  const int32_t u = findunitbyability(PL_INDEPENDENTS, PLANE_VELTMARK, -1, -1, FX_FORETELLING, gameturn, gameturn, 1);
  if (u < 0) return;
  setextraability(u, FX_FORETELLING, 1);
  const char *name = fullunitname(u);
  if (rnd(100) >= 50) {
    msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Announcement",
        "The Academy of Higher Magic and Elemental Powers is pleased to announce that the foretelling of %s has been "
        "completed. While successful the ritual had the unfortunate side effect of letting a piece of Veltmark "
        "unravel. The skillful mages managed to stabilize the academy by anchoring it to the void so the academy is "
        "safe. Anyone else nearby might want to move further away as the unraveling could continue for a while. The "
        "foretelling hints at a very bright future for humankind, so there is no reason to worry for any negative "
        "long term effects of this experiment.",
        name);
    const int32_t x = unittab[u].x, y = unittab[u].y;
    if (!onmap(x, y)) return;
    squares[x][y].portal = PORTAL_UNRAVELLED;
    alterterrains(x, y, 10);
  } else {
    msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "Announcement",
        "The Academy of Higher Magic and Elemental Powers is pleased to announce that the foretelling of %s has been "
        "completed. While successful the ritual had the unfortunate side effect of sucking %s into the void. But he "
        "has nothing to fear as he should know his future in great detail by now.",
        name, name);
    if (!hasplane(PLANE_VOID)) return;
    const plane &pl = planes[PLANE_VOID];
    const int32_t x = pl.x0 + rnd(pl.w);
    const int32_t y = pl.y0 + rnd(pl.h);
    dotele(u, 0, -1, -1, x, y, 0);
  }
}

void cubepull() {
  int32_t cx, cy;
  if (!randloc(PLANE_VELTMARK, TERR_FLOATINGCUBE, cx, cy) || !hasplane(PLANE_VOID)) return;
  for (int32_t k = 0; k < CUBEPULLTRIES; k++) {
    int32_t vx, vy;
    randloc(PLANE_VOID, TERR_VOID, vx, vy);
    logdebug1("voidcube %d,%d\n", vx, vy);
    if (!onmap(vx, vy) || squnits[vx][vy] == 0) continue;
    dotele(-1, 0, vx, vy, cx, cy, 0);
    return;
  }
}

void insanefisherman() {
  if (gameturn < 25) return;
  if (rnd(1000) >= 5 || noevents) return;
  int32_t x, y;
  if (!randloc(PLANE_VELTMARK, TERR_CRATER, x, y) || !onmap(x, y) || squnits[x][y] != 0) return;
  popstr(PL_HORRORS, x, y, "Insane Fisherman", 100);
  popstr(PL_HORRORS, x, y, "Float Cat Horror", 100);
  setholdit(x, y, 1);
}

void cubemade() {
  if (gameturn < 25) return;
  if (rnd(100) >= 5) return;
  auto fisher = [](int32_t owner) {
    if (!anyunitbyability(owner, PLANE_VELTMARK, FX_CUBEFISHER, 1, 100)) return -1;
    return findunitbyability(owner, PLANE_VELTMARK, -1, -1, FX_CUBEFISHER, 1, 100, 1);
  };
  int32_t u = fisher(PL_HORRORS);
  if (u < 0) u = fisher(-1);
  if (u < 0) return;
  const int32_t x = unittab[u].x, y = unittab[u].y;
  if (sqterrain(x, y) != TERR_CRATER) return;
  msg(-1, MSGTO_ALL, -1, -1, MSG_NOTICE, 0, "World News",
      "A seemingly unremarkable fisherman has created the most perfect cube floating over the middle of a crater. How "
      "he managed this feat is unknown as he is now completely mad and unable to say anything that makes sense.");
  setterrain(x, y, TERR_FLOATINGCUBE);
  // The mad cultists there go over to the Horrors.
  for (int32_t v = 0; v <= unitlast; v++) {
    unit &s = unittab[v];
    if (s.hp > 0 && s.x == x && s.y == y && unitability(v, FX_MADCULTIST, FXSUM, nullptr, 0, nullptr) > 0)
      s.owner = PL_HORRORS;
  }
  setholdit(x, y, 0);
}
