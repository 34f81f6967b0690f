/*
 * Matches gateway terrain to the portal numbers on the map and runs the random life of the Void
 * plane: arrivals from rifts and visitations, and the push that carries armies inward. The Void
 * routines take their bounds from voidplane, which may give null, and stay within that rectangle.
 * New beings are placed only on squares without units, and rifts and visitations share the helpers
 * for Ether bands and single horrors.
 */
#include "turn/portalrepair.h"

#include <vector>

#include "classes/players.h"
#include "magic/teleport.h"
#include "mapview/shownunit.h"
#include "population/sharedgroups.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

const char *const lesserhorrors[4] = {"Dream Horror", "Moon Horror", "Horror Olm", "Soulshatter Horror"};
const char *const greaterhorrors[7] = {"Slave to Unreason",         "Maker of Ruins",    "Hunter of Gods",
                                       "Abomination of Desolation", "Flame of the Void", "Unmaker of Souls",
                                       "Orchard of Souls"};

static constexpr int32_t FX_VOIDSANITY = fxid("voidsanity");
static constexpr int32_t MAXPORTALNR = 32768;

static bool playerslot(int32_t p) { return p >= 0 && p < MAXHUMANSLOTS; }

void fixportals() {
  // Count every portal number once, so each square asks its count directly.
  std::vector<int32_t> count(MAXPORTALNR, 0);
  // Counting must finish before terrain changes, since a partner may lie later in the walk. The
  // second walk alters no portal number, so the counts hold to its end.
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].portal > 0) count[squares[x][y].portal]++;
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      square &s = squares[x][y];
      if (s.portal <= 0) continue;
      // Two squares numbered 7 give a count of 2 and open; a lone one gives 1 and closes. Other
      // terrain keeps its kind whatever the count.
      const int32_t n = count[s.portal];
      if (n > 1 && s.terrain == TERR_INACTIVEGATEWAY) {
        s.terrain = TERR_GATEWAY;
        logdebug1("fixportals: Portal %d at %s -> active\n", s.portal, sqname(x, y));
      } else if (n == 1 && s.terrain == TERR_GATEWAY) {
        s.terrain = TERR_INACTIVEGATEWAY;
        logdebug1("fixportals: Portal %d at %s -> inactive\n", s.portal, sqname(x, y));
      }
    }
}

static const plane *voidplane() {
  // The planes may end before the Void, so callers test for null before reading bounds.
  if (planelast < PLANE_VOID) return nullptr;
  return &planes[PLANE_VOID];
}

static bool onvoid(int32_t x, int32_t y) { return onmap(x, y) && getplane(x, y) == PLANE_VOID; }

// One single horror for the horrors' slot: a greater one in a tenth of the
// cases.
static void singlehorror(int32_t x, int32_t y) {
  if (rnd(100) >= 90)
    populate(x, y, greaterhorrors[rnd(7)], 1, PL_HORRORS, -1);
  else
    populate(x, y, lesserhorrors[rnd(4)], 1, PL_HORRORS, -1);
}

// An Ether Lord with his warriors, for the independents: the Lord arrives
// first, and only then are his warriors counted, two dice of the given
// sides plus two.
static void etherband(int32_t x, int32_t y, int32_t sides) {
  populate(x, y, "Ether Lord", 1, PL_INDEPENDENTS, -1);
  const int32_t warriors = rnd(sides) + rnd(sides) + 2;
  populate(x, y, "Ether Warrior", warriors, PL_INDEPENDENTS, -1);
}

void voidrifts() {
  const int32_t roll = rnd(100);
  const plane *pl = voidplane();
  if (roll >= 50 || pl == nullptr || pl->w <= 0) return;
  for (int32_t x = pl->x0; x < pl->x0 + pl->w; x++)
    for (int32_t y = pl->y0; y < pl->y0 + pl->h; y++) {
      if (!onmap(x, y)) continue;
      const square &s = squares[x][y];
      if (playerslot(s.owner) || s.terrain != TERR_COLOROUTOFSPACE) continue;
      if (rnd(100) >= RIFTCHANCE) continue;
      // Each offset is -1, 0 or 1, so the rift's own square can come up too. An unsuitable square
      // ends this rift's attempt without a redraw.
      const int32_t nx = x - 1 + rnd(3);
      const int32_t ny = y - 1 + rnd(3);
      if (!onvoid(nx, ny) || squnits[nx][ny] != 0) continue;
      // Results 0 to 4 bring a horror group, 5 an Ether band with 2 to 12 warriors, 6 a single
      // horror.
      const int32_t kind = rnd(7);
      if (kind == 5) {
        etherband(nx, ny, 6);
      } else if (kind == 6) {
        singlehorror(nx, ny);
      } else {
        pophorrorgroup(nx, ny, rolldieopen(8), PL_HORRORS);
      }
    }
}

void voidvisitation() {
  if (rnd(100) >= VOIDVISITCHANCE) return;
  const plane *pl = voidplane();
  if (pl == nullptr || pl->w <= 0 || pl->h <= 0) return;
  const int32_t x = pl->w > 1 ? pl->x0 + rnd(pl->w) : pl->x0;
  const int32_t y = pl->h > 1 ? pl->y0 + rnd(pl->h) : pl->y0;
  // An occupied or player-owned square cancels the visitation; no other square is tried.
  if (!onmap(x, y) || squnits[x][y] != 0 || playerslot(squares[x][y].owner)) return;
  const int32_t s = rolldieopen(8);
  if (squares[x][y].terrain == TERR_FORESTOFCUBES) {
    popvoidgroup(x, y, s);
    return;
  }
  // Of twenty results, three each go to the first three kinds, nine (9 to 17) to a horror group,
  // and one each to the Ether band and the single horror.
  const int32_t kind = rnd(20);
  if (kind <= 2) {
    populate(x, y, "Formless Spawn", 1 + rnd(2), PL_HORRORS, -1);
  } else if (kind <= 5) {
    populate(x, y, "Elder Thing", rnd(4) + rnd(4) + 2, PL_HORRORS, -1);
  } else if (kind <= 8) {
    populate(x, y, "Star Oak", 1 + rnd(4), PL_HORRORS, -1);
  } else if (kind <= 17) {
    pophorrorgroup(x, y, s, PL_HORRORS);
  } else if (kind == 18) {
    etherband(x, y, 8);
  } else {
    singlehorror(x, y);
  }
}

void updatevoid() {
  logdebug1("updatevoid\n");
  const plane *pl = voidplane();
  if (pl == nullptr || pl->w <= 0 || pl->h <= 0) return;
  for (int32_t y = pl->y0; y < pl->y0 + pl->h; y++)
    for (int32_t x = pl->x0; x < pl->x0 + pl->w; x++) {
      if (!onmap(x, y)) continue;
      square &s = squares[x][y];
      for (int8_t &k : s.known) k = 0;
      if (squnits[x][y] == 0 || !playerslot(s.defender)) continue;
      // d becomes the distance to the nearest edge, 0 on the rim itself: in a plane 40 wide,
      // column 37 has 39 - 37 = 2.
      int32_t d = x - pl->x0;
      if (pl->x0 + pl->w - 1 - x < d) d = pl->x0 + pl->w - 1 - x;
      if (y - pl->y0 < d) d = y - pl->y0;
      if (pl->y0 + pl->h - 1 - y < d) d = pl->y0 + pl->h - 1 - y;
      const int32_t roll = rnd(100);
      if (roll >= VOIDDRIFTCHANCE && d >= VOIDRIMPUSH) continue;
      const int32_t shown = getshownunit(-1, x, y, -1, -1);
      // Void sanity of 1 or more on the shown unit keeps the whole army in place, even at the rim.
      if (shown >= 0 && unitability(shown, FX_VOIDSANITY, FXSUM, nullptr, 0, nullptr) >= 1) continue;
      // With a width of 40 this gives offsets 5 to 34, at least 5 from either side and so outside
      // the strip that always pushes. Widths up to 11 use offset 5.
      const int32_t tx = pl->x0 + 5 + (pl->w > 11 ? rnd(pl->w - 10) : 0);
      const int32_t ty = pl->y0 + 5 + (pl->h > 11 ? rnd(pl->h - 10) : 0);
      if (!onmap(tx, ty) || squnits[tx][ty] != 0) continue;
      dotele(-1, 0, x, y, tx, ty, 0);
    }
}
