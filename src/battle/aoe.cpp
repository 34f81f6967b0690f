#include "battle/aoe.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "battle/battlefield.h"
#include "battle/targeting.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitstore.h"

aoecell aoelist[AOELEVELS][MAXAOE];
int32_t aoecount[AOELEVELS];

constexpr int32_t BOUNCEFAILSPERRADIUS = 4;
constexpr int32_t BOUNCEFAILS = 9;
constexpr int32_t WANDERTURN = 25;      // percent chance that a wandering beam turns
constexpr int32_t WANDERTURNGROWTH = 5; // points the second turn's chance gains each step
constexpr int32_t FIELDSOMECHANCE = 15;
constexpr float CONESPREAD = 0.4f;      // spread a cone gains for each thousand above 1999

static constexpr aoecell beamdirs[8] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

static bool onfield(int32_t col, int32_t row) { return col >= 0 && col < batwidth && row >= 0 && row < BATROWS; }

static int32_t ownerof(int32_t unr) { return unr >= 0 && unr < MAXUNITS ? unittab[unr].owner : -1; }

// The unit on the cell, else its terrain piece, else -1.
static int32_t occupant(int32_t col, int32_t row) {
  const int32_t u = getbatunit(col, row);
  return u >= 0 ? u : getbatterr(col, row, 0);
}

bool aoefriends(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || a >= MAXPLAYERS || b >= MAXPLAYERS) return false;
  if (a == b) return true;
  return playertab[a].team > 0 && playertab[a].team == playertab[b].team;
}

static bool listed(int32_t col, int32_t row, int32_t level) {
  for (int32_t i = 0; i <= aoecount[level]; i++)
    if (aoelist[level][i].col == col && aoelist[level][i].row == row) return true;
  return false;
}

void addaoe(int32_t col, int32_t row, int32_t level) {
  if (level < 0 || level >= AOELEVELS) fatalexit("addaoe");
  if (aoecount[level] >= MAXAOE - 1) {
    logwarning("*** out of aoe\n");
    return;
  }
  if (col < 0 || row < 0 || col >= batwidth) return;
  aoelist[level][++aoecount[level]] = {col, row};
}

int32_t getaoe(int32_t level) {
  if (level < 0 || level >= AOELEVELS) fatalexit("getaoe");
  return aoecount[level];
}

int32_t bestbeamdir(int32_t owner, int32_t col, int32_t row, int32_t length) {
  if (length < 1) return 0;
  int32_t best = 0, bestscore = 0;
  for (int32_t d = 0; d < 8; d++) {
    int32_t score = 0;
    for (int32_t s = 1; s <= length; s++) {
      const int32_t c = col + beamdirs[d].col * s, r = row + beamdirs[d].row * s;
      if (!onfield(c, r)) break;
      const int32_t u = getbatunit(c, r);
      if (u < 0) continue;
      const int32_t o = ownerof(u);
      score += (o >= MAXPLAYERS || owner >= MAXPLAYERS || !aoefriends(owner, o)) ? 10 : -10;
    }
    logdebug1("beamdir %d, score %d)\n", d, score);
    if (d == 0 || score > bestscore || (score == bestscore && rnd(100) < 50)) {
      best = d;
      bestscore = score;
    }
  }
  logdebug1("bestbeamdir %d, score %d (len %d)\n", best, bestscore, length);
  return best;
}

// The unit layer of the whole field, row by row, and which of its cells
// some unit covers, when the grid keeps no cover of its own.
static int32_t fieldunits[MAXBATWIDTH * BATROWS];
static uint64_t fieldcovered[BATROWS * batcoverwords(MAXBATWIDTH)];
// The cells a terrain piece may cover, row by row as fieldcovered. While
// getbatterr keeps its answers every write of a cell's piece moves its
// stamp on, so the marks made at a stamp of a kept period hold until the
// stamp moves; outside such a period they are made anew for each use.
static uint64_t fieldpieces[BATROWS * batcoverwords(MAXBATWIDTH)];
static uint32_t fieldpiecesstamp = 0;  // 0: not kept
static int32_t fieldpieceswidth = -1;

// Whether the code picks a cell of the owner o.
static bool picks(int32_t owner, int32_t code, int32_t o) {
  if (code == AOEPICKFRIENDS) return aoefriends(owner, o);
  if (code == AOEPICKLIVING) return !aoefriends(owner, o) && o != PL_TERRAIN;
  return !aoefriends(owner, o);
}

// Marks in fieldpieces every cell a piece could cover: a piece reaches at
// most one cell right of and below its anchor, so a cell with no piece
// anchored on it or up and left of it has none, and getbatterr answers none
// for it. Most cells of a field are such.
static void markpiecereach(int32_t words) {
  std::fill(fieldpieces, fieldpieces + BATROWS * words, 0);
  uint32_t left = 0;  // the rows of the column before that hold an anchor
  for (int32_t c = 0; c < batwidth; c++) {
    const batsquare *column = &battlefield[c * BATROWS];
    uint32_t here = 0;
    for (int32_t r = 0; r < BATROWS; r++)
      if (column[r].terr >= 0) here |= uint32_t{1} << r;
    uint32_t reach = here | left;
    reach = (reach | reach << 1) & BATALLROWS;
    left = here;
    for (; reach != 0; reach &= reach - 1)
      fieldpieces[std::countr_zero(reach) * words + c / 64] |= uint64_t{1} << (c % 64);
  }
}

// Cells whose unit, or terrain piece where no unit stands, the code picks.
static void pickoccupied(int32_t owner, int32_t code, int32_t level) {
  if (batwidth <= 0) return;
  // Only the cells some unit covers or some piece may cover are looked at,
  // row by row and column by column within the row. While the grid keeps
  // the cover of every cell its answers are read in place; else the units
  // of every cell are read in one pass over the anchors rather than by a
  // footprint search per cell. The answer for each player slot is worked
  // out once.
  const int32_t words = batcoverwords(batwidth);
  const bool live = batcoverlive;
  if (!live) batcoverrect(0, 0, batwidth - 1, BATROWS - 1, fieldunits, fieldcovered);
  if (!batterrkeeping || fieldpiecesstamp != batterrstamp || fieldpieceswidth != batwidth) {
    markpiecereach(words);
    fieldpiecesstamp = batterrkeeping ? batterrstamp : 0;
    fieldpieceswidth = batwidth;
  }
  bool slotpicked[MAXPLAYERS];
  for (int32_t o = 0; o < MAXPLAYERS; o++) slotpicked[o] = picks(owner, code, o);
  const uint64_t lastmask = batwidth % 64 ? (uint64_t{1} << (batwidth % 64)) - 1 : ~uint64_t{0};
  for (int32_t r = 0; r < BATROWS; r++) {
    const uint64_t *units = live ? batcoverbits(r) : fieldcovered + r * words;
    const uint64_t *pieces = fieldpieces + r * words;
    for (int32_t k = 0; k < words; k++) {
      uint64_t cells = units[k] | pieces[k];
      if (k == words - 1) cells &= lastmask;
      for (; cells != 0; cells &= cells - 1) {
        const int32_t b = std::countr_zero(cells), c = k * 64 + b;
        int32_t u = live ? getbatunit(c, r) : fieldunits[r * batwidth + c];
        if (u < 0 && ((pieces[k] >> b) & 1)) u = getbatterr(c, r, 0);
        if (u < 0) continue;
        const int32_t o = ownerof(u);
        if (o >= 0 && o < MAXPLAYERS ? slotpicked[o] : picks(owner, code, o)) addaoe(c, r, level);
      }
    }
  }
}

static void wholefield(int32_t owner, int32_t code, int32_t level) {
  if (code == AOEFIELDFRIENDS) {
    pickoccupied(owner, AOEPICKFRIENDS, level);
    return;
  }
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      if (code == AOEFIELDLIVING) {
        const int32_t t = getbatterr(c, r, 0);
        if (t < 0) continue;
        const int32_t m = unittab[t].mnr;
        if ((montab[m].spec & SPEC_INANIMATE) && monability(m, fxid("falselife")) <= 0) continue;
      } else if (code == AOEFIELDSOME && rnd(100) >= FIELDSOMECHANCE) {
        continue;
      }
      addaoe(c, r, level);
    }
}

static void ring(int32_t attacker, int32_t level) {
  int32_t col, row;
  if (attacker < 0 || !findbatsquare(attacker, col, row)) return;
  const int32_t w = unitwidth(attacker), h = unitheight(attacker);
  for (int32_t r = row - 1; r <= row + h; r++)
    for (int32_t c = col - 1; c <= col + w; c++) {
      if (!onfield(c, r) || (c >= col && c < col + w && r >= row && r < row + h) || listed(c, r, level)) continue;
      const int32_t o = occupant(c, r);
      if (debuglevel >= 1)
        logdebug1("aoecircle %s: %d,%d = %s\n", unitname(attacker), c, r, o >= 0 ? unitname(o) : "nobody");
      addaoe(c, r, level);
    }
}

// A random walk from the centre that lists each new cell it reaches and
// starts over from the centre.
static void blob(int32_t col, int32_t row, int32_t n, int32_t level) {
  int32_t c = col, r = row, counted = 0, moves = 0;
  for (;;) {
    if (!onfield(c, r) || !listed(c, r, level)) {
      if (onfield(c, r)) addaoe(c, r, level);
      c = col;
      r = row;
      if (++counted >= n) return;
    }
    if (rnd(2)) r = std::clamp(r + rnd(3) - 1, 0, BATROWS - 1);
    else c = std::clamp(c + rnd(3) - 1, 0, batwidth - 1);
    if (++moves >= AOEBLOBMOVES) return;
  }
}

// One ray from the point at the angle: the first cell not yet listed whose
// occupant is not the attacker.
static void ray(int32_t attacker, float x, float y, float angle, int32_t level) {
  const float dx = std::cos(angle), dy = std::sin(angle);
  for (;;) {
    const int32_t c = static_cast<int32_t>(std::floor(x)), r = static_cast<int32_t>(std::floor(y));
    if (!onfield(c, r)) return;
    if (!listed(c, r, level) && (attacker < 0 || occupant(c, r) != attacker)) {
      addaoe(c, r, level);
      return;
    }
    x += dx;
    y += dy;
  }
}

static void beam(int32_t attacker, int32_t col, int32_t row, int32_t code, int32_t level) {
  int32_t ac, ar;
  if (attacker < 0 || !findbatsquare(attacker, ac, ar)) {
    logdebug1("*** beam/cone from out of battle\n");
    return;
  }
  const float sx = static_cast<float>(ac) + static_cast<float>(unitwidth(attacker)) / 2;
  const float sy = static_cast<float>(ar) + static_cast<float>(unitheight(attacker)) / 2;
  float spread = 0;
  while (code >= 2 * AOEBEAM) {
    spread += CONESPREAD;
    code -= AOEBEAM;
  }
  const int32_t rays = code - AOEBEAM;
  const float aim = fastatan2(sx, sy, static_cast<float>(col) + 0.5f, static_cast<float>(row) + 0.5f);
  for (int32_t i = 0; i < rays; i++) {
    const float angle = aim + spread * 0.01f * static_cast<float>(rnd(100) - 50);
    const int32_t before = aoecount[level];
    ray(attacker, sx, sy, angle, level);
    if (aoecount[level] != before)
      logdebug1("beam %d landed on %d,%d (curang %f) (start %f,%f)\n", i, aoelist[level][aoecount[level]].col,
                aoelist[level][aoecount[level]].row, static_cast<double>(angle), static_cast<double>(sx),
                static_cast<double>(sy));
  }
}

static void line(int32_t attacker, int32_t col, int32_t row, int32_t code, int32_t level) {
  const int32_t n = code - AOELINE;
  const int32_t dir = bestbeamdir(ownerof(attacker), col, row, std::min(n, 7));
  const float angle = static_cast<float>(2 - dir) * std::numbers::pi_v<float> / 4;
  for (int32_t i = 0; i < n; i++)
    ray(attacker, static_cast<float>(col) + 0.5f, static_cast<float>(row) + 0.5f, angle, level);
}

static void wander(int32_t attacker, int32_t col, int32_t row, int32_t code, int32_t level) {
  const int32_t n = code - AOEWANDER;
  if (n < 1) return;
  int32_t dir = bestbeamdir(ownerof(attacker), col, row, std::min(n, 7));
  int32_t c = col, r = row, second = 0;
  for (int32_t i = 0; i < n; i++) {
    if (onfield(c, r)) addaoe(c, r, level);
    if (rnd(100) < WANDERTURN) {
      dir += rnd(3) - 1;
      if (rnd(100) < second) dir += rnd(3) - 1;
    }
    second += WANDERTURNGROWTH;
    dir = (dir % 8 + 8) % 8;
    c += beamdirs[dir].col;
    r += beamdirs[dir].row;
  }
}

// The units a bounce may reach from the cell within the radius.
static std::vector<int32_t> bouncecandidates(int32_t col, int32_t row, int32_t radius) {
  if (col == BURROWED1 || radius >= BOUNCEFIELDRADIUS) {
    col = batwidth / 2;
    row = BATROWS / 2;
  }
  std::vector<int32_t> out;
  for (int32_t u = 0; u <= unitlast && u < MAXUNITS; u++) {
    if (unittab[u].hp < 0) continue;
    int32_t cheb;
    const int32_t d = unitsqdist(u, col, row, cheb);
    if (d < 0) continue;
    if (radius >= BOUNCEFIELDRADIUS || d <= radius * radius) out.push_back(u);
  }
  return out;
}

static void bounce(int32_t col, int32_t row, int32_t code, int32_t level) {
  const int32_t bounces = code % 100, maxradius = code / 100 - 90;
  logdebug1("bounce: nof%d, maxdist %d\n", bounces, maxradius);
  int32_t c = col, r = row;
  for (int32_t k = 0; k < bounces; k++) {
    if (k > 0 && occupant(c, r) < 0) return;
    addaoe(c, r, level);
    if (k == bounces - 1) return;
    int32_t radius = 1, fails = 0, failsatradius = 0;
    for (;;) {
      const std::vector<int32_t> cands = bouncecandidates(c, r, radius);
      if (cands.empty()) return;
      int32_t nc, nr;
      findbatsquare(cands[static_cast<size_t>(rnd(static_cast<int32_t>(cands.size())))], nc, nr);
      if (!onfield(nc, nr)) return;
      if (!listed(nc, nr, level)) {
        c = nc;
        r = nr;
        break;
      }
      if (++fails >= BOUNCEFAILS) return;
      if (++failsatradius >= BOUNCEFAILSPERRADIUS && radius < maxradius) {
        radius++;
        failsatradius = 0;
      }
    }
  }
}

void calcaoe(int32_t attacker, int32_t col, int32_t row, int32_t code, int32_t level) {
  if (level < 0) fatalexit("calcaoe bad level");
  if (level >= AOELEVELS) {
    if (debuglevel >= 1) logdebug1("calcaoe %s (aoe %d), bad level %d\n", unitname(attacker), code, level);
    return;
  }
  if (code == 99) code = AOEBLOB99;
  aoecount[level] = -1;
  if (!onfield(col, row)) return;
  const int32_t owner = ownerof(attacker);
  if (code <= 1) {
    addaoe(col, row, level);
    if (debuglevel >= 1)
      logdebug1("calcaoe %s (aoe %d) level %d: targets %d\n", unitname(attacker), code, level, aoecount[level] + 1);
    return;
  }
  if (code >= AOEFIELDLIVING && code <= AOEFIELDALL) wholefield(owner, code, level);
  else if (code == AOEPICKFRIENDS || code == AOEPICKENEMIES || code == AOEPICKLIVING) pickoccupied(owner, code, level);
  else if (code == AOERING) ring(attacker, level);
  else if (code <= AOEBLOBMAX) blob(col, row, code, level);
  else if (code < AOEBEAM) return;
  else if (code < AOELINE) beam(attacker, col, row, code, level);
  else if (code < AOEWANDER) line(attacker, col, row, code, level);
  else if (code < AOEBOUNCE) wander(attacker, col, row, code, level);
  else bounce(col, row, code, level);
  if (debuglevel >= 1) logdebug1("calcaoe %s level %d: targets %d\n", unitname(attacker), level, aoecount[level] + 1);
}
