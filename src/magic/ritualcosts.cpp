#include "magic/ritualcosts.h"

#include "net/netsync.h"
#include "units/ability.h"
#include "units/unitstore.h"

// The first killed units whose numbers go to the server.
constexpr int32_t MAXKILLSSENT = 1000;

static bool matches(const unit &u, int32_t owner, int32_t x, int32_t y) {
  if (u.hp <= 0 || (owner != -1 && u.owner != owner)) return false;
  return (x == -1 && y == -1) || (u.x == x && u.y == y);
}

static bool hasability(int32_t unr, int32_t ability) { return unitability(unr, ability, FXSUM, nullptr, 0, nullptr) > 0; }

int32_t countexpendables(int32_t owner, int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (matches(unittab[u], owner, x, y) && (hasability(u, FX_KOBOLD) || hasability(u, FX_EXPENDABLE))) n++;
  return n;
}

int32_t countwithability(int32_t owner, int32_t x, int32_t y, int32_t ability) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (matches(unittab[u], owner, x, y) && hasability(u, ability)) n++;
  return n;
}

int32_t killwithability(int32_t owner, int32_t x, int32_t y, int32_t ability, int32_t n) {
  if (n <= 0) return 0;
  int32_t killed[MAXKILLSSENT];
  int32_t count = 0;
  for (int32_t u = 0; u <= unitlast && count < n; u++) {
    if (!matches(unittab[u], owner, x, y) || !hasability(u, ability)) continue;
    killunit(u);
    if (count < MAXKILLSSENT) killed[count] = u;
    count++;
  }
  if (count > 0) sendunitstoserver(owner, count < MAXKILLSSENT ? count : MAXKILLSSENT, killed);
  return count;
}
