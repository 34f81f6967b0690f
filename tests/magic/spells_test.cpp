// Battle spells: the compiled-in table and its compiler's checks, path
// levels with their bonuses, start spells, memorising, learning, the army
// test, item spells and the statistics lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "battle/weapon.h"
#include "classes/players.h"
#include "magic/spellinfo.h"
#include "magic/spells.h"
#include "magic/spelltab.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/equip.h"
#include "units/items.h"
#include "units/unitstore.h"

namespace {

// With this in its first field, an attack slot of a template is read as a path and a level in the
// other two.
constexpr int32_t SPELLKIND = 3;  // a magic attack slot
// Template rows the tests reshape; three in a row for the linked casters.
constexpr int32_t CASTER = 10, LINKED1 = 11, LINKED2 = 12, LINKED3 = 13;
// Path numbers as the spell table uses them: row 8, "Raise Longdead", has path 38 and row 658,
// "Displace Self", has path 43.
constexpr int32_t NECROMANCY = 38, FORTUNE = 18, ILLUSIONISM = 43, WHITEMAGIC = 16, PALADIN = 49;
// Row numbers of the spell table, not paths. The look-up case ties them to their names, except for
// GREATERHEALING.
constexpr int32_t RAISELONGDEAD = 8, REANIMATION = 7, ARMYOFTHEDEAD = 27, DISPLACESELF = 658, HEAL = 229,
                GREATERHEALING = 237;

struct slot {
  int32_t path, level;
};

// Row m as a caster of the given paths and levels, with ability pairs.
void castertemplate(int32_t m, std::initializer_list<slot> slots, std::initializer_list<fxpair> fx = {}) {
  plaintemplate(m, "Test Caster");
  int k = 0;
  for (const slot &s : slots) montab[m].weapons[k++] = {SPELLKIND, s.path, s.level};
  k = 0;
  for (const fxpair &p : fx) montab[m].fx[k++] = p;
}

// Both lists end at their first negative entry, so a marker in slot 0 empties them without
// touching the rest. Units receive random start spells when placed; a case that needs an exact
// list calls this right after putunit.
void forget(int32_t u) {
  unittab[u].spells[0] = -1;
  unittab[u].memspells[0] = -1;
}

// Stops at the end marker, or at the end of the array when the list is full and has no marker.
std::vector<int16_t> known(int32_t u) {
  std::vector<int16_t> v;
  for (int16_t s : unittab[u].spells) {
    if (s < 0) break;
    v.push_back(s);
  }
  return v;
}

std::vector<int16_t> memorised(int32_t u) {
  std::vector<int16_t> v;
  for (int16_t s : unittab[u].memspells) {
    if (s < 0) break;
    v.push_back(s);
  }
  return v;
}

// Fills the list of known spells only. A case that looks at memory has to call updatememspells
// afterwards.
void teach(int32_t u, std::initializer_list<int32_t> spells) {
  for (int32_t s : spells) learnspell(u, s);
}

bool contains(const std::vector<int16_t> &v, int32_t s) {
  for (int16_t x : v)
    if (x == s) return true;
  return false;
}

// The cases reshape template rows, place units of them with putunit and read the spell lists back.
// Many kill the unit at the end of a row so that the next row starts on an empty square.
class spells : public unitworld {};

// ---------------------------------------------------------------- the table

TEST(spelltable, HoldsTheNumberedRowsAndTheEndMarker) {
  // The count leaves out the end marker, which is why row 1029 can still be read below.
  EXPECT_EQ(spellcount(), 1029);
  const spelldef &end = spelltab[1029];
  EXPECT_STREQ(end.name, "end");
  EXPECT_EQ(end.path, SPELLEND);
  EXPECT_EQ(end.level, SPELLEND);
  EXPECT_EQ(end.wnr, SPELLEND);
  EXPECT_EQ(end.aiflags, SPELLEND);
  struct row {
    int32_t nr;
    const char *name;
    int32_t path, level;
  };
  const row rows[] = {
      {0, "Disease", 38, 1},          {7, "Reanimation", 38, 1},        {8, "Raise Longdead", 38, 1},
      {17, "Dance Macabre", 38, 2},   {27, "Army of the Dead", 38, 3},  {257, "Luck", 18, 1},
      {303, "Fireball", 22, 2},       {384, "Godflesh", 49, 2},         {386, "Avatar", 49, 3},
      {658, "Displace Self", 43, 1},  {996, "Displace Self", 68, 1},    {1028, "Spores of Confusion", 69, 2},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.nr);
    EXPECT_STREQ(spelltab[r.nr].name, r.name);
    EXPECT_EQ(spelltab[r.nr].path, r.path);
    EXPECT_EQ(spelltab[r.nr].level, r.level);
  }
  // Units and saved games hold spells by number, so every row keeps its
  // name, path and level for good: two rows swapped or one renamed or moved
  // change this print of the whole numbering, where the rows above and the
  // totals may stay as they are.
  uint64_t print = 1469598103934665603ull;
  // One step of the FNV-1a scheme: xor, then multiply, wrapping at 64 bits. Each result feeds the
  // next step, so the order of the values counts and swapped rows give a different print.
  const auto mix = [&print](uint64_t v) { print = (print ^ v) * 1099511628211ull; };
  for (int32_t s = 0; s < spellcount(); s++) {
    for (const char *c = spelltab[s].name; *c; c++) mix(static_cast<uint8_t>(*c));
    // The offsets keep the three kinds of value apart. Name characters stay below 0x100, path 38
    // enters as 0x126 and level 2 as 0x202, so a path can't pass for a letter or a level for a
    // path.
    mix(0x100u + static_cast<uint64_t>(spelltab[s].path));
    mix(0x200u + static_cast<uint64_t>(spelltab[s].level));
  }
  // Adding rows changes this number as well. Weapons, extra values and bits are not part of it and
  // may change without touching it.
  EXPECT_EQ(print, 0xa6849b9938a5269aull);
}

TEST(spelltable, LookUpByNameGivesTheLowestNumber) {
  // "Displace Self" stands in rows 658 and 996, and the lower number wins. Case is ignored, and
  // the end marker can't be found by its name.
  const std::pair<const char *, int32_t> cases[] = {
      {"Fireball", 303}, {"fireball", 303}, {"Displace Self", 658}, {"Army of the Dead", 27},
      {"Dance Macabre", 17}, {"Raise Longdead", 8}, {"Reanimation", 7}, {"Heal", HEAL}, {"No Such Spell", -1},
      {"end", -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(spellbyname(c.first), c.second);
  }
}

TEST(spelltable, KeepsTheTotalsOfWeaponsBitsAndRuns) {
  int32_t nobits = 0, tworounds = 0, ownweapon = 0, runs = 0;
  std::set<int32_t> weapons, paths;
  for (int32_t s = 0; s < spellcount(); s++) {
    const spelldef &d = spelltab[s];
    SCOPED_TRACE(s);
    ASSERT_GT(d.wnr, 0);
    ASSERT_GE(d.path, 1);
    ASSERT_LE(d.path, 69);
    ASSERT_NE(d.path, 30);
    // A run is a stretch of neighbouring rows with the same path; inside one the level may not
    // fall. A change of path starts a new run, where the level may begin low again.
    if (s > 0 && spelltab[s - 1].path == d.path) {
      EXPECT_GE(d.level, spelltab[s - 1].level);
    } else {
      runs++;
    }
    nobits += d.spec == 0;
    tworounds += (d.spec & SPELL_TWOROUNDS) != 0;
    // Counts the spells whose weapon carries the spell's own name; the others use a weapon with
    // another name.
    ownweapon += strcmp(weapontab[d.wnr].name, d.name) == 0;
    weapons.insert(d.wnr);
    paths.insert(d.path);
  }
  // Totals of the whole table. An intended edit of the spell data can move several of them at
  // once, for example a new row with no bits and a weapon of its own name.
  EXPECT_EQ(nobits, 843);
  EXPECT_EQ(tworounds, 133);
  EXPECT_EQ(ownweapon, 712);
  EXPECT_EQ(weapons.size(), 300u);
  // Paths 1 to 69 without path 30 make 68, so every other path has at least one spell. There are
  // 79 runs, more than paths, so some paths come back later in the table.
  EXPECT_EQ(paths.size(), 68u);
  EXPECT_EQ(runs, 79);
  EXPECT_STREQ(pathname(0), "nopath");
  EXPECT_STREQ(pathname(18), "Fortune Magic");
  EXPECT_STREQ(pathname(69), "Apothecary");
  EXPECT_STREQ(pathname(70), "nopath");
}

TEST(spelltable, FamiliesShareTheirWeaponWithTheStatedValues) {
  struct fam {
    const char *spell, *weapon;
    int64_t extra;
  };
  // The last column tells the members of a family apart. For "Summon Longdead" it grows with the
  // spell, from 1 for "Raise Longdead" to 18 for "Army of the Dead"; for the resistances it is one
  // bit for each element. Bits 32 to 35 need the 64-bit type.
  const fam cases[] = {
      {"Raise Longdead", "Summon Longdead", 1},   {"Dance of Bones", "Summon Longdead", 3},
      {"Dance Macabre", "Summon Longdead", 5},    {"Army of Bones", "Summon Longdead", 7},
      {"Army of the Dead", "Summon Longdead", 18}, {"Summon Wolf", "Summon Wolf", 1},
      {"Summon Wolves", "Summon Wolf", 3},        {"Army of Wolves", "Summon Wolf", 10},
      {"Summon Wolf Pack", "Summon Wolf", 16},    {"Reanimation", "Summon Soulless", 1},
      {"Fire Resistance", "Elemental Resistance", 4}, {"Fire Ward", "Elemental Resistance", 4},
      {"Cold Resistance", "Elemental Resistance", 8}, {"Winter Ward", "Elemental Resistance", 8},
      {"Poison Resistance", "Elemental Resistance", 16}, {"Venom Ward", "Elemental Resistance", 16},
      {"Lightning Resistance", "Elemental Resistance", 32}, {"Thunder Ward", "Elemental Resistance", 32},
      {"Luck", "Luck", 128},                      {"Fortune", "Luck", 128},
      {"Battle Fortune", "Luck", 128},            {"Resist Magic", "Luck", 64},
      {"Regeneration", "Luck", 4096},             {"Confusion", "Confusion", 0x40000},
      {"Mass Confusion", "Confusion", 0x40000},   {"Symbols of Insanity", "Confusion", 0x40000},
      {"Blessing", "Blessing", 0x10000},          {"Greater Blessing", "Blessing", 0x10000},
      {"Bless Army", "Blessing", 0x10000},        {"Promise of Luck", "Save", int64_t{1} << 32},
      {"Divine Intervention", "Save", int64_t{1} << 32}, {"Guide Arrows", "Save", int64_t{1} << 33},
      {"Wind Guide", "Save", int64_t{1} << 33},   {"Lucky Strike", "Save", int64_t{1} << 34},
      {"Guided by Fate", "Save", int64_t{1} << 34}, {"Dehydration", "Save", int64_t{1} << 35},
      {"Desert Storm", "Save", int64_t{1} << 35}, {"Fireball", "Fireball", 0},
      {"Swiftness", "Swiftness", 0},              {"Quickening", "Swiftness", int64_t{1} << 21},
      {"Haste", "Swiftness", int64_t{1} << 21},   {"Quicken Army", "Swiftness", int64_t{1} << 21},
  };
  for (const fam &c : cases) {
    SCOPED_TRACE(c.spell);
    // Every row of the name, in whatever path, has the same weapon and value.
    int32_t rows = 0;
    for (int32_t s = 0; s < spellcount(); s++) {
      if (strcmp(spelltab[s].name, c.spell) != 0) continue;
      rows++;
      EXPECT_STREQ(weapontab[spelltab[s].wnr].name, c.weapon) << s;
      EXPECT_EQ(spelltab[s].aiflags, c.extra) << s;
    }
    // A name that matches no row would make the loop above check nothing and pass, so at least one
    // match is required.
    EXPECT_GT(rows, 0);
  }
  // "Dehydration" stands in five paths.
  int32_t dehydration = 0;
  for (int32_t s = 0; s < spellcount(); s++) dehydration += strcmp(spelltab[s].name, "Dehydration") == 0;
  EXPECT_EQ(dehydration, 5);
}

TEST(spelltable, SummoningCountsAndEffectBitsFitTheirWeapons) {
  for (int32_t s = 0; s < spellcount(); s++) {
    SCOPED_TRACE(spelltab[s].name);
    const weapon &w = weapontab[spelltab[s].wnr];
    const int64_t v = spelltab[s].aiflags;
    if (w.dmgtype == DT_SUMMON) {
      EXPECT_GE(v, 1);
    }
    if (w.dmgtype == DT_AFFLICT || w.dmgtype == DT_BLESS) {
      // A positive v has a single bit exactly when v & (v - 1) is 0: 4 & 3 gives 0, while 12 & 11
      // gives 8. Zero means that the spell adds no bit.
      EXPECT_TRUE(v == 0 || (v > 0 && (v & (v - 1)) == 0));
    }
  }
}

TEST(spelltable, NamedBitsStandOnTheirRows) {
  for (int32_t s = 0; s < spellcount(); s++) {
    const spelldef &d = spelltab[s];
    SCOPED_TRACE(d.name);
    const std::string n = d.name;
    // Some names count only in one path, while "Enslave" counts wherever it stands. The comparison
    // works both ways: a named row without the bit fails, and so does a stray bit on any other
    // row.
    const bool pick = (d.path == PALADIN && (n == "Godflesh" || n == "Avatar")) || n == "Enslave" ||
                      (d.path == 39 && n == "Shooting Thorns");
    EXPECT_EQ((d.spec & SPELL_STARTPICK) != 0, pick);
    EXPECT_EQ((d.spec & SPELL_HEALARMY) != 0, n == "Heal" || n == "Greater Healing");
    EXPECT_EQ((d.spec & SPELL_HEALHUMANS) != 0, n == "Healing Words" || n == "Healing Prayer" ||
                                                     n == "Healing Miracle" || n == "Laying on Hands");
  }
}

// ------------------------------------------------------------- the compiler

struct compilerrun {
  int code;
  std::string out;
};

// The compiler is expected in a tools folder next to the main program, so it has to be built
// before these cases run.
std::string tablegenprogram() {
  return (std::filesystem::path(VRK5_PROGRAM).parent_path() / "tools" / "vrk5tablegen").string();
}

// Runs the table compiler over a copy of gamedata in which one line of a file
// is replaced.
compilerrun compilewith(const std::string &file, const std::string &from, const std::string &to) {
  const std::string root = maketempfolder();
  const std::string data = root + "/gamedata", out = root + "/out";
  // The replacement is made in a temporary copy, so the real data files stay as they are and each
  // case starts from good data with a single bad row.
  std::filesystem::copy(std::string(VRK5_TEST_FIXTURES) + "/../gamedata", data,
                        std::filesystem::copy_options::recursive);
  std::filesystem::create_directory(out);
  std::string text = readtestfile(data + "/" + file);
  // The newlines on both sides make this match a whole line and not part of a longer one. A row on
  // the first line of a file, or on a last line without a newline, would not be found.
  const size_t at = text.find("\n" + from + "\n");
  EXPECT_NE(at, std::string::npos) << from;
  // Skips the newline that was matched in front of the row. Only the row's own text is exchanged,
  // so every line number stays the same.
  if (at != std::string::npos) text.replace(at + 1, from.size(), to);
  writetestfile(data + "/" + file, text);
  compilerrun r{-1, ""};
  // Error output is joined to normal output, because popen reads only the latter. The quotes keep
  // folder names with spaces in one piece.
  const std::string cmd = "'" + tablegenprogram() + "' '" + data + "' '" + out + "' 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  if (p) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    r.code = pclose(p);
  }
  removefolder(root);
  return r;
}

int32_t lineof(const std::string &file, const std::string &row) {
  const std::string text = readtestfile(std::string(VRK5_TEST_FIXTURES) + "/../gamedata/" + file);
  const size_t at = text.find("\n" + row + "\n");
  int32_t line = 1;
  for (size_t i = 0; i <= at && at != std::string::npos; i++) line += text[i] == '\n';
  return line;
}

// Each row breaks one rule of the table. The compiler must fail, and its output must hold the
// file, the line and the field as well as the reason; a failure for some other cause does not
// pass.
TEST(spellcompiler, RefusesEachKindOfBadRowWithFileLineAndField) {
  struct bad {
    const char *what, *file, *row, *replacement, *field, *text;
  };
  // The numbers sit just past a limit where there is one: 68719476736 is bit 36, one above the
  // highest allowed, and 12 is the two bits 4 and 8. The first field of a spell row is its number,
  // so writing 6 for 5 breaks the count.
  const bad cases[] = {
      {"unknown weapon", "spells.txt", "303 | Fireball | 22 | 2 | Fireball | 0 | burnforest",
       "303 | Fireball | 22 | 2 | Fire Bawl | 0 | burnforest", "weapon", "unknown weapon 'Fire Bawl'"},
      {"number out of order", "spells.txt", "5 | Strength Sap | 38 | 1 | Strength Sap | 0 | -",
       "6 | Strength Sap | 38 | 1 | Strength Sap | 0 | -", "nr", "out of order"},
      {"path beyond 69", "spells.txt", "5 | Strength Sap | 38 | 1 | Strength Sap | 0 | -",
       "5 | Strength Sap | 70 | 1 | Strength Sap | 0 | -", "path", "out of range"},
      {"path 30", "spells.txt", "5 | Strength Sap | 38 | 1 | Strength Sap | 0 | -",
       "5 | Strength Sap | 30 | 1 | Strength Sap | 0 | -", "path", "holds no battle spells"},
      {"level 4", "spells.txt", "27 | Army of the Dead | 38 | 3 | Summon Longdead | 18 | tworounds",
       "27 | Army of the Dead | 38 | 4 | Summon Longdead | 18 | tworounds", "level", "out of range"},
      {"level inside a run", "spells.txt", "10 | Cloud of Death | 38 | 2 | Cloud of Death | 0 | -",
       "10 | Cloud of Death | 38 | 1 | Cloud of Death | 0 | -", "level", "falls inside the run of path 38"},
      {"summoning nothing", "spells.txt", "8 | Raise Longdead | 38 | 1 | Summon Longdead | 1 | -",
       "8 | Raise Longdead | 38 | 1 | Summon Longdead | 0 | -", "extra", "needs at least 1"},
      {"two effect bits", "spells.txt", "62 | Fire Resistance | 26 | 1 | Elemental Resistance | 4 | -",
       "62 | Fire Resistance | 26 | 1 | Elemental Resistance | 12 | -", "extra", "neither 0 nor a single bit"},
      {"an effect bit above 35", "spells.txt", "188 | Quickening | 12 | 2 | Swiftness | 2097152 | -",
       "188 | Quickening | 12 | 2 | Swiftness | 68719476736 | -", "extra", "single bit up to bit 35"},
      {"item spell not in the table", "items.txt",
       "Spider Wand | 58 | 0 | weapon | Magic Bolt | - | - | - | - | - | - | 1 Poison Web | 0 | -",
       "Spider Wand | 58 | 0 | weapon | Magic Bolt | - | - | - | - | - | - | 1 Web | 0 | -", "spell",
       "unknown spell 'Web'"},
      {"moved pinned row", "spells.txt", "658 | Displace Self | 43 | 1 | Mirror Image | 256 | -",
       "658 | Displace Yourself | 43 | 1 | Mirror Image | 256 | -", "name", "expected 'Displace Self'"},
  };
  for (const bad &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string row = c.row;
    // Taken from the unchanged data, which is right for the changed copy as well, since a row is
    // replaced by exactly one row.
    const int32_t line = lineof(c.file, row);
    const compilerrun r = compilewith(c.file, row, c.replacement);
    EXPECT_NE(r.code, 0);
    std::string where = std::string(c.file) + ":" + std::to_string(line) + ": " + c.field;
    if (std::string(c.what) == "moved pinned row") {
      // The pin's own row reports it, naming the spell table's line.
      where = "telling.txt:" + std::to_string(lineof("telling.txt", "spells | 658 | Displace Self")) + ": name";
      EXPECT_NE(r.out.find("spells.txt line " + std::to_string(line)), std::string::npos) << r.out;
    }
    EXPECT_NE(r.out.find(where), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
  }
}

// ------------------------------------------------------------- path levels

TEST_F(spells, RandomSpellOfNoPathIsNone) {
  // Here -1 is no path and does not stand for "any". Path 30 holds no spells, and no spell has
  // level 4.
  const std::pair<int32_t, int32_t> cases[] = {{-1, -1}, {-1, 1}, {30, -1}, {NECROMANCY, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first * 10 + c.second);
    EXPECT_EQ(randomspell(c.first, c.second, 0), -1);
  }
  // With the bit asked for, only rows that carry it may be drawn, and path 49 has two. Twenty
  // draws make it likely that a stray result would show.
  for (int32_t i = 0; i < 20; i++) {
    const int32_t s = randomspell(PALADIN, -1, SPELL_STARTPICK);
    ASSERT_TRUE(s == 384 || s == 386) << s;
  }
}

TEST_F(spells, PathLevelsCountBoostsItemsAndAfflictions) {
  // A and B are different items for the same path, C is for another one.
  const int32_t A = makeitem(1, {{FX_PATHBOOST, NECROMANCY}});
  const int32_t B = makeitem(2, {{FX_PATHBOOST, NECROMANCY}});
  const int32_t C = makeitem(3, {{FX_PATHBOOST, ILLUSIONISM}});
  struct pcase {
    const char *what;
    std::vector<int16_t> items;
    uint64_t flags;
    int32_t bonus;
  };
  // The expected values show how repeats count. In A, A the second is ignored, and an empty slot
  // or the item of another path between them changes nothing. In A, B, A the last A follows a
  // different item of the same path and counts again, giving 3. Feeblemindedness then takes one
  // off.
  const pcase cases[] = {
      {"nothing", {}, 0, 0},
      {"feebleminded", {}, UST_FEEBLEMINDED, -1},
      {"A, A", {int16_t(A), int16_t(A)}, 0, 1},
      {"A, empty, A", {int16_t(A), -1, int16_t(A)}, 0, 1},
      {"A, C of another path, A", {int16_t(A), int16_t(C), int16_t(A)}, 0, 1},
      {"A, B, A", {int16_t(A), int16_t(B), int16_t(A)}, 0, 3},
      {"A, B, A, feebleminded", {int16_t(A), int16_t(B), int16_t(A)}, UST_FEEBLEMINDED, 2},
  };
  castertemplate(CASTER, {{NECROMANCY, 2}});
  for (const pcase &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = putunit(5, 5, 0, CASTER);
    // Clears every slot first, because a row names only the slots from the front.
    for (int16_t &it : unittab[u].items) it = -1;
    for (size_t k = 0; k < c.items.size(); k++) unittab[u].items[k] = c.items[k];
    unittab[u].flags = c.flags;
    EXPECT_EQ(pathlevelbonus(u, NECROMANCY), c.bonus);
    EXPECT_EQ(pathlevel(u, NECROMANCY), 2 + c.bonus);
    // The base level comes from the template alone, so neither items nor afflictions move it.
    EXPECT_EQ(basepathlevel(u, NECROMANCY), 2);
    killunit(u);
  }
}

TEST_F(spells, LinkedCastersLoseALevelPerMissingPartner) {
  // Three templates in a row, each knowing its place; path 43 needs no partners.
  const int32_t rows[] = {LINKED1, LINKED2, LINKED3};
  for (int32_t k = 0; k < 3; k++)
    castertemplate(rows[k], {{NECROMANCY, 3}, {ILLUSIONISM, 3}}, {{454, k + 1}, {455, ILLUSIONISM}});
  struct lcase {
    const char *what;
    bool first, third, offmap;
    int32_t path, bonus;
  };
  // The unit tested is the middle one of three, so two partners can be missing and each costs a
  // level: 3 - 1 = 2 with one gone, 3 - 2 = 1 with both. The stranger stands there in every row;
  // if it counted, "both missing" would give -1.
  const lcase cases[] = {
      {"both partners", true, true, false, NECROMANCY, 0},
      {"one missing", true, false, false, NECROMANCY, -1},
      {"both missing", false, false, false, NECROMANCY, -2},
      {"off the map", true, true, true, NECROMANCY, -2},
      {"the free path", false, false, false, ILLUSIONISM, 0},
  };
  for (const lcase &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = putunit(5, 5, 0, LINKED2);
    const int32_t p1 = c.first ? putunit(5, 5, 0, LINKED1) : -1;
    const int32_t p3 = c.third ? putunit(5, 5, 0, LINKED3) : -1;
    // A partner of another player does not count.
    const int32_t stranger = putunit(5, 5, 1, LINKED1);
    // The partners stay on the square, but a unit that is off the map has no square to share with
    // them.
    if (c.offmap) unittab[u].x = -1;
    EXPECT_EQ(pathlevelbonus(u, c.path), c.bonus);
    EXPECT_EQ(pathlevel(u, c.path), 3 + c.bonus);
    // Removes all of them so that no partner is left to count in the next row.
    for (int32_t v : {u, p1, p3, stranger})
      if (v >= 0) killunit(v);
  }
}

TEST_F(spells, MainPathIsTheFirstMagicSlot) {
  // The weaker path is put first on purpose. The main path follows the slot order and is
  // ILLUSIONISM, while asking for the level of path -1 gives the highest level of any path, 3.
  castertemplate(CASTER, {{ILLUSIONISM, 1}, {NECROMANCY, 3}});
  const int32_t u = putunit(5, 5, 0, CASTER);
  EXPECT_EQ(getmainpath(u), ILLUSIONISM);
  EXPECT_EQ(pathlevel(u, -1), 3);
  EXPECT_EQ(basepathlevel(u, -1), 3);
  EXPECT_EQ(pathlevel(u, FORTUNE), 0);
  EXPECT_EQ(getmainpath(-1), -1);
}

// ------------------------------------------------------------- start spells

TEST_F(spells, StartSpellsAreTwoPerLevelPlusTheExtras) {
  struct scase {
    const char *what;
    int32_t path, level;
    std::vector<fxpair> fx;
    int32_t perlevel[4];  // known spells of levels 1..3
    int32_t memorised;
  };
  // Two spells for each level up to the path level, with levels stopping at 3. The second row adds
  // one at levels 1 and 3, so 3 + 2 + 3 = 8. Memory holds one more than the path level: 3 of 4
  // spells at level 2, and 5 of 6 when a boost makes level 4. Fortune magic knows only three
  // spells, so its memory of four is not filled.
  const scase cases[] = {
      {"level 2", NECROMANCY, 2, {}, {0, 2, 2, 0}, 3},
      {"level 3 with one more of levels 1 and 3", NECROMANCY, 3, {{35, 1}, {37, 1}}, {0, 3, 2, 3}, 4},
      {"fortune magic, one per level", FORTUNE, 3, {}, {0, 1, 1, 1}, 3},
      {"level 4 from a boost", NECROMANCY, 3, {{16, 1}}, {0, 2, 2, 2}, 5},
  };
  for (const scase &c : cases) {
    SCOPED_TRACE(c.what);
    // castertemplate takes initializer lists, and the ability pairs of a row are a vector, so the
    // template is filled by hand here.
    plaintemplate(CASTER, "Test Caster");
    montab[CASTER].weapons[0] = {SPELLKIND, c.path, c.level};
    for (size_t k = 0; k < c.fx.size(); k++) montab[CASTER].fx[k] = c.fx[k];
    const int32_t u = putunit(5, 5, 0, CASTER);
    for (int32_t j = 1; j <= 3; j++) EXPECT_EQ(countknownspells(u, c.path, j), c.perlevel[j]) << "level " << j;
    EXPECT_EQ(countknownspells(u, -1, -1), c.perlevel[1] + c.perlevel[2] + c.perlevel[3]);
    EXPECT_EQ(countmemspells(u, c.path), c.memorised);
    killunit(u);
  }
}

TEST_F(spells, StartPicksComeFirst) {
  // "Godflesh" is of level 2 and "Avatar" of level 3, so one pick falls to each level and a level
  // 3 caster gets both with every seed.
  castertemplate(CASTER, {{PALADIN, 3}});
  for (uint32_t seed = 1; seed <= 5; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    const int32_t u = putunit(5, 5, 0, CASTER);
    EXPECT_TRUE(contains(known(u), 384));  // "Godflesh"
    EXPECT_TRUE(contains(known(u), 386));  // "Avatar"
    killunit(u);
  }
}

TEST_F(spells, SameSeedAndUnitGiveTheSameLists) {
  castertemplate(CASTER, {{NECROMANCY, 3}, {ILLUSIONISM, 2}});
  std::vector<int16_t> first[2], mem[2];
  for (int run = 0; run < 2; run++) {
    // The seed has to be set before the unit is placed, because placing it already draws the
    // spells.
    seedrnd(4242);
    const int32_t u = putunit(5, 5, 0, CASTER);
    first[run] = known(u);
    mem[run] = memorised(u);
    killunit(u);
  }
  EXPECT_EQ(first[0], first[1]);
  EXPECT_EQ(mem[0], mem[1]);
  // Two spells for each of the levels 1 to 3 of one path and 1 to 2 of the other: 6 + 4.
  EXPECT_EQ(first[0].size(), 10u);
}

// The start spells as they were drawn before the template's slots were read
// in one scan: each of the hundred paths asked the template on its own.
void referencestartspells(int32_t unr) {
  if (unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) return;
  int32_t more[4] = {0, 0, 0, 0};
  for (int32_t j = 1; j <= 3; j++) more[j] = unitability(unr, FX_MORE1SPELLS + j - 1, FXSUM, nullptr, 0, nullptr);
  // Tells by the number of known spells whether learning did anything. It does not change when the
  // spell was known already or the list is full.
  const auto learned = [&](int32_t s) {
    const int32_t before = countknownspells(unr, -1, -1);
    learnspell(unr, s);
    return countknownspells(unr, -1, -1) != before;
  };
  for (int32_t p = 0; p < MAXSPELLPATHS; p++) {
    const int32_t base = basepathlevel(unr, p);
    if (base <= 0) continue;
    const int32_t withbonus = pathlevel(unr, p);
    // The higher of the two levels counts, so a boost adds start spells but a penalty takes none
    // away: base 2 with a bonus of -1 still gives 2.
    const int32_t L = withbonus > base ? withbonus : base;
    for (int32_t j = 1; j <= L && j <= 3; j++) {
      // Spells already known at this path and level count towards the goal. With one extra spell
      // and one already known it is 1 + 2 - 1 = 2.
      int32_t want = more[j] + STARTSPELLSPERLEVEL - countknownspells(unr, p, j);
      if (want <= 0) continue;
      // A pick is tried first and an ordinary spell only if the path and level have none. Each try
      // may use the generator, so changing this order would change all later draws.
      int32_t s = randomspell(p, j, SPELL_STARTPICK);
      if (s < 0) s = randomspell(p, j, 0);
      if (s >= 0 && learned(s)) want--;
      // Fortune magic ends after this one draw, which is why its casters start with one spell for
      // each level.
      if (p == SPELLPATHFORTUNE) continue;
      // The limit ends the search when the path has fewer spells than wanted or the list is full;
      // otherwise it would draw known spells for good.
      for (int32_t t = 0; t < 5000 && want > 0; t++) {
        s = randomspell(p, j, 0);
        if (s < 0) break;
        if (learned(s)) want--;
      }
    }
  }
}

// The spells a unit of template m learns, and the generator after, through
// the given way of drawing them; the unit starts with none.
struct startdraw {
  std::vector<int16_t> spells;
  randstate after;
};
// Both ways of drawing must start from the same state: the template is set and the lists emptied
// before the seed, so nothing comes between the seed and the first draw.
startdraw drawstart(int32_t u, int32_t m, uint32_t seed, void (*give)(int32_t)) {
  unittab[u].mnr = static_cast<int16_t>(m);
  forget(u);
  seedrnd(seed);
  give(u);
  return {known(u), rndstate()};
}

void expectsamestart(int32_t u, int32_t m, uint32_t seed) {
  const startdraw fast = drawstart(u, m, seed, givestartspells);
  const startdraw old = drawstart(u, m, seed, referencestartspells);
  // Equal spells are not enough. If one way drew more or fewer numbers, the generator would end
  // elsewhere and everything random after it would differ, so its three fields are compared too.
  EXPECT_EQ(fast.spells, old.spells);
  EXPECT_EQ(fast.after.pos, old.after.pos);
  EXPECT_EQ(fast.after.rot, old.after.rot);
  EXPECT_EQ(fast.after.xr, old.after.xr);
}

TEST_F(spells, StartSpellsOfEveryTemplateMatchThePathByPathDraw) {
  plaintemplate(CASTER, "Test Caster");
  // One unit serves for the whole table; drawstart changes its template number instead of placing
  // a new unit each time.
  const int32_t u = putunit(5, 5, 0, CASTER);
  int32_t casters = 0;
  for (int32_t m = 0; m < MAXMONSTERS; m++) {
    if (m == CASTER) continue;  // reshaped by the other cases
    SCOPED_TRACE(m);
    // Plain, and with one more start spell of each level from the unit itself.
    for (int32_t extra = 0; extra <= 1; extra++) {
      SCOPED_TRACE(extra);
      for (int32_t j = 0; j < 3; j++) setextraability(u, FX_MORE1SPELLS + j, extra);
      expectsamestart(u, m, 7000 + static_cast<uint32_t>(m));
    }
    unittab[u].mnr = static_cast<int16_t>(m);
    if (basepathlevel(u, -1) > 0) casters++;
  }
  // The table holds casters, so the comparison drew spells at all.
  EXPECT_GT(casters, 20);
  // The extra abilities belong to the unit, not to its template, and would otherwise carry over
  // into the shapes below.
  for (int32_t j = 0; j < 3; j++) setextraability(u, FX_MORE1SPELLS + j, 0);
  // Slot shapes the table may lack: repeated paths, levels of 0 and below,
  // paths outside the table and spells above level 3.
  struct shape {
    const char *what;
    std::vector<monattack> slots;
  };
  // The odd values are there to see both ways treat them alike. A level of 2^32 + 2, for instance,
  // would turn into 2 if it were cut down to 32 bits too early or too late in only one of them.
  const shape shapes[] = {
      {"same path twice, the higher later", {{SPELLKIND, NECROMANCY, 1}, {SPELLKIND, NECROMANCY, 3}}},
      {"same path twice, the higher first", {{SPELLKIND, NECROMANCY, 3}, {SPELLKIND, NECROMANCY, 1}}},
      {"level 0 and a negative level", {{SPELLKIND, ILLUSIONISM, 0}, {SPELLKIND, WHITEMAGIC, -2}}},
      {"a negative level before a positive one", {{SPELLKIND, FORTUNE, -1}, {SPELLKIND, FORTUNE, 2}}},
      {"paths outside the table", {{SPELLKIND, -1, 3}, {SPELLKIND, MAXSPELLPATHS, 3}, {SPELLKIND, PALADIN, 2}}},
      {"level 6 and the last path", {{SPELLKIND, NECROMANCY, 6}, {SPELLKIND, MAXSPELLPATHS - 1, 2}}},
      {"a weapon slot among magic ones", {{1, 5, 2}, {SPELLKIND, FORTUNE, 3}, {SPELLKIND, ILLUSIONISM, 2}}},
      {"a level beyond 32 bits", {{SPELLKIND, NECROMANCY, (int64_t{1} << 32) + 2}}},
  };
  for (const shape &c : shapes) {
    SCOPED_TRACE(c.what);
    plaintemplate(CASTER, "Test Caster");
    for (size_t k = 0; k < c.slots.size(); k++) montab[CASTER].weapons[k] = c.slots[k];
    for (uint32_t seed = 1; seed <= 3; seed++) expectsamestart(u, CASTER, seed);
  }
}

TEST_F(spells, UnitsGetSpellsWhenMadeOrChanged) {
  castertemplate(CASTER, {{NECROMANCY, 2}});
  plaintemplate(LINKED1, "Test Body");
  struct rcase {
    const char *what;
    int32_t (*make)();
  };
  // Four ways for a unit to come by a template. Each must give the same result as plain placing: 2
  // + 2 known spells for level 2, of which 3 are memorised.
  const rcase cases[] = {
      {"placed", [] { return putunit(5, 5, 0, CASTER); }},
      {"a commander", [] { return comtab[putcom(5, 5, 0, CASTER)].unr; }},
      {"shown on a screen", [] { return newunit(5, 5, 0, FOL_PREVIEW, CASTER); }},
      {"changed into a caster", [] {
         const int32_t u = putunit(5, 5, 0, LINKED1);
         // Shows that the body starts without spells, so the ones counted later come from the
         // change.
         EXPECT_EQ(countknownspells(u, -1, -1), 0);
         convertunit2(0, u, CASTER, 0);
         return u;
       }},
  };
  for (const rcase &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = c.make();
    EXPECT_EQ(countknownspells(u, NECROMANCY, -1), 4);
    EXPECT_EQ(countmemspells(u, NECROMANCY), 3);
  }
}

// ---------------------------------------------------------------- memorising

TEST_F(spells, MemoryHoldsLevelPlusOneOfTheHighestLevels) {
  const int32_t cases[] = {1, 2, 3};
  for (int32_t level : cases) {
    SCOPED_TRACE(level);
    castertemplate(CASTER, {{NECROMANCY, level}});
    const int32_t u = putunit(5, 5, 0, CASTER);
    forget(u);
    // Everything of the path up to the level, so the memory can fill.
    for (int32_t s = 0; s < 28; s++)
      if (spelltab[s].level <= level) learnspell(u, s);
    updatememspells(u);
    // Level 1 keeps 2 spells, level 2 keeps 3 and level 3 keeps 4.
    EXPECT_EQ(countmemspells(u, NECROMANCY), level + 1);
    // High levels are preferred: a level-3 unit keeps only spells of level 3.
    for (int16_t s : memorised(u)) EXPECT_EQ(spelltab[s].level, level) << s;
    killunit(u);
  }
}

TEST_F(spells, BigUnitsKeepDisplaceSelf) {
  castertemplate(CASTER, {{ILLUSIONISM, 1}});
  // A kept of -1 stands for "not with every seed", because the smaller unit's choice is left to
  // chance.
  struct dcase {
    int16_t hp;
    int32_t seeds;
    int32_t kept;  // seeds that keep "Displace Self" memorised
  };
  const dcase cases[] = {{60, 10, 10}, {40, 10, -1}};
  for (const dcase &c : cases) {
    SCOPED_TRACE(c.hp);
    montab[CASTER].hp = c.hp;
    int32_t kept = 0;
    for (int32_t seed = 1; seed <= c.seeds; seed++) {
      seedrnd(static_cast<uint32_t>(seed));
      const int32_t u = putunit(5, 5, 0, CASTER);
      forget(u);
      // Six spells compete for two places, so a unit without the preference would lose "Displace
      // Self" with some seeds. At 60 hit points it must be kept with all ten; at 40 at least one
      // seed has to drop it.
      teach(u, {654, 655, 656, 657, DISPLACESELF, 659});
      updatememspells(u);
      EXPECT_EQ(countmemspells(u, ILLUSIONISM), 2);
      // ismemorized gives the spell's own number back when it is in memory and -1 when it is not,
      // so this adds 1 or 0.
      kept += ismemorized(u, DISPLACESELF) == DISPLACESELF;
      killunit(u);
    }
    if (c.kept >= 0) {
      EXPECT_EQ(kept, c.kept);
    } else {
      EXPECT_LT(kept, c.seeds);
    }
  }
}

TEST_F(spells, ImmobileCastersKeepOneRaisingSpell) {
  // Memory has room for one more spell, so only the preference fills it.
  struct icase {
    const char *what;
    int32_t level;
    std::vector<int32_t> taught, inmind;
    int32_t kept, notkept;
  };
  // The spells in inmind take all places but one: 1 of 2 at level 1, and 3 of 4 at level 3. Two
  // raising spells then want the last place, and the row names the one that must win.
  const icase cases[] = {
      {"raise longdead before reanimation", 1, {0, REANIMATION, RAISELONGDEAD}, {0}, RAISELONGDEAD, REANIMATION},
      {"the army first", 3, {0, 1, 2, RAISELONGDEAD, ARMYOFTHEDEAD}, {0, 1, 2}, ARMYOFTHEDEAD, RAISELONGDEAD},
  };
  for (const icase &c : cases) {
    SCOPED_TRACE(c.what);
    // The mobile unit is checked only for the size of its memory, since its last spell is a matter
    // of chance. The immobile one must hold the preferred spell.
    for (uint64_t move : {uint64_t{0}, MV_IMMOBILE}) {
      castertemplate(CASTER, {{NECROMANCY, c.level}});
      montab[CASTER].move = move;
      const int32_t u = putunit(5, 5, 0, CASTER);
      forget(u);
      for (int32_t s : c.taught) learnspell(u, s);
      // Has to come before updatememspells, which fills only the places still free.
      for (int32_t s : c.inmind) memorizespell(u, s);
      updatememspells(u);
      EXPECT_EQ(countmemspells(u, NECROMANCY), c.level + 1);
      if (move) {
        EXPECT_EQ(ismemorized(u, c.kept), c.kept);
        EXPECT_EQ(ismemorized(u, c.notkept), -1);
      }
      killunit(u);
    }
  }
}

TEST_F(spells, LosingALevelUnmemorisesItsSpells) {
  castertemplate(CASTER, {{NECROMANCY, 2}});
  const int32_t u = putunit(5, 5, 0, CASTER);
  forget(u);
  // Three spells of level 1 and three of level 2. Memory has three places and prefers the higher
  // level, so it is filled with spells the unit can't use once its level drops.
  teach(u, {0, 1, 2, 9, 10, 11});
  updatememspells(u);
  ASSERT_EQ(countmemspells(u, NECROMANCY), 3);
  // Lowers the path level from 2 to 1 in the template itself; the unit notices at the next
  // updatememspells, which also shrinks the memory from three places to two.
  montab[CASTER].weapons[0].nbr = 1;
  const int32_t olddebug = debuglevel;
  // The line about a dropped spell is looked for in the log, so the level is raised for this one
  // call and put back afterwards.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  updatememspells(u);
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = olddebug;
  EXPECT_EQ(countmemspells(u, NECROMANCY), 2);
  for (int16_t s : memorised(u)) EXPECT_EQ(spelltab[s].level, 1) << s;
  EXPECT_NE(log.find("unmemorized Terror"), std::string::npos) << log;
  // A path the unit no longer has keeps nothing in memory.
  montab[CASTER].weapons[0] = {};
  updatememspells(u);
  EXPECT_EQ(countmemspells(u, -1), 0);
}

TEST_F(spells, RandomMemorisedSpellDrawsFromThePath) {
  castertemplate(CASTER, {{NECROMANCY, 1}, {ILLUSIONISM, 1}});
  const int32_t u = putunit(5, 5, 0, CASTER);
  forget(u);
  // One spell for each path, both of level 1, so both fit into memory and a draw within a path has
  // a single possible result. Only the draw over all paths below has a choice.
  teach(u, {0, 654});
  updatememspells(u);
  const std::pair<int32_t, int32_t> cases[] = {{NECROMANCY, 0}, {ILLUSIONISM, 654}, {FORTUNE, -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(randommemspell(u, c.first), c.second);
  }
  const int32_t any = randommemspell(u, -1);
  EXPECT_TRUE(any == 0 || any == 654);
  EXPECT_EQ(randommemspell(-1, -1), -1);
}

// The earlier form of the draw: the spells that count are counted, then the
// chosen one is found in a second walk. Numbers outside the table count for
// any path but for no path of their own.
int32_t countandwalkmemspell(int32_t unr, int32_t path) {
  const unit &u = unittab[unr];
  // The range is tested before the row is read, so a number beyond the table is not looked up.
  // Such a number still counts when the path is -1.
  const auto counts = [path](int32_t s) {
    return path == -1 || (s < spellcount() && spelltab[s].path == path);
  };
  int32_t count = 0;
  for (int32_t i = 0; i < MAXMEMSPELLS && u.memspells[i] >= 0; i++)
    if (counts(u.memspells[i])) count++;
  // Returns before the generator is used, so a memory without a fitting spell costs no draw. The
  // new form must do the same to end in the same state.
  if (count == 0) return -1;
  // Takes a single number for the whole choice. With three fitting spells and k = 1 the first
  // lowers k to 0 and the second is taken.
  int32_t k = rnd(count), s = -1;
  for (int32_t i = 0; i < MAXMEMSPELLS && u.memspells[i] >= 0 && s < 0; i++)
    if (counts(u.memspells[i]) && k-- == 0) s = u.memspells[i];
  return s;
}

TEST_F(spells, RandomMemorisedSpellDrawsAsCountingAndWalkingDid) {
  castertemplate(CASTER, {{NECROMANCY, 1}});
  const int32_t u = putunit(5, 5, 0, CASTER);
  const int32_t off = spellcount();  // the end marker: no spell
  std::vector<int16_t> full;
  // Fills every place so that no end marker is left, and the walk has to stop at the size of the
  // array. Every third entry is the same spell, which tests that repeats count separately.
  for (int32_t i = 0; i < MAXMEMSPELLS; i++) full.push_back(static_cast<int16_t>(i % 3 == 0 ? 654 : i));
  struct memcase {
    const char *what;
    std::vector<int16_t> memory;
  };
  const memcase cases[] = {
      {"nothing memorised", {}},
      {"one spell", {0}},
      {"two paths", {0, 654, 7, 8, 237}},
      {"numbers outside the table", {0, static_cast<int16_t>(off), 654, static_cast<int16_t>(off + 5), 8}},
      {"a full memory", full},
  };
  const int32_t paths[] = {-1, spelltab[0].path, spelltab[654].path, spelltab[237].path, FORTUNE};
  for (const memcase &c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t i = 0; i < MAXMEMSPELLS; i++)
      unittab[u].memspells[i] = i < static_cast<int32_t>(c.memory.size()) ? c.memory[static_cast<size_t>(i)] : -1;
    for (const int32_t path : paths) {
      SCOPED_TRACE(path);
      std::vector<int32_t> want, got;
      // Both forms start from the same seed and draw forty times in a row, so a difference in one
      // call would also shift the calls after it.
      seedrnd(77);
      for (int32_t k = 0; k < 40; k++) want.push_back(countandwalkmemspell(u, path));
      const randstate wantstate = rndstate();
      seedrnd(77);
      for (int32_t k = 0; k < 40; k++) got.push_back(randommemspell(u, path));
      const randstate gotstate = rndstate();
      EXPECT_EQ(got, want);
      EXPECT_EQ(gotstate.pos, wantstate.pos);
      EXPECT_EQ(gotstate.rot, wantstate.rot);
      EXPECT_EQ(gotstate.xr, wantstate.xr);
    }
  }
}

// ------------------------------------------------------------------ learning

TEST_F(spells, LearningAddsNewSpells) {
  castertemplate(CASTER, {{NECROMANCY, 1}});
  for (uint32_t seed = 1; seed <= 10; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    const int32_t u = putunit(5, 5, 0, CASTER);
    forget(u);
    // The unit has level 1 in this path but may still learn spells of level 2: knowing a spell
    // does not depend on being able to cast it. One call adds two of them, and the single learning
    // after it makes three.
    learnpathspell(u, NECROMANCY, 2);
    EXPECT_EQ(countknownspells(u, NECROMANCY, 2), 2);
    EXPECT_GE(learnrandomspell(u, NECROMANCY, 2), 0);
    EXPECT_EQ(countknownspells(u, NECROMANCY, 2), 3);
    // With a random level a level-1 unit always learns level 1.
    const int32_t s = learnrandomspell(u, MAINPATH, RANDOMLEVEL);
    ASSERT_GE(s, 0);
    EXPECT_EQ(spelltab[s].path, NECROMANCY);
    EXPECT_EQ(spelltab[s].level, 1);
    // No spell has level 0, so nothing is learned and the answer is -1.
    EXPECT_EQ(learnrandomspell(u, NECROMANCY, 0), -1);
    killunit(u);
  }
}

// A unit whose list of spells is full learns nothing more, and its draws
// end as they would have ended with room: at the first spell new to it.
TEST_F(spells, AFullListEndsTheDrawsAtTheFirstNewSpell) {
  castertemplate(CASTER, {{NECROMANCY, 2}});
  seedrnd(3);
  const int32_t u = putunit(5, 5, 0, CASTER);
  forget(u);
  int32_t n = 0;
  // Writes only spells of other paths into the list, so whichever spell is drawn later is new to
  // the unit. The second condition keeps the walk from running past the end marker.
  for (int32_t s = 0; n < MAXUNITSPELLS && spelltab[s].path != -999; s++)
    if (spelltab[s].path != NECROMANCY) unittab[u].spells[n++] = static_cast<int16_t>(s);
  ASSERT_EQ(n, MAXUNITSPELLS);
  const randstate start = rndstate();
  learnpathspell(u, NECROMANCY, 2);
  // Going on trying because nothing could be stored would show up here as a larger number of
  // draws.
  EXPECT_EQ(drawssince(start), 2);
  EXPECT_EQ(countknownspells(u, NECROMANCY, 2), 0);
}

TEST_F(spells, RandomLevelFollowsThePathLevel) {
  castertemplate(CASTER, {{NECROMANCY, 3}});
  std::set<int32_t> levels;
  for (uint32_t seed = 1; seed <= 30; seed++) {
    seedrnd(seed);
    const int32_t u = putunit(5, 5, 0, CASTER);
    forget(u);
    const int32_t s = learnrandomspell(u, NECROMANCY, RANDOMLEVEL);
    ASSERT_GE(s, 0);
    levels.insert(spelltab[s].level);
    EXPECT_EQ(known(u).size(), 1u);
    killunit(u);
  }
  // Thirty seeds must between them reach every level the unit has, and none above it.
  EXPECT_EQ(levels, (std::set<int32_t>{1, 2, 3}));
}

TEST_F(spells, FullListsTakeNoMore) {
  castertemplate(CASTER, {{NECROMANCY, 1}});
  const int32_t u = putunit(5, 5, 0, CASTER);
  forget(u);
  // Tries five more than fit; the surplus must be dropped without writing past the array. The last
  // lines learn a known spell again, which leaves the full list as it is.
  for (int32_t s = 100; s < 100 + MAXUNITSPELLS + 5; s++) learnspell(u, s);
  EXPECT_EQ(known(u).size(), static_cast<size_t>(MAXUNITSPELLS));
  for (int32_t s = 100; s < 100 + MAXMEMSPELLS + 5; s++) memorizespell(u, s);
  EXPECT_EQ(memorised(u).size(), static_cast<size_t>(MAXMEMSPELLS));
  learnspell(u, 100);
  EXPECT_EQ(known(u).size(), static_cast<size_t>(MAXUNITSPELLS));
}

// ------------------------------------------------------------ the army test

TEST_F(spells, ArmyKnowsAHealingSpellThroughItsCastableSpells) {
  castertemplate(CASTER, {{WHITEMAGIC, 1}});
  castertemplate(LINKED1, {{NECROMANCY, 1}});
  // The player table is shared by all cases, so the three teams changed here are put back at the
  // end.
  const player saved[3] = {playertab[0], playertab[1], playertab[2]};
  playertab[0].team = 1;
  playertab[1].team = 1;
  playertab[2].team = 2;
  struct acase {
    const char *what;
    int32_t owner, mnr, x;
    bool dead;
    int32_t asked;
    int32_t spell;
    int32_t result;
  };
  // The other rows each change one condition of the first. The owner may be the player asked for
  // or a team mate; the healer must be alive, stand on the square and have the path at the level
  // of the spell. Merely knowing it is not enough, as the row with GREATERHEALING shows.
  const acase cases[] = {
      {"own healer", 0, CASTER, 5, false, 0, HEAL, 1},
      {"team mate's healer", 1, CASTER, 5, false, 0, HEAL, 1},
      {"enemy's healer", 2, CASTER, 5, false, 0, HEAL, 0},
      {"healer without the path", 0, LINKED1, 5, false, 0, HEAL, 0},
      {"a level the healer does not reach", 0, CASTER, 5, false, 0, GREATERHEALING, 0},
      {"dead healer", 0, CASTER, 5, true, 0, HEAL, 0},
      {"healer elsewhere", 0, CASTER, 6, false, 0, HEAL, 0},
      {"asked for another player", 0, CASTER, 5, false, 2, HEAL, 0},
  };
  for (const acase &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = putunit(c.x, 5, c.owner, c.mnr);
    forget(u);
    learnspell(u, c.spell);
    if (c.dead) unittab[u].hp = 0;
    EXPECT_EQ(armyhasspellfx(c.asked, 5, 5, SPELL_HEALARMY), c.result);
    // All bits of the question must be met, and "Heal" carries only one of the two, so the answer
    // is 0 even for a healer who counts above.
    EXPECT_EQ(armyhasspellfx(c.asked, 5, 5, SPELL_HEALARMY | SPELL_HEALHUMANS), 0);
    // Gives the dead healer a hit point again before it is removed.
    unittab[u].hp = 1;
    killunit(u);
  }
  for (int32_t p = 0; p < 3; p++) playertab[p] = saved[p];
}

// ------------------------------------------------------------- item spells

TEST_F(spells, ItemsCastTheFirstSpellTheyName) {
  castertemplate(CASTER, {});
  const int32_t wand = makeitem(1, {}), bad = makeitem(2, {}), plain = makeitem(3, {});
  // A spell is cast from an item only if this is set and the name is found. The three items cover
  // both right with the name in small letters, a name that is not in the table, and a good name
  // without the setting.
  itemtab[wand].combatspell = 1;
  snprintf(itemtab[wand].spellname, ITEMTEXT_SIZE, "fireball");
  itemtab[bad].combatspell = 1;
  snprintf(itemtab[bad].spellname, ITEMTEXT_SIZE, "Fire Bawl");
  itemtab[plain].combatspell = 0;
  snprintf(itemtab[plain].spellname, ITEMTEXT_SIZE, "Heal");
  struct gcase {
    const char *what;
    std::vector<int16_t> items;
    bool dead;
    int32_t spell;
    bool warned;
  };
  // The slots are searched from the front. An unknown name gives a warning and the search goes on,
  // so the wand behind it still answers with row 303. The last row puts the wand into the eighth
  // slot, after seven empty ones.
  const gcase cases[] = {
      {"wand", {int16_t(wand)}, false, 303, false},
      {"unknown name, then the wand", {int16_t(bad), -1, int16_t(wand)}, false, 303, true},
      {"a spell name without the mode", {int16_t(plain)}, false, -1, false},
      {"dead", {int16_t(wand)}, true, -1, false},
      {"nothing", {}, false, -1, false},
      {"the wand in the last slot", {-1, -1, -1, -1, -1, -1, -1, int16_t(wand)}, false, 303, false},
  };
  for (const gcase &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = putunit(5, 5, 0, CASTER);
    for (int16_t &it : unittab[u].items) it = -1;
    for (size_t k = 0; k < c.items.size(); k++) unittab[u].items[k] = c.items[k];
    if (c.dead) unittab[u].hp = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(guis(u), c.spell);
    const std::string err = testing::internal::GetCapturedStderr();
    // Compared with the expected flag, not just looked for, so the rows without a bad item must
    // stay free of this message.
    EXPECT_EQ(err.find("*** guis: no spell called Fire Bawl (test item 2)") != std::string::npos, c.warned) << err;
    unittab[u].hp = 1;
    killunit(u);
  }
  EXPECT_EQ(guis(-1), -1);
}

// ------------------------------------------------------- statistics lines

std::vector<std::string> shownlines;
std::vector<std::pair<int32_t, int64_t>> shownweapons;

TEST(spellinfo, LinesFollowTheSpellsBits) {
  // The hooks only note what they are given, in the two lists above, so the case can check the
  // text and the order of the lines without a window.
  spellinfolinehook = [](const char *line) { shownlines.push_back(line); };
  spellweaponlineshook = [](int32_t wnr, int64_t extra) { shownweapons.push_back({wnr, extra}); };
  struct icase {
    const char *spell;
    std::vector<std::string> lines;
  };
  // Lines for the spell's bits come in a fixed order, with the casting time before the limits on
  // place. "Disease" has no such bits and shows no line, yet its weapon is still passed on once
  // like that of every other spell here.
  const icase cases[] = {
      {"Disease", {}},
      {"Army of the Dead", {"This spell takes 2 combat rounds to cast"}},
      {"Fireball", {"Knowing this spell grants the Burn Forest ability"}},
      {"Earthquake", {"This spell takes 2 combat rounds to cast", "This spell cannot be cast at sea"}},
      {"Heal", {"Knowing this spell grants increased healing rate for all non-lifeless beings in the army."}},
      {"Healing Words", {"Knowing this spell grants increased healing rate for all humans & hoburghers in the army."}},
      {"Call Lightning", {"This spell takes 2 combat rounds to cast", "This spell cannot be cast underground"}},
  };
  for (const icase &c : cases) {
    SCOPED_TRACE(c.spell);
    shownlines.clear();
    shownweapons.clear();
    const int32_t s = spellbyname(c.spell);
    drawspellinfo(s);
    EXPECT_EQ(shownlines, c.lines);
    // Ends the case if nothing was noted, because the next two checks read the first entry.
    ASSERT_EQ(shownweapons.size(), 1u);
    EXPECT_EQ(shownweapons[0].first, spelltab[s].wnr);
    EXPECT_EQ(shownweapons[0].second, spelltab[s].aiflags);
  }
  spellinfolinehook = nullptr;
  spellweaponlineshook = nullptr;
}

}  // namespace
