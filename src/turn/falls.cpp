#include "turn/falls.h"

#include <algorithm>
#include <array>
#include <vector>

#include "battle/hit.h"
#include "classes/players.h"
#include "magic/teleport.h"
#include "runtime/log.h"
#include "turn/messages.h"
#include "turn/victory.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/movetype.h"
#include "units/names.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

static constexpr int32_t FX_AIRBREATHER = fxid("airbreather");

namespace {

// The living units of every square of the scanned world, in unit order.
struct squarelists {
  std::vector<int32_t> head, next;
  squarelists() : head(static_cast<size_t>(MAPW) * MAPH, -1), next(static_cast<size_t>(unitlast + 1), -1) {
    for (int32_t u = unitlast; u >= 0; u--) {
      const unit &s = unittab[u];
      if (s.hp <= 0 || !onmap(s.x, s.y)) continue;
      const size_t at = static_cast<size_t>(s.x) * MAPH + static_cast<size_t>(s.y);
      next[static_cast<size_t>(u)] = head[at];
      head[at] = u;
    }
  }
  std::vector<int32_t> at(int32_t x, int32_t y) const {
    std::vector<int32_t> out;
    for (int32_t u = first(x, y); u >= 0; u = after(u)) out.push_back(u);
    return out;
  }
  // The lists are fixed once made, so a square's may be walked in place.
  int32_t first(int32_t x, int32_t y) const { return head[static_cast<size_t>(x) * MAPH + static_cast<size_t>(y)]; }
  int32_t after(int32_t u) const { return next[static_cast<size_t>(u)]; }
};

using casualties = std::array<int32_t, MAXPLAYERS>;

void countloss(casualties &lost, int32_t unr) {
  const int32_t o = unittab[unr].owner;
  if (o >= 0 && o < MAXPLAYERS) lost[static_cast<size_t>(o)]++;
}

// Tells every player who lost units on the square how many, and to what.
void reportlosses(const casualties &lost, int32_t x, int32_t y, const char *verb, const char *place) {
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    if (lost[static_cast<size_t>(p)] > 0)
      msg(-1, p, x, y, MSG_EVENT, -1, "Unforeseen Casualties", "%d units %s %s.", lost[static_cast<size_t>(p)], verb,
          place);
}

bool alive(int32_t u) { return unittab[u].hp > 0; }
bool standson(int32_t u, int32_t x, int32_t y) { return alive(u) && unittab[u].x == x && unittab[u].y == y; }
bool flyfloat(int32_t u) { return (gmt(u) & (MV_FLYING | MV_FLOAT)) == (MV_FLYING | MV_FLOAT); }

// The living units of one square in unit order while its units drown: a
// body that splits under the blow leaves its other half on the square as a
// new unit, which the walk meets in its turn as it meets those listed.
class squarewalk {
 public:
  squarewalk(const squarelists &lists, int32_t x, int32_t y) : lists(lists), x(x), y(y) {}
  // The unit after u in unit order, walked upwards (u -1 starts again); -1
  // at the end.
  int32_t after(int32_t u) {
    if (u < 0) listed = lists.first(x, y);
    while (listed >= 0 && listed <= u) listed = lists.after(listed);
    const auto made = std::upper_bound(extra.begin(), extra.end(), u);
    if (made != extra.end() && (listed < 0 || *made < listed)) return *made;
    return listed;
  }
  // After a blow: the units that have come to stand on the square since
  // the lists were made.
  void lookagain() {
    for (int32_t v = 0; v <= unitlast; v++)
      if (standson(v, x, y) && !inlists(v) && !std::binary_search(extra.begin(), extra.end(), v))
        extra.insert(std::upper_bound(extra.begin(), extra.end(), v), v);
  }

 private:
  bool inlists(int32_t v) const {
    for (int32_t u = lists.first(x, y); u >= 0 && u <= v; u = lists.after(u))
      if (u == v) return true;
    return false;
  }
  const squarelists &lists;
  const int32_t x, y;
  int32_t listed = -1;         // the next listed unit of the walk
  std::vector<int32_t> extra;  // made while the square is served, ascending
};

// One open sky square: walkers fall at once, flyers a month after they were
// marked. 1 when anything fell or moved.
int32_t skysquare(const squarelists &lists, int32_t x, int32_t y) {
  int32_t px = x, py = y;
  coordtoplane(PLANE_VELTMARK, px, py);
  if (!onmap(px, py)) return 0;
  casualties lost{};
  int32_t moved = 0, crashed = 0, landing = -1;
  const std::vector<int32_t> here = lists.at(x, y);

  // Whatever cannot fly falls alone, leaving its followers behind.
  for (const int32_t u : here) {
    if (!standson(u, x, y) || (gmt(u) & MV_FLYING)) continue;
    logdebug1("planeshiftunit %s to %d (%d,%d)\n", fullunitname(u), PLANE_VELTMARK, px, py);
    dotele(u, 0, -1, -1, px, py, 0);
    moved = 1;
    landing = squares[px][py].terrain;
    if (gmt(u) & MV_FLOAT) continue;
    logdebug1("%s (%d) has crash landed\n", fullunitname(u), u);
    countloss(lost, u);
    hit(u, FALLDAMAGE);
    crashed = 1;
  }

  // Flying commanders who led their armies here last month come down with
  // them; those new to the open sky are marked.
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u > unitlast || !standson(u, x, y) || unittab[u].fol != FOL_NONE || flyfloat(u)) continue;
    if (unittab[u].flags & UST_EXPOSED) {
      dotele(u, 1, -1, -1, px, py, 0);
      moved = 1;
    } else {
      unittab[u].flags |= UST_EXPOSED;
    }
  }

  // Every other flyer still up there after its month of grace comes down on
  // its own.
  for (const int32_t u : here) {
    if (!standson(u, x, y) || flyfloat(u)) continue;
    unit &s = unittab[u];
    if (s.fol == FOL_NONE && unitcom(u) >= 0) continue;
    if (s.flags & UST_EXPOSED) {
      setunitfol(s, FOL_NONE);
      s.x = px;
      s.y = py;
      sqindexunit(u);
      moved = 1;
    } else {
      s.flags |= UST_EXPOSED;
    }
  }

  if (moved) {
    updatesqarmy(x, y);
    updatesqarmy(px, py);
  }
  if (crashed && validterrain(landing)) reportlosses(lost, x, y, "crashed into a", terraintab[landing].name);
  return moved;
}

}  // namespace

int32_t skyfalls() {
  if (planelast < PLANE_SKY) return 0;
  const plane &pl = planes[PLANE_SKY];
  const squarelists lists;
  int32_t any = 0;
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      if (onmap(x, y) && squares[x][y].terrain == TERR_SKY && squnits[x][y] != 0) any |= skysquare(lists, x, y);
  if (any) removeallbadfollowers();
  return any;
}

static bool wetsquare(int32_t x, int32_t y) {
  const int32_t t = squares[x][y].terrain;
  return (validterrain(t) && (terraintab[t].spec & TSPEC_WATER)) || (squares[x][y].spec & SQ_FLOODED);
}

void clearexposure() {
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &s = unittab[u];
    if (!(s.flags & UST_EXPOSED) || !onmap(s.x, s.y)) continue;
    if (!wetsquare(s.x, s.y) && squares[s.x][s.y].terrain != TERR_SKY) {
      s.flags &= ~UST_EXPOSED;
    } else if (unitsquares(u) == 1 && s.owner >= 0 &&
               sqability(s.owner, s.x, s.y, FX_TRANSPORT, 1) > 0) {
      s.flags &= ~UST_EXPOSED;
    }
  }
}

static void drown(casualties &lost, int32_t u, int32_t x, int32_t y, const char *how) {
  logdebug1("%s (%d) has %s at %s\n", unitname(u), u, how, sqname(x, y));
  countloss(lost, u);
  hit(u, FALLDAMAGE);
}

void drowning() {
  const squarelists lists;
  std::vector<uint8_t> owncom(static_cast<size_t>(unitlast + 1), 0);
  for (int32_t c = 0; c <= comlast; c++)
    if (comtab[c].unr >= 0 && comtab[c].unr <= unitlast) owncom[static_cast<size_t>(comtab[c].unr)] = 1;
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      // Most squares of a large world stand empty; their land is not read.
      const int32_t first = lists.first(x, y);
      if (first < 0) continue;
      const int32_t t = squares[x][y].terrain;
      if (!validterrain(t) || (terraintab[t].spec & TSPEC_NODROWN)) continue;
      casualties lost{};
      int32_t drowned = 0;
      squarewalk walk(lists, x, y);
      if (wetsquare(x, y)) {
        int32_t carry = 0;
        for (int32_t u = first; u >= 0; u = lists.after(u)) {
          const int32_t v = unitability(u, FX_TRANSPORT, FXSUM, nullptr, 0, nullptr);
          if (v > 0) carry += v;
        }
        // Commanders are served first by the transports, then the rest, each
        // in unit order.
        for (const bool commanders : {true, false})
          for (int32_t u = walk.after(-1); u >= 0; u = walk.after(u)) {
            const bool ownscom = static_cast<size_t>(u) < owncom.size() && owncom[static_cast<size_t>(u)] != 0;
            if (ownscom != commanders || !alive(u)) continue;
            if (unittab[u].mnr < 0) fatalexit("iswb");
            const uint64_t m = gmt(u);
            if (m & (MV_WATER | MV_FLOAT)) continue;
            if ((m & MV_FLYING) && !(unittab[u].flags & UST_EXPOSED)) {
              unittab[u].flags |= UST_EXPOSED;
              continue;
            }
            if (carry > 0 && unitsquares(u) == 1) {
              carry--;
              continue;
            }
            drown(lost, u, x, y, "drowned");
            walk.lookagain();
            drowned = 1;
          }
      } else {
        for (int32_t u = walk.after(-1); u >= 0; u = walk.after(u)) {
          if (!alive(u)) continue;
          if (unittab[u].mnr < 0) fatalexit("islb");
          if (!(gmt(u) & MV_NOLAND)) continue;
          if (unitability(u, FX_AIRBREATHER, FXSUM, nullptr, 0, nullptr) > 0) continue;
          drown(lost, u, x, y, "land drowned");
          walk.lookagain();
          drowned = 1;
        }
      }
      if (drowned) reportlosses(lost, x, y, "drowned in a", terraintab[t].name);
    }
}
