// The dead of the main world's haunted cities and haunted districts, and the
// court of Hades that holds the haunted capitol in the Fallen Undead Empire.
#pragma once
#include <cstdint>

constexpr int32_t HAUNTEDROWS = 27;   // the haunted group's k
constexpr int32_t DISTRICTROWS = 15;  // the haunted district's rows
constexpr int32_t GREATHORRORS = 7;   // the named greater horrors

// Items and one group of the dead or of horrors; holds, except its rare
// finds, which roam.
void pophauntedgroup(int32_t x, int32_t y);
// The Lich "Manius" and his court for Hades; holds.
void popcourtofhades(int32_t x, int32_t y);
// A district of the haunted capitol in the Fallen Undead Empire: the dead
// of one row and the dispossessed spirits after it, for Hades; holds.
void pophaunteddistrict(int32_t x, int32_t y);
// The haunted city case: the haunted group, or in the Fallen Undead Empire
// the court on a Haunted Capitolium and the district group on the other
// haunted districts.
void pophauntedcase(int32_t x, int32_t y);
