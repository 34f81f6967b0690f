// Overpopulation and record recycling: when the unit or commander table runs
// short of free records, oversized stacks of identical units and crowds of
// idle commanders are thinned; after the month's battles the records of the
// dead are released for new units.
#pragma once
#include <cstdint>

constexpr int32_t OVERPOPUNITLAST = 96999;  // no check while unitlast is at most this
constexpr int32_t OVERPOPFREEUNITS = 2000;  // free unit records the thinning aims for
constexpr int32_t OVERPOPFREECOMS = 200;    // free commander records the thinning aims for
constexpr int32_t OVERPOPSTACK = 20;        // identical units a square keeps
constexpr int32_t OVERPOPCOMS = 5;          // idle commanders of one template a square keeps, plus one
constexpr int32_t OVERPOPTRIES = 10;        // tries per record to free

// Free unit records: released ones up to unitlast and the unused ones above.
int32_t freeunitrecords();
// Free commander records, counted the same way.
int32_t freecomrecords();
// Gives a unit record back as a free slot.
void releaseunitrecord(int32_t unr);
// Gives a commander record back as a free slot.
void releasecomrecord(int32_t cnr);
// Thins the tables when unitlast is above OVERPOPUNITLAST and few records
// are free.
void overpop();
// Releases the records of dead units (but unique ones and those a standing
// statue still names) and of every commander record naming them.
void recycledead();
