// The commander records naming each unit, found without a walk of the
// commander table: the slot search cuts a recycled slot loose from the
// records that still name it, and unitcom finds a unit's commander, through
// the unit's own list. Every write of com.unr goes through setcomunit
// (unitstore.h), which keeps the lists current; where records are written
// wholesale (a game reset, a benchmark's or a test's world), rebuildcomindex
// (unitstore.h) builds the index anew; so does resetfollowercount(-1).
#pragma once
#include <cstdint>

// The lowest commander listed under the unit, -1 none. A list holds the
// records of the whole table whose com.unr names the unit, in commander
// order, with no regard to comlast: callers keep their own tests. A record
// written wholesale since the last rebuild stays where the index put it, so
// callers also check that the record still names the unit.
int32_t firstcomof(int32_t unr);
// The next commander in the same list, -1 none.
int32_t nextcomof(int32_t cnr);
// Whether the lists hold exactly the records that name each unit, in
// commander order; for the checks.
bool comindexagrees();
