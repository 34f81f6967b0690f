#include "units/strength.h"

#include <algorithm>

#include "battle/weapon.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/folindex.h"
#include "units/movetype.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"

// Abilities of the score without a keyword.
constexpr int32_t FX_MIRRORSLOT = 83;  // extra ability: mirror images left
constexpr int32_t FX_MIRRORUSED = 84;
constexpr int32_t FX_STRENGTHAURA = 238;
constexpr int32_t FX_PETRIAURA = fxid("petriaura");
constexpr int32_t FX_SEDUCEAURA = fxid("seduceaura");

// Auras that hurt whoever comes near: hit points times value over divisor.
struct aura {
  int32_t id, divisor;
};
constexpr aura auras[] = {
    {fxid("fireaura"), 10},  {fxid("acidblood"), 75},  {FX_STRENGTHAURA, 10},    {fxid("shockaura"), 10},
    {fxid("coldaura"), 10},  {fxid("slimeshield"), 10}, {fxid("trample"), 10},   {fxid("poisonaura"), 20},
    {fxid("desolcloud"), 20}, {fxid("varregen"), 13},   {fxid("combustionaura"), 10}, {fxid("confusionaura"), 3},
};

// Multipliers (percent) of the score by attribute bit, in order.
struct bodyfactor {
  uint64_t bit;
  int32_t percent;
};
constexpr bodyfactor bodyfactors[] = {
    {SPEC_SHIELD, 110}, {SPEC_LARGESHIELD, 120}, {SPEC_MAGICSHIELD, 130},
    {SPEC_ETHEREAL, 300}, {SPEC_BADSIGHT, 80},   {SPEC_CLUMSY, 60},
};

constexpr uint64_t SPEC_FEARSOME = bit(29);  // fear works even at value 0
constexpr uint64_t WS_NOSTR = wspecbit("nostr");
constexpr uint64_t WS_AN = wspecbit("an");
// Weapons that feed on their victims.
constexpr uint64_t soulhungry[] = {wspecbit("drain"), wspecbit("mutate"), wspecbit("replicate"), wspecbit("ghoulify"),
                                   wspecbit("dispossess")};
constexpr int32_t WEAPON_SHOCKWAVE = 819;  // a follow-up worth 20
constexpr int32_t WEAPON_BURN = 35;        // a follow-up worth half its damage, at most 15
constexpr int32_t MAXATTACKVALUE = 75;
constexpr int32_t MAXAREA = 10;

static int32_t clampi(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Magic paths whose spells are worth less in a fight.
static int32_t spellvalue(int64_t path, int64_t level) {
  if (level <= 0) return 0;
  const int32_t full = level == 1 ? 25 : level == 2 ? 60 : 150;
  if (path == 18) return full / 2;
  static constexpr int64_t weaker[] = {12, 13, 14, 15, 20, 25, 31, 32, 33, 34, 55, 58, 59};
  for (int64_t p : weaker)
    if (path == p) return full * 3 / 4;
  return full;
}

// What one attack slot adds.
static int32_t attackvalue(const monattack &a) {
  if (isspellkind(a.kind)) return spellvalue(a.wnr, a.nbr);
  if (a.wnr >= MAXWEAPONS) return 0;
  const weapon &w = weapontab[a.wnr];
  // Damage over the weapon's area, capped.
  const int32_t area = clampi(w.aoe % 1000, 1, MAXAREA);
  int32_t v = 5;
  if (w.dmgtype <= DT_ACID) {
    v = (w.wspec & WS_NOSTR) ? 0 : static_cast<int32_t>(a.nbr);
    if (w.dmgtype == DT_FEAR) v /= 2;
    if (w.wspec & WS_AN) v += 2;
  }
  v += static_cast<int32_t>(w.dmg) * area;
  const int32_t m = v < MAXATTACKVALUE ? v : MAXATTACKVALUE;
  // Follow-up and soul-hungry weapons.
  int32_t f = w.next == -1 ? 0 : w.next == WEAPON_SHOCKWAVE ? 20 : 3;
  if (w.next == WEAPON_BURN) f = w.nextdmg / 2 < 15 ? static_cast<int32_t>(w.nextdmg / 2) : 15;
  for (uint64_t b : soulhungry)
    if (w.wspec & b) f += v < 20 ? v : 20;
  if (area > 1 && f > 0) f += area * f / 2;
  // A ranged bonus attack counts a quarter more, a special melee attack not at
  // all.
  if (a.kind == 5) return f + m * 5 / 4;
  if (a.kind == 8) return 0;
  return f + m;
}

int32_t unitstrength(int32_t unr, int32_t mnr, int32_t hp) {
  if (mnr == -1 && unr >= 0 && unr < MAXUNITS) mnr = unittab[unr].mnr;
  if (hp <= 0 || mnr < 0 || mnr >= MAXMONSTERS) return 0;
  const monster &t = montab[mnr];
  const bool real = unr >= 0 && unr < MAXUNITS;
  // A ship is carried, not counted.
  if (monability(mnr, fxid("ship")) >= 1) return 1;
  // Hit points, worth more the better the armour a real unit wears.
  const uint64_t attr = real ? unitmonsterflags(unr) : t.spec;
  const uint64_t status = real ? unitstatusflags(unr) : 0;
  // Wide: a unit's armour, which its blessings and extra abilities add to,
  // may be far beyond any template's.
  int64_t s = (int64_t{real ? getarmor(unr) : 0} * 40 + 100) * hp / 100;
  // Regeneration, resistances and invulnerability.
  if (attr & SPEC_REGENERATION) s = s * 140 / 100;
  if (attr & SPEC_PIERCERES) s = s * 12 / 10;
  if (attr & SPEC_BLUNTRES) s = s * 11 / 10;
  if (attr & SPEC_SLASHRES) s = s * 11 / 10;
  if (attr & (SPEC_INVUL | SPEC_NONMAGINVUL)) s += 200;
  // Fear and the auras that hurt whoever comes near.
  const int32_t fear = monability(mnr, fxid("fear"));
  s += 50 * ((attr & SPEC_FEARSOME) && fear < 1 ? 1 : fear);
  for (const aura &a : auras) s += hp * monability(mnr, a.id) / a.divisor;
  const int32_t seduce = monability(mnr, FX_SEDUCEAURA);
  s += hp * (monability(mnr, FX_PETRIAURA) + 3 * (seduce < 4 ? seduce : 4));
  // Mirror images still to come.
  if (real) {
    const unit &u = unittab[unr];
    int32_t z = 0;
    for (int32_t i = 0; i < MAXUFX && u.ufx[i] != 0; i++)
      if (u.ufx[i] == FX_MIRRORSLOT) {
        z = u.ufxval[i];
        break;
      }
    if (z > 0) {
      const int32_t x = monability(mnr, fxid("revertmirror")) * 60;
      s = unitability(unr, FX_MIRRORUSED, FXSUM, nullptr, 0, nullptr) / 3 < z ? s + x : (s + x) / 2;
    }
  }
  // Awe keeps blows away.
  if (monability(mnr, fxid("awe")) > 0) s += s / 7;
  // Every attack before the list ends.
  for (const monattack &a : t.weapons) {
    if (a.kind < 1 || a.wnr < 0) break;
    s += attackvalue(a);
  }
  // Body kinds, a curse and poor sight.
  for (const bodyfactor &b : bodyfactors)
    if (attr & b.bit) s = s * b.percent / 100;
  if (status & UST_CURSED) s -= s / 8;
  if ((status & UST_LOSTEYE && status & UST_LOSTEYE2) || (status & UST_BLIND)) s /= 2;
  return static_cast<int32_t>(std::clamp<int64_t>(s, 0, MAXUNITSTRENGTH));
}

static bool livingon(const unit &u, int32_t x, int32_t y) { return u.hp > 0 && u.x == x && u.y == y; }
// Does the unit's owner stand with the player (-1: with everyone).
static bool allied(const unit &u, int32_t player) { return player == -1 || (player < MAXPLAYERS && sameteam(u.owner, player)); }

int32_t armystrength(int32_t player, int32_t x, int32_t y, int32_t fortified) {
  if (!onmap(x, y) || squnits[x][y] == 0) return 0;
  // The side's living units, as shooters (range 4 and up, or spells) or not.
  int32_t sum = 0, ranged = 0, melee = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (!livingon(s, x, y) || !allied(s, player)) continue;
    sum += unitstrength(u, -1, s.hp);
    if (hasrangeatleast(u, 4, 1)) ranged++;
    else melee++;
  }
  // Walls and gates shelter the shooters.
  if (fortified) {
    const int32_t fort = sqfort(x, y);
    sum += 10 * ranged;
    if (fort & fortbit("woodengate")) sum += clampi(10 * ranged, 0, 50);
    if (fort & fortbit("irongate")) sum += clampi(20 * ranged, 0, 100);
    if (fort & fortbit("enchantedgate")) sum += clampi(30 * ranged, 0, 150);
  }
  // The fewer shooters among the others, the less the army counts.
  if (ranged + melee == 0) return 0;
  if (melee > 10 * ranged) return sum * 40 / 100;
  if (melee > 5 * ranged) return sum * 60 / 100;
  return sum * 80 / 100;
}

int32_t seenarmystrength(int32_t viewer, int32_t x, int32_t y) {
  if (!onmap(x, y)) return 0;
  // The viewer's own units count as they are; another side's as the template
  // they show, with no more hit points than it has.
  int32_t sum = 0, counted = 0, ranged = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (!livingon(s, x, y) || !allied(s, viewer)) continue;
    if (s.mnr < 0 || s.mnr >= MAXMONSTERS) fatalexit("ms bad mnr");
    counted++;
    if (hasrangeatleast(u, 3, 1)) ranged++;
    if (s.owner == viewer) {
      sum += unitstrength(u, -1, s.hp);
    } else if (s.owner != -1) {
      int32_t look = getlookslike(u, viewer);
      if (look < 0 || look >= MAXMONSTERS) look = s.mnr;
      sum += unitstrength(-1, look, s.hp < montab[look].hp ? s.hp : montab[look].hp);
    }
  }
  // Walls count only for an army with shooters to man them.
  if (counted / 10 >= ranged) return sum;
  const int32_t fort = sqfort(x, y);
  if (!(fort & WALL_WALLS)) return sum;
  if (fort & (fortbit("irongate") | fortbit("enchantedgate") | fortbit("cloudgate"))) return sum * 220 / 100;
  return sum * 160 / 100;
}

int32_t comarmystrengthbymove(int32_t cnr, uint64_t mask) {
  if (cnr < 0 || cnr > comlast || comtab[cnr].unr < 0) return 0;
  const int32_t own = comtab[cnr].unr;
  int32_t sum = unitstrength(own, -1, unittab[own].hp);
  checkfollowerlinks();
  for (int32_t u = firstfollower(cnr); u >= 0 && u <= unitlast; u = nextfollower(u)) {
    const unit &s = unittab[u];
    if (s.fol != cnr || u == own || s.hp <= 0) continue;
    if (mask && (gmt(u) & mask) != mask) continue;
    sum += unitstrength(u, -1, s.hp);
  }
  return sum;
}

int32_t comarmystrength(int32_t cnr) { return comarmystrengthbymove(cnr, 0); }

int32_t armysize(int32_t player, int32_t x, int32_t y) {
  if (!onmap(x, y)) return 0;
  int32_t size = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (!livingon(s, x, y) || !allied(s, player)) continue;
    if (s.mnr < 0 || s.mnr >= MAXMONSTERS) fatalexit("isim");
    const int32_t squares = unitsquares(u);
    size += squares;
    // Phantasms it releases take room of their own.
    if (unitability(u, fxid("releasephant"), FXBEST, nullptr, 0, nullptr) > 0) {
      const int32_t images = unitability(u, FX_MIRRORSLOT, FXBEST, nullptr, 0, nullptr);
      size += 2 * (images < 5 ? images : 5);
    }
    if (gmtor(u, "isim") & (MV_IMMOBILE | MV_BATTLESLOW2)) size += 2 * squares + 1;
    if (squares > 8) size += 3;
  }
  return size;
}
