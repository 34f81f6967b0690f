/*
 * Reports on an automatic game from the live unit, commander and player tables. During play
 * autorunmonth prints strength tables and, from the last month on, names the strongest contender
 * in gamewinner. At the end autorunresults reads gamewinner, prints the ranking and appends a
 * longer summary to a file through the small line writers. Both rank the slots with
 * rankcontenders, which rests on playerstrength, so a change to how strength is summed shifts the
 * tables, the forced winner and the places alike.
 */
#include "turn/autoresults.h"

#include <cstdio>

#include "classes/classdata.h"
#include "classes/players.h"
#include "classes/resources.h"
#include "magic/ritknowledge.h"
#include "magic/rituals.h"
#include "runtime/dirs.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

// The lowest ability number that ritualist tries; the range runs from here to pathlast.
constexpr int32_t FIRSTPATHFX = 501;

// Walks the whole unit table at each call, and rankcontenders calls it once for every contender.
// Strength is taken at the unit's present hit points, so a wounded army can rank lower.
int32_t playerstrength(int32_t p) {
  int32_t sum = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].owner == p) sum += unitstrength(u, -1, unittab[u].hp);
  return sum;
}

static bool contender(int32_t p) {
  return controller[p] == CTRL_HUMAN || controller[p] == CTRL_AI || controller[p] == CTRL_NETSELF;
}

// Inserts each contender into a short sorted list. Strengths of 40, 70 and 40 in slots 0, 1 and 2
// give the places 1, 0, 2: slot 1 pushes slot 0 down, and slot 2 does not pass its equal.
void rankcontenders(int32_t place[AUTORUN_PLACES]) {
  int32_t best[AUTORUN_PLACES] = {};
  for (int32_t k = 0; k < AUTORUN_PLACES; k++) place[k] = -1;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (!contender(p)) continue;
    const int32_t s = playerstrength(p);
    for (int32_t k = 0; k < AUTORUN_PLACES; k++) {
      // As the list starts at zeros, this test also keeps out a contender without any strength.
      if (s <= best[k]) continue;
      // Moves from the last place upwards, so that no entry is overwritten before it has been
      // copied down.
      for (int32_t j = AUTORUN_PLACES - 1; j > k; j--) {
        best[j] = best[j - 1];
        place[j] = place[j - 1];
      }
      best[k] = s;
      place[k] = p;
      break;
    }
  }
}

static const char *classname(int32_t p) {
  const int32_t c = playerclass[p];
  return c >= 0 && c < MAXCLASSES ? classtab[c].name : "";
}

// The table lists computer players only, while the forced end ranks human and own network seats
// too.
void autorunmonth() {
  if (gameturn % AUTORUN_TABLEMONTHS == 0) {
    printf("turn: %d (%d %d)\n", gameturn, unitlast, comlast);
    for (int32_t p = 0; p < MAXPLAYERS; p++)
      if (controller[p] == CTRL_AI) printf("%20s %6d\n", classname(p), playerstrength(p));
    printf("\n");
    // Shown as it comes, also when the output goes into a pipe or a file.
    fflush(stdout);
  }
  if (gameturn >= AUTORUN_LASTMONTH) {
    int32_t place[AUTORUN_PLACES];
    rankcontenders(place);
    // With no contender of any strength this is -1, which autorunresults reports as an unknown
    // winner.
    gamewinner = place[0];
  }
}

// A commander as the results name it: "%s the %s" with its unit's own name
// (a primal or a statue named so), "John Doe" for no commander or none that
// leads a unit.
static void comname(int32_t cnr, char *out, int32_t size) {
  if (cnr < 0 || cnr >= MAXCOMS || comtab[cnr].unr < 0 || comtab[cnr].unr >= MAXUNITS)
    snprintf(out, size, "John Doe");
  else
    snprintf(out, size, "%s the %s", comtab[cnr].name, unitname(comtab[cnr].unr));
}

static const char *ritualname(int32_t r) { return r >= 0 && r < MAXRITUALS ? rittab[r].name : ""; }

static void resourceblock(FILE *f, int32_t p) {
  const int32_t *r = playertab[p].res;
  auto inc = [p](int32_t kind) { return playerincome(p, kind); };
  fprintf(f, "gold %d(+%d), iron %d(+%d), herbs %d(+%d), fungus %d(+%d)\n", r[RES_GOLD], inc(RES_GOLD),
          r[RES_IRON], inc(RES_IRON), r[RES_HERBS], inc(RES_HERBS), r[RES_FUNGUS], inc(RES_FUNGUS));
  fprintf(f, "sacr %d(+%d), hands %d(+%d), relics %d(+%d), lf %d(+%d), weed %d(+%d)\n", r[RES_SACRIFICES],
          inc(RES_SACRIFICES), r[RES_HANDS], inc(RES_HANDS), r[RES_RELICS], inc(RES_RELICS), r[RES_LIFEFORCE],
          inc(RES_LIFEFORCE), r[RES_WEED], inc(RES_WEED));
  fprintf(f, "rubies %d(+%d), sapphires %d(+%d), diamonds %d(+%d), emeralds %d(+%d)\n", r[RES_RUBIES],
          inc(RES_RUBIES), r[RES_SAPPHIRES], inc(RES_SAPPHIRES), r[RES_DIAMONDS], inc(RES_DIAMONDS),
          r[RES_EMERALDS], inc(RES_EMERALDS));
}

// One ability above 0 in the range is enough, and the search stops there. A unit with bit 28 of
// flags2 set never counts, whatever its abilities.
static bool ritualist(int32_t u) {
  if (unittab[u].flags2 & (uint64_t{1} << 28)) return false;
  if (pathlast < FIRSTPATHFX) return false;
  for (int32_t id = FIRSTPATHFX; id <= pathlast; id++)
    if (unitability(u, id, FXBEST, nullptr, 0, nullptr) > 0) return true;
  return false;
}

static void winnerlines(FILE *f, int32_t w) {
  int32_t army = 0, coms = 0, ritualists = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    // A unit without hit points still counts here unless its xp is -1, so the army size can be
    // larger than the sum of the counts from monsterlines, which takes living units only.
    if (unittab[u].owner != w || (unittab[u].hp <= 0 && unittab[u].xp == -1)) continue;
    army++;
    if (unitcom(u) < 0) continue;
    coms++;
    if (ritualist(u)) ritualists++;
  }
  fprintf(f, "armysize: %d, coms: %d, ritualists: %d\n", army, coms, ritualists);
  const int32_t mc = playertab[w].maincom;
  char name[200];
  char plan[200];
  comname(mc, name, sizeof name);
  // The range test must come first, since the later branches read comtab[mc]. The sign of
  // plannedrit tells the kind of plan: above 0 a ritual number, below 0 another plan shown as its
  // bare number, and 0 none.
  if (mc < 0 || mc >= MAXCOMS)
    snprintf(plan, sizeof plan, "no com");
  else if (comtab[mc].plannedrit > 0)
    snprintf(plan, sizeof plan, "planned ritual '%s'", ritualname(comtab[mc].plannedrit));
  else if (comtab[mc].plannedrit < 0)
    snprintf(plan, sizeof plan, "planned non-ritual %d", comtab[mc].plannedrit);
  else
    snprintf(plan, sizeof plan, "no planned ritual");
  fprintf(f, "ailevel %d, maincom '%s', aiplan %s\n", playertab[w].ailevel, name, plan);
}

static void commanderlines(FILE *f, int32_t w) {
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    // Commander entries may point to no unit or a dead one, so the unit number is checked before
    // unittab is read.
    if (u < 0 || u >= MAXUNITS || unittab[u].hp <= 0 || unittab[u].owner != w) continue;
    char name[200];
    comname(c, name, sizeof name);
    const char *sq = sqname(unittab[u].x, unittab[u].y);
    if (comtab[c].plannedrit > 0)
      fprintf(f, "%s, %s, '%s'\n", name, sq, ritualname(comtab[c].plannedrit));
    else
      fprintf(f, "%s, %s, plan %d\n", name, sq, comtab[c].plannedrit);
  }
}

// Walks all units once for each monster type, which gives a list in type order without a table of
// counts. The cost is bearable for a summary written once, less so within a turn.
static void monsterlines(FILE *f, int32_t w) {
  for (int32_t m = 0; m <= monlast && m < MAXMONSTERS; m++) {
    int32_t n = 0;
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0 && unittab[u].owner == w && unittab[u].mnr == m) n++;
    if (n > 0) fprintf(f, "%5d %s\n", n, montab[m].name);
  }
}

void autorunresults() {
  const int32_t w = gamewinner;
  // Leaves before the file is opened, so a game without a valid winner adds nothing to it.
  if (w < 0 || w >= MAXPLAYERS) {
    printf("winner: unknown\n");
    return;
  }
  int32_t place[AUTORUN_PLACES];
  // Ranks afresh from the units as they stand now. Only the second and third places are used, as
  // the winner comes from gamewinner.
  rankcontenders(place);
  printf("winner: %s\n", classname(w));
  if (place[1] >= 0) printf("second: %s\n", classname(place[1]));
  if (place[2] >= 0) printf("third: %s\n", classname(place[2]));
  printf("highestunit %d (%d), highestcom %d (%d)\n", unitlast, MAXUNITS, comlast, MAXCOMS);
  // In the current folder, so that games run one after another from one
  // place add up in one file.
  FILE *f = openplainfile("autostats.txt", "ab");
  if (!f) fatalexit("pgs: fopen failed");
  fprintf(f, "#winner: %s\n", classname(w));
  fprintf(f, "gameturn %d, mapsize %dx%d\n", gameturn, planes[0].w, planes[0].h);
  // The number is checked against SOCIETIES below, and one out of range is written as an empty
  // name.
  const int16_t soc = mapsetup.society;
  fprintf(f, "society: %s, wilder %d\n", soc >= 0 && soc < SOCIETIES ? societytab[soc].name : "",
          mapsetup.indepstrength);
  winnerlines(f, w);
  resourceblock(f, w);
  if (place[1] >= 0) {
    fprintf(f, "#second: %s\n", classname(place[1]));
    resourceblock(f, place[1]);
  }
  if (place[2] >= 0) {
    fprintf(f, "#third: %s\n", classname(place[2]));
    resourceblock(f, place[2]);
  }
  fprintf(f, "\n");
  commanderlines(f, w);
  fprintf(f, "\n");
  monsterlines(f, w);
  fprintf(f, "\n\n");
  fclose(f);
}
