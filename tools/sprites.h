// The sprite files of the data directory, one builder per file or family.
#pragma once
#include <string>
#include <vector>

#include "gamedata.h"
#include "trswriter.h"

// Side of a terrain picture; the map stretches it over a square.
constexpr int32_t TERRAINSIDE = 64;

// "terrain.trs": sprite t pictures terrain t of the table.
trsfile terrainsprites(const std::vector<terrainrow> &terrains);
// "item.trs": a bag for items without a picture, then one labelled section
// of icons per item slot type.
trsfile itemsprites();
// "misc.trs": the interface symbols; "res.trs": the ability and damage icons;
// "guistuff.trs": widget pieces.
trsfile miscsprites();
trsfile ressprites();
trsfile guistuffsprites();
// "tree.trs": the map decorations; "walls.trs": battlefield markers;
// "blast.trs": missiles and flashes.
trsfile treesprites();
trsfile wallsprites();
trsfile blastsprites();
// The smaller themed files: ships, flags, bullets, debris, buildings,
// minerals, sites, ritual symbols, ground patches, weapons, trade goods and
// army banners, each a short row of pictures of its theme.
const std::vector<std::string> &themedspritefiles();
trsfile themedsprites(const std::string &file);
