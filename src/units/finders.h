// Unit finders, counts and random picks. Nothing indexes the units by square,
// owner or kind: each of these scans the unit table from 0 to unitlast in
// order, skipping dead units, and answers -1 (or 0) when nothing matches.
// Also the action-point charges of a commander's army.
#pragma once
#include <cstdint>

constexpr int32_t MAXRANDOMUNITS = 10000;  // candidates a random unit pick keeps
constexpr int32_t MAGEBONUS = 50;

// Finders: a unit or commander number, -1 none. A player of -1 means any owner.
// A living unit on the square whose template name matches, case-insensitive;
// units that follow nobody first.
int32_t findunitbyname(int32_t player, int32_t x, int32_t y, const char *name);
// The first commander of that exact name standing on the square.
int32_t findcom(int32_t player, int32_t x, int32_t y, const char *name);
// A random commander standing living on the square.
int32_t grc(int32_t x, int32_t y);
// The first commander that leads on the square: following nobody, of the
// player (anyone's with -1 or a pending battle), without a reserved id, a
// repeating order or stupidity unless each is allowed.
int32_t findleadcom(int32_t player, int32_t x, int32_t y, int32_t withreserved, int32_t withstupid,
                    int32_t withrepeat);
// The first unit on the square that fights (not a spy, not player 31).
int32_t firstunitonsq(int32_t player, int32_t x, int32_t y);
int32_t firstownunitonsq(int32_t player, int32_t x, int32_t y);
// 1 when a fighting unit of the player stands on the square.
int32_t haspresence(int32_t player, int32_t x, int32_t y);
// 1 when the player can see some living unit on the square.
int32_t canseeanyunit(int32_t player, int32_t x, int32_t y);
int32_t isunitnamed(int32_t unr, const char *name);
// The unit the map shows for a commander's army to a viewer (-1 nobody).
int32_t armyshownunit(int32_t viewer, int32_t cnr, int32_t x, int32_t y);
// The unit with a montag value in min..max nearest to the square by the
// axis distances, on a plane (-1 any).
int32_t nearestmontag(int32_t plane, int32_t x, int32_t y, int32_t min, int32_t max);

// Counts. x and y of -1 mean anywhere where said.
int32_t countmonstersat(int32_t player, int32_t x, int32_t y, const char *name);
// Owner -2 counts the slots 0..23 only. Sets lastfoundowner.
int32_t countmonunits(int32_t x, int32_t y, int32_t mnr, int32_t owner);
// Plane -1 counts the units on no plane. Sets lastfoundowner.
int32_t countnamedonplane(int32_t plane, const char *name);
// Sets lastfoundowner.
int32_t countplayermonsters(int32_t player, const char *name);
int32_t countnamedfollowers(int32_t cnr, const char *name);
// Units whose movement word holds every bit of the mask.
int32_t countunitsbymove(int32_t player, int32_t x, int32_t y, uint64_t mask);
// Plane -1 anywhere, -2 planes 0, 2 and 3; player 31 never counts.
int32_t countownednamed(int32_t player, int32_t plane, const char *name);
// The summed ability of the units on the square, or without summed the
// highest positive single value.
int32_t sqability(int32_t player, int32_t x, int32_t y, int32_t ability, int32_t summed);
// MAGEBONUS when the commander's unit has a magic path, else 0.
int32_t magebonus(int32_t cnr);

// Random picks.
// With an ability other than 0 only units whose summed ability lies in min..max.
int32_t randomunitonsq(int32_t x, int32_t y, int32_t ability, int32_t min, int32_t max);
// A follower whose mirror value lies in min..max.
int32_t randomfollowerinrange(int32_t cnr, int32_t min, int32_t max);
int32_t randomunitwithflags(int32_t player, int32_t x, int32_t y, int32_t mnr, uint64_t statusmask,
                            uint64_t attrmask);
// An empty name matches every template.
int32_t randomnamedunit(int32_t player, int32_t x, int32_t y, const char *name);

// Army changes.
// Charges n half-steps of movement to the commander's army.
void spendarmymoves(int32_t cnr, int32_t n);
// Adds n used action points to the commander's unit (and followers), never below 0.
void addcomapused(int32_t cnr, int32_t withfollowers, int32_t n);
// Uses up the month's action points of the units on the square.
void useupapsq(int32_t player, int32_t x, int32_t y);
// Removes every living unit on the square and recounts it.
void killallonsq(int32_t x, int32_t y);
