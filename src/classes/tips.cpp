/*
 * Draws a list, then an entry of it, and copies the text, cut to fit the buffer.
 */
#include "classes/tips.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/rng.h"

int32_t tipcount(const char *const *list) {
  int32_t n = 0;
  while (strcmp(list[n], "end") != 0) n++;
  return n;
}

const char *pickedtip(const char *const *control, const char *const *rules) {
  // With a chance of 75, draws of 25 to 99 pick the rules.
  const bool fromrules = rnd(100) >= 100 - RULESTIPCHANCE;
  const char *const *list = fromrules ? rules : control;
  const int32_t count = tipcount(list);
  return list[count < 2 ? 0 : rnd(count)];
}

void randomtip(char *buf, int size) {
  snprintf(buf, static_cast<size_t>(std::min(size, TIP_SIZE)), "%s", pickedtip(controltips, rulestips));
}
