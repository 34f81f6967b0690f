#include "turn/voidevents.h"

void voidfluctuations() {}

void voidshuffle() {}

void foretellingbegins() {}

void academyvoid() {}

void foretellingdue() {}

void cubepull() {}

void insanefisherman() {}

void cubemade() {}
