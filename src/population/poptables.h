// The population tables as the table compiler writes them from
// gamedata/population/: each table is a short program of steps (place a group,
// test a chance, let a value, call another table, hold the square) and, for a
// table that draws its row, the rows with their value ranges. Counts and
// conditions are small expressions kept in postfix order, so that their draws
// are taken left to right, exactly where a row reaches them.
#pragma once
#include <cstdint>

constexpr int32_t POPVARS = 8;          // values a table may name, the fixed ones included
constexpr int32_t POPSTACK = 16;        // depth of an expression
constexpr int32_t POPMAXTERRAIN = 354;  // the highest terrain with a case of the main-world walk
constexpr int32_t POPCALLDEPTH = 8;     // tables calling tables

// The values every table starts with.
constexpr int32_t POPVAR_S = 0;     // the strength handed to the table
constexpr int32_t POPVAR_W = 1;     // the strength multiplier of the independents
constexpr int32_t POPVAR_COLD = 2;  // 1 on a square of base temperature below 1
constexpr int32_t POPVAR_FIRSTLET = 3;

// Tokens of an expression.
enum popexprop : int32_t {
  PX_END,
  PX_NUM,    // value: the number
  PX_VAR,    // value: the slot
  PX_ADD, PX_SUB, PX_MUL, PX_DIV, PX_MOD, PX_NEG,
  PX_LT, PX_GT, PX_LE, PX_GE, PX_EQ, PX_NE,
  PX_RND,           // rnd(a)
  PX_ROLLDIE,       // rolldie(a)
  PX_ROLLDIEOPEN,   // rolldieopen(a)
  PX_ROLLDICEOPEN,  // rolldiceopen(a, b)
  PX_MAX,           // max(a, b)
  PX_MIN,           // min(a, b)
  PX_RAW,           // one raw value of the game generator
  PX_PCT,           // rnd(100) < a
  PX_FCHANCE,       // rnd(100), as float, below a times the wild-land factor
  PX_SOCIETY,       // value: the key of the current society's parameter
  PX_LANDNEAR,      // squares of the 3 x 3 block around the square with a terrain that is not water
  PX_PRESET,        // the number of the current society preset
  PX_LAST,          // the unit this table placed last, -1 none
  PX_SURROUNDINGS,  // what the Inferno's 5 x 5 block around the square is (INFERNOSURR_*)
  PX_MAGMANEAR,     // squares of "Magma" in that block
};

struct popexpr {
  int32_t op;
  int32_t value;
};

// Steps of a table.
enum popstepop : int32_t {
  PS_END,     // the table's code or row ends
  PS_PLACE,   // text units of count expr for owner arg (expr -1: one commander)
  PS_IF,      // expr false: go on at jump
  PS_JUMP,    // go on at jump
  PS_LET,     // slot arg takes expr
  PS_ITEM,    // with arg %, a random item of rarity percentage expr for the unit placed last
  PS_CALL,    // table arg with strength expr
  PS_PICK,    // row expr of table arg, no draw
  PS_STR,     // population string text for owner arg, dice at expr percent
  PS_FUNGUS,  // a fungus lair of strength expr
  PS_PROC,    // the coded procedure arg
  PS_HOLD,    // sets the square's hold flag
  PS_RELEASE, // clears it
  PS_FLOOR,   // a random item of rarity percentage expr laid on the square
  PS_CHOP,    // fells the woods within arg tenths of a square
  PS_ENCH,    // square enchantment of type arg at level 0 by the caster unit expr, ritual named text
  PS_TREASURE, // expr random items of rarity percentage arg laid on the square
  PS_LORD,    // one commander of text for owner arg through popcommander, no personal name
  PS_FOLLOW,  // expr units of text following the commander placed last
  PS_NEWS,    // the text as world news to every player
  PS_GIVE,    // the magic item named text for the unit placed last
};

struct popstep {
  int32_t op;
  int32_t arg;
  int32_t expr;  // first token in popexprs, -1 none
  int32_t jump;
  const char *text;
};

struct poprow {
  int32_t lo, hi;  // the values of the selector that pick the row
  int32_t first;   // its first step
};

struct poptable {
  const char *name;
  int32_t size;      // rnd(size) picks the row; 0 for a table that is one program
  int32_t body;      // first step of the program, -1 for a table of rows
  int32_t firstrow;  // its rows in poprows
  int32_t rows;
  int32_t after;     // first step run after any row, -1 none
};

// A terrain of the main-world walk and its table.
struct popcase {
  int32_t terrain;
  int32_t table;
};

// The coded procedures that tables name.
enum popprocid : int32_t {
  PP_BEHOLDERLAIR,
  PP_ENCHANTRESSCOURT,
  PP_IMPSTATUE,
  PP_HORRORGROUP,
  PP_HAUNTEDCITY,
  PP_MINEDWARVES,
  PP_MINEKOBOLDS,
  PP_LAIRBEHOLDER,
  PP_GOBLINKING,
  PP_GREATDRAGON,
  PP_DVALINCOURT,
  PP_YOUNGDVALA,
  PP_SIGEBERT,
  PP_INDEPHORRORS,
  PP_COUNT
};
constexpr const char *POPPROCNAMES[PP_COUNT] = {"beholderlair", "enchantresscourt", "impstatue", "horrorgroup",
                                                "hauntedcity",  "minedwarves", "kobolds",     "lairbeholder",
                                                "goblinking",   "greatdragon", "dvalincourt", "youngdvala",
                                                "sigebert",     "indephorrors"};

extern const popexpr popexprs[];
extern const popstep popsteps[];
extern const poprow poprows[];
extern const poptable poptabs[];
extern const int32_t poptabcount;
extern const popcase popcases[];
extern const int32_t popcasecount;
