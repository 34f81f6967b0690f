// The interface's sprite files: "misc.trs" (symbols of the screens, the top
// bar, the map markers and the plane buttons), "res.trs" (the icons of
// abilities, afflictions and damage types) and "guistuff.trs" (widget pieces).
// Sprite numbers are fixed by the screens that show them; numbers no screen
// uses yet still hold a symbol, so every number up to the last is drawable.
#include <cmath>

#include "glyphs.h"
#include "scenery.h"
#include "sprites.h"

namespace {

// Sprite numbers index the sheet directly, so a number written in miscsprites must be below this
// count; the symbol table reaches 179.
constexpr int32_t MISCCOUNT = 200;
// Must stay above the highest number in the RES table, now 260.
constexpr int32_t RESCOUNT = 270;
constexpr int32_t ICONSIDE = 32;

// In the two sheet tables nr is the sprite number that gets replaced, so rows may skip numbers. In
// planeicon the row's position decides instead, and nr just repeats it.
struct icon {
  int32_t nr;
  glyph g;
  uint32_t colour;
};

// A symbol alone on an empty square of the given side.
canvas plainicon(glyph g, uint32_t colour, int32_t side) {
  canvas c = newcanvas(side, side);
  // The margin is 6% on each side and the symbol takes the remaining 88%: for a side of 32 it
  // starts at 1.92 and is 28.16 wide.
  drawglyph(c, g, side * 0.06, side * 0.06, side * 0.88, colour);
  outline(c);
  return c;
}

// A symbol on a dark round badge with a rim of its colour.
canvas badgeicon(glyph g, uint32_t colour, int32_t side) {
  canvas c = newcanvas(side, side);
  fillellipse(c, side / 2.0, side / 2.0, side / 2.0 - 0.5, side / 2.0 - 0.5, scale(colour, 0.45));
  // Painted over the larger disc, this leaves a visible rim 1.5 pixels wide at any side, since the
  // two radii differ by a fixed amount. The order of the two discs matters.
  fillellipse(c, side / 2.0, side / 2.0, side / 2.0 - 2, side / 2.0 - 2, 0x24201c);
  // The symbol is smaller than in plainicon so that its square fits the round badge: at side 32
  // its corners lie about 14.5 pixels from the centre, inside the outer radius of 15.5.
  drawglyph(c, g, side * 0.18, side * 0.18, side * 0.64, colour);
  return c;
}

// A white frame over a whole square, tinted by the map.
canvas squareframe(int32_t side, double thickness, bool soft) {
  canvas c = newcanvas(side, side);
  for (int32_t y = 0; y < side; y++)
    for (int32_t x = 0; x < side; x++) {
      // Distance to the nearest edge, 0 on the border pixels. A thickness of 4 therefore colours
      // the distances 0 to 3, and the pixels further in stay as newcanvas made them.
      const double d = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
      if (d < thickness) {
        // A soft frame fades inward by getting darker, not by becoming transparent. With thickness
        // 16 it runs from 255 at the edge to 67 at distance 15; since d stays below the thickness,
        // the value stays above 55 and the cast to unsigned is sound.
        const uint32_t grey = soft ? static_cast<uint32_t>(255 - 200 * d / thickness) : 0xf0;
        // The same value in red, green and blue gives a neutral grey, so a tint alone decides the
        // hue.
        setpx(c, x, y, PX_OPAQUE | (grey << 16 | grey << 8 | grey));
      }
    }
  return c;
}

// The banner of an army on the map: more pennants for a larger army.
canvas armyflag(int32_t size) {
  canvas c = newcanvas(ICONSIDE, ICONSIDE);
  fillcapsule(c, 8, 3, 8, 30, 1.2, 1.2, 0x5a4a3a);
  // The bound is inclusive, so size 0 still shows one pennant and size 4 shows five.
  for (int32_t k = 0; k <= size; k++) {
    // Pennants sit 5 pixels apart and are 5 high, so they touch without overlapping. The fifth
    // starts at 24 and ends at 29, just above the pole's foot at 30; a sixth would hang below it.
    const double y = 4 + k * 5;
    // A triangle with its flat side on the pole; its tip moves in by 2 pixels per pennant, from 28
    // for the first to 20 for the fifth.
    fillpoly(c, {9, y, 28 - k * 2.0, y + 2, 9, y + 5}, 0xf0f0f0);
  }
  outline(c);
  return c;
}

// The buttons of the planes: a disc of the plane's colours with its symbol;
// the plane on view gets a golden ring.
canvas planeicon(int32_t plane, bool viewed) {
  static const icon PLANES[] = {
      {0, glyph::tree, 0x3a9a3a},       {1, glyph::sun, 0xfff0a0},     {2, glyph::cloud, 0xf0f4ff},
      {3, glyph::mountain, 0x9a8a7a},   {4, glyph::flame, 0xf06020},   {5, glyph::skull, 0xd8d8c8},
      {6, glyph::temple, 0xd8b070},     {7, glyph::paw, 0x9a6a3a},     {8, glyph::spiral, 0x60c0f0},
      {9, glyph::spiral, 0xa060f0},     {10, glyph::tree, 0x3a9a3a},
  };
  // Runs parallel to PLANES, both indexed by the plane number without a check, so plane must be 0
  // to 10 and a new plane needs an entry in each. Entry 10 looks the same as entry 0.
  static const uint32_t GROUND[] = {0x2a5a8a, 0x8a7a30, 0x4a7ab0, 0x3a3028, 0x5a1a10, 0x2a2a34, 0x6a4a20, 0x3a5a20, 0x304050, 0x201030, 0x2a5a8a};
  const icon &p = PLANES[plane];
  canvas c = newcanvas(ICONSIDE, ICONSIDE);
  // The golden disc goes down first; the plane's disc then covers its middle, and the difference
  // between 15.5 and 13.5 remains as a ring 2 pixels wide.
  if (viewed) fillellipse(c, 16, 16, 15.5, 15.5, 0xf0c840);
  litellipse(c, 16, 16, viewed ? 13.5 : 15, viewed ? 13.5 : 15, GROUND[plane]);
  drawglyph(c, p.g, 6, 6, 20, p.colour);
  // The viewed button already has the golden ring as its edge, so the outline is left to the plain
  // one.
  if (!viewed) outline(c);
  return c;
}

// Symbols of the screens by their sprite numbers.
const icon MISCICONS[] = {
    {10, glyph::cross_x, 0xf04040},  {11, glyph::diamond, 0xe04040}, {12, glyph::diamond, 0x40e060},
    {13, glyph::diamond, 0x707070},  {14, glyph::banner, 0xd04040},  {16, glyph::flag, 0xf0f0f0},
    {17, glyph::swords, 0xd8dce4},   {18, glyph::star, 0xa0c0ff},    {23, glyph::brain, 0xa08080},
    {30, glyph::gear, 0xd8d0c0},     {32, glyph::temple, 0xe0d8c8},  {35, glyph::castle, 0xb0aca4},
    {36, glyph::cross_x, 0xe8e0d0},  {37, glyph::coin, 0xf0d040},    {38, glyph::ingot, 0xb0b8c0},
    {39, glyph::sun, 0xf8d040},      {40, glyph::leaf, 0xd87a30},    {41, glyph::snowflake, 0xd0ecff},
    {42, glyph::flower, 0xf080c0},   {44, glyph::pause, 0xf0f0f0},   {45, glyph::square, 0xf0f0f0},
    {46, glyph::play, 0xf0f0f0},     {47, glyph::fastplay, 0xf0f0f0}, {48, glyph::stop, 0xf0f0f0},
    {49, glyph::castle, 0xe8d8b0},   {50, glyph::flag, 0xf0f0f0},    {51, glyph::cross_x, 0xd04040},
    {53, glyph::sword, 0x707070},    {55, glyph::helmet, 0x707070},  {56, glyph::armour, 0x707070},
    {57, glyph::gauntlet, 0x707070}, {58, glyph::boot, 0x707070},    {60, glyph::eye, 0x50a0e0},
    {61, glyph::book, 0x8060c0},     {62, glyph::leaf, 0xe0a040},    {63, glyph::star, 0xffd080},
    {64, glyph::door, 0x8a6030},     {67, glyph::dot, 0xf0f0f0},     {68, glyph::boot, 0xb08050},
    // 69 + resource kind 0..18
    {69, glyph::coin, 0xf0d040},     {70, glyph::ingot, 0xa8b0b8},   {71, glyph::herb, 0x50b040},
    {72, glyph::fungus, 0xb06040},   {73, glyph::dagger, 0xd8dce4},  {74, glyph::hand, 0xd8b090},
    {75, glyph::weed, 0x80d060},     {76, glyph::gem, 0xe02040},     {77, glyph::gem, 0x3060e0},
    {78, glyph::gem, 0xe8f0ff},      {79, glyph::gem, 0x30c060},     {80, glyph::scales, 0xe0c060},
    {81, glyph::chalice, 0xe0c040},  {82, glyph::heart, 0xd04080},   {83, glyph::skull, 0xe8e0c8},
    {84, glyph::gems, 0xffffff},     {85, glyph::person, 0xc0a080},  {86, glyph::bone, 0xe8e0c8},
    {87, glyph::person, 0x70a040},   {111, glyph::drop, 0xe03030},
    // Actions of a commander.
    {117, glyph::zzz, 0xa0c0ff},     {118, glyph::banner, 0xe0a040}, {119, glyph::star, 0xf0d060},
    {120, glyph::flame, 0xf06020},   {121, glyph::hammer, 0xb0b0b0}, {122, glyph::door, 0x8070f0},
    {123, glyph::spiral, 0x80c0ff},  {124, glyph::arrow_up, 0xa08060}, {125, glyph::pick, 0xb0b0b0},
    {126, glyph::wing, 0xf0f0f0},    {127, glyph::eye, 0x80c0ff},    {128, glyph::fang, 0xf0e8d8},
    {129, glyph::chain, 0xb0b0b0},   {130, glyph::book, 0x8060c0},   {131, glyph::star, 0x80f0c0},
    {132, glyph::potion, 0xc060e0},  {133, glyph::arrow, 0xf0f0f0},  {136, glyph::banner, 0xf0f0f0},
    // Top bar commands.
    {137, glyph::person, 0xf0e0c0},  {138, glyph::scroll, 0x604020}, {139, glyph::book, 0xa07040},
    {140, glyph::coin, 0xf0d040},    {141, glyph::castle, 0xd8d0c0}, {142, glyph::scroll_open, 0x604020},
    {143, glyph::ingot, 0x60c0f0},   {145, glyph::fastplay, 0xf0f040}, {147, glyph::star, 0xf0d040},
    {148, glyph::star, 0xa0a0a0},    {149, glyph::star, 0x604040},   {150, glyph::star, 0x60f060},
    {153, glyph::hole, 0x8a7a68},    {154, glyph::cloud, 0xc0c0c0},  {155, glyph::web, 0xe0e0e0},
    {156, glyph::cloud, 0xe0f0ff},   {157, glyph::castle, 0xa080f0}, {158, glyph::anchor, 0xa0b8d0},
    {159, glyph::skull, 0xe8e0c8},   {160, glyph::sword, 0xd8dce4},  {165, glyph::skull, 0xe8e0c8},
    {166, glyph::drop, 0x60a0e0},    {168, glyph::flame, 0xf06020},  {169, glyph::snowflake, 0xc0e0ff},
    {170, glyph::hourglass, 0xd0b060}, {171, glyph::mountain, 0x9a8e7e}, {172, glyph::wave, 0x60a0e0},
    {173, glyph::bolt, 0xf0e060},    {174, glyph::snowflake, 0xf0f8ff}, {176, glyph::horn, 0xe0b040},
    {177, glyph::star, 0xc04040},    {179, glyph::lock, 0xd0b040},
};

// Sizes that screens scale by fixed fractions: the command frame is drawn at
// 4/15 of its size, its icons at 16/65, 8/35, 16/55, 4/13 and 0.32.
int32_t miscside(int32_t nr) {
  // These sizes make the scaled results come out in whole pixels: 120 * 4/15 is 32 for the frame,
  // while 65 * 16/65, 70 * 8/35, 55 * 16/55, 52 * 4/13 and 50 * 0.32 are each 16. Changing a size
  // here without the fraction in its screen would change the drawn size.
  switch (nr) {
    case 144: return 120;
    case 137: return 65;
    case 138: case 139: case 147: case 148: case 149: case 150: return 70;
    case 140: return 55;
    case 141: return 52;
    case 142: case 143: return 50;
    case 30: return 60;
    default: return ICONSIDE;
  }
}

// Three discs painted from large to small: a dark rim 4 pixels wide, a lit ring 10 wide and a dark
// centre of radius 44. At 4/15 that centre has a radius of about 11.7 pixels, enough for a centred
// 16-pixel icon, whose corners are 11.3 from its middle. The side of 120 has to agree with the one
// in miscside.
canvas commandframe() {
  canvas c = newcanvas(120, 120);
  fillellipse(c, 60, 60, 58, 58, 0x8a6a30);
  litellipse(c, 60, 60, 54, 54, 0xc0a060);
  fillellipse(c, 60, 60, 44, 44, 0x2a2420);
  outline(c);
  return c;
}

// A fallback symbol for numbers no screen names.
canvas spareicon(int32_t nr, bool badge) {
  static const glyph SPARE[] = {glyph::circle, glyph::diamond, glyph::star, glyph::dot, glyph::plus, glyph::rune};
  // Seeding with the sprite number ties the colour to the number, so adding a named symbol
  // elsewhere in the sheet does not recolour the other spares.
  rng r{static_cast<uint64_t>(nr) * 7919u};
  // Channels start at 100 so that a spare symbol does not turn out too dark to see.
  const uint32_t colour = rgb(100 + r.below(150), 100 + r.below(150), 100 + r.below(150));
  // The divisor must equal the length of SPARE. Number 8, for example, gives index 2, the star.
  const glyph g = SPARE[nr % 6];
  return badge ? badgeicon(g, colour, ICONSIDE) : plainicon(g, colour, ICONSIDE);
}

}  // namespace

trsfile miscsprites() {
  trsfile f;
  // Fills the whole sheet in order first, so that index and sprite number agree and the
  // assignments below have an element to replace. Moving one of them above this loop would write
  // outside the vector.
  for (int32_t nr = 0; nr < MISCCOUNT; nr++) f.sprites.push_back(spareicon(nr, false));
  // Replaces the spare symbols that have a named one. The sprites of this sheet differ in size, as
  // miscside chooses the side per number.
  for (const icon &i : MISCICONS) f.sprites[i.nr] = plainicon(i.g, i.colour, miscside(i.nr));
  // Whole-square markers of the map, drawn tinted over a square.
  f.sprites[3] = squareframe(64, 4, false);
  // Both soft frames reach the border at full brightness; the one here is 6 pixels deep, the next
  // 16, a quarter of the side.
  f.sprites[66] = squareframe(64, 6, true);
  f.sprites[164] = squareframe(64, 16, true);
  // A solid opaque square without a frame or outline, smaller than the markers above because a
  // flat colour loses nothing when stretched.
  f.sprites[34] = newcanvas(16, 16);
  fillrect(f.sprites[34], 0, 0, 16, 16, 0xf0f0f0);
  f.sprites[144] = commandframe();
  // Takes the numbers 112 to 116, one per army size 0 to 4, which the symbol table leaves free
  // between 111 and 117. A larger size would overwrite the commander actions that begin at 117.
  for (int32_t k = 0; k <= 4; k++) f.sprites[112 + k] = armyflag(k);
  for (int32_t p = 0; p <= 10; p++) {
    f.sprites[89 + p] = planeicon(p, false);
    f.sprites[99 + p] = planeicon(p, true);
  }
  return f;
}

trsfile ressprites() {
  // Icons of ability lines by number; 132 + t are the damage types.
  static const icon RES[] = {
      {0, glyph::heart, 0x707070},      {1, glyph::drop, 0x50c040},      {2, glyph::plus, 0x40e060},
      {3, glyph::heart, 0x40c060},      {5, glyph::drop, 0xc02020},      {6, glyph::flame, 0xf06020},
      {7, glyph::snowflake, 0xa0d8ff},  {8, glyph::bolt, 0xf0e040},      {9, glyph::shield, 0xf06020},
      {11, glyph::shield, 0x80c0f0},    {12, glyph::shield, 0xe0e040},   {15, glyph::skull, 0xe8e0c8},
      {17, glyph::heart, 0xf080c0},     {18, glyph::drop, 0x90a030},     {19, glyph::spiral, 0xc040c0},
      {20, glyph::cube, 0x9a968e},      {21, glyph::brain, 0xa08080},    {22, glyph::skull, 0xc03030},
      {23, glyph::brain, 0x909060},     {24, glyph::mountain, 0x9a8e7e}, {25, glyph::sun, 0xe0c060},
      {26, glyph::boot, 0xe0c040},      {27, glyph::wave, 0x6a9a4a},     {29, glyph::wave, 0x40a0c0},
      {30, glyph::wave, 0x2060c0},      {35, glyph::bone, 0xe0d8c0},     {37, glyph::star, 0xf0f0a0},
      {38, glyph::sun, 0xfff080},       {40, glyph::moon, 0x9070d0},     {42, glyph::snowflake, 0x60a0a0},
      {43, glyph::ghost, 0xc0e0f0},     {45, glyph::star, 0xf0d040},     {46, glyph::person, 0xd09050},
      {48, glyph::wing, 0xf0f0f0},      {49, glyph::eye, 0xa030c0},      {50, glyph::cloak, 0x505868},
      {52, glyph::chain, 0xb0b0b0},     {53, glyph::star, 0xf0f080},     {54, glyph::arrow_down, 0xd04040},
      {55, glyph::zzz, 0xa0c0ff},       {56, glyph::web, 0x50b050},      {57, glyph::fist, 0xe0a060},
      {58, glyph::hand, 0x9a7a50},      {61, glyph::cube, 0xa0e0ff},     {63, glyph::skull, 0x9050b0},
      {66, glyph::shield, 0xc0c8d0},    {68, glyph::banner, 0xe04040},   {78, glyph::star, 0x40e040},
      {81, glyph::axe, 0xe02020},       {82, glyph::fist, 0xe02020},     {85, glyph::drop, 0xb01010},
      {86, glyph::book, 0x9070e0},      {87, glyph::shield, 0xd0e8ff},   {88, glyph::flame, 0x904020},
      {89, glyph::snowflake, 0x507090}, {90, glyph::spiral, 0xe0c040},   {91, glyph::cloud, 0xe0e8f0},
      {107, glyph::heart, 0xf040a0},    {108, glyph::eye, 0x40b040},     {109, glyph::eye, 0x80c0ff},
      {110, glyph::bone, 0x9a9a50},     {113, glyph::cloud, 0x80c040},   {124, glyph::cross_x, 0xd03030},
      {125, glyph::drop, 0x60c030},     {132, glyph::cloud, 0xa0a040},   {133, glyph::sword, 0xd8dce4},
      {134, glyph::mace, 0xb0b0b0},     {135, glyph::spear, 0xd8dce4},   {136, glyph::flame, 0xf06020},
      {137, glyph::snowflake, 0xa0d8ff}, {138, glyph::bolt, 0xf0e040},   {139, glyph::star, 0xc080ff},
      {140, glyph::skull, 0x9030b0},    {141, glyph::drop, 0x50c040},    {142, glyph::drop, 0xd0e020},
      {144, glyph::stop, 0xa0a0a0},     {145, glyph::chain, 0x909090},   {147, glyph::eye, 0x707070},
      {148, glyph::shield, 0xb08040},   {149, glyph::shield, 0x8a6030},  {150, glyph::flag, 0xe08040},
      {151, glyph::sword_up, 0xe0c080}, {152, glyph::star, 0xa0e0ff},    {153, glyph::star, 0x80c040},
      {154, glyph::flame, 0xf08030},    {155, glyph::hourglass, 0xd0b060}, {156, glyph::tree, 0x3a8a3a},
      {157, glyph::zzz, 0xf0f0f0},      {158, glyph::ghost, 0xe0e0ff},   {159, glyph::heart, 0xf0d040},
      {160, glyph::spiral, 0xf080f0},   {162, glyph::arrow, 0xa0a0ff},   {163, glyph::coin, 0xf0d040},
      {164, glyph::shield, 0x909090},   {166, glyph::staff, 0x80c0ff},   {167, glyph::paw, 0x9a7a5a},
      {168, glyph::ghost, 0x80e0a0},    {169, glyph::paw, 0x50a050},     {170, glyph::mirror, 0xa0c0e0},
      {171, glyph::star, 0xc0a0f0},     {172, glyph::person, 0x909090},  {173, glyph::wave, 0x906060},
      {174, glyph::arrow_down, 0xf0f0f0}, {175, glyph::armour, 0xa0e0ff}, {176, glyph::drop, 0xa0e0ff},
      {177, glyph::brain, 0x80e080},    {178, glyph::stairs, 0xb0a090},  {179, glyph::skull, 0xf0f080},
      {180, glyph::hourglass, 0xf0d040}, {181, glyph::boot, 0x9a7a5a},   {182, glyph::net, 0xd0c0a0},
      {183, glyph::person, 0xa0a0a0},   {184, glyph::boot, 0xf08040},    {185, glyph::fist, 0x909090},
      {186, glyph::cloud, 0x6a8a3a},    {187, glyph::door, 0xa0a0c0},    {188, glyph::pick, 0xb0b0b0},
      {189, glyph::cross_x, 0xa0a0a0},  {190, glyph::snowflake, 0xe0f0ff}, {191, glyph::plus, 0x40c040},
      {192, glyph::brain, 0xc04040},    {193, glyph::drop, 0xe0e040},    {194, glyph::bow, 0xc09050},
      {195, glyph::paw, 0xc0a060},      {196, glyph::chain, 0x8a8070},   {197, glyph::flame, 0xf0a040},
      {198, glyph::castle, 0xc0b8a8},   {199, glyph::castle, 0x9a968e},  {200, glyph::mirror, 0xc0e0ff},
      {201, glyph::hole, 0x9a7a5a},     {202, glyph::person, 0xd04040},  {203, glyph::pick, 0x9a7a5a},
      {204, glyph::feather, 0xe0e0e0},  {205, glyph::hourglass, 0x60e060}, {206, glyph::tree, 0x60b030},
      {207, glyph::tree, 0x3a8a3a},     {208, glyph::mushrooms, 0xc05040}, {209, glyph::hourglass, 0xe04040},
      {210, glyph::arrow_down, 0xa08060}, {211, glyph::shield, 0xa070f0}, {212, glyph::circle, 0xd0d0d0},
      {213, glyph::skull, 0x909090},    {214, glyph::drop, 0x70c050},    {215, glyph::drop, 0x90d070},
      {216, glyph::eye, 0x50a0e0},      {217, glyph::anchor, 0xa0b8d0},  {218, glyph::book, 0xe0c040},
      {219, glyph::sun, 0xf0f0c0},      {220, glyph::zzz, 0xe05050},     {221, glyph::cube, 0x90a0c0},
      {222, glyph::sun, 0xe0c080},      {223, glyph::cloud, 0x808070},   {224, glyph::skull, 0xa0a090},
      {225, glyph::skull, 0x70c070},    {226, glyph::shield, 0x8a8a9a},  {227, glyph::mirror, 0xd0e8ff},
      {228, glyph::snowflake, 0x60d080}, {229, glyph::coin, 0xf0d040},   {230, glyph::ingot, 0xa8b0b8},
      {231, glyph::scales, 0xe0c060},   {232, glyph::gems, 0xffffff},    {233, glyph::heart, 0xa040c0},
      {234, glyph::star, 0xf0a040},     {238, glyph::spiral, 0x6080f0},  {239, glyph::flame, 0xf05020},
      {240, glyph::snowflake, 0x909090}, {241, glyph::heart, 0x909090},  {242, glyph::moon, 0xe0e0a0},
      {243, glyph::feather, 0xc0e0ff},  {244, glyph::plus, 0x60e080},    {245, glyph::zzz, 0x8080c0},
      {246, glyph::zzz, 0xf0f8ff},      {247, glyph::person, 0x70a040},  {248, glyph::cloak, 0xe8f0f8},
      {249, glyph::rune, 0x60a0f0},     {250, glyph::sun, 0xf06040},     {251, glyph::cloud, 0xd0d8e0},
      {252, glyph::spiral, 0xa080f0},   {253, glyph::circle, 0xa0e0a0},  {254, glyph::circle, 0xe0a0a0},
      {255, glyph::coin, 0xe06040},     {256, glyph::mirror, 0x8090a0},  {257, glyph::cloak, 0x6a6a80},
      {258, glyph::leaf, 0x80d040},     {259, glyph::eye, 0x3070c0},     {260, glyph::anchor, 0xa070e0},
  };
  trsfile f;
  // The same filling as in miscsprites, but with badges, so spare and named icons of this sheet
  // share a look and a size of 32.
  for (int32_t nr = 0; nr < RESCOUNT; nr++) f.sprites.push_back(spareicon(nr, true));
  // Two rows with the same number would not be noticed: the later one would replace the earlier.
  for (const icon &i : RES) f.sprites[i.nr] = badgeicon(i.g, i.colour, ICONSIDE);
  // The portal badge, the Blessing of Plenty mark and the known-square mark
  // of the map share this sheet.
  f.sprites[161] = badgeicon(glyph::spiral, 0x9080ff, ICONSIDE);
  f.sprites[165] = badgeicon(glyph::leaf, 0x80e040, ICONSIDE);
  return f;
}

trsfile guistuffsprites() {
  // Check box empty and ticked, radio off and on, slider knob, arrows.
  trsfile f;
  // The loop counter is the sprite number, since each turn appends one canvas. Reordering the
  // cases would change which piece a number shows.
  for (int32_t k = 0; k < 8; k++) {
    canvas c = newcanvas(ICONSIDE, ICONSIDE);
    switch (k) {
      case 0: case 1:
        litrect(c, 4, 4, 28, 28, 0xd8d0c0);
        // Covers the middle of the lit box and leaves a border 3 pixels wide. Both states of the
        // box share this drawing, so ticking it does not move its edges.
        fillrect(c, 7, 7, 25, 25, 0x2a2420);
        // The mark spans 8 to 24, one pixel inside the dark field of 7 to 25.
        if (k == 1) drawglyph(c, glyph::cross_x, 8, 8, 16, 0xf0e0a0);
        break;
      case 2: case 3:
        litellipse(c, 16, 16, 12, 12, 0xd8d0c0);
        // The hole of radius 8 leaves a ring 4 pixels wide; the dot of radius 5 in the chosen
        // state keeps a dark gap of 3 around it.
        fillellipse(c, 16, 16, 8, 8, 0x2a2420);
        if (k == 3) litellipse(c, 16, 16, 5, 5, 0xf0e0a0);
        break;
      case 4: litellipse(c, 16, 16, 10, 10, 0xe0c880); break;
      case 5: drawglyph(c, glyph::arrow_up, 2, 2, 28, 0xe0d8c8); break;
      case 6: drawglyph(c, glyph::arrow_down, 2, 2, 28, 0xe0d8c8); break;
      // A cross in the colour of the arrows, larger than the tick of the check box and without a
      // box around it.
      case 7: drawglyph(c, glyph::cross_x, 4, 4, 24, 0xe0d8c8); break;
    }
    // Comes after the drawing so that it follows the finished shape, and sits outside the switch
    // so that the eight pieces are treated alike.
    outline(c);
    f.sprites.push_back(c);
  }
  return f;
}
