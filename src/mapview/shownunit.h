// The one unit that stands for a square on the map for a viewer: the most
// important commander or unit there that the viewer can see. The answer is
// cached per square; whatever moves, creates, kills or changes units, or
// changes the viewer, resets the caches.
#pragma once
#include <cstdint>

constexpr int32_t SHOWSTALE = -2;  // a square's cache words before they are computed

// The unit shown for (x, y) to viewer p (-1 all-seeing), -1 none; its
// commander (-1 none) goes to *cnr when given. (x2, y2) is the square a
// commander moves to from (x, y), or -1 and off-world squares for none.
int32_t getshownunit(int32_t p, int32_t x, int32_t y, int32_t x2, int32_t y2, int32_t *cnr = nullptr);
// Marks every square's cached answer stale.
void resetdrawcache();
// While held, resetdrawcache only notes that a reset is due, and the reset
// happens once, at the cache's next use or at the last release: a run that
// moves units many times (the month's end) marks the whole map stale once.
// Holds nest.
void holddrawcache();
void releasedrawcache();
// While tracked, the cache lists the squares that hold an answer, and a
// reset marks only those stale: a computer player's turn resets after every
// step and asks about few squares in between. The track starts by marking
// every square stale, and only getshownunit may write an answer while it
// lasts; the answers outlive it. Tracks nest.
void trackdrawcache();
void untrackdrawcache();
// While listed, the cache keeps its list of answered squares as a track
// does, but the listing begins by reading the map for the squares that hold
// an answer instead of marking them stale, so it changes no answer: the game
// loop lists the cache while the slots play, and their many resets then mark
// only those squares stale. Only getshownunit may write an answer while a
// listing lasts; a swap or a wholesale write of square records (the month's
// end, a loaded game) must happen outside it. A track begun inside a listing
// still marks every answer stale. Listings nest.
void listdrawcache();
void unlistdrawcache();
