// The start-up checks of the compiled-in tables, the item sprite numbers and
// the two content listings.
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "battle/weapon.h"
#include "classes/classdata.h"
#include "content/descriptions.h"
#include "magic/rituals.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "tablechecks.h"
#include "support/unitfixture.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"

// The template row these tests overwrite. The expected text "(10:Test Body)" spells the number
// out, so the two must change together.
constexpr int32_t BODY = 10;

// Adds the ritual table to the base fixture's world, since the checks and the listing of missing
// descriptions read rittab. The log level is put to 0 on both sides of a test, so a level raised
// in one does not reach the next.
class Tablechecks : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    initrituals();
    debuglevel = 0;
  }
  void TearDown() override {
    debuglevel = 0;
    unitworld::TearDown();
  }
};
using TablechecksDeath = Tablechecks;

// A regular expression that matches the text as it is.
static std::string literally(const std::string &text) {
  std::string out;
  for (char c : text) {
    // Death tests take a pattern, so the brackets in a message such as "(10:Test Body)" would form
    // a group and never match the printed brackets unless they are escaped.
    if (strchr("\\^$.|?*+()[]{}", c)) out += '\\';
    out += c;
  }
  return out;
}

// The log of a dying child goes to the standard error, where the death test
// looks for it.
static void logtostderr() {
  debuglevel = 1;
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

// There is nothing to compare: a failed check ends the process, as the death tests below show, so
// coming back from the call is the pass.
TEST_F(Tablechecks, TheCompiledTablesPass) { tablechecks(); }

TEST_F(TablechecksDeath, AShiftedMonsterTable) {
  struct {
    int32_t row;
    const char *log;
  } cases[] = {{1500, "mon1500="}, {1250, "mon1250="}, {1000, "mon1000="},
               {755, "mon755="},   {502, "mon502="},   {249, "mon249="}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    // The block runs in a child process, so the renamed row and the redirected output are gone
    // afterwards and the next case starts from the intact table. The pattern is one unbroken text,
    // which means the log line of the moved row must come directly before the fatal message.
    EXPECT_DEATH(
        {
          logtostderr();
          snprintf(montab[c.row].name, MONNAME_SIZE, "Moved Row");
          tablechecks();
        },
        literally(std::string(c.log) + "Moved Row\nNågot gick fel\nmonsterförskjutning\n"));
  }
}

TEST_F(TablechecksDeath, AShiftedRitualTable) {
  struct {
    int32_t row;
    const char *log;
  } cases[] = {{101, "rit101="}, {200, "rit200="}, {300, "rit300="}, {400, "rit400="}, {500, "rit500="}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    // As with the monsters, the rename stays in the child. The parent's rittab, filled in SetUp,
    // is still whole for the next row.
    EXPECT_DEATH(
        {
          logtostderr();
          snprintf(rittab[c.row].name, RITUALNAME_SIZE, "Moved Row");
          tablechecks();
        },
        literally(std::string(c.log) + "Moved Row\nNågot gick fel\nritualförskjutning\n"));
  }
}

TEST_F(TablechecksDeath, BadAbilityLists) {
  plaintemplate(BODY, "Test Body");
  // The second pair has an ability number but the value 0, which is what makes it pointless. The
  // first pair, with value 3, must pass for the message to be about the second.
  const fxpair pointless[] = {{160, 3}, {161, 0}};
  EXPECT_DEATH(
      {
        std::copy(pointless, pointless + 2, montab[BODY].fx);
        tablechecks();
      },
      literally("Något gick fel\nbc: pointless fx (10:Test Body)\n"));
  EXPECT_DEATH(
      {
        std::fill(montab[BODY].fx, montab[BODY].fx + MAXMONFX, fxpair{160, 1});
        tablechecks();
      },
      literally("Något gick fel\nbc: fx not 0 term\n"));
}

// Item sprite values in a child process, since they are resolved once per
// run: items 0 to 2 with the given sprites, then the table's end.
static void itemsprites(std::vector<int16_t> sprites, const std::vector<uint8_t> &file, bool text,
                        std::vector<int16_t> expected) {
  memset(itemtab, 0, sizeof itemtab);
  for (size_t i = 0; i < sprites.size(); i++) itemtab[i].spr = sprites[i];
  itemtab[sprites.size()].spr = ITEMEND_SPR;
  textonly = text;
  setupitemsprites(file.empty() ? nullptr : file.data(), static_cast<int64_t>(file.size()));
  // The end marker stands right after the given sprites, so itemlast must be the row before it:
  // three sprites put the marker in row 3 and itemlast at 2.
  bool right = itemlast == static_cast<int32_t>(sprites.size()) - 1;
  for (size_t i = 0; i < expected.size(); i++) right = right && itemtab[i].spr == expected[i];
  setupitemsprites(nullptr, 0);  // a second call changes nothing
  for (size_t i = 0; i < expected.size(); i++) right = right && itemtab[i].spr == expected[i];
  // The result travels in the exit code, because a failed expectation inside the child would not
  // be counted by the parent.
  exit(right ? 0 : 1);
}

TEST_F(TablechecksDeath, ItemSpriteLabels) {
  const std::vector<uint8_t> labelled = spritefilebytes({{10, 10}}, {100, 300});
  const std::vector<uint8_t> old = spritefilebytes({{10, 10}}, {100, 300}, 2);
  // A number from 1000 up is a label index in its thousands and an offset in the rest. With labels
  // at 100 and 300, 2005 becomes 300 + 5 = 305 and 1999 becomes 100 + 999 = 1099, while 7 is below
  // 1000 and stays.
  EXPECT_EXIT(itemsprites({2005, 7, 1999}, labelled, false, {305, 7, 1099}), testing::ExitedWithCode(0), "");
  // This file's labels are not used, so just the offset is left: 2005 gives 5 and 1002 gives 2.
  // The text mode case below expects the same without any file.
  EXPECT_EXIT(itemsprites({2005, 1002}, old, false, {5, 2}), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(itemsprites({2005, 1002}, {}, true, {5, 2}), testing::ExitedWithCode(0), "");
  // Outside text mode a missing sprite file is fatal. That is also why the second call in
  // itemsprites, which passes null, shows that the work is done once.
  EXPECT_DEATH(itemsprites({2005}, {}, false, {}), literally("Något gick fel\nSTBN: null\n"));
}

TEST_F(TablechecksDeath, AnItemTableThatIsOnlyItsEnd) {
  EXPECT_EXIT(
      {
        memset(itemtab, 0, sizeof itemtab);
        itemtab[0].spr = ITEMEND_SPR;
        itemlast = 7;  // kept: nothing is counted
        textonly = 1;
        setupitemsprites(nullptr, 0);
        exit(itemlast == 7 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The listing of the templates and rituals the predicates call undescribed.
template <typename Mon, typename Rit>
static std::string missinglisting(Mon undescribedmon, Rit undescribedrit) {
  std::string out;
  // Templates are counted from row 0 up to, but not including, the end row, so this number is also
  // the total in the summary line.
  const int32_t monsters = monendrow("test");
  int32_t missing = 0;
  for (int32_t m = 0; m < monsters; m++)
    if (undescribedmon(m)) {
      out += std::string(montab[m].name) + "\n";
      missing++;
    }
  out += std::to_string(missing) + " missing monster descriptions (" + std::to_string(monsters) + " monsters)\n";
  missing = 0;
  // Rituals start at row 1 and ritlast is itself a ritual, so the bound is included and ritlast is
  // the total as well.
  for (int32_t r = 1; r <= ritlast; r++)
    if (undescribedrit(r)) {
      out += std::string(rittab[r].name) + "\n";
      missing++;
    }
  out += std::to_string(missing) + " missing ritual descriptions (" + std::to_string(ritlast) + " rituals)\n";
  return out;
}

static std::string listmissing() {
  memset(itemtab, 0, sizeof itemtab);
  // The end marker in row 4 leaves rows 0 to 3 before it, which is where the "4 magic items" in
  // the expected listings comes from.
  itemtab[4].spr = ITEMEND_SPR;
  testing::internal::CaptureStdout();
  countmissingdescr();
  return testing::internal::GetCapturedStdout();
}

TEST_F(Tablechecks, MissingDescriptions) {
  // With the description table as it is compiled in, not one template or ritual is expected to
  // have a text, so both predicates answer true for everything.
  EXPECT_EQ(listmissing(), missinglisting([](int32_t) { return true; }, [](int32_t) { return true; }) +
                               "4 magic items\n");
}

// The second of a name that exactly two neighbouring templates share.
static int32_t secondofpair() {
  const int32_t monsters = monendrow("test");
  for (int32_t m = 1; m < monsters; m++) {
    if (strcmp(montab[m].name, montab[m - 1].name) != 0) continue;
    int32_t count = 0;
    // The whole table is counted, not just the neighbours, since a third template of that name
    // elsewhere would make "+1" no longer mean the last of them. If no such pair exists the answer
    // is -1, which the caller's ASSERT_GE stops.
    for (int32_t k = 0; k < monsters; k++) count += strcmp(montab[k].name, montab[m].name) == 0;
    if (count == 2) return m;
  }
  return -1;
}

TEST_F(Tablechecks, DescriptionsAreFoundUnderEachKindOfKey) {
  // The second template of a pair is told apart by "+1".
  static int32_t second;
  second = secondofpair();
  // Rows 0, 1 and 2 get keys of their own below, so the pair's second must lie beyond them.
  ASSERT_GE(second, 3);
  // These are static, like second, so that the lambdas further down can read them without
  // capturing anything.
  static std::string baron, third, ritual1, ritual2;
  baron = montab[0].name, third = montab[2].name;
  ritual1 = rittab[1].name, ritual2 = rittab[2].name;
  // One key of each form: the bare name, the row number, "mon" with a name, "+1" for the second of
  // a pair, "rit" with the ritual's pow and name, and "rit" with the name alone. The last is in
  // capitals because case must not matter.
  const std::string keys[] = {":" + baron,
                              ":mon1",
                              ":mon " + third,
                              ":+1 " + std::string(montab[second].name),
                              ":rit" + std::to_string(rittab[1].pow) + " " + ritual1,
                              ":RIT " + ritual2};
  // Six keys with a text each fill entries 1 to 12 and the end mark goes to 13, so twenty saved
  // entries cover what is overwritten.
  std::vector<const char *> saved(descrtab, descrtab + 20);
  int32_t n = 1;
  for (const std::string &k : keys) {
    descrtab[n++] = k.c_str();
    descrtab[n++] = "A text.";
  }
  descrtab[n] = ":end";
  const std::string out = listmissing();
  // The table now points into the strings of keys, which die with this test, so the old pointers
  // have to go back before it ends.
  std::copy(saved.begin(), saved.end(), descrtab);
  // A key by name describes each template that bears the name, so baron and third are compared as
  // names. The keys ":mon1" and "+1" mean one row, so those are compared by number.
  const auto mon = [](int32_t m) { return m != 1 && m != second && montab[m].name != baron && montab[m].name != third; };
  const auto rit = [](int32_t r) {
    // The first ritual's key also gives its pow, so a ritual of the same name with another pow
    // still counts as missing. The second key has no number and covers the name at any pow.
    return rittab[r].name != ritual2 && !(rittab[r].name == ritual1 && rittab[r].pow == rittab[1].pow);
  };
  EXPECT_EQ(out, missinglisting(mon, rit) + "4 magic items\n");
}

TEST_F(Tablechecks, KeysShareTheTextAfterThem) {
  std::vector<const char *> saved(descrtab, descrtab + 8);
  descrtab[1] = ":class Alpha";
  descrtab[2] = ":class Beta";
  descrtab[3] = "Shared.";
  descrtab[4] = ":class Gamma";
  descrtab[5] = ":end";
  descrtab[6] = "After the end.";
  // Alpha's key is followed by another key, so the search moves on to the first text, in entry 3,
  // which Beta shares. The lower-case "alpha" also shows that case is ignored.
  EXPECT_EQ(descrindex2("class", "alpha"), 3);
  EXPECT_EQ(descrindex2("class", "Beta"), 3);
  // Gamma is followed by ":end", so it has no text and must not pick up the one behind the mark.
  // The answer 0 is the same as for Delta, which has no key at all.
  EXPECT_EQ(descrindex2("class", "Gamma"), 0);
  EXPECT_EQ(descrindex2("class", "Delta"), 0);
  std::copy(saved.begin(), saved.end(), descrtab);
}

// A template with the given attacks for the class listing.
static void listedtemplate(const char *name, std::initializer_list<monattack> attacks) {
  plaintemplate(BODY, name);
  monster &t = montab[BODY];
  // These values reappear in the expected line "HP:12  Str:11  Mor:13  MR:9  Armor:4", so a change
  // here has to be made there too.
  t.hp = 12, t.str = 11, t.mor = 13, t.mr = 9, t.armor = 4;
  int k = 0;
  for (const monattack &a : attacks) t.weapons[k++] = a;
}

static weapon &testweapon(int32_t w, const char *name, int64_t dmg, int32_t range = 1, int32_t dmgtype = 1,
                          uint64_t wspec = 0) {
  weapon &r = weapontab[w];
  snprintf(r.name, WEAPONNAME_SIZE, "%s", name);
  r.dmg = dmg, r.range = range, r.dmgtype = dmgtype, r.wspec = wspec;
  return r;
}

static std::string entry(int32_t nbr, const char *name, int32_t gold, int32_t iron,
                         const int16_t (*xcost)[2] = nullptr, const char *upgrade = nullptr) {
  // GoogleTest allows one capture of the standard output at a time, so this function must not be
  // called while a test is capturing. The class tests build their expected entries first for that
  // reason.
  testing::internal::CaptureStdout();
  printrecruitentry(nbr, name, gold, iron, xcost, upgrade);
  return testing::internal::GetCapturedStdout();
}

TEST_F(Tablechecks, RecruitEntryPrices) {
  listedtemplate("Test Pike", {});
  const int16_t gold2[2][2] = {{0, 2}, {-1, 0}};
  const int16_t sacrifices[2][2] = {{4, 3}, {-1, 0}};
  const int16_t unknown[2][2] = {{14, 2}, {-1, 0}};
  // The list is closed by its first pair, so the amount 5 beside the -1 must not show up in the
  // price.
  const int16_t none[2][2] = {{-1, 5}, {-1, 0}};
  struct {
    const char *what;
    int32_t nbr, gold, iron;
    const int16_t (*xcost)[2];
    const char *upgrade;
    const char *priceline;
  } cases[] = {
      {"gold", 5, 50, 0, nullptr, nullptr, "|5 units for 50 gold\n"},
      {"gold and iron", 1, 50, 5, nullptr, nullptr, "|Price: 1 unit for 50 gold, 5 iron\n"},
      {"iron alone", 1, 0, 10, nullptr, nullptr, "|Price: 1 unit for 10 iron\n"},
      {"nothing", -1, 0, 0, nullptr, nullptr, "|Price: 0 gold\n"},
      {"iron and gold again", 1, 0, 10, gold2, nullptr, "|Price: 1 unit for 10 iron, 2 Gold\n"},
      {"only the extra cost", -1, 0, 0, sacrifices, nullptr, "|Price: 3 Sacrifices\n"},
      {"an unknown cost", 2, 40, 0, unknown, nullptr, "|2 units for 40 gold, 2 ???\n"},
      {"an empty cost list", 2, 40, 0, none, nullptr, "|2 units for 40 gold\n"},
      {"an upgrade", 1, 40, 0, nullptr, "Militia", "|Price: 1 unit for 40 gold (upgrade from Militia)\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The wording follows the number of units: several give "5 units for", one gives "Price: 1
    // unit for", and -1 gives a price with no units named.
    EXPECT_EQ(entry(c.nbr, "Test Pike", c.gold, c.iron, c.xcost, c.upgrade),
              std::string("|===\n|*Test Pike*\n") + c.priceline +
                  "|HP:12  Str:11  Mor:13  MR:9  Armor:4\n|===\n\n");
  }
}

TEST_F(Tablechecks, RecruitEntryAttacks) {
  testweapon(1, "Pike", 6);
  testweapon(2, "Longbow", 5, 25, 3, wspecbit("reload1"));
  testweapon(3, "Trebuchet", 20, 40, 2, wspecbit("reload2"));
  testweapon(4, "Arbalest", 8, 20, 3, wspecbit("reload3"));
  testweapon(5, "Terror", 3, 1, DT_FEAR);
  testweapon(6, "Touch", 0);
  testweapon(7, "Unused", 9);
  // An attack is a first value, a weapon row and a bonus. The bonus shows in brackets, -1 as
  // "(-1)", but Touch has damage 0, so its bonus of 3 becomes the range 1-3. Terror's fear damage
  // prints as "special" without numbers, the first value 13 adds "siege", and 0 keeps the Unused
  // weapon out of the listing.
  listedtemplate("Test Pike", {{1, 1, 0}, {2, 2, -1}, {13, 3, 2}, {2, 4, 0}, {4, 5, 1}, {1, 6, 3}, {0, 7, 1}});
  EXPECT_EQ(entry(5, "Test Pike", 10, 0),
            "|===\n|*Test Pike*\n|5 units for 10 gold\n|HP:12  Str:11  Mor:13  MR:9  Armor:4\n"
            "|Pike 1-6\n"
            "|Longbow 1-5(-1), range 25, reload 1 round\n"
            "|Trebuchet 1-20(+2), range 40, siege, reload 2 rounds\n"
            "|Arbalest 1-8, range 20, reload 3 rounds\n"
            "|Terror special\n"
            "|Touch 1-3\n"
            "|===\n\n");
}

TEST_F(Tablechecks, OnlyTenAttacksAreListed) {
  testweapon(1, "Claw", 2);
  listedtemplate("Test Pike", {});
  for (monattack &a : montab[BODY].weapons) a = {1, 1, 0};
  // The last place is emptied so that the list has an end, while the places before it hold the
  // same claw. The expected text has ten lines of it, so the limit must not be read as
  // MAXMONATTACKS.
  montab[BODY].weapons[MAXMONATTACKS - 1] = {0, 0, 0};
  std::string claws;
  for (int k = 0; k < 10; k++) claws += "|Claw 1-2\n";
  EXPECT_EQ(entry(1, "Test Pike", 1, 0),
            "|===\n|*Test Pike*\n|Price: 1 unit for 1 gold\n|HP:12  Str:11  Mor:13  MR:9  Armor:4\n" + claws +
                "|===\n\n");
}

TEST_F(Tablechecks, UnknownRecruits) {
  // An unknown name gives this one line and no table frame around it.
  EXPECT_EQ(entry(1, "Nobody At All", 1, 0), "*** no Nobody At All\n");
  // Template 0 counts as not found.
  EXPECT_EQ(entry(1, montab[0].name, 1, 0), std::string("*** no ") + montab[0].name + "\n");
}

// Gives each test an empty set of classes and offers and puts the compiled-in ones back
// afterwards. The saved copies are taken before the tables are zeroed, and the base TearDown runs
// last, after the restore.
class TablechecksClasses : public Tablechecks {
 protected:
  void SetUp() override {
    Tablechecks::SetUp();
    savedclasses.assign(classtab, classtab + MAXCLASSES);
    // The two-dimensional table is copied as one flat run of MAXCLASSES * MAXRECRUITS records, and
    // TearDown writes it back in the same order.
    savedrecruits.assign(&recruittab[0][0], &recruittab[0][0] + MAXCLASSES * MAXRECRUITS);
    savedlast = classlast;
    memset(classtab, 0, sizeof classtab);
    memset(recruittab, 0, sizeof recruittab);
    classlast = 0;
    listedtemplate("Test Pike", {});
  }
  void TearDown() override {
    std::copy(savedclasses.begin(), savedclasses.end(), classtab);
    std::copy(savedrecruits.begin(), savedrecruits.end(), &recruittab[0][0]);
    classlast = savedlast;
    Tablechecks::TearDown();
  }
  // A class with its parameters and recruitment offers.
  static int32_t addclass(const char *name, const char *descr, std::initializer_list<std::pair<int, int>> fx,
                          std::initializer_list<recruitrec> offers) {
    // Classes are numbered from 1, as classlast starts at 0. No end marks are written for the
    // parameters or the offers: the zeroed tables from SetUp close both lists, an offer without a
    // name being the end.
    const int32_t cl = ++classlast;
    snprintf(classtab[cl].name, CLASSNAME_SIZE, "%s", name);
    snprintf(classtab[cl].descr, CLASSDESCR_SIZE, "%s", descr);
    int k = 0;
    for (const auto &p : fx) {
      classtab[cl].fx[k][0] = p.first;
      classtab[cl].fx[k][1] = p.second;
      k++;
    }
    k = 0;
    for (const recruitrec &r : offers) recruittab[cl][k++] = r;
    return cl;
  }
  std::vector<classdef> savedclasses;
  std::vector<recruitrec> savedrecruits;
  int32_t savedlast = 0;
};

static recruitrec offer(const char *name, int32_t chance, int32_t nbr, int32_t gold, int32_t iron, int32_t kind = 0,
                        const char *limiter = "") {
  recruitrec r{};
  snprintf(r.name, RECRUITNAME_SIZE, "%s", name);
  r.chance = chance, r.nbr = nbr, r.gold = gold, r.iron = iron, r.kind = kind;
  // A kind of -1 closes the list of extra costs. The zeros from the initialiser would not do,
  // since kind 0 is a real cost, gold.
  r.xcost[0][0] = r.xcost[1][0] = -1;
  snprintf(r.limiter[0], RECRUITLIMITER_SIZE, "%s", limiter);
  return r;
}

TEST_F(TablechecksClasses, TheClassListing) {
  const std::string pike = entry(5, "Test Pike", 10, 0);
  const std::string upgraded = entry(1, "Test Pike", 30, 2, nullptr, "Militia");
  // Three of these offers are printed: the first, the one of kind 0x1 and the Militia upgrade. A
  // chance below 100, the kinds 0x80, 0x100, 0x400 and 0x800 and a limiter beginning with "+" keep
  // an offer out, while "=" names the troop it is upgraded from. The nameless offer ends the list,
  // so the last one is not reached.
  addclass("Pikemen", "They hold the line.", {},
           {offer("Test Pike", 100, 5, 10, 0), offer("Test Pike", 99, 5, 10, 0),
            offer("Test Pike", 100, 5, 10, 0, 0x80), offer("Test Pike", 100, 5, 10, 0, 0x100),
            offer("Test Pike", 100, 5, 10, 0, 0x400), offer("Test Pike", 100, 5, 10, 0, 0x800),
            offer("Test Pike", 100, 5, 10, 0, 0x1), offer("Test Pike", 100, 5, 10, 0, 0, "+Hidden"),
            offer("Test Pike", 150, 1, 30, 2, 0, "=Militia"), offer("", 100, 1, 1, 1),
            offer("Test Pike", 100, 5, 10, 0)});
  // Parameter 203 takes the whole class out of the listing, heading included, although its offer
  // would pass by itself. Unknown, with neither text nor offers, is still listed.
  addclass("Hermits", "", {{203, 1}}, {offer("Test Pike", 100, 5, 10, 0)});
  addclass("Unknown", "", {}, {});
  testing::internal::CaptureStdout();
  dumpasciiclasses();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "<<<<<<<<<<\n=== Pikemen\n\nThey hold the line.\n\n.Basic Recruitment:\n" + pike + pike + upgraded +
                "\n<<<<<<<<<<\n=== Unknown\n\nNo description\n\n.Basic Recruitment:\n\n");
}

TEST_F(TablechecksClasses, StandardTroopsAndDictionaryTexts) {
  // The class has no offers of its own, so the six standard troops expected below come from
  // parameter 222 alone. Its own text is empty too, which lets the one from the description table
  // appear instead of "No description".
  addclass("Kingdom", "", {{222, 1}}, {});
  std::vector<const char *> saved(descrtab, descrtab + 4);
  descrtab[1] = ":class Kingdom";
  descrtab[2] = "Knights and castles.";
  descrtab[3] = ":end";
  std::string standard;
  // The order, numbers and prices are part of the check. These entries are made before the capture
  // below starts, because entry captures the output itself.
  standard += entry(5, "Spearman", 50, 0) + entry(5, "Swordsman", 50, 5) + entry(5, "Archer", 50, 0);
  standard += entry(5, "Crossbowman", 50, 5) + entry(5, "Heavy Infantry", 50, 25) + entry(1, "Catapult", 25, 50);
  testing::internal::CaptureStdout();
  dumpasciiclasses();
  const std::string out = testing::internal::GetCapturedStdout();
  std::copy(saved.begin(), saved.end(), descrtab);
  EXPECT_EQ(out, "<<<<<<<<<<\n=== Kingdom\n\nKnights and castles.\n\n.Basic Recruitment:\n" + standard + "\n");
}
