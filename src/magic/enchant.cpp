#include "magic/enchant.h"

#include "classes/teams.h"
#include "magic/enchflags.h"
#include "magic/rituals.h"
#include "net/enchpackets.h"
#include "runtime/log.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/planes.h"

ench enchs[MAXENCHS];
int32_t enchlast = -1;

// A real square without the enchanted flag holds none: the common answer
// costs no scan of the table.
static bool nothinghere(int32_t x, int32_t y) {
  if (enchlast < 0) return true;
  if (x < 0 || y < 0) return false;
  return x >= MAPW || y >= MAPH || !(squares[x][y].spec & SQ_ENCHANTED);
}

static bool isguild(int32_t type) { return type >= ENCH_FIRSTGUILD && type <= ENCH_LASTGUILD; }

// The owner of the square an enchantment lies on, -1 off the map or global.
static int32_t squareowner(const ench &e) { return onmap(e.x, e.y) ? squares[e.x][e.y].owner : -1; }

// How the square codes below -2 read for a query.
enum codes { CODES_OWNERS, CODES_EXACT };

static bool atsquare(const ench &e, int32_t owner, int32_t x, int32_t y, codes mode) {
  if (x == ENCHAT_ANY) return true;
  if (mode == CODES_OWNERS && x == ENCHAT_TEAM) return sameteam(squareowner(e), owner);
  if (mode == CODES_OWNERS && x == ENCHAT_OWN) {
    const int32_t o = squareowner(e);
    return o >= 0 && o == owner;
  }
  if (x < ENCHAT_GLOBAL && mode == CODES_OWNERS) return true;
  if (x == ENCHAT_GLOBAL) return e.x == ENCHAT_GLOBAL;
  return e.x == x && e.y == y;
}

int32_t newench(int32_t caster, int32_t type, int32_t x, int32_t y, int32_t flags, int32_t spare, int32_t ritual,
                int32_t level) {
  if (type < 1) return -1;
  logdebug1("newench %d (%s) at %d,%d\n", type, rittab[ritual >= 0 && ritual < MAXRITUALS ? ritual : 0].name, x, y);
  const int32_t owner = caster >= 0 && caster <= unitlast ? unittab[caster].owner : -1;
  // The server hears of it even when it cannot be made here.
  createserverench(type, caster, owner, ritual, x, y, spare, flags, level);
  if (x >= 0 && y >= 0 && getplane(x, y) < 0) {
    logdebug1("newench failed, plane %d\n", -1);
    return -1;
  }
  if (ritual > ritlast) {
    logdebug1("newench failed\n");
    return -1;
  }
  // Freed slots are used again before the table grows.
  int32_t slot = 0;
  while (slot <= enchlast && enchs[slot].type != 0) slot++;
  if (slot >= MAXENCHS) return -1;
  enchs[slot] = ench{type, caster, owner, ritual, x, y, spare, flags, level, -1};
  if (x >= 0 && y >= 0) squares[x][y].spec |= SQ_ENCHANTED;
  if (slot > enchlast) enchlast = slot;
  return slot;
}

// Does removeench's type and owner take the enchantment.
static bool removes(const ench &e, int32_t owner, int32_t type) {
  if (type >= 0) return e.type == type && (owner == -1 || e.owner == owner);
  if (type == ENCHKIND_GUILDS) return isguild(e.type) && (owner == -1 || e.owner == owner);
  return owner == -1 || e.owner == owner;
}

int32_t removeench(int32_t owner, int32_t type, int32_t x, int32_t y) {
  logdebug1("removeench %d (p%d)\n", type, owner);
  deleteserverench(owner, type, x, y);
  int32_t last = -1;
  for (int32_t i = 0; i <= enchlast; i++) {
    ench &e = enchs[i];
    if (e.type == 0 || e.x != x || e.y != y || !removes(e, owner, type)) continue;
    e.type = 0;
    logdebug1("ench %d deleted\n", i);
    last = i;
  }
  updateenchflags();
  return last;
}

template <typename F>
static void eachmatch(int32_t owner, int32_t type, int32_t x, int32_t y, F f) {
  if (nothinghere(x, y)) return;
  for (int32_t i = 0; i <= enchlast; i++) {
    const ench &e = enchs[i];
    if (e.type == 0 || (type != -1 && e.type != type) || (owner != -1 && e.owner != owner)) continue;
    if (atsquare(e, owner, x, y, CODES_OWNERS) && !f(i)) return;
  }
}

int32_t countench(int32_t owner, int32_t type, int32_t x, int32_t y) {
  int32_t n = 0;
  eachmatch(owner, type, x, y, [&n](int32_t) {
    n++;
    return true;
  });
  return n;
}

int32_t findench(int32_t owner, int32_t type, int32_t x, int32_t y) {
  int32_t found = -1;
  eachmatch(owner, type, x, y, [&found](int32_t i) {
    found = i;
    return false;
  });
  return found;
}

// Is the enchantment's owner among the players that p stands for: p itself
// and its team mates below ENCHOWN_ENEMIES, the others from there on, and
// everybody from ENCHOWN_ALL on.
static bool teamowner(int32_t p, int32_t owner) {
  if (p < ENCHOWN_ENEMIES) return sameteam(owner, p);
  if (p < ENCHOWN_ALL) return !sameteam(owner, p - ENCHOWN_ENEMIES);
  return true;
}

int32_t countguilds(int32_t owner, int32_t x, int32_t y) {
  if (nothinghere(x, y)) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i <= enchlast; i++) {
    const ench &e = enchs[i];
    if (!isguild(e.type) || !atsquare(e, owner, x, y, CODES_EXACT)) continue;
    if (owner >= ENCHOWN_ENEMIES ? !teamowner(owner, e.owner) : owner != -1 && e.owner != owner) continue;
    n++;
  }
  return n;
}

int64_t sumenchfx(int32_t owner, int32_t x, int32_t y, int32_t code) {
  if (nothinghere(x, y)) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i <= enchlast; i++) {
    const ench &e = enchs[i];
    if (e.type == 0 || e.ritual < 1 || (owner >= 0 && e.owner != owner)) continue;
    if (atsquare(e, owner, x, y, x == ENCHAT_TEAM || x == ENCHAT_OWN ? CODES_OWNERS : CODES_EXACT))
      sum += getritualfx(e.ritual, code, 0, 0);
  }
  return sum;
}

int64_t sumteamenchfx(int32_t p, int32_t x, int32_t y, int32_t code) {
  if (nothinghere(x, y)) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i <= enchlast; i++) {
    const ench &e = enchs[i];
    if (e.type == 0 || e.ritual < 1 || !teamowner(p, e.owner)) continue;
    if (atsquare(e, p, x, y, CODES_EXACT)) sum += getritualfx(e.ritual, code, 0, 0);
  }
  return sum;
}

void conquerench(int32_t p, int32_t x, int32_t y) {
  // Most conquered squares carry no enchantment: they cost no scan.
  if (x < 0 || y < 0 || nothinghere(x, y)) return;
  bool destroyed = false;
  for (int32_t i = 0; i <= enchlast; i++) {
    ench &e = enchs[i];
    if (e.type == 0 || e.x != x || e.y != y) continue;
    // Guild halls and the enchantments of the conqueror's side stay.
    if ((e.flags & ENCHFLAG_KEEP) || sameteam(e.owner, p)) continue;
    logdebug1("ceq: ench type %d own %d destroyed at %d,%d by p %d \n", e.type, e.owner, x, y, p);
    e.type = 0;
    e.x = -1;
    destroyed = true;
  }
  if (destroyed) updateenchflags();
}
