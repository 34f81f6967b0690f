#include "turn/merchants.h"

void wealthymerchant() {}

void sealedchamber() {}

void palacemoves() {}

void runhatreds() {}
