// Clouds of the Sky and mist.
#pragma once

// Storm clouds of the Sky. Does nothing yet.
void skystorms();
// Mist lifts and spreads from misty terrain. Does nothing yet.
void mistmonth();
