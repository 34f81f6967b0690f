#include "turn/victory.h"

void removedeadplayers() {}
