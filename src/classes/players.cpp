#include "classes/players.h"

#include <cstring>

#include "units/fx.h"

player playertab[MAXPLAYERS];
int16_t controller[MAXPLAYERS];
int16_t playerclass[MAXPLAYERS];

void initplayerdefaults() {
  for (player &p : playertab) {
    p.ailevel = 2;
    p.aiplan = 0;
    memset(p.blessfx, 0, sizeof p.blessfx);
    p.blessfx[0][0] = FX_MORALE;
    p.blessfx[0][1] = 1;
  }
}
