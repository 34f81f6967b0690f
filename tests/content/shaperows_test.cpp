// The table compiler's checks of the templates that change or escape death and
// of those that effects name: a second shape fits where its first stood, a
// body that splits is followed by its lesser form, only one unique template
// lives again, a divine form has its Legion of Gods, a phantasm is a creature
// of the battle, and summons and polymorphs make creatures that can stand on
// the field and fall.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gamedata.h"
#include "support/testdirs.h"
#include "tabletext.h"

namespace {

constexpr int32_t LIVESAGAIN = 407, DIVINEFORM = 178, WALLPART = 420;

// The parts of a template that a case can set. The cases fill it by position, so a new field
// belongs at the end. The defaults make a 1x1 creature that strikes and has 10 hp, so a case
// spells out just what its rule looks at.
struct rowspec {
  const char *name;
  std::vector<fxpair> fx;
  int32_t bodyw = 1, bodyh = 1;
  uint64_t move = 0;
  // False leaves the template without a weapon. Together with MV_IMMOBILE that makes it a piece of
  // the battlefield in the phantasm case.
  bool attacks = true;
  int16_t hp = 10;
  int32_t section = 0;
};

std::vector<monsterrow> rows(const std::vector<rowspec> &specs) {
  std::vector<monsterrow> out;
  for (const rowspec &s : specs) {
    // Zeroing first leaves empty the effect and weapon slots that a spec does not fill.
    monsterrow r{};
    snprintf(r.m.name, sizeof r.m.name, "%s", s.name);
    r.line = 10 + static_cast<int32_t>(out.size());
    for (size_t i = 0; i < s.fx.size(); i++) r.m.fx[i] = s.fx[i];
    r.bodyw = s.bodyw;
    r.bodyh = s.bodyh;
    r.m.move = s.move;
    if (s.attacks) r.m.weapons[0] = {1, 1, 0};
    r.m.hp = s.hp;
    r.section = s.section;
    out.push_back(r);
  }
  return out;
}

// One run of the check. A case expects either no error or exactly one, whose message contains the
// text in error.
struct shapecase {
  const char *what;
  const char *weaponrow;  // the second row of weapons.txt (line 2)
  std::vector<rowspec> monsters;  // from line 10 on
  std::string error;              // the message, empty none
};

TEST(ShapeRows, ShapesLivesAndNamedTemplatesFit) {
  // A plain weapon for the cases about templates alone: it names no template, so an error can come
  // only from the monsters.
  const char *fist = "Fist2 | 1 | 1 | 3 | blunt | 1 | 1 | - | - | 0 | -";
  // Nearly every case adds it, since a template with divineform needs it to exist. In the avatar
  // case its absence would raise a second error beside the expected one.
  const rowspec legion{"Legion of Gods", {}};
  const fxpair first{fxid("firstshape"), 1}, second{fxid("secondshape"), 1}, unique{fxid("unique"), 1};
  const fxpair split{fxid("split"), 20};
  // The small jelly passes with the same section 3, a smaller body and 14 hp against 24. The drake
  // differs in section and has more hp. The oak has the spawn's section and its 18 hp, so only its
  // 2x2 body against 1x1 can be the reason. Among the summons, the shark shows MV_WATERONLY
  // refused and the storm shows MV_FLOAT lifting that.
  const shapecase cases[] = {
      {"a pisacha and its shade", fist, {{"Pisacha", {first}}, {"Pisacha Shade", {second}}, legion}, ""},
      {"a second shape wider than the first", fist,
       {{"Pisacha", {first}}, {"Pisacha Shade", {second}, 2, 1}, legion},
       "monsters.txt:10: abilities: firstshape: the second shape Pisacha Shade (line 11) is 2x1, wider than this "
       "1x1 body"},
      {"a second shape that is a wall", fist,
       {{"Pisacha", {first}}, {"Pisacha Wall", {second, {WALLPART, 1}}}, legion},
       "monsters.txt:10: abilities: firstshape: the second shape Pisacha Wall (line 11) is a piece of the battlefield"},
      {"a first shape that is its own second", fist,
       {{"Pisacha", {first, second}}, {"Ghoul", {}}, legion},
       "monsters.txt:10: abilities: firstshape and secondshape on one row"},
      {"a jelly that splits into its small form", fist,
       {{"Ochre Jelly", {split}, 2, 2, 0, true, 24, 3}, {"Small Jelly", {}, 1, 1, 0, true, 14, 3}, legion}, ""},
      {"a cube that would split into a drake", fist,
       {{"Gelatinous Cube", {split}, 2, 2, 0, true, 24, 3}, {"Swamp Drake", {}, 2, 2, 0, true, 66, 5}, legion},
       "monsters.txt:10: abilities: split: the row after it, Swamp Drake (line 11), is not a lesser form of this "
       "creature"},
      {"a spawn that would split into a larger body", fist,
       {{"Formless Spawn", {split}, 1, 1, 0, true, 18, 3}, {"Star Oak", {}, 2, 2, 0, true, 18, 3}, legion},
       "monsters.txt:10: abilities: split: the row after it, Star Oak (line 11)"},
      {"a split on the last row", fist, {legion, {"Green Ooze", {split}}},
       "monsters.txt:11: abilities: split: no row follows for the split-off half"},
      {"one unique legend lives again", fist, {{"Ageless Troll", {unique, {LIVESAGAIN, 1}}}, legion}, ""},
      {"a common beast that lives again", fist, {{"Troll", {{LIVESAGAIN, 1}}}, legion},
       "monsters.txt:10: abilities: livesagain on a template that is not unique"},
      {"two legends that live again", fist,
       {{"Ageless Troll", {unique, {LIVESAGAIN, 1}}}, {"Phoenix King", {unique, {LIVESAGAIN, 1}}}, legion},
       "monsters.txt:11: abilities: livesagain on a second template after Ageless Troll (line 10); the two would "
       "never fall"},
      {"a god without the legion", fist, {{"God of War", {unique, {DIVINEFORM, 1}}}},
       "monsters.txt: divineform, but no template is called 'Legion of Gods'"},
      {"a legion that rises again", fist,
       {{"God of War", {unique, {DIVINEFORM, 1}}}, {"Legion of Gods", {unique, {DIVINEFORM, 1}}}},
       "monsters.txt:11: abilities: the Legion of Gods carries divineform or livesagain, so it could never fall"},
      {"a phantasm that releases phantasms", fist,
       {{"Phantasmal Mirror", {{fxid("phantasm"), 1}, {fxid("releasephant"), 1}}}, legion},
       "monsters.txt:10: abilities: a phantasm that releases phantasms"},
      {"a phantasm that neither moves nor strikes", fist,
       {{"Phantasmal Rock", {{fxid("phantasm"), 1}}, 1, 1, MV_IMMOBILE, false}, legion},
       "monsters.txt:10: abilities: a phantasm that is a piece of the battlefield"},
      {"a summoned wolf", "Summon Wolf | 0 | 1 | 1 | summon | 0 | 1 | - | - | 0 | -", {{"Wolf", {}}, legion}, ""},
      {"a summoned wall", "Summon Wall | 0 | 1 | 1 | summon | 0 | 1 | - | - | 0 | -",
       {{"Wall", {{WALLPART, 1}}}, legion},
       "weapons.txt:2: name: 'Wall' (monsters.txt line 10) is a piece of the battlefield"},
      {"a summoned shark", "Summon Shark | 0 | 1 | 1 | summon | 0 | 1 | - | - | 0 | -",
       {{"Shark", {}, 1, 1, MV_WATERONLY}, legion},
       "weapons.txt:2: name: 'Shark' (monsters.txt line 10) cannot stand on land"},
      {"a summoned storm that floats over the sea", "Summon Storm | 0 | 1 | 1 | summon | 0 | 1 | - | - | 0 | -",
       {{"Storm", {}, 1, 1, MV_WATERONLY | MV_FLOAT}, legion}, ""},
      {"a polymorph into a frog", "Polymorph into Frog | 1 | 1 | 0 | polymorph | 0 | 1 | - | - | 0 | -",
       {{"Frog", {}}, legion}, ""},
      {"a polymorph into a unique god", "Polymorph into God | 1 | 1 | 0 | polymorph | 0 | 1 | - | - | 0 | -",
       {{"God", {unique}}, legion},
       "weapons.txt:2: name: 'God' (monsters.txt line 10) is unique, and a polymorph would make a second one"},
      {"a polymorph into an avatar", "Polymorph into Avatar | 1 | 1 | 0 | polymorph | 0 | 1 | - | - | 0 | -",
       {{"Avatar", {{DIVINEFORM, 1}}}, legion},
       "weapons.txt:2: name: 'Avatar' (monsters.txt line 10) escapes death, so its victims would too"},
  };
  const std::string dir = maketempfolder();
  for (const shapecase &c : cases) {
    SCOPED_TRACE(c.what);
    writetestfile(dir + "/weapons.txt",
                  std::string("Fist | 1 | 1 | 3 | blunt | 1 | 1 | - | - | 0 | -\n") + c.weaponrow + "\n");
    std::vector<weapon> weapons;
    ASSERT_TRUE(loadweapons(dir, weapons));
    const std::vector<monsterrow> monsters = rows(c.monsters);
    // tableerrors is a running total for the whole process, so the case looks at the difference.
    const int32_t before = tableerrors;
    testing::internal::CaptureStderr();
    checkshapesandsummons(dir, weapons, monsters);
    const std::string out = testing::internal::GetCapturedStderr();
    // One error and no more: a case that also broke a second rule would fail here.
    EXPECT_EQ(tableerrors - before, c.error.empty() ? 0 : 1) << out;
    // An empty text is found in any string, so for the passing cases the count above is the real
    // test.
    EXPECT_NE(out.find(c.error), std::string::npos) << out;
    // Puts the total back, so that errors provoked on purpose do not count against a later test.
    tableerrors = before;
  }
  removefolder(dir);
}

// The shipped table passes: its second shapes, its split forms, its one
// living legend, its gods and its summons all fit.
TEST(ShapeRows, TheShippedTablePasses) {
  const std::string dir = VRK5_GAMEDATA;
  std::vector<weapon> weapons;
  std::vector<spritesection> sections;
  std::vector<monsterrow> monsters;
  // The order matters: loadmonsters takes the weapons and the sections, and && stops at the first
  // table that fails to load.
  ASSERT_TRUE(loadweapons(dir, weapons) && loadspritesections(dir, sections) &&
              loadmonsters(dir, weapons, sections, monsters));
  const int32_t before = tableerrors;
  testing::internal::CaptureStderr();
  checkshapesandsummons(dir, weapons, monsters);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(tableerrors, before) << out;
  tableerrors = before;
}

}  // namespace
