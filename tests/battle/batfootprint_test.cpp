// The battlefield's quick answers against the plain ones: who covers a cell
// with footprints measured once per unit and template, and target choice
// scoring a whole-field area once per search, must answer exactly as the
// cell-by-cell readings of the templates do, with the same draws, over
// generated battlefields crowded with bodies of every size.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "battle/aoe.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/targeting.h"
#include "battle/weapon.h"
#include "batworld.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitstore.h"

namespace {

// The cover of a cell read straight from the templates, nearest anchor first.
int32_t plainbatunit(int32_t col, int32_t row) {
  if (!batcell(col, row)) return -1;
  for (int32_t dr = 0; dr < MAXBATFOOTPRINT; dr++)
    for (int32_t dc = 0; dc < MAXBATFOOTPRINT; dc++) {
      const batsquare *s = batcell(col - dc, row - dr);
      if (!s || s->unit < 0) continue;
      if (unitwidth(s->unit) > dc && unitheight(s->unit) > dr) return s->unit;
    }
  return -1;
}

int32_t plainbatterr(int32_t col, int32_t row, int32_t blockingonly) {
  if (!batcell(col, row)) return -1;
  for (int32_t dr = 0; dr < 2; dr++)
    for (int32_t dc = 0; dc < 2; dc++) {
      const batsquare *s = batcell(col - dc, row - dr);
      if (!s || s->terr < 0) continue;
      if (blockingonly && (montab[unittab[s->terr].mnr].spec & SPEC_WALKON)) continue;
      if (unitwidth(s->terr) > dc && unitheight(s->terr) > dr) return s->terr;
    }
  return -1;
}

int32_t plainbatdist(int32_t a, int32_t b) {
  int32_t ac, ar, bc, br;
  if (!findbatsquare(a, ac, ar) || !findbatsquare(b, bc, br)) return -1;
  int32_t best = -1;
  for (int32_t r1 = ar; r1 < ar + unitheight(a); r1++)
    for (int32_t c1 = ac; c1 < ac + unitwidth(a); c1++)
      for (int32_t r2 = br; r2 < br + unitheight(b); r2++)
        for (int32_t c2 = bc; c2 < bc + unitwidth(b); c2++) {
          const int32_t d = (c1 - c2) * (c1 - c2) + (r1 - r2) * (r1 - r2);
          if (best < 0 || d < best) best = d;
        }
  return best;
}

// A random neighbour drawn from every anchor of the field in row order,
// footprints measured cell by cell.
int32_t plainrandomnear(int32_t u, int32_t range, int32_t mode, int32_t filter, uint64_t flags) {
  const int32_t owner = u >= 0 && u < MAXUNITS ? unittab[u].owner : -1;
  int32_t oc = batwidth / 2, orow = BATROWS / 2, ow = 1, oh = 1;
  bool hasorigin = true;
  if (u != RANDOMNEARNOBODY && range != NEARANYRANGE && !(u >= 0 && u < MAXUNITS && unittab[u].x == BURROWED1)) {
    hasorigin = findbatsquare(u, oc, orow) != 0;
    ow = unitwidth(u);
    oh = unitheight(u);
  }
  auto rectdist = [&](int32_t c, int32_t r, int32_t w, int32_t h) {
    int32_t best = -1;
    for (int32_t ar = orow; ar < orow + oh; ar++)
      for (int32_t ac = oc; ac < oc + ow; ac++)
        for (int32_t br = r; br < r + h; br++)
          for (int32_t bc = c; bc < c + w; bc++) {
            const int32_t d = (ac - bc) * (ac - bc) + (ar - br) * (ar - br);
            if (best < 0 || d < best) best = d;
          }
    return best;
  };
  auto sameside = [&](int32_t c, int32_t r) {
    if (batsiege != 1 || ((batcell(oc, orow)->flags | batcell(c, r)->flags) & BSQ_COVER)) return true;
    const int32_t half = batwidth / 2;
    return !((oc < half && c > half) || (oc > half && c < half));
  };
  std::vector<int32_t> cells;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++)
      if (battlefield[c * BATROWS + r].unit >= 0) cells.push_back(c * BATROWS + r);
  int32_t rearcol = -1;
  if (mode == NEARREARCOLUMN)
    for (const int32_t at : cells) {
      const int32_t v = battlefield[at].unit;
      if (v == u || unittab[v].hp < 0 || sameteam(unittab[v].owner, owner)) continue;
      const bool defending = owner >= 0 && sameteam(owner, batdef);
      if (rearcol < 0 || (defending ? at / BATROWS < rearcol : at / BATROWS > rearcol)) rearcol = at / BATROWS;
    }
  std::vector<int32_t> candidates;
  for (const int32_t at : cells) {
    const int32_t c = at / BATROWS, r = at % BATROWS, v = battlefield[at].unit;
    if (v == u || unittab[v].hp < 0) continue;
    if (filter > 0 && (unittab[v].owner == owner || sameteam(unittab[v].owner, owner))) continue;
    if (filter == 2 && (unittab[v].flags & UST_TEMPORARY)) continue;
    if (mode == NEARREARCOLUMN) {
      if (c != rearcol) continue;
    } else if (range < NEARANYRANGE) {
      if (hasorigin && rectdist(c, r, unitwidth(v), unitheight(v)) > range + range * range) continue;
      if (!(flags & bit(33)) && (!hasorigin || !sameside(c, r))) continue;
    }
    candidates.push_back(v);
  }
  if (candidates.empty()) return -1;
  return candidates[static_cast<size_t>(rnd(static_cast<int32_t>(candidates.size())))];
}

// Target choice of living units scoring the area from every cell it tries.
int32_t plainrandomtarget(int32_t unr, int32_t rank, int32_t range, int32_t aoe) {
  int32_t uc, ur;
  if (!findbatsquare(unr, uc, ur)) return -1;
  const int32_t c0 = std::max(0, uc - range - 2), c1 = std::min(batwidth - 1, uc + range + 2);
  const int32_t r0 = std::max(0, ur - range - 2), r1 = std::min(BATROWS - 1, ur + range + 2);
  const int64_t reach = int64_t{range} + int64_t{range} * range;
  int32_t best = -1, bestscore = 0;
  for (int32_t r = r0; r <= r1; r++)
    for (int32_t c = c0; c <= c1; c++) {
      const int32_t v = plainbatunit(c, r);
      if (v < 0) continue;
      const bool friends = aoefriends(unittab[unr].owner, unittab[v].owner);
      if (rank >= 0 ? friends : !friends) continue;
      int32_t a;
      const int32_t d = batdist(unr, v, &a);
      if (d < 0 || d > reach) continue;
      int32_t score;
      if (aoe < 2) {
        score = 1000 - 3 * a;
      } else {
        int32_t s = scoreareatarget(unr, c, r, aoe, DT_MAGIC, 0);
        if (rank < 0) s = -s;
        score = s >= 1 ? 1000 + s - 3 * a : -4000 - 3 * a;
      }
      if (rank == TARGETRANK_BACKFIRST) {
        score += rnd(200);
        const int32_t rk = getrank(v);
        if (rk == -1) score += 400;
        else if (rk == 0) score += 200;
      } else if (rank == TARGETRANK_ANY || rank == -TARGETRANK_ANY) {
        score += rnd(200);
      } else {
        score += rnd(20);
      }
      if (score > bestscore) {
        bestscore = score;
        best = v;
      }
    }
  return best;
}

class BatFootprint : public batworld {
 protected:
  std::vector<int32_t> units, pieces;

  // A crowded field: bodies of every size anchored anywhere, overlapping
  // each other, and pieces among them.
  void crowd(uint32_t seed, int32_t width, int32_t count) {
    std::mt19937 gen(seed);
    emptyfield(width);
    units.clear();
    pieces.clear();
    for (int32_t i = 0; i < count; i++) {
      const int32_t w = 1 + static_cast<int32_t>(gen() % 3), h = 1 + static_cast<int32_t>(gen() % 3);
      const int32_t col = static_cast<int32_t>(gen() % width), row = static_cast<int32_t>(gen() % BATROWS);
      if (batcell(col, row)->unit >= 0) continue;
      units.push_back(stand(soldier(static_cast<int32_t>(gen() % 2), body(w, h)), col, row));
    }
    const int32_t kinds[] = {WALLPIECE, WALKPIECE, BIGPIECE, HUGEPIECE};
    for (int32_t i = 0; i < count / 4; i++) {
      const int32_t col = static_cast<int32_t>(gen() % width), row = static_cast<int32_t>(gen() % BATROWS);
      if (batcell(col, row)->terr >= 0) continue;
      pieces.push_back(piece(kinds[gen() % 4], col, row));
    }
  }

  // batcoverrect asked for the covered cells too gives the same cover as
  // the one just read into cover, and each bit tells whether its cell is
  // covered; the bits past the rectangle's last column are clear.
  static void expectcoveredbits(int32_t c0, int32_t r0, int32_t c1, int32_t r1, const int32_t *cover) {
    const int32_t cc0 = std::max(c0, 0), rr0 = std::max(r0, 0);
    const int32_t cc1 = std::min(c1, batwidth - 1), rr1 = std::min(r1, BATROWS - 1);
    if (cc0 > cc1 || rr0 > rr1) return;
    static int32_t again[MAXBATWIDTH * BATROWS];
    static uint64_t bits[batcoverwords(MAXBATWIDTH) * BATROWS];
    std::fill(std::begin(bits), std::end(bits), ~uint64_t{0});
    batcoverrect(c0, r0, c1, r1, again, bits);
    const int32_t words = batcoverwords(cc1 - cc0 + 1);
    for (int32_t r = rr0; r <= rr1; r++)
      for (int32_t c = cc0; c < cc0 + 64 * words; c++) {
        const uint64_t bit = bits[(r - rr0) * words + (c - cc0) / 64] >> ((c - cc0) % 64) & 1;
        if (c > cc1) {
          ASSERT_EQ(bit, 0u) << c << "," << r;
          continue;
        }
        const int32_t k = (r - rr0) * (cc1 - cc0 + 1) + (c - cc0);
        ASSERT_EQ(again[k], cover[k]) << c << "," << r;
        ASSERT_EQ(bit != 0, cover[k] >= 0) << c << "," << r;
      }
  }

  void expectsamecover() {
    for (int32_t c = -3; c < batwidth + 3; c++)
      for (int32_t r = -3; r < BATROWS + 3; r++) {
        ASSERT_EQ(getbatunit(c, r), plainbatunit(c, r)) << c << "," << r;
        ASSERT_EQ(getbatterr(c, r, 0), plainbatterr(c, r, 0)) << c << "," << r;
        ASSERT_EQ(getbatterr(c, r, 1), plainbatterr(c, r, 1)) << c << "," << r;
      }
  }
};

TEST_F(BatFootprint, CoverAndDistancesMatchTheTemplatesOnCrowdedFields) {
  struct fieldcase {
    uint32_t seed;
    int32_t width, count;
  };
  const fieldcase cases[] = {{1, 40, 60}, {2, 40, 400}, {3, 64, 900}, {4, 32, 2000}, {5, 150, 1500}};
  for (const fieldcase &f : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << f.seed << ", " << f.count << " units");
    crowd(f.seed, f.width, f.count);
    ASSERT_FALSE(units.empty());
    expectsamecover();
    // And so with the index of the anchors running.
    indexbatunits();
    expectsamecover();
    dropbatunits();
    std::mt19937 gen(f.seed);
    static int32_t cover[MAXBATWIDTH * BATROWS];
    for (int32_t k = 0; k < 40; k++) {
      const int32_t c0 = static_cast<int32_t>(gen() % (f.width + 8)) - 4, r0 = static_cast<int32_t>(gen() % 24) - 4;
      const int32_t c1 = c0 + static_cast<int32_t>(gen() % 30), r1 = r0 + static_cast<int32_t>(gen() % 24);
      batcoverrect(c0, r0, c1, r1, cover);
      const int32_t cc0 = std::max(c0, 0), rr0 = std::max(r0, 0);
      const int32_t cc1 = std::min(c1, batwidth - 1), rr1 = std::min(r1, BATROWS - 1);
      for (int32_t r = rr0; r <= rr1; r++)
        for (int32_t c = cc0; c <= cc1; c++)
          ASSERT_EQ(cover[(r - rr0) * (cc1 - cc0 + 1) + (c - cc0)], plainbatunit(c, r)) << c << "," << r;
      expectcoveredbits(c0, r0, c1, r1, cover);
    }
    // The whole field, in more than one word a row on the wide ones.
    batcoverrect(-2, 0, f.width + 2, BATROWS - 1, cover);
    for (int32_t r = 0; r < BATROWS; r++)
      for (int32_t c = 0; c < f.width; c++)
        ASSERT_EQ(cover[r * f.width + c], plainbatunit(c, r)) << c << "," << r;
    expectcoveredbits(-2, 0, f.width + 2, BATROWS - 1, cover);
    for (size_t i = 0; i < units.size(); i += 7)
      for (size_t j = 0; j < units.size(); j += 11)
        EXPECT_EQ(batdist(units[i], units[j]), plainbatdist(units[i], units[j]));
  }
}

TEST_F(BatFootprint, AUnitThatChangesItsTemplateCoversItsNewFootprint) {
  struct change {
    const char *what;
    int32_t from, to;
  };
  const change changes[] = {
      {"a man grows into a giant", body(1, 1), body(3, 3)},
      {"a giant shrinks into a man", body(3, 3), body(1, 1)},
      {"a wide body turns tall", body(3, 1), body(1, 3)},
      {"a body loses its template", body(2, 2), -1},
  };
  for (const change &k : changes) {
    SCOPED_TRACE(k.what);
    crowd(9, 40, 80);
    const int32_t u = stand(soldier(0, k.from), 20, 10);
    expectsamecover();
    unittab[u].mnr = static_cast<int16_t>(k.to);
    expectsamecover();
    int32_t cheb;
    EXPECT_EQ(batdist(u, units[0], &cheb), plainbatdist(u, units[0]));
  }
}

TEST_F(BatFootprint, TargetChoiceMatchesScoringEveryCell) {
  struct search {
    int32_t rank, range, aoe;
  };
  const search searches[] = {
      {TARGETRANK_ANY, WHOLEFIELDRANGE, AOEFIELDALL},   {-TARGETRANK_ANY, WHOLEFIELDRANGE, AOEFIELDFRIENDS},
      {TARGETRANK_ANY, WHOLEFIELDRANGE, AOEFIELDSOME},  {TARGETRANK_BACKFIRST, 12, AOEFIELDALL},
      {1, 6, 9},                                        {1, 3, 0},
      {TARGETRANK_ANY, WHOLEFIELDRANGE, AOEPICKENEMIES}, {-1, 8, 25},
      {TARGETRANK_ANY, 10, AOEBEAM + 9},                {1, WHOLEFIELDRANGE, 49},
  };
  int32_t found = 0;
  for (uint32_t seed : {5u, 6u, 7u}) {
    crowd(seed, 48, 300);
    for (const search &s : searches)
      for (size_t i = 0; i < units.size(); i += 23) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", unit " << units[i] << ", rank " << s.rank
                                        << ", range " << s.range << ", area " << s.aoe);
        seedrnd(seed * 1000 + static_cast<uint32_t>(i));
        const int32_t plain = plainrandomtarget(units[i], s.rank, s.range, s.aoe);
        if (plain >= 0) found++;
        const randstate after = rndstate();
        seedrnd(seed * 1000 + static_cast<uint32_t>(i));
        EXPECT_EQ(randomtarget(units[i], s.rank, s.range, s.aoe, 0), plain);
        const randstate now = rndstate();
        EXPECT_EQ(now.pos, after.pos);
        EXPECT_EQ(now.rot, after.rot);
        EXPECT_EQ(now.xr, after.xr);
      }
  }
  EXPECT_GT(found, 100);
}


// While the field stands still a search repeated with the same arguments
// reuses its candidates: mixed with other searches, more of them than are
// kept at once, every answer and every draw must still be those of a plain
// search from the same generator state.
TEST_F(BatFootprint, RepeatedSearchesOfAStillFieldDrawAsFreshOnes) {
  struct search {
    int32_t rank, range, aoe;
  };
  const search searches[] = {
      {1, 6, 9},          {TARGETRANK_ANY, WHOLEFIELDRANGE, AOEFIELDALL}, {-1, 8, 25},
      {1, 3, 0},          {TARGETRANK_BACKFIRST, 12, 5},                  {TARGETRANK_ANY, 10, AOEBEAM + 9},
      {-TARGETRANK_ANY, WHOLEFIELDRANGE, AOEPICKFRIENDS},
  };
  int32_t found = 0;
  for (uint32_t seed : {21u, 22u}) {
    crowd(seed, 40, 250);
    std::mt19937 gen(seed);
    for (size_t i = 0; i < units.size(); i += 17) {
      const stillfield still;
      // Runs of one search, then others, then back: the kept slots are
      // filled, reused in turn and read again.
      for (int32_t k = 0; k < 30; k++) {
        const search &s = searches[gen() % 7];
        const int32_t repeats = 1 + static_cast<int32_t>(gen() % 4);
        for (int32_t n = 0; n < repeats; n++) {
          SCOPED_TRACE(testing::Message() << "seed " << seed << ", unit " << units[i] << ", search " << k
                                          << ", repeat " << n);
          const randstate before = rndstate();
          const int32_t plain = plainrandomtarget(units[i], s.rank, s.range, s.aoe);
          const randstate after = rndstate();
          setrndstate(before);
          ASSERT_EQ(randomtarget(units[i], s.rank, s.range, s.aoe, 0), plain);
          const randstate now = rndstate();
          ASSERT_EQ(now.pos, after.pos);
          ASSERT_EQ(now.rot, after.rot);
          ASSERT_EQ(now.xr, after.xr);
          if (plain >= 0) found++;
          // Draws between the searches, as the aim makes them, change nothing kept.
          rnd(100);
        }
      }
    }
  }
  EXPECT_GT(found, 200);
}

// Random neighbours looked for only around the searching unit are those a
// draw over every anchor of the field gives, with the same draws: on
// crowded fields of every width, inside and outside a siege, with the index
// of the anchors running and not.
TEST_F(BatFootprint, RandomNeighboursMatchADrawOverTheWholeField) {
  struct search {
    int32_t range, mode, filter;
    uint64_t flags;
  };
  const search searches[] = {
      {0, 0, 0, 0},  {1, 0, 1, 0},         {2, 0, 2, 0},      {3, 0, 0, bit(33)}, {4, 0, 1, 0},
      {6, 0, 2, 0},  {10, 0, 1, bit(33)},  {25, 0, 0, 0},     {70, 0, 1, 0},      {999, 0, 2, 0},
      {NEARANYRANGE, 0, 1, 0}, {3, NEARREARCOLUMN, 1, 0}, {-2, 0, 0, 0},
  };
  struct fieldcase {
    uint32_t seed;
    int32_t width, count, siege;
  };
  const fieldcase fields[] = {{31, 40, 300, 0}, {32, 150, 900, 1}, {33, 200, 400, 1}, {34, 64, 2000, 0}};
  int32_t found = 0;
  for (const fieldcase &f : fields) {
    crowd(f.seed, f.width, f.count);
    batsiege = f.siege;
    std::mt19937 gen(f.seed);
    for (int32_t i = 0; i < f.width * BATROWS / 8; i++)
      batcell(static_cast<int32_t>(gen() % f.width), static_cast<int32_t>(gen() % BATROWS))->flags |= BSQ_COVER;
    for (size_t i = 0; i < units.size(); i += 5) {
      if (i % 3 == 0) unittab[units[i]].flags |= UST_TEMPORARY;
      if (i % 7 == 0) unittab[units[i]].hp = static_cast<int16_t>(i % 2 ? -1 : 0);
    }
    unittab[units[1]].x = BURROWED1;
    std::vector<int32_t> askers = {RANDOMNEARNOBODY, units[1], soldier(0)};
    for (size_t i = 0; i < units.size(); i += 13) askers.push_back(units[i]);
    for (const bool indexed : {false, true}) {
      if (indexed) indexbatunits();
      for (const search &s : searches)
        for (const int32_t u : askers) {
          SCOPED_TRACE(testing::Message() << "seed " << f.seed << (indexed ? ", indexed" : "") << ", unit " << u
                                          << ", range " << s.range << ", mode " << s.mode << ", filter " << s.filter);
          const randstate before = rndstate();
          const int32_t plain = plainrandomnear(u, s.range, s.mode, s.filter, s.flags);
          const randstate after = rndstate();
          setrndstate(before);
          ASSERT_EQ(randomnearunit(u, s.range, s.mode, s.filter, s.flags), plain);
          const randstate now = rndstate();
          ASSERT_EQ(now.pos, after.pos);
          ASSERT_EQ(now.rot, after.rot);
          ASSERT_EQ(now.xr, after.xr);
          if (plain >= 0) found++;
        }
      dropbatunits();
    }
    batsiege = 0;
  }
  EXPECT_GT(found, 500);
}

// The battle list read row by row, the burrowed units after, then sorted
// by key keeping equal keys in order.
std::vector<std::pair<int32_t, int32_t>> plainbattlelist(int32_t player, int32_t order) {
  const auto takes = [player](int32_t u) {
    return player < 0 || (player < MAXPLAYERS && sameteam(unittab[u].owner, player));
  };
  std::vector<std::pair<int32_t, int32_t>> list;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      const int32_t u = battlefield[c * BATROWS + r].unit;
      if (u >= 0 && takes(u)) list.push_back({u, c});
    }
  const size_t listed = list.size();
  for (int32_t u = 0; u <= unitlast; u++) {
    const int32_t x = unittab[u].x;
    if ((x != BURROWED1 && x != BURROWED2) || !takes(u)) continue;
    if (std::none_of(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(listed),
                     [u](const std::pair<int32_t, int32_t> &e) { return e.first == u; }))
      list.push_back({u, x});
  }
  std::stable_sort(list.begin(), list.end(), [order](const auto &a, const auto &b) {
    return order == 2 ? a.second < b.second : a.second > b.second;
  });
  return list;
}

// The battle list sorted by column, read from the grid column by column,
// is the list read row by row and sorted keeping equal keys in order: on
// crowded fields with burrowed units under them (one still standing), for
// every side, with the index running and not, without a draw.
TEST_F(BatFootprint, BattleListsByColumnMatchASortOfTheRowOrder) {
  const uint32_t seeds[] = {51, 52, 53};
  const int32_t widths[] = {40, 130, 9};
  const int32_t counts[] = {300, 1200, 90};
  int32_t listed = 0;
  for (int32_t f = 0; f < 3; f++) {
    crowd(seeds[f], widths[f], counts[f]);
    ally(0, 2);
    for (size_t i = 3; i < units.size(); i += 9)
      if (i % 4 != 0) {
        // Burrowed units leave the grid, all but one.
        if (i != 3) {
          int32_t c, r;
          if (findbatunit(units[i], c, r)) batcell(c, r)->unit = -1;
        }
        unittab[units[i]].x = i % 2 ? BURROWED1 : BURROWED2;
      }
    unittab[soldier(2)].x = BURROWED2;
    unittab[soldier(1)].x = BURROWED1;
    for (const bool indexed : {false, true}) {
      if (indexed) indexbatunits();
      for (const int32_t player : {-1, 0, 1, 2, 3, 32})
        for (const int32_t order : {2, 3, 4}) {
          SCOPED_TRACE(testing::Message() << "seed " << seeds[f] << (indexed ? ", indexed" : "") << ", player "
                                          << player << ", order " << order);
          const auto plain = plainbattlelist(player, order);
          const randstate before = rndstate();
          cbl(player, order);
          const randstate after = rndstate();
          EXPECT_EQ(after.pos, before.pos);
          EXPECT_EQ(after.rot, before.rot);
          EXPECT_EQ(after.xr, before.xr);
          ASSERT_EQ(battlelast + 1, static_cast<int32_t>(plain.size()));
          for (int32_t i = 0; i <= battlelast; i++) {
            ASSERT_EQ(battlelist[i], plain[static_cast<size_t>(i)].first) << i;
            ASSERT_EQ(battlekeys[i], plain[static_cast<size_t>(i)].second) << i;
          }
          listed += battlelast + 1;
        }
      dropbatunits();
    }
  }
  EXPECT_GT(listed, 5000);
}

// The anchor cells read from the grid in row order, and column order
// within a row.
std::vector<int32_t> plainanchorcells() {
  std::vector<int32_t> cells;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++)
      if (battlefield[c * BATROWS + r].unit >= 0) cells.push_back(c * BATROWS + r);
  return cells;
}

// The anchor cells, each column's rows and the unsorted battle lists,
// asked twice each, against the grid read afresh after each of many
// changes with the index running: units stepping, falling, arriving and
// taking another's cell through it; cells emptied behind its back; a unit
// put down behind its back, which the fight's check finds; the index
// started again and stopped. Burrowed units follow the lists.
TEST_F(BatFootprint, AnchorListsFollowEveryChangeOfTheGrid) {
  struct fieldcase {
    uint32_t seed;
    int32_t width, count, changes;
  };
  const fieldcase cases[] = {{71, 40, 150, 400}, {72, 130, 1200, 300}, {73, 9, 90, 200}};
  static int32_t cells[MAXBATWIDTH * BATROWS];
  int32_t asked = 0;
  for (const fieldcase &f : cases) {
    crowd(f.seed, f.width, f.count);
    ally(0, 2);
    std::mt19937 gen(f.seed);
    for (size_t i = 5; i < units.size(); i += 31) {
      int32_t c, r;
      if (findbatunit(units[i], c, r)) batcell(c, r)->unit = -1;
      unittab[units[i]].x = i % 2 ? BURROWED1 : BURROWED2;
    }
    indexbatunits();
    const auto anycell = [&](bool empty) {
      for (;;) {
        batsquare *s = batcell(static_cast<int32_t>(gen() % f.width), static_cast<int32_t>(gen() % BATROWS));
        if ((s->unit < 0) == empty) return s;
      }
    };
    // A cell emptied behind the index's back keeps its row bit until the
    // index is started again, as it always did.
    bool cleared = false;
    for (int32_t k = 0; k < f.changes; k++) {
      const int32_t kind = static_cast<int32_t>(gen() % 10);
      SCOPED_TRACE(testing::Message() << "seed " << f.seed << ", change " << k << " (" << kind << ")");
      batsquare *cell = anycell(false);
      const int32_t u = cell->unit;
      switch (kind) {
        case 0:
        case 1:
          setbatunit(cell, -1);
          setbatunit(anycell(true), u);
          break;
        case 2: setbatunit(cell, -1); break;
        case 3: setbatunit(anycell(true), soldier(static_cast<int32_t>(gen() % 3))); break;
        case 4: setbatunit(cell, soldier(static_cast<int32_t>(gen() % 3))); break;
        case 5:
          cell->unit = -1;
          cleared = true;
          break;
        case 6:
          anycell(true)->unit = soldier(1);
          checkbattleground();
          EXPECT_FALSE(batunitsindexed());
          indexbatunits();
          cleared = false;
          break;
        case 7:
          indexbatunits();
          cleared = false;
          break;
        case 8:
          // A unit steps onto a cell and back: no anchor changes.
          setbatunit(cell, -1);
          setbatunit(cell, u);
          break;
        default:
          if (gen() % 8 == 0) {
            dropbatunits();
            indexbatunits();
            cleared = false;
          }
          break;
      }
      const std::vector<int32_t> plain = plainanchorcells();
      for (int32_t again = 0; again < 2; again++) {
        const int32_t n = batunitcells(cells);
        ASSERT_EQ(std::vector<int32_t>(cells, cells + n), plain);
        for (int32_t c = -1; c <= batwidth && !cleared; c++) {
          uint32_t m = 0;
          for (int32_t r = 0; r < BATROWS && c >= 0 && c < batwidth; r++)
            if (battlefield[c * BATROWS + r].unit >= 0) m |= 1u << r;
          ASSERT_EQ(batunitrows(c), m) << "column " << c;
        }
        for (const int32_t player : {-1, 0, 2, 32}) {
          SCOPED_TRACE(testing::Message() << "player " << player);
          const auto takes = [player](int32_t v) {
            return player < 0 || (player < MAXPLAYERS && sameteam(unittab[v].owner, player));
          };
          std::vector<std::pair<int32_t, int32_t>> want;
          for (const int32_t at : plain)
            if (takes(battlefield[at].unit)) want.push_back({battlefield[at].unit, at / BATROWS});
          for (int32_t v = 0; v <= unitlast; v++)
            if ((unittab[v].x == BURROWED1 || unittab[v].x == BURROWED2) && takes(v)) want.push_back({v, unittab[v].x});
          cbl(player, 0);
          ASSERT_EQ(battlelast + 1, static_cast<int32_t>(want.size()));
          for (int32_t i = 0; i <= battlelast; i++) {
            ASSERT_EQ(battlelist[i], want[static_cast<size_t>(i)].first) << i;
            ASSERT_EQ(battlekeys[i], want[static_cast<size_t>(i)].second) << i;
          }
          asked += battlelast + 1;
        }
      }
    }
    // Started again after whatever was written behind its back, the index
    // holds the grid.
    indexbatunits();
    EXPECT_TRUE(batunitsagree());
    dropbatunits();
  }
  EXPECT_GT(asked, 100000);
}

// The first cell in row order whose unit layer holds the unit, -1 none.
int32_t plainanchor(int32_t u) {
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++)
      if (battlefield[c * BATROWS + r].unit == u) return c * BATROWS + r;
  return -1;
}

// The cover the running index keeps, against the templates read cell by
// cell, after each of many changes a fight makes to a crowded field: units
// stepping to cells without an anchor, falling, arriving and taking a
// template of another footprint (or none). Where units stand, the covered
// rectangle and the index's own check follow too.
TEST_F(BatFootprint, KeptCoverFollowsStepsFallsArrivalsAndNewTemplates) {
  struct fieldcase {
    uint32_t seed;
    int32_t width, count, changes;
  };
  const fieldcase cases[] = {{41, 40, 120, 300}, {42, 32, 700, 300}, {43, 90, 900, 200}};
  const int32_t templates[] = {body(1, 1), body(2, 2), body(3, 3), body(3, 1), body(1, 3), body(2, 3), -1};
  static int32_t cover[MAXBATWIDTH * BATROWS];
  for (const fieldcase &f : cases) {
    crowd(f.seed, f.width, f.count);
    indexbatunits();
    std::mt19937 gen(f.seed);
    auto freecell = [&] {
      for (;;) {
        batsquare *s = batcell(static_cast<int32_t>(gen() % f.width), static_cast<int32_t>(gen() % BATROWS));
        if (s->unit < 0) return s;
      }
    };
    for (int32_t k = 0; k < f.changes; k++) {
      const int32_t u = units[gen() % units.size()];
      int32_t col, row;
      const bool standing = findbatunit(u, col, row) != 0;
      const int32_t kind = static_cast<int32_t>(gen() % 5);
      SCOPED_TRACE(testing::Message() << "seed " << f.seed << ", change " << k << " (" << kind << ") of unit " << u);
      if (kind == 0 && standing) {
        setbatunit(batcell(col, row), -1);
        setbatunit(freecell(), u);
      } else if (kind == 1 && standing) {
        setbatunit(batcell(col, row), -1);
      } else if (kind == 2 && !standing) {
        setbatunit(freecell(), u);
      } else if (kind == 3 && !standing) {
        // It takes the cell of another, whose footprint may be larger or smaller.
        batsquare *s;
        do s = batcell(static_cast<int32_t>(gen() % f.width), static_cast<int32_t>(gen() % BATROWS));
        while (s->unit < 0);
        setbatunit(s, u);
      } else {
        setunitmnr(u, templates[gen() % std::size(templates)]);
      }
      ASSERT_TRUE(batcoverlive);
      for (int32_t c = -2; c < batwidth + 2; c++)
        for (int32_t r = -2; r < BATROWS + 2; r++) ASSERT_EQ(getbatunit(c, r), plainbatunit(c, r)) << c << "," << r;
      const int32_t at = plainanchor(u);
      ASSERT_EQ(findbatunit(u, col, row), at >= 0 ? 1 : 0);
      EXPECT_EQ(col, at >= 0 ? at / BATROWS : -1);
      EXPECT_EQ(row, at >= 0 ? at % BATROWS : -1);
      if (k % 25 == 0) {
        ASSERT_TRUE(batunitsagree());
        batcoverrect(-1, -1, f.width, BATROWS, cover);
        for (int32_t r = 0; r < BATROWS; r++)
          for (int32_t c = 0; c < f.width; c++) ASSERT_EQ(cover[r * f.width + c], plainbatunit(c, r));
        batcoverrect(3, 2, f.width - 5, 15, cover);
        expectcoveredbits(3, 2, f.width - 5, 15, cover);
      }
    }
    dropbatunits();
    EXPECT_FALSE(batcoverlive);
  }
}

// What the grid's lookups answer: every cell's cover and pieces both ways,
// where every unit stands, whether the index still runs after all that was
// asked, and the index's own check.
std::vector<int32_t> lookups(const std::vector<int32_t> &units) {
  std::vector<int32_t> seen;
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) {
      seen.push_back(getbatunit(c, r));
      seen.push_back(getbatterr(c, r, 0));
      seen.push_back(getbatterr(c, r, 1));
    }
  for (const int32_t u : units) {
    int32_t col, row;
    seen.push_back(findbatunit(u, col, row));
    seen.push_back(col * BATROWS + row);
    seen.push_back(batunitsindexed() ? 1 : 0);
  }
  seen.push_back(batunitsagree() ? 1 : 0);
  seen.push_back(batunitsindexed() ? 1 : 0);
  return seen;
}

// Starting the index of a round while the running one still holds the grid
// leaves it as it is; whatever a step wrote, through the index or behind
// its back, every lookup then answers as after reading the grid afresh.
TEST_F(BatFootprint, AStartedIndexAnswersAsOneReadAfresh) {
  const struct {
    const char *what;
    int32_t kind;
  } steps[] = {
      {"units stepping through the index", 0},   {"a unit cleared behind its back", 1},
      {"a unit put down behind its back", 2},    {"a unit moved behind its back", 3},
      {"a cell cleared behind its back, then taken through it", 4},
      {"a unit put down twice", 5},              {"new templates", 6},
      {"a piece falling and another put down", 7}, {"the index stopped", 8},
  };
  const int32_t templates[] = {body(1, 1), body(2, 2), body(3, 3), body(3, 1), body(1, 3), -1};
  for (const auto &step : steps)
    for (const uint32_t seed : {61u, 62u, 63u}) {
      SCOPED_TRACE(testing::Message() << step.what << ", seed " << seed);
      crowd(seed, 50, 260);
      std::mt19937 gen(seed);
      const auto anycell = [&](bool empty) {
        for (;;) {
          batsquare *s = batcell(static_cast<int32_t>(gen() % 50), static_cast<int32_t>(gen() % BATROWS));
          if ((s->unit < 0) == empty) return s;
        }
      };
      indexbatunits();
      // A round of steps through the index, then every answer asked.
      for (int32_t k = 0; k < 40; k++) {
        batsquare *from = anycell(false);
        const int32_t u = from->unit;
        setbatunit(from, -1);
        if (k % 3) setbatunit(anycell(true), u);
      }
      lookups(units);
      for (int32_t k = 0; k < 5; k++) {
        batsquare *cell = anycell(false);
        const int32_t u = cell->unit;
        switch (step.kind) {
          case 1: cell->unit = -1; break;
          case 2: {
            const int32_t v = soldier(k % 2);
            units.push_back(v);
            anycell(true)->unit = v;
            break;
          }
          case 3:
            cell->unit = -1;
            anycell(true)->unit = u;
            break;
          case 4: {
            cell->unit = -1;
            batsquare *other = anycell(false);
            const int32_t v = other->unit;
            setbatunit(other, -1);
            setbatunit(cell, v);
            break;
          }
          case 5: anycell(true)->unit = u; break;
          case 6: setunitmnr(u, templates[gen() % std::size(templates)]); break;
          case 7: {
            const int32_t p = pieces[gen() % pieces.size()];
            for (int32_t at = 0; at < batwidth * BATROWS; at++)
              if (battlefield[at].terr == p) battlefield[at].terr = -1;
            batgroundchanged();
            batsquare *s = anycell(true);
            if (s->terr < 0) s->terr = p;
            batgroundchanged();
            break;
          }
          case 8: dropbatunits(); break;
          default:
            setbatunit(cell, -1);
            setbatunit(anycell(true), u);
            break;
        }
      }
      // Read afresh, the index takes a new stamp for the pieces' answers.
      const uint32_t stamp = batterrstamp;
      indexbatunits();
      const bool readagain = batterrstamp != stamp;
      if (step.kind == 0) {
        EXPECT_FALSE(readagain);
      } else if (step.kind <= 5) {
        EXPECT_TRUE(readagain);
      }
      const std::vector<int32_t> kept = lookups(units);
      dropbatunits();
      indexbatunits();
      EXPECT_EQ(kept, lookups(units));
      dropbatunits();
    }
}

// A unit found anchored twice stops the index of the anchors; the cover,
// kept with the rows, still answers as the templates do, and hands the
// answers to the search once it can no longer tell where a unit with a new
// template stands.
TEST_F(BatFootprint, KeptCoverOfAUnitStandingTwice) {
  crowd(51, 40, 60);
  indexbatunits();
  const int32_t u = stand(soldier(0, body(2, 2)), 0, 0);
  dropbatunits();
  indexbatunits();
  int32_t at = BATROWS;
  while (battlefield[at].unit >= 0) at++;
  setbatunit(&battlefield[at], u);
  EXPECT_FALSE(batunitsindexed());
  EXPECT_TRUE(batcoverlive);
  expectsamecover();
  setunitmnr(u, body(3, 3));
  EXPECT_FALSE(batcoverlive);
  expectsamecover();
  dropbatunits();
}

// Where a unit stands as the fight first looked for it: the first cell in
// row order holding it in the unit layer, else in the piece layer; -1 none.
int32_t plainsquare(int32_t u) {
  if (u < 0) return -1;
  for (const auto layer : {&batsquare::unit, &batsquare::terr})
    for (int32_t r = 0; r < BATROWS; r++)
      for (int32_t c = 0; c < batwidth; c++)
        if (battlefield[c * BATROWS + r].*layer == u) return c * BATROWS + r;
  return -1;
}

// The pieces' answers kept while the index runs, against the templates read
// cell by cell, after each change a fight makes to the pieces: one falls,
// one is put down, one moves to another cell (each telling batgroundchanged,
// as the fight does), one takes another template; each time after every
// cell was asked both ways and every unit and piece was looked for, so that
// stale answers would be handed out.
TEST_F(BatFootprint, KeptPieceAnswersFollowFallsNewPiecesAndNewTemplates) {
  const int32_t kinds[] = {WALLPIECE, WALKPIECE, BIGPIECE, HUGEPIECE};
  struct fieldcase {
    uint32_t seed;
    int32_t width, count, changes;
  };
  const fieldcase cases[] = {{61, 40, 200, 120}, {62, 64, 800, 120}};
  for (const fieldcase &f : cases) {
    crowd(f.seed, f.width, f.count);
    indexbatunits();
    std::mt19937 gen(f.seed);
    for (int32_t k = 0; k < f.changes; k++) {
      expectsamecover();
      // Units and pieces, and numbers of units on neither layer.
      std::vector<int32_t> sought = units;
      sought.insert(sought.end(), pieces.begin(), pieces.end());
      sought.insert(sought.end(), {-1, unitlast, MAXUNITS - 1});
      for (const int32_t u : sought) {
        const int32_t at = plainsquare(u);
        int32_t col, row;
        ASSERT_EQ(findbatsquare(u, col, row), at >= 0 ? 1 : 0) << "unit " << u;
        ASSERT_EQ(col, at >= 0 ? at / BATROWS : -1) << "unit " << u;
        ASSERT_EQ(row, at >= 0 ? at % BATROWS : -1) << "unit " << u;
        bool held = false;
        for (int32_t i = 0; i < batwidth * BATROWS; i++) held = held || battlefield[i].terr == u;
        ASSERT_EQ(batpieceabsent(u), u >= 0 && !held) << "unit " << u;
      }
      const int32_t kind = static_cast<int32_t>(gen() % 4);
      SCOPED_TRACE(testing::Message() << "seed " << f.seed << ", change " << k << " (" << kind << ")");
      const int32_t at = static_cast<int32_t>(gen() % static_cast<uint32_t>(f.width * BATROWS));
      batsquare &s = battlefield[at];
      if (kind == 0 && s.terr >= 0) {
        s.terr = -1;
        batgroundchanged();
      } else if (kind == 1 && s.terr < 0) {
        pieces.push_back(piece(kinds[gen() % 4], at / BATROWS, at % BATROWS));
        batgroundchanged();
      } else if (kind == 3 && s.terr < 0) {
        // A piece moves here from its cell, as a ship's parts sail.
        const int32_t p = pieces[gen() % pieces.size()];
        for (int32_t i = 0; i < batwidth * BATROWS; i++)
          if (battlefield[i].terr == p) battlefield[i].terr = -1;
        s.terr = p;
        batgroundchanged();
      } else {
        setunitmnr(pieces[gen() % pieces.size()], kinds[gen() % 4]);
      }
    }
    expectsamecover();
    EXPECT_TRUE(batunitsagree());
    dropbatunits();
    // Without the index nobody is known to be absent.
    EXPECT_FALSE(batpieceabsent(MAXUNITS - 1));
  }
}


// A unit's anchor and footprint as batunitrect answers them, against where
// the unit first stands in row order and its template's size: for every
// unit of crowded fields, with the index running and not, and for units
// whose footprint the index has not measured for their present template
// (a template written behind the index's back, none at all).
TEST_F(BatFootprint, UnitRectanglesMatchTheTemplates) {
  const auto expectsamerect = [](int32_t u) {
    SCOPED_TRACE(testing::Message() << "unit " << u);
    int32_t c = 7, r = 7, w = 7, h = 7;
    const int32_t at = plainsquare(u);
    ASSERT_EQ(batunitrect(u, c, r, w, h), at >= 0 ? 1 : 0);
    EXPECT_EQ(c, at >= 0 ? at / BATROWS : -1);
    EXPECT_EQ(r, at >= 0 ? at % BATROWS : -1);
    EXPECT_EQ(w, at >= 0 ? unitwidth(u) : 0);
    EXPECT_EQ(h, at >= 0 ? unitheight(u) : 0);
  };
  const int32_t templates[] = {body(3, 3), body(1, 1), body(3, 1), body(1, 3), body(2, 2), -1};
  for (const uint32_t seed : {51u, 52u, 53u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    crowd(seed, 40 + 30 * static_cast<int32_t>(seed % 3), 500);
    const int32_t bare = stand(soldier(1), 0, 0);
    unittab[bare].mnr = -1;
    const int32_t away = soldier(0);
    for (const bool indexed : {false, true}) {
      SCOPED_TRACE(indexed ? "indexed" : "searched");
      if (indexed) indexbatunits();
      for (const int32_t u : units) expectsamerect(u);
      for (const int32_t u : pieces) expectsamerect(u);
      for (const int32_t u : {bare, away, -1, MAXUNITS}) expectsamerect(u);
      // Each asked twice, the second time from what the first measured.
      for (size_t i = 0; i < units.size(); i += 9)
        for (const int32_t m : templates) {
          unittab[units[i]].mnr = static_cast<int16_t>(m);
          expectsamerect(units[i]);
          expectsamerect(units[i]);
        }
      dropbatunits();
    }
  }
}

}  // namespace
