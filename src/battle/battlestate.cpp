/*
 * Holds the battle-wide variables, most of which createbattleground resets and refills for each
 * battle, along with the start-up drawing and replay defaults and the per-round reset of one
 * unit's scratch bytes.
 */
#include "battle/battlestate.h"

#include <cstdlib>
#include <cstring>

#include "units/montab.h"
#include "units/unitstore.h"

float batrandfrac[BATRANDFRACS];
int32_t batreplaydelay = 0;
int32_t batseed = 0;

int32_t batx = -1, baty = -1;
int32_t batatt = -1, batdef = -1;
int32_t viewarmyplayer = -1;

int32_t batindoors = 0;
int32_t batambush = 0;
int32_t batsea = 0;
int32_t batcaveplane = 0;
int32_t batsiege = 0;
int32_t batmagicwalls = 0;
int32_t battower = 0;
int32_t battowers = 0;
int32_t batminwidth = 0;
int32_t batcliffs = 0;
int32_t batfort = 0;
int32_t wallx = -1;
int32_t batgates = -1;
int32_t batstarve = BATSTARVE;
// This and batlate are offsets from batstarve, so they must be set again with it: an army size of
// 100 gives batstarve 125, batcharge 75 and batlate 110.
int32_t batcharge = BATSTARVE - BATCHARGEBEFORE;
int32_t batlate = BATSTARVE - BATLATEBEFORE;
int32_t batattships = 0, batdefships = 0;
int32_t batready = 0;

int32_t batround = 0;
uint8_t infight = 0;
int32_t aftermathround = 0;
int32_t batwinner = -1;
int64_t batloot[2] = {0, 0};
int16_t battlesummons[MAXMONSTERS];
uint8_t volleyhit[MAXUNITS];
uint8_t volleyrepeat = 0;

batviewrec batview = {0, 0, 64, 0, 0, 0, 0};

void initbattledefaults() {
  for (float &f : batrandfrac) f = static_cast<float>(rand()) / 2147483647.0f;
  batreplaydelay = 400000;
  batshow = 1;
}

void resetroundstate(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  uint8_t *b = batbytes(unr);
  b[BATROUNDMARK] = 0;
  // Bytes of 0xff read as -1 when signed, meaning no initiative; the facing and zap mark keep
  // their values.
  memset(b + BATINITIATIVE, 0xff, MAXMONATTACKS);
}
