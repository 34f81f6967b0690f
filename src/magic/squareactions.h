// What a commander does with the square it stands on: chopping forests,
// hunting slaves, eating a village, studying at a library and reading the
// stars, each with the screen that offers it; and the strain the Void puts
// on a mind that looks into it.
#pragma once
#include <cstdint>

#include "units/fx.h"

constexpr int32_t FX_CHOPFOREST = fxid("chopforest");   // 1..9 multiplies the cost, 10.. plain, 100.. automatic
constexpr int32_t FX_EATVILLAGE = fxid("eatvillage");   // lowers the points an eaten village costs
constexpr int32_t FX_VOIDSANITY = fxid("voidsanity");
constexpr int32_t FX_LIBMASTERY = fxid("libmastery");   // library level a ritual of mastery needs
constexpr int32_t FX_LIBMASTERYCOST = 816;              // gold of that ritual, 0 the default
constexpr int32_t FX_LIBRARYENCH = 1156;                // enchantment code adding library levels

constexpr int32_t AUTOFORESTRY = 100;     // burn or chop values from here on act by themselves
constexpr int32_t PLAINCHOP = 10;         // chop values from here on cost the plain movement cost
constexpr int32_t SLAVEHUNT_MINPOP = 7;
constexpr int32_t SLAVEHUNT_AP = 3;
constexpr int32_t SLAVEHUNT_SPREAD = 24;  // the summoning's failure owner, never used at control 999
constexpr int32_t EATVILLAGE_AP = 4;
constexpr int32_t TREQ_SMALLSETTLEMENTS = -24;
constexpr int32_t LIBRARYDEEP = 4;        // library levels from here on halve the study prices
constexpr int32_t MAXKNOWNSPELLS = 60;
constexpr int32_t MASTERY_AP = 3;
constexpr int32_t SMP_LIBRARY = 57;
constexpr int32_t VOIDPLANE = 9;
// Choppable beyond the burnable terrains.
constexpr int32_t CHOP_DEADFOREST = 36, CHOP_SHADOWWOOD = 37, CHOP_KELPFOREST = 311;

// Ids of the screens' items.
constexpr int32_t CBID_BURN = 11, CBID_CHOP = 12;
constexpr int32_t SHID_HUNT = 11, SHID_REPEAT = 12;
constexpr int32_t LIBID_MASTERY = 3, LIBID_HISTORY = 4, LIBID_STUDY = 1000;  // + path, + 1000 a level

// The chop value of a commander's army, 0 for a bad commander or a free slot.
int32_t chopability(int32_t cnr);
// Action points chopping the terrain costs at a chop value.
int32_t chopcost(int32_t t, int32_t v);
void dochopforest(int32_t cnr);
void chopburnscreen(int32_t cnr);
void slavehunt(int32_t cnr);
// The "repeat slave hunt every month" box of the next Slave Hunt screen;
// the screen unchecks it at every opening, so a drawn screen sets it through
// its answer.
extern int32_t (*slaverepeathook)();
void slavehuntscreen(int32_t cnr);
void doeatvillage(int32_t cnr);
// The library level of (x, y) for player p: enchantments and terrain flags.
int32_t librarylevel(int32_t p, int32_t x, int32_t y);
// Gold of studying a spell level at a library level.
int32_t studyprice(int32_t level, int32_t lib);
// Gold of the unit's ritual of mastery, 0 when it has none to perform.
int32_t masteryprice(int32_t unr);
// Path -1 the unit's main path, level -1 a random level.
void uselib(int32_t unr, int32_t path, int32_t level);
void libraryscreen(int32_t unr);
// Shows a text in a titled box; a text line without a window.
extern void (*titledboxhook)(const char *title, const char *text);
void checkautoastrology(int32_t p);
void astrologyscreen();
void scryplanenote(int32_t unr, int32_t x, int32_t y);
// Hands the new-game set-up the automatic astrology check.
void installsquareactions();
