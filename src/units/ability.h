// The amount of an ability a unit has: its template's value, its items', its
// owner's blessings and its own extra slots, summed or the best of them; and
// the same over an army, a square or the whole map.
#pragma once
#include <cstdint>
#include <cstring>

#include "classes/players.h"
#include "units/montab.h"
#include "units/unitstore.h"

// Modes of unitability.
constexpr int32_t FXBEST = 0;  // the best single value
constexpr int32_t FXSUM = 1;   // the sum of all sources

// The unit that gave the result of the last army, square or sight search, -1 none.
extern int32_t sightunit;

// True when no item slot of the unit holds anything. Most units carry
// nothing, and then every walk over their slots can be left out. Asked
// several times for every ability and flag word, so it is read here: every
// empty slot is -1, all bits set, so the slots are empty exactly when the AND
// of their bits is all ones.
inline bool carriesnoitems(int32_t unr) {
  static_assert(sizeof unittab[0].items == 2 * sizeof(uint64_t));
  uint64_t halves[2];
  memcpy(halves, unittab[unr].items, sizeof halves);
  return (halves[0] & halves[1]) == ~uint64_t{0};
}

// Does the player hold any blessing at all; most hold none, and then no
// blessing needs to be looked for nor whether one would reach a unit. Every
// ability and flag word asks it, so it is read here.
inline bool holdsblessings(int32_t player) {
  return player >= 0 && player < MAXPLAYERS && playertab[player].blessfx[0][0] != 0;
}

// unitability of every unit with the outputs and of the units that carry
// something, have an extra slot or an owner with blessings.
int32_t fullunitability(int32_t unr, int32_t id, int32_t mode, char *namebuf, int32_t namesize, int32_t *itemout);

// namebuf (with its size) receives the monster an item names, itemout the
// contributing item; both may be null. Most units carry nothing, have no
// extra slot and an owner without blessings, and then the template's value
// is the whole answer in both modes; battles ask it hundreds of thousands of
// times, so that answer is read here, where the call costs more than it.
inline int32_t unitability(int32_t unr, int32_t id, int32_t mode, char *namebuf, int32_t namesize,
                           int32_t *itemout) {
  if (!namebuf && !itemout && id > 0 && unr >= 0 && unr <= unitlast) {
    const unit &u = unittab[unr];
    if (u.mnr >= 0 && u.mnr < MAXMONSTERS && u.ufx[0] == 0 && carriesnoitems(unr) && !holdsblessings(u.owner))
      return monability(u.mnr, id);
  }
  return fullunitability(unr, id, mode, namebuf, namesize, itemout);
}

// The ids the unit may have at all, one bit for every id of the same
// remainder by 64 as the template masks keep them: for a unit with nothing
// beyond its template its template's mask, every bit set for any other. An
// id above 0 whose bit is clear is 0 in both modes of unitability, so code
// asking abilities that most units lack can rule them all out at once.
inline uint64_t unitabilitybits(int32_t unr) {
  if (unr >= 0 && unr <= unitlast) {
    const unit &u = unittab[unr];
    if (u.mnr >= 0 && u.mnr < MAXMONSTERS && u.ufx[0] == 0 && carriesnoitems(unr) && !holdsblessings(u.owner))
      return monmask(u.mnr);
  }
  return ~uint64_t{0};
}

// The sums unitability gives of the unit's abilities ids[0..n-1], into out.
// A unit with nothing beyond its template is read in one walk of its list,
// each id taking its first pair there as monability does: code that asks a
// handful of abilities of the same unit at once pays one walk, not one each.
void unitabilities(int32_t unr, const int32_t *ids, int32_t n, int32_t *out);

// One ability asked of many units in turn, as a sum over a player's units or
// a square's. Units of one template and owner that carry no items and no
// extra abilities have the same value unless a blessing of the owner could
// reach some of them and not others, so the value found for one is kept for
// the next; start each run with a fresh record.
struct abilityrun {
  int32_t mnr = -1;
  int32_t owner = -1;
  int32_t value = 0;
};
// unitability without the outputs, within a run.
int32_t runability(int32_t unr, int32_t id, int32_t mode, abilityrun &run);
// The value of the first blessing pair with the id, 0 when absent.
int32_t getblessfx(int32_t player, int32_t id);
void setextraability(int32_t unr, int32_t id, int32_t value);
int32_t getextraability(int32_t unr, int32_t id);
int32_t comability(int32_t cnr, int32_t id, int32_t mode);
// The sum (sum not 0) or the best value over the commander and its living followers.
int32_t armyability(int32_t cnr, int32_t id, int32_t sum, int32_t mode);
// The sum or the best value over the living units of an owner (-1: any) on a square.
int32_t squareability(int32_t owner, int32_t x, int32_t y, int32_t id, int32_t sum);
// The best sea sight of the commanders of a player's side (-1: anyone's) on a square.
int32_t bestcomsightonsq(int32_t player, int32_t x, int32_t y);
// A living unit of an owner (-1: any) whose best value lies in [min, max], on
// a square or (x -1) on a plane or plane code; the first, or with random a
// random one. -1 none.
int32_t findunitbyability(int32_t owner, int32_t plane, int32_t x, int32_t y, int32_t id, int32_t min,
                          int32_t max, int32_t random);
