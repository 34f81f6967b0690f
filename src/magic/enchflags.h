// The mark on every square that an enchantment lies on, which lets the rules
// skip the enchantment table for all other squares.
#pragma once

// Clears the mark on every square of the columns the world's loops scan, all
// rows, and sets it again on the square of every active enchantment.
void updateenchflags();
