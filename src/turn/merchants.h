// Merchant caravans, the sealed chamber, the moving palace and internal strife.
#pragma once

// A wealthy merchant lands. Does nothing yet.
void wealthymerchant();
// A sealed chamber opens. Does nothing yet.
void sealedchamber();
// The palace moves. Does nothing yet.
void palacemoves();
// Internal strife. Does nothing yet.
void runhatreds();
