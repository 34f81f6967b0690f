// The map's background picture: nebula layers, lights and overlays.
#pragma once
#include <cstdint>

constexpr int NEBULALAYERS = 6;
constexpr int BGLIGHTS = 6;
constexpr int DRAWPARTS = 8;

struct nebulaparam {
  float offx, offy;
  float v1, v2, v3;
};
extern nebulaparam nebula[NEBULALAYERS];
extern uint8_t nebulaset;
extern float bglightcolor[BGLIGHTS][3];     // chosen colours
extern float bglightcurrent[BGLIGHTS][3];   // colours in use

// Benchmark counters of the map drawing.
extern int32_t benchframes;
extern int32_t benchpartms[DRAWPARTS];
extern int32_t framecount;

void emptybgcaches();
// Starts loading the overlay textures; true once all are loaded.
bool loadbgoverlays();
void randombglights(int mode);
// Start-up's choice of the nebula parameters and lights.
void setbackgroundparams();
