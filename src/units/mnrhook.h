// Who is told of a unit's new template: setunitmnr (unitstore.h) calls the
// hook with the unit of the table each time it writes the template, after
// the write. The battle installs it to follow the footprints of the units
// on its grid. Unset, nobody is told.
#pragma once
#include <cstdint>

extern void (*unitmnrhook)(int32_t unr);
