#include "turn/portalrepair.h"

void fixportals() {}

void respawnvoid() {}

void wipevoidknowledge() {}

void updatevoid() {}
