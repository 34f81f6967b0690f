#include "classes/tips.h"

#include <cstdio>

void randomtip(char *buf, int size) {
  snprintf(buf, static_cast<size_t>(size), "%s", "Use the --help switch to list all possible command line switches.");
}
