// Symbols for icons: each is drawn into the square (x, y, size) of a canvas
// in a main colour, lit and shaded by the drawing kit.
#pragma once
#include <cstdint>

#include "paint.h"

enum class glyph {
  coin, ingot, herb, fungus, dagger, hand, weed, gem, scales, chalice, heart, skull, person, gems, sword, swords,
  shield, star, sun, leaf, snowflake, flower, eye, book, boot, flag, castle, tower, temple, anchor, lock, key, arrow,
  hourglass, flame, drop, bolt, wave, wing, feather, moon, cross, plus, cross_x, ring, dot, frame, spiral, chain, web,
  crown, hammer, pick, tree, mountain, cloud, potion, scroll, orb, horn, bell, axe, spear, mace, staff, bow, whip,
  helmet, armour, gauntlet, amulet, bag, mask, candle, bone, rune, cloak, banner, mirror, tent, wheel, claw, fang,
  paw, zzz, ghost, sword_up, pause, play, fastplay, stop, circle, square, diamond, arrow_up, arrow_down, gear,
  scroll_open, stairs, door, hole, cube, net, fist, lungs, brain, sickle, mushrooms, shovel, trident, club
};

void drawglyph(canvas &c, glyph g, double x, double y, double size, uint32_t colour);
