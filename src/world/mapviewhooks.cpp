/*
 * Defines the shared view state and passes each request to its hook if one is set; only viewplane
 * also changes state itself.
 */
#include "world/mapviewhooks.h"

int8_t groundstate[MAXPLAYERS][MAXPLANES];
uint8_t groundaltered[MAXPLANES];
void (*updatedrawsqhook)(int32_t player) = nullptr;
void (*validategroundhook)(int32_t plane, int32_t player) = nullptr;

void updatedrawsq(int32_t player) {
  if (updatedrawsqhook) updatedrawsqhook(player);
}

void validateground(int32_t plane, int32_t player) {
  if (validategroundhook) validategroundhook(plane, player);
}

int32_t viewedplane = 0;
void (*centerviewhook)(int32_t x, int32_t y) = nullptr;
void (*viewplanehook)(int32_t plane) = nullptr;

void centerview(int32_t x, int32_t y) {
  if (centerviewhook) centerviewhook(x, y);
}

void viewplane(int32_t plane) {
  if (plane < 0 || plane >= MAXPLANES) return;
  // Set before the hook call, so the hook reads the new plane, and kept even without a hook.
  viewedplane = plane;
  if (viewplanehook) viewplanehook(plane);
}
