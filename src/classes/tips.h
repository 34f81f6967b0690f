// The tips shown to a player in the tip box of the menus and between turns:
// two compiled-in lists, one about the controls and one about the rules.
#pragma once
#include <cstdint>

constexpr int TIP_SIZE = 2000;         // the longest tip with its terminator
constexpr int32_t RULESTIPCHANCE = 75;  // percent of tips drawn from the rules list

// The lists, each ended by the entry "end" (compiled in from gamedata/tips.txt).
extern const char *const controltips[];
extern const char *const rulestips[];

// The entries of a list before its "end".
int32_t tipcount(const char *const *list);
// A random tip of the two lists: the first draw picks the list, the second
// the tip within it (none when the list holds a single tip).
const char *pickedtip(const char *const *control, const char *const *rules);
// Copies a random tip into buf (size bytes, at least 1; at most TIP_SIZE are
// used), picked from the compiled-in lists.
void randomtip(char *buf, int size);
