// Which players have a use for herbs, gems, relics and the other special
// resources: every gathering and ritual-power ability, wherever the
// commander has it from, and the rituals that gather gems.
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/resourceusers.h"
#include "magic/rituals.h"
#include "support/unitfixture.h"
#include "units/items.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t P = 1, OTHER = 2;
constexpr int32_t LEADER = 10;  // the commander's template
constexpr int32_t ITEM = 5;
constexpr int32_t GEMRITUAL = 2990, PLAINRITUAL = 2991;

// The answers in one text: comusessacrifices, comusesgems (of the player's
// commander), usessacrifices, usesgems, usesanygems, usesfungus, usesherbs,
// usesweed, useshands, usesrelics, useslifeforce (of the player).
std::string answers(int32_t cnr, int32_t p) {
  const int32_t a[] = {comusessacrifices(cnr), comusesgems(cnr), usessacrifices(p), usesgems(p),
                       usesanygems(p),         usesfungus(p),    usesherbs(p),      usesweed(p),
                       useshands(p),           usesrelics(p),    useslifeforce(p)};
  std::string s;
  for (int32_t v : a) s += static_cast<char>('0' + v);
  return s;
}

const std::map<std::string, std::string> USE = {
    {"", "00000000000"},          {"sacrifices", "10100000000"}, {"gems", "01010000000"},
    {"anygems", "00001000000"},   {"fungus", "00000100000"},     {"herbs", "00000010000"},
    {"weed", "00000001000"},      {"hands", "00000000100"},      {"relics", "00000000010"},
    {"lifeforce", "00000000001"},
};

class ResourceUsers : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    plaintemplate(LEADER, "Test Leader");
    rittab[GEMRITUAL].spec = RSPEC_GATHERGEMS;
    rittab[PLAINRITUAL].spec = 0;
  }
  // Takes the last case's commanders, items and blessings away.
  static void clearcase() {
    for (int32_t c = 0; c <= comlast; c++)
      if (comtab[c].unr >= 0) killunit(comtab[c].unr);
    memset(montab[LEADER].fx, 0, sizeof montab[LEADER].fx);
    memset(itemtab[ITEM].fx, 0, sizeof itemtab[ITEM].fx);
    memset(playertab[P].blessfx, 0, sizeof playertab[P].blessfx);
  }
};

TEST_F(ResourceUsers, EveryAbilityUsesItsResourceOnly) {
  const std::map<int32_t, std::string> uses = {
      {503, "sacrifices"}, {507, "sacrifices"}, {512, "sacrifices"}, {533, "sacrifices"}, {534, "sacrifices"},
      {535, "sacrifices"}, {536, "sacrifices"}, {537, "sacrifices"}, {538, "sacrifices"}, {523, "sacrifices"},
      {524, "sacrifices"}, {508, "sacrifices"}, {806, "sacrifices"},
      {518, "gems"}, {519, "gems"}, {520, "gems"}, {521, "gems"}, {528, "gems"}, {529, "gems"}, {510, "gems"},
      {540, "gems"}, {541, "gems"}, {542, "gems"}, {543, "gems"}, {549, "gems"}, {551, "gems"}, {552, "gems"},
      {555, "gems"}, {554, "gems"}, {553, "gems"}, {515, "gems"}, {809, "gems"},
      {817, "anygems"}, {526, "anygems"}, {568, "anygems"},
      {504, "fungus"}, {522, "fungus"}, {805, "fungus"},
      {505, "herbs"}, {513, "herbs"}, {804, "herbs"},
      {509, "weed"}, {808, "weed"},
      {501, "hands"}, {539, "hands"}, {807, "hands"},
      {525, "relics"}, {810, "relics"},
      {548, "lifeforce"}, {819, "lifeforce"},
  };
  // Every ritual power and gathering ability: those not listed use nothing.
  for (int32_t id = 500; id <= 820; id++) {
    if (id > 570 && id < 800) continue;
    SCOPED_TRACE(id);
    clearcase();
    setmonability(LEADER, id, 1);
    const int32_t c = putcom(1, 1, P, LEADER);
    const auto u = uses.find(id);
    EXPECT_EQ(answers(c, P), USE.at(u == uses.end() ? "" : u->second));
  }
}

TEST_F(ResourceUsers, CommandersTheirItemsBlessingsAndRituals) {
  const struct {
    const char *what;
    int32_t id;
    char source;  // t template, i item, b blessing, o another player's, k killed,
                  // r knows the ritual, d dead and knows it
    int16_t ritual;
    const char *use;  // a resource, or the answers themselves
  } cases[] = {
      {"herbs from the template", 804, 't', 0, "herbs"},
      {"herbs from an item", 804, 'i', 0, "herbs"},
      {"herbs from a blessing", 804, 'b', 0, "herbs"},
      {"relics from an item", 525, 'i', 0, "relics"},
      {"sacrifices from a blessing", 503, 'b', 0, "sacrifices"},
      // The commander's own answers do not ask whose it is.
      {"another player's sacrificer", 503, 'o', 0, "10000000000"},
      {"a commander who died", 503, 'k', 0, ""},
      {"a ritual that gathers gems", 0, 'r', GEMRITUAL, "anygems"},
      {"an ordinary ritual", 0, 'r', PLAINRITUAL, ""},
      {"a dead commander's ritual", 0, 'd', GEMRITUAL, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    clearcase();
    if (c.source == 't' || c.source == 'o' || c.source == 'k') setmonability(LEADER, c.id, 1);
    if (c.source == 'i') makeitem(ITEM, {{c.id, 1}});
    if (c.source == 'b') {
      setmonability(LEADER, FX_BLESSABLE, 1);
      bless(P, c.id, 1);
    }
    const int32_t cnr = putcom(1, 1, c.source == 'o' ? OTHER : P, LEADER);
    const int32_t u = comtab[cnr].unr;
    if (c.source == 'i') unittab[u].items[0] = ITEM;
    comtab[cnr].rituals[0] = c.ritual;
    if (c.source == 'd') unittab[u].hp = 0;
    if (c.source == 'k') killunit(u);
    const auto named = USE.find(c.use);
    EXPECT_EQ(answers(cnr, P), named == USE.end() ? c.use : named->second);
  }
}

TEST_F(ResourceUsers, AGemRitualAfterTheEndOfTheListIsNotKnown) {
  const int32_t cnr = putcom(1, 1, P, LEADER);
  comtab[cnr].rituals[0] = PLAINRITUAL;
  comtab[cnr].rituals[2] = GEMRITUAL;  // behind the 0 that ends the list
  EXPECT_EQ(usesanygems(P), 0);
  comtab[cnr].rituals[1] = GEMRITUAL;
  EXPECT_EQ(usesanygems(P), 1);
  comtab[cnr].rituals[1] = -1;  // a negative entry ends the list as well
  EXPECT_EQ(usesanygems(P), 0);
}

TEST_F(ResourceUsers, NoCommanderAndNoPlayer) {
  setmonability(LEADER, 509, 1);
  setmonability(LEADER, 518, 1);
  const int32_t cnr = putcom(1, 1, P, LEADER);
  EXPECT_EQ(comusesgems(cnr), 1);
  EXPECT_EQ(comusesgems(comlast + 1), 0);
  EXPECT_EQ(comusesgems(-1), 0);
  EXPECT_EQ(comusessacrifices(comlast + 1), 0);
  EXPECT_EQ(usesweed(P), 1);
  EXPECT_EQ(usesweed(-1), 0);
  EXPECT_EQ(usesgems(-1), 0);
}

}  // namespace
