// Enchantments: lasting magical states that rituals and the world population
// lay on a square or on the whole world. The rules ask whether one of a kind
// lies on a square, or sum an effect over the rituals that made them. A
// network client tells the server of every one it creates or removes.
#pragma once
#include <cstdint>

constexpr int32_t MAXENCHS = 1000;

// Kinds of enchantment that the world rules test.
constexpr int32_t ENCH_SECONDSUN = 4;
constexpr int32_t ENCH_FIRSTGUILD = 31;  // guild halls are the kinds 31..51
constexpr int32_t ENCH_LASTGUILD = 51;

// Square codes of the queries besides a real square (x, y).
constexpr int32_t ENCHAT_GLOBAL = -2;  // the world-wide enchantments
constexpr int32_t ENCHAT_TEAM = -997;  // squares of the owner or its team mates
constexpr int32_t ENCHAT_OWN = -998;   // squares of the owner
constexpr int32_t ENCHAT_ANY = -999;   // anywhere

// Kind codes of removeench besides a kind.
constexpr int32_t ENCHKIND_GUILDS = -2;  // every guild hall
constexpr int32_t ENCHKIND_ALL = -1;     // every kind

// Owner codes of countguilds and sumteamenchfx beyond a player.
constexpr int32_t ENCHOWN_ENEMIES = 1000;  // + p: the players not on p's side
constexpr int32_t ENCHOWN_ALL = 2000;      // everybody (sumteamenchfx)

constexpr int32_t ENCH_SPARE = 999;         // ench.spare of every new enchantment
constexpr int32_t ENCHFLAG_KEEP = 1;        // ench.flags: survives a change of the square's owner
constexpr int32_t ENCHLEVEL_POPULATION = 10;  // level of the kinds the world population lays

struct ench {
  int32_t type;    // 0: a free slot
  int32_t caster;  // the caster's unit number
  int32_t owner;   // player slot, -1 none
  int32_t ritual;  // the ritual that made it: the source of its effect values
  int32_t x, y;    // -2, -2 for a global enchantment; x -1 after it fell to a conquest
  int32_t spare;
  int32_t flags;   // ENCHFLAG_KEEP
  int32_t level;
  int32_t terr;    // terrain requirement the square must keep meeting, -1 none
};

extern ench enchs[MAXENCHS];
extern int32_t enchlast;  // the highest slot used since the last reset, -1 none

// Creates an enchantment in the first free slot (global at x = y = -2); its
// slot, or -1 for a type below 1, a square on no plane, a ritual past the
// table's last or a full table. A network client asks the server for it too,
// whether or not it is made here.
int32_t newench(int32_t caster, int32_t type, int32_t x, int32_t y, int32_t flags, int32_t spare, int32_t ritual,
                int32_t level);
// Removes the enchantments at exactly (x, y) of a type (ENCHKIND_GUILDS every
// guild, other negative types every kind) and an owner (-1 any); the last slot
// removed, -1 none. A network client asks the server to do the same.
int32_t removeench(int32_t owner, int32_t type, int32_t x, int32_t y);
// Active enchantments of an owner (-1 any) and a type (-1 any) at a square or
// square code.
int32_t countench(int32_t owner, int32_t type, int32_t x, int32_t y);
// The lowest such slot, -1 none.
int32_t findench(int32_t owner, int32_t type, int32_t x, int32_t y);
// Guild halls at a square (the codes -997 and -998 are plain squares here)
// of an owner: -1 any, 0..999 that owner, ENCHOWN_ENEMIES + p those not on
// p's side.
int32_t countguilds(int32_t owner, int32_t x, int32_t y);
// The sum of an effect over the rituals of the owner's (below 0: anybody's)
// enchantments at a square or square code.
int64_t sumenchfx(int32_t owner, int32_t x, int32_t y, int32_t code);
// The same over the enchantments of p and its team mates (p 0..999), of the
// players not on the side of p - 1000 (1000..1999), or of everybody (2000 on).
int64_t sumteamenchfx(int32_t p, int32_t x, int32_t y, int32_t code);
// The conqueror p of a square destroys the enchantments of its enemies there,
// except those that survive a change of owner.
void conquerench(int32_t p, int32_t x, int32_t y);
