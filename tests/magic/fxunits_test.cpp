// Ritual effects that pick a unit and change it, and those that change what
// the caster commander knows and the action points a cast takes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "fxworld.h"
#include "magic/fxunits.h"
#include "net/packets.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/terrain.h"
#include "world/squares.h"

namespace {

constexpr int32_t TARGETFX = 612;  // an ability only the chosen target has
// Any mirror number would do here. EarlyEnds asks for MIRRORNR + 1, so a loner carrying number 3
// has to be passed over when 4 is wanted.
constexpr int32_t MIRRORNR = 3;

// Kept at namespace scope because the packet hook captures nothing and can write only to static
// state. SetUp empties it, and a test that loops over cases has to empty it again for itself.
std::vector<std::vector<uint8_t>> sentpackets;

// The fixture adds two things to the ritual world: a record of the packets sent, and a way to make
// one unit the sole choice of a targeting entry. Tests set up units, run a ritual through cast or
// castas, then read the unit and commander tables directly. Since resetunits replaces the caster,
// cnr and su must be read again after it.
class FxUnits : public fxworld {
 protected:
  void SetUp() override {
    fxworld::SetUp();
    sentpackets.clear();
    // The hook gets a bare pointer and a length, so the bytes are copied to stay readable after
    // the send returns.
    packethook = [](int32_t, const uint8_t *bytes, int32_t length) {
      sentpackets.emplace_back(bytes, bytes + length);
    };
  }
  void TearDown() override {
    // The hooks and clientmode are globals that outlive the test. Left set, they would go on
    // recording packets or answering unit choices in whichever test runs next.
    packethook = nullptr;
    chooseunithook = nullptr;
    clientmode = 0;
    fxworld::TearDown();
  }
  // A unit of another template beside the caster that only FX_CHOOSEFXTARG
  // with TARGETFX picks; with follow, in the caster's army.
  int32_t marked(int32_t follow = -1) {
    // The ability belongs to the template, so each loner on the map has it, and resetunits does
    // not take it away. A test that needs an unambiguous pick must place no second loner.
    setmonability(LONER, TARGETFX, 1);
    return putunit(5, 5, HUMAN, LONER, follow);
  }
  // Ritual rnr with the entries, cast for the caster at (5, 5).
  int32_t castas(int32_t rnr, std::initializer_list<ritualeffect> fx) {
    // Unlike cast, this lets the test choose the ritual number, which matters for entries that
    // count from the number of the ritual being cast.
    makeritual(rnr, "Test Ritual", FXPATH, 1, {}, fx);
    return executeritual(su, rnr, 5, 5, 100, 0);
  }
};

TEST_F(FxUnits, GainRitTeachesTheRitualNumberedFromThisOne) {
  struct gaincase {
    const char *what;
    int32_t known;  // rituals known before, numbered 1..
    int32_t slot;   // where 101 lands, -1 nowhere
  } cases[] = {
      {"nothing known", 0, 0},
      {"three known", 3, 3},
      {"63 known: the last slot", 63, 63},
      {"64 known: nothing learned", 64, -1},
  };
  for (const gaincase &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    com &cm = comtab[cnr];
    // Behind the end of the list lie stale numbers of rituals forgotten.
    for (int32_t k = 0; k < MAXCOMRITUALS; k++) cm.rituals[k] = static_cast<int16_t>(k < c.known ? 1 + k : 55);
    // A zero ends the list. With all 64 slots taken there is no room for one, so a full list has
    // to be recognised by its length.
    if (c.known < MAXCOMRITUALS) cm.rituals[c.known] = 0;
    int16_t before[MAXCOMRITUALS];
    memcpy(before, cm.rituals, sizeof before);
    EXPECT_EQ(castas(100, {{FX_GAINRIT, 1}}), 1);
    // Nothing may change in a full list, not even the last slot, so the whole array is compared.
    // The cast itself still returns 1.
    if (c.slot < 0) {
      EXPECT_EQ(memcmp(before, cm.rituals, sizeof before), 0);
      continue;
    }
    EXPECT_EQ(cm.rituals[c.slot], 101);
    // The end mark has to move behind the new entry. With three known the list must read 1, 2, 3,
    // 101, 0; without that zero the stale 55s would count as known. In slot 63 nothing can follow.
    if (c.slot + 1 < MAXCOMRITUALS) {
      EXPECT_EQ(cm.rituals[c.slot + 1], 0);
    }
    for (int32_t k = 0; k < c.slot; k++) EXPECT_EQ(cm.rituals[k], 1 + k);
  }
}

TEST_F(FxUnits, InsanityStaysWithinZeroAndHundred) {
  struct madcase {
    int16_t before;
    int64_t v;
    // The sum is clamped, not refused: 10 - 30 gives 0 and 10 + 200 gives 100, while 50 + 20 stays
    // 70.
    int16_t after;
  } cases[] = {{10, -30, 0}, {10, 200, 100}, {50, 20, 70}, {40, -15, 25}};
  for (const madcase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.v);
    resetunits();
    comtab[cnr].insanity = c.before;
    EXPECT_EQ(cast({{FX_INSANITY, c.v}}), 1);
    EXPECT_EQ(comtab[cnr].insanity, c.after);
  }
}

TEST_F(FxUnits, ApCostChargesTheCasterOnly) {
  struct apcase {
    int64_t v;
    // A positive cost is added as it is, 5 + 2 = 7. A negative one gives back one less than its
    // size: -3 leaves 5 - 2 = 3, -1 changes nothing, and -9 would go below zero and stops at 0.
    int16_t after;  // from 5 used
  } cases[] = {{-1, 5}, {0, 5}, {-3, 3}, {-9, 0}, {2, 7}};
  for (const apcase &c : cases) {
    SCOPED_TRACE(testing::Message() << "apcost " << c.v);
    resetunits();
    // The follower shares the caster's square and army and starts with the same 5 points used, so
    // a charge spread over the army would show on it.
    const int32_t f = putunit(5, 5, HUMAN, TROOP, cnr);
    unittab[su].apused = 5;
    unittab[f].apused = 5;
    EXPECT_EQ(cast({{FX_APCOST, c.v}}), 1);
    EXPECT_EQ(unittab[su].apused, c.after);
    EXPECT_EQ(unittab[f].apused, 5);
  }
}

TEST_F(FxUnits, BenTargAllReachesTheArmyOfACommanderOnly) {
  constexpr uint64_t BITS = BONUS_ARMOR1 | BONUS_MR2;
  // A unit that is no commander's: only it changes, even inside an army.
  const int32_t t = marked(cnr);
  // This unit follows the caster just as t does, so a blessing that spread from t to its army
  // would reach it.
  const int32_t other = putunit(5, 5, HUMAN, TROOP, cnr);
  EXPECT_EQ(cast({{FX_CHOOSEFXTARG, TARGETFX}, {FX_BENTARGALL, static_cast<int64_t>(BITS)}}), 1);
  EXPECT_EQ(unittab[t].flags2 & BITS, BITS);
  EXPECT_EQ(unittab[other].flags2 & BITS, 0u);
  EXPECT_EQ(unittab[su].flags2 & BITS, 0u);
  // The caster is a commander's unit: its followers change with it.
  EXPECT_EQ(cast({{FX_BENTARGALL, static_cast<int64_t>(BONUS_ETHEREAL)}}), 1);
  // The second cast has no choosing entry, so its target is the caster. It uses a bit the first
  // cast did not set, so nothing left over from that cast can satisfy the check.
  for (int32_t u : {su, t, other}) EXPECT_NE(unittab[u].flags2 & BONUS_ETHEREAL, 0u) << u;
}

TEST_F(FxUnits, KillTargHurtsOrRemovesAndTellsTheServer) {
  struct killcase {
    const char *what;
    int64_t v;
    // True for 9998 as well, where it means only that the unit is dead; the checks below tell that
    // apart from removal outright.
    bool removed;
  } cases[] = {{"3 damage", 3, false}, {"just below outright", 9998, true}, {"9999 removes", 9999, true}};
  for (const killcase &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    sentpackets.clear();
    // Client mode is on only for the cast, so that the removal has a server to be reported to.
    clientmode = 1;
    const int32_t t = marked();
    unittab[t].hp = 20;
    EXPECT_EQ(cast({{FX_CHOOSEFXTARG, TARGETFX}, {FX_KILLTARG, c.v}}), 1);
    clientmode = 0;
    // KILLTARG_OUTRIGHT divides damage from removal: 3 leaves 20 - 3 = 17 hit points, 9998 is
    // still damage, and 9999 takes the unit off the map.
    if (c.v < KILLTARG_OUTRIGHT) {
      // Hits above the hit points kill in the ordinary way, without a word to the server.
      if (!c.removed) {
        EXPECT_EQ(unittab[t].hp, 17);
      } else {
        EXPECT_LE(unittab[t].hp, 0);
      }
      for (const auto &p : sentpackets) EXPECT_NE(p[0], PKT_KILLUNIT);
      continue;
    }
    EXPECT_EQ(unittab[t].hp, UNIT_REMOVED);
    EXPECT_EQ(unittab[t].x, -1);
    int32_t kills = 0;
    for (const auto &p : sentpackets) {
      if (p[0] != PKT_KILLUNIT) continue;
      kills++;
      // This must stop the test on failure, because the next lines index up to byte 6. The layout
      // is the packet type, the player in two bytes and the unit number in four, low byte first.
      ASSERT_EQ(p.size(), 7u);
      EXPECT_EQ(p[1] | p[2] << 8, HUMAN);
      EXPECT_EQ(p[3] | p[4] << 8 | p[5] << 16 | p[6] << 24, t);
    }
    EXPECT_EQ(kills, 1);
  }
}

TEST_F(FxUnits, FillMirror) {
  struct fillcase {
    const char *what;
    int32_t ammo;  // the mirror's ability 116
    // -1 asks for the mirror's own ammo, which falls back to 20 when the template has none.
    // Another amount overrides the ammo, so 5 wins over 7.
    int64_t v;
    int32_t filled;
  } cases[] = {
      {"own ammo missing: 20", 0, -1, 20},
      {"own ammo", 7, -1, 7},
      {"a given amount", 7, 5, 5},
  };
  for (const fillcase &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    setmonability(LONER, FX_MIRRORVALUE, MIRRORNR);
    setmonability(LONER, FX_MIRRORAMMO, c.ammo);
    const int32_t m = putunit(5, 5, HUMAN, LONER, cnr);
    EXPECT_EQ(cast({{FX_MIRRORTARG, MIRROR_ANY}, {FX_FILLMIRROR, c.v}}), 1);
    // Both fills get the full amount; it is not split between them. The caster, who is not the
    // mirror chosen, gets nothing.
    EXPECT_EQ(getextraability(m, FX_MIRRORFILL1), c.filled);
    EXPECT_EQ(getextraability(m, FX_MIRRORFILL2), c.filled);
    EXPECT_EQ(getextraability(su, FX_MIRRORFILL1), 0);
  }
}

TEST_F(FxUnits, TransformTargTakesTheNamedShape) {
  const int32_t t = marked();
  // Starting from one hit point shows that the new shape arrives at its own full health instead of
  // keeping the old wounds.
  unittab[t].hp = 1;
  EXPECT_EQ(cast({{FX_CHOOSEFXTARG, TARGETFX}, {FX_TRANSFORMTARG, 1}}, 5, 5, {montab[BURNER].name}), 1);
  EXPECT_EQ(unittab[t].mnr, BURNER);
  EXPECT_EQ(unittab[t].hp, getmaxhp(t));
  EXPECT_EQ(unittab[su].mnr, SCRYER);
}

TEST_F(FxUnits, EarlyEnds) {
  struct endcase {
    const char *what;
    std::initializer_list<ritualeffect> fx;
    std::initializer_list<const char *> strings;
    int32_t mirror;  // the mirror number of a loner beside the caster, 0 none
    int32_t result;
    const char *line;
  } cases[] = {
      {"no monster of that name", {{FX_TRANSFORMTARG, 1}}, {"9:Test Mon 14"}, 0, -9,
       "*** no monster called 9:Test Mon 14"},
      {"no item fits the paths", {{FX_CREATEARTIFACT, 4}}, {}, 0, -3, "**** no good magic item found"},
      {"no unit of the named monster", {{FX_MONTARG, 0}}, {"Test Mon 15"}, 0, -3,
       "ritual aborted, no good target unit selected"},
      {"no unit with the ability", {{FX_CHOOSEFXTARG, TARGETFX}}, {}, 0, -3,
       "ritual aborted, no good target unit selected"},
      {"setfx without a selected ability", {{FX_SETFX, 5}}, {}, 0, -4, "ritual aborted due to no selectfx"},
      {"no mirror", {{FX_MIRRORTARG, MIRROR_ANY}}, {}, 0, -5, "ritual aborted due to no available mirror"},
      {"no mirror of that number", {{FX_MIRRORTARG, MIRRORNR + 1}}, {}, MIRRORNR, -5,
       "ritual aborted due to no available mirror"},
  };
  // Items for every path but the one asked (bit 2).
  for (int32_t i = 0; i < 3; i++) {
    makeitem(i, {});
    itemtab[i].type = IT_MISC;
    // The masks come out as 1, 2 and 8, so none of them contains the 4 that FX_CREATEARTIFACT asks
    // for.
    itemtab[i].pathmask = i == 2 ? 8 : 1 << i;
  }
  itemlast = 2;
  for (const endcase &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    memset(playertab[HUMAN].ritcast, 0, sizeof playertab[HUMAN].ritcast);
    // Set for each case, zero included, because a template's ability survives resetunits and a
    // mirror from an earlier row would otherwise remain.
    setmonability(LONER, FX_MIRRORVALUE, c.mirror);
    putunit(5, 5, HUMAN, LONER, cnr);
    // An entry before the end stays applied; the cast is not counted.
    std::vector<ritualeffect> entries{{FX_UPDATEHOME, 1}};
    entries.insert(entries.end(), c.fx.begin(), c.fx.end());
    // The home is cleared so that the 5 checked at the end can only come from the FX_UPDATEHOME
    // entry put in front.
    unittab[su].origx = unittab[su].origy = 0;
    // The entries are joined at run time in a vector, while makeritual takes an initializer list.
    // The ritual is therefore made empty and its entries and strings are written in afterwards.
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {});
    for (size_t k = 0; k < entries.size(); k++) rittab[FXRIT].fx[k] = entries[k];
    int32_t n = 0;
    for (const char *s : c.strings) snprintf(rittab[FXRIT].strings[n++], RITUALSTRING_SIZE, "%s", s);
    int32_t result = 0;
    const std::string log = logof(1, [&] { result = executeritual(su, FXRIT, 5, 5, 100, 0); });
    EXPECT_EQ(result, c.result);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(unittab[su].origx, 5);
    EXPECT_EQ(playertab[HUMAN].ritcast[FXRIT], 0);
  }
}

TEST_F(FxUnits, CreateArtifactFindsItsHolder) {
  struct holdcase {
    const char *what;
    bool forconstructs;  // the item has ability 489
    bool casterfull;     // no slot of the caster takes it
    int32_t holder;      // 0 the caster, 1 the troop, 2 the construct, -1 nobody
  } cases[] = {
      {"the caster", false, false, 0},
      {"a unit of the caster's side when the caster is full", false, true, 1},
      {"a construct for an item of constructs", true, false, 2},
  };
  montab[BURNER].spec |= SPEC_NOHEAL | SPEC_INANIMATE;
  for (const holdcase &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    // The construct stands beside the caster only for the item of constructs.
    const int32_t troop = putunit(5, 5, HUMAN, TROOP, cnr);
    // Without a construct the third place merely repeats the troop, and the loop below then stops
    // after two units.
    const int32_t units[3] = {su, troop, c.forconstructs ? putunit(5, 5, HUMAN, BURNER, cnr) : troop};
    // Three items: only the first two carry every path bit asked.
    for (int32_t i = 0; i < 3; i++) {
      makeitem(i, c.forconstructs ? std::initializer_list<fxpair>{{FX_FALSELIFE, 1}} : std::initializer_list<fxpair>{});
      itemtab[i].type = IT_MISC;
      itemtab[i].pathmask = i == 0 ? 0 : i == 1 ? 6 : 2;
    }
    itemlast = 2;
    // The caster's fitting slots are filled with item 0, a real item, since empty slots hold a
    // negative number. The snapshot below has to come after this, as it is what the caster must
    // still carry.
    if (c.casterfull)
      for (int32_t k = 0; k < UNITITEMS; k++)
        if (slottype(su, k) == IT_MISC) unittab[su].items[k] = 0;
    // The army holds the square.
    squares[5][5].defender = HUMAN;
    std::vector<int16_t> before(unittab[su].items, unittab[su].items + UNITITEMS);
    EXPECT_EQ(cast({{FX_CREATEARTIFACT, 4}}), 1);
    for (int32_t k = 0; k < (c.forconstructs ? 3 : 2); k++) {
      std::vector<int32_t> carried;
      for (int16_t it : unittab[units[k]].items)
        if (it >= 0) carried.push_back(it);
      if (k == 0 && c.casterfull) {
        EXPECT_EQ(std::vector<int16_t>(unittab[su].items, unittab[su].items + UNITITEMS), before);
      } else if (k == c.holder) {
        ASSERT_EQ(carried.size(), 1u);
        // Either of the first two items may be drawn. Item 2 has mask 2, which lacks the 4 asked
        // for.
        EXPECT_NE(carried[0], 2);
      } else {
        EXPECT_TRUE(carried.empty()) << k;
      }
    }
  }
}

TEST_F(FxUnits, MonTargPicksALivingUnitOfANamedMonsterOnTheSquare) {
  // Only the loner beside the caster qualifies: the other is elsewhere, the third dead.
  const int32_t away = putunit(8, 8, 3, LONER);
  const int32_t dead = putunit(5, 5, 3, LONER);
  unittab[dead].hp = 0;
  for (int32_t k = 0; k < 30; k++) putunit(5, 5, HUMAN, TROOP, cnr);
  // The one match is placed last, behind thirty troops, and belongs to player 3, so the pick must
  // get past many other units and must not depend on the caster's side.
  const int32_t here = putunit(5, 5, 3, LONER);
  EXPECT_EQ(cast({{FX_MONTARG, 0}, {FX_AFFTARG, static_cast<int64_t>(UST_CURSED)}}, 5, 5, {"test mon 14"}), 1);
  EXPECT_NE(unittab[here].flags & UST_CURSED, 0u);
  for (int32_t u : {away, dead, su}) EXPECT_EQ(unittab[u].flags & UST_CURSED, 0u) << u;
}

TEST_F(FxUnits, MonTargWithoutACandidateMovesTheGeneratorAsItsDraws) {
  for (int32_t k = 0; k < 40; k++) putunit(5, 5, HUMAN, TROOP, cnr);
  makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {{FX_MONTARG, 0}});
  snprintf(rittab[FXRIT].strings[0], RITUALSTRING_SIZE, "Test Mon 14");
  seedrnd(777);
  // The draws run on a copy of the state, which gives the expected end position. The generator is
  // then seeded again so that montarg starts from the same point.
  randstate drawn = rndstate();
  const int32_t n = unitlast + 1;
  for (int32_t d = 0; d < MONTARG_DRAWS; d++) rndfrom(drawn, n);
  seedrnd(777);
  // Called directly and not through a cast, so that no other draw of the ritual can move the
  // generator.
  EXPECT_EQ(montarg(FXRIT, 5, 5), -1);
  const randstate skipped = rndstate();
  EXPECT_EQ(skipped.pos, drawn.pos);
  EXPECT_EQ(skipped.rot, drawn.rot);
  EXPECT_EQ(skipped.xr, drawn.xr);
}

TEST_F(FxUnits, ChooseFxTargInteractiveTakesThePickWithTheAbility) {
  const int32_t t = marked();
  const int32_t plain = putunit(5, 5, HUMAN, TROOP);
  struct pickcase {
    const char *what;
    int32_t picked;
    int64_t v;
    int32_t result;
  } cases[] = {
      {"a unit with the ability", t, TARGETFX, 1},
      {"a unit without it", plain, TARGETFX, -3},
      {"any unit", plain, -1, 1},
      {"cancelled", -1, -1, -3},
  };
  // Static because the hook captures nothing: pick carries the answer in, viewer carries the
  // hook's last argument out.
  static int32_t pick;
  static int32_t viewer;
  chooseunithook = [](const char *, int32_t, int32_t, int32_t, int32_t v) {
    viewer = v;
    return pick;
  };
  for (const pickcase &c : cases) {
    SCOPED_TRACE(c.what);
    pick = c.picked;
    // The units are kept from case to case, so an earlier sleep must be cleared. When the choice
    // is cancelled picked is -1, and t is cleared instead to keep the index valid.
    unittab[c.picked >= 0 ? c.picked : t].flags = 0;
    EXPECT_EQ(cast({{FX_CHOOSEFXTARG, c.v}, {FX_AFFTARG, static_cast<int64_t>(UST_ASLEEP)}}, RITXY_INTERACTIVE,
                   RITXY_INTERACTIVE),
              c.result);
    // With any unit allowed the hook is given -1 as viewer; when an ability is asked for it is
    // given the caster's player.
    EXPECT_EQ(viewer, c.v == -1 ? -1 : HUMAN);
    if (c.result == 1) {
      EXPECT_NE(unittab[c.picked].flags & UST_ASLEEP, 0u);
    }
  }
}

TEST_F(FxUnits, SmallChangesOfTheTargetAndTheCaster) {
  struct smallcase {
    const char *what;
    std::initializer_list<ritualeffect> fx;
    // Run after the cast, so the cases that use cnr capture this and read the caster as resetunits
    // last made it.
    std::function<bool(int32_t t)> done;  // on the marked unit t after the cast
  } cases[] = {
      {"unfollow", {{FX_CHOOSEFXTARG, TARGETFX}, {FX_UNFOLLOWTARG, 1}},
       [](int32_t t) { return unittab[t].fol == FOL_NONE && unittab[t].origx == 0; }},
      {"home moves", {{FX_CHOOSEFXTARG, TARGETFX}, {FX_UPDATEHOME, 1}},
       [](int32_t t) { return unittab[t].origx == 5 && unittab[t].origy == 5; }},
      {"home moves on a plain", {{FX_CHOOSEFXTARG, TARGETFX}, {FX_UPDHOMEIFTERR, TERR_PLAIN}},
       [](int32_t t) { return unittab[t].origx == 5; }},
      {"home stays off a forest", {{FX_CHOOSEFXTARG, TARGETFX}, {FX_UPDHOMEIFTERR, TERR_FOREST}},
       [](int32_t t) { return unittab[t].origx == 0; }},
      {"blessing where the terrain fits", {{FX_SETVAR, TERR_PLAIN}, {FX_CHOOSEFXTARG, TARGETFX}, {FX_BENTARGVAR, 2}},
       [](int32_t t) { return unittab[t].flags2 == 2; }},
      {"no blessing elsewhere", {{FX_SETVAR, TERR_FOREST}, {FX_CHOOSEFXTARG, TARGETFX}, {FX_BENTARGVAR, 2}},
       [](int32_t t) { return unittab[t].flags2 == 0; }},
      {"an ability set", {{FX_CHOOSEFXTARG, TARGETFX}, {FX_SELECTFX, 77}, {FX_SETFX, 9}},
       [](int32_t t) { return getextraability(t, 77) == 9; }},
      {"a wound", {{FX_CHOOSEFXTARG, TARGETFX}, {FX_KILLTARG, 4}}, [](int32_t t) { return unittab[t].hp == 6; }},
      {"the caster forgets this ritual", {{FX_FORGETCURRIT, 1}},
       [this](int32_t) { return comtab[cnr].rituals[0] == 2 && comtab[cnr].rituals[1] == 0; }},
      {"the caster forgets every ritual", {{FX_FORGETRITS, 1}}, [this](int32_t) { return comtab[cnr].rituals[0] == 0; }},
  };
  for (const smallcase &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    // The list is 5, 2, end. Forgetting the ritual being cast must close the gap and leave 2, end;
    // forgetting all must leave the end mark first.
    comtab[cnr].rituals[0] = FXRIT;
    comtab[cnr].rituals[1] = 2;
    comtab[cnr].rituals[2] = 0;
    // The target follows the caster, so that the unfollow case has something to undo. Its home at
    // 0 lets a move to 5 be told from none.
    const int32_t t = marked(cnr);
    unittab[t].hp = 10;
    unittab[t].origx = unittab[t].origy = 0;
    EXPECT_EQ(cast(c.fx), 1);
    EXPECT_TRUE(c.done(t));
  }
}

TEST_F(FxUnits, SameSeedSameResult) {
  setmonability(LONER, FX_MIRRORVALUE, MIRRORNR);
  auto run = [&] {
    resetunits();
    for (int32_t k = 0; k < 6; k++) putunit(5, 5, HUMAN, k % 2 ? LONER : TROOP, cnr);
    // Seeded after the units are placed, so that both runs begin the cast at the same generator
    // state whatever the placing drew.
    seedrnd(4242);
    cast({{FX_MIRRORTARG, MIRROR_ANY}, {FX_CUREONEAFF, 50}, {FX_BENTARG, 1}, {FX_MIRRORTARG, MIRROR_ANY},
          {FX_AFFTARG, 2}});
    // Raw bytes can be compared because resetunits zeroes the whole table first, padding included.
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t *>(unittab),
                               reinterpret_cast<uint8_t *>(unittab + unitlast + 1));
    const randstate s = rndstate();
    // The low byte of the generator's position is added, so a run that drew a different number of
    // times can differ even when the units came out alike.
    bytes.push_back(static_cast<uint8_t>(s.pos));
    return bytes;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
