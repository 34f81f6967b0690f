// The map editor and the battle-map editor; each returns when left.
#pragma once

void mapeditor();
void batmapeditor();
