// The random principal world: a fractal height field eight times finer than
// the map, sunk toward the edges so that sea surrounds the land, cut to the
// land's extent and sampled onto plane 0's squares. Attempts with no land,
// the wrong share of sea or sea at the centre are made again; an accepted
// world is finished with its terrain features.
#pragma once
#include <cstdint>

#include "world/squares.h"

constexpr int32_t BOARDSCALE = 8;               // board cells per square, each way
constexpr float BOARDDEFAULT = 100.0f;          // the level of every cell off the board
constexpr float SEASHARE_MIN = 0.40f;
constexpr float SEASHARE_MAX = 0.68f;
constexpr int32_t CENTRELAND_SPREAD = 3;        // the centre test also looks this far west and east
// Attempts before the best world found so far is taken as it is. Normal
// sizes are accepted within a few attempts; the bound keeps a size that can
// never pass (narrower than 12 columns) from hanging the new game.
constexpr int32_t RANDOMMAP_MAXATTEMPTS = 200;
// The two rings of Deep Sea and of Void add this much to each side's length.
constexpr int32_t RANDOMMAP_BORDER = 8;
constexpr int32_t RANDOMMAP_MAXW = MAPW - RANDOMMAP_BORDER;
constexpr int32_t RANDOMMAP_MAXH = MAPH - RANDOMMAP_BORDER;

// Creates plane 0 "Veltmark" of worldw x worldh squares with its features.
void createrandommap();

// The height board of the current attempt.
void InitRandboard(int32_t w, int32_t h);
// The cell's level; BOARDDEFAULT off the board.
float GetLevel(int32_t x, int32_t y);
// Raises the cells within radius r of (cx, cy) by up to a, falling off
// toward the rim.
void CreateTop(int32_t cx, int32_t cy, int32_t r, float a);
void releaserandboard();
