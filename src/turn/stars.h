// Star readings, Hades and tainted magic.
#pragma once

// The star reading counts down and is renewed. Does nothing yet.
void starreading();
// Horror-marked units draw horrors. Does nothing yet.
void horrormarks();
// Dispossessed Spirits cross while Hades is close. Does nothing yet.
void hadesclosemonth();
// Hades comes close. Does nothing yet.
void hadescomes();
// The Monument of Hades is begun. Does nothing yet.
void hadesmonument();
// Forests of Hades wither. Does nothing yet.
void hadesforests();
// Tainted magic draws horrors and counts down. Does nothing yet.
void taintmonth();
// Magic becomes tainted. Does nothing yet.
void taintbegins();
