#include "battle/deployment.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/battlestate.h"
#include "battle/deploycells.h"
#include "battle/deployside.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/checker.h"
#include "units/combat.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/climate.h"

int32_t (*setupcrchook)(int32_t x, int32_t y) = nullptr;

const int32_t middlerows[MIDDLEROWS] = {10, 10, 9, 11, 8, 12, 7, 13, 6, 14, 5, 15, 4, 16, 3, 17, 2, 18, 1, 19, 0, 19};

// One side at a time is deployed; the candidates are too many for the stack.
static deployside current;
// The side being deployed follows the other on the grid its deployment left.
static bool followingside = false;
static uint32_t sidesdeployed = 0;  // passes run by setupside

static constexpr int32_t FX_SPREAD = fxid("spread");

static int32_t ability(int32_t u, int32_t id) { return heldability(u, id); }

bool teamunit(int32_t u, int32_t p) { return sameteam(unittab[u].owner, p); }

bool defendingside(int32_t p) { return sameteam(p, batdef); }

// The units anchored on the grid, sorted, to tell the candidates still off it.
static void unitsongrid(std::vector<int32_t> &out) {
  out.clear();
  for (int32_t i = 0; i < batwidth * BATROWS; i++)
    if (battlefield[i].unit >= 0) out.push_back(battlefield[i].unit);
  std::sort(out.begin(), out.end());
}

void gathercandidates(deployside &d, int32_t x, int32_t y, int32_t seenby) {
  static std::vector<int32_t> ongrid;
  unitsongrid(ongrid);
  d.n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.x != x || s.y != y || !teamunit(u, d.p)) continue;
    if (std::binary_search(ongrid.begin(), ongrid.end(), u)) continue;
    if (seenby != -1 && !canseeunit(seenby, u, x, y)) continue;
    if (s.mnr < 0 || s.mnr >= MAXMONSTERS) fatalexit("ctr: bad mtype");
    // Outside a preview the ships already lie on the battleground.
    if (viewarmyplayer == -1 && ability(u, FX_SHIP) > 0) continue;
    if (d.n >= MAXBATTLELIST) fatalexit("sss: utk");
    deploycand &c = d.c[d.n++];
    c.unr = u;
    c.score = 0;
    c.rank = getrank(u);
    c.width = unitwidth(u);
    c.height = unitheight(u);
    c.move = gmt(u);
    c.slow = (c.move & (MV_IMMOBILE | MV_BATTLESLOW2)) != 0;
    c.placed = false;
    c.poison = ability(u, FX_POISONCLOUD);
    c.disease = ability(u, FX_DISEASECLOUD);
  }
}

void deployunit(deployside &d, int32_t i, int32_t col, int32_t row, int32_t facing) {
  deploycand &c = d.c[i];
  batsquare *s = batcell(col, row);
  s->unit = c.unr;
  s->anim[0] = s->anim[1] = 0;
  batbytes(c.unr)[BATFACING] = facing > 0 ? 1 : FACELEFT;
  c.placed = true;
  deploypassplaced(c.unr, col, row);
}

bool columnholdsunit(int32_t col) {
  if (coveredrows(col)) return true;
  for (int32_t r = 0; r < BATROWS; r++)
    if (getbatunit(col, r) >= 0) return true;
  return false;
}

int32_t anchorcolumn(const deployside &d, int32_t cursor, int32_t width) {
  return d.side == 0 ? cursor - width + 1 : cursor;
}

// How far forward a unit stands: the hardier, the better armoured and the
// shielded in front; its number breaks up equal scores, and a unit that
// spreads itself takes the score of a random one scored before it when the
// two are close.
static int32_t deployscore(const deployside &d, int32_t i) {
  const int32_t u = d.c[i].unr;
  const uint64_t spec = unitmonsterflags(u);
  int32_t s = 0;
  if (spec & SPEC_REARPOS) s -= 50;
  if (spec & SPEC_FRONTPOS) s += 50;
  if (unitstatusflags(u) & UST_DEATHWISH) s += 4 * getmaxhp(u);
  else s += 2 * unittab[u].hp;
  s += 3 * getarmor(u);
  if (spec & (SPEC_LARGESHIELD | SPEC_MAGICSHIELD)) s += 4;
  else if (spec & SPEC_SHIELD) s += 2;
  switch (u % 8) {
    case 0: s = s * 95 / 100; break;
    case 2: case 5: s = s * 105 / 100; break;
    case 4: s -= 1; break;
    case 6: s += 1; break;
    default: break;
  }
  // Units in a cloud of their own go first, where it harms the enemy.
  if (d.c[i].poison >= 2) s = 2 * s + 5;
  if (d.c[i].disease >= 2) s = 2 * s + 5;
  const int32_t spread = ability(u, FX_SPREAD);
  if (spread >= 1 && i >= 1) {
    const int32_t e = d.c[rnd(i)].score;
    if (std::abs(s - e) <= 2 * spread) s = e - (u & 3) + 1;
  }
  return s;
}

// The kinds of placement the side's battle calls for, in their order.
static void placeside(deployside &d) {
  const bool defender = defendingside(d.p);
  if (batsiege && defender) {
    deploysiegedefence(d);
    return;
  }
  if (defender) deploybattlements(d);
  if (batsiege && sameteam(d.p, batatt)) deploymissileline(d);
  if (batsea && ((d.side == 0 && batattships > 0) || (d.side == 1 && batdefships > 0))) deploydecks(d);
  deployfield(d);
}

void setupside(int32_t p, int32_t x, int32_t y, int32_t side, int32_t seenby) {
  logdebug1("setupside p%d (%d,%d) side%d, seenby %d\n", p, x, y, side, seenby);
  if (p < 0 || x < 0 || y < 0 || side < 0 || seenby < -1) return;
  // The templates stay as they are while a side deploys.
  holdmonabilities();
  deployside &d = current;
  d.p = p;
  d.side = side;
  const int32_t h = batwidth / 2;
  d.dir = side == 1 ? 1 : -1;
  d.start = side == 1 ? h + 2 : batsiege ? h - 7 : h - 4;
  d.facing = defendingside(p) ? -1 : 1;
  gathercandidates(d, x, y, seenby);

  for (int32_t i = 0; i < d.n; i++) {
    d.c[i].score = deployscore(d, i);
    if (debuglevel >= 1) logdebug1("setup: %s[%d] score %d\n", unitname(d.c[i].unr), d.c[i].unr, d.c[i].score);
  }
  std::stable_sort(d.c, d.c + d.n, [](const deploycand &a, const deploycand &b) { return a.score > b.score; });

  begindeploypass(followingside);
  sidesdeployed++;
  for (int32_t i = 0; i < d.n; i++) {
    const deploycand &c = d.c[i];
    deploypassknown(c.unr, c.move, c.poison, c.disease, c.width, c.height);
  }
  placeside(d);
  enddeploypass();
  releasemonabilities();
}

void setupsides(int32_t viewer, int32_t x, int32_t y) {
  if (debuglevel >= 1) {
    logdebug1("armydump %d,%d:\n", x, y);
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].x == x && unittab[u].y == y) dumpunit(u);
  }
  randstate peek = rndstate();
  logdebug1("rnd %d\n", static_cast<int32_t>(rnddrawfrom(peek) % 100000));
  // Every unit's armour asks whether the square is snowy; the sites that warm
  // or chill it do not change while the armies deploy, so they are read once.
  holdtempshifts();
  holdmonabilities();
  if (batambush) {
    setupside_ambush(batdef, x, y, 1, viewer);
    setupside_ambush(batatt, x, y, 0, viewer);
  } else {
    const uint32_t before = sidesdeployed;
    setupside(batdef, x, y, 1, viewer);
    followingside = sidesdeployed != before;
    setupside(batatt, x, y, 0, viewer);
    followingside = false;
  }
  releasemonabilities();
  releasetempshifts();
  if (debuglevel >= 1 && setupcrchook) logdebug1("after setup crc %d\n", setupcrchook(x, y));
}

deployside &deploybuffer() { return current; }
