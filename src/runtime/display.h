// Start-up of the window, the UI scale and the GUI's virtual screen size.
#pragma once
#include <cstdint>

extern float uiscale;     // 0.5 .. 2.0
extern float fontfactor;  // 0.5 + 0.5 x uiscale
extern int32_t effectivefullw, effectivefullh;
extern int32_t effectivewinw, effectivewinh;
extern int32_t guivirtw, guivirth;  // the GUI's virtual screen

// Opens the window (falling back from full screen to a window) and records the
// effective sizes; only outside text-only mode.
void displaystartup();
// Settles the UI scale from the text-scale setting, and pad mode in text-only
// mode; runs in every mode.
void normaliseuiscale();
// The virtual GUI size for a drawable: the shorter side stays 600 high or 800
// wide and the other follows the window's shape.
void guivirtualsize(int w, int h, int32_t *vw, int32_t *vh);
