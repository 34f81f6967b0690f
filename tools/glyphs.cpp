/*
 * Draws small pictures by name into a square of a canvas, each built from a few filled or shaded
 * ellipses, capsules, rectangles and polygons. One function holds them all: it turns fractions of
 * the square into canvas coordinates and then branches on the glyph, sometimes calling itself to
 * reuse a picture inside another. Parts are painted in order, so a later part covers an earlier
 * one and the sequence within a case matters. Larger motifs such as trees, tents and flames are
 * handed to the scenery functions. Some glyphs cut a shape by clearing pixels, which also removes
 * what the canvas held there before.
 */
#include "glyphs.h"

#include <cmath>

#include "scenery.h"

constexpr double PI = 3.14159265358979;
// Material colours, 0xRRGGBB, for parts that keep their look whatever colour the caller asks for,
// such as handles, the shackle of the lock and eye sockets.
constexpr uint32_t WOOD = 0x8a6030;
constexpr uint32_t STEEL = 0xc8ccd4;
constexpr uint32_t INK = 0x201810;

// Draws glyph g with its top left corner at (x, y) in a square of side s, in canvas pixels. The
// colour col tints the main part of most pictures, but gems and flame ignore it because their
// colours are fixed. There is no default case, so a glyph value without a case leaves the canvas
// untouched. Names that share a case draw the same picture unless the case tests g again.
void drawglyph(canvas &c, glyph g, double x, double y, double s, uint32_t col) {
  // Coordinates in 0..1 of the square.
  const auto X = [&](double u) { return x + u * s; };
  // v grows downward, so 0 is the top edge: the person has its head at 0.25 and its hem at 0.9.
  const auto Y = [&](double v) { return y + v * s; };
  // Positions go through X and Y as fractions, while radii and thicknesses are given in hundredths
  // times u. With s = 50, u is 0.5 and a radius of 36 * u is 18 pixels, the same length as 0.36 of
  // the square. A bare number as a radius is in pixels and does not scale.
  const double u = s / 100;  // one hundredth of the square
  switch (g) {
    case glyph::coin:
      litellipse(c, X(0.5), Y(0.5), 36 * u, 36 * u, col);
      fillellipse(c, X(0.5), Y(0.5), 24 * u, 24 * u, scale(col, 0.85));
      fillrect(c, X(0.46), Y(0.34), X(0.54), Y(0.66), scale(col, 1.2));
      break;
    case glyph::ingot: litpoly(c, {X(0.1), Y(0.7), X(0.25), Y(0.35), X(0.75), Y(0.35), X(0.9), Y(0.7)}, col); break;
    case glyph::herb:
    case glyph::weed:
      fillcapsule(c, X(0.5), Y(0.9), X(0.5), Y(0.2), 3 * u, 2 * u, scale(col, 0.7));
      // Four leaves climb the stem at heights 0.3, 0.45, 0.6 and 0.75, left for even k and right
      // for odd. Their centres lie 0.16 from the stem and their half width is also 0.16, so each
      // leaf just touches the middle of it. Weed differs from herb only in its thinner leaves.
      for (int32_t k = 0; k < 4; k++) {
        const double yy = 0.3 + k * 0.15, side = k % 2 ? 1 : -1;
        litellipse(c, X(0.5 + side * 0.16), Y(yy), 16 * u, (g == glyph::weed ? 6 : 9) * u, col);
      }
      break;
    case glyph::fungus: drawmushroom(c, X(0.5), Y(0.92), 80 * u, col); break;
    case glyph::mushrooms:
      drawmushroom(c, X(0.35), Y(0.92), 60 * u, col);
      drawmushroom(c, X(0.68), Y(0.92), 45 * u, scale(col, 0.8));
      break;
    case glyph::dagger:
      litcapsule(c, X(0.3), Y(0.75), X(0.8), Y(0.2), 7 * u, 2 * u, col);
      fillcapsule(c, X(0.18), Y(0.62), X(0.42), Y(0.86), 4 * u, 4 * u, 0xb08040);
      fillcapsule(c, X(0.3), Y(0.75), X(0.15), Y(0.9), 4 * u, 4 * u, WOOD);
      break;
    case glyph::hand:
    case glyph::fist:
      litellipse(c, X(0.5), Y(0.62), 24 * u, 26 * u, col);
      // Fingers stand at x = 0.32, 0.44, 0.56 and 0.68. In a fist they all stop at 0.42; in an
      // open hand the middle two reach up to 0.15 and the outer two only to 0.23.
      for (int32_t k = 0; k < 4; k++)
        litcapsule(c, X(0.32 + k * 0.12), Y(0.5), X(0.32 + k * 0.12), Y(g == glyph::fist ? 0.42 : 0.15 + (k == 0 || k == 3 ? 0.08 : 0)), 5 * u, 5 * u, col);
      litcapsule(c, X(0.28), Y(0.65), X(0.12), Y(0.45), 6 * u, 5 * u, col);
      break;
    case glyph::gem:
      // The whole outline is filled first, then a darker lower right facet and a lighter upper
      // left one go over it. They share the corner (0.5, 0.38), so moving that point means
      // changing both triangles.
      fillpoly(c, {X(0.2), Y(0.38), X(0.35), Y(0.18), X(0.65), Y(0.18), X(0.8), Y(0.38), X(0.5), Y(0.88)}, col);
      fillpoly(c, {X(0.5), Y(0.38), X(0.8), Y(0.38), X(0.5), Y(0.88)}, scale(col, 0.7));
      fillpoly(c, {X(0.35), Y(0.18), X(0.5), Y(0.38), X(0.2), Y(0.38)}, scale(col, 1.4));
      break;
    case glyph::gems:
      // Three gems at 0.55 of the size, placed to stay inside the square: the right one ends at
      // 0.45 + 0.55 = 1.0. The upper one comes last and overlaps the two below.
      drawglyph(c, glyph::gem, X(0.0), Y(0.3), s * 0.55, 0xd02040);
      drawglyph(c, glyph::gem, X(0.45), Y(0.3), s * 0.55, 0x3060e0);
      drawglyph(c, glyph::gem, X(0.22), Y(0.0), s * 0.55, 0x30c060);
      break;
    case glyph::scales:
      fillcapsule(c, X(0.5), Y(0.15), X(0.5), Y(0.85), 3 * u, 3 * u, col);
      fillcapsule(c, X(0.15), Y(0.25), X(0.85), Y(0.25), 3 * u, 3 * u, col);
      fillrect(c, X(0.3), Y(0.85), X(0.7), Y(0.9), col);
      for (int32_t k = 0; k < 2; k++) {
        litellipse(c, X(0.2 + k * 0.6), Y(0.55), 14 * u, 7 * u, col);
        // The cords of a pan spread from the beam end to 0.1 on either side. Their thickness is 1
        // pixel, not a multiple of u, so they do not thin out in a small square.
        fillcapsule(c, X(0.2 + k * 0.6), Y(0.25), X(0.1 + k * 0.6), Y(0.52), 1, 1, col);
        fillcapsule(c, X(0.2 + k * 0.6), Y(0.25), X(0.3 + k * 0.6), Y(0.52), 1, 1, col);
      }
      break;
    case glyph::chalice:
      litellipse(c, X(0.5), Y(0.3), 26 * u, 20 * u, col);
      // The ellipse spans 0.1 to 0.5 in height, and clearing down to 0.3 leaves its lower half as
      // the bowl. The stem starts at 0.5, where the bowl ends.
      clearrect(c, X(0.2), Y(0.05), X(0.8), Y(0.3));
      litcapsule(c, X(0.5), Y(0.5), X(0.5), Y(0.8), 5 * u, 5 * u, col);
      litellipse(c, X(0.5), Y(0.85), 20 * u, 7 * u, col);
      break;
    case glyph::heart:
      // The two lobes overlap in the middle, from 0.47 to 0.53, and the triangle below covers
      // their lower halves down to the point.
      litellipse(c, X(0.35), Y(0.38), 18 * u, 17 * u, col);
      litellipse(c, X(0.65), Y(0.38), 18 * u, 17 * u, col);
      litpoly(c, {X(0.18), Y(0.45), X(0.82), Y(0.45), X(0.5), Y(0.88)}, col);
      break;
    case glyph::skull:
      litellipse(c, X(0.5), Y(0.42), 32 * u, 30 * u, col);
      litrect(c, X(0.32), Y(0.6), X(0.68), Y(0.82), col);
      fillellipse(c, X(0.38), Y(0.45), 9 * u, 10 * u, INK);
      fillellipse(c, X(0.62), Y(0.45), 9 * u, 10 * u, INK);
      for (int32_t k = 0; k < 3; k++) fillrect(c, X(0.38 + k * 0.1), Y(0.72), X(0.41 + k * 0.1), Y(0.82), INK);
      break;
    case glyph::person:
      litellipse(c, X(0.5), Y(0.25), 14 * u, 14 * u, col);
      litpoly(c, {X(0.28), Y(0.42), X(0.72), Y(0.42), X(0.68), Y(0.9), X(0.32), Y(0.9)}, col);
      break;
    case glyph::ghost:
      litellipse(c, X(0.5), Y(0.4), 26 * u, 28 * u, col);
      // The lower edge runs 0.88, 0.78, 0.9, 0.78, 0.88 from right to left, which gives the ragged
      // hem; the top edge at 0.4 is level with the centre of the head ellipse, so the sides run on
      // smoothly.
      litpoly(c, {X(0.24), Y(0.4), X(0.76), Y(0.4), X(0.76), Y(0.88), X(0.64), Y(0.78), X(0.5), Y(0.9), X(0.36), Y(0.78), X(0.24), Y(0.88)}, col);
      fillellipse(c, X(0.42), Y(0.38), 5 * u, 7 * u, INK);
      fillellipse(c, X(0.58), Y(0.38), 5 * u, 7 * u, INK);
      break;
    case glyph::sword:
    case glyph::sword_up:
      litcapsule(c, X(0.22), Y(0.78), X(0.85), Y(0.15), 7 * u, 3 * u, col);
      // The guard crosses the blade at a right angle: its middle, (0.25, 0.75), lies on the
      // blade's diagonal, where the two coordinates add up to 1.
      fillcapsule(c, X(0.12), Y(0.62), X(0.38), Y(0.88), 4 * u, 4 * u, 0xb08040);
      fillcapsule(c, X(0.22), Y(0.78), X(0.08), Y(0.92), 4 * u, 4 * u, WOOD);
      break;
    case glyph::swords:
      drawglyph(c, glyph::sword, x, y, s, col);
      {
        // The second sword is drawn on an empty canvas of the same size because mirror works on a
        // whole canvas; mirroring c itself would also flip the first sword and whatever was there
        // before. The result is then laid over c at offset 0, 0.
        canvas other = newcanvas(c.w, c.h);
        drawglyph(other, glyph::sword, x, y, s, col);
        mirror(other);
        blit(c, other, 0, 0);
      }
      break;
    case glyph::shield:
      litpoly(c, {X(0.18), Y(0.15), X(0.82), Y(0.15), X(0.82), Y(0.5), X(0.5), Y(0.9), X(0.18), Y(0.5)}, col);
      fillcapsule(c, X(0.5), Y(0.22), X(0.5), Y(0.78), 4 * u, 4 * u, scale(col, 0.7));
      break;
    case glyph::star:
    case glyph::diamond: {
      std::vector<double> pts;
      const int32_t n = g == glyph::star ? 5 : 2;
      // Corners alternate between the outer radius 0.42 and a smaller inner one, starting straight
      // up at -PI / 2. A star takes 10 corners 36 degrees apart. A diamond takes 4 corners 90
      // degrees apart: (0.5, 0.1), (0.72, 0.52), (0.5, 0.94) and (0.28, 0.52).
      for (int32_t k = 0; k < n * 2; k++) {
        const double a = -PI / 2 + k * PI / n, r = k % 2 ? (g == glyph::star ? 0.18 : 0.22) : 0.42;
        pts.push_back(X(0.5 + std::cos(a) * r)), pts.push_back(Y(0.52 + std::sin(a) * r));
      }
      litpoly(c, pts, col);
      break;
    }
    case glyph::sun:
      for (int32_t k = 0; k < 8; k++) {
        const double a = k * PI / 4;
        fillcapsule(c, X(0.5 + std::cos(a) * 0.2), Y(0.5 + std::sin(a) * 0.2), X(0.5 + std::cos(a) * 0.44), Y(0.5 + std::sin(a) * 0.44), 5 * u, 2 * u, col);
      }
      // The disc has radius 0.24 and the rays begin at 0.2, so drawing it last hides their inner
      // ends.
      litellipse(c, X(0.5), Y(0.5), 24 * u, 24 * u, col);
      break;
    case glyph::leaf:
      litpoly(c, {X(0.15), Y(0.85), X(0.2), Y(0.4), X(0.5), Y(0.15), X(0.85), Y(0.12), X(0.8), Y(0.5), X(0.5), Y(0.8)}, col);
      fillcapsule(c, X(0.15), Y(0.88), X(0.75), Y(0.25), 2 * u, 1 * u, scale(col, 0.6));
      break;
    case glyph::snowflake:
      // Each bar runs through the centre to both sides, so three bars 60 degrees apart make six
      // arms.
      for (int32_t k = 0; k < 3; k++) {
        const double a = k * PI / 3;
        fillcapsule(c, X(0.5 - std::cos(a) * 0.4), Y(0.5 - std::sin(a) * 0.4), X(0.5 + std::cos(a) * 0.4), Y(0.5 + std::sin(a) * 0.4), 4 * u, 4 * u, col);
      }
      fillellipse(c, X(0.5), Y(0.5), 9 * u, 9 * u, col);
      break;
    case glyph::flower: drawflower(c, X(0.5), Y(0.95), 85 * u, col); break;
    case glyph::eye:
      fillellipse(c, X(0.5), Y(0.5), 40 * u, 22 * u, 0xf4f0e8);
      fillellipse(c, X(0.5), Y(0.5), 16 * u, 16 * u, col);
      fillellipse(c, X(0.5), Y(0.5), 7 * u, 7 * u, INK);
      break;
    case glyph::book:
      litrect(c, X(0.18), Y(0.15), X(0.82), Y(0.85), col);
      fillrect(c, X(0.22), Y(0.78), X(0.82), Y(0.85), 0xf0e8d0);
      fillrect(c, X(0.35), Y(0.3), X(0.7), Y(0.36), scale(col, 1.4));
      break;
    case glyph::boot:
      litpoly(c, {X(0.3), Y(0.1), X(0.6), Y(0.1), X(0.6), Y(0.62), X(0.88), Y(0.72), X(0.88), Y(0.88), X(0.3), Y(0.88)}, col);
      break;
    case glyph::flag:
    case glyph::banner:
      fillcapsule(c, X(0.2), Y(0.1), X(0.2), Y(0.92), 3 * u, 3 * u, g == glyph::banner ? WOOD : 0xe8e8e8);
      // The corner at (0.7, 0.36) is pulled in from the two at 0.85 and cuts the notch in the fly
      // end. Flag and banner differ only in the colour of the pole.
      litpoly(c, {X(0.22), Y(0.12), X(0.85), Y(0.2), X(0.7), Y(0.36), X(0.85), Y(0.52), X(0.22), Y(0.52)}, col);
      break;
    case glyph::castle:
      litrect(c, X(0.15), Y(0.4), X(0.85), Y(0.9), col);
      // Four merlons, 0.1 wide and 0.19 apart, stand on the wall: they start at 0.15, 0.34, 0.53
      // and 0.72, and the last ends at 0.82, within the wall's 0.85.
      for (int32_t k = 0; k < 4; k++) fillrect(c, X(0.15 + k * 0.19), Y(0.3), X(0.25 + k * 0.19), Y(0.4), scale(col, 1.1));
      litrect(c, X(0.38), Y(0.15), X(0.62), Y(0.45), col);
      fillellipse(c, X(0.5), Y(0.85), 10 * u, 18 * u, INK);
      break;
    case glyph::tower: drawtower(c, X(0.5), Y(0.95), 40 * u, 90 * u, col, 0xa04030); break;
    case glyph::temple: drawtemple(c, X(0.5), Y(0.9), 80 * u, 75 * u, col); break;
    case glyph::anchor:
      fillcapsule(c, X(0.5), Y(0.15), X(0.5), Y(0.85), 5 * u, 5 * u, col);
      fillcapsule(c, X(0.3), Y(0.3), X(0.7), Y(0.3), 4 * u, 4 * u, col);
      // Curves here are strung from overlapping ellipses. Steps of 0.1 radian at radius 0.32 put
      // the beads about 0.03 apart, well under their radius of 0.05, so they merge into one
      // stroke; a larger step would show gaps. Positive sines point downward, so this is the lower
      // half of an ellipse, and its lowest point, 0.6 + 0.25 = 0.85, meets the end of the shank.
      for (double a = 0.2; a < PI - 0.2; a += 0.1) fillellipse(c, X(0.5 + std::cos(a) * 0.32), Y(0.6 + std::sin(a) * 0.25), 5 * u, 5 * u, col);
      fillellipse(c, X(0.5), Y(0.13), 8 * u, 8 * u, col);
      break;
    case glyph::lock:
      // From PI to 2 * PI the sine is negative, which gives the upper half. The arc ends at x =
      // 0.3 and 0.7 at height 0.42, where the two straight legs take over; the body, drawn
      // afterwards, covers their lower ends.
      for (double a = PI; a <= 2 * PI; a += 0.1) fillellipse(c, X(0.5 + std::cos(a) * 0.2), Y(0.42 + std::sin(a) * 0.25), 5 * u, 5 * u, STEEL);
      fillcapsule(c, X(0.3), Y(0.42), X(0.3), Y(0.5), 5 * u, 5 * u, STEEL);
      fillcapsule(c, X(0.7), Y(0.42), X(0.7), Y(0.5), 5 * u, 5 * u, STEEL);
      litrect(c, X(0.2), Y(0.48), X(0.8), Y(0.9), col);
      fillellipse(c, X(0.5), Y(0.65), 6 * u, 7 * u, INK);
      break;
    case glyph::key:
      litellipse(c, X(0.3), Y(0.35), 18 * u, 18 * u, col);
      clearrect(c, X(0.25), Y(0.3), X(0.35), Y(0.4));
      fillcapsule(c, X(0.42), Y(0.47), X(0.85), Y(0.85), 5 * u, 5 * u, col);
      fillcapsule(c, X(0.72), Y(0.72), X(0.82), Y(0.62), 4 * u, 4 * u, col);
      break;
    case glyph::arrow:
    case glyph::arrow_up:
    case glyph::arrow_down: {
      // Mirrors the vertical arrows about the middle of the square: 1 points down, -1 up. For down
      // the shaft runs from 0.12 to 0.65 and the head from 0.55 to 0.92; for up the same distances
      // are taken upward from 0.5. The sideways arrow does not use it.
      const double dir = g == glyph::arrow_down ? 1 : -1;
      if (g == glyph::arrow) {
        fillcapsule(c, X(0.12), Y(0.5), X(0.7), Y(0.5), 5 * u, 5 * u, col);
        fillpoly(c, {X(0.6), Y(0.25), X(0.92), Y(0.5), X(0.6), Y(0.75)}, col);
      } else {
        fillcapsule(c, X(0.5), Y(0.5 - dir * 0.38), X(0.5), Y(0.5 + dir * 0.15), 7 * u, 7 * u, col);
        fillpoly(c, {X(0.2), Y(0.5 + dir * 0.05), X(0.5), Y(0.5 + dir * 0.42), X(0.8), Y(0.5 + dir * 0.05)}, col);
      }
      break;
    }
    case glyph::hourglass:
      fillrect(c, X(0.22), Y(0.1), X(0.78), Y(0.17), WOOD);
      fillrect(c, X(0.22), Y(0.83), X(0.78), Y(0.9), WOOD);
      // The six corners go round both bulbs in one outline, pinched to a waist from 0.48 to 0.52
      // at half height. Only the sand in the lower bulb takes the caller's colour.
      fillpoly(c, {X(0.28), Y(0.17), X(0.72), Y(0.17), X(0.52), Y(0.5), X(0.72), Y(0.83), X(0.28), Y(0.83), X(0.48), Y(0.5)}, 0xd8e8f0);
      fillpoly(c, {X(0.36), Y(0.83), X(0.5), Y(0.6), X(0.64), Y(0.83)}, col);
      break;
    case glyph::flame: drawflame(c, X(0.5), Y(0.95), 70 * u, 90 * u); break;
    case glyph::candle:
      litrect(c, X(0.38), Y(0.4), X(0.62), Y(0.92), col);
      drawflame(c, X(0.5), Y(0.4), 16 * u, 28 * u);
      break;
    case glyph::drop:
      litellipse(c, X(0.5), Y(0.62), 26 * u, 26 * u, col);
      // The triangle's base lies at 0.55, slightly above the ellipse's centre, where the ellipse
      // is about as wide as the base, so the sides pass into the round part without a step.
      litpoly(c, {X(0.27), Y(0.55), X(0.5), Y(0.08), X(0.73), Y(0.55)}, col);
      break;
    case glyph::bolt:
      litpoly(c, {X(0.55), Y(0.05), X(0.22), Y(0.55), X(0.46), Y(0.55), X(0.35), Y(0.95), X(0.8), Y(0.4), X(0.55), Y(0.4), X(0.7), Y(0.05)}, col);
      break;
    case glyph::wave:
      for (int32_t k = 0; k < 3; k++) drawwave(c, X(0.5), Y(0.35 + k * 0.22), 80 * u, k == 1 ? col : scale(col, 0.8));
      break;
    case glyph::wing:
    case glyph::feather:
      // Four feathers fan out from one root at (0.2, 0.75). Each further one ends shorter and
      // lower, and is thinner and darker: the tips go from (0.85, 0.15) to (0.49, 0.6).
      for (int32_t k = 0; k < 4; k++)
        litcapsule(c, X(0.2), Y(0.75), X(0.85 - k * 0.12), Y(0.15 + k * 0.15), (10 - k) * u, 3 * u, scale(col, 1 - k * 0.08));
      break;
    case glyph::moon:
      litellipse(c, X(0.5), Y(0.5), 36 * u, 36 * u, col);
      // Cuts the crescent by setting to 0 the pixels of the square that fall in a second ellipse,
      // centred at (0.66, 0.4). The loops step over whole canvas pixels, not fractions of the
      // square, so that none is missed at any size.
      for (int32_t yy = static_cast<int32_t>(Y(0)); yy < Y(1); yy++)
        for (int32_t xx = static_cast<int32_t>(X(0)); xx < X(1); xx++) {
          // Tests the middle of the pixel, hence the 0.5, and divides by the radii so that the
          // edge lies at 1. With x = y = 0 and s = 32, pixel (21, 12) gives dx of about 0.04 and
          // dy of about -0.03, so it is cut.
          const double dx = (xx + 0.5 - X(0.66)) / (28 * u), dy = (yy + 0.5 - Y(0.4)) / (30 * u);
          if (dx * dx + dy * dy <= 1) setpx(c, xx, yy, 0);
        }
      break;
    case glyph::cross:
    case glyph::plus:
      fillrect(c, X(0.42), Y(0.12), X(0.58), Y(0.88), col);
      // The upright is the same for both; the bar of plus is centred at 0.5, that of cross sits
      // higher, at 0.38.
      fillrect(c, X(0.15), Y(g == glyph::cross ? 0.3 : 0.42), X(0.85), Y(g == glyph::cross ? 0.46 : 0.58), col);
      break;
    case glyph::cross_x:
      fillcapsule(c, X(0.2), Y(0.2), X(0.8), Y(0.8), 8 * u, 8 * u, col);
      fillcapsule(c, X(0.8), Y(0.2), X(0.2), Y(0.8), 8 * u, 8 * u, col);
      break;
    case glyph::ring:
    case glyph::circle:
      for (double a = 0; a < 2 * PI; a += 0.05) fillellipse(c, X(0.5 + std::cos(a) * 0.3), Y(0.55 + std::sin(a) * 0.3), 7 * u, 7 * u, col);
      // The band's top lies at 0.55 - 0.3 = 0.25, inside the gem's square of 0.05 to 0.35, so the
      // stone sits on the band. The gem is drawn after the band to cover it.
      if (g == glyph::ring) drawglyph(c, glyph::gem, X(0.35), Y(0.05), s * 0.3, 0xd02040);
      break;
    case glyph::dot: litellipse(c, X(0.5), Y(0.5), 30 * u, 30 * u, col); break;
    case glyph::square: fillrect(c, X(0.05), Y(0.05), X(0.95), Y(0.95), col); break;
    case glyph::frame:
      // Four strips 0.08 thick along the edges; what lies inside them on the canvas is kept.
      fillrect(c, X(0), Y(0), X(1), Y(0.08), col), fillrect(c, X(0), Y(0.92), X(1), Y(1), col);
      fillrect(c, X(0), Y(0), X(0.08), Y(1), col), fillrect(c, X(0.92), Y(0), X(1), Y(1), col);
      break;
    case glyph::spiral:
      // The radius grows with t up to nearly 0.4 while the angle runs to 16 radians, about two and
      // a half turns. At the outer end the beads are about 0.064 apart, still less than their
      // width of 0.08.
      for (double t = 0; t < 1; t += 0.01) fillellipse(c, X(0.5 + std::cos(t * 16) * t * 0.4), Y(0.5 + std::sin(t * 16) * t * 0.4), 4 * u, 4 * u, col);
      break;
    case glyph::chain:
      // Links are centred at 0.25, 0.5 and 0.75 with a half width of 0.15, so neighbours overlap
      // by 0.05 and look joined.
      for (int32_t k = 0; k < 3; k++)
        for (double a = 0; a < 2 * PI; a += 0.15) fillellipse(c, X(0.25 + k * 0.25 + std::cos(a) * 0.15), Y(0.5 + std::sin(a) * 0.1), 3 * u, 3 * u, col);
      break;
    case glyph::web:
    case glyph::net:
      for (int32_t k = 0; k < 8; k++) {
        const double a = k * PI / 4;
        // The added half pixel keeps the thread visible in small squares: at s = 16, 1.5 * u alone
        // would be 0.24 pixels, and with it the radius is 0.74.
        fillcapsule(c, X(0.5), Y(0.5), X(0.5 + std::cos(a) * 0.45), Y(0.5 + std::sin(a) * 0.45), 1.5 * u + 0.5, 1.5 * u + 0.5, col);
      }
      // Gives three rings, at radii 0.15, 0.27 and 0.39; the next, 0.51, is past the limit, so
      // they stay inside the spokes' 0.45.
      for (double r = 0.15; r < 0.45; r += 0.12)
        for (double a = 0; a < 2 * PI; a += 0.05) fillellipse(c, X(0.5 + std::cos(a) * r), Y(0.5 + std::sin(a) * r), 1.5 * u + 0.4, 1.5 * u + 0.4, col);
      break;
    case glyph::crown:
      litpoly(c, {X(0.12), Y(0.8), X(0.12), Y(0.3), X(0.3), Y(0.55), X(0.5), Y(0.2), X(0.7), Y(0.55), X(0.88), Y(0.3), X(0.88), Y(0.8)}, col);
      fillellipse(c, X(0.5), Y(0.66), 7 * u, 7 * u, 0xd02040);
      break;
    case glyph::hammer:
    case glyph::mace:
    case glyph::club:
      fillcapsule(c, X(0.2), Y(0.85), X(0.65), Y(0.3), 5 * u, 5 * u, WOOD);
      if (g == glyph::hammer) litpoly(c, {X(0.45), Y(0.2), X(0.65), Y(0.0), X(0.95), Y(0.3), X(0.75), Y(0.5)}, col);
      else if (g == glyph::mace) litellipse(c, X(0.7), Y(0.25), 18 * u, 18 * u, col);
      else litcapsule(c, X(0.45), Y(0.55), X(0.75), Y(0.2), 9 * u, 16 * u, col);
      break;
    case glyph::pick:
    case glyph::shovel:
      fillcapsule(c, X(0.2), Y(0.9), X(0.65), Y(0.25), 4 * u, 4 * u, WOOD);
      // The else below belongs to this if, since the loop's body is a single call. An if without
      // braces put into the loop would take the else for itself. The same layout is used for the
      // sickle.
      if (g == glyph::pick) for (double a = -1.9; a < 0.3; a += 0.05) fillellipse(c, X(0.62 + std::cos(a) * 0.32), Y(0.45 + std::sin(a) * 0.32), 5 * u, 5 * u, col);
      else litellipse(c, X(0.72), Y(0.18), 14 * u, 18 * u, col);
      break;
    case glyph::tree: drawleafytree(c, X(0.5), Y(0.95), 90 * u, col, 7); break;
    case glyph::mountain: drawpeak(c, X(0.5), Y(0.9), 90 * u, 75 * u, col, 0.3); break;
    case glyph::cloud: drawcloud(c, X(0.5), Y(0.55), 80 * u, 40 * u, col, 3); break;
    case glyph::potion:
      litellipse(c, X(0.5), Y(0.64), 28 * u, 28 * u, col);
      litrect(c, X(0.42), Y(0.15), X(0.58), Y(0.4), 0xd8e8f0);
      fillrect(c, X(0.4), Y(0.1), X(0.6), Y(0.17), WOOD);
      fillellipse(c, X(0.42), Y(0.56), 6 * u, 6 * u, scale(col, 1.6));
      break;
    case glyph::scroll:
    case glyph::scroll_open:
      litrect(c, X(0.2), Y(0.2), X(0.8), Y(0.8), 0xf0e0b0);
      litcapsule(c, X(0.15), Y(0.2), X(0.85), Y(0.2), 7 * u, 7 * u, 0xd8c090);
      litcapsule(c, X(0.15), Y(0.8), X(0.85), Y(0.8), 7 * u, 7 * u, 0xd8c090);
      // The sheet and its rollers keep their parchment colours; col tints only the three lines of
      // writing.
      for (int32_t k = 0; k < 3; k++) fillrect(c, X(0.3), Y(0.36 + k * 0.13), X(0.7), Y(0.4 + k * 0.13), col);
      break;
    case glyph::orb:
      litellipse(c, X(0.5), Y(0.45), 32 * u, 32 * u, col);
      litrect(c, X(0.32), Y(0.78), X(0.68), Y(0.9), 0xb08040);
      fillellipse(c, X(0.4), Y(0.34), 8 * u, 6 * u, scale(col, 1.7));
      break;
    case glyph::horn:
      for (int32_t k = 0; k < 10; k++) {
        // Dividing by 9.0 rather than 9 keeps the fraction and makes t run from 0 to exactly 1
        // over the ten beads. It drives everything along the horn: the position, the radius from 4
        // to 16 hundredths, and the mix of the pale colour with col.
        const double t = k / 9.0;
        fillellipse(c, X(0.15 + t * 0.65), Y(0.75 - std::sin(t * 2.2) * 0.45), (4 + 12 * t) * u, (4 + 12 * t) * u, mix(0xf0e8d0, col, t));
      }
      break;
    case glyph::bell:
      litpoly(c, {X(0.5), Y(0.12), X(0.72), Y(0.3), X(0.8), Y(0.75), X(0.2), Y(0.75), X(0.28), Y(0.3)}, col);
      fillellipse(c, X(0.5), Y(0.82), 8 * u, 8 * u, scale(col, 0.7));
      break;
    case glyph::axe:
    case glyph::sickle:
      fillcapsule(c, X(0.25), Y(0.92), X(0.55), Y(0.1), 4 * u, 4 * u, WOOD);
      if (g == glyph::axe) litpoly(c, {X(0.5), Y(0.15), X(0.9), Y(0.1), X(0.85), Y(0.5), X(0.48), Y(0.35)}, col);
      else for (double a = -2.5; a < 0.5; a += 0.05) fillellipse(c, X(0.45 + std::cos(a) * 0.3), Y(0.4 + std::sin(a) * 0.3), 4 * u, 4 * u, col);
      break;
    case glyph::spear:
    case glyph::trident:
      fillcapsule(c, X(0.12), Y(0.92), X(0.78), Y(0.2), 3 * u, 3 * u, WOOD);
      litpoly(c, {X(0.7), Y(0.18), X(0.92), Y(0.05), X(0.82), Y(0.3)}, col);
      // The trident is the spear with two side prongs added beside its head.
      if (g == glyph::trident) {
        fillcapsule(c, X(0.62), Y(0.25), X(0.68), Y(0.08), 2 * u, 2 * u, col);
        fillcapsule(c, X(0.75), Y(0.34), X(0.92), Y(0.3), 2 * u, 2 * u, col);
      }
      break;
    case glyph::staff:
      fillcapsule(c, X(0.3), Y(0.95), X(0.62), Y(0.25), 4 * u, 4 * u, WOOD);
      litellipse(c, X(0.66), Y(0.18), 14 * u, 14 * u, col);
      break;
    case glyph::bow:
      // The arc opens to the left and ends near x = 0.44 at heights of about 0.08 and 0.92, which
      // are the ends of the string on the next line. A change to the angles or radii has to move
      // the string as well.
      for (double a = -1.2; a < 1.2; a += 0.04) fillellipse(c, X(0.3 + std::cos(a) * 0.4), Y(0.5 + std::sin(a) * 0.45), 4 * u, 4 * u, col);
      fillcapsule(c, X(0.44), Y(0.08), X(0.44), Y(0.92), 1, 1, 0xf0f0e0);
      fillcapsule(c, X(0.2), Y(0.5), X(0.9), Y(0.5), 2 * u, 2 * u, WOOD);
      break;
    case glyph::whip:
      fillcapsule(c, X(0.1), Y(0.9), X(0.3), Y(0.65), 5 * u, 4 * u, WOOD);
      for (double t = 0; t < 1; t += 0.02) fillellipse(c, X(0.3 + t * 0.6), Y(0.65 - std::sin(t * PI * 1.5) * 0.45), 2.5 * u, 2.5 * u, col);
      break;
    case glyph::helmet:
      litellipse(c, X(0.5), Y(0.5), 34 * u, 32 * u, col);
      // Cuts the ellipse down to a dome across the full width of the square. It has to come before
      // the brim and the nose guard, which reach below 0.62 and would be cut off too.
      clearrect(c, X(0), Y(0.62), X(1), Y(1));
      litrect(c, X(0.16), Y(0.55), X(0.84), Y(0.7), col);
      fillrect(c, X(0.46), Y(0.5), X(0.54), Y(0.85), col);
      break;
    case glyph::armour:
      litpoly(c, {X(0.15), Y(0.2), X(0.35), Y(0.12), X(0.5), Y(0.22), X(0.65), Y(0.12), X(0.85), Y(0.2), X(0.78), Y(0.45),
                  X(0.72), Y(0.9), X(0.28), Y(0.9), X(0.22), Y(0.45)},
              col);
      fillrect(c, X(0.3), Y(0.55), X(0.7), Y(0.6), scale(col, 0.7));
      break;
    case glyph::cloak:
      litpoly(c, {X(0.35), Y(0.12), X(0.65), Y(0.12), X(0.88), Y(0.9), X(0.12), Y(0.9)}, col);
      fillellipse(c, X(0.5), Y(0.15), 6 * u, 6 * u, 0xe0c040);
      break;
    case glyph::gauntlet: drawglyph(c, glyph::fist, x, y, s, col); break;
    case glyph::amulet:
      // The chain hangs as the lower half of a circle, down to 0.15 + 0.35 = 0.5. The gem's upper
      // edge is at 0.45 + 0.18 * 0.45, about 0.53, so the stone hangs just beneath it.
      for (double a = 0; a < PI; a += 0.05) fillellipse(c, X(0.5 + std::cos(a) * 0.35), Y(0.15 + std::sin(a) * 0.35), 2 * u, 2 * u, 0xd0b040);
      drawglyph(c, glyph::gem, X(0.28), Y(0.45), s * 0.45, col);
      break;
    case glyph::bag:
      litellipse(c, X(0.5), Y(0.62), 34 * u, 30 * u, col);
      litpoly(c, {X(0.35), Y(0.35), X(0.28), Y(0.12), X(0.72), Y(0.12), X(0.65), Y(0.35)}, col);
      fillrect(c, X(0.32), Y(0.3), X(0.68), Y(0.36), scale(col, 0.5));
      break;
    case glyph::mask:
      litellipse(c, X(0.5), Y(0.5), 34 * u, 40 * u, col);
      fillellipse(c, X(0.36), Y(0.42), 9 * u, 6 * u, INK);
      fillellipse(c, X(0.64), Y(0.42), 9 * u, 6 * u, INK);
      fillrect(c, X(0.4), Y(0.68), X(0.6), Y(0.72), INK);
      break;
    case glyph::bone:
      fillcapsule(c, X(0.22), Y(0.78), X(0.78), Y(0.22), 6 * u, 6 * u, col);
      // Puts two knobs on each end of the shaft. The factor k + 1 is 0, then 2, so the lower left
      // knobs are at (0.17, 0.73) and (0.17, 0.83), and the upper right ones at (0.73, 0.17) and
      // (0.83, 0.17).
      for (int32_t k = -1; k <= 1; k += 2) {
        fillellipse(c, X(0.17 + (k + 1) * 0.0), Y(0.73 + (k + 1) * 0.05), 8 * u, 8 * u, col);
        fillellipse(c, X(0.73 + (k + 1) * 0.05), Y(0.17 + (k + 1) * 0.0), 8 * u, 8 * u, col);
      }
      break;
    case glyph::rune:
      litellipse(c, X(0.5), Y(0.5), 34 * u, 40 * u, 0x8a8680);
      fillcapsule(c, X(0.5), Y(0.25), X(0.5), Y(0.75), 4 * u, 4 * u, col);
      fillcapsule(c, X(0.5), Y(0.4), X(0.68), Y(0.28), 4 * u, 4 * u, col);
      fillcapsule(c, X(0.5), Y(0.55), X(0.68), Y(0.43), 4 * u, 4 * u, col);
      break;
    case glyph::mirror:
      litellipse(c, X(0.5), Y(0.4), 28 * u, 32 * u, 0xd0b040);
      fillellipse(c, X(0.5), Y(0.4), 20 * u, 24 * u, col);
      fillcapsule(c, X(0.5), Y(0.7), X(0.5), Y(0.95), 5 * u, 5 * u, 0xd0b040);
      break;
    case glyph::tent: drawtent(c, X(0.5), Y(0.9), 85 * u, 70 * u, col); break;
    case glyph::wheel:
    case glyph::gear:
      for (int32_t k = 0; k < 8; k++) {
        const double a = k * PI / 4;
        fillcapsule(c, X(0.5), Y(0.5), X(0.5 + std::cos(a) * 0.42), Y(0.5 + std::sin(a) * 0.42), 6 * u, 6 * u, col);
      }
      // The disc of radius 0.28 covers the inner part of the eight spokes, so only their outer
      // ends show as teeth around the rim.
      litellipse(c, X(0.5), Y(0.5), 28 * u, 28 * u, col);
      fillellipse(c, X(0.5), Y(0.5), 10 * u, 10 * u, INK);
      break;
    case glyph::claw:
    case glyph::fang:
      for (int32_t k = 0; k < 3; k++)
        litpoly(c, {X(0.18 + k * 0.25), Y(0.1), X(0.32 + k * 0.25), Y(0.1), X(0.3 + k * 0.25), Y(0.5), X(0.22 + k * 0.25), Y(g == glyph::claw ? 0.9 : 0.7)}, col);
      break;
    case glyph::paw:
      litellipse(c, X(0.5), Y(0.65), 22 * u, 18 * u, col);
      // The toes stand at x = 0.22, 0.41, 0.6 and 0.79, with the middle two raised from 0.35 to
      // 0.25.
      for (int32_t k = 0; k < 4; k++) litellipse(c, X(0.22 + k * 0.19), Y(0.35 - (k == 1 || k == 2 ? 0.1 : 0)), 9 * u, 11 * u, col);
      break;
    case glyph::zzz:
      // Text takes whole pixels and a whole scale, so the values are truncated, and the scale is
      // held at 1 or more because a small square would give 0. At s = 64 the two letters get
      // scales 4 and 3; at s = 12 both get 1.
      drawtext(c, static_cast<int32_t>(X(0.15)), static_cast<int32_t>(Y(0.45)), "Z", std::max(1, static_cast<int32_t>(s / 16)), col);
      drawtext(c, static_cast<int32_t>(X(0.5)), static_cast<int32_t>(Y(0.1)), "Z", std::max(1, static_cast<int32_t>(s / 20)), col);
      break;
    case glyph::pause:
      fillrect(c, X(0.22), Y(0.15), X(0.42), Y(0.85), col);
      fillrect(c, X(0.58), Y(0.15), X(0.78), Y(0.85), col);
      break;
    case glyph::play: fillpoly(c, {X(0.25), Y(0.15), X(0.8), Y(0.5), X(0.25), Y(0.85)}, col); break;
    case glyph::fastplay:
      fillpoly(c, {X(0.1), Y(0.2), X(0.5), Y(0.5), X(0.1), Y(0.8)}, col);
      fillpoly(c, {X(0.5), Y(0.2), X(0.9), Y(0.5), X(0.5), Y(0.8)}, col);
      break;
    case glyph::stop: fillrect(c, X(0.2), Y(0.2), X(0.8), Y(0.8), col); break;
    case glyph::stairs:
      // Each step starts 0.2 further right and 0.18 higher, and they all reach 0.9 on the right. A
      // step's bottom is the top of the one before, as with 0.88 - 0.18 = 0.7, so no gap shows
      // between them.
      for (int32_t k = 0; k < 4; k++) litrect(c, X(0.1 + k * 0.2), Y(0.7 - k * 0.18), X(0.9), Y(0.88 - k * 0.18), col);
      break;
    case glyph::door:
      litrect(c, X(0.25), Y(0.1), X(0.75), Y(0.9), col);
      fillellipse(c, X(0.65), Y(0.52), 4 * u, 4 * u, 0xe0c040);
      break;
    case glyph::hole:
      fillellipse(c, X(0.5), Y(0.6), 40 * u, 22 * u, scale(col, 0.7));
      fillellipse(c, X(0.5), Y(0.62), 30 * u, 14 * u, INK);
      break;
    case glyph::cube:
      // Three faces meet at (0.5, 0.5): the top is lightened, the left keeps col and the right is
      // darkened, which gives the solid look. The edges match only while the shared corners have
      // the same numbers in all three.
      fillpoly(c, {X(0.5), Y(0.1), X(0.88), Y(0.3), X(0.5), Y(0.5), X(0.12), Y(0.3)}, scale(col, 1.2));
      fillpoly(c, {X(0.12), Y(0.3), X(0.5), Y(0.5), X(0.5), Y(0.92), X(0.12), Y(0.72)}, col);
      fillpoly(c, {X(0.88), Y(0.3), X(0.5), Y(0.5), X(0.5), Y(0.92), X(0.88), Y(0.72)}, scale(col, 0.7));
      break;
    case glyph::lungs:
      litellipse(c, X(0.32), Y(0.55), 18 * u, 30 * u, col);
      litellipse(c, X(0.68), Y(0.55), 18 * u, 30 * u, col);
      fillcapsule(c, X(0.5), Y(0.1), X(0.5), Y(0.4), 4 * u, 4 * u, scale(col, 0.8));
      break;
    case glyph::brain:
      litellipse(c, X(0.5), Y(0.5), 38 * u, 30 * u, col);
      // As with the web, the added 0.4 pixel keeps these folds from fading out at small sizes.
      for (int32_t k = 0; k < 3; k++) fillcapsule(c, X(0.25 + k * 0.2), Y(0.35), X(0.3 + k * 0.2), Y(0.65), 1.5 * u + 0.4, 1.5 * u + 0.4, scale(col, 0.7));
      break;
  }
}
