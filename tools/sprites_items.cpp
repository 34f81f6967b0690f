// Item icons, one labelled section per item slot type: label t holds the
// icons of type t (1 weapons, 2 shields, 3 helmets, 4 body armour, 5
// gauntlets, 6 boots, 7 miscellaneous items), so that an item names its icon
// as t * 1000 + offset. Sprite 0, before the sections, is a plain bag for
// items without a picture of their own.
#include "glyphs.h"
#include "sprites.h"

namespace {

constexpr int32_t ITEMSIDE = 40;

// Materials that set magic items apart: steel, frost, fire, night, gold,
// venom, storm and bronze.
constexpr uint32_t MATERIALS[] = {0xc8ccd4, 0x90d0ff, 0xf07030, 0x7050a0, 0xf0c840, 0x70c040, 0xa0a0ff, 0xc08040};

struct section {
  const char *name;
  std::vector<glyph> shapes;
};

canvas itemicon(glyph g, uint32_t colour) {
  canvas c = newcanvas(ITEMSIDE, ITEMSIDE);
  drawglyph(c, g, 3, 3, ITEMSIDE - 6, colour);
  outline(c);
  return c;
}

}  // namespace

trsfile itemsprites() {
  const std::vector<section> sections = {
      {"weapons", {glyph::sword, glyph::axe, glyph::spear, glyph::mace, glyph::staff, glyph::dagger, glyph::bow,
                   glyph::whip, glyph::club, glyph::hammer, glyph::sickle, glyph::trident}},
      {"shields", {glyph::shield}},
      {"helmets", {glyph::helmet, glyph::crown, glyph::mask}},
      {"armour", {glyph::armour, glyph::cloak}},
      {"gauntlets", {glyph::gauntlet, glyph::hand}},
      {"boots", {glyph::boot}},
      {"misc", {glyph::ring, glyph::amulet, glyph::potion, glyph::orb, glyph::book, glyph::scroll, glyph::eye,
                glyph::heart, glyph::skull, glyph::horn, glyph::gem, glyph::staff, glyph::banner, glyph::mirror,
                glyph::candle, glyph::bag, glyph::key, glyph::feather, glyph::bell, glyph::chalice, glyph::coin,
                glyph::rune, glyph::hourglass, glyph::bone, glyph::lungs, glyph::brain, glyph::shovel, glyph::chain}},
  };
  trsfile f;
  f.sprites.push_back(itemicon(glyph::bag, 0xa08050));
  for (const section &s : sections) {
    f.labels.push_back({s.name, static_cast<int32_t>(f.sprites.size())});
    // Every shape in every material, so that items of one kind still differ.
    for (uint32_t m : MATERIALS)
      for (glyph g : s.shapes) f.sprites.push_back(itemicon(g, m));
  }
  return f;
}
