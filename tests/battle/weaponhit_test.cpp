/*
 * Pins down what weaponhit returns, logs and draws from the random numbers, by standing one
 * attacker beside one target and striking with a single test weapon. The fixture lays out the
 * templates, fresh places the pair and rebuilds the weapon, and a test then bends the global
 * tables before the blow. Where the dice matter, the draws are scripted as a bound with a wanted
 * range, and the table tests also count how many were used, so a roll added, dropped or moved in
 * the battle rules shows up here. Tests of limits and of repeatability use a fixed seed instead.
 */
#include "battle/weaponhit.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/hit.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "rndscript.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/monlookup.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t STRIKER = 1920;  // the attacker's template
constexpr int32_t VICTIM = 1921;   // the target's template
constexpr int32_t WPN = 4990;      // the test weapon's row
// The piece that gives cover. It has the highest row of the three test templates, so raising
// monlast to this row in SetUp brings the other two within it as well.
constexpr int32_t COVERPIECE = 1922;

// The roll of a die of six faces with its count: count c, value v.
std::vector<drawwant> roll6(int32_t c, int32_t v) { return {{6, c - 1, c - 1}, {6, v - 1, v - 1}}; }
// hit's affliction roll, kept from striking.
constexpr drawwant NOAFFLICTION = {200, 100, 199};

// Appends b to a copy of a, so that cases can be written as a damage roll followed by later rolls.
// The order is the order in which the draws are expected. The right operand must be spelled out as
// a std::vector<drawwant>, since C++ allows no bare braced list beside a plus sign.
std::vector<drawwant> operator+(std::vector<drawwant> a, const std::vector<drawwant> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The indices in unittab of the two units, as stand returned them. Setups receive it by value at
// the moment they run, because the units change with each call of fresh.
struct strike {
  int32_t att, tgt;
};

// The table tests call SetUp and TearDown again around every case, on top of the calls that gtest
// makes around the whole test. That matters because fresh rebuilds only the field, the units and
// the weapon; what a case writes into montab is left for SetUp and TearDown to deal with.
class WeaponHit : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(STRIKER, "Test Striker");
    plaintemplate(VICTIM, "Test Victim");
    plaintemplate(COVERPIECE, "Test Hedge");
    montab[VICTIM].hp = 100;
    montab[COVERPIECE].move = MV_IMMOBILE | MV_STATIONARY;
    // The cover cases put this piece on cell 11, 5, where the target already stands.
    montab[COVERPIECE].spec = SPEC_INANIMATE | SPEC_WALKON;
    giveability(COVERPIECE, FX_COVER, 5);
    if (monlast < COVERPIECE) monlast = COVERPIECE;
    // Sharing team 0 does not make the two players friends: the case of an enemy struck by an
    // only-friends weapon keeps these teams and expects no damage.
    playertab[0].team = playertab[1].team = 0;
    infight = 1;
    clearbattlelog();
  }
  // A fresh pair and the test weapon: six faces of slash without strength.
  strike fresh() {
    emptyfield(40);
    weapon &w = weapontab[WPN];
    memset(&w, 0, sizeof w);
    snprintf(w.name, sizeof w.name, "Test Blade");
    w.dmgtype = DT_SLASH;
    w.dmg = 6;
    w.wspec = wspecbit("nostr");
    // The memset leaves next at 0, which is itself a row number, so the end of the chain must be
    // set by hand.
    w.next = -1;
    // Braces evaluate from left to right, so the attacker is always stood first and the indices
    // come out in a fixed order. The cells are neighbours; cases about distance have to move the
    // attacker.
    const strike s{stand(soldier(0, STRIKER), 10, 5), stand(soldier(1, VICTIM), 11, 5)};
    unittab[s.tgt].hp = 100;
    // Cleared once more after the units are placed, so that logged finds only what comes after
    // this point.
    clearbattlelog();
    return s;
  }
};

// Compares whole lines, not parts of them: "double damage due to undead" is not found in "double
// damage due to undead/demon". The loop includes batloglast, which is the index of the last entry
// and not the number of entries.
bool logged(const char *text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (strcmp(batlog[i].text, text) == 0) return true;
  return false;
}

// One row of the table below. Leaving out the last two members gives an ordinary primary blow; a
// row that sets the kind must also give the level, as the members are filled by position.
struct stagecase {
  const char *name;
  std::function<void(strike)> setup;
  // Serves twice: it scripts the random numbers, and its size is the exact number of draws the
  // blow may use. A row must therefore list every roll the blow makes, including those that have
  // no effect.
  std::vector<drawwant> draws;
  // The value weaponhit returns, after all reductions. With every shield in turn, a roll of 4
  // loses 0, 2 and 1 to the three parries and leaves 1.
  int32_t expect;
  const char *line;  // a line the log must hold, null none
  int32_t level = HITPRIMARY;
  int32_t kind = 1;
};

TEST_F(WeaponHit, EachStageInOrder) {
  // The helpers here return a setup to be run later, and capture their values by copy because the
  // arguments are gone by then. This one adds its bit with an or, so the nostr bit from fresh
  // stays in place.
  const auto wspec = [](uint64_t b) { return [b](strike) { weapontab[WPN].wspec |= b; }; };
  const auto spec = [](uint64_t b) { return [b](strike) { montab[VICTIM].spec |= b; }; };
  const auto ability = [](int32_t id, int32_t v) { return [id, v](strike) { giveability(VICTIM, id, v); }; };
  // Marks the unit itself and not its template, so it needs the indices of the strike, which exist
  // only once fresh has run.
  const auto status = [](uint64_t b, bool attacker) {
    return [b, attacker](strike s) { unittab[attacker ? s.att : s.tgt].flags |= b; };
  };
  // The same bits laid on by an item the unit carries.
  const auto itemstatus = [](uint64_t b, bool attacker) {
    return [b, attacker](strike s) {
      unittab[attacker ? s.att : s.tgt].items[0] = static_cast<int16_t>(makeitem(7, {}, 0, b));
    };
  };
  // Runs a before b, and nests for three changes. Both parts must be callable: an empty
  // std::function would throw when called, and only a row's own setup may be null, since the loop
  // tests for that.
  const auto both = [](std::function<void(strike)> a, std::function<void(strike)> b) {
    return [a, b](strike s) {
      a(s);
      b(s);
    };
  };
  // Replaces the slash type instead of adding to it, for the damage type is a single value and not
  // a set of bits.
  const auto dtype = [](int32_t dt) { return [dt](strike) { weapontab[WPN].dmgtype = dt; }; };
  // Faces 2 and 4, drawn as 1 and 3 because draws count from zero, for a blow of 4. The expected
  // values follow from it: acid resistance of 50 leaves 2, poison resistance of 75 leaves 1, and
  // cold resistance of -100 gives 8.
  const std::vector<drawwant> roll4 = roll6(2, 4);
  // The rows also fix where each rule sits. A row that expects 0 with nothing but roll4 says that
  // the damage is rolled first and that the blow then ends without a further draw, not even the
  // one for afflictions. A row with more draws shows by their order which rule rolls before which:
  // evasion comes before luck, and the tree's extra draw comes after the affliction roll.
  const std::vector<stagecase> cases = {
      {"the damage roll", nullptr, roll4 + std::vector<drawwant>{NOAFFLICTION}, 4,
       "Test Victim takes 4 points of damage"},
      {"a die of one that stays one", [](strike) { weapontab[WPN].dmg = 1; }, {{100, 50, 99}, NOAFFLICTION}, 1,
       nullptr},
      {"a die of one that becomes two", [](strike) { weapontab[WPN].dmg = 1; },
       {{100, 0, 49}, {2, 1, 1}, {2, 0, 0}, NOAFFLICTION}, 2, nullptr},
      // Immunities.
      {"only enemies: a friend", [](strike s) { weapontab[WPN].wspec |= wspecbit("onlyenemy"); unittab[s.tgt].owner = 0; },
       roll4, 0, "Test Victim takes 0 points of damage"},
      {"only friends: an enemy", wspec(wspecbit("onlyfriend")), roll4, 0, nullptr},
      {"only friends: one owner outside the player slots", both(wspec(wspecbit("onlyfriend")), [](strike s) {
         // Both units have the same owner, yet the blow is expected to do nothing. MAXPLAYERS is
         // one past the last player slot, and equal owners out there do not count as friends.
         unittab[s.att].owner = unittab[s.tgt].owner = MAXPLAYERS;
       }),
       roll4, 0, nullptr},
      {"only friends: a friend", both(wspec(wspecbit("onlyfriend")), [](strike s) { unittab[s.tgt].owner = 0; }),
       roll4 + std::vector<drawwant>{NOAFFLICTION}, 4, nullptr},
      {"undead only: a living target", wspec(wspecbit("affectundead")), roll4, 0, nullptr},
      {"humans only", wspec(wspecbit("affecthuman")), roll4, 0, nullptr},
      {"mind against the mindless", both(wspec(wspecbit("mind")), [](strike) { montab[VICTIM].mor = 99; }), roll4, 0, nullptr},
      {"lifeless beings", both(wspec(wspecbit("inanimate")), spec(SPEC_INANIMATE)), roll4, 0, nullptr},
      {"not terrain", both([](strike) { weapontab[WPN].wspec |= WSPEC_NOTTERRAIN; },
                           [](strike s) { unittab[s.tgt].owner = PL_TERRAIN; }),
       roll4, 0, nullptr},
      {"not the immobile", both([](strike) { weapontab[WPN].wspec |= WSPEC_NOTIMMOBILE; },
                                [](strike) { montab[VICTIM].move |= MV_IMMOBILE; }),
       roll4, 0, nullptr},
      {"stone beings", both(wspec(wspecbit("stone")), ability(FX_STONEKIN, 1)), roll4, 0, nullptr},
      {"trees and fungus", both(wspec(wspecbit("tree")), ability(FX_FUNGUSBEING, 1)), roll4, 0, nullptr},
      {"ethereal beings", both(wspec(wspecbit("ethereal")), spec(SPEC_ETHEREAL)), roll4, 0, nullptr},
      {"the undead", both(wspec(wspecbit("undead")), spec(SPEC_UNDEAD)), roll4, 0, nullptr},
      {"huge movers", both(wspec(wspecbit("huge")), [](strike) { montab[VICTIM].move |= MV_HUGE; }), roll4, 0, nullptr},
      {"huge immobile templates", both(wspec(wspecbit("huge")), [](strike) {
         montab[VICTIM].move |= MV_IMMOBILE;
         // The hit points that matter here are the template's; the unit on the field keeps the 100
         // that fresh gave it. The template has no MV_HUGE bit and is still expected to be spared.
         montab[VICTIM].hp = 500;
       }),
       roll4, 0, nullptr},
      {"animals only", wspec(wspecbit("affectanimal")), roll4, 0, nullptr},
      {"males only: a female", both(wspec(wspecbit("affectmale")), spec(SPEC_FEMALE)), roll4, 0, nullptr},
      {"females only: a male", wspec(wspecbit("affectfemale")), roll4, 0, nullptr},
      {"invulnerable to slashes", spec(SPEC_INVUL), roll4, 0, nullptr},
      {"fliers", both(wspec(wspecbit("flying")), [](strike) { montab[VICTIM].move |= MV_FLYING; }), roll4, 0, nullptr},
      {"mundane against the non-magically invulnerable", both(wspec(wspecbit("mundane")), spec(SPEC_NONMAGINVUL)), roll4, 0,
       nullptr},
      // Multipliers.
      {"holy weapons against demons", both(wspec(wspecbit("holykill")), spec(SPEC_DEMONIC)),
       roll4 + std::vector<drawwant>{NOAFFLICTION}, 8, "double damage due to undead/demon"},
      {"undead slayers", both(wspec(wspecbit("undkill")), spec(SPEC_UNDEAD)), roll4 + std::vector<drawwant>{NOAFFLICTION}, 8,
       "double damage due to undead"},
      {"stone slayers against the petrified", both(wspec(wspecbit("stonekill")), status(UST_PETRIFIED, false)),
       roll4 + std::vector<drawwant>{NOAFFLICTION}, 8, "double damage due to stone being"},
      {"stone slayers against one its item petrifies", both(wspec(wspecbit("stonekill")), itemstatus(UST_PETRIFIED, false)),
       roll4 + std::vector<drawwant>{NOAFFLICTION}, 8, "double damage due to stone being"},
      {"fire slayers", both([](strike) { weapontab[WPN].wspec |= WSPEC_FIREKILL; }, ability(FX_FIREBEING, 1)),
       roll4 + std::vector<drawwant>{NOAFFLICTION}, 8, "double damage due to fire being"},
      {"wall breakers twice over", both(both(wspec(wspecbit("wallkill")), ability(FX_WALLPART, 1)), [](strike) {
         // The draw of 10 lies below the 50 set here, and the result is 4 times 5 times 5, which
         // is 100. The two wall rows that follow leave these fields at zero: they use up the same
         // draw, but the damage stays 4.
         weapontab[WPN].sndparams[0] = 5;
         weapontab[WPN].sndparams[1] = 50;
       }),
       roll4 + std::vector<drawwant>{{100, 10, 10}, NOAFFLICTION}, 100, nullptr},
      {"a wall without the breaker's chance", ability(FX_WALLPART, 1),
       roll4 + std::vector<drawwant>{{100, 10, 10}, NOAFFLICTION}, 4, nullptr},
      {"a wall part by its own ability", [](strike s) { setextraability(s.tgt, FX_WALLPART, 1); },
       roll4 + std::vector<drawwant>{{100, 10, 10}, NOAFFLICTION}, 4, nullptr},
      // The attacker's failings.
      {"blindness", status(UST_BLIND, true), roll4 + std::vector<drawwant>{{100, 0, 49}}, 0,
       "blindness made attack useless"},
      {"bad sight", [](strike) { montab[STRIKER].spec |= SPEC_BADSIGHT; }, roll4 + std::vector<drawwant>{{100, 0, 19}},
       0, "bad sight made attack miss"},
      {"clumsiness", [](strike) { montab[STRIKER].spec |= SPEC_CLUMSY; }, roll4 + std::vector<drawwant>{{100, 0, 49}},
       0, "clumsiness made attack miss"},
      {"a lost eye", status(UST_LOSTEYE, true), roll4 + std::vector<drawwant>{{100, 0, 9}}, 0,
       "lost eye made attack useless"},
      {"panic", status(UST_PANICKED, true), roll4, 0, "panicked made attack useless"},
      {"fear", status(UST_AFRAID, true), roll4 + std::vector<drawwant>{{100, 0, 19}}, 0, "afraid made attack useless"},
      {"fear its item lays on it", itemstatus(UST_AFRAID, true), roll4 + std::vector<drawwant>{{100, 0, 19}}, 0,
       "afraid made attack useless"},
      {"panic its item lays on it", itemstatus(UST_PANICKED, true), roll4, 0, "panicked made attack useless"},
      {"panic does not spoil an aura", status(UST_PANICKED, true), roll4 + std::vector<drawwant>{NOAFFLICTION}, 4,
       nullptr, HITEFFECT, KIND_EFFECT},
      // Defences.
      {"a helpless target", status(UST_PARALYZED, false), roll4 + std::vector<drawwant>{NOAFFLICTION}, 6,
       "2 points of extra damage due to incapacitated target"},
      {"cover is one against melee", [](strike) { piece(COVERPIECE, 11, 5); },
       roll4 + std::vector<drawwant>{{4, 3, 3}, NOAFFLICTION}, 1, "cover reduced damage by 3"},
      {"armour", [](strike) { montab[VICTIM].armor = 3; }, roll4 + std::vector<drawwant>{NOAFFLICTION}, 1, nullptr},
      {"soft weapons meet double armour", both(wspec(wspecbit("soft")), [](strike) { montab[VICTIM].armor = 2; }), roll4, 0,
       nullptr},
      {"numbness", status(UST_NUMBNESS, false), roll4 + std::vector<drawwant>{NOAFFLICTION}, 5,
       "1 point of extra damage due to numbness"},
      {"numbness its item lays on it", itemstatus(UST_NUMBNESS, false), roll4 + std::vector<drawwant>{NOAFFLICTION}, 5,
       "1 point of extra damage due to numbness"},
      {"slash resistance", spec(SPEC_SLASHRES), roll4 + std::vector<drawwant>{NOAFFLICTION}, 2, nullptr},
      {"awe", ability(fxid("awe"), 5), roll4 + std::vector<drawwant>{{10, 9, 9}, {10, 0, 0}}, 0, "awe negated attack"},
      {"no awe two cells away", both(ability(fxid("awe"), 5), [](strike s) {
         // The old cell has to let go of the unit before it is stood elsewhere, or two cells would
         // name the same attacker. At column 13 it is two cells from the target, and the awe dice
         // are not rolled at all.
         batcell(10, 5)->unit = -1;
         stand(s.att, 13, 5);
       }),
       roll4 + std::vector<drawwant>{NOAFFLICTION}, 4, nullptr},
      {"awe across a diagonal", both(ability(fxid("awe"), 5), [](strike s) {
         batcell(10, 5)->unit = -1;
         // One column and one row from the target at 11, 5, which still counts as adjacent.
         stand(s.att, 12, 6);
       }),
       roll4 + std::vector<drawwant>{{10, 9, 9}, {10, 0, 0}}, 0, "awe negated attack"},
      {"an assassin is always at hand", both(ability(fxid("awe"), 5), [](strike s) {
         batcell(10, 5)->unit = -1;
         // Nineteen columns away, where the awe dice would not be rolled for an ordinary blow; the
         // kind of blow is what brings them back.
         stand(s.att, 30, 5);
       }),
       roll4 + std::vector<drawwant>{{10, 9, 9}, {10, 0, 0}}, 0, "awe negated attack", HITPRIMARY, KIND_ASSASSIN},
      {"no awe of a blow that does nothing", both(ability(fxid("awe"), 5), wspec(wspecbit("onlyfriend"))), roll4, 0,
       nullptr},
      {"no cover roll for a blow that does nothing",
       both(wspec(wspecbit("onlyfriend")), [](strike) { piece(COVERPIECE, 11, 5); }), roll4, 0, nullptr},
      {"displacement tries once more a cell away", both(ability(fxid("displaced"), 1), [](strike s) {
         batcell(10, 5)->unit = -1;
         // A range of 25 to 99 fails a chance of 25 in 100. From two cells away five such failures
         // are expected before the blow lands.
         stand(s.att, 13, 5);
       }),
       roll4 + std::vector<drawwant>{{100, 25, 99}, {100, 25, 99}, {100, 25, 99}, {100, 25, 99}, {100, 25, 99},
                                     NOAFFLICTION},
       4, nullptr},
      {"displacement on the second try", ability(fxid("displaced"), 1),
       roll4 + std::vector<drawwant>{{100, 25, 99}, {100, 0, 24}}, 0, "displacement negated attack"},
      {"a shield", spec(SPEC_SHIELD), roll4 + std::vector<drawwant>{{2, 1, 1}, NOAFFLICTION}, 3,
       "shield parry reduces damage by 1"},
      {"every shield in turn", spec(SPEC_SHIELD | SPEC_LARGESHIELD | SPEC_MAGICSHIELD),
       roll4 + std::vector<drawwant>{{2, 0, 0}, {3, 2, 2}, {4, 1, 1}, NOAFFLICTION}, 1,
       "shield parry reduces damage by 0"},
      {"no parry against a chained weapon", spec(SPEC_SHIELD), roll4 + std::vector<drawwant>{NOAFFLICTION}, 4, nullptr,
       1},
      {"an aura is parried", spec(SPEC_SHIELD), roll4 + std::vector<drawwant>{{2, 1, 1}, NOAFFLICTION}, 3, nullptr,
       HITEFFECT, KIND_EFFECT},
      {"the air shield", both(both(wspec(wspecbit("arrow")), ability(fxid("airshield"), 60)), [](strike) {}),
       roll4 + std::vector<drawwant>{{100, 0, 59}}, 0, "air shield negated attack"},
      {"divine protection against missiles", both(wspec(wspecbit("arrow")), ability(FX_DIVINEPROTECTION, 3)),
       roll4 + std::vector<drawwant>{{4, 2, 2}, NOAFFLICTION}, 2, "divine protection reduces damage by 2"},
      {"mist between distant units",
       [](strike s) {
         batcell(10, 5)->unit = -1;
         stand(s.att, 20, 5);
         // The mist lies on the target's own cell, with the attacker nine columns off.
         batcell(11, 5)->flags |= BSQ_MIST;
       },
       roll4 + std::vector<drawwant>{{100, 0, 49}}, 0, "mist negated attack"},
      {"no displacement of an aura", ability(fxid("displaced"), 1), roll4 + std::vector<drawwant>{NOAFFLICTION}, 4,
       nullptr, HITEFFECT, KIND_EFFECT},
      {"a mirror image takes an aura too", [](strike s) { setextraability(s.tgt, FX_MIRRORIMAGES, 1); },
       roll4 + std::vector<drawwant>{{2, 1, 1}}, 0, "a mirror image was hit and disappeared", HITEFFECT, KIND_EFFECT},
      {"tiny", spec(SPEC_TINY), roll4 + std::vector<drawwant>{{100, 0, 49}}, 0, "tiny negated attack"},
      {"evasion", ability(fxid("evasion"), 1), roll4 + std::vector<drawwant>{{100, 0, 24}}, 0,
       "evasion negated attack"},
      {"etherealness against mundane weapons", both(wspec(wspecbit("mundane")), spec(SPEC_ETHEREAL)),
       roll4 + std::vector<drawwant>{{100, 0, 74}}, 0, "etherealness negated attack"},
      {"luck after a failed evasion", both(spec(SPEC_LUCKY), ability(fxid("evasion"), 1)),
       roll4 + std::vector<drawwant>{{100, 25, 99}, {100, 0, 49}}, 0, "luck negated attack"},
      {"no dodging a chained weapon", spec(SPEC_TINY), roll4 + std::vector<drawwant>{NOAFFLICTION}, 4, nullptr, 1},
      {"twist fate", [](strike s) { unittab[s.tgt].flags2 |= bit(32); }, roll4, 0, "twist fate negated attack"},
      {"a swerving flier", both(wspec(wspecbit("flying2")), [](strike) { montab[VICTIM].move |= MV_FLYING; }),
       roll4 + std::vector<drawwant>{{100, 0, 74}}, 0, "weapon missed because of flying"},
      {"swallow resistance", both(dtype(DT_SWALLOW), spec(SPEC_SWALLOWRES)), roll4, 0, nullptr},
      // Resistances.
      {"fire immunity", both(dtype(DT_FIRE), spec(SPEC_FIREIMMUNE)), roll4, 0, nullptr},
      {"a tree burns half again", both(dtype(DT_FIRE), status(UST_TREE, false)),
       roll4 + std::vector<drawwant>{NOAFFLICTION, {100, 60, 99}}, 6, nullptr},
      {"a tree by its item burns half again", both(dtype(DT_FIRE), itemstatus(UST_TREE, false)),
       roll4 + std::vector<drawwant>{NOAFFLICTION, {100, 60, 99}}, 6, nullptr},
      {"negative cold resistance doubles", both(dtype(DT_COLD), ability(fxid("coldres"), -100)),
       roll4 + std::vector<drawwant>{NOAFFLICTION, {100, 85, 99}}, 8, nullptr},
      {"half acid resistance", both(dtype(DT_ACID), ability(fxid("acidres"), 50)),
       roll4 + std::vector<drawwant>{NOAFFLICTION}, 2, nullptr},
      {"poison resistance on a poisoned blade", both(wspec(wspecbit("poison")), ability(fxid("poisonres"), 75)),
       roll4 + std::vector<drawwant>{NOAFFLICTION}, 1, nullptr},
      {"water breathers do not drown", both(wspec(wspecbit("drown")), [](strike) { montab[VICTIM].move |= MV_WATER; }), roll4,
       0, nullptr},
      {"strength resists", wspec(wspecbit("strresist")), roll4 + std::vector<drawwant>{{4, 0, 0}, {4, 0, 0}}, 0,
       "Test Victim resists with strength"},
      {"morale resists", wspec(wspecbit("morale")), roll4 + std::vector<drawwant>{{5, 0, 0}, {5, 0, 0}}, 0,
       "Test Victim resists with morale"},
      {"magic resistance", wspec(wspecbit("mr")), roll4 + std::vector<drawwant>{{4, 0, 0}, {4, 0, 0}}, 0,
       "Test Victim resists the magic"},
      {"easy magic resistance fails", [](strike) { weapontab[WPN].wspec |= WSPEC_EASYMR; },
       roll4 + std::vector<drawwant>{{5, 4, 4}, {5, 3, 3}, NOAFFLICTION}, 4, nullptr},
      {"hard magic resistance holds", wspec(wspecbit("hardmr")), roll4 + std::vector<drawwant>{{6, 0, 0}, {6, 0, 0}}, 0,
       "Test Victim resists the magic"},
      {"a mirror image takes the blow", [](strike s) { setextraability(s.tgt, FX_MIRRORIMAGES, 3); },
       roll4 + std::vector<drawwant>{{4, 1, 3}}, 0, "a mirror image was hit and disappeared"},
      {"blood vengeance", ability(fxid("vengeance"), 20), roll4 + std::vector<drawwant>{{4, 0, 3}, {4, 0, 3}, NOAFFLICTION},
       0, "blood vengeance turned damage back"},
      {"holy vengeance strikes an undead striker", both(ability(fxid("holyvengeance"), 20),
                                                         [](strike) { montab[STRIKER].spec |= SPEC_UNDEAD; }),
       roll4 + std::vector<drawwant>{{4, 0, 3}, {4, 0, 3}, NOAFFLICTION, NOAFFLICTION}, 4,
       "holy vengeance strikeback"},
  };
  // Also while the templates' masks answer which abilities a template lacks.
  for (const bool masked : {false, true}) {
    for (const stagecase &c : cases) {
      SCOPED_TRACE(masked ? "masked" : "unmasked");
      SCOPED_TRACE(c.name);
      // Lays the templates out anew, so that a bit given to the target in one row does not leak
      // into the next.
      SetUp();
      const strike s = fresh();
      // Must come after fresh, which wipes the weapon and would undo the row's changes to it.
      if (c.setup) c.setup(s);
      // Scripted after the setup, so that nothing done while preparing the case can use up a draw
      // meant for the blow.
      scriptdraws(c.draws);
      const randstate before = rndstate();
      // Opened only once the row has changed its templates and closed right after the blow, so
      // that no template is altered while the masks are in use.
      if (masked) beginmonlookup();
      const int32_t v = weaponhit(s.att, s.tgt, WPN, 0, c.level, c.kind, nullptr, 0);
      if (masked) endmonlookup();
      EXPECT_EQ(v, c.expect);
      // A correct value is not enough: a rule that rolls once too often would shift all later
      // random numbers of a battle, and only this count reveals it.
      EXPECT_EQ(drawssince(before), static_cast<int32_t>(c.draws.size()));
      if (c.line) {
        EXPECT_TRUE(logged(c.line)) << c.line;
      }
      TearDown();
    }
  }
}

// A fear blow that its morale dice let through is judged by the target's
// morale: the dice and the outcome must read the same morale, whichever of
// the rules asked for it first.
TEST_F(WeaponHit, FearIsJudgedByTheMoraleTheDiceMet) {
  struct fearcase {
    const char *name;
    int32_t morale;
    uint64_t bits;
    int32_t value;             // the damage roll
    int32_t dice;              // the face of each resistance die, 0-based
    const char *line;
  };
  // The outcome depends on the roll set against the morale. At morale 6, a roll of 1 is shrugged
  // off and a roll of 5 frightens; at morale 1, a roll of 4 makes the target run.
  const fearcase cases[] = {
      {"a steady target shrugs it off", 6, wspecbit("morale"), 1, 3, "Test Victim resists the fear"},
      {"a shaken target is afraid", 6, wspecbit("morale"), 5, 3, "Test Victim is afraid"},
      {"a timid target runs", 1, wspecbit("morale"), 4, 0, "Test Victim runs away in fear"},
      {"a mind blow asks first", 6, wspecbit("morale") | wspecbit("mind"), 5, 3, "Test Victim is afraid"},
      {"hard morale dice as well", 6, wspecbit("morale") | wspecbit("hardmorale"), 1, 3,
       "Test Victim resists the fear"},
  };
  for (const fearcase &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const strike s = fresh();
    weapontab[WPN].dmgtype = DT_FEAR;
    // An assignment, so the nostr bit from fresh is gone as well; the returned value is still
    // expected to be just the roll.
    weapontab[WPN].wspec = c.bits;
    montab[VICTIM].mor = static_cast<int16_t>(c.morale);
    // Makes sure that nothing else changes the morale of this unit, for the dice and outcomes in
    // the table are worked out for exactly that number.
    ASSERT_EQ(getmorale(s.tgt), c.morale);
    std::vector<drawwant> draws = roll6(1, c.value);
    // Counts pairs of dice. An ordinary blow uses 2 draws for damage and 2 for morale, 4 in all;
    // the hard one adds a pair with eight faces after the pair with five, which makes 6.
    const int32_t dicerolls = (c.bits & wspecbit("hardmorale")) ? 2 : 1;
    for (int32_t k = 0; k < dicerolls; k++) {
      const int32_t faces = k == 0 ? 5 : 8;
      draws.push_back({faces, c.dice, c.dice});
      draws.push_back({faces, c.dice, c.dice});
    }
    scriptdraws(draws);
    const randstate before = rndstate();
    EXPECT_EQ(weaponhit(s.att, s.tgt, WPN, 0, HITPRIMARY, 1, nullptr, 0), c.value);
    EXPECT_EQ(drawssince(before), static_cast<int32_t>(draws.size()));
    EXPECT_TRUE(logged(c.line)) << c.line;
    // Guards the premise of the test: had the morale dice stopped the blow, the fear would never
    // have been judged.
    EXPECT_FALSE(logged("Test Victim resists with morale"));
    TearDown();
  }
}

TEST_F(WeaponHit, ASweepRollsOnlyItsLeftover) {
  const strike s = fresh();
  weapontab[WPN].dmg = 50;
  // The dice have four faces, from the fourth argument, although the weapon's own dmg is 50. The
  // draw of 2 is face 3, hence the result.
  scriptdraws({{4, 0, 0}, {4, 2, 2}, NOAFFLICTION});
  const randstate before = rndstate();
  EXPECT_EQ(weaponhit(s.att, s.tgt, WPN, 4, HITPRIMARY, 1, nullptr, 1), 3);
  EXPECT_EQ(drawssince(before), 3);
}

// A blow as large as a blow may be, against resistances far beyond any
// template's, as a replay may bring them: a full resistance takes it all
// away, a negative one raises it no further than the largest blow.
TEST_F(WeaponHit, HugeResistancesAgainstAHugeBlowStayInRange) {
  const struct {
    int32_t dmgtype;
    int32_t res;
  } cases[] = {{DT_COLD, fxid("coldres")}, {DT_FIRE, fxid("fireres")}, {DT_POISON, fxid("poisonres")}};
  // Six runs. A million times a million does not fit in 32 bits, so a percentage worked out
  // carelessly would wrap around; the bounds below catch a result that turns negative or grows
  // past the blow.
  for (const auto &c : cases)
    for (const int32_t value : {1000000, -1000000}) {
      SCOPED_TRACE(testing::Message() << "damage type " << c.dmgtype << ", resistance " << value);
      SetUp();
      const strike s = fresh();
      weapontab[WPN].dmgtype = c.dmgtype;
      giveability(VICTIM, c.res, value);
      unittab[s.tgt].hp = 30000;
      // A plain seed is enough, since only the limits are checked and no exact roll.
      seedrnd(7);
      const int32_t v = weaponhit(s.att, s.tgt, WPN, 1000000, HITPRIMARY, 1, nullptr, 1);
      // The lower bound lies at the target's hit points, so the returned damage is not cut down to
      // what the target had left.
      if (value > 0) EXPECT_EQ(v, 0);
      else EXPECT_GT(v, 30000);
      EXPECT_LE(v, 1000000);
      TearDown();
    }
}

TEST_F(WeaponHit, OverflowIsTheDamageBeyondTheHitPoints) {
  const strike s = fresh();
  unittab[s.tgt].hp = 1;
  scriptdraws(roll6(2, 4) + std::vector<drawwant>{NOAFFLICTION});
  // Starts at a value no overflow can have, so a blow that failed to write it would be noticed.
  // With 1 hit point and a blow of 4, the overflow is 3, while the full 4 is still returned.
  int32_t overflow = -1;
  EXPECT_EQ(weaponhit(s.att, s.tgt, WPN, 0, HITPRIMARY, 1, &overflow, 0), 4);
  EXPECT_EQ(overflow, 3);
  EXPECT_LT(unittab[s.tgt].hp, 1);
  EXPECT_EQ(unittab[s.att].kills, 1);
}

TEST_F(WeaponHit, NoWeaponOrNoTargetStrikesNothing) {
  const strike s = fresh();
  // Starts away from zero to show that the early return also writes the overflow. The last call
  // passes null, which is allowed for callers that do not need it.
  int32_t overflow = 7;
  EXPECT_EQ(weaponhit(s.att, -1, WPN, 0, 0, 1, &overflow, 0), 0);
  EXPECT_EQ(overflow, 0);
  EXPECT_EQ(weaponhit(s.att, s.tgt, -1, 0, 0, 1, nullptr, 0), 0);
}

using WeaponHitDeath = WeaponHit;

TEST_F(WeaponHitDeath, ATargetWithoutTemplate) {
  const strike s = fresh();
  // Unlike a missing target, which simply yields 0, a unit whose template number is -1 must end
  // the process with a message containing the text below. The blow runs in a child process, so
  // this test program carries on.
  unittab[s.tgt].mnr = -1;
  EXPECT_DEATH(weaponhit(s.att, s.tgt, WPN, 0, HITPRIMARY, 1, nullptr, 0), "ishu");
}

TEST_F(WeaponHit, TheSameStateGivesTheSameRecordAndLog) {
  std::string first;
  unit firstunit{};
  for (int run = 0; run < 2; run++) {
    SetUp();
    const strike s = fresh();
    // The shield adds a parry roll and its log line, so the comparison covers more than the damage
    // dice.
    montab[VICTIM].spec |= SPEC_SHIELD;
    seedrnd(99);
    weaponhit(s.att, s.tgt, WPN, 20, HITPRIMARY, 1, nullptr, 0);
    std::string log;
    // The line break keeps entries apart, so text that moved from one entry to the next would
    // count as a difference.
    for (int32_t i = 0; i <= batloglast; i++) log += std::string(batlog[i].text) + "\n";
    if (run == 0) {
      first = log;
      firstunit = unittab[s.tgt];
    } else {
      EXPECT_EQ(log, first);
      // Compares the record byte by byte, so a field added to unit later is covered without a
      // change here.
      EXPECT_EQ(memcmp(&firstunit, &unittab[s.tgt], sizeof(unit)), 0);
    }
    TearDown();
  }
}

}  // namespace
