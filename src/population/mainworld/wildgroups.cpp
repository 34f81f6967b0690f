#include "population/mainworld/wildgroups.h"

#include "population/popengine.h"
#include "runtime/log.h"

// The generators live in the population tables under their own names; a
// missing table is a broken build, caught on first use.
static int32_t rungenerator(const char *name, int32_t x, int32_t y, int32_t s) {
  const int32_t t = poptablenamed(name);
  fatalif(t < 0, "popgen, no table %s", name);
  return popruntable(t, x, y, s);
}

int32_t popforest(int32_t x, int32_t y, int32_t s) { return rungenerator("popforest", x, y, s); }
int32_t popdesert(int32_t x, int32_t y, int32_t s) { return rungenerator("popdesert", x, y, s); }
int32_t popplains(int32_t x, int32_t y, int32_t s) { return rungenerator("popplains", x, y, s); }
int32_t popnorth(int32_t x, int32_t y, int32_t s) { return rungenerator("popnorth", x, y, s); }
int32_t popsea(int32_t x, int32_t y, int32_t s) { return rungenerator("popsea", x, y, s); }
int32_t popreef(int32_t x, int32_t y, int32_t s) { return rungenerator("popreef", x, y, s); }
int32_t popswamp(int32_t x, int32_t y, int32_t s) { return rungenerator("popswamp", x, y, s); }
