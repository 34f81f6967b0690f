// Casting a ritual by its name, as world creation does when a group it
// places raises its structures on the spot. The ritual's effects come from
// the one routine of the ritual-casting rules, reached through a hook that
// those rules set.
#pragma once
#include <cstdint>

constexpr int32_t RITBYNAMEPOWER = 100;  // the power of a ritual cast by name

// Carries out every effect of ritual rnr cast by unit unr at (x, y) with the
// power; payafter 0 takes no payment. executeritual, unless a test puts
// another in its place (null: nothing is cast).
extern int32_t (*executeritualhook)(int32_t unr, int32_t rnr, int32_t x, int32_t y, int32_t power,
                                    int32_t payafter);

// The first ritual named so (any case) among 0..ritlast, cast by the unit at
// its own square with power RITBYNAMEPOWER and the battle display off; the
// result of the cast, or 0 when nothing is cast: a negative unit, a name that
// is not found, the placeholder ritual 0 or no casting rules.
int32_t castritualbyname(int32_t unr, const char *name);
