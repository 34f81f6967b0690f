// Followers: a commander's army is the set of units whose unit.fol holds its
// number. This topic holds the rules for joining and leaving an army, the
// repair of broken links, the cached follower count of each commander, and
// the moving of a whole army to another plane.
#pragma once
#include <cstdint>

#include "units/limits.h"

// Followers of each commander, -1 to be counted.
extern int32_t fcc[MAXCOMS];

// Living units that follow the commander; 0 for a negative number.
int32_t countfollowers(int32_t cnr);
// Forgets the follower count and the cached action points of a commander
// and of the commander its own unit follows; cnr < 0 forgets every one.
void resetfollowercount(int32_t cnr);
// Forgets the caches that depend on a unit: of the commander it is, and of
// the commander it follows.
void resetunitfollowercount(int32_t unr);
// -1 the unit can never follow the commander, 0 not by order, 1 it may.
int32_t canfollow(int32_t cnr, int32_t unr);
// The unit joins the commander (cnr -1: leaves its army); 1 done, 0 refused.
int32_t joincom(int32_t unr, int32_t cnr);
// Puts the unit under the commander without any rule; a commander's unit
// brings its own followers along. 0 for bad numbers, else 1 + those moved.
int32_t setfollower(int32_t cnr, int32_t unr);
// Releases the commander's followers that are dead, elsewhere or another's.
void removebadfollowers(int32_t cnr);
// Releases every unit whose commander is gone, dead or of another owner.
void fixallfollowers();
// removebadfollowers for every commander record in use, in record order.
void removeeverybadfollower();
// Orders the player's units in the block of battleground cells between two
// units under the commander, or releases them when the first already
// follows it; commanders' own units stay as they are.
void commandrect(int32_t cnr, int32_t unr1, int32_t unr2);
// The player's commanders whose unit follows nobody.
int32_t countfreecoms(int32_t player);

// The plane an army moving up (dir 1), down (-1) or within its plane (0)
// from the commander's square arrives on, 0..9.
int32_t shifttargetplane(int32_t cnr, int32_t dir);
// Moves the army through the planes, three months of travel.
void planeshiftarmy(int32_t cnr, int32_t dir);
// Flies the army up from the main world to the Sky, or down again.
void flyplanes(int32_t cnr, int32_t dir);
// Digs a tunnel up or down and moves the army through it.
void tunnelplanes(int32_t cnr, int32_t dir, int32_t chargeap);
