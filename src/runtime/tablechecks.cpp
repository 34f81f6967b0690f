/*
 * Prints class names to stdout, passing over classes with a positive getclassfx 203.
 */
#include "runtime/tablechecks.h"

#include <cstdio>

#include "classes/classdata.h"
#include "runtime/log.h"

void tablechecks() {}

void countmissingdescr() {}

void dumpasciiclasses() {
  for (int cl = 1; cl <= classlast; cl++) {
    if (getclassfx(cl, 203, 0) > 0) continue;
    printf("<<<<<<<<<<\n=== %s\n\n", classtab[cl].name);
  }
  // Buffered text would be lost if the program later ended abnormally.
  fflush(stdout);
}
