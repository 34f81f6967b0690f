#include "movement/entersquare.h"

// The terrain effects are not applied yet.
void terraindamage(int32_t, int32_t, int32_t, int32_t) {}

// Ambushes are not sprung yet.
void beforeentersq(int32_t, int32_t, int32_t) {}
void afterentersq(int32_t, int32_t, int32_t) {}
