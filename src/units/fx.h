// The named vocabulary of the game's bit words and abilities. Mod files, the
// content tables in gamedata/ and the rules all name an attribute bit, a
// movement bit or an ability by the keyword listed here, so each keyword and
// its number is written down once, in these tables; the named constants below
// are looked up in them when the program is compiled.
#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>

// The one is widened to 64 bits before the shift, because a plain int 1 could not be shifted to
// places such as 33 or 61. n must lie in 0 to 63; the language leaves a larger or negative shift
// undefined, and the compiler rejects it where a constant is being computed. Example: bit(3) is 8
// and bit(33) is 8589934592.
constexpr uint64_t bit(int n) { return uint64_t{1} << n; }

// A keyword for one or more bits of a 64-bit flag word.
struct namedbits {
  // Must point to a real string, since the lookups build a string_view from it, which may not be
  // done from null. Letters are compared exactly, so capitals matter.
  const char *name;
  // Usually one bit, but not by rule: "wateronly" carries bits 6 and 9, and "miscslots" carries
  // none. To ask whether a word has a whole entry, compare (word & bits) with bits; a mere
  // non-zero test also accepts half of "wateronly" and can never accept an entry of 0.
  uint64_t bits;
};

// A keyword for a small number (a kind, a type).
struct namedvalue {
  // Compared by content, as in namedbits, so two rows of one table must not share a keyword: the
  // later one would never be reached.
  const char *name;
  // A plain number, not a mask. Zero and negative numbers are legal here, because a failed lookup
  // is reported by stopping the compilation and not by a reserved value.
  int32_t value;
};

// How a mod line turns its argument into the stored ability value.
enum fxmode : int8_t {
  // Worked through with "nametype", whose default is 100: the argument 5 is stored as 105, and a
  // line without a number as 99. With a default of 0, as "growhp" has, the missing number leaves
  // -1, so a stored -1 can simply mean that none was given.
  FXMODE_NUMBER = 0,        // the number plus the default; -1 plus the default without one
  // The rows of this mode all have default 1, so "troll" is stored as 1 whatever follows it on the
  // line. A new flag row needs that 1 as well; with 0 the ability would be stored with the value
  // 0.
  FXMODE_FLAG = 1,          // always the default (1); no number is read
  // The numbering skips 2, so an array indexed by mode needs six places for these five modes.
  // Example: "monworldreq" without a number, or with -1, is stored as 1, and with 4 as 4.
  FXMODE_NUMBERORONE = 3,   // the number, or the default when it is missing or -1
  // With the default 500 of "allrit", the argument 3 becomes 503 and 0 becomes 500, while -1 stays
  // -1. Negative arguments therefore keep a meaning of their own and cannot collide with the
  // shifted ones.
  FXMODE_PATH = 4,          // default plus a number of 0 or more, a negative number as it is
  // This mode matters where the same keyword may stand several times on one item: the pairs pile
  // up instead of replacing each other, so a reader of the list must not stop at the first pair
  // with this id.
  FXMODE_APPEND = 5,        // as FXMODE_NUMBER, but an item gets a further pair each time
};

// A keyword for an ability id.
struct namedability {
  // Must be unique within the table, while one keyword may begin another: "farsight" and
  // "farsightsea" are told apart because the whole text is compared.
  const char *name;
  // An id may repeat: "poisonaura" and "poisonspikes" both carry 51. Going back from an id to a
  // keyword is therefore ambiguous. The ids follow no order in the table, so it cannot be searched
  // by halving, and nothing checks a new row for an id that is already taken.
  int32_t id;
  // Belongs to the keyword and not to the id, so two keywords for one id could read their
  // arguments differently.
  fxmode mode;
  // Its meaning depends on the mode: it is added to the number in some modes and stands in for it
  // in others. The name is shortened because the full word is reserved in C++ and cannot name a
  // member.
  int32_t deflt;
};

// Attribute bits of monster.spec and itemdef.spec. "miscslots" names the body
// without any slot bit, so it sets nothing; the other slot keywords
// ("allitemslots", "weaponslots", "noslots", "nobootslots") exclude each other.
inline constexpr namedbits specnames[] = {
    {"lucky", bit(48)},
    {"diseaseres", bit(18)},
    {"human", bit(3)},
    {"undead", bit(4)},
    {"demonic", bit(33)},
    {"animal", bit(11)},
    {"inanimate", bit(45)},
    {"holy", bit(14)},
    {"immortal", bit(20)},
    {"acutesenses", bit(16)},
    {"spiritsight", bit(5)},
    {"badsight", bit(30)},
    {"stealth", bit(17)},
    {"foreststealth", bit(44)},
    {"invisible", bit(22)},
    {"sleepres", bit(6)},
    {"charmres", bit(7)},
    {"bluntres", bit(23)},
    {"slashres", bit(24)},
    {"pierceres", bit(25)},
    {"ethereal", bit(26)},
    {"shield", bit(27)},
    {"largeshield", bit(28)},
    {"magicshield", bit(31)},
    {"noheal", bit(8)},
    {"berserker", bit(40)},
    {"fastheal", bit(9)},
    {"noleader", bit(39)},
    {"regeneration", bit(10)},
    {"allitemslots", bit(35)},
    {"weaponslots", bit(36)},
    {"noslots", bit(43)},
    {"nobootslots", bit(47)},
    {"nonmaginvul", bit(49)},
    {"swallowres", bit(50)},
    {"banishsurv", bit(51)},
    {"size1x1", bit(52)},
    {"size2x2", bit(53)},
    {"unaging", bit(54)},
    {"coldblood", bit(55)},
    {"snowstealth", bit(56)},
    {"clumsy", bit(57)},
    {"nozoc", bit(58)},
    {"unimportant", bit(59)},
    {"rearpos", bit(61)},
    {"frontpos", bit(60)},
    {"nocombat", bit(34)},
    {"treelook", bit(37)},
    {"female", bit(38)},
    {"desertstealth", bit(41)},
    {"tiny", bit(12)},
    {"invul", bit(32)},
    {"curseditem", bit(46)},
    {"miscslots", 0},
};

// Movement and behaviour bits of monster.move and itemdef.move.
inline constexpr namedbits movenames[] = {
    {"flying", bit(0)},
    {"huge", bit(1)},
    {"immobile", bit(2)},
    {"slow", bit(3)},
    {"fast", bit(4)},
    {"swamp", bit(5)},
    {"desert", bit(10)},
    {"water", bit(6)},
    {"float", bit(7)},
    {"mountain", bit(8)},
    {"noland", bit(9)},
    {"wateronly", bit(6) | bit(9)},
    {"swamp1", bit(58)},
    {"swamp2", bit(59)},
    {"desert1", bit(12)},
    {"desert2", bit(13)},
    {"deadforest1", bit(14)},
    {"deadforest2", bit(15)},
    {"mountain1", bit(16)},
    {"mountain2", bit(17)},
    {"jungle1", bit(18)},
    {"jungle2", bit(19)},
    {"money1", bit(20)},
    {"money2", bit(21)},
    {"horror", bit(22)},
    {"forest1", bit(23)},
    {"forest2", bit(24)},
    {"stupid", bit(25)},
    {"temple1", bit(26)},
    {"temple2", bit(27)},
    {"coastal", bit(28)},
    {"loner", bit(29)},
    {"south1", bit(30)},
    {"south2", bit(31)},
    {"passwall", bit(32)},
    {"battlefast", bit(33)},
    {"wall", bit(34)},
    {"stationary", bit(35)},
    {"winteridle", bit(36)},
    {"snow", bit(37)},
    {"nonruin1", bit(38)},
    {"teleport", bit(39)},
    {"aggressive", bit(41)},
    {"tunnel", bit(42)},
    {"shipmove", bit(40)},
    {"north1", bit(43)},
    {"gates1", bit(44)},
    {"void2", bit(45)},
    {"citadel2", bit(46)},
    {"semistupid", bit(47)},
    {"desert3", bit(48)},
    {"mines1", bit(49)},
    {"stray", bit(51)},
    {"ancforest1", bit(52)},
    {"battleslow", bit(53)},
    {"battleslow2", bit(54)},
    {"followstupid", bit(55)},
    {"savanna2", bit(61)},
};

// Ability ids shared by the (id, value) lists of monsters, items, rituals,
// classes, blessings and units. Two keywords may name one id.
inline constexpr namedability fxnames[] = {
    {"growhp", 1, FXMODE_NUMBER, 0},
    {"shrinkhp", 2, FXMODE_NUMBER, 0},
    {"firstshape", 4, FXMODE_NUMBER, 0},
    {"secondshape", 5, FXMODE_NUMBER, 0},
    {"classcost", 7, FXMODE_NUMBER, 0},
    {"nametype", 39, FXMODE_NUMBER, 100},
    {"leadership", 8, FXMODE_NUMBER, 0},
    {"localleadership", 9, FXMODE_NUMBER, 0},
    {"burnforest", 438, FXMODE_NUMBER, 0},
    {"randomitem", 11, FXMODE_NUMBER, 0},
    {"randomweapon", 12, FXMODE_NUMBER, 0},
    {"randommisc", 13, FXMODE_NUMBER, 0},
    {"randomrare", 14, FXMODE_NUMBER, 0},
    {"indepitem", 15, FXMODE_NUMBER, 0},
    {"awe", 21, FXMODE_NUMBER, 0},
    {"slavehunt", 28, FXMODE_NUMBER, 0},
    {"armytrainer", 29, FXMODE_NUMBER, 0},
    {"lookslike", 30, FXMODE_NUMBER, 0},
    {"poisonexpl", 496, FXMODE_NUMBER, 0},
    {"fireexpl", 497, FXMODE_NUMBER, 0},
    {"shardexpl", 43, FXMODE_NUMBER, 0},
    {"motherspawn", 31, FXMODE_NUMBER, 0},
    {"more1spells", 35, FXMODE_NUMBER, 0},
    {"more2spells", 36, FXMODE_NUMBER, 0},
    {"more3spells", 37, FXMODE_NUMBER, 0},
    {"eatvillage", 38, FXMODE_NUMBER, 0},
    {"unique", 57, FXMODE_NUMBER, 0},
    {"alone", 78, FXMODE_NUMBER, 0},
    {"gold", 166, FXMODE_NUMBER, 0},
    {"iron", 167, FXMODE_NUMBER, 0},
    {"trade", 176, FXMODE_NUMBER, 0},
    {"relics", 168, FXMODE_NUMBER, 0},
    {"hands", 169, FXMODE_NUMBER, 0},
    {"fungi", 170, FXMODE_NUMBER, 0},
    {"herbs", 171, FXMODE_NUMBER, 0},
    {"weed", 172, FXMODE_NUMBER, 0},
    {"lifeforce", 173, FXMODE_NUMBER, 0},
    {"fireaura", 49, FXMODE_NUMBER, 0},
    {"coldaura", 50, FXMODE_NUMBER, 0},
    {"shockaura", 48, FXMODE_NUMBER, 0},
    {"poisonaura", 51, FXMODE_NUMBER, 0},
    {"poisonspikes", 51, FXMODE_NUMBER, 0},
    {"aihold", 52, FXMODE_NUMBER, 0},
    {"eatdead", 53, FXMODE_NUMBER, 0},
    {"eatdeadcap", 54, FXMODE_NUMBER, 0},
    {"scry", 55, FXMODE_NUMBER, 0},
    {"scrycost", 56, FXMODE_NUMBER, 0},
    {"immortalap", 58, FXMODE_NUMBER, 0},
    {"digest", 59, FXMODE_NUMBER, 0},
    {"incorporate", 60, FXMODE_NUMBER, 0},
    {"hpoverflow", 61, FXMODE_NUMBER, 0},
    {"absorbdead", 63, FXMODE_NUMBER, 0},
    {"airshield", 65, FXMODE_NUMBER, 0},
    {"extraeyes", 66, FXMODE_NUMBER, 0},
    {"look", 67, FXMODE_NUMBER, 0},
    {"vengeance", 68, FXMODE_NUMBER, 0},
    {"montag", 800, FXMODE_NUMBER, 0},
    {"ctrlchance", 801, FXMODE_NUMBER, 0},
    {"mastery", 811, FXMODE_NUMBER, 0},
    {"libmastery", 813, FXMODE_NUMBER, 0},
    {"saner", 79, FXMODE_NUMBER, 0},
    {"sensedead", 80, FXMODE_NUMBER, 0},
    {"reformloc", 81, FXMODE_NUMBER, 0},
    {"hideanimals", 82, FXMODE_NUMBER, 0},
    {"mirror", 85, FXMODE_NUMBER, 0},
    {"revertmirror", 86, FXMODE_NUMBER, 0},
    {"phantasm", 87, FXMODE_NUMBER, 0},
    {"releasephant", 88, FXMODE_NUMBER, 0},
    {"releaserate", 89, FXMODE_NUMBER, 0},
    {"noplanecamo", 91, FXMODE_NUMBER, 0},
    {"homeplane", 92, FXMODE_NUMBER, 0},
    {"displaced", 492, FXMODE_NUMBER, 0},
    {"riverdmg", 95, FXMODE_NUMBER, 0},
    {"iceprot", 96, FXMODE_NUMBER, 0},
    {"melt", 97, FXMODE_NUMBER, 0},
    {"voidsanity", 99, FXMODE_NUMBER, 0},
    {"planeshift", 100, FXMODE_NUMBER, 0},
    {"aipowcom1", 102, FXMODE_NUMBER, 0},
    {"aipowcom2", 103, FXMODE_NUMBER, 0},
    {"aipowcom3", 104, FXMODE_NUMBER, 0},
    {"releasespell", 105, FXMODE_NUMBER, 0},
    {"fear", 106, FXMODE_NUMBER, 0},
    {"goldcarrier", 107, FXMODE_NUMBER, 0},
    {"ironcarrier", 108, FXMODE_NUMBER, 0},
    {"rebate", 110, FXMODE_NUMBER, 0},
    {"makeruin", 111, FXMODE_NUMBER, 0},
    {"meleeambush", 113, FXMODE_NUMBER, 0},
    {"poisoncloud", 115, FXMODE_NUMBER, 0},
    {"mirrorammo", 116, FXMODE_NUMBER, 0},
    {"affres", 118, FXMODE_NUMBER, 0},
    {"wander", 1209, FXMODE_NUMBER, 0},
    {"infwander", 1211, FXMODE_NUMBER, 0},
    {"hadeswander", 1212, FXMODE_NUMBER, 0},
    {"indwander", 1210, FXMODE_NUMBER, 0},
    {"celwander", 1213, FXMODE_NUMBER, 0},
    {"maxsinners", 1224, FXMODE_NUMBER, 0},
    {"wanderattack", 1225, FXMODE_NUMBER, 0},
    {"forestheart", 160, FXMODE_NUMBER, 0},
    {"spread", 148, FXMODE_NUMBER, 0},
    {"seduceaura", 484, FXMODE_NUMBER, 0},
    {"fireres", 126, FXMODE_NUMBER, 0},
    {"coldres", 127, FXMODE_NUMBER, 0},
    {"shockres", 128, FXMODE_NUMBER, 0},
    {"poisonres", 129, FXMODE_NUMBER, 0},
    {"acidres", 130, FXMODE_NUMBER, 0},
    {"tangleres", 1258, FXMODE_NUMBER, 0},
    {"coldheal", 135, FXMODE_NUMBER, 0},
    {"growtime", 131, FXMODE_NUMBER, 0},
    {"growoffs", 132, FXMODE_NUMBER, 0},
    {"growterr", 134, FXMODE_NUMBER, 0},
    {"localironbonus", 136, FXMODE_NUMBER, 0},
    {"localgoldbonus", 137, FXMODE_NUMBER, 0},
    {"goldbonus", 200, FXMODE_NUMBER, 0},
    {"ironbonus", 201, FXMODE_NUMBER, 0},
    {"tradebonus", 202, FXMODE_NUMBER, 0},
    {"neverturn", 139, FXMODE_NUMBER, 0},
    {"aigoldrally", 140, FXMODE_NUMBER, 0},
    {"thrallhunt", 141, FXMODE_NUMBER, 0},
    {"putridexpl", 143, FXMODE_NUMBER, 0},
    {"aimaxshop", 144, FXMODE_NUMBER, 0},
    {"maxsum", 145, FXMODE_NUMBER, 0},
    {"farsight", 146, FXMODE_NUMBER, 0},
    {"farsightsea", 1291, FXMODE_NUMBER, 0},
    {"changetemp", 147, FXMODE_NUMBER, 0},
    {"setcreator", 151, FXMODE_NUMBER, 0},
    {"statue", 152, FXMODE_NUMBER, 0},
    {"minorstartaff", 154, FXMODE_NUMBER, 0},
    {"landshape", 158, FXMODE_NUMBER, 0},
    {"watershape", 159, FXMODE_NUMBER, 0},
    {"likestoburn", 165, FXMODE_NUMBER, 0},
    {"reanimate", 177, FXMODE_NUMBER, 0},
    {"spawnmon", 181, FXMODE_NUMBER, 0},
    {"spawnoffs", 182, FXMODE_NUMBER, 0},
    {"spawnmonaway", 183, FXMODE_NUMBER, 0},
    {"spellrange", 198, FXMODE_NUMBER, 0},
    {"spawn1d6mon", 185, FXMODE_NUMBER, 0},
    {"spawn2d6mon", 186, FXMODE_NUMBER, 0},
    {"diseasecloud", 187, FXMODE_NUMBER, 0},
    {"mindexpl", 188, FXMODE_NUMBER, 0},
    {"limitgold", 189, FXMODE_NUMBER, 0},
    {"limitiron", 190, FXMODE_NUMBER, 0},
    {"reformdestroy", 192, FXMODE_NUMBER, 0},
    {"deployoutside", 193, FXMODE_NUMBER, 0},
    {"hadesres", 194, FXMODE_NUMBER, 0},
    {"acidblood", 47, FXMODE_NUMBER, 0},
    {"makecolony", 195, FXMODE_NUMBER, 0},
    {"trample", 44, FXMODE_NUMBER, 0},
    {"tramplexsize", 45, FXMODE_NUMBER, 0},
    {"revertowner", 495, FXMODE_NUMBER, 0},
    {"healonterr", 491, FXMODE_NUMBER, 0},
    {"desolator", 476, FXMODE_NUMBER, 0},
    {"desolcloud", 475, FXMODE_NUMBER, 0},
    {"reform", 474, FXMODE_NUMBER, 0},
    {"split", 473, FXMODE_NUMBER, 0},
    {"colonyterr", 196, FXMODE_NUMBER, 0},
    {"colonymsg", 197, FXMODE_NUMBER, 0},
    {"satyrspawn", 400, FXMODE_NUMBER, 0},
    {"harpyspawn", 401, FXMODE_NUMBER, 0},
    {"centspawn", 402, FXMODE_NUMBER, 0},
    {"minospawn", 403, FXMODE_NUMBER, 0},
    {"diseaseshield", 410, FXMODE_NUMBER, 0},
    {"darkbless", 411, FXMODE_NUMBER, 0},
    {"defiler", 412, FXMODE_NUMBER, 0},
    {"scourgedefiler", 413, FXMODE_NUMBER, 0},
    {"petriaura", 416, FXMODE_NUMBER, 0},
    {"combustionaura", 417, FXMODE_NUMBER, 0},
    {"varregen", 421, FXMODE_NUMBER, 0},
    {"mirrorimages", 424, FXMODE_NUMBER, 0},
    {"confusionaura", 426, FXMODE_NUMBER, 0},
    {"tunnelmove", 427, FXMODE_NUMBER, 0},
    {"wanderrest", 428, FXMODE_NUMBER, 0},
    {"wandermaxdist", 429, FXMODE_NUMBER, 0},
    {"kobold", 430, FXMODE_NUMBER, 0},
    {"goblin", 1203, FXMODE_NUMBER, 0},
    {"expendable", 1226, FXMODE_NUMBER, 0},
    {"dragon", 431, FXMODE_NUMBER, 0},
    {"lairgoldpen", 432, FXMODE_NUMBER, 0},
    {"siegetunnel", 433, FXMODE_NUMBER, 0},
    {"drawsize", 434, FXMODE_NUMBER, 0},
    {"evasion", 437, FXMODE_NUMBER, 0},
    {"chopforest", 439, FXMODE_NUMBER, 0},
    {"primable", 440, FXMODE_NUMBER, 0},
    {"primifier", 441, FXMODE_NUMBER, 0},
    {"madcultist", 442, FXMODE_NUMBER, 0},
    {"primalcult", 448, FXMODE_NUMBER, 0},
    {"awakentrees", 443, FXMODE_NUMBER, 0},
    {"awakenfungus", 444, FXMODE_NUMBER, 0},
    {"fungus", 445, FXMODE_NUMBER, 0},
    {"limittrade", 449, FXMODE_NUMBER, 0},
    {"primal", 450, FXMODE_NUMBER, 0},
    {"sitepopboost", 460, FXMODE_NUMBER, 0},
    {"pickupanimals", 461, FXMODE_NUMBER, 0},
    {"slimeshield", 462, FXMODE_NUMBER, 0},
    {"transport", 463, FXMODE_NUMBER, 0},
    {"ship", 466, FXMODE_NUMBER, 0},
    {"voidship", 1294, FXMODE_NUMBER, 0},
    {"airbreather", 464, FXMODE_NUMBER, 0},
    {"vassal", 465, FXMODE_NUMBER, 0},
    {"terraformfrom", 468, FXMODE_NUMBER, 0},
    {"terraformto", 469, FXMODE_NUMBER, 0},
    {"terraformch", 470, FXMODE_NUMBER, 0},
    {"sleeper", 1200, FXMODE_NUMBER, 0},
    {"deepsleeper", 1202, FXMODE_NUMBER, 0},
    {"snowsleeper", 1201, FXMODE_NUMBER, 0},
    {"veltmarkshape", 1240, FXMODE_NUMBER, 0},
    {"celestialshape", 1241, FXMODE_NUMBER, 0},
    {"skyshape", 1242, FXMODE_NUMBER, 0},
    {"agarthashape", 1243, FXMODE_NUMBER, 0},
    {"infernoshape", 1244, FXMODE_NUMBER, 0},
    {"hadesshape", 1245, FXMODE_NUMBER, 0},
    {"aztlanshape", 1246, FXMODE_NUMBER, 0},
    {"primalshape", 1247, FXMODE_NUMBER, 0},
    {"elementalshape", 1248, FXMODE_NUMBER, 0},
    {"voidshape", 1249, FXMODE_NUMBER, 0},
    {"holyvengeance", 1253, FXMODE_NUMBER, 0},
    {"startinsanity", 1254, FXMODE_NUMBER, 0},
    {"terrstealth", 1256, FXMODE_NUMBER, 0},
    {"dmgonterr", 1259, FXMODE_NUMBER, 0},
    {"dmgonterrbonus", 1260, FXMODE_NUMBER, 0},
    {"likesterr", 1263, FXMODE_NUMBER, 0},
    {"lovesterr", 1264, FXMODE_NUMBER, 0},
    {"hatesterr", 1265, FXMODE_NUMBER, 0},
    {"greedy", 1269, FXMODE_NUMBER, 0},
    {"ape", 1272, FXMODE_NUMBER, 0},
    {"extracost", 1271, FXMODE_NUMBER, 0},
    {"magicboost", 16, FXMODE_NUMBER, 0},
    {"mr", 18, FXMODE_NUMBER, 0},
    {"morale", 40, FXMODE_NUMBER, 0},
    {"str", 42, FXMODE_NUMBER, 0},
    {"rank", 478, FXMODE_NUMBER, 0},
    {"defctrl", 901, FXMODE_NUMBER, 0},
    {"varcost", 902, FXMODE_NUMBER, 0},
    {"specpow", 903, FXMODE_NUMBER, 0},
    {"newrit", 904, FXMODE_NUMBER, 0},
    {"levelreq", 905, FXMODE_NUMBER, 0},
    {"soundfx", 906, FXMODE_NUMBER, 0},
    {"squarespec", 907, FXMODE_NUMBER, 0},
    {"clearsquarespec", 1084, FXMODE_NUMBER, 0},
    {"scryloc", 910, FXMODE_NUMBER, 0},
    {"teleportloc", 911, FXMODE_NUMBER, 0},
    {"resrestrict", 912, FXMODE_NUMBER, 0},
    {"resreq", 913, FXMODE_NUMBER, 0},
    {"transformtarg", 914, FXMODE_NUMBER, 0},
    {"gainrit", 916, FXMODE_NUMBER, 0},
    {"bentarg", 917, FXMODE_NUMBER, 0},
    {"afftarg", 1076, FXMODE_NUMBER, 0},
    {"apcost", 920, FXMODE_NUMBER, 0},
    {"destroyterr", 921, FXMODE_NUMBER, 0},
    {"rebatelvl", 922, FXMODE_NUMBER, 0},
    {"alterloc", 923, FXMODE_NUMBER, 0},
    {"benrestrict", 924, FXMODE_NUMBER, 0},
    {"gainbless", 925, FXMODE_NUMBER, 0},
    {"gaindarkbless", 1040, FXMODE_NUMBER, 0},
    {"ornext", 1065, FXMODE_NUMBER, 0},
    {"ornext2", 1066, FXMODE_NUMBER, 0},
    {"ornext3", 1067, FXMODE_NUMBER, 0},
    {"ornext4", 1068, FXMODE_NUMBER, 0},
    {"ornext5", 1069, FXMODE_NUMBER, 0},
    {"mirrortarg", 929, FXMODE_NUMBER, 0},
    {"selectfx", 930, FXMODE_NUMBER, 0},
    {"setfx", 931, FXMODE_NUMBER, 0},
    {"fillmirror", 932, FXMODE_NUMBER, 0},
    {"castertarg", 933, FXMODE_NUMBER, 0},
    {"trollifyloc", 935, FXMODE_NUMBER, 0},
    {"scatterscry", 936, FXMODE_NUMBER, 0},
    {"choosefxtarg", 937, FXMODE_NUMBER, 0},
    {"montarg", 1050, FXMODE_NUMBER, 0},
    {"setplane", 938, FXMODE_NUMBER, 0},
    {"planereq", 939, FXMODE_NUMBER, 0},
    {"noplanereq", 1034, FXMODE_NUMBER, 0},
    {"seasonreq", 1085, FXMODE_NUMBER, 0},
    {"killtarg", 940, FXMODE_NUMBER, 0},
    {"cureoneaff", 934, FXMODE_NUMBER, 0},
    {"insanity", 1075, FXMODE_NUMBER, 0},
    {"makeportal", 941, FXMODE_NUMBER, 0},
    {"levelup", 944, FXMODE_NUMBER, 0},
    {"levelupmon", 945, FXMODE_NUMBER, 0},
    {"fewmonreq", 1061, FXMODE_NUMBER, 0},
    {"minmonreq", 1071, FXMODE_NUMBER, 0},
    {"homereq", 1060, FXMODE_NUMBER, 0},
    {"homecitreq", 1074, FXMODE_NUMBER, 0},
    {"terrboost", 948, FXMODE_NUMBER, 0},
    {"terrscale50", 949, FXMODE_NUMBER, 0},
    {"sacrscale", 950, FXMODE_NUMBER, 0},
    {"sum0chance", 951, FXMODE_NUMBER, 0},
    {"sum1chance", 952, FXMODE_NUMBER, 0},
    {"sum2chance", 953, FXMODE_NUMBER, 0},
    {"sum3chance", 954, FXMODE_NUMBER, 0},
    {"sum4chance", 955, FXMODE_NUMBER, 0},
    {"sum0snow", 956, FXMODE_NUMBER, 0},
    {"planeloc", 960, FXMODE_NUMBER, 0},
    {"setplayer", 961, FXMODE_NUMBER, 0},
    {"fxreq", 962, FXMODE_NUMBER, 0},
    {"squareench", 1013, FXMODE_NUMBER, 0},
    {"chooseterrloc", 964, FXMODE_NUMBER, 0},
    {"updhomeifterr", 1086, FXMODE_NUMBER, 0},
    {"failplayer", 966, FXMODE_NUMBER, 0},
    {"farsummon", 968, FXMODE_NUMBER, 0},
    {"randomloc", 969, FXMODE_NUMBER, 0},
    {"chooseloc", 970, FXMODE_NUMBER, 0},
    {"multiplane", 1048, FXMODE_NUMBER, 0},
    {"randterrloc", 971, FXMODE_NUMBER, 0},
    {"randnewloc", 972, FXMODE_NUMBER, 0},
    {"nofxherereq", 973, FXMODE_NUMBER, 0},
    {"promotion", 974, FXMODE_NUMBER, 0},
    {"rebatefx25", 975, FXMODE_NUMBER, 0},
    {"rebatefx50", 976, FXMODE_NUMBER, 0},
    {"newlocplanes", 977, FXMODE_NUMBER, 0},
    {"enchherereq", 980, FXMODE_NUMBER, 0},
    {"newspell1", 981, FXMODE_NUMBER, 0},
    {"newspell2", 982, FXMODE_NUMBER, 0},
    {"newspell3", 983, FXMODE_NUMBER, 0},
    {"planeswap", 984, FXMODE_NUMBER, 0},
    {"centercaster", 985, FXMODE_NUMBER, 0},
    {"nofortreq", 986, FXMODE_NUMBER, 0},
    {"fortreq", 987, FXMODE_NUMBER, 0},
    {"setvar", 988, FXMODE_NUMBER, 0},
    {"bentargvar", 989, FXMODE_NUMBER, 0},
    {"bentargall", 990, FXMODE_NUMBER, 0},
    {"unfollowtarg", 991, FXMODE_NUMBER, 0},
    {"hasportalreq", 993, FXMODE_NUMBER, 0},
    {"rebateterr20", 994, FXMODE_NUMBER, 0},
    {"rebateterr50", 995, FXMODE_NUMBER, 0},
    {"forgetrits", 996, FXMODE_NUMBER, 0},
    {"nonearby1req", 1003, FXMODE_NUMBER, 0},
    {"nonearby3req", 1004, FXMODE_NUMBER, 0},
    {"nonearby5req", 1005, FXMODE_NUMBER, 0},
    {"nonearby7req", 1006, FXMODE_NUMBER, 0},
    {"nonearby99req", 1007, FXMODE_NUMBER, 0},
    {"nearby1req", 1008, FXMODE_NUMBER, 0},
    {"nearby3req", 1009, FXMODE_NUMBER, 0},
    {"nearby5req", 1010, FXMODE_NUMBER, 0},
    {"nearby7req", 1011, FXMODE_NUMBER, 0},
    {"nearby99req", 1012, FXMODE_NUMBER, 0},
    {"noportalreq", 998, FXMODE_NUMBER, 0},
    {"portalroom", 997, FXMODE_NUMBER, 0},
    {"seteventvar", 1052, FXMODE_NUMBER, 0},
    {"cleareventvar", 1053, FXMODE_NUMBER, 0},
    {"addeventvar", 1054, FXMODE_NUMBER, 0},
    {"subeventvar", 1055, FXMODE_NUMBER, 0},
    {"enchreqterr", 1056, FXMODE_NUMBER, 0},
    {"maxcast", 1057, FXMODE_NUMBER, 0},
    {"castcount", 1500, FXMODE_NUMBER, 0},
    {"turncastcount", 1501, FXMODE_NUMBER, 0},
    {"putcorpses", 1070, FXMODE_NUMBER, 0},
    {"eventvarreq", 1072, FXMODE_NUMBER, 0},
    {"noeventvarreq", 1073, FXMODE_NUMBER, 0},
    {"promplayer", 1079, FXMODE_NUMBER, 0},
    {"ritmaxrange", 1081, FXMODE_NUMBER, 0},
    {"aiwhere", 1100, FXMODE_NUMBER, 0},
    {"aialways", 1101, FXMODE_NUMBER, 0},
    {"airare", 1102, FXMODE_NUMBER, 0},
    {"aiweakonly", 1103, FXMODE_NUMBER, 0},
    {"aionlyplane", 1104, FXMODE_NUMBER, 0},
    {"aitarg", 1105, FXMODE_NUMBER, 0},
    {"ainothere", 1106, FXMODE_NUMBER, 0},
    {"ainotclose1", 1107, FXMODE_NUMBER, 0},
    {"ainotclose2", 1108, FXMODE_NUMBER, 0},
    {"ainotclose3", 1109, FXMODE_NUMBER, 0},
    {"ainotnearhome", 1110, FXMODE_NUMBER, 0},
    {"aiapprspam", 1111, FXMODE_NUMBER, 0},
    {"airestrig", 1113, FXMODE_NUMBER, 0},
    {"aimaxcast", 1114, FXMODE_NUMBER, 0},
    {"gatherherbs", 804, FXMODE_FLAG, 1},
    {"gatherfungus", 805, FXMODE_FLAG, 1},
    {"gathersacr", 806, FXMODE_FLAG, 1},
    {"gatherhands", 807, FXMODE_FLAG, 1},
    {"gatherweed", 808, FXMODE_FLAG, 1},
    {"gathergems", 809, FXMODE_FLAG, 1},
    {"gatheranygems", 817, FXMODE_FLAG, 1},
    {"seegems", 818, FXMODE_FLAG, 1},
    {"gatherrelics", 810, FXMODE_FLAG, 1},
    {"gatherlifeforce", 819, FXMODE_FLAG, 1},
    {"troll", 90, FXMODE_FLAG, 1},
    {"ainofollower", 142, FXMODE_FLAG, 1},
    {"stonebeing", 477, FXMODE_FLAG, 1},
    {"noeyes", 435, FXMODE_FLAG, 1},
    {"maptele", 494, FXMODE_FLAG, 1},
    {"autoastrology", 490, FXMODE_FLAG, 1},
    {"twistfate", 480, FXMODE_FLAG, 1},
    {"terrstealthinv", 1257, FXMODE_FLAG, 1},
    {"falselife", 489, FXMODE_FLAG, 1},
    {"nodrop", 1295, FXMODE_FLAG, 1},
    {"summoning", 900, FXMODE_FLAG, 1},
    {"raisedead", 915, FXMODE_FLAG, 1},
    {"reducetown", 918, FXMODE_FLAG, 1},
    {"centerloc", 942, FXMODE_FLAG, 1},
    {"closewin", 943, FXMODE_FLAG, 1},
    {"nomonreq", 946, FXMODE_FLAG, 1},
    {"nomonhomereq", 947, FXMODE_FLAG, 1},
    {"updatehome", 965, FXMODE_FLAG, 1},
    {"raiseanimals", 967, FXMODE_FLAG, 1},
    {"nomonmasteryreq", 1017, FXMODE_FLAG, 1},
    {"nomonveltmarkreq", 1018, FXMODE_FLAG, 1},
    {"simulacrum", 992, FXMODE_FLAG, 1},
    {"movehome", 1051, FXMODE_FLAG, 1},
    {"forgetcurrit", 919, FXMODE_FLAG, 1},
    {"ritequipall", 1080, FXMODE_FLAG, 1},
    {"ainosimul", 1112, FXMODE_FLAG, 1},
    {"nomonworldreq", 1015, FXMODE_NUMBERORONE, 1},
    {"nomonplayerreq", 1016, FXMODE_NUMBERORONE, 1},
    {"monworldreq", 1062, FXMODE_NUMBERORONE, 1},
    {"monplayerreq", 1063, FXMODE_NUMBERORONE, 1},
    {"allrit", 98, FXMODE_PATH, 500},
    {"pathboost", 17, FXMODE_APPEND, 0},
};

// Never defined: reaching it while a constant is computed stops the
// compilation, so a misspelt keyword below cannot build.
uint64_t keywordnotfound(std::string_view name);

// Scans the table from the front and returns the bits of the first row with this keyword. It can
// run only inside the compiler, so a lookup leaves just a number in the program and the length of
// the scan costs nothing in play. The table arrives as a pointer without its size, so count must
// be the true number of rows; a step past the end would stop the compilation.
consteval uint64_t namedbitsof(const namedbits *table, int count, std::string_view name) {
  // The comparison covers length and content, so "swamp" does not match the row "swamp1". If a
  // keyword stood twice, the first row would win and the second would be silently ignored.
  for (int i = 0; i < count; i++)
    if (name == table[i].name) return table[i].bits;
  // Reached only after the whole table failed to match. The call may stand here although it can
  // never be evaluated, since only the path actually taken has to be constant: "lucky" returns at
  // i = 0 and never comes this far. Returning 0 instead would turn a misspelling into a mask that
  // matches nothing, and could not be told from the genuine 0 of "miscslots".
  return keywordnotfound(name);
}

// The twin of namedbitsof for tables of small numbers, with the same demands: count must be the
// true number of rows, and the work is done wholly by the compiler.
consteval int32_t namedvalueof(const namedvalue *table, int count, std::string_view name) {
  // Goes from the front, so the order of rows matters only if a keyword is repeated; then the
  // earliest value counts.
  for (int i = 0; i < count; i++)
    if (name == table[i].name) return table[i].value;
  // The cast only makes the type agree with the return type. No value is ever cut down by it,
  // because the call itself already ends the compilation.
  return static_cast<int32_t>(keywordnotfound(name));
}

// Takes the row count from the array itself, so a row added to specnames is found without a change
// here. The result is valid only for an attribute word: bit 5 is "spiritsight" there but "swamp"
// in a movement word, and both are plain uint64_t, so the compiler does not notice a mix-up.
consteval uint64_t specbit(std::string_view name) {
  return namedbitsof(specnames, static_cast<int>(std::size(specnames)), name);
}

// Searches only movenames, so an attribute keyword such as "human" does not compile here. The
// result can hold more than one bit: "wateronly" gives 64 + 512 = 576.
consteval uint64_t movebit(std::string_view name) {
  return namedbitsof(movenames, static_cast<int>(std::size(movenames)), name);
}

// Yields the id alone; the mode and the default of the row are dropped, since they matter only
// when a mod line is read. Example: fxid("nametype") is 39, and its default of 100 is not visible
// in the result.
consteval int32_t fxid(std::string_view name) {
  // The array is walked directly, without a pointer and a count, as this function serves one fixed
  // table. The first matching keyword wins here too.
  for (const namedability &a : fxnames)
    if (name == a.name) return a.id;
  // As in namedvalueof, the cast satisfies the return type and never touches a real number.
  return static_cast<int32_t>(keywordnotfound(name));
}

// Attribute bits, in bit order. Bits 0, 1, 2 and 15 have no keyword: they make
// the wearer immune to fire, cold, poison and shock.
constexpr uint64_t SPEC_FIREIMMUNE = bit(0);
// Written as a bit number because specbit could not find it. Without a table row there is also no
// second place that ties the number to its meaning, so a new keyword must not be given this bit.
constexpr uint64_t SPEC_COLDIMMUNE = bit(1);
constexpr uint64_t SPEC_POISONIMMUNE = bit(2);
// Lies apart from the other three immunities, so the four do not form one run of bits. A mask for
// all of them is 1 + 2 + 4 + 32768, or 0x8007.
constexpr uint64_t SPEC_SHOCKIMMUNE = bit(15);
// Bit 13 is absent from specnames, so it has to stay reserved there: a keyword given this number
// would quietly share its effect.
constexpr uint64_t SPEC_SMALLHUMANOID = bit(13);  // no keyword: rises as a Little Soulless
// How these lookups work out: the scan passes "lucky" and "diseaseres", matches in the third row
// and yields bit(3), which is 8. If the number in the table changes, the constant follows; if the
// keyword is renamed only in the table, the build stops here.
constexpr uint64_t SPEC_HUMAN = specbit("human");
constexpr uint64_t SPEC_UNDEAD = specbit("undead");
constexpr uint64_t SPEC_SPIRITSIGHT = specbit("spiritsight");
constexpr uint64_t SPEC_SLEEPRES = specbit("sleepres");
constexpr uint64_t SPEC_CHARMRES = specbit("charmres");
// This bit, fastheal and regeneration are three separate bits (8, 9 and 10) and not steps of one
// setting. A word can hold all three at once, 0x700, so code that tests them must settle which one
// it asks first.
constexpr uint64_t SPEC_NOHEAL = specbit("noheal");
constexpr uint64_t SPEC_FASTHEAL = specbit("fastheal");
constexpr uint64_t SPEC_REGENERATION = specbit("regeneration");
constexpr uint64_t SPEC_ANIMAL = specbit("animal");
constexpr uint64_t SPEC_TINY = specbit("tiny");
constexpr uint64_t SPEC_HOLY = specbit("holy");
constexpr uint64_t SPEC_ACUTESENSES = specbit("acutesenses");
// Says nothing about the stealth tied to forest, desert or snow, which have bits 44, 41 and 56. A
// test of this bit alone misses a unit that has only one of those.
constexpr uint64_t SPEC_STEALTH = specbit("stealth");
constexpr uint64_t SPEC_DISEASERES = specbit("diseaseres");
constexpr uint64_t SPEC_IMMORTAL = specbit("immortal");
constexpr uint64_t SPEC_INVISIBLE = specbit("invisible");
// The blunt, slash and pierce resistances are neighbours, bits 23 to 25. Together they make the
// mask 0x03800000; comparing the masked word with that value asks for all three, a non-zero test
// for at least one.
constexpr uint64_t SPEC_BLUNTRES = specbit("bluntres");
constexpr uint64_t SPEC_SLASHRES = specbit("slashres");
constexpr uint64_t SPEC_PIERCERES = specbit("pierceres");
constexpr uint64_t SPEC_ETHEREAL = specbit("ethereal");
constexpr uint64_t SPEC_SHIELD = specbit("shield");
// Does not include SPEC_SHIELD: the two are bits 28 and 27, so a test for either of them needs the
// mask 0x18000000. The magic shield is a third bit, 31.
constexpr uint64_t SPEC_LARGESHIELD = specbit("largeshield");
constexpr uint64_t SPEC_BADSIGHT = specbit("badsight");
constexpr uint64_t SPEC_MAGICSHIELD = specbit("magicshield");
// The first attribute bit beyond the lower 32, with the value 4294967296. From here on an
// attribute word, or the result of masking it, must be kept in 64 bits; stored in an int32_t, this
// bit would vanish.
constexpr uint64_t SPEC_INVUL = specbit("invul");
constexpr uint64_t SPEC_DEMONIC = specbit("demonic");
constexpr uint64_t SPEC_NOCOMBAT = specbit("nocombat");
// One of four slot bits that exclude each other, yet nothing in the constants enforces it. Setting
// one means clearing the others first, with the mask 0x881800000000 made of bits 35, 36, 43 and
// 47. A word with none of the four is the body that "miscslots" names.
constexpr uint64_t SPEC_ALLITEMSLOTS = specbit("allitemslots");
constexpr uint64_t SPEC_WEAPONSLOTS = specbit("weaponslots");
constexpr uint64_t SPEC_TREELOOK = specbit("treelook");
constexpr uint64_t SPEC_FEMALE = specbit("female");
constexpr uint64_t SPEC_NOLEADER = specbit("noleader");
constexpr uint64_t SPEC_BERSERKER = specbit("berserker");
constexpr uint64_t SPEC_DESERTSTEALTH = specbit("desertstealth");
constexpr uint64_t SPEC_NOSLOTS = specbit("noslots");
constexpr uint64_t SPEC_FORESTSTEALTH = specbit("foreststealth");
constexpr uint64_t SPEC_INANIMATE = specbit("inanimate");
constexpr uint64_t SPEC_CURSEDITEM = specbit("curseditem");
constexpr uint64_t SPEC_NOBOOTSLOTS = specbit("nobootslots");
constexpr uint64_t SPEC_LUCKY = specbit("lucky");
// Bit 49, separate from SPEC_INVUL at bit 32; neither one implies the other.
constexpr uint64_t SPEC_NONMAGINVUL = specbit("nonmaginvul");
constexpr uint64_t SPEC_SWALLOWRES = specbit("swallowres");
constexpr uint64_t SPEC_BANISHSURV = specbit("banishsurv");
// The two size keywords are separate bits, so a word may hold neither of them and code that reads
// the size needs an answer for that case.
constexpr uint64_t SPEC_SIZE1X1 = specbit("size1x1");
constexpr uint64_t SPEC_SIZE2X2 = specbit("size2x2");
constexpr uint64_t SPEC_UNAGING = specbit("unaging");
constexpr uint64_t SPEC_COLDBLOOD = specbit("coldblood");
constexpr uint64_t SPEC_SNOWSTEALTH = specbit("snowstealth");
constexpr uint64_t SPEC_CLUMSY = specbit("clumsy");
constexpr uint64_t SPEC_NOZOC = specbit("nozoc");
constexpr uint64_t SPEC_UNIMPORTANT = specbit("unimportant");
// Front and rear are bits 60 and 61, not one bit with two states. A word can therefore carry
// neither, and the masks alone do not prevent both.
constexpr uint64_t SPEC_FRONTPOS = specbit("frontpos");
constexpr uint64_t SPEC_REARPOS = specbit("rearpos");

// Movement bits, in bit order. Bits 56, 57 and 60 are never set by content,
// only derived from others by the movement word of a unit; bit 11 is used
// only in the word of a whole army; bit 62 belongs to the stupid group.
constexpr uint64_t MV_FLYING = movebit("flying");
// Also one of the sources of MV_SNOWWALKER and MV_MOUNTAINWALKER, so a change in who is huge
// reaches further than this bit.
constexpr uint64_t MV_HUGE = movebit("huge");
constexpr uint64_t MV_IMMOBILE = movebit("immobile");
// Slow and fast are bits 3 and 4 and do not cancel out by themselves: a word with both has the
// value 24 in these places, and the reader has to decide what that means.
constexpr uint64_t MV_SLOW = movebit("slow");
constexpr uint64_t MV_FAST = movebit("fast");
constexpr uint64_t MV_SWAMP = movebit("swamp");
constexpr uint64_t MV_WATER = movebit("water");
// The one looked-up movement mask with two bits, equal to MV_WATER | MV_NOLAND. Test it as (move &
// MV_WATERONLY) == MV_WATERONLY. A unit with only the water bit gives 64 & 576 = 64, which is not
// zero, so a plain test would wrongly count it as bound to water.
constexpr uint64_t MV_WATERONLY = movebit("wateronly");
constexpr uint64_t MV_FLOAT = movebit("float");
constexpr uint64_t MV_MOUNTAIN = movebit("mountain");
constexpr uint64_t MV_NOLAND = movebit("noland");
constexpr uint64_t MV_DESERT = movebit("desert");
// The numbered keywords are bits of their own, not a level stored in the word: desert is bit 10,
// desert1 is 12, desert2 is 13 and desert3 is 48. Having one does not imply another, and they
// cannot be reached by shifting one of them along.
constexpr uint64_t MV_DESERT1 = movebit("desert1");
constexpr uint64_t MV_DESERT2 = movebit("desert2");
constexpr uint64_t MV_DEADFOREST1 = movebit("deadforest1");
constexpr uint64_t MV_DEADFOREST2 = movebit("deadforest2");
constexpr uint64_t MV_MOUNTAIN1 = movebit("mountain1");
constexpr uint64_t MV_MOUNTAIN2 = movebit("mountain2");
constexpr uint64_t MV_JUNGLE1 = movebit("jungle1");
constexpr uint64_t MV_JUNGLE2 = movebit("jungle2");
constexpr uint64_t MV_MONEY1 = movebit("money1");
constexpr uint64_t MV_MONEY2 = movebit("money2");
constexpr uint64_t MV_HORROR = movebit("horror");
constexpr uint64_t MV_FOREST1 = movebit("forest1");
constexpr uint64_t MV_FOREST2 = movebit("forest2");
constexpr uint64_t MV_STUPID = movebit("stupid");
constexpr uint64_t MV_TEMPLE1 = movebit("temple1");
constexpr uint64_t MV_TEMPLE2 = movebit("temple2");
constexpr uint64_t MV_COASTAL = movebit("coastal");
constexpr uint64_t MV_LONER = movebit("loner");
constexpr uint64_t MV_SOUTH1 = movebit("south1");
constexpr uint64_t MV_SOUTH2 = movebit("south2");
// Bit 32, the first movement bit that no longer fits into 32 bits; from here on the same care is
// needed as with the upper attribute bits.
constexpr uint64_t MV_PASSWALL = movebit("passwall");
constexpr uint64_t MV_BATTLEFAST = movebit("battlefast");
constexpr uint64_t MV_WALL = movebit("wall");
constexpr uint64_t MV_STATIONARY = movebit("stationary");
constexpr uint64_t MV_WINTERIDLE = movebit("winteridle");
constexpr uint64_t MV_SNOW = movebit("snow");
constexpr uint64_t MV_NONRUIN1 = movebit("nonruin1");
constexpr uint64_t MV_TELEPORT = movebit("teleport");
constexpr uint64_t MV_SHIPMOVE = movebit("shipmove");
constexpr uint64_t MV_AGGRESSIVE = movebit("aggressive");
constexpr uint64_t MV_TUNNEL = movebit("tunnel");
constexpr uint64_t MV_NORTH1 = movebit("north1");
constexpr uint64_t MV_GATES1 = movebit("gates1");
constexpr uint64_t MV_VOID2 = movebit("void2");
constexpr uint64_t MV_CITADEL2 = movebit("citadel2");
// Bit 47, outside MV_STUPIDGROUP, as is followstupid at bit 55. A test of the group does not catch
// units with only one of these.
constexpr uint64_t MV_SEMISTUPID = movebit("semistupid");
constexpr uint64_t MV_DESERT3 = movebit("desert3");
constexpr uint64_t MV_MINES1 = movebit("mines1");
constexpr uint64_t MV_STRAY = movebit("stray");
constexpr uint64_t MV_ANCFOREST1 = movebit("ancforest1");
constexpr uint64_t MV_BATTLESLOW = movebit("battleslow");
constexpr uint64_t MV_BATTLESLOW2 = movebit("battleslow2");
constexpr uint64_t MV_FOLLOWSTUPID = movebit("followstupid");
constexpr uint64_t MV_SWAMP1 = movebit("swamp1");
constexpr uint64_t MV_SWAMP2 = movebit("swamp2");
constexpr uint64_t MV_SAVANNA2 = movebit("savanna2");
// Has no row in movenames, so a mod line cannot name it. In an attribute word the same bit 11
// means "animal", which makes passing the wrong word a silent mistake.
constexpr uint64_t MV_ARMYONLY = bit(11);        // set only in the word of a whole army
// Being derived, it is absent from a movement word read straight from a monster or item entry;
// there the huge and snow bits themselves must be asked.
constexpr uint64_t MV_SNOWWALKER = bit(56);      // derived from huge or snow
constexpr uint64_t MV_MOUNTAINWALKER = bit(57);  // derived from huge or mountain
// Stands for three sources at once, so from this bit alone one cannot tell whether the unit flies,
// floats or teleports.
constexpr uint64_t MV_TERRAINFREE = bit(60);     // derived from flying, float or teleport
// Meant for a test of at least one: (move & MV_STUPIDGROUP) != 0 is true if bit 25, 29 or 62 is
// set. The whole mask is 0x4000000022000000. Bit 62 has no keyword and so is written as a number.
constexpr uint64_t MV_STUPIDGROUP = MV_STUPID | MV_LONER | bit(62);

// Ability ids the rules name, each looked up by its keyword.
constexpr int32_t FX_GROWHP = fxid("growhp");
// These constants are ids to look for in an (id, value) list, never masks. The compiler would
// accept one in a bit test: the id 16 belongs to "magicboost", while 16 as a movement mask is
// MV_FAST.
constexpr int32_t FX_SHRINKHP = fxid("shrinkhp");
constexpr int32_t FX_SLAVEHUNT = fxid("slavehunt");
constexpr int32_t FX_LOOKSLIKE = fxid("lookslike");
// Only the id, 39. The 100 that a mod line adds is already part of the stored value, so code that
// reads the value must reckon with numbers from that base.
constexpr int32_t FX_NAMETYPE = fxid("nametype");
constexpr int32_t FX_MORALE = fxid("morale");
constexpr int32_t FX_UNIQUE = fxid("unique");
// A flag, so its stored value from a mod line is 1. The kobold, goblin and ape ids are read as
// numbers instead, and a bare keyword leaves -1 for them; a test for a value above 0 would treat
// these kinds differently.
constexpr int32_t FX_TROLL = fxid("troll");
constexpr int32_t FX_DARKBLESS = fxid("darkbless");
constexpr int32_t FX_KOBOLD = fxid("kobold");
constexpr int32_t FX_FUNGUS = fxid("fungus");
constexpr int32_t FX_TRANSPORT = fxid("transport");
constexpr int32_t FX_GOBLIN = fxid("goblin");
constexpr int32_t FX_STARTINSANITY = fxid("startinsanity");
constexpr int32_t FX_APE = fxid("ape");
// A separate id from "farsight", 1291 against 146, so looking up one does not find the other.
constexpr int32_t FX_FARSIGHTSEA = fxid("farsightsea");

// Ability ids that no keyword names; content and other rules set them.
constexpr int32_t FX_PIERCERESBLESS = 114;   // blessing: pierce resistance for the blessed
// An id with a fixed number here has no row in fxnames, and no check compares the two lists.
// Before a new keyword takes a number, look through these constants as well, or two abilities
// would share one id.
constexpr int32_t FX_ACUTESENSESBLESS = 451; // blessing: acute senses for the blessed
// A different id from FX_FUNGUS, 482 against 445, so code that wants both kinds of fungus being
// has to look for each.
constexpr int32_t FX_FUNGUSBODY = 482;       // counts as a fungus being, before `fungus`
constexpr int32_t FX_BLESSABLE = 1227;       // the owner's blessings count for the unit
constexpr int32_t FX_SLASHRESBLESS = 1228;   // blessing: slash resistance for the blessed
constexpr int32_t FX_WINDGUIDEBLESS = 1229;  // blessing: the wind-guide bonus bit for the blessed
// An ability id and not a movement bit: it must be turned into MV_FAST by the code that applies
// blessings and cannot be merged into a movement word as it is.
constexpr int32_t FX_FASTBLESS = 1230;       // blessing: the blessed move fast
constexpr int32_t FX_SOULLESSCORPSE = 1261;  // the corpse rises as a plain Soulless
// A ritual effect without keyword: the enchantments of a ritual with it make a
// port, village or oasis grander, so that its battles use the upgraded map.
constexpr int32_t FX_SITEUPGRADE = 1116;
// Properties of battlefield pieces that the battle-map pieces carry.
constexpr int32_t FX_GATE = 1296;      // a gate: the column right of it is the way through
// Its own id beside FX_NODEPLOY, so a search for 1299 does not find a bridge; a check for places
// without deployment has to ask for both.
constexpr int32_t FX_BRIDGE = 1297;    // a bridge: nobody is deployed on it
constexpr int32_t FX_EFFIGY = 1298;    // an effigy: the defenders set it on the effigy posts
// The four piece ids run from 1296 to 1299, directly after "nodrop" with 1295, the highest of the
// ids in that run of keywords. A new keyword cannot simply take the next number there.
constexpr int32_t FX_NODEPLOY = 1299;  // a piece no unit is deployed on
