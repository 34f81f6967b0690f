#include "battle/battleground.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/batench.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/dressing.h"
#include "battle/freecells.h"
#include "battle/joinfight.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "content/batmap.h"
#include "magic/enchant.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/equip.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/strength.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/domground.h"
#include "world/climate.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

constexpr int32_t WALL_WOODENGATE = fortbit("woodengate");
constexpr int32_t WALL_IRONGATE = fortbit("irongate");
constexpr int32_t WALL_ENCHANTEDGATE = fortbit("enchantedgate");
constexpr int32_t WALL_BRAMBLEGATE = fortbit("bramblegate");
constexpr int32_t WALL_BARRICADE = fortbit("barricade");
constexpr int32_t WALL_EARTHBARRICADE = fortbit("earthbarricade");
constexpr int32_t WALL_CLOUDGATE = fortbit("cloudgate");
constexpr int32_t WALL_MAGICWALLS = fortbit("magicwalls");

constexpr uint64_t BONUS_SHIPRIGHT = bit(37);  // a part of a ship sailing right
constexpr uint64_t BONUS_SHIPLEFT = bit(38);

// What a build learns of the template table, which stays as it is while the
// battleground is built: whether each template gets nothing at creation,
// and the template each piece name stands for. The build's number tells
// this build's answers from those of earlier ones.
static uint32_t buildnumber = 0;
static bool building = false;
static uint32_t bareasked[MAXMONSTERS];  // the build that asked the template, 0 none
static bool bareanswer[MAXMONSTERS];

// A piece name and the templates it names, in mn2n's order: mn2n takes the
// one template, or draws among several.
constexpr int32_t PIECENAMES = 64;
constexpr size_t PIECENAMELENGTH = 100;  // longer names are looked up every time
constexpr int32_t PIECEMATCHES = 32;     // names of more templates are looked up every time
struct piecename {
  char name[PIECENAMELENGTH + 1];
  const char *asked;  // where the name was read from; a caller mostly asks from there again
  int32_t count;
  int32_t matches[PIECEMATCHES];
};
static piecename piecenames[PIECENAMES];
static int32_t piecenamecount = 0;

// The width of the battleground built last. Nothing writes beyond batwidth,
// so while batwidth keeps that width the columns beyond it are empty.
static int32_t builtwidth = -1;

// The battle maps by the low byte of the battle-map word, from 1 on.
struct batmaprow {
  const char *name;
  const char *upgraded;  // the map of an upgraded site, null none
  int32_t bonus, tower, towers, minwidth;
  bool always;           // loaded whatever the walls and caves around
};
static constexpr batmaprow batmaptab[] = {
    {"lowwall", nullptr, 0, 0, 0, 0, false},          {"lowwalln", nullptr, 0, 0, 0, 0, false},
    {"highwall", nullptr, 0, 0, 0, 0, false},         {"highwalln", nullptr, 0, 0, 0, 0, false},
    {"greatwall", nullptr, 0, 0, 0, 0, false},        {"widewall", nullptr, 0, 0, 0, 0, false},
    {"widewalln", nullptr, 0, 0, 0, 0, false},        {"citadel", nullptr, 0, 0, 0, 0, false},
    {"palisade", nullptr, 0, 0, 0, 0, false},         {"palisaden", nullptr, 0, 0, 0, 0, false},
    {"outpost", nullptr, 0, 0, 0, 0, false},          {"stonetower", nullptr, 0, 1, 0, 0, false},
    {"woodentower", nullptr, 0, 1, 0, 0, false},      {"witchtower", nullptr, 0, 0, 0, 0, false},
    {"natcavefort", nullptr, 25, 0, 0, 0, false},     {"natcavefortwide", nullptr, 25, 0, 0, 0, false},
    {"cavefort", nullptr, 25, 0, 0, 0, false},        {"cavefortwide", nullptr, 25, 0, 0, 0, false},
    {"dwarfcity", nullptr, 25, 0, 0, 0, false},       {"cloudwall", nullptr, 0, 0, 0, 0, true},
    {"cloudcastle", nullptr, 0, 0, 0, 0, true},       {"earth", nullptr, 0, 0, 0, 0, false},
    {"flamewall", nullptr, 0, 0, 0, 0, false},        {"bramble", nullptr, 0, 0, 0, 0, false},
    {"bridge", nullptr, 0, 0, 0, 0, true},            {"towerbridge", nullptr, 0, 0, 0, 40, true},
    {"corkscrewtowers", nullptr, 0, 0, 1, 50, true},  {"port", "portupgr", 25, 0, 0, 0, true},
    {"agarthafort", nullptr, 100, 0, 0, 0, true},     {"jerusalem", nullptr, 0, 0, 1, 70, true},
    {"monasteryn", nullptr, 0, 0, 0, 0, false},       {"ford", nullptr, 0, 0, 0, 0, false},
    {"kingscastle", nullptr, 0, 0, 0, 0, false},      {"archmage", nullptr, 0, 0, 0, 0, false},
    {"dark2", nullptr, 0, 0, 0, 0, false},            {"ziggurat", nullptr, 0, 0, 0, 0, false},
    {"widebronzewall", nullptr, 0, 0, 0, 0, false},   {"town", nullptr, 0, 0, 0, 0, false},
    {"city", nullptr, 0, 0, 0, 0, false},             {"village", "villageupgr", 0, 0, 0, 0, false},
    {"lionvillage", nullptr, 0, 0, 0, 0, false},      {"junglevillage", nullptr, 0, 0, 0, 0, false},
    {"coastville", nullptr, 25, 0, 0, 0, false},      {"cloudtower", nullptr, 0, 0, 0, 0, false},
    {"tentvillage", nullptr, 0, 0, 0, 0, false},      {"hoburgh", nullptr, 0, 0, 0, 0, false},
    {"capital", nullptr, 0, 0, 0, 0, false},          {"fairycircle", nullptr, 0, 0, 0, 0, false},
    {"farm", nullptr, 0, 0, 0, 0, false},             {"houseruins", nullptr, 0, 0, 0, 0, false},
    {"townruins", nullptr, 0, 0, 0, 0, false},        {"oasis", "oasisupgr", 0, 0, 0, 0, false},
};
constexpr int32_t BATMAPS = static_cast<int32_t>(std::size(batmaptab));

static int32_t heldcavewalls = -1;

int32_t batcavewalls(int32_t x, int32_t y) {
  return heldcavewalls >= 0 ? heldcavewalls : countnearby(x, y, TERR_CAVEWALL, 1);
}

void holdcavewalls(int32_t n) { heldcavewalls = n; }

batmapchoice choosebatmap(int32_t word, int32_t upgraded, int32_t cavewalls) {
  batmapchoice choice = {};
  const int32_t b = word & FORT_MAPMASK;
  const batmaprow *row = b >= 1 && b <= BATMAPS ? &batmaptab[b - 1] : nullptr;
  // A site in the caves is fought in the tunnel unless it has walls of its
  // own or a map that stands anywhere.
  if (!(row && row->always) && !(word & WALL_WALLS) && cavewalls >= CAVETUNNELWALLS) {
    snprintf(choice.name, sizeof choice.name, "cavetunnel");
    choice.bonus = CAVETUNNELBONUS;
    return choice;
  }
  if (!row) return choice;
  snprintf(choice.name, sizeof choice.name, "%s", upgraded && row->upgraded ? row->upgraded : row->name);
  choice.bonus = row->bonus;
  choice.tower = row->tower;
  choice.towers = row->towers;
  choice.minwidth = row->minwidth;
  return choice;
}

int32_t basebatwidth(int32_t n) { return n / 16 <= 5 ? MINBATWIDTH : 2 * (n / 16) + 22; }

int32_t starveround(int32_t n) {
  if (n < 75) return BATSTARVE;
  if (n < 225) return n + 25;
  return BATSTARVEMAX;
}

// The battle-wide state of an empty battleground.
static void resetbattlestate() {
  batindoors = batambush = batsea = batcaveplane = batsiege = batmagicwalls = 0;
  battower = battowers = batminwidth = batcliffs = 0;
  batstarve = BATSTARVE;
  batcharge = BATSTARVE - BATCHARGEBEFORE;
  batlate = BATSTARVE - BATLATEBEFORE;
  wallx = -1;
  batgates = -1;
  batattships = batdefships = 0;
  batready = 0;
  aftermathround = 0;
  batloot[0] = batloot[1] = 0;
  memset(battlesummons, 0, sizeof battlesummons);
  memset(volleyhit, 0, sizeof volleyhit);
  volleyrepeat = 0;
  // A new battleground is shown from its start, whatever the last was
  // scrolled to.
  batview.sx = batview.sy = 0.0f;
}

static bool inplane(int32_t p, int32_t x, int32_t y) {
  if (p > planelast) return false;
  const plane &pl = planes[p];
  return x >= pl.x0 && x < pl.x0 + pl.w && y >= pl.y0 && y < pl.y0 + pl.h;
}

// The ground of every cell of a battleground without a map: the deep for
// the deep waters, shallow water for the others, else the land around.
static int16_t defaultground(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  switch (t) {
    case 68: case 170: case 171: case 172: case 173: case 217: case 228: case 312: return BGR_DEEP;
    default: break;
  }
  if (terrainhas(t, TSPEC_WATER)) return BGR_WATER;
  return static_cast<int16_t>(dominantground(x, y));
}

// The fortification's gates, in the order that decides their material.
struct gatebit {
  int32_t bit;
  const char *name;
  const char *log;
};
static constexpr gatebit gatebits[] = {
    {WALL_ENCHANTEDGATE, "Enchanted Gate", nullptr},  {WALL_IRONGATE, "Iron Gate", "fs  irongate\n"},
    {WALL_CLOUDGATE, "Cloud Gate", "fs  cloudgate\n"},  {WALL_BRAMBLEGATE, "Bramble Gate", nullptr},
    {WALL_WOODENGATE, "Wooden Gate", "fs  woodengate\n"}, {WALL_EARTHBARRICADE, "Earth Barricade", "fs  barricade\n"},
    {WALL_BARRICADE, "Wooden Barricade", "fs  barricade\n"},
};

// The lines a battle map lays for walls of torment stay where such a wall
// is cast, become mirror walls where only a mirror wall is cast (in even rows
// when both are), and go otherwise.
static void tormentlines(int32_t torment, int32_t mirror) {
  if (torment > 0 && mirror < 1) return;
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) {
      uint32_t &f = battlefield[c * BATROWS + r].flags;
      if (torment > 0) {
        if (r % 2 == 0 && (f & BSQ_TORMENT)) f = (f & ~BSQ_TORMENT) | BSQ_MIRROR;
      } else if (mirror > 0) {
        if (f & BSQ_TORMENT) f = (f & ~BSQ_TORMENT) | BSQ_MIRROR;
        f &= ~BSQ_TORMENT2;
      } else {
        f &= ~(BSQ_TORMENT | BSQ_TORMENT2);
      }
    }
}

int32_t newpiece(int32_t x, int32_t y, int32_t player, int32_t follow, int32_t mnr) {
  if (!building || mnr < 0 || mnr >= MAXMONSTERS) return newunit(x, y, player, follow, mnr);
  if (bareasked[mnr] != buildnumber) {
    bareasked[mnr] = buildnumber;
    bareanswer[mnr] = equipsnothing(mnr);
  }
  return bareanswer[mnr] ? newbareunit(x, y, player, follow, mnr) : newunit(x, y, player, follow, mnr);
}

// The templates of a piece name, from the lookups of each position in
// turn ("0:name", "1:name" ...), which draw nothing; false when they are
// too many to keep.
static bool piecematches(const char *name, piecename &p) {
  char probe[PIECENAMELENGTH + 4];
  const size_t length = strlen(name);
  memcpy(probe + 3, name, length + 1);
  p.count = 0;
  for (int32_t k = 0; k <= PIECEMATCHES; k++) {
    const char *asked = probe;
    if (k < 10) {
      probe[1] = static_cast<char>('0' + k);
      probe[2] = ':';
      asked = probe + 1;
    } else {
      probe[0] = static_cast<char>('0' + k / 10);
      probe[1] = static_cast<char>('0' + k % 10);
      probe[2] = ':';
    }
    const int32_t m = indexedmn2n(asked, 0);
    if (m < 0) return p.count > 0;
    if (k == PIECEMATCHES) return false;
    p.matches[p.count++] = m;
  }
  return false;
}

// indexedmn2n (name, 1) of a piece name, its templates remembered through
// the build: the same answer and the same draw.
static int32_t piecetemplate(const char *name) {
  if (!building) return indexedmn2n(name, 1);
  piecename *known = nullptr;
  for (int32_t i = 0; i < piecenamecount && !known; i++)
    if (piecenames[i].asked == name && strcmp(piecenames[i].name, name) == 0) known = &piecenames[i];
  for (int32_t i = 0; i < piecenamecount && !known; i++)
    if (strcmp(piecenames[i].name, name) == 0) known = &piecenames[i];
  if (known) return known->count >= 2 ? known->matches[rnd(known->count)] : known->matches[0];
  // A name mn2n does not know warns every time; a name with a position
  // names its one match.
  const int32_t m = indexedmn2n(name, 1);
  if (m < 0 || piecenamecount >= PIECENAMES || strlen(name) > PIECENAMELENGTH) return m;
  piecename &p = piecenames[piecenamecount];
  if (name[1] == ':' || (name[1] && name[2] == ':')) {
    p.count = 1;
    p.matches[0] = m;
  } else if (!piecematches(name, p)) {
    return m;
  }
  memcpy(p.name, name, strlen(name) + 1);
  p.asked = name;
  piecenamecount++;
  return m;
}

// An owner's living units on the square by their "ship" ability, summed:
// the small ships (1), the large ones (2) and all with one above 0, counted
// as countships and countwithability count them, in one look at each unit.
struct shipcount {
  int32_t small, large, any;
};
static shipcount countshipsof(int32_t owner, int32_t x, int32_t y) {
  shipcount n = {0, 0, 0};
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || (owner != -1 && s.owner != owner) || s.x != x || s.y != y) continue;
    const int32_t kind = unitability(u, FX_SHIP, FXSUM, nullptr, 0, nullptr);
    n.small += kind == 1;
    n.large += kind == 2;
    n.any += kind > 0;
  }
  return n;
}

void createbattleground(int32_t x, int32_t y, int32_t mode) {
  removetempmen();
  if (builtwidth >= 0 && batwidth == builtwidth) clearbattlecolumns(builtwidth);
  else clearbattleground();
  resetbattlestate();
  batfort = sqfort(x, y);
  if (x < 0 || y < 0 || x >= worldw || y >= worldh) return;
  // The battle map, the snow and every piece placed ask for the square's
  // temperature; the sites that shift it stay put meanwhile.
  holdtempshifts();

  // Pieces by the hundred are made and looked up by name from here on.
  if (++buildnumber == 0) {
    memset(bareasked, 0, sizeof bareasked);
    buildnumber = 1;
  }
  building = true;
  piecenamecount = 0;
  beginmonlookup();
  holdmonabilities();

  // The layout follows from the square alone; what comes after the battle
  // follows from what the generator was about to draw.
  randstate peek = rndstate();
  const uint32_t next = rnddrawfrom(peek);
  seedrnd(static_cast<uint32_t>(x * 1000 + y));
  logdebug1("newseed = %d\n", x * 1000 + y);

  // The kind of battle.
  const square &sq = squares[x][y];
  const int32_t t = sqterrain(x, y);
  batindoors = mode == BATTLE_INDOORS || (sq.spec & SQ_INDOORS);
  batambush = (sq.spec & SQ_AMBUSH) != 0;
  batsea = terrainhas(t, TSPEC_WATER) || (sq.spec & SQ_FLOODED);
  if (batsea) batambush = 0;
  batcaveplane = inplane(PLANE_AGARTHA, x, y) || inplane(PLANE_INFERNO, x, y);
  int32_t word = 0, torment = 0, mirror = 0;
  if (t >= 0 && !batindoors && !batambush) {
    if (batfort & WALL_WALLS) {
      batsiege = 1;
      batmagicwalls = (batfort & WALL_MAGICWALLS) != 0;
      torment = countench(-1, ENCH_WALLOFTORMENT, batx, baty);
      mirror = countench(-1, ENCH_MIRRORWALL, batx, baty);
      word = batfort;
    } else {
      word = batfort & FORT_MAPMASK;
    }
  }
  if (terrainhas(t, TSPEC_MOUNTAIN) && !batsiege && !batindoors) batcliffs = ((x + y) & 1) + 1;

  // The battle map of the site.
  const batmapchoice map = choosebatmap(word, sumenchfx(-1, x, y, FX_SITEUPGRADE) >= 1, batcavewalls(x, y));
  battower = map.tower;
  battowers = map.towers;
  batminwidth = map.minwidth;
  char path[FILEPATH_SIZE] = "";
  if (map.name[0]) snprintf(path, sizeof path, "%s/%s.vrkm", filepath_batmaps, map.name);

  // The width from the larger army.
  const int32_t a = armysize(batatt, x, y), d = armysize(batdef, x, y);
  int32_t n = std::max(a, d);
  n += map.bonus * n / 100;
  int32_t w = basebatwidth(n);
  if (batambush) w = std::max({w, a / 10 + 15, d / 2 + 15});
  if (batsea) {
    const shipcount att = countshipsof(batatt, x, y), def = countshipsof(batdef, x, y);
    const int32_t attships = att.small + 2 * att.large;
    w = std::max(w, ((attships + 3) / 4) * 20 + 28);
    const int32_t defships = def.any + 2 * def.large;
    w = std::max(w, ((defships + 3) / 4) * 20 + 28);
  }
  if (mode == BATTLE_EDITOR) w = EDITORBATWIDTH;
  batwidth = std::min(std::max(batminwidth, w), MAXBATWIDTH);
  builtwidth = batwidth;

  batstarve = starveround(n);
  batcharge = batstarve - BATCHARGEBEFORE;
  batlate = batstarve - BATLATEBEFORE;
  logdebug1("bfsize %d (32), au%d, du%d, starv%d, charge%d, fn'%s'\n", batwidth, a, d, batstarve, batcharge, path);

  // The ground and the structures.
  if (path[0]) {
    if (loadbatmap(path, batwidth / 2, x, y) < 1) fatalexitf("failed to open '%s'", path);
  } else {
    const int16_t g = defaultground(x, y);
    logdebug1("defaultground for all squares = %d\n", g);
    for (int32_t c = 0; c < batwidth; c++)
      for (int32_t r = 0; r < BATROWS; r++) battlefield[c * BATROWS + r].ground = g;
  }
  if (batsiege) wallx = batwidth / 2;
  if (batcliffs >= 1) createcliffs();

  // The gates of a besieged fortification, of the first material it has.
  logdebug1("fs=0x%x\n", word);
  bool gates = false;
  for (const gatebit &g : gatebits) {
    if (!(word & g.bit)) continue;
    if (g.log) logdebug1("%s", g.log);
    placegates(g.name);
    gates = true;
  }
  if (gates) batgates = 0;
  tormentlines(torment, mirror);
  if (!gates) placegates("");

  batenchantments();
  createtraps();
  createboats();
  dressbattleground();
  releasemonabilities();
  endmonlookup();
  building = false;
  releasetempshifts();

  batready = 1;
  logdebug1("calculatefort units %d, w %d (max %d), indoors %d, siege %d (%s)\n", n, batwidth, MAXBATWIDTH,
            batindoors, batsiege, sqname(x, y));
  const uint32_t seed = next % BATSEEDRANGE;
  seedrnd(seed);
  logdebug1("seed %d\n", static_cast<int32_t>(seed));
}

int32_t placeterrunit(const char *name, int32_t col, int32_t row, int32_t facing, uint64_t bonus, int32_t fxid,
                      int32_t fxvalue) {
  const int32_t m = piecetemplate(name);
  if (m < 0) {
    logdebug1("*** No terrunit called %s\n", name);
    return 0;
  }
  const int32_t there = getbatterr(col, row, 0);
  if (there >= 0) return there;
  const int32_t u = newpiece(batx, baty, PL_TERRAIN, FOL_BATTLE, m);
  if (u < 0) return 0;
  if (fxid > 0) setextraability(u, fxid, fxvalue);
  unit &t = unittab[u];
  t.flags |= UST_TEMPORARY;
  t.flags2 |= bonus;
  t.bat[0] = facing;
  if (unitfitsat(u, col, row) < 1) {
    killunit(u);
    return 0;
  }
  batcell(col, row)->terr = u;
  batgroundchanged();
  return 1;
}

void placeship(int32_t col, int32_t row, int32_t dir, uint64_t bonus, int32_t kind) {
  const int32_t id = rnd(SHIPIDRANGE);
  auto part = [&](const char *name, int32_t c, int32_t r) { placeterrunit(name, c, r, -dir, bonus, FX_SHIPID, id); };
  const int32_t n = kind == SHIP_LARGE ? 13 : 6;
  auto ismast = [kind](int32_t i) {
    if (kind == SHIP_SMALL) return i == 2 || i == 5;
    if (kind == SHIP_LARGE) return i == 3 || i == 7 || i == 11;
    return false;
  };
  part("Port Quarter", col, row + 2);
  for (int32_t i = 0; i <= n; i++) {
    const int32_t c = col + i * dir;
    part(i == 0 ? "Aft" : ismast(i) ? "Mast" : "Deck", c, row + 1);
    part(i == 0 ? "Starboard Quarter" : "Starboard", c, row);
    if (i < n) part("Port", col + (i + 1) * dir, row + 2);
  }
  part("Port Bow", col + (n + 1) * dir, row + 2);
  part("Deck", col + (n + 1) * dir, row + 1);
  part("Starboard Bow", col + (n + 1) * dir, row);
  part("Forward Port Bow", col + (n + 2) * dir, row + 2);
  part("Bow", col + (n + 2) * dir, row + 1);
  part("Forward Starboard Bow", col + (n + 2) * dir, row);
  part("Bowsprit", col + (n + 3) * dir, row + 1);
}

void placegates(const char *name) {
  // The gates belong to the defenders, or to their ally who holds the square.
  if (!onmap(batx, baty)) return;
  int32_t owner = batdef;
  const int32_t holder = squares[batx][baty].owner;
  if (holder >= 0 && holder < MAXPLAYERS && (holder == batdef || sameteam(holder, batdef))) owner = holder;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      batsquare &s = battlefield[c * BATROWS + r];
      if (s.terr < 0) continue;
      const int32_t m = s.terr < MAXUNITS ? unittab[s.terr].mnr : -1;
      if (m < 0 || m >= MAXMONSTERS) fatalexit("bad tu-m");
      if (strcmp(montab[m].name, "Wooden Gate") != 0) continue;
      killunit(s.terr);
      s.terr = -1;
      batgroundchanged();
      const int32_t g = indexedmn2n(name, 1);
      if (g < 0) continue;
      const int32_t u = newpiece(batx, baty, owner, FOL_BATTLE, g);
      if (u >= 0) putintofight(u, c, r, STAND_NEW);
    }
}

// Lays out one side's ships, large ones first, in columns of four from the
// middle outwards, each stern dir * 9 or 16 columns further out.
static void laysideships(int32_t large, int32_t small, int32_t startcol, int32_t startrows, int32_t dir,
                         uint64_t bonus) {
  int32_t c = startcol;
  int32_t r = startrows * 3 / 2 < 9 ? 10 - startrows * 3 / 2 : 1;
  for (int32_t i = 0; i < large + small; i++) {
    const bool islarge = i < large;
    const int32_t length = islarge ? 16 : 9;
    const int32_t t = getbatterr(c + 4 * dir, r, 0);
    if (!(t >= 0 && heldability(t, FX_SHIPPART) > 0))
      placeship(c + length * dir, r, -dir, bonus, islarge ? SHIP_LARGE : SHIP_SMALL);
    if (r < 13) {
      r += 4;
    } else {
      r = 1;
      c += length * dir;
    }
  }
}

void createboats() {
  if (viewarmyplayer != -1) return;
  if (!batsea) {
    logdebug1("createboats: no sea\n");
    return;
  }
  int32_t attsmall = 0, attlarge = 0, othersmall = 0, otherlarge = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp <= 0 || s.x != batx || s.y != baty) continue;
    const int32_t ship = heldability(u, FX_SHIP);
    if (ship <= 0) continue;
    if (sameteam(s.owner, batatt)) (ship == 1 ? attsmall : attlarge)++;
    else (ship == 1 ? othersmall : otherlarge)++;
  }
  logdebug1("createboats: %d %d - %d %d\n", attsmall, attlarge, othersmall, otherlarge);
  batattships = attsmall + attlarge;
  batdefships = othersmall + otherlarge;
  laysideships(attlarge, attsmall, batwidth / 2 - 3, batattships, -1, BONUS_SHIPRIGHT);
  laysideships(otherlarge, othersmall, batwidth / 2 + 3, othersmall, 1, BONUS_SHIPLEFT);
}
