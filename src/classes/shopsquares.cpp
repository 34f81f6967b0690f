#include "classes/shopsquares.h"

#include <cstring>

#include "classes/citadels.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/treq.h"

static shopsquares building;  // p -1 while no build runs
static shopsquares scratch;

static void scanowned(int32_t p, shopsquares &s) {
  s.p = p;
  s.x.clear();
  s.y.clear();
  s.citadels.clear();
  s.answers.clear();
  if (p != static_cast<int8_t>(p)) return;  // no square's owner byte holds it
  // A player owns a few hundred squares of a grid of many thousands: each
  // column is searched for p's byte, which skips the rest many at a time.
  const int32_t h = worldh;
  const unsigned char mark = static_cast<unsigned char>(p);
  for (int32_t x = 0; x < scanwidth; x++) {
    const int8_t *column = sqowners[x];
    for (int32_t y = 0; y < h; y++) {
      const void *hit = memchr(column + y, mark, static_cast<size_t>(h - y));
      if (!hit) break;
      y = static_cast<int32_t>(static_cast<const int8_t *>(hit) - column);
      if (iscitadel(p, x, y)) s.citadels.push_back(static_cast<int32_t>(s.x.size()));
      s.x.push_back(static_cast<int16_t>(x));
      s.y.push_back(static_cast<int16_t>(y));
    }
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

static int32_t meets(const shopsquares &own, int32_t treq, int32_t citadel) {
  if (citadel) {
    for (const int32_t i : own.citadels)
      if (treq == -1 || checktreq(treq, own.x[i], own.y[i])) return 1;
    return 0;
  }
  for (size_t i = 0; i < own.x.size(); i++)
    if (treq == -1 || checktreq(treq, own.x[i], own.y[i])) return 1;
  return 0;
}

int32_t ownsmeeting(const shopsquares &own, int32_t treq, int32_t citadel) {
  citadel = citadel ? 1 : 0;
  for (const treqanswer &a : own.answers)
    if (a.treq == treq && a.citadel == citadel) return a.answer;
  const int32_t answer = meets(own, treq, citadel);
  own.answers.push_back({treq, citadel, answer});
  return answer;
}
