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
