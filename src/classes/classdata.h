// Classes, their recruitment lists and the player colours, compiled in from
// gamedata/classes.txt, recruits.txt and playercolours.txt; mods change them
// for one game and the pristine copies bring them back. The recruits of
// special locations come from locationrecruits.txt.
#pragma once
#include <cstdint>

#include "classes/players.h"
#include "units/fx.h"

constexpr int MAXCLASSES = 200;
constexpr int MAXRECRUITS = 128;  // per class; an empty name ends a list
constexpr int32_t CLASSEND_HOMETERR = -1;  // classdef.hometerr of the end record
constexpr int CLASSNAME_SIZE = 64;
constexpr int CLASSMAINCOM_SIZE = 48;
constexpr int CLASSSTARTTERR = 4;
constexpr int CLASSSTARTUNITS = 16;
constexpr int CLASSSTARTUNIT_SIZE = 64;
constexpr int CLASSFX = 16;
constexpr int CLASSBONUSDESCR_SIZE = 256;
constexpr int CLASSDESCR_SIZE = 4000;
constexpr int CLASSABDESCR_SIZE = 2000;
constexpr int RECRUITNAME_SIZE = 48;
constexpr int RECRUITXCOSTS = 2;
constexpr int RECRUITLIMITERS = 8;
constexpr int RECRUITLIMITER_SIZE = 48;

// Class parameter keys by the keywords of mods and gamedata; the other keys
// are used by number.
inline constexpr namedvalue classfxnames[] = {
    {"goldbonus", 200},      {"ironbonus", 201},      {"tradebonus", 202},     {"aiclass", 203},
    {"reqterr", 213},        {"classwoodencit", 214}, {"classforestcit", 215}, {"classminecit", 218},
    {"stdtroops", 222},      {"recwizchance", 223},   {"recherochance", 224},  {"recasschance", 225},
    {"likesnorth", 227},     {"likessouth", 228},     {"likescoast", 229},     {"mercpricemult", 233},
    {"mercboost", 234},      {"startplane", 235},     {"createcit", 237},      {"humancost", 242},
    {"classcitterr", 243},   {"classtune", 244},      {"otherplanar", 245},
};

consteval int32_t classfxkey(std::string_view name) {
  return namedvalueof(classfxnames, static_cast<int>(std::size(classfxnames)), name);
}

// The class parameters the rules read.
constexpr int32_t CLASSFX_NOLISTING = classfxkey("aiclass");  // keeps a class out of the choice and the listing
constexpr int32_t CLASSFX_STANDARDTROOPS = classfxkey("stdtroops");
constexpr int32_t CLASSFX_MINEPERCENT = 216;    // percent more gold and iron from a mine
constexpr int32_t CLASSFX_FLATPERSQUARE = 217;  // gold and iron added on a square without a mine
constexpr int32_t CLASSFX_OWNTERRAIN = 226;     // terrain requirements a class wants to own
// Parameters that make more kinds of square citadels.
constexpr int32_t CLASSFX_WOODENCITADELS = classfxkey("classwoodencit");
constexpr int32_t CLASSFX_FORESTCITADELS = classfxkey("classforestcit");
constexpr int32_t CLASSFX_MINECITADELS = classfxkey("classminecit");
constexpr int32_t CLASSFX_CITADELTERRAIN = classfxkey("classcitterr");

struct classdef {
  char name[CLASSNAME_SIZE];
  char maincom[CLASSMAINCOM_SIZE];     // the main commander's template name
  int32_t hometerr;                    // home citadel terrain; CLASSEND_HOMETERR in the end record
  int32_t startterr[CLASSSTARTTERR];   // terrains to start on, -1 ends
  char startunits[CLASSSTARTUNITS][CLASSSTARTUNIT_SIZE];  // "6 Spearman" troops or a commander's name; empty ends
  int32_t fx[CLASSFX][2];              // (parameter key, value); key 0 ends, key -1 a removed pair
  char townbonusdescr[CLASSBONUSDESCR_SIZE];
  char libbonusdescr[CLASSBONUSDESCR_SIZE];
  char templebonusdescr[CLASSBONUSDESCR_SIZE];
  char descr[CLASSDESCR_SIZE];         // a mod's description, empty for the built-in classes
  char abdescr[CLASSABDESCR_SIZE];     // a mod's abilities text, empty for the built-in classes
};
static_assert(sizeof(classdef) == 8052);

struct recruitrec {
  char name[RECRUITNAME_SIZE];  // the template; empty ends a list
  int32_t chance;     // percent a month; 100 or more always, -1 with the record before
  int32_t nbr;        // units per purchase, -1 a commander
  int32_t gold;
  int32_t goldrand;   // sides of an open-ended die added to the gold price
  int32_t iron;
  int32_t kind;       // offer bits
  int16_t xcost[RECRUITXCOSTS][2];  // (resource kind, amount); kind -1 ends
  int16_t xcostend;                 // -1: ends a list of two costs
  char limiter[RECRUITLIMITERS][RECRUITLIMITER_SIZE];  // prefix and template name; empty ends
  int32_t recterr;    // terrain requirement of the offer, -1 the caller's default
};
static_assert(sizeof(recruitrec) == 472);

// The largest values a recruitment record may hold, whether the built-in
// table or a mod gives it: the month's shop works out chances and prices
// from them in 32 bits, and buys a purchase's units one by one.
constexpr int32_t RECRUITCHANCE_MAX = 999;
constexpr int32_t RECRUITNBR_MAX = 999;
constexpr int32_t RECRUITPRICE_MAX = 99999;  // gold, random gold and iron each

// Offer bits of recruitrec.kind; a shop entry made from a record carries the
// whole word.
constexpr int32_t RK_ONEOFF = 0x1;            // one purchase uses the offer up
constexpr int32_t RK_KEEPSRECRUITING = 0x4;   // the purchase leaves the location's recruitment for the month
constexpr int32_t RK_NOMAGE = 0x8;            // likelier while no commander casts or gathers
constexpr int32_t RK_TEMPLE = 0x20;           // likelier with every temple owned
constexpr int32_t RK_LIBRARY = 0x40;          // likelier with every library level owned
constexpr int32_t RK_PRIEST2 = 0x80;          // only while the priest level is 2 or more
constexpr int32_t RK_PRIEST3 = 0x100;         // only while the priest level is 3 or more
constexpr int32_t RK_AIFIRST = 0x200;         // what the computer player buys first in its first months
constexpr int32_t RK_NOTFORESTCIT = 0x400;    // terrain requirement -60 when none is given
constexpr int32_t RK_FORGE = 0x800;           // terrain requirement -61 when none is given
constexpr int32_t RK_RUBIES = 0x1000;         // -81 when none is given; the next three -82, -83, -84
constexpr int32_t RK_SAPPHIRES = 0x2000;
constexpr int32_t RK_DIAMONDS = 0x4000;
constexpr int32_t RK_EMERALDS = 0x8000;
constexpr int32_t RK_GEMS = RK_RUBIES | RK_SAPPHIRES | RK_DIAMONDS | RK_EMERALDS;
constexpr int32_t RK_NOTSKY = 0x10000;        // terrain requirement -86 when none is given
constexpr int32_t RK_GEMSOWNED = 0x20000;     // a gem bit's code widens to -88..-91 once such gems are owned
constexpr int32_t RK_VILLAGES = 0x40000;      // likelier with every owned square of terrain 348
constexpr int32_t RK_HUMAN = 0x80000;         // price and offer follow the class's humancost
constexpr int32_t RK_UNIQUELINE = 0x100000;   // not while the player has the monster or a form of its mastery line
constexpr int32_t RK_ALLBITS = 0x1fffff;
// Bits of the shop's flag word that the computer player reads and that only
// offers made outside the lists carry.
constexpr int32_t RK_OFFERMARKS = 0x2 | 0x10;

// The class-independent list of the recruits of special locations; it ends at
// the record whose chance and terrain requirement are SPECLOCEND.
constexpr int MAXSPECLOCRECS = 100;
constexpr int32_t SPECLOCEND = -999;

// Record 0 is "no class"; the built-in classes follow, then the end record.
extern classdef classtab[MAXCLASSES];
extern classdef classorig[MAXCLASSES];
extern recruitrec recruittab[MAXCLASSES][MAXRECRUITS];
extern recruitrec speclocrecs[MAXSPECLOCRECS];  // mods leave it alone
extern int32_t classlast;
extern float pcolortab[MAXPLAYERS][3];  // red, green, blue in 0..1 per player slot

// Counts the classes before the end record.
void countclasses();
// The value of the n-th occurrence (n = 0 the first) of the key in a class's
// parameters; 0 when there are fewer, or for a class outside 0..classlast.
int32_t getclassfx(int32_t cl, int32_t key, int32_t n);
// The first class 0..classlast whose name is exactly this one (case counts),
// -1 none.
int32_t classbyname(const char *name);
