/*
 * Settles who plays in a new game and as what: it fills the shared tables controller, playerclass
 * and playertab before any world is made. In the set-up of newgame.cpp the defaults come first,
 * then applyfixedvalues lays the map's values over them, then the participants screen may edit the
 * slots by passing its ids to participantsid. randomizeclasses comes after these, because it draws
 * only for playing slots whose class is still below 1. The automatic mode goes round this path and
 * gives its slots their classes at once.
 */
#include "classes/participants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "classes/initplayer.h"
#include "classes/mapsetup.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"

const char *const ailevelnames[MAXAILEVEL + 1] = {"<nil ai level>", "Piss Boy", "Jester", "Butler", "Knight", "Baron",
                                                 "Count",          "Marquis",  "Duke",   "King",   "Emperor"};

// Each hook may stay null. Without participantsscreen the defaults stand, without asknamehook a
// nameless human gets a random name, and participantsid leaves a cell unchanged when its hook is
// missing.
int32_t (*participantsscreen)(uint8_t &unique) = nullptr;
int32_t (*chooseclasshook)() = nullptr;
int32_t (*choosedifficultyhook)() = nullptr;
void (*choosecolorhook)(float color[3]) = nullptr;
void (*shortcutshook)(int32_t group) = nullptr;
void (*asknamehook)(int32_t p, char name[PLAYERNAME_SIZE]) = nullptr;
void (*compactplayershook)() = nullptr;

constexpr int32_t SHORTCUTS_PARTICIPANTS = 7;
// The banner colour draw: so many draws at most, the last taken whatever it is.
constexpr int32_t COLORDRAWS = 1001;
constexpr float COLORDARK = 0.2f;     // all three below this is too dark
constexpr float COLORMINDIST = 0.5f;  // sum of component differences to every other colour
constexpr float COLORMINHUE = 0.2f;   // the component farthest from the mean lies this far from it
constexpr float SHADEBASE = -0.1f;    // a team's offsets: SHADEBASE - SHADESPAN x u
constexpr float SHADESPAN = 0.1f;
constexpr float SHADELIFT = 0.3f;     // a shaded component below 0 is raised by this until it is not

// Open seats, network seats and the special owners do not count as playing, so no class is drawn
// for them and their classes block nobody under unique classes.
static bool playing(int32_t s) { return controller[s] == CTRL_HUMAN || controller[s] == CTRL_AI; }

// Counts opponents only, since slot 0 comes on top: a width of 60 gives 5 opponents in slots 1..5,
// six players in all.
int32_t defaultopponents(int32_t worldwidth) {
  if (worldwidth <= 57) return 3;
  if (worldwidth <= 67) return 5;
  if (worldwidth <= 75) return 7;
  return 9;
}

// AI level 5 starts at 2 * 5 + 6 = 16. Human players get STARTLEVEL_BASE whatever their ailevel
// holds.
int32_t startlevel(int32_t ailevel) { return ailevel < 2 ? STARTLEVEL_BASE : 2 * ailevel + 6; }

// Must run after the default participants are set, since it overwrites them. Each bad value is
// logged and skipped by itself, so a slot with an impossible class still gets its fixed AI level
// and team.
void applyfixedvalues() {
  if (mapsetup.fixedplayers)
    for (int32_t s = 0; s < 4; s++) controller[s] = CTRL_NONE;
  for (int32_t s = 0; s < MAXPLAYERS; s++) {
    const int16_t ctrl = mapsetup.fixedctrl[s];
    // The controller decides for the whole slot: where the map leaves it free, a fixed class, AI
    // level or team of that slot is not applied either.
    if (ctrl == -1) continue;
    // A value the rules cannot play with would stop the game later; the slot
    // keeps its default instead.
    if (ctrl != CTRL_HUMAN && ctrl != CTRL_AI) {
      logwarning("map: slot %d: fixed controller %d is not 0 or 1\n", s, ctrl);
      continue;
    }
    controller[s] = ctrl;
    const int16_t cl = mapsetup.fixedclass[s];
    if (cl < -1 || cl > classlast)
      logwarning("map: slot %d: fixed class %d is not -1..%d\n", s, cl, classlast);
    else if (cl != -1)
      playerclass[s] = cl;
    const int16_t level = mapsetup.fixedailevel[s];
    if (level != -1 && (level < MINAILEVEL || level > MAXAILEVEL))
      logwarning("map: slot %d: fixed AI level %d is not %d..%d\n", s, level, MINAILEVEL, MAXAILEVEL);
    else if (level != -1)
      playertab[s].ailevel = level;
    const int16_t team = mapsetup.fixedteam[s];
    if (team != -1 && (team < 0 || team > MAXFIXEDTEAM))
      logwarning("map: slot %d: fixed team %d is not 0..%d\n", s, team, MAXFIXEDTEAM);
    else if (team != -1)
      playertab[s].team = team;
  }
}

// Another slot in the game already plays class c.
static bool classtaken(int32_t s, int32_t c) {
  // A slot still waiting for its draw holds a class below 1 and so matches nothing, while a class
  // chosen for a later slot already counts as taken.
  for (int32_t o = 0; o < MAXPLAYERS; o++)
    if (o != s && playing(o) && playerclass[o] == c) return true;
  return false;
}

// Whether class c could ever pass the draw for slot s: every test but the
// refusal chance, which only a chance of 100 or more makes certain.
static bool classcanpass(int32_t s, int32_t c, bool unique) {
  // These tests must stay in step with those of drawclass. A test added only there could refuse
  // every class this one lets pass, and the loop in randomizeclasses would never end.
  const bool ai = controller[s] == CTRL_AI;
  const int32_t only = getclassfx(c, CLASSFX_NOLISTING, 0);
  // A positive value keeps the class for computer players, a negative one keeps it from them.
  if ((only > 0 && !ai) || (only < 0 && ai)) return false;
  if (ai) {
    const int32_t most = getclassfx(c, CLASSFX_MAXAILEVEL, 0);
    const int32_t least = getclassfx(c, CLASSFX_MINAILEVEL, 0);
    if (most > 0 && playertab[s].ailevel > most) return false;
    if (least > 0 && playertab[s].ailevel < least) return false;
  }
  if (getclassfx(c, CLASSFX_RARECLASS, 0) >= RARECLASS_ALWAYS) return false;
  return !unique || !classtaken(s, c);
}

static bool anyclasscanpass(int32_t s, bool unique) {
  for (int32_t c = 1; c <= classlast; c++)
    if (classcanpass(s, c, unique)) return true;
  return false;
}

// One draw for slot s: the class drawn when it is accepted, else 0.
static int32_t drawclass(int32_t s, bool unique) {
  // Classes count from 1, which leaves 0 free to mean a refused draw.
  const int32_t c = 1 + rnd(classlast);
  const int32_t only = getclassfx(c, CLASSFX_NOLISTING, 0);
  const int32_t rare = getclassfx(c, CLASSFX_RARECLASS, 0);
  const int32_t least = getclassfx(c, CLASSFX_MINAILEVEL, 0);
  const int32_t most = getclassfx(c, CLASSFX_MAXAILEVEL, 0);
  const bool ai = controller[s] == CTRL_AI;
  if ((only > 0 && !ai) || (only < 0 && ai)) return 0;
  if (ai && most > 0 && playertab[s].ailevel > most) return 0;
  if (ai && least > 0 && playertab[s].ailevel < least) return 0;
  // The chance is rolled anew on each draw: a value of 30 refuses the class when the roll is below
  // 30, yet a later draw for the same slot may accept it.
  if (rare > 0 && rnd(100) < rare) return 0;
  if (unique && classtaken(s, c)) return 0;
  return c;
}

int32_t randomizeclasses(int32_t unique) {
  logdebug1("randomize classes\n");
  for (int32_t s = 0; s < MAXPLAYERS; s++) {
    if (!playing(s) || playerclass[s] >= 1) continue;
    // Without a class that can pass the draw would never end.
    bool keepapart = unique != 0;
    // Uniqueness is given up for this slot alone. With three unrestricted classes and five slots,
    // the first three slots get different classes and the last two share.
    if (keepapart && !anyclasscanpass(s, true)) {
      logdebug1("randomize classes: slot %d cannot get a class of its own, may share one\n", s);
      keepapart = false;
    }
    // This also covers an empty class table, so drawclass is reached only with at least one class
    // to draw from.
    if (!anyclasscanpass(s, false)) {
      logwarning("randomize classes: no class can be given to slot %d\n", s);
      return 0;
    }
    int32_t c = 0;
    while (c == 0) c = drawclass(s, keepapart);
    playerclass[s] = static_cast<int16_t>(c);
  }
  return 1;
}

static int32_t autorundraw(int32_t s) {
  const int32_t c = 1 + rnd(classlast);
  logdebug1("autorun class selection %d %d (hc %d)\n", s, c, classlast);
  return c;
}

int32_t autorunparticipants() {
  bool drawable = false;
  // The draw below refuses every class with a positive rarity, not just by chance, so one class
  // without it must exist or the loop would not end.
  for (int32_t c = 1; c <= classlast && !drawable; c++) drawable = getclassfx(c, CLASSFX_RARECLASS, 0) <= 0;
  uint8_t used[MAXCLASSES] = {};
  for (int32_t s = 0; s < AUTORUNPLAYERS; s++) {
    controller[s] = CTRL_AI;
    playertab[s].ailevel = AUTORUNAILEVEL;
    if (!drawable) {
      logwarning("autorun: no class can be given to slot %d\n", s);
      return 0;
    }
    int32_t c;
    // The second draw makes repeats rarer but does not rule them out: with 5 of 20 equally likely
    // classes used, a repeat comes in 1/4 * 1/4 = 1/16 of the cases. Rarity is tested last so that
    // it covers the replacement too.
    do {
      c = autorundraw(s);
      // A class given already gets one more chance to be replaced.
      if (used[c]) c = autorundraw(s);
    } while (getclassfx(c, CLASSFX_RARECLASS, 0) > 0);
    used[c]++;
    playerclass[s] = static_cast<int16_t>(c);
  }
  return 1;
}

// Works in place and keeps the length: "10%, Bob" becomes "10_. Bob". The last byte is set to zero
// in any case, so a buffer filled to the brim still ends as a string.
void cleanname(char name[PLAYERNAME_SIZE]) {
  for (int32_t i = 0; i < PLAYERNAME_SIZE - 1 && name[i]; i++) {
    if (name[i] == '%') name[i] = '_';
    if (name[i] == ',') name[i] = '.';
  }
  name[PLAYERNAME_SIZE - 1] = '\0';
}

// Empty slots are stepped too. A slot at the limit stays while the others move, so a step up and a
// step down can level out differences for good.
void stepailevels(int32_t d) {
  for (int32_t s = 0; s < MAXHUMANSLOTS; s++) {
    playertab[s].ailevel = static_cast<int16_t>(std::clamp(playertab[s].ailevel + d, MINAILEVEL, MAXAILEVEL));
  }
}

// The 1 is added in double because RAND_MAX may be the largest int, where an integer sum would
// overflow.
static float unitdraw() { return static_cast<float>(rand() / (static_cast<double>(RAND_MAX) + 1.0)); }

// The smallest distance of the colour to those of slots 0..i-1 and 24..31.
static float colordist(int32_t i, const float col[3]) {
  float best = 1e9f;
  for (int32_t o = 0; o < MAXPLAYERS; o++) {
    // Slots from i up to the fixed owners still hold colours that this round will replace, so they
    // must not restrict the draw.
    if (o >= i && o < MAXHUMANSLOTS) continue;
    const float *oc = playertab[o].color;
    const float d = std::fabs(col[0] - oc[0]) + std::fabs(col[1] - oc[1]) + std::fabs(col[2] - oc[2]);
    if (d < best) best = d;
  }
  return best;
}

static bool colorusable(const float col[3], float mindist) {
  if (col[0] < COLORDARK && col[1] < COLORDARK && col[2] < COLORDARK) return false;
  if (mindist < COLORMINDIST) return false;
  // Greys fail here: (0.5, 0.5, 0.6) lies at most 0.07 from its mean, while (0.9, 0.5, 0.4) has
  // mean 0.6 and a distance of 0.3.
  const float mean = (col[0] + col[1] + col[2]) / 3;
  float far = 0;
  for (int32_t k = 0; k < 3; k++) far = std::fmax(far, std::fabs(col[k] - mean));
  return far >= COLORMINHUE;
}

void randplayercolors() {
  int32_t prev = -1;
  float shade[3] = {0, 0, 0};
  for (int32_t i = 0; i < MAXHUMANSLOTS; i++) {
    if (controller[i] == CTRL_NONE) continue;
    float *col = playertab[i].color;
    const int16_t team = playertab[i].team;
    // Only neighbours among the occupied slots share a hue; a team mate beyond another team's slot
    // gets a fresh colour. Teams of 0 or below count as no team.
    if (prev >= 0 && team > 0 && team == playertab[prev].team) {
      for (int32_t k = 0; k < 3; k++) {
        // The same offsets apply again for each further team mate, so the shades move on step by
        // step. With an offset of -0.12, a component of 0.15 goes to 0.03, then to -0.09, which is
        // lifted to 0.21.
        col[k] = playertab[prev].color[k] + shade[k];
        while (col[k] < 0) col[k] += SHADELIFT;
      }
    } else {
      int32_t draws = 0;
      float mindist = 0;
      for (;;) {
        for (int32_t k = 0; k < 3; k++) col[k] = unitdraw();
        draws++;
        mindist = colordist(i, col);
        if (draws >= COLORDRAWS || colorusable(col, mindist)) break;
      }
      logdebug1("rpc %d %f\n", draws, static_cast<double>(mindist));
      // Each offset lies between -0.1 and -0.2, and a new set is drawn with each fresh colour.
      for (float &o : shade) o = SHADEBASE - SHADESPAN * unitdraw();
    }
    prev = i;
  }
}

// Classes with a negative value are listed, as those are the ones a human may play.
int32_t classlisted(int32_t c) { return c >= 1 && c <= classlast && getclassfx(c, CLASSFX_NOLISTING, 0) <= 0; }

// Both -1 and 0 lie below 1, so either one stored as a slot's class makes randomizeclasses draw
// for it.
int32_t chosenclass(int32_t id) {
  if (id == CHOOSE_RANDOM) return -1;
  if (id >= CHOOSE_PICK && id < CHOOSE_PICK + MAXCLASSES && classlisted(id - CHOOSE_PICK)) return id - CHOOSE_PICK;
  return 0;
}

int32_t participantrows() {
  int32_t rows = 0;
  for (int32_t s = 0; s < MAXPLAYERS; s++) rows += playing(s);
  return rows;
}

int32_t participantsok() {
  for (int32_t s = 0; s < MAXPLAYERS; s++)
    if (controller[s] == CTRL_HUMAN) return 1;
  // A game without any human is accepted only at debug level 2 or more.
  return debuglevel >= 2;
}

// An id of a slot's cell that names no slot is the screen's own mistake.
static void checkslotid(int32_t id) {
  static const char *const tags[] = {"cyg100", "cyg200", "cyg300", "cyg400", "cyg500", "cyg600"};
  const int32_t a = id < 0 ? -id : id;
  const int32_t base = a / PID_SLOTSPAN;
  // Every id passes through here, button ids included, so a new button id must not fall into the
  // six slot ranges with a remainder of MAXPLAYERS or more.
  if (base < 1 || base > 6 || a % PID_SLOTSPAN < MAXPLAYERS) return;
  if (id < 0 && base != PID_TEAM / PID_SLOTSPAN) return;
  fatalexit(tags[base - 1]);
}

static void newplayer() {
  if (controller[0] == CTRL_NONE) {
    controller[0] = CTRL_AI;
    playerclass[0] = -1;
    return;
  }
  for (int32_t u = 1; u < MAXHUMANSLOTS; u++) {
    if (controller[u] != CTRL_NONE) continue;
    // The scan runs upwards from an occupied slot 0, so slot u - 1 is always occupied here. Its
    // team and colour are not copied, and with no free slot nothing happens.
    controller[u] = controller[u - 1];
    playerclass[u] = playerclass[u - 1];
    playertab[u].ailevel = playertab[u - 1].ailevel;
    return;
  }
}

static void setall(int16_t from, int16_t to) {
  for (int32_t s = 0; s < MAXHUMANSLOTS; s++) {
    if (controller[s] != from) continue;
    controller[s] = to;
    // The old levels are lost: switching all to human and back leaves every such slot at the
    // default level.
    if (to == CTRL_AI) playertab[s].ailevel = DEFAULTAILEVEL;
  }
}

// The cycle runs -1, 1, 2 up to MAXTEAMSTEP and back to -1, leaving out 0. A team of 0 set by a
// map steps as if it were -1.
static void stepteam(int32_t s, int32_t d) {
  int16_t &team = playertab[s].team;
  if (d > 0)
    team = static_cast<int16_t>(team < 1 ? 1 : team < MAXTEAMSTEP ? team + 1 : -1);
  else
    team = static_cast<int16_t>(team == 1 ? -1 : team > 1 ? team - 1 : MAXTEAMSTEP);
}

int32_t participantsid(int32_t id, int32_t rows, uint8_t &unique) {
  // Comes first because the remainder is used below as an index into the player tables.
  checkslotid(id);
  const int32_t s = (id < 0 ? -id : id) % PID_SLOTSPAN;
  switch (id) {
    case PID_OK: return participantsok() ? PARTICIPANTS_OK : PARTICIPANTS_STAY;
    case PID_NEWPLAYER: newplayer(); return PARTICIPANTS_STAY;
    // The chosen map file is forgotten too, since chooseyourgame loads a map whenever this name is
    // not empty.
    case PID_CANCEL: loadmapname[0] = '\0'; return PARTICIPANTS_CANCEL;
    case PID_UNIQUE: unique = !unique; return PARTICIPANTS_STAY;
    case PID_DELETELAST:
      if (rows <= ROWSTOKEEP) return PARTICIPANTS_STAY;
      for (int32_t u = MAXHUMANSLOTS - 1; u >= 0; u--)
        if (controller[u] != CTRL_NONE) {
          controller[u] = CTRL_NONE;
          break;
        }
      return PARTICIPANTS_STAY;
    case PID_ALLHUMAN: setall(CTRL_AI, CTRL_HUMAN); return PARTICIPANTS_STAY;
    case PID_ALLAI: setall(CTRL_HUMAN, CTRL_AI); return PARTICIPANTS_STAY;
    case PID_SHORTCUTS:
      if (shortcutshook) shortcutshook(SHORTCUTS_PARTICIPANTS);
      return PARTICIPANTS_STAY;
    case PID_AIUP: stepailevels(1); return PARTICIPANTS_STAY;
    case PID_AIDOWN: stepailevels(-1); return PARTICIPANTS_STAY;
    case PID_COLORS: randplayercolors(); return PARTICIPANTS_STAY;
    default: break;
  }
  // A negative id is a step backwards, which only the team cells know; for other cells it does
  // nothing.
  if (id < 0) {
    if (-id >= PID_TEAM && -id < PID_TEAM + MAXPLAYERS) stepteam(s, -1);
    return PARTICIPANTS_STAY;
  }
  // Rounding down to a multiple of PID_SLOTSPAN strips the slot off: PID_TEAM + 3 selects PID_TEAM
  // with s = 3.
  switch (id / PID_SLOTSPAN * PID_SLOTSPAN) {
    case PID_CLASS:
      if (chooseclasshook) playerclass[s] = static_cast<int16_t>(chooseclasshook());
      break;
    // Swaps 0 and 1, human and computer, and so makes sense only for a slot that is playing.
    case PID_CONTROLLER: controller[s] = static_cast<int16_t>(1 - controller[s]); break;
    case PID_DELETE:
      if (rows <= ROWSTOKEEP) break;
      // The slot is emptied before the hook runs. Without the hook the gap stays until newplayer
      // fills it.
      controller[s] = CTRL_NONE;
      if (compactplayershook) compactplayershook();
      break;
    case PID_DIFFICULTY: {
      const int32_t level = choosedifficultyhook ? choosedifficultyhook() : -1;
      // A level of 0 or below, which a missing hook also yields, keeps the old one.
      if (level > 0) playertab[s].ailevel = static_cast<int16_t>(level);
      break;
    }
    case PID_TEAM: stepteam(s, 1); break;
    case PID_COLOR:
      if (choosecolorhook) choosecolorhook(playertab[s].color);
      break;
    default: break;
  }
  return PARTICIPANTS_STAY;
}
