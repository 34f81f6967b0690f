// The weapon table: every attack of a monster, an item or a battle spell is a
// weapon row, and a weapon may chain to a follow-up weapon. This is the part
// of the battle subsystem that the content tables and the unit rules need.
#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>

#include "units/fx.h"

constexpr int32_t MAXWEAPONS = 5000;
constexpr int32_t WEAPONMODSTART = 1200;   // the first weapon a mod adds
constexpr int32_t WEAPONEND = -99999;      // weapon.trgrank of the end record
constexpr int WEAPONNAME_SIZE = 64;
constexpr int WEAPONSNDPARAMS = 5;         // two (key, value) pairs and a 0 key

// Damage types of weapon.dmgtype by the keywords of the content tables:
// 1..10 do damage, the others are effects.
inline constexpr namedvalue dmgtypekeys[] = {
    {"none", 0},
    {"slash", 1},
    {"blunt", 2},
    {"pierce", 3},
    {"fire", 4},
    {"cold", 5},
    {"shock", 6},
    {"magic", 7},
    {"fear", 8},
    {"poison", 9},
    {"acid", 10},
    {"release", 11},
    {"afflict", 12},
    {"bless", 13},
    {"charm", 14},
    {"polymorph", 15},
    {"sleep", 16},
    {"paralyze", 17},
    {"summon", 18},
    {"enslave", 19},
    {"swallow", 20},
    {"mirror", 21},
    {"corrupt", 22},
    {"banish", 23},
    {"petrify", 24},
    {"animate", 25},
    {"heal", 26},
};

consteval int32_t dmgtypeid(std::string_view name) {
  return namedvalueof(dmgtypekeys, static_cast<int>(std::size(dmgtypekeys)), name);
}

constexpr int32_t DT_NONE = dmgtypeid("none");
constexpr int32_t DT_SLASH = dmgtypeid("slash");
constexpr int32_t DT_BLUNT = dmgtypeid("blunt");
constexpr int32_t DT_PIERCE = dmgtypeid("pierce");
constexpr int32_t DT_FIRE = dmgtypeid("fire");
constexpr int32_t DT_COLD = dmgtypeid("cold");
constexpr int32_t DT_SHOCK = dmgtypeid("shock");
constexpr int32_t DT_MAGIC = dmgtypeid("magic");
constexpr int32_t DT_FEAR = dmgtypeid("fear");
constexpr int32_t DT_POISON = dmgtypeid("poison");
constexpr int32_t DT_ACID = dmgtypeid("acid");
constexpr int32_t DT_RELEASE = dmgtypeid("release");
constexpr int32_t DT_AFFLICT = dmgtypeid("afflict");
constexpr int32_t DT_BLESS = dmgtypeid("bless");
constexpr int32_t DT_CHARM = dmgtypeid("charm");
constexpr int32_t DT_POLYMORPH = dmgtypeid("polymorph");
constexpr int32_t DT_SLEEP = dmgtypeid("sleep");
constexpr int32_t DT_PARALYZE = dmgtypeid("paralyze");
constexpr int32_t DT_SUMMON = dmgtypeid("summon");
constexpr int32_t DT_ENSLAVE = dmgtypeid("enslave");
constexpr int32_t DT_SWALLOW = dmgtypeid("swallow");
constexpr int32_t DT_MIRROR = dmgtypeid("mirror");
constexpr int32_t DT_CORRUPT = dmgtypeid("corrupt");
constexpr int32_t DT_BANISH = dmgtypeid("banish");
constexpr int32_t DT_PETRIFY = dmgtypeid("petrify");
constexpr int32_t DT_ANIMATE = dmgtypeid("animate");
constexpr int32_t DT_HEAL = dmgtypeid("heal");

// Keys of weapon.sndparams by their keywords.
inline constexpr namedvalue sndparamkeys[] = {
    {"sndvol", 1},     // volume
    {"reloadsnd", 6},  // the sample played while reloading
};

struct weapon {
  char name[WEAPONNAME_SIZE];
  int32_t trgrank;   // target rank; WEAPONEND in the end record
  int32_t range;     // 1 = melee
  int32_t init;      // initiative
  int32_t dmgtype;
  int64_t dmg;
  int32_t aoe;       // area code
  uint64_t wspec;    // flag bits, named by wspecnames
  int32_t flymode;   // missile mode
  int32_t flylook;
  int32_t flysound;
  int32_t look;
  int32_t sound;
  int32_t sndparams[WEAPONSNDPARAMS];
  int32_t next;      // follow-up weapon w; -w its "always" form; -1 none
  int64_t nextdmg;
};
static_assert(sizeof(weapon) == 160);

// Flag bits of weapon.wspec by their keywords.
inline constexpr namedbits wspecnames[] = {
    {"drain", bit(0)},          {"oneshot", bit(1)},       {"reload1", bit(2)},
    {"reload2", bit(3)},        {"reload3", bit(2) | bit(3)}, {"easymr", bit(4)},
    {"mr", bit(5)},             {"hardmr", bit(6)},        {"an", bit(7)},
    {"shieldneg", bit(8)},      {"strresist", bit(9)},     {"holykill", bit(51)},
    {"undkill", bit(10)},       {"affectundead", bit(11)}, {"mundane", bit(12)},
    {"nostr", bit(13)},         {"drown", bit(14)},        {"affectanimal", bit(15)},
    {"reanimate", bit(16)},     {"undead", bit(17)},       {"hardmorale", bit(18)},
    {"mutate", bit(19)},        {"replicate", bit(20)},    {"yellow", bit(21)},
    {"blue", bit(22)},          {"ethereal", bit(23)},     {"mind", bit(24)},
    {"inanimate", bit(25)},     {"huge", bit(26)},         {"affecthuman", bit(27)},
    {"flying", bit(28)},        {"arrow", bit(29)},        {"morale", bit(30)},
    {"sweep", bit(31)},         {"fullsweep", bit(32)},    {"lob", bit(33)},
    {"rangepen", bit(34)},      {"onlyenemy", bit(35)},    {"onlyfriend", bit(36)},
    {"large", bit(37)},         {"ghoulify", bit(38)},     {"scatter", bit(39)},
    {"poison", bit(40)},        {"dispossess", bit(41)},   {"affectmale", bit(42)},
    {"affectfemale", bit(53)},  {"stone", bit(43)},        {"purple", bit(44)},
    {"stonekill", bit(45)},     {"wallkill", bit(46)},     {"flying2", bit(47)},
    {"targterr", bit(48)},      {"soft", bit(49)},         {"tree", bit(50)},
};

consteval uint64_t wspecbit(std::string_view name) {
  return namedbitsof(wspecnames, static_cast<int>(std::size(wspecnames)), name);
}

extern weapon weapontab[MAXWEAPONS];

