/*
 * Draws a pair of pictures, at rest and attacking, for the unit templates and lays them out by
 * section in a sprite file. unitsprites works out the size and label of the sections, then calls
 * draw twice for the first template of each pair. draw gathers build, colours and gear in a look,
 * through planof, heldof and materialof, picks a drawing function by the plan and outlines the
 * result. Those functions share a frame, measure in fractions of it and paint far parts first,
 * since later shapes cover earlier ones. Random choices come from generators seeded by name and
 * row, so both poses agree.
 */
#include "unitsprites.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "scenery.h"

namespace {

constexpr double PI = 3.14159265358979;

// How a creature is built; chosen from its name, then its section's style
// and its attributes.
enum class plan {
  // The order has no effect, as the values are only named in comparisons and switches. A new value
  // without a case in draw falls through to drawstructure, whose own default draws nothing.
  humanoid, small, skeleton, ghost, mounted, quadruped, reptile, serpent, spider, insect, bird, bat, dragon, hydra,
  fish, jelly, tentacles, blob, eye, flame, wave, whirl, rockbeing, golem, machine, mirror, totem, vessel, floatweapon,
  mimic, tree, bush, mushroom, vine, kelp, wall, gate, tower, stairs, bridge, rubble, boulder, pillar, crater, cube,
  shippart, ship, house, tent, cloud
};

// heldof picks one of these from a weapon's name. Some drawing functions override the choice:
// drawmounted swaps a sword or an empty hand for a spear, and drawobject picks the weapon from the
// name of the template.
enum class held { none, sword, axe, spear, mace, staff, dagger, bow, crossbow, sling, whip };

// What lookof decides about one creature before anything is drawn. The drawing functions take it
// as const; drawmounted makes a copy to change the rider. A flag may be set that the chosen plan
// ignores: horns, for example, are read only by drawfigure, while horned animals get theirs from
// beastparts.
struct look {
  plan p = plan::humanoid;
  held weapon = held::none;
  uint32_t body = 0, skin = 0, cloth = 0, metal = 0xa8acb4, accent = 0;
  bool armour = false, helmet = false, shield = false, robe = false, crown = false, hood = false, hat = false;
  bool wings = false, featherwings = false, horns = false, tail = false, halo = false, cape = false, beard = false;
  bool female = false, ghostly = false;
  // Made from the name and the row. Spots, tentacles and the kind of tree are drawn from it, so
  // they stay the same from one pose to the other.
  uint64_t seed = 0;
};

// Case counts and parts of words match: "Bat" is found in "Battle" but not in "Wombat". Words that
// must stand alone go through hasword instead.
bool has(const std::string &n, const char *w) { return n.find(w) != std::string::npos; }
template <typename... W>
bool hasany(const std::string &n, W... w) {
  return (has(n, w) || ...);
}
// A whole word of the name, for short words that hide inside longer ones.
bool hasword(const std::string &n, const std::string &w) {
  // The search goes on after a failed match, since a later one may stand alone. For "Bat" in
  // "Battle Bat" the match at 0 is followed by a 't' and fails; the next, at 7, has a space before
  // it and ends the name. Only spaces and the ends of the name count as borders, so a hyphen does
  // not part two words.
  for (size_t at = n.find(w); at != std::string::npos; at = n.find(w, at + 1)) {
    const size_t end = at + w.size();
    if ((at == 0 || n[at - 1] == ' ') && (end == n.size() || n[end] == ' ')) return true;
  }
  return false;
}
template <typename... W>
bool haswordany(const std::string &n, W... w) {
  return (hasword(n, w) || ...);
}

plan planof(const spritesection &s, const monsterrow &r) {
  // The tests below run in order and the first match wins, so a new word must be placed with the
  // lists above and below it in mind. Words come before attributes and attributes are mixed with
  // the section's style further down, so a name can overrule both.
  const std::string n = r.m.name;
  const uint64_t spec = r.m.spec, move = r.m.move;
  // Battlefield objects and the parts of ships.
  if (s.name == "structures") {
    // Inside this section the first match wins as well: a name with both "Gate" and "Wall" becomes
    // a gate. A name that matches none of the words is taken for a part of a ship. No template of
    // this section reaches the creature tests below.
    if (hasany(n, "Gate")) return plan::gate;
    if (hasany(n, "Tower")) return plan::tower;
    if (hasany(n, "Stairs")) return plan::stairs;
    if (hasany(n, "Bridge")) return plan::bridge;
    if (hasany(n, "Rubble")) return plan::rubble;
    if (hasany(n, "Boulder", "Cliff")) return plan::boulder;
    if (hasany(n, "Pillar", "Stalagmite")) return plan::pillar;
    if (hasany(n, "Crater")) return plan::crater;
    if (hasany(n, "Cube", "Jelly", "Field", "Ice")) return plan::cube;
    if (hasany(n, "Ship", "Galleon")) return plan::ship;
    if (hasany(n, "House", "Grubhut")) return plan::house;
    if (hasany(n, "Tent")) return plan::tent;
    if (hasany(n, "Clouds")) return plan::cloud;
    if (hasany(n, "Wall", "Parapet", "Barricade", "Rampart", "Palisade")) return plan::wall;
    return plan::shippart;
  }
  if (hasany(n, "Ballista", "Catapult", "Trebuchet")) return plan::machine;
  if (hasany(n, "Mirror")) return plan::mirror;
  if (hasany(n, "Totem", "Effigy")) return plan::totem;
  if (hasany(n, "Vessel", "Pyramid of Skulls", "Monument")) return plan::vessel;
  if (hasany(n, "Dancing", "Living Bow", "Heavenly Sword", "Quills", "Tools")) return plan::floatweapon;
  if (hasany(n, "Mimic")) return plan::mimic;
  // Words for built things, which win over the section's style. Names with "Dog of" or "Brass
  // Bull" leave here as quadrupeds; the others become golems.
  if (hasany(n, "Golem", "Statue", "Guardian", "Colossus", "Juggernaut", "Terracotta", "Clockwork", "Animated Armor",
             "Sentinel", "Gargoyle", "God Vessel", "Dog of", "Brass Bull", "Crystal"))
    return hasany(n, "Dog of") ? plan::quadruped : hasany(n, "Brass Bull") ? plan::quadruped : plan::golem;
  if (hasany(n, "Living Boulder", "Earth Elemental", "Lesser Earth", "Mountains", "Earth made Flesh", "Earth Mind",
             "King of Earth", "Deeper Earth", "Stone Warrior"))
    return plan::rockbeing;
  if (hasany(n, "Phoenix", "Thunderbird", "Fire Bird", "Solar Eagle", "Roc", "Ziz", "Stymphalian", "Raven", "Crow",
             "Hawk", "Eagle", "Swan", "Macaw", "Cockatrice", "Garuda", "Turkey"))
    return plan::bird;
  // A whole word, since "Bat" as a part would also catch names with "Battle".
  if (haswordany(n, "Bat")) return plan::bat;
  // Tested before the dragons, so a name that holds both words gets the several heads of a hydra.
  if (hasany(n, "Hydra")) return plan::hydra;
  // The capital in "Orm" matters: "Worm" holds only "orm", so it passes this test and is found
  // among the serpents below.
  if (hasany(n, "Dragon", "Drake", "Wyvern", "Wyrm", "Linnorm", "Orm", "Amphiptere", "Sirrush", "Tatsu", "Dracolich"))
    return plan::dragon;
  // The exception lets a name with both a snake word and "Fiend" go on to the later tests instead
  // of losing its limbs here.
  if ((hasany(n, "Serpent", "Snake", "Worm", "Coatl", "Apophis", "Nushi") || haswordany(n, "Asp")) && !hasany(n, "Fiend"))
    return plan::serpent;
  if (hasany(n, "Spider", "Jorogumo")) return plan::spider;
  // The short words must stand alone, so that "Ant" does not catch a name with "Antler". The
  // longer ones may be part of a word.
  if (haswordany(n, "Ant", "Ants", "Bug") || hasany(n, "Beetle", "Mantis", "Locust", "Centipede", "Scorpion", "Scarab",
                                                 "Dragonfly", "Crab", "Lobster", "Omukade", "Insect"))
    return plan::insect;
  // Must stay above the blobs, whose list holds "Jelly" and would otherwise claim every jellyfish.
  if (hasany(n, "Jellyfish")) return plan::jelly;
  if (hasany(n, "Fish", "Shark", "Angler", "Olm")) return plan::fish;
  if (hasany(n, "Kraken", "Monster of the Deep", "Tentacle", "Elder Thing", "Eldritch", "Vastness", "Starspawn",
             "Thing", "Abomination of", "Void Lord", "Formless"))
    return plan::tentacles;
  if (hasany(n, "Beholder", "Eye Tyrant", "Floating Eye")) return plan::eye;
  if (hasany(n, "Slime", "Ooze", "Jelly", "Gelatinous", "Mold", "Creeping Doom")) return plan::blob;
  if (hasany(n, "Fire Elemental", "Lesser Fire", "Flame", "Desert Sun", "King of Fire", "Catharsis", "Pyriphlogos",
             "Scourge Flame", "Will o"))
    return plan::flame;
  if (hasany(n, "Water Elemental", "Lesser Water", "Waves", "Queen of the", "Thalassa", "Limne", "Bathusma"))
    return plan::wave;
  if (hasany(n, "Air Elemental", "Cloud Elemental", "Storm Elemental", "Storm Cloud", "Storms", "Thunder", "Clouds",
             "Aella", "Thuella", "Nephele", "Scourge Wind", "Wheel"))
    return plan::whirl;
  // "Lizardman" holds "Lizard", so without the exception the upright lizard folk would be drawn
  // crawling. They go on to the tests below.
  if (hasany(n, "Crocodile", "Lizard", "Salamander", "Basilisk", "Turtle", "Toad", "Frog", "Snail", "Grub", "Catoblepas",
             "Newt") &&
      !hasany(n, "Lizardman"))
    return plan::reptile;
  // "Knight" alone means a rider here. The exceptions stay on foot, and names with "Illusion" can
  // still reach the ghost test further down.
  if (hasany(n, "Knight", "Horseman", "Rider", "Lancer", "Hussar", "Cavalry", "Centaur", "Cataphract") &&
      !hasany(n, "Illusion", "Death Knight", "Demon Knight"))
    return plan::mounted;
  if (hasany(n, "Heart of the Forest", "Tree", "Woodman", "Forest Shepherd", "Star Oak", "Orchard") || haswordany(n, "Ent"))
    return plan::tree;
  if (hasany(n, "Bush", "Plant", "Cabbage", "Flower")) return plan::bush;
  if (hasany(n, "Mushroom", "Fungus", "Morel", "Blue Giant")) return plan::mushroom;
  if (hasany(n, "Kelp")) return plan::kelp;
  if (hasany(n, "Rootmonster", "Venus", "Ivy")) return plan::vine;
  // Names with "Beast" or "Animal" are let through, so that undead animals can still become
  // quadrupeds below.
  if (hasany(n, "Skeleton", "Longdead", "Bone", "Bane", "Lich", "Dust", "Carrion", "Soulless") && !hasany(n, "Beast", "Animal"))
    return plan::skeleton;
  // The attribute counts only when no word above has matched: an ethereal lancer is drawn mounted.
  // lookof still sets ghostly for it from the same attribute.
  if ((spec & SPEC_ETHEREAL) || hasany(n, "Ghost", "Wraith", "Spectral", "Phantasmal", "Illusion", "Shade", "Spirit",
                                        "Banshee", "Specter", "Sending", "Wisp"))
    return plan::ghost;
  // Animals by attribute, by section style or by name. The inner list takes out those that walk
  // upright and hands them to drawfigure.
  if ((spec & SPEC_ANIMAL) || s.style == STYLE_BEAST || hasany(n, "Wolf", "Hound", "Lion", "Boar", "Bull") || haswordany(n, "Dog")) {
    if (hasany(n, "Monkey", "Yeti", "Minotaur", "Homunculus") || haswordany(n, "Ape")) return plan::humanoid;
    return plan::quadruped;
  }
  // No word has decided so far, so the style of the section does. These four styles also win over
  // the tiny attribute, which is tested after them: a tiny creature in a flyer section is a bird,
  // not a small figure.
  if (s.style == STYLE_FLYER) return plan::bird;
  if (s.style == STYLE_BLOB) return plan::blob;
  if (s.style == STYLE_BLOCK) return plan::golem;
  if (s.style == STYLE_PLANT) return plan::bush;
  if ((spec & SPEC_TINY) || haswordany(n, "Imp") || hasany(n, "Goblin", "Hoburg", "Hobmark", "Pygmy", "Kobold", "Dwarf", "Dvala", "Burg",
                                   "Markgraf", "Markmeister", "Kaiser", "Leibwache", "Gnome"))
    return plan::small;
  (void)move;
  return plan::humanoid;
}

held heldof(const monsterrow &r, const std::vector<weapon> &weapons) {
  for (const monattack &a : r.m.weapons) {
    // A kind of 0 ends the list of attacks, so entries after it are not looked at.
    if (a.kind == 0) break;
    // A spell has no weapon to show, and a number outside the table is passed over before it is
    // used as an index. The search then goes on to the next attack.
    if (isspellkind(a.kind) || a.wnr < 0 || a.wnr >= static_cast<int64_t>(weapons.size())) continue;
    std::string w = weapons[static_cast<size_t>(a.wnr)].name;
    // Lower case lets one spelling of a word serve names such as "Great Sword" and "Broadsword".
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char &ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Must come before the bow, since "crossbow" holds "bow". A weapon that matches none of these
    // lists leaves the loop running, so the next attack may still supply one.
    if (hasany(w, "crossbow", "arbalest")) return held::crossbow;
    if (hasany(w, "bow")) return held::bow;
    if (hasany(w, "sling")) return held::sling;
    if (hasany(w, "sword", "brand", "blade", "gladius", "scimitar", "katana", "sabre", "falchion", "zweihander", "claymore"))
      return held::sword;
    if (hasany(w, "axe", "cleaver", "sickle", "scythe")) return held::axe;
    if (hasany(w, "spear", "lance", "pike", "trident", "halberd", "javelin", "glaive", "naginata", "polearm"))
      return held::spear;
    if (hasany(w, "mace", "hammer", "club", "morningstar", "flail", "tetsubo", "maul")) return held::mace;
    if (hasany(w, "staff", "rod", "wand")) return held::staff;
    if (hasany(w, "dagger", "knife", "kryss", "athame")) return held::dagger;
    if (hasany(w, "whip")) return held::whip;
  }
  return held::none;
}

// Colour words of a name tint a creature whatever its section.
uint32_t materialof(const std::string &n, uint32_t fallback) {
  // The first match wins, so the order of the lines ranks the words: "Black Iron" gives the dark
  // 0x3a3448 of "Black", not the grey of "Iron". Parts of words count, as in has.
  if (hasany(n, "Fire", "Flame", "Ember", "Magma", "Burning", "Solar", "Phoenix", "Pyri")) return 0xe05a20;
  if (hasany(n, "Frost", "Ice", "Winter", "Rime", "Snow", "Unfrozen")) return 0xa8d0f0;
  if (hasany(n, "Storm", "Thunder", "Lightning")) return 0x7080e0;
  if (hasany(n, "Shadow", "Dark", "Black", "Night", "Dusk", "Void", "Kuro")) return 0x3a3448;
  if (hasany(n, "Gold", "Golden", "Brass")) return 0xe0b840;
  if (hasany(n, "Silver")) return 0xd0d8e0;
  if (hasany(n, "Iron", "Clockwork")) return 0x8a8e96;
  if (hasany(n, "Bronze")) return 0xb07840;
  if (hasany(n, "Bone", "Longdead", "Skeleton")) return 0xe0d8c0;
  // One outer test for the stone words, then a second to set terracotta and the dark stones apart
  // from the grey of the rest.
  if (hasany(n, "Stone", "Granite", "Rock", "Onyx", "Statue", "Gargoyle", "Basalt", "Terracotta"))
    return hasany(n, "Terracotta") ? 0xb86a40 : hasany(n, "Onyx", "Basalt") ? 0x3a3a40 : 0x8a8680;
  if (hasany(n, "Crystal")) return 0x90e0f0;
  if (hasany(n, "Blood", "Red", "Aka", "Ruby")) return 0xb02020;
  if (hasany(n, "Venom", "Poison", "Bile", "Disease", "Green", "Swamp", "Bog", "Marsh")) return 0x5a8a30;
  // The space in "Ao " keeps out longer words that begin with these letters; a name that ends in
  // them does not match either.
  if (hasany(n, "Sea", "Water", "Wave", "Lake", "Deep", "Triton", "Ao ", "Sapphire")) return 0x3a8ab0;
  if (hasany(n, "Holy", "Angel", "Celestial", "Seraph", "Heavenly", "Archon", "Diamond")) return 0xf0f0e0;
  if (hasany(n, "Wood", "Oak", "Tree")) return 0x7a5a3a;
  if (hasany(n, "Clay", "Mud", "Flesh")) return 0xa07a5a;
  if (hasany(n, "Emerald")) return 0x30b060;
  // Callers pass the colour they want when the name says nothing, often a tint or the usual colour
  // of an animal.
  return fallback;
}

// A small change of colour per template, so that rows of one section differ.
uint32_t tint(uint32_t colour, uint64_t seed) {
  // A new generator on each call, so the result depends on the colour and the seed alone and both
  // poses of a template get the same tint.
  rng r{seed};
  return mix(colour, rgb(r.below(256), r.below(256), r.below(256)), 0.18);
}

look lookof(const spritesection &s, const monsterrow &r, const std::vector<weapon> &weapons, int32_t row) {
  const std::string n = r.m.name;
  look L;
  // The row goes into the hash so that two templates of one name can still differ. draw is called
  // with the same row for both poses, which keeps their looks alike.
  L.seed = hashtext(n, static_cast<uint64_t>(row));
  L.p = planof(s, r);
  L.weapon = heldof(r, weapons);
  // The draws from rr happen in a fixed sequence, skin before accent. A further draw placed
  // between them would change the accent colours.
  rng rr{L.seed};
  static const uint32_t skins[] = {0xf0c8a8, 0xd8a880, 0xb07850, 0x8a5a38};
  L.skin = skins[rr.below(4)];
  // The material in the name wins; the tinted section colour is only the fallback. Cloth below
  // ignores the name and uses the next seed, so that it does not get the same tint as the body.
  L.body = materialof(n, tint(s.colour, L.seed));
  L.cloth = tint(s.colour, L.seed + 1);
  // Without a material word the accent is random, with red from 40 to 239 and green and blue from
  // 40 to 199, which avoids near black. The result is tinted again with a seed of its own.
  L.accent = tint(materialof(n, rgb(rr.below(200) + 40, rr.below(160) + 40, rr.below(160) + 40)), L.seed + 2);
  if (s.name == "folk" || s.name == "giants") {
    // These lines all run and a later match replaces an earlier one: a "Frost Ogre" is first given
    // the green 0x7a8a5a and ends with the pale 0xc8dcf0.
    if (hasany(n, "Goblin", "Troll", "Ogre", "Bakemono", "Kappa", "Wolf Kin", "Lizardman")) L.skin = hasany(n, "Troll", "Ogre") ? 0x7a8a5a : 0x8aa04a;
    if (hasany(n, "Pale One", "Troglodyte", "Ancient")) L.skin = 0xd8d8d0;
    if (hasany(n, "Triton", "Ichtyid", "Kelpman", "Hybrid", "Deep One", "Sea", "Lake")) L.skin = 0x70a8a0;
    if (hasany(n, "Fire")) L.skin = 0xd06030;
    if (hasany(n, "Frost", "Yeti")) L.skin = 0xc8dcf0;
    if (hasany(n, "Storm")) L.skin = 0x8a9ad0;
  }
  // The commas put all three assignments under the one test, so horns and tail belong to this
  // section only. A material word in the name overrides the red or blue skin.
  if (s.name == "demons") L.skin = materialof(n, hasany(n, "Ao") ? 0x4a6ab0 : 0xb03020), L.horns = true, L.tail = true;
  if (s.name == "undead") L.skin = 0xb8b8a0;
  if (s.name == "holy") L.halo = hasany(n, "Angel", "Seraph", "Archon", "Harbinger", "Watcher", "Devata", "Siddha");
  L.female = (r.m.spec & SPEC_FEMALE) != 0;
  // Armour comes from the protection value or from the name, so a soldier with a low value is
  // still drawn in metal.
  L.armour = r.m.armor >= 4 || hasany(n, "Knight", "Guard", "Armored", "Heavy", "Warrior", "Soldier", "Defender", "Hoplite");
  // Armour brings a helmet with it; the extra names get the helmet over plain cloth.
  L.helmet = L.armour || hasany(n, "Soldier", "Spearman", "Pikeneer", "Halberdier", "Militia", "Hastatus", "Principe", "Triarius");
  L.shield = (r.m.spec & (SPEC_SHIELD | SPEC_LARGESHIELD)) != 0;
  L.robe = s.name == "mages" || hasany(n, "Priest", "Monk", "Abbot", "Shaman", "Witch", "Sage", "Oracle", "Druid",
                                      "Mage", "Magus", "Lich", "Acolyte", "Hierophant");
  // A robe goes with either a hat or a hood. In the mages section it is the hat, unless the name
  // is a monk, an abbot or a priest; robed figures of other sections get the hood.
  L.hat = s.name == "mages" && !hasany(n, "Monk", "Abbot", "Priest");
  L.hood = L.robe && !L.hat;
  // A crown also brings the cape on the next line, whose own list adds the lesser ranks.
  L.crown = hasany(n, "King", "Queen", "Emperor", "Kaiser", "Prince", "Princess", "Raja", "Lord");
  L.cape = L.crown || hasany(n, "Baron", "Captain", "Commander", "General", "Count", "Chief", "Markgraf", "Burgmeister");
  L.beard = !L.female && hasany(n, "Dwarf", "Dvala", "Dvalin", "Old", "Elder", "Sage", "Magus", "Abbot");
  // The flying attribute gives wings only to the upright builds, which drawfigure and drawgolem
  // draw. Birds, bats and dragons bring wings of their own and need no flag.
  L.wings = (r.m.move & MV_FLYING) != 0 && (L.p == plan::humanoid || L.p == plan::small || L.p == plan::golem);
  L.featherwings = s.name == "holy" || hasany(n, "Angel", "Tengu", "Harpy", "Siren");
  L.ghostly = (r.m.spec & SPEC_ETHEREAL) != 0 || L.p == plan::ghost;
  // Runs after the colours above and replaces them, so a material word in a ghost's name no longer
  // shows in its body or cloth.
  if (L.p == plan::ghost) L.body = L.cloth = hasany(n, "Illusion", "Phantasmal") ? 0xc8a8f0 : 0xc0e0e0;
  return L;
}

// The frame of a picture: width, height, the ground line and the facing.
struct frame {
  // A reference, so the canvas must outlive the frame. What the functions paint through it lands
  // in the caller's canvas.
  canvas &c;
  double w, h;
  // A share, not pixels: draw sets 0.05 for the attack and 0 otherwise. Figures multiply it by
  // their height, the other builds by the width.
  double lean;   // attack pose: shifted forward
  bool attack;
};

// ---- Held weapons ----------------------------------------------------------

void drawheld(frame &f, held wp, double hx, double hy, double size, uint32_t metal, bool raised) {
  canvas &c = f.c;
  const double s = size;
  // y grows downwards, so a negative angle points up. Raised, the direction is about (0.45,
  // -0.89), some 63 degrees above the level; at rest it is about (0.94, -0.34), some 20 degrees.
  // Staff, bow, crossbow, sling and whip do not use it and look the same in either pose.
  const double ang = raised ? -1.1 : -0.35;  // blade direction from the hand, upward and forward
  const double dx = std::cos(ang), dy = std::sin(ang);
  switch (wp) {
    case held::none: break;
    case held::sword:
      // The blade starts at the hand. With size 100 and the arm raised, it ends 34 to the right
      // and 67 above.
      litcapsule(c, hx, hy, hx + dx * s * 0.75, hy + dy * s * 0.75, s * 0.05, s * 0.02, metal);
      // (-dy, dx) is the blade's direction turned by a right angle, so the guard crosses the blade
      // at the hand whatever the angle.
      fillcapsule(c, hx - dy * s * 0.12, hy + dx * s * 0.12, hx + dy * s * 0.12, hy - dx * s * 0.12, s * 0.03, s * 0.03, 0x8a6a30);
      break;
    case held::dagger: litcapsule(c, hx, hy, hx + dx * s * 0.35, hy + dy * s * 0.35, s * 0.04, s * 0.015, metal); break;
    case held::axe: {
      const double ex = hx + dx * s * 0.7, ey = hy + dy * s * 0.7;
      fillcapsule(c, hx - dx * s * 0.1, hy - dy * s * 0.1, ex, ey, s * 0.03, s * 0.03, 0x7a5a30);
      // The head is a triangle set off along (dy, -dx), the side of the shaft that faces upwards
      // in both poses.
      litpoly(c, {ex - dx * s * 0.05, ey - dy * s * 0.05, ex + dy * s * 0.25, ey - dx * s * 0.25 + s * 0.05,
                  ex + dy * s * 0.2 - dx * s * 0.25, ey - dx * s * 0.2 - dy * s * 0.25},
              metal);
      break;
    }
    case held::spear: {
      // The shaft also runs back behind the hand. With size 100 it reaches 45 back and 90 forward,
      // and the point adds 20, which makes 155 in all.
      const double sx = hx - dx * s * 0.45, sy = hy - dy * s * 0.45, ex = hx + dx * s * 0.9, ey = hy + dy * s * 0.9;
      fillcapsule(c, sx, sy, ex, ey, s * 0.025, s * 0.025, 0x7a5a30);
      litpoly(c, {ex + dx * s * 0.2, ey + dy * s * 0.2, ex - dy * s * 0.05, ey + dx * s * 0.05, ex + dy * s * 0.05, ey - dx * s * 0.05},
              metal);
      break;
    }
    case held::mace: {
      const double ex = hx + dx * s * 0.55, ey = hy + dy * s * 0.55;
      fillcapsule(c, hx, hy, ex, ey, s * 0.03, s * 0.03, 0x6a5030);
      litellipse(c, ex, ey, s * 0.1, s * 0.1, metal);
      break;
    }
    case held::staff:
      fillcapsule(c, hx, hy + s * 0.5, hx + s * 0.08, hy - s * 0.6, s * 0.03, s * 0.025, 0x7a5a30);
      litellipse(c, hx + s * 0.08, hy - s * 0.64, s * 0.07, s * 0.07, 0x80c0ff);
      break;
    case held::bow:
      // The limbs are a row of dots. Neighbours are at most 0.0225 of the size apart and have a
      // radius of 0.025, so they overlap into a line at any size.
      for (double t = -1; t <= 1; t += 0.05)
        fillellipse(c, hx + std::cos(t) * s * 0.18 - s * 0.05, hy + std::sin(t) * s * 0.45, s * 0.025, s * 0.025, 0x8a6030);
      // The string ends where the limbs do: the sine of 1 times 0.45 is about 0.38.
      fillrect(c, hx - s * 0.06, hy - s * 0.38, hx - s * 0.04, hy + s * 0.38, 0xe0e0d0);
      break;
    case held::crossbow:
      fillcapsule(c, hx - s * 0.1, hy, hx + s * 0.35, hy - s * 0.05, s * 0.035, s * 0.035, 0x6a4a2a);
      fillcapsule(c, hx + s * 0.28, hy - s * 0.22, hx + s * 0.3, hy + s * 0.14, s * 0.025, s * 0.025, 0x8a8a8a);
      break;
    case held::sling:
      fillcapsule(c, hx, hy, hx + s * 0.1, hy - s * 0.35, s * 0.012, s * 0.012, 0x8a7050);
      fillellipse(c, hx + s * 0.1, hy - s * 0.37, s * 0.04, s * 0.04, 0x8a8680);
      break;
    case held::whip:
      // A half wave of the sine lifts the lash in the middle, and the last term lets its end sink
      // below the hand.
      for (double t = 0; t < 1; t += 0.05)
        fillellipse(c, hx + t * s * 0.6, hy - std::sin(t * PI) * s * 0.3 + t * s * 0.2, s * 0.018, s * 0.018, 0x4a3020);
      break;
  }
}

// ---- Figures ----------------------------------------------------------------

void drawwings(canvas &c, double sx, double sy, double span, uint32_t colour, bool feathered, bool raised) {
  // Height of the tips as a share of the span: with a span of 40 they stand 36 pixels above the
  // root when raised and 22 otherwise.
  const double up = raised ? 0.9 : 0.55;
  // side is -1 for the left wing and 1 for the right, which mirrors each x about the root.
  for (int32_t side = -1; side <= 1; side += 2) {
    const double tipx = sx + side * span, tipy = sy - span * up;
    if (feathered) {
      // Four feathers from the root. The first ends nearly below the tip; each further one ends
      // nearer to the body and lower, with a shade factor that falls from 1 to 0.76 so that they
      // can be told apart.
      for (int32_t k = 0; k < 4; k++) {
        const double t = k / 4.0;
        litcapsule(c, sx, sy + span * 0.05 * k, tipx - side * span * t * 0.5, tipy + span * (0.3 + 0.25 * t),
                   span * 0.12, span * 0.05, scale(colour, 1 - 0.08 * k));
      }
    } else {
      litpoly(c, {sx, sy, tipx, tipy, tipx - side * span * 0.2, sy + span * 0.1, sx + side * span * 0.5, sy + span * 0.25,
                  sx + side * span * 0.2, sy + span * 0.45},
              colour);
      // A darker bone along the upper edge, painted after the skin so that it stays visible.
      fillcapsule(c, sx, sy, tipx, tipy, span * 0.035, span * 0.02, scale(colour, 0.6));
    }
  }
}

// A standing figure in the box: feet at the bottom, facing right. scaleh is
// its height in pixels; stocky makes it shorter and broader.
void drawfigure(frame &f, const look &L, double cx, double feet, double H, bool stocky) {
  canvas &c = f.c;
  const double bw = stocky ? 1.3 : 1.0;
  // Moves the whole figure, shadow included, because every x below is taken from cx.
  cx += f.lean * H;
  const double headr = H * (stocky ? 0.11 : 0.095), heady = feet - H + headr * 1.15;
  // The body is measured from the feet. With H 100 and the normal build, the head has radius 9.5
  // with its centre about 89 above the feet, the shoulders are at about 74 and the hip at 42. The
  // stocky build has a head of 11, shoulders at about 70 and a hip at 36. drawmounted relies on
  // the 0.42 when it seats a rider.
  const double shoulder = heady + headr * 1.6, hip = feet - H * (stocky ? 0.36 : 0.42);
  // Armour replaces the cloth on torso and legs. A robe does not use these two colours, so a robed
  // figure with armour shows metal only on the arms and the helmet.
  const uint32_t torso = L.armour ? L.metal : L.cloth;
  const uint32_t legs = L.armour ? scale(L.metal, 0.85) : scale(L.cloth, 0.7);
  // Shadow, wings, cape and tail come first, so that the body painted after them stands in front.
  groundshadow(c, cx, feet - 1, H * 0.22 * bw, H * 0.05);
  if (L.wings) drawwings(c, cx - H * 0.04, shoulder + H * 0.04, H * 0.42, L.featherwings ? 0xf0f0f0 : scale(L.skin, 0.6), L.featherwings, f.attack);
  if (L.cape) litpoly(c, {cx - H * 0.1 * bw, shoulder, cx + H * 0.04, shoulder, cx - H * 0.02, feet - H * 0.1, cx - H * 0.2 * bw, feet - H * 0.08}, L.accent);
  if (L.tail) litcapsule(c, cx - H * 0.05, hip, cx - H * 0.28, feet - H * 0.15, H * 0.025, H * 0.012, L.skin);
  // Back arm, legs, body, head, front arm: far things first.
  const double handback_x = cx - H * 0.14 * bw, handback_y = hip - H * 0.02;
  // Darkened to set the far arm back from the near one. It hangs the same way in both poses; only
  // the front arm moves.
  litcapsule(c, cx - H * 0.08 * bw, shoulder + H * 0.03, handback_x, handback_y, H * 0.04 * bw, H * 0.035 * bw, scale(L.armour ? L.metal : L.skin, 0.85));
  if (!L.robe) {
    // How far each foot moves out from the hip: with H 100, 6 pixels in the attack and 3 at rest.
    const double step = f.attack ? H * 0.06 : H * 0.03;
    litcapsule(c, cx - H * 0.04 * bw, hip, cx - H * 0.06 * bw - step, feet - H * 0.03, H * 0.05 * bw, H * 0.04 * bw, scale(legs, 0.9));
    litcapsule(c, cx + H * 0.04 * bw, hip, cx + H * 0.05 * bw + step, feet - H * 0.03, H * 0.05 * bw, H * 0.04 * bw, legs);
    fillellipse(c, cx - H * 0.04 * bw - step, feet - H * 0.02, H * 0.05 * bw, H * 0.025, 0x3a2a20);
    fillellipse(c, cx + H * 0.08 * bw + step, feet - H * 0.02, H * 0.05 * bw, H * 0.025, 0x3a2a20);
    litpoly(c, {cx - H * 0.13 * bw, shoulder, cx + H * 0.13 * bw, shoulder, cx + H * 0.1 * bw, hip + H * 0.02, cx - H * 0.1 * bw, hip + H * 0.02}, torso);
    fillrect(c, cx - H * 0.1 * bw, hip - H * 0.035, cx + H * 0.1 * bw, hip, scale(L.accent, 0.7));
  } else {
    // The robe widens from the shoulders to the ground and takes the place of legs, feet, torso
    // and belt. A robed figure thus shows the attack only in its lean and its front arm.
    litpoly(c, {cx - H * 0.1 * bw, shoulder, cx + H * 0.1 * bw, shoulder, cx + H * 0.17 * bw, feet - H * 0.01,
                cx - H * 0.17 * bw, feet - H * 0.01},
            L.cloth);
    fillcapsule(c, cx, shoulder + H * 0.05, cx, feet - H * 0.02, H * 0.015, H * 0.03, scale(L.accent, 0.9));
  }
  if (L.armour && !L.robe) fillrect(c, cx - H * 0.11 * bw, shoulder, cx + H * 0.11 * bw, shoulder + H * 0.04, scale(L.metal, 1.2));
  // Head: hair behind the face.
  if (!L.horns && !L.helmet && !L.hood && !L.ghostly) {
    // The hair sits slightly behind and above the face, which covers all but its rim. Horned,
    // helmeted, hooded and ghostly heads go without; under a hat the hair still shows.
    litellipse(c, cx - headr * 0.25, heady - headr * 0.3, headr, headr * 0.85, L.female ? 0xa06030 : 0x5a3a20);
    if (L.female) litcapsule(c, cx - headr * 0.7, heady - headr * 0.3, cx - headr * 0.9, heady + headr * 1.5, headr * 0.4, headr * 0.3, 0xa06030);
  }
  litellipse(c, cx + headr * 0.12, heady + headr * 0.08, headr * 0.85, headr * 0.9, L.skin);
  if (L.ghostly) {
    fillrect(c, cx + headr * 0.2, heady - headr * 0.2, cx + headr * 0.55, heady + headr * 0.05, 0x203040);
  } else {
    // A figure faces right and shows one eye, a single pixel. setpx is given the opaque bit along
    // with the colour, unlike the fill functions, which are called with the bare colour.
    setpx(c, static_cast<int32_t>(cx + headr * 0.45), static_cast<int32_t>(heady - headr * 0.1), PX_OPAQUE | 0x201810);
  }
  if (L.beard) litpoly(c, {cx - headr * 0.5, heady + headr * 0.2, cx + headr * 0.9, heady + headr * 0.2, cx + headr * 0.2, heady + headr * 1.6}, 0x8a7a6a);
  // At most one head covering is drawn: a helmet wins over a hat and a hat over a hood. The brim
  // of the helmet hides the eye set above, and the dark slit takes its place.
  if (L.helmet) {
    litellipse(c, cx, heady - headr * 0.25, headr * 1.05, headr * 0.85, L.metal);
    fillrect(c, cx - headr * 1.05, heady - headr * 0.25, cx + headr * 1.05, heady + headr * 0.05, L.metal);
    fillrect(c, cx + headr * 0.15, heady - headr * 0.15, cx + headr * 0.7, heady - headr * 0.02, 0x151515);
  } else if (L.hat) {
    litpoly(c, {cx - headr * 1.5, heady - headr * 0.5, cx + headr * 1.5, heady - headr * 0.5, cx + headr * 0.2, heady - headr * 3.2}, L.cloth);
  } else if (L.hood) {
    // The hood covers the whole head, so a smaller face is laid back on top of it, dark for
    // ghostly figures.
    litellipse(c, cx - headr * 0.2, heady - headr * 0.2, headr * 1.15, headr * 1.1, L.cloth);
    litellipse(c, cx + headr * 0.2, heady + headr * 0.05, headr * 0.75, headr * 0.8, L.ghostly ? 0x203040 : scale(L.skin, 0.8));
  }
  // Comes after the helmet so that the horns stand out in front of it. The crown below follows for
  // the same reason, and a crowned figure in a helmet shows both.
  if (L.horns) {
    litcapsule(c, cx - headr * 0.5, heady - headr * 0.7, cx - headr * 1.0, heady - headr * 1.8, headr * 0.25, headr * 0.08, 0xe8e0c8);
    litcapsule(c, cx + headr * 0.5, heady - headr * 0.7, cx + headr * 0.9, heady - headr * 1.8, headr * 0.25, headr * 0.08, 0xe8e0c8);
  }
  if (L.crown) {
    fillrect(c, cx - headr * 0.8, heady - headr * 1.15, cx + headr * 0.8, heady - headr * 0.75, 0xf0c830);
    for (int32_t k = -1; k <= 1; k++) fillpoly(c, {cx + k * headr * 0.6 - headr * 0.2, heady - headr * 1.1, cx + k * headr * 0.6, heady - headr * 1.6, cx + k * headr * 0.6 + headr * 0.2, heady - headr * 1.1}, 0xf0c830);
  }
  // 32 small dots along a flat ellipse, three times as wide as it is high, so that the ring seems
  // to hover above the head.
  if (L.halo) for (double a = 0; a < 2 * PI; a += 0.2) fillellipse(c, cx + std::cos(a) * headr * 0.9, heady - headr * 1.5 + std::sin(a) * headr * 0.3, 0.8, 0.8, 0xfff080);
  // Shield on the back arm, in front of the body.
  if (L.shield) litellipse(c, cx - H * 0.08 * bw, hip - H * 0.08, H * 0.09 * bw, H * 0.13, L.accent);
  // Front arm with the weapon; raised forward in the attack pose.
  const double sx = cx + H * 0.08 * bw, sy = shoulder + H * 0.03;
  // In the attack the hand is 16 in front of the shoulder joint and 6 above it, for H 100 and the
  // normal build; at rest it is 7 in front and 4 above the hip.
  const double hx = sx + H * (f.attack ? 0.16 : 0.07) * bw, hy = f.attack ? sy - H * 0.06 : hip - H * 0.04;
  // The weapon comes before the arm, so that the end of the arm covers the grip.
  drawheld(f, L.weapon, hx, hy, H * 0.55, L.weapon == held::staff ? 0x80c0ff : 0xd8dce4, f.attack);
  litcapsule(c, sx, sy, hx, hy, H * 0.042 * bw, H * 0.035 * bw, L.armour ? L.metal : L.skin);
}

void drawskeleton(frame &f, const look &L, double cx, double feet, double H) {
  canvas &c = f.c;
  // The proportions are close to those of drawfigure, with thin strokes in place of filled shapes.
  // Wings, cape, tail and beard are not drawn here even if the look has them.
  cx += f.lean * H;
  const uint32_t bone = 0xe8e0c8;
  const double headr = H * 0.08, heady = feet - H + headr * 1.2, shoulder = heady + headr * 1.5, hip = feet - H * 0.42;
  groundshadow(c, cx, feet - 1, H * 0.2, H * 0.05);
  for (int32_t side = -1; side <= 1; side += 2) {
    fillcapsule(c, cx + side * H * 0.04, hip, cx + side * H * 0.06, feet - H * 0.03, H * 0.02, H * 0.018, bone);
    fillcapsule(c, cx + side * H * 0.09, shoulder, cx + side * H * 0.13, hip, H * 0.02, H * 0.018, bone);
  }
  fillcapsule(c, cx, shoulder, cx, hip, H * 0.025, H * 0.02, bone);
  // With H 100 the four ribs lie 0, 4.5, 9 and 13.5 below the shoulders, in the upper half of a
  // spine about 36 long.
  for (int32_t k = 0; k < 4; k++) fillcapsule(c, cx - H * 0.08, shoulder + k * H * 0.045, cx + H * 0.08, shoulder + k * H * 0.045, H * 0.012, H * 0.012, bone);
  fillcapsule(c, cx - H * 0.07, hip, cx + H * 0.07, hip, H * 0.02, H * 0.02, bone);
  litellipse(c, cx, heady, headr, headr * 1.05, bone);
  fillellipse(c, cx + headr * 0.35, heady - headr * 0.1, headr * 0.25, headr * 0.28, 0x201010);
  // One cap serves for both: gold with a crown, else the metal of the helmet.
  if (L.helmet || L.crown) litellipse(c, cx, heady - headr * 0.4, headr * 1.05, headr * 0.7, L.crown ? 0xd0b040 : L.metal);
  // Painted over the bones, so the ribs, the spine and the hips disappear beneath it.
  if (L.robe) litpoly(c, {cx - H * 0.1, shoulder, cx + H * 0.1, shoulder, cx + H * 0.15, feet - H * 0.05, cx - H * 0.15, feet - H * 0.05}, L.cloth);
  if (L.shield) litellipse(c, cx - H * 0.1, hip - H * 0.08, H * 0.08, H * 0.12, L.accent);
  const double hx = cx + H * (f.attack ? 0.22 : 0.14), hy = f.attack ? shoulder - H * 0.05 : hip;
  drawheld(f, L.weapon, hx, hy, H * 0.55, 0xb0b0a8, f.attack);
  // The arm that holds the weapon, painted last so that the hand closes over the grip.
  fillcapsule(c, cx + H * 0.08, shoulder, hx, hy, H * 0.02, H * 0.018, bone);
}

void drawghost(frame &f, const look &L, double cx, double H) {
  canvas &c = f.c;
  cx += f.lean * H;
  // Measured from the bottom of the frame, as no ground line is passed in. draw gives at most 0.98
  // of the frame's height as H, so the top stays at least 2 pixels inside.
  const double top = f.h - H * 0.98 + 2, headr = H * 0.11;
  // A body that thins to a wisp instead of legs, and no shadow.
  for (int32_t k = 0; k < 12; k++) {
    // t runs from 0 at the chest to 1 at the tail. The half width shrinks from 0.15 to 0.04 of H,
    // while the sway grows with t, so the upper end keeps still under the head. The attack shifts
    // the wave by 1.5 and bends the tail another way.
    const double t = k / 11.0, y = top + headr * 2 + t * H * 0.72;
    const double wdt = H * (0.15 - 0.11 * t), sway = std::sin(t * 5 + (f.attack ? 1.5 : 0)) * H * 0.06 * t;
    fillellipse(c, cx + sway - t * H * 0.08, y, wdt, H * 0.05, mix(L.body, 0x6a7a8a, t * 0.6));
  }
  litellipse(c, cx, top + headr * 1.1, headr, headr * 1.1, L.body);
  fillellipse(c, cx + headr * 0.35, top + headr, headr * 0.2, headr * 0.3, 0x102030);
  fillellipse(c, cx - headr * 0.1, top + headr, headr * 0.18, headr * 0.28, 0x102030);
  const double hx = cx + H * (f.attack ? 0.24 : 0.15), hy = top + H * (f.attack ? 0.2 : 0.38);
  litcapsule(c, cx + H * 0.06, top + headr * 2.6, hx, hy, H * 0.035, H * 0.02, L.body);
  drawheld(f, L.weapon, hx, hy, H * 0.5, 0xd0e8f0, f.attack);
  if (L.crown) fillrect(c, cx - headr * 0.8, top, cx + headr * 0.8, top + headr * 0.4, 0xe0d070);
}

// ---- Animals ----------------------------------------------------------------

struct beastparts {
  // Shares of the frame: legs and head radius of its height, half the body length of its width.
  // The neck is used with both and moves the head forward and up. beastof fills these four by
  // position, so their order must stay as it is.
  double legh = 0.3, bodylen = 0.32, neck = 0.1, headr = 0.1;
  bool antlers = false, horns = false, tusks = false, trunk = false, mane = false, stripes = false, spots = false;
  bool longears = false, shell = false, humpt = false;
  uint32_t colour = 0x8a6a40;
};

beastparts beastof(const std::string &n, uint32_t colour) {
  // Every line below is tried, so one name can collect several features, and a later colour
  // replaces an earlier one.
  beastparts b;
  b.colour = colour;
  if (hasany(n, "Wolf", "Dog", "Hound", "Hyena", "Fox", "Kitsune", "Tanuki", "Mujina")) b.colour = materialof(n, hasany(n, "Hyena") ? 0xa08850 : 0x7a7068);
  // Assigning a braced list replaces the whole struct: legs 0.22, body 0.34, neck 0.06, head 0.12,
  // with everything else back at its default. The colour must therefore be set after it. The
  // elephant's line works in the same way and clears features found earlier.
  if (hasany(n, "Bear")) b = {0.22, 0.34, 0.06, 0.12}, b.colour = materialof(n, 0x5a3a24);
  if (hasany(n, "Boar")) b.tusks = true, b.legh = 0.2, b.colour = materialof(n, 0x5a4030);
  if (hasany(n, "Deer", "Moose", "Stag")) b.antlers = true, b.legh = 0.36, b.colour = materialof(n, 0x9a6a40);
  if (hasany(n, "Goat", "Mouflon", "Bull", "Cow", "Catoblepas")) b.horns = true, b.colour = materialof(n, hasany(n, "Goat") ? 0xd8d0c0 : 0x6a4a30);
  if (hasany(n, "Horse", "Donkey", "Pegasus", "Hippocampus")) b.legh = 0.38, b.neck = 0.16, b.mane = true, b.colour = materialof(n, hasany(n, "Pegasus") ? 0xf0f0f0 : 0x8a5a30);
  if (hasany(n, "Lion", "Leogryph", "Manticore", "Chimaera", "Sphinx", "Dracolion")) b.mane = true, b.colour = materialof(n, 0xc89040);
  // Tiger, jaguar, elephant and camel take a fixed colour, whatever material word the name holds.
  if (hasany(n, "Tiger")) b.stripes = true, b.colour = 0xe08030;
  if (hasany(n, "Jaguar", "Ozelotl", "Balam")) b.spots = true, b.colour = 0xd0a040;
  // A whole word, since "Cat" would also be found in "Catoblepas", which has its line above.
  if (haswordany(n, "Cat") || hasany(n, "Bakeneko")) b.colour = materialof(n, 0x3a3a3a), b.legh = 0.22;
  if (haswordany(n, "Rat") || hasany(n, "Rabbit")) b.legh = 0.14, b.longears = hasany(n, "Rabbit"), b.colour = materialof(n, hasany(n, "Rabbit") ? 0xc0a888 : 0x6a5a50);
  if (hasany(n, "Elephant")) b = {0.34, 0.34, 0.02, 0.16}, b.trunk = true, b.tusks = true, b.colour = 0x8a8a8a;
  if (hasany(n, "Camel")) b.humpt = true, b.legh = 0.4, b.neck = 0.18, b.colour = 0xc8a068;
  if (hasany(n, "Cave Cow", "Uba")) b.horns = true, b.colour = 0x8a8078;
  if (hasany(n, "Monster", "Beast", "Bull", "Urmahl")) b.horns = true;
  return b;
}

void drawquadruped(frame &f, const look &L, const std::string &n) {
  canvas &c = f.c;
  // Lengths follow the box's height, so that a wide box holds a longer
  // animal of the same build rather than a stretched one.
  const double w = std::min(f.w, f.h * 1.5), h = f.h;
  const beastparts b = beastof(n, L.body);
  const double ground = h * 0.95, legh = h * b.legh;
  // The middle is taken from the true width of the box, not the limited w, so the animal does not
  // slip to the left in a wide box. With h 100 and legs of 0.3 the body's centre lies at 53 and
  // its underside at 68.
  const double bx = f.w * 0.46 + f.lean * w, by = ground - legh - h * 0.12, rx = w * b.bodylen, ry = h * 0.15;
  groundshadow(c, bx, ground - 1, rx * 1.1, h * 0.05);
  const uint32_t col = b.colour;
  // Far legs, body, near legs.
  for (int32_t k = 0; k < 2; k++) {
    // k 0 is the hind leg and 1 the front leg. The far pair is shifted a little and darker than
    // the near pair; both start inside the body, which hides the joint of the far ones.
    const double lx = bx + (k ? rx * 0.6 : -rx * 0.65) + w * 0.03;
    // Only the front leg reaches out in the attack, as with the near pair below.
    litcapsule(c, lx, by + ry * 0.4, lx + (f.attack && k ? w * 0.05 : 0), ground - 2, w * 0.045, w * 0.03, scale(col, 0.75));
  }
  // Under a rider the tail hangs lower, 0.8 of the body's half height below its centre instead of
  // 0.3.
  litcapsule(c, bx - rx * 0.9, by - ry * 0.2, bx - rx * 1.35, by + ry * (L.p == plan::mounted ? 0.8 : 0.3), h * 0.025, h * 0.012, scale(col, 0.9));
  litellipse(c, bx, by, rx, ry, col);
  if (b.humpt) litellipse(c, bx, by - ry * 0.9, rx * 0.35, ry * 0.6, col);
  if (b.stripes)
    for (int32_t k = -3; k <= 3; k++) fillcapsule(c, bx + k * rx * 0.22, by - ry * 0.8, bx + k * rx * 0.22 - rx * 0.08, by + ry * 0.3, 0.8, 0.5, 0x2a1a10);
  if (b.spots) {
    // Seeded afresh, so both poses have the spots in the same places. The ranges keep the centre
    // of a spot within the body's ellipse, since 0.8 squared plus 0.6 squared is 1.
    rng r{L.seed};
    for (int32_t k = 0; k < 8; k++) fillellipse(c, bx + r.range(-0.8, 0.8) * rx, by + r.range(-0.6, 0.5) * ry, w * 0.02, h * 0.015, 0x3a2a10);
  }
  for (int32_t k = 0; k < 2; k++) {
    const double lx = bx + (k ? rx * 0.55 : -rx * 0.6);
    const double reach = f.attack && k ? w * 0.08 : 0;
    litcapsule(c, lx, by + ry * 0.4, lx + reach, ground - 1, w * 0.05, w * 0.035, col);
  }
  // Neck and head, lower and further forward in the attack pose.
  const double hx = bx + rx + w * b.neck * 0.8 + (f.attack ? w * 0.05 : 0);
  const double hy = by - ry * 0.8 - h * b.neck + (f.attack ? h * 0.08 : 0);
  const double hr = h * b.headr;
  // Joins the body to the head. The head is painted later and covers the upper end.
  litcapsule(c, bx + rx * 0.7, by - ry * 0.3, hx - hr * 0.3, hy, ry * 0.6, hr * 0.7, col);
  // The length of the neck tells the two manes apart: a horse with 0.16 gets a crest along the
  // neck, a lion with the default of 0.1 gets a ruff, which the head then covers in the middle.
  if (b.mane && b.neck > 0.12) litcapsule(c, bx + rx * 0.6, by - ry * 1.0, hx - hr * 0.5, hy - hr * 0.6, hr * 0.35, hr * 0.3, scale(col, 0.55));
  else if (b.mane) litellipse(c, hx - hr * 0.6, hy + hr * 0.2, hr * 1.2, hr * 1.3, scale(col, 0.7));
  litellipse(c, hx, hy, hr * 1.05, hr * 0.85, col);
  litellipse(c, hx + hr * 0.9, hy + hr * 0.25, hr * 0.55, hr * 0.45, scale(col, 0.95));
  fillellipse(c, hx + hr * 1.35, hy + hr * 0.1, hr * 0.14, hr * 0.12, 0x201010);
  setpx(c, static_cast<int32_t>(hx + hr * 0.3), static_cast<int32_t>(hy - hr * 0.25), PX_OPAQUE | 0x101010);
  if (b.longears) {
    litcapsule(c, hx - hr * 0.2, hy - hr * 0.6, hx - hr * 0.5, hy - hr * 2.2, hr * 0.25, hr * 0.2, col);
  } else {
    fillpoly(c, {hx - hr * 0.6, hy - hr * 0.5, hx - hr * 0.2, hy - hr * 0.6, hx - hr * 0.55, hy - hr * 1.3}, scale(col, 0.8));
  }
  if (b.antlers)
    for (int32_t k = 0; k < 3; k++) {
      // The three tines fan out from nearly one point: they end 0.8 and 0.3 head radii behind
      // their start, and the third 0.2 in front of it.
      const double ax = hx - hr * 0.3 + k * hr * 0.1, ay = hy - hr * 0.7;
      fillcapsule(c, ax, ay, ax - hr * (0.8 - k * 0.5), ay - hr * 1.6, 0.9, 0.6, 0xd8c8a0);
    }
  if (b.horns) {
    // Two strokes make one curved horn: the first goes back and up, the second starts at its end
    // and bends forward again, growing thinner.
    litcapsule(c, hx - hr * 0.3, hy - hr * 0.6, hx - hr * 0.9, hy - hr * 1.3, hr * 0.22, hr * 0.08, 0xe0d8c0);
    litcapsule(c, hx - hr * 0.9, hy - hr * 1.3, hx - hr * 0.3, hy - hr * 1.8, hr * 0.08, hr * 0.04, 0xe0d8c0);
  }
  if (b.tusks) litcapsule(c, hx + hr * 1.2, hy + hr * 0.5, hx + hr * 1.6, hy - hr * 0.1, hr * 0.12, hr * 0.05, 0xf0ece0);
  if (b.trunk) litcapsule(c, hx + hr * 1.2, hy + hr * 0.4, hx + hr * 1.5, hy + hr * 2.4, hr * 0.3, hr * 0.18, col);
  if (L.wings || hasany(n, "Pegasus", "Gryph", "Leogryph", "Manticore", "Winged"))
    drawwings(c, bx - rx * 0.1, by - ry * 0.6, w * 0.28, hasany(n, "Pegasus") ? 0xf8f8f8 : scale(col, 0.85), true, f.attack);
}

void drawmounted(frame &f, const look &L, const std::string &n) {
  const bool centaur = hasany(n, "Centaur");
  // The mount gets a plain animal name in place of n, so the words of the rider's name change
  // neither its parts nor its colour. It has the usual brown of a horse or boar.
  drawquadruped(f, L, centaur ? "Horse" : hasany(n, "Hog") ? "Boar" : "Horse");
  // The rider (or the centaur's upper body) sits on the middle of the back:
  // drawn apart, cut at the hip and laid over the mount.
  const double riderh = f.h * 0.66, back = f.h * 0.95 - f.h * 0.38 - f.h * 0.12 - f.h * 0.1;
  // A copy, because L is const and the caller's look must stay as it is.
  look rider = L;
  // Robe, cape and shield are left off, as the figure is cut at the hip. A rider gets armour and
  // helmet whatever the template has; a centaur keeps what lookof chose.
  rider.robe = rider.cape = rider.shield = false;
  if (!centaur) rider.armour = rider.helmet = true;
  if (rider.weapon == held::none || rider.weapon == held::sword) rider.weapon = held::spear;
  // Same size as the frame's canvas, so positions carry over unchanged and the blit goes to 0, 0.
  // Drawing the rider straight onto the mount would make it impossible to remove the legs without
  // harming the mount.
  canvas top = newcanvas(f.c.w, f.c.h);
  frame rf{top, f.w, f.h, f.lean, f.attack};
  const double hipshare = 0.42;
  // drawfigure puts the hip 0.42 of the height above the feet. In a frame 100 high the back line
  // is at 35 and the rider is 66 tall, so feet at about 62.7 bring the hip to 35. hipshare must
  // follow the hip factor in drawfigure. A centaur's body sits further forward, at the neck of the
  // horse.
  drawfigure(rf, rider, f.w * (centaur ? 0.62 : 0.46), back + riderh * hipshare, riderh, false);
  // Removes the legs and also the ground shadow that drawfigure painted, which would otherwise lie
  // across the mount.
  clearrect(top, 0, back + 1, f.w, f.h);
  blit(f.c, top, 0, 0);
}

void drawreptile(frame &f, const std::string &n) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, ground = h * 0.92, bx = w * 0.48 + f.lean * w;
  const uint32_t col = materialof(n, hasany(n, "Frog", "Toad") ? 0x5a9a3a : hasany(n, "Snail") ? 0xb09070 : 0x5a7a3a);
  groundshadow(c, bx, ground, w * 0.4, h * 0.05);
  // Snails and frogs have bodies of their own and return early. Apart from the lean, their attack
  // looks the same as their rest.
  if (hasany(n, "Snail")) {
    litellipse(c, bx, ground - h * 0.06, w * 0.38, h * 0.07, 0xb8a890);
    // Three ellipses in one place, each smaller and darker than the one before, give the coil of
    // the shell.
    for (int32_t k = 0; k < 3; k++) litellipse(c, bx - w * 0.05, ground - h * 0.3, w * (0.25 - k * 0.07), h * (0.22 - k * 0.06), scale(col, 1 - k * 0.12));
    fillcapsule(c, bx + w * 0.32, ground - h * 0.1, bx + w * 0.38, ground - h * 0.28, 1, 1, 0xb8a890);
    return;
  }
  if (hasany(n, "Frog", "Toad")) {
    litellipse(c, bx, ground - h * 0.2, w * 0.3, h * 0.2, col);
    litcapsule(c, bx - w * 0.2, ground - h * 0.1, bx - w * 0.3, ground - 1, w * 0.07, w * 0.05, scale(col, 0.85));
    litellipse(c, bx + w * 0.18, ground - h * 0.4, w * 0.07, h * 0.07, col);
    fillellipse(c, bx + w * 0.2, ground - h * 0.42, w * 0.03, h * 0.03, 0x101010);
    return;
  }
  // Painted before the body, which covers its lower part: the shell reaches 0.34 of the height
  // above the ground, the body only 0.22.
  if (hasany(n, "Turtle")) litellipse(c, bx, ground - h * 0.18, w * 0.3, h * 0.16, 0x6a5a30);
  litcapsule(c, bx - w * 0.1, ground - h * 0.12, bx - w * 0.46, ground - h * 0.05, h * 0.08, h * 0.015, col);
  litellipse(c, bx, ground - h * 0.13, w * 0.25, h * 0.09, col);
  for (int32_t k = 0; k < 2; k++) litcapsule(c, bx + (k ? w * 0.15 : -w * 0.15), ground - h * 0.1, bx + (k ? w * 0.2 : -w * 0.1), ground - 1, h * 0.04, h * 0.03, scale(col, 0.85));
  const double hx = bx + w * 0.3 + (f.attack ? w * 0.06 : 0), hy = ground - h * 0.15;
  litellipse(c, hx, hy, w * 0.1, h * 0.06, col);
  // An open mouth in front of the head, shown in the attack only.
  if (f.attack) fillpoly(c, {hx + w * 0.02, hy, hx + w * 0.12, hy - h * 0.03, hx + w * 0.12, hy + h * 0.04}, 0x801010);
  setpx(c, static_cast<int32_t>(hx + w * 0.03), static_cast<int32_t>(hy - h * 0.03), PX_OPAQUE | 0xf0e040);
}

void drawserpent(frame &f, const look &L, const std::string &n) {
  canvas &c = f.c;
  const double w = f.w, h = f.h;
  const uint32_t col = materialof(n, L.body);
  // At least 2 pixels, so that a snake in a low box does not vanish: at 0.06 a height of 30 would
  // give only 1.8.
  const double thick = std::max(2.0, h * (hasany(n, "Worm", "Apophis") ? 0.09 : 0.06));
  double px = w * 0.1, py = h * 0.8;
  groundshadow(c, w * 0.5, h * 0.9, w * 0.42, h * 0.05);
  // 24 short pieces from the tail to the head, each starting where the last one ended. They follow
  // a wave of 1.3 periods and thicken from 0.4 to the full thickness. In the last fifth the body
  // rises, by 0.36 of the height at the end, which puts the head at about 0.31 from the top.
  for (int32_t k = 1; k <= 24; k++) {
    const double t = k / 24.0;
    // The lean is multiplied by t, so the tail stays in place and the head strikes forward.
    const double x = w * (0.1 + 0.7 * t) + f.lean * w * t, y = h * (0.78 - 0.12 * std::sin(t * 2.6 * PI)) - (t > 0.8 ? (t - 0.8) * h * 1.8 : 0);
    // k % 4 < 2 changes the shade every two pieces, which gives the bands.
    litcapsule(c, px, py, x, y, thick * (0.4 + 0.6 * t), thick * (0.4 + 0.6 * t), k % 4 < 2 ? col : scale(col, 0.85));
    px = x, py = y;
  }
  litellipse(c, px + thick * 0.6, py, thick * 1.5, thick * 1.1, col);
  setpx(c, static_cast<int32_t>(px + thick), static_cast<int32_t>(py - thick * 0.4), PX_OPAQUE | 0xf0e040);
  if (f.attack) fillcapsule(c, px + thick * 2, py + thick * 0.2, px + thick * 3.2, py + thick * 0.5, 0.5, 0.5, 0xd02020);
  if (hasany(n, "Coatl", "Plumed") || (L.wings)) drawwings(c, w * 0.5, h * 0.55, w * 0.25, 0x40c080, true, f.attack);
}

void drawinsect(frame &f, const look &L, const std::string &n, bool spider) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, ground = h * 0.92, bx = w * 0.45 + f.lean * w;
  const uint32_t col = materialof(n, hasany(n, "Golden") ? 0xd0a030 : hasany(n, "Fire") ? 0xb03010 : L.body);
  groundshadow(c, bx, ground, w * 0.42, h * 0.05);
  // Legs in the picture, not on the animal: a spider shows four and an insect three.
  const int32_t legs = spider ? 4 : 3;
  for (int32_t k = 0; k < legs; k++) {
    // lx is where the leg leaves the body and kx shifts the knee away from it. The first stroke
    // goes up to the knee, the second down to the ground.
    const double lx = bx - w * 0.1 + k * w * 0.1, kx = lx + (k - legs / 2.0) * w * 0.08;
    fillcapsule(c, lx, ground - h * 0.2, kx - w * 0.04, ground - h * 0.38, 1, 0.8, scale(col, 0.7));
    fillcapsule(c, kx - w * 0.04, ground - h * 0.38, kx - w * 0.12 + k * w * 0.06, ground, 0.8, 0.6, scale(col, 0.7));
  }
  if (hasany(n, "Scorpion")) {
    double px = bx - w * 0.25, py = ground - h * 0.2;
    for (int32_t k = 1; k <= 8; k++) {
      // The angle goes from about 1.1 to 1.9 pi, where the sine is negative, so the tail rises,
      // arches over the back and comes down in front. The last point is left in px and py, where
      // the sting is set.
      const double a = PI * (1 + k / 8.0 * 0.9);
      const double x = bx - w * 0.25 + std::cos(a) * w * 0.2 - w * 0.05, y = ground - h * 0.35 + std::sin(a) * h * 0.3;
      litcapsule(c, px, py, x, y, h * 0.04, h * 0.035, col);
      px = x, py = y;
    }
    fillpoly(c, {px, py, px + w * 0.08, py + h * 0.02, px + w * 0.02, py + h * 0.08}, 0x201010);
  }
  if (spider) {
    litellipse(c, bx - w * 0.12, ground - h * 0.28, w * 0.22, h * 0.18, col);
    if (hasany(n, "Black", "Dark")) fillellipse(c, bx - w * 0.12, ground - h * 0.3, w * 0.05, h * 0.05, 0xc02020);
    litellipse(c, bx + w * 0.14, ground - h * 0.24, w * 0.1, h * 0.09, scale(col, 0.9));
  } else {
    // The pieces are spread evenly over 0.44 of the width: five lie 0.11 apart with a half width
    // of 0.14, three lie 0.22 apart with about 0.21, so neighbours overlap. segs must be at least
    // 2, because the spacing divides by segs - 1.
    const int32_t segs = hasany(n, "Centipede", "Omukade") ? 5 : 3;
    for (int32_t k = 0; k < segs; k++)
      litellipse(c, bx - w * 0.22 + k * w * 0.44 / (segs - 1), ground - h * 0.25, w * (0.5 / segs + 0.04), h * 0.11, scale(col, 1 - 0.05 * k));
    if (hasany(n, "Mantis")) litcapsule(c, bx + w * 0.2, ground - h * 0.3, bx + w * 0.32, ground - h * 0.62, h * 0.04, h * 0.03, col);
    // The claw moves forward in the attack, a little further than the head does.
    if (hasany(n, "Crab", "Lobster", "Scorpion"))
      litellipse(c, bx + w * 0.32 + (f.attack ? w * 0.05 : 0), ground - h * 0.32, w * 0.08, h * 0.06, col);
    if (hasany(n, "Locust", "Dragonfly", "Beetle", "Scarab") || L.wings)
      for (int32_t k = 0; k < 2; k++)
        fillellipse(c, bx - w * 0.05 - k * w * 0.08, ground - h * (0.42 + (f.attack ? 0.08 : 0)), w * 0.2, h * 0.06, 0xd0e0e8);
  }
  const double hx = bx + w * (spider ? 0.24 : 0.28) + (f.attack ? w * 0.04 : 0), hy = ground - h * 0.26;
  litellipse(c, hx, hy, w * 0.06, h * 0.06, scale(col, 0.85));
  setpx(c, static_cast<int32_t>(hx + w * 0.03), static_cast<int32_t>(hy - h * 0.02), PX_OPAQUE | 0xe02020);
  if (haswordany(n, "Ant") || hasany(n, "Beetle")) fillcapsule(c, hx, hy - h * 0.04, hx + w * 0.1, hy - h * 0.16, 0.5, 0.5, scale(col, 0.7));
}

void drawbird(frame &f, const look &L, const std::string &n) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, bx = w * 0.48 + f.lean * w, by = h * 0.55;
  // Colour by material first; the species below then replace it, so a raven stays black whatever
  // else its name holds.
  uint32_t col = materialof(n, L.body);
  if (hasany(n, "Raven", "Crow", "Black Hawk")) col = 0x2a2a30;
  if (hasany(n, "Swan")) col = 0xf0f0f0;
  if (hasany(n, "Macaw")) col = 0x3060d0;
  groundshadow(c, bx, h * 0.94, w * 0.25, h * 0.04);
  // Behind the body, with the tips raised for the attack.
  drawwings(c, bx - w * 0.05, by - h * 0.05, w * 0.42, scale(col, 0.9), true, f.attack);
  litellipse(c, bx, by, w * 0.2, h * 0.13, col);
  litpoly(c, {bx - w * 0.15, by, bx - w * 0.38, by - h * 0.05, bx - w * 0.36, by + h * 0.08}, scale(col, 0.85));
  const double hx = bx + w * 0.2, hy = by - h * 0.14;
  litellipse(c, hx, hy, w * 0.09, h * 0.08, col);
  fillpoly(c, {hx + w * 0.07, hy - h * 0.02, hx + w * 0.2, hy + h * 0.02, hx + w * 0.07, hy + h * 0.04}, 0xe0b030);
  setpx(c, static_cast<int32_t>(hx + w * 0.03), static_cast<int32_t>(hy - h * 0.02), PX_OPAQUE | 0x101010);
  // k - 0.5 is -0.5 and 0.5, which places the legs evenly on both sides of the middle.
  for (int32_t k = 0; k < 2; k++) fillcapsule(c, bx + (k - 0.5) * w * 0.06, by + h * 0.1, bx + (k - 0.5) * w * 0.08, h * 0.9, 0.7, 0.6, 0xc09040);
  if (hasany(n, "Phoenix", "Fire", "Solar")) drawflame(c, bx - w * 0.3, by + h * 0.05, w * 0.2, h * 0.25);
}

void drawbat(frame &f, const look &L) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, bx = w * 0.5 + f.lean * w, by = h * 0.45;
  // Both wings start at one point, which the body painted next covers.
  drawwings(c, bx, by, w * 0.44, scale(L.body, 0.7), false, f.attack);
  litellipse(c, bx, by + h * 0.05, w * 0.1, h * 0.14, L.body);
  litellipse(c, bx + w * 0.02, by - h * 0.1, w * 0.08, h * 0.07, L.body);
  fillpoly(c, {bx - w * 0.05, by - h * 0.14, bx - w * 0.02, by - h * 0.24, bx, by - h * 0.14}, L.body);
  fillpoly(c, {bx + w * 0.04, by - h * 0.14, bx + w * 0.07, by - h * 0.24, bx + w * 0.09, by - h * 0.14}, L.body);
  setpx(c, static_cast<int32_t>(bx + w * 0.05), static_cast<int32_t>(by - h * 0.1), PX_OPAQUE | 0xf02020);
}

void drawdragon(frame &f, const look &L, const std::string &n, int32_t heads) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, ground = h * 0.94, bx = w * 0.42 + f.lean * w, by = ground - h * 0.3;
  uint32_t col = materialof(n, hasany(n, "Dracolich") ? 0xd8d0b8 : L.body);
  // Many-headed beasts have no wings, nor do the kinds named here. The flag in the look is not
  // asked.
  const bool wings = heads == 1 && !hasany(n, "Wyrm", "Linnorm", "Orm", "Hydra", "Tatsu", "Sea Dragon", "Stone Drake", "Swamp Drake", "Sirrush");
  groundshadow(c, bx, ground, w * 0.42, h * 0.05);
  if (wings) drawwings(c, bx, by - h * 0.12, w * 0.42, scale(col, 0.75), false, f.attack);
  // Tail, far legs, body, near legs.
  double px = bx - w * 0.2, py = by;
  // Ten pieces run backwards from the body, sinking by 0.2 of the height with a slight arch in the
  // middle. The thickness falls almost to nothing, and the added 0.5 keeps the last piece from
  // disappearing.
  for (int32_t k = 1; k <= 10; k++) {
    const double t = k / 10.0, x = bx - w * 0.2 - t * w * 0.28, y = by + t * h * 0.2 - std::sin(t * PI) * h * 0.08;
    litcapsule(c, px, py, x, y, h * 0.07 * (1.1 - t), h * 0.07 * (1 - t) + 0.5, col);
    px = x, py = y;
  }
  litcapsule(c, bx - w * 0.15, by + h * 0.05, bx - w * 0.14, ground - 1, h * 0.05, h * 0.04, scale(col, 0.75));
  litcapsule(c, bx + w * 0.12, by + h * 0.05, bx + w * 0.14, ground - 1, h * 0.05, h * 0.04, scale(col, 0.75));
  litellipse(c, bx, by, w * 0.22, h * 0.13, col);
  fillellipse(c, bx + w * 0.02, by + h * 0.06, w * 0.16, h * 0.05, mix(col, 0xe8d8a0, 0.5));
  litcapsule(c, bx - w * 0.1, by + h * 0.05, bx - w * 0.08, ground - 1, h * 0.055, h * 0.045, col);
  litcapsule(c, bx + w * 0.16, by + h * 0.05, bx + w * 0.2 + (f.attack ? w * 0.05 : 0), ground - 1, h * 0.055, h * 0.045, col);
  for (int32_t k = 0; k < heads; k++) {
    // Fans the heads about the middle one: five heads get -0.4, -0.2, 0, 0.2 and 0.4, a single
    // head gets 0. With h 100 the first head is then 30 above by, the middle one 32 and the last
    // 18.
    const double spread = heads > 1 ? (k - (heads - 1) / 2.0) / heads : 0;
    const double hx = bx + w * (0.3 + 0.05 * std::abs(spread)) + (f.attack ? w * 0.05 : 0) + spread * w * 0.1;
    const double hy = by - h * (0.32 - std::abs(spread) * 0.2) + spread * h * 0.15;
    litcapsule(c, bx + w * 0.15, by - h * 0.05, hx - w * 0.04, hy + h * 0.02, h * 0.06, h * 0.035, col);
    litellipse(c, hx, hy, w * 0.07, h * 0.05, col);
    litpoly(c, {hx + w * 0.03, hy - h * 0.035, hx + w * 0.14, hy, hx + w * 0.03, hy + h * 0.04}, col);
    fillcapsule(c, hx - w * 0.03, hy - h * 0.04, hx - w * 0.08, hy - h * 0.1, 1, 0.5, 0xe8e0c8);
    setpx(c, static_cast<int32_t>(hx + w * 0.02), static_cast<int32_t>(hy - h * 0.015), PX_OPAQUE | 0xf0d020);
    // Only the first head breathes, so the flames of a hydra do not cover its other heads. The
    // colour follows the name, with orange for those that match no word.
    if (f.attack && k == 0) {
      const uint32_t breath = hasany(n, "Frost", "Ice") ? 0xc0e8ff : hasany(n, "Bile", "Swamp") ? 0x90d040 : hasany(n, "Storm") ? 0xe0e0ff : 0xf08020;
      fillpoly(c, {hx + w * 0.13, hy, hx + w * 0.3, hy - h * 0.05, hx + w * 0.3, hy + h * 0.08}, breath);
    }
  }
}

void drawfish(frame &f, const look &L, const std::string &n) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, bx = w * 0.5 + f.lean * w, by = h * 0.55;
  const uint32_t col = materialof(n, hasany(n, "Shark") ? 0x7a8a9a : hasany(n, "Olm") ? 0xf0d0d0 : L.body);
  litpoly(c, {bx - w * 0.3, by, bx - w * 0.46, by - h * 0.15, bx - w * 0.42, by, bx - w * 0.46, by + h * 0.15}, scale(col, 0.85));
  litellipse(c, bx, by, w * 0.32, h * 0.15, col);
  // A shark's fin stands higher, 0.32 of the height above the middle instead of 0.22.
  litpoly(c, {bx - w * 0.05, by - h * 0.12, bx + w * 0.05, by - h * (hasany(n, "Shark") ? 0.32 : 0.22), bx + w * 0.12, by - h * 0.12}, scale(col, 0.8));
  fillellipse(c, bx + w * 0.2, by - h * 0.04, w * 0.03, w * 0.03, 0x101010);
  if (f.attack) fillpoly(c, {bx + w * 0.24, by + h * 0.02, bx + w * 0.33, by - h * 0.02, bx + w * 0.33, by + h * 0.07}, 0x401010);
  // The comma puts both calls under the one test: the rod and the light at its end.
  if (hasany(n, "Angler")) fillcapsule(c, bx + w * 0.18, by - h * 0.12, bx + w * 0.35, by - h * 0.3, 0.6, 0.6, 0x6a6a50), fillellipse(c, bx + w * 0.36, by - h * 0.31, 2, 2, 0xf0f080);
}

void drawtentacles(frame &f, const look &L, const std::string &n, bool jelly) {
  canvas &c = f.c;
  // A jellyfish floats higher, has a flatter body and gets no eyes; the tentacles are shared by
  // both kinds.
  const double w = f.w, h = f.h, bx = w * 0.5 + f.lean * w, by = jelly ? h * 0.35 : h * 0.5;
  const uint32_t col = materialof(n, jelly ? 0xd0a0e0 : L.body);
  // The draws come in the same order in both poses, so each tentacle keeps its phase and the eyes
  // keep their places.
  rng r{L.seed};
  groundshadow(c, bx, h * 0.93, w * 0.4, h * 0.05);
  for (int32_t k = 0; k < 7; k++) {
    double px = bx + (k - 3) * w * 0.07, py = by + h * 0.1;
    const double phase = r.range(0, 6.28), reach = f.attack ? 0.3 : 0;
    for (int32_t s = 1; s <= 8; s++) {
      const double t = s / 8.0;
      // The tentacles spread with t. Those with k above 3, the three on the right, also reach
      // forward and up in the attack, most at the tip.
      const double x = bx + (k - 3) * w * (0.07 + 0.05 * t) + std::sin(phase + t * 5) * w * 0.05 + (k > 3 ? reach * t * w * 0.3 : 0);
      const double y = by + h * (0.1 + 0.4 * t) - (k > 3 ? reach * t * h * 0.3 : 0);
      litcapsule(c, px, py, x, y, w * 0.035 * (1.1 - t), w * 0.035 * (1 - t) + 0.4, scale(col, 0.85));
      px = x, py = y;
    }
  }
  // Painted after the tentacles, so that the body hides their roots.
  litellipse(c, bx, by, w * 0.3, h * (jelly ? 0.2 : 0.26), col);
  if (!jelly) {
    for (int32_t k = 0; k < 5; k++) {
      const double ex = bx + r.range(-0.2, 0.2) * w, ey = by + r.range(-0.15, 0.1) * h, er = w * r.range(0.03, 0.06);
      fillellipse(c, ex, ey, er, er, 0xf0e8c0);
      fillellipse(c, ex + er * 0.3, ey, er * 0.5, er * 0.6, 0x201010);
    }
  }
}

void drawblob(frame &f, const look &L, const std::string &n) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, bx = w * 0.5 + f.lean * w * 0.5;
  const uint32_t col = materialof(n, hasany(n, "Ochre") ? 0xc09030 : hasany(n, "Gelatinous") ? 0x80d0b0 : L.body);
  groundshadow(c, bx, h * 0.93, w * 0.44, h * 0.05);
  // A cube has straight sides and returns before the parts of the round body are drawn. It does
  // not change in the attack.
  if (hasany(n, "Cube")) {
    litrect(c, w * 0.12, h * 0.2, w * 0.88, h * 0.92, col);
    fillrect(c, w * 0.4, h * 0.5, w * 0.55, h * 0.62, 0xe8e0c8);
    return;
  }
  // In the attack the body is pressed flat: its half height falls from 0.3 to 0.255 of h while its
  // half width grows from 0.42 to about 0.49 of w. The centre sinks as well, so the base stays at
  // about 0.94.
  const double squash = f.attack ? 0.85 : 1.0;
  litellipse(c, bx, h * 0.92 - h * 0.28 * squash, w * 0.42 / squash, h * 0.3 * squash, col);
  fillrect(c, bx - w * 0.42 / squash, h * 0.9, bx + w * 0.42 / squash, h * 0.93, scale(col, 0.7));
  fillellipse(c, bx - w * 0.15, h * 0.5, w * 0.08, h * 0.05, scale(col, 1.5));
  if (!hasany(n, "Mold")) {
    fillellipse(c, bx + w * 0.1, h * 0.6, w * 0.05, w * 0.05, 0x101010);
    fillellipse(c, bx + w * 0.25, h * 0.6, w * 0.05, w * 0.05, 0x101010);
  }
}

void drawfloatingeye(frame &f, const look &L) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, bx = w * 0.5 + f.lean * w, by = h * 0.5;
  groundshadow(c, bx, h * 0.93, w * 0.25, h * 0.04);
  for (int32_t k = 0; k < 6; k++) {
    // The angles run from 1.1 to 1.9 pi, the upper half circle, so the six stalks stand up like a
    // crown. The ball painted afterwards covers their inner ends.
    const double a = PI * (1.1 + k * 0.16), ex = bx + std::cos(a) * w * 0.38, ey = by + std::sin(a) * h * 0.38;
    fillcapsule(c, bx, by, ex, ey, w * 0.02, w * 0.015, scale(L.body, 0.8));
    fillellipse(c, ex, ey, w * 0.04, w * 0.04, 0xf0f0e0);
    fillellipse(c, ex + w * 0.01, ey, w * 0.02, w * 0.02, 0x201010);
  }
  litellipse(c, bx, by, w * 0.28, h * 0.28, L.body);
  fillellipse(c, bx + w * 0.08, by - h * 0.04, w * 0.13, h * 0.12, 0xf8f0e0);
  // The pupil narrows to a slit in the attack, 0.03 of the height instead of 0.08.
  fillellipse(c, bx + w * 0.11, by - h * 0.04, w * 0.06, h * (f.attack ? 0.03 : 0.08), 0x20a040);
  fillpoly(c, {bx - w * 0.1, by + h * 0.14, bx + w * 0.2, by + h * 0.12, bx + w * 0.05, by + h * 0.2}, 0x401010);
}

void drawelement(frame &f, const std::string &n, plan p) {
  canvas &c = f.c;
  // There is no look here, so neither tint nor seed plays a part: colours come from the name
  // alone, and two templates of the same name and box look alike.
  const double w = f.w, h = f.h, bx = w * 0.5 + f.lean * w;
  if (p == plan::flame) {
    drawflame(c, bx, h * 0.95, w * 0.7, h * (f.attack ? 0.95 : 0.85));
    fillellipse(c, bx + w * 0.06, h * 0.5, w * 0.03, h * 0.03, 0x401000);
    fillellipse(c, bx - w * 0.06, h * 0.5, w * 0.03, h * 0.03, 0x401000);
    return;
  }
  if (p == plan::wave) {
    const uint32_t col = materialof(n, 0x3a8ac0);
    // Eight ellipses rise from 0.92 to 0.22 of the height, narrowing by half and growing lighter.
    // The crest is set at the same 0.22 on top of them.
    for (int32_t k = 0; k < 8; k++) {
      const double t = k / 7.0;
      litellipse(c, bx + std::sin(t * 4) * w * 0.08, h * (0.92 - t * 0.7), w * (0.3 - t * 0.15), h * 0.1, scale(col, 0.8 + t * 0.4));
    }
    drawwave(c, bx + w * 0.1, h * 0.22, w * 0.4, 0xe0f4ff);
    return;
  }
  if (p == plan::whirl) {
    const uint32_t col = materialof(n, 0xd0e0f0);
    // Thirty puffs on a spiral of nearly two turns, 12 radians, that widens from 0.08 to 0.38 of
    // the width as it climbs. The attack turns it by 1 radian.
    for (int32_t k = 0; k < 30; k++) {
      const double t = k / 29.0, a = t * 12 + (f.attack ? 1 : 0);
      fillellipse(c, bx + std::cos(a) * w * (0.08 + 0.3 * t), h * (0.9 - 0.75 * t) + std::sin(a) * h * 0.05, w * 0.08, h * 0.06, scale(col, 0.8 + 0.3 * t));
    }
    if (hasany(n, "Storm", "Thunder")) fillpoly(c, {bx, h * 0.3, bx - w * 0.08, h * 0.55, bx, h * 0.52, bx - w * 0.05, h * 0.8, bx + w * 0.1, h * 0.45, bx + w * 0.02, h * 0.47, bx + w * 0.08, h * 0.3}, 0xf8f080);
    return;
  }
  // Earth: boulders heaped into a body with glowing eyes.
  const uint32_t col = materialof(n, 0x8a7a60);
  groundshadow(c, bx, h * 0.94, w * 0.36, h * 0.05);
  // Two stones for the feet, then body, head and one arm, each over the last. The arm is the only
  // stone that moves by more than the lean.
  drawrock(c, bx - w * 0.18, h * 0.95, w * 0.28, h * 0.35, scale(col, 0.85), false);
  drawrock(c, bx + w * 0.18, h * 0.95, w * 0.28, h * 0.35, scale(col, 0.85), false);
  drawrock(c, bx, h * 0.7, w * 0.6, h * 0.4, col, false);
  drawrock(c, bx + w * 0.05, h * 0.36, w * 0.32, h * 0.22, scale(col, 1.05), false);
  drawrock(c, bx + w * (f.attack ? 0.38 : 0.3), h * (f.attack ? 0.45 : 0.6), w * 0.2, h * 0.2, col, false);
  fillellipse(c, bx + w * 0.08, h * 0.28, w * 0.025, h * 0.02, 0xf0c040);
  fillellipse(c, bx + w * 0.15, h * 0.28, w * 0.025, h * 0.02, 0xf0c040);
}

void drawgolem(frame &f, const look &L, const std::string &n) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, bx = w * 0.5 + f.lean * w;
  const uint32_t col = materialof(n, L.body);
  const double H = h * 0.94, top = h - H;
  groundshadow(c, bx, h * 0.95, w * 0.32, h * 0.04);
  if (L.wings) drawwings(c, bx, top + H * 0.35, w * 0.4, scale(col, 0.8), false, f.attack);
  // The legs start slightly above the lower edge of the trunk, 0.62 against 0.64, so no gap opens
  // between the blocks.
  litrect(c, bx - w * 0.16, top + H * 0.62, bx - w * 0.04, h * 0.96, scale(col, 0.85));
  litrect(c, bx + w * 0.04, top + H * 0.62, bx + w * 0.16, h * 0.96, scale(col, 0.9));
  litrect(c, bx - w * 0.22, top + H * 0.26, bx + w * 0.22, top + H * 0.64, col);
  litrect(c, bx - w * 0.1, top + H * 0.06, bx + w * 0.1, top + H * 0.26, col);
  fillrect(c, bx + w * 0.02, top + H * 0.13, bx + w * 0.08, top + H * 0.16, 0xf0d040);
  litrect(c, bx - w * 0.32, top + H * 0.28, bx - w * 0.22, top + H * 0.6, scale(col, 0.8));
  // In the attack the front arm lies level and reaches out; otherwise it hangs beside the trunk.
  if (f.attack) litrect(c, bx + w * 0.22, top + H * 0.2, bx + w * 0.45, top + H * 0.3, col);
  else litrect(c, bx + w * 0.22, top + H * 0.28, bx + w * 0.32, top + H * 0.6, col);
  // The two places match the arm above: the end of the level arm, or near the bottom of the
  // hanging one. If the arm moves, these numbers must move with it.
  drawheld(f, L.weapon, bx + w * (f.attack ? 0.42 : 0.27), top + H * (f.attack ? 0.25 : 0.58), H * 0.5, 0xc8ccd4, f.attack);
  for (int32_t k = 0; k < 3; k++) fillrect(c, bx - w * 0.2, top + H * (0.34 + 0.1 * k), bx + w * 0.2, top + H * (0.34 + 0.1 * k) + 0.7, scale(col, 0.7));
}

void drawmachine(frame &f, const std::string &n) {
  canvas &c = f.c;
  const double w = f.w, h = f.h, ground = h * 0.9;
  const uint32_t wood = materialof(n, 0x8a6a40);
  groundshadow(c, w * 0.5, ground + 2, w * 0.42, h * 0.05);
  // The frame's lean is not used, so the machine stays where it stands and only the throwing arm
  // shows the attack.
  litrect(c, w * 0.1, ground - h * 0.12, w * 0.9, ground - h * 0.04, wood);
  for (int32_t k = 0; k < 2; k++) {
    litellipse(c, w * (0.22 + k * 0.56), ground - h * 0.04, h * 0.08, h * 0.08, scale(wood, 0.8));
    fillellipse(c, w * (0.22 + k * 0.56), ground - h * 0.04, h * 0.02, h * 0.02, 0x3a2a1a);
  }
  if (hasany(n, "Ballista")) {
    litrect(c, w * 0.3, ground - h * 0.3, w * 0.36, ground - h * 0.1, wood);
    litcapsule(c, w * 0.15, ground - h * 0.34, w * 0.85, ground - h * 0.34, h * 0.03, h * 0.03, wood);
    // The bow seen from the side, as a curve of small dots.
    for (double t = -1; t <= 1; t += 0.1) fillellipse(c, w * 0.6 + std::cos(t) * w * 0.06, ground - h * 0.34 + std::sin(t) * h * 0.25, 0.8, 0.8, scale(wood, 0.7));
  } else {
    litpoly(c, {w * 0.3, ground - h * 0.1, w * 0.45, ground - h * 0.55, w * 0.6, ground - h * 0.1}, wood);
    // The vertical part is negated below, so these angles point downwards: at rest the arm ends
    // 0.24 of the width behind the pivot and 0.32 of the height under it, in the attack 0.37 in
    // front and 0.16 under.
    const double a = f.attack ? -0.4 : -2.2, px = w * 0.45, py = ground - h * 0.5;
    litcapsule(c, px, py, px + std::cos(a) * w * 0.4, py + std::sin(a) * h * 0.4 * -1, h * 0.025, h * 0.02, scale(wood, 1.1));
    // Works out the end of the arm a second time for the load, so a change to the line above is
    // needed here too.
    litellipse(c, px + std::cos(a) * w * 0.4, py - std::sin(a) * h * 0.4, h * 0.05, h * 0.05, hasany(n, "Alchemical") ? 0x60e060 : 0x8a8680);
  }
}

void drawobject(frame &f, const look &L, const std::string &n, plan p) {
  canvas &c = f.c;
  // Mirrors, totems and vessels do not look at the pose, so both of their pictures come out the
  // same. Floating weapons and mimics do change.
  const double w = f.w, h = f.h, bx = w * 0.5;
  const uint32_t col = materialof(n, L.body);
  groundshadow(c, bx, h * 0.94, w * 0.3, h * 0.04);
  switch (p) {
    case plan::mirror:
      litellipse(c, bx, h * 0.48, w * 0.3, h * 0.42, hasany(n, "Gold") ? 0xe0b840 : 0xc8ccd4);
      fillellipse(c, bx, h * 0.48, w * 0.23, h * 0.35, hasany(n, "Dread") ? 0x301020 : hasany(n, "Many Colors") ? 0xc080f0 : 0x90b8d8);
      fillpoly(c, {bx - w * 0.12, h * 0.3, bx - w * 0.05, h * 0.25, bx + w * 0.05, h * 0.6, bx - w * 0.02, h * 0.65}, 0xe0f0ff);
      break;
    case plan::totem:
      for (int32_t k = 0; k < 3; k++) {
        // Three blocks of 0.28 stand without a gap from 0.1 down to 0.94 of the height, each with
        // its own face.
        const double y0 = h * (0.1 + k * 0.28);
        litrect(c, bx - w * 0.16, y0, bx + w * 0.16, y0 + h * 0.28, scale(col, 1 - k * 0.08));
        fillrect(c, bx - w * 0.08, y0 + h * 0.08, bx - w * 0.03, y0 + h * 0.12, 0x201010);
        fillrect(c, bx + w * 0.03, y0 + h * 0.08, bx + w * 0.08, y0 + h * 0.12, 0x201010);
        fillrect(c, bx - w * 0.07, y0 + h * 0.18, bx + w * 0.07, y0 + h * 0.21, 0xb02020);
      }
      break;
    case plan::vessel:
      if (hasany(n, "Skulls")) {
        // Rows of 1, 2, 3 and 4 make ten skulls. Subtracting half of row centres each row, and the
        // spacing of 0.16 is twice the radius, so neighbours just touch.
        for (int32_t row = 0; row < 4; row++)
          for (int32_t k = 0; k <= row; k++) litellipse(c, bx + (k - row / 2.0) * w * 0.16, h * (0.3 + row * 0.17), w * 0.08, h * 0.08, 0xe8e0c8);
      } else {
        litellipse(c, bx, h * 0.62, w * 0.28, h * 0.3, col);
        litrect(c, bx - w * 0.1, h * 0.2, bx + w * 0.1, h * 0.35, col);
        litrect(c, bx - w * 0.15, h * 0.16, bx + w * 0.15, h * 0.21, scale(col, 1.1));
      }
      break;
    case plan::floatweapon: {
      look l = L;
      // The weapon is the creature itself, so it is picked by the template's name and not from the
      // attacks in the look. A sword is drawn when no word matches.
      const held wp = hasany(n, "Spear") ? held::spear : hasany(n, "Bow") ? held::bow : hasany(n, "Quills") ? held::staff : held::sword;
      drawheld(f, wp, bx - w * 0.1, h * 0.75, h * 0.8, 0xd8dce4, f.attack);
      if (hasany(n, "Tools", "Quills")) drawheld(f, held::mace, bx + w * 0.1, h * 0.8, h * 0.5, 0x9a8a7a, f.attack);
      (void)l;
      break;
    }
    case plan::mimic:
      litrect(c, w * 0.15, h * 0.5, w * 0.85, h * 0.92, 0x8a5a30);
      // The lid's upper edge rises in the attack while its lower edge stays on the chest. The
      // teeth are painted afterwards, hanging from that seam.
      litrect(c, w * 0.15, h * (f.attack ? 0.25 : 0.4), w * 0.85, h * 0.5, 0x9a6a38);
      for (int32_t k = 0; k < 6; k++) fillpoly(c, {w * (0.2 + k * 0.1), h * 0.5, w * (0.25 + k * 0.1), h * 0.56, w * (0.3 + k * 0.1), h * 0.5}, 0xf0f0e0);
      fillrect(c, w * 0.45, h * 0.6, w * 0.55, h * 0.7, 0xd0b040);
      break;
    default: break;
  }
}

void drawplant(frame &f, const look &L, const std::string &n, plan p) {
  canvas &c = f.c;
  // Rooted things lean by half as much as walking ones.
  const double w = f.w, h = f.h, bx = w * 0.5 + f.lean * w * 0.5;
  groundshadow(c, bx, h * 0.95, w * 0.3, h * 0.04);
  switch (p) {
    case plan::tree: {
      const uint32_t leaf = hasany(n, "Shadow", "Cursed", "Tainted") ? 0x3a3050 : hasany(n, "Jungle") ? 0x2a8a40 : 0x3f8a34;
      // The first match decides: a destroyed tree is bare, a name with "Tree" and an odd seed
      // gives a conifer unless it grows in a jungle, and the rest are leafy. The seed is the same
      // for both poses, so a tree does not change its kind when it attacks.
      if (hasany(n, "Destroyed")) drawdeadtree(c, bx, h * 0.96, h * 0.7, 0x5a4a38, L.seed);
      else if (hasany(n, "Tree") && (L.seed & 1) && !hasany(n, "Jungle")) drawconifer(c, bx, h * 0.97, h * 0.95, leaf, false);
      else drawleafytree(c, bx, h * 0.97, h * 0.95, leaf, L.seed);
      // Living trees get eyes and an arm, which is lifted in the attack. Trees without these words
      // show no arm.
      if (haswordany(n, "Ent") || hasany(n, "Woodman", "Shepherd", "Heart", "Star Oak", "Orchard", "Shadow Tree")) {
        fillellipse(c, bx - w * 0.08, h * 0.62, w * 0.04, h * 0.02, 0xf0d040);
        fillellipse(c, bx + w * 0.05, h * 0.62, w * 0.04, h * 0.02, 0xf0d040);
        litcapsule(c, bx + w * 0.05, h * 0.7, bx + w * (f.attack ? 0.42 : 0.3), h * (f.attack ? 0.5 : 0.8), w * 0.05, w * 0.025, 0x6b4a2b);
      }
      if (hasany(n, "Crows")) for (int32_t k = 0; k < 4; k++) fillellipse(c, bx + (k - 1.5) * w * 0.15, h * (0.3 + (k % 2) * 0.1), w * 0.04, h * 0.02, 0x101010);
      break;
    }
    case plan::bush:
      if (hasany(n, "Desert", "Dry", "Thorn")) {
        // Five stems from one foot; the outer ones end lower, at 0.7 of the height against 0.5 for
        // the middle one.
        for (int32_t k = -2; k <= 2; k++) litcapsule(c, bx, h * 0.95, bx + k * w * 0.12, h * (0.5 + std::abs(k) * 0.1), w * 0.04, w * 0.02, hasany(n, "Dry") ? 0x9a8a50 : 0x6a9a40);
      } else if (hasany(n, "Flower")) {
        for (int32_t k = 0; k < 3; k++) drawflower(c, bx + (k - 1) * w * 0.22, h * 0.95, h * 0.6, 0xe070c0);
      } else if (hasany(n, "Cabbage")) {
        litellipse(c, bx, h * 0.75, w * 0.3, h * 0.2, 0x80c060);
      } else {
        drawbush(c, bx, h * 0.95, w * 0.75, hasany(n, "Destroyed") ? 0x7a6a30 : 0x3f8a34);
      }
      break;
    case plan::mushroom:
      drawmushroom(c, bx, h * 0.96, h * 0.85, hasany(n, "Death") ? 0xe8e8d0 : hasany(n, "Blood") ? 0xb02020 : hasany(n, "Snow") ? 0xe0f0ff
                                                 : hasany(n, "Blue") ? 0x4060c0 : 0xa05a30);
      break;
    case plan::kelp:
      // Three strands of eight pieces. A piece ends at the position for s + 1, exactly where the
      // next begins, so the strands have no gaps; adding k to the phase makes them wave
      // differently.
      for (int32_t k = 0; k < 3; k++)
        for (int32_t s = 0; s < 8; s++)
          litcapsule(c, bx + (k - 1) * w * 0.18 + std::sin(s * 0.8 + k) * w * 0.05, h * (0.95 - s * 0.1), bx + (k - 1) * w * 0.18 + std::sin((s + 1) * 0.8 + k) * w * 0.05,
                     h * (0.85 - s * 0.1), w * 0.05, w * 0.05, 0x4a7a3a);
      break;
    case plan::vine:
      for (int32_t k = 0; k < 5; k++) {
        double px = bx, py = h * 0.9;
        for (int32_t s = 1; s <= 6; s++) {
          // The shift grows with s, so in the attack the root stays in place and the tip moves by
          // 0.18 of the width.
          const double x = bx + std::sin(k * 1.3 + s * 0.7) * w * 0.25 + (f.attack ? s * w * 0.03 : 0), y = h * (0.9 - s * 0.12);
          litcapsule(c, px, py, x, y, w * 0.04, w * 0.03, 0x4a7a2a);
          px = x, py = y;
        }
      }
      if (hasany(n, "Venus")) {
        litellipse(c, bx + w * 0.1, h * 0.25, w * 0.2, h * 0.12, 0x60a040);
        // The upper corner of the mouth goes up in the attack and opens it.
        fillpoly(c, {bx - w * 0.05, h * 0.25, bx + w * 0.28, h * (f.attack ? 0.15 : 0.22), bx + w * 0.28, h * 0.28}, 0xc03040);
      }
      break;
    default: break;
  }
}

void drawstructure(frame &f, const look &L, const std::string &n, plan p) {
  canvas &c = f.c;
  // Neither the lean nor the pose is used in this function, so a structure has the same picture
  // twice.
  const double w = f.w, h = f.h;
  uint32_t col = materialof(n, L.body);
  // These lines run in order and a later match replaces an earlier colour. Inside the wooden group
  // "Iron" turns the part grey.
  if (hasany(n, "Palisade", "Wooden", "Deck", "Aft", "Bow", "Quarter", "Port", "Starboard", "Mast", "Barricade")) col = hasany(n, "Iron") ? 0x8a8e96 : 0x8a6a40;
  if (hasany(n, "Bramble", "Hedge")) col = 0x4a6a2a;
  if (hasany(n, "Earth")) col = 0x7a6040;
  if (hasany(n, "Cloud")) col = 0xe8ecf8;
  if (hasany(n, "Obsidian")) col = 0x2a2430;
  // Share of the height that a wall fills. Without a word for its strength it gets 0.85, the
  // tallest. The points of a palisade go 0.08 higher, to 0.07 from the top in that case, so they
  // still fit the frame.
  const double cover = hasany(n, "Light") ? 0.35 : hasany(n, "Medium") ? 0.5 : hasany(n, "Heavy", "High") ? 0.65 : 0.85;
  switch (p) {
    case plan::wall:
      if (hasany(n, "Bramble", "Hedge")) {
        for (int32_t k = 0; k < 4; k++) drawbush(c, w * (0.15 + k * 0.23), h * 0.97, w * 0.3, col);
      } else if (hasany(n, "Palisade")) {
        for (int32_t k = 0; k < 5; k++) {
          litrect(c, w * (0.06 + k * 0.18), h * (1 - cover), w * (0.2 + k * 0.18), h, col);
          fillpoly(c, {w * (0.06 + k * 0.18), h * (1 - cover), w * (0.13 + k * 0.18), h * (0.92 - cover), w * (0.2 + k * 0.18), h * (1 - cover)}, col);
        }
      } else {
        drawwall(c, 0, w, h, h * cover * 0.8, col);
      }
      break;
    case plan::gate:
      drawwall(c, 0, w, h, h * 0.8, hasany(n, "Bramble") ? 0x4a6a2a : 0x8a8680);
      // The door is laid over the wall just drawn, and the loop after it puts three bars across at
      // 0.51, 0.67 and 0.83 of the height.
      litrect(c, w * 0.2, h * 0.35, w * 0.8, h, hasany(n, "Iron") ? 0x6a6e76 : hasany(n, "Enchanted") ? 0x6a50c0 : hasany(n, "Cloud") ? 0xe0e8f8 : 0x7a5530);
      for (int32_t k = 1; k < 4; k++) fillrect(c, w * 0.2, h * (0.35 + k * 0.16), w * 0.8, h * (0.36 + k * 0.16), 0x3a2a1a);
      break;
    case plan::tower: drawtower(c, w * 0.5, h, w * 0.7, h * 0.98, col, 0x8a4030); break;
    case plan::stairs:
      // Each step starts 0.22 of the width further right, ends 0.2 higher and runs to the right
      // edge, so the four blocks climb without gaps.
      for (int32_t k = 0; k < 4; k++) litrect(c, w * k * 0.22, h * (1 - (k + 1) * 0.2), w, h * (1 - k * 0.2), col);
      break;
    case plan::bridge:
      litrect(c, 0, h * 0.45, w, h * 0.6, col);
      for (int32_t k = 0; k < 2; k++) litrect(c, w * (0.1 + k * 0.7), h * 0.6, w * (0.2 + k * 0.7), h, scale(col, 0.85));
      break;
    case plan::rubble:
      // k % 2 lifts every second stone a little, so the heap does not look like a row.
      for (int32_t k = 0; k < 5; k++) drawrock(c, w * (0.15 + k * 0.17), h * (0.97 - (k % 2) * 0.08), w * 0.22, h * 0.18, col, false);
      break;
    case plan::boulder:
      // Asks materialof again with a grey of its own, so without a material word the section's
      // tint is not used here.
      drawrock(c, w * 0.5, h * 0.97, w * 0.9, h * (hasany(n, "Cliff") ? 0.9 : 0.65), materialof(n, 0x8a8276), false);
      break;
    case plan::pillar:
      if (hasany(n, "Stalagmite")) litpoly(c, {w * 0.2, h, w * 0.5, h * 0.05, w * 0.8, h}, 0x8a7a6a);
      else litrect(c, w * 0.3, h * 0.05, w * 0.7, h, materialof(n, 0x8a8680));
      break;
    case plan::crater:
      litellipse(c, w * 0.5, h * 0.75, w * 0.45, h * 0.22, 0x6a5a48);
      fillellipse(c, w * 0.5, h * 0.77, w * 0.32, h * 0.14, 0x2a2018);
      break;
    case plan::cube:
      if (hasany(n, "Ice")) litpoly(c, {w * 0.05, h * 0.9, w * 0.3, h * 0.6, w * 0.8, h * 0.55, w * 0.95, h * 0.85}, 0xc8e8f8);
      else litrect(c, w * 0.2, h * 0.3, w * 0.8, h * 0.9, hasany(n, "Jelly") ? 0x8040c0 : 0xb0a0f0);
      break;
    case plan::ship:
      drawboat(c, w * 0.5, h * 0.9, w * 0.9, hasany(n, "Void") ? 0x402060 : 0x7a5a3a, hasany(n, "Void") ? 0xc0a0f0 : 0xe8e0d0);
      break;
    case plan::house: drawhouse(c, w * 0.5, h * 0.97, w * 0.8, h * 0.8, hasany(n, "Grubhut") ? 0x8a6a4a : 0xd8c8a0, 0xa84a30); break;
    case plan::tent: drawtent(c, w * 0.5, h * 0.97, w * 0.85, h * 0.8, 0xc0a070); break;
    case plan::cloud: drawcloud(c, w * 0.5, h * 0.6, w * 0.8, h * 0.4, 0xf0f4ff, L.seed); break;
    case plan::shippart:
      // A mast is drawn with its sail. Other parts get a planked hull, and those named for a side
      // or an end of the ship also get a raised rail above it.
      if (hasany(n, "Mast")) {
        litrect(c, w * 0.44, 0, w * 0.56, h, 0x7a5530);
        litpoly(c, {w * 0.1, h * 0.1, w * 0.9, h * 0.1, w * 0.85, h * 0.55, w * 0.15, h * 0.55}, 0xe8e0d0);
      } else {
        litrect(c, 0, h * 0.55, w, h, col);
        for (int32_t k = 1; k < 4; k++) fillrect(c, 0, h * (0.55 + k * 0.11), w, h * (0.56 + k * 0.11), scale(col, 0.7));
        if (hasany(n, "Port", "Starboard", "Bow", "Aft", "Quarter")) litrect(c, 0, h * 0.4, w, h * 0.55, scale(col, 1.1));
      }
      break;
    default: break;
  }
}

canvas draw(const spritesection &s, const monsterrow &r, const std::vector<weapon> &weapons, int32_t row, bool attack) {
  // bodyw and bodyh are used as indexes without a test, so they must lie within BODYPIXELS.
  canvas c = newcanvas(BODYPIXELS[r.bodyw], BODYPIXELS[r.bodyh]);
  const look L = lookof(s, r, weapons, row);
  const std::string n = r.m.name;
  // Refers to c, so what the functions draw lands in the canvas returned below.
  frame f{c, static_cast<double>(c.w), static_cast<double>(c.h), attack ? 0.05 : 0.0, attack};
  // Figures keep a human build in any box: a wide box holds a figure as tall
  // as the box, a tall one a figure as wide as it allows.
  const double figh = std::min(f.h * 0.98, f.w * 2.2);
  // A box of 64 by 64 gives a figure about 63 tall, limited by the height; one of 32 by 128 gives
  // about 70, limited by the width.
  switch (L.p) {
    case plan::humanoid: drawfigure(f, L, f.w * 0.47, f.h - 1, figh, false); break;
    // Smaller by a fifth, but with its feet on the same line as the tall figures.
    case plan::small: drawfigure(f, L, f.w * 0.47, f.h - 1, figh * 0.8, true); break;
    case plan::skeleton: drawskeleton(f, L, f.w * 0.47, f.h - 1, figh); break;
    case plan::ghost: drawghost(f, L, f.w * 0.47, figh); break;
    case plan::mounted: drawmounted(f, L, n); break;
    case plan::quadruped: drawquadruped(f, L, n); break;
    case plan::reptile: drawreptile(f, n); break;
    case plan::serpent: drawserpent(f, L, n); break;
    case plan::spider: drawinsect(f, L, n, true); break;
    case plan::insect: drawinsect(f, L, n, false); break;
    case plan::bird: drawbird(f, L, n); break;
    case plan::bat: drawbat(f, L); break;
    case plan::dragon: drawdragon(f, L, n, 1); break;
    // Odd numbers give the fan a middle head.
    case plan::hydra: drawdragon(f, L, n, hasany(n, "Ancient") ? 7 : hasany(n, "Hatchling") ? 3 : 5); break;
    case plan::fish: drawfish(f, L, n); break;
    case plan::jelly: drawtentacles(f, L, n, true); break;
    case plan::tentacles: drawtentacles(f, L, n, false); break;
    case plan::blob: drawblob(f, L, n); break;
    case plan::eye: drawfloatingeye(f, L); break;
    case plan::flame:
    case plan::wave:
    case plan::whirl:
    case plan::rockbeing: drawelement(f, n, L.p); break;
    case plan::golem: drawgolem(f, L, n); break;
    case plan::machine: drawmachine(f, n); break;
    case plan::mirror:
    case plan::totem:
    case plan::vessel:
    case plan::floatweapon:
    case plan::mimic: drawobject(f, L, n, L.p); break;
    case plan::tree:
    case plan::bush:
    case plan::mushroom:
    case plan::vine:
    case plan::kelp: drawplant(f, L, n, L.p); break;
    // Takes the plans of the structures section, from wall to cloud.
    default: drawstructure(f, L, n, L.p); break;
  }
  // Must come last, so that the line follows the finished shape and is not painted over.
  outline(c);
  return c;
}

}  // namespace

trsfile unitsprites(const std::vector<spritesection> &sections, const std::vector<monsterrow> &monsters,
                    const std::vector<weapon> &weapons) {
  // Each section holds the pictures up to its highest offset; its label is
  // the number of its first picture.
  std::vector<int32_t> size(sections.size(), 0), label(sections.size(), 0);
  // A template uses two pictures, at its offset and the one after it, hence the 2: offsets 0, 2
  // and 4 give a size of 6. r.section must be a valid index into sections. A section without
  // templates keeps the size 0.
  for (const monsterrow &r : monsters) size[r.section] = std::max(size[r.section], r.offset + 2);
  int32_t total = 0;
  trsfile f;
  for (size_t s = 0; s < sections.size(); s++) {
    // The running total so far: sizes of 6, 4 and 2 give the labels 0, 6 and 10 and a total of 12.
    // An empty section gets the same number as the one after it.
    label[s] = total;
    f.labels.push_back({sections[s].name, total});
    total += size[s];
  }
  // The first template of a picture pair draws it; an unused picture is a
  // single empty pixel.
  f.sprites.assign(static_cast<size_t>(total), newcanvas(1, 1));
  std::vector<bool> drawn(static_cast<size_t>(total), false);
  for (size_t i = 0; i < monsters.size(); i++) {
    const monsterrow &r = monsters[i];
    // Labels hold the start of a section, so this is the place in the whole file.
    const int32_t first = label[r.section] + r.offset;
    // Templates that share an offset share the picture, and the first in the table decides how it
    // looks. Only the first picture of the pair is tested, so pairs must not overlap.
    if (drawn[first]) continue;
    for (int32_t pose = 0; pose < 2; pose++) {
      // Pose 0 is the rest and 1 the attack. The index i goes into the seed, so moving a template
      // to another row can change its colours.
      f.sprites[first + pose] = draw(sections[r.section], r, weapons, static_cast<int32_t>(i), pose == 1);
      drawn[first + pose] = true;
    }
  }
  return f;
}
