/*
 * Computes the window, bar, logo, ground and effect pictures from formulas, noise and glyphs. The
 * functions after the unnamed namespace gather them into lists of file name, picture and a flag,
 * or return the window icon alone. Most pictures are made pixel by pixel: the distance to an edge
 * or centre gives shape and shading, and noise adds grain. Pixels a loop skips stay as newimage
 * made them, which is how corners are cut away. Noise seeds are fixed numbers, so changing one
 * changes the look of its picture.
 */
#include "images.h"

#include <algorithm>
#include <cmath>

#include "glyphs.h"
#include "scenery.h"

namespace {

constexpr double PI = 3.14159265358979;

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// ---- GUI ----------------------------------------------------------------------

// A nine-piece frame: a bevelled rim of the given width around a panel, with
// rounded outer corners cut away (transparent).
image borderimage(int32_t side, int32_t rim, uint32_t rimcolour, uint32_t panel, uint64_t seed, bool lightpanel) {
  image im = newimage(side, side);
  const double radius = rim * 0.9;
  for (int32_t y = 0; y < side; y++)
    for (int32_t x = 0; x < side; x++) {
      // Both distances are 0 away from the corners, so only corner pixels can fail the circle
      // test. With rim 25 the radius is 22.5: pixel (0, 0) gives 1012.5 against 506.25 and is cut,
      // while the middle of the left side gives exactly 506.25 and stays.
      const double dx = std::max({radius - x, x - (side - 1 - radius), 0.0});
      const double dy = std::max({radius - y, y - (side - 1 - radius), 0.0});
      if (dx * dx + dy * dy > radius * radius) continue;
      const double edge = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
      const double grain = fractalnoise(x / 48.0, y / 48.0, 0, 3, seed);
      uint32_t c;
      if (edge < rim) {
        // Lit from the upper left: the top and left bevels are lighter.
        const double t = edge / rim, bevel = (x < side - 1 - x ? 1 : -1) * 0.5 + (y < side - 1 - y ? 1 : -1) * 0.5;
        // The sine rounds the rim, from 0.75 at its sides to 1.10 in the middle. The bevel adds
        // 0.12 in the upper left quarter, takes 0.12 off in the lower right and cancels out in the
        // other two.
        c = scale(rimcolour, 0.75 + 0.35 * std::sin(t * PI) + 0.12 * bevel + 0.15 * (grain - 0.5));
        // Dark lines close the rim: its two outermost pixels and the last one before the panel.
        if (edge < 1.5 || std::abs(edge - rim + 1) < 1) c = scale(rimcolour, 0.35);
      } else {
        c = scale(panel, (lightpanel ? 0.92 : 0.85) + 0.3 * (grain - 0.5));
      }
      putrgba(im, x, y, c, 255);
    }
  return im;
}

image titleplate() {
  image im = newimage(256, 64);
  for (int32_t y = 0; y < 64; y++)
    for (int32_t x = 0; x < 256; x++) {
      // The units differ, 64 pixels across and 32 down, so each cap is half an ellipse and not a
      // half circle.
      const double cx = std::min(x, 255 - x) / 64.0, cy = std::abs(y - 31.5) / 32.0;
      if (cx < 1 && (1 - cx) * (1 - cx) + cy * cy > 1.0) continue;  // rounded caps
      const double shade = 1.05 - 0.35 * cy;
      uint32_t c = scale(0xc8a060, shade + 0.1 * (fractalnoise(x / 20.0, y / 20.0, 0, 2, 9) - 0.5));
      // Darkens the five top and five bottom rows: row 4 gives 0.859, row 5 only 0.828.
      if (cy > 0.85) c = scale(0x5a4020, 1.0);
      putrgba(im, x, y, c, 255);
    }
  return im;
}

// Bars are keyed: white disappears (the track), grey gives alpha (the fill).
image bartrack(int32_t w, int32_t h, uint32_t colour) {
  image im = newimage(w, h);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) {
      // Measures from the line joining the centres of the two round ends. When w equals h the ends
      // meet and the track becomes a disc.
      const double r = h / 2.0, cx = std::max({r - x, x - (w - 1 - r), 0.0}), cy = y - (h - 1) / 2.0;
      const bool inside = cx * cx + cy * cy <= r * r;
      // A pixel inside must never come out pure white, or it would vanish with the surround.
      // Brightness reaches nearly 1.2 in the middle, so very light colours would not do here.
      putrgba(im, x, y, inside ? scale(colour, 0.8 + 0.4 * (1 - std::abs(cy) / r)) : 0xffffff, 255);
    }
  return im;
}

image barfill() {
  image im = newimage(256, 32);
  for (int32_t y = 0; y < 32; y++)
    for (int32_t x = 0; x < 256; x++) {
      const double v = 1 - std::abs(y - 15.5) / 16;
      // Grey runs from 114 in the outer rows to 250 in the two middle ones, so the fill is never
      // fully clear.
      const int32_t g = static_cast<int32_t>(110 + 145 * v);
      putrgba(im, x, y, rgb(g, g, g), 255);
    }
  return im;
}

image topbar() {
  image im = newimage(1024, 32);
  for (int32_t y = 0; y < 32; y++)
    for (int32_t x = 0; x < 1024; x++) {
      const double v = y / 31.0;
      uint32_t c = mix(0x4a3a28, 0x1a1410, v);
      if (y < 2) c = 0xb08a50;
      // Noise cells are 40 wide but 8 high, which draws the grain out into level streaks.
      putrgba(im, x, y, scale(c, 0.9 + 0.2 * fractalnoise(x / 40.0, y / 8.0, 0, 2, 4)), 255);
    }
  return im;
}

image divider() {
  canvas c = newcanvas(32, 32);
  fillrect(c, 14, 2, 18, 30, 0xb08a50);
  // Drawn second, since the wider bar would cover it.
  fillrect(c, 15, 2, 16, 30, 0xe0c080);
  return imageof(c);
}

image commandpanel() {
  image im = newimage(256, 512);
  for (int32_t y = 0; y < 512; y++)
    for (int32_t x = 0; x < 256; x++) {
      const double edge = std::min(std::min(x, y), std::min(255 - x, 511 - y));
      uint32_t c = scale(0x3a3028, 0.85 + 0.3 * fractalnoise(x / 32.0, y / 32.0, 0, 3, 11));
      // The rim brightens inwards, from 0.7 at the outermost pixel to 1.1 at the sixth.
      if (edge < 6) c = scale(0xa07a40, 0.7 + edge * 0.08);
      putrgba(im, x, y, c, 255);
    }
  return im;
}

image menubutton() {
  image im = newimage(512, 64);
  for (int32_t y = 0; y < 64; y++)
    for (int32_t x = 0; x < 512; x++) {
      const double r = 30, cx = std::max({r - x, x - (511 - r), 0.0}), cy = y - 31.5;
      // The added 40 puts the limit at 940: rows 0 and 63 give 992.25 and are cut completely, rows
      // 1 and 62 give 930.25 and keep their straight part.
      if (cx * cx + cy * cy > r * r + 40) continue;
      const double v = 1 - std::abs(cy) / 32;
      putrgba(im, x, y, cx * cx + cy * cy > (r - 3) * (r - 3) ? 0x6a5030 : mix(0xc8b890, 0xf4ecd8, v), 255);
    }
  return im;
}

// A logo: a name in large letters on a shield of the given colour.
image logo(int32_t w, int32_t h, const std::string &name, uint32_t colour, bool emblem) {
  canvas c = newcanvas(w, h);
  // Takes the largest whole letter size that fits the width less 40 and is at most a twelfth of
  // the height. The inner maximum prevents division by zero for an empty name; the outer one keeps
  // size 2 even if the name is then too wide.
  const int32_t size = std::max(2, std::min((w - 40) / std::max(1, textwidth(name, 1)), h / 12));
  // With an emblem the text starts at 55% of the height, just below the shield, which ends at 52%.
  // Multiplying before dividing matters, as 55 / 100 alone is 0 in whole numbers.
  const int32_t tw = textwidth(name, size), tx = (w - tw) / 2, ty = emblem ? h * 55 / 100 : (h - 7 * size) / 2;
  if (emblem) {
    drawglyph(c, glyph::shield, w / 2.0 - h * 0.25, h * 0.02, h * 0.5, colour);
    drawglyph(c, glyph::swords, w / 2.0 - h * 0.18, h * 0.08, h * 0.36, 0xe8e0d0);
  }
  // The dark copy, shifted by half a letter unit, goes first so that the bright letters lie over
  // their shadow.
  drawtext(c, tx + size / 2, ty + size / 2, name, size, 0x201810);
  drawtext(c, tx, ty, name, size, 0xe8c870);
  outline(c);
  return imageof(c);
}

// ---- Ground ---------------------------------------------------------------------

enum class pattern { plain, speckle, ripple, cracks, cobble, waves, stars, stripes, puddles };

struct groundkind {
  const char *file;
  uint32_t dark, light;
  double features;  // noise cells per picture: larger gives finer texture
  pattern p;
};

// A row's position sets its noise seed in groundimages, so a row put in the middle changes the
// look of all those after it.
const groundkind GROUNDS[] = {
    {"mapgrass.tga", 0x3a6a2a, 0x6a9a3a, 8, pattern::speckle},
    {"mapshadeland.tga", 0x3a3a48, 0x6a6878, 8, pattern::speckle},
    {"mapjungle.tga", 0x1a4a20, 0x3a7a30, 10, pattern::speckle},
    {"mapsavanna.tga", 0x8a8a40, 0xc0b060, 8, pattern::speckle},
    {"mapsand.tga", 0xc8a868, 0xe8d090, 6, pattern::ripple},
    {"mapswamp.tga", 0x3a4a2a, 0x5a6a3a, 8, pattern::puddles},
    {"mapcoast.tga", 0xd0c090, 0xe8dcb0, 6, pattern::ripple},
    {"mapwaste.tga", 0x6a5a48, 0x9a8a70, 8, pattern::cracks},
    {"mapash.tga", 0x3a3634, 0x5a5450, 8, pattern::speckle},
    {"mapashwaste.tga", 0x4a3430, 0x7a5a50, 8, pattern::cracks},
    {"mapsnow.tga", 0xc8d4e0, 0xf4f8ff, 6, pattern::plain},
    {"mapwater.tga", 0x2a5a8a, 0x4a80b0, 6, pattern::waves},
    {"mapdeep.tga", 0x0a2a5a, 0x1a4a7a, 6, pattern::waves},
    {"mapriver.tga", 0x3a6a8a, 0x5a90a8, 6, pattern::waves},
    {"mapfrozen.tga", 0xa0c0d8, 0xd8ecf8, 6, pattern::cracks},
    {"mapcave.tga", 0x2a2420, 0x4a4038, 8, pattern::cobble},
    {"mapmoist.tga", 0x2a3430, 0x4a5a50, 8, pattern::cobble},
    {"maplava.tga", 0x601000, 0xf07010, 6, pattern::cracks},
    {"mapstone.tga", 0x5a5650, 0x8a8680, 8, pattern::cobble},
    {"mapthunder.tga", 0x2a3040, 0x4a5468, 6, pattern::plain},
    {"mapcloud2.tga", 0xa8b4c8, 0xd0d8e8, 6, pattern::plain},
    {"mapcloud.tga", 0xd8e0f0, 0xfafcff, 6, pattern::plain},
    {"mapflames.tga", 0x8a2008, 0xf09020, 8, pattern::speckle},
    {"mapvoid.tga", 0x08040c, 0x201028, 6, pattern::stars},
    {"mapblacksea.tga", 0x0a1410, 0x1a2a24, 6, pattern::waves},
    {"mapsky.tga", 0x7aa8e0, 0xa8d0f8, 4, pattern::plain},
    {"mapford.tga", 0x4a7a90, 0x8a9a90, 6, pattern::cobble},
    {"mapnothing.tga", 0x000000, 0x080808, 4, pattern::plain},
    {"mapfield.tga", 0x8a7a30, 0xc0a848, 8, pattern::stripes},
};

// Noise that repeats over the picture: cells divide the side evenly.
double tiled(double x, double y, double cells, int32_t octaves, uint64_t seed) {
  // Only a whole number of cells can meet itself at the far edge, so any fraction is dropped. A
  // count below 1 would give period 0.
  const int32_t period = static_cast<int32_t>(cells);
  return fractalnoise(x * period / GROUNDSIDE, y * period / GROUNDSIDE, period, octaves, seed);
}

// Each pattern bends v, the position between the dark and the light colour. Whatever is added to v
// must repeat over the picture as well, or a seam shows where copies meet.
image groundimage(const groundkind &g, uint64_t seed) {
  image im = newimage(GROUNDSIDE, GROUNDSIDE);
  for (int32_t y = 0; y < GROUNDSIDE; y++)
    for (int32_t x = 0; x < GROUNDSIDE; x++) {
      double v = tiled(x, y, g.features, 4, seed);
      const double fine = tiled(x, y, g.features * 8, 2, seed + 1);
      switch (g.p) {
        case pattern::plain: break;
        case pattern::speckle: v = v * 0.75 + fine * 0.35; break;
        // Sixteen full waves fit the height, so bottom and top join up. The noise that bends the
        // ripples is tiled too.
        case pattern::ripple: v = v * 0.6 + 0.4 * (0.5 + 0.5 * std::sin((y + 12 * tiled(x, y, 4, 2, seed + 2)) * 2 * PI * 16 / GROUNDSIDE)); break;
        case pattern::cracks: {
          // Noise passes through 0.5 along winding lines, so a small distance from 0.5 marks a
          // thin crack.
          const double ridge = std::abs(tiled(x, y, g.features, 3, seed + 3) - 0.5);
          v = ridge < 0.03 ? 0.0 : v * 0.8 + fine * 0.2;
          // Recognised by the light colour of maplava.tga, so changing that colour in the table
          // turns the glow off. The crack is 1.0 at its centre and falls to 0.64 at its edge.
          if (g.light == 0xf07010) v = ridge < 0.06 ? 1.0 - ridge * 6 : v * 0.35;  // glowing cracks in dark rock
          break;
        }
        case pattern::cobble: {
          const double cell = tiled(x, y, g.features * 2, 1, seed + 4);
          v = v * 0.5 + cell * 0.4 + fine * 0.1;
          break;
        }
        // The slant keeps the tiling: eight waves across, and 8 * 0.25 = 2 whole waves down.
        case pattern::waves: v = v * 0.7 + 0.3 * (0.5 + 0.5 * std::sin((x + y * 0.25 + 30 * tiled(x, y, 4, 2, seed + 5)) * 2 * PI * 8 / GROUNDSIDE)); break;
        // Only peaks of the fine noise become stars: 0.9 adds 0.64 to the dimmed ground.
        case pattern::stars: v = fine > 0.82 ? 8 * (fine - 0.82) + v * 0.3 : v * 0.4; break;
        case pattern::stripes: v = v * 0.5 + 0.5 * (0.5 + 0.5 * std::sin(y * 2 * PI * 16 / GROUNDSIDE)); break;
        case pattern::puddles: {
          const double wet = tiled(x, y, g.features / 2, 3, seed + 6);
          // Water has its own colours, so it is written here and the continue skips the blend
          // below.
          if (wet > 0.62) {
            putrgba(im, x, y, mix(0x2a3a3a, 0x4a5a58, v), 255);
            continue;
          }
          break;
        }
      }
      // Stretches the contrast: v up to 0.096 gives the plain dark colour, and from 0.896 the
      // plain light one.
      putrgba(im, x, y, mix(g.dark, g.light, clamp01(v * 1.25 - 0.12)), 255);
    }
  return im;
}

// ---- Effects -----------------------------------------------------------------

// Particles read their alpha from the grey level: a soft round puff and a
// bright spark.
image puff(int32_t side, double hardness, uint64_t seed) {
  image im = newimage(side, side);
  for (int32_t y = 0; y < side; y++)
    for (int32_t x = 0; x < side; x++) {
      const double dx = (x + 0.5) / side * 2 - 1, dy = (y + 0.5) / side * 2 - 1, r = std::sqrt(dx * dx + dy * dy);
      const double n = fractalnoise(x / 10.0, y / 10.0, 0, 3, seed);
      // The inner clamp is needed because r exceeds 1 in the corners, and a negative base with a
      // fractional power is not a number. More hardness shrinks the core: halfway out, 1.4 leaves
      // 0.38 and 2.6 leaves 0.16, before noise.
      const double v = clamp01(std::pow(clamp01(1 - r), hardness) * (0.7 + 0.6 * n));
      const int32_t g = static_cast<int32_t>(255 * v);
      putrgba(im, x, y, rgb(g, g, g), 255);
    }
  return im;
}

// Overlays carry their own alpha: white light pools, dark branches and
// clouds, tinted by the map's light colours.
image overlay(int32_t kind, uint64_t seed) {
  constexpr int32_t SIDE = 512;
  image im = newimage(SIDE, SIDE);
  // Works like tiled, but for the side of an overlay.
  const auto cells = [&](double x, double y, double c, int32_t oct, uint64_t s) {
    const int32_t period = static_cast<int32_t>(c);
    return fractalnoise(x * period / SIDE, y * period / SIDE, period, oct, s);
  };
  canvas branches = newcanvas(SIDE, SIDE);
  if (kind == 2 || kind == 3) {
    rng r{seed};
    for (int32_t t = 0; t < 14; t++) {
      // The base lies 40 pixels below the picture, so the foot of each trunk is out of sight.
      const double x = r.range(0, SIDE), base = SIDE + 40;
      drawdeadtree(branches, x, base, r.range(280, 480), 0x101010, seed + t);
    }
  }
  for (int32_t y = 0; y < SIDE; y++)
    for (int32_t x = 0; x < SIDE; x++) {
      double a;
      uint32_t c = 0xffffff;
      if (kind <= 1) {
        // Noise below 0.45 stays clear and full white is reached near 0.905. Kind 1 has four cells
        // a side where kind 0 has three, so its pools are smaller.
        a = clamp01((cells(x, y, 3 + kind, 4, seed) - 0.45) * 2.2);
      } else if (kind <= 3) {
        // The trees serve only as a stencil; their drawn colour is replaced by the one set here.
        a = opaque(getpx(branches, x, y)) ? 0.85 : 0;
        c = 0x202020;
      } else {
        // Clouds start at 0.4 and are solid from 0.8, so they cover more than the light pools.
        a = clamp01((cells(x, y, 4, 5, seed) - 0.4) * 2.5);
      }
      putrgba(im, x, y, c, static_cast<int32_t>(255 * a));
    }
  return im;
}

}  // namespace

// The last value of an entry is true where pixels are skipped or the picture comes from a canvas,
// and false where every pixel is written with alpha 255. Bar tracks are false because their
// surround is white, not transparent.
std::vector<namedimage> guiimages() {
  std::vector<namedimage> out;
  // The window frame and its thin and square variants; box backgrounds by style.
  out.push_back({"guiborder.tga", borderimage(BORDERSIDE, 17, 0x9a7038, 0x2a2622, 1, false), true});
  out.push_back({"guiborder_thin.tga", borderimage(BORDERSIDE, 10, 0x8a6a40, 0x26221e, 2, false), true});
  out.push_back({"guiborder_square.tga", borderimage(BORDERSIDE, 17, 0x7a7a80, 0x24262a, 3, false), true});
  out.push_back({"guiborder2.tga", borderimage(BORDERSIDE, 25, 0x8a6a40, 0xd8c8a0, 4, true), true});
  out.push_back({"guiborder2x2.tga", borderimage(BORDERSIDE, 25, 0x8a6a40, 0xc8b890, 5, true), true});
  out.push_back({"guiborder2x4.tga", borderimage(BORDERSIDE, 25, 0x7a5a38, 0xb8a880, 6, true), true});
  out.push_back({"guiborder3.tga", borderimage(BORDERSIDE, 25, 0x5a6a7a, 0x2a3440, 7, false), true});
  out.push_back({"guiborder4.tga", borderimage(BORDERSIDE, 25, 0x6a5a48, 0x302a24, 8, false), true});
  out.push_back({"guiborder6.tga", borderimage(BORDERSIDE, 25, 0x5a7a5a, 0x24302a, 9, false), true});
  out.push_back({"guiborder9.tga", borderimage(BORDERSIDE, 25, 0x9a7a48, 0x3a2e24, 10, false), true});
  out.push_back({"guiborder10.tga", borderimage(BORDERSIDE, 25, 0x7a6a9a, 0x2a2434, 11, false), true});
  out.push_back({"guititle.tga", titleplate(), true});
  out.push_back({"guibar.tga", bartrack(256, 32, 0x8a7a60), false});
  out.push_back({"guibar_dark.tga", bartrack(256, 32, 0x3a3028), false});
  out.push_back({"guisbar.tga", bartrack(32, 32, 0x7a6a50), false});
  out.push_back({"guihbar.tga", barfill(), false});
  out.push_back({"gui_topbar.tga", topbar(), false});
  out.push_back({"gui_divider.tga", divider(), true});
  out.push_back({"comord.tga", commandpanel(), false});
  out.push_back({"butt512x64w.tga", menubutton(), true});
  out.push_back({"logo5.tga", logo(1024, 512, "KELVARAN 5", 0x8a2a20, true), true});
  out.push_back({"logo.tga", logo(512, 256, "KELVARAN", 0x8a2a20, true), true});
  out.push_back({"twk_logo.tga", logo(512, 256, "TARNWICK", 0x2a4a8a, false), true});
  return out;
}

// Seeds count up from 100 in table order: the first ground gets 100, the second 101.
std::vector<namedimage> groundimages() {
  std::vector<namedimage> out;
  uint64_t seed = 100;
  for (const groundkind &g : GROUNDS) out.push_back({g.file, groundimage(g, seed++), false});
  return out;
}

// The puffs are flagged false although they are soft, since their alpha is in the grey level; the
// overlays store real alpha.
std::vector<namedimage> effectimages() {
  return {
      {"smoke_white.tga", puff(64, 1.4, 21), false},  {"expl_white.tga", puff(64, 2.6, 22), false},
      {"bglight1.tga", overlay(0, 31), true},         {"bglight2.tga", overlay(1, 32), true},
      {"deadforest1.tga", overlay(2, 33), true},      {"deadforest2.tga", overlay(3, 34), true},
      {"cloud.tga", overlay(4, 35), true},
  };
}

// The digit is drawn after the shield to lie on top, and the outline comes last so that it takes
// in the finished shape.
image windowicon() {
  canvas c = newcanvas(32, 32);
  drawglyph(c, glyph::shield, 1, 1, 30, 0x8a2a20);
  drawtext(c, 13, 9, "5", 1, 0xf0d070);
  outline(c);
  return imageof(c);
}
