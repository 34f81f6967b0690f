// The map decorations of "tree.trs", the battlefield markers of "walls.trs",
// the missiles of "blast.trs" and the smaller themed sprite files.
#include <cmath>
#include <cstring>

#include "glyphs.h"
#include "scenery.h"
#include "sprites.h"

namespace {

// Sprites are numbered 0 to 179 and treepiece() decides by number alone what each shows. Its last
// range, from 154, has no upper bound, so raising this count only adds mine heads.
constexpr int32_t TREECOUNT = 180;
constexpr int32_t WALLCOUNT = 40;
// Two rounds of the sixteen shapes in blastpiece(), which picks the shape with nr % 16 and
// brightens everything from 16 up. The count and those two numbers have to change together.
constexpr int32_t BLASTCOUNT = 32;

// The last step of every picture in these sets. The canvas comes in by value, so a caller's local
// is left alone and the outlined copy is what goes into the file. Anything drawn or recoloured
// afterwards would lie outside the outline's reach, so blastpiece() does its brightening first.
canvas finished(canvas c) {
  outline(c);
  return c;
}

// The pieces the map scatters over squares. The ranges that terrains name by
// number are fixed; the numbers between them hold more of the same families
// for terrains whose decorations are free.
canvas treepiece(int32_t nr) {
  // The seed depends on the number alone, so the random sizes and shades of one piece are
  // independent of the pieces made before it. An extra draw added inside one branch changes only
  // the numbers of that branch.
  rng r{static_cast<uint64_t>(nr) * 104729u};
  const uint64_t seed = static_cast<uint64_t>(nr);
  const auto sized = [](int32_t w, int32_t h) { return newcanvas(w, h); };
  // From here on the branches form a ladder: most test only their upper bound and rely on the
  // earlier ones having returned. Number 47, for example, fails every test up to nr <= 45 and
  // becomes a palm at nr <= 48. Moving a branch or changing a bound therefore also changes the
  // range of the branch that follows.
  if (nr == 0) {  // a crop plant of the field grid
    canvas c = sized(10, 14);
    drawcrops(c, 5, 14, 10, 0xe0c040);
    return finished(c);
  }
  if (nr <= 10) {  // grass tufts and a few flowers
    canvas c = sized(14, 14);
    // Numbers 2, 6 and 10 are flowers. Of these only 6 divides by three and takes the second
    // colour; the rest of 1 to 10 is grass.
    if (nr % 4 == 2) drawflower(c, 7, 14, 12, nr % 3 ? 0xf0e040 : 0xe070c0);
    else drawgrass(c, 7, 14, r.range(9, 13), scale(0x5aa040, r.range(0.8, 1.2)));
    return finished(c);
  }
  if (nr <= 13) {  // small mushrooms
    canvas c = sized(12, 14);
    drawmushroom(c, 6, 14, 12, nr == 12 ? 0xc04030 : 0xa06040);
    return finished(c);
  }
  if (nr <= 15) {  // medium mushrooms
    canvas c = sized(18, 22);
    drawmushroom(c, 9, 22, 20, nr == 14 ? 0x8a5ab0 : 0xd06040);
    return finished(c);
  }
  if (nr <= 21) {  // forest trees
    canvas c = sized(26, 40);
    // Odd numbers are conifers (17, 19, 21) and even ones leafy trees (16, 18, 20). The large
    // trees from 22 to 27 split the same way.
    if (nr % 2) drawconifer(c, 13, 40, 38, scale(0x2f7a34, r.range(0.85, 1.1)), false);
    else drawleafytree(c, 13, 40, 38, scale(0x3f8a34, r.range(0.85, 1.15)), seed);
    return finished(c);
  }
  if (nr <= 27) {  // large trees
    canvas c = sized(34, 52);
    if (nr % 2) drawconifer(c, 17, 52, 50, scale(0x2a6a30, r.range(0.85, 1.1)), false);
    else drawleafytree(c, 17, 52, 50, scale(0x3a7a30, r.range(0.85, 1.15)), seed);
    return finished(c);
  }
  if (nr <= 45) {  // bushes, dead trees and reeds
    canvas c = sized(26, 34);
    // The remainder by three deals 28 to 45 into six of each kind: 28 is a dead tree, 29 reeds, 30
    // a bush, and so on.
    if (nr % 3 == 0) drawbush(c, 13, 34, 22, scale(0x4a8a3a, r.range(0.8, 1.1)));
    else if (nr % 3 == 1) drawdeadtree(c, 13, 34, 32, 0x6a5a48, seed);
    else drawreeds(c, 13, 34, 28);
    return finished(c);
  }
  if (nr <= 48) {  // palms
    canvas c = sized(34, 44);
    drawpalm(c, 15, 44, 42, scale(0x3a9a3a, r.range(0.85, 1.1)));
    return finished(c);
  }
  if (nr <= 54) {  // crystals, large to small
    // Two numbers share each size: 49 and 50 are 36 high, 51 and 52 are 22, 53 and 54 are 12.
    // Canvas width and crystal position follow from the height, which keeps the crystal in the
    // middle: at 36 the canvas is 22 wide and x is 11.
    const int32_t h = nr <= 50 ? 36 : nr <= 52 ? 22 : 12;
    canvas c = sized(h / 2 + 4, h);
    drawcrystal(c, h / 4.0 + 2, h, h, nr % 2 ? 0x80e0f0 : 0xc0a0f0);
    return finished(c);
  }
  if (nr <= 57) {  // large fungi
    canvas c = sized(30, 36);
    drawmushroom(c, 15, 36, 34, nr == 56 ? 0x9a60c0 : 0xc06040);
    return finished(c);
  }
  if (nr <= 63) {  // clouds
    canvas c = sized(48, 26);
    drawcloud(c, 24, 17, 40, 12, scale(0xf4f8ff, r.range(0.85, 1.0)), seed);
    return finished(c);
  }
  if (nr <= 81) {  // flowers, stumps and stones of other terrains
    canvas c = sized(18, 18);
    // Flowers fall on multiples of three, so their colour can still follow odd and even: 66 takes
    // the second colour, 69 the first. Numbers such as 64 are rocks and those such as 65 bushes.
    if (nr % 3 == 0) drawflower(c, 9, 18, 16, nr % 2 ? 0xf0a040 : 0xa060f0);
    else if (nr % 3 == 1) drawrock(c, 9, 18, 14, 9, 0x9a948a, false);
    else drawbush(c, 9, 18, 14, 0x5a9a40);
    return finished(c);
  }
  if (nr <= 85) {  // glowing plants
    canvas c = sized(20, 30);
    // The stem goes in first, running up to y 10, so that the round head centred at y 9 covers its
    // upper end.
    fillcapsule(c, 10, 30, 10, 10, 1.5, 1, 0x3a7a3a);
    litellipse(c, 10, 9, 7, 7, nr % 2 ? 0xf0f080 : 0x80f0c0);
    return finished(c);
  }
  if (nr <= 89) {  // houses
    canvas c = sized(26, 26);
    // Only 87 is a tower; 86, 88 and 89 are houses that differ in their random shades.
    if (nr == 87) drawtower(c, 13, 26, 12, 26, 0xd8d0c0, 0x8a4030);
    else drawhouse(c, 13, 26, 18, 18, scale(0xd8c8a0, r.range(0.9, 1.05)), scale(0xa84a30, r.range(0.8, 1.1)));
    return finished(c);
  }
  if (nr == 90) {  // a fishing boat
    canvas c = sized(28, 26);
    drawboat(c, 14, 24, 24, 0x7a5a3a, 0xe8e0d0);
    return finished(c);
  }
  if (nr <= 95) {  // tents and huts
    canvas c = sized(24, 22);
    if (nr % 2) drawtent(c, 12, 22, 20, 18, 0xc0a070);
    else drawhut(c, 12, 22, 20, 18, 0xc0a060);
    return finished(c);
  }
  if (nr <= 107) {  // snowy trees, then large snowy trees
    // 96 to 101 are small and 102 to 107 large. The canvases match those of the snowless trees, 26
    // by 40 and 34 by 52, and the tree is again two pixels lower than its canvas.
    const bool large = nr >= 102;
    canvas c = sized(large ? 34 : 26, large ? 52 : 40);
    drawconifer(c, c.w / 2.0, c.h, c.h - 2, scale(0x2a6a40, r.range(0.85, 1.05)), true);
    return finished(c);
  }
  if (nr <= 129) {  // rocks: large, small, then both snowy
    // The range splits into four runs: 108 to 114 large, 115 to 118 small, 119 to 125 large with
    // snow, 126 to 129 small with snow. The second half of the test for large is needed because
    // the snowy run starts over with large rocks.
    const bool snowy = nr >= 119, large = nr <= 114 || (nr >= 119 && nr <= 125);
    canvas c = sized(large ? 34 : 20, large ? 26 : 14);
    drawrock(c, c.w / 2.0, c.h, c.w - 2, c.h - 1, scale(0x8a8276, r.range(0.85, 1.1)), snowy);
    return finished(c);
  }
  if (nr <= 135) {  // hills, snowy from 133
    canvas c = sized(40, 20);
    // The ellipse is centred on the lower edge of the canvas, y 20, so only its upper half lies on
    // the picture and reads as a hill. The bottom row is then cleared.
    litellipse(c, 20, 20, 19, 16, nr >= 133 ? SNOW : scale(0x7a8a4a, r.range(0.9, 1.1)));
    clearrect(c, 0, 19, 40, 20);
    return finished(c);
  }
  if (nr == 142) {  // kelp
    canvas c = sized(16, 34);
    // Each segment ends exactly where the next begins: the end height 29 - s * 5 equals 34 - (s +
    // 1) * 5, and the sine takes s + 1 in both places. The stalk thus climbs from y 34 to y 4
    // without gaps while swaying up to 3 pixels around x 8.
    for (int32_t s = 0; s < 6; s++) litcapsule(c, 8 + std::sin(s) * 3, 34 - s * 5, 8 + std::sin(s + 1) * 3, 29 - s * 5, 2.5, 2.5, 0x4a7a3a);
    return finished(c);
  }
  if (nr >= 154) {  // mine heads: even numbers plain, the next one snowy
    canvas c = sized(40, 36);
    // Counted from 154, so 154 is plain, 155 is the same mine with snow, 156 plain again.
    const bool snowy = (nr - 154) % 2 == 1;
    drawrock(c, 20, 36, 38, 30, 0x8a8070, snowy);
    drawcave(c, 20, 36, 16, 12, 0x7a6a58);
    litrect(c, 11, 22, 29, 25, 0x7a5a3a);
    // The last three pairs, 174 to 179, carry an extra yellow patch at the foot of the rock.
    if (nr >= 174) fillellipse(c, 30, 30, 3, 2, 0xf0d040);
    return finished(c);
  }
  // Reached by the numbers no branch claims: 136 to 141 and 143 to 153.
  canvas c = sized(18, 18);  // the rest: stones
  drawrock(c, 9, 18, 14, 10, 0x8a8276, false);
  return finished(c);
}

// Numbers with a case of their own are markers with a fixed meaning for the picture. All others
// combine a stone colour from nr % 8 with a shape from nr % 3. As 8 and 3 share no factor, the
// combinations repeat only after 24 numbers: 2 and 26 both give colour 2 and a tower.
canvas wallpiece(int32_t nr) {
  canvas c = newcanvas(48, 48);
  // The index is taken modulo 8, so the table must keep eight entries or the modulus must change
  // with it.
  static const uint32_t STONES[] = {0x9a968e, 0x8a6a40, 0x6a6e76, 0xc8e0f0, 0xe0d8c0, 0x90d0e0, 0x2a2430, 0x4a6a2a};
  switch (nr) {
    case 23: for (int32_t k = 0; k < 4; k++) drawrock(c, 10 + k * 10, 46 - (k % 2) * 6, 12, 8, 0x8a8276, false); break;
    // The spikes stand side by side, each base starting where the last one ended: 4 to 13, then 13
    // to 22, with the tip in the middle at y 30.
    case 24: for (int32_t k = 0; k < 5; k++) litpoly(c, {4.0 + k * 9, 46, 8.5 + k * 9, 30, 13.0 + k * 9, 46}, 0xa0a4ac); break;
    case 25: fillellipse(c, 24, 36, 20, 10, 0x2a2018); break;
    case 34: for (int32_t k = 0; k < 3; k++) drawflame(c, 10 + k * 14, 46, 12, 22); break;
    case 35: drawpond(c, 24, 38, 20, 8, 0x6a5030); break;
    case 36: drawglyph(c, glyph::web, 4, 4, 40, 0xe0e0e0); break;
    case 37: fillellipse(c, 24, 38, 20, 8, 0xc0e8ff); break;
    case 38: drawglyph(c, glyph::sun, 8, 8, 32, 0xfff080); break;
    default: {
      const uint32_t stone = STONES[nr % 8];
      // Remainder 0 gives a high wall, 1 a low one and 2 a tower, so neighbouring numbers never
      // share a shape here.
      if (nr % 3 == 0) drawwall(c, 0, 48, 48, 34, stone);
      else if (nr % 3 == 1) drawwall(c, 0, 48, 48, 18, stone);
      else drawtower(c, 24, 48, 30, 47, stone, 0x8a4030);
    }
  }
  return finished(c);
}

// Missiles point to the right; the battle view turns them along their path.
canvas blastpiece(int32_t nr) {
  canvas c = newcanvas(32, 32);
  // Draws a shaft centred on the canvas, with a head reaching 6 pixels past its right end. A
  // length of 12 runs from x 10 to x 22 and puts the tip at x 28.
  const auto shaft = [&](uint32_t wood, uint32_t head, double len) {
    fillcapsule(c, 16 - len / 2, 16, 16 + len / 2, 16, 1, 1, wood);
    fillpoly(c, {16 + len / 2, 13, 16 + len / 2 + 6, 16, 16 + len / 2, 19}, head);
  };
  switch (nr % 16) {
    case 0: litellipse(c, 16, 16, 6, 6, 0xf0f0ff); break;
    // A second small triangle sits at the left end as the tail. The comma joins both calls into
    // the one statement before the break.
    case 1: shaft(0x8a6030, 0xc8ccd4, 20), fillpoly(c, {4, 13, 8, 16, 4, 19}, 0xe0e0e0); break;
    case 2: shaft(0x6a4a2a, 0xa0a4ac, 12); break;
    case 3: litellipse(c, 16, 16, 4, 4, 0x8a8680); break;
    case 4: shaft(0x8a6030, 0xc8ccd4, 24); break;
    case 5: drawglyph(c, glyph::flame, 4, 4, 24, 0xf06020); break;
    // The thin capsule on the left is a trail behind the head, which follows from missiles
    // pointing right. Cases 8 and 14 are built the same way.
    case 6: litellipse(c, 18, 16, 6, 4, 0xa0e0ff), fillcapsule(c, 4, 16, 14, 16, 2, 1, 0xe0f4ff); break;
    case 7: drawglyph(c, glyph::bolt, 4, 4, 24, 0xf0f080); break;
    case 8: litellipse(c, 16, 16, 6, 6, 0xc080ff), fillcapsule(c, 2, 16, 12, 16, 3, 1, 0xe0c0ff); break;
    case 9: litellipse(c, 16, 16, 6, 5, 0x70c030); break;
    case 10: litellipse(c, 16, 16, 5, 5, 0xd0e020); break;
    case 11: drawrock(c, 16, 26, 20, 18, 0x8a8276, false); break;
    case 12: shaft(0x6a6a6a, 0xc8ccd4, 10); break;
    case 13: drawglyph(c, glyph::skull, 6, 6, 20, 0xe8e0c8); break;
    case 14: litellipse(c, 16, 16, 7, 5, 0x6a40a0), fillcapsule(c, 2, 16, 12, 16, 3, 1, 0x302040); break;
    case 15: fillcapsule(c, 2, 16, 30, 16, 3, 2, 0xfff0a0); break;
  }
  if (nr >= 16) {  // the second half: the same missiles glowing
    const std::vector<uint32_t> before = c.px;
    // Only opaque pixels are brightened, so the background stays empty. The flag bits are masked
    // off before scaling, since they are not part of the colour, and put back afterwards.
    for (size_t i = 0; i < c.px.size(); i++)
      if (opaque(before[i])) c.px[i] = PX_OPAQUE | scale(before[i] & 0xffffff, 1.3);
  }
  return finished(c);
}

struct themedicon {
  glyph g;
  uint32_t colour;
};

// The position of an icon in the list is its sprite number in the finished file, so entries may be
// appended but not reordered without changing what a number shows. The list must not be empty,
// because themedsprites() takes an empty result to mean an army file.
struct themedfile {
  const char *name;
  std::vector<themedicon> icons;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Both the list of file names and the drawing of the files read it, which keeps the
// two in step.
const std::vector<themedfile> &themedtable() {
  static const std::vector<themedfile> table = {
      {"mapstuff.trs", {{glyph::arrow, 0xf0f0f0}, {glyph::circle, 0xf0e060}, {glyph::cross_x, 0xf04040}, {glyph::dot, 0x60e060},
                        {glyph::flag, 0xf0f0f0}, {glyph::star, 0xf0d040}, {glyph::eye, 0x60a0e0}, {glyph::swords, 0xd8dce4}}},
      {"build.trs", {{glyph::castle, 0xc8c0b0}, {glyph::tower, 0xb0aca4}, {glyph::temple, 0xe0d8c8}, {glyph::tent, 0xc0a070},
                     {glyph::door, 0x8a6030}, {glyph::stairs, 0x9a968e}, {glyph::anchor, 0xa0b8d0}, {glyph::wheel, 0x8a6030}}},
      {"ship.trs", {{glyph::anchor, 0x8a9aa8}, {glyph::wave, 0x60a0e0}, {glyph::anchor, 0xc0a060}, {glyph::wave, 0x3060a0}}},
      {"debris.trs", {{glyph::bone, 0xe8e0c8}, {glyph::skull, 0xe8e0c8}, {glyph::cube, 0x8a8276}, {glyph::hole, 0x7a6a58},
                      {glyph::chain, 0x8a8a8a}, {glyph::ingot, 0x7a6a58}}},
      {"flag.trs", {{glyph::flag, 0xd03030}, {glyph::flag, 0x3060d0}, {glyph::flag, 0x30a040}, {glyph::flag, 0xe0c030},
                    {glyph::flag, 0x9040c0}, {glyph::flag, 0xe0e0e0}, {glyph::banner, 0xd03030}, {glyph::banner, 0x3060d0}}},
      {"bullets.trs", {{glyph::dot, 0x8a8680}, {glyph::dot, 0xf06020}, {glyph::dot, 0xa0e0ff}, {glyph::dot, 0xc080ff},
                       {glyph::arrow, 0xc8ccd4}, {glyph::drop, 0x70c030}}},
      {"mineral.trs", {{glyph::gem, 0xe02040}, {glyph::gem, 0x3060e0}, {glyph::gem, 0xe8f0ff}, {glyph::gem, 0x30c060},
                       {glyph::ingot, 0xf0d040}, {glyph::ingot, 0xd0d8e0}, {glyph::ingot, 0x9a6a5a}, {glyph::gems, 0xffffff}}},
      {"misc2.trs", {{glyph::hourglass, 0xd0b060}, {glyph::key, 0xd0b040}, {glyph::bell, 0xd0a040}, {glyph::candle, 0xe8e0c8},
                     {glyph::mask, 0xe0d0b0}, {glyph::rune, 0x60a0f0}, {glyph::web, 0xe0e0e0}, {glyph::spiral, 0xa060f0}}},
      {"unit1.trs", {{glyph::person, 0xc0a080}, {glyph::ghost, 0xc0e0f0}, {glyph::skull, 0xe8e0c8}, {glyph::paw, 0x9a6a3a},
                     {glyph::wing, 0xf0f0f0}, {glyph::claw, 0xe0d8c8}}},
      {"trade1.trs", {{glyph::coin, 0xf0d040}, {glyph::scales, 0xe0c060}, {glyph::bag, 0xa08050}, {glyph::ingot, 0xa8b0b8},
                      {glyph::chalice, 0xe0c040}, {glyph::scroll, 0x604020}}},
      {"weapon.trs", {{glyph::sword, 0xc8ccd4}, {glyph::axe, 0xc8ccd4}, {glyph::spear, 0xc8ccd4}, {glyph::mace, 0xc8ccd4},
                      {glyph::staff, 0x80c0ff}, {glyph::dagger, 0xc8ccd4}, {glyph::bow, 0x8a6030}, {glyph::whip, 0x4a3020},
                      {glyph::club, 0x8a6030}, {glyph::hammer, 0xa0a4ac}, {glyph::sickle, 0xc8ccd4}, {glyph::trident, 0xc8ccd4}}},
      {"ground.trs", {{glyph::square, 0x4a7a34}, {glyph::square, 0xd8c080}, {glyph::square, 0x8a8276}, {glyph::square, 0xe8f0f8},
                      {glyph::square, 0x3a6a8a}, {glyph::square, 0x5a4a30}}},
      {"sites.trs", {{glyph::temple, 0xe0d8c8}, {glyph::tower, 0x9a968e}, {glyph::hole, 0x7a6a58}, {glyph::spiral, 0x8070f0},
                     {glyph::castle, 0x8a847a}, {glyph::skull, 0xe8e0c8}, {glyph::tree, 0x3a8a3a}, {glyph::mountain, 0x8a8070}}},
      {"rituals.trs", {{glyph::star, 0xf0d040}, {glyph::spiral, 0xa060f0}, {glyph::rune, 0x60a0f0}, {glyph::eye, 0xa030c0},
                       {glyph::flame, 0xf06020}, {glyph::snowflake, 0xa0d8ff}, {glyph::bolt, 0xf0e040}, {glyph::skull, 0xe8e0c8},
                       {glyph::sun, 0xfff080}, {glyph::moon, 0x9070d0}, {glyph::tree, 0x3a8a3a}, {glyph::drop, 0x60a0e0}}},
  };
  return table;
}

}  // namespace

// Lists every name that themedsprites() is meant to be called with: first the table's files in
// table order, then the army files, which have no table entry.
const std::vector<std::string> &themedspritefiles() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const themedfile &t : themedtable()) n.push_back(t.name);
    // The army files hold banners, one colour scheme per file.
    n.push_back("army.trs");
    // Numbering starts at 2 because the first army file has no number, giving army2.trs to
    // army15.trs.
    for (int32_t k = 2; k <= 15; k++) n.push_back("army" + std::to_string(k) + ".trs");
    return n;
  }();
  return names;
}

// Pushing in counting order makes the sprite's place in the file equal to the number treepiece()
// was given. The wall and missile sets rely on the same rule.
trsfile treesprites() {
  trsfile f;
  for (int32_t nr = 0; nr < TREECOUNT; nr++) f.sprites.push_back(treepiece(nr));
  return f;
}

trsfile wallsprites() {
  trsfile f;
  for (int32_t nr = 0; nr < WALLCOUNT; nr++) f.sprites.push_back(wallpiece(nr));
  return f;
}

trsfile blastsprites() {
  trsfile f;
  for (int32_t nr = 0; nr < BLASTCOUNT; nr++) f.sprites.push_back(blastpiece(nr));
  return f;
}

// Looks the name up by exact comparison and draws one sprite per table icon. A name that is not in
// the table is not rejected: it falls through to the banners below.
trsfile themedsprites(const std::string &file) {
  trsfile f;
  for (const themedfile &t : themedtable())
    if (file == t.name)
      for (const themedicon &i : t.icons) {
        canvas c = newcanvas(32, 32);
        // A 28 pixel glyph at offset 2 leaves a margin of two pixels on each side of the 32 pixel
        // canvas for the outline.
        drawglyph(c, i.g, 2, 2, 28, i.colour);
        f.sprites.push_back(finished(c));
      }
  if (f.sprites.empty()) {  // an army file: banners in the file's own colour
    // Hashing the name gives each army file its own colour without a table. Each channel starts at
    // 60, which keeps the banners from coming out nearly black.
    rng r{hashtext(file)};
    const uint32_t colour = rgb(60 + r.below(180), 60 + r.below(180), 60 + r.below(180));
    static const glyph EMBLEMS[] = {glyph::banner, glyph::shield, glyph::flag, glyph::crown};
    for (glyph g : EMBLEMS) {
      canvas c = newcanvas(32, 32);
      drawglyph(c, g, 2, 2, 28, colour);
      f.sprites.push_back(finished(c));
    }
  }
  return f;
}
