/*
 * Implements the fixture of the action tests and the hooks that stand in for the display. SetUp
 * clears the records and installs the recorders for views and pop-ups, but leaves the chooser
 * unhooked until a test calls scriptpicks. From then on each chooser call stores its page and
 * takes the next pick from the shared script. TearDown unhooks them and resets the globals before
 * the base fixture takes its world down.
 */
#include "actionworld.h"

#include <cstdio>

#include "classes/players.h"
#include "magic/summoning.h"
#include "magic/targetchoice.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "turn/stars.h"
#include "units/unitstore.h"
#include "world/mapviewhooks.h"

std::vector<actionpage> shownpages;
std::vector<std::string> summonviews;
std::vector<std::string> popups;
static std::vector<scriptedpick> script;
static size_t scriptat;

static int32_t scriptedpickhook(const actionpage &page, int32_t &x, int32_t &y) {
  // The page is stored before the answer is chosen, so a page answered with cancel is recorded
  // too.
  shownpages.push_back(page);
  // Past the end of the script x and y stay as the caller set them.
  if (scriptat >= script.size()) return CHOOSEID_CANCEL;
  const scriptedpick &p = script[scriptat++];
  x = p.x;
  y = p.y;
  return p.id;
}

static void recordview(const summonview &v) {
  char line[256];
  snprintf(line, sizeof line, "%d %d,%d def %d att %d: %s", v.stage, v.x, v.y, v.defender, v.attacker, v.title);
  summonviews.emplace_back(line);
}

static void recordpopup(int ms, const char *text) {
  popups.push_back(std::to_string(ms) + " " + text);
}

void scriptpicks(std::initializer_list<scriptedpick> picks) {
  script.assign(picks);
  // Rewinding matters because an earlier script in the same test may have been partly used.
  scriptat = 0;
  shownpages.clear();
  pickhook = scriptedpickhook;
}

void actionworld::SetUp() {
  unitworld::SetUp();
  for (int32_t m : {SCRYER, TROOP, UNIQUEMON, CREATED, LONER, BURNER, KINMON}) {
    char name[32];
    snprintf(name, sizeof name, "Test Mon %d", m);
    plaintemplate(m, name);
  }
  controller[HUMAN] = CTRL_HUMAN;
  curplayer = HUMAN;
  viewedplane = 0;
  batshow = 0;
  taintleft = 0;
  clientmode = 0;
  debuglevel = 0;
  pickhook = nullptr;
  runpagehook = nullptr;
  summonviewhook = recordview;
  showmsghook = recordpopup;
  shownpages.clear();
  summonviews.clear();
  popups.clear();
  resetplaneknowledge();
}

void actionworld::TearDown() {
  pickhook = nullptr;
  summonviewhook = nullptr;
  showmsghook = nullptr;
  batshow = 0;
  taintleft = 0;
  curplayer = BETWEENMONTHS;
  unitworld::TearDown();
}

int32_t actor(int32_t x, int32_t y, int32_t p, int32_t mnr) { return putcom(x, y, p, mnr); }

int32_t findpageitemin(const actionpage &page, int32_t id) {
  for (int32_t n = 0; n < page.nitems; n++)
    if (page.items[n].id == id) return n;
  return -1;
}
