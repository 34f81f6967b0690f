#include "magic/enchant.h"

#include "classes/teams.h"
#include "magic/rituals.h"
#include "runtime/log.h"
#include "world/squares.h"

ench enchs[MAXENCHS];
int32_t enchlast = -1;

// A real square without the enchanted flag holds none: the common answer
// costs no scan of the table.
static bool nothinghere(int32_t x, int32_t y) {
  if (enchlast < 0) return true;
  if (x < 0 || y < 0) return false;
  return x >= MAPW || y >= MAPH || !(squares[x][y].spec & SQ_ENCHANTED);
}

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

// Is the enchantment's owner among the players that p stands for.
static bool teamowner(int32_t p, int32_t owner) {
  if (p < 1000) return sameteam(owner, p);
  if (p < 2000) return !sameteam(owner, p - 1000);
  return true;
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
  if (nothinghere(x, y)) return;
  bool destroyed = false;
  for (int32_t i = 0; i <= enchlast; i++) {
    ench &e = enchs[i];
    if (e.type == 0 || e.x != x || e.y != y || sameteam(e.owner, p)) continue;
    logdebug1("ceq: ench type %d own %d destroyed at %d,%d by p %d", e.type, e.owner, x, y, p);
    e.type = 0;
    destroyed = true;
  }
  if (!destroyed) return;
  // The enchanted flag of every square follows the table again.
  for (auto &column : squares)
    for (square &sq : column) sq.spec &= ~SQ_ENCHANTED;
  for (int32_t i = 0; i <= enchlast; i++) {
    const ench &e = enchs[i];
    if (e.type != 0 && e.x >= 0 && e.x < MAPW && e.y >= 0 && e.y < MAPH) squares[e.x][e.y].spec |= SQ_ENCHANTED;
  }
}
