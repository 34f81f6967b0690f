// The populations of Aztlan and the Primal Plane when a new world is set up.
// Their groups arrive with the planes' own population tables; until then each
// only tells that it ran, so that the set-up keeps its order.
#pragma once

// Populates Aztlan once for a new world.
void populateaztlan();
// Populates the Primal Plane once for a new world.
void populateprimal();
