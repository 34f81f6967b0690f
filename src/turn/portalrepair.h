// Portal repair and the Void plane.
#pragma once

// Broken portals are repaired. Does nothing yet.
void fixportals();
// Void gateways and the Void plane spawn. Does nothing yet.
void respawnvoid();
// Knowledge of the Void is wiped. Does nothing yet.
void wipevoidknowledge();
// Units on the rim are moved into the Void. Does nothing yet.
void updatevoid();
