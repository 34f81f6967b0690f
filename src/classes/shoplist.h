// The monthly shop of a player slot: the offers it may buy this month at its
// citadels and other recruiting squares. Each month the shop is built anew
// from the class's recruitment list, the special locations the player holds,
// its towns, libraries and guild halls; an entry is then tested at a square
// and bought there.
#pragma once
#include <cstdint>

#include "classes/classdata.h"

constexpr int32_t SHOPLASTENTRY = MAXSHOPENTRIES - 1;  // entries 0..127

// Bits of addtoshop's flagbits and of the flag word it makes.
constexpr int32_t SHOPADD_ONEOFF = 0x1;  // the word becomes 1
constexpr int32_t SHOPADD_HIRED = 0x2;   // the word becomes 5: one-off, leaves the recruiting free
constexpr int32_t SHOPFLAG_ONEOFF = 0x1;     // one purchase uses the entry up
constexpr int32_t SHOPFLAG_MARKED = 0x2;     // an offer the computer player weighs apart
constexpr int32_t SHOPFLAG_KEEPSRECRUITING = 0x4;  // the purchase leaves the square free to recruit

// Answers of canbuyshopentry.
constexpr int32_t BUY_OK = 2;
constexpr int32_t BUY_FEWERTOCONVERT = 1;  // fewer units to convert stand there than the entry converts
constexpr int32_t BUY_PRICE = -1;
constexpr int32_t BUY_USEDUP = -3;
constexpr int32_t BUY_BADENTRY = -4;       // slot outside 0..31 or entry outside 0..nshop
constexpr int32_t BUY_TERRAIN = -5;
constexpr int32_t BUY_PLANE = -6;          // not on the start plane of the class
constexpr int32_t BUY_NOTHINGTOCONVERT = -7;

constexpr int32_t MAXBOUGHTUNITS = 100;  // units of one purchase reported to the game server
constexpr int32_t VARIANTSPAN = 10;      // same-named templates randomvariant picks among

// Set when the last recruitment record processed became an offer, cleared
// when its roll failed; a record of chance -1 follows it. It carries from one
// list to the next and from one player's build to the next.
extern uint8_t shopchainflag;

// Appends an entry to the player's shop: nbr units of the template called
// name (nbr -1: the item of that name, case ignored), the gold and iron
// prices, a personal name when wantname is set, the flag word of flagbits and
// mark, the extra costs (kind, amount) ended by a negative kind (null: none),
// the terrain requirement and the conversion text. The entry's index, or -1
// with a warning when the shop is full or the name matches nothing.
int32_t addtoshop(int32_t nbr, const char *name, int32_t gold, int32_t iron, int32_t wantname, int32_t flagbits,
                  int32_t p, int32_t mark, const int16_t *xcost, int32_t terr, const char *text);
// Tells the player of its newest entry; nothing for an empty shop.
void announceoffer(int32_t p);

// 1 when the template casts spells of a magic path or gathers.
int32_t ismagicmon(int32_t mnr);
// Makes a recruitment record this month's offer when its chance says so;
// defterr stands in for a record terrain requirement of -1.
void processshopdata(int32_t p, const recruitrec &r, int32_t temples, int32_t libraries, int32_t defterr);
// Throws the player's shop away and builds this month's; nothing for a
// negative player.
void createshoplist(int32_t p);

// Whether entry n can be bought on (x, y) (x -1: prices and count only); a
// BUY_* answer. Changes nothing.
int32_t canbuyshopentry(int32_t slot, int32_t n, int32_t x, int32_t y);
// Creates or converts the units of entry n on (x, y); the caller has paid.
// Nothing for a slot or entry that canbuyshopentry calls bad.
void buyshopentry(int32_t slot, int32_t n, int32_t x, int32_t y);
// m, or a random one of the templates after it that share its name.
int32_t randomvariant(int32_t m);
