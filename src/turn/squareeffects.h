// Monthly effects of square enchantments, wild places and fungi.
#pragma once

// Square enchantments and wild places act. Does nothing yet.
void enchantmentsmonth();
// Fairy circles move the units on them. Does nothing yet.
void fairycircles();
// A fungus year spreads fungus lairs. Does nothing yet.
void fungusspread();
// Swamp and miasma effects. Does nothing yet.
void swampmiasma();
// Dwarf halls are invaded; the Young Dvala. Does nothing yet.
void goldmineinvasion();
