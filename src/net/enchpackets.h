// Enchantments over the network: a client tells the server of every
// enchantment it creates or removes on its own copy of the world, and the
// server reads such a request with every field checked before it changes its
// table.
#pragma once
#include <cstdint>

constexpr int32_t NEWENCHFIELDS = 9;  // the record's fields a create request carries

// A network client asks the server to create an enchantment with these
// fields; nothing when the program is no network client.
void createserverench(int32_t type, int32_t caster, int32_t owner, int32_t ritual, int32_t x, int32_t y,
                      int32_t spare, int32_t flags, int32_t level);
// A network client asks the server to remove the enchantments that removeench
// matches; nothing when the program is no network client.
void deleteserverench(int32_t owner, int32_t type, int32_t x, int32_t y);

// The server's reading of a whole create request (its kind byte first) that
// came over the connection. A short packet (-1), a ritual outside
// 0..ritlast (-2), a caster number beyond the unit table or a negative type
// (-3), a caster that is no unit of a human seat the connection holds (-4),
// or a level outside 0..ENCHLEVEL_MAX or a square that is neither a real
// one nor the world's (-5) is refused with a log line and creates nothing.
// Otherwise the enchantment is created (its slot, or -1 when the table or
// the square refused it, goes to slot when given) and the result is 1: the
// server then sends its enchantment table to all.
int32_t servernewench(int32_t connection, const uint8_t *bytes, int32_t length, int32_t *slot);
