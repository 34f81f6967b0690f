// A new world is made in three stages: the main world (plane 0), generated or
// read from a map file; the further planes 1 to 10, appended in a fixed
// order, each read from the chosen map file when that defines it or built by
// its builder; and last the special sites of every plane with the portals
// between them, the squares' corpses and gems and the site names.
#pragma once
#include <cstdint>

#include "worldgen/planes.h"

constexpr const char *AZTLAN_MAPFILE = "aztlan.vrkm";
// The names of the planes by their fixed numbers.
inline constexpr const char *planenames[MAXPLANES] = {
    "Veltmark", "Celestial Plane", "Sky",  "Agartha", "Inferno",  "Hades",
    "Aztlan",   "Primal Plane",    "Elemental Planes", "Void", "Veltmark2"};

// Reads plane p from a map file (the sections the wanted plane selects);
// a file that cannot give it ends the program with the fatal text and what
// is wrong with the file.
void loadplanefile(const char *path, int32_t wanted, int32_t p, const char *fatal);
// Appends planes 1 to 10; when no plane exists yet, plane 0 comes first,
// from the chosen map file or generated at width x height.
void createextraplanes(int32_t width, int32_t height);
// The special sites of every plane (only plane 0's way back from the Void
// with mainonly), then the corpses, gems and names of the squares.
void createallspecterr(int32_t mainonly);
