#include "generatedworld.h"

#include <cstdio>

#include "content/maploader.h"
#include "runtime/dirs.h"
#include "worldgen/fullworld.h"

void usegeneratedworld() {
  // Making the world reads the fixed planes' maps from the build's data; the
  // paths the other tests expect are put back afterwards.
  char data[FILEPATH_SIZE], maps[FILEPATH_SIZE];
  snprintf(data, sizeof data, "%s", filepath_data);
  snprintf(maps, sizeof maps, "%s", mapfilepath);
  usesharedworld();
  snprintf(filepath_data, sizeof filepath_data, "%s", data);
  snprintf(mapfilepath, sizeof mapfilepath, "%s", maps);
}
