// The tips shown to a player while the game waits.
#pragma once

// Copies a tip into buf (size bytes, at least 1). Until the lists of tips
// arrive there is one tip, and choosing it draws nothing.
void randomtip(char *buf, int size);
