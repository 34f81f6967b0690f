/*
 * Settles what happens when an army steps onto a square. beforeentersq must run before the units
 * are moved, as it notes in shared globals whether the mover saw anyone there; afterentersq reads
 * that note once the units stand on the square and its count is renewed. A negative squnits means
 * a battle is pending, a positive one an army without opposition, zero nobody.
 */
#include "movement/entersquare.h"

#include "battle/hit.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/sound.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/items.h"
#include "units/strength.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/vision.h"
#include "worldgen/planeshift.h"

int32_t ambushsqx = -1, ambushsqy = -1;
uint8_t ambushseen;

// A terrain class whose fortification keeps a garrison from being crushed.
static constexpr int32_t FORT_NOOVERRUN = 0x200;

static bool validplayer(int32_t p) { return p >= 0 && p < MAXPLAYERS; }

// Another slot on the player's team.
static bool isally(int32_t player, int32_t other) {
  return other != player && validplayer(other) && validplayer(player) && sameteam(player, other);
}

void beforeentersq(int32_t player, int32_t x, int32_t y) {
  ambushseen = 0;
  ambushsqx = x;
  ambushsqy = y;
  if (x < 0 || y < 0 || !onmap(x, y)) return;
  // A battle already pending counts as seen, so joining it cannot spring an ambush.
  if (squnits[x][y] < 0) {
    ambushseen = 1;
    return;
  }
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y))
    if (canseeunit(player, u, x, y) > 0) {
      ambushseen = 1;
      return;
    }
}

void afterentersq(int32_t player, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || !onmap(x, y)) return;
  square &sq = squares[x][y];

  // The note describes only the last square prepared, so the coordinates must match; any other
  // contested square goes to the overrun check.
  if (x == ambushsqx && y == ambushsqy && squnits[x][y] < 0 && !ambushseen) {
    // The hidden army strikes first; once sprung, a second ambush on the
    // square does not hand the first strike back.
    if (!(sq.spec & SQ_AMBUSH)) {
      sq.spec |= SQ_AMBUSH;
      const int16_t d = sq.defender;
      sq.defender = sq.attacker;
      sq.attacker = d;
    }
    sendsquarealteration(player, x, y);
    logdebug1("player %d ambushed!\n", player);
    if (validplayer(player) && (controller[player] == CTRL_HUMAN || controller[player] == CTRL_NETSELF))
      fadingmsg(SMP_AMBUSHED, "Ambushed!");
  } else if (squnits[x][y] < 0) {
    if (overrun(player, x, y) > 0) logdebug1("overrun at %s\n", sqname(x, y));
    else if (!planeshiftquiet) playfx(SMP_OVERRUN, 0);
  }

  // Read anew rather than chained to the branches above, since an overrun may have ended the
  // contest.
  if (squnits[x][y] > 0) {
    checkconqsq(x, y);
    if (validplayer(player)) {
      conquerench(player, x, y);
      killspies(player, x, y, 2);
      updatevision(player, x, y, x, y);
    }
  } else if (squnits[x][y] < 0) {
    useupapsq(player, x, y);
  }
}

int32_t overrun(int32_t player, int32_t x, int32_t y) {
  logdebug1("check overrun: p%d [%d,%d]\n", player, x, y);
  if (player < 0 || x < 0 || y < 0 || x >= scanwidth || y >= worldh) return 0;
  // Only a pending battle qualifies, and an army that was just ambushed here cannot crush its
  // ambushers.
  if (squnits[x][y] >= 0 || (squares[x][y].spec & SQ_AMBUSH) || (sqfort(x, y) & FORT_NOOVERRUN)) return 0;

  // Weigh the two sides: any ally, enemy commander or single strong enemy
  // makes it a real battle.
  static int32_t victims[MAXUNITS];
  int32_t n = 0, e = 0, strength = 0;
  int64_t ownhp = 0, enemyhp = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (s.hp <= 0) continue;
    if (s.owner == player) {
      n++;
      ownhp += s.hp;
      continue;
    }
    if (isally(player, s.owner)) return 0;
    const int32_t st = unitstrength(u, -1, s.hp);
    if (st > OVERRUN_MAXUNITSTRENGTH || unitcom(u) >= 0) return 0;
    victims[e++] = u;
    // The extra 2 per unit makes numbers count: ten enemies of strength 1 weigh 30 and can be
    // crushed, eleven weigh 33 and cannot.
    strength += st + 2;
    enemyhp += s.hp;
  }
  // The army also needs at least as many living units as the enemy, and against 40 enemy hit
  // points at least 400 of its own.
  if (e == 0 || strength > OVERRUN_MAXSTRENGTH || e > n || ownhp < OVERRUN_HPFACTOR * enemyhp) return 0;

  // The blows fall only after the walk has ended and every check has passed, so a refused overrun
  // harms nobody.
  for (int32_t i = 0; i < e; i++) {
    const int32_t u = victims[i];
    hit(u, OVERRUN_BLOW);
    // A unit that outlives the first blow and still stands here takes a second.
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) hit(u, OVERRUN_BLOW);
    resetunitfollowercount(u);
  }
  const int32_t items = dropdeaditems(x, y, 0);
  logdebug1("overrun: %d units, %d items\n", e, items);
  if (player == curplayer) {
    if (items > 0) fadingmsg(SMP_OVERRUN, "%d enemy units were overrun and %d magic item was found", e, items);
    else fadingmsg(SMP_OVERRUN, "%d enemy units were overrun", e);
  }
  return e;
}
