// The terrain table: every kind of land, settlement and site with its yields,
// movement cost, fortification, gems, flags and keyed properties, and the
// small queries that rules ask of a square's terrain and neighbourhood. The
// compiled-in rows come from gamedata/terrains.txt; mods change and extend the
// run-time table.
#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>

#include "units/fx.h"

constexpr int32_t MAXTERRAINS = 1000;     // terrain numbers 0..999
constexpr int TERRAINNAME_SIZE = 48;
constexpr int TERRAINPROPS = 4;
constexpr int16_t TERRAINEND_GOLD = -999;  // terrain.gold of the record after the last terrain

// Terrain numbers that rules name directly.
constexpr int16_t TERR_PLAIN = 0;
constexpr int16_t TERR_FOREST = 2;
constexpr int16_t TERR_ANCIENTFOREST = 4;
constexpr int16_t TERR_LAKE = 10;
constexpr int16_t TERR_LAKE2 = 11;
constexpr int16_t TERR_SEA = 27;
constexpr int16_t TERR_TUNDRA = 44;
constexpr int16_t TERR_VOID = 50;
constexpr int16_t TERR_CAVEWALL = 51;
constexpr int16_t TERR_MAGMARIVER = 52;
constexpr int16_t TERR_MAGMA = 53;
constexpr int16_t TERR_FROZENWASTE = 54;
constexpr int16_t TERR_INFERNALWASTE = 55;
constexpr int16_t TERR_ASHFIELD = 56;
constexpr int16_t TERR_RIVER = 67;
constexpr int16_t TERR_DEEPSEA = 68;
constexpr int16_t TERR_FROZENRIVER = 75;
constexpr int16_t TERR_ACADEMY = 88;
constexpr int16_t TERR_SWAMP = 107;
constexpr int16_t TERR_JUNGLE = 115;
constexpr int16_t TERR_DESERT = 117;
constexpr int16_t TERR_SAVANNA = 119;
constexpr int16_t TERR_BRIGANDLAIR = 125;
constexpr int16_t TERR_FROZENLAKE = 132;
constexpr int16_t TERR_FROZENLAKE2 = 133;
constexpr int16_t TERR_FLAMES = 198;
constexpr int16_t TERR_INFERNALPIT = 205;
constexpr int16_t TERR_SEALEDCHAMBER = 225;
constexpr int16_t TERR_FORESTOFCUBES = 229;
constexpr int16_t TERR_GIANTANTHILLS = 234;
constexpr int16_t TERR_COLOROUTOFSPACE = 250;
constexpr int16_t TERR_SKY = 251;
constexpr int16_t TERR_DIVINECASTLE = 252;
constexpr int16_t TERR_ASTRALMARSHES = 258;
constexpr int16_t TERR_GLOWINGGROVE = 259;
constexpr int16_t TERR_SPIDERTHICKET = 283;
constexpr int16_t TERR_ENCHANTEDLAKE = 295;
constexpr int16_t TERR_DISPERSINGCLOUDS = 306;
constexpr int16_t TERR_CLOUDGRAVEYARD = 310;
constexpr int16_t TERR_ABANDONEDMINE = 332;
constexpr int16_t TERR_CAVETEMPLE = 343;
constexpr int16_t TERR_MIRRORPOOL = 344;
constexpr int16_t TERR_MOISTCAVEWALL = 350;

// Flag bits of terrain.spec by the keywords that mods and gamedata/ use.
// "visible" is the mods' way to clear "invisible" and has no bit of its own.
inline constexpr namedbits tspecnames[] = {
    {"citadel", bit(0)},        {"burnable", bit(1)},      {"water", bit(2)},        {"desert", bit(3)},
    {"cave", bit(4)},           {"nostdrec", bit(5)},      {"ownable", bit(6)},      {"smoke", bit(7)},
    {"goldboost", bit(8)},      {"ironboost", bit(9)},     {"tradeboost", bit(10)},  {"harvest", bit(11)},
    {"invisible", bit(12)},     {"forest", bit(13)},       {"eastcoast", bit(14)},   {"deepspawn", bit(15)},
    {"mountain", bit(16)},      {"melts", bit(17)},        {"nostart", bit(18)},     {"woodencitadel", bit(19)},
    {"forestcitadel", bit(20)}, {"useable", bit(21)},      {"rare", bit(22)},        {"mine", bit(23)},
    {"farsight", bit(24)},      {"nosight", bit(25)},      {"temple", bit(26)},      {"void", bit(27)},
    {"unique", bit(28)},        {"swamp", bit(29)},        {"nodrown", bit(30)},     {"el", bit(31)},
    {"settlement", bit(32)},    {"voidret", bit(33)},      {"library1", bit(34)},    {"library2", bit(35)},
    {"hoburg", bit(36)},        {"snowok", bit(37)},       {"desertok", bit(38)},    {"invseason", bit(39)},
    {"spreadcold", bit(40)},    {"tempimmune", bit(45)},   {"cityname", bit(46)},    {"town1", bit(48)},
    {"town2", bit(49)},         {"nosnowpen", bit(51)},    {"farvis", bit(52)},      {"ug", bit(53)},
    {"nevercold", bit(54)},     {"hardfly", bit(57)},      {"port", bit(58)},        {"realport", bit(59)},
    {"misty", bit(60)},         {"anchored", bit(61)},     {"seepast", bit(62)},
};

consteval uint64_t tspecbit(std::string_view name) {
  return namedbitsof(tspecnames, static_cast<int>(std::size(tspecnames)), name);
}

constexpr uint64_t TSPEC_CITADEL = tspecbit("citadel");
constexpr uint64_t TSPEC_BURNABLE = tspecbit("burnable");
constexpr uint64_t TSPEC_WATER = tspecbit("water");
constexpr uint64_t TSPEC_DESERT = tspecbit("desert");
constexpr uint64_t TSPEC_CAVE = tspecbit("cave");
constexpr uint64_t TSPEC_NOSTDREC = tspecbit("nostdrec");
constexpr uint64_t TSPEC_OWNABLE = tspecbit("ownable");
constexpr uint64_t TSPEC_SMOKE = tspecbit("smoke");
constexpr uint64_t TSPEC_GOLDBOOST = tspecbit("goldboost");
constexpr uint64_t TSPEC_IRONBOOST = tspecbit("ironboost");
constexpr uint64_t TSPEC_TRADEBOOST = tspecbit("tradeboost");
constexpr uint64_t TSPEC_HARVEST = tspecbit("harvest");
constexpr uint64_t TSPEC_INVISIBLE = tspecbit("invisible");
constexpr uint64_t TSPEC_FOREST = tspecbit("forest");
constexpr uint64_t TSPEC_EASTCOAST = tspecbit("eastcoast");
constexpr uint64_t TSPEC_DEEPSPAWN = tspecbit("deepspawn");
constexpr uint64_t TSPEC_MOUNTAIN = tspecbit("mountain");
constexpr uint64_t TSPEC_MELTS = tspecbit("melts");
constexpr uint64_t TSPEC_NOSTART = tspecbit("nostart");
constexpr uint64_t TSPEC_WOODENCITADEL = tspecbit("woodencitadel");
constexpr uint64_t TSPEC_FORESTCITADEL = tspecbit("forestcitadel");
constexpr uint64_t TSPEC_USEABLE = tspecbit("useable");
constexpr uint64_t TSPEC_RARE = tspecbit("rare");
constexpr uint64_t TSPEC_MINE = tspecbit("mine");
constexpr uint64_t TSPEC_FARSIGHT = tspecbit("farsight");
constexpr uint64_t TSPEC_NOSIGHT = tspecbit("nosight");
constexpr uint64_t TSPEC_TEMPLE = tspecbit("temple");
constexpr uint64_t TSPEC_VOID = tspecbit("void");
constexpr uint64_t TSPEC_UNIQUE = tspecbit("unique");
constexpr uint64_t TSPEC_SWAMP = tspecbit("swamp");
constexpr uint64_t TSPEC_NODROWN = tspecbit("nodrown");
constexpr uint64_t TSPEC_EL = tspecbit("el");
constexpr uint64_t TSPEC_SETTLEMENT = tspecbit("settlement");
constexpr uint64_t TSPEC_VOIDRET = tspecbit("voidret");
constexpr uint64_t TSPEC_LIBRARY1 = tspecbit("library1");
constexpr uint64_t TSPEC_LIBRARY2 = tspecbit("library2");
constexpr uint64_t TSPEC_HOBURG = tspecbit("hoburg");
constexpr uint64_t TSPEC_SNOWOK = tspecbit("snowok");
constexpr uint64_t TSPEC_DESERTOK = tspecbit("desertok");
constexpr uint64_t TSPEC_INVSEASON = tspecbit("invseason");
constexpr uint64_t TSPEC_SPREADCOLD = tspecbit("spreadcold");
constexpr uint64_t TSPEC_TEMPIMMUNE = tspecbit("tempimmune");
constexpr uint64_t TSPEC_CITYNAME = tspecbit("cityname");
constexpr uint64_t TSPEC_TOWN1 = tspecbit("town1");
constexpr uint64_t TSPEC_TOWN2 = tspecbit("town2");
constexpr uint64_t TSPEC_NOSNOWPEN = tspecbit("nosnowpen");
constexpr uint64_t TSPEC_FARVIS = tspecbit("farvis");
constexpr uint64_t TSPEC_UG = tspecbit("ug");  // underground rock: rock ground, cave walls, deep deposits
constexpr uint64_t TSPEC_NEVERCOLD = tspecbit("nevercold");
constexpr uint64_t TSPEC_HARDFLY = tspecbit("hardfly");
constexpr uint64_t TSPEC_PORT = tspecbit("port");
constexpr uint64_t TSPEC_REALPORT = tspecbit("realport");
constexpr uint64_t TSPEC_MISTY = tspecbit("misty");
constexpr uint64_t TSPEC_ANCHORED = tspecbit("anchored");
constexpr uint64_t TSPEC_SEEPAST = tspecbit("seepast");
// Two bits without a mod keyword: jungles and jungle villages, and the
// Ramparts that fall when their owner does.
constexpr uint64_t TSPEC_JUNGLE = bit(47);
constexpr uint64_t TSPEC_RAMPARTS = bit(50);

// terrain.fort: the battle map in the low byte, then the forge, walls and gates.
constexpr int32_t FORT_MAPMASK = 0xff;
inline constexpr namedbits fortnames[] = {
    {"forge", bit(8)},          {"walls", bit(9)},          {"woodengate", bit(10)},
    {"irongate", bit(11)},      {"enchantedgate", bit(12)}, {"bramblegate", bit(13)},
    {"barricade", bit(14)},     {"earthbarricade", bit(15)}, {"cloudgate", bit(16)},
    {"magicwalls", bit(17)},
};

consteval int32_t fortbit(std::string_view name) {
  return static_cast<int32_t>(namedbitsof(fortnames, static_cast<int>(std::size(fortnames)), name));
}

constexpr int32_t WALL_FORGE = fortbit("forge");
constexpr int32_t WALL_WALLS = fortbit("walls");  // a siegable square

// terrain.gems: a 3-bit amount per gem kind (rubies, sapphires, diamonds,
// emeralds), two amounts for kinds drawn per square, and two mode bits.
constexpr int GEMKINDS = 4;
constexpr int GEMS_AMOUNTBITS = 3;
constexpr int32_t GEMS_AMOUNTMASK = 7;
constexpr int GEMS_RANDOMSHIFT = 12;   // the first amount of a drawn kind
constexpr int GEMS_RANDOM2SHIFT = 15;  // the second one
constexpr int32_t GEMS_ROLL = 1 << 18;  // each amount n is a roll of 1..n
constexpr int32_t GEMS_KEEP = 1 << 19;  // setting this terrain keeps the square's gems

constexpr int32_t gemamount(int32_t gems, int shift) { return (gems >> shift) & GEMS_AMOUNTMASK; }

// Keys of terrain.props; the first four are the mods' keywords.
constexpr int64_t TPROP_BONUSRELICS = 1;
constexpr int64_t TPROP_GATE = 2;          // a gate to a plane, -9..-6 the elemental gates
constexpr int64_t TPROP_INACTIVEGATE = 3;
constexpr int64_t TPROP_RITREBATE = 4;
constexpr int64_t TPROP_DESTROYTO = 5;
constexpr int64_t TPROP_MISTRARE = 6;
constexpr int64_t TPROP_SCARY = 7;
constexpr int64_t TPROP_MISTRADIUS = 8;
inline constexpr namedvalue tpropnames[] = {
    {"bonusrelics", TPROP_BONUSRELICS},
    {"ritrebate", TPROP_RITREBATE},
    {"destroyto", TPROP_DESTROYTO},
    {"mistrare", TPROP_MISTRARE},
};

struct terrainproperty {
  int64_t key;  // 0 ends the list
  int64_t value;
};

struct terrain {
  char name[TERRAINNAME_SIZE];  // "end" in the record after the last terrain
  int16_t gold;                 // TERRAINEND_GOLD in that record
  int16_t iron;
  int16_t trade;
  int16_t herbs;
  int16_t fungus;
  int16_t weed;
  int16_t sacr;       // in settlements also the size: 1 hamlet .. 4 city
  int16_t dead;       // corpses a square starts with
  int16_t hands;
  int16_t pop;
  int16_t lifeforce;  // negative: drawn from the surroundings
  int16_t apcost;
  int32_t fort;
  int32_t gems;
  uint64_t spec;
  terrainproperty props[TERRAINPROPS];
};

extern terrain terraintab[MAXTERRAINS];
extern int32_t terrainlast;  // the highest valid terrain number

// Sets terrainlast to the number before the "end" record.
void countterrains();
inline bool validterrain(int32_t t) { return t >= 0 && t <= terrainlast; }
// 1 when t is a valid terrain whose flags hold every bit of bits.
bool terrainhas(int32_t t, uint64_t bits);
// The value of the first property with the key; 0 when there is none.
int64_t terrainprop(int32_t t, int64_t key);
// The name of the square's terrain, "no terrain" off the map or without one.
const char *sqterrname(int32_t x, int32_t y);
// Squares of the 3x3 block, the centre included, with terrain of each kind.
int32_t waternbors(int32_t x, int32_t y);
int32_t landnbors(int32_t x, int32_t y);
int32_t freshwaternbors(int32_t x, int32_t y);
// Squares of the 3x3 block in the centre's plane that are not Cave Wall.
int32_t passablenbors(int32_t x, int32_t y);
// Squares of the (2r+1)x(2r+1) box holding exactly this terrain number.
int32_t countterrnear(int32_t x, int32_t y, int32_t r, int32_t t);
// Squares of the (2r+1)x(2r+1) box meeting the requirement, whatever their plane.
int32_t countnearbyany(int32_t x, int32_t y, int32_t r, int32_t treq);
// Corpses of a kind 0..7, or -1 all, -2 humanoid, -3 animal.
int32_t sqcorpses(int32_t x, int32_t y, int32_t kind);
// Takes up to n corpses of a kind (as sqcorpses) off the square, one per kind
// and pass.
void removecorpses(int32_t x, int32_t y, int32_t kind, int32_t n);
