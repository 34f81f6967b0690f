#include "magic/ritualscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "content/descriptions.h"
#include "magic/comaction.h"
#include "magic/executeritual.h"
#include "magic/fxdead.h"
#include "magic/fxplaces.h"
#include "magic/fxunits.h"
#include "magic/ritknowledge.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "movement/movecheck.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/translate.h"
#include "runtime/uihooks.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/planes.h"

ritualscreenstate ritscreen;
int32_t (*ritualpagehook)(const actionpage &page, ritualscreenstate &state) = nullptr;

// Translations keep the original's conversion specifiers, so a translated
// format takes the same arguments.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

static int32_t best(int32_t unr, int32_t id) { return unitability(unr, id, FXBEST, nullptr, 0, nullptr); }

static int32_t fx32(int32_t rnr, int32_t code) {
  return static_cast<int32_t>(std::clamp<int64_t>(getritualfx(rnr, code, 0, 0), INT32_MIN, INT32_MAX));
}

// The commander's unit, -1 for a bad commander or a free slot.
static int32_t comunit(int32_t cnr) {
  if (cnr < 0 || cnr >= MAXCOMS) return -1;
  const int32_t unr = comtab[cnr].unr;
  return unr >= 0 && unr < MAXUNITS ? unr : -1;
}

// The screen can show the commander: a unit standing on a square with terrain.
static bool screenable(int32_t cnr) {
  const int32_t unr = comunit(cnr);
  return unr >= 0 && onmap(unittab[unr].x, unittab[unr].y) && sqterrain(unittab[unr].x, unittab[unr].y) >= 0;
}

static bool knows(int32_t cnr, int32_t rnr) {
  for (int32_t k = 0; k < MAXCOMRITUALS && comtab[cnr].rituals[k] > 0; k++)
    if (comtab[cnr].rituals[k] == rnr) return true;
  return false;
}

int32_t ritualgroup(int32_t rnr) {
  if (rnr < 1 || rnr >= MAXRITUALS) return -1;
  return getritualfx(rnr, FX_NEWRIT, 0, 0) != 0 ? 0 : rittab[rnr].level;
}

int32_t ritualshown(int32_t cnr, int32_t rnr) {
  const int32_t unr = comunit(cnr);
  if (unr < 0 || rnr < 1 || rnr >= MAXRITUALS || !knows(cnr, rnr)) return 0;
  const ritual &r = rittab[rnr];
  const int32_t level = best(unr, r.pow);
  if (level < r.level) return 0;
  // Rituals for casters of exactly one level, in every path.
  const int64_t only = getritualfx(rnr, FX_LEVELREQ, 0, 0);
  if (only >= 1) {
    if (level != only) return 0;
    for (int32_t p = FIRSTPATHPOWER; p <= pathlast; p++)
      if (best(unr, p) > only) return 0;
  }
  // Rituals that raise the path: below their level only for those who master paths.
  const int64_t up = getritualfx(rnr, FX_LEVELUP, 0, 0);
  if (up >= 1 && level < up && best(unr, FX_MASTERY) == 0 && best(unr, FX_MASTERYTAG) == 0) return 0;
  return 1;
}

int32_t sacrificerange(int32_t cnr) {
  if (cnr < 0 || cnr >= MAXCOMS) return 0;
  int64_t c = 0;
  for (int32_t k = 0; k < MAXCOMRITUALS && comtab[cnr].rituals[k] > 0; k++) {
    const int32_t rnr = comtab[cnr].rituals[k];
    if (rnr < MAXRITUALS) c = std::max(c, getritualfx(rnr, FX_VARCOST, 0, 0));
  }
  // Far beyond any power a slider can offer, and within what its steps can count.
  return static_cast<int32_t>(std::min<int64_t>(c, INT32_MAX / 4));
}

void shownritualcosts(int32_t cnr, int32_t rnr, int32_t power, int32_t amounts[RITUALCOSTS]) {
  for (int32_t k = 0; k < RITUALCOSTS; k++) amounts[k] = 0;
  const int32_t unr = comunit(cnr);
  if (unr < 0 || rnr < 1 || rnr >= MAXRITUALS) return;
  const ritual &r = rittab[rnr];
  const int64_t pct = ritualcostpct(cnr, rnr);
  const int64_t c = getritualfx(rnr, FX_VARCOST, 0, 0);
  // The screen scales the amount by the percentage first and by the power
  // second, so its figure may differ by a unit from what is paid.
  const int64_t p = c >= 1 ? std::clamp<int64_t>(power, 100 - c, 100 + c) : 100;
  for (int32_t k = 0; k < RITUALCOSTS && r.cost[k][0] >= 0; k++) {
    int64_t a = int64_t{r.cost[k][1]} * pct / 100;
    if (c >= 1) a = a * p / 100;
    amounts[k] = static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
  }
  if (r.cost[0][0] >= 0 && getritualfx(rnr, FX_LEVELUP, 0, 0) > best(unr, r.pow)) {
    const int32_t fixed = best(unr, FX_LEVELUPPRICE);
    if (fixed != 0) amounts[0] = fixed;
  }
}

// The terrain requirement of the ritual where the commander stands.
static int32_t ritualterrain(int32_t rnr, int32_t x, int32_t y) {
  const int32_t main = fx32(rnr, FX_VELTMARKTERR);
  return getplane(x, y) == PLANE_VELTMARK && main != 0 ? main : rittab[rnr].terr;
}

// A translated format filled with one argument.
static void tipformat(char *tip, int32_t size, const char *format, const char *s, int32_t n) {
  char f[PAGETEXT_SIZE];
  translate(format, f, sizeof f);
  if (s) snprintf(tip, size, f, s);
  else snprintf(tip, size, f, n);
}

static void tiptext(char *tip, int32_t size, const char *text) { translate(text, tip, size); }

int32_t ritualverdict(int32_t cnr, int32_t rnr, char *tip, int32_t size) {
  tip[0] = 0;
  const int32_t unr = comunit(cnr);
  if (unr < 0 || rnr < 1 || rnr >= MAXRITUALS) return 0;
  const int32_t x = unittab[unr].x, y = unittab[unr].y;
  const int32_t r1 = maycastritual(cnr, rnr);
  int32_t targets = 0;
  const int32_t r2 = maycastritualat(cnr, rnr, RITAT_OWNSQUARE, RITAT_OWNSQUARE, &targets);
  const int32_t t = ritualterrain(rnr, x, y);
  const int32_t here = sqterrain(x, y);

  // The first reason that holds is the one the player reads.
  const char *refusal = nullptr;
  if (r1 == RITREQ_WRONGPLANE) refusal = "Cannot be cast on this plane (right click for ritual info)";
  else if (r1 == RITREQ_NOTHINGTOLEARN)
    refusal = "No more rituals to learn on this mastery level (right click for ritual info)";
  else if (r1 == RITREQ_IMMORTAL) refusal = "This ritual cannot be cast by immortal beings (right click for ritual info)";
  else if (r1 == RITREQ_MAXCAST)
    refusal = "This ritual has been cast the maximum number of times possible (right click for ritual info)";
  else if (r1 == RITREQ_NOMIRROR) refusal = "Suitable mirror missing (right click for ritual info)";
  else if (r2 == RITAT_NOGUILD) refusal = "No guild here (right click for ritual info)";
  else if (r2 == RITAT_GUILDSFULL)
    refusal = "Only possible where there are more trade points than established guilds (right click for ritual info)";
  else if (r1 <= 0) refusal = "Not possible to cast this ritual now (right click for ritual info)";
  if (refusal) {
    tiptext(tip, size, refusal);
    return 0;
  }
  // A terrain is matched by its name, so every terrain of that name will do.
  // The negation of a requirement ("anywhere but ...") is no terrain, and is
  // asked like the other requirements.
  const bool negated = negatedtreq(t);
  if (t >= 0 && !negated && (t >= MAXTERRAINS || here < 0 || !sameterrainname(t, here))) {
    tipformat(tip, size, "Only possible in a %s (right click for ritual info)", treqname(t), 0);
    return 0;
  }
  if ((t < TREQ_ANYWHERE || negated) && !checktreq(t, x, y)) {
    tipformat(tip, size, "Only possible in %s (right click for ritual info)", treqname(t), 0);
    return 0;
  }
  if (r2 == RITAT_NOPROMOTION) {
    tiptext(tip, size, "The ritual requires a certain type of unit to be present (right click for ritual info)");
    return 0;
  }
  if (r2 <= 0) {
    tiptext(tip, size, "Not possible to cast this ritual here (right click for ritual info)");
    return 0;
  }
  if (targets >= 1) tipformat(tip, size, "Can be cast here (%d targets available for upgrading)", nullptr, targets);
  else tiptext(tip, size, "Can be cast here (right click for ritual info)");
  return 1;
}

// The first template that is a mirror of the kind, -1 none.
static int32_t mirrortemplate(int64_t kind) {
  for (int32_t m = 0; m <= monlast; m++)
    if (monability(m, FX_MIRROR) == kind) return m;
  return -1;
}

// The mirror a ritual needs, as the line its button notes: one under the
// mage's command, or one on the square; empty when it needs none. A ritual
// that names both is noted by the one on the square.
static void mirrornote(int32_t rnr, char *text, int32_t size) {
  text[0] = 0;
  const int64_t com = getritualfx(rnr, FX_FOLLOWERMIRROR, 0, 0);
  int32_t m;
  if (com == MIRRORANY) tiptext(text, size, "any type of empty mirror under the command of the mage");
  else if (com >= 1 && (m = mirrortemplate(com)) >= 0)
    tipformat(text, size, "a %s under the command of the mage", montab[m].name, 0);
  const int64_t targ = getritualfx(rnr, FX_MIRRORTARG, 0, 0);
  if (targ == MIRRORANY) tiptext(text, size, "any type of empty mirror");
  else if (targ >= 1 && (m = mirrortemplate(targ)) >= 0) tipformat(text, size, "a %s", montab[m].name, 0);
}

static void addtip(int32_t item, const char *line) {
  if (item < 0 || !line[0]) return;
  char *tip = actpage.items[item].tip;
  const size_t len = strlen(tip);
  snprintf(tip + len, PAGETEXT_SIZE - len, "%s%s", len > 0 ? "\n" : "", line);
}

static void ritualbutton(int32_t cnr, int32_t rnr, int32_t power) {
  const ritual &r = rittab[rnr];
  int32_t amounts[RITUALCOSTS];
  shownritualcosts(cnr, rnr, power, amounts);
  int32_t kinds[RITUALCOSTS];
  bool ended = false;
  for (int32_t k = 0; k < RITUALCOSTS; k++) {
    ended = ended || r.cost[k][0] < 0;
    // A kind beyond what a button can picture is not shown.
    kinds[k] = ended || r.cost[k][0] > MAXCOSTKIND ? -1 : r.cost[k][0];
  }
  char tip[PAGETEXT_SIZE];
  const int32_t castable = ritualverdict(cnr, rnr, tip, sizeof tip);
  const int32_t ap = static_cast<int32_t>(std::clamp<int64_t>(getritualfx(rnr, FX_APCOST, 0, 0) + 1, INT32_MIN, INT32_MAX));
  const int32_t id = (castable ? RSID_CAST : RSID_LISTED) + rnr;
  actionbutton(id, 0, actpage.row, r.name, kinds[0], amounts[0], kinds[1], amounts[1], kinds[2], amounts[2], kinds[3],
               amounts[3], tip, ap, castable, -1, nullptr);
  char mirror[PAGETEXT_SIZE], line[PAGETEXT_SIZE];
  mirrornote(rnr, mirror, sizeof mirror);
  if (mirror[0]) {
    tipformat(line, sizeof line, "Requires %s", mirror, 0);
    addtip(findpageitem(id), line);
  }
  pagenewrow();
}

static void addtext(int32_t kind, const char *text) {
  char t[PAGETEXT_SIZE];
  translate(text, t, sizeof t);
  pageadd(kind, 0, 0, 0, t);
  pagenewrow();
}

// What the commander, or a unit of its player beside it, feels of the dead here.
static void deadline(int32_t unr) {
  const unit &u = unittab[unr];
  int32_t senser = best(unr, FX_SENSEDEAD) >= 1 ? unr : -1;
  if (senser < 0) senser = findunitbyability(u.owner, -1, u.x, u.y, FX_SENSEDEAD, 1, 999999, 0);
  if (senser < 0) return;
  pageadd(PI_TEXTLINE, 0, 0, 0, deadpresence(senser, u.x, u.y));
  pagenewrow();
}

void buildritualpage(ritualscreenstate &state) {
  const int32_t cnr = state.cnr;
  const int32_t unr = comunit(cnr);
  pageclear("");
  if (unr < 0) return;
  drawcomtitle(cnr);
  pageadd(PI_TREASURY, 0, 0, unittab[unr].owner, "");
  pagenewrow();
  deadline(unr);

  // The Sacrifice Level, when some known ritual lets the power vary.
  const int32_t c = sacrificerange(cnr);
  state.powerlo = state.powerhi = state.powersteps = 0;
  if (c > 0) {
    addtext(PI_HEADER, "Sacrifice Level");
    state.powerlo = std::max(100 - c, 0);
    state.powerhi = 100 + c;
    state.powersteps = 100 + c;
    const int32_t n = pageadd(PI_SLIDER, 0, 0, state.powerlo, "");
    if (n >= 0) actpage.items[n].size = state.powerhi;
    pagenewrow();
  }

  addtext(PI_HEADER, "Rituals");
  for (int32_t g = 0; g < RITGROUPS; g++) {
    bool headed = false;
    for (int32_t rnr = 1; rnr <= ritlast && rnr < MAXRITUALS; rnr++) {
      if (ritualgroup(rnr) != g || !ritualshown(cnr, rnr)) continue;
      if (g >= 1 && !headed) {
        char f[PAGETEXT_SIZE], heading[PAGETEXT_SIZE];
        translate("Level %d", f, sizeof f);
        snprintf(heading, sizeof heading, f, g);
        pageadd(PI_HEADER, 0, 0, 0, heading);
        pagenewrow();
        headed = true;
      }
      ritualbutton(cnr, rnr, state.power);
    }
  }

  char text[PAGETEXT_SIZE];
  translate("Repeat ritual", text, sizeof text);
  const int32_t box = pageadd(PI_TOGGLE, 0, 0, 0, text);
  if (box >= 0)
    translate("Set this to have the performed ritual repeated automatically at the end of every turn if the price "
              "allows it.",
              actpage.items[box].tip, PAGETEXT_SIZE);
  pagenewrow();
  translate("Exit", text, sizeof text);
  pageadd(PI_BUTTON, PAGEID_EXIT, 0, 0, text);
  pageshortcut(PAGEID_EXIT, KEYMOD_NONE, KEY_EXITKEYS);
}

int32_t ritualscreencast(ritualscreenstate &state, int32_t rnr) {
  const int32_t cnr = state.cnr;
  logdebug1("cast ritual %d\n", rnr);
  if (cnr >= 0 && cnr < MAXCOMS) comtab[cnr].repeat = 0;  // a new cast ends any old order
  gapl(cnr);
  const int32_t unr = actingunit(cnr);
  if (unr < 0 || unittab[unr].apused >= appermonth(unr)) {
    fadingmsg(-1, "No action points left");
    return 1;
  }
  if (!maystartmove(cnr)) {
    fadingmsg(-1, "Not possible at the moment");
    return 1;
  }
  // Looking for corpses that are not there still takes the caster's time.
  const int32_t pay = canpayritual(-1, cnr, rnr, state.power, 1);
  if (pay == -4 || pay == -3) {
    fadingmsg(SMP_NOCORPSES, pay == -4 ? "Failed to find enough corpses" : "Failed to find enough humanoid corpses");
    chargeap(unr, 1);
    resetunitfollowercount(unr);
    return 1;
  }
  if (pay < 1) return 1;

  // Rituals whose effects depend on their price being paid pay first.
  int32_t payafter = 1;
  if (getritualfx(rnr, FX_REBATELVL, 0, 0) != 0 || getritualfx(rnr, FX_KILLTARG, 0, 0) >= 1) {
    payritual(-1, cnr, rnr, state.power, 1);
    payafter = 0;
  }
  const int32_t result = executeritual(unr, rnr, RITXY_INTERACTIVE, RITXY_INTERACTIVE, state.power, payafter);
  if (state.repeat) {
    comtab[cnr].repeat = static_cast<int16_t>(rnr);
    comtab[cnr].repeatarg = state.power;
  }
  if (result == RITRESULT_OUTOFRANGE) showmsg(RITSCREEN_MS, "Out of range");
  else if (result <= 0) showmsg(RITSCREEN_MS, "Ritual failed");
  if (result != RITRESULT_CLOSE) return 1;
  // The army stays to repeat the ritual rather than walk a planned way.
  if (comtab[cnr].repeat != 0) comtab[cnr].destx = comtab[cnr].desty = -1;
  return 0;
}

// Adds a long text as lines of at most RITDESCRLINE characters, broken at spaces.
static void addlongtext(const char *text) {
  const size_t len = strlen(text);
  size_t at = 0;
  while (at < len) {
    size_t n = std::min(len - at, static_cast<size_t>(RITDESCRLINE));
    if (at + n < len) {
      size_t cut = n;
      while (cut > 0 && text[at + cut] != ' ') cut--;
      if (cut > 0) n = cut;
    }
    char line[PAGETEXT_SIZE];
    snprintf(line, sizeof line, "%.*s", static_cast<int>(n), text + at);
    pageadd(PI_TEXTLINE, 0, 0, 0, line);
    pagenewrow();
    at += n;
    while (at < len && text[at] == ' ') at++;
  }
}

// A line of the information page: a translated format with a name.
static void infoline(const char *format, const char *name) {
  char line[PAGETEXT_SIZE];
  tipformat(line, sizeof line, format, name, 0);
  pageadd(PI_TEXTLINE, 0, 0, 0, line);
  pagenewrow();
}

void buildritualinfo(int32_t rnr) {
  if (rnr < 1 || rnr >= MAXRITUALS) return;
  const ritual &r = rittab[rnr];
  pageclear(r.name);
  addlongtext(descrtab[findritdescr(rnr)]);

  // Where it can be cast: the main world's own requirement counts on every plane here.
  const int32_t main = fx32(rnr, FX_VELTMARKTERR);
  const int32_t t = main != 0 ? main : r.terr;
  if (t >= 0 && !negatedtreq(t)) infoline("Can only be cast in a %s", treqname(t));
  else if (t == TREQ_ANYWHERE) addtext(PI_TEXTLINE, "Can be cast anywhere");
  else infoline("Can only be cast in %s", treqname(t));
  const int32_t terr20 = fx32(rnr, FX_REBATETERR20), terr50 = fx32(rnr, FX_REBATETERR50);
  if (terr20 != 0) infoline("Costs 20%% less if cast in %s", treqname(terr20));
  if (terr50 != 0) infoline("Costs 50%% less if cast in %s", treqname(terr50));

  static const char *const commirrors[MIRRORKINDS + 1] = {
      "Requires any type of empty mirror under the command of the mage",
      "Requires a mirror under the command of the mage", "Requires a large mirror under the command of the mage",
      "Requires a silver mirror under the command of the mage",
      "Requires a golden mirror under the command of the mage"};
  static const char *const targmirrors[MIRRORKINDS + 1] = {"Requires any type of empty mirror", "Requires a mirror",
                                                           "Requires a large mirror", "Requires a silver mirror",
                                                           "Requires a golden mirror"};
  const int64_t com = getritualfx(rnr, FX_FOLLOWERMIRROR, 0, 0), targ = getritualfx(rnr, FX_MIRRORTARG, 0, 0);
  if (com == MIRRORANY || (com >= 1 && com <= MIRRORKINDS)) addtext(PI_TEXTLINE, commirrors[com == MIRRORANY ? 0 : com]);
  if (targ == MIRRORANY || (targ >= 1 && targ <= MIRRORKINDS))
    addtext(PI_TEXTLINE, targmirrors[targ == MIRRORANY ? 0 : targ]);

  char text[PAGETEXT_SIZE];
  translate("Exit", text, sizeof text);
  pageadd(PI_BUTTON, PAGEID_EXIT, 0, 0, text);
  pageshortcut(PAGEID_EXIT, KEYMOD_NONE, KEY_EXITKEYS);
}

void ritualinfopage(int32_t rnr) {
  buildritualinfo(rnr);
  runpage();
}

void ritualscreen(int32_t cnr) {
  logdebug1("ritualscreen %s\n", fullcomname(cnr));
  batshow = 1;
  ritualscreenstate &state = ritscreen;
  state = ritualscreenstate{cnr, 100, 0, 0, 0, 0};
  while (screenable(cnr)) {
    buildritualpage(state);
    const int32_t id = ritualpagehook ? ritualpagehook(actpage, state) : PAGE_NOWINDOW;
    if (id == PAGEID_EXIT || id == PAGE_NOWINDOW) return;
    if (id == PAGEID_PORTRAIT || id == -PAGEID_PORTRAIT) {
      if (showstatshook) showstatshook(comtab[cnr].unr);
    } else if (id >= RSID_CAST && id <= RSID_CASTLAST) {
      if (!ritualscreencast(state, id - RSID_CAST)) return;
    } else if (id <= -RSID_LISTED) {
      ritualinfopage(-id - RSID_LISTED);
    } else if (id <= -RSID_CAST) {
      ritualinfopage(-id - RSID_CAST);
    }
  }
}
