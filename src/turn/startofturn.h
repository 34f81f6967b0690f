// The start of a player slot's turn: its incomes, its trade order, what
// arrives and spawns for it, its shop, its claims on squares and the harm
// its armies take from the land, then the monthly effects on its units.
#pragma once
#include <cstdint>

constexpr int32_t MAXAILEVEL = 10;
// Extra income of a computer player in percent, by AI level 1..10.
extern const int32_t aiincomebonus[MAXAILEVEL];
// Gold collected for El during the year.
extern int32_t eltithe;

// Trade types held in player.trademode: odd types buy, even types sell, in
// pairs from 1 and 2 (iron) to 23 and 24 (gems of any kind); 0 no trade.
constexpr int16_t TRADE_NONE = 0;
constexpr int16_t TRADE_BUYGEMS = 23;
constexpr int16_t TRADE_SELLGEMS = 24;
constexpr int16_t TRADE_HARD = 2;  // player.tradelevel from which trade is over- or underpriced

// Gold per ten units of the trade type.
int32_t tradeprice(int32_t type);
// The stock a trade type deals in, -1 none (also for the gem types).
int32_t tradekind(int32_t type);
// Carries out the slot's trade order with its trade stock.
void trade(int32_t p);
// The start-of-turn processing of slot p; progress refreshes the progress
// display.
void beforeturn(int32_t p, int32_t progress);
