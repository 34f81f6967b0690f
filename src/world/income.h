// Incomes from the land: what one square yields of one resource for one
// player, in hundredths, and the monthly totals of every resource a player
// draws from the squares it owns. Buildings of power draw lifeforce from the
// living land around them and slowly lay it waste.
#pragma once
#include <cstdint>

// Resource kinds held by a player.
constexpr int32_t RES_GOLD = 0;
constexpr int32_t RES_IRON = 1;
constexpr int32_t RES_HERBS = 2;
constexpr int32_t RES_FUNGUS = 3;
constexpr int32_t RES_SACRIFICES = 4;
constexpr int32_t RES_HANDS = 5;
constexpr int32_t RES_WEED = 6;
constexpr int32_t RES_RUBIES = 7;  // the four gem kinds follow in order
constexpr int32_t RES_SAPPHIRES = 8;
constexpr int32_t RES_DIAMONDS = 9;
constexpr int32_t RES_EMERALDS = 10;
constexpr int32_t RES_TRADE = 11;
constexpr int32_t RES_RELICS = 12;
constexpr int32_t RES_LIFEFORCE = 13;

constexpr int32_t DESOLATION_TRIES = 10000;

// The owner of the first square the last countterrain or countterrainowned
// found, -1 none.
extern int32_t firstfoundowner;

// The raw yield of a square from its terrain (its own gems for the gem
// kinds); 0 off the map, without terrain or for another kind.
int32_t sqbaseincome(int32_t x, int32_t y, int32_t kind);
// The monthly yield of the square for the player, in hundredths, never below 0.
int32_t sqincome(int32_t p, int32_t x, int32_t y, int32_t kind);
// The player's monthly gold; tithe (when given) receives what the El tithe
// takes; progress keeps the screen alive while the squares are summed.
int32_t goldincome(int32_t p, int32_t *tithe, int32_t progress);
// What goldincome would give in tithe, without the rest of the gold.
int32_t goldtithe(int32_t p, int32_t progress);
// Around incomes of one slot summed one after another: the units of the
// whole map are indexed once and the player's gold, iron and trade keys read
// in one pass over the unit table, for all of them. Until the release no
// unit may be created, moved or killed, and no owner, class, blessing or
// item change.
void holdincomes(int32_t p);
void releaseincomes();
int32_t ironincome(int32_t p);
int32_t tradeincome(int32_t p);
// Gem kind 0..3.
int32_t gemincome(int32_t kind, int32_t p);
int32_t handsincome(int32_t p);
int32_t relicsincome(int32_t p);
int32_t herbsincome(int32_t p);
int32_t fungiincome(int32_t p);
int32_t weedincome(int32_t p);
int32_t sacrificeincome(int32_t p);
// With desolate the buildings of power also spread desolation.
int32_t lifeforceincome(int32_t p, int32_t desolate);
// The living land within r of the square, each square weighted by w and its
// distance.
int32_t arealifeforce(int32_t x, int32_t y, int32_t r, int32_t w);
// Lays n squares within r of the square one step nearer waste.
void spreaddesolation(int32_t p, int32_t x, int32_t y, int32_t r, int32_t n);
// Squares of the terrain on a plane (-1 all, -2 planes 0, 2 and 3).
int32_t countterrain(int32_t t, int32_t planenr);
// Squares of terrain t1 or t2 with every square flag of flags, of an owner
// (-1 any, -2 any of the players 0..23).
int32_t countterrainowned(int32_t owner, int32_t t1, int32_t t2, uint32_t flags);
