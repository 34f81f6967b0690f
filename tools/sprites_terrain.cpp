// Terrain pictures. The map lays each over its square's ground picture, so a
// terrain shows its features (trees, peaks, houses, waves) on an empty
// background; plain land keeps only a few tufts. The theme comes from the
// terrain's flags and the words of its name, the palette from words such as
// "Infernal", "Ghost" or "Cloud".
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scenery.h"
#include "sprites.h"

namespace {

// The scene a terrain is drawn as. themeof() picks one value and the switch in drawterrain() has a
// case for each. That switch has no default, so a value added here without a case would leave the
// picture empty.
enum class theme {
  grass, forest, deadforest, jungle, fungus, crystals, mountains, hills, volcano, water, deepwater, river, coral,
  frozen, desert, oasis, swamp, farm, settlement, castle, tower, temple, pyramid, mine, deposit, cave, graveyard,
  ruins, gateway, voidland, clouds, rainbow, bridge, port, rockground, cavewall, lava, flames, ash, monument, camp,
  tribe, unknown, beanstalk, sky, pool, labyrinth
};

// Colours that let one scene serve many terrains. The tables fill the fields by position, so
// changing their order would silently swap colours. Scenes are free to ignore the palette, and
// many natural ones use fixed colours instead.
struct palette {
  uint32_t wall, roof, stone, leaf, accent;
};

// Used when no word of the name matches. Its stone colour also acts as a marker: the temple scene
// compares against it to learn whether a special palette was chosen.
constexpr palette PLAIN_PAL{0xd8c8a0, 0xa84a30, 0x9a968e, 0x3f8a34, 0xe8c050};
// Heights grow downwards, so a scene places something h pixels above the ground at BASE - h. The
// four rows below leave room for pieces that reach slightly lower.
constexpr double BASE = 60;  // base line of the scene in a 64-pixel picture

// A case-sensitive search for a piece of text, not for a whole word: "Port" is also found in
// "Portal" and "Ruin" in "Ruined". The order of the tests in themeof() and paletteof() has to
// allow for this.
bool has(const std::string &name, const char *word) { return name.find(word) != std::string::npos; }
// True as soon as one of the words occurs; the fold over || stops at the first hit.
template <typename... W>
bool hasany(const std::string &name, W... words) {
  return (has(name, words) || ...);
}

// The first matching line wins, so the order is a ranking. "Crystal Palace" takes the crystal
// colours because that line stands above the one with "Palace". The scene is chosen separately,
// and the same name is still drawn as a castle when no flag makes it a port.
palette paletteof(const std::string &n) {
  if (hasany(n, "Infernal", "Sin", "Damned", "Blasphemy", "Fraud", "Ba'al", "Oven"))
    return {0x5a2a24, 0x2a1010, 0x6a3a30, 0x5a3a20, 0xf04010};
  if (hasany(n, "Ghost", "Haunted", "Dead", "Eerie", "Shade", "Sheol"))
    return {0xa8b0b8, 0x5a6070, 0x8a9098, 0x6a7a70, 0xb0e0f0};
  if (hasany(n, "Cloud", "Sky", "Storm", "Rain", "Divine")) return {0xf0f4ff, 0x8ab0e0, 0xd8e0f0, 0xb0d8c0, 0xfff0a0};
  if (hasany(n, "Dark", "Night", "Danavas", "Daityas", "Darkness")) return {0x4a3a5a, 0x2a1a3a, 0x4a4458, 0x2a3a2a, 0xa040f0};
  if (hasany(n, "Crystal", "Arcan", "Wizard", "Magic", "Academy")) return {0xc0e0f0, 0x4060c0, 0xa0c8e0, 0x60a080, 0x80f0ff};
  if (hasany(n, "Coral", "Deeps", "Pearl")) return {0xf0a0a0, 0xc05060, 0xd09090, 0x50a080, 0xf8e0e0};
  if (hasany(n, "Granite", "Dwarven", "Bronze", "Mountain Lord")) return {0x9a9088, 0x5a5048, 0x8a8680, 0x4a7a3a, 0xd09040};
  if (hasany(n, "Fire", "Flame", "Magma")) return {0x8a3a20, 0x3a1a10, 0x7a4a3a, 0x6a5a20, 0xffa020};
  if (hasany(n, "Frozen", "Fimbul", "Ice", "Frost", "Tundra")) return {0xd8e8f4, 0x6a90b0, 0xb8c8d8, 0x4a7a6a, 0xffffff};
  if (hasany(n, "Golden", "Gold", "Gems", "Palace", "Maharaja")) return {0xf0e0b0, 0xd0a030, 0xc8b890, 0x4a8a3a, 0xffe060};
  if (hasany(n, "Barbarian", "Brigand", "Tribe", "Camp")) return {0xa08060, 0x7a5a3a, 0x8a7a68, 0x4a7a2a, 0xc04020};
  if (hasany(n, "Elven", "Fairy", "Grove", "Gaia", "Idyll", "Mag Mell")) return {0xe0e8c0, 0x3a8a4a, 0xb0b8a0, 0x40a040, 0xf0f080};
  return PLAIN_PAL;
}

// A ladder in which the first match decides, with narrow names above broad ones and name tests
// mixed with flag tests. Many terrains satisfy several lines, so moving one can change pictures
// far from it. Names and flags that match nothing end as grass; there is no failure case.
theme themeof(const terrain &t) {
  const std::string n = t.name;
  const uint64_t s = t.spec;
  if (n == "?" || n == "??" || n.empty()) return theme::unknown;
  // Stands above the port test, which would otherwise claim every "Portal". It also keeps
  // destroyed or broken gateways out of the ruins, and their scene handles those words itself.
  if (hasany(n, "Gateway", "Portal", "Nexus", "Maelstrom", "Enchanted Current")) return theme::gateway;
  // "Forest of Cubes" has to be caught here, before the general test for "Forest".
  if (hasany(n, "Void", "Color out of Space", "Floating Cube", "Forest of Cubes", "Beyond")) return theme::voidland;
  if (hasany(n, "Rainbow")) return theme::rainbow;
  if (hasany(n, "Beanstalk")) return theme::beanstalk;
  // Compared in full, so that longer names with this word, such as "Sky Flowers", can go on to the
  // cloud test.
  if (n == "Sky") return theme::sky;
  if (hasany(n, "Bridge", "Ford", "Ferry")) return theme::bridge;
  // A settlement that has the port flag is drawn as a port, since this line comes before the
  // settlement test. Ruined ports end here too, ahead of the ruins.
  if ((s & TSPEC_PORT) || hasany(n, "Port")) return theme::port;
  // Must precede the test for "Cave", which this name also contains.
  if (hasany(n, "Cave Wall")) return theme::cavewall;
  if (hasany(n, "Magma", "Perpetual Eruption")) return theme::lava;
  if (hasany(n, "Flames")) return theme::flames;
  if (hasany(n, "Ash")) return theme::ash;
  if (hasany(n, "Volcano", "Crater")) return theme::volcano;
  if (hasany(n, "Graveyard", "Gallows", "Mausoleum", "Old Battlefield", "Half-buried")) return theme::graveyard;
  if (hasany(n, "Ruin", "Destroyed", "Plundered", "Broken", "House Ruins")) return theme::ruins;
  if (hasany(n, "Mine", "Deposit", "Gold Stream", "Geode", "Pearls")) return hasany(n, "Mine") ? theme::mine : theme::deposit;
  // Names with "Temple" are let through, so a cave temple is drawn as a temple further down.
  if (hasany(n, "Cave", "Pit", "Lair", "Chamber", "Vault", "Labyrinth") && !hasany(n, "Temple")) {
    return hasany(n, "Labyrinth") ? theme::labyrinth : theme::cave;
  }
  if (hasany(n, "Pyramid", "Ziggurat", "Sphinx")) return theme::pyramid;
  if (hasany(n, "Camp", "Tent")) return theme::camp;
  if (hasany(n, "Tribe", "Hut", "Kobold")) return theme::tribe;
  if (hasany(n, "Farm")) return theme::farm;
  if (hasany(n, "Castle", "Citadel", "Fortress", "Palace", "Stronghold", "Motte", "Ramparts")) return theme::castle;
  if (hasany(n, "Tower", "Outpost", "Spire", "Pillar")) return theme::tower;
  // A name that also says "City" or "District" is left for the settlement test below, so a temple
  // city shows houses instead of a single temple.
  if (hasany(n, "Temple", "Monastery", "Library", "Academy", "Stonehenge") && !hasany(n, "City", "District"))
    return theme::temple;
  if ((s & TSPEC_SETTLEMENT) || hasany(n, "City", "Town", "Village", "Hamlet", "Slums", "District", "Capitolium",
                                       "Capital", "Trading Post", "Manufactury", "Hoburg"))
    return theme::settlement;
  // The citadel and temple flags count only once the names and the settlement flag have had their
  // say. A settlement that also has a citadel thus keeps its houses.
  if (s & TSPEC_CITADEL) return theme::castle;
  if (s & TSPEC_TEMPLE) return theme::temple;
  if (hasany(n, "Column", "Colossus", "Statue", "Monument", "Stones", "Globe", "Prison", "Idyll", "Fairy Circle", "Mesa"))
    return theme::monument;
  if (hasany(n, "Coral", "Kelp")) return theme::coral;
  // Ahead of the water and forest flags, so anything frozen that gets this far shows ice, whatever
  // it was before freezing.
  if (hasany(n, "Frozen")) return theme::frozen;
  if (hasany(n, "Pool", "Spring", "Enchanted Lake", "Mirror")) return theme::pool;
  if (hasany(n, "Clouds", "Cloud", "Thunder", "Sky Flowers")) return theme::clouds;
  // The named seas and rivers come before the water flag, which would give them all the same plain
  // waves.
  if (hasany(n, "Deep Sea", "Sea of the Dead", "Misty Sea")) return theme::deepwater;
  if (hasany(n, "River")) return theme::river;
  if (s & TSPEC_WATER) return theme::water;
  if (hasany(n, "Rock Ground", "Stalagmites")) return theme::rockground;
  if (hasany(n, "Fungus")) return theme::fungus;
  if (hasany(n, "Crystal")) return theme::crystals;
  // Has to come before the forest test, as "Dead Forest" and "Shadow Wood" contain words it looks
  // for.
  if (hasany(n, "Dead Forest", "Shadow Wood", "Thicket")) return theme::deadforest;
  if (s & TSPEC_JUNGLE) return theme::jungle;
  if ((s & TSPEC_FOREST) || hasany(n, "Forest", "Grove", "Wood")) return theme::forest;
  // The name outranks the mountain flag here, so hills that carry the flag still look like hills.
  if (hasany(n, "Hills", "Ant Hill", "Myrmeke")) return theme::hills;
  if (s & TSPEC_MOUNTAIN) return theme::mountains;
  if (hasany(n, "Oasis", "Fata Morgana")) return theme::oasis;
  if (s & TSPEC_DESERT) return theme::desert;
  if ((s & TSPEC_SWAMP) || hasany(n, "Bog", "Marsh")) return theme::swamp;
  if (hasany(n, "Waste", "Frozen Waste")) return theme::ash;
  return theme::grass;
}

// A scatter of small pieces over the lower two thirds of the picture.
template <typename F>
void scatter(int32_t count, uint64_t seed, F draw) {
  rng r{seed};
  for (int32_t k = 0; k < count; k++) {
    // The position is drawn before the callback runs, and the margins of 8 pixels at the sides
    // keep small pieces inside the picture.
    const double x = r.range(8, 56), y = r.range(22, 60);
    // The callback shares the generator by reference, so numbers it draws shift the places of the
    // pieces after it. Callbacks that draw none give the same places for the same seed.
    draw(x, y, r);
  }
}

// Outlines the picture itself, because drawterrain() returns right after this call and never gets
// to its own outline.
void drawunknown(canvas &c) {
  drawtext(c, 19, 14, "?", 5, 0xf0e0a0);
  outline(c);
}

// A single pixel to be set once the picture is finished. Scenes collect these instead of setting
// them at once, since later shapes or the outline could cover them. Fractions are cut off when the
// pixel is set.
struct smokemark {
  double x, y;
  uint32_t mark;
};

// Draws walls and towers first, then the houses in two rows from back to front, so that nearer
// things cover farther ones. Size 1 to 4 decides how many houses there are and whether there is a
// wall.
void drawsettlement(canvas &c, const terrain &t, const palette &p, uint64_t seed, std::vector<smokemark> &marks) {
  const std::string n = t.name;
  // A value outside 1 to 4 counts as size 2. The name can then raise the size to 4 or, tested last
  // and therefore stronger, set it to 1.
  int32_t size = t.sacr >= 1 && t.sacr <= 4 ? t.sacr : 2;
  if (hasany(n, "City", "Capitolium", "Capital", "District")) size = std::max(size, 4);
  if (hasany(n, "Hamlet", "Trading Post")) size = 1;
  rng r{seed};
  // Twice the size: 2, 4, 6 or 8. The count is always even and at least 2, so houses / 2 below is
  // never zero and both rows are filled.
  const int32_t houses = size == 1 ? 2 : size == 2 ? 4 : size == 3 ? 6 : 8;
  // Walls behind the houses of towns and cities.
  if (size >= 3) {
    drawwall(c, 4, 60, BASE - 16, 10, p.stone);
    drawtower(c, 8, BASE - 14, 9, 22, p.stone, p.roof);
    drawtower(c, 56, BASE - 14, 9, 22, p.stone, p.roof);
  }
  if (size == 4) drawtower(c, 32, BASE - 14, 12, 34, p.wall, p.roof);
  for (int32_t k = 0; k < houses; k++) {
    // The first half of the houses gets row 0 and the second half row 1. With four houses the rows
    // are 0, 0, 1, 1, so the back row is complete before the front one starts.
    const int32_t row = k * 2 / houses;
    // Columns repeat after houses / 2 + 1, and the front row is moved 5 to the right, so houses do
    // not stand straight behind each other. With four houses the spacing is 17.6 and x comes to
    // 10, 27.6, 50.2 and 15 before the random shift of up to 2.
    const double x = 10 + (k % (houses / 2 + 1)) * (44.0 / (houses / 2 + 0.5)) + r.range(-2, 2) + row * 5;
    // The rows are 10 pixels apart. Without a wall both move up by 4: a village has them at 46 and
    // 56, a town at 50 and 60, give or take one.
    const double base = BASE - 10 + row * 10 - (size >= 3 ? 0 : 4) + r.range(-1, 1);
    const double w = r.range(10, 14), h = r.range(10, 14);
    drawhouse(c, x, base, w, h, scale(p.wall, r.range(0.85, 1.05)), scale(p.roof, r.range(0.85, 1.1)));
  }
  if (t.spec & TSPEC_SMOKE) marks.push_back({16, BASE - 30, SMOKE_MARK});
}

// A ruined castle is the whole castle with parts cut out afterwards, so both share one layout. The
// cuts happen before drawterrain() outlines the picture, and the outline then follows the broken
// edges.
void drawcastle(canvas &c, const palette &p, bool ruined) {
  drawwall(c, 8, 56, BASE - 2, 16, p.stone);
  drawtower(c, 10, BASE, 12, 34, p.stone, p.roof);
  drawtower(c, 54, BASE, 12, 34, p.stone, p.roof);
  litrect(c, 24, BASE - 36, 40, BASE - 4, scale(p.stone, 1.05));
  // Three battlements of 4 pixels with gaps of 2, starting at x 24, 30 and 36 to span the keep
  // exactly. They reach one row into it so that no gap shows.
  for (int32_t k = 0; k < 3; k++) fillrect(c, 24 + k * 6, BASE - 40, 28 + k * 6, BASE - 35, scale(p.stone, 1.1));
  fillellipse(c, 32, BASE - 6, 4, 6, 0x151012);
  // Cuts off the lower end of the gate's ellipse, which reaches down to y 60, to give it a flat
  // foot.
  clearrect(c, 27, BASE - 1, 37, BASE + 4);
  if (ruined) {
    // Takes everything right of x 40 above y 42, which shortens the right tower from 34 pixels to
    // 18. The next cut removes the upper left of the keep. The rubble follows last, so that
    // neither cut can erase it.
    clearrect(c, 40, 10, 64, BASE - 18);
    clearrect(c, 20, 10, 32, BASE - 28);
    for (int32_t k = 0; k < 4; k++) drawrock(c, 38 + k * 5, BASE + 2, 6, 4, p.stone, false);
  } else {
    drawflag(c, 32, BASE - 52, 14, p.accent);
  }
}

// Each scene draws onto an empty canvas from back to front, using the palette, the seed and
// further words of the name for variants. Every scene but the unknown one then runs on to the
// shared outline and the smoke marks at the end.
void drawterrain(canvas &c, const terrain &t, int32_t nr) {
  const std::string n = t.name;
  const palette p = paletteof(n);
  // The number goes into the hash along with the name, so terrains of the same name still get
  // different scatterings.
  const uint64_t seed = hashtext(n, static_cast<uint64_t>(nr));
  const bool snowy = hasany(n, "Frozen", "Tundra", "Fimbul", "Rime", "Snow");
  std::vector<smokemark> marks;
  switch (themeof(t)) {
    case theme::unknown: drawunknown(c); return;
    case theme::grass:
      scatter(7, seed, [&](double x, double y, rng &r) {
        // About four pieces in five are grass and the rest flowers. In snowy terrain the grass is
        // pale, whatever the palette says.
        if (r.unit() < 0.8) drawgrass(c, x, y, r.range(5, 8), snowy ? 0xa8b8a0 : scale(p.leaf, r.range(0.9, 1.3)));
        else drawflower(c, x, y, 6, p.accent);
      });
      break;
    case theme::forest:
      for (int32_t k = 0; k < 7; k++) {
        // Every tree has a generator of its own, so a change to the random draws of one tree
        // leaves the others as they were.
        rng r{seed + static_cast<uint64_t>(k)};
        // Trees 0 to 3 form the back row at x 10, 24, 38 and 52. Trees 4 to 6 stand 14 pixels
        // lower and 7 to the right, at 17, 31 and 45, which places them in the gaps. Each may
        // shift by up to 3.
        const double x = 10 + (k % 4) * 14 + r.range(-3, 3) + (k >= 4 ? 7 : 0), base = k >= 4 ? BASE : BASE - 14;
        const double h = r.range(22, 30) * (hasany(n, "Ancient", "Primal", "Troll") ? 1.2 : 1.0);
        // Woods with these names are leafy throughout, even when snowy. Other snowy forests are
        // all conifers, and the rest mix in a conifer wherever k + nr divides by three: trees 0, 3
        // and 6 for terrain 0, trees 2 and 5 for terrain 1.
        if (hasany(n, "Elven", "Grove", "Enchanted", "Gaia", "Horned")) drawleafytree(c, x, base, h, scale(p.leaf, 1.1), seed + k);
        else if (snowy || (k + nr) % 3 == 0) drawconifer(c, x, base, h, scale(p.leaf, 0.8), snowy);
        else drawleafytree(c, x, base, h, p.leaf, seed + k);
      }
      break;
    case theme::deadforest:
      for (int32_t k = 0; k < 5; k++)
        drawdeadtree(c, 10 + k * 11, BASE - (k % 2) * 10, 30, hasany(n, "Shadow") ? 0x3a3040 : 0x6a5a48, seed + k);
      break;
    case theme::jungle:
      for (int32_t k = 0; k < 6; k++) {
        // Two rows of three, the front one 12 pixels lower and 10 to the right. Palms and leafy
        // trees alternate along k, so both rows are mixed.
        const double x = 10 + (k % 3) * 20 + (k >= 3 ? 10 : 0), base = k >= 3 ? BASE : BASE - 12;
        if (k % 2) drawpalm(c, x, base, 30, 0x3a9a3a);
        else drawleafytree(c, x, base, 28, hasany(n, "Destroyed") ? 0x7a6a30 : 0x2a8a40, seed + k);
      }
      break;
    case theme::fungus:
      for (int32_t k = 0; k < 5; k++) drawmushroom(c, 10 + k * 11, BASE - (k % 2) * 8, 16 + (k % 3) * 6, k % 2 ? 0xc04030 : 0x8a5ab0);
      break;
    case theme::crystals:
      // The product modulo 13 makes the heights uneven without random numbers: 16, 23, 17, 24, 18,
      // 25.
      for (int32_t k = 0; k < 6; k++) drawcrystal(c, 9 + k * 9, BASE - (k % 2) * 8, 16 + (k * 7) % 13, k % 2 ? 0x80e0f0 : 0xc0a0f0);
      break;
    case theme::mountains:
      drawpeak(c, 22, BASE - 6, 36, 44, hasany(n, "Power") ? 0x8a70a0 : 0x8a8070, 0.35);
      drawpeak(c, 44, BASE, 36, 40, hasany(n, "Impassable") ? 0x6a6058 : 0x9a8e7e, hasany(n, "Impassable") ? 0.5 : 0.3);
      if (hasany(n, "Lair", "Spire")) drawcave(c, 36, BASE, 16, 12, 0x7a7068);
      break;
    case theme::hills:
      for (int32_t k = 0; k < 3; k++) {
        const double x = 14 + k * 18, base = BASE - (k % 2) * 10;
        litellipse(c, x, base, 14, 12, hasany(n, "Ant", "Myrmeke") ? 0xa07a4a : 0x7a8a4a);
        // Removes the lower half of the ellipse to leave a hill. This belongs inside the loop:
        // done after all three, the strip under the middle hill, from y 50 down, would cut into
        // the third one, which stands on y 60.
        clearrect(c, x - 15, base, x + 15, base + 13);
      }
      if (hasany(n, "Ant", "Myrmeke")) scatter(6, seed, [&](double x, double y, rng &) { fillellipse(c, x, y - 8, 1, 1, 0x151010); });
      break;
    case theme::volcano:
      drawpeak(c, 32, BASE, 52, 44, 0x5a4a44, 0);
      fillpoly(c, {26, BASE - 40, 38, BASE - 40, 34, BASE - 44, 30, BASE - 44}, 0xf06020);
      fillcapsule(c, 31, BASE - 40, 27, BASE - 20, 1.5, 1, 0xf08020);
      // One row above the glowing crater, whose top edge is at y 16. Volcanoes get this mark
      // without needing the smoke flag, unlike lava fields.
      marks.push_back({32, BASE - 45, SMOKEFIRE_MARK});
      break;
    case theme::water:
      // Three waves and then two more shifted by 9, so that they lie in the gaps: x is 12, 30, 48,
      // 21, 39 while y drops by 7 each time.
      for (int32_t k = 0; k < 5; k++) drawwave(c, 12 + (k % 3) * 18 + (k / 3) * 9, 26 + k * 7, 12, hasany(n, "Hot") ? 0xf0c0a0 : 0xc0e0f8);
      break;
    case theme::deepwater:
      for (int32_t k = 0; k < 4; k++) drawwave(c, 14 + (k % 2) * 24, 24 + k * 9, 14, hasany(n, "Dead") ? 0x6a7a6a : 0x6a90c0);
      if (hasany(n, "Gem")) scatter(4, seed, [&](double x, double y, rng &) { drawcrystal(c, x, y, 7, 0xe04060); });
      break;
    case theme::river:
      // Each wave lies 6 to the right of and 11 below the last, so the river crosses the picture
      // at a slant.
      for (int32_t k = 0; k < 4; k++) drawwave(c, 20 + k * 6, 18 + k * 11, 10, hasany(n, "Black") ? 0x5a5a6a : 0xc0e0f8);
      break;
    case theme::coral:
      scatter(6, seed, [&](double x, double y, rng &r) {
        const uint32_t col = hasany(n, "White") ? 0xf0ece0 : hasany(n, "Kelp") ? 0x3a7a3a : 0xe05a50;
        // Three branches leave one foot, leaning 4 pixels left, straight up and 4 right, each with
        // its own random height.
        for (int32_t b = -1; b <= 1; b++) fillcapsule(c, x, y, x + b * 4, y - r.range(8, 12), 1.5, 0.8, col);
      });
      break;
    case theme::frozen:
      for (int32_t k = 0; k < 4; k++) fillcapsule(c, 10 + k * 12, 24 + k * 8, 22 + k * 10, 30 + k * 6, 0.6, 0.6, 0xe8f4ff);
      break;
    case theme::desert:
      for (int32_t k = 0; k < 3; k++) {
        litellipse(c, 16 + k * 16, BASE - 6 - (k % 2) * 14, 14, 6, 0xe0c080);
        // Flattens the dune just drawn across the whole width. The strips miss the other dunes:
        // under the middle one it covers y 40 to 47, while its neighbours begin at 48. The bush
        // follows the loop because it stands in a cleared strip.
        clearrect(c, 0, BASE - 6 - (k % 2) * 14, 64, BASE - 6 - (k % 2) * 14 + 7);
      }
      drawbush(c, 48, BASE, 6, 0x8a9a40);
      break;
    case theme::oasis:
      drawpond(c, 32, BASE - 10, 16, 7, 0x3a8ac0);
      drawpalm(c, 14, BASE - 4, 26, 0x3a9a3a);
      drawpalm(c, 50, BASE, 24, 0x3a9a3a);
      break;
    case theme::swamp:
      scatter(4, seed, [&](double x, double y, rng &) { drawpond(c, x, y - 4, 7, 3, 0x4a6a4a); });
      // A different seed from the ponds. With the same one the first reeds would stand exactly on
      // the first pond, since both scatters begin with the same two draws.
      scatter(5, seed + 1, [&](double x, double y, rng &r) { drawreeds(c, x, y, r.range(9, 13)); });
      if (hasany(n, "Iron")) scatter(3, seed + 2, [&](double x, double y, rng &) { drawrock(c, x, y, 6, 4, 0x8a4a3a, false); });
      break;
    case theme::farm:
      for (int32_t row = 0; row < 3; row++)
        for (int32_t k = 0; k < 3; k++)
          drawcrops(c, 12 + k * 19 + row * 3, 30 + row * 12, 14, hasany(n, "Ghost", "Eerie") ? 0xa0a8b0 : 0xe0c040);
      drawhouse(c, 50, 26, 12, 12, p.wall, p.roof);
      if (t.spec & TSPEC_SMOKE) marks.push_back({53, 16, SMOKE_MARK});
      break;
    case theme::settlement: drawsettlement(c, t, p, seed, marks); break;
    case theme::castle: drawcastle(c, p, false); break;
    case theme::ruins:
      // Destroyed jungles come here because the word is tested before the jungle flag; they show
      // bare trees instead of broken houses.
      if (hasany(n, "Jungle")) {
        for (int32_t k = 0; k < 5; k++) drawdeadtree(c, 10 + k * 11, BASE - (k % 2) * 8, 20, 0x5a4a30, seed + k);
      } else if (hasany(n, "Castle", "Citadel")) {
        drawcastle(c, p, true);
      } else {
        for (int32_t k = 0; k < 4; k++) {
          drawhouse(c, 12 + k * 13, BASE - (k % 2) * 10, 11, 10, scale(p.wall, 0.8), 0x5a5048);
          // Cuts the top off each house, with k % 3 varying the depth by up to two rows. The first
          // house stands on y 60 and loses what lies above y 54. The cut starts at x 10, right of
          // the house's left edge, so a jagged piece of wall remains there.
          clearrect(c, 10 + k * 13, BASE - (k % 2) * 10 - 12, 20 + k * 13, BASE - (k % 2) * 10 - 6 + (k % 3));
        }
      }
      break;
    case theme::tower:
      drawtower(c, 32, BASE, 16, 50, hasany(n, "Dark") ? 0x4a3a5a : p.stone, p.roof);
      if (hasany(n, "Guard", "Watch", "Outpost")) drawflag(c, 32, BASE - 62, 12, 0xc03030);
      break;
    case theme::temple:
      // The plain palette's stone is replaced by a lighter one, so only names with a palette of
      // their own colour the temple.
      drawtemple(c, 32, BASE, 44, 40, hasany(n, "Library", "Academy") ? 0xb0a8d0 : p.stone == PLAIN_PAL.stone ? 0xd8d0c0 : p.stone);
      if (hasany(n, "Stonehenge")) {
        // Throws away the temple drawn just above and starts over on an empty canvas, then sets up
        // the standing stones with one long slab across them.
        c = newcanvas(TERRAINSIDE, TERRAINSIDE);
        for (int32_t k = 0; k < 5; k++) litrect(c, 8 + k * 10, BASE - 22, 13 + k * 10, BASE, 0x9a968e);
        litrect(c, 6, BASE - 26, 58, BASE - 22, 0x9a968e);
      }
      break;
    case theme::pyramid:
      drawpyramid(c, 30, BASE, 50, 38, 0xd8c08a);
      if (hasany(n, "Pyramids")) drawpyramid(c, 50, BASE + 2, 26, 20, 0xc8b07a);
      break;
    case theme::mine:
      drawpeak(c, 32, BASE, 50, 36, 0x8a8070, 0.2);
      drawcave(c, 32, BASE, 20, 14, 0x7a6a58);
      // The beam goes in last so that it lies over the upper edge of the cave mouth.
      litrect(c, 22, BASE - 14, 42, BASE - 11, 0x7a5a3a);
      break;
    case theme::deposit:
      scatter(5, seed, [&](double x, double y, rng &r) { drawrock(c, x, y, 10, 7, 0x7a7068, false); (void)r; });
      scatter(6, seed + 3, [&](double x, double y, rng &) {
        // The first word found decides the colour, and deposits naming none of these metals or
        // pearls come out green.
        const uint32_t col = hasany(n, "Gold") ? 0xf0d040 : hasany(n, "Silver") ? 0xe0e8f0 : hasany(n, "Iron") ? 0x9a6a5a
                           : hasany(n, "Pearl") ? 0xf8f0f0 : 0x40e0a0;
        drawcrystal(c, x, y, 8, col);
      });
      break;
    case theme::cave: drawcave(c, 32, BASE, 48, 32, hasany(n, "Skull") ? 0xc8c0a8 : 0x7a7068); break;
    case theme::labyrinth:
      for (int32_t k = 0; k < 4; k++) {
        drawwall(c, 8 + k * 4, 56 - k * 4, 24 + k * 10, 5, 0x9a8e7e);
        // Opens a passage in the wall just drawn, at x 28 and x 34 by turns, so the openings do
        // not line up. The cleared strip starts at the foot of the wall above and leaves that one
        // whole.
        clearrect(c, 28 + (k % 2) * 6, 14 + k * 10, 34 + (k % 2) * 6, 25 + k * 10);
      }
      break;
    case theme::graveyard:
      if (hasany(n, "Gallows")) {
        litrect(c, 20, BASE - 40, 24, BASE, 0x6a4a2a);
        litrect(c, 20, BASE - 40, 44, BASE - 36, 0x6a4a2a);
        fillcapsule(c, 40, BASE - 36, 40, BASE - 26, 0.5, 0.5, 0xb0a080);
        litellipse(c, 40, BASE - 22, 3, 4, 0x6a6a5a);
      } else if (hasany(n, "Mausoleum")) {
        drawtemple(c, 32, BASE, 40, 34, 0xa8a0a0);
      } else {
        // Two rows of three, with the second 14 lower and 8 to the right. Every other tomb is
        // drawn with the last argument set.
        for (int32_t k = 0; k < 6; k++) drawtomb(c, 12 + (k % 3) * 18 + (k / 3) * 8, BASE - 14 + (k / 3) * 14, 12, 0xa8a8a0, k % 2 == 0);
      }
      break;
    case theme::gateway: {
      const uint32_t glow = hasany(n, "Inferno", "Fire") ? 0xf06030 : hasany(n, "Dead") ? 0x70c0a0
                          : hasany(n, "Destroyed", "Broken", "Inactive") ? 0x6a6a70 : 0x8070f0;
      litrect(c, 14, BASE - 44, 20, BASE, 0x8a867e);
      litrect(c, 44, BASE - 44, 50, BASE, 0x8a867e);
      litrect(c, 12, BASE - 48, 52, BASE - 42, 0x8a867e);
      // Dead machinery is shown by leaving the frame empty; all other gateways get the portal in
      // the glow chosen above.
      if (!hasany(n, "Destroyed", "Broken", "Inactive")) drawportal(c, 32, BASE - 21, 12, glow);
      break;
    }
    case theme::voidland:
      for (int32_t k = 0; k < 40; k++) {
        // The dots wind outwards by 0.45 radians each, almost three turns in all, while the radius
        // grows from 4 to about 27. Flattening y by 0.6 makes the spiral look tilted, and the
        // colour blends along the way.
        const double a = k * 0.45, r = 4 + k * 0.6;
        fillellipse(c, 32 + std::cos(a) * r, 34 + std::sin(a) * r * 0.6, 2, 2, mix(0x301050, 0xc080f0, k / 40.0));
      }
      break;
    case theme::clouds:
      drawcloud(c, 22, 30, 30, 14, hasany(n, "Thunder") ? 0x8a8aa0 : 0xf4f8ff, seed);
      // The next seed gives the second cloud a shape of its own. It comes after the first and
      // overlaps it.
      drawcloud(c, 42, 46, 34, 14, hasany(n, "Thunder") ? 0x6a6a80 : 0xe8f0fa, seed + 1);
      if (hasany(n, "Thunder")) fillpoly(c, {40, 50, 36, 58, 40, 57, 34, 64, 44, 55, 40, 55, 44, 50}, 0xf8f080);
      if (hasany(n, "Flowers")) scatter(5, seed, [&](double x, double y, rng &) { drawflower(c, x, y, 7, 0xf080c0); });
      if (hasany(n, "Fungus")) drawmushroom(c, 32, 40, 16, 0xd0a0f0);
      break;
    case theme::rainbow: {
      static const uint32_t bands[] = {0xe04040, 0xf0a030, 0xf0e040, 0x50c050, 0x4080e0, 0x8050c0};
      // Each band lies 2.2 pixels inside the last and is painted with dots 2.6 wide, so no gaps
      // open between them. Steps of 0.01 radians are at most 0.36 pixels on the widest arc, which
      // makes each band solid.
      for (int32_t b = 0; b < 6; b++)
        for (double a = 0; a <= 3.1416; a += 0.01)
          fillellipse(c, 32 + std::cos(a) * (26 - b * 2.2), BASE - 4 - std::sin(a) * (36 - b * 2.2), 1.3, 1.3, bands[b]);
      break;
    }
    case theme::beanstalk:
      // Each segment ends at the values the next one starts from, k + 1 in both height and sine,
      // so the stalk has no breaks. Twelve steps of 4.5 lift it from y 60 to y 6.
      for (int32_t k = 0; k < 12; k++)
        litcapsule(c, 32 + std::sin(k * 0.9) * 6, BASE - k * 4.5, 32 + std::sin((k + 1) * 0.9) * 6, BASE - (k + 1) * 4.5, 3.5, 3.5, 0x4a9a3a);
      if (hasany(n, "Castle")) drawtower(c, 32, 20, 14, 18, 0xe8ecf8, 0x8ab0e0);
      break;
    case theme::sky: drawcloud(c, 32, 40, 20, 8, 0xf0f4ff, seed); break;
    case theme::bridge:
      // Fords and ferries have no bridge deck, only stones in the water, and a ferry adds its
      // boat.
      if (hasany(n, "Ford", "Ferry")) {
        scatter(6, seed, [&](double x, double y, rng &) { drawrock(c, x, y, 6, 3, 0x9a9488, false); });
        if (hasany(n, "Ferry")) drawboat(c, 32, BASE - 8, 20, 0x7a5a3a, 0xe8e0d0);
      } else {
        litrect(c, 4, 26, 60, 32, 0x9a9488);
        for (int32_t k = 0; k < 3; k++) {
          litrect(c, 10 + k * 20, 32, 16 + k * 20, 44, 0x8a847a);
        }
        if (hasany(n, "Tower")) drawtower(c, 32, 28, 12, 24, 0x9a9488, 0x8a4030);
      }
      break;
    case theme::port:
      litrect(c, 6, BASE - 22, 40, BASE - 18, 0x7a5a3a);
      for (int32_t k = 0; k < 3; k++) litrect(c, 8 + k * 14, BASE - 18, 10 + k * 14, BASE - 8, 0x6a4a2a);
      // Ports with these words reach this scene because the port test comes before the ruins. They
      // keep the jetty and the houses but have no boat.
      if (!hasany(n, "Ruined", "Deserted")) drawboat(c, 46, BASE - 6, 20, hasany(n, "Pirate") ? 0x3a2a2a : 0x7a5a3a,
                                                    hasany(n, "Pirate") ? 0x202020 : hasany(n, "Ghost") ? 0xb0c0c8 : 0xe8e0d0);
      drawhouse(c, 14, BASE - 24, 12, 12, p.wall, p.roof);
      drawhouse(c, 28, BASE - 26, 10, 10, p.wall, p.roof);
      break;
    case theme::rockground:
      scatter(6, seed, [&](double x, double y, rng &r) {
        if (hasany(n, "Stalagmites")) litpoly(c, {x - 4, y, x, y - r.range(14, 22), x + 4, y}, 0x8a7a6a);
        else drawrock(c, x, y, r.range(7, 12), r.range(4, 7), 0x8a8276, false);
      });
      break;
    case theme::cavewall:
      // Unlike the other scenes this one fills the whole picture: every pixel is set opaque and
      // shaded by noise, so nothing of the ground shows through.
      for (int32_t y = 0; y < TERRAINSIDE; y++)
        for (int32_t x = 0; x < TERRAINSIDE; x++) {
          const double v = fractalnoise(x / 12.0, y / 12.0, 0, 3, seed);
          setpx(c, x, y, PX_OPAQUE | scale(hasany(n, "Moist") ? 0x4a5a52 : 0x5a5048, 0.6 + 0.7 * v));
        }
      break;
    case theme::lava:
      for (int32_t k = 0; k < 5; k++) fillcapsule(c, 6 + k * 12, 20 + (k % 2) * 20, 14 + k * 12, 34 + (k % 3) * 8, 2, 1, 0xf07020);
      scatter(4, seed, [&](double x, double y, rng &) { fillellipse(c, x, y - 4, 2.5, 2, 0xffd060); });
      if (t.spec & TSPEC_SMOKE) marks.push_back({30, 28, SMOKEFIRE_MARK});
      break;
    case theme::flames:
      for (int32_t k = 0; k < 4; k++) drawflame(c, 12 + k * 13, BASE - (k % 2) * 10, 12, 24);
      break;
    case theme::ash:
      scatter(6, seed, [&](double x, double y, rng &r) { drawrock(c, x, y, r.range(6, 10), 3, 0x5a5450, false); });
      // The trees are scattered with a shifted seed so that they do not start on the spots of the
      // rocks.
      scatter(3, seed + 5, [&](double x, double y, rng &) { drawdeadtree(c, x, y, 14, 0x3a3430, seed); });
      break;
    case theme::monument:
      // One theme covers very different landmarks, so the name is searched again here. Whatever
      // matches none of the words gets three standing blocks of uneven height.
      if (hasany(n, "Column", "Pillar")) {
        litrect(c, 26, BASE - 46, 38, BASE - 4, 0xd8d0c0);
        litrect(c, 22, BASE - 50, 42, BASE - 46, 0xe0d8c8);
        litrect(c, 22, BASE - 4, 42, BASE, 0xc8c0b0);
      } else if (hasany(n, "Colossus", "Statue")) {
        litrect(c, 22, BASE - 8, 42, BASE, 0x9a968e);
        litcapsule(c, 32, BASE - 10, 32, BASE - 36, 6, 5, 0xb09060);
        litellipse(c, 32, BASE - 42, 5, 5, 0xb09060);
        litcapsule(c, 36, BASE - 32, 44, BASE - 50, 2, 2, 0xb09060);
      } else if (hasany(n, "Globe")) {
        litellipse(c, 32, BASE - 22, 16, 16, 0x90d0f0);
        litrect(c, 26, BASE - 6, 38, BASE, 0x8a7a6a);
      } else if (hasany(n, "Fairy", "Idyll")) {
        // Ten steps of 0.628 radians close a full circle, squeezed to 20 by 12 so that the ring
        // seems to lie on the ground.
        for (int32_t k = 0; k < 10; k++) drawmushroom(c, 32 + std::cos(k * 0.628) * 20, 40 + std::sin(k * 0.628) * 12, 8, 0xe05050);
      } else if (hasany(n, "Mesa")) {
        litpoly(c, {6, BASE, 14, BASE - 30, 50, BASE - 30, 58, BASE}, 0xc08050);
      } else {
        for (int32_t k = 0; k < 3; k++) litrect(c, 14 + k * 14, BASE - 30 + (k % 2) * 6, 22 + k * 14, BASE, 0x8a8680);
      }
      break;
    case theme::camp:
      // Tents stand alternately on y 60 and y 48, and those farther back take the accent colour of
      // the palette.
      for (int32_t k = 0; k < 4; k++) drawtent(c, 12 + k * 13, BASE - (k % 2) * 12, 14, 14, k % 2 ? p.accent : 0xc0a070);
      if (t.spec & TSPEC_SMOKE) marks.push_back({32, 36, SMOKE_MARK});
      break;
    case theme::tribe:
      for (int32_t k = 0; k < 4; k++) drawhut(c, 12 + k * 13, BASE - (k % 2) * 12, 14, 14, hasany(n, "Spider") ? 0x6a6a6a : 0xc0a060);
      if (t.spec & TSPEC_SMOKE) marks.push_back({30, 34, SMOKE_MARK});
      break;
    case theme::pool:
      drawpond(c, 32, BASE - 14, 22, 10, hasany(n, "Mirror") ? 0xc0d0e0 : 0x4080d0);
      if (hasany(n, "Cavern")) for (int32_t k = 0; k < 3; k++) drawrock(c, 12 + k * 20, BASE, 10, 8, 0x7a7068, false);
      break;
  }
  // Outlining waits until the scene is complete, so cut edges get a line too. The marks come after
  // it, which keeps their exact colour and stops a mark above the shapes from being outlined
  // itself.
  outline(c);
  // Smoke rises from chimneys and craters: marks the map finds in the picture.
  for (const smokemark &m : marks) setpx(c, static_cast<int32_t>(m.x), static_cast<int32_t>(m.y), PX_OPAQUE | m.mark);
}

}  // namespace

// Sprite i belongs to row i, so the order of the rows must match the numbers used to look the
// pictures up. The row number also feeds the seed and the mix of trees, and inserting a row
// therefore changes the look of those after it.
trsfile terrainsprites(const std::vector<terrainrow> &terrains) {
  trsfile f;
  for (size_t i = 0; i < terrains.size(); i++) {
    canvas c = newcanvas(TERRAINSIDE, TERRAINSIDE);
    drawterrain(c, terrains[i].t, static_cast<int32_t>(i));
    f.sprites.push_back(c);
  }
  return f;
}
