// What the game rules send through the network layer when they change the
// world. In a game on one machine each acts at once or does nothing.
#pragma once
#include <cstdint>

// A terrain change a player causes: made when the square's terrain is one of
// the expected two (expected -1 any); 1 when made.
int32_t alterterrainonserver(int32_t player, int32_t x, int32_t y, int32_t expected, int32_t expected2,
                             int32_t target);
// A network client sends a changed square, or a dug square's new ground, to
// the server; nothing in a game on one machine.
void sendsquarealteration(int32_t player, int32_t x, int32_t y);
void sendgroundchange(int32_t player, int32_t x, int32_t y, int32_t ground);
// A network client sends new or changed units (count numbers) to the server;
// nothing in a game on one machine.
void sendunitstoserver(int32_t player, int32_t count, const int32_t *units);
// A network client sends a step of the player's army (or group) to (x, y) to
// the server; nothing in a game on one machine.
void sendmovement(int32_t player, int32_t x, int32_t y);
// A network client tells the server that a one-off shop entry is used up;
// nothing in a game on one machine.
void deleteservershopitem(int32_t player, int32_t n);
// A network client sends a player's resource stocks, one new or changed
// unit, or the squares the player has scried on a plane to the server;
// nothing in a game on one machine.
void sendriches2server(int32_t player);
void sendunittoserver(int32_t player, int32_t unr);
void sendscrying(int32_t player, int32_t plane, int32_t known, int32_t known2);
// A network client sends the player's auto-recruitment orders to the server;
// nothing in a game on one machine. What a client sends (its stocks, units,
// orders and used-up offers) is its own view: the server must check each
// against its own state (the price paid, the entry present, the square the
// player's citadel) and never take the client's numbers as given.
void sendautorecupd(int32_t player);
// A network client tells the server that a ritual killed a unit (nothing
// for a negative unit), sends the player's blessings (a negative player is
// fatal "sb2s" in any game), a mod variable's new value, or the new level of
// the player's square enchantment of a type on (x, y); nothing in a game on
// one machine.
void sendkillunit(int32_t player, int32_t unr);
void sendblessings2server(int32_t player);
void sendmodvar(int32_t index);
void modifyserverench(int32_t player, int32_t type, int32_t x, int32_t y, int32_t extra, int32_t level);

// One-off world events a network client reports: a seal broken by a priest
// ceremony or by an item (the value the new number of broken seals), a Grand
// Master made (the value the player the crusade is aimed at) and a High
// Inquisitor made (the value 0).
constexpr int32_t SPA_PRIESTSEAL = 3, SPA_CRUSADE = 4, SPA_INQUISITION = 5, SPA_ITEMSEAL = 6;
constexpr int32_t SPECIALACTION_SIZE = 9;  // the kind byte, two 16-bit and one 32-bit integer

// A network client sends a one-off world event to the server; nothing in a
// game on one machine.
void sendspecialaction(int32_t player, int32_t code, int32_t value);

// The game server sends the living units of the player (-1 every player) on
// (x, y) to every human player's connection, once per connection; nothing
// unless the program is the game server, or for a negative x or y.
void serversendunitsinsquare(int32_t x, int32_t y, int32_t player);
