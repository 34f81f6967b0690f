// Pieces of landscape that terrain pictures and map decorations share: trees,
// rocks, buildings, water and sky. Each stands on a base line at (x, base) and
// is h pixels tall unless said otherwise; colours are 0xRRGGBB.
#pragma once
#include <cstdint>

#include "paint.h"

// Snow on tops and branches.
constexpr uint32_t SNOW = 0xf0f4fa;

void drawconifer(canvas &c, double x, double base, double h, uint32_t leaf, bool snow);
void drawleafytree(canvas &c, double x, double base, double h, uint32_t leaf, uint64_t seed);
void drawpalm(canvas &c, double x, double base, double h, uint32_t leaf);
void drawdeadtree(canvas &c, double x, double base, double h, uint32_t bark, uint64_t seed);
void drawmushroom(canvas &c, double x, double base, double h, uint32_t cap);
void drawcrystal(canvas &c, double x, double base, double h, uint32_t colour);
void drawbush(canvas &c, double x, double base, double w, uint32_t leaf);
void drawgrass(canvas &c, double x, double base, double h, uint32_t colour);
void drawflower(canvas &c, double x, double base, double h, uint32_t petal);
void drawreeds(canvas &c, double x, double base, double h);
void drawcrops(canvas &c, double x, double base, double w, uint32_t colour);
void drawrock(canvas &c, double x, double base, double w, double h, uint32_t colour, bool snow);
// A mountain peak with a snow cap above the snow line (0..1 from the top).
void drawpeak(canvas &c, double x, double base, double w, double h, uint32_t colour, double snowline);
void drawhouse(canvas &c, double x, double base, double w, double h, uint32_t wall, uint32_t roof);
void drawtower(canvas &c, double x, double base, double w, double h, uint32_t wall, uint32_t roof);
void drawtent(canvas &c, double x, double base, double w, double h, uint32_t cloth);
void drawhut(canvas &c, double x, double base, double w, double h, uint32_t thatch);
void drawwall(canvas &c, double x0, double x1, double base, double h, uint32_t stone);
void drawtemple(canvas &c, double x, double base, double w, double h, uint32_t stone);
void drawpyramid(canvas &c, double x, double base, double w, double h, uint32_t stone);
void drawtomb(canvas &c, double x, double base, double h, uint32_t stone, bool cross);
void drawcloud(canvas &c, double x, double y, double w, double h, uint32_t colour, uint64_t seed);
void drawwave(canvas &c, double x, double y, double w, uint32_t colour);
void drawpond(canvas &c, double x, double y, double rx, double ry, uint32_t water);
// A dark opening in the ground or a hillside.
void drawcave(canvas &c, double x, double base, double w, double h, uint32_t rock);
void drawflag(canvas &c, double x, double top, double h, uint32_t cloth);
void drawflame(canvas &c, double x, double base, double w, double h);
void drawportal(canvas &c, double x, double y, double r, uint32_t glow);
void drawboat(canvas &c, double x, double base, double w, uint32_t hull, uint32_t sail);
