#include "turn/monthclose.h"

void planediscovery() {}

void cleansquares() {}

void enchantmarks() {}

void turnstatslog() {}

void lobbysave() {}
