#include "classes/shopsquares.h"

#include "classes/citadels.h"
#include "world/squares.h"
#include "world/treq.h"

static shopsquares building;  // p -1 while no build runs
static shopsquares scratch;

static void scanowned(int32_t p, shopsquares &s) {
  s.p = p;
  s.x.clear();
  s.y.clear();
  s.citadel.clear();
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (squares[x][y].owner != p) continue;
      s.x.push_back(static_cast<int16_t>(x));
      s.y.push_back(static_cast<int16_t>(y));
      s.citadel.push_back(static_cast<uint8_t>(iscitadel(p, x, y) ? 1 : 0));
    }
}

const shopsquares &ownedsquares(int32_t p) {
  if (building.p >= 0 && building.p == p) return building;
  scanowned(p, scratch);
  return scratch;
}

const shopsquares &beginshopsquares(int32_t p) {
  scanowned(p, building);
  return building;
}

void endshopsquares() { building.p = -1; }

int32_t ownsmeeting(const shopsquares &own, int32_t treq, int32_t citadel) {
  for (size_t i = 0; i < own.x.size(); i++) {
    if (citadel && !own.citadel[i]) continue;
    if (treq == -1 || checktreq(treq, own.x[i], own.y[i])) return 1;
  }
  return 0;
}
