// The actions of a battle round between the movement and the turn effects:
// morale, the auras, the traps of the battleground, every unit's action
// planning (its item effects and the initiative of each attack slot), the
// zapping of item spells and the initiative phases in which the attacks are
// made.
#pragma once
#include <cstdint>

constexpr int32_t INIT_NONE = -1;     // the slot does not attack this round
constexpr int32_t INIT_ZAP = 11;      // held back: the unit zaps an item this round
constexpr int32_t MAXINIT = 10;
constexpr int32_t ADJACENTDIST = 3;   // a nearest enemy closer than this is adjacent
constexpr int32_t MORALEREACH = 6;
constexpr int32_t SPELLINIT_FAST = 8; // the initiative of spell slots of quick casters
constexpr int32_t FX_CHARGES = 83;    // extra ability: the charges a release unit has left
constexpr int32_t SMP_TRAP = 21;
constexpr int32_t SMP_ITEMSUMMON = 57;
constexpr int32_t COMMANDERCOUNT = 51;  // the count "c" of an item's summoning string
constexpr int32_t SUMMONNAMEAT = 7;   // a summoning weapon names its monster from here on
constexpr int32_t WPN_IMMOLATIONAURA = 774;
constexpr int32_t WPN_CONFUSIONAURA = 780;
constexpr int32_t WPN_POISONCLOUD = 45;
constexpr int32_t WPN_FIRE = 174;
constexpr int32_t WPN_FREEZE = 61;
constexpr int32_t WPN_SHOCK = 107;
constexpr int32_t WPN_DECAY = 15;

// The code action planning gives an attack slot this round: above 0 the slot
// may attack, else the reason it may not. cls is the class of the unit's first
// usable slot so far (-1 none), dist the distance to the nearest enemy, and
// the flags those of the unit and the slots before this one.
struct slotplan {
  int32_t kind, weapon, slot;
  int32_t cls;
  int32_t dist;
  bool closecombat;      // adjacent and minded to fight hand to hand
  bool berserk;
  bool prevusable;       // the slot before was usable
  int32_t prevkind;
  int32_t prepared;      // the slot holding a two-round spell in preparation, -1 none
  bool singlefound;      // an earlier slot of kinds 15, 22 or 23 is usable
  bool zapping;
  bool attackerside;
};
int32_t slotcode(const slotplan &p);
// The rings around a unit within which the slot codes tell distances apart:
// beyond them every enemy is simply too far.
constexpr int32_t PLANRINGS = 2;
// The squared distance to the nearest enemy that action planning reads:
// nearestenemy's whenever an enemy stands within PLANRINGS rings of the
// unit, else FAR.
int32_t planningdist(int32_t u);
// From keepplanrows to dropplanrows planningdist takes each owner's enemies
// from the grid as it was at the first ask for that owner: in between no
// unit may move, join, leave or change sides unless keepplanrows is called
// again. Action planning keeps them through its pass.
void keepplanrows();
void dropplanrows();
// The kinds and weapons of the unit's attack slots (unitattack's answers)
// up to the first without a kind above 0 or a weapon; how many there are.
int32_t attackslots(int32_t u, int32_t *kinds, int32_t *weapons);
// The class of a usable slot's kind: melee 0, ranged 1, spells 2, special 3.
int32_t slotclass(int32_t kind);

// The number of units one count form of an item's summoning string brings:
// one or two characters a plain number ("c" 51), NdS or NdSS that many dice
// plus 1, NdS+K or NdS-K the dice plus or minus K; anything else 1 with a
// warning. dice, sides and add receive the form's parts (0, 0 and the count
// for a plain number).
int32_t summoncount(const char *form, int32_t &dice, int32_t &sides, int32_t &add);
// May the battle spell help now (target -1: any).
int32_t spelluseful(int32_t unr, int32_t spell, int32_t target);
void battlemorale();
// The values of the four auras a unit radiates: burning, confusion and the
// awakening of trees and of fungi; each as the unit's ability of that id.
struct aurapower {
  int32_t burn, confuse, trees, fungi;
};
aurapower unitauras(int32_t a);
void battleauras();
void battletraps();
void planactions();
void zapitems();
void initiativephase(int32_t phase);
// The phase list of the battle: units on the battleground row by row, then
// the burrowed ones, shuffled; the entries.
int32_t buildphaselist(int32_t *list, int32_t size);
// Installs the attack and round action steps into the round.
void installbattleactions();
