// Closing steps of the month end.
#pragma once

// Planes 0 to 9 are discovered. Does nothing yet.
void planediscovery();
// Square armies refreshed, squares cleaned and orphaned enchantments destroyed. Does nothing yet.
void cleansquares();
// Enchantment marks of the squares rebuilt. Does nothing yet.
void enchantmarks();
// The turn statistics log. Does nothing yet.
void turnstatslog();
// A lobby game is saved. Does nothing yet.
void lobbysave();
