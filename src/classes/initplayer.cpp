#include "classes/initplayer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/startpos.h"
#include "movement/aiguards.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/combat.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/ground.h"
#include "world/setterrain.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "worldgen/agartha.h"
#include "worldgen/blobs.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"
#include "worldgen/worldterrains.h"

namespace {

constexpr int32_t FX_TOTEM = 69;
constexpr int32_t PITGROUND = 9;  // the block of squares around a Pit's twin whose ground is redone
constexpr int32_t PITBLOB_MIN = 3;
constexpr int32_t PITBLOB_SPAN = 4;
constexpr int32_t KOBOLDCOLDCHANCE = 74;  // a cold Kobold home turns to sapphires when rnd(100) is at most this
constexpr int32_t GEM_RUBY = 0, GEM_SAPPHIRE = 1, GEM_DIAMOND = 2;
constexpr int32_t CORPSES_FROM = 1;  // the kind the home's corpses are turned from
constexpr int32_t CORPSES_ALL = 5, CORPSES_SOME = 6, CORPSES_FEW = 7;

const char *const WARLOCKS[GEMKINDS] = {"Warlock of Fire", "Warlock of Water", "Warlock of Air", "Warlock of Earth"};
const char *const KOBOLDSHAMANS[GEMKINDS] = {"Red Kobold Shaman", "Blue Kobold Shaman", "White Kobold Shaman",
                                             "Green Kobold Shaman"};
// A Kobold King's start army in the colour of its home's gems: the red
// forms, then their blue, white and green counterparts.
const char *const KOBOLDFORMS[][GEMKINDS] = {
    {"Red Kobold", "Blue Kobold", "White Kobold", "Green Kobold"},
    {"Red Kobold Slinger", "Blue Kobold Slinger", "White Kobold Archer", "Green Kobold Archer"},
    {"Fire Drake", "Frost Drake", "Storm Drake", "Wyvern Knight"},
    {"Red Kobold Chief", "Blue Kobold Chief", "White Kobold Chief", "Green Kobold Chief"},
};

// The first gem kind the square yields, -1 none.
int32_t firstgemkind(int32_t x, int32_t y) {
  for (int32_t k = 0; k < GEMKINDS; k++)
    if (squares[x][y].gems[k] > 0) return k;
  return -1;
}

// The gem kind as the leader's colour: kind 3 and no gems share the last.
int32_t leaderkind(int32_t kind) { return kind < 0 ? GEMKINDS - 1 : kind; }

void setgems(int32_t x, int32_t y, int32_t ruby, int32_t sapphire) {
  int8_t *g = squares[x][y].gems;
  g[GEM_RUBY] = static_cast<int8_t>(ruby);
  g[GEM_SAPPHIRE] = static_cast<int8_t>(sapphire);
  g[GEM_DIAMOND] = 0;
  g[GEMKINDS - 1] = 0;
}

// The citadel terrain for the home: a coastal citadel takes the form that
// faces its land (west first); a Port away from any coast is a Trade Town.
int32_t citadelvariant(int32_t ct, int32_t x, int32_t y) {
  if (terrainhas(ct, TSPEC_EASTCOAST)) {
    if (coastwest(x, y)) return ct;
    if (coasteast(x, y)) return ct + 1;
    if (coastnorth(x, y)) return ct + 2;
    if (coastsouth(x, y)) return ct + 3;
  }
  return ct == TERR_PORTWEST ? TERR_TRADETOWN : ct;
}

// A square a start site may take.
bool bonussite(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (!validterrain(t) || t == TERR_VOID || terraintab[t].gold >= 1) return false;
  if (terraintab[t].spec & (TSPEC_WATER | TSPEC_CITADEL | TSPEC_NOSTART)) return false;
  const square &sq = squares[x][y];
  return !(sq.spec & (SQ_FLOODED | SQ_STARTAREA)) && !issea(x, y) && sq.portal == 0;
}

// A start of the Pit: a cave of Rock Ground around the twin in the
// underworld, joined to the home by a portal, with the water let in.
void opencave(int32_t x, int32_t y, int32_t e, int32_t f) {
  const int32_t size = PITBLOB_MIN + rnd(PITBLOB_SPAN);
  terrblob(TERR_ROCKGROUND, e, f, size, TERR_CAVEWALL, PITBLOB_DIST);
  createportal(x, y, e, f, 1);
  diagonalfix();
  calcground(e - PITGROUND / 2, f - PITGROUND / 2, PITGROUND, PITGROUND, -1);
  int32_t flooded = 0;
  for (int32_t i = 0; i < PITFLOODS; i++) {
    const int32_t n = floodplane(PLANE_AGARTHA);
    if (n <= 0) break;
    flooded += n;
  }
  if (flooded > 0) updatemoistwalls(PLANE_AGARTHA);
}

// Turns the home into the citadel, and its twin on the start plane (when the
// class has one) into the citadel's other half. The twin, or the home.
void buildcitadel(int32_t x, int32_t y, int32_t ct, int32_t startplane, int32_t &e, int32_t &f) {
  e = x;
  f = y;
  square &home = squares[x][y];
  home.terrain = static_cast<int16_t>(ct);
  home.spec |= SQ_STARTAREA;
  if (terrainhas(ct, TSPEC_EL)) home.spec |= SQ_EL;
  if (startplane <= 0) return;
  coordtoplane(startplane, e, f);
  if (!onmap(e, f)) {
    logwarning("*** initplayer: no start plane %d for the home at %d,%d\n", startplane, x, y);
    e = x;
    f = y;
    return;
  }
  if (ct == TERR_PIT) {
    opencave(x, y, e, f);
    return;
  }
  squares[e][f].terrain = static_cast<int16_t>(ct == TERR_MOUNTAINSPIRE ? TERR_SPIRETWIN : ct);
  squares[e][f].spec |= SQ_STARTAREA;
  calcground(e, f, 1, 1, -1);
  createportal(x, y, e, f, 1);
}

// Corpses of one kind become a spread of three others.
void spreadcorpses(int32_t x, int32_t y) {
  int16_t *c = squares[x][y].corpses;
  const int32_t n = c[CORPSES_FROM];
  c[CORPSES_ALL] = static_cast<int16_t>(n);
  c[CORPSES_SOME] = static_cast<int16_t>(n > 1 ? rnd(n) : 0);
  c[CORPSES_FEW] = static_cast<int16_t>(n >= 4 ? rnd(n / 2) : 0);
  c[CORPSES_FROM] = 0;
}

// The main commander's template: the class's, or for the Warlock and the
// Kobold King the one of the home's gems. kind gets the gem kind that chose
// it (-1 none).
const char *leadername(int32_t cl, int32_t hx, int32_t hy, int32_t &kind) {
  kind = -1;
  if (cl == CLASS_WARLOCK) {
    kind = firstgemkind(hx, hy);
    logdebug1("  warlock type=%d\n", kind);
    return WARLOCKS[leaderkind(kind)];
  }
  if (cl == CLASS_KOBOLDKING) {
    // Cold homes mostly yield sapphires, hot ones rubies for sapphires.
    const int32_t temp = squares[hx][hy].temp;
    if (temp < 1) {
      if (rnd(100) <= KOBOLDCOLDCHANCE) setgems(hx, hy, 0, 2);
    } else if (temp >= TEMP_HOT && squares[hx][hy].gems[GEM_SAPPHIRE] > 0) {
      setgems(hx, hy, 2, 0);
    }
    kind = firstgemkind(hx, hy);
    logdebug1("  kobold type=%d\n", kind);
    return KOBOLDSHAMANS[leaderkind(kind)];
  }
  return classtab[cl].maincom;
}

// The start army: troops follow the last commander placed before them.
void placearmy(int32_t p, int32_t cl, int32_t level, int32_t hx, int32_t hy) {
  int32_t leader = -1;
  for (const char *entry : classtab[cl].startunits) {
    if (entry[0] == 0) break;
    int32_t m = -1, n = 0;
    parsestartunit(entry, m, n);
    if (m < 0) continue;
    if (n == -1) {
      leader = popcommander(montab[m].name, p, hx, hy, "");
      continue;
    }
    if (n <= 0) continue;
    const uint64_t move = montab[m].move;
    if (level > STARTLEVEL_BASE && !(move & MV_STATIONARY))
      n = static_cast<int32_t>(int64_t{n} * level / STARTLEVEL_BASE);
    // Ships come only to a home on the water.
    if ((move & MV_SHIPMOVE) && seanbors(hx, hy) <= 0) continue;
    populate(hx, hy, montab[m].name, n, p, leader);
  }
}

}  // namespace

int32_t parsestartunit(const char *entry, int32_t &m, int32_t &n) {
  m = -1;
  n = 0;
  if (!entry || entry[0] == 0) return m;
  if (strcasecmp(entry, RANDOMTOTEM) == 0) {
    n = 1;
    int32_t count = 0;
    for (int32_t t = 0; t <= monlast && t < MAXMONSTERS; t++) {
      const int32_t v = monability(t, FX_TOTEM);
      if (v >= 1 && v <= TOTEMMAXVALUE) count++;
    }
    if (count == 0) return m;
    int32_t r = rnd(count);
    for (int32_t t = 0; t <= monlast && t < MAXMONSTERS; t++) {
      const int32_t v = monability(t, FX_TOTEM);
      if (v >= 1 && v <= TOTEMMAXVALUE && r-- == 0) return m = t;
    }
    fatalexit("grmwf");
  }
  char name[CLASSSTARTUNIT_SIZE];
  if (isdigit(static_cast<unsigned char>(entry[0]))) {
    // A count too large for any army is as good as the whole unit table.
    errno = 0;
    const long count = strtol(entry, nullptr, 10);
    n = errno == ERANGE || count > MAXUNITS ? MAXUNITS : static_cast<int32_t>(count);
    const char *rest = strchr(entry, ' ');
    rest = rest ? rest : entry + strlen(entry);
    while (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n') rest++;
    snprintf(name, sizeof name, "%s", rest);
    size_t len = strlen(name);
    while (len > 0 && strchr(" \t\r\n", name[len - 1])) name[--len] = 0;
  } else {
    n = -1;
    snprintf(name, sizeof name, "%s", entry);
  }
  return m = mn2n(name, 0);
}

void replacestartunits(int32_t x, int32_t y, const char *oldname, const char *newname) {
  if (x < 0 || y < 0 || mn2n(newname, 0) < 0) return;
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    if (un.hp <= 0 || un.x != x || un.y != y || un.mnr < 0 || strcmp(montab[un.mnr].name, oldname) != 0) continue;
    setunitmnr(un, mn2n(newname, 1));
    un.hp = static_cast<int16_t>(getmaxhp(u));
  }
}

void placestartbonus(int32_t x0, int32_t y0, int32_t t, int32_t p, int32_t sethome) {
  if (!validterrain(t)) {
    logwarning("*** player %d: no start site of terrain %d\n", p, t);
    return;
  }
  // A walk that stays close to the start at first and wanders later.
  int32_t x = x0, y = y0, tries = 0;
  bool found = false;
  for (; tries < STARTBONUS_TRIES && !found; tries++) {
    x += rnd(3) - 1;
    y += rnd(3) - 1;
    const int32_t keep = tries < STARTBONUS_NEARTRIES ? STARTBONUS_NEARDIST
                         : tries < STARTBONUS_MIDTRIES ? STARTBONUS_MIDDIST
                                                        : 0;
    if (keep > 0 && std::abs(x - x0) >= keep) x = x0;
    if (keep > 0 && std::abs(y - y0) >= keep) y = y0;
    found = bonussite(x, y);
  }
  logdebug1("  player %d bonus %d at %d,%d (tries %d)\n", p, t, x, y, tries);
  if (!found) return;
  square &sq = squares[x][y];
  logdebug1("  oldterr %d spec %d\n", sq.terrain, static_cast<int32_t>(sq.spec));
  sq.terrain = static_cast<int16_t>(t);
  sq.spec |= SQ_STARTAREA;
  initsquare(x, y);
  calcground(x, y, 1, 1, -1);
  if (p >= 0 && p < MAXPLAYERS && (sqownable(p, x, y) || t == TERR_PILLAROFPOWER || t == TERR_GALLOWS))
    setsqowner(x, y, p);
  if (sethome && p >= 0 && p < MAXPLAYERS) {
    homex[p] = static_cast<int16_t>(x);
    homey[p] = static_cast<int16_t>(y);
  }
}

void initplayer(int32_t p, int32_t cl, int32_t level) {
  logdebug1("initplayer p%d class%d level%d (hu %d)\n", p, cl, level, unitlast);
  if (p < 0 || p >= MAXPLAYERS) fatalexit("ip");
  playertab[p].res[0] = STARTGOLDPERLEVEL * level;

  // The home, and the citadel built on it.
  int32_t x = -1, y = -1;
  randomcitadel(p, cl, x, y);
  int32_t ct = citadelvariant(citadelterrain(cl), x, y);
  if (!validterrain(ct)) {
    logwarning("*** class %d: no citadel terrain %d, a Guard tower instead\n", cl, ct);
    ct = CITADEL_DEFAULT;
  }
  const int32_t startplane = getclassfx(cl, CLASSFX_STARTPLANE, 0);
  const bool citadels = !(mapsetup.setupflags & SETUP_NOSTARTCITADELS);
  int32_t e = x, f = y;
  if (citadels) buildcitadel(x, y, ct, startplane, e, f);
  homex[p] = static_cast<int16_t>(x);
  homey[p] = static_cast<int16_t>(y);
  initsquare(x, y);
  if (getclassfx(cl, CLASSFX_HOMECORPSES, 0) > 0) spreadcorpses(x, y);
  if (sqownable(p, x, y)) setsqowner(x, y, p);
  const int32_t createcit = getclassfx(cl, CLASSFX_CREATECIT, 0);
  if (createcit > 0) placestartbonus(e, f, createcit, p, 1);
  logdebug1("player %d starting with %d (ws%d) at %d,%d\n", p, squares[x][y].terrain, mapsetup.setupflags, x, y);

  // The class's start sites, around the twin when the class starts on
  // another plane.
  if (citadels)
    for (const int32_t t : classtab[cl].startterr) {
      if (t < 0) break;
      placestartbonus(startplane > 0 ? e : x, startplane > 0 ? f : y, t, p, 0);
    }

  // The leader and the army stand on the home, which a start site may have
  // moved.
  const int32_t hx = homex[p], hy = homey[p];
  if (hx < 0 || hx >= worldw) fatalexit("citx");
  if (hy < 0 || hy >= worldh) fatalexit("city");
  int32_t kind = -1;
  const char *leader = leadername(cl, hx, hy, kind);
  playertab[p].maincom = popcommander(leader, p, hx, hy, playertab[p].name);
  placearmy(p, cl, level, hx, hy);
  createaiguard(p, -1, -1, level / GUARDLEVELSTEP + GUARDSBASE);

  if (cl == CLASS_KOBOLDKING && kind >= 1)
    for (const auto &forms : KOBOLDFORMS) replacestartunits(hx, hy, forms[0], forms[kind]);
}
