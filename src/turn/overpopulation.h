// Overpopulation and record recycling.
#pragma once

// Independents are thinned when free records run low. Does nothing yet.
void overpop();
// Records of the dead are recycled. Does nothing yet.
void recycledead();
