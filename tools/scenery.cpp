/*
 * Paints small landscape props such as trees, rocks, buildings and boats onto a canvas from filled
 * and lit shapes. Dimensions are mostly fractions of the size passed in, with a few fixed pixel
 * widths for thin lines and seams. Y grows downward, so a height is subtracted from base, the line
 * a prop stands on. Later shapes cover earlier ones, which makes the order of calls within a
 * function part of the picture. Random variation comes from a generator local to each call, so
 * nothing but the canvas carries over from one prop to the next.
 */
#include "scenery.h"

#include <algorithm>
#include <cmath>

constexpr double PI = 3.14159265358979;
// Colours here are 24-bit values without opacity; drawpond, which sets pixels itself, adds
// PX_OPAQUE.
constexpr uint32_t BARK = 0x6b4a2b;
constexpr uint32_t DARKHOLE = 0x151012;

void drawconifer(canvas &c, double x, double base, double h, uint32_t leaf, bool snow) {
  // The trunk comes first because the lowest tier, ending at 0.15h, has to cover its top at 0.22h.
  fillrect(c, x - h * 0.05, base - h * 0.22, x + h * 0.05, base, BARK);
  // Three tiers, each a lit triangle, the lower ones wider.
  for (int32_t tier = 0; tier < 3; tier++) {
    // The tiers span 1.0h to 0.55h, 0.78h to 0.35h and 0.56h to 0.15h above base. Each begins
    // above the bottom of the one before, so no gap shows between them.
    const double top = base - h + tier * h * 0.22, bottom = base - h * 0.15 - (2 - tier) * h * 0.2;
    const double half = h * (0.18 + 0.08 * tier);
    litpoly(c, {x, top, x + half, bottom, x - half, bottom}, scale(leaf, 1.0 - 0.07 * tier));
    // The right corner lies on the tier's edge, 0.45 of the way down. The left one, at 0.6 of the
    // half width but halfway down, sticks out a little beyond it.
    if (snow) fillpoly(c, {x, top, x + half * 0.45, top + (bottom - top) * 0.45, x - half * 0.6, top + (bottom - top) * 0.5}, SNOW);
  }
}

void drawleafytree(canvas &c, double x, double base, double h, uint32_t leaf, uint64_t seed) {
  // The same seed gives the same tree. Adding or reordering draws from the generator changes every
  // tree already placed.
  rng r{seed};
  litcapsule(c, x, base, x, base - h * 0.45, h * 0.07, h * 0.045, BARK);
  // For h = 100 the crown unit is 30: five blobs circle a point 62 above base, up to 13.5 sideways
  // and 10.5 vertically.
  const double crown = h * 0.3;
  for (int32_t k = 0; k < 5; k++) {
    const double a = k * 2 * PI / 5 + r.unit();
    litellipse(c, x + std::cos(a) * crown * 0.45, base - h * 0.62 + std::sin(a) * crown * 0.35, crown * 0.55,
               crown * 0.5, scale(leaf, r.range(0.85, 1.05)));
  }
  // Painted last in the plain leaf colour, it covers the middle where the ring of blobs meets.
  litellipse(c, x - crown * 0.1, base - h * 0.68, crown * 0.6, crown * 0.55, leaf);
}

void drawpalm(canvas &c, double x, double base, double h, uint32_t leaf) {
  // The top sits 0.12h to the right of the foot, which gives the trunk its lean; all fronds start
  // there.
  const double topx = x + h * 0.12, topy = base - h * 0.78;
  litcapsule(c, x, base, topx, topy, h * 0.05, h * 0.035, 0x8a6a40);
  for (int32_t k = 0; k < 6; k++) {
    // Angles run from 0.9 to 2.1 times PI, from the left side round to the right. The added 0.12h
    // puts each frond's end below the top of the trunk.
    const double a = PI * (0.9 + k * 0.24);
    const double ex = topx + std::cos(a) * h * 0.38, ey = topy - std::sin(a) * h * 0.18 + h * 0.12;
    // A frond is two capsules joined at an elbow 0.06h above the higher of its two ends, so it
    // rises and then droops. Both calls must use the same elbow point.
    litcapsule(c, topx, topy, (topx + ex) / 2, std::min(topy, ey) - h * 0.06, h * 0.05, h * 0.04, leaf);
    litcapsule(c, (topx + ex) / 2, std::min(topy, ey) - h * 0.06, ex, ey, h * 0.04, h * 0.01, leaf);
  }
}

void drawdeadtree(canvas &c, double x, double base, double h, uint32_t bark, uint64_t seed) {
  rng r{seed};
  litcapsule(c, x, base, x + h * 0.03, base - h * 0.75, h * 0.07, h * 0.03, bark);
  for (int32_t k = 0; k < 5; k++) {
    // Branches alternate, even k to the left and odd k to the right. Each takes three random
    // values in a fixed order: start height, reach and rise.
    const double y = base - h * r.range(0.35, 0.75), side = k % 2 ? 1 : -1;
    const double ex = x + side * h * r.range(0.15, 0.3), ey = y - h * r.range(0.1, 0.25);
    litcapsule(c, x, y, ex, ey, h * 0.03, h * 0.01, bark);
    // The twig starts where the branch ends and carries on outward and upward, thinner.
    litcapsule(c, ex, ey, ex + side * h * 0.08, ey - h * 0.1, h * 0.012, h * 0.006, bark);
  }
}

void drawmushroom(canvas &c, double x, double base, double h, uint32_t cap) {
  litcapsule(c, x, base, x, base - h * 0.6, h * 0.12, h * 0.09, 0xe8dcc0);
  litellipse(c, x, base - h * 0.62, h * 0.42, h * 0.3, cap);
  // A darker band from the cap's centre line downward, painted over the ellipse.
  fillrect(c, x - h * 0.42, base - h * 0.62, x + h * 0.43, base - h * 0.5, scale(cap, 0.55));
  // The cap colour is the seed, so mushrooms of one colour share one spot pattern, scaled by h.
  rng r{static_cast<uint64_t>(cap)};
  for (int32_t k = 0; k < 4; k++)
    fillellipse(c, x + r.range(-0.3, 0.3) * h, base - h * r.range(0.68, 0.82), h * 0.05, h * 0.04, 0xf4f0e0);
}

void drawcrystal(canvas &c, double x, double base, double h, uint32_t colour) {
  // This is half the width: a crystal 50 high is 22 wide at its shoulders.
  const double w = h * 0.22;
  fillpoly(c, {x, base - h, x + w, base - h * 0.75, x + w * 0.8, base, x - w * 0.8, base, x - w, base - h * 0.75},
           scale(colour, 0.8));
  // The right half is darkened over the full outline, then a bright facet goes on the left. Both
  // reuse points of the outline, so a change of shape has to be made in all three lists.
  fillpoly(c, {x, base - h, x + w, base - h * 0.75, x + w * 0.8, base, x, base}, scale(colour, 0.6));
  fillpoly(c, {x, base - h, x - w * 0.4, base - h * 0.7, x - w * 0.3, base - h * 0.2, x - w * 0.05, base - h * 0.1},
           scale(colour, 1.35));
}

// The side blobs reach 0.55w from the centre, so a bush of w = 20 covers 22 across and rises 14.4.
// The brighter middle blob goes on last to overlap both.
void drawbush(canvas &c, double x, double base, double w, uint32_t leaf) {
  litellipse(c, x - w * 0.25, base - w * 0.3, w * 0.3, w * 0.28, scale(leaf, 0.9));
  litellipse(c, x + w * 0.25, base - w * 0.28, w * 0.3, w * 0.26, scale(leaf, 0.85));
  litellipse(c, x, base - w * 0.42, w * 0.32, w * 0.3, leaf);
}

void drawgrass(canvas &c, double x, double base, double h, uint32_t colour) {
  // Roots are 0.12h apart and tips 0.3h, so the blades fan out. For h = 10 their heights are 6, 8,
  // 10, 8 and 6.
  for (int32_t k = -2; k <= 2; k++)
    fillcapsule(c, x + k * h * 0.12, base, x + k * h * 0.3, base - h * (1 - std::abs(k) * 0.2), h * 0.07, 0.4,
                scale(colour, 1 - std::abs(k) * 0.1));
}

void drawflower(canvas &c, double x, double base, double h, uint32_t petal) {
  fillcapsule(c, x, base, x, base - h * 0.7, h * 0.06, h * 0.05, 0x3a7a2a);
  // Five petals sit evenly around a point 0.78h up; the yellow centre must follow them to cover
  // their inner ends.
  for (int32_t k = 0; k < 5; k++) {
    const double a = k * 2 * PI / 5;
    fillellipse(c, x + std::cos(a) * h * 0.16, base - h * 0.78 + std::sin(a) * h * 0.16, h * 0.13, h * 0.13, petal);
  }
  fillellipse(c, x, base - h * 0.78, h * 0.09, h * 0.09, 0xf0d040);
}

void drawreeds(canvas &c, double x, double base, double h) {
  for (int32_t k = -2; k <= 2; k++) {
    // The two odd tests differ on purpose of sign: k % 2 is -1 for k = -1, so odd reeds shift
    // outward on both sides, while k & 1 is 1 for both, making them equally taller at 0.76h.
    const double tx = x + k * h * 0.15 + (k % 2) * h * 0.05, ty = base - h * (0.7 + 0.06 * (k & 1));
    fillcapsule(c, x + k * h * 0.08, base, tx, ty, h * 0.04, h * 0.02, 0x6a8a3a);
    // Only reeds -2, 0 and 2 carry a brown head, which hangs from just under the tip.
    if (k % 2 == 0) litcapsule(c, tx, ty + h * 0.02, tx, ty + h * 0.2, h * 0.05, h * 0.05, 0x6a4a2a);
  }
}

void drawcrops(canvas &c, double x, double base, double w, uint32_t colour) {
  for (int32_t k = 0; k < 4; k++) {
    // Each stalk stands in the middle of its quarter of the width: for w = 40 at -15, -5, 5 and 15
    // from x.
    const double px = x - w / 2 + (k + 0.5) * w / 4;
    fillcapsule(c, px, base, px, base - w * 0.35, w * 0.03, w * 0.02, scale(colour, 0.7));
    litellipse(c, px, base - w * 0.4, w * 0.06, w * 0.1, colour);
  }
}

void drawrock(canvas &c, double x, double base, double w, double h, uint32_t colour, bool snow) {
  litpoly(c, {x - w / 2, base, x - w * 0.38, base - h * 0.6, x - w * 0.1, base - h, x + w * 0.25, base - h * 0.85,
              x + w / 2, base - h * 0.3, x + w * 0.45, base},
          colour);
  // The shaded right face shares its outer corners with the outline above, and the snow below
  // follows the same top points; move them together.
  fillpoly(c, {x + w * 0.05, base - h * 0.6, x + w * 0.25, base - h * 0.85, x + w / 2, base - h * 0.3, x + w * 0.45, base,
               x + w * 0.1, base},
           scale(colour, 0.7));
  if (snow) fillpoly(c, {x - w * 0.38, base - h * 0.6, x - w * 0.1, base - h, x + w * 0.25, base - h * 0.85, x, base - h * 0.7}, SNOW);
}

void drawpeak(canvas &c, double x, double base, double w, double h, uint32_t colour, double snowline) {
  // The summit lies 0.08w left of the middle, so the shaded right face is the broader one.
  const double top = base - h;
  fillpoly(c, {x - w / 2, base, x - w * 0.08, top, x + w / 2, base}, scale(colour, 1.08));
  // Covers the right part of the silhouette just drawn; the ridge lines then go onto the part left
  // lit.
  fillpoly(c, {x - w * 0.08, top, x + w / 2, base, x + w * 0.02, base}, scale(colour, 0.72));
  // Ridges: a few darker cuts down the lit face.
  for (int32_t k = 1; k <= 2; k++)
    fillcapsule(c, x - w * 0.08 - k * w * 0.04, top + h * 0.25 * k, x - w * 0.12 - k * w * 0.09, base - h * 0.12, 0.6, 0.6,
                scale(colour, 0.82));
  if (snowline > 0) {
    // snowline is the fraction of the height covered from the summit down, and 0 or less means no
    // snow. With h = 100 and 0.3 the edge lies 30 below the top, with inner points at 24 and 34
    // that make it jagged.
    const double sy = top + h * snowline, f = snowline;
    fillpoly(c, {x - w * 0.08, top, x + w * 0.5 * f + w * 0.02, sy, x + w * 0.12 * f, sy - h * 0.06, x - w * 0.06,
                 sy + h * 0.04, x - w * 0.5 * f - w * 0.05, sy},
             SNOW);
  }
}

void drawhouse(canvas &c, double x, double base, double w, double h, uint32_t wall, uint32_t roof) {
  const double eave = base - h * 0.55;
  litrect(c, x - w / 2, eave, x + w / 2, base, wall);
  // The roof reaches one pixel below the eave so that no seam shows above the wall, and overhangs
  // it by 0.12w on each side.
  fillpoly(c, {x - w * 0.62, eave + 1, x, base - h, x + w * 0.62, eave + 1}, scale(roof, 1.1));
  fillpoly(c, {x, base - h, x + w * 0.62, eave + 1, x + w * 0.1, eave + 1}, scale(roof, 0.8));
  fillrect(c, x - w * 0.12, base - h * 0.3, x + w * 0.12, base, scale(wall, 0.35));
  // At w = 10 the window is only 1.6 pixels across; narrower houses go without.
  if (w >= 10) fillrect(c, x + w * 0.22, eave + h * 0.1, x + w * 0.38, eave + h * 0.22, 0xf0d070);
}

void drawtower(canvas &c, double x, double base, double w, double h, uint32_t wall, uint32_t roof) {
  litrect(c, x - w / 2, base - h * 0.8, x + w / 2, base, wall);
  // The roof starts at 0.79h while the wall ends at 0.8h; the small overlap closes the seam.
  fillpoly(c, {x - w * 0.65, base - h * 0.79, x, base - h, x + w * 0.65, base - h * 0.79}, roof);
  fillpoly(c, {x, base - h, x + w * 0.65, base - h * 0.79, x + w * 0.05, base - h * 0.79}, scale(roof, 0.75));
  fillrect(c, x - w * 0.12, base - h * 0.62, x + w * 0.12, base - h * 0.5, DARKHOLE);
  fillrect(c, x - w * 0.15, base - h * 0.2, x + w * 0.15, base, scale(wall, 0.35));
}

void drawtent(canvas &c, double x, double base, double w, double h, uint32_t cloth) {
  fillpoly(c, {x - w / 2, base, x, base - h, x + w / 2, base}, scale(cloth, 1.1));
  fillpoly(c, {x, base - h, x + w / 2, base, x + w * 0.05, base}, scale(cloth, 0.75));
  // The opening is painted after both cloth faces because it straddles the line between them.
  fillpoly(c, {x - w * 0.1, base, x, base - h * 0.45, x + w * 0.08, base}, DARKHOLE);
  // The pole rises to 1.15h, so a tent takes more room upward than h.
  fillcapsule(c, x, base - h, x - w * 0.05, base - h * 1.15, 0.7, 0.5, BARK);
}

void drawhut(canvas &c, double x, double base, double w, double h, uint32_t thatch) {
  litrect(c, x - w * 0.4, base - h * 0.45, x + w * 0.4, base, 0x8a6a4a);
  // The dome tops out exactly at h and its lower part comes down to 0.1h over the wall, so the
  // door has to be drawn afterwards.
  litellipse(c, x, base - h * 0.55, w * 0.55, h * 0.45, thatch);
  fillrect(c, x - w * 0.55, base - h * 0.55, x + w * 0.56, base - h * 0.4, scale(thatch, 0.6));
  fillrect(c, x - w * 0.1, base - h * 0.3, x + w * 0.1, base, DARKHOLE);
}

// h must be above 0, since both loops advance by a fraction of it. The battlements are 0.3h wide
// with equal gaps and bring the full height to 1.3h.
void drawwall(canvas &c, double x0, double x1, double base, double h, uint32_t stone) {
  litrect(c, x0, base - h, x1, base, stone);
  for (double x = x0; x < x1; x += h * 0.6) fillrect(c, x, base - h * 1.3, x + h * 0.3, base - h + 0.5, scale(stone, 1.05));
  for (double y = base - h * 0.66; y < base; y += h * 0.33) fillrect(c, x0, y, x1, y + 0.6, scale(stone, 0.7));
}

// Stacked in bands above base: step to 0.12h, columns to 0.72h, beam to 0.8h and gable to h.
// Neighbouring bands share their limits, so changing one means changing the next.
void drawtemple(canvas &c, double x, double base, double w, double h, uint32_t stone) {
  litrect(c, x - w / 2, base - h * 0.12, x + w / 2, base, scale(stone, 0.9));
  for (int32_t k = 0; k < 4; k++) {
    // The column centres run from -0.38w to about +0.38w, evenly spaced.
    const double px = x - w * 0.38 + k * w * 0.253;
    litrect(c, px - w * 0.05, base - h * 0.72, px + w * 0.05, base - h * 0.12, stone);
  }
  litrect(c, x - w / 2, base - h * 0.8, x + w / 2, base - h * 0.72, stone);
  fillpoly(c, {x - w * 0.55, base - h * 0.8, x, base - h, x + w * 0.55, base - h * 0.8}, scale(stone, 1.1));
  fillpoly(c, {x, base - h, x + w * 0.55, base - h * 0.8, x, base - h * 0.8}, scale(stone, 0.85));
}

void drawpyramid(canvas &c, double x, double base, double w, double h, uint32_t stone) {
  fillpoly(c, {x - w / 2, base, x - w * 0.05, base - h, x + w * 0.1, base}, scale(stone, 1.12));
  fillpoly(c, {x - w * 0.05, base - h, x + w / 2, base, x + w * 0.1, base}, scale(stone, 0.72));
  for (int32_t k = 1; k < 5; k++) {
    // Course lines at each fifth of the height. The extra left shift follows the off-centre
    // summit: at k = 2 the line starts at -0.3w - 0.02w = -0.32w, right on the sloping edge.
    const double y = base - h * k / 5.0, half = w / 2 * (1 - k / 5.0);
    fillrect(c, x - half - w * 0.05 * k / 5, y, x + half, y + 0.7, scale(stone, 0.6));
  }
}

void drawtomb(canvas &c, double x, double base, double h, uint32_t stone, bool cross) {
  if (cross) {
    litrect(c, x - h * 0.08, base - h, x + h * 0.08, base, stone);
    litrect(c, x - h * 0.3, base - h * 0.75, x + h * 0.3, base - h * 0.6, stone);
    return;
  }
  litrect(c, x - h * 0.3, base - h * 0.7, x + h * 0.3, base, stone);
  // The rounded head is centred on the slab's top edge and adds 0.3h, so slab and cross both end
  // at h.
  litellipse(c, x, base - h * 0.7, h * 0.3, h * 0.3, stone);
  fillrect(c, x - h * 0.3, base - h * 0.7, x + h * 0.3, base - h * 0.65, stone);
}

void drawcloud(canvas &c, double x, double y, double w, double h, uint32_t colour, uint64_t seed) {
  rng r{seed};
  for (int32_t k = 0; k < 6; k++) {
    // Six puffs from -0.35w to 0.35w. The sideways jitter is in pixels, whatever the cloud's
    // width.
    const double px = x - w * 0.35 + k * w * 0.14 + r.range(-1, 1), py = y + r.range(-0.15, 0.15) * h;
    // The last factor runs from 0.7 at the ends to 0.94 at the two middle puffs, which makes the
    // cloud swell in the middle.
    const double rad = h * r.range(0.35, 0.55) * (1 - std::abs(k - 2.5) * 0.12);
    litellipse(c, px, py - rad * 0.3, rad * 1.2, rad, colour);
  }
  fillrect(c, x - w * 0.42, y, x + w * 0.42, y + h * 0.25, scale(colour, 0.82));
}

void drawwave(canvas &c, double x, double y, double w, uint32_t colour) {
  // Half a sine arch with both ends at y and its crest 0.18w higher. The discs are 0.02w apart
  // with a radius of 0.05w, so they merge into one band.
  for (double t = 0; t <= 1; t += 0.02) {
    const double px = x - w / 2 + t * w, py = y - std::sin(t * PI) * w * 0.18;
    fillellipse(c, px, py, w * 0.05, w * 0.04, colour);
  }
}

void drawpond(canvas &c, double x, double y, double rx, double ry, uint32_t water) {
  // A shore slightly larger than the water; the pixels set below cover all but its rim.
  fillellipse(c, x, y, rx + 1.5, ry + 1.2, 0x9a8a60);
  for (int32_t yy = static_cast<int32_t>(y - ry); yy <= static_cast<int32_t>(y + ry); yy++)
    for (int32_t xx = static_cast<int32_t>(x - rx); xx <= static_cast<int32_t>(x + rx); xx++) {
      // Measures from the pixel's centre and scales by the radii, so the pond is the unit circle
      // in dx and dy.
      const double dx = (xx + 0.5 - x) / rx, dy = (yy + 0.5 - y) / ry;
      // Brightness grows from 0.8 at the top edge to 1.15 at the bottom, and a little toward the
      // left.
      if (dx * dx + dy * dy <= 1) setpx(c, xx, yy, PX_OPAQUE | scale(water, 0.8 + 0.35 * (dy + 1) / 2 - 0.1 * dx));
    }
  fillellipse(c, x - rx * 0.3, y - ry * 0.3, rx * 0.3, ry * 0.12, scale(water, 1.5));
}

void drawcave(canvas &c, double x, double base, double w, double h, uint32_t rock) {
  drawrock(c, x, base, w, h, rock, false);
  fillellipse(c, x, base - h * 0.05, w * 0.26, h * 0.5, DARKHOLE);
  // The dark mouth extends 0.45h below base; this wipes that part, and anything painted earlier in
  // the same box, so the cave goes before its foreground.
  clearrect(c, x - w * 0.3, base, x + w * 0.3, base + h * 0.6);
}

// Placed by the top of the pole, unlike the props that stand on a base line.
void drawflag(canvas &c, double x, double top, double h, uint32_t cloth) {
  fillcapsule(c, x, top, x, top + h, 0.6, 0.6, 0x5a4a3a);
  fillpoly(c, {x + 0.5, top, x + h * 0.55, top + h * 0.15, x + 0.5, top + h * 0.32}, cloth);
}

// Three layers from the outside in, red, orange and pale yellow, each smaller than the last so the
// outer colours stay visible as a border.
void drawflame(canvas &c, double x, double base, double w, double h) {
  fillpoly(c, {x - w / 2, base, x - w * 0.3, base - h * 0.6, x - w * 0.1, base - h * 0.45, x, base - h, x + w * 0.15,
               base - h * 0.55, x + w * 0.35, base - h * 0.7, x + w / 2, base},
           0xe04010);
  fillpoly(c, {x - w * 0.3, base, x - w * 0.15, base - h * 0.45, x, base - h * 0.7, x + w * 0.15, base - h * 0.4,
               x + w * 0.3, base},
           0xf8a020);
  fillellipse(c, x, base - h * 0.15, w * 0.15, h * 0.15, 0xfff0a0);
}

void drawportal(canvas &c, double x, double y, double r, uint32_t glow) {
  // Runs from the largest ring inward so that each smaller one stays visible. Dividing by 0.99
  // makes the outermost exactly r high: 1.0 * 0.99 / 0.99. Odd rings are darker than their even
  // neighbours.
  for (int32_t ring = 4; ring >= 0; ring--)
    fillellipse(c, x, y, r * (0.55 + ring * 0.11), r * (0.8 + ring * 0.05) * (0.55 + ring * 0.11) / 0.99,
                ring % 2 ? scale(glow, 0.55 + ring * 0.1) : scale(glow, 1.2 - ring * 0.1));
  fillellipse(c, x, y, r * 0.35, r * 0.55, scale(glow, 1.6));
}

// Everything scales with w alone: the deck lies 0.18w above base and the mast reaches 0.85w. The
// sail starts one pixel right of the mast, so it does not cover it.
void drawboat(canvas &c, double x, double base, double w, uint32_t hull, uint32_t sail) {
  litpoly(c, {x - w / 2, base - w * 0.18, x + w / 2, base - w * 0.18, x + w * 0.35, base, x - w * 0.38, base}, hull);
  fillcapsule(c, x, base - w * 0.18, x, base - w * 0.85, 0.7, 0.6, BARK);
  litpoly(c, {x + 1, base - w * 0.82, x + w * 0.38, base - w * 0.28, x + 1, base - w * 0.28}, sail);
}
