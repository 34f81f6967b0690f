/*
 * Appends one block per call: a turn and season line, one line for each human, computer, last-turn
 * or dead slot, then a blank line. updategamelog opens and closes the file itself and passes the
 * handle to playerline, which counts by scanning the unit, square and commander tables. The game
 * loop calls it after raising gameturn but before the month-end update, so the figures show the
 * world as the slots' turns left it.
 */
#include "turn/gamelog.h"

#include <cstdio>

#include "classes/citadels.h"
#include "classes/classdata.h"
#include "classes/players.h"
#include "classes/resources.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "turn/autoresults.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"

// A slot on its last turn reads as Dead too, since only CTRL_AI and CTRL_HUMAN are told apart.
static const char *controllername(int16_t c) {
  if (c == CTRL_AI) return "AI";
  if (c == CTRL_HUMAN) return "Human";
  return "Dead";
}

static void playerline(FILE *f, int32_t p) {
  // The class indexes classtab below, so a negative one must not get past here.
  if (playerclass[p] < 0) fatalexit("ugl: bad class");
  int32_t units = 0, citadels = 0, coms = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].owner == p) units++;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].owner == p && iscitadel(p, x, y)) citadels++;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    // An entry whose unit number lies outside unittab counts for nobody.
    if (u >= 0 && u < MAXUNITS && unittab[u].owner == p) coms++;
  }
  const int32_t *r = playertab[p].res;
  // The incomes are worked out afresh and not through the kept ones: the
  // month-end changes the world without emptying those, and the log must not
  // fill them either, or turning it on would change what the results read.
  fprintf(f,
          "Player %d, Name %s, %s, Class %s, Units %d, Army strength %d, Citadels %d, Commanders %d, Gold %d, "
          "Iron %d, Herbs %d, Weed %d, Sacrifices %d, Hands %d, Rubies %d, Sapphires %d, Diamonds %d, "
          "Emeralds %d, Gold inc %d, Iron inc %d, Trade %d\n",
          p, playertab[p].name, controllername(controller[p]), classtab[playerclass[p]].name, units,
          playerstrength(p), citadels, coms, r[RES_GOLD], r[RES_IRON], r[RES_HERBS], r[RES_WEED],
          r[RES_SACRIFICES], r[RES_HANDS], r[RES_RUBIES], r[RES_SAPPHIRES], r[RES_DIAMONDS], r[RES_EMERALDS],
          goldincome(p, nullptr, 0), ironincome(p), tradeincome(p));
}

void updategamelog() {
  if (clientmode || gamelogname[0] == 0) return;
  // Append mode keeps the earlier blocks; a failed open loses only this block, as the next call
  // tries again.
  FILE *f = openplainfile(gamelogname, "ab");
  if (!f) {
    logwarning("Failed to open gamelog: %s\n", gamelogname);
    return;
  }
  fprintf(f, "turn: %d, season %d\n", gameturn, season);
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    const int16_t c = controller[p];
    if (c == CTRL_HUMAN || c == CTRL_AI || c == CTRL_LASTTURN || c == CTRL_DEAD) playerline(f, p);
  }
  fprintf(f, "\n");
  fclose(f);
}
