// The battleground: 20 rows by batwidth columns, stored column by column. A
// unit larger than one cell is stored in its top-left cell only, its
// footprint reaching right and down from there. The lookups here answer who
// covers a cell, where a unit stands, how far two units are apart and which
// units the fight loop walks each round; every one of them treats a cell off
// the grid as empty.
#pragma once
#include <cstdint>

#include "classes/players.h"
#include "units/fx.h"
#include "units/limits.h"
#include "units/unitstore.h"

constexpr int32_t BATROWS = 20;
constexpr int32_t MAXBATWIDTH = 1536;
constexpr int32_t MINBATWIDTH = 32;
constexpr int32_t BATPOSCACHE = 4096;      // slots of the position cache, a power of two
constexpr int32_t MAXBATTLELIST = 30720;   // entries of the battle list
constexpr int32_t MAXBATFOOTPRINT = 3;     // the widest and tallest a unit gets
constexpr int32_t MAXRANDOMNEAR = 4999;    // candidates randomnearunit keeps
constexpr int32_t NEARANYRANGE = 1000;     // a range of randomnearunit that reaches everywhere
constexpr int32_t NEARREARCOLUMN = 8;      // randomnearunit's mode: the enemies' rearmost column
constexpr int32_t RANDOMNEARNOBODY = -999;  // randomnearunit's unit: search from the middle

// unit.x of a unit that burrowed during the battle; it is off the grid but
// still fights.
constexpr int32_t BURROWED1 = -8;
constexpr int32_t BURROWED2 = -7;

// Cell flags of batsquare.flags.
constexpr uint32_t BSQ_BLOCKED = 0x1;         // an obstacle: a blocking terrain unit, a cliff face
constexpr uint32_t BSQ_COVER = 0x2;           // a battlement or cover: on both sides of a siege wall
constexpr uint32_t BSQ_POISON = 0x4;          // a poison cloud; fades
constexpr uint32_t BSQ_WALLLINE = 0x10;       // the wall line; magic walls are laid along it
constexpr uint32_t BSQ_MIRROR = 0x20;         // a mirror wall
constexpr uint32_t BSQ_TORMENT = 0x40;        // first line of a wall of torment
constexpr uint32_t BSQ_TORMENT2 = 0x80;       // second line of a wall of torment
constexpr uint32_t BSQ_ROCK = 0x100;          // solid rock: nobody may stand here
constexpr uint32_t BSQ_DISEASE = 0x200;       // a disease cloud; fades
constexpr uint32_t BSQ_GATEWAY = 0x400;       // passage beside a gate
constexpr uint32_t BSQ_INNER = 0x800;         // cover on the defenders' side or in a tower
constexpr uint32_t BSQ_BRIDGE = 0x1000;       // a bridge; no deployment
constexpr uint32_t BSQ_NODEPLOY = 0x2000;
constexpr uint32_t BSQ_CATAPULT = 0x4000;     // a catapult position
constexpr uint32_t BSQ_VAFUR = 0x8000;        // Vafur Flames
constexpr uint32_t BSQ_STORM = 0x10000;       // Curtain of Storms
constexpr uint32_t BSQ_RAINBOW = 0x20000;     // Rainbow Curtain
constexpr uint32_t BSQ_GASTRAP = 0x40000;
constexpr uint32_t BSQ_FIRETRAP = 0x80000;
constexpr uint32_t BSQ_COLDTRAP = 0x100000;
constexpr uint32_t BSQ_SHOCKTRAP = 0x200000;
constexpr uint32_t BSQ_DECAYTRAP = 0x400000;
constexpr uint32_t BSQ_DESOLATION = 0x800000; // a desolation cloud; fades
constexpr uint32_t BSQ_UNLIFE = 0x1000000;    // Wall of Unlife
constexpr uint32_t BSQ_NOTREES = 0x2000000;   // no trees or plants grow here
constexpr uint32_t BSQ_GUARD = 0x4000000;     // a front-rank post of the defenders
constexpr uint32_t BSQ_EFFIGY = 0x8000000;    // an effigy and mirror position
constexpr uint32_t BSQ_MIST = 0x10000000;
constexpr uint32_t BSQ_DARKNESS = 0x20000000; // Shroud of Darkness
constexpr uint32_t BSQ_MAGICWALLS = BSQ_VAFUR | BSQ_STORM | BSQ_RAINBOW | BSQ_UNLIFE | BSQ_DARKNESS;

// Ground classes of batsquare.ground that the battle rules tell apart; the
// others only change the picture.
constexpr int16_t BGR_WATER = 11;
constexpr int16_t BGR_DEEP = 12;
constexpr int16_t BGR_RIVER = 13;
constexpr int16_t BGR_ICE = 14;
constexpr int16_t BGR_LAVA = 17;
constexpr int16_t BGR_FLAMES = 22;
constexpr int16_t BGR_BLACKSEA = 24;

// The properties of battlefield pieces. The content tables set them under
// names no mod uses; the ship ability has its mod keyword.
constexpr uint64_t SPEC_WALKON = bit(62);  // units may stand on the piece
constexpr int32_t FX_COVER = 408;
constexpr int32_t FX_WALLPART = 420;       // a piece of a wall: no obstacle for units that pass walls
constexpr int32_t FX_SHIP = fxid("ship");  // 1 a small ship, more a large one
constexpr int32_t FX_SHIPPART = 467;
constexpr int32_t FX_WATERPLANT = 1270;    // kelp: the water under it stays open
constexpr int32_t FX_SHIPID = 1278;        // the ship a part belongs to

struct batsquare {
  int32_t unit;    // the unit anchored here, -1 none
  int32_t terr;    // the terrain unit anchored here, -1 none
  uint32_t flags;  // BSQ_*
  int16_t ground;  // -1 unset
  int16_t anim[4]; // the drawing's offsets; the first two are zeroed when a unit is put here
};

extern batsquare battlefield[MAXBATWIDTH * BATROWS];  // cell (c, r) is c * BATROWS + r
extern int32_t batwidth;

// The battle list the fight loop walks: unit numbers with one key each.
extern int32_t battlelist[MAXBATTLELIST];
extern int32_t battlekeys[MAXBATTLELIST];
extern int32_t battlelast;  // the last entry, -1 when empty

// The cell, or null off the columns in use and the 20 rows. Asked for
// nearly every cell of nearly every rule, so it is inlined.
inline batsquare *batcell(int32_t col, int32_t row) {
  if (static_cast<uint32_t>(col) >= static_cast<uint32_t>(batwidth) || static_cast<uint32_t>(row) >= BATROWS)
    return nullptr;
  return &battlefield[col * BATROWS + row];
}
// Zeroes every cell of the whole grid, then marks its unit, terrain unit and
// ground as none.
void clearbattleground();
// The same for a grid whose columns from width on are empty already: only
// the columns before are cleared.
void clearbattlecolumns(int32_t width);
// No battle fought yet, as a new game starts: neither the field, square
// and sides of the last battle nor its lines in the battle log belong to
// the next game.
void forgetbattles();

// The unit whose footprint covers the cell, -1 none (defined below).
inline int32_t getbatunit(int32_t col, int32_t row);
// The same worked out from the anchors up to MAXBATFOOTPRINT - 1 cells up
// and left of the cell, the nearest first.
int32_t searchbatunit(int32_t col, int32_t row);
// getbatunit of every cell of the rectangle from (c0, r0) to (c1, r1), cut
// to the grid, into out row by row (the cut rectangle's width per row).
// When given, covered receives which of them some unit covers, row by row
// in batcoverwords (cut width) words a row: the cell k columns right of the
// cut rectangle's left edge is bit k % 64 of its row's word k / 64.
void batcoverrect(int32_t c0, int32_t r0, int32_t c1, int32_t r1, int32_t *out, uint64_t *covered = nullptr);
constexpr int32_t batcoverwords(int32_t width) { return (width + 63) / 64; }
// While batcoverlive, which cells of the row some unit covers: the bit of
// column c is bit c % 64 of word c / 64.
extern uint64_t batcoverrowbits[BATROWS][batcoverwords(MAXBATWIDTH) + 1];
inline const uint64_t *batcoverbits(int32_t row) { return batcoverrowbits[row]; }
// The same cells filed by the slot of batownerrows their unit's owner takes:
// those the units of the slot cover. They answer while batcoverlive and
// batownersfiled() are both true; batcoverslotsmet has bit k for every slot
// k a cell was filed under since the cover was painted, the others' cells
// are none.
extern uint64_t batownercoverrowbits[MAXPLAYERS + 1][BATROWS][batcoverwords(MAXBATWIDTH) + 1];
inline const uint64_t *batownercoverbits(int32_t slot, int32_t row) { return batownercoverrowbits[slot][row]; }
extern uint64_t batcoverslotsmet;
// The terrain unit covering the cell, up to 2 x 2 of them; blockingonly
// passes over the pieces units may stand on. Fatal "bad tis m" for a
// terrain unit without template (defined below).
inline int32_t getbatterr(int32_t col, int32_t row, int32_t blockingonly);
// While the index runs, getbatterr keeps its answers; they read only the
// cells' pieces and the pieces' templates. Every write of a cell's piece in
// the fight calls batgroundchanged, which calls this to leave the kept
// answers behind; a new template of any unit does the same.
void batterrchanged();
// True when no cell's piece is the unit, as far as the index knows: false
// when some cell's is, and while the index does not run.
bool batpieceabsent(int32_t unr);
// getbatterr of the cell without and with blockingonly: the covering piece
// into any, the covering blocking piece returned (defined below).
inline int32_t getbatterrs(int32_t col, int32_t row, int32_t &any);
// getbatterr of a cell on the grid worked out from the pieces, and kept
// while the index runs.
int32_t workoutbatterr(int32_t col, int32_t row, int32_t blockingonly);
// The anchor of a unit in the unit layer, through the position cache: 1 and
// the cell, or 0 with -1, -1 (defined below, the index answering inline).
inline int32_t findbatunit(int32_t unr, int32_t &col, int32_t &row);
// The same, falling back to the terrain layer, where the cell a unit was
// last found at is tried before a search.
inline int32_t findbatsquare(int32_t unr, int32_t &col, int32_t &row);
// findbatunit and findbatsquare without the inline answer of the index.
int32_t searchbatanchor(int32_t unr, int32_t &col, int32_t &row);
int32_t searchbatsquare(int32_t unr, int32_t &col, int32_t &row);
// While a fight runs, findbatunit answers from an index of every unit's
// anchor instead of searching the grid. Every write of a cell's unit in the
// fight goes through setbatunit, which keeps the index; indexbatunits reads
// the whole grid and starts the index afresh unless the running one holds
// every unit where the grid has it (each round asks), dropbatunits stops it,
// and so does clearing the grid: builders and tests write cells directly. A
// unit found standing twice stops the index until it is started again, so
// that the search decides as it always did.
// Along with the index runs the cover of every cell, getbatunit's answer,
// kept by setbatunit and by every template change of an anchored unit
// (setunitmnr tells the battle), since a new template may bring a new
// footprint.
void indexbatunits();
void dropbatunits();
// The cell's unit becomes u (-1 none), the index following.
void setbatunit(batsquare *cell, int32_t u);
// The unit keeps its place but has a new owner: every write of the owner
// of a unit that may stand on the grid in a fight calls this, so that the
// anchors filed by owner follow.
void batownerchanged(int32_t u);
// Whether the index runs.
bool batunitsindexed();
// A column's rows as the masks below hold them, bit r for row r: all of
// them, and those from lo to hi (none when lo > hi).
static_assert(BATROWS < 32, "a column's rows fit a word");
constexpr uint32_t BATALLROWS = (uint32_t{1} << BATROWS) - 1;
constexpr uint32_t batrowspan(int32_t lo, int32_t hi) {
  return lo > hi ? 0 : (uint32_t{2} << hi) - (uint32_t{1} << lo);
}
// The rows of the column where a unit is anchored, bit r for row r; 0 off
// the grid (defined below, the index answering inline).
inline uint32_t batunitrows(int32_t col);
// The same read from the grid when the index does not run.
uint32_t searchbatunitrows(int32_t col);
// The rows of the column where a footprint could cover a cell: those with
// an anchor up to MAXBATFOOTPRINT - 1 cells up or left; getbatunit finds
// nobody in the others.
uint32_t batcoverablerows(int32_t col);
// The cells (c * BATROWS + r) where a unit is anchored into cells, in row
// order and column order within the rows (up to batwidth * BATROWS of
// them); how many.
int32_t batunitcells(int32_t *cells);
// Whether the running index names for every unit the cell a search of the
// grid finds, in the unit layer and, while it answers, in the piece layer,
// and the kept cover of every cell is the unit a search finds covering it;
// true when it is not running.
bool batunitsagree();
// A water cell (ground 11 to 13) that no living terrain unit covers but kelp.
bool openwater(int32_t col, int32_t row);

// The unit's anchor and the size of its footprint as the cover lookups
// measure it: 1, or 0 (with -1, -1 and no size) when it is not on the grid
// (defined below, the index answering inline).
inline int32_t batunitrect(int32_t unr, int32_t &col, int32_t &row, int32_t &w, int32_t &h);
// The same without the inline answer of the index.
int32_t searchbatunitrect(int32_t unr, int32_t &col, int32_t &row, int32_t &w, int32_t &h);
// The smallest squared distance between the two footprints; cheb, when
// given, receives the larger axis distance of the first closest pair. -1
// (cheb 9999) when either is not on the grid.
int32_t batdist(int32_t a, int32_t b, int32_t *cheb = nullptr);
// 1 when no siege wall lies between the two units, else 0; 0 when either is
// not on the grid.
int32_t samewallside(int32_t a, int32_t b);
// A random unit near u by range (NEARANYRANGE: anywhere), mode
// (NEARREARCOLUMN: the enemies' rearmost column), filter (1 enemies of u only,
// 2 also no temporary units) and flags (bit 33: across siege walls); -1 none.
int32_t randomnearunit(int32_t u, int32_t range, int32_t mode, int32_t filter, uint64_t flags);
// 1 when u's footprint anchored at the cell lies on the grid over cells that
// hold nothing but u, else 0.
int32_t unitfitsat(int32_t u, int32_t col, int32_t row);
// While the template table stays as it is (a battleground being built, a
// side being deployed) the template values of abilities are remembered
// from holdmonabilities to the matching releasemonabilities; the holds nest.
void holdmonabilities();
void releasemonabilities();
// unitability (u, id, FXSUM, ...): while held, a unit without items whose
// owner has no blessing of the id takes its template's remembered value.
int32_t heldability(int32_t u, int32_t id);

// The fight loop's consistency check: fatal for a unit number out of range or
// one standing twice.
void checkbattleground();
// Fills the battle list with the units of a player's side (0..31), of every
// player (-1), or every unit and terrain unit (-2), the burrowed ones last;
// order 1 shuffles, 2 sorts by key upward, 3 and 4 downward.
void cbl(int32_t player, int32_t order);
// The first unit from u up to last whose x says it burrowed, last + 1 none.
int32_t nextburrowed(int32_t u, int32_t last);
// While a fight runs, the units that burrowed are listed at the first
// asking, and each asking reads the list instead of the whole unit table.
// In a fight a unit goes under only through tunnelmove and siegebur, or by
// taking the place of a unit that did (transformunit), and those note it. A
// test or a record read that writes a position directly does so outside a
// fight, where every asking walks the table. Opens nest; the list is
// dropped at the last close.
void openburrowlist();
void closeburrowlist();
// The unit's x has just become BURROWED1 or BURROWED2: an open list takes
// it in.
void noteburrowed(int32_t unr);
// For the checks: while burrowlistaudit is set, every answer the list gives
// is held against the walk of the unit table, and each difference counted.
extern bool burrowlistaudit;
extern int32_t burrowlistchecks, burrowlistmisses;

// The index's state, for the inline answers below: each unit's anchor cell
// (c * BATROWS + r, -1 none) while batanchorslive; each cell's cover while
// batcoverlive, stored row by row (r * MAXBATWIDTH + c), so that a row of a
// rectangle is one copy.
extern int32_t batanchorat[MAXUNITS];
extern bool batanchorslive;
extern int32_t batcover[BATROWS * MAXBATWIDTH];
extern bool batcoverlive;
// While batrowslive, the rows of each column where a unit is anchored, kept
// with the index (and on, should a unit be found standing twice).
extern uint32_t batanchorrows[MAXBATWIDTH];
extern bool batrowslive;
// Kept with batanchorrows: the same rows filed by the owner of the anchored
// unit, slots 0..31, and BATNOSLOT for an owner outside them, who is nobody's
// ally. Searches for enemies read only the rows of the other sides. They
// answer while batownersfiled() is true.
constexpr int32_t BATNOSLOT = MAXPLAYERS;
extern uint32_t batownerrows[MAXPLAYERS + 1][MAXBATWIDTH];
// Bit k for every slot k some anchor was filed under since the index
// started: the rows of the others are empty.
extern uint64_t batownersmet;

// Each unit's footprint by the template it had when measured: key is the
// template + 1, 0 when not measured. Templates and sprite sizes stay put
// through a battle, and a unit changing its template is measured again, so
// the cache is emptied with the grid only.
struct batfootslot {
  int16_t key;
  int8_t w, h;
};
extern batfootslot batfoot[MAXUNITS];

// getbatterr's kept answers while batterrkeeping: each cell's piece one way
// of asking (any piece, blocking only) at a time, taken while its stamp is
// batterrstamp.
struct batterrslot {
  uint32_t stamp[2];
  int32_t piece[2];
};
extern batterrslot batterrkept[MAXBATWIDTH * BATROWS];
extern uint32_t batterrstamp;
extern bool batterrkeeping;

// The column lists and the ring searches ask every column of the grid.
inline uint32_t batunitrows(int32_t col) {
  if (static_cast<uint32_t>(col) >= static_cast<uint32_t>(batwidth)) return 0;
  return batrowslive ? batanchorrows[col] : searchbatunitrows(col);
}

// Whether batownerrows hold every anchor under its unit's owner: while the
// index holds every unit, which a unit standing twice ends.
inline bool batownersfiled() { return batanchorslive && batrowslive; }

// Nearly every rule asks who covers a cell and where a unit stands, and
// the path search which piece covers it, so the kept answers are read
// inline and only the searches are called.
inline int32_t getbatunit(int32_t col, int32_t row) {
  if (!batcoverlive) return searchbatunit(col, row);
  if (static_cast<uint32_t>(col) >= static_cast<uint32_t>(batwidth) || static_cast<uint32_t>(row) >= BATROWS) return -1;
  return batcover[row * MAXBATWIDTH + col];
}

// The index's anchor of the unit when it still holds the unit, else -1.
inline int32_t indexedanchor(int32_t unr) {
  if (!batanchorslive || static_cast<uint32_t>(unr) >= static_cast<uint32_t>(MAXUNITS)) return -1;
  const int32_t at = batanchorat[unr];
  if (static_cast<uint32_t>(at) >= static_cast<uint32_t>(batwidth * BATROWS) || battlefield[at].unit != unr) return -1;
  return at;
}

// Target searches measure every candidate they meet, nearly always a unit
// the index holds with its footprint measured, so that answer takes a few
// loads and the rest is left to the search.
inline int32_t batunitrect(int32_t unr, int32_t &col, int32_t &row, int32_t &w, int32_t &h) {
  const int32_t at = indexedanchor(unr);
  if (at >= 0) {
    const batfootslot f = batfoot[unr];
    // A measured slot's key is its template + 1, never 0.
    if (f.key != 0 && f.key == unittab[unr].mnr + 1) {
      col = at / BATROWS;
      row = at % BATROWS;
      w = f.w;
      h = f.h;
      return 1;
    }
  }
  return searchbatunitrect(unr, col, row, w, h);
}

inline int32_t findbatunit(int32_t unr, int32_t &col, int32_t &row) {
  const int32_t at = indexedanchor(unr);
  if (at < 0) return searchbatanchor(unr, col, row);
  col = at / BATROWS;
  row = at % BATROWS;
  return 1;
}

inline int32_t findbatsquare(int32_t unr, int32_t &col, int32_t &row) {
  const int32_t at = indexedanchor(unr);
  if (at < 0) return searchbatsquare(unr, col, row);
  col = at / BATROWS;
  row = at % BATROWS;
  return 1;
}

inline int32_t getbatterr(int32_t col, int32_t row, int32_t blockingonly) {
  if (static_cast<uint32_t>(col) >= static_cast<uint32_t>(batwidth) || static_cast<uint32_t>(row) >= BATROWS) return -1;
  if (batterrkeeping) {
    const batterrslot &k = batterrkept[col * BATROWS + row];
    const int32_t way = blockingonly ? 1 : 0;
    if (k.stamp[way] == batterrstamp) return k.piece[way];
  }
  return workoutbatterr(col, row, blockingonly);
}

// No piece covers the cell, so none blocks it either.
inline int32_t getbatterrs(int32_t col, int32_t row, int32_t &any) {
  any = getbatterr(col, row, 0);
  return any < 0 ? -1 : getbatterr(col, row, 1);
}
