#include "worldgen/inferno.h"

#include <algorithm>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/extraplanes.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"
#include "worldgen/rivers.h"

int32_t infernochamberx = -1, infernochambery = -1;

constexpr int16_t TERR_CITYOFSINNERS = 58;
constexpr int16_t TERR_VILLAGEOFTHEDAMNED = 59;
constexpr int16_t TERR_HOTSEA = 66;
constexpr int16_t TERR_INFERNALCAPITOLIUM = 140;
constexpr int16_t TERR_DISTRICTOFSIN = 141;
constexpr int16_t TERR_DISTRICTOFBLASPHEMY = 142;
constexpr int16_t TERR_DISTRICTOFFRAUD = 143;
constexpr int16_t TERR_TOWERBRIDGE_NS = 168;  // carries a way north-south over a channel
constexpr int16_t TERR_TOWERBRIDGE_WE = 169;
constexpr int16_t TERR_HALFBURIEDSINNERS = 270;
constexpr int16_t TERR_OVENOFSINS = 336;
// The six infernal citadels.
constexpr int16_t TERR_CITADEL_BELPHEGOR = 60;
constexpr int16_t TERR_CITADEL_SIN = 61;
constexpr int16_t TERR_CITADEL_ABADDON = 62;
constexpr int16_t TERR_CITADEL_BUER = 63;
constexpr int16_t TERR_CITADEL_GERYON = 64;

constexpr int32_t TREQ_ABYSS = -75;
constexpr int32_t TREQ_NONVOID = -105;

static void setterr(int32_t x, int32_t y, int32_t t) {
  if (onmap(x, y) && validterrain(t)) squares[x][y].terrain = static_cast<int16_t>(t);
}

// The number of cave chambers: one more per 50 squares of the central
// region beyond 600, a little chance on top.
static int32_t chambercount(int32_t cw, int32_t ch) {
  const int32_t n = (cw * ch - 600) / 50 + static_cast<int32_t>(rnddraw() & 3) + 1;
  return std::clamp(n, INFERNO_MINCHAMBERS, INFERNO_MAXCHAMBERS);
}

// The chamber nearest to chamber i (least squared distance, the first on ties).
static int32_t nearestchamber(const int32_t *xs, const int32_t *ys, int32_t n, int32_t i) {
  int32_t best = -1, bestd = 0;
  for (int32_t j = 0; j < n; j++) {
    if (j == i) continue;
    const int32_t d = (xs[j] - xs[i]) * (xs[j] - xs[i]) + (ys[j] - ys[i]) * (ys[j] - ys[i]);
    if (best < 0 || d < bestd) {
      best = j;
      bestd = d;
    }
  }
  return best;
}

void chambertunnels(const int32_t *xs, const int32_t *ys, int32_t n, int32_t *tunnelto) {
  // A chamber an earlier one has already reached digs none of its own.
  bool reached[INFERNO_MAXCHAMBERS] = {};
  for (int32_t i = 0; i < n; i++) {
    tunnelto[i] = reached[i] ? -1 : nearestchamber(xs, ys, n, i);
    if (tunnelto[i] >= 0) reached[tunnelto[i]] = true;
  }
}

void createinferno() {
  // The plane, as large as the main world.
  const int32_t p = addplane(planenames[PLANE_INFERNO], planes[PLANE_VELTMARK].w, planes[PLANE_VELTMARK].h);
  if (p != PLANE_INFERNO) fatalexit("wrong inferno plane");
  const int32_t x0 = planes[p].x0, y0 = planes[p].y0, w = planes[p].w, h = planes[p].h;
  const int32_t cx = x0 + w / 2, cy = y0 + h / 2;
  // The outer area, a placeholder until the caves are dug.
  markmaprect(x0, y0, w, h, MARK_INF_OUTER);
  mm2t(MARK_INF_OUTER, TERR_DEEPSEA);
  // The central region of cave wall.
  const int32_t cw = std::min(w, INFERNO_CENTREMAX), ch = std::min(h, INFERNO_CENTREMAX);
  const int32_t ty = cy - ch / 2;
  markmaprect(cx - cw / 2, ty, cw, ch, MARK_INF_CENTRE);
  mm2t(MARK_INF_CENTRE, TERR_CAVEWALL);
  // The frozen, infernal and magma zones from north to south.
  markmapblob(cx, ty + 5, INFERNO_ZONEBLOB, MARK_INF_FROZEN);
  markmapblob(cx, cy, INFERNO_ZONEBLOB, MARK_INF_INFERNAL);
  markmapblob(cx, ty + ch - 5, INFERNO_ZONEBLOB, MARK_INF_MAGMA);
  logdebug1("creating inferno %d,%d %dx%d (cavey: %d/%d/%d)", x0, y0, w, h, ty + 5, cy, ty + ch - 5);
  mm2t(MARK_INF_FROZEN, TERR_FROZENWASTE);
  mm2t(MARK_INF_INFERNAL, TERR_INFERNALWASTE);
  mm2t(MARK_INF_MAGMA, TERR_MAGMA);
  // Pillars of rock in the zones.
  for (int32_t i = rnd(6) + 1; i > 0; i--) {
    const int32_t zone = rnd(3) + MARK_INF_FROZEN;
    int32_t x, y;
    randommarkloc(zone, TREQ_ANYWHERE, 0, x, y);
    if (x < 0) continue;
    markmaprect(x, y, 2, 2, MARK_INF_PILLAR);
    mm2t(MARK_INF_PILLAR, TERR_CAVEWALL);
  }
  // Two magma rivers through the rock, their pools and a lake at the top.
  mapmarkriver(cx, ty + 10, cx, cy - 6, MARK_INF_MAGMARIVER, RIVER_CAVEROCK);
  mapmarkriver(cx, cy + 7, cx, ty + ch - 5, MARK_INF_MAGMARIVER, RIVER_CAVEROCK);
  mmct(MARK_INF_MAGMARIVER, TERR_CAVEWALL, TERR_MAGMARIVER);
  markmapblob(cx, cy - 6, 15, MARK_INF_LAVAPOOL);
  markmapblob(cx, cy + 7, 25, MARK_INF_LAVAPOOL);
  mm2t(MARK_INF_LAVAPOOL, TERR_MAGMA);
  markmapblob(cx, ty + 10, 20, MARK_INF_LAKE);
  mm2t(MARK_INF_LAKE, TERR_SHALLOWSEA);
  // Ash in the magma zone.
  int32_t ash = 0;
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++)
      if (markmap[x][y] == MARK_INF_MAGMA && rnd(100) < 30) {
        setterr(x, y, TERR_ASHFIELD);
        ash++;
      }
  logdebug1("mm2t %d squares converted to %d\n", ash, TERR_ASHFIELD);
  // Chambers carved into solid wall.
  const int32_t n = chambercount(cw, ch);
  int32_t chx[INFERNO_MAXCHAMBERS], chy[INFERNO_MAXCHAMBERS];
  int32_t chambers = 0;
  while (chambers < n) {
    int32_t x, y;
    randwallloc(PLANE_INFERNO, 9, x, y);
    if (x < 0) break;
    const int32_t size = chambers == 0 ? 15 : static_cast<int32_t>((rnddraw() & 3) + (rnddraw() & 3)) + 6;
    markmapcave(x, y, TERR_CAVEWALL, size, MARK_INF_CHAMBER);
    chx[chambers] = x;
    chy[chambers] = y;
    chambers++;
  }
  if (chambers == 0) fatalexit("bad cave loc");
  infernochamberx = chx[0];
  infernochambery = chy[0];
  // Tunnels between neighbouring chambers, and from every chamber to the
  // centre.
  int32_t tunnelto[INFERNO_MAXCHAMBERS];
  chambertunnels(chx, chy, chambers, tunnelto);
  for (int32_t i = 0; i < chambers; i++) {
    const int32_t j = tunnelto[i];
    if (j >= 0) mapmarkriver(chx[i], chy[i], chx[j], chy[j], MARK_INF_TUNNEL, RIVER_CAVEROCK);
  }
  mm2t(MARK_INF_CHAMBER, TERR_ASHFIELD);
  mmct(MARK_INF_TUNNEL, TERR_CAVEWALL, TERR_ROCKGROUND);
  for (int32_t i = 0; i < chambers; i++)
    mapmarkriver(chx[i], chy[i], cx, cy, MARK_INF_WAYIN, RIVER_OPENCAVE);
  mmct(MARK_INF_WAYIN, TERR_CAVEWALL, TERR_ROCKGROUND);
  // Hot water by the magma, rock around everything, solid first and last rows.
  mmnbors(TERR_SHALLOWSEA, TERR_MAGMARIVER, MARK_INF_HOTSEA);
  mmnbors(TERR_SHALLOWSEA, TERR_MAGMA, MARK_INF_HOTSEA);
  mm2t(MARK_INF_HOTSEA, TERR_HOTSEA);
  mmct(MARK_INF_OUTER, TERR_DEEPSEA, TERR_CAVEWALL);
  markmaprect(x0, y0, w, 1, MARK_INF_EDGE);
  markmaprect(x0, y0 + h - 1, w, 1, MARK_INF_EDGE);
  mm2t(MARK_INF_EDGE, TERR_CAVEWALL);
  // The Void border shifts the content by two squares.
  settemp(x0, y0, w, h);
  enlargeplane(PLANE_INFERNO, TERR_VOID);
  infernochamberx += 2;
  infernochambery += 2;
}

static bool isinfernalland(int32_t t) {
  return t >= TERR_FROZENWASTE && t <= TERR_ASHFIELD;  // Frozen Waste, Infernal Waste, Ash Field
}

static bool ischannel(int32_t t) {
  return t == TERR_MAGMARIVER || t == TERR_MAGMA || t == TERR_HOTSEA || t == TERR_SHALLOWSEA;
}

// Ground a bridge can stand on: neither wall nor a channel.
static bool isbridgeland(int32_t t) { return t != TERR_CAVEWALL && !ischannel(t); }

// The sites of the infernal lands, every draw made in turn.
static void infernalland(int32_t x, int32_t y, int32_t t) {
  if (rnd(100) < 20) {
    setterr(x, y, TERR_MOUNTAINS);
    if (rnd(100) < 25)
      setterr(x, y, TERR_ABANDONEDMINE);
    else if (rnd(100) < 15)
      setterr(x, y, TERR_IRONMINE);
    else if (rnd(100) <= 4)
      setterr(x, y, TERR_SILVERMINE);
  }
  if (rnd(100) < 5) {
    setterr(x, y, TERR_DEADFOREST);
    if (rnd(100) < 3) setterr(x, y, TERR_SHADOWWOOD);
  }
  if (t == TERR_FROZENWASTE && rnd(100) < 4) setterr(x, y, TERR_SWAMP);
  if (t == TERR_INFERNALWASTE || t == TERR_ASHFIELD) {
    static constexpr struct {
      int32_t chance;
      int16_t terrain;
    } sites[] = {{6, TERR_VILLAGEOFTHEDAMNED}, {6, TERR_HALFBURIEDSINNERS}, {3, TERR_OVENOFSINS},
                 {3, TERR_INFERNALTOWER},      {2, TERR_GRAVEYARD},         {4, TERR_OLDBATTLEFIELD}};
    for (const auto &s : sites)
      if (rnd(100) < s.chance) setterr(x, y, s.terrain);
  }
  if (t == TERR_INFERNALWASTE && rnd(100) <= 2) setterr(x, y, TERR_GEMDEPOSIT + static_cast<int32_t>(rnddraw() & 3));
}

// A channel one square wide between land carries a bridge across it.
static void channel(int32_t x, int32_t y, int32_t t) {
  if (rnd(100) > 34) return;
  const int32_t n = sqterrain(x, y - 1), s = sqterrain(x, y + 1);
  const int32_t w = sqterrain(x - 1, y), e = sqterrain(x + 1, y);
  if (isbridgeland(w) && isbridgeland(e) && n == t && s == t)
    setterr(x, y, TERR_TOWERBRIDGE_NS);
  else if (isbridgeland(n) && isbridgeland(s) && w == t && e == t)
    setterr(x, y, TERR_TOWERBRIDGE_WE);
}

// A random square carrying a mark of the builder where armies can stand.
static bool markedsquare(int32_t mark, int32_t treq, int32_t &x, int32_t &y) {
  randommarkloc(mark, treq, 1, x, y);
  return x >= 0;
}

void createinfernospecterr() {
  const plane &pl = planes[PLANE_INFERNO];
  logdebug1("creating infernal spec terr %d,%d %dx%d", pl.x0, pl.y0, pl.w, pl.h);
  // Sites on the infernal lands, bridges over the channels.
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) {
      const int32_t t = sqterrain(x, y);
      if (isinfernalland(t))
        infernalland(x, y, t);
      else if (ischannel(t))
        channel(x, y, t);
    }
  // The pits, the cities and the citadels.
  int32_t x, y;
  if (markedsquare(MARK_INF_FROZEN + static_cast<int32_t>(rnddraw() & 1), TREQ_NONVOID, x, y))
    setterr(x, y, TERR_PIT);
  if (randloc(PLANE_INFERNO, TREQ_ABYSS, x, y)) {
    setterr(x, y, TERR_INFERNALPIT);
    squares[x][y].portal = PORTAL_INFERNALPIT;
  }
  if (markedsquare(MARK_INF_FROZEN, TREQ_OUTDOORS, x, y)) setterr(x, y, TERR_CITYOFSINNERS);
  if (markedsquare(MARK_INF_INFERNAL, TREQ_OUTDOORS, x, y)) {
    setterr(x, y, TERR_INFERNALCAPITOLIUM);
    setterr(x + 1, y, TERR_DISTRICTOFSIN);
    setterr(x, y + 1, TERR_DISTRICTOFBLASPHEMY);
    setterr(x + 1, y + 1, TERR_DISTRICTOFFRAUD);
  }
  if (markedsquare(MARK_INF_MAGMA, TERR_ASHFIELD, x, y)) setterr(x, y, TERR_CITYOFSINNERS);
  static constexpr struct {
    int16_t mark;
    int16_t citadel;
  } citadels[] = {{MARK_INF_FROZEN, TERR_CITADEL_GERYON},
                  {MARK_INF_INFERNAL, TERR_CITADEL_SIN},
                  {MARK_INF_MAGMA, TERR_CITADEL_BELPHEGOR},
                  {MARK_INF_MAGMA, TERR_CITADEL_BUER}};
  for (const auto &c : citadels)
    if (markedsquare(c.mark, TREQ_OUTDOORS, x, y)) setterr(x, y, c.citadel);
  setterr(infernochamberx, infernochambery, TERR_CITADEL_ABADDON);
}
