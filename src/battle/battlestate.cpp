#include "battle/battlestate.h"

#include <cstdlib>

float batrandfrac[BATRANDFRACS];
int32_t batreplaydelay = 0;
uint8_t battleinprogress = 0;
int32_t batseed = 0;

void initbattledefaults() {
  for (float &f : batrandfrac) f = static_cast<float>(rand()) / 2147483647.0f;
  batreplaydelay = 400000;
  batshow = 1;
}
