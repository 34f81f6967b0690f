#include "battle/targeting.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "battle/aoe.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/batlog.h"
#include "battle/freecells.h"
#include "battle/hit.h"
#include "battle/hitoutcome.h"
#include "battle/weapon.h"
#include "battle/weaponhit.h"
#include "classes/players.h"
#include "magic/spelltab.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/afflictions.h"
#include "units/combat.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

int32_t (*spellusefulhook)(int32_t, int32_t, int32_t) = nullptr;

constexpr char PREFIX_POLYMORPHINTO[] = "Polymorph into ";
constexpr int32_t ASSASSINRANGE = 999;
constexpr int32_t TERRAINAIMCHANCE = 25;
constexpr int32_t TERRAINRETRYCHANCE = 5;
constexpr int32_t BLINDCHANCE = 90;
constexpr int32_t FEARMORALE = 25;
constexpr int32_t FX_ACIDRESIST = fxid("acidres");

static bool onfield(int32_t col, int32_t row) { return col >= 0 && col < batwidth && row >= 0 && row < BATROWS; }
static int32_t ownerof(int32_t unr) { return unr >= 0 && unr < MAXUNITS ? unittab[unr].owner : -1; }
static int32_t ab(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }
static bool hastemplate(int32_t unr) {
  // Unsigned, a number below 0 falls above the limit as well.
  return static_cast<uint32_t>(unr) < static_cast<uint32_t>(MAXUNITS) &&
         static_cast<uint32_t>(unittab[unr].mnr) < static_cast<uint32_t>(MAXMONSTERS);
}

int32_t unitsqdist(int32_t unr, int32_t col, int32_t row, int32_t &cheb) {
  int32_t uc, ur;
  cheb = 9999;
  if (!hastemplate(unr) || !findbatsquare(unr, uc, ur)) return -1;
  const int32_t w = unitwidth(unr), h = unitheight(unr);
  int32_t best = -1;
  for (int32_t r = ur; r < ur + h; r++)
    for (int32_t c = uc; c < uc + w; c++) {
      const int32_t dc = abs(c - col), dr = abs(r - row);
      const int32_t d = dc * dc + dr * dr;
      if (best < 0 || d < best) {
        best = d;
        cheb = std::max(dc, dr);
      }
    }
  return best;
}

// Effective size of an area for scoring and the radius it is scored over.
static int32_t areasize(int32_t code) {
  if (code >= AOEBOUNCE) return (code % 100) * (code / 100 - 90);
  if (code >= AOELINE && code < AOELINE + 1000) return std::min(code - AOELINE, 4);
  if (code >= AOEBEAM) return code % 1000;
  return code;
}

constexpr int32_t MAXAREARING = 3;  // the farthest ring of cells a scored area reaches

// The score of an area that is not the whole field, by the units the cells
// around the centre hold, read through cover(col, row).
template <typename coverfn>
static int32_t scorering(int32_t unr, int32_t col, int32_t row, int32_t code, int32_t dmgtype, uint64_t wspec,
                         const coverfn &cover) {
  const int32_t owner = ownerof(unr);
  int32_t score = 0;
  const int32_t g = areasize(code);
  const int32_t o = g < 2 ? 0 : g <= 9 ? 1 : g <= 25 ? 2 : MAXAREARING;
  const int32_t w = g < 2 ? 10 : g <= 9 ? 5 * g * 114 / 512 : g <= 25 ? 5 * g / 12 : 10 * g / 49;
  const int32_t outer = std::min(10, w);
  const bool beam = code >= AOEBEAM && code < AOELINE;
  for (int32_t dr = -o; dr <= o; dr++)
    for (int32_t dc = -o; dc <= o; dc++) {
      const int32_t v = cover(col + dc, row + dr);
      if (v < 0 || itdt(v, dmgtype, wspec) || (beam && v == unr)) continue;
      const int32_t weight = std::max(abs(dc), abs(dr)) < o ? 10 : outer;
      score += aoefriends(owner, ownerof(v)) ? -weight : weight * 3 / 2;
    }
  return score;
}

namespace {

// The depth of the stillfield scopes alive.
int32_t stilldepth = 0;

// The whole-field scores worked out while the battlefield stands still, by
// the asking unit, the area and the damage type and bits of the weapon; the
// slots are reused in turn.
struct keptfieldscore {
  int32_t unr, code, dmgtype;
  uint64_t wspec;
  int32_t score;
};
constexpr int32_t KEPTFIELDSCORES = 8;
keptfieldscore keptfield[KEPTFIELDSCORES];
int32_t keptfieldcount = 0, keptfieldnext = 0;

}  // namespace

int32_t scoreareatarget(int32_t unr, int32_t col, int32_t row, int32_t code, int32_t dmgtype, uint64_t wspec) {
  if (code == AOEPICKLIVING || code == AOEPICKENEMIES) return 100;
  if (code == AOEPICKFRIENDS) return -100;
  const int32_t owner = ownerof(unr);
  int32_t score = 0;
  if (code >= AOEFIELDLIVING) {
    // The whole field scores alike from every cell, so a score asked again
    // while nothing moves is the one kept.
    if (stilldepth > 0)
      for (int32_t i = 0; i < keptfieldcount; i++) {
        const keptfieldscore &k = keptfield[i];
        if (k.unr == unr && k.code == code && k.dmgtype == dmgtype && k.wspec == wspec) return k.score;
      }
    const bool pieces = (wspec & wspecbit("targterr")) != 0;
    const int32_t friendweight = (wspec & wspecbit("onlyenemy")) ? 0 : -10;
    // The scores add up: units are met through the rows their columns hold.
    for (int32_t c = 0; c < batwidth; c++)
      for (uint32_t rows = pieces ? BATALLROWS : batunitrows(c); rows != 0; rows &= rows - 1) {
        const batsquare *s = batcell(c, std::countr_zero(rows));
        const int32_t v = pieces ? s->terr : s->unit;
        if (v < 0 || !hastemplate(v) || itdt(v, dmgtype, wspec)) continue;
        score += aoefriends(owner, ownerof(v)) ? friendweight : 15;
      }
    if (stilldepth > 0) {
      keptfield[keptfieldnext] = {unr, code, dmgtype, wspec, score};
      keptfieldnext = (keptfieldnext + 1) % KEPTFIELDSCORES;
      if (keptfieldcount < KEPTFIELDSCORES) keptfieldcount++;
    }
    return score;
  }
  return scorering(unr, col, row, code, dmgtype, wspec, getbatunit);
}

// May a unit of the owner aim at the terrain piece: not one of its own side.
static bool piecechoosable(int32_t owner, int32_t t) {
  const uint64_t f = unittab[t].flags2;
  if ((f & BONUS_ATTACKERSPIECE) && aoefriends(owner, batatt)) return false;
  if ((f & BONUS_DEFENDERSPIECE) && aoefriends(owner, batdef)) return false;
  return true;
}

namespace {

// Whether the searching unit counts each player as a friend, asked of
// aoefriends, and whether the player's units are of the side the search
// seeks, each worked out the first time a cell of that player's is met: a
// search meets every cell's owner, but only a few players.
struct sidetable {
  int32_t owner;
  bool seekfriends;
  int8_t friendof[MAXPLAYERS];  // 1 friends, 0 not, -1 not asked yet
  int8_t sought[MAXPLAYERS];    // 1 of the side sought, 0 not, -1 not asked yet

  void start(int32_t searcher, bool friendssought) {
    owner = searcher;
    seekfriends = friendssought;
    memset(friendof, -1, sizeof friendof);
    memset(sought, -1, sizeof sought);
  }
  bool friends(int32_t o) {
    if (static_cast<uint32_t>(o) >= static_cast<uint32_t>(MAXPLAYERS)) return aoefriends(owner, o);
    if (friendof[o] < 0) friendof[o] = aoefriends(owner, o) ? 1 : 0;
    return friendof[o] != 0;
  }
  bool seeks(int32_t o) {
    if (static_cast<uint32_t>(o) >= static_cast<uint32_t>(MAXPLAYERS)) return friends(o) == seekfriends;
    if (sought[o] < 0) sought[o] = friends(o) == seekfriends ? 1 : 0;
    return sought[o] != 0;
  }
};

// A candidate of a target search, with its score before the draw that every
// candidate gets and its place in the order the search visits them.
struct targetcandidate {
  int32_t unr, score, at;
};
constexpr int32_t MAXCANDIDATES = MAXBATWIDTH * BATROWS;

// The friends, enemies and template-less units of every cell of a window of
// the cover, summed from the window's top-left corner, so that an area's
// score takes four lookups instead of a walk over its cells. The three
// counts share one word, 16 bits each: a window holds at most
// MAXBATWIDTH * BATROWS cells, so no count spills into the next, and the
// four lookups of a rectangle leave each count its own (never negative)
// sum however the word borrows in between.
constexpr int32_t AREASUMS = (MAXBATWIDTH + 1) * (BATROWS + 1);
constexpr uint64_t AREAFRIEND = 1, AREAENEMY = uint64_t{1} << 16, AREABROKEN = uint64_t{1} << 32;
static_assert(MAXBATWIDTH * BATROWS < (1 << 16));
int32_t areafriends(uint64_t sum) { return static_cast<int32_t>(sum & 0xffff); }
int32_t areaenemies(uint64_t sum) { return static_cast<int32_t>((sum >> 16) & 0xffff); }
int32_t areabroken(uint64_t sum) { return static_cast<int32_t>((sum >> 32) & 0xffff); }
struct areasums {
  int32_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;
  int32_t stride = 1;  // the counts of a row of the window, with the column before it
  uint64_t counts[AREASUMS];

  uint64_t at(int32_t c, int32_t r) const { return counts[(r - r0) * stride + (c - c0)]; }

  // The counts over the cells from (ca, ra) to (cb, rb), cut to the
  // window: the cells outside it hold nobody.
  uint64_t sum(int32_t ca, int32_t ra, int32_t cb, int32_t rb) const {
    ca = std::max(ca, c0);
    ra = std::max(ra, r0);
    cb = std::min(cb, c1);
    rb = std::min(rb, r1);
    if (ca > cb || ra > rb) return 0;
    return at(cb + 1, rb + 1) - at(ca, rb + 1) - at(cb + 1, ra) + at(ca, ra);
  }

  // The counts over the cells within o of (col, row), and over those within
  // o - 1 (none when o is 0), when the first square lies inside the window,
  // which holds for nearly every area scored: the eight lookups are read
  // straight from its corner, with nothing to cut. False otherwise.
  bool square(int32_t col, int32_t row, int32_t o, uint64_t &all, uint64_t &inner) const {
    if (col - o < c0 || col + o > c1 || row - o < r0 || row + o > r1) return false;
    const uint64_t *p = counts + (row - o - r0) * stride + (col - o - c0);
    const int32_t s = stride, e = 2 * o + 1;
    all = p[e * s + e] - p[e * s] - p[e] + p[0];
    inner = o > 0 ? p[(e - 1) * s + e - 1] - p[(e - 1) * s + 1] - p[s + e - 1] + p[s + 1] : 0;
    return true;
  }

  // The cover of the window: cell (c, r) is cover[(r - wr0) * coverstride +
  // c - wc0], and whether a unit covers it bit (c - bitsleft) % 64 of word
  // (c - bitsleft) / 64 of rowbits(r). A beam leaves out its own caster.
  // Only the covered cells add to the counts, so the others are passed
  // over word by word; each cell's count is the one above it and the row's
  // run so far.
  template <typename bitsfn>
  void build(int32_t unr, bool beam, int32_t wc0, int32_t wr0, int32_t wc1, int32_t wr1, const int32_t *cover,
             int32_t coverstride, int32_t bitsleft, const bitsfn &rowbits, sidetable &sides) {
    c0 = wc0;
    r0 = wr0;
    c1 = wc1;
    r1 = wr1;
    const int32_t w = c1 - c0 + 1;
    stride = w + 1;
    std::fill(counts, counts + stride, uint64_t{0});
    const int32_t k0 = (c0 - bitsleft) / 64, k1 = (c1 - bitsleft) / 64;
    for (int32_t r = 0; r <= r1 - r0; r++) {
      const uint64_t *above = counts + r * stride;
      uint64_t *sums = counts + (r + 1) * stride;
      const int32_t *cells = cover + r * coverstride;
      const uint64_t *bits = rowbits(r0 + r);
      uint64_t run = 0;
      int32_t done = 0;  // the window's columns before this one are summed
      sums[0] = 0;
      for (int32_t k = k0; k <= k1; k++) {
        const int32_t lo = std::max(c0 - bitsleft - 64 * k, 0), hi = std::min(c1 - bitsleft - 64 * k, 63);
        const uint64_t taken = (~uint64_t{0} >> (63 - hi)) & (~uint64_t{0} << lo);
        for (uint64_t held = bits[k] & taken; held != 0; held &= held - 1) {
          const int32_t c = bitsleft + 64 * k + std::countr_zero(held) - c0;
          for (; done < c; done++) sums[done + 1] = above[done + 1] + run;
          const int32_t v = cells[c];
          if (v >= 0 && !hastemplate(v)) run += AREABROKEN;
          else if (v >= 0 && !(beam && v == unr)) run += sides.friends(unittab[v].owner) ? AREAFRIEND : AREAENEMY;
          sums[c + 1] = above[c + 1] + run;
          done = c + 1;
        }
      }
      for (; done < w; done++) sums[done + 1] = above[done + 1] + run;
    }
  }
};
areasums areas;

// The reach and weights of a scored area that is not the whole field, as
// scorering weighs it: the cells within the inner square weigh 10, those of
// the outermost ring, ring cells from the centre, the outer weight.
struct areaweights {
  int32_t ring, outer;
};
areaweights weigharea(int32_t code) {
  const int32_t g = areasize(code);
  const int32_t o = g < 2 ? 0 : g <= 9 ? 1 : g <= 25 ? 2 : MAXAREARING;
  const int32_t w = g < 2 ? 10 : g <= 9 ? 5 * g * 114 / 512 : g <= 25 ? 5 * g / 12 : 10 * g / 49;
  return {o, std::min(10, w)};
}

// scorering of a search's area through the sums: friends count against,
// enemies half as much again for. A template-less unit in reach is left to
// scorering, which stops the game on it.
template <typename coverfn>
int32_t ringscore(int32_t unr, int32_t col, int32_t row, int32_t code, areaweights aw, const coverfn &cover) {
  const int32_t o = aw.ring, outer = aw.outer;
  uint64_t all, inner;
  if (!areas.square(col, row, o, all, inner)) {
    all = areas.sum(col - o, row - o, col + o, row + o);
    inner = o > 0 ? areas.sum(col - o + 1, row - o + 1, col + o - 1, row + o - 1) : 0;
  }
  if (areabroken(all) > 0) return scorering(unr, col, row, code, DT_MAGIC, 0, cover);
  const int32_t fall = areafriends(all), eall = areaenemies(all);
  const int32_t fin = areafriends(inner), ein = areaenemies(inner);
  return -10 * fin + ein * (10 * 3 / 2) - outer * (fall - fin) + (eall - ein) * (outer * 3 / 2);
}

// The searches repeated while the battlefield stands still, kept with the
// candidates that can be chosen (see contenders); the slots are reused in
// turn.
struct searchkey {
  int32_t unr, rank, range, aoe, objmode;
  bool operator==(const searchkey &) const = default;
};
constexpr int32_t KEPTSEARCHES = 4;
struct keptsearch {
  searchkey key;
  int32_t n;  // candidates, -1 an empty slot
  int32_t m;  // of them kept
};
keptsearch kept[KEPTSEARCHES];
targetcandidate keptcandidates[KEPTSEARCHES][MAXCANDIDATES];
int32_t keptnext = 0;

// What the unit aiming last brings to its aim while the battlefield stands
// still: a unit that finds nothing useful aims again with the same weapon,
// and neither its reach nor its sight can change in between. Its sight is
// asked only when a search needs it.
struct keptaimer {
  int32_t unr = -1, kind = 0, wnr = -1;
  int32_t rangebonus = 0;
  int32_t blind = -1;  // -1 not asked yet
};
keptaimer aimer;

void forgetsearches() {
  for (keptsearch &k : kept) k.n = -1;
  keptnext = 0;
  keptfieldcount = keptfieldnext = 0;
  aimer = keptaimer{};
}

// The range bonus of the unit with the weapon, kept for the next aim while
// the battlefield stands still.
int32_t aimingbonus(int32_t unr, int32_t kind, int32_t wnr) {
  if (stilldepth == 0) return rangebonus(unr, kind, wnr);
  if (aimer.unr != unr || aimer.kind != kind || aimer.wnr != wnr)
    aimer = {unr, kind, wnr, rangebonus(unr, kind, wnr), -1};
  return aimer.rangebonus;
}

// The blindness of the unit aiming, kept like its range bonus.
int32_t aimingblindness(int32_t unr) {
  if (stilldepth == 0 || aimer.unr != unr) return blindlevel(unr);
  if (aimer.blind < 0) aimer.blind = blindlevel(unr);
  return aimer.blind;
}

// batdist from the searching unit's footprint, anchored at (uc, ur) and uw
// by uh cells, to the candidate v's, and the larger axis gap: the gaps
// between the columns and between the rows of the two give both. The
// candidate is measured as the cover that met it measures it.
int32_t candidatedist(int32_t uc, int32_t ur, int32_t uw, int32_t uh, int32_t v, int32_t &cheb) {
  int32_t vc, vr, vw, vh;
  if (!batunitrect(v, vc, vr, vw, vh)) {
    cheb = 9999;
    return -1;
  }
  const int32_t gc = std::max({0, vc - (uc + uw - 1), uc - (vc + vw - 1)});
  const int32_t gr = std::max({0, vr - (ur + uh - 1), ur - (vr + vh - 1)});
  cheb = std::max(gc, gr);
  return gc * gc + gr * gr;
}

// The candidates of a search, in row order and column order within the
// rows; the number, or -1 when the unit is not on the field.
int32_t collectcandidates(int32_t unr, int32_t rank, int32_t range, int32_t aoe, int32_t objmode,
                          targetcandidate *out) {
  int32_t uc, ur;
  if (!findbatsquare(unr, uc, ur)) return -1;
  const int32_t uw = unitwidth(unr), uh = unitheight(unr);
  // The window lies around the unit's own square, whatever its size: it
  // holds every cell in reach of a body up to three cells across, and of a
  // large candidate straddling its edge only the cells inside it count.
  const int32_t c0 = std::max(0, uc - range - 2), c1 = std::min(batwidth - 1, uc + range + 2);
  const int32_t r0 = std::max(0, ur - range - 2), r1 = std::min(BATROWS - 1, ur + range + 2);
  if (c0 > c1 || r0 > r1) return -1;
  const int64_t reach = int64_t{range} + int64_t{range} * range;
  const int32_t owner = ownerof(unr);
  static sidetable sides;
  // Friends are sought by a rank below 0, enemies by the others.
  sides.start(owner, rank < 0);
  // A whole-field area scores the same from every cell, so it is scored once.
  int32_t fieldscore = 0;
  bool fieldscored = false;
  const bool ringareas = aoe >= 2 && aoe < AOEFIELDLIVING && aoe != AOEPICKLIVING && aoe != AOEPICKENEMIES &&
                         aoe != AOEPICKFRIENDS;
  // Nothing moves during the search, so the cover of the cells, and of the
  // rings around them that scored areas reach, is read once: in place while
  // the grid keeps it, else worked out into a copy of the window. Cell (c, r)
  // is cover[(r - cr0) * coverstride + c - coverleft], and whether a unit
  // covers it bit (c - coverleft) % 64 of word (c - coverleft) / 64 of row
  // r's bits.
  static int32_t copiedcover[MAXBATWIDTH * BATROWS];
  static uint64_t copiedbits[batcoverwords(MAXBATWIDTH) * BATROWS];
  const int32_t ring = ringareas ? MAXAREARING : 0;
  const int32_t cc0 = std::max(0, c0 - ring), cc1 = std::min(batwidth - 1, c1 + ring);
  const int32_t cr0 = std::max(0, r0 - ring), cr1 = std::min(BATROWS - 1, r1 + ring);
  const int32_t *cover;
  int32_t coverstride, coverleft;
  if (batcoverlive) {
    cover = batcover + cr0 * MAXBATWIDTH;
    coverstride = MAXBATWIDTH;
    coverleft = 0;
  } else {
    batcoverrect(cc0, cr0, cc1, cr1, copiedcover, copiedbits);
    cover = copiedcover;
    coverstride = cc1 - cc0 + 1;
    coverleft = cc0;
  }
  const int32_t copiedwords = batcoverwords(cc1 - cc0 + 1);
  const auto rowbits = [&](int32_t r) {
    return batcoverlive ? batcoverbits(r) : copiedbits + (r - cr0) * copiedwords;
  };
  auto covered = [&](int32_t col, int32_t row) {
    if (col < cc0 || col > cc1 || row < cr0 || row > cr1) return -1;
    return cover[(row - cr0) * coverstride + (col - coverleft)];
  };
  bool summed = false;
  areaweights weights{0, 0};
  // A unit covering several cells is met once per cell; whether it is of
  // the side sought and its distance are asked once.
  int32_t lastv = -1, lastd = -1, lasta = 0;
  bool lastsought = false;
  int32_t n = 0;
  const bool emptycells = objmode != 0;
  // The columns of each word of a row that the search takes, alike in
  // every row.
  const int32_t k0 = (c0 - coverleft) / 64, k1 = (c1 - coverleft) / 64;
  uint64_t takenof[batcoverwords(MAXBATWIDTH) + 1];
  for (int32_t k = k0; k <= k1; k++) {
    const int32_t lo = std::max(c0 - coverleft - 64 * k, 0), hi = std::min(c1 - coverleft - 64 * k, 63);
    takenof[k - k0] = (~uint64_t{0} >> (63 - hi)) & (~uint64_t{0} << lo);
  }
  // While the grid files the cover by owner, a search for units visits only
  // the cells that owners of the side it seeks cover, the others passed over
  // word by word; the owners are asked afresh, as teams may change between
  // searches. The owners outside the slots share one, and share the answer
  // too, being nobody's friends; every cell visited is asked as before.
  // A row's cells are those of the sought slots, or when fewer slots are not
  // sought, every covered cell but theirs.
  const bool bysides = !emptycells && batcoverlive && batownersfiled();
  int32_t soughtslots[BATNOSLOT + 1], otherslots[BATNOSLOT + 1];
  int32_t nsought = 0, nother = 0;
  if (bysides)
    for (uint64_t met = batcoverslotsmet; met != 0; met &= met - 1) {
      const int32_t k = std::countr_zero(met);
      if (sides.seeks(k)) soughtslots[nsought++] = k;
      else otherslots[nother++] = k;
    }
  static const uint64_t nobits[batcoverwords(MAXBATWIDTH) + 1] = {};
  uint64_t merged[batcoverwords(MAXBATWIDTH) + 1];
  // The cells that can give a candidate, row by row from r0, the words of
  // the window's columns from k0 on: those some unit covers (of an owner
  // sought, while the grid tells), or when aiming at pieces those none
  // covers. They are marked before any is visited, so that the sums of the
  // areas need reach only around the part of the window that holds them.
  static uint64_t visit[BATROWS][batcoverwords(MAXBATWIDTH) + 1];
  int32_t vc0 = c1 + 1, vc1 = c0 - 1, vr0 = r1 + 1, vr1 = r0 - 1;
  for (int32_t r = r0; r <= r1; r++) {
    const uint64_t *bits = nobits, *dropped = nobits;
    if (bysides && nsought <= 1) {
      if (nsought == 1) bits = batownercoverbits(soughtslots[0], r);
    } else if (bysides && nother <= 1) {
      bits = rowbits(r);
      if (nother == 1) dropped = batownercoverbits(otherslots[0], r);
    } else if (bysides) {
      std::fill(merged + k0, merged + k1 + 1, uint64_t{0});
      for (int32_t i = 0; i < nsought; i++) {
        const uint64_t *slotbits = batownercoverbits(soughtslots[i], r);
        for (int32_t k = k0; k <= k1; k++) merged[k] |= slotbits[k];
      }
      bits = merged;
    } else {
      bits = rowbits(r);
    }
    uint64_t *row = visit[r - r0];
    for (int32_t k = k0; k <= k1; k++) {
      const uint64_t cells = (emptycells ? ~bits[k] : bits[k] & ~dropped[k]) & takenof[k - k0];
      row[k - k0] = cells;
      if (cells == 0) continue;
      vc0 = std::min(vc0, coverleft + 64 * k + std::countr_zero(cells));
      vc1 = std::max(vc1, coverleft + 64 * k + 63 - std::countl_zero(cells));
      vr0 = std::min(vr0, r);
      vr1 = r;
    }
  }
  for (int32_t r = vr0; r <= vr1; r++) {
    // The searched cells lie inside the window of the cover, so a row of
    // them is read straight from it, in column order.
    const int32_t rowstart = (r - cr0) * coverstride - coverleft;
    for (int32_t k = k0; k <= k1; k++) {
      for (uint64_t cells = visit[r - r0][k - k0]; cells != 0; cells &= cells - 1) {
        const int32_t c = coverleft + 64 * k + std::countr_zero(cells);
        int32_t v;
        const int32_t covering = cover[rowstart + c];
        if (objmode) {
          if (covering >= 0) continue;
          v = getbatterr(c, r, 0);
          if (v < 0 || !piecechoosable(owner, v)) continue;
          int32_t pc, pr;
          if ((unitwidth(v) > 1 || unitheight(v) > 1) && findbatsquare(v, pc, pr) &&
              getbatunit(pc + unitwidth(v) - 1, pr + unitheight(v) - 1) >= 0)
            continue;
        } else {
          v = covering;
          if (v < 0) continue;
        }
        if (v != lastv) {
          if (!hastemplate(v)) fatalexit("rt: bad m");
          lastv = v;
          lastsought = sides.seeks(unittab[v].owner);
          if (lastsought) lastd = candidatedist(uc, ur, uw, uh, v, lasta);
        }
        if (!lastsought) continue;
        const int32_t d = lastd, a = lasta;
        if (d < 0 || d > reach) continue;
        int32_t score;
        if (aoe < 2) {
          score = 1000 - 3 * a;
        } else {
          int32_t s;
          if (aoe >= AOEFIELDLIVING) {
            if (!fieldscored) fieldscore = scoreareatarget(unr, c, r, aoe, DT_MAGIC, 0);
            fieldscored = true;
            s = fieldscore;
          } else if (!ringareas) {
            s = scoreareatarget(unr, c, r, aoe, DT_MAGIC, 0);
          } else {
            if (!summed) {
              // Every area scored is centred on a cell marked for a visit,
              // so the sums need reach only its ring around them.
              weights = weigharea(aoe);
              const int32_t ac0 = std::max(0, vc0 - weights.ring), ac1 = std::min(batwidth - 1, vc1 + weights.ring);
              const int32_t ar0 = std::max(0, vr0 - weights.ring), ar1 = std::min(BATROWS - 1, vr1 + weights.ring);
              areas.build(unr, aoe >= AOEBEAM && aoe < AOELINE, ac0, ar0, ac1, ar1,
                          cover + (ar0 - cr0) * coverstride + (ac0 - coverleft), coverstride, coverleft, rowbits,
                          sides);
            }
            summed = true;
            s = ringscore(unr, c, r, aoe, weights, covered);
          }
          if (rank < 0) s = -s;
          score = s >= 1 ? 1000 + s - 3 * a : -4000 - 3 * a;
        }
        if (rank == TARGETRANK_BACKFIRST) {
          const int32_t rk = getrank(v);
          if (rk == -1) score += 400;
          else if (rk == 0) score += 200;
        }
        out[n] = {v, score, n};
        n++;
      }
    }
  }
  return n;
}

// rndstateafter for the short runs a search passes over: within one turn of
// the table only the position moves.
inline randstate passover(const randstate &s, int32_t k) {
  if (k < RANDTABSIZE - s.pos) return {s.pos + k, s.rot, s.xr};
  return rndstateafter(s, k);
}

// Every candidate gets a draw of 0..span-1, and the first of the highest
// totals of score and draw is chosen, none unless a total passes 0. A draw
// adds at most span - 1, so a candidate whose score falls short of the top
// score, or of 0, by more than that is never chosen, whatever the draws:
// the candidates are cut down to the others, in their order; how many are
// left.
int32_t contenders(targetcandidate *cand, int32_t n, int32_t span) {
  int32_t top = 0;
  for (int32_t i = 0; i < n; i++) top = std::max(top, cand[i].score);
  int32_t m = 0;
  for (int32_t i = 0; i < n; i++)
    if (cand[i].score + span - 1 >= top) cand[m++] = cand[i];
  return m;
}

// The chosen one of n candidates, of which the m contenders are given; -1
// none. The generator moves on by one draw a candidate, as if each were
// made; a draw that cannot matter, that of a candidate left out or of one
// that cannot pass the best total so far, is passed over unmade.
int32_t bestdrawn(const targetcandidate *cand, int32_t m, int32_t n, int32_t span) {
  randstate s = rndstate();
  int32_t at = 0;  // the candidate whose draw s would make next
  int32_t best = -1, bestscore = 0;
  for (int32_t j = 0; j < m; j++) {
    if (cand[j].score + span - 1 <= bestscore) continue;
    const int32_t i = cand[j].at;
    if (i != at) s = passover(s, i - at);
    const int32_t score = cand[j].score + rndfrom(s, span);
    at = i + 1;
    if (score > bestscore) {
      bestscore = score;
      best = cand[j].unr;
    }
  }
  setrndstate(passover(s, n - at));
  return best;
}

}  // namespace

stillfield::stillfield() {
  stilldepth++;
  forgetsearches();
}

stillfield::~stillfield() {
  stilldepth--;
  forgetsearches();
}

int32_t randomtarget(int32_t unr, int32_t rank, int32_t range, int32_t aoe, int32_t objmode) {
  const searchkey key{unr, rank, range, aoe, objmode};
  const bool wide = rank == TARGETRANK_BACKFIRST || rank == TARGETRANK_ANY || rank == -TARGETRANK_ANY;
  const int32_t span = wide ? 200 : 20;
  // With the debug lines on every candidate is written, so none is left
  // out and none is kept.
  const bool keep = stilldepth > 0 && debuglevel < 2;
  const targetcandidate *cand = nullptr;
  int32_t n = -1, m = -1;
  if (keep)
    for (const keptsearch &k : kept)
      if (k.n >= 0 && k.key == key) {
        n = k.n;
        m = k.m;
        cand = keptcandidates[&k - kept];
      }
  if (!cand) {
    static targetcandidate scratch[MAXCANDIDATES];
    const int32_t slot = keptnext;
    targetcandidate *into = keep ? keptcandidates[slot] : scratch;
    n = collectcandidates(unr, rank, range, aoe, objmode, into);
    if (n >= 0 && debuglevel < 2) m = contenders(into, n, span);
    cand = into;
    if (keep) {
      kept[slot] = {key, n, m};
      keptnext = (slot + 1) % KEPTSEARCHES;
    }
  }
  if (n < 0) return -1;
  int32_t best = -1;
  if (debuglevel < 2) {
    best = bestdrawn(cand, m, n, span);
  } else {
    // Every candidate's total is written, so every draw is made.
    int32_t bestscore = 0;
    for (int32_t i = 0; i < n; i++) {
      const int32_t v = cand[i].unr;
      const int32_t score = cand[i].score + rnd(span);
      logdebug2("  randomtarget: %s, score %d\n", unitname(v), score);
      if (score > bestscore) {
        bestscore = score;
        best = v;
      }
    }
  }
  if (debuglevel >= 2)
    logdebug2("randomtarget for %s (range %d, tr %d, aoe %d, mode %d) = %s\n", unitname(unr), range, rank, aoe,
              objmode, best >= 0 ? unitname(best) : "none");
  return best;
}

// Does a blessing of the mask do anything for the target.
static bool blessingadds(int32_t tgt, uint64_t mask) {
  const uint64_t spec = unitmonsterflags(tgt);
  if ((mask & ~unittab[tgt].flags2) == 0) return false;
  if ((mask & BONUS_FIREIMMUNE) && fireres(tgt) >= PROTECTED) return false;
  if ((mask & BONUS_COLDIMMUNE) && coldres(tgt) >= PROTECTED) return false;
  if ((mask & BONUS_POISONIMMUNE) && poisonres(tgt) >= PROTECTED) return false;
  if ((mask & BONUS_SHOCKIMMUNE) && shockres(tgt) >= PROTECTED) return false;
  if ((mask & BONUS_NONMAGINVUL) && (spec & SPEC_NONMAGINVUL)) return false;
  if ((mask & BONUS_ETHEREAL) && (spec & SPEC_ETHEREAL)) return false;
  if ((mask & BONUS_BLESSABLE) && (spec & SPEC_HOLY)) return false;
  return true;
}

// The weapon bits that make the target immune.
static bool bitsimmune(int32_t tgt, uint64_t ws) {
  const unit &t = unittab[tgt];
  const monster &m = montab[t.mnr];
  const uint64_t spec = unitmonsterflags(tgt);
  const uint64_t mv = gmt(tgt);
  if ((ws & wspecbit("mind")) && getmorale(tgt) > 98) return true;
  if ((ws & wspecbit("inanimate")) && (spec & SPEC_INANIMATE)) return true;
  if ((ws & WSPEC_NOTTERRAIN) && t.owner == PL_TERRAIN) return true;
  if ((ws & WSPEC_NOTIMMOBILE) && (mv & MV_IMMOBILE)) return true;
  if ((ws & wspecbit("stone")) && (ab(tgt, fxid("stonebeing")) > 0 || ab(tgt, FX_STONEKIN) > 0)) return true;
  if ((ws & wspecbit("tree")) && (monability(t.mnr, FX_FUNGUSBEING) > 0 || monability(t.mnr, fxid("fungus")) > 0))
    return true;
  if ((ws & wspecbit("affectanimal")) && !(m.spec & SPEC_ANIMAL)) return true;
  if ((ws & wspecbit("affectmale")) && (spec & SPEC_FEMALE)) return true;
  if ((ws & wspecbit("affectfemale")) && !(spec & SPEC_FEMALE)) return true;
  if ((ws & wspecbit("affecthuman")) && !(spec & SPEC_HUMAN)) return true;
  if ((ws & wspecbit("undead")) && (spec & SPEC_UNDEAD)) return true;
  if ((ws & wspecbit("affectundead")) && !(spec & SPEC_UNDEAD)) return true;
  if ((ws & wspecbit("ethereal")) && (spec & SPEC_ETHEREAL)) return true;
  if ((ws & wspecbit("drown")) && (mv & MV_WATER)) return true;
  if ((ws & wspecbit("flying")) && (mv & (MV_FLYING | MV_FLOAT))) return true;
  return false;
}

int32_t weaponuseful(int32_t unr, int32_t kind, int32_t wnr, int64_t extra, int32_t target) {
  if (wnr < 0 || wnr >= MAXWEAPONS) return USE_NOWEAPON;
  const weapon &w = weapontab[wnr];
  if (target < 0) {
    target = randomtarget(unr, w.trgrank, w.range + rangebonus(unr, kind, wnr), w.aoe,
                          (w.wspec & wspecbit("targterr")) ? 1 : 0);
    if (target < 0) return USE_NOTARGET;
  }
  if (unittab[target].hp < 1) return USE_NOHP;
  if (!hastemplate(target)) fatalexit("wiu: bad mnr");
  const unit &t = unittab[target];
  const uint64_t spec = unitmonsterflags(target);
  const uint64_t mask = static_cast<uint64_t>(extra) | static_cast<uint64_t>(w.dmg);
  switch (w.dmgtype) {
    case DT_FIRE:
      if (fireres(target) >= PROTECTED) return USE_RESISTED;
      break;
    case DT_COLD:
      if (coldres(target) >= PROTECTED) return USE_RESISTED;
      break;
    case DT_SHOCK:
      if (shockres(target) >= PROTECTED) return USE_RESISTED;
      break;
    case DT_POISON:
      if (poisonres(target) >= PROTECTED) return USE_RESISTED;
      break;
    case DT_ACID:
      if (ab(target, FX_ACIDRESIST) >= PROTECTED) return USE_RESISTED;
      break;
    case DT_FEAR:
      if (getmorale(target) > FEARMORALE || (t.flags & UST_PANICKED)) return USE_RESISTED;
      break;
    case DT_AFFLICT:
      if ((mask & ~unitstatusflags(target)) == 0 || affimmune(target, mask)) return USE_RESISTED;
      break;
    case DT_BLESS:
      if (!blessingadds(target, mask)) return USE_RESISTED;
      break;
    case DT_CHARM:
    case DT_ENSLAVE:
      if (spec & SPEC_CHARMRES) return USE_RESISTED;
      break;
    case DT_POLYMORPH:
      if (strncmp(w.name, PREFIX_POLYMORPHINTO, strlen(PREFIX_POLYMORPHINTO)) != 0) fatalexit("bad polymorph");
      if (indexedmn2n(w.name + strlen(PREFIX_POLYMORPHINTO), 0) == t.mnr) return USE_RESISTED;
      break;
    case DT_SLEEP:
      if ((unitstatusflags(target) & UST_ASLEEP) || (spec & SPEC_SLEEPRES)) return USE_RESISTED;
      break;
    case DT_SUMMON: {
      const int32_t m = summonedmonster(w.name, batsea);
      if (m < 0) logdebug1("bad dt_summon: %s\n", w.name);
      else if (battlesummons[m] == -1) return USE_SUMMONBLOCKED;
      break;
    }
    case DT_MIRROR:
      if (getextraability(unr, FX_MIRRORIMAGES) >= std::max<int64_t>(extra, 1)) return USE_RESISTED;
      break;
    case DT_BANISH:
      if (ib(target) == 0) return USE_RESISTED;
      break;
    case DT_ANIMATE: {
      const int32_t m = t.owner != PL_TERRAIN ? -1
                        : extra == 2         ? animatemushroom(target)
                        : extra == 1         ? animatetree(target)
                                             : -1;
      if (m < 0) return USE_RESISTED;
      break;
    }
    case DT_HEAL:
      if (t.hp > getmaxhp(target) / 2) return USE_HEALTHY;
      break;
    default:
      break;
  }
  if (bitsimmune(target, w.wspec)) return USE_UNAFFECTED;
  return 1;
}

// The unit's own cell, one column right and one row down into a wider or
// taller body.
static void owncell(int32_t unr, int32_t uc, int32_t ur, int32_t &col, int32_t &row) {
  col = uc + (unitwidth(unr) > 1 ? 1 : 0);
  row = ur + (unitheight(unr) > 1 ? 1 : 0);
}

struct aimrequest {
  int32_t unr, spell, wnr, kind;
  int64_t damage;
  int32_t range, aoe, objmode;
};

// How useful striking the target would be.
static int32_t usefulness(const aimrequest &q, int32_t target) {
  if (q.spell >= 0) return spellusefulhook ? spellusefulhook(q.unr, q.spell, target) : 0;
  if (weapontab[q.wnr].wspec & wspecbit("mind")) return weaponuseful(q.unr, q.kind, q.wnr, q.damage, target);
  return 1;
}

// A random cell of the unit's body.
static void randombodycell(int32_t v, int32_t &col, int32_t &row) {
  findbatsquare(v, col, row);
  const int32_t w = unitwidth(v), h = unitheight(v);
  if (w > 1 || h > 1) {
    col += rnd(w);
    row += rnd(h);
  }
}

// The cell by the area code and the target rank, and its usefulness.
static int32_t aim(const aimrequest &q, int32_t uc, int32_t ur, int32_t &col, int32_t &row, int32_t &ascore) {
  const weapon &w = weapontab[q.wnr];
  const int32_t owner = ownerof(q.unr);
  const int32_t toward = aoefriends(owner, batatt) ? 1 : -1;
  col = row = -1;
  if (q.aoe >= AOEFIELDLIVING && q.aoe <= AOEFIELDALL) {
    owncell(q.unr, uc, ur, col, row);
    ascore = scoreareatarget(q.unr, col, row, q.aoe, w.dmgtype, w.wspec);
    if (ascore <= 0) return 0;
    const int32_t t = randomtarget(q.unr, TARGETRANK_ANY, WHOLEFIELDRANGE, q.aoe, q.objmode);
    return t < 0 ? 0 : usefulness(q, t);
  }
  if (q.aoe == AOEPICKLIVING || q.aoe == AOEPICKFRIENDS || q.aoe == AOEPICKENEMIES) {
    owncell(q.unr, uc, ur, col, row);
    const int32_t rank = q.aoe == AOEPICKFRIENDS ? -TARGETRANK_ANY : TARGETRANK_ANY;
    const int32_t t = randomtarget(q.unr, rank, WHOLEFIELDRANGE, q.aoe, q.objmode);
    return t < 0 ? 0 : usefulness(q, t);
  }
  if (q.aoe == AOERING) {
    col = uc;
    row = ur;
    const int32_t t = randomtarget(q.unr, TARGETRANK_ANY, 1, q.aoe, q.objmode);
    return t < 0 ? 0 : usefulness(q, t);
  }
  const int32_t rank = w.trgrank;
  if (rank == TARGETRANK_SELF) {
    owncell(q.unr, uc, ur, col, row);
    return usefulness(q, q.unr);
  }
  if (rank == TARGETRANK_EDGE || rank == TARGETRANK_EDGESIEGE) {
    col = rnd(rank == TARGETRANK_EDGESIEGE && batsiege ? std::max(1, batwidth / 2 - 2) : batwidth);
    row = rnd(100) < 50 ? rnd(4) : BATROWS - 4 + rnd(4);
    return usefulness(q, -1);
  }
  if (rank == TARGETRANK_FRONT) {
    col = uc + toward * (q.range > 1 ? 1 + rnd(q.range) : 1);
    row = q.range < 1 ? ur : ur - q.range + rnd(2 * q.range);
    col = std::clamp(col, 0, batwidth - 1);
    row = std::clamp(row, 0, BATROWS - 1);
    return usefulness(q, -1);
  }
  if (rank == TARGETRANK_REAR) {
    // Units in the back rows are sought, never pieces.
    const int32_t t = randomtarget(q.unr, TARGETRANK_BACKFIRST, q.range, q.aoe, 0);
    if (t < 0) return 0;
    findbatsquare(t, col, row);
    row = std::clamp(row + rnd(3) - 1, 0, BATROWS - 1);
    col = std::clamp(col + toward, 0, batwidth - 1);
    return usefulness(q, t);
  }
  const int32_t t = randomtarget(q.unr, rank, q.range, q.aoe, q.objmode);
  if (t < 0) return 0;
  randombodycell(t, col, row);
  return usefulness(q, t);
}

// A blind unit strikes a cell next to the one it meant, never its own.
static void blindaim(const aimrequest &q, int32_t &col, int32_t &row) {
  const int64_t reach = int64_t{q.range} + int64_t{q.range} * q.range;
  int32_t nc = col, nr = row;
  for (int32_t t = 0; t < BLINDTRIES; t++) {
    const int32_t d = t < 10 ? 1 : 2;
    nc = col + rnd(2 * d + 1) - d;
    nr = row + rnd(2 * d + 1) - d;
    // A cell off the field may be taken: the strike then goes astray.
    int32_t cheb;
    if (t < 50 && unitsqdist(q.unr, nc, nr, cheb) > reach) continue;
    if (getbatunit(nc, nr) == q.unr) continue;
    battlelogline(q.unr, BATLOG_NOUNIT, BATLOG_RESULT, "blindness made attack target another square");
    col = nc;
    row = nr;
    return;
  }
  logdebug1("*** too many blindness rerolls %s %d %d\n", unitname(q.unr), nc, nr);
  col = nc;
  row = nr;
}

static void scatter(int32_t uc, int32_t &col, int32_t &row) {
  if (col > uc) col += rnd(2);
  else if (col < uc) col -= rnd(2);
  else col += rnd(3) - 1;
  row += rnd(3) - 1;
  col = std::clamp(col, 0, batwidth - 1);
  row = std::clamp(row, 0, BATROWS - 1);
}

int32_t gettargetsq(int32_t unr, int32_t spell, int32_t wnr, int32_t kind, int64_t damage, int32_t &col,
                    int32_t &row) {
  col = row = -1;
  if (spell >= 0) {
    const spelldef &s = spelltab[spell];
    if (((s.spec & SPELL_NOTATSEA) && batsea) || ((s.spec & SPELL_NOTUNDERGROUND) && batcaveplane)) return 0;
    wnr = s.wnr;
  }
  if (wnr < 0 || wnr >= MAXWEAPONS) return 0;
  int32_t uc, ur;
  if (!findbatsquare(unr, uc, ur)) return 0;
  const weapon &w = weapontab[wnr];
  aimrequest q{unr, spell, wnr, kind, damage, w.range + aimingbonus(unr, kind, wnr), w.aoe, 0};
  if (kind == KIND_ASSASSIN) q.range = ASSASSINRANGE;
  if (q.aoe == AOEFIELDALL && (w.wspec & wspecbit("onlyenemy"))) q.aoe = AOEPICKENEMIES;
  if (q.aoe == AOEPICKENEMIES && (w.wspec & WSPEC_NOTTERRAIN)) q.aoe = AOEPICKLIVING;
  if (w.wspec & wspecbit("targterr")) q.objmode = !(w.wspec & WSPEC_TERRCHANCE) || rnd(100) < TERRAINAIMCHANCE;

  int32_t ascore = 0;
  int32_t useful = aim(q, uc, ur, col, row, ascore);
  // Aim again, at terrain pieces, when nothing useful was found.
  if (useful < 1 && !q.objmode && (w.wspec & WSPEC_TERRRETRY) &&
      (!(w.wspec & WSPEC_TERRCHANCE) || rnd(100) < TERRAINRETRYCHANCE)) {
    logdebug1("gettargetsq maybe retry with terr target\n");
    if (!(w.wspec & wspecbit("drain")) || unittab[unr].hp < 2 * getmaxhp(unr)) {
      q.objmode = 1;
      useful = aim(q, uc, ur, col, row, ascore);
    }
  }
  // A sure strike is not thrown off by blindness either.
  if (q.range > 0 && aimingblindness(unr) > 1 && rnd(100) < BLINDCHANCE && onfield(col, row) &&
      getbatunit(col, row) != unr && !(w.wspec & WSPEC_SURESTRIKE))
    blindaim(q, col, row);
  if ((w.wspec & wspecbit("scatter")) && onfield(col, row)) scatter(uc, col, row);
  if (debuglevel >= 2 && spell >= 0)
    logdebug2("gettargetsq %s [%s] at %d,%d (useful %d, asc %d)\n", unitname(unr), spelltab[spell].name, col, row,
              useful, ascore);
  else if (debuglevel >= 2)
    logdebug2("gettargetsq %s [%s] at %d,%d (useful %d, tr %d)\n", unitname(unr), w.name, col, row, useful,
              w.trgrank);
  return useful;
}
