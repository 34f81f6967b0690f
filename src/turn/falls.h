// Falls from the sky and drowning.
#pragma once

// Units fall from open sky squares. Does nothing yet.
void skyfalls();
// Exposure marks are cleared where they no longer apply. Does nothing yet.
void clearexposure();
// Drowning. Does nothing yet.
void drowning();
