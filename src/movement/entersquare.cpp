#include "movement/entersquare.h"

// The terrain effects are not applied yet.
void terraindamage(int32_t, int32_t, int32_t, int32_t) {}
