#include "classes/mapsetup.h"

#include <cstring>

// The state of a reset, from the start.
static constexpr mapsetuprec freshmapsetup() {
  mapsetuprec m{};
  m.showflags = 1;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    m.fixedclass[p] = m.fixedteam[p] = m.fixedctrl[p] = m.fixedailevel[p] = -1;
    m.fixedstart[p] = {-1, -1};
  }
  m.humanslot = -1;
  return m;
}

mapsetuprec mapsetup = freshmapsetup();

void clearmapsetup() {
  // One block clear, then the few words that are not 0; every byte 0xff is
  // -1 in each 16-bit entry of the per-slot arrays.
  memset(&mapsetup, 0, sizeof mapsetup);
  mapsetup.showflags = 1;
  memset(mapsetup.fixedclass, 0xff, sizeof mapsetup.fixedclass);
  memset(mapsetup.fixedteam, 0xff, sizeof mapsetup.fixedteam);
  memset(mapsetup.fixedctrl, 0xff, sizeof mapsetup.fixedctrl);
  memset(mapsetup.fixedailevel, 0xff, sizeof mapsetup.fixedailevel);
  memset(mapsetup.fixedstart, 0xff, sizeof mapsetup.fixedstart);
  mapsetup.humanslot = -1;
}
