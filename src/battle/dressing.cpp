#include "battle/dressing.h"

void createcliffs() {}

void createtraps() {}

void dressbattleground() {}
