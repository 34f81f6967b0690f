#include "turn/conscription.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "classes/classfx.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/arrivals.h"
#include "turn/fireseasons.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/startofturn.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/income.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

// Kinds of owned square the Baron's conscription counts.
enum levy {
  LEVY_FARM,
  LEVY_HAMLET,
  LEVY_VILLAGE,
  LEVY_LION,
  LEVY_HYENA,
  LEVY_SPIDER,
  LEVY_SERPENT,
  LEVY_TENT,
  LEVY_HOBURG,
  LEVY_ANCIENT,
  LEVY_ENCHANTED,
  LEVYKINDS
};

struct levyname {
  const char *terrain;
  levy kind;
};

static const levyname levynames[] = {
    {"Farm", LEVY_FARM},
    {"Hamlet", LEVY_HAMLET},
    {"Coastal Hamlet", LEVY_HAMLET},
    {"Village", LEVY_VILLAGE},
    {"Market Village", LEVY_VILLAGE},
    {"Motte and Bailey", LEVY_VILLAGE},
    {"Lion Tribe Village", LEVY_LION},
    {"Hyena Tribe Village", LEVY_HYENA},
    {"Spider Tribe Village", LEVY_SPIDER},
    {"Serpent Tribe Village", LEVY_SERPENT},
    {"Tent Village", LEVY_TENT},
    {"Hoburg Village", LEVY_HOBURG},
    {"Ancient Forest", LEVY_ANCIENT},
    {"Enchanted Forest", LEVY_ENCHANTED},
};

// The levy kind of every terrain number, -1 none.
static std::vector<int8_t> levykinds() {
  std::vector<int8_t> kinds(static_cast<size_t>(std::max(terrainlast + 1, 0)),
                            -1);
  for (int32_t t = 0; t <= terrainlast; t++)
    for (const levyname &l : levynames)
      if (strcasecmp(terraintab[t].name, l.terrain) == 0)
        kinds[static_cast<size_t>(t)] = static_cast<int8_t>(l.kind);
  return kinds;
}

// Every vassal of the slot brings its own retinue; the number of vassals.
static int32_t equipvassals(int32_t p) {
  int32_t c = 0;
  for (int32_t n = 0; n <= comlast; n++) {
    const int32_t u = comtab[n].unr;
    if (u < 0 || unittab[u].hp <= 0 || unittab[u].owner != p)
      continue;
    if (unitability(u, FX_VASSAL, FXBEST, nullptr, 0, nullptr) <= 0)
      continue;
    popfollowers(u, "Spearman", 2);
    popfollowers(u, "Archer", 2);
    popfollowers(u, "Knight", 1);
    c++;
  }
  return c;
}

static void conscript(int32_t p, const std::vector<int8_t> &kinds) {
  // The Baron's squares are found in the small grid of owners; only they
  // are read in full.
  int32_t count[LEVYKINDS] = {};
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (sqowners[x][y] != p)
        continue;
      const int32_t t = squares[x][y].terrain;
      if (t >= 0 && t < static_cast<int32_t>(kinds.size()) && kinds[t] >= 0)
        count[kinds[t]]++;
    }
  const int32_t c = equipvassals(p);
  const int32_t f = count[LEVY_FARM], h = count[LEVY_HAMLET],
                d = count[LEVY_VILLAGE] - c;
  logdebug1("getconscription player %d (%d %d %d)\n", p, f, h, d);

  int32_t k = 0, s = 0, e = 0, x = -1, y = -1;
  if (f != 0 || h != 0 || d != 0) {
    x = homex[p];
    y = homey[p];
    // More vassals than villages leave nobody to raise rather than a debt.
    if (x >= 0 && onmap(x, y) &&
        (squares[x][y].owner == p || sameteam(squares[x][y].owner, p))) {
      k = std::max(0, d + h);
      s = 2 * std::max(0, d + f);
      populate(x, y, "Phantasmal Knight", count[LEVY_ENCHANTED], p, -1);
      populate(x, y, "Unicorn Knight", count[LEVY_ANCIENT], p, -1);
      populate(x, y, "Knight", k, p, -1);
      populate(x, y, "Spearman", s, p, -1);
      populate(x, y, "Lion Tribe Warrior", 2 * count[LEVY_LION], p, -1);
      populate(x, y, "Hyena Tribe Warrior", 2 * count[LEVY_HYENA], p, -1);
      populate(x, y, "Wolf Tribe Bowman", count[LEVY_TENT], p, -1);
      populate(x, y, "Spider Tribe Warrior", 2 * count[LEVY_SPIDER], p, -1);
      populate(x, y, "Serpent Tribe Warrior", 2 * count[LEVY_SERPENT], p, -1);
      populate(x, y, "Hoburg Soldier", 2 * count[LEVY_HOBURG], p, -1);
      e = count[LEVY_ENCHANTED] + count[LEVY_ANCIENT] + count[LEVY_TENT] +
          2 * (count[LEVY_LION] + count[LEVY_HYENA] + count[LEVY_SPIDER] +
               count[LEVY_SERPENT] + count[LEVY_HOBURG]);
    }
  } else {
    logdebug1("Player %d has no farms\n", p);
  }
  if (e < 1)
    msg(-1, p, x, y, MSG_NOTICE, 0, "Conscription Report",
        "This years conscription resulted in %d Knights and %d spearmen.", k,
        s);
  else
    msg(-1, p, x, y, MSG_NOTICE, 0, "Conscription Report",
        "This years conscription resulted in %d Knights, %d spearmen and %d "
        "exotic troops.",
        k, s, e);
}

// The first month of summer.
static bool yearstart() {
  return season == SEASON_SUMMER && seasonleft == SEASONMONTHS;
}

void yearlyconscription() {
  if (!yearstart())
    return;
  const std::vector<int8_t> kinds = levykinds();
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    if (controller[p] >= 0 && playerclass[p] == CLASS_BARON)
      conscript(p, kinds);
}

// The church rank of every player in play (what gpfx tells of it) and the
// living units of the highest ranks on any plane but the last, in unit
// order, from one walk of the unit table.
static void churchranks(int32_t (&rank)[MAXPLAYERS], std::vector<int32_t> &holiest) {
  // One run for each owner (nobody first, then the slots, the last for any
  // owner out of range): units of one template and owner answer alike, and
  // neighbouring units have different owners. Asking a unit that counts for
  // nothing changes no answer, so every living unit is asked, and only the
  // holiest where they stand.
  abilityrun runs[MAXPLAYERS + 2];
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    rank[p] = controller[p] >= 0 ? gpclassfx(p, PFX_CHURCHRANK) : 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0)
      continue;
    const bool known = s.owner >= -1 && s.owner < MAXPLAYERS;
    const int32_t r = runability(u, PFX_CHURCHRANK, FXBEST, runs[known ? s.owner + 1 : MAXPLAYERS + 1]);
    if (s.owner >= 0 && known && controller[s.owner] >= 0 && r > rank[s.owner])
      rank[s.owner] = r;
    if (r < CHURCHRANK_HOLIEST || r > CHURCHRANK_TOP)
      continue;
    const int32_t pl = getplane(s.x, s.y);
    if (pl >= 0 && pl < planelast)
      holiest.push_back(u);
  }
}

// A random one of the holiest units; -1 none.
static int32_t holiestunit(const std::vector<int32_t> &found) {
  if (found.empty())
    return -1;
  return found.size() == 1 ? found[0]
                           : found[static_cast<size_t>(
                                 rnd(static_cast<int32_t>(found.size())))];
}

static void addgold(int32_t p, int32_t amount) {
  int32_t &gold = playertab[p].res[RES_GOLD];
  gold = std::max(0, gold + amount);
}

void tithe() {
  if (!yearstart())
    return;
  // Nothing changes a unit until the gold is shared, so the ranks are read
  // once. The holiest may be many: their list keeps its room from year to
  // year.
  int32_t rank[MAXPLAYERS];
  static std::vector<int32_t> holiest;
  holiest.clear();
  churchranks(rank, holiest);
  int32_t servants = 0, higher = 0;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (controller[p] < 0)
      continue;
    const int32_t r = rank[p];
    if (r > 0)
      servants++;
    if (r > 1)
      higher++;
  }
  // Nobody serves El: the gold waits for next year.
  if (servants == 0)
    return;
  const int32_t shares = servants + higher;
  const int32_t share = (eltithe + shares / 2) / std::max(1, shares);
  const int32_t holy = holiestunit(holiest);
  const int32_t holycom = holy >= 0 ? unitcom(holy) : -1;
  const char *holyname = holycom >= 0 ? comtab[holycom].name : "John Doe";
  logdebug1("gettithes el%d, card%d, u%d, tot%d, share%d\n", servants, higher,
            holy, eltithe, share);

  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (controller[p] < 0)
      continue;
    const int32_t r = rank[p];
    if (r <= 0)
      continue;
    if (eltithe < 1) {
      msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
          "This year's contribution to El was 0 gold.");
    } else if (r > 2) {
      addgold(p, eltithe);
      msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
          "This year's contribution to El was %d gold. All of it has been "
          "given to the most holy %s.",
          eltithe, holyname);
    } else if (holy >= 0) {
      msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
          "This year's contribution to El was %d gold. All of it has been "
          "given to the most holy %s and your share "
          "was nothing.",
          eltithe, holyname);
    } else {
      const int32_t amount = r == 1 ? share : 2 * share;
      addgold(p, amount);
      if (servants == 1)
        msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
            "This year's contribution to El was %d gold. As the only Voice of "
            "El you got the entire contribution.",
            eltithe);
      else
        msg(-1, p, -1, -1, MSG_NOTICE, 0, "Tithe of El",
            "This year's contribution to El was %d gold. Your well deserved "
            "share was %d gold.",
            eltithe, amount);
    }
  }
  eltithe = 0;
}
