// The units holding each template, found without a walk of the unit table:
// a unique template's holder and whether a template lives are looked up in
// the template's own list. Every write of unit.mnr goes through setunitmnr
// (unitstore.h), which keeps the lists current; where records are written
// wholesale (a game reset, a benchmark's or a test's world), rebuildmonindex
// (unitstore.h) builds the index anew; so does resetfollowercount(-1).
#pragma once
#include <cstdint>

// Whether the template has a list. Template 0, which every cleared record
// names, has none: its list would hold most of the table, and each record
// cleared in the middle of it would be a long search for its place. Callers
// look for its units in the table itself.
bool monlisted(int32_t mnr);
// The lowest unit listed under the template, -1 none. A list holds the units
// of the whole table whose unit.mnr names the template, in unit order, with
// no regard to unitlast or to their health: callers keep their own tests. A
// record written wholesale since the last rebuild stays where the index put
// it, so callers also check that the record still names the template.
int32_t firstunitof(int32_t mnr);
// The next unit in the same list, -1 none.
int32_t nextunitof(int32_t unr);
// Whether the lists hold exactly the units whose record names each listed
// template, in unit order; for the checks.
bool monindexagrees();
