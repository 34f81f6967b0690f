/*
 * Fights one battle on a map square and leaves the square tidy afterwards. fightthefight clears
 * what units carry from earlier battles, seeds the generator, and repeats oneround until
 * winnertest names a result, the round limit is reached or batstop is set. A fight that was not
 * stopped then runs its aftermath rounds, experience and phantasm handling; the cleaning of the
 * square follows in either case. Much of the work goes through the hooks in batsteps, and a hook
 * that is not set is skipped. The parts share globals such as batround, batwinner and battlelist,
 * and batatt, batdef and batseed must be set before fightthefight is called.
 */
#include "battle/fightloop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/hit.h"
#include "battle/hitoutcome.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/ritualcosts.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/checker.h"
#include "units/combat.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/strength.h"
#include "units/unitflags.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/squares.h"
#include "world/terrain.h"

// Milliseconds handed to the display for a round; fightthefight puts the old value back at its
// end, so a change made during a battle does not outlast it.
int32_t batpace = 0;
uint8_t batstop = 0;
uint8_t batreplay = 0;
// Is 1 only while oneround runs its initiative phases.
uint8_t batphaserun = 0;
int32_t attbackcount = 0, attcount = 0, defbackcount = 0, defcount = 0;
// Each range starts empty, with its minimum above its maximum, so the first column compared with
// it replaces both ends.
int32_t defminx = 9999, defmaxx = -1, attminx = 9999, attmaxx = -1;
roundsteps batsteps = {};

namespace {

constexpr uint64_t FLAGS2_BATTLEMARK = bit(35);  // cleared at the start of every fight
constexpr uint64_t FLAGS2_TWISTFATE = bit(32);
constexpr uint64_t FLAGS2_HASTED = bit(30);      // moves twice a round
constexpr int32_t FX_GATEOPENER = 117;           // the gates: they give way when opened
constexpr int32_t FX_PHANTASMLIMIT = 84;
constexpr int32_t FX_PHANTASMKIND = 87;
constexpr int32_t FX_MIRRORFORM = 85;
constexpr int32_t FX_SHIPHEART = 3;              // the ship part value of a ship's heart
constexpr int32_t GATEDAMAGE = 999;
constexpr int32_t MINDLESSMORALE = 99;
constexpr int32_t MAXXP = 9999;
constexpr int32_t STARTPHASE = 10;               // initiative phases run from here down to 0
constexpr int32_t BOATADVANCE = 10;
constexpr int32_t BOATADVANCEALONE = 22;         // when one side has no boats
constexpr int32_t BOATGATHERROUNDS = 9;
constexpr int32_t BOATGAP = 6;
constexpr int32_t SHIPSLIDE = 999;
constexpr uint64_t TERRAIN_SINKS = bit(2);       // ships on such a square sink after a battle
constexpr int32_t FORTCLASS_BONUS = 20;
constexpr int32_t FORTCLASS_BIT = fortbit("enchantedgate");  // a square fortified so helps hold the gates

int32_t ab(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

// A burrowed, swallowed or fled unit has a special value in x, so it does not count as being on
// the square.
bool livingon(int32_t u, int32_t x, int32_t y) {
  const unit &un = unittab[u];
  return un.hp >= 1 && un.x == x && un.y == y;
}

// The range check comes first, so a number that is no player is allied with nobody, not even with
// itself. Callers therefore compare for equality as well.
bool alliedwith(int32_t a, int32_t b) {
  return a >= 0 && a < MAXPLAYERS && b >= 0 && b < MAXPLAYERS && sameteam(a, b);
}

// The checksum's mixing step: two places left, xor the sign-filled top two bits.
uint32_t mixcrc(uint32_t v) { return (v << 2) ^ static_cast<uint32_t>(static_cast<int32_t>(v) >> 30); }

// The square's checksum for a debug line. The sum walks every unit and cell
// and changes nothing, so it is worked out only when the line is printed.
int32_t showncrc(int32_t x, int32_t y) { return debuglevel >= 1 ? static_cast<int32_t>(sqcrc(x, y)) : 0; }

void runfor(int32_t ms) {
  if (batsteps.display) batsteps.display(ms);
}

// Clears what a unit carries from an earlier battle.
void clearscratch(int32_t u) {
  unit &un = unittab[u];
  // This runs on every unit slot, not just those on the square, and must come before startstates,
  // which sets some of the same state again.
  resetroundstate(u);
  uint8_t *b = batbytes(u);
  b[BATZAPMARK] = 0;
  for (int32_t w = 0; w < BATRELOADWORDS; w++) un.bat[BATRELOADWORD + w] = 0;
  un.bat[BATKILLS] = 0;
  un.bat[BATMARKER] = 0;
  // Minus one means no place of death, since 0 is a real column and row.
  un.bat[BATDEATHCOL] = -1;
  un.bat[BATDEATHROW] = -1;
  un.flags2 &= ~FLAGS2_BATTLEMARK;
  // Frees the slot of leftover mirror images, so that startstates hands out a fresh count instead
  // of keeping what the last battle left.
  for (int32_t k = 0; k < MAXUFX; k++)
    if (un.ufx[k] == FX_MIRRORIMAGES) {
      un.ufx[k] = -1;
      un.ufxval[k] = 0;
    }
}

// Mirror images, twisted fate and sleepers as the fight begins.
void startstates(int32_t x, int32_t y) {
  for (int32_t u = 0; u <= unitlast; u++) {
    if (!livingon(u, x, y)) continue;
    unit &un = unittab[u];
    const int32_t images = ab(u, fxid("mirrorimages"));
    // The images go into the first slot that is free or already holds images; a unit with all
    // slots taken by other effects gets none.
    if (images >= 1)
      for (int32_t k = 0; k < MAXUFX; k++)
        if (un.ufx[k] <= 0 || un.ufx[k] == FX_MIRRORIMAGES) {
          un.ufx[k] = FX_MIRRORIMAGES;
          un.ufxval[k] = images;
          break;
        }
    if (ab(u, fxid("twistfate")) >= 1) un.flags2 |= FLAGS2_TWISTFATE;
    // Only the defending side can be caught asleep. Both rolls are made for each such unit
    // whatever its abilities or the snow, so the number of draws depends only on how many
    // defenders there are.
    if (un.owner == batdef || alliedwith(un.owner, batdef)) {
      if (rnd(100) < ab(u, fxid("sleeper"))) un.flags |= UST_ASLEEP;
      if (rnd(100) < ab(u, fxid("snowsleeper")) && issnowy(x, y)) un.flags |= UST_ASLEEP;
    }
  }
}

// Regenerating units begin the battle whole.
void healregenerators() {
  // cbl fills battlelist up to index battlelast, so the loop bound is inclusive.
  cbl(-1, 0);
  for (int32_t i = 0; i <= battlelast; i++) {
    const int32_t u = battlelist[i];
    if (unittab[u].hp < 1 || getregeneration(u) < 1) continue;
    const int32_t max = getmaxhp(u);
    if (unittab[u].hp < max) unittab[u].hp = static_cast<int16_t>(max);
  }
}

// The sieges' gates stay shut while the defenders can shoot back: whether
// they are held this round, which keeps the defenders on their own half.
bool gates(int32_t x, int32_t y) {
  bool held = false;
  // Gates can be held only in a siege and before round batcharge; without the sidearchers hook
  // they count as not held.
  if (batsiege && batround < batcharge && batsteps.sidearchers) {
    int32_t rdef = 0, ldef = 0, ratt = 0, latt = 0;
    const int32_t totaldef = batsteps.sidearchers(batdef, rdef, ldef);
    batsteps.sidearchers(batatt, ratt, latt);
    const int32_t fort = (sqfort(x, y) & FORTCLASS_BIT) ? FORTCLASS_BONUS : 0;
    // The first count weighs three times the second. With rdef 4, ldef 2 and no fort bonus, s is
    // 14, and the gates are given up only if t is above 42 and totaldef above 56. With the bonus s
    // is 34, and the bounds become 102 and 136.
    const int32_t s = 3 * rdef + ldef + fort;
    const int32_t t = 3 * ratt + latt;
    held = s > 0 && !(3 * s < t && totaldef > 4 * s);
  }
  // batgates makes the opening happen once per battle, even when the square has no gate pieces to
  // break.
  if (!held && batgates == 0) {
    batgates = 1;
    if (countwithability(-1, x, y, FX_GATEOPENER) > 0) {
      battlelogtext(0, "The gates are opened");
      // Walks the grid and not the unit list, so only gates that stand in a cell are struck.
      for (int32_t c = 0; c < batwidth * BATROWS; c++) {
        const int32_t u = battlefield[c].unit;
        if (u >= 0 && ab(u, FX_GATEOPENER) >= 1) hit(u, GATEDAMAGE);
      }
    }
  }
  return held;
}

// The movement word of the unit's kind, which alone sets its pace on the
// battleground: the speed an item or a blessing lends serves the march on
// the map, not the battle.
uint64_t kindmoves(int32_t u) {
  const int32_t m = unittab[u].mnr;
  // The kind number indexes montab, so a bad one ends the program here instead of reading outside
  // the table.
  if (m < 0 || m >= MAXMONSTERS) fatalexit("gmt");
  return montab[m].move;
}

// The slowest kinds move in rounds 3, 7, 11 and the slow ones in rounds 1, 3, 5. The slowest flag
// is tested first, so it decides for a kind that has both.
bool movesthisround(int32_t u) {
  const uint64_t mv = kindmoves(u);
  if (mv & MV_BATTLESLOW2) return (batround & 3) == 3;
  if (mv & MV_BATTLESLOW) return (batround & 1) == 1;
  return true;
}

// A fast kind has this for good, while the haste flag belongs to the single unit.
bool movesagain(int32_t u) {
  return (kindmoves(u) & (MV_FAST | MV_BATTLEFAST)) != 0 || (unittab[u].flags2 & FLAGS2_HASTED) != 0;
}

// One movement pass over a side's team; the second passes move only the fast.
void movepass(int32_t player, int32_t order, bool again, int32_t gatesheld) {
  cbl(player, order);
  const int32_t last = battlelast;
  int32_t list[MAXBATTLELIST];
  // The walk uses its own copy, because battlelist is shared and any cbl call made while a unit
  // moves would refill it under the loop.
  std::copy(battlelist, battlelist + last + 1, list);
  for (int32_t i = 0; i <= last; i++) {
    const int32_t u = list[i];
    // Tested again here because a unit listed as living may have died during an earlier unit's
    // move.
    if (unittab[u].hp < 1) continue;
    // The second pass does not ask about slowness, so a slow unit under haste still moves in it
    // during rounds when it sits out the first.
    if (again ? !movesagain(u) : !movesthisround(u)) continue;
    if (batsteps.advanceunit) batsteps.advanceunit(u, gatesheld);
    if (batsteps.makeclouds) batsteps.makeclouds(u);
    if (!again) runfor(0);
  }
}

// Both sides finish their ordinary move, attackers first, before the fast units of either side
// move again. Swapping passes would change who reaches a cell first and so the course of the
// battle.
void movement(int32_t gatesheld) {
  const auto settle = [](int32_t ms) {
    if (batsteps.settleanim) batsteps.settleanim(ms);
  };
  movepass(batatt, 2, false, gatesheld);
  settle(100);
  movepass(batdef, 3, false, gatesheld);
  settle(100);
  movepass(batatt, 2, true, gatesheld);
  settle(100);
  movepass(batdef, 3, true, gatesheld);
  settle(-1);
  runfor(batpace);
}

// The units whose effects run at the end of a round: those on the square
// and those off the grid but still in the battle.
bool inbattle(int32_t u, int32_t x, int32_t y) {
  // Hit points are not tested, so units that died on the square still reach the effects. The
  // special x values name no square, so y is ignored for them.
  const unit &un = unittab[u];
  if (un.x == x && un.y == y) return true;
  return un.x == BURROWED1 || un.x == BURROWED2 || un.x == UNITX_BANISHED || un.x == UNITX_SWALLOWED ||
         un.x == UNITX_FLED;
}

void turneffects(int32_t x, int32_t y, int32_t round) {
  // Thousands of units shown at a slow pace add up past 32 bits; the round
  // shows them for the pace at most.
  int64_t total = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    if (!inbattle(u, x, y)) continue;
    if (batsteps.turneffects) total += batsteps.turneffects(u, round);
    // Cleared after the hook, so the effects can still read this round's mark.
    batbytes(u)[BATROUNDMARK] = 0;
  }
  // With a total of 12000 and a batpace of 500 the display gets 500; the smaller value fits 32
  // bits again.
  runfor(static_cast<int32_t>(std::min<int64_t>(total, batpace)));
}

void oneround(int32_t x, int32_t y, int32_t &winner) {
  // Drawn outside the log call, so the generator advances by the same amount whether or not debug
  // lines are printed.
  const uint32_t r = rnddraw();
  if (batsteps.ranks) batsteps.ranks();
  logdebug1("warturn %d (crc %d, rand %d)\n", batround, showncrc(x, y), static_cast<int32_t>(r % 1000));
  battlelogtext(0, "Battle Round %d", batround);
  if (!humanturn) showmsg(-1, "%s", "");

  // Starvation wears down every unit once the battle has gone on too long.
  if (batround > batstarve) {
    // The damage grows by one each round: with batstarve at 50, round 51 deals 1 to each unit and
    // round 53 deals 3. The list is copied because it is shared and hit may cause it to be
    // refilled.
    battlelogtext(0, "Starvation stikes all units");
    cbl(-1, 0);
    const int32_t last = battlelast;
    int32_t list[MAXBATTLELIST];
    std::copy(battlelist, battlelist + last + 1, list);
    for (int32_t i = 0; i <= last; i++) hit(list[i], batround - batstarve);
  }
  if (batsteps.enchround) batsteps.enchround();

  // Rounds below zero come before the clash: nobody advances, and only clouds and siege tunnels
  // are worked.
  if (batround >= 0) {
    const bool held = gates(x, y);
    if (batsteps.advanceships) batsteps.advanceships();
    movement(held ? 1 : 0);
  } else {
    for (int32_t u = 0; u <= unitlast; u++) {
      if (!livingon(u, x, y)) continue;
      if (batsteps.makeclouds) batsteps.makeclouds(u);
      if (ab(u, fxid("siegetunnel")) >= 1) {
        logdebug1("  siegeburrow\n");
        if (batsteps.siegeburrow) batsteps.siegeburrow(u);
      }
    }
  }
  if (batsteps.morale) batsteps.morale();
  if (batsteps.auras) batsteps.auras();
  if (batsteps.traps) batsteps.traps();
  if (batsteps.crushall) batsteps.crushall();
  // Leaves winner untouched, so the caller still holds FIGHT_UNDECIDED and relies on batstop to
  // end its loop.
  if (batstop) return;
  // Actions are planned after movement, morale, auras and traps, so they are chosen from the
  // positions and losses those steps leave.
  if (batsteps.planactions) batsteps.planactions();
  if (batround >= 0 && batsteps.zapitems) batsteps.zapitems();
  checkbattleground();
  batphaserun = 1;
  // Eleven phases, from 10 down to 0. They all run even if one side falls in an early phase, since
  // the winner is tested only at the end of the round.
  for (int32_t phase = STARTPHASE; phase >= 0; phase--)
    if (batsteps.initiativephase) batsteps.initiativephase(phase);
  batphaserun = 0;
  checkbattleground();
  turneffects(x, y, 0);
  if (batsteps.wallsandmist) batsteps.wallsandmist(0);
  // Tested after the turn effects and the walls and mist, so deaths they cause count in this
  // round.
  winner = winnertest();
  // A round before round 0 is shown for a twentieth of the pace: 50 ms when batpace is 1000.
  runfor(batround < 0 ? batpace / 20 : batpace);
  checkbattleground();
}

// Followers of a commander slot that is gone, dead or in other hands stop following.
void followercheck() {
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    const int32_t c = un.fol;
    if (c < 0) continue;
    if (c >= MAXCOMS) fatalexit("gfol");
    // A slot above comlast is unused, so its unit is not looked up; it counts as having no
    // commander.
    const int32_t own = c <= comlast ? comtab[c].unr : -1;
    if (c > comlast || own < 0 || unittab[own].hp < 1 || unittab[own].owner != un.owner) setunitfol(un, FOL_NONE);
  }
}

void removefromworld(int32_t u) {
  unit &un = unittab[u];
  const int32_t c = unitcom(u);
  // Followers are released before the slot loses its unit, so none is left pointing at an empty
  // commander.
  if (c >= 0) {
    for (int32_t f = 0; f <= unitlast; f++)
      if (unittab[f].fol == c) setunitfol(f, FOL_NONE);
    setcomunit(c, -1);
  }
  un.hp = UNIT_REMOVED;
  // The count must drop while x, y and owner still hold their old values, which are wiped just
  // below. Units off the map fail the range test, and terrain pieces are left out of the count.
  if (un.x >= 0 && un.y >= 0 && un.x < MAPW && un.y < MAPH && squnits[un.x][un.y] >= 1 && un.owner != PL_TERRAIN)
    squnits[un.x][un.y]--;
  un.y = -1;
  setunitfol(un, -1);
  un.x = -1;
  un.owner = -1;
  un.xp = -1;
  markreleased(u);
}

// Followers who joined during the battle look for a leader of their owner.
void tagalong(int32_t x, int32_t y) {
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    // Only units that changed sides, have no leader, are no commander themselves and can move look
    // for one.
    if (!(un.flags & UST_SIDECHANGED) || un.fol >= 0 || unitcom(u) >= 0 || (gmt(u) & MV_STATIONARY)) continue;
    // grc may return a commander who does not fit, so it is asked several times; a unit that finds
    // none in TAGALONGTRIES goes on without a leader.
    for (int32_t t = 0; t < TAGALONGTRIES; t++) {
      const int32_t c = grc(x, y);
      if (c < 0) break;
      const int32_t own = comtab[c].unr;
      // The leader must have the same owner and follow nobody, which keeps chains of followers
      // from forming.
      if (own < 0 || unittab[own].owner != un.owner || unittab[own].fol >= 0 || (gmt(own) & MV_STATIONARY) ||
          (unitmonsterflags(own) & SPEC_NOLEADER))
        continue;
      setunitfol(u, c);
      logdebug1("%s tagalong %s the %s\n", unitname(u), comtab[c].name, unitname(own));
      break;
    }
  }
}

void gainexperience(int32_t x, int32_t y) {
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    // Units of either side gain, as long as they live on the square. Kinds with the mindless
    // morale value learn nothing, and experience stops at MAXXP.
    if (!livingon(u, x, y) || un.mnr < 0 || montab[un.mnr].mor == MINDLESSMORALE || un.xp >= MAXXP) continue;
    const int32_t before = getmaxhp(u);
    un.xp++;
    const int32_t after = getmaxhp(u);
    // A higher maximum is added to the current hit points and does not heal wounds: a unit at 4 of
    // 10 whose maximum rises to 11 ends at 5 of 11.
    if (after > before) un.hp = static_cast<int16_t>(un.hp + after - before);
  }
}

void takebackphantasms(int32_t x, int32_t y) {
  for (int32_t u = 0; u <= unitlast; u++) {
    if (!livingon(u, x, y)) continue;
    const int32_t v = ab(u, fxid("releasephant"));
    if (v < 1) continue;
    // The store is read again after each phantasm, so the loop ends at the limit or when no
    // matching phantasm is left on the square.
    while (ab(u, FX_STOREDPHANTASMS) < ab(u, FX_PHANTASMLIMIT)) {
      const int32_t p = randomunitonsq(x, y, FX_PHANTASMKIND, v, v);
      if (p < 0) break;
      removefromworld(p);
      unit &un = unittab[u];
      int32_t slot = -1;
      // A slot that already counts phantasms is preferred; a free one is sought only if there is
      // none, so the count stays in one slot.
      for (int32_t k = 0; k < MAXUFX && slot < 0; k++)
        if (un.ufx[k] == FX_STOREDPHANTASMS) slot = k;
      for (int32_t k = 0; k < MAXUFX && slot < 0; k++)
        if (un.ufx[k] <= 0) slot = k;
      if (slot < 0) break;
      // A newly taken slot may hold an old value, so it starts from zero and the increment below
      // makes it 1.
      if (un.ufx[slot] != FX_STOREDPHANTASMS) un.ufxval[slot] = 0;
      un.ufx[slot] = FX_STOREDPHANTASMS;
      un.ufxval[slot]++;
    }
  }
}

void revertmirrors(int32_t x, int32_t y) {
  for (int32_t u = 0; u <= unitlast; u++) {
    if (!livingon(u, x, y)) continue;
    const int32_t v = ab(u, fxid("revertmirror"));
    // Must run after takebackphantasms, because only a unit whose store is empty changes back.
    if (v < 1 || ab(u, FX_STOREDPHANTASMS) != 0) continue;
    const int32_t m = randommonbyability(FX_MIRRORFORM, v, v);
    // When no kind carries the matching value the unit keeps its present form.
    if (m >= 0) setunitmnr(u, m);
  }
}

void sinkships(int32_t x, int32_t y) {
  const square &sq = squares[x][y];
  if (!terrainhas(sq.terrain, TERRAIN_SINKS) && !(sq.spec & SQ_FLOODED)) return;
  logdebug1("killsunkenships %d,%d\n", x, y);
  for (int32_t u = 0; u <= unitlast; u++) {
    if (!livingon(u, x, y) || ab(u, FX_SHIP) < 1) continue;
    int32_t heart = -1;
    // A heart is a terrain piece on the square, and its loss stands in for the ship's. It is spent
    // at once, since livingon no longer finds it at zero hit points: with two ships and one heart,
    // the first ship stays and the second is removed.
    for (int32_t t = 0; t <= unitlast && heart < 0; t++)
      if (livingon(t, x, y) && unittab[t].owner == PL_TERRAIN && ab(t, FX_SHIPPART) == FX_SHIPHEART) heart = t;
    if (heart >= 0) {
      unittab[heart].hp = 0;
      logdebug1("find heart success: ship %s\n", unitname(u));
    } else {
      logdebug1("find heart failed: ship %s sunken\n", unitname(u));
      removefromworld(u);
    }
  }
}

void dumpstrengths(int32_t x, int32_t y, int32_t &attstr, int32_t &defstr) {
  // Measured before the first round, so the comparison at the end of fightthefight is between the
  // armies as they arrived.
  attstr = armystrength(batatt, x, y, 1);
  defstr = armystrength(batdef, x, y, 1);
  if (!dumpfights) return;
  printf("--- Attacker str %d\n", attstr);
  dumparmyteam(batatt, x, y);
  printf("--- Defender str %d\n", defstr);
  dumparmyteam(batdef, x, y);
}

}  // namespace

void seedbattle(int32_t seed) {
  // The low nine bits give the table position and bits 10 to 13 the second value. Seed 5000 gives
  // 392 before the wrap, and 4. The masks keep both from being negative even for a negative seed.
  int32_t pos = seed & 511;
  if (pos >= RANDTABSIZE) pos -= RANDTABSIZE;
  setrndstate({pos, (seed >> 10) & 15, static_cast<uint32_t>(seed)});
}

int32_t winnertest() {
  // The first living unit that matters sets the candidate, and each later one must share its owner
  // or be allied with it. If players 3 and 5 are allied and the first unit belongs to 3, the
  // result is 3. Units marked unimportant cannot keep a battle going.
  cbl(-1, 0);
  int32_t candidate = -1;
  bool any = false;
  for (int32_t i = 0; i <= battlelast; i++) {
    const int32_t u = battlelist[i];
    if (unittab[u].hp < 1 || (unitmonsterflags(u) & SPEC_UNIMPORTANT)) continue;
    const int32_t o = unittab[u].owner;
    if (!any) {
      candidate = o;
      any = true;
    } else if (o != candidate && !alliedwith(o, candidate)) {
      logdebug1("No fightwinner %d %d\n", candidate, o);
      return FIGHT_UNDECIDED;
    }
  }
  const int32_t result = any ? candidate : FIGHT_NOBODY;
  logdebug1("Fightwinner: %d\n", result);
  return result;
}

uint32_t sqcrc(int32_t x, int32_t y) {
  uint32_t result = 0;
  // A negative x skips the units and leaves a checksum of the battleground alone.
  for (int32_t i = 0; x >= 0 && i <= unitlast; i++) {
    const unit &u = unittab[i];
    if (u.hp < 1 || u.x != x || u.y != y) continue;
    // Signed fields are widened with their sign before the sum, so a negative value gives the same
    // result on every platform.
    const uint64_t s = u.flags + u.flags2 + static_cast<uint64_t>(static_cast<int64_t>(u.x)) +
                       static_cast<uint64_t>(static_cast<int64_t>(u.y)) +
                       static_cast<uint64_t>(10 * static_cast<int64_t>(u.hp)) +
                       static_cast<uint64_t>(static_cast<int64_t>(u.xp) + u.kills + u.mnr + u.owner + u.poison +
                                             u.items[0] + u.spells[0] + u.memspells[0]);
    // The slot weighs the sum by 1 to 16, so equal units in different slots can count differently:
    // slot 18 weighs 3.
    const uint64_t d = s * static_cast<uint64_t>((i & 15) + 1);
    result = (static_cast<uint32_t>(d >> 32) ^ static_cast<uint32_t>(d)) + mixcrc(result);
  }
  if (batwidth >= 1)
    for (int32_t r = 0; r < BATROWS; r++)
      for (int32_t c = 0; c < batwidth; c++) {
        // Cells of a column lie next to each other in the array, yet the walk goes row by row. The
        // order is part of the result, so turning the loops round changes the checksum.
        const batsquare &s = battlefield[c * BATROWS + r];
        const uint32_t a = static_cast<uint32_t>(s.unit);
        const uint32_t b = static_cast<uint32_t>(s.terr);
        const uint32_t uc = static_cast<uint32_t>(c);
        const uint32_t ur = static_cast<uint32_t>(r);
        uint32_t v = s.flags ^ static_cast<uint32_t>(static_cast<int32_t>(s.ground));
        uint32_t h = result;
        if (s.unit >= 0) h = (a ^ ur) * uc + mixcrc(result);
        if (s.terr >= 0) h = ((b ^ ur) * 2 + 3) * uc + mixcrc(h) + 5 * ur;
        // Rotating by one bit on odd columns and two on odd rows makes the same flags count
        // differently in neighbouring cells, without losing a bit.
        if (c & 1) v = (v << 1) | (v >> 31);
        if (r & 1) v = (v << 2) | (v >> 30);
        result = v + mixcrc(h);
      }
  return result;
}

void leavebattle(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  removefrombattlefield(unr);
  // A temporary unit leaves the world for good, while others are parked at UNITX_FLED, where
  // inbattle still finds them for the turn effects.
  if (unittab[unr].flags & UST_TEMPORARY)
    removefromworld(unr);
  else
    unittab[unr].x = UNITX_FLED;
}

int32_t fightthefight(int32_t x, int32_t y) {
  logdebug1("--- fight the fight %d,%d. so%d (output %d)---\n", x, y,
            x >= 0 && x < MAPW && y >= 0 && y < MAPH ? squares[x][y].owner : -1, batshow);
  // Set before the early returns, so a call that fights nothing does not leave the winner of the
  // last battle behind.
  batwinner = -1;
  if (x < 0 || y < 0 || x >= worldw || y >= worldh) return FIGHT_UNDECIDED;
  if (batatt < 0 || batdef < 0) {
    logdebug1("--- %d vs %d ---\n", batatt, batdef);
    return FIGHT_UNDECIDED;
  }
  const int32_t started = msclock();
  const uint8_t savedshow = batshow;
  const int32_t savedpace = batpace;

  for (int32_t u = 0; u <= unitlast; u++) clearscratch(u);
  startstates(x, y);
  int32_t attstr = 0, defstr = 0;
  dumpstrengths(x, y, attstr, defstr);
  if (batatt == batdef || alliedwith(batatt, batdef)) fatalexit("ftf: attacking own team");

  // Seeded after startstates and the strength estimate, so whatever they draw cannot shift the
  // rolls of the rounds.
  seedbattle(batseed);
  battlelogtext(0, "%s", "");
  battlelogtext(0, "A battle is commencing");
  runfor(2 * batpace);
  batround = FIRSTROUND;
  infight = 1;
  // The templates stay as they are through the fight: the summons, ruins
  // and shapes it looks up by name are found through the index of names.
  beginmonlookup();
  // These lists and the name index stay open through the aftermath too, and are closed below in
  // reverse order.
  openholdlist();
  openburrowlist();
  healregenerators();
  checkbattleground();

  int32_t winner = FIGHT_UNDECIDED;
  {
    // The world's weather holds still through the rounds: nothing in them
    // changes terrain, enchantments, the season or the seals, and a unit's
    // blows ask the snow of its square again and again (cold-blooded units
    // strike weaker on snow). Held, the answer is worked out once per
    // square; the hold still sees a square's own terrain, ground and warmth
    // change.
    const heldtempsites sites;
    const heldsearchshifts shifts;
    while (winner == FIGHT_UNDECIDED && !batstop) {
      // The index of units is built anew each round, as units have moved, died or joined since the
      // last one.
      indexbatunits();
      oneround(x, y, winner);
      if (batstop) break;
      // Ends a battle that even starvation does not settle. The winner stays undecided, but
      // batstop is not set, so the aftermath still runs.
      if (winner == FIGHT_UNDECIDED && batround >= batstarve + STARVEDROUNDS) {
        logdebug1("  no winner after round %d\n", batround);
        break;
      }
      batround++;
    }
  }

  if (!batstop) {
    logdebug1("  preeof turn effects (crc %d)\n", showncrc(x, y));
    battlelogtext(0, "Battle Aftermath");
    // winnertest may name an ally who owns the surviving units; batwinner turns that into the
    // attacker or defender, while the return value keeps the owner it found.
    if (winner == batatt || alliedwith(winner, batatt))
      batwinner = batatt;
    else if (winner == batdef || alliedwith(winner, batdef))
      batwinner = batdef;
    else
      batwinner = winner;
    for (int32_t n = 1; n <= AFTERBATTLEROUNDS; n++) {
      aftermathround = n;
      indexbatunits();
      if (batsteps.enchround) batsteps.enchround();
      if (batsteps.wallsandmist) batsteps.wallsandmist(1);
      cbl(-1, 1);
      const int32_t last = battlelast;
      int32_t list[MAXBATTLELIST];
      // Copied because both status hooks run inside the walk and the shared list may be refilled
      // by them.
      std::copy(battlelist, battlelist + last + 1, list);
      for (int32_t i = 0; i <= last; i++) {
        if (batsteps.statusescape) batsteps.statusescape(list[i]);
        if (batsteps.statusrelease) batsteps.statusrelease(list[i]);
      }
      if (batsteps.crushall) batsteps.crushall();
      turneffects(x, y, n);
      runfor(batpace / 15);
    }
    logdebug1("  preeof (crc %d)\n", showncrc(x, y));
    tagalong(x, y);
    for (int32_t u = 0; u <= unitlast; u++) resettempeffects(u);
    gainexperience(x, y);
    takebackphantasms(x, y);
    revertmirrors(x, y);
    // Comes after the steps that remove units or change owners, so links to commanders lost in the
    // battle are cut last.
    followercheck();
    logdebug1("  preeofam (crc %d)\n", showncrc(x, y));
    if (dumpfights && batwinner == batdef && attstr >= 2 * defstr && batatt < MAXHUMANSLOTS)
      printf("misguessed battle  %d vs %d at %s\n", attstr, defstr, sqname(x, y));
  }
  // A stopped fight still leaves the square as every fight does.
  dropbatunits();
  closeburrowlist();
  closeholdlist();
  endmonlookup();
  // The closing steps below run at the caller's pace, even if it was changed during the battle.
  batpace = savedpace;
  if (batsteps.enchround) batsteps.enchround();
  logdebug1("  preeofrc (crc %d)\n", showncrc(x, y));
  squares[x][y].spec &= ~SQ_INDOORS;
  // Tells the steps below that the aftermath rounds are over; it goes back to 0 once the square is
  // clean.
  aftermathround = AFTERMATHDONE;
  sinkships(x, y);
  removetempmen();
  logdebug1("  preeofrt (crc %d)\n", showncrc(x, y));
  for (int32_t u = 0; u <= unitlast; u++) {
    // In a replay the living split copies are killed; otherwise they lose the mark and stay on as
    // ordinary units.
    if (batreplay && unittab[u].hp >= 1 && (unittab[u].flags & UST_SPLITCOPY))
      killunit(u);
    else if (!batreplay)
      unittab[u].flags &= ~UST_SPLITCOPY;
  }
  logdebug1("  preeofct (crc %d)\n", showncrc(x, y));
  clearbattleground();
  // A stop request ends this battle only, so it is cleared before the next one can start.
  batstop = 0;
  infight = 0;
  logdebug1("--- eof fight fight (crc %d) winner %d ---\n", showncrc(x, y), batwinner);
  batshow = savedshow;
  batpace = savedpace;
  const int32_t took = msclock() - started;
  // Whole minutes are printed, so 90000 ms shows as 1.
  if (!batshow && took > SLOWBATTLEMS)
    logdebug1("*** Battle took %d minutes to resolve at %s\n", took / 60000, sqname(x, y));
  aftermathround = 0;
  return winner;
}
