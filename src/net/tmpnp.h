// The pre-battle file: the units, commanders and enchantments set aside
// while a battle or a replay runs, and read back afterwards. The bytes of a
// save stay in memory until they are read back, and are read back from
// there, also when the file could not be written; the file itself is read
// only when no save waits.
#pragma once
#include <cstdint>

constexpr int32_t TMPNPSTART = 777;
constexpr int32_t TMPNPEND = 778;

// Parks every unit whose keep mark is 0 (keep null: every unit 0..unitlast)
// and every commander whose own unit is not kept, then the enchantment list.
// 1 when the file holds them, 0 when they are held in memory.
int savetmpnp(const uint8_t *keep);
// Empties every unit record whose keep mark is 0 (keep null: all of them)
// and every commander slot whose own unit is not kept, lowering unitlast
// and comlast over the freed ends.
void emptyparked(const uint8_t *keep);
// emptyparked (null) for a table whose slots above last are empty already:
// those a whole emptying left that nothing has written since, as nothing
// writes a slot above unitlast (a replay's fight, between its two
// emptyings).
void emptyparkedto(int32_t last);
// Reads the parked records back into the tables, from the waiting save or
// else the file, and rebuilds the squares' enchantment flags. A living unit
// that the battle made in a parked slot moves to a free slot, as the parked
// record takes its own back. Fatal "failed to open tmp_np file", "bad 777",
// "bad 778" and the record readers' faults.
void loadtmpnp();
// The path of the pre-battle file.
const char *tmpnppath();
