// Seals, Apocalypse and Blood Sun.
#pragma once

// The Cardinal intervenes, seals break and the Celestial gate opens. Does nothing yet.
void sealsbreak();
// Apocalypse months count and the seal stage advances. Does nothing yet.
void apocalypsemonth();
// Blood Sun. Does nothing yet.
void bloodsun();
